#pragma once
// Actions: made from the server's action rows by their type, bound to an option manager and its
// target rows, run after the user's right and the action's permission script were checked. The
// record actions show, edit and add rows of other options through temporary option managers.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "datamodel/DataModelServices.h"
#include "datamodel/Registrations.h"
#include "datamodel/ViewerActions.h"
#include "platform/PComponent.h"

class TCacheLayoutTable;
class TOptionManager;
class TOptionManagerAbs;
class TSysActionDst;
class TTableRowDstAbs;
class TDataEditManager;

class TActionPerformAbs : public TPComponent {
public:
  explicit TActionPerformAbs(TPComponent* owner = nullptr);
  ~TActionPerformAbs() override;

  // Keeps the row and the availability and right kind the access rights give it.
  void SetSysAction(TSysActionDst* action);
  TSysActionDst* GetSysAction() const { return FAction; }
  // The manager and its target rows: the marked rows, else the act row, else none.
  void SetOptionManager(TOptionManagerAbs* manager);
  TOptionManager* GetOptionManager() const { return FManager; }
  const QList<TTableRowDstAbs*>& TargetRows() const { return FTargetRows; }
  void CollectAllRows();
  bool HasRight() const { return FAvailability != 1; }
  // The rights' second byte is the grant (2 whenever a right grants the action), so it never
  // means read-only use: taking it so would open every granted window read-only.
  bool IsReadOnlyRight() const { return false; }
  quint8 GetGrant() const { return FRightKind; }
  virtual bool Execute();
  // The guarded run: the right, a pending refresh, the permission script; then Execute.
  bool ExecuteWithCheckRight();
  bool CanExecute();
  // A read-only buffer of the row for the permission script (kind 2 for a sub-table's manager,
  // else 1); nil without a manager or a row.
  std::unique_ptr<TDataEditManager> MakeRowBuffer(TTableRowDstAbs* row);

  quint8 UseType = 0;
  // 2 when a menu item runs it.
  quint8 CallKind = 0;
  TPObject* ContextReference = nullptr;

  // The id of the action run last in the process (the support report sends it).
  static qint64 LastExecutedActionId;

protected:
  TSysActionDst* FAction = nullptr;
  TOptionManager* FManager = nullptr;
  QList<TTableRowDstAbs*> FTargetRows;
  quint8 FAvailability = 0;
  quint8 FRightKind = 0;
};

class TBrowseActionAbs : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  // 1 opens as a tab.
  quint8 TabFlag = 0;
  QString ConditionText;
};

// The show-row and edit-row actions' target resolvers.
class TOtherRowAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  qint64 GetRowId();
  qint64 GetEditFormId();
  qint64 GetOptionId();

protected:
  // Shows or edits the resolved row in a temporary manager.
  bool RunOnOtherRow(bool edit);

private:
  qint64 Resolve(const QString& definition);
};

class TShowRowAction : public TOtherRowAction {
public:
  using TOtherRowAction::TOtherRowAction;
  bool Execute() override { return RunOnOtherRow(false); }
};

class TEditRowAction : public TOtherRowAction {
public:
  using TOtherRowAction::TOtherRowAction;
  bool Execute() override { return RunOnOtherRow(true); }
};

// Shows (or edits) a row of an option in a window of the edit form, through a manager of its own:
// the row the manager's table holds, else (or always, when asked to read it again) the row read
// from the server; nothing when the server has no such row.
void OpenRowInOwnManager(TCacheLayoutTable* cache, qint64 editFormId, qint64 optionId, qint64 rowId,
                         bool edit, bool readAgain = false);

// The windows the server's "edit_row" and "show_row" instructions open.
class TOptionRowWindows : public IRowWindows {
public:
  void OpenRow(qint64 editFormId, qint64 optionId, qint64 rowId, bool forEditing) override;
};

class TInsertToOptionAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;
};

class TChildRowEditAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;
};

// Shows the action's edit form for the user to work something out in; what the form shows is
// not written anywhere, so the confirmed buffer is dropped.
class TCalculateEditFormAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;
};

// The action that runs a server command on the window's target rows; the result is the
// command's, so a refused or failed command is never taken for done.
class TCommandActionAbs : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;
};

// The action classes this library offers to the registration table, by class name.
class TOptionActionClasses : public IActionClasses {
public:
  TComponentClass FindActionClass(const QString& className) override;
};

// Makes actions by the row's action type from the registration table, with the classes installed
// (IActionClasses), and runs those the main menu and the tiles ask for.
class TActionRunner : public IActionRunner {
public:
  // Throws for a type without a class: the caller asked for a performer.
  TActionPerformAbs* CreateActionPerformer(TSysActionDst* action) override;
  // A type without a class only logs a line.
  void ExecuteAction(TSysActionDst* action, TPObject* optionManager, bool refresh) override;
};
