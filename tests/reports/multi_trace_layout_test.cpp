/*
 * Checks the pure layout functions of the multi-trace report. For choices 0 to 3 (2, 4, 6 or 8
 * cells a page) they give the cell size, font height and origins, then the page count and each
 * page's trace slots. They also give the number of event cells a trace needs, where a cell marker
 * and its label go, and which glyph a cell event gets. Each test passes inputs straight in and
 * compares the values that come back.
 */
#include "reports/multi_trace_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The right page edge passed to every layout call.
constexpr int kRight = 797;

struct LayoutCase {
  int perPageIndex;
  int width;
  int height;
  int font;
  std::vector<CellOrigin> origins;
};

TEST(MultiTraceLayout, CellSizesAndOriginsForEachChoice) {
  // Origins are page coordinates with y going negative down the page; choices 1 to 3 use two
  // columns at x 40 and 399.
  const std::vector<LayoutCase> cases{
      {0, 697, 350, 8, {{40, -83}, {40, -583}}},
      {1, 348, 350, 7, {{40, -83}, {399, -83}, {40, -583}, {399, -583}}},
      {2, 348, 175, 7, {{40, -83}, {399, -83}, {40, -413}, {399, -413}, {40, -763}, {399, -763}}},
      {3, 348, 129, 7,
       {{40, -83}, {399, -83}, {40, -333}, {399, -333}, {40, -583}, {399, -583}, {40, -833}, {399, -833}}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.perPageIndex);
    const CellLayout layout = MultiTraceCellLayout(c.perPageIndex, kRight);
    EXPECT_EQ(layout.width, c.width);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.fontHeight, c.font);
    EXPECT_EQ(layout.origins, c.origins);
    // CellsPerPage must agree with the number of origins that the layout returns for the same
    // choice.
    EXPECT_EQ(CellsPerPage(c.perPageIndex), static_cast<int>(c.origins.size()));
  }
}

TEST(MultiTraceLayout, ChoiceOutsideTheFourHasNoCellsAndKeepsThePresetPageCount) {
  for (int index : {-1, 4}) {
    SCOPED_TRACE(index);
    EXPECT_TRUE(MultiTraceCellLayout(index, kRight).origins.empty());
    // An invalid choice keeps the preset count passed as the third argument instead of dividing by
    // its zero cells.
    EXPECT_EQ(MultiTracePageCount(3, index, 1), 1);  // no division by a zero cell count
    const SlotRange none = SlotsOfPage(1, index, 3);
    EXPECT_EQ(none.end - none.first, 0);
  }
}

TEST(MultiTraceLayout, PageCountAndTheTracesOfEachPage) {
  struct Case {
    int traces, perPageIndex, pages;
    std::vector<std::pair<int, int>> slotsByPage;
  };
  // Pages are the trace count divided by cells per page, rounded up, with at least one page. So 0
  // traces still give one empty page, and 9 traces at 8 per page give two pages, the second
  // holding only slot 8.
  const std::vector<Case> cases{
      {0, 0, 1, {{0, 0}}},
      {1, 0, 1, {{0, 1}}},
      {2, 0, 1, {{0, 2}}},
      {3, 0, 2, {{0, 2}, {2, 3}}},
      {4, 0, 2, {{0, 2}, {2, 4}}},
      {3, 1, 1, {{0, 3}}},
      {4, 1, 1, {{0, 4}}},
      {4, 2, 1, {{0, 4}}},
      {4, 3, 1, {{0, 4}}},
      {9, 3, 2, {{0, 8}, {8, 9}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.traces << " traces, choice " << c.perPageIndex);
    EXPECT_EQ(MultiTracePageCount(c.traces, c.perPageIndex, 1), c.pages);
    for (std::size_t p = 0; p < c.slotsByPage.size(); ++p) {
      // Pages are numbered from 1, and each SlotRange is half-open as [first, end).
      const SlotRange r = SlotsOfPage(static_cast<int>(p) + 1, c.perPageIndex, c.traces);
      EXPECT_EQ(r.first, c.slotsByPage[p].first);
      EXPECT_EQ(r.end, c.slotsByPage[p].second);
    }
  }
}

TEST(MultiTraceLayout, EveryTraceGetsAtLeastOneEventCell) {
  // Up to 20 events fit in one cell, and even 0 events get one: 21 events need 2 cells and 45 need
  // 3.
  const std::vector<std::pair<int, int>> cases{{0, 1}, {1, 1}, {20, 1}, {21, 2}, {25, 2}, {45, 3}};
  for (const auto& [events, cells] : cases) EXPECT_EQ(EventCellsFor(events), cells) << events;
}

TEST(MultiTraceLayout, MarkersOnTheCellEdgesAndCloseTogether) {
  // Cell at x 40, 348 wide, graph 175 high with its bottom at -300; one unit per sample.
  using Kind = CellMarkerPlace::Kind;
  struct Case {
    const char* what;
    int index, other;
    bool otherActive;
    Kind kind;
    int x, labelY;
  };
  // The marker's x is 40 plus its index; index -1 and index 348 fall just outside the cell. The
  // label normally sits 167 above the graph bottom plus 5. It drops 15, to 152, only for an
  // inactive marker 30 units from the active one; at 60 units it stays.
  const std::vector<Case> cases{
      {"on the left edge", 0, 200, false, Kind::Line, 40, -300 + 167 + 5},
      {"on the other marker at the left edge", 0, 0, false, Kind::Line, 40, -300 + 167 + 5},
      {"before the left edge", -1, 200, false, Kind::BeforeLeft, 39, -300 + 167 + 5},
      {"on the last sample", 347, 100, false, Kind::Line, 387, -300 + 167 + 5},
      {"beyond the right edge", 348, 100, false, Kind::BeyondRight, 388, -300 + 167 + 5},
      {"inactive near the active one", 100, 130, true, Kind::Line, 140, -300 + 152 + 5},
      {"active near the inactive one", 130, 100, false, Kind::Line, 170, -300 + 167 + 5},
      {"inactive 60 units from the other", 100, 160, true, Kind::Line, 140, -300 + 167 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The arguments after the index, the other marker and its active flag are units per sample,
    // cell x, cell width, graph height and graph bottom.
    const CellMarkerPlace place = PlaceCellMarker(c.index, c.other, c.otherActive, 1.0, 40, 348, 175, -300);
    EXPECT_EQ(place.kind, c.kind);
    EXPECT_EQ(place.x, c.x);
    EXPECT_EQ(place.labelY, c.labelY);
  }
}

TEST(MultiTraceLayout, SplitterPictogramFollowsTheCellsOwnRowsAndModule) {
  const auto row = [](std::int32_t type, float loss) {
    EventRow r{};
    r.Type = type;
    r.SpliceLoss = loss;
    return r;
  };
  const std::vector<EventRow> rows{row(kEventLaunch, 0.0f), row(kEventReflective, 6.0f), row(kEventNonReflective, 5.0f),
                                   row(kEventNonReflective, 5.5f), row(kEventEnd, 5.8f), row(kEventReflective, 9.0f),
                                   row(kEventOutOfRange, 9.0f)};
  struct Case {
    int e;
    long module;
    ReportGlyph glyph;
  };
  // The same 6.0 dB reflective event gives a splitter under two of the modules and a reflective
  // glyph under the third, so the module takes part in the choice.
  const std::vector<Case> cases{
      {0, 3061, ReportGlyph::Start},         {1, 3061, ReportGlyph::Splitter},
      {1, 3110, ReportGlyph::Splitter},      {1, 3058, ReportGlyph::Reflective},
      {2, 3061, ReportGlyph::NonReflective},  // 5.0 dB is not above the threshold
      {3, 3061, ReportGlyph::NonReflective},  // not above the end event's loss
      {4, 3061, ReportGlyph::End},           {5, 3061, ReportGlyph::Reflective},  // after the end event
      {6, 3061, ReportGlyph::NonReflective},
  };
  for (const Case& c : cases) EXPECT_EQ(CellGlyphFor(rows, c.e, c.module), c.glyph) << c.e << " " << c.module;

  const std::vector<EventRow> noEnd{row(kEventLaunch, 0.0f), row(kEventNonReflective, 7.0f)};
  // With no end event in the rows, a 7.0 dB non-reflective event still gives a splitter.
  EXPECT_EQ(CellGlyphFor(noEnd, 1, 3056), ReportGlyph::Splitter);
}

}  // namespace
