// Imports and exports of files: how the open dialog starts for a definition, which paths go,
// and what the two commands write.

#include <gtest/gtest.h>

#include "datamodel/DefinitionTables.h"
#include "foundation/JsonParser.h"
#include "options/FileImportExport.h"

namespace {

// Uses EXPECT_TRUE because gtest's ASSERT macros need a function returning void. A text that does
// not parse is printed and fails the test, while the definition is still handed back.
std::unique_ptr<TSysFileImportData> ImportDefinition(const QString& json) {
  auto definition = PMake<TSysFileImportData>();
  EXPECT_TRUE(TJsonParser::Parse(json, definition.get())) << json.toStdString();
  return definition;
}

// Preset turns a definition into the dialog's starting state without opening anything, so each
// field can be compared directly. In the definitions a doubled backslash is JSON escaping inside a
// raw literal; it stands for the same single backslash as the doubled one in the ordinary literals
// expected.
TEST(FileImport, TheDialogStartsAsTheDefinitionSays) {
  // Labels and patterns alternate, separated by bars. The index into these pairs counts from 1:
  // data.csv selects the csv pair, while data.dat matches only the second, all files.
  const QString csvFilter = "Pliki csv|*.csv|Wszystkie pliki|*.*";
  const struct {
    const char* what;
    QString json;
    // The suffix is the file name's own extension if it has one, else that of the format: "ceny"
    // with format 352 gives txt. Folders keep their closing separator, be it a backslash or a
    // slash.
    QString folder, fileName, suffix, filter;
    int filterIndex;
    // Filled only when dont_ask_for_path is set and there is a file_path. With "/srv" and the name
    // x.csv, the path's last part is already taken as the file, so the result is "/srv" and the
    // name is not joined to it.
    QStringList defined;
  } cases[] = {
      {"a csv file in a folder",
       R"({"id":7,"file_path":"D:\\imp\\data.csv",)"
       R"("id_sys_const_list-import_file_format":351})",
       "D:\\imp\\",
       "data.csv",
       "csv",
       csvFilter,
       1,
       {}},
      {"another extension: all files",
       R"({"id":7,"file_path":"D:\\imp\\data.dat",)"
       R"("id_sys_const_list-import_file_format":351})",
       "D:\\imp\\",
       "data.dat",
       "dat",
       csvFilter,
       2,
       {}},
      {"a name without extension takes the format's",
       R"({"id":7,"file_name":"ceny","id_sys_const_list-import_file_format":352})",
       "",
       "ceny",
       "txt",
       "Pliki tekstowe|*.txt|Wszystkie pliki|*.*",
       1,
       {}},
      {"a folder and a name",
       R"({"id":7,"file_path":"/srv/import/","file_name":"ceny.xml",)"
       R"("id_sys_const_list-import_file_format":298})",
       "/srv/import/",
       "ceny.xml",
       "xml",
       "Pliki xml|*.xml|Wszystkie pliki|*.*",
       1,
       {}},
      {"the fourth format: all files alone, xml by default",
       R"({"id":7,"file_name":"dane","id_sys_const_list-import_file_format":527})",
       "",
       "dane",
       "xml",
       "Wszystkie pliki|*.*",
       1,
       {}},
      {"a defined file is not asked for",
       R"({"id":7,"file_path":"D:\\imp\\data.csv","dont_ask_for_path":1,)"
       R"("id_sys_const_list-import_file_format":351})",
       "D:\\imp\\",
       "data.csv",
       "csv",
       csvFilter,
       1,
       {"D:\\imp\\data.csv"}},
      {"a defined folder and name are joined",
       R"({"id":7,"file_path":"D:\\imp\\","file_name":"x.csv","dont_ask_for_path":1,)"
       R"("id_sys_const_list-import_file_format":351})",
       "D:\\imp\\",
       "x.csv",
       "csv",
       csvFilter,
       1,
       {"D:\\imp\\x.csv"}},
      {"a path's last part counts as its file",
       R"({"id":7,"file_path":"/srv","file_name":"x.csv","dont_ask_for_path":1,)"
       R"("id_sys_const_list-import_file_format":351})",
       "/",
       "srv",
       "csv",
       csvFilter,
       1,
       {"/srv"}},
      {"without a path nothing is defined",
       R"({"id":7,"file_name":"x.csv","dont_ask_for_path":1,)"
       R"("id_sys_const_list-import_file_format":351})",
       "",
       "x.csv",
       "csv",
       csvFilter,
       1,
       {}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TSysFileImportData> definition = ImportDefinition(c.json);
    const TImportDialogPreset preset = TFileImportManager::Preset(definition.get());
    EXPECT_EQ(preset.Folder, c.folder) << c.what;
    EXPECT_EQ(preset.FileName, c.fileName) << c.what;
    EXPECT_EQ(preset.DefaultSuffix, c.suffix) << c.what;
    EXPECT_EQ(preset.Filter, c.filter) << c.what;
    EXPECT_EQ(preset.FilterIndex, c.filterIndex) << c.what;
    EXPECT_EQ(preset.DefinedFiles, c.defined) << c.what;
  }
}

// ChooseFiles must answer the defined path itself as the only file, since dont_ask_for_path is set
// and the path is complete.
TEST(FileImport, ADefinedFileGoesAloneWithoutADialog) {
  std::unique_ptr<TSysFileImportData> definition =
      ImportDefinition(R"({"id":7,"file_path":"/srv/import/ceny.csv","dont_ask_for_path":1,)"
                       R"("id_sys_const_list-import_file_format":351})");
  auto manager = PMake<TFileImportManager>();
  // No dialog is scripted: one that opened would fail the test.
  EXPECT_EQ(manager->ChooseFiles(definition.get()), QStringList{"/srv/import/ceny.csv"});
}

// The parameters are compared as exact text, down to the space after "file_path": and the slashes
// written as \/. Then the payload is parsed again, which shows that the escaping loses nothing.
TEST(FileImport, ThePathsGoEscapedInTheDialogsOrder) {
  const struct {
    const char* what;
    QStringList files;
    QString params;
  } cases[] = {
      {"three files, their slashes escaped",
       {"/a/1.csv", "/a/2.csv", "/b/3.csv"},
       R"("id_sys_file_import":7,"file_path": ["\/a\/1.csv","\/a\/2.csv","\/b\/3.csv"])"},
      {"a backslash doubled, a quote escaped",
       {"C:\\dane\\\"nowe\".csv"},
       R"("id_sys_file_import":7,"file_path": ["C:\\dane\\\"nowe\".csv"])"},
  };
  for (const auto& c : cases) {
    TFileImportCommand command(7, c.files);
    EXPECT_EQ(command.GetCommandName(), "file_import_command");
    EXPECT_EQ(command.GetCommandId(), 22);
    EXPECT_EQ(command.GetParams().toStdString(), c.params.toStdString()) << c.what;
    // No option, rows or view data: the payload is the parameters alone.
    EXPECT_EQ(command.GetPayload().toStdString(), (u'{' + c.params + u'}').toStdString()) << c.what;
    auto parsed = PMake<TJsonValue>();
    ASSERT_TRUE(TJsonParser::Parse(command.GetPayload(), parsed.get())) << c.what;
    TJsonValue* paths = parsed->FindChild("file_path");
    ASSERT_NE(paths, nullptr);
    // Reading the paths back by index checks their order too, not only that each one is there.
    QStringList read;
    for (int i = 0; i < paths->Count(); ++i) read.append(paths->GetItem(i)->GetString());
    EXPECT_EQ(read, c.files) << c.what;
  }
}

// The path is written even when empty, while the empty view data leaves no member behind: the
// payload ends after file_path.
TEST(FileExport, FromTheMainMenuOnlyTheDefinitionAndAnEmptyPathGo) {
  TFileExportCommand command(15040, QString(), QString());
  EXPECT_EQ(command.GetCommandName(), "file_export_command");
  EXPECT_EQ(command.GetCommandId(), 19);
  EXPECT_EQ(command.GetPayload(), R"({"id_sys_file_export":15040,"file_path":""})");
}

// The settings must go in as JSON and not as a quoted text. Walking from _view_data through browse
// to the first of the columns would not work on a string.
TEST(FileExport, TheWindowsSettingsGoAsItsViewData) {
  TFileExportCommand command(15040, QString(), R"({"browse":{"columns":["nazwa"]}})");
  const QString payload = command.GetPayload();
  auto parsed = PMake<TJsonValue>();
  ASSERT_TRUE(TJsonParser::Parse(payload, parsed.get())) << payload.toStdString();
  TJsonValue* view = parsed->FindChild("_view_data");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->FindChild("browse")->FindChild("columns")->GetItem(0)->GetString(), "nazwa");
}

}  // namespace
