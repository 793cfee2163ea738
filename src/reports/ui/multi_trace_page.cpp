// The pages of several traces to a page: per page the title, the logo, two to eight cells and the
// footer. A trace cell shows the trace's header texts, a small graph at 60 dB full height with the
// markers and event pictograms, and fifteen readings; an event-table cell up to 20 rows of a trace's
// events.
#include <QColor>
#include <QPainter>
#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "document/otdr_doc.h"
#include "document/trace_record.h"
#include "platform/number_format.h"
#include "platform/saturate.h"
#include "reports/batch_print_state.h"
#include "reports/multi_trace_layout.h"
#include "reports/report_graph_geometry.h"
#include "reports/report_page_texts.h"
#include "reports/ui/report_canvas.h"
#include "reports/ui/single_trace_report.h"
#include "traceview/ui/trace_painter.h"
#include "vocabulary/length_unit.h"
#include "vocabulary/text_table.h"

using lumivane::Format;
using lumivane::TruncToInt32;

namespace {

// Index of the page title's text in the string table that Row() reads; kTraceRow and
// kEventTableRow below are indices into the same table.
constexpr int kTitleRow = 339;
constexpr int kTraceRow = 80;
constexpr int kEventTableRow = 236;
// The graph's full height spans this many dB, so each of its ten grid rows is 6 dB, the figure the
// caption prints.
constexpr double kCellGraphDb = 60.0;
// Blank room between a cell's two header columns.
constexpr int kCellColumnGap = 4;
// Left edge of each event-table column, in units from the cell's left edge; the same offsets place
// headings, units and row texts.
constexpr std::array<int, kSlotEventColumns> kEventColumnX{0, 15, 47, 79, 111, 143, 175, 207, 239, 271, 303};
// String-table rows of the column headings, one per column, in the order of kEventColumnX.
constexpr std::array<int, kSlotEventColumns> kEventHeadingRows{73, 74, 75, 76, 77, 78, 79, 37, 36, 230, 72};

// Looks the row up with no bounds check, so every row passed must exist in g_CurrentStrings.
const std::string& Row(int row) { return g_CurrentStrings[static_cast<std::size_t>(row)]; }

// Prints a text at (x, y) and steps y below it.
void PrintAndStep(ReportCanvas& canvas, int x, int& y, const std::string& text) {
  canvas.Text(x, y, text);
  // The canvas's y grows up the page, so stepping down a line subtracts the font height and the
  // gap.
  y -= canvas.FontHeight() + kLineGapUnits;
}

}  // namespace

LoadedTraceSources SingleTraceReport::LoadedTraces() const {
  // The lambda captures this, so the sources it returns must not be used after the report is gone.
  return {&m_Doc, [this](int wavelengthNm) { return LimitsForWavelength(wavelengthNm); }};
}

// Fills the slot store for the job and returns how many pages it needs; it must run before
// PrintMultiTracePage, which reads the same slots and prints nothing without them.
int SingleTraceReport::CountMultiTracePages(int eventTable, int perPageIndex) {
  // The slots are made by the first job that needs them, not with the program.
  if (!m_pSlots) m_pSlots = std::make_unique<PageSlotStore>();
  PageSlotStore& store = *m_pSlots;
  // The active marker is copied at counting time, so each printed cell shows the one active when
  // the job started.
  store.m_nPrintActiveMarker = m_Doc.m_MarkerState.ActiveMarker;
  if (eventTable != 0) {
    FillEventTableSlots(store, m_TraceList, g_BatchPrint, g_WorkTrace, LoadedTraces());
  } else {
    FillTraceSlots(store, m_TraceList, g_BatchPrint, LoadedTraces());
  }
  // The page count comes from the number of slots filled and from PerPageIndex, which also chooses
  // the cell layout when printing.
  return MultiTracePageCount(store.m_nSlotCount, perPageIndex, 1);
}

void SingleTraceReport::PrintMultiTracePage(const ReportPage& page) {
  ReportCanvas canvas(page.painter, page.pixelsPerUnit);
  const QRect& r = page.drawRect;
  const PrintOptions& options = m_Doc.m_PrintOptions;
  canvas.SetFont(kTitleFontHeight, true);
  const std::string& title = Row(kTitleRow);
  int y = r.top() - 40;
  // Centres the title on half the rect's width, then drops two title heights for the rule that
  // runs 40 units in from each side.
  canvas.Text(r.width() / 2 - canvas.TextWidth(title) / 2, y, title);
  y -= 2 * kTitleFontHeight;
  canvas.Line(r.left() + 40, y, r.right() - 40, y);
  if (options.Logo == 1 && IsReportLogoPath(page.state.m_strLogoPath)) DrawReportLogo(canvas, page.state.m_strLogoPath);

  // The layout gives one origin per cell of the page; with no origins, or no slots counted, the
  // page prints only its title, logo and footer.
  const CellLayout cells = MultiTraceCellLayout(options.PerPageIndex, r.right());
  if (!cells.origins.empty() && m_pSlots) {
    const ReportViewSnapshot view = m_Sources.view ? m_Sources.view() : ReportViewSnapshot{};
    canvas.SetFont(cells.fontHeight, false);
    // Only this page's slots are drawn; cells.origins is indexed by the slot's offset inside the
    // page, so it needs at least as many origins as the page has slots.
    const SlotRange pageSlots = SlotsOfPage(page.pageNumber, options.PerPageIndex, m_pSlots->m_nSlotCount);
    for (int s = pageSlots.first; s < pageSlots.end; ++s) {
      const CellOrigin& origin = cells.origins[static_cast<std::size_t>(s - pageSlots.first)];
      // PrintTraceCell and the methods it calls read the cell's corner from these members, not
      // from parameters, so they must be set before each cell is drawn.
      m_nCellLeft = origin.x;
      m_nCellTop = origin.y;
      // A batch trace cell reads its file each time it is drawn and lets its samples go once
      // drawn: a job of thousands of files never holds more than one file's samples.
      PageSlot& slot = m_pSlots->m_PageSlots[static_cast<std::size_t>(s)];
      const bool batchCell = g_BatchPrint.Active == 1 && slot.Used == 1;
      // The samples are loaded just before drawing and released right after, in that order, so
      // each cell has its own file's data while it is drawn.
      if (batchCell) FillBatchCell(*m_pSlots, s, g_BatchPrint, g_WorkTrace, LoadedTraces().limitsOf);
      PrintTraceCell(canvas, cells, s, view);
      if (batchCell) ReleaseOwnedSamples(slot);
    }
  }
  PrintReportFooter(page, canvas);
}

void SingleTraceReport::PrintTraceCell(ReportCanvas& canvas, const CellLayout& cell, int slotIndex,
                                       const ReportViewSnapshot& view) {
  const PageSlot& slot = m_pSlots->m_PageSlots[static_cast<std::size_t>(slotIndex)];
  // A slot whose Used is not 1 holds a page of event-table rows instead of a trace.
  if (slot.Used != 1) {
    PrintEventTableCell(canvas, cell, slot);
    return;
  }
  const int x0 = m_nCellLeft;
  const int y0 = m_nCellTop;
  const int W = cell.width;
  canvas.Line(x0, y0, x0 + W, y0);
  int y1 = y0 - kLineGapUnits;
  int y2 = y1;
  // Header texts print whole within their column (a file name is the cell's title), smaller or
  // broken over the line's room when they are long.
  const int column = (W - 100) / 3;
  const int step = canvas.FontHeight() + kLineGapUnits;
  // Both header columns print four lines, so y1 and y2 leave their loops at the same height.
  for (int i = 0; i < 4; ++i, y1 -= step) {
    canvas.FittedText(x0, y1, column - kCellColumnGap, step, slot.InfoText[static_cast<std::size_t>(i)]);
  }
  for (int i = 4; i < 8; ++i, y2 -= step) {
    canvas.FittedText(x0 + column, y2, W - column, step, slot.InfoText[static_cast<std::size_t>(i)]);
  }

  // PrintCellGraph moves y1 below the graph, so the readings start under it.
  PrintCellGraph(canvas, cell, y1, slot, view);
  // The marker labels and pictograms are placed from the header's bottom, not from the graph's own
  // top.
  PrintCellMarkersAndGlyphs(canvas, cell, y2 - canvas.FontHeight() - 6, slot, view, slot.ActiveMarker);

  // Each row lists three indices into InfoText, one per third of the cell width; the 15 readings
  // are InfoText[8] to [22], each printed once.
  static constexpr std::array<std::array<int, 3>, 5> kReadings{
      {{8, 13, 18}, {9, 14, 19}, {10, 15, 20}, {11, 16, 22}, {12, 17, 21}}};
  for (const auto& line : kReadings) {
    for (std::size_t c = 0; c < line.size(); ++c) {
      const std::size_t i = static_cast<std::size_t>(line[c]);
      const int x = x0 + static_cast<int>(c) * (W / 3);
      // A nonzero FailedFrom marks a reading that failed its limit; the canvas prints that reading
      // with its failed part set apart.
      if (slot.FailedFrom[i] != 0) {
        canvas.TextWithFailedValue(x, y1, slot.InfoText[i], slot.FailedFrom[i]);
      } else {
        canvas.Text(x, y1, slot.InfoText[i]);
      }
    }
    y1 -= canvas.FontHeight() + kLineGapUnits;
  }
}

void SingleTraceReport::PrintCellGraph(ReportCanvas& canvas, const CellLayout& cell, int& y, const PageSlot& slot,
                                       const ReportViewSnapshot& view) {
  const int x0 = m_nCellLeft;
  const int W = cell.width;
  const int H = cell.height;
  canvas.Line(x0, y, x0 + W, y);
  y -= kLineGapUnits;
  // One division is a tenth of the trace length, converted to the display unit: a 25 km trace
  // shows 2.500 km/Div when the factor is 1.
  const std::string caption = Format("%s %6.3f ", Row(kTraceRow), slot.LengthKm / 10 * g_LengthUnitFactor) +
                              g_LengthUnitName + "/Div" + Format(" %6.3f dB/Div", 6.0);
  PrintAndStep(canvas, x0, y, caption);
  const int top = y;
  const int bottom = top - H;

  // A slot with no samples draws the grid but no curve; a count beyond kSorMaxSamples is cut to
  // it.
  const int count = slot.Samples == nullptr ? 0 : std::clamp(slot.SampleCount, 0, kSorMaxSamples);
  std::vector<double> levels(static_cast<std::size_t>(count));
  // The working buffer the curve is read from is zero beyond the trace, and its highest entry sets
  // the bottom edge; the zeros take part in that maximum.
  float highest = count < kSorMaxSamples ? 0.0f : -99999.9f;
  for (int j = 0; j < count; ++j) {
    levels[static_cast<std::size_t>(j)] = slot.Samples[j] - slot.DbOffset;
    highest = std::max(highest, static_cast<float>(levels[static_cast<std::size_t>(j)]));
  }

  if (view.showGrid) {
    for (int i = 0; i <= 10; ++i) {
      canvas.Line(x0, top - (H * i) / 10, x0 + W, top - (H * i) / 10, 1, kGridColour);
      canvas.Line(x0 + (W * i) / 10, top, x0 + (W * i) / 10, bottom, 1, kGridColour);
    }
  }
  // Units per sample: a 300-unit cell with 15000 samples gives 0.02, so many samples fall on the
  // same x.
  const double unitsPerSample = count > 0 ? static_cast<double>(W) / count : 0.0;
  // Each loaded trace in its own colour, as on screen; batch files in the batch curve colour.
  QColor colour(kBatchTraceColour);
  if (slot.ColourIndex >= 0) {
    colour = QColor(ToRgb(TraceColourAt(m_Doc.m_TraceColours, slot.ColourIndex)));
  }
  // A curve that spans more than the graph's 60 dB stays inside its box, off the texts around it.
  QPainter& painter = canvas.Painter();
  const double ppu = canvas.PixelsPerUnit();
  painter.save();
  // The canvas's y is negated into device space, hence -top; the clip is undone by the restore
  // below.
  painter.setClipRect(QRectF(x0 * ppu, -top * ppu, W * ppu, H * ppu));
  const auto at = [&](int j) {
    return std::pair{x0 + TruncToInt32(j * unitsPerSample),
                     bottom + TruncToInt32(H * (highest - levels[static_cast<std::size_t>(j)]) / kCellGraphDb)};
  };
  if (view.dotted) {
    for (int j = 1; j < count; ++j) {
      const auto [x, yj] = at(j);
      canvas.Line(x, yj, x + 1, yj, 1, colour);
    }
  } else {
    for (int j = 1; j < count; ++j) {
      const auto [xa, ya] = at(j - 1);
      const auto [xb, yb] = at(j);
      // Segments of zero length are skipped; with many samples per unit most steps repeat the
      // previous point.
      if (xa != xb || ya != yb) canvas.Line(xa, ya, xb, yb, 1, colour);
    }
  }
  painter.restore();
  // Leaves y one gap below the graph for the readings that follow.
  y = bottom - kLineGapUnits;
}

void SingleTraceReport::PrintCellMarkersAndGlyphs(ReportCanvas& canvas, const CellLayout& cell, int top,
                                                  const PageSlot& slot, const ReportViewSnapshot& view,
                                                  int activeMarker) {
  const int x0 = m_nCellLeft;
  const int W = cell.width;
  const int H = cell.height;
  const int bottom = top - H;
  const int count = std::max(slot.SampleCount, 0);
  const double s = count > 0 ? static_cast<double>(W) / count : 0.0;
  // A one-point trace has no distance between samples; its markers sit at 0.
  const double kmPerSample = count > 1 ? slot.LengthKm / (count - 1) : 0.0;
  const auto shownKm = [&](int j) { return j * kmPerSample - slot.UserZeroKm; };

  if (m_Doc.m_PrintOptions.ShowMarker != 0) {
    const auto marker = [&](bool markerB, int index, int otherIndex, bool active) {
      const char name = markerB ? 'B' : 'A';
      // PlaceCellMarker decides whether the marker's sample lies left of the graph, right of it,
      // or inside, where a line is drawn.
      const CellMarkerPlace place = PlaceCellMarker(index, otherIndex, !active, s, x0, W, H, bottom);
      const QColor text = active ? QColor(Qt::white) : QColor(Qt::black);
      const QColor back = active ? QColor(kActiveLabelColour) : QColor(Qt::white);
      switch (place.kind) {
        case CellMarkerPlace::Kind::BeforeLeft:
          canvas.Text(x0, place.labelY, std::string(1, name) + "<-", text, back);
          break;
        case CellMarkerPlace::Kind::BeyondRight:
          // A marker beyond the right edge gets its arrow label 19.5 units in from the right edge.
          canvas.Text(TruncToInt32(x0 + W - 3 * 6.5), place.labelY, "->" + std::string(1, name), text, back);
          break;
        case CellMarkerPlace::Kind::Line: {
          canvas.Line(place.x, bottom, place.x, place.labelY - 17);
          const std::string label =
              Format("%c %7.5f ", name, shownKm(index) * g_LengthUnitFactor) + g_LengthUnitName;
          // Labels in the left half of the graph extend right of their line, those in the right
          // half end at it, so they stay inside the cell.
          const int x = place.x < x0 + W / 2 ? place.x : place.x - canvas.TextWidth(label);
          canvas.Text(x, place.labelY, label, text, back);
          break;
        }
      }
    };
    // Marker A is active when activeMarker is 0 and B when it is 1; any other value draws both in
    // the inactive colours.
    marker(false, slot.CellMarkerA, slot.CellMarkerB, activeMarker == 0);
    marker(true, slot.CellMarkerB, slot.CellMarkerA, activeMarker == 1);
  }

  if (view.showEventBar) {
    const auto distanceOf = [&](int j) { return static_cast<float>(shownKm(j)); };
    // Bounded by both the stated event count and the rows actually held, so a larger EventCount
    // cannot read past EventRows.
    for (int e = 0; e < std::min(slot.EventCount, static_cast<int>(slot.EventRows.size())); ++e) {
      const EventRow& row = slot.EventRows[static_cast<std::size_t>(e)];
      const int j = FirstSampleBeyond(row.Distance, count, distanceOf);
      // The pictogram is centred 6 units left of its sample; the check below drops any whose left
      // edge falls outside the graph's width, allowing those 6 units on the left.
      const int x = TruncToInt32(x0 + j * s - 6);
      if (x < x0 - 6 || x > x0 + W) continue;
      // Cells draw every pictogram with the thin pen.
      for (const GlyphStroke& g : GlyphStrokes(CellGlyphFor(slot.EventRows, e, slot.ModuleNumber))) {
        // Strokes are offset from the graph's bottom edge by 16 units.
        canvas.Line(x + g.x1, bottom + 16 + g.y1, x + g.x2, bottom + 16 + g.y2);
      }
    }
  }
}

void SingleTraceReport::PrintEventTableCell(ReportCanvas& canvas, const CellLayout& cell, const PageSlot& slot) {
  const int x0 = m_nCellLeft;
  const int W = cell.width;
  int y = m_nCellTop;
  canvas.Line(x0, y, x0 + W, y);
  y -= kLineGapUnits;
  const std::string title = Row(kEventTableRow) + "  " + slot.Title;
  const int step = canvas.FontHeight() + kLineGapUnits;
  // The title is centred, but when it is wider than the cell it starts at the left edge and is
  // fitted into the cell's width.
  canvas.FittedText(x0 + std::max(0, W / 2 - canvas.TextWidth(title) / 2), y, W, step, title);
  y -= step;
  canvas.Line(x0, y, x0 + W, y);
  y -= kLineGapUnits;
  const std::string& unit = g_LengthUnitName;
  // The first column's unit line shows the trace's total number of events, such as "(37)"; the
  // other entries follow the display length unit.
  const std::array<std::string, kSlotEventColumns> units{Format("(%d)", slot.TotalEvents), " ", "[" + unit + "]",
                                                         "[dB]", "[dB]", "[dB/" + unit + "]", "[dB]",
                                                         "[" + unit + "]", "[" + unit + "]", "[dB]", " "};
  for (std::size_t c = 0; c < kEventColumnX.size(); ++c) {
    canvas.Text(x0 + kEventColumnX[c], y, Row(kEventHeadingRows[c]));
    canvas.Text(x0 + kEventColumnX[c], y - step, units[c]);
  }
  y -= 2 * step;
  canvas.Line(x0, y, x0 + W, y);
  y -= kLineGapUnits;
  // A cell prints at most kSlotEventRows rows, from the slot's FirstRow up to its EndRow.
  for (int i = 0; i < std::min(slot.EndRow - slot.FirstRow, kSlotEventRows); ++i) {
    const std::uint32_t failed = slot.EventFailed[static_cast<std::size_t>(i)];
    for (std::size_t c = 0; c < kEventColumnX.size(); ++c) {
      // EventText is one flat array, row by row: row 2, column 3 is at 2 * kSlotEventColumns + 3.
      const std::string& text = slot.EventText[static_cast<std::size_t>(kSlotEventColumns * i) + c];
      // Bit c of the row's failed mask marks column c as failed, and that text is printed in the
      // failed style.
      if ((failed >> c & 1u) != 0) {
        canvas.FailedText(x0 + kEventColumnX[c], y, text);
      } else {
        canvas.Text(x0 + kEventColumnX[c], y, text);
      }
    }
    y -= step;
  }
}
