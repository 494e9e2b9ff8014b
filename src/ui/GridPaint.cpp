// How the grid paints itself: lines, cells, header cells, spanning rows and regions; the grids
// whose hooks are events, and the dimmed look with update locking.
#include <QtGui/QPaintEngine>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "drawing/PCanvas.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/GridRegionCover.h"
#include "ui/Grids.h"

namespace {

constexpr TColor clBtnHighlight = clSystemColor | 20;

// A TRect's right and bottom lie just outside it, so the QRect is built from width and height
// rather than from corners, which Qt counts as inside.
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

void FillSolid(QPainter& painter, const TRect& r, TColor color) {
  if (r.Width() > 0 && r.Height() > 0) painter.fillRect(ToQRect(r), ColorToQColor(color));
}

// The gradient runs between the rectangle's own top and bottom, so a cell shows the same shading
// wherever it is on the screen. A rectangle without width or height paints nothing.
void FillVerticalGradient(QPainter& painter, const TRect& r, TColor top, TColor bottom) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  QLinearGradient gradient(0, r.Top, 0, r.Bottom);
  gradient.setColorAt(0, ColorToQColor(top));
  gradient.setColorAt(1, ColorToQColor(bottom));
  painter.fillRect(ToQRect(r), gradient);
}

// An inner edge of one pixel: light on the top and left, dark on the bottom and right (raised),
// or the reverse (sunken); only the sides asked for.
void InnerEdge(QPainter& painter, const TRect& r, bool raised, bool left, bool top, bool right,
               bool bottom) {
  const QColor light = ColorToQColor(clBtnHighlight), dark = ColorToQColor(clBtnShadow);
  const QColor& topLeft = raised ? light : dark;
  const QColor& bottomRight = raised ? dark : light;
  if (r.Width() <= 0 || r.Height() <= 0) return;
  if (top) painter.fillRect(QRect(r.Left, r.Top, r.Width(), 1), topLeft);
  if (left) painter.fillRect(QRect(r.Left, r.Top, 1, r.Height()), topLeft);
  // Bottom and right are filled after top and left, so where two sides meet at the top right or
  // bottom left, the corner pixel takes their colour.
  if (bottom) painter.fillRect(QRect(r.Left, r.Bottom - 1, r.Width(), 1), bottomRight);
  if (right) painter.fillRect(QRect(r.Right - 1, r.Top, 1, r.Height()), bottomRight);
}

// In the default rounding mode halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14.
int RoundEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// Whether lines one pixel wide may be filled as the pixels they cover: a raster painter without
// smoothing, moved by whole pixels only, as a grid paints its viewport.
bool FillsThinLines(const QPainter& painter, const QPen& pen) {
  const QTransform& at = painter.deviceTransform();
  // One failed condition sends the lines to the stroker instead. A fractional offset matters
  // because a filled rectangle and a stroked line could then settle on different pixels.
  return pen.width() == 1 && pen.style() == Qt::SolidLine && pen.capStyle() == Qt::FlatCap &&
         pen.brush().style() == Qt::SolidPattern && painter.paintEngine() &&
         painter.paintEngine()->type() == QPaintEngine::Raster &&
         !painter.testRenderHint(QPainter::Antialiasing) && painter.opacity() == 1.0 &&
         at.type() <= QTransform::TxTranslate && at.dx() == std::floor(at.dx()) &&
         at.dy() == std::floor(at.dy());
}

// The grid's lines across or down, from their first end on. One pixel wide with flat ends, a
// line covers the pixels from its first end up to its last, not the last itself (one of no length
// covers its one pixel); filled as that rectangle it costs far less than the stroker's steps.
void DrawGridLines(QPainter& painter, const QPen& pen, const QVector<QLine>& lines) {
  if (!FillsThinLines(painter, pen)) {
    painter.drawLines(lines);
    return;
  }
  const QColor color = pen.color();
  for (const QLine& line : lines) {
    // A line from (10, 0) to (10, 19) becomes a rectangle 1 wide and 19 high, rows 0 to 18.
    // Slanted lines, and lines whose last end comes before the first, go to drawLine.
    if (line.x1() == line.x2() && line.y1() <= line.y2())
      painter.fillRect(QRect(line.x1(), line.y1(), 1, std::max(1, line.y2() - line.y1())), color);
    else if (line.y1() == line.y2() && line.x1() <= line.x2())
      painter.fillRect(QRect(line.x1(), line.y1(), std::max(1, line.x2() - line.x1()), 1), color);
    else
      painter.drawLine(line);
  }
}

// Left and top belong to the rectangle, right and bottom do not, so two regions that share an edge
// never both claim a point on it.
bool Contains(const TRect& r, int x, int y) {
  return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
}

}  // namespace

// ---- regions ----

TCellRegionDecorator* TRegionChildren::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
  return FItems[static_cast<size_t>(aIndex)];
}

// Frees the child along with its own children and returns the place it had, or -1 when it is not
// in the list. The pointer is dead after a successful call, so callers must drop their copies
// first.
int TRegionChildren::Remove(TCellRegionDecorator* aChild) {
  const auto at = std::find(FItems.begin(), FItems.end(), aChild);
  if (at == FItems.end()) return -1;
  const int index = static_cast<int>(at - FItems.begin());
  // The child leaves the list before it is freed, as a list's item does.
  FItems.erase(at);
  delete aChild;
  return index;
}

// Goes from the back, and each child is out of the list before it is freed, so the list never
// holds a pointer to a freed child.
void TRegionChildren::Clear() {
  while (!FItems.empty()) {
    TCellRegionDecorator* last = *(FItems.end() - 1);
    FItems.erase(FItems.end() - 1);
    delete last;
  }
}

// Builds the whole tree at once: each child region handed out by GetChild is wrapped in a
// decorator whose constructor does the same for its own children. Parent points back up without
// owning anything, and RemoveRegion relies on that chain.
TCellRegionDecorator::TCellRegionDecorator(std::unique_ptr<TCellRegionAbs> aRegion)
    : Region(std::move(aRegion)) {
  // The children's decorators take the child regions over; the region never frees them itself.
  const int count = Region->GetChildCount();
  Children.Reserve(count);
  for (int i = 0; i < count; ++i) {
    auto* child = PNew<TCellRegionDecorator>(std::unique_ptr<TCellRegionAbs>(Region->GetChild(i)));
    child->Parent = this;
    Children.Add(child);
  }
}

TCellRegionDecorator::~TCellRegionDecorator() {
  // The child regions go before the region that handed them out.
  Children.Clear();
  Region.reset();
}

int TCustomGridDst::AddRegion(std::unique_ptr<TCellRegionAbs> aRegion) {
  // Its cells are asked only when they are painted again alone.
  TCellRange cells;
  // The cells must be read before the move on the next line, after which aRegion is empty. With
  // FRegionsRepaintWhole set, the cells are not asked for and nothing is invalidated here.
  if (!FRegionsRepaintWhole) aRegion->GetCells(cells);
  const int index = FRegions.Add(PNew<TCellRegionDecorator>(std::move(aRegion)));
  FRegionIndexValid = false;
  if (!FRegionsRepaintWhole) InvalidateRange(cells);
  return index;
}

// Merges new regions into the list by aBefore. Both the list and aAdded must already be in that
// order, because the search never goes back behind the last place found. A new region goes after
// placed ones that compare equal. With 10, 20, 30 placed and another 20 and 25 added, the result
// is 10, 20, new 20, 25, 30. Nothing is invalidated here.
void TCustomGridDst::MergeRegions(
    std::vector<std::unique_ptr<TCellRegionDecorator>> aAdded,
    const std::function<bool(TCellRegionAbs*, TCellRegionAbs*)>& aBefore) {
  if (aAdded.empty()) return;
  const auto before = [&](TCellRegionDecorator* a, TCellRegionDecorator* b) {
    return aBefore(a->Region.get(), b->Region.get());
  };
  const int count = FRegions.Count();
  std::vector<TCellRegionDecorator*> placed;
  placed.reserve(static_cast<size_t>(count));
  for (TCellRegionDecorator* decorator : FRegions) placed.push_back(decorator);
  std::vector<TCellRegionDecorator*> merged;
  merged.reserve(placed.size() + aAdded.size());
  auto from = placed.begin();
  for (const auto& decorator : aAdded) {
    // New regions come in runs that go to one place: the next placed one is asked first, and the
    // rest searched (they are many more) only when the new one goes after it.
    const auto at = from == placed.end() || before(decorator.get(), *from)
                        ? from
                        : std::upper_bound(from + 1, placed.end(), decorator.get(), before);
    merged.insert(merged.end(), from, at);
    merged.push_back(decorator.get());
    from = at;
  }
  merged.insert(merged.end(), from, placed.end());
  // The number of leading places that stay as they are; in the example above it is 2, so writing
  // starts at the third place. It equals count when the new regions all follow the old ones, and
  // appending has then done the whole job.
  const int first = static_cast<int>(
      std::mismatch(placed.begin(), placed.end(), merged.begin()).first - placed.begin());
  // The list owns them all first; then the places from the first that changes are written anew
  // (none when the new ones all go last, in the order they were added).
  for (auto& decorator : aAdded) {
    // Release comes after Add, so if Add throws, the decorator still belongs to aAdded.
    FRegions.Add(decorator.get());
    static_cast<void>(decorator.release());
  }
  FRegionIndexValid = false;
  if (first == count) return;
  // The loop overwrites places with pointers that the list also holds elsewhere. Ownership is off
  // meanwhile, since an owning list that freed what a place held before would destroy a region
  // still in use.
  FRegions.SetOwnsObjects(false);
  for (int i = first; i < FRegions.Count(); ++i) FRegions.SetIndex(i, merged[size_t(i)]);
  FRegions.SetOwnsObjects(true);
}

// Frees the region with its subtree and clears the active and hot pointers that lead into it. The
// order matters: the cells are read and the pointers checked while the decorator is still alive.
// Null is ignored.
void TCustomGridDst::RemoveRegion(TCellRegionDecorator* aDecorator) {
  if (!aDecorator) return;
  TCellRange cells;
  aDecorator->Region->GetCells(cells);
  InvalidateRange(cells);
  auto forget = [this](TCellRegionDecorator* gone) {
    // Climbs from d to its topmost parent, so an active or hot child is also forgotten when one of
    // its ancestors goes. It follows Parent pointers and must therefore run before anything is
    // freed.
    auto within = [gone](TCellRegionDecorator* d) {
      for (; d; d = d->Parent)
        if (d == gone) return true;
      return false;
    };
    if (within(FActiveRegion)) FActiveRegion = nullptr;
    if (within(FHotRegion)) FHotRegion = nullptr;
  };
  // A region leaving the list leaves the index and the regions shown.
  auto unlist = [this](TCellRegionDecorator* gone) {
    FRegionIndexValid = false;
    // FShownRegions holds plain pointers to top-level regions, so the pointer goes before Remove
    // frees the region. Children are not in that list and need no such step.
    std::erase(FShownRegions, gone);
    FRegions.Remove(gone);
  };
  // Read now, because the decorator is gone after Children.Remove below.
  TCellRegionDecorator* parent = aDecorator->Parent;
  if (!parent) {
    forget(aDecorator);
    unlist(aDecorator);
    return;
  }
  forget(aDecorator);
  parent->Children.Remove(aDecorator);
  if (parent->Children.Count() == 0) {
    // A region left without children goes with its last child.
    forget(parent);
    if (parent->Parent)
      parent->Parent->Children.Remove(parent);
    else
      unlist(parent);
  }
}

// The plain pointers are dropped before the list frees the regions they point to. With aRepaint
// false, the screen keeps the old picture until something else repaints it.
void TCustomGridDst::ClearRegions(bool aRepaint) {
  FActiveRegion = FHotRegion = nullptr;
  FShownRegions.clear();
  FRegionIndexValid = false;
  FRegions.Clear();
  if (aRepaint) RepaintWholeGrid();
}

// Answers with a child, never with the top-level region itself, and does not look below the first
// level of children. The first match in list order wins. The rectangles are those of the last
// LayoutRegions, which also fills FShownRegions, so a point is judged against the last layout.
TCellRegionDecorator* TCustomGridDst::FindRegionDecoratorAt(int aX, int aY) const {
  for (TCellRegionDecorator* decorator : FShownRegions) {
    if (!decorator->Visible || !Contains(decorator->Rect, aX, aY)) continue;
    for (TCellRegionDecorator* child : decorator->Children)
      if (Contains(child->Rect, aX, aY)) return child;
  }
  return nullptr;
}

TCellRegionAbs* TCustomGridDst::FindRegionAt(int aX, int aY) const {
  TCellRegionDecorator* decorator = FindRegionDecoratorAt(aX, aY);
  return decorator ? decorator->Region.get() : nullptr;
}

// Both the old and the new rectangle are invalidated, so the mark moves from one to the other.
// ActiveRegionChanged runs even when the region is the same, and after FActiveRegion is set, so
// the hook already sees the new state.
void TCustomGridDst::SetActiveRegion(TCellRegionDecorator* aDecorator) {
  TCellRegionDecorator* old = FActiveRegion;
  if (old) InvalidateRect(old->Rect);
  if (aDecorator) InvalidateRect(aDecorator->Rect);
  FActiveRegion = aDecorator;
  ActiveRegionChanged(aDecorator, old);
}

void TCustomGridDst::SetHotRegion(TCellRegionDecorator* aDecorator) {
  // Without this test, setting the same region again would repaint it each time.
  if (aDecorator == FHotRegion) return;
  if (FHotRegion) InvalidateRect(FHotRegion->Rect);
  if (aDecorator) InvalidateRect(aDecorator->Rect);
  FHotRegion = aDecorator;
}

// Turns a region's cells into pixels of the viewport. Horizontally it may reach out of view on
// both sides; vertically it is cut off at the top of the scrolled rows.
void TCustomGridDst::PlaceRegion(TCellRegionDecorator* aDecorator, const TGridDrawInfo& aInfo) {
  TCellRange cells;
  aDecorator->Region->GetCells(cells);
  const int lineX = aInfo.Horz.EffectiveLineWidth, lineY = aInfo.Vert.EffectiveLineWidth;
  // Finds a column's left edge by walking from the first scrolled column in either direction. With
  // a fixed boundary of 40, no pixel offset, column 2 first in view, widths of 50 and lines of 1,
  // column 4 starts at 40 + 51 + 51 = 142 and column 1 at 40 - 51 = -11.
  auto columnLeft = [&](int col) {
    int x = aInfo.Horz.FixedBoundary - FPixelOffset;
    if (col < FTopLeft.Col)
      for (int c = col; c < FTopLeft.Col; ++c) x -= GetColWidths(c) + lineX;
    else
      for (int c = FTopLeft.Col; c < col; ++c) x += GetColWidths(c) + lineX;
    return x;
  };
  TRect r;
  const int firstWidth = GetColWidths(cells.Left), lastWidth = GetColWidths(cells.Right);
  // The percentages cut into the first and last column only. With a first column 50 wide and a
  // start of 25, the left edge moves in by 12.5, rounded to 12; an end of 75 takes 12 off the
  // right of a last column of that width.
  r.Left = columnLeft(cells.Left) +
           RoundEven(aDecorator->Region->GetStartPercent() / 100.0 * firstWidth);
  r.Right = columnLeft(cells.Right) + lastWidth -
            RoundEven((100.0 - aDecorator->Region->GetEndPercent()) / 100.0 * lastWidth);
  // A region starting above the first row in view gets its top at the fixed boundary, since the
  // loop below then adds nothing. If it also ends above the view, its height is zero.
  r.Top = aInfo.Vert.FixedBoundary;
  for (int row = FTopLeft.Row; row < cells.Top; ++row) r.Top += GetRowHeights(row) + lineY;
  // Only the rows from the view's first one take room.
  r.Bottom = r.Top;
  for (int row = std::max(cells.Top, FTopLeft.Row); row <= cells.Bottom; ++row)
    r.Bottom += GetRowHeights(row) + lineY;
  aDecorator->Rect = r;
}

namespace {

// Regions over more cells than this are not indexed by their cells.
constexpr int kIndexedCells = 64;
// A block is 16 columns: columns 0 to 15 are block 0 and 16 to 31 are block 1. Indexing by block
// rather than by column keeps down the entries of a region that spans many columns.
constexpr int kBlockShift = 4;

// The row fills the upper half and the block the lower, so keys sort by row and then by block.
// Both must be at least zero, or the casts would turn them into huge values; IndexRegions and
// LayoutRegions clamp them beforehand.
quint64 CellKey(int aRow, int aBlock) { return (quint64(quint32(aRow)) << 32) | quint32(aBlock); }

// In the order std::sort gives (by cell, then region), counted out by cell: the regions come in
// the order of their indexes, so that a stable count keeps that order, in time linear in the
// entries wherever the grid's blocks are not many more than they are.
void SortRegionCells(std::vector<std::pair<quint64, int>>& cells) {
  quint64 rows = 0, blocks = 0;
  for (const auto& [key, index] : cells) {
    rows = std::max(rows, (key >> 32) + 1);
    blocks = std::max(blocks, (key & 0xFFFFFFFFu) + 1);
  }
  // Cannot overflow: rows come from non-negative ints, and blocks are such ints shifted right by
  // four.
  const quint64 buckets = rows * blocks;
  // A sparse grid would need a counting table far larger than its entries. With 1000 entries, up
  // to 8096 buckets are counted out; beyond that, comparison sorting takes over and gives the same
  // order.
  if (buckets > 4 * quint64(cells.size()) + 4096) {
    std::sort(cells.begin(), cells.end());
    return;
  }
  const auto bucketOf = [blocks](quint64 key) {
    return (key >> 32) * blocks + (key & 0xFFFFFFFFu);
  };
  std::vector<quint32> starts(size_t(buckets) + 1, 0);
  // Counts go one place further along, so that after the running sum starts[b] is where bucket b
  // begins. Buckets holding 2, 0 and 3 entries give 0, 2, 0, 3 and then 0, 2, 2, 5.
  for (const auto& cell : cells) ++starts[size_t(bucketOf(cell.first)) + 1];
  for (size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  std::vector<std::pair<quint64, int>> sorted(cells.size());
  // Each entry takes its bucket's next free place and moves the start on by one, so entries of one
  // cell stay in the order they came, which is the order of the regions.
  for (const auto& cell : cells) sorted[starts[size_t(bucketOf(cell.first))]++] = cell;
  cells.swap(sorted);
}

}  // namespace

// Rebuilds the lookup from cell blocks to regions. It stores positions in FRegions, not pointers,
// so adding, removing or moving a region makes it stale; the methods that do so clear
// FRegionIndexValid.
void TCustomGridDst::IndexRegions() {
  FRegionCells.clear();
  FWideRegions.clear();
  for (int i = 0; i < FRegions.Count(); ++i) {
    TCellRegionAbs* region = FRegions.Items(i)->Region.get();
    // A hidden region (its band closed) stays out of view until the stamp changes.
    if (!region->IsVisible()) continue;
    TCellRange cells;
    region->GetCells(cells);
    // Wherever the range's ends lie, it is found on every cell between them.
    const int right = std::max(cells.Left, cells.Right), bottom = std::max(cells.Top, cells.Bottom);
    // Before the first row or column: never in view.
    if (right < 0 || bottom < 0) continue;
    // A range that begins before row or column zero is cut there, which keeps the keys
    // non-negative.
    const int left = std::max(std::min(cells.Left, cells.Right), 0);
    const int top = std::max(std::min(cells.Top, cells.Bottom), 0);
    const int firstBlock = left >> kBlockShift, lastBlock = right >> kBlockShift;
    // One row over columns 0 to 99 touches blocks 0 to 6 and makes 7 entries, so it is indexed.
    // Twenty such rows would make 140, more than 64, and the region goes to FWideRegions, which
    // every indexed layout looks at.
    if (qint64(bottom - top + 1) * (lastBlock - firstBlock + 1) > kIndexedCells) {
      FWideRegions.push_back(i);
      continue;
    }
    for (int row = top; row <= bottom; ++row)
      for (int block = firstBlock; block <= lastBlock; ++block)
        FRegionCells.emplace_back(CellKey(row, block), i);
  }
  SortRegionCells(FRegionCells);
  FRegionIndexValid = true;
}

// Decides which regions are in view and gives them and their children their rectangles.
// PaintRegions calls it first, and hit testing uses what it leaves in FShownRegions.
void TCustomGridDst::LayoutRegions() {
  const TGridDrawInfo info = ComputeDrawInfo();
  const quint64 stamp = RegionCellsStamp();
  // The regions to look at, in their order: those on the cells in view, or all.
  std::vector<int> candidates;
  // A stamp of zero means that no index is used and each region is examined. Any other stamp lets
  // the index live on for as long as the stamp stays the same and the list has not changed.
  if (stamp != 0) {
    if (!FRegionIndexValid || stamp != FRegionStamp) IndexRegions();
    FRegionStamp = stamp;
    candidates = FWideRegions;
    // One more than the last fully visible row, because the next one may show in part; the columns
    // are treated alike.
    const int lastRow = info.Vert.LastFullVisibleCell + 1;
    const int firstBlock = std::max(FTopLeft.Col, 0) >> kBlockShift;
    const int lastBlock = std::max(info.Horz.LastFullVisibleCell + 1, 0) >> kBlockShift;
    for (int row = std::max(FTopLeft.Row, 0); row <= lastRow; ++row)
      for (int block = firstBlock; block <= lastBlock; ++block) {
        const quint64 key = CellKey(row, block);
        // Region positions start at zero, so a pair with -1 sorts before all entries of its key,
        // and the search lands on the first of them.
        auto at = std::lower_bound(FRegionCells.begin(), FRegionCells.end(),
                                   std::pair<quint64, int>(key, -1));
        for (; at != FRegionCells.end() && at->first == key; ++at) candidates.push_back(at->second);
      }
    // Sorting brings back the order of the list, which is also the painting order, and makes the
    // duplicates adjacent: a region over several blocks or rows was found once for each.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
  } else {
    candidates.resize(size_t(FRegions.Count()));
    for (int i = 0; i < FRegions.Count(); ++i) candidates[size_t(i)] = i;
  }
  // The regions shown before are hidden unless they are still in view.
  for (TCellRegionDecorator* decorator : FShownRegions) decorator->Visible = false;
  FShownRegions.clear();
  for (const int index : candidates) {
    TCellRegionDecorator* decorator = FRegions.Items(index);
    TCellRange cells;
    decorator->Region->GetCells(cells);
    // Candidates are only near the view, so the exact cells decide. A region on column 1 shares
    // block 0 with column 10 and is a candidate when the view starts at column 10, but fails here
    // because it ends before it.
    decorator->Visible = decorator->Region->IsVisible() && cells.Right >= FTopLeft.Col &&
                         cells.Left <= info.Horz.LastFullVisibleCell + 1 &&
                         cells.Bottom >= FTopLeft.Row &&
                         cells.Top <= info.Vert.LastFullVisibleCell + 1;
    if (!decorator->Visible) continue;
    FShownRegions.push_back(decorator);
    PlaceRegion(decorator, info);
    const bool drawsItself = decorator->Region->DrawsItself();
    const int count = decorator->Children.Count();
    for (int i = 0; i < count; ++i) {
      TCellRegionDecorator* child = decorator->Children.Items(i);
      PlaceRegion(child, info);
      child->Visible = true;
      if (!drawsItself) continue;
      // When the parent draws itself, its children get the lower half. A parent from 20 to 60
      // gives them 40 to 59, leaving its last pixel row free, and the outer children give up one
      // pixel column at their outer sides.
      child->Rect.Top = (decorator->Rect.Top + decorator->Rect.Bottom) / 2;
      child->Rect.Bottom = decorator->Rect.Bottom - 1;
      if (i == 0) ++child->Rect.Left;
      if (i == count - 1) --child->Rect.Right;
    }
  }
}

namespace {

// The pixels covered by rectangles, kept per band of rows (top, bottom) as the sorted, disjoint
// spans of columns [left, right) that they cover there.
class TCoveredPixels {
public:
  bool Covers(const TRect& aRect) const {
    // The quick case: one span in the band with exactly these rows already holds the whole width.
    auto band = FBands.find({aRect.Top, aRect.Bottom});
    if (band != FBands.end() && Within(band->second, aRect.Left, aRect.Right)) return true;
    // The spans of every band reaching over the rectangle's rows, joined.
    std::vector<std::pair<int, int>> spans;
    for (const auto& [rows, covered] : FBands) {
      // A band counts only if it reaches over all rows of the rectangle. One covered by two bands
      // stacked on each other is therefore reported as uncovered, which costs a needless painting
      // but never drops a visible region.
      if (rows.first > aRect.Top || rows.second < aRect.Bottom) continue;
      for (auto at = First(covered, aRect.Left); at != covered.end() && at->first < aRect.Right;
           ++at)
        spans.emplace_back(at->first, at->second);
    }
    std::sort(spans.begin(), spans.end());
    // Sweeps from the left edge for as long as the spans connect. With spans 0 to 10, 8 to 20 and
    // 25 to 30, a rectangle from 5 to 18 is covered, as the sweep reaches 20; one from 5 to 28 is
    // not, as the gap at 20 stops it.
    int reached = aRect.Left;
    for (const auto& [left, right] : spans) {
      if (left > reached) break;
      reached = std::max(reached, right);
    }
    return reached >= aRect.Right;
  }
  // Expects a rectangle with a positive size, which PaintRegions checks. Joining keeps the spans
  // of a band apart from each other, and Within depends on that. Adding 10 to 20 to a band with 0
  // to 10 and 20 to 30 leaves the one span 0 to 30.
  void Add(const TRect& aRect) {
    std::map<int, int>& covered = FBands[{aRect.Top, aRect.Bottom}];
    int left = aRect.Left, right = aRect.Right;
    // Spans touching the new one are joined to it.
    auto at = covered.upper_bound(left);
    // The search finds the first span starting after left, so the one before it has to be checked
    // too: it may reach up to left or past it.
    if (at != covered.begin() && std::prev(at)->second >= left) --at;
    while (at != covered.end() && at->first <= right) {
      left = std::min(left, at->first);
      right = std::max(right, at->second);
      at = covered.erase(at);
    }
    covered.emplace(left, right);
  }

private:
  // The first span ending after x.
  static std::map<int, int>::const_iterator First(const std::map<int, int>& aCovered, int aX) {
    auto at = aCovered.upper_bound(aX);
    if (at != aCovered.begin() && std::prev(at)->second > aX) --at;
    return at;
  }
  static bool Within(const std::map<int, int>& aCovered, int aLeft, int aRight) {
    // Because spans of a band neither overlap nor touch, only the last one starting at or before
    // aLeft can hold the whole stretch.
    auto at = aCovered.upper_bound(aLeft);
    return at != aCovered.begin() && std::prev(at)->second >= aRight;
  }
  // The outer key is the top and bottom of a band; the inner map leads from each span's left to
  // its right.
  std::map<std::pair<int, int>, std::map<int, int>> FBands;
};

}  // namespace

// Lays the regions out, works out from the top of the pile down which of them would be painted
// over, and then paints the rest from the bottom up.
void TCustomGridDst::PaintRegions(const TGridDrawInfo&) {
  LayoutRegions();
  // What is painted, in order.
  std::vector<TCellRegionDecorator*> order;
  for (TCellRegionDecorator* decorator : FShownRegions) {
    // A parent goes before its children, so they lie on top of it; otherwise the list order holds.
    // Regions that do not draw themselves show only through their children.
    if (decorator->Region->DrawsItself()) order.push_back(decorator);
    for (TCellRegionDecorator* child : decorator->Children) order.push_back(child);
  }
  // Regions piled on one another in a cell: one lying wholly under those painted after it, or
  // with the same rectangle as one painted after it, would be painted over, so it is left out
  // (walked from the last painted back). A rectangle of no width or height paints no more than
  // its frame's lines, within two pixels of it that way.
  std::vector<bool> hidden(order.size(), false);
  // Leaving regions out is right only where a painted region fills its whole rectangle. A grid has
  // to say so through this interface; for others, each region in the order is painted.
  const auto* cover = dynamic_cast<const IGridRegionCover*>(this);
  if (cover && cover->RegionsCoverTheirRects()) {
    TCoveredPixels covered;
    // The rectangles of no size painted later (one with size is found covered by its like).
    std::set<std::array<int, 4>> later;
    // Walking backwards, covered holds only what will be painted later than the current region. A
    // hidden one adds nothing, because its pixels are covered already.
    for (size_t i = order.size(); i-- > 0;) {
      const TRect& r = order[i]->Rect;
      if (r.Left < r.Right && r.Top < r.Bottom) {
        hidden[i] = covered.Covers(r);
        if (!hidden[i]) covered.Add(r);
      } else if (!later.insert({r.Left, r.Top, r.Right, r.Bottom}).second) {
        hidden[i] = true;
      } else {
        // Widened by two pixels on each side along the way it has no size.
        const int dx = r.Left < r.Right ? 0 : 2, dy = r.Top < r.Bottom ? 0 : 2;
        // A region at x 50 with no width, from 10 to 30, is tested as 48 to 52 over those rows.
        // The smaller and larger ends are sorted out first, as a rectangle may also be reversed.
        // It is never added to covered, since it hides nothing reliably.
        hidden[i] =
            covered.Covers(TRect{std::min(r.Left, r.Right) - dx, std::min(r.Top, r.Bottom) - dy,
                                 std::max(r.Left, r.Right) + dx, std::max(r.Top, r.Bottom) + dy});
      }
    }
  }
  for (size_t i = 0; i < order.size(); ++i)
    if (!hidden[i]) DrawRegion(order[i]->Rect, order[i]->Region.get());
}

// ---- header cells ----

bool TCustomGridDst::IsSpanningRow(int aRow) const {
  return std::find(SpanningRows.begin(), SpanningRows.end(), static_cast<qint64>(aRow)) !=
         SpanningRows.end();
}

// Either list may be null. Header cells are spread over the scrolled columns and fixed header
// cells over the fixed ones, so neither list can take up columns of the other at its start.
void TCustomGridDst::SetHeaderCellLists(TCellList* aHeaderCells, TCellList* aFixedHeaderCells) {
  FHeaderCells = aHeaderCells;
  FFixedHeaderCells = aFixedHeaderCells;
  if (FHeaderCells) LayoutHeaderCells(FHeaderCells, FFixedCols, FColCount);
  if (FFixedHeaderCells) LayoutHeaderCells(FFixedHeaderCells, 0, FFixedCols);
  RepaintWholeGrid();
}

// Places cells in list order, row by row, like the cells of an HTML table: each takes the first
// free column of the current row, and a row that is full passes on to the next. EndCol and EndRow
// lie just past the cell's last column and row.
void TCustomGridDst::LayoutHeaderCells(TCellList* aList, int aFirstCol, int aLimitCol) {
  if (!aList || FFixedRows <= 0) return;
  std::vector<int> nextFree(FFixedRows, aFirstCol);
  int row = 0;
  for (TGridCellDecorator* decorator : *aList) {
    if (row >= FFixedRows) {
      // Cells left over are not placed.
      decorator->Visible = false;
      continue;
    }
    decorator->Col = nextFree[row];
    decorator->Row = row;
    decorator->EndCol = decorator->Col + std::max(decorator->Cell->ColSpan, 0);
    // A cell never reaches below the last fixed row.
    decorator->EndRow = std::min(row + std::max(decorator->Cell->RowSpan, 1), FFixedRows);
    // A cell takes its columns in each row it spans. With columns 1 to 4 to fill, a cell 1 wide
    // and 2 high takes column 1 of rows 0 and 1; a cell 3 wide then fills row 0, and the next cell
    // starts in row 1 at column 2.
    for (int r = decorator->Row; r < decorator->EndRow; ++r)
      nextFree[r] += decorator->Cell->ColSpan;
    while (row < FFixedRows && nextFree[row] >= aLimitCol) ++row;
  }
}

// Places each cell after those before it in the same rows, so it depends on the list order that
// LayoutHeaderCells used. The rectangles are worked out anew at each painting because they move
// with scrolling.
void TCustomGridDst::PaintHeaderCells(const TGridDrawInfo& aInfo) {
  if (!FHeaderCells || FFixedRows <= 0) return;
  const int lineX = aInfo.Horz.EffectiveLineWidth, lineY = aInfo.Vert.EffectiveLineWidth;
  // For each fixed row, the x where its next visible cell starts. Cells scrolled out of view do
  // not move it.
  std::vector<int> pen(FFixedRows, aInfo.Horz.FixedBoundary - FPixelOffset);
  // Running sums of the row heights; the extra last entry gives the bottom of a cell that ends
  // with the last fixed row.
  std::vector<int> tops(FFixedRows + 1, 0);
  for (int r = 0; r < FFixedRows; ++r) tops[r + 1] = tops[r] + GetRowHeights(r) + lineY;
  const int lastVisible = aInfo.Horz.LastFullVisibleCell + 1;
  auto widths = [&](int from, int to) {
    int sum = 0;
    for (int c = from; c < to; ++c) sum += GetColWidths(c) + lineX;
    return sum;
  };
  for (TGridCellDecorator* d : *FHeaderCells) {
    if (d->Row >= FFixedRows || d->EndRow <= d->Row) {
      d->Visible = false;
      continue;
    }
    d->Visible =
        d->EndCol <= FFixedCols || (d->EndCol - 1 >= FTopLeft.Col && d->Col <= lastVisible);
    if (!d->Visible) continue;
    TRect r;
    r.Top = tops[d->Row];
    const int start = pen[d->Row];
    // The cell begins left of the view: its hidden columns extend it leftwards, and only the rest
    // counts to the right. With column 3 first in view, columns of 50 plus a line of 1 and a start
    // of 40, a cell over columns 1 to 4 reaches from 40 - 102 = -62 to 40 + 102 = 142.
    if (d->Col < FTopLeft.Col) {
      r.Left = start - widths(d->Col, FTopLeft.Col);
      r.Right = start + widths(FTopLeft.Col, d->EndCol);
    } else {
      r.Left = start;
      r.Right = start + widths(d->Col, d->EndCol);
    }
    r.Bottom = tops[d->EndRow];
    // Moves on by the visible part alone, in all rows the cell spans, so that the next cell in
    // each of them starts right where this one ends.
    for (int row = d->Row; row < d->EndRow; ++row) pen[row] += r.Right - start;
    d->Rect = r;
    // The stored rectangle includes the grid lines after the cell, while the one handed to the
    // drawing hook leaves them out, so the hook does not paint over them.
    DrawHeaderCell(TRect{r.Left, r.Top, r.Right - lineX, r.Bottom - lineY}, d->Cell.get(),
                   TCellRange{d->Col, d->Row, d->EndCol, d->EndRow});
  }
}

// ---- painting ----

void TCustomGridDst::paintEvent(QPaintEvent* aEvent) {
  QPainter painter(viewport());
  // The canvas borrows this local painter only for the duration of Paint. It has to be taken away
  // again before the function returns, or the canvas would point at a destroyed painter.
  FCanvas->SetPainter(&painter);
  GuardEventHandler([&] { Paint(painter, aEvent->rect()); });
  FCanvas->SetPainter(nullptr);
  if (FOverlayWidth > 0) {
    // The sizing line and the drop indicator lie over everything.
    QPen pen(Qt::black, FOverlayWidth, FOverlayWidth > 1 ? Qt::DotLine : Qt::SolidLine,
             Qt::FlatCap);
    painter.setPen(pen);
    painter.drawLine(FOverlay);
  }
}

// Paints in layers: grid lines, fixed areas, scrolled cells, the frame of a selected row, regions,
// and last the empty space past the grid. Regions come after the cells because they lie over them.
void TCustomGridDst::Paint(QPainter& aPainter, const QRect& aClip) {
  TColor lineColor, fixedLineColor, fixedBack;
  if (FEffectiveDrawingStyle == TGridDrawingStyle::gdsGradient) {
    lineColor = 0xF0F0F0;
    fixedLineColor = ColorAdjustLuma(0xF0F0F0, -45);
    fixedBack = FColor;
  } else {
    lineColor = 0xC0C0C0;
    fixedLineColor = clBlack;
    fixedBack = FFixedColor;
  }
  FPaintColor = FColor;
  // On a background of this grey the usual lines would not be seen, or barely, so a darker grey
  // replaces them, whichever style is in use.
  if (ColorToRGB(FPaintColor) == 0xC0C0C0) lineColor = 0x808080;
  const TGridDrawInfo info = ComputeDrawInfo();
  if (info.Horz.EffectiveLineWidth > 0 || info.Vert.EffectiveLineWidth > 0)
    PaintLines(aPainter, info, lineColor, fixedLineColor, fixedBack);

  // PaintArea reads these for the raised edges of fixed cells, so they have to be set before the
  // areas are painted.
  FRaisedRight = FRaisedLeft = HasOption(goFixedVertLines);
  FRaisedBottom = FRaisedTop = HasOption(goFixedHorzLines);

  const int fixedX = info.Horz.FixedBoundary, fixedY = info.Vert.FixedBoundary;
  const int gridX = info.Horz.GridBoundary, gridY = info.Vert.GridBoundary;
  // Header cells take the place of both areas above the scrolled rows; the fixed columns beside
  // those rows are painted either way.
  if (HeaderCellsEnabled) {
    PaintHeaderCells(info);
  } else {
    PaintArea(info, aClip, 0, 0, 0, 0, fixedX, fixedY, gdFixed, fixedBack);
    // The scrolled columns start left of the fixed boundary by the pixel offset, so the first one
    // can be partly hidden; PaintArea clips what would reach into the fixed columns.
    PaintArea(info, aClip, FTopLeft.Col, 0, fixedX - FPixelOffset, 0, gridX, fixedY, gdFixed,
              fixedBack);
  }
  PaintArea(info, aClip, 0, FTopLeft.Row, 0, fixedY, fixedX, gridY, gdFixed, fixedBack);
  PaintArea(info, aClip, FTopLeft.Col, FTopLeft.Row, fixedX - FPixelOffset, fixedY, gridX, gridY, 0,
            FPaintColor);

  // With whole rows selected, a single frame goes around the entire selection, and PaintArea
  // leaves out its frame around the focused cell.
  if (HasOption(goRowSelect) && PaintDefaults && IsActiveControl()) {
    const TRect selection = RangeRect(Selection());
    PaintFocusRect(selection);
  }
  PaintRegions(info);

  // What lies beyond the last column and row.
  if (gridX < ClientWidth())
    FillSolid(aPainter, TRect{gridX, 0, ClientWidth(), ClientHeight()}, FPaintColor);
  // Stops at gridX, because the strip to the right already runs the full height and includes the
  // corner.
  if (gridY < ClientHeight())
    FillSolid(aPainter, TRect{0, gridY, gridX, ClientHeight()}, FPaintColor);
}

void TCustomGridDst::PaintLines(QPainter& aPainter, const TGridDrawInfo& aInfo, TColor aLineColor,
                                TColor aFixedLineColor, TColor aFixedBack) {
  // One area's lines: a line after each cell of positive size, across the whole area.
  auto axisLines = [&](const TGridAxisDrawInfo& axis, int cell, bool vertical, int bounds[4],
                       TColor color) {
    if (axis.EffectiveLineWidth == 0) return;
    QPen pen(ColorToQColor(color), FGridLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    aPainter.setPen(pen);
    // Selects the axis along which the lines step: 0 for x and 1 for y. In bounds, major ^ 1 is
    // then the start of the other axis, and adding 2 gives the matching end.
    const int major = vertical ? 0 : 1;
    // The first line goes behind the first cell, at the middle of its own width. From 0, with
    // cells of 50 and lines of 1, the lines fall on 50, 101, 152 and so on.
    int line = bounds[major] + axis.EffectiveLineWidth / 2 + axis.GetExtent(cell);
    const int startMinor = bounds[major ^ 1], stopMinor = bounds[2 + (major ^ 1)];
    const int stopMajor = bounds[2 + major] + axis.EffectiveLineWidth;
    QVector<QLine> lines;
    lines.reserve(axis.LastFullVisibleCell - cell + 3);
    for (;;) {
      if (vertical)
        lines.append(QLine(line, startMinor, line, stopMinor - 1));
      else
        lines.append(QLine(startMinor, line, stopMinor - 1, line));
      int increment;
      // Passes over cells that take no room even with their line, such as an extent of -1 with
      // lines of one pixel. They get no line, and the position stays where it is.
      do {
        ++cell;
        increment = axis.GetExtent(cell) + axis.EffectiveLineWidth;
      } while (increment <= 0 && cell <= axis.LastFullVisibleCell);
      line += increment;
      if (line > stopMajor || cell > axis.LastFullVisibleCell + 1 || cell >= axis.GridCellCount)
        break;
    }
    DrawGridLines(aPainter, pen, lines);
  };
  auto area = [&](bool horzOn, bool vertOn, int col, int row, int x0, int y0, int x1, int y1,
                  TColor onColor, TColor offColor) {
    int bounds[4] = {x0, y0, x1, y1};
    if (x0 == x1 || y0 == y1) return;
    // The direction drawn in the background colour goes first; lines that are on lie over it.
    if (!horzOn) {
      axisLines(aInfo.Vert, row, false, bounds, offColor);
      axisLines(aInfo.Horz, col, true, bounds, vertOn ? onColor : offColor);
    } else {
      // Here the horizontal lines are on and go last, so vertical ones in the background colour
      // cannot cut through them.
      axisLines(aInfo.Horz, col, true, bounds, vertOn ? onColor : offColor);
      axisLines(aInfo.Vert, row, false, bounds, onColor);
    }
  };
  const bool fixedHorz = HasOption(goFixedHorzLines), fixedVert = HasOption(goFixedVertLines);
  const int fixedX = aInfo.Horz.FixedBoundary, fixedY = aInfo.Vert.FixedBoundary;
  const int gridX = aInfo.Horz.GridBoundary, gridY = aInfo.Vert.GridBoundary;
  // The four areas, in order: the fixed corner, the fixed rows over the scrolled columns, the
  // fixed columns beside the scrolled rows, and the scrolled cells, which have their own options
  // and colours.
  area(fixedHorz, fixedVert, 0, 0, 0, 0, fixedX, fixedY, aFixedLineColor, aFixedBack);
  area(fixedHorz, fixedVert, FTopLeft.Col, 0, fixedX - FPixelOffset, 0, gridX, fixedY,
       aFixedLineColor, aFixedBack);
  area(fixedHorz, fixedVert, 0, FTopLeft.Row, 0, fixedY, fixedX, gridY, aFixedLineColor,
       aFixedBack);
  area(HasOption(goHorzLines), HasOption(goVertLines), FTopLeft.Col, FTopLeft.Row,
       fixedX - FPixelOffset, fixedY, gridX, gridY, aLineColor, FPaintColor);
}

// Paints one area's cells from its first column and row until its right and bottom edges or the
// end of the grid. For each cell the order is default background, DrawCell, raised edge, focus
// frame, so what DrawCell paints can be covered only by the last two.
void TCustomGridDst::PaintArea(const TGridDrawInfo& aInfo, const QRect& aClip, int aFirstCol,
                               int aFirstRow, int aLeft, int aTop, int aRight, int aBottom,
                               TGridDrawState aBase, TColor aAreaColor) {
  const int lineX = aInfo.Horz.EffectiveLineWidth, lineY = aInfo.Vert.EffectiveLineWidth;
  const bool active = IsActiveControl();
  const TCellRange selection = Selection();
  const bool editing = HasOption(goEditing) && FEditorOpen;
  QPainter* painter = FCanvas->Painter();
  // The area's own part of the client: cells never spill into the next area.
  painter->save();
  const int areaStart = aFirstCol >= FFixedCols ? aInfo.Horz.FixedBoundary : 0;
  // Built from two corner points, which QRect counts as inside, hence the - 1 on the right and
  // bottom. The start is the fixed boundary for scrolled columns, since aLeft may lie further left
  // by the pixel offset.
  painter->setClipRect(QRect(QPoint(areaStart, aTop), QPoint(aRight - 1, aBottom - 1)),
                       Qt::IntersectClip);
  int top = aTop;
  for (int row = aFirstRow; top < aBottom && row < FRowCount; ++row) {
    const int bottom = top + GetRowHeights(row);
    // Rows outside the part to repaint are skipped, but their height still counts, or the rows
    // below would move up.
    if (bottom < aClip.top() || top > aClip.bottom()) {
      top = bottom + lineY;
      continue;
    }
    // A spanning row is drawn as one rectangle over all columns from the area's first to the
    // grid's last. It may go far past aRight, where the clip cuts it, and the cells of the row are
    // not drawn one by one.
    if (IsSpanningRow(row)) {
      TRect r{aLeft, top, aLeft, bottom};
      for (int c = aFirstCol; c < FColCount; ++c) r.Right += GetColWidths(c) + lineX;
      r.Right -= lineX;
      TGridDrawState state = 0;
      if (active && FCurrent.Row == row && FCurrent.Col == aFirstCol) state |= gdFocused;
      if (aFirstCol >= selection.Left && aFirstCol <= selection.Right && row >= selection.Top &&
          row <= selection.Bottom)
        state |= gdSelected;
      DrawCellOverlay(row, r, state);
      top = bottom + lineY;
      continue;
    }
    int left = aLeft;
    for (int col = aFirstCol; left < aRight && col < FColCount; ++col) {
      const TRect where{left, top, left + GetColWidths(col), bottom};
      // Moved on before the test below, so a hidden column or one outside the repainted part still
      // leaves the next in its right place.
      left = where.Right + lineX;
      if (where.Right <= where.Left || !aClip.intersects(ToQRect(where))) continue;
      TGridDrawState state = aBase;
      if (col == FHotCell.Col && row == FHotCell.Row) {
        if (HasOption(goFixedHotTrack)) state |= gdHotTrack;
        if (FHotCell.Pressed) state |= gdPressed;
      }
      const bool focused = col == FCurrent.Col && row == FCurrent.Row;
      if (focused && active) state |= gdFocused;
      if (col >= selection.Left && col <= selection.Right && row >= selection.Top &&
          row <= selection.Bottom)
        state |= gdSelected;
      // The focused cell gets no default background while the editor is open on it, but DrawCell
      // is still called for it.
      if (!(focused && editing) && PaintDefaults) {
        // Set again for each cell, as the highlight changes the font's colour and a drawing hook
        // may change more.
        FCanvas->GetFont() = GridFont;
        // The focused cell of a selection keeps the plain background unless an option asks for the
        // highlight, so it stands out among the other selected cells.
        if ((state & gdSelected) &&
            (!(state & gdFocused) || HasOption(goDrawFocusSelected) || HasOption(goRowSelect)))
          PaintCellHighlight(where, state, col, row);
        else
          PaintCellBackground(where, aAreaColor, state, col, row);
      }
      TRect drawn = where;
      // A pressed cell's contents move one pixel right and down, while the background painted
      // above stays in place.
      if (state & gdPressed) {
        ++drawn.Left;
        ++drawn.Top;
        ++drawn.Right;
        ++drawn.Bottom;
      }
      DrawCell(col, row, drawn, state);
      if (PaintDefaults && (state & gdFixed) &&
          FEffectiveDrawingStyle == TGridDrawingStyle::gdsClassic && !(state & gdPressed) &&
          (FRaisedRight || FRaisedBottom || FRaisedLeft || FRaisedTop)) {
        // Where a direction of fixed lines is off, the edge is widened over the line's own pixels,
        // so that edges of neighbouring cells meet there without a gap.
        TRect edge = where;
        if (!FRaisedRight)
          edge.Right += lineX;
        else if (!FRaisedBottom)
          edge.Bottom += lineY;
        InnerEdge(*painter, edge, true, FRaisedLeft, FRaisedTop, FRaisedRight, FRaisedBottom);
      }
      if (PaintDefaults && (state & gdFocused) &&
          !(HasOption(goEditing) && HasOption(goAlwaysShowEditor)) && !HasOption(goRowSelect))
        PaintFocusRect(where);
    }
    top = bottom + lineY;
  }
  painter->restore();
}

void TCustomGridDst::PaintFocusRect(const TRect& aRect) {
  QPainter* painter = FCanvas->Painter();
  if (!painter || aRect.Width() <= 0 || aRect.Height() <= 0) return;
  painter->save();
  painter->setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter->setBrush(Qt::NoBrush);
  // With a pen of one pixel, drawRect covers one pixel more than the width and height given, so
  // both are reduced to keep the frame inside the cell.
  painter->drawRect(QRect(aRect.Left, aRect.Top, aRect.Width() - 1, aRect.Height() - 1));
  painter->restore();
}

void TCustomGridDst::PaintCellBackground(const TRect& aRect, TColor aColor, TGridDrawState aState,
                                         int, int) {
  QPainter* painter = FCanvas->Painter();
  if (!painter) return;
  if (FEffectiveDrawingStyle == TGridDrawingStyle::gdsGradient && (aState & gdFixed)) {
    TRect r = aRect;
    // Without fixed lines the gradient also covers the pixel after the cell, so neighbouring fixed
    // cells join without a seam.
    if (!HasOption(goFixedVertLines)) ++r.Right;
    if (!HasOption(goFixedHorzLines)) ++r.Bottom;
    TColor start = FGradientStartColor, end = FGradientEndColor;
    if (aState & gdPressed) {
      // Turning the gradient upside down makes the cell look pushed in; being pressed takes
      // precedence over being hot.
      std::swap(start, end);
    } else if (aState & gdHotTrack) {
      start = ColorAdjustLuma(start, 19);
      end = ColorAdjustLuma(end, 19);
    }
    FillVerticalGradient(*painter, r, start, end);
  } else {
    FillSolid(*painter, aRect, aColor);
    if (aState & gdPressed) {
      const TRect inner{aRect.Left, aRect.Top, aRect.Right - 1, aRect.Bottom - 1};
      InnerEdge(*painter, inner, false, true, true, true, true);
    }
  }
  // Leaves the brush empty, so that what DrawCell then draws through the canvas does not fill over
  // this background.
  FCanvas->GetBrush().Style = TBrushStyle::bsClear;
}

void TCustomGridDst::PaintCellHighlight(const TRect& aRect, TGridDrawState aState, int aCol, int) {
  QPainter* painter = FCanvas->Painter();
  if (!painter) return;
  // Changes only this method's copy of the state; DrawCell does not get the flag from here.
  if (HasOption(goRowSelect)) aState |= gdRowSelected;
  if (FEffectiveDrawingStyle == TGridDrawingStyle::gdsGradient) {
    const QColor frame = ColorToQColor(clHighlight);
    painter->save();
    painter->setPen(frame);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRect(aRect.Left, aRect.Top, aRect.Width() - 1, aRect.Height() - 1));
    painter->restore();
    TRect inside = aRect;
    // The cells of a selected row should look like one bar. The first scrolled and the last column
    // keep their outer frame line, while a cell between them, say from 50 to 100, is filled from
    // 48 to 102, covering its own side frames and the gap to its neighbours.
    if (aState & gdRowSelected) {
      ++inside.Top;
      --inside.Bottom;
      if (aCol == FFixedCols)
        ++inside.Left;
      else if (aCol == FColCount - 1)
        --inside.Right;
      else {
        inside.Left -= 2;
        inside.Right += 2;
      }
    } else {
      inside = TRect{aRect.Left + 1, aRect.Top + 1, aRect.Right - 1, aRect.Bottom - 1};
    }
    FillVerticalGradient(*painter, inside, ColorAdjustLuma(clHighlight, 45),
                         ColorAdjustLuma(clHighlight, 10));
    // DrawCell runs next and finds the highlight's text colour in the canvas font; PaintArea puts
    // GridFont back for the next cell.
    FCanvas->GetFont().Color = clHighlightText;
    FCanvas->GetBrush().Style = TBrushStyle::bsClear;
  } else {
    FCanvas->GetBrush() = TPBrush{clHighlight, TBrushStyle::bsSolid};
    FCanvas->GetFont().Color = clHighlightText;
    FillSolid(*painter, aRect, clHighlight);
  }
}

// ---- the grid with events ----

void TCustomDrawGridDst::SetHeaderCells(TCellList* aList) {
  SetHeaderCellLists(aList, FixedHeaderCells());
}

void TCustomDrawGridDst::SetFixedHeaderCells(TCellList* aList) {
  SetHeaderCellLists(HeaderCells(), aList);
}

// This and the following hooks pass the call on to an event, and do nothing when no handler is
// set.
void TCustomDrawGridDst::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  if (OnDrawCell) OnDrawCell(this, aCol, aRow, aRect, aState);
}

void TCustomDrawGridDst::DrawRegion(const TRect& aRect, TCellRegionAbs* aRegion) {
  if (OnDrawRegion) OnDrawRegion(this, aRect, aRegion);
}

void TCustomDrawGridDst::DrawHeaderCell(const TRect& aRect, TGridCell* aCell,
                                        const TCellRange& aRange) {
  if (OnDrawHeaderCell) OnDrawHeaderCell(this, aRect, aCell, aRange);
}

void TCustomDrawGridDst::DrawCellOverlay(int aRow, const TRect& aRect, TGridDrawState aState) {
  if (OnDrawCellOverlay) OnDrawCellOverlay(this, aRow, aState, aRect);
}

bool TCustomDrawGridDst::SelectCell(int aCol, int aRow) {
  // A cell can be selected unless a handler says otherwise.
  bool canSelect = true;
  if (OnSelectCell) OnSelectCell(this, aCol, aRow, canSelect);
  return canSelect;
}

void TCustomDrawGridDst::ColumnMoved(int aFrom, int aTo) {
  if (OnColumnMoved) OnColumnMoved(this, aFrom, aTo);
}

void TCustomDrawGridDst::RowMoved(int aFrom, int aTo) {
  if (OnRowMoved) OnRowMoved(this, aFrom, aTo);
}

QString TCustomDrawGridDst::GetEditMask(int aCol, int aRow) {
  // Stays empty when there is no handler or the handler leaves it alone.
  QString value;
  if (OnGetEditMask) OnGetEditMask(this, aCol, aRow, value);
  return value;
}

QString TCustomDrawGridDst::GetEditText(int aCol, int aRow) {
  QString value;
  if (OnGetEditText) OnGetEditText(this, aCol, aRow, value);
  return value;
}

void TCustomDrawGridDst::SetEditText(int aCol, int aRow, const QString& aValue) {
  if (OnSetEditText) OnSetEditText(this, aCol, aRow, aValue);
}

void TCustomDrawGridDst::TopLeftChanged() {
  // The base class goes first, so the handler finds its work already done.
  TCustomGridDst::TopLeftChanged();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// ---- dimmed look and update locking ----

namespace {

// Resolves system colours to plain ones first, then lowers each channel without going below zero,
// where it would otherwise spill into its neighbours. 0xF0F0F0 darkened by 20 gives 0xDCDCDC. Red
// is in the lowest byte.
TColor Darken(TColor color, int amount) {
  const TColor rgb = ColorToRGB(color);
  const int r = std::max(0, (rgb & 0xFF) - amount);
  const int g = std::max(0, ((rgb >> 8) & 0xFF) - amount);
  const int b = std::max(0, ((rgb >> 16) & 0xFF) - amount);
  return r | (g << 8) | (b << 16);
}

}  // namespace

// Colours pass unchanged while the grid is active; DimColorMore does the same with a stronger
// step.
TColor TPCustomDrawGrid::DimColor(TColor aColor) const {
  return FActive ? aColor : Darken(aColor, 20);
}

TColor TPCustomDrawGrid::DimColorMore(TColor aColor) const {
  return FActive ? aColor : Darken(aColor, 30);
}

void TPCustomDrawGrid::SetActive(bool aValue) {
  if (aValue == FActive) return;
  FActive = aValue;
  RepaintWholeGrid();
}

// Calls may nest: updates stay off until as many EndUpdate calls have followed.
void TPCustomDrawGrid::BeginUpdate() {
  ++FUpdateCount;
  FUpdating = true;
  setUpdatesEnabled(false);
}

void TPCustomDrawGrid::EndUpdate() {
  // An unpaired call does not drive the count below zero.
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount > 0) return;
  FUpdating = false;
  // A redraw lock outlasts the end of the update: painting then stays off, and UnlockRedraw turns
  // it on and repaints.
  if (FRedrawLocked) return;
  setUpdatesEnabled(true);
  RepaintWholeGrid();
}

// Unlike BeginUpdate this is a flag, not a count, so one UnlockRedraw ends several locks.
void TPCustomDrawGrid::LockRedraw() {
  FRedrawLocked = true;
  setUpdatesEnabled(false);
}

void TPCustomDrawGrid::UnlockRedraw() {
  FRedrawLocked = false;
  setUpdatesEnabled(true);
  RepaintWholeGrid();
}

void TPCustomDrawGrid::setVisible(bool aVisible) {
  // Fires before the change, and only when the wanted state differs from what isVisible reports;
  // that is also false while a parent is hidden.
  if (aVisible != isVisible() && OnVisibleChanging) OnVisibleChanging(this);
  TCustomDrawGridDst::setVisible(aVisible);
}
