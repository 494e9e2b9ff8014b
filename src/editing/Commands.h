#pragma once
// Server commands: named operations of the server's command table that run on the rows the user
// selected. A command becomes one request with the option and row ids, the rows' JSON, its
// parameters (asked for, or remembered per user), view data and the work context; it goes on the
// main link, the local-service link or, with files, once per file on the background link. The
// answer's row changes re-read or forget rows, and its viewer actions run.
// Main thread only.

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

#include "platform/PException.h"
#include "platform/PModal.h"

class IContextWindow;
class TAnswer;
class TDataEditManager;
class TJsonValue;
class TRowChangeArray;
class TSysActionDst;
class TSysCommandDst;
class TTableRowDstAbs;

// The window a command was started from, as the command needs it; the option managers
// implement it.
class ICommandWindow {
public:
  virtual ~ICommandWindow() = default;
  virtual qint64 OptionId() = 0;
  // The window as its work context reads it; nullptr for none.
  virtual IContextWindow* ContextWindow() = 0;
  // The window the command type 408 opens its forms over.
  virtual ICommandWindow* ParentWindow() = 0;
  virtual void ClearSelection() = 0;
  virtual bool HasSelection() = 0;
  // Every row of the window's grid.
  virtual QList<TTableRowDstAbs*> AllGridRows() = 0;
  // A new row being entered is checked first; false keeps the command from running.
  virtual bool CheckPendingRow() = 0;
  virtual void BeginComponentUpdate() = 0;
  virtual void EndComponentUpdate() = 0;
  virtual void FullRefresh() = 0;
  // False when the window has no host form.
  virtual bool RefreshHostForm() = 0;
  virtual void NotifyActRowChanged() = 0;
};

// The modal windows of commands. Nothing known: each goes bare through the modal seam with a
// request object a test's responder fills; the windows installed in src/app show the forms.
class ICommandForms {
public:
  virtual ~ICommandForms() = default;
  // The edit form's result ({"form_edit_data":{"edited_data":...},...}), nullptr when the user
  // cancelled.
  virtual std::unique_ptr<TJsonValue> AskForFormData(qint64 editFormId, ICommandWindow* window);
  // The parameter window over the buffer: "Podaj parametry polecenia", confirmed by "Wykonaj".
  virtual TModalResult AskForParameters(TDataEditManager* buffer, ICommandWindow* window);
  // Empty when the user cancelled.
  virtual QStringList ChooseFiles(bool several);
};

// What travels through the modal seam when no command forms are installed.
class TCommandFormRequest : public QObject {
public:
  TDataEditManager* Buffer = nullptr;
  qint64 EditFormId = 0;
  bool SeveralFiles = false;
  // Filled by whoever answers.
  std::unique_ptr<TJsonValue> FormData;
  QStringList Files;
  ~TCommandFormRequest() override;
};

class TCommandCancelException : public Exception {
public:
  TCommandCancelException() : Exception(QStringLiteral("Przerwano wykonywanie polecenia")) {}
  QString ClassName() const override { return QStringLiteral("TCommandCancelException"); }
};

class ICommand {
public:
  virtual ~ICommand() = default;
  // True on success.
  virtual bool Run() = 0;
};

class TCommandAbs : public ICommand {
public:
  TCommandAbs();
  ~TCommandAbs() override;

  // Option id, row ids and rows JSON from the window and rows.
  void SetContext(ICommandWindow* window, const QList<TTableRowDstAbs*>* rows);
  // The answer, or nullptr when the command was cancelled.
  std::unique_ptr<TAnswer> Execute();
  // False only when cancelled.
  bool SendCommand(TAnswer& answer);
  QString GetIdJson() const;
  QString GetPayload();
  virtual QString RowsToJson(const QList<TTableRowDstAbs*>& rows);
  virtual QString GetViewData() { return QString(); }
  virtual QString GetWorkContext();
  // Re-reads the changed rows and forgets the deleted ones the answer reports.
  virtual void HandleAnswer(TAnswer* answer);
  // The parameter members, without braces; may ask the user and raise the cancel.
  virtual QString GetParams() = 0;
  virtual QString GetCommandName() = 0;
  virtual qint64 GetCommandId() = 0;

  // 275 and 276 ask for a re-read, 277 reports a deletion; row id 0 is skipped.
  static void SplitRowChanges(TRowChangeArray* changes, QList<qint64>& refresh,
                              QList<qint64>& deleted);
  void ClearSelection();
  [[noreturn]] static void RaiseCancel();

  qint64 GetOptionId() const { return FOptionId; }
  const QList<qint64>& GetRowIds() const { return FRowIds; }
  void SetRefreshAfterAnswer(bool refresh) { FRefreshAfterAnswer = refresh; }
  ICommandWindow* GetWindow() const { return FWindow; }
  void SetActionRow(TSysActionDst* action) { FActionRow = action; }
  TSysActionDst* GetActionRow() const { return FActionRow; }
  void SetDefinition(TSysCommandDst* definition) { FDefinition = definition; }
  TSysCommandDst* GetDefinition() const { return FDefinition; }
  void SetExtraWorkContext(std::unique_ptr<TJsonValue> context);

protected:
  // Each chosen file its own request and answer on the background link; all must succeed.
  void SendFiles(TAnswer& answer, const QString& workContext, const QString& payload);

  qint64 FOptionId = -1;
  QList<qint64> FRowIds;
  bool FRefreshAfterAnswer = true;
  QString FRowsJson;
  ICommandWindow* FWindow = nullptr;
  TSysActionDst* FActionRow = nullptr;
  std::unique_ptr<TJsonValue> FExtraWorkContext;
  TSysCommandDst* FDefinition = nullptr;
};

// The command of a definition row, with its parameter prompt.
class TCommand : public TCommandAbs {
public:
  TCommand();
  ~TCommand() override;
  bool Run() override;
  QString GetParams() override;
  QString GetCommandName() override;
  qint64 GetCommandId() override;
  TAnswer* GetAnswer() const { return FAnswer.get(); }

private:
  QString AskForParameters();
  std::unique_ptr<TAnswer> FAnswer;
};

// Commands of other parts of the program: the answer is shown and freed.
class TNamedCommandAbs : public TCommandAbs {
public:
  bool Run() override;
};

class TCustomCommand : public TNamedCommandAbs {
public:
  void SetCommandName(const QString& name) { FName = name; }
  void SetCommandId(qint64 id) { FId = id; }
  void SetParams(const QString& params) { FParams = params; }
  QString GetParams() override { return FParams; }
  QString GetCommandName() override { return FName; }
  qint64 GetCommandId() override { return FId; }

private:
  QString FName;
  qint64 FId = 0;
  QString FParams;
};

// The action that runs a command (action type 23).
class TCommandAction {
public:
  // Runs the action's command on the window's rows (or the selection), then refreshes the
  // window as the command asks; the result is the command's.
  static bool Execute(TSysActionDst* action, ICommandWindow* window,
                      const QList<TTableRowDstAbs*>& rows);
  static void RefreshAfterCommand(TCommandAbs& command, ICommandWindow* window);
  // Set while a command action runs.
  static bool IsCommandRunning();

  // Marks a command action as running for as long as it lives.
  class TRunning {
  public:
    TRunning();
    ~TRunning();
    TRunning(const TRunning&) = delete;
    TRunning& operator=(const TRunning&) = delete;

  private:
    bool FWas;
  };
};

// Runs the command with that id (and the action's row when actionId is above 0) with no
// window; the outcome is shown once, also when show asks for it.
bool ExecuteCommandById(bool show, qint64 actionId, qint64 commandId);
