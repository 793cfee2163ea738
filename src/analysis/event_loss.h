#pragma once
// The loss of every event: a first estimate from the drop across the event, then the step between
// the two least-squares lines before and after it.
#include <span>
#include <vector>

#include "analysis/analysis_types.h"

/// The lines ComputeEventLoss fitted over windows of one trace, for later losses over the same
/// windows: the filters move few of the events' windows. Valid while the trace's levels stay.
class WindowLines {
 public:
  /// The line over [`first`, `last`] of `points`, as FitLine fits it.
  void Fit(std::span<const TracePoint> points, int first, int last, double& slope, double& intercept);

 private:
  struct Line {
    int first;
    int last;
    double slope;
    double intercept;
  };
  std::vector<Line> lines_;
};

/// First loss of every event after the launch: the drop from its sample to its end, corrected by
/// the backscatter slope.
void EstimatePreliminaryLoss(std::span<const TracePoint> points, std::span<AnalysisEvent> events, int count,
                             float backscatterSlope, double wavelength);

/// Loss of every event after the launch from its windows [m0, m1] and [m2, m3]; a positive loss only
/// grows. Returns 1.
int ComputeEventLoss(std::span<const TracePoint> points, std::span<AnalysisEvent> events, int count,
                     float backscatterSlope, double wavelength);

/// The same, with the lines fitted over `points` earlier kept in `lines`.
int ComputeEventLoss(std::span<const TracePoint> points, std::span<AnalysisEvent> events, int count,
                     float backscatterSlope, double wavelength, WindowLines& lines);
