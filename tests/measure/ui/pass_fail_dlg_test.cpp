/*
 * Tests the pass/fail threshold dialog and the OnPassFail flow that opens it for a document. The
 * tests cover how the ticks and edits mirror the dialog's check and text members, and how limits
 * stored in "otdr config.ini" under a folder are shown. They also cover what OK, Cancel and
 * Default do to the document's thresholds, to the file and to the attached views. Each flow test
 * hands OnPassFail a callback that shows the dialog, drives its widgets, then accepts or rejects
 * and returns the result. The fixture prepares a 1550 nm document with a counting view attached,
 * so both the limits applied and the updates sent can be checked afterwards.
 */
#include "measure/ui/pass_fail_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

#include "document/otdr_doc.h"
#include "measure/pass_fail_check.h"
#include "measure/pass_fail_document.h"
#include "measure/pass_fail_limits.h"
#include "measure/ui/analysis_commands.h"
#include "platform/ini_file.h"
#include "recording_message_sink.h"
#include "temp_dir.h"
#include "vocabulary/command_ids.h"
#include "vocabulary/text_table.h"

namespace {

using lumivane::test::TempDir;

// Counts OnUpdate calls, so tests can check how many times the flow told the document's views.
class CountingView : public DocView {
 public:
  void OnInitialUpdate() override {}
  void OnUpdate(DocView*, int) override { ++updates; }
  int updates = 0;
};

// The language table is loaded and selected before any dialog is built, since the window title and
// the "Relf" box label read from it. Both wavelength fields are set to 1550, so the [1550] section
// of the file is the one that applies.
class PassFailDlgTest : public ::testing::Test {
 protected:
  PassFailDlgTest() : doc(std::make_unique<COtdrDoc>()) {
    InitLanguageTable();
    SelectLanguage(BUILD_LANGUAGE);
    doc->m_SorRecord.FxdParams.ActualWavelength = 1550;
    doc->m_FibreParams.Wavelength = 1550;
    doc->AddView(view, PaneKind::EventTable);
  }
  // The view is a member declared after doc, so it is destroyed before the document; removing it
  // here keeps the document from holding a view that no longer exists.
  ~PassFailDlgTest() override { doc->RemoveView(view); }
  std::string Folder() const { return dir.path().string(); }

  TempDir dir;
  std::unique_ptr<COtdrDoc> doc;
  CountingView view;
};

TEST_F(PassFailDlgTest, OpensWithTheChecksItIsGivenAndEditsEnabledAsTheyAre) {
  CCPassFailDlg dlg;
  // CheckState(i) writes through to the matching check member; the check at the end of the first
  // part shows that the last index is m_bCheckLinkOrl.
  for (int i = 0; i < kPassFailLimitCount; ++i) dlg.CheckState(i) = 1;
  dlg.m_strSpliceLoss = QStringLiteral("0.300");
  dlg.m_strWavelength = QStringLiteral("1550");
  dlg.m_strUnit = QStringLiteral("dB/km");
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Pass/Fail Threshold"));
  EXPECT_EQ(dlg.LimitEdit(kLimitSpliceLoss)->text(), QStringLiteral("0.300"));
  EXPECT_EQ(dlg.WavelengthEdit()->text(), QStringLiteral("1550"));
  EXPECT_EQ(dlg.UnitLabel()->text(), QStringLiteral("dB/km"));
  EXPECT_EQ(dlg.LimitCheck(kLimitReflectance)->text(), QStringLiteral("Relf"));
  EXPECT_TRUE(dlg.AllSelect()->isChecked());
  for (int i = 0; i < kPassFailLimitCount; ++i) {
    EXPECT_TRUE(dlg.LimitCheck(i)->isChecked()) << i;
    EXPECT_TRUE(dlg.LimitEdit(i)->isEnabled()) << i;
  }
  EXPECT_EQ(dlg.m_bCheckLinkOrl, 1);

  // With one box ticked, All Select opens unticked, and only that box's edit is enabled.
  CCPassFailDlg some;
  some.m_bCheckConnectorLoss = 1;
  some.show();
  EXPECT_FALSE(some.AllSelect()->isChecked());
  for (int i = 0; i < kPassFailLimitCount; ++i) {
    EXPECT_EQ(some.LimitCheck(i)->isChecked(), i == kLimitConnectorLoss) << i;
    EXPECT_EQ(some.LimitEdit(i)->isEnabled(), i == kLimitConnectorLoss) << i;
  }
}

// The first dialog of a trace without stored limits: OK without a change judges nothing.
TEST_F(PassFailDlgTest, WithoutStoredLimitsEveryBoxOpensUnticked) {
  // The same flow runs twice: once with only a [1310] section, which gives the 1550 trace no
  // limit, and once with a [1550] section.
  for (const bool stored : {false, true}) {
    SCOPED_TRACE(stored ? "limits stored for the wavelength" : "no limits stored");
    TempDir folder;
    // Thresholds loaded in the previous pass are cleared, so each pass starts from what its own
    // file gives.
    doc->m_PassFailThresholds = PassFailThresholds{};
    // A section of another wavelength is no limit for this trace.
    folder.WriteFile("otdr config.ini", stored ? "[1550]\nSplice Loss=0.4\n" : "[1310]\nSplice Loss=0.4\n");
    std::array<bool, kPassFailLimitCount> shown{};
    bool allShown = false;
    OnPassFail(*doc, folder.path().string(), nullptr, [&](QDialog& d) {
      auto& dlg = static_cast<CCPassFailDlg&>(d);
      dlg.show();
      for (int i = 0; i < kPassFailLimitCount; ++i) shown[static_cast<std::size_t>(i)] = dlg.LimitCheck(i)->isChecked();
      allShown = dlg.AllSelect()->isChecked();
      dlg.accept();
      return dlg.result();
    });
    // Stored limits tick only the boxes of the limits the file gives a value.
    for (int i = 0; i < kPassFailLimitCount; ++i) {
      EXPECT_EQ(shown[static_cast<std::size_t>(i)], stored && i == kLimitSpliceLoss) << i;
    }
    EXPECT_FALSE(allShown);
    // Each limit kind is judged on non-reflective and on reflective events; only the loss kind
    // turns on, and only when Splice Loss is stored for 1550.
    for (int kind : {kLimitKindLoss, kLimitKindReflectance, kLimitKindAttenuation, kLimitKindLinkLoss}) {
      EXPECT_EQ(IsLimitEnabled(doc->m_PassFailThresholds, kEventNonReflective, kind) ||
                    IsLimitEnabled(doc->m_PassFailThresholds, kEventReflective, kind),
                stored && kind == kLimitKindLoss)
          << kind;
    }
  }
}

TEST_F(PassFailDlgTest, ChecksEnableTheirEditsAndAllSelectSetsEveryOne) {
  CCPassFailDlg dlg;
  for (int i = 0; i < kPassFailLimitCount; ++i) dlg.CheckState(i) = 1;
  dlg.show();
  // All Select starts ticked here, so one click clears every box, disables every edit and sets all
  // six check members to 0.
  dlg.AllSelect()->click();  // off
  for (int i = 0; i < kPassFailLimitCount; ++i) {
    EXPECT_FALSE(dlg.LimitCheck(i)->isChecked()) << i;
    EXPECT_FALSE(dlg.LimitEdit(i)->isEnabled()) << i;
  }
  EXPECT_EQ(dlg.m_bCheckSpliceLoss + dlg.m_bCheckConnectorLoss + dlg.m_bCheckReflectance + dlg.m_bCheckAttenuation +
                dlg.m_bCheckLinkLoss + dlg.m_bCheckLinkOrl,
            0);
  // Ticking one box enables only its own edit and sets only its own member.
  dlg.LimitCheck(kLimitConnectorLoss)->click();
  EXPECT_TRUE(dlg.LimitEdit(kLimitConnectorLoss)->isEnabled());
  EXPECT_FALSE(dlg.LimitEdit(kLimitSpliceLoss)->isEnabled());
  EXPECT_EQ(dlg.m_bCheckConnectorLoss, 1);
  EXPECT_EQ(dlg.m_bCheckSpliceLoss, 0);
}

// The file holds a different Splice Loss under each section. After Default, both sections hold the
// default values, which shows Default writes every section.
TEST_F(PassFailDlgTest, DefaultRewritesTheFileAtOnceAndShowsTheValues) {
  const std::string ini = dir.WriteFile("otdr config.ini", "[1310]\nSplice Loss=0.1\n[1550]\nSplice Loss=0.2\n");
  CCPassFailDlg dlg;
  dlg.m_strIniPath = QString::fromStdString(ini);
  dlg.m_strWavelength = QStringLiteral("1550");
  dlg.show();
  dlg.DefaultButton()->click();
  EXPECT_EQ(dlg.LimitEdit(kLimitReflectance)->text(), QStringLiteral("40"));
  EXPECT_EQ(dlg.LimitEdit(kLimitAttenuation)->text(), QStringLiteral("0.5"));
  // Reject after Default does not undo the write; the file is read back after the dialog closes.
  dlg.reject();
  PassFailThresholds limits;
  ReadPassFailLimits("1310", ini, limits);
  EXPECT_FLOAT_EQ(limits.Limit[kLimitSpliceLoss], 1.0f);
  EXPECT_FLOAT_EQ(limits.Limit[kLimitLinkLoss], 45.0f);
}

// A value no float holds is no limit: its box opens unticked and empty, and OK without a change
// neither overwrites it nor judges against it.
TEST_F(PassFailDlgTest, ALimitThatIsNotSetOpensUntickedAndOkKeepsItSo) {
  // Each case names the limit, the key as written in the file, the stored text, whether it counts
  // as a set limit, and the text its edit should show.
  struct Case {
    PassFailLimit limit;
    const char* key;
    const char* stored;
    bool ticked;
    const char* shown;
  };
  // "1e308" overflows a float, while "inf" and "nan" are not finite values; only "0.25" is a
  // limit, and its edit shows it with three decimals.
  const std::array<Case, 4> cases = {{{kLimitSpliceLoss, "Splice Loss", "1e308", false, ""},
                                      {kLimitConnectorLoss, "Connector Loss", "inf", false, ""},
                                      {kLimitLinkLoss, "Link  Loss", "nan", false, ""},
                                      {kLimitAttenuation, "Event Atte", "0.25", true, "0.250"}}};
  // The [1550] line is checked at the end, to show that OK leaves another wavelength's section as
  // it was.
  std::string ini = "[1550]\nEvent Relf=-40\n[1310]\n";
  for (const Case& c : cases) ini += std::string(c.key) + "=" + c.stored + "\n";
  dir.WriteFile("otdr config.ini", ini);
  // The trace is switched to 1310, so the section built from the cases is the one that applies.
  doc->m_SorRecord.FxdParams.ActualWavelength = 1310;
  doc->m_FibreParams.Wavelength = 1310;
  // Connector Loss is judged on reflective events and every other case on non-reflective ones.
  // Attenuation and Link Loss use their own kinds; Splice and Connector Loss use the loss kind.
  const auto judged = [this](const Case& c) {
    const std::int32_t type = c.limit == kLimitConnectorLoss ? kEventReflective : kEventNonReflective;
    const int kind = c.limit == kLimitAttenuation ? kLimitKindAttenuation
                     : c.limit == kLimitLinkLoss  ? kLimitKindLinkLoss
                                                  : kLimitKindLoss;
    return IsLimitEnabled(doc->m_PassFailThresholds, type, kind);
  };
  // Limits are judged three times: after a plain load, after OK through the dialog, and after a
  // second load.
  LoadPassFailLimits(*doc, Folder());
  for (const Case& c : cases) EXPECT_EQ(judged(c), c.ticked) << c.key;

  std::array<bool, kPassFailLimitCount> ticked{};
  std::array<bool, kPassFailLimitCount> editable{};
  std::array<QString, kPassFailLimitCount> shown;
  OnPassFail(*doc, Folder(), nullptr, [&](QDialog& d) {
    auto& dlg = static_cast<CCPassFailDlg&>(d);
    dlg.show();
    for (int i = 0; i < kPassFailLimitCount; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      ticked[slot] = dlg.LimitCheck(i)->isChecked();
      editable[slot] = dlg.LimitEdit(i)->isEnabled();
      shown[slot] = dlg.LimitEdit(i)->text();
    }
    dlg.accept();
    return dlg.result();
  });
  // After the dialog closes, the document's work path names the file the flow read and wrote.
  const lumivane::IniFile file(doc->m_strWorkPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const auto slot = static_cast<std::size_t>(c.limit);
    EXPECT_EQ(ticked[slot], c.ticked);
    EXPECT_EQ(editable[slot], c.ticked);
    EXPECT_EQ(shown[slot], QString::fromLatin1(c.shown));
    EXPECT_EQ(judged(c), c.ticked);
    // A not-set value stays in the file exactly as it was written, rather than as a number or an
    // empty key.
    if (!c.ticked) {
      EXPECT_EQ(file.ReadString("1310", c.key), c.stored);
    }
  }
  // A trace that fails every loss would fail against a not-set limit read as 0; it passes.
  EXPECT_FALSE(FailsLimit(doc->m_PassFailThresholds, 9.0f, kEventNonReflective, kLimitKindLoss));
  EXPECT_FALSE(FailsLimit(doc->m_PassFailThresholds, 9.0f, kEventReflective, kLimitKindLoss));
  EXPECT_EQ(file.ReadString("1550", "Event Relf"), "-40");

  // The next load reads the same: nothing turned into a limit.
  LoadPassFailLimits(*doc, Folder());
  for (const Case& c : cases) EXPECT_EQ(judged(c), c.ticked) << c.key;
}

TEST_F(PassFailDlgTest, OkTakesTheLimitsWritesTheFileAndTellsThePanes) {
  // The file gives values for Splice Loss and Connector Loss only. The callback then changes
  // Splice Loss, empties the Link ORL edit and unticks Connector Loss before OK.
  dir.WriteFile("otdr config.ini", "[1550]\nSplice Loss=0.4\nConnector Loss=0.75\n");
  QString shownSplice;
  const auto edit = [&shownSplice](QDialog& d) {
    auto& dlg = static_cast<CCPassFailDlg&>(d);
    dlg.show();
    shownSplice = dlg.LimitEdit(kLimitSpliceLoss)->text();
    dlg.LimitEdit(kLimitSpliceLoss)->setText(QStringLiteral("0.250"));
    dlg.LimitEdit(kLimitLinkOrl)->setText(QString());
    dlg.LimitCheck(kLimitConnectorLoss)->click();
    dlg.accept();
    return dlg.result();
  };
  OnPassFail(*doc, Folder(), nullptr, edit);
  // The stored 0.4 is shown with three decimals.
  EXPECT_EQ(shownSplice, QStringLiteral("0.400"));
  const PassFailThresholds& t = doc->m_PassFailThresholds;
  EXPECT_FLOAT_EQ(t.Limit[kLimitSpliceLoss], 0.25f);
  EXPECT_FLOAT_EQ(t.Limit[kLimitConnectorLoss], 0.75f);
  // An emptied edit is taken as 0, both in the document and in the file.
  EXPECT_FLOAT_EQ(t.Limit[kLimitLinkOrl], 0.0f);
  // The two limits the file gave a value opened ticked; Connector Loss was unticked.
  EXPECT_EQ(t.Enabled, (std::array<std::int32_t, 6>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(view.updates, 1);
  PassFailThresholds written;
  // Reading the written file back gives the same values and the same ticks the document now holds.
  ReadPassFailLimits("1550", doc->m_strWorkPath, written);
  EXPECT_FLOAT_EQ(written.Limit[kLimitSpliceLoss], 0.25f);
  EXPECT_FLOAT_EQ(written.Limit[kLimitConnectorLoss], 0.75f);
  EXPECT_FLOAT_EQ(written.Limit[kLimitLinkOrl], 0.0f);
  EXPECT_EQ(written.Enabled, t.Enabled);
}

// Cancel writes nothing: the document judges the limits and ticks the file holds.
TEST_F(PassFailDlgTest, CancelKeepsTheLimitsButStillTellsThePanes) {
  // Link Loss has a value, but "Check Link Loss=0" leaves it unticked. The callback ticks it and
  // edits Splice Loss, then cancels, so neither change may reach the document or the file.
  const std::string file = "[1550]\nSplice Loss=0.4\nLink  Loss=5\nCheck Link Loss=0\n";
  const std::string ini = dir.WriteFile("otdr config.ini", file);
  OnPassFail(*doc, Folder(), nullptr, [](QDialog& d) {
    auto& dlg = static_cast<CCPassFailDlg&>(d);
    dlg.show();
    dlg.LimitCheck(kLimitLinkLoss)->click();
    dlg.LimitEdit(kLimitSpliceLoss)->setText(QStringLiteral("0.250"));
    dlg.reject();
    return dlg.result();
  });
  EXPECT_FLOAT_EQ(doc->m_PassFailThresholds.Limit[kLimitSpliceLoss], 0.4f);
  EXPECT_EQ(doc->m_PassFailThresholds.Enabled, (std::array<std::int32_t, 6>{1, 0, 0, 0, 0, 0}));
  // The file's raw bytes are compared, so Cancel must not rewrite the file, even with the same
  // content.
  const auto bytes = TempDir::ReadFile(ini);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), file);
  EXPECT_EQ(view.updates, 1);
}

// Binding registers CmdPassFail on the document's command table and leaves it enabled.
TEST_F(PassFailDlgTest, BindingServesTheDocumentsCommand) {
  EXPECT_FALSE(doc->Commands().Serves(CmdPassFail));
  BindPassFailCommand(*doc, Folder(), [] { return nullptr; });
  EXPECT_TRUE(doc->Commands().Serves(CmdPassFail));
  EXPECT_TRUE(doc->Commands().IsEnabled(CmdPassFail));
}

TEST_F(PassFailDlgTest, OkThatCannotWriteTheFileSaysSo) {
  lumivane::test::RecordingMessageSink sink;
  // The scoped sink collects every message shown while it is alive.
  lumivane::ScopedMessageSink scoped(sink);
  // The folder does not exist, so writing the file on OK fails.
  const std::string missing = dir.Path("no such folder");
  OnPassFail(*doc, missing, nullptr, [](QDialog& d) {
    auto& dlg = static_cast<CCPassFailDlg&>(d);
    dlg.show();
    dlg.LimitEdit(kLimitSpliceLoss)->setText(QStringLiteral("0.250"));
    dlg.accept();
    return dlg.result();
  });
  ASSERT_EQ(sink.messages().size(), 1u);
  // rfind at position 0 checks that the message starts with the not-saved text; the second check
  // finds the file's full path in it.
  EXPECT_EQ(sink.messages()[0].text.rfind(g_CurrentStrings[TextRow::LimitsNotSaved], 0), 0u);
  EXPECT_NE(sink.messages()[0].text.find(PassFailIniPath(missing)), std::string::npos);
  // The event table's next fill reloads, and the confirmed limit is still the one judged.
  LoadPassFailLimits(*doc, missing);
  EXPECT_FLOAT_EQ(doc->m_PassFailThresholds.Limit[kLimitSpliceLoss], 0.25f);
}

}  // namespace
