#include "options/TableValueManagers.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/SysTables.h"
#include "editing/DataModel.h"

TTableDomainOptionManager* TTableDomainOptionManager::ForTableValue(TTableData* value,
                                                                    TCacheLayoutTable* cache,
                                                                    TDataDefinition* definition) {
  if (!value) return nullptr;
  if (auto* kept = dynamic_cast<TTableDomainOptionManager*>(value->GetManager())) return kept;
  auto manager = PMake<TTableDomainOptionManager>();
  manager->FDefinition = definition;
  manager->FValue = value;
  TTableDomainOptionManager* made = manager.get();
  value->SetManager(std::move(manager));
  // Complex-domain ids are not option ids: the option is the table's complex domain.
  made->CreateManager(cache, nullptr, QString(), nullptr, nullptr, QString(), 0, 0, 0);
  made->FOptionId = definition ? definition->TableDomainId : 0;
  made->FOption = value->GetSysOption();
  if (definition) made->SetCaption(definition->GetTitle());
  return made;
}

void TTableDomainOptionManager::SetLayoutRow(TComponentLayoutData* row) {
  TOptionManager::SetLayoutRow(row);
  FNoColumnManager = true;
  FNoSort = true;
}

void TTableDomainOptionManager::OpenModel() {
  if (!FModel) FModel = std::make_unique<TTableDataBaseModelDst>(this);
  FModel->SetTable(FValue, false, false);
}

IValueManager* TOptionValueManagers::GetManager(TDataDstAbs* value) {
  auto* table = dynamic_cast<TTableData*>(value);
  if (!table) return nullptr;
  return TTableDomainOptionManager::ForTableValue(table, nullptr, table->GetDefinition());
}
