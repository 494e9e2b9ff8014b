// Against the demo server, as admin of the system package's base (company 2), on its units of
// measure: a row's package is named, or its absence said; rows go to a package chosen once in
// the packages' list, their assignments inserted or moved, and the company's own rows are
// refused; the copies of ids, rows and the TAB table; a delete of marked rows that the server
// refuses half-way ends there and still sums up; a row replaced from the clipboard; a correction
// names its source; the current row's delete rules; locking by command, refused or not; a row
// locked by a register keeps its lock and asks before it is unlocked.

#include <gtest/gtest.h>

#include <QtCore/QPointer>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/EditBuffer.h"
#include "forms/FormEdit.h"
#include "foundation/GlobalState.h"
#include "options/Browse.h"
#include "options/ChooseForm.h"
#include "options/LookupWindows.h"
#include "options/OptionManagerList.h"
#include "options/OptionRowCommands.h"
#include "options/PredefinedActions.h"
#include "options/TableDomains.h"
#include "ui/ClipboardDst.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 System = qint64(2) << 32;
constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 Admin = Company + 1;
constexpr qint64 UnitsAction = 25500;
constexpr qint64 PackagesAction = 57;
constexpr qint64 Pieces = System + 25510;
constexpr qint64 Kilograms = System + 25511;
constexpr qint64 Metres = System + 25512;
constexpr qint64 Litres = System + 25513;
constexpr qint64 Hours = System + 25514;
constexpr qint64 Sets = Company + 25515;
constexpr qint64 Trade = System + 25520;
constexpr qint64 Production = System + 25522;

const QString TradeText = QStringLiteral(
    "Wiersz należy do pakietu:<br><br>Handel<br><br>Sprzedaż, zakupy i gospodarka magazynowa.");
const QString PayrollText = QStringLiteral(
    "Wiersz należy do pakietu:<br><br>Kadry i płace<br><br>Ewidencja pracowników, czas pracy i "
    "wynagrodzenia.");
const QString ProductionText = QStringLiteral(
    "Wiersz należy do pakietu:<br><br>Produkcja<br><br>Technologie, zlecenia i rozliczenie "
    "produkcji.");
const QString NoPackageText = QStringLiteral("Wiersz nie należy do żadnego pakietu.");
const QString NotPackageBaseText = QStringLiteral("Wiersz nie należy do bazy pakietowej.");
const QString AssignmentInsert =
    QStringLiteral(R"("action":"insert","data":{"name":"sys_row_package")");
const QString AssignmentUpdate =
    QStringLiteral(R"("action":"update","data":{"name":"sys_row_package")");

class RowCommandsEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    FSavedCompany = GetCompanyDatabaseNumber();
    RegisterTableDomainClasses(domains);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    standIns.Install<IBrowseHost>(&browses);
    standIns.Install<IChooseWindows>(&chooseWindows);
  }
  void TearDown() override {
    ProgramServicesEndToEnd::TearDown();
    SetCompanyDatabaseNumber(FSavedCompany);
  }
  // Signs in to the company and opens the units of measure.
  void OpenUnits(const QString& company = QStringLiteral("2")) {
    SetCompanyDatabaseNumber(company);
    SignIn(QStringLiteral("admin"), QStringLiteral("admin"), Admin, company);
    NewUserSettings();
    TBasicBrowseForm* form = OpenWindow(UnitsAction);
    ASSERT_TRUE(form);
    units = LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("jednostki"));
    ASSERT_NE(units, nullptr);
  }
  TTableRowDstAbs* Row(TOptionManager* manager, qint64 id) {
    return manager->GetModel()->GetTable()->FindRowById(id);
  }
  // The act row, nothing marked.
  void Act(qint64 id) {
    units->GetGridLink()->ClearSelection();
    TTableRowDstAbs* row = Row(units, id);
    ASSERT_NE(row, nullptr) << id;
    units->GetModel()->SetActRow(row);
  }
  // Only these rows marked.
  static void Mark(TOptionManager* manager, const QList<qint64>& ids) {
    manager->GetGridLink()->ClearSelection();
    TGridData* data = manager->GetGrid()->GetGridData();
    ASSERT_NE(data, nullptr);
    QList<IGridRow*> marked;
    for (qint64 id : ids) marked << data->GetRows().FindById(id);
    ASSERT_FALSE(marked.contains(nullptr));
    manager->GetGridLink()->SelectRows(marked);
  }
  // What "Pakiet wiersza" says of the row.
  QString PackageSaid(qint64 id) {
    Act(id);
    QString said;
    dialogs.Expect(QStringLiteral("Wiersz"), TModalResult::Ok,
                   [&said](const TModalRequest& request) { said = request.text; });
    TOptionRowCommands::ShowRowPackage(*units);
    EXPECT_TRUE(dialogs.AllAnswered());
    return said;
  }
  // The packages' list answers the package chosen in it.
  void ExpectPackageChosen(qint64 package) {
    dialogs.Expect(QStringLiteral("Pakiety"), TModalResult::Ok,
                   [package](const TModalRequest& request) {
                     auto* chooser = dynamic_cast<TBasicBrowseForm*>(request.window);
                     ASSERT_NE(chooser, nullptr);
                     EXPECT_EQ(chooser->Manager()->GetOptionId(), 36);
                     TDataBaseModelDst* model = chooser->Manager()->GetModel();
                     IGridRow* row = model->FindGridRow(package);
                     ASSERT_NE(row, nullptr) << "package " << package << " is not listed";
                     model->SetActGridRow(row);
                   });
  }

  TBrowseChooseWindows chooseWindows;
  TOptionManager* units = nullptr;

private:
  QString FSavedCompany;
};

TEST_F(RowCommandsEndToEnd, ARowsPackageIsNamedOrItsAbsenceSaid) {
  OpenUnits();
  if (HasFatalFailure()) return;
  struct Case {
    const char* name;
    qint64 row;
    QString said;
  };
  const Case cases[] = {
      {"in the trade package", Kilograms, TradeText},
      {"in the payroll package", Hours, PayrollText},
      {"in no package", Metres, NoPackageText},
      {"the company's own row", Sets, NotPackageBaseText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PackageSaid(c.row), c.said);
  }
  EXPECT_EQ(Logged(AssignmentInsert) + Logged(AssignmentUpdate), 0);
  // The rows know it too: only a system row that no package claims is unpackaged.
  EXPECT_TRUE(Row(units, Metres)->IsUnpackagedRow());
  EXPECT_FALSE(Row(units, Kilograms)->IsUnpackagedRow());
  EXPECT_FALSE(Row(units, Sets)->IsUnpackagedRow());
}

TEST_F(RowCommandsEndToEnd, RowsGoToThePackageChosenOnceAndTheCompanysRowsAreRefused) {
  OpenUnits();
  if (HasFatalFailure()) return;
  // The act row, the choice cancelled: nothing is written.
  Act(Metres);
  dialogs.Expect(QStringLiteral("Pakiety"), TModalResult::Cancel);
  TOptionRowCommands::CopyRowsToBasePackage(*units);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(AssignmentInsert) + Logged(AssignmentUpdate), 0);
  EXPECT_EQ(PackageSaid(Metres), NoPackageText);

  // The act row in no package gets an assignment, without a closing message.
  Act(Metres);
  ExpectPackageChosen(Production);
  TOptionRowCommands::CopyRowsToBasePackage(*units);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(AssignmentInsert), 1);
  EXPECT_EQ(Logged(AssignmentUpdate), 0);
  EXPECT_FALSE(Row(units, Metres)->IsUnpackagedRow());
  EXPECT_EQ(PackageSaid(Metres), ProductionText);

  // Marked rows: one choice for all; a row in a package moves, one in none is added, the
  // company's own row is passed over.
  Mark(units, {Kilograms, Litres, Sets});
  ExpectPackageChosen(System + 25521);
  dialogs.Expect(QStringLiteral("Zakończono operację"), TModalResult::Ok);
  TOptionRowCommands::CopyRowsToBasePackage(*units);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(AssignmentInsert), 2);
  EXPECT_EQ(Logged(AssignmentUpdate), 1);
  EXPECT_EQ(PackageSaid(Kilograms), PayrollText);
  EXPECT_EQ(PackageSaid(Litres), PayrollText);
  EXPECT_EQ(PackageSaid(Pieces), TradeText);
  EXPECT_EQ(PackageSaid(Sets), NotPackageBaseText);

  // Only the company's rows: refused before anything is chosen.
  Mark(units, {Sets});
  dialogs.Expect(QStringLiteral("Żaden z zaznaczonych wierszy nie jest z bazy pakietowej"),
                 TModalResult::Ok);
  TOptionRowCommands::CopyRowsToBasePackage(*units);
  Act(Sets);
  dialogs.Expect(NotPackageBaseText, TModalResult::Ok);
  TOptionRowCommands::CopyRowsToBasePackage(*units);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(AssignmentInsert), 2);
  EXPECT_EQ(Logged(AssignmentUpdate), 1);
}

// A withdrawn package refuses rows: the server's reason is shown, the operation ends at the
// refused row without "Zakończono operację", and no row reads as moved.
TEST_F(RowCommandsEndToEnd, ARefusedAssignmentIsReportedAndNotSummedUpAsDone) {
  OpenUnits();
  if (HasFatalFailure()) return;
  const qint64 withdrawn = System + 25523;
  const QString refusal =
      QStringLiteral("Pakiet „Środki trwałe” jest wycofany i nie przyjmuje pozycji.");
  struct Case {
    const char* name;
    QList<qint64> marked;  // none: the act row
    qint64 act;
    int inserts;
    int updates;
  };
  const Case cases[] = {
      {"the act row in no package", {}, Metres, 1, 0},
      {"the act row in a package", {}, Kilograms, 0, 1},
      {"marked rows, the first refused", {Metres, Litres}, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int inserts = Logged(AssignmentInsert);
    const int updates = Logged(AssignmentUpdate);
    if (c.marked.isEmpty())
      Act(c.act);
    else
      Mark(units, c.marked);
    ExpectPackageChosen(withdrawn);
    dialogs.Expect(refusal, TModalResult::Ok);
    TOptionRowCommands::CopyRowsToBasePackage(*units);
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(Logged(AssignmentInsert) - inserts, c.inserts);
    EXPECT_EQ(Logged(AssignmentUpdate) - updates, c.updates);
    for (qint64 unpackaged : {Metres, Litres}) {
      EXPECT_TRUE(Row(units, unpackaged)->IsUnpackagedRow());
      EXPECT_EQ(PackageSaid(unpackaged), NoPackageText);
    }
    EXPECT_EQ(PackageSaid(Kilograms), TradeText);
  }
}

TEST_F(RowCommandsEndToEnd, IdsRowsAndTheTabTableGoToTheClipboard) {
  OpenUnits();
  if (HasFatalFailure()) return;
  Act(Pieces);
  GetClipboardDst()->SetText(QStringLiteral("before"));
  EXPECT_TRUE(TOptionRowCommands::CopyRowIds(*units));
  EXPECT_EQ(GetClipboardDst()->GetText(), QString::number(Pieces));
  // Marked rows, without blanks.
  Mark(units, {Kilograms, Litres});
  EXPECT_TRUE(TOptionRowCommands::CopyRowIds(*units));
  EXPECT_EQ(GetClipboardDst()->GetText(),
            QString::number(Kilograms) + u',' + QString::number(Litres));
  // An administrator's rows go as ordinary text.
  TOptionRowCommands::CopyRowsJson(*units);
  const QString json = GetClipboardDst()->GetText();
  EXPECT_TRUE(json.contains(QStringLiteral("litr"))) << json.toStdString();
  EXPECT_TRUE(json.contains(QStringLiteral("kilogram"))) << json.toStdString();
  EXPECT_FALSE(json.contains(QStringLiteral("sztuka"))) << json.toStdString();

  // The TAB table: the captions of all the grid's columns, then a line per row; a line break of a
  // value becomes a blank, quotes go.
  Mark(units, {Pieces, Sets});
  TOptionRowCommands::CopyRowsAsText(*units);
  const QStringList lines = GetClipboardDst()->GetText().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3) << GetClipboardDst()->GetText().toStdString();
  EXPECT_EQ(lines[0], QStringLiteral("id\tSymbol\tNazwa\tOpis"));
  EXPECT_EQ(lines[1], QString::number(Pieces) +
                          QStringLiteral("\tszt.\tsztuka\tPodstawowa jednostka ilościowa. Dla "
                                         "towarów liczonych na sztuki."));
  EXPECT_EQ(lines[2],
            QString::number(Sets) + QStringLiteral("\tkpl.\tkomplet\tKomplet montażowy firmy."));
  // Without marks, the act row's line.
  Act(Hours);
  EXPECT_EQ(TOptionRowCommands::RowsAsText(*units),
            QStringLiteral("id\tSymbol\tNazwa\tOpis\r\n") + QString::number(Hours) +
                QStringLiteral("\tgodz.\tgodzina\tJednostka czasu pracy."));
  EXPECT_TRUE(dialogs.AllAnswered());
}

// The packages' list: deleting marked packages goes from the last marked to the first; the
// server refuses a package that rows are assigned to, which ends the deletes there, and the
// summary still counts what went.
TEST_F(RowCommandsEndToEnd, ARefusedDeleteEndsTheMarkedRowsDeletesAndTheSummaryShows) {
  OpenUnits();
  if (HasFatalFailure()) return;
  dialogs.Expect(QStringLiteral("Nie zaznaczyłeś żadnych pozycji do skasowania."),
                 TModalResult::Ok);
  Act(Metres);
  EXPECT_FALSE(TOptionRowCommands::DeleteSelectedRows(*units));
  // Answered No: nothing goes.
  const QString deletes = QStringLiteral(R"("action":"delete")");
  Mark(units, {Metres, Litres});
  dialogs.Expect(QStringLiteral("Chcesz usunąć 2 pozycje. Usunięcie będzie nieodwracalne."),
                 TModalResult::No);
  EXPECT_FALSE(TOptionRowCommands::DeleteSelectedRows(*units));
  EXPECT_EQ(Logged(deletes), 0);
  EXPECT_NE(Row(units, Litres), nullptr);
  EXPECT_TRUE(dialogs.AllAnswered());

  TBasicBrowseForm* list = OpenWindow(PackagesAction);
  ASSERT_TRUE(list);
  TOptionManager* packages = list->Manager();
  ASSERT_NE(packages, nullptr);
  ASSERT_NE(Row(packages, Trade), nullptr);
  ASSERT_NE(Row(packages, Production), nullptr);
  Mark(packages, {Trade, Production});
  dialogs.Expect(QStringLiteral("Chcesz usunąć 2 pozycje."), TModalResult::Yes);
  dialogs.Expect(QStringLiteral("Nie można usunąć pozycji, ponieważ jest używana"),
                 TModalResult::Ok);
  dialogs.Expect(QStringLiteral("Usunięto 1 pozycję."), TModalResult::Ok);
  EXPECT_FALSE(TOptionRowCommands::DeleteSelectedRows(*packages));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(deletes), 2);
  EXPECT_EQ(Row(packages, Production), nullptr);
  EXPECT_NE(Row(packages, Trade), nullptr);
}

// A row replaced from the clipboard: two rows there are refused with their count, No to the
// question keeps the row, Yes shows the copied values in the window over the current row, whose
// save writes them into that row; nothing is added.
TEST_F(RowCommandsEndToEnd, TheCurrentRowIsReplacedOnlyByTheOneRowOnTheClipboard) {
  OpenUnits();
  if (HasFatalFailure()) return;
  const QString updates = QStringLiteral(R"("action":"update","data":{"name":"unit")");
  const QString inserts = QStringLiteral(R"("action":"insert","data":{"name":"unit")");
  Mark(units, {Kilograms, Litres});
  TOptionRowCommands::CopyRowsJson(*units);
  Act(Sets);
  dialogs.Expect(QStringLiteral("Można zastąpić tylko jedną pozycję, w schowku obecnie jest: 2"),
                 TModalResult::Ok);
  units->ReplaceRowFromClipboard();
  EXPECT_TRUE(dialogs.AllAnswered());

  Act(Kilograms);
  TOptionRowCommands::CopyRowsJson(*units);
  Act(Sets);
  dialogs.Expect(QStringLiteral("Czy na pewno chcesz ZASTĄPIĆ wiersz?"), TModalResult::No);
  units->ReplaceRowFromClipboard();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(updates) + Logged(inserts), 0);
  EXPECT_EQ(Row(units, Sets)->GetValueByName(QStringLiteral("name"))->GetString(),
            QStringLiteral("komplet"));

  dialogs.Expect(QStringLiteral("Czy na pewno chcesz ZASTĄPIĆ wiersz?"), TModalResult::Yes);
  dialogs.Expect(
      QStringLiteral("TStandardFormEdit"), TModalResult::Ok, [](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_TRUE(window && window->EditBuffer);
        EXPECT_EQ(window->EditBuffer->GetRowId(), Sets);
        EXPECT_EQ(window->EditBuffer->GetValueByName(QStringLiteral("name"))->GetString(),
                  QStringLiteral("kilogram"));
      });
  units->ReplaceRowFromClipboard();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(updates), 1);
  EXPECT_EQ(Logged(inserts), 0);
  ASSERT_NE(Row(units, Sets), nullptr);
  EXPECT_EQ(Row(units, Sets)->GetValueByName(QStringLiteral("name"))->GetString(),
            QStringLiteral("kilogram"));
  EXPECT_EQ(Row(units, Kilograms)->GetValueByName(QStringLiteral("name"))->GetString(),
            QStringLiteral("kilogram"));
}

// A correction of the row chosen in "Dokument do korekty" (the current one offered): the new row
// stands for a correction (adjust state 2) whose source is the chosen row, named by its option
// and id, with the chosen row's values; cancelled, nothing is written.
TEST_F(RowCommandsEndToEnd, ACorrectionNamesTheChosenRowAsItsSource) {
  OpenUnits();
  if (HasFatalFailure()) return;
  Act(Kilograms);
  const QString inserts = QStringLiteral(R"("action":"insert")");
  const int before = Logged(inserts);
  bool shown = false;
  dialogs.Expect(QStringLiteral("Form"), TModalResult::Ok, [](const TModalRequest& request) {
    auto* choice = dynamic_cast<TChooseForm*>(request.window);
    ASSERT_NE(choice, nullptr) << request.kind.toStdString();
    ASSERT_NE(choice->EditBuffer, nullptr);
    EXPECT_EQ(choice->EditBuffer->GetValueByName(QStringLiteral("id_row_to_choose"))->GetInt64(),
              Kilograms);
  });
  dialogs.Expect(QStringLiteral("Form"), TModalResult::Cancel, [&](const TModalRequest& request) {
    auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
    ASSERT_TRUE(window && window->EditBuffer);
    EXPECT_EQ(dynamic_cast<TChooseForm*>(request.window), nullptr);
    TDataEditManager* buffer = window->EditBuffer;
    EXPECT_EQ(buffer->Adjust, 2);
    TRowInfo* info = buffer->GetRowInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetAdjust(), 2);
    EXPECT_EQ(info->GetChildString(QStringLiteral("id_source_option")),
              QString::number(units->GetOptionId()));
    EXPECT_EQ(info->GetChildString(QStringLiteral("id_source_row")), QString::number(Kilograms));
    EXPECT_EQ(buffer->GetValueByName(QStringLiteral("name"))->GetString(),
              QStringLiteral("kilogram"));
    shown = true;
  });
  units->AddFromChosenRow(1);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(shown);
  EXPECT_EQ(Logged(inserts), before);
}

// The current row alone: a locked row is said to be locked and asks nothing of the server; a
// system row seen from a company's base is predefined, and the administrator is asked first; a
// refusal of the server is shown with its reason and the row stays; any other row goes.
TEST_F(RowCommandsEndToEnd, TheCurrentRowGoesUnlessLockedPredefinedOrRefused) {
  OpenUnits();
  if (HasFatalFailure()) return;
  const QString deletes = QStringLiteral(R"("action":"delete")");
  TOptionManagerOperations operations(units);

  Act(Metres);
  Row(units, Metres)->SetLocked(true);
  dialogs.Expect(QStringLiteral("Modyfikacja pozycji nie jest możliwa gdyż jest zablokowana..<br>"
                                "Odblokuj pozycje aby ją usunąć."),
                 TModalResult::Ok);
  operations.DeleteRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(deletes), 0);
  ASSERT_NE(Row(units, Metres), nullptr);
  Row(units, Metres)->SetLocked(false);

  SetCompanyDatabaseNumber(QStringLiteral("1001"));
  Act(Litres);
  ASSERT_TRUE(Row(units, Litres)->IsPredefinedRow());
  dialogs.Expect(QStringLiteral("Chcesz usunąć pozycję z bazy systemowej będąc w bazie "
                                "operacyjnej. Czy jesteś pewien?"),
                 TModalResult::No);
  operations.DeleteRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(deletes), 0);
  EXPECT_NE(Row(units, Litres), nullptr);
  SetCompanyDatabaseNumber(QStringLiteral("2"));

  TBasicBrowseForm* list = OpenWindow(PackagesAction);
  ASSERT_TRUE(list);
  TOptionManager* packages = list->Manager();
  ASSERT_NE(packages, nullptr);
  ASSERT_NE(Row(packages, Trade), nullptr);
  packages->GetModel()->SetActRow(Row(packages, Trade));
  dialogs.Expect(QStringLiteral("Nie można usunąć pozycji, ponieważ jest używana"),
                 TModalResult::Ok);
  TOptionManagerOperations(packages).DeleteRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(deletes), 1);
  EXPECT_NE(Row(packages, Trade), nullptr);

  Act(Metres);
  operations.DeleteRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(deletes), 2);
  EXPECT_EQ(Row(units, Metres), nullptr);
}

// The grid's current cell goes to the clipboard as the text it shows; an empty cell leaves the
// clipboard as it was.
TEST_F(RowCommandsEndToEnd, TheCurrentCellGoesToTheClipboard) {
  OpenUnits();
  if (HasFatalFailure()) return;
  TGridMain* grid = units->GetGrid()->MainGrid();
  ASSERT_NE(grid, nullptr);
  const auto column = [grid](const QString& caption) {
    for (int col = 0; col < grid->ColCount(); ++col)
      if (IGridColumn* c = grid->GetColumnAt(col); c && c->GetCaption() == caption) return col;
    return -1;
  };
  Row(units, Sets)->GetValueByName(QStringLiteral("description"))->Clear();
  struct Case {
    const char* name;
    qint64 row;
    QString caption;
    QString copied;
  };
  const Case cases[] = {
      {"a name", Kilograms, QStringLiteral("Nazwa"), QStringLiteral("kilogram")},
      {"a symbol", Hours, QStringLiteral("Symbol"), QStringLiteral("godz.")},
      {"an empty description", Sets, QStringLiteral("Opis"), QStringLiteral("godz.")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IGridRow* line = units->GetGrid()->GetGridData()->GetRows().FindById(c.row);
    ASSERT_NE(line, nullptr);
    grid->SetCurrentGridRow(line);
    ASSERT_GE(column(c.caption), 0);
    grid->SetCol(column(c.caption));
    TOptionRowCommands::CopyCell(*units);
    EXPECT_EQ(GetClipboardDst()->GetText(), c.copied);
  }
}

// A cell holding a TAB, a lone CR or LF or a CR LF stays one cell of one line in the TAB table.
TEST_F(RowCommandsEndToEnd, NoCellTextBreaksTheTabTablesLinesOrColumns) {
  OpenUnits();
  if (HasFatalFailure()) return;
  const QString head = QStringLiteral("id\tSymbol\tNazwa\tOpis\r\n") + QString::number(Hours) +
                       QStringLiteral("\tgodz.\tgodzina\t");
  struct Case {
    const char* name;
    QString description;
    QString cell;
  };
  const Case cases[] = {
      {"a TAB", QStringLiteral("Norma:\t8 godz."), QStringLiteral("Norma: 8 godz.")},
      {"a lone LF", QStringLiteral("Czas pracy\nw godzinach"),
       QStringLiteral("Czas pracy w godzinach")},
      {"a lone CR", QStringLiteral("Czas pracy\rw godzinach"),
       QStringLiteral("Czas pracy w godzinach")},
      {"a CR LF", QStringLiteral("Czas pracy\r\nw godzinach"),
       QStringLiteral("Czas pracy w godzinach")},
      {"all of them, quoted", QStringLiteral("\"Norma\"\t8\r\n'h'\n\r"),
       QStringLiteral("Norma 8 h  ")},
  };
  Act(Hours);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Row(units, Hours)->GetValueByName(QStringLiteral("description"))->SetText(c.description);
    EXPECT_EQ(TOptionRowCommands::RowsAsText(*units), head + c.cell);
  }
}

// "Zablokuj" on a row the server refuses to lock says why, and nothing reads as locked; a row
// it locks says so and reads as locked.
TEST_F(RowCommandsEndToEnd, LockingByCommandSaysWhatTheServerAnswered) {
  OpenUnits();
  if (HasFatalFailure()) return;
  const QString command = QStringLiteral(R"("name":"lock_row")");
  Act(Metres);
  dialogs.Expect(QStringLiteral("Jednostek miary dostarczonych z systemem nie można blokować."),
                 TModalResult::Ok);
  TOptionRowCommands::LockRow(*units);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(command), 1);
  EXPECT_FALSE(Row(units, Metres)->IsLocked());
  Act(Sets);
  dialogs.Expect(QStringLiteral("Wiersz został zablokowany, do momentu odblokowania nie jest "
                                "możliwa jego edycja"),
                 TModalResult::Ok);
  TOptionRowCommands::LockRow(*units);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(command), 2);
  EXPECT_TRUE(Row(units, Sets)->IsLocked());
  // Nothing to lock without a row.
  units->GetModel()->SetActRow(nullptr);
  EXPECT_FALSE(TOptionRowCommands::SendLockCommand(*units, true));
  EXPECT_EQ(Logged(command), 2);
}

// A row locked by a register's change keeps the lock and the register through the re-read and
// the write, which carries them; a second register joins the first. Unlocking names them
// first, and "Nie" sends nothing.
TEST_F(RowCommandsEndToEnd, ARowLockedByARegisterStaysLockedAndAsksBeforeItIsUnlocked) {
  OpenUnits();
  if (HasFatalFailure()) return;
  Act(Metres);
  const QString update = QStringLiteral(R"("action":"update","data":{"name":"unit")");
  EXPECT_EQ(TOptionRowCommands::DescribeRegisterLocks(*units), QString());
  EXPECT_TRUE(TOptionRowCommands::SetRowLockInfo(*units, 35));
  EXPECT_EQ(Logged(update), 1);
  EXPECT_EQ(Logged(QStringLiteral(R"("_lock_source":[35])")), 1);
  EXPECT_TRUE(Row(units, Metres)->IsLocked());
  EXPECT_TRUE(Row(units, Metres)->IsLockedBySource(35));
  // Locked by that register already: nothing changes.
  EXPECT_FALSE(TOptionRowCommands::SetRowLockInfo(*units, 35));
  EXPECT_EQ(Logged(update), 1);
  EXPECT_TRUE(TOptionRowCommands::SetRowLockInfo(*units, 36));
  EXPECT_EQ(Logged(update), 2);
  EXPECT_TRUE(Row(units, Metres)->IsLockedBySource(35));
  EXPECT_TRUE(Row(units, Metres)->IsLockedBySource(36));
  const QString question = QStringLiteral(
      "Czy na pewno chcesz odblokować dokument? Został on zablokowany z powodu modyfikacji "
      "rejestru: Historia zmian, Pakiety");
  EXPECT_EQ(TOptionRowCommands::DescribeRegisterLocks(*units), question);
  const QString command = QStringLiteral(R"("name":"lock_row")");
  dialogs.Expect(question, TModalResult::No);
  TOptionRowCommands::UnlockRowByCommand(*units);
  EXPECT_EQ(Logged(command), 0);
  EXPECT_TRUE(Row(units, Metres)->IsLockedBySource(35));
  dialogs.Expect(question, TModalResult::Yes);
  dialogs.Expect(QStringLiteral("Wiersz został odblokowany, jego edycja jest teraz możliwa."),
                 TModalResult::Ok);
  TOptionRowCommands::UnlockRowByCommand(*units);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(command), 1);
  EXPECT_EQ(Logged(QStringLiteral(R"("lock":1)")), 0);
  EXPECT_FALSE(Row(units, Metres)->IsLocked());
  // Unlocked by its state, the row loses its registers with the lock, and the write says so.
  EXPECT_TRUE(TOptionRowCommands::SetRowLockInfo(*units, 35));
  EXPECT_TRUE(TOptionRowCommands::SetRowLockState(*units, Row(units, Metres), false, 0));
  EXPECT_EQ(Logged(update), 4);
  EXPECT_FALSE(Row(units, Metres)->IsLocked());
  EXPECT_EQ(TOptionRowCommands::DescribeRegisterLocks(*units), QString());
  EXPECT_FALSE(TOptionRowCommands::SetRowLockState(*units, Row(units, Metres), false, 0));
  EXPECT_EQ(Logged(update), 4);
}

// A write the server refuses is no change: the refusal is shown, the row keeps the state it had
// and is not left taken by this session.
TEST_F(RowCommandsEndToEnd, ARefusedWriteOfARegisterLockChangesNothing) {
  OpenUnits();
  if (HasFatalFailure()) return;
  Act(Sets);
  dialogs.Expect(QStringLiteral("Wiersz został zablokowany"), TModalResult::Ok);
  TOptionRowCommands::LockRow(*units);
  ASSERT_TRUE(Row(units, Sets)->IsLocked());
  const QString update = QStringLiteral(R"("action":"update","data":{"name":"unit")");
  dialogs.Expect(QStringLiteral("Pozycja jest zablokowana do edycji."), TModalResult::Ok);
  EXPECT_FALSE(TOptionRowCommands::SetRowLockInfo(*units, 35));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(update), 1);
  EXPECT_EQ(Logged(QStringLiteral(R"("action":"unlock")")), 1);
  EXPECT_TRUE(Row(units, Sets)->IsLocked());
  EXPECT_FALSE(Row(units, Sets)->IsLockedBySource(35));
  EXPECT_EQ(TOptionRowCommands::DescribeRegisterLocks(*units), QString());
}

}  // namespace
