// The built-in actions by id: which operation of the window's manager each runs, the delete
// question, and the ids that do nothing or are unknown.

#include <gtest/gtest.h>

#include <QtCore/QStringList>

#include "datamodel/SysTables.h"
#include "options/PredefinedActions.h"
#include "support/ScriptedDialogs.h"

namespace {

constexpr qint64 Package(qint64 package, qint64 number) { return (package << 32) + number; }

class TRecordingOperations : public IPredefinedOperations {
public:
  bool HasActRow() override { return ActRow; }
  void AddRow() override { Log << QStringLiteral("add"); }
  void EditRow() override { Log << QStringLiteral("edit"); }
  void PreviewRow() override { Log << QStringLiteral("preview"); }
  void DeleteRow() override { Log << QStringLiteral("delete"); }
  void GroupEditRows() override { Log << QStringLiteral("group edit"); }
  void Refresh() override { Log << QStringLiteral("refresh"); }
  bool ActRow = true;
  QStringList Log;
};

const QString DeleteQuestion = QStringLiteral("Czy na pewno chcesz usunąć aktualny wiersz?");

TEST(PredefinedActions, EachIdRunsItsOperation) {
  const struct {
    const char* name;
    qint64 id;
    bool actRow;
    // The question or message shown and its answer; empty for none.
    QString dialog;
    TModalResult answer;
    const char* operation;  // empty: nothing runs
  } cases[] = {
      {"add", 29, true, {}, TModalResult::None, "add"},
      {"edit", 30, true, {}, TModalResult::None, "edit"},
      {"preview", 31, true, {}, TModalResult::None, "preview"},
      {"group edit", 35, true, {}, TModalResult::None, "group edit"},
      {"refresh", 41, true, {}, TModalResult::None, "refresh"},
      {"delete confirmed", 32, true, DeleteQuestion, TModalResult::Yes, "delete"},
      {"delete refused", 32, true, DeleteQuestion, TModalResult::No, ""},
      {"delete without a row", 32, false, QStringLiteral("Brak pozycji do usunięcia."),
       TModalResult::Ok, ""},
      {"37 does nothing", 37, true, {}, TModalResult::None, ""},
      {"38 does nothing", 38, true, {}, TModalResult::None, ""},
      {"92 does nothing", 92, true, {}, TModalResult::None, ""},
      {"1000000:78 does nothing", Package(1000000, 78), true, {}, TModalResult::None, ""},
      {"39 is unknown", 39, true, QStringLiteral("Nieznane id predefiniowanej akcji = 39"),
       TModalResult::Ok, ""},
      {"a package id never reaches the first table by its low word", Package(2, 30), true,
       QStringLiteral("Nieznane id predefiniowanej akcji = 8589934622"), TModalResult::Ok, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    if (!c.dialog.isEmpty()) dialogs.Expect(c.dialog, c.answer);
    TRecordingOperations target;
    target.ActRow = c.actRow;
    RunPredefinedAction(c.id, &target);
    EXPECT_EQ(target.Log.join(u','), QString::fromUtf8(c.operation));
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(dialogs.Seen().size(), c.dialog.isEmpty() ? 0 : 1);
  }
}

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
  for (const auto& c : cases) EXPECT_EQ(PredefinedActionTable(c.id), c.table) << c.id;
}

TEST(PredefinedActions, WithoutAWindowNothingActsButUnknownIdsAreStillShown) {
  ScriptedDialogs dialogs;
  RunPredefinedAction(30, nullptr);
  RunPredefinedAction(32, nullptr);
  EXPECT_TRUE(dialogs.Seen().isEmpty());
  dialogs.Expect(QStringLiteral("= 39"), TModalResult::Ok);
  RunPredefinedAction(39, nullptr);
  EXPECT_TRUE(dialogs.AllAnswered());
}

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

}  // namespace
