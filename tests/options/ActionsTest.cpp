// The guarded run of an action: the right, a pending refresh and a row command's permission
// check decide, in that order, whether the action runs.

#include <gtest/gtest.h>

#include <memory>

#include "datamodel/SysTables.h"
#include "options/Actions.h"
#include "options/OptionManager.h"
#include "support/ScriptedDialogs.h"

namespace {

// Counts how often the guard lets a run through. The availability is set directly on the inherited
// field, so a test chooses the right without any rights data.
class TCountingAction : public TActionPerformAbs {
public:
  bool Execute() override {
    ++Runs;
    return true;
  }
  void SetAvailability(quint8 availability) { FAvailability = availability; }
  int Runs = 0;
};

class TPendingManager : public TOptionManager {
public:
  bool IsRefreshPending() override { return Pending; }
  bool Pending = false;
};

TEST(ActionRun, RightsPendingRefreshesAndRowChecksDecideWhetherTheActionRuns) {
  const struct {
    const char* name;
    // 1 denies, while 0 (no rights row) and 2 both let the action run. A refusal for lack of
    // rights shows a message; a pending refresh or a missing row stops the run silently.
    quint8 availability;
    bool withManager;
    bool pending;
    const char* commandType;
    const char* script;
    bool runs;
    const char* message;
  } cases[] = {
      {"no rights row", 0, false, false, nullptr, nullptr, true, nullptr},
      {"granted", 2, true, false, nullptr, nullptr, true, nullptr},
      {"denied", 1, true, false, nullptr, nullptr, false, "Nazwa akcji: Akcja, id:77"},
      {"a pending refresh", 2, true, true, nullptr, nullptr, false, nullptr},
      {"denied beats a pending refresh", 1, true, true, nullptr, nullptr, false, "id:77"},
      {"a row command without a row", 2, true, false, "47", "9001", false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    TSysActionDst action;
    action.SetRowId(77);
    action.SetChildString(QStringLiteral("name"), QStringLiteral("Akcja"));
    if (c.commandType)
      action.SetChildString(QStringLiteral("id_sys_const_list-command_type"),
                            QString::fromUtf8(c.commandType));
    if (c.script)
      action.SetChildString(QStringLiteral("id_sys_script_can_execute"),
                            QString::fromUtf8(c.script));
    TPendingManager manager;
    manager.Pending = c.pending;
    TCountingAction performer;
    performer.SetSysAction(&action);
    performer.SetAvailability(c.availability);
    performer.SetOptionManager(c.withManager ? &manager : nullptr);
    // The dialog has to be scripted before the run that opens it. AllAnswered then fails if the
    // denial message did not appear.
    if (c.message) dialogs.Expect(QString::fromUtf8(c.message), TModalResult::Ok);
    // The id is static and survives from case to case. The marker 5 is set anew each time, so a
    // refused run must leave 5 and a completed one must put 77 there.
    TActionPerformAbs::LastExecutedActionId = 5;
    EXPECT_EQ(performer.ExecuteWithCheckRight(), c.runs);
    EXPECT_EQ(performer.Runs, c.runs ? 1 : 0);
    EXPECT_EQ(TActionPerformAbs::LastExecutedActionId, c.runs ? 77 : 5);
    // The right depends on the availability alone: it still holds when a pending refresh or a
    // missing row stops the run.
    EXPECT_EQ(performer.HasRight(), c.availability != 1);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

TEST(ActionRun, TheGrantNeverMakesAWindowReadOnly) {
  TSysActionDst action;
  action.SetRowId(77);
  TCountingAction performer;
  performer.SetSysAction(&action);
  performer.SetAvailability(2);
  EXPECT_FALSE(performer.IsReadOnlyRight());
}

TEST(ActionRun, WithoutAManagerThereAreNoTargetRows) {
  TCountingAction performer;
  // Both a null manager and a manager without rows must give an empty list, so callers need no
  // separate check for the manager.
  performer.SetOptionManager(nullptr);
  EXPECT_TRUE(performer.TargetRows().isEmpty());
  TPendingManager manager;
  performer.SetOptionManager(&manager);
  EXPECT_TRUE(performer.TargetRows().isEmpty()) << "a manager without rows has none to give";
}

}  // namespace
