// What the panes show of each real file against the file's own bytes. The bytes are read here by a
// small reader that follows the map alone (each block where the sizes of the entries before it place
// it), apart from the program's reader: a field the program takes from the wrong place shows here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "document/otdr_doc.h"
#include "panes/event_table_cells.h"
#include "panes/fiber_info_text.h"
#include "panes/parameters_text.h"
#include "recording_message_sink.h"
#include "sample_files.h"
#include "shown_trace.h"
#include "sor/sor_crc.h"
#include "sor_image_builder.h"
#include "temp_dir.h"
#include "vocabulary/length_unit.h"
#include "vocabulary/text_rows.h"
#include "vocabulary/text_table.h"

namespace {

using lumivane::test::Bytes;

// Labels of the lines compared.
constexpr LangRow kRowWavelength = 90;    // "Wavelength : "
constexpr LangRow kRowTotalLength = 69;   // "Total Length:"
constexpr LangRow kRowTotalLoss = 70;     // "Total Loss:"
constexpr LangRow kRowTotalAttn = 71;     // "Total Attn.:"
constexpr LangRow kRowTotalOrl = 251;     // "Total ORL:"

// The relative rounding of a single-precision value, twice over.
constexpr double kFloatRounding = 2.0 / (1 << 23);

// Kilometres one unit of time of flight (100 ps, one way) covers in vacuum.
constexpr double kKmPerTimeUnit = 299792.458e-10;

std::uint32_t Le(const Bytes& b, std::size_t at, int width) {
  std::uint32_t value = 0;
  for (int i = 0; i < width; ++i) value |= static_cast<std::uint32_t>(b.at(at + static_cast<std::size_t>(i))) << (8 * i);
  return value;
}
std::int32_t I32(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(Le(b, at, 4)); }
std::int16_t I16(const Bytes& b, std::size_t at) { return static_cast<std::int16_t>(Le(b, at, 2)); }

/// Where the map places the body of the first entry named `name`, identifier included.
std::optional<std::size_t> MappedBlock(const Bytes& b, std::string_view name) {
  std::size_t p = 4;  // "Map\0"
  const std::size_t mapSize = Le(b, p + 2, 4);
  p += 8;
  std::size_t offset = mapSize;
  while (p < mapSize) {
    std::string entry;
    while (b.at(p) != 0) entry += static_cast<char>(b.at(p++));
    const std::size_t size = Le(b, p + 3, 4);
    p += 7;
    if (entry == name) return offset;
    offset += size;
  }
  return std::nullopt;
}

struct StoredEvent {
  std::int32_t time;
  std::int16_t loss;
  std::int32_t reflectance;
  char type;  // the code's first character: reflective or not
  char code;  // its second: how the event was found, or the end
  std::int32_t markers[5];
};

/// The values of a revision-2 file, as its bytes hold them.
struct StoredValues {
  double wavelengthNm = 0.0;
  double groupIndex = 0.0;
  std::uint32_t points = 0;
  std::vector<StoredEvent> events;
  std::int32_t linkLoss = 0;
  std::int32_t marker1 = 0;
  std::int32_t marker2 = 0;
  std::uint16_t orl = 0;

  double Km(std::int32_t time) const { return time * kKmPerTimeUnit / groupIndex; }
};

StoredValues ReadStored(const Bytes& b) {
  StoredValues v;
  const std::size_t fxd = *MappedBlock(b, "FxdParams") + 10;
  const std::int16_t wavelength = I16(b, fxd + 6);
  v.wavelengthNm = wavelength < 2000 ? wavelength : wavelength / 10.0;
  const std::size_t widths = Le(b, fxd + 16, 2);
  v.groupIndex = Le(b, fxd + 18 + 10 * widths, 4) / 100000.0;
  const std::size_t data = *MappedBlock(b, "DataPts") + 8;
  v.points = Le(b, data + 6, 4);
  std::size_t p = *MappedBlock(b, "KeyEvents") + 10;
  const std::size_t count = Le(b, p, 2);
  p += 2;
  for (std::size_t k = 0; k < count; ++k) {
    StoredEvent e{I32(b, p + 2), I16(b, p + 8), I32(b, p + 10), static_cast<char>(b.at(p + 14)), static_cast<char>(b.at(p + 15)), {}};
    for (int m = 0; m < 5; ++m) e.markers[m] = I32(b, p + 22 + 4 * static_cast<std::size_t>(m));
    p += 42;
    while (b.at(p) != 0) ++p;
    ++p;
    v.events.push_back(e);
  }
  v.linkLoss = I32(b, p);
  v.marker1 = I32(b, p + 4);
  v.marker2 = I32(b, p + 8);
  v.orl = static_cast<std::uint16_t>(Le(b, p + 12, 2));
  return v;
}

/// The number a shown text holds (after blanks, before its unit), or nothing where it shows none.
std::optional<double> Number(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  return value;
}

/// Expects `shown` to show `stored` to the decimals it shows (`step` its last place), the program's
/// single-precision values allowed their rounding, or, where the file holds no value, no number at all.
void ExpectShows(const std::string& what, const std::string& shown, std::optional<double> stored, double step) {
  const std::optional<double> number = Number(shown);
  if (!stored) {
    EXPECT_EQ(number, std::nullopt) << what << " shows \"" << shown << "\" where the file holds none";
    return;
  }
  ASSERT_TRUE(number.has_value()) << what << " shows \"" << shown << "\", the file holds " << *stored;
  EXPECT_NEAR(*number, *stored, step * 0.5 + std::abs(*stored) * kFloatRounding) << what << " shows \"" << shown << "\"";
}

bool NotMeasured(std::int32_t reflectance) {
  return reflectance == 0 || reflectance == INT32_MIN || reflectance == INT32_MIN + 1;
}

const std::string& ValueOf(const PaneLines& lines, LangRow row) {
  static const std::string none;
  for (const PaneLine& line : lines) {
    if (line.label == g_CurrentStrings[row]) return line.value;
  }
  ADD_FAILURE() << "no line " << g_CurrentStrings[row];
  return none;
}

TEST(BytesShownInterop, ParametersTotalsAndEventsShowWhatTheBytesHold) {
  SKIP_WITHOUT_SAMPLES();
  InitLanguageTable();
  SelectLanguage(LanguageColumn::English);
  ResetLengthUnit();
  lumivane::test::TempDir dir;
  lumivane::test::RecordingMessageSink sink;
  const lumivane::ScopedMessageSink scoped(sink);
  lumivane::test::ForEachSampleFile([&](const lumivane::test::SampleFile& file) {
    if (!IsSorV2(file.bytes)) return;
    // Every file opens as File Open opens it, without a message.
    const auto doc = std::make_unique<COtdrDoc>();
    const std::vector<std::string> messages = lumivane::test::OpenShown(*doc, dir.WriteFile(file.name, file.bytes), sink);
    if (!messages.empty()) {
      ADD_FAILURE() << messages.front();
      return;
    }
    const StoredValues stored = ReadStored(file.bytes);
    const LengthUnit& km = kLengthUnits[0];

    ExpectShows("Wavelength", ValueOf(ParametersLines(*doc, km), kRowWavelength), stored.wavelengthNm, 0.1);
    EXPECT_EQ(doc->m_nPointCount, static_cast<std::int32_t>(stored.points)) << "samples";

    const PaneLines totals = FiberInfoLines(*doc, km);
    const double length = stored.Km(stored.marker2) - stored.Km(stored.marker1);
    const auto linkLoss = stored.linkLoss != 0 ? std::optional<double>(stored.linkLoss / 1000.0) : std::nullopt;
    ExpectShows("Total Length", ValueOf(totals, kRowTotalLength), length, 1e-5);
    ExpectShows("Total Loss", ValueOf(totals, kRowTotalLoss), linkLoss, 1e-3);
    if (linkLoss) ExpectShows("Total Attn.", ValueOf(totals, kRowTotalAttn), *linkLoss / length, 1e-3);
    ExpectShows("Total ORL", ValueOf(totals, kRowTotalOrl),
                stored.orl != 0 ? std::optional<double>(stored.orl / 1000.0) : std::nullopt, 1e-3);

    const EventTableView table = ComputeEventTable(*doc, 1.0);
    if (table.rows.size() != stored.events.size()) {
      ADD_FAILURE() << table.rows.size() << " rows shown, the file holds " << stored.events.size() << " events";
      return;
    }
    for (std::size_t k = 0; k < stored.events.size(); ++k) {
      SCOPED_TRACE("event " + std::to_string(k + 1));
      const StoredEvent& e = stored.events[k];
      const auto& cells = table.rows.at(k).texts;
      ExpectShows("Location", cells[kColLocation], stored.Km(e.time), 1e-5);
      const bool reflective = e.type == '1' || e.type == '2';
      const auto reflectance = reflective && !NotMeasured(e.reflectance)
                                   ? std::optional<double>(-std::abs(e.reflectance) / 1000.0)
                                   : std::nullopt;
      ExpectShows("Reflectance", cells[kColReflectance], reflectance, 1e-3);
      // A launch (at the zero or in front of it) and an end have no insertion loss of their own; 0 is
      // not measured.
      const bool launch = k == 0 && e.time <= 0;
      const bool end = e.code == 'E' || e.code == 'D';
      const auto loss = launch || end || e.loss == 0 ? std::nullopt : std::optional<double>(e.loss / 1000.0);
      ExpectShows("Loss", cells[kColInsertionLoss], loss, 1e-3);
      const SorKeyEvent& read = doc->m_SorRecord.KeyEvents.Events.at(k);
      for (int m = 0; m < 5; ++m) EXPECT_EQ(read.MarkerLocations[m], e.markers[m]) << "marker location " << m;
    }
  });
}

}  // namespace
