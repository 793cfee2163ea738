// Every sample file raised and lowered on its instrument's scale: each stored sample changed by k dB,
// clipped to what the format stores, the file written again, opened and reanalysed as the Trace
// Reanalysis dialog opens on it. The trace is the same wherever it lies, so the same End and the
// same clear events are found at every k.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis_state.h"
#include "interop_variants.h"
#include "reanalysed_rows.h"
#include "measure/analysis_settings.h"
#include "measure/trace_reanalysis.h"
#include "sample_files.h"
#include "shown_trace.h"
#include "trace/trace_conversions.h"

namespace {

using lumivane::test::PlaceTolerance;
using lumivane::test::Rows;
using lumivane::test::SampleSorFiles;

constexpr double kShiftStepDb = 1.5;
// The highest placement leaves the trace's highest sample this far under the top of the scale.
constexpr double kHeadroomDb = 1.5;
// Stored events at least this large are clear enough to be found at every placement.
constexpr double kClearEventDb = 0.25;
// Lowered until its floor is clipped through, a trace is placed by the bottom of the scale, and its
// fibre within this much of the bottom reads as noise to the end rule: such placements are swept and
// shown, but the End and the events are held only above them, and at every placement from
// kAlwaysHeldDb up.
constexpr double kFibreOverNoiseDb = 7.0;
constexpr double kAlwaysHeldDb = -6.0;

// The record with every stored sample of every trace raised by `shiftDb` (lowered when negative).
void Raise(SorRecord& record, double shiftDb) {
  const int traces = std::clamp<int>(record.DataPts.TraceCount, 0, kSorMaxTraces);
  for (int t = 0; t < traces; ++t) {
    SorTraceData& trace = record.DataPts.Traces[t];
    const double scale = trace.ScaleFactor == 0 ? kFallbackScaleFactor : trace.ScaleFactor;
    const long long step = std::llround(shiftDb * scale);
    for (std::uint16_t& s : trace.Samples) {
      s = static_cast<std::uint16_t>(std::clamp<long long>(s - step, 0, std::numeric_limits<std::uint16_t>::max()));
    }
  }
}

// The highest level the first trace reaches, dB (0 dB is the top of the scale).
double HighestLevelDb(const SorRecord& record) {
  const SorTraceData& trace = record.DataPts.Traces[0];
  const auto count = static_cast<std::size_t>(StoredPointCount(trace));
  if (count == 0) return 0.0;
  const std::uint16_t least = *std::min_element(trace.Samples.begin(), trace.Samples.begin() + count);
  return -SampleToDb(least, trace.ScaleFactor);
}

struct Reanalysed {
  std::vector<EventRow> rows;
  int end = kNoEndEventRow;
  double toleranceKm = 0.0;
  int endSample = 0;  // the End's sample of the first trace, 0 without an End
};

Reanalysed Reanalyse(const std::vector<std::uint8_t>& bytes, lumivane::test::TempDir& dir,
                     lumivane::test::RecordingMessageSink& sink, std::vector<EventRow>* stored = nullptr,
                     int* storedEnd = nullptr) {
  lumivane::test::ResetAnalysisState();
  auto doc = std::make_unique<COtdrDoc>();
  EXPECT_EQ(lumivane::test::OpenShown(*doc, dir.WriteFile("placed.sor", bytes), sink), std::vector<std::string>{});
  if (stored != nullptr) *stored = Rows(*doc);
  if (storedEnd != nullptr) {
    const bool listed = doc->m_nEndEventRow >= 0 && doc->m_nEndEventRow < static_cast<int>(Rows(*doc).size());
    *storedEnd = listed ? doc->m_nEndEventRow : kNoEndEventRow;
  }
  EXPECT_EQ(ReanalyzeDocument(*doc, PrefillAnalysisSettings(doc->m_FibreParams)), ReanalysisOutcome::Done);
  Reanalysed found{Rows(*doc), doc->m_nEndEventRow, PlaceTolerance(doc->m_FibreParams)};
  // A file that does not open has no rows, and no End among them.
  if (found.end < 0 || found.end >= static_cast<int>(found.rows.size())) found.end = kNoEndEventRow;
  if (found.end != kNoEndEventRow) {
    found.endSample = IndexOfShownDistance(found.rows[static_cast<std::size_t>(found.end)].Distance,
                                           doc->m_SorRecord, doc->m_dFibreLengthKm, doc->m_nPointCount);
  }
  return found;
}

bool RowNear(const std::vector<EventRow>& rows, double km, double toleranceKm) {
  return std::any_of(rows.begin(), rows.end(),
                     [&](const EventRow& r) { return std::fabs(r.Distance - km) <= toleranceKm; });
}

// How far the first trace can be lowered before its fibre, the samples in front of `endSample`,
// reaches the bottom of the scale, dB (negative).
double FibreAboveBottomDb(const SorRecord& record, int endSample) {
  const SorTraceData& trace = record.DataPts.Traces[0];
  const auto count = static_cast<std::size_t>(std::clamp(endSample, 0, StoredPointCount(trace)));
  if (count == 0) return 0.0;
  const std::uint16_t weakest = *std::max_element(trace.Samples.begin(), trace.Samples.begin() + count);
  const double scale = trace.ScaleFactor == 0 ? kFallbackScaleFactor : trace.ScaleFactor;
  return -(std::numeric_limits<std::uint16_t>::max() - weakest) / scale;
}

// The placements a file is tried at: from the lowest step at which its fibre stays above the bottom
// of the scale up in steps until its highest sample lies kHeadroomDb under the top of the scale.
std::vector<double> Shifts(const SorRecord& record, int endSample) {
  const double highest = HighestLevelDb(record);
  const double lowest = FibreAboveBottomDb(record, endSample);
  double first = 0.0;
  while (first - kShiftStepDb > lowest) first -= kShiftStepDb;
  std::vector<double> shifts;
  for (double k = first; highest + k <= -kHeadroomDb + 1e-9; k += kShiftStepDb) shifts.push_back(k);
  return shifts;
}

// The lowest placement at which a file's End and clear events are held.
double LowestHeldShift(const SorRecord& record, int endSample) {
  return std::min(kAlwaysHeldDb, FibreAboveBottomDb(record, endSample) + kFibreOverNoiseDb);
}

std::string Placements(const std::vector<double>& ks) {
  std::ostringstream out;
  for (std::size_t i = 0; i < ks.size(); ++i) out << (i > 0 ? " " : "") << ks[i];
  return ks.empty() ? "none" : out.str();
}

class PlacementInterop : public lumivane::test::SampleReanalysisTest {
 protected:
  lumivane::test::TempDir dir;
};

TEST_F(PlacementInterop, EveryFileGivesItsEndAndClearEventsWhereverItIsPlaced) {
  for (const auto& file : SampleSorFiles()) {
    SCOPED_TRACE(file.name);
    const std::unique_ptr<SorRecord> record = lumivane::test::ReadImage(file.bytes);
    std::vector<EventRow> stored;
    int storedEnd = kNoEndEventRow;
    const Reanalysed atZero = Reanalyse(file.bytes, dir, sink, &stored, &storedEnd);
    const double tolerance = atZero.toleranceKm;
    // Where the End must lie: at the End found in place, or at the one the file stores.
    std::vector<double> ends;
    if (atZero.end != kNoEndEventRow) ends.push_back(atZero.rows[static_cast<std::size_t>(atZero.end)].Distance);
    if (storedEnd != kNoEndEventRow) ends.push_back(stored[static_cast<std::size_t>(storedEnd)].Distance);
    ASSERT_FALSE(ends.empty()) << "no End in place and none stored";
    // The clear stored events the analysis finds in place.
    std::vector<double> clear;
    for (const EventRow& s : stored) {
      if (s.Type == kEventLaunch || s.Type == kEventEnd || s.SpliceLoss == kMissingValue) continue;
      if (std::fabs(s.SpliceLoss) >= kClearEventDb && RowNear(atZero.rows, s.Distance, tolerance)) {
        clear.push_back(s.Distance);
      }
    }

    const double lowestHeld = LowestHeldShift(*record, atZero.endSample);
    std::vector<double> passed, failed, failedNearBottom;
    for (const double k : Shifts(*record, atZero.endSample)) {
      SCOPED_TRACE(k);
      SorRecord placed = *record;
      Raise(placed, k);
      const Reanalysed found = Reanalyse(lumivane::test::Assemble(placed), dir, sink);
      std::vector<std::string> faults;
      if (found.end == kNoEndEventRow) {
        faults.push_back("no End row");
      } else {
        const double end = found.rows[static_cast<std::size_t>(found.end)].Distance;
        if (std::none_of(ends.begin(), ends.end(), [&](double e) { return std::fabs(end - e) <= tolerance; })) {
          faults.push_back("End at " + std::to_string(end) + " km");
        }
      }
      for (const double km : clear) {
        if (!RowNear(found.rows, km, tolerance)) faults.push_back("the event at " + std::to_string(km) + " km is lost");
      }
      const bool held = k >= lowestHeld;
      if (held) {
        EXPECT_EQ(faults, std::vector<std::string>{});
      }
      (faults.empty() ? passed : held ? failed : failedNearBottom).push_back(k);
    }
    std::cout << file.name << ": passes at k = " << Placements(passed) << "; fails at k = " << Placements(failed)
              << "; fails with the fibre within " << kFibreOverNoiseDb << " dB of the bottom at k = "
              << Placements(failedNearBottom) << "\n";
  }
}

// The user's zero moved a third and two thirds of the way to the first stored event, the trace at
// the lowest, its own and the highest placement: the End stays on its feature. An echo counts its
// path from the front panel, not from where the analysis starts.
TEST_F(PlacementInterop, EveryFileGivesItsEndWhereverItsZeroLies) {
  for (const auto& file : SampleSorFiles()) {
    SCOPED_TRACE(file.name);
    const std::unique_ptr<SorRecord> record = lumivane::test::ReadImage(file.bytes);
    std::vector<EventRow> stored;
    const Reanalysed atZero = Reanalyse(file.bytes, dir, sink, &stored);
    ASSERT_NE(atZero.end, kNoEndEventRow);
    const double endKm = atZero.rows[static_cast<std::size_t>(atZero.end)].Distance;
    const auto first = std::find_if(stored.begin(), stored.end(), [&](const EventRow& s) {
      return s.Type != kEventLaunch && s.Distance > atZero.toleranceKm;
    });
    ASSERT_NE(first, stored.end());
    const std::vector<double> shifts = Shifts(*record, atZero.endSample);
    const double lowestHeld = LowestHeldShift(*record, atZero.endSample);
    const auto lowest = std::find_if(shifts.begin(), shifts.end(), [&](double k) { return k >= lowestHeld; });
    ASSERT_NE(lowest, shifts.end());
    for (const double share : {1.0 / 3.0, 2.0 / 3.0}) {
      const auto moveKm = static_cast<float>(share * first->Distance);
      for (const double k : {*lowest, 0.0, shifts.back()}) {
        SCOPED_TRACE(testing::Message() << "zero " << moveKm << " km in, placed " << k << " dB");
        SorRecord moved = *record;
        ASSERT_TRUE(lumivane::test::MoveUserZeroIn(moved, moveKm));
        Raise(moved, k);
        const Reanalysed found = Reanalyse(lumivane::test::Assemble(moved), dir, sink);
        ASSERT_NE(found.end, kNoEndEventRow) << "no End row";
        EXPECT_NEAR(found.rows[static_cast<std::size_t>(found.end)].Distance + moveKm, endKm, atZero.toleranceKm);
      }
    }
  }
}

}  // namespace
