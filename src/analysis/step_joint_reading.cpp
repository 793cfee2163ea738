#include "analysis/step_joint_reading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/pulse_noise.h"
#include "platform/vector_clones.h"

namespace {

// Means per pulse length the trace is fitted in, and places per pulse length a step is sought at.
constexpr int kBlocksPerPulse = 4;
// Means fitted at most; a longer stretch is fitted in longer means.
constexpr int kMostBlocks = 256;
// A change read at this many times its noise stays in the fit, listed or not: left out, it would
// bend the line and the readings of its neighbours.
constexpr double kKeptSigmas = 3.0;
constexpr std::size_t kMostSteps = 12;
// Places a step is read at beside each place where a step takes more from the fit than its
// neighbours would: the noise the fit leaves moves the clearest reading that far from it.
constexpr int kPeakReach = 1;
// Where the stretch reads its own noise, the places weighed are those near the few peaks where a
// step takes the most from the fit: weighing one reads the noise over the whole stretch anew, and
// its own noise moves a place's reading less than the fit's residuals set the peaks apart.
constexpr std::size_t kOwnNoisePeaks = 4;
// Times the slope read elsewhere sets the lean of a stretch's slope at most: from the steps the
// stretch's own noise shows, then from those the reading that leans finds, where they differ.
constexpr int kLeans = 2;
// Times its noise a step stands out by to be listed where the noise is read over the trace's every
// short stretch. Read from one stretch of a few dozen pulse lengths the noise strays by a third
// either way, and a step must stand out of that as a scanned step must; read from more it strays
// less, and a stretch holds only a few dozen places where noise alone could stand out: this height
// about once in five thousand stretches.
constexpr double kPooledStandOutSigmas = 4.5;
// The fit's terms besides the steps: the level and the slope.
constexpr int kLineTerms = 2;
constexpr int kSlopeTerm = 1;
// Terms a search for steps fits at most.
constexpr std::size_t kMostSearchTerms = kLineTerms + kMostSteps;
// Terms a fit holds at most: those of a search, and a place read among the steps it found.
constexpr std::size_t kMostTerms = kMostSearchTerms + 1;
// Columns a stretch's fits take products of, as a rule: the line's, the means and the steps its
// searches find.
constexpr std::size_t kProductColumns = 24;

using Column = std::vector<double>;

// The product of `a` and `b` from their `from`th entries on.
double Dot(const Column& a, const Column& b, std::size_t from) {
  double sum = 0.0;
  for (std::size_t i = from; i < a.size(); ++i) sum += a[i] * b[i];
  return sum;
}

// The inverse of the symmetric m x m matrix `a` (row-major) into `inverse`; false where it is
// singular. `working` holds `a` beside the identity, so that each row is reduced in one pass.
bool Invert(const std::vector<double>& a, int m, std::vector<double>& working, std::vector<double>& inverse) {
  const int w = 2 * m;
  working.assign(static_cast<std::size_t>(m * w), 0.0);
  const auto at = [&](int r, int c) -> double& { return working[static_cast<std::size_t>(r * w + c)]; };
  for (int r = 0; r < m; ++r) {
    std::copy_n(a.begin() + r * m, m, working.begin() + r * w);
    at(r, m + r) = 1.0;
  }
  // Of `a`, only the columns behind `c` are read again: those up to it are left as they are.
  for (int c = 0; c < m; ++c) {
    int pivot = c;
    for (int r = c + 1; r < m; ++r) {
      if (std::fabs(at(r, c)) > std::fabs(at(pivot, c))) pivot = r;
    }
    // Written so that a pivot that is not a number ends the inversion too.
    if (!(std::fabs(at(pivot, c)) > 1e-12)) return false;
    if (pivot != c) std::swap_ranges(&at(c, c), &at(c, 0) + w, &at(pivot, c));
    const double d = at(c, c);
    for (int k = c + 1; k < w; ++k) at(c, k) /= d;
    const double* __restrict reducing = &at(c, 0);
    for (int r = 0; r < m; ++r) {
      const double f = at(r, c);
      if (r == c || f == 0.0) continue;
      double* __restrict reduced = &at(r, 0);
      for (int k = c + 1; k < w; ++k) reduced[k] -= f * reducing[k];
    }
  }
  inverse.resize(static_cast<std::size_t>(m * m));
  for (int r = 0; r < m; ++r) std::copy_n(working.begin() + r * w + m, m, inverse.begin() + r * m);
  return true;
}

// The products of the column `on` of `blocks` means with the ramp of a step at the start of each
// block, into `products`: the ramp's `shaped` means over the blocks it changes in, then -1 to the
// column's end, whose sums from each mean on are `behind`. Each block's sum runs over the ramp in
// the same order as alone, the blocks side by side, so vectors of any width give the same sums.
LUMIVANE_VECTOR_CLONES void AddRampProducts(const double* __restrict on, const double* __restrict behind,
                                            std::size_t blocks, const double* __restrict shape, std::size_t shaped,
                                            double* __restrict products) {
  for (std::size_t b = 0; b < blocks; ++b) products[b] = 0.0;
  for (std::size_t k = 0; k < shaped; ++k) {
    for (std::size_t b = 0; b + k < blocks; ++b) products[b] += on[b + k] * shape[k];
  }
  // Past the last ramp that ends inside the column the sum behind it is 0.
  const std::size_t ended = blocks > shaped ? blocks - shaped : 0;
  for (std::size_t b = 0; b < ended; ++b) products[b] -= behind[b + shaped];
  for (std::size_t b = ended; b < blocks; ++b) products[b] -= behind[blocks];
}

// The sums of the levels of `blocks` blocks of `width` samples side by side from `samples`, into
// `sums`, each over its samples in order. Four blocks are summed at once, so that each addition
// waits on fewer before it.
void BlockLevelSums(const TracePoint* samples, std::size_t width, std::size_t blocks, double* sums) {
  constexpr std::size_t kAtOnce = 4;
  std::size_t b = 0;
  for (; b + kAtOnce <= blocks; b += kAtOnce) {
    const TracePoint* block = samples + b * width;
    std::array<double, kAtOnce> sum{};
    for (std::size_t i = 0; i < width; ++i) {
      for (std::size_t k = 0; k < kAtOnce; ++k) sum[k] += block[k * width + i].level;
    }
    std::copy(sum.begin(), sum.end(), sums + b);
  }
  for (; b < blocks; ++b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < width; ++i) sum += samples[b * width + i].level;
    sums[b] = sum;
  }
}

// Adds to each of `blocks` sums the product of `a` with `weight` and `b` there, in that order.
LUMIVANE_VECTOR_CLONES void AddWeightedProducts(const double* __restrict a, const double* __restrict b, double weight,
                                                std::size_t blocks, double* __restrict sums) {
  for (std::size_t j = 0; j < blocks; ++j) sums[j] += a[j] * weight * b[j];
}

// Takes `values` times `scale` from each of `blocks` differences.
LUMIVANE_VECTOR_CLONES void SubtractScaled(const double* __restrict values, double scale, std::size_t blocks,
                                           double* __restrict differences) {
  for (std::size_t j = 0; j < blocks; ++j) differences[j] -= values[j] * scale;
}

// Each of `blocks` values squared over what is left of its square once the share `fitted` is taken,
// into `out`; 0 where nothing is left or the block is not `readable`. The quotients are all taken
// first, so that the selection costs no branch; something is left exactly where the square exceeds
// the share.
LUMIVANE_VECTOR_CLONES void SquaresOverLeft(const double* __restrict values, const double* __restrict squares,
                                            const double* __restrict fitted, const char* __restrict readable,
                                            std::size_t blocks, double* __restrict out) {
  for (std::size_t j = 0; j < blocks; ++j) out[j] = values[j] * values[j] / (squares[j] - fitted[j]);
  for (std::size_t j = 0; j < blocks; ++j) out[j] = readable[j] != 0 && squares[j] > fitted[j] ? out[j] : 0.0;
}

// Marks in `peaks` each of `count` values above 0 and no less than either neighbour; one at an end
// has a neighbour on one side only.
LUMIVANE_VECTOR_CLONES void MarkPeaks(const double* __restrict values, std::size_t count, char* __restrict peaks) {
  if (count == 0) return;
  if (count == 1) {
    peaks[0] = values[0] > 0.0 ? 1 : 0;
    return;
  }
  peaks[0] = values[0] > 0.0 && values[0] >= values[1] ? 1 : 0;
  for (std::size_t j = 1; j + 1 < count; ++j) {
    peaks[j] = (values[j] > 0.0) & (values[j] >= values[j - 1]) & (values[j] >= values[j + 1]) ? 1 : 0;
  }
  peaks[count - 1] = values[count - 1] > 0.0 && values[count - 1] >= values[count - 2] ? 1 : 0;
}

// Adds each of `blocks` values squared over `over` to its sum.
LUMIVANE_VECTOR_CLONES void AddSquaresOver(const double* __restrict values, double over, std::size_t blocks,
                                           double* __restrict sums) {
  for (std::size_t j = 0; j < blocks; ++j) sums[j] += values[j] * values[j] / over;
}

// The terms of a fit over the stretch's means, with their products. The columns are the stretch's.
struct Terms {
  std::vector<const Column*> columns;
  std::vector<std::size_t> indices;  // of the columns among those the stretch took a product of
  std::vector<double> products;  // of the columns with each other, row-major
  std::vector<double> moments;   // of the columns with the means
};

struct Fit {
  std::vector<double> coefficients;  // per term: dB, or dB per sample for the slope
  std::vector<double> inverse;       // of the products
  Column residuals;                  // per mean
  Column differences;                // of the residuals' pulse means, where the noise is read from them
  double noise = 0.0;                // of a pulse mean, as the residuals show it
};

// The pulse-mean differences [first, last) of a term that are not 0.
struct Reach {
  int first = 0;
  int last = 0;
};

// What a search for steps needs of a term besides its means: its product with the ramp of a step at
// the start of each block, and its pulse-mean differences.
struct RampReading {
  std::vector<double> products;  // per block
  Column differences;
  Reach reach;
};

// Working storage of the one search for steps at a time, kept for every search of a stretch. What a
// search reads of it, it has written.
struct SearchStorage {
  Terms terms;
  Fit current;
  Fit afresh;
  std::vector<double> reductions;  // per block
  std::vector<char> readable;      // per block: a step fits at its start, and none found lies within a pulse length
  std::vector<char> marks;  // per block: a peak of the reductions
  std::vector<long> near;
  std::vector<long> peaks;
  std::vector<double> products;              // per term, of each block's ramp with it
  std::vector<double> fitted;                // per block, of its ramp's square the terms take
  std::vector<const RampReading*> readings;  // per term
  std::vector<double> previousInverse;       // of the products of the terms fitted last
  Column alongs;                             // per block, of its ramp with the residuals
  Column residualDifferences;
  Column across;  // per block, of its ramp with the newest term less its share in the others
  std::vector<double> scratch;
  std::vector<double> solved;  // the inverse times a ramp's products with the terms
};

// Room for `terms` terms in `storage`, so that it is taken once rather than as the terms grow.
void Reserve(Terms& storage, std::size_t terms) {
  storage.columns.reserve(terms);
  storage.indices.reserve(terms);
  storage.products.reserve(terms * terms);
  storage.moments.reserve(terms);
}
void Reserve(Fit& storage, std::size_t terms) {
  storage.coefficients.reserve(terms);
  storage.inverse.reserve(terms * terms);
}

// The stretch [first, last) of `raw`, which it lies within, as means of a few samples each, and fits
// of a line and steps to them.
class StretchFit {
 public:
  StretchFit(std::span<const TracePoint> raw, int first, int last, int p)
      : first_(first), p_(p), block_(std::max({1, p / kBlocksPerPulse, (last - first + kMostBlocks - 1) / kMostBlocks})) {
    const int blocks = (last - first) / block_;
    ones_.assign(static_cast<std::size_t>(blocks), 1.0);
    places_.resize(ones_.size());
    means_.resize(ones_.size());
    BlockLevelSums(raw.data() + first, static_cast<std::size_t>(block_), means_.size(), means_.data());
    for (int j = 0; j < blocks; ++j) {
      means_[static_cast<std::size_t>(j)] /= block_;
      places_[static_cast<std::size_t>(j)] = j * block_ + (block_ - 1) / 2.0;
    }
    productColumns_.reserve(kProductColumns);
    leads_.reserve(kProductColumns);
    products_.reserve(kProductColumns * (kProductColumns + 1) / 2);
    meansIndex_ = ColumnIndex(means_);
    Reserve(line_, kLineTerms);
    Add(line_, ones_);
    Add(line_, places_);
    double sum = 0.0;
    for (const double mean : means_) sum += mean;
    level_ = means_.empty() ? 0.0 : sum / static_cast<double>(means_.size());
    for (int k = 0; k * block_ < p_; ++k) rampShape_.push_back(RampMean(k * block_));
    rampSums_.assign(rampShape_.size() + 1, 0.0);
    for (std::size_t k = 0; k < rampShape_.size(); ++k) rampSums_[k + 1] = rampSums_[k] + rampShape_[k];
    // A ramp that ends inside the stretch has the whole shape's square, summed once.
    const auto shapeSquare = [&](int block) {
      double square = 0.0;
      for (std::size_t k = 0; k < rampShape_.size() && block + static_cast<int>(k) < blocks; ++k) {
        square += rampShape_[k] * rampShape_[k];
      }
      return square;
    };
    const int shaped = static_cast<int>(rampShape_.size());
    const double wholeShape = shapeSquare(0);
    rampSquares_.assign(means_.size(), 0.0);
    for (int block = 0; block < blocks; ++block) {
      const double square = block + shaped <= blocks ? wholeShape : shapeSquare(block);
      rampSquares_[static_cast<std::size_t>(block)] = square + std::max(0, blocks - block - shaped);
    }
    Reserve(fitTerms_, kMostTerms);
    inverting_.reserve(2 * kMostTerms * kMostTerms);
    Reserve(search_.terms, kMostSearchTerms);
    Reserve(search_.current, kMostSearchTerms);
    Reserve(search_.afresh, kMostSearchTerms);
    search_.products.resize(means_.size() * kMostSearchTerms);
    search_.fitted.resize(means_.size());
    search_.readings.reserve(kMostSearchTerms);
    search_.previousInverse.reserve(kMostSearchTerms * kMostSearchTerms);
    search_.solved.reserve(kMostSearchTerms);
    search_.marks.reserve(means_.size());
    search_.peaks.reserve(means_.size());
    search_.near.reserve(means_.size());
  }

  // The terms' columns and what is read of them stay where they were made.
  StretchFit(const StretchFit&) = delete;
  StretchFit& operator=(const StretchFit&) = delete;

  int Blocks() const { return static_cast<int>(means_.size()); }
  int Start(int block) const { return first_ + block * block_; }
  int BlockSamples() const { return block_; }
  const Terms& Line() const { return line_; }

  // The means of a step's ramp at `at`, taken as a drop: 0 in front of it, -1 a pulse length on.
  // Made once for every fit that holds it.
  const Column& Step(int at) {
    const auto [made, added] = steps_.try_emplace(at);
    Column& ramp = made->second;
    if (!added) return ramp;
    ramp.assign(means_.size(), 0.0);
    // A step at a block's start, as the search for steps places them, has the ramp's shape there.
    const int into = at - first_;
    const bool onStart = into % block_ == 0;
    for (int j = std::max(0, into / block_); j < Blocks(); ++j) {
      const int offset = Start(j) - at;
      double& mean = ramp[static_cast<std::size_t>(j)];
      if (offset >= p_) {
        mean = -1.0;
      } else {
        mean = onStart ? rampShape_[static_cast<std::size_t>(offset / block_)] : RampMean(offset);
      }
    }
    return ramp;
  }

  // The running sums of the ramp's shape, from 0.
  const Column& RampSums() const { return rampSums_; }

  // The square of the ramp of a step at the start of each block.
  const Column& RampSquares() const { return rampSquares_; }

  SearchStorage& Search() { return search_; }

  // Means a pulse mean spans.
  int PerPulse() const { return std::max(1, p_ / block_); }

  // Whether the stretch holds more pulse lengths than a fit of `terms` terms has.
  bool Holds(int terms) const { return static_cast<double>(Blocks()) / PerPulse() > terms; }

  // `column`, one of the stretch's, added to the terms in place. The products of two columns are
  // taken once for every fit that holds both.
  void Add(Terms& terms, const Column& column) {
    const std::size_t m = terms.columns.size();
    std::vector<double>& products = terms.products;
    products.resize((m + 1) * (m + 1));
    // Each row moves to its wider place, the last first: every place written lies past those of the
    // rows still to move.
    for (std::size_t r = m; r-- > 0;) {
      for (std::size_t c = m; c-- > 0;) products[r * (m + 1) + c] = products[r * m + c];
    }
    const std::size_t index = ColumnIndex(column);
    for (std::size_t r = 0; r < m; ++r) {
      const double product = Product(terms.indices[r], index);
      products[r * (m + 1) + m] = products[m * (m + 1) + r] = product;
    }
    products[m * (m + 1) + m] = Product(index, index);
    terms.moments.push_back(Product(index, meansIndex_));
    terms.columns.push_back(&column);
    terms.indices.push_back(index);
  }

  // The terms and `column`, one of the stretch's.
  Terms With(Terms terms, const Column& column) {
    Add(terms, column);
    return terms;
  }

  // Working storage of the terms of one fit at a time, from the line on.
  Terms& FitTerms() {
    fitTerms_ = line_;
    return fitTerms_;
  }

  // The products of `column` with the ramp of a step at the start of each block: the column's sum
  // behind the ramp less its few means on it. Each block's sum runs over the ramp in the same order
  // as alone, the blocks side by side.
  void RampProducts(const Column& column, std::vector<double>& products) const {
    products.resize(column.size());
    AddRampProducts(column.data(), SumsBehind(column).data(), column.size(), rampShape_.data(), rampShape_.size(),
                    products.data());
  }

  // Read once for every search that fits `column`, one of the stretch's.
  const RampReading& RampReadingOf(const Column& column) {
    const auto [made, added] = rampReadings_.try_emplace(&column);
    RampReading& reading = made->second;
    if (!added) return reading;
    RampProducts(column, reading.products);
    PulseDifferences(column, reading.differences);
    const Column& d = reading.differences;
    reading.reach = {static_cast<int>(d.size()), 0};
    for (std::size_t i = 0; i < d.size(); ++i) {
      if (d[i] == 0.0) continue;
      reading.reach.first = std::min(reading.reach.first, static_cast<int>(i));
      reading.reach.last = static_cast<int>(i) + 1;
    }
    return reading;
  }

  // The least-squares fit of the terms and the noise of its residuals: the pulse means of what the
  // fit leaves, two pulse lengths apart, as the noise along the trace is measured, with the share
  // of it the fitted terms took away given back. Into `fit`, whose storage the caller may reuse;
  // false, and `fit` of no use, where the fit is singular or leaves fewer pulse lengths than it has
  // terms.
  bool Solve(const Terms& terms, Fit& fit) const {
    if (!SolveOnly(terms, fit)) return false;
    std::vector<double>& differences = noiseDifferences_;
    differences.assign(fit.differences.begin(), fit.differences.end());
    fit.noise = Noise(differences, static_cast<int>(terms.columns.size()));
    return true;
  }

  // Solve without the noise, for a search for steps that reads the noise of each step it weighs
  // rather than of the fit; where the stretch reads its own noise, with the residuals' pulse-mean
  // differences that noise is read from. Into `fit`, whose storage a search reuses from round to
  // round; false, and `fit` of no use, where there is none.
  bool SolveOnly(const Terms& terms, Fit& fit) const {
    const int m = static_cast<int>(terms.columns.size());
    if (!Holds(m)) return false;
    if (!Invert(terms.products, m, inverting_, fit.inverse)) return false;
    fit.coefficients.assign(static_cast<std::size_t>(m), 0.0);
    for (int r = 0; r < m; ++r) {
      for (int c = 0; c < m; ++c) {
        fit.coefficients[static_cast<std::size_t>(r)] +=
            fit.inverse[static_cast<std::size_t>(r * m + c)] * terms.moments[static_cast<std::size_t>(c)];
      }
    }
    fit.residuals.assign(means_.begin(), means_.end());
    double* residuals = fit.residuals.data();
    // A term whose coefficient is a number takes nothing from the means its column is 0 at.
    for (int t = 0; t < m; ++t) {
      const double coefficient = fit.coefficients[static_cast<std::size_t>(t)];
      const Column& column = *terms.columns[static_cast<std::size_t>(t)];
      const std::size_t from = std::isfinite(coefficient) ? leads_[terms.indices[static_cast<std::size_t>(t)]] : 0;
      SubtractScaled(column.data() + from, coefficient, means_.size() - from, residuals + from);
    }
    if (ReadsOwnNoise()) {
      PulseDifferences(fit.residuals, fit.differences);
    } else {
      fit.differences.clear();
    }
    fit.noise = 0.0;
    return true;
  }

  // The noise of a pulse mean a fit of `terms` terms leaves whose residuals' pulse-mean
  // differences are `differences` (overwritten), with the share of it the terms took away given
  // back; the receiver's, where it is read beyond the stretch.
  double Noise(std::vector<double>& differences, int terms) const {
    if (!ReadsOwnNoise()) return receiverNoise_;
    return PulseNoiseOfDifferences(differences) * NoiseGivenBack(terms);
  }

  // Whether the noise Noise reads from `differences` (reordered) exceeds `bound`.
  bool NoiseAbove(std::vector<double>& differences, int terms, double bound) const {
    if (!ReadsOwnNoise()) return receiverNoise_ > bound;
    const double givenBack = NoiseGivenBack(terms);
    return RobustSigmaAbove(differences, [&](double sigma) { return sigma / std::sqrt(2.0) * givenBack > bound; });
  }

  // The factor that gives back the share of the noise a fit of `terms` terms took away.
  double NoiseGivenBack(int terms) const {
    const double pulses = static_cast<double>(Blocks()) / PerPulse();
    return std::sqrt(pulses / (pulses - terms));
  }

  // The differences of the pulse means of `values`, two pulse lengths apart, as the noise along
  // the trace is measured, into `differences`.
  void PulseDifferences(const Column& values, std::vector<double>& differences) const {
    const int perPulse = PerPulse();
    std::vector<double>& left = runningSums_;
    left.assign(values.size() + 1, 0.0);
    for (std::size_t j = 0; j < values.size(); ++j) left[j + 1] = left[j] + values[j];
    differences.clear();
    differences.reserve(values.size() / static_cast<std::size_t>(PulseStride()) + 1);
    const auto pulseMean = [&](int j) {
      return (left[static_cast<std::size_t>(j + perPulse)] - left[static_cast<std::size_t>(j)]) / perPulse;
    };
    AddPulseMeanDifferences(pulseMean, 0, Blocks(), perPulse, PulseStride(), differences);
  }

  // Whether a fit's noise is read from what it leaves, not the receiver's read beyond the stretch.
  bool ReadsOwnNoise() const { return !(receiverPower_ > 0.0); }

  // Means between the starts of two pulse-mean differences.
  int PulseStride() const { return std::max(1, PerPulse() / 2); }

  // The variance of one mean as independent means would hold it: each holds its block's share of
  // the noise correlated over a pulse length (no less than a pulse mean's).
  double MeanVariance(const Fit& fit) const { return fit.noise * fit.noise * MeansPerPulseNoise(); }

  // Independent means one mean counts as, inverted: its share of the noise correlated over a pulse.
  double MeansPerPulseNoise() const { return std::max(1.0, 1.5 * p_ / block_); }

  // The variance of the fitted coefficient `term`.
  double Variance(const Fit& fit, int term) const {
    const std::size_t m = fit.coefficients.size();
    const auto t = static_cast<std::size_t>(term);
    return MeanVariance(fit) * fit.inverse[t * m + t];
  }

  // The noise of the fitted coefficient `term`, a step's: no less than the levels' resolution.
  double Sigma(const Fit& fit, int term) const { return std::max(kLeastStepSigmaDb, std::sqrt(Variance(fit, term))); }

  // The noise of a pulse mean in linear power: what the fit leaves, or the receiver's as read elsewhere.
  double PowerNoise(const Fit& fit) const { return fit.noise * PowerOfLevel(level_); }

  // Pulse lengths of fit the noise a fit leaves rests on: those of the stretch less its terms.
  double Degrees(const Fit& fit) const {
    return static_cast<double>(Blocks()) / PerPulse() - static_cast<double>(fit.coefficients.size());
  }

  // Every later fit reads its noise as the receiver's `power` (a pulse mean's, in linear power)
  // carried to the stretch's level, instead of from what it leaves.
  void UseReceiverNoise(double power) {
    receiverPower_ = power;
    receiverNoise_ = power / PowerOfLevel(level_);
  }

  // What a fit afresh of the same terms would hold of the noise, for `fit` made while the noise
  // was read from what it leaves: the receiver's, where that is read now.
  void ReadNoiseAfresh(Fit& fit) const {
    if (ReadsOwnNoise()) return;
    fit.differences.clear();
    fit.noise = receiverNoise_;
  }

  // Every later fit's line is `line`, one Line gave.
  void SetLine(const Terms& line) { line_ = line; }

  // Every later fit's slope leans on `slope` as a mean of the stretch with `weight` times its
  // variance would: a slope known to that variance.
  void LeanSlopeOn(double slope, double weight) {
    line_.products[kSlopeTerm * kLineTerms + kSlopeTerm] += weight;
    line_.moments[kSlopeTerm] += weight * slope;
  }

 private:
  // The ramp's mean over the block `offset` samples behind the step's start, taken as a drop.
  double RampMean(int offset) const {
    double sum = 0.0;
    for (int i = offset; i < offset + block_; ++i) sum += std::clamp((i + 0.5) / p_, 0.0, 1.0);
    return -sum / block_;
  }

  // The sums of `column` from each mean on, and 0 behind the last, until the next call.
  const Column& SumsBehind(const Column& column) const {
    Column& behind = runningSums_;
    behind.assign(column.size() + 1, 0.0);
    for (std::size_t j = column.size(); j-- > 0;) behind[j] = behind[j + 1] + column[j];
    return behind;
  }

  // The product of two of the stretch's columns, or of one with the means, by their places among
  // those a product was taken of. The terms' columns are numbers, so the means a term's column is 0
  // at add nothing to its product with another's.
  double Product(std::size_t i, std::size_t j) {
    const std::size_t at = std::max(i, j) * (std::max(i, j) + 1) / 2 + std::min(i, j);
    if (at >= products_.size()) products_.resize(at + 1);
    std::optional<double>& product = products_[at];
    if (!product) {
      const std::size_t from = i == meansIndex_ || j == meansIndex_ ? 0 : std::max(leads_[i], leads_[j]);
      product = Dot(*productColumns_[i], *productColumns_[j], from);
    }
    return *product;
  }

  // The place of `column` among those a product was taken of: a stretch's fits hold a few dozen.
  std::size_t ColumnIndex(const Column& column) {
    const auto known = std::find(productColumns_.begin(), productColumns_.end(), &column);
    if (known != productColumns_.end()) return static_cast<std::size_t>(known - productColumns_.begin());
    productColumns_.push_back(&column);
    leads_.push_back(static_cast<std::size_t>(
        std::find_if(column.begin(), column.end(), [](double value) { return value != 0.0; }) - column.begin()));
    return productColumns_.size() - 1;
  }

  int first_;
  int p_;
  int block_;
  std::vector<double> means_;
  Column ones_;
  Column places_;  // of the means, in samples from the stretch's first
  Column rampShape_;  // the means of the ramp of a step at a block's start, over the blocks it changes in
  double level_ = 0.0;  // mean of the means
  double receiverPower_ = 0.0;
  double receiverNoise_ = 0.0;  // of a pulse mean: the receiver's carried to the stretch's level
  Terms line_;
  Terms fitTerms_;
  std::map<int, Column> steps_;  // by place
  // Of every two columns, by their places among productColumns_: the triangle of the larger place.
  std::vector<std::optional<double>> products_;
  std::vector<const Column*> productColumns_;
  std::vector<std::size_t> leads_;  // per column among productColumns_: the means in front of its first not 0
  std::size_t meansIndex_ = 0;      // of the means among productColumns_
  std::map<const Column*, RampReading> rampReadings_;
  mutable Column runningSums_;  // working storage of the sums over a column
  mutable std::vector<double> inverting_;         // of the products a fit inverts, beside the identity
  mutable std::vector<double> noiseDifferences_;  // of the differences a fit's noise is read from
  Column rampSums_;
  Column rampSquares_;
  SearchStorage search_;
};

// The line and the steps at `places` fitted together, into `fit`; false where there is no fit.
bool FitSteps(StretchFit& stretch, std::span<const int> places, Fit& fit) {
  Terms& terms = stretch.FitTerms();
  for (const int at : places) stretch.Add(terms, stretch.Step(at));
  return stretch.Solve(terms, fit);
}

// The steps read at `places`, in their order, each with the fibre between it and its neighbours.
std::vector<ScannedStep> Readings(const StretchFit& stretch, const Fit& fit, std::span<const int> places, int first,
                                  int last, int p) {
  std::vector<ScannedStep> steps;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const int at = places[i];
    const int term = kLineTerms + static_cast<int>(i);
    int front = first;
    int back = last;
    for (const int other : places) {
      if (other < at) front = std::max(front, other + p);
      if (other > at) back = std::min(back, other);
    }
    steps.push_back({at, fit.coefficients[static_cast<std::size_t>(term)], stretch.Sigma(fit, term),
                     std::max(0, std::min(at - front, back - at - p))});
  }
  return steps;
}

// The places near which a step takes more from the fit than a step beside it would, about the
// `most` peaks where it takes the most, into `near` in order; `marks` and `peaks` are working
// storage.
void NearPeaks(const std::vector<double>& reductions, std::size_t most, std::vector<char>& marks,
               std::vector<long>& peaks, std::vector<long>& near) {
  const auto size = static_cast<long>(reductions.size());
  const auto at = [&](long k) { return reductions[static_cast<std::size_t>(k)]; };
  // Noise makes every comparison a coin toss: the peaks are marked and gathered without branching
  // on them.
  marks.resize(reductions.size());
  MarkPeaks(reductions.data(), reductions.size(), marks.data());
  peaks.resize(reductions.size());
  std::size_t count = 0;
  for (long j = 0; j < size; ++j) {
    peaks[count] = j;
    count += marks[static_cast<std::size_t>(j)] != 0 ? 1 : 0;
  }
  peaks.resize(count);
  if (peaks.size() > most) {
    const auto higher = [&](long a, long b) { return at(a) > at(b) || (at(a) == at(b) && a < b); };
    std::nth_element(peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(most), peaks.end(), higher);
    peaks.resize(most);
    std::sort(peaks.begin(), peaks.end());
  }
  near.clear();
  for (const long j : peaks) {
    const long from = std::max(j - kPeakReach, near.empty() ? 0L : near.back() + 1);
    for (long k = from; k <= std::min(size - 1, j + kPeakReach); ++k) near.push_back(k);
  }
}

// A fit of the terms fitted and a step more at the start of any block, read from the fit of the
// terms at the cost of a few means and pulse lengths rather than a fit afresh: a ramp is 0 in front
// of its place and -1 a pulse length on, so its product with a column is the column's sum behind the
// ramp and its few means on it, and its pulse-mean differences are 0 but where they reach the ramp.
// What each ramp shares with the terms is carried from round to round as the terms grow by a step.
class OneStepMore {
 public:
  explicit OneStepMore(StretchFit& stretch)
      : stretch_(stretch), products_(stretch.Search().products), fitted_(stretch.Search().fitted),
        squares_(stretch.RampSquares()), readings_(stretch.Search().readings),
        previousInverse_(stretch.Search().previousInverse), alongs_(stretch.Search().alongs),
        residualDifferences_(stretch.Search().residualDifferences), rampSums_(stretch.RampSums()),
        scratch_(stretch.Search().scratch), solved_(stretch.Search().solved), across_(stretch.Search().across) {
    readings_.clear();
  }

  // `fit` is that of `terms`, which are the terms of the last call and, where there was one, the
  // ramp at the start of `added`, whose share is read as the call before left it. The shares of the
  // blocks within a pulse length of a step found are read no more.
  void Fitted(const Terms& terms, const Fit& fit, int added) {
    const std::size_t m = terms.columns.size();
    const std::size_t blocks = fitted_.size();
    if (terms_ == nullptr) {
      for (const Column* column : terms.columns) AddTerm(*column);
      std::fill(fitted_.begin(), fitted_.end(), 0.0);
      for (std::size_t r = 0; r < m; ++r) {
        for (std::size_t c = 0; c < m; ++c) {
          AddWeightedProducts(TermProducts(r), TermProducts(c), fit.inverse[r * m + c], blocks, fitted_.data());
        }
      }
    } else {
      // The new ramp less its share in the terms before it adds to each ramp's share in the terms
      // its product with that, squared, over its own square.
      const auto at = static_cast<std::size_t>(added);
      std::vector<double>& solved = solved_;
      Solve(at, previousInverse_, m - 1, solved);
      const double left = squares_[at] - fitted_[at];
      AddTerm(*terms.columns.back());
      across_.assign(TermProducts(m - 1), TermProducts(m - 1) + blocks);
      for (std::size_t t = 0; t + 1 < m; ++t) SubtractScaled(TermProducts(t), solved[t], blocks, across_.data());
      AddSquaresOver(across_.data(), left, blocks, fitted_.data());
    }
    terms_ = &terms;
    fit_ = &fit;
    previousInverse_ = fit.inverse;
    stretch_.RampProducts(fit.residuals, alongs_);
    residualDifferences_ = fit.differences;
  }

  // How much of the squares the fit leaves a step at the start of each block takes away, into
  // `reductions`: its product with the residuals, squared, over its square once the terms fitted are
  // taken out of it; 0 at a block not `readable`.
  void Reductions(const std::vector<char>& readable, std::vector<double>& reductions) const {
    SquaresOverLeft(alongs_.data(), squares_.data(), fitted_.data(), readable.data(), fitted_.size(),
                    reductions.data());
  }

  // How many times its noise the step at the start of `block` reads in the fit with it: its
  // coefficient over its noise, which the pulse-mean differences of what that fit leaves tell; 0
  // where that is surely fewer than `least` times. None where the fit with it is singular, or so
  // nearly that a fit afresh decides.
  std::optional<double> Sigmas(int block, double least) {
    const auto b = static_cast<std::size_t>(block);
    const double left = Left(block);
    if (!(left > kRoundingShare * squares_[b])) return std::nullopt;
    const std::size_t m = terms_->columns.size();
    const double coefficient = alongs_[static_cast<std::size_t>(block)] / left;
    std::vector<double>& differences = scratch_;
    if (!stretch_.ReadsOwnNoise()) return std::fabs(coefficient) / Sigma(stretch_.Noise(differences, 0), left);
    // A step smaller than `least` times the levels' resolution reads fewer than `least` times its
    // noise, whatever noise the fit with it leaves: that noise need not be read.
    if (kLeastStepSigmaDb > std::fabs(coefficient) / least * (1.0 + kRoundingShare)) return 0.0;
    std::vector<double>& solved = solved_;
    Solve(b, fit_->inverse, m, solved);
    // What the fit with the step leaves differs from what the fit leaves by the coefficient times
    // the ramp less its share in the terms; each term's pulse-mean differences that are not 0 lie
    // within its reach.
    differences = residualDifferences_;
    for (std::size_t t = 0; t < m; ++t) {
      const Reach& reach = readings_[t]->reach;
      const Column& termDifferences = readings_[t]->differences;
      const double weight = coefficient * solved[t];
      for (int i = reach.first; i < reach.last; ++i) {
        differences[static_cast<std::size_t>(i)] += weight * termDifferences[static_cast<std::size_t>(i)];
      }
    }
    const int perPulse = stretch_.PerPulse();
    const int stride = stretch_.PulseStride();
    const int shaped = static_cast<int>(rampSums_.size()) - 1;
    const int firstReached = std::max(0, (block - 3 * perPulse) / stride);
    const int lastReached = std::min(static_cast<int>(differences.size()), (block + shaped) / stride + 1);
    for (int i = firstReached; i < lastReached; ++i) {
      const int k = i * stride;
      differences[static_cast<std::size_t>(i)] -= coefficient * (RampMean(block, k + 2 * perPulse) - RampMean(block, k));
    }
    // A noise above the one that reads the step `least` times, by more than the rounding of the
    // sums could move either, is told apart with one median of the differences rather than two.
    const double most = std::fabs(coefficient) / least * (1.0 + kRoundingShare) /
                        std::sqrt(stretch_.MeansPerPulseNoise() / left);
    if (stretch_.NoiseAbove(differences, static_cast<int>(m) + 1, most)) return 0.0;
    return std::fabs(coefficient) / Sigma(stretch_.Noise(differences, static_cast<int>(m) + 1), left);
  }

 private:
  // Where a ramp's square shrinks below this share of itself once the terms are taken out, the
  // rounding of the sums weighs on what is left.
  static constexpr double kRoundingShare = 1e-9;

  // The inverse times the products of the ramp at the start of `block` with the first `m` terms,
  // into `solved`.
  void Solve(std::size_t block, const std::vector<double>& inverse, std::size_t m, std::vector<double>& solved) const {
    solved.assign(m, 0.0);
    for (std::size_t r = 0; r < m; ++r) {
      for (std::size_t c = 0; c < m; ++c) solved[r] += inverse[r * m + c] * TermProducts(c)[block];
    }
  }

  // The products of each block's ramp with the term `t`.
  const double* TermProducts(std::size_t t) const { return products_.data() + t * fitted_.size(); }

  void AddTerm(const Column& column) {
    const RampReading& reading = stretch_.RampReadingOf(column);
    std::copy(reading.products.begin(), reading.products.end(),
              products_.begin() + static_cast<std::ptrdiff_t>(readings_.size() * fitted_.size()));
    readings_.push_back(&reading);
  }

  // The noise of the step of a ramp whose square, once the terms are taken out, is `left`, where a
  // pulse mean has `noise`.
  double Sigma(double noise, double left) const {
    return std::max(kLeastStepSigmaDb, std::sqrt(noise * noise * stretch_.MeansPerPulseNoise() / left));
  }

  // The ramp's square once the terms are taken out of it.
  double Left(int block) const {
    const auto b = static_cast<std::size_t>(block);
    return squares_[b] - fitted_[b];
  }

  // The mean of the ramp at the start of `block` over the pulse length of means from `from`.
  double RampMean(int block, int from) const {
    const auto sumBefore = [&](int j) {
      const int into = j - block;
      if (into <= 0) return 0.0;
      const int shaped = static_cast<int>(rampSums_.size()) - 1;
      return into <= shaped ? rampSums_[static_cast<std::size_t>(into)] : rampSums_.back() - (into - shaped);
    };
    return (sumBefore(from + stretch_.PerPulse()) - sumBefore(from)) / stretch_.PerPulse();
  }

  StretchFit& stretch_;
  const Terms* terms_ = nullptr;
  const Fit* fit_ = nullptr;
  std::vector<double>& products_;
  std::vector<double>& fitted_;
  const Column& squares_;  // per block, of its ramp
  std::vector<const RampReading*>& readings_;
  std::vector<double>& previousInverse_;
  Column& alongs_;
  Column& residualDifferences_;
  const Column& rampSums_;  // running sums of the ramp's shape
  std::vector<double>& scratch_;
  std::vector<double>& solved_;
  Column& across_;
};

// The places of the steps the stretch holds, one more each round: of the places near those where
// a step takes the most from what the fit leaves, the one whose step reads the most times the
// noise the fit with it leaves, while that is a few times. `open` tells the blocks at whose start
// a step fits.
std::vector<int> FindSteps(StretchFit& stretch, const std::vector<char>& open, int p) {
  std::vector<int> found;
  found.reserve(kMostSteps);
  SearchStorage& storage = stretch.Search();
  Terms& terms = storage.terms;
  terms = stretch.Line();
  std::vector<double>& reductions = storage.reductions;
  reductions.resize(open.size());
  std::vector<char>& readable = storage.readable;
  readable.assign(open.begin(), open.end());
  std::vector<long>& near = storage.near;
  std::vector<long>& peaks = storage.peaks;
  OneStepMore more(stretch);
  Fit& current = storage.current;
  Fit& afresh = storage.afresh;
  int added = -1;
  // A fit with one more step that the stretch cannot hold reads no step.
  while (found.size() < kMostSteps && stretch.Holds(static_cast<int>(terms.columns.size()) + 1)) {
    if (!stretch.SolveOnly(terms, current)) break;
    more.Fitted(terms, current, added);
    more.Reductions(readable, reductions);
    NearPeaks(reductions, stretch.ReadsOwnNoise() ? kOwnNoisePeaks : std::numeric_limits<std::size_t>::max(),
              storage.marks, peaks, near);
    const int term = kLineTerms + static_cast<int>(found.size());
    double clearest = kKeptSigmas;
    std::optional<std::size_t> next;
    for (const long k : near) {
      const auto j = static_cast<std::size_t>(k);
      if (reductions[j] <= 0.0) continue;
      std::optional<double> sigmas = more.Sigmas(static_cast<int>(j), clearest);
      if (!sigmas) {
        if (!stretch.Solve(stretch.With(terms, stretch.Step(stretch.Start(static_cast<int>(j)))), afresh)) continue;
        sigmas = std::fabs(afresh.coefficients[static_cast<std::size_t>(term)]) / stretch.Sigma(afresh, term);
      }
      if (*sigmas >= clearest) {
        clearest = *sigmas;
        next = j;
      }
    }
    if (!next) break;
    added = static_cast<int>(*next);
    found.push_back(stretch.Start(added));
    // The blocks that start within a pulse length of it, none in front of the one a pulse length before.
    const int around = (found.back() - p - stretch.Start(0)) / stretch.BlockSamples();
    for (std::size_t j = static_cast<std::size_t>(std::max(0, around)); j < open.size(); ++j) {
      const int from = stretch.Start(static_cast<int>(j)) - found.back();
      if (from >= p) break;
      if (std::abs(from) < p) readable[j] = 0;
    }
    stretch.Add(terms, stretch.Step(found.back()));
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The blocks at whose start a step has a mean of fibre in front of it and behind its ramp.
std::vector<char> OpenBlocks(const StretchFit& stretch, int first, int last, int p) {
  const int b = stretch.BlockSamples();
  std::vector<char> open(static_cast<std::size_t>(stretch.Blocks()), 0);
  for (int j = 0; j < stretch.Blocks(); ++j) {
    const int at = stretch.Start(j);
    open[static_cast<std::size_t>(j)] = at - first >= b && last - (at + p) >= b ? 1 : 0;
  }
  return open;
}

}  // namespace

// The stretch's means and what its fits share, and the steps a search with the stretch's own noise
// and slope finds, once sought.
struct JointReading::Stretch {
  Stretch(std::span<const TracePoint> raw, int first, int last, int p)
      : fit(raw, first, last, p), open(OpenBlocks(fit, first, last, p)) {}

  const std::vector<int>& OwnSteps(int p) {
    if (!ownSteps) ownSteps = FindSteps(fit, open, p);
    return *ownSteps;
  }

  // The line and OwnSteps fitted into `now` as a fit afresh would read them now: the terms and
  // their coefficients are the same whichever noise is read, and are fitted once. False where
  // there is no fit.
  bool OwnFit(int p, Fit& now) {
    if (!ownFitted) {
      Fit fitted;
      if (FitSteps(fit, OwnSteps(p), fitted)) ownFit = std::move(fitted);
      ownFitted = true;
    }
    if (!ownFit) return false;
    now = *ownFit;
    fit.ReadNoiseAfresh(now);
    return true;
  }

  StretchFit fit;
  std::vector<char> open;
  std::optional<std::vector<int>> ownSteps;
  std::optional<Fit> ownFit;
  bool ownFitted = false;
};

JointReading::JointReading(std::span<const TracePoint> raw, int first, int last, int pulseSamples)
    : p_(std::max(1, pulseSamples)), first_(std::max(first, 0)), last_(std::min(last, static_cast<int>(raw.size()))) {
  if (ScanReaches(first_, last_, p_)) stretch_ = std::make_unique<Stretch>(raw, first_, last_, p_);
}

JointReading::~JointReading() = default;

FibreReading JointReading::Fibre() {
  if (!stretch_) return {};
  StretchFit& stretch = stretch_->fit;
  Fit fit;
  if (!stretch_->OwnFit(p_, fit)) return {};
  return {{fit.coefficients[kSlopeTerm], stretch.Variance(fit, kSlopeTerm)}, stretch.PowerNoise(fit),
          stretch.Degrees(fit)};
}

StretchReadings JointReading::Read(std::span<const int> places, double threshold, const FibreReading& fibre) {
  StretchReadings readings;
  readings.atPlaces.resize(places.size());
  if (!stretch_) return readings;
  const int p = p_;
  const int first = first_;
  const int last = last_;
  StretchFit& stretch = stretch_->fit;
  const std::vector<char>& open = stretch_->open;
  const int b = stretch.BlockSamples();
  // The steps share the stretch's few dozen pulse lengths of fibre with its slope, whose error each
  // carries over its lever. The slope the trace reads elsewhere reads them with less of it, as far
  // as the stretch's own agrees: one that does not is another fibre's, and leans no more than the
  // two lie apart. The stretch's own slope is read with the steps its own noise shows; where the
  // reading that leans finds other steps, the slope read with those sets the lean once more.
  const FibreSlope& slope = fibre.slope;
  const bool leans = slope.variance > 0.0;
  const bool pooled = fibre.powerNoise > 0.0;
  std::vector<int> found;
  if (leans || !pooled) found = stretch_->OwnSteps(p);
  if (pooled) stretch.UseReceiverNoise(fibre.powerNoise);
  const double standOut = pooled ? kPooledStandOutSigmas : kStepStandOutSigmas;
  if (!leans && pooled) found = FindSteps(stretch, open, p);
  Fit fit;
  if (!(leans || !pooled ? stretch_->OwnFit(p, fit) : FitSteps(stretch, found, fit))) return readings;
  const Terms unleaned = stretch.Line();
  // A lean as strong as the one before finds the steps it found, and fits them as it did.
  double leanedBy = 0.0;
  Fit leanedFit;
  for (int lean = 0; leans && lean < kLeans; ++lean) {
    if (lean > 0) {
      stretch.SetLine(unleaned);
      if (!FitSteps(stretch, found, fit)) return readings;
    }
    const double apart = fit.coefficients[kSlopeTerm] - slope.slope;
    const double variance =
        slope.variance + std::max(0.0, apart * apart - stretch.Variance(fit, kSlopeTerm) - slope.variance);
    const double weight = stretch.MeanVariance(fit) / variance;
    stretch.LeanSlopeOn(slope.slope, weight);
    if (lean > 0 && std::bit_cast<std::uint64_t>(weight) == std::bit_cast<std::uint64_t>(leanedBy)) {
      std::swap(fit, leanedFit);
      break;
    }
    std::vector<int> leaning = FindSteps(stretch, open, p);
    const bool same = leaning == found;
    found = std::move(leaning);
    if (!FitSteps(stretch, found, fit)) return readings;
    if (same) break;
    leanedBy = weight;
    leanedFit = fit;
  }
  // A step nearer the event in front than the scan finds one lies in that event's tail, where no
  // step is listed: it stays in the fit only.
  const auto inside = [&](int at, int front, int back) { return at - first >= front && last - (at + p) >= back; };
  for (const ScannedStep& step : Readings(stretch, fit, found, first, last, p)) {
    if (inside(step.at, LeastStepWindow(p), b) && std::fabs(step.loss) >= threshold &&
        std::fabs(step.loss) >= standOut * step.sigma) {
      readings.steps.push_back(step);
    }
  }
  // Each place is read in the fit of the changes found elsewhere; a step found at it is what the
  // trace shows there.
  Fit placed;
  for (std::size_t i = 0; i < places.size(); ++i) {
    const int k = places[i];
    PlaceReading& reading = readings.atPlaces[i];
    if (k < first || k >= last) continue;
    if (std::any_of(readings.steps.begin(), readings.steps.end(),
                    [&](const ScannedStep& step) { return std::abs(step.at - k) < p + LeastPlaceWindow(p); })) {
      reading.kind = PlaceReading::Kind::StepFound;
      continue;
    }
    if (!inside(k, LeastPlaceWindow(p), LeastPlaceWindow(p))) continue;
    std::vector<int> around;
    std::copy_if(found.begin(), found.end(), std::back_inserter(around), [&](int at) { return std::abs(at - k) >= p; });
    around.push_back(k);
    std::sort(around.begin(), around.end());
    if (!FitSteps(stretch, around, placed)) continue;
    const std::vector<ScannedStep> steps = Readings(stretch, placed, around, first, last, p);
    const auto at = std::find_if(steps.begin(), steps.end(), [&](const ScannedStep& step) { return step.at == k; });
    reading.kind = PlaceReading::Kind::Read;
    reading.atPlace = reading.placed = *at;
  }
  return readings;
}

StretchReadings ReadJointly(std::span<const TracePoint> raw, int first, int last, int pulseSamples,
                            std::span<const int> places, double threshold, const FibreReading& fibre) {
  return JointReading(raw, first, last, pulseSamples).Read(places, threshold, fibre);
}
