/*
 * Builds the main menu and the main window on fixture data, with no server, and compares the menus
 * as text. TFixtureMenu answers the menu's questions from small parsed tables and from sets that a
 * test fills before the build, and it records which actions ran and which pack was chosen.
 * TFixtureMainForm holds one such menu and adds the parameters the window reads while it is made.
 * The context is passed by pointer, so each test declares it before the menu or window, which is
 * then destroyed first. The keyboard tests send events to the focused control and then read the
 * state of the menu bar.
 */
#include <gtest/gtest.h>

#include <QtCore/QSet>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "datamodel/SysTables.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonParser.h"
#include "shell/BrowseManager.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

namespace {

// The menu's session answered from fixture tables and sets.
class TFixtureMenu : public TMenuContext {
public:
  TFixtureMenu() {
    actions.reset(PNew<TSysActionDstTable>());
    TJsonParser::Parse(R"({"11":{"id":11,"name":"Kontrahenci"},"12":{"id":12,"name":"Towary"},)"
                       R"("13":{"id":13,"name":"Faktury"},"14":{"id":14,"name":"Ukryta"}})",
                       actions.get());
    // The rows are chosen for their edge cases. Towary has the higher id but the lower order
    // number, so it must come before Kontrahenci. Row 6 names action 77, which the action table
    // lacks. Row 7 has both an action and a child, and row 9 has neither.
    menus.reset(PNew<TSysMenuDstTable>());
    TJsonParser::Parse(
        R"({"1":{"id":1,"name":"Kartoteki","order_no":1},)"
        R"("2":{"id":2,"name":"Kontrahenci","id_sys_action":11,"id_sys_menu":1,"order_no":2},)"
        R"("3":{"id":3,"name":"Towary","id_sys_action":12,"id_sys_menu":1,"order_no":1},)"
        R"("4":{"id":4,"name":"Sprzedaż","order_no":2},)"
        R"("5":{"id":5,"name":"Faktury","id_sys_action":13,"id_sys_menu":4,"order_no":1},)"
        R"("6":{"id":6,"name":"Brak akcji","id_sys_action":77,"id_sys_menu":4,"order_no":2},)"
        R"("7":{"id":7,"name":"Ukryta akcja","id_sys_action":14,"order_no":3},)"
        R"("8":{"id":8,"name":"Pod ukrytą","id_sys_menu":7,"order_no":1},)"
        R"("9":{"id":9,"name":"System","order_no":9}})",
        menus.get());
  }
  // Until this is called the pack table is a null pointer, which is how a test asks for a menu
  // without packs.
  void SetPacks(const char* json) {
    packs.reset(PNew<TSysMenuPackDstTable>());
    TJsonParser::Parse(QString::fromUtf8(json), packs.get());
  }

  bool IsRowAccessible(TSysMenuDst* row) override { return !hiddenRows.contains(row->GetRowId()); }
  bool IsConditionTrue(TJsonValue*) override { return true; }
  TSysActionDst* FindAction(qint64 id) override { return actions->FindActionById(id); }
  // A refused action leaves its item in the menu, drawn grey; a row in hiddenRows is taken out
  // altogether.
  bool CanRunAction(TSysActionDst* action) override {
    return !refusedActions.contains(action->GetRowId());
  }
  TTableDst* MenuPackTable() override { return packs.get(); }
  // This question and IsPackAccessible read the same set, so the fixture cannot have a pack pass
  // one and fail the other.
  bool CanUseMenuPack(TTableRowDstAbs* pack) override {
    return !unusablePacks.contains(pack->GetRowId());
  }
  bool IsPackAccessible(TTableRowDstAbs* pack) override {
    return !unusablePacks.contains(pack->GetRowId());
  }
  qint64 SingleMenuPack() override { return single; }
  qint64 SavedMenuPack() override { return saved; }
  // Writes the field that SavedMenuPack reads, so a choice made in one build is found by the next.
  void SaveMenuPack(qint64 id) override { saved = id; }
  QString MenuSwitch() override { return menuSwitch; }
  // A row with no translation gives an empty text, and the menu then keeps the row's own name.
  QString TranslatedName(TSysMenuDst* row) override { return translations.value(row->GetRowId()); }
  QString ExpandText(const QString& text) override {
    return text == "<?$text.profile?>" ? "" : text;
  }
  void SetDesktopMenuPack(qint64 id) override { desktopPack = id; }
  // Only notes the id, in the order of the clicks, so a test can compare the whole list of what
  // ran.
  void RunAction(TSysActionDst* action) override { runs.append(action->GetRowId()); }

  std::unique_ptr<TSysActionDstTable> actions;
  std::unique_ptr<TSysMenuDstTable> menus;
  std::unique_ptr<TSysMenuPackDstTable> packs;
  QSet<qint64> hiddenRows, refusedActions, unusablePacks;
  QMap<qint64, QString> translations;
  // Zero stands for no pack. A real one has a positive id, such as 21 or 22.
  qint64 single = 0, saved = 0, desktopPack = 0;
  QString menuSwitch;
  QList<qint64> runs;
};

// The menu as text: "Kartoteki[Towary,Kontrahenci],System"; a refused item is marked "~".
QString Tree(const QList<TMenuItemDst*>& items) {
  QStringList parts;
  for (TMenuItemDst* item : items) {
    // The mark comes from the look and not from isEnabled, as a grey item stays enabled.
    QString part = (item->HasDisabledLook() ? "~" : "") + item->text();
    if (!item->Items().empty()) {
      QList<TMenuItemDst*> children;
      // The children are held by smart pointers, so bare pointers are collected for the recursion;
      // the items still belong to their parent.
      for (const auto& child : item->Items()) children.append(child.get());
      part += "[" + Tree(children) + "]";
    }
    parts.append(part);
  }
  return parts.join(",");
}

// Searches depth first: an item is compared before its children, and its children before the next
// item. The first match wins, and nullptr means that no item has the caption.
TMenuItemDst* Find(const QList<TMenuItemDst*>& items, const QString& caption) {
  for (TMenuItemDst* item : items) {
    if (item->text() == caption) return item;
    QList<TMenuItemDst*> children;
    for (const auto& child : item->Items()) children.append(child.get());
    if (TMenuItemDst* found = Find(children, caption)) return found;
  }
  return nullptr;
}

// Pack 21 lists rows 4 and 5, which gives Sprzedaż[Faktury]. Pack 22 lists rows 1 and 3 and adds
// row 9 as a custom one, which gives Kartoteki[Towary],System. Rows 2, 6, 7 and 8 are in neither,
// so they show up only in a build without packs.
const char* const TwoPacks =
    R"({"21":{"id":21,"name":"Handel","code":"H","menus":[{"id_sys_menu":4},{"id_sys_menu":5}]},)"
    R"("22":{"id":22,"name":"Magazyn","code":"M","menus":[{"id_sys_menu":1},{"id_sys_menu":3}],)"
    R"("custom_menus":[{"id_sys_menu":9}]}})";

TEST(MainMenu, BuildsChooseThePackAndItsRows) {
  struct Case {
    const char* name;
    const char* packs;  // nullptr: no pack table rows
    std::function<void(TFixtureMenu&)> setUp;
    QString tree;
    qint64 desktopPack;
  };
  // Together the cases fix how a pack is chosen: an assigned pack wins over a saved one, and a
  // saved one counts only while it is usable; otherwise the first usable pack is taken. The packs
  // item appears when more than one pack is left to choose from. In the case of the child without
  // its parent, row 2 moves to the top because row 1 is not listed, and id 99 is skipped as no row
  // has it.
  const Case cases[] = {
      {"plain build: groups, order, hidden and untranslated", nullptr,
       [](TFixtureMenu& menu) {
         menu.hiddenRows = {9};
         // The expected tree still says Kartoteki: without packs the translation is not used.
         menu.translations[1] = "Records";
       },
       "Kartoteki[Towary,Kontrahenci],Sprzedaż[Faktury,Brak akcji],Ukryta akcja[Pod ukrytą]", 0},
      {"first pack when none is saved, packs item first", TwoPacks, nullptr,
       "Zestawy menu[Handel,Magazyn],Sprzedaż[Faktury]", 21},
      {"saved pack, translated, with a custom row", TwoPacks,
       [](TFixtureMenu& menu) {
         menu.saved = 22;
         // Only row 3 is translated, so Goods stands under a parent that keeps its own name.
         menu.translations[3] = "Goods";
       },
       "Zestawy menu[Handel,Magazyn],Kartoteki[Goods],System", 22},
      {"one usable pack: no packs item", TwoPacks,
       [](TFixtureMenu& menu) { menu.unusablePacks = {22}; }, "Sprzedaż[Faktury]", 21},
      {"a pack the user may not use gives the first usable one", TwoPacks,
       [](TFixtureMenu& menu) {
         menu.saved = 21;
         // Pack 21 is both saved and refused, so 22 is taken; as the only pack left, it brings no
         // packs item.
         menu.unusablePacks = {21};
       },
       "Kartoteki[Towary],System", 22},
      {"one assigned pack wins over the saved one", TwoPacks,
       [](TFixtureMenu& menu) {
         menu.saved = 21;
         menu.single = 22;
       },
       "Kartoteki[Towary],System", 22},
      {"the -menu code chooses and hides the packs item", TwoPacks,
       [](TFixtureMenu& menu) { menu.menuSwitch = "M"; }, "Kartoteki[Towary],System", 22},
      {"an unknown code is as no code", TwoPacks, [](TFixtureMenu& menu) { menu.menuSwitch = "X"; },
       "Zestawy menu[Handel,Magazyn],Sprzedaż[Faktury]", 21},
      {"a listed child without its parent stands at the top",
       R"({"21":{"id":21,"name":"P",)"
       R"("menus":[{"id_sys_menu":2},{"id_sys_menu":99},{"id_sys_menu":9}]}})",
       nullptr, "Kontrahenci,System", 21},
      {"a saved pack without pack rows gives the plain build", nullptr,
       [](TFixtureMenu& menu) {
         menu.saved = 21;
         // Hiding rows 4 and 7 takes rows 5, 6 and 8 with them, so one group remains. The saved
         // pack 21 has no effect, and the desktop is left with pack 0.
         menu.hiddenRows = {4, 7, 9};
       },
       "Kartoteki[Towary,Kontrahenci]", 0},
      {"refused actions are drawn grey, hidden rows take their children", TwoPacks,
       [](TFixtureMenu& menu) {
         menu.saved = 22;
         // Action 12 belongs to Towary, which stays as a grey item. Row 9 goes even though the
         // pack lists it.
         menu.refusedActions = {12};
         menu.hiddenRows = {9};
       },
       "Zestawy menu[Handel,Magazyn],Kartoteki[~Towary]", 22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh context for each case, because a build may change the desktop pack and the saved
    // one.
    TFixtureMenu context;
    if (c.packs) context.SetPacks(c.packs);
    if (c.setUp) c.setUp(context);
    std::unique_ptr<TMainMenuDst> menu = PMake<TMainMenuDst>(nullptr, &context);
    menu->Build(context.menus.get());
    EXPECT_EQ(Tree(menu->TopItems()), c.tree);
    EXPECT_EQ(context.desktopPack, c.desktopPack);
    // Owner drawing goes with the pack table and not with the packs item: it is expected even
    // where a single usable pack leaves that item out.
    EXPECT_EQ(menu->MenuComponent()->IsOwnerDraw(), c.packs != nullptr);
  }
}

// A grey item refuses its click and says why, whether or not its action has a class of its own.
TEST(MainMenu, ClicksRefuseAGreyActionRunTheOthersAndTellAMissingOne) {
  TFixtureMenu context;
  context.refusedActions = {11};
  std::unique_ptr<TMainMenuDst> menu = PMake<TMainMenuDst>(nullptr, &context);
  menu->Build(context.menus.get());
  TMenuItemDst* refused = Find(menu->TopItems(), "Kontrahenci");
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(refused->HasDisabledLook());
  // The item must stay enabled for Qt. A disabled action cannot be clicked, and the user would
  // never see the reason for the refusal.
  EXPECT_TRUE(refused->isEnabled());
  {
    // This script ends with its block, so the clicks between the two scripts run without one.
    ScriptedDialogs dialogs;
    dialogs.Expect(
        "Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\nNazwa akcji: "
        "Kontrahenci, id:11",
        TModalResult::Ok);
    refused->trigger();
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  Find(menu->TopItems(), "Towary")->trigger();
  // Kartoteki is a plain group with no action, so its click must add nothing to the runs. The list
  // then holds 12 alone, which also shows that the refused 11 did not run.
  Find(menu->TopItems(), "Kartoteki")->Click();
  EXPECT_EQ(context.runs, QList<qint64>({12}));
  ScriptedDialogs dialogs;
  dialogs.Expect("Brak akcji o ID: 77", TModalResult::Ok);
  Find(menu->TopItems(), "Brak akcji")->trigger();
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST(MainMenu, PackSwitchRebuildsKeepsTheChoiceAndTellsTheStartView) {
  TFixtureMenu context;
  context.SetPacks(TwoPacks);
  std::unique_ptr<TMainMenuDst> menu = PMake<TMainMenuDst>(nullptr, &context);
  int startViews = 0;
  // Set before the first build on purpose: the count of 1 at the end shows that only the switch
  // calls it, not the build.
  menu->OnPackChanged = [&startViews] { ++startViews; };
  menu->Build(context.menus.get());
  TMenuItemDst* packs = menu->MenuPacksItem();
  ASSERT_NE(packs, nullptr);
  // The pack in use is marked in the list, and the mark follows a switch.
  auto marked = [packs] {
    QStringList names;
    for (const auto& item : packs->Items())
      if (item->isCheckable() && item->isChecked()) names << item->text();
    return names;
  };
  EXPECT_EQ(marked(), QStringList{"Handel"});
  // Index 1 is Magazyn, pack 22. No event loop runs before the checks, so the whole rebuild has to
  // be done when trigger returns, inside the click of one of the packs item's own children. That
  // is why the item must survive it.
  packs->Items()[1]->trigger();
  EXPECT_EQ(marked(), QStringList{"Magazyn"});
  EXPECT_EQ(Tree(menu->TopItems()), "Zestawy menu[Handel,Magazyn],Kartoteki[Towary],System");
  EXPECT_EQ(menu->MenuPacksItem(), packs) << "the packs item survives the switch";
  EXPECT_EQ(context.saved, 22);
  EXPECT_EQ(context.desktopPack, 22);
  EXPECT_EQ(startViews, 1);
  // Counts what the bar itself holds: the packs item, Kartoteki and System. An item left over from
  // the old pack would make it four.
  EXPECT_EQ(menu->MenuComponent()->actions().size(), 3);
  // Unlike a switch, Clear removes the packs item too, so the pointer taken above must not be used
  // from here on.
  menu->Clear();
  EXPECT_EQ(menu->MenuPacksItem(), nullptr);
  EXPECT_TRUE(menu->TopItems().isEmpty());
}

// --- main window ---

class TFixtureMainForm : public TMainFormContext {
public:
  // A parameter that was not set reads as an empty text, which is what brings in the defaults.
  QString ParameterByName(const QString& name) override { return byName.value(name); }
  QString ParameterById(qint64 id) override { return byId.value(id); }
  QString CompanyNumber() override { return number; }
  bool HasRights() override { return rights; }
  bool IsGroup1() override { return group1; }
  bool HasLogSwitch() override { return logSwitch; }
  QString SettingsHost() override { return "serwer"; }
  QString SettingsVersion() override { return "3.2"; }
  int LinkPort() override { return 1617; }
  int ProtocolLevel() override { return 2; }
  QString BuildText() override { return " Kompilacja "; }
  TSysMenuDstTable* MenuTable() override { return menu.menus.get(); }
  TMenuContext* MenuContext() override { return &menu; }

  QMap<QString, QString> byName;
  QMap<qint64, QString> byId;
  QString number = "1234";
  bool rights = true, group1 = false, logSwitch = false;
  // Held by value, so the tables live as long as the context the window points to.
  TFixtureMenu menu;
};

TEST(MainWindow, CaptionFallsBackToTheDefaults) {
  struct Case {
    QString common, owner, program, caption;
  };
  // The two halves fall back separately. The name is the common one, else the owner's, else the
  // default; the program's name has a default of its own. With an empty common name the second
  // case takes the owner's and still keeps Program.
  const Case cases[] = {
      {"Firma", "Właściciel", "Program", "Firma (1234), Program"},
      {"", "Właściciel", "Program", "Właściciel (1234), Program"},
      {"", "", "", "Orvane sp. z o.o. (1234), Velmora v. 1.39"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MainWindowCaption(c.common, c.owner, c.program, "1234"), c.caption);
}

TEST(MainWindow, BannerLabelsByGroupAndParameters) {
  struct Case {
    const char* name;
    bool group1;
    QString parameter19, parameter20;
    bool logSwitch;
    QString parameterLabel;  // empty: none
    int versionLines;
    bool hostLabel;
  };
  // The host label needs both group 1 and a filled parameter 20, so the first case has the
  // parameter but no label, and the second has the group but no label. The second version line
  // depends on the group alone.
  const Case cases[] = {
      {"group-2 administrator", false, "", "x", false, "", 1, false},
      {"group-1 user without parameter 20", true, "", "", false, "", 2, false},
      {"group-1 user with parameter 20", true, "TEST", "x", false, "TEST", 2, true},
      {"parameter 19 empty with -log", false, "", "", true, " -log", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFixtureMainForm context;
    context.group1 = c.group1;
    context.logSwitch = c.logSwitch;
    // The parameters are filled in before the window is made, as the checks start right after that
    // with no later refresh.
    context.byId[19] = c.parameter19;
    context.byId[20] = c.parameter20;
    context.byId[2] = "Firma";
    context.byName["program_name"] = "Program";
    std::unique_ptr<TMainFormMDI> window = PMake<TMainFormMDI>(nullptr, &context);
    // Parameter 2 does not reach the caption, which uses the default name here; it shows up in the
    // second line of the version label.
    EXPECT_EQ(window->windowTitle(), "Orvane sp. z o.o. (1234), Program");
    // A missing label counts as an empty text, so one column of the table can describe both.
    EXPECT_EQ(window->ParameterLabel() ? window->ParameterLabel()->text() : QString(),
              c.parameterLabel);
    ASSERT_NE(window->VersionLabel(), nullptr);
    EXPECT_EQ(window->VersionLabel()->text().split('\n').size(), c.versionLines);
    EXPECT_TRUE(window->VersionLabel()->text().startsWith("wersja z "));
    if (c.versionLines == 2) {
      EXPECT_TRUE(window->VersionLabel()->text().endsWith("\nFirma (1234)"));
      EXPECT_EQ(window->VersionLabel()->toolTip(), " Kompilacja ");
    }
    EXPECT_EQ(window->HostLabel() != nullptr, c.hostLabel);
    if (c.hostLabel) {
      EXPECT_EQ(window->HostLabel()->text(), " serwer : 1617");
      EXPECT_EQ(window->ProtocolLabel()->text(), "   protocol ver. 2");
    }
  }
}

TEST(MainWindow, HoldsTheMenuTheBeltAndNoStartViewForTheEuCompany) {
  TFixtureMainForm context;
  context.rights = false;
  std::unique_ptr<TMainFormMDI> window = PMake<TMainFormMDI>(nullptr, &context);
  EXPECT_EQ(window->VersionLabel(), nullptr) << "no rights, no version label";
  EXPECT_EQ(Tree(window->MainMenu()->TopItems()),
            "Kartoteki[Towary,Kontrahenci],Sprzedaż[Faktury,Brak akcji],Ukryta akcja[Pod ukrytą],"
            "System");
  EXPECT_EQ(window->GetTabBeltHeight(), window->TabBelt()->height());
  EXPECT_EQ(window->StartPicture(), nullptr);
  // A change of the menu tables rebuilds the open window's menu.
  context.menu.hiddenRows = {1};
  // The runner is given no window, so it has to reach the open one by itself.
  TShellActionRunner().RebuildMainMenu();
  EXPECT_EQ(Tree(window->MainMenu()->TopItems()),
            "Sprzedaż[Faktury,Brak akcji],Ukryta akcja[Pod ukrytą],System");
  // Changed before the second window is made; the first one is still open and shares the same
  // context.
  context.number = "1011135";
  std::unique_ptr<TMainFormMDI> eu = PMake<TMainFormMDI>(nullptr, &context);
  ASSERT_NE(eu->StartPicture(), nullptr);
  // Centred vertically and then moved down by 150. With a window 800 high and a picture of 200
  // that is 300 + 150 = 450.
  EXPECT_EQ(eu->StartPicture()->y(), (eu->height() - eu->StartPicture()->height()) / 2 + 150);
}

// A key as the window system brings it to the focused control (an open menu first): the shortcut
// question (no shortcut is set here, so the key goes on either way), the press and the release.
void SendKey(int key, Qt::KeyboardModifiers held = Qt::NoModifier) {
  // Looked up again for each event: the press may open or close a menu or move the focus, and the
  // release then belongs to the new target.
  auto target = [] {
    QWidget* popup = QApplication::activePopupWidget();
    return popup ? popup : QApplication::focusWidget();
  };
  QKeyEvent question(QEvent::ShortcutOverride, key, held);
  // A new key event starts as accepted. It is ignored first, so that it ends up accepted only if a
  // control claims the key.
  question.ignore();
  QCoreApplication::sendEvent(target(), &question);
  QKeyEvent press(QEvent::KeyPress, key, held);
  QCoreApplication::sendEvent(target(), &press);
  // A modifier's release no longer holds it.
  const Qt::KeyboardModifiers after = key == Qt::Key_Alt ? held & ~Qt::AltModifier : held;
  QKeyEvent release(QEvent::KeyRelease, key, after);
  QCoreApplication::sendEvent(target(), &release);
}

TEST(MainWindow, AltAndF10TakeTheKeyboardToTheMenuBar) {
  struct Case {
    const char* name;
    QString company;
    QList<QPair<int, Qt::KeyboardModifiers>> keys;
    QString highlighted;  // the bar's active menu, empty: none
    QString opened;       // the open menu, empty: none
    bool barFocused;      // the bar keeps the keys while its menu is open
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, alt = Qt::AltModifier;
  // The top menus are Kartoteki, Sprzedaż, Ukryta akcja and System, in that order. Alt or F10
  // lands on the first, so one Right gives Sprzedaż and two give Ukryta akcja. Where all keys have
  // left the bar, both texts are empty and the focus is back in the field.
  const Case cases[] = {
      {"Alt alone highlights the first menu", "1234", {{Qt::Key_Alt, alt}}, "Kartoteki", "", true},
      {"Right moves on",
       "1234",
       {{Qt::Key_Alt, alt}, {Qt::Key_Right, none}, {Qt::Key_Right, none}},
       "Ukryta akcja",
       "",
       true},
      {"Down opens",
       "1234",
       {{Qt::Key_Alt, alt}, {Qt::Key_Down, none}},
       "Kartoteki",
       "Kartoteki",
       true},
      {"Enter opens",
       "1234",
       {{Qt::Key_Alt, alt}, {Qt::Key_Right, none}, {Qt::Key_Return, none}},
       "Sprzedaż",
       "Sprzedaż",
       true},
      {"Escape leaves", "1234", {{Qt::Key_Alt, alt}, {Qt::Key_Escape, none}}, "", "", false},
      {"a second Alt leaves", "1234", {{Qt::Key_Alt, alt}, {Qt::Key_Alt, alt}}, "", "", false},
      {"Alt with a letter is no lone Alt", "1234", {{Qt::Key_K, alt}}, "", "", false},
      {"F10 as Alt", "1234", {{Qt::Key_F10, none}, {Qt::Key_Right, none}}, "Sprzedaż", "", true},
      {"a second F10 leaves", "1234", {{Qt::Key_F10, none}, {Qt::Key_F10, none}}, "", "", false},
      {"Shift+F10 is no F10", "1234", {{Qt::Key_F10, Qt::ShiftModifier}}, "", "", false},
      {"F10 is Alt+Z in the company that asks so", "1011515", {{Qt::Key_F10, none}}, "", "", false},
  };
  // The company number is global to the process and decides what F10 does, so it is set for each
  // case before the window is made and put back after the last.
  const QString savedCompany = GetCompanyDatabaseNumber();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetCompanyDatabaseNumber(c.company);
    TFixtureMainForm context;
    std::unique_ptr<TMainFormMDI> window = PMake<TMainFormMDI>(nullptr, &context);
    // Gives the keyboard a place to come from and return to. Its parent owns it, so it goes with
    // the window.
    auto* field = new QLineEdit(window->ClientArea());
    window->show();
    QApplication::setActiveWindow(window.get());
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    for (const auto& [key, held] : c.keys) {
      // An Alt+letter holds Alt down around the letter.
      if (key != Qt::Key_Alt && (held & Qt::AltModifier)) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        QKeyEvent question(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
        question.ignore();
        // Alt is pressed by hand here because SendKey would release it again before the letter,
        // and that would be a lone Alt.
        QCoreApplication::sendEvent(QApplication::focusWidget(), &question);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &down);
        SendKey(key, held);
        QKeyEvent up(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        QCoreApplication::sendEvent(QApplication::focusWidget(), &up);
        continue;
      }
      SendKey(key, held);
    }
    QMenuBar* bar = window->MainMenu()->MenuComponent();
    EXPECT_EQ(bar->activeAction() ? bar->activeAction()->text() : QString(), c.highlighted);
    auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    EXPECT_EQ(open ? open->title() : QString(), c.opened);
    // An open menu is a popup and gets the keys first, yet the focus stays with the bar, so this
    // holds for the opened cases too.
    EXPECT_EQ(bar->hasFocus(), c.barFocused);
    if (!c.barFocused && c.opened.isEmpty()) {
      EXPECT_EQ(QApplication::focusWidget(), field);
    }
    // A menu left open would still be the active popup and would take the keys of the next case.
    if (open) open->close();
  }
  SetCompanyDatabaseNumber(savedCompany);
}

}  // namespace
