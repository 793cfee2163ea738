#include "analysis/analysis_terms.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A window within the trace reads its samples; one reaching past either end reads the end sample
// for each sample it lacks.
TEST(MeanLevelTest, AWindowPastEitherEndReadsTheEndSample) {
  std::vector<TracePoint> points;
  for (int i = 0; i < 5; ++i) points.push_back({static_cast<float>(i), static_cast<float>(i + 1)});  // levels 1..5
  struct Case {
    int first;
    int count;
    double mean;
  } cases[] = {{0, 5, 3.0}, {1, 3, 3.0}, {3, 4, 4.75}, {-2, 3, 1.0}, {4, 1, 5.0}, {2, 0, 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(MeanLevel(points, c.first, c.count), c.mean) << c.first << " " << c.count;
}

}  // namespace
