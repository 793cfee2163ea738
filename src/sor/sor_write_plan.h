#pragma once
// Which blocks a written trace file holds, in which order, and their bytes. A record read from a
// file is written as that file holds it: every block the file holds, wherever its map places it and
// however often, comes back byte for byte unless the user replaced its content; a block the user
// changed is built anew, its unedited texts still as the file held them. A revision-2 file keeps its
// map's entries, so a save of a damaged file is damaged as the file was, unless the copy would then
// read otherwise than the record (see SorLayoutChoice); a revision-1 file's blocks
// whose layout differs between the revisions are written in revision 2. This system's own blocks a
// file lacks go after the others; the checksum block is not planned.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sor/sor_block_builders.h"
#include "sor/sor_record.h"

struct SorPlannedEntry {
  std::string name;         // map entry name
  std::uint16_t revision;   // map entry block revision
  std::int64_t size;        // map entry size: the body's bytes, or what the file's map said of a block kept as it was

  bool operator==(const SorPlannedEntry&) const = default;
};

struct SorWritePlan {
  std::vector<SorPlannedEntry> entries;  // before the checksum block's, in map order
  SorBlockBuffer bodies;                 // every byte between the map and the checksum block

  bool operator==(const SorWritePlan&) const = default;
};

/// How the entries of a copy's map list a file's blocks.
enum class SorEntrySizes {
  kAsListed,     // the file's entries with their sizes, a block written anew with its new size
  kAsHeld,       // the file's entries, each with the bytes the copy holds of it; one it does not hold 0
  kInFileOrder,  // one entry for each block held or read, in the order the copy holds them, with those bytes
};

/// How a damaged file's blocks may be laid out. Where the map and the blocks disagree, the reader
/// places some blocks by their names and some by the map's sizes, so more than one layout keeps every
/// block; the save writes the first whose copy reads back closest to the record it saves.
struct SorLayoutChoice {
  bool unlistedWhereRead = false;  // a block the map does not list, written anew where it was read, unlisted
  SorEntrySizes entries = SorEntrySizes::kAsListed;
  bool strayBytesAhead = false;      // bytes of no block held with the block behind them, not the one in front
  bool tailBehindOwnBlocks = false;  // bytes behind the file's checksum block go behind the blocks the save adds
  bool addedInFront = false;         // the blocks the save adds stand in front of the file's, not behind them
};

/// The layouts to try, the usual one first.
std::span<const SorLayoutChoice> SorLayoutChoices();

/// What a save writes of a record: where the file it was read from holds each block and which blocks
/// it writes anew, found once, laid out as each choice says. The record outlives the planner.
class SorBlockPlanner {
 public:
  explicit SorBlockPlanner(const SorRecord& record);
  ~SorBlockPlanner();
  SorBlockPlanner(const SorBlockPlanner&) = delete;
  SorBlockPlanner& operator=(const SorBlockPlanner&) = delete;

  /// Whether the record was read from a file whose map can be read: only then do layouts differ.
  bool FromFile() const;

  SorWritePlan Plan(const SorLayoutChoice& choice = {}) const;

 private:
  struct Found;
  const SorRecord& record_;
  std::unique_ptr<Found> found_;
};

/// How many of the blocks a save builds two records build otherwise: none, and what one shows, the
/// other shows.
int DifferingWrittenBlocks(const SorRecord& a, const SorRecord& b);
