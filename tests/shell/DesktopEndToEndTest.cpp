// The start desktop and the SQL explorer against the demo server: the demo pack's tiles in the
// first tab and what their clicks run; the archive source's tables and columns, and SQL run on it.

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <tuple>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/UserConfig.h"
#include "e2e/DemoSession.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/ParserTextVariable.h"
#include "filters/FilterResolver.h"
#include "filters/SystemFilter.h"
#include "forms/FormEdit.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "options/TableDomains.h"
#include "platformwidgets/PControls.h"
#include "platformwidgets/PStdControls.h"
#include "shell/BrowseManager.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "shell/SqlExplorerPanel.h"
#include "shell/SqlExplorerQuery.h"
#include "shell/StartDesktop.h"
#include "support/ScriptedDialogs.h"
#include "ui/IVelmora.h"
#include "ui/TabStrip.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

// The QScintilla headers use Qt's short keywords. They are mapped to the Q_ forms for these two
// includes alone and undefined right after, so that the words stay free as ordinary names below.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

namespace {

// A refused action says so; any other opens a tab of its name.
class TTabActions : public IActionRunner {
public:
  void ExecuteAction(TSysActionDst* action, TPObject*, bool) override {
    // The check goes through the installed rights, so SignIn must have run before a tile is
    // clicked.
    if (!TAccessRight::Installed()->CanRunAction(action)) {
      ShowInfo(QStringLiteral("Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\n"
                              "Nazwa akcji: ") +
               action->GetName() + QStringLiteral(", id:") + QString::number(action->GetRowId()));
      return;
    }
    // The tab carries the action's name and row id, which lets a test tell from the captions alone
    // which action ran.
    auto proxy = PMake<TBrowseProxyControl>(std::make_unique<QWidget>());
    proxy->Caption = action->GetName();
    proxy->Id = action->GetRowId();
    // The browse manager takes over the proxy, so it must not be used here after the move.
    TMainFormMDI::Current()->BrowseManager()->AddBrowse(std::move(proxy), true);
  }
};

// The parameter form as a user fills it: each named parameter gets its text, then "Wykonaj".
class TTypedParams : public IFilterForms {
public:
  // Puts each typed text into the value of the same name and confirms. Names that the form does
  // not have are passed over, as is a missing value map, so a wrong name shows up only in what the
  // query sends.
  bool ShowFilterForm(TFilterResolver*, TDataEditMap* values,
                      const QList<TConditionData*>& definitions) override {
    ++Shown;
    Asked = definitions.size();
    for (const auto& [name, text] : Typed)
      if (TDataDstAbs* value = values ? values->FindByName(name) : nullptr) value->SetText(text);
    return true;
  }
  // Notes the texts of the theme and then fills the form in the ordinary way, so Shown and Asked
  // count for both entries. Without a theme the list is emptied, and texts from an earlier call
  // cannot pass for this one's.
  bool ShowThemedFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                            const QList<TConditionData*>& definitions,
                            TFormEditThemeOverride* theme) override {
    Dressed =
        theme ? QStringList({theme->Caption, theme->Title, theme->ConfirmCaption}) : QStringList();
    return ShowFilterForm(resolver, values, definitions);
  }
  std::map<QString, QString> Typed;
  // The window caption, title and confirm caption the form was dressed in.
  QStringList Dressed;
  int Shown = 0;
  // The number of parameter definitions in the latest call, not a running total as Shown is.
  qsizetype Asked = 0;
};

// Row ids keep one number in the upper 32 bits and another in the lower: 2000 and 2 make 2000 *
// 4294967296 + 2 = 8589934592002.
constexpr qint64 DemoUser = (qint64(2000) << 32) + 2;
constexpr qint64 Admin = (qint64(2000) << 32) + 1;

// Runs the client's real desktop, menu and explorer against a demo server started for each test.
// SetUp starts the server and installs the services, SignIn builds the descriptor, rights,
// configuration and window on them, and TearDown takes these down from the window backwards. What
// the client asked of the server is read from the server's log.
class DesktopEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    QString reason;
    // The log is switched on because LoggedRequests counts texts in it. Without it the tests could
    // not tell a cached answer from a new request.
    ASSERT_TRUE(session.Start(reason, {QStringLiteral("--log"), session.LogPath()}))
        << reason.toStdString();
    // The services are in place before SignIn creates the main window, which fills the start
    // desktop as it comes up.
    services.standIns.Install<IConditionScripts>(&scripts);
    services.standIns.Install<IActionRunner>(&actions);
    services.standIns.Install<ITextVariables>(&textVariables);
    services.standIns.Install<IStartDesktop>(&desktop);
    services.standIns.Install<ITableGridData>(&gridData);
    RegisterTableDomainClasses(domains);
    services.standIns.Install<IDomainRegistries>(&domains);
    // The variable list is reached through a global pointer. The former one is kept and put back
    // in TearDown, before the fixture's own list is destroyed.
    savedVariables = GetVariableList();
    SetVariableList(variables.get());
    // Script results are cached beyond one test. They are cleared here and again in TearDown, so
    // that no test is answered from the data of another session.
    TScriptRequests::ClearResultCache();
  }
  // The order matters: the window goes first because it works on the objects below it. The global
  // pointers to the configuration and the rights are withdrawn before the objects themselves are
  // deleted, so neither is left pointing to freed memory.
  void TearDown() override {
    window.reset();
    SetMenuUserConfig(nullptr);
    config.reset();
    TAccessRight::Uninstall();
    rights.reset();
    descriptor.reset();
    SetVariableList(savedVariables);
    TScriptRequests::ClearResultCache();
    // A dialog that was scripted but never shown fails the test here, even if the test does not
    // check for it itself.
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  // Signs in and builds the client in the order of its dependencies: the user's id, the system
  // tables, the rights of that user, the menu configuration and last the window. For a second
  // sign-in within a test the old window, configuration and rights must be gone first, since the
  // descriptor is replaced early on.
  void SignIn(const QString& company, const QString& login, const QString& password,
              qint64 userId) {
    QString message;
    ASSERT_TRUE(session.SignIn(company, login, password, message)) << message.toStdString();
    variables->SetChildString("user_id", QString::number(userId));
    descriptor.reset(PNew<TDataBaseDst>());
    descriptor->LoadSystemTables();
    rights.reset(PNew<TAccessRight>());
    rights->LoadCurrentUser();
    rights->Install();
    config.reset(PNew<TUserConfig>());
    SetMenuUserConfig(config.get());
    window = PMake<TMainFormMDI>();
    // A fixed window size gives the tile area a definite size. The pending events are then run so
    // that the layout has settled before a test measures it.
    window->resize(1280, 900);
    window->show();
    QApplication::processEvents();
  }
  // The captions in tab order. The desktop's own tab has an empty caption, which is why the
  // expected lists start with an empty string.
  QStringList Tabs() const {
    QStringList captions;
    TBrowseManager* manager = window->BrowseManager();
    for (int i = 0; i < manager->Count(); ++i) captions.append(manager->GetBrowse(i)->GetCaption());
    return captions;
  }
  // Finds a tile by its exact caption, or gives null. The cast passes over widgets of another
  // kind, such as the about tile. The pointer belongs to the desktop, so look the tile up again
  // after another pack is loaded.
  TActionButton* Tile(const QString& caption) {
    for (int i = 0; i < desktop.WidgetCount(); ++i)
      if (auto* tile = dynamic_cast<TActionButtonWidget*>(desktop.Widget(i)))
        if (tile->Button()->Caption() == caption) return tile->Button();
    return nullptr;
  }

  TDemoSession session;
  TDemoDescriptorServices services;
  TScriptCache scripts;
  TTabActions actions;
  TTextVariables textVariables;
  TDesktopMananger desktop;
  TSystemFilterGridData gridData;
  TDomainRegistries domains;
  ScriptedDialogs dialogs;
  std::unique_ptr<TVariableList> variables{PNew<TVariableList>()};
  TVariableList* savedVariables = nullptr;
  // These four are empty until SignIn fills them. They are declared in the order they are built,
  // so even plain destruction would release the window first.
  std::unique_ptr<TDataBaseDst> descriptor;
  std::unique_ptr<TAccessRight> rights;
  std::unique_ptr<TUserConfig> config;
  std::unique_ptr<TMainFormMDI> window;
};

TEST_F(DesktopEndToEnd, TheDemoPacksTilesComeFirstAndRunTheirActions) {
  SignIn("1001", "demo", "plumvixa", DemoUser);
  ASSERT_NE(window->BrowseManager()->DesktopProxy(), nullptr);
  EXPECT_EQ(window->BrowseManager()->GetBrowse(0), window->BrowseManager()->DesktopProxy());
  // Seven placed tiles; the item without a place makes none.
  EXPECT_EQ(desktop.WidgetCount(), 7);
  EXPECT_EQ(Tile("Grupy towarowe"), nullptr);

  // The tiles' cells follow the tile area's size exactly.
  QWidget* area = desktop.Layout()->GetHost();
  ASSERT_NE(area, nullptr);
  // The desktop keeps a margin of 20 pixels on every side, hence the 40, and is split into 4
  // columns and 3 rows. The division drops the remainder: a width of 1003 gives cells of 240 and
  // leaves 3 pixels over.
  const int cellWidth = (area->width() - 40) / 4;
  const int cellHeight = (area->height() - 40) / 3;
  const struct {
    const char* caption;
    int row, column, icon;
  } tiles[] = {
      {"Kontrahenci", 0, 0, 2},          {"Towary", 0, 1, 5},
      {"Faktury sprzedaży", 0, 2, 1},    {"Zadania", 0, 3, 7},
      {"Faktury niezapłacone", 1, 0, 3}, {"Pracownicy", 1, 1, 0},
      {"Zestawienie faktur", 1, 2, 3},
  };
  for (const auto& t : tiles) {
    TActionButton* tile = Tile(QString::fromUtf8(t.caption));
    ASSERT_NE(tile, nullptr) << t.caption;
    EXPECT_EQ(tile->parentWidget(), area) << t.caption;
    // Within its cell a tile is inset by 5 pixels at the left and right and by 10 at the top and
    // bottom. With cells 240 wide, the tile in column 1 starts at 20 + 240 + 5 = 265 and is 230
    // wide, so neighbours in a row stand 10 pixels apart.
    EXPECT_EQ(tile->geometry(), QRect(20 + cellWidth * t.column + 5, 20 + cellHeight * t.row + 10,
                                      cellWidth - 10, cellHeight - 20))
        << t.caption;
    EXPECT_EQ(tile->IconIndex(), t.icon) << t.caption;
  }
  EXPECT_EQ(Tile("Kontrahenci")->toolTip(), "Odbiorcy i dostawcy firmy");

  // The click goes through the installed action runner, which opens a tab named after the action.
  Tile("Kontrahenci")->Click();
  EXPECT_EQ(Tabs(), QStringList({"", "Kontrahenci"}));

  // A tile runs its action without a window or rows, so the pack offers no command on chosen
  // invoices; nor does it offer what the group may not run. A tile of such an action says so
  // and opens nothing.
  EXPECT_EQ(Tile("Oznacz jako zapłacone"), nullptr);
  // The action is taken from the descriptor to show that it is defined. Its tile is missing
  // because the pack does not offer it, not because the action is unknown.
  TSysActionDst* refused = descriptor->GetSysAction(1010);
  ASSERT_NE(refused, nullptr);
  // This tile stands outside the desktop, so a refused action can be clicked although no pack
  // places it.
  TActionButtonWidget tile;
  tile.SetAction(refused);
  dialogs.Expect(
      "Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\nNazwa akcji: "
      "Oznacz jako zapłacone, id:1010",
      TModalResult::Ok);
  tile.Button()->Click();
  // Checked here as well as in TearDown, so that a missing refusal is reported at the click that
  // should have caused it.
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Tabs(), QStringList({"", "Kontrahenci"})) << "nothing opens";
}

// The system's own pack 2:2 (the demo server's, of four tiles) adds the about tile after its
// items; no other pack has it. The packs beside it are added on this client alone.
TEST_F(DesktopEndToEnd, ThePackTwoTwoShowsTheAboutTileAcrossTheFirstTwoCellsOfTheThirdRow) {
  SignIn("1001", "demo", "plumvixa", DemoUser);
  TTableRef packs = descriptor->GetTable(TSysOptionDstTable::GetSysMenuPackTableId());
  ASSERT_NE(packs.get(), nullptr);
  const QString twoTiles = QStringLiteral(
      R"([{"col_count":4,"row_count":3,"items":[)"
      R"({"id_sys_action":1001,"row":1,"col":1,"id_icon":"kontrahenci","title":"Kontrahenci"},)"
      R"({"id_sys_action":1003,"row":1,"col":2,"id_icon":"towary","title":"Towary"}]}])");
  for (const auto& [id, name, items] :
       {std::tuple{TDesktopMananger::AboutPackId + 1, "Standard 2", twoTiles},
        std::tuple{TDesktopMananger::AboutPackId + 2, "Bez kafelków",
                   QStringLiteral(R"([{"col_count":4,"row_count":3,"items":[]}])")}}) {
    // The row is filled while the test still owns it and then moved into the table. It has to be
    // found again by its id, because the pointer is empty after the move.
    std::unique_ptr<TTableRowDstAbs> row = packs->CreateNewRow();
    // The name and the items are put in by one call with two arguments. Both places are filled in
    // a single pass, so a percent sign inside either text is not taken for another placeholder.
    TJsonParser::Parse(QStringLiteral(R"({"id":%1,"name":"%2","desktop":%3})")
                           .arg(id)
                           .arg(QString::fromUtf8(name), items),
                       row.get());
    row->SetRowId(id);
    packs->AddRow(std::move(row), 0);
    TTableRowDstAbs* added = packs->FindRowById(id);
    ASSERT_NE(added, nullptr) << id;
    TJsonValue* desktopRows = added->FindChild(QStringLiteral("desktop"));
    ASSERT_NE(desktopRows, nullptr) << id;
    // Proves that the desktop definition was parsed into one row. Otherwise a pack that failed to
    // parse would look just like the pack meant to give no widgets.
    ASSERT_EQ(desktopRows->Count(), 1) << desktopRows->GetJson().toStdString();
  }
  const struct {
    qint64 pack;
    int widgets;
    bool about;
  } cases[] = {
      {TDesktopMananger::AboutPackId, 5, true},
      {TDesktopMananger::AboutPackId + 1, 2, false},
      // Without item rows there is no desktop, about tile or not.
      {TDesktopMananger::AboutPackId + 2, 0, false},
  };
  for (const auto& c : cases) {
    // LoadDesktop takes the pack from this variable, so packs can be switched without building the
    // window again. It returns the number of widgets placed: four tiles and the about tile make 5
    // for the system's own pack.
    variables->SetChildString("id_desktop_menu_pack", QString::number(c.pack));
    EXPECT_EQ(desktop.LoadDesktop(), c.widgets) << c.pack;
    // The about tile is expected last, so only the last widget is looked at. The count is checked
    // first, because the pack without items leaves no widget to ask for.
    auto* about = desktop.WidgetCount() > 0
                      ? dynamic_cast<TAboutWidget*>(desktop.Widget(desktop.WidgetCount() - 1))
                      : nullptr;
    EXPECT_EQ(about != nullptr, c.about) << c.pack;
    if (!about) continue;
    QWidget* area = desktop.Layout()->GetHost();
    ASSERT_NE(area, nullptr);
    // A round size makes the expected numbers independent of the window. The layout is arranged
    // directly instead of waiting for a resize event.
    area->resize(1000, 600);
    desktop.Layout()->Arrange();
    // Cells of (1000 - 40) / 4 = 240 by (600 - 40) / 3 = 186, less the insets.
    EXPECT_EQ(about->Panel()->parentWidget(), area);
    // The third row starts at 20 + 2 * 186 = 392. The panel therefore lies at (25, 402) and
    // measures 470 by 166, two cells wide and one high.
    EXPECT_EQ(about->Panel()->geometry(), QRect(25, 20 + 2 * 186 + 10, 2 * 240 - 10, 186 - 20));
    EXPECT_FALSE(about->Panel()->Big) << "not the maker's company";
  }
}

// A pack's grid size and its tiles' cells beyond the definitions' bound are refused: the grid
// keeps its size, such a tile is left out, and the tiles left lie inside the desktop.
TEST_F(DesktopEndToEnd, APacksCountsBeyondTheirBoundAreRefused) {
  SignIn("1001", "demo", "plumvixa", DemoUser);
  TTableRef packs = descriptor->GetTable(TSysOptionDstTable::GetSysMenuPackTableId());
  ASSERT_NE(packs.get(), nullptr);
  // The row and the column are filled in by two separate calls, which lets a case pass either a
  // plain number or a quoted JSON string.
  const QString tile =
      QStringLiteral(R"({"id_sys_action":1001,"row":%1,"col":%2,"title":"Kontrahenci"})");
  // The cases run in this order on one desktop, and a refused count leaves the value of the case
  // before. The third case relies on the second having set 1000 by 1000. In the fourth the column
  // count of 2 is taken, while 1001 rows are refused and 1000 stay. Of the third case's four tiles
  // only the one at row 1, column 1 is left.
  const struct {
    const char* counts;
    QStringList tiles;
    int widgets;
    int rows;
    int columns;
  } cases[] = {
      {R"("col_count":4,"row_count":3)", {tile.arg(1).arg(1), tile.arg(3).arg(4)}, 2, 3, 4},
      {R"("col_count":1000,"row_count":"1000")", {tile.arg(1000).arg(1000)}, 1, 1000, 1000},
      // An integer's wrap would make these 1 and -1 rows; the grid stays 1000 by 1000.
      {R"("col_count":"4294967297","row_count":"-4294967297")",
       {tile.arg(1).arg(1), tile.arg(R"("2147483647")").arg(1), tile.arg(1).arg(R"("1001")"),
        tile.arg(R"("-9223372036854775808")").arg(2)},
       1,
       1000,
       1000},
      {R"("col_count":2,"row_count":1001)",
       {tile.arg(1).arg(2), tile.arg(1001).arg(1)},
       1,
       1000,
       2},
  };
  // Each case adds a pack of its own under the next free id, so no case finds the row of an
  // earlier one.
  qint64 id = TDesktopMananger::AboutPackId + 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counts);
    std::unique_ptr<TTableRowDstAbs> row = packs->CreateNewRow();
    // The first argument fills both places marked %1, so the id also becomes part of the pack's
    // name.
    TJsonParser::Parse(
        QStringLiteral(R"({"id":%1,"name":"Pakiet %1","desktop":[{%2,"items":[%3]}]})")
            .arg(id)
            .arg(QString::fromUtf8(c.counts), c.tiles.join(u',')),
        row.get());
    row->SetRowId(id);
    packs->AddRow(std::move(row), 0);
    variables->SetChildString("id_desktop_menu_pack", QString::number(id++));
    EXPECT_EQ(desktop.LoadDesktop(), c.widgets);
    EXPECT_EQ(desktop.Layout()->Rows, c.rows);
    EXPECT_EQ(desktop.Layout()->Columns, c.columns);
    // Only the small grid is measured. With 1000 rows in 600 pixels a cell would be (600 - 40) /
    // 1000 = 0 pixels high, and there would be no geometry to check.
    if (c.rows > 10) continue;
    QWidget* area = desktop.Layout()->GetHost();
    ASSERT_NE(area, nullptr);
    area->resize(1000, 600);
    desktop.Layout()->Arrange();
    for (int i = 0; i < desktop.WidgetCount(); ++i) {
      auto* placed = dynamic_cast<TActionButtonWidget*>(desktop.Widget(i));
      ASSERT_NE(placed, nullptr) << i;
      // A tile placed by a cell outside the grid would reach beyond this rectangle.
      EXPECT_TRUE(QRect(0, 0, 1000, 600).contains(placed->Button()->geometry())) << i;
    }
  }
}

// The server lists the standard pack 2:2 before the company's packs; it displaces no one's
// start: the demo user has one pack, the administrator starts in the pack chosen last. Chosen,
// it brings the about tile after its four tiles.
TEST_F(DesktopEndToEnd, TheServersPackTwoTwoLeavesTheStartPacksAndBringsTheAboutTile) {
  const struct {
    const char* company;
    const char* login;
    const char* password;
    qint64 user;
  } users[] = {{"1001", "demo", "plumvixa", DemoUser}, {"1002", "admin", "admin", Admin}};
  for (const auto& u : users) {
    // Before the second sign-in the first user's objects are released in the order TearDown uses.
    // SignIn replaces the descriptor early, and a window still open would be left working on a
    // deleted one.
    if (window) {
      window.reset();
      SetMenuUserConfig(nullptr);
      config.reset();
      TAccessRight::Uninstall();
      rights.reset();
      descriptor.reset();
    }
    SignIn(u.company, u.login, u.password, u.user);
    // Both users must start in the pack 2000:1, that is 2000 * 4294967296 + 1, although the
    // standard pack is listed before it.
    EXPECT_EQ(variables->GetChildString("id_desktop_menu_pack"),
              QString::number((qint64(2000) << 32) + 1))
        << u.login;
    EXPECT_EQ(desktop.WidgetCount(), 7) << u.login;
  }
  // From here on the administrator is signed in. The table must be fetched after the loop, since
  // the first user's descriptor is gone.
  TTableRef packs = descriptor->GetTable(TSysOptionDstTable::GetSysMenuPackTableId());
  ASSERT_NE(packs.get(), nullptr);
  // The standard pack has to be in the table; otherwise the start packs checked above would prove
  // nothing about its being passed over.
  ASSERT_NE(packs->FindRowById(TDesktopMananger::AboutPackId), nullptr);
  variables->SetChildString("id_desktop_menu_pack", QString::number(TDesktopMananger::AboutPackId));
  EXPECT_EQ(desktop.LoadDesktop(), 5);
  EXPECT_NE(dynamic_cast<TAboutWidget*>(desktop.Widget(desktop.WidgetCount() - 1)), nullptr);
  EXPECT_NE(Tile("Faktury niezapłacone"), nullptr);
}

// A pack chosen while the desktop shows replaces the tile that held the keys: the new pack's
// first tile takes them, as the arrows and Enter expect; a desktop behind another tab leaves the
// keys where they are.
TEST_F(DesktopEndToEnd, APackChosenOverTheDesktopGivesItsFirstTileTheKeys) {
  SignIn("1002", "admin", "admin", Admin);
  TBrowseManager* manager = window->BrowseManager();
  ASSERT_NE(manager->DesktopProxy(), nullptr);
  ASSERT_TRUE(manager->DesktopProxy()->IsShown());
  // Finds the entry of a pack in the menu by the pack's id, or gives null. The entries stay owned
  // by the menu.
  auto pack = [&](qint64 id) -> TMenuItemDst* {
    for (const auto& item : window->MainMenu()->MenuPacksItem()->Items())
      if (item->MenuPackId() == id) return item.get();
    return nullptr;
  };
  TMenuItemDst* standard = pack(TDesktopMananger::AboutPackId);
  TMenuItemDst* employee = pack((qint64(2000) << 32) + 1);
  ASSERT_NE(standard, nullptr);
  ASSERT_NE(employee, nullptr);

  // The window is asked for its focus widget, not the application. A window remembers which child
  // was last given the focus even while it is not the active one, so the check does not depend on
  // the desktop the test runs on.
  Tile("Towary")->setFocus();
  ASSERT_EQ(window->focusWidget(), Tile("Towary"));
  window->MainMenu()->OnMenuPackClick(standard);
  // Queued events are run first, so the focus is checked only after the work that follows the
  // change of pack.
  QApplication::processEvents();
  ASSERT_EQ(desktop.WidgetCount(), 5);
  EXPECT_EQ(window->focusWidget(), Tile("Kontrahenci"));

  // Opening the action's tab puts the desktop in the background, the other half of what is tested
  // here.
  Tile("Kontrahenci")->Click();
  ASSERT_FALSE(manager->DesktopProxy()->IsShown());
  // The window is the parent, but the test keeps ownership. The field is deleted at the end of the
  // test, while the window still stands, and Qt takes a deleted child off its parent's list, so it
  // is not deleted twice.
  auto other = std::make_unique<QLineEdit>(window.get());
  other->show();
  other->setFocus();
  ASSERT_EQ(window->focusWidget(), other.get());
  window->MainMenu()->OnMenuPackClick(employee);
  QApplication::processEvents();
  // The hidden desktop is still rebuilt with the new pack's seven tiles; only the focus stays
  // where it was.
  EXPECT_EQ(desktop.WidgetCount(), 7);
  EXPECT_EQ(window->focusWidget(), other.get());
}

// The first-column texts of the direct children, in the order of the tree.
QStringList Children(QTreeWidgetItem* item) {
  QStringList texts;
  for (int i = 0; i < item->childCount(); ++i) texts.append(item->child(i)->text(0));
  return texts;
}

// The first direct child with exactly this text, or null. Branches are filled as they are
// expanded, so expand the item before looking inside it.
QTreeWidgetItem* Child(QTreeWidgetItem* item, const QString& text) {
  for (int i = 0; i < item->childCount(); ++i)
    if (item->child(i)->text(0) == text) return item->child(i);
  return nullptr;
}

TEST_F(DesktopEndToEnd, TheExplorerReadsTheArchiveOnceAndRunsSqlIntact) {
  SignIn("1002", "admin", "admin", Admin);
  TExplorerPanel* explorer = OpenSqlExplorer(window->BrowseManager());
  ASSERT_NE(explorer, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(Tabs().last(), "Przeglądarka baz danych");
  // The editor takes the keys as the tab comes up, not the menu that opened it.
  EXPECT_EQ(window->focusWidget(), explorer->Editor());
  EXPECT_EQ(explorer->GetDataSourceId(), 15001);
  // The explorer has read the table names by now. The later comparisons with this number show
  // whether the tree used the cached names or asked again.
  const int tableRequests = session.LoggedRequests("get_db_tables");
  EXPECT_EQ(explorer->MarkedTables(), QStringList({"orders", "orders_rel", "doc_ORDER"}));
  // Completions match the beginning of a name without regard to case: "ord" does not offer
  // doc_ORDER, while "DOC" does.
  EXPECT_EQ(explorer->CompletionsFor("ord"), QStringList({"orders", "orders_rel"}));
  EXPECT_EQ(explorer->CompletionsFor("DOC"), QStringList({"doc_ORDER"}));
  // The editor marks the source's table names, whatever their case, and no other word.
  explorer->SetSqlText("SELECT * FROM DOC_order JOIN orders_rel ON ordersx.id = orders.id");
  QsciScintilla* editor = explorer->Editor();
  // Scintilla styles text as it is needed for display. This call styles the whole text at once,
  // from position 0 to the end, so that the styles can be read right away.
  editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0, -1);
  // The last word is searched with its dot, because "orders" alone would be found first inside
  // orders_rel. The word ordersx shows that a table's name at the start of a longer word is not
  // marked.
  const struct {
    const char* word;
    bool marked;
  } words[] = {{"SELECT", false},
               {"DOC_order", true},
               {"orders_rel", true},
               {"ordersx", false},
               {"orders.", true}};
  for (const auto& w : words) {
    // The index counts characters while Scintilla counts bytes. The two agree here because the
    // statement is plain ASCII.
    const long at = editor->text().indexOf(QLatin1String(w.word));
    ASSERT_GE(at, 0) << w.word;
    // The style of the first character stands for the whole word. The source's table names are
    // expected in the lexer's fifth keyword set, apart from the SQL keywords.
    const bool marked =
        editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, at) == QsciLexerSQL::KeywordSet5;
    EXPECT_EQ(marked, w.marked) << w.word;
  }

  // SYS up: the system tables stay out; the names come from the cache.
  QTreeWidget* tree = explorer->Tree();
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  QTreeWidgetItem* source = tree->topLevelItem(0);
  EXPECT_EQ(source->text(0), "Archiwum zamówień");
  source->setExpanded(true);
  QTreeWidgetItem* tables = Child(source, "tabele");
  ASSERT_NE(tables, nullptr);
  tables->setExpanded(true);
  // The other two names that the editor knows count as system tables and are left out of the tree
  // while the button is up.
  EXPECT_EQ(Children(tables), QStringList({"orders"}));
  EXPECT_EQ(session.LoggedRequests("get_db_tables"), tableRequests);
  QTreeWidgetItem* orders = Child(tables, "orders");
  orders->setExpanded(true);
  ASSERT_GE(orders->childCount(), 1);
  EXPECT_EQ(orders->child(0)->text(0), "id(PK,not null,default = 0,int4)");
  // The columns have been read by the first expansion. Closing and opening the branch again must
  // leave this number unchanged.
  const int columnRequests = session.LoggedRequests("get_columns_for_table");
  orders->setExpanded(false);
  orders->setExpanded(true);
  EXPECT_EQ(session.LoggedRequests("get_columns_for_table"), columnRequests) << "read once";

  // SYS down: the tree is built again with every table.
  explorer->SystemToggle()->click();
  // The rebuilt tree has new items, so the source and its tables are looked up again; the earlier
  // pointers must not be used.
  source = tree->topLevelItem(0);
  source->setExpanded(true);
  tables = Child(source, "tabele");
  tables->setExpanded(true);
  EXPECT_EQ(Children(tables), QStringList({"orders", "orders_rel", "doc_ORDER"}));
  EXPECT_EQ(session.LoggedRequests("get_db_tables"), tableRequests) << "still cached";
  // The refresh button empties the cache: the names are asked again.
  explorer->RefreshDataSources();
  // The branch is opened again after the refresh, and exactly one further request for the names is
  // expected in all.
  tree->topLevelItem(0)->setExpanded(true);
  Child(tree->topLevelItem(0), "tabele")->setExpanded(true);
  EXPECT_EQ(session.LoggedRequests("get_db_tables"), tableRequests + 1);

  // The statement holds double quotes, a backslash and a line break, which have to be escaped on
  // the way to the server. The message log and the history must still show it unchanged.
  const QString sql = QStringLiteral(
      "SELECT id, customer AS \"klient\", 'C:\\archiwum' AS folder\nFROM orders WHERE amount > "
      "3000");
  explorer->SetSqlText(sql);
  explorer->RunButton()->click();
  ASSERT_NE(explorer->ResultTable(), nullptr);
  EXPECT_EQ(explorer->ResultTable()->Count(), 3);
  // The buttons show their pictures, not letters.
  for (QToolButton* button : {static_cast<QToolButton*>(explorer->RunButton()),
                              static_cast<QToolButton*>(explorer->SaveButton())}) {
    // A text may be set as long as the button style shows the icon alone.
    EXPECT_TRUE(button->text().isEmpty() || button->toolButtonStyle() == Qt::ToolButtonIconOnly)
        << button->toolTip().toStdString();
    EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
  }
  EXPECT_EQ(explorer->RunButton()->toolTip(), "Wykonaj SQL");
  EXPECT_TRUE(explorer->MessageLog()->toPlainText().contains("Wykonuje zapytanie: " + sql));
  EXPECT_TRUE(explorer->MessageLog()->toPlainText().contains("Zapytanie zwróciło 3 wierszy"));
  EXPECT_EQ(explorer->History()->itemText(0), sql);

  // A write is refused by the read-only source: the failure is shown in the server's error
  // window (with its report button) and logged, the grid keeps its rows, the query still goes
  // to the history.
  dialogs.Expect("Nieudane wykonanie zapytania", TModalResult::Ok,
                 [](const TModalRequest& request) { EXPECT_NE(request.kind, "message"); });
  explorer->SetSqlText("DELETE FROM orders");
  explorer->RunButton()->click();
  // Three is still the count of the SELECT before, so the failed statement has not emptied the
  // grid.
  EXPECT_EQ(explorer->ResultTable()->Count(), 3);
  EXPECT_TRUE(explorer->MessageLog()->toPlainText().contains(
      "Nieudane wykonanie zapytania: Nieudane wykonanie zapytania."));
  // The newest statement stands first, and a failed one is entered like any other.
  EXPECT_EQ(explorer->History()->itemText(0), "DELETE FROM orders");
  EXPECT_EQ(explorer->History()->itemText(1), sql);

  // F5 in the editor runs the query too, closing the completion list open over it and
  // bringing the rows in front of the messages looked at last; amounts read as in every other
  // grid.
  explorer->SetSqlText("SELECT id, amount FROM orders WHERE amount > 3000");
  // The tab control is searched among the panel's children by its type, and the first match is
  // taken. Page 0 holds the result grid and page 1 the messages.
  TTabbedComponentDst* pages = nullptr;
  for (QWidget* child : explorer->findChildren<QWidget*>())
    if (!pages) pages = dynamic_cast<TTabbedComponentDst*>(child);
  ASSERT_NE(pages, nullptr);
  pages->ShowPageAt(1);
  ASSERT_TRUE(explorer->MessageLog()->isVisibleTo(explorer));
  // Opens a list as typing would: 0 is the number of characters already entered, and the entries
  // are separated by a space. The check after it makes sure there is a list for F5 to close.
  editor->SendScintilla(QsciScintillaBase::SCI_AUTOCSHOW, 0UL, "orders orders_rel");
  ASSERT_TRUE(editor->isListActive());
  QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
  // The event is delivered straight to the editor and handled before the call returns. It needs
  // neither the focus nor the event loop.
  QCoreApplication::sendEvent(explorer->Editor(), &f5);
  ASSERT_NE(explorer->ResultTable(), nullptr);
  EXPECT_EQ(explorer->ResultTable()->Count(), 3);
  EXPECT_FALSE(editor->isListActive());
  EXPECT_EQ(pages->GetShownIndex(), 0);
  // Visibility is asked relative to the explorer, so the answer depends on the chosen page and not
  // on whether the window itself is on the screen.
  EXPECT_TRUE(explorer->ResultGrid()->isVisibleTo(explorer));
  EXPECT_FALSE(explorer->MessageLog()->isVisibleTo(explorer));
  TGridMain* result = explorer->ResultGrid()->MainGrid();
  QStringList cells;
  // The cells are gathered from the whole grid, so the check does not depend on the place of the
  // amount column or on header rows.
  for (int row = 0; row < result->RowCount(); ++row)
    for (int col = 0; col < result->ColCount(); ++col)
      cells << result->AccessibleCellText(col, row);
  // The amount 3180.5 is expected with a decimal comma, two decimals and a no-break space between
  // the thousands. The literal is written with a plain space for legibility, and that space is
  // replaced before comparing.
  EXPECT_TRUE(cells.contains(QStringLiteral("3 180,50").replace(u' ', QChar(0x00A0))))
      << cells.join(u'|').toStdString();
}

TEST_F(DesktopEndToEnd, TheHistoryKeepsOneEntryPerQueryAndFiftyAtMost) {
  SignIn("1002", "admin", "admin", Admin);
  TExplorerPanel* explorer = OpenSqlExplorer(window->BrowseManager());
  // One statement more than the history holds: the 51st pushes out "SELECT 1", so "SELECT 2" is
  // left in the last place.
  for (int i = 1; i <= 51; ++i) explorer->AddToHistory(QStringLiteral("SELECT %1").arg(i));
  EXPECT_EQ(explorer->History()->count(), 50);
  EXPECT_EQ(explorer->History()->itemText(0), "SELECT 51");
  EXPECT_EQ(explorer->History()->itemText(49), "SELECT 2") << "the oldest went";
  // This statement is already listed. It moves to the front, and the count of 50 shows that
  // nothing else was dropped for it.
  explorer->AddToHistory("SELECT 30");
  EXPECT_EQ(explorer->History()->count(), 50);
  EXPECT_EQ(explorer->History()->itemText(0), "SELECT 30");
  EXPECT_EQ(explorer->History()->findText("SELECT 30"), 0) << "one entry";
  // A second explorer counts the open ones and numbers itself on; each tab is keyed by its
  // panel's serial number, and no other tab shares the key.
  TExplorerPanel* second = OpenSqlExplorer(window->BrowseManager());
  EXPECT_EQ(second->OpenCount(), explorer->OpenCount() + 1);
  EXPECT_EQ(second->SerialNumber(), explorer->SerialNumber() + 1);
  TBrowseManager* manager = window->BrowseManager();
  for (TExplorerPanel* panel : {explorer, second}) {
    // Looking up by serial number must lead back to the very panel that has it, which would fail
    // if two tabs shared a key.
    TBrowseProxyAbs* found = manager->FindByKey(panel->SerialNumber());
    auto* proxy = dynamic_cast<TExplorerProxy*>(found);
    ASSERT_NE(proxy, nullptr) << panel->SerialNumber();
    EXPECT_EQ(proxy->Panel(), panel);
  }
}

TEST_F(DesktopEndToEnd, StoredQueriesOpenTheirResultsAsTabs) {
  SignIn("1002", "admin", "admin", Admin);
  // Both queries return the same four rows: one asks for a parameter that is left empty, the other
  // has none.
  const struct {
    qint64 query;
    const char* name;
    bool asks;
  } cases[] = {
      {15020, "Zamówienia kontrahenta z archiwum", true},
      {15021, "Wszystkie zamówienia z archiwum", false},
  };
  for (const auto& c : cases) {
    auto* definition =
        dynamic_cast<TSysExternalQueryDst*>(descriptor->GetSysExternalQuery(c.query));
    ASSERT_NE(definition, nullptr) << c.name;
    // The log is searched for plain texts, so the counts are taken before each run and only the
    // growth is compared.
    const int sent = session.LoggedRequests("run_stored_sql_query");
    const int withParams = session.LoggedRequests("\"params\"");
    TExternalQueryManager manager;
    manager.Run(definition, nullptr, {});
    EXPECT_EQ(session.LoggedRequests("run_stored_sql_query"), sent + 1) << c.name;
    // Parameters go only with the query that asks them (confirmed empty: every customer).
    EXPECT_EQ(session.LoggedRequests("\"params\""), withParams + (c.asks ? 1 : 0)) << c.name;
    EXPECT_EQ(Tabs().last(), QString::fromUtf8(c.name));
    // A result opens as the last tab, hence the index of Count() - 1.
    auto* tab = dynamic_cast<TOptionProxyControl*>(
        window->BrowseManager()->GetBrowse(window->BrowseManager()->Count() - 1));
    ASSERT_NE(tab, nullptr) << c.name;
    ASSERT_NE(tab->Table(), nullptr) << c.name;
    EXPECT_EQ(tab->Table()->Count(), 4) << c.name;
    EXPECT_TRUE(tab->Manager()->IsReadOnly()) << c.name;
  }
}

TEST_F(DesktopEndToEnd, AStoredQuerysParameterReachesTheQueryAndNarrowsItsRows) {
  SignIn("1002", "admin", "admin", Admin);
  TTypedParams form;
  // Takes over the parameter form for this test, so that the queries below run with typed values.
  services.standIns.Install<IFilterForms>(&form);
  auto* definition = dynamic_cast<TSysExternalQueryDst*>(descriptor->GetSysExternalQuery(15020));
  ASSERT_NE(definition, nullptr);
  // Each case pairs a typed text with the exact JSON expected in the log. The last one has both
  // kinds of quote: the double quotes must arrive escaped and the apostrophe as it is. No customer
  // has that name, so an empty result is the right one.
  const struct {
    const char* typed;
    const char* sent;
    QStringList customers;
  } cases[] = {
      {"Hurtownia",
       R"("params":{"kontrahent":"Hurtownia"})",
       {"Hurtownia Spożywcza Zefir Sp. z o.o.", "Hurtownia Spożywcza Zefir Sp. z o.o."}},
      {"Piekarnia", R"("params":{"kontrahent":"Piekarnia"})", {"Piekarnia Złoty Kłos s.c."}},
      // A quote typed into the parameter stays inside its JSON string.
      {"O\'Brien \"Lux\"", R"("params":{"kontrahent":"O'Brien \"Lux\""})", {}},
  };
  for (const auto& c : cases) {
    form.Typed = {{QStringLiteral("kontrahent"), QString::fromUtf8(c.typed)}};
    const int sent = session.LoggedRequests(QString::fromUtf8(c.sent));
    const int tabs = window->BrowseManager()->Count();
    TExternalQueryManager manager;
    manager.Run(definition, nullptr, {});
    // Asked holds the count of the latest call, so it is 1 in every round and does not add up over
    // the cases.
    EXPECT_EQ(form.Asked, 1) << c.typed;
    EXPECT_EQ(form.Dressed,
              QStringList({"Parametry zapytania", "Zamówienia kontrahenta z archiwum", "Wykonaj"}))
        << c.typed;
    EXPECT_EQ(session.LoggedRequests(QString::fromUtf8(c.sent)), sent + 1) << c.typed;
    // The count is asserted before the last tab is read; otherwise the tab of the case before
    // could be taken for this one's.
    ASSERT_EQ(window->BrowseManager()->Count(), tabs + 1) << c.typed;
    auto* tab = dynamic_cast<TOptionProxyControl*>(
        window->BrowseManager()->GetBrowse(window->BrowseManager()->Count() - 1));
    ASSERT_NE(tab, nullptr) << c.typed;
    ASSERT_NE(tab->Table(), nullptr) << c.typed;
    QStringList customers;
    // The names are compared in row order and with repeats: the wholesaler has two orders and must
    // appear twice.
    for (int i = 0; i < tab->Table()->Count(); ++i)
      customers.append(tab->Table()->GetRow(i)->GetValueByName("customer")->GetText());
    EXPECT_EQ(customers, c.customers) << c.typed;
  }
}

TEST_F(DesktopEndToEnd, TheSaveButtonAddsTheEditorsQueryForItsSourceAsASavedQuery) {
  SignIn("1002", "admin", "admin", Admin);
  TExplorerPanel* explorer = OpenSqlExplorer(window->BrowseManager());
  ASSERT_NE(explorer->SaveButton(), nullptr);
  EXPECT_EQ(explorer->SaveButton()->toolTip(), "Zapisz zapytanie");
  const QString sql = QStringLiteral("SELECT customer, amount\nFROM orders WHERE amount > 5000");
  explorer->SetSqlText(sql);
  // The cancelled window comes first and uses the same name, so its check that the name is not
  // listed holds before the second case saves it.
  const struct {
    const char* name;
    TModalResult answer;
    bool saved;
  } cases[] = {
      {"Zamówienia powyżej 5000 zł", TModalResult::Cancel, false},
      {"Zamówienia powyżej 5000 zł", TModalResult::Ok, true},
  };
  for (const auto& c : cases) {
    const int inserts = session.LoggedRequests("\"insert\"");
    // Filled by the callback while the add window is open and compared after SaveQuery returns.
    // The callback holds them by reference, so they must live until that call is over.
    QString shownSql, shownSource;
    dialogs.Expect(QStringLiteral("Dodanie pozycji"), c.answer, [&](const TModalRequest& request) {
      // The window is reached through its edit buffer. The SQL and the source are read before the
      // name is set, so they are what the explorer filled in itself.
      auto* form = dynamic_cast<TStandardFormEdit*>(request.window);
      ASSERT_NE(form, nullptr);
      shownSql = form->EditBuffer->GetValueByName(QStringLiteral("sql"))->GetText();
      shownSource = form->EditBuffer->GetValueByName(QStringLiteral("id_sys_external_data_source"))
                        ->GetText();
      form->EditBuffer->GetValueByName(QStringLiteral("name"))->SetText(QString::fromUtf8(c.name));
    });
    // SaveQuery reports whether the query was saved. The log and the selector must agree: one
    // insert and a listed name after Ok, neither after Cancel.
    EXPECT_EQ(explorer->SaveQuery(), c.saved) << c.saved;
    EXPECT_EQ(shownSql, sql) << "the add window comes filled";
    EXPECT_EQ(shownSource, "15001");
    EXPECT_EQ(session.LoggedRequests("\"insert\""), inserts + (c.saved ? 1 : 0));
    EXPECT_EQ(explorer->SavedQueries()->findText(QString::fromUtf8(c.name)) >= 0, c.saved);
  }
  // Chosen in the selector, the saved query's SQL comes back into the editor (its lines kept as
  // a memo keeps them, CR LF).
  explorer->SetSqlText(QString());
  explorer->SavedQueries()->setCurrentIndex(
      explorer->SavedQueries()->findText(QString::fromUtf8(cases[1].name)));
  // The line ends are brought back to a single LF before comparing, since the text that was saved
  // used LF alone.
  EXPECT_EQ(explorer->GetSqlText().replace(QStringLiteral("\r\n"), QStringLiteral("\n")), sql);
}

}  // namespace
