#pragma once
// Damaged copies of a trace file, made by rule from whatever file is given: the fuzz targets start
// from them, where a mutation of a sound file seldom reaches.
#include <string>
#include <vector>

#include "sor_image_builder.h"

namespace lumivane::test {

/// A damaged copy and the rule that made it ("KeyEvents.size-4-short").
struct DamagedCopy {
  std::string rule;
  Bytes image;
};

/// For every block the map of `image` lists with a body: its map size 4 short, 4 long, huge and
/// negative; the block repeated; listed with its body missing; the file cut half-way into it; its
/// identifier damaged (revision 2); and the 2 and the 4 bytes its fields open with (where most
/// blocks keep a count) set to 0, 1, one less, one more and their largest. Nothing for a file whose
/// map cannot be read.
std::vector<DamagedCopy> DamagedCopies(const Bytes& image);

}  // namespace lumivane::test
