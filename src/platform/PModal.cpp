/*
 * Routes every modal request through two process-wide slots, one for a responder and one for an
 * executor. Execute checks the thread first, then lets an installed responder answer, and only
 * without one passes the window to the executor.
 */
#include "platform/PModal.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <ostream>

#include "platform/PException.h"

namespace {
// A function-local static is constructed at first use, so a call made while other globals are
// still being initialised finds it ready. The returned reference lets SetResponder replace the
// content in place.
TModalResponder& responder() {
  static TModalResponder instance;
  return instance;
}

IModalExecutor*& executor() {
  static IModalExecutor* instance = nullptr;
  return instance;
}
}  // namespace

void TModal::CheckMainThread(const QString& caption) {
  // A modal window from a worker thread would corrupt the widget tree: refuse it loudly.
  if (QCoreApplication::instance() &&
      QThread::currentThread() != QCoreApplication::instance()->thread())
    throw PException(QStringLiteral("Okno modalne wywołane spoza wątku głównego: ") + caption);
}

TModalResult TModal::Execute(QObject* window, const QString& kind, const QString& caption,
                             const QString& text) {
  CheckMainThread(caption);
  TModalRequest request{kind, caption, text, window};
  // Tested before the window, so a request with a null window still gets an answer here and the
  // executor stays out of it.
  if (responder()) return responder()(request);
  if (!window || !executor()) return TModalResult::None;
  return executor()->Execute(window);
}

void TModal::SetResponder(TModalResponder newResponder) { responder() = std::move(newResponder); }

bool TModal::HasResponder() { return static_cast<bool>(responder()); }

void TModal::SetExecutor(IModalExecutor* newExecutor) { executor() = newExecutor; }

std::ostream& operator<<(std::ostream& aStream, TModalResult aResult) {
  switch (aResult) {
    case TModalResult::None:
      return aStream << "None";
    case TModalResult::Ok:
      return aStream << "Ok";
    case TModalResult::Cancel:
      return aStream << "Cancel";
    case TModalResult::Abort:
      return aStream << "Abort";
    case TModalResult::Retry:
      return aStream << "Retry";
    case TModalResult::Ignore:
      return aStream << "Ignore";
    case TModalResult::Yes:
      return aStream << "Yes";
    case TModalResult::No:
      return aStream << "No";
    case TModalResult::Close:
      return aStream << "Close";
    case TModalResult::Discard:
      return aStream << "Discard";
  }
  // Reached by a code outside the enumeration: ModalResultOf(100) prints "modal result 100".
  return aStream << "modal result " << ModalCode(aResult);
}
