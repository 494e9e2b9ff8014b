#include "platformwidgets/PModalWindows.h"

#include <QtWidgets/QDialog>

TModalResult TDialogExecutor::Execute(QObject* window) {
  auto* dialog = qobject_cast<QDialog*>(window);
  return dialog ? ModalResultOf(dialog->exec()) : TModalResult::None;
}

void TDialogExecutor::Install() {
  static TDialogExecutor executor;
  TModal::SetExecutor(&executor);
}
