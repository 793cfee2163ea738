/*
 * Reads each sample file straight into a TraceDisplayModel, loads the display model from it with
 * the file's own distance correction, applies the stored loss totals and then checks every number
 * and index the model holds. The helpers only assert: ExpectModelUsable covers the model's
 * scalars, samples, fibre parameters, link summary, cursors and markers, and calls ExpectRowUsable
 * for each event row. The test then reads the same bytes as a trace preview.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/display_model.h"
#include "document/display_model_events.h"
#include "sor/sor_reader.h"
#include "trace/trace_conversions.h"
#include "document/trace_preview.h"
#include "document/trace_display_model.h"
#include "sample_files.h"

namespace {

// A value passes when it is finite or exactly kMissingValue; any other NaN or infinity fails.
bool FiniteOrMissing(float value) { return std::isfinite(value) || value == kMissingValue; }

void ExpectRowUsable(const EventRow& row) {
  for (float value : {row.Distance, row.Reflectance, row.SpliceLoss, row.Attenuation, row.CumulativeLoss,
                      row.SectionLength, row.DistanceToEnd, row.Level, row.SectionLoss}) {
    EXPECT_TRUE(FiniteOrMissing(value)) << value;
  }
  // Each row's Type must lie in 0 to 4 inclusive.
  EXPECT_GE(row.Type, 0);
  EXPECT_LE(row.Type, 4);
}

void ExpectModelUsable(const TraceDisplayModel& model) {
  const std::int32_t points = model.m_nPointCount;
  ASSERT_GE(points, 0);
  // These are ASSERTs, so a count outside its bound stops the helper before the loops below index
  // the samples or rows with it.
  ASSERT_LE(points, kSorMaxSamples);
  ASSERT_GE(model.m_nEventCount, 0);
  ASSERT_LE(model.m_nEventCount, kMaxEventRows);
  for (double value : {model.m_dFibreLengthKm, model.m_dAcquisitionRangeKm, model.m_dDbCeiling}) {
    EXPECT_TRUE(std::isfinite(value));
  }
  for (std::int32_t i = 0; i < points; ++i) ASSERT_TRUE(std::isfinite(model.m_DbSamples.Values[i])) << i;

  const FibreParamsRecord& p = model.m_FibreParams;
  for (float value : {p.Range, p.GroupIndex, p.Backscatter, p.EndThreshold, p.LossThreshold, p.ReflectanceThreshold}) {
    EXPECT_TRUE(std::isfinite(value));
  }
  const LinkSummaryRecord& l = model.m_LinkSummary;
  for (float value : {l.TraceLength, l.LinkLength, l.LinkLoss, l.LinkOrl, l.LossPerKm}) {
    EXPECT_TRUE(FiniteOrMissing(value));
  }
  for (std::int32_t i = 0; i < model.m_nEventCount; ++i) {
    SCOPED_TRACE(i);
    ExpectRowUsable(model.m_EventRows[i]);
  }
  // The end row must be 999 or the index of a row the model holds; for 3 events that means 0, 1 or
  // 2.
  EXPECT_TRUE(model.m_nEndEventRow == 999 || (model.m_nEndEventRow >= 0 && model.m_nEndEventRow < model.m_nEventCount));

  // With no samples, last is 0 rather than -1, so both cursors must then sit at 0.
  const std::int32_t last = std::max(points - 1, 0);
  for (std::int32_t cursor : {model.m_nCursorA, model.m_nCursorB}) {
    EXPECT_GE(cursor, 0);
    EXPECT_LE(cursor, last);
  }
  for (const auto& set : model.m_LossAuxMarkers) {
    for (const AuxMarker& marker : set) {
      EXPECT_GE(marker.SampleIndex, 0);
      // Unlike the cursors, a marker may equal the point count, one past the last sample.
      EXPECT_LE(marker.SampleIndex, points);
    }
  }
  for (const auto& set : model.m_ReflectanceAuxMarkers) {
    for (const AuxMarker& marker : set) {
      EXPECT_GE(marker.SampleIndex, 0);
      EXPECT_LE(marker.SampleIndex, points);
    }
  }

}

// Files written by other instruments must give finite values (or the missing value) and indices
// inside the trace in every part of the display model.
TEST(DisplayModelInterop, EveryValueOfEverySampleFileIsUsable) {
  SKIP_WITHOUT_SAMPLES();
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    const std::vector<std::uint8_t>& bytes = file.bytes;
    auto model = std::make_unique<TraceDisplayModel>();
    ASSERT_EQ(ReadSorImage(bytes, model->m_SorRecord), SorReadResult::kOk);
    // The distance correction comes from the file's own UserName block, as the open path takes it.
    const DisplayModelInputs inputs{.distanceCorrection = model->m_SorRecord.UserName.DistanceCorrection};
    LoadDisplayModel(kSorFileKind, model->m_SorRecord, inputs, DisplayModelTargetOf(*model));
    ApplyStoredLossTotals(model->m_SorRecord, model->m_EventRows, model->m_nEventCount);
    ExpectModelUsable(*model);

    TracePreview preview;
    std::string fileUnit;
    std::string previewUnit;
    // Range is checked only when the preview read returns a negative result, and it must still be
    // finite then.
    if (ReadTracePreview(bytes, preview, fileUnit, previewUnit) < 0) {
      EXPECT_TRUE(std::isfinite(preview.Range));
    }
  });
}

}  // namespace
