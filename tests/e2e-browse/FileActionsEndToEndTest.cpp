// The employees' "Import z pliku" and "Eksport do pliku" against the demo server over the extended
// framing: the files chosen in the open window go as paths in the order chosen and the server
// reads them; the export sends the act row and the file the server makes comes back to be saved.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QFileDialog>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "foundation/ConfigJson.h"
#include "options/Browse.h"
#include "options/OptionManager.h"
#include "options/TableDomains.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 EmployeesAction = 1006;
constexpr qint64 ImportAction = 15042;
constexpr qint64 ExportAction = 15043;

// The save window: the proposed name in the test's folder.
class TSaveInto : public TEndToEndLinkUi {
public:
  QString ChooseSaveFileName(const QString& proposedName) override {
    Proposed.append(proposedName);
    return QDir(Folder).filePath(proposedName);
  }
  QString Folder;
  QStringList Proposed;
};

class FileActionsEndToEnd : public ProgramServicesEndToEnd {
protected:
  FileActionsEndToEnd() {
    serverSwitches = {QStringLiteral("--framing"), QStringLiteral("extended")};
  }
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    RegisterTableDomainClasses(domains);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    standIns.Install<IBrowseHost>(&browses);
    saveInto.Folder = folder.path();
    standIns.Install<ILinkUserInterface>(&saveInto);
    // The settings name the host: the link speaks the framing that carries file parts.
    ASSERT_NE(GetConfigJSON(), nullptr);
    GetConfigJSON()->host = QStringLiteral("127.0.0.1");
    GetConfigJSON()->local = false;
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
    NewUserSettings();
    TBasicBrowseForm* form = OpenWindow(EmployeesAction);
    ASSERT_TRUE(form);
    employees = dynamic_cast<TOptionManager*>(form->BrowsePanel()->Layout()->GetMainManager());
    ASSERT_NE(employees, nullptr);
  }

  void Run(qint64 id) {
    TSysActionDst* row = descriptor->GetSysAction(id);
    ASSERT_NE(row, nullptr) << id;
    row->Execute(static_cast<TOptionManagerAbs*>(employees), false);
  }
  // The requests in the server's log that hold the fragment, in their order.
  QStringList LoggedLines(const QString& fragment) const {
    QFile log(session.LogPath());
    QStringList lines;
    if (!log.open(QIODevice::ReadOnly)) return lines;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QString text = QString::fromUtf8(line);
      if (text.contains(QStringLiteral(" Q: ")) && text.contains(fragment)) lines.append(text);
    }
    return lines;
  }
  void Write(const QString& name, const QByteArray& text) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
  }

  QTemporaryDir folder;
  TSaveInto saveInto;
  TOptionManager* employees = nullptr;
};

TEST_F(FileActionsEndToEnd, TheFilesChosenGoInTheirOrderAndACancelSendsNothing) {
  Write(QStringLiteral("kadra1.csv"), "name\nEwa Nowak\n");
  Write(QStringLiteral("kadra 2.csv"), "name\nAdam Wiśniewski\nOlga Lis\n");
  const QString command = QStringLiteral("file_import_command");

  // Cancelled: nothing goes and nothing is said.
  dialogs.Expect(QStringLiteral("TOpenDialog"), TModalResult::Cancel);
  Run(ImportAction);
  ASSERT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(LoggedLines(command).isEmpty());

  // Two files typed in the definition's window, the second first.
  QStringList proposed;
  dialogs.Expect(QStringLiteral("TOpenDialog"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* dialog = qobject_cast<QFileDialog*>(request.window);
                   ASSERT_NE(dialog, nullptr);
                   proposed = dialog->selectedFiles();
                   dialog->setDirectory(folder.path());
                   dialog->selectFile(QStringLiteral(R"("kadra 2.csv" "kadra1.csv")"));
                 });
  dialogs.Expect(QStringLiteral("Zaimportowano pliki: 2 (wierszy: 5)."), TModalResult::Ok);
  Run(ImportAction);
  EXPECT_TRUE(dialogs.AllAnswered());
  ASSERT_EQ(proposed.size(), 1);
  EXPECT_EQ(QFileInfo(proposed.first()).fileName(), "pracownicy.csv");
  const QStringList sent = LoggedLines(command);
  ASSERT_EQ(sent.size(), 1);
  const qsizetype at = sent.first().indexOf(QStringLiteral("\"file_path\""));
  EXPECT_GT(at, 0);
  EXPECT_LT(sent.first().indexOf(QStringLiteral("kadra 2"), at),
            sent.first().indexOf(QStringLiteral("kadra1.csv"), at));
}

TEST_F(FileActionsEndToEnd, TheExportSendsTheActRowAndSavesTheFileTheServerReturns) {
  TTableRowDstAbs* act = employees->GetModel()->GetActRow();
  ASSERT_NE(act, nullptr);
  dialogs.Expect(QStringLiteral("Wyeksportowano wierszy: 1."), TModalResult::Ok);
  Run(ExportAction);
  EXPECT_TRUE(dialogs.AllAnswered());
  const QStringList sent = LoggedLines(QStringLiteral("file_export_command"));
  ASSERT_EQ(sent.size(), 1);
  EXPECT_TRUE(sent.first().contains(QStringLiteral(R"("_sys_id_row":[%1])").arg(act->GetRowId())))
      << sent.first().toStdString();
  EXPECT_EQ(saveInto.Proposed, QStringList({"pracownicy.csv"}));
  QFile saved(folder.filePath(QStringLiteral("pracownicy.csv")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(saved.readAll()).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 2);
  EXPECT_TRUE(lines[0].split(u';').contains(QStringLiteral("name"))) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].contains(QString::number(act->GetRowId()))) << lines[1].toStdString();
}

}  // namespace
