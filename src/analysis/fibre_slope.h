#pragma once
// The fibre's slope as pieces of trace between the changes known read it: their mean, each piece
// weighed by its noise, and how far the slope at any one place may lie from that mean, which is the
// mean's own uncertainty and the spread of the pieces beyond their noise. One fibre gives the slope
// with little more than the noise of all its pieces; fibres of other kinds, or a step no change
// marks, spread the pieces, and each place keeps more of its own.
#include <span>

#include "analysis/analysis_types.h"

struct FibreSlope {
  double slope = 0.0;     // dB per sample
  double variance = 0.0;  // (dB per sample)²; 0: none known
};

struct SlopePiece {
  double slope = 0.0;   // dB per sample
  double weight = 0.0;  // 1 / variance of the slope
};

/// What the fit of a stretch's line and steps reads of the fibre beyond its steps: the slope, and
/// the receiver's noise, which is the same in linear power wherever the trace lies: the noise of a
/// pulse mean in power (on the trace's 5·log10 scale) and the pulse lengths of fit it rests on.
struct FibreReading {
  FibreSlope slope;
  double powerNoise = 0.0;  // 0: none read
  double pulses = 0.0;
};

/// The random-effects mean of the pieces' slopes; none for no piece. One piece gives its own slope
/// and variance: nothing tells how far fibres spread around it.
FibreSlope CombinedSlope(std::span<const SlopePiece> pieces);

/// The slope of the trace's level over [`first`, `last`) fitted to its samples, weighed by the
/// noise of its own pulse means (`pulseSamples` long) two pulse lengths apart, which steps and
/// slow trends barely move; none (weight 0) where it holds too few pulse lengths to tell.
SlopePiece PieceSlope(std::span<const TracePoint> raw, int first, int last, int pulseSamples);
