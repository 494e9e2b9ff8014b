/*
 * Makes tables for options and fills them with the server's answers. A table is bound either to
 * the descriptor's own option definition or, for a private fetch, to a copy that the table owns.
 * Plain selects read rows straight into the table. Dynamic selects go through the nested JSON
 * builders at the end, which pick up the field descriptions sent with the data and then direct the
 * rows into the same table. Those fields have to arrive before the rows, because they are applied
 * at the moment the rows member starts.
 */
#include "datamodel/TableFactory.h"

#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/JsonBuilders.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// Null until SetSystemTableRegistry is called; until then every option gets a plain TTableDst.
// Only the pointer is kept here, and replacing it frees nothing.
TTableRegistry* GRegistry = nullptr;

template <class TTable>
void RegisterTable(TTableRegistry* registry, qint64 optionId, const char* name) {
  registry->RegisterClassById(TPClass::Of<TTable>(QString::fromLatin1(name)), optionId);
}

// Gives null both when there is no descriptor yet and when the descriptor gives no definition, so
// callers need a single check.
TSysOptionDst* KnownOption(qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetSysOption(optionId) : nullptr;
}

// Judged by the kind of the domain, not by the field's name; a null field or one without a domain
// counts as not an id.
bool IsIdField(TFieldDstAbs* field) {
  TDomainDstAbs* domain = field ? field->GetDomain() : nullptr;
  return domain && domain->HasKind(dkId);
}

}  // namespace

TTableRegistry* GetSystemTableRegistry() { return GRegistry; }

void SetSystemTableRegistry(TTableRegistry* registry) { GRegistry = registry; }

void RegisterSystemTableClasses(TTableRegistry* registry) {
  if (!registry) return;
  registry->DefaultClass = TPClass::Of<TTableDst>(QStringLiteral("TTableDst"));
  RegisterTable<TSysOptionDstTable>(registry, TSysOptionDstTable::GetSysOptionTableId(),
                                    "TSysOptionDstTable");
  RegisterTable<TSysFieldDstTable>(registry, TSysOptionDstTable::GetSysFieldTableId(),
                                   "TSysFieldDstTable");
  RegisterTable<TSysActionDstTable>(registry, TSysOptionDstTable::GetSysActionTableId(),
                                    "TSysActionDstTable");
  RegisterTable<TSysMenuDstTable>(registry, TSysOptionDstTable::GetSysMenuTableId(),
                                  "TSysMenuDstTable");
  RegisterTable<TSysFormEditDstTable>(registry, TSysOptionDstTable::GetSysFormEditTableId(),
                                      "TSysFormEditDstTable");
  RegisterTable<TSysBrowseDstTable>(registry, TSysOptionDstTable::GetSysBrowseTableId(),
                                    "TSysBrowseDstTable");
  RegisterTable<TSysReportDstTable>(registry, TSysOptionDstTable::GetSysReportTableId(),
                                    "TSysReportDstTable");
  RegisterTable<TSysConfigTable>(registry, TSysOptionDstTable::GetSysParamTableId(),
                                 "TSysConfigTable");
  RegisterTable<TSysScriptDstTable>(registry, TSysOptionDstTable::GetSysScriptTableId(),
                                    "TSysScriptDstTable");
  RegisterTable<TSysViewTable>(registry, TSysOptionDstTable::GetSysViewTableId(), "TSysViewTable");
  RegisterTable<TSysFilterCondTable>(registry, TSysOptionDstTable::GetSysFilterCondTableId(),
                                     "TSysFilterCondTable");
  RegisterTable<TSysMenuPackDstTable>(registry, TSysOptionDstTable::GetSysMenuPackTableId(),
                                      "TSysMenuPackDstTable");
  RegisterTable<TSysProfileTable>(registry, TSysOptionDstTable::GetSysProfileTableId(),
                                  "TSysProfileTable");
  RegisterTable<TSysWorkStationTable>(registry, TSysOptionDstTable::GetSysWorkStationTableId(),
                                      "TSysWorkStationTable");
  RegisterTable<TSysFileExportTable>(registry, TSysOptionDstTable::GetSysFileExportTableId(),
                                     "TSysFileExportTable");
  RegisterTable<TLiveSysSystemStatusTable>(
      registry, TSysOptionDstTable::GetLiveSystemStatusTableId(), "TLiveSysSystemStatusTable");
  RegisterTable<TSysFileImportTable>(registry, TSysOptionDstTable::GetSysFileImportTableId(),
                                     "TSysFileImportTable");
  RegisterTable<TSysExternalQueryDstTable>(
      registry, TSysOptionDstTable::GetSysExternalQueryTableId(), "TSysExternalQueryDstTable");
}

// --- TTableFactory -----------------------------------------------------------------------------

std::unique_ptr<TTableDst> TTableFactory::CreateTableOf(qint64 optionId) {
  // A registry that gives no table for the id falls through to the plain table, so the result does
  // not depend on the option being registered.
  if (GRegistry) {
    if (std::unique_ptr<TTableDst> table = GRegistry->CreateTypedById(optionId)) return table;
  }
  return PMake<TTableDst>();
}

// The table points at the descriptor's definition without owning it, so that definition must
// outlive the table. Null means the option is unknown.
std::unique_ptr<TTableDst> TTableFactory::CreateBoundTable(qint64 optionId) {
  TSysOptionDst* option = KnownOption(optionId);
  if (!option) return nullptr;
  std::unique_ptr<TTableDst> table = CreateTableOf(optionId);
  table->SetSysOption(option);
  return table;
}

std::unique_ptr<TTableDst> TTableFactory::CreateTableWhere(const QString& where, bool showDeleted,
                                                           qint64 optionId) {
  std::unique_ptr<TTableDst> table = CreateBoundTable(optionId);
  if (!table) return nullptr;
  table->SetShowsDeleted(showDeleted);
  table->SetWhereText(where);
  // Sent without work context or user data, with view 0 and the local-run argument fixed at false,
  // whatever the option itself says.
  SendOptionSelect(table->GetSysOption(), showDeleted, nullptr, where, QString(), 0, table.get(),
                   false);
  // Judged by the rows alone: a select that succeeds with no rows leaves the table marked as not
  // loaded.
  table->SetLoaded(table->GetRowCount() > 0);
  return table;
}

std::unique_ptr<TTableDst> TTableFactory::CreateLoadedTable(TWorkContextAbs* workContext,
                                                            TJsonValue* params, qint64 viewId,
                                                            qint64 optionId) {
  std::unique_ptr<TTableDst> table = CreateBoundTable(optionId);
  if (!table) return nullptr;
  table->SetViewId(viewId);
  // Has to precede the select, so that columns requested under another name find their alias when
  // the rows are read. The params serve only this purpose here and are not passed on to the
  // select.
  table->ApplyParamFields(params);
  TSysOptionDst* option = table->GetSysOption();
  SendOptionSelect(option, false, workContext, QString(), QString(), viewId, table.get(),
                   option->IsLocalRun());
  table->SetLoaded(table->GetRowCount() > 0);
  return table;
}

// The table gets its own copy of the definition, so fields that come with a dynamic answer can be
// added to it without changing the definition other tables share. The table also takes over the
// work context.
std::unique_ptr<TTableDst> TTableFactory::FetchTable(const QString& userData, const QString& where,
                                                     std::unique_ptr<TWorkContextAbs> workContext,
                                                     qint64 viewId, qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = KnownOption(optionId);
  if (!option) return nullptr;

  std::unique_ptr<TSysOptionDst> definition = PMake<TSysOptionDst>();
  // Makes the list free the copied fields. It also decides where ApplyFields puts new ones: an
  // owning list takes them itself, otherwise the table adopts them.
  definition->GetFieldList()->SetOwnsObjects(true);
  definition->SetTable(descriptor->GetOptionTable());
  CopyOptionDefinition(option, definition.get());
  CopyFieldDefinitions(option, definition.get());
  std::unique_ptr<TTableDst> table = CreateTableOf(optionId);
  // Taken before the move below empties the pointer. It stays usable for the selects because the
  // table now holds the context.
  TWorkContextAbs* context = workContext.get();
  table->SetParams(userData, std::move(workContext), where, viewId);
  table->TakeDefinition(std::move(definition));
  table->SetSysOption(table->GetOwnedDefinition());
  TPortSender* link = SelectLink(option->IsLocalRun());
  // A dynamic answer wraps its rows in "tables" together with field descriptions, so it needs a
  // builder around the table; any other answer is read by the table directly.
  if (descriptor->IsDynamicData(nullptr, context, viewId, optionId)) {
    std::unique_ptr<TDynamicDataBuilder> builder = PMake<TDynamicDataBuilder>(table.get());
    TOptionOrderInfo info(option);
    link->SendOrderAndWait(
        TSelectFromOrder::CreateForOption(info, false, context, where, userData, viewId),
        builder.get(), true);
  } else {
    SendOptionSelect(option, false, context, where, userData, viewId, table.get(),
                     option->IsLocalRun());
  }
  if (context) table->SetContextKeyFrom(context);
  table->SetLoaded(table->GetRowCount() > 0);
  return table;
}

// Existing rows are not cleared here and the loaded flag is left as it was; both are up to the
// caller. The work context stays the caller's, and without one the old context key remains.
void TTableFactory::RefetchDynamicTable(TTableDst* table, const QString& userData,
                                        TWorkContextAbs* workContext, const QString& where) {
  if (!table || !table->GetSysOption()) return;
  std::unique_ptr<TDynamicDataBuilder> builder = PMake<TDynamicDataBuilder>(table);
  table->BeginUpdate();
  try {
    TOptionOrderInfo info(table->GetSysOption());
    SelectLink(false)->SendOrderAndWait(
        TSelectFromOrder::CreateForOption(info, false, workContext, where, userData,
                                          table->GetViewId()),
        builder.get(), true);
  } catch (...) {
    // Closes the update begun above on failure too, so that begin and end stay paired for the
    // listeners; the error still reaches the caller.
    table->EndUpdate();
    throw;
  }
  table->EndUpdate();
  if (workContext) table->SetContextKeyFrom(workContext);
}

void TTableFactory::CopyOptionDefinition(TSysOptionDst* source, TSysOptionDst* target) {
  if (!source || !target) return;
  // Member by member: a member the target already has (its id) keeps its own value.
  const int count = source->Count();
  for (int i = 0; i < count; ++i) {
    TJsonValue* member = source->GetItem(i);
    if (!member) continue;
    TJsonObject* members = target->FindObject();
    // The member object is looked up anew on each pass, since it may not exist until the first
    // child has been added.
    if (members && members->FindExact(member->GetKey())) continue;
    TJsonValue* copy = target->NewChild(member->GetKey());
    if (!copy) continue;
    // A child that already has a parent belongs to that parent, so it is neither added again nor
    // deleted. One that could not be added has no owner and is freed here.
    if (copy->HasParent() || !target->AddChild(copy)) {
      if (!copy->HasParent()) delete copy;
      continue;
    }
    member->CopyTo(copy);
  }
  // Set separately because the loop skips an id member the target already holds.
  target->SetRowId(source->GetRowId());
}

// Each copy keeps the row id and table of its source field. Id fields are left out even when the
// target has no field of that name.
void TTableFactory::CopyFieldDefinitions(TSysOptionDst* source, TSysOptionDst* target) {
  if (!source || !target) return;
  for (TFieldDstAbs* field : *source->GetFieldList()) {
    if (IsIdField(field)) continue;
    // The target's built-in fields stand for the source's.
    if (target->GetFieldList()->FindFieldByName(field->GetName())) continue;
    std::unique_ptr<TFieldDst> copy =
        TFieldDst::CreateCopy(field, field->GetRowId(), field->GetTable());
    // The system mark is carried over by hand, and only TFieldDst has it.
    if (auto* fieldDst = dynamic_cast<TFieldDst*>(field))
      copy->SetSystemField(fieldDst->IsSystemField());
    // A target whose list only refers to its fields (the dictionary's own) keeps them for good.
    target->GetFieldList()->Add(copy.release());
  }
}

// --- dynamic answers ---------------------------------------------------------------------------

TDynamicFieldJsonArray::TDynamicFieldJsonArray() {
  FKind = TJsonKind::jkArray;
  // The array does not free its fields, because they are later handed to a definition or a table.
  // Whoever empties it must collect them first, as TakeFields does.
  SetNotOwner(true);
}

TJsonValue* TDynamicFieldJsonArray::CreateChild(const QString&) {
  auto* field = PNew<TFieldDst>();
  field->SetDynamic(true);
  return field;
}

TDynamicTableBuilder::TDynamicTableBuilder(TTableDst* target) : FTable(target) {}

// Without a target the builder makes a table and definition of its own, so the answer can still be
// read through; both are freed with the builder. With a target it uses that table's definition,
// which may be null.
void TDynamicTableBuilder::AfterConstruction() {
  TJsonValue::AfterConstruction();
  if (!FTable) {
    FOwnDefinition = PMake<TSysOptionDst>();
    FOwnDefinition->GetFieldList()->SetOwnsObjects(true);
    FOwnTable = PMake<TTableDst>();
    FOwnTable->SetSysOption(FOwnDefinition.get());
    FTable = FOwnTable.get();
    FDefinition = FOwnDefinition.get();
  } else {
    FDefinition = FTable->GetSysOption();
  }
}

TDynamicTableBuilder::~TDynamicTableBuilder() {
  // Fields never handed to a definition go with the list; the table before its definition.
  TakeFields();
  FOwnTable.reset();
  FOwnDefinition.reset();
}

// Passes ownership to the caller and leaves the array empty, so a second call, such as the one in
// the destructor after ApplyFields, returns nothing and frees nothing twice.
std::vector<std::unique_ptr<TFieldDst>> TDynamicTableBuilder::TakeFields() {
  std::vector<std::unique_ptr<TFieldDst>> fields;
  if (!FFields) return fields;
  QList<TFieldDst*> found;
  for (int i = 0; i < FFields->Count(); ++i) {
    if (auto* field = dynamic_cast<TFieldDst*>(FFields->GetItem(i))) found.append(field);
  }
  // The array lets go of them first: it does not own them.
  FFields->Clear();
  for (TFieldDst* field : found) fields.emplace_back(field);
  return fields;
}

// "sys_field" must come before "rows": fields read after the rows have started are not applied and
// are freed with the builder. A repeated "sys_field" is read as an ordinary member.
TJsonValue* TDynamicTableBuilder::CreateChild(const QString& key) {
  if (key == QLatin1String("sys_field") && !FFields) {
    FFields = PNew<TDynamicFieldJsonArray>();
    return FFields;
  }
  if (key == QLatin1String("rows")) {
    ApplyFields();
    // The table belongs to the caller or to FOwnTable, so it must not become a child that the
    // builder would free as well.
    FTable->SetDontAddToParent(true);
    return FTable;
  }
  return TJsonValue::CreateChild(key);
}

void TDynamicTableBuilder::ApplyFields() {
  for (std::unique_ptr<TFieldDst>& field : TakeFields()) {
    // Takes only fields whose name is still unknown. With "name" already in the definition, an
    // answer describing an id field, "name" and "total" adds just "total". The check runs again
    // for each field, so the second of two equal names is dropped too. Fields not wanted are freed
    // with the temporary list.
    const bool wanted = !IsIdField(field.get()) && FDefinition &&
                        !FDefinition->GetFieldList()->FindFieldByName(field->GetName()) &&
                        !(FTable->GetAdditionalFields() &&
                          FTable->GetAdditionalFields()->FindFieldByName(field->GetName()));
    if (!wanted) continue;
    field->ResolveLookupOption();
    field->SetTable(FTable);
    // A list that only refers to its fields would never free this one, and its definition may be
    // shared by other tables, so there the table keeps the field and it goes when the table does.
    if (FDefinition->GetFieldList()->OwnsObjects())
      FDefinition->GetFieldList()->Add(std::move(field));
    else
      FTable->AdoptField(std::move(field));
  }
}

// Only the first table of the answer fills the target. With three tables Count() is 0, 1 and 2 as
// they are made, so the second and third get null and read into tables of their own that are then
// discarded.
TJsonValue* TDynamicTableBuilderArray::CreateChild(const QString&) {
  return PNew<TDynamicTableBuilder>(Count() == 0 ? FTarget : nullptr);
}

// The first "tables" member gets the typed array that carries the target down; other members, and
// a repeated "tables", are read as plain JSON.
TJsonValue* TDynamicDataBuilder::CreateChild(const QString& key) {
  if (key == QLatin1String("tables") && !FTables) {
    FTables = PNew<TDynamicTableBuilderArray>(FTarget);
    return FTables;
  }
  return TJsonValue::CreateChild(key);
}
