/*
 * Shows a hierarchical model in a draw grid: grid row 0 is the header, and a grid row less
 * FixedRows() is the model's data row. ReloadModel refreshes the model's lists, RebuildModel lays
 * them out and sets the columns, and UpdateRows carries row count and band rows into the grid. A
 * press on a band runs from MouseDown to ToggleMasterRow, which changes the model and then updates
 * the rows. Selecting a cell passes its row to the detail model. Two listeners and TopLeftChanged
 * keep header height, current row and scrolling in step with a grid beside it.
 */
#include "views/HierarchicalGrid.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <vector>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableRow.h"
#include "drawing/Colors.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "ui/UITheme.h"
#include "views/GridLook.h"

namespace {

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

// The grid options of the hierarchical grid: FixedVertLines, VertLines, ColSizing, ColMoving,
// Tabs, RowSelect, ThumbTracking, FixedRowClick and FixedHotTrack.
constexpr TGridOptions kHierarchicalOptions = goFixedVertLines | goVertLines | goColSizing |
                                              goColMoving | goTabs | goRowSelect | goThumbTracking |
                                              goFixedRowClick | goFixedHotTrack;
// Stops the build when the combined bits change, so adding or dropping an option above means
// updating this constant too.
static_assert(kHierarchicalOptions == 0x35A85);

}  // namespace

void TSchedulerViewChangedListener::ViewChanged(TCustomGridDst* grid) {
  FGrid->SyncHeaderHeight(grid);
}

// The row arrives without fixed rows, so they are added back: data row 0 becomes grid row 1. The
// column is ignored, since this grid selects whole rows.
void TSchedulerActCellChangedListener::ActCellChanged(int dataRow, int) {
  FGrid->SetRowQuiet(dataRow + FGrid->FixedRows());
}

TCustomHierarchicalGridDst::TCustomHierarchicalGridDst(TPComponent* owner)
    : TCustomDrawGridDst(owner),
      FMasterCaptionFields(PMake<TRelatedRowList>()),
      FDetailColumnFields(PMake<TRelatedRowList>()),
      FModel(THierarchicalModel::CreateModel()),
      FValueCanvas(std::make_unique<TValueCanvas>(&Canvas())) {
  FMasterCaptionFields->SetOwnsObjects(false);
  FDetailColumnFields->SetOwnsObjects(false);
  SetFixedRows(1);
  SetFixedCols(0);
  SetDefaultRowHeight(45);
  PaintDefaults = false;
  // Inside a constructor an override in a derived class is not reached yet, so the call names the
  // version that runs. A derived class with its own ConfigureGrid has to call it itself.
  TCustomHierarchicalGridDst::ConfigureGrid();
}

// Defined here rather than in the header, where TRelatedRowList and TValueCanvas are only
// declared: the unique_ptr members need the complete types to delete them.
TCustomHierarchicalGridDst::~TCustomHierarchicalGridDst() = default;

void TCustomHierarchicalGridDst::ConfigureGrid() {
  SetRowHeights(0, 32);
  SetOptions(kHierarchicalOptions);
}

// Refreshes the lists only. RebuildModel has to follow, because row count and band positions still
// describe the previous lists until then.
void TCustomHierarchicalGridDst::ReloadModel() { FModel->Reload(); }

// The detail fields decide the column count when there are any: 3 fields and no fixed columns give
// 3 columns. Otherwise the first group's columns are counted, and with none of those the present
// count stays.
void TCustomHierarchicalGridDst::RebuildModel() {
  FModel->Rebuild();
  UpdateRows();
  if (FDetailColumnFields->Count() > 0) {
    SetColCount(FixedCols() + FDetailColumnFields->Count());
    return;
  }
  TGridGroups* groups = FModel->GetGroups();
  const int columns = groups ? groups->GetFirstGroupColumnCount() : 0;
  if (columns > 0) SetColCount(FixedCols() + columns);
}

void TCustomHierarchicalGridDst::UpdateRows() {
  const int rows = static_cast<int>(FModel->GetRowCount()) + FixedRows();
  if (rows != RowCount()) SetRowCount(rows);
  SpanningRows.clear();
  // BandRows holds grid rows, header included, so they go in unchanged. A slot without a band
  // holds -1 and is skipped.
  for (qint64 band : FModel->BandRows())
    if (band >= 0) SpanningRows.push_back(band);
  RepaintWholeGrid();
}

// SetRow may lead to SelectCell and so to SetDetailActRow. The detail model still gets its new
// current row; only this model's listeners stay silent. The former flag is put back rather than
// cleared, so a call made while already suppressed does not end the outer suppression, and an
// exception restores it as well.
void TCustomHierarchicalGridDst::SetRowQuiet(int row) {
  const bool was = FModel->IsSuppressed();
  FModel->SetSuppressed(true);
  try {
    SetRow(row);
  } catch (...) {
    FModel->SetSuppressed(was);
    throw;
  }
  FModel->SetSuppressed(was);
}

// Each fixed row of the other grid counts with its line: rows of 20 and 24 with a line width of 1
// give 21 + 25 = 46 for the single header row here.
void TCustomHierarchicalGridDst::SyncHeaderHeight(TCustomGridDst* grid) {
  if (!grid) return;
  int height = 0;
  for (int i = 0; i < grid->FixedRows(); ++i)
    height += grid->GetRowHeights(i) + grid->GridLineWidth();
  SetRowHeights(0, height);
}

QString TCustomHierarchicalGridDst::GetMasterCaption(TTableRowDstAbs* row) const {
  if (!row) return QStringLiteral("Pozostałe");
  QString caption;
  for (TFieldDstAbs* field : *FMasterCaptionFields) {
    TDataDstAbs* value = row->FindValueOfField(field);
    // A missing value still adds its three blanks, so the caption ends in blanks whenever there is
    // a caption field.
    caption += (value ? value->GetString() : QString()) + QStringLiteral("   ");
  }
  return caption;
}

// Created on first request and owned by the grid. The caller gets a plain pointer that is valid
// only as long as this grid lives.
TViewChangedListener* TCustomHierarchicalGridDst::GetViewChangedListener() {
  if (!FViewChangedListener) FViewChangedListener = PMake<TSchedulerViewChangedListener>(this);
  return FViewChangedListener.get();
}

TActCellChangedListener* TCustomHierarchicalGridDst::GetActCellChangedListener() {
  if (!FActCellChangedListener)
    FActCellChangedListener = PMake<TSchedulerActCellChangedListener>(this);
  return FActCellChangedListener.get();
}

// SetRowState already rebuilds the model and tells its listeners, so these hear of the change
// before UpdateRows has resized the grid. For the "Pozostałe" band rowData.Row is null, and the
// master model's current row is left alone.
void TCustomHierarchicalGridDst::ToggleMasterRow(int masterIndex, const TRowData& rowData) {
  TDataBaseModelDst* masters = FModel->GetMasterModel();
  if (FModel->GetRowState(masterIndex) == rsExpanded) {
    FModel->SetRowState(masterIndex, rsCollapsed);
    // Collapsing clears the current master only if it is this one; closing another band does not
    // disturb it.
    if (masters && rowData.Row && masters->GetActRow() == rowData.Row) masters->SetActRow(nullptr);
  } else {
    FModel->SetRowState(masterIndex, rsExpanded);
    if (masters && rowData.Row) masters->SetActRow(rowData.Row);
  }
  UpdateRows();
}

// Null means either that there are no detail fields at all or that the column lies outside them.
// PaintValue and DrawCell tell the two apart by the field count.
TFieldDstAbs* TCustomHierarchicalGridDst::ColumnField(int aCol) const {
  const int index = aCol - FixedCols();
  if (index < 0 || index >= FDetailColumnFields->Count()) return nullptr;
  return FDetailColumnFields->GetField(index);
}

// Without a row, as on the "Pozostałe" band, nothing is painted. A field or column without a value
// leaves the cell with just its background.
void TCustomHierarchicalGridDst::PaintValue(int aCol, const TRowData& data, const TRect& inner) {
  if (!data.Row) return;
  TDataDstAbs* value = nullptr;
  if (TFieldDstAbs* field = ColumnField(aCol)) {
    value = data.Row->FindValueOfField(field);
  } else if (FDetailColumnFields->Count() == 0 && data.GridData) {
    // Without detail fields the group's own columns are shown.
    TGridColumnList* columns = data.GridData->GetColumnList();
    const int index = aCol - FixedCols();
    IGridRow* line = data.GridData->FindGridRow(data.Row);
    if (line && columns && index >= 0 && index < columns->GetCount())
      value = line->GetValueForColumn(columns->GetColumn(index));
  }
  if (value) value->PaintCell(ToQRect(inner), FValueCanvas.get());
}

// Background first, then frame or grid line, then the content over it. Row 0 takes the header
// branch at the end; any other row is painted from the model and returns early.
void TCustomHierarchicalGridDst::DrawCell(int aCol, int aRow, const TRect& aRect,
                                          TGridDrawState aState) {
  TCustomDrawGridDst::DrawCell(aCol, aRow, aRect, aState);
  TPCanvas& canvas = Canvas();
  const TRect inner = Shrunk(aRect, 2);
  canvas.GetFont().Color = Theme()->GetTextColor();
  canvas.GetFont().Style = 0;
  TFieldDstAbs* field = ColumnField(aCol);
  const int line = GridLineWidth();
  if (aRow != 0) {
    const TRowData data = FModel->GetRowData(aRow - FixedRows());
    canvas.GetPen() = TPPen{canvas.GetPen().Color, 1};
    if (aState & gdSelected) {
      // The gradient reaches one grid line further right than the cell, so the selection runs on
      // across the column lines as one bar. The side frames are drawn only in the first and last
      // column for the same reason.
      Gradient(canvas, TRect{aRect.Left, aRect.Top, aRect.Right + line, aRect.Bottom},
               Theme()->GetActRowGradientTop(), Theme()->GetActRowGradientBottom());
      canvas.GetPen() = TPPen{Theme()->GetActRowFrameColor(), 1};
      DrawLine(canvas, aRect.Left, aRect.Top, aRect.Right, aRect.Top);
      DrawLine(canvas, aRect.Left, aRect.Bottom - 1, aRect.Right, aRect.Bottom - 1);
      if (aCol == 0) DrawLine(canvas, aRect.Left, aRect.Top, aRect.Left, aRect.Bottom);
      if (aCol == ColCount() - 1)
        DrawLine(canvas, aRect.Right - 1, aRect.Top, aRect.Right - 1, aRect.Bottom);
    } else {
      // Stripes follow the grid row, not the position inside a group: rows 1, 3 and 5 get the row
      // color, rows 2 and 4 the even one.
      canvas.GetBrush() =
          TPBrush{aRow % 2 == 1 ? Theme()->GetRowColor() : Theme()->GetEvenRowColor(),
                  TBrushStyle::bsSolid};
      canvas.FillRect(aRect);
      if (HasOption(goVertLines)) {
        canvas.GetPen() = TPPen{Theme()->GetGridLineColor(), line};
        DrawLine(canvas, aRect.Right - 1, aRect.Top, aRect.Right - 1, aRect.Bottom);
      }
    }
    canvas.GetBrush().Style = TBrushStyle::bsClear;
    PaintValue(aCol, data, inner);
    return;
  }
  TColor top = Theme()->GetHeaderGradientLight(), bottom = Theme()->GetHeaderGradientDark();
  // Pressed is tested first, so a header that is both pressed and hot shows the swapped gradient.
  if (aState & gdPressed) {
    std::swap(top, bottom);
  } else if (aState & gdHotTrack) {
    top = Theme()->GetHotHeaderGradientTop();
    bottom = Theme()->GetHotHeaderGradientBottom();
  }
  Gradient(canvas, aRect, top, bottom);
  if (HasOption(goVertLines) || HasOption(goFixedVertLines)) {
    canvas.GetPen() = TPPen{Theme()->GetGridLineColor(), line};
    DrawLine(canvas, aRect.Right - 1, aRect.Top, aRect.Right - 1, aRect.Bottom);
  }
  QString title;
  if (field && field->GetFieldDefinition()) {
    // The title has to come from the same source as the values in PaintValue: the detail field if
    // there is one, else the column of the first group.
    title = field->GetFieldDefinition()->GetTitle();
  } else if (FDetailColumnFields->Count() == 0) {
    TGridGroups* groups = FModel->GetGroups();
    TGridDataAbs* first = groups && groups->Count() > 0 ? groups->GetGridData(0) : nullptr;
    TGridColumnList* columns = first ? first->GetColumnList() : nullptr;
    const int index = aCol - FixedCols();
    if (columns && index >= 0 && index < columns->GetCount())
      title = columns->GetColumn(index)->GetCaption();
  }
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  canvas.DrawText(inner, title, THorizontalAlign::haCenter, TVerticalAlign::vaCenter);
}

// Paints a band across the whole of aRect, with marker and caption in one text. A null row in the
// data yields the "Pozostałe" caption.
void TCustomHierarchicalGridDst::DrawCellOverlay(int aRow, const TRect& aRect,
                                                 TGridDrawState aState) {
  TCustomDrawGridDst::DrawCellOverlay(aRow, aRect, aState);
  TPCanvas& canvas = Canvas();
  const TRowData data = FModel->GetRowData(aRow - FixedRows());
  Gradient(canvas, aRect, Theme()->GetMarkedActRowGradientTop(),
           Theme()->GetMarkedActRowGradientBottom());
  canvas.GetPen() = TPPen{Theme()->GetMarkedActRowFrameColor(), 1};
  const TRect inner = Shrunk(aRect, 2);
  if (aState & gdSelected) {
    DrawLine(canvas, aRect.Left, aRect.Top, aRect.Right - 1, aRect.Top);
    DrawLine(canvas, aRect.Left, aRect.Bottom - 1, aRect.Right - 1, aRect.Bottom - 1);
    DrawLine(canvas, aRect.Left, aRect.Top, aRect.Left, aRect.Bottom - 1);
    DrawLine(canvas, aRect.Right - 1, aRect.Top, aRect.Right - 1, aRect.Bottom - 1);
    // The flat fill covers only the inner rectangle, so the gradient and the frame stay visible as
    // a rim around a selected band.
    canvas.GetBrush() = TPBrush{Theme()->GetMarkedActRowGradientTop(), TBrushStyle::bsSolid};
    canvas.FillRect(inner);
  }
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  canvas.GetFont().Color = Theme()->GetTextColor();
  canvas.GetFont().Style = 0;
  const QString marker = data.State == rsExpanded ? QStringLiteral(" V ") : QStringLiteral(" > ");
  canvas.DrawTextLines(inner, CaptionLines(canvas, inner, marker + GetMasterCaption(data.Row)),
                       THorizontalAlign::haLeft, TVerticalAlign::vaCenter);
}

// The result refers into FCaptionLayouts and holds only until the next call, which may insert into
// the hash or clear it. Use it at once, as DrawCellOverlay does.
const TPCanvas::TTextLines& TCustomHierarchicalGridDst::CaptionLines(TPCanvas& canvas,
                                                                     const TRect& rect,
                                                                     const QString& text) {
  const QFont font = canvas.DeviceFont();
  const int width = rect.Right - rect.Left, height = rect.Bottom - rect.Top;
  auto found = FCaptionLayouts.find(text);
  // A layout is reused only if width, height, line spacing and font all match; after a resize or
  // font change the entry for that text is broken anew and overwritten.
  if (found != FCaptionLayouts.end() && found->width == width && found->height == height &&
      found->lineSpacing == canvas.LineSpacing() && found->font == font)
    return found->broken;
  // Bands are few; captions of rows gone are dropped now and then rather than tracked.
  if (found == FCaptionLayouts.end() && FCaptionLayouts.size() >= 4096) FCaptionLayouts.clear();
  TCaptionLayout& layout = FCaptionLayouts[text];
  layout = TCaptionLayout{width, height, font, canvas.LineSpacing(), canvas.BreakText(rect, text)};
  return layout.broken;
}

// The base class alone decides the answer; the rest passes the selection on to the detail model.
bool TCustomHierarchicalGridDst::SelectCell(int aCol, int aRow) {
  const bool answer = TCustomDrawGridDst::SelectCell(aCol, aRow);
  // With neither groups nor plain rows loaded there is nothing to look up, and the detail model
  // keeps its current row.
  if (!FModel->GetGroups() && !FModel->GetPlainGridData()) return answer;
  TTableRowDstAbs* row = nullptr;
  // IsMasterRow takes the grid row, GetRowData the data row. On a band the row stays null, which
  // clears the current detail row.
  if (!FModel->IsMasterRow(aRow)) row = FModel->GetRowData(aRow - FixedRows()).Row;
  if (row != FModel->GetDetailActRow()) FModel->SetDetailActRow(row);
  return answer;
}

// Keeps the detail fields in the order of the moved columns, since ColumnField finds a field by
// its column position.
void TCustomHierarchicalGridDst::ColumnMoved(int aFrom, int aTo) {
  TCustomDrawGridDst::ColumnMoved(aFrom, aTo);
  const int from = aFrom - FixedCols(), to = aTo - FixedCols();
  const int count = FDetailColumnFields->Count();
  if (from < 0 || to < 0 || from >= count || to >= count || from == to) return;
  std::vector<TFieldDstAbs*> fields;
  for (TFieldDstAbs* field : *FDetailColumnFields) fields.push_back(field);
  TFieldDstAbs* moved = fields[from];
  fields.erase(fields.begin() + from);
  // The target index counts after the removal: moving 0 to 2 in A B C D leaves B C D, then gives B
  // C A D.
  fields.insert(fields.begin() + to, moved);
  // The list was set not to own its fields, so clearing it drops the pointers and the same fields
  // can be added again.
  FDetailColumnFields->Clear();
  for (TFieldDstAbs* field : fields) FDetailColumnFields->Add(field);
}

void TCustomHierarchicalGridDst::MouseDown(TMouseButton aButton, TShiftState aShift, int aX,
                                           int aY) {
  // Without a window manager a press does not make its window active, and the grid's own press
  // handling stops short of the current row in a window that is not: the press activates it.
  if (QWidget* form = window(); form && !form->isActiveWindow() && isEnabled()) {
    form->activateWindow();
    QApplication::setActiveWindow(form);
  }
  TCustomDrawGridDst::MouseDown(aButton, aShift, aX, aY);
  const TCellCoord cell = ClientPointToCell(aX, aY);
  if (cell.Row < FixedRows() || !FModel->IsMasterRow(cell.Row)) return;
  const TRowData data = FModel->GetRowData(cell.Row - FixedRows());
  // The "Pozostałe" band has a null row, for which IndexOfMaster returns the master count, so that
  // band toggles like the others.
  const int master = FModel->IndexOfMaster(data.Row);
  if (master >= 0) ToggleMasterRow(master, data);
}

// Compares first data rows, as the two grids may have different numbers of fixed rows: top row 5
// under 1 fixed row is data row 4, which is top row 6 under 2. Setting it only on a difference
// ends the exchange if the other grid scrolls this one back.
void TDrawHierarchicalGridDst::TopLeftChanged() {
  TCustomHierarchicalGridDst::TopLeftChanged();
  if (!FScheduler) return;
  const int first = TopRow() - FixedRows();
  if (FScheduler->TopRow() - FScheduler->FixedRows() != first)
    FScheduler->SetTopRow(first + FScheduler->FixedRows());
}
