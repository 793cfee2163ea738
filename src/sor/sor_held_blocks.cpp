#include "sor/sor_held_blocks.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sor/byte_reader.h"
#include "sor/sor_block_parsers.h"
#include "sor/sor_crc.h"
#include "sor/sor_format.h"

namespace {

using Image = std::span<const std::uint8_t>;

/// Whether the entry lists a block of the standard, whose name a search can find.
bool IsSearchedName(const SorMappedBlock& block) { return block.known < kSorBlockNames.size(); }

/// The index in kSorBlockParsers of the block the entry lists, or kSorBlockParsers.size().
std::size_t ParserOf(const SorMappedBlock& block) { return kSorParserOfName[block.known]; }

/// Whether `name` is a block every save writes and lists behind the file's blocks: this system's own
/// and the checksum.
bool IsSavesOwn(std::string_view name) {
  return name == kSorBlockUserName || name == kSorBlockVendor || name == kSorBlockCksum;
}

/// Whether the entry lists a body and its identifier stands where the map's sizes place it.
bool Stands(Image image, const SorMappedBlock& block) {
  return block.size > 0 && IsSorIdentifier(block.name) && lumivane::ByteReader(image).NameAt(block.offset, block.name);
}

/// Whether one of the block names, with its zero byte, stands at `at`.
bool StandsAnyName(Image image, std::int64_t at) {
  const lumivane::ByteReader in(image);
  return std::any_of(kSorBlockNames.begin(), kSorBlockNames.end(), [&](std::string_view name) { return in.NameAt(at, name); });
}

/// Whether `name` at `at` ends a longer block name standing in front of it: the tail of that block's
/// identifier (a garbled entry "arams" inside "FxdParams"), not an identifier of its own.
bool EndsALongerName(Image image, std::int64_t at, std::string_view name) {
  const lumivane::ByteReader in(image);
  return std::any_of(kSorBlockNames.begin(), kSorBlockNames.end(), [&](std::string_view longer) {
    const auto extra = static_cast<std::int64_t>(longer.size()) - static_cast<std::int64_t>(name.size());
    return extra > 0 && longer.ends_with(name) && at >= extra && in.NameAt(at - extra, longer);
  });
}

/// Every place where a name the map lists, or a block name, stands as an identifier ("name\0") that
/// is no tail of a longer block name, found in one pass over the image: a map of thousands of entries
/// is searched as fast as one of ten.
class NameIndex {
 public:
  NameIndex(Image image, const SorMapLayout& layout) {
    std::unordered_map<std::string_view, std::vector<std::int64_t>> places;
    for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
      const std::string_view name = layout.blocks[k].name;
      if (IsSorIdentifier(name)) places.try_emplace(name);
      if (layout.blocks[k].size > 0) lastListed_[name] = k;
    }
    for (const std::string_view name : kSorBlockNames) places.try_emplace(name);
    std::vector<std::size_t> lengths;
    for (const auto& [name, at] : places) lengths.push_back(name.size());
    std::sort(lengths.begin(), lengths.end());
    lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
    const std::size_t longest = lengths.empty() ? 0 : lengths.back();
    const char* const text = reinterpret_cast<const char*>(image.data());
    std::size_t printable = 0;  // printable bytes right in front of the current one
    for (std::size_t z = 0; z < image.size(); ++z) {
      const std::uint8_t byte = image[z];
      if (byte != 0) {
        printable = byte >= 0x20 && byte < 0x7F ? std::min(printable + 1, longest) : 0;
        continue;
      }
      for (const std::size_t length : lengths) {
        if (length > printable) break;
        const std::string_view name(text + z - length, length);
        const auto it = places.find(name);
        const auto at = static_cast<std::int64_t>(z - length);
        if (it == places.end() || EndsALongerName(image, at, name)) continue;
        it->second.push_back(at);
        all_.push_back({at, it->first});
      }
      printable = 0;
    }
    places_ = std::move(places);
    std::sort(all_.begin(), all_.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
  }

  /// The first identifier of `name` at or after `from`, or -1.
  std::int64_t Find(std::int64_t from, std::string_view name) const {
    const auto it = places_.find(name);
    if (it == places_.end()) return -1;
    const auto at = std::lower_bound(it->second.begin(), it->second.end(), from);
    return at == it->second.end() ? -1 : *at;
  }

  /// The first identifier at or after `from` of a block the map lists with a body at an entry after
  /// `after` (any entry where `after` is none), other than blocks named `except`; -1 where none stands.
  std::int64_t FirstListed(std::int64_t from, std::string_view except = {},
                           std::optional<std::size_t> after = std::nullopt) const {
    auto it = std::lower_bound(all_.begin(), all_.end(), from, [](const Place& p, std::int64_t at) { return p.at < at; });
    for (; it != all_.end(); ++it) {
      const auto listed = lastListed_.find(it->name);
      if (listed != lastListed_.end() && it->name != except && (!after || listed->second > *after)) return it->at;
    }
    return -1;
  }

  /// Whether the map lists a block of `name` with a body.
  bool Listed(std::string_view name) const { return lastListed_.contains(name); }

 private:
  struct Place {
    std::int64_t at;
    std::string_view name;
  };
  std::unordered_map<std::string_view, std::vector<std::int64_t>> places_;
  std::unordered_map<std::string_view, std::size_t> lastListed_;  // the last entry listing each name with a body
  std::vector<Place> all_;                                         // every identifier, in file order
};

/// Whether the block of kSorBlockParsers[index], with its identifier taken as standing at `start`,
/// is whole in [start, end): its fields end inside it, and the bytes behind them are the instrument's
/// own, not a block's identifier (a size too long reaching into the next block).
bool ParsesWhole(std::size_t index, Image image, std::int64_t start, std::int64_t end, const SorMapBlock& map,
                 bool identifierDamaged) {
  if (end > static_cast<std::int64_t>(image.size()) || start >= end) return false;
  auto trial = std::make_unique<SorRecord>();
  trial->Map = map;
  std::vector<std::uint8_t> mended;
  if (identifierDamaged) mended = WithBlockIdentifier(image, start, end, kSorBlockParsers[index].name);
  const std::int64_t fieldsEnd = ParseSourceBlock(index, identifierDamaged ? Image(mended) : image, start, end, *trial);
  if (fieldsEnd <= start || trial->Source.DamagedBlocks != 0) return false;
  if (fieldsEnd == end) return true;
  // A name may begin among those bytes and run on past them.
  const std::size_t reach = std::min(image.size(), static_cast<std::size_t>(end) + kLongestSorBlockName + 1);
  const std::vector<SorBlockName> names = ListSorBlockNames(image.subspan(static_cast<std::size_t>(fieldsEnd), reach - static_cast<std::size_t>(fieldsEnd)));
  return names.empty() || names.front().at >= end - fieldsEnd;
}

std::vector<SorHeldBlock> Mapped(Image image, const SorMapLayout& layout) {
  std::vector<SorHeldBlock> held(layout.blocks.size());
  const auto length = static_cast<std::int64_t>(image.size());
  for (std::size_t k = 0; k < held.size(); ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (block.size <= 0 || block.offset >= length) continue;
    held[k].start = block.offset;
    held[k].end = std::min(block.offset + block.size, length);
  }
  return held;
}

/// Revision-1 blocks carry no identifier: each is where the map's sizes place it, the one the file
/// ends inside of as far as its counts go; a size that runs past the file's end says nothing of
/// where the next block begins, and a block of the standard's counts do. Where the map's sizes do
/// not add up to the file's length, a block of the standard whose fields end elsewhere than its size
/// says, at the place from which the sizes after it reach the file's end, has its size wrong: it
/// ends where its fields do, and the blocks after it follow from there.
std::vector<SorHeldBlock> Revision1(Image image, const SorMapLayout& layout, const SorMapBlock& map) {
  std::vector<SorHeldBlock> held(layout.blocks.size());
  const auto length = static_cast<std::int64_t>(image.size());
  std::int64_t offset = layout.mapSize;
  // Made at the first block whose fields are read here: most files need none.
  std::unique_ptr<SorRecord> trial;
  const auto fieldsEnd = [&](std::size_t parser, std::int64_t start) {
    if (trial == nullptr) trial = std::make_unique<SorRecord>();
    ClearSorRecord(*trial);
    trial->Map = map;
    return kSorBlockParsers[parser].parse(image, start, *trial, nullptr, SorBlockEnd::kByCounts);
  };
  for (std::size_t k = 0; k < held.size(); ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (block.size <= 0) continue;
    const std::int64_t mappedEnd = offset + block.size;
    if (offset >= length) {
      offset = mappedEnd;
      continue;
    }
    const std::size_t parser = Revision1Parser(block);
    if (mappedEnd <= length) {
      const std::int64_t start = offset;
      const std::int64_t sizesAfter = layout.end - (block.offset + block.size);
      const std::int64_t after =
          parser == kSorBlockParsers.size() || layout.end == length ? mappedEnd : fieldsEnd(parser, start);
      offset = after > start && after + sizesAfter == length ? after : mappedEnd;
      held[k] = {start, offset};
      continue;
    }
    if (parser == kSorBlockParsers.size()) {
      held[k] = {offset, length};
      offset = mappedEnd;
      continue;
    }
    const std::int64_t after = fieldsEnd(parser, offset);
    held[k] = {offset, std::min(after, length)};
    held[k].byCounts = true;
    offset = std::max(after, offset + 1);
  }
  return held;
}

/// The entries of the blocks held, by where each starts (no two start at one place): a map of
/// thousands of entries is placed as fast as one of ten.
using HeldStarts = std::map<std::int64_t, std::size_t>;

/// The start of the first held block after `at`, or the file's end.
std::int64_t NextStart(const HeldStarts& starts, std::int64_t at, std::int64_t length) {
  const auto next = starts.upper_bound(at);
  return next == starts.end() ? length : next->first;
}

/// Where the fields of the block of kSorBlockParsers[parser] at `start` end by its counts, or -1 where
/// a count reaches past the file's end or another count is impossible: such counts say nothing of
/// where the block ends.
std::int64_t CountedFieldsEnd(Image image, std::size_t parser, std::int64_t start, const SorMapBlock& map) {
  auto trial = std::make_unique<SorRecord>();
  trial->Map = map;
  const std::int64_t end = kSorBlockParsers[parser].parse(image, start, *trial, nullptr, SorBlockEnd::kByCounts);
  return trial->Source.DamagedBlocks == 0 ? end : -1;
}

/// Where entry k's block, held from `start`, ends when the next block held begins at `next` and neither
/// its map size nor its fields end it there, or it was found by its identifier elsewhere than the map
/// places it: at the identifier of another listed block in front of `next`, unless its counted fields
/// end exactly at `next` (names among fields that agree with the bytes up to the next block are their
/// data, as a block name in an event's comment is). A checksum block a save appends behind a block the
/// file ends inside of leaves that block where the file's own block names ended it. A save lists this
/// system's blocks and the checksum block it writes behind the file's, so their identifiers end the block
/// here even where a damaged map lost their entries: it ends where it does in the saved copy. A block
/// `found` by its name ends too at the identifier of a block of the standard the map does not list,
/// which the reader finds by its name as well (a save that writes that block anew lists it, and its
/// entry takes the first of its name, which the file held unlisted).
std::int64_t FoundBlockEnd(Image image, const NameIndex& names, const SorMapLayout& layout, std::size_t k,
                           std::int64_t start, std::int64_t next, const SorMapBlock& map, bool found) {
  const std::string_view own = layout.blocks[k].name;
  std::int64_t named = next;
  const auto endAt = [&](std::int64_t at) {
    if (at >= 0) named = std::min(named, at);
  };
  endAt(names.FirstListed(start + 1, own));
  for (const std::string_view name : kSorBlockNames) {
    if (name != own && (IsSavesOwn(name) || (found && !names.Listed(name)))) endAt(names.Find(start + 1, name));
  }
  const std::size_t parser = ParserOf(layout.blocks[k]);
  if (named == next || parser == kSorBlockParsers.size()) return named;
  return CountedFieldsEnd(image, parser, start, map) == next ? next : named;
}

/// Whether the name at `at` lies among the counted fields of the block held in front of it, and those
/// fields end exactly where the next identifier of a listed block stands: the counts agree with the
/// bytes up to that block, and the name is their data.
bool InsideCountedFields(Image image, const NameIndex& names, const SorMapLayout& layout,
                         const std::vector<SorHeldBlock>& held, const SorMapBlock& map, std::int64_t at) {
  std::size_t front = held.size();
  for (std::size_t k = 0; k < held.size(); ++k) {
    if (held[k].start >= 0 && held[k].start < at && (front == held.size() || held[k].start > held[front].start)) front = k;
  }
  if (front == held.size()) return false;
  const std::size_t parser = ParserOf(layout.blocks[front]);
  if (parser == kSorBlockParsers.size()) return false;
  const std::int64_t fieldsEnd = CountedFieldsEnd(image, parser, held[front].start, map);
  if (fieldsEnd <= at) return false;
  return fieldsEnd == names.FirstListed(at + 1);
}

/// Whether entry k's map size, ending it at `mappedEnd`, is borne out by the blocks around it: the entry
/// listed next is another maker's block, which need not begin with its name, and its size reaches from
/// there exactly to the next block held, at `next`, or past the file's end, `length` (the file ends
/// inside it, and a save wrote this system's blocks behind it).
bool PlacedByTheBlocksAround(const SorMapLayout& layout, std::size_t k, std::int64_t mappedEnd, std::int64_t next,
                             std::int64_t length) {
  for (std::size_t j = k + 1; j < layout.blocks.size(); ++j) {
    const SorMappedBlock& after = layout.blocks[j];
    if (after.size <= 0) continue;
    return !IsSearchedName(after) && (mappedEnd + after.size == next || mappedEnd + after.size > length);
  }
  return false;
}

/// Whether entry k, another maker's block, lies where the map places it though its name does not stand
/// there: such a block need not begin with its name (a revision-1 block a save kept as it was). The
/// block listed in front of it is held where the map places it, no block's identifier stands in its
/// place, and its size and those of the other makers' blocks listed after it reach from there exactly
/// to the next block held, or past the file's end, or, where the file holds fewer bytes than the map
/// lists, to where the map places the next block held counted back from the file's end: the missing
/// bytes are theirs (the file ended inside one of them, and a save wrote its own blocks behind). One
/// whose name stands where the sizes counted back from the file's end place it is there.
bool PlacedBehindHeldBlock(Image image, const SorMapLayout& layout, const std::vector<SorHeldBlock>& held,
                           const HeldStarts& starts, std::size_t k) {
  const SorMappedBlock& block = layout.blocks[k];
  const auto length = static_cast<std::int64_t>(image.size());
  if (block.size <= 0 || IsSearchedName(block) || block.offset >= length || StandsAnyName(image, block.offset)) {
    return false;
  }
  std::size_t front = k;
  while (front > 0 && layout.blocks[front - 1].size <= 0) --front;
  if (front == 0 || held[front - 1].start != layout.blocks[front - 1].offset) return false;
  const std::int64_t fromTheEnd = length - layout.end;
  if (fromTheEnd != 0 && lumivane::ByteReader(image).NameAt(block.offset + fromTheEnd, block.name)) return false;
  const std::int64_t next = NextStart(starts, block.offset, length);
  std::int64_t reach = block.offset;
  for (std::size_t j = k; j < layout.blocks.size() && reach < next - std::min<std::int64_t>(fromTheEnd, 0); ++j) {
    if (layout.blocks[j].size <= 0) continue;
    if (IsSearchedName(layout.blocks[j])) break;
    reach += layout.blocks[j].size;
  }
  const auto nextHeld = starts.find(next);
  const bool nextCountedFromTheEnd = nextHeld != starts.end() && next == layout.blocks[nextHeld->second].offset + fromTheEnd;
  return reach == next || reach > length || (fromTheEnd < 0 && nextCountedFromTheEnd && reach == next - fromTheEnd);
}

/// Whether a block held begins at `at` and every block held from there on is one a save writes behind
/// the file's blocks: this system's own and the checksum.
bool OnlyTheSavesBlocksFrom(const SorMapLayout& layout, const std::vector<SorHeldBlock>& held, std::int64_t at) {
  bool begins = false;
  for (std::size_t k = 0; k < held.size(); ++k) {
    if (held[k].start < at) continue;
    if (!IsSavesOwn(layout.blocks[k].name)) return false;
    begins = begins || held[k].start == at;
  }
  return begins;
}

bool Inside(const std::vector<SorHeldBlock>& held, std::int64_t at) {
  return std::any_of(held.begin(), held.end(), [&](const SorHeldBlock& block) {
    return block.start >= 0 && at >= block.start && at < block.end;
  });
}

}  // namespace

bool MapPlacesEveryBlock(Image image, const SorMapLayout& layout) {
  if (!layout.readable || layout.end != static_cast<std::int64_t>(image.size())) return false;
  // A block name of the standard is an identifier: its name alone is compared.
  const lumivane::ByteReader in(image);
  return std::all_of(layout.blocks.begin(), layout.blocks.end(), [&](const SorMappedBlock& block) {
    return block.size == 0 || !IsSearchedName(block) || in.NameAt(block.offset, block.name);
  });
}

std::vector<SorHeldBlock> LocateHeldBlocks(Image image, const SorMapLayout& layout, const SorMapBlock& map) {
  if (!layout.readable) return {};
  if (!IsSorV2(image)) return Revision1(image, layout, map);
  if (MapPlacesEveryBlock(image, layout)) return Mapped(image, layout);
  const auto length = static_cast<std::int64_t>(image.size());
  const std::size_t count = layout.blocks.size();
  const NameIndex names(image, layout);
  std::vector<SorHeldBlock> held(count);
  // Identifiers where the map's sizes put them hold those blocks; a name inside them is their data.
  // The sizes place a block counted on from the map's end, and as well counted back from the file's
  // end: where a size in front is damaged, those behind it still place theirs (a save appends this
  // system's blocks to a file whose map it keeps, so they stand there however the file is damaged).
  HeldStarts starts;
  const auto hold = [&](std::size_t k, const SorHeldBlock& block) {
    held[k] = block;
    starts.emplace(block.start, k);
  };
  for (std::size_t k = 0; k < count; ++k) {
    if (Stands(image, layout.blocks[k])) hold(k, {layout.blocks[k].offset, layout.blocks[k].offset + layout.blocks[k].size});
  }
  const auto taken = [&](std::int64_t at) { return starts.contains(at); };
  // Another maker's block without its name, where the sizes around it place it: before the blocks
  // counted back from the end, whose names may stand inside it, and again behind them.
  const auto placeNameless = [&] {
    for (std::size_t k = 0; k < count; ++k) {
      if (held[k].start < 0 && !taken(layout.blocks[k].offset) && PlacedBehindHeldBlock(image, layout, held, starts, k)) {
        hold(k, {layout.blocks[k].offset, layout.blocks[k].offset + layout.blocks[k].size});
      }
    }
  };
  placeNameless();
  // A name counted back from the file's end inside a block held so far whose size ends it where
  // another block is held or a block's identifier stands is that block's data.
  const auto insideBounded = [&](std::int64_t at) {
    return std::any_of(held.begin(), held.end(), [&](const SorHeldBlock& block) {
      return block.start >= 0 && at > block.start && at < block.end && (taken(block.end) || StandsAnyName(image, block.end));
    });
  };
  const std::int64_t fromTheEnd = length - layout.end;
  for (std::size_t k = 0; k < count && fromTheEnd != 0; ++k) {
    SorMappedBlock block = layout.blocks[k];
    block.offset += fromTheEnd;
    if (held[k].start < 0 && block.offset >= layout.mapSize && !taken(block.offset) && !insideBounded(block.offset) &&
        Stands(image, block)) {
      hold(k, {block.offset, block.offset + block.size});
    }
  }
  placeNameless();
  // Where each of those ends, for telling a name inside it from a block. A block read here whose
  // fields fill the place its size gives it ends there: a name in its texts is text; so does one
  // whose size ends where another of them stands: its bytes, whatever its counts say, are its data.
  // Any other ends at the next of them, or at an identifier of a block the map lists after it (even
  // one the map's sizes place further on), or where the fields of a block read here end by its
  // counts when its size reaches past that.
  std::vector<SorHeldBlock> standing = held;
  for (std::size_t k = 0; k < count; ++k) {
    SorHeldBlock& block = standing[k];
    if (block.start < 0 || taken(block.end)) continue;
    const std::size_t parser = ParserOf(layout.blocks[k]);
    if (parser < kSorBlockParsers.size() && ParsesWhole(parser, image, block.start, block.end, map, false)) continue;
    std::int64_t bound = NextStart(starts, block.start, length);
    if (const std::int64_t at = names.FirstListed(block.start + 1, {}, k); at >= 0) bound = std::min(bound, at);
    if (block.end > bound && parser < kSorBlockParsers.size()) {
      auto trial = std::make_unique<SorRecord>();
      trial->Map = map;
      block.end = kSorBlockParsers[parser].parse(image, block.start, *trial, nullptr, SorBlockEnd::kByCounts);
    }
    block.end = std::min(block.end, bound);
  }
  const auto insideStanding = [&](std::int64_t at) {
    return std::any_of(standing.begin(), standing.end(),
                       [&](const SorHeldBlock& block) { return block.start >= 0 && at > block.start && at < block.end; });
  };
  // The others where their identifier stands, in map order, each a block no other entry holds.
  for (std::size_t k = 0; k < count; ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (held[k].start >= 0 || block.size <= 0) continue;
    for (std::int64_t at = names.Find(layout.mapSize, block.name); at >= 0; at = names.Find(at + 1, block.name)) {
      if (!insideStanding(at) && !taken(at) && !InsideCountedFields(image, names, layout, held, map, at)) {
        hold(k, {at, 0});
        break;
      }
    }
  }
  // Each block reads up to the next block held, or only as far as the map's size says where that is
  // where its fields end, or where another block's identifier stands; another maker's block, whose
  // fields are not known here, as far as its size says. Bytes between the blocks held belong to none
  // of them, and a save keeps them where they are.
  for (std::size_t k = 0; k < count; ++k) {
    if (held[k].start < 0) continue;
    const SorMappedBlock& block = layout.blocks[k];
    const std::int64_t mappedEnd = held[k].start + block.size;
    // A block found by its identifier ends at the names in front of the next block held, unless its map
    // size ends it; one standing where the map places it, only where its size does not end it.
    const bool found = standing[k].start < 0;
    std::int64_t next = NextStart(starts, held[k].start, length);
    if (found) next = FoundBlockEnd(image, names, layout, k, held[k].start, next, map, true);
    const std::size_t parser = ParserOf(block);
    const bool parsed = parser < kSorBlockParsers.size();
    const bool fitsMapped = mappedEnd < next && (!parsed || StandsAnyName(image, mappedEnd) ||
                                                 PlacedByTheBlocksAround(layout, k, mappedEnd, next, length) ||
                                                 ParsesWhole(parser, image, held[k].start, mappedEnd, map, false));
    if (mappedEnd == next || fitsMapped) {
      held[k].end = mappedEnd;
    } else {
      held[k].end = found ? next : FoundBlockEnd(image, names, layout, k, held[k].start, next, map, false);
    }
    // The file ends inside it, or did before a save wrote its own blocks behind it.
    held[k].byCounts = mappedEnd > length && parser < kSorBlockParsers.size() &&
                       (held[k].end == length || OnlyTheSavesBlocksFrom(layout, held, held[k].end));
  }
  // A block whose identifier is damaged where the map places it, between the blocks held: read there
  // when its fields fill the place, else kept as the bytes up to the next block held. An entry whose
  // own name is garbled tells nothing of what its place holds.
  for (std::size_t k = 0; k < count; ++k) {
    const SorMappedBlock& block = layout.blocks[k];
    if (held[k].start >= 0 || !IsSorIdentifier(block.name) || block.size <= 0 || block.offset < layout.mapSize ||
        block.offset >= length ||
        Inside(held, block.offset) || StandsAnyName(image, block.offset)) {
      continue;
    }
    const std::int64_t next = NextStart(starts, block.offset, length);
    const std::size_t parser = ParserOf(block);
    const std::int64_t mappedEnd = block.offset + block.size;
    const bool fits = mappedEnd <= next && parser < kSorBlockParsers.size() &&
                      block.offset + static_cast<std::int64_t>(block.name.size()) + 1 <= mappedEnd &&
                      ParsesWhole(parser, image, block.offset, mappedEnd, map, true);
    hold(k, {block.offset, fits ? mappedEnd : next, fits, !fits});
  }
  return held;
}

std::array<std::size_t, kSorParsedBlockCount> FirstHeldEntries(const SorMapLayout& layout,
                                                               const std::vector<SorHeldBlock>& held) {
  std::array<std::size_t, kSorParsedBlockCount> first;
  first.fill(held.size());
  // Backwards, so that the first entry of a name is the one kept.
  for (std::size_t k = held.size(); k-- > 0;) {
    const std::size_t index = ParserOf(layout.blocks[k]);
    if (index < first.size() && layout.blocks[k].size > 0 && held[k].start >= 0 && !held[k].unread) first[index] = k;
  }
  return first;
}

bool IsSorIdentifier(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

bool SorBlockParsesWhole(std::size_t index, Image image, std::int64_t start, std::int64_t end, const SorMapBlock& map,
                         bool identifierDamaged) {
  return ParsesWhole(index, image, start, end, map, identifierDamaged);
}

std::size_t Revision1Parser(const SorMappedBlock& block) {
  const std::size_t index = ParserOf(block);
  return index < kSorBlockParsers.size() && kSorBlockParsers[index].revision1 != SorRevision1Place::kNever
             ? index
             : kSorBlockParsers.size();
}

std::int64_t UnreadPlaceEnd(Image image, std::int64_t start, std::int64_t end) {
  for (std::int64_t at = start + 1; at < end; ++at) {
    if (StandsAnyName(image, at)) return at;
  }
  return end;
}
