/*
 * Runs a view's filter form with the given settings and hands back the answer behind the interface
 * the option managers use. CreateForView makes the resolver, sets its filters, grouping, grain and
 * count option, then calls Resolve; a completed run is wrapped in TViewFilterResolver, which owns
 * it and forwards calls to it. TFilterValueParts stands apart and passes equal conditions on to
 * the filtering library.
 */
#include "app/FilterResolvers.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "editing/EditBuffer.h"
#include "filters/Conditions.h"
#include "filters/ValueConditions.h"
#include "foundation/Json.h"

TViewFilterResolver::TViewFilterResolver(std::unique_ptr<TFilterResolver> resolver,
                                         TJsonValue* grouping)
    : FResolver(std::move(resolver)) {
  // A grouping the resolver already holds wins; a copy of the one passed in is set when there is
  // none.
  if (grouping && !FResolver->GetOrderOfGrouping())
    FResolver->SetOrderOfGrouping(grouping->Clone());
}

TViewFilterResolver::~TViewFilterResolver() = default;

TJsonValue* TViewFilterResolver::GetFilterConditionRow() {
  return FResolver->GetFilterConditionRow();
}

void TViewFilterResolver::WriteLinkedData(TDataEditMap* values) {
  FResolver->WriteLinkedData(values);
}

std::unique_ptr<TFilterResolverAbs> TViewFilterResolvers::CreateForView(
    qint64 viewId, TJsonValue* filters, TJsonValue* pivot, TJsonValue* grouping, bool& cancelled) {
  // Cleared first, so that nil for a missing condition row is not taken for a cancel.
  cancelled = false;
  std::unique_ptr<TFilterResolver> resolver = TFilterResolver::CreateForView(viewId);
  if (!resolver->GetFilterConditionRow()) return nullptr;
  resolver->SetKeptFilters(filters);
  // The filter form starts from the saved order of grouping and time grain, and counts the rows
  // of the view's option before it confirms.
  if (grouping) resolver->SetOrderOfGrouping(grouping->Clone());
  if (TJsonValue* grain = pivot ? pivot->FindChild(QStringLiteral("grain_type")) : nullptr)
    resolver->GrainTypeText = grain->GetString();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (TSysViewData* view = descriptor ? descriptor->GetSysView(viewId) : nullptr)
    resolver->CountOptionId = view->GetChildInteger(QStringLiteral("id_sys_option"));
  if (resolver->Resolve(true).Cancelled) {
    cancelled = true;
    return nullptr;
  }
  return std::make_unique<TViewFilterResolver>(std::move(resolver), grouping);
}

TRowConditionAbs* TFilterValueParts::CreateEqualCondition(TFieldDstAbs* field,
                                                          TDataDefinition* definition,
                                                          TDataDstAbs* value, int comparison) {
  // The leading :: picks the library's free function, since the bare name would find this method.
  // With release the caller gets a raw pointer and must free it.
  return ::CreateEqualCondition(field, definition, value, comparison).release();
}
