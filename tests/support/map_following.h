#pragma once
// A reading of a trace file that follows its map and nothing else, as other programs read files:
// each entry's block where the entries before it place it, named as the entry names it, of the size
// the entry gives. Apart from the production reader, so that it does not merely confirm the writer.
#include <cstdint>
#include <string>
#include <vector>

namespace lumivane::test {

/// Every way `image` fails a reading that follows its revision-2 map, empty where it holds: the map
/// and each entry's block lie within the file, each block begins with its entry's name (`names`;
/// off for a copy that keeps bytes the reader could not read as they were), the map lists a checksum
/// block last and counts its entries with the Map among them.
std::vector<std::string> MapFollowingFaults(const std::vector<std::uint8_t>& image, bool names = true);

}  // namespace lumivane::test
