/*
 * Shows a model's values in an editing grid, with a column of line sums and a row of column sums
 * kept in step with it. The base grid paints a cell by asking its subclass for the value, the
 * heading definition and the colours. The editing grid lays real edit components over the current
 * cell; a change to a bound value comes back through a data listener, is recorded, and is passed
 * to the child listeners, which make the sums compute again. Scrolling travels both ways, and a
 * flag with a comparison of positions keeps it from echoing. Values and editors belong to one
 * load, so Rebuild drops them before the next one is shown.
 */
#include "views/FlowGrid.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <algorithm>
#include <typeinfo>
#include <utility>
#include <vector>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "drawing/Colors.h"
#include "drawing/Fonts.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "editing/FlowModels.h"
#include "foundation/libNumber.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"
#include "ui/CellEditor.h"
#include "ui/DurationEdit.h"
#include "ui/EditComponent.h"
#include "ui/UITheme.h"
#include "views/GridLook.h"

namespace {

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

constexpr TGridOptions kFlowOptions =
    goFixedVertLines | goFixedHorzLines | goVertLines | goHorzLines | goThumbTracking;
// Added to each data column's width in wide mode, to make room for the extension values beside the
// own one.
constexpr int kWideStep = 28;
// Colours keep red in the lowest byte, as kRed shows, so this one is red 255, green 244, blue 222.
constexpr TColor kHighlight = 0xDEF4FF;
constexpr TColor kRed = 0x0000FF;

// The cell split as the wide mode shows it: the own value takes half, the others share the rest.
QList<TRect> SplitCell(const TRect& rect, int parts) {
  QList<TRect> out;
  if (parts <= 1) return {rect};
  const int width = rect.Width();
  // A cell 100 wide in three parts gives 50, 25 and 25. PlaceCellEditors divides the cell by the
  // same sums, so the two must change together or the editors will not cover the painted parts.
  const int first = width / 2;
  const int share = (width - first) / (parts - 1);
  out.append(TRect{rect.Left, rect.Top, rect.Left + first, rect.Bottom});
  int left = rect.Left + first;
  for (int i = 1; i < parts; ++i) {
    out.append(TRect{left, rect.Top, left + share, rect.Bottom});
    left += share;
  }
  return out;
}

// Goes by the displayed text, "p" or "P". Both colour overrides leave such a value without the
// highlight.
bool IsAtWork(TDataDstAbs* value) {
  return value->GetDisplayTextPlain().toLower() == QLatin1String("p");
}

// A grid line in the canvas's pen. Only the painter's pen is put back: a cell draws a line or two,
// and saving and restoring the whole painter for each costs more than the line.
void CellLine(TPCanvas& canvas, int x1, int y1, int x2, int y2) {
  QPainter* painter = canvas.Painter();
  if (!painter) return;
  // A thin line across or down a cell covers the pixels from one end to the other, as the
  // rectangle of them filled does, which costs less than the line's own steps.
  if (canvas.GetPen().Width <= 1 && (x1 == x2 || y1 == y2) &&
      !painter->testRenderHint(QPainter::Antialiasing) &&
      painter->worldTransform().type() <= QTransform::TxTranslate) {
    // A QRect made from two points includes both, so a line from 10 to 20 fills 11 pixels. The
    // smaller ends must come first, since a rectangle with its corners swapped counts as empty.
    painter->fillRect(QRect(QPoint(std::min(x1, x2), std::min(y1, y2)),
                            QPoint(std::max(x1, x2), std::max(y1, y2))),
                      ColorToQColor(canvas.GetPen().Color));
    return;
  }
  const QPen kept = painter->pen();
  painter->setPen(QPen(ColorToQColor(canvas.GetPen().Color), canvas.GetPen().Width));
  painter->drawLine(x1, y1, x2, y2);
  painter->setPen(kept);
}

int ScrollBarExtent(const QWidget* widget) {
  return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

// An empty text draws nothing: most cells of a day are empty, and each text drawn sets up and
// restores the painter.
class TFlowValueCanvas final : public TValueCanvas {
public:
  using TValueCanvas::TValueCanvas;
  void TextRect(const QRect& rect, int x, int y, const QString& text) override {
    if (!text.isEmpty()) return TValueCanvas::TextRect(rect, x, y, text);
    // The one effect kept for an empty text: the brush does not stay solid after the call.
    Canvas()->GetBrush().Style = TBrushStyle::bsClear;
  }
};

}  // namespace

// ===== TFlowGridAbs =============================================================================

TFlowGridAbs::TFlowGridAbs(TPComponent* owner)
    : TPCustomDrawGrid(owner), FValueCanvas(std::make_unique<TFlowValueCanvas>(&Canvas())) {
  SetOptions(kFlowOptions);
  // DrawCell and the methods it calls paint background, grid line and text themselves.
  PaintDefaults = false;
  SetDefaultColWidth(70);
  SetGradientEndColor(0xDCDCDC);
  SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  SetBorderStyle(TGridBorderStyle::bsNone);
}

TFlowGridAbs::~TFlowGridAbs() = default;

// The fixed cells are drawn from a definition and the others from a value. Subclasses normally
// supply the two look-ups and the colour hooks rather than a new DrawCell.
void TFlowGridAbs::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  if (aCol < FixedCols() || aRow < FixedRows())
    DrawFixedCell(aCol, aRow, GetHeaderDefinition(aCol, aRow), aState, aRect);
  else
    DrawDataCell(aCol, aRow, GetCellValue(aCol, aRow), aState, aRect);
}

bool TFlowGridAbs::SelectCell(int aCol, int aRow) {
  if (!TPCustomDrawGrid::SelectCell(aCol, aRow)) return false;
  // The highlight of the current column follows the cursor.
  if (FixedRows() > 0) RepaintRow(FixedRows() - 1);
  return true;
}

// Draws only the line at the cell's right edge. Without goVertLines the top row still gets one if
// goFixedVertLines is set.
void TFlowGridAbs::DrawGridLine(int row, const TRect& rect) {
  if (!HasOption(goVertLines) && !(HasOption(goFixedVertLines) && row == 0)) return;
  TPCanvas& canvas = Canvas();
  canvas.GetPen() = TPPen{Theme()->GetGridLineColor(), GridLineWidth()};
  CellLine(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
}

// The steps build on each other: the fill covers the whole cell, so the grid line and the value
// must follow it. Font and pen are set anew for each cell because the canvas is shared and still
// holds what the cell before left there.
void TFlowGridAbs::DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                                const TRect& rect) {
  TPCanvas& canvas = Canvas();
  canvas.GetFont().Color = GetCellFontColor(col, row, value);
  canvas.GetFont().Style = 0;
  canvas.GetPen() = TPPen{canvas.GetPen().Color, 1};
  TColor color = row % 2 == 1 ? Theme()->GetRowColor() : Theme()->GetEvenRowColor();
  if (IsCellReadOnly(col, row)) color = DarkenColor(color, 30);
  // Called after the read-only darkening, so a colour set by a subclass replaces it and one that
  // darkens adds to it.
  AdjustCellColor(col, row, color, value, state, rect);
  canvas.GetBrush() = TPBrush{color, TBrushStyle::bsSolid};
  canvas.FillRect(rect);
  DrawGridLine(row, rect);
  // With a clear brush the text does not paint a box over the cell's colour.
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  DrawCellValue(col, row, value, state, rect);
}

// The value paints itself, kept 2 pixels off the cell's edges. Without a value only the background
// and line remain.
void TFlowGridAbs::DrawCellValue(int, int, TDataDstAbs* value, TGridDrawState, const TRect& rect) {
  if (value) value->PaintCell(ToQRect(Shrunk(rect, 2)), FValueCanvas.get());
}

void TFlowGridAbs::AdjustCellColor(int, int, TColor&, TDataDstAbs*, TGridDrawState, const TRect&) {}

// The two colours arrive as bottom, then top, the reverse of the order Gradient takes them in.
// Overrides must keep to that.
void TFlowGridAbs::AdjustFixedCellColors(int, int, TColor&, TColor&, TDataDefinition*,
                                         TGridDrawState, const TRect&) {}

TColor TFlowGridAbs::GetCellFontColor(int, int, TDataDstAbs*) { return Theme()->GetTextColor(); }

void TFlowGridAbs::DrawFixedCell(int col, int row, TDataDefinition* definition,
                                 TGridDrawState state, const TRect& rect) {
  TPCanvas& canvas = Canvas();
  canvas.GetFont().Color = Theme()->GetTextColor();
  canvas.GetFont().Style = 0;
  const TColor light = Theme()->GetHeaderGradientLight();
  const TColor dark = Theme()->GetHeaderGradientDark();
  TColor top = light, bottom = dark;
  // A sum grid's headings ignore the pressed, hot and current states and are not dimmed; they are
  // just a shade darker.
  if (IsSumGrid()) {
    top = DarkenColor(light, 20);
    bottom = DarkenColor(dark, 20);
  } else {
    // The first state that applies wins: pressed before hot, hot before the current column. A
    // pressed current heading is therefore not bold.
    if (state & gdPressed) {
      top = dark;
      bottom = light;
    } else if (state & gdHotTrack) {
      top = Theme()->GetHotHeaderGradientTop();
      bottom = Theme()->GetHotHeaderGradientBottom();
    } else if (col == Col() && col >= FixedCols()) {
      top = light;
      bottom = 0xF0F0F0;
      canvas.GetFont().Style = fsBold;
    }
    top = DimColor(top);
    bottom = DimColor(bottom);
  }
  AdjustFixedCellColors(col, row, bottom, top, definition, state, rect);
  Gradient(canvas, rect, top, bottom);
  DrawGridLine(row, rect);
  // A heading cell without a definition still has its background and line by now.
  if (!definition) return;
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  canvas.DrawText(Shrunk(rect, 2), definition->GetTitle(), THorizontalAlign::haLeft,
                  TVerticalAlign::vaBottom);
}

// A cell with a value is read as that value; the heading's title is used only where there is none.
QString TFlowGridAbs::AccessibleCellText(int aCol, int aRow) {
  if (TDataDstAbs* value = GetCellValue(aCol, aRow)) return value->GetDisplayTextPlain();
  TDataDefinition* definition = GetHeaderDefinition(aCol, aRow);
  return definition ? definition->Title : QString();
}

// One line before the first column and one after each: three columns of 70 with lines of 1 make 1
// + 3 × 71 = 214.
int TFlowGridAbs::GetContentWidth() {
  int width = GridLineWidth();
  for (int i = 0; i < ColCount(); ++i) width += GetColWidths(i) + GridLineWidth();
  return width;
}

// Counted as the width is: rows of 32, 20 and 20 with lines of 1 make 1 + 33 + 21 + 21 = 76.
int TFlowGridAbs::GetContentHeight() {
  int height = GridLineWidth();
  for (int i = 0; i < RowCount(); ++i) height += GetRowHeights(i) + GridLineWidth();
  return height;
}

// ===== the sum grids ============================================================================

namespace {

// Ties the line sums to the editing grid: they follow its vertical scrolling and compute again
// when a value changes.
class TRowSumChildGridListener : public TChildGridListenerAdapter {
public:
  explicit TRowSumChildGridListener(TRowSumflowGrid* grid) : FGrid(grid) {}
  // Its own left column is handed back, so only the vertical position moves.
  void TopLeftChanged(int topRow, int) override { FGrid->FollowTo(topRow, FGrid->LeftCol()); }
  // The value is not looked at, so the null PasteText sends for a whole table works too.
  void ValueChanged(TDataDstAbs*) override {
    FGrid->RecomputeSums();
    FGrid->RepaintWholeGrid();
  }

private:
  TRowSumflowGrid* FGrid;
};

// Ties the column sums to the editing grid: they take over its column widths and horizontal
// position and compute again when a value changes.
class TColSumChildGridListener : public TChildGridListenerAdapter {
public:
  explicit TColSumChildGridListener(TColSumflowGrid* grid) : FGrid(grid) {}
  void ColumnWidthsChanged(TFlowGridEditorDst* grid) override {
    // The two grids may differ in column count for a time, so the loop stops at the smaller one.
    for (int i = 0; i < grid->ColCount() && i < FGrid->ColCount(); ++i)
      FGrid->SetColWidths(i, grid->GetColWidths(i));
  }
  void TopLeftChanged(int, int leftCol) override { FGrid->FollowTo(FGrid->TopRow(), leftCol); }
  void ValueChanged(TDataDstAbs*) override {
    FGrid->RecomputeSums();
    FGrid->RepaintWholeGrid();
  }

private:
  TColSumflowGrid* FGrid;
};

// Without a domain the definition serves as a heading only, since SumValue makes no value from it.
std::unique_ptr<TDataDefinition> SumDefinition(const QString& name, TDomainDstAbs* domain) {
  auto definition = PMake<TDataDefinition>();
  definition->Name = name;
  definition->Title = QStringLiteral("Suma");
  definition->Domain = domain;
  return definition;
}

// Gives null when the definition has no domain or the domain makes no data. Code that reads a sum
// must expect that.
std::unique_ptr<TDataDstAbs> SumValue(TDataDefinition* definition) {
  if (!definition->Domain) return nullptr;
  std::unique_ptr<TDataDstAbs> value(definition->Domain->CreateData(definition));
  if (value) value->SetDefinition(definition);
  return value;
}

}  // namespace

TSumFlowGrid::TSumFlowGrid(TPComponent* owner)
    : TFlowGridAbs(owner), FHeader(SumDefinition(QStringLiteral("suma"), nullptr)) {
  // The sums are only read, so a click or Tab does not take the focus from the editing grid.
  setFocusPolicy(Qt::NoFocus);
}

TSumFlowGrid::~TSumFlowGrid() = default;

// Moves to a position that came from the editing grid. While the flag is set, TopLeftChanged does
// not send the move back. A position outside the scrollable rows or columns is ignored, and the
// flag is cleared even when a setter raises, or the grid would stop leading for good.
void TSumFlowGrid::FollowTo(int topRow, int leftCol) {
  FSynchronising = true;
  try {
    if (topRow >= FixedRows() && topRow < RowCount()) SetTopRow(topRow);
    if (leftCol >= FixedCols() && leftCol < ColCount()) SetLeftCol(leftCol);
  } catch (...) {
    FSynchronising = false;
    throw;
  }
  FSynchronising = false;
}

namespace {

// The row sums resized by their panel's own layout pass (their scroll bar came with the height
// that pass gave) change what the panel must lay out: it is laid out again once that pass is
// over, or the editing grid beside would keep the width the sums now take.
void LayOutAgainLater(QWidget* panel) {
  // The panel is also the context of the queued call, so Qt drops the call if the panel is
  // destroyed first.
  QMetaObject::invokeMethod(
      panel,
      [panel] {
        GuardEventHandler([panel] {
          if (QLayout* layout = panel->layout()) {
            // A layout that counts as up to date does nothing on activate, so it is invalidated
            // first.
            layout->invalidate();
            layout->activate();
          }
        });
      },
      Qt::QueuedConnection);
}

}  // namespace

// The fit comes after the base class has handled the new size, because it depends on whether the
// scroll bar is now visible.
void TSumFlowGrid::resizeEvent(QResizeEvent* event) {
  TFlowGridAbs::resizeEvent(event);
  FitToContent();
}

TRowSumflowGrid::TRowSumflowGrid(TPComponent* owner) : TSumFlowGrid(owner) {}
TRowSumflowGrid::~TRowSumflowGrid() = default;

// Sets only the shape of the grid; the sums themselves are prepared by BuildSumValues.
void TRowSumflowGrid::SetModel(TFlowModelAbs* model) {
  FModel = model;
  SetColCount(1);
  SetFixedCols(0);
  // Two rows come first so that one row is left to scroll when the other becomes fixed.
  SetRowCount(2);
  SetFixedRows(1);
  // One heading row and at least one more: five lines give 6 rows, no lines still give 2.
  SetRowCount(std::max(2, (model ? model->GetRowCount() : 0) + 1));
  SetRowHeights(0, 32);
  if (FHidden) SetColWidths(0, 0);
}

// Prepares an empty place for each line; GetCellValue fills it on demand. It must run again when
// the model's line count changes, since the places are counted here.
void TRowSumflowGrid::BuildSumValues() {
  if (FHidden) return;
  // The sums go before the definitions they were made with.
  FSums.clear();
  FSummed.clear();
  FDefinitions.clear();
  // Each line's sum is made when first shown or read: thousands of lines show a screenful.
  const size_t count = static_cast<size_t>(FModel ? FModel->GetRowCount() : 0);
  // Kept from this moment, so that sums made later get the same domain as the first ones, even if
  // FDomain is set anew in between.
  FSumDomain = FDomain;
  FDefinitions.resize(count);
  FSums.resize(count);
  // 0 means the line still has to be summed, 1 that its sum is up to date.
  FSummed.assign(count, 0);
}

void TRowSumflowGrid::RecomputeSums() {
  if (FHidden || !FModel) return;
  // Each line sums again when next shown or read: thousands of lines show a screenful.
  std::fill(FSummed.begin(), FSummed.end(), 0);
}

// Makes and computes a line's sum at its first use. The definition and value are made once per
// build, the total once after each RecomputeSums. Heading rows and rows past the prepared lines
// give null, and so does a line whose domain makes no value.
TDataDstAbs* TRowSumflowGrid::GetCellValue(int, int row) {
  const int line = row - FixedRows();
  if (FHidden || line < 0 || line >= static_cast<int>(FSums.size())) return nullptr;
  if (!FDefinitions[static_cast<size_t>(line)]) {
    FDefinitions[static_cast<size_t>(line)] =
        SumDefinition(QStringLiteral("suma") + QString::number(line), FSumDomain);
    FSums[static_cast<size_t>(line)] = SumValue(FDefinitions[static_cast<size_t>(line)].get());
  }
  TDataDstAbs* sum = FSums[static_cast<size_t>(line)].get();
  if (sum && FModel && static_cast<size_t>(line) < FSummed.size() &&
      !FSummed[static_cast<size_t>(line)]) {
    // Marked before the model is asked, so a read of the same line while RowSum is running does
    // not start it again.
    FSummed[static_cast<size_t>(line)] = 1;
    FModel->RowSum(line, sum);
  }
  return sum;
}

// The heading cell is the only one with a title; the lines are drawn from their values.
TDataDefinition* TRowSumflowGrid::GetHeaderDefinition(int, int row) {
  return row == 0 ? FHeader.get() : nullptr;
}

// Takes a grid row, while the model counts lines from 0 under the heading. With nothing to
// compare, because the column is hidden or there is no model or sum, the row counts as valid.
bool TRowSumflowGrid::IsRowSumValid(int row) {
  if (FHidden || !FModel) return true;
  TDataDstAbs* sum = GetCellValue(0, row);
  if (!sum) return true;
  const int line = row - FixedRows();
  // A line the model does not check is valid only while its sum is empty.
  if (!FModel->IsRowSumChecked(line)) return sum->IsNullOrEmpty();
  TJsonValue* valid = FModel->GetValidRowSum(line);
  // A line without an expected sum accepts what it has; otherwise the two whole numbers must be
  // equal.
  return !valid || sum->GetInt64() == valid->GetInt64();
}

QString TRowSumflowGrid::SumText(int row) {
  TDataDstAbs* sum = GetCellValue(0, row);
  if (!sum) return QString();
  QString text = sum->GetDisplayTextPlain();
  // An empty sum that is wrong must still be seen: if the model expects 8 hours and nothing is
  // entered, the cell shows a red 00:00 instead of nothing.
  if (!IsRowSumValid(row) && text.isEmpty()) text = QStringLiteral("00:00");
  return text;
}

void TRowSumflowGrid::DrawCellValue(int, int row, TDataDstAbs* value, TGridDrawState,
                                    const TRect& rect) {
  if (FHidden || !value) return;
  TPCanvas& canvas = Canvas();
  // The red does not spread to the next cell, as DrawDataCell sets the font colour again each
  // time.
  if (!IsRowSumValid(row)) canvas.GetFont().Color = kRed;
  const TRect inner = Shrunk(rect, 2);
  const QString text = SumText(row);
  if (!text.isEmpty())
    canvas.TextRect(inner, inner.Left + Theme()->GetCellTextMargin(), inner.Top + 2, text);
}

// Makes the control as wide as its one column, with its line and the scroll bar while that is
// visible: 70 + 1 + a bar of 17 gives 88. The scroll bar's coming and going is why each resize
// calls this again.
void TRowSumflowGrid::FitToContent() {
  int width = FHidden ? 0 : GetColWidths(0);
  if (HasOption(goVertLines)) width += GridLineWidth();
  if (verticalScrollBar()->isVisible()) width += ScrollBarExtent(this);
  // This ends the circle in which a new width causes a resize event and that event calls this
  // method again.
  if (this->width() == width) return;
  setFixedWidth(width);
  // The editing grid beside gives way now, not at the next pass of the events: until then the
  // sums would stand past the panel's edge.
  if (QWidget* panel = parentWidget())
    if (QLayout* layout = panel->layout()) {
      layout->activate();
      LayOutAgainLater(panel);
    }
}

// Made at the first request and owned by this grid. The editing grid keeps the bare pointer, so it
// must be removed there before this grid is destroyed.
TChildGridListener* TRowSumflowGrid::GetChildGridListener() {
  if (!FListener) FListener = std::make_unique<TRowSumChildGridListener>(this);
  return FListener.get();
}

// Passes the user's scrolling of the sums on to the editing grid, unless the move came from there.
void TRowSumflowGrid::TopLeftChanged() {
  TSumFlowGrid::TopLeftChanged();
  if (FSynchronising || !FEditingGrid) return;
  const int first = TopRow() - FixedRows();
  if (FEditingGrid->TopRow() - FEditingGrid->FixedRows() != first)
    FEditingGrid->SetTopRow(first + FEditingGrid->FixedRows());
}

TColSumflowGrid::TColSumflowGrid(TPComponent* owner) : TSumFlowGrid(owner) {}
TColSumflowGrid::~TColSumflowGrid() = default;

// The columns match the editing grid's, headings first, so that a column index means the same in
// both. Without data columns one stays as a placeholder: 2 headings and no data give 3 columns.
void TColSumflowGrid::SetModel(TFlowModelAbs* model) {
  FModel = model;
  const int heading = model ? model->GetHeadingCount() : 0;
  const int data = model ? model->GetDataCount() : 0;
  SetRowCount(1);
  SetFixedRows(0);
  SetColCount(std::max(data, 1) + heading);
  SetFixedCols(heading);
}

// Makes one sum for each heading and data column, in grid order, and one extension sum for each
// data column. FSums is therefore indexed by grid column and FExtensionSums by data column.
void TColSumflowGrid::BuildSumValues() {
  FSums.clear();
  FExtensionSums.clear();
  FDefinitions.clear();
  if (!FModel) return;
  for (TDataDefinitionList* list : {FModel->GetHeadingDefinitions(), FModel->GetDataDefinitions()})
    for (TDataDefinition* definition : *list) {
      // The sums get copies of the definitions, held here, and do not lean on the model's own.
      FDefinitions.emplace_back(definition->CopyTo());
      FSums.push_back(SumValue(FDefinitions.back().get()));
    }
  for (TDataDefinition* definition : *FModel->GetDataDefinitions()) {
    const QList<TDataDefinition*> extensions =
        FModel->GetExtensionDefinitionsByName(definition->Name);
    if (extensions.isEmpty()) {
      // The null keeps the later entries in line with their data columns.
      FExtensionSums.push_back(nullptr);
      continue;
    }
    // Only the first extension of a column is summed.
    FDefinitions.emplace_back(extensions.first()->CopyTo());
    FExtensionSums.push_back(SumValue(FDefinitions.back().get()));
  }
}

// Pairs the model's definitions with the sums by position, which relies on GetAllDefinitions
// listing the headings and then the data columns, as BuildSumValues did.
void TColSumflowGrid::RecomputeSums() {
  if (!FModel) return;
  TDataDefinitionList* all = FModel->GetAllDefinitions();
  std::vector<std::pair<TDataDefinition*, TDataDstAbs*>> sums;
  for (size_t i = 0; i < FSums.size() && static_cast<int>(i) < all->Count(); ++i)
    sums.emplace_back(all->GetDefinition(static_cast<int>(i)), FSums[i].get());
  // All the columns go to the model in one call rather than one call each.
  FModel->ColumnSums(sums);
  // The extension sums are shown only in wide mode and are left out of date otherwise; SetWideMode
  // computes them when they come into view.
  if (!FWide) return;
  for (size_t i = 0; i < FExtensionSums.size(); ++i) {
    if (!FExtensionSums[i]) continue;
    TDataDefinitionList* data = FModel->GetDataDefinitions();
    const QList<TDataDefinition*> extensions =
        FModel->GetExtensionDefinitionsByName(data->GetDefinition(static_cast<int>(i))->Name);
    // The model's extensions are asked for anew here, so a column that has lost them keeps its sum
    // as it was.
    if (!extensions.isEmpty()) FModel->ColumnSum(extensions.first(), FExtensionSums[i].get());
  }
}

void TColSumflowGrid::SetWideMode(bool wide) {
  FWide = wide;
  RecomputeSums();
  RepaintWholeGrid();
}

// The index is the grid column, headings included. Before the sums are built there are none, and
// the cell is empty.
TDataDstAbs* TColSumflowGrid::GetCellValue(int col, int) {
  if (col < 0 || col >= static_cast<int>(FSums.size())) return nullptr;
  return FSums[static_cast<size_t>(col)].get();
}

// The title stands in the last heading column, next to the first sum. Without heading columns the
// index compared is -1 and no cell has it.
TDataDefinition* TColSumflowGrid::GetHeaderDefinition(int col, int row) {
  return row == 0 && col == FixedCols() - 1 ? FHeader.get() : nullptr;
}

TDataDstAbs* TColSumflowGrid::GetExtensionSum(int dataColumn) const {
  if (dataColumn < 0 || dataColumn >= static_cast<int>(FExtensionSums.size())) return nullptr;
  return FExtensionSums[static_cast<size_t>(dataColumn)].get();
}

void TColSumflowGrid::DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                                   const TRect& rect) {
  if (!FWide) {
    TSumFlowGrid::DrawDataCell(col, row, value, state, rect);
    return;
  }
  // Cut in two halves even where the column has no extension; the second half is then drawn empty.
  const QList<TRect> parts = SplitCell(rect, 2);
  // A missing or empty sum is drawn through the common empty value, so the drawing below has a
  // value to work with in either half.
  auto shown = [](TDataDstAbs* v) {
    return v && !v->IsNullOrEmpty() ? v : TDataDstAbs::GetEmptyValue();
  };
  TSumFlowGrid::DrawDataCell(col, row, shown(value), state, parts[0]);
  TSumFlowGrid::DrawDataCell(col, row, shown(GetExtensionSum(col - FixedCols())), state, parts[1]);
}

// Sets the height of the sums and of the panel around them. Each is set only if it differs, which
// keeps the resize event from calling this without end.
void TColSumflowGrid::FitToContent() {
  int height = GetRowHeights(0);
  if (HasOption(goHorzLines)) height += GridLineWidth();
  if (horizontalScrollBar()->isVisible()) height += ScrollBarExtent(this);
  if (this->height() != height) setFixedHeight(height);
  // The panel holds the sums under a bar of 3 pixels.
  if (QWidget* parent = parentWidget())
    if (parent->height() != height + 3) parent->setFixedHeight(height + 3);
}

TChildGridListener* TColSumflowGrid::GetChildGridListener() {
  if (!FListener) FListener = std::make_unique<TColSumChildGridListener>(this);
  return FListener.get();
}

void TColSumflowGrid::TopLeftChanged() {
  TSumFlowGrid::TopLeftChanged();
  if (FSynchronising || !FEditingGrid) return;
  // Both grids have the same heading columns, so the column index is passed on as it is.
  if (FEditingGrid->LeftCol() != LeftCol()) FEditingGrid->SetLeftCol(LeftCol());
}

// ===== the cell editors ==========================================================================

TEditComponenetSet::~TEditComponenetSet() { Clear(); }

// Editors are kept by domain class and slot and used again for other cells: moving along a column
// binds the same component to the next value. The slot keeps two values of one class in the same
// cell apart. A component keeps the definition it was first made with, which is one reason why
// Rebuild clears the set.
TPEditComponent* TEditComponenetSet::GetComponent(TDataDefinition* definition, int slot) {
  if (!definition || !definition->Domain) return nullptr;
  // The typeid of the object behind the pointer names its actual class, not the declared one.
  const QString domainClass = QString::fromLatin1(typeid(*definition->Domain).name());
  for (const TEntry& entry : FEntries)
    if (entry.DomainClass == domainClass && entry.Slot == slot) return entry.Component;
  // Made first because the component is given it while being created. If no component comes, it is
  // freed on return.
  std::unique_ptr<TKeyListener> keyListener = FMakeKeyListener ? FMakeKeyListener() : nullptr;
  TPEditComponent* component = CreateComponent(definition, keyListener.get());
  if (!component) return nullptr;
  TEntry entry;
  entry.DomainClass = domainClass;
  entry.Slot = slot;
  entry.Component = component;
  entry.KeyListener = std::move(keyListener);
  // The placeable object owns the component where there is one; Clear deletes the component itself
  // otherwise.
  entry.Owner.reset(component->GetPlaceable());
  FEntries.push_back(std::move(entry));
  return component;
}

TPEditComponent* TEditComponenetSet::CreateComponent(TDataDefinition* definition,
                                                     TKeyListener* keyListener) {
  IDataEditComponent* made = definition->Domain->GetComponentEdit(definition, nullptr, 0);
  auto* component = dynamic_cast<TPEditComponent*>(made);
  if (!component) {
    // Nothing a cell could show; made without an owner, it is ours to free.
    delete made;
    return nullptr;
  }
  // A cell has no room for a caption or an info text.
  component->SetCaptionVisible(false);
  component->SetInfoText(QString());
  if (keyListener) AddKeyListenerToComponent(component, keyListener);
  return component;
}

// Frees the editors. Callers drop their own pointers to the components first, since those are
// invalid afterwards.
void TEditComponenetSet::Clear() {
  // The entries are moved out first, so anything that asks for a component during the clean-up
  // does not meet a half-freed one.
  std::vector<TEntry> entries = std::move(FEntries);
  FEntries.clear();
  for (TEntry& entry : entries) {
    // Unbound first: the focus leaving a freed control would write its text into the value.
    if (auto* cell = dynamic_cast<ICellEditor*>(entry.Component)) cell->BindCellValue(nullptr);
    // Off its parent, its controls go with it.
    entry.Component->SetParent(nullptr);
    if (entry.Owner)
      entry.Owner.reset();
    else
      delete entry.Component;
    // The component held the key listener, so the listener goes last.
    entry.KeyListener.reset();
  }
}

TFlowGridDataListener::~TFlowGridDataListener() { Release(); }

// A listener follows one value at a time, so the former one is left first. Listening to null only
// leaves it.
void TFlowGridDataListener::Listen(TDataDstAbs* value) {
  Release();
  FValue = value;
  if (FValue) FValue->RegisterListener(this);
}

void TFlowGridDataListener::Release() {
  if (FValue) FValue->UnregisterListener(this);
  FValue = nullptr;
}

void TFlowGridDataListener::ValueChanged() {
  TDataValueChangeListenerAbs::ValueChanged();
  if (FValue) FGrid->CellValueChanged(FValue);
}

void TFlowGridDataListener::ValueDestroyed() {
  TDataValueChangeListenerAbs::ValueDestroyed();
  // The value's list lets its listeners go as it goes.
  FValue = nullptr;
}

TDataListenerProvider::~TDataListenerProvider() { UnregisterAll(); }

// Uses a listener that follows nothing before making another, so moving from cell to cell does not
// add objects without end.
TFlowGridDataListener* TDataListenerProvider::Listen(TDataDstAbs* value) {
  TFlowGridDataListener* listener = nullptr;
  for (const auto& candidate : FListeners)
    if (!candidate->GetValue()) {
      listener = candidate.get();
      break;
    }
  if (!listener) {
    FListeners.push_back(std::make_unique<TFlowGridDataListener>(FGrid));
    listener = FListeners.back().get();
  }
  listener->Listen(value);
  return listener;
}

// The listeners stay in the list, free to be used again by Listen.
void TDataListenerProvider::UnregisterAll() {
  for (const auto& listener : FListeners) listener->Release();
}

// SetEditText asks this to avoid reporting a change twice.
bool TDataListenerProvider::IsListening(const TDataDstAbs* value) const {
  if (!value) return false;
  for (const auto& listener : FListeners)
    if (listener->GetValue() == value) return true;
  return false;
}

void TFlowGridEditKeyListener::KeyDown(Word& key, TShiftState shift) {
  TKeyListenerAdapter::KeyDown(key, shift);
  // A key the grid has used is set to 0, so the control does not also move its caret. A key
  // already taken by the base class arrives as 0 and is not looked at.
  if (key != 0 && FGrid->EditorKeyDown(key, shift)) key = 0;
}

// ===== the editing grid =========================================================================

TFlowGridEditorDst::TFlowGridEditorDst(TPComponent* owner)
    : TFlowGridAbs(owner),
      FComponents(std::make_unique<TEditComponenetSet>([this]() -> std::unique_ptr<TKeyListener> {
        return std::make_unique<TFlowGridEditKeyListener>(this);
      })),
      FDataListeners(std::make_unique<TDataListenerProvider>(this)) {
  SetOptions(kFlowOptions | goColSizing);
  // The editing grid has no scroll bars of its own; the sum grids beside and under it pass their
  // scrolling on.
  SetScrollBars(TScrollStyle::ssNone);
}

TFlowGridEditorDst::~TFlowGridEditorDst() {
  // The order matters: the list of bare pointers goes first, then the values are left, and only
  // then are the components freed. Nothing that happens while they go is reported to a grid that
  // is being destroyed.
  FEditors.clear();
  FDataListeners->UnregisterAll();
  FComponents->Clear();
}

void TFlowGridEditorDst::AddChildGridListener(TChildGridListener* listener) {
  // Added once only, so a listener registered twice is told once. The list does not own its
  // listeners.
  if (!FListeners.contains(listener)) FListeners.append(listener);
}

void TFlowGridEditorDst::RemoveChildGridListener(TChildGridListener* listener) {
  FListeners.removeAll(listener);
}

void TFlowGridEditorDst::CellEditorEvent(TPObject*) {}

// Shapes the grid for a new load. Two headings, five data columns and ten lines give 7 columns and
// 11 rows; without data one column and one row stay as placeholders.
void TFlowGridEditorDst::Rebuild() {
  const int heading = FModel ? FModel->GetHeadingCount() : 0;
  const int data = FModel ? FModel->GetDataCount() : 0;
  const int lines = FModel ? FModel->GetRowCount() : 0;
  // The counts are first set just above the fixed ones and reach their full size only after the
  // old editors are gone.
  SetRowCount(2);
  SetFixedRows(1);
  SetRowHeights(0, 32);
  SetColCount(heading + 1);
  SetFixedCols(heading);
  // The editors belong to the previous load: neither their texts nor their bindings may reach
  // this one, and the next domains may differ.
  FEditors.clear();
  FDataListeners->UnregisterAll();
  FComponents->Clear();
  SetColCount(heading + std::max(data, 1));
  SetRowCount(std::max(2, lines + 1));
  // With no cell noted, the next ShowCellEditors counts as a move and tells the listeners of the
  // current cell.
  FEditCol = FEditRow = -1;
  // Values of the previous load are gone: their identities must not reach a commit.
  FChanged.Clear();
  for (int i = 0; i < heading; ++i) SetColWidths(i, 100);
  // Called last, so its width for column 0 replaces the 100 set just before. Subclasses with other
  // widths override it.
  ApplyColumnWidths();
}

// With the default width of 70 a data column gets 70, or 98 in wide mode.
void TFlowGridEditorDst::ApplyColumnWidths() {
  for (int i = FixedCols(); i < ColCount(); ++i)
    SetColWidths(i, DefaultColWidth() + (FWide ? kWideStep : 0));
  if (ColCount() > 0) SetColWidths(0, 150);
}

void TFlowGridEditorDst::SetWideColumns(bool wide) {
  // The step below is added to the present width, so setting the same mode twice would widen the
  // columns twice.
  if (wide == FWide) return;
  FWide = wide;
  // Adding and taking away the step keeps the widths the user dragged: 120 becomes 148 and then
  // 120 again.
  for (int i = FixedCols(); i < ColCount(); ++i)
    SetColWidths(i, GetColWidths(i) + (wide ? kWideStep : -kWideStep));
  HideCellEditors();
  // An empty list makes the next painting of the current cell build its editors anew, with or
  // without the extensions. The components themselves stay in FComponents.
  FEditors.clear();
  RepaintWholeGrid();
}

TDataDstAbs* TFlowGridEditorDst::GetCellValue(int col, int row) {
  if (!FModel || row < FixedRows()) return nullptr;
  // The model counts lines without the heading row, but its columns here include the heading
  // columns.
  return FModel->GetCellValue(row - FixedRows(), col);
}

TDataDefinition* TFlowGridEditorDst::GetHeaderDefinition(int col, int row) {
  if (!FModel || row != 0) return nullptr;
  TDataDefinitionList* all = FModel->GetAllDefinitions();
  return col >= 0 && col < all->Count() ? all->GetDefinition(col) : nullptr;
}

bool TFlowGridEditorDst::IsCellReadOnly(int col, int row) {
  if (!FModel) return true;
  // Unlike GetCellValue, the model wants the data column here, so a heading column arrives as a
  // negative number.
  return FModel->IsCellReadOnly(col - FixedCols(), row - FixedRows());
}

// Writes the text typed so far into the values. It walks a copy of the list, since a changed value
// notifies others and they may cause the editors to be replaced.
void TFlowGridEditorDst::EndCellEdit() {
  if (IsSumGrid()) return;
  for (TPEditComponent* editor : TFlowEditComponentList(FEditors))
    if (auto* cell = dynamic_cast<ICellEditor*>(editor)) cell->TakeControlText();
}

void TFlowGridEditorDst::CellValueChanged(TDataDstAbs* value) {
  FChanged.Add(value);
  // A copy, so a listener may add or remove one while it is being told.
  for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
    listener->ValueChanged(value);
}

// Writes tab-separated text from the current cell to the right and down and returns how many cells
// were written. Text past the last row or column is dropped; a read-only cell is skipped together
// with the text meant for it, so the following cells keep their places.
int TFlowGridEditorDst::PasteText(const QString& text) {
  if (!FModel || FReadOnly) return 0;
  // Text still standing in an editor is written first, so it cannot land on the pasted values
  // later.
  EndCellEdit();
  // The pair comes first in the pattern, so a line ending in both characters is not taken for two
  // breaks.
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineBreak);
  // Copied tables usually end in a line break, which must not empty one more row. Only one such
  // line is removed.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  const int startCol = Col(), startRow = Row();
  int written = 0;
  for (int i = 0; i < lines.size(); ++i) {
    const int row = startRow + i;
    if (row >= RowCount()) break;
    const QStringList cells = lines[i].split(u'\t');
    for (int j = 0; j < cells.size(); ++j) {
      const int col = startCol + j;
      if (col >= ColCount()) break;
      if (col < FixedCols() || IsCellReadOnly(col, row)) continue;
      TDataDstAbs* value = GetCellValue(col, row);
      if (!value) continue;
      value->SetText(cells[j]);
      FChanged.Add(value);
      ++written;
    }
  }
  // One notice for the whole table: the sums are computed once.
  if (written > 0)
    for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
      listener->ValueChanged(nullptr);
  RepaintWholeGrid();
  return written;
}

void TFlowGridEditorDst::AdjustCellColor(int col, int row, TColor& color, TDataDstAbs* value,
                                         TGridDrawState state, const TRect& rect) {
  TFlowGridAbs::AdjustCellColor(col, row, color, value, state, rect);
  // Only filled cells of the "symbol" column are highlighted, and not those that are computed or
  // at work.
  if (!value || !value->GetDefinition()) return;
  if (value->GetDefinition()->Name != QLatin1String("symbol")) return;
  if (value->IsComputed() || value->IsNullOrEmpty() || IsAtWork(value)) return;
  color = kHighlight;
}

// Differs from the base class in giving the heading columns their own look and in having a
// placeholder column when the model has no data columns.
void TFlowGridEditorDst::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  if (aRow < FixedRows()) {
    DrawFixedCell(aCol, aRow, GetHeaderDefinition(aCol, aRow), aState, aRect);
  } else if (aCol < FixedCols()) {
    DrawHeadingColumnCell(aCol, aRow, GetCellValue(aCol, aRow), aState, aRect);
  } else if (FModel && FModel->GetDataCount() > 0) {
    DrawDataCell(aCol, aRow, GetCellValue(aCol, aRow), aState, aRect);
  } else {
    // The base class is named on purpose: this class's own DrawDataCell would place editors on the
    // placeholder.
    TFlowGridAbs::DrawDataCell(aCol, aRow, nullptr, aState, aRect);
  }
}

void TFlowGridEditorDst::DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                                      const TRect& rect) {
  if (col == Col() && row == Row()) {
    // Painting the current cell is what brings its editors up. It costs little on later repaints,
    // because ShowCellEditors returns at once when they are already bound to this value.
    ShowCellEditors();
    // The editors stand over the cell: nothing is painted under them.
    if (!FEditors.isEmpty() && FEditCol == col && FEditRow == row) return;
  }
  const QList<TDataDefinition*> extensions =
      FWide && FModel ? FModel->GetExtensionDefinitions(col - FixedCols())
                      : QList<TDataDefinition*>();
  if (extensions.isEmpty()) {
    TFlowGridAbs::DrawDataCell(col, row, value, state, rect);
    return;
  }
  // The own value comes first and takes half of the cell, its extensions follow in the model's
  // order.
  const QList<TRect> parts = SplitCell(rect, static_cast<int>(extensions.size()) + 1);
  auto shown = [](TDataDstAbs* v) {
    return v && !v->IsNullOrEmpty() ? v : TDataDstAbs::GetEmptyValue();
  };
  TFlowGridAbs::DrawDataCell(col, row, shown(value), state, parts[0]);
  for (int i = 0; i < extensions.size(); ++i)
    TFlowGridAbs::DrawDataCell(col, row, shown(FModel->GetValue(row - FixedRows(), extensions[i])),
                               state, parts[i + 1]);
}

// Gets the component for a value and binds it. A component is shared by many cells, so the value
// and the read-only state are set each time it is handed out.
TPEditComponent* TFlowGridEditorDst::GetEditComponent(TDataDstAbs* value, int slot) {
  TPEditComponent* component =
      value ? FComponents->GetComponent(value->GetDefinition(), slot) : nullptr;
  if (!component) return nullptr;
  if (auto* cell = dynamic_cast<ICellEditor*>(component)) cell->BindCellValue(value);
  component->SetReadOnly(IsSumGrid() || FReadOnly);
  component->OnExit = [this](TPObject* sender) { CellEditorEvent(sender); };
  return component;
}

// Collects the editors for one cell, the value's own first and in wide mode one for each extension
// of the line.
void TFlowGridEditorDst::BuildCellEditors(TDataDstAbs* value, int col, int row) {
  // The values of the cell just left are let go, so only those under an editor are listened to.
  FDataListeners->UnregisterAll();
  TPEditComponent* main = GetEditComponent(value);
  if (!main) {
    HideCellEditors();
    FEditors.clear();
    return;
  }
  // Listening starts after the binding, so nothing the binding does is taken for a change by the
  // user.
  FDataListeners->Listen(value);
  const QList<TDataDefinition*> extensions =
      FModel ? FModel->GetExtensionDefinitions(col - FixedCols()) : QList<TDataDefinition*>();
  TFlowEditComponentList fresh;
  fresh.append(main);
  if (FWide && !extensions.isEmpty()) {
    TDataEditManager* buffer = FModel->GetRow(row - FixedRows());
    for (TDataDefinition* definition : extensions) {
      TDataDstAbs* extension = buffer ? buffer->GetValueByName(definition->Name) : nullptr;
      // A definition without a value or an editor is left out, and the remaining editors then
      // share its room.
      if (!extension) continue;
      // Its own place in the cell: an extension of the value's domain class gets a component
      // of its own instead of taking the value's.
      TPEditComponent* editor = GetEditComponent(extension, static_cast<int>(fresh.size()));
      if (!editor) continue;
      fresh.append(editor);
      FDataListeners->Listen(extension);
    }
  }
  // Only components no longer needed are hidden; one used again for the new cell stays visible and
  // keeps the focus.
  for (TPEditComponent* old : FEditors)
    if (!fresh.contains(old)) old->SetVisible(false);
  FEditors = fresh;
}

// Puts the editors over the current cell and binds them, or does nothing if they already stand
// there for the same value. After a reload the value is another one, so the editors are built
// again even though the cell has not changed.
void TFlowGridEditorDst::ShowCellEditors() {
  // Placing and focusing can repaint the grid, and painting the current cell calls this again; the
  // flag stops that second call.
  if (FPlacing || !FModel) return;
  const int col = Col(), row = Row();
  if (col < FixedCols() || row < FixedRows() || col >= ColCount() || row >= RowCount()) return;
  const bool moved = FEditCol != col || FEditRow != row;
  TDataDstAbs* value = GetCellValue(col, row);
  auto* first = FEditors.isEmpty() ? nullptr : dynamic_cast<ICellEditor*>(FEditors.first());
  const bool bound = !moved && first && first->BoundCellValue() == value;
  if (bound && value) return;
  FPlacing = true;
  // Clears the flag on each way out, also when something raises; otherwise no editor would ever be
  // placed again.
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FPlacing};
  if (value) {
    BuildCellEditors(value, col, row);
  } else {
    HideCellEditors();
    FEditors.clear();
  }
  // Noted before the placing, which takes the cell's position from these two fields.
  FEditCol = col;
  FEditRow = row;
  PlaceCellEditors();
  if (!FEditors.isEmpty()) {
    const int focused = FocusedEditorIndex();
    // The editor takes the focus from the grid, never from a chooser of the window being typed
    // into (a reload it starts repaints the grid).
    const QWidget* elsewhere = QApplication::focusWidget();
    const bool mayFocus = !elsewhere || elsewhere == this || isAncestorOf(elsewhere) ||
                          elsewhere->window() != window();
    if (focused >= 0)
      SelectAllInComponent(FEditors[focused]);
    else if (mayFocus)
      FocusEditor(0);
  }
  // Told last and only when the cell has changed, so listeners find the editors of the new cell in
  // place.
  if (moved)
    for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
      listener->CurrentCellChanged(this, col, row);
}

// Moves the editors to where their cell now is. Also called after scrolling and after a change of
// column widths.
void TFlowGridEditorDst::PlaceCellEditors() {
  if (FEditors.isEmpty() || FEditCol < 0 || FEditRow < 0) return;
  const TRect cell = GetCellBounds(FEditCol, FEditRow);
  // A cell scrolled out of sight has its editors hidden until it shows again.
  if (cell.Width() <= 0 || cell.Height() <= 0) {
    HideCellEditors();
    return;
  }
  // On the viewport the editors scroll and clip with the cells and overlap no sibling.
  QWidget* host = viewport();
  const QPoint origin(cell.Left, cell.Top);
  const int count = static_cast<int>(FEditors.size());
  const int width = cell.Width();
  // The same division as SplitCell: a cell 98 wide with one extension gives 49 and 49, and a
  // single editor takes the whole width.
  const int first = count > 1 ? width / 2 : width;
  const int share = count > 1 ? (width - first) / (count - 1) : 0;
  int left = origin.x();
  for (int i = 0; i < count; ++i) {
    TPEditComponent* editor = FEditors[i];
    const int w = i == 0 ? first : share;
    editor->SetParent(host);
    editor->SetLeft(left);
    editor->SetTop(origin.y());
    editor->SetWidth(w);
    editor->SetHeight(cell.Height());
    editor->SetVisible(true);
    if (QWidget* control = editor->MainControl()) control->raise();
    left += w;
  }
}

// The editors stay in the list and stay bound, so PlaceCellEditors can show them again.
void TFlowGridEditorDst::HideCellEditors() {
  for (TPEditComponent* editor : FEditors) editor->SetVisible(false);
}

bool TFlowGridEditorDst::IsCellEditorControl(const QWidget* widget) const {
  if (!widget) return false;
  // The focus is often on a control inside the editor, so descendants of the main control count as
  // well.
  for (TPEditComponent* editor : FEditors)
    if (QWidget* control = editor->MainControl())
      if (control == widget || control->isAncestorOf(widget)) return true;
  return false;
}

// The position in FEditors of the editor that holds the focus, or -1 if the focus is elsewhere.
int TFlowGridEditorDst::FocusedEditorIndex() const {
  const QWidget* focused = QApplication::focusWidget();
  if (!focused) return -1;
  for (int i = 0; i < FEditors.size(); ++i)
    if (QWidget* control = FEditors[i]->MainControl())
      if (control == focused || control->isAncestorOf(focused)) return i;
  return -1;
}

void TFlowGridEditorDst::FocusCurrentCell() {
  // The grid takes the focus first, so that ShowCellEditors finds it here and may pass it on to an
  // editor.
  setFocus();
  ShowCellEditors();
  if (FEditors.isEmpty()) return;
  FocusEditor(std::max(0, FocusedEditorIndex()));
}

void TFlowGridEditorDst::FocusEditor(int index) {
  if (index < 0 || index >= FEditors.size()) return;
  FEditors[index]->FocusControl();
  SelectAllInComponent(FEditors[index]);
}

// Decides what an arrow key does while an editor has the focus. True means that the key is used
// up. With a modifier key held, the control keeps the key, for selecting text or moving by words.
bool TFlowGridEditorDst::EditorKeyDown(Word key, TShiftState shift) {
  if (shift != 0) return false;
  const int index = FocusedEditorIndex();
  if (index < 0) return false;
  auto* cell = dynamic_cast<ICellEditor*>(FEditors[index]);
  const int last = static_cast<int>(FEditors.size()) - 1;
  switch (key) {
    // Inside the text the caret moves as the control moves it.
    case VK_LEFT:
      if (index == 0 && (!cell || cell->IsCaretAtStart())) {
        // The list is read again after the move, as it now holds the editors of the new cell.
        // Coming from the right, the caret enters at the last of them.
        if (MoveCursor(-1, 0)) FocusEditor(static_cast<int>(FEditors.size()) - 1);
        return true;
      }
      if (index == 0) return false;
      FocusEditor(index - 1);
      return true;
    case VK_RIGHT:
      if (index == last && (!cell || cell->IsCaretAtEnd())) {
        // Coming from the left, the caret enters at the first editor of the new cell.
        if (MoveCursor(1, 0)) FocusEditor(0);
        return true;
      }
      if (index == last) return false;
      FocusEditor(index + 1);
      return true;
    case VK_UP:
      MoveCursor(0, -1);
      return true;
    case VK_DOWN:
      MoveCursor(0, 1);
      return true;
    default:
      return false;
  }
}

void TFlowGridEditorDst::AdjustHeadingColumnColor(int, int, TColor&, TDataDstAbs*, TGridDrawState,
                                                  const TRect&) {}

// The current line is shown as one framed band across all heading columns, so each cell draws only
// the part of the frame that falls to it.
void TFlowGridEditorDst::DrawHeadingColumnCell(int col, int row, TDataDstAbs* value,
                                               TGridDrawState state, const TRect& rect) {
  TPCanvas& canvas = Canvas();
  canvas.GetFont().Color = Theme()->GetTextColor();
  canvas.GetFont().Style = 0;
  canvas.GetPen() = TPPen{canvas.GetPen().Color, 1};
  const int line = GridLineWidth();
  const bool current = row == Row();
  if (current) {
    // Widened by the grid line, so the band is not broken between two cells.
    Gradient(canvas, TRect{rect.Left, rect.Top, rect.Right + line, rect.Bottom},
             Theme()->GetActRowGradientTop(), Theme()->GetActRowGradientBottom());
    canvas.GetFont().Style = fsBold;
  } else {
    TColor color = Theme()->GetEvenRowColor();
    AdjustHeadingColumnColor(col, row, color, value, state, rect);
    canvas.GetBrush() = TPBrush{color, TBrushStyle::bsSolid};
    canvas.FillRect(rect);
    DrawGridLine(row, rect);
  }
  canvas.GetPen() = TPPen{Theme()->GetActRowFrameColor(), 1};
  if (current) {
    CellLine(canvas, rect.Left, rect.Bottom - 1, rect.Right + line, rect.Bottom - 1);
    // The left edge is drawn by the first heading column and the right edge by the last.
    if (col == 0) CellLine(canvas, rect.Left, rect.Top, rect.Left, rect.Bottom);
    if (col == FixedCols() - 1)
      CellLine(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
  } else if (row == Row() - 1) {
    // The line above the current one draws the top of the frame as its own lower edge.
    CellLine(canvas, rect.Left, rect.Bottom - 1, rect.Right + line, rect.Bottom - 1);
  }
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  if (value) value->PaintCell(ToQRect(Shrunk(rect, 2)), ValueCanvas());
}

bool TFlowGridEditorDst::SelectCell(int aCol, int aRow) {
  // The cursor can stand only on a data cell that may be edited.
  if (aCol < FixedCols() || IsCellReadOnly(aCol, aRow)) return false;
  if (!TFlowGridAbs::SelectCell(aCol, aRow)) return false;
  // What was typed into the cell being left reaches its value before the editors move on.
  EndCellEdit();
  // The whole grid, because the band across the heading columns moves and painting the new cell
  // places its editors.
  RepaintWholeGrid();
  return true;
}

// Moves by the given step and passes over read-only cells in the same direction.
bool TFlowGridEditorDst::MoveCursor(int colStep, int rowStep) {
  if (colStep == 0 && rowStep == 0) return false;
  int col = Col() + colStep;
  int row = Row() + rowStep;
  const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
  const bool colLimited = col < FixedCols() || col > lastCol;
  const bool rowLimited = row < FixedRows() || row > lastRow;
  // A target past the edge is brought back to the last cell; the two flags above remember that it
  // was past.
  col = std::clamp(col, FixedCols(), std::max(FixedCols(), lastCol));
  row = std::clamp(row, FixedRows(), std::max(FixedRows(), lastRow));
  const bool moved = col != Col() || row != Row();
  if (!IsCellReadOnly(col, row)) {
    MoveCurrentCell(col, row, true, true);
    ShowCellEditors();
    return moved;
  }
  if (!colLimited && !rowLimited) {
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    // One cell further the same way: from column 3 with a step of 1, a read-only column 4 leads to
    // a step of 2 and column 5. Each call looks further out, so the search ends at the edge.
    return MoveCursor(colStep + sign(colStep), rowStep + sign(rowStep));
  }
  return moved;
}

void TFlowGridEditorDst::KeyDown(Word& aKey, TShiftState aShift) {
  if (aShift == 0) {
    int colStep = 0, rowStep = 0;
    switch (aKey) {
      case VK_LEFT:
        colStep = -1;
        break;
      case VK_RIGHT:
        colStep = 1;
        break;
      case VK_UP:
        rowStep = -1;
        break;
      case VK_DOWN:
        rowStep = 1;
        break;
      default:
        break;
    }
    if (colStep != 0 || rowStep != 0) {
      // The text is taken over before the move, while the editors still belong to the old cell.
      EndCellEdit();
      MoveCursor(colStep, rowStep);
      // Set to 0 so that nobody handles the arrow a second time.
      aKey = 0;
      return;
    }
  }
  TFlowGridAbs::KeyDown(aKey, aShift);
}

void TFlowGridEditorDst::KeyPress(QChar& aKey) {
  // A read-only grid takes no typing; and a character its cell's editor did not take (a
  // read-only editor hands it back to its parent, the grid) is not sent round again.
  static bool forwarding = false;
  if (!IsSumGrid() && (FReadOnly || forwarding)) {
    aKey = QChar();
    return;
  }
  // Typed while the grid itself has the focus (a cell just clicked, its editor not yet placed):
  // the character goes to the cell's editor instead of being lost.
  if (!IsSumGrid() && (aKey.unicode() == VK_BACK || aKey.unicode() > 31)) {
    // The editors may not be there yet, as they are otherwise placed by the next painting.
    ShowCellEditors();
    if (!FEditors.isEmpty()) {
      if (FocusedEditorIndex() < 0) FocusEditor(0);
      const int index = std::max(0, FocusedEditorIndex());
      QWidget* control = FEditors[index]->MainControl();
      // Some controls hand their focus to an inner one; that is where the typed character has to
      // go.
      if (control && control->focusProxy()) control = control->focusProxy();
      if (control) {
        const QString text(aKey);
        // Set while the events are sent, so a character that comes back from the control is
        // dropped above instead of going round for ever. The local object clears it even if the
        // control raises.
        forwarding = true;
        struct TDone {
          ~TDone() { forwarding = false; }
        } done;
        // The key code is 0, as only the character is known here; the control reads the text.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, text);
        QCoreApplication::sendEvent(control, &release);
        aKey = QChar();
        return;
      }
    }
  }
  TFlowGridAbs::KeyPress(aKey);
}

QString TFlowGridEditorDst::GetEditText(int aCol, int aRow) {
  TDataDstAbs* value = GetCellValue(aCol, aRow);
  if (!value) return QString();
  // A duration is given as it is shown, the form SetEditText parses again.
  if (dynamic_cast<TTimeDurationData*>(value)) return value->GetDisplayTextPlain();
  return value->GetString();
}

// Reaches the editors now in place; those bound later get the state from GetEditComponent.
void TFlowGridEditorDst::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  for (TPEditComponent* editor : TFlowEditComponentList(FEditors))
    editor->SetReadOnly(IsSumGrid() || FReadOnly);
}

void TFlowGridEditorDst::SetEditText(int aCol, int aRow, const QString& aValue) {
  TDataDstAbs* value = GetCellValue(aCol, aRow);
  if (!value || FReadOnly || IsCellReadOnly(aCol, aRow)) return;
  // The stored form is compared before and after, so a text that leaves the value as it was is not
  // reported as a change.
  const QString before = value->GetJson();
  if (auto* duration = dynamic_cast<TTimeDurationData*>(value)) {
    qint64 ms = 0;
    // A text that is no duration yet (half typed) changes nothing.
    if (aValue.trimmed().isEmpty())
      duration->SetMilliseconds(0);
    else if (TPTimeDurationEdit::TryParseText(aValue, ms))
      duration->SetMilliseconds(ms);
  } else {
    value->SetText(aValue);
  }
  // A value under an editor told the grid itself.
  if (value->GetJson() != before && !FDataListeners->IsListening(value)) CellValueChanged(value);
}

// Editors hidden because their cell is out of sight stay hidden; only visible ones are moved to
// the new widths.
void TFlowGridEditorDst::ColumnWidthsChanged() {
  TFlowGridAbs::ColumnWidthsChanged();
  if (std::any_of(FEditors.begin(), FEditors.end(),
                  [](TPEditComponent* editor) { return editor->IsVisible(); }))
    PlaceCellEditors();
  for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
    listener->ColumnWidthsChanged(this);
}

void TFlowGridEditorDst::TopLeftChanged() {
  TFlowGridAbs::TopLeftChanged();
  // The listeners get grid positions, fixed rows and columns included.
  for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
    listener->TopLeftChanged(TopRow(), LeftCol());
  // Here hidden editors are placed as well, since scrolling may bring their cell back into sight.
  if (FEditCol >= 0 && FEditRow >= 0) PlaceCellEditors();
}

// ===== variants =================================================================================

TMonthGridEditorDst::TMonthGridEditorDst(TPComponent* owner) : TFlowGridEditorDst(owner) {
  // The day columns are narrower than the 70 of the other grids.
  SetDefaultColWidth(40);
}

void TMonthGridEditorDst::Rebuild() {
  TFlowGridEditorDst::Rebuild();
  // Set after the base class, which gives the first heading 150 and the others 100.
  for (int i = 0; i < FixedCols(); ++i) SetColWidths(i, 70);
}

void TMonthGridEditorDst::AdjustCellColor(int col, int row, TColor& color, TDataDstAbs* value,
                                          TGridDrawState state, const TRect& rect) {
  TFlowGridEditorDst::AdjustCellColor(col, row, color, value, state, rect);
  // A filled cell takes the highlight even on a weekend or a holiday. One that is empty or at work
  // goes on to the day's colour.
  if (value && !value->IsNullOrEmpty() && !IsAtWork(value)) {
    color = kHighlight;
    return;
  }
  auto* model = dynamic_cast<TMonthSymbolsDataModel*>(FModel);
  if (!model) return;
  // The weekend is tested first, so a holiday that falls on one looks like the weekend. Darkening
  // keeps the difference between odd and even rows, while the holiday colour replaces it.
  if (model->IsWeekendColumn(col - FixedCols()))
    color = DarkenColor(color, 20);
  else if (model->IsHolidayColumn(col - FixedCols()))
    color = 0xFEF1FE;
}

void TMonthGridEditorDst::AdjustFixedCellColors(int col, int, TColor& bottom, TColor& top,
                                                TDataDefinition*, TGridDrawState, const TRect&) {
  // Another kind of model gives null here, and the headings keep their usual colours.
  auto* model = dynamic_cast<TMonthSymbolsDataModel*>(FModel);
  if (!model || col < FixedCols() || !model->IsWeekendColumn(col - FixedCols())) return;
  bottom = DarkenColor(bottom, 20);
  top = DarkenColor(top, 20);
}

// Here the days run down the lines, so the heading cell of a line carries the weekend or holiday
// colour. The current line is not affected, because its band is drawn without asking this method.
void TMonthWorkerGridEditorDst::AdjustHeadingColumnColor(int, int row, TColor& color, TDataDstAbs*,
                                                         TGridDrawState, const TRect&) {
  auto* model = dynamic_cast<TMonthWorkerDataModel*>(FModel);
  if (!model) return;
  const int line = row - FixedRows();
  if (model->IsWeekendLine(line))
    color = DarkenColor(color, 20);
  else if (model->IsHolidayLine(line))
    color = 0xFCD1FC;
}

TEditSheetGridEditorDst::TEditSheetGridEditorDst(TPComponent* owner) : TFlowGridEditorDst(owner) {
  SetDefaultColWidth(90);
  // Holds until the first Rebuild, when ApplyColumnWidths sets the width again.
  if (ColCount() > 0) SetColWidths(0, 180);
}

void TEditSheetGridEditorDst::ApplyColumnWidths() {
  TFlowGridEditorDst::ApplyColumnWidths();
  // Replaces the 150 the base class has just set for this column.
  if (ColCount() > 0) SetColWidths(0, 200);
}
