// A copy saved with Save or Save As opens as the file did: warned where the file was, silent where it
// was not, showing what it showed; saving the copy again changes no byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "map_following.h"
#include "shown_trace.h"
#include "sor/sor_map_layout.h"
#include "sor/sor_text.h"
#include "sor_image_builder.h"
#include "sor_map_edits.h"
#include "temp_dir.h"
#include "vocabulary/text_rows.h"
#include "vocabulary/text_table.h"

namespace {

using lumivane::test::Bytes;
using lumivane::test::ShownTrace;
using lumivane::test::TempDir;

using Messages = std::vector<std::string>;

class SavedCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitLanguageTable();
    SelectLanguage(BUILD_LANGUAGE);
  }

  Messages Open(const std::string& path) { return lumivane::test::OpenShown(*doc_, path, sink_); }

  Bytes ExpectSavedCopiesOpenAsTheFile(const Bytes& image, const Messages& messages,
                                       const std::optional<Messages>& copyMessages = std::nullopt) {
    return lumivane::test::ExpectSavedCopiesOpenAsTheFile(*doc_, dir_, sink_, image, messages, copyMessages);
  }

  Messages Warned() const { return {g_CurrentStrings[TextRow::FileDamaged]}; }

  TempDir dir_;
  lumivane::test::RecordingMessageSink sink_;
  lumivane::ScopedMessageSink scoped_{sink_};
  std::unique_ptr<COtdrDoc> doc_ = std::make_unique<COtdrDoc>();
};

Bytes Sample(bool revision2) {
  // No user block: its stored losses follow the screen on every save.
  return revision2 ? lumivane::test::MakeSampleSorV2({.userVer = 0}) : lumivane::test::MakeSampleSorV1();
}

/// Where the map of `image` places the first block named `name`; offset -1 where it lists none.
struct Place {
  std::int64_t offset = -1;
  std::int64_t size = 0;
};
Place MappedPlace(const Bytes& image, std::string_view name) {
  const SorMapLayout layout = ReadSorMapLayout(image);
  const SorMappedBlock* block = layout.Listed(name);
  return block == nullptr ? Place{} : Place{block->offset, block->size};
}

/// A revision-1 file with another maker's block behind its samples, and where its map places both.
struct Revision1WithForeignBlock {
  Bytes image = lumivane::test::MakeSampleSorV1({.foreignBlock = "OtherMaker"});
  Place samples = MappedPlace(image, "DataPts");
  Place foreign = MappedPlace(image, "OtherMaker");
};

// A user offset that puts the zero off the trace is damage: the file warns, its distances count from
// its first sample, and a save keeps the field as read, so the saved copy warns again.
TEST_F(SavedCopyTest, AUserOffsetOffTheTraceWarnsCountsFromTheFirstSampleAndIsSavedAsRead) {
  for (const bool revision2 : {true, false}) {
    SCOPED_TRACE(revision2 ? "revision 2" : "revision 1");
    const Bytes sound = Sample(revision2);
    ASSERT_EQ(Open(dir_.WriteFile("sound.sor", sound)), Messages{});
    const SorFxdParams& fxd = doc_->m_SorRecord.FxdParams;
    // Times from the first sample: to the front panel, and to the last sample.
    const std::int32_t front = fxd.FrontPanelOffset != 0 ? fxd.FrontPanelOffset : -fxd.AcquisitionOffset;
    const std::int32_t spacing = fxd.DataSpacing[0] / 10000;
    const std::int32_t last = (doc_->m_nPointCount - 1) * spacing;
    ASSERT_GT(spacing, 0);
    ASSERT_EQ(Open(dir_.WriteFile("zero.sor", lumivane::test::WithUserOffset(sound, -front))), Messages{});
    const ShownTrace zeroAtFirstSample = lumivane::test::ShownNow(*doc_);
    ASSERT_EQ(zeroAtFirstSample.firstSampleKm, 0.0f);

    for (const std::int32_t offset : {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max(),
                                      last - front + spacing}) {
      SCOPED_TRACE(offset);
      const Bytes damaged = lumivane::test::WithUserOffset(sound, offset);
      EXPECT_EQ(Open(dir_.WriteFile("damaged.sor", damaged)), Warned());
      lumivane::test::ExpectSameValuesShown(lumivane::test::ShownNow(*doc_), zeroAtFirstSample);
      const Bytes copy = ExpectSavedCopiesOpenAsTheFile(damaged, Warned());
      EXPECT_EQ(lumivane::test::ReadImage(copy)->GenParams.UserOffset, offset);
    }
  }
}

// Another maker's revision-1 block carries no identifier, and its bytes may spell one of this
// system's block names: they are that maker's data in the file and in the revision-2 copy alike.
TEST_F(SavedCopyTest, ABlockNameInsideAnotherMakersRevision1BlockStaysItsData) {
  Bytes body(60, 0x11);
  const std::string inside = "UserName";
  std::copy(inside.begin(), inside.end(), body.begin() + 20);
  body[20 + inside.size()] = 0;
  const Bytes image = lumivane::test::WithBlockInserted(Sample(false), "Cksum", "OtherMakerInfo", body);
  // Revision 2 begins every block with its identifier.
  const std::string_view name("OtherMakerInfo", 15);
  Bytes named(name.begin(), name.end());
  named.insert(named.end(), body.begin(), body.end());
  EXPECT_EQ(lumivane::test::MappedBlockBytes(ExpectSavedCopiesOpenAsTheFile(image, Messages{}), "OtherMakerInfo"), named);
}

// This system's job and customer block reads the same in either revision and is kept by a save.
TEST_F(SavedCopyTest, TheJobBlockOfARevision1FileIsShownAndKept) {
  const std::string block("NorvalexParams\0JOB42\0ACME\0", 26);
  const Bytes body(block.begin(), block.end());
  const Bytes image = lumivane::test::WithBlockInserted(Sample(false), "Cksum", "NorvalexParams", body);
  ASSERT_EQ(Open(dir_.WriteFile("job.sor", image)), Messages{});
  EXPECT_EQ(SorTextView(doc_->m_SorRecord.NorvalexParams.JobID), u"JOB42");
  EXPECT_EQ(SorTextView(doc_->m_SorRecord.NorvalexParams.Customer), u"ACME");
  EXPECT_EQ(lumivane::test::MappedBlockBytes(ExpectSavedCopiesOpenAsTheFile(image, Messages{}), "NorvalexParams"), body);
}

// A map whose size for GenParams is short of its fields and that lists FxdParams twice, once empty:
// the file warns, and a saved copy, whose map lists each block once with its size, opens silently and
// shows the range, wavelength, group index and scatter coefficient the file showed.
TEST_F(SavedCopyTest, AMapThatMisplacesAndRepeatsBlocksSavesToACopyShowingTheSameParameters) {
  const Bytes image = lumivane::test::WithMapEntryRepeated(lumivane::test::WithMapEntrySize(Sample(true), "GenParams", 4),
                                                           "FxdParams");
  ASSERT_EQ(Open(dir_.WriteFile("misplaced.sor", image)), Warned());
  const FibreParamsRecord shown = doc_->m_FibreParams;
  ExpectSavedCopiesOpenAsTheFile(image, Warned(), Messages{});
  EXPECT_TRUE(lumivane::test::SameBytes(doc_->m_FibreParams, shown));
}

// A file whose map places none of its blocks where they stand, with a block name in an event's
// comment: the blocks are found by their identifiers and the name inside the events is their data,
// also once a save has added this system's job block, of that name, behind them, under a map that
// places every block where it stands.
TEST_F(SavedCopyTest, ABlockNameInsideTheEventsOfAFileWhoseMapPlacesNoBlockStaysTheirData) {
  const Bytes sound = lumivane::test::MakeSampleSorV2({.userVer = 0, .withVendor = false, .eventComment = "NorvalexParams"});
  const auto size = static_cast<std::uint32_t>(lumivane::test::MappedBlockBytes(sound, "GenParams").size());
  for (const std::uint32_t mapped : {size - 4, size + 4, 0x7FFFFFF0u}) {
    SCOPED_TRACE(mapped);
    const Bytes image = lumivane::test::WithMapEntrySize(sound, "GenParams", mapped);
    ASSERT_EQ(Open(dir_.WriteFile("misplaced.sor", image)), Warned());
    ASSERT_EQ(doc_->m_nEventCount, 3);
    ExpectSavedCopiesOpenAsTheFile(image, Warned(), Messages{});
  }
}

// A file cut inside its samples, among which stand the names of blocks its map lists behind them, or
// of this system's job block. Revision 1 never takes a name for a block, so they are samples; revision
// 2 ends the samples at a listed block's name. Either way the saved copy, with blocks the save writes
// behind the trace, shows the samples the file showed.
TEST_F(SavedCopyTest, BlockNamesAmongTheSamplesOfAFileCutInsideThemLeaveTheSavedCopysTraceAsShown) {
  for (const bool revision2 : {false, true}) {
    SCOPED_TRACE(revision2 ? "revision 2" : "revision 1");
    const lumivane::test::SampleSorSpec spec{.userVer = 0, .foreignBlock = "OtherMaker"};
    const Bytes made = revision2 ? lumivane::test::MakeSampleSorV2(spec) : lumivane::test::MakeSampleSorV1(spec);
    // As made, and in revision 2 with a map whose first size is 4 long, so that the samples are found
    // by their name, not where the map places them.
    std::vector<Bytes> files{made};
    const auto first = static_cast<std::uint32_t>(lumivane::test::MappedBlockBytes(made, "GenParams").size());
    if (revision2) files.push_back(lumivane::test::WithMapEntrySize(made, "GenParams", first + 4));
    for (const Bytes& sound : files) {
      const SorMapLayout layout = ReadSorMapLayout(sound);
      const SorMappedBlock* samples = layout.Listed("DataPts");
      ASSERT_NE(samples, nullptr);
      // Past the block's counts and first samples, in the half of the block the cut file holds.
      const auto at = static_cast<std::ptrdiff_t>(samples->offset + samples->size / 4);
      for (const std::string_view name : {"OtherMaker", "Cksum", "NorvalexParams"}) {
        SCOPED_TRACE(name);
        Bytes image = sound;
        std::copy(name.begin(), name.end(), image.begin() + at);
        image[static_cast<std::size_t>(at) + name.size()] = 0;
        image.resize(static_cast<std::size_t>(samples->offset + samples->size / 2));
        ASSERT_EQ(Open(dir_.WriteFile("cut.sor", image)), Warned());
        ExpectSavedCopiesOpenAsTheFile(image, Warned());
      }
    }
  }
}

// A revision-2 file whose map runs its samples past the file's end, with the checksum block's name
// among them and bytes behind its checksum block. The samples' count reaches exactly to the events
// behind them, so the name is a sample, in the file and in the saved copy, whose own checksum block
// stands where the map's sizes place it.
TEST_F(SavedCopyTest, AChecksumBlockNameAmongSamplesWhoseCountReachesTheEventsIsASample) {
  const Bytes sound = lumivane::test::MakeSampleSorV2({.userVer = 0, .foreignBlock = "OtherMaker"});
  const SorMapLayout layout = ReadSorMapLayout(sound);
  const SorMappedBlock* samples = layout.Listed("DataPts");
  ASSERT_NE(samples, nullptr);
  Bytes image = lumivane::test::WithMapEntrySize(sound, "DataPts", 0x7FFFFFF0u);
  const std::string_view name = "Cksum";
  const auto at = static_cast<std::ptrdiff_t>(samples->offset + samples->size / 2);
  std::copy(name.begin(), name.end(), image.begin() + at);
  image[static_cast<std::size_t>(at) + name.size()] = 0;
  image.insert(image.end(), 4, 0xA5);
  ASSERT_EQ(Open(dir_.WriteFile("misplaced.sor", image)), Warned());
  ASSERT_EQ(doc_->m_nPointCount, 2000);
  ASSERT_EQ(doc_->m_nEventCount, 3);
  ExpectSavedCopiesOpenAsTheFile(image, Warned());
}

// A revision-1 file cut inside another maker's block, which does not begin with its name, behind samples
// whose count is one more than the samples held: the samples end where the map puts the other maker's
// block, in the file and in the revision-2 copy, where the blocks around that block fix its place.
TEST_F(SavedCopyTest, SamplesEndWhereTheMapPutsAnotherMakersBlockTheFileIsCutInside) {
  const Revision1WithForeignBlock file;
  const Place& samples = file.samples;
  const Place& foreign = file.foreign;
  Bytes image = file.image;
  const auto counts = static_cast<std::size_t>(samples.offset);
  lumivane::test::PatchU32(image, counts, 2001);      // total points
  lumivane::test::PatchU32(image, counts + 6, 2001);  // points of the trace
  image[static_cast<std::size_t>(foreign.offset)] = 'x';  // the other maker's block does not begin with its name
  image.resize(static_cast<std::size_t>(foreign.offset + foreign.size / 2));
  ASSERT_EQ(Open(dir_.WriteFile("cut.sor", image)), Warned());
  ASSERT_EQ(doc_->m_nPointCount, 2000);
  ExpectSavedCopiesOpenAsTheFile(image, Warned());
}

// A revision-1 file whose map garbles the name of its fixed parameters, so that they are another
// maker's block, cut inside a block of another maker behind the samples whose bytes spell the
// parameters' name and, behind it, that block's own name. Revision 1 takes no name for a block: the
// file shows no parameters. In the revision-2 copy neither block begins with its name; the map's sizes
// place both, and the names in the second stay its data: the copy shows no parameters either.
TEST_F(SavedCopyTest, AnotherMakersBlocksWithoutTheirNamesStayWhereTheCopysMapPlacesThem) {
  Bytes body(60, 0x11);
  for (const auto& [at, name] : {std::pair<std::size_t, std::string_view>{4, "FxdParams"}, {40, "OtherMaker"}}) {
    std::copy(name.begin(), name.end(), body.begin() + static_cast<std::ptrdiff_t>(at));
    body[at + name.size()] = 0;
  }
  const Bytes sound = lumivane::test::WithMapEntryNameDamaged(
      lumivane::test::WithBlockInserted(Sample(false), "Cksum", "OtherMaker", body), "FxdParams", 'x');
  const SorMapLayout layout = ReadSorMapLayout(sound);
  const SorMappedBlock* foreign = layout.Listed("OtherMaker");
  ASSERT_NE(foreign, nullptr);
  Bytes image = sound;
  image.resize(static_cast<std::size_t>(foreign->offset + foreign->size - 4));
  ASSERT_EQ(Open(dir_.WriteFile("cut.sor", image)), Warned());
  ExpectSavedCopiesOpenAsTheFile(image, Warned());
  EXPECT_EQ(doc_->m_FibreParams.PulseWidth, 0);
}

// A revision-1 file cut inside its samples, with the name of the other maker's block behind them
// standing among them where the copy's sizes, counted back from its end, would place that block. The
// samples' size in the copy ends them where the copy's job block stands: the name is a sample.
TEST_F(SavedCopyTest, ANameAmongTheSamplesWhereTheCopysSizesCountedFromItsEndPlaceABlockIsASample) {
  const Revision1WithForeignBlock file;
  const Place& samples = file.samples;
  const Place& foreign = file.foreign;
  Bytes image = file.image;
  image.resize(static_cast<std::size_t>(samples.offset + samples.size / 2));
  const std::string name("OtherMaker", sizeof "OtherMaker");
  std::copy(name.begin(), name.end(), image.end() - foreign.size);
  ASSERT_EQ(Open(dir_.WriteFile("cut.sor", image)), Warned());
  ExpectSavedCopiesOpenAsTheFile(image, Warned());
}

// A revision-2 file cut inside its samples, which are found by their name (the map's first size is 4
// long), and whose count is short of the samples the file holds: the file ends inside them, so their
// count says how far they go, and so it does in the saved copy, whose own blocks follow them.
TEST_F(SavedCopyTest, SamplesTheFileEndsInsideAreReadByTheirCountInTheCopyToo) {
  const Bytes made = Sample(true);
  const auto first = static_cast<std::uint32_t>(lumivane::test::MappedBlockBytes(made, "GenParams").size());
  Bytes image = lumivane::test::WithMapEntrySize(made, "GenParams", first + 4);
  const SorMapLayout layout = ReadSorMapLayout(image);
  const SorMappedBlock* samples = layout.Listed("DataPts");
  ASSERT_NE(samples, nullptr);
  const auto counts = static_cast<std::size_t>(samples->offset - 4) + std::string_view("DataPts").size() + 1;
  lumivane::test::PatchU32(image, counts, 500);
  lumivane::test::PatchU32(image, counts + 6, 500);
  image.resize(static_cast<std::size_t>(samples->offset + samples->size / 2));
  ASSERT_EQ(Open(dir_.WriteFile("cut.sor", image)), Warned());
  ASSERT_EQ(doc_->m_nPointCount, 500);
  ExpectSavedCopiesOpenAsTheFile(image, Warned());
}

// A revision-2 file whose map runs its events past the file's end and has garbled the entries of the
// blocks behind them: the file ends inside the events, whose count is one fewer than the events held,
// and which hold the job and checksum blocks' names. The saved copy lists its own job and checksum
// blocks; the events end at their names in the file as in the copy, and show the same rows and totals.
TEST_F(SavedCopyTest, EventsRunningPastTheFileEndStopWhereTheSavedCopyListsItsOwnBlocks) {
  const Bytes sound = Sample(true);
  const SorMapLayout layout = ReadSorMapLayout(sound);
  const SorMappedBlock* events = layout.Listed("KeyEvents");
  ASSERT_NE(events, nullptr);
  Bytes image = lumivane::test::WithMapEntrySize(sound, "KeyEvents", 0x7FFFFFF0u);
  lumivane::test::PatchU16(image, static_cast<std::size_t>(events->offset) + std::string_view("KeyEvents").size() + 1, 2);
  for (const std::string_view behind : {"NorvalexParams", "Cksum"}) {
    image = lumivane::test::WithMapEntryNameDamaged(image, behind, '\x97');
  }
  ASSERT_EQ(Open(dir_.WriteFile("mangled.sor", image)), Warned());
  ExpectSavedCopiesOpenAsTheFile(image, Warned());
}

// A revision-2 file whose samples' count reaches past the samples it holds (their map size huge), the
// last block before its checksum block, with a few bytes of no block behind that: the samples end at
// the checksum block's name. In the copy those bytes stay behind the blocks the save adds, so that the
// samples end at the first of them, not two samples later.
TEST_F(SavedCopyTest, BytesBehindTheChecksumBlockStayOutOfSamplesThatEndThere) {
  lumivane::test::SorImageBuilder b;
  lumivane::test::AddSampleFxdParams(b, true, 100);
  b.Block("DataPts").I32(102).I16(1).I32(102).I16(1000);
  for (int i = 0; i < 100; ++i) b.U16(static_cast<std::uint16_t>(1000 + 3 * i));
  b.Block("Cksum");
  Bytes image = lumivane::test::WithMapEntrySize(b.BuildV2(), "DataPts", 0x7FFFFFF0u);
  image = lumivane::test::WithMapEntrySize(image, "Cksum", 0xFFFFFF08u);
  image.insert(image.end(), {1, 2, 3, 4});
  ASSERT_EQ(Open(dir_.WriteFile("tail.sor", image)), Warned());
  ASSERT_EQ(doc_->m_nPointCount, 100);
  ExpectSavedCopiesOpenAsTheFile(image, Warned());
}

/// `image` laid out again with its blocks in the order of `names`, each as the file holds it.
Bytes Reordered(const Bytes& image, const std::vector<std::string_view>& names) {
  const SorMapLayout layout = ReadSorMapLayout(image);
  lumivane::test::SorImageBuilder b;
  for (const std::string_view name : names) {
    const SorMappedBlock* block = layout.Listed(name);
    if (block == nullptr) continue;
    b.Block(name, false).Raw(Bytes(image.begin() + block->offset, image.begin() + block->offset + block->size));
  }
  return b.BuildV2();
}

// A file whose map lists its checksum block in front of other blocks opens silently; its copy lists
// one checksum block, its last, and a reader that follows the copy's map finds every block.
TEST_F(SavedCopyTest, AChecksumBlockListedInFrontOfOtherBlocksIsReplacedByTheCopysLastOne) {
  const Bytes image = Reordered(Sample(true), {"GenParams", "SupParams", "Cksum", "FxdParams", "DataPts", "KeyEvents",
                                               "NorvalexParams"});
  ASSERT_EQ(lumivane::test::MapEntryNames(image)[2], "Cksum");
  ASSERT_EQ(Open(dir_.WriteFile("checksum first.sor", image)), Messages{});
  const Bytes copy = ExpectSavedCopiesOpenAsTheFile(image, Messages{});
  EXPECT_EQ(lumivane::test::MapFollowingFaults(copy), std::vector<std::string>{});
}

// Bytes behind the file's checksum block (a second checksum block and stale samples) stay behind the
// copy's checksum block: the copy's map places every block, the save's own among them, where it stands.
TEST_F(SavedCopyTest, BytesBehindTheLastListedBlockStayBehindTheCopysLastListedBlock) {
  Bytes image = Sample(true);
  Bytes behind{'C', 'k', 's', 'u', 'm', 0, 0x12, 0x34};
  for (int i = 0; i < 95; ++i) behind.push_back(static_cast<std::uint8_t>(0x40 + i % 7));
  image.insert(image.end(), behind.begin(), behind.end());
  const Messages opened = Open(dir_.WriteFile("behind.sor", image));
  const Bytes copy = ExpectSavedCopiesOpenAsTheFile(image, opened);
  EXPECT_EQ(lumivane::test::MapFollowingFaults(copy), std::vector<std::string>{});
  ASSERT_GT(copy.size(), behind.size());
  EXPECT_TRUE(std::equal(behind.rbegin(), behind.rend(), copy.rbegin()));
  const SorMapLayout layout = ReadSorMapLayout(copy);
  EXPECT_EQ(layout.end + static_cast<std::int64_t>(behind.size()), static_cast<std::int64_t>(copy.size()));
}

}  // namespace
