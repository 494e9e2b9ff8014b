/*
 * Swaps waiting files into place by renames within one folder, and carries one messageShown flag
 * through the swaps so that InstallPendingUpdates shows its closing message only if none of them
 * did.
 */
#include "shell/SelfUpdate.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

#include "foundation/libMessages.h"

namespace {
const QString RestartMessage =
    QStringLiteral("Zakończono instalację aktualizacji. Uruchom ponownie program.");

// Deletes a file; a link to a folder (or a folder) in its place is removed as a folder.
bool DeleteFileOrLink(const QString& path) {
  const QFileInfo info(path);
  // exists() follows links, so a link whose target is gone counts as present only through
  // isSymLink().
  if (!info.exists() && !info.isSymLink()) return true;
  if (QFile::remove(path)) return true;
  return info.isDir() && QDir(path).removeRecursively();
}

bool Exists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() || info.isSymLink();
}
}  // namespace

void SwapUpdatedFile(const QString& folder, const QString& name, bool& messageShown) {
  const QString target = QDir(folder).filePath(name);
  const QString fresh = target + u'_';
  const QString old = target + QStringLiteral("__");
  if (!Exists(fresh)) return;
  QThread::msleep(500);
  // QFile::rename does not overwrite, so a "__" copy left from an earlier run would block the next
  // step.
  DeleteFileOrLink(old);
  if (!QFile::rename(target, old)) return;
  if (!QFile::rename(fresh, target)) {
    // The target name is free again at this point, so the old file can go back under it.
    QFile::rename(old, target);
    return;
  }
  QThread::msleep(100);
  DeleteFileOrLink(old);
  if (!Exists(old)) return;
  messageShown = true;
  ShowInfo(RestartMessage);
  DeleteFileOrLink(old);
}

bool InstallPendingUpdates(const QString& folder, bool updateSwitch) {
  bool messageShown = false;
  SwapUpdatedFile(folder, QStringLiteral("Velmora"), messageShown);
  if (!updateSwitch) return false;
  BeginWait();
  SwapUpdatedFile(folder, QStringLiteral("VelmoraUpdate"), messageShown);
  EndWait();
  if (!messageShown) ShowInfo(RestartMessage);
  return true;
}
