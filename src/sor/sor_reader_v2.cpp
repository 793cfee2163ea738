#include <algorithm>
#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "sor/byte_reader.h"
#include "sor/sor_block_parsers.h"
#include "sor/sor_crc.h"
#include "sor/sor_format.h"
#include "sor/sor_held_blocks.h"
#include "sor/sor_map_layout.h"
#include "sor/sor_reader.h"
#include "sor/sor_text.h"

namespace {

/// Where one parsed block is read, and how far.
struct BlockPlacement {
  std::int64_t at = -1;
  std::int64_t end = 0;
  bool damaged = false;
  bool mended = false;
  bool byCounts = false;  // the file ends inside it
};

using Placements = std::array<BlockPlacement, kSorParsedBlockCount>;

/// Each parsed block where the file holds the first entry of its name that the map lists. A block
/// held anywhere but where the map's sizes put it, or listed but not held, means map and blocks
/// disagree: the file is damaged. A block the map does not list, found by its name past the map, is
/// read up to the next block too, as damage. Where the map places every block, its blocks fill the
/// file and no other block stands anywhere: the file is not searched for names.
Placements PlaceBlocks(SorImage image, const SorMapLayout& layout, const std::vector<SorHeldBlock>& held,
                       std::int64_t searchStart) {
  Placements placed;
  const std::vector<SorBlockName> names =
      MapPlacesEveryBlock(image, layout) ? std::vector<SorBlockName>{} : ListSorBlockNames(image);
  const std::array<std::size_t, kSorParsedBlockCount> firstHeld = FirstHeldEntries(layout, held);
  // Which parsed blocks the map lists with a body, in one pass over its entries.
  std::array<bool, kSorParsedBlockCount> listed{};
  for (const SorMappedBlock& entry : layout.blocks) {
    if (const std::size_t index = kSorParserOfName[entry.known]; entry.size > 0 && index < listed.size()) listed[index] = true;
  }
  for (std::size_t index = 0; index < kSorBlockParsers.size(); ++index) {
    const std::string_view name = kSorBlockParsers[index].name;
    BlockPlacement& block = placed[index];
    if (const std::size_t k = firstHeld[index]; k < held.size()) {
      const SorMappedBlock& entry = layout.blocks[k];
      block.at = held[k].start;
      block.end = held[k].end;
      block.mended = held[k].mended;
      block.byCounts = held[k].byCounts;
      block.damaged = block.mended || held[k].start != entry.offset || held[k].end != entry.offset + entry.size;
    }
    if (block.at >= 0 || (layout.readable && listed[index])) {
      block.damaged = block.damaged || block.at < 0;
      continue;
    }
    for (const SorBlockName& found : names) {
      if (found.at < searchStart || kSorBlockNames[found.index] != name) continue;
      const bool insideHeld = std::any_of(held.begin(), held.end(), [&](const SorHeldBlock& other) {
        return other.start >= 0 && found.at >= other.start && found.at < other.end;
      });
      if (insideHeld) continue;
      block.at = found.at;
      block.damaged = true;
      break;
    }
  }
  // A block the map does not list ends where the next block begins: one held, one found by its name.
  for (BlockPlacement& block : placed) {
    if (block.at < 0 || block.end > 0) continue;
    block.end = static_cast<std::int64_t>(image.size());
    for (const SorHeldBlock& other : held) {
      if (other.start > block.at) block.end = std::min(block.end, other.start);
    }
    for (const BlockPlacement& other : placed) {
      if (other.at > block.at) block.end = std::min(block.end, other.at);
    }
    for (const SorBlockName& found : names) {
      if (found.at > block.at) block.end = std::min(block.end, found.at);
    }
  }
  return placed;
}

}  // namespace

SorReadResult ReadSorV2(std::span<const std::uint8_t> image, SorRecord& target, SorChecksumStatus* checksum) {
  if (image.size() > static_cast<std::size_t>(MaxTraceFileSize)) return SorReadResult::kTooLarge;
  lumivane::ByteReader in(image);
  if (!in.NameAt(0, kSorBlockMap)) return SorReadResult::kNotSorFile;
  in.Skip(static_cast<std::int64_t>(kSorBlockMap.size()) + 1);
  const std::uint16_t revision = in.U16();
  if (!IsSorRevision2(revision)) return SorReadResult::kWrongVersion;

  ClearSorRecord(target);
  KeepSorSource(image, target.Source, checksum);
  auto& map = target.Map;
  SetSorText(map.Name, kSorBlockMap);
  map.Revision = revision;
  const std::uint32_t mapSize = in.U32();
  map.MapSize = static_cast<std::int32_t>(mapSize);
  const std::uint16_t blockCount = in.U16();
  map.BlockCount = static_cast<std::int16_t>(ClampSorCount(blockCount, kSorMaxMapEntries));
  // The count leaves out the Map itself, yet block count + 1 entries are read; the extra entry is
  // the start of the first block and only moves the search start, which the map size then caps.
  const int entries = blockCount + 1;
  // Entries inside a readable map are the layout's, already read; those the count names beyond
  // them are read on from where they end.
  const SorMapLayout layout = ReadSorMapLayout(image);
  const int mapped = layout.readable ? static_cast<int>(std::min<std::size_t>(entries, layout.blocks.size())) : 0;
  for (int k = 0; k < std::min(mapped, kSorMaxMapEntries); ++k) {
    const SorMappedBlock& block = layout.blocks[static_cast<std::size_t>(k)];
    SetSorText(map.Entries[k].Name, block.name);
    map.Entries[k].Revision = block.revision;
    map.Entries[k].Size = MapEntrySize(static_cast<std::uint32_t>(block.size));
  }
  if (mapped > 0) {
    const std::string_view last = layout.blocks[static_cast<std::size_t>(mapped - 1)].name;
    in.Seek(last.data() + last.size() - reinterpret_cast<const char*>(image.data()) + kSorMapEntryFieldBytes);
  }
  SorMapEntry ignored{};
  for (int k = mapped; k < entries; ++k) {
    SorMapEntry& entry = k < kSorMaxMapEntries ? map.Entries[k] : ignored;
    in.Text(entry.Name, kSorNameCapacity);
    entry.Revision = in.U16();
    entry.Size = MapEntrySize(in.U32());
  }

  const std::int64_t searchStart = std::min<std::int64_t>(in.Position(), mapSize);
  const Placements placed = PlaceBlocks(image, layout, LocateHeldBlocks(image, layout, target.Map), searchStart);
  for (std::size_t index = 0; index < kSorBlockParsers.size(); ++index) {
    const BlockPlacement& block = placed[index];
    const std::string_view name = kSorBlockParsers[index].name;
    if (block.damaged) target.Source.DamagedBlocks |= SorBlockBit(name);
    if (block.at <= 0) continue;
    if (block.mended) {
      ParseSourceBlock(index, WithBlockIdentifier(image, block.at, block.end, name), block.at, block.end, target);
    } else if (block.byCounts) {
      ParseSourceBlock(index, image, block.at, block.end, target, SorBlockEnd::kByCounts);
    } else {
      ParseSourceBlock(index, image, block.at, block.end, target);
    }
  }
  return SorReadResult::kOk;
}

SorReadResult ReadSorImage(std::span<const std::uint8_t> image, SorRecord& target) {
  return IsSorV2(image) ? ReadSorV2(image, target) : ReadSorV1(image, target);
}

SorReadResult ReadSorImage(std::span<const std::uint8_t> image, SorRecord& target, SorChecksumStatus& checksum) {
  const SorReadResult result = IsSorV2(image) ? ReadSorV2(image, target, &checksum) : ReadSorV1(image, target, &checksum);
  // A file is refused before its bytes are kept: its checksum is tested on its own.
  if (result != SorReadResult::kOk) checksum = VerifySorChecksum(image);
  return result;
}
