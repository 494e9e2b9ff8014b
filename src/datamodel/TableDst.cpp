#include "datamodel/TableDst.h"

#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "foundation/libMessages.h"

// --- TRowChangeListenerList --------------------------------------------------------------------

namespace {

template <class Call>
void ForEachRowListener(const TListenerList* list, Call call) {
  for (TListenerObjectAbstract* listener : list->Items()) {
    if (list->Contains(listener)) call(static_cast<IRowChanged*>(listener));
  }
}

}  // namespace

void TRowChangeListenerList::NotifyRowAdded(TTableRowDstAbs* row) {
  ForEachRowListener(this, [row](IRowChanged* listener) { listener->RowAdded(row); });
}

void TRowChangeListenerList::NotifyRowUpdated(TTableRowDstAbs* row) {
  ForEachRowListener(this, [row](IRowChanged* listener) { listener->RowUpdated(row); });
}

void TRowChangeListenerList::NotifyRowRemoving(TTableRowDstAbs* row) {
  ForEachRowListener(this, [row](IRowChanged* listener) { listener->RowRemoving(row); });
}

void TRowChangeListenerList::NotifyRowRemoved() {
  ForEachRowListener(this, [](IRowChanged* listener) { listener->RowRemoved(); });
}

void TRowChangeListenerList::NotifyBeginUpdate() {
  ForEachRowListener(this, [](IRowChanged* listener) { listener->BeginRowChange(); });
}

void TRowChangeListenerList::NotifyEndUpdate() {
  ForEachRowListener(this, [](IRowChanged* listener) { listener->EndRowChange(); });
}

// --- TTableDst ---------------------------------------------------------------------------------

TTableDst::TTableDst() = default;

TTableDst::~TTableDst() { FreeAndNil(FRowListeners); }

TJsonValue* TTableDst::CreateChild(const QString& key) {
  qint64 id = 0;
  if (key == QLatin1String("success")) {
    id = 0;
  } else if (key == QLatin1String("viewer_actions")) {
    id = -1;
  } else {
    bool ok = false;
    id = key.toLongLong(&ok);
    if (!ok) id = 0;
    // Administrators learn of a key that names no row: the read stops there.
    if (id == 0 && key != QLatin1String("0") && IsAdminUser()) return nullptr;
  }
  TTableRowDstAbs* row = nullptr;
  CreateRowObject(row);
  row->SetRowId(id);
  row->SetTable(this);
  return row;
}

TRelatedRowList* TTableDst::GetFields() { return FSysOption ? FSysOption->GetFieldList() : nullptr; }

void TTableDst::CreateRowObject(TTableRowDstAbs*& row) {
  if (!row) row = PNew<TTableRowDst>();
}

bool TTableDst::AddRow(TTableRowDstAbs* row, int changeType) {
  if (!row) return false;
  if (row->GetKey().isEmpty()) {
    TDataDstAbs* idValue = row->GetIdValue();
    row->SetKey(idValue ? idValue->GetText() : QString::number(row->GetRowId()));
  }
  if (!AddChild(row) && FindChild(row->GetKey()) != row) {
    // Another row holds the key; this one stays with the caller.
    return false;
  }
  row->SetTable(this);
  if (changeType != 2 && changeType != 4 && FRowListeners) FRowListeners->NotifyRowAdded(row);
  return true;
}

bool TTableDst::RowUpdated(TTableRowDstAbs* row, int changeType) {
  if (changeType != 2 && changeType != 4 && FRowListeners) FRowListeners->NotifyRowUpdated(row);
  return true;
}

bool TTableDst::RemoveRow(TTableRowDstAbs* row, bool) {
  if (!row) return false;
  if (FRowListeners) FRowListeners->NotifyRowRemoving(row);
  DeleteRow(row);
  if (FRowListeners) FRowListeners->NotifyRowRemoved();
  return true;
}

bool TTableDst::DeleteRow(TTableRowDstAbs* row) {
  BeginUpdate();
  try {
    Remove(row);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  return true;
}

TTableRowDstAbs* TTableDst::FindRowById(qint64 id) {
  TJsonObject* members = FindObject();
  return members ? dynamic_cast<TTableRowDstAbs*>(members->FindExact(QString::number(id))) : nullptr;
}

TTableRowDstAbs* TTableDst::GetRowByIndex(int index) { return GetRow(index); }

void TTableDst::SetSysOption(TSysOptionDst* definition) {
  FSysOption = definition;
  if (!definition) ShowInfo(QStringLiteral("Nie znaleziono definicji opcji. (TTableDst.SetSysOption)"));
  AfterSetSysOption();
}

qint64 TTableDst::GetOptionId() const { return FSysOption ? FSysOption->GetRowId() : 0; }

TTableRowDstAbs* TTableDst::CreateNewRow() {
  TTableRowDstAbs* row = nullptr;
  CreateRowObject(row);
  row->SetTable(this);
  if (TRelatedRowList* fields = GetFields()) {
    for (TFieldDstAbs* field : *fields) {
      TDomainDstAbs* domain = field->GetDomain();
      if (domain && domain->HasKind(dkId)) continue;
      if (row->FindValue(field->GetName())) continue;
      TDataDstAbs* value = field->GetFieldDefinition()->CreateValue();
      value->AttachToRow(row, field);
      value->ApplyDefault();
    }
  }
  return row;
}

void TTableDst::ClearRows() {
  while (GetRowCount() > 0) DeleteRow(GetRow(0));
}

void TTableDst::RegisterRowListener(IRowChanged* listener) {
  if (!FRowListeners) FRowListeners = PNew<TRowChangeListenerList>();
  FRowListeners->RegisterListener(listener);
}

void TTableDst::UnregisterRowListener(IRowChanged* listener) {
  if (FRowListeners) FRowListeners->UnRegisterListener(listener);
}

void TTableDst::BeginUpdate() {
  if (FRowListeners) FRowListeners->NotifyBeginUpdate();
}

void TTableDst::EndUpdate() {
  if (FRowListeners) FRowListeners->NotifyEndUpdate();
}
