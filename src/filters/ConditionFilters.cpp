#include "filters/ConditionFilters.h"

#include <QtCore/QStringList>
#include <exception>

#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"
#include "editing/ModelFilterRow.h"
#include "editing/ModelParts.h"
#include "filters/Conditions.h"
#include "filters/SystemFilter.h"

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

bool TLineFilterAbs::TestTableRow(TTableRowDstAbs* row, bool explain) {
  if (!FResult || !IsActive() || !row) return true;
  TGridRow gridRow;
  gridRow.SetRow(row);
  gridRow.SetExplaining(explain);
  const bool holds = Holds(&gridRow, FResult.get());
  gridRow.SetRow(nullptr);
  return holds;
}

bool TLineFilterAbs::RowPasses(TTableRowDstAbs* row) { return TestTableRow(row, false); }

bool TLineFilterAbs::RowPassesExplaining(TTableRowDstAbs* row) { return TestTableRow(row, true); }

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

// --- TFilter ------------------------------------------------------------------------------------

void TFilter::SetLinkId(qint64 id) {
  if (id == FLinkId) return;
  FLinkId = id;
  SetDirty(true);
}

void TFilter::SetLinkField(const QString& fieldName) {
  FLinkField = fieldName;
  SetDirty(true);
}

bool TFilter::Holds(IGridRow* gridRow, TGridColumnHolderAbs*) {
  if (FLinkField.isEmpty()) return true;
  TDataDstAbs* value = gridRow->FindValueByName(FLinkField);
  return (value ? value->GetInt64() : 0) == FLinkId;
}

// --- TSearchColumnFilter -------------------------------------------------------------------------

TSearchColumnFilter::TSearchColumnFilter(TPObject* optionManager) : FOptionManager(optionManager) {}

TModelFilterRow* TSearchColumnFilter::FilterRow() const {
  TDataBaseModelDst* model = FModel;
  if (!model)
    if (auto* owner = dynamic_cast<IDataModelOwner*>(FOptionManager)) model = owner->GetModel();
  return model ? &model->FilterRow() : nullptr;
}

void TSearchColumnFilter::SetActive(bool active) {
  if (active == FActive) return;
  FActive = active;
  SetDirty(true);
}

QString TSearchColumnFilter::GetDescription() {
  TModelFilterRow* row = FActive ? FilterRow() : nullptr;
  if (!row) return QString();
  QStringList texts;
  for (int i = 0; i < row->EditCount(); ++i)
    if (TColumnFilterEditAbs* edit = row->EditAt(i); edit->IsActive())
      texts.append(edit->GetText());
  return texts.join(QStringLiteral("; "));
}

bool TSearchColumnFilter::Holds(IGridRow* gridRow, TGridColumnHolderAbs*) {
  TModelFilterRow* row = FilterRow();
  if (!row) return true;
  const bool explaining = gridRow->IsExplaining();
  bool passes = true;
  for (int i = 0; i < row->EditCount(); ++i) {
    TColumnFilterEditAbs* edit = row->EditAt(i);
    if (!edit->IsActive()) continue;
    TDataDstAbs* value = gridRow->FindValueByName(row->EditKey(i));
    if (edit->Matches(value ? value : TDataDstAbs::GetEmptyValue())) continue;
    passes = false;
    if (!explaining) break;
  }
  return passes;
}

// --- TFilterModelFilters -----------------------------------------------------------------------

std::unique_ptr<TSystemFilterAbs> TFilterModelFilters::CreateSystemFilter(TPObject* optionManager) {
  return PMake<TSystemFilter>(optionManager);
}

std::unique_ptr<TModelFilterAbs> TFilterModelFilters::CreateFilter(TModelFilterKind kind,
                                                                   TPObject* optionManager) {
  switch (kind) {
    case TModelFilterKind::fkCondition:
    case TModelFilterKind::fkMaster:
      return PMake<TConditionFilter>();
    case TModelFilterKind::fkSearch:
      return PMake<TSearchStringFilter>();
    case TModelFilterKind::fkLink:
      return PMake<TFilter>();
    case TModelFilterKind::fkColumnSearch:
      return PMake<TSearchColumnFilter>(optionManager);
    default:
      return IModelFilterFactory::CreateFilter(kind, optionManager);
  }
}
