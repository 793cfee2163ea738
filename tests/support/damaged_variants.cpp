/*
 * Writes damaged variants of a trace file by parsing it, apart from the production reader, into a
 * Structure of map entries and block bodies, changing that model and serializing it back with
 * Image. Generator walks every entry. For each change it records which block bodies a save should
 * keep (Kept), whether the trace blocks stay whole, and whether the damage lies in what a save
 * rewrites. FieldsOf finds count and unsigned fields by each block's layout. PaddedVariants grows
 * a revision-2 block with bytes from the middle of its samples, giving a sound copy.
 */
#include "damaged_variants.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "kept_blocks.h"

namespace lumivane::test {

namespace {

// Little-endian read of 2 or 4 bytes; at() throws std::out_of_range when a field offset runs past
// the buffer, rather than reading beyond it.
std::uint32_t Get(const Bytes& b, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(b.at(at + static_cast<std::size_t>(i))) << (8 * i);
  return value;
}

void Put(Bytes& b, std::size_t at, int width, std::uint32_t value) {
  for (int i = 0; i < width; ++i) b.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

struct Entry {
  std::string name;
  std::uint16_t revision;
  std::uint32_t size;
  Bytes body;
};

/// A file as its map and blocks.
struct Structure {
  bool revision2 = false;
  std::uint16_t mapRevision = 0;
  std::vector<Entry> entries;

  // A revision-2 block opens with its name and a zero byte, so its fields begin that many bytes
  // into the body.
  std::size_t IdLength(const Entry& entry) const { return revision2 ? entry.name.size() + 1 : 0; }

  /// Nothing for a file whose map's entries or blocks run past its end.
  static std::optional<Structure> Of(const Bytes& image) {
    Structure s;
    // The literal "Map" holds four bytes with its terminating zero, so this tests for "Map"
    // followed by a 0 byte.
    s.revision2 = image.size() >= 4 && std::equal(image.begin(), image.begin() + 4, "Map");
    // After any identifier, the map header is 8 bytes: revision (2), map size (4) and block count
    // (2).
    std::size_t p = s.revision2 ? 4 : 0;
    if (p + 8 > image.size()) return std::nullopt;
    s.mapRevision = static_cast<std::uint16_t>(Get(image, p, 2));
    const std::size_t mapSize = Get(image, p + 2, 4);
    // Block bodies start at mapSize, the map's own length as its header states it.
    if (mapSize > image.size()) return std::nullopt;
    p += 8;
    std::size_t offset = mapSize;
    while (p < mapSize) {
      const auto end = image.begin() + static_cast<std::ptrdiff_t>(mapSize);
      const auto zero = std::find(image.begin() + static_cast<std::ptrdiff_t>(p), end, 0);
      // Each entry needs its name's terminating zero plus 6 bytes (revision and size) inside the
      // map. A name with no zero leaves zero at end and fails this test as well.
      if (end - zero < 7) return std::nullopt;
      Entry entry{std::string(image.begin() + static_cast<std::ptrdiff_t>(p), zero), 0, 0, {}};
      p = static_cast<std::size_t>(zero - image.begin()) + 1;
      entry.revision = static_cast<std::uint16_t>(Get(image, p, 2));
      entry.size = Get(image, p + 2, 4);
      p += 6;
      // Bodies follow the map back to back in entry order; comparing against the remaining bytes
      // avoids overflow in offset + size.
      if (entry.size > image.size() - offset) return std::nullopt;
      entry.body.assign(image.begin() + static_cast<std::ptrdiff_t>(offset),
                        image.begin() + static_cast<std::ptrdiff_t>(offset + entry.size));
      offset += entry.size;
      s.entries.push_back(std::move(entry));
    }
    return s;
  }

  /// The map's bytes for these entries (sizes as given) and the block count.
  Bytes Map(const std::vector<std::uint32_t>& sizes, std::uint16_t count) const {
    Bytes map;
    if (revision2) map = {'M', 'a', 'p', 0};
    map.resize(map.size() + 8);
    for (std::size_t k = 0; k < entries.size(); ++k) {
      map.insert(map.end(), entries[k].name.begin(), entries[k].name.end());
      map.push_back(0);
      map.resize(map.size() + 6);
      Put(map, map.size() - 6, 2, entries[k].revision);
      Put(map, map.size() - 4, 4, sizes[k]);
    }
    // The header is filled in last because the map size it stores is the finished map's length,
    // "Map\0" prefix included.
    const std::size_t header = revision2 ? 4 : 0;
    Put(map, header, 2, mapRevision);
    Put(map, header + 2, 4, static_cast<std::uint32_t>(map.size()));
    Put(map, header + 6, 2, count);
    return map;
  }

  std::vector<std::uint32_t> Sizes() const {
    std::vector<std::uint32_t> sizes;
    for (const Entry& entry : entries) sizes.push_back(entry.size);
    return sizes;
  }

  Bytes Image(const std::vector<std::uint32_t>& sizes, std::uint16_t count, const std::vector<bool>& bodyPresent) const {
    Bytes image = Map(sizes, count);
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (bodyPresent[k]) image.insert(image.end(), entries[k].body.begin(), entries[k].body.end());
    }
    return image;
  }

  Bytes Image() const { return Image(Sizes(), Count(), std::vector<bool>(entries.size(), true)); }
  // The count includes the Map itself, so a file with 5 entries states 6.
  std::uint16_t Count() const { return static_cast<std::uint16_t>(entries.size() + 1); }

  /// The body a save keeps of entry k, as a revision-2 file holds it.
  std::optional<Bytes> KeptBody(std::size_t k) const {
    const Entry& entry = entries[k];
    // Empty blocks, blocks a save writes itself and, in revision 1, blocks that revision 2 lays
    // out anew are not expected back unchanged.
    if (entry.size == 0 || Among(kWritersOwn, entry.name) || (!revision2 && Among(kRewrittenFromRevision1, entry.name))) {
      return std::nullopt;
    }
    Bytes body = entry.body;
    const bool named = body.size() > entry.name.size() && std::equal(entry.name.begin(), entry.name.end(), body.begin()) &&
                       body[entry.name.size()] == 0;
    // A revision-1 body gains its name and a zero in front: for "KeyEvents", 10 zero bytes are
    // inserted and the first 9 are overwritten with the name. A body that already starts this way
    // is left as it is.
    if (!revision2 && !named) {
      body.insert(body.begin(), entry.name.size() + 1, 0);
      std::copy(entry.name.begin(), entry.name.end(), body.begin());
    }
    return body;
  }

  std::vector<Bytes> Kept(const std::vector<bool>& bodyPresent) const {
    std::vector<Bytes> kept;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      // A left-out body contributes nothing to what a save keeps.
      if (!bodyPresent[k]) continue;
      if (auto body = KeptBody(k)) kept.push_back(std::move(*body));
    }
    return kept;
  }

  // Returns the first entry of that name, or -1 if there is none.
  std::ptrdiff_t Find(std::string_view name) const {
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (entries[k].name == name) return static_cast<std::ptrdiff_t>(k);
    }
    return -1;
  }
};

/// A field of a block: where it lies in the block's body, its width, and the record count it states
/// (for a count field; -1 for another unsigned field).
struct Field {
  std::string label;
  std::size_t at;
  int width;
  std::int64_t present;
};

/// The count fields and unsigned fields of block k, by the block's layout.
std::vector<Field> FieldsOf(const Structure& s, std::size_t k) {
  const Entry& e = s.entries[k];
  const std::size_t id = s.IdLength(e);
  std::vector<Field> fields;
  if (e.name == "FxdParams") {
    // Example for revision 2: id is 10 for "FxdParams", so the pulse-width count sits at 26. With
    // one width, the group index lands at 26 + 2 + 10 = 38 and the three thresholds at 68, 70 and
    // 72.
    const std::size_t count = id + (s.revision2 ? 16 : 12);
    const std::int64_t widths = Get(e.body, count, 2);
    fields.push_back({"pulse-width count", count, 2, widths});
    fields.push_back({"date/time", id, 4, -1});
    for (std::int64_t i = 0; i < widths; ++i) {
      fields.push_back({"pulse width " + std::to_string(i), count + 2 + 2 * static_cast<std::size_t>(i), 2, -1});
    }
    const std::size_t groupIndex = count + 2 + 10 * static_cast<std::size_t>(widths);
    fields.push_back({"group index", groupIndex, 4, -1});
    const std::size_t thresholds = groupIndex + (s.revision2 ? 30 : 24);
    for (int i = 0; i < 3; ++i) fields.push_back({"threshold " + std::to_string(i), thresholds + 2 * static_cast<std::size_t>(i), 2, -1});
  } else if (e.name == "KeyEvents") {
    const std::int64_t events = Get(e.body, id, 2);
    fields.push_back({"event count", id, 2, events});
    std::size_t p = id + 2;
    for (std::int64_t i = 0; i < events; ++i) {
      // Each event is a fixed run of bytes followed by a zero-terminated run, so the walk skips
      // the fixed part and then moves past the next zero byte.
      p += s.revision2 ? 42 : 22;
      p = static_cast<std::size_t>(std::find(e.body.begin() + static_cast<std::ptrdiff_t>(p), e.body.end(), 0) - e.body.begin()) + 1;
    }
    fields.push_back({"return loss", p + 12, 2, -1});
  } else if (e.name == "DataPts") {
    // Each stored value here is the present record count, so these three fields get the five count
    // variations.
    fields.push_back({"total points", id, 4, Get(e.body, id, 4)});
    fields.push_back({"trace count", id + 4, 2, Get(e.body, id + 4, 2)});
    fields.push_back({"points of trace 1", id + 6, 4, Get(e.body, id + 6, 4)});
  }
  return fields;
}

class Generator {
 public:
  Generator(const Bytes& sound, Structure structure) : sound_(sound), s_(std::move(structure)) {}

  std::vector<DamagedVariant> All() {
    const std::vector<bool> all(s_.entries.size(), true);
    const std::uint32_t ones32 = 0xFFFFFFFF;
    // The map's block count: the Map counted among the blocks or not.
    const auto entries = static_cast<std::int64_t>(s_.entries.size());
    // The true count is entries + 1; any of these values that coincides with it yields the file
    // itself and is dropped by Add. 0xFFFF is the largest a 16-bit count holds.
    for (const std::int64_t count : {std::int64_t{0}, std::int64_t{1}, entries - 1, entries + 2, std::int64_t{0xFFFF}}) {
      Add("Map block count " + std::to_string(count), s_.Image(s_.Sizes(), static_cast<std::uint16_t>(count), all),
          s_.Kept(all), true, true);
    }
    for (std::size_t k = 0; k < s_.entries.size(); ++k) {
      const std::string& name = s_.entries[k].name;
      const bool placesTrace = PlacesTrace(k);
      const bool writersOwn = Among(kWritersOwn, name);
      const bool rebuilt = writersOwn || (!s_.revision2 && Among(kRewrittenFromRevision1, name));
      for (const Field& field : FieldsOf(s_, k)) {
        const std::uint32_t largest = field.width == 2 ? 0xFFFF : ones32;
        std::vector<std::int64_t> values{largest};
        // A count field gets 0, 1, one fewer, one more and its largest value; any other unsigned
        // field gets only its largest.
        if (field.present >= 0) values = {0, 1, field.present - 1, field.present + 1, largest};
        for (const std::int64_t value : values) {
          // One fewer than a zero count is -1, which is skipped.
          if (value < 0) continue;
          Structure changed = s_;
          Put(changed.entries[k].body, field.at, field.width, static_cast<std::uint32_t>(value));
          // A field change breaks the trace only in a trace block, and it may mend on save only in
          // a block a save rebuilds.
          Add(name + " " + field.label + " " + std::to_string(value), changed.Image(), changed.Kept(all),
              !placesTrace || name == "KeyEvents", rebuilt);
        }
      }
      // An empty block has no body to misplace, repeat, cut or rename; skipping it also keeps the
      // identifier edit below off an empty body.
      if (s_.entries[k].size == 0) continue;
      const std::int64_t size = s_.entries[k].size;
      // A revision-1 file's blocks carry no identifier: where its map misplaces them, only those
      // before the damage can be told apart.
      std::vector<bool> beforeDamage(s_.entries.size(), s_.revision2);
      for (std::size_t j = 0; j < k; ++j) beforeDamage[j] = true;
      // -size wraps to 2^32 - size when it is cast to 32 bits.
      for (const std::int64_t mapped : {size - 4, size + 4, std::int64_t{0x7FFFFFF0}, -size}) {
        std::vector<std::uint32_t> sizes = s_.Sizes();
        sizes[k] = static_cast<std::uint32_t>(mapped);
        // A wrong size shifts every later block, so the trace stays whole only when the damaged
        // block is neither a trace block nor ahead of DataPts.
        Add(name + " map size " + std::to_string(mapped), s_.Image(sizes, s_.Count(), all), s_.Kept(beforeDamage),
            !placesTrace && !Before(k, "DataPts"), true);
      }
      Structure repeated = s_;
      // The copy goes right after the original, so later blocks keep their order.
      repeated.entries.insert(repeated.entries.begin() + static_cast<std::ptrdiff_t>(k) + 1, s_.entries[k]);
      const std::vector<bool> repeatedAll(repeated.entries.size(), true);
      Add(name + " repeated", repeated.Image(), repeated.Kept(repeatedAll), !placesTrace && !Before(k, "DataPts"),
          writersOwn);
      std::vector<bool> missing = all;
      missing[k] = false;
      // The left-out block is not kept; in revision 2 the others still are, and in revision 1 only
      // those before it.
      beforeDamage[k] = false;
      Add(name + " body missing", s_.Image(s_.Sizes(), s_.Count(), missing), s_.Kept(beforeDamage), false, true);
      // Cut half-way into the block: the blocks before it are whole, it and the ones after are not.
      const Bytes whole = s_.Image();
      std::size_t offset = whole.size();
      // Subtracting the sizes of block k and every later block from the full length gives where
      // block k starts. With a length of 1000 and blocks k and k+1 of 200 and 100 bytes, it starts
      // at 700 and the cut falls at 800.
      for (std::size_t j = s_.entries.size(); j-- > k;) offset -= s_.entries[j].size;
      std::vector<bool> before(s_.entries.size(), false);
      for (std::size_t j = 0; j < k; ++j) before[j] = true;
      Add(name + " cut", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(offset + s_.entries[k].size / 2)),
          s_.Kept(before), !Before(k, "DataPts") && !placesTrace, true);
      if (s_.revision2) {
        // The save keeps the block as the file holds it, whether its fields tell it where it is or not.
        Structure renamed = s_;
        // In revision 2 the first body byte is the identifier's first letter, so '#' breaks the
        // name while the fields stay in place.
        renamed.entries[k].body.front() = '#';
        Add(name + " identifier damaged", renamed.Image(), renamed.Kept(all), !placesTrace, writersOwn);
      }
    }
    // The list is moved out, so each Generator hands over its variants once.
    return std::move(variants_);
  }

 private:
  /// Whether entry k is one of the blocks the trace needs to be shown: its samples and what places them.
  bool PlacesTrace(std::size_t k) const { return s_.entries[k].name == "DataPts" || s_.entries[k].name == "FxdParams"; }

  /// Whether entry k lies before the block `name` (so its map size places that block).
  bool Before(std::size_t k, std::string_view name) const {
    // A block name absent from the map gives false.
    const std::ptrdiff_t at = s_.Find(name);
    return at >= 0 && static_cast<std::ptrdiff_t>(k) < at;
  }

  void Add(std::string name, Bytes image, std::vector<Bytes> kept, bool traceWhole, bool saveMayMend) {
    // A variant equal to the file is no damage and is dropped.
    if (image == sound_) return;
    variants_.push_back({std::move(name), std::move(image), std::move(kept), traceWhole, saveMayMend});
  }

  // This is a reference, so the Generator must not outlive the bytes it was built from.
  const Bytes& sound_;
  Structure s_;
  std::vector<DamagedVariant> variants_;
};

}  // namespace

std::vector<DamagedVariant> DamagedVariants(const Bytes& sound) {
  std::optional<Structure> structure = Structure::Of(sound);
  if (!structure) return {};
  // The Generator lives only for this expression, while sound outlives it.
  return Generator(sound, std::move(*structure)).All();
}

std::vector<PaddedVariant> PaddedVariants(const Bytes& sound) {
  const std::optional<Structure> s = Structure::Of(sound);
  // Only revision-2 files with a DataPts block are padded, since the padding is drawn from its
  // samples.
  if (!s || !s->revision2 || s->Find("DataPts") < 0) return {};
  const Bytes& samples = s->entries[static_cast<std::size_t>(s->Find("DataPts"))].body;
  std::vector<PaddedVariant> variants;
  for (const std::string_view name : {"GenParams", "SupParams", "FxdParams", "KeyEvents"}) {
    const std::ptrdiff_t k = s->Find(name);
    if (k < 0 || s->entries[static_cast<std::size_t>(k)].size == 0) continue;
    // An odd count, and one as long as an instrument's stale samples behind its events.
    for (const std::size_t bytes : {std::size_t{7}, std::size_t{168}}) {
      // Samples at least twice the padding's length let the slice from their middle fit: 400
      // sample bytes and a padding of 168 take bytes 200 to 367.
      if (samples.size() < 2 * bytes) continue;
      Structure padded = *s;
      Entry& entry = padded.entries[static_cast<std::size_t>(k)];
      const auto from = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
      entry.body.insert(entry.body.end(), from, from + static_cast<std::ptrdiff_t>(bytes));
      // The entry size follows the grown body, so the rewritten map lists the padding as part of
      // the block.
      entry.size = static_cast<std::uint32_t>(entry.body.size());
      // The returned body is the padded one, which a save is expected to keep whole.
      variants.push_back({std::string(name) + " padded by " + std::to_string(bytes), padded.Image(), entry.body});
    }
  }
  return variants;
}

}  // namespace lumivane::test
