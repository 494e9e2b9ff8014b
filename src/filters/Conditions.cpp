#include "filters/Conditions.h"

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <typeinfo>
#include <utility>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/KeptRowValues.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableRow.h"
#include "editing/DomainValues.h"
#include "editing/TextValues.h"
#include "editing/ValueSupport.h"
#include "foundation/Json.h"
#include "foundation/JsonKeptChanges.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "foundation/libString.h"
#include "serverlink/LinkServices.h"

namespace {

void AddMember(TJsonValue* object, const QString& key, TJsonValue* child) {
  child->SetKey(key);
  object->AddChild(child);
}

// Empty texts are left out when the object is written, so they are not added at all.
void AddText(TJsonValue* object, const QString& key, const QString& text) {
  if (text.isEmpty()) return;
  TJsonValue* child = PNew<TJsonValue>();
  child->SetString(text);
  AddMember(object, key, child);
}

void AddFlag(TJsonValue* object, const QString& key, bool flag) {
  if (flag) AddText(object, key, QStringLiteral("1"));
}

// A number member written even when it is 0.
TJsonValue* NumberNode(const QString& text) {
  TJsonValue* node = PNew<TJsonNoEmptyNumberZero>();
  node->SetText(text);
  return node;
}

std::unique_ptr<TJsonValue> NewObject() {
  auto object = PMake<TJsonValue>();
  object->SetKind(TJsonKind::jkObject);
  return object;
}

// The value as an SQL literal: texts and dates quote themselves, numbers and flags stand bare;
// any other string is put between single quotes here.
QString SqlLiteral(TDataDstAbs* value) {
  const QString raw = value->GetRawText();
  if (dynamic_cast<TStringData*>(value) || dynamic_cast<TDateTimeData*>(value) ||
      dynamic_cast<TCurrencyData*>(value) || value->GetKind() != TJsonKind::jkString)
    return raw;
  return QuoteSqlLiteral(raw);
}

QString JoinNonEmpty(const QStringList& texts, const QString& separator) {
  QStringList kept;
  for (const QString& text : texts)
    if (!text.isEmpty()) kept.append(text);
  return kept.join(separator);
}

std::unique_ptr<TDataDefinition> CopyDefinition(TDataDefinition* definition) {
  if (!definition) return PMake<TDataDefinition>();
  return std::unique_ptr<TDataDefinition>(definition->CopyTo());
}

TDataDefinition* DefinitionOf(TFieldDstAbs* field) {
  return field ? field->GetFieldDefinition() : nullptr;
}

TDataDstAbs* RowValue(IGridRow* gridRow, const QString& name) {
  return gridRow ? gridRow->FindValueByName(name) : nullptr;
}

// Filters run on the main thread only.
quint64 CurrentRun = 0;
quint64 LastRun = 0;
TFailedValueMarks* CurrentMarks = nullptr;

}  // namespace

// --- TFilterRun, TLineValue ----------------------------------------------------------------------

TFilterRun::TFilterRun() : TFilterRun(nullptr) {}

TFilterRun::TFilterRun(TGridDataAbs* lines)
    : FOuter(CurrentRun), FOuterLines(FLinesNow), FOuterLine(FLineNow) {
  CurrentRun = ++LastRun;
  FLinesNow = lines;
  FLineNow = -1;
}

TFilterRun::~TFilterRun() {
  CurrentRun = FOuter;
  FLinesNow = FOuterLines;
  FLineNow = FOuterLine;
}

quint64 TFilterRun::Current() { return CurrentRun; }

TLineValue::TLineValue() = default;
TLineValue::~TLineValue() = default;
TLineValue::TLineValue(TLineValue&&) noexcept = default;
TLineValue& TLineValue::operator=(TLineValue&&) noexcept = default;

void TLineValue::Bind(IGridRow* line, const QString& name) {
  const quint64 run = CurrentRun;
  TGridColumnList* columns = line->GetColumns();
  // Every line of a pass asks by the same name: its own text needs no comparing.
  const bool sameName =
      (name.constData() == FName.constData() && name.size() == FName.size()) || name == FName;
  if (run == FRun && columns == FColumns && sameName) return;
  FRun = run;
  FColumns = columns;
  FName = name;
  FColumn = columns ? columns->FindByName(name) : nullptr;
  FMemberKey.clear();
  // A plain field's name is its whole path: the line shows its row's member of that name.
  if (FColumn && (FColumn->ColumnType == 0 || FColumn->ColumnType == 1) &&
      !FColumn->Name.isEmpty() && !FColumn->Name.contains(QLatin1Char('.')))
    FMemberKey = JsonLowerKey(FColumn->Name);
  FKept.reset();
  FToken.Reset(name);
  if (!FMemberKey.isEmpty())
    FKept = std::make_unique<TColumnValueReader>(std::vector<IGridColumn*>{FColumn});
}

TDataDstAbs* TLineValue::Find(IGridRow* line, const QString& name) {
  if (!line) return nullptr;
  if (CurrentRun == 0) return line->FindValueByName(name);
  Bind(line, name);
  if (FColumn) {
    TDataDstAbs* value = nullptr;
    if (FMemberKey.isEmpty())
      value = line->GetValueForColumn(FColumn);
    else if (!(value = KeptMember(line)))
      value = FindMember(line);
    if (value) return value;
  }
  // Whatever the column does not give is looked for as before.
  return line->FindValueByName(name);
}

TDataDstAbs* TLineValue::FindKeptToken(IGridRow* line, const QString& name, QByteArrayView& token) {
  if (!line || CurrentRun == 0 || CurrentMarks) return nullptr;
  // A row whose values are made keeps no token.
  const TTableRowDstAbs* row = line->GetRow();
  if (!row || !row->HasDeferredMembers()) return nullptr;
  Bind(line, name);
  if (!FKept) return nullptr;
  TDataDstAbs* sample = FToken.Find(line, token);
  return sample && sample->ShowsOwnTextAlone() ? sample : nullptr;
}

TDataDstAbs* TLineValue::KeptMember(IGridRow* line) {
  TTableRowDstAbs* row = line->GetRow();
  if (CurrentMarks || !FKept || !row || !row->HasDeferredMembers()) return nullptr;
  FKept->Recycle();
  FKept->Take(line);
  return FKept->TookKeptText() ? FKept->ValueOf(0) : nullptr;
}

TDataDstAbs* TLineValue::FindMember(IGridRow* line) {
  TTableRowDstAbs* row = line->GetRow();
  // Another kind of line, or a line without its row, finds the value its own way.
  if (!row || typeid(*line) != typeid(TGridRow) || row->GetKind() != TJsonKind::jkObject)
    return line->GetValueForColumn(FColumn);
  // Members' keys are unique in a row: the one of the key at the place is the one its name
  // finds.
  if (FPlace >= 0 && FPlace < row->Count()) {
    TJsonValue* member = row->GetItem(FPlace);
    if (member && member->KeyEquals(FMemberKey))
      return member->IsFieldValue() ? static_cast<TDataDstAbs*>(member) : nullptr;
  }
  TDataDstAbs* value = row->FindValue(FColumn->Name);
  FPlace = -1;
  for (int i = 0; value && i < row->Count(); ++i)
    if (row->GetItem(i) == value) {
      FPlace = i;
      break;
    }
  return value;
}

// --- TKeptMemberToken ---------------------------------------------------------------------------

TKeptMemberToken::TKeptMemberToken() = default;
TKeptMemberToken::~TKeptMemberToken() = default;
TKeptMemberToken::TKeptMemberToken(TKeptMemberToken&&) noexcept = default;
TKeptMemberToken& TKeptMemberToken::operator=(TKeptMemberToken&&) noexcept = default;

void TKeptMemberToken::Reset(const QString& name) {
  FName = name;
  FColumns = nullptr;
  FKey.SetKey({});
  FTable = nullptr;
  FSample.reset();
  FKeyIsId = false;
}

TDataDstAbs* TKeptMemberToken::Find(IGridRow* line, QByteArrayView& token) {
  TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
  // Only the plain line shows its row's members by the column names alone.
  if (!row || !row->HasDeferredMembers() || typeid(*line) != typeid(TGridRow)) return nullptr;
  TGridColumnList* columns = line->GetColumns();
  if (columns != FColumns) {
    FColumns = columns;
    IGridColumn* column = columns ? columns->FindByName(FName) : nullptr;
    // A plain field's name is its whole path: the line shows its row's member of that name.
    if (column && (column->ColumnType == 0 || column->ColumnType == 1) && !column->Name.isEmpty() &&
        !column->Name.contains(QLatin1Char('.')))
      FKey.SetKey(JsonLowerKey(column->Name));
    else
      FKey.SetKey({});
    FKeyIsId = FKey.Key() == QLatin1String("id");
  }
  // The row reads its id member into its id value.
  if (FKey.Key().isEmpty() || (FKeyIsId && row->HasIdValue())) return nullptr;
  TTableDstAbs* table = row->GetTable();
  if (!table) return nullptr;
  if (table != FTable) {
    FTable = table;
    // As the row makes the value of a member it reads (TTableRowDstAbs::GetValueForKey).
    TFieldDstAbs* field = table->FindBoundField(FKey.Key());
    if (!field) field = GetDefaultField();
    FSample.reset(field->GetFieldDefinition()->CreateValue());
  }
  if (!ListsOnlyItsIdBesideKeptText(row)) return nullptr;
  bool found = false, nested = false;
  FKey.Find(row, token, found, nested);
  return found && !nested ? FSample.get() : nullptr;
}

// --- ICondition ----------------------------------------------------------------------------------

ICondition::~ICondition() = default;

ICondition* AsCondition(TModelConditionAbs* condition) {
  return dynamic_cast<ICondition*>(condition);
}

bool ICondition::IsVoid() {
  return IsEmpty() && !IsGroupBy() && !IsSumPosition() && !IsPivot() && HasStandardUserCondition();
}

bool ICondition::HasStandardUserCondition() {
  return UserCondition.isEmpty() || UserCondition == QLatin1String("545") ||
         UserCondition == QLatin1String("546");
}

void ICondition::CopyFlagsTo(ICondition& target, bool withCaptionAndViewer) const {
  target.IncludeEmpty = IncludeEmpty;
  target.GroupBy = GroupBy;
  target.SumPosition = SumPosition;
  target.Pivot = Pivot;
  target.SqlName = SqlName;
  target.SqlNameSecond = SqlNameSecond;
  target.UserCondition = UserCondition;
  if (!withCaptionAndViewer) return;
  target.ShortCaption = ShortCaption;
  target.NoViewerFilter = NoViewerFilter;
}

void ICondition::WriteCommonJson(TJsonValue* object) const {
  AddFlag(object, QStringLiteral("is_null"), IncludeEmpty);
  AddFlag(object, QStringLiteral("group_by"), GroupBy);
  AddFlag(object, QStringLiteral("sum_position"), SumPosition);
  AddFlag(object, QStringLiteral("pivot"), Pivot);
  AddText(object, QStringLiteral("user_condition"), UserCondition);
  AddText(object, QStringLiteral("sqlname"), SqlName);
  AddText(object, QStringLiteral("sqlname-second"), SqlNameSecond);
}

std::unique_ptr<ICondition> ICondition::CopyActive(TModelConditionAbs* condition) {
  ICondition* node = AsCondition(condition);
  if (!node || !node->IsSqlCondition()) return nullptr;
  std::unique_ptr<ICondition> copy = node->Clone();
  for (int i = 0; i < node->GetChildCount(); ++i)
    if (std::unique_ptr<ICondition> child = CopyActive(node->GetChild(i)))
      copy->AddChild(std::move(child));
  return copy;
}

QString ICondition::GetConditionText(TModelConditionAbs* condition) {
  std::unique_ptr<ICondition> external = CopyActive(condition);
  return external ? external->BuildConditionText() : QString();
}

ICondition* ICondition::FindByFieldName(TModelConditionAbs* condition, const QString& name) {
  ICondition* node = AsCondition(condition);
  if (!node) return nullptr;
  if (!node->IsCompound())
    return QString::compare(node->GetFieldName(), name, Qt::CaseInsensitive) == 0 ? node : nullptr;
  for (int i = 0; i < node->GetChildCount(); ++i)
    if (ICondition* found = FindByFieldName(node->GetChild(i), name)) return found;
  return nullptr;
}

// --- TConditionAbs -------------------------------------------------------------------------------

QString TConditionAbs::GetComparisonName() const {
  static const char* const names[] = {"=",  "between", "<",  ">",    "<>",     "period",
                                      "<=", ">=",      "in", "like", "isnull", "isnotnull"};
  return FComparison < std::size(names) ? QString::fromLatin1(names[FComparison]) : QString();
}

void TConditionAbs::WriteComparison(TJsonValue* object) const {
  AddText(object, QStringLiteral("comparison"), GetComparisonName());
}

bool TConditionAbs::MatchesCompareResult(int result) const {
  switch (FComparison) {
    case 0:
      return result == 0;
    case 2:
      return result < 0;
    case 3:
      return result > 0;
    case 4:
      return result != 0;
    // The server reads these as they are named; the client does the same rather than
    // refusing every row.
    case 6:
      return result <= 0;
    case 7:
      return result >= 0;
    // A single value "in" is its own set of one.
    case 8:
      return result == 0;
    default:
      return false;
  }
}

QString TConditionAbs::GetPrintDescription() { return NotPrintable ? QString() : GetDescription(); }

namespace {

// The operator of SQL-like texts and the word of descriptions: the codes the server reads by
// their names write those names, so that no text goes out with an empty operator.
QString SqlOperator(quint8 code) {
  switch (code) {
    case 6:
      return QStringLiteral("<=");
    case 7:
      return QStringLiteral(">=");
    case 8:
      return QStringLiteral("in");
    case 9:
      return QStringLiteral("like");
    case 10:
      return QStringLiteral("is null");
    case 11:
      return QStringLiteral("is not null");
    default:
      return FilterOperatorSql(code);
  }
}

QString OperatorWord(quint8 code) {
  switch (code) {
    case 6:
    case 7:
      return SqlOperator(code);
    case 8:
      return QStringLiteral("w zbiorze");
    case 9:
      return QStringLiteral("jak");
    case 10:
      return QStringLiteral("jest puste");
    case 11:
      return QStringLiteral("nie jest puste");
    default:
      return FilterOperatorCaption(code);
  }
}

// "is null" and "is not null" ask for no value.
bool TestsPresence(quint8 code) { return code == 10 || code == 11; }

// A tri-state yes/no value: -1 for "all" (no condition), 1 for yes, 0 for no; -2 for any other
// value.
int TriStateFlag(TDataDstAbs* value) {
  auto* tri = dynamic_cast<TTriValueData*>(value);
  if (!tri) return -2;
  switch (tri->GetChosenIndex()) {
    case 1:
      return 1;
    case 2:
      return 0;
    default:
      return -1;
  }
}

// The raw text the where text and the JSON take: a tri-state value stands for its flag.
QString RawTextOf(TDataDstAbs* value) {
  const int flag = TriStateFlag(value);
  if (flag >= 0) return QString::number(flag);
  return value->GetRawText();
}

// SQL "like" on the client: "%" any run, "_" any one character; letters in either case, as the
// server's like compares them.
bool MatchesLikePattern(const QString& text, const QString& pattern) {
  QString expression;
  for (const QChar c : pattern) {
    if (c == u'%')
      expression += QStringLiteral(".*");
    else if (c == u'_')
      expression += u'.';
    else
      expression += QRegularExpression::escape(QString(c));
  }
  const QRegularExpression regex(
      QRegularExpression::anchoredPattern(expression),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
  return regex.match(text).hasMatch();
}

}  // namespace

// --- TSingleValueCondition -----------------------------------------------------------------------

TSingleValueCondition::~TSingleValueCondition() = default;

TSingleValueCondition* TSingleValueCondition::SetValueText(const QString& text) {
  std::unique_ptr<TDataDstAbs> value(CreateValue());
  value->SetText(text);
  FValue = std::move(value);
  return this;
}

TSingleValueCondition* TSingleValueCondition::SetValueFrom(TDataDstAbs* value) {
  return SetValueText(value ? value->GetText() : QString());
}

bool TSingleValueCondition::IsEmpty() {
  if (TestsPresence(FComparison)) return false;
  if (!FValue) return true;
  // "All" of a tri-state choice asks nothing; its "no" is a value like any other.
  if (const int flag = TriStateFlag(FValue.get()); flag != -2) return flag < 0;
  return FValue->IsEmpty();
}

// --- TParamEqualValueCondition -------------------------------------------------------------------

TParamEqualValueCondition::~TParamEqualValueCondition() { FValue.reset(); }

std::unique_ptr<TParamEqualValueCondition> TParamEqualValueCondition::CreateForDefinition(
    TDataDefinition* definition) {
  auto condition = PMake<TParamEqualValueCondition>();
  condition->FDefinition = CopyDefinition(definition);
  return condition;
}

std::unique_ptr<TParamEqualValueCondition> TParamEqualValueCondition::CreateForField(
    TFieldDstAbs* field) {
  return CreateForDefinition(DefinitionOf(field));
}

TDataDstAbs* TParamEqualValueCondition::CreateValue() { return FDefinition->CreateValue(); }

TFailedValueMarks::TFailedValueMarks() : FOuter(CurrentMarks) { CurrentMarks = this; }

TFailedValueMarks::~TFailedValueMarks() { CurrentMarks = FOuter; }

void TFailedValueMarks::Mark(const TDataDstAbs* value) {
  if (CurrentMarks && value && !CurrentMarks->FValues.contains(value))
    CurrentMarks->FValues.append(value);
}

void TConditionAbs::MarkFailedValue(IGridRow* gridRow, const QString& fieldName) {
  // Nobody collects the marks while a grid is filtered: no value is looked for.
  if (!CurrentMarks) return;
  if (TDataDstAbs* value = RowValue(gridRow, fieldName)) TFailedValueMarks::Mark(value);
}

void TParamEqualValueCondition::Prepare() {
  const quint64 run = TFilterRun::Current();
  if (run != 0 && run == FPreparedRun) return;
  FPreparedRun = run;
  FOwnFlag = FValue ? TriStateFlag(FValue.get()) : -2;
  FOwnEquality = (FComparison == 0 || FComparison == 4) && dynamic_cast<TStringData*>(FValue.get());
  FOwnText = FOwnEquality ? FValue->GetText() : QString();
  FOwnAscii = FOwnEquality && std::all_of(FOwnText.cbegin(), FOwnText.cend(), [](QChar c) {
                return c.unicode() >= 0x20 && c.unicode() <= 0x7E;
              });
}

bool TParamEqualValueCondition::Matches(IGridRow* gridRow) {
  Prepare();
  // A text kept in the row is told from its token where that is its very text.
  if (FOwnAscii && !IncludeEmpty) {
    QByteArrayView token;
    int result = 0;
    if (KeepsTokenAsText(FRowValue.FindKeptToken(gridRow, FDefinition->Name, token)) &&
        SameTokenWithoutCollator(token, result))
      return MatchesCompareResult(-result);
  }
  TDataDstAbs* rowValue = FRowValue.Find(gridRow, FDefinition->Name);
  const auto rowEmpty = [rowValue] { return !rowValue || rowValue->IsEmpty(); };
  bool passes = false;
  if (FComparison == 10) {
    passes = rowEmpty();
  } else if (FComparison == 11) {
    passes = !rowEmpty();
  } else if (FOwnFlag >= 0) {
    // A missing flag is a no, as on the server.
    const int rowFlag = rowValue && rowValue->TJsonValue::GetBoolean() ? 1 : 0;
    passes = MatchesCompareResult(rowFlag - FOwnFlag);
  } else if (FValue && FComparison == 9) {
    passes = MatchesLikePattern(rowValue ? rowValue->GetText() : QString(), FValue->GetText());
  } else if (FValue) {
    TDataDstAbs* compared = rowValue ? rowValue : TDataDstAbs::GetEmptyValue();
    int result = 0;
    if (!SameTextWithoutCollator(compared, result)) result = FValue->CompareWith(compared, 0);
    passes = MatchesCompareResult(-result);
  }
  if (!passes && IncludeEmpty) passes = rowEmpty();
  if (!passes) TFailedValueMarks::Mark(rowValue);
  return passes;
}

bool TParamEqualValueCondition::SameTextWithoutCollator(TDataDstAbs* compared, int& result) const {
  // Texts compare through the case-blind collator, which costs most of a filter over many rows.
  // Equality of printable ASCII texts needs no collator: they are the same letters, case aside,
  // or they differ.
  if (!FOwnAscii) return false;
  const QString& other = compared->GetText();
  const qsizetype size = FOwnText.size();
  bool same = other.size() == size;
  const QChar* own = FOwnText.constData();
  const QChar* chars = other.constData();
  for (qsizetype i = 0; i < other.size(); ++i) {
    const char16_t c = chars[i].unicode();
    if (c < 0x20 || c > 0x7E) return false;
    if (same && c != own[i].unicode()) {
      // Case aside, ASCII letters are the same letter only as the same small letter.
      const auto small = [](char16_t x) { return x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x; };
      same = small(c) == small(own[i].unicode());
    }
  }
  // Unequal: only the sign of an ordering is left to the collator, which "=" and "<>" ignore.
  result = same ? 0 : 1;
  return true;
}

bool TParamEqualValueCondition::KeepsTokenAsText(const TDataDstAbs* sample) {
  // Texts whose classes keep the text read as it is (no check, no change).
  if (!sample) return false;
  const std::type_info& kind = typeid(*sample);
  return kind == typeid(TStringData) || kind == typeid(TDefaultData) || kind == typeid(TMemoData);
}

bool TParamEqualValueCondition::SameTokenWithoutCollator(QByteArrayView token, int& result) const {
  // The text a token reads as is its bytes between the quotes (or the literal's bytes) where
  // it holds no escape; printable ASCII is then compared as SameTextWithoutCollator compares it.
  if (!token.isEmpty() && token.front() == '"') token = token.sliced(1, token.size() - 2);
  const qsizetype size = FOwnText.size();
  bool same = token.size() == size;
  const QChar* own = FOwnText.constData();
  for (qsizetype i = 0; i < token.size(); ++i) {
    const char c = token[i];
    if (c < 0x20 || c > 0x7E || c == '\\') return false;
    if (same && char16_t(c) != own[i].unicode()) {
      const auto small = [](char16_t x) { return x >= u'A' && x <= u'Z' ? char16_t(x + 32) : x; };
      same = small(char16_t(c)) == small(own[i].unicode());
    }
  }
  result = same ? 0 : 1;
  return true;
}

QString TParamEqualValueCondition::GetDescription() {
  if (Invisible) return QString();
  if (TestsPresence(FComparison)) return GetTitle() + u' ' + OperatorWord(FComparison);
  // A void condition asks nothing and so claims nothing either.
  if (IsEmpty()) return QString();
  const QString display = FValue->GetDisplayText();
  if (display.isEmpty()) return QString();
  return GetTitle() + u' ' + OperatorWord(FComparison) + u' ' + display;
}

QString TParamEqualValueCondition::GetPrintDescription() {
  if (!NotPrintable && TestsPresence(FComparison))
    return GetTitle() + u' ' + OperatorWord(FComparison);
  if (IsEmpty() || NotPrintable || FValue->GetDisplayText().isEmpty()) return QString();
  return GetTitle() + u' ' + OperatorWord(FComparison) + u' ' + FValue->GetPrintText();
}

QString TParamEqualValueCondition::GetKeyedJsonText() {
  // An empty text still writes its quotes; it keeps nothing worth restoring.
  const QString json = !FValue || FValue->IsEmpty() || IsEmpty() ? QString() : FValue->GetJson();
  if (json.isEmpty()) return QString();
  return u'{' + QuoteJsonString(GetFieldName()) + u':' + json + u'}';
}

std::unique_ptr<TJsonValue> TParamEqualValueCondition::CreateJson() {
  if (IsVoid()) return nullptr;
  std::unique_ptr<TJsonValue> json = NewObject();
  AddText(json.get(), QStringLiteral("fieldname"), GetFieldName());
  if (FComparison != 12) WriteComparison(json.get());
  if (FValue && TestsPresence(FComparison)) {
    // The comparison says it all.
  } else if (const int flag = FValue ? TriStateFlag(FValue.get()) : -2; flag >= 0) {
    AddMember(json.get(), QStringLiteral("value"), NumberNode(QString::number(flag)));
    AddText(json.get(), QStringLiteral("value_type"), QStringLiteral("number"));
  } else if (FValue) {
    if (FValue->GetKind() == TJsonKind::jkLiteral || dynamic_cast<TCurrencyData*>(FValue.get())) {
      AddMember(json.get(), QStringLiteral("value"), NumberNode(FValue->GetRawText()));
      AddText(json.get(), QStringLiteral("value_type"), QStringLiteral("number"));
    } else if (dynamic_cast<TDateTimeData*>(FValue.get())) {
      AddText(json.get(), QStringLiteral("value"), DateToJsonText(FValue->GetDateTime()));
      AddText(json.get(), QStringLiteral("value_type"), QStringLiteral("datetime"));
    } else {
      AddText(json.get(), QStringLiteral("value"), FValue->GetString());
    }
  }
  WriteCommonJson(json.get());
  return json;
}

QString TParamEqualValueCondition::GetSqlName() {
  return FDefinition->ExternalName.isEmpty() ? FDefinition->Name : FDefinition->ExternalName;
}

QString TParamEqualValueCondition::GetFieldName() { return FDefinition->Name; }

QString TParamEqualValueCondition::GetTitle() {
  return ShortCaption.isEmpty() ? FDefinition->GetTitle() : ShortCaption;
}

bool TParamEqualValueCondition::IsSqlCondition() { return FDefinition->External; }

QString TParamEqualValueCondition::GetSqlText() {
  if (IsEmpty()) return QString();
  const QString name = GetSqlName();
  if (TestsPresence(FComparison)) return name + u' ' + SqlOperator(FComparison);
  const QString raw = RawTextOf(FValue.get());
  const QString literal = TriStateFlag(FValue.get()) >= 0 ? raw : SqlLiteral(FValue.get());
  // An unchecked flag or a zero is also what a missing value stands for.
  if ((raw.isEmpty() || raw == QLatin1String("0")) && FComparison == 0)
    return u'(' + name + QStringLiteral(" = ") + literal + QStringLiteral(" or ") + name +
           QStringLiteral(" is null)");
  if (FComparison == 8) return name + QStringLiteral(" in (") + literal + u')';
  return name + u' ' + SqlOperator(FComparison) + u' ' + literal;
}

std::unique_ptr<ICondition> TParamEqualValueCondition::Clone() {
  std::unique_ptr<TParamEqualValueCondition> copy = CreateForDefinition(FDefinition.get());
  if (FValue) copy->SetValueText(FValue->GetText());
  copy->FComparison = FComparison;
  CopyFlagsTo(*copy, true);
  return copy;
}

// --- TMultiValueCondition ------------------------------------------------------------------------

TMultiValueCondition::~TMultiValueCondition() = default;

TMultiValueCondition* TMultiValueCondition::AddValueText(const QString& text) {
  std::unique_ptr<TDataDstAbs> value(CreateValue());
  value->SetText(text);
  FValues.push_back(std::move(value));
  return this;
}

TMultiValueCondition* TMultiValueCondition::AddDisplayText(const QString& text) {
  FDisplayTexts.append(text);
  return this;
}

void TMultiValueCondition::AddValueFrom(TDataDstAbs* value) {
  if (!value) return;
  AddValueText(value->GetText());
  AddDisplayText(value->GetDisplayText());
}

void TMultiValueCondition::CopyValuesTo(TMultiValueCondition* other) const {
  for (const auto& value : FValues) other->AddValueText(value->GetText());
}

// --- TParamValueInSetCondition -------------------------------------------------------------------

TParamValueInSetCondition::~TParamValueInSetCondition() { FValues.clear(); }

std::unique_ptr<TParamValueInSetCondition> TParamValueInSetCondition::CreateForDefinition(
    TDataDefinition* definition) {
  auto condition = PMake<TParamValueInSetCondition>();
  condition->FDefinition = CopyDefinition(definition);
  return condition;
}

std::unique_ptr<TParamValueInSetCondition> TParamValueInSetCondition::CreateForField(
    TFieldDstAbs* field) {
  return CreateForDefinition(DefinitionOf(field));
}

TDataDstAbs* TParamValueInSetCondition::CreateValue() { return FDefinition->CreateValue(); }

bool TParamValueInSetCondition::Matches(IGridRow* gridRow) {
  if (FValues.empty()) return true;
  TDataDstAbs* rowValue = FRowValue.Find(gridRow, FDefinition->Name);
  for (const auto& member : FValues)
    if (member->IsValidAgainst(rowValue)) return true;
  return false;
}

QString TParamValueInSetCondition::GetDescription() {
  if (FValues.empty() || Invisible) return QString();
  QStringList texts;
  for (const auto& member : FValues) texts.append(member->GetDisplayText());
  QString list = JoinNonEmpty(texts, QStringLiteral(", "));
  if (list.isEmpty()) list = JoinNonEmpty(FDisplayTexts, QStringLiteral(", "));
  return list.isEmpty() ? QString() : GetTitle() + QStringLiteral(": ") + list;
}

QString TParamValueInSetCondition::GetPrintDescription() {
  if (NotPrintable) return QString();
  QStringList texts;
  for (const auto& member : FValues) texts.append(member->GetDisplayText());
  return GetTitle() + QStringLiteral(" w zbiorze wartości (") +
         JoinNonEmpty(texts, QStringLiteral(", ")) + u')';
}

QString TParamValueInSetCondition::GetKeyedJsonText() {
  QStringList texts;
  for (const auto& member : FValues) texts.append(member->GetJson());
  const QString items = JoinNonEmpty(texts, QStringLiteral(","));
  if (items.isEmpty()) return QString();
  return u'{' + QuoteJsonString(GetFieldName()) + QStringLiteral(":[") + items +
         QStringLiteral("]}");
}

std::unique_ptr<TJsonValue> TParamValueInSetCondition::CreateJson() {
  if (IsVoid()) return nullptr;
  FComparison = 8;
  std::unique_ptr<TJsonValue> json = NewObject();
  AddText(json.get(), QStringLiteral("fieldname"), GetFieldName());
  WriteComparison(json.get());
  auto items = PMake<TJsonValue>();
  items->SetKind(TJsonKind::jkArray);
  for (const auto& member : FValues)
    items->AddItem(NumberNode(QString::number(TextToInt64(member->GetText()))));
  AddMember(json.get(), QStringLiteral("value"), items.release());
  WriteCommonJson(json.get());
  return json;
}

QString TParamValueInSetCondition::GetSqlName() { return FDefinition->Name; }

QString TParamValueInSetCondition::GetFieldName() { return FDefinition->Name; }

QString TParamValueInSetCondition::GetTitle() { return FDefinition->GetTitle(); }

bool TParamValueInSetCondition::IsSqlCondition() { return FDefinition->External; }

QString TParamValueInSetCondition::GetSqlText() {
  if (IsEmpty()) return QString();
  QStringList literals;
  for (const auto& member : FValues)
    if (!member->GetRawText().isEmpty()) literals.append(SqlLiteral(member.get()));
  return GetSqlName() + QStringLiteral(" in (") + literals.join(QStringLiteral(", ")) + u')';
}

std::unique_ptr<ICondition> TParamValueInSetCondition::Clone() {
  std::unique_ptr<TParamValueInSetCondition> copy = CreateForDefinition(FDefinition.get());
  CopyValuesTo(copy.get());
  copy->FComparison = FComparison;
  CopyFlagsTo(*copy, false);
  return copy;
}

// --- TRowIdInSetCondition ------------------------------------------------------------------------

bool TRowIdInSetCondition::Matches(IGridRow* gridRow) {
  static const QString idName = QStringLiteral("id");
  TDataDstAbs* value = FRowValue.Find(gridRow, idName);
  const qint64 id = value ? value->GetInt64() : 0;
  const bool found = id != 0 && FIds.contains(id);
  return MatchesCompareResult(found ? 0 : -1);
}

QString TRowIdInSetCondition::GetSqlText() {
  if (IsEmpty()) return QString();
  QStringList ids;
  for (qint64 id : FIds) ids.append(QString::number(id));
  return QStringLiteral("id in (") + ids.join(QLatin1Char(',')) + u')';
}

std::unique_ptr<ICondition> TRowIdInSetCondition::Clone() {
  auto copy = PMake<TRowIdInSetCondition>();
  copy->FIds = FIds;
  copy->FComparison = FComparison;
  CopyFlagsTo(*copy, false);
  return copy;
}

// --- TFieldDateTimeCondition ---------------------------------------------------------------------

namespace {

QString ShortDateText(double days) {
  return QLocale().toString(QDate(1899, 12, 30).addDays(qint64(std::floor(days))),
                            QLocale::ShortFormat);
}

double DateOf(TDataDstAbs* value) { return value ? value->GetDateTime() : 0; }

// The digits of the bytes; -1 when one is not a digit.
int DigitsOf(const char* bytes, int count) {
  int value = 0;
  for (int i = 0; i < count; ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return -1;
    value = value * 10 + (bytes[i] - '0');
  }
  return value;
}

// The date of a kept member's token in the protocol's own form, "yyyy-mm-dd" or
// "yyyy-mm-dd hh:nn:ss" (a time other than midnight) of a real day, as a date value reads it;
// false for any other token, which the value reads its general way.
bool ReadDateToken(QByteArrayView token, double& date) {
  const qsizetype size = token.size() - 2;
  if ((size != 10 && size != 19) || token.front() != '"' || token.back() != '"') return false;
  const char* c = token.data() + 1;
  if (c[4] != '-' || c[7] != '-') return false;
  const int year = DigitsOf(c, 4), month = DigitsOf(c + 5, 2), day = DigitsOf(c + 8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  // Row after row falls in the same few months: each month's first day and length are asked
  // of the calendar once.
  struct TMonth {
    int year = 0, length = 0;
    double first = 0;
  };
  thread_local TMonth months[13];
  TMonth& known = months[month];
  if (known.year != year) {
    known.length = DaysInMonthOf(year, month);
    known.first = known.length > 0 ? SafeEncodeDate(year, month, 1) : 0;
    known.year = year;
  }
  if (day > known.length) return false;
  int seconds = 0;
  if (size == 19) {
    if (c[10] != ' ' || c[13] != ':' || c[16] != ':') return false;
    const int hour = DigitsOf(c + 11, 2), minute = DigitsOf(c + 14, 2),
              second = DigitsOf(c + 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
      return false;
    seconds = hour * 3600 + minute * 60 + second;
    if (seconds == 0) return false;
  }
  date = known.first + (day - 1) + double(seconds) / 86400.0;
  return date > 0;
}

// The day of a token "yyyy-mm-dd" of a real day from 1900 on (one that ReadDateToken reads) as
// the number yyyymmdd, which orders days as their dates do; 0 for any other token.
int DayKeyOfToken(QByteArrayView token) {
  if (token.size() != 12 || token[0] != '"' || token[11] != '"' || token[5] != '-' ||
      token[8] != '-')
    return 0;
  const char* c = token.data() + 1;
  const int year = DigitsOf(c, 4), month = DigitsOf(c + 5, 2), day = DigitsOf(c + 8, 2);
  if (year < 1900 || month < 1 || month > 12 || day < 1) return 0;
  if (day > 28 && day > DaysInMonthOf(year, month)) return 0;
  return year * 10000 + month * 100 + day;
}

// The same number of a whole day's date of the years 1 to 9999; false for another date. (The
// proleptic Gregorian calendar's day, as QDate tells it, worked out in a few integer steps: a
// pass over made rows asks it of every line.)
bool DayKeyOfDate(double date, int& key) {
  if (!(std::abs(date) < 4e6) || std::floor(date) != date) return false;
  // Days from 0000-03-01, in eras of 400 years that begin in March.
  const qint64 z = qint64(date) + 693899;
  const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
  const qint64 dayOfEra = z - era * 146097;
  const qint64 yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const qint64 monthFromMarch = (5 * dayOfYear + 2) / 153;
  const qint64 day = dayOfYear - (153 * monthFromMarch + 2) / 5 + 1;
  const qint64 month = monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9;
  const qint64 year = yearOfEra + era * 400 + (month <= 2);
  if (year < 1 || year > 9999) return false;
  key = int(year * 10000 + month * 100 + day);
  return true;
}

// A test of a made row's one member goes down a chain of memory: line, row, its member list, the
// list's block and the member with its value's own part. Each is asked for ahead of its turn, a
// step further down the chain the nearer the turn; a row kept as text is left to `kept`.
void FetchMemberAhead(const TPObjectList& list, int at, int place,
                      const std::function<void(int)>& kept) {
  constexpr int kAhead = 8;
  const int count = list.Count();
  const auto rowOf = [&list, count](int line) -> const TTableRowDstAbs* {
    return line < count ? static_cast<IGridRow*>(list.begin()[line])->GetRow() : nullptr;
  };
  const auto membersOf = [&rowOf](int line) -> const TJsonObject* {
    const TTableRowDstAbs* row = rowOf(line);
    return row && !row->HasDeferredMembers() ? TJsonParser::ListedMembers(row) : nullptr;
  };
  if (const TTableRowDstAbs* row = rowOf(at); !row || row->HasDeferredMembers()) {
    kept(at);
    return;
  }
  if (at + 5 * kAhead < count) __builtin_prefetch(list.begin()[at + 5 * kAhead]);
  if (const TTableRowDstAbs* row = rowOf(at + 4 * kAhead)) {
    __builtin_prefetch(row);
    __builtin_prefetch(reinterpret_cast<const char*>(row) + sizeof(TJsonValue) - 1);
  }
  if (const TTableRowDstAbs* row = rowOf(at + 3 * kAhead); row && !row->HasDeferredMembers())
    __builtin_prefetch(TJsonParser::ListedMembers(row));
  // The block is read here, a step before its member is asked for.
  if (const TJsonObject* members = membersOf(at + 2 * kAhead))
    __builtin_prefetch(members->GetItem(place));
  if (const TJsonObject* members = membersOf(at + kAhead))
    if (const auto* value = reinterpret_cast<const char*>(members->GetItem(place))) {
      __builtin_prefetch(value);
      __builtin_prefetch(value + sizeof(TDataDstAbs) + 15);
    }
}

// Whether a kept member read into a value of the sample's class holds the date its token
// shows in the protocol's own form.
bool ReadsDateTokens(const TDataDstAbs* sample) {
  return sample && typeid(*sample) == typeid(TDateTimeData) &&
         !static_cast<const TDateTimeData*>(sample)->IsTimeOnly();
}

// The whole day (yyyymmdd) of the made value of the line's row that a pass finds for the field
// through the column, where a later pass may trust it while no made value changes; 0 otherwise.
int MadeDayOf(TLineValue& lineValue, const QString& name, const IGridColumn* column, IGridRow* line,
              const TTableRowDstAbs* row) {
  // Only a plain line showing its row's own member of a plain column: what it finds then
  // follows from the row's list of members and their keys alone.
  if (typeid(*line) != typeid(TGridRow) || (column->ColumnType != 0 && column->ColumnType != 1) ||
      column->Name.isEmpty() || column->Name.contains(QLatin1Char('.')))
    return 0;
  TDataDstAbs* value = lineValue.Find(line, name);
  if (!value || typeid(*value) != typeid(TDateTimeData) || value->GetParent() != row ||
      row->GetItem(lineValue.LastPlace()) != value)
    return 0;
  // An empty date passes by IncludeEmpty, which a day does not tell.
  const double date = value->GetDateTime();
  int day = 0;
  return date != 0 && DayKeyOfDate(date, day) ? day : 0;
}

}  // namespace

// The whole days a field's members hold in the lines of a grid data, found once for every later
// period on the field: per line by its place, the line, its row and the day (0 where the line is
// tested otherwise), negative where it was found in a made value. A row that still keeps its text
// keeps the token the day was read from: its members are read only once, and are no longer kept
// then. A made value's day holds while no made value changes. (Twenty bytes a line: new memory
// is costly to touch.)
class TFieldDateTimeCondition::TDayKeys : public TLineDerivedDataAbs {
public:
  // The day read from the token of the line at the place, where it is still that row's.
  int DayAt(size_t at, const IGridRow* line) const {
    const TTableRowDstAbs* row = rows[at];
    return days[at] > 0 && line->GetRow() == row && row->HasDeferredMembers() ? days[at] : 0;
  }
  // The day of the line at the place, where the line is still there and every day was found or
  // checked while the kept texts stood as they are: a grid line keeps the row it was made for,
  // and a row that kept its text then keeps it still. A day of a made value needs the made
  // values to have stood as they are as well (`madeUnchanged`).
  int DayUnchangedAt(size_t at, const IGridRow* line, bool madeUnchanged) const {
    const int day = lines[at] == line ? days[at] : 0;
    return day > 0 ? day : madeUnchanged ? -day : 0;
  }
  std::vector<const IGridRow*> lines;
  std::vector<const TTableRowDstAbs*> rows;
  std::vector<qint32> days;
  // Whether every day was found or checked while the count of changes of kept texts stood at
  // `checkedAt` and that of made values at `madeAt`.
  bool checked = false;
  quint64 checkedAt = 0;
  quint64 madeAt = 0;
  // What the days were found through: the lines' columns, the field's column there (with its
  // kind and name then) and the rows' table.
  TGridColumnList* columns = nullptr;
  IGridColumn* column = nullptr;
  quint8 columnType = 0;
  QString columnName;
  const TTableDstAbs* table = nullptr;
};

TFieldDateTimeCondition::~TFieldDateTimeCondition() = default;

std::unique_ptr<TFieldDateTimeCondition> TFieldDateTimeCondition::CreateForDefinition(
    TDataDefinition* definition, double start, double end) {
  auto condition = PMake<TFieldDateTimeCondition>();
  condition->FDefinition = CopyDefinition(definition);
  condition->FStart = start;
  condition->FEnd = end;
  return condition;
}

std::unique_ptr<TFieldDateTimeCondition> TFieldDateTimeCondition::CreateForField(
    TFieldDstAbs* field, double start, double end) {
  return CreateForDefinition(DefinitionOf(field), start, end);
}

std::unique_ptr<TFieldDateTimeCondition> TFieldDateTimeCondition::CreatePeriodForDefinition(
    TDataDefinition* definition, TDataDefinition* second, double start, double end) {
  std::unique_ptr<TFieldDateTimeCondition> condition = CreateForDefinition(definition, start, end);
  if (second) condition->FSecondDefinition = CopyDefinition(second);
  return condition;
}

std::unique_ptr<TFieldDateTimeCondition> TFieldDateTimeCondition::CreatePeriodForField(
    TFieldDstAbs* field, TFieldDstAbs* second, double start, double end) {
  return CreatePeriodForDefinition(DefinitionOf(field), DefinitionOf(second), start, end);
}

inline bool TFieldDateTimeCondition::DayPasses(int day) const {
  switch (FComparison) {
    case 0:
    case 1:
      return FDayStart <= day && day < FDayEnd;
    case 2:
      return day < FDayStart;
    case 3:
      return day >= FDayEnd;
    case 4:
      return day < FDayStart || day >= FDayEnd;
    default:
      return false;
  }
}

int TFieldDateTimeCondition::KeptDayOf(IGridRow* line) {
  TGridDataAbs* lines = TFilterRun::Lines();
  const int at = TFilterRun::Line();
  if (!lines || at < 0 || CurrentMarks || FComparison == 5) return 0;
  if (FDaysRun != CurrentRun) {
    FDaysRun = CurrentRun;
    FDays = nullptr;
    TGridColumnList* columns = line->GetColumns();
    IGridColumn* column = columns ? columns->FindByName(FDefinition->Name) : nullptr;
    const TTableRowDstAbs* row = line->GetRow();
    const TTableDstAbs* table = row ? row->GetTable() : nullptr;
    if (!HasDayBounds() || !column || !table || JsonLowerKey(column->Name) == QLatin1String("id"))
      return 0;
    const QString name = QStringLiteral("kept days of ") + FDefinition->Name;
    auto* days = dynamic_cast<TDayKeys*>(lines->FindLineData(name));
    if (!days || days->columns != columns || days->column != column ||
        days->columnType != column->ColumnType || days->columnName != column->Name ||
        days->table != table) {
      auto made = std::make_unique<TDayKeys>();
      made->columns = columns;
      made->column = column;
      made->columnType = column->ColumnType;
      made->columnName = column->Name;
      made->table = table;
      days = static_cast<TDayKeys*>(lines->KeepLineData(name, std::move(made)));
    }
    FDays = days;
  }
  if (!FDays) return 0;
  const TPObjectList& list = lines->GetRows();
  const size_t count = size_t(list.Count());
  if (size_t(at) >= count || list.begin()[at] != line) return 0;
  if (FDays->rows.size() < count) {
    FDays->lines.resize(count);
    FDays->rows.resize(count);
    FDays->days.resize(count);
  }
  if (const int day = FDays->DayAt(size_t(at), line)) return day;
  const TTableRowDstAbs* row = line->GetRow();
  int day = 0;
  if (row && line->GetColumns() == FDays->columns && row->GetTable() == FDays->table) {
    QByteArrayView token;
    if (!row->HasDeferredMembers())
      day = -MadeDayOf(FRowValue, FDefinition->Name, FDays->column, line, row);
    else if (ReadsDateTokens(FRowValue.FindKeptToken(line, FDefinition->Name, token)))
      day = DayKeyOfToken(token);
  }
  FDays->lines[size_t(at)] = line;
  FDays->rows[size_t(at)] = row;
  FDays->days[size_t(at)] = day;
  return day < 0 ? -day : day;
}

void TFieldDateTimeCondition::AddPassingLines(TGridDataAbs& lines, TPObjectList& passing,
                                              const std::function<void(int)>& ahead) {
  TFilterRun run(&lines);
  const TPObjectList& list = lines.GetRows();
  const int count = list.Count();
  const quint64 changes = KeptMembersChanges();
  const quint64 made = MadeValuesChanges();
  // The days found so far, of the first `known` lines (none until a line's test has found
  // what the pass's lines keep).
  const TDayKeys* days = nullptr;
  size_t known = 0;
  // Nothing kept as text changed since the days were last all checked: a line still at its
  // place tells its day without a look at it or at its row; nor any made value
  // (`madeUnchanged`): a line over a made row does so too.
  bool unchanged = false, madeUnchanged = false;
  for (int i = 0; i < count; ++i) {
    auto* line = static_cast<IGridRow*>(list.begin()[i]);
    if (unchanged && size_t(i) < known) {
      if (const int day = days->DayUnchangedAt(size_t(i), line, madeUnchanged)) {
        if (DayPasses(day)) passing.Add(line);
        continue;
      }
    } else if (size_t(i) < known) {
      // The line and its row ahead are asked for theirs.
      constexpr size_t kAhead = 16;
      if (size_t(i) + kAhead < known) {
        __builtin_prefetch(list.begin()[i + int(kAhead)]);
        if (const char* row = reinterpret_cast<const char*>(days->rows[size_t(i) + kAhead])) {
          __builtin_prefetch(row);
          __builtin_prefetch(row + sizeof(TJsonValue) - 1);
        }
      }
      if (const int day = days->DayAt(size_t(i), line)) {
        if (DayPasses(day)) passing.Add(line);
        continue;
      }
    }
    run.SetLine(i);
    FetchMemberAhead(list, i, FRowValue.LastPlace(), ahead);
    const bool passes = Matches(line);
    days = FDaysRun == CurrentRun ? FDays : nullptr;
    known = days ? days->rows.size() : 0;
    unchanged =
        days && days->checked && days->checkedAt == changes && KeptMembersChanges() == changes;
    madeUnchanged = unchanged && days->madeAt == made && MadeValuesChanges() == made;
    if (passes) passing.Add(line);
  }
  // Every line's day was found or checked in this pass: the next pass may trust them while
  // nothing kept changes (and those of made values while no made value changes).
  if (days && FDays == days) {
    FDays->checked = KeptMembersChanges() == changes && known == size_t(count);
    FDays->checkedAt = changes;
    FDays->madeAt = MadeValuesChanges() == made ? made : ~quint64(0);
  }
}

bool TFieldDateTimeCondition::Matches(IGridRow* gridRow) {
  // Within a pass over lines, a day found in an earlier pass is not looked for again.
  if (const int day = KeptDayOf(gridRow)) return DayPasses(day);
  // A date kept in the protocol's form is told from its token, without a value read.
  QByteArrayView token;
  double v = 0;
  TDataDstAbs* value = nullptr;
  const TDataDstAbs* sample =
      FComparison == 5 ? nullptr : FRowValue.FindKeptToken(gridRow, FDefinition->Name, token);
  const bool readsToken = ReadsDateTokens(sample);
  // Between whole days a day is told by its digits alone.
  if (readsToken && HasDayBounds())
    if (const int day = DayKeyOfToken(token)) return DayPasses(day);
  if (!readsToken || !ReadDateToken(token, v)) {
    value = FRowValue.Find(gridRow, FDefinition->Name);
    v = DateOf(value);
  }
  if (FComparison == 5) {
    const double u =
        FSecondDefinition ? DateOf(FSecondRowValue.Find(gridRow, FSecondDefinition->Name)) : 0;
    const bool inPeriod = v <= FEnd && (u == 0 || u >= FStart);
    if (!inPeriod) TFailedValueMarks::Mark(value);
    return inPeriod;
  }
  bool passes = false;
  switch (FComparison) {
    case 0:
    case 1:
      passes = FStart <= v && v < FEnd;
      break;
    case 2:
      passes = v < FStart;
      break;
    // The end is exclusive: "after the period" begins at it.
    case 3:
      passes = v >= FEnd;
      break;
    case 4:
      passes = v < FStart || v >= FEnd;
      break;
    default:
      break;
  }
  passes = passes || (IncludeEmpty && v == 0);
  if (!passes) TFailedValueMarks::Mark(value);
  return passes;
}

bool TFieldDateTimeCondition::HasDayBounds() {
  if (FStart != FDayBoundsOf[0] || FEnd != FDayBoundsOf[1]) {
    FDayBoundsOf[0] = FStart;
    FDayBoundsOf[1] = FEnd;
    FDayBounds = DayKeyOfDate(FStart, FDayStart) && DayKeyOfDate(FEnd, FDayEnd);
  }
  return FDayBounds;
}

QString TFieldDateTimeCondition::Describe(const QString& sameDay, const QString& range) {
  const double last = FEnd - 1;
  if (std::floor(FStart) == std::floor(last)) return GetTitle() + sameDay + ShortDateText(FStart);
  return GetTitle() + range + ShortDateText(FStart) + QStringLiteral(" do ") + ShortDateText(last);
}

QString TFieldDateTimeCondition::GetDescription() {
  if (!FFixedDescription.isEmpty()) return FFixedDescription;
  if (Invisible) return QString();
  return Describe(QStringLiteral(": w dniu "), QStringLiteral(": od "));
}

QString TFieldDateTimeCondition::GetPrintDescription() {
  if (!FFixedDescription.isEmpty()) return FFixedDescription;
  if (NotPrintable) return QString();
  return Describe(QStringLiteral(" równa dniu "), QStringLiteral(" w zakresie od "));
}

QString TFieldDateTimeCondition::GetKeyedJsonText() {
  QStringList members;
  if (FStart != 0)
    members.append(QuoteJsonString(QStringLiteral("start_date")) + u':' +
                   QuoteSqlLiteral(DateToJsonText(FStart)));
  if (FEnd != 0)
    members.append(QuoteJsonString(QStringLiteral("end_date")) + u':' +
                   QuoteSqlLiteral(DateToJsonText(FEnd)));
  if (members.isEmpty()) return QString();
  return u'{' + QuoteJsonString(GetFieldName()) + QStringLiteral(":{") +
         members.join(QLatin1Char(',')) + QStringLiteral("}}");
}

std::unique_ptr<TJsonValue> TFieldDateTimeCondition::CreateJson() {
  if (IsVoid()) return nullptr;
  // The server tests "=" on a date-time against the instant: administrators are told, the
  // select goes out all the same.
  if (FComparison == 0 && IsAdminUser())
    ShowInfo(
        QStringLiteral("Ustawiono warunek równości dla daty zamiast warunku zakresu. Nie "
                       "bedzie dział poprawnie filtr na daty."));
  std::unique_ptr<TJsonValue> json = NewObject();
  AddText(json.get(), QStringLiteral("fieldname"), GetFieldName());
  WriteComparison(json.get());
  AddText(json.get(), QStringLiteral("start_value"), DateToJsonText(FStart));
  AddText(json.get(), QStringLiteral("end_value"), DateToJsonText(FEnd));
  if (FComparison == 5 && FSecondDefinition)
    AddText(json.get(), QStringLiteral("fieldname-second"), FSecondDefinition->Name);
  WriteCommonJson(json.get());
  return json;
}

QString TFieldDateTimeCondition::GetSqlName() {
  return FDefinition->ExternalName.isEmpty() ? FDefinition->Name : FDefinition->ExternalName;
}

QString TFieldDateTimeCondition::GetFieldName() { return FDefinition->Name; }

QString TFieldDateTimeCondition::GetTitle() { return FDefinition->GetTitle(); }

bool TFieldDateTimeCondition::IsSqlCondition() { return FDefinition->External; }

QString TFieldDateTimeCondition::GetSqlText() {
  const QString name = GetSqlName();
  const QString start = DateToSqlText(FStart);
  const QString end = DateToSqlText(FEnd);
  switch (FComparison) {
    case 5: {
      const QString first = FDefinition->Name;
      const QString second = FSecondDefinition ? FSecondDefinition->Name : QString();
      return u'(' + first + QStringLiteral(" <= ") + end + QStringLiteral(" and (") + second +
             QStringLiteral(" is null or ") + second + QStringLiteral(" >= ") + start +
             QStringLiteral("))");
    }
    case 0:
    case 1:
      return u'(' + name + QStringLiteral(" >= ") + start + QStringLiteral(" and ") + name +
             QStringLiteral(" < ") + end + u')';
    case 2:
      return name + QStringLiteral(" < ") + start;
    case 3:
      return name + QStringLiteral(" >= ") + end;
    case 4:
      return u'(' + name + QStringLiteral(" < ") + start + QStringLiteral(" or ") + name +
             QStringLiteral(" >= ") + end + u')';
    default:
      return QString();
  }
}

std::unique_ptr<ICondition> TFieldDateTimeCondition::Clone() {
  std::unique_ptr<TFieldDateTimeCondition> copy =
      CreatePeriodForDefinition(FDefinition.get(), FSecondDefinition.get(), FStart, FEnd);
  copy->FFixedDescription = FFixedDescription;
  copy->FComparison = FComparison;
  CopyFlagsTo(*copy, true);
  return copy;
}
