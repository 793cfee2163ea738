#pragma once
// What a trace shows where an analysis lists an event: a step as the analysis itself reads one, with
// its noise, or a reflection's peak. The reanalysis tests judge a table by it, so that a row the
// trace does not show fails and a row it shows passes wherever the stored events lie.
#include <vector>

#include "analysis/analysis_types.h"

namespace lumivane::test {

struct ListedEvent {
  int type = 0;     // event row type
  int sample = 0;   // sample index of the event
  double km = 0.0;
  float loss = 0.0f;
};

struct TraceSamples {
  std::vector<TracePoint> points;
  int pulseSamples = 1;
};

/// Whether `trace` shows the event `listed` among the `stored` (the instrument's) and `found` (the
/// analysis's) events. The fibre around it is read from the reflections, launch and end on either
/// side, a pulse length and their tails clear of them; the events of either list within `apart`
/// samples are the same event. A step must stand out of its noise where the scan over that fibre
/// reads it at the place, or be one the scan finds there, with the listed loss's sign; a reflection
/// or an end may instead show its peak over the fibre in front. Where too little fibre lies around
/// the place to read anything, the step counts as shown: no reading is no evidence.
bool ShowsEvent(const TraceSamples& trace, const ListedEvent& listed, const std::vector<ListedEvent>& stored,
                const std::vector<ListedEvent>& found, int apart);

}  // namespace lumivane::test
