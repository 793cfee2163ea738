#include "analysis/first_section_fibre.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/event_measurements.h"
#include "analysis/section_loss.h"
#include "platform/saturate.h"
#include "trace/least_squares.h"
#include "trace/trace_conversions.h"

namespace {

// The launch's pulse and its trailing edge, in pulse lengths.
constexpr int kTrailingPulses = 2;
// The fewest samples a line of fibre is fitted on.
constexpr int kMinFibreSamples = 10;
// Stretches whose mean advances further from the fibre's advance than this many of its standard
// deviations are not the same fibre.
constexpr double kOffLineSigmas = 3.0;
// The median absolute deviation of normal noise times this is its standard deviation.
constexpr double kMadToSigma = 1.4826;
// The levels are stored in thousandths of a dB: nothing closer than that differs.
constexpr double kStoredLevelStep = 0.001;
// The standard error (dB/km) above which a stretch is too short or too noisy to read a fibre's
// attenuation: fibres differ from one another by hundredths of a dB/km.
constexpr double kReadableAttenuationError = 0.01;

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

double Median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The first run of stretches of `chunk` samples from `a` to `b` that lie on one line: from one
// stretch to the next the mean advances by what the fibre loses over a stretch, within the noise of
// that advance (both read robustly over the whole section, so that the launch's fall, an event the
// table does not list and the receiver's recovery stand out). Stretches at the trace's top are a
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
  const double advance = Median(advances);
  std::vector<double> deviations(advances.size());
  for (std::size_t k = 0; k < advances.size(); ++k) deviations[k] = std::fabs(advances[k] - advance);
  const double tolerance = std::max(kOffLineSigmas * kMadToSigma * Median(deviations), kStoredLevelStep);
  // Whether stretches k and k + 1 lie on the fibre's line.
  const auto joined = [&](std::size_t k) {
    return !saturated[k] && !saturated[k + 1] && std::fabs(advances[k] - advance) <= tolerance;
  };
  for (std::size_t k = 0; k < advances.size(); ++k) {
    if (!joined(k)) continue;
    std::size_t last = k;
    while (last + 1 < advances.size() && joined(last + 1)) ++last;
    return std::pair{a + static_cast<int>(k) * chunk, a + static_cast<int>(last + 2) * chunk - 1};
  }
  return std::nullopt;
}

// The stretch of the first section clear of the launch's pulse and the next event's (`first` ..
// `last`), and its first run of fibre; none where the file has no such event or the stretch is too
// short for a run.
struct FirstSection {
  int last = 0;
  std::pair<int, int> run;
};

std::optional<FirstSection> FindFirstSection(const SorRecord& record, int count, std::span<const double> samples) {
  const int usable = static_cast<int>(std::min<long long>(std::max(count, 0), static_cast<long long>(samples.size())));
  const int nextRow = IsLaunchEvent(0, record) ? 1 : 0;
  if (usable == 0 || StoredKeyEventCount(record.KeyEvents) <= nextRow) return std::nullopt;
  const int start = StartSampleIndex(record, usable);
  const int next = lumivane::ClampIndex(
      TimeToIndex(record.KeyEvents.Events[static_cast<std::size_t>(nextRow)].TimeOfFlight, record), usable);
  // A pulse's time counts its way out and back: on the trace it is half as long.
  const int pulse = std::max(PulseSamples(record) / 2, 1);
  // Behind the launch's pulse and its trailing edge; a stretch in front of the next event, whose
  // pulse the receiver widens.
  const int a = std::max(start + kTrailingPulses * pulse, 0);
  const int b = next - std::max(pulse, kMinFibreSamples);
  if (b - a + 1 < 2 * kMinFibreSamples) return std::nullopt;
  const double top = *std::min_element(samples.begin(), samples.begin() + usable);
  const std::optional<std::pair<int, int>> run = FirstFibreRun(a, b, kMinFibreSamples, samples, top);
  if (!run) return std::nullopt;
  return FirstSection{b, *run};
}

}  // namespace

std::optional<std::pair<int, int>> FirstSectionFibre(const SorRecord& record, int count, std::span<const double> samples) {
  const std::optional<FirstSection> section = FindFirstSection(record, count, samples);
  if (!section) return std::nullopt;
  return section->run;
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
  const std::optional<FirstSection> section = FindFirstSection(record, count, samples);
  if (!section) return std::nullopt;
  // The whole section from where its fibre begins: what it loses per km, whatever it holds.
  const int a = section->run.first;
  const int b = section->last;
  const std::optional<double> attenuation = FittedAttenuation(a, b, record, count, samples);
  const Line line = FitLine(a, b, samples);
  const double kmPerSample =
      DistanceOfTime(IndexToTime(b, record) - static_cast<std::int64_t>(IndexToTime(a, record)), record.FxdParams.GroupIndex) /
      (b - a);
  const double error = line.sxx > 0.0 && kmPerSample > 0.0 ? line.sigma / std::sqrt(line.sxx) / kmPerSample : INFINITY;
  // Fibre only loses; a line that rises, or one that cannot tell hundredths of a dB/km, reads none.
  if (!attenuation || !std::isfinite(*attenuation) || *attenuation < 0.0 || !(error <= kReadableAttenuationError)) {
    return std::nullopt;
  }
  return attenuation;
}
