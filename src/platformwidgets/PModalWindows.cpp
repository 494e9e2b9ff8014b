#include "platformwidgets/PModalWindows.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>

#include "platformwidgets/PPopups.h"

namespace {
std::function<void()>& ModalBeginHook() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void TDialogExecutor::SetModalBeginHook(std::function<void()> hook) {
  ModalBeginHook() = std::move(hook);
}

TModalResult TDialogExecutor::Execute(QObject* window) {
  if (ModalBeginHook() && qobject_cast<QDialog*>(window)) ModalBeginHook()();
  if (auto* menu = qobject_cast<QMenu*>(window))
    return menu->exec(menu->property(kPopupPointProperty).toPoint()) ? TModalResult::Ok
                                                                     : TModalResult::Cancel;
  auto* dialog = qobject_cast<QDialog*>(window);
  return dialog ? ModalResultOf(dialog->exec()) : TModalResult::None;
}

void TDialogExecutor::Install() {
  static TDialogExecutor executor;
  TModal::SetExecutor(&executor);
}
