#include "options/TableDomains.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/SysTables.h"
#include "editing/Domains.h"
#include "editing/OptionValues.h"
#include "forms/DateComponents.h"
#include "forms/DurationComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FormEdit.h"
#include "foundation/libMessages.h"
#include "options/TableComponentEdit.h"

namespace {

// The component joins the form's component list, as every field domain's does.
IDataEditComponent* PutIntoList(IDataEditComponent* component, TPObject* owner) {
  auto* list = dynamic_cast<TEditComponentList*>(owner);
  auto* made = dynamic_cast<TEditComponentAbs*>(component);
  if (list && made) list->Add(made);
  return component;
}

}  // namespace

TDataDstAbs* TTableDomain::CreateData(TDataDefinition* definition) {
  const qint64 domainId = definition->TableDomainId;
  if (domainId == 0)
    ShowInfo(QStringLiteral("Nie określono typu domeny złożonej dla pola: ") + definition->Name);
  TTableData* table = CreateLayoutTable(domainId).release();
  table->SetKind(TJsonKind::jkArray);
  TSysComplexDomainDstData* complexDomain = nullptr;
  if (TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance()) {
    complexDomain = descriptor->GetComplexDomain(domainId);
    // While the descriptor reads the complex domains themselves it binds them provisionally.
    if (!complexDomain)
      if (auto* loaded = dynamic_cast<TDataBaseDst*>(descriptor))
        complexDomain = loaded->GetDefaultComplexDomain(domainId);
  }
  table->SetSysOption(complexDomain);
  table->SetDefinition(definition);
  return table;
}

IDataEditComponent* TRowsDomain::PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                                  int mode) {
  if (definition->OptionalField) return nullptr;
  return PutIntoList(GetComponentEdit(definition, nullptr, mode), owner);
}

IDataEditComponent* TTableDomain::GetComponentEdit(TDataDefinition* definition, TPComponent*, int) {
  return PNew<TTableComponentEdit>(definition);
}

std::unique_ptr<IGridColumn> TTableDomain::GetGridColumn() {
  auto column = PMake<TGridColumnTable>();
  column->SetWidthFactor(100);
  return column;
}

void TRowsDomain::PutGridColumn(TGridColumnList*, TFieldDstAbs*, const QString&,
                                TGridColumnCompData*, int, const QString&) {}

IDataEditComponent* TNumerationDomain::GetComponentEdit(TDataDefinition* definition, TPComponent*,
                                                        int) {
  return PNew<TNumerationComponent>(definition);
}

IDataEditComponent* TDateTimeRangeDomain::GetComponentEdit(TDataDefinition* definition,
                                                           TPComponent*, int) {
  return PNew<TDateEditRangeComponent>(definition);
}

TDataDstAbs* TOptionDomain::CreateData(TDataDefinition* definition) {
  auto* value = PNew<TOptionData>();
  value->SetDefinition(definition);
  return value;
}

IDataEditComponent* TOptionDomain::GetComponentEdit(TDataDefinition* definition, TPComponent*,
                                                    int) {
  return PNew<TOptionComponentEdit>(definition);
}

std::unique_ptr<IGridColumn> TOptionDomain::GetGridColumn() {
  auto column = PMake<TGridColumnString>();
  column->SetWidthFactor(40);
  return column;
}

void RegisterTableDomainClasses(TDomainRegistries& registries) {
  registries.RegisterFieldDomain(QStringLiteral("100"), PMake<TOptionDomain>());
  registries.SetDefaultTableDomain(PMake<TTableDomain>());
  registries.RegisterTableDomain(QStringLiteral("15"), PMake<TNumerationDomain>());
  registries.RegisterTableDomain(QStringLiteral("19"), PMake<TDateTimeRangeDomain>());
}
