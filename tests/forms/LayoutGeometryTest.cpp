// The layout engine's geometry: column widths by rule, rows by minimum and stretch, auto-flow
// of components without positions, tab captions and hotkeys, and area bounds.
#include <gtest/gtest.h>

#include <limits>

#include "FormsTestSupport.h"
#include "datamodel/LayoutTablesForms.h"
#include "forms/LayoutEdit.h"
#include "ui/Panels.h"
#include "ui/TabStrip.h"

namespace {

class FixedWidth : public IPreferredWidthSource {
public:
  explicit FixedWidth(int width) : Width(width) {}
  int GetPreferredWidth() override { return Width; }
  int Width;
};

// Gaps and the preferred, half and fixed widths come off the total first, and the weights divide
// what is left. In the first case 400 - 100 - 2 * 5 leaves 290, and weights 1 and 2 get 96.67 and
// 193.33. Both are cut down, not rounded, so one pixel stays unassigned.
TEST(LayoutGeometry, ColumnsShareTheFreeWidthByTheirRules) {
  FixedWidth hundred(100);
  const struct {
    const char* name;
    std::function<void(TPColumnsWidth&)> columns;
    int total;
    QList<int> widths;
  } cases[] = {
      {"preferred and two weights",
       [&](TPColumnsWidth& c) {
         TPColumnWidth preferred;
         preferred.Kind = TPColumnWidth::ckPreferred;
         preferred.Source = &hundred;
         c.AddColumn(preferred);
         c.AddWeightColumn(1, 0);
         c.AddWeightColumn(2, 0);
       },
       400,
       {100, 96, 193}},
      {"half of the preferred width and a fixed one",
       [&](TPColumnsWidth& c) {
         TPColumnWidth half;
         half.Kind = TPColumnWidth::ckHalf;
         half.Source = &hundred;
         // The half column takes 100 / 2 = 50. With the fixed 70 and two gaps of 5, a total of 300
         // leaves 170 for the weight column.
         c.AddColumn(half);
         c.AddWeightColumn(0, 70);
         c.AddWeightColumn(1, 0);
       },
       300,
       {50, 70, 170}},
      {"percent and weight share the same free width",
       [&](TPColumnsWidth& c) {
         TPColumnWidth percent;
         percent.Kind = TPColumnWidth::ckPercent;
         // Percent is stored in ten-thousandths of a percent, so 25 percent is 250000. The free
         // width is 405 - 5 = 400, of which the percent column gets 100. That 100 is not taken off
         // before the weights are served, so the weight column still gets all 400 and the two
         // together exceed the total.
         percent.Percent = 25 * 10000;
         c.AddColumn(percent);
         c.AddWeightColumn(1, 0);
       },
       405,
       {100, 400}},
      {"a negative weight counts as 0",
       [](TPColumnsWidth& c) { c.AddWeightColumn(-3, 0); },
       200,
       {0}},
  };
  for (const auto& c : cases) {
    TPColumnsWidth columns;
    // The gap counts only between columns: two columns lose 5 pixels, three lose 10, and a single
    // one loses none.
    columns.Gap = 5;
    c.columns(columns);
    columns.DistributeWidth(c.total);
    QList<int> widths;
    for (int i = 0; i < columns.GetColumnCount(); ++i) widths << columns.GetColumn(i)->Width;
    EXPECT_EQ(widths, c.widths) << c.name;
  }
}

// What remains after the minimums goes to the rows by stretch, or to the last row when no row
// stretches. With stretches 1 and 3, the rest of 30 splits into 7.5 and 22.5, which gives 38 and
// 62 and still adds up to 100. A shortfall is negative rest: 50 - 70 = -20 turns the last row's 40
// into 20.
TEST(LayoutGeometry, RowsGetTheirMinimumAndAShareOfTheRestByStretch) {
  const struct {
    const char* name;
    QList<std::pair<int, int>> rows;  // stretch, minimum
    int available;
    QList<int> heights;
  } cases[] = {
      {"without stretch the last row takes the rest", {{0, 30}, {0, 40}}, 100, {30, 70}},
      {"stretches 1 and 3, the half rounded to even", {{1, 30}, {3, 40}}, 100, {38, 62}},
      {"minimums that do not fit shrink the last row", {{0, 30}, {0, 40}}, 50, {30, 20}},
  };
  for (const auto& c : cases) {
    TStretchList rows;
    // Rows are numbered from 1, while columns are read from index 0 through GetColumn.
    int y = 1;
    for (const auto& [stretch, minimum] : c.rows) rows.SetRow(y++, stretch, minimum);
    rows.DistributeHeight(c.available);
    QList<int> heights;
    for (int i = 1; i <= rows.Count(); ++i) heights << rows.GetRowHeight(i);
    EXPECT_EQ(heights, c.heights) << c.name;
    // Asking for a row past the last one is allowed and yields 0.
    EXPECT_EQ(rows.GetRowHeight(rows.Count() + 1), 0) << c.name;
  }
}

// The margin of 2 counts on both sides, which is the 4 in the height sums. Across, 209 - 4 - 5 =
// 200 gives each of the two columns 100.
TEST(LayoutGeometry, GridPositionsSpanTheGapsAndClampBeyondTheLastColumn) {
  TGridLayout grid;
  grid.Gap = 5;
  grid.Margin = 2;
  grid.AddWeightColumn(1, 0);
  grid.AddWeightColumn(1, 0);
  grid.Rows.SetRow(1, 0, 20);
  grid.Rows.SetRow(2, 1, 30);
  grid.UpdatePreferredHeight();
  EXPECT_EQ(grid.PreferredHeight, 20 + 30 + 5 + 4);
  grid.DistributeWidth(209);
  grid.SetHeight(100);
  EXPECT_EQ(grid.GetColumnLeft(1), 2);
  EXPECT_EQ(grid.GetColumnLeft(2), 2 + 100 + 5);
  // A span includes the gaps inside it: 100 + 5 + 100.
  EXPECT_EQ(grid.GetSpanWidth(1, 2), 205);
  // A span past the last column ends at the grid's right edge.
  EXPECT_EQ(grid.GetSpanWidth(2, 5), 100);
  EXPECT_EQ(grid.GetRowTop(2), 2 + 20 + 5);
  EXPECT_EQ(grid.GetSpanHeight(1, 2), 20 + 5 + grid.Rows.GetRowHeight(2));
  // Only row 2 stretches, so it takes everything the margins, the gap and row 1 leave: 71 pixels,
  // well over its minimum of 30.
  EXPECT_EQ(grid.Rows.GetRowHeight(2), 100 - 4 - 5 - 20);
}

// Sizes a definition or a component could hand the layout: the largest and least integers and
// negative ones. Each size stays within the layout's limit and no sum of them overflows.
TEST(LayoutGeometry, HostileSizesStayWithinTheLimitAndTheirSumsDoNotOverflow) {
  constexpr int most = std::numeric_limits<int>::max();
  constexpr int least = std::numeric_limits<int>::min();
  constexpr int limit = LayoutSizeLimit;
  const struct {
    const char* name;
    QList<std::pair<int, int>> rows;  // stretch, minimum
    int available;
    int minimums;
    // The sum of minimums is itself held at the limit. For three rows of the largest integer the
    // last one therefore ends at limit + (100 - limit) = 100. With the least integer available the
    // rest is held at -limit, and the stretched row becomes 10 - limit: a height may turn
    // negative, and it is its magnitude that is bounded.
    QList<int> heights;
  } cases[] = {
      {"three rows of the largest integer",
       {{0, most}, {0, most}, {0, most}},
       100,
       limit,
       {limit, limit, 100}},
      {"a negative minimum counts as none", {{0, -5}, {0, 10}}, 50, 10, {0, 50}},
      {"stretched rows and the largest integer available",
       {{1, most}, {1, 0}},
       most,
       limit,
       {limit, limit}},
      {"the least integer available", {{1, 10}, {0, 10}}, least, 20, {-limit + 10, 10}},
  };
  for (const auto& c : cases) {
    TStretchList rows;
    int y = 1;
    for (const auto& [stretch, minimum] : c.rows) rows.SetRow(y++, stretch, minimum);
    EXPECT_EQ(rows.SumOfMinimums(), c.minimums) << c.name;
    rows.DistributeHeight(c.available);
    QList<int> heights;
    for (int i = 1; i <= rows.Count(); ++i) heights << rows.GetRowHeight(i);
    EXPECT_EQ(heights, c.heights) << c.name;
  }

  TGridLayout grid;
  grid.Gap = 5;
  grid.Margin = 2;
  // The four columns cover each way a width can go wrong: a huge fixed width, a negative one, a
  // weight sharing a huge free width, and a percentage whose product with the width would overflow
  // 64 bits.
  grid.AddWeightColumn(0, most);
  grid.AddWeightColumn(0, -7);
  grid.AddWeightColumn(1, 0);
  TPColumnWidth percent;
  percent.Kind = TPColumnWidth::ckPercent;
  percent.Percent = std::numeric_limits<qint64>::max();
  grid.AddColumn(percent);
  grid.DistributeWidth(most);
  QList<int> widths;
  for (int i = 0; i < grid.GetColumnCount(); ++i) widths << grid.GetColumn(i)->Width;
  EXPECT_EQ(widths, QList<int>({limit, 0, limit, limit}));
  // There are four columns, so 5 names the position after the last one. It would lie at several
  // times the limit and is held at the limit instead.
  EXPECT_EQ(grid.GetColumnLeft(5), limit);
  // The span runs from the first column's left edge at 2 to the clamped position after the last
  // column, less one gap of 5.
  EXPECT_EQ(grid.GetSpanWidth(1, 4), limit - 2 - 5);
  for (int row = 1; row <= 1000; ++row) grid.Rows.SetRow(row, 1, most);
  grid.UpdatePreferredHeight();
  EXPECT_EQ(grid.PreferredHeight, limit);
  grid.SetHeight(most);
  EXPECT_EQ(grid.Rows.GetRowHeight(1000), limit);
  EXPECT_EQ(grid.GetRowTop(1000), limit);
  EXPECT_EQ(grid.GetSpanHeight(1, 1000), limit);

  // Converting a double that is out of int's range, or NaN, to int is undefined in C++, so the
  // rounding has to deal with these values before the conversion.
  EXPECT_EQ(RoundToEven(1e300), limit);
  EXPECT_EQ(RoundToEven(-1e300), -limit);
  EXPECT_EQ(RoundToEven(std::numeric_limits<double>::quiet_NaN()), 0);
  // Halves go to the even neighbour, so 2.5 becomes 2 and not 3.
  EXPECT_EQ(RoundToEven(2.5), 2);
}

// A placeable that remembers its bounds.
class Cell : public IPlaceable {
public:
  // Stays a null rectangle until the layout first places the cell, so a test can reset it to find
  // out whether SetBounds was called again.
  QRect Bounds;
  void SetParent(QWidget*) override {}
  void SetBounds(int left, int top, int width, int height) override {
    Bounds = QRect(left, top, width, height);
  }
  void SetFocus() override {}
  bool CanFocus() override { return false; }
};

using LayoutTest = FormsTest;

// In the second case a component in column 2 with span 3 would end two columns past the grid. The
// cursor still wraps just once, to column 1 of row 2, and the component keeps its span of 3. A
// component without a span gets 1.
TEST_F(LayoutTest, ComponentsWithoutPositionsFlowAcrossTheColumns) {
  const struct {
    const char* name;
    // column, span of each component (0: none given)
    QList<std::pair<int, int>> given;
    QList<QPoint> cells;
    QList<int> spans;
  } cases[] = {
      {"three in two columns", {{0, 0}, {0, 0}, {0, 0}}, {{1, 1}, {2, 1}, {1, 2}}, {1, 1, 1}},
      {"a span moves the cursor once, whatever the excess",
       {{0, 0}, {2, 3}, {0, 0}},
       {{1, 1}, {2, 1}, {1, 2}},
       {1, 3, 1}},
  };
  for (const auto& c : cases) {
    TLayoutEdit layout;
    TComponentLayoutList area(&window, &layout);
    area.Grid.AddWeightColumn(1, 0);
    area.Grid.AddWeightColumn(1, 0);
    // The area is handed raw pointers to the cells. Each cell has its own allocation, so those
    // pointers stay valid when the vector grows.
    std::vector<std::unique_ptr<Cell>> cells;
    for (const auto& [column, span] : c.given) {
      cells.push_back(std::make_unique<Cell>());
      TComponentLayout* component = area.AddPlaceable(cells.back().get(), 50, 20);
      component->X = column;
      component->SpanX = span;
    }
    // Arrange reads the X and SpanX given above and writes the resolved position back into the
    // same fields, so they must be set before it.
    area.Arrange();
    for (int i = 0; i < area.Count(); ++i) {
      EXPECT_EQ(QPoint(area.GetItem(i)->X, area.GetItem(i)->Y), c.cells[i]) << c.name << i;
      EXPECT_EQ(area.GetItem(i)->SpanX, c.spans[i]) << c.name << i;
    }
    // Both cases fill two rows of height 20 with one gap of 5 between them.
    EXPECT_EQ(area.Grid.PreferredHeight, 20 + 5 + 20) << c.name;
  }
}

TEST_F(LayoutTest, AnAreaKeepsItsBoundsForAZeroHeightAndLaysOutOncePerSize) {
  TLayoutEdit layout;
  TComponentLayoutList area(&window, &layout);
  area.Inset = 10;
  area.Grid.AddWeightColumn(1, 0);
  Cell cell;
  area.AddPlaceable(&cell, 50, 20);
  area.Arrange();
  area.GetPlaceable()->SetBounds(0, 0, 220, 120);
  // The inset comes off every side: 220 - 2 * 10 by 120 - 2 * 10, starting at 10, 10. The cell's
  // own rectangle is relative to the panel, so it starts at 0, 0.
  EXPECT_EQ(area.GetPanel()->geometry(), QRect(10, 10, 200, 100));
  EXPECT_EQ(cell.Bounds, QRect(0, 0, 200, 100));
  // A height of 0 drops the whole request, including its new position and width.
  area.GetPlaceable()->SetBounds(5, 5, 300, 0);
  EXPECT_EQ(area.GetPanel()->geometry(), QRect(10, 10, 200, 100));
  // The same size again only moves the panel.
  cell.Bounds = QRect();
  area.GetPlaceable()->SetBounds(20, 20, 220, 120);
  EXPECT_EQ(area.GetPanel()->geometry(), QRect(30, 30, 200, 100));
  // The cell's rectangle is still the null one, so the move did not lay the cells out again.
  EXPECT_EQ(cell.Bounds, QRect());
}

TEST_F(LayoutTest, ElevenTabsAreNumberedAndTheFirstNineGetHotkeys) {
  auto sheets = PMake<TJsonValue>();
  sheets->SetKind(TJsonKind::jkArray);
  for (int i = 1; i <= 11; ++i) {
    auto* sheet = PNew<TTabsheetLayoutData>();
    sheet->Name = QStringLiteral("s%1").arg(i);
    sheet->SetKey(QString::number(i));
    sheet->Title = QStringLiteral("Karta %1").arg(i);
    sheets->AddChild(sheet);
  }
  TLayoutEdit layout;
  layout.HostPanel = &window;
  layout.LoadTabSheets(sheets.get());
  TPageControlLayout* pages = layout.PageControl();
  ASSERT_EQ(pages->TabCount(), 11);
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(pages->GetTab(i)->Caption, QStringLiteral("%1. Karta %1").arg(i + 1));
    EXPECT_EQ(pages->GetTab(i)->Name, QStringLiteral("s%1").arg(i + 1));
    // A hotkey is a single character, so the digits end at 9; tabs 10 and 11 carry a null
    // character.
    EXPECT_EQ(pages->GetTab(i)->Page->ShortcutChar,
              i < 9 ? QChar(QLatin1Char(static_cast<char>('1' + i))) : QChar());
  }
  // Whatever loading puts on the page stack must be taken off again by its end.
  EXPECT_TRUE(layout.TabPageStack.isEmpty());
}

TEST_F(LayoutTest, TheColumnOfUnplacedFieldsFollowsTheAvailableHeightWithinScreenBounds) {
  const struct {
    int screenWidth, available, height;
  } cases[] = {{1000, 1000, 750}, {1000, 200, 300}, {1000, 600, 450}, {2000, 3000, 1500}};
  // The height is three quarters of the available one: 600 gives 450. A result of 150 is raised to
  // 300, and 2250 is cut to 1500, three quarters of the screen's 2000 width.
  for (const auto& c : cases) {
    TLayoutEdit layout;
    layout.ScreenSize = QSize(c.screenWidth, 800);
    layout.AvailableContentHeight = c.available;
    EXPECT_EQ(layout.OverflowColumnHeight(), c.height) << c.available;
  }
}

// Option components join the layout: beside other managers outside a page control of two or
// more tabs, or under a titled area, they get their own caption; otherwise the first one leads.
TEST_F(LayoutTest, OptionManagersGetTheirPanelStyleAndTheFirstLeads) {
  const struct {
    const char* name;
    int tabs;                  // tabs of the current page control; -1 for none
    QList<quint8> decorators;  // one per manager, in order
    // Style 2 means the manager gets its own caption, 0 that it does not.
    QList<int> styles;
    int mainIndex;
  } cases[] = {
      {"one manager leads", -1, {0}, {0}, 0},
      {"a second one outside page controls gets a caption", -1, {0, 0}, {0, 2}, 0},
      {"under a titled area it gets a caption and does not lead", -1, {1, 0}, {2, 2}, -1},
      {"on a page control of two tabs the second one keeps style 0", 2, {0, 0}, {0, 0}, 0},
      {"on a page control of one tab it gets a caption", 1, {0, 0}, {0, 2}, 0},
  };
  for (const auto& c : cases) {
    TLayoutEdit layout;
    std::unique_ptr<TPageControlLayout> pages;
    if (c.tabs >= 0) {
      // The page control is given the layout and is declared after it, so it is destroyed first,
      // while the layout still exists.
      pages = std::make_unique<TPageControlLayout>(&window, &layout);
      for (int i = 0; i < c.tabs; ++i) {
        pages->AddTab();
        pages->EndTab();
      }
    }
    std::vector<std::unique_ptr<TPObject>> managers;
    QList<int> styles;
    for (quint8 decorator : c.decorators) {
      managers.push_back(std::make_unique<TPObject>());
      auto row = PMake<TComponentLayoutData>();
      row->AreaDecorator = decorator;
      styles << layout.PlaceOptionManager(managers.back().get(), row.get());
    }
    EXPECT_EQ(styles, c.styles) << c.name;
    // In the third case the second manager is not under a titled area, yet it does not lead
    // either: the lead falls to the first manager placed or to none.
    EXPECT_EQ(layout.MainManager, c.mainIndex < 0 ? nullptr : managers[c.mainIndex].get())
        << c.name;
  }
}

}  // namespace
