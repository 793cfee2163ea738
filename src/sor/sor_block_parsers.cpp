#include "sor/sor_block_parsers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "sor/byte_reader.h"
#include "sor/sor_format.h"
#include "sor/sor_text.h"
#include "sor/sor_text_sanitizer.h"

using lumivane::ByteReader;

namespace {

// Revision-1 key events lack the five marker locations.
constexpr std::int64_t kV2EventFixedBytes = 42;
constexpr std::int64_t kV1EventFixedBytes = 22;
// The UserName group of version 201 and later is read only when the map's "UserName" entry is
// long enough to hold it.
constexpr std::int32_t kUserGroup201MinSize = 149;
// Revision-1 files have no trace type; the standard's value for an ordinary trace.
constexpr std::string_view kStandardTraceType = "ST";

/// Opens a block: stores its name, and reports whether it starts with its identifier.
struct BlockStart {
  ByteReader reader;
  bool hasIdentifier;
};

template <std::size_t N>
BlockStart OpenBlock(SorImage image, std::int64_t start, std::string_view name, char16_t (&nameField)[N],
                     SorTextLog* log) {
  ByteReader reader(image, start);
  const bool hasIdentifier = reader.NameAt(start, name);
  if (hasIdentifier) reader.Skip(static_cast<std::int64_t>(name.size()) + 1);
  reader.LogTextsTo(log);
  SetSorText(nameField, name);
  return {reader, hasIdentifier};
}

/// Size of the first map entry named `name` that lists a body (an empty entry repeating the name
/// says nothing of the block), or 0 when the map lists none.
std::int32_t MappedSize(const SorMapBlock& map, std::string_view name) {
  for (const SorMapEntry& entry : map.Entries) {
    if (entry.Size > 0 && SorTextEquals(SorTextView(entry.Name), name)) return entry.Size;
  }
  return 0;
}

bool BeyondImage(SorImage image, std::int64_t start) { return start > static_cast<std::int64_t>(image.size()); }

void NoteDamage(SorRecord& record, std::string_view block) { record.Source.DamagedBlocks |= SorBlockBit(block); }

/// How many of `count` records of `recordBytes` each fit between the reader's position and the end
/// of its block with `trailingBytes` after them; a count that does not fit, or is negative, is damage.
std::int64_t FittingCount(const ByteReader& in, std::int64_t count, std::int64_t recordBytes,
                          std::int64_t trailingBytes, SorRecord& record, std::string_view block) {
  const std::int64_t room = std::max<std::int64_t>(in.Length() - in.Position() - trailingBytes, 0);
  const std::int64_t fitting = std::clamp<std::int64_t>(count, 0, room / recordBytes);
  if (fitting != count) NoteDamage(record, block);
  return fitting;
}

void ReadKeyEvent(ByteReader& in, bool revision2, SorKeyEvent& event) {
  event.EventNumber = in.I16();
  event.TimeOfFlight = in.I32();
  event.Slope = in.I16();
  event.SpliceLoss = in.I16();
  event.Reflectance = in.I32();
  in.FixedText(event.EventCode, kSorEventCodeLength);
  in.FixedText(event.LossTechnique, 2);
  if (revision2) {
    for (auto& location : event.MarkerLocations) location = in.I32();
  }
  in.Text(event.Comment, kSorEventCommentCapacity);
}

void SkipKeyEvent(ByteReader& in, bool revision2) {
  in.Skip(revision2 ? kV2EventFixedBytes : kV1EventFixedBytes);
  in.Text(nullptr, 0);
}

// End-to-end loss, its two markers, the return loss and its two markers follow the events.
constexpr std::int64_t kKeyEventsTrailingBytes = 22;
// Fields of FxdParams after the per-pulse-width lists, in each layout.
constexpr std::int64_t kV2FxdTrailingBytes = 54;
constexpr std::int64_t kV1FxdTrailingBytes = 30;
// Where the trace type stands among the revision-2 fields after the lists.
constexpr std::int64_t kV2FxdTraceTypeAt = 36;
// One pulse width, its data spacing and its point count.
constexpr std::int64_t kPulseWidthBytes = 10;
// A landmark without its comment, and the point count and scale factor that open a trace.
constexpr std::int64_t kLandmarkFixedBytes = 32;
constexpr std::int64_t kTraceHeaderBytes = 6;

// Which bytes end a block name: the zeros after any other byte are passed over at once.
constexpr std::array<bool, 256> kEndsAName = [] {
  std::array<bool, 256> ends{};
  for (const std::string_view name : kSorBlockNames) ends[static_cast<unsigned char>(name.back())] = true;
  return ends;
}();

#if defined(__SSE2__)
// The distinct last letters of the block names, for the sixteen-byte search.
struct NameEndings {
  std::array<char, kSorBlockNames.size()> letters{};
  std::size_t count = 0;
};
constexpr NameEndings kNameEndings = [] {
  NameEndings endings;
  for (const std::string_view name : kSorBlockNames) {
    const auto known = endings.letters.begin() + static_cast<std::ptrdiff_t>(endings.count);
    if (std::find(endings.letters.begin(), known, name.back()) == known) endings.letters[endings.count++] = name.back();
  }
  return endings;
}();
#endif

// The first zero byte in [from, end) whose byte before ends a block name, or end. from[-1] must be
// readable. memchr jumps over stretches without a zero byte; where zeros are dense (the high bytes
// of small sample values) sixteen bytes are judged at a time, stopping only where a name can end.
const std::uint8_t* NextNameEnd(const std::uint8_t* from, const std::uint8_t* end) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  while (end - from >= 16) {
    const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), zero));
    if (zeros == 0) {
      from = static_cast<const std::uint8_t*>(std::memchr(from + 16, 0, static_cast<std::size_t>(end - from - 16)));
      if (from == nullptr) return end;
      continue;
    }
    const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from - 1));
    __m128i endsName = zero;
    for (std::size_t k = 0; k < kNameEndings.count; ++k) {
      endsName = _mm_or_si128(endsName, _mm_cmpeq_epi8(before, _mm_set1_epi8(kNameEndings.letters[k])));
    }
    const auto hits = static_cast<unsigned>(zeros & _mm_movemask_epi8(endsName));
    if (hits != 0) return from + std::countr_zero(hits);
    from += 16;
  }
#endif
  for (; from < end; ++from) {
    if (*from == 0 && kEndsAName[from[-1]]) return from;
  }
  return end;
}

}  // namespace

void KeepSorSource(SorImage image, SorSource& source, SorChecksumStatus* checksum) {
  const std::size_t length = std::min(image.size(), static_cast<std::size_t>(MaxTraceFileSize));
  source.Bytes.resize(length);
  if (checksum != nullptr && length == image.size()) {
    *checksum = CopyAndVerifySorChecksum(image, source.Bytes.data());
  } else {
    std::copy_n(image.begin(), length, source.Bytes.begin());
    if (checksum != nullptr) *checksum = VerifySorChecksum(image);
  }
  source.Length = static_cast<std::int32_t>(length);
  std::fill(std::begin(source.BlockOffsets), std::end(source.BlockOffsets), -1);
  std::fill(std::begin(source.BlockEnds), std::end(source.BlockEnds), 0);
  source.DamagedBlocks = 0;
  source.ReadByCounts = 0;
}

SorBlockEnd BlockEndOf(const SorSource& source, std::size_t index) {
  return (source.ReadByCounts & (1u << index)) != 0 ? SorBlockEnd::kByCounts : SorBlockEnd::kImageEnd;
}

std::vector<std::uint8_t> WithBlockIdentifier(SorImage image, std::int64_t start, std::int64_t end,
                                              std::string_view name) {
  const auto length = static_cast<std::size_t>(std::clamp<std::int64_t>(end, 0, static_cast<std::int64_t>(image.size())));
  std::vector<std::uint8_t> mended(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(length));
  const auto at = static_cast<std::size_t>(std::clamp<std::int64_t>(start, 0, static_cast<std::int64_t>(length)));
  const std::size_t room = std::min(name.size() + 1, length - at);
  std::copy_n(name.begin(), std::min(name.size(), room), mended.begin() + static_cast<std::ptrdiff_t>(at));
  if (room > name.size()) mended[at + name.size()] = 0;
  return mended;
}

std::uint16_t SorBlockBit(std::string_view name) {
  const std::size_t index = SorParserIndex(name);
  return index < kSorBlockParsers.size() ? static_cast<std::uint16_t>(1u << index) : std::uint16_t{0};
}

std::int64_t ParseSourceBlock(std::size_t index, SorImage image, std::int64_t start, std::int64_t end,
                              SorRecord& record, SorBlockEnd blockEnd) {
  end = std::clamp<std::int64_t>(end, 0, static_cast<std::int64_t>(image.size()));
  const std::int64_t after =
      kSorBlockParsers[index].parse(image.first(static_cast<std::size_t>(end)), start, record, nullptr, blockEnd);
  if (after <= 0) return after;
  // A block read by its counts ends where they say, as far as the image goes.
  if (blockEnd == SorBlockEnd::kByCounts) {
    end = std::min(end, after);
    record.Source.ReadByCounts |= static_cast<std::uint16_t>(1u << index);
  }
  record.Source.BlockOffsets[index] = static_cast<std::int32_t>(start);
  record.Source.BlockEnds[index] = static_cast<std::int32_t>(end);
  // A block is read whole or it is damage: its fields end inside it. Bytes behind them up to its end
  // are the instrument's own.
  if (after > end) NoteDamage(record, kSorBlockParsers[index].name);
  return after;
}

std::int64_t FindSorBlock(SorImage image, std::int64_t start, std::string_view name) {
  const auto known = std::find(kSorBlockNames.begin(), kSorBlockNames.end(), name);
  if (known == kSorBlockNames.end() || start < 0 || start >= static_cast<std::int64_t>(image.size())) return -1;
  // No block name ends another, so wherever the name and its zero byte stand they are this block's
  // identifier: a search for those bytes skips ahead to each place the name's first letter stands.
  char identifier[kLongestSorBlockName + 1] = {};
  std::copy(name.begin(), name.end(), identifier);
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  const std::size_t at = bytes.find(std::string_view(identifier, name.size() + 1), static_cast<std::size_t>(start));
  return at == std::string_view::npos ? -1 : static_cast<std::int64_t>(at);
}

std::vector<SorBlockName> ListSorBlockNames(SorImage image) {
  std::vector<SorBlockName> names;
  if (image.empty()) return names;
  const std::uint8_t* const first = image.data();
  const std::uint8_t* const end = first + image.size();
  // A zero at the start has no room for a name before it.
  for (const std::uint8_t* zero = NextNameEnd(first + 1, end); zero < end; zero = NextNameEnd(zero + 1, end)) {
    const std::int64_t room = zero - first;
    for (std::size_t index = 0; index < kSorBlockNames.size(); ++index) {
      const std::string_view name = kSorBlockNames[index];
      const auto length = static_cast<std::int64_t>(name.size());
      if (length <= room && std::memcmp(zero - length, name.data(), name.size()) == 0) {
        // None of the ten names ends another, so at most one matches here.
        names.push_back({index, zero - length - first});
        break;
      }
    }
  }
  return names;
}

std::int64_t ParseGenParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd /*end*/) {
  if (BeyondImage(image, start)) return 0;
  auto& gen = record.GenParams;
  auto [in, revision2] = OpenBlock(image, start, kSorBlockGenParams, gen.Name, log);
  in.FixedText(gen.LanguageCode, 2);
  in.Text(gen.CableId, kSorTextCapacity);
  in.Text(gen.FiberId, kSorTextCapacity);
  if (revision2) gen.FiberType = in.I16();
  gen.NominalWavelength = in.I16();
  in.Text(gen.OriginatingLocation, kSorTextCapacity);
  in.Text(gen.TerminatingLocation, kSorTextCapacity);
  in.Text(gen.CableCode, kSorCableCodeCapacity);
  in.FixedText(gen.CurrentDataFlag, 2);
  gen.UserOffset = in.I32();
  // Revision-1 instruments write the operator right after the user offset; reading a distance
  // there would take the operator's bytes and shift the comment into the next block.
  if (revision2) gen.UserOffsetDistance = in.I32();
  in.Text(gen.Operator, kSorTextCapacity);
  in.Text(gen.Comment, kSorTextCapacity);
  for (char16_t* text : {gen.CableId, gen.FiberId, gen.OriginatingLocation, gen.TerminatingLocation}) {
    SanitizeFileText(text);
  }
  return in.Position();
}

std::int64_t ParseSupParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd /*end*/) {
  if (BeyondImage(image, start)) return 0;
  auto& sup = record.SupParams;
  ByteReader in = OpenBlock(image, start, kSorBlockSupParams, sup.Name, log).reader;
  for (char16_t* text : {sup.SupplierName, sup.MainframeId, sup.MainframeSerial, sup.OpticalModuleId,
                         sup.OpticalModuleSerial, sup.SoftwareRevision, sup.Other}) {
    in.Text(text, kSorTextCapacity);
    SanitizeFileText(text);
  }
  return in.Position();
}

namespace {

/// Whether the two bytes at `at` read as a trace type: two capital letters ("ST", "RT", "DT", "RF").
bool TraceTypeAt(const ByteReader& in, std::int64_t at) {
  const auto letter = [&](std::int64_t p) { return in.ByteAt(p) >= 'A' && in.ByteAt(p) <= 'Z'; };
  return at + 2 <= in.Length() && letter(at) && letter(at + 1);
}

/// How many pulse widths the fixed parameters hold, the reader standing behind their count. The
/// fields after the three lists have one size; bytes behind them up to the block's end are the
/// instrument's own. The count holds where its lists and those fields end exactly at the block's end,
/// or, in revision 2, where the trace type stands behind its lists; otherwise the block's bytes
/// contradict it, which is damage, and the lists are as long as the place the trace type stands at
/// says, or as the block's end says, or as far as they fit.
std::int64_t PulseWidthsHeld(const ByteReader& in, std::int64_t count, bool revision2, SorBlockEnd end,
                             SorRecord& record) {
  const std::int64_t trailing = revision2 ? kV2FxdTrailingBytes : kV1FxdTrailingBytes;
  if (end == SorBlockEnd::kByCounts) return FittingCount(in, count, kPulseWidthBytes, trailing, record, kSorBlockFxdParams);
  const std::int64_t room = in.Length() - in.Position() - trailing;
  const auto typed = [&](std::int64_t widths) {
    return revision2 && TraceTypeAt(in, in.Position() + widths * kPulseWidthBytes + kV2FxdTraceTypeAt);
  };
  if (room == count * kPulseWidthBytes || (count * kPulseWidthBytes < room && typed(count))) return count;
  NoteDamage(record, kSorBlockFxdParams);
  const std::int64_t mostHeld = std::clamp<std::int64_t>(room / kPulseWidthBytes, 0, kSorMaxPulseWidths);
  if (room >= 0 && room % kPulseWidthBytes == 0 && room / kPulseWidthBytes <= kSorMaxPulseWidths) return mostHeld;
  for (std::int64_t widths = 0; widths <= mostHeld; ++widths) {
    if (typed(widths)) return widths;
  }
  return FittingCount(in, count, kPulseWidthBytes, trailing, record, kSorBlockFxdParams);
}

}  // namespace

std::int64_t ParseFxdParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd end) {
  if (BeyondImage(image, start)) return 0;
  auto& fxd = record.FxdParams;
  auto [in, revision2] = OpenBlock(image, start, kSorBlockFxdParams, fxd.Name, log);
  fxd.DateTime = in.U32();
  in.FixedText(fxd.DistanceUnits, 2);
  fxd.ActualWavelength = in.I16();
  fxd.AcquisitionOffset = in.I32();
  if (revision2) fxd.AcquisitionOffsetDistance = in.I32();
  const std::int64_t countInFile = in.U16();
  const std::int64_t widthsInFile = PulseWidthsHeld(in, countInFile, revision2, end, record);
  const int stored = ClampSorCount(widthsInFile, kSorMaxPulseWidths);
  const std::int64_t extra = widthsInFile - stored;
  fxd.PulseWidthCount = static_cast<std::int16_t>(stored);
  for (int i = 0; i < stored; ++i) fxd.PulseWidths[i] = in.U16();
  in.Skip(extra * 2);
  for (int i = 0; i < stored; ++i) fxd.DataSpacing[i] = in.I32();
  in.Skip(extra * 4);
  for (int i = 0; i < stored; ++i) fxd.DataPointCounts[i] = in.I32();
  in.Skip(extra * 4);
  fxd.GroupIndex = in.U32();
  fxd.Backscatter = in.I16();
  fxd.AverageCount = in.I32();
  if (revision2) fxd.AveragingTime = in.I16();
  fxd.AcquisitionRange = in.I32();
  fxd.AcquisitionRangeDistance = in.I32();
  if (revision2) fxd.FrontPanelOffset = in.I32();
  fxd.NoiseFloorLevel = in.U16();
  fxd.NoiseFloorScale = in.I16();
  fxd.PowerOffsetFirstPoint = in.U16();
  fxd.LossThreshold = in.U16();
  fxd.ReflectanceThreshold = in.U16();
  fxd.EndOfFibreThreshold = in.U16();
  if (revision2) {
    in.FixedText(fxd.TraceType, 2);
    for (auto& coordinate : fxd.WindowCoordinates) coordinate = in.I32();
  } else {
    SetSorText(fxd.TraceType, kStandardTraceType);
  }
  return in.Position();
}

namespace {

// Where the event code and the loss technique stand in a key event.
constexpr std::int64_t kEventCodeAt = 14;
constexpr std::int64_t kEventCodeBytes = kSorEventCodeLength + 2;

/// Whether a key event begins at `at`: its fixed fields, its comment and the fields that close the
/// block lie inside the block, and, where `byCode`, its code and loss technique read as such (a type
/// digit, then characters or zeros), which the closing fields and an instrument's bytes behind them
/// do not.
bool KeyEventAt(const ByteReader& in, std::int64_t at, bool revision2, bool byCode) {
  const std::int64_t fixedBytes = revision2 ? kV2EventFixedBytes : kV1EventFixedBytes;
  const std::int64_t commentEnd = in.Length() - kKeyEventsTrailingBytes;
  if (at + fixedBytes >= commentEnd) return false;
  if (byCode) {
    const std::uint8_t type = in.ByteAt(at + kEventCodeAt);
    if (type < '0' || type > '2') return false;
    for (std::int64_t k = 1; k < kEventCodeBytes; ++k) {
      const std::uint8_t c = in.ByteAt(at + kEventCodeAt + k);
      if (c != 0 && (c < 0x20 || c > 0x7E)) return false;
    }
  }
  for (std::int64_t p = at + fixedBytes; p < commentEnd; ++p) {
    if (in.ByteAt(p) == 0) return true;
  }
  return false;
}

/// Reads the key events standing one behind the other from the reader's position, at most `most`
/// of them (kSorMaxKeyEvents stored); returns how many were read.
std::int64_t ReadKeyEventList(ByteReader& in, bool revision2, std::int64_t most, bool byCode, SorKeyEvents& events) {
  // Read in place, never moved: the text log points at the stored comments.
  events.Events.clear();
  events.Events.reserve(kSorMaxKeyEvents);
  std::int64_t read = 0;
  for (; read < most && KeyEventAt(in, in.Position(), revision2, byCode); ++read) {
    if (read < kSorMaxKeyEvents) {
      ReadKeyEvent(in, revision2, events.Events.emplace_back());
    } else {
      SkipKeyEvent(in, revision2);
    }
  }
  return read;
}

/// Reads a list of `count` records with `readList`, which returns how many it read. The records and
/// the `trailingBytes` of fields after them fill the block whole, or the count disagrees with the
/// records the block holds: that is damage, and where the image ends where the block does, every
/// record the block holds is read again, the reader left where the closing fields begin.
template <typename ReadList>
void ReadCountedList(ByteReader& in, std::int64_t count, std::int64_t trailingBytes, SorBlockEnd end, SorRecord& record,
                     std::string_view block, ReadList readList) {
  const std::int64_t listStart = in.Position();
  const std::int64_t read = readList(count);
  if (read != count) NoteDamage(record, block);
  if (end == SorBlockEnd::kByCounts || (read == count && in.Position() + trailingBytes == in.Length())) return;
  NoteDamage(record, block);
  in.Seek(listStart);
  readList(std::numeric_limits<std::int64_t>::max());
  in.Seek(std::max(in.Position(), in.Length() - trailingBytes));
}

}  // namespace

std::int64_t ParseKeyEvents(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd end) {
  if (BeyondImage(image, start)) return 0;
  auto& events = record.KeyEvents;
  auto [in, revision2] = OpenBlock(image, start, kSorBlockKeyEvents, events.Name, log);
  const std::int64_t count = in.U16();
  const std::int64_t listStart = in.Position();
  const std::size_t textsBefore = log != nullptr ? log->size() : 0;
  // Where the block's end is not known, the count says how far it goes. Where the counted events and
  // the closing fields fill the block, the count holds. Otherwise every event the block holds is read,
  // and the closing fields right behind the last: bytes behind those are the instrument's own. The
  // count is damage where the block holds other events than it names: fewer, or more behind them.
  const bool byCounts = end == SorBlockEnd::kByCounts;
  const std::int64_t read = ReadKeyEventList(in, revision2, count, false, events);
  if (!byCounts && (read != count || in.Position() + kKeyEventsTrailingBytes != in.Length())) {
    if (log != nullptr) log->resize(textsBefore);
    in.Seek(listStart);
    if (ReadKeyEventList(in, revision2, std::numeric_limits<std::int64_t>::max(), true, events) != count) {
      NoteDamage(record, kSorBlockKeyEvents);
    }
  } else if (read != count) {
    NoteDamage(record, kSorBlockKeyEvents);
  }
  events.KeyEventCount = static_cast<std::int16_t>(events.Events.size());
  events.EndToEndLoss = in.I32();
  events.EndToEndMarker1 = in.I32();
  events.EndToEndMarker2 = in.I32();
  events.OpticalReturnLoss = in.U16();
  events.OrlMarker1 = in.I32();
  events.OrlMarker2 = in.I32();
  return in.Position();
}

namespace {

/// Reads up to `count` landmarks while each lies inside the block; returns how many were read.
int ReadLandmarkList(ByteReader& in, std::int64_t count, SorLnkParams& links) {
  int read = 0;
  SorLandmark ignored{};
  for (std::int64_t k = 0; k < count; ++k) {
    const std::int64_t markStart = in.Position();
    if (markStart + kLandmarkFixedBytes + 1 > in.Length()) break;
    SorLandmark& mark = k < kSorMaxLandmarks ? links.Landmarks[k] : ignored;
    mark.Number = in.I16();
    in.RawText(mark.Code, 2);
    mark.Location = in.I32();
    mark.RelatedEvent = in.I16();
    mark.GpsLongitude = in.I32();
    mark.GpsLatitude = in.I32();
    mark.FiberCorrectionFactor = in.I16();
    mark.SheathMarkerEntering = in.I32();
    mark.SheathMarkerLeaving = in.I32();
    mark.SheathMarkUnits[0] = in.U8();
    mark.SheathMarkUnits[1] = in.U8();
    mark.ModeFieldDiameter = in.I16();
    in.Text(mark.Comment, kSorLandmarkCommentCapacity);
    // A comment that ran past the block: that landmark is not one.
    if (in.Position() > in.Length()) {
      mark = SorLandmark{};
      in.Seek(markStart);
      break;
    }
    ++read;
  }
  return read;
}

}  // namespace

std::int64_t ParseLnkParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd end) {
  if (BeyondImage(image, start)) return 0;
  auto& links = record.LnkParams;
  ByteReader in = OpenBlock(image, start, kSorBlockLnkParams, links.Name, log).reader;
  int read = 0;
  ReadCountedList(in, in.U16(), 0, end, record, kSorBlockLnkParams, [&](std::int64_t count) {
    for (auto& mark : links.Landmarks) mark = SorLandmark{};
    read = ReadLandmarkList(in, count, links);
    return read;
  });
  links.LandmarkCount = static_cast<std::int16_t>(ClampSorCount(read, kSorMaxLandmarks));
  return in.Position();
}

namespace {

/// Reads one trace of `points` samples (those past kSorMaxSamples read over) into `trace`.
void ReadTrace(ByteReader& in, std::int64_t points, std::int16_t scale, SorTraceData* trace, SorRecord& record) {
  if (trace == nullptr) {
    in.Skip(points * 2);
    return;
  }
  const int stored = ClampSorCount(points, kSorMaxSamples);
  if (stored < points) record.Source.SamplesCut = 1;
  trace->PointCount = stored;
  trace->ScaleFactor = scale;
  trace->Samples.clear();
  in.U16Append(trace->Samples, stored);
  in.Skip((points - stored) * 2);
}

/// Reads the traces a block holds. By their counts (`byCounts`): each trace as long as its count
/// says, as far as the block goes. By the block: traces while a trace's count and scale lie inside
/// it; the last of them, or one whose count reaches past the block, takes every sample up to its end.
/// Returns whether the counts agree with the block: every trace whole and nothing left over.
bool ReadTraces(ByteReader& in, std::int64_t traceCount, bool byCounts, SorRecord& record) {
  auto& data = record.DataPts;
  bool agree = true;
  int traces = 0;
  for (std::int64_t t = 0; byCounts ? t < traceCount : in.Position() + kTraceHeaderBytes <= in.Length(); ++t) {
    if (in.Position() + kTraceHeaderBytes > in.Length()) {
      agree = false;
      break;
    }
    const std::int64_t pointsInFile = in.U32();
    const std::int16_t scale = in.I16();
    const std::int64_t room = (in.Length() - in.Position()) / 2;
    const bool lastHeld = in.Position() + 2 * pointsInFile + kTraceHeaderBytes > in.Length();
    std::int64_t points = std::min(pointsInFile, room);
    if (points != pointsInFile) agree = false;
    if (!byCounts && (lastHeld || t + 1 >= traceCount)) points = room;
    ReadTrace(in, points, scale, t < kSorMaxTraces ? &data.Traces[t] : nullptr, record);
    ++traces;
  }
  data.TraceCount = static_cast<std::int16_t>(ClampSorCount(traces, kSorMaxTraces));
  return agree && in.Position() == in.Length();
}

}  // namespace

std::int64_t ParseDataPts(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd end) {
  if (BeyondImage(image, start)) return 0;
  auto& data = record.DataPts;
  ByteReader in = OpenBlock(image, start, kSorBlockDataPts, data.Name, log).reader;
  data.TotalPointCount = in.I32();
  const std::int64_t tracesInFile = in.U16();
  const std::int64_t listStart = in.Position();
  // Counts that disagree with the samples the block holds are damage; every sample it holds is
  // read then, so that no point the file holds is left out of the trace or its save.
  if (!ReadTraces(in, tracesInFile, true, record) && end == SorBlockEnd::kImageEnd) {
    NoteDamage(record, kSorBlockDataPts);
    for (auto& trace : data.Traces) trace = SorTraceData{};
    record.Source.SamplesCut = 0;
    in.Seek(listStart);
    ReadTraces(in, tracesInFile, false, record);
  }
  std::int64_t held = 0;
  for (int t = 0; t < data.TraceCount; ++t) held += data.Traces[t].PointCount;
  if (held != static_cast<std::uint32_t>(data.TotalPointCount) && record.Source.SamplesCut == 0) {
    NoteDamage(record, kSorBlockDataPts);
  }
  return in.Position();
}

std::int64_t ParseUserName(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* /*log*/, SorBlockEnd /*end*/) {
  if (BeyondImage(image, start)) return 0;
  auto& user = record.UserName;
  user = SorUserName{};
  SetSorText(user.Name, kSorBlockUserName);
  ByteReader in(image, start);
  in.Skip(static_cast<std::int64_t>(kSorBlockUserName.size()) + 1);
  user.UserVer = in.I32();
  user.Magic = in.I32();
  // Groups the version or the map leave unread are read over: a version-200 block written by this
  // system carries the later groups too.
  if (user.Magic != kSorUserMagic || user.UserVer < kSorUserVerMin) return std::max(in.Position(), in.Length());
  user.ReflAdjust = in.I32();
  if (user.UserVer < kSorUserVerGroup201 || MappedSize(record.Map, kSorBlockUserName) < kUserGroup201MinSize) {
    return std::max(in.Position(), in.Length());
  }
  user.T = in.I32();
  user.Amp = in.I32();
  user.Count = in.I32();
  for (auto& value : user.Reserved1) value = in.I32();
  user.BackscatterMode = in.I32();
  const std::int32_t cursorA = in.I32();
  const std::int32_t cursorB = in.I32();
  if (user.UserVer >= kSorUserVerCursors) {
    user.StoredCursorA = cursorA;
    user.StoredCursorB = cursorB;
  }
  user.DistanceCorrection = in.I32();
  for (auto& value : user.Reserved2) value = in.I32();
  if (user.UserVer >= kSorUserVerGroup202) {
    user.StoredLossCount = in.I32();
    user.StoredLaunchLevel = in.I32();
    for (auto& value : user.EventLossTable) value = in.I32();
  }
  return in.Position();
}

std::int64_t ParseVendorParams(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd /*end*/) {
  if (BeyondImage(image, start)) return 0;
  auto& vendor = record.NorvalexParams;
  ByteReader in = OpenBlock(image, start, kSorBlockVendor, vendor.Name, log).reader;
  in.Text(vendor.JobID, kSorTextCapacity);
  in.Text(vendor.Customer, kSorTextCapacity);
  return in.Position();
}

std::int64_t ParseChecksum(SorImage image, std::int64_t start, SorRecord& record, SorTextLog* log, SorBlockEnd /*end*/) {
  if (BeyondImage(image, start)) return 0;
  ByteReader in = OpenBlock(image, start, kSorBlockCksum, record.Cksum.Name, log).reader;
  record.Cksum.Checksum = in.U16();
  return in.Position();
}
