// The one registry of action types: the registration table names the classes, the option library
// offers them by name, and the runner makes its actions from the table.

#include <gtest/gtest.h>

#include <memory>

#include "datamodel/Registrations.h"
#include "datamodel/SysTables.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// Tests how the action runner turns a row's type into a performer. The fixture installs a real
// class finder and a real runner as services, and its dialogs are scripted. The tests then compare
// the registration table with the finder, run types that yield no performer, and take the finder
// away and put it back.
class ActionRegistry : public ::testing::Test {
protected:
  void SetUp() override {
    standIns.Install<IActionClasses>(&classes);
    standIns.Install<IActionRunner>(&runner);
  }
  // The row is built in memory; its id 9020 is the number the refusal dialog quotes.
  static std::unique_ptr<TSysActionDst> Row(const char* type) {
    auto row = PMake<TSysActionDst>();
    row->SetRowId(9020);
    row->SetChildString(QStringLiteral("id_sys_const_item-action_type"), QString::fromUtf8(type));
    return row;
  }

  // Declared before standIns, which is handed their addresses: members are destroyed in reverse
  // order, so both outlive it.
  TOptionActionClasses classes;
  TActionRunner runner;
  StandIns standIns;
  ScriptedDialogs dialogs;
};

TEST_F(ActionRegistry, TheTableRegistersTheClassesTheOptionLibraryOffers) {
  TRTTIComponentList registry;
  // The comparison is exact, order included, so offering another class means extending this list.
  EXPECT_EQ(RegisterActionClasses(&registry),
            QStringList({"22", "23", "51", "207", "218", "221", "264", "304", "439", "440"}));
  // Each offered class answers to its own name only.
  for (const TRegistration& row : ActionTypeRegistrations()) {
    const TComponentClass offered = classes.FindActionClass(row.className);
    // The table also names classes that are not offered here, such as the one for type 92.
    if (!offered.IsAssigned()) continue;
    std::unique_ptr<TPObject> made(offered.Create(nullptr));
    EXPECT_NE(dynamic_cast<TActionPerformAbs*>(made.get()), nullptr) << row.key.toStdString();
    EXPECT_EQ(offered.ClassName(), row.className);
  }
  // The print action is the print windows' to offer.
  EXPECT_FALSE(classes.FindActionClass(QStringLiteral("TPrintAction")).IsAssigned());
}

TEST_F(ActionRegistry, ATypeWithoutAClassMakesNothingAndItsRunSaysSo) {
  const struct {
    const char* type;
    const char* why;
  } cases[] = {{"92", "in the table, its class not offered here"}, {"9999", "not in the table"}};
  for (const auto& c : cases) {
    std::unique_ptr<TSysActionDst> row = Row(c.type);
    // Asking for a performer throws, while running the same row reports through a dialog.
    EXPECT_ANY_THROW(std::unique_ptr<TActionPerformAbs>(runner.CreateActionPerformer(row.get())))
        << c.why << ": a performer asked for";
    // The run is never silently nothing.
    dialogs.Expect(QStringLiteral("Brak akcji o ID: 9020"), TModalResult::Ok);
    EXPECT_NO_THROW(runner.ExecuteAction(row.get(), nullptr, true)) << c.why;
    EXPECT_TRUE(dialogs.AllAnswered()) << c.why;
  }
  // One dialog per case, counted over the whole loop.
  ASSERT_EQ(dialogs.Seen().size(), 2);
  EXPECT_EQ(dialogs.Seen().first().caption, "Informacja");
}

TEST_F(ActionRegistry, WithoutOfferedClassesTheRunnerMakesNoAction) {
  standIns.Install<IActionClasses>(nullptr);
  std::unique_ptr<TSysActionDst> browse = Row("22");
  EXPECT_ANY_THROW(std::unique_ptr<TActionPerformAbs>(runner.CreateActionPerformer(browse.get())));
  // The same row now succeeds, so the earlier throw came from the absent finder, not from the row.
  standIns.Install<IActionClasses>(&classes);
  std::unique_ptr<TActionPerformAbs> made(runner.CreateActionPerformer(browse.get()));
  EXPECT_NE(dynamic_cast<TBrowseAction*>(made.get()), nullptr);
  EXPECT_EQ(made->GetSysAction(), browse.get());
}

}  // namespace
