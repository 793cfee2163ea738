#include "sor/sor_held_blocks.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "sor/byte_reader.h"
#include "sor/sor_block_parsers.h"
#include "sor/sor_crc.h"
#include "sor/sor_format.h"

namespace {

using Image = std::span<const std::uint8_t>;

bool IsSearchedName(std::string_view name) {
  return std::find(kSorBlockNames.begin(), kSorBlockNames.end(), name) != kSorBlockNames.end();
}

/// Whether the entry lists a body and its identifier stands where the map's sizes place it.
bool Stands(Image image, const SorMappedBlock& block) {
  return block.size > 0 && lumivane::ByteReader(image).NameAt(block.offset, block.name);
}

/// Whether one of the block names, with its zero byte, stands at `at`.
bool StandsAnyName(Image image, std::int64_t at) {
  const lumivane::ByteReader in(image);
  return std::any_of(kSorBlockNames.begin(), kSorBlockNames.end(), [&](std::string_view name) { return in.NameAt(at, name); });
}

/// The first "name\0" at or after `from`, or -1.
std::int64_t FindName(Image image, std::int64_t from, std::string_view name) {
  if (name.empty() || from >= static_cast<std::int64_t>(image.size())) return -1;
  const auto first = image.begin() + from;
  for (auto it = first; it != image.end();) {
    it = std::search(it, image.end(), name.begin(), name.end(),
                     [](std::uint8_t byte, char letter) { return byte == static_cast<std::uint8_t>(letter); });
    if (it == image.end()) return -1;
    const auto after = it + static_cast<std::ptrdiff_t>(name.size());
    if (after != image.end() && *after == 0) return it - image.begin();
    ++it;
  }
  return -1;
}

/// Whether the block of kSorBlockParsers[index], with its identifier taken as standing at `start`,
/// fills [start, end) whole.
bool ParsesWhole(std::size_t index, Image image, std::int64_t start, std::int64_t end, const SorMapBlock& map,
                 bool identifierDamaged) {
  if (end > static_cast<std::int64_t>(image.size()) || start >= end) return false;
  auto trial = std::make_unique<SorRecord>();
  trial->Map = map;
  const std::string_view name = kSorBlockParsers[index].name;
  if (!identifierDamaged) return ParseSourceBlock(index, image, start, end, *trial) == end && trial->Source.DamagedBlocks == 0;
  const std::vector<std::uint8_t> mended = WithBlockIdentifier(image, start, end, name);
  return ParseSourceBlock(index, mended, start, end, *trial) == end && trial->Source.DamagedBlocks == 0;
}

std::vector<SorHeldBlock> Mapped(Image image, const SorMapLayout& layout) {
  std::vector<SorHeldBlock> held(layout.blocks.size());
  const auto length = static_cast<std::int64_t>(image.size());
  for (std::size_t k = 0; k < held.size(); ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (block.size <= 0 || block.offset >= length) continue;
    held[k].start = block.offset;
    held[k].end = std::min(block.offset + block.size, length);
  }
  return held;
}

/// The start of the first held block after `at`, or the file's end.
std::int64_t NextStart(const std::vector<SorHeldBlock>& held, std::int64_t at, std::int64_t length) {
  std::int64_t next = length;
  for (const SorHeldBlock& other : held) {
    if (other.start > at) next = std::min(next, other.start);
  }
  return next;
}

bool Inside(const std::vector<SorHeldBlock>& held, std::int64_t at) {
  return std::any_of(held.begin(), held.end(), [&](const SorHeldBlock& block) {
    return block.start >= 0 && at >= block.start && at < block.end;
  });
}

}  // namespace

bool MapPlacesEveryBlock(Image image, const SorMapLayout& layout) {
  if (!layout.readable || layout.end != static_cast<std::int64_t>(image.size())) return false;
  return std::all_of(layout.blocks.begin(), layout.blocks.end(), [&](const SorMappedBlock& block) {
    return block.size == 0 || !IsSearchedName(block.name) || Stands(image, block);
  });
}

std::vector<SorHeldBlock> LocateHeldBlocks(Image image, const SorMapLayout& layout, const SorMapBlock& map) {
  if (!layout.readable) return {};
  if (!IsSorV2(image) || MapPlacesEveryBlock(image, layout)) return Mapped(image, layout);
  const auto length = static_cast<std::int64_t>(image.size());
  const std::size_t count = layout.blocks.size();
  std::vector<SorHeldBlock> held(count);
  // Identifiers where the map's sizes put them hold those blocks; a name inside them is their data.
  for (std::size_t k = 0; k < count; ++k) {
    if (Stands(image, layout.blocks[k])) held[k] = {layout.blocks[k].offset, layout.blocks[k].offset + layout.blocks[k].size};
  }
  std::vector<SorHeldBlock> standing = held;
  for (SorHeldBlock& block : standing) block.end = std::min(block.end, length);
  const auto taken = [&](std::int64_t at) {
    return std::any_of(held.begin(), held.end(), [&](const SorHeldBlock& block) { return block.start == at; });
  };
  const auto insideStanding = [&](std::int64_t at) {
    return std::any_of(standing.begin(), standing.end(),
                       [&](const SorHeldBlock& block) { return block.start >= 0 && at > block.start && at < block.end; });
  };
  // The others where their identifier stands, in map order, each a block no other entry holds.
  for (std::size_t k = 0; k < count; ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (held[k].start >= 0 || block.size <= 0) continue;
    for (std::int64_t at = FindName(image, layout.mapSize, block.name); at >= 0;
         at = FindName(image, at + 1, block.name)) {
      if (!insideStanding(at) && !taken(at)) {
        held[k].start = at;
        break;
      }
    }
  }
  // Each block reads up to the next block held, or only as far as the map's size says where its
  // fields end there.
  for (std::size_t k = 0; k < count; ++k) {
    if (held[k].start < 0) continue;
    const SorMappedBlock& block = layout.blocks[k];
    const std::int64_t next = NextStart(held, held[k].start, length);
    const std::int64_t mappedEnd = held[k].start + block.size;
    const std::size_t parser = SorParserIndex(block.name);
    const bool fitsMapped = mappedEnd < next && parser < kSorBlockParsers.size() &&
                            ParsesWhole(parser, image, held[k].start, mappedEnd, map, false);
    held[k].end = mappedEnd == next || fitsMapped ? mappedEnd : next;
  }
  // A block whose identifier is damaged where the map places it, between the blocks held: read there
  // when its fields fill the place, else kept as the bytes up to the next block held.
  for (std::size_t k = 0; k < count; ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (held[k].start >= 0 || block.size <= 0 || block.offset < layout.mapSize || block.offset >= length ||
        Inside(held, block.offset) || StandsAnyName(image, block.offset)) {
      continue;
    }
    const std::int64_t next = NextStart(held, block.offset, length);
    const std::size_t parser = SorParserIndex(block.name);
    const std::int64_t mappedEnd = block.offset + block.size;
    const bool fits = mappedEnd <= next && parser < kSorBlockParsers.size() &&
                      block.offset + static_cast<std::int64_t>(block.name.size()) + 1 <= mappedEnd &&
                      ParsesWhole(parser, image, block.offset, mappedEnd, map, true);
    held[k] = {block.offset, fits ? mappedEnd : next, fits, !fits};
  }
  return held;
}

bool HeldWhereMapped(const SorMapLayout& layout, const std::vector<SorHeldBlock>& held) {
  for (std::size_t k = 0; k < held.size(); ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (block.size <= 0) continue;
    if (held[k].start != block.offset || held[k].end != block.offset + block.size || held[k].mended || held[k].unread) {
      return false;
    }
  }
  return true;
}
