#pragma once
// Damaged copies of a trace file, written by rule over its block structure, for the table test of
// the real files and as seeds of the fuzz targets, where a mutation of a sound file seldom reaches:
// every count field of every block set to 0, 1, one fewer and one more than the records the block
// holds, and all ones; every map size 4 short, 4 long, huge and negative; every unsigned field at its
// largest value; every block repeated; every block listed with its body left out; the file cut
// half-way into every block; in revision 2, the first byte of every block (its identifier) damaged.
// The map is walked here, apart from the production reader.
#include <cstdint>
#include <string>
#include <vector>

#include "sor_image_builder.h"

namespace lumivane::test {

struct DamagedVariant {
  std::string name;                               // the block and the change
  std::vector<std::uint8_t> image;
  std::vector<std::vector<std::uint8_t>> kept;    // block bodies the variant holds that a save keeps as they are
  bool traceWhole = false;  // the samples and the blocks and map entries that place them are as in the file
  // The damage lies in what a save writes anew: the map (its block count, sizes that misplace blocks,
  // entries of bytes the file does not hold), which every save writes to describe the copy, or the
  // checksum block, or, in a revision-1 file, a block revision 2 lays out anew. The saved copy may
  // read whole.
  bool saveMayMend = false;
};

/// The variants of `sound`, each different from it; none for a file whose map's entries or blocks
/// run past its end.
std::vector<DamagedVariant> DamagedVariants(const Bytes& sound);

/// A sound copy of a revision-2 file with one block of the standard grown behind its fields by bytes of
/// the file's own (its samples), as some instruments pad their blocks.
struct PaddedVariant {
  std::string name;  // the block and the bytes it grew by
  Bytes image;
  Bytes body;        // the grown block's body, padding included, which a save keeps
};

/// The padded copies of `sound`; none for a revision-1 file, one without samples, or one whose map's
/// entries or blocks run past its end.
std::vector<PaddedVariant> PaddedVariants(const Bytes& sound);

}  // namespace lumivane::test
