#pragma once
// How far a voter's intercept bin can move from one candidate slope of the backscatter vote to
// another, and what that lets the votes of one counted row bound in another.
#include <cstddef>
#include <cstdint>

#include "analysis/analysis_types.h"
#include "analysis/backscatter_estimate.h"

/// How far the voters' bins can move between two candidate slopes. In exact arithmetic an intercept
/// moves by 10 * (slope difference) * distance bins: down as the slope rises for a voter past 0, up
/// for one in front of it. The rounding of a vote's intercept adds at most `error` bins to each.
/// Rounding keeps order, so a voter past 0 never moves up.
struct VoterReach {
  double farthest = 0.0;  // km past 0
  double before = 0.0;    // km in front of 0; 0 where no voter lies there
  double error = 0.0;
};

/// The reach of the voters in `voters` over the candidate slopes of `grid`.
VoterReach ReachOf(const SlopeVoteBuffers& voters, const SlopeVoteGrid& grid);

/// Bins of the row at slope `from` whose votes can lie in one bin of the row at slope `to`; the
/// whole width of the histogram where a voter can move further.
std::int32_t ReachedBins(double from, double to, bool singlePrecision, const VoterReach& reach);

/// For each width 1 .. widest, the most votes that many neighbouring bins of `votes`' [first, last]
/// hold, into `most` (most[0] is 0). `sums` is working storage of last - first + 1 counts.
void MostInWindows(const std::int32_t* votes, std::size_t first, std::size_t last, std::size_t widest,
                   std::int32_t* sums, std::int32_t* most);

/// For each width 0 .. widest, the votes of that many bins at the bottom of the histogram (from bin
/// 1) and at its top (down from the last bin), of `votes` that hold votes in [first, last] only,
/// into `bottom` and `top`.
void EdgeVotes(const std::int32_t* votes, std::size_t first, std::size_t last, std::size_t widest, std::int32_t* bottom,
               std::int32_t* top);

/// Whether a voter whose vote is not valid at one candidate slope can vote validly at another only
/// in the bins within its reach of either end of the histogram: its bin lies off the grid's ends,
/// and a vote too far off for the grid is further off still.
bool InvalidVotesStayNearTheEnds(int interceptOffset);
