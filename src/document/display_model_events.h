#pragma once
// The event table of a trace: one row per SR-4731 key event, the first section's attenuation fitted
// over its fibre on the trace, and the level column from the launch level the system stored in the file.
#include <cstdint>
#include <span>

#include "sor/sor_record.h"
#include "trace/display_records.h"

/// Fills the rows, the event count and the end-event row index from the record's key events for a
/// trace of `pointCount` samples covering `fibreLengthKm`; the first section's row shows the
/// attenuation of that section's fibre on the trace, or the file's slope where it holds none. The distance correction is the file's, in parts per 100,000. A trace
/// without samples changes nothing. SR-4731 only.
void BuildEventTable(std::int32_t fileKind, SorRecord& record, std::span<EventRow, kMaxEventRows> rows,
                     std::int32_t& eventCount, std::int32_t& endEventRow, std::int32_t pointCount,
                     const DbSampleArray& samples, double fibreLengthKm, std::int32_t distanceCorrection);

/// Fills the level column from the stored launch level and records the count in the UserName block;
/// files of UserName version 201 or older carry no launch level and are left alone.
void ApplyStoredLossTotals(SorRecord& record, std::span<EventRow> rows, std::int32_t eventCount);
