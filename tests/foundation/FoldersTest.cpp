/*
 * Checks the helpers for paths, file sizes, program folders, the command line, file replacement
 * and starting a program, working on real files in temporary folders where a disk is needed.
 * Process-wide state is changed on the way: the XDG_DATA_HOME variable, the company number reader
 * and the program arguments. A destructor puts the variable back, while the reader and the
 * arguments are reset by a call at the end of their test, so a test added here must clean up too.
 * A QCoreApplication must exist, because its directory and arguments serve as expected values.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include "foundation/Folders.h"
#include "foundation/libGlobalType.h"

namespace {

// ASSERT_TRUE needs a void function and, on failure, returns from this helper only. The QFile
// destructor closes the file, so the content is on disk once the call is over.
void WriteFile(const QString& aPath, const QByteArray& aContent) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aContent);
}

// A file that cannot be opened reads as empty, so a match with non-empty content also proves that
// the file exists.
QByteArray ReadFile(const QString& aPath) {
  QFile file(aPath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The user's data folder points at a folder of the test while it lives.
class TDataHome {
public:
  // The initializers save the old value before the body overwrites it.
  explicit TDataHome(const QString& aPath)
      : FOld(qgetenv("XDG_DATA_HOME")), FHadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(aPath));
  }
  ~TDataHome() {
    if (FHadOld)
      qputenv("XDG_DATA_HOME", FOld);
    else
      qunsetenv("XDG_DATA_HOME");
  }

private:
  QByteArray FOld;
  // qgetenv gives an empty array for an unset variable and for an empty one. This flag tells them
  // apart, so that the destructor removes a variable that was not there before.
  bool FHadOld;
};

TEST(FoldersTest, PathsAreJoinedWithOneSlash) {
  // An empty folder adds no slash, so a relative name stays relative, while an empty name still
  // leaves the folder with its closing slash.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"", "a.txt", "a.txt"},
      {"/x", "a.txt", "/x/a.txt"},
      {"/x/", "a.txt", "/x/a.txt"},
      {"/x/y", "", "/x/y/"},
  };
  for (const auto& [folder, name, joined] : cases)
    EXPECT_EQ(PathCombine(QString::fromUtf8(folder), QString::fromUtf8(name)),
              QString::fromUtf8(joined))
        << folder;

  // Here an empty path does become "/", unlike in PathCombine. The text is changed in place.
  const std::pair<const char*, const char*> slashes[] = {{"", "/"}, {"/x", "/x/"}, {"/x/", "/x/"}};
  for (const auto& [path, withSlash] : slashes) {
    QString text = QString::fromUtf8(path);
    IncludeBackslash(text);
    EXPECT_EQ(text, QString::fromUtf8(withSlash)) << path;
  }
}

TEST(FoldersTest, FileNamePartsAndExportExtensions) {
  // Only the last dot of the last path part splits the name: "archiwum.tar.gz" gives
  // "archiwum.tar" and "gz", and the dot in the folder "b.d" is ignored for "bez".
  const std::tuple<const char*, const char*, const char*> names[] = {
      {"/a/b/raport.pdf", "raport", "pdf"},
      {"/a/b.d/archiwum.tar.gz", "archiwum.tar", "gz"},
      {"/a/b.d/bez", "bez", ""},
      {"plik.", "plik", ""},
      {".ukryty", "", "ukryty"},
  };
  for (const auto& [path, name, extension] : names) {
    EXPECT_EQ(FileNameWithoutExt(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
    EXPECT_EQ(FileExtWithoutDot(QString::fromUtf8(path)), QString::fromUtf8(extension)) << path;
  }
  const std::pair<int, const char*> exports[] = {{1, "csv"}, {2, "txt"}, {0, "xml"}, {3, "xml"}};
  for (const auto& [type, extension] : exports)
    EXPECT_EQ(ExportExtension(type), QString::fromUtf8(extension)) << type;
  EXPECT_EQ(AllFilesFilter(), QStringLiteral("Wszystkie pliki|*.*"));
}

TEST(FoldersTest, FileSizesInBytesAndStartedKilobytes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Kilobytes are size / 1024 + 1, so an exact multiple counts one more: 1023 gives 1, 1024 gives
  // 2 and 2048 gives 3.
  const std::tuple<qint64, quint64, quint64> cases[] = {
      {0, 0, 1}, {1, 1, 1}, {1023, 1023, 1}, {1024, 1024, 2}, {2048, 2048, 3}};
  for (const auto& [size, bytes, kilobytes] : cases) {
    const QString path = dir.filePath(QStringLiteral("f%1").arg(size));
    WriteFile(path, QByteArray(size, 'x'));
    EXPECT_EQ(GetFileSizeBytes(path), bytes) << size;
    EXPECT_EQ(GetFileSizeKB(path), kilobytes) << size;
  }
  EXPECT_EQ(GetFileSizeBytes(dir.filePath(QStringLiteral("missing"))), 0u);

  // Files of 4 GiB and more keep their size (a sparse file takes no room).
  const QString big = dir.filePath(QStringLiteral("big"));
  QFile file(big);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 5LL keeps the product in 64 bits. The size is 5368709127; cut to 32 bits it would read as
  // 1073741831, so a narrow type anywhere on the way shows up.
  const qint64 size = 5LL * 1024 * 1024 * 1024 + 7;
  // The skip leaves the test here, after the small sizes have already been checked.
  if (!file.resize(size)) GTEST_SKIP() << "no sparse files here";
  file.close();
  EXPECT_EQ(GetFileSizeBytes(big), static_cast<quint64>(size));
  EXPECT_EQ(GetFileSizeKB(big), static_cast<quint64>(size / 1024 + 1));
}

TEST(FoldersTest, ProgramFoldersLieBesideTheExecutable) {
  const QString exeFolder = GetExeFolder();
  EXPECT_EQ(exeFolder, QCoreApplication::applicationDirPath() + u'/');
  EXPECT_EQ(GetAppDataFolder(QStringLiteral("theme.dcf")),
            exeFolder + QStringLiteral("appdata/theme.dcf"));

  // The company number becomes a folder level of its own, so the reader has to be in place before
  // the resources folder is asked for.
  SetCompanyNumberReader([] { return QStringLiteral("1010913"); });
  EXPECT_EQ(GetResourcesFolder(QStringLiteral("plik.pdf")),
            exeFolder + QStringLiteral("resources/1010913/plik.pdf"));
  SetCompanyNumberReader(nullptr);

  const QString temp = GetTempFolder();
  EXPECT_TRUE(temp.endsWith(u'/'));
  EXPECT_TRUE(QFileInfo(temp).isDir());
}

TEST(FoldersTest, DataAndLogFoldersAreInTheUsersDataFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Declared after dir and so destroyed first: the variable is restored before the folder is
  // deleted.
  TDataHome home(dir.path());
  EXPECT_EQ(GetCommonAppDataFolder(), dir.path() + QStringLiteral("/Orvane/"));
  // The temporary folder starts empty, so finding the logs folder on disk shows that the helpers
  // created it.
  const QString logs = GetLogsFolder();
  EXPECT_EQ(logs, dir.path() + QStringLiteral("/Orvane/logs/"));
  EXPECT_TRUE(QFileInfo(logs).isDir());
}

TEST(FoldersTest, LogsFolderIsEmptyWhenItCannotBeMade) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A file where a folder should be stops the creation, whoever runs the test.
  WriteFile(dir.filePath(QStringLiteral("file")), "x");
  TDataHome home(dir.filePath(QStringLiteral("file/data")));
  EXPECT_EQ(GetLogsFolder(), QString());
}

TEST(FoldersTest, CommandLineParameters) {
  // The first element stands for the executable. The match is on any part of a parameter, so "iur"
  // is found in "biuro".
  SetProgramArguments(
      {QStringLiteral("/opt/Velmora"), QStringLiteral("biuro"), QStringLiteral("-log.x")});
  EXPECT_TRUE(HasParamContaining(QStringLiteral("-log")));
  EXPECT_TRUE(HasParamContaining(QStringLiteral("iur")));
  EXPECT_FALSE(HasParamContaining(QStringLiteral("Velmora")));  // the executable does not count
  // Each argument, the executable and the last one included, ends with CR LF.
  EXPECT_EQ(GetCommandLineText(), QStringLiteral("/opt/Velmora\r\nbiuro\r\n-log.x\r\n"));
  // An empty list brings back the real arguments of the process.
  SetProgramArguments({});
  EXPECT_EQ(ProgramArguments(), QCoreApplication::arguments());
}

TEST(FoldersTest, ReplaceFileMovesTheSourceOverTheTarget) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString source = dir.filePath(QStringLiteral("Velmora_"));
  const QString target = dir.filePath(QStringLiteral("Velmora"));

  WriteFile(source, "new");
  WriteFile(target, "old");
  EXPECT_TRUE(ReplaceFile(source, target));
  EXPECT_EQ(ReadFile(target), QByteArray("new"));
  EXPECT_FALSE(QFile::exists(source));

  // A link to a folder in the target's place goes; the folder stays.
  const QString folder = dir.filePath(QStringLiteral("folder"));
  ASSERT_TRUE(QDir().mkdir(folder));
  WriteFile(folder + QStringLiteral("/inside"), "kept");
  ASSERT_TRUE(QFile::remove(target));
  ASSERT_TRUE(QFile::link(folder, target));
  // The first replacement moved the source away, so it has to be written again.
  WriteFile(source, "newer");
  EXPECT_TRUE(ReplaceFile(source, target));
  EXPECT_EQ(ReadFile(target), QByteArray("newer"));
  // Had the link been followed, the replacement would have touched the real folder, so its content
  // is checked as well.
  EXPECT_EQ(ReadFile(folder + QStringLiteral("/inside")), QByteArray("kept"));

  // A real folder cannot be replaced; the source stays where it was.
  WriteFile(source, "newest");
  EXPECT_FALSE(ReplaceFile(source, folder));
  EXPECT_EQ(ReadFile(source), QByteArray("newest"));
  EXPECT_TRUE(QFileInfo(folder).isDir());

  EXPECT_FALSE(ReplaceFile(dir.filePath(QStringLiteral("missing")), target));
}

TEST(FoldersTest, StartedProgramGetsItsParametersAndWorkingFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString script = dir.filePath(QStringLiteral("connector"));
  const QString output = dir.filePath(QStringLiteral("out.txt"));
  // The script writes its working folder and then each parameter in brackets to a side file, and
  // renames that to the output only when complete. The wait below therefore cannot see a
  // half-written result.
  WriteFile(script,
            "#!/bin/sh\n{ pwd -P; for a in \"$@\"; do echo \"[$a]\"; done; } > \"$0.tmp\" && mv "
            "\"$0.tmp\" " +
                QFile::encodeName(output) + "\n");
  // The file is created without the execute right, and the script cannot be started until it has
  // it.
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString workFolder = dir.filePath(QStringLiteral("work"));
  ASSERT_TRUE(QDir().mkdir(workFolder));

  EXPECT_FALSE(
      StartProcessAndWait(dir.filePath(QStringLiteral("missing")), 0, QString(), QString()));
  // The double space before "-p-state" must not yield an empty parameter; four bracketed lines are
  // expected.
  ASSERT_TRUE(StartProcessAndWait(script, 0, QStringLiteral("-ng -ln  -p-state SEMI_CONNECTOR"),
                                  workFolder));

  // The script may still be running after the call returns, so the output is polled every 20 ms
  // for up to ten seconds. On a timeout ReadFile gives an empty array and the comparison fails.
  QElapsedTimer clock;
  clock.start();
  while (!QFile::exists(output) && clock.elapsed() < 10000) QThread::msleep(20);
  // "pwd -P" prints the path with links resolved, hence the canonical path on this side.
  EXPECT_EQ(ReadFile(output), QFile::encodeName(QFileInfo(workFolder).canonicalFilePath()) +
                                  "\n[-ng]\n[-ln]\n[-p-state]\n[SEMI_CONNECTOR]\n");
}

}  // namespace
