#include "analysis/first_section_fibre.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/event_measurements.h"
#include "analysis/robust_spread.h"
#include "analysis/section_loss.h"
#include "analysis/step_scan.h"
#include "platform/saturate.h"
#include "trace/least_squares.h"
#include "trace/trace_conversions.h"

namespace {

// The launch's pulse and its trailing edge, in pulse lengths.
constexpr int kTrailingPulses = 2;
// The fewest samples a line of fibre is fitted on.
constexpr int kMinFibreSamples = 10;
// Where the fibre begins, stretches whose mean advances further from the fibre's advance than this
// many of its standard deviations are not the same fibre.
constexpr double kOffLineSigmas = 3.0;
// Once on the fibre, a stretch leaves it by this many: noise alone reaches 3 a few times along a long
// section, where a reflection the table does not list stands out by far more (its step, if any,
// the scan reads).
constexpr double kLeavesLineSigmas = 6.0;
// The levels are stored in thousandths of a dB: nothing closer than that differs.
constexpr double kStoredLevelStep = 0.001;
// The standard error (dB/km) above which a stretch is too short or too noisy to read a fibre's
// attenuation: fibres differ from one another by hundredths of a dB/km, which a reading tells apart
// at two standard errors.
constexpr double kReadableAttenuationError = 0.005;

// Samples a pulse covers on the trace: its time counts its way out and back, so it is half as long.
int TracePulseSamples(const SorRecord& record) { return std::max(PulseSamples(record) / 2, 1); }

struct Line {
  int count = 0;
  double slope = 0.0;
  double intercept = 0.0;
  double sigma = 0.0;  // of the samples about the line
  double sxx = 0.0;

  double At(double x) const { return intercept + slope * x; }
};

Line FitLine(int a, int b, std::span<const double> samples) {
  Line line;
  line.count = b - a + 1;
  double sx = 0.0, sy = 0.0;
  for (int i = a; i <= b; ++i) {
    sx += i;
    sy += samples[static_cast<std::size_t>(i)];
  }
  const double meanX = sx / line.count;
  const double meanY = sy / line.count;
  double sxy = 0.0;
  for (int i = a; i <= b; ++i) {
    const double dx = i - meanX;
    line.sxx += dx * dx;
    sxy += dx * (samples[static_cast<std::size_t>(i)] - meanY);
  }
  line.slope = line.sxx > 0.0 ? sxy / line.sxx : 0.0;
  line.intercept = meanY - line.slope * meanX;
  double residuals = 0.0;
  for (int i = a; i <= b; ++i) {
    const double r = samples[static_cast<std::size_t>(i)] - line.At(i);
    residuals += r * r;
  }
  line.sigma = line.count > 2 ? std::sqrt(residuals / (line.count - 2)) : 0.0;
  return line;
}

// The first run of stretches of `chunk` samples from `a` to `b` that lie on one line: from one
// stretch to the next the mean advances by what the fibre loses over a stretch, within the noise of
// that advance (both read robustly over the whole section, so that the launch's fall, a reflection
// the table does not list and the receiver's recovery stand out). Stretches at the trace's top are a
// saturated receiver and never fibre. The run must hold two stretches at least.
std::optional<std::pair<int, int>> FirstFibreRun(int a, int b, int chunk, std::span<const double> samples, double top) {
  std::vector<double> means;
  std::vector<bool> saturated;
  for (int from = a; from + chunk - 1 <= b; from += chunk) {
    double sum = 0.0;
    bool atTop = false;
    for (int i = from; i < from + chunk; ++i) {
      sum += samples[static_cast<std::size_t>(i)];
      atTop = atTop || samples[static_cast<std::size_t>(i)] <= top;
    }
    means.push_back(sum / chunk);
    saturated.push_back(atTop);
  }
  if (means.size() < 2) return std::nullopt;
  std::vector<double> advances(means.size() - 1);
  for (std::size_t k = 0; k + 1 < means.size(); ++k) advances[k] = means[k + 1] - means[k];
  std::vector<double> ordered = advances;
  const double advance = Median(ordered);
  const double sigma = RobustSigma(advances);
  // Whether stretches k and k + 1 lie on the fibre's line, within `sigmas` of its noise.
  const auto joined = [&](std::size_t k, double sigmas) {
    return !saturated[k] && !saturated[k + 1] &&
           std::fabs(advances[k] - advance) <= std::max(sigmas * sigma, kStoredLevelStep);
  };
  for (std::size_t k = 0; k < advances.size(); ++k) {
    if (!joined(k, kOffLineSigmas)) continue;
    std::size_t last = k;
    while (last + 1 < advances.size() && joined(last + 1, kLeavesLineSigmas)) ++last;
    return std::pair{a + static_cast<int>(k) * chunk, a + static_cast<int>(last + 2) * chunk - 1};
  }
  return std::nullopt;
}

// The plain fibre of the run from `first` to `last`: in front of the first step the scan over it
// finds (a splice or a connector the table may no longer list), a pulse length clear of the step's
// ramp. A step with less fibre in front of it than the scan reads a step over cannot be told from
// the launch's tail (a receiver recovering from saturation reads as one): the fibre begins behind
// its ramp. None where too little is left to fit a line on.
std::optional<std::pair<int, int>> FibreInFrontOfFirstStep(int first, int last, int pulse, const SorRecord& record,
                                                           std::span<const double> samples) {
  const double kmPerSample =
      DistanceOfTime(IndexToTime(1, record) - static_cast<std::int64_t>(IndexToTime(0, record)), record.FxdParams.GroupIndex);
  std::vector<TracePoint> points;
  points.reserve(static_cast<std::size_t>(last - first + 1));
  for (int i = first; i <= last; ++i) {
    // The scan reads levels as power, a loss lowering them.
    points.push_back({static_cast<float>((i - first) * kmPerSample), static_cast<float>(-samples[static_cast<std::size_t>(i)])});
  }
  StepScanBuffers buffers;
  int from = first;
  int to = last;
  for (const ScannedStep& step : ScanSteps(points, 0, static_cast<int>(points.size()), pulse, {}, 0.0, buffers)) {
    const int at = first + step.at;
    if (at - pulse - from >= LeastStepWindow(pulse)) {
      to = at - pulse;
      break;
    }
    from = at + pulse;
  }
  if (to - from + 1 < 2 * kMinFibreSamples) return std::nullopt;
  return std::pair{from, to};
}

}  // namespace

std::optional<std::pair<int, int>> FirstSectionFibre(const SorRecord& record, int count, std::span<const double> samples) {
  const int usable = static_cast<int>(std::min<long long>(std::max(count, 0), static_cast<long long>(samples.size())));
  const int nextRow = FirstRowBehindLaunch(record);
  if (usable == 0 || StoredKeyEventCount(record.KeyEvents) <= nextRow) return std::nullopt;
  const int start = StartSampleIndex(record, usable);
  const int next = lumivane::ClampIndex(
      TimeToIndex(record.KeyEvents.Events[static_cast<std::size_t>(nextRow)].TimeOfFlight, record), usable);
  const int pulse = TracePulseSamples(record);
  // Behind the launch's pulse and its trailing edge; a stretch in front of the next event, whose
  // pulse the receiver widens.
  const int a = std::max(start + kTrailingPulses * pulse, 0);
  const int b = next - std::max(pulse, kMinFibreSamples);
  if (b - a + 1 < 2 * kMinFibreSamples) return std::nullopt;
  const double top = *std::min_element(samples.begin(), samples.begin() + usable);
  const std::optional<std::pair<int, int>> run = FirstFibreRun(a, b, kMinFibreSamples, samples, top);
  if (!run) return std::nullopt;
  // A run that stops short of the next event's pulse stops at a feature the stretches tell apart (a
  // reflection, a large step): the receiver spreads it over a pulse length in front.
  const bool stopsShort = run->second + kMinFibreSamples <= b;
  const int last = stopsShort ? run->second - pulse : b;
  if (last - run->first + 1 < 2 * kMinFibreSamples) return std::nullopt;
  return FibreInFrontOfFirstStep(run->first, last, pulse, record, samples);
}

std::optional<double> FittedAttenuation(int a, int b, const SorRecord& record, int count, std::span<const double> samples) {
  const std::int64_t span = static_cast<std::int64_t>(IndexToTime(b, record)) - IndexToTime(a, record);
  if (b <= a || span <= 0 || span > INT32_MAX) return std::nullopt;
  const double lengthKm = DistanceOfTime(static_cast<std::int32_t>(span), record.FxdParams.GroupIndex);
  const float atA = LeastSquaresValueAt(a, b, a, count, samples);
  const float atB = LeastSquaresValueAt(a, b, b, count, samples);
  if (!(lengthKm > 0.0) || atA == kMissingValue || atB == kMissingValue) return std::nullopt;
  return (atB - atA) / lengthKm;
}

std::optional<double> FirstSectionAttenuation(const SorRecord& record, int count, std::span<const double> samples) {
  const std::optional<std::pair<int, int>> fibre = FirstSectionFibre(record, count, samples);
  if (!fibre) return std::nullopt;
  const auto [a, b] = *fibre;
  const std::int64_t span = static_cast<std::int64_t>(IndexToTime(b, record)) - IndexToTime(a, record);
  if (span <= 0 || span > INT32_MAX) return std::nullopt;
  const double kmPerSample = DistanceOfTime(static_cast<std::int32_t>(span), record.FxdParams.GroupIndex) / (b - a);
  const Line line = FitLine(a, b, samples);
  if (!(kmPerSample > 0.0) || !(line.sxx > 0.0)) return std::nullopt;
  const double attenuation = line.slope / kmPerSample;
  // The receiver's noise runs over a pulse length: a line's error is as over one sample a pulse.
  const double pulse = TracePulseSamples(record);
  const double error = line.sigma * std::sqrt(pulse / line.sxx) / kmPerSample;
  // Fibre only loses; a line that rises, or one that cannot tell hundredths of a dB/km, reads none.
  if (!std::isfinite(attenuation) || attenuation < 0.0 || !(error <= kReadableAttenuationError)) return std::nullopt;
  return attenuation;
}
