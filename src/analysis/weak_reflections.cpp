#include "analysis/weak_reflections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/event_list_helpers.h"
#include "analysis/line_fit.h"

namespace {

// The lines either side are read over up to this many pulse lengths, and at least this many samples
// and two pulse lengths: shorter ones read the noise, not the fibre.
constexpr int kLinePulses = 8;
constexpr int kLeastLineSamples = 10;

// The fibre over [first, last] as its line reads it: the mean distance, the line's level and slope
// there, and the weight of that slope (it grows with the cube of the samples it spans).
struct FibreLine {
  double meanX = 0.0;
  double meanY = 0.0;
  double slope = 0.0;
  double weight = 0.0;
};

FibreLine LineOver(std::span<const TracePoint> raw, int first, int last) {
  FibreLine line;
  double intercept = 0.0;
  FitLine(raw, first, last, line.slope, intercept);
  const double samples = last - first + 1;
  line.meanX = 0.5 * (DistanceAt(raw, first) + DistanceAt(raw, last));
  line.meanY = line.slope * line.meanX + intercept;
  line.weight = samples * (samples * samples - 1.0);
  return line;
}

// The step from the fibre in front to the fibre behind, both read with one slope: the receiver's
// recovery still bends a short line behind a peak, and a line of its own would carry that bend to
// the reflection.
double StepAcross(const FibreLine& front, const FibreLine& back) {
  const double weight = front.weight + back.weight;
  const double slope = weight > 0.0 ? (front.weight * front.slope + back.weight * back.slope) / weight : 0.0;
  return (front.meanY - slope * front.meanX) - (back.meanY - slope * back.meanX);
}

// Pulse lengths in front of a reflection's start and behind it over which the step scan reads its
// rise, and its fall and the receiver's recovery, as steps: the scan's windows place a step where
// its ramp fits best, which on a peak lies off its edges.
constexpr int kRisePulses = 4;
constexpr int kFallPulses = 8;

}  // namespace

int FoldWeakReflections(std::span<const TracePoint> raw, std::span<AnalysisEvent> events, int count,
                        std::span<const AnalysisEvent> weak, int pulseSamples, float threshold) {
  const int p = std::max(1, pulseSamples);
  const int n = static_cast<int>(raw.size());
  const int leastLine = std::max(2 * p, kLeastLineSamples);
  std::vector<AnalysisEvent> list(events.begin(), events.begin() + count);
  for (const AnalysisEvent& reflection : weak) {
    const int from = reflection.sampleIndex - kRisePulses * p;
    const int to = reflection.sampleIndex + kFallPulses * p;
    const auto inside = [&](const AnalysisEvent& e) {
      return IsSplice(e) && e.sampleIndex >= from && e.sampleIndex <= to;
    };
    const auto first = std::find_if(list.begin(), list.end(), inside);
    if (first == list.end()) continue;
    // The fibre either side reaches to the events around, a pulse length clear of them.
    int frontFirst = std::max(0, from - kLinePulses * p);
    int backLast = std::min(n - 1, to + kLinePulses * p);
    for (const AnalysisEvent& e : list) {
      if (inside(e)) continue;
      // A splice changes the trace at its place, a reflection over its whole span.
      const int last = IsSplice(e) ? e.sampleIndex : std::max(e.sampleIndex, e.endIndex);
      const int start = IsSplice(e) ? e.sampleIndex : std::min(e.sampleIndex, e.startIndex);
      if (e.sampleIndex < from) frontFirst = std::max(frontFirst, last + p);
      if (e.sampleIndex > to) backLast = std::min(backLast, start - p);
    }
    const int frontLast = from - 1;
    const int backFirst = to + 1;
    if (frontLast - frontFirst < leastLine || backLast - backFirst < leastLine) continue;
    const double loss = StepAcross(LineOver(raw, frontFirst, frontLast), LineOver(raw, backFirst, backLast));
    // The event lies where the scan read the step that carries the loss: the largest of its sign.
    // Where none has it, at the reflection.
    AnalysisEvent folded = *first;
    bool placed = false;
    for (const AnalysisEvent& e : list) {
      if (!inside(e) || (e.loss > 0.0f) != (loss > 0.0)) continue;
      if (!placed || std::fabs(e.loss) > std::fabs(folded.loss)) folded = e;
      placed = true;
    }
    if (!placed) {
      folded.position = reflection.position;
      folded.sampleIndex = folded.startIndex = folded.peakIndex = reflection.sampleIndex;
      folded.endIndex = reflection.sampleIndex + p;
    }
    folded.loss = static_cast<float>(loss);
    folded.markers[0] = frontFirst;
    folded.markers[1] = frontLast;
    folded.markers[2] = backFirst;
    folded.markers[3] = backLast;
    const auto kept = std::remove_if(list.begin(), list.end(), inside);
    list.erase(kept, list.end());
    if (std::fabs(loss) < threshold) continue;
    const auto before = [](const AnalysisEvent& a, const AnalysisEvent& b) { return a.sampleIndex < b.sampleIndex; };
    list.insert(std::upper_bound(list.begin(), list.end(), folded, before), folded);
  }
  std::copy(list.begin(), list.end(), events.begin());
  return static_cast<int>(list.size());
}
