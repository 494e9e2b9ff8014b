#include "shell/LinkQuestions.h"

#include <QtWidgets/QFileDialog>

#include "platform/PModal.h"
#include "serverlink/LinkHooks.h"

QString AskSaveFileNameWindow(const QString& aProposedName) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(aProposedName);
  int result = TModal::Execute(&dialog, QStringLiteral("QFileDialog"), QString(), aProposedName);
  if (result != QDialog::Accepted) return QString();
  return dialog.selectedFiles().value(0);
}

void RegisterLinkQuestions() { ServerLinkHooks().askSaveFileName = AskSaveFileNameWindow; }
