/*
 * Estimates each event's loss in two passes. The first pass takes the drop from the event's sample
 * to its end, corrected along the backscatter slope. The second pass takes the step between the
 * lines over the left window [m0, m1] and the right window [m2, m3]. A WindowLines keeps the
 * fitted lines keyed by window bounds, so repeated passes over one trace refit only windows whose
 * bounds changed.
 */
#include "analysis/event_loss.h"

#include <algorithm>
#include <cmath>

#include "analysis/analysis_terms.h"
#include "analysis/line_fit.h"

namespace {

constexpr int kMinFitWindow = 30;          // samples; shorter windows extrapolate with the backscatter
constexpr double kSteepestFitSlope = -0.5;  // dB/km: fits outside (-0.5, -0.1) are not fibre
constexpr double kFlattestFitSlope = -0.1;
constexpr double kMaxListedBackscatter = 0.8;  // dB/km

// At the listed wavelengths a backscatter estimate steeper than any single-mode fibre is ignored.
double UsableBackscatter(float backscatterSlope, double wavelength) {
  // At those wavelengths a slope above 0.8 dB/km in size becomes 0, so the losses use the raw
  // levels.
  if (IsListedWavelength(wavelength) && std::fabs(backscatterSlope) > kMaxListedBackscatter) return 0.0;
  return backscatterSlope;
}

// Level at xm of the line over [first, last], or of the backscatter through the anchor sample.
double WindowLevelAt(std::span<const TracePoint> points, int first, int last, int anchor, double xm, double bs,
                     WindowLines& lines) {
  // A window under 30 samples, or a line steeper than -0.5 or flatter than -0.1 dB/km, falls back
  // to the anchor sample carried along bs.
  if (last - first >= kMinFitWindow) {
    double slope = 0.0, intercept = 0.0;
    lines.Fit(points, first, last, slope, intercept);
    if (slope > kSteepestFitSlope && slope < kFlattestFitSlope) return slope * xm + intercept;
  }
  return LevelAt(points, anchor) + bs * (xm - DistanceAt(points, anchor));
}

}  // namespace

void WindowLines::Fit(std::span<const TracePoint> points, int first, int last, double& slope, double& intercept) {
  // Matches exact bounds; lines are never removed, so the cache is stale once the levels change.
  const auto kept = std::find_if(lines_.begin(), lines_.end(),
                                 [&](const Line& line) { return line.first == first && line.last == last; });
  if (kept == lines_.end()) {
    FitLine(points, first, last, slope, intercept);
    lines_.push_back({first, last, slope, intercept});
    return;
  }
  slope = kept->slope;
  intercept = kept->intercept;
}

void EstimatePreliminaryLoss(std::span<const TracePoint> points, std::span<AnalysisEvent> events, int count,
                             float backscatterSlope, double wavelength) {
  if (count <= 0 || points.empty()) return;
  const double bs = UsableBackscatter(backscatterSlope, wavelength);
  events[0].loss = 0.0f;
  for (int i = 1; i < count; ++i) {
    AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    int j = e.endIndex;
    // Reads one sample past the end when the next event starts over a sample later: end 50 and
    // next 53 give j 51.
    if (i + 1 < count && events[static_cast<std::size_t>(i + 1)].sampleIndex - e.endIndex > 1) j = e.endIndex + 1;
    e.loss = static_cast<float>((LevelAt(points, e.sampleIndex) - LevelAt(points, j)) +
                                bs * (DistanceAt(points, j) - DistanceAt(points, e.sampleIndex)));
  }
}

int ComputeEventLoss(std::span<const TracePoint> points, std::span<AnalysisEvent> events, int count,
                     float backscatterSlope, double wavelength) {
  WindowLines lines;
  return ComputeEventLoss(points, events, count, backscatterSlope, wavelength, lines);
}

int ComputeEventLoss(std::span<const TracePoint> points, std::span<AnalysisEvent> events, int count,
                     float backscatterSlope, double wavelength, WindowLines& lines) {
  if (points.empty()) return 1;
  const double bs = UsableBackscatter(backscatterSlope, wavelength);
  for (int i = 1; i < count; ++i) {
    AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    const int* m = e.markers;
    const double xm = (DistanceAt(points, m[2]) + DistanceAt(points, m[1])) / 2.0;
    const double left = WindowLevelAt(points, m[0], m[1], m[1], xm, bs, lines);
    const double right = WindowLevelAt(points, m[2], m[3], m[2], xm, bs, lines);
    const double step = left - right;
    // A positive loss is replaced only by a larger step, so 0.3 stays against a step of 0.2, while
    // a loss of 0 or below always takes the step.
    if (e.loss <= 0.0f || step > e.loss) e.loss = static_cast<float>(step);
  }
  return 1;
}
