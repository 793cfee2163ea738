#include "analysis/pipeline_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/line_fit.h"
#include "analysis/pulse_noise.h"
#include "analysis/step_scan.h"
#include "platform/saturate.h"

namespace {

constexpr double kLaunchMergeKm = 0.0015;
constexpr double kLaunchDeadZonePulses = 1.5;
// A launch reflection has fallen by this much three pulse lengths behind sample 0, however it is shaped.
constexpr double kLaunchProbePulses = 3.0;
constexpr double kLaunchReflectionDb = 0.5;
// A level held to within one stored step (files hold levels to 0.001 dB) is held flat.
constexpr double kStoredLevelStepDb = 0.001;
constexpr double kQuietNoise = 0.005;  // dB of mean smoothing residual
constexpr double kStrongNoise = 0.05;
constexpr double kLaunchLevelMargin = 5.0;    // dB above the reference
constexpr double kLaunchLevelSlope = 0.2;     // dB/km back to distance 0
constexpr double kPairReflectanceGap = 25.0;  // dB
constexpr double kPairLevelGap = 3.0;         // dB
constexpr double kShortRangeKm = 6.0;
constexpr int kShortRangeMinPulseNs = 10;
// A section's attenuation is read on fibre this many pulse lengths behind the event in front, over
// at least this many pulse lengths (and samples); a shorter one takes the trace's own slope.
constexpr int kSectionDeadZonePulses = 2;
constexpr int kMinSectionFitPulses = 2;
constexpr int kMinSectionFitSamples = 10;
// Standard errors by which the fibre just behind an event departs from the line behind it before it
// counts as the event's tail.
constexpr double kTailDepartureSigmas = 4.0;
constexpr double kSteepestFibreFactor = 3.0;

}  // namespace

int InsertLaunchCandidate(ReflectiveCandidateList& candidates, int count, std::span<const TracePoint> points,
                          int pulseWidth, int dataSpacing) {
  if (count < 1 || candidates[0].start == 0 || points.empty()) return count;
  // A data spacing below 1 (sub-centimetre, or damaged) must not divide by zero.
  const std::int64_t k = (static_cast<std::int64_t>(pulseWidth) + 10) * 6 / std::max(dataSpacing, 1);
  const int firstStart = candidates[0].start;
  const int end = firstStart <= k ? firstStart - 1 : static_cast<int>(std::max<std::int64_t>(k, 0));
  const int newCount = std::min(count + 1, kMaxReflectiveCandidates);
  std::copy_backward(candidates.begin(), candidates.begin() + newCount - 1, candidates.begin() + newCount);
  candidates[0] = ReflectiveCandidate{0, 0, 0, end, points[0].distance};
  return newCount;
}

bool EndLaunchWithoutReflection(ReflectiveCandidateList& candidates, int count, std::span<const TracePoint> points,
                                int pulseWidth, float backscatterSlope) {
  const int n = static_cast<int>(points.size());
  if (count < 1 || n < 2 || candidates[0].start != 0) return false;
  ReflectiveCandidate& launch = candidates[0];
  const double pulseSamples = pulseWidth / 10.0 / (SampleSpacing(points) * 1000.0);
  const int next = count > 1 ? candidates[1].start : n - 1;
  const int deadZoneEnd = std::clamp(std::min(lumivane::TruncToInt32(kLaunchDeadZonePulses * pulseSamples), next), 1, n - 1);
  const int probe = std::clamp(std::min(lumivane::TruncToInt32(kLaunchProbePulses * pulseSamples), next), deadZoneEnd, n - 1);
  const int highest = HighestSample(points, 0, deadZoneEnd + 1);
  // What the trace falls from its highest level to a sample, beyond what the fibre loses on the way.
  const auto fallTo = [&](int k) {
    return LevelAt(points, highest) - LevelAt(points, k) +
           backscatterSlope * (DistanceAt(points, k) - DistanceAt(points, highest));
  };
  if (fallTo(probe) >= kLaunchReflectionDb) return false;
  // A reflection that saturates the receiver holds the trace at its top, the same level sample after
  // sample, to the probe and beyond, and the trace falls from it as the receiver recovers:
  // backscatter never stays that flat.
  int topEnd = highest;
  while (topEnd + 1 < next && LevelAt(points, highest) - LevelAt(points, topEnd + 1) < kStoredLevelStepDb) ++topEnd;
  if (topEnd >= probe) {
    for (int k = topEnd + 1; k < next; ++k) {
      if (fallTo(k) >= kLaunchReflectionDb) return false;
    }
  }
  launch.end = std::min(launch.end, deadZoneEnd);
  return true;
}

void FindLaunchPeak(ReflectiveCandidate& launch, std::span<const TracePoint> raw) {
  const int last = std::min(launch.end, static_cast<int>(raw.size()));
  if (launch.start < 0 || launch.start >= last) return;
  launch.peak = HighestSample(raw, launch.start, last);
}

int AnchorLaunchCandidate(ReflectiveCandidateList& candidates, int count, std::span<const TracePoint> raw) {
  if (count < 1 || raw.empty()) return count;
  ReflectiveCandidate& launch = candidates[0];
  if (launch.start > 0) {
    launch.start = 0;
    launch.startPosition = raw[0].distance;
  }
  if (count < 2 ||
      static_cast<double>(candidates[1].startPosition) - launch.startPosition >= kLaunchMergeKm) {
    return count;
  }
  if (LevelAt(raw, candidates[1].peak) > LevelAt(raw, launch.peak)) launch.peak = candidates[1].peak;
  launch.end = candidates[1].end;
  std::copy(candidates.begin() + 2, candidates.begin() + count, candidates.begin() + 1);
  return count - 1;
}

NoiseOnsets MeasureNoiseWindows(std::span<const TracePoint> points, std::span<const TracePoint> raw,
                                NoiseWindowTable& table) {
  const int n = static_cast<int>(std::min(points.size(), raw.size()));
  const int length = std::max(table.windowLength, 1);
  // Sized from the trace, so a trace longer than the usual maximum cannot overrun the table.
  table.values.assign(static_cast<std::size_t>((n + length - 1) / length), 0.0f);
  // The windows that reach their full length (a sample more than the windows lie apart) are read
  // together; the last one ends at the trace's end.
  const int full = std::min(n - 1 - length >= 0 ? (n - 1 - length) / length + 1 : 0,
                            static_cast<int>(table.values.size()));
  MeanAbsDeviations(points, raw, 0, length, length, std::span(table.values).first(static_cast<std::size_t>(full)));
  for (int k = full; k < static_cast<int>(table.values.size()); ++k) {
    table.values[static_cast<std::size_t>(k)] = MeanAbsDeviation(points, raw, k * length, n - 1);
  }
  NoiseOnsets onsets;
  for (int k = 0; k < static_cast<int>(table.values.size()); ++k) {
    const int s = k * length;
    const float value = table.values[static_cast<std::size_t>(k)];
    // The window at sample 0 holds the launch, whose residual says nothing about noise.
    if (s == 0) continue;
    if (onsets.quiet == 0 && value > kQuietNoise) onsets.quiet = s;
    if (onsets.noisy == 0 && value > kStrongNoise) onsets.noisy = s;
  }
  return onsets;
}

float LaunchLevel(std::span<const TracePoint> points, const AnalysisEvent& launch, int count, double reference,
                  float backscatterIntercept) {
  if (count <= 1 || points.empty()) return backscatterIntercept;
  // The gap-smoothed points, like the losses computed just before from them.
  const double level = LevelAt(points, launch.markers[2]);
  if (level <= reference + kLaunchLevelMargin) return backscatterIntercept;
  return static_cast<float>(level + kLaunchLevelSlope * DistanceAt(points, launch.markers[2]));
}

int MergeCloseReflectivePairs(std::span<const TracePoint> raw, std::span<AnalysisEvent> events, int count,
                              int pulseWidth) {
  if (raw.size() < 2) return count;
  const double spacingMetres = SampleSpacing(raw) * 1000.0;
  const int k = std::max(lumivane::TruncToInt32(pulseWidth / 10.0 / spacingMetres), 3);
  int j = 1;
  while (j + 1 < count) {
    AnalysisEvent& a = events[static_cast<std::size_t>(j)];
    const AnalysisEvent& b = events[static_cast<std::size_t>(j + 1)];
    // Both levels from the raw copy, like the reflectances they are judged with.
    const bool merge = a.type == kEventReflective && b.type == kEventReflective &&
                       std::fabs(b.reflectance) - std::fabs(a.reflectance) > kPairReflectanceGap &&
                       static_cast<std::int64_t>(b.markers[0]) - a.markers[3] < k &&
                       LevelAt(raw, b.markers[4]) < LevelAt(raw, a.markers[0]) + kPairLevelGap;
    if (!merge) {
      ++j;
      continue;
    }
    if (b.endFlag == kEndFlag) a.endFlag = kEndFlag;
    a.markers[2] = b.markers[2];
    a.markers[3] = b.markers[3];
    std::copy(events.begin() + j + 2, events.begin() + count, events.begin() + j + 1);
    --count;
  }
  return count;
}

namespace {

// Whether the trace reads event i as a step over its own pulse length, with its sign, between the
// events around it and standing out of the pulse noise there as far as the step scan requires.
bool ReadsAsStep(std::span<const TracePoint> raw, std::span<const AnalysisEvent> events, int count, int i,
                 int pulseSamples) {
  const AnalysisEvent& event = events[static_cast<std::size_t>(i)];
  const int first = i > 0 ? events[static_cast<std::size_t>(i - 1)].endIndex : 0;
  const int last = i + 1 < count ? events[static_cast<std::size_t>(i + 1)].startIndex : static_cast<int>(raw.size());
  const double step = StepOverPulses(raw, event.sampleIndex, pulseSamples, first, last);
  const double noise = std::max(PulseNoiseAt(raw, event.sampleIndex, pulseSamples, first, last), kLeastStepSigmaDb);
  return step * event.loss > 0.0 && std::fabs(step) >= kStepStandOutSigmas * noise;
}

}  // namespace

int DropShortRangeNonReflective(std::span<const TracePoint> points, std::span<const TracePoint> raw,
                                std::span<AnalysisEvent> events, int count, const AnalysisParams& params,
                                int pulseSamples) {
  if (!(params.range < kShortRangeKm) || params.pulseWidth <= kShortRangeMinPulseNs || points.size() < 2) {
    return count;
  }
  const double spacingMetres = SampleSpacing(points) * 1000.0;
  const int k2 = std::max(lumivane::TruncToInt32(params.pulseWidth * 8.0 / 10.0 / spacingMetres), 4);
  // A window that starts late says the trace bends rather than steps there; where the noise kept
  // the slope search going past a step, the trace itself still shows the step across its pulse.
  std::vector<char> keep(static_cast<std::size_t>(std::max(count, 0)), 1);
  for (int i = 0; i < count; ++i) {
    const AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    const bool late = e.type == kEventNonReflective && e.endFlag != kEndFlag &&
                      static_cast<std::int64_t>(e.markers[2]) > static_cast<std::int64_t>(e.sampleIndex) + k2;
    if (late && !ReadsAsStep(raw, events, count, i, pulseSamples)) keep[static_cast<std::size_t>(i)] = 0;
  }
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    if (keep[static_cast<std::size_t>(i)]) events[static_cast<std::size_t>(kept++)] = events[static_cast<std::size_t>(i)];
  }
  return kept;
}

int ApplyEndResults(std::span<const AnalysisEvent> events, int count, AnalysisParams& params) {
  for (int i = 0; i < count; ++i) {
    const AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    if (e.endFlag != kEndFlag) continue;
    params.endLossResult = lumivane::RoundToInt32(e.cumulativeLoss * 1000.0);
    params.endPositionResult = lumivane::TruncToInt32(e.position * 1000.0);
    return params.cutAfterEnd != 0 ? i + 1 : count;
  }
  return count;
}

namespace {

// Sums of a stretch of samples, distances counted from `origin`, from which lines through it and the
// residuals of it from any line follow without reading it again.
struct StretchSums {
  double n = 0.0, x = 0.0, y = 0.0, xx = 0.0, xy = 0.0, yy = 0.0;

  void Add(double dx, double level) {
    n += 1.0;
    x += dx;
    y += level;
    xx += dx * dx;
    xy += dx * level;
    yy += level * level;
  }
  StretchSums operator+(const StretchSums& o) const {
    return {n + o.n, x + o.x, y + o.y, xx + o.xx, xy + o.xy, yy + o.yy};
  }
  // The least-squares line level = intercept + slope * dx; flat through the mean without spread in x.
  void Line(double& slope, double& intercept) const {
    const double d = n * xx - x * x;
    slope = d > 0.0 ? (n * xy - x * y) / d : 0.0;
    intercept = (y - slope * x) / n;
  }
  // The mean residual from a line, and the residuals' scatter about that mean.
  void Residuals(double slope, double intercept, double& mean, double& spread) const {
    mean = (y - intercept * n - slope * x) / n;
    const double squares = yy - 2.0 * intercept * y - 2.0 * slope * xy + intercept * intercept * n +
                           2.0 * intercept * slope * x + slope * slope * xx;
    spread = std::sqrt(std::max(squares / n - mean * mean, 0.0));
  }
};

// The slope of the fibre over samples [first, last]: the line through all of them, unless the first
// quarter departs from the line through the rest (the tail a reflection in front leaves, which a
// receiver takes tens of metres to recover from whatever the pulse); then the line through the rest.
double SectionFibreSlope(std::span<const TracePoint> raw, int first, int last, int pulse) {
  const int quarter = (last - first + 1) / 4;
  const int rest = first + quarter;
  const double origin = DistanceAt(raw, first);
  StretchSums front, behind;
  const auto add = [origin](StretchSums& sums, const TracePoint& sample) {
    sums.Add(sample.distance - origin, sample.level);
  };
  if (first >= 0 && static_cast<std::size_t>(last) < raw.size()) {
    // The quarter's sums run beside the rest's, each adding its own samples in order: neither
    // waits for the other's additions.
    const TracePoint* quarterSamples = raw.data() + first;
    const TracePoint* restSamples = raw.data() + rest;
    for (int k = 0; k < quarter; ++k) {
      add(front, quarterSamples[k]);
      add(behind, restSamples[k]);
    }
    for (int k = quarter; k <= last - rest; ++k) add(behind, restSamples[k]);
  } else {
    ForEachSample(raw, first, static_cast<long long>(last) + 1, [&](long long i, const TracePoint& sample) {
      add(i < rest ? front : behind, sample);
    });
  }
  double slope = 0.0, intercept = 0.0;
  if (quarter >= std::max(pulse, kMinSectionFitSamples)) {
    behind.Line(slope, intercept);
    double mean = 0.0, spread = 0.0;
    behind.Residuals(slope, intercept, mean, spread);
    // The noise of a mean over the quarter: the rest's scatter about its line, counted once per pulse
    // length (the receiver correlates its noise over a pulse).
    const double noise = spread / std::sqrt(std::max(1.0, static_cast<double>(quarter) / pulse));
    double departure = 0.0;
    front.Residuals(slope, intercept, departure, spread);
    if (std::fabs(departure) > kTailDepartureSigmas * noise) return slope;
  }
  (front + behind).Line(slope, intercept);
  return slope;
}

}  // namespace

void ComputeSectionAttenuations(std::span<const TracePoint> raw, std::span<AnalysisEvent> events, int count,
                                int pulseSamples, float backscatterSlope, double wavelength) {
  if (count <= 0) return;
  events[0].position = 0.0f;
  if (raw.empty()) return;
  const int pulse = std::max(pulseSamples, 1);
  // The sections that read a fibre line, and the fibre they read together, weighted by their length.
  std::vector<bool> read(static_cast<std::size_t>(count), false);
  double slopeSum = 0.0, lengthSum = 0.0;
  for (int i = 1; i < count; ++i) {
    AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    const AnalysisEvent& before = events[static_cast<std::size_t>(i - 1)];
    // The fibre runs from behind the reflection or step in front to where this event's pulse meets it.
    const int from = std::max({before.sampleIndex, before.endIndex, before.peakIndex});
    const int to = std::min(e.sampleIndex, e.startIndex);
    // Two events on one sample (an end inserted beside an event) have no section between them.
    e.attenuation = 0.0f;
    if (to <= from) continue;
    const int first = from + std::max(kSectionDeadZonePulses * pulse, kMinSectionFitSamples);
    const int last = to - pulse;
    if (last - first + 1 < std::max(kMinSectionFitPulses * pulse, kMinSectionFitSamples)) continue;
    const double attenuation = -SectionFibreSlope(raw, first, last, pulse);
    // Fibre never gains and no fibre loses several times what its band does: such a line runs over
    // something else (a reflection's rise read as two steps, a short stretch of noise).
    if (!(attenuation >= 0.0 && attenuation <= kSteepestFibreFactor * BandDefaultAttenuation(wavelength))) continue;
    e.attenuation = static_cast<float>(attenuation);
    read[static_cast<std::size_t>(i)] = true;
    const double length = DistanceAt(raw, last) - DistanceAt(raw, first);
    slopeSum += attenuation * length;
    lengthSum += length;
  }
  // A section without a line of its own loses what the trace's other fibre does.
  const double fibre = lengthSum > 0.0 ? slopeSum / lengthSum : -backscatterSlope;
  for (int i = 1; i < count; ++i) {
    AnalysisEvent& e = events[static_cast<std::size_t>(i)];
    const AnalysisEvent& before = events[static_cast<std::size_t>(i - 1)];
    const bool section = std::min(e.sampleIndex, e.startIndex) > std::max({before.sampleIndex, before.endIndex, before.peakIndex});
    if (section && !read[static_cast<std::size_t>(i)] && std::isfinite(fibre)) e.attenuation = static_cast<float>(fibre);
  }
}
