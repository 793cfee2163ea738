#include "sor/sor_map_layout.h"

#include <algorithm>
#include <cstring>

#include "sor/byte_reader.h"
#include "sor/sor_crc.h"
#include "sor/sor_format.h"

namespace {

// Revision, map size and block count follow the identifier (revision 2) or open the file.
constexpr std::int64_t kMapHeaderBytes = 8;
// Room for the entries of any instrument's map at once, so reading one allocates once.
constexpr std::size_t kUsualEntries = 16;

}  // namespace

const SorMappedBlock* SorMapLayout::Listed(std::string_view name) const {
  // A block name of the standard is told by its index, without comparing texts.
  const std::size_t known = SorBlockNameIndex(name);
  const auto it = std::find_if(blocks.begin(), blocks.end(), [&](const SorMappedBlock& block) {
    return block.size > 0 && (known < kSorBlockNames.size() ? block.known == known : block.name == name);
  });
  return it == blocks.end() ? nullptr : &*it;
}

bool SorMapLayout::RepeatsAnEntry() const {
  // Sorted, so that a map of thousands of entries costs no more than reading it.
  std::vector<std::string_view> names;
  names.reserve(blocks.size());
  for (const SorMappedBlock& block : blocks) names.push_back(block.name);
  std::sort(names.begin(), names.end());
  return std::adjacent_find(names.begin(), names.end()) != names.end();
}

SorMapLayout ReadSorMapLayout(std::span<const std::uint8_t> image) {
  SorMapLayout layout;
  const std::int64_t length = static_cast<std::int64_t>(image.size());
  const std::int64_t headerStart = IsSorV2(image) ? static_cast<std::int64_t>(kSorBlockMap.size()) + 1 : 0;
  lumivane::ByteReader in(image, headerStart);
  layout.revision = in.U16();
  layout.mapSize = in.U32();
  layout.blockCount = in.I16();
  if (layout.mapSize < headerStart + kMapHeaderBytes || layout.mapSize > length) return layout;

  // Every entry lies inside the map, and the map inside the image: its fields are read in place.
  const std::uint8_t* const bytes = image.data();
  const std::uint8_t* const mapEnd = bytes + layout.mapSize;
  layout.blocks.reserve(kUsualEntries);
  std::int64_t offset = layout.mapSize;
  for (const std::uint8_t* entry = bytes + in.Position(); entry < mapEnd;) {
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(entry, 0, static_cast<std::size_t>(mapEnd - entry)));
    if (zero == nullptr) return layout;  // a name that runs to the map's end is no entry
    if (mapEnd - zero < kSorMapEntryFieldBytes) return layout;
    const auto revision = static_cast<std::uint16_t>(lumivane::ByteReader::LittleEndianAt(zero + 1, 2));
    // Sizes are unsigned: one the file cannot hold places every block after it past the file's end.
    const std::int64_t size = lumivane::ByteReader::LittleEndianAt(zero + 3, 4);
    const std::string_view name(reinterpret_cast<const char*>(entry), static_cast<std::size_t>(zero - entry));
    layout.blocks.push_back({name, revision, offset, size, SorBlockNameIndex(name)});
    offset += size;
    entry = zero + kSorMapEntryFieldBytes;
  }
  layout.end = offset;
  layout.readable = true;
  return layout;
}
