// The fibre's slope as pieces of trace read it: one mean of the pieces that agree, and the spread
// of pieces of other fibres kept in how far any one place may lie from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/fibre_slope.h"
#include "synthetic_trace.h"

namespace {

TEST(FibreSlopeTest, CombinesPiecesByTheirNoiseAndKeepsTheirSpreadBeyondIt) {
  EXPECT_EQ(CombinedSlope({}).variance, 0.0);
  const std::vector<SlopePiece> one = {{-6e-4, 1e8}};
  EXPECT_DOUBLE_EQ(CombinedSlope(one).slope, -6e-4);
  EXPECT_DOUBLE_EQ(CombinedSlope(one).variance, 1e-8);
  // Within their noise: the mean weighed by it, as certain as all of them together.
  const std::vector<SlopePiece> agreeing = {{-6e-4, 1e8}, {-6.04e-4, 3e8}};
  EXPECT_NEAR(CombinedSlope(agreeing).slope, -6.03e-4, 1e-12);
  EXPECT_DOUBLE_EQ(CombinedSlope(agreeing).variance, 1.0 / 4e8);
  // Each ten times its noise from their mean: fibres of two kinds, and a place may lie near either.
  const std::vector<SlopePiece> apart = {{-6e-4, 1e10}, {-4e-4, 1e10}, {-6e-4, 1e10}, {-4e-4, 1e10}};
  EXPECT_NEAR(CombinedSlope(apart).slope, -5e-4, 1e-12);
  EXPECT_GT(CombinedSlope(apart).variance, 100.0 / 4e10);
}

// The 1.4 km of straight fibre a microsecond pulse leaves between a launch and a connector: the
// slope read within the noise its weight tells, and nothing read from a few pulse lengths.
TEST(FibreSlopeTest, ReadsStraightFibreWithinTheNoiseItsWeightTells) {
  SyntheticTraceSpec spec = InstrumentShortLinkSpec(1000, 2.0, 0.02, 1310.0f);
  spec.steps.clear();
  const int p = PulseSamples(spec);
  const int first = static_cast<int>(0.5 / spec.spacingKm);
  const int last = static_cast<int>(1.9 / spec.spacingKm);
  const double slope = spec.slopeDbPerKm * spec.spacingKm;
  constexpr int kSeeds = 40;
  int within = 0;
  double squares = 0.0;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    spec.seed = seed;
    const std::vector<TracePoint> trace = MakeSyntheticTrace(spec);
    const SlopePiece piece = PieceSlope(trace, first, last, p);
    ASSERT_GT(piece.weight, 0.0);
    const double z = (piece.slope - slope) * std::sqrt(piece.weight);
    within += std::fabs(z) <= 3.0 ? 1 : 0;
    squares += z * z;
    EXPECT_EQ(PieceSlope(trace, first, first + 2 * p, p).weight, 0.0);
  }
  EXPECT_GE(within, kSeeds - 2);
  // The weight is neither far too sure nor far too doubtful of the slope.
  EXPECT_GT(squares / kSeeds, 0.3);
  EXPECT_LT(squares / kSeeds, 3.0);
}

}  // namespace
