#pragma once
// What a technician reads off a trace between two rows: the line through the section's fibre and how
// far its slope can stray by the noise alone. The rows' attenuations are held to it.
#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/analysis_types.h"

/// A line fitted over a stretch of fibre: its attenuation (dB/km, positive loss) and the standard
/// error of that attenuation, the residuals counted once per pulse length (the receiver correlates
/// its noise over a pulse).
struct FibreLine {
  bool read = false;
  double attenuation = 0.0;
  double standardError = 0.0;
};

/// The line over samples `first` .. `last` of `points`; not read over fewer than `leastSamples`.
inline FibreLine FitFibreLine(std::span<const TracePoint> points, int first, int last, int pulseSamples,
                              int leastSamples) {
  FibreLine line;
  first = std::max(first, 0);
  last = std::min(last, static_cast<int>(points.size()) - 1);
  const int n = last - first + 1;
  if (n < std::max(leastSamples, 3)) return line;
  double sx = 0.0, sy = 0.0;
  for (int i = first; i <= last; ++i) {
    sx += points[static_cast<std::size_t>(i)].distance;
    sy += points[static_cast<std::size_t>(i)].level;
  }
  const double mx = sx / n, my = sy / n;
  double sxx = 0.0, sxy = 0.0;
  for (int i = first; i <= last; ++i) {
    const double dx = points[static_cast<std::size_t>(i)].distance - mx;
    sxx += dx * dx;
    sxy += dx * (points[static_cast<std::size_t>(i)].level - my);
  }
  if (!(sxx > 0.0)) return line;
  const double slope = sxy / sxx;
  double residuals = 0.0;
  for (int i = first; i <= last; ++i) {
    const double r = points[static_cast<std::size_t>(i)].level - (my + slope * (points[static_cast<std::size_t>(i)].distance - mx));
    residuals += r * r;
  }
  const double sigma = std::sqrt(residuals / std::max(n - 2, 1));
  line.read = true;
  line.attenuation = -slope;
  line.standardError = sigma * std::sqrt(static_cast<double>(std::max(pulseSamples, 1))) / std::sqrt(sxx);
  return line;
}

// A row's attenuation stays within this many standard errors of the line over its section's fibre,
// and a few thousandths of a dB/km that the table's rounding alone moves it by.
inline constexpr double kAttenuationErrors = 4.0;
inline constexpr double kAttenuationRoundingDbPerKm = 0.002;

/// Whether `attenuation` agrees with `line` within its noise; a section without a line agrees.
inline bool WithinLineNoise(double attenuation, const FibreLine& line) {
  return !line.read ||
         std::fabs(attenuation - line.attenuation) <= kAttenuationErrors * line.standardError + kAttenuationRoundingDbPerKm;
}
