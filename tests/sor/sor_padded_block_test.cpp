// Blocks some instruments pad behind their fields with bytes of their own (fixed parameters of 140
// bytes, key events followed by stale samples): such a block is whole, the fields that follow its
// records are read right behind the last record, and a save keeps the padding. A count is damage only
// where the bytes contradict it, and then no field is read from another record's bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sor/sor_block_parsers.h"
#include "sor/sor_file_findings.h"
#include "sor/sor_format.h"
#include "sor/sor_text.h"
#include "sor_image_builder.h"
#include "sor_test_util.h"

namespace {

using lumivane::test::Bytes;
using lumivane::test::ReadImage;
using lumivane::test::SorImageBuilder;

constexpr int kPoints = 400;
constexpr int kEvents = 3;
constexpr std::int32_t kLinkLoss = 1000;
constexpr std::int32_t kMarker2 = 210205;

/// Sample words as an instrument leaves them behind a block's fields.
Bytes StaleSamples(std::size_t bytes) {
  Bytes stale(bytes);
  for (std::size_t i = 0; i < bytes; ++i) stale[i] = i % 2 == 0 ? static_cast<std::uint8_t>(0x5C + 7 * i) : 0xC1;
  return stale;
}

struct Padding {
  std::size_t genParams = 0;
  std::size_t fxdParams = 0;
  std::size_t keyEvents = 0;
};

/// A revision-2 file of three events (a launch, a splice, a reflective end); `eventCount` and
/// `widthCount` are the counts its blocks state.
Bytes PaddedFile(const Padding& padding, std::uint16_t eventCount = kEvents, std::uint16_t mapRevision = 200) {
  SorImageBuilder b;
  b.Block("GenParams").Fixed("EN", 2).Text("cable").Text("fibre").I16(652).I16(1310).Text("A").Text("B").Text("cc");
  b.Fixed("BC", 2).I32(0).I32(0).Text("operator").Text("comment").Raw(StaleSamples(padding.genParams));
  lumivane::test::AddSampleFxdParams(b, true, kPoints);
  b.Raw(StaleSamples(padding.fxdParams));
  b.Block("KeyEvents").U16(eventCount);
  const std::int32_t times[kEvents] = {0, 120000, kMarker2};
  const char* codes[kEvents] = {"0M9999", "0F9999", "1E9999"};
  for (int k = 0; k < kEvents; ++k) {
    b.I16(static_cast<std::int16_t>(k + 1)).I32(times[k]).I16(300).I16(static_cast<std::int16_t>(k * 150)).I32(k == 2 ? 47285 : 0);
    b.Fixed(codes[k], 6).Fixed("LS", 2);
    for (int m = 0; m < 5; ++m) b.I32(times[k] + m);
    b.Text(k == 1 ? "splice" : "");
  }
  b.I32(kLinkLoss).I32(0).I32(kMarker2).U16(0).I32(0).I32(0).Raw(StaleSamples(padding.keyEvents));
  b.Block("DataPts").I32(kPoints).I16(1).I32(kPoints).I16(1000);
  for (int i = 0; i < kPoints; ++i) b.U16(static_cast<std::uint16_t>(20000 + 3 * i));
  b.Block("Cksum");
  return b.BuildV2(mapRevision);
}

bool Holds(const Bytes& image, const Bytes& bytes) {
  return std::search(image.begin(), image.end(), bytes.begin(), bytes.end()) != image.end();
}

void ExpectTheFilesValues(const SorRecord& record) {
  EXPECT_EQ(record.KeyEvents.KeyEventCount, kEvents);
  ASSERT_EQ(record.KeyEvents.Events.size(), static_cast<std::size_t>(kEvents));
  EXPECT_EQ(record.KeyEvents.Events[1].SpliceLoss, 150);
  EXPECT_EQ(record.KeyEvents.Events[2].Reflectance, 47285);
  EXPECT_EQ(record.KeyEvents.EndToEndLoss, kLinkLoss);
  EXPECT_EQ(record.KeyEvents.EndToEndMarker1, 0);
  EXPECT_EQ(record.KeyEvents.EndToEndMarker2, kMarker2);
  EXPECT_EQ(record.KeyEvents.OpticalReturnLoss, 0);
  EXPECT_EQ(record.FxdParams.PulseWidthCount, 1);
  EXPECT_EQ(std::u16string(SorTextView(record.FxdParams.TraceType)), u"ST");
  EXPECT_EQ(std::u16string(SorTextView(record.GenParams.Comment)), u"comment");
  EXPECT_EQ(record.DataPts.Traces[0].PointCount, kPoints);
}

TEST(SorPaddedBlocks, APaddedBlockIsWholeItsFieldsReadBehindItsRecordsAndASaveKeepsThePadding) {
  const struct {
    const char* name;
    Padding padding;
  } cases[] = {
      {"no padding", {}},
      {"fixed parameters", {.fxdParams = 48}},
      {"fixed parameters by whole pulse-width entries", {.fxdParams = 40}},
      {"key events", {.keyEvents = 168}},
      {"key events by a byte", {.keyEvents = 1}},
      {"general parameters", {.genParams = 7}},
      {"every block", {7, 48, 168}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes image = PaddedFile(c.padding);
    const auto record = ReadImage(image);
    EXPECT_EQ(record->Source.DamagedBlocks, 0);
    EXPECT_EQ(InspectSorFile(image, *record), SorFileFinding::kSound);
    ExpectTheFilesValues(*record);

    const Bytes saved = lumivane::test::Assemble(*record);
    for (const std::size_t bytes : {c.padding.genParams, c.padding.fxdParams, c.padding.keyEvents}) {
      if (bytes > 0) {
        EXPECT_TRUE(Holds(saved, StaleSamples(bytes)));
      }
    }
    const auto reopened = ReadImage(saved);
    EXPECT_EQ(InspectSorFile(saved, *reopened), SorFileFinding::kSound);
    ExpectTheFilesValues(*reopened);
  }
}

// Counts the bytes contradict: the records they name are not there, or more stand behind them. Every
// event the block holds is read, the closing fields behind the last of them, and the file warns.
TEST(SorPaddedBlocks, AnEventCountTheBytesContradictIsDamageAndReadsEveryEventItHolds) {
  for (const std::size_t padding : {std::size_t{0}, std::size_t{168}}) {
    for (const std::uint16_t count : {0, 1, kEvents - 1, kEvents + 1, 0xFFFF}) {
      SCOPED_TRACE(testing::Message() << "padding " << padding << ", count " << count);
      const Bytes image = PaddedFile({.keyEvents = padding}, count);
      const auto record = ReadImage(image);
      EXPECT_NE(record->Source.DamagedBlocks & SorBlockBit(kSorBlockKeyEvents), 0);
      EXPECT_EQ(InspectSorFile(image, *record), SorFileFinding::kDamaged);
      ExpectTheFilesValues(*record);
    }
  }
}

// A pulse-width count the fixed parameters' bytes contradict: the trace type does not stand behind
// the lists it names. The lists are read as long as the trace type's place says.
TEST(SorPaddedBlocks, APulseWidthCountTheBytesContradictIsDamageAndReadsTheListsTheBlockHolds) {
  const Bytes sound = PaddedFile({.fxdParams = 48});
  const auto layout = ReadImage(sound);
  const std::size_t countAt = static_cast<std::size_t>(layout->Source.BlockOffsets[SorParserIndex(kSorBlockFxdParams)]) + 10 + 16;
  for (const std::uint16_t count : {0, 2, 3, 0xFFFF}) {
    SCOPED_TRACE(count);
    Bytes image = sound;
    lumivane::test::PatchU16(image, countAt, count);
    const auto record = ReadImage(image);
    EXPECT_NE(record->Source.DamagedBlocks & SorBlockBit(kSorBlockFxdParams), 0);
    ExpectTheFilesValues(*record);
    EXPECT_EQ(record->FxdParams.GroupIndex, layout->FxdParams.GroupIndex);
  }
}

// A samples block whose identifier is damaged ("dataPts") where the map places it, behind padded key
// events: the map still places it whole, so the trace is read whole, with the warning.
TEST(SorPaddedBlocks, ASamplesBlockWithADamagedIdentifierBehindAPaddedBlockIsReadWhole) {
  Bytes image = PaddedFile({.keyEvents = 168});
  const std::string_view name = kSorBlockDataPts;
  const auto at = std::search(image.begin() + 100, image.end(), name.begin(), name.end());
  ASSERT_NE(at, image.end());
  *at = 'd';
  const auto record = ReadImage(image);
  EXPECT_EQ(InspectSorFile(image, *record), SorFileFinding::kDamaged);
  ExpectTheFilesValues(*record);
  EXPECT_EQ(record->DataPts.Traces[0].Samples.back(), 20000 + 3 * (kPoints - 1));
}

// Instruments write minor revisions of the map (2.10) in the revision-2.00 layout: read as revision
// 2, and saved with the revision the file holds.
TEST(SorPaddedBlocks, AMinorRevisionOfRevisionTwoReadsAndSavesAsItIs) {
  for (const std::uint16_t revision : {200, 210, 299}) {
    SCOPED_TRACE(revision);
    const Bytes image = PaddedFile({}, kEvents, revision);
    const auto record = ReadImage(image);
    EXPECT_EQ(InspectSorFile(image, *record), SorFileFinding::kSound);
    ExpectTheFilesValues(*record);
    const Bytes saved = lumivane::test::Assemble(*record);
    ASSERT_GE(saved.size(), 6u);
    EXPECT_EQ(saved[4] | saved[5] << 8, revision);
  }
}

}  // namespace
