/*
 * Opens every sample file through the document's open path with one COtdrDoc, with a recording
 * sink catching any message. The first test checks that each open is silent, records the path and
 * byte length, and leaves a record byte-identical to a direct read of the same bytes. The second
 * builds the display model and stored loss totals as the open path does, saves the document under
 * a temporary path with Save As, and compares the written file with the sample: every block must
 * be kept, and key events, fixed parameters and data points must read back byte for byte.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vocabulary/text_table.h"
#include "document/display_model.h"
#include "document/display_model_events.h"
#include "document/otdr_doc.h"
#include "trace/trace_conversions.h"
#include "document/trace_save.h"
#include "sor/sor_reader.h"
#include "platform/path_util.h"
#include "recording_message_sink.h"
#include "kept_blocks.h"
#include "sample_files.h"
#include "temp_dir.h"
#include "sor_test_util.h"

namespace {

TEST(DocumentInterop, EveryFileOpensAsTheCurrentTrace) {
  SKIP_WITHOUT_SAMPLES();
  InitLanguageTable();
  SelectLanguage(BUILD_LANGUAGE);
  lumivane::test::RecordingMessageSink sink;
  lumivane::ScopedMessageSink scoped(sink);
  // The same document is reused for every file, so each open must replace the whole record.
  auto doc = std::make_unique<COtdrDoc>();
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    sink.Clear();
    const std::string path = lumivane::JoinPath(lumivane::test::SampleDir(), file.name);
    // OpenTraceFile returns 1 when the file is taken.
    ASSERT_EQ(doc->OpenTraceFile(path, 0, doc->m_SorRecord), 1);
    EXPECT_TRUE(sink.messages().empty());
    EXPECT_EQ(doc->m_strTracePath, path);
    // The recorded length is the full byte count of the file as read.
    EXPECT_EQ(doc->m_nFileLength, static_cast<std::int32_t>(file.bytes.size()));
    // The open reads exactly what the reader makes of the file's bytes, nothing of the file before.
    auto direct = std::make_unique<SorRecord>();
    ASSERT_EQ(ReadSorImage(file.bytes, *direct), SorReadResult::kOk);
    EXPECT_TRUE(lumivane::test::SameBytes(*direct, doc->m_SorRecord));
  });
}

TEST(DocumentInterop, SaveAsOfAnOpenedFileKeepsEveryBlockAndEveryValue) {
  SKIP_WITHOUT_SAMPLES();
  InitLanguageTable();
  SelectLanguage(BUILD_LANGUAGE);
  lumivane::test::RecordingMessageSink sink;
  lumivane::ScopedMessageSink scoped(sink);
  lumivane::test::TempDir dir;
  auto doc = std::make_unique<COtdrDoc>();
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    // Opened as the open path opens it: the display model writes what it derives into the record.
    const std::string path = lumivane::JoinPath(lumivane::test::SampleDir(), file.name);
    ASSERT_EQ(doc->OpenTraceFile(path, 0, doc->m_SorRecord), 1);
    LoadDisplayModel(kSorFileKind, doc->m_SorRecord, {}, doc->DisplayModelMembers());
    ApplyStoredLossTotals(doc->m_SorRecord, doc->m_EventRows, doc->m_nEventCount);
    const std::string copy = dir.Path(file.name);
    SaveEnvironment env;
    // The Save As path is supplied directly, so no dialog is needed and the copy lands in the
    // temporary folder.
    env.chooseSaveAsPath = [&] { return std::optional<SaveAsChoice>(SaveAsChoice{copy, false}); };
    ASSERT_TRUE(OnFileSaveAs(*doc, env));
    const auto written = lumivane::test::TempDir::ReadFile(copy);
    // An empty list means each block of the sample appears in the written copy.
    EXPECT_EQ(lumivane::test::BlocksNotKept(file.bytes, written), std::vector<std::string>{});

    auto before = std::make_unique<SorRecord>();
    auto after = std::make_unique<SorRecord>();
    ASSERT_EQ(ReadSorImage(file.bytes, *before), SorReadResult::kOk);
    ASSERT_EQ(ReadSorImage(written, *after), SorReadResult::kOk);
    // Only these three records are compared byte for byte; the other blocks are covered by
    // BlocksNotKept alone.
    EXPECT_TRUE(lumivane::test::SameBytes(before->KeyEvents, after->KeyEvents));
    EXPECT_TRUE(lumivane::test::SameBytes(before->FxdParams, after->FxdParams));
    EXPECT_TRUE(lumivane::test::SameBytes(before->DataPts, after->DataPts));
    // Neither the open nor the save may have posted any message.
    EXPECT_TRUE(sink.messages().empty());
  });
}

}  // namespace
