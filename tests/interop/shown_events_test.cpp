// What the reanalysis tests take a trace to show, on synthetic links with instrument noise: a real
// step is shown, a row invented on plain fibre is not, and a stored event a few metres off moves
// neither verdict.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/synthetic_trace.h"
#include "shown_events.h"

namespace {

using lumivane::test::ListedEvent;
using lumivane::test::TraceSamples;

constexpr int kSeeds = 20;
constexpr int kSeedsThatMayMiss = 1;
// The step the stored events once hid: 0.15 dB at 1.6 km of a 30 ns link sampled every 25 cm.
constexpr double kStepKm = 1.6;
constexpr double kPlainFibreKm = 1.4;
constexpr double kStoredOffKm = 0.012;

struct Case {
  std::string name;
  double rowKm;
  float rowLossDb;
  std::vector<double> storedSplicesKm;  // besides the link's launch and end
  bool shown;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

SyntheticTraceSpec Link() { return InstrumentShortLinkSpec(30, 0.25, 0.01, 1310.0f); }

int SampleOf(const SyntheticTraceSpec& spec, double km) { return static_cast<int>(std::lround(km / spec.spacingKm)); }

ListedEvent At(const SyntheticTraceSpec& spec, int type, double km, float loss) {
  return {type, SampleOf(spec, km), km, loss};
}

class ShowsEventTest : public testing::TestWithParam<Case> {};

TEST_P(ShowsEventTest, ReadsTheStepWhereTheRowIs) {
  const Case& c = GetParam();
  const SyntheticTraceSpec link = Link();
  int agreeing = 0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    SyntheticTraceSpec spec = link;
    spec.seed = seed;
    TraceSamples trace{MakeSyntheticTrace(spec), PulseSamples(spec)};
    std::vector<ListedEvent> stored{At(spec, kEventLaunch, 0.0, 0.0f)};
    for (const double km : c.storedSplicesKm) stored.push_back(At(spec, kEventNonReflective, km, c.rowLossDb));
    stored.push_back(At(spec, kEventReflective, 2.0, 0.5f));
    stored.push_back(At(spec, kEventEnd, spec.reflections.back().distanceKm, 20.0f));
    const ListedEvent row = At(spec, kEventNonReflective, c.rowKm, c.rowLossDb);
    const std::vector<ListedEvent> found{stored.front(), row, stored[stored.size() - 2], stored.back()};
    const int apart = SampleOf(spec, std::max(spec.pulseWidthNs / 10000.0, 0.005));
    agreeing += lumivane::test::ShowsEvent(trace, row, stored, found, apart) == c.shown ? 1 : 0;
  }
  EXPECT_GE(agreeing, kSeeds - kSeedsThatMayMiss);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShowsEventTest,
    testing::Values(Case{"RealStep", kStepKm, 0.15f, {}, true},
                    Case{"RealStepAStoredSpliceOff", kStepKm, 0.15f, {kStepKm + kStoredOffKm}, true},
                    Case{"InventedOnPlainFibre", kPlainFibreKm, 0.12f, {}, false},
                    Case{"InventedAStoredSpliceOff", kPlainFibreKm, 0.12f, {kPlainFibreKm + kStoredOffKm}, false},
                    Case{"GainWhereTheTraceLoses", kStepKm, -0.15f, {}, false}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
