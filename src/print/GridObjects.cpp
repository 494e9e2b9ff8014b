/*
 * Lays out report grids in two stages. A print grid reads columns and components from its
 * definition, sorts the components into print rows and computes column widths; PlaceOnPage then
 * takes as many rows as the page has room for, and FNextRow remembers where the next page goes on.
 * The resulting page piece builds page rows and cells for its range and gives row heights and
 * column widths to a view, which positions and draws the cells; a frame's view adds lines in the
 * gaps. The definition must be set before the width, and the width before placing.
 */
#include "print/GridObjects.h"

#include <algorithm>

#include "datamodel/DataModelServices.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SystemConstMappers.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "editing/DefinitionScript.h"
#include "editing/EditBuffer.h"
#include "editing/ModelSelection.h"
#include "foundation/Json.h"
#include "foundation/Services.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/ReportManager.h"

namespace {

constexpr qint64 kGridColumns = 9;

// The components a script answers for the printed row, with the report's parameters and the
// chosen rows: the window's marked rows, else for a report of type 1 every row it shows.
std::unique_ptr<TTableData> RunScriptComponent(TReportComponentData* component,
                                               TPrintManagerAbs* manager, TSysReportDst* report) {
  TTableRowDstAbs* dataRow = manager ? manager->GetDataRow() : nullptr;
  const QString context = TScriptRequests::GetRowContextJson(dataRow);
  TDataEditMap* params = manager ? TReportManager::ParameterValues(manager->EditBuffer) : nullptr;
  return TDefinitionScript::GetPlacedReportComponentTable(
      component, context, params, TReportManager::ScriptComponentRows(manager, report));
}

// A missing condition counts as fulfilled. Without a manager the condition is evaluated with a
// null row.
bool ConditionHolds(TJsonValue* condition, TPrintManagerAbs* manager) {
  if (!condition) return true;
  return Service<IConditionScripts>().EvaluateConditionForRow(
      condition, manager ? manager->GetDataRow() : nullptr);
}

}  // namespace

qint64 TSizeMMList::Sum(int first, int count) const {
  qint64 sum = 0;
  // Adds the sizes alone, without gaps, and cuts the range to the list. With sizes 10, 20 and 30,
  // Sum(1, 5) gives 50, and Sum(-1, 2) gives 10 because the end stays at first + count.
  for (int i = std::max(first, 0); i < first + count && i < Count(); ++i) sum += FSizes[size_t(i)];
  return sum;
}

// The tallest cell decides the height; a row without cells is as high as its ExtraHeight.
qint64 TPrintGridRow::GetHeight() {
  qint64 height = 0;
  for (const auto& cell : GetChildren()) height = std::max(height, cell->GetHeight());
  return height + ExtraHeight;
}

// --- grid -----------------------------------------------------------------------------------

TPrintGridObject::TPrintGridObject() = default;
TPrintGridObject::~TPrintGridObject() {
  // The rows and cells refer to the definition rows kept here.
  GetChildren().Clear();
}

// Creates the rows missing up to r, so a first component placed in row 3 leaves empty rows 0 to 2
// before it. The index must not be negative; AddCell clamps it.
TPrintGridRow* TPrintGridObject::GetRow(int r) {
  while (GetChildren().Count() <= r) {
    auto row = PMake<TPrintGridRow>();
    row->SetManager(FManager);
    row->SetReport(FReport);
    row->ExtraHeight = GetRowExtraHeight();
    GetChildren().Add(std::move(row));
  }
  return static_cast<TPrintGridRow*>(GetChildren().Item(r));
}

int TPrintGridObject::RowCount() const {
  return const_cast<TPrintGridObject*>(this)->GetChildren().Count();
}

// The row owns the new cell and the caller gets a borrowed pointer, or null when no print object
// could be made for the component's type.
TPrintObjectAbs* TPrintGridObject::AddCell(int r, TReportComponentData* component) {
  QString key;
  GetPrintComponentTypeId(component->PrintComponentType, key);
  std::unique_ptr<TPrintObjectAbs> cell =
      CreatePrintObject(FManager ? FManager->PrintObjects() : PrintLibraryObjects(), key);
  // Leaving before GetRow means that a component without a print object adds no empty rows to the
  // grid.
  if (!cell) return nullptr;
  TPrintGridRow* row = GetRow(std::max(r, 0));
  cell->SetManager(FManager);
  cell->SetReport(row->Report());
  // Manager and report have to be set by now: a grid used as a cell reads both while it takes its
  // definition, for conditions and for script components.
  cell->SetDefinition(component);
  TPrintObjectAbs* added = cell.get();
  row->GetChildren().Add(std::move(cell));
  return added;
}

// Reads the definition into columns, cells and gaps. A null definition reaches the base class and
// changes nothing else here.
void TPrintGridObject::SetDefinition(TReportComponentData* row) {
  TPrintObjectAbs::SetDefinition(row);
  if (!row) return;
  FColumns.clear();
  if (TJsonValue* columns = row->GetGridColumns(); columns && columns->Count() > 0) {
    std::unique_ptr<TTableData> table = ReadLayoutRows(kGridColumns, columns->GetJson());
    for (int i = 0; i < table->GetRowCount(); ++i) {
      auto* column = dynamic_cast<TPrintGridColumnData*>(table->GetRow(i));
      if (column && ConditionHolds(column->FindChild(QStringLiteral("visible")), FManager))
        FColumns.push_back(column);
    }
    // FColumns holds bare pointers into this table, so the table has to live as long as the grid.
    // Moving the unique_ptr leaves the rows where they are.
    FDefinitionRows.push_back(std::move(table));
  }
  if (TJsonValue* components = row->GetComponents(); components && components->Count() > 0) {
    std::unique_ptr<TTableData> table = ReadReportComponents(components->GetJson());
    TTableData* cells = table.get();
    FDefinitionRows.push_back(std::move(table));
    const QString parentPath = ParentPath.trimmed().isEmpty()
                                   ? row->Name.trimmed()
                                   : ParentPath.trimmed() + u'/' + row->Name.trimmed();
    // Null for any other kind of manager; user overrides are then skipped and the components stay
    // as defined.
    auto* printManager = dynamic_cast<TPrintManager*>(FManager);
    // A script component stands for the components its script answers, placed where it stood.
    std::vector<TReportComponentData*> placedCells;
    for (int i = 0; i < cells->GetRowCount(); ++i) {
      auto* component = dynamic_cast<TReportComponentData*>(cells->GetRow(i));
      if (!component) continue;
      if (component->PrintComponentType != TPrintComponentKind::pcScript) {
        placedCells.push_back(component);
        continue;
      }
      std::unique_ptr<TTableData> placed = RunScriptComponent(component, FManager, FReport);
      if (!placed) continue;
      // What a script answers is taken as it is: a script component among the answers is not run
      // again.
      for (int j = 0; j < placed->GetRowCount(); ++j)
        if (auto* made = dynamic_cast<TReportComponentData*>(placed->GetRow(j)))
          placedCells.push_back(made);
      // placedCells already points into these rows, so the table is kept rather than freed at the
      // end of the loop step.
      FDefinitionRows.push_back(std::move(placed));
    }
    for (TReportComponentData* component : placedCells) {
      bool visible = true;
      QString text;
      // The user's override comes first and can hide a component outright; the component's own
      // condition is evaluated for those still visible.
      if (printManager) printManager->ApplyUserOverride(component, parentPath, visible, text);
      if (!visible || !ConditionHolds(component->GetVisible(), FManager)) continue;
      if (!text.isEmpty()) {
        // The override goes into a copy: the descriptor's row keeps its own text.
        std::unique_ptr<TTableData> copy = ReadReportComponents(u'[' + component->GetJson() + u']');
        component = dynamic_cast<TReportComponentData*>(copy->GetRow(0));
        FDefinitionRows.push_back(std::move(copy));
        if (!component) continue;
        component->TextValue = text;
      }
      // Y counts from 1 and rows from 0; AddCell clamps, so a Y of 0 also goes to the first row.
      if (TPrintObjectAbs* cell = AddCell(component->Y - 1, component))
        cell->ParentPath = parentPath;
    }
  }
  const qint64 inner = MillimetresToUnits(row->GridInnerLineWidth);
  const qint64 outer = MillimetresToUnits(row->GridOuterLineWidth);
  // The style decides which gaps exist, and a frame draws a line only in a gap above 0.
  // OuterVerticalGap lies at the left and right edges, OuterHorizontalGap at the top and bottom.
  // Style 3, for instance, leaves lines between rows and at the top and bottom, but no vertical
  // ones. Another style number keeps the gaps the object already had, such as those from the
  // frame's constructor.
  switch (row->GridStyle) {
    case 1:
      OuterVerticalGap = outer, RowGap = inner, OuterHorizontalGap = outer, ColumnGap = inner;
      break;
    case 2:
      OuterVerticalGap = 0, RowGap = 0, OuterHorizontalGap = 0, ColumnGap = 0;
      break;
    case 3:
      OuterVerticalGap = 0, RowGap = inner, OuterHorizontalGap = outer, ColumnGap = 0;
      break;
    case 4:
      OuterVerticalGap = outer, RowGap = 0, OuterHorizontalGap = 0, ColumnGap = inner;
      break;
    case 5:
      OuterVerticalGap = 0, RowGap = inner, OuterHorizontalGap = 0, ColumnGap = inner;
      break;
    case 6:
      OuterVerticalGap = outer, RowGap = 0, OuterHorizontalGap = outer, ColumnGap = 0;
      break;
    case 7:
      OuterVerticalGap = 0, RowGap = inner, OuterHorizontalGap = 0, ColumnGap = 0;
      break;
    default:
      break;
  }
}

// Settles the fixed, percentage and content widths first, then divides what is left among the
// ctAvailableWidth columns. For an available 1000000 with outer gaps of 25000, column gaps of
// 15000 and three columns, the gaps use 80000 and leave 920000 free. A 50 percent column gets
// 460000, a fixed one of 200000 brings the used width to 740000, and one sharing column receives
// the remaining 260000.
void TPrintGridObject::ComputeColumnWidths() {
  const int count = int(FColumns.size());
  qint64 used = 2 * OuterVerticalGap + std::max(count - 1, 0) * ColumnGap;
  const qint64 free = FAvailableWidth - used;
  int shared = 0;
  std::vector<qint64> widths(size_t(count), 0);
  for (int j = 0; j < count; ++j) {
    TPrintGridColumnData* column = FColumns[size_t(j)];
    qint64 width = 0;
    switch (column->ColumnType) {
      case TColumnType::ctWidthObject:
        // Takes the widest content found at position j of the rows; a row with no cell there adds
        // nothing.
        for (const auto& row : GetChildren())
          if (TPrintObjectAbs* cell = row->GetChildren().Item(j))
            width = std::max(width, cell->GetContentWidth());
        break;
      case TColumnType::ctPagePercent:
        // The percentage is of the width left after the gaps, not of the whole available width.
        width = qint64(double(free) * column->Percent / 100.0);
        break;
      case TColumnType::ctMM:
        width = MillimetresToUnits(column->Width);
        break;
      case TColumnType::ctAvailableWidth:
        ++shared;
        break;
      default:
        width = 150000;
        break;
    }
    widths[size_t(j)] = width;
    used += width;
  }
  // The share is 0 when the other columns already fill the width, which also avoids a negative
  // width. The division drops its remainder, so the grid may end a few units short.
  const qint64 share = shared > 0 && used < FAvailableWidth ? (FAvailableWidth - used) / shared : 0;
  FColumnWidths.Clear();
  for (int j = 0; j < count; ++j) {
    const bool takesShare = FColumns[size_t(j)]->ColumnType == TColumnType::ctAvailableWidth;
    FColumnWidths.Add(takesShare ? share : widths[size_t(j)]);
  }
  // The shares count in the grid's width, so that centred and right-aligned grids stay inside.
  FWidth = used + share * shared;
}

// Passes the column widths on to the cells and starts placing again from the first row.
void TPrintGridObject::SetWidth(qint64 availableWidth) {
  TPrintObjectAbs::SetWidth(availableWidth);
  ComputeColumnWidths();
  FNextRow = 0;
  for (const auto& row : GetChildren())
    for (const auto& cell : row->GetChildren()) {
      TReportComponentData* definition = cell->Definition();
      // X counts from 1. A cell without a definition gets the width of the first column, and a
      // span below 2 means one column.
      const int x = definition ? definition->X - 1 : 0;
      const int span = definition && definition->WidthX >= 2 ? int(definition->WidthX) : 1;
      cell->SetWidth(FColumnWidths.Sum(x, span));
    }
}

// Adds the rows and the gaps between them to the outer height. An outer height of 50000 with rows
// of 100000 and 120000 and a RowGap of 15000 makes 285000. With FRowSpan above 1 the row heights
// are compared instead of added.
qint64 TPrintGridObject::GetHeight() {
  qint64 height = GetOuterHeight();
  int i = 0;
  for (const auto& row : GetChildren()) {
    const qint64 rowHeight = row->GetHeight();
    height = FRowSpan > 1 ? std::max(height, rowHeight) : height + rowHeight;
    if (i++ > 0) height += RowGap;
  }
  return height;
}

// An invisible grid yields null, which PlaceOnPage takes as the end of the grid.
std::unique_ptr<TPageObjectAbs> TPrintGridObject::CreatePageObject(TPage* page) {
  if (!IsVisible()) return nullptr;
  return std::make_unique<TPageGridObject>(this, page);
}

// Puts the next run of rows on the page as one piece. Returning with done false means that rows
// are left for a further page; FNextRow carries the position between calls. A positioned grid
// ignores the remaining height and takes all its remaining rows at once.
void TPrintGridObject::PlaceOnPage(TPage* page, bool& done, bool positioned) {
  TPrintObjectAbs::PlaceOnPage(page, done, positioned);
  // A grid repeated on every page starts from its first row again instead of going on.
  if (FOnEveryPage) FNextRow = 0;
  const int count = RowCount();
  done = FNextRow >= count;
  if (done) return;
  auto rowHeight = [this](int r) {
    return static_cast<TPrintGridRow*>(GetChildren().Item(r))->GetHeight();
  };
  // The test is made once per object, so an indivisible grid moves to a new page at most once; if
  // it does not fit there either, it is split by rows like any other.
  if (FDefinition && FDefinition->Indivisible && !FIndivisibleTested) {
    qint64 total = 0;
    for (int r = 0; r < count; ++r) total += rowHeight(r);
    FIndivisibleTested = true;
    if (!positioned && page->RemainingHeight < GetOuterHeight() + total && !page->IsFresh()) return;
  }
  const qint64 outer = GetOuterHeight();
  bool clipped = false;
  if (!positioned && page->RemainingHeight < outer + rowHeight(FNextRow)) {
    // Nothing has been placed and done is still false, so the same row is tried again on the next
    // page.
    if (!page->IsFresh()) return;
    // A row higher than an empty page stands alone there, cut at the body's bottom.
    clipped = true;
  }
  const int first = FNextRow;
  qint64 used = outer;
  qint64 gap = 0;
  // The clipped row is taken without the height test below, which it could not pass. FNextRow
  // moves on, so an oversized row does not come back on page after page.
  if (clipped) {
    used += rowHeight(FNextRow++);
    done = FNextRow == count;
  }
  // The gap is 0 for the first row and RowGap afterwards. With 400000 remaining, an outer height
  // of 50000, rows of 100000 and a gap of 15000, used grows to 150000, 265000 and 380000; the
  // fourth row would need 115000 of the last 20000, so three rows go on this page.
  while (!done && (positioned || page->RemainingHeight - used >= rowHeight(FNextRow) + gap)) {
    used += gap + rowHeight(FNextRow);
    ++FNextRow;
    done = FNextRow == count;
    gap = RowGap;
  }
  std::unique_ptr<TPageObjectAbs> created = CreatePageObject(page);
  auto* piece = dynamic_cast<TPageGridObject*>(created.get());
  // Without a piece a further page would bring nothing either, so the grid reports itself
  // finished.
  if (!piece) {
    done = true;
    return;
  }
  piece->FirstRow = first;
  // Cells keep their row numbers from the definition; RowBase lets the view translate its own row
  // index into them.
  piece->RowBase = first;
  piece->LastRow = FNextRow - 1;
  piece->Height = clipped ? std::max<qint64>(page->RemainingHeight, 0) : used;
  piece->Clipped = clipped;
  // BuildRows reads FirstRow and LastRow, so the range must be set before it runs.
  piece->BuildRows();
  AddPiece(page, std::move(created), positioned);
}

// Leaves room for the frame lines in the gaps; grid styles 1 to 7 replace these values when the
// definition is set.
TPrintFrameObject::TPrintFrameObject() {
  OuterVerticalGap = 25000;
  OuterHorizontalGap = 25000;
  RowGap = 15000;
  ColumnGap = 15000;
}

std::unique_ptr<TPageObjectAbs> TPrintFrameObject::CreatePageObject(TPage* page) {
  return std::make_unique<TPageFrameObject>(this, page);
}

// --- pieces ---------------------------------------------------------------------------------

TPageGridRow::TPageGridRow(TPrintObjectAbs* printObject, TPage* page)
    : TPageObjectAbs(printObject, page) {
  Height = 100000;
}

void TPageGridRow::BuildCells() {
  if (!PrintRow) return;
  for (const auto& cell : PrintRow->GetChildren()) {
    TPrintObjectAbs* shown = cell.get();
    std::unique_ptr<TPageObjectAbs> piece = shown->CreatePageObject(Page);
    if (!piece) continue;
    // A grid inside a cell is not split across pages: its piece gets all its rows and its full
    // height.
    if (auto* nested = dynamic_cast<TPageGridObject*>(piece.get())) {
      nested->BuildAllRows();
      nested->Height = shown->GetHeight();
    }
    TReportComponentData* definition = shown->Definition();
    // Definition positions count from 1, as Layout's lookup does. A cell without a definition gets
    // 0, which that lookup never asks for, so it is not drawn.
    piece->GridRow = definition ? definition->Y : 0;
    piece->GridColumn = definition ? definition->X : 0;
    GetChildren().Add(std::move(piece));
  }
}

TPageGridObject::TPageGridObject(TPrintGridObject* grid, TPage* page,
                                 std::unique_ptr<TGridView> view)
    : TPageObjectAbs(grid, page), View(std::move(view)), Grid(grid) {
  if (!View) View = std::make_unique<TGridView>(this);
  View->OuterVerticalGap = grid->OuterVerticalGap;
  View->RowGap = grid->RowGap;
  View->OuterHorizontalGap = grid->OuterHorizontalGap;
  View->ColumnGap = grid->ColumnGap;
}

TPageGridObject::~TPageGridObject() = default;

void TPageGridObject::SetManager(TPrintManagerAbs* manager) {
  TPageObjectAbs::SetManager(manager);
  View->Manager = manager;
}

// Builds one page row and appends its height to the view, so that the view's row i is the grid's
// row FirstRow + i. The row's GridRow counts from the start of the piece, while its cells keep the
// definition's numbers.
void TPageGridObject::BuildRow(int r) {
  auto* printRow = static_cast<TPrintGridRow*>(Grid->GetChildren().Item(r));
  if (!printRow) return;
  auto row = std::make_unique<TPageGridRow>(printRow, Page);
  row->PrintRow = printRow;
  row->GridRow = r - FirstRow;
  row->Height = printRow->GetHeight();
  row->BuildCells();
  View->RowHeights.Add(row->Height);
  GetChildren().Add(std::move(row));
}

void TPageGridObject::BuildRows() {
  View->ColumnWidths = Grid->ColumnWidths();
  for (int r = FirstRow; r <= LastRow; ++r) BuildRow(r);
}

void TPageGridObject::BuildAllRows() {
  FirstRow = RowBase = 0;
  LastRow = Grid->RowCount() - 1;
  BuildRows();
}

// Searches all cells of the piece and returns the first at the position, or null for an empty
// place.
TPageObjectAbs* TPageGridObject::FindCell(int gridRow, int gridColumn) const {
  for (const auto& row : const_cast<TPageGridObject*>(this)->GetChildren())
    for (const auto& cell : row->GetChildren())
      if (cell->GridRow == gridRow && cell->GridColumn == gridColumn) return cell.get();
  return nullptr;
}

void TPageGridObject::DrawBackground(qint64 left, qint64 top, qint64, qint64) {
  const int columns = View->ColumnWidths.Count();
  // The background runs from the middle of one outer gap to the middle of the opposite one, where
  // a frame's outer lines lie. That is half a gap at either side, so one whole OuterVerticalGap is
  // added to the width.
  const qint64 width = View->ColumnWidths.Sum(0, columns) +
                       std::max(columns - 1, 0) * View->ColumnGap + View->OuterVerticalGap;
  TPageObjectAbs::DrawBackground(left + View->OuterVerticalGap / 2,
                                 top + View->OuterHorizontalGap / 2, width,
                                 Height - View->OuterHorizontalGap);
}

void TPageGridObject::Draw(qint64 left, qint64 top) {
  qint64 x = left;
  const qint64 available = Grid->AvailableWidth();
  // A grid 600000 wide in an available 1000000 moves right by 200000 when centred and by 400000
  // when right-aligned; the offsets below come on top.
  if (HorizontalAlign == THorizontalAlign::haCenter) x += (available - Width) / 2;
  if (HorizontalAlign == THorizontalAlign::haRight) x += available - Width;
  x += Grid->HorizontalOffset;
  if (TReportComponentData* definition = Grid->Definition())
    x += MillimetresToUnits(definition->SpaceLeft);
  TPageObjectAbs::Draw(x, top);
  // A frame's view takes its canvas from the manager, so it must be set before Layout.
  View->Manager = Manager;
  View->Layout(x, top);
}

// The base constructor makes a plain view, which is replaced here by one that draws lines. The
// gaps have to be copied again because they went into the discarded view, and the exchange must
// come before BuildRows fills the view with sizes.
TPageFrameObject::TPageFrameObject(TPrintGridObject* grid, TPage* page)
    : TPageGridObject(grid, page, nullptr) {
  auto frame = std::make_unique<TPrintFrame>(this);
  frame->OuterVerticalGap = grid->OuterVerticalGap;
  frame->RowGap = grid->RowGap;
  frame->OuterHorizontalGap = grid->OuterHorizontalGap;
  frame->ColumnGap = grid->ColumnGap;
  View = std::move(frame);
}

// --- views ----------------------------------------------------------------------------------

TGridView::TGridView(TPageGridObject* piece) : Piece(piece) {}
TGridView::~TGridView() = default;

// Walks the rows and columns, finds the cell for each place and draws it aligned within its area.
// The origin is kept for the frame lines, which are drawn afterwards from the same corner.
void TGridView::Layout(qint64 left, qint64 top) {
  OriginX = left;
  OriginY = top;
  qint64 y = top + OuterHorizontalGap;
  for (int i = 0; i < RowHeights.Count(); ++i) {
    const qint64 rowHeight = RowHeights.At(i);
    qint64 x = left + OuterVerticalGap;
    for (int j = 0; j < ColumnWidths.Count(); ++j) {
      const qint64 columnWidth = ColumnWidths.At(j);
      // On a continuation piece with RowBase 3, the view's first row (i = 0) looks for cells of
      // definition row 4.
      if (TPageObjectAbs* cell = Piece->FindCell(i + 1 + Piece->RowBase, j + 1)) {
        if (cell->ColumnSpan >= 2) cell->Width = ColumnWidths.Sum(j, cell->ColumnSpan);
        qint64 areaHeight = rowHeight;
        // A cell spanning rows takes the height of the whole area, so vertical alignment no longer
        // moves it. The sum ends at the last row of this piece.
        if (cell->RowSpan > 1) areaHeight = cell->Height = RowHeights.Sum(i, cell->RowSpan);
        const qint64 areaWidth = cell->ColumnSpan >= 2 ? cell->Width : columnWidth;
        qint64 cellY = y;
        if (cell->VerticalAlign == TVerticalAlign::vaCenter)
          cellY += (areaHeight - cell->Height) / 2;
        if (cell->VerticalAlign == TVerticalAlign::vaBottom) cellY += areaHeight - cell->Height;
        qint64 cellX = x;
        if (cell->HorizontalAlign == THorizontalAlign::haCenter)
          cellX += (areaWidth - cell->Width) / 2;
        if (cell->HorizontalAlign == THorizontalAlign::haRight) cellX += areaWidth - cell->Width;
        cell->Draw(cellX, cellY);
      }
      // The position advances even where no cell was found, so an empty place keeps its room.
      x += columnWidth + ColumnGap;
    }
    y += rowHeight + RowGap;
  }
}

// The lines come after the cells and so lie over anything a cell paints into the gaps.
void TPrintFrame::Layout(qint64 left, qint64 top) {
  TGridView::Layout(left, top);
  DrawFrameLines();
}

// Draws up to four lines around one area, with x and y at the outer corner of its left and top
// gaps. A line runs through the middle of its gap, and a gap of 0 has none. For x = 0, left 25000,
// width 300000 and right 15000, the vertical lines lie at 12500 and 332500.
void TPrintFrame::DrawBox(qint64 x, qint64 y, qint64 left, qint64 top, qint64 width, qint64 height,
                          qint64 right, qint64 bottom) {
  TPCanvas* canvas = Manager ? Manager->TargetCanvas : nullptr;
  if (!canvas) return;
  const qint64 lineLeft = x + left / 2;
  const qint64 lineRight = x + left + width + right / 2;
  const qint64 lineTop = y + top / 2;
  const qint64 lineBottom = y + top + height + bottom / 2;
  auto horizontal = [&](qint64 lineY) {
    // Both ends are converted to pixels and then subtracted; converting the length by itself could
    // round differently and miss the corner.
    const int from = canvas->UnitsToPixelsX(lineLeft);
    canvas->DrawHorzLine(from, canvas->UnitsToPixelsY(lineY),
                         canvas->UnitsToPixelsX(lineRight) - from);
  };
  auto vertical = [&](qint64 lineX) {
    const int from = canvas->UnitsToPixelsY(lineTop);
    canvas->DrawVertLine(canvas->UnitsToPixelsX(lineX), from,
                         canvas->UnitsToPixelsY(lineBottom) - from);
  };
  if (top > 0) horizontal(lineTop);
  if (bottom > 0) horizontal(lineBottom);
  if (left > 0) vertical(lineLeft);
  if (right > 0) vertical(lineRight);
}

void TPrintFrame::DrawFrameLines() {
  TPCanvas* canvas = Manager ? Manager->TargetCanvas : nullptr;
  if (!canvas) return;
  const int rows = RowHeights.Count();
  const int columns = ColumnWidths.Count();
  canvas->SetPenWidthUnits(InnerPenWidth);
  qint64 y = OriginY;
  for (int i = 0; i < rows; ++i) {
    const qint64 top = i == 0 ? OuterHorizontalGap : RowGap;
    const qint64 bottom = i == rows - 1 ? OuterHorizontalGap : RowGap;
    const qint64 height = RowHeights.At(i);
    qint64 x = OriginX;
    for (int j = 0; j < columns; ++j) {
      const qint64 left = j == 0 ? OuterVerticalGap : ColumnGap;
      const qint64 right = j == columns - 1 ? OuterVerticalGap : ColumnGap;
      const qint64 width = ColumnWidths.At(j);
      DrawBox(x, y, left, top, width, height, right, bottom);
      // The step leaves out the right gap, because it is the next box's left gap. After a width of
      // 300000 and a left gap of 25000, the next box starts at 325000 and its left line, half of
      // 15000 further on, falls at 332500, exactly on this box's right line.
      x += width + left;
    }
    y += height + top;
  }
  // The inner pass has also drawn the outer edges with the thin pen; the outer box is drawn last,
  // over the same positions, with its own pen width.
  canvas->SetPenWidthUnits(OuterPenWidth);
  const qint64 width = ColumnWidths.Sum(0, columns) + std::max(columns - 1, 0) * ColumnGap;
  const qint64 height = RowHeights.Sum(0, rows) + std::max(rows - 1, 0) * RowGap;
  DrawBox(OriginX, OriginY, OuterVerticalGap, OuterHorizontalGap, width, height, OuterVerticalGap,
          OuterHorizontalGap);
}
