/*
 * Opens trace files through the document's OpenTraceFile and LoadTraceFile. For each file it
 * checks what the document is left holding: the current path, window title, file length, raw
 * bytes, parsed record and the messages caught by a recording sink. The fixture first opens a good
 * file, keeps a copy of its record and clears the sink, so every refused path can be checked to
 * leave that first trace in place. The cases cover good, oversized, empty, traceless, damaged, cut
 * and unreadable files. They also cover the title-only pseudo path, the switching flag that
 * silences a repeated warning, and loads into the shared work trace.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/display_state.h"
#include "document/otdr_doc.h"
#include "document/trace_display_model.h"
#include "recording_message_sink.h"
#include "sor/sor_block_parsers.h"
#include "sor_image_builder.h"
#include "sor_map_edits.h"
#include "sor_test_util.h"
#include "temp_dir.h"
#include "unprivileged_child.h"
#include "vocabulary/text_rows.h"
#include "vocabulary/text_table.h"

namespace {

using lumivane::test::Bytes;
using lumivane::test::RecordingMessageSink;
using lumivane::test::TempDir;

// Compares the two records byte for byte through the test helper, so any field a failed open
// touched shows up as a difference.
bool SameRecord(const SorRecord& a, const SorRecord& b) { return lumivane::test::SameBytes(a, b); }

/// The file grown to `size` bytes by another maker's block before its checksum block.
Bytes PaddedTo(const Bytes& bytes, std::size_t size) {
  // The block's map entry: its name, zero byte, revision and size.
  constexpr std::size_t kEntryBytes = 11;
  // The body starts with the block's own name and a zero byte, then zeros fill the rest. With a
  // 1000-byte file and a target of 1200, the body is 1200 - 1000 - 11 = 189 bytes, and with its
  // 11-byte map entry the file grows by exactly 200. `size` must be at least bytes.size() + 16 so
  // the body keeps its name.
  Bytes fill{'F', 'i', 'l', 'l', 0};
  fill.resize(size - bytes.size() - kEntryBytes, 0);
  return lumivane::test::WithBlockInserted(bytes, "Cksum", "Fill", fill);
}

Bytes ShortMapOfNoBlock() {
  // The 12 bytes the map claims cover its name with the zero, the revision, the size field and two
  // zero bytes, so no entry fits in it; the rest of the 299 bytes stays zero.
  Bytes bytes(299, 0);
  std::memcpy(bytes.data(), "Map", 3);
  lumivane::test::PatchU16(bytes, 4, 200);  // revision 2.00
  lumivane::test::PatchU32(bytes, 6, 12);   // a map of no entry
  return bytes;
}

// XOR with a fixed mask always changes the byte, and applying it twice restores it; at() throws
// std::out_of_range when `at` is past the end.
Bytes WithFlippedByte(Bytes bytes, std::size_t at) {
  bytes.at(at) ^= 0x5A;
  return bytes;
}

// Each case gets a fresh temporary folder, document and sink. Members are built in declaration
// order, so the sink exists before scoped_ routes messages to it and outlives it on teardown.
class TraceFileLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    InitLanguageTable();
    // The expected message texts are looked up in g_CurrentStrings, so the table and language must
    // be set before any open.
    SelectLanguage(BUILD_LANGUAGE);
    // Every case starts from a document that already shows a trace, to see what a failure leaves.
    originalBytes_ = lumivane::test::MakeSampleSorV2();
    originalPath_ = dir_.WriteFile("Original Trace.sor", originalBytes_);
    // A fatal failure in SetUp skips the case's body, so no case runs against a document that
    // never opened its first trace.
    ASSERT_EQ(doc_->OpenTraceFile(originalPath_, 0, doc_->m_SorRecord), 1);
    *originalRecord_ = doc_->m_SorRecord;
    // Drops the first open's messages so each case sees only its own.
    sink_.Clear();
  }

  // The document still shows the original trace, untouched.
  void ExpectOriginalKept() {
    EXPECT_EQ(doc_->m_strTracePath, originalPath_);
    EXPECT_EQ(doc_->GetPathName(), originalPath_);
    EXPECT_EQ(doc_->MainTitle(), "Lumivane - [" + originalPath_ + "]");
    EXPECT_EQ(doc_->m_nFileLength, static_cast<std::int32_t>(originalBytes_.size()));
    // Only the first originalBytes_.size() bytes of the source buffer are compared; whatever lies
    // after them is not checked.
    EXPECT_TRUE(std::equal(originalBytes_.begin(), originalBytes_.end(), doc_->m_SorRecord.Source.Bytes.begin()));
    EXPECT_TRUE(SameRecord(doc_->m_SorRecord, *originalRecord_));
  }

  TempDir dir_;
  std::unique_ptr<COtdrDoc> doc_ = std::make_unique<COtdrDoc>();
  std::unique_ptr<SorRecord> originalRecord_ = std::make_unique<SorRecord>();
  Bytes originalBytes_;
  std::string originalPath_;
  RecordingMessageSink sink_;
  lumivane::ScopedMessageSink scoped_{sink_};
};

TEST_F(TraceFileLoading, GoodFilesBecomeTheCurrentTrace) {
  // `points` is the first trace's expected PointCount after the open.
  struct Case { const char* name; Bytes bytes; std::int32_t points; };
  const Case cases[] = {
      {"rev2.sor", lumivane::test::MakeSampleSorV2({.points = 1500}), 1500},
      {"rev1.sor", lumivane::test::MakeSampleSorV1({.points = 1200}), 1200},
      {"largest.sor", PaddedTo(lumivane::test::MakeSampleSorV2({.points = 900}), MaxTraceFileSize), 900},
      // The checksum is not the open's business; only lists of files to edit check it.
      {"bad crc.sor", WithFlippedByte(lumivane::test::MakeSampleSorV2({.points = 700}), 400), 700},
      {"Upper/CASE.SOR", lumivane::test::MakeSampleSorV2({.points = 600}), 600},
  };
  // The subfolder must exist before WriteFile can put "Upper/CASE.SOR" into it.
  std::filesystem::create_directory(dir_.path() / "Upper");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared per case so an earlier file's message cannot pass for this one's.
    sink_.Clear();
    const std::string path = dir_.WriteFile(c.name, c.bytes);
    // The document's own record is the target, so each successful open replaces the current trace
    // before the next case.
    ASSERT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 1);
    EXPECT_TRUE(sink_.messages().empty());
    // The path keeps its case everywhere: it is the file Save will write.
    EXPECT_EQ(doc_->m_strTracePath, path);
    EXPECT_EQ(doc_->GetPathName(), path);
    EXPECT_EQ(doc_->MainTitle(), "Lumivane - [" + path + "]");
    // m_nFileLength is the byte count read, so the padded file reports exactly MaxTraceFileSize.
    EXPECT_EQ(doc_->m_nFileLength, static_cast<std::int32_t>(c.bytes.size()));
    EXPECT_TRUE(std::equal(c.bytes.begin(), c.bytes.end(), doc_->m_SorRecord.Source.Bytes.begin()));
    EXPECT_EQ(doc_->m_SorRecord.DataPts.Traces[0].PointCount, c.points);
  }
}

TEST_F(TraceFileLoading, RefusedFilesShowTheirMessageAndChangeNothing) {
  Bytes wrongRevision = lumivane::test::SorImageBuilder()
                            .Block("GenParams").Fixed("EN", 2)
                            .Block("Cksum")
                            .BuildV2(100);
  // Zero padding to 400 bytes; the refusal expected is the revision's.
  wrongRevision.resize(400, 0);
  struct Case { std::string name; Bytes bytes; const char* message; };
  const Case cases[] = {
      {"empty.sor", {}, "Read file failed !"},
      {"too large.sor", PaddedTo(lumivane::test::MakeSampleSorV2(), MaxTraceFileSize + 1), "File too large !"},
      {"huge.sor", Bytes(1000000, 0x41), "File too large !"},
      {"wrong revision.sor", wrongRevision, "Version of file wrong !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.Clear();
    const std::string path = dir_.WriteFile(c.name, c.bytes);
    // EXPECT rather than ASSERT, so every case runs and has its messages and state checked.
    EXPECT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 0);
    EXPECT_EQ(sink_.MessageTexts(), (std::vector<std::string>{c.message}));
    ExpectOriginalKept();
  }
}

TEST_F(TraceFileLoading, AFileThatHoldsNoTraceIsRefusedAndChangesNothing) {
  std::string text;
  while (text.size() < 2000) text += "These are notes about the span, not a trace.\n";
  // A revision-2 image with a FxdParams block but no DataPts block.
  const Bytes noDataPts = lumivane::test::MakeSorV2WithBlock([](lumivane::test::SorImageBuilder& b) {
    b.Block("FxdParams").U32(1).Fixed("mt", 2);
  });
  struct Case { std::string name; Bytes bytes; };
  const Case cases[] = {
      {"notes.sor", Bytes(text.begin(), text.end())},
      // A short revision-2 file whose map lists no block.
      {"short.sor", ShortMapOfNoBlock()},
      {"no data points.sor", noDataPts},
      {"no points in the trace.sor", lumivane::test::MakeSampleSorV2({.points = 0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.Clear();
    const std::string path = dir_.WriteFile(c.name, c.bytes);
    EXPECT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 0);
    // All four files give the same message in the selected language.
    EXPECT_EQ(sink_.MessageTexts(), (std::vector<std::string>{g_CurrentStrings[TextRow::FileHoldsNoTrace]}));
    ExpectOriginalKept();
    // Loading the same file into the work trace is refused too.
    EXPECT_EQ(doc_->LoadTraceFile(path, 0, g_WorkTrace.m_SorRecord), 0);
  }
}

TEST_F(TraceFileLoading, ADamagedOrCutFileOpensWithItsWarning) {
  Bytes truncated = lumivane::test::MakeSampleSorV2({.points = 3000});
  // Halving the 3000-point file cuts it inside its sample data.
  truncated.resize(truncated.size() / 2);  // inside the samples
  // Only the samples the file holds are read: the name, the total and trace counts, the trace's
  // point count and scale come first.
  const auto samplesAt = static_cast<std::size_t>(FindSorBlock(truncated, 154, "DataPts")) + 8 + 4 + 2 + 4 + 2;
  // Each sample is two bytes, and integer division drops a lone odd byte: samples starting at byte
  // 500 in a 3000-byte file give (3000 - 500) / 2 = 1250 points.
  const auto samplesHeld = static_cast<std::int32_t>((truncated.size() - samplesAt) / 2);
  lumivane::test::SorImageBuilder many;
  // A 90000-point trace, above kSorMaxSamples, in an otherwise sound revision-2 image. The open
  // keeps kSorMaxSamples points and warns that points were cut, but does not mark the file
  // damaged.
  many.Block("GenParams").Fixed("EN", 2).Text("").Text("").I16(652).I16(1550).Text("").Text("").Text("").Fixed("BC", 2);
  many.I32(0).I32(0).Text("").Text("");
  lumivane::test::AddSampleFxdParams(many, true, 90000);
  many.Block("DataPts").I32(90000).I16(1).I32(90000).I16(1000);
  for (int i = 0; i < 90000; ++i) many.U16(static_cast<std::uint16_t>(i));
  many.Block("Cksum");
  // A key event off the trace, half a millisecond before its first sample or behind its last.
  const auto eventAt = [](std::int32_t timeOfFlight) {
    Bytes bytes = lumivane::test::MakeSampleSorV2({.points = 3000});
    // Skips the "KeyEvents" name with its zero (10 bytes) and the 2-byte event count. The first
    // event's 2-byte number precedes its 4-byte time, hence the + 2 in the patch.
    const auto firstEvent = static_cast<std::size_t>(FindSorBlock(bytes, 154, "KeyEvents")) + 10 + 2;
    lumivane::test::PatchU32(bytes, firstEvent + 2, static_cast<std::uint32_t>(timeOfFlight));
    return bytes;
  };
  // `damaged` is the expected m_bFileDamaged; `points` is the point count the open keeps.
  struct Case { std::string name; Bytes bytes; LangRow message; bool damaged; std::int32_t points; };
  const Case cases[] = {
      {"truncated.sor", truncated, TextRow::FileDamaged, true, samplesHeld},
      {"many points.sor", many.BuildV2(), TextRow::TracePointsCut, false, kSorMaxSamples},
      {"event before the trace.sor", eventAt(-5000000), TextRow::FileDamaged, true, 3000},
      {"event behind the trace.sor", eventAt(500000000), TextRow::FileDamaged, true, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sink_.Clear();
    const std::string path = dir_.WriteFile(c.name, c.bytes);
    // A damaged or cut file still opens and becomes current, and its warning is the only message.
    EXPECT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 1);
    EXPECT_EQ(sink_.MessageTexts(), (std::vector<std::string>{g_CurrentStrings[c.message]}));
    EXPECT_EQ(doc_->m_strTracePath, path);
    EXPECT_EQ(doc_->m_bFileDamaged, c.damaged);
    EXPECT_EQ(doc_->m_SorRecord.DataPts.Traces[0].PointCount, c.points);
  }
}

// A listed trace made current again by the trace view is read again, without its warning a second time.
TEST_F(TraceFileLoading, ADamagedTraceMadeCurrentAgainDoesNotWarnAgain) {
  Bytes truncated = lumivane::test::MakeSampleSorV2({.points = 3000});
  truncated.resize(truncated.size() / 2);
  const std::string path = dir_.WriteFile("truncated.sor", truncated);
  ASSERT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 1);
  EXPECT_EQ(sink_.MessageTexts(), (std::vector<std::string>{g_CurrentStrings[TextRow::FileDamaged]}));
  // Another file is made current in between, so the damaged one is read again rather than kept.
  ASSERT_EQ(doc_->OpenTraceFile(originalPath_, 0, doc_->m_SorRecord), 1);
  sink_.Clear();
  // g_DisplayState is global; the flag is set only around the reopen and cleared right after, so
  // later cases start from 0.
  g_DisplayState.SwitchingTrace = 1;
  EXPECT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 1);
  g_DisplayState.SwitchingTrace = 0;
  EXPECT_EQ(sink_.MessageTexts(), std::vector<std::string>{});
  // There is no warning the second time, yet the document still records the file as damaged.
  EXPECT_TRUE(doc_->m_bFileDamaged);
}

TEST_F(TraceFileLoading, OpeningAnotherTraceForgetsAReanalysis) {
  // The flag is set on the current trace; a successful open of another file must clear it.
  doc_->m_bReanalysed = 1;
  ASSERT_EQ(doc_->OpenTraceFile(dir_.WriteFile("b.sor", lumivane::test::MakeSampleSorV2()), 0, doc_->m_SorRecord), 1);
  EXPECT_EQ(doc_->m_bReanalysed, 0);
}

TEST_F(TraceFileLoading, PathsThatAreNoReadableFile) {
  std::filesystem::create_directory(dir_.path() / "folder.sor");
  // Nothing writes to the pipe: opening or reading it would wait for ever.
  ASSERT_EQ(mkfifo(dir_.Path("pipe.sor").c_str(), 0600), 0);
  // The link points at a file never written, so the link exists but its target does not.
  std::filesystem::create_symlink(dir_.Path("gone.sor"), dir_.path() / "dangling.sor");
  struct Case { std::string path; const char* message; };
  const Case cases[] = {
      {dir_.Path("missing.sor"), "Can't find file !"},
      {dir_.Path("no folder/missing.sor"), "Can't find file !"},
      {dir_.Path("dangling.sor"), "Can't find file !"},
      {"", "Can't find file !"},
      {dir_.Path("folder.sor"), "Type of file wrong !"},
      {dir_.Path("pipe.sor"), "Type of file wrong !"},
      // The file system cannot even say whether it exists: the open is tried and fails.
      {dir_.Path(std::string(300, 'n') + ".sor"), "Type of file wrong !"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    sink_.Clear();
    EXPECT_EQ(doc_->OpenTraceFile(c.path, 0, doc_->m_SorRecord), 0);
    // A file that is not there is named.
    const std::string text = c.message;
    // Only the missing-file text is followed by a newline and the path; the wrong-type texts stand
    // alone.
    const std::string expected = text == "Can't find file !" ? text + "\n" + c.path : text;
    EXPECT_EQ(sink_.MessageTexts(), (std::vector<std::string>{expected}));
    ExpectOriginalKept();
  }
}

TEST_F(TraceFileLoading, AFileThatCannotBeOpenedIsTheWrongType) {
  // A process with root privileges can read a file whatever its permission bits, so the refusal is
  // only seen without them; the helper's answer decides whether this run checks it.
  if (lumivane::test::RanAsUnprivilegedChild()) return;
  const std::string path = dir_.WriteFile("locked.sor", lumivane::test::MakeSampleSorV2());
  // No permission bits at all, so opening fails even though the file exists.
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 0);
  EXPECT_EQ(sink_.MessageTexts(), (std::vector<std::string>{"Type of file wrong !"}));
  ExpectOriginalKept();
}

TEST_F(TraceFileLoading, ThePseudoPathOnlySetsTheTitle) {
  // The pseudo path matches whatever its letter case.
  for (const char* path : {"space", "SPACE", "Space"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(doc_->OpenTraceFile(path, 0, doc_->m_SorRecord), 1);
    EXPECT_EQ(doc_->MainTitle(), "Lumivane - [ No use this name ]");
    // Only the title changes: the path and record stay the original's.
    EXPECT_EQ(doc_->m_strTracePath, originalPath_);
    EXPECT_TRUE(SameRecord(doc_->m_SorRecord, *originalRecord_));
    // LoadTraceFile also reports success for the pseudo path.
    EXPECT_EQ(doc_->LoadTraceFile(path, 0, g_WorkTrace.m_SorRecord), 1);
  }
  EXPECT_TRUE(sink_.messages().empty());
}

TEST_F(TraceFileLoading, TheTitleListenerHearsEveryTitle) {
  std::vector<std::string> titles;
  // The listener is called on each title change, in order: the fixed pseudo title, then the
  // reopened original's.
  doc_->SetTitleListener([&](const std::string& title) { titles.push_back(title); });
  doc_->OpenTraceFile("space", 0, doc_->m_SorRecord);
  doc_->OpenTraceFile(originalPath_, 0, doc_->m_SorRecord);
  EXPECT_EQ(titles, (std::vector<std::string>{"Lumivane - [ No use this name ]", "Lumivane - [" + originalPath_ + "]"}));
}

TEST_F(TraceFileLoading, LoadingIntoTheWorkTraceLeavesTheCurrentTraceAlone) {
  // g_WorkTrace is global, so it is reset before and after the case so that no other case sees
  // what this one loaded.
  ResetWorkTrace();
  const Bytes other = lumivane::test::MakeSampleSorV2({.points = 321, .userVer = 0});
  const std::string path = dir_.WriteFile("Other.sor", other);
  // The file goes into the work trace, not into the document's record.
  ASSERT_EQ(doc_->LoadTraceFile(path, 0, g_WorkTrace.m_SorRecord), 1);
  EXPECT_TRUE(sink_.messages().empty());
  EXPECT_EQ(g_WorkTrace.m_SorRecord.DataPts.Traces[0].PointCount, 321);
  EXPECT_EQ(doc_->m_strTracePath, originalPath_);
  EXPECT_EQ(doc_->MainTitle(), "Lumivane - [" + originalPath_ + "]");
  EXPECT_TRUE(SameRecord(doc_->m_SorRecord, *originalRecord_));
  // The file image is shared: it now holds the file last read.
  EXPECT_EQ(doc_->m_nFileLength, static_cast<std::int32_t>(other.size()));

  // A failed load keeps what the work trace held.
  EXPECT_EQ(doc_->LoadTraceFile(dir_.Path("missing.sor"), 0, g_WorkTrace.m_SorRecord), 0);
  EXPECT_EQ(sink_.MessageTexts(), (std::vector<std::string>{"Can't find file !\n" + dir_.Path("missing.sor")}));
  // The failed load left the 321-point trace in place.
  EXPECT_EQ(g_WorkTrace.m_SorRecord.DataPts.Traces[0].PointCount, 321);
  ResetWorkTrace();
}

}  // namespace
