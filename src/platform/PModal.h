#pragma once
// The one road by which anything modal reaches the user: message boxes, questions and every
// modal window. The program installs an executor that shows a window with exec(); a test
// installs a responder that answers instead, so that no test ever blocks on a window. This half
// knows no widgets: a window travels as a QObject and only the executor shows it.

#include <QtCore/QString>
#include <functional>

class QObject;

// Modal results, as the window library numbers them.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
  mrClose = 8,
};

struct TModalRequest {
  // What kind of window asks: "message" for the message boxes, otherwise the window's class name.
  QString kind;
  QString caption;
  // The message (HTML for the message boxes); empty for other windows.
  QString text;
  // The window itself; a responder may fill its controls before answering. Never shown then.
  QObject* window = nullptr;
};

using TModalResponder = std::function<int(const TModalRequest&)>;

// Shows a window modally; the widget half implements it.
class IModalExecutor {
public:
  virtual ~IModalExecutor() = default;
  // Runs the window's own modal loop and returns its modal result.
  virtual int Execute(QObject* window) = 0;
};

class TModal {
public:
  // Shows the window modally (or lets the responder answer) and returns the modal result.
  // Without a responder, a request with no window or with no executor installed answers mrNone.
  // Main thread only.
  static int Execute(QObject* window, const QString& kind, const QString& caption,
                     const QString& text = QString());

  // Refuses (PException) a modal window asked for off the main thread, before any is made.
  static void CheckMainThread(const QString& caption);

  // Installs the responder (tests); an empty one restores real modal windows.
  static void SetResponder(TModalResponder responder);
  static bool HasResponder();

  // Installs the executor that shows real windows (not owned; nullptr removes it).
  static void SetExecutor(IModalExecutor* executor);
};
