#pragma once
// Reflections under the reflection threshold that the step scan reads as steps.
#include <span>

#include "analysis/analysis_types.h"

/// A reflection under the reflection threshold (`weak`, in order of place) still stands on the
/// trace: the splices and gainers listed on its rise, peak, fall and the receiver's recovery behind
/// it are that reflection read as steps. They become one non-reflective event with the loss the
/// lines over the fibre on either side read across it, placed where the largest of them with that
/// loss's sign lies (at the reflection where none has it), and none where that loss is under
/// `threshold`. Where too little fibre lies on either side to read a line, they stay as listed.
/// Returns the new count.
int FoldWeakReflections(std::span<const TracePoint> raw, std::span<AnalysisEvent> events, int count,
                        std::span<const AnalysisEvent> weak, int pulseSamples, float threshold);
