/*
 * Tests that the report page helpers turn one trace record into the strings and positions the
 * printed report shows. The fixture fills a SorRecord, its fibre parameters and a measure date,
 * and Lines passes them to TraceInfoLines with a display unit, that unit's factor from kilometres,
 * and the link-map flag. Other tests call the helpers directly: the average time and fibre type
 * tables, the event rows of each page, the table headings, the totals line, the caption, the
 * footer and the logo place.
 */
#include "reports/report_page_texts.h"

#include <gtest/gtest.h>

#include <memory>

#include "measure/pass_fail_check.h"
#include "sor/sor_text.h"
#include "vocabulary/text_table.h"

namespace {

class ReportTextsTest : public ::testing::Test {
 protected:
  ReportTextsTest() {
    // The expected strings below are those of language 0, so the table is loaded and that language
    // selected before any text is built.
    InitLanguageTable();
    SelectLanguage(0);
    record_ = std::make_unique<SorRecord>();
    fibre_ = FibreParamsRecord{};
    fibre_.Range = 20.0f;
    fibre_.PulseWidth = 100;
    fibre_.Wavelength = 1550;
    fibre_.WavelengthTenths = 15500;
    fibre_.GroupIndex = 1.4682f;
    fibre_.Backscatter = -81.0f;
    fibre_.AveragingTime = 30;
    fibre_.EndThreshold = 3.0f;
    fibre_.LossThreshold = 0.05f;
    fibre_.ReflectanceThreshold = 56.0f;
    record_->FxdParams.AcquisitionRangeDistance = 200000;
    record_->GenParams.FiberType = 652;
    SetSorText(record_->GenParams.CableId, std::string_view("CAB-7"));
  }

  // Defaults give kilometres, factor 1 and no link map; the path is printed as its file name only,
  // "a.sor".
  std::array<std::string, 21> Lines(std::string_view unit = "km", double factor = 1.0, bool linkMap = false) const {
    return TraceInfoLines({*record_, date_, fibre_, "/data/run/a.sor", unit, factor, linkMap, "OTDR-9"});
  }

  std::unique_ptr<SorRecord> record_;
  // Traced by the date line: these read as seconds 5, minutes 4, hours 3, day 1, month 2, year
  // 2024, printed "01-02-2024   03:04:05".
  TraceDateTime date_{5, 4, 3, 2, 1, 2024};
  FibreParamsRecord fibre_{};
};

TEST_F(ReportTextsTest, TraceInformationLinesReadAsTheReportPrintsThem) {
  const auto lines = Lines();
  EXPECT_EQ(lines[0], "File : a.sor");
  EXPECT_EQ(lines[1], "Cable ID : CAB-7");
  EXPECT_EQ(lines[4], "Range :   20.0 km");
  EXPECT_EQ(lines[5], "IOR :   1.46820");
  EXPECT_EQ(lines[7], "Measure Date : 01-02-2024   03:04:05");
  EXPECT_EQ(lines[10], "Fiber Type : Conventional Singlemode Fiber");
  EXPECT_EQ(lines[11], "PulseWidth :    100 ns");
  EXPECT_EQ(lines[16], "");
  EXPECT_EQ(lines[17], "Device : OTDR-9");
  EXPECT_EQ(lines[18], "Wavelength :   1550 nm");
  EXPECT_EQ(lines[19], "Average Time :  00:00:30");
  EXPECT_EQ(lines[20], "Refl. Threshold : -56.00 dB");
}

TEST_F(ReportTextsTest, RangeIsShownInTheDisplayUnitAndAutoWhenZero) {
  // The 20 km range times 3.280839895 is 65.6168, printed to one decimal as 65.6 kft.
  EXPECT_EQ(Lines("kft", 3.280839895)[4], "Range :   65.6 kft");
  fibre_.Range = 0;
  // A zero range prints "Auto" whatever the unit.
  EXPECT_EQ(Lines("mi", 0.62137119)[4], "Range : Auto");
}

TEST_F(ReportTextsTest, NegativeReflectanceThresholdKeepsOneMinus) {
  // A threshold stored as +56 or -56 prints the same single minus sign.
  fibre_.ReflectanceThreshold = -56.0f;
  EXPECT_EQ(Lines()[20], "Refl. Threshold : -56.00 dB");
}

TEST_F(ReportTextsTest, LinkMapShowsPulseWidthAutoAndLongHeadersAreCut) {
  SetSorText(record_->GenParams.Operator, std::string(150, 'o'));
  // With the link map on, the pulse width prints "Auto"; the 150-character operator is cut to 100.
  const auto lines = Lines("km", 1.0, true);
  EXPECT_EQ(lines[11], "PulseWidth : Auto");
  EXPECT_EQ(lines[3], "Operator : " + std::string(100, 'o'));
  // HeaderText encodes UTF-16 as UTF-8: the one code unit of "é" becomes two bytes.
  EXPECT_EQ(HeaderText(u"Caf\u00e9"), "Caf\xc3\xa9");
}

TEST_F(ReportTextsTest, AverageTimeAndFibreTypeTables) {
  const std::pair<int, std::string> times[] = {
      {0, "Unlimited"}, {59, " 00:00:59"}, {7200, " 02:00:00"}, {7201, " -----"}, {-1, " -----"}, {3725, " 01:02:05"}};
  // Zero is unlimited; 3725 seconds is 1 h 2 min 5 s; 7200 is the last value shown, and anything
  // above it or negative prints dashes.
  for (const auto& [seconds, text] : times) EXPECT_EQ(ReportAverageTime(seconds), text) << seconds;
  EXPECT_EQ(FibreTypeText(651), "Multi-Mode Fiber");
  EXPECT_EQ(FibreTypeText(655), "Non-Zero Dispersion Shifted Singlemode Fiber");
  // A fibre type code without a name prints an empty string.
  EXPECT_EQ(FibreTypeText(654), "");
  EXPECT_EQ(FibreTypeText(0), "");
}

TEST_F(ReportTextsTest, InformationColumnsSitAt50_282_514AndColumnOneEndsTheBlock) {
  int y = -80;
  int ruleY = 0;
  const auto placed = PlaceTraceInfo(Lines(), y, ruleY);
  ASSERT_EQ(placed.size(), 21u);
  EXPECT_EQ(placed[0].x, 50);
  EXPECT_EQ(placed[7].x, 282);
  EXPECT_EQ(placed[14].x, 514);
  // The first row sits 3 below the given y of -80, and rows are 15 apart.
  EXPECT_EQ(placed[0].y, -83);
  EXPECT_EQ(placed[6].y, -83 - 6 * 15);
  // Seven rows fill a column; the rule lies one row spacing below column one's last row, and y
  // moves 9 below the rule.
  EXPECT_EQ(ruleY, -83 - 7 * 15);
  EXPECT_EQ(y, ruleY - 9);
}

TEST_F(ReportTextsTest, TotalsLineWithAndWithoutLinkData) {
  // A zero second value prints length and loss as dashes while range and ORL still print.
  LinkSummaryRecord summary{25.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  auto line = TotalsLine(summary, 32.5f, "km", 1.0, PassFailThresholds{});
  ASSERT_EQ(line.size(), 5u);
  EXPECT_EQ(line[0].text, "Range:25.00000  km");
  EXPECT_EQ(line[1].text, "Total Length:---.---");
  EXPECT_EQ(line[2].text, "Total Loss:---.---");
  EXPECT_EQ(line[3].text, "Total Attn.:-.--- dB/km");
  EXPECT_EQ(line[4].text, "Total ORL:32.500 dB");
  EXPECT_TRUE(line[4].alignRight);
  const std::array<int, 5> xs{50, 209, 353, 493, 737};
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(line[i].x, xs[i]);

  summary = {25.0f, 20.0f, 5.0f, 0.0f, 0.25f};
  line = TotalsLine(summary, 32.5f, "kft", 3.280839895, PassFailThresholds{});
  EXPECT_EQ(line[1].text, "Total Length:65.61680 kft");
  EXPECT_EQ(line[2].text, "Total Loss:5.000 dB");
  // 0.25 dB/km divided by 3.280839895 gives 0.0762, printed as 0.076 dB/kft.
  EXPECT_EQ(line[3].text, "Total Attn.:0.076 dB/kft");
}

TEST(ReportEventPages, RowsOfEachPage) {
  struct Case {
    int page, count, first, expectFirst, expectCount;
  };
  // Page 1 holds `first` rows, each later page 64: with 200 events and 19 first, page 4 starts at
  // 19+64+64 = 147 and holds 200-147 = 53.
  const Case cases[] = {
      {1, 19, 19, 0, 19}, {2, 19, 19, 19, 0},  {1, 20, 19, 0, 19},  {2, 20, 19, 19, 1},   {2, 83, 19, 19, 64},
      {3, 83, 19, 83, 0}, {2, 84, 19, 19, 64}, {3, 84, 19, 83, 1},  {3, 200, 19, 83, 64}, {4, 200, 19, 147, 53},
      {1, 0, 19, 0, 0},   {1, 70, 64, 0, 64},  {2, 70, 64, 64, 6},
  };
  for (const Case& c : cases) {
    const RowSpan span = EventRowsOfPage(c.page, c.count, c.first);
    EXPECT_EQ(span.first, c.expectFirst) << c.page << "/" << c.count;
    EXPECT_EQ(span.count, c.expectCount) << c.page << "/" << c.count;
  }
}

TEST_F(ReportTextsTest, HeadingsCarryTheUnitAndStartAtTheirColumns) {
  const auto headings = EventTableHeadings("kft");
  ASSERT_EQ(headings.size(), 11u);
  EXPECT_EQ(headings[2].text, "Location[kft]");
  EXPECT_EQ(headings[2].x, 162);
  EXPECT_EQ(headings[5].text, "Attn.[dB/kft]");
  EXPECT_EQ(headings[7].text, "Dist.Prev.[kft]");
  EXPECT_EQ(headings[9].text, "Loss Prev.[dB]");
  EXPECT_EQ(headings[10].x, 700);
}

TEST_F(ReportTextsTest, CaptionFooterAndLogo) {
  EXPECT_EQ(GraphCaption(2.5, 5.0, "km", 1.0), "Trace  2.500 km/Div  5.000 dB/Div");
  EXPECT_EQ(FooterPageText("2026-01-02 03:04:05", 2, 4), "2026-01-02 03:04:05   2/4");
  const LogoPlace wide = ReportLogoPlace(480, 150);
  EXPECT_EQ(wide.left, 489);
  EXPECT_EQ(wide.width, 240);
  EXPECT_EQ(wide.top, -15);
  EXPECT_EQ(wide.height, 50);
  // A logo twice as wide still gets width 240.
  EXPECT_EQ(ReportLogoPlace(960, 150).width, 240);
  EXPECT_EQ(ReportLogoPlace(200, 90).left, 629);
  for (const auto& [path, ok] : std::initializer_list<std::pair<std::string_view, bool>>{
           {"logo.bmp", true}, {"logo.BMP", true}, {"logo.Bmp", true}, {"logo.bMp", false}, {"logo.png", false}, {"mp", false}}) {
    EXPECT_EQ(IsReportLogoPath(path), ok) << path;
  }
}

}  // namespace
