#include "analysis/pulse_noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/line_fit.h"
#include "platform/cache_line_allocator.h"

namespace {

// Pulse lengths left out on each side of the change.
constexpr int kChangePulses = 2;

// Starts of the pulse means per pulse length: neighbouring means then share most of their samples,
// so more starts would add work and no steadiness to the spread.
constexpr int kStartsPerPulse = 8;

// Pulse lengths a step is read over on each side: enough to read it with a fraction of the pulse
// noise, few enough that the trace's bend towards the floor does not read as a step.
constexpr int kStepWindowPulses = 8;

// Running sums of the levels over a stretch [first, last) of the trace, for the means over its pulse
// lengths. Every sum is written before it is read: sized without zeros written first.
struct RunningSums {
  RunningSums(int from, int to) : first(from), last(to), sums(static_cast<std::size_t>(to - from + 1)) {}

  double MeanFrom(int from, int p) const {
    const auto a = static_cast<std::size_t>(from - first);
    return (sums[a + static_cast<std::size_t>(p)] - sums[a]) / p;
  }

  int first;
  int last;
  lumivane::CacheLineVector<double> sums;
};

// The running sums of two stretches that lie within the trace, side by side: each adds its own
// levels in order, carried in a register, and neither waits for the other's additions.
void Accumulate(std::span<const TracePoint> raw, RunningSums& a, RunningSums& b) {
  const TracePoint* levelsA = raw.data() + a.first;
  const TracePoint* levelsB = raw.data() + b.first;
  const int lengthA = a.last - a.first;
  const int lengthB = b.last - b.first;
  double sumA = 0.0, sumB = 0.0;
  a.sums[0] = sumA;
  b.sums[0] = sumB;
  int k = 0;
  for (; k < lengthA && k < lengthB; ++k) {
    sumA += levelsA[k].level;
    a.sums[static_cast<std::size_t>(k) + 1] = sumA;
    sumB += levelsB[k].level;
    b.sums[static_cast<std::size_t>(k) + 1] = sumB;
  }
  for (int j = k; j < lengthA; ++j) {
    sumA += levelsA[j].level;
    a.sums[static_cast<std::size_t>(j) + 1] = sumA;
  }
  for (int j = k; j < lengthB; ++j) {
    sumB += levelsB[j].level;
    b.sums[static_cast<std::size_t>(j) + 1] = sumB;
  }
}

// The pulse-mean differences over a stretch, means starting several times per pulse length to
// steady their spread.
void AddDifferences(const RunningSums& stretch, int p, std::vector<double>& out) {
  const auto mean = [&](int from) { return stretch.MeanFrom(from, p); };
  AddPulseMeanDifferences(mean, stretch.first, stretch.last, p, std::max(1, p / kStartsPerPulse), out);
}

}  // namespace

double PulseNoiseAt(std::span<const TracePoint> raw, int index, int pulseSamples, int first, int last) {
  const int n = static_cast<int>(raw.size());
  const int p = std::max(1, pulseSamples);
  first = std::clamp(first, 0, n);
  last = std::clamp(last, 0, n);
  // A stretch shorter than three pulse lengths gives no difference and is not summed.
  const auto stretch = [p](int from, int to) { return RunningSums(from, to - from < 3 * p ? from : to); };
  RunningSums front = stretch(first, std::max(first, index - kChangePulses * p));
  RunningSums back = stretch(std::min(last, index + (kChangePulses + 1) * p), last);
  Accumulate(raw, front, back);
  std::vector<double> differences;
  differences.reserve(static_cast<std::size_t>(std::max(last - first, 0) / std::max(1, p / kStartsPerPulse) + 2));
  AddDifferences(front, p, differences);
  AddDifferences(back, p, differences);
  return PulseNoiseOfDifferences(differences);
}

double StepOverPulses(std::span<const TracePoint> raw, int index, int pulseSamples, int first, int last) {
  const int n = static_cast<int>(raw.size());
  const int p = std::max(1, pulseSamples);
  const int frontEnd = index - p;
  const int backStart = index + 2 * p;
  const int frontStart = std::max({first, frontEnd - kStepWindowPulses * p, 0});
  const int backEnd = std::min({last, backStart + kStepWindowPulses * p, n});
  if (frontEnd - frontStart < 2 * p || backEnd - backStart < 2 * p) return 0.0;
  const double x = DistanceAt(raw, index + p / 2);
  double frontSlope = 0.0, frontIntercept = 0.0, backSlope = 0.0, backIntercept = 0.0;
  FitLine(raw, frontStart, frontEnd - 1, frontSlope, frontIntercept);
  FitLine(raw, backStart, backEnd - 1, backSlope, backIntercept);
  return (frontSlope * x + frontIntercept) - (backSlope * x + backIntercept);
}
