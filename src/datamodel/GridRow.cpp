/*
 * Implements the shared base of grid columns and grid lines, the column list, and the comparison
 * that orders lines. A line answers a value by name from its columns first, then from the values
 * stored in the line, then from the table row beneath it. Sorting asks the lines for values this
 * way and may follow the sort fields of a value's definition into other fields of its row,
 * stopping at a depth limit. The state of a met cycle is kept in globals shared by every sort
 * session, so nested sorts report together when the outermost one ends.
 */
#include "datamodel/GridRow.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelText.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonKeptChanges.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"

// --- IGridColumn -------------------------------------------------------------------------------

IGridColumn::~IGridColumn() = default;

// A column without a definition counts as sortable.
bool IGridColumn::IsSortable() { return !(Definition && Definition->DontSearch); }

// The list is made at the first action, so a column without actions carries only an empty pointer.
// It owns what it is given, hence the release.
void IGridColumn::AddAction(std::unique_ptr<TOptionAction> action) {
  if (!FActions) FActions = PMake<TPObjectListOf<TOptionAction>>(true);
  FActions->Add(action.release());
}

void IGridColumn::ClearActions() {
  if (FActions) FActions->Clear();
}

bool IGridColumn::HasActions() const { return FActions && !FActions->IsEmpty(); }

// Runs from the last item down, because a deletion shifts the items behind it and a forward pass
// would skip one.
void IGridColumn::RemoveActionsById(qint64 actionId) {
  if (!FActions) return;
  for (int i = FActions->Count() - 1; i >= 0; --i) {
    TSysActionDst* action = FActions->Items(i)->GetAction();
    if (action && action->GetRowId() == actionId) FActions->Delete(i);
  }
}

// --- TGridColumnList ---------------------------------------------------------------------------

TGridColumnList::TGridColumnList(bool ownsColumns) : FColumns(ownsColumns) {}

TGridColumnList::~TGridColumnList() { Clear(); }

// Raises when the way of adding does not match the list's ownership, even for a null column. A
// null or an already used name only gives false.
bool TGridColumnList::CanAdd(IGridColumn* column, bool owning) const {
  if (owning != OwnsColumns())
    throw PException(owning ? QStringLiteral("Lista kolumn nie przejmuje kolumn")
                            : QStringLiteral("Lista kolumn przejmuje swoje kolumny"));
  return column && !FByName.contains(column->Name);
}

// The pointer is released only after the check, so a refused column is freed here when the call
// returns.
IGridColumn* TGridColumnList::Add(std::unique_ptr<IGridColumn> column) {
  if (!CanAdd(column.get(), true)) return nullptr;
  return Insert(column.release());
}

bool TGridColumnList::AddBorrowed(IGridColumn* column) {
  return CanAdd(column, false) && Insert(column);
}

// The index keeps the name the column has at this moment. A column renamed later is still found
// under its old name, and not under the new one.
IGridColumn* TGridColumnList::Insert(IGridColumn* column) {
  FColumns.Add(column);
  FByName.insert(column->Name, column);
  return column;
}

// The index goes first because it holds plain pointers to columns that an owning list frees in the
// next step.
void TGridColumnList::Clear() {
  FByName.clear();
  FColumns.Clear();
}

IGridColumn* TGridColumnList::GetColumn(int index) const {
  // Asked for every column of every line: the index is checked here once, not again by the list.
  if (index < 0 || index >= FColumns.Count()) return nullptr;
  return static_cast<IGridColumn*>(*(static_cast<const TPObjectList&>(FColumns).begin() + index));
}

IGridColumn* TGridColumnList::FindByName(const QString& name) const { return FByName.value(name); }

// Compares the definition's name, or the column's own when it has no definition, ignoring case.
// The first match in column order wins, so two columns of one field give the earlier.
IGridColumn* TGridColumnList::FindByFieldName(const QString& name) const {
  for (IGridColumn* column : FColumns) {
    const QString& columnName = column->Definition ? column->Definition->Name : column->Name;
    if (SameTextIgnoreCase(columnName, name)) return column;
  }
  return nullptr;
}

int TGridColumnList::IndexOfName(const QString& name) const {
  for (int i = 0; i < FColumns.Count(); ++i) {
    if (SameTextIgnoreCase(FColumns.Items(i)->Name, name)) return i;
  }
  return -1;
}

IGridColumn* TGridColumnList::FindByFieldAndOwner(const QString& fieldName,
                                                  const QString& ownerName) const {
  for (IGridColumn* column : FColumns) {
    if (column->FieldName == fieldName && column->OwnerName == ownerName) return column;
  }
  return nullptr;
}

// Only the order changes; the name index holds pointers, not positions, and needs no update.
void TGridColumnList::Move(int from, int to) { FColumns.Move(from, to); }

void TGridColumnList::Delete(int index) {
  IGridColumn* column = GetColumn(index);
  if (!column) return;
  // Must come before the deletion, which frees the column in an owning list. The entry is removed
  // only if it still leads to this column, so another column's entry under that name survives.
  if (FByName.value(column->Name) == column) FByName.remove(column->Name);
  FColumns.Delete(index);
}

void TGridColumnList::ResetColumns() {
  for (IGridColumn* column : FColumns) column->GetCaption();
}

// --- IGridRow ----------------------------------------------------------------------------------

IGridRow::IGridRow() = default;

IGridRow::~IGridRow() {
  SetSelected(false);
  // Another line may be made where this one was, over another row.
  NoteMadeValuesChange();
}

// Makes the seldom needed parts of a line on first use. Code that only reads tests FRare instead
// of calling this, so that looking up a value allocates nothing.
IGridRow::TRare& IGridRow::Rare() {
  if (!FRare) FRare = std::make_unique<TRare>();
  return *FRare;
}

TGridColumnList* IGridRow::GetColumns() { return FGridData ? FGridData->GetColumnList() : nullptr; }

// A column that exists but yields no value does not end the search: the stored column values and
// then the row's path are still tried.
TDataDstAbs* IGridRow::FindValueByName(const QString& name) {
  if (TGridColumnList* columns = GetColumns()) {
    if (IGridColumn* column = columns->FindByName(name)) {
      if (TDataDstAbs* value = GetValueForColumn(column)) return value;
    }
  }
  if (TDataDstAbs* value = FindColumnValue(name)) return value;
  return FRow ? FRow->FindValueByPath(name) : nullptr;
}

void IGridRow::CreateColumnValues(TGridColumnList* columns) {
  if (!columns) return;
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    if (!column->Definition) continue;
    // The value gets its own copy of the definition and owns it, so it does not depend on the
    // column's definition living on.
    TDataDefinition* definition = column->Definition->CopyTo(nullptr);
    TDataDstAbs* value = definition->CreateValue();
    value->SetDefinition(definition);
    value->SetOwnsDefinition(true);
    value->SetKey(column->Name);
    GetColumnValues()->AddNamed(column->Name, value);
  }
}

TDataRowMap* IGridRow::GetColumnValues() {
  TRare& rare = Rare();
  if (!rare.columnValues) rare.columnValues = PMake<TDataRowMap>(true);
  return rare.columnValues.get();
}

TDataDstAbs* IGridRow::FindColumnValue(const QString& name) const {
  return FRare && FRare->columnValues ? FRare->columnValues->GetValueByName(name) : nullptr;
}

// An owned row is freed when a different one, or none, takes its place; setting the same row again
// keeps it. The row id is copied here, 0 without a row.
void IGridRow::SetRow(TTableRowDstAbs* row) {
  if (FRare && FRare->ownedRow && FRare->ownedRow.get() != row) FRare->ownedRow.reset();
  if (FRow != row) NoteMadeValuesChange();
  FRow = row;
  FRowId = row ? row->GetRowId() : 0;
}

void IGridRow::SetOwnedRow(std::unique_ptr<TTableRowDstAbs> row) {
  // The line is pointed at the new row first, which also frees the previously owned one; only then
  // is ownership stored. Clearing a line that has no rare parts allocates none.
  SetRow(row.get());
  if (row || FRare) Rare().ownedRow = std::move(row);
}

void IGridRow::SetGridData(TGridColumnHolderAbs* gridData) { FGridData = gridData; }

// Stored column values are tried first, skipping those whose column is not sortable; a value with
// no matching column is still searched. Named values are tried without that check, and the table
// row last.
bool IGridRow::MatchesSearchText(const QString& text, TGridColumnHolderAbs* columnHolder) {
  TGridColumnList* columns = columnHolder ? columnHolder->GetColumnList() : nullptr;
  TDataRowMap* own = FRare ? FRare->columnValues.get() : nullptr;
  for (int i = 0; own && i < own->GetCount(); ++i) {
    TDataDstAbs* value = own->GetValue(i);
    IGridColumn* column = columns ? columns->FindByName(value->GetKey()) : nullptr;
    if (column && !column->IsSortable()) continue;
    if (value->MatchesSearchText(text)) return true;
  }
  TDataRowMap* named = FRare ? FRare->namedValues.get() : nullptr;
  for (int i = 0; named && i < named->GetCount(); ++i) {
    if (named->GetValue(i)->MatchesSearchText(text)) return true;
  }
  return FRow && FRow->MatchesSearchText(text, columnHolder, this);
}

// Adds the other line's countable values into this line's. The source is found by column name, so
// the other line may have different columns; a value missing on either side leaves that column as
// it was.
void IGridRow::AddRowValues(IGridRow* other) {
  TGridColumnList* columns = GetColumns();
  if (!other || !columns) return;
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    if (!column->Definition || !column->Definition->IsCountable()) continue;
    TDataDstAbs* source = other->FindValueByName(column->Name);
    TDataDstAbs* target = GetValueForColumn(column);
    if (source && target) target->AddValue(source, false, false);
  }
}

QString IGridRow::GetJson() {
  QString members;
  if (FRow) {
    const QString rowJson = FRow->GetJsonWithBefore(true, false);
    // Strips the outer braces so that the line's own values can join the row's members: {"a":1}
    // gives "a":1, while {} has size 2 and adds nothing.
    if (rowJson.size() > 2) members = rowJson.mid(1, rowJson.size() - 2);
  }
  TDataRowMap* own = FRare ? FRare->columnValues.get() : nullptr;
  for (int i = 0; own && i < own->GetCount(); ++i)
    TJsonValue::AppendCommaItem(members, own->GetValue(i)->GetPairJson());
  return members.isEmpty() ? QString() : QLatin1Char('{') + members + QLatin1Char('}');
}

// Drops only the named values; the stored column values stay.
void IGridRow::ClearValues() {
  if (FRare && FRare->namedValues) FRare->namedValues->Clear();
}

TDataDstAbs* IGridRow::FindNamedValue(const QString& name) const {
  return FRare && FRare->namedValues ? FRare->namedValues->GetValueByName(name) : nullptr;
}

void IGridRow::AddNamedValue(const QString& name, TDataDstAbs* value) {
  TRare& rare = Rare();
  if (!rare.namedValues) rare.namedValues = PMake<TDataRowMap>(false);
  rare.namedValues->AddNamed(name, value);
}

// Both heights are computed from BaseHeight, so repeated calls do not add up: with a base of 20
// and an extra of 4 the result is 24 each time.
void IGridRow::SetHeightMark(bool mark, int extra) {
  FMark = mark;
  Height = BaseHeight + extra;
  LineHeight = BaseHeight + extra;
}

// The count only grows: at a line height of 20, a count of 3 gives 60, and a later 2 changes
// nothing.
void IGridRow::GrowLineCount(int count) {
  if (count <= LineCount) return;
  LineCount = count;
  Height = count * LineHeight;
}

// Follows the look field to a reference, then to the related row's "row_look" array, and gives its
// first item. A missing link anywhere on the way gives nullptr.
TJsonValue* IGridRow::GetRowLook() {
  if (!FGridData) return nullptr;
  const QString field = FGridData->GetRowLookFieldName();
  if (field.isEmpty()) return nullptr;
  TDataDstAbs* value = FindValueByName(field);
  if (!value || !value->IsReference()) return nullptr;
  TTableRowDstAbs* related = value->GetRelatedRow();
  TJsonValue* looks = related ? related->FindChild(QStringLiteral("row_look")) : nullptr;
  return looks && looks->GetKind() == TJsonKind::jkArray ? looks->GetItem(0) : nullptr;
}

bool IGridRow::IsGridRowAdjusted() {
  return FRow && FRow->HasRowInfo() && FRow->GetRowInfo()->GetAdjust() == 2;
}

bool IGridRow::IsRowWrapped() const { return FRow && FRow->IsWrapped(); }

// --- TSortUtils --------------------------------------------------------------------------------

namespace {

int GSortSessions = 0;
bool GCycleMet = false;
bool GCycleReported = false;
QString GCyclePaths;

// Once per sort: administrators hear of the cycle and its sort fields.
void TellCycle(const QString& paths) {
  // Set for every user, though only administrators see the message, so the end of the session does
  // not tell it again.
  GCycleReported = true;
  if (IsAdminUser())
    ShowInfo(
        QStringLiteral("Zapętlenie przy sortwaniu przekroczyło 30 krotność. Groźba out of memory. "
                       "Lista pól do sortowania: ") +
        paths);
}

}  // namespace

TSortUtils::TSortSession::TSortSession() {
  // Only the outermost session clears the state; a nested one must not erase a cycle already met
  // by the sort around it.
  if (GSortSessions++ == 0) {
    GCycleMet = false;
    GCycleReported = false;
    GCyclePaths.clear();
  }
}

TSortUtils::TSortSession::~TSortSession() {
  if (--GSortSessions > 0 || !GCycleMet || GCycleReported) return;
  TellCycle(GCyclePaths);
}

// Only the first cycle is kept, since one sort can meet the same cycle in many comparisons.
void TSortUtils::ReportCycle(const QString& paths) {
  if (GCycleMet) return;
  GCycleMet = true;
  GCyclePaths = paths;
  // Inside a sort the message waits for its end; a lone comparison tells at once, once.
  if (GSortSessions == 0 && !GCycleReported) TellCycle(paths);
}

// A missing value sorts before a present one, and two missing values are equal.
int TSortUtils::CompareValues(TDataDstAbs* a, TDataDstAbs* b) {
  if (a && b) return a->CompareWith(b, 1);
  if (!a && !b) return 0;
  return a ? 1 : -1;
}

// The sort fields of the first value's definition take precedence; the second's are used only when
// the first gives none. Together with CompareByPaths this recurses, with depth counting the steps.
int TSortUtils::CompareValue(TDataDstAbs* a, TDataDstAbs* b, int depth) {
  QString paths;
  if (a && a->GetDefinition()) paths = a->GetDefinition()->SortFields;
  if (paths.isEmpty() && b && b->GetDefinition()) paths = b->GetDefinition()->SortFields;
  if (!paths.isEmpty()) return CompareByPaths(a, b, depth, paths);
  return CompareValues(a, b);
}

// Each path is looked up from the row that owns the value, and the first unequal one decides: for
// "x;y", y matters only when x is equal.
int TSortUtils::CompareByPaths(TDataDstAbs* a, TDataDstAbs* b, int depth, const QString& paths) {
  if (!a || !b) return CompareValues(a, b);
  if (depth >= MaxSortDepth) {
    // The sort paths lead round in a circle: stop descending and compare the values themselves.
    ReportCycle(paths);
    return CompareValues(a, b);
  }
  if (paths.isEmpty()) return 0;
  int result = 0;
  const QStringList parts = paths.split(QLatin1Char(';'));
  for (const QString& path : parts) {
    TDataDstAbs* pa = a->GetOwnerRow() ? a->GetOwnerRow()->FindValueByPath(path) : nullptr;
    TDataDstAbs* pb = b->GetOwnerRow() ? b->GetOwnerRow()->FindValueByPath(path) : nullptr;
    // A path leading back to the same two values would recurse without progress, so they are
    // compared directly. The same happens when either side lacks the path's value.
    if ((pa == a && pb == b) || !pa || !pb)
      result = CompareValues(a, b);
    else
      result = CompareValue(pa, pb, depth + 1);
    if (result != 0) break;
  }
  return result;
}

// Keys are tried in order until one differs. A null line counts as having no values, so it sorts
// before a line that has one.
int TSortUtils::CompareByKeys(IGridRow* rowA, IGridRow* rowB, const QStringList& keys) {
  for (const QString& key : keys) {
    const int result = CompareValue(rowA ? rowA->FindValueByName(key) : nullptr,
                                    rowB ? rowB->FindValueByName(key) : nullptr, 0);
    if (result != 0) return result;
  }
  return 0;
}

int TSortUtils::CompareRows(TDataDstAbs* valueA, TDataDstAbs* valueB, IGridRow* rowA,
                            IGridRow* rowB, const QStringList& keys, bool ascending) {
  int result = CompareValue(valueA, valueB, 0);
  if (result == 0) result = CompareByKeys(rowA, rowB, keys);
  if (result == 0) {
    const QString id = QStringLiteral("id");
    // The id settles what the value and all keys leave equal, giving such lines a fixed order. It
    // is compared directly, without following sort fields.
    result = CompareValues(rowA ? rowA->FindValueByName(id) : nullptr,
                           rowB ? rowB->FindValueByName(id) : nullptr);
  }
  // The whole result is negated, so descending order also reverses the further keys and the ids:
  // equal lines with ids 3 and 5 come out as 5, 3.
  return ascending ? result : -result;
}

// --- TStatisticColumnList ----------------------------------------------------------------------

TStatisticColumnList::~TStatisticColumnList() = default;

// The list keeps ownership of the statistic. A lookup by find leaves no empty entry behind for an
// unknown name.
TColStatistic* TStatisticColumnList::GetStatistic(const QString& columnName) const {
  const auto found = FStatistics.find(columnName);
  return found == FStatistics.end() ? nullptr : found->second.get();
}

void TStatisticColumnList::SetStatistic(const QString& columnName,
                                        std::unique_ptr<TColStatistic> statistic) {
  // A statistic already held under the name is freed here, so pointers obtained earlier from
  // GetStatistic for that name end with it.
  FStatistics[columnName] = std::move(statistic);
}

// Without a list nothing happens to the row, and it stays with the caller.
void AddRowToList(TPObjectList* list, TPObject* row) {
  if (list) list->Add(row);
}

TPObject* GetListItem(TPObjectList* list, int index) {
  return list && index >= 0 && index < list->Count() ? list->GetIndex(index) : nullptr;
}
