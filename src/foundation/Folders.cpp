/*
 * Builds the program's folder and file paths, reads its command line, and moves files or starts
 * programs through Qt and POSIX calls. The folder functions build on GetExeFolder or on the
 * system's data and temporary folders, and close a folder with "/" so that a name can be appended
 * directly. The command line has one shared state, an override list behind a lock, which goes
 * before Qt's arguments and before those the kernel keeps. Failures come back as false, zero or an
 * empty text.
 */
#include "foundation/Folders.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <mutex>

#include "foundation/libGlobalType.h"

namespace {

// Guards the override below. An empty override means that none is set, so it cannot stand for an
// empty command line.
std::mutex argumentsLock;
QStringList argumentsOverride;

QString WithSlash(QString aPath) {
  IncludeBackslash(aPath);
  return aPath;
}

// The arguments as the kernel keeps them, for the time before the application exists.
QStringList ArgumentsOfProcess() {
  QFile file(QStringLiteral("/proc/self/cmdline"));
  QStringList result;
  if (!file.open(QIODevice::ReadOnly)) return result;
  const QByteArray content = file.readAll();
  for (const QByteArray& part : content.split('\0')) result.append(QString::fromLocal8Bit(part));
  // The kernel ends each argument with a null, so the split leaves one empty part too many:
  // "a\0b\0" gives "a", "b" and "".
  if (!result.isEmpty() && result.last().isEmpty()) result.removeLast();
  return result;
}

// Looks at the entry itself, not through a link: a link whose target is gone still counts as
// existing.
bool EntryExists(const QByteArray& aPath) {
  struct stat status;
  return ::lstat(aPath.constData(), &status) == 0;
}

}  // namespace

QString GetExeFolder() {
  // Qt knows the folder only once the application object exists; before that the kernel's link to
  // the executable gives it.
  if (QCoreApplication::instance()) return WithSlash(QCoreApplication::applicationDirPath());
  return WithSlash(
      QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath());
}

QString PathCombine(const QString& aFolder, const QString& aName) {
  // Without this test an empty folder would become "/" and the name would land at the root.
  if (aFolder.isEmpty()) return aName;
  return WithSlash(aFolder) + aName;
}

void IncludeBackslash(QString& aPath) {
  if (!aPath.endsWith(u'/')) aPath += u'/';
}

bool ForceFolder(const QString& aFolder) {
  if (aFolder.isEmpty()) return false;
  return QDir().mkpath(aFolder);
}

bool ForcePrivateFolder(const QString& aFolder) {
  if (!ForceFolder(aFolder)) return false;
  // Also narrows a folder that was there before. False can therefore mean that the folder exists
  // but its permissions could not be set.
  return QFile::setPermissions(aFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

bool MakeFilePrivate(const QString& aPath) {
  return QFile::setPermissions(aPath, QFile::ReadOwner | QFile::WriteOwner);
}

QString GetTempFolder() { return WithSlash(QDir::tempPath()); }

QString GetResourcesFolder(const QString& aName) {
  return GetExeFolder() + QStringLiteral("resources/") + LoginCompanyNumber() + u'/' + aName;
}

QString GetAppDataFolder(const QString& aName) {
  return GetExeFolder() + QStringLiteral("appdata/") + aName;
}

QString GetCommonAppDataFolder() {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return QString();
  return WithSlash(data) + QStringLiteral("Orvane/");
}

QString GetLogsFolder() {
  const QString common = GetCommonAppDataFolder();
  if (common.isEmpty()) return QString();
  const QString logs = common + QStringLiteral("logs/");
  // A folder that exists but cannot be written to counts as a failure too.
  if (!ForceFolder(logs) || !QFileInfo(logs).isWritable()) return QString();
  return logs;
}

QString FileNameWithoutExt(const QString& aPath) {
  QString name = aPath.mid(aPath.lastIndexOf(u'/') + 1);
  // The last dot decides: "b.tar.gz" gives "b.tar", and ".profile" gives an empty name.
  qsizetype dot = name.lastIndexOf(u'.');
  return dot >= 0 ? name.left(dot) : name;
}

QString FileExtWithoutDot(const QString& aFileName) {
  // The folder is cut off first, so that a dot in it does not count: "/a.d/file" has no extension.
  QString name = aFileName.mid(aFileName.lastIndexOf(u'/') + 1);
  qsizetype dot = name.lastIndexOf(u'.');
  return dot >= 0 ? name.mid(dot + 1) : QString();
}

QString ExportExtension(int aExportType) {
  switch (aExportType) {
    case 1:
      return QStringLiteral("csv");
    case 2:
      return QStringLiteral("txt");
    default:
      return QStringLiteral("xml");
  }
}

QString AllFilesFilter() { return QStringLiteral("Wszystkie pliki|*.*"); }

quint64 GetFileSizeBytes(const QString& aPath) {
  struct stat status;
  if (::stat(QFile::encodeName(aPath).constData(), &status) != 0) return 0;
  return static_cast<quint64>(status.st_size);
}

// 0 and 1023 bytes give 1, 1024 bytes give 2; a file that cannot be read gives 1 as well.
quint64 GetFileSizeKB(const QString& aPath) { return GetFileSizeBytes(aPath) / 1024 + 1; }

QStringList ProgramArguments() {
  {
    std::lock_guard<std::mutex> guard(argumentsLock);
    if (!argumentsOverride.isEmpty()) return argumentsOverride;
  }
  if (QCoreApplication::instance()) return QCoreApplication::arguments();
  return ArgumentsOfProcess();
}

void SetProgramArguments(const QStringList& aArguments) {
  std::lock_guard<std::mutex> guard(argumentsLock);
  argumentsOverride = aArguments;
}

bool HasParamContaining(const QString& aText) {
  const QStringList arguments = ProgramArguments();
  // Starts at 1 to pass over the executable, whose path could contain the text by chance.
  for (qsizetype index = 1; index < arguments.size(); ++index)
    if (arguments.at(index).contains(aText)) return true;
  return false;
}

QString GetCommandLineText() {
  QString result;
  for (const QString& argument : ProgramArguments()) result += argument + QStringLiteral("\r\n");
  return result;
}

bool ReplaceFile(const QString& aSource, const QString& aTarget) {
  const QByteArray source = QFile::encodeName(aSource);
  const QByteArray target = QFile::encodeName(aTarget);
  // Unlinking removes a file or a link (never what a link points to) and refuses a folder.
  if (EntryExists(target)) ::unlink(target.constData());
  // Like a move, never over something that is still there.
  if (EntryExists(target)) return false;
  return ::rename(source.constData(), target.constData()) == 0;
}

bool StartProcessAndWait(const QString& aExecutable, int aShowWindow, const QString& aParameters,
                         const QString& aWorkingFolder) {
  // A bare name is looked up in the current folder, not in the PATH.
  if (!QFileInfo::exists(aExecutable)) return false;
  QProcess process;
  process.setProgram(aExecutable);
  // Quotes keep blanks together: -a "b c" gives the two arguments -a and b c.
  process.setArguments(QProcess::splitCommand(aParameters));
  if (!aWorkingFolder.isEmpty()) process.setWorkingDirectory(aWorkingFolder);
  process.setStandardInputFile(QProcess::nullDevice());
  // True says only that the process was started, not how it ended.
  return process.startDetached();
}
