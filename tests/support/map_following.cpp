/*
 * Reads a revision-2 map directly: it takes the header's map size and block count, then each
 * entry's name and size. Each block is placed where the sizes before it add up to, and each fault
 * found gets its own message. A map or block running past the file's end stops the walk at once.
 */
#include "map_following.h"

#include <algorithm>
#include <string_view>

namespace lumivane::test {

namespace {

std::uint32_t Get(const std::vector<std::uint8_t>& b, std::size_t at, int width) {
  std::uint32_t value = 0;
  // Little-endian: byte at + i lands at bits 8i, so bytes 34 12 at width 2 give 0x1234. There is
  // no bounds check, so callers keep at + width within the image.
  for (int i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
  return value;
}

}  // namespace

std::vector<std::string> MapFollowingFaults(const std::vector<std::uint8_t>& image, bool names) {
  constexpr std::string_view kMap("Map\0", 4);
  constexpr std::size_t kFirstEntry = 12;
  if (image.size() < kFirstEntry || !std::equal(kMap.begin(), kMap.end(), image.begin())) return {"no map"};
  const std::size_t mapSize = Get(image, 6, 4);
  const std::size_t count = Get(image, 10, 2);
  if (mapSize > image.size()) return {"the map runs past the file's end"};
  std::vector<std::string> faults;
  std::vector<std::string> listed;
  std::size_t entry = kFirstEntry;
  std::size_t offset = mapSize;
  while (entry < mapSize) {
    // A name with no NUL before the map's end leaves zero at mapSize, so nameEnd + 7 exceeds
    // mapSize and the entry is refused.
    const auto zero = std::find(image.begin() + static_cast<std::ptrdiff_t>(entry), image.begin() + static_cast<std::ptrdiff_t>(mapSize), 0);
    const auto nameEnd = static_cast<std::size_t>(zero - image.begin());
    if (nameEnd + 7 > mapSize) return {"an entry runs past the map's end"};
    const std::string name(image.begin() + static_cast<std::ptrdiff_t>(entry), zero);
    const std::size_t size = Get(image, nameEnd + 3, 4);
    entry = nameEnd + 7;
    listed.push_back(name);
    // A zero-size entry has no block to check, but it still counts toward the count and the Cksum
    // test.
    if (size == 0) continue;
    // offset never exceeds image.size() here because every earlier block fit, so the subtraction
    // cannot wrap.
    if (size > image.size() - offset) {
      faults.push_back(name + ": " + std::to_string(size) + " bytes at " + std::to_string(offset) + " run past the file's end");
      return faults;
    }
    const bool named = size > name.size() && std::equal(name.begin(), name.end(), image.begin() + static_cast<std::ptrdiff_t>(offset)) &&
                       image[offset + name.size()] == 0;
    if (names && !named) faults.push_back(name + ": not named at " + std::to_string(offset));
    offset += size;
  }
  // The Map counts itself, so three entries need a count of 4.
  if (count != listed.size() + 1) faults.push_back("block count " + std::to_string(count) + " for " + std::to_string(listed.size()) + " entries");
  if (listed.empty() || listed.back() != "Cksum") faults.push_back("the map does not list the checksum block last");
  return faults;
}

}  // namespace lumivane::test
