/*
 * Checks a grid's state, geometry, scrolling, selection and line moving by calling its setters and
 * comparing the cells, rectangles and offsets it reports. Tests that need a grid build their own,
 * and where a case would disturb the next one, the loop builds a fresh grid for each case.
 * TMixedGrid supplies the uneven columns and rows from which the geometry and scroll code
 * expectations are worked out. The last two tests also run Qt's event loop, because scroll bar
 * ranges and repainting settle only once pending events are handled.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QScrollBar>

#include "GridFixture.h"

namespace {

TEST(GridModel, ANewGridHasFiveByFiveDefaultCells) {
  std::unique_ptr<TRecordingGrid> grid(new TRecordingGrid(nullptr));
  EXPECT_EQ(grid->ColCount(), 5);
  EXPECT_EQ(grid->RowCount(), 5);
  EXPECT_EQ(grid->GetColWidths(3), 64);
  EXPECT_EQ(grid->GetRowHeights(3), 24);
  EXPECT_EQ(grid->FixedCols(), 1);
  EXPECT_EQ(grid->FixedRows(), 1);
  EXPECT_EQ(grid->Current(), (TCellCoord{1, 1}));
  EXPECT_EQ(grid->Anchor(), (TCellCoord{1, 1}));
  EXPECT_EQ(grid->TopLeft(), (TCellCoord{1, 1}));
  // The start size counts cells without their lines: 5 × 64 by 5 × 24.
  EXPECT_EQ(grid->size(), QSize(320, 120));
  EXPECT_EQ(grid->Options(),
            goFixedVertLines | goFixedHorzLines | goVertLines | goHorzLines | goRangeSelect);
  EXPECT_EQ(grid->DrawingStyle(), TGridDrawingStyle::gdsThemed);
  // No visual theme here: the themed look is the classic one.
  EXPECT_EQ(grid->EffectiveDrawingStyle(), TGridDrawingStyle::gdsClassic);
  EXPECT_EQ(grid->GradientEndColor(), 0xD5D5D5);
  // Sizes are reported for every line above, yet none counts as set individually while all have
  // the default.
  EXPECT_FALSE(grid->HasColWidths());
  EXPECT_FALSE(grid->HasRowHeights());
  EXPECT_TRUE(grid->IsTabStop(4));
  EXPECT_EQ(grid->EditorCol(), -1);
  EXPECT_TRUE(grid->Active());
}

// The expected greys fit a scale of 240 steps over 255 levels: a delta of -25 is about 27 levels,
// so 0xF0 (240) falls to 213, which is 0xD5. Results stop at black and white instead of wrapping
// round.
TEST(GridModel, LuminanceMovesOnTheSystemScale) {
  struct Case {
    TColor color;
    int delta;
    TColor expected;
  } cases[] = {{0xF0F0F0, -25, 0xD5D5D5},
               {0xF0F0F0, -45, 0xC0C0C0},
               {0xFFFFFF, 10, 0xFFFFFF},
               {0x000000, -10, 0x000000},
               {0x808080, 0, 0x808080}};
  for (const Case& c : cases)
    EXPECT_EQ(ColorAdjustLuma(c.color, c.delta), c.expected)
        << std::hex << c.color << " " << std::dec << c.delta;
  // A coloured value keeps its hue while it gets lighter.
  const TColor lighter = ColorAdjustLuma(0xFF9933, 45);
  EXPECT_GT(ColorLuminance(lighter), ColorLuminance(0xFF9933));
  // The high byte must stay above the low one, as 0xFF is above 0x33 in the source colour;
  // lightening towards plain grey or white would lose that.
  EXPECT_GT((lighter >> 16) & 0xFF, lighter & 0xFF);
}

TEST(GridModel, ErrorsCarryTheFourTextsAndLeaveTheGridAsItWas) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  struct Case {
    const char* what;
    // The actions capture the grid by reference and run only inside the loop, so ColCount() and
    // RowCount() are read at that moment. With five of each, index 5 is the first one past the
    // end.
    std::function<void()> action;
    QString message;
  } cases[] = {
      {"negative fixed rows", [&] { grid.SetFixedRows(-1); },
       QStringLiteral("Grid index out of range")},
      {"fixed rows = rows", [&] { grid.SetFixedRows(grid.RowCount()); },
       QStringLiteral("Fixed row count must be less than row count")},
      {"width past the last column", [&] { grid.SetColWidths(grid.ColCount(), 10); },
       QStringLiteral("Grid index out of range")},
      {"height of row -1", [&] { grid.SetRowHeights(-1, 10); },
       QStringLiteral("Grid index out of range")},
      {"current cell outside", [&] { grid.SetCurrentCell(grid.ColCount(), 1, true, true); },
       QStringLiteral("Grid index out of range")},
      {"move a column that is not there", [&] { grid.MoveColumnTo(1, grid.ColCount()); },
       QStringLiteral("Grid index out of range")},
  };
  for (const Case& c : cases) {
    try {
      c.action();
      // A non-fatal failure, so the remaining cases still run.
      ADD_FAILURE() << c.what << " raised nothing";
    } catch (const EInvalidGridOperationDst& e) {
      EXPECT_EQ(e.Message(), c.message) << c.what;
    }
    // The cases share one grid, so a refused call that changed something would also spoil the
    // cases after it.
    EXPECT_EQ(grid.ColCount(), 5) << c.what;
    EXPECT_EQ(grid.RowCount(), 5) << c.what;
    EXPECT_EQ(grid.FixedRows(), 1) << c.what;
    EXPECT_EQ(grid.Current(), (TCellCoord{1, 1})) << c.what;
  }
}

TEST(GridModel, CountsAreClampedAndAHugeCountIsRefusedWithTheOldCountsBack) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  // Fixed columns out of range are ignored silently.
  grid.SetFixedCols(grid.ColCount());
  EXPECT_EQ(grid.FixedCols(), 1);
  grid.SetFixedCols(-1);
  EXPECT_EQ(grid.FixedCols(), 1);

  // A count of 0 becomes 1. The fixed rows must stay fewer than the rows, so they drop to 0, and
  // the current row moves to 0, the only one left.
  grid.SetRowCount(0);
  EXPECT_EQ(grid.RowCount(), 1);
  EXPECT_EQ(grid.FixedRows(), 0);
  EXPECT_EQ(grid.Row(), 0);

  grid.SetRowCount(8);
  // One odd height lets the check after the refused count tell restored sizes from sizes reset to
  // the default.
  grid.SetRowHeights(2, 30);
  try {
    grid.SetRowCount(0x7FFFFFE);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGridOperationDst& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Grid too large for operation"));
  }
  EXPECT_EQ(grid.RowCount(), 8);
  EXPECT_EQ(grid.GetRowHeights(2), 30);
  EXPECT_EQ(grid.GetRowHeights(7), 24);

  // Shrinking below the current cell brings it (and the anchor) back inside.
  grid.SetColCount(9);
  // This is the last cell of a grid of 9 columns by 8 rows. Cutting it to 4 by 3 leaves (3, 2) as
  // the nearest cell still inside.
  grid.SetCurrentCell(8, 7, true, true);
  grid.SetColCount(4);
  grid.SetRowCount(3);
  EXPECT_EQ(grid.Current(), (TCellCoord{3, 2}));
  EXPECT_EQ(grid.Anchor(), (TCellCoord{3, 2}));
  EXPECT_LT(grid.LeftCol(), 4);
  EXPECT_LT(grid.TopRow(), 3);
}

// Columns 30, 50, 0, 40, 60, 70 wide; rows 20 high but row 2 of 30; lines of 1; client 200×100.
struct TMixedGrid : TGridHost {
  // Each start is the previous start plus its size plus a line of 1. Columns start at 0, 31, 82,
  // 83, 124 and 185 and end at 255; rows start at 0, 21, 42, 73, 94 and 115 and end at 135. The
  // expectations of the tests using this grid come from these numbers.
  TMixedGrid() : TGridHost(200, 100) {
    // The counts come before the sizes: a new grid has five columns, and setting the width of
    // column 5 there raises an index error.
    grid->SetColCount(6);
    grid->SetRowCount(6);
    grid->SetDefaultRowHeight(20);
    const int widths[] = {30, 50, 0, 40, 60, 70};
    for (int i = 0; i < 6; ++i) grid->SetColWidths(i, widths[i]);
    grid->SetRowHeights(2, 30);
  }
};

// The two lookups differ outside the cells. CellAtPoint answers for each axis alone, so (500, 50)
// is past the last column but still in row 2, while ClientPointToCell gives -1 for both as soon as
// one axis misses.
TEST(GridGeometry, CellAtPointWalksMixedSizesAndHiddenColumns) {
  TMixedGrid host;
  const TCellCoord none{-1, -1};
  struct Case {
    int x, y;
    TCellCoord atPoint, clientCell;
  } cases[] = {
      {0, 0, {0, 0}, {0, 0}},   {30, 20, {0, 0}, {0, 0}},  // the line after a cell belongs to it
      {31, 21, {1, 1}, {1, 1}}, {81, 41, {1, 1}, {1, 1}},
      {82, 42, {2, 2}, {2, 2}},                             // the hidden column has only its line
      {83, 72, {3, 2}, {3, 2}}, {190, 99, {5, 4}, {5, 4}},  // partly visible cells count
      {500, 50, {-1, 2}, none}, {10, 500, {0, -1}, none},   // below the last row, inside a column
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host.grid->CellAtPoint(c.x, c.y), c.atPoint) << c.x << "," << c.y;
    EXPECT_EQ(host.grid->ClientPointToCell(c.x, c.y), c.clientCell) << c.x << "," << c.y;
  }
}

// A cell's rectangle leaves out the line after it: column 1 covers 31 to 81, though a hit on 81
// still belongs to it. A range with its ends the wrong way round gives an empty rectangle and is
// not swapped.
TEST(GridGeometry, RangeRectClipsToTheViewAndEmptiesWhatIsScrolledAway) {
  TMixedGrid host;
  TRecordingGrid& grid = *host.grid;
  const TRect empty;
  struct Case {
    TCellRange range;
    TRect expected;
  } cases[] = {
      {{1, 1, 1, 1}, {31, 21, 81, 41}},
      {{0, 0, 0, 0}, {0, 0, 30, 20}},
      {{4, 4, 4, 4}, {124, 94, 184, 100}},  // the last row is cut at the client
      {{5, 1, 5, 1}, {185, 21, 200, 41}},   // so is the last column
      {{1, 1, 5, 5}, {31, 21, 200, 100}},
      {{2, 1, 1, 1}, empty},  // left after right
      {{1, 5, 1, 4}, empty},
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid.RangeRect(c.range), c.expected)
        << c.range.Left << "," << c.range.Top << "-" << c.range.Right << "," << c.range.Bottom;

  // Column 3 now follows the fixed column directly, at 31, and ends at 31 + 40 = 71. A range from
  // column 1 to 3 shrinks to that visible part, and the fixed column stays where it was.
  grid.SetLeftCol(3);
  EXPECT_EQ(grid.GetCellBounds(1, 1), empty);
  EXPECT_EQ(grid.RangeRect(TCellRange{1, 1, 3, 1}), (TRect{31, 21, 71, 41}));
  EXPECT_EQ(grid.GetCellBounds(0, 1), (TRect{0, 21, 30, 41}));
}

TEST(GridGeometry, LargestFirstCellFillsTheClientBackwards) {
  TMixedGrid host;
  TRecordingGrid& grid = *host.grid;
  // The fixed column and its line leave 200 - 31 = 169 pixels. Columns 5 and 4 need 70 + 1 + 60 =
  // 131, and column 3 would make it 172, so 4 is the furthest first column. The fixed row leaves
  // 79: rows 5 to 3 need 62, and row 2 would make it 93.
  EXPECT_EQ(grid.LargestTopLeft(), (TCellCoord{4, 3}));
  EXPECT_EQ(grid.LargestFirstCell(TCellCoord{0, 0}), (TCellCoord{0, 0}));  // fixed cells
  // The hidden column is skipped on the way back.
  EXPECT_EQ(grid.LargestFirstCell(TCellCoord{3, 2}), (TCellCoord{1, 1}));
  EXPECT_EQ(grid.LargestFirstCell(TCellCoord{2, 1}), (TCellCoord{1, 1}));
  // The view never goes past the largest first cell.
  grid.SetCurrentCell(5, 5, true, true);
  EXPECT_EQ(grid.TopLeft(), (TCellCoord{4, 3}));
  EXPECT_EQ(grid.VisibleColumns(), 2);
  EXPECT_EQ(grid.VisibleRows(), 3);
}

TEST(GridGeometry, AFixedCurrentCellNeverPullsTheViewIntoTheFixedPart) {
  TMixedGrid host;
  TRecordingGrid& grid = *host.grid;
  // The view is scrolled away first, so that a wrong pull towards cell (0, 0) would show. Cell (1,
  // 1) is scrollable and out of view, so making it current does bring the view back.
  grid.SetTopLeft(3, 2);
  grid.SetCurrentCell(0, 0, true, true);
  EXPECT_EQ(grid.Current(), (TCellCoord{0, 0}));
  EXPECT_EQ(grid.TopLeft(), (TCellCoord{3, 2}));
  grid.SetCurrentCell(1, 1, true, true);
  EXPECT_EQ(grid.TopLeft(), (TCellCoord{1, 1}));
}

TEST(GridScrolling, ScrollBarCodesMoveTheFirstCell) {
  struct Case {
    Qt::Orientation bar;
    TScrollCode code;
    // Only the thumb codes here carry a position. It runs from 0 to 127 and is spread over the
    // first cells from 1 to the largest one: with rows 1 to 3, 64 gives 1 + 64 × 2 / 127, about 2.
    int position;
    TCellCoord start, expected;
  } cases[] = {
      {Qt::Vertical, TScrollCode::PageDown, 0, {1, 1}, {1, 3}},  // fully visible rows, max 3
      {Qt::Vertical, TScrollCode::LineDown, 0, {1, 1}, {1, 2}},
      {Qt::Vertical, TScrollCode::LineUp, 0, {1, 1}, {1, 1}},
      {Qt::Vertical, TScrollCode::PageUp, 0, {1, 3}, {1, 1}},
      {Qt::Vertical, TScrollCode::Bottom, 0, {1, 1}, {1, 3}},
      {Qt::Vertical, TScrollCode::ThumbPosition, 127, {1, 1}, {1, 3}},
      {Qt::Vertical, TScrollCode::ThumbPosition, 64, {1, 1}, {1, 2}},
      {Qt::Vertical, TScrollCode::ThumbTrack, 127, {1, 1}, {1, 1}},  // no thumb tracking
      {Qt::Horizontal, TScrollCode::LineDown, 0, {1, 1}, {3, 1}},    // hidden column skipped
      {Qt::Horizontal, TScrollCode::LineUp, 0, {3, 1}, {1, 1}},
      {Qt::Horizontal, TScrollCode::Top, 0, {4, 1}, {1, 1}},
      {Qt::Horizontal, TScrollCode::PageDown, 0, {1, 1}, {4, 1}},
  };
  for (const Case& c : cases) {
    TMixedGrid host;
    host.grid->SetTopLeft(c.start.Col, c.start.Row);
    // The expected cell means nothing unless the view really begins at the start cell, so a miss
    // ends the test here.
    ASSERT_EQ(host.grid->TopLeft(), c.start);
    host.grid->ScrollByCode(c.bar, c.code, c.position);
    EXPECT_EQ(host.grid->TopLeft(), c.expected)
        << (c.bar == Qt::Vertical ? "vertical " : "horizontal ") << static_cast<int>(c.code);
  }
}

// With a single column there is no other first column to go to, so horizontal codes move a pixel
// offset and LeftCol stays 0. The offset ends at 500 - 200 = 300, where the column's right edge
// meets the client's.
TEST(GridScrolling, AOneColumnGridScrollsByPixels) {
  TGridHost host(200, 100);
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(1);
  grid.SetColWidths(0, 500);
  // A line step is one digit's width, measured in the grid's own font, so the test holds whatever
  // font the platform supplies.
  const int digit = QFontMetrics(grid.font()).horizontalAdvance(QLatin1Char('0'));
  grid.ScrollByCode(Qt::Horizontal, TScrollCode::LineDown, 0);
  EXPECT_EQ(grid.PixelOffset(), digit);
  grid.ScrollByCode(Qt::Horizontal, TScrollCode::PageDown, 0);
  EXPECT_EQ(grid.PixelOffset(), digit + 200);
  grid.ScrollByCode(Qt::Horizontal, TScrollCode::Bottom, 0);
  EXPECT_EQ(grid.PixelOffset(), 300);
  grid.ScrollByCode(Qt::Horizontal, TScrollCode::ThumbPosition, 0);
  EXPECT_EQ(grid.PixelOffset(), 0);
  EXPECT_EQ(grid.LeftCol(), 0);
}

TEST(GridSelection, RowSelectSpansTheRowAndRangeSelectKeepsTheAnchor) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(7);
  grid.SetRowCount(9);
  grid.SetOptions(grid.Options() | goRowSelect);
  grid.SetCurrentCell(5, 3, true, true);
  // The current cell goes to the first scrollable column although column 5 was asked for, and the
  // selection runs on to the last column, 6.
  EXPECT_EQ(grid.Current(), (TCellCoord{1, 3}));
  EXPECT_EQ(grid.Selection(), (TCellRange{1, 3, 6, 3}));

  grid.SetOptions(grid.Options() & ~goRowSelect);
  grid.SetCurrentCell(2, 2, true, true);
  // Extending moves the anchor to (4, 5) and leaves the current cell alone. That is why the later
  // move to (3, 3) without the anchor selects from (3, 3) to (4, 5).
  grid.ExtendSelection(TCellCoord{4, 5});
  EXPECT_EQ(grid.Current(), (TCellCoord{2, 2}));
  EXPECT_EQ(grid.Selection(), (TCellRange{2, 2, 4, 5}));
  // Moving without the anchor keeps it with range selection, not without.
  grid.SetCurrentCell(3, 3, false, true);
  EXPECT_EQ(grid.Selection(), (TCellRange{3, 3, 4, 5}));
  grid.SetOptions(grid.Options() & ~goRangeSelect);
  grid.SetCurrentCell(1, 1, false, true);
  EXPECT_EQ(grid.Selection(), (TCellRange{1, 1, 1, 1}));
}

TEST(GridSelection, ARefusingSelectCellChangesNothing) {
  TGridHost host;
  // The handler refuses column 3 only; the second move shows that a refusal does not block later
  // ones.
  host.grid->OnSelectCell = [](TPObject*, int col, int, bool& can) { can = col != 3; };
  host.grid->SetCurrentCell(3, 2, true, true);
  EXPECT_EQ(host.grid->Current(), (TCellCoord{1, 1}));
  host.grid->SetCurrentCell(2, 2, true, true);
  EXPECT_EQ(host.grid->Current(), (TCellCoord{2, 2}));
}

TEST(GridLines, MovingALineCarriesItsSizeAndShiftsTheCellsBetween) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(7);
  grid.SetRowCount(7);
  std::vector<std::pair<int, int>> moved;
  grid.OnColumnMoved = [&](TPObject*, int from, int to) { moved.push_back({from, to}); };
  grid.SetColWidths(2, 40);
  grid.SetTabStop(2, false);
  struct Case {
    int current, expected;
  } cases[] = {{3, 2}, {2, 5}, {5, 4}, {1, 1}, {6, 6}};
  for (const Case& c : cases) {
    // A move reorders the columns, so each starting column gets a new grid. Moving 2 to 5 shifts
    // columns 3 to 5 down by one, and those outside 2 to 5 keep their index.
    TGridHost local;
    local.grid->SetColCount(7);
    local.grid->SetCurrentCell(c.current, 1, true, false);
    local.grid->MoveColumnTo(2, 5);
    EXPECT_EQ(local.grid->Col(), c.expected) << "from column " << c.current;
    EXPECT_EQ(local.grid->Anchor().Col, c.expected) << "from column " << c.current;
  }
  grid.MoveColumnTo(2, 5);
  EXPECT_EQ(grid.GetColWidths(5), 40);
  // Column 2 is now the former column 3, with its default width and its tab stop.
  EXPECT_EQ(grid.GetColWidths(2), 64);
  EXPECT_FALSE(grid.IsTabStop(5));
  EXPECT_TRUE(grid.IsTabStop(2));
  // Stops the test before moved[0] is read from an empty list. The grids in the loop have no
  // handler, so only the move on this grid is recorded.
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], std::make_pair(2, 5));

  grid.SetRowHeights(1, 40);
  // The height of 40 goes with the removed row, and the former row 2, 24 high, takes index 1.
  grid.RemoveRowAt(1);
  EXPECT_EQ(grid.RowCount(), 6);
  EXPECT_EQ(grid.GetRowHeights(1), 24);
  // Column 5 is the one that carried the cleared tab stop. Once it is removed, the former column 6
  // answers at that index.
  grid.RemoveColumnAt(5);
  EXPECT_EQ(grid.ColCount(), 6);
  EXPECT_TRUE(grid.IsTabStop(5));
}

}  // namespace

namespace {

TEST(GridScrolling, TheBarsWorkOn0To127AndFollowTheView) {
  TGridHost host(325, 150);
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(3);
  grid.SetRowCount(200);
  grid.SetScrollBars(TScrollStyle::ssBoth);
  // Lets Qt handle the pending layout before the ranges of the bars are read.
  QCoreApplication::processEvents();
  QScrollBar* vertical = grid.verticalScrollBar();
  EXPECT_EQ(vertical->maximum(), 127);
  // Every column fits: no horizontal range.
  EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
  const int largest = grid.LargestTopLeft().Row;
  // Halfway between the first scrollable row and the largest first row should put the thumb
  // halfway along 0 to 127. Rounding to whole rows and whole positions calls for the tolerance of
  // 1.
  grid.SetTopRow((largest + 1) / 2);
  EXPECT_NEAR(vertical->value(), 64, 1);
  // A single step moves one row, not one of the 127 positions, each of which stands for more than
  // one row here.
  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(grid.TopRow(), (largest + 1) / 2 + 1);
  vertical->triggerAction(QAbstractSlider::SliderToMaximum);
  EXPECT_EQ(grid.TopRow(), largest);
  EXPECT_EQ(vertical->value(), 127);
  // Without thumb tracking the view waits for the thumb to be let go.
  vertical->setSliderDown(true);
  vertical->setSliderPosition(0);
  EXPECT_EQ(grid.TopRow(), largest);
  vertical->setSliderDown(false);
  EXPECT_EQ(grid.TopRow(), 1);
  grid.SetOptions(grid.Options() | goThumbTracking);
  vertical->setSliderDown(true);
  vertical->setSliderPosition(127);
  EXPECT_EQ(grid.TopRow(), largest);
  vertical->setSliderDown(false);
}

TEST(GridScrolling, AOneLineScrollRepaintsOnlyTheUncoveredRow) {
  // The client holds exactly 325 / 65 = 5 columns and 150 / 25 = 6 rows, lines included, so no
  // partly visible cell blurs the counts below.
  TGridHost host(325, 150);
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(10);
  grid.SetRowCount(100);
  std::vector<int> rows;
  grid.OnDrawCell = [&](TPObject*, int, int row, const TRect&, TGridDrawState) {
    rows.push_back(row);
  };
  // The first full paint must be over and its rows cleared, or they would be counted with those of
  // the scroll.
  QCoreApplication::processEvents();
  rows.clear();
  grid.ScrollByCode(Qt::Vertical, TScrollCode::LineDown, 0);
  QCoreApplication::processEvents();
  // Rows 2..5 moved up; only row 6 (five cells, the fixed one included) was drawn.
  EXPECT_EQ(rows, std::vector<int>(5, 6));
  rows.clear();
  // The end of the bar shows none of the scrollable rows seen before, so there are no pixels to
  // reuse and all 5 × 6 = 30 cells are drawn, the fixed ones included.
  grid.ScrollByCode(Qt::Vertical, TScrollCode::ThumbPosition, 127);
  QCoreApplication::processEvents();
  // A jump beyond a page paints the whole grid.
  EXPECT_EQ(rows.size(), 30u);
}

}  // namespace
