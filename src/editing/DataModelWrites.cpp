// The data model's writes: insert, update, delete and commit of its option's rows, and what
// keeps the client in step with the server afterwards.
#include <QtCore/QStringList>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/WorkContext.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "foundation/libMessages.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// The row's JSON comes from the map while the row is sent.
class TEditMapAttached {
public:
  // The row only borrows the map, so the map must outlive this object, and the row goes back to
  // its own values once Detach has run.
  TEditMapAttached(TTableRowDstAbs* row, TDataEditValuesAbs* map) : FRow(row) {
    FRow->SetRowEditMap(map);
  }
  ~TEditMapAttached() { Detach(); }
  void Detach() {
    // FRow is set to null after the first call, so an explicit Detach followed by the destructor
    // clears the row's map just once.
    if (FRow) FRow->SetRowEditMap(nullptr);
    FRow = nullptr;
  }
  TEditMapAttached(const TEditMapAttached&) = delete;
  TEditMapAttached& operator=(const TEditMapAttached&) = delete;

private:
  TTableRowDstAbs* FRow;
};

// The owner is marked as writing, and its owner data told, for the life of the scope.
class TWritingMark {
public:
  // Each change sets the flag before the notification, so whoever reacts to the notification
  // already sees the new state. Without an owner the mark does nothing.
  explicit TWritingMark(IDataModelOwner* owner) : FOwner(owner) { Set(true); }
  ~TWritingMark() { Set(false); }
  TWritingMark(const TWritingMark&) = delete;
  TWritingMark& operator=(const TWritingMark&) = delete;

private:
  void Set(bool writing) {
    if (!FOwner) return;
    FOwner->SetWriting(writing);
    FOwner->NotifyOwnerData();
  }
  IDataModelOwner* FOwner;
};

// No answer means no order was sent, as when InsertEditedRow gets an empty map, and counts as
// success. A false result therefore implies a non-null answer, which callers use without a test.
bool Succeeded(const std::unique_ptr<TDBAnswer>& answer) { return !answer || answer->success; }

// Waits for the server's reply. The answer is created here and is not null even when the write
// fails, so the Send methods read it directly.
std::unique_ptr<TDBAnswer> SendWrite(std::unique_ptr<TOrder> order) {
  auto answer = PMake<TDBAnswer>();
  SelectLink(false)->SendOrderAndWait(std::move(order), answer.get(), true);
  return answer;
}

// The first answer's viewer actions run; the second takes its place.
std::unique_ptr<TDBAnswer> Chain(std::unique_ptr<TDBAnswer> first,
                                 std::unique_ptr<TDBAnswer> second) {
  // By the time this body runs, the caller's second argument has been evaluated: in
  // InsertEditedRow the commit order has already been sent. The first answer is destroyed on
  // return, so its actions must run here or be lost.
  if (first) first->ApplyViewerActions();
  return second;
}

void ApplyViewerActions(const std::unique_ptr<TDBAnswer>& answer) {
  if (answer) answer->ApplyViewerActions();
}

// A table value, directly or as the inner value of a parameter value.
TTableDst* TableValueOf(TDataDstAbs* value) {
  if (auto* table = dynamic_cast<TTableDst*>(value)) return table;
  if (auto* param = dynamic_cast<TParamData*>(value))
    return dynamic_cast<TTableDst*>(param->GetInnerValue());
  return nullptr;
}

bool IsIdValue(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  return definition && definition->Domain && definition->Domain->HasKind(dkId);
}

}  // namespace

std::unique_ptr<TWorkContextAbs> IDataModelOwner::CreateWorkContext() { return nullptr; }

qint64 TDataBaseModelDst::GetOptionId() const { return FTable ? FTable->GetOptionId() : 0; }

bool TDataBaseModelDst::IsCommitNeeded() const {
  TSysOptionDst* option = FTable ? FTable->GetSysOption() : nullptr;
  return option && option->IsCommitNeeded();
}

bool TDataBaseModelDst::IsTableDomainModel() const {
  return dynamic_cast<const TTableDataBaseModelDst*>(this) != nullptr;
}

// With an edit map attached, the insert JSON comes from the map, otherwise from the row. A caller
// passes reread as false when a commit will read the row back later or when the local values are
// to stay.
std::unique_ptr<TDBAnswer> TDataBaseModelDst::SendInsertRow(TTableRowDstAbs* row, bool reread) {
  std::unique_ptr<TDBAnswer> answer =
      SendWrite(TInsertRowOrder::CreateFor(row->GetInsertJson(), GetOptionId()));
  // The id is taken before success is looked at. InsertEditedRow relies on this to recognise a row
  // that the server created although the answer ended as a failure.
  if (answer->rowId != 0) {
    row->SetRowId(answer->rowId);
    if (FOwner) FOwner->SetNewRowId(answer->rowId);
  }
  // The panels' rows refer to this row's id, so they can be saved only after SetRowId. If a panel
  // fails, the whole answer becomes a failure, although the row itself exists on the server.
  if (answer->success && !SaveSubOptionPanels(row->GetRowId())) answer->success = false;
  if (reread && answer->success) ReloadRow(row, 1);
  return answer;
}

std::unique_ptr<TDBAnswer> TDataBaseModelDst::SendUpdateRow(TTableRowDstAbs* row, bool reread) {
  std::unique_ptr<TDBAnswer> answer =
      SendWrite(TUpdateRowOrder::CreateFor(row->GetUpdateJson(), GetOptionId()));
  if (answer->success && !SaveSubOptionPanels(row->GetRowId())) answer->success = false;
  if (reread && answer->success) {
    ReloadRow(row, 3);
    // Comes after the reload, so that the cache is refreshed from the values the server returned
    // and not from those typed in.
    TCacheLayoutTable::RefreshCachedRow(row, 4, GetOptionId());
  }
  return answer;
}

std::unique_ptr<TDBAnswer> TDataBaseModelDst::SendDeleteRow(TTableRowDstAbs* row) {
  return SendWrite(TDeleteRowOrder::CreateFor(row->GetKeyJson(), GetOptionId()));
}

std::unique_ptr<TDBAnswer> TDataBaseModelDst::SendCommitRow(TTableRowDstAbs* row, int changeKind) {
  std::unique_ptr<TDBAnswer> answer =
      SendWrite(TCommitRowOrder::CreateFor(row->GetKeyJson(), GetOptionId()));
  // After a refused commit the row is not reloaded and the cache is not touched.
  if (!answer->success) return answer;
  ReloadRow(row, changeKind);
  // The cache uses its own codes: change kind 1 (insert) is passed as 2 and kind 3 (update) as 4,
  // the same codes that InsertEditedRow and SendUpdateRow pass directly.
  TCacheLayoutTable::RefreshCachedRow(row, changeKind == 1 ? 2 : 4, GetOptionId());
  return answer;
}

// Selects the single row by its id and reads the result into the existing object, so pointers to
// the row stay valid. The owner's work context is optional; the "id=" condition is sent either
// way.
void TDataBaseModelDst::ReloadRow(TTableRowDstAbs* row, int changeKind) {
  std::unique_ptr<TWorkContextAbs> context = FOwner ? FOwner->CreateWorkContext() : nullptr;
  if (auto* workContext = dynamic_cast<TWorkContext*>(context.get()))
    workContext->AddIdCondition({}, row->GetRowId());
  auto rows = PMake<TJsonValue>();
  // The wrapper may be null, and then the answer is read straight into rows. Rows is declared
  // first and so outlives the wrapper.
  std::unique_ptr<TJsonValue> wrapper = WrapSelectAnswer(rows.get());
  SelectLink(false)->SendOrderAndWait(
      TSelectFromOrder::CreateForOptionId(GetOptionId(), false, context.get(),
                                          QStringLiteral("id=") + QString::number(row->GetRowId()),
                                          QString(), 0),
      wrapper ? wrapper.get() : rows.get(), true);
  // A row its table does not hold yet is added by the write itself, once.
  const bool held = FTable && FTable->FindRowById(row->GetRowId()) == row;
  TDataBaseDst::RowRefreshFromSelect(row, rows->GetItem(0), !held, true, 0, changeKind);
}

// Saves the sub-tables shown as row panels under the given parent id and stops at the first
// failure; panels saved before it stay saved. With no edit buffer there is nothing to save, which
// counts as success.
bool TDataBaseModelDst::SaveSubOptionPanels(qint64 id) {
  TDataEditManager* buffer = FOwner ? FOwner->GetEditBuffer() : nullptr;
  if (!buffer || !buffer->GetValues()) return true;
  TSysOptionDst* option = FTable ? FTable->GetSysOption() : nullptr;
  // The link field is named after the option: an option called "order" gives "id_order".
  const QString linkField = QStringLiteral("id_") + (option ? option->GetOptionName() : QString());
  TDataEditMap* values = buffer->GetValues();
  for (int i = 0; i < values->Count(); ++i) {
    ISubOptionManager* manager = FOwner->FindSubManager(values->GetValue(i));
    if (!manager || !manager->IsRowPanel()) continue;
    manager->SetParentId(linkField, id);
    if (!manager->SaveRows()) return false;
  }
  return true;
}

// Makes sure that the parent row exists on the server before a sub-table row refers to it. True
// means the caller may go on, also when there is no parent model; false means the user has already
// been told why not.
bool TDataBaseModelDst::CheckPendingNewRow() {
  IDataModelOwner* parent = FOwner ? FOwner->GetParentOwner() : nullptr;
  TDataBaseModelDst* parentModel = parent ? parent->GetModel() : nullptr;
  if (!parentModel) return true;
  TDataEditManager* parentBuffer = parent->GetEditBuffer();
  if (parent->HasPendingNewRow() && parentBuffer && parentBuffer->GetValues()) {
    TDataEditMap* values = parentBuffer->GetValues();
    QStringList missing;
    for (int i = 0; i < values->Count(); ++i) {
      TDataDstAbs* value = values->GetValue(i);
      if (value->IsRequiredSatisfied()) continue;
      TDataDefinition* definition = value->GetDefinition();
      missing.append(definition && !definition->Title.isEmpty() ? definition->Title
                                                                : value->GetKey());
    }
    if (!missing.isEmpty()) {
      ShowInfo(QStringLiteral("Nie można dodać pozycji gdyż nie wprowadzono wymaganych "
                              "wartości.<br><br>Wprowadź następujące dane: ") +
               missing.join(QStringLiteral(", ")));
      return false;
    }
    // The parent is inserted without its commit, even where its option needs one. InsertEditedRow
    // also stores the new id in the parent's map and buffer, so a later save can address the row.
    std::unique_ptr<TDBAnswer> answer = parentModel->InsertEditedRow(values, false);
    // The sub-table row would name a parent the server does not have.
    if (!Succeeded(answer)) {
      answer->ReportFailure();
      return false;
    }
    parent->ResetNewRowState();
    return true;
  }
  // No new parent row is waiting here, so only the panels of the parent's active row are saved,
  // under the id it already has.
  if (TTableRowDstAbs* parentRow = parentModel->GetActRow())
    parentModel->SaveSubOptionPanels(parentRow->GetRowId());
  return true;
}

// Values that are not tables, or that have no sub-manager, are left alone. CopyEditMapToRow passes
// clearWhenEmpty as true for values it is about to copy into the row, so a sub-table that reported
// an empty save is copied as empty.
void TDataBaseModelDst::SaveTableValue(TDataDstAbs* value, bool clearWhenEmpty) {
  TTableDst* table = TableValueOf(value);
  ISubOptionManager* manager = table && FOwner ? FOwner->FindSubManager(table) : nullptr;
  if (!manager) return;
  if (clearWhenEmpty && manager->ReportedEmptySave())
    value->Clear();
  else if (manager->IsRowPanel())
    manager->SaveRows();
}

// Works in two passes: the first fills the values the row already has, the second adds map values
// that the row has no place for yet. It stands in for a reload when the server's row has not been
// read back.
void TDataBaseModelDst::CopyEditMapToRow(TTableRowDstAbs* row, TDataEditMap* map) {
  if (!row || !map) return;
  QList<TDataDstAbs*> used;
  for (int i = 0; i < row->GetValueCount(); ++i) {
    TDataDstAbs* value = row->GetValue(i);
    // Id values are skipped, because a map without an "id" entry would otherwise clear the id the
    // server has just given.
    if (!value || !value->IsFieldValue() || IsIdValue(value)) continue;
    TDataDstAbs* source = map->FindByName(value->GetKey());
    if (!source) {
      // A field missing from the map is emptied, not kept, so the map must hold every field whose
      // value should survive.
      value->Clear();
      continue;
    }
    SaveTableValue(source, true);
    value->AssignValue(source, source->GetDefinition());
    used.append(source);
  }
  for (int i = 0; i < map->Count(); ++i) {
    TDataDstAbs* source = map->GetValue(i);
    if (used.contains(source)) continue;
    SaveTableValue(source, false);
    if (source->IsEmpty() || !FTable) continue;
    TDataDefinition* definition = source->GetDefinition();
    TFieldDstAbs* field = FTable->FindField(definition ? definition->Name : source->GetKey(), 0);
    if (!field) continue;
    // The row gets its own copy, attached to the table's field, while the map keeps the original
    // for further editing.
    TDataDstAbs* copy = source->CreateCopy();
    if (copy) copy->AttachToRow(row, field);
  }
  TDataEditManager* buffer = map->GetBuffer();
  if (buffer && buffer->GetRowInfo()) {
    TRowInfo* rowInfo = row->GetRowInfo();
    rowInfo->Clear();
    buffer->GetRowInfo()->CopyTo(rowInfo);
  }
}

TCacheLayoutTable* TDataBaseModelDst::LayoutCache() const {
  return FOwner ? FOwner->GetLayoutCache() : nullptr;
}

// Callers must check FGridData first, as it is used here without a test. A grid with a chosen sort
// column sorts itself; otherwise the rows' own key order applies.
void TDataBaseModelDst::SortGridAndNotify() {
  // The written row takes its place under the grid's own sort.
  auto* grid = dynamic_cast<TGridData*>(FGridData);
  if (grid && grid->GetSortColumn()) {
    grid->SortAndNotify();
    return;
  }
  FGridData->GetRows().SortIfKeyed(nullptr);
  FGridData->NotifyListeners();
}

// Sends the map as a new row, adds that row to the table and makes it active. Returns null when
// there is nothing to insert. With commit false, an option that needs a commit is left uncommitted
// and its sorting waits for UpdateEditedRow.
std::unique_ptr<TDBAnswer> TDataBaseModelDst::InsertEditedRow(TDataEditMap* map, bool commit) {
  FWriteResortPending = false;
  if (!map || !map->HasNonEmptyValue() || !FTable) return nullptr;
  // Clears the requested active row on each exit from here on, so that it cannot affect a later
  // insert.
  struct TPendingActRow {
    qint64& id;
    ~TPendingActRow() { id = 0; }
  } pendingGuard{FPendingActRowId};
  const qint64 pendingActRowId = FPendingActRowId;
  const bool commitNeeded = IsCommitNeeded();
  std::unique_ptr<TTableRowDstAbs> row(FTable->CreateNewRow());
  std::unique_ptr<TDBAnswer> answer;
  {
    TWritingMark writing(FOwner);
    {
      // The inner scope detaches the map before the row enters the table, so from then on the row
      // answers with its own values.
      TEditMapAttached attached(row.get(), map);
      answer = SendInsertRow(row.get(), !commitNeeded);
    }
    // The server wrote the row before a later step failed: it stays, under its id, so that
    // saving the record again updates it instead of inserting it twice.
    if (Succeeded(answer) || row->GetRowId() != 0) {
      const qint64 id = row->GetRowId();
      // The id goes to three places: the map's "id" value, the map and its buffer. They must agree
      // for the next save to be an update of this row.
      if (TDataDstAbs* idValue = map->FindByName(QStringLiteral("id")))
        idValue->SetText(QString::number(id));
      map->SetRowId(id);
      if (TDataEditManager* buffer = map->GetBuffer()) buffer->SetRowId(id);
      if (commitNeeded || IsTableDomainModel()) CopyEditMapToRow(row.get(), map);
      TTableRowDstAbs* added = row.get();
      // A row the table already holds under that id stays the one shown.
      if (FTable->AddRow(added, 1))
        row.release();
      else
        added = FTable->FindRowById(id);
      if (added && Succeeded(answer)) {
        TCacheLayoutTable::RefreshCachedRow(added, 2, GetOptionId());
        if (commit && commitNeeded) answer = Chain(std::move(answer), SendCommitRow(added, 1));
        TCacheLayoutTable::FillRowDisplayStrings(added, LayoutCache());
        ApplyViewerActions(answer);
        // Sorting now would move a row whose commit is still to come. For example, commit false
        // with a commit needed sets the pending flag, and the next successful UpdateEditedRow
        // sorts.
        if (FGridData && FOwner && FOwner->NeedsRowLock() && (commit || !commitNeeded))
          SortGridAndNotify();
        else
          FWriteResortPending = true;
      }
      if (added) SetActRow(added);
    }
  }
  if (IDataModelOwner* parent = FOwner ? FOwner->GetParentOwner() : nullptr)
    parent->NotifyOwnerData();
  // SetActRow above chose the new row. If another row was asked for before the write and the table
  // holds it, that one becomes active instead.
  if (pendingActRowId != 0 && !(FActRow && FActRow->GetRowId() == pendingActRowId)) {
    if (TTableRowDstAbs* pending = FTable->FindRowById(pendingActRowId)) SetActRow(pending);
  }
  return answer;
}

std::unique_ptr<TDBAnswer> TDataBaseModelDst::UpdateEditedRow(TDataEditMap* map,
                                                              TTableRowDstAbs* row) {
  if (!map || !row || !FTable) return nullptr;
  const bool empty = !map->HasNonEmptyValue();
  if (FOwner) FOwner->SetEmptySave(empty);
  IDataModelOwner* parent = FOwner ? FOwner->GetParentOwner() : nullptr;
  // While the parent saves its sub-tables, an empty row is not sent. SetEmptySave has already
  // recorded this, so it must stay above this return.
  if (empty && parent && parent->IsSavingSubTables()) return nullptr;
  const bool commitNeeded = IsCommitNeeded();
  std::unique_ptr<TDBAnswer> answer;
  {
    TEditMapAttached attached(row, map);
    if (FOwner) FOwner->NotifyOwnerData();
    answer = SendUpdateRow(row, !commitNeeded);
  }
  if (Succeeded(answer)) {
    // Without a commit, SendUpdateRow has already read the row back. With one, the map's values
    // fill the row until SendCommitRow reloads it.
    if (commitNeeded || IsTableDomainModel()) CopyEditMapToRow(row, map);
    if (commitNeeded) {
      std::unique_ptr<TDBAnswer> committed = SendCommitRow(row, 3);
      FTable->RowUpdated(row, 3);
      answer = Chain(std::move(answer), std::move(committed));
    } else {
      FTable->RowUpdated(row, 3);
    }
    TCacheLayoutTable::FillRowDisplayStrings(row, LayoutCache());
    ApplyViewerActions(answer);
    SetActRow(row);
    // Makes up for the sort that InsertEditedRow put off; an ordinary update does not move the
    // row.
    if (FGridData && FOwner && FOwner->NeedsRowLock() && FWriteResortPending) {
      SortGridAndNotify();
      FWriteResortPending = false;
    }
  }
  if (parent && !parent->IsSavingSubTables()) parent->NotifyOwnerData();
  return answer;
}

void TDataBaseModelDst::UpdateEditedRowAndFree(TDataEditMap* map, TTableRowDstAbs* row) {
  UpdateEditedRow(map, row);
}

// Stores the row without reading it back, so the map's values become the row's. The active row is
// not changed, only its listeners are told.
std::unique_ptr<TDBAnswer> TDataBaseModelDst::UpdateEditedRowNoCommit(TDataEditMap* map,
                                                                      TTableRowDstAbs* row) {
  if (!map || !row || !FTable || !map->HasNonEmptyValue()) return nullptr;
  std::unique_ptr<TDBAnswer> answer;
  {
    TEditMapAttached attached(row, map);
    answer = SendUpdateRow(row, false);
  }
  if (Succeeded(answer)) {
    CopyEditMapToRow(row, map);
    FTable->RowUpdated(row, 0);
    NotifyActRowChanged();
  }
  return answer;
}

// Takes ownership of the row: it passes to the table after a successful insert and is destroyed if
// the server refuses. No edit map is attached, so the row's own values are sent.
bool TDataBaseModelDst::InsertRow(std::unique_ptr<TTableRowDstAbs> row) {
  if (!row) return false;
  std::unique_ptr<TDBAnswer> answer = SendInsertRow(row.get(), false);
  if (!Succeeded(answer)) {
    answer->ReportFailure();
    return false;
  }
  if (FTable) FTable->AddRow(std::move(row), 0);
  return true;
}

bool TDataBaseModelDst::UpdateRow(TTableRowDstAbs* row) {
  std::unique_ptr<TDBAnswer> answer = SendUpdateRow(row, false);
  if (!Succeeded(answer)) {
    answer->ReportFailure();
    return false;
  }
  if (FTable) FTable->RowUpdated(row, 0);
  return true;
}

// The row leaves the table only after the server has deleted it. A failed answer is returned
// unreported, so showing it is up to the caller.
std::unique_ptr<TDBAnswer> TDataBaseModelDst::DeleteRow(TTableRowDstAbs* row) {
  std::unique_ptr<TDBAnswer> answer = SendDeleteRow(row);
  if (Succeeded(answer) && FTable) {
    if (FOwner) FOwner->SuspendDrawing(true);
    // Turns drawing back on when the block ends, even if RemoveRow throws.
    struct TResume {
      IDataModelOwner* owner;
      ~TResume() {
        if (owner) owner->SuspendDrawing(false);
      }
    } resume{FOwner};
    FTable->RemoveRow(row, false);
  }
  if (IDataModelOwner* parent = FOwner ? FOwner->GetParentOwner() : nullptr)
    parent->NotifyOwnerData();
  return answer;
}
