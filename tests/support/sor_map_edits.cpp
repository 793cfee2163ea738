/*
 * Edits built trace-file images. MapEntries walks a map of either revision, placing each block
 * after those before it. Each editor looks up its entry by name, then patches or inserts bytes,
 * raising the map size and count when the map grows. Images are taken by value and the edited copy
 * is returned. A name the map lacks throws std::invalid_argument, and walking past the image's end
 * throws std::out_of_range.
 */
#include "sor_map_edits.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace lumivane::test {
namespace {

// "Map\0" (revision 2 only), revision (2 bytes), map size (4), block count (2), then the entries.
std::size_t MapHeaderAt(const Bytes& image) {
  // Compares four bytes with the NUL included, so a revision-1 map, which starts with its
  // revision, gives 0.
  return image.size() >= 4 && std::memcmp(image.data(), "Map", 4) == 0 ? 4 : 0;
}
std::size_t MapSizeAt(const Bytes& image) { return MapHeaderAt(image) + 2; }
std::size_t CountAt(const Bytes& image) { return MapHeaderAt(image) + 6; }
std::size_t FirstEntryAt(const Bytes& image) { return MapHeaderAt(image) + 8; }

struct MapEntry {
  std::string name;
  std::size_t at;      // where the entry's name starts
  std::size_t sizeAt;  // where its size field lies
  std::uint32_t size;
  std::size_t body;    // where the map places the block
};

std::uint32_t U32At(const Bytes& image, std::size_t at) {
  // The top byte is widened before the 24-bit shift so that a byte of 0x80 or more cannot overflow
  // int.
  return image.at(at) | (image.at(at + 1) << 8) | (image.at(at + 2) << 16) |
         (static_cast<std::uint32_t>(image.at(at + 3)) << 24);
}

std::vector<MapEntry> MapEntries(const Bytes& image) {
  const std::size_t mapSize = U32At(image, MapSizeAt(image));
  std::vector<MapEntry> entries;
  std::size_t at = FirstEntryAt(image);
  std::size_t body = mapSize;
  // body starts at mapSize and grows by each size, so a zero-size entry shares its position with
  // the next block.
  while (at < mapSize) {
    MapEntry entry{{}, at, 0, 0, body};
    while (image.at(at) != 0) entry.name.push_back(static_cast<char>(image.at(at++)));
    // Skips the name's NUL and the entry's 2-byte revision.
    entry.sizeAt = at + 1 + 2;
    entry.size = U32At(image, entry.sizeAt);
    body += entry.size;
    at = entry.sizeAt + 4;
    entries.push_back(entry);
  }
  return entries;
}

MapEntry EntryNamed(const Bytes& image, std::string_view name) {
  for (const MapEntry& entry : MapEntries(image)) {
    // Returns the first entry of that name, so later entries with a repeated name are never found.
    if (entry.name == name) return entry;
  }
  throw std::invalid_argument("no map entry " + std::string(name));
}

// The map's size and count after an entry of `bytes` was inserted into it.
void CountAddedEntry(Bytes& image, std::size_t bytes) {
  const std::size_t sizeAt = MapSizeAt(image);
  const std::size_t countAt = CountAt(image);
  PatchU32(image, sizeAt, U32At(image, sizeAt) + static_cast<std::uint32_t>(bytes));
  // Reads the count little-endian and raises it by one: 7 becomes 8.
  PatchU16(image, countAt, static_cast<std::uint16_t>(image[countAt] + (image[countAt + 1] << 8) + 1));
}

}  // namespace

std::vector<std::string> MapEntryNames(const Bytes& image) {
  std::vector<std::string> names;
  for (const MapEntry& entry : MapEntries(image)) names.push_back(entry.name);
  return names;
}

Bytes WithMapCount(Bytes image, std::int16_t count) {
  // A negative count wraps: -1 is written as bytes 0xFF 0xFF.
  PatchU16(image, CountAt(image), static_cast<std::uint16_t>(count));
  return image;
}

Bytes WithMapEntrySize(Bytes image, std::string_view name, std::uint32_t size) {
  // Only the size field changes, so every block after this entry moves where the map places it.
  PatchU32(image, EntryNamed(image, name).sizeAt, size);
  return image;
}

Bytes WithMapEntryRepeated(Bytes image, std::string_view name) {
  const MapEntry entry = EntryNamed(image, name);
  Bytes added(name.begin(), name.end());
  added.push_back(0);
  added.insert(added.end(), image.begin() + static_cast<std::ptrdiff_t>(entry.sizeAt) - 2,
               image.begin() + static_cast<std::ptrdiff_t>(entry.sizeAt));  // the same revision
  // The copy gets size 0, so once the map size grows by its length, every block stays where the
  // map places it.
  added.insert(added.end(), 4, 0);
  image.insert(image.begin() + static_cast<std::ptrdiff_t>(entry.at), added.begin(), added.end());
  CountAddedEntry(image, added.size());
  return image;
}

Bytes WithMapEntryNameDamaged(Bytes image, std::string_view name, char character) {
  image.at(EntryNamed(image, name).at) = static_cast<std::uint8_t>(character);
  return image;
}

Bytes WithBlockNameDamaged(Bytes image, std::string_view name, char character) {
  // In revision 2 this is the first letter of the block's identifier; in revision 1 it is the
  // block's first data byte.
  image.at(EntryNamed(image, name).body) = static_cast<std::uint8_t>(character);
  return image;
}

Bytes WithBlockInserted(Bytes image, std::string_view before, std::string_view name, const Bytes& body) {
  const MapEntry next = EntryNamed(image, before);
  Bytes entry(name.begin(), name.end());
  entry.push_back(0);
  entry.insert(entry.end(), {200, 0});
  for (int i = 0; i < 4; ++i) entry.push_back(static_cast<std::uint8_t>(body.size() >> (8 * i)));
  // The body first: inserting the entry moves every body by the entry's length.
  image.insert(image.begin() + static_cast<std::ptrdiff_t>(next.body), body.begin(), body.end());
  image.insert(image.begin() + static_cast<std::ptrdiff_t>(next.at), entry.begin(), entry.end());
  CountAddedEntry(image, entry.size());
  return image;
}

Bytes MappedBlockBytes(const Bytes& image, std::string_view name) {
  const MapEntry entry = EntryNamed(image, name);
  const std::size_t from = std::min(entry.body, image.size());
  // Clamped to the file's end: a block the file ends inside comes back cut, and one past the end
  // comes back empty.
  const std::size_t to = std::min(entry.body + entry.size, image.size());
  return Bytes(image.begin() + static_cast<std::ptrdiff_t>(from), image.begin() + static_cast<std::ptrdiff_t>(to));
}

Bytes WithUserOffset(Bytes image, std::int32_t offset) {
  constexpr std::string_view kGenParams = "GenParams";
  std::size_t at = EntryNamed(image, kGenParams).body;
  // A block that carries its identifier is laid out as revision 2, with the fibre type.
  const bool revision2 = std::memcmp(image.data() + at, kGenParams.data(), kGenParams.size() + 1) == 0;
  const auto skipText = [&] {
    while (image.at(at) != 0) ++at;
    ++at;
  };
  if (revision2) at += kGenParams.size() + 1;
  at += 2;  // language code
  skipText();  // cable ID
  skipText();  // fiber ID
  if (revision2) at += 2;  // fibre type
  at += 2;  // nominal wavelength
  skipText();  // originating location
  skipText();  // terminating location
  skipText();  // cable code
  at += 2;  // current data flag
  // In the sample revision-2 GenParams, the field lands 53 bytes into the body. That is identifier
  // 10, language 2, CABLE-7 8, F012 5, fibre type 2, wavelength 2, North Hub 10, Pole 44 8, CC1 4
  // and flag 2.
  PatchU32(image, at, static_cast<std::uint32_t>(offset));
  return image;
}

}  // namespace lumivane::test
