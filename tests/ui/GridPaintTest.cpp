#include <gtest/gtest.h>

#include <QtCore/QCryptographicHash>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <algorithm>
#include <map>

#include "GridFixture.h"
#include "drawing/PCanvas.h"

namespace {

// A region over cells with fractional ends, and child regions it hands to its decorator.
class TTestRegion : public TCellRegionAbs {
public:
  TTestRegion(TCellRange cells, float start, float end, bool drawsItself = false)
      : FCells(cells), FStart(start), FEnd(end), FDrawsItself(drawsItself) {}
  TTestRegion* AddChild(TCellRange cells, float start, float end) {
    FChildren.push_back(PNew<TTestRegion>(cells, start, end));
    return FChildren.back();
  }
  void GetCaption(QString& text) override { text = QString(); }
  void SetCaption(const QString&) override {}
  bool IsSelected() override { return false; }
  TColor GetColor() override { return clRed; }
  float GetEndPercent() override { return FEnd; }
  void GetCells(TCellRange& cells) override { cells = FCells; }
  float GetStartPercent() override { return FStart; }
  void SetSelected(bool) override {}
  void SetColor(TColor) override {}
  void SetEndPercent(float) override {}
  void SetCells(const TCellRange& cells) override { FCells = cells; }
  void SetStartPercent(float) override {}
  bool IsVisible() override { return true; }
  int GetChildCount() override { return static_cast<int>(FChildren.size()); }
  TCellRegionAbs* GetChild(int index) override { return FChildren[index]; }
  void ClearChildren() override { FChildren.clear(); }
  bool IsChild() override { return false; }
  bool DrawsItself() override { return FDrawsItself; }
  bool IsChained() override { return false; }

private:
  TCellRange FCells;
  float FStart, FEnd;
  bool FDrawsItself;
  // Freed by their decorators.
  std::vector<TTestRegion*> FChildren;
};

TEST(GridHeaderCells, CellsFillTheFixedRowsLeftToRightThenDown) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(4);
  grid.SetRowCount(6);
  grid.SetFixedRows(2);
  TCellList cells;
  struct Case {
    int rowSpan, colSpan;
    TCellRange placed;  // Col, Row, EndCol, EndRow
  } cases[] = {
      {2, 1, {1, 0, 2, 2}},
      {1, 2, {2, 0, 4, 1}},
      {1, 1, {2, 1, 3, 2}},
      {1, 1, {3, 1, 4, 2}},
  };
  for (const Case& c : cases) {
    auto cell = PMake<TGridCell>();
    cell->CreateCell(c.rowSpan, c.colSpan, QStringLiteral("x"));
    cells.AddCell(std::move(cell));
  }
  // One cell more than fits stays unplaced.
  auto extra = PMake<TGridCell>();
  extra->CreateCell(1, 1, QStringLiteral("extra"));
  cells.AddCell(std::move(extra));
  grid.SetHeaderCells(&cells);
  for (int i = 0; i < 4; ++i) {
    const TGridCellDecorator* d = cells.Items(i);
    EXPECT_EQ((TCellRange{d->Col, d->Row, d->EndCol, d->EndRow}), cases[i].placed) << "cell " << i;
  }
  EXPECT_FALSE(cells.Items(4)->Visible);
  grid.SetHeaderCells(nullptr);
}

TEST(GridHeaderCells, ACellReachingBelowTheFixedRowsIsCutAtTheLastOne) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetRowCount(6);
  grid.SetFixedRows(2);
  TCellList cells;
  auto tall = PMake<TGridCell>();
  tall->CreateCell(5, 1, QStringLiteral("tall"));
  cells.AddCell(std::move(tall));
  auto next = PMake<TGridCell>();
  next->CreateCell(1, 1, QStringLiteral("next"));
  cells.AddCell(std::move(next));
  grid.HeaderCellsEnabled = true;
  std::vector<TRect> painted;
  grid.OnDrawHeaderCell = [&](TPObject*, const TRect& r, TGridCell*, const TCellRange&) {
    painted.push_back(r);
  };
  grid.SetHeaderCells(&cells);
  EXPECT_EQ(cells.Items(0)->EndRow, 2);
  host.Paint();
  ASSERT_EQ(painted.size(), 2u);
  // Two rows of 24 and their lines, less the last line.
  EXPECT_EQ(painted[0], (TRect{65, 0, 129, 49}));
  EXPECT_EQ(painted[1], (TRect{130, 0, 194, 24}));
  grid.SetHeaderCells(nullptr);
}

TEST(GridHeaderCells, ACellStartingBeforeTheViewReachesBackPastTheFixedColumns) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(10);
  TCellList cells;
  for (int span : {3, 1, 1, 1, 1, 1, 1}) {
    auto cell = PMake<TGridCell>();
    cell->CreateCell(1, span, QString::number(span));
    cells.AddCell(std::move(cell));
  }
  grid.HeaderCellsEnabled = true;
  std::vector<std::pair<TRect, TCellRange>> painted;
  grid.OnDrawHeaderCell = [&](TPObject*, const TRect& r, TGridCell*, const TCellRange& range) {
    painted.push_back({r, range});
  };
  grid.SetHeaderCells(&cells);
  grid.SetLeftCol(3);
  host.Paint();
  ASSERT_FALSE(painted.empty());
  EXPECT_EQ(painted[0].second, (TCellRange{1, 0, 4, 1}));
  // Two columns left of the scrollable area's start, one column right of it.
  EXPECT_EQ(painted[0].first, (TRect{65 - 2 * 65, 0, 65 + 64, 24}));
  // The next one follows at the pen position.
  ASSERT_GE(painted.size(), 2u);
  EXPECT_EQ(painted[1].first, (TRect{130, 0, 194, 24}));
  grid.SetHeaderCells(nullptr);
}

TEST(GridRegions, RectanglesFollowCellsAndPercentsAndChildrenSitInTheLowerHalf) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(8);
  grid.SetRowCount(8);
  auto half = PMake<TTestRegion>(TCellRange{3, 2, 4, 2}, 50, 50, true);
  half->AddChild({3, 2, 3, 2}, 0, 100);
  half->AddChild({4, 2, 4, 2}, 0, 100);
  grid.AddRegion(std::move(half));
  grid.LayoutRegions();
  const TCellRegionDecorator* d = grid.GetRegionDecorator(0);
  ASSERT_TRUE(d->Visible);
  // Column 3 starts at 65 + 2 × 65; row 2 at 25 + 25.
  EXPECT_EQ(d->Rect, (TRect{195 + 32, 50, 260 + 64 - 32, 75}));
  ASSERT_EQ(d->Children.Count(), 2);
  EXPECT_EQ(d->Children.Items(0)->Rect, (TRect{196, 62, 259, 74}));
  EXPECT_EQ(d->Children.Items(1)->Rect, (TRect{260, 62, 323, 74}));

  std::vector<TRect> drawn;
  grid.OnDrawRegion = [&](TPObject*, const TRect& r, TCellRegionAbs*) { drawn.push_back(r); };
  host.Paint();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_EQ(drawn[0], d->Rect);

  // A region that starts above the view takes the room of its visible rows only.
  auto tall = PMake<TTestRegion>(TCellRange{1, 1, 1, 4}, 0, 100);
  tall->AddChild({1, 1, 1, 4}, 0, 100);
  grid.AddRegion(std::move(tall));
  grid.SetTopRow(3);
  grid.LayoutRegions();
  EXPECT_EQ(grid.GetRegionDecorator(1)->Rect, (TRect{65, 25, 129, 75}));
  grid.RemoveRegion(grid.GetRegionDecorator(1)->Children.Items(0));
  ASSERT_EQ(grid.GetRegionCount(), 1);

  // Scrolled away, the region is not placed.
  grid.SetTopRow(4);
  grid.LayoutRegions();
  EXPECT_FALSE(grid.GetRegionDecorator(0)->Visible);
}

// Children removed one by one, in any order, leave the others in their order, each child's
// region with it; the region goes with its last child.
TEST(GridRegions, ChildrenRemovedInAnyOrderLeaveTheOthersInOrder) {
  struct TCase {
    const char* name;
    int children;
    std::vector<int> removed;
  } const cases[] = {
      {"the only child", 1, {0}},
      {"first to last", 3, {0, 1, 2}},
      {"last to first", 3, {2, 1, 0}},
      {"the middle first", 3, {1, 0, 2}},
      {"two of two, the second first", 2, {1, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGridHost host;
    TRecordingGrid& grid = *host.grid;
    grid.SetColCount(8);
    grid.SetRowCount(8);
    auto region = PMake<TTestRegion>(TCellRange{1, 1, 1 + c.children, 1}, 0, 100);
    // The children by their index when added; those left, in order.
    std::vector<TCellRegionAbs*> added;
    for (int i = 0; i < c.children; ++i)
      added.push_back(region->AddChild({1 + i, 1, 1 + i, 1}, 0, 100));
    std::vector<TCellRegionAbs*> left = added;
    grid.AddRegion(std::move(region));
    for (int index : c.removed) {
      ASSERT_EQ(grid.GetRegionCount(), 1);
      TCellRegionDecorator* parent = grid.GetRegionDecorator(0);
      TCellRegionDecorator* gone = nullptr;
      for (TCellRegionDecorator* child : parent->Children)
        if (child->Region.get() == added[size_t(index)]) gone = child;
      ASSERT_NE(gone, nullptr) << index;
      std::erase(left, added[size_t(index)]);
      grid.RemoveRegion(gone);
      if (left.empty()) break;
      ASSERT_EQ(parent->Children.Count(), int(left.size()));
      for (int i = 0; i < parent->Children.Count(); ++i)
        EXPECT_EQ(parent->Children.Items(i)->Region.get(), left[size_t(i)]) << i;
      EXPECT_THROW(parent->Children.Items(parent->Children.Count()), EListError);
    }
    EXPECT_EQ(grid.GetRegionCount(), 0);
  }
}

// A grid that tells when its regions move lays out only those on the cells in view, found by
// an index of their cells: wherever it is scrolled, the same regions are shown, placed and
// painted in the same order as when every region is looked at; a region moved is found at its
// new cells once the grid says its regions moved, and one removed is no longer hit.
TEST(GridRegions, AnIndexOfTheirCellsShowsTheRegionsALayoutOfAllWould) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(200);
  grid.SetRowCount(120);
  std::vector<TTestRegion*> regions;
  auto add = [&](TCellRange cells) {
    auto region = PMake<TTestRegion>(cells, 25, 75, cells.Left % 2 == 0);
    region->AddChild({cells.Left, cells.Top, cells.Left, cells.Top}, 0, 100);
    regions.push_back(region.get());
    grid.AddRegion(std::move(region));
  };
  // Short regions in every row, overlapping; long ones over many column blocks and rows; ends
  // given the wrong way round, before the first cell, and beyond the last.
  for (int i = 0; i < 1500; ++i) {
    const int col = (i * 37) % 200, row = (i * 11) % 120;
    add({col, row, std::min(col + i % 5, 199), row});
  }
  add({0, 5, 199, 5});
  add({3, 2, 40, 90});
  add({30, 60, 10, 50});
  add({-20, -3, 2, 1});
  add({-9, 4, -1, 4});
  add({195, 118, 260, 130});
  struct TLook {
    bool visible;
    TRect rect;
    std::vector<TRect> children;
    bool operator==(const TLook&) const = default;
  };
  std::vector<TRect> drawn;
  grid.OnDrawRegion = [&](TPObject*, const TRect& r, TCellRegionAbs*) { drawn.push_back(r); };
  auto layout = [&](quint64 stamp, std::vector<TRect>& painted) {
    grid.Stamp = stamp;
    drawn.clear();
    host.Paint();
    painted = drawn;
    std::vector<TLook> looks;
    for (int i = 0; i < grid.GetRegionCount(); ++i) {
      TCellRegionDecorator* d = grid.GetRegionDecorator(i);
      TLook look{d->Visible, d->Visible ? d->Rect : TRect{}, {}};
      for (TCellRegionDecorator* child : d->Children)
        if (d->Visible) look.children.push_back(child->Rect);
      looks.push_back(look);
    }
    return looks;
  };
  const struct {
    int col, row;
  } places[] = {{1, 1}, {2, 3}, {17, 30}, {100, 59}, {33, 100}, {190, 115}, {16, 4}, {1, 1}};
  quint64 stamp = 1;
  for (const auto& place : places) {
    SCOPED_TRACE(std::to_string(place.col) + "," + std::to_string(place.row));
    grid.SetTopLeft(place.col, place.row);
    std::vector<TRect> all, indexed;
    const std::vector<TLook> expected = layout(0, all);
    EXPECT_EQ(layout(stamp, indexed), expected);
    EXPECT_EQ(indexed, all);
    EXPECT_FALSE(all.empty());
  }
  // Moved to the view's corner: found there once the grid tells the move.
  grid.SetTopLeft(100, 59);
  TTestRegion* moved = regions.front();
  moved->SetCells({101, 60, 101, 60});
  static_cast<TTestRegion*>(moved->GetChild(0))->SetCells({101, 60, 101, 60});
  std::vector<TRect> painted;
  layout(++stamp, painted);
  ASSERT_TRUE(grid.GetRegionDecorator(0)->Visible);
  const TCellRegionDecorator* child = grid.GetRegionDecorator(0)->Children.Items(0);
  const TCellRegionAbs* piece = child->Region.get();
  const TRect at = child->Rect;
  EXPECT_EQ(grid.FindRegionAt((at.Left + at.Right) / 2, (at.Top + at.Bottom) / 2), piece);
  // Removed: no longer hit, though the grid has not been painted since.
  grid.RemoveRegion(grid.GetRegionDecorator(0));
  EXPECT_NE(grid.FindRegionAt((at.Left + at.Right) / 2, (at.Top + at.Bottom) / 2), piece);
  std::vector<TRect> all, indexed;
  EXPECT_EQ(layout(stamp, indexed), layout(0, all));
  EXPECT_EQ(indexed, all);
}

// A grid whose regions fill and frame their rectangles leaves out a region lying wholly under
// those painted after it, or with the same rectangle as one of them: the pixels are those of
// every region painted in order, and the hit test still finds the regions underneath.
TEST(GridRegions, ARegionUnderThosePaintedAfterItIsLeftOutAndThePixelsStay) {
  struct TTask {
    TCellRange cells;
    float start, end;
    bool group = false;  // a region drawing itself, its task in its lower half
  };
  struct TCase {
    const char* what;
    std::vector<TTask> tasks;
    int painted;
  } cases[] = {
      {"a pile of one task",
       {{{2, 1, 2, 1}, 0, 100}, {{2, 1, 2, 1}, 0, 100}, {{2, 1, 2, 1}, 0, 100}},
       1},
      {"two halves over a whole",
       {{{2, 1, 2, 1}, 0, 100}, {{2, 1, 2, 1}, 0, 50}, {{2, 1, 2, 1}, 50, 100}},
       2},
      // The line between the two cells shows the first.
      {"halves over two cells",
       {{{1, 1, 2, 1}, 50, 50}, {{1, 1, 1, 1}, 0, 100}, {{2, 1, 2, 1}, 0, 100}},
       3},
      {"two cells over both", {{{1, 1, 2, 1}, 50, 50}, {{1, 1, 2, 1}, 0, 100}}, 1},
      {"overlapping", {{{2, 1, 2, 1}, 0, 60}, {{2, 1, 2, 1}, 40, 100}}, 2},
      {"a wide one under a narrow one", {{{2, 1, 2, 1}, 0, 100}, {{2, 1, 2, 1}, 25, 75}}, 2},
      {"a group under a task", {{{2, 1, 2, 1}, 0, 100, true}, {{2, 1, 2, 1}, 0, 100}}, 1},
      {"a task in a group's lower half", {{{2, 1, 2, 1}, 0, 100}, {{2, 1, 2, 1}, 0, 100, true}}, 2},
      {"no width under a task", {{{2, 1, 2, 1}, 30, 30}, {{2, 1, 2, 1}, 0, 100}}, 1},
      {"no width at a task's edge", {{{2, 1, 2, 1}, 0, 0}, {{2, 1, 2, 1}, 0, 100}}, 2},
      {"no width piled", {{{2, 1, 2, 1}, 30, 30}, {{2, 1, 2, 1}, 30, 30}}, 1},
      {"rows apart", {{{2, 1, 2, 1}, 0, 100}, {{2, 2, 2, 2}, 0, 100}}, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TGridHost host;
    TRecordingGrid& grid = *host.grid;
    grid.SetColCount(5);
    grid.SetRowCount(4);
    std::map<TCellRegionAbs*, QColor> colors;
    int index = 0;
    for (const TTask& t : c.tasks) {
      auto region = PMake<TTestRegion>(t.cells, t.start, t.end, t.group);
      const QColor color = QColor::fromHsv(index++ * 70 % 360, 200, 230);
      colors[region->AddChild(t.cells, t.start, t.end)] = color;
      colors[region.get()] = color.darker(130);
      grid.AddRegion(std::move(region));
    }
    int drawn = 0;
    grid.OnDrawRegion = [&](TPObject*, const TRect& r, TCellRegionAbs* region) {
      ++drawn;
      QPainter* painter = grid.Canvas().Painter();
      const QRect rect(r.Left, r.Top, r.Width(), r.Height());
      painter->fillRect(rect, colors[region]);
      painter->setPen(colors[region].darker(150));
      painter->drawRect(rect.adjusted(0, 0, -1, -1));
      painter->drawText(rect, Qt::AlignCenter, QStringLiteral("Spotkanie"));
    };
    auto picture = [&](bool cover) {
      grid.CoverRects = cover;
      drawn = 0;
      grid.RepaintWholeGrid();
      return grid.viewport()->grab().toImage();
    };
    const QImage every = picture(false);
    EXPECT_EQ(drawn, static_cast<int>(c.tasks.size()) +
                         static_cast<int>(std::count_if(c.tasks.begin(), c.tasks.end(),
                                                        [](const TTask& t) { return t.group; })));
    const QImage shown = picture(true);
    EXPECT_EQ(drawn, c.painted);
    EXPECT_TRUE(shown == every);
    // The first region's task is hit where no earlier one lies, covered or not.
    const TRect first = grid.GetRegionDecorator(0)->Children.Items(0)->Rect;
    if (first.Width() > 0) {
      EXPECT_EQ(grid.FindRegionAt(first.Left, first.Top + first.Height() - 2),
                grid.GetRegionDecorator(0)->Children.Items(0)->Region.get());
    }
  }
}

// Regions merged among those placed take their places by the order given (here their first
// column): before, between or after the placed ones, after their equals; the placed ones stay
// where they were relative to each other, a hovered one stays hovered, and a point over piled
// regions finds the first in the new order.
TEST(GridRegions, MergedRegionsTakeTheirPlacesByTheOrderGiven) {
  struct TCase {
    const char* name;
    std::vector<int> placed, added;
  } const cases[] = {
      {"into none", {}, {1, 2, 3}},
      {"between", {2, 4, 6}, {1, 3, 5, 7}},
      {"all after", {1, 2}, {3, 4}},
      {"all before", {5, 6}, {1, 2}},
      {"after their equals", {1, 3, 3, 5}, {3, 3}},
      {"a run among many", {1, 2, 3, 4, 5, 6, 7}, {4, 4, 4}},
  };
  const auto before = [](TCellRegionAbs* a, TCellRegionAbs* b) {
    TCellRange left, right;
    a->GetCells(left);
    b->GetCells(right);
    return left.Left < right.Left;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGridHost host;
    TRecordingGrid& grid = *host.grid;
    grid.SetColCount(10);
    grid.SetRowCount(4);
    // Every column in view.
    grid.SetDefaultColWidth(24);
    // Each region over its column, with one child there.
    const auto make = [](int col) {
      auto region = PMake<TTestRegion>(TCellRange{col, 1, col, 1}, 0, 100);
      region->AddChild({col, 1, col, 1}, 0, 100);
      return region;
    };
    std::vector<TCellRegionAbs*> placed, added;
    for (int col : c.placed) {
      placed.push_back(make(col).release());
      grid.AddRegion(std::unique_ptr<TCellRegionAbs>(placed.back()));
    }
    grid.LayoutRegions();
    TCellRegionDecorator* hot = c.placed.empty() ? nullptr : grid.GetRegionDecorator(0);
    if (hot) grid.SetHotRegion(hot->Children.Items(0));
    std::vector<std::unique_ptr<TCellRegionDecorator>> regions;
    for (int col : c.added) {
      regions.push_back(PMake<TCellRegionDecorator>(make(col)));
      added.push_back(regions.back()->Region.get());
    }
    grid.MergeRegions(std::move(regions), before);
    // The expected order: a stable merge, placed ones first among equals.
    std::vector<std::pair<int, TCellRegionAbs*>> expected;
    for (size_t i = 0; i < placed.size(); ++i) expected.emplace_back(c.placed[i], placed[i]);
    for (size_t i = 0; i < added.size(); ++i) expected.emplace_back(c.added[i], added[i]);
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    ASSERT_EQ(grid.GetRegionCount(), int(expected.size()));
    for (int i = 0; i < grid.GetRegionCount(); ++i)
      EXPECT_EQ(grid.GetRegion(i), expected[size_t(i)].second) << i;
    if (hot) {
      EXPECT_EQ(grid.HotRegion(), hot->Children.Items(0));
    }
    // Every column's point finds the child of the first region there.
    grid.LayoutRegions();
    for (const auto& [col, region] : expected) {
      const TRect cell = grid.GetCellBounds(col, 1);
      TCellRegionAbs* hit = grid.FindRegionAt(cell.Left + 2, cell.Top + 2);
      const auto first = std::find_if(expected.begin(), expected.end(),
                                      [&](const auto& e) { return e.first == col; });
      ASSERT_NE(hit, nullptr) << col;
      EXPECT_EQ(grid.FindRegionDecoratorAt(cell.Left + 2, cell.Top + 2)->Parent->Region.get(),
                first->second)
          << col;
    }
  }
}

TEST(GridRegions, HitTestFindsChildrenAndGoesOnPastARegionWithNoneUnderThePoint) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(8);
  grid.SetRowCount(8);
  // The first region covers columns 1..3 but its only child column 1.
  auto first = PMake<TTestRegion>(TCellRange{1, 1, 3, 1}, 0, 100);
  TTestRegion* firstChild = first->AddChild({1, 1, 1, 1}, 0, 100);
  // The second lies over column 2 too.
  auto second = PMake<TTestRegion>(TCellRange{2, 1, 2, 1}, 0, 100);
  TTestRegion* secondChild = second->AddChild({2, 1, 2, 1}, 0, 100);
  grid.AddRegion(std::move(first));
  grid.AddRegion(std::move(second));
  grid.LayoutRegions();
  struct Case {
    int x, y;
    TCellRegionAbs* expected;
  } cases[] = {
      {70, 30, firstChild},
      {140, 30, secondChild},  // inside the first, outside its children
      {200, 30, nullptr},      // inside the first only
      {140, 60, nullptr},      // another row
  };
  for (const Case& c : cases)
    EXPECT_EQ(grid.FindRegionAt(c.x, c.y), c.expected) << c.x << "," << c.y;

  // Removing the active region forgets it without telling the descendant.
  grid.SetActiveRegion(grid.FindRegionDecoratorAt(140, 30));
  ASSERT_EQ(grid.ActiveChanges.size(), 1u);
  grid.RemoveRegion(grid.ActiveRegion());
  EXPECT_EQ(grid.ActiveRegion(), nullptr);
  EXPECT_EQ(grid.ActiveChanges.size(), 1u);
  // Its parent went with its last child.
  EXPECT_EQ(grid.GetRegionCount(), 1);
  grid.SetHotRegion(grid.FindRegionDecoratorAt(70, 30));
  EXPECT_NE(grid.HotRegion(), nullptr);
  grid.ClearRegions(true);
  EXPECT_EQ(grid.HotRegion(), nullptr);
  EXPECT_EQ(grid.GetRegionCount(), 0);
}

TEST(GridPainting, OnlyVisibleCellsAreDrawnAndSpanningRowsAreOverlays) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(13);
  grid.SetRowCount(100000);
  int cells = 0;
  std::vector<std::pair<int, int>> overlays;
  grid.OnDrawCell = [&](TPObject*, int col, int row, const TRect&, TGridDrawState) {
    ++cells;
    EXPECT_NE(row, 3) << "a spanning row drew cell " << col;
  };
  grid.OnDrawCellOverlay = [&](TPObject*, int row, TGridDrawState, const TRect& r) {
    overlays.push_back({row, r.Left});
  };
  grid.SpanningRows = {3};
  host.Paint();
  // Five columns by six rows, less the spanning row's five cells.
  EXPECT_EQ(cells, 5 * 6 - 5);
  // Once beside the rows, once over the scrollable cells.
  EXPECT_EQ(overlays, (std::vector<std::pair<int, int>>{{3, 0}, {3, 65}}));
}

TEST(GridPainting, LinesThatAreOffAreDrawnInTheBackgroundUnderTheOnes) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetOptions(grid.Options() & ~goVertLines);
  const QImage image = grid.viewport()->grab().toImage();
  const QColor window = ColorToQColor(clWindow), line = ColorToQColor(0xC0C0C0);
  // The vertical line after column 1 lies at 65 + 64; the horizontal one after row 1 at 25 + 24.
  EXPECT_EQ(image.pixelColor(129, 60), window);
  EXPECT_EQ(image.pixelColor(100, 49), line);
  EXPECT_EQ(image.pixelColor(129, 49), line);
  // Columns keep their places.
  EXPECT_EQ(grid.CellAtPoint(130, 60).Col, 2);
}

// Every pixel of the grid's lines and cells stays where it was, for lines of every kind and
// place: the pictures' digests are those the grid has always painted.
TEST(GridPainting, LinesOfEveryKindKeepTheirPixels) {
  struct Case {
    const char* name;
    TGridOptions off;
    int lineWidth;
    int fixedCols, fixedRows, leftCol, topRow;
    TGridDrawingStyle style;
    QPoint offset;
    const char* digest;
  };
  const TGridOptions vertical = goVertLines | goFixedVertLines;
  const TGridOptions horizontal = goHorzLines | goFixedHorzLines;
  const Case cases[] = {
      {"all lines",
       0,
       1,
       1,
       1,
       1,
       1,
       TGridDrawingStyle::gdsClassic,
       {},
       "49a5fa830dc7f2fb88b8fe02ca4ae34e"},
      {"gradient, scrolled",
       0,
       1,
       2,
       1,
       4,
       7,
       TGridDrawingStyle::gdsGradient,
       {},
       "cc3a93b5015335a89165584852a25765"},
      {"no fixed cells",
       0,
       1,
       0,
       0,
       0,
       0,
       TGridDrawingStyle::gdsClassic,
       {},
       "70ac1371e162efea7e719843465b9525"},
      {"vertical lines off",
       vertical,
       1,
       1,
       1,
       1,
       1,
       TGridDrawingStyle::gdsClassic,
       {},
       "69023b3ce6ea34a2d7630527a264be9f"},
      {"horizontal lines off",
       horizontal,
       1,
       1,
       2,
       1,
       2,
       TGridDrawingStyle::gdsGradient,
       {},
       "73e0d4048e49f30515cf30cd1d9cca12"},
      {"cells' lines off",
       goVertLines | goHorzLines,
       1,
       1,
       1,
       1,
       1,
       TGridDrawingStyle::gdsClassic,
       {},
       "501771e0d1cbb78447dc363e6cca79ad"},
      {"moved by whole pixels",
       0,
       1,
       1,
       1,
       3,
       2,
       TGridDrawingStyle::gdsClassic,
       {7, 3},
       "2271866f908bcd95be88ae50279bfafc"},
      {"wide lines",
       0,
       3,
       1,
       1,
       1,
       1,
       TGridDrawingStyle::gdsClassic,
       {},
       "03370b5eefc0e60cac63622dc3353160"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGridHost host;
    TRecordingGrid& grid = *host.grid;
    grid.SetColCount(30);
    grid.SetRowCount(40);
    grid.SetFixedCols(c.fixedCols);
    grid.SetFixedRows(c.fixedRows);
    grid.SetOptions(grid.Options() & ~c.off);
    grid.SetGridLineWidth(c.lineWidth);
    grid.SetDrawingStyle(c.style);
    // Columns and rows of every size, hidden ones and those of one pixel among them.
    for (int col = 0; col < grid.ColCount(); ++col) grid.SetColWidths(col, (col * 7) % 23);
    for (int row = 0; row < grid.RowCount(); ++row) grid.SetRowHeights(row, (row * 5) % 13);
    grid.SetLeftCol(c.leftCol);
    grid.SetTopRow(c.topRow);
    QWidget* viewport = grid.viewport();
    QImage drawn(viewport->size() + QSize(c.offset.x(), c.offset.y()), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    viewport->render(&drawn, c.offset);
    QCryptographicHash digest(QCryptographicHash::Md5);
    for (int y = 0; y < drawn.height(); ++y)
      digest.addData(
          QByteArrayView(reinterpret_cast<const char*>(drawn.constScanLine(y)), drawn.width() * 4));
    EXPECT_EQ(digest.result().toHex().toStdString(), c.digest);
  }
}

TEST(GridPainting, TheGradientAndClassicLooksPaintFixedCellsTheirWay) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  QImage image = grid.viewport()->grab().toImage();
  // Top of a fixed cell: the start colour; its bottom: near the end colour.
  EXPECT_GE(image.pixelColor(100, 0).red(), 0xFA);
  EXPECT_LT(image.pixelColor(100, 23).red(), 0xDC);
  grid.SetDrawingStyle(TGridDrawingStyle::gdsClassic);
  image = grid.viewport()->grab().toImage();
  EXPECT_EQ(image.pixelColor(100, 10), ColorToQColor(clBtnFace));
  // The raised edge: light at the top.
  EXPECT_EQ(image.pixelColor(100, 0), ColorToQColor(clSystemColor | 20));
}

TEST(GridLook, AnInactiveGridDimsItsColours) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  struct Case {
    TColor color, dim, dimMore;
  } cases[] = {
      {clWhite, 0xEBEBEB, 0xE1E1E1}, {clBlack, clBlack, clBlack}, {0x0A1E32, 0x000A1E, 0x000014}};
  for (const Case& c : cases) {
    EXPECT_EQ(grid.DimColor(c.color), c.color);
    EXPECT_EQ(grid.DimColorMore(c.color), c.color);
  }
  grid.SetActive(false);
  for (const Case& c : cases) {
    EXPECT_EQ(grid.DimColor(c.color), c.dim) << std::hex << c.color;
    EXPECT_EQ(grid.DimColorMore(c.color), c.dimMore) << std::hex << c.color;
  }
}

TEST(GridLook, UpdatesNestAndALockHoldsRedrawingOff) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  enum Step { Begin, End, Lock, Unlock };
  struct Case {
    Step step;
    bool redrawing;
    int count;
  } steps[] = {{Begin, false, 1}, {Begin, false, 2}, {End, false, 1}, {End, true, 0},
               {Lock, false, 0},  {Begin, false, 1}, {End, false, 0}, {Begin, false, 1},
               {Unlock, true, 1}, {End, true, 0},    {End, true, 0}};
  int i = 0;
  for (const Case& c : steps) {
    switch (c.step) {
      case Begin:
        grid.BeginUpdate();
        break;
      case End:
        grid.EndUpdate();
        break;
      case Lock:
        grid.LockRedraw();
        break;
      case Unlock:
        grid.UnlockRedraw();
        break;
    }
    EXPECT_EQ(grid.updatesEnabled(), c.redrawing) << "step " << i;
    EXPECT_EQ(grid.UpdateCount(), c.count) << "step " << i;
    EXPECT_EQ(grid.Updating(), c.count > 0) << "step " << i;
    ++i;
  }
}

}  // namespace
