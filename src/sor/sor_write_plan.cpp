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

/// Whether two records' samples blocks are built alike.
bool SameSamples(const SorDataPts& a, const SorDataPts& b) {
  if (a.TotalPointCount != b.TotalPointCount || a.TraceCount != b.TraceCount) return false;
  for (int t = 0; t < ClampSorCount(a.TraceCount, kSorMaxTraces); ++t) {
    const SorTraceData& x = a.Traces[t];
    const SorTraceData& y = b.Traces[t];
    const std::int32_t points = StoredPointCount(x);
    if (x.PointCount != y.PointCount || x.ScaleFactor != y.ScaleFactor || points != StoredPointCount(y) ||
        !std::equal(x.Samples.begin(), x.Samples.begin() + points, y.Samples.begin())) {
      return false;
    }
  }
  return true;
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
    if (at < 0) {
      block.build(record_, body, {});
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
    const bool sameLayout = revision2_ || SameLayoutInBothRevisions(block.name);
    // The samples block is the largest a save builds; one the user left as read is not built at all.
    if (sameLayout && block.name == kSorBlockDataPts && SameSamples(record_.DataPts, asRead_->DataPts)) return std::nullopt;
    block.build(record_, body, {});
    SorBlockBuffer unedited;
    block.build(*asRead_, unedited, {});
    if (body == unedited && sameLayout) return std::nullopt;
    std::vector<lumivane::SourceText> texts = SourceTexts(log, blockImage);
    if (block.name == kSorBlockKeyEvents) texts = FollowKeyEvents(texts, asRead_->KeyEvents, record_.KeyEvents);
    body.clear();
    block.build(record_, body, texts);
    return Rewrite{std::move(body), fieldsEnd};
  }

  /// Appends the bytes [start, end) the file holds of a block `name` kept as it was; a block of a
  /// revision-1 file gets the identifier that revision leaves out and revision 2 begins every block with.
  void AppendKept(std::string_view name, std::int64_t start, std::int64_t end, SorBlockBuffer& out) const {
    if (end <= start) return;
    if (!revision2_ && !lumivane::ByteReader(image_).NameAt(start, name)) {
      out.insert(out.end(), name.begin(), name.end());
      out.push_back(0);
    }
    out.insert(out.end(), image_.begin() + start, image_.begin() + end);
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

constexpr std::int64_t kChecksumBlockBytes = static_cast<std::int64_t>(kSorBlockCksum.size() + 1 + sizeof(std::uint16_t));

/// A block the file holds, where the reader or the map's entries found it, up to where the next one
/// begins: bytes of no block behind it are the file's too.
struct Piece {
  std::int64_t start;
  std::int64_t heldEnd;  // where the file's block ends
  std::string_view name;
  std::uint16_t revision;
  std::optional<std::size_t> entry;  // the file's map entry; none for a block the reader found unlisted
  bool unread = false;               // bytes the reader could not read as the block the entry names
  const Rewrite* rewrite = nullptr;
};

/// Where the file's block that begins at `start` ends, `end` where the map or the reader ends it. A
/// checksum block is its identifier and CRC: the reader reads one up to the next identifier, but the
/// bytes behind the CRC belong to no block, and a block the file repeats may stand among them.
std::int64_t HeldEnd(std::string_view name, std::int64_t start, std::int64_t end) {
  return name == kSorBlockCksum ? std::min(end, start + kChecksumBlockBytes) : end;
}

/// Every block the file holds where its map's entries place it or the reader read it, in file order.
std::vector<Piece> PiecesOf(const SorSource& source, const SorMapLayout& layout, const std::vector<SorHeldBlock>& held) {
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < held.size(); ++k) {
    if (held[k].start < 0) continue;
    const SorMappedBlock& mapped = layout.blocks[k];
    // A block the file ends inside of ends where the reader's counts ended it.
    const std::size_t parser = SorParserIndex(mapped.name);
    const bool counted = held[k].byCounts && parser < kSorBlockParsers.size() && source.BlockOffsets[parser] == held[k].start;
    pieces.push_back({held[k].start, HeldEnd(mapped.name, held[k].start, counted ? source.BlockEnds[parser] : held[k].end),
                      mapped.name, mapped.revision, k, held[k].unread});
  }
  for (std::size_t i = 0; i < kSorBlockParsers.size(); ++i) {
    const std::int64_t at = source.BlockOffsets[i];
    const bool placed = std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) { return piece.start == at; });
    if (at > 0 && !placed) {
      pieces.push_back({at, HeldEnd(kSorBlockParsers[i].name, at, std::max<std::int64_t>(at, source.BlockEnds[i])), kSorBlockParsers[i].name,
                        static_cast<std::uint16_t>(kSorRevision2), std::nullopt});
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
  return pieces;
}

/// The name of a block the file repeats at `from`, inside [from, to): the identifier of a block of the
/// standard or of this system that the reader read in front of it. Empty where none stands; listed
/// behind the block read, a repeat leaves the copy's reader reading that block.
std::string_view RepeatedBlockAt(const SorSource& source, std::int64_t from, std::int64_t to) {
  const lumivane::ByteReader in(std::span<const std::uint8_t>(source.Bytes.data(), static_cast<std::size_t>(source.Length)));
  const auto named = std::find_if(kSorBlockParsers.begin(), kSorBlockParsers.end(), [&](const SorBlockParserEntry& block) {
    const std::int64_t read = source.BlockOffsets[&block - kSorBlockParsers.data()];
    return block.name != kSorBlockCksum && read >= 0 && read < from &&
           from + static_cast<std::int64_t>(block.name.size()) < to && in.NameAt(from, block.name);
  });
  return named == kSorBlockParsers.end() ? std::string_view{} : named->name;
}

/// Adds the blocks that stand between the pieces, up to the next: where bytes of no block begin with
/// the identifier of an entry the map lists without placing it (its size 0, or sizes in front of it
/// wrong), or of a block the file repeats where its map lists none.
void AddBlocksBetweenPieces(const SorSource& source, const SorMapLayout& layout, const std::vector<SorHeldBlock>& held,
                            std::vector<Piece>& pieces) {
  const lumivane::ByteReader in(std::span<const std::uint8_t>(source.Bytes.data(), static_cast<std::size_t>(source.Length)));
  std::vector<bool> placed(held.size(), false);
  for (const Piece& piece : pieces) {
    if (piece.entry) placed[*piece.entry] = true;
  }
  std::vector<std::size_t> unplaced;
  for (std::size_t k = 0; k < held.size(); ++k) {
    const std::string_view name = layout.blocks[k].name;
    if (!placed[k] && name != kSorBlockCksum && IsSorIdentifier(name)) unplaced.push_back(k);
  }
  const std::size_t count = pieces.size();
  for (std::size_t p = 0; p + 1 < count; ++p) {
    const std::int64_t gap = std::max(pieces[p].heldEnd, pieces[p].start);
    const std::int64_t next = pieces[p + 1].start;
    const auto standing = std::find_if(unplaced.begin(), unplaced.end(), [&](std::size_t k) {
      const std::string_view name = layout.blocks[k].name;
      return gap + static_cast<std::int64_t>(name.size()) < next && in.NameAt(gap, name);
    });
    if (standing != unplaced.end()) {
      pieces.push_back({gap, next, layout.blocks[*standing].name, layout.blocks[*standing].revision, *standing});
      unplaced.erase(standing);
    } else if (const std::string_view repeated = RepeatedBlockAt(source, gap, next); !repeated.empty()) {
      pieces.push_back({gap, next, repeated, static_cast<std::uint16_t>(kSorRevision2), std::nullopt});
    }
  }
  std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
}

/// Whether the copy lists a block of `name` the reader found where the map lists none with a body: its
/// entry takes the place of the file's empty ones.
bool ListedInFileOrder(const std::vector<Piece>& pieces, std::string_view name) {
  return std::any_of(pieces.begin(), pieces.end(), [&](const Piece& piece) { return !piece.entry && piece.name == name; });
}

/// The map entries the copy lists without bytes: the file's entries of size 0 that say something, and
/// those whose block the file does not hold. Each follows the piece of the entry listed before it
/// (index 0: in front of every piece, index p + 1: behind piece p).
std::vector<std::vector<std::size_t>> EmptyEntriesBehind(const SorMapLayout& layout, const std::vector<SorHeldBlock>& held,
                                                         const std::vector<Piece>& pieces) {
  std::vector<std::size_t> pieceOfEntry(held.size(), 0);
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    if (pieces[p].entry) pieceOfEntry[*pieces[p].entry] = p + 1;
  }
  std::vector<std::vector<std::size_t>> behind(pieces.size() + 1);
  std::size_t anchor = 0;
  for (std::size_t k = 0; k < held.size(); ++k) {
    if (pieceOfEntry[k] != 0) {
      anchor = pieceOfEntry[k];
    } else if (!Skipped(layout, layout.blocks[k]) && !ListedInFileOrder(pieces, layout.blocks[k].name)) {
      behind[anchor].push_back(k);
    }
  }
  return behind;
}

/// Lays out a record read from a file whose map can be read.
class CopyLayout {
 public:
  CopyLayout(const SorRecord& record, SorWritePlan& plan)
      : source_(record.Source),
        image_(source_.Bytes.data(), static_cast<std::size_t>(source_.Length)),
        layout_(ReadSorMapLayout(image_)),
        planner_(record),
        plan_(plan) {}

  bool FromFile() const { return source_.Length > 0 && layout_.readable; }

  void Plan(const SorRecord& record) {
    plan_.bodies.reserve(image_.size());
    const std::vector<SorHeldBlock> held = LocateHeldBlocks(image_, layout_, record.Map);
    std::vector<Piece> pieces = PiecesOf(source_, layout_, held);
    if (planner_.Revision2()) AddBlocksBetweenPieces(source_, layout_, held, pieces);
    std::vector<RebuiltBlock> rebuilt = RebuiltBlocks(held, pieces);
    const std::vector<std::vector<std::size_t>> empty = EmptyEntriesBehind(layout_, held, pieces);
    // The checksum block closest to the file's end is the file's own, which the copy's replaces; any
    // other stays as the file holds it.
    std::optional<std::size_t> checksum;
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      if (pieces[p].name == kSorBlockCksum) checksum = p;
    }
    // Bytes of no block behind a block the reader read stay with it where it reads whole with them
    // (an instrument's padding behind its fields); else they, those in front of the first block and
    // those behind the file's checksum block stay behind the copy's last block, in the order the file
    // holds them: a block read keeps the bytes the reader read it from, so the copy reads as the file
    // did. Those behind any other block stay with it.
    const std::int64_t length = source_.Length;
    const std::int64_t first = pieces.empty() ? length : pieces.front().start;
    Append(plan_.tail, std::min<std::int64_t>(layout_.mapSize, first), first);
    EmptyEntries(empty[0], rebuilt);
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const Piece& piece = pieces[p];
      const std::int64_t end = p + 1 == pieces.size() ? length : pieces[p + 1].start;
      // Bytes the reader could not read, kept as they were, keep the size the file's map gave them, so
      // that they read in the copy as they did in the file.
      const bool keptUnread = piece.unread && piece.rewrite == nullptr;
      const std::int64_t listedEnd = keptUnread ? piece.start + layout_.blocks[*piece.entry].size : end;
      const std::int64_t heldEnd = std::clamp(std::min(piece.heldEnd, listedEnd), piece.start, end);
      if (p == checksum) {
        if (piece.entry) plan_.checksumRevision = piece.revision;
        Append(plan_.tail, heldEnd, end);
      } else if (ReadHere(piece) && heldEnd < end && !ReadsWholeUpTo(piece, end, record.Map)) {
        Block(piece, heldEnd);
        Append(plan_.tail, heldEnd, end);
      } else {
        Block(piece, heldEnd);
        Append(plan_.bodies, heldEnd, end);
        plan_.entries.back().size += end - heldEnd;
      }
      EmptyEntries(empty[p + 1], rebuilt);
    }
    // This system's own blocks the file lacks, behind the file's.
    for (const RebuiltBlock& block : rebuilt) {
      if (!block.placed) Entry(block.name, kSorRevision2, block.rewrite.body);
    }
  }

 private:
  /// A block the record writes anew, and whether the copy holds it yet.
  struct RebuiltBlock {
    std::string_view name;
    Rewrite rewrite;
    bool placed = false;
  };

  /// Every block the record writes anew, each set on the piece it takes the place of: the block the
  /// reader read it from, else one of its name whose bytes the reader could not read.
  std::vector<RebuiltBlock> RebuiltBlocks(const std::vector<SorHeldBlock>& held, std::vector<Piece>& pieces) {
    std::vector<RebuiltBlock> rebuilt;
    rebuilt.reserve(kWrittenBlocks.size());
    for (const WrittenBlock& block : kWrittenBlocks) {
      if (block.name == kSorBlockLnkParams) continue;
      bool heldUnread = false;
      for (std::size_t k = 0; k < held.size(); ++k) heldUnread = heldUnread || (held[k].unread && layout_.blocks[k].name == block.name);
      std::optional<Rewrite> rewrite = planner_.Rebuilt(block, heldUnread);
      if (!rewrite) continue;
      rebuilt.push_back({block.name, std::move(*rewrite)});
    }
    for (RebuiltBlock& block : rebuilt) {
      const std::int64_t at = source_.BlockOffsets[SorParserIndex(block.name)];
      const auto place = std::find_if(pieces.begin(), pieces.end(), [&](const Piece& piece) {
        return at >= 0 ? piece.start == at : piece.unread && piece.name == block.name;
      });
      if (place == pieces.end()) continue;
      place->rewrite = &block.rewrite;
      block.placed = true;
    }
    return rebuilt;
  }

  /// The entries without bytes behind a piece; a block written anew that the file lists but does not
  /// hold fills its entry.
  void EmptyEntries(const std::vector<std::size_t>& entries, std::vector<RebuiltBlock>& rebuilt) {
    for (const std::size_t k : entries) {
      const SorMappedBlock& mapped = layout_.blocks[k];
      const auto fill = std::find_if(rebuilt.begin(), rebuilt.end(), [&](const RebuiltBlock& block) {
        return !block.placed && block.name == mapped.name;
      });
      if (fill == rebuilt.end()) {
        Entry(mapped.name, mapped.revision, {});
        continue;
      }
      fill->placed = true;
      Entry(mapped.name, planner_.Revision2() ? mapped.revision : static_cast<std::uint16_t>(kSorRevision2), fill->rewrite.body);
    }
  }

  /// A piece as the copy holds it: as the file holds it, or written anew, with the bytes its place
  /// holds behind the fields it replaces (an instrument's padding, or a block the file repeats there).
  void Block(const Piece& piece, std::int64_t heldEnd) {
    if (piece.rewrite == nullptr) {
      const std::size_t before = plan_.bodies.size();
      planner_.AppendKept(piece.name, piece.start, heldEnd, plan_.bodies);
      const auto size = static_cast<std::int64_t>(plan_.bodies.size() - before);
      const bool named = size != heldEnd - piece.start;
      plan_.entries.push_back({std::string(piece.name), named ? static_cast<std::uint16_t>(kSorRevision2) : piece.revision, size});
      return;
    }
    Entry(piece.name, planner_.Revision2() ? piece.revision : static_cast<std::uint16_t>(kSorRevision2), piece.rewrite->body);
    const std::int64_t fieldsEnd = piece.rewrite->fieldsEnd.value_or(UnreadPlaceEnd(image_, piece.start, heldEnd));
    const std::int64_t from = std::clamp(fieldsEnd, piece.start, heldEnd);
    if (const std::string_view repeated = RepeatedBlockAt(source_, from, heldEnd); !repeated.empty()) {
      const std::size_t before = plan_.bodies.size();
      Append(plan_.bodies, from, heldEnd);
      plan_.entries.push_back({std::string(repeated), static_cast<std::uint16_t>(kSorRevision2),
                               static_cast<std::int64_t>(plan_.bodies.size() - before)});
      return;
    }
    Append(plan_.bodies, from, heldEnd);
    plan_.entries.back().size += std::max<std::int64_t>(heldEnd - from, 0);
  }

  /// Whether the piece, a block the reader read, reads whole up to `end`: the bytes of no block behind
  /// it would read as its padding.
  bool ReadsWholeUpTo(const Piece& piece, std::int64_t end, const SorMapBlock& map) const {
    const std::size_t parser = SorParserIndex(piece.name);
    if (piece.unread || parser >= kSorBlockParsers.size()) return false;
    const bool identifierDamaged = planner_.Revision2() && !lumivane::ByteReader(image_).NameAt(piece.start, piece.name);
    return SorBlockParsesWhole(parser, image_, piece.start, end, map, identifierDamaged);
  }

  /// Whether the reader read the piece's block where it stands, or could not read it there.
  bool ReadHere(const Piece& piece) const {
    const std::size_t parser = SorParserIndex(piece.name);
    return piece.unread || (parser < kSorBlockParsers.size() && source_.BlockOffsets[parser] == piece.start);
  }

  void Entry(std::string_view name, std::uint16_t revision, const SorBlockBuffer& body) {
    plan_.entries.push_back({std::string(name), revision, static_cast<std::int64_t>(body.size())});
    plan_.bodies.insert(plan_.bodies.end(), body.begin(), body.end());
  }

  void Append(SorBlockBuffer& out, std::int64_t from, std::int64_t to) const {
    if (to > from) out.insert(out.end(), image_.begin() + from, image_.begin() + to);
  }

  const SorSource& source_;
  std::span<const std::uint8_t> image_;
  SorMapLayout layout_;
  SourcePlanner planner_;
  SorWritePlan& plan_;
};

SorWritePlan PlanWithoutSource(const SorRecord& record) {
  SorWritePlan plan;
  for (const WrittenBlock& block : kWrittenBlocks) {
    const std::int32_t size = block.build(record, plan.bodies, {});
    plan.entries.push_back({std::string(block.name), static_cast<std::uint16_t>(kSorRevision2), size});
  }
  return plan;
}

}  // namespace

SorWritePlan PlanSorWrite(const SorRecord& record) {
  SorWritePlan plan;
  CopyLayout copy(record, plan);
  if (copy.FromFile()) {
    copy.Plan(record);
  } else {
    plan = PlanWithoutSource(record);
  }
  // A minor revision the file holds stays: its blocks are in the layout written here.
  if (IsSorRevision2(record.Map.Revision)) plan.mapRevision = static_cast<std::uint16_t>(record.Map.Revision);
  return plan;
}
