// Bytes > read > write > read > write: reading never crashes; whatever it reads of a file the
// program opens can be written, keeping every block of the file byte for byte under a map that places
// each block where it stands, what was written reads back (showing what a sound file showed), and a
// second write of it gives the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "kept_blocks.h"
#include "map_following.h"
#include "sor/sor_block_parsers.h"
#include "sor/sor_crc.h"
#include "sor/sor_file_findings.h"
#include "sor/sor_reader.h"
#include "sor/sor_writer.h"

namespace {

void CheckSound(const SorRecord& r) {
  Check(r.Map.BlockCount >= 0 && r.Map.BlockCount <= kSorMaxMapEntries);
  Check(r.FxdParams.PulseWidthCount >= 0 && r.FxdParams.PulseWidthCount <= kSorMaxPulseWidths);
  Check(r.KeyEvents.KeyEventCount >= 0 && r.KeyEvents.KeyEventCount <= kSorMaxKeyEvents);
  Check(r.LnkParams.LandmarkCount >= 0 && r.LnkParams.LandmarkCount <= kSorMaxLandmarks);
  Check(r.DataPts.TraceCount >= 0 && r.DataPts.TraceCount <= kSorMaxTraces);
  for (const auto& trace : r.DataPts.Traces) Check(trace.PointCount >= 0 && trace.PointCount <= kSorMaxSamples);
}

template <typename Block>
bool Same(const Block& a, const Block& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameEvents(const SorKeyEvents& a, const SorKeyEvents& b) {
  return a.KeyEventCount == b.KeyEventCount && a.EndToEndLoss == b.EndToEndLoss && a.OpticalReturnLoss == b.OpticalReturnLoss &&
         std::equal(a.Events.begin(), a.Events.end(), b.Events.begin(), b.Events.end(),
                    [](const SorKeyEvent& x, const SorKeyEvent& y) { return Same(x, y); });
}

bool SameTraces(const SorDataPts& a, const SorDataPts& b) {
  if (a.TraceCount != b.TraceCount || a.TotalPointCount != b.TotalPointCount) return false;
  return std::equal(std::begin(a.Traces), std::end(a.Traces), std::begin(b.Traces), [](const auto& x, const auto& y) {
    return x.PointCount == y.PointCount && x.ScaleFactor == y.ScaleFactor && x.Samples == y.Samples;
  });
}

// What a file read whole shows, its save shows too; a block the file lacks may join it (this system
// writes its own blocks into every file).
void CheckShownAlike(const SorRecord& read, const SorRecord& saved) {
  const auto held = [](const auto& block) { return block.Name[0] != 0; };
  Check(!held(read.GenParams) || Same(read.GenParams, saved.GenParams));
  Check(!held(read.SupParams) || Same(read.SupParams, saved.SupParams));
  Check(!held(read.FxdParams) || Same(read.FxdParams, saved.FxdParams));
  Check(!held(read.KeyEvents) || SameEvents(read.KeyEvents, saved.KeyEvents));
  Check(SameTraces(read.DataPts, saved.DataPts));
  Check(!held(read.UserName) || Same(read.UserName, saved.UserName));
  Check(!held(read.NorvalexParams) || Same(read.NorvalexParams, saved.NorvalexParams));
}

// Block names inside texts are found before the real block, or in place of an absent one (the
// search is by name), so the byte-for-byte check holds only when each written block is found
// where the map puts it and no absent block is found at all.
bool BlocksFoundWhereWritten(const std::vector<std::uint8_t>& image) {
  constexpr std::size_t kMapSize = 154;
  constexpr std::size_t kFirstEntry = 12;
  std::size_t entry = kFirstEntry;
  std::size_t body = kMapSize;
  while (entry < kMapSize) {
    std::size_t nameEnd = entry;
    while (image[nameEnd] != 0) ++nameEnd;
    const std::string_view name(reinterpret_cast<const char*>(&image[entry]), nameEnd - entry);
    const std::size_t at = nameEnd + 1 + 2;
    const std::uint32_t size = image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
                               (static_cast<std::uint32_t>(image[at + 3]) << 24);
    const std::int64_t expected = size > 0 ? static_cast<std::int64_t>(body) : -1;
    if (FindSorBlock(image, kMapSize, name) != expected) return false;
    body += size;
    entry = at + 4;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto first = std::make_unique<SorRecord>();
  static auto second = std::make_unique<SorRecord>();
  if (ReadSorImage(std::span(data, size), *first) != SorReadResult::kOk) return 0;
  CheckSound(*first);
  // Opening and batch editing refuse a file that holds no trace: nothing ever writes what it read.
  const SorFileFinding finding = InspectSorFile(std::span(data, size), *first);
  if (finding == SorFileFinding::kNoTrace) return 0;

  std::vector<std::uint8_t> written;
  const SorWriteResult result = AssembleSorImage(*first, written);
  Check(result == SorWriteResult::kOk || result == SorWriteResult::kTooLarge);
  if (result != SorWriteResult::kOk) return 0;
  // Nothing was edited: every block the file holds comes back byte for byte, wherever its map puts it.
  Check(lumivane::test::BlockPiecesNotKept(*first, written, {}).empty());
  // The copy's map places every block where it stands (one the reader could not read keeps its name damaged).
  Check(lumivane::test::MapFollowingFaults(written, false).empty());

  // The read that tests the checksum in the pass that keeps the bytes keeps them all and names the
  // convention the test on its own names.
  SorChecksumStatus checksum = SorChecksumStatus::kTooShort;
  Check(ReadSorImage(written, *second, checksum) == SorReadResult::kOk);
  Check(checksum == VerifySorChecksum(written));
  Check(std::ranges::equal(second->Source.Bytes, written));
  CheckSound(*second);
  if (finding == SorFileFinding::kSound || finding == SorFileFinding::kSamplesCut) {
    // Other makers' revision-1 blocks keep their bytes without an identifier, so a block name inside
    // one is found in the saved copy: only a revision-2 save is sure to read as the source did.
    if (IsSorV2(std::span(data, size))) Check(InspectSorFile(written, *second) == finding);
    CheckShownAlike(*first, *second);
  }
  std::vector<std::uint8_t> rewritten;
  Check(AssembleSorImage(*second, rewritten) == SorWriteResult::kOk);
  if (BlocksFoundWhereWritten(written)) Check(rewritten == written);
  return 0;
}
