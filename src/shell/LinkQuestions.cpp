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
  dialog->SetMessageHtml(data.code.isEmpty() ? data.message
                                             : data.code + QStringLiteral("<br>") + data.message);
  dialog->SetDetailsText(data.details);
  dialog->Execute();
}

void TShellLinkUserInterface::TerminateApplication() {
  if (QCoreApplication::instance()) QCoreApplication::quit();
}
