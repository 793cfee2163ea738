/*
 * Tests the batch editing of trace files in a folder: listing the candidate files, judging each
 * file valid or not, applying the chosen field edits to one record, and running a whole batch
 * through a document. The run tests use a fixture that writes three identical files with the
 * program's own writer. Comparing the written bytes with a record edited by hand then shows
 * exactly which fields changed. They also check that the open document survives a batch, that
 * failed files are reported by name with their bytes unchanged, and that numbering still advances
 * past a failed file.
 */
#include "document/batch_edit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "docsave_fixture.h"
#include "document/trace_file_bytes.h"
#include "sor/sor_map_layout.h"
#include "sor/sor_text.h"
#include "sor/sor_writer.h"
#include "sor_test_util.h"

namespace {

using lumivane::test::Bytes;
using lumivane::test::DocSaveFixture;
using lumivane::test::SameBytes;
using lumivane::test::TempDir;

TEST(ListFolderTraceFilesTest, ListsFilesEndingExactlyInSorOrSORIgnoringCaseInOrder) {
  TempDir dir;
  // Only an extension written all in lower case or all in upper case counts, so "c.Sor", "e.sOR"
  // and "d.txt" must all be left out of the list.
  for (const char* name : {"gamma.sor", "c.Sor", "Alpha.SOR", "d.txt", "beta.sor", "e.sOR"}) dir.WriteFile(name, "x");
  // A directory whose name ends in .sor must not be listed as a trace file.
  std::filesystem::create_directory(dir.Path("folder.sor"));
  EXPECT_EQ(ListFolderTraceFiles(dir.path().string()),
            (std::vector<std::string>{"Alpha.SOR", "beta.sor", "gamma.sor"}));
  // A folder that does not exist gives an empty list rather than an error.
  EXPECT_TRUE(ListFolderTraceFiles(dir.Path("missing")).empty());
}

// IsValidTraceFile returns 1 or 0. A bad checksum is still accepted, but truncation, revision 1,
// map revision 3.00, files that are too short or too large, and a bare 250-byte "Map" header are
// all rejected.
TEST(IsValidTraceFileTest, AcceptsWholeRevision2TraceFilesOfTheRightSizeWhateverTheirChecksum) {
  TempDir dir;
  const Bytes good = lumivane::test::MakeSampleSorV2();
  Bytes otherChecksum = good;
  // Flipping bits in the last byte changes only the checksum value and leaves every block
  // readable.
  otherChecksum.back() ^= 0x55;
  Bytes truncated = good;
  // Cutting 100 bytes leaves the map naming blocks that run past the end of the file.
  truncated.resize(good.size() - 100);
  Bytes map250(250, 0);
  std::copy_n("Map", 3, map250.begin());
  const auto withMapRevision = [&good](std::uint16_t revision) {
    Bytes bytes = good;
    // The 16-bit value at offset 4 is patched, which the case names treat as the map revision: 210
    // stands for 2.10 and 300 for 3.00.
    lumivane::test::PatchU16(bytes, 4, revision);
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    int valid;
  };
  const Case cases[] = {
      {"good.sor", good, 1},
      {"GOOD.SOR", good, 1},
      {"good.txt", good, 0},
      {"another maker's checksum.sor", otherChecksum, 1},
      {"blocks past the end.sor", truncated, 0},
      {"revision 1.sor", lumivane::test::MakeSampleSorV1(), 0},
      {"map revision 2.10.sor", withMapRevision(210), 1},
      {"map revision 3.00.sor", withMapRevision(300), 0},
      {"short.sor", Bytes(199, 'M'), 0},
      {"map250.sor", map250, 0},
      {"huge.sor", Bytes(MaxTraceFileSize + 1, 0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidTraceFile(dir.WriteFile(c.name, c.bytes)), c.valid);
  }
  // A missing path and a directory both give 0 instead of failing.
  EXPECT_EQ(IsValidTraceFile(dir.Path("missing.sor")), 0);
  std::filesystem::create_directory(dir.Path("folder.sor"));
  EXPECT_EQ(IsValidTraceFile(dir.Path("folder.sor")), 0);
}

// The number is appended after a space only when the box is ticked. With the box ticked and
// numbering off, the text keeps its trailing space. With neither chosen, the old id stays.
TEST(BatchFieldEditsTest, FiberIdTextAndNumberCombineAsChosen) {
  struct Case {
    bool fiberIdBox;
    bool numbering;
    const char16_t* expected;
  };
  const Case cases[] = {
      {true, true, u"CAB7 6"},
      {false, true, u"6"},
      {true, false, u"CAB7 "},
      {false, false, u"old id"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fiberIdBox << c.numbering);
    auto record = std::make_unique<SorRecord>();
    SetSorText(record->GenParams.FiberId, std::string_view("old id"));
    BatchEditSpec spec;
    spec.changeFiberId = c.fiberIdBox;
    spec.numberFibers = c.numbering;
    spec.fiberId = u"CAB7";
    // The 6 is the number this file receives in the batch.
    ApplyBatchFieldEdits(*record, spec, 6);
    EXPECT_EQ(SorTextView(record->GenParams.FiberId), c.expected);
  }
}

class BatchEditRunTest : public DocSaveFixture {
 protected:
  void SetUp() override {
    DocSaveFixture::SetUp();
    folder_ = dir_.Path("batch");
    std::filesystem::create_directory(folder_);
    const Bytes file = lumivane::test::MakeSampleSorV2();
    // Files written by the program itself, so that an unchanged field is an unchanged byte.
    const auto record = std::make_unique<SorRecord>();
    ASSERT_EQ(ReadSorImage(file, *record), SorReadResult::kOk);
    // A fibre type other than the sample's lets the later test see that each file keeps its own
    // type when no type is chosen.
    record->GenParams.FiberType = 654;
    for (const char* name : {"a.sor", "b.sor", "c.sor"}) {
      ASSERT_EQ(WriteSorFile(*record, folder_ + "/" + name), SorWriteResult::kOk);
    }
    // a.sor stands for all three files, since they were written from the same record.
    original_ = TempDir::ReadFile(folder_ + "/a.sor");
    // This copy is compared after a batch to prove the document's record was not touched.
    docRecord_ = std::make_unique<SorRecord>(doc_->m_SorRecord);
    // The flag is cleared so the tests can check that a batch never marks the document modified.
    doc_->SetModifiedFlag(false);
  }

  /// The image a file must hold after the batch: the original with the fields set by hand.
  /// A null text keeps the field.
  std::vector<std::uint8_t> Expected(const char16_t* fiberId, const char16_t* operatorName) {
    auto record = std::make_unique<SorRecord>();
    EXPECT_EQ(ReadSorImage(original_, *record), SorReadResult::kOk);
    if (fiberId != nullptr) SetSorText(record->GenParams.FiberId, std::u16string_view(fiberId));
    if (operatorName != nullptr) SetSorText(record->GenParams.Operator, std::u16string_view(operatorName));
    // Assemble gives the image the writer would produce, so a fair comparison needs no
    // field-by-field checks.
    return lumivane::test::Assemble(*record);
  }

  std::string folder_;
  std::vector<unsigned char> original_;
  std::unique_ptr<SorRecord> docRecord_;
};

TEST_F(BatchEditRunTest, OnlyTheChosenFieldsChangeAndTheCurrentTraceIsUntouched) {
  BatchEditSpec spec;
  spec.changeFiberId = true;
  spec.numberFibers = true;
  spec.changeOperator = true;
  spec.changeFibreType = true;  // with no type chosen: every file keeps its own
  spec.fiberId = u"CAB7";
  spec.operatorName = u"Night shift";
  spec.startingNumber = 5;
  // With starting number 5, the files are numbered in list order: a gets 5, b gets 6 and c gets 7.
  const auto failures = RunBatchEdit(*doc_, folder_, {"a.sor", "b.sor", "c.sor"}, spec);
  EXPECT_TRUE(failures.empty());
  const char16_t* ids[] = {u"CAB7 5", u"CAB7 6", u"CAB7 7"};
  const char* names[] = {"a.sor", "b.sor", "c.sor"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    const auto written = TempDir::ReadFile(folder_ + "/" + names[i]);
    EXPECT_EQ(lumivane::test::ImageDifference(written, Expected(ids[i], u"Night shift")), "");
  }
  // The document's record, path and modified flag must all be exactly as they were before the
  // batch.
  EXPECT_TRUE(SameBytes(doc_->m_SorRecord, *docRecord_));
  EXPECT_EQ(doc_->m_strTracePath, path_);
  EXPECT_FALSE(doc_->IsModified());
  EXPECT_TRUE(sink_.messages().empty());
}

TEST_F(BatchEditRunTest, AFileWithAnotherMakersChecksumIsEditedAndKeepsTheirBlocks) {
  lumivane::test::SampleSorSpec foreign;
  foreign.userVer = 0;
  foreign.withVendor = false;
  foreign.comment = std::string(120, 'k');
  foreign.foreignBlock = "AcmeTrace 01";
  Bytes file = lumivane::test::MakeSampleSorV2(foreign);
  // Flipping bits in the last byte leaves a checksum that the program's own convention would not
  // produce.
  file.back() ^= 0x5A;  // a checksum in a convention of its own
  const std::string path = dir_.WriteFile("batch/foreign.sor", file);
  ASSERT_EQ(IsValidTraceFile(path), 1);
  BatchEditSpec spec;
  spec.changeOperator = true;
  spec.operatorName = u"Night shift";
  EXPECT_TRUE(RunBatchEdit(*doc_, folder_, {"foreign.sor"}, spec).empty());
  const Bytes written = TempDir::ReadFile(path);
  // After the edit, every part of the file except the checksum value still checks out.
  EXPECT_EQ(VerifySorChecksum(written), SorChecksumStatus::kAllButChecksumValue);
  const auto blocks = [](const Bytes& image) {
    std::vector<std::pair<std::string, Bytes>> found;
    for (const SorMappedBlock& b : ReadSorMapLayout(image).blocks) {
      found.emplace_back(b.name, Bytes(image.begin() + b.offset, image.begin() + b.offset + b.size));
    }
    return found;
  };
  const auto before = blocks(file);
  const auto after = blocks(written);
  for (const auto& [name, bytes] : before) {
    // The checksum block is skipped. GenParams only has to exist, since the operator edit rewrites
    // it.
    if (name == "Cksum") continue;
    const auto it = std::find_if(after.begin(), after.end(), [&](const auto& b) { return b.first == name; });
    ASSERT_NE(it, after.end()) << name;
    if (name != "GenParams") {
      EXPECT_EQ(it->second, bytes) << name;
    }
  }
  auto record = std::make_unique<SorRecord>();
  ASSERT_EQ(ReadSorImage(written, *record), SorReadResult::kOk);
  EXPECT_EQ(SorTextView(record->GenParams.Operator), u"Night shift");
  // The test takes the first mapped block as the one holding the comment.
  const Bytes& gen = after[0].second;
  // The 120-character comment and its terminator must both survive, not be cut short.
  const std::string comment = foreign.comment + '\0';
  EXPECT_NE(std::search(gen.begin(), gen.end(), comment.begin(), comment.end()), gen.end()) << "comment kept whole";
}

TEST_F(BatchEditRunTest, AFileThatCannotBeReadIsReportedUntouchedAndStillUsesItsNumber) {
  const std::string broken = dir_.WriteFile("batch/b.sor", "not a trace file at all");
  const auto brokenBytes = TempDir::ReadFile(broken);
  BatchEditSpec spec;
  spec.numberFibers = true;
  spec.startingNumber = 5;
  // b.sor fails to read but still uses number 6, so c.sor receives 7.
  const auto failures = RunBatchEdit(*doc_, folder_, {"a.sor", "b.sor", "c.sor"}, spec);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].name, "b.sor");
  EXPECT_EQ(TempDir::ReadFile(broken), brokenBytes);
  EXPECT_EQ(TempDir::ReadFile(folder_ + "/c.sor"), Expected(u"7", nullptr));
  // The summary counts the failures against all the files, then lists each failed name with its
  // reason. An empty failure list gives an empty summary.
  EXPECT_EQ(BatchEditSummary(failures, 3), "1 of 3 files were not changed:\nb.sor: is not a valid trace file");
  EXPECT_EQ(BatchEditSummary({}, 3), "");
}

TEST_F(BatchEditRunTest, AFileThatWouldGrowPastTheLargestTraceFileIsReportedUntouched) {
  // A file just under the size limit: a longer text would make it too large to write.
  auto record = std::make_unique<SorRecord>();
  ASSERT_EQ(ReadSorImage(original_, *record), SorReadResult::kOk);
  const std::vector<std::uint8_t> image = lumivane::test::Assemble(*record);
  // Samples fill the room, in a second trace once the first is full (6 bytes of trace header).
  std::int32_t room = (MaxTraceFileSize - static_cast<std::int32_t>(image.size())) / 2 - 8;
  SorDataPts& data = record->DataPts;
  // The first trace grows only up to kSorMaxSamples, and whatever room is left goes to a second
  // trace.
  const std::int32_t first = std::min(room, kSorMaxSamples - data.Traces[0].PointCount);
  data.Traces[0].PointCount += first;
  room -= first;
  ASSERT_EQ(data.TraceCount, 1);
  data.TraceCount = 2;
  data.Traces[1].PointCount = room;
  data.Traces[1].ScaleFactor = 1000;
  const std::string big = folder_ + "/big.sor";
  ASSERT_EQ(WriteSorFile(*record, big), SorWriteResult::kOk);
  const auto bigBytes = TempDir::ReadFile(big);
  ASSERT_LE(bigBytes.size(), static_cast<std::size_t>(MaxTraceFileSize));
  // The file now lies within 40 bytes of the limit, so the 50-character operator name must push it
  // over.
  ASSERT_GT(bigBytes.size() + 40, static_cast<std::size_t>(MaxTraceFileSize));
  BatchEditSpec spec;
  spec.changeOperator = true;
  spec.operatorName = std::u16string(50, u'o');
  const auto failures = RunBatchEdit(*doc_, folder_, {"big.sor", "a.sor"}, spec);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].name, "big.sor");
  EXPECT_EQ(TempDir::ReadFile(big), bigBytes);
  // a.sor, listed after the failing file, is still edited.
  EXPECT_EQ(TempDir::ReadFile(folder_ + "/a.sor"), Expected(nullptr, std::u16string(50, u'o').c_str()));
}

}  // namespace
