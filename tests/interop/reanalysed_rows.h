#pragma once
// The event rows a reanalysis leaves in the document, and how far apart two places of one event may
// lie when an instrument's table and the engine's are compared.
#include <algorithm>
#include <vector>

#include "document/otdr_doc.h"

namespace lumivane::test {

inline std::vector<EventRow> Rows(const COtdrDoc& doc) {
  const int count = std::clamp(doc.m_nEventCount, 0, kMaxEventRows);
  return {doc.m_EventRows.begin(), doc.m_EventRows.begin() + count};
}

/// A pulse length (the pulse width in ns over 10,000, in km), and at least 2 m, since instruments
/// place an event to a few samples of their own.
inline double PlaceTolerance(const FibreParamsRecord& fibre) { return std::max(fibre.PulseWidth / 10000.0, 0.002); }

}  // namespace lumivane::test
