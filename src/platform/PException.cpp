/*
 * Builds exceptions whose text is kept both as a QString and as the bytes what() returns, takes a
 * stack text from one process-wide hook, and flattens nested exceptions into a list for reporting.
 */
#include "platform/PException.h"

#include <mutex>

namespace {
std::mutex captureLock;
Exception::TStackCapture stackCapture;
}  // namespace

Exception::Exception(const QString& message) : FMessage(message), FWhat(message.toStdString()) {
  TStackCapture capture;
  {
    // The hook is copied under the lock and called after it is released, so a hook that calls
    // SetStackCapture does not block on a mutex its own thread holds.
    std::lock_guard<std::mutex> guard(captureLock);
    capture = stackCapture;
  }
  if (capture) FStackTrace = capture();
}

void Exception::SetMessage(const QString& message) {
  FMessage = message;
  FWhat = message.toStdString();
}

void Exception::SetStackCapture(TStackCapture capture) {
  std::lock_guard<std::mutex> guard(captureLock);
  stackCapture = std::move(capture);
}

void Abort() { throw EAbort(); }

QList<TExceptionLink> ExceptionChain(const std::exception_ptr& error) {
  QList<TExceptionLink> chain;
  std::exception_ptr current = error;
  // A chain longer than this is a loop in someone's nesting, not information.
  for (int depth = 0; current && depth < 64; ++depth) {
    std::exception_ptr next;
    try {
      std::rethrow_exception(current);
    } catch (const Exception& e) {
      chain.append({e.ClassName(), e.Message(), e.StackTrace()});
      try {
        // Throws only when e carries a nested exception; without one next stays null and the loop
        // ends.
        std::rethrow_if_nested(e);
      } catch (...) {
        next = std::current_exception();
      }
    } catch (const std::exception& e) {
      chain.append({QStringLiteral("std::exception"), QString::fromLocal8Bit(e.what()), QString()});
      try {
        std::rethrow_if_nested(e);
      } catch (...) {
        next = std::current_exception();
      }
    } catch (...) {
      chain.append({QStringLiteral("unknown"), QStringLiteral("Unknown exception"), QString()});
    }
    current = next;
  }
  return chain;
}
