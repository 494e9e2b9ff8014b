#pragma once
// Grouping a grid data's rows: the grouping filter splits the rows into one grid data per value
// of a field (for grouped displays), the group-sum filter condenses them into one summary line
// per group, with the group values, a row count "_counter", the sums of the summable columns
// and, on request, the sums spread over columns per day or per value of the view's row columns.

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

#include "datamodel/GridData.h"
#include "editing/DataModel.h"

class TColumnValueReader;
class TDataDefinition;
class TDataDstAbs;
class TFieldDstAbs;
class TJsonValue;
class TModelConditionAbs;

// --- grouping filter -----------------------------------------------------------------------------

// The groups are made anew from the grid data whenever the filter is dirty; rows added or
// removed meanwhile only make it dirty, so that no group keeps a line of a freed row.
class TGroupingFilterAbs : public TModelFilterAbs {
public:
  TGroupingFilterAbs();
  ~TGroupingFilterAbs() override;

  // Hands the model's grid data on: the filter stays dirty until its groups are made.
  TGridDataAbs* Apply(TGridDataAbs* input) override { return input; }
  // Nil (after telling the user) while there is nothing to group by.
  std::unique_ptr<TGridGroups> MakeGroupsFromGrid(TGridDataAbs* source) override;
  // Before any groups were made, or while inactive, every row passes; afterwards a row passes
  // when its group exists.
  bool RowPasses(TTableRowDstAbs* row) override;
  bool AddRow(TTableRowDstAbs* row) override;
  void RemoveRow(TTableRowDstAbs* row) override;
  void ClearResult() override;

  virtual QString GetKey(IGridRow* gridRow) = 0;
  // A new empty grid data for one group, with the prototype's columns.
  virtual std::unique_ptr<TGridData> CreateGroupGridData();
  // The prototype: clones of the source's columns; kept while the filter is clean.
  void PreparePrototype(TGridDataAbs* source);

protected:
  virtual void Fill(TGridDataAbs* source, TGridGroups& groups);
  // Whether a group's grid data shows the prototype's column.
  virtual bool ShowsColumn(IGridColumn*) { return true; }
  TGridData* Prototype() const { return FPrototype.get(); }

private:
  std::unique_ptr<TGridData> FPrototype;
  // The keys of the last groups made (the model keeps the groups themselves).
  QSet<QString> FKeys;
  bool FMade = false;
};

class TGroupingFilter : public TGroupingFilterAbs {
public:
  // Nil: no grouping.
  void SetGroupField(TFieldDstAbs* field) override;
  TFieldDstAbs* GetGroupField() const { return FField; }
  bool IsActive() override { return FField != nullptr; }
  // The stored text of the line's value of the grouping field.
  QString GetKey(IGridRow* gridRow) override;

protected:
  // Not the grouping field's column: every line of a group holds the same value there.
  bool ShowsColumn(IGridColumn* column) override;

private:
  TFieldDstAbs* FField = nullptr;
};

// --- group sums ----------------------------------------------------------------------------------

// What a group-sum filter asks of the option manager it serves; nothing known without one.
class IGroupSumOwner {
public:
  virtual ~IGroupSumOwner() = default;
  // The columns of the manager's layout (column-layout rows); nil for none.
  virtual TJsonValue* GetGroupColumnsJson() { return nullptr; }
  // The conditions whose "report_date" gives the day columns; nil for none.
  virtual TModelConditionAbs* GetReportConditions() { return nullptr; }
};

// The summary grid data: one line per group, no table rows. It owns the definitions of the
// columns no field gives ("_counter").
class TGroupSumGridData : public TGridData {
public:
  TDataDefinition* KeepDefinition(std::unique_ptr<TDataDefinition> definition);

private:
  std::vector<std::unique_ptr<TDataDefinition>> FDefinitions;
};

class TGroupSumFilter : public TModelFilterAbs {
public:
  // Groups by fields; the owner may be nil. The result stays the filter's until detached.
  static std::unique_ptr<TGroupSumFilter> CreateForManager(IGroupSumOwner* owner);
  // Groups by column names, with the row count "_counter".
  static std::unique_ptr<TGroupSumFilter> CreateForColumnNames(IGroupSumOwner* owner);
  ~TGroupSumFilter() override;

  // Never inactive: every source is summed.
  bool IsActive() override { return true; }

  void AddGroupField(TFieldDstAbs* field, const QString& caption);
  // The caption is not kept: a sum column shows its field's.
  void AddSumField(TFieldDstAbs* field, const QString& caption = QString());
  // One name (and caption) per line.
  void SetGroupColumnsText(const QString& names, const QString& captions);
  void SetSumColumnNames(const QStringList& names);
  // The view's "row_columns" and "sum_row_columns" (not owned; nil clears).
  void SetRowColumns(TJsonValue* columns);
  void SetSumRowColumns(TJsonValue* columns);
  bool IsByName() const { return FByName; }
  // Groups by the column names from now on (the group fields stay, unused); sum fields still
  // choose the sums when no sum column names are given.
  void SwitchToColumnNames();

  // The summary of the source's rows (only the marked ones when some are marked; summary lines
  // never count), built when dirty; nil for a source without rows. asText is handed to each
  // value's AddValue.
  TGridDataAbs* MakeGroupedGridData(TGridDataAbs* source, bool asText = false);
  // The result, which the caller keeps from now on; the next build makes a new one.
  std::unique_ptr<TGridDataAbs> DetachResult();

  // The group key of a line: each group value's text followed by U+0000.
  virtual QString GetKey(IGridRow* gridRow);
  bool IsGroupField(TFieldDstAbs* field) const;
  // In the sum list when one is given, else summable.
  bool IsSumField(TFieldDstAbs* field) const;
  // The key naming a period value (the name, then "." and each row column's part) and its
  // caption; the row may be nil (a day column), day is the date a per-day part shows.
  QString GetPeriodKey(IGridRow* gridRow, const QString& name, double day, QString* caption);

  const QStringList& GroupCaptions() const { return FGroupCaptions; }

  // How a line's value of a name is found, once per build.
  struct TMemberLookup;

protected:
  TGroupSumFilter(IGroupSumOwner* owner, bool byName);

private:
  void BuildColumns(TGridDataAbs* source);
  void AddCounterColumn();
  void AddSumColumns(TGridDataAbs* source);
  void AddPeriodColumns(TGridDataAbs* source);
  // A clone of the source's column as a summary column of the result under that name.
  IGridColumn* AddColumnLike(IGridColumn* column, const QString& name, const QString& caption);
  struct TColumnPlan;
  struct TGroupState;
  std::vector<TColumnPlan> PlanColumns();
  struct TKeyTexts;
  // A line whose row is kept as text is read by the reader that took it (nil for others).
  static void KeyOf(IGridRow* gridRow, std::vector<TMemberLookup>& keyLookups,
                    TGridColumnList* sourceColumns, TColumnValueReader* reader,
                    std::vector<TKeyTexts>& texts, QString& key);
  void GroupRows(TGridDataAbs* source, bool asText);
  // A group line with the first line's group values, or the key values given.
  IGridRow* NewGroupRow(IGridRow* first, const std::vector<TDataDstAbs*>* keyValues);
  // The group line's value of the column, made like the source's when it has none.
  static TDataDstAbs* TargetValue(IGridRow* groupRow, const QString& name, TDataDstAbs* like);
  // The plans' columns are the kept reader's from keptBase on.
  void AddRowToGroup(TGroupState& group, const std::vector<TColumnPlan>& plans,
                     std::vector<TMemberLookup>& lookups, TGridColumnList* sourceColumns,
                     IGridRow* sourceRow, bool asText, TColumnValueReader* kept, size_t keptBase);
  // Adds what the group's columns took since the last time (readValuesOnly: only the columns
  // that hold values read from kept members).
  static void AddPending(TGroupState& group, const std::vector<TColumnPlan>& plans, bool asText,
                         bool readValuesOnly);
  // Lines read between two AddPending.
  static constexpr qsizetype kAddedAtOnce = 256;
  void AddPeriodSums(IGridRow* groupRow, IGridRow* sourceRow, bool asText);
  // The day a line's sums go to when the row columns spread them over days.
  double PeriodDay(IGridRow* sourceRow) const;
  static void AddValueInto(TDataDstAbs* target, TDataDstAbs* source, bool asText);
  bool HasPeriods() const;
  bool IsGroupColumnName(const QString& name) const;
  // Whether the column's values are summed: by name or field in the sum list when one is
  // given, else by its field type.
  bool IsSumColumn(IGridColumn* column) const;

  IGroupSumOwner* FOwner;
  bool FByName;
  // The group lines by key; the result holds them in the order their groups were first met.
  QHash<QString, IGridRow*> FGroupRows;
  // The names of the columns the period sums go to.
  QSet<QString> FPeriodColumns;
  std::unique_ptr<TGroupSumGridData> FResult;
  QList<TFieldDstAbs*> FGroupFields;
  QList<TFieldDstAbs*> FSumFields;
  QStringList FGroupColumnNames;
  QStringList FGroupCaptions;
  QStringList FSumColumnNames;
  TJsonValue* FRowColumns = nullptr;
  TJsonValue* FSumRowColumns = nullptr;
  // The value a line without "_counter" counts as.
  std::unique_ptr<TDataDstAbs> FOne;
};
