#include "views/FlowGrid.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "drawing/Colors.h"
#include "drawing/Fonts.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "editing/DomainValues.h"
#include "editing/FlowModels.h"
#include "foundation/libNumber.h"
#include "platformwidgets/PKeys.h"
#include "ui/DurationEdit.h"
#include "ui/UITheme.h"
#include "views/GridLook.h"

namespace {

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

constexpr TGridOptions kFlowOptions =
    goFixedVertLines | goFixedHorzLines | goVertLines | goHorzLines | goThumbTracking;
constexpr int kWideStep = 28;
constexpr TColor kHighlight = 0xDEF4FF;
constexpr TColor kRed = 0x0000FF;

// The cell split as the wide mode shows it: the own value takes half, the others share the rest.
QList<TRect> SplitCell(const TRect& rect, int parts) {
  QList<TRect> out;
  if (parts <= 1) return {rect};
  const int width = rect.Width();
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

bool IsAtWork(TDataDstAbs* value) {
  return value->GetDisplayTextPlain().toLower() == QLatin1String("p");
}

int ScrollBarExtent(const QWidget* widget) {
  return widget->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, widget);
}

}  // namespace

// ===== TFlowGridAbs =============================================================================

TFlowGridAbs::TFlowGridAbs(TPComponent* owner)
    : TPCustomDrawGrid(owner), FValueCanvas(std::make_unique<TValueCanvas>(&Canvas())) {
  SetOptions(kFlowOptions);
  PaintDefaults = false;
  SetDefaultColWidth(70);
  SetGradientEndColor(0xDCDCDC);
  SetDrawingStyle(TGridDrawingStyle::gdsGradient);
  SetBorderStyle(TGridBorderStyle::bsNone);
}

TFlowGridAbs::~TFlowGridAbs() = default;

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

void TFlowGridAbs::DrawGridLine(int row, const TRect& rect) {
  if (!HasOption(goVertLines) && !(HasOption(goFixedVertLines) && row == 0)) return;
  TPCanvas& canvas = Canvas();
  canvas.GetPen() = TPPen{Theme()->GetGridLineColor(), GridLineWidth()};
  DrawLine(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
}

void TFlowGridAbs::DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                                const TRect& rect) {
  TPCanvas& canvas = Canvas();
  canvas.GetFont().Color = GetCellFontColor(col, row, value);
  canvas.GetFont().Style = 0;
  canvas.GetPen() = TPPen{canvas.GetPen().Color, 1};
  TColor color = row % 2 == 1 ? Theme()->GetRowColor() : Theme()->GetEvenRowColor();
  if (IsCellReadOnly(col, row)) color = DarkenColor(color, 30);
  AdjustCellColor(col, row, color, value, state, rect);
  canvas.GetBrush() = TPBrush{color, TBrushStyle::bsSolid};
  canvas.FillRect(rect);
  DrawGridLine(row, rect);
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  DrawCellValue(col, row, value, state, rect);
}

void TFlowGridAbs::DrawCellValue(int, int, TDataDstAbs* value, TGridDrawState, const TRect& rect) {
  if (value) value->PaintCell(ToQRect(Shrunk(rect, 2)), FValueCanvas.get());
}

void TFlowGridAbs::AdjustCellColor(int, int, TColor&, TDataDstAbs*, TGridDrawState, const TRect&) {}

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
  if (IsSumGrid()) {
    top = DarkenColor(light, 20);
    bottom = DarkenColor(dark, 20);
  } else {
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
  if (!definition) return;
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  canvas.DrawText(Shrunk(rect, 2), definition->GetTitle(), THorizontalAlign::haLeft,
                  TVerticalAlign::vaBottom);
}

QString TFlowGridAbs::AccessibleCellText(int aCol, int aRow) {
  if (TDataDstAbs* value = GetCellValue(aCol, aRow)) return value->GetDisplayTextPlain();
  TDataDefinition* definition = GetHeaderDefinition(aCol, aRow);
  return definition ? definition->Title : QString();
}

int TFlowGridAbs::GetContentWidth() {
  int width = GridLineWidth();
  for (int i = 0; i < ColCount(); ++i) width += GetColWidths(i) + GridLineWidth();
  return width;
}

int TFlowGridAbs::GetContentHeight() {
  int height = GridLineWidth();
  for (int i = 0; i < RowCount(); ++i) height += GetRowHeights(i) + GridLineWidth();
  return height;
}

// ===== the sum grids ============================================================================

namespace {

class TRowSumChildGridListener : public TChildGridListenerAdapter {
public:
  explicit TRowSumChildGridListener(TRowSumflowGrid* grid) : FGrid(grid) {}
  void TopLeftChanged(int topRow, int) override { FGrid->FollowTo(topRow, FGrid->LeftCol()); }
  void ValueChanged(TDataDstAbs*) override {
    FGrid->RecomputeSums();
    FGrid->RepaintWholeGrid();
  }

private:
  TRowSumflowGrid* FGrid;
};

class TColSumChildGridListener : public TChildGridListenerAdapter {
public:
  explicit TColSumChildGridListener(TColSumflowGrid* grid) : FGrid(grid) {}
  void ColumnWidthsChanged(TFlowGridEditorDst* grid) override {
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

std::unique_ptr<TDataDefinition> SumDefinition(const QString& name, TDomainDstAbs* domain) {
  auto definition = PMake<TDataDefinition>();
  definition->Name = name;
  definition->Title = QStringLiteral("Suma");
  definition->Domain = domain;
  return definition;
}

std::unique_ptr<TDataDstAbs> SumValue(TDataDefinition* definition) {
  if (!definition->Domain) return nullptr;
  std::unique_ptr<TDataDstAbs> value(definition->Domain->CreateData(definition));
  if (value) value->SetDefinition(definition);
  return value;
}

}  // namespace

TSumFlowGrid::TSumFlowGrid(TPComponent* owner)
    : TFlowGridAbs(owner), FHeader(SumDefinition(QStringLiteral("suma"), nullptr)) {
  setFocusPolicy(Qt::NoFocus);
}

TSumFlowGrid::~TSumFlowGrid() = default;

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

void TSumFlowGrid::resizeEvent(QResizeEvent* event) {
  TFlowGridAbs::resizeEvent(event);
  FitToContent();
}

TRowSumflowGrid::TRowSumflowGrid(TPComponent* owner) : TSumFlowGrid(owner) {}
TRowSumflowGrid::~TRowSumflowGrid() = default;

void TRowSumflowGrid::SetModel(TFlowModelAbs* model) {
  FModel = model;
  SetColCount(1);
  SetFixedCols(0);
  SetRowCount(2);
  SetFixedRows(1);
  SetRowCount(std::max(2, (model ? model->GetRowCount() : 0) + 1));
  SetRowHeights(0, 32);
  if (FHidden) SetColWidths(0, 0);
}

void TRowSumflowGrid::BuildSumValues() {
  if (FHidden) return;
  FSums.clear();
  FDefinitions.clear();
  const int count = FModel ? FModel->GetRowCount() : 0;
  for (int i = 0; i < count; ++i) {
    FDefinitions.push_back(SumDefinition(QStringLiteral("suma") + QString::number(i), FDomain));
    FSums.push_back(SumValue(FDefinitions.back().get()));
  }
}

void TRowSumflowGrid::RecomputeSums() {
  if (FHidden || !FModel) return;
  for (size_t i = 0; i < FSums.size(); ++i)
    if (FSums[i]) FModel->RowSum(static_cast<int>(i), FSums[i].get());
}

TDataDstAbs* TRowSumflowGrid::GetCellValue(int, int row) {
  const int line = row - FixedRows();
  if (FHidden || line < 0 || line >= static_cast<int>(FSums.size())) return nullptr;
  return FSums[static_cast<size_t>(line)].get();
}

TDataDefinition* TRowSumflowGrid::GetHeaderDefinition(int, int row) {
  return row == 0 ? FHeader.get() : nullptr;
}

bool TRowSumflowGrid::IsRowSumValid(int row) {
  if (FHidden || !FModel) return true;
  TDataDstAbs* sum = GetCellValue(0, row);
  if (!sum) return true;
  const int line = row - FixedRows();
  if (!FModel->IsRowSumChecked(line)) return sum->IsNullOrEmpty();
  TJsonValue* valid = FModel->GetValidRowSum(line);
  return !valid || sum->GetInt64() == valid->GetInt64();
}

QString TRowSumflowGrid::SumText(int row) {
  TDataDstAbs* sum = GetCellValue(0, row);
  if (!sum) return QString();
  QString text = sum->GetDisplayTextPlain();
  if (!IsRowSumValid(row) && text.isEmpty()) text = QStringLiteral("00:00");
  return text;
}

void TRowSumflowGrid::DrawCellValue(int, int row, TDataDstAbs* value, TGridDrawState,
                                    const TRect& rect) {
  if (FHidden || !value) return;
  TPCanvas& canvas = Canvas();
  if (!IsRowSumValid(row)) canvas.GetFont().Color = kRed;
  const TRect inner = Shrunk(rect, 2);
  canvas.TextRect(inner, inner.Left + Theme()->GetCellTextMargin(), inner.Top + 2, SumText(row));
}

void TRowSumflowGrid::FitToContent() {
  int width = FHidden ? 0 : GetColWidths(0);
  if (HasOption(goVertLines)) width += GridLineWidth();
  if (verticalScrollBar()->isVisible()) width += ScrollBarExtent(this);
  if (this->width() != width) setFixedWidth(width);
}

TChildGridListener* TRowSumflowGrid::GetChildGridListener() {
  if (!FListener) FListener = std::make_unique<TRowSumChildGridListener>(this);
  return FListener.get();
}

void TRowSumflowGrid::TopLeftChanged() {
  TSumFlowGrid::TopLeftChanged();
  if (FSynchronising || !FEditingGrid) return;
  const int first = TopRow() - FixedRows();
  if (FEditingGrid->TopRow() - FEditingGrid->FixedRows() != first)
    FEditingGrid->SetTopRow(first + FEditingGrid->FixedRows());
}

TColSumflowGrid::TColSumflowGrid(TPComponent* owner) : TSumFlowGrid(owner) {}
TColSumflowGrid::~TColSumflowGrid() = default;

void TColSumflowGrid::SetModel(TFlowModelAbs* model) {
  FModel = model;
  const int heading = model ? model->GetHeadingCount() : 0;
  const int data = model ? model->GetDataCount() : 0;
  SetRowCount(1);
  SetFixedRows(0);
  SetColCount(std::max(data, 1) + heading);
  SetFixedCols(heading);
}

void TColSumflowGrid::BuildSumValues() {
  FSums.clear();
  FExtensionSums.clear();
  FDefinitions.clear();
  if (!FModel) return;
  for (TDataDefinitionList* list : {FModel->GetHeadingDefinitions(), FModel->GetDataDefinitions()})
    for (TDataDefinition* definition : *list) {
      FDefinitions.emplace_back(definition->CopyTo());
      FSums.push_back(SumValue(FDefinitions.back().get()));
    }
  for (TDataDefinition* definition : *FModel->GetDataDefinitions()) {
    const QList<TDataDefinition*> extensions =
        FModel->GetExtensionDefinitionsByName(definition->Name);
    if (extensions.isEmpty()) {
      FExtensionSums.push_back(nullptr);
      continue;
    }
    FDefinitions.emplace_back(extensions.first()->CopyTo());
    FExtensionSums.push_back(SumValue(FDefinitions.back().get()));
  }
}

void TColSumflowGrid::RecomputeSums() {
  if (!FModel) return;
  TDataDefinitionList* all = FModel->GetAllDefinitions();
  for (size_t i = 0; i < FSums.size() && static_cast<int>(i) < all->Count(); ++i)
    if (FSums[i]) FModel->ColumnSum(all->GetDefinition(static_cast<int>(i)), FSums[i].get());
  if (!FWide) return;
  for (size_t i = 0; i < FExtensionSums.size(); ++i) {
    if (!FExtensionSums[i]) continue;
    TDataDefinitionList* data = FModel->GetDataDefinitions();
    const QList<TDataDefinition*> extensions =
        FModel->GetExtensionDefinitionsByName(data->GetDefinition(static_cast<int>(i))->Name);
    if (!extensions.isEmpty()) FModel->ColumnSum(extensions.first(), FExtensionSums[i].get());
  }
}

void TColSumflowGrid::SetWideMode(bool wide) {
  FWide = wide;
  RecomputeSums();
  RepaintWholeGrid();
}

TDataDstAbs* TColSumflowGrid::GetCellValue(int col, int) {
  if (col < 0 || col >= static_cast<int>(FSums.size())) return nullptr;
  return FSums[static_cast<size_t>(col)].get();
}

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
  const QList<TRect> parts = SplitCell(rect, 2);
  auto shown = [](TDataDstAbs* v) {
    return v && !v->IsNullOrEmpty() ? v : TDataDstAbs::GetEmptyValue();
  };
  TSumFlowGrid::DrawDataCell(col, row, shown(value), state, parts[0]);
  TSumFlowGrid::DrawDataCell(col, row, shown(GetExtensionSum(col - FixedCols())), state, parts[1]);
}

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
  if (FEditingGrid->LeftCol() != LeftCol()) FEditingGrid->SetLeftCol(LeftCol());
}

// ===== the editing grid =========================================================================

TFlowGridEditorDst::TFlowGridEditorDst(TPComponent* owner) : TFlowGridAbs(owner) {
  SetOptions(kFlowOptions | goColSizing | goEditing | goAlwaysShowEditor);
  SetScrollBars(TScrollStyle::ssNone);
}

TFlowGridEditorDst::~TFlowGridEditorDst() = default;

void TFlowGridEditorDst::AddChildGridListener(TChildGridListener* listener) {
  if (!FListeners.contains(listener)) FListeners.append(listener);
}

void TFlowGridEditorDst::RemoveChildGridListener(TChildGridListener* listener) {
  FListeners.removeAll(listener);
}

void TFlowGridEditorDst::Rebuild() {
  // The editor's text belongs to the previous load: it must not land in a cell of this one.
  const bool editorWasOpen = EditorOpen();
  FDroppingEditorText = true;
  try {
    CloseInplaceEditor();
  } catch (...) {
    FDroppingEditorText = false;
    throw;
  }
  FDroppingEditorText = false;
  const int heading = FModel ? FModel->GetHeadingCount() : 0;
  const int data = FModel ? FModel->GetDataCount() : 0;
  const int lines = FModel ? FModel->GetRowCount() : 0;
  SetRowCount(2);
  SetFixedRows(1);
  SetRowHeights(0, 32);
  SetColCount(heading + 1);
  SetFixedCols(heading);
  SetColCount(heading + std::max(data, 1));
  SetRowCount(std::max(2, lines + 1));
  FEditCol = FEditRow = -1;
  // Values of the previous load are gone: their identities must not reach a commit.
  FChanged.Clear();
  for (int i = 0; i < heading; ++i) SetColWidths(i, 100);
  ApplyColumnWidths();
  if (editorWasOpen || HasOption(goAlwaysShowEditor)) OpenInplaceEditor();
}

void TFlowGridEditorDst::ApplyColumnWidths() {
  for (int i = FixedCols(); i < ColCount(); ++i)
    SetColWidths(i, DefaultColWidth() + (FWide ? kWideStep : 0));
  if (ColCount() > 0) SetColWidths(0, 150);
}

void TFlowGridEditorDst::SetWideColumns(bool wide) {
  if (wide == FWide) return;
  FWide = wide;
  for (int i = FixedCols(); i < ColCount(); ++i)
    SetColWidths(i, GetColWidths(i) + (wide ? kWideStep : -kWideStep));
  RepaintWholeGrid();
}

TDataDstAbs* TFlowGridEditorDst::GetCellValue(int col, int row) {
  if (!FModel || row < FixedRows()) return nullptr;
  return FModel->GetCellValue(row - FixedRows(), col);
}

TDataDefinition* TFlowGridEditorDst::GetHeaderDefinition(int col, int row) {
  if (!FModel || row != 0) return nullptr;
  TDataDefinitionList* all = FModel->GetAllDefinitions();
  return col >= 0 && col < all->Count() ? all->GetDefinition(col) : nullptr;
}

bool TFlowGridEditorDst::IsCellReadOnly(int col, int row) {
  if (!FModel) return true;
  return FModel->IsCellReadOnly(col - FixedCols(), row - FixedRows());
}

void TFlowGridEditorDst::EndCellEdit() {
  if (EditorOpen()) StoreInplaceText();
}

void TFlowGridEditorDst::CellValueChanged(TDataDstAbs* value) {
  FChanged.Add(value);
  for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
    listener->ValueChanged(value);
}

int TFlowGridEditorDst::PasteText(const QString& text) {
  if (!FModel) return 0;
  EndCellEdit();
  static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
  QStringList lines = text.split(lineBreak);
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
  ShowValueInEditor();
  RepaintWholeGrid();
  return written;
}

void TFlowGridEditorDst::ShowValueInEditor() {
  // The editor reads its cell only when it comes to it; left with the text it read, it would
  // write that text back over the value at its next store.
  TInplaceEditDst* editor = InplaceEditor();
  if (!editor || EditorCol() < 0 || EditorRow() < 0) return;
  const QString text = GetEditText(EditorCol(), EditorRow());
  if (editor->text() != text) editor->setText(text);
}

void TFlowGridEditorDst::AdjustCellColor(int col, int row, TColor& color, TDataDstAbs* value,
                                         TGridDrawState state, const TRect& rect) {
  TFlowGridAbs::AdjustCellColor(col, row, color, value, state, rect);
  if (!value || !value->GetDefinition()) return;
  if (value->GetDefinition()->Name != QLatin1String("symbol")) return;
  if (value->IsComputed() || value->IsNullOrEmpty() || IsAtWork(value)) return;
  color = kHighlight;
}

void TFlowGridEditorDst::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  if (aRow < FixedRows()) {
    DrawFixedCell(aCol, aRow, GetHeaderDefinition(aCol, aRow), aState, aRect);
  } else if (aCol < FixedCols()) {
    DrawHeadingColumnCell(aCol, aRow, GetCellValue(aCol, aRow), aState, aRect);
  } else if (FModel && FModel->GetDataCount() > 0) {
    DrawDataCell(aCol, aRow, GetCellValue(aCol, aRow), aState, aRect);
  } else {
    TFlowGridAbs::DrawDataCell(aCol, aRow, nullptr, aState, aRect);
  }
}

void TFlowGridEditorDst::DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                                      const TRect& rect) {
  if (col == Col() && row == Row() && (FEditCol != col || FEditRow != row)) {
    FEditCol = col;
    FEditRow = row;
    for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
      listener->CurrentCellChanged(this, col, row);
  }
  const QList<TDataDefinition*> extensions =
      FWide && FModel ? FModel->GetExtensionDefinitions(col - FixedCols())
                      : QList<TDataDefinition*>();
  if (extensions.isEmpty()) {
    TFlowGridAbs::DrawDataCell(col, row, value, state, rect);
    return;
  }
  const QList<TRect> parts = SplitCell(rect, static_cast<int>(extensions.size()) + 1);
  auto shown = [](TDataDstAbs* v) {
    return v && !v->IsNullOrEmpty() ? v : TDataDstAbs::GetEmptyValue();
  };
  TFlowGridAbs::DrawDataCell(col, row, shown(value), state, parts[0]);
  for (int i = 0; i < extensions.size(); ++i)
    TFlowGridAbs::DrawDataCell(col, row, shown(FModel->GetValue(row - FixedRows(), extensions[i])),
                               state, parts[i + 1]);
}

void TFlowGridEditorDst::AdjustHeadingColumnColor(int, int, TColor&, TDataDstAbs*, TGridDrawState,
                                                  const TRect&) {}

void TFlowGridEditorDst::DrawHeadingColumnCell(int col, int row, TDataDstAbs* value,
                                               TGridDrawState state, const TRect& rect) {
  TPCanvas& canvas = Canvas();
  canvas.GetFont().Color = Theme()->GetTextColor();
  canvas.GetFont().Style = 0;
  canvas.GetPen() = TPPen{canvas.GetPen().Color, 1};
  const int line = GridLineWidth();
  const bool current = row == Row();
  if (current) {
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
    DrawLine(canvas, rect.Left, rect.Bottom - 1, rect.Right + line, rect.Bottom - 1);
    if (col == 0) DrawLine(canvas, rect.Left, rect.Top, rect.Left, rect.Bottom);
    if (col == FixedCols() - 1)
      DrawLine(canvas, rect.Right - 1, rect.Top, rect.Right - 1, rect.Bottom);
  } else if (row == Row() - 1) {
    DrawLine(canvas, rect.Left, rect.Bottom - 1, rect.Right + line, rect.Bottom - 1);
  }
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  if (value) value->PaintCell(ToQRect(Shrunk(rect, 2)), ValueCanvas());
}

bool TFlowGridEditorDst::SelectCell(int aCol, int aRow) {
  if (aCol < FixedCols() || IsCellReadOnly(aCol, aRow)) return false;
  if (!TFlowGridAbs::SelectCell(aCol, aRow)) return false;
  EndCellEdit();
  RepaintWholeGrid();
  return true;
}

bool TFlowGridEditorDst::MoveCursor(int colStep, int rowStep) {
  if (colStep == 0 && rowStep == 0) return false;
  int col = Col() + colStep;
  int row = Row() + rowStep;
  const int lastCol = ColCount() - 1, lastRow = RowCount() - 1;
  const bool colLimited = col < FixedCols() || col > lastCol;
  const bool rowLimited = row < FixedRows() || row > lastRow;
  col = std::clamp(col, FixedCols(), std::max(FixedCols(), lastCol));
  row = std::clamp(row, FixedRows(), std::max(FixedRows(), lastRow));
  const bool moved = col != Col() || row != Row();
  if (!IsCellReadOnly(col, row)) {
    MoveCurrentCell(col, row, true, true);
    return moved;
  }
  if (!colLimited && !rowLimited) {
    auto sign = [](int v) { return (v > 0) - (v < 0); };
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
      EndCellEdit();
      MoveCursor(colStep, rowStep);
      aKey = 0;
      return;
    }
  }
  TFlowGridAbs::KeyDown(aKey, aShift);
}

QString TFlowGridEditorDst::GetEditText(int aCol, int aRow) {
  TDataDstAbs* value = GetCellValue(aCol, aRow);
  if (!value) return QString();
  if (dynamic_cast<TTimeDurationData*>(value)) return value->GetDisplayTextPlain();
  return value->GetString();
}

void TFlowGridEditorDst::SetEditText(int aCol, int aRow, const QString& aValue) {
  if (FDroppingEditorText) return;
  TDataDstAbs* value = GetCellValue(aCol, aRow);
  if (!value || IsCellReadOnly(aCol, aRow)) return;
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
  if (value->GetJson() != before) CellValueChanged(value);
  // A text set from outside the editor standing on the cell is shown in it; the editor's own
  // text (typing) is left as typed.
  TInplaceEditDst* editor = InplaceEditor();
  if (editor && aCol == EditorCol() && aRow == EditorRow() && editor->text() != aValue)
    ShowValueInEditor();
}

void TFlowGridEditorDst::ColumnWidthsChanged() {
  TFlowGridAbs::ColumnWidthsChanged();
  for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
    listener->ColumnWidthsChanged(this);
}

void TFlowGridEditorDst::TopLeftChanged() {
  TFlowGridAbs::TopLeftChanged();
  for (TChildGridListener* listener : QList<TChildGridListener*>(FListeners))
    listener->TopLeftChanged(TopRow(), LeftCol());
}

// ===== variants =================================================================================

TMonthGridEditorDst::TMonthGridEditorDst(TPComponent* owner) : TFlowGridEditorDst(owner) {
  SetDefaultColWidth(40);
}

void TMonthGridEditorDst::Rebuild() {
  TFlowGridEditorDst::Rebuild();
  for (int i = 0; i < FixedCols(); ++i) SetColWidths(i, 70);
}

void TMonthGridEditorDst::AdjustCellColor(int col, int row, TColor& color, TDataDstAbs* value,
                                          TGridDrawState state, const TRect& rect) {
  TFlowGridEditorDst::AdjustCellColor(col, row, color, value, state, rect);
  if (value && !value->IsNullOrEmpty() && !IsAtWork(value)) {
    color = kHighlight;
    return;
  }
  auto* model = dynamic_cast<TMonthSymbolsDataModel*>(FModel);
  if (!model) return;
  if (model->IsWeekendColumn(col - FixedCols()))
    color = DarkenColor(color, 20);
  else if (model->IsHolidayColumn(col - FixedCols()))
    color = 0xFEF1FE;
}

void TMonthGridEditorDst::AdjustFixedCellColors(int col, int, TColor& bottom, TColor& top,
                                                TDataDefinition*, TGridDrawState, const TRect&) {
  auto* model = dynamic_cast<TMonthSymbolsDataModel*>(FModel);
  if (!model || col < FixedCols() || !model->IsWeekendColumn(col - FixedCols())) return;
  bottom = DarkenColor(bottom, 20);
  top = DarkenColor(top, 20);
}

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
  if (ColCount() > 0) SetColWidths(0, 180);
}

void TEditSheetGridEditorDst::ApplyColumnWidths() {
  TFlowGridEditorDst::ApplyColumnWidths();
  if (ColCount() > 0) SetColWidths(0, 200);
}
