/*
 * Fills answer objects while the server's JSON is being parsed and shows their outcome to the
 * user. CreateChild decides which object a member is read into, and ChildChanged copies known
 * simple members into plain fields. Objects that belong to the caller or to a unique_ptr here are
 * marked with SetDontAddToParent, so that the JSON tree does not claim them as well. The dialog
 * methods read the copied fields, so they are meaningful only once parsing is done.
 */
#include "serverlink/Answers.h"

#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "platform/PModal.h"
#include "serverlink/LinkServices.h"

// --- envelope ------------------------------------------------------------------------------

TRawAnswer::TRawAnswer(TJsonValue* answer) : FAnswer(answer) {}

// The body is made on first demand. A caller that supplied none therefore gets an answer even when
// no "data" arrived, with success still at its default of false. The envelope owns that object, so
// it must not be used after the envelope is gone.
TJsonValue* TRawAnswer::GetAnswer() {
  if (!FAnswer) {
    FOwnAnswer = PMake<TAnswer>();
    FAnswer = FOwnAnswer.get();
  }
  return FAnswer;
}

TJsonValue* TRawAnswer::CreateChild(const QString& key) {
  // The body is owned by the caller or by FOwnAnswer. Without the mark below it would also become
  // a child of the envelope and have two owners.
  if (key == QLatin1String("data")) {
    TJsonValue* answer = GetAnswer();
    answer->SetDontAddToParent(true);
    return answer;
  }
  return TJsonValue::CreateChild(key);
}

// Each member is copied as it arrives, so the fields do not depend on the order of the members in
// the envelope.
void TRawAnswer::ChildChanged(TJsonValue* child) {
  TJsonValue::ChildChanged(child);
  if (child->KeyEquals(QStringLiteral("id")))
    id = int(child->GetInteger());
  else if (child->KeyEquals(QStringLiteral("checksum")))
    checksum = child->GetString();
  else if (child->KeyEquals(QStringLiteral("systemmessagetype")))
    systemMessageType = child->GetString();
  else if (child->KeyEquals(QStringLiteral("isresponse")))
    isResponse = child->GetBoolean();
}

// --- answer body ---------------------------------------------------------------------------

TJsonValue* TAnswer::CreateChild(const QString& key) {
  // A repeated member is read into a plain value, so that the typed one stays the first.
  if (key == QLatin1String("viewer_actions") && !FViewerActions) {
    // When the service supplies no class, a plain value takes the member so that parsing can go
    // on. ApplyViewerActions recognises it later by its type.
    FViewerActions = Service<IViewerActionsFactory>().CreateViewerActions();
    if (!FViewerActions) FViewerActions = PNew<TJsonValue>();
    return FViewerActions;
  }
  if (key == QLatin1String("change_info") && !FChangeInfo) {
    FChangeInfo = PNew<TChangeInfo>();
    return FChangeInfo;
  }
  return TJsonValue::CreateChild(key);
}

// Descendants that override this have to call it first, as the classes below do, or the standard
// fields stay at their defaults.
void TAnswer::ChildChanged(TJsonValue* child) {
  TJsonValue::ChildChanged(child);
  if (child->KeyEquals(QStringLiteral("success")))
    success = child->GetBoolean();
  else if (child->KeyEquals(QStringLiteral("msg")))
    msg = child->GetString();
  else if (child->KeyEquals(QStringLiteral("msg_code")))
    msg_code = child->GetString();
  else if (child->KeyEquals(QStringLiteral("msg_err_details")))
    msg_err_details = child->GetString();
  else if (child->KeyEquals(QStringLiteral("msg_title")))
    msg_title = child->GetString();
  else if (child->KeyEquals(QStringLiteral("user_error")))
    user_error = child->GetBoolean();
}

QString TAnswer::GetErrorText() const {
  return msg.isEmpty() ? QStringLiteral("Operacja zakończona niepowodzeniem.") : msg;
}

QString TAnswer::GetTitle() const {
  return msg_title.isEmpty() ? QStringLiteral("Informacja") : msg_title;
}

// A message of "0" counts as none on success. GetErrorText makes no such exception and would
// return "0" as it is.
QString TAnswer::GetSuccessText() const {
  return (msg.isEmpty() || msg == QLatin1String("0"))
             ? QStringLiteral("Operacja zakończona sukcesem.")
             : msg;
}

// A user error without a message of its own must not read as a success.
void TAnswer::ShowMessage() { ShowInfo(success ? GetSuccessText() : GetErrorText()); }

void TAnswer::ShowError() {
  try {
    TAnswerDialogData data;
    data.title = GetTitle();
    data.code = msg_code;
    // Each pair of carriage return and line feed becomes a break tag for the dialog, while a lone
    // line feed stays. The replacement works on a returned copy, so msg keeps its own text.
    data.message = GetErrorText().replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    // The dialog decides how much of the details the user sees.
    data.details = msg_err_details;
    data.summariseDetails = !IsAdminUser();
    Service<ILinkUserInterface>().ShowAnswerDialog(data);
  } catch (...) {
    // The dialog is the last word on a failed request; its own failure must not hide the caller.
  }
}

// Always shows something: a success without a message gets the standard success text.
void TAnswer::ShowResult() {
  if (success)
    ShowMessage();
  else
    ShowError();
}

// ShowMessage suits a user error because success is false at this point, so it picks the error
// text but shows it as information.
void TAnswer::ReportFailure() {
  if (success) return;
  if (user_error)
    ShowMessage();
  else
    ShowError();
}

void TAnswer::ApplyViewerActions() {
  if (!FViewerActions || FViewerActions->IsEmpty()) return;
  // The cast fails for the plain value that CreateChild puts in when no action class is available.
  // Empty actions have already returned above, so the exception is raised only when there was
  // something to carry out.
  auto* actions = dynamic_cast<TViewerActionsAbs*>(FViewerActions);
  if (!actions)
    throw PException(QStringLiteral("Brak obsługi akcji przeglądarki (viewer_actions)."));
  actions->Execute();
}

// Unlike ReportFailure, this sends a user error to the error dialog too. A success with the
// message "0" is not empty, so it is shown, as the standard success text.
void ShowAnswerResult(TAnswer* answer) {
  if (!answer) return;
  if (!answer->success)
    answer->ShowError();
  else if (!answer->msg.isEmpty())
    answer->ShowMessage();
}

// --- descendants ---------------------------------------------------------------------------

void TDBAnswer::ChildChanged(TJsonValue* child) {
  TAnswer::ChildChanged(child);
  // This is the "id" inside the answer body, read as 64 bits, and not the envelope's "id", which
  // is kept as an int.
  if (child->KeyEquals(QStringLiteral("id"))) rowId = child->GetInt64();
}

// The first member of each name is remembered through the assignment in the return. A repeated one
// falls through to the base class and leaves the remembered pointer alone.
TJsonValue* TExtDataAnswer::CreateChild(const QString& key) {
  if (key == QLatin1String("tables") && !FTables) return FTables = PNew<TJsonValue>();
  if (key == QLatin1String("rows") && !FRows) return FRows = PNew<TJsonValue>();
  if (key == QLatin1String("lock_info") && !FLockInfo) return FLockInfo = PNew<TJsonValue>();
  return TAnswer::CreateChild(key);
}

void TExtDataAnswer::ChildChanged(TJsonValue* child) {
  TAnswer::ChildChanged(child);
  if (child->KeyEquals(QStringLiteral("rows_count"))) rowsCount = int(child->GetInteger());
}

// Falls back to the member "rows" inside "rows" of the first table and keeps the pointer for later
// calls. Call it after parsing: once FRows is set this way, a "rows" member that arrives later
// would be read as an ordinary value.
TJsonValue* TExtDataAnswer::GetRows() {
  if (!FRows && FTables) {
    TJsonValue* first = FTables->GetItem(0);
    TJsonValue* tableRows = first ? first->FindChild(QStringLiteral("rows")) : nullptr;
    FRows = tableRows ? tableRows->FindChild(QStringLiteral("rows")) : nullptr;
  }
  return FRows;
}

TJsonValue* TEditScriptAnswer::CreateChild(const QString& key) {
  if (key == QLatin1String("edit_row")) {
    // The row is made once, so a repeated "edit_row" is read into the same object. FEditedRow owns
    // it, which is why it is kept out of the tree.
    if (!FEditedRow) FEditedRow = PMake<TEditedRow>();
    FEditedRow->SetDontAddToParent(true);
    return FEditedRow.get();
  }
  return TAnswer::CreateChild(key);
}

void TEditScriptAnswer::ChildChanged(TJsonValue* child) {
  TAnswer::ChildChanged(child);
  if (child->KeyEquals(QStringLiteral("result"))) result = child->GetString();
}

// Null when no "edit_row" arrived, as well as when the row has no such member.
TJsonValue* TEditScriptAnswer::GetResultValue() const {
  return FEditedRow ? FEditedRow->FindChild(QStringLiteral("_result")) : nullptr;
}

TJsonValue* TDefinitionScriptAnswer::CreateChild(const QString& key) {
  // Without a target the member is read as an ordinary child. The target stays the property of the
  // caller and has to live until parsing ends.
  if (key == QLatin1String("result") && FTarget) {
    FTarget->SetDontAddToParent(true);
    return FTarget;
  }
  return TAnswer::CreateChild(key);
}

// The target is only borrowed, so it must outlive the parsing, while the returned wrapper can be
// dropped afterwards without touching the rows.
std::unique_ptr<TSelectAnswer> TSelectAnswer::CreateFor(TJsonValue* target) {
  std::unique_ptr<TSelectAnswer> answer = PMake<TSelectAnswer>();
  answer->FTarget = target;
  return answer;
}

TJsonValue* TSelectAnswer::CreateChild(const QString& key) {
  if (key == QLatin1String("rows") && FTarget) {
    FTarget->SetDontAddToParent(true);
    return FTarget;
  }
  // Everything else, the column list included, is read and dropped with the wrapper.
  return TJsonValue::CreateChild(key);
}

// --- row changes ---------------------------------------------------------------------------

void TRowChange::ChildChanged(TJsonValue* child) {
  TJsonValue::ChildChanged(child);
  if (child->KeyEquals(QStringLiteral("id_row")))
    id_row = child->GetInt64();
  else if (child->KeyEquals(QStringLiteral("change_type")))
    change_type = int(child->GetInteger());
}

// The key is not used, since each element becomes a TRowChange. GetChange relies on that type for
// its cast.
TJsonValue* TRowChangeArray::CreateChild(const QString& key) { return PNew<TRowChange>(); }

TRowChange* TRowChangeArray::GetChange(int index) const {
  return dynamic_cast<TRowChange*>(GetItem(index));
}

// Here too the key does not affect the type: each option id gets an array of changes, which
// GetChanges later finds by that same text.
TJsonValue* TChangeInfo::CreateChild(const QString& key) { return PNew<TRowChangeArray>(); }

TRowChangeArray* TChangeInfo::GetChanges(const QString& optionId) const {
  return dynamic_cast<TRowChangeArray*>(FindChild(optionId));
}
