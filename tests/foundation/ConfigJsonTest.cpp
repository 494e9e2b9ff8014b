/*
 * Checks how the installation's settings are read from a JSON file with the extension .dst in a
 * given folder. Each test writes its files into a temporary folder, builds a configuration over it
 * and looks at the resulting fields. The file is read during construction, so it has to be written
 * before Read() is called. Settings that are absent or unusable leave the defaults in place.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <memory>

#include "foundation/ConfigJson.h"

namespace {

class ConfigJsonTest : public ::testing::Test {
protected:
  // Opening for writing empties an existing file, so a test can write the same name repeatedly.
  // The file is closed when the function ends, which puts the content on disk before the next
  // Read(). A failed ASSERT leaves only this helper, not the calling test.
  void Write(const QString& name, const QByteArray& content) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  // Builds a new object on each call, so a changed file is seen. The folder is passed with its
  // closing slash, and the caller owns the result.
  std::unique_ptr<TConfigJSON> Read(const QStringList& params = {}) {
    return std::unique_ptr<TConfigJSON>(
        PNew<TConfigJSON>(folder.path() + QStringLiteral("/"), params));
  }
  QTemporaryDir folder;
};

TEST_F(ConfigJsonTest, MissingFileGivesALocalInstallation) {
  auto config = Read();
  EXPECT_EQ(config->host, QStringLiteral("127.0.0.1"));
  EXPECT_TRUE(config->local);
  EXPECT_EQ(config->port, 1617);
  EXPECT_EQ(config->comp, 0);
  EXPECT_TRUE(config->softname.isEmpty());
  EXPECT_TRUE(config->ver.isEmpty());
}

TEST_F(ConfigJsonTest, ReadsEverySetting) {
  Write(
      "config.dst",
      R"({"host":"erp.example.com","port":"8183","comp":"1234","softname":"biuro2","ver":"beta"})");
  auto config = Read();
  EXPECT_EQ(config->host, QStringLiteral("erp.example.com"));
  EXPECT_FALSE(config->local);
  EXPECT_EQ(config->port, 8183);
  EXPECT_EQ(config->comp, 1234);
  EXPECT_EQ(config->softname, QStringLiteral("biuro2"));
  EXPECT_EQ(config->ver, QStringLiteral("beta"));
}

TEST_F(ConfigJsonTest, FirstParameterNamesTheFileOnlyWhenItExists) {
  Write("config.dst", R"({"host":"from-config"})");
  Write("biuro.dst", R"({"host":"from-biuro"})");
  // The parameter is given without the extension: "biuro" selects biuro.dst.
  EXPECT_EQ(Read({"biuro"})->host, QStringLiteral("from-biuro"));
  // No "-log.dst" beside the program: the config file is read and the installation is remote.
  auto withSwitch = Read({"-log"});
  EXPECT_EQ(withSwitch->host, QStringLiteral("from-config"));
  EXPECT_FALSE(withSwitch->local);
  // Only the first parameter counts. There is no other.dst, so config.dst is read, although
  // biuro.dst exists and is named second.
  EXPECT_EQ(Read({"other", "biuro"})->host, QStringLiteral("from-config"));
}

TEST_F(ConfigJsonTest, LoadFileTellsWhetherTheFileExists) {
  Write("config.dst", R"({"port":"1"})");
  auto config = Read();
  EXPECT_TRUE(config->LoadFile(QStringLiteral("config")));
  EXPECT_FALSE(config->LoadFile(QStringLiteral("nothing")));
}

TEST_F(ConfigJsonTest, PortAndCompanyValues) {
  // A port may be quoted or a plain number. Text, 0 and 70000, which is above the highest port
  // 65535, all fall back to 1617. The company number has no such range: -5 is kept as it is.
  struct Case {
    const char* file;
    int port;
    qint64 comp;
  } cases[] = {
      {R"({"port":"abc"})", 1617, 0},   {R"({"port":"8183"})", 8183, 0},
      {R"({"port":8185})", 8185, 0},    {R"({"port":"0"})", 1617, 0},
      {R"({"port":"70000"})", 1617, 0}, {R"({"comp":"0"})", 1617, 0},
      {R"({"comp":"-5"})", 1617, -5},   {R"({"comp":"900009"})", 1617, 900009},
  };
  for (const Case& c : cases) {
    Write("config.dst", c.file);
    auto config = Read();
    EXPECT_EQ(config->port, c.port) << c.file;
    EXPECT_EQ(config->comp, c.comp) << c.file;
  }
}

TEST_F(ConfigJsonTest, EmptyHostOrUnreadableFileKeepsTheDefaults) {
  // In all three cases the file exists, so it is the missing host that keeps the installation
  // local, not a missing file.
  for (const char* content : {R"({"host":""})", "not json at all", ""}) {
    Write("config.dst", content);
    auto config = Read();
    EXPECT_EQ(config->host, QStringLiteral("127.0.0.1")) << content;
    EXPECT_TRUE(config->local) << content;
    EXPECT_EQ(config->port, 1617) << content;
  }
}

TEST_F(ConfigJsonTest, KeysAreMatchedInLowerCaseAndOtherKeysIgnored) {
  // Only the key is lowered; the value "Upper" keeps its capital.
  Write("config.dst",
        R"({"HOST":"Upper","connector":"x.exe","param":"-no-gui","nofirm":"1","test":"1"})");
  auto config = Read();
  EXPECT_EQ(config->host, QStringLiteral("Upper"));
  EXPECT_FALSE(config->local);
}

TEST_F(ConfigJsonTest, ProgramFolderName) {
  // A softname becomes a subfolder, while an empty one gives a fixed folder name without a
  // subfolder.
  Write("config.dst", R"({"softname":"biuro2"})");
  EXPECT_EQ(Read()->GetProgramFolderName(), QStringLiteral("Velmora/biuro2"));
  Write("config.dst", R"({"softname":""})");
  EXPECT_EQ(Read()->GetProgramFolderName(), QStringLiteral("Orvane"));
}

}  // namespace
