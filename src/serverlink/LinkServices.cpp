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

void ILinkUserInterface::ShowAnswerDialog(const TAnswerDialogData& data) {
  QString message =
      data.code.isEmpty() ? data.message : data.code + QStringLiteral("<br>") + data.message;
  TModal::Execute(nullptr, QStringLiteral("TDBAnwerHandleDialog"), data.title,
                  AnswerHandleModalText(message, data.details));
}

void ILinkUserInterface::TerminateApplication() {}

bool IsAdminUser() { return Service<IAdminRole>().IsAdmin(); }
