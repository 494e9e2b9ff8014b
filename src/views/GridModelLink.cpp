#include <algorithm>
#include <utility>

#include "datamodel/GridData.h"
#include "editing/DataModel.h"
#include "views/GridContracts.h"

// Forwards the model's act-row changes to the grid's listeners.
class TGridModelLink::TActRowRelay : public TChangeActRowAbs {
public:
  explicit TActRowRelay(TGridModelLink* link) : FLink(link) {}
  void ActRowChanged(TDataBaseModelDst*) override { FLink->NotifyActRowChanged(); }

private:
  TGridModelLink* FLink;
};

TGridModelLink::TGridModelLink(TDataBaseModelDst* model) : FModel(model) {
  if (FModel) {
    FRelay = std::make_unique<TActRowRelay>(this);
    FModel->RegisterActRowListener(FRelay.get());
  }
}

TGridModelLink::~TGridModelLink() {
  if (FModel && FRelay) FModel->UnregisterActRowListener(FRelay.get());
  const QList<IGridModelListener*> listeners = std::exchange(FListeners, {});
  for (IGridModelListener* listener : listeners) listener->GridModelLinkGone(this);
}

void TGridModelLink::AddListener(IGridModelListener* listener) {
  if (listener && !FListeners.contains(listener)) FListeners.append(listener);
}

void TGridModelLink::RemoveListener(IGridModelListener* listener) {
  FListeners.removeAll(listener);
}

void TGridModelLink::SetGridData(TGridData* gridData) {
  if (FGridData == gridData) return;
  FGridData = gridData;
  if (!FModel && FActGridRow && (!gridData || gridData->IndexOfGridRow(FActGridRow) < 0)) {
    FActGridRow = nullptr;
    FActRow = nullptr;
  }
  // A listener may go away while being told (a grid closing on new data).
  const QList<IGridModelListener*> listeners = FListeners;
  for (IGridModelListener* listener : listeners)
    if (FListeners.contains(listener)) listener->GridDataReplaced(gridData);
}

TGridData* TGridModelLink::BuildGridData() {
  if (BuildBlocked || Building || !FModel) return FGridData;
  Building = true;
  TGridData* built = nullptr;
  try {
    built = dynamic_cast<TGridData*>(FModel->GetGrid());
  } catch (...) {
    Building = false;
    throw;
  }
  Building = false;
  SetGridData(built);
  return built;
}

void TGridModelLink::ReloadColumns() {
  if (!FModel) return;
  if (TModelFilterAbs* filter = FModel->GetSystemFilter()) filter->SetDirty(true);
  BuildGridData();
}

TTableRowDstAbs* TGridModelLink::GetActRow() const {
  return FModel ? FModel->GetActRow() : FActRow;
}

void TGridModelLink::SetActRow(TTableRowDstAbs* row) {
  if (FModel) {
    FModel->SetActRow(row);
    return;
  }
  FActRow = row;
  FActGridRow = FGridData && row ? FGridData->FindGridRow(row) : nullptr;
  NotifyActRowChanged();
}

IGridRow* TGridModelLink::GetActGridRow() const {
  return FModel ? FModel->GetActGridRow() : FActGridRow;
}

void TGridModelLink::SetActGridRow(IGridRow* gridRow) {
  if (FModel) {
    FModel->SetActGridRow(gridRow);
    return;
  }
  if (FActGridRow == gridRow) return;
  FActGridRow = gridRow;
  FActRow = gridRow ? gridRow->GetRow() : nullptr;
  NotifyActRowChanged();
}

void TGridModelLink::NotifyActRowChanged() {
  const QList<IGridModelListener*> listeners = FListeners;
  for (IGridModelListener* listener : listeners)
    if (FListeners.contains(listener)) listener->ActRowChanged();
}

bool TGridModelLink::IsRowSelected(IGridRow* gridRow) const {
  return gridRow && gridRow->IsSelected();
}

void TGridModelLink::SelectRow(IGridRow* gridRow) {
  if (!gridRow) return;
  gridRow->SetSelected(true);
  NotifySelectionChanged();
}

void TGridModelLink::UnselectRow(IGridRow* gridRow) {
  if (!gridRow) return;
  gridRow->SetSelected(false);
  NotifySelectionChanged();
}

void TGridModelLink::SelectRows(const QList<IGridRow*>& rows) {
  for (IGridRow* gridRow : rows) gridRow->SetSelected(true);
  NotifySelectionChanged();
}

void TGridModelLink::ClearSelection() {
  if (FGridData)
    for (IGridRow* gridRow : FGridData->GetRows()) gridRow->SetSelected(false);
  NotifySelectionChanged();
}

void TGridModelLink::InvertSelection(const QList<IGridRow*>& rows) {
  for (IGridRow* gridRow : rows) gridRow->SetSelected(!gridRow->IsSelected());
  NotifySelectionChanged();
}

void TGridModelLink::SelectRange(IGridRow* from, IGridRow* to) {
  if (!FGridData) return;
  int first = FGridData->IndexOfGridRow(from);
  int last = FGridData->IndexOfGridRow(to);
  if (first < 0 || last < 0) return;
  if (first > last) std::swap(first, last);
  for (int i = first; i <= last; ++i) FGridData->GetRow(i)->SetSelected(true);
}

bool TGridModelLink::HasSelection() const {
  // Asked at every header paint: a scan of every line only while some line is marked.
  if (!FGridData || IGridRow::MarkedLineCount() == 0) return false;
  for (IGridRow* gridRow : FGridData->GetRows())
    if (gridRow->IsSelected()) return true;
  return false;
}

QList<IGridRow*> TGridModelLink::SelectedRows() const {
  QList<IGridRow*> rows;
  if (FGridData)
    for (IGridRow* gridRow : FGridData->GetRows())
      if (gridRow->IsSelected()) rows.append(gridRow);
  return rows;
}

void TGridModelLink::NotifySelectionChanged() {
  const QList<IGridModelListener*> listeners = FListeners;
  for (IGridModelListener* listener : listeners)
    if (FListeners.contains(listener)) listener->SelectionChanged();
}

void TGridModelLink::MoveRow(IGridRow* gridRow, int index) {
  if (!FGridData) return;
  TGridRowList& rows = FGridData->GetRows();
  const int from = rows.IndexOf(gridRow);
  if (from < 0 || index < 0 || index >= rows.Count() || from == index) return;
  rows.Move(from, index);
  FGridData->NotifyListeners();
}
