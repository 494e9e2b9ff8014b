/*
 * Checks how a waiting update takes the place of an installed file, with real files in a temporary
 * folder. An update lies beside its target under the same name plus one underscore, and a file
 * with two underscores must be gone after the swap. The tests go from swapping one file, through a
 * folder with no program in it, to the whole installation with its switch and closing message.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "shell/SelfUpdate.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

namespace {

// ASSERT_TRUE leaves just this helper, so a failed open is recorded while the calling test runs
// on.
void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A file that cannot be opened reads as empty, so a missing file is checked with QFile::exists
// instead.
QByteArray Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(SelfUpdate, TheUpdatedFileReplacesTheProgram) {
  QTemporaryDir folder;
  QDir dir(folder.path());
  Write(dir.filePath("Velmora"), "stary");
  bool shown = false;
  SwapUpdatedFile(folder.path(), "Velmora", shown);
  EXPECT_EQ(Read(dir.filePath("Velmora")), "stary") << "no update beside it: nothing moves";
  Write(dir.filePath("Velmora_"), "nowy");
  // The name with two underscores is already taken here; that must not block the swap.
  Write(dir.filePath("Velmora__"), "pozostałość");
  SwapUpdatedFile(folder.path(), "Velmora", shown);
  EXPECT_EQ(Read(dir.filePath("Velmora")), "nowy");
  EXPECT_FALSE(QFile::exists(dir.filePath("Velmora_")));
  EXPECT_FALSE(QFile::exists(dir.filePath("Velmora__")));
  EXPECT_FALSE(shown);
}

TEST(SelfUpdate, AFailedRenameKeepsTheOldProgram) {
  QTemporaryDir folder;
  QDir dir(folder.path());
  // No program to move aside: the update stays where it is.
  Write(dir.filePath("Velmora_"), "nowy");
  bool shown = false;
  SwapUpdatedFile(folder.path(), "Velmora", shown);
  EXPECT_FALSE(QFile::exists(dir.filePath("Velmora")));
  EXPECT_EQ(Read(dir.filePath("Velmora_")), "nowy");
}

TEST(SelfUpdate, TheUpdateSwitchSwapsTheUpdaterAndEndsWithOneMessage) {
  QTemporaryDir folder;
  QDir dir(folder.path());
  Write(dir.filePath("Velmora"), "stary");
  Write(dir.filePath("VelmoraUpdate"), "stary");
  Write(dir.filePath("VelmoraUpdate_"), "nowy");
  EXPECT_FALSE(InstallPendingUpdates(folder.path(), false));
  EXPECT_EQ(Read(dir.filePath("VelmoraUpdate")), "stary") << "the updater waits for the switch";
  ScriptedDialogs dialogs;
  // Scripted before the call, because the message appears while InstallPendingUpdates runs.
  dialogs.Expect("Zakończono instalację aktualizacji. Uruchom ponownie program.", TModalResult::Ok);
  EXPECT_TRUE(InstallPendingUpdates(folder.path(), true));
  EXPECT_EQ(Read(dir.filePath("VelmoraUpdate")), "nowy");
  EXPECT_EQ(dialogs.Seen().size(), 1);
}

}  // namespace
