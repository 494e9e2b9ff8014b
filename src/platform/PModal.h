#pragma once
// The one road by which anything modal reaches the user: message boxes, questions and every
// modal window. The program installs an executor that shows a window with exec(); a test
// installs a responder that answers instead, so that no test ever blocks on a window. This half
// knows no widgets: a window travels as a QObject and only the executor shows it.

#include <QtCore/QString>
#include <functional>
#include <iosfwd>

class QObject;

// Modal results, as the window library numbers them; a window's own code travels as the same
// number (a QDialog's int result).
enum class TModalResult : int {
  None = 0,
  Ok = 1,
  // Escape or the window's close box; an edit window asks before it lets go of changes.
  Cancel = 2,
  Abort = 3,
  Retry = 4,
  Ignore = 5,
  Yes = 6,
  No = 7,
  Close = 8,
  // A dialog's own cancel button: the window closes without saving and without asking.
  Discard = 11,
};

constexpr int ModalCode(TModalResult aResult) { return static_cast<int>(aResult); }
constexpr TModalResult ModalResultOf(int aCode) { return static_cast<TModalResult>(aCode); }

// Names the result in test failures and logs ("Ok", "Discard", or the number).
std::ostream& operator<<(std::ostream& aStream, TModalResult aResult);

struct TModalRequest {
  // What kind of window asks: "message" for the message boxes, otherwise the window's class name.
  QString kind;
  QString caption;
  // The message (HTML for the message boxes); empty for other windows.
  QString text;
  // The window itself; a responder may fill its controls before answering. Never shown then.
  QObject* window = nullptr;
};

using TModalResponder = std::function<TModalResult(const TModalRequest&)>;

// Shows a window modally; the widget half implements it.
class IModalExecutor {
public:
  virtual ~IModalExecutor() = default;
  // Runs the window's own modal loop and returns its modal result.
  virtual TModalResult Execute(QObject* window) = 0;
};

class TModal {
public:
  // Shows the window modally (or lets the responder answer) and returns the modal result.
  // Without a responder, a request with no window or with no executor installed answers None.
  // Main thread only.
  static TModalResult Execute(QObject* window, const QString& kind, const QString& caption,
                              const QString& text = QString());

  // Refuses (PException) a modal window asked for off the main thread, before any is made.
  static void CheckMainThread(const QString& caption);

  // Installs the responder (tests); an empty one restores real modal windows.
  static void SetResponder(TModalResponder responder);
  static bool HasResponder();

  // Installs the executor that shows real windows (not owned; nullptr removes it).
  static void SetExecutor(IModalExecutor* executor);
};
