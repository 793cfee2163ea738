#pragma once
// Instruments place the same trace tens of dB apart on their scales. The engine's rules read levels
// against its noise reference, so every trace is moved, up or down, until its noise floor lies where
// that reference expects it: the same trace gives the same events wherever it was placed.
#include <span>

#include "analysis/analysis_types.h"

/// The constant to add to every level of `points` so that the upper quartile of the trace's noise
/// floor lands on `reference`. The floor is the stretches (a hundredth of the trace, at least three
/// pulse lengths of `pulseSamples`) whose noise carries the least power; samples at the trace's
/// lowest value (a floor clipped at the bottom of the scale: noise that reaches it and stays) are
/// the floor's deepest, and a floor clipped through is that bottom, unless a stretch off the bottom
/// scatters from sample to sample as noise (fibre holding a splice does not). A trace that stops while still
/// falling towards its floor is placed by its last stretch, the floor lying no higher. A trace
/// without a noise floor (smooth to its weakest stretch) keeps its place: 0.
float FindLevelShift(std::span<const TracePoint> points, double reference, int pulseSamples);

/// Adds `shift` to every level.
void ShiftLevels(std::span<TracePoint> points, float shift);
