#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "sor/byte_reader.h"
#include "sor/sor_block_parsers.h"
#include "sor/sor_format.h"
#include "sor/sor_held_blocks.h"
#include "sor/sor_map_layout.h"
#include "sor/sor_reader.h"
#include "sor/sor_text.h"

namespace {

// The blocks whose map entries the record keeps, in the order they are looked for.
constexpr std::array<std::string_view, 6> kRecordedEntries = {kSorBlockGenParams, kSorBlockSupParams,
                                                              kSorBlockFxdParams, kSorBlockKeyEvents,
                                                              kSorBlockDataPts,   kSorBlockCksum};

constexpr std::int64_t kV1FirstEntry = 8;

// Instruments write revision-1 blocks in their own order (DataPts before KeyEvents) with blocks of
// their own between them, so the map's sizes place each block, as far as the file's bytes go
// (LocateHeldBlocks). A block a map places elsewhere than its sizes add up to, or one the file ends
// inside of, is damage. Returns whether the map placed any block read here; a map that places none
// falls back to the fixed order.
bool ReadBlocksByMap(SorImage image, SorRecord& target) {
  const SorMapLayout layout = ReadSorMapLayout(image);
  const std::vector<SorHeldBlock> held = LocateHeldBlocks(image, layout, target.Map);
  const auto length = static_cast<std::int64_t>(image.size());
  // A block the map lists twice is read where it is first listed, as in revision 2.
  const std::array<std::size_t, kSorParsedBlockCount> firstHeld = FirstHeldEntries(layout, held);
  bool placed = false;
  for (std::size_t index = 0; index < kSorBlockParsers.size(); ++index) {
    const std::size_t k = firstHeld[index];
    if (kSorBlockParsers[index].revision1 == SorRevision1Place::kNever || k == held.size()) continue;
    const SorMappedBlock& entry = layout.blocks[k];
    const SorHeldBlock& block = held[k];
    if (block.byCounts) {
      ParseSourceBlock(index, image, block.start, length, target, SorBlockEnd::kByCounts);
    } else {
      ParseSourceBlock(index, image, block.start, block.end, target);
    }
    if (block.byCounts || block.start != entry.offset || block.end != entry.offset + entry.size) {
      target.Source.DamagedBlocks |= SorBlockBit(entry.name);
    }
    placed = true;
  }
  return placed;
}

}  // namespace

SorReadResult ReadSorV1(std::span<const std::uint8_t> image, SorRecord& target, SorChecksumStatus* checksum) {
  if (image.size() > static_cast<std::size_t>(MaxTraceFileSize)) return SorReadResult::kTooLarge;
  ClearSorRecord(target);
  KeepSorSource(image, target.Source, checksum);
  auto& map = target.Map;
  SetSorText(map.Name, kSorBlockMap);
  lumivane::ByteReader in(image);
  map.Revision = in.U16();
  const std::uint32_t mapSize = in.U32();
  map.MapSize = static_cast<std::int32_t>(mapSize);
  const std::uint16_t blockCount = in.U16();
  map.BlockCount = static_cast<std::int16_t>(ClampSorCount(blockCount, kSorMaxMapEntries));

  in.Seek(kV1FirstEntry);
  int stored = 0;
  std::int64_t searchFrom = 0;
  // Each name is looked for from where the one before was found (from the start after a miss), in
  // the map alone: a revision-1 block carries no identifier, so a name among the blocks' bytes is
  // their data, never an entry of the map.
  const SorImage mapImage = image.first(std::min<std::size_t>(mapSize, image.size()));
  for (const auto name : kRecordedEntries) {
    const std::int64_t at = FindSorBlock(mapImage, searchFrom, name);
    searchFrom = std::max<std::int64_t>(at, 0);
    if (at < 0 || stored >= kSorMaxMapEntries) continue;
    SorMapEntry& entry = map.Entries[stored++];
    in.Text(entry.Name, kSorNameCapacity);
    entry.Revision = in.U16();
    entry.Size = MapEntrySize(in.U32());
  }

  if (ReadBlocksByMap(image, target)) return SorReadResult::kOk;
  // A parser that finds its start beyond the image ends the chain: starting the next block over
  // at position 0 would read the map as block fields.
  std::int64_t position = mapSize;
  for (std::size_t index = 0; index < kSorBlockParsers.size(); ++index) {
    if (kSorBlockParsers[index].revision1 != SorRevision1Place::kChained) continue;
    position = ParseSourceBlock(index, image, position, static_cast<std::int64_t>(image.size()), target);
    if (position == 0) break;
  }
  return SorReadResult::kOk;
}
