#include "analysis/step_reconciliation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/event_list_helpers.h"
#include "analysis/fibre_slope.h"
#include "analysis/step_joint_reading.h"
#include "analysis/step_scan.h"

namespace {

// Pulse lengths kept clear of the events that stand: a reflection's pulse-wide edges and the
// receiver's recovery behind it are no backscatter.
constexpr int kClearancePulses = 1;
// A listed step and a scanned one are the same within this many pulse lengths.
constexpr int kMatchPulses = 2;
// A listed loss that differs from the scan's by more than this many times the scan's noise is wrong.
constexpr double kLossSigmas = 3.0;
constexpr double kLossAgreement = 0.01;  // dB: never closer than the stored resolution allows
// A step that stands out of its noise by less than this many times, read over windows of at least
// this many pulse lengths, is placed and measured better by those windows than by the slope
// search's few pulse lengths. A clearer one both see sharply, and the slope search follows its foot
// where the receiver rounds the step.
constexpr double kClearStepSigmas = 20.0;
constexpr int kLongWindowPulses = 8;
// A listed step the scan reads at its place within this many times its noise is not there. The
// slope search lists a change where the noise made the trace step, so the noise lifts the reading
// there too.
constexpr double kWithinNoiseSigmas = 3.5;
// A change settles over at most this many pulse lengths behind its step.
constexpr int kSettlePulses = 5;

AnalysisEvent EventFromStep(std::span<const TracePoint> raw, const ScannedStep& step, int p) {
  AnalysisEvent event{};
  event.type = kEventNonReflective;
  event.position = static_cast<float>(DistanceAt(raw, step.at));
  event.sampleIndex = event.startIndex = event.peakIndex = step.at;
  event.endIndex = step.at + p;
  event.loss = static_cast<float>(step.loss);
  event.markers[0] = step.at - step.windowSamples;
  event.markers[1] = step.at;
  event.markers[2] = step.at + p;
  event.markers[3] = step.at + p + step.windowSamples;
  return event;
}

// The scanned step `best`, matched to listed event `l`, with the step right behind it when that is
// the change settling: of the same sign and smaller, no further behind it than a change settles,
// near no other listed row, and standing out by less than a lone step must. Only a split of one
// reading into two keeps such a step, and a change that settles over pulse lengths splits so; the
// row is the whole change. The step taken is marked matched.
ScannedStep WithSettling(std::span<const AnalysisEvent> listed, std::size_t l, const std::vector<ScannedStep>& scanned,
                         std::size_t best, std::vector<char>& matched, int p) {
  ScannedStep step = scanned[best];
  const std::size_t next = best + 1;
  if (next >= scanned.size() || matched[next]) return step;
  const ScannedStep& behind = scanned[next];
  const AnalysisEvent& event = listed[l];
  const bool sameSign = (behind.loss > 0.0) == (step.loss > 0.0);
  const bool smaller = std::fabs(behind.loss) < std::fabs(step.loss);
  const bool near = behind.at - step.at <= kSettlePulses * p;
  const bool settling = std::fabs(behind.loss) < kStepStandOutSigmas * behind.sigma;
  const bool ownRow = std::any_of(listed.begin(), listed.end(), [&](const AnalysisEvent& other) {
    return &other != &event && std::abs(other.sampleIndex - behind.at) <= kMatchPulses * p;
  });
  if (!sameSign || !smaller || !near || !settling || ownRow) return step;
  matched[next] = 1;
  step.loss += behind.loss;
  step.sigma = std::hypot(step.sigma, behind.sigma);
  return step;
}

// The splices of one stretch between standing events, against the scan over [first, last).
void Reconcile(std::span<const AnalysisEvent> listed, const StretchReadings& readings, int first, int last,
               std::span<const TracePoint> raw, int p, double threshold, std::vector<AnalysisEvent>& out) {
  const std::vector<ScannedStep>& scanned = readings.steps;
  std::vector<char> matched(scanned.size(), 0);
  const std::size_t begin = out.size();
  for (std::size_t l = 0; l < listed.size(); ++l) {
    AnalysisEvent event = listed[l];
    if (event.sampleIndex < first || event.sampleIndex >= last) {
      out.push_back(event);
      continue;
    }
    std::size_t best = scanned.size();
    for (std::size_t k = 0; k < scanned.size(); ++k) {
      const ScannedStep& s = scanned[k];
      const bool near = std::abs(s.at - event.sampleIndex) <= kMatchPulses * p;
      const bool sameSign = (s.loss > 0.0) == (event.loss > 0.0);
      if (near && sameSign && !matched[k] &&
          (best == scanned.size() ||
           std::abs(s.at - event.sampleIndex) < std::abs(scanned[best].at - event.sampleIndex))) {
        best = k;
      }
    }
    if (best == scanned.size()) {
      // No reading is no evidence: only a step read at its place within the noise is dropped.
      const PlaceReading& reading = readings.atPlaces[l];
      if (reading.kind == PlaceReading::Kind::Unread) {
        out.push_back(event);
        continue;
      }
      // A step the scan found at the place is that change, listed again or by another row.
      if (reading.kind == PlaceReading::Kind::StepFound) continue;
      const ScannedStep& at = reading.atPlace;
      const bool sameSign = (at.loss > 0.0) == (event.loss > 0.0);
      if (!sameSign || std::fabs(at.loss) < kWithinNoiseSigmas * at.sigma) continue;
      const ScannedStep& placed = reading.placed;
      if (std::abs(placed.at - event.sampleIndex) > p) {
        event = EventFromStep(raw, placed, p);
      } else if (std::fabs(event.loss - at.loss) > std::max(kLossAgreement, kLossSigmas * at.sigma)) {
        event.loss = static_cast<float>(at.loss);
      }
      // Changes the noise split one step into are one step where the scan places it.
      const bool placedTwice =
          std::any_of(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
                      [&](const AnalysisEvent& e) { return std::abs(e.sampleIndex - event.sampleIndex) <= p; });
      if (std::fabs(event.loss) >= threshold && !placedTwice) out.push_back(event);
      continue;
    }
    matched[best] = 1;
    const ScannedStep s = WithSettling(listed, l, scanned, best, matched, p);
    const bool readBetter = std::fabs(s.loss) < kClearStepSigmas * s.sigma && s.windowSamples >= kLongWindowPulses * p;
    if (std::abs(s.at - event.sampleIndex) > p || readBetter) {
      out.push_back(EventFromStep(raw, s, p));
      continue;
    }
    if (std::fabs(event.loss - s.loss) > std::max(kLossAgreement, kLossSigmas * s.sigma)) {
      event.loss = static_cast<float>(s.loss);
    }
    out.push_back(event);
  }
  for (std::size_t k = 0; k < scanned.size(); ++k) {
    // A loss read up to the standing event in front may be the receiver recovering from its light:
    // it confirms a listed step there, it adds none.
    const bool behindStanding = scanned[k].at - scanned[k].windowSamples <= first && scanned[k].loss > 0.0;
    if (!matched[k] && !behindStanding) out.push_back(EventFromStep(raw, scanned[k], p));
  }
  std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(),
            [](const AnalysisEvent& a, const AnalysisEvent& b) { return a.sampleIndex < b.sampleIndex; });
}

// A stretch between two events that stand: the splices listed in it, events [begin, end), end the
// closing event, and the samples read, [first, last).
struct Stretch {
  int begin = 0;
  int end = 0;
  int first = 0;
  int last = 0;
};

// The stretches between each two events that stand, in front of the end and `noiseStart` and clear
// of both events. The loss refiners report an end where the trace leaves the fibre's line, which may
// lie well in front of its first sample: the stretch stops clear of both, so no step read in it
// lands behind the end.
std::vector<Stretch> Stretches(std::span<const AnalysisEvent> events, int count, int noiseStart, int p) {
  const int clearance = kClearancePulses * p;
  std::vector<Stretch> stretches;
  int i = 0;
  while (i < count) {
    const AnalysisEvent& standing = events[static_cast<std::size_t>(i)];
    ++i;
    if (HasEndFlag(standing)) break;
    if (IsSplice(standing)) continue;
    int next = i;
    while (next < count && IsSplice(events[static_cast<std::size_t>(next)])) ++next;
    if (next == count) break;  // no standing event closes the stretch
    const AnalysisEvent& closing = events[static_cast<std::size_t>(next)];
    stretches.push_back({i, next, standing.endIndex + clearance,
                         std::min({closing.startIndex, closing.sampleIndex, noiseStart}) - clearance});
    i = next;
  }
  return stretches;
}

// The samples a listed step changes the trace over: from its start, at least a pulse length.
SampleSpan ChangeOf(const AnalysisEvent& event, int p) {
  return {event.startIndex, std::max(event.endIndex, event.startIndex + p)};
}

// The fibre's slope in each piece of a stretch between the splices listed in it.
void AddPieces(std::span<const AnalysisEvent> listed, const Stretch& stretch, std::span<const TracePoint> raw, int p,
               std::vector<SlopePiece>& pieces) {
  int start = stretch.first;
  const auto add = [&](int end) {
    if (end - start < 2 * LeastStepWindow(p)) return;
    if (const SlopePiece piece = PieceSlope(raw, start, end, p); piece.weight > 0.0) pieces.push_back(piece);
  };
  for (const AnalysisEvent& event : listed) {
    const SampleSpan change = ChangeOf(event, p);
    add(std::min(change.first, stretch.last));
    start = std::max(start, change.last);
  }
  add(stretch.last);
}

}  // namespace

int ReconcileWithScannedSteps(std::span<AnalysisEvent> events, int count, std::span<const TracePoint> raw,
                              int noiseStart, int pulseSamples, float threshold, StepScanBuffers& buffers) {
  const int p = std::max(1, pulseSamples);
  count = std::clamp(count, 0, static_cast<int>(events.size()));
  const std::vector<Stretch> stretches = Stretches(events, count, noiseStart, p);
  const auto listedIn = [&](const Stretch& stretch) {
    return std::span<const AnalysisEvent>(events.data() + stretch.begin,
                                          static_cast<std::size_t>(stretch.end - stretch.begin));
  };
  // A stretch read jointly leans on the slope the fibre of every other stretch reads. A short
  // stretch's pieces between its listed splices hold the steps the slope search missed, which would
  // bend their slopes: its joint fit reads its slope around them. The receiver's noise, the same in
  // power along the trace, is read over every short stretch where more than one tells it.
  std::vector<std::vector<SlopePiece>> pieces(stretches.size());
  double noiseSquares = 0.0;
  double noisePulses = 0.0;
  int noiseReadings = 0;
  if (std::any_of(stretches.begin(), stretches.end(),
                  [&](const Stretch& stretch) { return ReadsJointly(stretch.first, stretch.last, p); })) {
    for (std::size_t k = 0; k < stretches.size(); ++k) {
      const Stretch& stretch = stretches[k];
      if (!ReadsJointly(stretch.first, stretch.last, p)) {
        AddPieces(listedIn(stretch), stretch, raw, p, pieces[k]);
        continue;
      }
      const FibreReading own = FibreReadJointly(raw, stretch.first, stretch.last, p);
      if (own.slope.variance > 0.0) pieces[k].push_back({own.slope.slope, 1.0 / own.slope.variance});
      if (own.powerNoise > 0.0 && own.pulses > 0.0) {
        noiseSquares += own.pulses * own.powerNoise * own.powerNoise;
        noisePulses += own.pulses;
        ++noiseReadings;
      }
    }
  }
  FibreReading fibre;
  if (noiseReadings > 1) fibre.powerNoise = std::sqrt(noiseSquares / noisePulses);
  std::vector<AnalysisEvent> out;
  out.reserve(static_cast<std::size_t>(count) + 16);
  int copied = 0;
  std::vector<SlopePiece> others;
  for (std::size_t k = 0; k < stretches.size(); ++k) {
    const Stretch& stretch = stretches[k];
    out.insert(out.end(), events.begin() + copied, events.begin() + stretch.begin);
    copied = stretch.end;
    const std::span<const AnalysisEvent> listed = listedIn(stretch);
    if (!ScanReaches(stretch.first, stretch.last, p)) {
      out.insert(out.end(), listed.begin(), listed.end());
      continue;
    }
    std::vector<SampleSpan> changes;
    std::vector<int> places;
    for (const AnalysisEvent& event : listed) {
      changes.push_back(ChangeOf(event, p));
      places.push_back(event.sampleIndex);
    }
    others.clear();
    for (std::size_t j = 0; j < stretches.size(); ++j) {
      if (j != k) others.insert(others.end(), pieces[j].begin(), pieces[j].end());
    }
    fibre.slope = CombinedSlope(others);
    const StretchReadings readings =
        ReadStretch(raw, stretch.first, stretch.last, p, std::move(changes), places, threshold, buffers, fibre);
    Reconcile(listed, readings, stretch.first, stretch.last, raw, p, threshold, out);
  }
  out.insert(out.end(), events.begin() + copied, events.begin() + count);
  // A list the added steps would take past what an analysis returns keeps what it had rather than
  // lose its end.
  if (out.size() > std::min(events.size(), static_cast<std::size_t>(kMaxAnalysisEvents))) return count;
  std::copy(out.begin(), out.end(), events.begin());
  return static_cast<int>(out.size());
}
