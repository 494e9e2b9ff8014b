/*
 * Turns stored condition definitions into two condition trees, one tested on the client's rows and
 * one for the server's request, and keeps the entered values as JSON so that they come back next
 * time. For each group of definitions a TDataResolver builds field definitions and edit values,
 * and everything is matched by the name GetConditionFieldName gives. Saved filters are put into
 * the values, then defaults or a form complete them, and BuildConditions makes the conditions and
 * collects the new JSON. Collecting appends to the current filters, so ResetFilters has to come
 * before a round and FinishFilters after it.
 */
#include "filters/FilterResolver.h"

#include <QtCore/QStringList>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/SysTables.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/TableRowsText.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "filters/CompoundConditions.h"
#include "filters/Conditions.h"
#include "filters/ValueConditions.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "foundation/libMessages.h"
#include "serverlink/LinkServices.h"

namespace {

// Gives null for id 0, without a descriptor or for an unknown field, so callers have to test the
// result.
TFieldDst* SysField(qint64 id) {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  return descriptor && id != 0 ? descriptor->GetSysField(id) : nullptr;
}

// A Boolean companion that is there and on.
bool IsOn(TDataDstAbs* value) { return value && !value->IsEmpty() && value->GetBoolean(); }

std::unique_ptr<TJsonValue> NewFiltersArray() {
  auto filters = PMake<TJsonValue>();
  filters->SetKind(TJsonKind::jkArray);
  filters->SetKey(QStringLiteral("filters"));
  return filters;
}

// The current, kept and previous filters are separate objects made here, so replacing or extending
// one leaves the others as they were. Null stays null.
std::unique_ptr<TJsonValue> CopyOf(TJsonValue* json) {
  if (!json) return nullptr;
  std::unique_ptr<TJsonValue> copy = json->Clone();
  copy->SetKey(QStringLiteral("filters"));
  return copy;
}

// Prefixes of the companion values that stand beside a condition's own value: for a field named
// "status" the grouping flag is "_grb_status". Making the definitions, building conditions, and
// saving and restoring filters all compose the names from these, so they must agree.
const QString kGroupBy = QStringLiteral("_grb_");
const QString kPivot = QStringLiteral("_pivot_");
const QString kSumPosition = QStringLiteral("_sum_pos_");
const QString kUserCondition = QStringLiteral("_user_cond_");

}  // namespace

// Without an implementation that shows a window the answer is "confirmed", and resolving goes on
// with the values as they are.
bool IFilterForms::ShowFilterForm(TFilterResolver*, TDataEditMap*, const QList<TConditionData*>&) {
  return true;
}

// An implementation without theme support needs only ShowFilterForm; the theme is dropped here.
bool IFilterForms::ShowThemedFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                                        const QList<TConditionData*>& definitions,
                                        TFormEditThemeOverride*) {
  return ShowFilterForm(resolver, values, definitions);
}

// --- TDataResolver -------------------------------------------------------------------------------

QString TDataResolver::GetConditionFieldName(TConditionData* definition) {
  if (!definition) return QString();
  // The name is the key that joins a definition, its edit value, its condition and its saved
  // filter. Row lists have one fixed name, parameters use their own, and the remaining types take
  // the field path or, without one, the name of the system field.
  switch (definition->ConditionType) {
    case 3:
      return QStringLiteral("row_list");
    case 1:
    case 2:
      return definition->ParamName;
    default:
      break;
  }
  if (!definition->FieldPath.isEmpty()) {
    // The notice is shown once per run of the program and only to an administrator, though this
    // method is called many times for the same definition.
    static bool told = false;
    if (!told && IsAdminUser()) {
      told = true;
      ShowInfo(QStringLiteral(
          "Użyto w warunku field_path (ścieżkę do pola). Proszę przejść na zapytanie SQL."));
    }
    return definition->FieldPath;
  }
  TFieldDst* field = SysField(definition->IdSysField);
  return field ? field->GetName() : QString();
}

TDataResolver::TDataResolver(const QList<TConditionData*>& definitions, TFilterResolver* resolver)
    : FConditions(definitions), FResolver(resolver) {
  // The order matters: the values are created from the definitions, and GetDataDefinitionList
  // already asks FResolver about report settings, so that member has to be set by then.
  FDefinitions = GetDataDefinitionList(FConditions);
  FValues = CreateEditManager(FConditions, FDefinitions.get());
}

std::unique_ptr<TDataResolver> TDataResolver::CreateForConditions(
    const QList<TConditionData*>& definitions, TFilterResolver* resolver) {
  return PMake<TDataResolver>(definitions, resolver);
}

std::unique_ptr<TDataResolver> TDataResolver::CreateFromJson(TJsonValue* definitions,
                                                             TFilterResolver* resolver) {
  // The conditions in the list point into this table, so it must live as long as the result.
  // Moving the pointer into FOwnRows below keeps the rows at the same address. Null definitions
  // give a resolver with no conditions.
  auto rows = PMake<TConditionTable>();
  if (definitions) ReadRowsText(rows.get(), definitions->GetJson());
  QList<TConditionData*> list;
  for (int i = 0; i < rows->GetRowCount(); ++i)
    if (TConditionData* condition = rows->GetCondition(i)) list.append(condition);
  std::unique_ptr<TDataResolver> result = CreateForConditions(list, resolver);
  result->FOwnRows = std::move(rows);
  return result;
}

bool TDataResolver::AllowsValueList(TConditionData* definition, TDataDefinition* field,
                                    TFilterResolver* resolver) {
  if (!definition || !field || definition->OnlyOneValue || !resolver) return false;
  TSysFilterCondData* row = resolver->GetFilterConditionRow();
  const qint64 id = row ? row->GetRowId() : 0;
  // The row id is read as two 32-bit halves: the upper must be 2 and the lower one of the four
  // numbers below. For example 2 * 2^32 + 297 = 8589934889 passes. A missing row counts as id 0
  // and fails here.
  if ((id >> 32) != 2) return false;
  const qint64 low = id & 0xFFFFFFFFLL;
  if (low != 297 && low != 226 && low != 258 && low != 274) return false;
  // A field without a domain fails as well, since a dynamic_cast of null gives null.
  return dynamic_cast<TIDFKDomain*>(field->Domain) && !dynamic_cast<TIDFKSysConst*>(field->Domain);
}

std::unique_ptr<TDataDefinitionList> TDataResolver::GetDataDefinitionList(
    const QList<TConditionData*>& definitions) const {
  auto list = std::make_unique<TDataDefinitionList>();
  // Adds one helper field directly after the condition's own definition, so the order of the calls
  // below is the order in the list.
  const auto addCompanion = [&list](const QString& name, const QString& domainKey,
                                    const QString& title) {
    auto definition = PMake<TDataDefinition>();
    definition->Name = name;
    definition->Title = title;
    definition->Domain = FindFieldDomain(domainKey);
    list->AddDefinition(definition.release());
  };
  for (TConditionData* condition : definitions) {
    const QString name = GetConditionFieldName(condition);
    std::unique_ptr<TDataDefinition> definition;
    if (condition->ConditionType == 3) {
      definition = PMake<TDataDefinition>();
      definition->Title = QStringLiteral("Lista wierszy");
      definition->Domain = FindFieldDomain(QStringLiteral("1"));
    } else if (condition->ConditionType == 1 || condition->ConditionType == 2) {
      definition = PMake<TDataDefinition>();
      definition->Title = condition->ParamCaption.isEmpty() ? name : condition->ParamCaption;
      definition->Description = QStringLiteral("Parametr: ") + definition->Title;
      definition->TriStateValues = condition->ParamTriStateValues;
      // Domain "1" is the fallback for a parameter; the condition's own domain, if it has one,
      // replaces it further down.
      if (!definition->Domain) definition->Domain = FindFieldDomain(QStringLiteral("1"));
    } else {
      TFieldDst* field = SysField(condition->IdSysField);
      // A condition on a field that no longer exists asks nothing.
      if (!field || name.isEmpty()) continue;
      // A copy, because the title, domain and flags changed below belong to this filter and must
      // not reach the field's shared definition.
      definition.reset(field->GetFieldDefinition()->CopyTo());
      if (!condition->ParamCaption.isEmpty()) definition->Title = condition->ParamCaption;
    }
    // Set for the copied definition too: with a field path the condition's name differs from the
    // field's, and the value could not be found by the field's own name.
    definition->Name = name;
    if (condition->ConditionType != 3) {
      // The condition's domain has to be in place first, because AllowsValueList judges the domain
      // the definition has by then. Only after that may the list domain replace it.
      if (condition->Domain) definition->Domain = condition->Domain;
      if (AllowsValueList(condition, definition.get(), FResolver))
        if (TDomainDstAbs* list = FindFieldDomain(QStringLiteral("310"))) definition->Domain = list;
      definition->Required = condition->Required;
      if (condition->TableDomainId != 0) definition->TableDomainId = condition->TableDomainId;
      if (condition->IdSysAction != 0) definition->LookupActionId = condition->IdSysAction;
      if (condition->IdSysConstList != 0) definition->ConstListId = condition->IdSysConstList;
      definition->DefaultText = condition->Value;
      // Parameters always go to the server.
      definition->External = condition->IsExternal || condition->ConditionType != 0;
    }
    // These flags may come along with the copied field and describe its use elsewhere; a field
    // that is hidden or locked there can still be asked for here.
    definition->Hidden = false;
    definition->ClientNotEdit = false;
    definition->DontFocus = false;
    TDataDefinition* kept = definition.release();
    list->AddDefinition(kept);
    // Only a report offers grouping, summing and a user condition for a field, and the pivot flag
    // needs pivot settings on top. Elsewhere the companions do not exist and lookups by their
    // names give null.
    if (FResolver && FResolver->HasReportSettings() && HasGroupingFields(condition, kept)) {
      addCompanion(kGroupBy + name, QStringLiteral("4"), QStringLiteral("      "));
      if (FResolver->HasPivotSettings())
        addCompanion(kPivot + name, QStringLiteral("4"), QStringLiteral("      "));
      addCompanion(kSumPosition + name, QStringLiteral("4"), QStringLiteral("      "));
      addCompanion(kUserCondition + name, QStringLiteral("9"), QString());
    }
  }
  return list;
}

std::unique_ptr<TDataEditMap> TDataResolver::CreateEditManager(
    const QList<TConditionData*>& definitions, TDataDefinitionList* fields) {
  auto values = std::make_unique<TDataEditMap>(true);
  for (int i = 0; fields && i < fields->Count(); ++i)
    if (TDataDstAbs* value = fields->GetDefinition(i)->CreateValue()) values->Add(value);
  // A second pass, because a value can be looked up by name only once it is in the map.
  // Definitions that were skipped for a missing field find no value and are passed over. Row lists
  // get no text, since BuildConditions reads their ids from the definition itself.
  for (TConditionData* condition : definitions) {
    TDataDstAbs* value = values->FindByName(GetConditionFieldName(condition));
    if (!value) continue;
    if (auto* range = dynamic_cast<TDateTimeRangeTable*>(value))
      PrepareRange(range, condition);
    else if (!condition->Value.isEmpty() && condition->ConditionType != 3)
      value->SetText(condition->Value);
  }
  return values;
}

TDataResolver::~TDataResolver() {
  // The values point at the definitions.
  FValues.reset();
  FDefinitions.reset();
}

void TDataResolver::PrepareRange(TDateTimeRangeTable* range, TConditionData* condition) {
  // A range without rows is given the chance to set up its first one. Row 0 can still be missing,
  // so each use below tests it. The work mode goes in before the text or the default range,
  // because the default range depends on it.
  if (range->GetRowCount() == 0) range->AfterAssign();
  TTableRowDstAbs* first = range->GetRow(0);
  QString mode;
  GetDateFilterWorkModeId(condition->DateWorkMode, mode);
  const QString key = QStringLiteral("id_sys_const_list-date_work_mode");
  if (TDataDstAbs* value = first ? first->FindValue(key) : nullptr) {
    value->SetText(mode);
  } else if (first && !mode.isEmpty()) {
    // A new row lacks the member: the value made for it becomes the row's, so that the row's
    // default range and everyone reading the row find the condition's mode.
    value = first->GetValueForKey(key, false);
    value->SetText(mode);
    // The row takes over a value it accepts as a child. One that neither has a parent nor is
    // accepted belongs to nobody and is deleted here.
    if (!value->HasParent() && !first->AddChild(value)) delete value;
  }
  if (!condition->Value.isEmpty())
    range->SetText(condition->Value);
  else
    range->CreateDefaultRange();
  // Only this comparison uses a second field; the others are finished once the range has its text.
  if (condition->FieldConditionType != 5) return;
  // A validity overlapping the period: its end is the second field.
  std::unique_ptr<TDataDefinition> second;
  if (condition->ConditionType == 0) {
    if (TFieldDst* field = SysField(condition->IdSysFieldSecond))
      second.reset(field->GetFieldDefinition()->CopyTo());
  } else if (condition->ConditionType == 2) {
    // A parameter has no second system field, so a definition is made up for it: "valid" gets
    // "valid-second" with the same domain. For condition type 1 nothing is made and the range
    // stays with one field.
    second = PMake<TDataDefinition>();
    second->Name = condition->ParamName + QStringLiteral("-second");
    second->Domain = condition->Domain;
  }
  if (!second) return;
  second->Hidden = false;
  second->ClientNotEdit = false;
  second->DontFocus = false;
  range->SetFieldDefinitionOwned(std::move(second));
}

bool TDataResolver::HasGroupingFields(TConditionData* condition, TDataDefinition* field) const {
  // An explicit yes or no on the condition decides; otherwise a field can be grouped when it looks
  // up an option.
  if (condition->YesNoGroup == TYesNoGroup::ygYes) return true;
  if (condition->YesNoGroup == TYesNoGroup::ygNo) return false;
  return field && field->LookupOptionId != 0;
}

void TDataResolver::ApplyDefaultValues() {
  // Fills only values that are empty. In the silent path this runs after ApplySavedFilters, so a
  // value that a saved filter without a definition has cleared gets the configured default back.
  // The form path does not call it, and such a field opens empty.
  for (TConditionData* condition : FConditions) {
    TDataDstAbs* value = FValues->FindByName(GetConditionFieldName(condition));
    if (value && value->IsEmpty() && !condition->Value.isEmpty() && condition->ConditionType != 3)
      value->SetText(condition->Value);
  }
}

bool TDataResolver::ShowFilterForm(TFormEditThemeOverride* theme) {
  // The form gets this resolver's own values, so what the user enters is there for building the
  // conditions as soon as it returns true.
  IFilterForms& forms = Service<IFilterForms>();
  return theme ? forms.ShowThemedFilterForm(FResolver, FValues.get(), FConditions, theme)
               : forms.ShowFilterForm(FResolver, FValues.get(), FConditions);
}

// --- TFilterResolver -----------------------------------------------------------------------------

TFilterResolver::TFilterResolver() = default;

TFilterResolver::~TFilterResolver() {
  FClient.reset();
  FRequest.reset();
}

std::unique_ptr<TFilterResolver> TFilterResolver::CreateForView(qint64 viewId) {
  auto resolver = PMake<TFilterResolver>();
  resolver->FViewId = viewId;
  TDataBaseDst* descriptor = viewId != 0 ? TDataBaseDst::Instance() : nullptr;
  TSysViewData* view = descriptor ? descriptor->GetSysView(viewId) : nullptr;
  // An unknown view or one without a filter row gives a resolver without definitions, and its
  // Resolve returns at once.
  if (!view || view->GetFilterCondId() == 0) return resolver;
  // The rows stay with the resolver: a table fetched for it goes with it.
  resolver->FFilterCondTable = descriptor->GetTable(TSysOptionDstTable::GetSysFilterCondTableId());
  TTableDst* rows = resolver->FFilterCondTable.get();
  resolver->SetFilterConditionRow(
      rows ? dynamic_cast<TSysFilterCondData*>(rows->FindRowById(view->GetFilterCondId()))
           : nullptr);
  return resolver;
}

void TFilterResolver::SetFilterConditionRow(TSysFilterCondData* row) {
  FFilterCondRow = row;
  // The list is cleared before the table goes, because its pointers may lead into that table.
  // Trees already built and kept filters are not touched by a change of row.
  FDefinitionRows.clear();
  FOwnTable.reset();
  FIncludeChildNodes = row && row->IncludesChildNodes();
  TJsonValue* conditions = row ? row->GetConditions() : nullptr;
  if (!conditions) return;
  auto* table = dynamic_cast<TConditionTable*>(conditions);
  if (!table) {
    // The member came as plain JSON: its rows are read into a table of definitions.
    FOwnTable = PMake<TConditionTable>();
    ReadRowsText(FOwnTable.get(), conditions->GetJson());
    table = FOwnTable.get();
  }
  // From here on the definitions are plain pointers into the row's own table or into FOwnTable, so
  // they are valid only while that table lives.
  for (int i = 0; i < table->GetRowCount(); ++i)
    if (TConditionData* condition = table->GetCondition(i)) FDefinitionRows.append(condition);
}

bool TFilterResolver::HasChangeableConditions() const {
  for (TConditionData* condition : FDefinitionRows)
    if (condition->Changeable) return true;
  return false;
}

bool TFilterResolver::HasReportSettings() const {
  return FFilterCondRow && FFilterCondRow->IsReportSettings();
}

bool TFilterResolver::HasPivotSettings() const {
  return FFilterCondRow && FFilterCondRow->HasPivotSettings();
}

bool TFilterResolver::HasPivotDateColumn() const {
  // HasPivotSettings comes first because it also makes sure that the row is there.
  return HasPivotSettings() && !FFilterCondRow->GetPivotDateColumnName().isEmpty();
}

void TFilterResolver::SetOrderOfGrouping(std::unique_ptr<TJsonValue> order) {
  FOrderOfGrouping = std::move(order);
  if (FOrderOfGrouping) FOrderOfGrouping->SetKey(QStringLiteral("order_of_grouping"));
}

void TFilterResolver::SetKeptFilters(TJsonValue* filters) {
  // Both copies are set, so the next FinishFilters compares with these filters and reports no
  // change when the user leaves them as they were.
  FKeptFilters = CopyOf(filters);
  FPreviousFilters = CopyOf(filters);
}

TFilterResolveResult TFilterResolver::Resolve(bool ask) {
  TFilterResolveResult result;
  result.IncludeChildNodes = FIncludeChildNodes;
  // Without definitions nothing is built, and the trees and filters of an earlier call remain.
  if (FDefinitionRows.isEmpty()) return result;
  auto client = PMake<TAndCondition>();
  auto request = PMake<TAndCondition>();
  // The result only borrows the trees. After success FClient and FRequest own them, so these
  // pointers hold until the next Resolve or RebuildConditions replaces the trees.
  result.ClientConditions = client.get();
  result.RequestConditions = request.get();
  QList<TConditionData*> form;
  QList<TConditionData*> silent;
  for (TConditionData* condition : FDefinitionRows) {
    if (condition->RefreshData) result.RefreshData = true;
    // With ask, the form gets the conditions marked for asking on opening; without it, those
    // marked as changeable. The rest is resolved silently, so a condition that is changeable but
    // not marked for asking stays out of the form when ask is set.
    if ((ask && condition->AskOnWindow) || (!ask && condition->Changeable))
      form.append(condition);
    else
      silent.append(condition);
  }
  // One reset for both groups: each appends its filters to the same array, and a reset between
  // them would lose those of the silent group.
  ResetFilters();
  if (!silent.isEmpty()) ResolveSilently(silent, result);
  if (!form.isEmpty()) ResolveWithForm(form, result);
  // Both new trees are local and end with this method, so the result must not keep pointing at
  // them. FinishFilters is not reached either, which leaves the kept and previous filters alone.
  if (result.Cancelled) {
    // The window does not open: the previous trees stand.
    result.ClientConditions = nullptr;
    result.RequestConditions = nullptr;
    return result;
  }
  FinishFilters();
  FClient = std::move(client);
  FRequest = std::move(request);
  return result;
}

void TFilterResolver::AddConditionsOf(const QList<TConditionData*>& list,
                                      TDataEditValuesAbs* values, TFilterResolveResult& result) {
  // Each group gets its own AND subtree, added only when it holds something. With silent and asked
  // conditions the root therefore has up to two children.
  auto client = PMake<TAndCondition>();
  auto request = PMake<TAndCondition>();
  BuildConditions(list, values, client.get(), request.get());
  if (client->GetCount() > 0) result.ClientConditions->Add(std::move(client));
  if (request->GetCount() > 0) result.RequestConditions->Add(std::move(request));
}

void TFilterResolver::ResolveSilently(const QList<TConditionData*>& list,
                                      TFilterResolveResult& result) {
  // Saved filters replace the configured starting texts, then the defaults fill what is still
  // empty, and only then are the conditions built.
  TDataResolver data(list, this);
  ApplySavedFilters(list, data.GetValues());
  data.ApplyDefaultValues();
  AddConditionsOf(list, data.GetValues(), result);
}

void TFilterResolver::ResolveWithForm(const QList<TConditionData*>& list,
                                      TFilterResolveResult& result) {
  TDataResolver data(list, this);
  // Done before the form opens, so that it shows what the user entered last time.
  ApplySavedFilters(list, data.GetValues());
  if (!data.ShowFilterForm()) {
    result.Cancelled = true;
    // The silent group has already written to the current filters; going back to the kept ones
    // drops those entries.
    RestoreFilters();
    return;
  }
  AddConditionsOf(list, data.GetValues(), result);
}

void TFilterResolver::RebuildConditions(const QList<TConditionData*>& definitions,
                                        TDataEditValuesAbs* values) {
  // The same building as in Resolve, but with the caller's values: no saved filters or defaults
  // are applied. The old trees are replaced only after the new ones are filled, and afterwards
  // both members exist even when no condition came out.
  auto client = PMake<TAndCondition>();
  auto request = PMake<TAndCondition>();
  ResetFilters();
  BuildConditions(definitions, values, client.get(), request.get());
  FinishFilters();
  FClient = PMake<TAndCondition>();
  FRequest = PMake<TAndCondition>();
  if (client->GetCount() > 0) FClient->Add(std::move(client));
  if (request->GetCount() > 0) FRequest->Add(std::move(request));
}

void TFilterResolver::SaveFilters(const QList<TConditionData*>& definitions,
                                  TDataEditValuesAbs* values) {
  // Renews the filters alone; the client and request trees stay as they are.
  ResetFilters();
  CollectFilters(definitions, values);
  FinishFilters();
}

void TFilterResolver::BuildConditions(const QList<TConditionData*>& definitions,
                                      TDataEditValuesAbs* values, TAndCondition* client,
                                      TAndCondition* request) {
  for (TConditionData* definition : definitions) {
    if (definition->ConditionType == 3) {
      // A list of row ids comes from the definition's text, not from an edit value, and only the
      // client tests it. "12, 15" gives the ids 12 and 15; a part that is not a number gives 0.
      auto ids = PMake<TRowIdInSetCondition>();
      ids->SetComparison(definition->FieldConditionType);
      for (const QString& part : definition->Value.split(QLatin1Char(',')))
        ids->AddId(part.trimmed().toLongLong());
      client->Add(std::move(ids));
      continue;
    }
    const QString name = TDataResolver::GetConditionFieldName(definition);
    TDataDstAbs* value = values ? values->FindByName(name) : nullptr;
    if (!value) continue;
    // Null when the definitions were built without report settings, so each companion is tested
    // before use.
    TDataDstAbs* groupBy = values->FindByName(kGroupBy + name);
    TDataDstAbs* pivot = values->FindByName(kPivot + name);
    TDataDstAbs* userCondition = values->FindByName(kUserCondition + name);
    TDataDstAbs* sumPosition = values->FindByName(kSumPosition + name);
    // An empty reference limits nothing and is dropped, unless a flag is on: the server still has
    // to group by, sum or pivot the field.
    if (value->IsReference() && value->IsEmpty() && !IsOn(groupBy) && !IsOn(sumPosition) &&
        !IsOn(pivot))
      continue;
    // A parameter belongs to the where text.
    if (definition->ConditionType != 0 && value->GetDefinition())
      value->GetDefinition()->External = true;
    std::unique_ptr<ICondition> condition = CreateEqualCondition(
        nullptr, value->GetDefinition(), value, definition->FieldConditionType);
    if (!condition) continue;
    condition->Invisible = definition->Invisible;
    condition->NotPrintable = definition->IsNotPrintable;
    condition->IncludeEmpty = definition->EmptyValue;
    condition->SqlName = definition->SqlName;
    condition->SqlNameSecond = definition->SqlNameSecond;
    condition->ShortCaption = definition->ShortCaption;
    condition->NoViewerFilter = definition->NoViewerFilter;
    // The client tests the field itself, without the report's grouping. A value left empty asks
    // the server nothing, and so nothing of the rows either (no "= ''" dropping filled ones).
    if (definition->ConditionType == 0 && !condition->IsEmpty()) client->Add(condition->Clone());
    // A companion that exists sets its flag either way, on or off; a missing one leaves the
    // condition's flag alone. The client's clone was taken before this and does not get these
    // settings.
    if (groupBy) condition->GroupBy = IsOn(groupBy);
    if (sumPosition) condition->SumPosition = IsOn(sumPosition);
    if (pivot) condition->Pivot = IsOn(pivot);
    if (userCondition) condition->UserCondition = userCondition->GetText();
    // Conditions with an empty value that got this far go to the request as well, where their
    // grouping and other flags count.
    request->Add(std::move(condition));
  }
  // Saving comes after the loop and reads the same values, so each build also adds its entries to
  // the current filters.
  CollectFilters(definitions, values);
}

void TFilterResolver::ResetFilters() { FCurrentFilters = NewFiltersArray(); }

void TFilterResolver::CollectFilters(const QList<TConditionData*>& definitions,
                                     TDataEditValuesAbs* values) {
  // The array is created only when missing: successive calls within one round add to it.
  if (!FCurrentFilters) ResetFilters();
  for (TConditionData* definition : definitions) {
    if (!definition->SaveInConfig) continue;
    const QString name = TDataResolver::GetConditionFieldName(definition);
    TDataDstAbs* value = values ? values->FindByName(name) : nullptr;
    if (!value) continue;
    auto item = PMake<TJsonValue>();
    item->SetKind(TJsonKind::jkObject);
    item->SetChildString(QStringLiteral("name"), name);
    // Tells whether the item has something worth keeping. A grouping, pivot or sum text or a
    // filled value sets it; a user condition is written along but does not keep an item by itself.
    bool holds = false;
    const auto companion = [&](const QString& prefix, const QString& key) {
      TDataDstAbs* flag = values->FindByName(prefix + name);
      if (!flag || flag->GetText().isEmpty()) return;
      item->SetChildString(key, flag->GetText());
      holds = true;
    };
    companion(kGroupBy, QStringLiteral("group_by"));
    companion(kPivot, QStringLiteral("pivot"));
    if (TDataDstAbs* user = values->FindByName(kUserCondition + name); user && !user->IsEmpty())
      item->SetChildString(QStringLiteral("user_condition"),
                           user->GetText().isEmpty() ? QStringLiteral("0") : user->GetText());
    companion(kSumPosition, QStringLiteral("sum_pos"));
    // The value's JSON is preferred, so that lists and ranges keep their structure. When it gives
    // nothing, the plain text is stored as a string.
    const QString json = value->GetJson();
    auto saved = PMake<TJsonValue>();
    if (!json.isEmpty()) TJsonParser::Parse(json, saved.get());
    if (saved->GetJson().isEmpty() && !value->GetText().isEmpty())
      saved->SetString(value->GetText());
    if (!saved->GetJson().isEmpty() && !value->IsEmpty()) {
      saved->SetKey(QStringLiteral("definition"));
      item->AddChild(saved.release());
      holds = true;
    }
    // A field that is grouped but left empty is saved with "group_by" and no "definition";
    // ApplySavedFilters relies on that difference. An item not kept is freed here with its
    // pointer.
    if (holds) FCurrentFilters->AddItem(item.release());
  }
}

void TFilterResolver::FinishFilters() {
  if (!FCurrentFilters) ResetFilters();
  const QString previous = FPreviousFilters ? FPreviousFilters->GetJson() : QString();
  // The comparison has to come before the previous filters are overwritten below. It compares JSON
  // texts, so a different order of entries also counts as a change.
  FFiltersChanged = FCurrentFilters->GetJson() != previous;
  FKeptFilters = CopyOf(FCurrentFilters.get());
  FPreviousFilters = CopyOf(FCurrentFilters.get());
}

void TFilterResolver::RestoreFilters() {
  // Undoes what was collected since the last FinishFilters; with nothing kept it starts from an
  // empty array.
  FCurrentFilters = FKeptFilters ? CopyOf(FKeptFilters.get()) : NewFiltersArray();
}

void TFilterResolver::ApplySavedFilters(const QList<TConditionData*>& definitions,
                                        TDataEditValuesAbs* values) {
  if (!FKeptFilters || !values) return;
  for (TConditionData* definition : definitions) {
    if (!definition->SaveInConfig) continue;
    const QString name = TDataResolver::GetConditionFieldName(definition);
    TDataDstAbs* value = values->FindByName(name);
    TJsonValue* saved = nullptr;
    // The first item with the name wins. Without one the value keeps the text it started with.
    for (int i = 0; i < FKeptFilters->Count() && !saved; ++i)
      if (FKeptFilters->GetItem(i)->GetChildString(QStringLiteral("name")) == name)
        saved = FKeptFilters->GetItem(i);
    if (!saved || !value) continue;
    const auto companion = [&](const QString& prefix, const QString& key) {
      // A member that was not saved leaves the companion as it is.
      TJsonValue* member = saved->FindChild(key);
      TDataDstAbs* flag = values->FindByName(prefix + name);
      if (member && flag) flag->SetText(member->GetString());
    };
    companion(kGroupBy, QStringLiteral("group_by"));
    companion(kSumPosition, QStringLiteral("sum_pos"));
    companion(kPivot, QStringLiteral("pivot"));
    companion(kUserCondition, QStringLiteral("user_condition"));
    TJsonValue* member = saved->FindChild(QStringLiteral("definition"));
    // The item was saved for its companions while the value was empty, so the value is emptied
    // here too, replacing the starting text from the definition.
    if (!member) {
      value->SetText(QString());
      continue;
    }
    // Objects and arrays go in as JSON text, simple values as their bare string without JSON
    // quoting.
    const bool structured =
        member->GetKind() == TJsonKind::jkObject || member->GetKind() == TJsonKind::jkArray;
    QString text = (structured ? member->GetJson() : member->GetString()).trimmed();
    // Rows the user may no longer see are dropped silently.
    if (dynamic_cast<TIdFkListData*>(value))
      text = FilterAccessibleIds(value->GetDefinition(), text);
    else if (value->IsReference() && !IsRowAccessible(value->GetDefinition(), text))
      text.clear();
    // A single reference saved as a list is not one.
    if (value->IsReference() && text.contains(u'[') && text.contains(u']')) text.clear();
    value->SetText(text);
  }
}

bool TFilterResolver::IsRowAccessible(TDataDefinition* definition, const QString& text) {
  // A list with one id counts as that id: "[12]" gives 12. With several ids the text is emptied,
  // which gives the id 0 below.
  QString id = text;
  if (id.contains(u'[') && id.contains(u']')) {
    if (id.contains(u','))
      id.clear();
    else
      id.remove(u'[').remove(u']');
  }
  const qint64 rowId = id.trimmed().toLongLong();
  // A copy of a field's definition names the option through its field row.
  qint64 optionId = definition ? definition->RelatedOptionId : 0;
  if (optionId == 0 && definition && definition->FieldRow)
    optionId = definition->FieldRow->GetFieldDefinition()->RelatedOptionId;
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  // With no id, no option or no descriptor there is no row to ask, and the answer is yes. It is
  // also yes when the row is not found; only a row that is found and denies access gives no.
  if (optionId == 0 || rowId == 0 || !descriptor) return true;
  TTableRowDstAbs* row = descriptor->GetRow(rowId, optionId);
  return !row || row->HasAccess();
}

QString TFilterResolver::FilterAccessibleIds(TDataDefinition* definition, const QString& text) {
  QString list = text;
  // "[3, 8,,9]" becomes the parts 3, 8 and 9; if 8 is refused, the result is "[3,9]". When nothing
  // is left the text is empty rather than "[]".
  list.remove(u'[').remove(u']');
  QStringList kept;
  for (const QString& part : list.trimmed().split(u',', Qt::SkipEmptyParts))
    if (IsRowAccessible(definition, part.trimmed())) kept.append(part.trimmed());
  return kept.isEmpty() ? QString() : u'[' + kept.join(u',') + u']';
}

void TFilterResolver::ClearSavedValues(const QList<TConditionData*>& definitions,
                                       TDataEditValuesAbs* values) {
  if (!values) return;
  for (TConditionData* definition : definitions) {
    if (!definition->SaveInConfig) continue;
    const QString name = TDataResolver::GetConditionFieldName(definition);
    // The empty prefix stands for the condition's own value. Only the edit values change here; the
    // kept filters stay until they are saved again.
    for (const QString& prefix : {QString(), kGroupBy, kPivot, kSumPosition})
      if (TDataDstAbs* value = values->FindByName(prefix + name)) value->SetText(QString());
  }
}

void TFilterResolver::WriteLinkedData(TDataEditValuesAbs* values) {
  if (!values) return;
  // Works from the request tree, so it reflects the last Resolve that was not cancelled or the
  // last RebuildConditions.
  for (TConditionData* definition : FDefinitionRows) {
    if (!definition->LinkedToOption) continue;
    QString name;
    if (definition->IdSysFieldLinked != 0 || definition->IdSysField != 0) {
      // The linked field goes before the condition's own. The message below ends with 1 when the
      // linked id was not found and with 2 for the condition's own id.
      const bool linked = definition->IdSysFieldLinked != 0;
      const qint64 id = linked ? definition->IdSysFieldLinked : definition->IdSysField;
      TFieldDst* field = SysField(id);
      if (!field) {
        ShowInfo(QStringLiteral("Pole o id ") + QString::number(id) +
                 QStringLiteral(" nie znajduje się w bazie. (TFilterResolver.WriteLinkedData ") +
                 (linked ? u'1' : u'2') + u')');
        continue;
      }
      name = field->GetName();
    } else {
      name = definition->ParamName;
    }
    ICondition* condition = ICondition::FindByFieldName(FRequest.get(), name);
    TDataDstAbs* value = values->FindByName(name);
    // An empty condition leaves the target value untouched instead of clearing it.
    if (!condition || !value || condition->IsEmpty()) continue;
    // The target takes a single text, so a condition with more is reduced: a period gives its
    // start date and a set its first value. For 1 March to 1 April, 1 March is written.
    if (auto* single = dynamic_cast<TSingleValueCondition*>(condition)) {
      if (single->GetValue()) value->SetText(single->GetValue()->GetText());
    } else if (auto* period = dynamic_cast<TFieldDateTimeCondition*>(condition)) {
      value->SetText(DateToJsonText(period->GetStartDate()));
    } else if (auto* set = dynamic_cast<TMultiValueCondition*>(condition)) {
      if (set->GetValueCount() > 0) value->SetText(set->GetValue(0)->GetText());
    }
  }
}
