/*
 * Supplies master-detail links with this library's own conditions: a value-in-set condition made
 * for the given field, or a new compound that joins its parts by and or by or, as the flag asks.
 */
#include "filters/RowSelection.h"

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "filters/CompoundConditions.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

std::unique_ptr<TValueSetConditionAbs> TFilterModelParts::CreateValueInSetCondition(
    TFieldDstAbs* field) {
  return TParamValueInSetCondition::CreateForField(field);
}

std::unique_ptr<TCompoundConditionAbs> TFilterModelParts::CreateCompoundCondition(bool isAnd) {
  if (isAnd) return PMake<TAndCondition>();
  return PMake<TOrCondition>();
}
