#include "app/FilterResolvers.h"

#include "datamodel/DefinitionTables.h"
#include "editing/EditBuffer.h"
#include "filters/Conditions.h"
#include "filters/ValueConditions.h"
#include "foundation/Json.h"

TViewFilterResolver::TViewFilterResolver(std::unique_ptr<TFilterResolver> resolver,
                                         TJsonValue* grouping)
    : FResolver(std::move(resolver)), FGrouping(grouping ? grouping->Clone() : nullptr) {}

TViewFilterResolver::~TViewFilterResolver() = default;

TJsonValue* TViewFilterResolver::GetFilterConditionRow() {
  return FResolver->GetFilterConditionRow();
}

void TViewFilterResolver::WriteLinkedData(TDataEditMap* values) {
  FResolver->WriteLinkedData(values);
}

std::unique_ptr<TFilterResolverAbs> TViewFilterResolvers::CreateForView(
    qint64 viewId, TJsonValue* filters, TJsonValue*, TJsonValue* grouping, bool& cancelled) {
  cancelled = false;
  std::unique_ptr<TFilterResolver> resolver = TFilterResolver::CreateForView(viewId);
  if (!resolver->GetFilterConditionRow()) return nullptr;
  resolver->SetKeptFilters(filters);
  if (resolver->Resolve(true).Cancelled) {
    cancelled = true;
    return nullptr;
  }
  return std::make_unique<TViewFilterResolver>(std::move(resolver), grouping);
}

TRowConditionAbs* TFilterValueParts::CreateEqualCondition(TFieldDstAbs* field,
                                                          TDataDefinition* definition,
                                                          TDataDstAbs* value, int comparison) {
  return ::CreateEqualCondition(field, definition, value, comparison).release();
}
