#pragma once
// The program's exceptions. Every one carries a message; one may wrap the exception that
// caused it (std::throw_with_nested), and each captures a stack text through an optional hook
// installed by the log, so that the error report can walk the whole chain.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <exception>
#include <functional>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(const QString& message);
  ~Exception() override = default;

  const QString& Message() const { return FMessage; }
  void SetMessage(const QString& message);
  // Stack text captured when the exception was made; empty without a capture hook.
  const QString& StackTrace() const { return FStackTrace; }
  virtual QString ClassName() const { return QStringLiteral("Exception"); }
  const char* what() const noexcept override { return FWhat.c_str(); }

  // Installed by the log when stack traces are wanted; called on every construction.
  using TStackCapture = std::function<QString()>;
  static void SetStackCapture(TStackCapture capture);

private:
  QString FMessage;
  QString FStackTrace;
  std::string FWhat;
};

// The program's own exception class.
class PException : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("PException"); }
};

// The silent abort: an operation the user cancelled; handlers ignore it.
class EAbort : public Exception {
public:
  EAbort() : Exception(QStringLiteral("Operation aborted")) {}
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EAbort"); }
};
[[noreturn]] void Abort();

// A text that cannot be read as the number or date asked for.
class EConvertError : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EConvertError"); }
};

// A list asked for an index it does not have, or refused an operation (sorted list, duplicates).
class EListError : public Exception {
public:
  using Exception::Exception;
  QString ClassName() const override { return QStringLiteral("EListError"); }
};

// One entry of an exception chain, outermost first.
struct TExceptionLink {
  QString className;
  QString message;
  QString stackTrace;
};

// Walks the exception and every nested one (std::rethrow_if_nested), outermost first.
// Exceptions that are not ours appear with their what() text.
QList<TExceptionLink> ExceptionChain(const std::exception_ptr& error);
