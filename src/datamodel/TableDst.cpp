/*
 * Holds the rows of one selected option, tells listeners about changes to them and finds the field
 * that belongs to a member name. While JSON is read, CreateChild makes the row objects;
 * SelectWhere empties the table, sends the option's select with the table as its target and notes
 * whether rows came. Changes are framed by BeginUpdate and EndUpdate, also when an exception
 * passes through. The less common settings live in a state object made on first need, so a reader
 * must cope with its absence. TTableDomainDst is the array variant, whose rows are numbered by a
 * counter instead of being found by key.
 */
#include "datamodel/TableDst.h"

#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonBuilders.h"
#include "foundation/libMessages.h"

// --- TRowChangeListenerList --------------------------------------------------------------------

namespace {

// Runs one call over the registered listeners. The static_cast requires that what is registered in
// such a list really is an IRowChanged; RegisterRowListener ensures it by its parameter type.
template <class Call>
void ForEachRowListener(const TListenerList* list, Call call) {
  for (TListenerObjectAbstract* listener : list->Items()) {
    // Membership is tested again right before each call, because an earlier listener may have
    // unregistered this one, perhaps while destroying it.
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

// Sent while the row still exists, so a listener may read it here for the last time.
void TRowChangeListenerList::NotifyRowRemoving(TTableRowDstAbs* row) {
  ForEachRowListener(this, [row](IRowChanged* listener) { listener->RowRemoving(row); });
}

// Carries no row because by now it has been freed; listeners must have noted what they need in
// RowRemoving.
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

namespace {

// Fields a table makes for itself are numbered from -1,000,000 up.
constexpr qint64 AdditionalFieldBase = -1000000;

// The key's integer as QString::toLongLong reads it; the plain digits of the keys of an answer's
// rows are read here at once (up to 18 of them cannot overflow).
qint64 RowIdOfKey(const QString& key, bool& ok) {
  // The short path takes 1 to 18 characters; "1042" is built up as 1, 10, 104, 1042. Longer or
  // empty keys go straight to toLongLong.
  const qsizetype size = key.size();
  if (size > 0 && size <= 18) {
    const QChar* at = key.constData();
    qint64 id = 0;
    qsizetype i = 0;
    for (; i < size; ++i) {
      const char16_t c = at[i].unicode();
      // A sign, blank or letter ends the loop early, so `i` stays below `size` and the partial
      // number is dropped in favour of toLongLong.
      if (c < u'0' || c > u'9') break;
      id = id * 10 + (c - u'0');
    }
    if (i == size) {
      ok = true;
      return id;
    }
  }
  // Handles what the loop gave up on, such as "-5", and sets `ok` to false for a name or a number
  // too large.
  return key.toLongLong(&ok);
}

// Getters that return a reference need a string that outlives the call when there is no state;
// they share this one.
const QString& NoText() {
  static const QString empty;
  return empty;
}

}  // namespace

// Settings many tables can do without, kept in one block that State() allocates on the first
// write. It cannot be copied, since it owns the context, the private definition, the extra fields
// and the listener list.
struct TTableDst::TTableState {
  TTableState() = default;
  TTableState(const TTableState&) = delete;
  TTableState& operator=(const TTableState&) = delete;
  ~TTableState() {
    // A private definition freed while the descriptor closes would reach into the dictionary
    // being torn down; it is let go instead.
    if (IsDataBaseClosing()) static_cast<void>(OwnedDefinition.release());
    // Does nothing if the definition was let go above; otherwise it is freed before the table's
    // own fields.
    OwnedDefinition.reset();
    AdditionalFields.reset();
    WorkContext.reset();
    RowListeners.reset();
  }

  // Set by SetParams; it makes MustFetch answer yes without asking the descriptor.
  bool Fetched = false;
  // True after a select that brought at least one row, so an empty answer leaves it false.
  bool Loaded = false;
  bool ShowDeleted = false;
  qint64 ViewId = 0;
  QString UserData;
  QString Where;
  // Text form of the work context of the last select; when not empty, it makes IsFetched true.
  QString ContextKey;
  // Borrowed: nothing in this state frees it, so whoever sets it must keep the row alive or set
  // null.
  TComponentLayoutData* LayoutComponentRow = nullptr;
  std::unique_ptr<TWorkContextAbs> WorkContext;
  std::unique_ptr<TSysOptionDst> OwnedDefinition;
  // Null until AdoptField makes the list, which then owns the fields put into it.
  std::unique_ptr<TRelatedRowList> AdditionalFields;
  std::unique_ptr<TRowChangeListenerList> RowListeners;
};

TTableDst::TTableDst() = default;

TTableDst::~TTableDst() {
  // Rows refer to the fields and the definition the state frees: they go first, telling nobody.
  TJsonValue::Clear();
  FState.reset();
}

// For writers alone. Readers test FState and return a default, so that asking a question never
// allocates the state.
TTableDst::TTableState& TTableDst::State() {
  if (!FState) FState = std::make_unique<TTableState>();
  return *FState;
}

// Null before the first registration, so each caller has to test the result.
TRowChangeListenerList* TTableDst::RowListeners() const {
  return FState ? FState->RowListeners.get() : nullptr;
}

TJsonValue* TTableDst::CreateChild(const QString& key) {
  qint64 id = 0;
  // Nearly every key is a row's id: the names are compared only with a key that may be one.
  const bool mayBeName = key.isEmpty() || unsigned(key.front().unicode() - u'0') > 9;
  // A leading digit rules both names out without a string comparison. Characters below '0' wrap to
  // large unsigned numbers and so count as possible names too.
  if (mayBeName && key == QLatin1String("success")) {
    id = 0;
  } else if (mayBeName && key == QLatin1String("viewer_actions")) {
    id = -1;
  } else {
    bool ok = false;
    id = RowIdOfKey(key, ok);
    // For users who are not administrators, a key that is no number still makes a row with id 0,
    // stored under its own key.
    if (!ok) id = 0;
    // Administrators learn of a key that names no row: the read stops there.
    if (id == 0 && key != QLatin1String("0") && IsAdminUser()) return nullptr;
  }
  // TTableDomainDst has its own CreateRowObject, so the concrete row class is left to that method.
  TTableRowDstAbs* row = nullptr;
  CreateRowObject(row);
  row->SetRowId(id);
  // The key the parser gives the row anyway, set before the row's id value is made from it.
  row->SetRowKey(key);
  row->SetTable(this);
  return row;
}

// Null as long as no definition is set; callers treat that as a table without fields.
TRelatedRowList* TTableDst::GetFields() {
  return FSysOption ? FSysOption->GetFieldList() : nullptr;
}

void TTableDst::CreateRowObject(TTableRowDstAbs*& row) { MakeRow<TTableRowDst>(row); }

// On true the table holds the row; on false it still belongs to the caller. A row that is already
// in the table under its key counts as success and is announced again.
bool TTableDst::AddRow(TTableRowDstAbs* row, int changeType) {
  if (!row) return false;
  if (row->GetKey().isEmpty()) {
    TDataDstAbs* idValue = row->GetIdValue();
    // Without a key the text of the id value is used, or the row id if there is no such value.
    // FindRowById searches by the decimal id, so the two should agree.
    row->SetKey(idValue ? idValue->GetText() : QString::number(row->GetRowId()));
  }
  // AddChild also fails when this very row is already in place; FindChild tells that case from a
  // different row holding the key.
  if (!AddChild(row) && FindChild(row->GetKey()) != row) {
    // Another row holds the key; this one stays with the caller.
    return false;
  }
  row->SetTable(this);
  NotifyRowAdded(row, changeType);
  return true;
}

// The pointer is released after the table has accepted the row. On a refusal the row is freed on
// return and the caller gets null.
TTableRowDstAbs* TTableDst::AddRow(std::unique_ptr<TTableRowDstAbs> row, int changeType) {
  if (!AddRow(row.get(), changeType)) return nullptr;
  return row.release();
}

void TTableDst::NotifyRowAdded(TTableRowDstAbs* row, int changeType) {
  // Change types 2 and 4 are silent: the row is in the table, but listeners are not told.
  if (changeType == 2 || changeType == 4) return;
  if (TRowChangeListenerList* listeners = RowListeners()) listeners->NotifyRowAdded(row);
}

// The result is true whether or not anyone was notified, so it says nothing about listeners.
bool TTableDst::RowUpdated(TTableRowDstAbs* row, int changeType) {
  if (changeType == 2 || changeType == 4) return true;
  if (TRowChangeListenerList* listeners = RowListeners()) listeners->NotifyRowUpdated(row);
  return true;
}

// Listeners hear RowRemoving, then the BeginRowChange and EndRowChange of DeleteRow, then
// RowRemoved. The row must not be used after the call, which still returns true.
bool TTableDst::RemoveRow(TTableRowDstAbs* row, bool keepKept) {
  if (!row) return false;
  // Before the row is freed: the kept table finds its own row by this one's id.
  if (!keepKept) MirrorRemoval(row);
  if (TRowChangeListenerList* listeners = RowListeners()) listeners->NotifyRowRemoving(row);
  DeleteRow(row);
  if (TRowChangeListenerList* listeners = RowListeners()) listeners->NotifyRowRemoved();
  return true;
}

void TTableDst::MirrorRemoval(TTableRowDstAbs* row) {
  // Rows held inside a value, and tables that IsFetched answers no for, have no separate kept
  // table to bring into line.
  if (IsHeldInValue() || !IsFetched()) return;
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
    descriptor->RemoveRowFromKeptTable(this, row);
}

// Frees the row without the RowRemoving and RowRemoved calls and without touching the kept table;
// RemoveRow adds those.
bool TTableDst::DeleteRow(TTableRowDstAbs* row) {
  BeginUpdate();
  try {
    Remove(row);
  } catch (...) {
    // Closes the bracket before the exception goes on, or listeners would be left in an open
    // update.
    EndUpdate();
    throw;
  }
  EndUpdate();
  return true;
}

// Uses the member index, with the id written as decimal text: 42 is sought as "42". A row stored
// under another key is not found, nor is anything in a table without members.
TTableRowDstAbs* TTableDst::FindRowById(qint64 id) {
  TJsonObject* members = FindObject();
  return members ? dynamic_cast<TTableRowDstAbs*>(members->FindExact(QString::number(id)))
                 : nullptr;
}

TTableRowDstAbs* TTableDst::GetRowByIndex(int index) { return GetRow(index); }

void TTableDst::SetSysOption(TSysOptionDst* definition) {
  // Rows whose reading was put off are read while the old definition is still in place, because
  // their members are matched to its fields. Setting the same definition again skips this.
  if (definition != FSysOption) ReadDeferredRows();
  FSysOption = definition;
  if (!definition)
    ShowInfo(QStringLiteral("Nie znaleziono definicji opcji. (TTableDst.SetSysOption)"));
  // Runs for null as well, after the box, so it has to cope with a missing definition.
  AfterSetSysOption();
}

// Gives 0 without a definition, and TTableList::FindTable refuses to search for 0.
qint64 TTableDst::GetOptionId() const { return FSysOption ? FSysOption->GetRowId() : 0; }

// Makes a row with a default value for every field that needs one. The row is not yet in the
// table: the caller owns it and passes it to AddRow when it is to be kept.
std::unique_ptr<TTableRowDstAbs> TTableDst::CreateNewRow() {
  TTableRowDstAbs* made = nullptr;
  CreateRowObject(made);
  std::unique_ptr<TTableRowDstAbs> row(made);
  row->SetTable(this);
  if (TRelatedRowList* fields = GetFields()) {
    for (TFieldDstAbs* field : *fields) {
      TDomainDstAbs* domain = field->GetDomain();
      // The id field gets no value here, so a new row does not pretend to have a server id.
      if (domain && domain->HasKind(dkId)) continue;
      // The row class may bring values of its own; those are kept and not doubled.
      if (row->FindValue(field->GetName())) continue;
      TDataDstAbs* value = field->GetFieldDefinition()->CreateValue();
      value->AttachToRow(row.get(), field);
      // Comes after AttachToRow, so the default is applied to a value that already has its row and
      // field.
      value->ApplyDefault();
    }
  }
  return row;
}

// Copies one JSON object or row into a new row of this table. Members go one of three ways: by the
// definition they carry, by a field found under their name, or, with the prefix "_f_", as an
// extension of another member's value. The rest are dropped.
TTableRowDstAbs* TTableDst::AddRowFromJson(TJsonValue* source) {
  TTableRowDstAbs* made = nullptr;
  CreateRowObject(made);
  std::unique_ptr<TTableRowDstAbs> owned(made);
  TTableRowDstAbs* row = made;
  row->SetTable(this);
  // The row is keyed by its id: take it before the id member would be skipped as present.
  if (TJsonValue* id = source ? source->FindChild(QStringLiteral("id")) : nullptr)
    row->SetRowId(id->GetInteger());
  // A null source counts as one without members, so an empty row is still offered to AddRow.
  const int count = source ? source->Count() : 0;
  for (int i = 0; i < count; ++i) {
    TJsonValue* member = source->GetItem(i);
    if (!member) continue;
    const QString& key = member->GetKey();
    TJsonObject* members = row->FindObject();
    // Members already in the row win; among source members with one key, the first is taken.
    if (members && members->FindExact(key)) continue;
    auto* fieldValue = dynamic_cast<TDataDstAbs*>(member);
    // A source value that knows its definition needs no search by name and keeps its own field.
    if (fieldValue && fieldValue->GetDefinition()) {
      TDataDstAbs* value = fieldValue->GetDefinition()->CreateValue();
      value->SetKey(key);
      value->AttachToRow(row, fieldValue->GetField());
      value->AssignValue(member, fieldValue->GetDefinition());
      continue;
    }
    if (TFieldDstAbs* field = FindField(key)) {
      TDataDstAbs* value = field->GetFieldDefinition()->CreateValue();
      value->SetKey(key);
      value->AssignValue(member, nullptr);
      value->AttachToRow(row, field);
      continue;
    }
    if (!key.startsWith(QLatin1String("_f_"))) continue;
    // "_f_amount" loses its first three characters and refers to the member "amount".
    const QString name = key.mid(3);
    TDataDstAbs* value = members ? dynamic_cast<TDataDstAbs*>(members->FindExact(name)) : nullptr;
    // The extension needs a value to hang on, so one is made from the field; if no field has that
    // name, the member is skipped.
    if (!value) {
      TFieldDstAbs* field = FindField(name);
      if (!field) continue;
      value = field->GetFieldDefinition()->CreateValue();
      value->SetKey(name);
      value->AttachToRow(row, field);
    }
    member->CopyTo(value->GetOrCreateExtension(key));
  }
  // Another row already holds the key: the first one stays, this one goes.
  if (!AddRow(std::move(owned), 1)) return nullptr;
  // A source that is plain JSON has no row info to hand over. `row` can still be used here because
  // the table took it over in AddRow.
  if (auto* sourceRow = dynamic_cast<TTableRowDstAbs*>(source);
      sourceRow && sourceRow->HasRowInfo())
    sourceRow->GetRowInfo()->CopyTo(row->GetRowInfo());
  return row;
}

void TTableDst::ClearRows() {
  // An empty table returns at once, so listeners get neither TableReset nor an update bracket.
  if (GetRowCount() == 0) return;
  // Whoever shows the rows lets go of them before they are freed.
  if (TRowChangeListenerList* listeners = RowListeners())
    ForEachRowListener(listeners, [](IRowChanged* listener) { listener->TableReset(); });
  // All at once: removed one by one, every removal renumbers the rest of the key index, which
  // made a re-read of 20,000 rows take seconds.
  BeginUpdate();
  // TJsonValue::Clear frees the rows in one go; listeners got a single TableReset instead of a
  // RowRemoving for each row, and pointers to the rows are void from here on.
  try {
    TJsonValue::Clear();
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// The list does not own its listeners as far as this method is concerned: whoever registers calls
// UnregisterRowListener before going away.
void TTableDst::RegisterRowListener(IRowChanged* listener) {
  TTableState& state = State();
  if (!state.RowListeners) state.RowListeners = PMake<TRowChangeListenerList>();
  state.RowListeners->RegisterListener(listener);
}

void TTableDst::UnregisterRowListener(IRowChanged* listener) {
  if (TRowChangeListenerList* listeners = RowListeners()) listeners->UnRegisterListener(listener);
}

// Brackets may nest: SelectWhere opens one and ClearRows another inside it, so a listener can
// receive two BeginRowChange calls before the first EndRowChange.
void TTableDst::BeginUpdate() {
  if (TRowChangeListenerList* listeners = RowListeners()) listeners->NotifyBeginUpdate();
}

void TTableDst::EndUpdate() {
  if (TRowChangeListenerList* listeners = RowListeners()) listeners->NotifyEndUpdate();
}

// --- how the table is selected -----------------------------------------------------------------

void TTableDst::SetParams(const QString& userData, std::unique_ptr<TWorkContextAbs> workContext,
                          const QString& where, qint64 viewId) {
  TTableState& state = State();
  state.Fetched = true;
  state.UserData = userData;
  state.Where = where;
  state.ViewId = viewId;
  // The state exists by now, so a null context here also removes an earlier one.
  SetWorkContext(std::move(workContext));
}

// Reports just the mark left by SetParams; IsFetched asks the wider question.
bool TTableDst::IsFetchedFlag() const { return FState && FState->Fetched; }

qint64 TTableDst::GetViewId() const { return FState ? FState->ViewId : 0; }

void TTableDst::SetViewId(qint64 viewId) { State().ViewId = viewId; }

const QString& TTableDst::GetUserData() const { return FState ? FState->UserData : NoText(); }

const QString& TTableDst::GetWhereText() const { return FState ? FState->Where : NoText(); }

void TTableDst::SetWhereText(const QString& where) { State().Where = where; }

TWorkContextAbs* TTableDst::GetWorkContext() const {
  return FState ? FState->WorkContext.get() : nullptr;
}

void TTableDst::SetWorkContext(std::unique_ptr<TWorkContextAbs> workContext) {
  // Null on a table without state changes nothing, so the state is not allocated for it.
  if (!workContext && !FState) return;
  State().WorkContext = std::move(workContext);
}

const QString& TTableDst::GetContextKey() const { return FState ? FState->ContextKey : NoText(); }

void TTableDst::SetContextKeyFrom(TWorkContextAbs* workContext) {
  const QString key = WorkContextKey(workContext);
  // With a state present an empty key is stored all the same, which wipes the key of an earlier
  // context.
  if (key.isEmpty() && !FState) return;
  State().ContextKey = key;
}

bool TTableDst::IsLoaded() const { return FState && FState->Loaded; }

void TTableDst::SetLoaded(bool loaded) {
  // False is already the answer without a state, so only true is worth allocating one;
  // SetShowsDeleted and SetLayoutComponentRow follow the same rule.
  if (loaded || FState) State().Loaded = loaded;
}

bool TTableDst::ShowsDeleted() const { return FState && FState->ShowDeleted; }

void TTableDst::SetShowsDeleted(bool showDeleted) {
  if (showDeleted || FState) State().ShowDeleted = showDeleted;
}

TComponentLayoutData* TTableDst::GetLayoutComponentRow() const {
  return FState ? FState->LayoutComponentRow : nullptr;
}

void TTableDst::SetLayoutComponentRow(TComponentLayoutData* row) {
  if (row || FState) State().LayoutComponentRow = row;
}

// Passes ownership alone; FSysOption is not changed, so SetSysOption has to be called separately.
// A definition taken earlier is freed here, and nothing may still point to it.
void TTableDst::TakeDefinition(std::unique_ptr<TSysOptionDst> definition) {
  State().OwnedDefinition = std::move(definition);
}

TSysOptionDst* TTableDst::GetOwnedDefinition() const {
  return FState ? FState->OwnedDefinition.get() : nullptr;
}

// The cheap answers come first: the mark from SetParams wins, then a table held in a value says
// no. Without a descriptor there is nobody to ask, and the answer is no.
bool TTableDst::MustFetch() {
  if (IsFetchedFlag()) return true;
  if (IsHeldInValue()) return false;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return false;
  return descriptor->MustFetchTable(GetUserData(), GetWhereText(), GetViewId(), GetOptionId());
}

// A select made with a work context also counts, because its key was kept in the state.
bool TTableDst::IsFetched() { return MustFetch() || !GetContextKey().isEmpty(); }

bool TTableDst::MustFetchFor(TWorkContextAbs* workContext) {
  return MustFetch() || WorkContextAsksFreshData(workContext);
}

// The order matters: user data is stored first because MustFetchFor passes it on, and old rows go
// before the select fills the table again. Listeners see the whole exchange inside one update
// bracket.
void TTableDst::SelectWhere(const QString& userData, const QString& conditionText,
                            std::unique_ptr<TWorkContextAbs> context) {
  TTableState& state = State();
  state.UserData = userData;
  TSysOptionDst* option = FSysOption;
  BeginUpdate();
  try {
    ClearRows();
    if (MustFetchFor(context.get())) {
      // The new condition is stored on this branch alone; on the other one the select goes out
      // with the where text the table already had.
      state.Where = conditionText;
      // Saved settings replace the condition just for the option sys_filter_cond_settings, and
      // then only if they are not blank.
      const QString saved = GetSavedSettingsConditionText();
      if (option && option->GetOptionName() == QLatin1String("sys_filter_cond_settings") &&
          !saved.trimmed().isEmpty())
        state.Where = saved;
      SetContextKeyFrom(context.get());
    } else {
      state.ContextKey.clear();
    }
    // Without a definition nothing is sent: the table stays empty and Loaded becomes false.
    if (option)
      SendOptionSelect(option, state.ShowDeleted, context.get(), state.Where, state.UserData,
                       state.ViewId, this, option->IsLocalRun());
    state.Loaded = GetRowCount() > 0;
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// --- fields of the table's own -----------------------------------------------------------------

TRelatedRowList* TTableDst::GetAdditionalFields() const {
  return FState ? FState->AdditionalFields.get() : nullptr;
}

TFieldDstAbs* TTableDst::FindAdditionalField(const QString& name) const {
  TRelatedRowList* fields = GetAdditionalFields();
  return fields ? fields->FindFieldByName(name) : nullptr;
}

void TTableDst::AdoptField(std::unique_ptr<TFieldDst> field) {
  if (!field) return;
  TTableState& state = State();
  if (!state.AdditionalFields) {
    state.AdditionalFields = PMake<TRelatedRowList>();
    // Ownership is switched on before the first field goes in, so the fields are freed with the
    // list.
    state.AdditionalFields->SetOwnsObjects(true);
  }
  state.AdditionalFields->Add(std::move(field));
}

// Makes a renamed copy of `base` that the table owns. The count of earlier copies sets the id: the
// first gets -1000000, the third -999998, which keeps them apart from one another and from
// positive ids. `base` must not be null.
TFieldDst* TTableDst::MakeAdditionalField(TFieldDstAbs* base, const QString& name) {
  TRelatedRowList* fields = GetAdditionalFields();
  std::unique_ptr<TFieldDst> made =
      TFieldDst::CreateCopy(base, AdditionalFieldBase + (fields ? fields->Count() : 0), this);
  TFieldDst* field = made.get();
  field->GetFieldDefinition()->Name = name;
  AdoptField(std::move(made));
  return field;
}

// Tries the sources in a fixed order: the field id, a pivot name, the definition's fields, the
// table's own fields and last the descriptor's helper fields. It can add a field to the table, so
// it is more than a plain search.
TFieldDstAbs* TTableDst::FindField(const QString& name, qint64 fieldId) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (fieldId != 0 && descriptor) {
    if (TFieldDst* field = descriptor->GetSysField(fieldId)) {
      if (field->GetName() == name) return field;
      // A copy made by an earlier call is used again, so repeated reads do not pile up fields of
      // the same name.
      if (TFieldDstAbs* alias = FindAdditionalField(name)) return alias;
      return MakeAdditionalField(field, name);
    }
  }
  TRelatedRowList* fields = GetFields();
  if (name.startsWith(QLatin1String("_pvt"))) {
    if (TFieldDstAbs* pivot = FindAdditionalField(name)) return pivot;
    // Takes the part between the first and second colon: "_pvt3:amount:x" gives "amount". If no
    // field has that name, the search goes on below with the full name.
    const QString baseName = name.section(QLatin1Char(':'), 1, 1);
    if (TFieldDstAbs* base = fields ? fields->FindFieldByName(baseName) : nullptr)
      return MakeAdditionalField(base, name);
  }
  if (fields) {
    if (TFieldDstAbs* field = fields->FindFieldByName(name)) return field;
  }
  // Comes after the definition's fields, so a definition field hides an own field of the same
  // name.
  if (TFieldDstAbs* own = FindAdditionalField(name)) return own;
  return descriptor ? descriptor->GetHelperField(name) : nullptr;
}

// Prepares renamed fields from a parameter list, so that FindField can later find them by name
// without an id.
void TTableDst::ApplyParamFields(TJsonValue* params) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  if (!params || !descriptor) return;
  const int count = params->Count();
  for (int i = 0; i < count; ++i) {
    TJsonValue* entry = params->GetItem(i);
    if (!entry) continue;
    const qint64 fieldId = entry->GetChildInteger(QStringLiteral("id_sys_field"));
    QString name = entry->GetChildString(QStringLiteral("name"));
    // An entry may give its name under either member; "name" is preferred and "fieldname" fills in
    // when it is empty.
    if (name.isEmpty()) name = entry->GetChildString(QStringLiteral("fieldname"));
    if (fieldId == 0 || name.isEmpty()) continue;
    TFieldDst* field = descriptor->GetSysField(fieldId);
    // No copy is needed if the field is unknown, already has this name, or was copied under it
    // before.
    if (!field || field->GetName() == name || FindAdditionalField(name)) continue;
    MakeAdditionalField(field, name);
  }
}

// --- TTableList --------------------------------------------------------------------------------

TTableDst* TTableList::FindTable(qint64 optionId) const {
  // Tables without a definition report 0 as their option id, so a search for 0 would return one of
  // them by chance.
  if (optionId == 0) return nullptr;
  for (TTableDst* table : *this) {
    if (table->GetOptionId() == optionId) return table;
  }
  return nullptr;
}

// --- TTableDomainDst ---------------------------------------------------------------------------

TTableDomainDst::TTableDomainDst() { FKind = TJsonKind::jkArray; }

// Array elements have no key to take an id from, so the key is ignored and CreateRowObject numbers
// the row.
TJsonValue* TTableDomainDst::CreateChild(const QString&) {
  TTableRowDstAbs* row = nullptr;
  CreateRowObject(row);
  return row;
}

// Unlike the base method, this one also sets the table and the id, so CreateChild and other
// callers get a finished row.
void TTableDomainDst::CreateRowObject(TTableRowDstAbs*& row) {
  MakeRow<TTableDomainRowDst>(row);
  row->SetTable(this);
  // Counts before use: the first row gets 1, the second 2. These are running numbers, not server
  // ids.
  row->SetRowId(++FRowNumber);
}

// There is no key to clash with; the IndexOf test just prevents a row from being entered twice. A
// row already present is announced again.
bool TTableDomainDst::AddRow(TTableRowDstAbs* row, int changeType) {
  if (!row) return false;
  if (IndexOf(row) < 0) AddItem(row);
  row->SetTable(this);
  NotifyRowAdded(row, changeType);
  return true;
}

// The rows are not indexed by id, so they are walked one by one; the cost grows with their number.
TTableRowDstAbs* TTableDomainDst::FindRowById(qint64 id) {
  const int count = GetRowCount();
  for (int i = 0; i < count; ++i) {
    TTableRowDstAbs* row = GetRow(i);
    if (row && row->GetRowId() == id) return row;
  }
  return nullptr;
}

// --- TTableDomainRowDst ------------------------------------------------------------------------

QString TTableDomainRowDst::GetInsertJson() {
  // An empty result is replaced by "{}", so the row still counts as an object where its text is
  // put into the array.
  const QString json = GetJsonWithBefore(false, false);
  return json.isEmpty() ? QStringLiteral("{}") : json;
}

// Uses the insert form, so an update carries the same content as an insert and not a list of
// changes.
QString TTableDomainRowDst::GetUpdateJson() { return GetInsertJson(); }
