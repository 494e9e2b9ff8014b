#pragma once
// The filter form as the filtering library asks for it: the form edits copies of the resolver's
// values, which take the copies' contents only when the user confirms; a cancelled form leaves
// the values, and the resolver's trees and kept filters, as they were.

#include "filters/FilterResolver.h"

class TFilterForms : public IFilterForms {
public:
  bool ShowFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                      const QList<TConditionData*>& definitions) override;
  bool ShowThemedFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                            const QList<TConditionData*>& definitions,
                            TFormEditThemeOverride* theme) override;
};
