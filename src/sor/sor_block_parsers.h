#pragma once
// One parser per trace-file block. Each reads its block at a start position of the file image,
// stores the fields in the record (counts clamped to the record's capacities first) and returns
// the position just after the block, or 0, having read nothing, when start lies beyond the image.
// The image a parser gets ends where its block ends. Counts are read unsigned, as the format stores
// them. Bytes behind a block's fields, up to its end, are the instrument's own (some pad their blocks):
// the fields that follow a block's records are read right behind the last record. A count that the
// bytes contradict (further records stand behind the counted ones, or the block ends before the
// records it names) is noted as damage in the record's source, and then the block's bytes decide.
// A block that begins with its identifier is read in the revision-2 layout, one without it in the
// revision-1 layout.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "sor/byte_reader.h"
#include "sor/sor_crc.h"
#include "sor/sor_format.h"
#include "sor/sor_record.h"

using SorImage = std::span<const std::uint8_t>;
/// The variable texts a parser read, in reading order (a save writes unedited texts from them).
using SorTextLog = std::vector<lumivane::TextSpan>;
/// Whether the image a parser gets ends where its block ends. Where it does not (the file ends inside
/// the block, or the map gives it no size the file can hold), the block's counts say how far it goes,
/// as far as the image goes.
enum class SorBlockEnd { kImageEnd, kByCounts };
/// `log`, when not null, receives the block's variable texts.
using SorBlockParser = std::int64_t (*)(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log,
                                        SorBlockEnd end);

/// Where a revision-1 file holds a block.
enum class SorRevision1Place {
  kChained,  // where its map places it, else in the fixed order of the bodies
  kMapped,   // only where its map places it: this system's job block, the same in both revisions
  kNever,    // this system's user block is revision 2 only
};

/// A block name with the parser of its body.
struct SorBlockParserEntry {
  std::string_view name;
  SorBlockParser parse;
  SorRevision1Place revision1;
};

/// Position of the first "name\0" at or after start, or -1; only the ten block names are found.
std::int64_t FindSorBlock(SorImage image, std::int64_t start, std::string_view name);

/// One block name found in an image: its index in kSorBlockNames and its position.
struct SorBlockName {
  std::size_t index;
  std::int64_t at;
};

/// Every "name\0" of kSorBlockNames in the image, in file order, in one pass.
std::vector<SorBlockName> ListSorBlockNames(SorImage image);

std::int64_t ParseGenParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
std::int64_t ParseSupParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
std::int64_t ParseFxdParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
std::int64_t ParseKeyEvents(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
std::int64_t ParseLnkParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
std::int64_t ParseDataPts(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
/// Revision 2 only: the identifier is taken as present. Needs the record's map already read: the
/// later groups are read only when the map gives the block room for them.
std::int64_t ParseUserName(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
std::int64_t ParseVendorParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);
std::int64_t ParseChecksum(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log = nullptr,
                          SorBlockEnd end = SorBlockEnd::kImageEnd);

/// The image up to `end` with the identifier of `name` written at `start`: a revision-2 block whose
/// identifier is damaged where the map places it reads as that block.
std::vector<std::uint8_t> WithBlockIdentifier(SorImage image, std::int64_t start, std::int64_t end,
                                              std::string_view name);

/// Takes the image as the record's source, no block read yet; with `checksum`, tests the image's
/// checksum (VerifySorChecksum) in the pass that copies it.
void KeepSorSource(SorImage image, SorSource& source, SorChecksumStatus* checksum = nullptr);

/// How the reader read the block of kSorBlockParsers[index] from `source`.
SorBlockEnd BlockEndOf(const SorSource& source, std::size_t index);

/// Every block the readers parse, in the order they parse them; revision-1 bodies follow one
/// another in this order when the map cannot place them. SorSource::BlockOffsets follows it too.
inline constexpr std::array<SorBlockParserEntry, 9> kSorBlockParsers = {{
    {kSorBlockGenParams, ParseGenParams, SorRevision1Place::kChained},
    {kSorBlockSupParams, ParseSupParams, SorRevision1Place::kChained},
    {kSorBlockFxdParams, ParseFxdParams, SorRevision1Place::kChained},
    {kSorBlockKeyEvents, ParseKeyEvents, SorRevision1Place::kChained},
    {kSorBlockLnkParams, ParseLnkParams, SorRevision1Place::kChained},
    {kSorBlockDataPts, ParseDataPts, SorRevision1Place::kChained},
    {kSorBlockUserName, ParseUserName, SorRevision1Place::kNever},
    {kSorBlockVendor, ParseVendorParams, SorRevision1Place::kMapped},
    {kSorBlockCksum, ParseChecksum, SorRevision1Place::kChained},
}};

static_assert(kSorBlockParsers.size() == kSorParsedBlockCount);

/// For each index of kSorBlockNames, and for their count (any other name), the index in
/// kSorBlockParsers of the block of that name, or kSorBlockParsers.size() where no parser reads it.
inline constexpr std::array<std::size_t, kSorBlockNames.size() + 1> kSorParserOfName = [] {
  std::array<std::size_t, kSorBlockNames.size() + 1> parsers{};
  for (std::size_t known = 0; known < parsers.size(); ++known) {
    parsers[known] = kSorBlockParsers.size();
    for (std::size_t index = 0; index < kSorBlockParsers.size(); ++index) {
      if (known < kSorBlockNames.size() && kSorBlockParsers[index].name == kSorBlockNames[known]) parsers[known] = index;
    }
  }
  return parsers;
}();

/// The index of the parsed block `name` in kSorBlockParsers; its size for a name no parser reads.
inline std::size_t SorParserIndex(std::string_view name) { return kSorParserOfName[SorBlockNameIndex(name)]; }

/// The bit of the parsed block `name` in SorSource::DamagedBlocks; 0 for a name no parser reads.
std::uint16_t SorBlockBit(std::string_view name);

/// Parses the block of kSorBlockParsers[index] at start, reading nothing at or past end (those bytes
/// read as 0), and notes where it was read; a block whose fields run past end is noted as damaged.
std::int64_t ParseSourceBlock(std::size_t index, SorImage image, std::int64_t start, std::int64_t end,
                              SorRecord& record, SorBlockEnd blockEnd = SorBlockEnd::kImageEnd);
