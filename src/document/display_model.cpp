/*
 * Fills a trace's display model from an SR-4731 record, doing nothing for other file kinds.
 * LoadDisplayModel derives the counts, fibre length and cursors itself, converts the first trace
 * to dB, then hands the record to the parameter, link-summary and event-table builders. The dB
 * samples are written before FileCountsLaunchLoss and BuildEventTable read them, and the
 * launch-loss flag is stored in the record before the event table is built from it. The aux-marker
 * windows are seated last, around the clamped cursors.
 */
#include "document/display_model.h"

#include <algorithm>
#include <cmath>

#include "analysis/event_measurements.h"
#include "document/display_model_events.h"
#include "document/display_model_params.h"
#include "document/display_model_time.h"
#include "platform/saturate.h"
#include "trace/trace_conversions.h"

namespace {

/// Samples on either side of a marker that its aux-marker windows span.
constexpr std::int32_t kAuxWindowSpan = 500;
/// Start of the search for the largest dB value.
constexpr double kLowestDb = -99999.9;
/// How far the largest sample may rise above the noise floor before it becomes the ceiling.
constexpr double kCeilingMarginDb = 6.0;

/// Samples in dB, as many as the points; returns the largest value written.
double FillDbSamples(const SorTraceData& trace, std::int32_t pointCount, DbSampleArray& out) {
  // Any sample beats the starting value, so the result is the true largest whenever pointCount is
  // at least 1.
  double largest = kLowestDb;
  out.Values.resize(static_cast<std::size_t>(pointCount));
  for (std::int32_t i = 0; i < pointCount; ++i) {
    const double value = SampleToDb(trace.Samples[i], trace.ScaleFactor);
    out.Values[i] = value;
    largest = std::max(largest, value);
  }
  return largest;
}

void SeatAuxWindows(std::int32_t marker, std::int32_t pointCount, AuxMarker (&reflectance)[3], AuxMarker (&loss)[4]) {
  // Windows are cut at both ends: with 2000 points, a marker at 300 spans 0..800 and one at 1800
  // spans 1300..2000.
  const std::int32_t before = marker <= kAuxWindowSpan ? 0 : marker - kAuxWindowSpan;
  const std::int32_t after = marker + kAuxWindowSpan > pointCount ? pointCount : marker + kAuxWindowSpan;
  loss[0].SampleIndex = before;
  loss[1].SampleIndex = marker;
  loss[2].SampleIndex = marker;
  loss[3].SampleIndex = after;
  reflectance[0].SampleIndex = before;
  reflectance[1].SampleIndex = marker;
  reflectance[2].SampleIndex = marker;
}

}  // namespace

void LoadDisplayModel(std::int32_t fileKind, SorRecord& record, const DisplayModelInputs& inputs,
                      const DisplayModelTarget& target) {
  if (fileKind != kSorFileKind) return;
  const SorFxdParams& fxd = record.FxdParams;
  const SorUserName& user = record.UserName;

  *target.dateTime = TraceDateTimeOf(fxd.DateTime);
  const std::int32_t points = FirstTracePointCount(record);
  *target.pointCount = points;
  *target.eventCount = KeyEventCountOf(record);

  std::int32_t cursorA = user.StoredCursorA;
  std::int32_t cursorB = user.StoredCursorB;
  // Either stored cursor being negative replaces both: 10000 total points put A at 2000 and B at
  // 4000.
  if (cursorA < 0 || cursorB < 0) {
    const std::int32_t fifth = record.DataPts.TotalPointCount / 5;
    cursorA = fifth;
    cursorB = 2 * fifth;
  }

  const double fibreLength = FibreLengthKm(points, fxd.GroupIndex, fxd.DataSpacing[0]);
  *target.fibreLengthKm = fibreLength;
  *target.acquisitionRangeKm = AcquisitionRangeKm(record);

  const double largest = FillDbSamples(record.DataPts.Traces[0], points, *target.dbSamples);
  // The noise-floor field is in thousandths of a dB: 20000 gives 20.0, which stays the ceiling for
  // a largest sample of 25 and yields to one of 30.
  double ceiling = fxd.NoiseFloorLevel / 1000.0;
  if (ceiling + kCeilingMarginDb < largest) ceiling = largest;
  *target.dbCeiling = ceiling;

  // When both marker distances lie past the fibre, both cursors go to the FxdParams point count
  // and are then clamped below.
  if (std::min(inputs.markerADistanceKm, inputs.markerBDistanceKm) > fibreLength) {
    cursorA = fxd.DataPointCounts[0];
    cursorB = fxd.DataPointCounts[0];
  }
  // Stored cursors, the total point count and the FxdParams count can all lie past this trace.
  cursorA = lumivane::ClampIndex(cursorA, points);
  cursorB = lumivane::ClampIndex(cursorB, points);
  *target.cursorA = cursorA;
  *target.cursorB = cursorB;

  BuildFibreParams(fileKind, record, *target.fibreParams, *target.acquisitionRangeKm);
  BuildLinkSummary(fileKind, record, *target.linkSummary, points, fibreLength, inputs.distanceCorrection);
  record.Source.LaunchLossCounted = FileCountsLaunchLoss(record, points, target.dbSamples->Values) ? 1 : 0;
  BuildEventTable(fileKind, record, target.eventRows, *target.eventCount, *target.endEventRow, points,
                  *target.dbSamples, fibreLength, inputs.distanceCorrection);

  SeatAuxWindows(cursorA, points, target.reflectanceAuxMarkers[0], target.lossAuxMarkers[0]);
  SeatAuxWindows(cursorB, points, target.reflectanceAuxMarkers[1], target.lossAuxMarkers[1]);
  *target.analysisMode = 0;
  *target.lockAB = 0;
}
