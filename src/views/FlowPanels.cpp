/*
 * Hosts planning grids over a data model and carries edits back to it. A variant's constructor
 * stores its parameters and calls Build, which gets the model and the grid from the variant's
 * virtual methods and lays out the widgets. Load must follow before rows show: it binds the model
 * to the grids, then fixes the sizes of the sum strips. Reload refreshes the same model object
 * from the current parameters and runs Load again. SaveChanges hands the grid's changed values to
 * the model. The month of symbols follows the same path with one grid and no sums.
 */
#include "views/FlowPanels.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "drawing/Colors.h"
#include "foundation/GlobalState.h"
#include "ui/ClipboardDst.h"
#include "ui/UITheme.h"

namespace {

// The caller owns the bar although it has a Qt parent: deleting a child widget takes it off its
// parent's list. Without autoFillBackground a plain child frame would not paint its palette
// colour.
std::unique_ptr<QFrame> Bar(QWidget* parent, TColor color) {
  auto bar = std::make_unique<QFrame>(parent);
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  palette.setColor(QPalette::Window, ColorToQColor(color));
  bar->setPalette(palette);
  return bar;
}

}  // namespace

TFlowGridDataEditorAbs::TFlowGridDataEditorAbs(TPComponent* owner) : TPPanel(owner) {}

TFlowGridDataEditorAbs::~TFlowGridDataEditorAbs() {
  // The grids refer to the model; they go first.
  FColSums.reset();
  // FColSums is a Qt child of FBottom. Left to the members' reverse order, FBottom would go first
  // and delete it, and its own pointer would delete it again. Both sum grids also hold FGrid as
  // their editing grid, so it goes after them.
  FRowSums.reset();
  FGrid.reset();
}

// Meant to run once, from the variant's own constructor: called in the base constructor, the
// virtual CreateModel and CreateGrid would not reach the variant.
void TFlowGridDataEditorAbs::Build() {
  FModel = CreateModel();
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* client = new QHBoxLayout();
  client->setContentsMargins(0, 0, 0, 0);
  client->setSpacing(0);
  FGrid = CreateGrid();
  FGrid->setParent(this);
  // Stretch 1 gives the grid all spare width; the separator and the row sums keep theirs.
  client->addWidget(FGrid.get(), 1);
  FSeparator = Bar(this, TUIThemeFactory::GetTheme()->GetSummaryBarColor());
  FSeparator->setFixedWidth(3);
  client->addWidget(FSeparator.get());
  FRowSums = PMake<TRowSumflowGrid>();
  FRowSums->setParent(this);
  client->addWidget(FRowSums.get());
  // Grid and sums are tied both ways: the grid gets the sums' listener, the sums get the grid.
  FGrid->AddChildGridListener(FRowSums->GetChildGridListener());
  FRowSums->SetEditingGrid(FGrid.get());
  outer->addLayout(client, 1);
  FBottom = std::make_unique<QFrame>(this);
  FBottom->setAutoFillBackground(true);
  QPalette palette = FBottom->palette();
  palette.setColor(QPalette::Window, Qt::white);
  FBottom->setPalette(palette);
  auto* bottom = new QVBoxLayout(FBottom.get());
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  FBottomSeparator = Bar(FBottom.get(), TUIThemeFactory::GetTheme()->GetSummaryBarColor());
  FBottomSeparator->setFixedHeight(3);
  bottom->addWidget(FBottomSeparator.get());
  FColSums = PMake<TColSumflowGrid>();
  FColSums->setParent(FBottom.get());
  // The strip has a fixed width; without the alignment the layout would centre it instead of
  // starting it under the grid's left edge.
  bottom->addWidget(FColSums.get(), 0, Qt::AlignLeft);
  FGrid->AddChildGridListener(FColSums->GetChildGridListener());
  FColSums->SetEditingGrid(FGrid.get());
  outer->addWidget(FBottom.get());
}

std::unique_ptr<TFlowGridEditorDst> TFlowGridDataEditorAbs::CreateGrid() {
  return PMake<TFlowGridEditorDst>();
}

// FShowRowSums is read here, so SetShowRowSums shows its effect at the next Load. All three grids
// get the model before any of them is built.
void TFlowGridDataEditorAbs::Load() {
  FModel->PrepareRows();
  FGrid->SetModel(FModel.get());
  FRowSums->SetHidden(!FShowRowSums);
  FRowSums->setVisible(FShowRowSums);
  FSeparator->setVisible(FShowRowSums);
  FGrid->SetScrollBars(FShowRowSums ? TScrollStyle::ssHorizontal : TScrollStyle::ssBoth);
  FRowSums->SetModel(FModel.get());
  FColSums->SetModel(FModel.get());
  FGrid->Rebuild();
  FRowSums->BuildSumValues();
  FColSums->BuildSumValues();
  const int sumsHeight = FColSums->GetRowHeights(0) + FColSums->GridLineWidth();
  FColSums->setFixedHeight(sumsHeight);
  // The 3 is the height Build gave FBottomSeparator; change both together. A row of 24 with a line
  // of 1 makes a strip of 25 and a bottom of 28.
  FBottom->setFixedHeight(sumsHeight + 3);
  // Under a grid narrower than its columns the sums show a scroll bar: their strip grows by it.
  FColSums->FitToContent();
  if (FShowRowSums) FRowSums->setFixedWidth(FRowSums->GetColWidths(0) + 20);
  SyncColSumWidth();
  RefreshSums();
}

bool TFlowGridDataEditorAbs::HasDataToSave() { return !FReadOnly && FModel->HasDataToSave(); }

// Ask after Load, which sets the row sums' width. A content of 400 with row sums of 80 gives 483,
// without them 403.
int TFlowGridDataEditorAbs::GetPreferredWidth() {
  return FGrid->GetContentWidth() + (FShowRowSums ? FRowSums->width() : 0) + 3;
}

int TFlowGridDataEditorAbs::GetPreferredHeight() {
  return FGrid->GetContentHeight() + FBottom->height() + 5;
}

void TFlowGridDataEditorAbs::RefreshSums() {
  FRowSums->RecomputeSums();
  FColSums->RecomputeSums();
  FRowSums->RepaintWholeGrid();
  FColSums->RepaintWholeGrid();
}

// The open cell edit ends before the changed values are read. When Commit refuses, they stay in
// the grid for another try.
bool TFlowGridDataEditorAbs::SaveChanges() {
  if (FReadOnly) return false;
  FGrid->EndCellEdit();
  if (!FModel->Commit(FGrid->GetChangedValues())) return false;
  FGrid->GetChangedValues().Clear();
  return true;
}

void TFlowGridDataEditorAbs::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  if (FGrid) FGrid->SetReadOnly(readOnly);
}

void TFlowGridDataEditorAbs::SetRowSumDomain(TDomainDstAbs* domain) {
  if (FRowSums) FRowSums->SetRowSumDomain(domain);
}

// A resize may come before Build has made the grids, hence the checks.
void TFlowGridDataEditorAbs::SyncColSumWidth() {
  if (FColSums && FGrid) FColSums->setFixedWidth(FGrid->width());
}

void TFlowGridDataEditorAbs::PasteFromClipboard() {
  if (FReadOnly) return;
  FGrid->PasteText(GetClipboardDst()->GetText());
  // The sums are recomputed once, after the whole text is in.
  RefreshSums();
}

void TFlowGridDataEditorAbs::resizeEvent(QResizeEvent* event) {
  TPPanel::resizeEvent(event);
  SyncColSumWidth();
}

// ===== variants =================================================================================

TRemoteFlowTaskDataEditor::TRemoteFlowTaskDataEditor(TPComponent* owner, qint64 taskPrototypeId,
                                                     quint8 workerType, qint64 groupingId,
                                                     quint8 viewType, double date)
    : TFlowGridDataEditorAbs(owner),
      FDate(date),
      FViewType(viewType),
      FGroupingId(groupingId),
      FWorkerType(workerType),
      FTaskPrototypeId(taskPrototypeId) {
  Build();
}

std::unique_ptr<TFlowModelAbs> TRemoteFlowTaskDataEditor::CreateModel() {
  return TRemoteFlowDataModel::Load(FViewType, FWorkerType, FTaskPrototypeId, FGroupingId, FDate);
}

// The model object stays, so the grids' pointers to it remain valid. The task prototype is not
// passed again: it is fixed when the model is created.
void TRemoteFlowTaskDataEditor::Reload() {
  static_cast<TRemoteFlowDataModel*>(FModel.get())
      ->Reload(FViewType, FWorkerType, FGroupingId, FDate);
  Load();
  RefreshSums();
}

TMonthWorkerDataEditor::TMonthWorkerDataEditor(TPComponent* owner, qint64 groupingId,
                                               qint64 workerId, quint8 viewType, double date)
    : TFlowGridDataEditorAbs(owner),
      FDate(date),
      FViewType(viewType),
      FWorkerId(workerId),
      FGroupingId(groupingId) {
  Build();
}

std::unique_ptr<TFlowModelAbs> TMonthWorkerDataEditor::CreateModel() {
  return TMonthWorkerDataModel::Load(FViewType, FGroupingId, FWorkerId, FDate);
}

std::unique_ptr<TFlowGridEditorDst> TMonthWorkerDataEditor::CreateGrid() {
  return PMake<TMonthWorkerGridEditorDst>();
}

// A worker or date set through the setters takes effect here.
void TMonthWorkerDataEditor::Reload() {
  static_cast<TMonthWorkerDataModel*>(FModel.get())
      ->Reload(FViewType, FGroupingId, FWorkerId, FDate);
  Load();
  RefreshSums();
}

// ===== edit sheets ===============================================================================

TEditSheetDataEditor::TEditSheetDataEditor(TPComponent* owner, IEditSheetSource* source)
    : TFlowGridDataEditorAbs(owner), FSource(source) {
  Build();
}

// Never returns null, since Load uses the model unchecked: without a source or a sheet, an empty
// model with no definition stands in.
std::unique_ptr<TFlowModelAbs> TEditSheetDataEditor::CreateModel() {
  std::unique_ptr<TEditSheetDataModel> model = FSource ? FSource->LoadSheet() : nullptr;
  if (!model) {
    model = std::make_unique<TEditSheetDataModel>();
    model->LoadDefinition(nullptr);
  }
  return model;
}

std::unique_ptr<TFlowGridEditorDst> TEditSheetDataEditor::CreateGrid() {
  return PMake<TEditSheetGridEditorDst>();
}

// The cast holds because CreateModel makes no other type.
TEditSheetDataModel* TEditSheetDataEditor::GetSheetModel() const {
  return static_cast<TEditSheetDataModel*>(FModel.get());
}

// ===== the month of symbols ======================================================================

TMonthSymbolDataEditor::TMonthSymbolDataEditor(TPComponent* owner, quint8 workerType,
                                               qint64 groupingId, double date)
    : TPPanel(owner), FDate(date), FGroupingId(groupingId), FWorkerType(workerType) {
  // The data is read at once, but the grid gets the model only in Load.
  FModel = TMonthSymbolsDataModel::Load(FGroupingId, FWorkerType, FDate);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  FGrid = PMake<TMonthGridEditorDst>();
  FGrid->setParent(this);
  FGrid->SetScrollBars(TScrollStyle::ssBoth);
  layout->addWidget(FGrid.get());
}

TMonthSymbolDataEditor::~TMonthSymbolDataEditor() {
  // The grid refers to the model.
  FGrid.reset();
}

void TMonthSymbolDataEditor::Load() {
  FModel->PrepareRows();
  FGrid->SetModel(FModel.get());
  FGrid->Rebuild();
}

bool TMonthSymbolDataEditor::HasDataToSave() { return !FReadOnly && FModel->HasDataToSave(); }

// Picks up what SetDate and SetWorkerType changed; Load alone would show the old month.
void TMonthSymbolDataEditor::LoadData() {
  FModel->Reload(FGroupingId, FWorkerType, FDate);
  Load();
}

bool TMonthSymbolDataEditor::SaveChanges() {
  if (FReadOnly) return false;
  FGrid->EndCellEdit();
  // A refused Commit keeps the changed values, as in the flow panels.
  if (!FModel->Commit(FGrid->GetChangedValues())) return false;
  FGrid->GetChangedValues().Clear();
  return true;
}

void TMonthSymbolDataEditor::SetReadOnly(bool readOnly) {
  FReadOnly = readOnly;
  // No null check needed: the constructor always makes the grid.
  FGrid->SetReadOnly(readOnly);
}
