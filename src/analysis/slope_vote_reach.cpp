#include "analysis/slope_vote_reach.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "platform/vector_clones.h"

namespace {

constexpr std::int32_t kInterceptBins = SlopeVoteBuffers::kInterceptBins;

// The farthest distances past and in front of 0 and the largest level of the voters whose distance
// and level are finite (the others never cast a valid vote). Compared by their bits, as non-negative
// floats order as their bits do, so the loop takes vectors; maxima come out the same in any order.
struct Extremes {
  float farthest = 0.0f;
  float before = 0.0f;
  float level = 0.0f;
};

LUMIVANE_VECTOR_CLONES Extremes ExtremesOf(const float* distances, const float* levels, std::size_t count) {
  constexpr std::int32_t kMagnitude = 0x7fffffff;
  constexpr std::int32_t kExponent = 0x7f800000;  // all ones in a value that is not finite
  std::int32_t farthest = 0, before = 0, level = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const auto d = std::bit_cast<std::int32_t>(distances[i]);
    const std::int32_t v = std::bit_cast<std::int32_t>(levels[i]) & kMagnitude;
    // Without branches, so the loop takes vectors.
    const std::int32_t finite = -static_cast<std::int32_t>(((d & kExponent) != kExponent) & ((v & kExponent) != kExponent));
    // A negative distance's bits are negative, and its magnitude's are those of the distance in front.
    farthest = std::max(farthest, d & finite);
    before = std::max(before, d & finite & (d >> 31) & kMagnitude);
    level = std::max(level, v & finite);
  }
  return {std::bit_cast<float>(farthest), std::bit_cast<float>(before), std::bit_cast<float>(level)};
}

// Bins a voter can move, at most, by `shift` bins of exact arithmetic.
std::int32_t BinsMoved(double shift, double error) {
  const double moved = std::ceil(shift * (1.0 + 1e-9) + 2.0 * error + 1e-9);
  return moved < kInterceptBins ? static_cast<std::int32_t>(moved) : kInterceptBins;
}

// Every window is added up in the same order at any vector width.
LUMIVANE_VECTOR_CLONES void MostInWindowsOf(const std::int32_t* __restrict votes, std::size_t first, std::size_t last,
                                          std::size_t widest, std::int32_t* __restrict sums,
                                          std::int32_t* __restrict most) {
  const std::size_t bins = last - first + 1;
  for (std::size_t s = 0; s < bins; ++s) sums[s] = 0;
  most[0] = 0;
  for (std::size_t width = 1; width <= widest; ++width) {
    // A window past the row's end holds no more than the one that ends there.
    if (width > bins) {
      most[width] = most[width - 1];
      continue;
    }
    std::int32_t m = 0;
    for (std::size_t s = 0; s + width <= bins; ++s) {
      sums[s] += votes[first + s + width - 1];
      m = std::max(m, sums[s]);
    }
    most[width] = m;
  }
}

}  // namespace

VoterReach ReachOf(const SlopeVoteBuffers& voters, const SlopeVoteGrid& grid) {
  const Extremes e = ExtremesOf(voters.voterDistances.data(), voters.voterLevels.data(), voters.voterDistances.size());
  double steepest = 0.0;
  for (const CandidateSlope& s : grid.slopes) steepest = std::max(steepest, std::fabs(s.slope));
  // Three roundings of at most half a unit in the last place each: of slope * distance, of the
  // level less that, and of ten times the difference.
  const double unit = grid.singlePrecision ? 0x1p-24 : 0x1p-53;
  const double distance = std::max(e.farthest, e.before);
  return {e.farthest, e.before, 10.0 * unit * (3.0 * steepest * distance + 2.0 * e.level) * 1.01};
}

std::int32_t ReachedBins(double from, double to, bool singlePrecision, const VoterReach& reach) {
  // The single-precision vote weighs the slopes as floats.
  const double a = singlePrecision ? static_cast<float>(from) : from;
  const double b = singlePrecision ? static_cast<float>(to) : to;
  const double step = 10.0 * std::fabs(b - a);
  const std::int32_t pastZero = BinsMoved(step * reach.farthest, reach.error);
  const std::int32_t inFront = reach.before > 0.0 ? BinsMoved(step * reach.before, reach.error) : 0;
  return std::min(pastZero + inFront + 1, kInterceptBins);
}

// The vector builds stay inside this file: a function built per processor is called through its
// own name only where it is defined.
void MostInWindows(const std::int32_t* votes, std::size_t first, std::size_t last, std::size_t widest,
                   std::int32_t* sums, std::int32_t* most) {
  MostInWindowsOf(votes, first, last, widest, sums, most);
}

void EdgeVotes(const std::int32_t* votes, std::size_t first, std::size_t last, std::size_t widest, std::int32_t* bottom,
               std::int32_t* top) {
  const auto held = [&](std::size_t b) { return b >= first && b <= last ? votes[b] : 0; };
  bottom[0] = top[0] = 0;
  for (std::size_t w = 1; w <= widest; ++w) {
    bottom[w] = bottom[w - 1] + (w < kInterceptBins ? held(w) : 0);
    top[w] = top[w - 1] + (w < kInterceptBins ? held(kInterceptBins - w) : 0);
  }
}

bool InvalidVotesStayNearTheEnds(int interceptOffset) {
  // A vote off the grid's intercepts lies below bin offset - 2 * bins or above offset + 2 * bins.
  return interceptOffset >= -kInterceptBins && interceptOffset <= 2 * kInterceptBins;
}
