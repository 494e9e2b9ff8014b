#pragma once
// The main data grid and its sum row. The main grid draws the shown grid data's lines with
// their stripes, marks, current-row gradient and row look, the header with its sort arrow, its
// caption lines and the column filter row, and the check boxes of the selection column; it
// follows the model's act row, marks lines, sorts by the header, copies cells, pops up the
// header, actions and column-actions menus, drags lines, and edits the grid's column settings.
// The sum row below it sums every line and the marked lines.

#include <QtCore/QPointer>
#include <functional>
#include <memory>

#include "platformwidgets/PKeys.h"
#include "ui/Grids.h"
#include "views/GridContracts.h"
#include "views/GridLook.h"

class QMenu;
class TBalloonTip;
class TDataDstAbs;
class TGridDataAbs;
class TGridMain;
class TOptionDragObject;

// The sum row under the main grid: a line summing every line and, while lines are marked, one
// summing the marked lines above it.
class TGridSummary : public TPCustomDrawGrid {
public:
  explicit TGridSummary(TPComponent* owner = nullptr);
  ~TGridSummary() override;

  void SetMainGrid(TGridMain* grid) { FMainGrid = grid; }
  TGridMain* MainGrid() const { return FMainGrid; }
  // Told when the row takes another height (a scroll bar came or went, a line was added).
  TNotifyEvent OnHeightChanged;
  void Refresh(TGridModelLink* model, IGridOptionManager* manager);
  void UpdateHeight();
  // Takes the main grid's column counts; the widths when the counts changed or when forced.
  void SyncColumns(bool forced);
  void CopyColumnWidths();
  TGridData* GetSumGridData() const { return FSumData.get(); }
  // The sum of every line (row id 0) or of the marked lines (row id 1); nullptr when absent.
  IGridRow* FindSumRow(qint64 rowId) const;

  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void PaintCellHighlight(const TRect& aRect, TGridDrawState aState, int aCol, int aRow) override;
  void ColumnMoved(int aFrom, int aTo) override;
  void TopLeftChanged() override;

private:
  TGridMain* FMainGrid = nullptr;
  std::unique_ptr<TGridData> FSumData;
  std::unique_ptr<TValueCanvas> FValueCanvas;
  bool FSumsAll = false;
};

class TGridMain : public TPCustomDrawGrid, private IGridModelListener {
public:
  TGridMain(TPComponent* owner, TGridSummary* summary);
  ~TGridMain() override;

  // --- what the grid shows ----------------------------------------------------------------------
  void SetModel(TGridModelLink* model);
  TGridModelLink* GetModel() const { return FModel; }
  void SetOptionManager(IGridOptionManager* manager);
  IGridOptionManager* GetOptionManager() const { return FManager; }
  IGridActionsMenu* GetActionsMenu() const { return FActionsMenu.get(); }
  TGridSummary* GetSummary() const { return FSummary; }
  void DetachSummary() { FSummary = nullptr; }
  void SetGridData(TGridData* gridData);
  TGridData* GetGridData() const { return FGridData; }
  // The grid data shown is being freed.
  void ForgetGridData(TGridDataAbs* gridData);
  // The panel that fits the columns when new data asks for it.
  std::function<void(bool)> FitColumns;

  // --- look -------------------------------------------------------------------------------------
  void ApplyGridOptions();
  int GetHeaderHeight();
  void ApplyHeaderHeight();
  void ComputeHeaderLines();
  void ApplyRowHeights();
  void SetDataRowCount(int count);
  int GetDataRowCount() const { return FDataRowCount; }
  bool IsCurrentRow(IGridRow* gridRow) const;
  bool IsPainting() const { return FPainting; }
  bool FilterRowShown() const { return FFilterRowShown; }
  void SetFilterRowShown(bool shown) { FFilterRowShown = shown; }

  // --- columns and rows -------------------------------------------------------------------------
  void SetOfDataChanged(bool forced);
  void UpdateRowCount();
  void ApplyColumnWidths();
  void SetCurrentGridRow(IGridRow* gridRow);
  IGridRow* GetCurrentGridRow() const { return FCurrentRow; }
  void SelectRowAt(int controlRow);
  int GoToCurrentRow();
  // After a sort: the sort's first row is current and the top row of the view.
  void ShowFirstRowOnTop();
  void MoveToNextRow();
  TDataDstAbs* GetCellValue(int col, int row) const;
  // A header cell reads as its column's caption, a data cell as the text it shows.
  QString AccessibleCellText(int aCol, int aRow) override;
  IGridColumn* GetColumnAt(int col) const;
  IGridRow* GetGridRowAt(int controlRow) const;
  int SelectColumnCount() const { return SelectColumnShown ? 1 : 0; }

  // --- marking ----------------------------------------------------------------------------------
  void SelectAll();
  void DeselectAll();
  void InvertSelection();
  void ToggleCurrentMark();
  void SelectRange();
  // Ctrl+A, Shift+Ctrl+A, Shift+Ctrl+X, Ctrl+Space, Shift+Up/Down and Ctrl+G while the selection
  // column is shown; true when one acted.
  bool HandleShortcut(Word key, TShiftState shift);

  // --- filters and column settings --------------------------------------------------------------
  void PlaceFilterEditors(bool refresh);
  void ClearFilterAndReload();
  TJsonValue* GetGridSettingsJson();
  // The entry, made first when the manager keeps none yet (a change is to be recorded).
  TJsonValue* EditedGridSettings();
  void SaveColumnList();
  void HideColumn(int col);
  void HideCurrentColumn();
  void RestoreDefaultColumns();
  void ShowColumnManager();
  // The name a display column is stored under in the column settings.
  static QString StoredColumnName(IGridColumn* column, bool forColumnList);

  // --- menus, balloon and dragging --------------------------------------------------------------
  QMenu* HeaderMenu() const { return FHeaderMenu.get(); }
  QMenu* ColumnActionsMenu() const { return FColumnActionsMenu.get(); }
  void FillHeaderMenu(int col);
  void HeaderClick(int col);
  void CellClick(int col, int row);
  // A press on a data line starts a drag after the pointer moved this far.
  static constexpr int DragThreshold = 5;
  // Handed the drag object once the pointer moved far enough from a press on a data line.
  std::function<void(TOptionDragObject*)> OnStartDrag;
  bool DragOverAccepts(TOptionDragObject* object) const;
  void DropRows(TOptionDragObject* object, int x, int y);

  // --- events and flags -------------------------------------------------------------------------
  TNotifyEvent OnHeaderDblClick;
  TNotifyEvent OnRowsDblClick;
  bool SelectColumnShown = true;
  bool HeaderHidden = false;
  bool PopupsOff = false;
  bool DropDownListMode = false;
  bool ColumnsMoved = false;
  // The grid settings whose currency display type new grid data takes; not owned.
  const TJsonValue* DisplaySettings = nullptr;

  // --- the control's hooks ----------------------------------------------------------------------
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  bool SelectCell(int aCol, int aRow) override;
  void ColumnMoved(int aFrom, int aTo) override;
  void ColumnResized(int aCol, int aWidth) override;
  void TopLeftChanged() override;
  void ColumnWidthsChanged() override;
  void KeyDown(Word& aKey, TShiftState aShift) override;
  void KeyPress(QChar& aKey) override;
  void KeyUp(Word& aKey, TShiftState aShift) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void MouseMove(TShiftState aShift, int aX, int aY) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void DblClick() override;

protected:
  bool viewportEvent(QEvent* aEvent) override;

private:
  void ActRowChanged() override;
  void SelectionChanged() override;
  void GridDataReplaced(TGridData* gridData) override;
  class TDataListener;

  void PaintPlaceholder(int aCol, int aRow, const TRect& aRect);
  void PaintDataCell(int aCol, int aRow, const TRect& aRect, const TRect& inner,
                     IGridColumn* column);
  void PaintHeaderCell(int aCol, const TRect& aRect, const TRect& inner, IGridColumn* column);
  void PaintFilterCell(int aCol, const TRect& aRect, IGridColumn* column);
  void PaintSelectionBox(int aRow, const TRect& aRect, bool marked, bool current);
  void VerticalLine(const TRect& aRect, bool fixedOnly, int aRow);
  TColor Dim(TColor color, int amount) const;
  void PopupActionsMenu(int x, int y);
  void PopupHeaderMenu(int x, int y);
  void PopupColumnActions(int col, int row);
  void ShowCellBalloon(int col, int row);
  bool ModelBusy() const;
  void AskForGridData();
  void ToggleMarkAndRepaint();
  void StartDragIfFar(int x, int y);
  // The columns new grid data shows: a relation list's describing ones, else those the user's
  // entry asks for.
  void SelectColumns();

  TGridSummary* FSummary;
  TGridModelLink* FModel = nullptr;
  IGridOptionManager* FManager = nullptr;
  std::unique_ptr<IGridActionsMenu> FActionsMenu;
  std::unique_ptr<TDataListener> FDataListener;
  std::unique_ptr<TValueCanvas> FValueCanvas;
  std::unique_ptr<QMenu> FHeaderMenu;
  std::unique_ptr<QMenu> FColumnActionsMenu;
  std::unique_ptr<TBalloonTip> FBalloon;
  TGridData* FGridData = nullptr;
  IGridRow* FCurrentRow = nullptr;
  IGridRow* FRangeAnchor = nullptr;
  int FDataRowCount = 0;
  qint64 FRememberedRowId = 0;
  bool FRowCountUpdating = false;
  bool FForceRowCount = true;
  bool FLeftButtonDown = false;
  bool FIgnoreNextHeaderClick = false;
  bool FFilterRowShown = false;
  bool FFilterEditorsPlaced = false;
  bool FPainting = false;
  bool FInstalling = false;
  bool FDragArmed = false;
  QPoint FPressPoint;
  TCellCoord FHotCell{-1, -1};
  TJsonValue* FGridSettings = nullptr;
};
