#pragma once
// The option managers' filter resolvers: the filtering library's resolver of a view, as the
// managers and the browse settings see it.

#include <memory>

#include "filters/FilterResolver.h"
#include "options/OptionManagerList.h"

class TViewFilterResolver : public TFilterResolverAbs {
public:
  TViewFilterResolver(std::unique_ptr<TFilterResolver> resolver, TJsonValue* grouping);
  ~TViewFilterResolver() override;
  TJsonValue* GetFiltersJson() override { return FResolver->GetKeptFilters(); }
  TJsonValue* GetGroupingJson() override { return FResolver->GetOrderOfGrouping(); }
  TJsonValue* GetFilterConditionRow() override;
  QString GetGrainTypeText() override { return FResolver->GrainTypeText; }
  void WriteLinkedData(TDataEditMap* values) override;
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
