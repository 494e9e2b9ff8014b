#pragma once
// No exception leaves an event, timer or thread handler: the application catches what an event
// handler throws and hands it to the program's exception handler. Until the start-up installs
// one, the error is shown through the modal seam. The silent abort (EAbort) is ignored.

#include <QtWidgets/QApplication>
#include <exception>
#include <functional>

class IApplicationExceptionHandler {
public:
  virtual ~IApplicationExceptionHandler() = default;
  virtual void HandleException(const std::exception_ptr& error) = 0;
};

// Installs the handler (not owned; nullptr goes back to the default).
void SetApplicationExceptionHandler(IApplicationExceptionHandler* handler);
// Hands an exception that reached the event loop to the handler; never throws.
void HandleApplicationException(const std::exception_ptr& error) noexcept;
// Runs a handler body and hands what it throws on (for event filters and callbacks).
void GuardEventHandler(const std::function<void()>& body) noexcept;

// The program's application: every event is delivered under the guard.
class TPApplication : public QApplication {
public:
  TPApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
