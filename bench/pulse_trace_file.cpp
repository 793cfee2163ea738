/*
 * Builds trace-file images for the benchmarks. PulseTraceRecord fills a record from the synthetic
 * bench link: header fields, one key event per step, per reflection and for the fibre end, and the
 * samples. PulseTraceImage assembles that record into bytes. WithForeignChecksum rewrites only the
 * final two bytes. ManyBlocksImage takes the blocks of the largest pulse image and writes them
 * behind a hand-built map, padded with filler blocks to a requested size.
 */
#include "pulse_trace_file.h"

#include <algorithm>
#include <cmath>

#include "sor/sor_crc.h"
#include "sor/sor_format.h"
#include "sor/sor_map_layout.h"
#include "sor/sor_text.h"
#include "sor/sor_writer.h"
#include "bench_link.h"
#include "analysis/synthetic_trace.h"

namespace {

// The event is numbered by bumping KeyEventCount. Its time of flight turns distance into a sample
// index (distanceKm / spacingKm; 1.5 km at 0.0005 km is sample 3000), then multiplies by
// dataSpacing and divides by the same 10000 that scaled it. Only codes beginning with '1' get a
// reflectance.
void AddKeyEvent(SorRecord& r, double distanceKm, const char16_t* code, int spliceLossMilliDb, int dataSpacing,
                 double spacingKm) {
  SorKeyEvent& e = r.KeyEvents.Events.emplace_back();
  e.EventNumber = static_cast<std::int16_t>(++r.KeyEvents.KeyEventCount);
  e.TimeOfFlight = static_cast<std::int32_t>(std::lround(distanceKm / spacingKm * dataSpacing / 10000.0));
  e.Slope = 200;
  e.SpliceLoss = static_cast<std::int16_t>(spliceLossMilliDb);
  e.Reflectance = code[0] == u'1' ? -45000 : 0;
  SetSorText(e.EventCode, code);
  SetSorText(e.LossTechnique, u"LS");
}

}  // namespace

std::unique_ptr<SorRecord> PulseTraceRecord(int points) {
  // The clamp turns zero or negative counts into a one-sample trace and caps larger ones at
  // kSorMaxSamples.
  const SyntheticTraceSpec spec = BenchLink(std::clamp(points, 1, kSorMaxSamples));
  const std::vector<TracePoint> trace = MakeSyntheticTrace(spec);
  // Scaled by 10000 into the integer the record stores; AddKeyEvent and AcquisitionRange divide by
  // 10000 again.
  const int dataSpacing = MakeSyntheticParams(spec).dataSpacing * 10000;

  auto r = std::make_unique<SorRecord>();
  SetSorText(r->GenParams.LanguageCode, u"EN");
  SetSorText(r->GenParams.CableId, u"Cable 12 / Tray 4");
  SetSorText(r->GenParams.FiberId, u"Fibre 7");
  r->GenParams.FiberType = 652;
  r->GenParams.NominalWavelength = 1550;
  SetSorText(r->GenParams.OriginatingLocation, u"Exchange A");
  SetSorText(r->GenParams.TerminatingLocation, u"Cabinet B");
  SetSorText(r->GenParams.CurrentDataFlag, u"BC");
  SetSorText(r->GenParams.Operator, u"Night shift");
  SetSorText(r->GenParams.Comment, u"Acceptance test, span A to B");
  SetSorText(r->SupParams.SupplierName, u"Bench");
  SetSorText(r->SupParams.MainframeId, u"OTDR-1");
  SetSorText(r->SupParams.SoftwareRevision, u"1.0");
  r->FxdParams.DateTime = 1700000000;
  SetSorText(r->FxdParams.DistanceUnits, u"mt");
  r->FxdParams.ActualWavelength = 15500;
  r->FxdParams.PulseWidthCount = 1;
  r->FxdParams.PulseWidths[0] = static_cast<std::int16_t>(spec.pulseWidthNs);
  r->FxdParams.DataSpacing[0] = dataSpacing;
  r->FxdParams.DataPointCounts[0] = spec.pointCount;
  r->FxdParams.GroupIndex = 146800;
  r->FxdParams.Backscatter = -800;
  r->FxdParams.AverageCount = 4096;
  r->FxdParams.AveragingTime = 300;
  // The trace's length in the same units as a key event's time of flight: point count times
  // spacing over 10000.
  r->FxdParams.AcquisitionRange = static_cast<std::int32_t>(std::lround(spec.pointCount * dataSpacing / 10000.0));
  r->FxdParams.LossThreshold = 200;
  r->FxdParams.ReflectanceThreshold = 52000;
  r->FxdParams.EndOfFibreThreshold = 3000;
  SetSorText(r->FxdParams.TraceType, u"ST");

  for (const SyntheticStep& s : spec.steps) {
    AddKeyEvent(*r, s.distanceKm, u"0F9999", static_cast<int>(s.lossDb * 1000), dataSpacing, spec.spacingKm);
  }
  for (const SyntheticReflection& s : spec.reflections) {
    AddKeyEvent(*r, s.distanceKm, u"1F9999", static_cast<int>(s.lossDb * 1000), dataSpacing, spec.spacingKm);
  }
  AddKeyEvent(*r, spec.fibreEndKm, u"1E9999", 0, dataSpacing, spec.spacingKm);
  // Events were added steps first, then reflections, then the end, so they are sorted by time of
  // flight and renumbered from 1 to match that order.
  std::sort(r->KeyEvents.Events.begin(), r->KeyEvents.Events.end(),
            [](const SorKeyEvent& a, const SorKeyEvent& b) { return a.TimeOfFlight < b.TimeOfFlight; });
  for (int k = 0; k < r->KeyEvents.KeyEventCount; ++k) r->KeyEvents.Events[k].EventNumber = static_cast<std::int16_t>(k + 1);

  SorTraceData& data = r->DataPts.Traces[0];
  r->DataPts.TotalPointCount = spec.pointCount;
  r->DataPts.TraceCount = 1;
  data.PointCount = spec.pointCount;
  data.ScaleFactor = 1000;
  data.Samples.resize(static_cast<std::size_t>(spec.pointCount));
  for (int i = 0; i < spec.pointCount; ++i) {
    // Levels are in dB below zero, stored negated in thousandths to suit ScaleFactor 1000: a level
    // of -12.345 dB becomes 12345.
    data.Samples[i] = static_cast<std::uint16_t>(std::lround(-trace[static_cast<std::size_t>(i)].level * 1000.0));
  }
  return r;
}

std::vector<std::uint8_t> PulseTraceImage(int points) {
  std::vector<std::uint8_t> image;
  AssembleSorImage(*PulseTraceRecord(points), image);
  return image;
}

std::vector<std::uint8_t> WithForeignChecksum(std::vector<std::uint8_t> image) {
  // The image must hold at least two bytes; the last two are the stored checksum and are excluded
  // from both CRCs.
  const std::size_t n = image.size();
  // CRC from 0 over the same bytes: the register's start value enters linearly, so the
  // difference to the standard CRC is the CRC of the 0xFFFF start over n - 2 zero bytes.
  const std::vector<std::uint8_t> zeros(n - 2, 0);
  const auto fromZero = static_cast<std::uint16_t>(SorCrc16(image.data(), n - 2) ^ SorCrc16(zeros.data(), n - 2));
  // Stored low byte first.
  image[n - 2] = static_cast<std::uint8_t>(fromZero & 0xFF);
  image[n - 1] = static_cast<std::uint8_t>(fromZero >> 8);
  return image;
}

std::vector<std::uint8_t> ManyBlocksImage(int blocks, int bytes, const std::vector<MapDamage>& damages) {
  struct Block {
    std::string name;
    std::uint16_t revision;
    std::vector<std::uint8_t> body;
  };
  const std::vector<std::uint8_t> pulse = PulseTraceImage(kSorMaxSamples);
  const SorMapLayout layout = ReadSorMapLayout(pulse);
  std::vector<Block> list;
  for (const SorMappedBlock& block : layout.blocks) {
    if (block.name == kSorBlockCksum) continue;
    list.push_back({std::string(block.name), block.revision,
                    std::vector<std::uint8_t>(pulse.begin() + block.offset, pulse.begin() + block.offset + block.size)});
  }
  const auto own = static_cast<int>(list.size());
  // Filler blocks stop at blocks - 1 so that the checksum block makes the total.
  for (int i = own; i < blocks - 1; ++i) list.push_back({"Blk" + std::to_string(10000 + i), 200, {}});
  const auto put = [](std::vector<std::uint8_t>& out, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  // The 12 header bytes are "Map" with its zero byte (4), revision (2), map size (4) and entry
  // count (2). The checksum entry is "Cksum" with its zero byte (6) plus 2 plus 4. Each other
  // entry takes its name, a zero byte and 6 bytes. The checksum block itself is its name (6) and
  // the CRC (2).
  std::size_t mapSize = 12 + 12;  // header, and the checksum block's entry
  std::size_t filled = 8;         // the checksum block
  for (const Block& block : list) {
    mapSize += block.name.size() + 7;
    filled += block.body.size();
  }
  // Other makers' blocks share what is left, each its name and then bytes of its own.
  const std::size_t others = list.size() - static_cast<std::size_t>(own);
  const std::size_t left = static_cast<std::size_t>(bytes) - mapSize - filled;
  for (std::size_t i = 0; i < others; ++i) {
    Block& block = list[static_cast<std::size_t>(own) + i];
    block.body.assign(block.name.begin(), block.name.end());
    block.body.push_back(0);
    // Each filler body is its name, a zero byte, then pad bytes of value i * 7 up to its share.
    // The first left % others blocks take one extra byte: 10 bytes over 3 blocks gives 4, 3 and 3.
    block.body.resize(left / others + (i < left % others ? 1 : 0), static_cast<std::uint8_t>(i * 7));
  }
  std::vector<std::uint32_t> sizes;
  for (const Block& block : list) sizes.push_back(static_cast<std::uint32_t>(block.body.size()));
  for (const MapDamage& damage : damages) {
    // `entry` indexes the map's entries in list order. A change of 0 overwrites the body's first
    // byte, where a filler block's name starts; any other change alters only the listed size, so
    // the body is still written whole and the blocks after it sit where the map does not say.
    if (damage.sizeChange == 0) list[static_cast<std::size_t>(damage.entry)].body.front() = '#';
    sizes[static_cast<std::size_t>(damage.entry)] += static_cast<std::uint32_t>(damage.sizeChange);
  }
  std::vector<std::uint8_t> image{'M', 'a', 'p', 0};
  put(image, 200, 2);
  put(image, static_cast<std::uint32_t>(mapSize), 4);
  // The count includes the map's own entry and the checksum block.
  put(image, static_cast<std::uint32_t>(list.size() + 2), 2);
  for (std::size_t k = 0; k < list.size(); ++k) {
    image.insert(image.end(), list[k].name.begin(), list[k].name.end());
    image.push_back(0);
    put(image, list[k].revision, 2);
    put(image, sizes[k], 4);
  }
  // Length 6 keeps the terminating zero byte.
  constexpr std::string_view kChecksumName("Cksum", 6);  // with its zero byte
  image.insert(image.end(), kChecksumName.begin(), kChecksumName.end());
  put(image, 200, 2);
  put(image, 8, 4);
  for (const Block& block : list) image.insert(image.end(), block.body.begin(), block.body.end());
  image.insert(image.end(), kChecksumName.begin(), kChecksumName.end());
  // The CRC covers every byte before it, the checksum block's name included, and is put low byte
  // first.
  put(image, SorCrc16(image.data(), image.size()), 2);
  return image;
}

// Integer division by 1000: 80000 gives "80k", 10500 gives "10k", and anything under 1000 gives
// "0k".
std::string PointsLabel(int points) { return std::to_string(points / 1000) + "k"; }
