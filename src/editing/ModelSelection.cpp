/*
 * Connects a data model's grid with its row selection and tells the outside about changes. Marking
 * goes through RowSelection, which makes the selection at first use; the plain queries read
 * FSelection directly and answer "nothing marked" until then. Most changing calls end in
 * NotifySelectionChanged, but SelectRange, ReleaseRows and ForgetRow stay silent, so their callers
 * send the notice if one is wanted. Around a reload, ReleaseRows with ids comes before the lines
 * go and RestoreSelection after the new ones are there.
 */
#include "editing/ModelSelection.h"

#include <algorithm>

#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "editing/DataModel.h"
#include "foundation/Services.h"

TModelSelection::TModelSelection(TDataBaseModelDst* model) : FModel(model) {}

TModelSelection::~TModelSelection() = default;

TRowSelectionAbs* TModelSelection::RowSelection() {
  if (!FSelection) {
    FSelection = Service<IModelParts>().CreateRowSelection();
    // The script owner is read once, here; a model owner set later does not reach the selection.
    IDataModelOwner* owner = FModel->GetOwner();
    FSelection->SetScriptOwner(owner ? owner->AsOptionManager() : nullptr);
  }
  return FSelection.get();
}

void TModelSelection::SelectRow(IGridRow* gridRow) {
  // The RowSelection call in this test also creates FSelection, which the next line relies on.
  if (!gridRow || RowSelection()->IsSelected(gridRow)) return;
  FSelection->Select(gridRow);
  NotifySelectionChanged();
}

void TModelSelection::UnselectRow(IGridRow* gridRow) {
  if (!gridRow) return;
  RowSelection()->Unselect(gridRow);
  NotifySelectionChanged();
}

void TModelSelection::SelectRows(const QList<IGridRow*>& gridRows) {
  TRowSelectionAbs* selection = RowSelection();
  for (IGridRow* gridRow : gridRows)
    if (gridRow && !selection->IsSelected(gridRow)) selection->Select(gridRow);
  // One notice serves the whole batch, and it is sent even if the lines were marked already.
  if (!gridRows.isEmpty()) NotifySelectionChanged();
}

void TModelSelection::SelectRange(IGridRow* a, IGridRow* b) {
  TGridDataAbs* gridData = FModel->GetGridData();
  if (!gridData || !a || !b) return;
  int first = gridData->IndexOfGridRow(a);
  int last = gridData->IndexOfGridRow(b);
  if (first < 0 || last < 0) return;
  if (first > last) std::swap(first, last);
  TRowSelectionAbs* selection = RowSelection();
  for (int i = first; i <= last; ++i) {
    IGridRow* gridRow = gridData->GetRow(i);
    if (!selection->IsSelected(gridRow)) selection->Select(gridRow);
  }
}

void TModelSelection::InvertSelection(TGridDataAbs* gridData) {
  if (!gridData) return;
  TRowSelectionAbs* selection = RowSelection();
  for (int i = 0; i < gridData->GetRowCount(); ++i) {
    IGridRow* gridRow = gridData->GetRow(i);
    if (selection->IsSelected(gridRow))
      selection->Unselect(gridRow);
    else
      selection->Select(gridRow);
  }
  if (gridData->GetRowCount() > 0) NotifySelectionChanged();
}

void TModelSelection::ClearSelection() {
  RowSelection()->Clear();
  NotifySelectionChanged();
}

void TModelSelection::RestoreSelection() {
  RowSelection()->RestoreSelection(FModel->GetConditionGridData());
  NotifySelectionChanged();
}

void TModelSelection::ReleaseRows(bool rememberIds) {
  if (!FSelection || FSelection->IsEmpty()) return;
  // The ids must be saved before Clear, which empties the list they are read from. Clear still
  // runs the script for its first row.
  if (rememberIds) FSelection->SaveSelectedIds();
  FSelection->Clear();
}

void TModelSelection::ForgetRow(IGridRow* gridRow) {
  if (FSelection && gridRow) FSelection->Forget(gridRow);
}

bool TModelSelection::IsRowSelected(IGridRow* gridRow) {
  return gridRow && FSelection && FSelection->IsSelected(gridRow);
}

bool TModelSelection::HasSelection() { return FSelection && !FSelection->IsEmpty(); }

bool TModelSelection::AreAllRowsSelected() {
  TGridDataAbs* gridData = FModel->GetGridData();
  if (!gridData || gridData->GetRowCount() == 0 || !FSelection) return false;
  // Compares counts alone; an empty grid has already answered false.
  return FSelection->GetCount() >= gridData->GetRowCount();
}

TGridRowList* TModelSelection::GetSelectedRows() {
  return RowSelection()->GetSelectedRows(FModel->GetGridData());
}

QList<TTableRowDstAbs*> TModelSelection::GetSelectedOrAllRows() {
  QList<TTableRowDstAbs*> rows;
  TGridDataAbs* gridData = FModel->GetGridData();
  if (!gridData) return rows;
  // When this is false a selection exists, so the loop may use FSelection without a test.
  const bool all = !HasSelection();
  for (int i = 0; i < gridData->GetRowCount(); ++i) {
    IGridRow* gridRow = gridData->GetRow(i);
    if ((all || FSelection->IsSelected(gridRow)) && gridRow->GetRow())
      rows.append(gridRow->GetRow());
  }
  return rows;
}

bool TModelSelection::HasCollectedSelection() {
  return FSelection && !FSelection->IsCollectedEmpty();
}

void TModelSelection::NotifySelectionChanged() {
  // Goes over a copy because a listener may register or unregister during its call. The contains
  // test skips one that was removed earlier in the pass, and one added meanwhile waits for the
  // next notice.
  const QList<TChangeSelectedRowsAbs*> listeners = FListeners;
  for (TChangeSelectedRowsAbs* listener : listeners)
    if (FListeners.contains(listener)) listener->SelectedRowsChanged(FModel);
  if (IDataModelOwner* owner = FModel->GetOwner())
    owner->SelectedCountChanged(FSelection ? FSelection->GetCount() : 0);
  if (OnSelectionChanged) OnSelectionChanged();
}

void TModelSelection::RegisterSelectionListener(TChangeSelectedRowsAbs* listener) {
  // The list holds plain pointers, so a listener must unregister before it is destroyed.
  if (!FListeners.contains(listener)) FListeners.append(listener);
}

void TModelSelection::UnregisterSelectionListener(TChangeSelectedRowsAbs* listener) {
  FListeners.removeAll(listener);
}
