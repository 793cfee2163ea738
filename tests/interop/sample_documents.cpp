/*
 * Opens a sample trace into a fresh document as the program does, then fills its display model,
 * stored loss totals and shared trace values in that order. The fixture fixes English texts and
 * resets the length unit around each test.
 */
#include "sample_documents.h"

#include "document/display_model.h"
#include "document/display_model_events.h"
#include "panes/trace_values.h"
#include "platform/path_util.h"
#include "sample_files.h"
#include "trace/trace_conversions.h"
#include "vocabulary/length_unit.h"
#include "vocabulary/text_table.h"

namespace lumivane::test {

std::unique_ptr<COtdrDoc> OpenSampleDocument(const std::string& name, const std::string& programFolder) {
  auto doc = std::make_unique<COtdrDoc>();
  const std::string path = JoinPath(SampleDir(), name);
  // Any open result other than 1 counts as failure and yields null.
  if (doc->OpenTraceFile(path, 0, doc->m_SorRecord) != 1) return nullptr;
  LoadDisplayModel(kSorFileKind, doc->m_SorRecord, DisplayModelInputs{doc->m_SorRecord.UserName.DistanceCorrection},
                   doc->DisplayModelMembers());
  ApplyStoredLossTotals(doc->m_SorRecord, doc->m_EventRows, doc->m_nEventCount);
  UpdateTraceValues(*doc, nullptr, 0, programFolder);
  return doc;
}

void SampleDocumentTest::SetUp() {
  InitLanguageTable();
  SelectLanguage(LanguageColumn::English);
  ResetLengthUnit();
}

// Resetting again keeps one test's unit change from reaching the next test.
void SampleDocumentTest::TearDown() { ResetLengthUnit(); }

}  // namespace lumivane::test
