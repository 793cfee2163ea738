// Where links end and how reflections read, on synthetic links with instrument-like noise placed
// anywhere on the instrument's scale: the End where the fibre ends (at a reflection's start, in front
// of a receiver slow to recover), nothing listed in the fall or behind the End (no echo of an end
// reflection), no gain at the end, and every section's attenuation within the noise of the line
// through its fibre. Each row prints how often each finding held.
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
#include "placement_sweep.h"
#include "section_fit.h"
#include "synthetic_trace.h"

namespace {

constexpr double kLowestFileLevelDb = -65.535;
constexpr double kHighestFileLevelDb = 0.0;

struct EndRow {
  std::string name;
  SyntheticTraceSpec spec;
  float reflectionThresholdDb = -52.0f;
  double endKm = 0.0;  // where the End belongs
};

void PrintTo(const EndRow& row, std::ostream* out) { *out << row.name; }

// How many seeds of a placement gave each finding.
struct Tally {
  int endInPlace = 0;
  int nothingBehindEnd = 0;
  int noGainAtEnd = 0;
  int attenuationsOnFibre = 0;
};

bool Near(double km, double at, double tolerance) { return std::fabs(km - at) <= tolerance; }

// Every row's section between its event and the one in front, against the line a technician would
// lay through its fibre: clear of the pulse and the receiver's recovery behind the event in front,
// and of this event's own pulse.
bool AttenuationsOnFibre(const SyntheticTraceSpec& spec, std::span<const TracePoint> points,
                         std::span<const AnalysisEvent> events, std::ostringstream& why) {
  constexpr double kRecoveredLengths = 3.0;
  const int pulse = PulseSamples(spec);
  const int recovery = static_cast<int>(kRecoveredLengths * spec.recoveryKm / spec.spacingKm);
  bool all = true;
  for (std::size_t i = 1; i < events.size(); ++i) {
    const AnalysisEvent& e = events[i];
    const AnalysisEvent& before = events[i - 1];
    if (e.attenuation == kNoValue) continue;
    const int from = std::max({before.sampleIndex, before.endIndex, before.peakIndex}) + 2 * pulse + recovery;
    const int to = std::min(e.sampleIndex, e.startIndex) - pulse;
    const FibreLine line = FitFibreLine(points, from, to, pulse, 2 * pulse);
    if (!WithinLineNoise(e.attenuation, line)) {
      why << " [Attn. " << e.attenuation << " at " << e.position << " km, fibre " << line.attenuation << " +- "
          << line.standardError << "]";
      all = false;
    }
    if (HasEndFlag(e)) break;
  }
  return all;
}

void Count(const EndRow& row, const SyntheticTraceSpec& spec, std::span<const TracePoint> points,
           std::span<const AnalysisEvent> events, Tally& tally, std::ostringstream& why) {
  const double tolerance = ToleranceKm(spec);
  const auto end = std::find_if(events.begin(), events.end(), HasEndFlag);
  const bool endInPlace = end != events.end() && Near(end->position, row.endKm, tolerance);
  tally.endInPlace += endInPlace ? 1 : 0;
  if (!endInPlace) why << " [End " << (end != events.end() ? end->position : -1.0f) << " km]";
  const bool nothingBehind = end != events.end() && end + 1 == events.end();
  tally.nothingBehindEnd += nothingBehind ? 1 : 0;
  if (!nothingBehind && end != events.end()) why << " [" << (events.end() - end - 1) << " rows behind the End]";
  const bool gain = std::any_of(events.begin() + 1, events.end(), [&](const AnalysisEvent& e) {
    return e.loss != kNoValue && e.loss < 0.0f && Near(e.position, row.endKm, 2.0 * tolerance);
  });
  tally.noGainAtEnd += gain ? 0 : 1;
  tally.attenuationsOnFibre += AttenuationsOnFibre(spec, points, events, why) ? 1 : 0;
}

// The placements from 15 dB under to 15 dB over the link's own, as far as its launch stays under the
// top of the scale and its fibre above the bottom.
std::vector<double> Placements(const EndRow& row) {
  const SyntheticTraceSpec& s = row.spec;
  const double top = s.launchLevelDb + s.launchHeightDb;
  const double fibreBottom = BackscatterLevelDb(s, row.endKm);
  std::vector<double> placements{0.0};
  for (double k = -kPlacementReachDb; k <= kPlacementReachDb + 1e-9; k += kPlacementStepDb * kPlacementStride) {
    if (std::fabs(k) > 1e-9 && top + k < kHighestFileLevelDb && fibreBottom + k > kLowestFileLevelDb) {
      placements.push_back(k);
    }
  }
  return placements;
}

class LinkEndTest : public testing::TestWithParam<EndRow> {};

TEST_P(LinkEndTest, EndsWhereTheFibreEndsWhereverTheLinkIsPlaced) {
  const EndRow& row = GetParam();
  std::vector<AnalysisEvent> events(kAnalysisEventCapacity);
  const int least = SeedsThatMustHold();
  for (const double db : Placements(row)) {
    SCOPED_TRACE(db);
    Tally tally;
    std::ostringstream why;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      SyntheticTraceSpec spec = row.spec;
      spec.launchLevelDb += db;
      spec.noiseFloorDb += db;
      spec.saturationDb += db;
      spec.seed = seed;
      std::vector<TracePoint> points = MakeSyntheticTrace(spec);
      const std::vector<TracePoint> shown = points;
      AnalysisParams params = MakeSyntheticParams(spec);
      params.reflectionThreshold = row.reflectionThresholdDb;
      const int count = AnalyzeTrace(points, events, params);
      ExpectWellFormedEvents(events, count, spec.pointCount);
      Count(row, spec, shown, std::span<const AnalysisEvent>(events.data(), static_cast<std::size_t>(count)), tally,
            why);
    }
    std::cout << row.name << " at " << db << " dB: End in place " << tally.endInPlace << "/" << kSeeds
              << ", nothing behind it " << tally.nothingBehindEnd << "/" << kSeeds << ", no gain at the end "
              << tally.noGainAtEnd << "/" << kSeeds;
    std::cout << ", Attn. on fibre " << tally.attenuationsOnFibre << "/" << kSeeds << why.str() << "\n";
    EXPECT_GE(tally.endInPlace, least);
    EXPECT_GE(tally.nothingBehindEnd, least);
    EXPECT_GE(tally.noGainAtEnd, least);
    EXPECT_GE(tally.attenuationsOnFibre, least);
  }
}

// How instruments' receivers recover behind a reflection, as in the other tables.
constexpr double kRecoveryKm = 0.005;

SyntheticTraceSpec ShortLink(int pulseWidthNs, double spacingM, double lengthKm, double rangeKm, float wavelengthNm,
                             double noiseDb) {
  SyntheticTraceSpec spec;
  spec.spacingKm = spacingM / 1000.0;
  spec.pointCount = static_cast<int>(rangeKm / spec.spacingKm);
  spec.pulseWidthNs = pulseWidthNs;
  spec.rangeKm = static_cast<float>(rangeKm);
  spec.wavelengthNm = wavelengthNm;
  spec.slopeDbPerKm = wavelengthNm < 1400.0f ? -0.33 : -0.19;
  spec.noiseFloorDb = kInstrumentFloorDb;
  spec.fibreEndKm = lengthKm + spec.spacingKm;
  spec.pulseShaped = true;
  spec.instrumentNoise = true;
  spec.recoveryKm = kRecoveryKm;
  spec.launchLevelDb = LevelWithNoiseDb(spec.noiseFloorDb, noiseDb) - spec.slopeDbPerKm * lengthKm;
  return spec;
}

// A 60 m patch link measured with 30 ns, ending in a reflection under the reflection threshold,
// behind which the receiver recovers over tens of metres.
EndRow WeakEndReflection(double fallM) {
  SyntheticTraceSpec spec = ShortLink(30, 0.25, 0.06, 0.5, 1310.0f, 0.01);
  spec.reflections = {{0.06, -54.6}};
  spec.endFallKm = fallM / 1000.0;
  return {"60m_30ns_end_under_threshold_fall" + std::to_string(static_cast<int>(fallM)) + "m", spec, -40.0f, 0.06};
}

// A fibre that falls into the noise over tens of metres (crushed or bent off), no reflection.
EndRow FallIntoNoise(int pulseWidthNs, double spacingM, double fallM) {
  SyntheticTraceSpec spec = ShortLink(pulseWidthNs, spacingM, 2.0, 3.0, 1310.0f, 0.02);
  spec.steps = {{0.8, 0.3}};
  spec.endFallKm = fallM / 1000.0;
  return {"2km_" + std::to_string(pulseWidthNs) + "ns_fall" + std::to_string(static_cast<int>(fallM)) + "m", spec,
          -52.0f, 2.0};
}

// A fibre ending in a reflection strong enough to hold the receiver at its top for a few pulses.
EndRow EndReflection(int pulseWidthNs, double spacingM, double reflectanceDb, int topPulses) {
  SyntheticTraceSpec spec = ShortLink(pulseWidthNs, spacingM, 1.5, 2.0, 1550.0f, 0.02);
  spec.reflections = {{1.5, reflectanceDb, 0.0, topPulses * PulseSamples(spec)}};
  std::ostringstream name;
  name << "1500m_" << pulseWidthNs << "ns_end" << -reflectanceDb << "dB_top" << topPulses;
  return {name.str(), spec, -52.0f, 1.5};
}

// The reflectance whose peak stands `heightDb` over the backscatter under these settings.
double ReflectanceOfHeight(const SyntheticTraceSpec& spec, double heightDb) {
  double low = -90.0, high = 0.0;
  for (int k = 0; k < 60; ++k) {
    const double mid = 0.5 * (low + high);
    (ReflectionHeightDb(spec, mid) < heightDb ? low : high) = mid;
  }
  return 0.5 * (low + high);
}

// A short link ending at a strong reflection, with the echoes of that reflection far into the noise
// behind it: between the end and the connector in front (twice the end less the connector), and
// between the end and the front panel (twice the end).
EndRow EchoesBehindAStrongEnd(double lengthKm, double connectorKm) {
  SyntheticTraceSpec spec = ShortLink(10, 0.16, lengthKm, 2.0 * lengthKm + 1.0, 1310.0f, 0.02);
  spec.reflections = {{connectorKm, -35.0, 0.3}, {lengthKm, -14.0}};
  spec.launchLevelDb += 0.3;
  const double echo = LevelWithNoiseDb(spec.noiseFloorDb, 0.02);
  for (const double at : {2.0 * lengthKm - connectorKm, 2.0 * lengthKm}) {
    // As tall over the floor as the fibre's backscatter was at the end.
    spec.reflections.push_back({at, ReflectanceOfHeight(spec, echo - BackscatterLevelDb(spec, at))});
  }
  std::ostringstream name;
  name << lengthKm << "km_10ns_strong_end_echoes_behind";
  return {name.str(), spec, -65.0f, lengthKm};
}

std::vector<EndRow> WeakEnds() { return {WeakEndReflection(0.0), WeakEndReflection(30.0), WeakEndReflection(58.0)}; }

std::vector<EndRow> Falls() {
  return {FallIntoNoise(100, 0.5, 40.0), FallIntoNoise(100, 0.5, 50.0), FallIntoNoise(30, 0.25, 45.0)};
}

std::vector<EndRow> EndReflections() {
  return {EndReflection(10, 0.16, -14.0, 3), EndReflection(30, 0.25, -14.0, 3), EndReflection(30, 0.25, -30.0, 1),
          EndReflection(100, 0.5, -20.0, 2)};
}

std::vector<EndRow> Echoes() { return {EchoesBehindAStrongEnd(0.54, 0.15), EchoesBehindAStrongEnd(3.74, 0.15)}; }

std::string RowName(const testing::TestParamInfo<EndRow>& info) {
  std::string name = info.param.name;
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(WeakEnds, LinkEndTest, testing::ValuesIn(WeakEnds()), RowName);
INSTANTIATE_TEST_SUITE_P(Falls, LinkEndTest, testing::ValuesIn(Falls()), RowName);
INSTANTIATE_TEST_SUITE_P(EndReflections, LinkEndTest, testing::ValuesIn(EndReflections()), RowName);
INSTANTIATE_TEST_SUITE_P(Echoes, LinkEndTest, testing::ValuesIn(Echoes()), RowName);

}  // namespace
