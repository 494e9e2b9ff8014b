#include "filters/RowSelection.h"

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "filters/CompoundConditions.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

namespace {

// Appends the object text as a new item of the array; nothing for an empty text.
void AppendItem(TJsonValue* array, const QString& json) {
  if (json.isEmpty()) return;
  auto item = PMake<TJsonValue>();
  if (!TJsonParser::Parse(json, item.get())) return;
  array->AddItem(item.release());
}

}  // namespace

std::unique_ptr<TJsonValue> GetStoredRowJson(IGridRow* gridRow) {
  TTableRowDstAbs* row = gridRow ? gridRow->GetRow() : nullptr;
  if (!row) return nullptr;
  auto copy = PMake<TJsonValue>();
  // With its id, which the members alone leave out: the server tells the rows apart by it.
  if (!TJsonParser::Parse(row->GetJsonWithBefore(true, false), copy.get())) return nullptr;
  return copy;
}

void ISelectionScripts::RunSelectionScripts(TSysOptionDst*, TTableRowDstAbs*, TPObject*, int) {}

TRowSelection::TRowSelection() = default;

TRowSelection::~TRowSelection() = default;

void TRowSelection::RunSelectionScript(TTableRowDstAbs* row, int mode) {
  if (!FScriptOwner || !row) return;
  TTableDstAbs* table = row->GetTable();
  auto* optionTable = dynamic_cast<TTableDst*>(table);
  TSysOptionDst* option = optionTable ? optionTable->GetSysOption() : nullptr;
  if (!option) return;
  Service<ISelectionScripts>().RunSelectionScripts(option, row, FScriptOwner, mode);
}

void TRowSelection::Select(IGridRow* gridRow) {
  if (!gridRow) return;
  FSelected.append(gridRow);
  gridRow->SetSelected(true);
  RunSelectionScript(gridRow->GetRow(), 0);
}

void TRowSelection::Unselect(IGridRow* gridRow) {
  if (!gridRow) return;
  gridRow->SetSelected(false);
  if (!FSelected.contains(gridRow)) return;
  RunSelectionScript(gridRow->GetRow(), 1);
  FSelected.removeAll(gridRow);
}

void TRowSelection::Clear() {
  for (IGridRow* gridRow : std::as_const(FSelected)) gridRow->SetSelected(false);
  if (FSelected.isEmpty()) return;
  const QList<IGridRow*> selected = std::exchange(FSelected, {});
  RunSelectionScript(selected.first()->GetRow(), 3);
}

void TRowSelection::Forget(IGridRow* gridRow) {
  if (!gridRow || !FSelected.removeAll(gridRow)) return;
  gridRow->SetSelected(false);
}

void TRowSelection::CollectMarkedRows(TGridDataAbs* gridData) {
  FCollected.Clear();
  if (!gridData) return;
  for (int i = 0; i < gridData->GetRowCount(); ++i) {
    IGridRow* gridRow = gridData->GetRow(i);
    if (gridRow->IsSelected()) FCollected.Add(gridRow);
  }
}

TGridRowList* TRowSelection::GetSelectedRows(TGridDataAbs* gridData) {
  CollectMarkedRows(gridData);
  return &FCollected;
}

void TRowSelection::SaveSelectedIds() {
  FRememberedIds.clear();
  for (IGridRow* gridRow : std::as_const(FSelected))
    if (gridRow->GetRow()) FRememberedIds.append(gridRow->GetRowId());
}

void TRowSelection::RestoreSelection(TGridDataAbs* gridData) {
  if (FRememberedIds.isEmpty()) return;
  const QList<qint64> ids = std::exchange(FRememberedIds, {});
  if (!gridData) return;
  for (qint64 id : ids) {
    IGridRow* gridRow = gridData->FindGridRowById(id);
    if (gridRow && !gridRow->IsSelected()) Select(gridRow);
  }
}

void TRowSelection::WriteSelectedRowsJson(TJsonValue* array) {
  for (IGridRow* gridRow : std::as_const(FSelected))
    if (std::unique_ptr<TJsonValue> stored = GetStoredRowJson(gridRow))
      array->AddItem(stored.release());
}

void TRowSelection::WriteSelectedValuesJson(TJsonValue* array) {
  for (IGridRow* gridRow : std::as_const(FSelected)) AppendItem(array, gridRow->GetJson());
}

std::unique_ptr<TValueSetConditionAbs> TFilterModelParts::CreateValueInSetCondition(
    TFieldDstAbs* field) {
  return TParamValueInSetCondition::CreateForField(field);
}

std::unique_ptr<TCompoundConditionAbs> TFilterModelParts::CreateCompoundCondition(bool isAnd) {
  if (isAnd) return PMake<TAndCondition>();
  return PMake<TOrCondition>();
}

std::unique_ptr<TRowSelectionAbs> TFilterModelParts::CreateRowSelection() {
  return PMake<TRowSelection>();
}
