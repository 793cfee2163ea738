/*
 * Fits lines of level on distance over sample ranges and compares two traces by their mean
 * absolute difference. FitLine accumulates the four least-squares sums in double over a range that
 * OrderedRange clamps and orders. LineValueAt and FitLineWithDeviation reuse FitLine, and the
 * deviation pass walks the same ordered range, so its residuals cover exactly the fitted samples.
 * MeanAbsDeviations runs windows eight at a time and hands any remainder to MeanAbsDeviation.
 */
#include "analysis/line_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "analysis/analysis_terms.h"

namespace {

// Window bounds in either order, clamped into the array.
std::pair<int, int> OrderedRange(std::span<const TracePoint> points, int first, int last) {
  const int n = static_cast<int>(points.size());
  int a = lumivane::ClampIndex(first, n);
  int b = lumivane::ClampIndex(last, n);
  if (a > b) std::swap(a, b);
  return {a, b};
}

}  // namespace

int FitLine(std::span<const TracePoint> points, int first, int last, double& slope, double& intercept) {
  slope = 0.0;
  intercept = 0.0;
  // An empty span returns before any clamping, leaving both outputs at zero.
  if (points.empty()) return 1;
  const auto [a, b] = OrderedRange(points, first, last);
  const double count = b - a + 1;
  double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
  for (int i = a; i <= b; ++i) {
    const double x = points[static_cast<std::size_t>(i)].distance;
    const double y = points[static_cast<std::size_t>(i)].level;
    sx += x;
    sy += y;
    sxx += x * x;
    sxy += x * y;
  }
  // This is count squared times the variance of the distances: zero when all distances are equal,
  // e.g. one sample gives 1*x*x - x*x = 0; two samples at 1 and 3 give 2*10 - 16 = 4.
  const double denominator = count * sxx - sx * sx;
  const double fitted = denominator > 0.0 ? (count * sxy - sx * sy) / denominator : 0.0;
  // One sample, or samples of equal distance, have no slope: report a flat line through their mean,
  // so every comparison that uses the fit sees finite numbers.
  if (!(denominator > 0.0) || !std::isfinite(fitted)) {
    intercept = sy / count;
    return 1;
  }
  slope = fitted;
  intercept = (sy - slope * sx) / count;
  return 1;
}

float LineValueAt(std::span<const TracePoint> points, int first, int last, float x) {
  if (points.empty()) return 0.0f;
  // A single sample skips the fit and reads its own level.
  if (first == last) return static_cast<float>(LevelAt(points, first));
  double slope = 0.0, intercept = 0.0;
  FitLine(points, first, last, slope, intercept);
  return LineLevelAt(slope, intercept, x);
}

int FitLineWithDeviation(std::span<const TracePoint> points, int first, int last, float& slope,
                         float& intercept, float& deviation) {
  double s = 0.0, c = 0.0;
  FitLine(points, first, last, s, c);
  slope = static_cast<float>(s);
  intercept = static_cast<float>(c);
  deviation = 0.0f;
  if (points.empty()) return 1;
  const auto [a, b] = OrderedRange(points, first, last);
  // Every absolute residual is at least zero, so the first sample always replaces this start
  // value.
  double largest = -10000.0;
  for (int i = a; i <= b; ++i) {
    const TracePoint& p = points[static_cast<std::size_t>(i)];
    largest = std::max(largest, std::fabs(p.level - (s * p.distance + c)));
  }
  // One third of the largest residual: a largest residual of 0.6 dB gives 0.2.
  deviation = static_cast<float>(2.0 * largest / 6.0);
  return 1;
}

float MeanAbsDeviation(std::span<const TracePoint> a, std::span<const TracePoint> b, int first, int last) {
  const int n = static_cast<int>(std::min(a.size(), b.size()));
  if (n == 0) return 0.0f;
  const int lo = lumivane::ClampIndex(first, n);
  const int hi = lumivane::ClampIndex(last, n);
  // Unlike FitLine, the order matters here: a reversed range gives 0.
  if (hi < lo) return 0.0f;
  float sum = 0.0f;
  for (int i = lo; i <= hi; ++i) {
    sum += std::fabs(b[static_cast<std::size_t>(i)].level - a[static_cast<std::size_t>(i)].level);
  }
  return sum / static_cast<float>(hi - lo + 1);
}

void MeanAbsDeviations(std::span<const TracePoint> a, std::span<const TracePoint> b, int first, int step, int length,
                       std::span<float> means) {
  constexpr std::size_t kSideBySide = 8;
  std::size_t w = 0;
  for (; w + kSideBySide <= means.size(); w += kSideBySide) {
    std::array<float, kSideBySide> sums{};
    const std::size_t start = static_cast<std::size_t>(first) + w * static_cast<std::size_t>(step);
    // Indices are not clamped; the caller keeps every window inside both traces. The bound is
    // inclusive, so each window holds length + 1 samples, the divisor below.
    for (std::size_t i = start; i <= start + static_cast<std::size_t>(length); ++i) {
      for (std::size_t k = 0; k < kSideBySide; ++k) {
        const std::size_t at = i + k * static_cast<std::size_t>(step);
        sums[k] += std::fabs(b[at].level - a[at].level);
      }
    }
    for (std::size_t k = 0; k < kSideBySide; ++k) means[w + k] = sums[k] / static_cast<float>(length + 1);
  }
  // Windows left over from the blocks of eight go one by one, e.g. 19 windows give two blocks and
  // then three singles.
  for (; w < means.size(); ++w) {
    const int start = first + static_cast<int>(w) * step;
    means[w] = MeanAbsDeviation(a, b, start, start + length);
  }
}
