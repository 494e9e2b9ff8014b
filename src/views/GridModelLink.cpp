#include <algorithm>
#include <utility>

#include "datamodel/GridData.h"
#include "editing/DataModel.h"
#include "editing/ModelSelection.h"
#include "views/GridContracts.h"

namespace {

// The model's selection when the link shows the model's own lines; nullptr otherwise (a line of
// other grid data must not outlive its mark there).
TModelSelection* ModelSelectionOf(const TGridModelLink& link) {
  TDataBaseModelDst* model = link.GetModel();
  return model && link.GetGridData() && model->GetGridData() == link.GetGridData()
             ? &model->Selection()
             : nullptr;
}

}  // namespace

// Forwards the model's act-row changes to the grid's listeners.
class TGridModelLink::TActRowRelay : public TChangeActRowAbs {
public:
  explicit TActRowRelay(TGridModelLink* link) : FLink(link) {}
  void ActRowChanged(TDataBaseModelDst*) override { FLink->NotifyActRowChanged(); }

private:
  TGridModelLink* FLink;
};

// Forgets the grid data shown when it is freed, so that grid data made later at the same
// address is new data, never taken for what was shown.
class TGridModelLink::TGridDataWatch : public TGridDataListener {
public:
  explicit TGridDataWatch(TGridModelLink* link) : FLink(link) {}
  void Watch(TGridDataAbs* gridData) { FWatched = gridData; }
  void GridDataChanged(TGridDataAbs*) override {}
  void GridDataDestroyed(TGridDataAbs* gridData) override {
    if (!FWatched || gridData != FWatched) return;
    FWatched = nullptr;
    FLink->FGridData = nullptr;
    // The act line was one of its lines.
    if (!FLink->FModel) {
      FLink->FActGridRow = nullptr;
      FLink->FActRow = nullptr;
    }
  }

private:
  TGridModelLink* FLink;
  TGridDataAbs* FWatched = nullptr;
};

TGridModelLink::TGridModelLink(TDataBaseModelDst* model) : FModel(model) {
  if (FModel) {
    FRelay = std::make_unique<TActRowRelay>(this);
    FModel->RegisterActRowListener(FRelay.get());
  }
}

TGridModelLink::~TGridModelLink() {
  if (FGridData) FGridData->UnregisterListener(FGridDataWatch.get());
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
  if (FGridData) FGridData->UnregisterListener(FGridDataWatch.get());
  FGridData = gridData;
  if (!FGridDataWatch) FGridDataWatch = std::make_unique<TGridDataWatch>(this);
  FGridDataWatch->Watch(gridData);
  if (FGridData) FGridData->RegisterListener(FGridDataWatch.get());
  if (!FModel && FActGridRow) {
    if (!gridData || gridData->IndexOfGridRow(FActGridRow) < 0) {
      FActGridRow = nullptr;
      FActRow = nullptr;
    } else {
      // The line kept is the new grid data's: its row is read from it, never remembered.
      FActRow = FActGridRow->GetRow();
    }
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
  // The column settings changed: their order stands, not the one the grid showed before.
  if (TSystemFilterAbs* filter = FModel->GetSystemFilter()) filter->InvalidateColumns();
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
  // A line made where a freed one stood may stand for another row.
  if (FActGridRow == gridRow && FActRow == (gridRow ? gridRow->GetRow() : nullptr)) return;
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
  if (TModelSelection* selection = ModelSelectionOf(*this))
    selection->SelectRow(gridRow);
  else
    gridRow->SetSelected(true);
  NotifySelectionChanged();
}

void TGridModelLink::UnselectRow(IGridRow* gridRow) {
  if (!gridRow) return;
  if (TModelSelection* selection = ModelSelectionOf(*this))
    selection->UnselectRow(gridRow);
  else
    gridRow->SetSelected(false);
  NotifySelectionChanged();
}

void TGridModelLink::SelectRows(const QList<IGridRow*>& rows) {
  if (TModelSelection* selection = ModelSelectionOf(*this))
    selection->SelectRows(rows);
  else
    for (IGridRow* gridRow : rows) gridRow->SetSelected(true);
  NotifySelectionChanged();
}

void TGridModelLink::ClearSelection() {
  if (TModelSelection* selection = ModelSelectionOf(*this)) selection->ClearSelection();
  if (FGridData)
    for (IGridRow* gridRow : FGridData->GetRows()) gridRow->SetSelected(false);
  NotifySelectionChanged();
}

void TGridModelLink::InvertSelection(const QList<IGridRow*>& rows) {
  TModelSelection* selection = ModelSelectionOf(*this);
  if (!selection) {
    for (IGridRow* gridRow : rows) gridRow->SetSelected(!gridRow->IsSelected());
    NotifySelectionChanged();
    return;
  }
  QList<IGridRow*> marked;
  for (IGridRow* gridRow : rows)
    if (gridRow->IsSelected())
      selection->RowSelection()->Unselect(gridRow);
    else
      marked.append(gridRow);
  if (marked.isEmpty())
    selection->NotifySelectionChanged();
  else
    selection->SelectRows(marked);
  NotifySelectionChanged();
}

void TGridModelLink::SelectRange(IGridRow* from, IGridRow* to) {
  if (!FGridData) return;
  int first = FGridData->IndexOfGridRow(from);
  int last = FGridData->IndexOfGridRow(to);
  if (first < 0 || last < 0) return;
  if (first > last) std::swap(first, last);
  TModelSelection* selection = ModelSelectionOf(*this);
  QList<IGridRow*> rows;
  for (int i = first; i <= last; ++i) {
    IGridRow* gridRow = FGridData->GetRow(i);
    if (selection)
      rows.append(gridRow);
    else
      gridRow->SetSelected(true);
  }
  if (selection) selection->SelectRows(rows);
}

bool TGridModelLink::HasSelection() const {
  // Asked at every header paint: no scan while no line is marked anywhere, and none while the
  // line found marked last time is still marked at its place. Only the place is kept, never
  // the line: a line freed since is never touched.
  if (!FGridData || IGridRow::MarkedLineCount() == 0) return false;
  const TGridRowList& rows = FGridData->GetRows();
  if (FMarkedAt >= 0 && FMarkedAt < rows.Count() && rows.Items(FMarkedAt)->IsSelected())
    return true;
  FMarkedAt = -1;
  int index = 0;
  for (IGridRow* gridRow : rows) {
    if (gridRow->IsSelected()) {
      FMarkedAt = index;
      return true;
    }
    ++index;
  }
  return false;
}

QList<IGridRow*> TGridModelLink::SelectedRows() const {
  QList<IGridRow*> rows;
  // No line marked anywhere: nothing to scan (asked at every open of a list of any size).
  if (FGridData && IGridRow::MarkedLineCount() > 0)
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
