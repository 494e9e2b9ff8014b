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

TTableRegistry* GRegistry = nullptr;

template <class TTable>
void RegisterTable(TTableRegistry* registry, qint64 optionId, const char* name) {
  registry->RegisterClassById(TPClass::Of<TTable>(QString::fromLatin1(name)), optionId);
}

TSysOptionDst* KnownOption(qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetSysOption(optionId) : nullptr;
}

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

TTableDst* TTableFactory::CreateTableOf(qint64 optionId) {
  if (GRegistry) {
    if (TTableDst* table = GRegistry->CreateTypedById(optionId)) return table;
  }
  return PNew<TTableDst>();
}

TTableDst* TTableFactory::CreateBoundTable(qint64 optionId) {
  TSysOptionDst* option = KnownOption(optionId);
  if (!option) return nullptr;
  TTableDst* table = CreateTableOf(optionId);
  table->SetSysOption(option);
  return table;
}

TTableDst* TTableFactory::CreateTableWhere(const QString& where, bool showDeleted,
                                           qint64 optionId) {
  std::unique_ptr<TTableDst> table(CreateBoundTable(optionId));
  if (!table) return nullptr;
  table->SetShowsDeleted(showDeleted);
  table->SetWhereText(where);
  SendOptionSelect(table->GetSysOption(), showDeleted, nullptr, where, QString(), 0, table.get(),
                   false);
  table->SetLoaded(table->GetRowCount() > 0);
  return table.release();
}

TTableDst* TTableFactory::CreateLoadedTable(TWorkContextAbs* workContext, TJsonValue* params,
                                            qint64 viewId, qint64 optionId) {
  std::unique_ptr<TTableDst> table(CreateBoundTable(optionId));
  if (!table) return nullptr;
  table->SetViewId(viewId);
  table->ApplyParamFields(params);
  TSysOptionDst* option = table->GetSysOption();
  SendOptionSelect(option, false, workContext, QString(), QString(), viewId, table.get(),
                   option->IsLocalRun());
  table->SetLoaded(table->GetRowCount() > 0);
  return table.release();
}

TTableDst* TTableFactory::FetchTable(const QString& userData, const QString& where,
                                     TWorkContextAbs* workContext, qint64 viewId, qint64 optionId) {
  std::unique_ptr<TWorkContextAbs> context(workContext);
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = KnownOption(optionId);
  if (!option) return nullptr;

  std::unique_ptr<TSysOptionDst> definition(PNew<TSysOptionDst>());
  definition->GetFieldList()->SetOwnsObjects(true);
  definition->SetTable(descriptor->GetOptionTable());
  CopyOptionDefinition(option, definition.get());
  CopyFieldDefinitions(option, definition.get());
  std::unique_ptr<TTableDst> table(CreateTableOf(optionId));
  TWorkContextAbs* kept = context.release();
  table->SetParams(userData, kept, where, viewId);
  table->TakeDefinition(definition.release());
  table->SetSysOption(table->GetOwnedDefinition());
  TPortSender* link = SelectLink(option->IsLocalRun());
  if (descriptor->IsDynamicData(nullptr, kept, viewId, optionId)) {
    std::unique_ptr<TDynamicDataBuilder> builder(PNew<TDynamicDataBuilder>(table.get()));
    TOptionOrderInfo info(option);
    link->SendOrderAndWait(
        TSelectFromOrder::CreateForOption(info, false, kept, where, userData, viewId),
        builder.get(), true);
  } else {
    SendOptionSelect(option, false, kept, where, userData, viewId, table.get(),
                     option->IsLocalRun());
  }
  if (kept) table->SetContextKeyFrom(kept);
  table->SetLoaded(table->GetRowCount() > 0);
  return table.release();
}

void TTableFactory::RefetchDynamicTable(TTableDst* table, const QString& userData,
                                        TWorkContextAbs* workContext, const QString& where) {
  if (!table || !table->GetSysOption()) return;
  std::unique_ptr<TDynamicDataBuilder> builder(PNew<TDynamicDataBuilder>(table));
  table->BeginUpdate();
  try {
    TOptionOrderInfo info(table->GetSysOption());
    SelectLink(false)->SendOrderAndWait(
        TSelectFromOrder::CreateForOption(info, false, workContext, where, userData,
                                          table->GetViewId()),
        builder.get(), true);
  } catch (...) {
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
    if (members && members->FindExact(member->GetKey())) continue;
    TJsonValue* copy = target->NewChild(member->GetKey());
    if (!copy) continue;
    if (copy->HasParent() || !target->AddChild(copy)) {
      if (!copy->HasParent()) delete copy;
      continue;
    }
    member->CopyTo(copy);
  }
  target->SetRowId(source->GetRowId());
}

void TTableFactory::CopyFieldDefinitions(TSysOptionDst* source, TSysOptionDst* target) {
  if (!source || !target) return;
  for (TFieldDstAbs* field : *source->GetFieldList()) {
    if (IsIdField(field)) continue;
    // The target's built-in fields stand for the source's.
    if (target->GetFieldList()->FindFieldByName(field->GetName())) continue;
    TFieldDst* copy = TFieldDst::CreateCopy(field, field->GetRowId(), field->GetTable());
    if (auto* fieldDst = dynamic_cast<TFieldDst*>(field))
      copy->SetSystemField(fieldDst->IsSystemField());
    target->GetFieldList()->Add(copy);
  }
}

// --- dynamic answers ---------------------------------------------------------------------------

TDynamicFieldJsonArray::TDynamicFieldJsonArray() {
  FKind = jkArray;
  SetNotOwner(true);
}

TJsonValue* TDynamicFieldJsonArray::CreateChild(const QString&) {
  auto* field = PNew<TFieldDst>();
  field->SetDynamic(true);
  return field;
}

void TDynamicTableBuilder::AfterConstruction() {
  TJsonValue::AfterConstruction();
  if (FOwnsTable) {
    FDefinition = PNew<TSysOptionDst>();
    FDefinition->GetFieldList()->SetOwnsObjects(true);
    FTable = PNew<TTableDst>();
    FTable->SetSysOption(FDefinition);
  } else {
    FDefinition = FTable->GetSysOption();
  }
}

TDynamicTableBuilder::~TDynamicTableBuilder() {
  // Fields never handed to a definition.
  qDeleteAll(TakeFields());
  if (FOwnsTable) {
    delete FTable;
    delete FDefinition;
  }
}

QList<TFieldDst*> TDynamicTableBuilder::TakeFields() {
  QList<TFieldDst*> fields;
  if (!FFields) return fields;
  for (int i = 0; i < FFields->Count(); ++i) {
    if (auto* field = dynamic_cast<TFieldDst*>(FFields->GetItem(i))) fields.append(field);
  }
  // The array lets go of them first: it does not own them.
  FFields->Clear();
  return fields;
}

TJsonValue* TDynamicTableBuilder::CreateChild(const QString& key) {
  if (key == QLatin1String("sys_field") && !FFields) {
    FFields = PNew<TDynamicFieldJsonArray>();
    return FFields;
  }
  if (key == QLatin1String("rows")) {
    ApplyFields();
    FTable->SetDontAddToParent(true);
    return FTable;
  }
  return TJsonValue::CreateChild(key);
}

void TDynamicTableBuilder::ApplyFields() {
  for (TFieldDst* field : TakeFields()) {
    const bool wanted = !IsIdField(field) && FDefinition &&
                        !FDefinition->GetFieldList()->FindFieldByName(field->GetName()) &&
                        !(FTable->GetAdditionalFields() &&
                          FTable->GetAdditionalFields()->FindFieldByName(field->GetName()));
    if (!wanted) {
      delete field;
      continue;
    }
    field->ResolveLookupOption();
    field->SetTable(FTable);
    if (FDefinition->GetFieldList()->OwnsObjects())
      FDefinition->GetFieldList()->Add(field);
    else
      FTable->AdoptField(field);
  }
}

TJsonValue* TDynamicTableBuilderArray::CreateChild(const QString&) {
  return PNew<TDynamicTableBuilder>(Count() == 0 ? FTarget : nullptr);
}

TJsonValue* TDynamicDataBuilder::CreateChild(const QString& key) {
  if (key == QLatin1String("tables") && !FTables) {
    FTables = PNew<TDynamicTableBuilderArray>(FTarget);
    return FTables;
  }
  return TJsonValue::CreateChild(key);
}
