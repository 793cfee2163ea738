#pragma once
// Steps in the backscatter read over long stretches. A step's own pulse length of trace tells little
// where the noise is correlated over a pulse; the means over many pulse lengths each side, once the
// fibre's slope is taken off, read it with a fraction of that noise, and the noise near the place
// tells how much a step there must exceed.
#include <span>
#include <vector>

#include "analysis/analysis_types.h"
#include "analysis/fibre_slope.h"

/// Times its noise a step stands out by: over the thousands of pulse lengths of a long fibre the
/// noise alone reaches this height about once in a thousand traces.
inline constexpr double kStepStandOutSigmas = 5.5;
/// Quantisation and rounding of the stored levels: no step is read finer (dB).
inline constexpr double kLeastStepSigmaDb = 0.002;

struct SampleSpan {
  int first = 0;
  int last = 0;  // one past the end
};

struct ScannedStep {
  int at = 0;            // first sample of the step's pulse length
  double loss = 0.0;     // dB, positive for a loss
  double sigma = 0.0;    // noise (dB) of `loss`
  int windowSamples = 0; // samples each side it was read over
};

/// Samples of fibre a step needs on either side to be found: a few pulse lengths.
int LeastStepWindow(int pulseSamples);

/// Samples of fibre on either side over which a place given is read: a pulse length.
int LeastPlaceWindow(int pulseSamples);

/// Whether [`first`, `last`) is long enough to read a step in: two short windows and a pulse length.
bool ScanReaches(int first, int last, int pulseSamples);

/// Whether ReadStretch reads [`first`, `last`) jointly: it is long enough to read a step in, and
/// the scan's windows would reach across it.
bool ReadsJointly(int first, int last, int pulseSamples);

/// The steps in [`first`, `last`) that stand more than a few times their noise out of it and are
/// at least `threshold` dB: the trace's means over up to a few dozen pulse lengths in front of a
/// step and behind its pulse length, with the fibre's slope taken off, differ by the step. The slope
/// is the stretch's own, read around the `changes` already known and the steps found. Each step is
/// read again between its neighbours. In order of place. `buffers` is working storage.
std::vector<ScannedStep> ScanSteps(std::span<const TracePoint> raw, int first, int last, int pulseSamples,
                                   std::vector<SampleSpan> changes, double threshold, StepScanBuffers& buffers);

// What the scan reads at a place it was given.
struct PlaceReading {
  enum class Kind {
    Unread,     // too little fibre around the place to read anything
    StepFound,  // a step the scan found lies at the place
    Read,
  } kind = Kind::Unread;
  ScannedStep atPlace;  // Read: the step read at the place, whether or not it stands out
  ScannedStep placed;   // Read: the same step where its ramp fits the trace best
};

struct StretchReadings {
  std::vector<ScannedStep> steps;  // as ScanSteps finds them
  std::vector<PlaceReading> atPlaces;  // per place given, in their order
};

/// ScanSteps, and the step at each of the `places` as the scan reads it there. A stretch the scan's
/// windows would reach across is read jointly (ReadJointly) instead, with the `fibre` the trace
/// elsewhere reads.
StretchReadings ReadStretch(std::span<const TracePoint> raw, int first, int last, int pulseSamples,
                            std::vector<SampleSpan> changes, std::span<const int> places, double threshold,
                            StepScanBuffers& buffers, const FibreReading& fibre = {});
