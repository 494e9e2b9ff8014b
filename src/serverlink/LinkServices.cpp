/*
 * Supplies what each interface does when nothing has replaced it: the queries answer null, false
 * or empty, and only the answer dialog does real work, flattening its data into one text for the
 * modal seam. IsAdminUser asks the role service anew on each call, so no role is cached here.
 */
#include "serverlink/LinkServices.h"

#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PModal.h"

const IOrderOption* IOptionCatalog::FindOption(qint64) { return nullptr; }

bool IAdminRole::IsAdmin() { return false; }

QString IScriptLabels::ScriptUseLabel(qint64) { return QString(); }

TJsonValue* IViewerActionsFactory::CreateViewerActions() { return nullptr; }

bool ILinkUserInterface::AskToRetry(const QString&) { return false; }

QString ILinkUserInterface::ChooseSaveFileName(const QString&) { return QString(); }

QString SummarisedDetailsMessage(const QString& message, const QString& details) {
  if (details.isEmpty()) return message;
  // Cut first and escaped afterwards, so the 20 counts characters of the raw details and no HTML
  // entity is split.
  return message + QStringLiteral("<br><br><b>Szczegóły</b>: ") + details.left(20).toHtmlEscaped() +
         QStringLiteral("...");
}

void ILinkUserInterface::ShowAnswerDialog(const TAnswerDialogData& data) {
  QString message =
      data.summariseDetails ? SummarisedDetailsMessage(data.message, data.details) : data.message;
  if (!data.code.isEmpty()) message = data.code + QStringLiteral("<br>") + message;
  // Summarised details already stand in the message, so the separate argument is then empty.
  TModal::Execute(nullptr, QStringLiteral("TDBAnwerHandleDialog"), data.title,
                  AnswerHandleModalText(message, data.summariseDetails ? QString() : data.details));
}

void ILinkUserInterface::TerminateApplication() {}

bool IsAdminUser() { return Service<IAdminRole>().IsAdmin(); }
