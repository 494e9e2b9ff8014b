#include "foundation/FileCachePaths.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <mutex>

namespace {

std::mutex cacheLock;
bool cacheRead = false;
QString cacheFolder;

QString WithSlash(const QString& folder) {
  if (folder.isEmpty() || folder.endsWith(u'/')) return folder;
  return folder + u'/';
}

bool IsDriveLetterPath(const QString& path) {
  return path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter();
}

// A name the server sent that a file on disk must not bear: control characters (a line break
// or a terminal's escape would pass into messages and logs as they stand) or more bytes than
// the file system takes in one name.
bool IsUnfitName(const QString& part) {
  constexpr qsizetype kNameMax = 255;
  for (const QChar c : part) {
    const char16_t code = c.unicode();
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) return true;
  }
  return part.toUtf8().size() > kNameMax;
}

// The canonical form of a path whose end may not exist yet: the deepest existing folder resolved
// (links included), the missing parts appended as they stand. Empty when an existing part cannot
// be resolved (a dangling link).
QString CanonicalOfExisting(const QString& path) {
  QStringList missing;
  QString existing = QDir::cleanPath(path);
  for (;;) {
    const QFileInfo info(existing);
    if (info.exists()) break;
    // A link whose target is gone exists as a link only.
    if (info.isSymLink()) return QString();
    const qsizetype slash = existing.lastIndexOf(u'/');
    if (slash <= 0) return QString();
    missing.prepend(existing.mid(slash + 1));
    existing = existing.left(slash);
  }
  QString canonical = QFileInfo(existing).canonicalFilePath();
  if (canonical.isEmpty()) return QString();
  for (const QString& part : missing) canonical += u'/' + part;
  return canonical;
}

}  // namespace

QString GetFileCacheFolder() {
  std::lock_guard guard(cacheLock);
  if (!cacheRead) {
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    cacheFolder = cache.isEmpty() ? QString() : WithSlash(cache) + QStringLiteral("Orvane/");
    cacheRead = true;
  }
  return cacheFolder;
}

void SetFileCacheFolder(const QString& folder) {
  std::lock_guard guard(cacheLock);
  cacheFolder = WithSlash(folder);
  cacheRead = !folder.isEmpty();
}

QString CacheFileOf(const QString& cacheFolder, const QString& relativePath) {
  if (cacheFolder.trimmed().isEmpty()) return QString();
  QString path = relativePath.trimmed();
  path.replace(u'\\', u'/');
  if (path.isEmpty() || path.startsWith(u'/') || IsDriveLetterPath(path)) return QString();
  QStringList parts;
  for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
    const QString trimmed = part.trimmed();
    if (trimmed == QLatin1String("..") || IsUnfitName(part)) return QString();
    if (trimmed.isEmpty() || trimmed == QLatin1String(".")) continue;
    parts.append(part);
  }
  // A folder and a file name, both given.
  if (parts.size() < 2) return QString();
  const QString folder = WithSlash(QDir::cleanPath(cacheFolder));
  const QString file = (folder + parts.join(u'/')).trimmed();
  constexpr qsizetype kPathMax = 4095;
  if (file.toUtf8().size() > kPathMax) return QString();
  // Whatever lies on disk already (a link among the folders, the file itself a link) must not
  // lead out of the cache.
  const QString canonicalCache = CanonicalOfExisting(folder);
  const QString canonicalFile = CanonicalOfExisting(file);
  if (canonicalCache.isEmpty() || canonicalFile.isEmpty()) return QString();
  if (!canonicalFile.startsWith(WithSlash(canonicalCache))) return QString();
  return file;
}

QString FileMd5Hex(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash hash(QCryptographicHash::Md5);
  if (!hash.addData(&file)) return QString();
  return QString::fromLatin1(hash.result().toHex()).toUpper();
}

bool ChecksumMatches(const QString& expected, const QString& actual) {
  const QString wanted = expected.trimmed();
  const QString have = actual.trimmed();
  if (wanted == have || wanted.isEmpty()) return true;
  if (wanted.size() == have.size()) return false;
  // A digest the server wrote as a number lost its leading zeros; only the local one, which
  // always has them all, is stripped: a server digest longer than the local one never matches.
  qsizetype zeros = 0;
  while (zeros < have.size() && have.at(zeros) == u'0') ++zeros;
  return have.mid(zeros) == wanted;
}
