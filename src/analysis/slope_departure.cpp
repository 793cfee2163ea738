#include "analysis/slope_departure.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "analysis/analysis_terms.h"
#include "analysis/robust_spread.h"

namespace {

// A slope departs only beyond this many standard deviations of the slope noise.
constexpr double kDepartureNoiseSigmas = 4.0;
constexpr int kBlockSamples = 500;      // samples over which the slope noise is measured
// Within this many dB of the noise reference the trace is the noise's.
constexpr double kNoiseDominatedAbove = 8.0;
// The gap smoothing ties the slopes of neighbouring samples together over about this many samples:
// a stretch shorter than that averages no noise away.
constexpr int kSmoothingReach = 20;

// Neighbouring slopes share their noise through the smoothing, so every fourth of them tells as
// much about their noise and their median as all of them, at a quarter of the cost.
constexpr int kNoiseStride = 4;

// The differences between the values `at(k)` over [first, last) that lie `lag` samples apart, into
// `differences` (working storage that every block of a gap reuses): neither the few samples of a step
// nor a slow trend show in them, only the noise.
template <class ValueAt>
void DifferencesOf(ValueAt at, int first, int last, int lag, std::vector<double>& differences) {
  differences.clear();
  for (int k = first; k + lag < last; k += kNoiseStride) differences.push_back(at(k + lag) - at(k));
}

// Standard deviation of the noise of single values from the robust one of their differences.
double ValueNoise(double differenceSigma) { return differenceSigma / std::sqrt(2.0); }

}  // namespace

inline double SlopeDeparture::MeanFromSums(int first, int last) const {
  return (sums_[static_cast<std::size_t>(last - sumsFirst_)] - sums_[static_cast<std::size_t>(first - sumsFirst_)]) /
         (last - first);
}

inline double SlopeDeparture::StretchSlopeFromSums(int i) const {
  const int sumsLast = sumsFirst_ + static_cast<int>(sums_.size()) - 1;
  const int first = std::clamp(i - halfStretch_, sumsFirst_, sumsLast);
  const int last = std::clamp(i + halfStretch_ + 1, sumsFirst_, sumsLast);
  if (last <= first) return Slope(i);
  return MeanFromSums(first, last);
}

SlopeDeparture::SlopeDeparture(std::span<const TracePoint> points, std::span<const SlopeSample> slopes, int from,
                               int to, double backscatterSlope, double tolerance, int pulseWidth, float reference)
    : points_(points),
      slopes_(slopes),
      from_(from),
      backscatter_(backscatterSlope),
      tolerance_(tolerance),
      reference_(reference) {
  const int pulseSamples = lumivane::TruncToInt32(PulseLengthKm(pulseWidth) / SampleSpacing(points));
  halfStretch_ = std::max(pulseSamples, kSmoothingReach) / 2;
  // Running sums over the gap and the stretch around it only: a trace has many gaps.
  const int n = static_cast<int>(slopes.size());
  sumsFirst_ = std::clamp(from - halfStretch_, 0, n);
  const int sumsLast = std::clamp(to + halfStretch_ + 1, sumsFirst_, n);
  sums_.resize(static_cast<std::size_t>(sumsLast - sumsFirst_) + 1);
  sums_[0] = 0.0;
  double sum = 0.0;
  for (int i = sumsFirst_; i < sumsLast; ++i) {
    sum += slopes[static_cast<std::size_t>(i)].slope;
    sums_[static_cast<std::size_t>(i - sumsFirst_) + 1] = sum;
  }
  // A short last block joins the one before it.
  const int count = std::max(1, (to - from) / kBlockSamples);
  const auto gapSamples = static_cast<std::size_t>(std::max(to - from, 0));
  // The stretch slopes of a block whose slopes are steady are never read; every sample is judged.
  stretch_.resize(gapSamples);
  departs_.resize(gapSamples);
  blocks_.reserve(static_cast<std::size_t>(count));
  std::vector<double> work;
  work.reserve(static_cast<std::size_t>(2 * kBlockSamples / kNoiseStride));  // a last block runs up to two long
  const auto slopeAt = [this](int k) { return Slope(k); };
  const auto stretchAt = [this](int k) { return stretch_[static_cast<std::size_t>(k - from_)]; };
  const auto departsFromNoise = [tolerance](double sigma) { return kDepartureNoiseSigmas * ValueNoise(sigma) > tolerance; };
  for (int b = 0; b < count; ++b) {
    const int first = from + b * kBlockSamples;
    const int last = b == count - 1 ? to : first + kBlockSamples;
    Block block;
    // Slopes steadier than the tolerance leave the block to the plain rule; no stretch is needed.
    DifferencesOf(slopeAt, first, last, kSmoothingReach, work);
    if (RobustSigmaAbove(work, departsFromNoise)) {
      block.stretched = true;
      FillStretchSlopes(first, last);
      DifferencesOf(stretchAt, first, last, 2 * halfStretch_ + 1, work);
      const double stretchNoise = ValueNoise(RobustSigmaInPlace(work));
      block.allowance = std::max(tolerance, kDepartureNoiseSigmas * stretchNoise);
      // The block runs along the backscatter when the median of its stretch slopes does, within
      // what the noise leaves of a median over that many independent stretches.
      const double stretches = std::max(1.0, static_cast<double>(last - first) / (2 * halfStretch_ + 1));
      const double medianAllowance = std::max(tolerance, kDepartureNoiseSigmas * stretchNoise / std::sqrt(stretches));
      work.clear();
      for (int k = first; k < last; k += kNoiseStride) work.push_back(stretchAt(k));
      block.noiseDecides = std::fabs(Median(work) - backscatterSlope) <= medianAllowance;
    }
    blocks_.push_back(block);
    // The scan judges every sample of the gap in turn, most of them once: judged here, where their
    // block is at hand, each costs the scan a lookup.
    JudgeBlock(block, first, last);
  }
}

void SlopeDeparture::FillStretchSlopes(int first, int last) {
  // Inside [inner, outer) the whole stretch lies within the sums, so none of it is cut.
  const int sumsLast = sumsFirst_ + static_cast<int>(sums_.size()) - 1;
  const int inner = std::clamp(sumsFirst_ + halfStretch_, first, last);
  const int outer = std::clamp(sumsLast - halfStretch_, inner, last);
  for (int k = first; k < inner; ++k) stretch_[static_cast<std::size_t>(k - from_)] = StretchSlopeFromSums(k);
  for (int k = inner; k < outer; ++k) {
    stretch_[static_cast<std::size_t>(k - from_)] = MeanFromSums(k - halfStretch_, k + halfStretch_ + 1);
  }
  for (int k = outer; k < last; ++k) stretch_[static_cast<std::size_t>(k - from_)] = StretchSlopeFromSums(k);
}

double SlopeDeparture::Slope(int i) const {
  return i >= 0 && i < static_cast<int>(slopes_.size()) ? slopes_[static_cast<std::size_t>(i)].slope : 0.0;
}

double SlopeDeparture::StretchSlope(int i) const { return StretchSlopeIn(BlockOf(i), i); }

double SlopeDeparture::StretchSlopeIn(const Block& block, int i) const {
  if (block.stretched && i >= from_ && i - from_ < static_cast<int>(stretch_.size())) {
    return stretch_[static_cast<std::size_t>(i - from_)];
  }
  return StretchSlopeFromSums(i);
}

const SlopeDeparture::Block& SlopeDeparture::BlockOf(int i) const {
  const int b = std::clamp((i - from_) / kBlockSamples, 0, static_cast<int>(blocks_.size()) - 1);
  return blocks_[static_cast<std::size_t>(b)];
}

bool SlopeDeparture::NoiseDecides(const Block& block, int i) const {
  return block.noiseDecides && NoiseDecidesAt(block, LevelAt(points_, i));
}

bool SlopeDeparture::NoiseDecidesAt(const Block& block, double level) const {
  return block.noiseDecides && level - reference_ > kNoiseDominatedAbove;
}

bool SlopeDeparture::SlopeDeparts(double slope) const { return std::fabs(slope - backscatter_) > tolerance_; }

bool SlopeDeparture::StretchDeparts(const Block& block, double stretchSlope) const {
  return std::fabs(stretchSlope - backscatter_) > block.allowance;
}

bool SlopeDeparture::DepartsIn(const Block& block, int i) const {
  return NoiseDecides(block, i) ? StretchDeparts(block, StretchSlopeIn(block, i)) : SlopeDeparts(Slope(i));
}

void SlopeDeparture::JudgeBlock(const Block& block, int first, int last) {
  // Samples with a level and a slope of their own are read without LevelAt's and Slope's clamps.
  const int own = static_cast<int>(std::min(points_.size(), slopes_.size()));
  const int inner = std::clamp(0, first, last);
  const int outer = std::clamp(own, inner, last);
  for (int k = first; k < inner; ++k) departs_[static_cast<std::size_t>(k - from_)] = DepartsIn(block, k) ? 1 : 0;
  // Judged into a buffer of the function's own and copied: a byte written to departs_ could be any
  // member the judging reads, which would then be read again for every sample.
  constexpr int kJudgedAtOnce = 256;
  std::array<std::uint8_t, kJudgedAtOnce> judged;
  for (int start = inner; start < outer; start += kJudgedAtOnce) {
    const int count = std::min(kJudgedAtOnce, outer - start);
    for (int j = 0; j < count; ++j) {
      const auto at = static_cast<std::size_t>(start + j);
      const bool departs = NoiseDecidesAt(block, points_[at].level)
                               ? StretchDeparts(block, stretch_[at - static_cast<std::size_t>(from_)])
                               : SlopeDeparts(slopes_[at].slope);
      judged[static_cast<std::size_t>(j)] = departs ? 1 : 0;
    }
    std::copy_n(judged.begin(), count, departs_.begin() + (start - from_));
  }
  for (int k = outer; k < last; ++k) departs_[static_cast<std::size_t>(k - from_)] = DepartsIn(block, k) ? 1 : 0;
}

bool SlopeDeparture::DepartsAt(int i) const { return DepartsIn(BlockOf(i), i); }

int SlopeDeparture::NextDeparture(int i, int end) const {
  // Inside the gap, where most samples do not depart, the judgements are searched a stretch at a time.
  const int judgedEnd = from_ + static_cast<int>(departs_.size());
  for (; i < end && i < from_; ++i) {
    if (DepartsAt(i)) return i;
  }
  if (i < end && i < judgedEnd) {
    const int last = std::min(end, judgedEnd);
    const auto first = departs_.begin() + (i - from_);
    i += static_cast<int>(std::find(first, departs_.begin() + (last - from_), std::uint8_t{1}) - first);
    if (i < last) return i;
  }
  for (; i < end; ++i) {
    if (DepartsAt(i)) return i;
  }
  return end;
}

bool SlopeDeparture::Continues(int start, int i) const {
  const Block& block = BlockOf(i);
  if (!NoiseDecides(block, i)) return SlopeDeparts(Slope(i));
  const double departure = StretchSlopeIn(block, i) - backscatter_;
  const bool sameSide = (departure > 0.0) == (StretchSlope(start) - backscatter_ > 0.0);
  return sameSide && std::fabs(departure) > std::max(tolerance_, block.allowance / 2.0);
}

int SlopeDeparture::StretchReach(int i) const {
  return NoiseDecides(BlockOf(i), i) ? std::min(halfStretch_, kSmoothingReach / 2) : 0;
}
