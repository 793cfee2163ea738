// Every trace reaches the engine with its noise floor where the engine's noise reference expects it,
// wherever the instrument placed it; a trace without a floor keeps its place.
#include "analysis/level_shift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/analysis_engine.h"
#include "analysis/noise_start.h"
#include "synthetic_trace.h"

namespace {

float Shift(const std::vector<TracePoint>& points, const SyntheticTraceSpec& spec) {
  return FindLevelShift(points, ComputeNoiseReference(), PulseSamples(spec));
}

std::vector<TracePoint> Raised(std::vector<TracePoint> points, double db) {
  for (TracePoint& p : points) p.level = static_cast<float>(p.level + db);
  return points;
}

// The realistic link with its levels lowered far under the reference, as an instrument storing
// another scale writes it.
SyntheticTraceSpec LoweredLink(std::uint32_t seed) {
  constexpr double kLowered = 45.0;
  SyntheticTraceSpec spec = RealisticLinkSpec(20000);
  spec.seed = seed;
  spec.launchLevelDb -= kLowered;
  spec.noiseFloorDb -= kLowered;
  spec.quantise = false;
  return spec;
}

TEST(LevelShiftTest, AFibreWithoutANoiseFloorKeepsItsPlace) {
  EXPECT_EQ(Shift(MakeSyntheticTrace(CleanFibreSpec(20000, -0.33)), CleanFibreSpec(20000, -0.33)), 0.0f);
}

// The floor moves with the trace: raised or lowered (the floor never reaching the bottom of the
// scale), the shift moves back by as much.
TEST(LevelShiftTest, ATraceRaisedOrLoweredIsShiftedBackByAsMuch) {
  for (SyntheticTraceSpec spec : {RealisticLinkSpec(20000), InstrumentShortLinkSpec(100, 1.0, 0.02, 1310.0f),
                                  InstrumentLongLinkSpec(1000, 2.0, 0.02)}) {
    spec.quantise = false;
    const std::vector<TracePoint> points = MakeSyntheticTrace(spec);
    const float inPlace = Shift(points, spec);
    for (const double db : {-12.0, -4.5, 3.0, 15.0}) {
      SCOPED_TRACE(db);
      EXPECT_NEAR(Shift(Raised(points, db), spec), inPlace - db, 1e-3);
    }
  }
}

// Wherever the floor lies, the upper quartile of its noise lands on the reference.
TEST(LevelShiftTest, AFloorsUpperQuartileLandsOnTheReference) {
  for (const double floorDb : {-40.0, -50.0, -60.0}) {
    SCOPED_TRACE(floorDb);
    const SyntheticTraceSpec spec = InstrumentShortLinkSpec(10, 0.16, 0.02, 1310.0f, floorDb);
    const std::vector<TracePoint> points = MakeSyntheticTrace(spec);
    const float shift = Shift(points, spec);
    std::vector<float> floor;
    for (const TracePoint& p : points) {
      if (p.distance > spec.fibreEndKm + 0.05) floor.push_back(p.level + shift);
    }
    std::nth_element(floor.begin(), floor.begin() + static_cast<std::ptrdiff_t>(floor.size() * 3 / 4), floor.end());
    EXPECT_NEAR(floor[floor.size() * 3 / 4], ComputeNoiseReference(), 0.5);
  }
}

// A floor clipped flat at the bottom of the scale is noise that reaches the bottom and stays: the
// bottom is the floor.
TEST(LevelShiftTest, AFloorClippedFlatIsTheBottom) {
  SyntheticTraceSpec spec = CleanFibreSpec(20000, -0.33);
  spec.fibreEndKm = 15.0;
  spec.noiseFloorDb = -65.535;
  const std::vector<TracePoint> points = MakeSyntheticTrace(spec);
  const float bottom = std::min_element(points.begin(), points.end(), [](const TracePoint& a, const TracePoint& b) {
                         return a.level < b.level;
                       })->level;
  EXPECT_NEAR(Shift(points, spec), ComputeNoiseReference() - bottom, 1e-4);
}

// Lowered until its floor is clipped through, a link's noise lies flat at the bottom behind its end,
// a few of its peaks above it: the bottom is the floor, never the stretch where the fibre falls
// onto it, nor fibre near its end whose splice spreads its levels as far as noise spreads them.
TEST(LevelShiftTest, AFloorClippedThroughIsTheBottomNotTheFibreFallingOntoIt) {
  constexpr float kBottom = -65.535f;
  constexpr int kPeakEvery = 20;
  struct Link {
    double endKm;
    double spliceLossDb;  // at 14.5 km, half way through a hundredth of the trace
  };
  for (const Link link : {Link{15.1, 0.0}, Link{15.15, 0.0}, Link{15.1, 0.5}}) {
    SCOPED_TRACE(testing::Message() << link.endKm << " km, splice " << link.spliceLossDb << " dB");
    SyntheticTraceSpec spec = CleanFibreSpec(20000, -0.33);
    if (link.spliceLossDb > 0.0) spec.steps = {{14.5, link.spliceLossDb}};
    std::vector<TracePoint> points = MakeSyntheticTrace(spec);
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].distance > link.endKm) points[i].level = i % kPeakEvery == 0 ? kBottom + 1.5f : kBottom;
    }
    EXPECT_NEAR(Shift(points, spec), ComputeNoiseReference() - kBottom, 1e-4);
  }
}

// The trace stops while still falling from the fibre's end towards its floor: the floor lies no
// higher than the last stretch, and no deeper stretch exists to pool with it.
TEST(LevelShiftTest, ATraceThatStopsBeforeItsFloorIsShiftedByItsLastStretch) {
  const SyntheticTraceSpec spec = CleanFibreSpec(20000, -0.33);
  std::vector<TracePoint> points = MakeSyntheticTrace(spec);
  // From 18 km on the level falls by 2 dB a kilometre from -40 dB, scattered by half a dB.
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = points[i].distance;
    if (x > 18.0) points[i].level = static_cast<float>(-40.0 - 2.0 * (x - 18.0) + 0.5 * std::sin(1.7 * i));
  }
  std::vector<float> last;
  for (std::size_t i = points.size() - 200; i < points.size(); ++i) last.push_back(points[i].level);
  std::nth_element(last.begin(), last.begin() + 150, last.end());
  EXPECT_NEAR(Shift(points, spec), ComputeNoiseReference() - last[150], 1e-4);
}

TEST(LevelShiftTest, ALoweredTraceGivesTheEventsOfTheTraceOnTheEnginesScale) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    const SyntheticTraceSpec lowered = LoweredLink(seed);
    std::vector<TracePoint> ownPoints = MakeSyntheticTrace(lowered);
    std::vector<TracePoint> points = ownPoints;
    const float shift = FindLevelShift(points, ComputeNoiseReference(), PulseSamples(lowered));
    for (TracePoint& p : ownPoints) p.level += shift;

    std::vector<AnalysisEvent> expected(kAnalysisEventCapacity), found(kAnalysisEventCapacity);
    AnalysisParams ownParams = MakeSyntheticParams(lowered);
    AnalysisParams params = MakeSyntheticParams(lowered);
    const int n = AnalyzeTrace(ownPoints, expected, ownParams);
    ASSERT_EQ(AnalyzeTrace(points, found, params), n);
    ASSERT_GE(n, 5);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(found[i].sampleIndex, expected[i].sampleIndex);
      EXPECT_EQ(found[i].endFlag, expected[i].endFlag);
      EXPECT_NEAR(found[i].loss, expected[i].loss, 1e-3);
      EXPECT_NEAR(found[i].reflectance, expected[i].reflectance, 1e-3);
      // Levels are the trace's own.
      EXPECT_NEAR(found[i].level, expected[i].level - shift, 1e-3);
    }
  }
}

}  // namespace
