#pragma once

// The planning editors' server commands: the definition request, the commits of changed values
// (a day, a worker's month, a month of attendance symbols), a symbol written over a date range
// and a worker's leave figures. Each builds its own members; the base sends them.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

#include "editing/Commands.h"
#include "foundation/JsonBuilders.h"
#include "serverlink/Answers.h"

class TDataDefinitionList;
class TDataDstAbs;
class TDataEditManager;
class TJsonValue;

// The values a grid saw changed, by identity; it owns none of them.
class TDataDstSet {
public:
  void Add(TDataDstAbs* value) { FItems.insert(value); }
  bool Contains(TDataDstAbs* value) const { return FItems.contains(value); }
  int Count() const { return static_cast<int>(FItems.size()); }
  bool IsEmpty() const { return FItems.isEmpty(); }
  void Clear() { FItems.clear(); }
  QSet<TDataDstAbs*>::const_iterator begin() const { return FItems.cbegin(); }
  QSet<TDataDstAbs*>::const_iterator end() const { return FItems.cend(); }

private:
  QSet<TDataDstAbs*> FItems;
};

// The line buffers of a flow in their order, also found by their line key. Owns them.
class TDataEditManagerRows {
public:
  TDataEditManagerRows();
  ~TDataEditManagerRows();
  TDataEditManagerRows(const TDataEditManagerRows&) = delete;
  TDataEditManagerRows& operator=(const TDataEditManagerRows&) = delete;

  void Add(std::unique_ptr<TDataEditManager> buffer, qint64 key);
  void Clear();
  int GetCount() const { return static_cast<int>(FItems.size()); }
  TDataEditManager* GetItem(int index) const;
  // The line key the buffer at the index was added under; -1 outside.
  qint64 GetKey(int index) const;
  TDataEditManager* Find(qint64 key) const { return FByKey.value(key); }
  // The position of the line of the key; -1 when there is none.
  int FindIndex(qint64 key) const { return IndexOf(Find(key)); }
  // The position of the buffer among the lines; -1 when it is none of them.
  int IndexOf(const TDataEditManager* buffer) const { return FIndexes.value(buffer, -1); }

private:
  std::vector<std::unique_ptr<TDataEditManager>> FItems;
  std::vector<qint64> FKeys;
  QHash<qint64, TDataEditManager*> FByKey;
  QHash<const TDataEditManager*, int> FIndexes;
};

// Line buffers by the id of the row they show, in the order they were added; not owned.
using TDataEditManagerMap = QList<std::pair<qint64, TDataEditManager*>>;

// A changed value a line handed out: the line's position and the value's place among the line's
// values (its definitions' order, then the others as handed out).
struct TChangedValue {
  int line = 0;
  int place = 0;
  TDataEditManager* buffer = nullptr;
  TDataDstAbs* value = nullptr;
};

// The changed values the lines handed out, by line and then by place; found from the changed
// values themselves, whatever the number of lines.
std::vector<TChangedValue> ChangedByLine(const TDataEditManagerRows* rows,
                                         const TDataDstSet* changed);

// Column kinds of a definition's "columns".
namespace FlowColumnType {
constexpr qint64 Field = 0;
constexpr qint64 Option = 1;
constexpr qint64 Plain = 2;
}  // namespace FlowColumnType

// Readers of one "columns" item; the item belongs to the kept answer.
class TJsonFlowCol {
public:
  explicit TJsonFlowCol(TJsonValue* item = nullptr) : FItem(item) {}
  bool IsNull() const { return FItem == nullptr; }
  TJsonValue* Json() const { return FItem; }
  QString Title() const;
  QString Name() const;
  qint64 ConstColumnType() const;
  bool ReadOnly() const;
  QString DomainId() const;
  qint64 OptionId() const;
  qint64 DataFieldId() const;
  bool IsIdent() const;
  QString Description() const;
  // The text of "default_value"; empty when absent.
  QString DefaultValue() const;
  bool IsHoliday() const;
  bool IsWeekend() const;
  qint64 SysActionId() const;
  bool IsInvisible() const;
  QStringList ExtensionCols() const;
  // The item of "columns" with this "name"; null when absent.
  static TJsonFlowCol Find(TJsonValue* columns, const QString& name);

private:
  TJsonValue* FItem;
};

// The items of "columns"; the array belongs to the kept answer.
class TJsonFlowColArray {
public:
  explicit TJsonFlowColArray(TJsonValue* array = nullptr) : FArray(array) {}
  int Count() const;
  TJsonFlowCol Item(int index) const;
  // The item with this "name"; null when absent.
  TJsonFlowCol Find(const QString& name) const { return TJsonFlowCol::Find(FArray, name); }

private:
  TJsonValue* FArray;
};

// One item of "row_values" or "valid_rowsums": the line's number and its value.
class TJsonRowElement {
public:
  explicit TJsonRowElement(TJsonValue* item = nullptr) : FItem(item) {}
  TJsonValue* Json() const { return FItem; }
  // Only an object names a line; any other item is passed over.
  bool IsObject() const;
  qint64 RowNum() const;
  // "row_value" read as an integer (a row id); 0 when absent.
  qint64 RowValueInteger() const;
  // "row_value" itself; nil when absent.
  TJsonValue* RowValue() const;

private:
  TJsonValue* FItem;
};

class TJsonRowElementsArray {
public:
  explicit TJsonRowElementsArray(TJsonValue* array = nullptr) : FArray(array) {}
  bool IsNull() const { return FArray == nullptr; }
  int Count() const;
  TJsonRowElement Item(int index) const;

private:
  TJsonValue* FArray;
};

// One item of "rows": the values of one column.
class TJsonFlowRow {
public:
  explicit TJsonFlowRow(TJsonValue* item = nullptr) : FItem(item) {}
  bool IsNull() const { return FItem == nullptr; }
  // 0: references to rows of an option; 1: plain values.
  qint64 RowDataType() const;
  QString ColName() const;
  TJsonRowElementsArray RowValues() const;

private:
  TJsonValue* FItem;
};

class TJsonFlowRowArray {
public:
  explicit TJsonFlowRowArray(TJsonValue* array = nullptr) : FArray(array) {}
  int Count() const;
  TJsonFlowRow Item(int index) const;

private:
  TJsonValue* FArray;
};

// The answer of the definition request: "columns", "rows", "valid_rowsums" and "row_count".
class TRequestFlowEditDefinitionAnswer : public TAnswer {
public:
  // The items of "rows" may keep their members as text until asked for (the day reads the
  // values of most of them from that text).
  TJsonValue* CreateChild(const QString& key) override;
  TJsonValue* GetColumns() const;
  TJsonValue* GetRows() const;
  TJsonValue* GetValidRowSums() const;
  qint64 GetRowCount() const;
  TJsonFlowColArray Columns() const { return TJsonFlowColArray(GetColumns()); }
  TJsonFlowRowArray Rows() const { return TJsonFlowRowArray(GetRows()); }
  TJsonRowElementsArray ValidRowSums() const { return TJsonRowElementsArray(GetValidRowSums()); }
};

class TAbsenceDataAnswer : public TAnswer {
public:
  int LeaveToUse() const;
  int LeaveUsed() const;
};

class TSysActionDst;

// The user command an edit-sheet action names: its parameters are asked as for any command, and
// its answer is the sheet's definition.
class TGetEditSheetDefinitionCommand : public TCommand {
public:
  // The action (not owned) and the command row of its command id; nil when there is none.
  explicit TGetEditSheetDefinitionCommand(TSysActionDst* action);
  TSysActionDst* GetAction() const { return FAction; }
  // Sends the command into a new answer; nil when nothing was sent (the prompt cancelled, no
  // command, no link). No failure is shown here.
  std::unique_ptr<TRequestFlowEditDefinitionAnswer> Request();

private:
  TSysActionDst* FAction;
};

// The built-in command ids: high word 2.
constexpr qint64 FlowCommandId(qint64 low) { return (qint64(2) << 32) | low; }

class TRequestFlowEditDefinitionCommand : public TNamedCommandAbs {
public:
  QString GetParams() override;
  QString GetCommandName() override;
  qint64 GetCommandId() override { return FlowCommandId(7); }
  // Sends the request into a new answer; no failure is shown here.
  std::unique_ptr<TRequestFlowEditDefinitionAnswer> Request();

  quint8 ViewType = 0;
  double CurrentDate = 0;
  qint64 GroupingId = 0;
  qint64 WorkerId = 0;
  quint8 WorkerType = 0;
  qint64 TaskPrototypeId = 0;

private:
  TJsonDataBuilder FBuilder;
};

// What the flow commits are made of; nothing owned.
class TCommitFlowDataParameters {
public:
  virtual ~TCommitFlowDataParameters() = default;
  double Date = 0;
  QString ParamName;
  qint64 MainResourceId = 0;
  // The lines: a day's are resources (each by the row id of its "id" value), a month's are days.
  TDataEditManagerRows* Rows = nullptr;
  TDataDefinitionList* DataDefinitions = nullptr;
  TDataDefinitionList* HiddenDefinitions = nullptr;
  TJsonValue* Columns = nullptr;
  TJsonFlowCol SymbolColumn;
  const TDataDstSet* Changed = nullptr;
};

// A worker's month: the lines are the days in order.
class TCommitFlowDataParametersMonth : public TCommitFlowDataParameters {
public:
  qint64 WorkerId = 0;
};

class TDefinitionsByName;

class TCommitFlowDataCommand : public TNamedCommandAbs {
public:
  TCommitFlowDataCommand();
  ~TCommitFlowDataCommand() override;
  QString GetParams() override;
  QString GetCommandName() override;
  qint64 GetCommandId() override { return FlowCommandId(5); }
  TCommitFlowDataParameters* Parameters = nullptr;

protected:
  virtual void AddHeadMembers();
  virtual void AddTasks(TJsonArrayBuilder& tasks);
  // The task of one handed-out value of the buffer that changed; month resolution numbers the day
  // from 1.
  void AddValueTask(TJsonArrayBuilder& tasks, TDataEditManager* buffer, TDataDstAbs* value,
                    qint64 rowId, bool month, int day);
  TJsonDataBuilder FBuilder;

private:
  // What the tasks need of a column, read once per request.
  struct TColumnFacts {
    TJsonFlowCol column;
    QStringList extensions;
  };
  const TColumnFacts& FactsOf(const QString& name);
  QHash<QString, TColumnFacts> FColumns;
  // The lines' and the data columns' definitions by name, read once per request.
  std::unique_ptr<TDefinitionsByName> FLineDefinitions;
  std::unique_ptr<TDefinitionsByName> FDataDefinitions;
  QString FSymbolName;
};

class TCommitFlowDataCommandInMonth : public TCommitFlowDataCommand {
protected:
  void AddHeadMembers() override;
  void AddTasks(TJsonArrayBuilder& tasks) override;
};

class TCommitMonthDataCommand : public TNamedCommandAbs {
public:
  QString GetParams() override;
  QString GetCommandName() override;
  qint64 GetCommandId() override { return FlowCommandId(6); }

  quint16 Year = 0;
  quint16 Month = 0;
  // The workers' lines, each by the row id of its "id" value.
  TDataEditManagerRows* Rows = nullptr;
  TDataDefinitionList* DataDefinitions = nullptr;
  TJsonValue* Columns = nullptr;
  const TDataDstSet* Changed = nullptr;

private:
  TJsonDataBuilder FBuilder;
};

class TCommitRangeValuesCommand : public TNamedCommandAbs {
public:
  QString GetParams() override;
  QString GetCommandName() override;
  qint64 GetCommandId() override { return FlowCommandId(8); }
  // Sends the command; a failure is reported and answers false.
  bool CommitRange();

  qint64 WorkerId = 0;
  double StartDate = 0;
  double EndDate = 0;
  qint64 SymbolId = 0;

private:
  TJsonDataBuilder FBuilder;
};

class TGetWorkerAbsenceDataCommand : public TNamedCommandAbs {
public:
  QString GetParams() override;
  QString GetCommandName() override;
  qint64 GetCommandId() override { return FlowCommandId(9); }
  std::unique_ptr<TAbsenceDataAnswer> Request();

  qint64 WorkerId = 0;
  double Date = 0;

private:
  TJsonDataBuilder FBuilder;
};

// The changed cells of an edit sheet: per line with a change, the row's id and the changed
// fields' raw texts.
class TCommitEditSheetDataCommand : public TNamedCommandAbs {
public:
  QString GetParams() override;
  QString GetCommandName() override;
  qint64 GetCommandId() override { return 50; }

  QString EditedOption;
  TDataEditManagerRows* Rows = nullptr;
  TDataDefinitionList* DataDefinitions = nullptr;
  const TDataDstSet* Changed = nullptr;

private:
  TJsonDataBuilder FBuilder;
};

// Sends a commit command: true on success, a failure reported; nothing sent is a failure too.
bool ExecuteFlowCommit(TCommandAbs& command);
