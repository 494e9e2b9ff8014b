#pragma once
// The program's diagnostic log: one log for the whole process, off unless switched on. Files
// "<program>_YYYYMMDD_hhmmss.dlg" in the logs folder (see GetLogsFolder), files older than 30
// days moved to its "old/" folder. The program's own line texts are scrambled with a key made
// of the company number and the connection id, so a log holds no readable business data;
// until the login has given that key no line is written. A backslash, CR or LF of a scrambled
// text is written as "\\", "\r" or "\n", one entry a line. While the log is on, every exception
// carries the stack trace of where it was made.

#include <QtCore/QString>
#include <memory>

class QFile;
class TPObject;

enum class TLogLevel {
  llNone,
  llInfo,
  llDebug,
  llTrace,
  llWarning,
  llError,
  llEnter,
  llLeave,
  llLastError,
  llException,
  llExceptionOS,
  llMemory,
  llStackTrace
};

// The writer of one log file, made when the first line is written while the log is on.
class TLogGlobal {
public:
  // Creates the file empty in the folder and keeps it open; other processes cannot lock it.
  explicit TLogGlobal(const QString& aFolder);
  ~TLogGlobal();

  bool IsOpen() const;
  const QString& FileName() const { return FFileName; }
  void WriteLine(TLogLevel aLevel, const QString& aText, const QString& aClassName);
  void Flush();

private:
  static QString CreateLogFileName(const QString& aFolder);

  QString FFileName;
  std::unique_ptr<QFile> FFile;
};

// Class operations only; the state is process-wide.
class TGlobalLogger {
public:
  // Takes the logs folder. Without one the log is impossible and Enable does nothing. Done
  // by the first Enable when nobody did it before; doing it again starts a new file.
  static void Configure();
  // Switches every level on, unless the log is impossible.
  static void Enable();
  static void Disable();
  static bool IsEnabled();
  static bool IsImpossible();
  // Writes what is buffered to the file.
  static void Flush();
  // When on: the text, scrambled, with the level and the class of the instance (when given).
  static void LogLine(TLogLevel aLevel, const QString& aText, const TPObject* aInstance = nullptr);
  static void LogInfo(const QString& aText, const TPObject* aInstance = nullptr);

  // Set by the login's global state whenever the company or the connection changes.
  static void SetScrambleKey(const QString& aCompanyNumber, const QString& aConnectedId);
  // The file being written; '' before the first line.
  static QString CurrentFileName();
};
