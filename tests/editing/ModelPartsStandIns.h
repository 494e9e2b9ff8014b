/*
 * Replaces the filtering and delay services behind a data model with simple ones whose work a test
 * can read back as text. The model gets filters from the factory and conditions and editors from
 * the parts; a filter points to a condition, asks it about each row and can give its text. Editors
 * write their calls to one log shared through the parts. The factory and the runtime keep plain
 * pointers to objects owned elsewhere, so these may be used only while their owners live. Column
 * kinds, periods and date columns must be set before the first build.
 */
#pragma once
// Stand-ins of the filtering library's parts of a data model: conditions that write themselves
// as a where text, a filter that holds a condition, column filter editors that log what they
// are told, and the factory that makes them; and a master-detail delay the test lets pass.

#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/MasterDetail.h"
#include "editing/ModelParts.h"

// "field in (a,b)"; holds for a row whose value of the field is one of the members.
class TTestValueSet : public TValueSetConditionAbs {
public:
  explicit TTestValueSet(QString field) : Field(std::move(field)) {}
  // A null value adds no member, so the set may stay empty; it then reads "id in ()" and holds for
  // no row.
  void AddValueFrom(TDataDstAbs* value) override {
    if (value) Values.append(value->GetString());
  }
  // Compares as text. A missing row, or a row without the field, does not hold.
  bool Holds(TTableRowDstAbs* row) {
    TDataDstAbs* value = row ? row->FindValue(Field) : nullptr;
    return value && Values.contains(value->GetString());
  }
  bool Evaluate(IGridRow* gridRow) override { return Holds(gridRow->GetRow()); }
  QString GetShortDescription() override {
    return Field + QStringLiteral(" in (") + Values.join(QLatin1Char(',')) + u')';
  }
  QString Field;
  QStringList Values;
};

// "(a and b)" or "(a or b)".
class TTestCompound : public TCompoundConditionAbs {
public:
  explicit TTestCompound(bool isAnd) : And(isAnd) {}
  void Add(std::unique_ptr<TModelConditionAbs> child) override {
    Children.push_back(std::move(child));
  }
  // The child that was there is destroyed. An index out of range throws.
  void SetItem(int index, std::unique_ptr<TModelConditionAbs> child) override {
    Children.at(index) = std::move(child);
  }
  // The index must be between 0 and GetCount() - 1; the children after it move down by one.
  void Delete(int index) override { Children.erase(Children.begin() + index); }
  int GetCount() override { return static_cast<int>(Children.size()); }
  TModelConditionAbs* GetItem(int index) override { return Children.at(index).get(); }
  // Stops at the first child that settles the result: a false one makes an "and" false, a true one
  // makes an "or" true. With no children an "and" holds and an "or" does not.
  bool Evaluate(IGridRow* gridRow) override {
    for (const auto& child : Children)
      if (child->Evaluate(gridRow) != And) return !And;
    return And;
  }
  // The brackets are written even around a single child, so nested compounds show as doubled
  // brackets in the where text.
  QString GetShortDescription() override {
    QStringList parts;
    for (const auto& child : Children) parts.append(child->GetShortDescription());
    return u'(' + parts.join(And ? QStringLiteral(" and ") : QStringLiteral(" or ")) + u')';
  }
  bool And;
  std::vector<std::unique_ptr<TModelConditionAbs>> Children;
};

// A filter that holds a condition and refuses the rows it does not hold for.
class TConditionHoldingFilter : public TModelFilterAbs {
public:
  // The condition is not owned: whoever sets it must replace it or pass null before it is
  // destroyed. Null lets every row through unless Refuses is set.
  void SetCondition(TModelConditionAbs* condition) override { Condition = condition; }
  bool RowPasses(TTableRowDstAbs* row) override {
    // Refuses comes before the condition, so a test can force a refusal whatever the row holds.
    if (Refuses) return false;
    if (!Condition) return true;
    // Conditions take a grid row, so the table row is wrapped in a temporary one. It is emptied
    // again before it goes out of scope and no longer refers to the row when it is destroyed.
    TGridRow gridRow;
    gridRow.SetRow(row);
    const bool holds = Condition->Evaluate(&gridRow);
    gridRow.SetRow(nullptr);
    return holds;
  }
  QString GetDescription() override {
    // A description set by the test wins over the condition's own text.
    return Description.isEmpty() && Condition ? Condition->GetShortDescription() : Description;
  }
  void SetActive(bool active) override { Active = active; }
  // Unlike GetDescription this ignores Description, so a text set for the reasons of a refusal
  // never gets into a select.
  QString WhereText() const { return Condition ? Condition->GetShortDescription() : QString(); }
  TModelConditionAbs* Condition = nullptr;
  QString Description;
  bool Refuses = false;
  bool Active = false;
};

// A column filter editor of a chosen kind that logs what it is told.
class TTestFilterEdit : public TColumnFilterEditAbs {
public:
  // The log belongs to the parts and must outlive the editor; with null nothing is logged.
  TTestFilterEdit(TKind kind, QStringList* log) : FKind(kind), FLog(log) {}
  TKind Kind() override { return FKind; }
  void Init(TPObject*, TDataDefinition*, bool isDate, const QString& caption, const QString& key,
            const QString& dateColumns) override {
    // Log entries begin with the key, so an editor that logs before Init would write an empty
    // name.
    Key = key;
    Caption = caption;
    IsDate = isDate;
    DateColumns = dateColumns;
  }
  bool IsActive() override { return Active; }
  // A range on kwota reads "kwota=10-99.5", the form the caption tests expect.
  QString GetText() override { return Caption + u'=' + Values.join(QLatin1Char(',')); }
  // Leaves Visible as it is, so hiding a cleared editor is up to the filter row.
  void Clear() override {
    Log(QStringLiteral("clear"));
    Values.clear();
    Active = false;
  }
  void Apply() override { Log(QStringLiteral("apply")); }
  void Display() override { Log(QStringLiteral("display")); }
  void SetVisible(bool visible) override { Visible = visible; }
  void AttachToGrid(TPObject* grid) override { Grid = grid; }
  void FillValueList() override { Log(QStringLiteral("fill")); }
  void AddValue(const QString& id) override { Set(id); }
  // Both flags give two values, "yes" and "no"; with neither the editor stays as it was.
  void SetYesNo(bool yes, bool no) override {
    if (yes) Set(QStringLiteral("yes"));
    if (no) Set(QStringLiteral("no"));
  }
  void SetRange(const QString& min, const QString& max) override { Set(min + u'-' + max); }
  void SetDateSettings(const TDateFilterSettings& settings) override {
    Set(QStringLiteral("type %1 grain %2 prev %3")
            .arg(settings.FilterType)
            .arg(settings.TimeGrain)
            .arg(settings.PrevDuration));
    // Set has just switched the editor on, so the saved flag is applied after it. Settings that
    // are not active keep their text but do not filter.
    Active = settings.Active;
  }
  bool FiltersByPeriod() override { return ByPeriod; }
  void BindDateColumns() override { Log(QStringLiteral("bind")); }
  void Refresh() override { Log(QStringLiteral("refresh")); }
  // Logged even without a default period, so a test can see that the editor was asked.
  void TakeDefaultPeriod() override {
    Log(QStringLiteral("default"));
    if (!DefaultPeriod.isEmpty()) Set(DefaultPeriod);
  }

  QString Key, Caption, DateColumns;
  // What TakeDefaultPeriod sets; empty for none.
  QString DefaultPeriod;
  QStringList Values;
  bool IsDate = false;
  bool Active = false;
  // Starts out true, unlike the other flags, so that a test notices whether SetVisible(false) was
  // called.
  bool Visible = true;
  bool ByPeriod = false;
  TPObject* Grid = nullptr;

private:
  // Adds to the values and does not replace them: 0, 4 and 6 set in turn are all kept until Clear.
  void Set(const QString& value) {
    Values.append(value);
    Active = true;
  }
  void Log(const QString& what) {
    if (FLog) FLog->append(Key + u' ' + what);
  }
  TKind FKind;
  QStringList* FLog;
};

// Conditions, compounds and editors; a column's editor kind is chosen by its name.
class TTestModelParts : public IModelParts {
public:
  std::unique_ptr<TValueSetConditionAbs> CreateValueInSetCondition(TFieldDstAbs* field) override {
    return PMake<TTestValueSet>(field->GetName());
  }
  std::unique_ptr<TCompoundConditionAbs> CreateCompoundCondition(bool isAnd) override {
    return PMake<TTestCompound>(isAnd);
  }
  std::unique_ptr<TColumnFilterEditAbs> CreateSimpleFilterEdit() override {
    return PMake<TTestFilterEdit>(TColumnFilterEditAbs::fkPlain, &EditLog);
  }
  std::unique_ptr<TColumnFilterEditAbs> CreateColumnFilterEdit(IGridColumn* column) override {
    auto kind = EditKinds.find(column->Name);
    // Null tells the caller that the column has no editor of its own; the model then falls back on
    // the plain one.
    if (kind == EditKinds.end()) return nullptr;
    auto edit = PMake<TTestFilterEdit>(kind->second, &EditLog);
    // Copied into the editor now, so later changes to the lists do not reach editors already made.
    edit->ByPeriod = PeriodColumns.contains(column->Name);
    if (auto period = DefaultPeriods.find(column->Name); period != DefaultPeriods.end())
      edit->DefaultPeriod = period->second;
    return edit;
  }
  bool FiltersByPeriod(IGridColumn* column) override {
    // The same list that sets ByPeriod, so a column and its editor give the same answer.
    return PeriodColumns.contains(column->Name);
  }
  std::function<std::unique_ptr<TRowSelectionAbs>()> selection;
  std::unique_ptr<TRowSelectionAbs> CreateRowSelection() override {
    // Without a function set by the test, the selection of the base class is used.
    return selection ? selection() : IModelParts::CreateRowSelection();
  }

  std::map<QString, TColumnFilterEditAbs::TKind> EditKinds;
  QStringList PeriodColumns;
  // The default period a column's editor takes.
  std::map<QString, QString> DefaultPeriods;
  // Shared by all editors made here, in the order of their calls; a test clears it to look at a
  // single build.
  QStringList EditLog;
};

// The grid data of every row of the table, a column per field (a date column for the names
// listed).
class TRowsSystemFilter : public TSystemFilterAbs {
public:
  explicit TRowsSystemFilter(const QStringList& dateColumns) : FDateColumns(dateColumns) {}
  std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) override {
    changed = true;
    // Clears the mark that asks for a build, which is why tests set it again to get a second one.
    SetDirty(false);
    auto grid = PMake<TGridData>();
    grid->SetTable(table);
    // A table without a field list gives a grid with rows but no columns.
    if (TRelatedRowList* fields = table->GetFields()) {
      for (TFieldDstAbs* field : *fields) {
        std::unique_ptr<IGridColumn> column;
        if (FDateColumns.contains(field->GetName()))
          column = PMake<TGridColumnDate>();
        else
          column = PMake<TGridColumnString>();
        column->BindComponent(field, field->GetName());
        grid->AddColumn(std::move(column));
      }
    }
    // No row is left out here, so this grid does not show the effect of the condition filters.
    for (int i = 0; i < table->Count(); ++i) grid->AddRow(table->GetRowByIndex(i));
    return grid;
  }

private:
  QStringList FDateColumns;
};

// Condition-holding filters for the condition, master, link, search and column search places.
class THoldingFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TSystemFilterAbs> CreateSystemFilter(TPObject*) override {
    // The filter takes a copy of DateColumns, so the names must be set before the model makes it.
    auto filter = PMake<TRowsSystemFilter>(DateColumns);
    System = filter.get();
    return filter;
  }
  QStringList DateColumns;
  TRowsSystemFilter* System = nullptr;
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind, TPObject*) override {
    // Grouping gets the plain base filter and is not entered in Made, so looking it up there gives
    // null.
    if (kind == TModelFilterKind::fkGrouping) return PMake<TModelFilterAbs>();
    auto filter = PMake<TConditionHoldingFilter>();
    // A second model's filters replace the first one's here, so the order in which models are made
    // decides whose filter a test reaches.
    Made[kind] = filter.get();
    return filter;
  }
  // The filters of the model made last.
  std::map<TModelFilterKind, TConditionHoldingFilter*> Made;
};

// A delay the test lets pass.
class TManualTimer : public TDelayTimerAbs {
public:
  explicit TManualTimer(std::function<void()> handler) : Handler(std::move(handler)) {}
  // Only notes that the delay is running. No time passes until the runtime's Elapse calls the
  // handler.
  void Restart() override {
    Running = true;
    ++Restarts;
  }
  void Stop() override { Running = false; }
  std::function<void()> Handler;
  bool Running = false;
  int Restarts = 0;
};

// Makes the delays and remembers them without owning them, so Elapse and Restarts may be called
// only while the timers still exist.
class TManualRuntime : public IMasterDetailRuntime {
public:
  std::unique_ptr<TDelayTimerAbs> CreateDelayTimer(std::function<void()> handler) override {
    auto timer = std::make_unique<TManualTimer>(std::move(handler));
    Timers.push_back(timer.get());
    return timer;
  }
  bool IsCommandRunning() override { return CommandRunning; }
  // The quiet passes for every running delay.
  void Elapse() {
    // Running stays set after the call unless the handler's own code stops the timer. A handler
    // must not make a new timer, since that would change the list while it is being walked.
    for (TManualTimer* timer : Timers)
      if (timer->Running) timer->Handler();
  }
  // The sum over every delay made so far. Stop does not lower it, so tests compare it with an
  // earlier reading.
  int Restarts() const {
    int restarts = 0;
    for (TManualTimer* timer : Timers) restarts += timer->Restarts;
    return restarts;
  }
  std::vector<TManualTimer*> Timers;
  bool CommandRunning = false;
};
