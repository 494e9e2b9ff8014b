#include "filters/ConditionFilters.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>

#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"
#include "editing/DomainValues.h"
#include "editing/ModelFilterRow.h"
#include "editing/ModelParts.h"
#include "filters/Conditions.h"
#include "filters/Grouping.h"
#include "filters/SystemFilter.h"
#include "foundation/JsonParser.h"

// --- TGridFilterAbs ----------------------------------------------------------------------------

TGridFilterAbs::~TGridFilterAbs() = default;

void TGridFilterAbs::SetReferenceMode(bool reference) {
  if (reference == FReferenceMode) return;
  FReferenceMode = reference;
  MarkDirty();
}

std::unique_ptr<TGridData> TGridFilterAbs::NewResult(TGridData& source) const {
  if (!FReferenceMode) return TGridData::CreateOwningCopy(source);
  // A pivot grid's spread columns become columns of their own in the copy.
  return FPivotMode ? TGridData::CreateFromDisplayColumns(source) : TGridData::CreateCopy(source);
}

void TGridFilterAbs::PrepareResult(TGridData& source) {
  if (FResult && !IsDirty() && FReferenceMode && FSource == &source) return;
  // The old lines may be the old source's: the result goes before anything reads them.
  FResult.reset();
  FResult = NewResult(source);
  FSource = &source;
  MarkDirty();
}

namespace {

// A line's parts lie apart in memory, each found through the one before: line, row, the record
// of the row's kept text, the text. Each is asked for ahead of its turn, a step further down the
// chain the nearer the turn, so that the test finds them at hand.
void FetchAhead(QList<TPObject*>::const_iterator lines, int at, int count) {
  constexpr int kAhead = 8;
  const auto rowOf = [lines, count](int line) -> const TTableRowDstAbs* {
    return line < count ? static_cast<IGridRow*>(lines[line])->GetRow() : nullptr;
  };
  if (at + 4 * kAhead < count) __builtin_prefetch(lines[at + 4 * kAhead]);
  if (const TTableRowDstAbs* row = rowOf(at + 3 * kAhead)) {
    __builtin_prefetch(row);
    __builtin_prefetch(reinterpret_cast<const char*>(row) + 64);
  }
  // A row kept as text: its record, then its text; a row whose values are made: its member
  // list, the values on it, then their texts.
  if (const TTableRowDstAbs* row = rowOf(at + 2 * kAhead)) {
    if (row->HasDeferredMembers())
      TJsonParser::PrefetchKept(row, 1);
    else
      __builtin_prefetch(TJsonParser::ListedMembers(row));
  }
  // The made row's list of members (its first and last places), between the list and its values.
  if (const TTableRowDstAbs* row = rowOf(at + kAhead * 3 / 2); row && !row->HasDeferredMembers())
    if (const TJsonObject* members = TJsonParser::ListedMembers(row); members && members->Count()) {
      __builtin_prefetch(members->GetItem(0));
      __builtin_prefetch(members->GetItem(members->Count() - 1));
    }
  if (const TTableRowDstAbs* row = rowOf(at + kAhead)) {
    if (row->HasDeferredMembers())
      TJsonParser::PrefetchKept(row, 2);
    else if (const TJsonObject* members = TJsonParser::ListedMembers(row))
      for (int i = 0; i < members->Count(); ++i) {
        const auto* value = reinterpret_cast<const char*>(members->GetItem(i));
        __builtin_prefetch(value);
        // A field value's own part (its definition first of all) lies past the JSON value's,
        // most often on the next line of memory; an amount's number further on.
        if (value) {
          __builtin_prefetch(value + sizeof(TDataDstAbs) - 1);
          __builtin_prefetch(value + sizeof(TDataDstAbs) + 31);
        }
      }
  }
  if (const TTableRowDstAbs* row = rowOf(at + kAhead / 2); row && !row->HasDeferredMembers())
    if (const TJsonObject* members = TJsonParser::ListedMembers(row))
      for (int i = 0; i < members->Count(); ++i)
        if (const TJsonValue* value = members->GetItem(i))
          __builtin_prefetch(value->GetText().constData());
}

}  // namespace

void TGridFilterAbs::Fill(TGridData& source) {
  TFilterRun run(&source);
  const bool all = IsInactive();
  const TPObjectList& lines = source.GetRows();
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    auto* gridRow = static_cast<IGridRow*>(lines.begin()[i]);
    run.SetLine(i);
    if (!all) FetchAhead(lines.begin(), i, count);
    if (!all && !TestRow(gridRow)) continue;
    if (FReferenceMode)
      FResult->GetRows().Add(gridRow);
    else if (TTableRowDstAbs* row = gridRow->GetRow())
      FResult->AddRow(row);
  }
}

TGridDataAbs* TGridFilterAbs::ApplyToGridData(TGridDataAbs* source) {
  FRebuilt = false;
  auto* grid = dynamic_cast<TGridData*>(source);
  if (IsInactive() || !grid || source == FResult.get()) {
    // Lines kept from an earlier source could outlive it.
    if (source != FResult.get()) {
      FResult.reset();
      FSource = nullptr;
    }
    SetDirty(false);
    return source;
  }
  PrepareResult(*grid);
  if (IsDirty()) {
    FResult->ClearRows();
    Fill(*grid);
    FRebuilt = true;
    SetDirty(false);
  }
  return FResult.get();
}

bool TGridFilterAbs::Passes(IGridRow* gridRow) {
  if (!FResult || IsInactive()) return true;
  return TestRow(gridRow);
}

std::unique_ptr<TGridData> TGridFilterAbs::DetachGridData(TGridDataAbs* reference) {
  std::unique_ptr<TGridData> result = std::move(FResult);
  FSource = nullptr;
  MarkDirty();
  if (!result || reference != result.get()) return nullptr;
  return result;
}

std::unique_ptr<TGridDataAbs> TGridFilterAbs::ApplyApart(TGridDataAbs* input) {
  auto* source = dynamic_cast<TGridData*>(input);
  if (IsInactive() || !source) return nullptr;
  // The filter's own result, which the component may show, stays as it is.
  std::unique_ptr<TGridData> own = std::move(FResult);
  TGridData* ownSource = std::exchange(FSource, nullptr);
  const bool dirty = IsDirty();
  std::unique_ptr<TGridData> apart = TGridData::CreateCopy(*source);
  FResult = std::move(apart);
  TFilterRun run(source);
  int at = 0;
  for (IGridRow* gridRow : source->GetRows()) {
    run.SetLine(at++);
    if (TestRow(gridRow)) FResult->GetRows().Add(gridRow);
  }
  apart = std::move(FResult);
  FResult = std::move(own);
  FSource = ownSource;
  SetDirty(dirty);
  return apart;
}

bool TGridFilterAbs::TestTableRow(TTableRowDstAbs* row, bool explain) {
  if (!FResult || IsInactive() || !row) return true;
  TGridRow gridRow;
  gridRow.SetRow(row);
  gridRow.SetExplaining(explain);
  const bool holds = Passes(&gridRow);
  gridRow.SetRow(nullptr);
  return holds;
}

bool TGridFilterAbs::RowPasses(TTableRowDstAbs* row) { return TestTableRow(row, false); }

bool TGridFilterAbs::RowPassesExplaining(TTableRowDstAbs* row) { return TestTableRow(row, true); }

bool TGridFilterAbs::AddRow(TTableRowDstAbs* row) {
  if (!FResult) return true;
  if (!RowPasses(row)) return false;
  if (FResult->FindGridRow(row)) return true;
  if (!FReferenceMode) {
    FResult->AddRow(row);
    return true;
  }
  if (IGridRow* line = FSource ? FSource->FindGridRow(row) : nullptr)
    FResult->GetRows().Add(line);
  else
    // The line comes with the source's next build.
    MarkDirty();
  return true;
}

void TGridFilterAbs::RemoveRow(TTableRowDstAbs* row) {
  if (FResult) FResult->RemoveRow(row);
}

void TGridFilterAbs::ReloadRow(TTableRowDstAbs* row) {
  // Lines the result owns carry their own derived values; shared ones are the source's.
  if (FResult && !FReferenceMode) FResult->ReloadRow(row);
}

void TGridFilterAbs::ClearResult() {
  FResult.reset();
  FSource = nullptr;
  MarkDirty();
}

// --- TConditionFilter --------------------------------------------------------------------------

void TConditionFilter::SetCondition(TModelConditionAbs* condition) {
  FCondition = condition;
  MarkDirty();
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

bool TConditionFilter::TestRow(IGridRow* gridRow) { return FCondition->Evaluate(gridRow); }

void TConditionFilter::Fill(TGridData& source) {
  auto* period = dynamic_cast<TFieldDateTimeCondition*>(FCondition);
  if (!period || !IsReferenceMode() || IsInactive()) {
    TGridFilterAbs::Fill(source);
    return;
  }
  // A period alone tells the lines by the days an earlier pass found; the rest are tested as
  // before.
  const TPObjectList& lines = source.GetRows();
  period->AddPassingLines(source, GetResult()->GetRows(),
                          [&lines](int at) { FetchAhead(lines.begin(), at, lines.Count()); });
}

QString TConditionFilter::GetDescription() {
  return FCondition ? FCondition->GetShortDescription() : QString();
}

// --- TSearchStringFilter -----------------------------------------------------------------------

void TSearchStringFilter::SetSearchText(const QString& text) {
  FText = text.trimmed();
  MarkDirty();
}

QString TSearchStringFilter::GetDescription() {
  return FText.isEmpty() ? QString() : QStringLiteral("szukany tekst: ") + FText;
}

void TSearchStringFilter::Fill(TGridData& source) {
  TKeptRowSearch search(GetResult());
  FKeptSearch = &search;
  const auto done = qScopeGuard([this] { FKeptSearch = nullptr; });
  TGridFilterAbs::Fill(source);
}

bool TSearchStringFilter::TestRow(IGridRow* gridRow) {
  try {
    if (FKeptSearch) return FKeptSearch->Matches(gridRow, FText);
    return gridRow->MatchesSearchText(FText, GetResult());
  } catch (const std::exception&) {
    // A value that cannot be searched hides no line.
    return true;
  }
}

// --- TFilter ------------------------------------------------------------------------------------

void TFilter::SetLinkId(qint64 id) {
  if (id == FLinkId) return;
  FLinkId = id;
  MarkDirty();
}

void TFilter::SetLinkField(const QString& fieldName) {
  FLinkField = fieldName;
  MarkDirty();
}

bool TFilter::TestRow(IGridRow* gridRow) {
  if (FLinkField.isEmpty()) return true;
  TDataDstAbs* value = FLinkValue.Find(gridRow, FLinkField);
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
  MarkDirty();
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

void TSearchColumnFilter::Fill(TGridData& source) {
  FPassRow = FilterRow();
  FPassEdits.clear();
  FPassNumbers.clear();
  if (FPassRow) FPassNumbers.resize(size_t(FPassRow->EditCount()));
  for (int i = 0; FPassRow && i < FPassRow->EditCount(); ++i) {
    TColumnFilterEditAbs* edit = FPassRow->EditAt(i);
    if (!edit->IsActive()) continue;
    FPassEdits.push_back(i);
    QStringList texts;
    if (!edit->GetPassingNumberTexts(texts)) continue;
    TNumberTexts& numbers = FPassNumbers[size_t(i)];
    numbers.used = true;
    for (const QString& text : texts) numbers.texts.push_back(text.toStdString());
    std::sort(numbers.texts.begin(), numbers.texts.end());
    numbers.token.Reset(FPassRow->EditKey(i));
  }
  FInPass = true;
  const auto done = qScopeGuard([this] {
    FInPass = false;
    FPassRow = nullptr;
    FPassEdits.clear();
    FPassNumbers.clear();
  });
  TGridFilterAbs::Fill(source);
}

bool TSearchColumnFilter::TestRow(IGridRow* gridRow) {
  if (FInPass) return !FPassRow || TestEdits(gridRow, FPassRow, FPassEdits);
  TModelFilterRow* row = FilterRow();
  if (!row) return true;
  std::vector<int> active;
  for (int i = 0; i < row->EditCount(); ++i)
    if (row->EditAt(i)->IsActive()) active.push_back(i);
  return TestEdits(gridRow, row, active);
}

namespace {

// The text a whole number's value holds for a kept member's token where that is the token's own
// text: a canonical decimal ("0", or digits without a leading zero after an optional minus,
// well within the range), as a string or a literal; false for any other token, whose value may
// hold another text.
bool NumberTextOfToken(const TDataDstAbs* sample, QByteArrayView token, QByteArrayView& text) {
  if (!sample || typeid(*sample) != typeid(TIntegerData)) return false;
  if (token.size() >= 2 && token.front() == '"' && token.back() == '"')
    token = token.sliced(1, token.size() - 2);
  const QByteArrayView digits = !token.isEmpty() && token.front() == '-' ? token.sliced(1) : token;
  if (digits.isEmpty() || digits.size() > 18 || (digits.front() == '0' && token.size() > 1))
    return false;
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  text = token;
  return true;
}

}  // namespace

bool TSearchColumnFilter::TestEdits(IGridRow* gridRow, TModelFilterRow* row,
                                    const std::vector<int>& active) {
  const bool explaining = gridRow->IsExplaining();
  bool passes = true;
  if (FValues.size() < size_t(row->EditCount())) FValues.resize(size_t(row->EditCount()));
  for (int i : active) {
    // A whole number kept as its text is looked up among the editor's texts as it stands.
    if (!explaining && size_t(i) < FPassNumbers.size() && FPassNumbers[size_t(i)].used) {
      TNumberTexts& numbers = FPassNumbers[size_t(i)];
      QByteArrayView token, text;
      if (NumberTextOfToken(numbers.token.Find(gridRow, token), token, text)) {
        const std::string_view wanted(text.data(), size_t(text.size()));
        const auto at = std::lower_bound(numbers.texts.begin(), numbers.texts.end(), wanted);
        if (at != numbers.texts.end() && *at == wanted) continue;
        passes = false;
        break;
      }
    }
    TColumnFilterEditAbs* edit = row->EditAt(i);
    TDataDstAbs* value = FValues[size_t(i)].Find(gridRow, row->EditKey(i));
    if (edit->Matches(value ? value : TDataDstAbs::GetEmptyValue())) continue;
    passes = false;
    if (!explaining) break;
    // The refusal names each value the editors refused.
    if (value) TFailedValueMarks::Mark(value);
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
    case TModelFilterKind::fkGrouping:
      return PMake<TGroupingFilter>();
    default:
      return IModelFilterFactory::CreateFilter(kind, optionManager);
  }
}
