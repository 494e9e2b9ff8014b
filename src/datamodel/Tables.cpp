/*
 * Remembers how a table was selected so that it can read its rows again, and turns column names
 * into field objects. SelectWhere empties the table, settles the where text and context key, then
 * has the option definition send the select. Field lookups end in one list of fields the table
 * made or adopted, which the rows may point to, so rows are freed before that list. The rest
 * covers tables held inside a value, whose rows are numbered as they are made, and a depth-limited
 * walk over reference fields that lists the paths to a target option.
 */
#include "datamodel/Tables.h"

#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonBuilders.h"

namespace {

// Fields a table makes for itself are numbered from -1,000,000 up.
constexpr qint64 AdditionalFieldBase = -1000000;

TSysOptionDst* OptionOf(TTableDst* table) { return table ? table->GetSysOption() : nullptr; }


}  // namespace

// --- TTableSelectState -------------------------------------------------------------------------

TTableSelectState::~TTableSelectState() { ReleaseState(); }

void TTableSelectState::ReleaseState() {
  // Both the wrapper's destructor and this class's own destructor get here; the second call must
  // find nothing left to do.
  if (FReleased) return;
  FReleased = true;
  // Rows refer to the fields below: they go first, without telling anybody.
  FTable->TJsonValue::Clear();
  if (FOwnedDefinition) {
    // While the database is closing the definition is not deleted here; only the pointer is
    // dropped.
    if (!IsDataBaseClosing()) delete FOwnedDefinition;
    FOwnedDefinition = nullptr;
  }
  FreeAndNil(FAdditionalFields);
  FreeAndNil(FWorkContext);
}

void TTableSelectState::SetParams(const QString& userData, TWorkContextAbs* workContext, const QString& where,
                                  qint64 viewId) {
  // From here on MustFetch answers true without asking the descriptor.
  FFetched = true;
  FUserData = userData;
  FWhere = where;
  FViewId = viewId;
  SetWorkContext(workContext);
}

void TTableSelectState::SetWorkContext(TWorkContextAbs* workContext) {
  // Handing in the context already held must change nothing: the delete below would free it and
  // leave the member pointing at freed memory.
  if (workContext == FWorkContext) return;
  delete FWorkContext;
  FWorkContext = workContext;
}

void TTableSelectState::SetContextKeyFrom(TWorkContextAbs* workContext) {
  FContextKey = WorkContextKey(workContext);
}

// Without the private-fetch flag the descriptor decides from the user data, where text, view and
// option id (0 when the table has no option). With no descriptor the answer is false.
bool TTableSelectState::MustFetch() {
  if (FFetched) return true;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return false;
  TSysOptionDst* option = OptionOf(FTable);
  return descriptor->MustFetchTable(FUserData, FWhere, FViewId, option ? option->GetRowId() : 0);
}

bool TTableSelectState::IsFetched() { return MustFetch() || !FContextKey.isEmpty(); }

bool TTableSelectState::MustFetchFor(TWorkContextAbs* workContext) {
  return MustFetch() || WorkContextAsksFreshData(workContext);
}

void TTableSelectState::SelectWhere(const QString& userData, const QString& conditionText,
                                    TWorkContextAbs* workContext) {
  // Owned from the first line, so the context is freed on every way out, including an exception.
  // It is not stored in FWorkContext.
  std::unique_ptr<TWorkContextAbs> context(workContext);
  // Set before MustFetchFor below, which may pass the user data to the descriptor. FWhere still
  // holds the previous text at that point, so the decision is made on the old condition.
  FUserData = userData;
  TSysOptionDst* option = OptionOf(FTable);
  FTable->BeginUpdate();
  try {
    // Old rows go first, so the row count taken after the select tells only what this select
    // brought.
    FTable->ClearRows();
    if (MustFetchFor(context.get())) {
      FWhere = conditionText;
      const QString saved = GetSavedSettingsConditionText();
      if (option && option->GetOptionName() == QLatin1String("sys_filter_cond_settings") && !saved.trimmed().isEmpty())
        FWhere = saved;
      SetContextKeyFrom(context.get());
    } else {
      // Nothing narrows these rows, so a key left from an earlier select must not make IsFetched
      // answer true. The given condition text is not used on this path; the stored where text is
      // sent.
      FContextKey.clear();
    }
    if (option) SendOptionSelect(option, FShowDeleted, context.get(), FWhere, FUserData, FViewId, FTable, option->IsLocalRun());
    FLoaded = FTable->GetRowCount() > 0;
  } catch (...) {
    // Every BeginUpdate needs its EndUpdate, on failure too; the error then goes on to the caller.
    FTable->EndUpdate();
    throw;
  }
  FTable->EndUpdate();
}

// Each source member takes one of three ways: a value with its own definition is copied with it, a
// name known to the table gets a value of that field, and an "_f_" member becomes an extension.
// Other members are dropped. Returns nullptr when AddRow refuses the filled row; a null source
// gives a row without values.
TTableRowDstAbs* TTableSelectState::AddRowFromJson(TJsonValue* source) {
  TTableRowDstAbs* row = nullptr;
  FTable->CreateRowObject(row);
  row->SetTable(FTable);
  if (!source) {
    FTable->AddRow(row, 1);
    return row;
  }
  // The row is keyed by its id: take it before the id member would be skipped as present.
  if (TJsonValue* id = source->FindChild(QStringLiteral("id"))) row->SetRowId(id->GetInteger());
  try {
    const int count = source->Count();
    for (int i = 0; i < count; ++i) {
      TJsonValue* member = source->GetItem(i);
      if (!member) continue;
      const QString& key = member->GetKey();
      // Asked for again on each pass, because values attached below change what the row holds, and
      // there may be no member list at first.
      TJsonObject* members = row->FindObject();
      // A name the row already holds keeps its first value.
      if (members && members->FindExact(key)) continue;
      auto* fieldValue = dynamic_cast<TDataDstAbs*>(member);
      if (fieldValue && fieldValue->GetDefinition()) {
        TDataDstAbs* value = fieldValue->GetDefinition()->CreateValue();
        value->SetKey(key);
        value->AttachToRow(row, fieldValue->GetField());
        value->AssignValue(member, fieldValue->GetDefinition());
        continue;
      }
      if (TFieldDstAbs* field = FTable->FindField(key)) {
        TDataDstAbs* value = field->GetFieldDefinition()->CreateValue();
        value->SetKey(key);
        value->AssignValue(member, nullptr);
        value->AttachToRow(row, field);
        continue;
      }
      if (!key.startsWith(QLatin1String("_f_"))) continue;
      // For "_f_price" the name is "price": the value "price" is found or made, and the member is
      // copied into its extension under the full key "_f_price".
      const QString name = key.mid(3);
      TDataDstAbs* value = members ? dynamic_cast<TDataDstAbs*>(members->FindExact(name)) : nullptr;
      if (!value) {
        TFieldDstAbs* field = FTable->FindField(name);
        if (!field) continue;
        value = field->GetFieldDefinition()->CreateValue();
        value->SetKey(name);
        value->AttachToRow(row, field);
      }
      member->CopyTo(value->GetOrCreateExtension(key));
    }
  } catch (...) {
    // The row is not in the table yet, so nothing else would free it.
    delete row;
    throw;
  }
  if (!FTable->AddRow(row, 1)) {
    // Another row already holds the key; the first one stays.
    delete row;
    return nullptr;
  }
  // Only a source that is itself a table row can carry row information; plain JSON has none to
  // copy.
  if (auto* sourceRow = dynamic_cast<TTableRowDstAbs*>(source); sourceRow && sourceRow->HasRowInfo())
    sourceRow->GetRowInfo()->CopyTo(row->GetRowInfo());
  return row;
}

TFieldDstAbs* TTableSelectState::FindAdditionalField(const QString& name) const {
  return FAdditionalFields ? FAdditionalFields->FindFieldByName(name) : nullptr;
}

void TTableSelectState::AdoptField(TFieldDst* field) {
  if (!field) return;
  if (!FAdditionalFields) {
    FAdditionalFields = PNew<TRelatedRowList>();
    FAdditionalFields->SetOwnsObjects(true);
  }
  // The list owns its fields, so the caller must not free the field after handing it over.
  FAdditionalFields->Add(field);
}

TFieldDst* TTableSelectState::MakeAdditionalField(TFieldDstAbs* base, const QString& name) {
  if (!FAdditionalFields) {
    FAdditionalFields = PNew<TRelatedRowList>();
    FAdditionalFields->SetOwnsObjects(true);
  }
  auto* field = PNew<TFieldDst>();
  // The first field gets -1000000, the next -999999. Adopted fields count too, so the number moves
  // on past them.
  field->SetRowId(AdditionalFieldBase + FAdditionalFields->Count());
  field->SetOptionId(base->GetOptionId());
  field->SetTable(FTable);
  TDataDefinition* definition = field->GetFieldDefinition();
  base->GetFieldDefinition()->CopyTo(definition);
  // Set after the copy, so that the field row, option and name are the new field's own whatever
  // the copy brought over.
  definition->FieldRow = field;
  definition->OptionId = base->GetOptionId();
  definition->Name = name;
  FAdditionalFields->Add(field);
  return field;
}

// The order matters: a known field id wins over any name search. Without one, pivot names come
// next, then the table's fields, its own additional fields and last the descriptor's helper
// fields.
TFieldDstAbs* TTableSelectState::FindFieldFor(const QString& name, qint64 fieldId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (fieldId != 0 && descriptor) {
    if (TFieldDst* field = descriptor->GetSysField(fieldId)) {
      if (field->GetName() == name) return field;
      // An alias made earlier is reused, so asking again for the same name does not add another
      // field.
      if (TFieldDstAbs* alias = FindAdditionalField(name)) return alias;
      return MakeAdditionalField(field, name);
    }
  }
  TRelatedRowList* fields = FTable->GetFields();
  if (name.startsWith(QLatin1String("_pvt"))) {
    if (TFieldDstAbs* pivot = FindAdditionalField(name)) return pivot;
    // The base column stands between the first and second colon: "_pvt1:amount:x" gives "amount".
    // If the table has no such field, the search goes on with the whole name.
    const QString baseName = name.section(QLatin1Char(':'), 1, 1);
    if (TFieldDstAbs* base = fields ? fields->FindFieldByName(baseName) : nullptr) return MakeAdditionalField(base, name);
  }
  if (fields) {
    if (TFieldDstAbs* field = fields->FindFieldByName(name)) return field;
  }
  if (TFieldDstAbs* own = FindAdditionalField(name)) return own;
  return descriptor ? descriptor->GetHelperField(name) : nullptr;
}

void TTableSelectState::ApplyParamFields(TJsonValue* params) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!params || !descriptor) return;
  const int count = params->Count();
  for (int i = 0; i < count; ++i) {
    TJsonValue* entry = params->GetItem(i);
    if (!entry) continue;
    const qint64 fieldId = entry->GetChildInteger(QStringLiteral("id_sys_field"));
    QString name = entry->GetChildString(QStringLiteral("name"));
    if (name.isEmpty()) name = entry->GetChildString(QStringLiteral("fieldname"));
    if (fieldId == 0 || name.isEmpty()) continue;
    TFieldDst* field = descriptor->GetSysField(fieldId);
    // Needs no alias when the names agree or one exists already, so applying the same params twice
    // adds nothing.
    if (!field || field->GetName() == name || FindAdditionalField(name)) continue;
    MakeAdditionalField(field, name);
  }
}

// The wrapper calls this before the base class removes the row, while the row can still be used to
// find its counterpart.
void TTableSelectState::MirrorRemoval(TTableRowDstAbs* row, bool keepKept) {
  if (keepKept || !row) return;
  if (!IsFetched()) return;
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance()) descriptor->RemoveRowFromKeptTable(FTable, row);
}

// A null table gives nullptr here, and so view 0 in TableViewId.
TTableSelectState* SelectStateOf(TTableDstAbs* table) { return dynamic_cast<TTableSelectState*>(table); }

qint64 TableViewId(TTableDstAbs* table) {
  TTableSelectState* state = SelectStateOf(table);
  return state ? state->GetViewId() : 0;
}

// --- TTableDomainDst ---------------------------------------------------------------------------

TTableDomainDst::TTableDomainDst() { FKind = jkArray; }

TJsonValue* TTableDomainDst::CreateChild(const QString&) {
  TTableRowDstAbs* row = nullptr;
  CreateRowObject(row);
  return row;
}

// Makes a row only when none is passed in, so callers must initialise the pointer. A number is
// spent either way: if row 2 is made and then dropped, the next one is 3.
void TTableDomainDst::CreateRowObject(TTableRowDstAbs*& row) {
  if (!row) row = PNew<TTableDomainRowDst>();
  row->SetTable(this);
  row->SetRowId(++FRowNumber);
}

bool TTableDomainDst::AddRow(TTableRowDstAbs* row, int changeType) {
  if (!row) return false;
  // A row already in the array is not appended twice, and the call still succeeds; only a null row
  // gives false.
  if (IndexOf(row) < 0) AddItem(row);
  row->SetTable(this);
  // TTableDst keeps its row listeners to itself: an addition to an array table is not announced.
  (void)changeType;
  return true;
}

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
  const QString json = GetJsonWithBefore(false, false);
  // An empty text is not valid JSON, so an empty object stands in for it.
  return json.isEmpty() ? QStringLiteral("{}") : json;
}

QString TTableDomainRowDst::GetUpdateJson() { return GetInsertJson(); }

// --- row-access paths --------------------------------------------------------------------------

namespace {

// Compares whole names: "id_user" is not found in the path "id_user_group.id_owner".
bool PathHasName(const QString& path, const QString& name) {
  return path.split(QLatin1Char('.')).contains(name);
}

// Depth is the number of names the path has once this level's field is added, so level 3 may still
// reach the target but goes no deeper. Paths are found depth first, in field order.
void WalkAccessPaths(TSysOptionDst* option, qint64 target, const QString& path, int depth, QStringList& found) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!option || !descriptor || depth > 3) return;
  for (TFieldDstAbs* field : *option->GetFieldList()) {
    TDomainDstAbs* domain = field->GetDomain();
    if (!domain || !domain->HasKind(dkForeignKey) || domain->HasKind(dkConstList)) continue;
    const QString& name = field->GetName();
    // Keeps a field that refers to its own option from being followed again under the same name.
    if (!path.isEmpty() && PathHasName(path, name)) continue;
    const QString next = path.isEmpty() ? name : path + QLatin1Char('.') + name;
    const qint64 lookup = field->GetLookupOptionId();
    if (lookup == target) {
      // The branch ends at the target; paths leading through it and back are not looked for.
      found.append(next);
    } else if (depth < 3) {
      WalkAccessPaths(descriptor->GetSysOption(lookup), target, next, depth + 1, found);
    }
  }
}

}  // namespace

// If field a refers to the target and field b to an option whose field c does, the result is
// "a;b.c". Without a path it is empty.
QString BuildRowAccessPaths(TSysOptionDst* option, qint64 targetOptionId) {
  QStringList found;
  WalkAccessPaths(option, targetOptionId, QString(), 1, found);
  return found.join(QLatin1Char(';'));
}
