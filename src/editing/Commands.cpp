/*
 * Carries a server command from the user's action to the refreshed window. TCommandAction::Execute
 * fills a TCommand with its action row, definition and window context, and Run then goes through
 * Execute to SendCommand, which composes the payload and work context, sends them and waits. The
 * payload has to be composed before the work context, because a form asked for its parameters also
 * leaves the extra context that is merged there. Execute applies the answer's row changes and
 * viewer actions, and Run shows the outcome. A cancel in any prompt travels as
 * TCommandCancelException and ends as a null answer.
 */
#include "editing/Commands.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "datamodel/WorkContext.h"
#include "editing/EditBuffer.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// Command types as the definition's mapper numbers them.
constexpr quint8 SelectedRowsCommand = 1;  // 47
constexpr quint8 WindowCommand = 2;        // 52
constexpr quint8 FormCommand = 4;          // 408

// More changed rows than this refresh the whole window.
constexpr int MaxRowsReadAgain = 100;

bool commandRunning = false;

// Takes off one outer pair of braces so the members can be joined into another object: {"a":1}
// gives "a":1, and {} gives an empty string. Text without both braces comes back only trimmed.
QString StripBraces(const QString& json) {
  const QString text = json.trimmed();
  if (text.startsWith(u'{') && text.endsWith(u'}')) return text.mid(1, text.size() - 2);
  return text;
}

// The request answered by whoever answers the modal seam.
TModalResult AskThroughSeam(TCommandFormRequest& request, const QString& caption,
                            const QString& text = QString()) {
  TModal::CheckMainThread(caption);
  return TModal::Execute(&request, QStringLiteral("TStandardFormEdit"), caption, text);
}

// Throws instead of returning nullptr, so callers use the link untested. SendCommand does not take
// this exception for a cancel; it reaches the caller of Run.
TPortSender* MainLink() {
  TPortSender* link = GetMainPortSender();
  if (!link) throw PException(QStringLiteral("Brak połączenia z serwerem."));
  return link;
}

}  // namespace

// --- the modal windows -------------------------------------------------------------------------

TCommandFormRequest::~TCommandFormRequest() = default;

// The request lives on this stack frame, so the form data is moved out before it goes. An Ok with
// no data filled in also gives nullptr, which GetParams treats as a cancel.
std::unique_ptr<TJsonValue> ICommandForms::AskForFormData(qint64 editFormId, ICommandWindow*) {
  TCommandFormRequest request;
  request.EditFormId = editFormId;
  if (AskThroughSeam(request, QStringLiteral("Formularz polecenia")) != TModalResult::Ok)
    return nullptr;
  return std::move(request.FormData);
}

// The buffer is only lent: the values are edited in place, and the caller reads them from the same
// buffer after Ok.
TModalResult ICommandForms::AskForParameters(TDataEditManager* buffer, ICommandWindow*) {
  TCommandFormRequest request;
  request.Buffer = buffer;
  return AskThroughSeam(request, QStringLiteral("Podaj parametry polecenia"),
                        QStringLiteral("Podaj parametry"));
}

// An Ok without files gives the same empty list as a cancel, and SendFiles treats both as a
// cancel.
QStringList ICommandForms::ChooseFiles(bool several) {
  TCommandFormRequest request;
  request.SeveralFiles = several;
  TModal::CheckMainThread(QStringLiteral("Otwórz"));
  if (TModal::Execute(&request, QStringLiteral("TOpenDialog"), QStringLiteral("Otwórz"),
                      QStringLiteral("*.*")) != TModalResult::Ok)
    return {};
  return request.Files;
}

// --- TCommandAbs -------------------------------------------------------------------------------

TCommandAbs::TCommandAbs() = default;
TCommandAbs::~TCommandAbs() = default;

// Takes ownership. Whether the value has a key decides how GetWorkContext merges it, and
// TCommand::GetParams replaces it when an edit form is asked.
void TCommandAbs::SetExtraWorkContext(std::unique_ptr<TJsonValue> context) {
  FExtraWorkContext = std::move(context);
}

// Rows are turned into ids and JSON at once and their pointers are not kept, so later changes to
// the rows do not reach the request. The window is kept unowned and must outlive the command's
// run. Without a window the option id keeps its earlier value, -1 at first.
void TCommandAbs::SetContext(ICommandWindow* window, const QList<TTableRowDstAbs*>* rows) {
  FWindow = window;
  if (window) FOptionId = window->OptionId();
  FRowIds.clear();
  FRowsJson.clear();
  if (!rows) return;
  for (TTableRowDstAbs* row : *rows) FRowIds.append(row->GetRowId());
  FRowsJson = RowsToJson(*rows);
}

// An empty list gives an empty string rather than [], which makes GetPayload leave out "_sys_row".
QString TCommandAbs::RowsToJson(const QList<TTableRowDstAbs*>& rows) {
  if (rows.isEmpty()) return QString();
  QString items;
  for (TTableRowDstAbs* row : rows)
    TJsonValue::AppendCommaItem(items, row->GetJsonWithBefore(true, false));
  return u'[' + items + u']';
}

// Option 12 with rows 3 and 5 gives "_sys_id_option":12, "_sys_id_row":[3,5]. Without an option
// (-1) the row ids are left out as well, even when there are some.
QString TCommandAbs::GetIdJson() const {
  if (FOptionId == -1) return QString();
  QString text = QStringLiteral("\"_sys_id_option\":") + QString::number(FOptionId);
  if (FRowIds.isEmpty()) return text;
  QStringList ids;
  for (qint64 id : FRowIds) ids.append(QString::number(id));
  return text + QStringLiteral(", \"_sys_id_row\":[") + ids.join(u',') + u']';
}

// GetParams may open a window and throw the cancel from here, before anything has been sent. An
// empty payload is returned as an empty string, not as {}.
QString TCommandAbs::GetPayload() {
  QString payload = GetIdJson();
  TJsonValue::AppendCommaItem(payload, GetParams());
  const QString viewData = GetViewData();
  if (!viewData.isEmpty())
    TJsonValue::AppendCommaItem(payload, QStringLiteral("\"_view_data\" :") + viewData);
  if (!FRowsJson.isEmpty())
    TJsonValue::AppendCommaItem(payload, QStringLiteral("\"_sys_row\" :") + FRowsJson);
  return payload.isEmpty() ? QString() : u'{' + payload + u'}';
}

// The definition can suppress the context altogether. With a window, the extra context is added to
// the window's own JSON as clones, so the command still owns its copy; if the window yields no
// JSON, the result is empty even when an extra context is set.
QString TCommandAbs::GetWorkContext() {
  if (FDefinition && FDefinition->DontSendWorkContext()) return QString();
  IContextWindow* window = FWindow ? FWindow->ContextWindow() : nullptr;
  if (window) {
    std::unique_ptr<TWorkContext> context = TWorkContext::CreateFor(window);
    TJsonValue* node = context ? context->GetContextJson() : nullptr;
    if (!node) return QString();
    if (FExtraWorkContext) {
      // A form's result has no key of its own: its members join the context.
      if (!FExtraWorkContext->GetKey().isEmpty())
        node->AddChild(FExtraWorkContext->Clone().release());
      else
        for (int i = 0; i < FExtraWorkContext->Count(); ++i)
          node->AddChild(FExtraWorkContext->GetItem(i)->Clone().release());
    }
    return node->GetJson();
  }
  if (!FExtraWorkContext) return QString();
  // Without a key the extra context is already the object to send; with one it is a single pair
  // that needs braces around it.
  if (FExtraWorkContext->GetKey().isEmpty()) return FExtraWorkContext->GetJson();
  return u'{' + FExtraWorkContext->GetPairJson() + u'}';
}

void TCommandAbs::RaiseCancel() { throw TCommandCancelException(); }

void TCommandAbs::ClearSelection() {
  if (FWindow) FWindow->ClearSelection();
}

// Only the cancel exception becomes false. Other exceptions, such as a missing link, pass through
// to the caller.
bool TCommandAbs::SendCommand(TAnswer& answer) {
  try {
    // Keep this order: GetPayload can store a form's result in FExtraWorkContext, which
    // GetWorkContext reads next. Both run before the wait scope starts, so parameter prompts open
    // outside it.
    const QString payload = GetPayload();
    const QString workContext = GetWorkContext();
    TWaitScope wait;
    if (FDefinition && FDefinition->GetHowManyFiles() != THowManyFiles::hmfNone) {
      SendFiles(answer, workContext, payload);
      return true;
    }
    // A local command falls back to the main link when there is no local service link.
    TPortSender* link =
        FDefinition && FDefinition->IsLocalRun() ? GetLocalServicePortSender() : MainLink();
    if (!link) link = MainLink();
    link->SendOrderAndWait(
        TCommandOrder::CreateFor(GetCommandName(), QString(), workContext, payload, GetCommandId()),
        &answer, true);
  } catch (const TCommandCancelException&) {
    return false;
  }
  return true;
}

void TCommandAbs::SendFiles(TAnswer& answer, const QString& workContext, const QString& payload) {
  const bool several = FDefinition->GetHowManyFiles() == THowManyFiles::hmfSeveral;
  QStringList files;
  {
    // The file dialog opens inside SendCommand's wait scope, so the wait is lifted for its
    // duration. The saved depth is restored on the exception path too, which keeps that scope
    // balanced.
    const int depth = SuspendWait();
    try {
      files = Service<ICommandForms>().ChooseFiles(several);
    } catch (...) {
      ResumeWait(depth);
      throw;
    }
    ResumeWait(depth);
  }
  // Thrown inside SendCommand's try block, so choosing nothing ends as a cancelled command.
  if (files.isEmpty()) RaiseCancel();
  TPortSender* link = GetBackgroundPortSender();
  if (!link) throw PException(QStringLiteral("Brak połączenia z serwerem."));
  bool allDone = true;
  // Every file but the last is answered apart: its row changes apply and its failure shows.
  for (int i = 0; i + 1 < files.size(); ++i) {
    TAnswer own;
    link->SendOrderAndWait(
        TCommandOrder::CreateFor(GetCommandName(), files[i], workContext, payload, GetCommandId()),
        &own, true);
    // Done here because Execute handles only the answer passed in, and that one belongs to the
    // last file. With a single file this loop does not run.
    HandleAnswer(&own);
    own.ApplyViewerActions();
    if (!own.success) {
      allDone = false;
      own.ReportFailure();
    }
  }
  link->SendOrderAndWait(TCommandOrder::CreateFor(GetCommandName(), files.last(), workContext,
                                                  payload, GetCommandId()),
                         &answer, true);
  // If the second of three files fails and the third succeeds, the last answer is turned into a
  // failure, so Run reports it and keeps the selection. If the last file failed itself, its own
  // message stays.
  if (!allDone && answer.success) {
    answer.success = false;
    answer.user_error = true;
    answer.msg = QStringLiteral("Nie wszystkie pliki zostały przetworzone.");
  }
}

// A cancel returns before the component update begins. After that, Begin and End stay paired even
// when handling throws. Unsuccessful answers have their row changes applied as well; showing the
// outcome is left to Run.
std::unique_ptr<TAnswer> TCommandAbs::Execute() {
  auto answer = std::make_unique<TAnswer>();
  if (!SendCommand(*answer)) return nullptr;
  if (FWindow) FWindow->BeginComponentUpdate();
  try {
    HandleAnswer(answer.get());
    answer->ApplyViewerActions();
  } catch (...) {
    if (FWindow) FWindow->EndComponentUpdate();
    throw;
  }
  if (FWindow) FWindow->EndComponentUpdate();
  return answer;
}

// Appends to both lists without clearing them and keeps duplicates. The loop ends at the first
// null change; other change types are passed over.
void TCommandAbs::SplitRowChanges(TRowChangeArray* changes, QList<qint64>& refresh,
                                  QList<qint64>& deleted) {
  if (!changes) return;
  for (int i = 0; TRowChange* change = changes->GetChange(i); ++i) {
    if (change->id_row == 0) continue;
    if (change->change_type == 275 || change->change_type == 276)
      refresh.append(change->id_row);
    else if (change->change_type == 277)
      deleted.append(change->id_row);
  }
}

// Each member's key is the option id its rows belong to. A member that is not a row change array
// casts to nullptr, leaves both lists empty and so changes nothing.
void TCommandAbs::HandleAnswer(TAnswer* answer) {
  TChangeInfo* info = answer ? answer->GetChangeInfo() : nullptr;
  if (!FRefreshAfterAnswer || !info) return;
  for (int i = 0; i < info->Count(); ++i) {
    TJsonValue* member = info->GetItem(i);
    QList<qint64> refresh, deleted;
    SplitRowChanges(dynamic_cast<TRowChangeArray*>(member), refresh, deleted);
    const qint64 optionId = member->GetKey().toLongLong();
    if (!refresh.isEmpty()) TCacheLayoutTable::RefreshRows(refresh, 7, nullptr, optionId);
    if (!deleted.isEmpty()) TCacheLayoutTable::ForgetDeletedRows(deleted);
  }
}

// --- TCommand ----------------------------------------------------------------------------------

TCommand::TCommand() = default;
TCommand::~TCommand() = default;

QString TCommand::GetCommandName() { return FDefinition ? FDefinition->GetName() : QString(); }

qint64 TCommand::GetCommandId() { return FDefinition ? FDefinition->GetRowId() : 0; }

// False means cancelled or failed; GetAnswer tells them apart, being nullptr after a cancel. The
// selection is cleared only on success, and not when the definition leaves rows checked.
bool TCommand::Run() {
  FAnswer = Execute();
  if (!FAnswer) return false;
  if (FAnswer->success) {
    if (!FDefinition || !FDefinition->LeavesChecked()) ClearSelection();
    if (FDefinition && FDefinition->ShowsSuccessResult()) FAnswer->ShowResult();
  } else {
    FAnswer->ReportFailure();
  }
  return FAnswer->success;
}

// An edit form on the action row takes precedence over the definition's parameter fields, which
// are then not asked for.
QString TCommand::GetParams() {
  const qint64 editFormId = FActionRow ? FActionRow->GetEditFormId() : 0;
  if (editFormId != 0) {
    ICommandWindow* window = FWindow;
    if (FWindow && FDefinition && FDefinition->GetCommandType() == FormCommand)
      window = FWindow->ParentWindow();
    std::unique_ptr<TJsonValue> result =
        Service<ICommandForms>().AskForFormData(editFormId, window);
    if (!result) RaiseCancel();
    // The form's values stand under "form_edit_data", or at the top.
    TJsonValue* form = result->FindChild(QStringLiteral("form_edit_data"));
    TJsonValue* edited = (form ? form : result.get())->FindChild(QStringLiteral("edited_data"));
    // A result without "edited_data" gives no parameters, but the command is still sent.
    const QString params = edited ? StripBraces(edited->GetJson()) : QString();
    // The whole form result, not just the edited values, goes on to GetWorkContext and replaces
    // any extra context set earlier.
    FExtraWorkContext = std::move(result);
    return params;
  }
  if (FDefinition && FDefinition->GetParamFields() && !FDefinition->GetParamFields()->IsEmpty())
    return AskForParameters();
  return QString();
}

namespace {

// The remembered "user_params" of the command's settings row, under "command" or at the top.
TJsonValue* RememberedParams(TJsonValue* settings) {
  // A "command" object without "user_params" does not end the search; the top level is tried next.
  if (TJsonValue* command = settings->FindChild(QStringLiteral("command")))
    if (TJsonValue* params = command->FindChild(QStringLiteral("user_params"))) return params;
  return settings->FindChild(QStringLiteral("user_params"));
}

}  // namespace

// Values are layered: defaults first, then those remembered for this command, then what the user
// enters.
QString TCommand::AskForParameters() {
  // Declared before the buffer, which points to it, so that it is destroyed after the buffer.
  TDataDefinitionList definitions;
  for (TFieldDstAbs* field : *FDefinition->GetParamFields()) {
    TDataDefinition* definition = field->GetFieldDefinition();
    // Fields without a definition, and those whose domain is of the dkId kind, are not offered to
    // the user.
    if (!definition || (definition->Domain && definition->Domain->HasKind(dkId))) continue;
    definitions.AddDefinition(definition->CopyTo());
  }
  TDataEditManager buffer;
  buffer.Definitions = &definitions;
  buffer.InitValues(true, false);
  buffer.ApplyDefaults();
  const bool remember = FDefinition->UsesParamSettings();
  std::unique_ptr<TUserConfig> config;
  if (remember) {
    config = std::make_unique<TUserConfig>();
    TTableRowDstAbs* row =
        config->GetCommandSettings(FDefinition->GetWorkStationType(), GetCommandId());
    const QString stored = TUserConfig::GetValueText(row);
    TJsonValue settings;
    // Stripping and adding braces lets settings stored with or without them parse alike. Text that
    // does not parse is ignored and the defaults stand.
    if (!stored.isEmpty() && TJsonParser::Parse(u'{' + StripBraces(stored) + u'}', &settings)) {
      if (TJsonValue* params = RememberedParams(&settings)) {
        for (int i = 0; i < params->Count(); ++i) {
          TJsonValue* member = params->GetItem(i);
          // A remembered name that matches no current parameter is skipped, so old settings
          // survive a change of the fields.
          if (TDataDstAbs* value = buffer.GetValueByName(member->GetKey()))
            value->SetText(member->GetText());
        }
      }
    }
  }
  ICommandWindow* window = FWindow;
  if (FWindow && FDefinition->GetCommandType() == FormCommand) window = FWindow->ParentWindow();
  // A cancel leaves here before the settings are written, so the remembered values stay as they
  // were.
  if (Service<ICommandForms>().AskForParameters(&buffer, window) != TModalResult::Ok) RaiseCancel();
  const QString params = buffer.GetValues()->GetMembersText(false, false);
  if (remember) {
    std::unique_ptr<TJsonValue> edited(buffer.GetValues()->GetEditedDataJson());
    edited->SetKey(QStringLiteral("user_params"));
    // Written under "command", where RememberedParams looks first. This happens before the request
    // is sent, so the values are remembered even if the command then fails.
    config->SetCommandSettings(QStringLiteral("\"command\":{") + edited->GetPairJson() + u'}',
                               FDefinition->GetWorkStationType(), GetCommandId());
  }
  return params;
}

// --- named commands ----------------------------------------------------------------------------

bool TNamedCommandAbs::Run() {
  // Shows the answer whether it succeeded or not, and frees it on return; the window's selection
  // is left alone.
  std::unique_ptr<TAnswer> answer = Execute();
  if (!answer) return false;
  answer->ShowResult();
  return answer->success;
}

// --- the command action ------------------------------------------------------------------------

bool TCommandAction::IsCommandRunning() { return commandRunning; }

// Saves the previous state so that runs can nest: when an inner one ends, the flag goes back to
// true and the outer command still counts as running.
TCommandAction::TRunning::TRunning() : FWas(commandRunning) { commandRunning = true; }

TCommandAction::TRunning::~TRunning() { commandRunning = FWas; }

bool TCommandAction::Execute(TSysActionDst* action, ICommandWindow* window,
                             const QList<TTableRowDstAbs*>& rows) {
  // Comes first so that the flag also covers the prompts and the refresh, and is restored on each
  // return or exception.
  TRunning running;
  TCommand command;
  command.SetActionRow(action);
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (action && descriptor)
    command.SetDefinition(descriptor->GetSysCommand(action->GetCommandId()));
  TSysCommandDst* definition = command.GetDefinition();
  const quint8 type = definition ? definition->GetCommandType() : 0;
  if (window) {
    QList<TTableRowDstAbs*> taken = rows;
    switch (type) {
      case SelectedRowsCommand:
        // The whole grid stands in for the rows only when the definition sends all rows and
        // nothing is selected.
        if (definition->SendsAllRow() && !window->HasSelection()) taken = window->AllGridRows();
        command.SetContext(window, &taken);
        break;
      case WindowCommand:
        command.SetContext(window, nullptr);
        break;
      case FormCommand:
        command.SetContext(window, &taken);
        break;
      default:
        break;
    }
    // Returns before anything is sent, and skips the refresh as well.
    if (type == FormCommand && !window->CheckPendingRow()) return false;
  }
  const bool result = command.Run();
  // Reached after a failure or a cancel too, since the result is not tested here.
  RefreshAfterCommand(command, window);
  return result;
}

void TCommandAction::RefreshAfterCommand(TCommandAbs& command, ICommandWindow* window) {
  TSysCommandDst* definition = command.GetDefinition();
  if (!definition || !window) return;
  switch (definition->GetRefreshType()) {
    case TRefreshType::rtRows: {
      const QList<qint64>& ids = command.GetRowIds();
      // 100 ids are still re-read one set at a time through the cache; 101 refresh the whole
      // window. With no ids only the notification below remains.
      if (ids.size() > MaxRowsReadAgain) {
        window->FullRefresh();
      } else if (!ids.isEmpty()) {
        std::unique_ptr<TWorkContext> context = TWorkContext::CreateFor(window->ContextWindow());
        if (context) context->AddIdCondition(ids, 0);
        TCacheLayoutTable::RefreshRows(ids, 8, context.get(), window->OptionId());
      }
      window->NotifyActRowChanged();
      break;
    }
    case TRefreshType::rtWindow:
      window->FullRefresh();
      break;
    case TRefreshType::rtHostForm:
      if (!window->RefreshHostForm()) window->FullRefresh();
      break;
    default:
      break;
  }
}

// With no window set, the option id stays -1 and the payload carries no option or row ids. Without
// an action row no edit form is asked for, though parameter fields still can be. IsCommandRunning
// is not affected by this path.
bool ExecuteCommandById(bool show, qint64 actionId, qint64 commandId) {
  TCommand command;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (descriptor) {
    if (actionId > 0) command.SetActionRow(descriptor->GetSysAction(actionId));
    command.SetDefinition(descriptor->GetSysCommand(commandId));
  }
  const bool result = command.Run();
  // Run has shown a failure, and the success message when the definition asks for it.
  TAnswer* answer = command.GetAnswer();
  const bool shown = command.GetDefinition() && command.GetDefinition()->ShowsSuccessResult();
  // Skipped when the definition shows its own success, because Run has then shown it already.
  // After a cancel the answer is nullptr and nothing is shown.
  if (show && !shown && answer && answer->success) answer->ShowResult();
  return result;
}
