#include "filters/Grouping.h"

#include <QtCore/QChar>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>

#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/KeptAmounts.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/TableRow.h"
#include "datamodel/Utf8Widths.h"
#include "editing/DomainValues.h"
#include "filters/Conditions.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"

namespace {

const QString kCounter = QStringLiteral("_counter");

TFieldDstAbs* ColumnField(IGridColumn* column) {
  return column && column->Definition ? column->Definition->FieldRow : nullptr;
}

bool IsSummableColumn(IGridColumn* column) {
  if (TFieldDstAbs* field = ColumnField(column)) return field->IsSummable();
  TDataDefinition* definition = column ? column->Definition : nullptr;
  return definition && definition->Domain && definition->Domain->IsSummable() &&
         !definition->NotSummable;
}

// The table of the source's first line: it gives the fields.
TTableDstAbs* FirstRowTable(TGridDataAbs* source) {
  IGridRow* first = source->GetRowCount() > 0 ? source->GetRow(0) : nullptr;
  TTableRowDstAbs* row = first ? first->GetRow() : nullptr;
  return row ? row->GetTable() : source->GetTable();
}

QStringList Lines(const QString& text) {
  QString plain = text;
  plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QStringList lines = plain.split(QLatin1Char('\n'));
  while (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  return lines;
}

int EntryCount(TJsonValue* entries) { return entries ? entries->Count() : 0; }

bool Flag(TJsonValue* entry, const char* name) {
  return entry->GetChildBoolean(QString::fromLatin1(name));
}

}  // namespace

// --- TGroupingFilterAbs --------------------------------------------------------------------------

TGroupingFilterAbs::TGroupingFilterAbs() = default;

TGroupingFilterAbs::~TGroupingFilterAbs() = default;

void TGroupingFilterAbs::PreparePrototype(TGridDataAbs* source) {
  if (FPrototype && !IsDirty()) return;
  FPrototype = std::make_unique<TGridData>();
  FPrototype->SetTable(source->GetTable());
  TGridColumnList* columns = source->GetColumnList();
  for (int i = 0; columns && i < columns->GetCount(); ++i)
    if (std::unique_ptr<IGridColumn> clone = columns->GetColumn(i)->CloneColumn())
      FPrototype->AddColumn(std::move(clone));
}

std::unique_ptr<TGridData> TGroupingFilterAbs::CreateGroupGridData() {
  auto group = std::make_unique<TGridData>();
  if (!FPrototype) return group;
  group->SetTable(FPrototype->GetTable());
  TGridColumnList* columns = FPrototype->GetColumnList();
  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    if (!ShowsColumn(column)) continue;
    if (std::unique_ptr<IGridColumn> clone = column->CloneColumn())
      group->AddColumn(std::move(clone));
  }
  return group;
}

std::unique_ptr<TGridGroups> TGroupingFilterAbs::MakeGroupsFromGrid(TGridDataAbs* source) {
  if (!IsActive()) {
    ShowInfo(
        QStringLiteral("Nie ustalono sposobu grupowania. (TGroupingFilterAbs.MakeGroupsFromGrid)"));
    return nullptr;
  }
  if (!source) return nullptr;
  PreparePrototype(source);
  auto groups = std::make_unique<TGridGroups>();
  Fill(source, *groups);
  FKeys.clear();
  for (int i = 0; i < groups->Count(); ++i) FKeys.insert(groups->GetKey(i));
  FMade = true;
  SetDirty(false);
  return groups;
}

void TGroupingFilterAbs::Fill(TGridDataAbs* source, TGridGroups& groups) {
  QHash<QString, TGridDataAbs*> byKey;
  for (int i = 0; i < source->GetRowCount(); ++i) {
    IGridRow* gridRow = source->GetRow(i);
    const QString key = GetKey(gridRow);
    TGridDataAbs*& group = byKey[key];
    if (!group) {
      std::unique_ptr<TGridData> made = CreateGroupGridData();
      group = made.get();
      groups.Add(key, std::move(made));
    }
    if (TTableRowDstAbs* row = gridRow->GetRow()) group->AddRow(row);
  }
}

bool TGroupingFilterAbs::RowPasses(TTableRowDstAbs* row) {
  if (!FMade || !IsActive() || !row) return true;
  TGridRow line;
  line.SetRow(row);
  return FKeys.contains(GetKey(&line));
}

bool TGroupingFilterAbs::AddRow(TTableRowDstAbs* row) {
  if (!FMade || !IsActive() || !row) return true;
  TGridRow line;
  line.SetRow(row);
  FKeys.insert(GetKey(&line));
  // Its group takes it when the groups are made again.
  SetDirty(true);
  return true;
}

void TGroupingFilterAbs::RemoveRow(TTableRowDstAbs* row) {
  if (FMade && row) SetDirty(true);
}

void TGroupingFilterAbs::ClearResult() {
  FMade = false;
  FKeys.clear();
  SetDirty(true);
}

// --- TGroupingFilter -----------------------------------------------------------------------------

void TGroupingFilter::SetGroupField(TFieldDstAbs* field) {
  FField = field;
  SetDirty(true);
}

QString TGroupingFilter::GetKey(IGridRow* gridRow) {
  TDataDstAbs* value = FField && gridRow ? gridRow->FindValueByName(FField->GetName()) : nullptr;
  return value ? value->GetString() : QString();
}

bool TGroupingFilter::ShowsColumn(IGridColumn* column) {
  return !FField || ColumnField(column) != FField;
}

// --- TGroupSumGridData ---------------------------------------------------------------------------

TDataDefinition* TGroupSumGridData::KeepDefinition(std::unique_ptr<TDataDefinition> definition) {
  FDefinitions.push_back(std::move(definition));
  return FDefinitions.back().get();
}

// --- TGroupSumFilter -----------------------------------------------------------------------------

TGroupSumFilter::TGroupSumFilter(IGroupSumOwner* owner, bool byName)
    : FOwner(owner), FByName(byName) {}

TGroupSumFilter::~TGroupSumFilter() = default;

std::unique_ptr<TGroupSumFilter> TGroupSumFilter::CreateForManager(IGroupSumOwner* owner) {
  return std::unique_ptr<TGroupSumFilter>(new TGroupSumFilter(owner, false));
}

std::unique_ptr<TGroupSumFilter> TGroupSumFilter::CreateForColumnNames(IGroupSumOwner* owner) {
  return std::unique_ptr<TGroupSumFilter>(new TGroupSumFilter(owner, true));
}

void TGroupSumFilter::AddGroupField(TFieldDstAbs* field, const QString& caption) {
  if (!field) return;
  FGroupFields.append(field);
  FGroupCaptions.append(caption);
  SetDirty(true);
}

void TGroupSumFilter::AddSumField(TFieldDstAbs* field, const QString&) {
  if (!field) return;
  FSumFields.append(field);
  SetDirty(true);
}

void TGroupSumFilter::SetGroupColumnsText(const QString& names, const QString& captions) {
  FGroupColumnNames = Lines(names);
  FGroupCaptions = Lines(captions);
  SetDirty(true);
}

void TGroupSumFilter::SwitchToColumnNames() {
  if (FByName) return;
  FByName = true;
  SetDirty(true);
}

void TGroupSumFilter::SetSumColumnNames(const QStringList& names) {
  FSumColumnNames = names;
  SetDirty(true);
}

void TGroupSumFilter::SetRowColumns(TJsonValue* columns) {
  FRowColumns = columns;
  SetDirty(true);
}

void TGroupSumFilter::SetSumRowColumns(TJsonValue* columns) {
  FSumRowColumns = columns;
  SetDirty(true);
}

bool TGroupSumFilter::HasPeriods() const {
  return EntryCount(FRowColumns) > 0 && EntryCount(FSumRowColumns) > 0;
}

bool TGroupSumFilter::IsGroupField(TFieldDstAbs* field) const {
  return field && FGroupFields.contains(field);
}

bool TGroupSumFilter::IsGroupColumnName(const QString& name) const {
  return FGroupColumnNames.contains(name);
}

bool TGroupSumFilter::IsSumField(TFieldDstAbs* field) const {
  if (!FSumFields.isEmpty()) return field && FSumFields.contains(field);
  return field && field->IsSummable();
}

bool TGroupSumFilter::IsSumColumn(IGridColumn* column) const {
  if (FByName && !FSumColumnNames.isEmpty()) return FSumColumnNames.contains(column->Name);
  if (!FSumFields.isEmpty()) return FSumFields.contains(ColumnField(column));
  return IsSummableColumn(column);
}

QString TGroupSumFilter::GetKey(IGridRow* gridRow) {
  QString key;
  auto append = [&](const QString& name) {
    if (TDataDstAbs* value = gridRow->FindValueByName(name)) key += value->GetString();
    key += QChar(u'\0');
  };
  if (FByName)
    for (const QString& name : std::as_const(FGroupColumnNames)) append(name);
  else
    for (TFieldDstAbs* field : std::as_const(FGroupFields)) append(field->GetName());
  return key;
}

QString TGroupSumFilter::GetPeriodKey(IGridRow* gridRow, const QString& name, double day,
                                      QString* caption) {
  QString key = name;
  QString text;
  for (int i = 0; i < EntryCount(FRowColumns); ++i) {
    TJsonValue* entry = FRowColumns->GetItem(i);
    key += QLatin1Char('.');
    if (i > 0) text += QLatin1Char(' ');
    if (Flag(entry, "extend_to_filter")) {
      key += DateToJsonText(std::floor(day));
      text += DayWithWeekdayText(day);
      continue;
    }
    const QString field = entry->GetChildString(QStringLiteral("field"));
    TDataDstAbs* value = gridRow ? gridRow->FindValueByName(field) : nullptr;
    if (!value) continue;
    key += value->GetString();
    if (dynamic_cast<TDateTimeData*>(value))
      text += DayWithWeekdayText(value->GetDateTime());
    else
      text += value->GetDisplayText();
  }
  if (caption) *caption = text;
  return key;
}

TGridDataAbs* TGroupSumFilter::MakeGroupedGridData(TGridDataAbs* source, bool asText) {
  if (!source || source->GetRowCount() == 0) return nullptr;
  BuildColumns(source);
  if (IsDirty() && FResult) {
    GroupRows(source, asText);
    SetDirty(false);
  }
  return FResult.get();
}

std::unique_ptr<TGridDataAbs> TGroupSumFilter::DetachResult() {
  FGroupRows.clear();
  SetDirty(true);
  return std::move(FResult);
}

IGridColumn* TGroupSumFilter::AddColumnLike(IGridColumn* column, const QString& name,
                                            const QString& caption) {
  std::unique_ptr<IGridColumn> clone = column ? column->CloneColumn() : nullptr;
  if (!clone) return nullptr;
  clone->Name = name;
  clone->Caption = caption.isEmpty() ? column->GetCaption() : caption;
  clone->ColumnType = 6;
  return FResult->AddColumn(std::move(clone));
}

void TGroupSumFilter::AddCounterColumn() {
  auto definition = std::make_unique<TDataDefinition>();
  definition->Name = kCounter;
  definition->Domain = FindFieldDomain(QStringLiteral("8"));
  definition->SetTitle(QStringLiteral("Ilość pozycji"));
  TDataDefinition* kept = FResult->KeepDefinition(std::move(definition));
  std::unique_ptr<IGridColumn> column = kept->CreateGridColumn();
  if (!column) return;
  column->Name = kCounter;
  column->Caption = kept->Title;
  column->ColumnType = 6;
  FResult->AddColumn(std::move(column));
  if (!FOne) {
    FOne = PMake<TIntegerData>();
    FOne->SetText(QStringLiteral("1"));
  }
}

void TGroupSumFilter::AddSumColumns(TGridDataAbs* source) {
  TGridColumnList* columns = source->GetColumnList();
  const bool byNames = FByName && !FSumColumnNames.isEmpty();
  if (!byNames && FSumFields.isEmpty()) {
    for (int i = 0; i < columns->GetCount(); ++i) {
      IGridColumn* column = columns->GetColumn(i);
      TDataDefinition* definition = column->Definition;
      if (definition && definition->Domain && definition->Domain->IsSummable())
        AddColumnLike(column, column->Name, QString());
    }
    return;
  }
  if (byNames) {
    for (const QString& name : std::as_const(FSumColumnNames))
      AddColumnLike(columns->FindByName(name), name, QString());
    return;
  }
  for (TFieldDstAbs* field : std::as_const(FSumFields)) {
    IGridColumn* column = columns->FindByName(field->GetName());
    if (column) {
      AddColumnLike(column, field->GetName(), QString());
    } else if (std::unique_ptr<IGridColumn> made = field->CreateGridColumn()) {
      made->ColumnType = 6;
      FResult->AddColumn(std::move(made));
    }
  }
}

void TGroupSumFilter::BuildColumns(TGridDataAbs* source) {
  if ((FResult && !IsDirty()) || source->GetRowCount() == 0) return;
  FGroupRows.clear();
  FPeriodColumns.clear();
  FResult = std::make_unique<TGroupSumGridData>();
  SetDirty(true);
  TTableDstAbs* table = FirstRowTable(source);
  TGridColumnList* columns = source->GetColumnList();

  if (TJsonValue* layout = FOwner ? FOwner->GetGroupColumnsJson() : nullptr) {
    for (int i = 0; i < layout->Count(); ++i) {
      TJsonValue* entry = layout->GetItem(i);
      const QString name = entry->GetChildString(QStringLiteral("field"));
      TFieldDstAbs* field = table ? table->FindField(name) : nullptr;
      if (!field) continue;
      IGridColumn* column = columns->FindByName(name);
      IGridColumn* added = nullptr;
      if (column) {
        added = AddColumnLike(column, name, QString());
      } else if (std::unique_ptr<IGridColumn> made = field->CreateGridColumn()) {
        made->ColumnType = 6;
        added = FResult->AddColumn(std::move(made));
      }
      auto* layoutColumn = dynamic_cast<TGridColumnAbs*>(added);
      if (auto* compData = dynamic_cast<TGridColumnCompData*>(entry); layoutColumn && compData)
        layoutColumn->SetCompData(compData);
    }
    AddPeriodColumns(source);
    return;
  }

  if (FByName) {
    for (int i = 0; i < columns->GetCount(); ++i) {
      IGridColumn* column = columns->GetColumn(i);
      if (IsGroupColumnName(column->Name)) AddColumnLike(column, column->Name, QString());
    }
    for (const QString& name : std::as_const(FGroupColumnNames)) {
      if (FResult->GetColumnList()->FindByName(name)) continue;
      TFieldDstAbs* field = table ? table->FindField(name) : nullptr;
      std::unique_ptr<IGridColumn> made = field ? field->CreateGridColumn() : nullptr;
      if (!made) continue;
      made->Name = name;
      made->Caption = field->GetFieldDefinition()->GetTitle();
      made->ColumnType = 6;
      FResult->AddColumn(std::move(made));
    }
    AddCounterColumn();
    AddSumColumns(source);
    return;
  }

  for (int i = 0; i < columns->GetCount(); ++i) {
    IGridColumn* column = columns->GetColumn(i);
    const int at = FGroupFields.indexOf(ColumnField(column));
    if (at >= 0) AddColumnLike(column, column->Name, FGroupCaptions.value(at));
  }
  AddPeriodColumns(source);
  AddSumColumns(source);
}

void TGroupSumFilter::AddPeriodColumns(TGridDataAbs* source) {
  if (!HasPeriods()) return;
  TGridColumnList* columns = source->GetColumnList();
  auto addFor = [&](IGridRow* gridRow, double day) {
    for (int s = 0; s < FSumRowColumns->Count(); ++s) {
      const QString name = FSumRowColumns->GetItem(s)->GetChildString(QStringLiteral("field"));
      QString caption;
      const QString key = GetPeriodKey(gridRow, name, day, &caption);
      if (AddColumnLike(columns->FindByName(name), key, caption)) FPeriodColumns.insert(key);
    }
  };

  TJsonValue* last = FRowColumns->GetItem(FRowColumns->Count() - 1);
  if (Flag(last, "extend_to_filter")) {
    // Without a report date there is no period to spread over.
    TModelConditionAbs* conditions = FOwner ? FOwner->GetReportConditions() : nullptr;
    auto* period = dynamic_cast<TFieldDateTimeCondition*>(
        ICondition::FindByFieldName(conditions, QStringLiteral("report_date")));
    if (!period) return;
    for (double day = std::floor(period->GetStartDate()); day < period->GetEndDate(); day += 1)
      addFor(nullptr, day);
    return;
  }

  // One column per value the row columns take in the source, in their order.
  std::unique_ptr<TGroupSumFilter> inner = CreateForManager(nullptr);
  TTableDstAbs* table = FirstRowTable(source);
  for (int i = 0; i < FRowColumns->Count(); ++i) {
    TJsonValue* entry = FRowColumns->GetItem(i);
    if (Flag(entry, "extend_to_filter") || Flag(entry, "extend_to_min_max")) continue;
    TFieldDstAbs* field =
        table ? table->FindField(entry->GetChildString(QStringLiteral("field"))) : nullptr;
    inner->AddGroupField(field, QString());
  }
  TGridDataAbs* values = inner->MakeGroupedGridData(source, false);
  if (!values) return;
  const QString first = FRowColumns->GetItem(0)->GetChildString(QStringLiteral("field"));
  if (IGridColumn* sortColumn = values->GetColumnList()->FindByName(first)) {
    values->GetRows().Ascending = true;
    values->GetRows().Sort(sortColumn);
  }
  for (int i = 0; i < values->GetRowCount(); ++i) addFor(values->GetRow(i), 0);
}

// What each result column does with a source line's value, worked out once per build: the
// source's column of that name spares a look-up by name per line.
struct TGroupSumFilter::TColumnPlan {
  enum TAction { aSkip, aCount, aSum, aLastText };
  IGridColumn* column = nullptr;
  TAction action = aSkip;
};

// One group while its lines are added: what each summed column takes, in the lines' order, added
// in parts (an amount keeps the running sum as a number and writes its text once a part; adding
// in parts sums as adding one by one). A part holds values, or amounts read from the members of
// rows kept as text where the column's value adds such amounts.
struct TGroupSumFilter::TGroupState {
  struct TAdded {
    TDataDstAbs* value;
    double amount;
  };
  IGridRow* row = nullptr;
  std::vector<std::vector<TAdded>> pending;
  // Per column, the group line's value when it adds amounts read from kept members.
  std::vector<IKeptAmounts*> amounts;
  // Per column, whether it holds values read from kept members, which are added before the
  // reader reads into them again; the rest wait for the end, each column added in one part.
  std::vector<char> holdsRead;
  // Lines without a count of their own, per counting column.
  std::vector<qint64> counted;
  // Some column holds values read from kept members, and the group is listed for adding them.
  bool touched = false;
  bool listed = false;
};

// A line's value of a name: the value of the source's column of that name, else what the line
// finds by the name. A plain line reads a plain name from its row's member under the key, and a
// select's rows hold their members in the same order: the member is looked for at the place the
// last row held it, then at the place a row held it before (a member the server leaves out of
// some rows moves those after it by one), and looked up by its key only when other keys are
// there (a row holds each key once).
struct TGroupSumFilter::TMemberLookup {
  struct TPlace {
    QString name;
    // The lower-cased name, as the row keeps its members' keys.
    QString key;
    int at = -1, before = -1;
    // A name without a path: the row's member itself.
    bool plain = false;
    void SetName(const QString& text) {
      name = text;
      key = JsonLowerKey(text);
      plain = !text.isEmpty() && !text.contains(QLatin1Char('.'));
    }
  };
  IGridColumn* column = nullptr;
  // The column's own name, and the name the line is asked for.
  TPlace ofColumn, ofName;
  // The stand-in kept members of the column are read into, as one that reads amounts.
  TDataDstAbs* standIn = nullptr;
  IKeptAmounts* standInAmounts = nullptr;

  // The column shows the row's member under its own plain name.
  bool ColumnIsMember() const {
    return column && ofColumn.plain && (column->ColumnType == 0 || column->ColumnType == 1);
  }
  // ... and that member is the one the line is asked for.
  bool ColumnIsNamedMember() const { return ColumnIsMember() && ofColumn.key == ofName.key; }
};

namespace {

TDataDstAbs* RowMember(TTableRowDstAbs* row, TGroupSumFilter::TMemberLookup::TPlace& place) {
  const TJsonValue* node = row;
  const bool object = node->GetKind() == TJsonKind::jkObject;
  TJsonValue* member = nullptr;
  const auto holds = [&](int at) {
    member = at >= 0 && object ? node->GetItem(at) : nullptr;
    return member && (member->GetKey().constData() == place.key.constData()
                          ? member->GetKey().size() == place.key.size()
                          : member->GetKey() == place.key);
  };
  bool same = holds(place.at);
  if (!same && place.before != place.at && holds(place.before)) {
    std::swap(place.at, place.before);
    same = true;
  }
  if (!same) {
    // FindChild's look-up, with the key lower-cased once.
    const TJsonObject* members =
        node->GetKind() == TJsonKind::jkObject ? node->FindObject() : nullptr;
    member = members ? members->FindExact(place.key) : nullptr;
    if (member) {
      place.before = place.at;
      place.at = node->IndexOf(member);
      // The member's own key text: the next row's is mostly the same text.
      place.key = member->GetKey();
    }
  }
  return member && member->IsFieldValue() ? static_cast<TDataDstAbs*>(member) : nullptr;
}

// What the line's GetValueForColumn(lookup.column), then its FindValueByName(name) answer.
TDataDstAbs* SourceValue(IGridRow* gridRow, TGroupSumFilter::TMemberLookup& lookup,
                         TGridColumnList* sourceColumns) {
  TTableRowDstAbs* row = gridRow->GetRow();
  const bool plainLine = row && typeid(*gridRow) == typeid(TGridRow);
  if (IGridColumn* column = lookup.column) {
    const bool member = plainLine && lookup.ColumnIsMember();
    if (TDataDstAbs* value =
            member ? RowMember(row, lookup.ofColumn) : gridRow->GetValueForColumn(column))
      return value;
  }
  // The line's columns are the source's: the column it finds by the name answered above.
  if (!plainLine || !lookup.ofName.plain || gridRow->GetColumns() != sourceColumns)
    return gridRow->FindValueByName(lookup.ofName.name);
  if (TDataDstAbs* own = gridRow->FindColumnValue(lookup.ofName.name)) return own;
  return RowMember(row, lookup.ofName);
}

// SourceValue of a line whose row is kept as text, where the reader found no value of the
// column: the line's own value of the name, else the row's member, which is neither in the kept
// text nor among the members listed beside it when the column looked for that very member.
TDataDstAbs* KeptSourceValue(IGridRow* gridRow, TGroupSumFilter::TMemberLookup& lookup,
                             TGridColumnList* sourceColumns, TColumnValueReader& reader,
                             size_t slot) {
  if (TDataDstAbs* value = reader.ValueOf(slot)) return value;
  if (!lookup.ofName.plain || gridRow->GetColumns() != sourceColumns)
    return gridRow->FindValueByName(lookup.ofName.name);
  if (TDataDstAbs* own = gridRow->FindColumnValue(lookup.ofName.name)) return own;
  if (lookup.ColumnIsNamedMember()) return nullptr;
  // The parse keeps no member whose key starts with "_" as text.
  if (lookup.ofName.key.startsWith(QLatin1Char('_'))) {
    const TJsonObject* listed = TJsonParser::ListedMembers(gridRow->GetRow());
    TJsonValue* member = listed ? listed->FindExact(lookup.ofName.key) : nullptr;
    return member && member->IsFieldValue() ? static_cast<TDataDstAbs*>(member) : nullptr;
  }
  return RowMember(gridRow->GetRow(), lookup.ofName);
}

// What a group line that adds amounts (AddKeptAmounts) takes from a line's value as AddValues
// would take it: an amount, nothing for an empty value, or the value itself where another class
// may add otherwise.
enum class TAmountTaken { atValue, atAmount, atNothing };

TAmountTaken TakeAmount(TDataDstAbs* source, double& amount) {
  if (typeid(*source) != typeid(TCurrencyData)) return TAmountTaken::atValue;
  if (source->IsEmpty()) return TAmountTaken::atNothing;
  const auto* value = static_cast<const TCurrencyData*>(source);
  amount = value->IsTwoCurrency() ? value->GetPairedAmount() : value->GetAmount();
  return TAmountTaken::atAmount;
}

// The most a group's column holds before the group adds what it took.
constexpr size_t kPendingPart = 1024;

// A made line's values lie apart in memory, each reached through the one before (line, row, its
// members' list, the members, their texts): they are fetched some lines ahead, a step at a time,
// while the lines before are added, each step reading only what the step before fetched. Rows
// kept as text are not touched.
class TFetchAhead {
public:
  TFetchAhead(TGridDataAbs* source, const std::vector<TGroupSumFilter::TMemberLookup>& keyLookups,
              const std::vector<TGroupSumFilter::TMemberLookup>& lookups)
      : FSource(source),
        FCount(source->GetRowCount()),
        FKeyLookups(keyLookups),
        FLookups(lookups) {}

  void Before(int i) {
    if (i + 12 < FCount) {
      TAhead& line = At(i + 12);
      line = {FSource->GetRow(i + 12), nullptr, nullptr};
      __builtin_prefetch(line.line);
    }
    if (TAhead& line = At(i + 8); line.line) {
      line.row = line.line->GetRow();
      if (line.row) __builtin_prefetch(line.row);
    }
    if (TAhead& line = At(i + 5); line.row) {
      line.members = !line.row->HasDeferredMembers() && line.row->GetKind() == TJsonKind::jkObject
                         ? line.row->FindObject()
                         : nullptr;
      if (line.members) __builtin_prefetch(line.members);
    }
    if (const TJsonObject* members = At(i + 3).members) {
      if (TJsonValue* first = members->GetItem(0)) __builtin_prefetch(first);
    }
    if (const TJsonObject* members = At(i + 2).members) {
      for (const auto* list : {&FKeyLookups, &FLookups})
        for (const TGroupSumFilter::TMemberLookup& lookup : *list) {
          Fetch(members->GetItem(lookup.ofColumn.at));
          if (lookup.ofName.at != lookup.ofColumn.at) Fetch(members->GetItem(lookup.ofName.at));
        }
    }
    if (const TJsonObject* members = At(i + 1).members) {
      for (const TGroupSumFilter::TMemberLookup& lookup : FKeyLookups)
        if (TJsonValue* member = members->GetItem(lookup.ofColumn.at))
          __builtin_prefetch(member->GetText().constData());
    }
    // Done with this line: a later round starts it afresh.
    At(i) = TAhead();
  }

private:
  struct TAhead {
    IGridRow* line = nullptr;
    TTableRowDstAbs* row = nullptr;
    const TJsonObject* members = nullptr;
  };
  TAhead& At(int i) { return FAhead[size_t(i) % FAhead.size()]; }
  static void Fetch(const TJsonValue* member) {
    if (!member) return;
    __builtin_prefetch(member);
    __builtin_prefetch(reinterpret_cast<const char*>(member) + 64);
  }

  TGridDataAbs* FSource;
  int FCount;
  const std::vector<TGroupSumFilter::TMemberLookup>& FKeyLookups;
  const std::vector<TGroupSumFilter::TMemberLookup>& FLookups;
  std::array<TAhead, 16> FAhead;
};

TGroupSumFilter::TMemberLookup LookupOf(TGridColumnList* sourceColumns, const QString& name) {
  TGroupSumFilter::TMemberLookup lookup;
  lookup.column = sourceColumns ? sourceColumns->FindByName(name) : nullptr;
  if (lookup.column) lookup.ofColumn.SetName(lookup.column->Name);
  lookup.ofName.SetName(name);
  return lookup;
}

}  // namespace

std::vector<TGroupSumFilter::TColumnPlan> TGroupSumFilter::PlanColumns() {
  std::vector<TColumnPlan> plans;
  TGridColumnList* columns = FResult->GetColumnList();
  for (int i = 0; i < columns->GetCount(); ++i) {
    TColumnPlan plan;
    plan.column = columns->GetColumn(i);
    const QString& name = plan.column->Name;
    TFieldDstAbs* field = ColumnField(plan.column);
    if (FPeriodColumns.contains(name))
      plan.action = TColumnPlan::aSkip;
    else if (FByName && name == kCounter)
      plan.action = TColumnPlan::aCount;
    else if (IsGroupField(field) || (FByName && IsGroupColumnName(name)))
      plan.action = TColumnPlan::aSkip;
    else if (IsSumColumn(plan.column))
      plan.action = TColumnPlan::aSum;
    else if (!IsSummableColumn(plan.column))
      plan.action = TColumnPlan::aLastText;
    plans.push_back(plan);
  }
  return plans;
}

// Per group column, the texts of the kept members' value tokens met so far: a value read from a
// token holds the same text whatever the row, and a group column holds few values row after row.
struct TGroupSumFilter::TKeyTexts {
  struct THash {
    using is_transparent = void;
    size_t operator()(std::string_view token) const { return std::hash<std::string_view>{}(token); }
  };
  // Tokens longer than this are not kept, nor more than so many.
  static constexpr qsizetype kLongest = 48;
  static constexpr size_t kKept = 4096;
  std::unordered_map<std::string, QString, THash, std::equal_to<>> byToken;
};

void TGroupSumFilter::KeyOf(IGridRow* gridRow, std::vector<TMemberLookup>& keyLookups,
                            TGridColumnList* sourceColumns, TColumnValueReader* reader,
                            std::vector<TKeyTexts>& texts, QString& key) {
  // The buffer keeps its room from line to line.
  key.resize(0);
  for (size_t i = 0; i < keyLookups.size(); ++i) {
    TMemberLookup& lookup = keyLookups[i];
    QByteArrayView token;
    if (reader && reader->UnreadTokenOf(i, token) && token.size() <= TKeyTexts::kLongest) {
      auto& byToken = texts[i].byToken;
      const std::string_view bytes(token.data(), size_t(token.size()));
      auto known = byToken.find(bytes);
      if (known == byToken.end()) {
        TDataDstAbs* value = KeptSourceValue(gridRow, lookup, sourceColumns, *reader, i);
        const QString text = value ? value->GetString() : QString();
        if (byToken.size() >= TKeyTexts::kKept) {
          key += text;
          key += QChar(u'\0');
          continue;
        }
        known = byToken.emplace(std::string(bytes), text).first;
      }
      key += known->second;
      key += QChar(u'\0');
      continue;
    }
    TDataDstAbs* value = reader ? KeptSourceValue(gridRow, lookup, sourceColumns, *reader, i)
                                : SourceValue(gridRow, lookup, sourceColumns);
    if (value) key += value->GetString();
    key += QChar(u'\0');
  }
}

void TGroupSumFilter::GroupRows(TGridDataAbs* source, bool asText) {
  // Amounts read from kept members write their display texts: the locale's signs are read once.
  const TNumberSignsScope numberSigns;
  FResult->ClearRows();
  FGroupRows.clear();
  const std::vector<TColumnPlan> plans = PlanColumns();
  QStringList keyNames = FGroupColumnNames;
  if (!FByName) {
    keyNames.clear();
    for (TFieldDstAbs* field : std::as_const(FGroupFields)) keyNames << field->GetName();
  }
  TGridColumnList* sourceColumns = source->GetColumnList();
  std::vector<TMemberLookup> keyLookups, lookups;
  for (const QString& name : std::as_const(keyNames))
    keyLookups.push_back(LookupOf(sourceColumns, name));
  for (const TColumnPlan& plan : plans)
    lookups.push_back(LookupOf(sourceColumns, plan.column->Name));
  // Rows still kept as text are read without making their values: the key columns, then the
  // planned ones. Period sums and corrections read the rows as they are.
  std::vector<IGridColumn*> readColumns;
  for (const TMemberLookup& lookup : keyLookups) readColumns.push_back(lookup.column);
  for (const TMemberLookup& lookup : lookups) readColumns.push_back(lookup.column);
  TColumnValueReader reader(std::move(readColumns));
  // A name the reader does not answer alone would make the row's values, and free its kept text,
  // while other members are still to be read from it.
  auto answered = [](const TMemberLookup& lookup) {
    return lookup.ofName.plain &&
           (lookup.ColumnIsNamedMember() || lookup.ofName.key.startsWith(QLatin1Char('_')));
  };
  bool readsKept = !HasPeriods() && std::all_of(keyLookups.begin(), keyLookups.end(), answered);
  for (size_t c = 0; readsKept && c < plans.size(); ++c)
    readsKept = plans[c].action == TColumnPlan::aSkip || answered(lookups[c]);

  std::vector<TGroupState> states;
  std::vector<size_t> touched;
  QHash<QString, size_t> byKey;
  const bool markedOnly = IGridRow::MarkedLineCount() > 0 && source->CountMarkedRows() > 0;
  // The reader's values stay as read until it recycles them: those the groups took are added
  // first.
  auto addRead = [&] {
    for (size_t at : touched) AddPending(states[at], plans, asText, true);
    touched.clear();
    reader.Recycle();
  };
  qsizetype read = 0;
  QString key;
  std::vector<TDataDstAbs*> keyValues;
  std::vector<TKeyTexts> keyTexts(keyLookups.size());
  TFetchAhead ahead(source, keyLookups, lookups);
  for (int i = 0; i < source->GetRowCount(); ++i) {
    ahead.Before(i);
    IGridRow* gridRow = source->GetRow(i);
    if (markedOnly && !gridRow->IsSelected()) continue;
    if (gridRow->IsRowWrapped()) continue;
    TTableRowDstAbs* row = gridRow->GetRow();
    TColumnValueReader* kept = nullptr;
    if (readsKept && row && row->HasDeferredMembers() && !row->HasRowInfo() &&
        typeid(*gridRow) == typeid(TGridRow) && gridRow->GetColumns() == sourceColumns) {
      reader.Take(gridRow);
      if (reader.TookKeptText()) kept = &reader;
    }
    KeyOf(gridRow, keyLookups, sourceColumns, kept, keyTexts, key);
    auto found = byKey.constFind(key);
    if (found == byKey.constEnd()) {
      found = byKey.insert(key, states.size());
      TGroupState state;
      // The line's columns are the source's: its key values are what it finds by their names.
      keyValues.clear();
      for (size_t k = 0; kept && k < keyLookups.size(); ++k)
        keyValues.push_back(KeptSourceValue(gridRow, keyLookups[k], sourceColumns, reader, k));
      state.row = NewGroupRow(gridRow, kept ? &keyValues : nullptr);
      state.pending.resize(plans.size());
      state.counted.resize(plans.size());
      state.amounts.resize(plans.size());
      state.holdsRead.resize(plans.size());
      for (size_t c = 0; c < plans.size(); ++c) {
        auto* amounts =
            dynamic_cast<IKeptAmounts*>(state.row->FindColumnValue(plans[c].column->Name));
        if (amounts && amounts->AddsKeptAmounts()) state.amounts[c] = amounts;
      }
      states.push_back(std::move(state));
      FGroupRows.insert(key, states.back().row);
    }
    TGroupState& group = states[*found];
    AddRowToGroup(group, plans, lookups, sourceColumns, gridRow, asText, kept, keyLookups.size());
    // A group adds what it took once a column has taken a part's worth, so that the parts stay
    // small enough to be at hand; adding in parts sums as adding one by one.
    if (std::any_of(group.pending.begin(), group.pending.end(),
                    [](const auto& taken) { return taken.size() >= kPendingPart; }))
      AddPending(group, plans, asText, false);
    if (group.touched && !group.listed) {
      group.listed = true;
      touched.push_back(*found);
    }
    if (kept && ++read % kAddedAtOnce == 0) addRead();
  }
  addRead();
  for (TGroupState& state : states) AddPending(state, plans, asText, false);
  for (TGroupState& state : states) {
    for (size_t c = 0; c < plans.size(); ++c) {
      if (state.counted[c] == 0) continue;
      FOne->SetText(QString::number(state.counted[c]));
      TargetValue(state.row, plans[c].column->Name, FOne.get())
          ->AddValues({FOne.get()}, false, asText);
    }
  }
  if (FOne) FOne->SetText(QStringLiteral("1"));
}

void TGroupSumFilter::AddPending(TGroupState& group, const std::vector<TColumnPlan>& plans,
                                 bool asText, bool readValuesOnly) {
  if (readValuesOnly) group.touched = group.listed = false;
  QList<TDataDstAbs*> values;
  std::vector<double> amounts;
  for (size_t c = 0; c < plans.size(); ++c) {
    if (readValuesOnly && !group.holdsRead[c]) continue;
    group.holdsRead[c] = false;
    std::vector<TGroupState::TAdded>& pending = group.pending[c];
    // Runs of values and runs of amounts, in their order.
    for (size_t from = 0; from < pending.size();) {
      size_t to = from;
      if (pending[from].value) {
        values.clear();
        for (; to < pending.size() && pending[to].value; ++to) values.append(pending[to].value);
        TargetValue(group.row, plans[c].column->Name, values.first())
            ->AddValues(values, false, asText);
      } else {
        amounts.clear();
        for (; to < pending.size() && !pending[to].value; ++to)
          amounts.push_back(pending[to].amount);
        group.amounts[c]->AddKeptAmounts(amounts.data(), qsizetype(amounts.size()));
      }
      from = to;
    }
    pending.clear();
  }
}

IGridRow* TGroupSumFilter::NewGroupRow(IGridRow* first,
                                       const std::vector<TDataDstAbs*>* keyValues) {
  IGridRow* groupRow = FResult->AddEmptyRow();
  groupRow->CreateColumnValues(FResult->GetColumnList());
  size_t at = 0;
  auto copy = [&](const QString& name) {
    TDataDstAbs* value = keyValues ? (*keyValues)[at++] : first->FindValueByName(name);
    TDataDstAbs* target = groupRow->FindColumnValue(name);
    if (value && target) target->SetText(value->GetString());
  };
  if (FByName)
    for (const QString& name : std::as_const(FGroupColumnNames)) copy(name);
  else
    for (TFieldDstAbs* field : std::as_const(FGroupFields)) copy(field->GetName());
  return groupRow;
}

TDataDstAbs* TGroupSumFilter::TargetValue(IGridRow* groupRow, const QString& name,
                                          TDataDstAbs* like) {
  if (TDataDstAbs* target = groupRow->FindColumnValue(name)) return target;
  TDataDstAbs* target = like->CloneWithDefinition();
  target->Clear();
  target->SetKey(name);
  groupRow->GetColumnValues()->AddNamed(name, target);
  return target;
}

void TGroupSumFilter::AddRowToGroup(TGroupState& group, const std::vector<TColumnPlan>& plans,
                                    std::vector<TMemberLookup>& lookups,
                                    TGridColumnList* sourceColumns, IGridRow* sourceRow,
                                    bool asText, TColumnValueReader* kept, size_t keptBase) {
  // A table row without row information is no correction: its values carry no before and
  // corrected amounts.
  TTableRowDstAbs* row = sourceRow->GetRow();
  const bool adjusted = !row || row->HasRowInfo();
  for (size_t c = 0; c < plans.size(); ++c) {
    const TColumnPlan& plan = plans[c];
    if (plan.action == TColumnPlan::aSkip) continue;
    if (kept && plan.action == TColumnPlan::aSum && group.amounts[c] && !asText) {
      // A kept member not read yet adds its amount as the value read from it would.
      QByteArrayView token;
      TMemberLookup& lookup = lookups[c];
      if (TDataDstAbs* standIn = kept->StandInOf(keptBase + c); standIn != lookup.standIn) {
        lookup.standIn = standIn;
        lookup.standInAmounts = dynamic_cast<IKeptAmounts*>(standIn);
      }
      IKeptAmounts* standIn = lookup.standInAmounts;
      char text[IDisplayTextBytes::kRoom];
      qsizetype size = 0;
      double amount = 0;
      if (standIn && kept->UnreadTokenOf(keptBase + c, token) &&
          standIn->ReadKeptAmount(token, amount, text, size)) {
        group.pending[c].push_back({nullptr, amount});
        continue;
      }
    }
    TDataDstAbs* source =
        kept ? KeptSourceValue(sourceRow, lookups[c], sourceColumns, *kept, keptBase + c)
             : SourceValue(sourceRow, lookups[c], sourceColumns);
    if (!source && plan.action == TColumnPlan::aCount) {
      // A line that is no group itself counts once.
      ++group.counted[c];
      continue;
    }
    if (!source) continue;
    if (plan.action == TColumnPlan::aLastText) {
      TargetValue(group.row, plan.column->Name, source)->SetText(source->GetString());
      continue;
    }
    // The amount is taken while the line's value is at hand, not looked for again at the end.
    double amount = 0;
    switch (kept || asText || !group.amounts[c] ? TAmountTaken::atValue
                                                : TakeAmount(source, amount)) {
      case TAmountTaken::atValue:
        group.pending[c].push_back({source, 0});
        break;
      case TAmountTaken::atAmount:
        group.pending[c].push_back({nullptr, amount});
        break;
      case TAmountTaken::atNothing:
        break;
    }
    if (kept) group.holdsRead[c] = group.touched = true;
    if (adjusted && source->GetAdjustState() == 2) {
      // The before and corrected amounts of a correction are summed beside the result.
      TDataDstAbs* target = TargetValue(group.row, plan.column->Name, source);
      target->GetBeforeValue()->AddValue(source->GetBeforeValue(), false, asText);
      target->GetAlternateValue()->AddValue(source->GetAlternateValue(), false, asText);
    }
  }
  AddPeriodSums(group.row, sourceRow, asText);
}

void TGroupSumFilter::AddPeriodSums(IGridRow* groupRow, IGridRow* sourceRow, bool asText) {
  if (!HasPeriods()) return;
  const double day = PeriodDay(sourceRow);
  for (int s = 0; s < FSumRowColumns->Count(); ++s) {
    TJsonValue* entry = FSumRowColumns->GetItem(s);
    const QString name = entry->GetChildString(QStringLiteral("field"));
    TDataDstAbs* source = sourceRow->FindValueByName(name);
    if (!source) continue;
    const QString key = GetPeriodKey(sourceRow, name, day, nullptr);
    AddValueInto(TargetValue(groupRow, key, source), source, asText);
  }
}

double TGroupSumFilter::PeriodDay(IGridRow* sourceRow) const {
  // The day of the row column spread over days; a row without that field gives its "date".
  TDataDstAbs* date = nullptr;
  for (int i = EntryCount(FRowColumns) - 1; i >= 0 && !date; --i) {
    TJsonValue* entry = FRowColumns->GetItem(i);
    const QString field = entry->GetChildString(QStringLiteral("field"));
    if (Flag(entry, "extend_to_filter") && !field.isEmpty())
      date = sourceRow->FindValueByName(field);
  }
  if (!date) date = sourceRow->FindValueByName(QStringLiteral("date"));
  return date ? date->GetDateTime() : 0;
}

void TGroupSumFilter::AddValueInto(TDataDstAbs* target, TDataDstAbs* source, bool asText) {
  target->AddValue(source, false, asText);
  if (source->GetAdjustState() != 2) return;
  target->GetBeforeValue()->AddValue(source->GetBeforeValue(), false, asText);
  target->GetAlternateValue()->AddValue(source->GetAlternateValue(), false, asText);
}
