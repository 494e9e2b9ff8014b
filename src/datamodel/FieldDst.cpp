#include "datamodel/FieldDst.h"

#include <QtCore/QHash>
#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/SystemConstMappers.h"

// --- TFieldDstAbs ------------------------------------------------------------------------------

TFieldDstAbs::TFieldDstAbs() : FDefinition(PNew<TDataDefinition>()) {
  FDefinition->FieldRow = this;
}

TFieldDstAbs::~TFieldDstAbs() { FreeAndNil(FDefinition); }

TDataDstAbs* TFieldDstAbs::CreateValue() {
  TDataDstAbs* value = FDefinition->CreateBoundValue();
  value->BindField(this);
  return value;
}

bool TFieldDstAbs::IsSummable() {
  return FDefinition->Domain && FDefinition->Domain->IsSummable() && !FDefinition->NotSummable;
}

void TFieldDstAbs::SetOptionId(qint64 id) {
  FOptionId = id;
  FDefinition->OptionId = id;
}

IGridColumn* TFieldDstAbs::CreateGridColumn() {
  if (!FDefinition->Domain) return nullptr;
  IGridColumn* column = FDefinition->Domain->GetGridColumn();
  if (!column) return nullptr;
  column->BindComponent(this, GetName());
  if (FDefinition->Size != 0) column->SetWidthFactor(FDefinition->Size);
  return column;
}

void TFieldDstAbs::AddGridColumn(TGridColumnList* list, const QString& text, const QString& path,
                                 TGridColumnCompData* columnComponent, int columnType) {
  if (!FDefinition->Domain) return;
  if (IsAdminUser() || !FDefinition->Hidden)
    FDefinition->Domain->PutGridColumn(list, this, path, columnComponent, columnType, text);
}

IDataEditComponent* TFieldDstAbs::CreateEditComponent(TPObject* owner) {
  return FDefinition->Domain ? FDefinition->Domain->PutComponentEdit(owner, FDefinition, 0)
                             : nullptr;
}

bool TFieldDstAbs::IsVisible() { return true; }

// --- TFieldDst ---------------------------------------------------------------------------------

namespace {

enum TFieldKey {
  fkOption = 1,
  fkParentDomain,
  fkFieldName,
  fkTitle,
  fkRequired,
  fkDefault,
  fkSize,
  fkDescription,
  fkRelationToShow,
  fkAction,
  fkConstList,
  fkTableDomain,
  fkOptional,
  fkDefinitionField,
  fkDomain,
  fkCommand,
  fkNotSummable,
  fkChangeScript,
  fkHide,
  fkIdent,
  fkUnique,
  fkPositionOption,
  fkRelatedOption,
  fkRowCount,
  fkParamDomain,
  fkFieldToSort,
  fkDontSearch,
  fkClientNotEdit,
  fkDontCopy,
  fkScript,
  fkLogicalCondition,
  fkGroupToTable,
  fkGroupToColumn,
  fkShowTable,
  fkDontFocus,
  fkCalculated,
  fkCalcScript,
  fkDistinctive,
  fkDontAsk,
  fkTriState,
  fkEnforcement,
  fkFreeRowOption,
  fkAdjustBehaviour,
  fkExternal,
  fkExternalName,
  fkExternalValue,
  fkSearch,
  fkDateTimeFormat,
  fkExternalType,
  fkCurrencyField,
  fkExchRateField,
  fkIsCurrency,
  fkPrecision,
  fkLookControl,
  fkShowTableMode,
};

const QHash<QString, int>& FieldKeys() {
  // The server's keys exactly as it sends them ("edit_scipt", "not_sumable",
  // "id_sys_const_list-enforcment_mode" included).
  static const QHash<QString, int> keys = {
      {QStringLiteral("id_sys_option"), fkOption},
      {QStringLiteral("id_sys_table_domain-parent"), fkParentDomain},
      {QStringLiteral("fieldname"), fkFieldName},
      {QStringLiteral("title"), fkTitle},
      {QStringLiteral("required"), fkRequired},
      {QStringLiteral("default"), fkDefault},
      {QStringLiteral("size"), fkSize},
      {QStringLiteral("description"), fkDescription},
      {QStringLiteral("field_relation_to_show"), fkRelationToShow},
      {QStringLiteral("id_sys_action"), fkAction},
      {QStringLiteral("id_sys_const_list"), fkConstList},
      {QStringLiteral("id_sys_table_domain-fk"), fkTableDomain},
      {QStringLiteral("optional_field"), fkOptional},
      {QStringLiteral("definition_field"), fkDefinitionField},
      {QStringLiteral("id_sys_const_item-domain"), fkDomain},
      {QStringLiteral("id_sys_command"), fkCommand},
      {QStringLiteral("not_sumable"), fkNotSummable},
      {QStringLiteral("edit_scipt"), fkChangeScript},
      {QStringLiteral("hide"), fkHide},
      {QStringLiteral("ident"), fkIdent},
      {QStringLiteral("unique"), fkUnique},
      {QStringLiteral("id_sys_option-pos"), fkPositionOption},
      {QStringLiteral("id_sys_option-rel"), fkRelatedOption},
      {QStringLiteral("id_sys_const_list-row_count"), fkRowCount},
      {QStringLiteral("param_domain"), fkParamDomain},
      {QStringLiteral("field_to_sort"), fkFieldToSort},
      {QStringLiteral("dont_search"), fkDontSearch},
      {QStringLiteral("client_not_edit"), fkClientNotEdit},
      {QStringLiteral("dont_copy"), fkDontCopy},
      {QStringLiteral("id_sys_script"), fkScript},
      {QStringLiteral("id_sys_const_list-logical_condition"), fkLogicalCondition},
      {QStringLiteral("group_to_table"), fkGroupToTable},
      {QStringLiteral("group_to_column"), fkGroupToColumn},
      {QStringLiteral("show_table"), fkShowTable},
      {QStringLiteral("dont_focus"), fkDontFocus},
      {QStringLiteral("calculated"), fkCalculated},
      {QStringLiteral("id_sys_script-calc"), fkCalcScript},
      {QStringLiteral("distinctive"), fkDistinctive},
      {QStringLiteral("dont_ask_automatically"), fkDontAsk},
      {QStringLiteral("tri_state_values"), fkTriState},
      {QStringLiteral("id_sys_const_list-enforcment_mode"), fkEnforcement},
      {QStringLiteral("free_row_option"), fkFreeRowOption},
      {QStringLiteral("id_sys_const_list-adjust_behavior"), fkAdjustBehaviour},
      {QStringLiteral("is_external"), fkExternal},
      {QStringLiteral("external_name"), fkExternalName},
      {QStringLiteral("external_value"), fkExternalValue},
      {QStringLiteral("id_sys_const_list-search"), fkSearch},
      {QStringLiteral("id_sys_const_list-datetime_format"), fkDateTimeFormat},
      {QStringLiteral("external_type"), fkExternalType},
      {QStringLiteral("id_currency_field"), fkCurrencyField},
      {QStringLiteral("exch_rate_field"), fkExchRateField},
      {QStringLiteral("is_currency"), fkIsCurrency},
      {QStringLiteral("id_sys_const_list-precision"), fkPrecision},
      {QStringLiteral("look_control"), fkLookControl},
      {QStringLiteral("id_sys_const_list-show_table"), fkShowTableMode},
  };
  return keys;
}

}  // namespace

TFieldDst::TFieldDst() {
  FDefinition->Kind = 1;
  FDefinition->RowCountKind = 1;
}

TFieldDst* TFieldDst::CreateCopy(TFieldDstAbs* source, qint64 id, TTableDstAbs* table) {
  std::unique_ptr<TFieldDst> copy(PNew<TFieldDst>());
  copy->SetRowId(id);
  copy->SetOptionId(source->GetOptionId());
  if (table) copy->SetTable(table);
  TDataDefinition* definition = copy->GetFieldDefinition();
  source->GetFieldDefinition()->CopyTo(definition);
  definition->FieldRow = copy.get();
  definition->OptionId = source->GetOptionId();
  return copy.release();
}

void TFieldDst::ApplyTableDomain() {
  if (IsTableDomainConstant(FDomainConstant) && !FDefinition->Domain &&
      FDefinition->TableDomainId > 0)
    FDefinition->Domain = FindTableDomain(QString::number(FDefinition->TableDomainId));
}

void TFieldDst::ChildChanged(TJsonValue* child) {
  TTableRowDst::ChildChanged(child);
  const int key = FieldKeys().value(child->GetKey());
  if (!key) return;
  TDataDefinition* d = FDefinition;
  const qint64 id = child->GetInteger();
  const bool flag = child->GetBoolean();
  switch (key) {
    case fkOption:
      SetOptionId(id);
      break;
    case fkParentDomain:
      FParentDomainId = id;
      break;
    case fkFieldName:
      d->Name = child->GetString();
      break;
    case fkTitle:
      d->SetTitle(child->GetString());
      break;
    case fkRequired:
      d->Required = flag;
      break;
    case fkDefault:
      d->DefaultText = child->GetString();
      break;
    case fkSize:
      d->Size = static_cast<qint32>(id);
      break;
    case fkDescription:
      d->Description = child->GetString();
      break;
    case fkRelationToShow:
      d->FieldRelationToShow = child->GetString();
      break;
    case fkAction:
      d->LookupActionId = id;
      break;
    case fkConstList:
      d->ConstListId = id;
      if (id != 0) d->LookupActionId = TSysActionDstTable::GetConstListActionId();
      break;
    case fkTableDomain:
      d->TableDomainId = id;
      if (id != 0) d->LookupActionId = TSysActionDstTable::GetTableDomainActionId();
      ApplyTableDomain();
      break;
    case fkOptional:
      d->OptionalField = flag;
      break;
    case fkDefinitionField:
      d->DefinitionField = flag;
      break;
    case fkDomain:
      FDomainConstant = id;
      if (IsTableDomainConstant(id))
        ApplyTableDomain();
      else
        d->Domain = FindFieldDomain(child->GetString());
      break;
    case fkCommand:
      FCommandId = id;
      break;
    case fkNotSummable:
      d->NotSummable = flag;
      break;
    case fkChangeScript:
      d->ChangeScript = child->GetString();
      break;
    case fkHide:
      d->Hidden = flag;
      break;
    case fkIdent:
      d->Ident = flag;
      break;
    case fkUnique:
      d->Unique = flag;
      break;
    case fkPositionOption:
      d->LookupFieldId = id;
      break;
    case fkRelatedOption:
      d->RelatedOptionId = id;
      break;
    case fkRowCount:
      d->RowCountKind = id == 0 ? 1 : ToRowCount(child->GetString());
      break;
    case fkParamDomain:
      d->ParamDomain = child->GetString();
      break;
    case fkFieldToSort:
      d->SortFields = child->GetString();
      break;
    case fkDontSearch:
      d->DontSearch = flag;
      break;
    case fkClientNotEdit:
      d->ClientNotEdit = flag;
      break;
    case fkDontCopy:
      d->DontCopy = flag;
      break;
    case fkScript:
      d->VisibilityScriptId = id;
      break;
    case fkLogicalCondition:
      d->VisibilityCondition = IsNegatedLogicalCondition(id) ? 1 : 0;
      break;
    case fkGroupToTable:
      d->GroupToTable = child->GetString();
      break;
    case fkGroupToColumn:
      d->GroupToColumn = child->GetString();
      break;
    case fkShowTable:
      d->ShowTable = flag;
      break;
    case fkDontFocus:
      d->DontFocus = flag;
      break;
    case fkCalculated:
      d->Calculated = flag;
      break;
    case fkCalcScript:
      d->CalculationScriptId = id;
      break;
    case fkDistinctive:
      d->Distinctive = flag;
      break;
    case fkDontAsk:
      d->DontAskAutomatically = flag;
      break;
    case fkTriState:
      d->TriStateValues = child->GetString();
      break;
    case fkEnforcement:
      d->EnforcementMode = GetEnforcementMode(id);
      break;
    case fkFreeRowOption:
      d->FreeRowOption = child->GetString();
      break;
    case fkAdjustBehaviour:
      d->AdjustBehaviour = GetAdjustBehaviour(id, d->AdjustBehaviour);
      break;
    case fkExternal:
      d->External = flag;
      break;
    case fkExternalName:
      d->ExternalName = child->GetString();
      break;
    case fkExternalValue:
      d->ExternalValue = child->GetString();
      break;
    case fkSearch:
      d->SearchMode = GetSearchMode(id, d->SearchMode);
      break;
    case fkDateTimeFormat:
      d->DateTimeFormat = GetDateTimeFormat(id, d->DateTimeFormat);
      break;
    case fkExternalType:
      d->ExternalType = child->GetString();
      break;
    case fkCurrencyField:
      d->CurrencyField = child->GetString();
      break;
    case fkExchRateField:
      d->ExchRateField = child->GetString();
      break;
    case fkIsCurrency:
      d->IsCurrency = flag;
      break;
    case fkPrecision:
      d->Precision = GetPrecision(id);
      break;
    case fkLookControl:
      d->LookControl = flag;
      break;
    case fkShowTableMode:
      d->ShowTableMode = GetShowTableMode(id);
      if (d->ShowTableMode == 1) d->ShowTable = true;
      break;
    default:
      break;
  }
}

void TFieldDst::ResolveLookupOption() {
  TDomainDstAbs* domain = FDefinition->Domain;
  if (!domain) return;
  if (domain->HasKind(dkConstList)) {
    FDefinition->FieldRelationToShow = QStringLiteral("title");
    FDefinition->LookupOptionId = TSysOptionDstTable::GetSysConstItemTableId();
  } else if (domain->HasKind(dkTable)) {
    FDefinition->FieldRelationToShow = QStringLiteral("title");
    FDefinition->LookupOptionId = TSysOptionDstTable::GetSysTableDomainTableId();
  } else if (domain->HasKind(dkForeignKey)) {
    TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
    TSysActionDst* action = descriptor && FDefinition->LookupActionId
                                ? descriptor->GetSysAction(FDefinition->LookupActionId)
                                : nullptr;
    FDefinition->LookupOptionId = action ? action->GetOptionId() : FDefinition->RelatedOptionId;
  }
}

bool TFieldDst::IsConditionSatisfied() {
  return EvaluateScriptById(FDefinition->VisibilityCondition == 1, FDefinition->VisibilityScriptId);
}

bool TFieldDst::HasAccess() { return IsConditionSatisfied() && GetRowAccess(this, nullptr); }

bool TFieldDst::IsVisible() {
  const bool shownByDomain = !FDefinition->Domain || FDefinition->Domain->IsVisibleByDefault();
  return ((shownByDomain && !FDefinition->Hidden) || IsAdminUser()) && HasAccess() && !FSystem;
}
