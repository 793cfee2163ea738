#pragma once
// Where a trace file holds the blocks its map lists. Where the map's sizes place every block, that is
// where they are; where they do not (a size short, long or huge, a block missing or repeated), each
// block is where its identifier stands, and reads up to the next block the file holds, so that no
// byte of the file belongs to a block it is not part of.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sor/sor_map_layout.h"
#include "sor/sor_record.h"

/// Where the file holds the body of one map entry.
struct SorHeldBlock {
  std::int64_t start = -1;  // -1: the file does not hold it
  std::int64_t end = 0;     // where its fields end, as far as the file holds them
  bool mended = false;      // its identifier is damaged; the block's fields fill the place the map gives it
  bool unread = false;      // its identifier is damaged and its fields do not fill that place: bytes only
  bool byCounts = false;    // the file gives it no end (it ends inside it): its counts say how far it goes
};

/// Whether the map alone places every block: each entry of a block name with a body has its
/// identifier where the map's sizes put it, and the bodies fill the file. Another maker's block need
/// not begin with its name (a revision-1 file's blocks saved as revision 2 keep their bytes): the
/// blocks around it fix its place.
bool MapPlacesEveryBlock(std::span<const std::uint8_t> image, const SorMapLayout& layout);

/// One per entry of layout.blocks, in map order. `map` is the record's map, which the user block's
/// reading needs. Revision 1: where the map's sizes place each block, as far as the file goes; after
/// a block of the standard whose size the file cannot hold, the next follows where its counts end.
std::vector<SorHeldBlock> LocateHeldBlocks(std::span<const std::uint8_t> image, const SorMapLayout& layout,
                                           const SorMapBlock& map);

/// For each block the readers parse (in the order of kSorBlockParsers), the first entry listing it with a
/// body that the file holds where the reader can read it, or held.size() where none does.
std::array<std::size_t, kSorParsedBlockCount> FirstHeldEntries(const SorMapLayout& layout,
                                                               const std::vector<SorHeldBlock>& held);

/// Whether a map entry's `name` can stand as a block's identifier: printable text. An entry without a
/// name, or one whose name holds other bytes (a garbled map), has none: its bytes and a zero may stand
/// anywhere.
bool IsSorIdentifier(std::string_view name);

/// Whether the block of kSorBlockParsers[index], its identifier taken as standing at `start` (written
/// there where `identifierDamaged`), is whole in [start, end): its fields end inside it, and any bytes
/// behind them are the instrument's own padding.
bool SorBlockParsesWhole(std::size_t index, std::span<const std::uint8_t> image, std::int64_t start, std::int64_t end,
                         const SorMapBlock& map, bool identifierDamaged);

/// The index in kSorBlockParsers of the block a revision-1 file holds under the entry's name, or its size.
std::size_t Revision1Parser(const SorMappedBlock& block);

/// Where the bytes a block written anew takes in place of one the reader could not read end, within the
/// place [start, end) the file holds it in: at the first block identifier behind its start, whose bytes
/// are a block of their own (one the file repeats) that a save keeps, else at `end`.
std::int64_t UnreadPlaceEnd(std::span<const std::uint8_t> image, std::int64_t start, std::int64_t end);
