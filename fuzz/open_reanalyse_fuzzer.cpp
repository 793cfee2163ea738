// Bytes > read and judged as File Open does > display model > Save > open again, and every fourth
// input Trace Reanalysis on the trace's own settings > Save > open again: a file the program opens
// never crashes it or overflows an integer, whatever its offsets, counts or samples; every distance
// the table then shows is a number; and whatever Save writes opens again showing what was shown,
// holding every block of the file byte for byte but those the save built anew from an edit.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/display_model.h"
#include "document/otdr_doc.h"
#include "document/trace_display_model.h"
#include "document/trace_file_reading.h"
#include "document/trace_save.h"
#include "fuzz_check.h"
#include "kept_blocks.h"
#include "map_following.h"
#include "map_following.h"
#include "measure/analysis_settings.h"
#include "measure/trace_reanalysis.h"
#include "sor/sor_format.h"
#include "sor/sor_writer.h"
#include "trace/trace_conversions.h"

namespace {

void CheckRowsFinite(const COtdrDoc& doc) {
  Check(doc.m_nEventCount >= 0 && doc.m_nEventCount <= kMaxEventRows);
  for (int i = 0; i < doc.m_nEventCount; ++i) {
    const EventRow& row = doc.m_EventRows[static_cast<std::size_t>(i)];
    Check(std::isfinite(row.Distance) && std::isfinite(row.DistanceToEnd) && std::isfinite(row.SectionLength));
  }
}

template <typename Value>
bool Same(const Value& a, const Value& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

/// The fibre parameters as the Parameters pane shows them: the reflectance threshold by its
/// magnitude (the reanalysis dialog hands it over negative, a file holds it positive).
FibreParamsRecord ShownParams(FibreParamsRecord params) {
  params.ReflectanceThreshold = std::fabs(params.ReflectanceThreshold);
  return params;
}

/// The link totals the panes show; the link ORL they take from the key events, not from here.
bool SameTotals(const LinkSummaryRecord& a, const LinkSummaryRecord& b) {
  return Same(a.TraceLength, b.TraceLength) && Same(a.LinkLength, b.LinkLength) && Same(a.LinkLoss, b.LinkLoss) &&
         Same(a.LossPerKm, b.LossPerKm);
}

/// The record Save writes, as `saved`, assembled as a file image; nothing when it is too large for a file.
std::vector<std::uint8_t> SavedImage(const COtdrDoc& doc, SorRecord& saved) {
  saved = doc.m_SorRecord;
  const std::string fileUnit = TraceUnitName(doc);
  PrepareRecordForSave(saved, SaveEditsOf(doc, fileUnit));
  std::vector<std::uint8_t> image;
  if (AssembleSorImage(saved, image) != SorWriteResult::kOk) image.clear();
  return image;
}

/// The blocks the save built anew: the fibre parameters and events a reanalysis stored, the
/// fixed parameters whose unit label the save itself relabelled.
std::vector<std::string_view> ReplacedBlocks(const SorRecord& asRead, const SorRecord& saved, bool reanalysed) {
  if (reanalysed) return {kSorBlockFxdParams, kSorBlockKeyEvents};
  if (!Same(asRead.FxdParams, saved.FxdParams)) return {kSorBlockFxdParams};
  return {};
}

/// The saved file holds every block of the file as read (`asRead`) but those an edit replaced; it
/// opens, and its display model is the one shown before the save.
void CheckSaveReopens(const COtdrDoc& doc, const SorRecord& asRead) {
  static auto saved = std::make_unique<SorRecord>();
  const std::vector<std::uint8_t> image = SavedImage(doc, *saved);
  if (image.empty()) return;
  const std::vector<std::string_view> replaced = ReplacedBlocks(asRead, *saved, doc.m_bReanalysed != 0);
  Check(lumivane::test::BlockPiecesNotKept(asRead, image, replaced).empty());
  Check(lumivane::test::MapFollowingFaults(image, false).empty());
  Check(lumivane::test::MapFollowingFaults(image, false).empty());
  TraceFileReading reading = ReadTraceImage(image);
  Check(reading.failure < 0);
  static auto reopened = std::make_unique<TraceDisplayModel>();
  reopened->m_SorRecord = std::move(*reading.record);
  SorRecord& record = reopened->m_SorRecord;
  LoadDisplayModel(kSorFileKind, record, DisplayModelInputs{record.UserName.DistanceCorrection},
                   DisplayModelTargetOf(*reopened));
  Check(reopened->m_nPointCount == doc.m_nPointCount && reopened->m_nEventCount == doc.m_nEventCount);
  Check(std::memcmp(reopened->m_EventRows, doc.m_EventRows.data(),
                    sizeof(EventRow) * static_cast<std::size_t>(doc.m_nEventCount)) == 0);
  Check(Same(ShownParams(reopened->m_FibreParams), ShownParams(doc.m_FibreParams)));
  Check(SameTotals(reopened->m_LinkSummary, doc.m_LinkSummary));
  const std::span<const double> shown = LeadingDbSamples(doc.m_DbSamples, doc.m_nPointCount);
  const std::span<const double> read = LeadingDbSamples(reopened->m_DbSamples, reopened->m_nPointCount);
  Check(std::equal(shown.begin(), shown.end(), read.begin(), read.end(),
                   [](double a, double b) { return Same(a, b); }));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TraceFileReading reading = ReadTraceImage(std::span(data, size));
  if (reading.failure >= 0) return 0;
  static auto doc = std::make_unique<COtdrDoc>();
  static auto asRead = std::make_unique<SorRecord>();
  *asRead = *reading.record;
  doc->m_SorRecord = std::move(*reading.record);
  doc->m_strTracePath = "fuzz.sor";
  doc->m_bReanalysed = 0;
  SorRecord& record = doc->m_SorRecord;
  LoadDisplayModel(kSorFileKind, record, DisplayModelInputs{record.UserName.DistanceCorrection},
                   doc->DisplayModelMembers());
  CheckRowsFinite(*doc);
  CheckSaveReopens(*doc, *asRead);
  if (ReanalyzeDocument(*doc, PrefillAnalysisSettings(doc->m_FibreParams)) == ReanalysisOutcome::Done) {
    CheckRowsFinite(*doc);
    // The size picks the inputs, so a failing input fails again on its own.
    if (size % 4 == 0) CheckSaveReopens(*doc, *asRead);
  }
  return 0;
}
