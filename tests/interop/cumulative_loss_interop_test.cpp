// The cumulative loss of every sample file, read at a marker, on a chosen row and after an edit, on
// variants of the files with fields changed as other instruments write them: no least-squares
// windows, a user's zero 547 m in, no Start row. One reading at one place, never a number the trace
// does not support.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/event_measurements.h"
#include "analysis/section_loss.h"
#include "analysis/step_scan.h"
#include "document/display_model.h"
#include "document/display_model_events.h"
#include "document/display_state.h"
#include "document/event_choice.h"
#include "document/otdr_doc.h"
#include "measure/add_event_measurements.h"
#include "measure/analysis_settings.h"
#include "measure/trace_reanalysis.h"
#include "panes/event_editing.h"
#include "panes/event_table_cells.h"
#include "panes/trace_values.h"
#include "platform/path_util.h"
#include "analysis_state.h"
#include "recording_message_sink.h"
#include "sample_files.h"
#include "temp_dir.h"
#include "trace/trace_conversions.h"
#include "vocabulary/length_unit.h"
#include "vocabulary/text_table.h"

namespace {

using lumivane::test::SampleSorFiles;

// What a shown loss reads: the number, or the missing value for a placeholder ("-.---", "--.---").
float ShownLoss(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos || text.find_first_of("0123456789") == std::string::npos) {
    return kMissingValue;
  }
  return std::strtof(text.c_str() + first, nullptr);
}

// Two shown losses agree when both are missing or both within `tolerance` dB.
::testing::AssertionResult SameLoss(const std::string& a, const std::string& b, double tolerance = 0.0011) {
  const float x = ShownLoss(a);
  const float y = ShownLoss(b);
  if ((x == kMissingValue) == (y == kMissingValue) && (x == kMissingValue || std::fabs(x - y) <= tolerance)) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << '"' << a << "\" vs \"" << b << '"';
}

class CumulativeLossInterop : public ::testing::Test {
 public:
  void SetUp() override {
    InitLanguageTable();
    SelectLanguage(LanguageColumn::English);
    ResetLengthUnit();
    ResetDisplayState();
    g_DisplayState.TraceCount = 1;
  }

  // A sample file opened as the open path opens it, after `change` to its record, with the values
  // the panes share brought up to date after every broadcast.
  std::unique_ptr<COtdrDoc> Open(const std::string& name, const std::function<void(SorRecord&)>& change) {
    auto doc = std::make_unique<COtdrDoc>();
    if (doc->OpenTraceFile(lumivane::JoinPath(lumivane::test::SampleDir(), name), 0, doc->m_SorRecord) != 1) return nullptr;
    change(doc->m_SorRecord);
    LoadDisplayModel(kSorFileKind, doc->m_SorRecord, DisplayModelInputs{doc->m_SorRecord.UserName.DistanceCorrection},
                     doc->DisplayModelMembers());
    ApplyStoredLossTotals(doc->m_SorRecord, doc->m_EventRows, doc->m_nEventCount);
    const std::string programFolder = folder.path().string();
    doc->SetValuesUpdate([programFolder](COtdrDoc& d, DocView* sender, int hint) {
      UpdateTraceValues(d, sender, hint, programFolder);
    });
    doc->UpdateAllViews(nullptr, kHintRefresh);
    return doc;
  }

  // A sample file as opened, or after Trace Reanalysis with the settings the dialog opens on; none
  // (a failure named) where it does not open or the reanalysis is refused.
  std::unique_ptr<COtdrDoc> OpenAsShown(const std::string& name, bool reanalysed) {
    lumivane::test::ResetAnalysisState();
    g_DisplayState.TraceCount = 1;
    auto doc = Open(name, [](SorRecord&) {});
    if (doc == nullptr) {
      ADD_FAILURE() << "does not open";
      return nullptr;
    }
    if (reanalysed && ReanalyzeDocument(*doc, PrefillAnalysisSettings(doc->m_FibreParams)) != ReanalysisOutcome::Done) {
      ADD_FAILURE() << "Trace Reanalysis refused";
      return nullptr;
    }
    return doc;
  }

  static std::string TableCell(const COtdrDoc& doc, int row, int column) {
    return ComputeEventTable(doc, 1.0).rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
  }
  static std::string Reading(const COtdrDoc& doc, int line) { return MarkerReadingTexts(doc, kLengthUnits[0])[line]; }

  // Marker A on the sample of key event `row` (or `samples` from it), as a drag puts it there: the
  // reading at the marker.
  static std::string ReadingAtEvent(COtdrDoc& doc, int row, int samples = 0) {
    doc.m_MarkerState.ActiveMarker = 0;
    doc.m_MarkerState.MarkerA = TimeToIndex(doc.m_SorRecord.KeyEvents.Events[static_cast<std::size_t>(row)].TimeOfFlight,
                                            doc.m_SorRecord) + samples;
    doc.SetMarkerWindows();
    doc.UpdateAllViews(nullptr, kHintRefresh);
    return Reading(doc, kReadingCumulativeLoss);
  }

  // Row `row` chosen in the table: the reading of the chosen event.
  static void Choose(COtdrDoc& doc, int row) {
    doc.m_MarkerState.ActiveMarker = 0;
    ASSERT_TRUE(ChooseEventRow(doc, g_DisplayState, row));
    doc.UpdateAllViews(nullptr, kHintEventChosen);
  }

  static bool InsideTrace(const COtdrDoc& doc, int row) {
    const int index = TimeToIndex(doc.m_SorRecord.KeyEvents.Events[static_cast<std::size_t>(row)].TimeOfFlight, doc.m_SorRecord);
    return index > 0 && index < doc.m_nPointCount;
  }

  lumivane::test::TempDir folder;
  lumivane::test::RecordingMessageSink sink;
  lumivane::ScopedMessageSink scoped{sink};
};

// Files that store no windows: every marker location 0.
void DropWindows(SorRecord& record) {
  for (SorKeyEvent& event : record.KeyEvents.Events) {
    std::fill(std::begin(event.MarkerLocations), std::end(event.MarkerLocations), 0);
  }
}

// A marker on an event reads what the table shows on its row and what the pane shows once the row
// is chosen; without windows, the cumulative loss the file's stored values give, or the placeholder.
// The user's zero 547 m in changes none of it, and no reading exceeds what the link loses up to its end.
TEST_F(CumulativeLossInterop, AMarkerOnAnEventReadsItsRowAlsoWithoutWindowsAndWithAUserOffset) {
  SKIP_WITHOUT_SAMPLES();
  // The stored windows of events under a shifted zero would lie beside their features: the offset
  // is tried on the files without windows.
  const struct {
    bool windows, offset;
  } variants[] = {{true, false}, {false, false}, {false, true}};
  for (const auto& v : variants) {
    for (const auto& file : SampleSorFiles()) {
      SCOPED_TRACE(file.name + (v.windows ? "" : " without windows") + (v.offset ? " with its zero 547 m in" : ""));
      const auto doc = Open(file.name, [v](SorRecord& r) {
        if (!v.windows) DropWindows(r);
        if (v.offset) r.GenParams.UserOffset = TimeOfDistance(0.547f, r.FxdParams.GroupIndex);
      });
      if (doc == nullptr) {
        ADD_FAILURE() << "does not open";
        continue;
      }
      const int rows = doc->m_nEventCount;
      // What the link loses up to its end bounds every reading before it; a file without an End
      // row says nothing of where the link ends.
      const int end = doc->m_nEndEventRow;
      const float endLoss = end < rows ? doc->m_EventRows[static_cast<std::size_t>(end)].CumulativeLoss : kMissingValue;
      for (int row = 0; row < rows; ++row) {
        if (IsLaunchEvent(row, doc->m_SorRecord) || !InsideTrace(*doc, row)) continue;
        SCOPED_TRACE("row " + std::to_string(row + 1));
        const std::string cell = TableCell(*doc, row, kColCumulativeLoss);
        EXPECT_TRUE(SameLoss(ReadingAtEvent(*doc, row), cell)) << "at the marker";
        Choose(*doc, row);
        EXPECT_TRUE(SameLoss(Reading(*doc, kReadingCumulativeLoss), cell)) << "chosen";
        const float shown = ShownLoss(cell);
        if (shown != kMissingValue && endLoss != kMissingValue && row <= end) {
          EXPECT_LE(shown, endLoss + 1.0f) << "more than the link loses to its end";
        }
      }
    }
  }
}

// Only an event at the user's zero is the launch: with the Start row taken out, the first stored
// event is an event like any other, in the table and in the pane.
TEST_F(CumulativeLossInterop, AFileWithoutAStartRowReadsItsFirstEventAsTheTableShowsIt) {
  SKIP_WITHOUT_SAMPLES();
  for (const auto& file : SampleSorFiles()) {
    SCOPED_TRACE(file.name);
    bool startStored = false;
    const auto doc = Open(file.name, [&startStored](SorRecord& r) {
      // Taken out only where the next event lies behind the user's zero: one before it would be
      // the launch in its turn.
      startStored = StoredKeyEventCount(r.KeyEvents) > 2 && IsLaunchEvent(0, r) && r.KeyEvents.Events[1].TimeOfFlight > 0;
      if (!startStored) return;
      r.KeyEvents.Events.erase(r.KeyEvents.Events.begin());
      r.KeyEvents.KeyEventCount = static_cast<std::int16_t>(r.KeyEvents.Events.size());
    });
    if (doc == nullptr) {
      ADD_FAILURE() << "does not open";
      continue;
    }
    if (!startStored) continue;
    if (IsLaunchEvent(0, doc->m_SorRecord)) {
      ADD_FAILURE() << "the first event is still the launch";
      continue;
    }
    EXPECT_NE(doc->m_EventRows[0].Type, kEventLaunch);
    Choose(*doc, 0);
    EXPECT_TRUE(SameLoss(Reading(*doc, kReadingInsertionLoss), TableCell(*doc, 0, kColInsertionLoss)));
    EXPECT_TRUE(SameLoss(Reading(*doc, kReadingCumulativeLoss), TableCell(*doc, 0, kColCumulativeLoss)));
    const SorKeyEvent& first = doc->m_SorRecord.KeyEvents.Events[0];
    if (first.SpliceLoss != 0 && !IsEndEventCode(first)) {
      EXPECT_NE(ShownLoss(Reading(*doc, kReadingInsertionLoss)), kMissingValue) << "the first event's own loss";
    }
  }
}

// How far a reading may fall along a fibre section, or miss the stored Total Loss: the noise of a
// line fitted on a real trace.
constexpr float kNoiseDb = 0.05f;

// Whether the file's end-to-end markers span the user's zero to its End, so that Total Loss and the
// End's reading measure the same fibre (marker 1 at the front panel adds the launch cable).
bool TotalLossSpansZeroToEnd(const COtdrDoc& doc) {
  const SorRecord& r = doc.m_SorRecord;
  const int end = doc.m_nEndEventRow;
  if (end >= doc.m_nEventCount || r.KeyEvents.EndToEndLoss == 0 || doc.m_LinkSummary.LinkLength <= 0.0f) return false;
  const auto sample = [&r](std::int32_t time) { return TimeToIndex(time, r); };
  return sample(r.KeyEvents.EndToEndMarker1) == sample(0) &&
         std::abs(sample(r.KeyEvents.EndToEndMarker2) - sample(r.KeyEvents.Events[static_cast<std::size_t>(end)].TimeOfFlight)) <= 1;
}

// What the losses and slopes the file stores for what the table shows add up to: every event's loss
// but the End's, every section's slope over its length, from the user's zero to the End, without
// the launch's loss. None without a stored End.
std::optional<double> StoredLossSum(const COtdrDoc& doc) {
  const SorRecord& r = doc.m_SorRecord;
  const int end = doc.m_nEndEventRow;
  if (end >= StoredKeyEventCount(r.KeyEvents)) return std::nullopt;
  double sum = 0.0;
  std::int32_t from = std::min(r.KeyEvents.Events[0].TimeOfFlight, 0);
  for (int row = 0; row <= end; ++row) {
    const SorKeyEvent& event = r.KeyEvents.Events[static_cast<std::size_t>(row)];
    if (IsLaunchEvent(row, r)) {
      from = event.TimeOfFlight;
      continue;
    }
    sum += event.Slope / 1000.0 * DistanceOfTime(event.TimeOfFlight - from, r.FxdParams.GroupIndex);
    if (row < end) sum += event.SpliceLoss / 1000.0;
    from = event.TimeOfFlight;
  }
  return sum;
}

// Whether the file's own numbers give its stored Total Loss: the stored sum (StoredLossSum) reaches
// it with the launch's stored loss or without it, and the trace loses what that sum says (the End's
// reading, its cumulative loss less the launch's counted loss, within the noise of the sum). Where
// the trace loses more or less than the file's numbers, their reaching the Total Loss is a
// coincidence no reading can follow. Elsewhere the table follows the events and the Total Loss stays
// as stored.
bool StoredLossesAddUpToTotal(const COtdrDoc& doc) {
  const SorRecord& r = doc.m_SorRecord;
  const std::optional<double> sum = StoredLossSum(doc);
  if (!sum) return false;
  const double total = r.KeyEvents.EndToEndLoss / 1000.0;
  const double launch = IsLaunchEvent(0, r) ? r.KeyEvents.Events[0].SpliceLoss / 1000.0 : 0.0;
  const float end = doc.m_EventRows[static_cast<std::size_t>(doc.m_nEndEventRow)].CumulativeLoss;
  return (std::fabs(*sum - total) <= kNoiseDb || std::fabs(*sum + launch - total) <= kNoiseDb) && end != kMissingValue &&
         std::fabs(end - CountedLaunchLoss(r) - *sum) <= kNoiseDb;
}

// The line a test fits over a stretch of fibre: its slope in dB/km with its standard error, and its
// value at a sample with the standard error there.
struct FibreLine {
  double attenuation = 0.0, attenuationError = 0.0;  // dB/km
  double slope = 0.0;                                // dB per sample
  double intercept = 0.0, meanX = 0.0, sxx = 0.0, sigma = 0.0;
  int count = 0;
  double At(double x) const { return intercept + slope * x; }
  double ErrorAt(double x) const { return sigma * std::sqrt(1.0 / count + (x - meanX) * (x - meanX) / sxx); }
};

// The least-squares line through samples `a` .. `b`, its slope's error scaled by `slopeScale`.
FibreLine FitFibreLine(const COtdrDoc& doc, int a, int b, double slopeScale) {
  const SorRecord& r = doc.m_SorRecord;
  FibreLine line;
  const double* y = doc.m_DbSamples.Values.data();
  line.count = b - a + 1;
  double sx = 0.0, sy = 0.0;
  for (int i = a; i <= b; ++i) sx += i, sy += y[i];
  line.meanX = sx / line.count;
  double sxy = 0.0;
  for (int i = a; i <= b; ++i) line.sxx += (i - line.meanX) * (i - line.meanX), sxy += (i - line.meanX) * (y[i] - sy / line.count);
  line.slope = sxy / line.sxx;
  line.intercept = sy / line.count - line.slope * line.meanX;
  double residuals = 0.0;
  for (int i = a; i <= b; ++i) residuals += (y[i] - line.At(i)) * (y[i] - line.At(i));
  line.sigma = std::sqrt(residuals / (line.count - 2));
  const double kmPerSample = DistanceOfTime(IndexToTime(b, r) - static_cast<std::int64_t>(IndexToTime(a, r)), r.FxdParams.GroupIndex) / (b - a);
  line.attenuationError = line.sigma / std::sqrt(line.sxx) / kmPerSample * slopeScale;
  line.attenuation = line.slope / kmPerSample;
  return line;
}

// The row whose section starts at the launch (or at the zero, where the file has no Start row).
int FirstRowOf(const COtdrDoc& doc) { return IsLaunchEvent(0, doc.m_SorRecord) ? 1 : 0; }

// Where the first step the trace shows in [`first`, `last`] stands, as the step scan reads it; a
// step with less fibre in front of it than the scan reads a step over is the tail of the launch (a
// receiver still recovering), no step of the fibre's own. None where the scan finds none.
std::optional<int> FirstStepShown(const COtdrDoc& doc, int first, int last, int pulse) {
  if (last <= first) return std::nullopt;
  const double kmPerSample = doc.m_dFibreLengthKm / std::max(1, doc.m_nPointCount - 1);
  std::vector<TracePoint> points;
  for (int i = first; i <= last; ++i) {
    points.push_back({static_cast<float>((i - first) * kmPerSample), static_cast<float>(-doc.m_DbSamples.Values[i])});
  }
  StepScanBuffers buffers;
  int from = first;
  for (const ScannedStep& step : ScanSteps(points, 0, static_cast<int>(points.size()), pulse, {}, 0.0, buffers)) {
    if (first + step.at - from >= LeastStepWindow(pulse)) return first + step.at;
    from = first + step.at + pulse;
  }
  return std::nullopt;
}

// Fewer samples than this give no line worth holding a slope against.
constexpr int kLeastFitSamples = 60;

// Where the section in front of key event `row` lies clear of both events: its middle half [a, b],
// nothing within two pulse lengths behind the previous event (or the start) nor one in front of the
// event; the fibre in front of the event runs on to `to`. The first section runs only up to the first
// step the trace shows behind the launch's dead zone (a splice or connector the table does not list,
// as in a file that lists only its launch and End). None where that leaves too little to fit.
struct SectionStretch {
  int a = 0, b = 0, to = 0, pulse = 1;
};

std::optional<SectionStretch> SectionMiddle(const COtdrDoc& doc, int row) {
  const SorRecord& r = doc.m_SorRecord;
  const auto index = [&r](std::int32_t time) { return TimeToIndex(time, r); };
  const int from = row == 0 ? index(std::min(r.KeyEvents.Events[0].TimeOfFlight, 0))
                            : index(r.KeyEvents.Events[static_cast<std::size_t>(row - 1)].TimeOfFlight);
  const int pulse = std::max(1, (index(r.FxdParams.PulseWidths[0] * 10) - index(0)) / 2);
  const int last = doc.m_nPointCount - 1;
  int to = index(r.KeyEvents.Events[static_cast<std::size_t>(row)].TimeOfFlight);
  if (row == FirstRowOf(doc)) {
    const int behindLaunch = std::max(from + DeadZoneSamplesAfter(r), 0);
    if (const auto step = FirstStepShown(doc, behindLaunch, std::min(to - pulse, last), pulse)) to = *step;
  }
  const int quarter = (to - from) / 4;
  const int a = from + std::max(2 * pulse, quarter);
  const int b = std::min(to - std::max(pulse, quarter), last);
  if (b - a < kLeastFitSamples || a < 0) return std::nullopt;
  return SectionStretch{a, b, std::min(to, last), pulse};
}

// How far two lines' slopes may lie apart and still read one slope: three times the larger error,
// and 0.005 dB/km (the table's rounding and the fibre's own wander).
double SlopeNoise(const FibreLine& one, const FibreLine& other) {
  return 3.0 * std::max(one.attenuationError, other.attenuationError) + 0.005;
}

bool SlopesDiffer(const FibreLine& one, const FibreLine& other) {
  return std::fabs(one.attenuation - other.attenuation) > SlopeNoise(one, other);
}

// The line over the section's middle (SectionMiddle). None where the section holds no one line there
// (a step no row lists, which the two halves of the stretch read apart).
std::optional<FibreLine> SectionFibreLine(const COtdrDoc& doc, int row, double slopeScale = 1.0) {
  const auto stretch = SectionMiddle(doc, row);
  if (!stretch) return std::nullopt;
  const int a = stretch->a, b = stretch->b;
  const FibreLine whole = FitFibreLine(doc, a, b, slopeScale);
  const FibreLine front = FitFibreLine(doc, a, (a + b) / 2, slopeScale);
  const FibreLine back = FitFibreLine(doc, (a + b) / 2, b, slopeScale);
  if (SlopesDiffer(front, whole) || SlopesDiffer(back, whole)) return std::nullopt;
  return whole;
}

// The line over the fibre from the section's middle up to two pulse lengths in front of its event,
// where no reflection's tail reaches and the event's pulse has not yet arrived. None where that is
// too short to fit.
std::optional<FibreLine> FibreInFrontOfEvent(const COtdrDoc& doc, int row, double slopeScale) {
  const auto stretch = SectionMiddle(doc, row);
  if (!stretch || stretch->to - 2 * stretch->pulse - stretch->b < kLeastFitSamples) return std::nullopt;
  return FitFibreLine(doc, stretch->b, stretch->to - 2 * stretch->pulse, slopeScale);
}

// A trace's noise runs over neighbouring samples: a line's error is this many times what white
// noise would give it.
constexpr double kCorrelatedNoise = 5.0;

// The rules of the table up to the End: the cumulative loss is there wherever the trace holds the
// event, is never below 0 in front of the first gainer and never falls over a fibre section (only a
// gainer's negative loss takes it down); a marker on a row reads the row, and one a sample in front
// of the End reads the End's less no more than that sample's fibre.
// `gainRow` is the row whose section holds a gainer the table no longer lists (a deleted one): from
// it on the rows lie behind a gain, and its section is no plain fibre. The level at the zero is
// checked against the first section only where no event was deleted from it.
void ExpectTheRowsRunForward(COtdrDoc& doc, int gainRow = std::numeric_limits<int>::max(), bool firstSectionAsStored = true) {
  const int last = doc.m_nEndEventRow;
  float previous = kMissingValue;
  float previousLoss = 0.0f;
  bool gained = false;
  for (int row = 0; row <= last; ++row) {
    if (IsLaunchEvent(row, doc.m_SorRecord) || !CumulativeLossInterop::InsideTrace(doc, row)) continue;
    SCOPED_TRACE("row " + std::to_string(row + 1));
    gained = gained || row >= gainRow;
    const std::string cell = CumulativeLossInterop::TableCell(doc, row, kColCumulativeLoss);
    const float cumulative = ShownLoss(cell);
    ASSERT_NE(cumulative, kMissingValue) << "the trace holds the section, the cell shows none";
    EXPECT_TRUE(SameLoss(CumulativeLossInterop::ReadingAtEvent(doc, row), cell)) << "at the marker";
    if (!gained) {
      EXPECT_GE(cumulative, 0.0f) << "below the level at the zero in front of the first gainer";
    }
    const float section = ShownLoss(CumulativeLossInterop::TableCell(doc, row, kColLossPrevious));
    if (section != kMissingValue && row != gainRow) {
      EXPECT_GE(section, -kNoiseDb) << "Loss Prev.";
    }
    if (previous != kMissingValue && row != gainRow) {
      EXPECT_GE(cumulative, previous + std::min(previousLoss, 0.0f) - kNoiseDb) << "fell along the fibre";
    }
    previous = cumulative;
    previousLoss = doc.m_EventRows[static_cast<std::size_t>(row)].SpliceLoss;
    gained = gained || (row != last && previousLoss < 0.0f);
  }
  // The level at the zero is the first section's fibre carried back, never a launch's plateau.
  const int firstRow = FirstRowOf(doc);
  const float launchLevel = GetLaunchLevel(doc.m_SorRecord, doc.m_nPointCount, doc.m_DbSamples.Values);
  const auto line = firstSectionAsStored && firstRow < doc.m_nEventCount ? SectionFibreLine(doc, firstRow) : std::nullopt;
  if (line && launchLevel != kMissingValue) {
    const int zero = StartSampleIndex(doc.m_SorRecord, doc.m_nPointCount);
    EXPECT_NEAR(launchLevel, line->At(zero), kNoiseDb + 3.0 * kCorrelatedNoise * line->ErrorAt(zero)) << "level at the zero";
  }
  if (!CumulativeLossInterop::InsideTrace(doc, last)) return;
  // One sample in front of the End the fibre has lost its loss over that sample less.
  const EventRow& end = doc.m_EventRows[static_cast<std::size_t>(last)];
  const double sampleKm = doc.m_dFibreLengthKm / (doc.m_nPointCount - 1);
  // A line on fibre (the End's own window) may lose up to three times what the section does.
  const double fibrePerSample = end.SectionLength > 0.0f && end.SectionLoss != kMissingValue
                                    ? std::max(0.0, 3.0 * end.SectionLoss / end.SectionLength * sampleKm)
                                    : 0.0;
  const std::string atEnd = CumulativeLossInterop::ReadingAtEvent(doc, last);
  const std::string inFront = CumulativeLossInterop::ReadingAtEvent(doc, last, -1);
  EXPECT_TRUE(SameLoss(inFront, atEnd, 0.0011 + fibrePerSample)) << "one sample in front of the End";
}

// Add Event halfway between the last two events before the End proposes a value between theirs.
void ExpectAddEventBetweenItsNeighbours(COtdrDoc& doc) {
  const int last = doc.m_nEndEventRow;
  if (last < 2 || IsLaunchEvent(last - 1, doc.m_SorRecord) || !CumulativeLossInterop::InsideTrace(doc, last)) return;
  const auto& events = doc.m_SorRecord.KeyEvents.Events;
  doc.m_MarkerState.ActiveMarker = 0;
  doc.m_MarkerState.MarkerA = (TimeToIndex(events[static_cast<std::size_t>(last - 1)].TimeOfFlight, doc.m_SorRecord) +
                               TimeToIndex(events[static_cast<std::size_t>(last)].TimeOfFlight, doc.m_SorRecord)) / 2;
  doc.SetMarkerWindows();
  AddEventMeasurements measurements(doc);
  const AddEventStart start = ProposeEvent(doc, measurements);
  if (start.refusal != AddEventRefusal::None) return;
  const EventRow& before = doc.m_EventRows[static_cast<std::size_t>(last - 1)];
  const EventRow& after = doc.m_EventRows[static_cast<std::size_t>(last)];
  ASSERT_NE(start.proposal.cumulativeLoss, kMissingValue) << "Add Event";
  EXPECT_GE(start.proposal.cumulativeLoss, before.CumulativeLoss + std::min(before.SpliceLoss, 0.0f) - kNoiseDb);
  EXPECT_LE(start.proposal.cumulativeLoss, after.CumulativeLoss + kNoiseDb);
}

// Every file as opened and after Trace Reanalysis with the settings the dialog opens on: the rows
// run forward, and the End reads the Total Loss where both measure the same fibre and the numbers
// they come from agree: after a reanalysis always (one analysis gives both), as opened where the
// losses and slopes the file stores add up to its stored Total Loss (elsewhere the table follows
// the events and the Total Loss is shown as stored).
TEST_F(CumulativeLossInterop, CumulativeLossRunsForwardToTheTotalLossAsOpenedAndAfterAReanalysis) {
  SKIP_WITHOUT_SAMPLES();
  for (const bool reanalysed : {false, true}) {
    for (const auto& file : SampleSorFiles()) {
      SCOPED_TRACE(file.name + (reanalysed ? " reanalysed" : ""));
      const auto doc = OpenAsShown(file.name, reanalysed);
      if (doc == nullptr) continue;
      // Without an End the file does not say where the fibre gives way to noise.
      if (doc->m_nEndEventRow >= doc->m_nEventCount) continue;
      ExpectTheRowsRunForward(*doc);
      if (TotalLossSpansZeroToEnd(*doc) && (reanalysed || StoredLossesAddUpToTotal(*doc))) {
        EXPECT_NEAR(doc->m_EventRows[static_cast<std::size_t>(doc->m_nEndEventRow)].CumulativeLoss,
                    doc->m_LinkSummary.LinkLoss, kNoiseDb)
            << "End vs Total Loss";
      }
      ExpectAddEventBetweenItsNeighbours(*doc);
    }
  }
}

// A file stored without key events, reanalysed with the settings the dialog opens on: every row up
// to the End reads the fibre in front of it, the End the Total Loss, and Add Event proposes a value.
TEST_F(CumulativeLossInterop, AFileWithoutKeyEventsReadsItsFibreAfterAReanalysis) {
  SKIP_WITHOUT_SAMPLES();
  for (const auto& file : SampleSorFiles()) {
    SCOPED_TRACE(file.name + " without key events");
    lumivane::test::ResetAnalysisState();
    g_DisplayState.TraceCount = 1;
    const auto doc = Open(file.name, [](SorRecord& r) {
      r.KeyEvents.Events.clear();
      r.KeyEvents.KeyEventCount = 0;
      r.KeyEvents.EndToEndLoss = 0;
      r.KeyEvents.EndToEndMarker1 = 0;
      r.KeyEvents.EndToEndMarker2 = 0;
    });
    if (doc == nullptr) {
      ADD_FAILURE() << "does not open";
      continue;
    }
    if (ReanalyzeDocument(*doc, PrefillAnalysisSettings(doc->m_FibreParams)) != ReanalysisOutcome::Done) {
      ADD_FAILURE() << "Trace Reanalysis refused";
      continue;
    }
    if (doc->m_nEndEventRow >= doc->m_nEventCount) continue;
    ExpectTheRowsRunForward(*doc);
    const float end = doc->m_EventRows[static_cast<std::size_t>(doc->m_nEndEventRow)].CumulativeLoss;
    EXPECT_NE(end, kMissingValue) << "the End";
    EXPECT_NEAR(doc->m_LinkSummary.LinkLoss, end, 0.0006) << "Total Loss";
    ExpectAddEventBetweenItsNeighbours(*doc);
  }
}

// After deleting each event in turn (neither the launch nor the End) the rows still run forward to
// the End, and the End still reads the Total Loss where they measure the same fibre.
TEST_F(CumulativeLossInterop, CumulativeLossRunsForwardAfterDeletingEachEvent) {
  SKIP_WITHOUT_SAMPLES();
  for (const auto& file : SampleSorFiles()) {
    const auto probe = Open(file.name, [](SorRecord&) {});
    if (probe == nullptr) {
      ADD_FAILURE() << file.name << " does not open";
      continue;
    }
    // Without an End the file does not say where the fibre gives way to noise.
    if (probe->m_nEndEventRow >= probe->m_nEventCount) continue;
    for (int r = 0; r < probe->m_nEndEventRow; ++r) {
      if (IsLaunchEvent(r, probe->m_SorRecord)) continue;
      SCOPED_TRACE(file.name + " deleting row " + std::to_string(r + 1));
      const auto doc = Open(file.name, [](SorRecord&) {});
      const bool gainer = doc->m_EventRows[static_cast<std::size_t>(r)].SpliceLoss < 0.0f;
      if (!DeleteEvent(*doc, r)) {
        ADD_FAILURE() << "Delete Event refused";
        continue;
      }
      ExpectTheRowsRunForward(*doc, gainer ? r : std::numeric_limits<int>::max(), r > FirstRowOf(*doc));
      if (TotalLossSpansZeroToEnd(*doc) && StoredLossesAddUpToTotal(*doc)) {
        EXPECT_NEAR(doc->m_EventRows[static_cast<std::size_t>(doc->m_nEndEventRow)].CumulativeLoss,
                    doc->m_LinkSummary.LinkLoss, kNoiseDb)
            << "End vs Total Loss";
      }
    }
  }
}

// Each row's Attn. is the attenuation of the fibre in front of its event: within the noise of a
// line the test fits over that fibre, and where the opened file stores a slope for the section,
// within 0.02 dB/km of it or of that line. As opened and after a reanalysis, where the slope each
// row shows is the engine's. Where the fibre between the section's middle and its event bends away
// from the middle's line, the row's slope lies between the two.
TEST_F(CumulativeLossInterop, EachRowShowsTheAttenuationOfTheFibreInFrontOfIt) {
  SKIP_WITHOUT_SAMPLES();
  constexpr double kStoredSlopeDbPerKm = 0.02;
  for (const bool reanalysed : {false, true}) {
    for (const auto& file : SampleSorFiles()) {
      SCOPED_TRACE(file.name + (reanalysed ? " reanalysed" : ""));
      const auto doc = OpenAsShown(file.name, reanalysed);
      if (doc == nullptr) continue;
      const int last = std::min(doc->m_nEndEventRow, doc->m_nEventCount - 1);
      for (int row = 0; row <= last; ++row) {
        if (IsLaunchEvent(row, doc->m_SorRecord) || !InsideTrace(*doc, row)) continue;
        const float shown = ShownLoss(TableCell(*doc, row, kColAttenuation));
        if (shown == kMissingValue) continue;
        SCOPED_TRACE("row " + std::to_string(row + 1));
        const std::optional<FibreLine> line = SectionFibreLine(*doc, row, kCorrelatedNoise);
        const std::int16_t stored = doc->m_SorRecord.KeyEvents.Events[static_cast<std::size_t>(row)].Slope;
        if (!reanalysed && stored > 0) {
          EXPECT_TRUE(std::fabs(shown - stored / 1000.0) <= kStoredSlopeDbPerKm + 0.0005 ||
                      (line && std::fabs(shown - line->attenuation) <= kStoredSlopeDbPerKm))
              << "shown " << shown << ", stored " << stored / 1000.0 << ", fitted " << (line ? line->attenuation : 0.0);
          continue;
        }
        if (!line) continue;
        const std::optional<FibreLine> inFront = FibreInFrontOfEvent(*doc, row, kCorrelatedNoise);
        if (inFront && SlopesDiffer(*line, *inFront)) {
          // The fibre bends towards the event (a slow bend no row lists): the section loses at no one
          // slope, and the row's slope lies between its parts'.
          const double noise = SlopeNoise(*line, *inFront);
          EXPECT_GE(shown, std::min(line->attenuation, inFront->attenuation) - noise) << "fitted " << line->attenuation << " then " << inFront->attenuation;
          EXPECT_LE(shown, std::max(line->attenuation, inFront->attenuation) + noise) << "fitted " << line->attenuation << " then " << inFront->attenuation;
        } else {
          EXPECT_TRUE(std::fabs(shown - line->attenuation) <= 3.0 * line->attenuationError + 0.005)
              << "shown " << shown << ", fitted " << line->attenuation << " +- " << line->attenuationError;
        }
      }
    }
  }
}

// Deleting an event keeps the loss in the fibre: every later row keeps its cumulative loss, the End
// row among them, so it keeps agreeing with Total Loss. Rows read on the trace do not move; rows
// that follow from the stored values move no more than the merged section's stored slope can hold
// (0.001 dB/km: 0.0125 dB over 25 km). A deleted gainer's gain stays in its section; a window that
// measured other fibre stays unread. A row that had no value may get one from the trace.
TEST_F(CumulativeLossInterop, DeletingAnEventKeepsTheCumulativeLossOfTheRowsAfterIt) {
  SKIP_WITHOUT_SAMPLES();
  for (const bool windows : {true, false}) {
    const auto change = [windows](SorRecord& r) {
      if (!windows) DropWindows(r);
    };
    for (const auto& file : SampleSorFiles()) {
      const auto probe = Open(file.name, change);
      if (probe == nullptr) {
        ADD_FAILURE() << file.name << " does not open";
        continue;
      }
      for (int r = 0; r < probe->m_nEventCount; ++r) {
        // Rows the user may delete (neither the launch nor the end) that have rows after them.
        if (IsLaunchEvent(r, probe->m_SorRecord) || r >= probe->m_nEndEventRow || r + 1 >= probe->m_nEventCount) continue;
        // Without a Start row the first event's window gives the level at the zero that every
        // reading counts from: deleting that event takes the level with it.
        if (r == 0 && MeasuresFromTrace(probe->m_SorRecord)) continue;
        SCOPED_TRACE(file.name + (windows ? "" : " without windows") + " deleting row " + std::to_string(r + 1));
        const auto doc = Open(file.name, change);
        const std::vector<EventRow> before(doc->m_EventRows.begin(), doc->m_EventRows.begin() + doc->m_nEventCount);
        if (!DeleteEvent(*doc, r)) {
          ADD_FAILURE() << "Delete Event refused";
          continue;
        }
        const EventRow& next = before[static_cast<std::size_t>(r + 1)];
        const EventRow previous = r > 0 ? before[static_cast<std::size_t>(r - 1)] : EventRow{};
        const double tolerance = 1e-4 + 0.0005 * (next.Distance - previous.Distance);
        for (std::size_t i = static_cast<std::size_t>(r) + 1; i < before.size(); ++i) {
          const float was = before[i].CumulativeLoss;
          const float now = doc->m_EventRows[i - 1].CumulativeLoss;
          if (was == kMissingValue) continue;
          if (now == kMissingValue) {
            ADD_FAILURE() << "row " << i + 1 << " lost its value";
            continue;
          }
          EXPECT_NEAR(now, was, tolerance) << "row " << i + 1;
        }
      }
    }
  }
}

}  // namespace
