#include "sor/sor_write_plan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <span>
#include <string_view>

#include "sor/sor_block_parsers.h"
#include "sor/sor_crc.h"
#include "sor/sor_format.h"
#include "sor/sor_held_blocks.h"
#include "sor/sor_map_layout.h"

namespace {

using BlockBuilder = std::int32_t (*)(const SorRecord&, SorBlockBuffer&, SorSourceTexts);

struct WrittenBlock {
  std::string_view name;
  BlockBuilder build;
};

// A record of no file is written with these entries, in this order; landmarks are never written.
constexpr std::array<WrittenBlock, 8> kWrittenBlocks = {{
    {kSorBlockGenParams, BuildGenParamsBlock},
    {kSorBlockSupParams, BuildSupParamsBlock},
    {kSorBlockFxdParams, BuildFxdParamsBlock},
    {kSorBlockDataPts, BuildDataPtsBlock},
    {kSorBlockKeyEvents, BuildKeyEventsBlock},
    {kSorBlockLnkParams, BuildLnkParamsBlock},
    {kSorBlockUserName, BuildUserNameBlock},
    {kSorBlockVendor, BuildVendorBlock},
}};

bool IsBlockName(std::string_view name) {
  return std::find(kSorBlockNames.begin(), kSorBlockNames.end(), name) != kSorBlockNames.end();
}

/// The source texts of the key events block for the events the record holds now. An event added or
/// deleted moves the others in the list; each keeps the comment bytes of the source event at its own
/// time, wherever it stands.
std::vector<lumivane::SourceText> FollowKeyEvents(const std::vector<lumivane::SourceText>& texts,
                                                  const SorKeyEvents& asRead, const SorKeyEvents& now) {
  const std::span<const SorKeyEvent> source(asRead.Events.data(),
                                            static_cast<std::size_t>(StoredKeyEventCount(asRead)));
  if (texts.size() < source.size()) return texts;
  std::vector<lumivane::SourceText> followed;
  const std::span<const SorKeyEvent> current(now.Events.data(), static_cast<std::size_t>(StoredKeyEventCount(now)));
  for (const SorKeyEvent& kept : current) {
    const auto same = std::find_if(source.begin(), source.end(), [&](const SorKeyEvent& event) {
      return event.TimeOfFlight == kept.TimeOfFlight;
    });
    followed.push_back(same == source.end() ? lumivane::SourceText{nullptr, {}}
                                            : texts[static_cast<std::size_t>(same - source.begin())]);
  }
  return followed;
}

/// A block written anew, and where the fields it replaces end in the file (nothing: it replaces the
/// place the file holds an unread block in, see UnreadPlaceEnd); bytes after them in its place belong
/// to no block and stay.
struct Rewrite {
  SorBlockBuffer body;
  std::optional<std::int64_t> fieldsEnd;
};

/// Decides, block by block, what a record read from a file writes of it.
class SourcePlanner {
 public:
  explicit SourcePlanner(const SorRecord& record)
      : record_(record),
        image_(record.Source.Bytes.data(), static_cast<std::size_t>(record.Source.Length)),
        revision2_(IsSorV2(image_)),
        asRead_(std::make_unique<SorRecord>()) {}

  /// The block as the record holds it, where it must be written so: the user changed what the file
  /// held of it (or put something into a block the reader could not read or the file lacks), or it
  /// is a revision-1 block whose layout revision 2 changes. Nothing: the file's bytes of it, if any,
  /// go back as they are. The blocks that say how the trace was measured are never made up: edits
  /// that touch a field of one the reader could not read (a unit relabelled by the save) make none.
  /// `heldUnread`: the file holds bytes of the block that the reader could not read.
  std::optional<Rewrite> Rebuilt(const WrittenBlock& block, bool heldUnread) {
    const std::size_t parser = SorParserIndex(block.name);
    const std::int64_t at = record_.Source.BlockOffsets[parser];
    SorBlockBuffer body;
    block.build(record_, body, {});
    if (at < 0) {
      // This system's own blocks join every file it saves; the standard's it lacks are not made up,
      // and bytes of one the reader could not read stay as they were unless the user filled it.
      const bool measurement = block.name == kSorBlockFxdParams || block.name == kSorBlockDataPts;
      const bool madeUp = IsStandardBlock(block.name) || heldUnread;
      if (measurement || body.empty() || (madeUp && body == Empty(block))) return std::nullopt;
      return Rewrite{std::move(body), std::nullopt};
    }
    // The reader's view of the source block alone, within the same end: what the record held
    // before any edit. A revision-2 block read where the map places it, its identifier damaged,
    // is read again as the reader read it.
    const auto end = std::clamp<std::int64_t>(record_.Source.BlockEnds[parser], 0, static_cast<std::int64_t>(image_.size()));
    std::vector<std::uint8_t> mended;
    std::span<const std::uint8_t> blockImage = image_.first(static_cast<std::size_t>(end));
    if (revision2_ && !lumivane::ByteReader(image_).NameAt(at, block.name)) {
      mended = WithBlockIdentifier(image_, at, end, block.name);
      blockImage = mended;
    }
    ClearSorRecord(*asRead_);
    asRead_->Map = record_.Map;
    SorTextLog log;
    const std::int64_t fieldsEnd =
        std::clamp(kSorBlockParsers[parser].parse(blockImage, at, *asRead_, &log, BlockEndOf(record_.Source, parser)), at, end);
    SorBlockBuffer unedited;
    block.build(*asRead_, unedited, {});
    if (body == unedited && (revision2_ || SameLayoutInBothRevisions(block.name))) return std::nullopt;
    std::vector<lumivane::SourceText> texts = SourceTexts(log, blockImage);
    if (block.name == kSorBlockKeyEvents) texts = FollowKeyEvents(texts, asRead_->KeyEvents, record_.KeyEvents);
    body.clear();
    block.build(record_, body, texts);
    return Rewrite{std::move(body), fieldsEnd};
  }

  /// The bytes the file holds of a block kept as it was; a block of a known name in a revision-1
  /// file gets the identifier that revision leaves out.
  SorBlockBuffer Kept(const SorMappedBlock& mapped, const SorHeldBlock& held) const {
    SorBlockBuffer bytes(image_.begin() + held.start, image_.begin() + held.end);
    if (bytes.empty() || revision2_ || !IsBlockName(mapped.name) ||
        lumivane::ByteReader(image_).NameAt(held.start, mapped.name)) {
      return bytes;
    }
    SorBlockBuffer named(mapped.name.begin(), mapped.name.end());
    named.push_back(0);
    named.insert(named.end(), bytes.begin(), bytes.end());
    return named;
  }

  bool Revision2() const { return revision2_; }

 private:
  /// The block as a record that holds nothing of it builds it.
  SorBlockBuffer Empty(const WrittenBlock& block) {
    ClearSorRecord(*asRead_);
    asRead_->Map = record_.Map;
    SorBlockBuffer empty;
    block.build(*asRead_, empty, {});
    return empty;
  }

  /// The standard's blocks, as against this system's own.
  static bool IsStandardBlock(std::string_view name) {
    return name != kSorBlockUserName && name != kSorBlockVendor;
  }

  static bool SameLayoutInBothRevisions(std::string_view name) {
    return name == kSorBlockSupParams || name == kSorBlockDataPts || name == kSorBlockVendor;
  }

  static std::vector<lumivane::SourceText> SourceTexts(const SorTextLog& log, std::span<const std::uint8_t> block) {
    std::vector<lumivane::SourceText> texts;
    for (const lumivane::TextSpan& span : log) {
      // A text whose zero byte its block does not hold cannot be written back as it was.
      if (span.stored == nullptr || span.end > static_cast<std::int64_t>(block.size())) {
        texts.push_back({nullptr, {}});
        continue;
      }
      texts.push_back({span.stored, block.subspan(static_cast<std::size_t>(span.start),
                                                  static_cast<std::size_t>(span.end - span.start))});
    }
    return texts;
  }

  const SorRecord& record_;
  std::span<const std::uint8_t> image_;
  bool revision2_;
  std::unique_ptr<SorRecord> asRead_;
};

/// Whether an empty entry repeats a name the map lists with a body, or lists earlier: it adds nothing.
bool EmptyRepeat(const SorMapLayout& layout, const SorMappedBlock& empty) {
  return layout.Listed(empty.name) != nullptr ||
         std::any_of(layout.blocks.data(), &empty, [&](const SorMappedBlock& other) { return other.name == empty.name; });
}

bool Skipped(const SorMapLayout& layout, const SorMappedBlock& mapped) {
  return mapped.name == kSorBlockCksum || mapped.name == kSorBlockMap || (mapped.size == 0 && EmptyRepeat(layout, mapped));
}

/// A block of this system's to be written anew: in place of the entry `entry` of the file's map, or
/// after the file's blocks when it has none.
struct RebuiltBlock {
  std::string_view name;
  Rewrite rewrite;
  std::optional<std::size_t> entry;
  // Read where the map lists no block of its name: where a layout may write it, left unlisted.
  std::optional<std::int64_t> unlistedAt;
};

/// Whether the layout writes `block` where it was read, unlisted, rather than behind the file's blocks.
bool WrittenWhereRead(const RebuiltBlock& block, const SorLayoutChoice& choice) {
  return choice.unlistedWhereRead && block.unlistedAt.has_value();
}

/// Every block the record must write anew, with the entry of the file's map it takes the place of:
/// the one the reader read it by, else one of its name whose bytes the reader could not read.
std::vector<RebuiltBlock> RebuiltBlocks(const SorRecord& record, SourcePlanner& planner, const SorMapLayout& layout,
                                        const std::vector<SorHeldBlock>& held) {
  std::vector<RebuiltBlock> rebuilt;
  for (const WrittenBlock& block : kWrittenBlocks) {
    if (block.name == kSorBlockLnkParams) continue;
    bool heldUnread = false;
    for (std::size_t k = 0; k < held.size(); ++k) heldUnread = heldUnread || (held[k].unread && layout.blocks[k].name == block.name);
    std::optional<Rewrite> rewrite = planner.Rebuilt(block, heldUnread);
    if (!rewrite) continue;
    const std::int64_t at = record.Source.BlockOffsets[SorParserIndex(block.name)];
    std::optional<std::size_t> entry;
    for (std::size_t k = 0; k < held.size() && !entry; ++k) {
      const bool holds = held[k].start >= 0 && (at >= 0 ? held[k].start == at && !held[k].unread : held[k].unread);
      if (layout.blocks[k].name == block.name && holds) entry = k;
    }
    // The body a revision-1 map lists but the file ends before, or a block read by name elsewhere.
    if (!entry && !planner.Revision2()) {
      for (std::size_t k = 0; k < held.size() && !entry; ++k) {
        if (layout.blocks[k].name == block.name && layout.blocks[k].size > 0) entry = k;
      }
    }
    std::optional<std::int64_t> unlistedAt;
    if (!entry && planner.Revision2() && at >= 0 && layout.Listed(block.name) == nullptr) {
      unlistedAt = at;
    }
    rebuilt.push_back({block.name, std::move(*rewrite), entry, unlistedAt});
  }
  return rebuilt;
}

const RebuiltBlock* RebuiltFor(const std::vector<RebuiltBlock>& rebuilt, std::size_t entry) {
  const auto it = std::find_if(rebuilt.begin(), rebuilt.end(), [&](const RebuiltBlock& block) { return block.entry == entry; });
  return it == rebuilt.end() ? nullptr : &*it;
}

/// The map size of a block written anew in place of the file's entry `k`, read from `held`. A block the
/// reader read where the map places it, or elsewhere but ending where its size ends it or with a block
/// listed after it held where the map places it behind it, changes its entry's size by as much as its
/// bytes change, so the map places every block behind it as the file's
/// map did, a sound map soundly and a damaged one as damaged (a block it placed a byte off does not come
/// to stand where the map puts it, to be read otherwise than the file showed it), and the new block
/// ends where its size does, not at the next block behind bytes of none. Any other read elsewhere keeps
/// its entry, as does one with a block listed after it that lies in front of it: those blocks keep their
/// places. One whose bytes shrink by more than its entry lists, which no size can follow, is listed with
/// the least size: the blocks behind it stay as far behind their mapped places as a size allows, rather
/// than come to stand there. A block the reader could not read, that the user filled, is listed with its
/// size.
std::int64_t RebuiltEntrySize(const SorMapLayout& layout, const std::vector<SorHeldBlock>& held, std::size_t k,
                              const Rewrite& rewrite) {
  const SorMappedBlock& mapped = layout.blocks[k];
  const SorHeldBlock& block = held[k];
  if (block.unread) return static_cast<std::int64_t>(rewrite.body.size());
  bool inFront = false;
  bool behindAtItsPlace = false;
  for (std::size_t j = k + 1; j < held.size(); ++j) {
    if (held[j].start < 0) continue;
    inFront = inFront || held[j].start < block.start;
    behindAtItsPlace = behindAtItsPlace || (held[j].start > block.start && held[j].start == layout.blocks[j].offset);
  }
  const bool follows = block.end == block.start + mapped.size || behindAtItsPlace;
  if (block.start != mapped.offset && (inFront || !follows)) return mapped.size;
  const std::int64_t replaced = std::clamp(rewrite.fieldsEnd.value_or(block.end), block.start, block.end) - block.start;
  const std::int64_t size = mapped.size + static_cast<std::int64_t>(rewrite.body.size()) - replaced;
  return std::max<std::int64_t>(size, 1);
}

// A revision-2 checksum block: its identifier and the CRC.
constexpr std::int64_t kChecksumBlockBytes = static_cast<std::int64_t>(kSorBlockCksum.size() + 1 + sizeof(std::uint16_t));

/// Where the file's own checksum block stands, and where its bytes end: nowhere (-1) if none ends it.
/// It gives way to the one the save writes; a checksum block that does not end the file is no checksum
/// of it, and its bytes stay where they are, as do the bytes its place holds behind its identifier and
/// checksum (found by its name, it reads up to the file's end). A map that lists the checksum block more
/// than once has the reader read the first; the file's own is the one that ends it.
std::pair<std::int64_t, std::int64_t> FileChecksum(const SorSource& source, const SorMapLayout& layout,
                                                   const std::vector<SorHeldBlock>& held) {
  const std::size_t checksum = SorParserIndex(kSorBlockCksum);
  std::int64_t at = -1;
  std::int64_t heldEnd = -1;
  if (source.BlockOffsets[checksum] >= 0 && source.BlockEnds[checksum] >= source.Length) {
    at = source.BlockOffsets[checksum];
    heldEnd = source.BlockEnds[checksum];
  }
  for (std::size_t k = 0; k < held.size() && at < 0; ++k) {
    if (layout.blocks[k].name == kSorBlockCksum && held[k].start >= 0 && held[k].end >= source.Length) {
      at = held[k].start;
      heldEnd = held[k].end;
    }
  }
  return {at, at < 0 ? -1 : std::min(heldEnd, at + kChecksumBlockBytes)};
}

/// A block of the file as the copy holds it: where the file holds it, what the save writes in its
/// place, and the map entry it is held under (none for one read where the map lists none).
struct Piece {
  std::int64_t start;
  std::int64_t end;
  const Rewrite* rewrite;
  std::optional<std::size_t> entry;
  std::string_view name;
};

/// The blocks held where the map lists them, those written anew where they were read unlisted and,
/// for entries in file order, the others the reader read unlisted, in the order the file holds them.
std::vector<Piece> PiecesInFileOrder(const SorSource& source, const SorMapLayout& layout,
                                     const std::vector<SorHeldBlock>& held, const std::vector<RebuiltBlock>& rebuilt,
                                     const SorLayoutChoice& choice, std::int64_t checksumAt) {
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < held.size(); ++k) {
    const RebuiltBlock* block = RebuiltFor(rebuilt, k);
    if (held[k].start >= 0) {
      pieces.push_back({held[k].start, held[k].end, block != nullptr ? &block->rewrite : nullptr, k, layout.blocks[k].name});
    }
  }
  for (const RebuiltBlock& block : rebuilt) {
    if (!WrittenWhereRead(block, choice)) continue;
    const std::int64_t end = source.BlockEnds[SorParserIndex(block.name)];
    pieces.push_back({*block.unlistedAt, std::max(*block.unlistedAt, end), &block.rewrite, std::nullopt, block.name});
  }
  if (choice.entries == SorEntrySizes::kInFileOrder) {
    for (std::size_t i = 0; i < kSorBlockParsers.size(); ++i) {
      const std::int64_t at = source.BlockOffsets[i];
      const bool placed = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) { return piece.start == at; });
      if (at >= 0 && at != checksumAt && !placed) {
        pieces.push_back({at, std::max<std::int64_t>(at, source.BlockEnds[i]), nullptr, std::nullopt, kSorBlockParsers[i].name});
      }
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
  return pieces;
}

/// Whether the copy's map keeps the file's entry `k`: not that of the file's own checksum block or of
/// the Map, nor an empty one that adds nothing.
bool KeepsEntry(const SorSource& source, const SorMapLayout& layout, const std::vector<SorHeldBlock>& held,
                std::size_t k, std::int64_t checksumAt) {
  const SorMappedBlock& mapped = layout.blocks[k];
  // A checksum block that does not end the file stays, and so does its entry: the sizes of the
  // entries behind it still reach the file's end. So does one whose identifier is damaged where the
  // sizes counted back from the file's end place it inside the file: its bytes stay where they are.
  const auto placedFromTheEnd = [&] {
    const std::int64_t countedBack = mapped.offset + source.Length - layout.end;
    return held[k].start < 0 && countedBack >= layout.mapSize && countedBack + mapped.size <= source.Length;
  };
  const bool keptChecksum = mapped.name == kSorBlockCksum && mapped.size > 0 &&
                            ((held[k].start >= 0 && held[k].start != checksumAt) || placedFromTheEnd());
  return !Skipped(layout, mapped) || keptChecksum;
}

/// A revision-2 file: its bytes from the map's end on, in the order the file holds them, each block
/// the record writes anew in place of the bytes it was read from and the file's checksum block left
/// out, the bytes behind that checksum block where the choice puts them (`behindOwnBlocks`: behind
/// the blocks the save appends); the map's entries as the choice lists them.
void PlanFromFile(const SorSource& source, const SorMapLayout& layout, const std::vector<SorHeldBlock>& held,
                  const std::vector<RebuiltBlock>& rebuilt, const SorLayoutChoice& choice, SorWritePlan& plan,
                  SorBlockBuffer& behindOwnBlocks) {
  const std::span<const std::uint8_t> image(source.Bytes.data(), static_cast<std::size_t>(source.Length));
  const std::pair<std::int64_t, std::int64_t> checksum = FileChecksum(source, layout, held);
  const std::int64_t checksumAt = checksum.first;
  const std::int64_t checksumEnd = checksum.second;
  const std::vector<Piece> pieces = PiecesInFileOrder(source, layout, held, rebuilt, choice, checksumAt);
  const auto copyPart = [&](SorBlockBuffer& into, std::int64_t from, std::int64_t to) {
    if (to > from) into.insert(into.end(), image.begin() + from, image.begin() + to);
  };
  const auto copy = [&](std::int64_t from, std::int64_t to) {
    copyPart(plan.bodies, from, std::min(to, std::max(from, checksumAt)));
    const bool behind = choice.tailBehindOwnBlocks && checksumEnd >= 0;
    copyPart(behind ? behindOwnBlocks : plan.bodies, std::max(from, checksumEnd), to);
  };
  // What the copy holds of each piece: from where it begins to where the next one begins, the bytes
  // of no block between them counted with the piece in front, or behind where the choice says so.
  std::vector<std::int64_t> copied(pieces.size(), 0);
  std::optional<std::size_t> previous;
  std::int64_t previousAt = 0;
  const auto close = [&](std::int64_t at) {
    if (previous) copied[*previous] += at - previousAt;
  };
  // The reader looks for blocks from where the map's entries end, which a map size too long puts
  // inside the map: a block it read there keeps its bytes behind the map the save writes.
  std::int64_t cursor = layout.mapSize;
  for (const std::int32_t at : source.BlockOffsets) {
    if (at > 0) cursor = std::min<std::int64_t>(cursor, at);
  }
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    const std::int64_t start = std::max(piece.start, cursor);
    const std::int64_t end = std::max(piece.end, start);
    const auto strayAt = static_cast<std::int64_t>(plan.bodies.size());
    copy(cursor, start);
    const std::int64_t at = choice.strayBytesAhead && previous ? strayAt : static_cast<std::int64_t>(plan.bodies.size());
    close(at);
    previous = p;
    previousAt = at;
    if (piece.rewrite != nullptr) {
      plan.bodies.insert(plan.bodies.end(), piece.rewrite->body.begin(), piece.rewrite->body.end());
      copy(std::clamp(piece.rewrite->fieldsEnd.value_or(UnreadPlaceEnd(image, start, end)), start, end), end);
    } else {
      copy(start, end);
    }
    cursor = end;
  }
  copy(cursor, static_cast<std::int64_t>(image.size()));
  close(static_cast<std::int64_t>(plan.bodies.size()));

  if (choice.entries == SorEntrySizes::kInFileOrder) {
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      if (pieces[p].start == checksumAt) continue;
      const std::uint16_t revision =
          pieces[p].entry ? layout.blocks[*pieces[p].entry].revision : static_cast<std::uint16_t>(kSorRevision2);
      plan.entries.push_back({std::string(pieces[p].name), revision, copied[p]});
    }
    return;
  }
  for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
    if (!KeepsEntry(source, layout, held, k, checksumAt)) continue;
    const SorMappedBlock& mapped = layout.blocks[k];
    std::int64_t size = mapped.size;
    if (choice.entries == SorEntrySizes::kAsHeld) {
      size = 0;
      for (std::size_t p = 0; p < pieces.size(); ++p) size += pieces[p].entry == k ? copied[p] : 0;
    } else if (const RebuiltBlock* block = RebuiltFor(rebuilt, k)) {
      size = RebuiltEntrySize(layout, held, k, block->rewrite);
    }
    plan.entries.push_back({std::string(mapped.name), mapped.revision, size});
  }
}

/// A revision-1 file: its blocks in map order, each block this system writes as the planner decides,
/// the others as the file holds them (with the identifier revision 2 gives a block of a known name).
/// A block the file ends inside of is listed with the bytes it holds: the blocks a save writes behind
/// it follow where the map places them, so a block name among its bytes, which revision 1 never
/// takes for a block, stays its data in the revision-2 copy; its counts still say it is cut.
void PlanFromRevision1(const SorMapLayout& layout, const std::vector<SorHeldBlock>& held,
                       const std::vector<RebuiltBlock>& rebuilt, const SourcePlanner& planner,
                       const SorLayoutChoice& choice, SorWritePlan& plan) {
  for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
    const SorMappedBlock& mapped = layout.blocks[k];
    if (Skipped(layout, mapped)) continue;
    if (const RebuiltBlock* block = RebuiltFor(rebuilt, k)) {
      plan.entries.push_back({std::string(mapped.name), static_cast<std::uint16_t>(kSorRevision2),
                              static_cast<std::int64_t>(block->rewrite.body.size())});
      plan.bodies.insert(plan.bodies.end(), block->rewrite.body.begin(), block->rewrite.body.end());
      continue;
    }
    if (held[k].start < 0) {
      plan.entries.push_back({std::string(mapped.name), mapped.revision, choice.entries != SorEntrySizes::kAsListed ? 0 : mapped.size});
      continue;
    }
    const SorBlockBuffer body = planner.Kept(mapped, held[k]);
    const auto added = static_cast<std::int64_t>(body.size()) - (held[k].end - held[k].start);
    // A block of the standard read elsewhere than its size ends it (the file ends inside it, or its
    // fields end where the sizes after it reach the file's end) is listed as read; another maker's
    // block the file ends inside keeps its size, which the file does not fill.
    const bool readAsHeld = held[k].byCounts || (Revision1Parser(mapped.name) != kSorBlockParsers.size() &&
                                                 held[k].end - held[k].start != mapped.size);
    plan.entries.push_back({std::string(mapped.name), added != 0 ? static_cast<std::uint16_t>(kSorRevision2) : mapped.revision,
                            readAsHeld || choice.entries != SorEntrySizes::kAsListed ? static_cast<std::int64_t>(body.size()) : mapped.size + added});
    plan.bodies.insert(plan.bodies.end(), body.begin(), body.end());
  }
}

SorWritePlan PlanWithoutSource(const SorRecord& record) {
  SorWritePlan plan;
  for (const WrittenBlock& block : kWrittenBlocks) {
    const std::int32_t size = block.build(record, plan.bodies, {});
    plan.entries.push_back({std::string(block.name), static_cast<std::uint16_t>(kSorRevision2), size});
  }
  return plan;
}

}  // namespace

int DifferingWrittenBlocks(const SorRecord& a, const SorRecord& b) {
  SorBlockBuffer first;
  SorBlockBuffer second;
  return static_cast<int>(std::count_if(kWrittenBlocks.begin(), kWrittenBlocks.end(), [&](const WrittenBlock& block) {
    first.clear();
    second.clear();
    block.build(a, first, {});
    block.build(b, second, {});
    return first != second;
  }));
}

std::span<const SorLayoutChoice> SorLayoutChoices() {
  // Every combination of the rules, those that change fewer of the usual ones first.
  static const std::vector<SorLayoutChoice> kChoices = [] {
    std::vector<SorLayoutChoice> choices;
    for (const bool unlisted : {false, true}) {
      for (const SorEntrySizes entries : {SorEntrySizes::kAsListed, SorEntrySizes::kAsHeld, SorEntrySizes::kInFileOrder}) {
        for (const bool ahead : {false, true}) {
          for (const bool behindOwn : {false, true}) {
            for (const bool inFront : {false, true}) {
              if (!ahead || entries != SorEntrySizes::kAsListed) choices.push_back({unlisted, entries, ahead, behindOwn, inFront});
            }
          }
        }
      }
    }
    const auto changes = [](const SorLayoutChoice& c) {
      return int{c.unlistedWhereRead} + int{c.entries != SorEntrySizes::kAsListed} + int{c.strayBytesAhead} +
             int{c.tailBehindOwnBlocks} + int{c.addedInFront};
    };
    std::stable_sort(choices.begin(), choices.end(),
                     [&](const SorLayoutChoice& a, const SorLayoutChoice& b) { return changes(a) < changes(b); });
    return choices;
  }();
  return kChoices;
}

/// The blocks of a record read from a file whose map can be read: where the file holds each, and
/// those the record writes anew.
struct SorBlockPlanner::Found {
  Found(const SorRecord& record, std::span<const std::uint8_t> image, SorMapLayout mapLayout)
      : source(record.Source),
        layout(std::move(mapLayout)),
        planner(record),
        held(LocateHeldBlocks(image, layout, record.Map)),
        rebuilt(RebuiltBlocks(record, planner, layout, held)) {}

  const SorSource& source;
  const SorMapLayout layout;
  SourcePlanner planner;
  const std::vector<SorHeldBlock> held;
  const std::vector<RebuiltBlock> rebuilt;
};

SorBlockPlanner::SorBlockPlanner(const SorRecord& record) : record_(record) {
  const std::span<const std::uint8_t> image(record.Source.Bytes.data(), static_cast<std::size_t>(record.Source.Length));
  SorMapLayout layout = ReadSorMapLayout(image);
  if (record.Source.Length > 0 && layout.readable) found_ = std::make_unique<Found>(record, image, std::move(layout));
}

SorBlockPlanner::~SorBlockPlanner() = default;

bool SorBlockPlanner::FromFile() const { return found_ != nullptr; }

SorWritePlan SorBlockPlanner::Plan(const SorLayoutChoice& choice) const {
  if (!found_) return PlanWithoutSource(record_);
  const Found& found = *found_;
  SorWritePlan plan;
  SorBlockBuffer behindOwnBlocks;
  if (found.planner.Revision2()) {
    PlanFromFile(found.source, found.layout, found.held, found.rebuilt, choice, plan, behindOwnBlocks);
  } else {
    PlanFromRevision1(found.layout, found.held, found.rebuilt, found.planner, choice, plan);
  }
  SorWritePlan added;
  for (const RebuiltBlock& block : found.rebuilt) {
    if (block.entry || WrittenWhereRead(block, choice)) continue;
    added.entries.push_back({std::string(block.name), static_cast<std::uint16_t>(kSorRevision2),
                             static_cast<std::int64_t>(block.rewrite.body.size())});
    added.bodies.insert(added.bodies.end(), block.rewrite.body.begin(), block.rewrite.body.end());
  }
  if (choice.addedInFront) {
    std::swap(plan.entries, added.entries);
    std::swap(plan.bodies, added.bodies);
  }
  plan.entries.insert(plan.entries.end(), added.entries.begin(), added.entries.end());
  plan.bodies.insert(plan.bodies.end(), added.bodies.begin(), added.bodies.end());
  plan.bodies.insert(plan.bodies.end(), behindOwnBlocks.begin(), behindOwnBlocks.end());
  return plan;
}
