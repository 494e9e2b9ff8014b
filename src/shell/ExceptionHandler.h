#pragma once
// The application's exception handler: what no operation caught shows in the error dialog with
// a short text for the user, the whole message chain with its stack texts, the main link's last
// exchange (the password masked) and the build text, so that it can be reported. Silent aborts
// and aborted window initialisations show nothing; while its dialog is open a further error is
// dropped.

#include <QtCore/QString>
#include <exception>

#include "platformwidgets/PEventLoop.h"

// The exception, or one it wraps, is a lost socket connection.
bool IsConnectionLost(const std::exception_ptr& error);
// "Utracono połączenie" or "Nastąpił nieoczekiwany błąd aplikacji".
QString GetExceptionTitle(const std::exception_ptr& error);
QString GetExceptionUserText(const std::exception_ptr& error);
// Each message of the chain on its own line, ended with "." unless it ends in a mark below it,
// each followed by its stack text when it has one.
QString GetExceptionChainText(const std::exception_ptr& error);
// The chain, the last exchange with the server and the build text.
QString GetExceptionDetailsText(const std::exception_ptr& error);

class TApplicationExceptionHandler : public IApplicationExceptionHandler {
public:
  void HandleException(const std::exception_ptr& error) override;
  // Whether the error is left unshown (silent abort, aborted initialisation, "ntdll.dll").
  static bool IsIgnored(const std::exception_ptr& error);
  bool IsShowing() const { return FShowing; }

private:
  bool FShowing = false;
};
