#include "analysis/weak_reflections.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/event_list_helpers.h"
#include "event_fixtures.h"

namespace {

constexpr int kPulse = 10;          // samples
constexpr int kReflectionAt = 2000;
constexpr int kSpliceAt = 3000;
constexpr float kThreshold = 0.05f;

// A fibre with a reflection under the threshold at kReflectionAt, 0.25 dB over the backscatter for a
// pulse length and dying away behind it, `lossDb` behind it and a 0.2 dB splice at kSpliceAt.
std::vector<TracePoint> FibreWithWeakReflection(double lossDb) {
  return TraceOf(4000, 0.001, [=](double x) {
    const double i = x / 0.001;
    double level = -10.0 - 0.33 * x;
    if (i >= kReflectionAt) level -= lossDb;
    if (i >= kSpliceAt) level -= 0.2;
    if (i >= kReflectionAt && i < kReflectionAt + kPulse) level += 0.25;
    if (i >= kReflectionAt + kPulse) level += 0.25 * std::exp(-(i - kReflectionAt - kPulse) / 5.0);
    return level;
  });
}

struct FoldCase {
  std::string name;
  double lossDb;
  bool reflectionJustInFront;  // a reflection whose tail ends a few samples in front of the rise
  std::vector<float> expectedLosses;  // of the splices listed after folding, in order
  int expectedAt = 0;                 // where the folded event lies
};

class WeakReflectionsTest : public testing::TestWithParam<FoldCase> {};

// The scan's reading of the peak: its rise a gain, its fall and any loss behind it a loss.
TEST_P(WeakReflectionsTest, ReadsTheStepsOnAWeakReflectionAsOneEventWithTheLossAcrossIt) {
  const FoldCase& c = GetParam();
  const std::vector<TracePoint> trace = FibreWithWeakReflection(c.lossDb);
  std::vector<AnalysisEvent> events = {LaunchEvent()};
  if (c.reflectionJustInFront) {
    events.push_back(EventAt(kEventReflective, 1940, 0.1f, {1800, 1935, 1945, 1960}, -45.0f));
  }
  events.push_back(EventAt(kEventNonReflective, kReflectionAt - kPulse, -0.17f, {1900, 1985, 1995, 2080}));
  events.push_back(EventAt(kEventNonReflective, kReflectionAt + 3 * kPulse, 0.19f + static_cast<float>(c.lossDb),
                           {1950, 2025, 2035, 2200}));
  events.push_back(EventAt(kEventNonReflective, kSpliceAt, 0.2f, {2800, 2995, 3005, 3200}));
  const std::vector<AnalysisEvent> weak = {
      EventAt(kEventReflective, kReflectionAt, 0.0f, {1900, 1995, 2010, 2100}, -70.0f)};
  const int count = FoldWeakReflections(trace, events, static_cast<int>(events.size()), weak, kPulse, kThreshold);
  std::vector<float> losses;
  for (int i = 0; i < count; ++i) {
    const AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    if (!IsSplice(e)) continue;
    losses.push_back(e.loss);
    if (e.sampleIndex != kSpliceAt && !c.reflectionJustInFront) {
      EXPECT_EQ(e.sampleIndex, c.expectedAt);
    }
  }
  ASSERT_EQ(losses.size(), c.expectedLosses.size());
  for (std::size_t k = 0; k < losses.size(); ++k) EXPECT_NEAR(losses[k], c.expectedLosses[k], 0.01) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WeakReflectionsTest,
    // A loss lies where the scan read the fall, a gain where it read the rise.
    testing::Values(FoldCase{"no_loss_behind_it_no_row", 0.0, false, {0.2f}},
                    FoldCase{"a_loss_behind_it_one_row_with_that_loss", 0.3, false, {0.3f, 0.2f},
                             kReflectionAt + 3 * kPulse},
                    FoldCase{"a_gain_behind_it_one_row_with_that_gain", -0.1, false, {-0.1f, 0.2f},
                             kReflectionAt - kPulse},
                    // Too little fibre in front to read a line: the rows stay as the scan read them.
                    FoldCase{"too_little_fibre_in_front_rows_stay", 0.0, true, {-0.17f, 0.19f, 0.2f}}),
    [](const testing::TestParamInfo<FoldCase>& info) { return info.param.name; });

}  // namespace
