#pragma once
// The splices and gainers the slope search found, checked against the steps a scan over long
// stretches reads between the events that stand (launch, reflections, the end).
#include <span>

#include "analysis/analysis_types.h"

/// Between each two events that stand, in front of `noiseStart` and clear of them by a pulse
/// length (of the closing one's samples and of the place it is reported at): a splice or gainer the scan finds at its place (within two pulse lengths, the same sign)
/// stays, taking the scan's place and loss when it lies more than a pulse length off or the scan
/// read it over long windows barely out of the noise, and the scan's loss when its own differs by
/// more than the noise allows; a smaller step of its sign the scan reads right behind it, a few
/// pulse lengths on and kept only because one reading split in two, is that change settling and
/// adds its loss to the row. One the scan does not find is read at its place: dropped where that
/// reading lies within the noise (or is another step's), kept where it stands out of it, and kept
/// as listed where too little fibre lies around it to read anything. A step the scan finds where
/// none is listed is added. A stretch the scan reads jointly leans on the slope the other
/// stretches' fibre reads, and takes its noise from every such stretch where more than one is read. Stretches too short to scan, and everything behind the end, stay as
/// they are. Returns the new count; a list the added steps would overflow stays as it
/// was. `buffers` is working storage.
int ReconcileWithScannedSteps(std::span<AnalysisEvent> events, int count, std::span<const TracePoint> raw,
                              int noiseStart, int pulseSamples, float threshold, StepScanBuffers& buffers);
