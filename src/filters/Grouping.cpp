#include "filters/Grouping.h"

#include <QtCore/QChar>
#include <cmath>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/TableRow.h"
#include "editing/DomainValues.h"
#include "filters/Conditions.h"
#include "foundation/Json.h"
#include "foundation/libDate.h"
#include "foundation/libMessages.h"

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
  IGridColumn* sourceColumn = nullptr;
  TAction action = aSkip;
};

// One group while its lines are added: the values each summed column takes, added in one go at
// the end (an amount keeps the running sum as a number and writes its text once).
struct TGroupSumFilter::TGroupState {
  IGridRow* row = nullptr;
  std::vector<QList<TDataDstAbs*>> pending;
  // Lines without a count of their own, per counting column.
  std::vector<qint64> counted;
};

namespace {

TDataDstAbs* SourceValue(IGridRow* gridRow, IGridColumn* sourceColumn, const QString& name) {
  if (sourceColumn)
    if (TDataDstAbs* value = gridRow->GetValueForColumn(sourceColumn)) return value;
  return gridRow->FindValueByName(name);
}

}  // namespace

std::vector<TGroupSumFilter::TColumnPlan> TGroupSumFilter::PlanColumns(TGridDataAbs* source) {
  std::vector<TColumnPlan> plans;
  TGridColumnList* columns = FResult->GetColumnList();
  TGridColumnList* sourceColumns = source->GetColumnList();
  for (int i = 0; i < columns->GetCount(); ++i) {
    TColumnPlan plan;
    plan.column = columns->GetColumn(i);
    const QString& name = plan.column->Name;
    plan.sourceColumn = sourceColumns ? sourceColumns->FindByName(name) : nullptr;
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

void TGroupSumFilter::KeyOf(IGridRow* gridRow, const QList<IGridColumn*>& keyColumns,
                            const QStringList& keyNames, QString& key) {
  // The buffer keeps its room from line to line.
  key.resize(0);
  for (int i = 0; i < keyNames.size(); ++i) {
    if (TDataDstAbs* value = SourceValue(gridRow, keyColumns[i], keyNames[i]))
      key += value->GetString();
    key += QChar(u'\0');
  }
}

void TGroupSumFilter::GroupRows(TGridDataAbs* source, bool asText) {
  FResult->ClearRows();
  FGroupRows.clear();
  const std::vector<TColumnPlan> plans = PlanColumns(source);
  QStringList keyNames = FGroupColumnNames;
  if (!FByName) {
    keyNames.clear();
    for (TFieldDstAbs* field : std::as_const(FGroupFields)) keyNames << field->GetName();
  }
  QList<IGridColumn*> keyColumns;
  for (const QString& name : std::as_const(keyNames))
    keyColumns << (source->GetColumnList() ? source->GetColumnList()->FindByName(name) : nullptr);

  std::vector<TGroupState> states;
  QHash<QString, size_t> byKey;
  const bool markedOnly = IGridRow::MarkedLineCount() > 0 && source->CountMarkedRows() > 0;
  QString key;
  for (int i = 0; i < source->GetRowCount(); ++i) {
    IGridRow* gridRow = source->GetRow(i);
    if (markedOnly && !gridRow->IsSelected()) continue;
    if (gridRow->IsRowWrapped()) continue;
    KeyOf(gridRow, keyColumns, keyNames, key);
    auto found = byKey.constFind(key);
    if (found == byKey.constEnd()) {
      found = byKey.insert(key, states.size());
      TGroupState state;
      state.row = NewGroupRow(gridRow);
      state.pending.resize(plans.size());
      state.counted.resize(plans.size());
      states.push_back(std::move(state));
      FGroupRows.insert(key, states.back().row);
    }
    AddRowToGroup(states[*found], plans, gridRow, asText);
  }
  for (TGroupState& state : states) {
    for (size_t c = 0; c < plans.size(); ++c) {
      if (state.counted[c] > 0) {
        FOne->SetText(QString::number(state.counted[c]));
        state.pending[c].append(FOne.get());
      }
      if (state.pending[c].isEmpty()) continue;
      TargetValue(state.row, plans[c].column->Name, state.pending[c].first())
          ->AddValues(state.pending[c], false, asText);
    }
  }
  if (FOne) FOne->SetText(QStringLiteral("1"));
}

IGridRow* TGroupSumFilter::NewGroupRow(IGridRow* first) {
  IGridRow* groupRow = FResult->AddEmptyRow();
  groupRow->CreateColumnValues(FResult->GetColumnList());
  auto copy = [&](const QString& name) {
    TDataDstAbs* value = first->FindValueByName(name);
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
                                    IGridRow* sourceRow, bool asText) {
  // A table row without row information is no correction: its values carry no before and
  // corrected amounts.
  TTableRowDstAbs* row = sourceRow->GetRow();
  const bool adjusted = !row || row->HasRowInfo();
  for (size_t c = 0; c < plans.size(); ++c) {
    const TColumnPlan& plan = plans[c];
    if (plan.action == TColumnPlan::aSkip) continue;
    TDataDstAbs* source = SourceValue(sourceRow, plan.sourceColumn, plan.column->Name);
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
    group.pending[c].append(source);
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
