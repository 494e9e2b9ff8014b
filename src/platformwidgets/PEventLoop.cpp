/*
 * Catches exceptions at the border between the program's handlers and the toolkit.
 * TPApplication::notify and GuardEventHandler both pass the current exception to
 * HandleApplicationException, which drops EAbort and gives the rest to the installed handler or
 * the default message.
 */
#include "platformwidgets/PEventLoop.h"

#include <QtGui/QKeyEvent>

#include "platformwidgets/PKeys.h"

#include "foundation/libMessages.h"
#include "platform/PException.h"

namespace {

IApplicationExceptionHandler* installedHandler = nullptr;

void ShowByDefault(const std::exception_ptr& error) {
  const QList<TExceptionLink> chain = ExceptionChain(error);
  ShowError(chain.isEmpty() ? QStringLiteral("Nieznany błąd") : chain.first().message);
}

}  // namespace

void SetApplicationExceptionHandler(IApplicationExceptionHandler* handler) {
  installedHandler = handler;
}

void HandleApplicationException(const std::exception_ptr& error) noexcept {
  try {
    try {
      // Rethrowing is how the type behind the pointer is found out; error must not be null.
      std::rethrow_exception(error);
    } catch (const EAbort&) {
      return;
    } catch (...) {}
    if (installedHandler)
      installedHandler->HandleException(error);
    else
      ShowByDefault(error);
  } catch (...) {
    // The handler itself failed: nothing is left that could report it.
  }
}

void GuardEventHandler(const std::function<void()>& body) noexcept {
  try {
    body();
  } catch (...) {
    HandleApplicationException(std::current_exception());
  }
}

TPApplication::TPApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TPApplication::notify(QObject* receiver, QEvent* event) {
  // Recorded before delivery, so that handlers of this press can already ask VirtualKeyToText what
  // it typed.
  if (event->type() == QEvent::KeyPress) TKeyboardState::Observe(*static_cast<QKeyEvent*>(event));
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleApplicationException(std::current_exception());
    // The event counts as not handled.
    return false;
  }
}
