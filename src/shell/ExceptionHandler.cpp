/*
 * Turns an uncaught exception into an error dialog. HandleException first drops what IsIgnored
 * recognises, then fills the dialog with a title and a short text, both chosen by whether a socket
 * error is anywhere in the chain, and with a details text for the report. The chain is read in two
 * ways: AnyInChain tests the exception objects by type, while ChainOf supplies their messages and
 * stack texts.
 */
#include "shell/ExceptionHandler.h"

#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "platform/PException.h"
#include "platform/PTcpClient.h"
#include "shell/FormDialogs.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");

// A failure while reading the chain gives an empty list, so the callers need no try of their own.
QList<TExceptionLink> ChainOf(const std::exception_ptr& error) {
  try {
    return ExceptionChain(error);
  } catch (...) {
    return {};
  }
}

// Walks the exception and those it wraps, outermost first, until the test holds.
template <class TTest>
bool AnyInChain(std::exception_ptr error, TTest test) {
  while (error) {
    // Stays null when nothing is nested, which ends the loop. It is declared outside the try so
    // that the wrapped exception outlives the catch block.
    std::exception_ptr inner;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      if (test(&e)) return true;
      try {
        std::rethrow_if_nested(e);
      } catch (...) {
        inner = std::current_exception();
      }
    } catch (...) {
      // What is no std::exception can be neither tested nor unwrapped, so the walk ends here.
      return false;
    }
    error = inner;
  }
  return false;
}
}  // namespace

bool IsConnectionLost(const std::exception_ptr& error) {
  return AnyInChain(error, [](const std::exception* e) {
    return dynamic_cast<const ESocketError*>(e) != nullptr;
  });
}

QString GetExceptionTitle(const std::exception_ptr& error) {
  return IsConnectionLost(error) ? QStringLiteral("Utracono połączenie")
                                 : QStringLiteral("Nastąpił nieoczekiwany błąd aplikacji");
}

QString GetExceptionUserText(const std::exception_ptr& error) {
  if (IsConnectionLost(error))
    return QStringLiteral("Utracono połączenie z usługą.") + CRLF +
           QStringLiteral("Należy sprawdzić połączenie z siecią oraz ponownie uruchomić program.");
  return QStringLiteral("Wystąpił nieoczekiwany błąd") + CRLF +
         QStringLiteral("Prosimy o wysłanie zgłoszenia za pomocą przycisku wyślij.");
}

QString GetExceptionChainText(const std::exception_ptr& error) {
  QString text;
  for (const TExceptionLink& link : ChainOf(error)) {
    if (!text.isEmpty()) text += CRLF;
    text += link.message;
    // A message ending in a letter gets a full stop; one ending in "!" (0x21, below 0x2E) or
    // already in a full stop stays as it is.
    if (!text.isEmpty() && text.back().unicode() > u'.') text += u'.';
    if (!link.stackTrace.isEmpty()) {
      if (!text.isEmpty()) text += CRLF;
      text += link.stackTrace + CRLF;
    }
  }
  return text;
}

QString GetExceptionDetailsText(const std::exception_ptr& error) {
  const QString gap = CRLF + CRLF;
  return GetExceptionChainText(error) + gap +
         QStringLiteral("Ostatnia komunikacja z bazą danych:") + gap +
         Service<IMainLinkState>().LastExchangeText() + gap +
         (GetConfigJSON() ? GetBuildText() : QString());
}

bool TApplicationExceptionHandler::IsIgnored(const std::exception_ptr& error) {
  try {
    // Rethrowing lets EAbort and its subclasses be caught by type; other errors go on to the tests
    // by class name and text.
    std::rethrow_exception(error);
  } catch (const EAbort&) {
    return true;
  } catch (...) {}
  const QList<TExceptionLink> chain = ChainOf(error);
  if (chain.isEmpty()) return false;
  const TExceptionLink& outer = chain.first();
  return outer.className == QLatin1String("InitializationAbortedException") ||
         outer.message.contains(QLatin1String("ntdll.dll"), Qt::CaseInsensitive);
}

void TApplicationExceptionHandler::HandleException(const std::exception_ptr& error) {
  if (FShowing || IsIgnored(error)) return;
  FShowing = true;
  try {
    std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
    dialog->Prepare();
    dialog->SetTitle(GetExceptionTitle(error));
    dialog->SetMessageHtml(GetExceptionUserText(error));
    dialog->SetDetailsText(GetExceptionDetailsText(error));
    dialog->Execute();
  } catch (...) {
    // The handler is the last word on an error; its own failure is dropped.
  }
  // Reached after a failed dialog too, since the catch above swallows the failure; a flag left set
  // would silence every later error.
  FShowing = false;
}
