#include "analysis/backscatter_estimate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/slope_vote_reach.h"
#include "platform/saturate.h"
#include "platform/vector_clones.h"

namespace {

constexpr int kInterceptBins = SlopeVoteBuffers::kInterceptBins;
constexpr double kSlopeStep = 0.01;  // dB/km between candidate slopes

SlopeVoteGrid MultimodeGrid(double wavelength, double reference) {
  SlopeVoteGrid grid{{}, 100, 500, 500, lumivane::TruncToInt32(400.0 - (reference + 37.0) * 10.0), false};
  const bool at1300 = IsBand(wavelength, 1300);
  const double last = at1300 ? -0.4 : -2.0;
  for (double s = at1300 ? -1.5 : -3.5; s < last; s += kSlopeStep) {
    grid.slopes.push_back({s, lumivane::TruncToInt32(grid.slopesPerDbKm * s) + grid.zeroBin});
  }
  return grid;
}

SlopeVoteGrid GeneralGrid(double reference) {
  const float shifted = static_cast<float>(reference + 37.0);
  SlopeVoteGrid grid{{}, 200, 200, 400, lumivane::TruncToInt32(400.0f - shifted * 10.0f), true};
  for (float s = -1.0f; s < 0.0f; s += static_cast<float>(kSlopeStep)) {
    grid.slopes.push_back({s, lumivane::TruncToInt32(200.0f * s) + grid.zeroBin});
  }
  return grid;
}

// Consecutive voters count into rows of their own: a run of votes for one bin would otherwise wait
// on each increment before the next.
constexpr int kVoteLanes = 8;

// Intercept bin of a scaled intercept; 0, which is never a valid bin, when it lies off the grid or is
// not a number. Written as selections rather than branches, so the compiler can compute several at once.
int InterceptBin(double scaled, int offset) {
  const bool onGrid = scaled > -2.0 * kInterceptBins && scaled < 2.0 * kInterceptBins;
  const int bin = static_cast<int>(onGrid ? scaled : 0.0) + offset;
  return onGrid && bin > 0 && bin < kInterceptBins ? bin : 0;
}

template <bool kSinglePrecision>
int VoteBin(float distance, float level, double slope, int offset) {
  if constexpr (kSinglePrecision) {
    const float b = level - static_cast<float>(slope) * distance;
    return InterceptBin(10.0f * b, offset);
  } else {
    return InterceptBin(10.0 * (level - slope * distance), offset);
  }
}

// The bins [lowest, highest] of a row that hold votes; empty while lowest > highest.
struct BinSpan {
  std::int32_t lowest = kInterceptBins;
  std::int32_t highest = -1;
};

// Every voter's vote for one candidate slope, counted into the lane rows (bin 0 gathers the invalid).
// The bins of a block of voters are found first, in a loop free of stores to the counters; where the
// processor has 512-bit or 256-bit vectors that loop takes them, with the same exact operations. The precision is
// an argument, not a template parameter, since clang cannot clone a function template per processor.
// The voters' distances and levels lie in arrays of their own, so a vector loads either at once. The
// bins voted for lie within `voted`, which the call widens.
LUMIVANE_VECTOR_CLONES void CastVotes(const SlopeVoteBuffers& voters, double slope, int offset, bool singlePrecision,
                                      std::vector<std::int32_t>& lanes, BinSpan& voted) {
  constexpr std::size_t kBlock = 256;
  std::array<std::int32_t, kBlock> bins;
  const std::size_t total = voters.voterLevels.size();
  for (std::size_t start = 0; start < total; start += kBlock) {
    const std::size_t count = std::min(kBlock, total - start);
    const float* d = voters.voterDistances.data() + start;
    const float* v = voters.voterLevels.data() + start;
    std::int32_t lowest = voted.lowest;
    std::int32_t highest = voted.highest;
    for (std::size_t i = 0; i < count; ++i) {
      bins[i] = singlePrecision ? VoteBin<true>(d[i], v[i], slope, offset) : VoteBin<false>(d[i], v[i], slope, offset);
      lowest = std::min(lowest, bins[i]);
      highest = std::max(highest, bins[i]);
    }
    voted = {lowest, highest};
    std::size_t i = 0;
    for (; i + kVoteLanes <= count; i += kVoteLanes) {
      for (std::size_t l = 0; l < kVoteLanes; ++l) ++lanes[l * kInterceptBins + static_cast<std::size_t>(bins[i + l])];
    }
    for (; i < count; ++i) ++lanes[static_cast<std::size_t>(bins[i])];
  }
}

// The row's votes in the bins [lowest, highest], each the sum of its lanes, which are cleared for the
// next row. Integer sums in any order are the same; where the processor has wide vectors the loop
// takes sixteen or eight bins at once.
LUMIVANE_VECTOR_CLONES void GatherLanes(std::int32_t* __restrict lanes, std::size_t lowest, std::size_t highest,
                                        std::int32_t* __restrict row) {
  for (std::size_t b = lowest; b <= highest; ++b) {
    std::int32_t sum = 0;
    for (std::size_t l = 0; l < kVoteLanes; ++l) {
      sum += lanes[l * kInterceptBins + b];
      lanes[l * kInterceptBins + b] = 0;
    }
    row[b] = sum;
  }
}

// The most votes of a bin in [first, last] of the row.
LUMIVANE_VECTOR_CLONES std::int32_t MostVotes(const std::int32_t* row, std::size_t first, std::size_t last) {
  std::int32_t most = 0;
  for (std::size_t b = first; b <= last; ++b) most = std::max(most, row[b]);
  return most;
}

// The candidate slopes [first, end) of the grid that share one valid slope bin.
struct GridRow {
  std::size_t first;
  std::size_t end;
  int bin;
};

std::vector<GridRow> RowsOf(const SlopeVoteGrid& grid) {
  std::vector<GridRow> rows;
  for (std::size_t k = 0, next = 0; k < grid.slopes.size(); k = next) {
    const int bin = grid.slopes[k].bin;
    while (next < grid.slopes.size() && grid.slopes[next].bin == bin) ++next;
    if (bin > 0 && bin < grid.binLimit) rows.push_back({k, next, bin});
  }
  return rows;
}

// The best cell found so far: the most votes, then the first row, then the first bin.
struct BestCell {
  std::int32_t votes = 0;
  std::size_t row = 0;
  int bin = 0;

  // Whether a row's `most` votes would make a better cell: no cell without a vote is.
  bool BeatenBy(std::int32_t most, std::size_t at) const { return most > votes || (most == votes && most > 0 && at < row); }
};

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The nearest counted row from `r` in the direction `towards` (-1 or 1); kNone where there is none.
std::size_t NearestCounted(const std::vector<char>& counted, std::size_t r, int towards) {
  const auto step = static_cast<std::ptrdiff_t>(towards);
  for (auto q = static_cast<std::ptrdiff_t>(r) + step; q >= 0 && q < std::ssize(counted); q += step) {
    if (counted[static_cast<std::size_t>(q)]) return static_cast<std::size_t>(q);
  }
  return kNone;
}

// Rows counted first, this many apart.
constexpr std::size_t kCoarseRowStep = 4;
// Neighbouring bins weighed at most: on traces so long that a voter moves further between the rows
// counted first, every row is counted.
constexpr std::size_t kWidestWindow = 96;

// The vote visits every 6th sample of a long trace, thousands of voters; a shorter trace is thinned
// only as far as leaves it about kFewestVoters. Its cost is then one visit per 6 samples from 12,000
// samples up and no more than that many voters below, never a rate set by where the trace stops.
constexpr int kWidestStride = 6;
constexpr int kFewestVoters = 2000;

int Stride(int span) { return std::clamp(span / kFewestVoters, 1, kWidestStride); }

}  // namespace

SlopeVoteGrid MakeSlopeVoteGrid(double wavelength, double reference) {
  return IsMultimodeWavelength(wavelength) ? MultimodeGrid(wavelength, reference) : GeneralGrid(reference);
}

int EstimateBackscatterSlope(std::span<const TracePoint> points, int first, int end, float& slope,
                             float& intercept, double wavelength, double reference, SlopeVoteBuffers& votes) {
  const SlopeVoteGrid grid = MakeSlopeVoteGrid(wavelength, reference);
  first = std::max(first, 0);
  end = std::min(end, static_cast<int>(points.size()));
  const int span = end - first;
  const int stride = Stride(span);
  const int quarters[5] = {first, first + span / 4, first + span / 2, first + 3 * span / 4, end};
  std::size_t voters = 0;
  for (int q = 0; q < 4; ++q) {
    voters += static_cast<std::size_t>(std::max(0, (quarters[q + 1] - quarters[q] + stride - 1) / stride));
  }
  votes.voterDistances.resize(voters);
  votes.voterLevels.resize(voters);
  std::size_t voter = 0;
  for (int q = 0; q < 4; ++q) {
    for (int i = quarters[q]; i < quarters[q + 1]; i += stride, ++voter) {
      votes.voterDistances[voter] = points[static_cast<std::size_t>(i)].distance;
      votes.voterLevels[voter] = points[static_cast<std::size_t>(i)].level;
    }
  }

  // The histogram is counted one slope bin (row) at a time and never held whole: the counters being
  // written stay in the cache, and a new process faults in no megabytes for it. The best cell is the
  // first with the most votes in row-major order, as in a scan of the whole table. Only the bins a
  // row's voters reach are added up, searched and cleared for the next row: the others hold no votes
  // and cannot be the best cell. Rows are counted every few first; a row between is counted only
  // where what its counted neighbours hold lets it reach the best cell found so far.
  const std::vector<GridRow> rows = RowsOf(grid);
  const VoterReach reach = ReachOf(votes, grid);
  const auto slopeOf = [&](std::size_t r) { return grid.slopes[rows[r].first].slope; };
  // A row's neighbours are weighed against it only where every row holds one candidate slope.
  std::size_t widest = 0;
  for (std::size_t r = 0; r + 1 < rows.size(); ++r) {
    const std::size_t far = std::min(r + kCoarseRowStep - 1, rows.size() - 1);
    widest = std::max(widest, static_cast<std::size_t>(ReachedBins(slopeOf(r), slopeOf(far), grid.singlePrecision, reach)));
  }
  const bool bounded = widest <= kWidestWindow &&
                       std::all_of(rows.begin(), rows.end(), [](const GridRow& r) { return r.end - r.first == 1; });
  if (!bounded) widest = 0;
  // Per row counted: the votes it holds not validly, the most of each width of neighbouring bins, and
  // the votes of each width of bins at either end, the only bins a vote not valid can move into.
  const std::size_t widths = widest + 1;
  votes.rowsCounted.assign(rows.size(), 0);
  votes.rowsInvalid.assign(rows.size(), 0);
  votes.rowWindows.resize(rows.size() * widths * 3);
  const auto mostIn = [&](std::size_t r) { return votes.rowWindows.data() + r * widths * 3; };
  const auto bottom = [&](std::size_t r) { return mostIn(r) + widths; };
  const auto top = [&](std::size_t r) { return mostIn(r) + 2 * widths; };
  const bool invalidAtTheEnds = InvalidVotesStayNearTheEnds(grid.interceptOffset);
  // Every vote counted is cleared with its row, so the lanes are left as the first vote found them.
  const std::size_t laneCounters = static_cast<std::size_t>(kVoteLanes) * kInterceptBins;
  if (votes.laneRows.size() != laneCounters) votes.laneRows.assign(laneCounters, 0);
  std::array<std::int32_t, kInterceptBins> rowVotes;
  std::array<std::int32_t, kInterceptBins> windowSums;
  BestCell best;
  const auto count = [&](std::size_t r) {
    votes.rowsCounted[r] = 1;
    std::fill(mostIn(r), mostIn(r) + 3 * widths, 0);
    BinSpan voted;
    for (std::size_t j = rows[r].first; j < rows[r].end; ++j) {
      CastVotes(votes, grid.slopes[j].slope, grid.interceptOffset, grid.singlePrecision, votes.laneRows, voted);
    }
    if (voted.lowest > voted.highest) return;
    GatherLanes(votes.laneRows.data(), static_cast<std::size_t>(voted.lowest), static_cast<std::size_t>(voted.highest),
                rowVotes.data());
    if (voted.lowest == 0) votes.rowsInvalid[r] = rowVotes[0];
    const auto first = static_cast<std::size_t>(std::max(voted.lowest, 1));
    const auto last = static_cast<std::size_t>(voted.highest);
    if (first > last) return;
    if (widest > 0) {
      MostInWindows(rowVotes.data(), first, last, widest, windowSums.data(), mostIn(r));
      EdgeVotes(rowVotes.data(), first, last, widest, bottom(r), top(r));
    }
    const std::int32_t most = MostVotes(rowVotes.data(), first, last);
    if (!best.BeatenBy(most, r)) return;
    const auto at = std::find(rowVotes.begin() + first, rowVotes.begin() + last + 1, most);
    best = {most, r, static_cast<int>(at - rowVotes.begin())};
  };
  const std::size_t step = bounded ? kCoarseRowStep : 1;
  for (std::size_t r = 0; r < rows.size(); r += step) count(r);
  const auto reachable = [&](std::size_t r) {
    std::int32_t most = std::numeric_limits<std::int32_t>::max();
    for (const std::size_t q : {NearestCounted(votes.rowsCounted, r, -1), NearestCounted(votes.rowsCounted, r, 1)}) {
      if (q == kNone) continue;
      const auto width = static_cast<std::size_t>(ReachedBins(slopeOf(q), slopeOf(r), grid.singlePrecision, reach));
      if (width > widest) continue;
      const std::int32_t neighbours = mostIn(q)[width];
      const std::int32_t invalid = votes.rowsInvalid[q];
      const std::int32_t atTheEnds = std::max(bottom(q)[width], top(q)[width]);
      most = std::min(most, invalidAtTheEnds ? std::max(neighbours, invalid + atTheEnds) : neighbours + invalid);
    }
    return most;
  };
  // The rows between, those that may hold the most first: the best cell they find rules out more.
  std::vector<std::pair<std::int32_t, std::size_t>> between;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (!votes.rowsCounted[r]) between.push_back({reachable(r), r});
  }
  std::sort(between.begin(), between.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  for (const auto& [before, r] : between) {
    if (best.BeatenBy(reachable(r), r)) count(r);
  }
  // Without a single vote the grid's corner would be reported as a line; a flat line through the
  // first sample says honestly that nothing was estimated.
  if (best.votes == 0) {
    slope = 0.0f;
    intercept = first < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(first)].level : 0.0f;
    return 1;
  }
  slope = static_cast<float>(static_cast<double>(rows[best.row].bin - grid.zeroBin) / grid.slopesPerDbKm);
  intercept = static_cast<float>(static_cast<double>(best.bin - grid.interceptOffset) / 10.0);
  return 1;
}
