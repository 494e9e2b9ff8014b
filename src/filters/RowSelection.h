#pragma once
// The filtering library's parts of the data model: its conditions in place of the plain ones,
// and the row selection (declared with the model's parts).

#include <QtCore/QList>
#include <memory>

#include "datamodel/GridData.h"
#include "editing/ModelParts.h"

// The conditions of master-detail links as the filtering library's own, so that they describe
// themselves, go to the server and mark failed values; the row selection is the model's.
class TFilterModelParts : public IModelParts {
public:
  std::unique_ptr<TValueSetConditionAbs> CreateValueInSetCondition(TFieldDstAbs* field) override;
  std::unique_ptr<TCompoundConditionAbs> CreateCompoundCondition(bool isAnd) override;
};
