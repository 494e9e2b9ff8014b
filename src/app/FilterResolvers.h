#pragma once
// The option managers' filter resolvers: the filtering library's resolver of a view, as the
// managers and the browse settings see it.

#include <memory>

#include "filters/FilterResolver.h"
#include "options/OptionManagerList.h"
#include "views/ViewValueParts.h"

class TViewFilterResolver : public TFilterResolverAbs {
public:
  TViewFilterResolver(std::unique_ptr<TFilterResolver> resolver, TJsonValue* grouping);
  ~TViewFilterResolver() override;
  TJsonValue* GetFiltersJson() override { return FResolver->GetKeptFilters(); }
  TJsonValue* GetGroupingJson() override { return FResolver->GetOrderOfGrouping(); }
  TJsonValue* GetFilterConditionRow() override;
  QString GetGrainTypeText() override { return FResolver->GrainTypeText; }
  void WriteLinkedData(TDataEditMap* values) override;
  TFilterResolver* GetConditionResolver() override { return FResolver.get(); }
  TFilterResolver* GetResolver() const { return FResolver.get(); }

private:
  std::unique_ptr<TFilterResolver> FResolver;
};

class TViewFilterResolvers : public IFilterResolvers {
public:
  // Nil for a view without a filter-condition row; nil with cancelled set when the user
  // cancelled the form.
  std::unique_ptr<TFilterResolverAbs> CreateForView(qint64 viewId, TJsonValue* filters,
                                                    TJsonValue* pivot, TJsonValue* grouping,
                                                    bool& cancelled) override;
};

// The values' conditions are the filtering library's: a value asked for its equal condition
// (the filter form's and the resolver's values) gets the condition of its class.
class TFilterValueParts : public TViewValueParts {
public:
  TRowConditionAbs* CreateEqualCondition(TFieldDstAbs* field, TDataDefinition* definition,
                                         TDataDstAbs* value, int comparison) override;
};
