#include <gtest/gtest.h>

#include "datamodel/Registrations.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonParser.h"
#include "foundation/Registries.h"
#include "support/StandIns.h"

namespace {

class TFakeAction : public TPObject {
public:
  explicit TFakeAction(TComponentOwner*) {}
};
// A type of its own, so that a dynamic_cast can tell the browse action from the plain one.
class TFakeBrowseAction : public TFakeAction {
  using TFakeAction::TFakeAction;
};

// The option library as far as it is built: two of the action classes.
class TSomeActionClasses : public IActionClasses {
public:
  TComponentClass FindActionClass(const QString& name) override {
    if (name == "TBrowseAction") return TComponentClass::Of<TFakeBrowseAction>(name);
    if (name == "TCommandAction") return TComponentClass::Of<TFakeAction>(name);
    return TComponentClass();
  }
};

QStringList Keys(const std::vector<TRegistration>& rows) {
  QStringList keys;
  for (const TRegistration& row : rows) keys.append(row.key + "=" + row.className);
  return keys;
}

TEST(Registrations, TablesListEveryKindOnceInOrder) {
  const QStringList actions = Keys(ActionTypeRegistrations());
  EXPECT_EQ(actions.size(), 13);
  EXPECT_EQ(actions.first(), "22=TBrowseAction");
  EXPECT_EQ(actions.last(), "516=TEditSheetAction");
  const QStringList prints = Keys(PrintObjectRegistrations());
  EXPECT_EQ(prints.size(), 14);
  // Two keys may share one class, so the loop below asks for unique keys and not for unique class
  // names.
  EXPECT_TRUE(prints.contains("55=TPrintSpaceObject") && prints.contains("274=TPrintSpaceObject"));
  for (const auto* rows : {&ActionTypeRegistrations(), &PrintObjectRegistrations()}) {
    QStringList seen;
    for (const TRegistration& row : *rows) {
      EXPECT_FALSE(seen.contains(row.key)) << row.key.toStdString();
      seen.append(row.key);
    }
  }
}

TEST(Registrations, OnlyOfferedClassesRegisterAndAnUnknownTypeMakesNothing) {
  TRTTIComponentList empty;
  EXPECT_TRUE(RegisterActionClasses(&empty).isEmpty()) << "nothing offered yet";
  TRTTIObjectList prints;
  EXPECT_TRUE(RegisterPrintObjectClasses(&prints).isEmpty());

  TSomeActionClasses classes;
  StandIns standIns;
  standIns.Install<IActionClasses>(&classes);
  TRTTIComponentList registry;
  EXPECT_EQ(RegisterActionClasses(&registry), QStringList({"22", "23"}));
  std::unique_ptr<TSysActionDstTable> actions(PNew<TSysActionDstTable>());
  // Row 1 has the registered type 22, row 2 the unregistered type 51, whose object must come back
  // as null.
  TJsonParser::Parse(R"({"1":{"id":1,"id_sys_const_item-action_type":22},)"
                     R"("2":{"id":2,"id_sys_const_item-action_type":51}})",
                     actions.get());
  std::unique_ptr<TPObject> browse(
      CreateActionObject(&registry, actions->FindActionById(1), nullptr));
  EXPECT_NE(dynamic_cast<TFakeBrowseAction*>(browse.get()), nullptr);
  EXPECT_EQ(CreateActionObject(&registry, actions->FindActionById(2), nullptr), nullptr);
}

}  // namespace
