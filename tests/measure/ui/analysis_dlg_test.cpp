/*
 * Tests the trace reanalysis dialog and the command that runs it on a document. A fixture routes
 * every message the code raises into a recording sink and resets the per-wavelength tables, so
 * tests can count and read messages and start from the same defaults. Dialog tests drive the
 * widgets directly: focus events on edits, emitted combo signals and button clicks. Command tests
 * build a synthetic trace document and hand RunTraceReanalysis a callback that receives the dialog
 * and returns its result instead of a modal run, so Apply, Cancel and refused traces are checked
 * without an event loop.
 */
#include "measure/ui/analysis_dlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/display_state.h"
#include "document/display_model_params.h"
#include "document/otdr_doc.h"
#include "measure/trace_reanalysis.h"
#include "measure/ui/analysis_commands.h"
#include "recording_message_sink.h"
#include "trace/trace_conversions.h"
#include "vocabulary/text_table.h"

namespace {

using lumivane::test::RecordingMessageSink;

class AnalysisDlgTest : public ::testing::Test {
 protected:
  // `scoped` takes `sink` in its constructor, so `sink` must be declared first among the members;
  // members are built in declaration order.
  AnalysisDlgTest() : scoped(sink) {
    InitLanguageTable();
    SelectLanguage(BUILD_LANGUAGE);
    // The tables are reset both here and in the destructor because Default buttons write into them
    // (see the `g_ScatterByWavelength` check below), and a change left behind would alter the next
    // test's opening values.
    ResetAnalysisWavelengthTables();
  }
  ~AnalysisDlgTest() override { ResetAnalysisWavelengthTables(); }

  // The user enters the edit, types `text` and leaves it.
  static void TypeAndLeave(QLineEdit* edit, const QString& text) {
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(edit, &in);
    edit->setText(text);
    // The range check runs when the edit loses focus, so the text is set between the two events
    // and only the focus-out decides acceptance.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
  }

  RecordingMessageSink sink;
  lumivane::ScopedMessageSink scoped;
};

TEST_F(AnalysisDlgTest, OpensOnItsMembersWithTheTextsOfTheTable) {
  CCAnalysisDlg dlg;
  // The members are set before `show()` and the controls read them when shown: index 2 selects the
  // third of the eight combo entries, "1310nm".
  dlg.m_nWavelengthIndex = 2;
  dlg.m_fGroupIndex = 1.4659f;
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Trace Reanalysis "));
  EXPECT_EQ(dlg.WavelengthCombo()->count(), 8);
  EXPECT_EQ(dlg.WavelengthCombo()->currentText(), QStringLiteral("1310nm"));
  EXPECT_EQ(dlg.Edit(AnalysisField::GroupIndex)->text(), QStringLiteral("1.4659"));
  // The scatter and threshold values come from the dialog's own defaults, since the test does not
  // set them.
  EXPECT_EQ(dlg.Edit(AnalysisField::ScatterCoef)->text(), QStringLiteral("-36"));
  EXPECT_EQ(dlg.Edit(AnalysisField::NonReflThreshold)->text(), QStringLiteral("0.2"));
  EXPECT_EQ(dlg.DefaultButton(AnalysisField::EndThreshold)->text(), QStringLiteral("Default"));
}

TEST_F(AnalysisDlgTest, LeavingAnEditChecksItsRange) {
  // Boundaries are accepted and values just past them refused: 1.99999 passes for the IOR, -78
  // passes and -80 fails for reflection. Non-numeric text such as "abc" gets the same message as
  // an out-of-range value.
  const struct {
    AnalysisField field;
    const char* text;
    bool accepted;
    const char* message;
  } cases[] = {
      {AnalysisField::GroupIndex, "2.5", false, "The IOR must between 1.00000 and 1.99999!"},
      {AnalysisField::GroupIndex, "1.99999", true, ""},
      {AnalysisField::ScatterCoef, "-9", false, "The ScatCoef must between -70.0 and -10.0!"},
      {AnalysisField::NonReflThreshold, "0", false,
       "The Non-Reflection Threshold must between 0.000 and 5.000, and The value is not equal 0!"},
      {AnalysisField::ReflThreshold, "-78", true, ""},
      {AnalysisField::ReflThreshold, "-80", false, "The Reflection Threshold Value must between -78.000 and -10.000!"},
      {AnalysisField::EndThreshold, "0", false,
       "The End Threshold must between 0.000 and 30.000, and The value is not equal 0!"},
      {AnalysisField::EndThreshold, "abc", false,
       "The End Threshold must between 0.000 and 30.000, and The value is not equal 0!"},
  };
  for (const auto& c : cases) {
    // A fresh dialog per case makes `before` the opening value, so a refused entry can be seen to
    // restore it.
    CCAnalysisDlg dlg;
    dlg.show();
    const QString before = dlg.Edit(c.field)->text();
    // The sink keeps messages across cases, so each case compares against the count taken just
    // before typing.
    const std::size_t messages = sink.messages().size();
    TypeAndLeave(dlg.Edit(c.field), QString::fromLatin1(c.text));
    if (c.accepted) {
      EXPECT_EQ(sink.messages().size(), messages) << c.text;
      EXPECT_EQ(dlg.Edit(c.field)->text(), QString::fromLatin1(c.text)) << c.text;
    } else {
      ASSERT_EQ(sink.messages().size(), messages + 1) << c.text;
      EXPECT_EQ(sink.messages().back().text, c.message);
      EXPECT_EQ(dlg.Edit(c.field)->text(), before) << c.text;  // the value from before comes back
    }
  }
}

TEST_F(AnalysisDlgTest, AcceptedValueIsKeptAtTheShownPrecision) {
  CCAnalysisDlg dlg;
  dlg.show();
  TypeAndLeave(dlg.Edit(AnalysisField::GroupIndex), QStringLiteral("1.4659432"));
  // Seven typed decimals are stored as five, 1.4659432 becoming 1.46594, the same precision as the
  // "1.99999" bound in the IOR message.
  EXPECT_FLOAT_EQ(dlg.m_fGroupIndex, 1.46594f);
}

TEST_F(AnalysisDlgTest, ApplyChecksTheEditThatStillHasTheFocus) {
  CCAnalysisDlg dlg;
  dlg.show();
  dlg.Edit(AnalysisField::GroupIndex)->setText(QStringLiteral("0"));
  // No focus-out is sent, so `accept()` must check the edit itself; with "0" it posts the IOR
  // message and leaves the result not Accepted.
  dlg.accept();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  ASSERT_EQ(sink.messages().size(), 1u);
  EXPECT_EQ(sink.messages()[0].text, "The IOR must between 1.00000 and 1.99999!");
  dlg.Edit(AnalysisField::GroupIndex)->setText(QStringLiteral("1.47"));
  dlg.accept();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_FLOAT_EQ(dlg.Settings().groupIndex, 1.47f);
}

TEST_F(AnalysisDlgTest, DefaultButtonsLoadTheEntrysDefaultsAndKeepThemAfterCancel) {
  {
    CCAnalysisDlg dlg;
    dlg.show();
    dlg.WavelengthCombo()->setCurrentIndex(2);
    // `setCurrentIndex` does not emit `activated`, which Qt emits only for user choices, so the
    // test emits it to make the dialog load entry 2's values (-49.6 for scatter).
    emit dlg.WavelengthCombo()->activated(2);
    EXPECT_EQ(dlg.Edit(AnalysisField::ScatterCoef)->text(), QStringLiteral("-49.6"));
    EXPECT_EQ(dlg.Edit(AnalysisField::GroupIndex)->text(), QStringLiteral("1.4659"));
    dlg.Edit(AnalysisField::EndThreshold)->setText(QStringLiteral("7"));
    dlg.DefaultButton(AnalysisField::ScatterCoef)->click();
    // Default replaces the entry's current -49.6 with -49.4; the end threshold typed as 7 likewise
    // returns to 3.
    EXPECT_EQ(dlg.Edit(AnalysisField::ScatterCoef)->text(), QStringLiteral("-49.4"));
    dlg.DefaultButton(AnalysisField::EndThreshold)->click();
    EXPECT_EQ(dlg.Edit(AnalysisField::EndThreshold)->text(), QStringLiteral("3"));
    dlg.reject();
  }
  // The table already holds -49.4 after `reject()`, so a Default click writes the table at once
  // rather than on Apply.
  EXPECT_FLOAT_EQ(g_ScatterByWavelength[2], -49.4f);
  CCAnalysisDlg later;
  later.show();
  emit later.WavelengthCombo()->activated(2);
  // A later dialog picking entry 2 opens on the value the Default button left there.
  EXPECT_FLOAT_EQ(later.m_fScatterCoef, -49.4f);
  EXPECT_EQ(later.m_nWavelengthIndex, 2);
}

class TraceReanalysisCommandTest : public AnalysisDlgTest {
 protected:
  TraceReanalysisCommandTest() : doc(std::make_unique<COtdrDoc>()) {
    ResetDisplayState();
    g_AnalysisParams = AnalysisParams{};
    doc->m_strTracePath = "link.sor";
    SorRecord& r = doc->m_SorRecord;
    // The raw fields relate to the dialog's values as the tests below expect: GroupIndex 146710
    // opens as 1.4671, LossThreshold 50 as 0.05, ReflectanceThreshold 65535 as -65.535,
    // EndOfFibreThreshold 5000 as 5.0, and ActualWavelength 13096 becomes 1309.6.
    r.FxdParams.DataSpacing[0] = 489207;
    r.FxdParams.PulseWidths[0] = 100;
    r.FxdParams.ActualWavelength = 13096;
    r.FxdParams.GroupIndex = 146710;
    r.FxdParams.Backscatter = 796;
    r.FxdParams.LossThreshold = 50;
    r.FxdParams.ReflectanceThreshold = 65535;
    r.FxdParams.EndOfFibreThreshold = 5000;
    r.DataPts.TotalPointCount = 2000;
    r.DataPts.TraceCount = 1;
    r.DataPts.Traces[0].PointCount = 2000;
    r.DataPts.Traces[0].ScaleFactor = 1000;
    r.DataPts.Traces[0].Samples.resize(2000);
    // Fibre with a connector at sample 800 and a reflective end at sample 1500, then noise.
    for (int i = 0; i < 2000; ++i) {
      // A baseline of 10000 rises by one every five samples, with a step of 500 from sample 800.
      // For example, sample 800 is 10000 + 160 + 500 - 8000 = 2660 inside the first dip, and
      // sample 1506 is 30000 + (1506 % 7) * 40 = 30040.
      int sample = 10000 + i / 5 + (i >= 800 ? 500 : 0);
      if ((i >= 800 && i < 806) || (i >= 1500 && i < 1506)) sample -= 8000;
      if (i >= 1506) sample = 30000 + (i % 7) * 40;
      r.DataPts.Traces[0].Samples[i] = static_cast<std::uint16_t>(sample);
    }
    doc->m_nPointCount = 2000;
    // The length is computed from the same spacing and group index, so an Apply that changed the
    // scale would show up as a changed `m_dFibreLengthKm`.
    doc->m_dFibreLengthKm = FibreLengthKm(2000, r.FxdParams.GroupIndex, r.FxdParams.DataSpacing[0]);
    BuildFibreParams(kSorFileKind, r, doc->m_FibreParams, 0.0);
  }
  ~TraceReanalysisCommandTest() override {
    ResetDisplayState();
    g_AnalysisParams = AnalysisParams{};
  }
  std::unique_ptr<COtdrDoc> doc;
};

// The dialog opens on the trace's own settings, and Apply without a change keeps the distance scale:
// a second Apply finds every event where the first did.
TEST_F(TraceReanalysisCommandTest, OpensOnTheTracesSettingsAndApplyAsOpenedMovesNothing) {
  const double lengthBefore = doc->m_dFibreLengthKm;
  std::vector<AnalysisSettings> shown;
  // The callback records the settings the dialog opened with and then accepts. The cast holds only
  // because RunTraceReanalysis passes a CCAnalysisDlg.
  const auto apply = [&shown](QDialog& d) {
    auto& dlg = static_cast<CCAnalysisDlg&>(d);
    dlg.show();
    shown.push_back(dlg.Settings());
    dlg.accept();
    return dlg.result();
  };
  ASSERT_TRUE(RunTraceReanalysis(*doc, nullptr, apply));
  const AnalysisSettings opened = shown.front();
  EXPECT_EQ(opened.wavelengthIndex, 2);
  EXPECT_FLOAT_EQ(opened.groupIndex, 1.4671f);
  EXPECT_FLOAT_EQ(opened.scatterCoef, -49.6f);
  EXPECT_FLOAT_EQ(opened.nonReflThreshold, 0.05f);
  EXPECT_FLOAT_EQ(opened.reflThreshold, -65.535f);
  EXPECT_FLOAT_EQ(opened.endThreshold, 5.0f);
  EXPECT_EQ(doc->m_SorRecord.FxdParams.GroupIndex, 146710);
  EXPECT_EQ(doc->m_SorRecord.FxdParams.Backscatter, 796);
  // Exact equality is intended: an unchanged group index must give the same length bit for bit.
  EXPECT_EQ(doc->m_dFibreLengthKm, lengthBefore);
  // Values finer than the dialog's checks round to are taken as they are.
  EXPECT_FLOAT_EQ(doc->m_FibreParams.ReflectanceThreshold, -65.535f);
  // The wavelength keeps its tenths.
  EXPECT_FLOAT_EQ(g_AnalysisParams.wavelength, 1309.6f);
  EXPECT_TRUE(doc->IsModified());

  // Only the first `m_nEventCount` rows are live, so just those are copied for comparison.
  const std::vector<EventRow> first(doc->m_EventRows.begin(), doc->m_EventRows.begin() + doc->m_nEventCount);
  const std::vector<SorKeyEvent> firstKeys = doc->m_SorRecord.KeyEvents.Events;
  ASSERT_GE(first.size(), 2u);
  ASSERT_TRUE(RunTraceReanalysis(*doc, nullptr, apply));
  EXPECT_EQ(shown.back().groupIndex, opened.groupIndex);
  EXPECT_EQ(shown.back().scatterCoef, opened.scatterCoef);
  EXPECT_EQ(doc->m_dFibreLengthKm, lengthBefore);
  ASSERT_EQ(doc->m_nEventCount, static_cast<int>(first.size()));
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(doc->m_EventRows[i].Distance, first[i].Distance) << i;
    EXPECT_EQ(doc->m_SorRecord.KeyEvents.Events[i].TimeOfFlight, firstKeys[i].TimeOfFlight) << i;
  }
  // The reflections are found where the trace has them: the connector and the end, from the zero.
  const double perSample = lengthBefore / 1999.0;
  // The last event must fall within ten samples of the reflective end at sample 1500.
  EXPECT_NEAR(first.back().Distance, 1500 * perSample, 10 * perSample);
}

TEST_F(TraceReanalysisCommandTest, CancelChangesNothing) {
  const auto cancel = [](QDialog&) { return static_cast<int>(QDialog::Rejected); };
  EXPECT_FALSE(RunTraceReanalysis(*doc, nullptr, cancel));
  EXPECT_FALSE(doc->IsModified());
  // Cancel must leave no trace of analysis: no analysed flag, no pulse width in the globals and no
  // dirty ORL.
  EXPECT_EQ(doc->m_bAnalysedOnce, 0);
  EXPECT_EQ(g_AnalysisParams.pulseWidth, 0);
  EXPECT_EQ(g_DisplayState.LinkOrlDirty, 0);
}

TEST_F(TraceReanalysisCommandTest, TraceTheEngineCannotTakeOpensNoDialog) {
  // A zero data spacing is refused before any dialog is built, so the callback must never run.
  doc->m_SorRecord.FxdParams.DataSpacing[0] = 0;
  bool ran = false;
  const auto run = [&ran](QDialog&) {
    ran = true;
    return static_cast<int>(QDialog::Accepted);
  };
  EXPECT_FALSE(RunTraceReanalysis(*doc, nullptr, run));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(doc->IsModified());
}

TEST_F(TraceReanalysisCommandTest, ARefusedTraceSaysWhy) {
  const struct {
    void (*damage)(COtdrDoc&);
    const char* text;
  } cases[] = {
      {[](COtdrDoc& d) { d.m_strTracePath = "space"; }, "There is no trace to analyse."},
      {[](COtdrDoc& d) { d.m_SorRecord.DataPts.Traces[0].PointCount = 50; }, "The trace has too few samples to analyse."},
      {[](COtdrDoc& d) { d.m_SorRecord.FxdParams.DataSpacing[0] = 0; },
       "The trace's data spacing is not valid, so it cannot be analysed."},
      {[](COtdrDoc& d) { d.m_SorRecord.FxdParams.PulseWidths[0] = 0; },
       "The trace's pulse width is not valid, so it cannot be analysed."},
  };
  for (const auto& c : cases) {
    auto damaged = std::make_unique<COtdrDoc>();
    // Only the path, record and point count are copied; each case then spoils one of them.
    damaged->m_strTracePath = doc->m_strTracePath;
    damaged->m_SorRecord = doc->m_SorRecord;
    damaged->m_nPointCount = doc->m_nPointCount;
    c.damage(*damaged);
    // Clearing the sink makes the single expected warning the only message counted.
    sink.Clear();
    EXPECT_FALSE(RunTraceReanalysis(*damaged, nullptr, [](QDialog&) { return 1; }));
    ASSERT_EQ(sink.messages().size(), 1u) << c.text;
    EXPECT_EQ(sink.messages()[0].text, c.text);
    EXPECT_EQ(sink.messages()[0].icon, lumivane::MessageIcon::Warning);
  }
}

}  // namespace
