/*
 * Checks how TAppDataJSON fills itself from theme.dcf in a given folder, and how the process holds
 * one such object. Each reading test works in a temporary folder of its own and looks at the
 * resulting members. Whatever the file holds, the result is a JSON object, at worst an empty one.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "ui/AppDataJSON.h"

namespace {

// The file is closed when the function returns, so the content is on disk before a caller reads
// it.
void WriteFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

// Keys come out in lower case, and a number and a string of the same digits give the same text. In
// a file that breaks off, the complete first member is kept and the unfinished second one dropped.
TEST(AppDataJSON, ReadsTheThemeFileOfTheFolder) {
  const QStringList none;
  const QStringList both{"bannertopgradientcolor=5708634", "bannerbottomgradientcolor=10175387"};
  struct Case {
    const char* what;
    const char* content;  // nullptr: no file
    QStringList members;  // key=text, in order
  } cases[] = {
      {"no file", nullptr, none},
      {"colours", "{\"bannertopgradientcolor\":5708634,\"BannerBottomGradientColor\":\"10175387\"}",
       both},
      {"empty file", "", none},
      {"no object", "5708634", none},
      {"cut short",
       "{\"bannertopgradientcolor\":5708634,\"bannerbottomgra",
       {"bannertopgradientcolor=5708634"}},
  };
  for (const Case& c : cases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    if (c.content) WriteFile(folder.filePath(QStringLiteral("theme.dcf")), QByteArray(c.content));
    std::unique_ptr<TAppDataJSON> data(PNew<TAppDataJSON>(folder.path()));
    EXPECT_EQ(data->GetKind(), TJsonKind::jkObject) << c.what;
    QStringList members;
    for (int i = 0; i < data->Count(); ++i)
      members << data->GetItem(i)->GetKey() + QLatin1Char('=') + data->GetItem(i)->GetString();
    EXPECT_EQ(members, c.members) << c.what;
  }
}

TEST(AppDataJSON, AFolderNamedLikeTheFileIsNoThemeFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("theme.dcf")));
  std::unique_ptr<TAppDataJSON> data(PNew<TAppDataJSON>(folder.path()));
  EXPECT_EQ(data->Count(), 0);
}

// SetAppDataJSON takes ownership, so no smart pointer holds these objects and the first must not
// be used once replaced. The closing null frees the second and leaves nothing behind for later
// tests.
TEST(AppDataJSON, TheProcessKeepsOneAndFreesWhatItReplaces) {
  QTemporaryDir folder;
  TAppDataJSON* first = PNew<TAppDataJSON>(folder.path());
  SetAppDataJSON(first);
  EXPECT_EQ(GetAppDataJSON(), first);
  // Handing the same object over again must not free it.
  SetAppDataJSON(first);
  EXPECT_EQ(GetAppDataJSON()->GetKind(), TJsonKind::jkObject);
  TAppDataJSON* second = PNew<TAppDataJSON>(folder.path());
  SetAppDataJSON(second);
  EXPECT_EQ(GetAppDataJSON(), second);
  SetAppDataJSON(nullptr);
  EXPECT_EQ(GetAppDataJSON(), nullptr);
}

}  // namespace
