#include "filters/ConditionFilters.h"

#include <exception>

#include "datamodel/GridRow.h"
#include "editing/ModelParts.h"
#include "filters/Conditions.h"

// --- TLineFilterAbs ----------------------------------------------------------------------------

TLineFilterAbs::~TLineFilterAbs() = default;

std::unique_ptr<TGridData> TLineFilterAbs::Filter(TGridDataAbs* input) {
  auto* source = dynamic_cast<TGridData*>(input);
  if (!source) return nullptr;
  std::unique_ptr<TGridData> result = TGridData::CreateCopy(*source);
  for (IGridRow* gridRow : source->GetRows())
    if (Holds(gridRow, result.get())) result->GetRows().Add(gridRow);
  return result;
}

TGridDataAbs* TLineFilterAbs::Apply(TGridDataAbs* input) {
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

std::unique_ptr<TGridDataAbs> TLineFilterAbs::ApplyApart(TGridDataAbs* input) {
  if (!IsActive() || !input) return nullptr;
  return Filter(input);
}

bool TLineFilterAbs::RowPasses(TTableRowDstAbs* row) {
  if (!FResult || !IsActive() || !row) return true;
  TGridRow gridRow;
  gridRow.SetRow(row);
  const bool holds = Holds(&gridRow, FResult.get());
  gridRow.SetRow(nullptr);
  return holds;
}

bool TLineFilterAbs::AddRow(TTableRowDstAbs* row) {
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

void TLineFilterAbs::RemoveRow(TTableRowDstAbs* row) {
  if (FResult) FResult->RemoveRow(row);
}

void TLineFilterAbs::ClearResult() {
  FResult.reset();
  FSource = nullptr;
  SetDirty(true);
}

// --- TConditionFilter --------------------------------------------------------------------------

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

bool TConditionFilter::Holds(IGridRow* gridRow, TGridColumnHolderAbs*) {
  return FCondition->Evaluate(gridRow);
}

QString TConditionFilter::GetDescription() {
  return FCondition ? FCondition->GetShortDescription() : QString();
}

// --- TSearchStringFilter -----------------------------------------------------------------------

void TSearchStringFilter::SetSearchText(const QString& text) {
  FText = text.trimmed();
  SetDirty(true);
}

bool TSearchStringFilter::Holds(IGridRow* gridRow, TGridColumnHolderAbs* columns) {
  try {
    return gridRow->MatchesSearchText(FText, columns);
  } catch (const std::exception&) {
    // A value that cannot be searched hides no line.
    return true;
  }
}

// --- TFilterModelFilters -----------------------------------------------------------------------

std::unique_ptr<TModelFilterAbs> TFilterModelFilters::CreateFilter(TModelFilterKind kind,
                                                                   TPObject* optionManager) {
  switch (kind) {
    case TModelFilterKind::fkCondition:
    case TModelFilterKind::fkMaster:
      return PMake<TConditionFilter>();
    case TModelFilterKind::fkSearch:
      return PMake<TSearchStringFilter>();
    default:
      return IModelFilterFactory::CreateFilter(kind, optionManager);
  }
}
