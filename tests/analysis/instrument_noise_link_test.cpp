// The engine over many draws of noise as instruments make it: correlated over a pulse length and
// growing in dB towards the floor. Each row prints how often each finding held, so a change of the
// engine shows as a change of these rates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_engine.h"
#include "analysis/event_list_helpers.h"
#include "event_invariants.h"
#include "owed_steps.h"
#include "synthetic_trace.h"

namespace {

constexpr int kSeeds = 20;
constexpr int kSeedsThatMayMiss = 1;
// An event this many location tolerances from something the generator put there is that thing
// placed badly (a miss of it, where it is owed), not one the engine made up: a step the noise
// hides is placed no better than the noise allows.
constexpr double kMisplacedReach = 2.0;

struct Row {
  std::string name;
  SyntheticTraceSpec spec;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

double EndKm(const SyntheticTraceSpec& spec) { return spec.reflections.back().distanceKm; }

// How many seeds of a row gave each finding.
struct Tally {
  int endFound = 0;
  int nothingBehindEnd = 0;
  int nothingInvented = 0;
  std::vector<int> stepFound;  // per step the link holds
};

bool Near(double km, double at, double tolerance) { return std::fabs(km - at) <= tolerance; }

void Count(const SyntheticTraceSpec& spec, std::span<const AnalysisEvent> events, int count, Tally& tally) {
  const double tolerance = ToleranceKm(spec);
  const double reach = kMisplacedReach * tolerance;
  const double end = EndKm(spec);
  bool endFound = false;
  bool nothingBehind = true;
  bool nothingInvented = true;
  for (int i = 1; i < count; ++i) {
    const AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    if (HasEndFlag(e) && Near(e.position, end, tolerance)) endFound = true;
    if (e.position > end + tolerance) {
      nothingBehind = false;
      continue;
    }
    const bool placed =
        Near(e.position, end, reach) ||
        std::any_of(spec.steps.begin(), spec.steps.end(),
                    [&](const SyntheticStep& s) { return Near(e.position, s.distanceKm, reach); }) ||
        std::any_of(spec.reflections.begin(), spec.reflections.end(),
                    [&](const SyntheticReflection& r) { return Near(e.position, r.distanceKm, reach); });
    if (!placed) nothingInvented = false;
  }
  tally.endFound += endFound ? 1 : 0;
  tally.nothingBehindEnd += nothingBehind ? 1 : 0;
  tally.nothingInvented += nothingInvented ? 1 : 0;
  for (std::size_t k = 0; k < spec.steps.size(); ++k) {
    tally.stepFound[k] += StepFound(spec, spec.steps[k], events) ? 1 : 0;
  }
}

std::string Rates(const Row& row, const Tally& t) {
  std::ostringstream out;
  out << row.name << ": end " << t.endFound << "/" << kSeeds << ", nothing behind it " << t.nothingBehindEnd << "/"
      << kSeeds << ", nothing invented " << t.nothingInvented << "/" << kSeeds;
  for (std::size_t k = 0; k < row.spec.steps.size(); ++k) {
    const SyntheticStep& s = row.spec.steps[k];
    out << ", " << s.lossDb << " dB at " << s.distanceKm << " km " << t.stepFound[k] << "/" << kSeeds
        << (Owed(row.spec, s) ? "" : InLaunchTail(row.spec, s) ? " (not owed: in the launch's tail)" : " (not owed)");
  }
  return out.str();
}

class InstrumentNoiseLinkTest : public testing::TestWithParam<Row> {};

TEST_P(InstrumentNoiseLinkTest, FindsWhatTheNoiseLeavesVisibleAndNothingElse) {
  const Row& row = GetParam();
  Tally tally;
  tally.stepFound.assign(row.spec.steps.size(), 0);
  std::vector<AnalysisEvent> events(kAnalysisEventCapacity);
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SyntheticTraceSpec spec = row.spec;
    spec.seed = seed;
    std::vector<TracePoint> points = MakeSyntheticTrace(spec);
    AnalysisParams params = MakeSyntheticParams(spec);
    params.nonReflectionThreshold = kSpliceThresholdDb;
    const int count = AnalyzeTrace(points, events, params);
    ExpectWellFormedEvents(events, count, spec.pointCount);
    Count(spec, std::span<const AnalysisEvent>(events.data(), static_cast<std::size_t>(count)), count, tally);
  }
  std::cout << Rates(row, tally) << "\n";
  EXPECT_EQ(tally.endFound, kSeeds);
  EXPECT_EQ(tally.nothingBehindEnd, kSeeds);
  const int criterion = kSeeds - kSeedsThatMayMiss;
  EXPECT_GE(tally.nothingInvented, criterion);
  for (std::size_t k = 0; k < row.spec.steps.size(); ++k) {
    const int least = Owed(row.spec, row.spec.steps[k]) ? criterion : 0;
    EXPECT_GE(tally.stepFound[k], least) << row.spec.steps[k].distanceKm << " km";
  }
}

// The short link that once ended 104 m behind its end reflection and lost its splice.
Row TenNanosecondsOffNominal() {
  return {"10ns_16cm_1308nm_50mdB", InstrumentShortLinkSpec(10, 0.16, 0.05, 1308.4f)};
}

// Steps not owed are not asserted.
std::vector<Row> PulseRows() {
  return {{"10ns_16cm_20mdB", InstrumentShortLinkSpec(10, 0.16, 0.02, 1310.0f)},
          {"30ns_50cm_20mdB", InstrumentShortLinkSpec(30, 0.5, 0.02, 1310.0f)},
          {"100ns_1m_20mdB", InstrumentShortLinkSpec(100, 1.0, 0.02, 1310.0f)},
          // Pulse lengths of 100 m leave a few of them between the events of a 3.6 km link: the
          // gainer lies within two of the launch's end, where it is not owed, and the 0.15 dB
          // splice four pulse lengths from both the 0.3 dB splice and the connector is read over
          // so little fibre that it is read with the slope and the noise the link's fibre behind
          // the connector reads too.
          {"1000ns_2m_20mdB", InstrumentShortLinkSpec(1000, 2.0, 0.02, 1310.0f)},
          TenNanosecondsOffNominal()};
}

std::vector<Row> NoiseRows() {
  return {{"10ns_16cm_1308nm_5mdB", InstrumentShortLinkSpec(10, 0.16, 0.005, 1308.4f)},
          {"10ns_16cm_1308nm_20mdB", InstrumentShortLinkSpec(10, 0.16, 0.02, 1308.4f)},
          TenNanosecondsOffNominal()};
}

std::vector<Row> WavelengthRows() {
  return {TenNanosecondsOffNominal(),
          {"10ns_16cm_1310nm_50mdB", InstrumentShortLinkSpec(10, 0.16, 0.05, 1310.0f)},
          {"10ns_16cm_1548nm_50mdB", InstrumentShortLinkSpec(10, 0.16, 0.05, 1548.6f)},
          {"10ns_16cm_1651nm_50mdB", InstrumentShortLinkSpec(10, 0.16, 0.05, 1651.3f)}};
}

// Noise floors well below the engine's noise reference, as other instruments record them.
std::vector<Row> FloorRows() {
  return {{"10ns_16cm_1308nm_50mdB_floor55", InstrumentShortLinkSpec(10, 0.16, 0.05, 1308.4f, -55.0)},
          {"10ns_16cm_1308nm_50mdB_floor60", InstrumentShortLinkSpec(10, 0.16, 0.05, 1308.4f, -60.0)},
          {"100ns_1m_20mdB_floor55", InstrumentShortLinkSpec(100, 1.0, 0.02, 1310.0f, -55.0)},
          {"1000ns_2m_20mdB_floor60", InstrumentShortLinkSpec(1000, 2.0, 0.02, 1310.0f, -60.0)}};
}

// 40 km whose noise grows towards the far end; a quiet far end must not find more near the start.
std::vector<Row> LongLinkRows() {
  return {{"40km_1000ns_2m_far20mdB", InstrumentLongLinkSpec(1000, 2.0, 0.02)},
          // The 0.1 dB splice at 28 km reads under the bar for listing in a few seeds where each
          // reading's slope is its own windows' alone, and slopes fitted across it make the trace
          // seem to wander there as far as the splice stands out.
          {"40km_300ns_1m_far100mdB", InstrumentLongLinkSpec(300, 1.0, 0.1)},
          {"40km_1000ns_2m_far100mdB", InstrumentLongLinkSpec(1000, 2.0, 0.1)}};
}

// Two small splices a few pulse lengths apart are two rows, each with its own loss. Each stands six
// or seven times its noise out of the trace where its place is known.
std::vector<Row> CloseSpliceRows() {
  return {{"close_100ns_1m_far30mdB", InstrumentCloseSplicesSpec(100, 1.0, 0.03)}};
}

// Two splices 150 m apart on a short link measured with 30 ns, each 50 to 90 times its noise: each
// stays a row, however far the windows that read it reach.
std::vector<Row> ShortPulseSpliceRows() {
  return {{"2km_30ns_64cm_30mdB", InstrumentShortSpliceLinkSpec(0.03)}};
}

// A launch that saturates the receiver for about 70 m is the launch over its whole plateau and the
// receiver's recovery behind it: no row at its end.
std::vector<Row> SaturatedLaunchRows() {
  return {{"saturated_launch_30ns_50cm_20mdB", InstrumentSaturatedLaunchSpec(0.02)}};
}

std::string RowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Pulses, InstrumentNoiseLinkTest, testing::ValuesIn(PulseRows()), RowName);
INSTANTIATE_TEST_SUITE_P(NoiseAtTheSplices, InstrumentNoiseLinkTest, testing::ValuesIn(NoiseRows()), RowName);
INSTANTIATE_TEST_SUITE_P(Wavelengths, InstrumentNoiseLinkTest, testing::ValuesIn(WavelengthRows()), RowName);
INSTANTIATE_TEST_SUITE_P(NoiseFloors, InstrumentNoiseLinkTest, testing::ValuesIn(FloorRows()), RowName);
INSTANTIATE_TEST_SUITE_P(LongLinks, InstrumentNoiseLinkTest, testing::ValuesIn(LongLinkRows()), RowName);
INSTANTIATE_TEST_SUITE_P(CloseSplices, InstrumentNoiseLinkTest, testing::ValuesIn(CloseSpliceRows()), RowName);
INSTANTIATE_TEST_SUITE_P(ShortPulseSplices, InstrumentNoiseLinkTest, testing::ValuesIn(ShortPulseSpliceRows()), RowName);
INSTANTIATE_TEST_SUITE_P(SaturatedLaunches, InstrumentNoiseLinkTest, testing::ValuesIn(SaturatedLaunchRows()), RowName);

}  // namespace
