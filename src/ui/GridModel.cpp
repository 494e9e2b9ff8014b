// The grid's data model, geometry, selection and scrolling.
#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QScrollBar>
#include <algorithm>
#include <utility>

#include "drawing/PCanvas.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/Grids.h"

namespace {

const QString kIndexOutOfRange = QStringLiteral("Grid index out of range");
const QString kFixedRowsTooBig = QStringLiteral("Fixed row count must be less than row count");
const QString kTooManyDeleted = QStringLiteral("Too many rows or columns deleted");
const QString kGridTooLarge = QStringLiteral("Grid too large for operation");
// This ceiling is tested in ResizeExtents, so it applies to a size list that has been allocated; a
// list still empty, meaning all defaults, skips the test.
constexpr int kMaxExtents = 0x7FFFFFD;
// The scroll bars work on 0..127 whatever the number of lines.
constexpr int kScrollRange = 127;

[[noreturn]] void InvalidOp(const QString& message) { throw EInvalidGridOperationDst(message); }

// Rounded a × b / c, -1 for c = 0.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is taken in 64 bits because two ints multiplied can exceed the int range before
  // the division brings the value down again.
  const qint64 product = static_cast<qint64>(a) * b;
  // Half the divisor is added in the product's own direction, so the truncating division rounds to
  // nearest. For 5 × 127 / 40 the product is 635, adding 20 gives 655, and the result is 16 rather
  // than 15.
  const qint64 half = (c > 0 ? c : -c) / 2;
  const qint64 result = product >= 0 ? (product + half) / c : (product - half) / c;
  return static_cast<int>(result);
}

// Implements the grid's timer interface on a QTimer, which needs a running Qt event loop in its
// thread to deliver ticks.
class TQtGridTimer : public TGridTimer {
public:
  void Start(int intervalMs, std::function<void()> tick) override {
    // The previous tick is disconnected first. Otherwise each Start would add one more callback
    // and a single timeout would run all of them.
    FTimer.disconnect();
    QObject::connect(&FTimer, &QTimer::timeout, std::move(tick));
    FTimer.start(intervalMs);
  }
  void Stop() override { FTimer.stop(); }
  bool Running() const override { return FTimer.isActive(); }

private:
  QTimer FTimer;
};

// Hue-lightness-saturation on the 0..240 scale, as the system's colour utilities compute it.
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// Gives one colour channel from the low level n1, the high level n2 and a hue. Over the first
// sixth of the circle (0..40) the channel climbs from n1 to n2, stays at n2 up to 120, falls back
// until 160 and then rests at n1. With n1 = 0, n2 = 240 and hue 20 the result is 4820 / 40 = 120.
// The hue is wrapped once, which is enough for callers that shift it by a third of the circle.
int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3)
    return n1 + (((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6));
  return n1;
}

}  // namespace

// Shifts a colour's lightness by aDelta steps on the 0..240 scale while keeping hue and
// saturation, by converting to HLS and back in integer arithmetic. For 0xF0F0F0 and -25, the
// lightness is 115455 / 510 = 226, becomes 201, and each channel ends as 201 × 255 / 240 = 213, so
// the result is 0xD5D5D5. A delta of 0 returns early and so avoids the rounding of the round trip.
TColor ColorAdjustLuma(TColor aColor, int aDelta) {
  const TColor rgb = ColorToRGB(aColor);
  if (aDelta == 0) return rgb;
  const int r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const int high = std::max({r, g, b}), low = std::min({r, g, b});
  int l = ((high + low) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  // A grey has no hue, so these starting values stand when all channels are equal; the zero
  // saturation then selects the grey branch below, which does not read h. It also avoids dividing
  // by a zero span.
  int h = kHlsMax * 2 / 3, s = 0;
  if (high != low) {
    if (l <= kHlsMax / 2)
      s = ((high - low) * kHlsMax + (high + low) / 2) / (high + low);
    else
      s = ((high - low) * kHlsMax + (2 * kRgbMax - high - low) / 2) / (2 * kRgbMax - high - low);
    const int span = high - low;
    // Each of the three values says how far its channel lies below the highest one, scaled to a
    // sixth of the circle (0..40). The highest channel itself gets 0.
    const int rd = ((high - r) * (kHlsMax / 6) + span / 2) / span;
    const int gd = ((high - g) * (kHlsMax / 6) + span / 2) / span;
    const int bd = ((high - b) * (kHlsMax / 6) + span / 2) / span;
    // The highest channel picks the third of the circle, and the other two place the hue around
    // it. Pure red has gd = bd = 40 and gives 0; pure green has rd = bd = 40 and gives 80.
    if (r == high)
      h = bd - gd;
    else if (g == high)
      h = kHlsMax / 3 + rd - bd;
    else
      h = kHlsMax * 2 / 3 + gd - rd;
    if (h < 0) h += kHlsMax;
    if (h > kHlsMax) h -= kHlsMax;
  }
  // Clamping keeps a large delta at black or white instead of leaving the scale.
  l = std::clamp(l + aDelta, 0, kHlsMax);
  int nr, ng, nb;
  if (s == 0) {
    nr = ng = nb = l * kRgbMax / kHlsMax;
  } else {
    const int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                    : l + s - (l * s + kHlsMax / 2) / kHlsMax;
    // m2 is the upper channel level and m1 the lower one, placed so that their mean is l. Red,
    // green and blue then read the same curve a third of the circle apart.
    const int m1 = 2 * l - m2;
    nr = (HueToRgb(m1, m2, h + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    ng = (HueToRgb(m1, m2, h) * kRgbMax + kHlsMax / 2) / kHlsMax;
    nb = (HueToRgb(m1, m2, h - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
  }
  nr = std::clamp(nr, 0, 255);
  ng = std::clamp(ng, 0, 255);
  nb = std::clamp(nb, 0, 255);
  return nr | (ng << 8) | (nb << 16);
}

// ---- construction ----

TCustomGridDst::TCustomGridDst(TPComponent* aOwner)
    : TPControl<QAbstractScrollArea>(aOwner),
      FColor(clWindow),
      FFixedColor(clBtnFace),
      FGradientStartColor(clWhite),
      FGradientEndColor(ColorAdjustLuma(0xF0F0F0, -25)),
      FPaintColor(clWindow),
      FTimer(std::make_unique<TQtGridTimer>()),
      FCanvas(std::make_unique<TPCanvas>()),
      FMouse(TMouseHandlers{
          [this](TMouseButton b, TShiftState s, int x, int y) { MouseDown(b, s, x, y); },
          [this](TShiftState s, int x, int y) { MouseMove(s, x, y); },
          [this](TMouseButton b, TShiftState s, int x, int y) { MouseUp(b, s, x, y); }}) {
  setFocusPolicy(Qt::StrongFocus);
  // With this attribute Qt does not erase the area before a paint event, so the painting code has
  // to cover all of it or old pixels remain.
  setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setAttribute(Qt::WA_NoSystemBackground);
  // Without tracking, Qt sends move events just while a button is held, and MouseMove would not
  // hear of plain hovering.
  viewport()->setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
    bar->setRange(0, 0);
    bar->setTracking(true);
  }
  // The bars are driven by actions rather than by value changes, because a bar's 0..127 value says
  // nothing about whether the user asked for a line, a page or an end.
  connect(horizontalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollBarAction(Qt::Horizontal, action); });
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollBarAction(Qt::Vertical, action); });
  // Letting go of the thumb applies its final place as ThumbPosition, which ScrollByCode obeys
  // even when goThumbTracking is off and the drag itself moved nothing.
  connect(horizontalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
    GuardEventHandler([this] {
      ScrollByCode(Qt::Horizontal, TScrollCode::ThumbPosition,
                   horizontalScrollBar()->sliderPosition());
    });
  });
  connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] {
    GuardEventHandler([this] {
      ScrollByCode(Qt::Vertical, TScrollCode::ThumbPosition, verticalScrollBar()->sliderPosition());
    });
  });
  // This platform reports no visual theme.
  FEffectiveDrawingStyle =
      FDrawingStyle == TGridDrawingStyle::gdsThemed ? TGridDrawingStyle::gdsClassic : FDrawingStyle;
  ResetPositions();
  resize(FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
}

TCustomGridDst::~TCustomGridDst() {
  // The two region pointers are dropped before the list is cleared, so they do not outlive regions
  // they may refer to.
  FActiveRegion = FHotRegion = nullptr;
  FRegions.Clear();
  // The test is needed because SetTimer accepts an empty pointer.
  if (FTimer) FTimer->Stop();
  // The editor no longer reaches a grid that is going away, and the grid no longer reaches the
  // editor: freeing a focused editor hands the focus back to the grid, whose focus handling
  // would otherwise place the editor being destroyed (or make a new one).
  FDestroying = true;
  TInplaceEditDst* editor = std::exchange(FInplaceEditor, nullptr);
  if (editor) editor->Grid = nullptr;
  delete editor;
}

void TCustomGridDst::ResetPositions() {
  // The view, the current cell and the anchor all return to the first cell that is not fixed.
  // SelectCell is not asked and nothing is repainted here, so callers do the repainting.
  FTopLeft = FCurrent = FAnchor = TCellCoord{FFixedCols, FFixedRows};
  // Under row selection the anchor sits in the last column, which makes Selection() span the row.
  if (HasOption(goRowSelect)) FAnchor.Col = FColCount - 1;
}

int TCustomGridDst::ClientWidth() const { return viewport()->width(); }
int TCustomGridDst::ClientHeight() const { return viewport()->height(); }

// ---- counts and sizes ----

void TCustomGridDst::SetColCount(int aValue) {
  if (aValue == FColCount) return;
  if (aValue < 1) aValue = 1;
  // At least one column has to remain outside the fixed ones. Going down to 2 columns with 3 fixed
  // leaves 1 fixed.
  if (FFixedCols >= aValue) FFixedCols = aValue - 1;
  SetCounts(aValue, FRowCount);
  // The anchor marks the right end of a selected row, so it has to follow the last column when the
  // count changes.
  if (HasOption(goRowSelect)) {
    FAnchor.Col = FColCount - 1;
    RepaintWholeGrid();
  }
}

void TCustomGridDst::SetRowCount(int aValue) {
  if (aValue == FRowCount) return;
  if (aValue < 1) aValue = 1;
  if (FFixedRows >= aValue) FFixedRows = aValue - 1;
  SetCounts(FColCount, aValue);
}

void TCustomGridDst::SetFixedCols(int aValue) {
  // Unlike SetFixedRows, which throws, a value outside 0..FColCount - 1 is ignored here.
  if (aValue == FFixedCols || aValue < 0 || aValue >= FColCount) return;
  FFixedCols = aValue;
  // The old first, current and anchor cells could lie inside the new fixed area, so all three
  // start over before the scroll ranges are worked out from them.
  ResetPositions();
  UpdateScrollRanges();
  RepaintWholeGrid();
}

void TCustomGridDst::SetFixedRows(int aValue) {
  if (aValue == FFixedRows) return;
  if (aValue < 0) InvalidOp(kIndexOutOfRange);
  if (aValue >= FRowCount) InvalidOp(kFixedRowsTooBig);
  FFixedRows = aValue;
  ResetPositions();
  UpdateScrollRanges();
  RepaintWholeGrid();
}

int TCustomGridDst::GetColWidths(int aIndex) const {
  // An empty list means that every column has the default width. An index outside the grid also
  // gets the default instead of an error, so geometry code may ask freely.
  if (!FColWidths.empty() && aIndex >= 0 && aIndex < FColCount) return FColWidths[aIndex];
  return FDefaultColWidth;
}

int TCustomGridDst::GetRowHeights(int aIndex) const {
  if (!FRowHeights.empty() && aIndex >= 0 && aIndex < FRowCount) return FRowHeights[aIndex];
  return FDefaultRowHeight;
}

void TCustomGridDst::SetColWidths(int aIndex, int aValue) {
  if (aIndex < 0 || aIndex >= FColCount) InvalidOp(kIndexOutOfRange);
  // The list comes into being with the first individual width and is filled with the default, so
  // the other columns keep their size.
  if (FColWidths.empty()) FColWidths.assign(FColCount, FDefaultColWidth);
  if (FColWidths[aIndex] == aValue) return;
  // This just queues a paint, so the new width is already stored by the time the grid is drawn.
  RepaintWholeGrid();
  FColWidths[aIndex] = aValue;
  ColumnWidthsChanged();
}

void TCustomGridDst::SetRowHeights(int aIndex, int aValue) {
  if (aIndex < 0 || aIndex >= FRowCount) InvalidOp(kIndexOutOfRange);
  if (FRowHeights.empty()) FRowHeights.assign(FRowCount, FDefaultRowHeight);
  if (FRowHeights[aIndex] == aValue) return;
  RepaintWholeGrid();
  FRowHeights[aIndex] = aValue;
  LineHeightsChanged();
}

void TCustomGridDst::SetDefaultColWidth(int aValue) {
  // Setting a default discards all individual widths, and the empty list makes GetColWidths answer
  // with the new default for every column.
  FColWidths.clear();
  FColWidths.shrink_to_fit();
  FDefaultColWidth = aValue;
  ColumnWidthsChanged();
  RepaintWholeGrid();
}

void TCustomGridDst::SetDefaultRowHeight(int aValue) {
  FRowHeights.clear();
  FRowHeights.shrink_to_fit();
  FDefaultRowHeight = aValue;
  LineHeightsChanged();
  RepaintWholeGrid();
}

void TCustomGridDst::SetGridLineWidth(int aValue) {
  if (aValue == FGridLineWidth) return;
  FGridLineWidth = aValue;
  ColumnWidthsChanged();
  LineHeightsChanged();
  RepaintWholeGrid();
}

bool TCustomGridDst::IsTabStop(int aIndex) const {
  // No list means that Tab stops at every column, and an index outside the grid counts as a stop
  // too.
  if (FTabStops.empty() || aIndex < 0 || aIndex >= FColCount) return true;
  return FTabStops[aIndex] != 0;
}

void TCustomGridDst::SetTabStop(int aIndex, bool aValue) {
  if (aIndex < 0 || aIndex >= FColCount) InvalidOp(kIndexOutOfRange);
  if (FTabStops.empty()) FTabStops.assign(FColCount, 1);
  FTabStops[aIndex] = aValue ? 1 : 0;
}

void TCustomGridDst::ResizeExtents(std::vector<int>& aExtents, int aCount, int aDefault) {
  // An empty list stays empty whatever the count, since it already stands for default values at
  // any length. The limits are tested before the list is touched, so a throw leaves it as it was.
  if (aExtents.empty()) return;
  if (aCount < 0) InvalidOp(kTooManyDeleted);
  if (aCount > kMaxExtents) InvalidOp(kGridTooLarge);
  if (aCount == 0) {
    aExtents.clear();
    aExtents.shrink_to_fit();
    return;
  }
  aExtents.resize(aCount, aDefault);
}

void TCustomGridDst::SetCounts(int aColCount, int aRowCount) {
  // The geometry and the counts are taken before anything changes: the old boundaries tell which
  // strip to repaint, and the old counts serve both the rollback and CountsChanged.
  const TGridDrawInfo oldInfo = ComputeDrawInfo();
  const int oldColCount = FColCount, oldRowCount = FRowCount;
  const int oldFixedCols = FFixedCols, oldFixedRows = FFixedRows;
  const TCellCoord oldTopLeft = FTopLeft;
  auto apply = [&](int cols, int rows) {
    // The lists are resized before the counts are stored, because the getters index a non-empty
    // list with any index below the count.
    ResizeExtents(FColWidths, cols, FDefaultColWidth);
    ResizeExtents(FTabStops, cols, 1);
    ResizeExtents(FRowHeights, rows, FDefaultRowHeight);
    FColCount = cols;
    FRowCount = rows;
    if (FFixedCols >= FColCount) FFixedCols = FColCount - 1;
    if (FFixedRows >= FRowCount) FFixedRows = FRowCount - 1;
    // The view and the cells stay inside the new counts.
    FTopLeft.Col = std::clamp(FTopLeft.Col, FFixedCols, FColCount - 1);
    FTopLeft.Row = std::clamp(FTopLeft.Row, FFixedRows, FRowCount - 1);
    const TCellCoord clamped{std::min(FCurrent.Col, FColCount - 1),
                             std::min(FCurrent.Row, FRowCount - 1)};
    if (!(clamped == FCurrent)) {
      // The clamped cell is stored directly first, because SetCurrentCell changes nothing when
      // SelectCell refuses the cell, and the old one may no longer exist.
      FCurrent = clamped;
      SetCurrentCell(clamped.Col, clamped.Row, true, true);
    }
    if (FAnchor.Col >= FColCount || FAnchor.Row >= FRowCount) {
      // An anchor left outside is brought back to the current cell.
      FAnchor = FCurrent;
      ExtendSelection(FCurrent);
    }
    if (RepaintOnResize || !(FTopLeft == oldTopLeft)) {
      RepaintWholeGrid();
    } else {
      // Only what appeared or disappeared beyond the former last visible cells.
      const TGridDrawInfo info = ComputeDrawInfo();
      // Going from 5 to 3 columns of 64 pixels with 1-pixel lines moves the boundary from 325 to
      // 195, so everything from x = 195 to the right edge is repainted. When columns are added,
      // the old boundary is the smaller one.
      if (FColCount != oldColCount) {
        const int from = std::min(oldInfo.Horz.GridBoundary, info.Horz.GridBoundary);
        InvalidateRect(TRect{from, 0, ClientWidth(), ClientHeight()});
      }
      if (FRowCount != oldRowCount) {
        const int from = std::min(oldInfo.Vert.GridBoundary, info.Vert.GridBoundary);
        InvalidateRect(TRect{0, from, ClientWidth(), ClientHeight()});
      }
    }
    UpdateScrollRanges();
  };
  try {
    apply(aColCount, aRowCount);
  } catch (...) {
    FFixedCols = oldFixedCols;
    FFixedRows = oldFixedRows;
    FColCount = oldColCount;
    FRowCount = oldRowCount;
    // The arrays never grew past the check; bring them back to the old counts.
    if (!FColWidths.empty()) FColWidths.resize(oldColCount, FDefaultColWidth);
    if (!FTabStops.empty()) FTabStops.resize(oldColCount, 1);
    if (!FRowHeights.empty()) FRowHeights.resize(oldRowCount, FDefaultRowHeight);
    RepaintWholeGrid();
    throw;
  }
  // Called after the try block, so an exception thrown by an override reaches the caller without
  // undoing the new counts.
  CountsChanged(oldColCount, oldRowCount);
}

// ---- options and look ----

void TCustomGridDst::SetOptions(TGridOptions aValue) {
  if (aValue == FOptions) return;
  // A selected row has no single cell to keep an editor in, so row selection removes the permanent
  // editor.
  if (aValue & goRowSelect) aValue &= ~goAlwaysShowEditor;
  FOptions = aValue;
  // While FEditorOpen is set, a change of options neither opens nor closes the editor.
  if (!FEditorOpen) {
    if (aValue & goAlwaysShowEditor)
      OpenInplaceEditor();
    else
      CloseInplaceEditor();
  }
  // Selecting the current cell again puts it in the first column that is not fixed and the anchor
  // in the last, the form the rest of the code expects of a row selection. The view is not
  // scrolled for this.
  if (aValue & goRowSelect) MoveCurrentCell(FCurrent.Col, FCurrent.Row, true, false);
  RepaintWholeGrid();
}

void TCustomGridDst::SetDrawingStyle(TGridDrawingStyle aValue) {
  FDrawingStyle = aValue;
  // No visual theme on this platform: the themed look is the classic one.
  FEffectiveDrawingStyle =
      aValue == TGridDrawingStyle::gdsThemed ? TGridDrawingStyle::gdsClassic : aValue;
  RepaintWholeGrid();
}

void TCustomGridDst::SetScrollBars(TScrollStyle aValue) {
  if (aValue == FScrollBars) return;
  FScrollBars = aValue;
  const bool horz = aValue == TScrollStyle::ssHorizontal || aValue == TScrollStyle::ssBoth;
  const bool vert = aValue == TScrollStyle::ssVertical || aValue == TScrollStyle::ssBoth;
  // AsNeeded shows a bar while its range is not empty, so UpdateScrollRanges decides its
  // visibility by setting 0..127 or 0..0.
  setHorizontalScrollBarPolicy(horz ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(vert ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  UpdateScrollRanges();
}

void TCustomGridDst::SetBorderStyle(TGridBorderStyle aValue) {
  if (aValue == FBorderStyle) return;
  FBorderStyle = aValue;
  setFrameStyle(aValue == TGridBorderStyle::bsSingle ? QFrame::StyledPanel | QFrame::Sunken
                                                     : QFrame::NoFrame);
}

void TCustomGridDst::SetColor(TColor aValue) {
  if (aValue == FColor) return;
  FColor = aValue;
  RepaintWholeGrid();
}

void TCustomGridDst::SetFixedColor(TColor aValue) {
  if (aValue == FFixedColor) return;
  FFixedColor = aValue;
  RepaintWholeGrid();
}

void TCustomGridDst::SetGradientStartColor(TColor aValue) {
  if (aValue == FGradientStartColor) return;
  FGradientStartColor = aValue;
  RepaintWholeGrid();
}

void TCustomGridDst::SetGradientEndColor(TColor aValue) {
  if (aValue == FGradientEndColor) return;
  FGradientEndColor = aValue;
  RepaintWholeGrid();
}

// ---- current cell, selection, view ----

void TCustomGridDst::SetCol(int aValue) {
  if (aValue != FCurrent.Col) MakeCellCurrent(aValue, FCurrent.Row, true);
}

void TCustomGridDst::SetRow(int aValue) {
  if (aValue != FCurrent.Row) MakeCellCurrent(FCurrent.Col, aValue, true);
}

void TCustomGridDst::SetLeftCol(int aValue) { SetTopLeft(aValue, FTopLeft.Row); }
void TCustomGridDst::SetTopRow(int aValue) { SetTopLeft(FTopLeft.Col, aValue); }

TCellRange TCustomGridDst::Selection() const {
  // The anchor may lie on any side of the current cell; the minimum and maximum put the corners in
  // order. All four edges are inclusive.
  return TCellRange{std::min(FAnchor.Col, FCurrent.Col), std::min(FAnchor.Row, FCurrent.Row),
                    std::max(FAnchor.Col, FCurrent.Col), std::max(FAnchor.Row, FCurrent.Row)};
}

void TCustomGridDst::SetSelection(const TCellRange& aRange) {
  if (aRange.Left < 0 || aRange.Top < 0 || aRange.Right >= FColCount || aRange.Bottom >= FRowCount)
    InvalidOp(kIndexOutOfRange);
  const TCellRange old = Selection();
  // The range is stored as given: SelectCell is not consulted, the view does not scroll and the
  // row selection form is not imposed.
  FAnchor = TCellCoord{aRange.Left, aRange.Top};
  FCurrent = TCellCoord{aRange.Right, aRange.Bottom};
  InvalidateSelectionChange(old, Selection());
}

int TCustomGridDst::VisibleColumns() const {
  const TGridDrawInfo info = ComputeDrawInfo();
  // Counts the columns from the first scrolled one to the last that fits, without the fixed ones:
  // first 3 and last 7 give 5. The result is at least 1, because ComputeDrawInfo starts
  // LastFullVisibleCell at the first cell even if that one does not fit.
  return info.Horz.LastFullVisibleCell - FTopLeft.Col + 1;
}

int TCustomGridDst::VisibleRows() const {
  const TGridDrawInfo info = ComputeDrawInfo();
  return info.Vert.LastFullVisibleCell - FTopLeft.Row + 1;
}

void TCustomGridDst::MakeCellCurrent(int aCol, int aRow, bool aMoveAnchor) {
  // Click runs after this even when SelectCell refuses the move. MoveCurrentCell makes the same
  // move without placing the editor or raising Click.
  SetCurrentCell(aCol, aRow, aMoveAnchor, true);
  RefreshInplaceBox();
  Click();
}

void TCustomGridDst::MoveCurrentCell(int aCol, int aRow, bool aMoveAnchor, bool aShow) {
  SetCurrentCell(aCol, aRow, aMoveAnchor, aShow);
}

void TCustomGridDst::SetCurrentCell(int aCol, int aRow, bool aMoveAnchor, bool aShow) {
  if (aCol < 0 || aRow < 0 || aCol >= FColCount || aRow >= FRowCount) InvalidOp(kIndexOutOfRange);
  // The veto comes before any state changes, so a refused cell leaves the selection, editor and
  // view untouched and the caller gets no error.
  if (!SelectCell(aCol, aRow)) return;
  // The old selection has to be read before FCurrent and FAnchor change, because Selection() is
  // computed from them.
  const TCellRange oldSelection = Selection();
  const TCellCoord oldCurrent = FCurrent;
  FCurrent = TCellCoord{aCol, aRow};
  if (!HasOption(goAlwaysShowEditor)) HideInplaceBox();
  // Without goRangeSelect the anchor follows the current cell even if the caller asked to keep it,
  // so the selection cannot grow beyond one cell or one row.
  if (aMoveAnchor || !HasOption(goRangeSelect)) {
    FAnchor = FCurrent;
    if (HasOption(goRowSelect)) FAnchor.Col = FColCount - 1;
  }
  // This comes after the anchor is set. In a grid of 6 columns with 1 fixed, the current cell ends
  // in column 1 and the anchor in column 5, so the selection covers the whole scrolling part of
  // the row.
  if (HasOption(goRowSelect)) FCurrent.Col = FFixedCols;
  if (aShow) ScrollIntoView(FCurrent);
  InvalidateSelectionChange(oldSelection, Selection());
  // Both cells are repainted on their own because InvalidateSelectionChange does nothing when the
  // two selections are equal.
  RepaintCell(oldCurrent.Col, oldCurrent.Row);
  RepaintCell(FCurrent.Col, FCurrent.Row);
}

void TCustomGridDst::ExtendSelection(TCellCoord aCell) {
  // Extending moves the anchor and leaves the current cell where it is. When ranges are off or the
  // grid is editable, the request becomes an ordinary move of the current cell.
  if (HasOption(goRangeSelect) && !HasOption(goEditing)) {
    const TCellRange old = Selection();
    FAnchor = aCell;
    if (HasOption(goRowSelect)) FAnchor.Col = FColCount - 1;
    ScrollIntoView(FAnchor);
    InvalidateSelectionChange(old, Selection());
  } else {
    SetCurrentCell(aCell.Col, aCell.Row, true, true);
  }
}

void TCustomGridDst::ScrollIntoView(TCellCoord aCell) {
  const TGridDrawInfo info = ComputeDrawInfo();
  if (aCell.Col >= FTopLeft.Col && aCell.Col <= info.Horz.LastFullVisibleCell &&
      aCell.Row >= FTopLeft.Row && aCell.Row <= info.Vert.LastFullVisibleCell)
    return;
  const TCellCoord old = FTopLeft;
  // This is the smallest first cell that still shows aCell in full, so a cell past the right or
  // bottom edge becomes the last visible one and the view moves no further than needed. A cell
  // before the view becomes the first.
  const TCellCoord largest = LargestFirstCell(aCell);
  // A fixed cell is always in view; the view never starts on one.
  if (aCell.Col < FTopLeft.Col) {
    if (aCell.Col >= FFixedCols) FTopLeft.Col = aCell.Col;
  } else if (aCell.Col > info.Horz.LastFullVisibleCell) {
    FTopLeft.Col = std::max(largest.Col, FFixedCols);
  }
  if (aCell.Row < FTopLeft.Row) {
    if (aCell.Row >= FFixedRows) FTopLeft.Row = aCell.Row;
  } else if (aCell.Row > info.Vert.LastFullVisibleCell) {
    FTopLeft.Row = std::max(largest.Row, FFixedRows);
  }
  if (!(old == FTopLeft)) AfterTopLeftMove(old);
}

void TCustomGridDst::SetTopLeft(int aCol, int aRow) {
  if (aCol < FFixedCols || aRow < FFixedRows || aCol >= FColCount || aRow >= FRowCount) {
    // Positions outside the grid are pulled to the nearest valid one rather than rejected, so
    // scrolling code may overshoot.
    aCol = std::clamp(aCol, FFixedCols, FColCount - 1);
    aRow = std::clamp(aRow, FFixedRows, FRowCount - 1);
  }
  if (aCol == FTopLeft.Col && aRow == FTopLeft.Row) return;
  const TCellCoord old = FTopLeft;
  FTopLeft = TCellCoord{aCol, aRow};
  AfterTopLeftMove(old);
}

void TCustomGridDst::AfterTopLeftMove(TCellCoord aOld) {
  // FTopLeft already holds the new cell when this runs. The bars are updated first, then existing
  // pixels are shifted where possible, and TopLeftChanged is told last.
  UpdateScrollPositions();
  const TGridDrawInfo info = ComputeDrawInfo();
  // The pixels between two first cells; false when they span more than the visible area.
  auto distance = [](const TGridAxisDrawInfo& axis, int from, int to, int& amount) {
    amount = 0;
    const int low = std::min(from, to), high = std::max(from, to);
    for (int i = low; i < high; ++i) {
      amount += axis.GetExtent(i) + axis.EffectiveLineWidth;
      // Once the distance exceeds the scrolled area no old pixel can be reused, and the caller
      // repaints everything. Stopping here also keeps the loop short on a jump across many lines.
      if (amount > axis.GridBoundary - axis.FixedBoundary) return false;
    }
    // Going forward moves the contents left or up. From column 2 to 4 with 65 pixels each the
    // shift is -130.
    if (from < to) amount = -amount;
    return true;
  };
  int dx = 0, dy = 0;
  if (distance(info.Horz, aOld.Col, FTopLeft.Col, dx) &&
      distance(info.Vert, aOld.Row, FTopLeft.Row, dy)) {
    const int width = info.Horz.GridExtent, height = info.Vert.GridExtent;
    const int fixedX = info.Horz.FixedBoundary, fixedY = info.Vert.FixedBoundary;
    QWidget* client = viewport();
    // A purely horizontal move includes the fixed rows, because the headings travel with their
    // columns; the fixed columns stay out of it.
    if (dy == 0) {
      client->scroll(dx, 0, QRect(fixedX, 0, width - fixedX, height));
    } else if (dx == 0) {
      client->scroll(0, dy, QRect(0, fixedY, width, height - fixedY));
    } else {
      // A diagonal move shifts three areas separately: the fixed rows sideways, the fixed columns
      // up or down, and the body both ways. The corner where fixed rows and columns meet stays
      // still.
      client->scroll(dx, 0, QRect(fixedX, 0, width - fixedX, fixedY));
      client->scroll(0, dy, QRect(0, fixedY, fixedX, height - fixedY));
      client->scroll(dx, dy, QRect(fixedX, fixedY, width - fixedX, height - fixedY));
    }
  } else {
    RepaintWholeGrid();
  }
  if (HasOption(goRowSelect)) InvalidateRange(Selection());
  TopLeftChanged();
}

// ---- geometry ----

TGridDrawInfo TCustomGridDst::ComputeDrawInfo() const {
  // The layout is worked out afresh on each call from the current counts, sizes and first cell.
  // GetExtent calls back into the grid, so the result must not outlive it and is best not kept
  // across a change of sizes.
  TGridDrawInfo info;
  auto axis = [](TGridAxisDrawInfo& a, int extent, int lineWidth, int fixed, int first, int count,
                 std::function<int(int)> size) {
    a.EffectiveLineWidth = lineWidth;
    a.GridExtent = extent;
    a.FixedCellCount = fixed;
    a.FirstGridCell = first;
    a.GridCellCount = count;
    a.GetExtent = std::move(size);
    a.FixedBoundary = 0;
    for (int i = 0; i < fixed; ++i) a.FixedBoundary += a.GetExtent(i) + lineWidth;
    a.GridBoundary = a.FullVisBoundary = a.FixedBoundary;
    // If not even the first cell fits, it is still reported as the last full one.
    a.LastFullVisibleCell = first;
    for (int i = first; i < count; ++i) {
      a.GridBoundary += a.GetExtent(i) + lineWidth;
      // The line after the last cell may fall outside the view. With 100-pixel cells, 1-pixel
      // lines and no fixed ones, a width of 403 holds 4 cells (404 is within 404), while a width
      // of 400 holds 3 and GridBoundary becomes 400.
      if (a.GridBoundary > extent + lineWidth) {
        a.GridBoundary = extent;
        break;
      }
      a.LastFullVisibleCell = i;
      a.FullVisBoundary = a.GridBoundary;
    }
  };
  // Horizontal positions are spread by the vertical lines, and the other way round. The spacing
  // disappears when both the fixed and the ordinary lines of that direction are off.
  const int horzLine = FOptions & (goFixedVertLines | goVertLines) ? FGridLineWidth : 0;
  const int vertLine = FOptions & (goFixedHorzLines | goHorzLines) ? FGridLineWidth : 0;
  axis(info.Horz, ClientWidth(), horzLine, FFixedCols, FTopLeft.Col, FColCount,
       [this](int i) { return GetColWidths(i); });
  axis(info.Vert, ClientHeight(), vertLine, FFixedRows, FTopLeft.Row, FRowCount,
       [this](int i) { return GetRowHeights(i); });
  return info;
}

namespace {

int CellOnAxis(const TGridAxisDrawInfo& axis, int position) {
  int line, start;
  // Lines between the fixed ones and the first scrolled one are hidden, so the search starts in
  // one of two places. With one fixed column of 65 pixels and first column 5, x = 30 gives 0 and x
  // = 70 gives 5. The pixels of a grid line count for the cell before it, and a position past the
  // last line gives -1.
  if (position < axis.FixedBoundary) {
    line = 0;
    start = 0;
  } else {
    line = axis.FirstGridCell;
    start = axis.FixedBoundary;
  }
  for (int i = line; i < axis.GridCellCount; ++i) {
    start += axis.GetExtent(i) + axis.EffectiveLineWidth;
    if (position < start) return i;
  }
  return -1;
}

}  // namespace

TCellCoord TCustomGridDst::CellAtPoint(int aX, int aY) const {
  const TGridDrawInfo info = ComputeDrawInfo();
  return TCellCoord{CellOnAxis(info.Horz, aX), CellOnAxis(info.Vert, aY)};
}

TCellCoord TCustomGridDst::ClientPointToCell(int aX, int aY) const {
  TCellCoord cell = CellAtPoint(aX, aY);
  // CellAtPoint resolves each axis separately and may return one valid index beside a -1; here a
  // miss on either axis makes the whole cell invalid.
  if (cell.Col < 0 || cell.Row < 0) cell = TCellCoord{-1, -1};
  return cell;
}

void TCustomGridDst::MouseToCell(int aX, int aY, int& aCol, int& aRow) const {
  const TCellCoord cell = ClientPointToCell(aX, aY);
  aCol = cell.Col;
  aRow = cell.Row;
}

int TCustomGridDst::LinePos(const TGridAxisDrawInfo& aAxis, int aLine) const {
  int result = 0, start;
  if (aLine < aAxis.FixedCellCount) {
    start = 0;
  } else {
    if (aLine >= aAxis.FirstGridCell) result = aAxis.FixedBoundary;
    start = aAxis.FirstGridCell;
  }
  for (int i = start; i < aLine; ++i) {
    result += aAxis.GetExtent(i) + aAxis.EffectiveLineWidth;
    if (result > aAxis.GridExtent) return 0;
  }
  return result;
}

namespace {

struct TAxisSpan {
  int Min = 0, Max = 0;
};

}  // namespace

TRect TCustomGridDst::RangeRect(const TCellRange& aRange) const {
  TRect none;
  if (aRange.Left > aRange.Right || aRange.Top > aRange.Bottom) return none;
  const TGridDrawInfo info = ComputeDrawInfo();
  // The one extra cell lets through the line that is cut off at the edge.
  if (aRange.Left > info.Horz.LastFullVisibleCell + 1) return none;
  if (aRange.Top > info.Vert.LastFullVisibleCell + 1) return none;
  auto axis = [&](const TGridAxisDrawInfo& a, int low, int high, TAxisSpan& span) {
    // A range that begins among the scrolled-out lines is cut to the first visible one, or is
    // empty if it also ends there.
    if (low >= a.FixedCellCount && low < a.FirstGridCell) {
      if (high < a.FirstGridCell) return false;
      low = a.FirstGridCell;
    }
    // The end is held to the line after the last full one, which may be partly visible. If that
    // line would start beyond the edge, LinePos gives 0 and the end steps back.
    if (high > a.LastFullVisibleCell) {
      high = a.LastFullVisibleCell;
      if (high < a.GridCellCount - 1) ++high;
      if (LinePos(a, high) == 0) --high;
    }
    span.Min = LinePos(a, low);
    span.Max = LinePos(a, high);
    if (span.Max == 0)
      span.Max = span.Min + a.GetExtent(low);
    else
      span.Max += a.GetExtent(high);
    if (span.Max > a.GridExtent) span.Max = a.GridExtent;
    return true;
  };
  TAxisSpan h, v;
  if (!axis(info.Horz, aRange.Left, aRange.Right, h)) return none;
  if (!axis(info.Vert, aRange.Top, aRange.Bottom, v)) return none;
  return TRect{h.Min, v.Min, h.Max, v.Max};
}

TRect TCustomGridDst::GetCellBounds(int aCol, int aRow) const {
  return RangeRect(TCellRange{aCol, aRow, aCol, aRow});
}

TCellCoord TCustomGridDst::LargestFirstCell(TCellCoord aStart) const {
  const TGridDrawInfo info = ComputeDrawInfo();
  auto axis = [](const TGridAxisDrawInfo& a, int start) {
    int result = start;
    // Room for one more line width is granted because the line after the last cell may fall
    // outside the view, the same rule as in ComputeDrawInfo. With an extent of 400, one fixed
    // column and 65 pixels for each column and its 1-pixel line, starting from 10 the remainder
    // runs 336, 271, 206, 141, 76 and then 11, which is below the fixed boundary of 65, so the
    // answer is 6.
    int line = a.GridExtent + a.EffectiveLineWidth;
    for (int i = start; i >= a.FixedCellCount; --i) {
      const int size = a.GetExtent(i);
      if (size <= 0) continue;
      line -= size + a.EffectiveLineWidth;
      if (line < a.FixedBoundary) {
        // If the start is hidden and the nearest visible line before it is too large to fit, that
        // line is returned, since a hidden line would show nothing.
        if (result == start && a.GetExtent(start) <= 0) result = i;
        break;
      }
      result = i;
    }
    return result;
  };
  return TCellCoord{axis(info.Horz, aStart.Col), axis(info.Vert, aStart.Row)};
}

TCellCoord TCustomGridDst::LargestTopLeft() const {
  // Starting from the last cell gives the furthest useful scroll position: any later first cell
  // would leave empty space after the end.
  return LargestFirstCell(TCellCoord{FColCount - 1, FRowCount - 1});
}

void TCustomGridDst::InvalidateRect(const TRect& aRect) {
  if (aRect.Width() <= 0 || aRect.Height() <= 0) return;
  viewport()->update(QRect(aRect.Left, aRect.Top, aRect.Width(), aRect.Height()));
}

void TCustomGridDst::InvalidateRange(const TCellRange& aRange) {
  TRect rect = RangeRect(aRange);
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // The lines after the cells belong to them.
  const TGridDrawInfo info = ComputeDrawInfo();
  rect.Right += info.Horz.EffectiveLineWidth;
  rect.Bottom += info.Vert.EffectiveLineWidth;
  InvalidateRect(rect);
}

void TCustomGridDst::RepaintCell(int aCol, int aRow) {
  InvalidateRange(TCellRange{aCol, aRow, aCol, aRow});
}

void TCustomGridDst::RepaintColumn(int aCol) {
  InvalidateRange(TCellRange{aCol, 0, aCol, VisibleRows() + 1});
}

void TCustomGridDst::RepaintRow(int aRow) {
  InvalidateRange(TCellRange{FTopLeft.Col, aRow, FTopLeft.Col + VisibleColumns() + 1, aRow});
}

void TCustomGridDst::RepaintWholeGrid() { viewport()->update(); }

void TCustomGridDst::InvalidateSelectionChange(const TCellRange& aOld, const TCellRange& aNew) {
  // Old and new selections are repainted separately rather than as one enclosing rectangle; Qt
  // merges the queued areas.
  if (aOld == aNew) return;
  InvalidateRange(aOld);
  InvalidateRange(aNew);
}

// ---- moving and removing lines ----

namespace {

void MoveExtent(std::vector<int>& extents, int from, int to) {
  if (extents.empty()) return;
  // Takes one entry out and closes the gap towards its new place: moving 0 to 2 turns 10, 20, 30,
  // 40 into 20, 30, 10, 40. The backward variant is needed for the other direction, where the
  // overlapping copy would overwrite entries not yet moved.
  const int moved = extents[from];
  if (from < to)
    std::move(extents.begin() + from + 1, extents.begin() + to + 1, extents.begin() + from);
  else if (from > to)
    std::move_backward(extents.begin() + to, extents.begin() + from, extents.begin() + from + 1);
  extents[to] = moved;
}

void MoveAdjust(int& position, int from, int to) {
  // Keeps an index on the same line after a move. Moving 1 to 3 turns 1 into 3, 2 into 1 and 3
  // into 2, while 0 and 4 stay.
  if (position == from) {
    position = to;
    return;
  }
  const int low = std::min(from, to), high = std::max(from, to);
  if (position >= low && position <= high) position += from > to ? 1 : -1;
}

}  // namespace

void TCustomGridDst::MoveColumnTo(int aFrom, int aTo) {
  if (aFrom == aTo) return;
  if (aFrom < 0 || aTo < 0 || aFrom >= FColCount || aTo >= FColCount) InvalidOp(kIndexOutOfRange);
  const bool widthsKept = !FColWidths.empty();
  MoveExtent(FColWidths, aFrom, aTo);
  MoveExtent(FTabStops, aFrom, aTo);
  MoveAdjust(FCurrent.Col, aFrom, aTo);
  MoveAdjust(FAnchor.Col, aFrom, aTo);
  // A negative editor column means that it is on no cell, and shifting it could turn it into a
  // real index.
  if (FEditorCol >= 0) MoveAdjust(FEditorCol, aFrom, aTo);
  InvalidateRange(
      TCellRange{std::min(aFrom, aTo), 0, std::max(aFrom, aTo), VisibleRows() + FTopLeft.Row});
  // The override is told after the widths, tab stops, current cell and anchor have their new
  // places, so it sees the grid in its final order.
  ColumnMoved(aFrom, aTo);
  // With default widths all columns are equally wide and the move changes no geometry.
  if (widthsKept) ColumnWidthsChanged();
  RefreshInplaceBox();
}

void TCustomGridDst::MoveRowTo(int aFrom, int aTo) {
  if (aFrom == aTo) return;
  if (aFrom < 0 || aTo < 0 || aFrom >= FRowCount || aTo >= FRowCount) InvalidOp(kIndexOutOfRange);
  const bool heightsKept = !FRowHeights.empty();
  MoveExtent(FRowHeights, aFrom, aTo);
  MoveAdjust(FCurrent.Row, aFrom, aTo);
  MoveAdjust(FAnchor.Row, aFrom, aTo);
  if (FEditorRow >= 0) MoveAdjust(FEditorRow, aFrom, aTo);
  RowMoved(aFrom, aTo);
  if (heightsKept) LineHeightsChanged();
  RefreshInplaceBox();
}

void TCustomGridDst::RemoveColumnAt(int aCol) {
  // The column is first moved to the end and then cut off, so overrides get ColumnMoved followed
  // by CountsChanged. A bad index throws before the count changes. In a grid with one column,
  // SetColCount raises 0 back to 1 and the column stays.
  MoveColumnTo(aCol, FColCount - 1);
  SetColCount(FColCount - 1);
}

void TCustomGridDst::RemoveRowAt(int aRow) {
  MoveRowTo(aRow, FRowCount - 1);
  SetRowCount(FRowCount - 1);
}

// ---- scrolling ----

void TCustomGridDst::ScrollByCode(Qt::Orientation aBar, TScrollCode aCode, int aPos) {
  if (isVisible() && focusPolicy() != Qt::NoFocus && !hasFocus()) setFocus();
  // A single column offers no other column to scroll to, so it is shifted by pixels instead.
  if (FColCount == 1 && aBar == Qt::Horizontal) {
    ScrollPixels(aBar, aCode, aPos);
    return;
  }
  const bool horizontal = aBar == Qt::Horizontal;
  const TGridDrawInfo info = ComputeDrawInfo();
  const TGridAxisDrawInfo& axis = horizontal ? info.Horz : info.Vert;
  const int min = horizontal ? FFixedCols : FFixedRows;
  const TCellCoord largest = LargestTopLeft();
  // If everything fits, the largest first cell can fall below the fixed count; the limit is raised
  // so that min ≤ max holds for the clamp below.
  const int max = std::max(min, horizontal ? largest.Col : largest.Row);
  const int old = horizontal ? FTopLeft.Col : FTopLeft.Row;
  int result = old;
  int previous;
  do {
    // Remembering the previous index ends the loop for codes that yield the same target again,
    // such as a thumb position that falls on a hidden line.
    previous = result;
    switch (aCode) {
      case TScrollCode::LineUp:
        result = result - 1;
        break;
      case TScrollCode::LineDown:
        result = result + 1;
        break;
      case TScrollCode::PageUp: {
        const TCellCoord first = LargestFirstCell(horizontal ? TCellCoord{old, FFixedRows}
                                                             : TCellCoord{FFixedCols, old});
        // The old first cell becomes the last fully visible one: if 16 is the earliest start that
        // still shows 20, the view goes from 20 to 16. PageDown mirrors this, and the minimum of 1
        // keeps an oversized cell from blocking the scroll.
        result = result - std::max(1, old - (horizontal ? first.Col : first.Row));
        break;
      }
      case TScrollCode::PageDown:
        result = result + std::max(1, axis.LastFullVisibleCell - old);
        break;
      case TScrollCode::ThumbPosition:
      case TScrollCode::ThumbTrack:
        if (aCode == TScrollCode::ThumbTrack && !HasOption(goThumbTracking)) break;
        // Translates the thumb's 0..127 into an index. With min 1, max 41 and position 64, 2560 /
        // 127 rounds to 20 and the result is 21.
        result = min + MulDiv(aPos, max - min, kScrollRange);
        break;
      case TScrollCode::Top:
        result = min;
        break;
      case TScrollCode::Bottom:
        result = max;
        break;
      default:
        break;
    }
    // Hidden lines are stepped over.
  } while (result > min && result < max && result != previous && axis.GetExtent(result) == 0);
  result = std::clamp(result, min, max);
  if (horizontal)
    SetTopLeft(result, FTopLeft.Row);
  else
    SetTopLeft(FTopLeft.Col, result);
}

void TCustomGridDst::ScrollPixels(Qt::Orientation, TScrollCode aCode, int aPos) {
  const TGridDrawInfo info = ComputeDrawInfo();
  const int available = ClientWidth() - info.Horz.FixedBoundary;
  // The range is how far the column sticks out of the view: a 500-pixel column in 300 pixels can
  // shift by 200, and a thumb at 64 means an offset of 101.
  const int range = std::max(0, GetColWidths(0) - available);
  const int step = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
  int offset = FPixelOffset;
  switch (aCode) {
    case TScrollCode::LineUp:
      offset -= step;
      break;
    case TScrollCode::LineDown:
      offset += step;
      break;
    case TScrollCode::PageUp:
      offset -= available;
      break;
    case TScrollCode::PageDown:
      offset += available;
      break;
    case TScrollCode::ThumbPosition:
    case TScrollCode::ThumbTrack:
      if (aCode == TScrollCode::ThumbTrack && !HasOption(goThumbTracking)) break;
      offset = MulDiv(aPos, range, kScrollRange);
      break;
    case TScrollCode::Top:
      offset = 0;
      break;
    case TScrollCode::Bottom:
      offset = range;
      break;
    default:
      break;
  }
  offset = std::clamp(offset, 0, range);
  if (offset == FPixelOffset) return;
  // A growing offset gives a negative delta, which moves the contents to the left.
  const int delta = FPixelOffset - offset;
  FPixelOffset = offset;
  viewport()->scroll(delta, 0, QRect(info.Horz.FixedBoundary, 0, available, ClientHeight()));
  // The pixel scroll covers the full height, and the fixed rows are then drawn again in full.
  InvalidateRect(TRect{0, 0, ClientWidth(), info.Vert.FixedBoundary});
  UpdateScrollPositions();
}

void TCustomGridDst::ScrollBarAction(Qt::Orientation aBar, int aAction) {
  GuardEventHandler([&] {
    QScrollBar* bar = aBar == Qt::Horizontal ? horizontalScrollBar() : verticalScrollBar();
    // When actionTriggered is emitted, the slider position already holds what the action proposes
    // while the value is still the old one, so a dragged thumb has to be read from here.
    const int position = bar->sliderPosition();
    switch (aAction) {
      case QAbstractSlider::SliderSingleStepAdd:
        ScrollByCode(aBar, TScrollCode::LineDown, 0);
        break;
      case QAbstractSlider::SliderSingleStepSub:
        ScrollByCode(aBar, TScrollCode::LineUp, 0);
        break;
      case QAbstractSlider::SliderPageStepAdd:
        ScrollByCode(aBar, TScrollCode::PageDown, 0);
        break;
      case QAbstractSlider::SliderPageStepSub:
        ScrollByCode(aBar, TScrollCode::PageUp, 0);
        break;
      case QAbstractSlider::SliderToMinimum:
        ScrollByCode(aBar, TScrollCode::Top, 0);
        break;
      case QAbstractSlider::SliderToMaximum:
        ScrollByCode(aBar, TScrollCode::Bottom, 0);
        break;
      case QAbstractSlider::SliderMove:
        ScrollByCode(aBar, TScrollCode::ThumbTrack, position);
        // Without tracking the thumb moves alone until it is let go.
        if (!HasOption(goThumbTracking)) return;
        break;
      default:
        return;
    }
    // The bar shows the grid's position, not the one the action computed.
    UpdateScrollPositions();
    FSettingScrollBars = true;
    // After this signal Qt takes the slider position as the bar's value. Setting it back to the
    // value just computed discards Qt's own step and keeps the bar in agreement with FTopLeft.
    bar->setSliderPosition(bar->value());
    FSettingScrollBars = false;
  });
}

// Qt calls this whenever a bar's value changes, and the inherited version repaints the whole
// viewport, which would waste the pixel shifting already done.
void TCustomGridDst::scrollContentsBy(int, int) {
  // The grid scrolls itself (AfterTopLeftMove); the bars only report.
}

void TCustomGridDst::UpdateScrollPositions() {
  // Performs the reverse of the thumb calculation in ScrollByCode: first column 21 with limits 1
  // and 41 gives 20 × 127 / 40, rounded to 64. An axis that cannot scroll is skipped, which also
  // keeps the divisor above zero.
  const TCellCoord largest = LargestTopLeft();
  FSettingScrollBars = true;
  if (FColCount == 1) {
    const TGridDrawInfo info = ComputeDrawInfo();
    const int range = std::max(0, GetColWidths(0) - (ClientWidth() - info.Horz.FixedBoundary));
    horizontalScrollBar()->setValue(range > 0 ? MulDiv(FPixelOffset, kScrollRange, range) : 0);
  } else if (largest.Col > FFixedCols) {
    horizontalScrollBar()->setValue(
        MulDiv(FTopLeft.Col - FFixedCols, kScrollRange, largest.Col - FFixedCols));
  }
  if (largest.Row > FFixedRows)
    verticalScrollBar()->setValue(
        MulDiv(FTopLeft.Row - FFixedRows, kScrollRange, largest.Row - FFixedRows));
  FSettingScrollBars = false;
}

void TCustomGridDst::UpdateScrollRanges() {
  // While the grid is hidden the ranges are left alone; showEvent runs this again once it is
  // visible.
  if (!isVisible() || FScrollBars == TScrollStyle::ssNone) {
    // The view still has to stay within the largest first cell.
  } else {
    const TCellCoord largest = LargestTopLeft();
    FSettingScrollBars = true;
    const bool horz =
        FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == TScrollStyle::ssBoth;
    const bool vert =
        FScrollBars == TScrollStyle::ssVertical || FScrollBars == TScrollStyle::ssBoth;
    bool horzRange = largest.Col > FFixedCols;
    if (FColCount == 1) {
      const TGridDrawInfo info = ComputeDrawInfo();
      horzRange = GetColWidths(0) > ClientWidth() - info.Horz.FixedBoundary;
    }
    horizontalScrollBar()->setRange(0, horz && horzRange ? kScrollRange : 0);
    verticalScrollBar()->setRange(0, vert && largest.Row > FFixedRows ? kScrollRange : 0);
    horizontalScrollBar()->setPageStep(1);
    verticalScrollBar()->setPageStep(1);
    FSettingScrollBars = false;
  }
  // Worked out a second time because a new range can show or hide a bar and so change the size of
  // the viewport.
  const TCellCoord largest = LargestTopLeft();
  // After a resize or a removal the view may start too far along. If the first column is 30 and
  // the largest useful one is 25, it goes back to 25, but not into the fixed columns. SetTopLeft
  // updates the bars itself, so both branches below leave them current.
  const TCellCoord wanted{std::min(FTopLeft.Col, std::max(largest.Col, FFixedCols)),
                          std::min(FTopLeft.Row, std::max(largest.Row, FFixedRows))};
  if (!(wanted == FTopLeft))
    SetTopLeft(wanted.Col, wanted.Row);
  else
    UpdateScrollPositions();
  if (FColCount == 1) {
    const TGridDrawInfo info = ComputeDrawInfo();
    const int range = std::max(0, GetColWidths(0) - (ClientWidth() - info.Horz.FixedBoundary));
    // A wider view or a narrower column can leave the pixel offset beyond its new limit.
    if (FPixelOffset > range) {
      FPixelOffset = range;
      RepaintWholeGrid();
    }
  }
}

void TCustomGridDst::resizeEvent(QResizeEvent* aEvent) {
  // The base class handles the event first, so the ranges are computed afterwards from the
  // viewport's new size.
  QAbstractScrollArea::resizeEvent(aEvent);
  GuardEventHandler([this] { UpdateScrollRanges(); });
}

void TCustomGridDst::showEvent(QShowEvent* aEvent) {
  QAbstractScrollArea::showEvent(aEvent);
  GuardEventHandler([this] { UpdateScrollRanges(); });
}

// ---- overridable defaults ----

void TCustomGridDst::ColumnResized(int, int) {}
// An override that returns false stops SetCurrentCell before it changes anything.
bool TCustomGridDst::SelectCell(int, int) { return true; }
void TCustomGridDst::ActiveRegionChanged(TCellRegionDecorator*, TCellRegionDecorator*) {}
bool TCustomGridDst::EditorAcceptsKey(QChar) { return true; }
bool TCustomGridDst::GridAcceptsKey(Word, TShiftState) { return true; }
bool TCustomGridDst::EditorCanModify() { return EditorWritable; }
void TCustomGridDst::FixedCellClicked(int aCol, int aRow) {
  if (OnFixedCellClick) OnFixedCellClick(this, aCol, aRow);
}
QString TCustomGridDst::GetEditText(int, int) { return QString(); }

// Assistive tools get the same text that the editor would, unless an override supplies something
// else.
QString TCustomGridDst::AccessibleCellText(int aCol, int aRow) { return GetEditText(aCol, aRow); }
void TCustomGridDst::SetEditText(int, int, const QString&) {}
int TCustomGridDst::GetEditMaxLength() { return 0; }
QString TCustomGridDst::GetEditMask(int, int) { return QString(); }
void TCustomGridDst::ColumnMoved(int, int) {}
void TCustomGridDst::RowMoved(int, int) {}
// Receives the old counts; the new ones are already in place and can be read from the grid.
void TCustomGridDst::CountsChanged(int, int) {}
void TCustomGridDst::ColumnWidthsChanged() {
  // An override that does not call this version leaves the scroll ranges and the editor's place
  // based on the old widths.
  UpdateScrollRanges();
  RefreshInplaceBox();
}
void TCustomGridDst::LineHeightsChanged() {
  UpdateScrollRanges();
  RefreshInplaceBox();
}
bool TCustomGridDst::AllowColumnDragStart(int) { return true; }
bool TCustomGridDst::AllowRowDragStart(int) { return true; }
bool TCustomGridDst::AllowColumnDragOver(int) { return true; }
bool TCustomGridDst::AllowRowDragOver(int) { return true; }
bool TCustomGridDst::AllowColumnDrop(int) { return true; }
bool TCustomGridDst::AllowRowDrop(int) { return true; }
void TCustomGridDst::Click() {
  if (OnClick) OnClick(this);
}
void TCustomGridDst::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TCustomGridDst::SetTimer(std::unique_ptr<TGridTimer> aTimer) {
  // The old timer is stopped before it is replaced, so a running tick does not carry over to the
  // new one, which starts idle unless its owner started it. The grid takes ownership.
  if (FTimer) FTimer->Stop();
  FTimer = std::move(aTimer);
}
