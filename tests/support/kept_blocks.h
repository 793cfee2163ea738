#pragma once
// What a written file must keep of the file it was read from.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sor/sor_format.h"
#include "sor/sor_record.h"

namespace lumivane::test {

/// The blocks every save writes anew: this system's own and the checksum.
inline constexpr std::array<std::string_view, 3> kWritersOwn = {kSorBlockUserName, kSorBlockVendor, kSorBlockCksum};
/// The blocks whose layouts differ between the revisions: a save of a revision-1 file writes them in
/// revision 2; the others are the same in both.
inline constexpr std::array<std::string_view, 3> kRewrittenFromRevision1 = {kSorBlockGenParams, kSorBlockFxdParams,
                                                                              kSorBlockKeyEvents};

/// Whether `name` is one of `names`.
inline bool Among(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// Every way `written` fails to keep `source`, empty when it keeps it: every block of the source
/// but the Map, the checksum and this system's own blocks comes back in map order, byte for byte
/// when the source is revision 2; a revision-1 source's blocks whose layout differs between the
/// revisions are written in revision 2 (their contents are checked by reading), the others byte for
/// byte under the identifier revision 2 gives them. The written
/// file lists the Map in its count, its blocks end where it ends, and its checksum is the standard's.
std::vector<std::string> BlocksNotKept(const std::vector<std::uint8_t>& source, const std::vector<std::uint8_t>& written);

/// Every piece of a block of the file `read` was read from that `written` does not hold byte for
/// byte, empty when it keeps them all; also where the map misplaces, repeats or cuts blocks. The
/// file's bytes after its map are cut where its map places a block, where the reader took one and,
/// in revision 2, where the identifier of a name its map lists stands; each piece the map or an
/// identifier gives a block must stand somewhere in `written`. Not looked for, wherever the map, an
/// identifier or the reader places them: this system's own blocks, a revision-1 file's blocks that
/// revision 2 lays out otherwise, the blocks named in `replaced` (those an edit built anew), and the
/// part of a block the file ends inside.
std::vector<std::string> BlockPiecesNotKept(const SorRecord& read, const std::vector<std::uint8_t>& written,
                                            const std::vector<std::string_view>& replaced);

}  // namespace lumivane::test
