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
// An instrument may place a step this many pulse lengths off where the trace shows it.
constexpr int kShownReachPulses = 4;
// A step the trace shows there is the listed one where neither loss exceeds the other this many
// times: instruments read a step over their own lines and scales.
constexpr double kAlikeRatio = 3.0;
// Pulse lengths the receiver may take to settle behind a step, and the longest line read each side
// of it: further off, the fibre's slow wander outweighs the noise the line averages away.
constexpr int kSettlePulses = 8;
constexpr int kLinePulses = 40;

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

// The fibre around `listed` as the scan reads it, clear of the standing events on either side.
StretchReadings ReadAround(const TraceSamples& trace, const ListedEvent& listed, const std::vector<ListedEvent>& stored,
                           const std::vector<ListedEvent>& found, int apart) {
  const int p = std::max(1, trace.pulseSamples);
  const int count = static_cast<int>(trace.points.size());
  const auto [previous, next] = StandingAround(listed.sample, apart, stored, found, count);
  const int first = previous < 0 ? 0 : previous + std::max(kTailPulses * p, kLeastTailSamples);
  const int last = next >= count ? count : next - kFrontPulses * p;
  StepScanBuffers buffers;
  const std::array<int, 1> place{listed.sample};
  return ReadStretch(trace.points, first, last, p, {}, place, 0.0, buffers);
}

// The scanned step with the listed loss's sign that lies at the listed place, if any.
const ScannedStep* FoundAtPlace(const StretchReadings& readings, const ListedEvent& listed, int p) {
  const auto step = std::find_if(readings.steps.begin(), readings.steps.end(), [&](const ScannedStep& s) {
    return std::abs(s.at - listed.sample) < p + LeastPlaceWindow(p) && SameSign(s.loss, listed.loss);
  });
  return step == readings.steps.end() ? nullptr : &*step;
}

// Of the scanned steps near the listed place and of about its loss, the one closest to it in size.
const ScannedStep* ClosestNear(const StretchReadings& readings, const ListedEvent& listed, int p) {
  const ScannedStep* closest = nullptr;
  for (const ScannedStep& s : readings.steps) {
    const double larger = std::max(std::fabs(s.loss), std::fabs(double{listed.loss}));
    const double smaller = std::min(std::fabs(s.loss), std::fabs(double{listed.loss}));
    const bool alike = SameSign(s.loss, listed.loss) && larger <= kAlikeRatio * smaller;
    if (std::abs(s.at - listed.sample) > kShownReachPulses * p || !alike) continue;
    if (closest == nullptr || std::fabs(s.loss - listed.loss) < std::fabs(closest->loss - listed.loss)) closest = &s;
  }
  return closest;
}

bool ShowsStep(const TraceSamples& trace, const ListedEvent& listed, const StretchReadings& readings) {
  const int p = std::max(1, trace.pulseSamples);
  const PlaceReading& reading = readings.atPlaces.front();
  switch (reading.kind) {
    case PlaceReading::Kind::Unread:
      return true;
    case PlaceReading::Kind::StepFound:
      return FoundAtPlace(readings, listed, p) != nullptr;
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
  const int count = static_cast<int>(trace.points.size());
  const bool step = ShowsStep(trace, listed, ReadAround(trace, listed, stored, found, apart));
  if (!StandsAlone(listed)) return step;
  return step || ShowsPeak(trace, listed, StandingAround(listed.sample, apart, stored, found, count)[0]);
}

ShownStep StepShownAt(const TraceSamples& trace, const ListedEvent& listed, const std::vector<ListedEvent>& stored,
                      const std::vector<ListedEvent>& found, int apart) {
  const int p = std::max(1, trace.pulseSamples);
  const int count = static_cast<int>(trace.points.size());
  const ShownStep asListed{listed.sample, listed.loss};
  // Beside a reflection the trace shows its peak and fall, no step to read.
  for (const auto* list : {&stored, &found}) {
    if (std::any_of(list->begin(), list->end(), [&](const ListedEvent& e) {
          return StandsAlone(e) && std::abs(e.sample - listed.sample) <= kShownReachPulses * p;
        })) {
      return asListed;
    }
  }
  const StretchReadings readings = ReadAround(trace, listed, stored, found, apart);
  const PlaceReading& reading = readings.atPlaces.front();
  int at = listed.sample;
  if (reading.kind == PlaceReading::Kind::Read) at = reading.placed.at;
  if (const ScannedStep* step = ClosestNear(readings, listed, p); step != nullptr) at = step->at;
  // The events around it: the analysis's near the listed place, and any where the trace shows it,
  // are this step placed elsewhere.
  int previous = 0, next = count;
  for (const auto* list : {&stored, &found}) {
    const int same = list == &stored ? apart : std::max(apart, kShownReachPulses * p);
    for (const ListedEvent& e : *list) {
      if (std::abs(e.sample - listed.sample) <= same || std::abs(e.sample - at) <= apart) continue;
      if (e.sample < at) previous = std::max(previous, e.sample);
      if (e.sample > at) next = std::min(next, e.sample);
    }
  }
  const int frontLast = at - p;
  const int frontFirst = std::max((previous + at) / 2, frontLast - kLinePulses * p);
  const int backFirst = at + std::min((next - at) / 2, kSettlePulses * p);
  const int backLast = std::min(next - p, backFirst + kLinePulses * p);
  const int leastLine = std::max(2 * p, kLeastTailSamples);
  if (frontLast - frontFirst < leastLine || backLast - backFirst < leastLine) return asListed;
  double frontSlope = 0.0, frontIntercept = 0.0, backSlope = 0.0, backIntercept = 0.0;
  FitLine(trace.points, frontFirst, frontLast, frontSlope, frontIntercept);
  FitLine(trace.points, backFirst, backLast, backSlope, backIntercept);
  const double x = DistanceAt(trace.points, at);
  return {at, (frontSlope * x + frontIntercept) - (backSlope * x + backIntercept)};
}

}  // namespace lumivane::test
