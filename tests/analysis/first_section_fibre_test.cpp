// The first section's fibre on traces with instrument-like noise, over many seeds: its attenuation
// and the level at the zero are read on fibre only, whatever the launch does in front of it (a
// reflection with its pulse's tail, or a receiver saturated for tens of metres).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/event_measurements.h"
#include "analysis/first_section_fibre.h"
#include "sor/sor_record.h"
#include "sor/sor_text.h"
#include "synthetic_trace.h"

namespace {

// One sample every 100 time units (0.1 ns) at this group index: 2.0422 m per sample.
constexpr std::int32_t kGroupIndexField = 146800;
constexpr std::int32_t kTimePerSample = 100;
constexpr double kKmPerSample = 2.99792458 / kGroupIndexField * kTimePerSample;

struct Link {
  const char* name;
  int pulseNs;
  double attenuation;   // dB/km
  double firstEventKm;  // the first event behind the launch
  double saturatedKm;   // how far the launch saturates the receiver; 0: not at all
};

// The spec's trace as a file stores it, with a Start row, a splice at the first event and an End.
std::unique_ptr<SorRecord> RecordOf(const SyntheticTraceSpec& spec, double saturatedCeilingDb) {
  auto record = std::make_unique<SorRecord>();
  SorFxdParams& fxd = record->FxdParams;
  SetSorText(fxd.DistanceUnits, std::string_view("mt"));
  fxd.ActualWavelength = 15500;
  fxd.PulseWidthCount = 1;
  fxd.PulseWidths[0] = static_cast<std::int16_t>(spec.pulseWidthNs);
  fxd.DataSpacing[0] = kTimePerSample * 10000;
  fxd.DataPointCounts[0] = spec.pointCount;
  fxd.GroupIndex = kGroupIndexField;
  const std::vector<TracePoint> points = MakeSyntheticTrace(spec);
  SorTraceData& trace = record->DataPts.Traces[0];
  record->DataPts.TotalPointCount = spec.pointCount;
  record->DataPts.TraceCount = 1;
  trace.PointCount = spec.pointCount;
  trace.ScaleFactor = 1000;
  for (const TracePoint& p : points) {
    const double level = std::min<double>(p.level, saturatedCeilingDb);
    trace.Samples.push_back(static_cast<std::uint16_t>(std::lround(-level * 1000.0)));
  }
  const auto add = [&record](double km, std::string_view code) {
    SorKeyEvent& event = record->KeyEvents.Events.emplace_back();
    event.TimeOfFlight = static_cast<std::int32_t>(std::lround(km / kKmPerSample)) * kTimePerSample;
    SetSorText(event.EventCode, code);
    event.Slope = 999;  // a slope the trace does not show: the fit must not take it
  };
  add(0.0, "1F9999");
  add(spec.steps.front().distanceKm, "0F9999");
  add(spec.fibreEndKm, "1E9999");
  record->KeyEvents.KeyEventCount = static_cast<std::int16_t>(record->KeyEvents.Events.size());
  return record;
}

// A 10 km fibre as an instrument's receiver reads it, with one seed of its noise.
SyntheticTraceSpec NoisyLink(int pulseNs, double attenuation, std::uint32_t seed) {
  SyntheticTraceSpec spec;
  spec.pointCount = 8000;
  spec.spacingKm = kKmPerSample;
  spec.slopeDbPerKm = -attenuation;
  spec.pulseWidthNs = pulseNs;
  spec.pulseShaped = true;
  spec.instrumentNoise = true;
  spec.seed = seed;
  spec.fibreEndKm = 10.0;
  spec.recoveryKm = 0.01;
  return spec;
}

// The record's levels in dB, as the display model holds them.
std::vector<double> LevelsOf(const SorRecord& record) {
  std::vector<double> samples(record.DataPts.Traces[0].Samples.begin(), record.DataPts.Traces[0].Samples.end());
  for (double& s : samples) s /= 1000.0;
  return samples;
}

TEST(FirstSectionFibre, ReadsTheFibreBehindTheLaunchOverManySeeds) {
  const Link links[] = {
      {"10 ns, 0.5 km", 10, 0.35, 0.5, 0.0},
      {"100 ns, 1.5 km", 100, 0.33, 1.5, 0.0},
      {"1 us, 0.5 km", 1000, 0.21, 0.5, 0.0},
      {"1 us, 3 km", 1000, 0.19, 3.0, 0.0},
      {"160 ns, saturated for 70 m", 160, 0.32, 4.3, 0.07},
      {"30 ns, saturated for 40 m", 30, 0.35, 0.8, 0.04},
  };
  for (const Link& link : links) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(link.name) + ", seed " + std::to_string(seed));
      SyntheticTraceSpec spec = NoisyLink(link.pulseNs, link.attenuation, seed);
      spec.steps = {{link.firstEventKm, 0.3}};
      // A saturated receiver reads a launch far over its top as a plateau at the top.
      double ceiling = 0.0;
      if (link.saturatedKm > 0.0) {
        spec.launchHeightDb = 20.0;
        spec.launchSamples = static_cast<int>(link.saturatedKm / kKmPerSample);
        ceiling = spec.launchLevelDb + 8.0;
      }
      const auto record = RecordOf(spec, ceiling);
      if (link.saturatedKm > 0.0) {
        // As instruments store it: the launch's window after it starts on the plateau and ends
        // behind the fall.
        SorKeyEvent& launch = record->KeyEvents.Events[0];
        launch.MarkerLocations[2] = static_cast<std::int32_t>(0.9 * link.saturatedKm / kKmPerSample) * kTimePerSample;
        launch.MarkerLocations[3] = static_cast<std::int32_t>(2.5 * link.saturatedKm / kKmPerSample) * kTimePerSample;
      }
      const std::vector<double> samples = LevelsOf(*record);

      const std::optional<double> attenuation = FirstSectionAttenuation(*record, spec.pointCount, samples);
      ASSERT_TRUE(attenuation.has_value()) << "the section holds fibre";
      EXPECT_NEAR(*attenuation, link.attenuation, 0.02);
      // The level at the zero is the fibre's, carried back over the launch, never the plateau's.
      const float launch = GetLaunchLevel(*record, spec.pointCount, samples);
      EXPECT_NEAR(launch, -spec.launchLevelDb, 0.05);
    }
  }
}

// A file that lists only some of its events (its launch, a splice far in and its End) leaves a
// splice or a connector in the first section: the fibre read there ends in front of it, so that the
// level at the zero is never carried back over its loss, and the attenuation is the fibre's own, or
// none (the file's slope) where too little fibre lies in front of it.
TEST(FirstSectionFibre, StopsInFrontOfAnEventTheTableDoesNotListOverManySeeds) {
  const struct {
    const char* name;
    int pulseNs;
    double unlistedKm;
    bool reflective;
  } cases[] = {
      {"10 ns, splice at 1 km", 10, 1.0, false},
      {"100 ns, splice at 2 km", 100, 2.0, false},
      {"100 ns, connector at 1.5 km", 100, 1.5, true},
      {"30 ns, connector at 0.3 km", 30, 0.3, true},
  };
  constexpr double kAttenuation = 0.33;
  for (const auto& c : cases) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
      SyntheticTraceSpec spec = NoisyLink(c.pulseNs, kAttenuation, seed);
      // The listed splice first: the record lists the front step.
      spec.steps = {{5.0, 0.3}};
      if (c.reflective) {
        spec.reflections = {{c.unlistedKm, -45.0, 0.5}};
      } else {
        spec.steps.push_back({c.unlistedKm, 0.5});
      }
      const auto record = RecordOf(spec, 0.0);
      const std::vector<double> samples = LevelsOf(*record);

      const auto fibre = FirstSectionFibre(*record, spec.pointCount, samples);
      ASSERT_TRUE(fibre.has_value());
      EXPECT_LT(fibre->second * kKmPerSample, c.unlistedKm) << "the fibre runs over the unlisted event";
      if (const auto attenuation = FirstSectionAttenuation(*record, spec.pointCount, samples)) {
        EXPECT_NEAR(*attenuation, kAttenuation, 0.02);
      }
      EXPECT_NEAR(GetLaunchLevel(*record, spec.pointCount, samples), -spec.launchLevelDb, 0.05);
    }
  }
}

// A first event inside the launch's dead zone leaves no fibre in front of it: the file's slope is
// what the table shows.
TEST(FirstSectionFibre, NoneWhereTheFirstEventStandsInTheLaunchsDeadZone) {
  SyntheticTraceSpec spec;
  spec.pointCount = 4000;
  spec.spacingKm = kKmPerSample;
  spec.pulseWidthNs = 1000;
  spec.pulseShaped = true;
  spec.instrumentNoise = true;
  spec.steps = {{0.15, 0.3}};
  spec.fibreEndKm = 6.0;
  const auto record = RecordOf(spec, 0.0);
  const std::vector<double> samples = LevelsOf(*record);
  EXPECT_FALSE(FirstSectionFibre(*record, spec.pointCount, samples).has_value());
  EXPECT_FALSE(FirstSectionAttenuation(*record, spec.pointCount, samples).has_value());
}

}  // namespace
