// A weak reflective connector on a quiet trace, placed anywhere on the instrument's scale: one Refl.
// row with the connector's loss, never its rise, peak and fall read as a gain, a loss and a second
// row; and the same fibre without the connector gives no reflection at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_engine.h"
#include "analysis/event_list_helpers.h"
#include "owed_steps.h"
#include "placement_sweep.h"
#include "synthetic_trace.h"

namespace {

constexpr double kLowestFileLevelDb = -65.535;
constexpr double kConnectorKm = 10.6;
constexpr double kEndKm = 20.0;
constexpr double kConnectorLossDb = 1.1;
constexpr double kLossToleranceDb = 0.1;
// Under the weak connector's reflectance, as instruments set it for links with such connectors.
constexpr float kReflectionThresholdDb = -72.0f;

struct ConnectorRow {
  std::string name;
  SyntheticTraceSpec spec;
  double peakDb = 0.0;  // the connector's peak over the backscatter; 0 for plain fibre
};

void PrintTo(const ConnectorRow& row, std::ostream* out) { *out << row.name; }

// The synthetic trace stands a reflection on the backscatter behind its loss, which the pulse spreads
// over its length; the height over that backscatter whose first sample shows `peakDb` over the fibre
// in front. Levels are on the trace's 5·log10 scale.
double HeightOverBackscatterBehind(const SyntheticTraceSpec& spec, double peakDb) {
  const auto power = [](double db) { return std::pow(10.0, db / 5.0); };
  const double pulse = PulseSamples(spec);
  const double behind = power(-kConnectorLossDb);
  const double backscatter = (pulse - 1.0 + behind) / pulse;
  return 5.0 * std::log10(1.0 + (power(peakDb) - backscatter) / behind);
}

// 20 km at 1550 nm with instrument noise of `noiseDb` at the connector, which lies about half way.
SyntheticTraceSpec QuietLink(int pulseWidthNs, double spacingM, double noiseDb) {
  SyntheticTraceSpec spec;
  spec.spacingKm = spacingM / 1000.0;
  spec.pointCount = static_cast<int>(25.0 / spec.spacingKm);
  spec.pulseWidthNs = pulseWidthNs;
  spec.rangeKm = 25.0f;
  spec.wavelengthNm = 1550.0f;
  spec.slopeDbPerKm = -0.19;
  spec.noiseFloorDb = kInstrumentFloorDb;
  spec.fibreEndKm = kEndKm + spec.spacingKm;
  spec.pulseShaped = true;
  spec.instrumentNoise = true;
  spec.recoveryKm = 0.005;
  spec.launchLevelDb = LevelWithNoiseDb(spec.noiseFloorDb, noiseDb) - spec.slopeDbPerKm * kConnectorKm;
  spec.reflections = {{kEndKm, -30.0}};
  return spec;
}

ConnectorRow Connector(int pulseWidthNs, double spacingM, double noiseDb, double peakDb) {
  SyntheticTraceSpec spec = QuietLink(pulseWidthNs, spacingM, noiseDb);
  std::ostringstream name;
  name << pulseWidthNs << "ns_" << noiseDb * 1000.0 << "mdB_";
  if (peakDb > 0.0) {
    const double reflectance = ReflectanceOfHeight(spec, HeightOverBackscatterBehind(spec, peakDb));
    spec.reflections.insert(spec.reflections.begin(), {kConnectorKm, reflectance, kConnectorLossDb});
    name << "connector_peak" << peakDb * 10.0;
  } else {
    name << "plain_fibre";
  }
  return {name.str(), spec, peakDb};
}

// The placements from 15 dB under to 15 dB over the link's own, as far as its fibre stays above the
// bottom of the scale.
std::vector<double> Placements(const SyntheticTraceSpec& spec) {
  std::vector<double> placements;
  for (double k = -kPlacementReachDb; k <= kPlacementReachDb + 1e-9; k += kPlacementStepDb * kPlacementStride) {
    if (BackscatterLevelDb(spec, kEndKm) + k > kLowestFileLevelDb) placements.push_back(k);
  }
  return placements;
}

class ReflectiveConnectorTest : public testing::TestWithParam<ConnectorRow> {};

TEST_P(ReflectiveConnectorTest, ReadsAWeakConnectorAsOneReflectiveRowAndInventsNone) {
  const ConnectorRow& row = GetParam();
  const double tolerance = ToleranceKm(row.spec);
  std::vector<AnalysisEvent> events(kAnalysisEventCapacity);
  const int least = SeedsThatMustHold();
  for (const double db : Placements(row.spec)) {
    SCOPED_TRACE(db);
    int oneRow = 0, reflective = 0, lossInPlace = 0, noneInvented = 0;
    std::ostringstream why;
    for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
      SyntheticTraceSpec spec = row.spec;
      spec.launchLevelDb += db;
      spec.noiseFloorDb += db;
      spec.seed = seed;
      std::vector<TracePoint> points = MakeSyntheticTrace(spec);
      AnalysisParams params = MakeSyntheticParams(spec);
      params.nonReflectionThreshold = kSpliceThresholdDb;
      params.reflectionThreshold = kReflectionThresholdDb;
      const int count = AnalyzeTrace(points, events, params);
      const std::span<const AnalysisEvent> rows(events.data(), static_cast<std::size_t>(count));
      // Every row but the launch and the fibre's end, on the fibre or in the noise behind it.
      std::vector<AnalysisEvent> onFibre;
      std::copy_if(rows.begin() + 1, rows.end(), std::back_inserter(onFibre), [&](const AnalysisEvent& e) {
        return !HasEndFlag(e) && std::fabs(e.position - kEndKm) > tolerance;
      });
      const auto near = [&](const AnalysisEvent& e) {
        return row.peakDb > 0.0 && std::fabs(e.position - kConnectorKm) <= 2.0 * tolerance;
      };
      const auto invented = [&](const AnalysisEvent& e) { return IsReflective(e) && !near(e); };
      noneInvented += std::none_of(onFibre.begin(), onFibre.end(), invented) ? 1 : 0;
      std::vector<AnalysisEvent> atConnector;
      std::copy_if(onFibre.begin(), onFibre.end(), std::back_inserter(atConnector), near);
      const bool one = atConnector.size() == 1;
      const bool refl =
          one && IsReflective(atConnector[0]) && std::fabs(atConnector[0].position - kConnectorKm) <= tolerance;
      oneRow += one ? 1 : 0;
      reflective += refl ? 1 : 0;
      lossInPlace += refl && std::fabs(atConnector[0].loss - kConnectorLossDb) <= kLossToleranceDb ? 1 : 0;
      for (const AnalysisEvent& e : onFibre) {
        if (invented(e) || (row.peakDb > 0.0 && !refl && near(e))) {
          why << " [" << (IsReflective(e) ? "Refl. " : "NonRefl. ") << e.position << " km, " << e.loss << " dB]";
        }
      }
    }
    std::cout << row.name << " at " << db << " dB: nothing invented " << noneInvented << "/" << kSeeds;
    if (row.peakDb > 0.0) {
      std::cout << ", one row " << oneRow << "/" << kSeeds << ", Refl. " << reflective << "/" << kSeeds
                << ", loss within " << kLossToleranceDb << " dB " << lossInPlace << "/" << kSeeds;
    }
    std::cout << why.str() << "\n";
    EXPECT_GE(noneInvented, least);
    if (row.peakDb > 0.0) {
      EXPECT_GE(oneRow, least);
      EXPECT_GE(reflective, least);
      EXPECT_GE(lossInPlace, least);
    }
  }
}

std::vector<ConnectorRow> Rows() {
  return {Connector(100, 1.0, 0.01, 0.5), Connector(300, 2.0, 0.01, 0.5), Connector(100, 1.0, 0.03, 0.5),
          Connector(100, 1.0, 0.01, 0.0), Connector(100, 1.0, 0.03, 0.0), Connector(300, 2.0, 0.01, 0.0)};
}

std::string RowName(const testing::TestParamInfo<ConnectorRow>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(WeakConnectors, ReflectiveConnectorTest, testing::ValuesIn(Rows()), RowName);

}  // namespace
