/*
 * Shows a TGridData as a table that the user can sort, mark, filter and drag rows from, with a
 * companion grid for its sums. SetGridData installs the data, measures it and picks the current
 * row; after that painting, keys and mouse reach it through GetGridRowAt and GetColumnAt. Control
 * row 0 is the header, so data row n sits in control row n + 1, and data columns are shifted by
 * SelectColumnCount(). The current row is held by the link, by FCurrentRow and by the control's
 * Row(), and SetCurrentGridRow brings the three together. Flags such as FInstalling, FPainting and
 * FRowCountUpdating keep the control's own notifications from re-entering that work.
 */
#include "views/GridMain.h"

#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <vector>

#include "datamodel/AccessRight.h"
#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/TableRow.h"
#include "drawing/Colors.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "foundation/GlobalState.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "platform/PException.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PPopups.h"
#include "serverlink/LinkServices.h"
#include "ui/ClipboardDst.h"
#include "ui/PHint.h"
#include "ui/Separator.h"
#include "ui/UITheme.h"
#include "views/ColumnSettings.h"
#include "views/CurrencyDisplay.h"
#include "views/GridDrag.h"
#include "views/GridLook.h"

namespace {

// Rows whose values a sum gathers before adding them.
constexpr qsizetype kAddedAtOnce = 256;

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

// With no rights object installed the user counts as a member of the group.
bool UserInGroup1() {
  TAccessRight* rights = TAccessRight::Installed();
  return !rights || rights->IsInGroup1();
}

// The letter must be given as an upper-case ASCII one: adding 32 yields its lower-case code, so
// 'G' matches both 71 and 103.
bool IsLetter(Word key, char letter) { return key == Word(letter) || key == Word(letter + 32); }

// The column itself must not be null. One without a definition or a domain is simply not summable.
bool IsSummableColumn(IGridColumn* column) {
  return column->Definition && column->Definition->Domain &&
         column->Definition->Domain->IsSummable();
}

// The wait cursor for as long as it lives.
class TWaitCursor {
public:
  // Qt keeps override cursors on a stack, so each one set here needs exactly one restore, also
  // when the scope is left by an exception.
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time and take somebody else's override off the stack.
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
};

}  // namespace

// Repaints the grid when its grid data changed (a sort, lines added or removed).
class TGridMain::TDataListener : public TGridDataListener {
public:
  // The grid is held by a plain pointer. The grid owns this listener and unregisters it in its
  // destructor, so no notification arrives after the grid is gone.
  explicit TDataListener(TGridMain* grid) : FGrid(grid) {}
  // Lines added or removed change the rows the grid has, not only their order.
  void GridDataChanged(TGridDataAbs*) override { FGrid->UpdateRowCount(); }
  void GridDataDestroyed(TGridDataAbs* gridData) override { FGrid->ForgetGridData(gridData); }

private:
  TGridMain* FGrid;
};

TGridMain::TGridMain(TPComponent* owner, TGridSummary* summary)
    : TPCustomDrawGrid(owner), FSummary(summary) {
  FDataListener = std::make_unique<TDataListener>(this);
  FValueCanvas = std::make_unique<TValueCanvas>(&Canvas());
  FHeaderMenu = std::make_unique<QMenu>();
  FColumnActionsMenu = std::make_unique<QMenu>();
  hide();
  SetDefaultColWidth(50);
  SetGradientEndColor(0xDCDCDC);
  SetColCount(2);
  SetFixedCols(1);
  SetColCount(1);
  SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  SetScrollBars(TScrollStyle::ssBoth);
  SetBorderStyle(TGridBorderStyle::bsNone);
  // The scroll area's drag and drop events arrive at its viewport, and viewportEvent answers them
  // there.
  viewport()->setAcceptDrops(true);
  // The two grids now know each other: this one pushes column count, widths and scrolling to the
  // summary, and the summary reads its source data from here.
  if (FSummary) FSummary->SetMainGrid(this);
}

// The grid data and the link are not owned here and may outlive the grid, so both must forget it
// before its memory goes.
TGridMain::~TGridMain() {
  if (FGridData) FGridData->UnregisterListener(FDataListener.get());
  if (FModel) FModel->RemoveListener(this);
  HideBalloonHint(FBalloon);
}

// --- what the grid shows ------------------------------------------------------------------------

void TGridMain::SetModel(TGridModelLink* model) {
  // Setting the same link again must not register this grid as a listener twice.
  if (FModel == model) return;
  if (FModel) FModel->RemoveListener(this);
  FModel = model;
  if (!FModel) return;
  FModel->AddListener(this);
  // Takes over the row the new link already has as its act row. Without grid data this does
  // nothing, and SetGridData picks the row later.
  ActRowChanged();
}

// The actions menu is made by the manager, so a new manager replaces it and a null one leaves the
// grid without a menu.
void TGridMain::SetOptionManager(IGridOptionManager* manager) {
  FManager = manager;
  FActionsMenu = manager ? manager->CreateActionsMenu() : nullptr;
  if (FActionsMenu) FActionsMenu->SetOptionManager(manager);
}

// Replaces the shown data in a fixed order: detach from the old, drop hidden columns, measure,
// count header lines, size the control, then choose the current row. Each step reads what the one
// before it set. Null detaches the grid, clears the link's act row and leaves no data rows. Cells
// are not painted while this runs, and an exception still ends that state before going on to the
// caller.
void TGridMain::SetGridData(TGridData* gridData) {
  if (gridData == FGridData) return;
  FInstalling = true;
  try {
    if (FGridData) FGridData->UnregisterListener(FDataListener.get());
    FGridData = gridData;
    // These rows belong to the old data. FCurrentRow is cleared directly because
    // SetCurrentGridRow(nullptr) would also zero FRememberedRowId, which is needed below to find
    // the same row in the new data.
    FCurrentRow = nullptr;
    FRangeAnchor = nullptr;
    if (FGridData) {
      FGridData->RegisterListener(FDataListener.get());
      SelectColumns();
      // Read before the columns are measured, so that the full fit below runs only for data that
      // was not on automatic widths when it came in.
      const bool hadAutoWidth = FGridData->IsAutoWidth();
      ApplyCurrencyDisplay(*FGridData, Canvas().TextHeight(QStringLiteral("1")),
                           ReadGridDisplayType(DisplaySettings));
      {
        TValueCanvas::TWidthCacheScope widthCache(*FValueCanvas);
        FGridData->MeasureColumns(FValueCanvas.get(), Canvas().TextHeight(QStringLiteral("w")));
      }
      // Captions are wrapped to the column widths, so this must follow the measuring.
      ComputeHeaderLines();
      if (!hadAutoWidth && (FGridData->IsAutoWidth() || FGridData->IsFitToWidth()) && FitColumns)
        FitColumns(true);
      SetOfDataChanged(false);
      if (FModel) {
        if (FGridData->GetRowCount() > 0) {
          // Row pointers do not survive a change of data but row ids do: the row with the
          // remembered id becomes current again, and if there is none, or the id is 0, the first
          // row does.
          IGridRow* kept =
              FRememberedRowId ? FGridData->FindGridRowById(FRememberedRowId) : nullptr;
          if (kept)
            FModel->SetActGridRow(kept);
          else
            FModel->SetActGridRow(FGridData->GetRow(0));
        }
        // If the link has already reported its new act row through ActRowChanged, this finds the
        // row current and returns at once.
        SetCurrentGridRow(FModel->GetActGridRow());
      }
      // Covers a grid without a link too: with no current row yet, the first one is taken here.
      GoToCurrentRow();
    } else {
      if (FModel) FModel->SetActRow(nullptr);
      SetDataRowCount(0);
    }
    if (FModel && FModel->PlaceEditorsOnData) PlaceFilterEditors(true);
  } catch (...) {
    // Left set, the flag would make DrawCell return at once for every later paint.
    FInstalling = false;
    throw;
  }
  FInstalling = false;
  viewport()->update();
}

// Called when the data itself is going away, so nothing here unregisters from it or reads its
// rows. FGridData is cleared before the link is told: if the link answers with
// GridDataReplaced(nullptr), SetGridData sees no difference and returns.
void TGridMain::ForgetGridData(TGridDataAbs* gridData) {
  if (gridData != FGridData) return;
  FGridData = nullptr;
  FCurrentRow = nullptr;
  FRangeAnchor = nullptr;
  // The link lets go of it too: its marked lines and act line were that grid data's.
  if (FModel && FModel->GetGridData() == gridData) FModel->SetGridData(nullptr);
  viewport()->update();
}

// --- look ---------------------------------------------------------------------------------------

void TGridMain::ApplyGridOptions() {
  if (SelectColumnShown && ColCount() > 0) SetColWidths(0, 24);
  TGridOptions options = goFixedVertLines | goVertLines | goColSizing | goColMoving | goTabs |
                         goThumbTracking | goFixedColClick | goFixedRowClick | goFixedHotTrack |
                         goHorzLines | goFixedHorzLines | goDrawFocusSelected;
  const int kind = FManager ? FManager->GetKind() : 0;
  // For these two kinds the control selects whole rows instead of single cells.
  if (kind == 1 || kind == 2) options |= goRowSelect;
  SetOptions(options);
  ApplyHeaderHeight();
}

// Besides returning the height this refreshes FFilterRowShown, which painting and
// PlaceFilterEditors rely on; for kinds other than 0, 2 and 4 the flag keeps its former value.
// With a margin of 4, a line height of 16 and 2 header lines the height is 8 + 32 = 40, and the
// filter row adds 16 + 8 to make 64.
int TGridMain::GetHeaderHeight() {
  if (HeaderHidden) return 0;
  if (!FGridData) return 32;
  const int margin = Theme()->GetGridMargin();
  const int lineHeight = FGridData->GetLineHeight();
  int height = 2 * margin + lineHeight * FGridData->GetHeaderLineCount();
  const int kind = FManager ? FManager->GetKind() : 0;
  if (kind == 0 || kind == 2 || kind == 4)
    FFilterRowShown = Theme()->ShowFilterRow() && FManager && FManager->HasColumnFilters();
  if (FFilterRowShown) height += lineHeight + 8;
  return height;
}

void TGridMain::ApplyHeaderHeight() {
  // Row heights are not touched while a cell is being painted, as that would change the layout
  // under the running paint.
  if (FPainting || RowCount() < 1) return;
  SetRowHeights(0, GetHeaderHeight());
}

// Wraps each caption into its column's width and takes the tallest result. With a line height of
// 16, a tallest caption of 48 gives 3 lines, one of 16 gives 1 and is raised to 2, and one of 96
// gives 6 and is cut to 4.
void TGridMain::ComputeHeaderLines() {
  if (!FGridData) return;
  TGridColumnList* columns = FGridData->GetColumnList();
  int largest = 0;
  for (int i = 0; i < columns->GetCount(); ++i) {
    auto* column = dynamic_cast<TGridColumnAbs*>(columns->GetColumn(i));
    if (!column) continue;
    QString lines;
    int height = 0;
    Canvas().WrapText(TRect{0, 0, std::max(1, column->GetWidth()), 100000}, column->GetCaption(),
                      lines, height);
    largest = std::max(largest, height);
  }
  const int lineHeight = FGridData->GetLineHeight();
  // A line height of 0 would divide by zero; it yields 0 lines, which the clamp turns into 2.
  const int lines = lineHeight > 0 ? largest / lineHeight : 0;
  FGridData->SetHeaderLineCount(std::clamp(lines, 2, 4));
  ApplyHeaderHeight();
}

void TGridMain::ApplyRowHeights() {
  if (!FGridData || FPainting) return;
  // The control may have fewer rows than the data while its count is being changed, so only the
  // rows both have are handled.
  const int rows = std::min(FGridData->GetRowCount(), RowCount() - 1);
  // After a sort the lines lie far apart in memory in the list's order: their heights are
  // gathered first in a loop short enough to fetch lines ahead, then set.
  const TGridRowList& lines = FGridData->GetRows();
  constexpr int kAhead = 16;
  std::vector<int> heights(size_t(std::max(rows, 0)));
  // The list's items are stepped over in place, each looked up once.
  auto ahead = lines.begin();
  // This iterator runs 16 items in front of the reading one. With 20 rows it starts at item 16,
  // the loop fetches items 16 to 19 during its first four steps, and it is not read again once it
  // reaches the end.
  for (int i = 0; i < kAhead && i < rows; ++i) ++ahead;
  auto line = lines.begin();
  for (int i = 0; i < rows; ++i, ++line) {
    if (i + kAhead < rows) {
      __builtin_prefetch(&(*ahead)->Height);
      ++ahead;
    }
    heights[size_t(i)] = (*line)->Height;
  }
  for (int i = 0; i < rows; ++i) SetRowHeights(i + 1, heights[size_t(i)]);
}

// The control keeps at least two rows, the header and one below it. A count of 5 gives 6 rows,
// while 0 and 1 both give 2; FDataRowCount is what tells those two apart.
void TGridMain::SetDataRowCount(int count) {
  FDataRowCount = count;
  SetRowCount(count > 1 ? count + 1 : 2);
}

// The link's act row decides when there is a link, FCurrentRow otherwise. Only if neither gives a
// row are the table rows behind the lines compared, which still finds the line when the link knows
// just a table row.
bool TGridMain::IsCurrentRow(IGridRow* gridRow) const {
  if (!gridRow) return false;
  IGridRow* act = FModel ? FModel->GetActGridRow() : FCurrentRow;
  if (act) return act == gridRow;
  if (gridRow->GetRow()) return FModel && gridRow->GetRow() == FModel->GetActRow();
  return false;
}

// Colours are darkened only while the grid is not active, so an inactive grid looks muted.
TColor TGridMain::Dim(TColor color, int amount) const {
  return Active() ? color : static_cast<TColor>(DarkenColor(color, amount));
}

// Draws on the last pixel inside the cell's right edge. With fixedOnly set, rows other than the
// header get no line.
void TGridMain::VerticalLine(const TRect& aRect, bool fixedOnly, int aRow) {
  if (!HasOption(goVertLines) || (fixedOnly && aRow != 0)) return;
  Canvas().GetPen() = TPPen{Theme()->GetGridLineColor(), GridLineWidth()};
  DrawLine(Canvas(), aRect.Right - 1, aRect.Top, aRect.Right - 1, aRect.Bottom);
}

// --- painting -----------------------------------------------------------------------------------

bool TGridMain::ModelBusy() const {
  // While this holds DrawCell paints placeholders, so rows that are being rebuilt are not read.
  return FModel && (FModel->Building || FModel->RefreshHeldBack);
}

// The base control calls this for each cell. While FPainting is set, ApplyHeaderHeight,
// ApplyRowHeights, ApplyColumnWidths and PlaceFilterEditors do nothing, so drawing a cell cannot
// start a new layout. The flag is cleared on the exception path as well, or those methods would
// stay blocked.
void TGridMain::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState) {
  if (FInstalling) return;
  FPainting = true;
  try {
    // The canvas is shared by all cells, and the painters below leave bold, underline, strike-out
    // and colours behind, so each cell starts from a plain state.
    Canvas().GetBrush() = TPBrush{};
    Canvas().GetFont().Color = Theme()->GetTextColor();
    Canvas().GetFont().Style = 0;
    if (!FGridData || RedrawLocked() || Updating() || ModelBusy()) {
      PaintPlaceholder(aCol, aRow, aRect);
    } else {
      const TRect inner = Shrunk(aRect, 2);
      IGridColumn* column = GetColumnAt(aCol);
      if (aRow == 0)
        PaintHeaderCell(aCol, aRect, inner, column);
      else
        PaintDataCell(aCol, aRow, aRect, inner, column);
    }
  } catch (...) {
    FPainting = false;
    throw;
  }
  FPainting = false;
}

// Uses only the theme, the cell's position and its rectangle, and so works without any grid data.
// Control row 1 is drawn darker than the rest.
void TGridMain::PaintPlaceholder(int aCol, int aRow, const TRect& aRect) {
  QPainter* painter = Canvas().Painter();
  if (aRow == 0) {
    if (painter)
      DrawVerticalGradientRect(*painter, ToQRect(aRect), Theme()->GetHeaderGradientLight(),
                               Theme()->GetHeaderGradientDark());
    VerticalLine(aRect, false, aRow);
    return;
  }
  const TColor row = Theme()->GetRowColor();
  Canvas().GetBrush().Color = aRow == 1 ? static_cast<TColor>(DarkenColor(row, 20)) : row;
  Canvas().FillRect(aRect);
  if (aRow == 1) VerticalLine(aRect, false, aRow);
}

void TGridMain::PaintFilterCell(int aCol, const TRect& aRect, IGridColumn* column) {
  const int lineHeight = FGridData->GetLineHeight();
  // The strip at the bottom of the header has the same lineHeight + 8 that GetHeaderHeight
  // reserves for it. The two must change together, and so must the position used in
  // PlaceFilterEditors.
  const TRect cell{aRect.Left, aRect.Bottom - (lineHeight + 8), aRect.Right, aRect.Bottom};
  IColumnFilterEditor* editor =
      column && FModel ? FModel->FindFilterEditor(ColumnFilterKey(column)) : nullptr;
  TColor color = Theme()->GetFilterCellColor();
  // Editing wins over an active filter, so a cell being typed into shows the editing colour even
  // if it already filters.
  if (editor && editor->IsEditing())
    color = Theme()->GetFilterCellEditingColor();
  else if (editor && editor->HasFilter())
    color = Theme()->GetFilterCellActiveColor();
  Canvas().GetBrush() = TPBrush{color, TBrushStyle::bsSolid};
  Canvas().FillRect(cell);
  Canvas().GetPen() = TPPen{Theme()->GetGridLineColor(), GridLineWidth()};
  DrawLine(Canvas(), cell.Left, cell.Top, cell.Right, cell.Top);
  DrawLine(Canvas(), cell.Left, cell.Bottom - 1, cell.Right, cell.Bottom - 1);
  if (column) {
    DrawLine(Canvas(), cell.Right - 1, cell.Top, cell.Right - 1, cell.Bottom);
    DrawLine(Canvas(), cell.Right - 14, cell.Top, cell.Right - 14, cell.Bottom);
  }
  (void)aCol;
}

// Called only with grid data present. With the filter row shown, the cell is split: the strip at
// the bottom goes to PaintFilterCell, and gradient, caption and box use what is left above it.
void TGridMain::PaintHeaderCell(int aCol, const TRect& aRect, const TRect& inner,
                                IGridColumn* column) {
  TRect header = aRect;
  TRect captionRect = inner;
  if (FFilterRowShown) {
    PaintFilterCell(aCol, aRect, column);
    header.Bottom -= FGridData->GetLineHeight() + 8;
    captionRect = header;
  }
  // The pressed state comes from the base control's HotCell(), the hover state from FHotCell,
  // which MouseMove keeps.
  const bool pressed = HotCell().Pressed && HotCell().Col == aCol && HotCell().Row == 0;
  const bool hot = FHotCell.Col == aCol && FHotCell.Row == 0;
  TColor top = Theme()->GetHeaderGradientLight(), bottom = Theme()->GetHeaderGradientDark();
  if (pressed) {
    // Swapping the two ends of the gradient makes the header look pushed in.
    std::swap(top, bottom);
  } else if (hot) {
    top = Theme()->GetHotHeaderGradientTop();
    bottom = Theme()->GetHotHeaderGradientBottom();
  }
  if (QPainter* painter = Canvas().Painter())
    DrawVerticalGradientRect(*painter, ToQRect(header), Dim(top, 20), Dim(bottom, 20));
  VerticalLine(header, false, 0);
  if (aCol == 0 && SelectColumnShown) {
    PaintSelectionBox(0, header, false, false);
    return;
  }
  if (!column) return;
  if (column->IsDistinctive()) Canvas().GetFont().Style |= fsBold;
  Canvas().DrawText(captionRect, column->GetCaption(), THorizontalAlign::haLeft,
                    TVerticalAlign::vaCenter);
  if (column == FGridData->GetSortColumn()) {
    // The arrow is 10 pixels wide and ends at the inner right edge. Its heights 3 and 8 are
    // viewport coordinates, which fits because the header row stays at the top. Ascending has the
    // tip at 3 and points up; descending has it at 8 and points down.
    const int x0 = inner.Right - 10;
    QPolygon triangle;
    if (FGridData->IsAscending())
      triangle << QPoint(x0, 8) << QPoint(x0 + 10, 8) << QPoint(x0 + 5, 3);
    else
      triangle << QPoint(x0, 3) << QPoint(x0 + 10, 3) << QPoint(x0 + 5, 8);
    if (QPainter* painter = Canvas().Painter()) {
      painter->save();
      const QColor arrow = ColorToQColor(Dim(Theme()->GetArrowColor(), 20));
      painter->setPen(arrow);
      painter->setBrush(arrow);
      painter->drawPolygon(triangle);
      painter->restore();
    }
  }
}

// Paints from back to front: background, then text style and colour, the focus frame, the cell's
// content and last the selection box. The grid row may be null, as in the single empty line of a
// grid without rows; the background is still painted then.
void TGridMain::PaintDataCell(int aCol, int aRow, const TRect& aRect, const TRect& inner,
                              IGridColumn* column) {
  IGridRow* gridRow = GetGridRowAt(aRow);
  bool marked = false;
  TTableRowDstAbs* tableRow = gridRow ? gridRow->GetRow() : nullptr;
  if (gridRow) {
    marked = FModel ? FModel->IsRowSelected(gridRow) : gridRow->IsSelected();
    // The test for an unpackaged row comes first, so such a row is red even when it is also
    // locked.
    if (tableRow && tableRow->IsUnpackagedRow())
      Canvas().GetFont().Color = clRed;
    else if (tableRow && tableRow->IsLocked())
      Canvas().GetFont().Color = Theme()->GetLockedRowTextColor();
  }
  TJsonValue* look = gridRow ? gridRow->GetRowLook() : nullptr;
  const int kind = FManager ? FManager->GetKind() : 0;
  // Kind 2 shows no highlighted current row.
  const bool current = IsCurrentRow(gridRow) && kind != 2;
  if (current) {
    const TColor top =
        Dim(marked ? Theme()->GetMarkedActRowGradientTop() : Theme()->GetActRowGradientTop(), 30);
    const TColor bottom = Dim(
        marked ? Theme()->GetMarkedActRowGradientBottom() : Theme()->GetActRowGradientBottom(), 30);
    const TColor frame =
        Dim(marked ? Theme()->GetMarkedActRowFrameColor() : Theme()->GetActRowFrameColor(), 30);
    // The gradient is widened by the grid line, so that the highlighted cells join into one
    // unbroken bar instead of being cut by the lines between them.
    if (QPainter* painter = Canvas().Painter())
      DrawVerticalGradientRect(
          *painter, QRect(aRect.Left, aRect.Top, aRect.Width() + GridLineWidth(), aRect.Height()),
          top, bottom);
    Canvas().GetPen() = TPPen{frame, 1};
    DrawLine(Canvas(), aRect.Left, aRect.Top, aRect.Right, aRect.Top);
    DrawLine(Canvas(), aRect.Left, aRect.Bottom - 1, aRect.Right, aRect.Bottom - 1);
    if (aCol == 0) DrawLine(Canvas(), aRect.Left, aRect.Top, aRect.Left, aRect.Bottom);
    const int lastCol = FGridData->GetColumnList()->GetCount();
    if (aCol == lastCol)
      DrawLine(Canvas(), aRect.Right - 1, aRect.Top, aRect.Right - 1, aRect.Bottom);
  } else {
    TColor stripe;
    // Counted in control rows, so the first data row, which is row 1, gets the ordinary colour and
    // the second gets the even one.
    if (aRow % 2 == 1)
      stripe = marked ? Dim(Theme()->GetMarkedRowColor(), 20) : Theme()->GetRowColor();
    else
      stripe = marked ? Dim(Theme()->GetMarkedEvenRowColor(), 20) : Theme()->GetEvenRowColor();
    Canvas().GetBrush() =
        TPBrush{RowLookBackground(look, gridRow, stripe, UserInGroup1()), TBrushStyle::bsSolid};
    Canvas().FillRect(aRect);
    VerticalLine(aRect, false, aRow);
  }
  // The background is finished; from here on the brush must not fill behind the text.
  Canvas().GetBrush().Style = TBrushStyle::bsClear;
  // Applied after the locked and unpackaged colours, so a look that sets a font colour replaces
  // them.
  ApplyRowLookFont(look, &Canvas());
  if (gridRow) {
    TDataDstAbs* inactive = gridRow->FindValueByName(QStringLiteral("inactive"));
    if (inactive && inactive->GetBoolean()) Canvas().GetFont().Style |= fsStrikeOut;
    // Set last of the colours, so for an administrator the mark of a predefined row takes the
    // place of any colour chosen above.
    if (tableRow && tableRow->IsPredefinedRow() && IsAdminUser())
      Canvas().GetFont().Color = tableRow->IsOverlayOption() ? 0x008000 : 0x000080;
  }
  // The hand cursor is set from painting, because it is here that the hovered cell is known to
  // have actions. MouseMove unsets it and repaints the cells whenever the pointer enters another
  // one.
  if (column && column->HasActions() && FHotCell.Col == aCol && FHotCell.Row == aRow) {
    Canvas().GetFont().Style |= fsUnderline;
    viewport()->setCursor(Qt::PointingHandCursor);
  }
  // The control's own cell, the one the keyboard acts on. The frame takes the colour of whatever
  // pen was used last, so it matches the highlighted row's frame when the row is current.
  if (aCol == Col() && aRow == Row()) {
    if (QPainter* painter = Canvas().Painter()) {
      painter->save();
      painter->setPen(ColorToQColor(Canvas().GetPen().Color));
      painter->setBrush(Qt::NoBrush);
      painter->drawRect(QRect(inner.Left, inner.Top, inner.Width() - 1, inner.Height() - 1));
      painter->restore();
    }
  }
  if (gridRow && column) PaintCellMark(column, gridRow, inner, *FValueCanvas);
  if (aCol == 0 && SelectColumnShown && gridRow) PaintSelectionBox(aRow, aRect, marked, current);
}

// Row 0 stands for the whole grid: no tick without marked rows, a tick on the act row's picture
// when some are marked, and a tick on the marked picture when all are. For data rows the tick
// means marked, and the current but unmarked row only gets a different box.
void TGridMain::PaintSelectionBox(int aRow, const TRect& aRect, bool marked, bool current) {
  QPainter* painter = Canvas().Painter();
  const QImage* box = Theme()->GetCheckBoxPicture();
  if (!painter || !box) return;
  const QImage* picture = box;
  bool tick = false;
  if (aRow > 0) {
    if (marked) {
      picture = Theme()->GetMarkedCheckBoxPicture();
      tick = true;
    } else if (current) {
      picture = Theme()->GetActRowCheckBoxPicture();
    }
  } else if (FModel && FModel->HasSelection()) {
    const bool all = FModel->SelectedRows().size() == FGridData->GetRowCount();
    picture = all ? Theme()->GetMarkedCheckBoxPicture() : Theme()->GetActRowCheckBoxPicture();
    tick = true;
  }
  if (!picture) return;
  // Centres by the plain box's size: a box 16 wide in a cell of 24 starts 4 pixels in. The other
  // pictures are put at the same corner, so the box does not jump when its state changes.
  const QPoint corner(aRect.Left + (aRect.Width() - box->width()) / 2,
                      aRect.Top + (aRect.Height() - box->height()) / 2);
  painter->drawImage(corner, *picture);
  if (const QImage* check = Theme()->GetCheckMarkPicture(); tick && check)
    painter->drawImage(corner + QPoint(3, -2), *check);
}

// --- columns and rows ---------------------------------------------------------------------------

void TGridMain::SetOfDataChanged(bool forced) {
  // Brings the control's columns and rows in line with the data. Widths are applied again when the
  // number of columns changed, or when forced; with the same number and no force only the rows are
  // updated.
  if (!FGridData) return;
  TGridColumnList* columns = FGridData->GetColumnList();
  if (!columns) {
    ShowServerError(QStringLiteral("Wystąpił błąd podczas odświeżania lub zmiany wierszy w "
                                   "tabeli: TGridMain.SetOfDataChanged fData.ColumnList = nil."),
                    QString(), QString());
    return;
  }
  const int s = SelectColumnCount();
  if (s + columns->GetCount() != ColCount()) {
    // The control never goes below one column. With the select column and 5 data columns it gets
    // 6, the first of them fixed; with no data columns it gets 1, and the fixed count is left
    // alone because no column would remain to scroll.
    SetColCount(std::max(1, s + columns->GetCount()));
    if (s < ColCount()) SetFixedCols(s);
    if (s == 1) SetColWidths(0, 24);
    ApplyColumnWidths();
  } else if (forced) {
    ApplyColumnWidths();
  }
  UpdateRowCount();
  if (FSummary) FSummary->SyncColumns(forced);
}

void TGridMain::UpdateRowCount() {
  if (!FGridData) return;
  const int rows = FGridData->GetRowCount();
  // RowCount() is 2 both for an empty grid and for one row, so going from 0 rows to 1 does not
  // show in the first test: 1 + 1 equals 2. The test for exactly one row makes sure FDataRowCount
  // is set then too. A missing current row also forces the count.
  if (rows + 1 != RowCount() || FForceRowCount || !FCurrentRow || rows == 1) {
    FForceRowCount = false;
    // With a current row, a SelectCell raised by the new count must not choose another one. With
    // none, the flag stays off and SelectCell may pick a row.
    FRowCountUpdating = FCurrentRow != nullptr;
    try {
      SetDataRowCount(rows);
    } catch (...) {
      FRowCountUpdating = false;
      throw;
    }
    FRowCountUpdating = false;
  }
  // Done even when the count is unchanged: after a sort the same number of rows stands in another
  // order, and heights belong to the rows.
  ApplyRowHeights();
  viewport()->update();
}

void TGridMain::ApplyColumnWidths() {
  if (!FGridData || FPainting) return;
  TGridColumnList* columns = FGridData->GetColumnList();
  const int fixed = SelectColumnCount();
  // The control may not have its new columns yet; widths are applied only when there is one for
  // each data column.
  if (ColCount() >= fixed + columns->GetCount()) {
    for (int i = 0; i < columns->GetCount(); ++i)
      if (auto* column = dynamic_cast<TGridColumnAbs*>(columns->GetColumn(i)))
        SetColWidths(fixed + i, column->GetWidth());
  }
  PlaceFilterEditors(false);
}

// Checks against FDataRowCount rather than RowCount(), so the empty line the control shows for
// data without rows gives null. The header gives null as well.
IGridRow* TGridMain::GetGridRowAt(int controlRow) const {
  if (!FGridData || controlRow < 1 || controlRow - 1 >= FDataRowCount) return nullptr;
  return FGridData->GetRow(controlRow - 1);
}

IGridColumn* TGridMain::GetColumnAt(int col) const {
  if (!FGridData) return nullptr;
  // For the select column the index becomes -1, which is no data column. Callers test the result
  // for null to tell that column and the space beyond the last one from real columns.
  return FGridData->GetColumnList()->GetColumn(col - SelectColumnCount());
}

TDataDstAbs* TGridMain::GetCellValue(int col, int row) const {
  IGridRow* gridRow = GetGridRowAt(row);
  IGridColumn* column = GetColumnAt(col);
  return gridRow && column ? gridRow->GetValueForColumn(column) : nullptr;
}

// Header cells answer with their caption, data cells with the text they display, and anything
// without a column or value with an empty string.
QString TGridMain::AccessibleCellText(int aCol, int aRow) {
  if (aRow < FixedRows()) {
    IGridColumn* column = GetColumnAt(aCol);
    return column ? column->GetCaption() : QString();
  }
  TDataDstAbs* value = GetCellValue(aCol, aRow);
  return value ? value->GetDisplayText() : QString();
}

// The one place that changes the current row for the link, the control and the remembered id
// together. FCurrentRow is set before the link is told, so the ActRowChanged that comes back finds
// nothing different and the exchange ends. A row that is not in the data gets index -1, hence
// control row 0, and the control is not moved. Null sends the control to row 1 and forgets the
// remembered id.
void TGridMain::SetCurrentGridRow(IGridRow* gridRow) {
  if (gridRow == FCurrentRow) return;
  FCurrentRow = gridRow;
  if (FModel && FModel->GetActGridRow() != gridRow) FModel->SetActGridRow(gridRow);
  if (gridRow && FGridData) {
    const int controlRow = FGridData->IndexOfGridRow(gridRow) + 1;
    if (controlRow > 0 && controlRow < RowCount() && controlRow != Row()) {
      // The flag makes SelectCell ignore the move made here. The former value is put back instead
      // of false, because this can run inside an update that already set it.
      const bool updating = FRowCountUpdating;
      FRowCountUpdating = true;
      SetRow(controlRow);
      FRowCountUpdating = updating;
    }
    FRememberedRowId = gridRow->GetRow() ? gridRow->GetRowId() : 0;
  } else {
    if (RowCount() > 1 && Row() != 1) {
      const bool updating = FRowCountUpdating;
      FRowCountUpdating = true;
      SetRow(1);
      FRowCountUpdating = updating;
    }
    FRememberedRowId = 0;
  }
  viewport()->update();
}

// Also corrects the remembered id: SetCurrentGridRow leaves it alone when the row is already
// current and stores 0 for a line without a table row, while here the line's own id is kept.
void TGridMain::SelectRowAt(int controlRow) {
  IGridRow* gridRow = GetGridRowAt(controlRow);
  SetCurrentGridRow(gridRow);
  FRememberedRowId = gridRow ? gridRow->GetRowId() : 0;
  viewport()->update();
}

// Makes the control stand on the current row after rows changed places. If that row is no longer
// in the data, the first row becomes current. Returns the control row reached.
int TGridMain::GoToCurrentRow() {
  if (!FGridData) return Row();
  if (!FCurrentRow || FGridData->IndexOfGridRow(FCurrentRow) < 0) {
    FCurrentRow = nullptr;
    SetCurrentGridRow(FGridData->GetRow(0));
  } else {
    const int controlRow = FGridData->IndexOfGridRow(FCurrentRow) + 1;
    if (controlRow != Row() && controlRow < RowCount()) {
      FRowCountUpdating = true;
      SetRow(controlRow);
      FRowCountUpdating = false;
    }
  }
  return Row();
}

// Stays on the last row when there is no next one; Ctrl+Space uses this to mark rows one after
// another.
void TGridMain::MoveToNextRow() {
  if (!FGridData || !FCurrentRow) return;
  const int index = FGridData->IndexOfGridRow(FCurrentRow);
  if (index >= 0 && index + 1 < FGridData->GetRowCount())
    SetCurrentGridRow(FGridData->GetRow(index + 1));
}

bool TGridMain::SelectCell(int aCol, int aRow) {
  const bool allowed = TPCustomDrawGrid::SelectCell(aCol, aRow);
  // Moves made by this class itself, and moves during a build, only get the base control's answer
  // and leave the current row as it is.
  if (!FGridData || FRowCountUpdating || (FModel && FModel->Building)) return allowed;
  // While a row is being edited, making another one current would let its edited values land in
  // the wrong row. The exception leaves before SelectRowAt, so the current row stays.
  if (FModel && FModel->IsEditingRow() && GetGridRowAt(aRow) != FCurrentRow) {
    ShowServerError(QStringLiteral("Wystąpił błąd, związany z próbą zmiany edytowanego wiersza - "
                                   "nadpisania wiersza. Prosimy o wysłanie wiadomości z "
                                   "następnego okienka. (SelectCell)"),
                    QString(), QString());
    throw PException(QStringLiteral(
        "Próba nadpisania innego wiersza - DUBEL zmiana ActGridRow przez selectCell."));
  }
  SelectRowAt(aRow);
  return allowed;
}

// --- model notifications ------------------------------------------------------------------------

void TGridMain::ActRowChanged() {
  // During a reload the act row may belong to rows that are being replaced, so it is ignored.
  // Comparing with FCurrentRow also stops the echo of changes this grid made itself.
  if (!FModel || FModel->Reloading || !FGridData) return;
  IGridRow* act = FModel->GetActGridRow();
  if (act != FCurrentRow) SetCurrentGridRow(act);
}

void TGridMain::SelectionChanged() {
  // The summary has a row for the marked lines, so every change of marks must rebuild it.
  if (FSummary) FSummary->Refresh(FModel, FManager);
  viewport()->update();
}

void TGridMain::GridDataReplaced(TGridData* gridData) { SetGridData(gridData); }

// --- marking ------------------------------------------------------------------------------------

void TGridMain::SelectAll() {
  if (FModel && FGridData) FModel->SelectRows(FGridData->GetRows().Rows());
  viewport()->update();
}

void TGridMain::DeselectAll() {
  if (FModel) FModel->ClearSelection();
  viewport()->update();
}

void TGridMain::InvertSelection() {
  if (FModel && FGridData) FModel->InvertSelection(FGridData->GetRows().Rows());
  viewport()->update();
}

// Works on the link's act row, so callers must make the wanted row current first.
void TGridMain::ToggleCurrentMark() {
  if (!FModel) return;
  if (IGridRow* act = FModel->GetActGridRow()) {
    if (FModel->IsRowSelected(act))
      FModel->UnselectRow(act);
    else
      FModel->SelectRow(act);
  }
  viewport()->update();
}

// Marks from FRangeAnchor to the act row. KeyDown sets the anchor while Shift is held, and KeyUp
// drops it once Shift is released.
void TGridMain::SelectRange() {
  if (!FModel) return;
  FModel->SelectRange(FRangeAnchor, FModel->GetActGridRow());
  FModel->NotifySelectionChanged();
  viewport()->update();
}

// Returns true when the key was used up, and the caller must then not pass it on. KeyDown comes
// here only with Ctrl held, so the Shift+Up and Shift+Down branch is reached from there only
// together with Ctrl.
bool TGridMain::HandleShortcut(Word key, TShiftState shift) {
  // A grid without its select column (a drop-down list, a list of constants to choose from)
  // takes none of these keys: Ctrl+G would open a group browse over a chooser.
  if (!SelectColumnShown) return false;
  const bool ctrl = shift & ssCtrl, withShift = shift & ssShift;
  if (IsLetter(key, 'G') && ctrl) {
    if (FManager) FManager->OpenGroupBrowse();
    return true;
  }
  if ((key == VK_UP || key == VK_DOWN) && withShift) {
    ToggleCurrentMark();
    return true;
  }
  if (IsLetter(key, 'A') && ctrl) {
    if (withShift)
      DeselectAll();
    else
      SelectAll();
    return true;
  }
  if (IsLetter(key, 'X') && ctrl && withShift) {
    InvertSelection();
    return true;
  }
  if (key == VK_SPACE && ctrl) {
    ToggleCurrentMark();
    MoveToNextRow();
    return true;
  }
  return false;
}

// --- filters ------------------------------------------------------------------------------------

void TGridMain::PlaceFilterEditors(bool refresh) {
  // Walks the columns from left to right, adding up widths, and puts each editor into its column's
  // strip in the header. It must run again after anything that changes widths, order, scrolling or
  // header height. Parameter refresh is handed on to the editors.
  if (FPainting || !FGridData || !FModel || !FModel->HasFilterEditors()) return;
  if (!FFilterRowShown) {
    // Hidden once, when the filter row disappears; the flag saves repeating it on every later
    // call.
    if (FFilterEditorsPlaced) FModel->HideFilterEditors();
    FFilterEditorsPlaced = false;
    return;
  }
  TGridColumnList* columns = FGridData->GetColumnList();
  const int fixed = SelectColumnCount();
  const int lineHeight = FGridData->GetLineHeight();
  int left = 0;
  // Fixed columns do not scroll, so their widths always count towards the start.
  for (int c = 0; c < fixed; ++c) left += GetColWidths(c) + GridLineWidth();
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    const int col = fixed + i;
    // The editors are kept under the columns' filter keys, as the filter cells find them.
    IColumnFilterEditor* editor = FModel->FindFilterEditor(ColumnFilterKey(column));
    if (!editor) {
      // A visible column without an editor still takes its room, or the editors after it would
      // slide left.
      if (col >= LeftCol()) left += GetColWidths(col) + GridLineWidth();
      continue;
    }
    if (col < LeftCol()) {
      editor->SetVisible(false);
      continue;
    }
    editor->SetVisible(true);
    editor->SetRefreshOnPlace(refresh);
    // With a header of 64 and a line height of 16 the editor starts at 40 and is 22 high, inside
    // the strip of 24 that PaintFilterCell draws.
    editor->PlaceAt(left, GetHeaderHeight() - lineHeight - 8, GetColWidths(col), lineHeight + 6);
    editor->SetMaxDropDownHeight(ClientHeight() - 95);
    left += GetColWidths(col) + GridLineWidth();
  }
  FFilterEditorsPlaced = true;
}

void TGridMain::ClearFilterAndReload() {
  if (!FModel) return;
  // Reloading can bring other columns, so the editors are placed again afterwards, and told to
  // refresh.
  FModel->ReloadColumns();
  viewport()->update();
  PlaceFilterEditors(true);
}

// --- the control's notifications ----------------------------------------------------------------

void TGridMain::ColumnMoved(int aFrom, int aTo) {
  // The base moves the control's column first; the data's columns must then follow, without the
  // select column in the count. With that column shown, a move from 3 to 1 becomes a move from 2
  // to 0 in both lists. The summary takes control positions, and the new order is saved to the
  // settings.
  TPCustomDrawGrid::ColumnMoved(aFrom, aTo);
  const int fixed = SelectColumnCount();
  const int count = FGridData ? FGridData->GetColumnList()->GetCount() : 0;
  // A move outside the shown columns (a list narrowed to one column) changes nothing.
  if (aFrom - fixed >= count || aTo - fixed >= count) return;
  if (FGridData && aFrom >= fixed && aTo >= fixed) {
    FGridData->GetColumnList()->Move(aFrom - fixed, aTo - fixed);
    FGridData->GetVisibleColumns()->Move(aFrom - fixed, aTo - fixed);
  }
  if (FSummary) FSummary->MoveColumnTo(aFrom, aTo);
  ColumnsMoved = true;
  SaveColumnList();
  PlaceFilterEditors(false);
}

void TGridMain::ColumnResized(int aCol, int aWidth) {
  TPCustomDrawGrid::ColumnResized(aCol, aWidth);
  // The release of the mouse that ends the resize also arrives as a header click. HeaderClick
  // reads this flag and skips that one, or each resize would sort the column.
  FIgnoreNextHeaderClick = true;
  IGridColumn* column = GetColumnAt(aCol);
  auto* own = dynamic_cast<TGridColumnAbs*>(column);
  // Only a width the control applied is recorded.
  if (!own || aWidth <= 1) return;
  own->SetWidthFactor(aWidth);
  // The width is stored under the qualified name, or under the plain name where a column has no
  // qualified one.
  RecordColumnWidth(EditedGridSettings(),
                    own->GetQualifiedName().isEmpty() ? own->Name : own->GetQualifiedName(),
                    aWidth);
}

void TGridMain::TopLeftChanged() {
  TPCustomDrawGrid::TopLeftChanged();
  // The summary's TopLeftChanged sets this grid in the same way. The comparison ends the exchange
  // once both show the same first column.
  if (FSummary && FSummary->LeftCol() != LeftCol() && LeftCol() < FSummary->ColCount())
    FSummary->SetLeftCol(LeftCol());
  PlaceFilterEditors(false);
}

void TGridMain::ColumnWidthsChanged() {
  TPCustomDrawGrid::ColumnWidthsChanged();
  if (FPainting) return;
  // Sums must stay under their columns, so each change of width is copied over at once.
  if (FSummary) FSummary->CopyColumnWidths();
  PlaceFilterEditors(false);
}

// --- keyboard -----------------------------------------------------------------------------------

void TGridMain::KeyDown(Word& aKey, TShiftState aShift) {
  if (IsLetter(aKey, 'C') && (aShift & ssCtrl)) {
    // Copies the text as displayed. An empty cell leaves the clipboard untouched.
    TDataDstAbs* value = GetCellValue(Col(), Row());
    const QString text = value ? value->GetDisplayText() : QString();
    if (!text.isEmpty())
      if (TClipboardDst* clipboard = GetClipboardDst()) clipboard->SetText(text);
  }
  // The marking keys with Ctrl and Ctrl+G are the grid's own.
  if ((aShift & ssCtrl) && HandleShortcut(aKey, aShift)) return;
  if (FModel && FModel->Building) return;
  // Without data a key press asks for the rows to be built, except in a group browse.
  if (!FGridData) {
    if (!(FManager && FManager->IsGroupBrowse())) AskForGridData();
    return;
  }
  // Kept because the base handler moves the row: the wrap-around below has to know where the key
  // was pressed, not where it led.
  const int rowBefore = Row();
  TPCustomDrawGrid::KeyDown(aKey, aShift);
  if (!SelectColumnShown) return;
  // Set after the base moved the row, so the anchor is the row reached by the key.
  if (aShift & ssShift) FRangeAnchor = FModel ? FModel->GetActGridRow() : FCurrentRow;
  // With 5 data rows RowCount() is 6: Down pressed on row 5 goes to row 1, and Up pressed on row 1
  // goes to row 5.
  if (DropDownListMode && RowCount() > 1) {
    if (aKey == VK_DOWN && rowBefore == RowCount() - 1)
      SetRow(1);
    else if (aKey == VK_UP && rowBefore == 1)
      SetRow(RowCount() - 1);
  }
}

// Typed characters are dropped and do not reach the base control.
void TGridMain::KeyPress(QChar& aKey) { aKey = QChar(); }

void TGridMain::KeyUp(Word& aKey, TShiftState aShift) {
  TPCustomDrawGrid::KeyUp(aKey, aShift);
  if (!(aShift & ssShift)) FRangeAnchor = nullptr;
}

// --- mouse --------------------------------------------------------------------------------------

void TGridMain::AskForGridData() {
  // The request is skipped while a build is running or blocked, so repeated clicks and keys cannot
  // start a second one.
  if (FModel && !FModel->BuildBlocked && !FModel->Building) FModel->BuildGridData();
}

void TGridMain::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  const TCellCoord cell = CellAtPoint(aX, aY);
  // A right click moves the control to the column under the pointer, because the header menu's
  // hide command works on Col().
  if (aButton == TMouseButton::mbRight && GetColumnAt(cell.Col) && cell.Col != Col())
    SetCol(cell.Col);
  TPCustomDrawGrid::MouseDown(aButton, aShift, aX, aY);
  if (aButton == TMouseButton::mbLeft) FLeftButtonDown = true;
  // The base handler has already made the pressed row current, so Ctrl toggles the row under the
  // pointer and Shift marks from the anchor to it.
  if (SelectColumnShown && cell.Row >= 1 && aButton == TMouseButton::mbLeft) {
    if (aShift & ssCtrl)
      ToggleCurrentMark();
    else if (aShift & ssShift)
      SelectRange();
  }
  // The press only prepares a drag; StartDragIfFar starts it once the pointer has gone far enough.
  // A double click, the header and a drop-down list do not start one.
  FDragArmed = !DropDownListMode && aButton == TMouseButton::mbLeft && !(aShift & ssDouble) &&
               cell.Row >= 1 && GetGridRowAt(cell.Row) && FCurrentRow;
  FPressPoint = QPoint(aX, aY);
}

void TGridMain::StartDragIfFar(int x, int y) {
  if (!FDragArmed || !FLeftButtonDown) return;
  // Reaching the threshold on either axis is enough; only when both distances are below it does
  // the press still count as a click.
  if (std::abs(x - FPressPoint.x()) < DragThreshold &&
      std::abs(y - FPressPoint.y()) < DragThreshold)
    return;
  FDragArmed = false;
  // The pointer may be busy with something else, such as resizing a column, and then no rows are
  // dragged.
  if (PointerState() != TGridState::Normal && PointerState() != TGridState::Selecting) return;
  // The drag takes the pointer and its release: the grid stops selecting (and scrolling after
  // the pointer) now, not at a release it never sees.
  CancelMode();
  FLeftButtonDown = false;
  TOptionDragObject* object = TOptionDragObject::NewDragObject();
  object->SourceManager = FManager;
  IGridRow* act = FModel ? FModel->GetActGridRow() : FCurrentRow;
  // Dragging a marked row takes all marked rows along; dragging an unmarked one takes it alone,
  // whatever else is marked. Lines without a table row are left out.
  if (act && FModel && FModel->IsRowSelected(act)) {
    for (IGridRow* gridRow : FModel->SelectedRows())
      if (gridRow->GetRow()) object->Rows.append(gridRow->GetRow());
  } else if (act && act->GetRow()) {
    object->Rows.append(act->GetRow());
  }
  // A handler, when set, takes over the whole drag with the object, and no Qt drag is started.
  if (OnStartDrag) {
    OnStartDrag(object);
    return;
  }
  auto* drag = new QDrag(this);
  // QDrag takes ownership of the mime data, hence the release().
  drag->setMimeData(object->MakeMimeData().release());
  drag->exec(Qt::MoveAction | Qt::CopyAction);
}

bool TGridMain::viewportEvent(QEvent* aEvent) {
  switch (aEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* event = static_cast<QDragMoveEvent*>(aEvent);
      if (DragOverAccepts(TOptionDragObject::FromMimeData(event->mimeData())))
        event->acceptProposedAction();
      else
        event->ignore();
      return true;
    }
    case QEvent::Drop: {
      auto* event = static_cast<QDropEvent*>(aEvent);
      TOptionDragObject* object = TOptionDragObject::FromMimeData(event->mimeData());
      // The object is tested again at the drop itself. The work runs in GuardEventHandler because
      // Qt does not support exceptions thrown through its event delivery.
      GuardEventHandler([&] {
        if (DragOverAccepts(object))
          DropRows(object, event->position().toPoint().x(), event->position().toPoint().y());
      });
      event->acceptProposedAction();
      return true;
    }
    case QEvent::Resize: {
      // The base handles the resize first, so the control knows its new size before the columns
      // are fitted to it.
      const bool handled = TPCustomDrawGrid::viewportEvent(aEvent);
      // The columns are fitted to the width the grid really has.
      if (FitColumns) GuardEventHandler([this] { FitColumns(false); });
      return handled;
    }
    default:
      return TPCustomDrawGrid::viewportEvent(aEvent);
  }
}

void TGridMain::MouseMove(TShiftState aShift, int aX, int aY) {
  // A press that may start a drag holds the pointer: on its way to the threshold it selects no
  // other row, so that the drag carries the row pressed, however fast the pointer leaves it.
  if (FDragArmed && FLeftButtonDown && !DropDownListMode) {
    StartDragIfFar(aX, aY);
    return;
  }
  TPCustomDrawGrid::MouseMove(aShift, aX, aY);
  const TCellCoord cell = CellAtPoint(aX, aY);
  if (DropDownListMode) {
    // In a drop-down list the selection follows the pointer without a button pressed.
    if (cell.Row >= 1 && cell.Row < RowCount() && cell.Row != Row()) SetRow(cell.Row);
    return;
  }
  StartDragIfFar(aX, aY);
  if (!(cell == FHotCell)) {
    const TCellCoord old = FHotCell;
    FHotCell = cell;
    viewport()->unsetCursor();
    // Both cells need painting: the old one loses its hover look, the new one gains it and may set
    // the hand cursor again. At first there is no old cell to repaint.
    if (old.Col >= 0) RepaintCell(old.Col, old.Row);
    RepaintCell(cell.Col, cell.Row);
  }
}

void TGridMain::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TPCustomDrawGrid::MouseUp(aButton, aShift, aX, aY);
  FDragArmed = false;
  if (DropDownListMode) {
    // A drop-down list takes a single click as the choice, so the double-click handler is called
    // on release.
    if (OnRowsDblClick) OnRowsDblClick(this);
    return;
  }
  const TCellCoord cell = CellAtPoint(aX, aY);
  if (cell.Row == 0) {
    if (aButton == TMouseButton::mbRight)
      PopupHeaderMenu(aX, aY);
    else if (aButton == TMouseButton::mbLeft)
      HeaderClick(cell.Col);
  } else if (cell.Row > 0) {
    if (aButton == TMouseButton::mbRight)
      PopupActionsMenu(aX, aY);
    else if (aButton == TMouseButton::mbLeft)
      CellClick(cell.Col, cell.Row);
  }
  FLeftButtonDown = false;
}

void TGridMain::HeaderClick(int col) {
  if (!FGridData) {
    AskForGridData();
    return;
  }
  // The flag is taken and cleared in one go, so it swallows exactly one click, also when a build
  // in progress would have stopped that click anyway.
  const bool ignore = FIgnoreNextHeaderClick;
  FIgnoreNextHeaderClick = false;
  if ((FModel && FModel->Building) || ignore) return;
  bool sorted = false;
  if (col == 0 && SelectColumnShown) {
    // With anything marked, a click on the header box clears the marks; only with none does it
    // mark all rows.
    if (FModel && FModel->HasSelection())
      DeselectAll();
    else
      SelectAll();
  } else if (IGridColumn* column = GetColumnAt(col)) {
    if (!(FManager && FManager->ForbidsSorting())) {
      FGridData->ToggleSort(column);
      sorted = true;
    }
  }
  // Sorting puts rows of other heights at the same control positions, so the heights are set again
  // before the view is moved.
  ApplyRowHeights();
  if (sorted)
    ShowFirstRowOnTop();
  else
    GoToCurrentRow();
}

void TGridMain::ShowFirstRowOnTop() {
  // A row being edited stays current wherever the sort put it.
  if (FGridData && FGridData->GetRowCount() > 0 && !(FModel && FModel->IsEditingRow()))
    SetCurrentGridRow(FGridData->GetRow(0));
  // The keyboard's row is the highlighted one, and the view starts at the first row.
  GoToCurrentRow();
  // The first scrollable row is the one after the fixed rows. While a row is edited the view is
  // left where the edited row is.
  if (!(FModel && FModel->IsEditingRow()) && RowCount() > FixedRows()) SetTopRow(FixedRows());
  viewport()->update();
}

// The header box is painted again as well, since it shows whether none, some or all rows are
// marked.
void TGridMain::ToggleMarkAndRepaint() {
  ToggleCurrentMark();
  RepaintCell(0, 0);
  RepaintRow(Row());
}

void TGridMain::CellClick(int col, int row) {
  if (!FGridData) {
    AskForGridData();
    return;
  }
  if (FModel && FModel->Building) return;
  HideBalloonHint(FBalloon);
  // The row is made current first because the toggle works on the link's act row.
  if (col == 0 && SelectColumnShown && row >= 1) {
    SelectRowAt(row);
    ToggleMarkAndRepaint();
  }
  IGridRow* act = FModel ? FModel->GetActGridRow() : FCurrentRow;
  if (!act) return;
  IGridColumn* column = GetColumnAt(col);
  if (FManager) FManager->SetActColumn(column);
  if (column && column->HasActions()) PopupColumnActions(col, row);
  ShowCellBalloon(col, row);
}

// The caller has to make sure that the column exists and has actions, as CellClick does. The menu
// is emptied and filled on each call, since it serves all columns.
void TGridMain::PopupColumnActions(int col, int row) {
  IGridColumn* column = GetColumnAt(col);
  FColumnActionsMenu->clear();
  for (TOptionAction* action : *column->GetActions()) {
    const QString caption = FManager ? FManager->GetActionCaption(action) : QString();
    QAction* item = FColumnActionsMenu->addAction(caption);
    QObject::connect(item, &QAction::triggered, FColumnActionsMenu.get(), [this, action] {
      GuardEventHandler([&] {
        if (FManager) FManager->RunColumnAction(action);
      });
    });
  }
  const TRect cell = GetCellBounds(col, row);
  // Painting the hovered cell has set the hand cursor. It is taken off before the menu opens and
  // again after it closes, as a repaint in between may have set it anew.
  viewport()->unsetCursor();
  ExecPopupMenu(FColumnActionsMenu.get(), viewport()->mapToGlobal(QPoint(cell.Left, cell.Bottom)));
  viewport()->unsetCursor();
}

// Only values with an extension show a balloon, under the middle of the cell. It is kept in
// FBalloon so that the next cell click or the destructor can hide it.
void TGridMain::ShowCellBalloon(int col, int row) {
  TDataDstAbs* value = GetCellValue(col, row);
  if (!value || !value->GetExtension()) return;
  const TRect cell = GetCellBounds(col, row);
  FBalloon =
      ShowBalloonHint(viewport()->mapToGlobal(QPoint((cell.Left + cell.Right) / 2, cell.Bottom)),
                      value->GetExtensionDisplayText(), 5000);
}

void TGridMain::PopupActionsMenu(int x, int y) {
  const TCellCoord cell = CellAtPoint(x, y);
  // The row under the pointer becomes current even when no menu follows, and the menu's actions
  // then apply to it.
  if (GetGridRowAt(cell.Row)) SelectRowAt(cell.Row);
  if (PopupsOff || !FActionsMenu) return;
  FActionsMenu->SetOptionManager(FManager);
  FActionsMenu->PopupAt(viewport()->mapToGlobal(QPoint(x, y)));
}

void TGridMain::FillHeaderMenu(int col) {
  FHeaderMenu->clear();
  // An item added with a null function is plain text that does nothing when chosen. The shortcuts
  // given here are the combinations HandleShortcut answers to.
  auto add = [this](const QString& caption, std::function<void()> run,
                    const QKeySequence& shortcut = QKeySequence()) {
    QAction* item = FHeaderMenu->addAction(caption);
    if (!shortcut.isEmpty()) {
      item->setShortcut(shortcut);
      item->setShortcutVisibleInContextMenu(true);
    }
    if (run)
      QObject::connect(item, &QAction::triggered, FHeaderMenu.get(),
                       [run] { GuardEventHandler(run); });
  };
  if (col == 0 && SelectColumnShown) {
    add(
        QStringLiteral("Zaznacz wszystkie"), [this] { SelectAll(); },
        QKeySequence(QStringLiteral("Ctrl+A")));
    add(
        QStringLiteral("Odznacz wszystkie"), [this] { DeselectAll(); },
        QKeySequence(QStringLiteral("Shift+Ctrl+A")));
    add(
        QStringLiteral("Odwróć zaznaczenie"), [this] { InvertSelection(); },
        QKeySequence(QStringLiteral("Shift+Ctrl+X")));
    return;
  }
  if (!GetColumnAt(col)) return;
  const bool sorting = !(FManager && FManager->ForbidsSorting());
  const bool settings = !(FManager && FManager->ForbidsColumnSettings());
  // Sorting from the menu goes through HeaderClick, so it also sets row heights and shows the
  // first row like a click does.
  if (sorting) add(QStringLiteral("Sortuj"), [this, col] { HeaderClick(col); });
  if (settings) {
    add(QStringLiteral("Ukryj kolumnę"), [this] { HideCurrentColumn(); });
    add(QStringLiteral("Menadżer kolumn"), [this] { ShowColumnManager(); });
    add(QStringLiteral("Przywróć domyślne"), [this] { RestoreDefaultColumns(); });
  }
  if (!sorting && !settings)
    add(QStringLiteral("Brak możliwości sortowania oraz ustawiania kolumn"), nullptr);
}

void TGridMain::PopupHeaderMenu(int x, int y) {
  // The menu stays empty to the right of the last column, and then none is opened.
  FillHeaderMenu(CellAtPoint(x, y).Col);
  if (FHeaderMenu->isEmpty()) return;
  // A header click that follows the menu's sort must not count as a resize's release.
  FIgnoreNextHeaderClick = false;
  ExecPopupMenu(FHeaderMenu.get(), viewport()->mapToGlobal(QPoint(x, y)));
}

void TGridMain::DblClick() {
  TPCustomDrawGrid::DblClick();
  // The double click brings no position of its own, so the point of the last press is used.
  const TCellCoord cell = CellAtPoint(FPressPoint.x(), FPressPoint.y());
  if (cell.Col == 0 && SelectColumnShown && cell.Row >= 1) {
    ToggleMarkAndRepaint();
  } else if (cell.Row == 0 && !DropDownListMode) {
    if (OnHeaderDblClick) OnHeaderDblClick(this);
  } else if (OnRowsDblClick) {
    OnRowsDblClick(this);
  }
}

// --- dropping -----------------------------------------------------------------------------------

bool TGridMain::DragOverAccepts(TOptionDragObject* object) const {
  // When both option ids are 0 a drop is accepted, also from this grid itself. Otherwise it must
  // come from another manager with the same id: 7 onto 7 from a different manager passes, 7 onto 7
  // from the same one does not, nor does 7 onto 0.
  if (!object || !object->SourceManager) return false;
  const qint64 own = FManager ? FManager->GetOptionId() : 0;
  const qint64 source = object->SourceManager->GetOptionId();
  if (source == 0 && own == 0) return true;
  return object->SourceManager != FManager && source == own;
}

// Moves a row within the manager it came from; an object from another manager changes nothing.
// Only the first dragged row is moved, even if several were carried.
void TGridMain::DropRows(TOptionDragObject* object, int x, int y) {
  if (!object || object->SourceManager != FManager || !FModel || !FGridData) return;
  if (!FModel->GetActRow() || object->Rows.isEmpty()) return;
  IGridRow* dragged = FGridData->FindGridRow(object->Rows.first());
  if (!dragged) return;
  const TCellCoord cell = CellAtPoint(x, y);
  const bool onData = cell.Row >= 1 && GetGridRowAt(cell.Row);
  // The link takes data positions. In a grid of 5 rows a drop on control row 3 moves to position
  // 2, and one on the header or below the rows moves to the last position, 4.
  FModel->MoveRow(dragged, onData ? cell.Row - 1 : FGridData->GetRowCount() - 1);
  viewport()->update();
}

// --- column settings ----------------------------------------------------------------------------

TJsonValue* TGridMain::GetGridSettingsJson() {
  // Looked up anew on each call, so the settings used are those the manager holds now. The result
  // is null without a manager.
  FGridSettings = FManager ? FManager->FindGridSettings() : nullptr;
  return FGridSettings;
}

// Creates the settings if they are missing, but only where the user may change columns. The result
// can still be null, and callers that write lists check for that.
TJsonValue* TGridMain::EditedGridSettings() {
  if (FManager && !FManager->ForbidsColumnSettings()) FManager->EnsureGridSettings();
  return GetGridSettingsJson();
}

void TGridMain::SelectColumns() {
  // The user's column settings and a choice list's describing columns came with the grid data
  // (its view filter applied them); only the fields the user may not see leave here.
  if (FGridData) DropHiddenColumns(FGridData);
}

// Prefers the qualified name unless the plain one is longer and contains it. With qualified
// "client.name" and plain "order.client.name" the plain one is stored. With "name" and "name_2"
// the column list gets "name", as the plain one has no dot, while hiding uses "name_2".
QString TGridMain::StoredColumnName(IGridColumn* column, bool forColumnList) {
  auto* own = dynamic_cast<TGridColumnAbs*>(column);
  const QString full =
      own && !own->GetQualifiedName().isEmpty() ? own->GetQualifiedName() : column->Name;
  const QString& name = column->Name;
  if (name.contains(full) && name != full &&
      (!forColumnList || (name.size() > full.size() && name.contains(QLatin1Char('.')))))
    return name;
  return full;
}

void TGridMain::SaveColumnList() {
  TJsonValue* settings = EditedGridSettings();
  if (!settings || !FGridData) return;
  // The list is emptied and written whole, because its order is the order of the columns.
  TJsonValue* list = ClearArrayMember(settings, QStringLiteral("column_list"));
  TGridColumnList* columns = FGridData->GetColumnList();
  for (int i = 0; i < columns->GetCount(); ++i)
    AddStringItem(list, StoredColumnName(columns->GetColumn(i), true));
}

void TGridMain::HideColumn(int col) {
  TJsonValue* settings = EditedGridSettings();
  IGridColumn* column = GetColumnAt(col);
  if (!settings || !column) return;
  HideColumnInSettings(settings, StoredColumnName(column, false));
  // The column's filter goes with it, since its editor will no longer be there to change it.
  if (FModel) FModel->ClearColumnFilter(column->Name);
}

void TGridMain::HideCurrentColumn() {
  TWaitCursor wait;
  HideColumn(Col());
  ClearFilterAndReload();
}

// Empties the lists of chosen, added and removed columns and of widths, then reloads, so the
// columns come back without the user's changes.
void TGridMain::RestoreDefaultColumns() {
  TJsonValue* settings = EditedGridSettings();
  if (!settings) return;
  TWaitCursor wait;
  for (const char* key :
       {"column_list", "column_list_to_add", "column_list_to_remove", "column_list_width"})
    ClearArrayMember(settings, QLatin1String(key));
  ClearFilterAndReload();
  TJsonValue* list = settings->FindChild(QStringLiteral("column_list"));
  // If the reload left the list empty, the columns now shown are written into it.
  if (!list || list->Count() == 0) SaveColumnList();
}

void TGridMain::ShowColumnManager() {
  TJsonValue* settings = EditedGridSettings();
  if (!settings) return;
  TJsonValue* list = EnsureArrayMember(settings, QStringLiteral("column_list"));
  // An empty list is filled with the columns now shown, so the chooser starts from what the user
  // sees.
  if (list->Count() == 0) SaveColumnList();
  std::unique_ptr<TJsonValue> tree = BuildColumnTree(this);
  TTreeViewToListManage chooser(this, QStringLiteral("Wybrane kolumny"),
                                QStringLiteral("Dostępne kolumny"),
                                FManager ? FManager->GetOptionTitle() : QString(),
                                FManager ? FManager->GetOptionName() : QString());
  chooser.ShowChooser(tree.get(), settings);
  // The chooser edits the settings in place; they are saved only if something changed.
  if (chooser.Changed() && FManager) FManager->SaveBrowseSettings();
}

// --- the sum row --------------------------------------------------------------------------------

TGridSummary::TGridSummary(TPComponent* owner) : TPCustomDrawGrid(owner) {
  FValueCanvas = std::make_unique<TValueCanvas>(&Canvas());
  SetGradientEndColor(0xDCDCDC);
  SetColCount(2);
  SetFixedCols(1);
  SetColCount(1);
  SetRowCount(1);
  SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  SetOptions(goVertLines | goColSizing | goRowMoving | goColMoving | goThumbTracking);
  SetScrollBars(TScrollStyle::ssHorizontal);
  SetBorderStyle(TGridBorderStyle::bsNone);
  // The sums cannot take the keyboard focus, so keys stay with the main grid.
  setFocusPolicy(Qt::NoFocus);
  // Columns grown wider than the row bring the scroll bar: the row grows by its height.
  QObject::connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] {
    // Without sum rows the grid is hidden and has no height to correct.
    if (FSumData && FSumData->GetRowCount() > 0) GuardEventHandler([this] { UpdateHeight(); });
  });
}

TGridSummary::~TGridSummary() = default;

IGridRow* TGridSummary::FindSumRow(qint64 rowId) const {
  if (!FSumData) return nullptr;
  for (IGridRow* gridRow : FSumData->GetRows())
    if (gridRow->GetRowId() == rowId) return gridRow;
  return nullptr;
}

// Rebuilds the sums from scratch: it copies the main grid's columns, then adds one row for the
// marked lines, if there are any, and one for all lines. Nothing happens while the link clears its
// rows, which would otherwise start a new sum for each step, or for kind 2.
void TGridSummary::Refresh(TGridModelLink* model, IGridOptionManager* manager) {
  if ((model && model->ClearingRows) || (manager && manager->GetKind() == 2)) return;
  FSumsAll = manager && manager->SumsAll();
  TGridData* source = FMainGrid ? FMainGrid->GetGridData() : nullptr;
  FSumData.reset();
  if (source) {
    FSumData = std::make_unique<TGridData>();
    // The sum rows exist only here, so the list must delete them along with the data.
    FSumData->GetRows().SetOwnsObjects(true);
    TGridColumnList* columns = source->GetColumnList();
    for (int i = 0; i < columns->GetCount(); ++i) {
      // The columns are cloned so that moving or changing them here does not touch the main
      // grid's. The name is set again on the clone because rows and columns are matched by name
      // further down.
      std::unique_ptr<IGridColumn> clone = columns->GetColumn(i)->CloneColumn();
      clone->ColumnType = 6;
      clone->Name = columns->GetColumn(i)->Name;
      FSumData->AddColumn(std::move(clone));
    }
    FSumData->RebuildDisplayColumns();
    if (source->HasCountableColumn() || FSumsAll) {
      // The row id tells the sums apart: 1 is the sum of the marked lines and 0 that of all lines.
      // DrawCell picks its colours by it.
      auto addSum = [&](qint64 rowId, bool markedOnly) {
        IGridRow* sum = FSumData->AddEmptyRow();
        sum->SetRowId(rowId);
        sum->CreateColumnValues(FSumData->GetColumnList());
        // The summed columns, each with the values it adds up, gathered row by row.
        struct TSummed {
          IGridColumn* column;
          TDataDstAbs* target;
          QList<TDataDstAbs*> values;
        };
        std::vector<TSummed> summed;
        TGridColumnList* sumColumns = FSumData->GetColumnList();
        for (int c = 0; c < sumColumns->GetCount(); ++c) {
          IGridColumn* column = sumColumns->GetColumn(c);
          const bool countable = column->Definition && column->Definition->IsCountable();
          if (!countable && !(FSumsAll && IsSummableColumn(column))) continue;
          if (TDataDstAbs* target = sum->GetValueForColumn(column)) {
            summed.push_back(TSummed{column, target, {}});
            summed.back().values.reserve(kAddedAtOnce);
          }
        }
        if (summed.empty()) return;
        // Every line was summed when the columns were measured, and none changed since: those
        // sums, added to the empty ones as a sum of one value.
        if (!markedOnly) {
          std::vector<IGridColumn*> named;
          for (const TSummed& column : summed)
            named.push_back(source->GetColumnList()->FindByName(column.column->Name));
          const std::vector<TDataDstAbs*> measured = source->MeasuredSumsOf(named);
          // Fewer results than columns means that not all sums were measured; then the rows are
          // added up one by one below.
          if (measured.size() == summed.size()) {
            for (size_t c = 0; c < summed.size(); ++c)
              summed[c].target->AddValues({measured[c]}, false, false);
            return;
          }
        }
        // The rows' display columns of the names, read by a reader per column list, which sums
        // rows kept as text without making their values. Adding in parts sums as one by one;
        // the values gathered go before the reader's stand-ins are used again.
        std::unique_ptr<TColumnValueReader> reader;
        TGridColumnList* readerColumns = nullptr;
        auto addGathered = [&] {
          for (TSummed& column : summed) {
            column.target->AddValues(column.values, false, false);
            column.values.clear();
          }
          if (reader) reader->Recycle();
        };
        qsizetype gathered = 0;
        for (IGridRow* row : source->GetRows()) {
          if (markedOnly && !row->IsSelected()) continue;
          TTableRowDstAbs* tableRow = row->GetRow();
          // A summary line already contains the values of other lines, and adding it would count
          // them twice.
          if (tableRow && tableRow->HasRowInfo() && tableRow->GetRowInfo()->IsSummary()) continue;
          TGridColumnList* rowColumns = row->GetColumns();
          // A reader is bound to one column list, so rows with another list need a new one. What
          // was gathered is added first, since those values may belong to the old reader.
          if (!reader || rowColumns != readerColumns) {
            addGathered();
            readerColumns = rowColumns;
            std::vector<IGridColumn*> named;
            for (const TSummed& column : summed)
              named.push_back(rowColumns ? rowColumns->FindByName(column.column->Name) : nullptr);
            reader = std::make_unique<TColumnValueReader>(std::move(named));
          }
          reader->Take(row);
          for (size_t c = 0; c < summed.size(); ++c) {
            TDataDstAbs* value = reader->ValueOf(c);
            // Where the reader has nothing for a column, the row itself is asked by name.
            if (!value) value = row->FindValueByName(summed[c].column->Name);
            if (value) summed[c].values.append(value);
          }
          // Limits how many values are held at a time. With 600 rows they are added after row 256
          // and row 512, and the last 88 by the call after the loop.
          if (++gathered % kAddedAtOnce == 0) addGathered();
        }
        addGathered();
      };
      // The marked sum is added first and so stands above the total.
      if (model ? model->HasSelection() : false) addSum(1, true);
      addSum(0, false);
    }
  }
  // The control keeps one row even without sums; UpdateHeight then hides it.
  SetRowCount(FSumData ? std::max(1, FSumData->GetRowCount()) : 1);
  UpdateHeight();
  viewport()->update();
}

void TGridSummary::UpdateHeight() {
  const int rows = FSumData ? FSumData->GetRowCount() : 0;
  if (rows == 0) {
    setVisible(false);
    return;
  }
  int height = 0;
  for (IGridRow* gridRow : FSumData->GetRows()) height += gridRow->Height;
  if (HasOption(goHorzLines)) height += rows * GridLineWidth() + GridLineWidth();
  // The scroll bar shows once the columns are wider than the row, also while the row is still
  // hidden: its height is kept below the sums, never over them.
  const QScrollBar* bar = horizontalScrollBar();
  if (horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum())
    height += bar->sizeHint().height();
  for (int i = 0; i < rows; ++i) SetRowHeights(i, FSumData->GetRow(i)->Height);
  // Read before the new height is set, so the handler is told only about a real change.
  const int before = this->height();
  setFixedHeight(height);
  setVisible(true);
  // Shown already, the row says nothing by showing: its panel must place it again.
  if (height != before && OnHeightChanged) OnHeightChanged(this);
}

void TGridSummary::SyncColumns(bool forced) {
  if (!FMainGrid) return;
  const bool changed = ColCount() != FMainGrid->ColCount();
  if (changed) {
    SetColCount(FMainGrid->ColCount());
    // The fixed columns must stay fewer than all columns, so they are copied only when that holds.
    if (FMainGrid->FixedCols() < ColCount()) SetFixedCols(FMainGrid->FixedCols());
  }
  if (changed || forced) CopyColumnWidths();
}

void TGridSummary::CopyColumnWidths() {
  if (!FMainGrid) return;
  // The two grids may differ in columns for a moment while one is being updated; only those both
  // have are copied.
  const int count = std::min(ColCount(), FMainGrid->ColCount());
  for (int i = 0; i < count; ++i) SetColWidths(i, FMainGrid->GetColWidths(i));
}

// Fills with the ordinary row colour, so that no cell of the sums looks selected.
void TGridSummary::PaintCellHighlight(const TRect& aRect, TGridDrawState, int, int) {
  Canvas().GetBrush() = TPBrush{Theme()->GetRowColor(), TBrushStyle::bsSolid};
  Canvas().FillRect(aRect);
}

void TGridSummary::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState) {
  IGridRow* sum = FSumData ? FSumData->GetRow(aRow) : nullptr;
  const bool marked = sum && sum->GetRowId() == 1;
  TColor background = Theme()->GetRowColor();
  if (marked)
    background = Active() ? Theme()->GetMarkedRowColor()
                          : static_cast<TColor>(DarkenColor(Theme()->GetMarkedRowColor(), 20));
  Canvas().GetBrush() = TPBrush{background, TBrushStyle::bsSolid};
  TRect fill = aRect;
  // One pixel more covers the line between the cells, so the row's background runs through.
  if (HasOption(goFixedVertLines)) fill.Right += 1;
  Canvas().FillRect(fill);
  const int fixed = FMainGrid ? FMainGrid->SelectColumnCount() : 0;
  IGridColumn* column =
      FSumData && aCol >= fixed ? FSumData->GetColumnList()->GetColumn(aCol - fixed) : nullptr;
  if (!sum || !column) return;
  const bool countable = column->Definition && column->Definition->IsCountable();
  // Columns that are not added up stay blank. With FSumsAll set every column goes on, and one
  // without a value gets a grey box below.
  if (!countable && !FSumsAll) return;
  const TRect inner = Shrunk(aRect, 2);
  TDataDstAbs* value = sum->GetValueForColumn(column);
  if (!value) {
    Canvas().GetBrush() = TPBrush{0xC0C0C0, TBrushStyle::bsSolid};
    Canvas().FillRect(inner);
    return;
  }
  Canvas().GetBrush().Style = TBrushStyle::bsClear;
  Canvas().GetFont().Color = marked ? Theme()->GetTextColor() : Theme()->GetSummaryTextColor();
  value->PaintCell(ToQRect(inner), FValueCanvas.get());
}

void TGridSummary::ColumnMoved(int aFrom, int aTo) {
  // DrawCell finds a column by its position, so the data's columns must follow the control's move,
  // less the main grid's select column.
  TPCustomDrawGrid::ColumnMoved(aFrom, aTo);
  const int fixed = FMainGrid ? FMainGrid->SelectColumnCount() : 0;
  if (FSumData && aFrom >= fixed && aTo >= fixed)
    FSumData->GetColumnList()->Move(aFrom - fixed, aTo - fixed);
}

void TGridSummary::TopLeftChanged() {
  TPCustomDrawGrid::TopLeftChanged();
  // The counterpart of the main grid's method: scrolling the sums scrolls the rows, and the
  // comparison stops the two from calling each other without end.
  if (FMainGrid && FMainGrid->LeftCol() != LeftCol() && LeftCol() < FMainGrid->ColCount())
    FMainGrid->SetLeftCol(LeftCol());
}
