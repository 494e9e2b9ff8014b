#include "shell/LinkQuestions.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QFileDialog>

#include "foundation/libMessages.h"
#include "platform/PModal.h"
#include "shell/FormDialogs.h"

bool TShellLinkUserInterface::AskToRetry(const QString& question) { return AskQuestion(question); }

QString TShellLinkUserInterface::ChooseSaveFileName(const QString& proposedName) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(proposedName);
  // An accepted file dialog answers 1, which is Ok.
  if (TModal::Execute(&dialog, QStringLiteral("QFileDialog"), QString(), proposedName) !=
      TModalResult::Ok)
    return QString();
  return dialog.selectedFiles().value(0);
}

void TShellLinkUserInterface::ShowAnswerDialog(const TAnswerDialogData& data) {
  std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetTitle(data.title);
  dialog->SetMessageCode(data.code);
  dialog->SetMessageHtml(data.message);
  if (data.summariseDetails)
    dialog->SetDetailsSummary(data.details);
  else
    dialog->SetDetailsText(data.details);
  dialog->Execute();
}

namespace {
bool GTerminated = false;
}  // namespace

void TShellLinkUserInterface::TerminateApplication() {
  GTerminated = true;
  if (QCoreApplication::instance()) QCoreApplication::quit();
}

bool TShellLinkUserInterface::IsTerminated() { return GTerminated; }

void TShellLinkUserInterface::ResetTerminated() { GTerminated = false; }
