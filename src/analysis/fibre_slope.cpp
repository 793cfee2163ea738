/*
 * Estimates the fibre's slope in dB per sample. PieceSlope fits a least-squares slope over one
 * stretch and weighs it by the noise of that stretch's pulse means. CombinedSlope pools such
 * pieces into a random-effects mean, with a variance that adds their spread beyond noise to the
 * mean's own error.
 */
#include "analysis/fibre_slope.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/pulse_noise.h"

FibreSlope CombinedSlope(std::span<const SlopePiece> pieces) {
  double weights = 0.0;
  double squaredWeights = 0.0;
  double weighted = 0.0;
  for (const SlopePiece& piece : pieces) {
    weights += piece.weight;
    squaredWeights += piece.weight * piece.weight;
    weighted += piece.weight * piece.slope;
  }
  // A zero or NaN total weight, including an empty span, gives the default result, whose variance
  // 0 means none known.
  if (!(weights > 0.0)) return {};
  const double mean = weighted / weights;
  double scatter = 0.0;
  for (const SlopePiece& piece : pieces) scatter += piece.weight * (piece.slope - mean) * (piece.slope - mean);
  const double degrees = static_cast<double>(pieces.size()) - 1.0;
  const double spread = weights - squaredWeights / weights;
  // Excess scatter over its expectation, scaled by the weight spread. Example: weights 1 and 1
  // with slopes 0 and 2 give mean 1, scatter 2 and spread 1, so the variance is 1 + 0.5. One piece
  // gives spread 0.
  const double beyondNoise = spread > 0.0 ? std::max(0.0, (scatter - degrees) / spread) : 0.0;
  return {mean, beyondNoise + 1.0 / weights};
}

SlopePiece PieceSlope(std::span<const TracePoint> raw, int first, int last, int pulseSamples) {
  const int p = std::max(1, pulseSamples);
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(raw.size()));
  if (last - first < 3 * p) return {};
  // Prefix sums, so that pulseMean reads any p-sample mean in constant time.
  std::vector<double> sums(static_cast<std::size_t>(last - first + 1), 0.0);
  double sx = 0.0;
  double sxy = 0.0;
  for (int i = first; i < last; ++i) {
    const double level = LevelAt(raw, i);
    const auto k = static_cast<std::size_t>(i - first);
    sums[k + 1] = sums[k] + level;
    sx += static_cast<double>(k);
    sxy += static_cast<double>(k) * level;
  }
  const double n = last - first;
  // Centred sum of squares for x = 0 .. n-1.
  const double sxx = n * (n * n - 1.0) / 12.0;
  const double slope = (sxy - sx * sums.back() / n) / sxx;
  std::vector<double> differences;
  const auto pulseMean = [&](int k) {
    return (sums[static_cast<std::size_t>(k - first + p)] - sums[static_cast<std::size_t>(k - first)]) / p;
  };
  AddPulseMeanDifferences(pulseMean, first, last, p, std::max(1, p / 2), differences);
  // Noise correlated over a pulse length weighs on a fit over many samples as independent samples
  // of 1.5 pulse lengths' worth of its pulse-mean variance would.
  const double pulseSigma = PulseNoiseOfDifferences(differences);
  const double sampleVariance = 1.5 * p * pulseSigma * pulseSigma;
  if (!(sampleVariance > 0.0) || !std::isfinite(slope)) return {};
  // The weight is 1 / slope variance, since that variance is sampleVariance / sxx.
  return {slope, sxx / sampleVariance};
}
