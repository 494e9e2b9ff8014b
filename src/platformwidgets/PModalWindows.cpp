#include "platformwidgets/PModalWindows.h"

#include <QtWidgets/QDialog>

int TDialogExecutor::Execute(QObject* window) {
  auto* dialog = qobject_cast<QDialog*>(window);
  return dialog ? dialog->exec() : mrNone;
}

void TDialogExecutor::Install() {
  static TDialogExecutor executor;
  TModal::SetExecutor(&executor);
}
