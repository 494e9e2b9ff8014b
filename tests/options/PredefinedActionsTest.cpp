// The built-in actions by id: which operation each runs (the delete question, the ids that do
// nothing, unknown ids, the two tables), what runs without a window, and the action rows the
// history actions make: their ids, names and the history a history window asks the server for.

#include <gtest/gtest.h>

#include <QtCore/QStringList>
#include <vector>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/SysTables.h"
#include "options/OptionManager.h"
#include "options/PredefinedActions.h"
#include "support/ScriptedDialogs.h"

namespace {

// The package goes into the high 32 bits and the number within it into the low 32, so Package(2,
// 54) is 2 * 4294967296 + 54 = 8589934646, the id the "orders of a day" case expects in the log.
// The parameters must be 64 bits wide, as shifting a 32-bit int by 32 is undefined.
constexpr qint64 Package(qint64 package, qint64 number) { return (package << 32) + number; }

// Records the name of every operation run.
class TRecordingOperations : public IPredefinedOperations {
public:
  // Both answers come from plain fields, so a case can play the main menu (no manager) or a window
  // without a current row (manager, but no act row).
  bool HasManager() override { return Manager; }
  bool HasActRow() override { return ActRow; }
  // Every operation logs a text of its own, so an id sent to the wrong operation shows up as a
  // different word and not just as a call.
  void AddRow() override { Log << "add"; }
  void EditRow() override { Log << "edit"; }
  void PreviewRow() override { Log << "preview"; }
  void DeleteRow() override { Log << "delete"; }
  void GroupEditRows() override { Log << "group edit"; }
  void Refresh() override { Log << "refresh"; }
  void PrintReport() override { Log << "report"; }
  void CopyRow() override { Log << "copy row"; }
  void DeleteSelectedRows() override { Log << "delete marked"; }
  void ReapplyFilters() override { Log << "filter again"; }
  void AddCorrectionRow() override { Log << "correction"; }
  void CopyRowsAsText() override { Log << "rows as text"; }
  void LockRow() override { Log << "lock"; }
  void UnlockRowByCommand() override { Log << "unlock"; }
  void CopyRowIds() override { Log << "ids"; }
  void OpenOptionHistory() override { Log << "option history"; }
  void OpenRowHistory() override { Log << "row history"; }
  void OpenSourceRow() override { Log << "source row"; }
  void CopyRowsJson() override { Log << "rows json"; }
  void PasteRows() override { Log << "paste"; }
  void ReplaceRowFromClipboard() override { Log << "replace"; }
  void CopyRowsToBasePackage() override { Log << "to base package"; }
  void ShowRowPackage() override { Log << "row package"; }
  void CopyCell() override { Log << "cell"; }
  void OpenGroupBrowse() override { Log << "group browse"; }
  void CopySelectedRowsOfAllWindows() override { Log << "all windows"; }
  // Ids 89, 90 and 91 share this operation; the logged id proves that the dispatch passes on which
  // of them was run.
  void SwitchLog(int actionId) override { Log << "log " + QString::number(actionId); }
  void RequestService() override { Log << "service request"; }
  void OpenSqlExplorer() override { Log << "sql explorer"; }
  void OpenServiceBrowse() override { Log << "service browse"; }
  // Logs the full 64-bit id, so a package part lost on the way would change the text.
  void OpenSpecialEditor(qint64 actionId) override { Log << "editor " + QString::number(actionId); }
  bool Manager = true;
  bool ActRow = true;
  QStringList Log;
};

// Shared by the confirmed and the refused case, so that these two differ only in the answer and in
// whether "delete" is logged.
const QString DeleteQuestion = QStringLiteral("Czy na pewno chcesz usunąć aktualny wiersz?");

// Each case runs one id against a fresh target and compares the log and the dialogs. "delete
// refused", for example, scripts the question with the answer No, runs id 32, and then expects an
// empty log and one dialog seen.
TEST(PredefinedActions, EachIdRunsItsOperation) {
  const struct {
    const char* name;
    qint64 id;
    bool manager;
    // Matters on its own only for delete: with a manager but no act row, id 32 shows a message
    // instead of the question and deletes nothing.
    bool actRow;
    // The question or message shown and its answer; empty for none.
    QString dialog;
    // Used only when a dialog text is given; the cases without a dialog carry None as a filler.
    TModalResult answer;
    const char* operation;  // empty: nothing runs
  } cases[] = {
      {"add", 29, true, true, {}, TModalResult::None, "add"},
      {"edit", 30, true, true, {}, TModalResult::None, "edit"},
      {"preview", 31, true, true, {}, TModalResult::None, "preview"},
      {"report manager", 33, true, true, {}, TModalResult::None, "report"},
      {"copy a row", 34, true, true, {}, TModalResult::None, "copy row"},
      {"group edit", 35, true, true, {}, TModalResult::None, "group edit"},
      {"delete the marked rows", 36, true, true, {}, TModalResult::None, "delete marked"},
      {"refresh", 41, true, true, {}, TModalResult::None, "refresh"},
      {"filter again", 50, true, true, {}, TModalResult::None, "filter again"},
      {"correction", 71, true, true, {}, TModalResult::None, "correction"},
      {"rows as text", 72, true, true, {}, TModalResult::None, "rows as text"},
      {"lock", 74, true, true, {}, TModalResult::None, "lock"},
      {"unlock", 75, true, true, {}, TModalResult::None, "unlock"},
      {"ids", 77, true, true, {}, TModalResult::None, "ids"},
      {"every window's marked rows", 78, true, true, {}, TModalResult::None, "all windows"},
      {"option history", 85, true, true, {}, TModalResult::None, "option history"},
      {"row history", 86, true, true, {}, TModalResult::None, "row history"},
      {"log on", 89, true, true, {}, TModalResult::None, "log 89"},
      {"log off", 90, true, true, {}, TModalResult::None, "log 90"},
      {"log flushed", 91, true, true, {}, TModalResult::None, "log 91"},
      {"source row", 94, true, true, {}, TModalResult::None, "source row"},
      {"service request", 95, true, true, {}, TModalResult::None, "service request"},
      {"SQL explorer", 98, true, true, {}, TModalResult::None, "sql explorer"},
      {"delete confirmed", 32, true, true, DeleteQuestion, TModalResult::Yes, "delete"},
      {"delete refused", 32, true, true, DeleteQuestion, TModalResult::No, ""},
      {"delete without a row", 32, true, false, QStringLiteral("Brak pozycji do usunięcia."),
       TModalResult::Ok, ""},
      {"37 does nothing", 37, true, true, {}, TModalResult::None, ""},
      {"38 does nothing", 38, true, true, {}, TModalResult::None, ""},
      {"92 does nothing", 92, true, true, {}, TModalResult::None, ""},
      {"1000000:78 does nothing", Package(1000000, 78), true, true, {}, TModalResult::None, ""},
      {"39 is unknown", 39, true, true, QStringLiteral("Nieznane id predefiniowanej akcji = 39"),
       TModalResult::Ok, ""},
      {"58 lies among the first ids but is in the second table",
       58,
       true,
       true,
       {},
       TModalResult::None,
       "rows json"},
      {"paste", 59, true, true, {}, TModalResult::None, "paste"},
      {"replace", 114, true, true, {}, TModalResult::None, "replace"},
      {"service browse", 61, true, true, {}, TModalResult::None, "service browse"},
      {"cell", 123, true, true, {}, TModalResult::None, "cell"},
      {"group browse", 124, true, true, {}, TModalResult::None, "group browse"},
      {"to the base package",
       Package(2, 50),
       true,
       true,
       {},
       TModalResult::None,
       "to base package"},
      {"row package", Package(2, 206), true, true, {}, TModalResult::None, "row package"},
      {"orders of a day", Package(2, 54), true, true, {}, TModalResult::None, "editor 8589934646"},
      {"budget of another package",
       Package(1000002, 1),
       true,
       true,
       {},
       TModalResult::None,
       "editor 4294975885934593"},
      {"a package id never reaches the first table by its low word", Package(2, 30), true, true,
       QStringLiteral("Nieznane id predefiniowanej akcji = 8589934622"), TModalResult::Ok, ""},
      // From the main menu: what acts on a window does nothing, the rest runs.
      {"edit without a window", 30, false, false, {}, TModalResult::None, ""},
      {"delete without a window asks nothing", 32, false, false, {}, TModalResult::None, ""},
      {"ids without a window", 77, false, false, {}, TModalResult::None, ""},
      {"json without a window", 58, false, false, {}, TModalResult::None, ""},
      {"history without a window decides itself",
       85,
       false,
       false,
       {},
       TModalResult::None,
       "option history"},
      {"log without a window", 89, false, false, {}, TModalResult::None, "log 89"},
      {"service request without a window",
       95,
       false,
       false,
       {},
       TModalResult::None,
       "service request"},
      {"service browse without a window",
       61,
       false,
       false,
       {},
       TModalResult::None,
       "service browse"},
      {"unknown without a window", 39, false, false,
       QStringLiteral("Nieznane id predefiniowanej akcji = 39"), TModalResult::Ok, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each case, as is the target, so neither dialogs nor log entries carry over
    // from the case before.
    ScriptedDialogs dialogs;
    if (!c.dialog.isEmpty()) dialogs.Expect(c.dialog, c.answer);
    TRecordingOperations target;
    target.Manager = c.manager;
    target.ActRow = c.actRow;
    RunPredefinedAction(c.id, target);
    // The whole log is joined, so an id that ran two operations would give a text like "add,edit"
    // and fail, while an empty expected text means that nothing ran.
    EXPECT_EQ(target.Log.join(u','), QString::fromUtf8(c.operation));
    EXPECT_TRUE(dialogs.AllAnswered());
    // The check above finds a scripted dialog that never came; the count also finds one too many,
    // including a dialog in a case that expects none.
    EXPECT_EQ(dialogs.Seen().size(), c.dialog.isEmpty() ? 0 : 1);
  }
}

// Table 0 means that the id is in neither table. The full id decides: 30 is an action of its own,
// yet Package(2, 30) gives 0. Nor does the size of the number tell the table, since 58 belongs to
// the second although 98 belongs to the first.
TEST(PredefinedActions, IdsAreLookedUpInTheirTables) {
  const struct {
    qint64 id;
    int table;
  } cases[] = {
      {29, 1},
      {98, 1},
      {58, 2},
      {59, 2},
      {61, 2},
      {124, 2},
      {Package(2, 54), 2},
      {Package(2, 969), 2},
      {Package(1000002, 1), 2},
      {39, 0},
      {0, 0},
      {Package(2, 30), 0},
  };
  // The id is added to the failure text because no trace names the case here.
  for (const auto& c : cases) EXPECT_EQ(PredefinedActionTable(c.id), c.table) << c.id;
}

// An unknown id serves well here: its message quotes the number, which proves that the row's id
// reached the dispatch without any window or operation being set up. Execute still returns true,
// so success does not mean that the id was known.
TEST(PredefinedActions, TheActionRunsTheIdOfItsRowAndSucceeds) {
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("Nieznane id predefiniowanej akcji = 39"), TModalResult::Ok);
  TSysActionDst row;
  row.SetRowId(39);
  TPredefinedAction action;
  action.SetSysAction(&row);
  EXPECT_TRUE(action.Execute());
  EXPECT_TRUE(dialogs.AllAnswered());
}

// --- the history actions' rows -----------------------------------------------------------------

// A manager whose option and source action a test sets.
class THistoryManager : public TOptionManager {
public:
  using TOptionManagerAbs::FOptionId;
  using TOptionManagerAbs::FSourceAction;
};

// Replaces the execution of actions by a recorder: the history calls make their action rows as
// usual, and the tests inspect those rows without opening a window.
class PredefinedHistory : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // The temporary rows are numbered from 0 downwards in state shared between tests, so the
    // expected ids 0 and -1 hold only after a reset.
    TTemporaryActions::Reset();
    // The title of option 1004 becomes part of the history rows' names, and 35 is the option those
    // rows open. No fields are needed.
    MakeDataBase()->LoadDictionary(
        R"({"1004":{"id":1004,"name":"invoice","title":"Faktury sprzedaży"},)"
        R"("35":{"id":35,"name":"sys_history","title":"Historia zmian"}})",
        QStringLiteral("{}"));
    // Keeps the action and the manager in call order; the third argument is ignored.
    actions.execute = [this](TSysActionDst* action, TPObject* manager, bool) {
      runs.push_back({action, manager});
    };
  }
  void TearDown() override {
    // Leaves no temporary rows behind for tests that run later in the same process.
    TTemporaryActions::Reset();
    DataModelTest::TearDown();
  }
  // Plain pointers that own nothing; the rows and managers belong to others.
  struct TRun {
    TSysActionDst* action;
    TPObject* manager;
  };
  std::vector<TRun> runs;
};

// Two calls for the same option make two separate rows, not one reused row: they differ in id, 0
// and then -1, and agree in all else checked here.
TEST_F(PredefinedHistory, TheFirstHistoriesMakeRowsZeroAndMinusOneNamedAfterTheOption) {
  THistoryManager invoices;
  invoices.FOptionId = 1004;
  OpenOptionHistory(&invoices);
  OpenOptionHistory(&invoices);
  ASSERT_EQ(runs.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    TSysActionDst* row = runs[i].action;
    EXPECT_EQ(row->GetRowId(), -i);
    EXPECT_EQ(row->GetName(), QStringLiteral("Faktury sprzedaży-HIST OPCJI"));
    EXPECT_EQ(row->GetActionTypeKey(), QStringLiteral("22"));
    // Two option ids meet in one row: 35 is the option to open, 1004 the option whose changes are
    // to be shown.
    EXPECT_EQ(row->GetOptionId(), 35);
    EXPECT_EQ(row->GetHistoryOptionId(), 1004);
    // The history covers the whole option, so no single row is named and the id stays 0.
    EXPECT_EQ(row->GetHistoryRowId(), 0);
    EXPECT_EQ(row->GetBrowseShowType(), 504);
    EXPECT_EQ(TTemporaryActions::HistoryKind(row), 1);
    EXPECT_EQ(runs[i].manager, static_cast<TOptionManagerAbs*>(&invoices));
  }
}

// The history window asks the server for the changes of the option it shows; a window of option
// 35 that no history action opened asks for nothing of the kind.
TEST_F(PredefinedHistory, AHistoryWindowNamesItsSourceOptionToTheServer) {
  THistoryManager invoices;
  invoices.FOptionId = 1004;
  OpenOptionHistory(&invoices);
  ASSERT_EQ(runs.size(), 1u);
  THistoryManager history;
  history.FOptionId = 35;
  // The source action is what ties the window to invoices; its own option id, 35, says nothing
  // about whose history it shows.
  history.FSourceAction = runs[0].action;
  QString settings;
  history.GetSettingsJson(settings);
  // The id sent is the 1004 carried by the source action, not the window's own 35.
  EXPECT_EQ(settings, QStringLiteral(R"({"_sys_id_option":1004})"));

  // Its own option history is the history of the same option.
  OpenOptionHistory(&history);
  ASSERT_EQ(runs.size(), 2u);
  // The source option is looked up through the window's source action. Taking the window's own
  // option instead would give 35 and a name built from "Historia zmian".
  EXPECT_EQ(runs[1].action->GetHistoryOptionId(), 1004);
  EXPECT_EQ(runs[1].action->GetName(), QStringLiteral("Faktury sprzedaży-HIST OPCJI"));

  TSysActionDst plain;
  // The same id as the second temporary row made above, but on a row that no history action made:
  // the id alone must not pass for a history.
  plain.SetRowId(-1);
  history.FSourceAction = &plain;
  history.GetSettingsJson(settings);
  // The string still held the JSON of the earlier call, so this also shows that the call clears it
  // when there is nothing to ask for.
  EXPECT_EQ(settings, QString());
}

// Three ways to get no history: no manager is passed over silently, a manager without an option
// gives a message, and a manager with an option but no act row is silent again for the row
// history.
TEST_F(PredefinedHistory, AWindowWithoutOptionHasNoHistoryAndNoWindowNoQuestion) {
  ScriptedDialogs dialogs;
  OpenOptionHistory(nullptr);
  OpenRowHistory(nullptr);
  EXPECT_TRUE(dialogs.Seen().isEmpty());
  // Scripted only after the two calls without a manager, which have to stay silent.
  dialogs.Expect(QStringLiteral("Historia dla tej opcji nie jest dostępna"), TModalResult::Ok);
  THistoryManager none;
  OpenOptionHistory(&none);
  EXPECT_TRUE(dialogs.AllAnswered());
  // Without an act row a row's history is not even asked for.
  THistoryManager invoices;
  invoices.FOptionId = 1004;
  OpenRowHistory(&invoices);
  // Checked at the end, so it covers all four calls of the test: none of them ran an action.
  EXPECT_TRUE(runs.empty());
  // The one dialog is the message for the window without an option; the row history call added
  // none.
  EXPECT_EQ(dialogs.Seen().size(), 1);
}

}  // namespace
