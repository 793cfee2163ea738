#pragma once
// Which blocks a written trace file holds, in which order, and their bytes. A record read from a
// file is written as that file holds it: every block the file holds, wherever its map places it and
// however often, comes back byte for byte unless the user replaced its content; a block the user
// changed is built anew, its unedited texts still as the file held them; a revision-1 file's blocks
// whose layout differs between the revisions are written in revision 2. This system's own blocks a
// file lacks go after the others.
//
// The copy's map describes the copy: its entries list the blocks in the order the copy holds them,
// each with the bytes the copy holds of it, so a reader that follows the map finds each block where
// the entries before it place it. Bytes that belong to no block stay with the block in front of them;
// bytes the file holds behind its last block stay behind the copy's checksum block, which the plan
// leaves to the writer.
#include <cstdint>
#include <string>
#include <vector>

#include "sor/sor_block_builders.h"
#include "sor/sor_format.h"
#include "sor/sor_record.h"

struct SorPlannedEntry {
  std::string name;         // map entry name
  std::uint16_t revision;   // map entry block revision
  std::int64_t size;        // the bytes the copy holds of the block
};

struct SorWritePlan {
  std::uint16_t mapRevision = kSorRevision2;  // the file's own revision 2.xx
  std::vector<SorPlannedEntry> entries;      // before the checksum block's, in the order the copy holds them
  SorBlockBuffer bodies;                     // the entries' bytes one after the other
  std::uint16_t checksumRevision = kSorRevision2;
  SorBlockBuffer tail;                       // bytes the file holds behind its last block
};

/// What a save writes of `record`.
SorWritePlan PlanSorWrite(const SorRecord& record);
