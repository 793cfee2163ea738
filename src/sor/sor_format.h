#pragma once
// Constants of the trace-file layout shared by the readers and the writer.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <string_view>

// Block identifiers, without their terminating zero byte.
inline constexpr std::string_view kSorBlockMap = "Map";
inline constexpr std::string_view kSorBlockGenParams = "GenParams";
inline constexpr std::string_view kSorBlockSupParams = "SupParams";
inline constexpr std::string_view kSorBlockFxdParams = "FxdParams";
inline constexpr std::string_view kSorBlockKeyEvents = "KeyEvents";
inline constexpr std::string_view kSorBlockLnkParams = "LnkParams";
inline constexpr std::string_view kSorBlockDataPts = "DataPts";
inline constexpr std::string_view kSorBlockUserName = "UserName";
inline constexpr std::string_view kSorBlockVendor = "NorvalexParams";
inline constexpr std::string_view kSorBlockCksum = "Cksum";

/// The only names a block search can find.
inline constexpr std::array<std::string_view, 10> kSorBlockNames = {
    kSorBlockMap,       kSorBlockGenParams, kSorBlockSupParams, kSorBlockFxdParams, kSorBlockKeyEvents,
    kSorBlockLnkParams, kSorBlockDataPts,   kSorBlockUserName,  kSorBlockVendor,    kSorBlockCksum};

/// For each byte, the index in kSorBlockNames of the name that begins with it, or the count of those
/// names: no two of them begin with the same letter, so a name is told by its first letter and one
/// comparison.
inline constexpr std::array<std::size_t, 256> kSorBlockNameByFirstLetter = [] {
  std::array<std::size_t, 256> byLetter{};
  byLetter.fill(kSorBlockNames.size());
  for (std::size_t index = 0; index < kSorBlockNames.size(); ++index) {
    byLetter[static_cast<unsigned char>(kSorBlockNames[index].front())] = index;
  }
  return byLetter;
}();
static_assert(std::all_of(kSorBlockNames.begin(), kSorBlockNames.end(), [](std::string_view name) {
  return kSorBlockNames[kSorBlockNameByFirstLetter[static_cast<unsigned char>(name.front())]] == name;
}));

/// The index of `name` in kSorBlockNames, or the count of those names where it is none of them.
constexpr std::size_t SorBlockNameIndex(std::string_view name) {
  if (name.empty()) return kSorBlockNames.size();
  const std::size_t index = kSorBlockNameByFirstLetter[static_cast<unsigned char>(name.front())];
  return index < kSorBlockNames.size() && kSorBlockNames[index] == name ? index : kSorBlockNames.size();
}

/// Characters of the longest of those names.
inline constexpr std::size_t kLongestSorBlockName =
    std::max_element(kSorBlockNames.begin(), kSorBlockNames.end(), [](std::string_view a, std::string_view b) {
      return a.size() < b.size();
    })->size();

/// Revision this system writes into the Map and its entries (2.00).
inline constexpr int kSorRevision2 = 200;

/// Whether a map revision is revision 2: instruments write minor revisions (2.10) in the 2.00 layout.
inline constexpr bool IsSorRevision2(int revision) { return revision >= kSorRevision2 && revision < kSorRevision2 + 100; }

/// Clamps a count read from a file or a record to [0, capacity]; negative counts mean none.
inline int ClampSorCount(std::int64_t count, int capacity) {
  return static_cast<int>(std::clamp<std::int64_t>(count, 0, capacity));
}

/// A map entry's size as the record keeps it: read unsigned, as the format stores it, and kept within
/// the record's field.
inline std::int32_t MapEntrySize(std::uint32_t size) {
  return static_cast<std::int32_t>(std::min<std::uint32_t>(size, INT32_MAX));
}
