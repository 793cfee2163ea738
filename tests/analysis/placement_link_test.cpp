// The links of the instrument-noise tables placed anywhere on the instrument's scale, from 15 dB
// under to 15 dB over where they were made, the floor clipped where the file format clips it: the
// End where the fibre ends and the owed steps in every placement, as in place.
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
#include "owed_steps.h"
#include "placement_sweep.h"
#include "synthetic_trace.h"

namespace {

struct PlacedRow {
  std::string name;
  SyntheticTraceSpec spec;
  std::vector<double> placementsDb;
  double quietUntilKm = 0.0;  // no row but the launch may stand in front of it
  bool onlyItsEvents = false;  // no row but at the link's steps and reflections
  float spliceThresholdDb = kSpliceThresholdDb;
};

void PrintTo(const PlacedRow& row, std::ostream* out) { *out << row.name; }

std::vector<double> Sweep() {
  std::vector<double> placements;
  for (double k = -kPlacementReachDb; k <= kPlacementReachDb + 1e-9; k += kPlacementStepDb) placements.push_back(k);
  return placements;
}

SyntheticTraceSpec Placed(SyntheticTraceSpec spec, double db, std::uint32_t seed) {
  spec.launchLevelDb += db;
  spec.noiseFloorDb += db;
  spec.saturationDb += db;
  spec.seed = seed;
  return spec;
}

class PlacementLinkTest : public testing::TestWithParam<PlacedRow> {};

TEST_P(PlacementLinkTest, FindsTheEndAndTheOwedStepsWhereverTheLinkIsPlaced) {
  const PlacedRow& row = GetParam();
  const double tolerance = ToleranceKm(row.spec);
  const double endKm = row.spec.reflections.back().distanceKm;
  std::vector<AnalysisEvent> events(kAnalysisEventCapacity);
  for (std::size_t placement = 0; placement < row.placementsDb.size(); placement += kPlacementStride) {
    const double db = row.placementsDb[placement];
    SCOPED_TRACE(db);
    int endRows = 0, endsInPlace = 0, quiet = 0, onItsEvents = 0;
    std::ostringstream why;
    std::vector<int> found(row.spec.steps.size(), 0);
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      const SyntheticTraceSpec spec = Placed(row.spec, db, seed);
      std::vector<TracePoint> points = MakeSyntheticTrace(spec);
      AnalysisParams params = MakeSyntheticParams(spec);
      params.nonReflectionThreshold = row.spliceThresholdDb;
      const int count = AnalyzeTrace(points, events, params);
      const auto end = std::find_if(events.begin(), events.begin() + count, HasEndFlag);
      endRows += end != events.begin() + count ? 1 : 0;
      endsInPlace += end != events.begin() + count && std::fabs(end->position - endKm) <= tolerance ? 1 : 0;
      quiet += std::none_of(events.begin() + 1, events.begin() + count,
                            [&](const AnalysisEvent& e) { return e.position < row.quietUntilKm; })
                   ? 1
                   : 0;
      const auto offItsEvents = [&](const AnalysisEvent& e) {
        const auto at = [&](double km) { return std::fabs(e.position - km) <= tolerance; };
        return std::none_of(spec.steps.begin(), spec.steps.end(),
                            [&](const SyntheticStep& s) { return at(s.distanceKm); }) &&
               std::none_of(spec.reflections.begin(), spec.reflections.end(),
                            [&](const SyntheticReflection& r) { return at(r.distanceKm); });
      };
      const auto off = std::find_if(events.begin() + 1, events.begin() + count, offItsEvents);
      onItsEvents += off == events.begin() + count ? 1 : 0;
      if (row.onlyItsEvents && off != events.begin() + count) {
        why << " [" << off->position << " km, " << off->loss << " dB]";
      }
      for (std::size_t k = 0; k < spec.steps.size(); ++k) {
        found[k] += StepFound(spec, spec.steps[k], std::span(events).first(static_cast<std::size_t>(count))) ? 1 : 0;
      }
    }
    std::ostringstream rates;
    rates << row.name << " at " << db << " dB: End row " << endRows << "/" << kSeeds << ", End in place "
          << endsInPlace << "/" << kSeeds;
    if (row.quietUntilKm > 0.0) rates << ", no row in front of " << row.quietUntilKm << " km " << quiet << "/" << kSeeds;
    if (row.onlyItsEvents) rates << ", no row off its events " << onItsEvents << "/" << kSeeds;
    for (std::size_t k = 0; k < row.spec.steps.size(); ++k) {
      rates << ", " << row.spec.steps[k].lossDb << " dB at " << row.spec.steps[k].distanceKm << " km " << found[k];
    }
    std::cout << rates.str() << why.str() << "\n";
    EXPECT_EQ(endRows, kSeeds);
    EXPECT_EQ(endsInPlace, kSeeds);
    const int least = SeedsThatMustHold();
    EXPECT_GE(quiet, least);
    if (row.onlyItsEvents) EXPECT_GE(onItsEvents, least);
    for (std::size_t k = 0; k < row.spec.steps.size(); ++k) {
      if (Owed(row.spec, row.spec.steps[k])) {
        EXPECT_GE(found[k], least) << row.spec.steps[k].distanceKm << " km";
      }
    }
  }
}

std::vector<PlacedRow> ShortLinks() {
  const std::vector<double> sweep = Sweep();
  return {{"10ns_16cm_20mdB", InstrumentShortLinkSpec(10, 0.16, 0.02, 1310.0f), sweep},
          {"30ns_50cm_20mdB", InstrumentShortLinkSpec(30, 0.5, 0.02, 1310.0f), sweep},
          {"100ns_1m_20mdB", InstrumentShortLinkSpec(100, 1.0, 0.02, 1310.0f), sweep},
          // The gainer in the launch's tail is not owed.
          {"1000ns_2m_20mdB", InstrumentShortLinkSpec(1000, 2.0, 0.02, 1310.0f), sweep},
          {"10ns_16cm_1308nm_5mdB", InstrumentShortLinkSpec(10, 0.16, 0.005, 1308.4f), sweep},
          {"10ns_16cm_1308nm_50mdB", InstrumentShortLinkSpec(10, 0.16, 0.05, 1308.4f), sweep},
          {"10ns_16cm_1548nm_50mdB", InstrumentShortLinkSpec(10, 0.16, 0.05, 1548.6f), sweep},
          {"10ns_16cm_1651nm_50mdB", InstrumentShortLinkSpec(10, 0.16, 0.05, 1651.3f), sweep}};
}

std::vector<PlacedRow> LongLinks() {
  const std::vector<double> sweep = Sweep();
  return {{"40km_1000ns_2m_far20mdB", InstrumentLongLinkSpec(1000, 2.0, 0.02), sweep},
          {"40km_300ns_1m_far100mdB", InstrumentLongLinkSpec(300, 1.0, 0.1), sweep},
          {"40km_1000ns_2m_far100mdB", InstrumentLongLinkSpec(1000, 2.0, 0.1), sweep}};
}

// The link that ended 6 to 13 km short placed a few dB over a floor at -62 dB, and that had no End
// lowered 6 to 10.5 dB, where its floor is clipped through.
std::vector<PlacedRow> SpliceLinks() {
  return {{"20km_300ns_floor62", InstrumentSpliceLinkSpec(25000, -62.0),
           {-13.5, -12.0, -10.5, -9.0, -7.5, -6.0, -4.5, -3.0, -1.5, 0.0, 1.5, 3.0, 4.5, 6.0, 7.5}}};
}

// A slow bend of the fibre's line and a gainer that settles over several pulse lengths: no row at the
// bend, one row at the gainer.
std::vector<PlacedRow> SlowChanges() {
  // A splice threshold of 0.02 dB, as instruments store for such links: a reading is split in two
  // from twice the threshold, so the settling is read as a step of its own.
  return {{"20km_100ns_bend_settling_gainer_10mdB", InstrumentSlowChangesSpec(0.01), Sweep(), 0.0, true, 0.02f}};
}

// Two 0.1 dB splices four pulse lengths apart, each its own row.
std::vector<PlacedRow> CloseSplices() {
  return {{"close_100ns_1m_far30mdB", InstrumentCloseSplicesSpec(100, 1.0, 0.03), Sweep()}};
}

// Two splices 150 m apart on a short link measured with 30 ns.
std::vector<PlacedRow> ShortPulseSplices() {
  return {{"2km_30ns_64cm_30mdB", InstrumentShortSpliceLinkSpec(0.03), Sweep()}};
}

// A launch that saturates the receiver for about 70 m: no row at its plateau's end nor in the
// receiver's recovery behind it.
std::vector<PlacedRow> SaturatedLaunches() {
  return {{"saturated_launch_30ns_50cm_20mdB", InstrumentSaturatedLaunchSpec(0.02), Sweep(), 0.15}};
}

std::string RowName(const testing::TestParamInfo<PlacedRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ShortLinks, PlacementLinkTest, testing::ValuesIn(ShortLinks()), RowName);
INSTANTIATE_TEST_SUITE_P(LongLinks, PlacementLinkTest, testing::ValuesIn(LongLinks()), RowName);
INSTANTIATE_TEST_SUITE_P(SpliceLinks, PlacementLinkTest, testing::ValuesIn(SpliceLinks()), RowName);
INSTANTIATE_TEST_SUITE_P(CloseSplices, PlacementLinkTest, testing::ValuesIn(CloseSplices()), RowName);
INSTANTIATE_TEST_SUITE_P(ShortPulseSplices, PlacementLinkTest, testing::ValuesIn(ShortPulseSplices()), RowName);
INSTANTIATE_TEST_SUITE_P(SaturatedLaunches, PlacementLinkTest, testing::ValuesIn(SaturatedLaunches()), RowName);
INSTANTIATE_TEST_SUITE_P(SlowChanges, PlacementLinkTest, testing::ValuesIn(SlowChanges()), RowName);

}  // namespace
