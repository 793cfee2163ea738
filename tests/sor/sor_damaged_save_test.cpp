// Saves of damaged files: a block the reader could not read goes back as the file held it until
// the user puts something into it, and is then written as shown; a file without the block that
// places its trace warns and its save makes none up; a revision-1 map whose count disagrees with
// its size warns and every block it lists is read. Whatever is written reads back, however short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "sor/sor_file_findings.h"
#include "sor/sor_map_layout.h"
#include "sor/sor_text.h"
#include "kept_blocks.h"
#include "map_following.h"
#include "sor_image_builder.h"
#include "sor_map_edits.h"
#include "sor_test_util.h"

namespace {

using lumivane::test::Assemble;
using lumivane::test::Bytes;
using lumivane::test::ImageDifference;
using lumivane::test::MakeSampleSorV1;
using lumivane::test::MakeSampleSorV2;
using lumivane::test::ReadImage;
using lumivane::test::SameBytes;
using lumivane::test::SorImageBuilder;
using lumivane::test::ShownBlocksDiffering;

SorFileFinding Finding(const Bytes& image) { return InspectSorFile(image, *ReadImage(image)); }

/// The map size of block `name`'s entry in a revision-2 image.
std::uint32_t MappedSize(const Bytes& image, std::string_view name) {
  const SorMapLayout layout = ReadSorMapLayout(image);
  const SorMappedBlock* block = layout.Listed(name);
  return block == nullptr ? 0 : static_cast<std::uint32_t>(block->size);
}

/// The image with every occurrence of `name` (map entry and identifier) spelt `other`, of its length.
Bytes Renamed(Bytes image, std::string_view name, std::string_view other) {
  for (auto at = image.begin(); (at = std::search(at, image.end(), name.begin(), name.end())) != image.end();) {
    at = std::copy(other.begin(), other.end(), at);
  }
  return image;
}

/// The saved image reads back as `finding`, and saved again it keeps every byte.
void ExpectSavedStable(const Bytes& saved, SorFileFinding finding) {
  EXPECT_EQ(Finding(saved), finding);
  EXPECT_EQ(ImageDifference(Assemble(*ReadImage(saved)), saved), "");
}

/// The save of a damaged file after the user keeps only the first `kept` of its events: the file
/// warns, and the saved copy, whose map places every block where it stands, shows the blocks as edited.
void ExpectEventsKeptShownAfterSave(const Bytes& image, int kept) {
  const auto edited = ReadImage(image);
  EXPECT_EQ(Finding(image), SorFileFinding::kDamaged);
  EXPECT_GT(edited->KeyEvents.KeyEventCount, kept);
  edited->KeyEvents.Events.resize(static_cast<std::size_t>(kept));
  edited->KeyEvents.KeyEventCount = static_cast<std::int16_t>(kept);
  const Bytes saved = Assemble(*edited);
  EXPECT_EQ(lumivane::test::MapFollowingFaults(saved), std::vector<std::string>{});
  EXPECT_EQ(ShownBlocksDiffering(*ReadImage(saved), *edited), std::vector<std::string>{});
}

// A block whose identifier is damaged and whose map size is wrong is not read. Saved as it is, it
// keeps its bytes and the copy still warns, this system's own job block too; once the user replaced
// it (a reanalysis's events, a header or a job typed in), it is written as shown.
TEST(SorDamagedSave, AnUnreadBlockTheUserReplacedIsSavedAsShown) {
  const Bytes sound = MakeSampleSorV2({.points = 60, .events = 3, .foreignBlock = "OtherMaker"});
  const auto asSound = ReadImage(sound);
  struct Case {
    std::string_view block;
    void (*replace)(SorRecord& record, const SorRecord& shown);
    bool (*kept)(const SorRecord& saved, const SorRecord& shown);
  };
  const Case cases[] = {
      {"KeyEvents", [](SorRecord& r, const SorRecord& shown) { r.KeyEvents = shown.KeyEvents; },
       [](const SorRecord& saved, const SorRecord& shown) { return SameBytes(saved.KeyEvents, shown.KeyEvents); }},
      {"GenParams", [](SorRecord& r, const SorRecord&) { SetSorText(r.GenParams.CableId, "CABLE-9"); },
       [](const SorRecord& saved, const SorRecord&) { return SorTextView(saved.GenParams.CableId) == u"CABLE-9"; }},
      {"NorvalexParams", [](SorRecord& r, const SorRecord&) { SetSorText(r.NorvalexParams.JobID, "JOB-9"); },
       [](const SorRecord& saved, const SorRecord&) { return SorTextView(saved.NorvalexParams.JobID) == u"JOB-9"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.block);
    Bytes damaged = lumivane::test::WithBlockNameDamaged(sound, c.block, 'x');
    damaged = lumivane::test::WithMapEntrySize(damaged, c.block, MappedSize(sound, c.block) - 4);
    const auto read = ReadImage(damaged);
    ASSERT_EQ(InspectSorFile(damaged, *read), SorFileFinding::kDamaged);

    const Bytes unchanged = Assemble(*read);
    EXPECT_EQ(lumivane::test::BlockPiecesNotKept(*read, unchanged, {}), std::vector<std::string>{});
    EXPECT_EQ(Finding(unchanged), SorFileFinding::kDamaged) << "the copied block still warns";
    ExpectSavedStable(unchanged, SorFileFinding::kDamaged);

    c.replace(*read, *asSound);
    const Bytes replaced = Assemble(*read);
    EXPECT_TRUE(c.kept(*ReadImage(replaced), *asSound));
    // Its replacement takes the bytes up to the next block, its map size short of them; none other.
    EXPECT_EQ(lumivane::test::BlockPiecesNotKept(*read, replaced, {c.block}), std::vector<std::string>{});
    ExpectSavedStable(replaced, Finding(replaced));
  }
}

// Events whose identifier is damaged and whose map size is short are not read; behind their fields,
// inside the place the reader holds them in up to the next block it reads, the file repeats its
// supplier block, which the map does not list. A reanalysis's events take the place of the unread
// events' bytes, not of the repeated block, which the save keeps.
TEST(SorDamagedSave, EventsWrittenInPlaceOfUnreadEventsKeepARepeatedBlockBehindThem) {
  const Bytes sound = MakeSampleSorV2({.points = 60, .events = 3});
  const auto asSound = ReadImage(sound);
  Bytes repeated = lumivane::test::MappedBlockBytes(sound, "SupParams");
  repeated[repeated.size() - 2] = 'Z';  // a copy the file holds nowhere else
  Bytes damaged = lumivane::test::WithBlockNameDamaged(sound, "KeyEvents", 'x');
  const SorMapLayout layout = ReadSorMapLayout(damaged);
  const SorMappedBlock* events = layout.Listed("KeyEvents");
  ASSERT_NE(events, nullptr);
  damaged.insert(damaged.begin() + events->offset + events->size, repeated.begin(), repeated.end());
  damaged = lumivane::test::WithMapEntrySize(damaged, "KeyEvents", MappedSize(sound, "KeyEvents") - 4);
  const auto read = ReadImage(damaged);
  ASSERT_EQ(InspectSorFile(damaged, *read), SorFileFinding::kDamaged);
  ASSERT_EQ(read->KeyEvents.KeyEventCount, 0);

  read->KeyEvents = asSound->KeyEvents;
  const Bytes replaced = Assemble(*read);
  EXPECT_TRUE(SameBytes(ReadImage(replaced)->KeyEvents, asSound->KeyEvents));
  EXPECT_NE(std::search(replaced.begin(), replaced.end(), repeated.begin(), repeated.end()), replaced.end());
}

// The trace cannot be placed without FxdParams: a file that lacks it (here under another name) is
// damaged, and neither its save nor a unit relabelled for the save makes one up.
TEST(SorDamagedSave, AFileWithoutFxdParamsWarnsAndItsSaveMakesNoneUp) {
  const Bytes renamed = Renamed(MakeSampleSorV2({.points = 60}), "FxdParams", "FxdParamz");
  const auto read = ReadImage(renamed);
  EXPECT_EQ(InspectSorFile(renamed, *read), SorFileFinding::kDamaged);
  SetSorText(read->FxdParams.DistanceUnits, "mt");
  const Bytes saved = Assemble(*read);
  const SorMapLayout layout = ReadSorMapLayout(saved);
  EXPECT_EQ(layout.Listed("FxdParams"), nullptr);
  EXPECT_NE(layout.Listed("FxdParamz"), nullptr) << "the renamed block keeps its bytes";
  ExpectSavedStable(saved, SorFileFinding::kDamaged);

  // A block of the standard the file does not list at all is left out too.
  lumivane::test::SorImageBuilder b;
  b.Block("DataPts").I32(3).I16(1).I32(3).I16(1000).U16(1).U16(2).U16(3);
  b.Block("Cksum");
  const Bytes bare = b.BuildV2();
  EXPECT_EQ(Finding(bare), SorFileFinding::kDamaged);
  const Bytes bareSaved = Assemble(*ReadImage(bare));
  const SorMapLayout bareLayout = ReadSorMapLayout(bareSaved);
  for (const std::string_view name : {"GenParams", "SupParams", "FxdParams", "KeyEvents"}) {
    EXPECT_EQ(bareLayout.Listed(name), nullptr) << name;
  }
  ExpectSavedStable(bareSaved, SorFileFinding::kDamaged);
}

// Writers count the Map among a revision-1 map's blocks or leave it out; any other count is damage,
// and the blocks the map's size holds are read all the same. The save reads back as it was shown.
TEST(SorDamagedSave, ARevision1MapCountThatDisagreesWithItsSizeIsDamage) {
  const Bytes v1 = MakeSampleSorV1({.points = 5, .events = 1, .foreignBlock = "OtherMaker"});
  const auto asSound = ReadImage(v1);
  ASSERT_EQ(lumivane::test::MapEntryNames(v1).size(), 8u);
  struct Case {
    std::int16_t count;
    SorFileFinding finding;
  };
  for (const Case c : {Case{9, SorFileFinding::kSound}, Case{8, SorFileFinding::kSound},
                       Case{1, SorFileFinding::kDamaged}, Case{7, SorFileFinding::kDamaged},
                       Case{10, SorFileFinding::kDamaged}, Case{-1, SorFileFinding::kDamaged}}) {
    SCOPED_TRACE(c.count);
    const Bytes counted = lumivane::test::WithMapCount(v1, c.count);
    const auto read = ReadImage(counted);
    EXPECT_EQ(InspectSorFile(counted, *read), c.finding);
    EXPECT_EQ(ShownBlocksDiffering(*read, *asSound), std::vector<std::string>{});
    const Bytes saved = Assemble(*read);
    // This system's own block joins the save of a file that lacks it.
    EXPECT_EQ(ShownBlocksDiffering(*ReadImage(saved), *read), std::vector<std::string>{"NorvalexParams"});
    ExpectSavedStable(saved, SorFileFinding::kSound);
  }
}

// A revision-1 block carries no identifier, yet a block of the standard says by its fields where
// it ends: where a map size 4 short or 4 long is the one the sizes after it reach the file's end
// from that place, the block and every block after it are read whole, with the warning, and a save
// keeps them, other makers' blocks behind the samples (two without identifiers, as revision 1 writes
// them) byte for byte where they stand, not where the map misplaces them.
TEST(SorDamagedSave, ARevision1MapSizeThatDisagreesWithItsBlocksFieldsIsDamageAndEveryBlockIsRead) {
  Bytes v1 = MakeSampleSorV1({.points = 40, .events = 2, .foreignBlock = "OtherMaker"});
  v1 = lumivane::test::WithBlockInserted(v1, "OtherMaker", "SecondMaker", Bytes(30, 0xA5));
  v1 = lumivane::test::WithBlockInserted(v1, "OtherMaker", "ThirdMaker", Bytes(20, 0x5A));
  const auto asSound = ReadImage(v1);
  const SorMapLayout layout = ReadSorMapLayout(v1);
  for (const std::string_view block : {"GenParams", "SupParams", "FxdParams", "KeyEvents", "LnkParams", "DataPts"}) {
    const auto size = static_cast<std::uint32_t>(layout.Listed(block)->size);
    for (const std::uint32_t mapped : {size - 4, size + 4, size / 2}) {
      SCOPED_TRACE(std::string(block) + " " + std::to_string(mapped));
      const Bytes damaged = lumivane::test::WithMapEntrySize(v1, block, mapped);
      const auto read = ReadImage(damaged);
      EXPECT_EQ(InspectSorFile(damaged, *read), SorFileFinding::kDamaged);
      EXPECT_EQ(ShownBlocksDiffering(*read, *asSound), std::vector<std::string>{});
      const Bytes saved = Assemble(*read);
      EXPECT_EQ(lumivane::test::BlockPiecesNotKept(*read, saved, {}), std::vector<std::string>{});
      // This system's own block joins the save of a file that lacks it.
      EXPECT_EQ(ShownBlocksDiffering(*ReadImage(saved), *read), std::vector<std::string>{"NorvalexParams"});
    }
  }
}

// A revision-1 file whose samples come first and whose map lists a block twice and runs past the
// file's end: its trace is read as far as the bytes go, so it opens with the warning, and what the
// codec writes of it reads back and writes again the same bytes.
TEST(SorDamagedSave, ARevision1FileCutShortWithItsTraceFirstOpensAndSavesStably) {
  SorImageBuilder b;
  b.Block("DataPts", false).I32(16).I16(1).I32(16).I16(1000);
  for (int i = 0; i < 16; ++i) b.U16(static_cast<std::uint16_t>(2000 + 10 * i));
  b.Block("SupParams", false).Text("Maker").Text("").Text("").Text("").Text("").Text("").Text("");
  b.Block("LnkParams", false).I16(0);
  b.Block("KeyEvents", false).I16(2);
  for (int k = 0; k < 2; ++k) {
    b.I16(static_cast<std::int16_t>(k + 1)).I32(k * 20).I16(0).I16(0).I32(0).Fixed("1F9999", 6).Fixed("LS", 2).Text("");
  }
  b.I32(0).I32(0).I32(20).U16(0).I32(0).I32(20);
  b.EmptyEntry("UserName");
  b.Block("LnkParams", false).I16(0);
  b.Block("GenParams", false).Fixed("EN", 2).Text("c").Text("f").I16(1310).Text("o").Text("t").Text("cc");
  b.Fixed("BC", 2).I32(0).Text("op").Text("comment");
  b.Block("Cksum", false).U16(0);
  Bytes image = b.BuildV1();
  const SorMapLayout layout = ReadSorMapLayout(image);
  const SorMappedBlock* events = layout.Listed("KeyEvents");
  ASSERT_NE(events, nullptr);
  image.resize(static_cast<std::size_t>(events->offset + events->size / 2));
  const auto read = ReadImage(image);
  EXPECT_EQ(InspectSorFile(image, *read), SorFileFinding::kDamaged);
  EXPECT_EQ(read->DataPts.Traces[0].PointCount, 16);
  const Bytes saved = Assemble(*read);
  const auto reread = ReadImage(saved);
  EXPECT_EQ(InspectSorFile(saved, *reread), SorFileFinding::kDamaged);
  EXPECT_TRUE(SameBytes(reread->DataPts, read->DataPts));
  EXPECT_EQ(ImageDifference(Assemble(*reread), saved), "");
}

// A checksum block the map does not list is found by its name and read up to the file's end. A save
// writes its own checksum in its place and keeps the bytes the place holds behind the old one's CRC.
TEST(SorDamagedSave, BytesBehindAnUnlistedChecksumBlockAreKept) {
  Bytes image = MakeSampleSorV2({.points = 60, .events = 1});
  const std::string_view entry = "Cksum";
  *std::search(image.begin(), image.end(), entry.begin(), entry.end()) = 'X';  // the map's entry comes first
  const std::string_view tail = "bytes behind the checksum";
  image.insert(image.end(), tail.begin(), tail.end());
  EXPECT_EQ(Finding(image), SorFileFinding::kDamaged);
  const Bytes saved = Assemble(*ReadImage(image));
  EXPECT_NE(std::search(saved.begin(), saved.end(), tail.begin(), tail.end()), saved.end());
  ExpectSavedStable(saved, SorFileFinding::kDamaged);
}

// A file listing two checksum blocks, the first a checksum of nothing in front of the file's own: a save
// writes its own checksum in place of the last and keeps the first with its entry, so that the copy's
// map still lists every byte of it.
TEST(SorDamagedSave, AChecksumBlockInFrontOfTheFilesOwnKeepsItsEntry) {
  const std::string checksum("Cksum\0\x12\x34", 8);
  const Bytes image = lumivane::test::WithBlockInserted(MakeSampleSorV2({.points = 60, .events = 1}), "Cksum", "Cksum",
                                                        Bytes(checksum.begin(), checksum.end()));
  EXPECT_EQ(Finding(image), SorFileFinding::kDamaged);
  const Bytes saved = Assemble(*ReadImage(image));
  const SorMapLayout layout = ReadSorMapLayout(saved);
  EXPECT_EQ(layout.end, static_cast<std::int64_t>(saved.size()));
  EXPECT_EQ(std::count_if(layout.blocks.begin(), layout.blocks.end(),
                          [](const SorMappedBlock& block) { return block.name == "Cksum"; }),
            2);
  EXPECT_NE(std::search(saved.begin(), saved.end(), checksum.begin(), checksum.end()), saved.end());
  ExpectSavedStable(saved, SorFileFinding::kDamaged);
}

// The checksum block the map lists last is cut off and its size runs past the file's end; the reader
// finds one by its name inside a block listed under a name that is no identifier, in front of the
// file's other blocks, with stray bytes behind its CRC and then a repeat of the header block, which the
// map lists under a damaged name. The save writes its own checksum last and keeps the stray bytes and
// the repeat together, as the file holds them, under a map that places every block where the copy
// holds it. The copy shows what the file showed and saves to the same bytes.
TEST(SorDamagedSave, BytesBehindAChecksumBlockInFrontOfOtherBlocksStayInFrontOfTheBlockBehindThem) {
  const Bytes sound = MakeSampleSorV2({.points = 60, .events = 1});
  const std::string inside = std::string("\0Cksum\0", 7) + "\x12\x34" + "stray";
  Bytes body(inside.begin(), inside.end());
  const Bytes header = lumivane::test::MappedBlockBytes(sound, "GenParams");
  body.insert(body.end(), header.begin(), header.end());
  Bytes image = lumivane::test::WithBlockInserted(sound, "SupParams", "\n", body);
  image = lumivane::test::WithMapEntryNameDamaged(image, "GenParams", 'Q');
  image.resize(image.size() - MappedSize(image, "Cksum"));
  image = lumivane::test::WithMapEntrySize(image, "Cksum", static_cast<std::uint32_t>(image.size()));
  const auto read = ReadImage(image);
  ASSERT_EQ(Finding(image), SorFileFinding::kDamaged);
  const Bytes saved = Assemble(*read);
  EXPECT_EQ(lumivane::test::BlockPiecesNotKept(*read, saved, {}), std::vector<std::string>{});
  EXPECT_EQ(lumivane::test::MapFollowingFaults(saved), std::vector<std::string>{});
  const auto reread = ReadImage(saved);
  EXPECT_EQ(ShownBlocksDiffering(*reread, *read), std::vector<std::string>{});
  EXPECT_EQ(ImageDifference(Assemble(*reread), saved), "");
}

// A file missing bytes inside its samples, whose checksum block's identifier is damaged: the blocks
// behind the samples stand where the sizes counted back from the file's end place them. The save keeps
// the damaged checksum block's bytes with its entry, which the sizes counted back from the copy's end
// then still count: they place those blocks in the copy where they stand, and the samples end there.
TEST(SorDamagedSave, ADamagedChecksumBlockKeepsItsEntrySoTheBlocksCountedBackFromTheEndStayPlaced) {
  const Bytes sound = MakeSampleSorV2({.points = 400, .events = 3, .foreignBlock = "OtherMaker"});
  const SorMapLayout layout = ReadSorMapLayout(sound);
  const auto middle = static_cast<std::ptrdiff_t>(layout.Listed("DataPts")->offset + layout.Listed("DataPts")->size / 2);
  Bytes image = lumivane::test::WithBlockNameDamaged(sound, "Cksum", 'x');
  image.erase(image.begin() + middle, image.begin() + middle + 100);
  const auto read = ReadImage(image);
  ASSERT_EQ(Finding(image), SorFileFinding::kDamaged);
  ASSERT_EQ(read->KeyEvents.KeyEventCount, 3);
  const Bytes saved = Assemble(*read);
  EXPECT_EQ(ShownBlocksDiffering(*ReadImage(saved), *read), std::vector<std::string>{});
}

// A block written anew is listed with the bytes the copy holds of it, whatever size the file's map
// gave it, a byte short or long or far too short: every block behind it stands where the copy's map
// places it.
TEST(SorDamagedSave, ABlockWrittenAnewIsListedWithItsBytesWhateverTheFilesMapSaid) {
  const Bytes sound = MakeSampleSorV2({.points = 60, .events = 3, .foreignBlock = "OtherMaker"});
  const std::uint32_t size = MappedSize(sound, "KeyEvents");
  for (const std::uint32_t listed : {size - 1, size + 1, 20u}) {
    SCOPED_TRACE(listed);
    ExpectEventsKeptShownAfterSave(lumivane::test::WithMapEntrySize(sound, "KeyEvents", listed), 2);
  }
}

// Events listed with the size of one event's block, holding four: the user keeps one, and the copy's
// map lists the one it holds.
TEST(SorDamagedSave, EventsShrinkingByMoreThanTheirListedSizeAreListedWithTheirNewSize) {
  const lumivane::test::SampleSorSpec spec{.points = 60, .events = 4, .foreignBlock = "OtherMaker"};
  const lumivane::test::SampleSorSpec one{.points = 60, .events = 1, .foreignBlock = "OtherMaker"};
  const Bytes image = lumivane::test::WithMapEntrySize(MakeSampleSorV2(spec), "KeyEvents",
                                                       MappedSize(MakeSampleSorV2(one), "KeyEvents"));
  ExpectEventsKeptShownAfterSave(image, 1);
}

// Events the map places a few bytes in front of where they stand, ending where their size says, with a
// byte of no block behind them: the user deletes an event, and the copy's map gives the events their
// new size with the stray byte behind them, which the events read past.
TEST(SorDamagedSave, EventsReadElsewhereThatTheirSizeEndsAreListedWithTheirNewSize) {
  const Bytes sound = MakeSampleSorV2({.points = 60, .events = 3, .foreignBlock = "OtherMaker"});
  const SorMapLayout layout = ReadSorMapLayout(sound);
  const SorMappedBlock* events = layout.Listed("KeyEvents");
  ASSERT_NE(events, nullptr);
  Bytes image = sound;
  image.insert(image.begin() + static_cast<std::ptrdiff_t>(events->offset + events->size), 0x5A);
  image = lumivane::test::WithMapEntrySize(image, "DataPts", MappedSize(sound, "DataPts") - 8);
  ExpectEventsKeptShownAfterSave(image, 2);
}

}  // namespace
