/*
 * Checks which file of the local cache a relative path may name, how a file's MD5 digest is
 * compared with an expected one, and where the cache folder lies. The fixture builds a real folder
 * tree with symbolic links leading out of the cache, because a refusal can depend on what is on
 * disk and not only on the text. CacheFileOf() answers with a full path, or with an empty string
 * for a refusal. The folder test changes state shared by the whole process and puts it back at the
 * end.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "foundation/FileCachePaths.h"

namespace {

// One path as it arrives and the result wanted for it, both in UTF-8.
struct TPathCase {
  const char* relative;
  const char* expected;  // inside the cache; nullptr for a refusal
};

class FileCachePathsTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    // The closing slash matters, since the fixture and the tests add names straight to this text.
    cache = root.filePath(QStringLiteral("cache/Orvane/"));
    outside = root.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(cache));
    ASSERT_TRUE(QDir().mkpath(outside));
    // A folder of the cache that leads out of it, and a file that does.
    ASSERT_TRUE(QFile::link(outside, cache + QStringLiteral("wyjscie")));
    ASSERT_TRUE(QDir().mkpath(cache + QStringLiteral("faktury")));
    // A symbolic link can be made before its target exists. The target of this one is created at
    // the end of SetUp(), while brak.pdf never is, which leaves the second link dangling.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/cel.pdf"),
                            cache + QStringLiteral("faktury/obcy.pdf")));
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/brak.pdf"),
                            cache + QStringLiteral("faktury/martwy.pdf")));
    QFile target(outside + QStringLiteral("/cel.pdf"));
    ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  }
  QTemporaryDir root;
  QString cache;
  QString outside;
};

TEST_F(FileCachePathsTest, RelativePathsGiveACacheFileOrNothing) {
  // Both kinds of slash separate folders, empty and "." parts vanish, and blanks around the whole
  // path are trimmed. A ".." is refused wherever it stands, even with blanks around it, and so are
  // absolute paths, drive letters and network shares. Folders that do not exist yet are accepted.
  const TPathCase cases[] = {
      {"faktury/2026/FV-17.pdf", "faktury/2026/FV-17.pdf"},
      {"faktury\\2026\\FV-17.pdf", "faktury/2026/FV-17.pdf"},
      {"  faktury/FV-17.pdf  ", "faktury/FV-17.pdf"},
      {"faktury//./2026\\\\FV-17.pdf", "faktury/2026/FV-17.pdf"},
      {"nowy/folder/skan.pdf", "nowy/folder/skan.pdf"},
      {"Dostawa z 3.12.pdf", nullptr},  // no folder
      {"faktury/", nullptr},            // no file name
      {"", nullptr},
      {"   ", nullptr},
      {"../x.pdf", nullptr},
      {"faktury/../../x.pdf", nullptr},
      {"faktury\\..\\..\\x.pdf", nullptr},
      {"faktury/ .. /x.pdf", nullptr},
      {"/etc/passwd", nullptr},
      {"\\\\serwer\\udzial\\x.pdf", nullptr},
      {"C:\\x.pdf", nullptr},
      {"c:/dokumenty/x.pdf", nullptr},
      {"wyjscie/x.pdf", nullptr},       // a link to a folder outside
      {"faktury/obcy.pdf", nullptr},    // the file itself a link outside
      {"faktury/martwy.pdf", nullptr},  // a link to nothing, which a write would make outside
      {"wyjscie/nowy/x.pdf", nullptr},  // below a link outside, not made yet
      {"faktury/Łódź – dostawa.pdf", "faktury/Łódź – dostawa.pdf"},
      {"faktury/WZ\x07.pdf", nullptr},  // control characters, in a name or a folder
      {"faktury/WZ\n14.pdf", nullptr},
      {"faktury\x1b[31m/x.pdf", nullptr},
      {"faktury/WZ\x7f.pdf", nullptr},
      {"faktury/WZ \xc2\x85.pdf", nullptr},
  };
  for (const TPathCase& c : cases) {
    // The table has to be decoded as UTF-8: the bytes C2 85 are then one control character,
    // U+0085, and the Polish letters come out whole.
    const QString got = CacheFileOf(cache, QString::fromUtf8(c.relative));
    if (c.expected)
      EXPECT_EQ(got, cache + QString::fromUtf8(c.expected)) << c.relative;
    else
      EXPECT_TRUE(got.isEmpty()) << c.relative << " gave " << got.toStdString();
  }
  // No cache folder, no file.
  EXPECT_TRUE(CacheFileOf(QString(), QStringLiteral("faktury/x.pdf")).isEmpty());

  // A name of at most 255 bytes (Polish letters take two), a path of at most 4095.
  const QString folders = (QString(200, u'f') + u'/').repeated(21);
  // The extension counts: 251 + 4 is just 255 bytes. With two-byte letters 125 give 254, which
  // fits, and 126 give 256, which does not. The limit holds for folder names as well.
  const struct {
    QString relative;
    bool taken;
  } lengths[] = {
      {QStringLiteral("faktury/") + QString(251, u'W') + QStringLiteral(".pdf"), true},
      {QStringLiteral("faktury/") + QString(252, u'W') + QStringLiteral(".pdf"), false},
      {QStringLiteral("faktury/") + QString(125, u'Ł') + QStringLiteral(".pdf"), true},
      {QStringLiteral("faktury/") + QString(126, u'Ł') + QStringLiteral(".pdf"), false},
      {QString(256, u'f') + QStringLiteral("/x.pdf"), false},
      {folders + QStringLiteral("x.pdf"), false},
  };
  for (const auto& c : lengths) {
    const QString got = CacheFileOf(cache, c.relative);
    EXPECT_EQ(got.isEmpty(), !c.taken) << c.relative.size() << " characters";
    if (c.taken) {
      EXPECT_EQ(got, cache + c.relative);
    }
  }
}

TEST_F(FileCachePathsTest, ACacheFolderReachedThroughALinkStillTakesItsFiles) {
  // The cache folder itself may be a link; only links below it that lead out are refused. The
  // result keeps the folder as it was given and adds the missing slash.
  const QString linked = root.filePath(QStringLiteral("przez-link"));
  ASSERT_TRUE(QFile::link(cache, linked));
  EXPECT_EQ(CacheFileOf(linked, QStringLiteral("a/b.pdf")), linked + QStringLiteral("/a/b.pdf"));
}

TEST_F(FileCachePathsTest, DigestsAndTheChecksumRule) {
  const QString path = root.filePath(QStringLiteral("abc.txt"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("abc");
  // Closing writes the buffered bytes out; otherwise the digest could be taken of an empty file.
  file.close();
  EXPECT_EQ(FileMd5Hex(path), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
  EXPECT_TRUE(FileMd5Hex(root.filePath(QStringLiteral("brak.pdf"))).isEmpty());

  // An empty expected digest accepts any file, but an empty local one, which FileMd5Hex() gives
  // for a missing file, does not match a real digest. When the zeros are dropped, all of them go:
  // 000150... matches 150... but not 0150...
  struct TCase {
    const char* expected;
    const char* actual;
    bool matches;
  } const cases[] = {
      {"900150983CD24FB0D6963F7D28E17F72", "900150983CD24FB0D6963F7D28E17F72", true},
      {" 900150983CD24FB0D6963F7D28E17F72 ", "900150983CD24FB0D6963F7D28E17F72", true},
      {"", "900150983CD24FB0D6963F7D28E17F72", true},
      {"150983CD24FB0D6963F7D28E17F72", "000150983CD24FB0D6963F7D28E17F72", true},
      // Only the local digest loses its zeros: some of them kept, or the server's digest
      // longer than the local one, is another digest.
      {"0150983CD24FB0D6963F7D28E17F72", "000150983CD24FB0D6963F7D28E17F72", false},
      {"0A1B2C", "A1B2C", false},
      {"00A1B2C", "0A1B2C", false},
      {"A1B2C", "00A1B2C", true},
      {"900150983CD24FB0D6963F7D28E17F73", "900150983CD24FB0D6963F7D28E17F72", false},
      {"50983CD24FB0D6963F7D28E17F72", "000150983CD24FB0D6963F7D28E17F72", false},
      {"900150983CD24FB0D6963F7D28E17F72", "", false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ChecksumMatches(QString::fromLatin1(c.expected), QString::fromLatin1(c.actual)),
              c.matches)
        << c.expected << " / " << c.actual;
}

TEST_F(FileCachePathsTest, TheCacheFolderIsTheUsersCacheReadOnce) {
  const QByteArray saved = qgetenv("XDG_CACHE_HOME");
  // An empty folder makes the next GetFileCacheFolder() read the environment again, whatever an
  // earlier test left remembered.
  SetFileCacheFolder(QString());
  qputenv("XDG_CACHE_HOME", root.path().toUtf8());
  const QString first = GetFileCacheFolder();
  EXPECT_EQ(first, root.path() + QStringLiteral("/Orvane/"));
  // The variable now names another folder, but the remembered answer must stay.
  qputenv("XDG_CACHE_HOME", outside.toUtf8());
  EXPECT_EQ(GetFileCacheFolder(), first);
  SetFileCacheFolder(outside);
  EXPECT_EQ(GetFileCacheFolder(), outside + QStringLiteral("/"));
  // Forgets the folder under the temporary root, which is deleted after this test, so that later
  // tests do not get it.
  SetFileCacheFolder(QString());
  qputenv("XDG_CACHE_HOME", saved);
}

}  // namespace
