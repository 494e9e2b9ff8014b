// What a window offers: the server's action definitions sorted per category, hidden entries, the
// built-in actions its state allows, the default action, and the keys that run the categories.

#include <gtest/gtest.h>

#include <QtWidgets/QMenu>

#include <map>
#include <memory>
#include <vector>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/SysTables.h"
#include "foundation/Json.h"
#include "options/ActionMap.h"
#include "options/ActionPanels.h"
#include "options/OptionManager.h"
#include "options/OptionPanels.h"
#include "platformwidgets/PKeys.h"
#include "views/GridPanel.h"

namespace {

// The upper 32 bits of such an id hold the package and the lower ones the row: row 50 is
// 8589934642 and does not collide with plain action 50.
constexpr qint64 PackageTwo = qint64(2) << 32;

// Action rows by id, each with its own "order_no".
class TActionRows {
public:
  // Order 0 leaves the member unset, as on a row without an order of its own. The returned row
  // stays owned by FRows, and a second call with the same id frees the first row.
  TSysActionDst* Add(qint64 id, qint64 orderNo = 0) {
    auto row = std::make_unique<TSysActionDst>();
    row->SetRowId(id);
    if (orderNo != 0) row->SetChildString(QStringLiteral("order_no"), QString::number(orderNo));
    TSysActionDst* made = row.get();
    FRows[id] = std::move(row);
    return made;
  }
  // An id without a row gives null, which is how a test says that there is no such action. The
  // function keeps a pointer to this object and must not be called after it is gone.
  TFindSysAction Finder() {
    return [this](qint64 id) -> TSysActionDst* {
      auto found = FRows.find(id);
      return found == FRows.end() ? nullptr : found->second.get();
    };
  }

private:
  std::map<qint64, std::unique_ptr<TSysActionDst>> FRows;
};

// A definition row as the server writes it: button type constant 74 … 81 or 215, element
// action 49 to hide.
struct TDefinitionRow {
  qint64 actionId;
  qint64 buttonType;
  qint64 orderNo;
  bool hidden = false;
};

// The definitions go through FromJson instead of being filled by hand, so the reading of the
// members is tested too. The nodes are kept beside the list, so that one a definition refers to is
// still there while a test runs.
class TDefinitions {
public:
  explicit TDefinitions(const std::vector<TDefinitionRow>& rows) {
    for (const TDefinitionRow& row : rows) {
      auto json = std::make_unique<TJsonValue>();
      json->SetChildString(QStringLiteral("id_sys_action"), QString::number(row.actionId));
      json->SetChildString(QStringLiteral("id_sys_const_list-button_type"),
                           QString::number(row.buttonType));
      // A shown definition writes 50 rather than leaving the member out, so it is the value that
      // hides and not the member's presence.
      json->SetChildString(QStringLiteral("id_sys_const_list-element_action"),
                           row.hidden ? QStringLiteral("49") : QStringLiteral("50"));
      json->SetChildString(QStringLiteral("order_no"), QString::number(row.orderNo));
      List.push_back(TActionDefinition::FromJson(json.get()));
      FRows.push_back(std::move(json));
    }
  }
  std::vector<TActionDefinition> List;

private:
  std::vector<std::unique_ptr<TJsonValue>> FRows;
};

// The map as "add:502,501 edit:30": the categories with entries, in their order.
QString Describe(const TActionMap& map) {
  // The labels are indexed by the number of the button type, so they have to keep the order of
  // TButtonType and be at least ButtonTypeCount long.
  static const char* names[] = {"add",     "edit",   "remove",     "show", "print",
                                "execute", "filter", "properties", "data", "service"};
  QStringList parts;
  for (int type = 0; type < ButtonTypeCount; ++type) {
    const TOptionActionList& list = map.List(static_cast<TButtonType>(type));
    // An empty category leaves no trace in the text, so an expected string also states which
    // categories must stay empty.
    if (list.empty()) continue;
    QStringList ids;
    for (const auto& entry : list) {
      const qint64 id = entry->GetAction()->GetRowId();
      ids << (id > PackageTwo ? QStringLiteral("2:") + QString::number(id - PackageTwo)
                              : QString::number(id));
    }
    parts << QLatin1String(names[type]) + u':' + ids.join(u',');
  }
  return parts.join(u' ');
}

TEST(ActionMap, DefinitionsAreSortedPerCategoryAndHiddenOnesRemoved) {
  // Positive orders go first, rising, and 0 goes last; ties fall back to the action id.
  // Definitions are taken in the order given, so a hiding one reaches just the entries already
  // made in its own category: 501, 502, then hiding 501 leaves 502, while hiding 501 and then
  // adding it leaves 501.
  const struct {
    const char* name;
    std::vector<TDefinitionRow> definitions;
    const char* expected;
  } cases[] = {
      {"orders 20, 10, 0 give 10, 20, 0",
       {{501, 74, 20}, {502, 74, 10}, {503, 74, 0}},
       "add:502,501,503"},
      {"equal orders, zeros too, go by action id",
       {{611, 75, 20}, {610, 75, 20}, {705, 75, 0}, {704, 75, 0}},
       "edit:610,611,704,705"},
      {"order 0 takes the action row's own order (700 has 5)",
       {{501, 76, 10}, {700, 76, 0}},
       "remove:700,501"},
      {"a hiding definition removes the entries before it",
       {{501, 74, 10}, {502, 74, 20}, {501, 74, 0, true}},
       "add:502"},
      {"a hiding definition of another category leaves the entry",
       {{501, 74, 10}, {501, 75, 0, true}},
       "add:501"},
      {"a later definition is not hidden by an earlier one",
       {{501, 74, 0, true}, {501, 74, 10}},
       "add:501"},
      {"no action row and action id 0 are skipped",
       {{999, 74, 1}, {0, 74, 1}, {502, 74, 2}},
       "add:502"},
      {"button types: 78 print, 79 execute, 80 filter, 81 properties, 215 data, others service",
       {{501, 78, 0}, {502, 79, 0}, {503, 80, 0}, {504, 81, 0}, {610, 215, 0}, {611, 12, 0}},
       "print:501 execute:502 filter:503 properties:504 data:610 service:611"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TActionRows rows;
    for (qint64 id : {501, 502, 503, 504, 610, 611, 704, 705}) rows.Add(id);
    rows.Add(700, 5);
    TDefinitions definitions(c.definitions);
    // No built-in action has a row here.
    std::unique_ptr<TActionMap> map = BuildActionMap(definitions.List, {}, rows.Finder());
    EXPECT_EQ(Describe(*map), QString::fromUtf8(c.expected));
  }
}

// Every built-in action has a row; which the manager's state lets in.
TEST(ActionMap, TheManagersStateDecidesWhichBuiltInActionsAreOffered) {
  // The expected numbers are action ids: 74 and 75 are two actions of the data category here, not
  // button type constants. Read-only takes out the adds, edits and removes along with 59, 74 and
  // 75, while a blocked insert takes 29, 34 and 59 and leaves 74 and 75. A grouping view wins over
  // a register, so 94 is not offered there.
  const struct {
    const char* name;
    TActionMapState state;
    const char* expected;
  } cases[] = {
      {"an ordinary user",
       {},
       "add:29,34 edit:30,35 remove:32,36 show:31,41 print:33 data:58,59,72,74,75,92,123,124 "
       "service:95"},
      {"read-only: no add, edit, remove, paste, lock or unlock",
       {.ReadOnly = true},
       "show:31,41 print:33 data:58,72,92,123,124 service:95"},
      {"insert blocked: no add, copy or paste",
       {.InsertBlocked = true},
       "edit:30,35 remove:32,36 show:31,41 print:33 data:58,72,74,75,92,123,124 service:95"},
      {"edit and delete blocked",
       {.EditBlocked = true, .DeleteBlocked = true},
       "add:29,34 show:31,41 print:33 data:58,59,72,74,75,92,123,124 service:95"},
      {"a grouping view: no preview, refresh or group browse",
       {.ReadOnly = true, .GroupingView = true, .Register = true},
       "print:33 data:58,72,92,123 service:95"},
      {"a register offers its source row; a changeable filter the filter again",
       {.ReadOnly = true, .Register = true, .ChangeableFilter = true},
       "show:31,41,94 print:33 filter:50 data:58,72,92,123,124 service:95"},
      {"an administrator",
       {.ReadOnly = true, .AdminOrGroup5 = true},
       "show:31,41 print:33 data:58,72,92,123,124 service:61,77,78,85,86,88,95,114,120,141"},
      {"an administrator who may edit, in a database with packages",
       {.InsertBlocked = true, .DeleteBlocked = true, .AdminOrGroup5 = true, .PackageInfo = true},
       "edit:30,35,62,93 show:31,41 print:33 data:58,72,74,75,92,123,124 "
       "service:61,77,78,85,86,88,95,114,120,141,2:50,2:206"},
      {"packages without the administrator give nothing",
       {.ReadOnly = true, .PackageInfo = true},
       "show:31,41 print:33 data:58,72,92,123,124 service:95"},
      {"a user who may see history gets the row history only",
       {.ReadOnly = true, .CanSeeHistory = true},
       "show:31,41 print:33 data:58,72,92,123,124 service:86,95"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TActionRows rows;
    // A built-in action without a row is passed over, so a new one shows up in these results just
    // when its id is listed here. Row 50 stands beside row 50 of package two to catch the two
    // being mixed up.
    for (qint64 id : {29, 30, 31, 32, 33, 34, 35, 36, 41, 50, 58,  59,  61,  62,  72, 74,
                      75, 77, 78, 85, 86, 88, 92, 93, 94, 95, 114, 120, 123, 124, 141})
      rows.Add(id);
    rows.Add(PackageTwo + 50);
    rows.Add(PackageTwo + 206);
    std::unique_ptr<TActionMap> map = BuildActionMap({}, c.state, rows.Finder());
    EXPECT_EQ(Describe(*map), QString::fromUtf8(c.expected));
  }
}

TEST(ActionMap, BuiltInsMixWithDefinitionsAndTheDefaultActionFollowsThem) {
  // For a built-in action the category of the hiding definition does not matter: 30 hidden under
  // 81 is still left out of the edits. EditAction is 30 while that is offered, even behind 800;
  // without it the first entry of the sorted edit list takes over, 35 in one case and 801, with
  // order 7 against 9, in another. Hiding 31 leaves no preview action.
  const struct {
    const char* name;
    std::vector<TDefinitionRow> definitions;
    const char* edits;
    qint64 editAction;  // 0: none
    qint64 previewAction;
  } cases[] = {
      {"the built-in edit and preview", {}, "edit:30,35", 30, 31},
      {"a definition naming 29 adds a second add entry", {{29, 74, 0}}, "edit:30,35", 30, 31},
      {"a hidden 30, of any category, is never added; the first edit action takes over",
       {{30, 81, 0, true}},
       "edit:35",
       35,
       31},
      {"a server edit action sorted first does not displace the built-in edit",
       {{800, 75, 1}},
       "edit:800,30,35",
       30,
       31},
      {"without built-in edits the first edit action is the edit action",
       {{30, 75, 0, true}, {35, 75, 0, true}, {801, 75, 7}, {800, 75, 9}},
       "edit:801,800",
       801,
       31},
      {"a hidden preview leaves none",
       {{31, 77, 0, true}, {30, 75, 0, true}, {35, 75, 0, true}},
       "",
       0,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TActionRows rows;
    for (qint64 id : {29, 30, 31, 35, 800, 801}) rows.Add(id);
    TDefinitions definitions(c.definitions);
    TActionMapState state;
    std::unique_ptr<TActionMap> map = BuildActionMap(definitions.List, state, rows.Finder());
    // Gives an empty text when the map has no edit category, which the last case expects.
    QString edits = Describe(*map).split(u' ').filter(QStringLiteral("edit:")).join(u' ');
    EXPECT_EQ(edits, QString::fromUtf8(c.edits));
    EXPECT_EQ(map->EditAction ? map->EditAction->GetRowId() : 0, c.editAction);
    EXPECT_EQ(map->PreviewAction ? map->PreviewAction->GetRowId() : 0, c.previewAction);
    // The extra check is picked by the case's name, so 29 has to stay in that name and out of the
    // others. A definition does not replace the built-in entry of the same action: both stay.
    if (QString::fromUtf8(c.name).contains(QLatin1String("29"))) {
      EXPECT_EQ(Describe(*map).split(u' ').first(), QStringLiteral("add:29,29"));
    }
  }
}

// A browse over one option with the built-in rows of the server: the keys reach the actions of
// their categories instead of being swallowed.
class ActionKeysTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(Contractors, QStringLiteral("contractor"));
    AddField(100100, Contractors, QStringLiteral("id"), 2);
    AddField(100101, Contractors, QStringLiteral("name"));
    // The same rows behind windows whose actions hide editing, hide showing too, or that may
    // not be changed at all.
    const QString hideEdits =
        QStringLiteral(R"({"id_sys_action":30,"id_sys_const_list-element_action":49},)"
                       R"({"id_sys_action":35,"id_sys_const_list-element_action":49})");
    const QString hideShow =
        QStringLiteral(R"({"id_sys_action":31,"id_sys_const_list-element_action":49})");
    // Both 30 and 35 are hidden, since with 30 alone gone 35 would become the edit action.
    AddOption(HidingEdits, QStringLiteral("contractor_view"), 31, 0,
              QStringLiteral(R"("actions":[%1])").arg(hideEdits));
    AddOption(HidingAll, QStringLiteral("contractor_none"), 31, 0,
              QStringLiteral(R"("actions":[%1,%2])").arg(hideEdits, hideShow));
    AddOption(ReadOnly, QStringLiteral("contractor_read"), 31, 0,
              QStringLiteral(R"("readonly":true)"));
    for (qint64 option : {HidingEdits, HidingAll, ReadOnly}) {
      AddField(option * 100, option, QStringLiteral("id"), 2);
      AddField(option * 100 + 1, option, QStringLiteral("name"));
    }
    QStringList rows;
    // These rows bound what the window can offer. There is none for 59, 74 or 75, so the data
    // category holds 58, 72, 92, 123 and 124, and 95 is the one service action.
    for (int id : {29, 30, 31, 32, 33, 34, 35, 36, 41, 58, 72, 92, 95, 123, 124})
      rows << QStringLiteral(
                  R"("%1":{"id":%1,"name":"Akcja %1","id_sys_const_item-action_type":"51"})")
                  .arg(id);
    actionRows = rows.join(u',');
    Load();
    // Records the action instead of carrying it out. The manager is compared with the fixture's
    // own at the moment of the call, so a test that makes another manager has to move it into
    // Manager before a key is pressed.
    actions.execute = [this](TSysActionDst* action, TPObject* manager, bool) {
      Run << action->GetRowId();
      EXPECT_EQ(manager, Manager.get());
    };
    Answer(QStringLiteral(R"({"11":{"id":11,"name":"A"}})"));
    Manager = PMake<TOptionManager>();
    Manager->CreateManager(nullptr, nullptr, QString(), nullptr, nullptr, QString(), 0, 0,
                           Contractors);
    // What making the component does with the actions.
    Manager->CollectActionDefinitions();
  }
  // The manager goes before the base is torn down, because its EditAction and PreviewAction point
  // at rows the descriptor hands out.
  void TearDown() override {
    Manager.reset();
    DescriptorTest::TearDown();
  }
  static constexpr qint64 Contractors = 1001;
  static constexpr qint64 HidingEdits = 1011;
  static constexpr qint64 HidingAll = 1012;
  static constexpr qint64 ReadOnly = 1013;
  std::unique_ptr<TOptionManager> Manager;
  QList<qint64> Run;
};

TEST_F(ActionKeysTest, CategoryKeysRunTheFirstActionOfTheirCategory) {
  // No panel exists here, so a key runs the first action of its category directly. F9 serves two
  // categories: alone it means properties, which is empty, and with Ctrl the data category, whose
  // first entry is 58.
  const struct {
    const char* name;
    Word key;
    TShiftState shift;
    qint64 runs;  // 0: none
  } cases[] = {
      {"Enter edits", 13, 0, 30},
      {"Insert adds", 45, 0, 29},
      {"Delete removes", 46, 0, 32},
      {"F2 adds", 113, 0, 29},
      {"F3 edits", 114, 0, 30},
      {"F4 removes", 115, 0, 32},
      {"F5 shows", 116, 0, 31},
      {"F6 prints", 117, 0, 33},
      {"F7 has no execute action here", 118, 0, 0},
      {"Ctrl+F9 runs the data category", 120, ssCtrl, 58},
      {"F9 alone is the properties category, empty here", 120, 0, 0},
      {"Ctrl+F10 the service category", 121, ssCtrl, 95},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run.clear();
    // A key whose category is empty is still taken, so true is expected even where nothing runs.
    EXPECT_TRUE(Manager->HandleShortcut(c.key, c.shift));
    // Empty lists are compared by their sizes: Qt compares two empty lists' null data.
    ASSERT_EQ(Run.size(), c.runs ? 1 : 0);
    if (c.runs) {
      EXPECT_EQ(Run.first(), c.runs);
    }
  }
  // Compared by pointer: the manager uses the descriptor's own rows, not copies of them.
  EXPECT_EQ(Manager->EditAction, descriptor->GetSysAction(30));
  EXPECT_EQ(Manager->PreviewAction, descriptor->GetSysAction(31));
}

class TPanelledManager : public TOptionManager {
public:
  // FComponent is out of a test's direct reach, hence the subclass. Call this once, between
  // CreateManager and CollectActionDefinitions; a component set earlier is not freed here.
  void Attach(QWidget* component) { FComponent = component; }
};

// With its component made, the manager's actions are on the panel's buttons and the keys run
// the buttons: plain keys the category's main action, with Shift or Ctrl its menu.
TEST_F(ActionKeysTest, ThePanelsButtonsCarryTheActionsAndTheKeysRunThem) {
  // The panel the component would be, without the grid data this fixture cannot build.
  auto manager = PMake<TPanelledManager>();
  manager->CreateManager(nullptr, nullptr, QString(), nullptr, nullptr, QString(), 0, 0,
                         Contractors);
  // The manager frees its component.
  manager->Attach(TOptionPanel::CreateForManager(manager.get(), manager->GetActionPanelKind(),
                                                 manager->IsReadOnly(), 0, nullptr));
  // Follows Attach, so that the collected actions find the panel's buttons to go on.
  manager->CollectActionDefinitions();
  // Frees the manager made in SetUp and puts this one in its place, so that the check in the
  // execute hook sees the manager whose keys are pressed.
  Manager = std::move(manager);
  auto* panel = dynamic_cast<TActionPanel*>(Manager->GetOptionPanel()->GetActionPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Kind(), 1);
  const struct {
    QString category;
    int items;  // 0: the button is off the panel
  } buttons[] = {
      {TActionCategory::CATEGORY_ADD(), 2},        {TActionCategory::CATEGORY_EDIT(), 2},
      {TActionCategory::CATEGORY_REMOVE(), 2},     {TActionCategory::CATEGORY_SHOW(), 2},
      {TActionCategory::CATEGORY_PRINT(), 1},      {TActionCategory::CATEGORY_EXECUTE(), 0},
      {TActionCategory::CATEGORY_FILTER(), 0},     {TActionCategory::CATEGORY_DATA(), 5},
      {TActionCategory::CATEGORY_PROPERTIES(), 0}, {TActionCategory::CATEGORY_SERVICE(), 1},
  };
  // The counts follow from the action rows of SetUp: the two adds are 29 and 34, the five data
  // actions 58, 72, 92, 123 and 124. A category without actions still has a button to find, but a
  // disabled one.
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.category.toStdString());
    EXPECT_EQ(panel->GetItemCount(b.category), b.items);
    EXPECT_EQ(panel->FindButton(b.category)->GetEnabled(), b.items > 0);
  }
  // Ctrl+F9 ran 58 without a panel; with one it opens the menu and runs nothing. Shift+F4 stays
  // last, because its menu has to be still open after the loop.
  const struct {
    const char* name;
    Word key;
    TShiftState shift;
    qint64 runs;  // 0: none
  } cases[] = {
      {"Insert adds", 45, 0, 29},
      {"Delete removes", 46, 0, 32},
      {"F4 removes", 115, 0, 32},
      {"F5 shows", 116, 0, 31},
      {"F6 prints", 117, 0, 33},
      {"F7 has no button here", 118, 0, 0},
      {"F9 alone is the empty properties category", 120, 0, 0},
      {"Ctrl+F9 drops the data menu down instead of running", 120, ssCtrl, 0},
      {"Shift+F4 drops the remove menu down", 115, ssShift, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run.clear();
    EXPECT_TRUE(Manager->HandleShortcut(c.key, c.shift));
    ASSERT_EQ(Run.size(), c.runs ? 1 : 0);
    if (c.runs) {
      EXPECT_EQ(Run.first(), c.runs);
    }
  }
  EXPECT_TRUE(panel->FindButton(TActionCategory::CATEGORY_REMOVE())->Menu()->isVisible());
  // The open menu is closed before the manager, and its panel with it, is freed.
  panel->FindButton(TActionCategory::CATEGORY_REMOVE())->Menu()->close();
  Manager.reset();
}

// Enter and a double click on a row run the window's edit action, or its preview action where
// the window's actions hide editing or the option may not be changed; never the edit around them.
TEST_F(ActionKeysTest, EnterAndADoubleClickEditOrShowAsTheWindowsActionsAllow) {
  // Where the edit action is missing, the preview action takes its place: 31 for hidden edits and
  // for a read-only option, and nothing once 31 is hidden as well.
  const struct {
    const char* name;
    qint64 option;
    qint64 runs;  // 0: none
  } cases[] = {
      {"a window that edits", Contractors, 30},
      {"a window whose actions hide editing shows the row", HidingEdits, 31},
      {"a window hiding editing and showing runs nothing", HidingAll, 0},
      {"a read-only option shows the row", ReadOnly, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(QStringLiteral(R"({"11":{"id":11,"name":"A"}})"));
    auto manager = PMake<TPanelledManager>();
    manager->CreateManager(nullptr, nullptr, QString(), nullptr, nullptr, QString(), 0, 0,
                           c.option);
    auto* panel = TOptionPanel::CreateForManager(manager.get(), manager->GetActionPanelKind(),
                                                 manager->IsReadOnly(), 0, nullptr);
    manager->Attach(panel);
    manager->CollectActionDefinitions();
    Manager = std::move(manager);
    // Counted after the set-up, so that requests made while opening the window stay out of the
    // comparison.
    const int requests = Requests();
    for (const char* way : {"Enter", "double click"}) {
      SCOPED_TRACE(way);
      // Cleared for each way, or the double click would be counted on top of Enter.
      Run.clear();
      if (QLatin1String(way) == QLatin1String("Enter"))
        EXPECT_TRUE(Manager->HandleShortcut(13, 0));
      else
        panel->Grid()->OnRowsDblClick()(nullptr);
      ASSERT_EQ(Run.size(), c.runs ? 1 : 0);
      if (c.runs) {
        EXPECT_EQ(Run.first(), c.runs);
      }
    }
    // Neither edited nor locked a row itself.
    EXPECT_EQ(Requests(), requests);
    Manager.reset();
  }
}

}  // namespace
