#include "shown_events.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "analysis/analysis_terms.h"
#include "analysis/line_fit.h"
#include "analysis/step_scan.h"

namespace lumivane::test {
namespace {

// A step is shown where it stands out of the noise the scan reads with it by this many times:
// noise alone reaches it about once in a few hundred places.
constexpr double kShownSigmas = 3.0;
// A reflection shows a peak of this size over the line in front of it.
constexpr double kShownPeakDb = 0.3;
// Pulse lengths a reflection's fall and the receiver's recovery behind it take, and that the
// fibre read in front of an event keeps clear of it.
constexpr int kTailPulses = 3;
constexpr int kFrontPulses = 1;
constexpr int kLeastTailSamples = 10;
// The line in front of a reflection is read over this many pulse lengths.
constexpr int kPeakLinePulses = 8;

bool StandsAlone(const ListedEvent& e) { return e.type != kEventNonReflective; }

// The samples of the standing events nearest `k` on either side, among both lists, but those within
// `apart` of it (the same event).
std::array<int, 2> StandingAround(int k, int apart, const std::vector<ListedEvent>& a,
                                  const std::vector<ListedEvent>& b, int count) {
  int previous = -1, next = count;
  for (const auto* list : {&a, &b}) {
    for (const ListedEvent& e : *list) {
      if (!StandsAlone(e) && e.type != kEventLaunch) continue;
      if (e.sample < k - apart) previous = std::max(previous, e.sample);
      if (e.sample > k + apart) next = std::min(next, e.sample);
    }
  }
  return {previous, next};
}

bool SameSign(double a, double b) { return (a > 0.0) == (b > 0.0); }

bool ShowsStep(const TraceSamples& trace, const ListedEvent& listed, int first, int last) {
  const int p = std::max(1, trace.pulseSamples);
  StepScanBuffers buffers;
  const std::array<int, 1> place{listed.sample};
  const StretchReadings readings = ReadStretch(trace.points, first, last, p, {}, place, 0.0, buffers);
  const PlaceReading& reading = readings.atPlaces.front();
  switch (reading.kind) {
    case PlaceReading::Kind::Unread:
      return true;
    case PlaceReading::Kind::StepFound:
      return std::any_of(readings.steps.begin(), readings.steps.end(), [&](const ScannedStep& step) {
        return std::abs(step.at - listed.sample) < p + LeastPlaceWindow(p) && SameSign(step.loss, listed.loss);
      });
    case PlaceReading::Kind::Read:
      break;
  }
  const ScannedStep& step = reading.atPlace;
  return SameSign(step.loss, listed.loss) && std::fabs(step.loss) >= kShownSigmas * step.sigma;
}

bool ShowsPeak(const TraceSamples& trace, const ListedEvent& listed, int previous) {
  const int p = std::max(1, trace.pulseSamples);
  const int count = static_cast<int>(trace.points.size());
  const int guard = 2 * p + 2;
  const int lineLast = listed.sample - guard;
  const int lineFirst = std::max(lineLast - kPeakLinePulses * p, previous + guard);
  if (lineLast - lineFirst < 2 || lineFirst < 0) return false;
  double slope = 0.0, intercept = 0.0;
  FitLine(trace.points, lineFirst, lineLast, slope, intercept);
  const double before = slope * DistanceAt(trace.points, listed.sample) + intercept;
  double highest = -1e9;
  for (int i = std::max(0, listed.sample - p); i <= std::min(count - 1, listed.sample + 3 * p + 2); ++i) {
    highest = std::max(highest, static_cast<double>(LevelAt(trace.points, i)));
  }
  return highest - before >= kShownPeakDb;
}

}  // namespace

bool ShowsEvent(const TraceSamples& trace, const ListedEvent& listed, const std::vector<ListedEvent>& stored,
                const std::vector<ListedEvent>& found, int apart) {
  const int p = std::max(1, trace.pulseSamples);
  const int count = static_cast<int>(trace.points.size());
  const auto [previous, next] = StandingAround(listed.sample, apart, stored, found, count);
  const int first = previous < 0 ? 0 : previous + std::max(kTailPulses * p, kLeastTailSamples);
  const int last = next >= count ? count : next - kFrontPulses * p;
  const bool step = ShowsStep(trace, listed, first, last);
  if (!StandsAlone(listed)) return step;
  return step || ShowsPeak(trace, listed, previous);
}

}  // namespace lumivane::test
