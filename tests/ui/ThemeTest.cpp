/*
 * Checks which theme a program gets and what the two themes answer about the splash screen, filter
 * row and cell margin. Theme objects are made on a temporary folder where a splash picture can be
 * placed. The choice by program name can't be tested within one process, so this program starts
 * itself again under other names and hands the expected kind over in an environment variable.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "platform/PException.h"
#include "ui/IconSet.h"
#include "ui/UITheme.h"

namespace {

TEST(UITheme, WhatTheTwoThemesAnswer) {
  QTemporaryDir folder;
  std::unique_ptr<TUIThemeAbs> byDefault(PNew<TUIThemeDefault>(folder.path()));
  std::unique_ptr<TUIThemeAbs> kestrel(TUIThemeFactory::CreateTheme(TUIThemeKind::tkKestrel));
  ASSERT_NE(kestrel, nullptr);
  EXPECT_TRUE(byDefault->ShowSplash());
  EXPECT_TRUE(byDefault->ShowFilterRow());
  EXPECT_EQ(byDefault->GetCellTextMargin(), 2);
  EXPECT_FALSE(kestrel->ShowSplash());
  EXPECT_FALSE(kestrel->ShowFilterRow());
  EXPECT_EQ(kestrel->GetCellTextMargin(), 2);
  // A value outside the known kinds gives no theme instead of the default one.
  EXPECT_EQ(TUIThemeFactory::CreateTheme(static_cast<TUIThemeKind>(2)), nullptr);
}

TEST(UITheme, SplashPictureFromTheAppDataFolder) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("loader.png"));
  std::unique_ptr<TUIThemeAbs> theme(PNew<TUIThemeDefault>(folder.path()));
  // The folder is still empty, so the built-in picture is answered. That answer must not stick:
  // the same theme object finds the file saved below.
  EXPECT_EQ(theme->GetSplashPicture(), IconPicture(QStringLiteral("ILoader")));

  QImage written(60, 30, QImage::Format_RGB32);
  written.fill(Qt::red);
  ASSERT_TRUE(written.save(path, "PNG"));
  const QImage* picture = theme->GetSplashPicture();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->size(), QSize(60, 30));
  // Callers keep the picture: later calls answer the same one.
  EXPECT_EQ(theme->GetSplashPicture(), picture);

  // The second theme ignores the folder's picture.
  std::unique_ptr<TUIThemeAbs> kestrel(TUIThemeFactory::CreateTheme(TUIThemeKind::tkKestrel));
  EXPECT_EQ(kestrel->GetSplashPicture(), IconPicture(QStringLiteral("ILoader")));
}

TEST(UITheme, ASplashFileThatIsNoPictureIsReported) {
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("loader.png")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("not a picture");
  // Closed before the theme looks, so that it meets the full content and not a file still being
  // written.
  file.close();
  std::unique_ptr<TUIThemeAbs> theme(PNew<TUIThemeDefault>(folder.path()));
  EXPECT_THROW(theme->GetSplashPicture(), PException);
}

// Run by the test below in a copy of this program under another name.
TEST(ThemeOfThisRun, FollowsTheProgramName) {
  // Unset in an ordinary run of the suite, where the program's name says nothing about the
  // expected kind, so the test is skipped there.
  const QByteArray expected = qgetenv("VIEWER_EXPECTED_THEME_KIND");
  if (expected.isEmpty()) GTEST_SKIP() << "run under a chosen program name only";
  EXPECT_EQ(int(TUIThemeFactory::GetThemeKind()), expected.toInt());
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(TUIThemeFactory::GetTheme(), theme);
  EXPECT_EQ(theme->ShowSplash(), expected.toInt() == int(TUIThemeKind::tkDefault));
}

// The name has to match exactly: a different case or an added extension leads to the default
// theme.
TEST(UITheme, TheProgramNameChoosesTheTheme) {
  struct Case {
    const char* name;
    TUIThemeKind kind;
  } cases[] = {{"Kestrel", TUIThemeKind::tkKestrel},
               {"Velmora", TUIThemeKind::tkDefault},
               {"kestrel", TUIThemeKind::tkDefault},
               {"Kestrel.exe", TUIThemeKind::tkDefault}};
  // Beside this program, so that a hard link can give it another name.
  QTemporaryDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/names-XXXXXX"));
  ASSERT_TRUE(folder.isValid());
  const QString self = QCoreApplication::applicationFilePath();
  for (const Case& c : cases) {
    const QString program = folder.filePath(QString::fromLatin1(c.name));
    // A link avoids copying the whole program for each name; where the file system refuses it, a
    // copy does the same job.
    if (::link(QFile::encodeName(self).constData(), QFile::encodeName(program).constData()) != 0) {
      ASSERT_TRUE(QFile::copy(self, program)) << c.name;
    }
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A number is never an empty text, so the child really runs its check. Were it skipped, the
    // child would still exit with 0 and the case would pass without proof.
    environment.insert(QStringLiteral("VIEWER_EXPECTED_THEME_KIND"), QString::number(int(c.kind)));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The filter keeps the child to the one test meant for it; without it the child would run this
    // test too and start further copies.
    run.start(program, {QStringLiteral("--gtest_filter=ThemeOfThisRun.*")});
    ASSERT_TRUE(run.waitForFinished(120000)) << c.name;
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << c.name;
    EXPECT_EQ(run.exitCode(), 0) << c.name << "\n" << run.readAll().toStdString();
  }
}

}  // namespace
