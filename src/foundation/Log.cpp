#include "foundation/Log.h"

#include <cxxabi.h>
#include <sys/file.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <atomic>
#include <mutex>
#include <typeinfo>

#include "foundation/Folders.h"
#include "foundation/libString.h"
#include "platform/PException.h"
#include "platform/PObject.h"
#include "platform/PStackTrace.h"

namespace {

constexpr int ArchiveAfterDays = 30;
const char16_t* const LogExtension = u".dlg";

QString LevelText(TLogLevel aLevel) {
  static const char* const texts[] = {"",      "info",  "debug", "trace", "warn", "ERROR", "enter",
                                      "leave", "OSERR", "EXC",   "EXCOS", "mem",  "stack"};
  return QString::fromLatin1(texts[static_cast<int>(aLevel)]);
}

QString ClassNameOf(const TPObject* aInstance) {
  if (!aInstance) return QString();
  const char* mangled = typeid(*aInstance).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  QString result = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
  std::free(demangled);
  return result;
}

QString ProgramName() {
  const QString path = QCoreApplication::instance()
                           ? QCoreApplication::applicationFilePath()
                           : QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
  return QFileInfo(path).completeBaseName();
}

// Log files of earlier runs that have not been written for a while go to "old/".
void ArchiveOldFiles(const QString& aFolder) {
  const QDateTime limit = QDateTime::currentDateTime().addDays(-ArchiveAfterDays);
  QDir folder(aFolder);
  const QString pattern = u'*' + QString::fromUtf16(LogExtension);
  const QFileInfoList files = folder.entryInfoList({pattern}, QDir::Files);
  bool archiveMade = false;
  for (const QFileInfo& file : files) {
    if (file.lastModified() >= limit) continue;
    const QString archive = aFolder + QStringLiteral("old/");
    if (!archiveMade) archiveMade = ForceFolder(archive);
    if (!archiveMade) return;
    QFile::remove(archive + file.fileName());
    QFile::rename(file.absoluteFilePath(), archive + file.fileName());
  }
}

// Not inlined, so that the frames left out are always this one, the hook's call and the
// exception's constructor: the trace starts at the code that made the exception.
__attribute__((noinline)) QString CaptureExceptionStack() {
  // An exception made while the application is being torn down gets no trace.
  if (QCoreApplication::closingDown()) return QString();
  return CaptureStackTrace(3);
}

struct TLoggerState {
  std::mutex lock;
  bool configured = false;
  QString folder;
  QString key;
  std::unique_ptr<TLogGlobal> writer;
};

TLoggerState& State() {
  static TLoggerState state;
  return state;
}

std::atomic<bool> enabled{false};
std::atomic<bool> impossible{false};

// Under the state's lock.
void ConfigureLocked(TLoggerState& aState) {
  aState.writer.reset();
  aState.folder = GetLogsFolder();
  aState.configured = true;
  impossible = aState.folder.isEmpty();
}

}  // namespace

TLogGlobal::TLogGlobal(const QString& aFolder) : FFileName(CreateLogFileName(aFolder)) {
  ArchiveOldFiles(aFolder);
  FFile = std::make_unique<QFile>(FFileName);
  if (!FFile->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
    FFile.reset();
    return;
  }
  MakeFilePrivate(FFileName);
  // Keeps other writers out; a lock that cannot be had is no reason not to log.
  ::flock(FFile->handle(), LOCK_EX | LOCK_NB);
}

TLogGlobal::~TLogGlobal() {
  if (FFile) FFile->flush();
}

bool TLogGlobal::IsOpen() const { return FFile != nullptr; }

QString TLogGlobal::CreateLogFileName(const QString& aFolder) {
  return aFolder + ProgramName() + u'_' +
         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_hhmmss")) +
         QString::fromUtf16(LogExtension);
}

void TLogGlobal::WriteLine(TLogLevel aLevel, const QString& aText, const QString& aClassName) {
  if (!FFile) return;
  QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd hhmmsszzz")) +
                 u' ' + LevelText(aLevel).leftJustified(6) + u' ';
  if (!aClassName.isEmpty()) line += aClassName + u' ';
  // One entry, one line: a scrambled text may hold line breaks, which are written escaped
  // (as is the backslash) so that the text can be unscrambled exactly.
  QString text = aText;
  text.replace(u'\\', QStringLiteral("\\\\"))
      .replace(u'\r', QStringLiteral("\\r"))
      .replace(u'\n', QStringLiteral("\\n"));
  line += text + u'\n';
  FFile->write(line.toUtf8());
}

void TLogGlobal::Flush() {
  if (FFile) FFile->flush();
}

void TGlobalLogger::Configure() {
  TLoggerState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  ConfigureLocked(state);
}

void TGlobalLogger::Enable() {
  TLoggerState& state = State();
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.configured) ConfigureLocked(state);
    if (impossible) return;
  }
  Exception::SetStackCapture(&CaptureExceptionStack);
  enabled = true;
}

void TGlobalLogger::Disable() {
  enabled = false;
  Flush();
}

bool TGlobalLogger::IsEnabled() { return enabled; }

bool TGlobalLogger::IsImpossible() { return impossible; }

void TGlobalLogger::Flush() {
  TLoggerState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  if (state.writer) state.writer->Flush();
}

void TGlobalLogger::LogLine(TLogLevel aLevel, const QString& aText, const TPObject* aInstance) {
  if (!enabled || aLevel <= TLogLevel::llNone || aLevel > TLogLevel::llStackTrace) return;
  TLoggerState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  // Without a key a line cannot be scrambled, and an unscrambled line is not written.
  if (state.key.isEmpty() || state.folder.isEmpty()) return;
  if (!state.writer) state.writer = std::make_unique<TLogGlobal>(state.folder);
  state.writer->WriteLine(aLevel, XorText(aText, state.key), ClassNameOf(aInstance));
  state.writer->Flush();
}

void TGlobalLogger::LogInfo(const QString& aText, const TPObject* aInstance) {
  LogLine(TLogLevel::llInfo, aText, aInstance);
}

void TGlobalLogger::SetScrambleKey(const QString& aCompanyNumber, const QString& aConnectedId) {
  TLoggerState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.key = aCompanyNumber + aConnectedId;
}

QString TGlobalLogger::CurrentFileName() {
  TLoggerState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  return state.writer ? state.writer->FileName() : QString();
}
