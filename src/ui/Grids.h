#pragma once
// The program's own grid control, on which every tabular view stands: fixed rows and columns at
// the top and left, a current cell and a rectangular (or row) selection, per-column widths and
// per-row heights, scrolling by whole cells, an in-place editor; and, beyond the common grid,
// header cells spanning fixed rows, rows drawn across all columns, cell regions hit-tested by
// the pointer, a gradient look and a dimmed inactive look.
//
// Cells are addressed (column, row), 0-based; pixel positions are the client's (the viewport
// of the scroll area). Layouts are left to right.

#include <QtCore/QPoint>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QLineEdit>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "drawing/CanvasAbstract.h"
#include "foundation/NodePool.h"
#include "foundation/SmallList.h"
#include "platform/PException.h"
#include "platform/PLists.h"
#include "platformwidgets/PControls.h"
#include "platformwidgets/PMouse.h"

class TPCanvas;
class QPainter;

struct TCellCoord {
  int Col = 0;
  int Row = 0;
  bool operator==(const TCellCoord&) const = default;
};

// Both ends included.
struct TCellRange {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TCellRange&) const = default;
};

enum TGridOption : int {
  goFixedVertLines = 1 << 0,
  goFixedHorzLines = 1 << 1,
  goVertLines = 1 << 2,
  goHorzLines = 1 << 3,
  goRangeSelect = 1 << 4,
  goDrawFocusSelected = 1 << 5,
  goRowSizing = 1 << 6,
  goColSizing = 1 << 7,
  goRowMoving = 1 << 8,
  goColMoving = 1 << 9,
  goEditing = 1 << 10,
  goTabs = 1 << 11,
  goRowSelect = 1 << 12,
  goAlwaysShowEditor = 1 << 13,
  goThumbTracking = 1 << 14,
  goFixedColClick = 1 << 15,
  goFixedRowClick = 1 << 16,
  goFixedHotTrack = 1 << 17
};
using TGridOptions = int;

enum TGridDrawStateBit : int {
  gdSelected = 1 << 0,
  gdFocused = 1 << 1,
  gdFixed = 1 << 2,
  gdRowSelected = 1 << 3,
  gdHotTrack = 1 << 4,
  gdPressed = 1 << 5
};
using TGridDrawState = int;

enum class TGridDrawingStyle { gdsClassic = 0, gdsThemed = 1, gdsGradient = 2 };
enum class TGridState { Normal, Selecting, RowSizing, ColSizing, RowMoving, ColMoving };
enum class TScrollStyle { ssNone = 0, ssHorizontal = 1, ssVertical = 2, ssBoth = 3 };
enum class TGridBorderStyle { bsNone, bsSingle };

// Scroll codes of a scroll bar.
enum class TScrollCode {
  LineUp,
  LineDown,
  PageUp,
  PageDown,
  ThumbPosition,
  ThumbTrack,
  Top,
  Bottom,
  EndScroll
};

// The only error the grid raises.
class EInvalidGridOperationDst : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EInvalidGridOperationDst"); }
};

// One axis of the draw information, computed on demand.
struct TGridAxisDrawInfo {
  int EffectiveLineWidth = 0;
  int FixedBoundary = 0;  // pixel after the fixed cells and their lines
  int GridBoundary = 0;   // pixel after the last visible cell, at most GridExtent
  int GridExtent = 0;     // client width or height
  int LastFullVisibleCell = 0;
  int FullVisBoundary = 0;  // pixel after the last fully visible cell
  int FixedCellCount = 0;
  int FirstGridCell = 0;
  int GridCellCount = 0;
  std::function<int(int)> GetExtent;
};

struct TGridDrawInfo {
  TGridAxisDrawInfo Horz;
  TGridAxisDrawInfo Vert;
};

struct THotCell {
  int Col = -1;
  int Row = -1;
  bool Pressed = false;
  TMouseButton Button = TMouseButton::mbLeft;
};

// The auto-scroll timer; tests put in one they tick by hand.
class TGridTimer {
public:
  virtual ~TGridTimer() = default;
  virtual void Start(int intervalMs, std::function<void()> tick) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

// ---- header cells ----

class TGridCell : public TPObject {
public:
  int RowSpan = 1;
  int ColSpan = 1;
  QString Caption;
  virtual void CreateCell(int aRowSpan, int aColSpan, const QString& aCaption) {
    RowSpan = aRowSpan;
    ColSpan = aColSpan;
    Caption = aCaption;
  }
};

// A header cell placed in the grid; owns its cell.
class TGridCellDecorator : public TPObject {
public:
  explicit TGridCellDecorator(std::unique_ptr<TGridCell> aCell) : Cell(std::move(aCell)) {}
  std::unique_ptr<TGridCell> Cell;
  int Col = 0, Row = 0;        // first column and fixed row
  int EndCol = 0, EndRow = 0;  // one past the last
  TRect Rect;
  bool Visible = false;
};

class TCellList : public TPObjectListOf<TGridCellDecorator> {
public:
  TCellList() : TPObjectListOf<TGridCellDecorator>(true) {}
  // Wraps the cell (the decorator owns it from now on); its index.
  int AddCell(std::unique_ptr<TGridCell> aCell) {
    return Add(PNew<TGridCellDecorator>(std::move(aCell)));
  }
  TGridCell* GetCell(int aIndex) const { return Items(aIndex)->Cell.get(); }
};

// ---- cell regions ----

// A shape over a range of cells with fractional start and end. The grid calls only the
// operations marked so; the rest serves the implementations.
class TCellRegionAbs : public TPObject {
public:
  virtual void GetCaption(QString& aText) = 0;
  virtual void SetCaption(const QString& aText) = 0;
  virtual bool IsSelected() = 0;
  virtual TColor GetColor() = 0;
  virtual float GetEndPercent() = 0;              // grid
  virtual void GetCells(TCellRange& aCells) = 0;  // grid
  virtual float GetStartPercent() = 0;            // grid
  virtual void SetSelected(bool aValue) = 0;
  virtual void SetColor(TColor aColor) = 0;
  virtual void SetEndPercent(float aValue) = 0;
  virtual void SetCells(const TCellRange& aCells) = 0;
  virtual void SetStartPercent(float aValue) = 0;
  virtual bool IsVisible() = 0;                      // grid
  virtual int GetChildCount() = 0;                   // grid
  virtual TCellRegionAbs* GetChild(int aIndex) = 0;  // grid
  virtual void ClearChildren() = 0;
  virtual bool IsChild() = 0;
  virtual bool DrawsItself() = 0;  // grid
  virtual bool IsChained() = 0;
};

class TCellRegionDecorator;

// The child decorators of a region, owned; most regions have one, held in place.
class TRegionChildren {
public:
  TRegionChildren() = default;
  ~TRegionChildren() { Clear(); }
  TRegionChildren(const TRegionChildren&) = delete;
  TRegionChildren& operator=(const TRegionChildren&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // EListError outside 0..Count-1.
  TCellRegionDecorator* Items(int aIndex) const;
  void Add(TCellRegionDecorator* aChild) { FItems.push_back(aChild); }
  void Reserve(int aCount) { FItems.reserve(static_cast<size_t>(std::max(aCount, 0))); }
  // Frees the child; its index, or -1 when it is not one of them.
  int Remove(TCellRegionDecorator* aChild);
  // Frees them, the last first.
  void Clear();
  TCellRegionDecorator* const* begin() const { return FItems.begin(); }
  TCellRegionDecorator* const* end() const { return FItems.end(); }

private:
  // Its spare bytes may hold the members declared after the list's owner.
  [[no_unique_address]] TSmallList<TCellRegionDecorator*> FItems;
};

// A region placed in the grid; owns the region and one child decorator per child region
// (which own the child regions: an implementation never frees its own children).
class TCellRegionDecorator : public TPObject {
public:
  explicit TCellRegionDecorator(std::unique_ptr<TCellRegionAbs> aRegion);
  ~TCellRegionDecorator() override;
  // A calendar places tens of thousands of regions at once, each with its children: from the
  // node pool, not a search of the heap each.
  static void* operator new(std::size_t aSize) { return TNodePool::Allocate(aSize); }
  static void operator delete(void* aMemory, std::size_t aSize) { TNodePool::Free(aMemory, aSize); }
  // Visible lies in the spare bytes of the children's list: a decorator takes 64 bytes, not 80.
  [[no_unique_address]] TRegionChildren Children;
  bool Visible = false;
  std::unique_ptr<TCellRegionAbs> Region;
  TRect Rect;
  TCellRegionDecorator* Parent = nullptr;
};

using TRegionList = TPObjectListOf<TCellRegionDecorator>;

class TInplaceEditDst;

// ---- the grid ----

class TCustomGridDst : public TPControl<QAbstractScrollArea> {
public:
  explicit TCustomGridDst(TPComponent* aOwner = nullptr);
  ~TCustomGridDst() override;

  // counts and sizes
  int ColCount() const { return FColCount; }
  int RowCount() const { return FRowCount; }
  void SetColCount(int aValue);
  void SetRowCount(int aValue);
  int FixedCols() const { return FFixedCols; }
  int FixedRows() const { return FFixedRows; }
  void SetFixedCols(int aValue);
  void SetFixedRows(int aValue);
  int DefaultColWidth() const { return FDefaultColWidth; }
  int DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultColWidth(int aValue);
  void SetDefaultRowHeight(int aValue);
  int GetColWidths(int aIndex) const;
  int GetRowHeights(int aIndex) const;
  void SetColWidths(int aIndex, int aValue);
  void SetRowHeights(int aIndex, int aValue);
  // Individual sizes are kept only once one was set.
  bool HasColWidths() const { return !FColWidths.empty(); }
  bool HasRowHeights() const { return !FRowHeights.empty(); }
  int GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int aValue);
  bool IsTabStop(int aIndex) const;
  void SetTabStop(int aIndex, bool aValue);

  // options and look
  TGridOptions Options() const { return FOptions; }
  void SetOptions(TGridOptions aValue);
  bool HasOption(TGridOption aOption) const { return (FOptions & aOption) != 0; }
  TGridDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  TGridDrawingStyle EffectiveDrawingStyle() const { return FEffectiveDrawingStyle; }
  void SetDrawingStyle(TGridDrawingStyle aValue);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle aValue);
  TGridBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TGridBorderStyle aValue);
  TColor Color() const { return FColor; }
  void SetColor(TColor aValue);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor aValue);
  TColor GradientStartColor() const { return FGradientStartColor; }
  TColor GradientEndColor() const { return FGradientEndColor; }
  void SetGradientStartColor(TColor aValue);
  void SetGradientEndColor(TColor aValue);
  TColor PaintColor() const { return FPaintColor; }
  // The font cells are drawn with.
  TPFont GridFont;
  bool PaintDefaults = true;
  bool StoreCellSizes = true;
  bool RepaintOnResize = false;
  bool EditorWritable = true;
  int ColSizingRowCount = -1;

  // current cell, selection, view
  int Col() const { return FCurrent.Col; }
  int Row() const { return FCurrent.Row; }
  void SetCol(int aValue);
  void SetRow(int aValue);
  TCellCoord Current() const { return FCurrent; }
  TCellCoord Anchor() const { return FAnchor; }
  int LeftCol() const { return FTopLeft.Col; }
  int TopRow() const { return FTopLeft.Row; }
  TCellCoord TopLeft() const { return FTopLeft; }
  void SetLeftCol(int aValue);
  void SetTopRow(int aValue);
  int PixelOffset() const { return FPixelOffset; }
  TCellRange Selection() const;
  void SetSelection(const TCellRange& aRange);
  int VisibleColumns() const;
  int VisibleRows() const;
  void MakeCellCurrent(int aCol, int aRow, bool aMoveAnchor);
  void MoveCurrentCell(int aCol, int aRow, bool aMoveAnchor, bool aShow);
  void SetCurrentCell(int aCol, int aRow, bool aMoveAnchor, bool aShow);
  void ExtendSelection(TCellCoord aCell);
  void ScrollIntoView(TCellCoord aCell);
  void SetTopLeft(int aCol, int aRow);

  // geometry
  TGridDrawInfo ComputeDrawInfo() const;
  TCellCoord CellAtPoint(int aX, int aY) const;
  TCellCoord ClientPointToCell(int aX, int aY) const;
  void MouseToCell(int aX, int aY, int& aCol, int& aRow) const;
  TRect RangeRect(const TCellRange& aRange) const;
  TRect GetCellBounds(int aCol, int aRow) const;
  TCellCoord LargestFirstCell(TCellCoord aStart) const;
  TCellCoord LargestTopLeft() const;
  void InvalidateRange(const TCellRange& aRange);
  void RepaintCell(int aCol, int aRow);
  void RepaintColumn(int aCol);
  void RepaintRow(int aRow);
  void RepaintWholeGrid();

  // moving and removing lines
  void MoveColumnTo(int aFrom, int aTo);
  void MoveRowTo(int aFrom, int aTo);
  virtual void RemoveColumnAt(int aCol);
  virtual void RemoveRowAt(int aRow);

  // scrolling by the bars
  void ScrollByCode(Qt::Orientation aBar, TScrollCode aCode, int aPos);

  // header cells, spanning rows, regions
  bool HeaderCellsEnabled = false;
  std::vector<qint64> SpanningRows;
  bool IsSpanningRow(int aRow) const;
  TCellList* HeaderCells() const { return FHeaderCells; }
  TCellList* FixedHeaderCells() const { return FFixedHeaderCells; }
  int AddRegion(std::unique_ptr<TCellRegionAbs> aRegion);
  // Adds regions among those placed, each before the first placed one that aBefore puts after
  // it: both lists already keep that order, which hits and painting follow. Marks no cells. The
  // caller wraps each region as it makes it, so that the two lie side by side in memory.
  void MergeRegions(std::vector<std::unique_ptr<TCellRegionDecorator>> aAdded,
                    const std::function<bool(TCellRegionAbs*, TCellRegionAbs*)>& aBefore);
  void RemoveRegion(TCellRegionDecorator* aDecorator);
  void ClearRegions(bool aRepaint);
  int GetRegionCount() const { return FRegions.Count(); }
  TCellRegionAbs* GetRegion(int aIndex) const { return FRegions.Items(aIndex)->Region.get(); }
  TCellRegionDecorator* GetRegionDecorator(int aIndex) const { return FRegions.Items(aIndex); }
  TCellRegionDecorator* FindRegionDecoratorAt(int aX, int aY) const;
  TCellRegionAbs* FindRegionAt(int aX, int aY) const;
  void SetActiveRegion(TCellRegionDecorator* aDecorator);
  void SetHotRegion(TCellRegionDecorator* aDecorator);
  TCellRegionDecorator* ActiveRegion() const { return FActiveRegion; }
  TCellRegionDecorator* HotRegion() const { return FHotRegion; }
  // Places the regions for the current view (painting does it too).
  void LayoutRegions();

  // in-place editor
  bool EditorOpen() const { return FEditorOpen; }
  void SetEditorOpen(bool aValue);
  void OpenInplaceEditor();
  void CloseInplaceEditor();
  void OpenInplaceEditorWithChar(QChar aChar);
  void RefreshInplaceBox();
  void HideInplaceBox();
  void UpdateEditor();
  void StoreInplaceText();
  TInplaceEditDst* InplaceEditor() const { return FInplaceEditor; }
  int EditorCol() const { return FEditorCol; }
  int EditorRow() const { return FEditorRow; }

  // pointer state (read by descendants and tests)
  TGridState PointerState() const { return FPointerState; }
  int SizingLine() const { return FSizingLine; }
  int SizingPosition() const { return FSizingPosition; }
  int DragFrom() const { return FDragFrom; }
  int DragTo() const { return FDragTo; }
  THotCell HotCell() const { return FHotCell; }
  void SetTimer(std::unique_ptr<TGridTimer> aTimer);
  TGridTimer& Timer() { return *FTimer; }
  // Ends a pointer operation (focus or capture lost).
  void CancelMode();

  // keyboard and mouse in the original window library's terms
  virtual void KeyDown(Word& aKey, TShiftState aShift);
  virtual void KeyPress(QChar& aKey);
  virtual void KeyUp(Word& aKey, TShiftState aShift);
  virtual void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY);
  virtual void MouseMove(TShiftState aShift, int aX, int aY);
  virtual void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY);
  virtual bool DoMouseWheel(TShiftState aShift, int aWheelDelta);
  void TimerTick();
  // Touch panning: the start point, then every further point of the pan.
  void PanStart(QPoint aPoint);
  void PanMove(QPoint aPoint);

  // events
  std::function<void(TPObject*, int, int)> OnFixedCellClick;
  std::function<void(TPObject*, Word&, TShiftState)> OnKeyDown;
  std::function<void(TPObject*, QChar&)> OnKeyPress;
  std::function<void(TPObject*, Word&, TShiftState)> OnKeyUp;
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  std::function<void(TPObject*, TMouseButton, TShiftState, int, int)> OnMouseDown;
  std::function<void(TPObject*, TShiftState, int, int)> OnMouseMove;
  std::function<void(TPObject*, TMouseButton, TShiftState, int, int)> OnMouseUp;

  // The drawing surface while painting.
  TPCanvas& Canvas() { return *FCanvas; }
  QWidget* ClientWidget() const { return viewport(); }
  int ClientWidth() const;
  int ClientHeight() const;
  // The grid or a child of it has the focus (the grid's form being the active one).
  bool IsActiveControl() const;
  // The text a screen reader reads for the cell (a header cell's caption in a fixed row); by
  // default the text its editor would get.
  virtual QString AccessibleCellText(int aCol, int aRow);

  // overridable (virtual table order)
  virtual void DetectSizingState(int aX, int aY, TGridState& aState, int& aIndex, int& aSizingPos,
                                 int& aSizingOfs);
  virtual TInplaceEditDst* MakeInplaceEditor();
  virtual void ColumnResized(int aCol, int aWidth);
  virtual bool MayShowEditor();
  virtual void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) = 0;
  virtual void DrawRegion(const TRect& aRect, TCellRegionAbs* aRegion) = 0;
  virtual void DrawHeaderCell(const TRect& aRect, TGridCell* aCell, const TCellRange& aRange) = 0;
  virtual void DrawCellOverlay(int aRow, const TRect& aRect, TGridDrawState aState) = 0;
  virtual void PaintCellBackground(const TRect& aRect, TColor aColor, TGridDrawState aState,
                                   int aCol, int aRow);
  virtual void PaintCellHighlight(const TRect& aRect, TGridDrawState aState, int aCol, int aRow);
  virtual bool SelectCell(int aCol, int aRow);
  virtual void ActiveRegionChanged(TCellRegionDecorator* aNew, TCellRegionDecorator* aOld);
  // A grid whose regions move only where it says so answers a number that changes whenever
  // their cells or visibility may have (placed again, rows given again): the layout then visits
  // only the regions on the cells in view, found by an index of their cells made again when the
  // number or the regions change. 0 (the default): every region is visited at every layout.
  virtual quint64 RegionCellsStamp() const { return 0; }
  virtual bool EditorAcceptsKey(QChar aKey);
  virtual bool GridAcceptsKey(Word aKey, TShiftState aShift);
  virtual bool EditorCanModify();
  virtual void FixedCellClicked(int aCol, int aRow);
  virtual QString GetEditText(int aCol, int aRow);
  virtual void SetEditText(int aCol, int aRow, const QString& aValue);
  virtual int GetEditMaxLength();
  virtual QString GetEditMask(int aCol, int aRow);
  virtual void ColumnMoved(int aFrom, int aTo);
  virtual void RowMoved(int aFrom, int aTo);
  virtual void CountsChanged(int aOldColCount, int aOldRowCount);
  virtual void TopLeftChanged();
  virtual void AutoScroll(int aDirections);
  virtual void ColumnWidthsChanged();
  virtual void LineHeightsChanged();
  virtual bool AllowColumnDragStart(int aCol);
  virtual bool AllowRowDragStart(int aRow);
  virtual bool AllowColumnDragOver(int aCol);
  virtual bool AllowRowDragOver(int aRow);
  virtual bool AllowColumnDrop(int aCol);
  virtual bool AllowRowDrop(int aRow);
  virtual void Click();
  virtual void DblClick();

  // The sizing line and the drop indicator as the next paint draws them (-1 none).
  QLine OverlayLine() const { return FOverlay; }
  int OverlayWidth() const { return FOverlayWidth; }

protected:
  // Sets the header cell lists (not owned) and places them.
  void SetHeaderCellLists(TCellList* aHeaderCells, TCellList* aFixedHeaderCells);
  void LayoutHeaderCells(TCellList* aList, int aFirstCol, int aLimitCol);
  void UpdateScrollRanges();
  void UpdateScrollPositions();
  virtual void Paint(QPainter& aPainter, const QRect& aClip);
  // Hooks of the window's own handling.
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  bool viewportEvent(QEvent* aEvent) override;
  void scrollContentsBy(int aDx, int aDy) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void keyReleaseEvent(QKeyEvent* aEvent) override;
  void focusInEvent(QFocusEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  bool focusNextPrevChild(bool aNext) override;
  bool event(QEvent* aEvent) override;

  // While set, regions added mark no cells to paint again: the whole grid is painted after them.
  bool FRegionsRepaintWhole = false;
  TCellCoord FCurrent, FAnchor, FTopLeft;
  TGridState FPointerState = TGridState::Normal;
  THotCell FHotCell;

private:
  friend class TInplaceEditDst;
  void SetCounts(int aColCount, int aRowCount);
  void ResetPositions();
  void AfterTopLeftMove(TCellCoord aOld);
  void InvalidateSelectionChange(const TCellRange& aOld, const TCellRange& aNew);
  void InvalidateRect(const TRect& aRect);
  int LinePos(const TGridAxisDrawInfo& aAxis, int aLine) const;
  void ScrollPixels(Qt::Orientation aBar, TScrollCode aCode, int aPos);
  void PaintLines(QPainter& aPainter, const TGridDrawInfo& aInfo, TColor aLineColor,
                  TColor aFixedLineColor, TColor aFixedBack);
  void PaintArea(const TGridDrawInfo& aInfo, const QRect& aClip, int aFirstCol, int aFirstRow,
                 int aLeft, int aTop, int aRight, int aBottom, TGridDrawState aBase,
                 TColor aAreaColor);
  void PaintFocusRect(const TRect& aRect);
  void PaintHeaderCells(const TGridDrawInfo& aInfo);
  void PlaceRegion(TCellRegionDecorator* aDecorator, const TGridDrawInfo& aInfo);
  void PaintRegions(const TGridDrawInfo& aInfo);
  void SetOverlay(const QLine& aLine, int aWidth);
  void ShowSizingLine();
  void ShowDropIndicator();
  void HideOverlay();
  void DragOver(int aPos, TCellCoord aCell);
  void StartTimer();
  void StopTimer();
  void UpdateCursor(int aX, int aY);
  void ResizeExtents(std::vector<int>& aExtents, int aCount, int aDefault);
  void ScrollBarAction(Qt::Orientation aBar, int aAction);

  int FColCount = 5, FRowCount = 5;
  int FFixedCols = 1, FFixedRows = 1;
  int FDefaultColWidth = 64, FDefaultRowHeight = 24;
  int FGridLineWidth = 1;
  std::vector<int> FColWidths, FRowHeights, FTabStops;
  TGridOptions FOptions =
      goFixedVertLines | goFixedHorzLines | goVertLines | goHorzLines | goRangeSelect;
  TGridDrawingStyle FDrawingStyle = TGridDrawingStyle::gdsThemed;
  TGridDrawingStyle FEffectiveDrawingStyle = TGridDrawingStyle::gdsClassic;
  TScrollStyle FScrollBars = TScrollStyle::ssBoth;
  TGridBorderStyle FBorderStyle = TGridBorderStyle::bsSingle;
  TColor FColor;
  TColor FFixedColor;
  TColor FGradientStartColor;
  TColor FGradientEndColor;
  TColor FPaintColor;
  int FPixelOffset = 0;
  int FSizingLine = 0, FSizingPosition = 0, FSizingOffset = 0;
  int FDragFrom = 0, FDragTo = 0;
  QPoint FLastPointer;
  QPoint FPanOrigin;
  bool FEditorOpen = false;
  TInplaceEditDst* FInplaceEditor = nullptr;
  // Set while the grid goes: the editor is freed, never made or placed again.
  bool FDestroying = false;
  int FEditorCol = -1, FEditorRow = -1;
  TRegionList FRegions{true};
  // The regions the last layout found in view (Visible), in their order.
  std::vector<TCellRegionDecorator*> FShownRegions;
  // The regions by the cells they cover: (row, block of 16 columns) and the region's index,
  // sorted; regions over too many cells are visited always. Valid for FRegionStamp.
  std::vector<std::pair<quint64, int>> FRegionCells;
  std::vector<int> FWideRegions;
  bool FRegionIndexValid = false;
  quint64 FRegionStamp = 0;
  void IndexRegions();
  TCellList* FHeaderCells = nullptr;
  TCellList* FFixedHeaderCells = nullptr;
  TCellRegionDecorator* FActiveRegion = nullptr;
  TCellRegionDecorator* FHotRegion = nullptr;
  std::unique_ptr<TGridTimer> FTimer;
  std::unique_ptr<TPCanvas> FCanvas;
  TMouseAdapter FMouse;
  QLine FOverlay;
  int FOverlayWidth = 0;
  bool FRaisedRight = false, FRaisedBottom = false, FRaisedLeft = false, FRaisedTop = false;
  bool FSettingScrollBars = false;
};

// The grid whose drawing and editing hooks are events.
class TCustomDrawGridDst : public TCustomGridDst {
public:
  using TCustomGridDst::TCustomGridDst;

  std::function<void(TPObject*, int, int)> OnColumnMoved;
  std::function<void(TPObject*, int, int, const TRect&, TGridDrawState)> OnDrawCell;
  std::function<void(TPObject*, const TRect&, TCellRegionAbs*)> OnDrawRegion;
  std::function<void(TPObject*, int, int, QString&)> OnGetEditMask;
  std::function<void(TPObject*, int, int, QString&)> OnGetEditText;
  std::function<void(TPObject*, int, int)> OnRowMoved;
  std::function<void(TPObject*, int, int, bool&)> OnSelectCell;
  std::function<void(TPObject*, int, int, const QString&)> OnSetEditText;
  TNotifyEvent OnTopLeftChanged;
  std::function<void(TPObject*, const TRect&, TGridCell*, const TCellRange&)> OnDrawHeaderCell;
  std::function<void(TPObject*, int, TGridDrawState, const TRect&)> OnDrawCellOverlay;

  void SetHeaderCells(TCellList* aList);
  void SetFixedHeaderCells(TCellList* aList);

  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void DrawRegion(const TRect& aRect, TCellRegionAbs* aRegion) override;
  void DrawHeaderCell(const TRect& aRect, TGridCell* aCell, const TCellRange& aRange) override;
  void DrawCellOverlay(int aRow, const TRect& aRect, TGridDrawState aState) override;
  bool SelectCell(int aCol, int aRow) override;
  void ColumnMoved(int aFrom, int aTo) override;
  void RowMoved(int aFrom, int aTo) override;
  QString GetEditMask(int aCol, int aRow) override;
  QString GetEditText(int aCol, int aRow) override;
  void SetEditText(int aCol, int aRow, const QString& aValue) override;
  void TopLeftChanged() override;
};

// The grid of the data grid, trees and flow editors: a dimmed look while inactive and nested
// update locking.
class TPCustomDrawGrid : public TCustomDrawGridDst {
public:
  using TCustomDrawGridDst::TCustomDrawGridDst;

  TNotifyEvent OnVisibleChanging;
  bool Active() const { return FActive; }
  void SetActive(bool aValue);
  TColor DimColor(TColor aColor) const;
  TColor DimColorMore(TColor aColor) const;
  void BeginUpdate();
  void EndUpdate();
  void LockRedraw();
  void UnlockRedraw();
  int UpdateCount() const { return FUpdateCount; }
  bool Updating() const { return FUpdating; }
  bool RedrawLocked() const { return FRedrawLocked; }
  void setVisible(bool aVisible) override;

private:
  bool FActive = true;
  int FUpdateCount = 0;
  bool FRedrawLocked = false;
  bool FUpdating = false;
};

// The in-place editor over the current cell.
class TInplaceEditDst : public TPControl<QLineEdit> {
public:
  explicit TInplaceEditDst(TPComponent* aOwner = nullptr);
  TCustomGridDst* Grid = nullptr;
  qint64 ClickTime = 0;

  virtual void AfterBoundsChange();
  virtual void LoadCellContents();
  void MoveTo(const TRect& aRect);
  void MoveToAndRepaint(const TRect& aRect);
  void HideEditor();
  void ClearTextSelection();
  bool EditCanModify();
  // The mask the cell asked for (the descendants' mask language; not applied to the text).
  const QString& EditMask() const { return FEditMask; }
  // The editor's own key handling, in the original window library's terms.
  void EditorKeyDown(Word& aKey, TShiftState aShift);
  void EditorKeyPress(QChar& aKey);

protected:
  void keyPressEvent(QKeyEvent* aEvent) override;
  void keyReleaseEvent(QKeyEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void focusOutEvent(QFocusEvent* aEvent) override;
  bool focusNextPrevChild(bool aNext) override;

private:
  void Place(const TRect& aRect, bool aRepaint);
  QString FEditMask;
  bool CaretAtStart() const;
  bool CaretAtEnd() const;
};

// A colour with its luminance moved on the 0..240 scale of the hue-lightness-saturation model.
TColor ColorAdjustLuma(TColor aColor, int aDelta);
