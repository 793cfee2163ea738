/*
 * Runs the analysis of one trace and returns its events. AnalyzeTrace rejects traces with too few
 * samples or a bad spacing, shifts every level by FindLevelShift, runs Analyze and then undoes the
 * shift on the points and on the events' levels. Analyze resets the scratch and builds a Run,
 * which carries the points, parameters, scratch buffers and running counters from stage to stage.
 * It calls FindCandidates, MeasureNoise, AssembleEvents and FilterEvents in that order, then
 * applies the final passes and copies the events out. Each stage reads and rewrites candidateCount
 * or eventCount, so each later stage works on the list the earlier one left.
 */
#include "analysis/analysis_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/analysis_terms.h"
#include "analysis/backscatter_estimate.h"
#include "analysis/event_filters.h"
#include "analysis/event_levels.h"
#include "analysis/event_loss.h"
#include "analysis/fall_into_noise.h"
#include "analysis/ghosts_and_end.h"
#include "analysis/level_shift.h"
#include "analysis/noise_start.h"
#include "analysis/physical_events.h"
#include "analysis/pipeline_steps.h"
#include "analysis/reflectance.h"
#include "analysis/reflective_detection.h"
#include "analysis/slope_change_detection.h"
#include "analysis/step_reconciliation.h"
#include "analysis/trace_smoothing.h"
#include "analysis/weak_reflections.h"
#include "platform/saturate.h"

namespace {

// The detection smoother runs kDetectionPasses passes of this window over a copy of the trace,
// used only by DetectReflectiveCandidates.
constexpr int kDetectionWindow = 21;  // samples of the detection smoother
constexpr int kDetectionPasses = 5;
constexpr int kGapPasses = 5;
constexpr int kQuietGapPasses = 20;   // behind the first window with visible noise
constexpr int kNoisyGapPasses = 30;   // behind the first window with strong noise
// Used only by Run::ShortLink, together with the pulse limits below: a trace whose last sample
// lies at 10.5 km gets ShiftNonReflectiveStart at 30 ns or less, and AdjustLossIndex at 300 ns or
// less.
constexpr double kShortLinkKm = 11.0;
constexpr int kShortPulseNs = 30;
constexpr int kMediumPulseNs = 300;

// Everything one run works on.
struct Run {
  // Mutable, so the gap smoothing writes into the caller's samples; AnalyzeTrace shifts the levels
  // back afterwards.
  std::span<TracePoint> points;
  AnalysisParams& params;
  AnalysisScratch& scratch;
  // The sample count as an int. Analyze is reached only after Analysable has read points[10], so n
  // - 1 in ShortLink is a valid index.
  int n;
  int noiseStart = 0;
  // A float copy of scratch.noiseReference. Most stages are handed this copy, while LaunchLevel
  // reads the double.
  float reference = 0.0f;
  float backscatterSlope = 0.0f;
  float backscatterIntercept = 0.0f;
  bool launchWithoutReflection = false;
  // The number of real entries in the candidate list. The entry at this index is the sentinel that
  // PlaceSentinel writes.
  int candidateCount = 0;
  int eventCount = 0;
  std::vector<AnalysisEvent> weakReflections{};  // dropped by the reflection threshold
  WindowLines lossLines{};  // over the trace as the losses and filters read it, once its smoothing is done

  // A const view of the same mutable array, so stages that read through it see whatever the
  // smoothing has written to the points.
  std::span<const TracePoint> Points() const { return {points.data(), points.size()}; }
  // What this returns depends on when it is read. During detection it holds the smoothed copy, and
  // after the refill in FindCandidates it holds the points as they stood before the gap smoothing.
  std::span<const TracePoint> Raw() const { return scratch.workCopy; }
  std::span<AnalysisEvent> Events() { return scratch.events; }
  ReflectiveCandidateList& Candidates() { return scratch.reflectiveCandidates; }
  double Wavelength() const { return params.wavelength; }
  int PulseWidth() const { return params.pulseWidth; }
  int PulseSamples() const { return ::PulseSamples(Points(), params.pulseWidth); }
  bool ShortLink() const { return points[static_cast<std::size_t>(n - 1)].distance < kShortLinkKm; }
};

// Writes the entry at index candidateCount, one past the last candidate, so loops that read c[i +
// 1] for the last candidate find a start at `start`. Callers clamp the count before each call.
void PlaceSentinel(Run& run, int start) {
  ReflectiveCandidate& sentinel = run.Candidates()[static_cast<std::size_t>(run.candidateCount)];
  sentinel = ReflectiveCandidate{1, start, start, start, static_cast<float>(DistanceAt(run.Points(), start))};
}

// Noise start, backscatter line and the reflective candidates.
void FindCandidates(Run& run) {
  AnalysisScratch& s = run.scratch;
  // The reference is computed afresh for each run, with no input from the trace, and stored both
  // as a double and as a float.
  s.noiseReference = ComputeNoiseReference();
  run.reference = static_cast<float>(s.noiseReference);
  FindNoiseStart(run.Points(), run.noiseStart, s.noiseReference, run.params);

  // The first use of workCopy: a copy of the points smoothed for detection only.
  s.workCopy.assign(run.points.begin(), run.points.end());
  SmoothTrace(s.workCopy, 0, run.n - 1, kDetectionPasses, kDetectionWindow, s.smoothing);
  EstimateBackscatterSlope(run.Points(), 0, run.noiseStart, run.backscatterSlope, run.backscatterIntercept,
                           run.Wavelength(), s.noiseReference, s.slopeVotes);

  ReflectiveCandidateList& c = run.Candidates();
  DetectReflectiveCandidates(run.Points(), s.workCopy, c, run.candidateCount, run.reference, run.noiseStart,
                             run.PulseWidth(), run.params);
  // The count comes back through a reference from detection, so it is clamped before any later
  // step indexes the list with it.
  run.candidateCount = std::clamp(run.candidateCount, 0, kMaxReflectiveCandidates);
  run.candidateCount = InsertLaunchCandidate(c, run.candidateCount, run.Points(), run.PulseWidth(),
                                            run.params.dataSpacing);
  run.candidateCount = AbsorbWeakCandidates(c, run.candidateCount, run.Points(), run.PulseWidth(), run.reference);
  run.candidateCount = MergeDeadZoneCandidates(c, run.candidateCount, run.Points(), run.PulseWidth());

  // Refills the copy from the unsmoothed points, which discards the detection smoothing. From here
  // on, Raw() returns this copy.
  s.workCopy.assign(run.points.begin(), run.points.end());
  // Without any candidate the list still gets one entry at sample 0, so c[0] exists for the launch
  // steps below.
  if (run.candidateCount < 1) {
    c[0] = ReflectiveCandidate{0, 0, 3, 3, run.points[0].distance};
    run.candidateCount = 1;
  }
  // With the sentinel at the last sample, the gap smoothing receives candidateCount + 1 entries
  // and so also covers the stretch from the last candidate to the end of the trace.
  PlaceSentinel(run, run.n - 1);
  s.slopes.resize(static_cast<std::size_t>(run.n));
  SmoothBetweenCandidates(run.points, 0, run.n - 1, s.slopes, kGapPasses, c, run.candidateCount + 1, s.smoothing);
  // The sentinel moves to the noise start for the end searches that follow. It is placed again
  // after the filters below have changed the count.
  PlaceSentinel(run, run.noiseStart);

  FindReflectiveEnds(run.Points(), c, run.candidateCount, run.reference, run.noiseStart, run.Raw(),
                     run.PulseWidth(), run.Wavelength(), run.backscatterSlope);
  run.launchWithoutReflection =
      EndLaunchWithoutReflection(c, run.candidateCount, run.Points(), run.PulseWidth(), run.backscatterSlope);
  FindLaunchPeak(c[0], run.Raw());
  run.candidateCount = FilterReflectiveCandidates(c, run.candidateCount, run.Points(), run.Raw(), run.reference);
  run.candidateCount = AnchorLaunchCandidate(c, run.candidateCount, run.Raw());
  run.candidateCount = MergeNoiseFloorCandidates(c, run.candidateCount, run.Raw(), run.noiseStart, run.reference);
  run.candidateCount = MergeDeadZoneCandidates(c, run.candidateCount, run.Points(), run.PulseWidth());
  run.candidateCount = std::clamp(run.candidateCount, 0, kMaxReflectiveCandidates);
  PlaceSentinel(run, run.noiseStart);
}

// The smoothing residual per window, and more smoothing where noise shows.
void MeasureNoise(Run& run) {
  // The onsets are sample indices where the per-window residual first shows visible or strong
  // noise.
  const NoiseOnsets onsets = MeasureNoiseWindows(run.Points(), run.Raw(), run.scratch.noiseWindows);
  // The slopes keep the values of the first gap smoothing: detection reads the trace's shape, not
  // the extra smoothing of its noisy tail.
  if (onsets.quiet > run.scratch.noiseWindows.windowLength) {
    SmoothBetweenCandidates(run.points, onsets.quiet, run.n - 1, {}, kQuietGapPasses, run.Candidates(),
                            run.candidateCount, run.scratch.smoothing);
  }
  if (onsets.noisy > onsets.quiet) {
    SmoothBetweenCandidates(run.points, onsets.noisy, run.n - 1, {}, kNoisyGapPasses, run.Candidates(),
                            run.candidateCount, run.scratch.smoothing);
  }
}

void RecomputeLosses(Run& run) {
  ComputeEventLoss(run.Points(), run.Events(), run.eventCount, run.backscatterSlope, run.Wavelength(), run.lossLines);
}

// Slope changes, the event list, windows, losses and reflectances.
void AssembleEvents(Run& run) {
  AnalysisScratch& s = run.scratch;
  ReflectiveCandidateList& c = run.Candidates();
  // The reflection that drops the trace into the noise, if any, and where its fall ends: nothing
  // behind it is searched for slope changes.
  std::optional<std::pair<int, int>> fall;
  // The number of slope changes stored so far. Each detection call gets only the free tail of the
  // buffer, and its result is added to this count.
  int found = 0;
  for (int i = 0; i < run.candidateCount; ++i) {
    // A candidate whose end lies at or beyond the noise start opens no gap to search.
    if (c[static_cast<std::size_t>(i)].end >= run.noiseStart) continue;
    // For the last candidate, i + 1 is the sentinel placed at noiseStart, so the gap ends at the
    // noise start.
    const int next = c[static_cast<std::size_t>(i + 1)].start;
    const int to = next < run.noiseStart ? next : run.noiseStart;
    // The launch candidate (i == 0) is never tested as the fall into the noise.
    if (i > 0) {
      const ReflectiveCandidate& candidate = c[static_cast<std::size_t>(i)];
      const std::optional<int> bottom = FallIntoNoise(run.Points(), candidate.start, candidate.end, to,
                                                      run.backscatterSlope, run.params.endThreshold, run.PulseSamples());
      if (bottom) {
        fall = {candidate.start, *bottom};
        // Stops the search, so no gap at or after this reflection is searched for slope changes.
        break;
      }
    }
    const std::span<SlopeChangeCandidate> free = std::span(s.slopeChanges).subspan(static_cast<std::size_t>(found));
    found += DetectSlopeChanges(run.Points(), c[static_cast<std::size_t>(i)].end, to, free, s.slopes,
                                run.backscatterSlope, found, run.Wavelength(), run.PulseWidth(), run.reference,
                                s.noiseWindows);
    // Keeps the next subspan offset inside the buffer that ResetScratch filled to
    // kMaxSlopeChangeCandidates.
    found = std::clamp(found, 0, kMaxSlopeChangeCandidates);
  }
  const std::span<const SlopeChangeCandidate> changes(s.slopeChanges.data(), static_cast<std::size_t>(found));
  run.eventCount = BuildEventList(run.Points(), c, run.candidateCount, changes, run.Events());
  for (int i = 0; i < run.eventCount; ++i) run.Events()[static_cast<std::size_t>(i)].endFlag = 0;

  const float bs = run.backscatterSlope;
  EstimatePreliminaryLoss(run.Points(), run.Events(), run.eventCount, bs, run.Wavelength());
  RefineNonReflectiveStart(run.Points(), run.Events(), run.eventCount, run.params);
  SetLsaMarkers(run.Points(), run.Events(), run.eventCount);
  if (fall) MeasureOverFall(run.Events(), run.eventCount, fall->first, fall->second, run.PulseSamples(), run.n);
  if (run.ShortLink() && run.PulseWidth() <= kShortPulseNs) {
    ShiftNonReflectiveStart(run.Points(), run.Events(), run.eventCount, bs, run.reference, run.params);
  }
  EstimatePreliminaryLoss(run.Points(), run.Events(), run.eventCount, bs, run.Wavelength());

  // Refills lossLines as well as the losses. The filters later read those lines, so each step that
  // changes the events is followed by this call.
  RecomputeLosses(run);
  if (run.eventCount > 0) {
    run.Events()[0].level = LaunchLevel(run.Points(), run.Events()[0], run.eventCount, run.scratch.noiseReference,
                                        run.backscatterIntercept);
  }
  run.eventCount = MergeCloseReflections(run.Raw(), run.Events(), run.eventCount);
  ComputeReflectance(run.Raw(), run.Events(), run.eventCount, run.params);
  // Backscatter at a zero inside the fibre would read as a weak reflection that is not there.
  if (run.launchWithoutReflection && run.eventCount > 0) run.Events()[0].reflectance = kNoValue;
  RecomputeLosses(run);
}

// The filters, ghosts and the end of the fibre.
void FilterEvents(Run& run) {
  const std::span<AnalysisEvent> ev = run.Events();
  const AnalysisParams& p = run.params;
  const NoiseWindowTable& noise = run.scratch.noiseWindows;
  const float bs = run.backscatterSlope;
  const float r = run.reference;
  int& count = run.eventCount;

  count = MergeAdjacentNonReflective(ev, count, run.Points(), run.Raw(), r);
  RecomputeLosses(run);
  count = ApplySpliceThresholdQuick(ev, count, run.Points(), p.nonReflectionThreshold, r, noise);
  // A filter position of 0 means that nothing is dropped by position.
  if (p.filterPosition != 0) count = DropAtFilterPosition(ev, count, p.filterPosition);
  count = ApplySpliceThreshold(ev, count, run.Points(), bs, p.nonReflectionThreshold, r, noise, run.lossLines);
  count = RefineLossAndNoiseCheck(ev, count, run.Points(), bs, r, noise, run.lossLines);
  count = MergeSplitSteps(ev, count, run.PulseSamples());
  RecomputeLosses(run);
  count = DropLossBelowNoiseCap(ev, count, run.Raw());
  count = DropLossBelowFitNoise(ev, count, run.Points(), run.Raw(), bs, run.Wavelength());
  count = DropLossWithinPulseNoise(ev, count, run.Raw(), run.PulseSamples());
  count = MergeReflectionRiseAndFall(ev, count, run.PulseSamples());
  RecomputeLosses(run);
  count = AbsorbReflectionTail(ev, count, run.Raw(), bs, r, run.Wavelength(), run.PulseWidth());
  count = DropSpliceBeforeReflection(ev, count, run.Raw(), bs, run.Wavelength(), r);
  RecomputeLosses(run);

  const AnalysisContext context{run.Raw(), run.Points(), bs, run.backscatterIntercept, run.noiseStart, run.n, r};
  MarkGhosts(context, p, ev, count);
  count = DropNonReflectiveAfterReflection(context, p, ev, count, run.lossLines);
  count = ResolveGhosts(context, p, ev, count);
  count = DropNoiseOnlyEvents(run.Raw(), ev, count, run.noiseStart);
  // DetectEnd's result is added to the count, not taken as the new count.
  count += DetectEnd(context, p, ev, count);

  // The dropped reflections are kept in run.weakReflections, and Analyze hands them to
  // FoldWeakReflections.
  count = ApplyReflectionThreshold(ev, count, p.reflectionThreshold, &run.weakReflections);
  RecomputeLosses(run);
  count = DropCrossingSections(ev, count, run.Points(), run.noiseStart, run.lossLines);
  count = RefineLossAndNoiseCheck(ev, count, run.Points(), bs, r, noise, run.lossLines);
  RecomputeLosses(run);
  // The long-range splice threshold runs before and after RefineNonReflectiveStart, so events
  // whose start moved are tested again.
  count = ApplySpliceThresholdLongRange(ev, count, run.Points(), r, p);
  RefineNonReflectiveStart(run.Points(), ev, count, p);
  count = ApplySpliceThresholdLongRange(ev, count, run.Points(), r, p);
  if (run.ShortLink() && run.PulseWidth() <= kMediumPulseNs) AdjustLossIndex(ev, count, run.Raw(), p, r);
  AdjustGainIndex(ev, count, run.Raw(), p);
}

// The single result used when analysis is impossible or its storage runs out: a launch at the
// level of sample 0, or level 0 for an empty trace. The caller must supply at least one event
// slot, which AnalyzeTrace ensures.
int LaunchOnly(std::span<const TracePoint> points, std::span<AnalysisEvent> events) {
  AnalysisEvent launch{};
  launch.type = kEventLaunch;
  if (!points.empty()) launch.level = points[0].level;
  events[0] = launch;
  return 1;
}

// The trace needs enough samples, and a finite positive distance from sample 0 both to sample 1
// and to sample 10. For example, distances 0, 0.001, … with sample 10 at 0.01 km pass, while a NaN
// at sample 10 fails.
bool Analysable(std::span<const TracePoint> points) {
  if (points.size() < static_cast<std::size_t>(kMinAnalysisSamples)) return false;
  const double dx = SampleSpacing(points);
  const double dx10 = static_cast<double>(points[10].distance) - points[0].distance;
  return std::isfinite(dx) && dx > 0.0 && std::isfinite(dx10) && dx10 > 0.0;
}

// What an analysis reads before writing it starts as in a new scratch; the buffers that every
// analysis fills before reading keep their contents and size.
void ResetScratch(AnalysisScratch& s) {
  s.noiseReference = 0.0;
  s.noiseWindows.values.clear();
  s.reflectiveCandidates = {};
  // Refilled to full capacity on every call, because AssembleEvents hands out subspans of this
  // buffer by offset.
  s.slopeChanges.assign(kMaxSlopeChangeCandidates, SlopeChangeCandidate{});
  // Room for every event an analysis can list and one behind them, which stays empty: more
  // would only be zeroed for nothing.
  s.events.assign(kMaxAnalysisEvents + 1, AnalysisEvent{});
}

int Analyze(std::span<TracePoint> points, std::span<AnalysisEvent> events, AnalysisParams& params,
            AnalysisScratch& scratch) {
  ResetScratch(scratch);
  // The run starts with every counter at its default value; n comes from the span size.
  Run run{points, params, scratch, static_cast<int>(points.size())};
  FindCandidates(run);
  MeasureNoise(run);
  AssembleEvents(run);
  FilterEvents(run);
  // The count is clamped to the event capacity before the final passes index the events with it.
  run.eventCount = std::clamp(run.eventCount, 0, kAnalysisEventCapacity);
  run.eventCount = MergeCloseReflectivePairs(run.Raw(), run.Events(), run.eventCount, params.pulseWidth);
  run.eventCount = ReconcileWithScannedSteps(run.Events(), run.eventCount, run.Raw(), run.noiseStart,
                                             run.PulseSamples(), params.nonReflectionThreshold,
                                             run.scratch.stepScan);
  run.eventCount = FoldWeakReflections(run.Raw(), run.Events(), run.eventCount, run.weakReflections,
                                       run.PulseSamples(), params.nonReflectionThreshold);
  run.eventCount = DropShortRangeNonReflective(run.Points(), run.Raw(), run.Events(), run.eventCount, params,
                                               run.PulseSamples());
  run.eventCount = PruneAfterEnd(run.Points(), params, run.Events(), run.eventCount);
  run.eventCount = DropImpossibleEvents(run.Raw(), run.Events(), run.eventCount, run.noiseStart,
                                        params.endThreshold);
  PlaceEndAtFallStart(run.Raw(), run.Events(), run.eventCount, run.PulseSamples());
  ComputeEventLevels(run.Raw(), run.Events(), run.eventCount, params.wavelength);
  run.eventCount = ApplyEndResults(run.Events(), run.eventCount, params);
  ComputeSectionAttenuations(run.Raw(), run.Events(), run.eventCount, run.PulseSamples(), run.backscatterSlope,
                             run.Wavelength());
  BlankImpossibleAttenuations(run.Events(), run.eventCount);
  BlankLossesBehindEnd(run.Events(), run.eventCount);

  // When no event survives, the caller still gets the launch.
  if (run.eventCount < 1) return LaunchOnly(points, events);
  // Copies at most as many events as the caller's span can hold; the rest are dropped.
  const int count = std::min(run.eventCount, static_cast<int>(events.size()));
  std::copy(run.scratch.events.begin(), run.scratch.events.begin() + count, events.begin());
  return count;
}

}  // namespace

int AnalyzeTrace(std::span<TracePoint> points, std::span<AnalysisEvent> events, AnalysisParams& params) {
  // Allocates a new scratch for each call; the other overload lets callers reuse one across
  // traces.
  AnalysisScratch scratch;
  return AnalyzeTrace(points, events, params, scratch);
}

int AnalyzeTrace(std::span<TracePoint> points, std::span<AnalysisEvent> events, AnalysisParams& params,
                 AnalysisScratch& scratch) {
  // With no room for even the launch, nothing is analysed, shifted or written.
  if (events.empty()) return 0;
  const std::span<const TracePoint> input(points.data(), points.size());
  if (!Analysable(input)) return LaunchOnly(input, events);
  // The levels go back to the trace's own scale afterwards; of the results only the events' levels
  // are absolute.
  const float shift = FindLevelShift(input, ComputeNoiseReference(), PulseSamples(input, params.pulseWidth));
  ShiftLevels(points, shift);
  int count = 0;
  // An analysis needs a few megabytes of working storage; without them there is only the launch.
  try {
    count = Analyze(points, events, params, scratch);
  } catch (const std::bad_alloc&) {
    count = LaunchOnly(input, events);
  }
  // Shifts the points back by the same amount. Level changes the analysis made in between, such as
  // the gap smoothing, stay in the points.
  ShiftLevels(points, -shift);
  // Only levels that hold a value are shifted back. For example, with a shift of 3.0 an event
  // level of 10.0 is returned as 7.0, while kNoValue stays kNoValue.
  for (int i = 0; i < count; ++i) {
    float& level = events[static_cast<std::size_t>(i)].level;
    if (level != kNoValue) level -= shift;
  }
  return count;
}
