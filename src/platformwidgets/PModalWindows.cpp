#include "platformwidgets/PModalWindows.h"

#include <QtCore/QPointer>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>

#include "platformwidgets/PPopups.h"

namespace {
std::function<void()>& ModalBeginHook() {
  static std::function<void()> hook;
  return hook;
}

// A window the user works in, not one that stands over it for a moment (a popup menu, a
// drop-down, a hint).
bool IsWorkWindow(const QWidget* window) {
  switch (window->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
      return true;
    default:
      return false;
  }
}

// The work window that held the keys last. A popup closed just before a modal window begins
// may still be the active one then: the activation its window asked back is yet to come.
QPointer<QWidget>& LastWorkWindow() {
  static QPointer<QWidget> window;
  return window;
}

void FollowActiveWorkWindow() {
  static bool following = false;
  if (following || !qApp) return;
  following = true;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* focused) {
    if (!focused) return;
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == focused && IsWorkWindow(top)) LastWorkWindow() = top;
  });
}

// Without a window manager nothing activates a window when the modal one over it closes: the X
// focus falls back to the root window and every key is lost until a click. The window the user
// worked in takes the keyboard again, and the control that had it gets it back.
class TKeyboardKeeper {
public:
  explicit TKeyboardKeeper(QObject* modal)
      : FModal(qobject_cast<QWidget*>(modal)),
        FWindow(QApplication::activeWindow()),
        FWorkWindow(LastWorkWindow()),
        FFocus(QApplication::focusWidget()) {}

  void GiveBack() const {
    QWidget* window = FWindow.data();
    // The popup that was active has closed: the window it stood over.
    if (!window || !window->isVisible()) window = FWorkWindow.data();
    if (!window || window == FModal || !window->isVisible()) return;
    // A modal window still showing (not the one the user worked in) keeps the keys.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) return;
    QWidget* focus = FFocus.data();
    // A control the window's code moved the focus to meanwhile keeps it.
    QWidget* current = window->focusWidget();
    const bool movedOn = current && current != focus && current->isVisible();
    if (!movedOn && focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
      focus->setFocus(Qt::ActiveWindowFocusReason);
    if (QApplication::activeWindow() != window) window->activateWindow();
    // The activation comes later: a modal window beginning before it (the message a save shows
    // as its edit window closes) finds no active window and gives the keys back here.
    if (IsWorkWindow(window)) LastWorkWindow() = window;
  }

private:
  QPointer<QWidget> FModal;
  QPointer<QWidget> FWindow;
  QPointer<QWidget> FWorkWindow;
  QPointer<QWidget> FFocus;
};
}  // namespace

void TDialogExecutor::SetModalBeginHook(std::function<void()> hook) {
  ModalBeginHook() = std::move(hook);
}

TModalResult TDialogExecutor::Execute(QObject* window) {
  if (ModalBeginHook() && qobject_cast<QDialog*>(window)) ModalBeginHook()();
  const TKeyboardKeeper keeper(window);
  TModalResult result = TModalResult::None;
  if (auto* menu = qobject_cast<QMenu*>(window))
    result = menu->exec(menu->property(kPopupPointProperty).toPoint()) ? TModalResult::Ok
                                                                       : TModalResult::Cancel;
  else if (auto* dialog = qobject_cast<QDialog*>(window))
    result = ModalResultOf(dialog->exec());
  else
    return TModalResult::None;
  keeper.GiveBack();
  return result;
}

void TDialogExecutor::Install() {
  static TDialogExecutor executor;
  TModal::SetExecutor(&executor);
  FollowActiveWorkWindow();
}
