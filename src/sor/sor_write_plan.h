#pragma once
// Which blocks a written trace file holds, in which order, and their bytes. A record read from a
// file is written as that file holds it: every block the file holds, wherever its map places it and
// however often, comes back byte for byte unless the user replaced its content; a block the user
// changed is built anew, its unedited texts still as the file held them. A revision-2 file keeps its
// map's entries, so a save of a damaged file is damaged as the file was; a revision-1 file's blocks
// whose layout differs between the revisions are written in revision 2. This system's own blocks a
// file lacks go after the others; the checksum block is not planned.
#include <cstdint>
#include <string>
#include <vector>

#include "sor/sor_block_builders.h"
#include "sor/sor_record.h"

struct SorPlannedEntry {
  std::string name;         // map entry name
  std::uint16_t revision;   // map entry block revision
  std::int64_t size;        // map entry size: the body's bytes, or what the file's map said of a block kept as it was
};

struct SorWritePlan {
  std::vector<SorPlannedEntry> entries;  // before the checksum block's, in map order
  SorBlockBuffer bodies;                 // every byte between the map and the checksum block
};

SorWritePlan PlanSorBlocks(const SorRecord& record);
