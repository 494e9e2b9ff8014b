#include "filters/ConditionFilters.h"

#include "datamodel/GridRow.h"
#include "editing/ModelParts.h"
#include "filters/Conditions.h"

TConditionFilter::~TConditionFilter() = default;

void TConditionFilter::SetCondition(TModelConditionAbs* condition) {
  FCondition = condition;
  SetDirty(true);
}

bool TConditionFilter::HasCondition() {
  if (!FCondition) return false;
  if (!dynamic_cast<TCompoundConditionAbs*>(FCondition)) return true;
  auto* condition = dynamic_cast<ICondition*>(FCondition);
  return !condition || condition->HasValue();
}

bool TConditionFilter::IsActive() {
  if (!FCondition) return false;
  if (!dynamic_cast<TCompoundConditionAbs*>(FCondition)) return true;
  auto* condition = dynamic_cast<ICondition*>(FCondition);
  return !condition || !condition->IsEmpty();
}

bool TConditionFilter::Holds(IGridRow* gridRow) { return FCondition->Evaluate(gridRow); }

std::unique_ptr<TGridData> TConditionFilter::Filter(TGridDataAbs* input) {
  auto* source = dynamic_cast<TGridData*>(input);
  if (!source) return nullptr;
  std::unique_ptr<TGridData> result = TGridData::CreateCopy(*source);
  for (IGridRow* gridRow : source->GetRows())
    if (Holds(gridRow)) result->GetRows().Add(gridRow);
  return result;
}

TGridDataAbs* TConditionFilter::Apply(TGridDataAbs* input) {
  if (!IsActive() || !input || input == FResult.get()) {
    FResult.reset();
    FSource = nullptr;
    SetDirty(false);
    return input;
  }
  if (IsDirty() || !FResult || FSource != input) {
    // The old lines are the old input's: the result goes before anything reads them.
    FResult.reset();
    FResult = Filter(input);
    FSource = FResult ? input : nullptr;
  }
  SetDirty(false);
  return FResult ? FResult.get() : input;
}

std::unique_ptr<TGridDataAbs> TConditionFilter::ApplyApart(TGridDataAbs* input) {
  if (!IsActive() || !input) return nullptr;
  return Filter(input);
}

bool TConditionFilter::RowPasses(TTableRowDstAbs* row) {
  if (!FResult || !IsActive() || !row) return true;
  TGridRow gridRow;
  gridRow.SetRow(row);
  const bool holds = Holds(&gridRow);
  gridRow.SetRow(nullptr);
  return holds;
}

bool TConditionFilter::AddRow(TTableRowDstAbs* row) {
  if (!FResult) return true;
  if (!RowPasses(row)) return false;
  IGridRow* line = FSource ? FSource->FindGridRow(row) : nullptr;
  if (line && !FResult->FindGridRow(row))
    FResult->GetRows().Add(line);
  else if (!line)
    // The line comes with the input's next build.
    SetDirty(true);
  return true;
}

void TConditionFilter::RemoveRow(TTableRowDstAbs* row) {
  if (FResult) FResult->RemoveRow(row);
}

void TConditionFilter::ClearResult() {
  FResult.reset();
  FSource = nullptr;
  SetDirty(true);
}

QString TConditionFilter::GetDescription() {
  return FCondition ? FCondition->GetShortDescription() : QString();
}

std::unique_ptr<TModelFilterAbs> TFilterModelFilters::CreateFilter(TModelFilterKind kind,
                                                                   TPObject* optionManager) {
  if (kind == TModelFilterKind::fkCondition || kind == TModelFilterKind::fkMaster)
    return PMake<TConditionFilter>();
  return IModelFilterFactory::CreateFilter(kind, optionManager);
}
