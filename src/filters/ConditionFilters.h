#pragma once
// The condition filters of a data model: the model's own condition and its masters'. The
// result refers to the input's lines the condition holds for, so that filtering copies no row.

#include <memory>

#include "datamodel/GridData.h"
#include "editing/DataModel.h"

class TConditionFilter : public TModelFilterAbs {
public:
  ~TConditionFilter() override;

  // Not owned; the filter is built again at the next apply.
  void SetCondition(TModelConditionAbs* condition) override;
  TModelConditionAbs* GetCondition() const { return FCondition; }
  // False without a condition; a compound one counts when it holds a value.
  bool HasCondition();
  // Without a condition, or with a compound one that is empty, every row passes untouched.
  bool IsActive() override;
  TGridDataAbs* Apply(TGridDataAbs* input) override;
  std::unique_ptr<TGridDataAbs> ApplyApart(TGridDataAbs* input) override;
  bool RowPasses(TTableRowDstAbs* row) override;
  bool AddRow(TTableRowDstAbs* row) override;
  void RemoveRow(TTableRowDstAbs* row) override;
  void ClearResult() override;
  QString GetDescription() override;

private:
  bool Holds(IGridRow* gridRow);
  // A new grid data with the input's columns and the lines the condition holds for.
  std::unique_ptr<TGridData> Filter(TGridDataAbs* input);

  TModelConditionAbs* FCondition = nullptr;
  std::unique_ptr<TGridData> FResult;
  TGridDataAbs* FSource = nullptr;
};

// The model's filters the filtering library has so far: the condition filters; the others pass
// every row on.
class TFilterModelFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override;
};
