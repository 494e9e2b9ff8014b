/*
 * Lays out and drives a data grid with an optional sum row and a coloured strip between the two.
 * Calls made through the option component go to the panel, which passes them to the main grid, to
 * the sum row as well where both must follow, or to the grid's actions menu. The model link, grid
 * data and option manager are held by the main grid, so the panel asks it for them. Showing or
 * hiding the sum row sets the shown flag, margin and scroll bars, and Arrange then places the
 * widgets from these. Column fitting works on the main grid's width, so it has to follow the
 * layout.
 */
#include "views/GridPanel.h"

#include <QtGui/QResizeEvent>
#include <QtWidgets/QScrollBar>
#include <algorithm>

#include "datamodel/GridData.h"
#include "drawing/Colors.h"
#include "ui/UITheme.h"
#include "views/ColumnSettings.h"

namespace {

TUIThemeAbs* Theme() { return TUIThemeFactory::GetTheme(); }

}  // namespace

// --- the adapter --------------------------------------------------------------------------------

void TGridOptionCompononent::SetOnRowsDblClick(TNotifyEvent handler) {
  // The panel returns a reference to the main grid's own event, so this assignment replaces the
  // handler there; the getter below hands out a copy.
  FPanel->OnRowsDblClick() = std::move(handler);
}

TNotifyEvent TGridOptionCompononent::GetOnRowsDblClick() { return FPanel->OnRowsDblClick(); }

void TGridOptionCompononent::SetActive(bool active) { FPanel->SetActive(active); }

bool TGridOptionCompononent::IsActive() { return FPanel->IsActive(); }

void TGridOptionCompononent::SetPopupItemState(const QString& name, int flags,
                                               TSysActionDst* action) {
  // The menu is looked up at every call and may be null; the request is then dropped, not kept for
  // a menu set later. The three methods below do the same.
  if (IGridActionsMenu* menu = FPanel->MainGrid()->GetActionsMenu())
    menu->SetItemState(name, flags, action);
}

void TGridOptionCompononent::AddPopupEntry(const QString& name) {
  if (IGridActionsMenu* menu = FPanel->MainGrid()->GetActionsMenu()) menu->AddMenuEntry(name);
}

void TGridOptionCompononent::AddPopupSeparator(const QString& name) {
  if (IGridActionsMenu* menu = FPanel->MainGrid()->GetActionsMenu()) menu->AddSeparatorToItem(name);
}

void TGridOptionCompononent::AddActionMenuItem(TSysActionDst* action) {
  if (IGridActionsMenu* menu = FPanel->MainGrid()->GetActionsMenu()) menu->AddAction(action);
}

void TGridOptionCompononent::SetFocus() {
  FPanel->setFocus();
  // The main grid is asked last, so it ends up with the keyboard focus, not the panel around it.
  FPanel->MainGrid()->setFocus();
}

bool TGridOptionCompononent::CanDeleteCurrentRow(QString& message) {
  // The caller's text is emptied so that a message left from an earlier check is not shown beside
  // a positive answer.
  message.clear();
  return true;
}

void TGridOptionCompononent::ClearRows() {
  if (TGridData* gridData = FPanel->GetGridData()) gridData->ClearRows();
}

void TGridOptionCompononent::SetGridData(TGridData* gridData) { FPanel->SetGridData(gridData); }

QWidget* TGridOptionCompononent::GetControl() { return FPanel; }

void TGridOptionCompononent::LockRedraw() { FPanel->LockRedraw(); }

void TGridOptionCompononent::UnlockRedraw() { FPanel->UnlockRedraw(); }

void TGridOptionCompononent::Rebuild() { FPanel->Rebuild(); }

TTableRowDstAbs* TGridOptionCompononent::GetCurrentRow() { return FPanel->GetCurrentTableRow(); }

void TGridOptionCompononent::BeginUpdate() { FPanel->BeginUpdate(); }

void TGridOptionCompononent::EndUpdate() { FPanel->EndUpdate(); }

bool TGridOptionCompononent::IsDrawingSuspended() { return FPanel->IsPainting(); }

// --- the panel ----------------------------------------------------------------------------------

TGridDst::TGridDst(TPComponent* owner, bool withSummary) : TPPanel(owner) {
  if (withSummary) {
    FSummary = new TGridSummary(this);
    FSummary->setParent(this);
    // Hidden before the handlers below are attached: OnSummaryVisibleChanging uses FMainGrid,
    // which is still null here.
    FSummary->hide();
    FStrip = new TPShape(this);
    FStrip->setParent(this);
    FStrip->SetBrush(QBrush(ColorToQColor(Theme()->GetSummaryBarColor())));
    FStrip->SetPen(Qt::NoPen);
    FStrip->hide();
    // The event comes before the change, so isVisible() still gives the old state and its negation
    // the coming one: a hidden sum row about to show passes true.
    FSummary->OnVisibleChanging = [this](TPObject*) {
      OnSummaryVisibleChanging(!FSummary->isVisible());
    };
    // While the sum row is hidden its height plays no part in the layout, so nothing is arranged.
    FSummary->OnHeightChanged = [this](TPObject*) {
      if (FSummaryShown) Arrange();
    };
  }
  // Made after the sum row, which it takes as an argument; without a summary it gets nullptr.
  FMainGrid = new TGridMain(this, FSummary);
  FMainGrid->setParent(this);
  FMainGrid->show();
  FMainGrid->FitColumns = [this](bool forced) { FitColumnsToWidth(forced); };
  FBottomMargin = Theme()->GetGridMargin();
  FTopMargin = 0;
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorToQColor(Theme()->GetRowColor()));
  setPalette(colours);
  setFrameShape(QFrame::NoFrame);
}

TGridDst::~TGridDst() {
  // The grids go with the panel, and hiding them on the way must not call back into it.
  if (FSummary) {
    FSummary->OnVisibleChanging = nullptr;
    FSummary->OnHeightChanged = nullptr;
  }
  if (FMainGrid) {
    FMainGrid->FitColumns = nullptr;
    // The model link keeps no pointer to them after this.
    FMainGrid->SetModel(nullptr);
  }
}

void TGridDst::SetModel(TGridModelLink* model) { FMainGrid->SetModel(model); }

void TGridDst::SetGridData(TGridData* gridData) { FMainGrid->SetGridData(gridData); }

void TGridDst::SetOptionManager(IGridOptionManager* manager) {
  FMainGrid->SetOptionManager(manager);
}

// The adapter is made at the first request and owned by the panel. Later calls return the same
// pointer, which callers must not delete or use once the panel is gone.
IOptionComponent* TGridDst::GetOptionComponent() {
  if (!FAdapter) FAdapter = std::make_unique<TGridOptionCompononent>(this);
  return FAdapter.get();
}

// Reads the line at the main grid's current row index, not the model link's act row. Gives nullptr
// when no grid row stands there.
TTableRowDstAbs* TGridDst::GetCurrentTableRow() const {
  IGridRow* gridRow = FMainGrid->GetGridRowAt(FMainGrid->Row());
  return gridRow ? gridRow->GetRow() : nullptr;
}

void TGridDst::FitColumnsToWidth(bool forced) {
  TGridData* gridData = GetGridData();
  if (!gridData || NoFitting) return;
  // The grid's own width counts: a panel laid out while hidden gets its grid's width only later.
  const int fitted = FMainGrid->ClientWidth();
  // Resizing that leaves the client width as it was, such as a change of height alone, does not
  // fit again; forced skips this test.
  if (!forced && fitted == FLastFittedWidth) return;
  gridData->FitColumnWidths(fitted);
  // Widths the user set by hand stand over the fitted ones.
  ApplyColumnWidthSettings(gridData, FMainGrid->GetGridSettingsJson());
  // Fitting and the user's settings change only the grid data's columns; this carries the final
  // widths over to the grid, so it comes after both.
  FMainGrid->ApplyColumnWidths();
  FLastFittedWidth = fitted;
}

void TGridDst::UpdateFromData() {
  TGridModelLink* model = GetModel();
  TGridData* gridData = GetGridData();
  // Nothing is updated while the model link is clearing its rows, or when there is no grid data.
  if ((model && model->ClearingRows) || !gridData) return;
  FMainGrid->UpdateRowCount();
  // Fits without comparing widths, since the data may have changed while the grid's width did not.
  // Grid data with automatic width is left alone here.
  if (!gridData->IsAutoWidth()) {
    gridData->FitColumnWidths(FMainGrid->ClientWidth());
    ApplyColumnWidthSettings(gridData, FMainGrid->GetGridSettingsJson());
    FMainGrid->ApplyColumnWidths();
  }
}

void TGridDst::Rebuild() {
  UpdateFromData();
  FMainGrid->viewport()->update();
  RefreshSummary();
}

// The model link and option manager are passed afresh each time, as the main grid may have been
// given others since.
void TGridDst::RefreshSummary() {
  if (FSummary) FSummary->Refresh(GetModel(), GetOptionManager());
}

void TGridDst::SetActive(bool active) {
  FActive = active;
  FMainGrid->SetActive(active);
  if (FSummary) FSummary->SetActive(active);
}

// Takes a member of the grids' common base class, so that one call covers both and the sum row
// cannot be left out of a lock or an update. A panel without a sum row runs it on the main grid
// alone.
void TGridDst::BothGrids(void (TPCustomDrawGrid::*operation)()) {
  (FMainGrid->*operation)();
  if (FSummary) (FSummary->*operation)();
}

void TGridDst::LockRedraw() { BothGrids(&TPCustomDrawGrid::LockRedraw); }

void TGridDst::UnlockRedraw() { BothGrids(&TPCustomDrawGrid::UnlockRedraw); }

void TGridDst::BeginUpdate() { BothGrids(&TPCustomDrawGrid::BeginUpdate); }

void TGridDst::EndUpdate() { BothGrids(&TPCustomDrawGrid::EndUpdate); }

void TGridDst::OnSummaryVisibleChanging(bool visible) {
  FSummaryShown = visible;
  // A visible sum row takes the place of the margin under the grid.
  FBottomMargin = visible ? 0 : Theme()->GetGridMargin();
  if (FStrip) FStrip->setVisible(visible);
  // The sum row scrolls sideways for both grids while it shows.
  FMainGrid->SetScrollBars(visible ? TScrollStyle::ssVertical : TScrollStyle::ssBoth);
  // Last, because it reads the shown flag and bottom margin set above.
  Arrange();
}

void TGridDst::resizeEvent(QResizeEvent* event) {
  TPPanel::resizeEvent(event);
  // A panel with no width yet has nothing to lay out or fit columns to.
  if (event->size().width() == 0) return;
  // Gives the main grid its new geometry first; the fitting after it reads the grid's client
  // width.
  Arrange();
  FitColumnsToWidth(false);
}

void TGridDst::Arrange() {
  // A drop-down list's rows fill it: its window is exactly as tall as they are.
  const bool dropDown = FMainGrid->DropDownListMode;
  const int margin = dropDown ? 0 : Theme()->GetGridMargin();
  // The lower edge of the main grid, moved up below by the sum row and the strip. With height 400,
  // sum row 22 and strip 3, the sum row starts at 376, the strip at 373, and the grid ends at 373.
  int bottom = height() - (dropDown ? 0 : FBottomMargin);
  if (FSummary && FSummaryShown) {
    const int sumHeight = FSummary->height();
    FSummary->setGeometry(margin, height() - 2 - sumHeight, width() - 2 * margin, sumHeight);
    bottom = FSummary->y();
    if (FStrip) {
      const int strip = Theme()->GetSummaryBarHeight();
      FStrip->setGeometry(margin, bottom - strip, width() - 2 * margin, strip);
      FStrip->raise();
      bottom -= strip;
    }
  }
  FMainGrid->setGeometry(margin, margin + FTopMargin, std::max(0, width() - 2 * margin),
                         std::max(0, bottom - margin - FTopMargin));
}

// The handlers are removed before hide(), so hiding does not run the visibility change. The sum
// row object stays alive and FSummary still points to it; clearing the shown flag keeps it out of
// Arrange.
void TGridDst::HideSummaryForGood() {
  if (FStrip) FStrip->hide();
  if (FSummary) {
    FSummary->OnVisibleChanging = nullptr;
    FSummary->OnHeightChanged = nullptr;
    FSummary->hide();
    FMainGrid->DetachSummary();
  }
  FSummaryShown = false;
}

void TGridDst::SetupAsPopupList(int width) {
  // Its window is as tall as its rows: no frame around them.
  FMainGrid->setFrameShape(QFrame::NoFrame);
  FMainGrid->HeaderHidden = true;
  FMainGrid->PopupsOff = true;
  FMainGrid->DropDownListMode = true;
  // The select column is column 0; it is narrowed to nothing, not removed, so the indexes of the
  // other columns stay.
  if (FMainGrid->SelectColumnShown && FMainGrid->ColCount() > 0) FMainGrid->SetColWidths(0, 0);
  TGridData* gridData = GetGridData();
  if (!gridData) return;
  const int sum = gridData->GetColumnsWidth();
  TGridColumnList* columns = gridData->GetColumnList();
  // Scales the columns in proportion to fill the given width: widths 100 and 300 in a list 200
  // wide become 50 and 150. A zero sum gives 0 instead of dividing by it.
  for (int i = 0; i < columns->GetCount(); ++i)
    if (auto* column = dynamic_cast<TGridColumnAbs*>(columns->GetColumn(i)))
      column->SetWidthFactor(sum == 0 ? 0 : qRound(double(column->GetWidth()) * width / sum));
  FMainGrid->ApplyColumnWidths();
  FMainGrid->ApplyHeaderHeight();
}

void TGridDst::SetupAsCompactList() {
  HideSummaryForGood();
  FMainGrid->PopupsOff = true;
  FMainGrid->SetFilterRowShown(true);
  FMainGrid->ApplyHeaderHeight();
}

void TGridDst::SetupAsDictionaryList() {
  HideSummaryForGood();
  FMainGrid->HeaderHidden = true;
  FMainGrid->PopupsOff = true;
  // The grid starts 30 pixels lower and loses as much height; this takes effect only through the
  // Arrange call below.
  FTopMargin = 30;
  FMainGrid->ApplyHeaderHeight();
  Arrange();
}
