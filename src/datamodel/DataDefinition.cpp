/*
 * Turns a field definition into values, editors and grid columns by handing the work to its
 * Domain, and answers questions about the field through chains of fallbacks. Those chains run from
 * the definition's own attribute to the option or action found through the installed descriptor,
 * then to a fixed default, so they also work before a descriptor exists. The lists at the end keep
 * definitions under negative temporary ids, and field rows behind a name index that is built on
 * demand and dropped on each change.
 */
#include "datamodel/DataDefinition.h"

#include <atomic>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "foundation/Services.h"

// --- TDataDefinition ---------------------------------------------------------------------------

IDataEditComponent* TDataDefinition::CreateEditComponent(TPObject* owner) {
  return Domain ? Domain->PutComponentEdit(owner, this, 0) : nullptr;
}

// FieldRow, ParamRow and Domain are copied as pointers, so both definitions refer to the same
// objects. Kind is left alone too, which gives a new target 0. An attribute added to the class
// reaches copies only if it gets a line here.
TDataDefinition* TDataDefinition::CopyTo(TDataDefinition* target) const {
  if (!target) target = PNew<TDataDefinition>();
  target->RowCountKind = RowCountKind;
  target->FieldRow = FieldRow;
  target->Title = Title;
  target->ParamRow = ParamRow;
  target->Size = Size;
  target->Name = Name;
  target->Domain = Domain;
  target->Required = Required;
  target->DefaultText = DefaultText;
  target->Description = Description;
  target->LookupActionId = LookupActionId;
  target->ConstListId = ConstListId;
  target->OptionalField = OptionalField;
  target->DefinitionField = DefinitionField;
  target->FieldRelationToShow = FieldRelationToShow;
  target->LookupOptionId = LookupOptionId;
  target->TableDomainId = TableDomainId;
  target->NotSummable = NotSummable;
  target->ChangeScript = ChangeScript;
  target->Hidden = Hidden;
  target->Unique = Unique;
  target->Ident = Ident;
  target->LookupFieldId = LookupFieldId;
  target->ParamDomain = ParamDomain;
  target->ClientNotEdit = ClientNotEdit;
  target->DontCopy = DontCopy;
  target->VisibilityScriptId = VisibilityScriptId;
  target->VisibilityCondition = VisibilityCondition;
  target->GroupToColumn = GroupToColumn;
  target->GroupToTable = GroupToTable;
  target->ShowTable = ShowTable;
  target->DontFocus = DontFocus;
  target->Calculated = Calculated;
  target->CalculationScriptId = CalculationScriptId;
  target->Distinctive = Distinctive;
  target->DontAskAutomatically = DontAskAutomatically;
  target->TriStateValues = TriStateValues;
  target->EnforcementMode = EnforcementMode;
  target->FreeRowOption = FreeRowOption;
  target->AdjustBehaviour = AdjustBehaviour;
  target->SearchMode = SearchMode;
  target->DateTimeFormat = DateTimeFormat;
  target->External = External;
  target->ExternalName = ExternalName;
  target->ExternalValue = ExternalValue;
  target->ExternalType = ExternalType;
  target->CurrencyField = CurrencyField;
  target->ExchRateField = ExchRateField;
  target->IsCurrency = IsCurrency;
  target->Precision = Precision;
  target->LookControl = LookControl;
  target->HasMinimum = HasMinimum;
  target->HasMaximum = HasMaximum;
  target->Minimum = Minimum;
  target->Maximum = Maximum;
  target->ShowTableMode = ShowTableMode;
  target->AskBeforeShow = AskBeforeShow;
  return target;
}

TDataDstAbs* TDataDefinition::CreateValue() {
  TDataDstAbs* value = nullptr;
  if (Domain) {
    // The domain has to return a value, since SetKey is called on the result unchecked.
    value = Domain->CreateData(this);
  } else {
    value = PNew<TDataDstAbs>();
    value->SetDefinition(this);
  }
  value->SetKey(Name);
  return value;
}

TDataDstAbs* TDataDefinition::CreateBoundValue() {
  TDataDstAbs* value = CreateValue();
  // Binds again so that the link holds whatever the domain's CreateData did; without a domain
  // CreateValue has already set it.
  value->SetDefinition(this);
  return value;
}

std::unique_ptr<IGridColumn> TDataDefinition::CreateGridColumn() {
  if (!Domain) return nullptr;
  std::unique_ptr<IGridColumn> column = Domain->GetGridColumn();
  if (column) column->BindDefinition(this);
  return column;
}

QString TDataDefinition::GetTitle() {
  // Once ResolvedTitle is filled, later changes to TitleOverride or FieldRow stay unseen until it
  // is cleared. The plain Title is never stored there, so SetTitle shows at once while the other
  // two sources are empty.
  if (ResolvedTitle.isEmpty()) {
    ResolvedTitle = TitleOverride;
    if (ResolvedTitle.isEmpty() && FieldRow) {
      ResolvedTitle = Service<IFieldTitles>().TranslatedFieldTitle(FieldRow);
    }
  }
  return ResolvedTitle.isEmpty() ? Title : ResolvedTitle;
}

quint8 TDataDefinition::GetAdjustKind() {
  // Behaviour 3 gives 1 and 4 gives 2, whereas 0 or a value above 4 leaves the choice to the
  // domain, or 1 without one.
  switch (AdjustBehaviour) {
    case 1:
    case 2:
      return 0;
    case 3:
      return 1;
    case 4:
      return 2;
    default:
      return Domain ? Domain->GetDefaultAdjustKind() : 1;
  }
}

namespace {

// An id of 0 or below, or no installed descriptor, gives nullptr, which lets the callers drop to
// their default names.
TSysOptionDst* SysOptionOf(qint64 optionId) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  return optionId > 0 && descriptor ? descriptor->GetSysOption(optionId) : nullptr;
}

}  // namespace

QString TDataDefinition::GetCurrencyFieldName(qint64 optionId) {
  // An empty name counts as unset at both levels: with CurrencyField empty and optionId 0 the
  // answer is "id_currency".
  if (!CurrencyField.isEmpty()) return CurrencyField;
  if (TSysOptionDst* option = SysOptionOf(optionId)) {
    if (!option->GetCurrencyField().isEmpty()) return option->GetCurrencyField();
  }
  return QStringLiteral("id_currency");
}

QString TDataDefinition::GetExchRateFieldName(qint64 optionId) {
  if (!ExchRateField.isEmpty()) return ExchRateField;
  if (TSysOptionDst* option = SysOptionOf(optionId)) {
    if (!option->GetExchRateField().isEmpty()) return option->GetExchRateField();
  }
  return QStringLiteral("exch_rate");
}

qint64 TDataDefinition::GetLookupActionOptionId() {
  // The answer 0 also covers a missing descriptor and an unknown action.
  if (LookupActionId == 0) return 0;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TSysActionDst* action = descriptor ? descriptor->GetSysAction(LookupActionId) : nullptr;
  return action ? action->GetOptionId() : 0;
}

bool TDataDefinition::IsPlainField() {
  if (ClientNotEdit || Ident || DefinitionField || Unique) return false;
  // The three kinds form the mask 32 + 64 + 1 = 97. A domain with only dkForeignKey (2) misses it
  // and counts as plain, while one with dkTable passes only if RowCountKind is 4 or 5.
  if (Domain && (Domain->GetDomainKinds() & (dkOption | dkTable | dkId)) != 0)
    return IsDetailKind();
  return true;
}

bool TDataDefinition::IsCountable() {
  if (!Domain) return false;
  // The name "_counter" overrides both the domain's answer and NotSummable, but still needs a
  // domain.
  return (Domain->IsSummable() && !NotSummable) || Name == QLatin1String("_counter");
}

// --- TDataDefinitionList -----------------------------------------------------------------------

qint64 TDataDefinitionList::AddDefinition(TDataDefinition* definition) {
  Add(definition);
  // Counting down before use makes the first id -1 and the second -2. The counter never goes back,
  // so an id is not given out twice by one list.
  --FCounter;
  definition->TemporaryId = FCounter;
  return FCounter;
}

TDataDefinition* TDataDefinitionList::FindById(qint64 id) const {
  for (TDataDefinition* definition : *this) {
    if (definition->TemporaryId == id) return definition;
  }
  return nullptr;
}

TDataDefinition* TDataDefinitionList::FindByName(const QString& name) const {
  for (TDataDefinition* definition : *this) {
    if (definition->Name == name) return definition;
  }
  return nullptr;
}

// Ids follow the position in the new list: definitions numbered -1 and -3 become -1 and -2, so an
// id from this list may not find its copy.
TDataDefinitionList* TDataDefinitionList::CloneList() const {
  auto* list = PNew<TDataDefinitionList>();
  for (TDataDefinition* definition : *this) list->AddDefinition(definition->CopyTo(nullptr));
  return list;
}

// --- TRelatedRowList ---------------------------------------------------------------------------

namespace {

// Shared by all lists, so that no two get the same version; atomic, because lists may change on
// different threads.
std::atomic<quint64> listVersions{0};

}  // namespace

TRelatedRowList::TRelatedRowList() : FItems(false), FVersion(++listVersions) {}

TFieldDstAbs* TRelatedRowList::GetField(int index) const { return FItems.Items(index); }

int TRelatedRowList::IndexOf(const TFieldDstAbs* field) const { return FItems.IndexOf(field); }

// Only a hit is checked against the field's present name. After a rename from "a" to "b", looking
// up "a" rebuilds the index, but "b" can simply miss, so whoever renames a field should call
// InvalidateIndex.
TFieldDstAbs* TRelatedRowList::FindFieldByName(const QString& name) const {
  TFieldDstAbs* field = FindIndexed(name);
  if (field && field->GetName().compare(name, Qt::CaseInsensitive) != 0) {
    // A field was renamed after it joined the list.
    InvalidateIndex();
    field = FindIndexed(name);
  }
  return field;
}

// Although const, this may fill the mutable FIndex, so look-ups in one list must not run on two
// threads at once.
TFieldDstAbs* TRelatedRowList::FindIndexed(const QString& name) const {
  if (!FIndex) {
    // The first field of a name wins, as a scan from the start would find it.
    FIndex = std::make_unique<QHash<QString, TFieldDstAbs*>>();
    FIndex->reserve(FItems.Count());
    for (TFieldDstAbs* field : FItems) {
      const QString key = field->GetName().toLower();
      if (!FIndex->contains(key)) FIndex->insert(key, field);
    }
  }
  // Keys are lower case, so a name already in lower case is found without converting it; "Id_Row"
  // misses here and is found as "id_row" below.
  if (TFieldDstAbs* field = FIndex->value(name)) return field;
  return FIndex->value(name.toLower());
}

void TRelatedRowList::Add(TFieldDstAbs* field) {
  FItems.Add(field);
  InvalidateIndex();
}

void TRelatedRowList::Add(std::unique_ptr<TFieldDstAbs> field) {
  // If the list refuses the field, the exception skips the invalidation, and the index still
  // matches the unchanged list.
  FItems.Add(std::unique_ptr<TPObject>(std::move(field)));
  InvalidateIndex();
}

void TRelatedRowList::Remove(TFieldDstAbs* field) {
  FItems.Remove(field);
  // An owning list has just freed the field, so an index kept past this point would hold a
  // dangling pointer.
  InvalidateIndex();
}

void TRelatedRowList::Extract(TFieldDstAbs* field) {
  FItems.Extract(field);
  InvalidateIndex();
}

void TRelatedRowList::Clear() {
  FItems.Clear();
  InvalidateIndex();
}

// Dropping the index instead of updating it means a run of additions costs one rebuild, at the
// next look-up. The version moves along with it, so results remembered under the old number are
// known to be stale.
void TRelatedRowList::InvalidateIndex() const {
  FIndex.reset();
  FVersion = ++listVersions;
}
