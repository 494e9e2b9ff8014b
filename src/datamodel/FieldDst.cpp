/*
 * Turns the field rows sent by the server into data definitions, and makes a field's values, grid
 * columns and edit components from them. ChildChanged maps a member's key to an enum and stores
 * its value, mostly in FDefinition, which the creating methods and visibility checks then read.
 * Members may arrive in either order where two belong together: a table domain is set by whichever
 * of its two members comes second. ResolveLookupOption depends on the domain and the lookup ids,
 * so it has to run after they are set.
 */
#include "datamodel/FieldDst.h"

#include <QtCore/QHash>
#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/SystemConstMappers.h"

// --- TFieldDstAbs ------------------------------------------------------------------------------

TFieldDstAbs::TFieldDstAbs() : FDefinition(PNew<TDataDefinition>()) {
  // The back pointer lets code that holds just the definition reach its field. It must name the
  // row that owns the definition, which is why CreateCopy sets it again.
  FDefinition->FieldRow = this;
}

// The field owns its definition and frees it here, so whatever received the raw pointer, such as
// an edit component, must not use it afterwards.
TFieldDstAbs::~TFieldDstAbs() { FreeAndNil(FDefinition); }

// The definition creates the value and the field then binds itself to it. No pointer to the value
// is kept here, so looking after it is up to the caller.
TDataDstAbs* TFieldDstAbs::CreateValue() {
  TDataDstAbs* value = FDefinition->CreateBoundValue();
  value->BindField(this);
  return value;
}

// The definition can take summing away from a summable domain but can't grant it to another one; a
// field without a domain is not summable.
bool TFieldDstAbs::IsSummable() {
  return FDefinition->Domain && FDefinition->Domain->IsSummable() && !FDefinition->NotSummable;
}

// The id is held both in the row and in its definition. Setting one of them directly would let the
// two disagree, so changes should go through here.
void TFieldDstAbs::SetOptionId(qint64 id) {
  FOptionId = id;
  FDefinition->OptionId = id;
}

// Returns nullptr both for a field without a domain and for a domain that offers no column, so
// callers must check the result.
std::unique_ptr<IGridColumn> TFieldDstAbs::CreateGridColumn() {
  if (!FDefinition->Domain) return nullptr;
  std::unique_ptr<IGridColumn> column = FDefinition->Domain->GetGridColumn();
  if (!column) return nullptr;
  column->BindComponent(this, GetName());
  // A size of 0 counts as not given and leaves the column's own width factor; a size of 30 is
  // passed on as 30.
  if (FDefinition->Size != 0) column->SetWidthFactor(FDefinition->Size);
  return column;
}

void TFieldDstAbs::AddGridColumn(TGridColumnList* list, const QString& text, const QString& path,
                                 TGridColumnCompData* columnComponent, int columnType) {
  if (!FDefinition->Domain) return;
  // Administrators get the column even when the definition is hidden; for other users a hidden
  // field adds nothing to the list.
  if (IsAdminUser() || !FDefinition->Hidden)
    FDefinition->Domain->PutGridColumn(list, this, path, columnComponent, columnType, text);
}

// Gives nullptr when the field has no domain, since the domain is what builds the component. The
// component works on this field's own definition, not on a copy.
IDataEditComponent* TFieldDstAbs::CreateEditComponent(TPObject* owner) {
  return FDefinition->Domain ? FDefinition->Domain->PutComponentEdit(owner, FDefinition, 0)
                             : nullptr;
}

// The base answer, without any check; TFieldDst replaces it with one that weighs domain, hidden
// flag, access and system state.
bool TFieldDstAbs::IsVisible() { return true; }

// --- TFieldDst ---------------------------------------------------------------------------------

namespace {

// None for a key that sets nothing of the definition.
enum class TFieldKey {
  // Also the fallback value of the lookup in ChildChanged, so no server key may be mapped to it:
  // such a member would be ignored.
  fkNone,
  fkOption,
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

// Built once, on the first call, and shared by all fields. The lookup is exact and case-sensitive,
// so correcting the spelling of a key would make its member go unnoticed. A new member needs an
// enum value, an entry here and a case in ChildChanged; without the case it falls through to the
// default and sets nothing.
const QHash<QString, TFieldKey>& FieldKeys() {
  // The server's keys exactly as it sends them ("edit_scipt", "not_sumable",
  // "id_sys_const_list-enforcment_mode" included).
  static const QHash<QString, TFieldKey> keys = {
      {QStringLiteral("id_sys_option"), TFieldKey::fkOption},
      {QStringLiteral("id_sys_table_domain-parent"), TFieldKey::fkParentDomain},
      {QStringLiteral("fieldname"), TFieldKey::fkFieldName},
      {QStringLiteral("title"), TFieldKey::fkTitle},
      {QStringLiteral("required"), TFieldKey::fkRequired},
      {QStringLiteral("default"), TFieldKey::fkDefault},
      {QStringLiteral("size"), TFieldKey::fkSize},
      {QStringLiteral("description"), TFieldKey::fkDescription},
      {QStringLiteral("field_relation_to_show"), TFieldKey::fkRelationToShow},
      {QStringLiteral("id_sys_action"), TFieldKey::fkAction},
      {QStringLiteral("id_sys_const_list"), TFieldKey::fkConstList},
      {QStringLiteral("id_sys_table_domain-fk"), TFieldKey::fkTableDomain},
      {QStringLiteral("optional_field"), TFieldKey::fkOptional},
      {QStringLiteral("definition_field"), TFieldKey::fkDefinitionField},
      {QStringLiteral("id_sys_const_item-domain"), TFieldKey::fkDomain},
      {QStringLiteral("id_sys_command"), TFieldKey::fkCommand},
      {QStringLiteral("not_sumable"), TFieldKey::fkNotSummable},
      {QStringLiteral("edit_scipt"), TFieldKey::fkChangeScript},
      {QStringLiteral("hide"), TFieldKey::fkHide},
      {QStringLiteral("ident"), TFieldKey::fkIdent},
      {QStringLiteral("unique"), TFieldKey::fkUnique},
      {QStringLiteral("id_sys_option-pos"), TFieldKey::fkPositionOption},
      {QStringLiteral("id_sys_option-rel"), TFieldKey::fkRelatedOption},
      {QStringLiteral("id_sys_const_list-row_count"), TFieldKey::fkRowCount},
      {QStringLiteral("param_domain"), TFieldKey::fkParamDomain},
      {QStringLiteral("field_to_sort"), TFieldKey::fkFieldToSort},
      {QStringLiteral("dont_search"), TFieldKey::fkDontSearch},
      {QStringLiteral("client_not_edit"), TFieldKey::fkClientNotEdit},
      {QStringLiteral("dont_copy"), TFieldKey::fkDontCopy},
      {QStringLiteral("id_sys_script"), TFieldKey::fkScript},
      {QStringLiteral("id_sys_const_list-logical_condition"), TFieldKey::fkLogicalCondition},
      {QStringLiteral("group_to_table"), TFieldKey::fkGroupToTable},
      {QStringLiteral("group_to_column"), TFieldKey::fkGroupToColumn},
      {QStringLiteral("show_table"), TFieldKey::fkShowTable},
      {QStringLiteral("dont_focus"), TFieldKey::fkDontFocus},
      {QStringLiteral("calculated"), TFieldKey::fkCalculated},
      {QStringLiteral("id_sys_script-calc"), TFieldKey::fkCalcScript},
      {QStringLiteral("distinctive"), TFieldKey::fkDistinctive},
      {QStringLiteral("dont_ask_automatically"), TFieldKey::fkDontAsk},
      {QStringLiteral("tri_state_values"), TFieldKey::fkTriState},
      {QStringLiteral("id_sys_const_list-enforcment_mode"), TFieldKey::fkEnforcement},
      {QStringLiteral("free_row_option"), TFieldKey::fkFreeRowOption},
      {QStringLiteral("id_sys_const_list-adjust_behavior"), TFieldKey::fkAdjustBehaviour},
      {QStringLiteral("is_external"), TFieldKey::fkExternal},
      {QStringLiteral("external_name"), TFieldKey::fkExternalName},
      {QStringLiteral("external_value"), TFieldKey::fkExternalValue},
      {QStringLiteral("id_sys_const_list-search"), TFieldKey::fkSearch},
      {QStringLiteral("id_sys_const_list-datetime_format"), TFieldKey::fkDateTimeFormat},
      {QStringLiteral("external_type"), TFieldKey::fkExternalType},
      {QStringLiteral("id_currency_field"), TFieldKey::fkCurrencyField},
      {QStringLiteral("exch_rate_field"), TFieldKey::fkExchRateField},
      {QStringLiteral("is_currency"), TFieldKey::fkIsCurrency},
      {QStringLiteral("id_sys_const_list-precision"), TFieldKey::fkPrecision},
      {QStringLiteral("look_control"), TFieldKey::fkLookControl},
      {QStringLiteral("id_sys_const_list-show_table"), TFieldKey::fkShowTableMode},
  };
  return keys;
}

}  // namespace

TFieldDst::TFieldDst() {
  FDefinition->Kind = 1;
  // The same value that ChildChanged stores for a row count id of 0, so a field without that
  // member behaves like one that sends 0.
  FDefinition->RowCountKind = 1;
}

// Builds a new field with the given row id and its own definition, filled from the source's. The
// table is set when one is passed. Members kept on the row itself, such as FCommandId and
// FDomainConstant, are not carried over.
std::unique_ptr<TFieldDst> TFieldDst::CreateCopy(TFieldDstAbs* source, qint64 id,
                                                 TTableDstAbs* table) {
  std::unique_ptr<TFieldDst> copy = PMake<TFieldDst>();
  copy->SetRowId(id);
  copy->SetOptionId(source->GetOptionId());
  if (table) copy->SetTable(table);
  TDataDefinition* definition = copy->GetFieldDefinition();
  source->GetFieldDefinition()->CopyTo(definition);
  // Comes after CopyTo so that, whatever that call has copied, the back pointer and the option id
  // are right for the new field and not left pointing at the source.
  definition->FieldRow = copy.get();
  definition->OptionId = source->GetOptionId();
  return copy;
}

// Needs the domain constant and the table domain id, which arrive as separate members, so both
// cases in ChildChanged call it and the later one succeeds. If id 42 comes first, the constant
// does not match yet and nothing happens; once the constant arrives, the domain is looked up under
// "42". A domain that is already set is kept.
void TFieldDst::ApplyTableDomain() {
  if (IsTableDomainConstant(FDomainConstant) && !FDefinition->Domain &&
      FDefinition->TableDomainId > 0)
    FDefinition->Domain = FindTableDomain(QString::number(FDefinition->TableDomainId));
}

void TFieldDst::ChildChanged(TJsonValue* child) {
  // The base class sees the member first, including those whose key has no entry in FieldKeys and
  // which are dropped two lines further down.
  TTableRowDst::ChildChanged(child);
  const TFieldKey key = FieldKeys().value(child->GetKey(), TFieldKey::fkNone);
  if (key == TFieldKey::fkNone) return;
  TDataDefinition* d = FDefinition;
  // Number and flag are read up front for all keys to keep the cases short; cases that need text
  // read it from the child themselves.
  const qint64 id = child->GetInteger();
  const bool flag = child->GetBoolean();
  switch (key) {
    case TFieldKey::fkOption:
      SetOptionId(id);
      break;
    case TFieldKey::fkParentDomain:
      FParentDomainId = id;
      break;
    case TFieldKey::fkFieldName:
      d->Name = child->GetString();
      break;
    case TFieldKey::fkTitle:
      d->SetTitle(child->GetString());
      break;
    case TFieldKey::fkRequired:
      d->Required = flag;
      break;
    case TFieldKey::fkDefault:
      d->DefaultText = child->GetString();
      break;
    case TFieldKey::fkSize:
      d->Size = static_cast<qint32>(id);
      break;
    case TFieldKey::fkDescription:
      d->Description = child->GetString();
      break;
    case TFieldKey::fkRelationToShow:
      d->FieldRelationToShow = child->GetString();
      break;
    case TFieldKey::fkAction:
      d->LookupActionId = id;
      break;
    case TFieldKey::fkConstList:
      d->ConstListId = id;
      // A constant list implies its own lookup action. An id of 0 leaves the action alone, so it
      // doesn't wipe out one set by "id_sys_action"; when both are sent with values, the member
      // that arrives last decides.
      if (id != 0) d->LookupActionId = TSysActionDstTable::GetConstListActionId();
      break;
    case TFieldKey::fkTableDomain:
      // Has to be stored before ApplyTableDomain runs, since that call builds the domain's key
      // from it.
      d->TableDomainId = id;
      if (id != 0) d->LookupActionId = TSysActionDstTable::GetTableDomainActionId();
      ApplyTableDomain();
      break;
    case TFieldKey::fkOptional:
      d->OptionalField = flag;
      break;
    case TFieldKey::fkDefinitionField:
      d->DefinitionField = flag;
      break;
    case TFieldKey::fkDomain:
      FDomainConstant = id;
      // A table constant says just what sort of domain it is; the domain itself also needs the
      // table domain id, so that lookup is left to ApplyTableDomain. Other constants are found at
      // once by their text.
      if (IsTableDomainConstant(id))
        ApplyTableDomain();
      else
        d->Domain = FindFieldDomain(child->GetString());
      break;
    case TFieldKey::fkCommand:
      FCommandId = id;
      break;
    case TFieldKey::fkNotSummable:
      d->NotSummable = flag;
      break;
    case TFieldKey::fkChangeScript:
      d->ChangeScript = child->GetString();
      break;
    case TFieldKey::fkHide:
      d->Hidden = flag;
      break;
    case TFieldKey::fkIdent:
      d->Ident = flag;
      break;
    case TFieldKey::fkUnique:
      d->Unique = flag;
      break;
    case TFieldKey::fkPositionOption:
      d->LookupFieldId = id;
      break;
    case TFieldKey::fkRelatedOption:
      d->RelatedOptionId = id;
      break;
    case TFieldKey::fkRowCount:
      // An id of 0 is taken as no choice and gives 1 without looking at the text; for other ids
      // the text decides.
      d->RowCountKind = id == 0 ? 1 : ToRowCount(child->GetString());
      break;
    case TFieldKey::fkParamDomain:
      d->ParamDomain = child->GetString();
      break;
    case TFieldKey::fkFieldToSort:
      d->SortFields = child->GetString();
      break;
    case TFieldKey::fkDontSearch:
      d->DontSearch = flag;
      break;
    case TFieldKey::fkClientNotEdit:
      d->ClientNotEdit = flag;
      break;
    case TFieldKey::fkDontCopy:
      d->DontCopy = flag;
      break;
    case TFieldKey::fkScript:
      d->VisibilityScriptId = id;
      break;
    case TFieldKey::fkLogicalCondition:
      // Reduced to 1 for a negated condition and 0 for the rest, because IsConditionSatisfied
      // compares with 1.
      d->VisibilityCondition = IsNegatedLogicalCondition(id) ? 1 : 0;
      break;
    case TFieldKey::fkGroupToTable:
      d->GroupToTable = child->GetString();
      break;
    case TFieldKey::fkGroupToColumn:
      d->GroupToColumn = child->GetString();
      break;
    case TFieldKey::fkShowTable:
      d->ShowTable = flag;
      break;
    case TFieldKey::fkDontFocus:
      d->DontFocus = flag;
      break;
    case TFieldKey::fkCalculated:
      d->Calculated = flag;
      break;
    case TFieldKey::fkCalcScript:
      d->CalculationScriptId = id;
      break;
    case TFieldKey::fkDistinctive:
      d->Distinctive = flag;
      break;
    case TFieldKey::fkDontAsk:
      d->DontAskAutomatically = flag;
      break;
    case TFieldKey::fkTriState:
      d->TriStateValues = child->GetString();
      break;
    case TFieldKey::fkEnforcement:
      d->EnforcementMode = GetEnforcementMode(id);
      break;
    case TFieldKey::fkFreeRowOption:
      d->FreeRowOption = child->GetString();
      break;
    case TFieldKey::fkAdjustBehaviour:
      // The present setting is passed in along with the id, as for search mode and date format, so
      // the result can depend on what was set before.
      d->AdjustBehaviour = GetAdjustBehaviour(id, d->AdjustBehaviour);
      break;
    case TFieldKey::fkExternal:
      d->External = flag;
      break;
    case TFieldKey::fkExternalName:
      d->ExternalName = child->GetString();
      break;
    case TFieldKey::fkExternalValue:
      d->ExternalValue = child->GetString();
      break;
    case TFieldKey::fkSearch:
      d->SearchMode = GetSearchMode(id, d->SearchMode);
      break;
    case TFieldKey::fkDateTimeFormat:
      d->DateTimeFormat = GetDateTimeFormat(id, d->DateTimeFormat);
      break;
    case TFieldKey::fkExternalType:
      d->ExternalType = child->GetString();
      break;
    case TFieldKey::fkCurrencyField:
      d->CurrencyField = child->GetString();
      break;
    case TFieldKey::fkExchRateField:
      d->ExchRateField = child->GetString();
      break;
    case TFieldKey::fkIsCurrency:
      d->IsCurrency = flag;
      break;
    case TFieldKey::fkPrecision:
      d->Precision = GetPrecision(id);
      break;
    case TFieldKey::fkLookControl:
      d->LookControl = flag;
      break;
    case TFieldKey::fkShowTableMode:
      d->ShowTableMode = GetShowTableMode(id);
      // Mode 1 implies ShowTable and switches it on; the other modes leave the flag as it is and
      // do not clear it.
      if (d->ShowTableMode == 1) d->ShowTable = true;
      break;
    default:
      break;
  }
}

// Works out which option a lookup opens, from the kind of domain. Constant lists and table domains
// have a fixed option and show "title", replacing any "field_relation_to_show" sent before.
// Foreign keys take the option from their action. Without a domain nothing changes, so calling
// this too early has no effect.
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
    // Falls back to the related option when there is no descriptor, no action id or no action
    // found. With LookupActionId 0 and RelatedOptionId 7 the result is 7.
    FDefinition->LookupOptionId = action ? action->GetOptionId() : FDefinition->RelatedOptionId;
  }
}

// Passes the negation as a flag next to the script id, so the evaluation, not this method, turns
// the script's result round.
bool TFieldDst::IsConditionSatisfied() {
  return EvaluateScriptById(FDefinition->VisibilityCondition == 1, FDefinition->VisibilityScriptId);
}

// The visibility script is evaluated first; when it fails, the row access is not asked for at all.
bool TFieldDst::HasAccess() { return IsConditionSatisfied() && GetRowAccess(this, nullptr); }

bool TFieldDst::IsVisible() {
  const bool shownByDomain = !FDefinition->Domain || FDefinition->Domain->IsVisibleByDefault();
  // Being an administrator overrides the hidden flag and the domain's default, but neither a
  // failed access check nor FSystem. For other users a hidden field is settled by the first part,
  // so its script is not run. A hidden field that is no system field and has access is therefore
  // visible to an administrator and to nobody else.
  return ((shownByDomain && !FDefinition->Hidden) || IsAdminUser()) && HasAccess() && !FSystem;
}
