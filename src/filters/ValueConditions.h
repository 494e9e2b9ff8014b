#pragma once
// The condition a typed value stands for, as the filter form's values become conditions: a
// date range its period's, a list of references the set of its ids, any other value an
// equality on its text.

#include <memory>

class ICondition;
class TDataDefinition;
class TDataDstAbs;
class TFieldDstAbs;

// The condition on the field (or, without one, the definition; else the value's own) holding
// the value, with the comparison code; the caller owns it. Nil for nil.
std::unique_ptr<ICondition> CreateEqualCondition(TFieldDstAbs* field, TDataDefinition* definition,
                                                 TDataDstAbs* value, int comparison);
