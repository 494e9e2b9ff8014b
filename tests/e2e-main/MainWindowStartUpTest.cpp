// The program as it starts against the demo server: the start-up with its services signs in to
// 1001 through the login window, the main window shows the demo user's pack, and the menu opens
// real browses as tabs of the main window: the same item activates its tab, Ctrl+Tab switches,
// a tab closes with its browse and "Otwórz w nowym oknie" gives the browse a window of its own;
// an invoice's edit window reads and shows only that invoice's positions.
// The main block ends with its window (logging out as the session goes) and, with no main window,
// when the server goes away and the user does not renew the link.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <functional>
#include <memory>

#include "app/BrowseWindows.h"
#include "app/ProgramServices.h"
#include "app/StartUp.h"
#include "app/SupportMailClient.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "e2e/DemoSession.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "editing/ModelPartsStandIns.h"
#include "editing/ParserTextVariable.h"
#include "editing/TextValues.h"
#include "filters/CompoundConditions.h"
#include "filters/Conditions.h"
#include "filters/FilterResolver.h"
#include "filters/RowSelection.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/LayoutEdit.h"
#include "foundation/Folders.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "foundation/libNumber.h"
#include "options/Browse.h"
#include "options/OptionManagerList.h"
#include "platformwidgets/PKeys.h"
#include "serverlink/Links.h"
#include "serverlink/ServiceClients.h"
#include "shell/BrowseManager.h"
#include "shell/LinkQuestions.h"
#include "shell/MainMenu.h"
#include "shell/MainWindow.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"
#include "ui/TabStrip.h"
#include "ui/UiServices.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

// A resolver that only stands behind the conditions a test applies to a window.
class TShownConditionsResolver : public TFilterResolverAbs {
public:
  TJsonValue* GetFiltersJson() override { return nullptr; }
  TJsonValue* GetGroupingJson() override { return nullptr; }
  TJsonValue* GetFilterConditionRow() override { return nullptr; }
  QString GetGrainTypeText() override { return QString(); }
};

constexpr qint64 Contractors = 1001;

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

TMenuItemDst* Find(const QList<TMenuItemDst*>& items, const QString& path) {
  QList<TMenuItemDst*> level = items;
  TMenuItemDst* found = nullptr;
  for (const QString& step : path.split(" › ")) {
    found = nullptr;
    for (TMenuItemDst* item : level)
      if (item->text() == step) found = item;
    if (!found) return nullptr;
    level.clear();
    for (const auto& child : found->Items()) level.append(child.get());
  }
  return found;
}

class MainWindowStartUp : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(data.isValid());
    savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    QString reason;
    ASSERT_TRUE(
        demo.Start(reason, QStringList{QStringLiteral("--log"), demo.LogPath()} + ServerFaults()))
        << reason.toStdString();
    // The start-up reads its settings beside the program, named by the first parameter.
    settingsName =
        QStringLiteral("e2e-main-") + QString::number(QCoreApplication::applicationPid());
    QFile settings(GetExeFolder() + settingsName + QStringLiteral(".dst"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly | QIODevice::Truncate));
    settings.write(R"({"port":")" + QByteArray::number(demo.Port()) + R"("})");
    settings.close();
    SetProgramArguments({QStringLiteral("Velmora"), settingsName});
    static bool registered = false;
    if (!registered) {
      RegisterFieldComponents();
      StartUiServices();
      registered = true;
    }
    services = std::make_unique<TProgramServices>();
    // Master-detail conditions come with the filtering library later; these stand in.
    modelParts.selection = [] { return TFilterModelParts().CreateRowSelection(); };
    standIns.Install<IModelParts>(&modelParts);
    viewer = std::make_unique<TViewerSession>();
  }
  void TearDown() override {
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    viewer.reset();
    standIns.Restore();
    services.reset();
    QFile::remove(GetExeFolder() + settingsName + QStringLiteral(".dst"));
    SetProgramArguments({});
    SetLoginCredentials(QString(), QString());
    SetCompanyDatabaseNumber(QString());
    SetSessionId(0);
    TShellLinkUserInterface::ResetTerminated();
    qputenv("XDG_DATA_HOME", savedData);
    EXPECT_TRUE(dialogs.AllAnswered());
  }

  virtual QStringList ServerFaults() const { return {}; }

  // Runs the main block; `inLoop` runs once its main window is shown. A loop that does not end
  // is ended after a while, and the result is then -1.
  int RunMainBlock(const std::function<void(TMainFormMDI*)>& inLoop) {
    bool ranInLoop = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TMainFormMDI* main = TMainFormMDI::Current();
      if (ranInLoop || !main || !main->isVisible()) return;
      ranInLoop = true;
      inLoop(main);
    });
    poll.start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    bool stuck = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
      stuck = true;
      QCoreApplication::exit(-1);
    });
    watchdog.start(60000);
    const int result = viewer->Run();
    return stuck ? -1 : result;
  }
  // The server's log is written as it reads; what the link sent last may come a moment later.
  int LoggedRequestsSoon(const QString& fragment, int expected) const {
    int count = demo.LoggedRequests(fragment);
    for (int waited = 0; count < expected && waited < 5000; waited += 50) {
      QThread::msleep(50);
      count = demo.LoggedRequests(fragment);
    }
    return count;
  }

  // The login window answered as a user signing in to the demo company (1001) would.
  void ExpectDemoLogin() {
    dialogs.Expect(QStringLiteral("Logowanie"), TModalResult::Ok, [](const TModalRequest& request) {
      auto* login = dynamic_cast<TStandardFormEdit*>(request.window);
      ASSERT_NE(login, nullptr);
      auto* company =
          dynamic_cast<TChoiceData*>(login->EditBuffer->GetValueByName(QStringLiteral("company")));
      ASSERT_NE(company, nullptr);
      const QList<TChoiceItem> items = company->GetItems();
      ASSERT_EQ(items.size(), 2);
      company->SetItemIndex(1);
      company->SetText(items.at(1).Text);
    });
  }
  void StartProgram() {
    ExpectDemoLogin();
    ASSERT_TRUE(viewer->PrepareAndLogin());
    window = PMake<TMainFormMDI>();
    window->ShowMainWindow();
  }
  void Run(const QString& path) {
    TMenuItemDst* item = Find(window->MainMenu()->TopItems(), path);
    ASSERT_NE(item, nullptr) << path.toStdString();
    item->trigger();
  }
  TBrowseManager* Manager() const { return window->BrowseManager(); }
  // The browses' tabs after the start desktop, which the pack gives the first tab.
  QStringList Tabs() const {
    QStringList captions;
    for (int i = 0; i < Manager()->Count(); ++i)
      if (Manager()->GetBrowse(i)->GetActionId() != TDesktopProxy::DesktopId)
        captions.append(Manager()->GetBrowse(i)->GetCaption());
    return captions;
  }
  QString Current() const {
    TBrowseProxyAbs* current = Manager()->CurrentBrowse();
    if (current && current->GetActionId() == TDesktopProxy::DesktopId) return "Pulpit";
    return current ? current->GetCaption() : QString();
  }
  TDockedBrowseProxy* Docked(qint64 actionId) const {
    return dynamic_cast<TDockedBrowseProxy*>(Manager()->FindBrowse(true, actionId));
  }
  // The program started, holding the keyboard, with "Faktury sprzedaży" opened in its tab: the
  // tab, nullptr when a step failed.
  TDockedBrowseProxy* StartWithInvoices() {
    StartProgram();
    if (HasFatalFailure()) return nullptr;
    QApplication::setActiveWindow(window.get());
    Run("Sprzedaż › Faktury sprzedaży");
    return Docked(1004);
  }
  static int Rows(TDockedBrowseProxy* proxy) {
    TLayoutBrowse* layout = proxy ? proxy->Panel()->Layout() : nullptr;
    auto* manager = layout ? dynamic_cast<TOptionManager*>(layout->GetMainManager()) : nullptr;
    TDataBaseModelDst* model = manager ? manager->GetModel() : nullptr;
    return model && model->GetTable() ? model->GetTable()->Count() : -1;
  }
  static int ServerRows(qint64 optionId) {
    std::unique_ptr<TTableDst> table = TTableFactory::CreateTableWhere(QString(), false, optionId);
    return table ? table->Count() : -1;
  }

  QTemporaryDir data;
  QByteArray savedData;
  QString settingsName;
  TDemoSession demo;
  ScriptedDialogs dialogs;
  std::unique_ptr<TProgramServices> services;
  TTestModelParts modelParts;
  StandIns standIns;
  std::unique_ptr<TViewerSession> viewer;
  std::unique_ptr<TMainFormMDI> window;
};

TEST_F(MainWindowStartUp, TheMenuOpensBrowsesAsTabsThatTheSameItemAndCtrlTabActivate) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(window->windowTitle(), "Velmora Demo Sp. z o.o. (1001), Velmora Demo");
  EXPECT_EQ(
      Tree(window->MainMenu()->TopItems()),
      "Kartoteki[Kontrahenci,Towary,Grupy towarowe,Kontrahenci (podgląd)],"
      "Sprzedaż[Faktury sprzedaży,Faktury niezapłacone,~Oznacz jako zapłacone,Zestawienie faktur,"
      "Sprzedaż w okresach]");

  // A command action the demo user has no right to: the click says why it refuses.
  dialogs.Expect(QStringLiteral("Brak dostępu poprzez ograniczone prawo do wybranej akcji"),
                 TModalResult::Ok);
  Run("Sprzedaż › Oznacz jako zapłacone");
  EXPECT_TRUE(dialogs.AllAnswered());
  ASSERT_FALSE(dialogs.Seen().isEmpty());
  EXPECT_TRUE(dialogs.Seen().last().text.contains("Nazwa akcji: Oznacz jako zapłacone, id:1010"))
      << dialogs.Seen().last().text.toStdString();
  EXPECT_TRUE(Tabs().isEmpty());

  Run("Kartoteki › Kontrahenci");
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci"}));
  TDockedBrowseProxy* contractors = Docked(Contractors);
  ASSERT_NE(contractors, nullptr) << "docked in the main window, not a window of its own";
  EXPECT_EQ(contractors->Panel()->parentWidget(), window->ClientArea());
  EXPECT_TRUE(contractors->Panel()->isVisible());
  EXPECT_EQ(contractors->Panel()->size(), window->ClientArea()->size());
  const int rows = ServerRows(Contractors);
  EXPECT_GT(rows, 0);
  EXPECT_EQ(Rows(contractors), rows) << "every contractor the server holds";

  Run("Kartoteki › Kontrahenci");
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci"})) << "the same action, the same tab";

  Run("Kartoteki › Towary");
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci", "Towary"}));
  EXPECT_EQ(Current(), "Towary");
  EXPECT_FALSE(contractors->Panel()->isVisible()) << "one docked browse shown at a time";

  Run("Kartoteki › Kontrahenci");
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci", "Towary"}));
  EXPECT_EQ(Current(), "Kontrahenci");
  EXPECT_TRUE(contractors->Panel()->isVisible());

  Word key = VK_TAB;
  EXPECT_TRUE(window->DispatchKey(key, ssCtrl));
  EXPECT_EQ(Current(), "Towary");
  key = VK_TAB;
  EXPECT_TRUE(window->DispatchKey(key, ssCtrl));
  EXPECT_EQ(Current(), "Pulpit") << "past the last tab, the first: the start desktop";
  key = VK_TAB;
  EXPECT_TRUE(window->DispatchKey(key, ssCtrl | ssShift));
  EXPECT_EQ(Current(), "Towary");
}

TEST_F(MainWindowStartUp, AClosedTabTakesItsBrowseAndANewWindowGetsATabOfItsOwn) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Run("Kartoteki › Kontrahenci");
  Run("Kartoteki › Towary");
  ASSERT_EQ(Tabs(), QStringList({"Kontrahenci", "Towary"}));

  // The middle button closes the current tab; the one that took its place is shown.
  QPointer<QWidget> goods = Docked(1003)->Panel();
  Manager()->OnTabMouseDown(Manager()->CurrentBrowse()->GetKey(), Qt::MiddleButton);
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci"}));
  EXPECT_TRUE(goods.isNull()) << "the browse goes with its tab";
  EXPECT_EQ(Current(), "Kontrahenci");
  EXPECT_TRUE(Docked(Contractors)->Panel()->isVisible());

  // "Otwórz w nowym oknie": the browse again, in a window of its own with its own tab.
  Manager()->OpenInNewWindow(Manager()->CurrentBrowse()->GetKey());
  ASSERT_EQ(Tabs().size(), 2);
  auto* separate = dynamic_cast<TFormBrowseProxy*>(Manager()->FindBrowse(false, Contractors));
  ASSERT_NE(separate, nullptr);
  ASSERT_NE(separate->Form(), nullptr);
  EXPECT_TRUE(separate->Form()->isWindow());
  EXPECT_EQ(Tabs(), QStringList({"Kontrahenci", "Kontrahenci"}));
  EXPECT_EQ(Current(), "Kontrahenci") << "the docked tab stays current";

  // The window's tab follows its activation.
  TTabButton* tab = window->TabBelt()->FindTabButton(separate->GetKey());
  ASSERT_NE(tab, nullptr);
  QEvent deactivated(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(separate->Form(), &deactivated);
  EXPECT_FALSE(tab->Selected());
  QEvent activated(QEvent::WindowActivate);
  QCoreApplication::sendEvent(separate->Form(), &activated);
  EXPECT_TRUE(tab->Selected());

  // Asked again, the open window is activated, not a second one made.
  Manager()->OpenInNewWindow(Manager()->CurrentBrowse()->GetKey());
  EXPECT_EQ(Tabs().size(), 2);

  // The user closes the window: its tab goes with it.
  separate->Form()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Tabs().size(), 1);
  EXPECT_EQ(Manager()->FindBrowse(false, Contractors), nullptr);

  // A window still open when the main window goes is closed with it.
  Manager()->OpenInNewWindow(Manager()->CurrentBrowse()->GetKey());
  QPointer<QWidget> left =
      dynamic_cast<TFormBrowseProxy*>(Manager()->FindBrowse(false, Contractors))->Form();
  ASSERT_FALSE(left.isNull());
  window.reset();
  EXPECT_TRUE(left.isNull());
}

// What the browse's main manager made of a key pressed where the focus is, as the user presses
// it: the action category it ran, or the search text typed so far.
QString Press(TOptionManager* manager, int key, const QString& text = QString()) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return QStringLiteral("no focus");
  QString category;
  manager->OnActionCategory = [&](const QString& run) { category = run; };
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(focused, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(focused, &release);
  manager->OnActionCategory = nullptr;
  return category.isEmpty() ? QStringLiteral("search ") + manager->GetSearchText() : category;
}

TOptionManager* MainManagerOf(TBrowsePanelDst* panel) {
  TLayoutBrowse* layout = panel ? panel->Layout() : nullptr;
  return layout ? dynamic_cast<TOptionManager*>(layout->GetMainManager()) : nullptr;
}

// Waits, as a user watching the screen does, until the browse shows what it was asked for: a
// real company's lists of a hundred rows and more are read and filtered after a quiet moment.
void Settle(TBrowsePanelDst* panel) {
  TLayoutBrowse* layout = panel ? panel->Layout() : nullptr;
  if (!layout) return;
  for (int waited = 0; waited < 10000; waited += 20) {
    bool pending = false;
    for (TOptionManagerAbs* manager : layout->Managers())
      pending = pending || manager->IsRefreshPending();
    if (!pending) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  ADD_FAILURE() << "the browse still waits to refresh after 10 s";
}

TEST_F(MainWindowStartUp, ABrowseTakesTheSameKeysAsATabAndInAWindowOfItsOwn) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  QApplication::setActiveWindow(window.get());
  Run("Kartoteki › Kontrahenci");
  TDockedBrowseProxy* docked = Docked(Contractors);
  ASSERT_NE(docked, nullptr);
  TOptionManager* tab = MainManagerOf(docked->Panel());
  ASSERT_NE(tab, nullptr);

  const struct {
    const char* name;
    int key;
    const char* text;
    const char* outcome;
  } keys[] = {
      {"Enter", Qt::Key_Return, "\r", "edit"},
      {"keypad Enter", Qt::Key_Enter, "\r", "edit"},
      {"F3", Qt::Key_F3, "", "edit"},
      {"Insert", Qt::Key_Insert, "", "add"},
      {"F2", Qt::Key_F2, "", "add"},
      {"Delete", Qt::Key_Delete, "", "remove"},
      {"F5", Qt::Key_F5, "", "show"},
      {"a letter", Qt::Key_K, "k", "search k"},
      {"another", Qt::Key_O, "o", "search ko"},
      {"Backspace", Qt::Key_Backspace, "\b", "search k"},
  };
  for (const auto& c : keys)
    EXPECT_EQ(Press(tab, c.key, QString::fromLatin1(c.text)), c.outcome) << "the tab: " << c.name;
  Press(tab, Qt::Key_Escape);
  EXPECT_EQ(tab->GetSearchText(), "") << "Escape empties the tab's search";
  Settle(docked->Panel());

  // Enter runs the default action: the row's edit window opens.
  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Discard);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
  QCoreApplication::sendEvent(QApplication::focusWidget(), &enter);
  EXPECT_TRUE(dialogs.AllAnswered()) << "Enter on a row of the tab opens its edit window";

  // The same browse in a window of its own takes the same keys the same way.
  Manager()->OpenInNewWindow(Manager()->CurrentBrowse()->GetKey());
  auto* separate = dynamic_cast<TFormBrowseProxy*>(Manager()->FindBrowse(false, Contractors));
  ASSERT_NE(separate, nullptr);
  ASSERT_NE(separate->Form(), nullptr);
  QApplication::setActiveWindow(separate->Form());
  TOptionManager* own = separate->Form()->Manager();
  ASSERT_NE(own, nullptr);
  if (IPlaceable* placeable = own->GetPlaceable()) placeable->SetFocus();
  for (const auto& c : keys)
    EXPECT_EQ(Press(own, c.key, QString::fromLatin1(c.text)), c.outcome)
        << "its own window: " << c.name;
  EXPECT_EQ(tab->GetSearchText(), "") << "the tab hears nothing of the other window's keys";

  // Back in the main window, the keys are the tab's again, not the hidden tab's once another is
  // shown.
  QApplication::setActiveWindow(window.get());
  Run("Kartoteki › Towary");
  Settle(Docked(1003) ? Docked(1003)->Panel() : nullptr);
  // Insert adds a row to the goods, the shown tab; the hidden one hears nothing.
  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Discard);
  EXPECT_EQ(Press(tab, Qt::Key_Insert), "search ") << "a hidden tab takes no keys";
  EXPECT_TRUE(dialogs.AllAnswered()) << "the goods' add window";
  Run("Kartoteki › Kontrahenci");
  EXPECT_EQ(Press(tab, Qt::Key_Insert), "add");
}

// A browse of two grids (the goods beside their groups' tree): the keys go to the one that holds
// the focus, so Enter edits the goods item clicked, not the group.
TEST_F(MainWindowStartUp, TheKeysOfATabGoToTheGridThatHoldsTheFocus) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  QApplication::setActiveWindow(window.get());
  Run("Kartoteki › Towary");
  TDockedBrowseProxy* goods = Docked(1003);
  ASSERT_NE(goods, nullptr);
  TLayoutBrowse* layout = goods->Panel()->Layout();
  ASSERT_NE(layout, nullptr);
  QList<TOptionManager*> shown;
  for (TOptionManagerAbs* each : layout->Managers())
    if (auto* manager = dynamic_cast<TOptionManager*>(each))
      if (manager->GetComponent() && manager->GetComponent()->isVisible()) shown << manager;
  ASSERT_GE(shown.size(), 2) << "the goods beside their groups";
  for (TOptionManager* focusedOne : shown) {
    SCOPED_TRACE(focusedOne->GetOptionId());
    IPlaceable* placeable = focusedOne->GetPlaceable();
    ASSERT_NE(placeable, nullptr);
    placeable->SetFocus();
    ASSERT_TRUE(focusedOne->GetComponent()->isAncestorOf(QApplication::focusWidget()) ||
                focusedOne->GetComponent() == QApplication::focusWidget());
    QList<TOptionManager*> ran;
    for (TOptionManager* each : shown)
      each->OnActionCategory = [&ran, each](const QString&) { ran << each; };
    QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
    QCoreApplication::sendEvent(QApplication::focusWidget(), &f3);
    for (TOptionManager* each : shown) each->OnActionCategory = nullptr;
    EXPECT_EQ(ran, QList<TOptionManager*>{focusedOne});
  }
}

// An invoice's edit window, opened from the browse of invoices: every select of positions the
// server hears while it opens is narrowed to that invoice, and its tab "Pozycje" shows that
// invoice's lines and no other's.
TEST_F(MainWindowStartUp, AnInvoicesEditWindowReadsAndShowsOnlyItsOwnPositions) {
  constexpr qint64 Company = qint64(2000) << 32;
  TDockedBrowseProxy* docked = StartWithInvoices();
  ASSERT_NE(docked, nullptr);
  TOptionManager* invoices = MainManagerOf(docked->Panel());
  ASSERT_NE(invoices, nullptr);
  TTableRowDstAbs* invoice = invoices->GetModel()->GetTable()->FindRowById(Company + 2);
  ASSERT_NE(invoice, nullptr);
  // Its number follows the year the company was seeded in.
  ASSERT_TRUE(invoice->GetValueByName(QStringLiteral("number"))->GetString().startsWith("FV/"));
  const QString positions = QStringLiteral(R"("action":"select","data":{"name":"invoice_pos")");
  const auto selects = [&] {
    QStringList found;
    QFile log(demo.LogPath());
    if (log.open(QIODevice::ReadOnly))
      for (const QByteArray& line : log.readAll().split('\n'))
        if (line.contains(" Q: ") && QString::fromUtf8(line).contains(positions))
          found << QString::fromUtf8(line);
    return found;
  };
  // The browse's positions follow the invoice first, after their delay.
  const qsizetype followed = selects().size();
  invoices->GetModel()->SetActRow(invoice);
  for (int waited = 0; selects().size() == followed && waited < 5000; waited += 20) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  ASSERT_GT(selects().size(), followed);
  const qsizetype before = selects().size();
  const QString narrowed =
      QStringLiteral(R"("fieldname":"id_invoice","comparison":"=","value":"%1")").arg(Company + 2);
  bool opened = false;
  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Discard,
                 [&](const TModalRequest& request) {
                   auto* edit = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(edit, nullptr);
                   ASSERT_NE(edit->Layout, nullptr);
                   opened = true;
                   // The window's settings are read last while it is built: what came before is
                   // logged.
                   LoggedRequestsSoon(QStringLiteral("id_sys_edit_form = 1004"), 1);
                   const QStringList read = selects().mid(before);
                   EXPECT_FALSE(read.isEmpty()) << "the window reads its positions";
                   for (const QString& select : read)
                     EXPECT_TRUE(select.contains(narrowed)) << select.toStdString();
                   auto* tab =
                       dynamic_cast<TOptionManager*>(Service<ILayoutComponents>().FindManager(
                           edit->Layout, QStringLiteral("pozycje"), 1005));
                   ASSERT_NE(tab, nullptr);
                   ASSERT_NE(tab->GetGrid(), nullptr);
                   QList<qint64> shown;
                   TGridMain* grid = tab->GetGrid()->MainGrid();
                   for (int row = 1; row <= grid->GetDataRowCount(); ++row)
                     if (IGridRow* line = grid->GetGridRowAt(row)) shown << line->GetRowId();
                   EXPECT_EQ(shown, (QList<qint64>{Company + 3, Company + 4}));
                 });
  invoices->EditRow();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(dialogs.AllAnswered());
}

// The lines of an invoice's edit window take their own keys: Insert opens a new line's window,
// Enter and F3 the current line's, as they do in a browse (they once did nothing there).
TEST_F(MainWindowStartUp, TheLinesOfAnInvoicesEditWindowOpenALineByTheKeys) {
  constexpr qint64 Company = qint64(2000) << 32;
  TDockedBrowseProxy* docked = StartWithInvoices();
  ASSERT_NE(docked, nullptr);
  TOptionManager* invoices = MainManagerOf(docked->Panel());
  ASSERT_NE(invoices, nullptr);
  TTableRowDstAbs* invoice = invoices->GetModel()->GetTable()->FindRowById(Company + 2);
  ASSERT_NE(invoice, nullptr);
  invoices->GetModel()->SetActRow(invoice);
  QStringList opened;
  const auto lineWindow = [&](const TModalRequest& request) {
    auto* line = dynamic_cast<TStandardFormEdit*>(request.window);
    ASSERT_NE(line, nullptr);
    ASSERT_NE(line->EditBuffer, nullptr);
    TDataDstAbs* name = line->EditBuffer->GetValueByName(QStringLiteral("name"));
    ASSERT_NE(name, nullptr);
    opened << name->GetString();
  };
  dialogs.Expect(
      QStringLiteral("TStandardFormEdit"), TModalResult::Discard,
      [&](const TModalRequest& request) {
        auto* edit = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(edit, nullptr);
        auto* lines = dynamic_cast<TOptionManager*>(Service<ILayoutComponents>().FindManager(
            edit->Layout, QStringLiteral("pozycje"), 1005));
        ASSERT_NE(lines, nullptr);
        ASSERT_NE(lines->GetGrid(), nullptr);
        TGridMain* grid = lines->GetGrid()->MainGrid();
        edit->show();
        // The lines are on the window's second tab.
        for (QWidget* parent = grid; parent; parent = parent->parentWidget())
          if (auto* page = dynamic_cast<TTabPanelDst*>(parent)) page->ShowPage();
        QApplication::setActiveWindow(edit);
        grid->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(grid->hasFocus());
        grid->SetRow(2);
        TTableRowDstAbs* secondLine =
            lines->GetModel()->GetTable()->FindRowById(grid->GetGridRowAt(2)->GetRowId());
        ASSERT_NE(secondLine, nullptr);
        const QString second = secondLine->GetValueByName(QStringLiteral("name"))->GetString();
        ASSERT_FALSE(second.isEmpty());
        const struct {
          Qt::Key key;
          QString line;
        } cases[] = {{Qt::Key_Insert, QString()}, {Qt::Key_Return, second}, {Qt::Key_F3, second}};
        for (const auto& c : cases) {
          dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Discard, lineWindow);
          const qsizetype before = opened.size();
          QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
          QCoreApplication::sendEvent(grid, &press);
          QCoreApplication::processEvents();
          ASSERT_EQ(opened.size(), before + 1) << "no line's window on key " << c.key;
          // A new line's window starts empty.
          EXPECT_EQ(opened.last(), c.line) << "key " << c.key;
          ASSERT_TRUE(grid->hasFocus()) << "the lines keep the keyboard after key " << c.key;
        }
        edit->hide();
      });
  invoices->EditRow();
  EXPECT_EQ(opened.size(), 3);
  EXPECT_TRUE(dialogs.AllAnswered());
}

// The row count a browse shows beside its search box.
class TShownRowCount : public TDescriptionChangeListener {
public:
  void DescriptionChanged(QObject*, int kind, const QString& text, const QString&) override {
    if (kind == 1) Shown = text;
  }
  void TitleChanged(QObject*, const QString&) override {}
  void SubtitleChanged(QObject*, const QString&) override {}
  QString Shown;
};

// A new invoice gets a line in its own edit window ("Dodaj" on its lines saves the invoice
// first), and the invoice is saved: the positions under the browse show the line with its sum
// and their count at once, without a move to another invoice and back.
TEST_F(MainWindowStartUp, ALineAddedInANewInvoicesWindowShowsUnderTheBrowseWithItsSumAndCount) {
  constexpr qint64 Company = qint64(2000) << 32;
  TDockedBrowseProxy* docked = StartWithInvoices();
  ASSERT_NE(docked, nullptr);
  TOptionManager* invoices = MainManagerOf(docked->Panel());
  ASSERT_NE(invoices, nullptr);
  auto* positions = dynamic_cast<TOptionManager*>(Service<ILayoutComponents>().FindManager(
      docked->Panel()->Layout(), QStringLiteral("pozycje"), 1005));
  ASSERT_NE(positions, nullptr);
  ASSERT_NE(positions->GetGrid(), nullptr);
  TShownRowCount count;
  positions->AddBrowseDescriptionListener(&count);
  const auto shown = [&] {
    QList<qint64> ids;
    TGridMain* grid = positions->GetGrid()->MainGrid();
    for (int row = 1; row <= grid->GetDataRowCount(); ++row)
      if (IGridRow* line = grid->GetGridRowAt(row)) ids << line->GetRowId();
    return ids;
  };
  const auto sum = [&](const char* column) {
    positions->GetGrid()->grab();
    TGridSummary* summary = positions->GetGrid()->Summary();
    IGridRow* row = summary ? summary->FindSumRow(0) : nullptr;
    TGridData* data = summary ? summary->GetSumGridData() : nullptr;
    IGridColumn* found =
        data ? data->GetColumnList()->FindByName(QString::fromLatin1(column)) : nullptr;
    TDataDstAbs* value = row && found ? row->GetValueForColumn(found) : nullptr;
    return value ? value->GetDisplayText() : QStringLiteral("(none)");
  };
  const auto wait = [](const std::function<bool()>& done) {
    for (int waited = 0; !done() && waited < 5000; waited += 20) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(20);
    }
  };
  // The positions show another invoice's lines first.
  invoices->GetModel()->SetActRow(invoices->GetModel()->GetTable()->FindRowById(Company + 2));
  wait([&] { return shown().size() == 2; });
  ASSERT_EQ(shown().size(), 2);

  qint64 invoice = 0;
  const auto line = [&](const QString& name, const QString& quantity) {
    return [&, name, quantity](const TModalRequest& request) {
      auto* edit = dynamic_cast<TStandardFormEdit*>(request.window);
      ASSERT_NE(edit, nullptr);
      edit->EditBuffer->GetValueByName(QStringLiteral("name"))->SetText(name);
      edit->EditBuffer->GetValueByName(QStringLiteral("quantity"))->SetText(quantity);
      edit->EditBuffer->GetValueByName(QStringLiteral("price_net"))->SetText("18.90");
    };
  };
  dialogs.Expect(
      QStringLiteral("TStandardFormEdit"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* edit = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(edit, nullptr);
        TDataEditManager* buffer = edit->EditBuffer;
        buffer->GetValueByName(QStringLiteral("doc_date"))->SetText(QStringLiteral("2026-12-12"));
        buffer->GetValueByName(QStringLiteral("id_contractor"))
            ->SetText(QString::number(Company + 1));
        auto* lines = dynamic_cast<TOptionManager*>(Service<ILayoutComponents>().FindManager(
            edit->Layout, QStringLiteral("pozycje"), 1005));
        ASSERT_NE(lines, nullptr);
        dialogs.Expect(QStringLiteral("Faktura została zapisana."), TModalResult::Ok);
        dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Ok,
                       [&](const TModalRequest& request) {
                         // The browse made the saved invoice current; its positions
                         // follow it while the line's window is open.
                         TTableRowDstAbs* act = invoices->GetModel()->GetActRow();
                         ASSERT_NE(act, nullptr);
                         invoice = act->GetRowId();
                         wait([&] { return shown().isEmpty(); });
                         EXPECT_EQ(sum("quantity"), QStringLiteral("0,00"));
                         line(QStringLiteral("Herbata"), QStringLiteral("4"))(request);
                       });
        EXPECT_TRUE(lines->AddRow());
        EXPECT_EQ(lines->GetModel()->GetTable()->Count(), 1);
        dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok);
      });
  invoices->AddRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  QCoreApplication::processEvents();
  ASSERT_NE(invoice, 0);
  ASSERT_NE(invoices->GetModel()->GetActRow(), nullptr);
  EXPECT_EQ(invoices->GetModel()->GetActRow()->GetRowId(), invoice);
  EXPECT_EQ(shown().size(), 1);
  EXPECT_EQ(sum("quantity"), QStringLiteral("4,00"));
  EXPECT_EQ(sum("amount_net"), QStringLiteral("75,60"));
  EXPECT_EQ(count.Shown, TOptionManagerAbs::RowCountText(1, 0));

  // The line edited, then deleted, in the invoice's window opened again.
  const struct {
    const char* name;
    std::function<void(TOptionManager*)> change;
    QString quantity;
    int lines;
  } cases[] = {
      {"edited",
       [&](TOptionManager* lines) {
         lines->GetModel()->SetActRow(lines->GetModel()->GetTable()->GetRow(0));
         dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Ok,
                        line(QStringLiteral("Herbata"), QStringLiteral("6")));
         EXPECT_TRUE(lines->EditRow());
       },
       QStringLiteral("6,00"), 1},
      {"deleted",
       [&](TOptionManager* lines) {
         std::unique_ptr<TDBAnswer> answer =
             lines->GetModel()->DeleteRow(lines->GetModel()->GetTable()->GetRow(0));
         EXPECT_TRUE(answer && answer->success);
       },
       QStringLiteral("0,00"), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.Expect(
        QStringLiteral("TStandardFormEdit"), TModalResult::Ok, [&](const TModalRequest& request) {
          auto* edit = dynamic_cast<TStandardFormEdit*>(request.window);
          ASSERT_NE(edit, nullptr);
          auto* lines = dynamic_cast<TOptionManager*>(Service<ILayoutComponents>().FindManager(
              edit->Layout, QStringLiteral("pozycje"), 1005));
          ASSERT_NE(lines, nullptr);
          ASSERT_EQ(lines->GetModel()->GetTable()->Count(), 1);
          c.change(lines);
          dialogs.Expect(QStringLiteral("Faktura została zatwierdzona."), TModalResult::Ok);
        });
    invoices->EditRow();
    EXPECT_TRUE(dialogs.AllAnswered());
    QCoreApplication::processEvents();
    EXPECT_EQ(shown().size(), c.lines);
    EXPECT_EQ(sum("quantity"), c.quantity);
    EXPECT_EQ(count.Shown, TOptionManagerAbs::RowCountText(c.lines, 0));
  }
}

// A link in the middle of an exchange: the report may not ask the server.
class TBusyLink : public IMainLinkState {
public:
  bool IsBusy() override { return true; }
};

// The support report's user data tells what the user works in: the action of the browse, the
// option of the component with the focus, the server's block revisions of it, its filter, the
// server's word on the rows and the rows themselves; without a browse none of that.
TEST_F(MainWindowStartUp, TheSupportReportDescribesTheBrowseAndTheRowsTheUserWorksIn) {
  constexpr qint64 Company = qint64(2000) << 32;
  const auto userData = [] {
    const QString json = TSupportMailClient::CollectFacts(QString()).userDataJson;
    return QJsonDocument::fromJson(json.toUtf8()).object();
  };
  const QStringList browseMembers = {"browse_actionname",
                                     "browse_actionid",
                                     "edit_optionname",
                                     "edit_optionid",
                                     "edit_option_block_info",
                                     "edit_option_filter",
                                     "edit_option_row_info",
                                     "edit_actrow",
                                     "edit_actrow0"};
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  const QJsonObject bare = userData();
  EXPECT_TRUE(bare.contains("version"));
  for (const QString& member : browseMembers)
    EXPECT_FALSE(bare.contains(member)) << member.toStdString();

  Run("Sprzedaż › Faktury sprzedaży");
  TDockedBrowseProxy* docked = Docked(1004);
  ASSERT_NE(docked, nullptr);
  TOptionManager* invoices = MainManagerOf(docked->Panel());
  ASSERT_NE(invoices, nullptr);
  // The browse is open but none of its components has the focus.
  for (TOptionManagerAbs* manager : docked->Panel()->Layout()->Managers())
    manager->SetActive(false);
  const QJsonObject unfocused = userData();
  EXPECT_EQ(unfocused["browse_actionname"].toString(), "Faktury sprzedaży");
  EXPECT_EQ(unfocused["browse_actionid"].toString(), "1004");
  EXPECT_EQ(unfocused["last_id_sys_action"].toString(), "1004");
  EXPECT_FALSE(unfocused.contains("edit_optionname"));

  invoices->SetActive(true);
  TTableRowDstAbs* invoice = invoices->GetModel()->GetTable()->FindRowById(Company + 2);
  ASSERT_NE(invoice, nullptr);
  invoices->GetModel()->SetActRow(invoice);
  const QJsonObject current = userData();
  EXPECT_EQ(current["edit_optionname"].toString(), "invoice");
  EXPECT_EQ(current["edit_optionid"].toString(), "1004");
  EXPECT_EQ(current["edit_option_row_info"].toString(),
            "Pozycja pochodzi z danych demonstracyjnych.");
  EXPECT_FALSE(current.contains("edit_option_filter"));
  EXPECT_EQ(current["edit_actrow"].toString(), invoice->GetUniversalJson());
  EXPECT_TRUE(current["edit_actrow"].toString().contains(R"("number":"FV\/2\/2026")"));
  EXPECT_FALSE(current.contains("edit_actrow0"));

  // The server is asked only while the link is free: a report made inside an exchange may not
  // start another.
  TBusyLink busy;
  const struct {
    IMainLinkState* link;
    const char* blocks;
    const char* rowInfo;
  } links[] = {
      {nullptr, "naglowek_faktury = 14, pozycje_faktury = 9",
       "Pozycja pochodzi z danych demonstracyjnych."},
      {&busy,
       "Wysyłka podczas użycia TCPIPConnector - nie możliwe pobranie "
       "THttpMailProxyClient.GetOptionBlockInfo. ",
       ""},
  };
  for (const auto& c : links) {
    StandIns link;
    if (c.link) link.Install<IMainLinkState>(c.link);
    const QJsonObject facts = userData();
    EXPECT_EQ(facts["edit_option_block_info"].toString().toStdString(), c.blocks);
    EXPECT_EQ(facts["edit_option_row_info"].toString().toStdString(), c.rowInfo);
  }

  // Two marked rows are sent one by one, numbered; the search text is the filter.
  TGridModelLink* grid = invoices->GetGridLink();
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->GetGridData(), nullptr);
  const QList<IGridRow*> lines = grid->GetGridData()->GetRows().Rows();
  ASSERT_GE(lines.size(), 2);
  grid->SelectRows({lines.at(0), lines.at(1)});
  const QJsonObject marked = userData();
  EXPECT_EQ(marked["edit_actrow0"].toString(), lines.at(0)->GetRow()->GetUniversalJson());
  EXPECT_EQ(marked["edit_actrow1"].toString(), lines.at(1)->GetRow()->GetUniversalJson());
  EXPECT_FALSE(marked.contains("edit_actrow"));
  EXPECT_EQ(marked["edit_option_row_info"].toString(),
            "Pozycja pochodzi z danych demonstracyjnych.");
  grid->ClearSelection();

  // The filter: the window's condition and the search text, each only when set.
  std::unique_ptr<TParamEqualValueCondition> number = TParamEqualValueCondition::CreateForField(
      invoices->GetModel()->GetTable()->FindField(QStringLiteral("number")));
  ASSERT_NE(number, nullptr);
  number->SetValueText(QStringLiteral("FV/2/2026"));
  const auto dropCondition =
      qScopeGuard([&] { invoices->GetModel()->SetCondition(nullptr, false, true); });
  const struct {
    bool condition;
    const char* search;
    const char* filter;
  } filters[] = {
      {false, "FV/2", "SearchString = \"FV/2\""},
      {true, "", "ViewFilter = number = 'FV/2/2026'"},
      {true, "2026", "ViewFilter = number = 'FV/2/2026', SearchString = \"2026\""},
  };
  for (const auto& c : filters) {
    invoices->GetModel()->SetCondition(c.condition ? number.get() : nullptr, false, true);
    invoices->SetSearchText(QString::fromUtf8(c.search));
    EXPECT_EQ(userData()["edit_option_filter"].toString().toStdString(), c.filter);
  }
  invoices->GetModel()->SetCondition(nullptr, false, true);
  invoices->SetSearchText(QString());

  // A password the row holds stays out of the report, whatever its member is called.
  invoices->GetModel()->SetActRow(invoice);
  TPasswordData* secret = PNew<TPasswordData>();
  secret->SetKey(QStringLiteral("kod_dostepu"));
  secret->SetText(QStringLiteral("Zdroj#2026!"));
  ASSERT_TRUE(invoice->AddChild(secret));
  ASSERT_TRUE(invoice->GetUniversalJson().contains("Zdroj#2026!"));
  const QJsonObject guarded = userData();
  const QString row = guarded["edit_actrow"].toString();
  const QString issued = invoice->GetValueByName(QStringLiteral("number"))->GetString();
  EXPECT_TRUE(row.contains(QStringLiteral(R"("number":"%1")").arg(issued))) << row.toStdString();
  EXPECT_FALSE(row.contains("Zdroj#2026!"));
  EXPECT_FALSE(row.contains("kod_dostepu"));
}

// A print manager's numbering, as "$counter(" reaches it.
class TCountingPrintManager : public TPObject, public TDocumentNumbering {};

// The text variables reach the windows through the option managers the start-up installs: the
// act row, the master's row, another component of the window, the caption, the filter and the
// print manager's counter, in a browse of related grids and in the edit window opened from it.
TEST_F(MainWindowStartUp, TextVariablesReachTheOptionManagersOfTheOpenWindows) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  Run("Kartoteki › Towary");
  TDockedBrowseProxy* docked = Docked(1003);
  ASSERT_NE(docked, nullptr);
  TLayoutBrowse* layout = docked->Panel()->Layout();
  ASSERT_NE(layout, nullptr);
  TOptionManager* groups = nullptr;
  TOptionManager* goods = nullptr;
  for (TOptionManagerAbs* manager : layout->Managers()) {
    if (manager->GetOptionId() == 1002) groups = dynamic_cast<TOptionManager*>(manager);
    if (manager->GetOptionId() == 1003) goods = dynamic_cast<TOptionManager*>(manager);
  }
  ASSERT_NE(groups, nullptr);
  ASSERT_NE(goods, nullptr);
  ASSERT_EQ(goods->GetMasterManager(), groups);
  Settle(docked->Panel());
  // The services' group chosen (the goods read are the current group's only), and its goods
  // "Transport" the user stands on.
  TTableRowDstAbs* group = groups->GetModel()->GetTable()->FindRowWhere(QStringLiteral("name"),
                                                                        QStringLiteral("Usługi"));
  ASSERT_NE(group, nullptr);
  groups->GetModel()->SetActRow(group);
  const QString groupName = group->GetValueByName(QStringLiteral("name"))->GetString();
  TDataBaseModelDst* goodsModel = goods->GetModel();
  const auto transport = [&]() -> TTableRowDstAbs* {
    TTableDst* read = goodsModel->GetTable();
    return read ? read->FindRowWhere(QStringLiteral("name"), QStringLiteral("Transport")) : nullptr;
  };
  for (int waited = 0; !transport() && waited < 10000; waited += 20) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(20);
  }
  TTableRowDstAbs* item = transport();
  ASSERT_NE(item, nullptr);
  goodsModel->SetActRow(item);
  ASSERT_EQ(goodsModel->GetActRow(), item);
  const QString itemName = QStringLiteral("Transport");

  // The goods whose unit is "szt.", as a window's filter would hold them.
  TTableDst* table = goods->GetModel()->GetTable();
  ASSERT_NE(table, nullptr);
  std::unique_ptr<TParamEqualValueCondition> unit =
      TParamEqualValueCondition::CreateForField(table->FindField(QStringLiteral("unit")));
  ASSERT_NE(unit, nullptr);
  unit->SetValueText(QStringLiteral("szt."));
  goods->GetModel()->SetCondition(unit.get(), false, true);
  const auto dropCondition =
      qScopeGuard([&] { goods->GetModel()->SetCondition(nullptr, false, true); });

  TCountingPrintManager printManager;
  const struct {
    const char* text;
    QString expected;
  } cases[] = {
      {"<?$parentrow.name?>", groupName},
      {"<?$actwindow.option(goods_group).$row.name?>", groupName},
      {"<?$workcontext.option.goods.row.name?>", itemName},
      {"<?$actoption.title?>", QStringLiteral("Towary")},
      {"<?$actoption.filter.unit?>", QStringLiteral("szt.")},
      {"[<?$actfilter.code?>]", QStringLiteral("[]")},
      {"<?$counter(fv)?>/<?$counter(fv)?>/<?$counter(wz)?>", QStringLiteral("1/2/1")},
  };
  for (const auto& c : cases) {
    TTextVariableContext context;
    context.Source = layout;
    context.OptionManager = goods;
    context.PrintManager = &printManager;
    EXPECT_EQ(
        TParserTextVariable::ExpandTextVariables(QString::fromUtf8(c.text), context).toStdString(),
        c.expected.toStdString())
        << c.text;
  }

  // Once a resolver shows conditions of its own, the window's filter is the one it shows (and
  // every select sends), not what the data model tests on the rows it read.
  {
    TAndCondition shown, tested;
    std::unique_ptr<TParamEqualValueCondition> code =
        TParamEqualValueCondition::CreateForField(table->FindField(QStringLiteral("code")));
    ASSERT_NE(code, nullptr);
    code->SetValueText(QStringLiteral("TR-01"));
    shown.AddChild(std::move(code));
    tested.AddChild(unit->Clone());
    TShownConditionsResolver resolver;
    TFilterResolveResult result;
    result.ClientConditions = &tested;
    result.RequestConditions = &shown;
    goods->ApplyResolver(&resolver, result, true);
    const struct {
      const char* text;
      const char* expected;
    } shownCases[] = {
        {"[<?$actfilter.code?>]", "[TR-01]"},
        {"<?$actoption.filter.code?>", "TR-01"},
        {"[<?$actfilter.unit?>]", "[]"},
    };
    for (const auto& c : shownCases) {
      TTextVariableContext context;
      context.Source = layout;
      context.OptionManager = goods;
      EXPECT_EQ(TParserTextVariable::ExpandTextVariables(QString::fromUtf8(c.text), context)
                    .toStdString(),
                c.expected)
          << c.text;
    }
    // The window goes back to no filter of its resolver before the trees go.
    TAndCondition none;
    result.ClientConditions = &none;
    result.RequestConditions = nullptr;
    goods->ApplyResolver(&resolver, result, true);
    goods->GetModel()->SetCondition(nullptr, false, true);
  }

  // In the edit window of the act row, a label of the window follows its owner's data model.
  QString inWindow;
  dialogs.Expect(QStringLiteral("TStandardFormEdit"), TModalResult::Discard,
                 [&](const TModalRequest& request) {
                   auto* form = dynamic_cast<TBasicFormEditAbs*>(request.window);
                   ASSERT_NE(form, nullptr);
                   ASSERT_NE(form->Layout, nullptr);
                   TTextVariableContext context;
                   context.Source = form->Layout;
                   context.OptionManager = goods->GetModel();
                   context.ActRow = goods->GetModel()->GetActRow();
                   inWindow = TParserTextVariable::ExpandTextVariables(
                       QStringLiteral("<?$actrow.name?> (<?$parentrow.name?>, "
                                      "<?$workcontext.option.goods_group.row.name?>)"),
                       context);
                 });
  goods->EditRow();
  EXPECT_TRUE(dialogs.AllAnswered()) << "the goods' edit window";
  EXPECT_EQ(inWindow.toStdString(),
            (itemName + " (" + groupName + ", " + groupName + ")").toStdString());
}

// "Terminarz" is a browse whose only component is a scheduler: it opens as a tab of its own,
// not as an empty one and not as an action the program cannot run.
TEST_F(MainWindowStartUp, TheScheduleBrowseOpensAsATabOfItsScheduler) {
  StartProgram();
  ASSERT_FALSE(HasFatalFailure());
  TSysActionDst* schedule = TDataBaseDst::Instance()->GetSysAction(1007);
  ASSERT_NE(schedule, nullptr);
  schedule->Execute(nullptr, true);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Tabs(), QStringList({"Terminarz"}));
}

TEST_F(MainWindowStartUp, TheSplashGoesBeforeTheLoginOpens) {
  ShowSplash();
  ASSERT_TRUE(IsSplashShown()) << "the default theme has a splash";
  bool splashAtLogin = true;
  dialogs.Expect(QStringLiteral("Logowanie"), TModalResult::Cancel,
                 [&](const TModalRequest&) { splashAtLogin = IsSplashShown(); });
  EXPECT_EQ(viewer->Run(), 0) << "a cancelled login opens no main window";
  EXPECT_FALSE(splashAtLogin) << "the splash must not cover the login";
  EXPECT_FALSE(IsSplashShown());
}

TEST_F(MainWindowStartUp, ClosingTheMainWindowEndsTheLoopAndTheSessionLogsOut) {
  ExpectDemoLogin();
  const int result = RunMainBlock([](TMainFormMDI* main) { main->close(); });
  EXPECT_EQ(result, 0) << "-1: the loop did not end with the main window";
  EXPECT_FALSE(TViewerSession::IsTerminated());
  EXPECT_EQ(TMainFormMDI::Current(), nullptr) << "the window goes with the main block";
  EXPECT_EQ(demo.LoggedRequests(QStringLiteral("\"LOGOUT\"")), 0) << "not before the session";
  viewer.reset();
  EXPECT_EQ(LoggedRequestsSoon(QStringLiteral("\"LOGOUT\""), 1), 1);
}

// The program is Polish: under a C or an English system locale its numbers are still written and
// read the Polish way once it has started.
TEST_F(MainWindowStartUp, NumbersArePolishWhateverTheSystemsLocale) {
  const QLocale polish(QLocale::Polish, QLocale::Poland);
  auto pinned = qScopeGuard([&] { QLocale::setDefault(polish); });
  const QString grouped = QStringLiteral("1") + polish.groupSeparator() + QStringLiteral("062,72");
  for (const QLocale& system : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
    SCOPED_TRACE(system.name().toStdString());
    QLocale::setDefault(system);
    viewer = std::make_unique<TViewerSession>();
    dialogs.Expect(QStringLiteral("Logowanie"), TModalResult::Cancel);
    EXPECT_FALSE(viewer->PrepareAndLogin());
    EXPECT_EQ(FormatFixed(2, 1062.72), grouped);
    EXPECT_EQ(FormatFloatAuto(0.5), QStringLiteral("0,5"));
    EXPECT_EQ(TextToNumber(QStringLiteral("2,5")), 2.5);
  }
}

// Qt's own windows speak Polish once the program has started (the save dialog of a PDF, a text
// field's context menu), and stop when the session goes.
TEST_F(MainWindowStartUp, QtsOwnWindowsSpeakPolish) {
  const struct {
    const char* context;
    const char* english;
  } texts[] = {
      {"QFileDialog", "Look in:"},      {"QFileDialog", "Files of type:"},
      {"QFileDialog", "All Files (*)"}, {"QLineEdit", "&Undo"},
      {"QLineEdit", "Select All"},
  };
  viewer = std::make_unique<TViewerSession>();
  dialogs.Expect(QStringLiteral("Logowanie"), TModalResult::Cancel);
  EXPECT_FALSE(viewer->PrepareAndLogin());
  for (const auto& t : texts) {
    const QString shown = QCoreApplication::translate(t.context, t.english);
    EXPECT_NE(shown, QString::fromUtf8(t.english)) << t.context << " " << t.english;
    EXPECT_FALSE(shown.isEmpty()) << t.english;
  }
  viewer.reset();
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
}

// The server goes away at a request (here the status table the start-up reads); the link, finding
// no server to reconnect to, asks whether to renew the link, and the user answers No.
class ServerGoneAtStartUp : public MainWindowStartUp {
protected:
  QStringList ServerFaults() const override {
    return {QStringLiteral("--stop-on"), QStringLiteral(R"("name":"live_sys_system_status")")};
  }
};

TEST_F(ServerGoneAtStartUp, NotRenewingTheLinkEndsTheStartUpWithoutAMainWindow) {
  ExpectDemoLogin();
  dialogs.Expect(QStringLiteral("Czy chcesz odnowić to połączenie?"), TModalResult::No);
  dialogs.Expect(QStringLiteral("Nastąpi zamknięcie programu."), TModalResult::Ok);
  dialogs.Expect(QStringLiteral("Wystąpił błąd w komunikacji."), TModalResult::Ok);
  bool mainWindowShown = false;
  const int result = RunMainBlock([&](TMainFormMDI* main) {
    mainWindowShown = true;
    main->close();
  });
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(mainWindowShown);
  EXPECT_TRUE(TViewerSession::IsTerminated());
}

// ... here at the contractors' rows, which the menu's first browse reads.
class ServerGoneInTheLoop : public MainWindowStartUp {
protected:
  QStringList ServerFaults() const override {
    return {QStringLiteral("--stop-on"), QStringLiteral(R"("name":"contractor")")};
  }
};

TEST_F(ServerGoneInTheLoop, NotRenewingTheLinkEndsTheRunningLoop) {
  ExpectDemoLogin();
  bool underWaitCursor = true;
  const int result = RunMainBlock([&](TMainFormMDI* main) {
    // The user answers with the arrow: the wait of the request is not over the question.
    dialogs.Expect(QStringLiteral("Czy chcesz odnowić to połączenie?"), TModalResult::No,
                   [&](const TModalRequest&) {
                     underWaitCursor = QGuiApplication::overrideCursor() != nullptr;
                   });
    dialogs.Expect(QStringLiteral("Nastąpi zamknięcie programu."), TModalResult::Ok);
    dialogs.Expect(QStringLiteral("Wystąpił błąd w komunikacji."), TModalResult::Ok);
    TMenuItemDst* contractors = Find(main->MainMenu()->TopItems(), "Kartoteki › Kontrahenci");
    ASSERT_NE(contractors, nullptr);
    contractors->trigger();
  });
  EXPECT_EQ(result, 0) << "-1: the loop did not end";
  EXPECT_FALSE(underWaitCursor) << "the question was asked under the wait cursor";
  EXPECT_TRUE(TViewerSession::IsTerminated());
  EXPECT_EQ(TMainFormMDI::Current(), nullptr);
}

}  // namespace
