/*
 * Sorts a typed value by its run-time class and builds the matching condition from it. The range
 * class is tested first, then the id list, and what is left becomes an equality. In each branch
 * the condition is made for a definition, then filled with the value, and gets the comparison code
 * last.
 */
#include "filters/ValueConditions.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTablesFilters.h"
#include "editing/DomainValues.h"
#include "filters/Conditions.h"
#include "filters/DatePeriods.h"

std::unique_ptr<ICondition> CreateEqualCondition(TFieldDstAbs* field, TDataDefinition* definition,
                                                 TDataDstAbs* value, int comparison) {
  if (!value) return nullptr;
  // The field's definition replaces the one passed in; the value's own serves only when both are
  // missing.
  if (field) definition = field->GetFieldDefinition();
  if (!definition) definition = value->GetDefinition();
  const quint8 code = static_cast<quint8>(comparison);

  if (auto* range = dynamic_cast<TDateTimeRangeTable*>(value)) {
    // The form's periods are the user's: "today and the next 7 days" spans those days.
    auto resolver =
        TDateTimeConditionResolver::CreateForDefinition<TDateTimeConditionResolverUpgrade>(
            definition);
    resolver->SecondFieldDefinition = range->GetFieldDefinitionOwned();
    // Without a first row the resolver keeps its own defaults.
    if (TDateTimeRangeData* row = range->GetRange(0)) {
      resolver->PeriodType = row->PeriodType;
      resolver->Grain = row->TimeGrain;
      resolver->FirstDate = row->FirstDate;
      resolver->SecondDate = row->SecondDate;
      resolver->Count = row->Duration;
    }
    std::unique_ptr<TFieldDateTimeCondition> condition = resolver->CreateCondition();
    condition->SetComparison(code);
    return condition;
  }
  if (auto* list = dynamic_cast<TIdFkListData*>(value)) {
    // The members are single references, not lists.
    std::unique_ptr<TDataDefinition> member(definition ? definition->CopyTo()
                                                       : PNew<TDataDefinition>());
    // The domain is set on a copy, so the caller's definition keeps its own. When no such domain
    // is found, the copy stays as it was.
    if (TDomainDstAbs* reference = FindFieldDomain(QStringLiteral("3"))) member->Domain = reference;
    std::unique_ptr<TParamValueInSetCondition> condition =
        TParamValueInSetCondition::CreateForDefinition(member.get());
    // An empty list gives a condition with no values added, not nil.
    for (int i = 0; i < list->GetCount(); ++i) condition->AddValueFrom(list->GetItemValue(i));
    condition->SetComparison(code);
    return condition;
  }
  std::unique_ptr<TParamEqualValueCondition> condition =
      TParamEqualValueCondition::CreateForDefinition(definition);
  condition->SetValueFrom(value);
  condition->SetComparison(code);
  return condition;
}
