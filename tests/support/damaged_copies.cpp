/*
 * Builds damaged copies of a trace file from the block layout that the production map reader
 * reports, with one batch of copies per block name. Every block with a positive size gets four
 * map-size rewrites. If its offset lies inside the file, it also gets a repeat, a removed body, a
 * half-way cut, a damaged identifier in revision 2, and edits of its first 2 and 4 field bytes
 * through AddFieldValues.
 */
#include "damaged_copies.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "sor/sor_crc.h"
#include "sor/sor_map_layout.h"
#include "sor_map_edits.h"

namespace lumivane::test {

namespace {

constexpr std::uint32_t kHugeSize = 0x7FFFFFF0;
constexpr std::uint32_t kNegativeSize = 0xFFFFFFFC;  // -4

/// The field of `width` bytes at `at` set to 0, 1, one less, one more and its largest.
void AddFieldValues(std::vector<DamagedCopy>& copies, const std::string& rule, const Bytes& image, std::size_t at,
                    int width) {
  // A field running past the image's end yields no copies.
  if (at + static_cast<std::size_t>(width) > image.size()) return;
  std::uint32_t stored = 0;
  // Reads the stored value little-endian, so bytes 05 01 at width 2 give 0x0105.
  for (int i = 0; i < width; ++i) stored |= static_cast<std::uint32_t>(image[at + static_cast<std::size_t>(i)]) << (8 * i);
  const std::uint32_t largest = width == 2 ? 0xFFFF : 0xFFFFFFFF;
  // One less and one more wrap in 32 bits: a stored 0 gives less as 0xFFFFFFFF, which is cut to
  // 0xFFFF when written at width 2. Rule names read like "KeyEvents.first-2-bytes-less".
  const std::pair<std::string_view, std::uint32_t> values[] = {
      {"0", 0}, {"1", 1}, {"less", stored - 1}, {"more", stored + 1}, {"largest", largest}};
  for (const auto& [name, value] : values) {
    Bytes changed = image;
    if (width == 2) {
      PatchU16(changed, at, static_cast<std::uint16_t>(value));
    } else {
      PatchU32(changed, at, value);
    }
    copies.push_back({rule + std::to_string(width) + "-bytes-" + std::string(name), std::move(changed)});
  }
}

}  // namespace

std::vector<DamagedCopy> DamagedCopies(const Bytes& image) {
  const SorMapLayout layout = ReadSorMapLayout(image);
  if (!layout.readable) return {};
  const bool revision2 = IsSorV2(image);
  std::vector<DamagedCopy> copies;
  std::vector<std::string> done;
  for (const SorMappedBlock& block : layout.blocks) {
    const std::string name(block.name);
    // Only the first block of each name is used, since every edit below addresses its block by
    // name alone.
    if (block.size <= 0 || std::find(done.begin(), done.end(), name) != done.end()) continue;
    done.push_back(name);
    const auto size = static_cast<std::uint32_t>(block.size);
    const auto offset = static_cast<std::size_t>(block.offset);
    // The short size is skipped below 4 so that the unsigned subtraction cannot wrap.
    if (size >= 4) copies.push_back({name + ".size-4-short", WithMapEntrySize(image, name, size - 4)});
    copies.push_back({name + ".size-4-long", WithMapEntrySize(image, name, size + 4)});
    copies.push_back({name + ".size-huge", WithMapEntrySize(image, name, kHugeSize)});
    copies.push_back({name + ".size-negative", WithMapEntrySize(image, name, kNegativeSize)});
    // The body-based damage below needs the block to start inside the file.
    if (offset >= image.size()) continue;
    copies.push_back({name + ".repeated", WithBlockInserted(image, name, name, MappedBlockBytes(image, name))});
    Bytes missing = image;
    // The erased range is clamped to the file's end, so a block whose body runs past it loses only
    // the bytes the file holds.
    missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(offset),
                  missing.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(offset + size, image.size())));
    copies.push_back({name + ".body-missing", std::move(missing)});
    if (offset + size / 2 < image.size()) {
      const auto half = image.begin() + static_cast<std::ptrdiff_t>(offset + size / 2);
      copies.push_back({name + ".cut-half-way", Bytes(image.begin(), half)});
    }
    if (revision2) copies.push_back({name + ".identifier-damaged", WithBlockNameDamaged(image, name, '#')});
    // In revision 2 the body opens with the name and a zero byte, so the fields start name.size()
    // + 1 bytes in; for "KeyEvents" that is 10.
    const std::size_t fields = offset + (revision2 ? name.size() + 1 : 0);
    AddFieldValues(copies, name + ".first-", image, fields, 2);
    AddFieldValues(copies, name + ".first-", image, fields, 4);
  }
  return copies;
}

}  // namespace lumivane::test
