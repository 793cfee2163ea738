#pragma once
// Steps in a stretch only a few dozen pulse lengths long, read together. Where the long stretch
// scan's windows reach across the whole stretch, every step in it bends the readings of the others,
// and most pulse-mean differences there straddle one of them: the noise they show is the steps'.
// The fibre's one slope and every step are fitted at once instead, and the noise is what that fit
// leaves.
#include <memory>
#include <span>

#include "analysis/analysis_types.h"
#include "analysis/step_scan.h"

/// One stretch read jointly, for its fibre and then for its steps: the second reading fits again
/// nothing the first has fitted. Read once, after Fibre where both are wanted.
class JointReading {
 public:
  JointReading(std::span<const TracePoint> raw, int first, int last, int pulseSamples);
  ~JointReading();

  /// The fibre over [`first`, `last`) as the fit of the line and the steps ReadJointly finds reads
  /// it; none where the stretch is too short to read a step in.
  FibreReading Fibre();
  /// As ReadJointly reads it.
  StretchReadings Read(std::span<const int> places, double threshold, const FibreReading& fibre = {});

 private:
  struct Stretch;
  int p_;
  int first_;
  int last_;
  std::unique_ptr<Stretch> stretch_;  // none where the stretch is too short to read a step in
};

/// The steps of [`first`, `last`), found one by one, the clearest next, while each reads at least a
/// few times its noise: one line with a ramp of one pulse length (`pulseSamples`) for every step,
/// fitted to the trace at once. Those that stand out as far as a scanned step must and reach
/// `threshold` dB are the stretch's steps, but for one nearer the event in front than the scan finds
/// a step, in that event's tail; the others stay in the fit so that they bend no other reading.
/// Each of the `places` is read in the same fit. The line's slope leans on the `fibre` slope the
/// trace reads elsewhere, where one is known, as far as the stretch's own agrees with it; the noise
/// is the `fibre`'s receiver noise, where one is read beyond the stretch, and then a step stands out
/// by less. Reported as ReadStretch reports.
StretchReadings ReadJointly(std::span<const TracePoint> raw, int first, int last, int pulseSamples,
                            std::span<const int> places, double threshold, const FibreReading& fibre = {});
