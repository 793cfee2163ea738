#include "kept_blocks.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <span>
#include <string_view>
#include <utility>

#include "sor/sor_block_parsers.h"
#include "sor/sor_crc.h"
#include "sor/sor_format.h"
#include "sor/sor_map_layout.h"

namespace lumivane::test {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Image = std::span<const std::uint8_t>;

Bytes BodyOf(Image image, const SorMappedBlock& block) {
  const auto end = std::min<std::int64_t>(block.offset + block.size, static_cast<std::int64_t>(image.size()));
  return Bytes(image.begin() + block.offset, image.begin() + end);
}

bool StartsWithName(const Bytes& body, std::string_view name) {
  return body.size() > name.size() && std::equal(name.begin(), name.end(), body.begin()) && body[name.size()] == 0;
}

struct Extent {
  std::int64_t begin;
  std::int64_t end;
  bool Holds(const Extent& piece) const { return begin <= piece.begin && piece.end <= end; }
};

/// Where the map places each entry, where the reader took each block it read and, in revision 2,
/// each identifier of a listed name, as seen from one file.
class BlockPlaces {
 public:
  BlockPlaces(const SorRecord& read, const SorMapLayout& layout)
      : image_(read.Source.Bytes), layout_(layout), revision2_(IsSorV2(image_)) {
    const auto length = static_cast<std::int64_t>(image_.size());
    cuts_ = {std::min(layout.mapSize, length), length};
    for (const SorMappedBlock& block : layout.blocks) {
      cuts_.push_back(Clamped(block.offset));
      cuts_.push_back(Clamped(block.offset + block.size));
      if (revision2_ && !block.name.empty()) {
        ForEachIdentifier(block.name, [&](std::int64_t at) {
          cuts_.push_back(at);
          identifiers_.push_back(at);
        });
      }
    }
    for (std::size_t i = 0; i < kSorBlockParsers.size(); ++i) {
      if (read.Source.BlockOffsets[i] < 0) continue;
      Extent extent{Clamped(read.Source.BlockOffsets[i]), Clamped(read.Source.BlockEnds[i])};
      // A save drops the checksum block's identifier and CRC; bytes its place holds behind them stay.
      if (kSorBlockParsers[i].name == kSorBlockCksum) extent.end = std::min(extent.end, extent.begin + ChecksumBytes());
      readAt_.push_back({kSorBlockParsers[i].name, extent});
      cuts_.push_back(readAt_.back().extent.begin);
      cuts_.push_back(readAt_.back().extent.end);
    }
    std::sort(identifiers_.begin(), identifiers_.end());
    std::sort(cuts_.begin(), cuts_.end());
    cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
  }

  /// The pieces between the cuts, after the map.
  std::vector<Extent> Pieces() const {
    std::vector<Extent> pieces;
    for (std::size_t i = 1; i < cuts_.size(); ++i) {
      if (cuts_[i - 1] >= cuts_[0] && cuts_[i] > cuts_[i - 1]) pieces.push_back({cuts_[i - 1], cuts_[i]});
    }
    return pieces;
  }

  /// Every place the map or an identifier gives a block of `name`, and with `byReader` where the
  /// reader took it, or could not read it: an identifier's place reaches to the next cut.
  std::vector<Extent> Of(std::string_view name, bool byReader) const {
    std::vector<Extent> places;
    for (const SorMappedBlock& block : layout_.blocks) {
      if (block.name == name) places.push_back({Clamped(block.offset), Clamped(block.offset + block.size)});
    }
    if (revision2_ && !name.empty()) {
      ForEachIdentifier(name, [&](std::int64_t at) {
        places.push_back({at, *std::upper_bound(cuts_.begin(), cuts_.end(), at)});
      });
    }
    if (byReader) {
      bool read = false;
      for (const auto& [reader, extent] : readAt_) {
        if (reader != name) continue;
        places.push_back(extent);
        read = true;
      }
      // A block the reader could not read is bytes up to the next identifier, which its replacement takes.
      for (const SorMappedBlock& block : layout_.blocks) {
        if (read || block.name != name || block.size <= 0) continue;
        const std::int64_t end = Clamped(block.offset + block.size);
        const auto next = std::lower_bound(identifiers_.begin(), identifiers_.end(), end);
        places.push_back({Clamped(block.offset), next == identifiers_.end() ? end : *next});
      }
    }
    return places;
  }

 private:
  struct ReadExtent {
    std::string_view name;
    Extent extent;
  };

  std::int64_t ChecksumBytes() const {
    return static_cast<std::int64_t>((revision2_ ? kSorBlockCksum.size() + 1 : 0) + sizeof(std::uint16_t));
  }

  std::int64_t Clamped(std::int64_t at) const {
    return std::clamp<std::int64_t>(at, 0, static_cast<std::int64_t>(image_.size()));
  }

  void ForEachIdentifier(std::string_view name, const std::function<void(std::int64_t)>& found) const {
    std::string identifier(name);
    identifier.push_back('\0');
    const std::int64_t afterMap = std::min<std::int64_t>(layout_.mapSize, static_cast<std::int64_t>(image_.size()));
    const auto end = image_.end();
    for (auto it = image_.begin() + afterMap; (it = std::search(it, end, identifier.begin(), identifier.end())) != end; ++it) {
      found(it - image_.begin());
    }
  }

  Image image_;
  const SorMapLayout& layout_;
  bool revision2_;
  std::vector<std::int64_t> cuts_;
  std::vector<std::int64_t> identifiers_;  // of listed names, in revision 2
  std::vector<ReadExtent> readAt_;
};

/// Whether `image` holds `piece`, an identifier of a standard block name or of a name `layout` lists
/// standing anywhere between its bytes: a save gives every revision-1 block, another maker's too, the
/// identifier revision 2 gives it, and a piece of a file whose map does not part its blocks where they
/// stand (a size short or long) runs on from one block into the next.
bool HoldsAcrossIdentifiers(const Bytes& image, const Bytes& piece, const SorMapLayout& layout) {
  if (piece.empty()) return true;
  std::vector<std::string_view> names(kSorBlockNames.begin(), kSorBlockNames.end());
  for (const SorMappedBlock& block : layout.blocks) names.push_back(block.name);
  std::array<bool, 256> begins{};  // the first letters of the names, so most bytes are passed at once
  for (const std::string_view name : names) {
    if (!name.empty()) begins[static_cast<std::uint8_t>(name.front())] = true;
  }
  const auto identifierAt = [&](std::size_t at) -> std::size_t {
    if (!begins[image[at]]) return 0;
    for (const std::string_view name : names) {
      if (name.empty()) continue;
      if (at + name.size() < image.size() && std::equal(name.begin(), name.end(), image.begin() + static_cast<std::ptrdiff_t>(at)) &&
          image[at + name.size()] == 0) {
        return name.size() + 1;
      }
    }
    return 0;
  };
  // An identifier the copy holds may begin with the piece's own next bytes (a block whose first byte
  // is the name's first letter): where one stands, both its skip and the piece's bytes are followed.
  for (std::size_t start = 0; start < image.size(); ++start) {
    if (image[start] != piece.front()) continue;
    std::vector<std::pair<std::size_t, std::size_t>> paths{{start, 0}};  // place in image, bytes of piece matched
    std::set<std::pair<std::size_t, std::size_t>> skipped;
    while (!paths.empty()) {
      const auto [at, matched] = paths.back();
      paths.pop_back();
      if (matched == piece.size()) return true;
      if (at >= image.size()) continue;
      if (const std::size_t skip = identifierAt(at); skip > 0 && skipped.insert({at, matched}).second) {
        paths.push_back({at + skip, matched});
      }
      if (image[at] == piece[matched]) paths.push_back({at + 1, matched + 1});
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> BlocksNotKept(const Bytes& source, const Bytes& written) {
  std::vector<std::string> faults;
  const SorMapLayout before = ReadSorMapLayout(source);
  const SorMapLayout after = ReadSorMapLayout(written);
  if (!after.readable || after.end != static_cast<std::int64_t>(written.size())) faults.push_back("written map unsound");
  const auto count = static_cast<std::int16_t>(written[10] | (written[11] << 8));
  if (count != static_cast<std::int16_t>(after.blocks.size() + 1)) faults.push_back("the Map is not in the count");
  if (VerifySorChecksum(written) != SorChecksumStatus::kAllButChecksumValue) faults.push_back("not the standard CRC");
  if (after.blocks.empty() || after.blocks.back().name != kSorBlockCksum) faults.push_back("Cksum is not last");

  const bool revision2 = IsSorV2(source);
  std::size_t next = 0;  // the source's blocks come back in their order
  for (const SorMappedBlock& block : before.blocks) {
    if (Among(kWritersOwn, block.name) || block.size == 0) continue;
    const auto it = std::find_if(after.blocks.begin() + static_cast<std::ptrdiff_t>(next), after.blocks.end(),
                                 [&](const SorMappedBlock& b) { return b.name == block.name; });
    if (it == after.blocks.end()) {
      faults.push_back(std::string(block.name) + " lost or out of order");
      continue;
    }
    next = static_cast<std::size_t>(it - after.blocks.begin()) + 1;
    if (!revision2 && Among(kRewrittenFromRevision1, block.name)) continue;
    Bytes expected = BodyOf(source, block);
    // A revision-1 block gains the identifier revision 2 gives every block.
    if (!revision2 && !StartsWithName(expected, block.name)) {
      expected.insert(expected.begin(), block.name.size() + 1, 0);
      std::copy(block.name.begin(), block.name.end(), expected.begin());
    }
    if (BodyOf(written, *it) != expected) faults.push_back(std::string(block.name) + " changed");
  }
  return faults;
}

std::vector<std::string> BlockPiecesNotKept(const SorRecord& read, const Bytes& written,
                                            const std::vector<std::string_view>& replaced) {
  const Image source(read.Source.Bytes);
  const SorMapLayout layout = ReadSorMapLayout(source);
  if (!layout.readable) return {};
  const BlockPlaces places(read, layout);
  std::vector<Extent> wanted, rebuilt;
  const bool revision2 = IsSorV2(source);
  const auto rebuilds = [&](std::string_view name) {
    return Among(kWritersOwn, name) || (!revision2 && Among(kRewrittenFromRevision1, name)) ||
           std::find(replaced.begin(), replaced.end(), name) != replaced.end();
  };
  for (const SorMappedBlock& block : layout.blocks) {
    const std::vector<Extent> of = places.Of(block.name, rebuilds(block.name));
    std::vector<Extent>& into = rebuilds(block.name) ? rebuilt : wanted;
    into.insert(into.end(), of.begin(), of.end());
  }
  // A block a save writes anew that the reader took where the map lists none (a checksum block found
  // by its name, a block an edit replaced) is rebuilt there too.
  std::vector<std::string_view> unlisted(kWritersOwn.begin(), kWritersOwn.end());
  unlisted.insert(unlisted.end(), replaced.begin(), replaced.end());
  for (const std::string_view name : unlisted) {
    if (layout.Listed(name) != nullptr) continue;
    const std::vector<Extent> of = places.Of(name, true);
    rebuilt.insert(rebuilt.end(), of.begin(), of.end());
  }
  const auto anyHolds = [](const std::vector<Extent>& extents, const Extent& piece) {
    return std::any_of(extents.begin(), extents.end(), [&](const Extent& e) { return e.Holds(piece); });
  };
  // What the file holds of a block it ends inside is not a block body, whatever a save makes of it.
  const auto length = static_cast<std::int64_t>(source.size());
  const bool cut = layout.end > length;
  const auto holds = [](const Bytes& image, const Bytes& bytes) {
    return std::search(image.begin(), image.end(), std::boyer_moore_horspool_searcher(bytes.begin(), bytes.end())) !=
           image.end();
  };
  std::vector<std::string> faults;
  for (const Extent& piece : places.Pieces()) {
    if (!anyHolds(wanted, piece) || anyHolds(rebuilt, piece) || (cut && piece.end == length)) continue;
    const Bytes bytes(source.begin() + piece.begin, source.begin() + piece.end);
    if (!holds(written, bytes) && (revision2 || !HoldsAcrossIdentifiers(written, bytes, layout))) {
      faults.push_back("bytes " + std::to_string(piece.begin) + "-" + std::to_string(piece.end) + " lost");
    }
  }
  return faults;
}

}  // namespace lumivane::test
