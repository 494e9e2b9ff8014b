#pragma once
// The actions whose work is built into the client (action type "51"): the action row's id says
// which operation runs, most of them operations of the window's manager. The history and
// service-browse actions make an action row of their own and open a browse with it.

#include <QtCore/QString>
#include <memory>

#include "options/Actions.h"

class TOptionManager;
class TSysActionDst;

// What the built-in actions run: the operations of the window's manager, and those of the
// program that need no window.
class IPredefinedOperations {
public:
  virtual ~IPredefinedOperations() = default;
  // Whether a window's manager is there: the operations on it run only then.
  virtual bool HasManager() = 0;
  virtual bool HasActRow() = 0;

  // --- the window's manager ---------------------------------------------------------------------
  virtual void AddRow() = 0;
  virtual void EditRow() = 0;
  virtual void PreviewRow() = 0;
  // The act row, the user having confirmed.
  virtual void DeleteRow() = 0;
  virtual void GroupEditRows() = 0;
  virtual void Refresh() = 0;
  virtual void PrintReport() = 0;
  virtual void CopyRow() = 0;
  virtual void DeleteSelectedRows() = 0;
  virtual void ReapplyFilters() = 0;
  // A correction document chosen in "Wybierz dokument".
  virtual void AddCorrectionRow() = 0;
  virtual void CopyRowsAsText() = 0;
  virtual void LockRow() = 0;
  virtual void UnlockRowByCommand() = 0;
  virtual void CopyRowIds() = 0;
  virtual void OpenOptionHistory() = 0;
  virtual void OpenRowHistory() = 0;
  virtual void OpenSourceRow() = 0;
  virtual void CopyRowsJson() = 0;
  virtual void PasteRows() = 0;
  virtual void ReplaceRowFromClipboard() = 0;
  virtual void CopyRowsToBasePackage() = 0;
  virtual void ShowRowPackage() = 0;
  virtual void CopyCell() = 0;
  virtual void OpenGroupBrowse() = 0;

  // --- the program ------------------------------------------------------------------------------
  // The marked rows of every open window.
  virtual void CopySelectedRowsOfAllWindows() = 0;
  // The log switched on (89), off (90) or written out (91), and the server told.
  virtual void SwitchLog(int actionId) = 0;
  virtual void RequestService() = 0;
  virtual void OpenSqlExplorer() = 0;
  // A browse of any option with a free condition; the manager, when there is one, gets it.
  virtual void OpenServiceBrowse() = 0;
  // The task-flow, budget, attendance and per-worker editors of package 2, by action id.
  virtual void OpenSpecialEditor(qint64 actionId) = 0;
};

// Runs the built-in operation of the id. An id below 100000 is looked up by its low word among
// the ids 29 to 98 first; every other id, and one the first table lacks, in the second table; an
// id in neither is shown as unknown. The manager's operations run only when there is a manager.
void RunPredefinedAction(qint64 actionId, IPredefinedOperations& operations);
// Which table holds the id: 1 the first, 2 the second, 0 neither.
int PredefinedActionTable(qint64 actionId);

// The operations of an option manager (nil: none, as from the main menu) and of the program.
class TOptionManagerOperations : public IPredefinedOperations {
public:
  explicit TOptionManagerOperations(TOptionManager* manager, TSysActionDst* action = nullptr)
      : FManager(manager), FAction(action) {}
  bool HasManager() override { return FManager != nullptr; }
  bool HasActRow() override;
  void AddRow() override;
  void EditRow() override;
  void PreviewRow() override;
  void DeleteRow() override;
  void GroupEditRows() override;
  void Refresh() override;
  void PrintReport() override;
  void CopyRow() override;
  void DeleteSelectedRows() override;
  void ReapplyFilters() override;
  void AddCorrectionRow() override;
  void CopyRowsAsText() override;
  void LockRow() override;
  void UnlockRowByCommand() override;
  void CopyRowIds() override;
  void OpenOptionHistory() override;
  void OpenRowHistory() override;
  void OpenSourceRow() override;
  void CopyRowsJson() override;
  void PasteRows() override;
  void ReplaceRowFromClipboard() override;
  void CopyRowsToBasePackage() override;
  void ShowRowPackage() override;
  void CopyCell() override;
  void OpenGroupBrowse() override;
  void CopySelectedRowsOfAllWindows() override;
  void SwitchLog(int actionId) override;
  void RequestService() override;
  void OpenSqlExplorer() override;
  void OpenServiceBrowse() override;
  void OpenSpecialEditor(qint64 actionId) override;

private:
  TOptionManager* FManager;
  TSysActionDst* FAction;
};

class TPredefinedAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;

  static qint64 AddActionId() { return 29; }
  static qint64 EditActionId() { return 30; }
  static qint64 PreviewActionId() { return 31; }
  static qint64 DeleteActionId() { return 32; }
  static qint64 ReportManagerActionId() { return 33; }
  static qint64 CopyRowActionId() { return 34; }
  static qint64 GroupEditActionId() { return 35; }
  static qint64 DeleteSelectedActionId() { return 36; }
  static qint64 RefreshActionId() { return 41; }
  static qint64 ReapplyFiltersActionId() { return 50; }
  static qint64 CopyRowsJsonActionId() { return 58; }
  static qint64 PasteRowsActionId() { return 59; }
  static qint64 ServiceBrowseActionId() { return 61; }
  static qint64 CopyRowsAsTextActionId() { return 72; }
  static qint64 LockRowActionId() { return 74; }
  static qint64 UnlockRowActionId() { return 75; }
  static qint64 CopyRowIdsActionId() { return 77; }
  static qint64 CopyAllWindowsActionId() { return 78; }
  static qint64 OptionHistoryActionId() { return 85; }
  static qint64 RowHistoryActionId() { return 86; }
  static qint64 LogOnActionId() { return 89; }
  static qint64 LogOffActionId() { return 90; }
  static qint64 LogFlushActionId() { return 91; }
  static qint64 OpenSourceRowActionId() { return 94; }
  static qint64 ServiceRequestActionId() { return 95; }
  static qint64 ReplaceRowActionId() { return 114; }
  static qint64 CopyCellActionId() { return 123; }
  static qint64 GroupBrowseActionId() { return 124; }
  static qint64 SavedSettingsFieldId() { return 133; }
  static qint64 ReportSelectFieldId() { return 155; }
  // The option whose browse shows a history.
  static qint64 HistoryOptionId() { return 35; }
  // The edit form of the service browse's choice.
  static qint64 ServiceBrowseFormId() { return 10; }
};

// The action rows the history and service-browse actions make: browse actions (type 22, command
// type 46, shown as a tab, 504) that never join the action table. The windows they open refer
// to them, so they stay for as long as the program runs. Their ids count down from 0, so no two
// share one.
class TTemporaryActions {
public:
  static TSysActionDst* Create();
  // 1 option history, 2 row history; 0 for every other row.
  static quint8 HistoryKind(const TSysActionDst* row);
  static void SetHistoryKind(TSysActionDst* row, quint8 kind);
  // Frees the rows and starts the ids at 0 again (tests).
  static void Reset();
};

// The history browses: of the manager's option (85) and of its act row (86). In a history
// window they show the history of the option (and row) that window shows.
void OpenOptionHistory(TOptionManager* manager);
void OpenRowHistory(TOptionManager* manager);
// The service browse (61): edit form 10 chooses the option, its browse, form and condition.
void OpenServiceBrowse(TOptionManager* manager);
