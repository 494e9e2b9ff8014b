#include "datamodel/TableRow.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <typeinfo>
#include <vector>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/EditValues.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "foundation/libNumber.h"
#include "platform/PException.h"

#include <vector>

namespace {

constexpr qint64 HighWord(qint64 id) { return id >> 32; }

TTableDst* AsTableDst(TTableDstAbs* table) { return dynamic_cast<TTableDst*>(table); }

TSysOptionDst* OptionOf(TTableDstAbs* table) {
  TTableDst* tableDst = AsTableDst(table);
  return tableDst ? tableDst->GetSysOption() : nullptr;
}

// A special node that was added to an owning container (copying JSON into a row does that)
// belongs to that container.
bool OwnedByContainer(const TJsonValue* node) {
  return node && node->GetParent() && !node->GetParent()->IsNotOwner();
}

}  // namespace

// --- TTableRowDstAbs ---------------------------------------------------------------------------

// The values whose reference points at a row. A good referred to by thousands of lines gets
// as many entries, so membership is a hash lookup and a removal swaps the last entry in.
class TReferringValues {
public:
  void Add(TDataDstAbs* value) {
    if (FIndex.contains(value)) return;
    FIndex.insert(value, FValues.size());
    FValues.push_back(value);
  }
  void Remove(TDataDstAbs* value) {
    auto found = FIndex.constFind(value);
    if (found == FIndex.cend()) return;
    const qsizetype at = *found;
    FIndex.erase(found);
    TDataDstAbs* last = FValues.back();
    FValues.pop_back();
    if (last != value) {
      FValues[size_t(at)] = last;
      FIndex[last] = at;
    }
  }
  const std::vector<TDataDstAbs*>& Values() const { return FValues; }

private:
  std::vector<TDataDstAbs*> FValues;
  QHash<TDataDstAbs*, qsizetype> FIndex;
};

struct TTableRowDstAbs::TRowRareState {
  TDataEditValuesAbs* rowEditMap = nullptr;
  std::unique_ptr<TReferringValues> referringValues;
  IActRowHolder* dataModel = nullptr;
  // Values not yet added; those that found a parent meanwhile belong to it.
  std::unique_ptr<QList<TDataDstAbs*>> pendingValues;
  // Owned by the row unless copying JSON into it added them to an owning container.
  TRowBefore* before = nullptr;
  TRowInfo* rowInfo = nullptr;
};

TTableRowDstAbs::TTableRowDstAbs() = default;

TTableRowDstAbs::~TTableRowDstAbs() {
  DropDeferred();
  ReleaseReferences();
  if (FRowRare && FRowRare->pendingValues) {
    for (TDataDstAbs* value : *FRowRare->pendingValues) {
      if (!value->HasParent()) delete value;
    }
    FRowRare->pendingValues.reset();
  }
  if (FRowRare) {
    if (!OwnedByContainer(FRowRare->rowInfo)) delete FRowRare->rowInfo;
    FRowRare->rowInfo = nullptr;
    if (!OwnedByContainer(FRowRare->before)) delete FRowRare->before;
    FRowRare.reset();
  }
}

TTableRowDstAbs::TRowRareState* TTableRowDstAbs::RowRare() {
  // Members kept as text are read as they would have been, before an edit map, a data model,
  // row information or values waiting could change how.
  if (!FRowRare) ReadDeferredMembers();
  if (!FRowRare) FRowRare = std::make_unique<TRowRareState>();
  return FRowRare.get();
}

IActRowHolder* TTableRowDstAbs::GetDataModel() const {
  return FRowRare ? FRowRare->dataModel : nullptr;
}

void TTableRowDstAbs::SetDataModel(IActRowHolder* model) {
  if (model || FRowRare) RowRare()->dataModel = model;
}

TDataEditValuesAbs* TTableRowDstAbs::GetRowEditMap() const {
  return FRowRare ? FRowRare->rowEditMap : nullptr;
}

void TTableRowDstAbs::SetRowEditMap(TDataEditValuesAbs* map) {
  if (map || FRowRare) RowRare()->rowEditMap = map;
}

void TTableRowDstAbs::SetTable(TTableDstAbs* table) {
  // Kept members find their fields in the table they were read for.
  if (table != FTable) ReadDeferredMembers();
  FTable = table;
}

bool TTableRowDstAbs::CanDeferMembers() const {
  // Rows of the definition and layout tables read typed fields as their members come, so only
  // a plain row defers, and only while nothing but its table looks at it.
  return typeid(*this) == typeid(TTableRowDst) && FTable && !FRowRare;
}

void TTableRowDstAbs::SetRowId(qint64 id) {
  FRowId = id;
  // A value due is made from the id it then has.
  if (TDataDstAbs* made = FindIdValue()) made->SetInt64(id);
}

TFieldDstAbs* TTableRowDstAbs::GetIdField() const {
  if (FIdSlot & kIdDue) return reinterpret_cast<TFieldDstAbs*>(FIdSlot & ~kIdDue);
  return FIdSlot ? reinterpret_cast<TDataDstAbs*>(FIdSlot)->GetField() : nullptr;
}

TDataDstAbs* TTableRowDstAbs::MakeIdValue() const {
  const_cast<TTableRowDstAbs*>(this)->MakeDueMembersNow();
  return FindIdValue();
}

void TTableRowDstAbs::MakeDueMembers() {
  if (!(FIdSlot & kIdDue)) return;
  auto* idField = reinterpret_cast<TFieldDstAbs*>(FIdSlot & ~kIdDue);
  FIdSlot = 0;
  // The kind the row's text gave it since stays, as it would over a value made at binding.
  const TJsonKind kind = FKind;
  BindIdValue(idField);
  FKind = kind;
}

bool TTableRowDstAbs::HasAccess() { return GetRowAccess(this, nullptr); }

TRelatedRowList* TTableRowDstAbs::TableFields() const {
  return FTable ? FTable->GetFields() : nullptr;
}

TDataDstAbs* TTableRowDstAbs::FindPending(const QString& key) const {
  if (!FRowRare || !FRowRare->pendingValues) return nullptr;
  for (TDataDstAbs* value : *FRowRare->pendingValues) {
    if (value->GetKey() == key) return value;
  }
  return nullptr;
}

TDataDstAbs* TTableRowDstAbs::GetValueForKey(const QString& key, bool pending) {
  if (TJsonObject* members = FindObject()) {
    // Already a member: the parser leaves a member it finds under its key where it is. The id
    // value is the row's own: its text is the row id, never what an answer says.
    auto* existing = dynamic_cast<TDataDstAbs*>(members->FindExact(key));
    if (existing && existing != FindIdValue()) return existing;
  }
  // Made earlier for "_before" or "_f_" members; the caller adds it now.
  if (TDataDstAbs* waiting = FindPending(key)) return waiting;

  TFieldDstAbs* field = FTable ? FTable->FindBoundField(key) : nullptr;
  if (!field) field = GetDefaultField();
  TDataDstAbs* value = field->GetFieldDefinition()->CreateValue();
  value->SetOwner(this, field);
  value->SetKey(key);
  if (pending) {
    TRowRareState* rare = RowRare();
    if (!rare->pendingValues) rare->pendingValues = std::make_unique<QList<TDataDstAbs*>>();
    rare->pendingValues->append(value);
  }
  return value;
}

void TTableRowDstAbs::CompletePendingValues() {
  if (!FRowRare || !FRowRare->pendingValues) return;
  const std::unique_ptr<QList<TDataDstAbs*>> pending = std::move(FRowRare->pendingValues);
  for (TDataDstAbs* value : *pending) {
    if (value->HasParent()) continue;
    if (!AddChild(value)) delete value;
  }
}

int TTableRowDstAbs::GetValueCount() {
  CompletePendingValues();
  return Count();
}

TDataDstAbs* TTableRowDstAbs::GetValue(int index) {
  return dynamic_cast<TDataDstAbs*>(GetItem(index));
}

TRowInfo* TTableRowDstAbs::GetRowInfo() {
  TRowRareState* rare = RowRare();
  if (!rare->rowInfo) {
    rare->rowInfo = PNew<TRowInfo>();
    rare->rowInfo->SetRow(this);
  }
  return rare->rowInfo;
}

TRowInfo* TTableRowDstAbs::FindRowInfo() const { return FRowRare ? FRowRare->rowInfo : nullptr; }

bool TTableRowDstAbs::HasRowInfo() const { return FindRowInfo() != nullptr; }

TRowBefore* TTableRowDstAbs::GetBefore() {
  TRowRareState* rare = RowRare();
  if (!rare->before) {
    rare->before = PNew<TRowBefore>();
    rare->before->SetRow(dynamic_cast<TTableRowDst*>(this));
  }
  return rare->before;
}

bool TTableRowDstAbs::IsLocked() {
  TRowInfo* info = FindRowInfo();
  return info && info->IsLocked();
}

void TTableRowDstAbs::SetLocked(bool locked) {
  if (locked || FindRowInfo()) GetRowInfo()->SetLocked(locked);
}

bool TTableRowDstAbs::IsLockedBySource(qint64 id) {
  if (!IsLocked()) return false;
  TRowInfo* info = FindRowInfo();
  for (int i = 0; i < info->GetLockSourceCount(); ++i) {
    if (info->GetLockSource(i) == id) return true;
  }
  return false;
}

bool TTableRowDstAbs::IsWrapped() const {
  TRowInfo* info = FindRowInfo();
  return info && info->IsSummary();
}

void TTableRowDstAbs::AddForeignKeyValue(TDataDstAbs* value) {
  TRowRareState* rare = RowRare();
  if (!rare->referringValues) rare->referringValues = std::make_unique<TReferringValues>();
  rare->referringValues->Add(value);
}

void TTableRowDstAbs::RemoveForeignKeyValue(TDataDstAbs* value) {
  if (!FRowReleasing && FRowRare && FRowRare->referringValues)
    FRowRare->referringValues->Remove(value);
}

void TTableRowDstAbs::ReleaseReferences() {
  if (!FRowRare) return;
  IActRowHolder* model = FRowRare->dataModel;
  if (model && model->GetActRow() == this) model->SetActRow(nullptr);
  if (!FRowRare->referringValues) return;
  FRowReleasing = true;
  try {
    for (TDataDstAbs* value : FRowRare->referringValues->Values()) {
      if (value->IsReference()) value->RefreshReference();
    }
  } catch (...) {
    FRowRare->referringValues.reset();
    FRowReleasing = false;
    throw;
  }
  FRowRare->referringValues.reset();
  FRowReleasing = false;
}

bool TTableRowDstAbs::HasShortId() const { return FRowId > 0 && FRowId < (qint64(1) << 32); }

bool TTableRowDstAbs::IsPackage2Row() const { return HighWord(FRowId) == 2; }

bool TTableRowDstAbs::IsPredefinedRow() {
  // A row of a later package is none whatever its table: told by its id alone, as most rows of
  // a register are, without the company number read for each.
  if (FRowId > (qint64(1999) << 32)) return false;
  if (TSysOptionDst* option = OptionOf(FTable)) {
    if (option->GetRowId() == TSysOptionDstTable::GetSysParamTableId() || option->IsLiveUncached())
      return false;
  }
  bool ok = false;
  qint64 company = GetCompanyDatabaseNumber().trimmed().toLongLong(&ok);
  if (!ok) company = 0;
  return FRowId <= company * (qint64(1) << 32);
}

bool TTableRowDstAbs::IsOverlayRow() {
  if (!IsPredefinedRow() || !FTable) return false;
  TSysOptionDst* option = OptionOf(FTable);
  return option && option->GetRowId() > 3589934592LL && option->UsesOverlays();
}

bool TTableRowDstAbs::IsOverlayOption() {
  TSysOptionDst* option = OptionOf(FTable);
  return option && option->UsesOverlays();
}

// --- TTableRowDst ------------------------------------------------------------------------------

namespace {

// The "id" member of an answer for a row that has its id value: read and dropped, at no cost
// per row. One for each thread that parses.
TJsonValue* DroppedIdMember() {
  thread_local std::unique_ptr<TJsonValue> sink;
  if (!sink) {
    sink.reset(PNew<TJsonValue>());
    sink->SetDontAddToParent(true);
  }
  sink->Clear();
  return sink.get();
}

// Whether a field name is "id" with letters of either case, as FindFieldByName finds it.
bool IsIdName(const QString& name) {
  return name.size() == 2 && (name[0].unicode() | 0x20) == u'i' &&
         (name[1].unicode() | 0x20) == u'd';
}

}  // namespace

void TTableRowDst::SetTable(TTableDstAbs* table) {
  TTableRowDstAbs::SetTable(table);
  if (HasIdValue() || !table) return;
  TRelatedRowList* fields = table->GetFields();
  if (!fields) return;
  // Every row of an answer looks its id field up in the same list: found once per version of
  // the list (a field renamed since is looked up anew).
  static thread_local struct {
    const TRelatedRowList* list = nullptr;
    quint64 version = 0;
    TFieldDstAbs* field = nullptr;
  } known;
  TFieldDstAbs* idField = known.field;
  if (known.list != fields || known.version != fields->Version() || !IsIdName(idField->GetName())) {
    idField = fields->FindFieldByName(QStringLiteral("id"));
    known = {fields, fields->Version(), idField};
    if (!idField) known.list = nullptr;
  }
  if (!idField) return;
  // A row bound before it holds anything (a row of an answer) makes its id value on first
  // need: most rows of a large answer are never asked for it. It stands first, as made now.
  const TJsonObject* members = HasDeferredMembers() ? nullptr : FindObject();
  if (typeid(*this) == typeid(TTableRowDst) && !HasDeferredMembers() && !FindArray() &&
      (!members || members->Count() == 0)) {
    FIdSlot = quintptr(idField) | kIdDue;
    // As the member would make it.
    FKind = TJsonKind::jkObject;
    SetMembersDue();
    return;
  }
  BindIdValue(idField);
}

void TTableRowDstAbs::BindIdValue(TFieldDstAbs* idField) {
  // Made by the domain and keyed once, as the member it becomes (CreateValue would key it by the
  // field's name first).
  TDataDefinition* definition = idField->GetFieldDefinition();
  TDataDstAbs* value =
      definition->Domain ? definition->Domain->CreateData(definition) : definition->CreateValue();
  // A row read before it was bound (a field row of a dynamic answer) holds its id as a plain
  // member already: the typed value takes its place, and a row without an id takes that one.
  int position = -1;
  if (TJsonObject* members = FindObject()) {
    if (TJsonValue* present = members->FindExact(QStringLiteral("id"))) {
      if (FRowId == 0) FRowId = present->GetInteger();
      position = IndexOf(present);
      Remove(present);
    }
  }
  // A string of the heap rather than a literal: the kept key is then found by its address.
  static const QString idKey = QString::fromLatin1("id");
  value->AttachToRowAs(this, idField, idKey);
  if (position >= 0) MoveItem(Count() - 1, position);
  // The id member of a select answer is read into this value, not added beside it.
  value->SetDontAddToParent(true);
  // A row read from an answer bears its id as its key already: the value shares that text.
  if (IsDecimalTextOf(GetKey(), FRowId)) {
    value->SetKind(TJsonKind::jkLiteral);
    // A value just made has no copies, listeners or edit map to tell of its first text: it is
    // stored as a plain node stores it, and the value's class still reads it.
    if (value->GetAdjustState() == 0 && !value->IsInvalid() && !value->GetEditMap())
      value->TJsonValue::SetText(GetKey());
    else
      value->SetText(GetKey());
  } else {
    value->SetInt64(FRowId);
  }
  FIdSlot = quintptr(value);
}

QString TTableRowDst::GetJsonWithBefore(bool withId, bool skipCalculated) {
  QString result;
  if (TDataEditValuesAbs* map = GetRowEditMap()) {
    result = map->GetMembersText(skipCalculated, false);
    return result.isEmpty() ? QString() : QLatin1Char('{') + result + QLatin1Char('}');
  }
  CompletePendingValues();
  if (withId) result = GetIdPair();
  // The walk makes a value due, where it stands among the members.
  const int count = Count();
  TDataDstAbs* const idValue = FindIdValue();
  TFieldDstAbs* idField = idValue ? idValue->GetField() : nullptr;
  for (int i = 0; i < count; ++i) {
    auto* value = dynamic_cast<TDataDstAbs*>(GetItem(i));
    if (!value) continue;
    if (skipCalculated && value->GetDefinition() && value->GetDefinition()->Calculated) continue;
    if (idValue && value->GetField() == idField) continue;
    if (value->IsEmpty()) continue;
    AppendCommaItem(result, value->GetPairJson());
  }
  if (TRowInfo* info = FindRowInfo()) {
    if (info->GetAdjust() != 0) {
      QString before;
      for (int i = 0; i < count; ++i) {
        auto* value = dynamic_cast<TDataDstAbs*>(GetItem(i));
        if (!value || !value->HasBeforeValue() || (idValue && value->GetField() == idField))
          continue;
        TDataDstAbs* copy = value->GetBeforeValue();
        if (!copy->IsEmpty()) AppendCommaItem(before, copy->GetPairJson());
      }
      if (!before.isEmpty())
        AppendCommaItem(result, QStringLiteral("\"_before\":{") + before + QLatin1Char('}'));
    }
    AppendCommaItem(result, info->GetPairJson());
  }
  return result.isEmpty() ? QString() : QLatin1Char('{') + result + QLatin1Char('}');
}

QString TTableRowDst::GetUniversalJson() { return Service<IValueParts>().UniversalRowJson(this); }

QString TTableRowDst::GetInsertJson() {
  const QString body = GetJsonWithBefore(false, true);
  return QStringLiteral("{\"row\":") + (body.isEmpty() ? QStringLiteral("{}") : body) +
         QLatin1Char('}');
}

QString TTableRowDst::GetUpdateJson() {
  const QString body = GetJsonWithBefore(false, true);
  QString members = GetIdPair();
  AppendCommaItem(members,
                  QStringLiteral("\"row\":") + (body.isEmpty() ? QStringLiteral("{}") : body));
  return QLatin1Char('{') + members + QLatin1Char('}');
}

QString TTableRowDst::GetKeyJson() { return QLatin1Char('{') + GetIdPair() + QLatin1Char('}'); }

QString TTableRowDst::GetIdPair() {
  // Told by the field alone: a value due stays due.
  TFieldDstAbs* idField = GetIdField();
  if (!idField) return QString();
  return QLatin1Char('"') + idField->GetName() + QStringLiteral("\":") + QString::number(FRowId);
}

void TTableRowDst::RefreshReferences() {
  const int count = Count();
  for (int i = 0; i < count; ++i) {
    auto* value = dynamic_cast<TDataDstAbs*>(GetItem(i));
    if (value && value->IsReference() && value->GetRelatedRow() != this) value->RefreshReference();
  }
}

bool TTableRowDst::IsUnpackagedRow() {
  if (!IsDatabase2Or900009() || !IsPackage2Row()) return false;
  TSysOptionDst* option = OptionOf(FTable);
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  const qint64 optionId = option ? option->GetRowId() : 0;
  if (!descriptor || !descriptor->CanHavePackageInfo(optionId)) return false;
  if (FRowPackageState == 1) return true;
  if (FRowPackageState == 2) return false;
  bool claimed = false;
  if (TTableRef packages = descriptor->GetTable(TSysOptionDstTable::GetRowPackageTableId())) {
    const int count = packages->GetRowCount();
    for (int i = 0; i < count && !claimed; ++i) {
      TTableRowDstAbs* row = packages->GetRow(i);
      claimed = row &&
                row->GetValueByName(QStringLiteral("id_sys_option"))->GetInteger() == optionId &&
                row->GetValueByName(QStringLiteral("id_row"))->GetInteger() == FRowId;
    }
  }
  FRowPackageState = claimed ? 2 : 1;
  return !claimed;
}

TJsonValue* TTableRowDst::GetSpecialValue(const QString& key) {
  if (!key.startsWith(QLatin1Char('_'))) return nullptr;
  if (key.startsWith(QLatin1String("_f_"))) {
    TDataDstAbs* value = GetValueForKey(key.mid(3), true);
    return value->GetOrCreateExtension(key);
  }
  if (key == QLatin1String("_row_info")) return GetRowInfo();
  if (key == QLatin1String("_before")) return GetBefore();
  return nullptr;
}

TJsonValue* TTableRowDst::CreateChild(const QString& key) {
  if (TJsonValue* special = GetSpecialValue(key)) return special;
  if (HasIdValue() && key == QLatin1String("id")) return DroppedIdMember();
  TDataDstAbs* value = GetValueForKey(key, false);
  TRowInfo* info = FindRowInfo();
  if (value && info && info->GetAdjust() != 0) value->SetAdjustMode(info->GetAdjust());
  return value;
}

// --- TRowInfo ----------------------------------------------------------------------------------

TRowInfo::TRowInfo() {
  FKind = TJsonKind::jkObject;
  FKey = QStringLiteral("_row_info");
  FDontAddToParent = true;
}

TJsonValue* TRowInfo::CreateLike() const { return PNew<TRowInfo>(); }

void TRowInfo::ChildChanged(TJsonValue* child) {
  TJsonValue::ChildChanged(child);
  if (child->KeyEquals(QStringLiteral("adjust")))
    SetAdjust(static_cast<int>(child->GetInteger()));
  else if (child->KeyEquals(QStringLiteral("locked")))
    SetLocked(child->GetBoolean());
  else if (child->KeyEquals(QStringLiteral("is_summary")))
    SetSummary(child->GetBoolean());
  else if (child->KeyEquals(QStringLiteral("is_virtual")))
    SetVirtual(child->GetBoolean());
}

void TRowInfo::SetAdjust(int mode) {
  FAdjust = static_cast<quint8>(mode);
  if (mode == 0) return;
  SetChildString(QStringLiteral("adjust"), QString::number(mode));
  if (!FRow) return;
  const int count = FRow->Count();
  for (int i = 0; i < count; ++i) {
    if (auto* value = dynamic_cast<TDataDstAbs*>(FRow->GetItem(i))) value->SetAdjustMode(mode);
  }
}

void TRowInfo::SetFlagMember(const char* key, bool flag) {
  const QString name = QString::fromLatin1(key);
  const QString text = flag ? QStringLiteral("1") : QString();
  if (!flag && !FindChild(name)) return;
  SetChildString(name, text);
}

void TRowInfo::SetLocked(bool locked) { SetFlagMember("locked", locked); }

void TRowInfo::SetVirtual(bool isVirtual) { SetFlagMember("is_virtual", isVirtual); }

void TRowInfo::SetSummary(bool summary) {
  FSummary = summary;
  SetFlagMember("is_summary", summary);
}

bool TRowInfo::IsLocked() { return GetChildBoolean(QStringLiteral("locked")); }

bool TRowInfo::IsVirtual() { return GetChildBoolean(QStringLiteral("is_virtual")); }

bool TRowInfo::IsSummaryOrVirtual() { return IsVirtual() || IsSummary(); }

void TRowInfo::AddLockSource(qint64 id) {
  TJsonValue* sources = GetOrAddChild(QStringLiteral("_lock_source"));
  if (!sources) return;
  sources->SetKind(TJsonKind::jkArray);
  for (int i = 0; i < sources->Count(); ++i) {
    if (sources->GetItem(i)->GetInteger() == id) return;
  }
  TJsonValue* item = PNew<TJsonValue>();
  item->SetKey(QStringLiteral("newrow"));
  sources->AddItem(item);
  item->SetInt64(id);
}

void TRowInfo::ClearLockSources() {
  if (TJsonValue* sources = FindChild(QStringLiteral("_lock_source"))) sources->Clear();
}

qint64 TRowInfo::GetLockSource(int index) {
  TJsonValue* sources = FindChild(QStringLiteral("_lock_source"));
  TJsonValue* item = sources ? sources->GetItem(index) : nullptr;
  return item ? item->GetInteger() : 0;
}

int TRowInfo::GetLockSourceCount() {
  TJsonValue* sources = FindChild(QStringLiteral("_lock_source"));
  return sources ? sources->Count() : 0;
}

void TRowInfo::SetOriginOption(qint64 id) {
  SetChildString(QStringLiteral("id_source_option"), QString::number(id));
}

void TRowInfo::SetOriginRow(qint64 id) {
  SetChildString(QStringLiteral("id_source_row"), QString::number(id));
}

// --- TRowBefore --------------------------------------------------------------------------------

TRowBefore::TRowBefore() {
  FKind = TJsonKind::jkObject;
  FKey = QStringLiteral("_before");
  FDontAddToParent = true;
}

void TRowBefore::AfterConstruction() {
  TJsonValue::AfterConstruction();
  // The before-copies belong to their values.
  SetNotOwner(true);
}

TJsonValue* TRowBefore::CreateChild(const QString& key) {
  if (!FRow) return nullptr;
  TDataDstAbs* value = FRow->GetValueForKey(key, true);
  TDataDefinition* definition = value->GetDefinition();
  value->SetAdjustStateSilently(definition ? definition->GetAdjustKind() : 1);
  TDataDstAbs* copy = value->GetBeforeValue();
  copy->SetDontAddToParent(true);
  return copy;
}

void TRowBefore::ChildChanged(TJsonValue* child) {
  TJsonValue::ChildChanged(child);
  if (!FRow) return;
  TDataDstAbs* value = FRow->GetValueForKey(child->GetKey(), true);
  TDataDstAbs* copy = value->GetBeforeValue();
  if (copy != child) copy->AssignValue(child, value->GetDefinition());
}

// --- TTableDstAbs ------------------------------------------------------------------------------

struct TTableDstAbs::TFieldBindings {
  const TRelatedRowList* list = nullptr;
  quint64 version = 0;
  // Fields in the order their keys came; where the next key is looked for first.
  std::vector<TFieldDstAbs*> fields;
  size_t next = 0;
};

TTableDstAbs::TTableDstAbs() = default;

TTableDstAbs::~TTableDstAbs() = default;

TRelatedRowList* TTableDstAbs::GetFields() { return nullptr; }

TFieldDstAbs* TTableDstAbs::FindBoundField(const QString& key) {
  TRelatedRowList* fields = GetFields();
  // Special and pivot members make or find fields by rules of their own.
  if (!fields || key.startsWith(QLatin1Char('_'))) return FindField(key);
  if (!FBindings) FBindings = std::make_unique<TFieldBindings>();
  TFieldBindings& bindings = *FBindings;
  if (bindings.list != fields || bindings.version != fields->Version()) {
    bindings.list = fields;
    bindings.version = fields->Version();
    bindings.fields.clear();
    bindings.next = 0;
  }
  const size_t count = bindings.fields.size();
  for (size_t probe = 0; probe < count; ++probe) {
    size_t at = bindings.next + probe;
    if (at >= count) at -= count;
    TFieldDstAbs* field = bindings.fields[at];
    // A field renamed since is looked up anew.
    if (field->GetName() == key) {
      bindings.next = at + 1 == count ? 0 : at + 1;
      return field;
    }
  }
  TFieldDstAbs* field = FindField(key);
  if (field && count < 1024 && field->GetName() == key && fields->FindFieldByName(key) == field) {
    bindings.fields.push_back(field);
    bindings.next = 0;
  }
  return field;
}

TFieldDstAbs* TTableDstAbs::FindField(const QString& name) {
  if (TRelatedRowList* fields = GetFields()) {
    if (TFieldDstAbs* field = fields->FindFieldByName(name)) return field;
  }
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  return descriptor ? descriptor->GetHelperField(name) : nullptr;
}

void TTableDstAbs::ReadDeferredRows() {
  const TJsonObject* rows = FindObject();
  for (int i = 0; rows && i < rows->Count(); ++i) rows->GetItem(i)->ReadDeferredMembers();
}

TTableRowDstAbs* TTableDstAbs::GetRow(int index) {
  TJsonValue* item = GetItem(index);
  // Most rows are plain rows: told by their class alone, without a walk of the class tree.
  if (item && typeid(*item) == typeid(TTableRowDst)) return static_cast<TTableRowDst*>(item);
  return dynamic_cast<TTableRowDstAbs*>(item);
}

int TTableDstAbs::GetRowCount() { return Count(); }

TTableRowDstAbs* TTableDstAbs::FindRowWhere(const QString& fieldName, const QString& text) {
  TRelatedRowList* fields = GetFields();
  TFieldDstAbs* field = fields ? fields->FindFieldByName(fieldName) : nullptr;
  if (!field) return nullptr;
  const int count = GetRowCount();
  for (int i = 0; i < count; ++i) {
    TTableRowDstAbs* row = GetRow(i);
    TDataDstAbs* value = row ? row->FindValue(field->GetName()) : nullptr;
    if (value && value->GetText() == text) return row;
  }
  return nullptr;
}

TTableRowDstAbs* TTableDstAbs::GetRowById(bool fetch, qint64 id) {
  if (id == 0) return nullptr;
  const QString key = QString::number(id);
  TJsonObject* members = FindObject();
  auto* row = members ? dynamic_cast<TTableRowDstAbs*>(members->FindExact(key)) : nullptr;
  if (row || !fetch) return row;
  TTableDst* table = AsTableDst(this);
  TSysOptionDst* option = table ? table->GetSysOption() : nullptr;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (!option || option->GetOptionType() != TOptionType::TableOption() || !descriptor)
    return nullptr;
  descriptor->SelectInto(option->GetRowId(), QStringLiteral("id = ") + key, this);
  members = FindObject();
  return members ? dynamic_cast<TTableRowDstAbs*>(members->FindExact(key)) : nullptr;
}

bool TTableDstAbs::AnyRowMatches(TRowConditionAbs* condition) {
  if (!condition) return false;
  IGridRow* gridRow = Service<IValueParts>().CreateGridRow();
  bool matched = false;
  try {
    const int count = GetRowCount();
    for (int i = 0; i < count && !matched; ++i) {
      gridRow->SetRow(GetRow(i));
      matched = condition->Evaluate(gridRow);
    }
  } catch (...) {
    delete gridRow;
    throw;
  }
  delete gridRow;
  return matched;
}

void TTableDstAbs::SetOrderText(const QString& text) {
  FOrderText = text;
  if (!text.isEmpty()) FOrdered = true;
}

// --- TDataMap ----------------------------------------------------------------------------------

TNamePlaces::TNamePlaces(const QList<QString>& names) : FNames(names) {
  FPlaces.reserve(names.size());
  FFirst.reserve(static_cast<size_t>(names.size()));
  for (int i = 0; i < names.size(); ++i) {
    const auto first = FPlaces.constFind(names[i]);
    if (first == FPlaces.cend()) FPlaces.insert(names[i], i);
    FFirst.push_back(first == FPlaces.cend() ? i : first.value());
  }
  FCount = static_cast<int>(names.size());
}

TDataMap::TDataMap(bool owning) : FOwning(owning) {}

TDataMap::~TDataMap() { Clear(); }

QString TDataMap::NameOf(TDataDstAbs* value) {
  if (value->GetDefinition()) return value->GetDefinition()->Name;
  if (value->GetField()) return value->GetField()->GetName();
  return QString();
}

void TDataMap::SharePlaces(std::shared_ptr<const TNamePlaces> places) {
  if (places == FShared) return;
  // Every entry keeps its index in the order; only where its name is found changes.
  std::vector<QString> names(static_cast<size_t>(FOrdered.size()));
  for (auto place = FPlaces.cbegin(); place != FPlaces.cend(); ++place)
    names[static_cast<size_t>(place->index)] = place.key();
  for (size_t place = 0; place < FSlots.size(); ++place)
    if (FSlots[place] >= 0) names[static_cast<size_t>(FSlots[place])] = FShared->NameAt(int(place));
  FPlaces.clear();
  FSlots.clear();
  FShared = std::move(places);
  for (size_t i = 0; i < names.size(); ++i) {
    const int place = SharedPlaceOf(names[i]);
    if (place >= 0)
      Slot(place) = static_cast<int>(i);
    else
      FPlaces.insert(names[i], {qsizetype(i), FOrdered.at(qsizetype(i))});
  }
}

int& TDataMap::Slot(int place) {
  if (FSlots.empty()) FSlots.assign(static_cast<size_t>(FShared->Count()), -1);
  return FSlots[static_cast<size_t>(place)];
}

void TDataMap::PutAt(int& index, TDataDstAbs* value) {
  if (index < 0) {
    index = static_cast<int>(FOrdered.size());
    FOrdered.append(value);
    return;
  }
  TDataDstAbs* previous = FOrdered.at(index);
  if (previous == value) return;
  FOrdered[index] = value;
  // A value may stand under several names: it goes only with the last of them.
  if (FOwning && !HoldsValue(previous)) delete previous;
}

void TDataMap::Add(TDataDstAbs* value) {
  if (!value) return;
  const QString name = NameOf(value);
  if (!name.isEmpty()) AddNamed(name, value);
}

void TDataMap::AddNamed(const QString& name, TDataDstAbs* value) {
  if (const int shared = SharedPlaceOf(name); shared >= 0) return PutAt(Slot(shared), value);
  // One look-up finds the name's place or makes it.
  const qsizetype before = FPlaces.size();
  TPlace& place = FPlaces[name];
  if (FPlaces.size() != before) {
    place = {FOrdered.size(), value};
    FOrdered.append(value);
    return;
  }
  TDataDstAbs* previous = place.value;
  if (previous == value) return;
  place.value = value;
  FOrdered[place.index] = value;
  // A value may stand under several names: it goes only with the last of them.
  if (FOwning && !HoldsValue(previous)) delete previous;
}

bool TDataMap::AddUnlessAt(int place, TDataDstAbs* value) {
  if (!value || !FShared || place < 0 || place >= FShared->Count()) return false;
  int& index = Slot(place);
  if (index >= 0) return false;
  index = static_cast<int>(FOrdered.size());
  FOrdered.append(value);
  return true;
}

bool TDataMap::AddUnlessNamed(TDataDstAbs* value) {
  if (!value) return false;
  const QString name = NameOf(value);
  if (name.isEmpty()) return false;
  if (const int shared = SharedPlaceOf(name); shared >= 0) return AddUnlessAt(shared, value);
  const qsizetype before = FPlaces.size();
  TPlace& place = FPlaces[name];
  if (FPlaces.size() == before) return false;
  place = {FOrdered.size(), value};
  FOrdered.append(value);
  return true;
}

void TDataMap::Reserve(int count) {
  // Maps that share places keep few names of their own.
  if (!FShared) FPlaces.reserve(count);
  FOrdered.reserve(count);
}

bool TDataMap::HoldsValue(TDataDstAbs* value) const { return FOrdered.contains(value); }

void TDataMap::Clear() {
  QList<TDataDstAbs*> values = FOwning ? FOrdered : QList<TDataDstAbs*>();
  FPlaces.clear();
  FOrdered.clear();
  FSlots.clear();
  if (!FOwning) return;
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
  qDeleteAll(values);
}

QList<TDataDstAbs*> TDataMap::TakeAll() {
  QList<TDataDstAbs*> values;
  QSet<TDataDstAbs*> taken;
  for (TDataDstAbs* value : std::as_const(FOrdered))
    if (value && !taken.contains(value)) {
      taken.insert(value);
      values.append(value);
    }
  FPlaces.clear();
  FOrdered.clear();
  FSlots.clear();
  return values;
}

bool TDataMap::ContainsValue(TDataDstAbs* value) {
  if (!value) return false;
  const QString name = NameOf(value);
  if (const int shared = SharedPlaceOf(name); shared >= 0) return GetValueAt(shared) != nullptr;
  return FPlaces.contains(name);
}

TDataDstAbs* TDataMap::GetValueByName(const QString& name) const {
  if (const int shared = SharedPlaceOf(name); shared >= 0) return GetValueAt(shared);
  const auto place = FPlaces.constFind(name);
  return place == FPlaces.cend() ? nullptr : place->value;
}

TDataDstAbs* TDataMap::GetValue(int index) {
  return index >= 0 && index < FOrdered.size() ? FOrdered.at(index) : nullptr;
}

int TDataMap::IndexOf(TDataDstAbs* value) const {
  if (!value) return -1;
  const QString name = NameOf(value);
  if (const int shared = SharedPlaceOf(name); shared >= 0) {
    if (GetValueAt(shared) == value) return FSlots[static_cast<size_t>(shared)];
  } else {
    const auto place = FPlaces.constFind(name);
    if (place != FPlaces.cend() && place->value == value) return static_cast<int>(place->index);
  }
  // Under a name not its own.
  return static_cast<int>(FOrdered.indexOf(value));
}

void TDataMap::Remove(TDataDstAbs* value) {
  if (!value) return;
  const QString name = NameOf(value);
  qsizetype removed = -1;
  if (const int shared = SharedPlaceOf(name); shared >= 0) {
    if (!GetValueAt(shared)) return;
    int& index = FSlots[static_cast<size_t>(shared)];
    removed = index;
    index = -1;
  } else {
    const auto place = FPlaces.find(name);
    if (place == FPlaces.end()) return;
    removed = place->index;
    FPlaces.erase(place);
  }
  FOrdered.removeAt(removed);
  for (TPlace& other : FPlaces)
    if (other.index > removed) --other.index;
  for (int& index : FSlots)
    if (index > removed) --index;
}
