// The main window signed in to the demo server: the caption, the user's menu pack, a refused
// item, tabs opened from the menu (by a stand-in of the browse action) and pack switching.

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/UserConfig.h"
#include "e2e/DemoSession.h"
#include "editing/ParserTextVariable.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PKeys.h"
#include "shell/BrowseManager.h"
#include "shell/FormDialogs.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

namespace {

// The browse action and the rights check as the option library will run them: a refused
// action says so; a browse action opens its window as a docked tab, or activates the open one.
class TStandInActions : public IActionRunner {
public:
  // The installed rights are asked before anything else, so a refused action shows its name and
  // row id in a message and never reaches the tabs.
  void ExecuteAction(TSysActionDst* action, TPObject*, bool) override {
    if (!TAccessRight::Installed()->CanRunAction(action)) {
      ShowInfo(QStringLiteral("Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\n"
                              "Nazwa akcji: ") +
               action->GetName() + QStringLiteral(", id:") + QString::number(action->GetRowId()));
      return;
    }
    // The manager comes from the current main window, so an action that is allowed needs an open
    // window to run against.
    TBrowseManager* manager = TMainFormMDI::Current()->BrowseManager();
    if (TBrowseProxyAbs* open = manager->FindBrowse(true, action->GetRowId())) {
      manager->ActivateBrowse(open, true);
      return;
    }
    auto proxy = PMake<TBrowseProxyControl>(std::make_unique<QWidget>());
    proxy->Caption = action->GetName();
    proxy->Hint = action->GetName();
    // The row id is what the lookup above goes by, so a later run of the same action finds this
    // tab instead of adding another.
    proxy->Id = action->GetRowId();
    manager->AddBrowse(std::move(proxy), true);
  }
};

// Writes the menu as text by calling itself for the children: an item A with a normal child B and
// a grey child C gives "A[B,~C]". An empty list gives an empty string.
QString Tree(const QList<TMenuItemDst*>& items) {
  QStringList parts;
  for (TMenuItemDst* item : items) {
    QString part = (item->HasDisabledLook() ? "~" : "") + item->text();
    QList<TMenuItemDst*> children;
    for (const auto& child : item->Items()) children.append(child.get());
    if (!children.isEmpty()) part += "[" + Tree(children) + "]";
    parts.append(part);
  }
  return parts.join(",");
}

// Follows a path such as "Kartoteki › Towary" one level at a time and gives null as soon as a step
// has no item with exactly that text.
TMenuItemDst* Find(const QList<TMenuItemDst*>& items, const QString& path) {
  const QStringList steps = path.split(" › ");
  QList<TMenuItemDst*> level = items;
  TMenuItemDst* found = nullptr;
  for (const QString& step : steps) {
    found = nullptr;
    // The loop does not stop at a match, so of two items with the same text on one level the last
    // one is taken.
    for (TMenuItemDst* item : level)
      if (item->text() == step) found = item;
    if (!found) return nullptr;
    level.clear();
    for (const auto& child : found->Items()) level.append(child.get());
  }
  return found;
}

// The number 2000 fills the upper 32 bits and the row number the lower ones, which gives
// 8589934592001 here. The cast comes before the shift because an int cannot be shifted by 32 bits.
constexpr qint64 Admin = (qint64(2000) << 32) + 1;
constexpr qint64 DemoUser = (qint64(2000) << 32) + 2;

// Whether the error dialog offers "Kopiuj szczegóły" to the signed-in user.
bool OffersCopyOfDetails() {
  std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetDetailsText("stos");
  // isHidden() tells whether the button itself was hidden, so it answers for a dialog that is
  // never shown; isVisible() would be false in both cases.
  return !dialog->CopyDetailsButton()->isHidden();
}

// Holds one signed-in client. Several globals point at objects owned here, so each one is set
// after its object is built and cleared or restored before that object goes.
class MainWindowEndToEnd : public ::testing::Test {
protected:
  // The session starts with a request log, because the pack switching test counts the logged
  // requests.
  void SetUp() override {
    QString reason;
    ASSERT_TRUE(session.Start(reason, {QStringLiteral("--log"), session.LogPath()}))
        << reason.toStdString();
    services.standIns.Install<IConditionScripts>(&scripts);
    services.standIns.Install<IActionRunner>(&actions);
    services.standIns.Install<ITextVariables>(&textVariables);
    // The previous variable list is kept so that TearDown can put it back before the fixture's own
    // list is freed.
    savedVariables = GetVariableList();
    SetVariableList(variables.get());
    // Cached script results would otherwise carry over from one test and its user to the next, so
    // the cache is emptied here and again in TearDown.
    TScriptRequests::ClearResultCache();
  }
  // The window goes before SignOff frees the config, rights and descriptor it was opened with.
  void TearDown() override {
    window.reset();
    SignOff();
    SetVariableList(savedVariables);
    TScriptRequests::ClearResultCache();
    // A dialog that was expected but never shown fails the test here.
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  // Builds the client state in a fixed order: the server session, the user's id, the system
  // tables, the installed rights and last the config the menu reads.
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
    // The menu gets a plain pointer while the fixture keeps the ownership, so SignOff has to clear
    // it before it frees the config.
    SetMenuUserConfig(config.get());
  }
  // Undoes SignIn from the end: each global is cleared before its object is freed. The server
  // session itself is not touched.
  void SignOff() {
    SetMenuUserConfig(nullptr);
    config.reset();
    TAccessRight::Uninstall();
    rights.reset();
    descriptor.reset();
  }
  // The start-up's main window.
  void OpenMainWindow() {
    // SignIn has to come first, since the packs and the grey items in the menu depend on the user.
    window = PMake<TMainFormMDI>();
    window->show();
  }
  QStringList Tabs() const {
    QStringList captions;
    TBrowseManager* manager = window->BrowseManager();
    for (int i = 0; i < manager->Count(); ++i) captions.append(manager->GetBrowse(i)->GetCaption());
    return captions;
  }
  // Gives an empty string when no tab is current.
  QString Current() const {
    TBrowseProxyAbs* current = window->BrowseManager()->CurrentBrowse();
    return current ? current->GetCaption() : QString();
  }

  TDemoSession session;
  TDemoDescriptorServices services;
  TScriptCache scripts;
  TStandInActions actions;
  TTextVariables textVariables;
  ScriptedDialogs dialogs;
  std::unique_ptr<TVariableList> variables{PNew<TVariableList>()};
  // Borrowed from the global state and not owned, hence a plain pointer among the unique ones.
  TVariableList* savedVariables = nullptr;
  std::unique_ptr<TDataBaseDst> descriptor;
  std::unique_ptr<TAccessRight> rights;
  std::unique_ptr<TUserConfig> config;
  std::unique_ptr<TMainFormMDI> window;
};

// Goes from the menu's look to its use: one refused action, two opened tabs, a repeated action and
// a change of tab by keyboard.
TEST_F(MainWindowEndToEnd, TheDemoUserWorksThroughThePacksMenu) {
  SignIn("1001", "demo", "plumvixa", DemoUser);
  EXPECT_FALSE(OffersCopyOfDetails()) << "an ordinary user";
  OpenMainWindow();
  EXPECT_EQ(window->windowTitle(), "Velmora Demo Sp. z o.o. (1001), Velmora Demo");
  EXPECT_EQ(
      Tree(window->MainMenu()->TopItems()),
      "Kartoteki[Kontrahenci,Towary,Grupy towarowe,Kontrahenci (podgląd)],"
      "Sprzedaż[Faktury sprzedaży,Faktury niezapłacone,~Oznacz jako zapłacone,Zestawienie faktur,"
      "Sprzedaż w okresach]")
      << "the user's only pack, no packs item, the refused entry grey";
  EXPECT_EQ(variables->GetChildString("id_desktop_menu_pack"),
            QString::number((qint64(2000) << 32) + 1));

  // The answer is set up before the trigger, because the message appears while the action is still
  // running. Caption and id must match the runner's text exactly.
  dialogs.Expect(
      "Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\nNazwa akcji: "
      "Oznacz jako zapłacone, id:1010",
      TModalResult::Ok);
  Find(window->MainMenu()->TopItems(), "Sprzedaż › Oznacz jako zapłacone")->trigger();

  Find(window->MainMenu()->TopItems(), "Kartoteki › Kontrahenci")->trigger();
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci"}));
  Find(window->MainMenu()->TopItems(), "Kartoteki › Towary")->trigger();
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci", "Towary"}));
  EXPECT_EQ(Current(), "Towary");
  // Towary is current at this point, so the repeated action must bring the first tab forward and
  // leave the list at two.
  Find(window->MainMenu()->TopItems(), "Kartoteki › Kontrahenci")->trigger();
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci", "Towary"})) << "the same action, the same tab";
  EXPECT_EQ(Current(), "Kontrahenci");
  // Ctrl+Tab moves on from the first of the two tabs to the second.
  Word key = VK_TAB;
  EXPECT_TRUE(window->DispatchKey(key, ssCtrl));
  EXPECT_EQ(Current(), "Towary");
}

// The same session serves two sign-ins of one user, with a pack chosen in between.
TEST_F(MainWindowEndToEnd, AnAdministratorSwitchesPacksAndTheNextStartKeepsTheChoice) {
  SignIn("1002", "admin", "admin", Admin);
  EXPECT_TRUE(OffersCopyOfDetails()) << "an administrator";
  OpenMainWindow();
  EXPECT_EQ(
      Tree(window->MainMenu()->TopItems()),
      "Zestawy menu[Standardowy,Pracownik,Kierownik],Kartoteki[Kontrahenci,Towary,Grupy "
      "towarowe,Kontrahenci (podgląd)],"
      "Sprzedaż[Faktury sprzedaży,Faktury niezapłacone,Oznacz jako zapłacone,Zestawienie faktur,"
      "Sprzedaż w okresach]");
  // Signing in and opening the window may already have logged requests for this table, so only the
  // growth after the choice counts.
  const int writesBefore = session.LoggedRequests("sys_workstation");
  Find(window->MainMenu()->TopItems(), "Zestawy menu › Kierownik")->trigger();
  // Kept in a variable because the menu must read the same right after the switch and after the
  // second start.
  const QString manager =
      "Zestawy menu[Standardowy,Pracownik,Kierownik],Kartoteki[Wiersze pomiarowe,Jednostki miary],"
      "Sprzedaż[Faktury sprzedaży],"
      "Terminarz[Terminarz,Zadania,Grupy zadań,Wykresy,Edycja kadrowa dnia,Planowanie zadań,"
      "Ewidencja obecności,Miesiąc pracownika,Budżety zadań],"
      "Narzędzia[Przeglądarka baz danych,Zamówienia kontrahenta z archiwum,"
      "Wszystkie zamówienia z archiwum]";
  EXPECT_EQ(Tree(window->MainMenu()->TopItems()), manager);
  EXPECT_GT(session.LoggedRequests("sys_workstation"), writesBefore) << "the choice is kept";
  // A second start-up builds the saved pack.
  window.reset();
  // Config, rights and descriptor are built anew by the next SignIn, while the session, the script
  // cache and the variable list live on.
  SignOff();
  SignIn("1002", "admin", "admin", Admin);
  EXPECT_TRUE(OffersCopyOfDetails()) << "an administrator";
  OpenMainWindow();
  EXPECT_EQ(Tree(window->MainMenu()->TopItems()), manager);
}

}  // namespace
