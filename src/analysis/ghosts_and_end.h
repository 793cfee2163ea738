#pragma once
// Echoes of strong reflections (ghosts) and the event that ends the fibre.
#include <span>

#include "analysis/analysis_types.h"

/// Marks reflective events at sums and multiples of earlier reflections' distances from the front
/// panel as u"ghost".
void MarkGhosts(const AnalysisContext& context, const AnalysisParams& params, std::span<AnalysisEvent> events,
                int count);

/// Whether `candidate` lies where the light of the reflection `events[source]` lands when it is sent
/// out again by the front panel or by a reflection in front of it (the launch included): twice the
/// source's distance from the panel, less that reflection's.
bool EchoOfReflection(std::span<const TracePoint> points, const AnalysisParams& params,
                      std::span<const AnalysisEvent> events, int source, const AnalysisEvent& candidate);

/// Keeps a ghost only when the fibre really continues behind the reflection it echoes; returns the new count.
int ResolveGhosts(const AnalysisContext& context, const AnalysisParams& params, std::span<AnalysisEvent> events,
                  int count);

/// Decides the end of the fibre by the end threshold and the section slopes: 1 when decided (with or
/// without flagging an event), 0 when not.
int DetectEndByThreshold(const AnalysisContext& context, const AnalysisParams& params,
                         std::span<AnalysisEvent> events, int count);

/// Flags the event whose windows reach the noise, or inserts a synthetic end event at the noise onset
/// (`events` must have room for it); returns the number of events added (0 or 1).
int DetectEndByNoise(const AnalysisContext& context, std::span<AnalysisEvent> events, int count);

/// The end of the fibre: by the end threshold and the section slopes, and where they flag no event,
/// by the noise; returns the number of events added (0 or 1).
int DetectEnd(const AnalysisContext& context, const AnalysisParams& params, std::span<AnalysisEvent> events,
              int count);

/// Where the fibre ends in a fall (an End without a reflection), moves the End back to where the
/// trace, averaged over a pulse, first leaves the line of the fibre in front of it for good.
void PlaceEndAtFallStart(std::span<const TracePoint> raw, std::span<AnalysisEvent> events, int count,
                         int pulseSamples);

/// Keeps behind the end event only reflections and events on normal fibre; behind an end at a
/// reflection, no echo of it. Returns the new count.
int PruneAfterEnd(std::span<const TracePoint> points, const AnalysisParams& params, std::span<AnalysisEvent> events,
                  int count);
