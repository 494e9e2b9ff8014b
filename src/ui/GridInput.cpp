// The grid's keyboard, mouse, wheel, touch and focus handling, and the in-place editor.
#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QKeySequence>
#include <QtGui/QStyleHints>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGestureEvent>
#include <QtWidgets/QPanGesture>
#include <algorithm>

#include "drawing/PCanvas.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/Grids.h"

namespace {

// Milliseconds between the ticks StartTimer asks for while a selection or a row or column drag is
// under way. A mouse held still sends no move events, so each tick replays FLastPointer to keep
// the scrolling going.
constexpr int kAutoScrollInterval = 60;
constexpr int kGrabBand = 7;
// Bit flags, so that a pointer beyond a corner can ask for two directions at once: left and up
// together give 5.
enum : int { sdLeft = 1, sdRight = 2, sdUp = 4, sdDown = 8 };

bool InsideCells(const TCellCoord& cell, int fixedCols, int fixedRows) {
  return cell.Col >= fixedCols && cell.Row >= fixedRows;
}

}  // namespace

// A window remembers its focus widget even while it is inactive, hence the separate test for the
// active window. The in-place editor is a child of the viewport, so the grid still counts as
// active while the editor has the focus.
bool TCustomGridDst::IsActiveControl() const {
  const QWidget* form = window();
  if (!form->isActiveWindow()) return false;
  const QWidget* focused = form->focusWidget();
  return focused && (focused == this || isAncestorOf(focused));
}

// ---- keyboard ----

void TCustomGridDst::KeyDown(Word& aKey, TShiftState aShift) {
  // The key is passed by reference: the handler or GridAcceptsKey can set it to 0, which ends the
  // handling here and tells the caller that the key is used up.
  if (OnKeyDown) OnKeyDown(this, aKey, aShift);
  if (!GridAcceptsKey(aKey, aShift)) aKey = 0;
  if (aKey == 0) return;
  const TGridDrawInfo info = ComputeDrawInfo();
  // Cells per page, at least 1 so that a page key still moves when not even one cell fits. With
  // FTopLeft.Row 5 and the last fully visible row 14, a page is 10 rows.
  const int pageWidth = std::max(1, info.Horz.LastFullVisibleCell - FTopLeft.Col + 1);
  const int pageHeight = std::max(1, info.Vert.LastFullVisibleCell - FTopLeft.Row + 1);
  const int step = 1;
  // The cases below change these copies freely, even out of range. They are clamped and applied
  // once at the end, so no case needs bounds checks of its own.
  TCellCoord current = FCurrent, topLeft = FTopLeft;
  bool moveAnchor = !(aShift & ssShift);
  // With Ctrl, Up and Down scroll by one row and leave the current cell alone, while Page Up and
  // Page Down go to the first and last fully visible row without scrolling pages.
  if (aShift & ssCtrl) {
    switch (aKey) {
      case VK_UP:
        --topLeft.Row;
        break;
      case VK_DOWN:
        ++topLeft.Row;
        break;
      case VK_LEFT:
        if (!HasOption(goRowSelect)) {
          current.Col -= pageWidth * step;
          topLeft.Col -= pageWidth * step;
        }
        break;
      case VK_RIGHT:
        if (!HasOption(goRowSelect)) {
          current.Col += pageWidth * step;
          topLeft.Col += pageWidth * step;
        }
        break;
      case VK_PRIOR:
        current.Row = FTopLeft.Row;
        break;
      case VK_NEXT:
        current.Row = info.Vert.LastFullVisibleCell;
        break;
      case VK_HOME:
        current.Col = FFixedCols;
        break;
      case VK_END:
        current.Col = FColCount - 1;
        break;
      default:
        break;
    }
  } else {
    switch (aKey) {
      case VK_UP:
        --current.Row;
        break;
      case VK_DOWN:
        ++current.Row;
        break;
      case VK_LEFT:
        // With whole rows selected a column move would show nothing, so Left and Right step
        // through the rows instead.
        if (HasOption(goRowSelect))
          current.Row -= step;
        else
          current.Col -= step;
        break;
      case VK_RIGHT:
        if (HasOption(goRowSelect))
          current.Row += step;
        else
          current.Col += step;
        break;
      case VK_NEXT:
        current.Row += pageHeight;
        // Moving the top row by the same amount keeps the current cell at the same height in the
        // view, as long as neither value is clamped.
        topLeft.Row += pageHeight;
        break;
      case VK_PRIOR:
        current.Row -= pageHeight;
        topLeft.Row -= pageHeight;
        break;
      case VK_HOME:
        current.Row = FFixedRows;
        break;
      case VK_END:
        current.Row = FRowCount - 1;
        break;
      case VK_TAB:
        if (aShift & ssAlt) break;
        {
          // The direction holds for every step over a column that is no tab stop.
          const bool backwards = (aShift & ssShift) != 0;
          // Steps cell by cell and wraps at the row ends: with 5 columns, 1 of them fixed, Tab
          // from column 4 of row 2 gives column 1 of row 3. Past the last row it goes on at the
          // first row that is not fixed. The test against FCurrent.Col ends the loop after one
          // round when no other column is a tab stop.
          do {
            if (backwards) {
              if (--current.Col < FFixedCols) {
                current.Col = FColCount - 1;
                if (--current.Row < FFixedRows) current.Row = FRowCount - 1;
              }
            } else if (++current.Col >= FColCount) {
              current.Col = FFixedCols;
              if (++current.Row >= FRowCount) current.Row = FFixedRows;
            }
          } while (!IsTabStop(current.Col) && current.Col != FCurrent.Col);
          // Shift only gives the direction here, so the anchor moves along and Shift+Tab does not
          // stretch the selection.
          moveAnchor = true;
        }
        break;
      case VK_F1 + 1:  // F2
        SetEditorOpen(true);
        break;
      default:
        break;
    }
  }
  // std::clamp needs its low bound not above its high one. LargestTopLeft may lie below the fixed
  // count, so the upper bound is raised to that count first.
  const TCellCoord largest = LargestTopLeft();
  topLeft.Col = std::clamp(topLeft.Col, FFixedCols, std::max(FFixedCols, largest.Col));
  topLeft.Row = std::clamp(topLeft.Row, FFixedRows, std::max(FFixedRows, largest.Row));
  // The view is scrolled before the cell becomes current, so that MakeCellCurrent works from the
  // new top left cell.
  if (!(topLeft == FTopLeft)) SetTopLeft(topLeft.Col, topLeft.Row);
  current.Col = std::clamp(current.Col, FFixedCols, FColCount - 1);
  current.Row = std::clamp(current.Row, FFixedRows, FRowCount - 1);
  if (!(current == FCurrent)) MakeCellCurrent(current.Col, current.Row, moveAnchor);
}

void TCustomGridDst::KeyPress(QChar& aKey) {
  if (OnKeyPress) OnKeyPress(this, aKey);
  // Enter toggles the editor. The character is then cleared so that EditorKeyPress, which passes
  // its characters through here first, stops at once and does not apply its own Enter case to an
  // editor that was just closed.
  if (!HasOption(goAlwaysShowEditor) && aKey == QChar(VK_RETURN)) {
    if (FEditorOpen)
      CloseInplaceEditor();
    else
      OpenInplaceEditor();
    aKey = QChar();
  }
}

void TCustomGridDst::KeyUp(Word& aKey, TShiftState aShift) {
  if (OnKeyUp) OnKeyUp(this, aKey, aShift);
}

void TCustomGridDst::keyPressEvent(QKeyEvent* aEvent) {
  // Accepted whatever the handlers do with it, so that the key does not travel on to the parent
  // widget.
  aEvent->accept();
  GuardEventHandler([&] {
    Word key = QtKeyToVirtualKey(aEvent->key(), aEvent->modifiers());
    if (key != 0) KeyDown(key, ShiftStateOf(aEvent->modifiers()));
    const QString text = aEvent->text();
    if (text.isEmpty()) return;
    QChar character = text.at(0);
    // A typed character opens the editor with itself.
    if (HasOption(goEditing) && (character.unicode() == VK_BACK || character.unicode() > 31)) {
      // Enter (13), Tab (9) and Escape (27) fail the test above and go to KeyPress. The other
      // characters skip KeyPress here, because the editor receives them as a posted event and its
      // EditorKeyPress calls KeyPress then; calling it here too would raise OnKeyPress twice.
      OpenInplaceEditorWithChar(character);
      return;
    }
    KeyPress(character);
  });
}

void TCustomGridDst::keyReleaseEvent(QKeyEvent* aEvent) {
  GuardEventHandler([&] {
    Word key = QtKeyToVirtualKey(aEvent->key(), aEvent->modifiers());
    if (key != 0) KeyUp(key, ShiftStateOf(aEvent->modifiers()));
  });
}

// When this returns false, QWidget passes the Tab key on to keyPressEvent, and KeyDown gets to see
// it. When it returns true, the focus has moved and the key is gone.
bool TCustomGridDst::focusNextPrevChild(bool aNext) {
  // Tab moves between cells when the grid asks for it.
  if (HasOption(goTabs)) return false;
  return QAbstractScrollArea::focusNextPrevChild(aNext);
}

// ---- sizing zones ----

void TCustomGridDst::DetectSizingState(int aX, int aY, TGridState& aState, int& aIndex,
                                       int& aSizingPos, int& aSizingOfs) {
  // When no zone is hit, the state stays Normal, the index stays -1 and the two position outputs
  // are not written. Callers must look at the state before they read the positions.
  aState = TGridState::Normal;
  aIndex = -1;
  if (!HasOption(goColSizing) && !HasOption(goRowSizing)) return;
  const TGridDrawInfo info = ComputeDrawInfo();
  auto axisState = [&](const TGridAxisDrawInfo& axis, int pos, TGridState state) {
    int line = axis.FixedBoundary;
    int range = axis.EffectiveLineWidth, back = 0;
    if (range < kGrabBand) {
      range = kGrabBand;
      back = (range - axis.EffectiveLineWidth) / 2;
    }
    for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
      line += axis.GetExtent(i);
      if (line > axis.GridBoundary) break;
      if (pos >= line - back && pos <= line - back + range) {
        aState = state;
        aSizingPos = line;
        // The distance between the pointer and the line. MouseMove adds it back, so a line at 130
        // grabbed at 128 does not jump by 2 pixels when the drag begins.
        aSizingOfs = line - pos;
        aIndex = i;
        return;
      }
      line += axis.EffectiveLineWidth;
    }
    // When the cells reach the end of the axis, the edge of the area serves as the handle of the
    // cell after the last full one. That index can equal the cell count, which is why MouseUp
    // checks the range before it applies a size.
    if (axis.GridBoundary == axis.GridExtent && pos >= axis.GridExtent - back &&
        pos <= axis.GridExtent) {
      aState = state;
      aSizingPos = axis.GridExtent;
      aSizingOfs = axis.GridExtent - pos;
      aIndex = axis.LastFullVisibleCell + 1;
    }
  };
  if (aX > info.Horz.FixedBoundary && HasOption(goColSizing)) {
    int limit = 0;
    // Limits the handle to the lowest fixed rows, measured by the height of the last one. With the
    // fixed boundary at 63, a row height of 20, a line of 1 and a count of 1, the limit is 42, so
    // heights 42 to 62 react. A negative count lets the whole fixed band react.
    if (ColSizingRowCount >= 0 && FFixedRows > 0)
      limit = info.Vert.FixedBoundary -
              ColSizingRowCount * (GetRowHeights(FFixedRows - 1) + info.Vert.EffectiveLineWidth);
    if (aY < limit || aY >= info.Vert.FixedBoundary) return;
    axisState(info.Horz, aX, TGridState::ColSizing);
  } else if (aY > info.Vert.FixedBoundary && HasOption(goRowSizing)) {
    if (aX >= info.Horz.FixedBoundary) return;
    axisState(info.Vert, aY, TGridState::RowSizing);
  }
}

void TCustomGridDst::UpdateCursor(int aX, int aY) {
  TGridState state = FPointerState;
  // During a drag the state itself decides the cursor, so the sizing cursor stays even when the
  // pointer leaves the grab zone. The zones are looked up just when nothing is going on.
  if (state == TGridState::Normal) {
    int index, position, offset;
    DetectSizingState(aX, aY, state, index, position, offset);
  }
  if (state == TGridState::ColSizing)
    viewport()->setCursor(Qt::SplitHCursor);
  else if (state == TGridState::RowSizing)
    viewport()->setCursor(Qt::SplitVCursor);
  else
    viewport()->unsetCursor();
}

// ---- overlay: sizing line and drop indicator ----

void TCustomGridDst::SetOverlay(const QLine& aLine, int aWidth) {
  // The area is widened by the full line width on every side, so it covers a thick line wherever
  // its pixels fall around the centre: width 5 at x 100 gives 95 to 105.
  auto area = [](const QLine& line, int width) {
    return QRect(line.p1(), line.p2()).normalized().adjusted(-width, -width, width, width);
  };
  // The old area must be marked for repainting before the fields are overwritten, or the previous
  // line would stay on the screen. A width of 0 means that there is no overlay.
  if (FOverlayWidth > 0) viewport()->update(area(FOverlay, FOverlayWidth));
  FOverlay = aLine;
  FOverlayWidth = aWidth;
  if (aWidth > 0) viewport()->update(area(aLine, aWidth));
}

void TCustomGridDst::HideOverlay() { SetOverlay(QLine(), 0); }

void TCustomGridDst::ShowSizingLine() {
  const TGridDrawInfo info = ComputeDrawInfo();
  if (FPointerState == TGridState::ColSizing)
    SetOverlay(QLine(FSizingPosition, 0, FSizingPosition, info.Vert.GridBoundary), 1);
  else
    SetOverlay(QLine(0, FSizingPosition, info.Horz.GridBoundary, FSizingPosition), 1);
}

void TCustomGridDst::ShowDropIndicator() {
  const TGridDrawInfo info = ComputeDrawInfo();
  const bool rows = FPointerState == TGridState::RowMoving;
  const TGridAxisDrawInfo& axis = rows ? info.Vert : info.Horz;
  int position = LinePos(axis, FDragTo);
  // The bar shows where the dragged cell will land. Dragging 2 to 5 puts it on the far side of
  // cell 5, dragging 5 to 2 puts it before cell 2.
  if (FDragFrom < FDragTo) position += axis.GetExtent(FDragTo);
  if (rows)
    SetOverlay(QLine(0, position, ClientWidth(), position), 5);
  else
    SetOverlay(QLine(position, 0, position, ClientHeight()), 5);
}

// ---- mouse ----

void TCustomGridDst::StartTimer() {
  FTimer->Start(kAutoScrollInterval, [this] { GuardEventHandler([this] { TimerTick(); }); });
}

void TCustomGridDst::StopTimer() { FTimer->Stop(); }

void TCustomGridDst::mousePressEvent(QMouseEvent* aEvent) {
  FLastPointer = aEvent->position().toPoint();
  // The first press of a double click can open the editor under the pointer, and the second press
  // then lands on the editor. This time lets TInplaceEditDst::mousePressEvent recognise the pair.
  if (aEvent->button() == Qt::LeftButton && FInplaceEditor)
    FInplaceEditor->ClickTime = aEvent->timestamp();
  FMouse.Press(*aEvent);
}

void TCustomGridDst::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  FLastPointer = aEvent->position().toPoint();
  FMouse.DoubleClick(*aEvent);
}

void TCustomGridDst::mouseMoveEvent(QMouseEvent* aEvent) {
  FLastPointer = aEvent->position().toPoint();
  FMouse.Move(*aEvent);
}

void TCustomGridDst::mouseReleaseEvent(QMouseEvent* aEvent) {
  FLastPointer = aEvent->position().toPoint();
  FMouse.Release(*aEvent);
}

void TCustomGridDst::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  FLastPointer = QPoint(aX, aY);
  // Stores the pending text into its cell and hides the box before the press can change the
  // current cell. FEditorOpen is kept, so a later RefreshInplaceBox can bring the editor back.
  HideInplaceBox();
  if (focusPolicy() != Qt::NoFocus && isEnabled()) {
    setFocus(Qt::MouseFocusReason);
    // If the focus did not end up in the grid, for example because its window is not active, the
    // press is dropped and nothing is selected or dragged.
    if (!IsActiveControl()) return;
  }
  bool dragStarted = false;
  if (aButton == TMouseButton::mbLeft && (aShift & ssDouble)) {
    DblClick();
  } else if (aButton == TMouseButton::mbLeft) {
    TGridState state;
    int index = -1, position = 0, offset = 0;
    DetectSizingState(aX, aY, state, index, position, offset);
    // A press on a sizing handle starts the sizing and ends here: it selects no cell and does not
    // raise OnMouseDown.
    if (state != TGridState::Normal) {
      FPointerState = state;
      FSizingLine = index;
      FSizingPosition = position;
      FSizingOffset = offset;
      ShowSizingLine();
      return;
    }
    const TCellCoord cell = CellAtPoint(aX, aY);
    if (cell.Col < 0 || cell.Row < 0) {
      // Outside every cell.
    } else if (cell.Col < FFixedCols || cell.Row < FFixedRows) {
      if (FHotCell.Col >= 0) {
        FHotCell.Pressed = true;
        FHotCell.Button = aButton;
        RepaintCell(FHotCell.Col, FHotCell.Row);
      }
      if (HasOption(goRowMoving) && cell.Col < FFixedCols && cell.Row >= FFixedRows) {
        // Both ends start at the pressed cell, so the drop indicator has a place at once, and a
        // release without movement is recognised in MouseUp as no move.
        FDragFrom = FDragTo = cell.Row;
        if (AllowRowDragStart(cell.Row)) FPointerState = TGridState::RowMoving;
      } else if (HasOption(goColMoving) && cell.Row < FFixedRows && cell.Col >= FFixedCols) {
        FDragFrom = FDragTo = cell.Col;
        if (AllowColumnDragStart(cell.Col)) FPointerState = TGridState::ColMoving;
      }
      if (FPointerState == TGridState::RowMoving || FPointerState == TGridState::ColMoving) {
        dragStarted = true;
        ShowDropIndicator();
        StartTimer();
      }
    } else if (HasOption(goEditing)) {
      // A press on the current cell opens the editor. A press on another cell makes that one
      // current, and RefreshInplaceBox shows the editor there if FEditorOpen was already set. The
      // pointer state stays Normal, so no selection drag starts and Click is called now rather
      // than on release.
      if (cell == FCurrent) {
        OpenInplaceEditor();
      } else {
        SetCurrentCell(cell.Col, cell.Row, true, true);
        RefreshInplaceBox();
      }
      Click();
    } else {
      // Without editing, the press starts a selection drag. Click follows in MouseUp, and the
      // timer goes on extending the selection while the pointer rests outside the cells.
      FPointerState = TGridState::Selecting;
      StartTimer();
      if (aShift & ssShift)
        ExtendSelection(cell);
      else
        SetCurrentCell(cell.Col, cell.Row, true, true);
    }
  }
  SetActiveRegion(FindRegionDecoratorAt(aX, aY));
  try {
    if (OnMouseDown) OnMouseDown(this, aButton, aShift, aX, aY);
  } catch (...) {
    // A failing handler must not leave a drag behind on the screen; its error is reported, not
    // passed on to the pointer's caller.
    if (dragStarted) HideOverlay();
    HandleApplicationException(std::current_exception());
  }
}

void TCustomGridDst::MouseMove(TShiftState aShift, int aX, int aY) {
  FLastPointer = QPoint(aX, aY);
  const TGridDrawInfo info = ComputeDrawInfo();
  switch (FPointerState) {
    case TGridState::ColSizing:
    case TGridState::RowSizing:
      // The line follows the pointer at the distance it was grabbed at. Nothing is resized until
      // MouseUp, so CancelMode can drop the sizing by hiding the line.
      FSizingPosition = (FPointerState == TGridState::ColSizing ? aX : aY) + FSizingOffset;
      ShowSizingLine();
      break;
    case TGridState::Selecting:
    case TGridState::RowMoving:
    case TGridState::ColMoving: {
      const TCellCoord cell = CellAtPoint(aX, aY);
      // Over the fixed cells, or further than one cell past the last full one, the move is ignored
      // here. TimerTick takes over there, which sets the pace of the scrolling by the timer and
      // not by the number of mouse events.
      if (InsideCells(cell, FFixedCols, FFixedRows) &&
          cell.Col <= info.Horz.LastFullVisibleCell + 1 &&
          cell.Row <= info.Vert.LastFullVisibleCell + 1) {
        if (FPointerState == TGridState::Selecting) {
          if (!(cell == FAnchor)) ExtendSelection(cell);
        } else if (FPointerState == TGridState::ColMoving) {
          DragOver(aX, cell);
        } else {
          DragOver(aY, cell);
        }
      }
      break;
    }
    default: {
      const TCellCoord cell = CellAtPoint(aX, aY);
      const bool hot = cell.Col >= 0 && cell.Row >= 0 &&
                       ((cell.Row < FFixedRows && HasOption(goFixedRowClick)) ||
                        (cell.Col < FFixedCols && HasOption(goFixedColClick)));
      // A fixed cell is hot just when clicks on its kind are enabled. On a change both the cell
      // that loses the state and the one that gains it are repainted. FHotCell.Col is zero or more
      // while there is a hot cell.
      if (hot) {
        if (FHotCell.Col >= 0) RepaintCell(FHotCell.Col, FHotCell.Row);
        if (cell.Col != FHotCell.Col || cell.Row != FHotCell.Row) {
          FHotCell = THotCell{cell.Col, cell.Row, false, TMouseButton::mbLeft};
          RepaintCell(cell.Col, cell.Row);
        }
      } else {
        if (FHotCell.Col >= 0) {
          RepaintCell(FHotCell.Col, FHotCell.Row);
          FHotCell = THotCell{};
        }
        SetHotRegion(FindRegionDecoratorAt(aX, aY));
      }
      break;
    }
  }
  UpdateCursor(aX, aY);
  if (OnMouseMove) OnMouseMove(this, aShift, aX, aY);
}

void TCustomGridDst::DragOver(int aPos, TCellCoord aCell) {
  const bool rows = FPointerState == TGridState::RowMoving;
  TGridDrawInfo info = ComputeDrawInfo();
  const TGridAxisDrawInfo* axis = rows ? &info.Vert : &info.Horz;
  int hit = rows ? aCell.Row : aCell.Col;
  // Called for each move and for each timer tick, so an unchanged target returns before anything
  // is redrawn.
  if (hit == FDragTo) return;
  // These two tests stop at the ends of the axis: with the target already on the first movable
  // cell or on the last one, a pointer beyond it has nothing further to reach.
  if (FDragTo == axis->FixedCellCount && aPos < axis->FixedBoundary) return;
  if (FDragTo == axis->GridCellCount - 1 && aPos > axis->GridBoundary) return;
  // The bar is taken away before any scrolling, and ShowDropIndicator puts it back at the end from
  // the new cell positions.
  HideOverlay();
  const Qt::Orientation bar = rows ? Qt::Vertical : Qt::Horizontal;
  if (aPos < axis->FixedBoundary) {
    if (axis->FirstGridCell > axis->FixedCellCount) {
      ScrollByCode(bar, TScrollCode::LineUp, 0);
      // Scrolling changes which cells are visible, so the draw info is taken again before the
      // target is read from it.
      info = ComputeDrawInfo();
      axis = rows ? &info.Vert : &info.Horz;
    }
    hit = axis->FirstGridCell;
  } else if (aPos >= axis->FullVisBoundary) {
    // The target first goes to the last full cell and the scrolling starts with the next call.
    // With cell 7 as both target and last full cell of 20, a line is scrolled, and if the last
    // full cell is now 8, the target becomes 8.
    if (FDragTo == axis->LastFullVisibleCell && FDragTo < axis->GridCellCount - 1) {
      ScrollByCode(bar, TScrollCode::LineDown, 0);
      info = ComputeDrawInfo();
      axis = rows ? &info.Vert : &info.Horz;
    }
    hit = axis->LastFullVisibleCell;
  } else if (hit < 0) {
    // The pointer is within this axis but beside the cells of the other one, so the present target
    // is kept.
    hit = FDragTo;
  }
  // A refused cell leaves the last permitted target in place, and the indicator is drawn there
  // again.
  if (rows ? AllowRowDragOver(hit) : AllowColumnDragOver(hit)) FDragTo = hit;
  ShowDropIndicator();
}

void TCustomGridDst::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  FLastPointer = QPoint(aX, aY);
  try {
    const TGridDrawInfo info = ComputeDrawInfo();
    switch (FPointerState) {
      case TGridState::Selecting:
        // Runs while the state is still Selecting, so that the cell under the release is included
        // even if no move event came for it.
        MouseMove(aShift, aX, aY);
        StopTimer();
        RefreshInplaceBox();
        Click();
        break;
      case TGridState::ColSizing:
      case TGridState::RowSizing: {
        HideOverlay();
        const bool columns = FPointerState == TGridState::ColSizing;
        const TGridAxisDrawInfo& axis = columns ? info.Horz : info.Vert;
        // Adds up the cells before the sized one to find where it starts. With the fixed boundary
        // at 50, a first visible cell of 80 and lines of 1, the second starts at 131; a line
        // dropped at 171 gives it a size of 40.
        int start = axis.FixedBoundary;
        for (int i = axis.FirstGridCell; i < FSizingLine; ++i)
          start += axis.GetExtent(i) + axis.EffectiveLineWidth;
        const int size = FSizingPosition - start;
        // Only a size that was applied reaches the column's listeners; a row is no column.
        if (size > 1 && FSizingLine >= 0 && FSizingLine < (columns ? FColCount : FRowCount)) {
          if (columns) {
            SetColWidths(FSizingLine, size);
            ColumnResized(FSizingLine, size);
          } else {
            SetRowHeights(FSizingLine, size);
          }
        }
        break;
      }
      case TGridState::RowMoving:
      case TGridState::ColMoving: {
        HideOverlay();
        StopTimer();
        const bool rows = FPointerState == TGridState::RowMoving;
        // The permission is asked first, then a drop on the starting cell is ignored.
        if ((rows ? AllowRowDrop(FDragTo) : AllowColumnDrop(FDragTo)) && FDragFrom != FDragTo) {
          if (rows)
            MoveRowTo(FDragFrom, FDragTo);
          else
            MoveColumnTo(FDragFrom, FDragTo);
        }
        RefreshInplaceBox();
        break;
      }
      default: {
        RefreshInplaceBox();
        // A click on a fixed cell counts on release and is reported for the cell now under the
        // pointer, provided that a hot cell is set.
        if (aButton == TMouseButton::mbLeft && FHotCell.Col >= 0) {
          const TCellCoord cell = CellAtPoint(aX, aY);
          if (cell.Col >= 0 && cell.Row >= 0 &&
              ((cell.Col < FFixedCols && HasOption(goFixedColClick)) ||
               (cell.Row < FFixedRows && HasOption(goFixedRowClick))))
            FixedCellClicked(cell.Col, cell.Row);
        }
        break;
      }
    }
    // Raised before the state is reset below, so the handler still runs with the pointer state of
    // the finished action.
    if (OnMouseUp) OnMouseUp(this, aButton, aShift, aX, aY);
  } catch (...) {
    // The same reset as on the normal way out. Without it, a failing move, resize or handler would
    // leave the grid dragging with no button down.
    FPointerState = TGridState::Normal;
    FHotCell.Pressed = false;
    if (FHotCell.Col >= 0) RepaintCell(FHotCell.Col, FHotCell.Row);
    throw;
  }
  FPointerState = TGridState::Normal;
  FHotCell.Pressed = false;
  if (FHotCell.Col >= 0) RepaintCell(FHotCell.Col, FHotCell.Row);
}

void TCustomGridDst::TimerTick() {
  const QPoint point = FLastPointer;
  const TGridDrawInfo info = ComputeDrawInfo();
  const TCellCoord cell = CellAtPoint(point.x(), point.y());
  switch (FPointerState) {
    case TGridState::ColMoving:
      DragOver(point.x(), cell);
      break;
    case TGridState::RowMoving:
      DragOver(point.y(), cell);
      break;
    case TGridState::Selecting: {
      // The two axes are tested separately, so a pointer past a corner extends the selection in
      // both directions with one tick.
      int directions = 0;
      if (point.x() < info.Horz.FixedBoundary)
        directions |= sdLeft;
      else if (point.x() > info.Horz.FullVisBoundary)
        directions |= sdRight;
      if (point.y() < info.Vert.FixedBoundary)
        directions |= sdUp;
      else if (point.y() > info.Vert.FullVisBoundary)
        directions |= sdDown;
      if (directions != 0) AutoScroll(directions);
      break;
    }
    default:
      break;
  }
}

void TCustomGridDst::AutoScroll(int aDirections) {
  // Moves one cell per tick and direction, and no further than the first cell that is not fixed or
  // the last one. From column 4, row 6, left and up give column 3, row 5. At the edge nothing
  // changes and ExtendSelection is not called.
  TCellCoord anchor = FAnchor;
  if ((aDirections & sdLeft) && anchor.Col > FFixedCols) --anchor.Col;
  if ((aDirections & sdRight) && anchor.Col < FColCount - 1) ++anchor.Col;
  if ((aDirections & sdUp) && anchor.Row > FFixedRows) --anchor.Row;
  if ((aDirections & sdDown) && anchor.Row < FRowCount - 1) ++anchor.Row;
  if (!(anchor == FAnchor)) ExtendSelection(anchor);
}

void TCustomGridDst::CancelMode() {
  // Ends the action without applying it: no cell is moved and no size is set. What was already
  // selected stays selected.
  switch (FPointerState) {
    case TGridState::Selecting:
      StopTimer();
      break;
    case TGridState::ColSizing:
    case TGridState::RowSizing:
      HideOverlay();
      break;
    case TGridState::ColMoving:
    case TGridState::RowMoving:
      HideOverlay();
      StopTimer();
      break;
    default:
      break;
  }
  FPointerState = TGridState::Normal;
}

// ---- wheel and touch ----

bool TCustomGridDst::DoMouseWheel(TShiftState, int aWheelDelta) {
  // The wheel moves the current row, not just the view. Only the sign of the delta counts, so each
  // event is one row however large the delta is.
  if (aWheelDelta < 0) {
    if (FCurrent.Row < FRowCount - 1) SetRow(FCurrent.Row + 1);
  } else if (aWheelDelta > 0) {
    if (FCurrent.Row > FFixedRows) SetRow(FCurrent.Row - 1);
  }
  return true;
}

void TCustomGridDst::wheelEvent(QWheelEvent* aEvent) {
  aEvent->accept();
  GuardEventHandler(
      [&] { DoMouseWheel(ShiftStateOf(aEvent->modifiers()), aEvent->angleDelta().y()); });
}

void TCustomGridDst::PanStart(QPoint aPoint) { FPanOrigin = aPoint; }

void TCustomGridDst::PanMove(QPoint aPoint) {
  const int dx = aPoint.x() - FPanOrigin.x(), dy = aPoint.y() - FPanOrigin.y();
  // Vertical movement wins: columns are scrolled just when the finger is within 1 pixel of its
  // starting height.
  if (std::abs(dy) < 2) {
    if (std::abs(dx) < 2) return;
    // At least 1, because a column of width 0 would otherwise cause a division by zero.
    const int width = std::max(1, GetColWidths(FTopLeft.Col));
    const int steps = dx / width;
    if (steps == 0) return;
    // A finger moving right shows the columns on the left.
    SetTopLeft(
        std::clamp(FTopLeft.Col - steps, FFixedCols, std::max(FFixedCols, LargestTopLeft().Col)),
        FTopLeft.Row);
    // Keeps the part that made no full column for the next event. With a width of 40 and a
    // movement of 100, 2 columns are scrolled and the origin is set 20 pixels behind the finger;
    // to the left the remainder is negative and works the same way.
    FPanOrigin = QPoint(aPoint.x() - dx % width, aPoint.y());
  } else {
    const int height = std::max(1, GetRowHeights(FTopLeft.Row));
    const int steps = dy / height;
    if (steps == 0) return;
    SetTopLeft(FTopLeft.Col, std::clamp(FTopLeft.Row - steps, FFixedRows,
                                        std::max(FFixedRows, LargestTopLeft().Row)));
    FPanOrigin = QPoint(aPoint.x(), aPoint.y() - dy % height);
  }
}

bool TCustomGridDst::viewportEvent(QEvent* aEvent) {
  switch (aEvent->type()) {
    case QEvent::Leave:
      // No further move event arrives once the pointer has left, so the hot cell has to be cleared
      // here.
      if (FHotCell.Col >= 0) {
        RepaintCell(FHotCell.Col, FHotCell.Row);
        FHotCell = THotCell{};
      }
      break;
    case QEvent::Gesture: {
      auto* gesture = static_cast<QGestureEvent*>(aEvent);
      if (auto* pan = static_cast<QPanGesture*>(gesture->gesture(Qt::PanGesture))) {
        const QPoint at =
            viewport()->mapFromGlobal(pan->hotSpot().toPoint()) + pan->offset().toPoint();
        GuardEventHandler([&] {
          if (pan->state() == Qt::GestureStarted)
            PanStart(at);
          else if (pan->state() == Qt::GestureUpdated)
            PanMove(at);
        });
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(aEvent);
}

bool TCustomGridDst::event(QEvent* aEvent) {
  if (aEvent->type() == QEvent::FontChange && FInplaceEditor) FInplaceEditor->setFont(font());
  return QAbstractScrollArea::event(aEvent);
}

// ---- focus ----

void TCustomGridDst::focusInEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusInEvent(aEvent);
  GuardEventHandler([this] {
    InvalidateRange(Selection());
    RepaintCell(FCurrent.Col, FCurrent.Row);
    // The editor may have been hidden for lack of focus. MayShowEditor can now succeed again, so
    // an editor that is still marked open returns.
    RefreshInplaceBox();
  });
}

void TCustomGridDst::focusOutEvent(QFocusEvent* aEvent) {
  QAbstractScrollArea::focusOutEvent(aEvent);
  GuardEventHandler([this] {
    InvalidateRange(Selection());
    RepaintCell(FCurrent.Col, FCurrent.Row);
    // Qt has already switched to the new focus widget when this event arrives, so this is the
    // widget that receives the focus, or null when none does.
    QWidget* next = QApplication::focusWidget();
    const bool toEditor = FInplaceEditor && next == FInplaceEditor;
    // Focus going to the editor changes nothing. Otherwise a running drag is cancelled; if the
    // focus leaves the grid, or goes nowhere, the editor is closed for good, while inside the grid
    // or with goAlwaysShowEditor it is just hidden and can come back.
    if (!toEditor) {
      CancelMode();
      if (!(next && isAncestorOf(next)) && !HasOption(goAlwaysShowEditor))
        CloseInplaceEditor();
      else
        HideInplaceBox();
    }
  });
}

// ---- the in-place editor, grid side ----

bool TCustomGridDst::MayShowEditor() {
  // FEditorOpen is the wish to have an editor, and this decides whether it may be seen. The wish
  // survives a refusal, so the editor appears once the conditions hold again.
  return HasOption(goEditing) && !HasOption(goRowSelect) && FEditorOpen &&
         (HasOption(goAlwaysShowEditor) || IsActiveControl());
}

TInplaceEditDst* TCustomGridDst::MakeInplaceEditor() { return PNew<TInplaceEditDst>(nullptr); }

void TCustomGridDst::SetEditorOpen(bool aValue) {
  if (!aValue) {
    CloseInplaceEditor();
    return;
  }
  OpenInplaceEditor();
  // Loading a cell selects its whole text, so typing would replace it. Opened this way, the editor
  // has the caret at the end and typing adds to the text.
  if (FInplaceEditor) FInplaceEditor->ClearTextSelection();
}

void TCustomGridDst::OpenInplaceEditor() {
  FEditorOpen = true;
  RefreshInplaceBox();
}

void TCustomGridDst::CloseInplaceEditor() {
  // Cleared before the box is hidden: hiding can return the focus to the grid, and focusInEvent
  // would reopen the editor if the flag were still set.
  FEditorOpen = false;
  HideInplaceBox();
}

void TCustomGridDst::OpenInplaceEditorWithChar(QChar aChar) {
  OpenInplaceEditor();
  // If the editor could not be shown, the character is dropped.
  if (!FInplaceEditor || !FInplaceEditor->isVisible()) return;
  const int key = aChar.unicode() == VK_BACK ? Qt::Key_Backspace : 0;
  // Posted rather than sent, so the editor handles it after the present key event is finished. Qt
  // takes ownership of the event, which must therefore come from the heap. A freshly loaded cell
  // has its whole text selected, so the character replaces it.
  QCoreApplication::postEvent(FInplaceEditor,
                              new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(aChar)));
}

void TCustomGridDst::RefreshInplaceBox() {
  if (FDestroying || !MayShowEditor()) return;
  // The editor is created the first time it may be shown, so FInplaceEditor can be null everywhere
  // else.
  if (!FInplaceEditor) {
    FInplaceEditor = MakeInplaceEditor();
    FInplaceEditor->Grid = this;
    FInplaceEditor->setParent(viewport());
    FInplaceEditor->setFont(font());
    UpdateEditor();
  } else if (FCurrent.Col != FEditorCol || FCurrent.Row != FEditorRow) {
    // The old cell's text must be stored before UpdateEditor loads the new one. Hiding resets the
    // editor's cell to -1, so a hidden editor comes through here and is loaded again, while one
    // still on its cell keeps the text being typed.
    HideInplaceBox();
    UpdateEditor();
  }
  // Asked again because storing and loading run other code, which may have closed the editor or
  // moved the focus.
  if (MayShowEditor()) FInplaceEditor->MoveToAndRepaint(GetCellBounds(FCurrent.Col, FCurrent.Row));
}

void TCustomGridDst::UpdateEditor() {
  // Records which cell the text belongs to. StoreInplaceText writes to this cell and not to the
  // current one, which may have moved on by then.
  FEditorCol = FCurrent.Col;
  FEditorRow = FCurrent.Row;
  FInplaceEditor->LoadCellContents();
  EditorWritable = GetEditMaxLength() != -1;
  FInplaceEditor->selectAll();
}

void TCustomGridDst::HideInplaceBox() {
  if (!FInplaceEditor) return;
  try {
    StoreInplaceText();
  } catch (...) {
    // A text that could not be stored must not be tried again at every later hide, so the cell is
    // forgotten and the box hidden before the error goes on to the caller.
    FEditorCol = FEditorRow = -1;
    FInplaceEditor->HideEditor();
    throw;
  }
  // Reset before HideEditor, which may give the focus back to the grid and so run
  // RefreshInplaceBox; that call then finds the editor bound to no cell and loads it afresh.
  FEditorCol = FEditorRow = -1;
  FInplaceEditor->HideEditor();
}

void TCustomGridDst::StoreInplaceText() {
  // A cell of -1 means that the editor holds no cell's text, so there is nothing to write.
  if (FInplaceEditor && FEditorCol != -1 && FEditorRow != -1)
    SetEditText(FEditorCol, FEditorRow, FInplaceEditor->text());
}

void TCustomGridDst::TopLeftChanged() {
  if (FInplaceEditor && FEditorCol >= 0 && FInplaceEditor->isVisible())
    FInplaceEditor->MoveTo(GetCellBounds(FCurrent.Col, FCurrent.Row));
}

// ---- the in-place editor ----

TInplaceEditDst::TInplaceEditDst(TPComponent* aOwner) : TPControl<QLineEdit>(aOwner) {
  setFrame(false);
  setFocusPolicy(Qt::ClickFocus);
  hide();
  // Qt emits textEdited for the user's changes but not for setText, so each keystroke is stored in
  // the cell while loading a cell writes nothing back.
  connect(this, &QLineEdit::textEdited, this, [this] {
    GuardEventHandler([this] {
      if (Grid) Grid->StoreInplaceText();
    });
  });
}

void TInplaceEditDst::LoadCellContents() {
  setText(QString());
  if (!Grid) return;
  FEditMask = Grid->GetEditMask(Grid->Col(), Grid->Row());
  setText(Grid->GetEditText(Grid->Col(), Grid->Row()));
  const int maxLength = Grid->GetEditMaxLength();
  // Zero or less sets no limit of its own, so the usual maximum of QLineEdit is used.
  setMaxLength(maxLength > 0 ? maxLength : 32767);
}

void TInplaceEditDst::AfterBoundsChange() { setTextMargins(2, 2, 2, 0); }

void TInplaceEditDst::Place(const TRect& aRect, bool aRepaint) {
  // An empty rectangle leaves nothing to show. The box is hidden without storing or forgetting its
  // cell.
  if (aRect.Width() <= 0 || aRect.Height() <= 0) {
    HideEditor();
    return;
  }
  const bool wasHidden = !isVisible();
  setGeometry(aRect.Left, aRect.Top, aRect.Width(), aRect.Height());
  show();
  AfterBoundsChange();
  if (wasHidden || aRepaint) update();
  // The focus is taken just from the grid itself, so placing the editor never pulls it out of
  // another control.
  if (Grid && Grid->hasFocus()) setFocus(Qt::OtherFocusReason);
}

void TInplaceEditDst::MoveTo(const TRect& aRect) { Place(aRect, false); }
void TInplaceEditDst::MoveToAndRepaint(const TRect& aRect) { Place(aRect, true); }

void TInplaceEditDst::HideEditor() {
  if (!isVisible()) return;
  // Read before hide(), which takes the focus away from the widget. Without handing it back, Qt
  // would choose the next widget and the keyboard would leave the grid.
  const bool hadFocus = hasFocus();
  hide();
  if (hadFocus && Grid) Grid->setFocus(Qt::OtherFocusReason);
}

void TInplaceEditDst::ClearTextSelection() {
  deselect();
  setCursorPosition(text().size());
}

bool TInplaceEditDst::EditCanModify() { return Grid ? Grid->EditorCanModify() : true; }

bool TInplaceEditDst::CaretAtStart() const {
  // A fully selected text counts as the start if the caret stands at 0. selectAll leaves the caret
  // at the end, so a freshly loaded text that is not empty counts as the end but not as the start.
  return cursorPosition() == 0 &&
         (!hasSelectedText() || (selectionStart() == 0 && selectedText().size() == text().size()));
}

bool TInplaceEditDst::CaretAtEnd() const {
  const int length = text().size();
  return (cursorPosition() == length && !hasSelectedText()) ||
         (hasSelectedText() && selectionStart() == 0 && selectedText().size() == length);
}

void TInplaceEditDst::EditorKeyDown(Word& aKey, TShiftState aShift) {
  if (!Grid) return;
  // Hands the key to the grid and marks it as used, so that the line edit does not act on it too.
  // KeyDown raises OnKeyDown itself, so these cases return before the call at the end of this
  // method, which would raise it a second time.
  auto toGrid = [&] {
    Grid->KeyDown(aKey, aShift);
    aKey = 0;
  };
  const bool alwaysShow = Grid->HasOption(goAlwaysShowEditor);
  switch (aKey) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_ESCAPE:
      toGrid();
      return;
    case VK_TAB:
      if (!(aShift & ssAlt)) {
        toGrid();
        return;
      }
      break;
    case VK_HOME:
    case VK_LEFT:
      // The editor gives up Home and Left just when it is always shown, where there is no other
      // way to leave the cell with them; otherwise they move the caret in the text. Ctrl hands
      // them over from any caret position.
      if (alwaysShow && ((aShift & ssCtrl) || CaretAtStart())) {
        toGrid();
        return;
      }
      break;
    case VK_END:
    case VK_RIGHT:
      if (alwaysShow && ((aShift & ssCtrl) || CaretAtEnd())) {
        toGrid();
        return;
      }
      break;
    case VK_INSERT:
      if (aShift == 0) {
        toGrid();
        return;
      }
      // Shift+Insert pastes, so it is swallowed when the cell may not be changed.
      if (aShift == ssShift && !EditCanModify()) {
        aKey = 0;
        return;
      }
      break;
    case VK_DELETE:
      if (aShift == ssCtrl) {
        toGrid();
        return;
      }
      if (!EditCanModify()) {
        aKey = 0;
        return;
      }
      break;
    case VK_F1 + 1:  // F2
      if (Grid->OnKeyDown) Grid->OnKeyDown(Grid, aKey, aShift);
      // The handler may have replaced or cleared the key, so the caret is moved just when it is
      // still F2.
      if (aKey == VK_F1 + 1) {
        ClearTextSelection();
        aKey = 0;
      }
      return;
    default:
      break;
  }
  if (Grid->OnKeyDown) Grid->OnKeyDown(Grid, aKey, aShift);
}

void TInplaceEditDst::EditorKeyPress(QChar& aKey) {
  if (!Grid) return;
  // The grid comes first: its handler can change or clear the character, and Enter may close this
  // editor.
  Grid->KeyPress(aKey);
  if (aKey.isNull()) return;
  const ushort code = aKey.unicode();
  if (code >= 32 && !Grid->EditorAcceptsKey(aKey)) {
    QApplication::beep();
    aKey = QChar();
    return;
  }
  switch (code) {
    case VK_RETURN:
      // Reached when the editor is always shown, since KeyPress uses Enter up otherwise. Enter
      // then switches between the whole text selected and nothing selected.
      if (hasSelectedText() && selectionStart() == 0 && selectedText().size() == text().size())
        deselect();
      else
        selectAll();
      aKey = QChar();
      return;
    case VK_TAB:
    case VK_ESCAPE:
      aKey = QChar();
      return;
    case VK_BACK:
    case 0x16:  // Ctrl+V
    case 0x18:  // Ctrl+X
      // These edit the text although their codes are below 32, so they need the same check as
      // printable characters. Other control characters, such as Ctrl+C, pass unhindered.
      if (!EditCanModify()) aKey = QChar();
      return;
    default:
      if (code >= 32 && !EditCanModify()) aKey = QChar();
      return;
  }
}

void TInplaceEditDst::keyPressEvent(QKeyEvent* aEvent) {
  bool handled = false;
  GuardEventHandler([&] {
    const TShiftState shift = ShiftStateOf(aEvent->modifiers());
    Word key = QtKeyToVirtualKey(aEvent->key(), aEvent->modifiers());
    if (key != 0) {
      EditorKeyDown(key, shift);
      if (key == 0) {
        handled = true;
        return;
      }
    }
    // Catches paste and cut by the platform's own shortcuts, which need not carry the control
    // characters that EditorKeyPress looks for.
    if ((aEvent->matches(QKeySequence::Paste) || aEvent->matches(QKeySequence::Cut)) &&
        !EditCanModify()) {
      handled = true;
      return;
    }
    const QString text = aEvent->text();
    if (text.isEmpty()) return;
    QChar character = text.at(0);
    if (aEvent->key() == Qt::Key_Backspace) character = QChar(VK_BACK);
    EditorKeyPress(character);
    if (character.isNull()) handled = true;
  });
  // A handled key must not reach QLineEdit, which would still insert its text or move the caret.
  if (handled) {
    aEvent->accept();
    return;
  }
  QLineEdit::keyPressEvent(aEvent);
}

void TInplaceEditDst::keyReleaseEvent(QKeyEvent* aEvent) {
  GuardEventHandler([&] {
    Word key = QtKeyToVirtualKey(aEvent->key(), aEvent->modifiers());
    if (Grid && key != 0) Grid->KeyUp(key, ShiftStateOf(aEvent->modifiers()));
  });
  QLineEdit::keyReleaseEvent(aEvent);
}

void TInplaceEditDst::wheelEvent(QWheelEvent* aEvent) {
  aEvent->accept();
  GuardEventHandler([&] {
    if (Grid) Grid->DoMouseWheel(ShiftStateOf(aEvent->modifiers()), aEvent->angleDelta().y());
  });
}

void TInplaceEditDst::mousePressEvent(QMouseEvent* aEvent) {
  // The grid's press and this one together make a double click if they are close enough: presses
  // at 5000 and 5300 with an interval of 500 differ by 300 and count. Clearing ClickTime makes the
  // next press an ordinary one.
  if (aEvent->button() == Qt::LeftButton && ClickTime != 0 &&
      aEvent->timestamp() - static_cast<quint64>(ClickTime) <
          static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
    ClickTime = 0;
    GuardEventHandler([this] {
      if (Grid) Grid->DblClick();
    });
    aEvent->accept();
    return;
  }
  QLineEdit::mousePressEvent(aEvent);
}

void TInplaceEditDst::mouseDoubleClickEvent(QMouseEvent* aEvent) {
  aEvent->accept();
  GuardEventHandler([this] {
    if (Grid) Grid->DblClick();
  });
}

void TInplaceEditDst::focusOutEvent(QFocusEvent* aEvent) {
  QLineEdit::focusOutEvent(aEvent);
  GuardEventHandler([this] {
    if (!Grid) return;
    // A null widget counts as leaving as well. The editor has already lost the focus here, so
    // HideEditor does not pull it back to the grid.
    QWidget* next = QApplication::focusWidget();
    // Leaving the grid altogether closes the editor.
    if (next != Grid && !(next && Grid->isAncestorOf(next)) && !Grid->HasOption(goAlwaysShowEditor))
      Grid->CloseInplaceEditor();
  });
}

bool TInplaceEditDst::focusNextPrevChild(bool aNext) {
  if (Grid && Grid->HasOption(goTabs)) return false;
  return QLineEdit::focusNextPrevChild(aNext);
}
