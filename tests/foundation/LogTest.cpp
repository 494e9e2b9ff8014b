/*
 * Exercises the global logger against real files in a temporary data folder, and the stack traces
 * that exceptions carry once logging is on. The fixture points XDG_DATA_HOME at its own folder and
 * has the logger configure itself again, since the logger's state is shared by the whole process
 * and must be put back after each test. Tests set a key, enable the log, write lines, then read
 * the file back through ReadLines, which undoes the escaping, and Unscramble, which undoes the
 * key. A line reaches the file only when the log is enabled and a key is set.
 */
#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <thread>

#include "foundation/Log.h"
#include "platform/PException.h"
#include "platform/PObject.h"

// Outside any namespace, so that its name is written plainly.
class TLogTestInstance : public TPObject {};

namespace {

// The assertion leaves only this helper when it fails; the calling test is marked as failed but
// runs on.
void WriteFile(const QString& aPath, const QByteArray& aContent) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aContent);
}

// One written line, its text unescaped but still scrambled.
struct TLogLine {
  QString level;
  QString rest;
};

// Splits the file into entries and undoes the backslash escapes. A line without the expected
// header is kept under the level "?", so an entry broken by a raw line break shows up as a wrong
// count or level. A file that cannot be opened gives an empty list.
QList<TLogLine> ReadLines(const QString& aFileName) {
  QFile file(aFileName);
  QList<TLogLine> lines;
  if (!file.open(QIODevice::ReadOnly)) return lines;
  const QString content = QString::fromUtf8(file.readAll());
  // Eight digits, a space, nine digits, then the level. The spaces after the level are padding and
  // are consumed with it.
  static const QRegularExpression header(QStringLiteral("^\\d{8} \\d{9} (\\S+) *"));
  for (const QString& line : content.split(u'\n', Qt::SkipEmptyParts)) {
    QRegularExpressionMatch match = header.match(line);
    if (!match.hasMatch()) {
      lines.append({QStringLiteral("?"), line});
      continue;
    }
    QString rest;
    const QString escaped = line.mid(match.capturedEnd());
    for (qsizetype index = 0; index < escaped.size(); ++index) {
      QChar character = escaped.at(index);
      // A backslash and the character after it become one: \n and \r turn into line breaks, and
      // any other character stands for itself, so a doubled backslash gives one. A lone backslash
      // at the very end is kept.
      if (character == u'\\' && index + 1 < escaped.size()) {
        QChar next = escaped.at(++index);
        character = next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
      }
      rest += character;
    }
    lines.append({match.captured(1), rest});
  }
  return lines;
}

// XORs each character with the key, which repeats when the text is longer. XOR is its own inverse,
// so the same step scrambles and restores: ":" (0x3A) against "0" (0x30) gives 0x0A, a line feed,
// and 0x0A against "0" gives ":" again. The key must not be empty when there is text, as its size
// is the divisor.
QString Unscramble(const QString& aText, const QString& aKey) {
  QString result;
  for (qsizetype index = 0; index < aText.size(); ++index)
    result += QChar(
        static_cast<char16_t>(aText.at(index).unicode() ^ aKey.at(index % aKey.size()).unicode()));
  return result;
}

class LogTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FHome.isValid());
    FOldHome = qgetenv("XDG_DATA_HOME");
    // Kept beside the old value because qgetenv returns an empty array both for an unset variable
    // and for an empty one.
    FHadHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    UseDataHome(FHome.path());
  }

  // Puts back the process-wide state: log off, no key, no stack capture, then the environment. A
  // leftover stack capture would break the test that expects an exception made before Enable() to
  // have no trace.
  void TearDown() override {
    TGlobalLogger::Disable();
    TGlobalLogger::SetScrambleKey(QString(), QString());
    Exception::SetStackCapture(nullptr);
    // Closes the file while the test's folder is still the data folder.
    TGlobalLogger::Configure();
    if (FHadHome)
      qputenv("XDG_DATA_HOME", FOldHome);
    else
      qunsetenv("XDG_DATA_HOME");
  }

  // The variable must be set before Configure(), which is what makes the logger take up the new
  // folder.
  void UseDataHome(const QString& aPath) {
    qputenv("XDG_DATA_HOME", QFile::encodeName(aPath));
    TGlobalLogger::Configure();
  }

  QString LogsFolder() const { return FHome.path() + QStringLiteral("/Orvane/logs/"); }

  QTemporaryDir FHome;
  QByteArray FOldHome;
  bool FHadHome = false;
};

TEST_F(LogTest, WithoutALogsFolderTheLogStaysOff) {
  // A regular file stands where a parent folder would be needed, so no folder can be created below
  // it.
  WriteFile(FHome.filePath(QStringLiteral("file")), "x");
  UseDataHome(FHome.filePath(QStringLiteral("file/data")));
  TGlobalLogger::Enable();
  EXPECT_TRUE(TGlobalLogger::IsImpossible());
  EXPECT_FALSE(TGlobalLogger::IsEnabled());
  // With a key set as well, the missing folder is the only thing left that keeps the line from
  // being written.
  TGlobalLogger::SetScrambleKey(QStringLiteral("1"), QStringLiteral("2"));
  TGlobalLogger::LogInfo(QStringLiteral("nothing"));
  EXPECT_EQ(TGlobalLogger::CurrentFileName(), QString());
}

TEST_F(LogTest, NoFileBeforeTheLogIsOnAndNoLineWithoutAKey) {
  // First a key with the log off, then the log on with no key: neither alone may create a file.
  TGlobalLogger::SetScrambleKey(QStringLiteral("1010913"), QStringLiteral("7"));
  TGlobalLogger::LogInfo(QStringLiteral("while off"));
  EXPECT_EQ(TGlobalLogger::CurrentFileName(), QString());

  TGlobalLogger::SetScrambleKey(QString(), QString());
  TGlobalLogger::Enable();
  ASSERT_TRUE(TGlobalLogger::IsEnabled());
  TGlobalLogger::LogInfo(QStringLiteral("before login"));
  EXPECT_EQ(TGlobalLogger::CurrentFileName(), QString());
  EXPECT_TRUE(QDir(LogsFolder()).entryList(QDir::Files).isEmpty());
}

TEST_F(LogTest, LinesAreScrambledWithTheLoginKeyAndCanBeReadBack) {
  // The two parts given to SetScrambleKey joined end to end: "1010913" and "42".
  const QString key = QStringLiteral("101091342");
  TGlobalLogger::SetScrambleKey(QStringLiteral("1010913"), QStringLiteral("42"));
  TGlobalLogger::Enable();
  // ":" and "=" against the key's digits give line breaks, which must not split the entry.
  const QString texts[] = {QStringLiteral("Zażółć gęślą jaźń: 1:2:3 = \\ koniec"),
                           QStringLiteral(":::::::::::"),
                           QStringLiteral("Zażółć gęślą jaźń: 1:2:3 = \\ koniec")};
  for (const QString& text : texts) TGlobalLogger::LogInfo(text);
  TGlobalLogger::LogLine(TLogLevel::llError, QStringLiteral("błąd"), nullptr);

  const QString fileName = TGlobalLogger::CurrentFileName();
  ASSERT_FALSE(fileName.isEmpty());
  EXPECT_EQ(QFileInfo(fileName).absolutePath() + u'/', LogsFolder());
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^test_foundation_\\d{8}_\\d{6}\\.dlg$"))
                  .match(QFileInfo(fileName).fileName())
                  .hasMatch())
      << fileName.toStdString();

  const QList<TLogLine> lines = ReadLines(fileName);
  ASSERT_EQ(lines.size(), 4);
  for (int index = 0; index < 3; ++index) {
    EXPECT_EQ(lines[index].level, QStringLiteral("info"));
    // Guards against a log that writes plain text, which the comparison after unscrambling alone
    // might not explain.
    EXPECT_NE(lines[index].rest, texts[index]);
    EXPECT_EQ(Unscramble(lines[index].rest, key), texts[index]);
  }
  // Equal texts give equal scrambled lines because the key starts again at its first character on
  // every line.
  EXPECT_EQ(lines[0].rest, lines[2].rest);
  EXPECT_EQ(lines[3].level, QStringLiteral("ERROR"));
  EXPECT_EQ(Unscramble(lines[3].rest, key), QStringLiteral("błąd"));

  // Another connection scrambles the same text differently.
  TGlobalLogger::SetScrambleKey(QStringLiteral("1010913"), QStringLiteral("43"));
  TGlobalLogger::LogInfo(texts[0]);
  const QList<TLogLine> more = ReadLines(fileName);
  ASSERT_EQ(more.size(), 5);
  EXPECT_NE(more[4].rest, lines[0].rest);
  EXPECT_EQ(Unscramble(more[4].rest, QStringLiteral("101091343")), texts[0]);
}

TEST_F(LogTest, InstanceClassIsWrittenWithTheLine) {
  TGlobalLogger::SetScrambleKey(QStringLiteral("5"), QString());
  TGlobalLogger::Enable();
  TLogTestInstance* instance = PNew<TLogTestInstance>();
  TGlobalLogger::LogInfo(QStringLiteral("podgląd"), instance);
  delete instance;
  const QList<TLogLine> lines = ReadLines(TGlobalLogger::CurrentFileName());
  ASSERT_EQ(lines.size(), 1);
  // The class name stands unscrambled before the text. It has 16 letters, so with the space the
  // scrambled part begins at position 17.
  ASSERT_TRUE(lines[0].rest.startsWith(QStringLiteral("TLogTestInstance ")));
  EXPECT_EQ(Unscramble(lines[0].rest.mid(17), QStringLiteral("5")), QStringLiteral("podgląd"));
}

TEST_F(LogTest, DisablingKeepsTheFileAndEnablingAgainContinuesInIt) {
  TGlobalLogger::SetScrambleKey(QStringLiteral("2"), QStringLiteral("3"));
  TGlobalLogger::Enable();
  TGlobalLogger::LogInfo(QStringLiteral("one"));
  const QString fileName = TGlobalLogger::CurrentFileName();
  TGlobalLogger::Disable();
  EXPECT_FALSE(TGlobalLogger::IsEnabled());
  TGlobalLogger::LogInfo(QStringLiteral("while off"));
  TGlobalLogger::Enable();
  TGlobalLogger::LogInfo(QStringLiteral("two"));
  TGlobalLogger::Flush();
  EXPECT_EQ(TGlobalLogger::CurrentFileName(), fileName);
  const QList<TLogLine> lines = ReadLines(fileName);
  // The line logged while off is dropped, not held back until the log is enabled again.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(Unscramble(lines[1].rest, QStringLiteral("23")), QStringLiteral("two"));
  EXPECT_EQ(QDir(LogsFolder()).entryList({QStringLiteral("*.dlg")}, QDir::Files).size(), 1);
}

TEST_F(LogTest, FilesOlderThanThirtyDaysAreArchived) {
  ASSERT_TRUE(QDir().mkpath(LogsFolder()));
  // Only old_run.dlg is both old enough and a .dlg file. The recent log and the equally old text
  // file must stay where they are.
  const std::pair<const char*, int> files[] = {
      {"old_run.dlg", 40}, {"recent_run.dlg", 5}, {"other.txt", 40}};
  for (const auto& [name, age] : files) {
    QFile file(LogsFolder() + QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.write("x");
    // The byte must be on disk before the time is set, since a later write would make the file
    // look new again.
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-age),
                                 QFileDevice::FileModificationTime));
  }
  TGlobalLogger::SetScrambleKey(QStringLiteral("1"), QStringLiteral("1"));
  TGlobalLogger::Enable();
  TGlobalLogger::LogInfo(QStringLiteral("start"));
  EXPECT_TRUE(QFile::exists(LogsFolder() + QStringLiteral("old/old_run.dlg")));
  EXPECT_FALSE(QFile::exists(LogsFolder() + QStringLiteral("old_run.dlg")));
  EXPECT_TRUE(QFile::exists(LogsFolder() + QStringLiteral("recent_run.dlg")));
  EXPECT_TRUE(QFile::exists(LogsFolder() + QStringLiteral("other.txt")));
}

TEST_F(LogTest, LinesFromManyThreadsStayWhole) {
  TGlobalLogger::SetScrambleKey(QStringLiteral("77"), QString());
  TGlobalLogger::Enable();
  const QString text = QStringLiteral("wątek %1 wiersz %2 ") + QString(200, u'x');
  std::vector<std::thread> threads;
  // Four threads with 50 lines each give the 200 entries expected below. They share text safely
  // because arg() returns a new string and leaves the original alone.
  for (int thread = 0; thread < 4; ++thread)
    threads.emplace_back([thread, &text] {
      for (int line = 0; line < 50; ++line) TGlobalLogger::LogInfo(text.arg(thread).arg(line));
    });
  for (std::thread& thread : threads) thread.join();
  const QList<TLogLine> lines = ReadLines(TGlobalLogger::CurrentFileName());
  ASSERT_EQ(lines.size(), 200);
  for (const TLogLine& line : lines) {
    const QString plain = Unscramble(line.rest, QStringLiteral("77"));
    // Checking both ends catches lines that were cut or mixed with another thread's text; the
    // order of the lines is left open.
    EXPECT_TRUE(plain.startsWith(QStringLiteral("wątek ")) && plain.endsWith(QString(200, u'x')))
        << plain.toStdString();
  }
}

TEST_F(LogTest, ExceptionsCarryAStackTraceOnceTheLogIsOn) {
  // Made before Enable(), so no stack capture is in place and the trace is empty.
  EXPECT_TRUE(PException(QStringLiteral("before")).StackTrace().isEmpty());
  TGlobalLogger::Enable();
  const PException error(QStringLiteral("after"));
  const QStringList frames = error.StackTrace().split(u'\n');
  ASSERT_GE(frames.size(), 2);
  // Module, offset, procedure and address on every frame.
  static const QRegularExpression frame(QStringLiteral("^\\S+ 0x[0-9a-f]+ .+ \\[0x[0-9a-f]+\\]$"));
  for (const QString& line : frames)
    EXPECT_TRUE(frame.match(line).hasMatch()) << line.toStdString();
  // It starts where the exception was made, named although the program exports no symbols.
  EXPECT_TRUE(frames.first().startsWith(QStringLiteral("test_foundation ")));
  EXPECT_TRUE(frames.first().contains(QStringLiteral("ExceptionsCarryAStackTraceOnceTheLogIsOn")))
      << frames.first().toStdString();
}

}  // namespace
