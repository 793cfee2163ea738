#pragma once
// What the instrument-noise tables hold the engine to on a synthetic link: where a finding must lie,
// which steps a reader who knows their places can read, and when a listed step is one of them.
#include <algorithm>
#include <cmath>
#include <span>

#include "analysis/analysis_types.h"
#include "synthetic_trace.h"

// A step is owed when it is at least this large and this many times the noise where it lies.
inline constexpr double kLeastOwedStepDb = 0.1;
inline constexpr double kStepNoiseRatio = 4.0;
inline constexpr double kLeastLossToleranceDb = 0.05;
// The splice threshold a technician sets to see the smallest steps owed.
inline constexpr float kSpliceThresholdDb = 0.05f;

// The launch's trailing edge ends up to this many pulse lengths in where the backscatter lies near
// the noise, and a gain fewer than two pulse lengths behind it is taken for its tail: such a gainer
// is not owed.
inline constexpr double kLaunchEdgePulses = 3.5;
inline constexpr double kTailPulses = 2.0;

/// Where a finding is expected: within a pulse length, never closer than 2 m. The float distances
/// get a micrometre.
inline double ToleranceKm(const SyntheticTraceSpec& spec) {
  return std::max(spec.pulseWidthNs / 10000.0, 0.002) + 1e-6;
}

inline bool InLaunchTail(const SyntheticTraceSpec& spec, const SyntheticStep& step) {
  return step.lossDb < 0.0 && step.distanceKm < (kLaunchEdgePulses + kTailPulses) * spec.pulseWidthNs / 10000.0;
}

inline bool Owed(const SyntheticTraceSpec& spec, const SyntheticStep& step) {
  const double noise = PulseAveragedNoiseDb(spec, BackscatterLevelDb(spec, step.distanceKm));
  return std::fabs(step.lossDb) >= kLeastOwedStepDb && std::fabs(step.lossDb) >= kStepNoiseRatio * noise &&
         !InLaunchTail(spec, step);
}

/// Whether `events` list the step as a non-reflective event in its place, its loss within a third of
/// the step and never closer than kLeastLossToleranceDb.
inline bool StepFound(const SyntheticTraceSpec& spec, const SyntheticStep& step, std::span<const AnalysisEvent> events) {
  const double tolerance = ToleranceKm(spec);
  const double lossTolerance = std::max(kLeastLossToleranceDb, std::fabs(step.lossDb) / 3.0);
  return std::any_of(events.begin(), events.end(), [&](const AnalysisEvent& e) {
    return e.type == kEventNonReflective && std::fabs(e.position - step.distanceKm) <= tolerance &&
           std::fabs(e.loss - step.lossDb) <= lossTolerance;
  });
}
