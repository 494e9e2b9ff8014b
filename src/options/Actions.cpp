/*
 * Turns a server action row into a performer object and runs it against an option manager. The
 * runner makes the object by the row's type key, gives it the row and then the manager, from which
 * the target rows are taken, and calls ExecuteWithCheckRight, which puts the checks before the
 * class's own Execute. SetSysAction has to come first, because the record actions read FAction
 * without testing it. Actions that work on another option build a temporary option manager, work
 * through it and let it go at the end of the call.
 */
#include "options/Actions.h"

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "editing/Commands.h"
#include "editing/EditBuffer.h"
#include "editing/EditScript.h"
#include "editing/ParserTextVariable.h"
#include "forms/FormEdit.h"
#include "foundation/libMessages.h"
#include "options/Browse.h"
#include "options/FileImportExport.h"
#include "options/OptionManager.h"
#include "options/OptionManagerList.h"
#include "options/PredefinedActions.h"

qint64 TActionPerformAbs::LastExecutedActionId = 0;

TActionPerformAbs::TActionPerformAbs(TPComponent* owner) : TPComponent(owner) {}

TActionPerformAbs::~TActionPerformAbs() = default;

// Both rights fields are cleared first, so a null action or a missing rights service leaves
// availability 0. HasRight refuses only the value 1, so 0 counts as allowed.
void TActionPerformAbs::SetSysAction(TSysActionDst* action) {
  FAction = action;
  FAvailability = 0;
  FRightKind = 0;
  if (TAccessRight* rights = TAccessRight::Installed(); rights && action)
    rights->GetActionState(action, FAvailability, FRightKind);
}

// Takes the target rows as they are at this moment; a later change of the selection is not
// followed. An object that is not a TOptionManager turns into null through the cast and leaves no
// targets.
void TActionPerformAbs::SetOptionManager(TOptionManagerAbs* manager) {
  FManager = dynamic_cast<TOptionManager*>(manager);
  // Cleared before the early return, so a performer bound a second time never keeps rows of its
  // former manager.
  FTargetRows.clear();
  if (!FManager || !FManager->GetModel()) return;
  TGridModelLink* link = FManager->GetGridLink();
  if (link && link->HasSelection()) {
    for (IGridRow* gridRow : link->SelectedRows())
      if (TTableRowDstAbs* row = gridRow ? gridRow->GetRow() : nullptr) FTargetRows.append(row);
  } else if (TTableRowDstAbs* act = FManager->GetModel()->GetActRow()) {
    // The act row counts only when nothing is marked: with three rows marked and the cursor on a
    // fourth, the three are the targets.
    FTargetRows.append(act);
  }
}

// Widens the targets from the act row to the whole grid, unless rows are marked, in which case the
// list stays as it is. Call it after SetOptionManager, which sets the manager used here and would
// reset the list.
void TActionPerformAbs::CollectAllRows() {
  if (!FManager || !FManager->GetModel()) return;
  TGridModelLink* link = FManager->GetGridLink();
  if (link && link->HasSelection()) return;
  TGridDataAbs* grid = FManager->GetModel()->GetGridData();
  // Without grid data the targets gathered earlier stay, since the list is cleared only after this
  // test.
  if (!grid) return;
  FTargetRows.clear();
  for (int i = 0; i < grid->GetRowCount(); ++i)
    if (TTableRowDstAbs* row = grid->GetRow(i)->GetRow()) FTargetRows.append(row);
}

// The shared first step, which derived classes call at the start of their own Execute: it hands
// UseType to the manager, so UseType must be set before the run.
bool TActionPerformAbs::Execute() {
  if (FManager) FManager->SetUseType(UseType);
  return FAvailability == 1;
}

bool TActionPerformAbs::ExecuteWithCheckRight() {
  if (!FAction) return false;
  if (FAvailability == 1) {
    ShowInfo(QStringLiteral("Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\nNazwa "
                            "akcji: ") +
             FAction->GetName() + QStringLiteral(", id:") + QString::number(FAction->GetRowId()));
    return false;
  }
  // A run asked for while the manager still waits for a refresh is dropped without a message.
  if (FManager && FManager->IsRefreshPending()) return false;
  // A script id of 0 or less means the action has no permission script, so CanExecute is not
  // asked.
  if (FAction->GetCanExecuteScriptId() > 0 && !CanExecute()) return false;
  // Recorded after the checks and before the run: a refused action leaves the old id in place,
  // while one that throws is still named as the last.
  LastExecutedActionId = FAction->GetRowId();
  return Execute();
}

// Runs the permission script and reads its answer. Blank text allows the action, text with type 1
// becomes a question whose reply decides, and text with another type is shown as an error and
// refuses. FAction must be set.
bool TActionPerformAbs::CanExecute() {
  const quint8 commandType = FAction->GetCommandType();
  TDataBaseModelDst* model = FManager ? FManager->GetModel() : nullptr;
  TTableRowDstAbs* act = model ? model->GetActRow() : nullptr;
  TGridModelLink* link = FManager ? FManager->GetGridLink() : nullptr;
  // A row command checks one row: none, or marked rows, refuse it without running the script.
  if (commandType == 1 && (!act || (link && link->HasSelection()))) return false;
  std::unique_ptr<TDataEditManager> buffer;
  // For other command types the script gets a null buffer. Types 2 and 4 get one too when there is
  // no act row, because MakeRowBuffer then returns null.
  if (commandType == 1 || commandType == 2 || commandType == 4) buffer = MakeRowBuffer(act);
  TOptionScriptResult result;
  try {
    TEditScript::CanExecuteAction(buffer.get(), result, FAction->GetCanExecuteScriptId());
  } catch (...) {
    // A script that could not run refuses the action.
    return false;
  }
  QString text = result.validationResult.trimmed();
  if (text.isEmpty()) return true;
  if (result.validationResultType == 1)
    return AskQuestion(QStringLiteral("Ostrzeżenie:<br><br>") + text +
                       QStringLiteral("<br>Czy chcesz kontynuować mimo to?"));
  ShowError(QStringLiteral("Błąd:<br><br>") + text);
  return false;
}

// The buffer is told its manager, option and field definitions before the row's values are loaded
// into it. The caller owns it; CanExecute keeps it just for the length of the script check.
std::unique_ptr<TDataEditManager> TActionPerformAbs::MakeRowBuffer(TTableRowDstAbs* row) {
  if (!FManager || !row) return nullptr;
  auto buffer = PMake<TDataEditManager>();
  buffer->ReadOnly = true;
  // A sub-table's fields belong to its table domain, whose id the manager carries.
  buffer->OwnershipMode = FManager->IsTableDomain() ? 2 : 1;
  buffer->SetOptionManager(FManager);
  buffer->OptionId = FManager->GetOptionId();
  buffer->SetSysOption(FManager->GetOptionDefinition());
  buffer->Definitions = FManager->GetFieldDefinitions();
  buffer->LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  buffer->InitValues(false, false);
  return buffer;
}

// --- record actions ------------------------------------------------------------------------------

qint64 TOtherRowAction::Resolve(const QString& definition) {
  // Expands the variables of the definition against the manager and its act row and reads the
  // result as an id. What follows the first dot is dropped, so "125.00" gives 125. Blank text
  // gives 0, which callers take as no target, and "12a" throws with the expanded text in the
  // message.
  TTextVariableContext context;
  context.OptionManager = FManager;
  context.ActRow = FManager && FManager->GetModel() ? FManager->GetModel()->GetActRow() : nullptr;
  const QString text = TParserTextVariable::ExpandTextVariables(definition, context).trimmed();
  const QString whole = text.section(u'.', 0, 0);
  if (whole.isEmpty()) return 0;
  bool ok = false;
  const qint64 value = whole.toLongLong(&ok);
  if (!ok) throw std::runtime_error(("'" + text + "' is not a valid integer value").toStdString());
  return value;
}

qint64 TOtherRowAction::GetRowId() {
  if (!FManager || !FManager->GetModel() || !FManager->GetModel()->GetActRow()) return 0;
  if (FAction->GetRowDefinition().isEmpty()) return 0;
  return Resolve(FAction->GetRowDefinition());
}

// A definition wins over the fixed form id even when it resolves to 0; GetOptionId differs, as it
// falls back to the fixed id in that case.
qint64 TOtherRowAction::GetEditFormId() {
  if (!FManager || !FManager->GetModel() || !FManager->GetModel()->GetActRow()) return 0;
  if (!FAction->GetEditFormDefinition().isEmpty()) return Resolve(FAction->GetEditFormDefinition());
  return FAction->GetEditFormId();
}

qint64 TOtherRowAction::GetOptionId() {
  if (!FManager || !FManager->GetModel() || !FManager->GetModel()->GetActRow()) return 0;
  qint64 id = 0;
  if (!FAction->GetOptionDefinition().isEmpty()) id = Resolve(FAction->GetOptionDefinition());
  return id != 0 ? id : FAction->GetOptionId();
}

bool TOtherRowAction::RunOnOtherRow(bool edit) {
  TActionPerformAbs::Execute();
  const qint64 rowId = GetRowId();
  // An id of 0 means there is no act row or the definition gave no target: nothing opens, yet the
  // action counts as run.
  if (rowId == 0) return true;
  const qint64 optionId = GetOptionId();
  if (optionId == 0) return true;
  // FManager is set at this point, because without a manager GetRowId has already given 0.
  OpenRowInOwnManager(FManager->GetLayoutCache(), GetEditFormId(), optionId, rowId, edit);
  return true;
}

void OpenRowInOwnManager(TCacheLayoutTable* cache, qint64 editFormId, qint64 optionId, qint64 rowId,
                         bool edit, bool readAgain) {
  // Owned here and destroyed on return, so each call gets a fresh manager that serves one window.
  auto manager = std::make_unique<TOptionManager>();
  manager->CreateInEditLayout(cache, nullptr, QString(), nullptr, nullptr, QString(), 0, editFormId,
                              optionId);
  TDataBaseModelDst* model = manager->GetModel();
  TTableDst* table = model ? model->GetTable() : nullptr;
  // With readAgain the held row is passed over, which forces the fetch below.
  TTableRowDstAbs* row = table && !readAgain ? table->FindRowById(rowId) : nullptr;
  if (!row && table) {
    std::unique_ptr<TTableDst> fetched = TTableFactory::CreateTableWhere(
        QStringLiteral("id = ") + QString::number(rowId), false, optionId);
    if (fetched && fetched->Count() > 0) {
      // The fetched table is handed to the model, so the row is then looked up through the model's
      // table and not through the emptied pointer.
      model->SetTable(fetched.release(), true, false);
      row = model->GetTable()->FindRowById(rowId);
    }
  }
  // A row read again and not found (deleted meanwhile) is not shown from an older copy.
  if (readAgain && !row) return;
  if (model) model->SetActRow(row);
  if (edit)
    manager->EditRow();
  else
    manager->PreviewRow();
}

void TOptionRowWindows::OpenRow(qint64 editFormId, qint64 optionId, qint64 rowId, bool forEditing) {
  if (optionId == 0 || rowId == 0) return;
  OpenRowInOwnManager(nullptr, editFormId, optionId, rowId, forEditing);
}

bool TInsertToOptionAction::Execute() {
  TActionPerformAbs::Execute();
  struct TEnd {
    ~TEnd() { EndWait(); }
  } end;
  TTableRowDstAbs* source =
      FManager && FManager->GetModel() ? FManager->GetModel()->GetActRow() : nullptr;
  // A command of type 1 needs a source row and ends quietly without one; other types go on and add
  // a row with a null source.
  if (!source && FAction->GetCommandType() == 1) return true;
  std::unique_ptr<TOptionManagerAbs> target = TOptionManagerFactory::CreateForComponent(
      nullptr, FAction, nullptr, QString(), nullptr, 1, QString(), 0, FAction->GetOptionId());
  if (auto* manager = dynamic_cast<TOptionManager*>(target.get()))
    manager->AddRowWithSource(source);
  // The temporary manager is destroyed before the source row is read again, so the reload runs
  // after all its work is over.
  target.reset();
  if (FAction->GetCommandType() == 1 && source) FManager->GetModel()->ReloadRow(source, 1);
  return true;
}

bool TChildRowEditAction::Execute() {
  TActionPerformAbs::Execute();
  BeginWait();
  TTableRowDstAbs* act =
      FManager && FManager->GetModel() ? FManager->GetModel()->GetActRow() : nullptr;
  if (!act) {
    // The early exit needs its own EndWait to match the BeginWait above.
    EndWait();
    return true;
  }
  std::unique_ptr<TOptionManagerAbs> made = TOptionManagerFactory::CreateForComponent(
      FManager->GetLayoutCache(), FAction, nullptr, QString(), nullptr, 1, QString(), 0,
      FAction->GetOptionId());
  // The wait state ends before the edit window opens, so the user does not work under it.
  EndWait();
  if (auto* manager = dynamic_cast<TOptionManager*>(made.get())) manager->EditGivenRow(act);
  // The row is reloaded however the edit ended, as no result of EditGivenRow is looked at.
  FManager->GetModel()->ReloadRow(act, 3);
  return true;
}

bool TCalculateEditFormAction::Execute() {
  // No manager, row or base run: the form stands on its own.
  std::unique_ptr<TDataDefinitionList> definitions;
  TStandardFormEdit::ShowFormEditModal(nullptr, FAction ? FAction->GetEditFormId() : 0,
                                       definitions);
  return true;
}

// Without a manager the command still runs, with a null window and no target rows. The window
// object lives until the command returns, and the command's own result is passed on.
bool TCommandActionAbs::Execute() {
  TActionPerformAbs::Execute();
  std::unique_ptr<ICommandWindow> window =
      FManager ? CreateManagerCommandWindow(*FManager) : nullptr;
  return TCommandAction::Execute(FAction, window.get(), FTargetRows);
}

// --- the registry --------------------------------------------------------------------------------

namespace {

// An action class as a registry makes it: with the registry's owner, a component or none.
template <class T>
class TRegisteredAction : public T {
public:
  // An owner that is not a TPComponent becomes null, and the action is then made without an owner.
  explicit TRegisteredAction(QObject* owner) : T(dynamic_cast<TPComponent*>(owner)) {}
};

template <class T>
std::pair<QString, TComponentClass> ActionClass(const char* name) {
  const QString className = QLatin1String(name);
  return {className, TComponentClass::Of<TRegisteredAction<T>>(className)};
}

}  // namespace

// Finds a class by exact, case-sensitive name. The key may differ from the C++ name:
// "TCommandAction" gives TCommandActionAbs. An unknown name gives a default TComponentClass. A new
// action class needs a row in this table to be found here.
TComponentClass TOptionActionClasses::FindActionClass(const QString& className) {
  static const std::pair<QString, TComponentClass> classes[] = {
      ActionClass<TBrowseAction>("TBrowseAction"),
      ActionClass<TInsertToOptionAction>("TInsertToOptionAction"),
      ActionClass<TChildRowEditAction>("TChildRowEditAction"),
      ActionClass<TCalculateEditFormAction>("TCalculateEditFormAction"),
      ActionClass<TCommandActionAbs>("TCommandAction"),
      ActionClass<TShowRowAction>("TShowRowAction"),
      ActionClass<TEditRowAction>("TEditRowAction"),
      ActionClass<TPredefinedAction>("TPredefinedAction"),
      ActionClass<TFileImportAction>("TFileImportAction"),
      ActionClass<TFileExportAction>("TFileExportAction"),
  };
  for (const auto& [name, actionClass] : classes)
    if (className == name) return actionClass;
  return TComponentClass();
}

namespace {

// A new object of the action's type, made from the registration table with the classes offered.
std::unique_ptr<TPObject> MakeActionObject(TSysActionDst* action, bool logMissing) {
  // The registry is local and filled anew for each object. The object is made with a null owner,
  // so the returned pointer is its sole owner.
  TRTTIComponentList registry;
  RegisterActionClasses(&registry);
  if (logMissing) return std::unique_ptr<TPObject>(CreateActionObject(&registry, action, nullptr));
  return std::unique_ptr<TPObject>(registry.CreateByName(action->GetActionTypeKey(), nullptr));
}

}  // namespace

// Returns a performer that the caller owns, with its row and rights set but without a manager; the
// caller binds that with SetOptionManager before the run.
TActionPerformAbs* TActionRunner::CreateActionPerformer(TSysActionDst* action) {
  if (!action) return nullptr;
  std::unique_ptr<TPObject> made = MakeActionObject(action, false);
  auto* performer = dynamic_cast<TActionPerformAbs*>(made.get());
  if (!performer)
    throw std::runtime_error(
        ("Nieznany rodzaj akcji: " + action->GetActionTypeKey()).toStdString());
  // Released only after the cast succeeded: an object of a wrong class is still held by the
  // pointer and is freed when the throw unwinds.
  made.release();
  performer->SetSysAction(action);
  return performer;
}

// The whole run for callers that hold just the action row: make, bind, check, execute, free. The
// result of the run is not reported back.
void TActionRunner::ExecuteAction(TSysActionDst* action, TPObject* optionManager, bool refresh) {
  if (!action) return;
  std::unique_ptr<TPObject> made = MakeActionObject(action, true);
  auto* performer = dynamic_cast<TActionPerformAbs*>(made.get());
  if (!performer) {
    // The registry knows no class of its type: the user is told, as for an unknown action.
    ShowInfo(QStringLiteral("Brak akcji o ID: ") + QString::number(action->GetRowId()));
    return;
  }
  made.release();
  std::unique_ptr<TActionPerformAbs> owned(performer);
  performer->SetSysAction(action);
  // The main menu's run (a refresh asked, no window) opens a browse as a tab of the main window.
  if (auto* browse = dynamic_cast<TBrowseActionAbs*>(performer);
      browse && refresh && !optionManager)
    browse->TabFlag = 1;
  // A null or foreign object leaves the performer without a manager and therefore without target
  // rows.
  performer->SetOptionManager(dynamic_cast<TOptionManagerAbs*>(optionManager));
  performer->UseType = 1;
  performer->ExecuteWithCheckRight();
}
