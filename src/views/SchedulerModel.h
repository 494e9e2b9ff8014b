#pragma once
// The tasks of a calendar's period sorted per resource into the groups the calendar draws, and
// the calendar's two server commands (a row dropped onto the calendar, a task removed). No
// widget here: the calendar grid above reads the lists and groups directly.

#include <QtCore/QString>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "editing/Commands.h"
#include "foundation/JsonBuilders.h"
#include "foundation/NodePool.h"
#include "foundation/SmallList.h"
#include "platform/PObject.h"

class TAnswer;
class TDataBaseModelDst;
class TDataDstAbs;
class TGridDataAbs;
class THierarchicalModel;
class TKeptRowValues;
class TScheduleTaskList;
class TTableRowDstAbs;

// The largest and the smallest date-time a group's span starts from.
double SchedulerMaxDate();
double SchedulerMinDate();

// Task kinds (0..4); 4 is a chained task, cut into pieces around the other tasks of its day.
constexpr quint8 ChainedTaskKind = 4;

// The task kind of a task row: prototype, its definition, the definition's task type; 0 when a
// link is missing.
quint8 TaskKindOfRow(TTableRowDstAbs* row);

// One task placed on one resource.
class TScheduleTaskData : public TPObject {
public:
  TScheduleTaskData(TTableRowDstAbs* row, qint64 resourceId, quint8 kind)
      : FKind(kind), FResourceId(resourceId), FRow(row) {}
  static std::unique_ptr<TScheduleTaskData> Create(TTableRowDstAbs* row, qint64 resourceId);
  // A period makes one a task: from the node pool, not a search of the heap each.
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }

  double GetDateFrom() const;
  double GetDateTo() const;
  qint64 GetDuration() const;
  QString GetName() const;
  // The dates its row's members say, read from the row's kept text, and the reader of its other
  // members there (which outlives the task): the task answers from the text while its row keeps
  // its members so (nothing changes them then), and from the row's own values after.
  void KeepRead(double from, double to, TKeptRowValues* reader);
  bool HasRow() const { return GetRowIndex() != -1; }
  // Whether it answers from its row's kept text (see KeepRead).
  bool AnswersFromText() const { return UsesRead(); }
  quint8 GetTaskKind() const { return FKind; }
  void SetTaskKind(quint8 kind) { FKind = kind; }
  qint64 GetResourceId() const { return FResourceId; }
  TTableRowDstAbs* GetRow() const { return FRow; }
  // The row of the list the task belongs to, else its own.
  int GetRowIndex() const;
  void SetRowIndex(int index) { FRowIndex = index; }
  // The list whose row the task lies on from now on: a list moved to another row moves its
  // tasks without visiting them.
  void SetList(const TScheduleTaskList* list) { FList = list; }

private:
  // Whether the values read from the kept text still answer.
  bool UsesRead() const;

  quint8 FKind;
  bool FRead = false;
  int FRowIndex = -1;
  qint64 FResourceId;
  TTableRowDstAbs* FRow;
  const TScheduleTaskList* FList = nullptr;
  double FFrom = 0;
  double FTo = 0;
  TKeptRowValues* FReader = nullptr;
};

// One piece of a chained task.
struct TDataPair {
  double Start = 0;
  double End = 0;
};
using TDataPairList = std::vector<TDataPair>;

// What the calendar draws as one region: a single task, the tasks of one group row on one day,
// or a chained task (held apart, its pieces laid out later).
class TScheduleTaskGroup : public TPObject {
public:
  static std::unique_ptr<TScheduleTaskGroup> CreateSingle(std::unique_ptr<TScheduleTaskData> task);
  static std::unique_ptr<TScheduleTaskGroup> CreateForGroupRow(TTableRowDstAbs* groupRow);
  static std::unique_ptr<TScheduleTaskGroup> CreateChained(std::unique_ptr<TScheduleTaskData> task);
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }

  void Add(std::unique_ptr<TScheduleTaskData> task);
  // A chained task's duration read with its row's other members: the group's duration while
  // the task answers from its row's kept text.
  void KeepChainedDuration(qint64 duration);
  int Count() const { return static_cast<int>(FTasks.size()); }
  TScheduleTaskData* Task(int index) const { return FTasks.at(index).get(); }
  TScheduleTaskData* ChainedTask() const { return FChained ? FChained->Task.get() : nullptr; }
  // A chained group's pieces (another group's are empty).
  TDataPairList& Pieces();
  // Frees the task of that row; false when the group holds none.
  bool RemoveTaskOfRow(TTableRowDstAbs* row);
  bool HoldsRow(TTableRowDstAbs* row) const;

  double GetDateFrom() const;
  double GetDateTo() const;
  qint64 GetDuration() const;
  QString GetName() const;
  qint64 GetGroupId() const;
  int GetRowIndex() const;
  // Its tasks, and those added later, lie on the list's row.
  void SetList(const TScheduleTaskList* list);
  bool HasRow() const { return GetRowIndex() != -1; }
  bool IsChained() const { return FIsChained; }
  bool HasGroupRow() const { return FGroupRow != nullptr; }
  bool IsEmpty() const { return FTasks.empty() && !ChainedTask(); }
  TTableRowDstAbs* GetGroupRow() const { return FGroupRow; }
  // The list it was added to, and its place among the groups added there (kept when groups
  // before it go).
  const TScheduleTaskList* List() const { return FList; }
  int Order() const { return FOrder; }

private:
  // Sets its order as it adds it.
  friend class TScheduleTaskList;

  TScheduleTaskData* FirstTask() const;

  // What a chained group holds beside the others': held apart, as few groups are chained.
  struct TChainedPart {
    std::unique_ptr<TScheduleTaskData> Task;
    TDataPairList Pieces;
    bool DurationKept = false;
    qint64 Duration = 0;
  };

  bool FIsChained = false;
  int FOrder = -1;
  TTableRowDstAbs* FGroupRow = nullptr;
  const TScheduleTaskList* FList = nullptr;
  std::unique_ptr<TChainedPart> FChained;
  // Most groups hold one task.
  TSmallList<std::unique_ptr<TScheduleTaskData>> FTasks;
};

// The groups of one resource.
class TScheduleTaskList : public TPObject {
public:
  int Count() const { return static_cast<int>(FGroups.size()); }
  TScheduleTaskGroup* Group(int index) const { return FGroups.at(index).get(); }
  TScheduleTaskGroup* Add(std::unique_ptr<TScheduleTaskGroup> group);
  void Reserve(int count) { FGroups.reserve(size_t(count)); }
  void Delete(int index) { FGroups.erase(FGroups.begin() + index); }
  // The group of that group id starting on the date's day; nil when none.
  TScheduleTaskGroup* FindGroup(double date, qint64 groupId) const;
  int GetRowIndex() const { return FRowIndex; }
  void SetRowIndex(int index) { FRowIndex = index; }
  // Its place among the model's lists (by resource id); -1 outside a model.
  int Rank() const { return FRank; }
  void SetRank(int rank) { FRank = rank; }

private:
  std::vector<std::unique_ptr<TScheduleTaskGroup>> FGroups;
  int FRowIndex = -1;
  int FRank = -1;
  int FAdded = 0;
};

class TDropCommandParameters : public TPObject {
public:
  qint64 RowId = 0;
  qint64 SourceOptionId = 0;
  qint64 SourceResourceDefinitionId = 0;
  double Date = 0;
  qint64 TargetResourceRowId = 0;
  qint64 ResourceDefinitionId = 0;
  bool Phantom = false;
  QString RowJson;
  qint64 TargetTaskId = 0;
};

class TDropCommand : public TNamedCommandAbs {
public:
  void SetParameters(const TDropCommandParameters& parameters);
  QString GetParams() override { return FBuilder.GetJson(false); }
  QString GetCommandName() override { return QStringLiteral("drop_on_calendar"); }
  qint64 GetCommandId() override { return (qint64(2) << 32) + 3; }

private:
  TJsonDataBuilder FBuilder;
};

class TRemoveTaskCommand : public TNamedCommandAbs {
public:
  void SetParameters(qint64 taskId, qint64 resourceDefinitionId);
  QString GetParams() override { return FBuilder.GetJson(false); }
  QString GetCommandName() override { return QStringLiteral("remove_task_command"); }
  qint64 GetCommandId() override { return (qint64(2) << 32) + 4; }

private:
  TJsonDataBuilder FBuilder;
};

class TSchedulerModel : public TPObject {
public:
  TSchedulerModel();
  ~TSchedulerModel() override;

  void SetHierarchicalModel(THierarchicalModel* model) { FHierarchicalModel = model; }
  THierarchicalModel* GetHierarchicalModel() const { return FHierarchicalModel; }
  void SetTaskModel(TDataBaseModelDst* model) { FTaskModel = model; }
  TDataBaseModelDst* GetTaskModel() const { return FTaskModel; }
  TGridDataAbs* GetTaskGridData() const { return FTaskGridData; }

  // The where text of a period: tasks starting in [start, end).
  static QString PeriodCondition(double start, double end);
  // Reads the period's task rows again and rebuilds the groups.
  void SetPeriod(double start, double end);
  void BuildTaskLists();
  // Counts the times the task lists were made anew.
  quint32 ListsBuilt() const { return FListsBuilt; }
  void AssignRows();
  // Counts the times the task lists were given rows (the calendar's regions then move).
  quint32 RowsAssigned() const { return FRowsAssigned; }
  bool Drop(const TDropCommandParameters& parameters);
  bool RemoveTask(qint64 taskId);
  void RemoveTaskRow(TTableRowDstAbs* row);
  // The error box of a refused command; nothing on success or without an answer.
  static void ShowFailure(TAnswer* answer, const QString& operation);
  static QString FailureText(TAnswer* answer, const QString& operation);

  const std::map<qint64, std::unique_ptr<TScheduleTaskList>>& TaskLists() const {
    return FTaskLists;
  }
  TScheduleTaskList* FindTaskList(qint64 resourceId) const;
  TDropCommand& GetDropCommand() { return *FDropCommand; }
  TRemoveTaskCommand& GetRemoveCommand() { return *FRemoveCommand; }

private:
  // What one read of a task row's text found, for the tasks made after the rows it refers to
  // were fetched.
  struct TTaskRead;
  // Into the resource's list.
  void AddTask(TTaskRead& read, TScheduleTaskList* list);
  // A member of the task row read again from its kept text (or its own values): the reader's
  // values are the last row's taken.
  TDataDstAbs* ReadAgain(TTableRowDstAbs* row, int member);
  // The task kind of a task's prototype value.
  quint8 KindOf(TDataDstAbs* prototype);

  quint32 FRowsAssigned = 0;
  quint32 FListsBuilt = 0;

  std::unique_ptr<TRemoveTaskCommand> FRemoveCommand;
  std::unique_ptr<TDropCommand> FDropCommand;
  THierarchicalModel* FHierarchicalModel = nullptr;
  TDataBaseModelDst* FTaskModel = nullptr;
  TGridDataAbs* FTaskGridData = nullptr;
  std::map<qint64, std::unique_ptr<TScheduleTaskList>> FTaskLists;
  // Task kinds by prototype id, looked up once per build.
  std::map<qint64, quint8> FKinds;
  // The members a build reads of task rows kept as text, which stay so.
  std::unique_ptr<TKeptRowValues> FKeptTasks;
  // What the members of kept rows read as, by their text, while a build reads them.
  struct TTextReads;
  std::unique_ptr<TTextReads> FTextReads;
  // The groups of group rows made by a build, by their list, group id and day: a task finds
  // its group without walking every group of its resource, nor a tree of all of them.
  struct TGroupDayHash {
    size_t operator()(const std::tuple<TScheduleTaskList*, qint64, qint64>& key) const;
  };
  std::unordered_map<std::tuple<TScheduleTaskList*, qint64, qint64>, TScheduleTaskGroup*,
                     TGroupDayHash>
      FGroupsOfDays;
};
