/*
 * Supplies plain filter conditions and the selection of marked grid lines, which IModelParts hands
 * out as its defaults. A mark lives in two places, the line's own flag and the FSelected list, and
 * Select, Unselect, Clear and Forget keep the two in step. GetSelectedRows reads the flags and so
 * gives grid order, while the count and the JSON writers go by the list and so by the order of
 * marking. Over a reload SaveSelectedIds must run before Clear; RestoreSelection then marks the
 * rows it finds again.
 */
#include "editing/ModelParts.h"

#include <vector>

#include "datamodel/FieldDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

namespace {

// Appends the object text as a new item of the array; nothing for an empty text.
void AppendItem(TJsonValue* array, const QString& json) {
  if (json.isEmpty()) return;
  auto item = PMake<TJsonValue>();
  // Text that does not parse adds nothing, and the unique_ptr frees the half-made item.
  if (!TJsonParser::Parse(json, item.get())) return;
  array->AddItem(item.release());
}

// The line's value of the field is one of the set's texts; an empty set lets every line pass.
// A line without the value compares as an empty text.
class TPlainValueSetCondition : public TValueSetConditionAbs {
public:
  // The name is copied, so the condition does not need the field after construction.
  explicit TPlainValueSetCondition(TFieldDstAbs* field)
      : FFieldName(field ? field->GetName() : QString()) {}
  void AddValueFrom(TDataDstAbs* value) override {
    if (value) FTexts.append(value->GetText());
  }
  bool Evaluate(IGridRow* gridRow) override {
    if (FTexts.isEmpty()) return true;
    TDataDstAbs* value = gridRow ? gridRow->FindValueByName(FFieldName) : nullptr;
    return FTexts.contains(value ? value->GetText() : QString());
  }

private:
  QString FFieldName;
  QStringList FTexts;
};

// An AND holds when it has children and each holds; an OR when one holds.
class TPlainCompoundCondition : public TCompoundConditionAbs {
public:
  explicit TPlainCompoundCondition(bool isAnd) : FIsAnd(isAnd) {}
  // A null child keeps its index and counts in GetCount, but Evaluate passes over it.
  void Add(std::unique_ptr<TModelConditionAbs> child) override {
    FItems.push_back(std::move(child));
  }
  void SetItem(int index, std::unique_ptr<TModelConditionAbs> child) override {
    if (index >= 0 && index < GetCount()) FItems[index] = std::move(child);
  }
  // Later children move down by one, so a loop that deletes several should run from the end.
  void Delete(int index) override {
    if (index >= 0 && index < GetCount()) FItems.erase(FItems.begin() + index);
  }
  int GetCount() override { return static_cast<int>(FItems.size()); }
  TModelConditionAbs* GetItem(int index) override {
    return index >= 0 && index < GetCount() ? FItems[index].get() : nullptr;
  }
  bool Evaluate(IGridRow* gridRow) override {
    if (FIsAnd) {
      if (FItems.empty()) return false;
      for (const auto& item : FItems)
        if (item && !item->Evaluate(gridRow)) return false;
      return true;
    }
    for (const auto& item : FItems)
      if (item && item->Evaluate(gridRow)) return true;
    return false;
  }

private:
  bool FIsAnd;
  std::vector<std::unique_ptr<TModelConditionAbs>> FItems;
};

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

// The option is reached from the row through its table. A table of another class than TTableDst
// gives no option, and then no script runs.
void TRowSelection::RunSelectionScript(TTableRowDstAbs* row, int mode) {
  if (!FScriptOwner || !row) return;
  TTableDstAbs* table = row->GetTable();
  auto* optionTable = dynamic_cast<TTableDst*>(table);
  TSysOptionDst* option = optionTable ? optionTable->GetSysOption() : nullptr;
  if (!option) return;
  Service<ISelectionScripts>().RunSelectionScripts(option, row, FScriptOwner, mode);
}

// Nothing here stops a second append of the same line, which would count it twice. The flag is set
// before the script runs, so the script finds the line already marked.
void TRowSelection::Select(IGridRow* gridRow) {
  if (!gridRow) return;
  FSelected.append(gridRow);
  gridRow->SetSelected(true);
  RunSelectionScript(gridRow->GetRow(), 0);
}

// The flag is cleared even for a line missing from the list, but the script runs just for a listed
// one, while it is still in the list.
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
  // The list is emptied before the script runs, so a script that marks rows again adds them to a
  // fresh list.
  const QList<IGridRow*> selected = std::exchange(FSelected, {});
  RunSelectionScript(selected.first()->GetRow(), 3);
}

void TRowSelection::Forget(IGridRow* gridRow) {
  // A removal count of 0 means the line was not selected, and its flag is left as it is.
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

// Replaces the ids of an earlier save. Lines without a table row are left out, as they have no row
// id to be found by.
void TRowSelection::SaveSelectedIds() {
  FRememberedIds.clear();
  for (IGridRow* gridRow : std::as_const(FSelected))
    if (gridRow->GetRow()) FRememberedIds.append(gridRow->GetRowId());
}

void TRowSelection::RestoreSelection(TGridDataAbs* gridData) {
  if (FRememberedIds.isEmpty()) return;
  // The ids are taken out first, so they are used up even when there is no grid data. With 4, 9
  // and 12 remembered and just 4 and 12 in the grid, two lines are marked, and the script runs for
  // both.
  const QList<qint64> ids = std::exchange(FRememberedIds, {});
  if (!gridData) return;
  for (qint64 id : ids) {
    IGridRow* gridRow = gridData->FindGridRowById(id);
    if (gridRow && !gridRow->IsSelected()) Select(gridRow);
  }
}

void TRowSelection::WriteSelectedRowsJson(TJsonValue* array) {
  // Lines without stored JSON are skipped, so the array can gain fewer items than GetCount tells.
  for (IGridRow* gridRow : std::as_const(FSelected))
    if (std::unique_ptr<TJsonValue> stored = GetStoredRowJson(gridRow))
      array->AddItem(stored.release());
}

void TRowSelection::WriteSelectedValuesJson(TJsonValue* array) {
  for (IGridRow* gridRow : std::as_const(FSelected)) AppendItem(array, gridRow->GetJson());
}

std::unique_ptr<TValueSetConditionAbs> IModelParts::CreateValueInSetCondition(TFieldDstAbs* field) {
  return PMake<TPlainValueSetCondition>(field);
}

std::unique_ptr<TCompoundConditionAbs> IModelParts::CreateCompoundCondition(bool isAnd) {
  return PMake<TPlainCompoundCondition>(isAnd);
}

std::unique_ptr<TRowSelectionAbs> IModelParts::CreateRowSelection() {
  return PMake<TRowSelection>();
}

std::unique_ptr<TColumnFilterEditAbs> IModelParts::CreateSimpleFilterEdit() { return nullptr; }

std::unique_ptr<TColumnFilterEditAbs> IModelParts::CreateColumnFilterEdit(IGridColumn*) {
  return nullptr;
}

QString IModelParts::GetColumnFilterKey(IGridColumn* column) {
  return column ? column->Name : QString();
}

bool IModelParts::FiltersByPeriod(IGridColumn*) { return false; }
