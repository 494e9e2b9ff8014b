// After a real sign-in to the demo server: action 1001 opens "Kontrahenci" as a modal window and
// as a window of its own, with every contractor row the server holds, sorted by a header click;
// the browse settings written on closing are read back by the next opening; editing locks the
// row, saves it and unlocks a cancelled edit, another session is refused meanwhile; and group
// edit writes the rows it may and reports the one another user holds.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <functional>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "datamodel/ViewerActions.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/ModelPartsStandIns.h"
#include "editing/ParserTextVariable.h"
#include "filters/Conditions.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "forms/TitlePanels.h"
#include "foundation/JsonParser.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/ChooseForm.h"
#include "options/OptionManagerList.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "ui/UiServices.h"
#include "views/ColumnSettings.h"
#include "views/GridMain.h"

namespace {

// Row ids are this base plus a small number: 2000 shifted left by 32 bits is 8589934592000, so
// Company + 3 is the 8589934592003 that the show-row cases write out as text.
constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
// The tests open this option through an action that carries the same number, so 1001 stands for
// the option in orders and table reads and for the action in Action(1001). The employees' 1006 is
// used in the same way.
constexpr qint64 Contractors = 1001;
constexpr qint64 Employees = 1006;

// The fixture signs demo in for each test. A test registers its answers with dialogs.Expect before
// the call that opens a window, because a modal call returns only after the window is closed.
// Results are then judged in two ways: by how often a piece of text stands in the server's log,
// and by reading rows again from the server.
class BrowseEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    // An ASSERT that fails in the base class only leaves that SetUp, not this one. Without this
    // check the sign-in would run on services that were not set up.
    if (HasFatalFailure()) return;
    // The store counts the settings writes in Saves, which the tests compare with exact numbers.
    // It is put in place before the sign-in and the first configuration.
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
    NewUserSettings();
  }
  void TearDown() override {
    // Windows a failed test left open go before the services they use.
    QList<QPointer<QWidget>> open;
    // The windows are collected before any is deleted, since deleting changes the list of
    // top-level widgets. The QPointer turns null when another deletion takes a window along, and
    // deleting a null pointer does nothing.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (dynamic_cast<TBasicBrowseForm*>(widget)) open << widget;
    for (const QPointer<QWidget>& widget : open) delete widget.data();
    otherLink.reset();
    ProgramServicesEndToEnd::TearDown();
  }

  std::unique_ptr<TBrowseAction> Action(qint64 id) { return BrowseAction(id); }
  // Counts the matching rows with a table read of its own, so the number does not depend on the
  // grid being tested. An answer of -1 means that no table could be made, which keeps it apart
  // from a table without rows.
  static int ServerRows(const QString& where, qint64 option = Contractors) {
    std::unique_ptr<TTableDst> table = TTableFactory::CreateTableWhere(where, false, option);
    return table ? table->Count() : -1;
  }
  // The grid's row of the supplier abroad, which no document refers to.
  static TTableRowDstAbs* Unreferred(TGridData* data) {
    // Searches the rows the grid holds by the code NORD and gives nullptr when none has it, so
    // callers assert the result. The tests that have a row deleted on the server take this one,
    // because a row in use by documents could be refused.
    for (int i = 0; i < data->GetRowCount(); ++i) {
      TTableRowDstAbs* row = data->GetRow(i)->GetRow();
      if (row->GetValueByName(QStringLiteral("code"))->GetString() == QStringLiteral("NORD"))
        return row;
    }
    return nullptr;
  }
  static QString City(TTableRowDstAbs* row) {
    return row->GetValueByName(QStringLiteral("city"))->GetString();
  }
  // A second session signed in as admin, on its own link.
  void OpenAdminLink() {
    otherLink = TPortSender::Create();
    QString message;
    ASSERT_TRUE(otherLink->Login(QStringLiteral("1001"), QStringLiteral("admin"), message,
                                 QStringLiteral("admin")))
        << message.toStdString();
    // The main link keeps signing its requests as demo.
    SetLoginCredentials(QStringLiteral("demo"), QStringLiteral("plumvixa"));
  }
  // Asks as admin to select and lock one row. A successful answer leaves the row locked by admin,
  // as nothing here releases it; a refusal carries the server's words in msg. Either way the log
  // gains one "select_and_lock", which tests that count locks have to include.
  std::unique_ptr<TExtDataAnswer> AdminLocks(qint64 rowId) {
    TOptionOrderInfo info(descriptor->GetSysOption(Contractors));
    auto answer = PMake<TExtDataAnswer>();
    otherLink->SendOrderAndWait(
        TSelectAndLockOrder::CreateFor(
            info, nullptr, QStringLiteral("id=") + QString::number(rowId), QString(), 0),
        answer.get(), false);
    return answer;
  }
  // A window that frees itself on closing does so by a posted deferred delete, which waits for an
  // event loop that these tests do not run. Sending those events by hand, for all receivers, makes
  // the QPointers turn null at once, so a test can check that the window is gone.
  static void DeleteClosedWindows() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // Null unless the test calls OpenAdminLink, and released before the base class takes its
  // services down.
  std::unique_ptr<TPortSender> otherLink;
};

TEST_F(BrowseEndToEnd, KontrahenciOpensModallyWithEveryRowItsTitleAndCaptionsAndSortsByAHeader) {
  const int rows = ServerRows(QStringLiteral("id>0"));
  ASSERT_GT(rows, 2);
  std::unique_ptr<TBrowseAction> action = Action(1001);
  EXPECT_EQ(action->GetOpenMode(), 3);
  // The checks on the window all run inside the callback. Should it not be called, none of them
  // could fail, so this flag proves that it ran to its end; an ASSERT that leaves the callback
  // early also keeps it false.
  bool looked = false;
  dialogs.Expect(
      QStringLiteral("Kontrahenci"), TModalResult::Cancel, [&](const TModalRequest& request) {
        auto* form = dynamic_cast<TBasicBrowseForm*>(request.window);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(request.kind, QStringLiteral("TBasicBrowseForm"));
        TBrowsePanelDst* panel = form->BrowsePanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->GetTitle(), QStringLiteral("Kontrahenci"));
        TOptionManager* manager = form->Manager();
        ASSERT_NE(manager, nullptr);
        TGridDst* grid = manager->GetGrid();
        ASSERT_NE(grid, nullptr);
        TGridData* data = grid->GetGridData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->GetRowCount(), rows);
        TGridColumnList* columns = data->GetColumnList();
        IGridColumn* name = columns->FindByName(QStringLiteral("name"));
        IGridColumn* city = columns->FindByName(QStringLiteral("city"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(city, nullptr);
        EXPECT_EQ(name->GetCaption(), QStringLiteral("Nazwa"));
        EXPECT_EQ(city->GetCaption(), QStringLiteral("Miejscowość"));
        // The client size of a plain window and its least size, as far as the screen's work
        // area holds them (the offscreen screen is 800 x 600).
        const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
        // boundedTo takes the smaller value of each dimension. With a work area of 800 by 600 the
        // wanted 1157 by 500 becomes 800 by 500, while the least size of 600 by 400 stays as it
        // is.
        EXPECT_EQ(form->size(), QSize(1157, 500).boundedTo(room));
        EXPECT_EQ(form->minimumSize(), QSize(600, 400).boundedTo(room));
        // A header click sorts by the column.
        TGridMain* main = grid->MainGrid();
        // HeaderClick wants a position in the grid, which need not be the index in the column
        // list, so the position is searched by comparing column pointers. It stays -1 when the
        // column is not shown, and the assert below stops there.
        int col = -1;
        for (int c = 0; c < main->ColCount(); ++c)
          if (main->GetColumnAt(c) == name) col = c;
        ASSERT_GE(col, 0);
        main->HeaderClick(col);
        EXPECT_EQ(data->GetSortColumn(), name);
        // Compares each row with the one before it. Equal names are allowed, hence "at most 0",
        // and the comparison is locale-aware because Polish letters would be out of place in a
        // plain comparison by character codes.
        for (int r = 1; r < data->GetRowCount(); ++r)
          EXPECT_LE(
              data->GetRow(r - 1)->GetRow()->GetValueByName("name")->GetString().localeAwareCompare(
                  data->GetRow(r)->GetRow()->GetValueByName("name")->GetString()),
              0);
        looked = true;
      });
  action->ExecuteWithCheckRight();
  EXPECT_TRUE(looked);
  EXPECT_EQ(TActionPerformAbs::LastExecutedActionId, 1001);
  // The sort was saved on closing.
  EXPECT_EQ(settingsStore.Saves, 1);
}

// The first argument of CreateLookupForm picks the kind of form: 3 is the choose window, 1 a
// field's drop-down and 2 a filter dictionary's drop-down; the editing tests further down use 0
// for a browse they drive without showing it. The choose window waits for its answer in
// ShowBrowse, while a drop-down returns at once and is then examined directly.
TEST_F(BrowseEndToEnd,
       AChooseWindowUnderAFieldGrowsWithItsRowsAndADropDownOpensAboveNearTheBottom) {
  // The employees: a choose window of ten rows at most grows with them.
  const int rows = ServerRows(QStringLiteral("id>0"), Employees);
  // The height formula below holds only for a list of ten rows at most, so a larger demo table
  // must stop the test here and not show up as a wrong size.
  ASSERT_LE(rows, 10);
  std::unique_ptr<TBrowseAction> action = Action(1006);
  std::unique_ptr<TBasicBrowseForm> chooser = action->CreateLookupForm(3, nullptr);
  ASSERT_TRUE(chooser);
  // The field's rectangle on the screen. Its top is 100 and its height 22, so the first free pixel
  // line under it is 122, the y the window must take.
  chooser->Anchor = QRect(50, 100, 200, 22);
  const int titleBar = chooser->BrowsePanel()->TitleBarHeight();
  dialogs.Expect(QStringLiteral("Pracownicy"), TModalResult::Cancel, [&](const TModalRequest&) {
    // The height is the title bar plus 161 plus 26 for each row, but at least 250. Five rows give
    // the title bar plus 291. Four rows already give 265 without the title bar, so the floor of
    // 250 can matter only for three rows or fewer.
    EXPECT_EQ(chooser->size(), QSize(678, std::max(titleBar + 161 + 26 * rows, 250)));
    EXPECT_EQ(chooser->minimumHeight(), chooser->height());
    EXPECT_EQ(chooser->pos(), QPoint(50, 122)) << "right under the field";
  });
  chooser->ShowBrowse();
  EXPECT_TRUE(dialogs.AllAnswered());
  chooser.reset();

  QWidget field;
  // Wider than the offscreen screen on purpose: the list must be as wide as its field, so it
  // cannot fit and has to start at the left edge.
  field.resize(1600, 22);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  std::unique_ptr<TBasicBrowseForm> dropDown = action->CreateLookupForm(1, &field);
  ASSERT_TRUE(dropDown);
  EXPECT_EQ(dropDown->BrowsePanel()->TitleBar(), nullptr) << "a drop-down has no title bar";
  dropDown->Anchor = QRect(20, screen.bottom() - 40, 1600, 22);
  EXPECT_EQ(dropDown->ShowBrowse(), TModalResult::None) << "a drop-down does not wait";
  EXPECT_TRUE(dropDown->isVisible());
  EXPECT_EQ(dropDown->width(), 1600) << "at least as wide as its field";
  EXPECT_EQ(dropDown->y() + dropDown->height(), dropDown->Anchor.top()) << "above the field";
  EXPECT_EQ(dropDown->x(), screen.left()) << "wider than the screen: from its left edge";
  TGridMain* dropMain = dropDown->Manager()->GetGrid()->MainGrid();
  // The expected height is added up row by row, each with its grid line, since rows may differ in
  // height. The assert that follows makes sure the list needs more than the 19 pixels below the
  // field, otherwise opening above would prove nothing.
  int rowsHeight = 0;
  const int line = dropMain->ComputeDrawInfo().Vert.EffectiveLineWidth;
  for (int row = 0; row < dropMain->RowCount(); ++row)
    rowsHeight += dropMain->GetRowHeights(row) + line;
  ASSERT_GT(rowsHeight, 19);
  EXPECT_EQ(dropDown->height(), rowsHeight)
      << "whole above the field, not cut to the 19 pixels left under it";
  // A drop-down never writes settings, whatever changed in it.
  TGridDst* dropGrid = dropDown->Manager()->GetGrid();
  // Moving a column is a change that a separate window writes on closing. It is made here so that
  // the count of 0 saves further down says something.
  dropGrid->MainGrid()->ColumnMoved(dropGrid->MainGrid()->SelectColumnCount(),
                                    dropGrid->MainGrid()->SelectColumnCount() + 1);
  // DispatchKey takes the key by reference and may change it, so it needs a variable. A key that
  // was swallowed comes back as 0, as the dictionary's case below checks.
  Word escape = 27;
  EXPECT_TRUE(dropDown->DispatchKey(escape, 0));
  EXPECT_FALSE(dropDown->isVisible()) << "Escape closes a field's drop-down";
  // The form is destroyed before the saves are counted, so a write made on closing and one made on
  // destruction would both be seen.
  dropDown.reset();
  EXPECT_EQ(settingsStore.Saves, 0);

  // Under a field high on the screen it opens below; as wide as its columns when the field is
  // narrower.
  field.resize(40, 22);
  std::unique_ptr<TBasicBrowseForm> below = action->CreateLookupForm(1, &field);
  below->Anchor = QRect(20, 30, 40, 22);
  below->ShowBrowse();
  // The field's top at 30 plus its height of 22 gives 52, the first line below it.
  EXPECT_EQ(below->y(), 52);
  EXPECT_GT(below->width(), 40);
  EXPECT_EQ(below->width(), below->ListWidth);
  below->close();

  // A filter dictionary's drop-down swallows Escape and stays.
  std::unique_ptr<TBasicBrowseForm> dictionary = action->CreateLookupForm(2, &field);
  dictionary->Anchor = QRect(20, 30, 40, 22);
  dictionary->ShowBrowse();
  // Set again because the earlier DispatchKey was free to change the variable.
  escape = 27;
  EXPECT_TRUE(dictionary->DispatchKey(escape, 0));
  EXPECT_EQ(escape, 0);
  EXPECT_TRUE(dictionary->isVisible());
  dictionary->close();
}

// A browse that asks for more room than its few rows need (the goods beside their groups' tree,
// few in the group first shown) keeps it under a field.
TEST_F(BrowseEndToEnd, AChooseWindowUnderAFieldKeepsTheRoomItsBrowseAsksFor) {
  std::unique_ptr<TBrowseAction> action = Action(1003);
  std::unique_ptr<TBasicBrowseForm> chooser = action->CreateLookupForm(3, nullptr);
  ASSERT_TRUE(chooser);
  const TLayoutBrowse* layout = chooser->BrowsePanel()->Layout();
  ASSERT_GT(layout->MinHeight, 0);
  // 678 is the width a choose window gets without a wish of its own, as the employees' window
  // shows. The layout has to ask for more, or the expected width could come from that default.
  ASSERT_GT(layout->MinWidth, 678);
  const int rows = chooser->Manager()->GetModel()->GetGridData()->GetRowCount();
  // The height the rows alone would give must be below what the layout asks for. Only then does a
  // window of MinHeight show that the browse's wish was used and not the row count.
  ASSERT_LT(chooser->BrowsePanel()->TitleBarHeight() + 161 + 26 * rows, layout->MinHeight);
  chooser->Anchor = QRect(50, 100, 200, 22);
  dialogs.Expect(QStringLiteral("Towary"), TModalResult::Cancel, [&](const TModalRequest&) {
    EXPECT_EQ(chooser->size(), QSize(layout->MinWidth, layout->MinHeight));
    EXPECT_EQ(chooser->y(), 122) << "right under the field";
  });
  chooser->ShowBrowse();
  EXPECT_TRUE(dialogs.AllAnswered());
}

// A choose window of a few rows too tall for either side of its (tall) field is cut to the larger
// room; at the right edge it moves left. It never runs off the screen.
TEST_F(BrowseEndToEnd, AChooseWindowUnderAFieldStaysWholeOnTheScreen) {
  // The employees: a choose window of ten rows at most is sized to them.
  const int rows = ServerRows(QStringLiteral("id>0"), Employees);
  ASSERT_LE(rows, 10);
  std::unique_ptr<TBrowseAction> action = Action(1006);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // This form is made only to read the height of its title bar, which the expected height needs,
  // and is freed before the cases run.
  std::unique_ptr<TBasicBrowseForm> probe = action->CreateLookupForm(3, nullptr);
  ASSERT_TRUE(probe);
  const int height = std::max(probe->BrowsePanel()->TitleBarHeight() + 161 + 26 * rows, 250);
  probe.reset();
  // The rooms either side of the field fall 10 and 20 pixels short of the window.
  const int field = screen.height() - 2 * height + 30;
  ASSERT_GT(field, 0);
  const int left = screen.left() + 50;
  // The first two cases expect a height 10 less than the full one, placed on the roomier side. The
  // third has room below at full height but would run off to the right, so it is moved left until
  // its last column is the screen's: with 800 pixels the right edge is 799 and x is 800 - 678 =
  // 122.
  const struct {
    const char* name;
    QRect anchor, placed;
  } cases[] = {
      {"more room above: cut to it",
       {left, screen.top() + height - 10, 200, field},
       {left, screen.top(), 678, height - 10}},
      {"more room below: cut to it",
       {left, screen.top() + height - 20, 200, field},
       {left, screen.top() + height - 20 + field, 678, height - 10}},
      {"right edge",
       {screen.right() - 100, screen.top() + 20, 100, 22},
       {screen.right() + 1 - 678, screen.top() + 42, 678, height}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TBasicBrowseForm> chooser = action->CreateLookupForm(3, nullptr);
    ASSERT_TRUE(chooser);
    chooser->Anchor = c.anchor;
    dialogs.Expect(QStringLiteral("Pracownicy"), TModalResult::Cancel, [&](const TModalRequest&) {
      EXPECT_EQ(chooser->geometry(), c.placed);
      EXPECT_EQ(chooser->minimumHeight(), c.placed.height());
    });
    chooser->ShowBrowse();
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

// A search narrows a shown drop-down to its rows and clearing it brings the rows back; the list
// keeps its side of the field all the while, and its rows fill it.
TEST_F(BrowseEndToEnd, ADropDownFitsTheRowsASearchLeavesBesideItsField) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  QWidget field;
  field.resize(300, 22);
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // The height the list needs to show all the rows it now has. It is worked out anew after every
  // search, because the row count changes while the same form stays open.
  auto rowsHeight = [](TBasicBrowseForm* form) {
    TGridMain* main = form->Manager()->GetGrid()->MainGrid();
    // Each row with the grid line drawn under it.
    const int line = main->ComputeDrawInfo().Vert.EffectiveLineWidth;
    int height = 0;
    for (int row = 0; row < main->RowCount(); ++row) height += main->GetRowHeights(row) + line;
    return height;
  };
  // The second field starts 25 pixels above the last screen line and is 22 high, which leaves 4
  // pixels under it, so the list can only go above. The first has nearly the whole screen below
  // it.
  const struct {
    const char* name;
    QRect anchor;
    bool above;
  } cases[] = {
      {"under the field", {screen.left() + 20, screen.top() + 30, 300, 22}, false},
      {"above the field", {screen.left() + 20, screen.bottom() - 25, 300, 22}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TBasicBrowseForm> dropDown = action->CreateLookupForm(1, &field);
    ASSERT_TRUE(dropDown);
    dropDown->Anchor = c.anchor;
    dropDown->ShowBrowse();
    TOptionManager* manager = dropDown->Manager();
    // Searched as the field's drop-down searches it: at once, not after the quiet moment a
    // browse of a hundred rows and more waits for.
    manager->SetLookupBrowse(true);
    // The number of rows before any search. It is the measure for "fewer" after a search and for
    // "all back" after the search is cleared.
    const int all = manager->GetModel()->GetGridData()->GetRowCount();
    // Checks size and place together for a given row count. A list under its field keeps its top
    // edge when it shrinks, but one above its field has to keep its bottom edge, so it must also
    // move down as it gets shorter; setting the height alone would leave a gap.
    auto expectBesideTheField = [&](int rows) {
      EXPECT_EQ(manager->GetModel()->GetGridData()->GetRowCount(), rows);
      EXPECT_EQ(dropDown->height(), rowsHeight(dropDown.get()));
      EXPECT_EQ(dropDown->minimumHeight(), dropDown->height());
      // The rows fill the list from its top: none is cut, no empty band shows.
      TGridMain* main = manager->GetGrid()->MainGrid();
      EXPECT_EQ(main->mapTo(dropDown.get(), QPoint(0, 0)).y(), 0);
      EXPECT_EQ(main->height(), dropDown->height());
      EXPECT_EQ(main->viewport()->height(), dropDown->height());
      EXPECT_EQ(main->verticalScrollBar()->maximum(), 0) << "nothing to scroll to";
      EXPECT_EQ(dropDown->x(), c.anchor.left());
      if (c.above)
        EXPECT_EQ(dropDown->y() + dropDown->height(), c.anchor.top());
      else
        EXPECT_EQ(dropDown->y(), c.anchor.bottom() + 1);
    };
    // The company's contractors are more than a screen holds: the list is cut to the room on its
    // side of the field.
    EXPECT_GE(dropDown->y(), screen.top());
    // bottom() is the last line of the screen, so one is added to compare it with the first line
    // after the window.
    EXPECT_LE(dropDown->y() + dropDown->height(), screen.bottom() + 1);
    // A search leaves a few of them, a longer one fewer, and the shorter one the few again.
    manager->SetSearchText(QStringLiteral("Kowal"));
    // There must be more than two matches and fewer than all. The longer text then leaves a single
    // row, which makes each of the three row counts different and each step a visible change of
    // height.
    const int few = manager->GetModel()->GetGridData()->GetRowCount();
    ASSERT_GT(few, 2);
    ASSERT_LT(few, all);
    expectBesideTheField(few);
    // Kept to prove that the list grows back to this same height after it has shrunk to one row.
    const int full = rowsHeight(dropDown.get());
    manager->SetSearchText(QStringLiteral("Kowalski"));
    expectBesideTheField(1);
    EXPECT_LT(dropDown->height(), full);
    manager->SetSearchText(QStringLiteral("Kowal"));
    expectBesideTheField(few);
    EXPECT_EQ(dropDown->height(), full);
    // Only the row count is compared after clearing. The full list is cut to the room beside the
    // field, so its height is not the sum of its rows and the helper above would not fit.
    manager->SetSearchText(QString());
    EXPECT_EQ(manager->GetModel()->GetGridData()->GetRowCount(), all);
    dropDown->close();
  }
}

TEST_F(BrowseEndToEnd, ASeparateWindowSavesItsMovedColumnsAndTheNextOpeningReadsThemBack) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  action->OpenInWindow();
  // The window frees itself after closing, so it is held in a QPointer, which then turns null. A
  // plain pointer would dangle and could not be checked.
  QPointer<TBasicBrowseForm> form = action->OpenedWindow;
  ASSERT_TRUE(form);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::Window));
  TOptionManager* manager = form->Manager();
  ASSERT_NE(manager, nullptr);
  // There is no saved entry at the start, so the one found after the second opening must come from
  // this test's own closing.
  EXPECT_EQ(manager->FindGridSettings(), nullptr);
  TGridDst* grid = manager->GetGrid();
  ASSERT_NE(grid, nullptr);
  ASSERT_NE(grid->GetGridData(), nullptr);
  TGridColumnList* columns = grid->GetGridData()->GetColumnList();
  ASSERT_GE(columns->GetCount(), 3);
  // The grid's first positions belong to its select columns, so the first data column stands at
  // this count. The move takes it two places to the right.
  const int fixed = grid->MainGrid()->SelectColumnCount();
  grid->MainGrid()->ColumnMoved(fixed, fixed + 2);
  QStringList moved;
  // The order is read from the column list after the move. The saved "column_list" must name the
  // same columns in the same order, including those the grid does not show.
  for (int i = 0; i < columns->GetCount(); ++i) moved << columns->GetColumn(i)->Name;
  // Nothing is saved while the window is open, nothing without a change.
  EXPECT_EQ(settingsStore.Saves, 0);
  form->close();
  DeleteClosedWindows();
  EXPECT_FALSE(form) << "a separate window frees itself when closed";
  EXPECT_EQ(settingsStore.Saves, 1);
  EXPECT_GE(Logged(QStringLiteral("\"browse\"")), 1) << "the settings went to the server";

  // A fresh configuration reads the row again from the server.
  NewUserSettings();
  std::unique_ptr<TBrowseAction> again = Action(1001);
  again->OpenInWindow();
  QPointer<TBasicBrowseForm> second = again->OpenedWindow;
  ASSERT_TRUE(second);
  TJsonValue* entry = second->Manager()->FindGridSettings();
  ASSERT_NE(entry, nullptr) << "the grid's manager got its saved entry";
  // The saved entry keeps the order as a list of column names, one string for each column.
  TJsonValue* list = entry->FindChild(QStringLiteral("column_list"));
  ASSERT_NE(list, nullptr);
  QStringList saved;
  for (int i = 0; i < list->Count(); ++i) saved << list->GetItem(i)->GetString();
  EXPECT_EQ(saved, moved);
  // Closing again without a change writes nothing new.
  second->close();
  DeleteClosedWindows();
  EXPECT_FALSE(second);
}

TEST_F(BrowseEndToEnd, AReopenedBrowseShowsTheColumnsWidthsAndSortItWasClosedWith) {
  // Names of the data columns in the order the grid shows them; the select columns before them are
  // skipped. Unlike the column list this leaves out hidden columns such as "id".
  auto shownColumns = [](TGridMain* grid) {
    QStringList names;
    for (int col = grid->SelectColumnCount(); col < grid->ColCount(); ++col)
      names << grid->GetColumnAt(col)->Name;
    return names;
  };
  std::unique_ptr<TBrowseAction> action = Action(1001);
  action->OpenInWindow();
  QPointer<TBasicBrowseForm> form = action->OpenedWindow;
  ASSERT_TRUE(form);
  TGridMain* grid = form->Manager()->GetGrid()->MainGrid();
  const QStringList opened = shownColumns(grid);
  EXPECT_FALSE(opened.contains(QStringLiteral("id"))) << opened.join(u',').toStdString();
  EXPECT_FALSE(opened.contains(QStringLiteral("_sys_row_status")));
  // The steps below sort by the third column, widen the second and move the first past all the
  // others. Four columns keep these from falling together.
  ASSERT_GE(opened.size(), 4);
  const int fixed = grid->SelectColumnCount();

  // The column manager of a browse never saved before opens.
  dialogs.Expect(QStringLiteral("Kontrahenci - ustawienia kolumn"), TModalResult::Cancel,
                 [](const TModalRequest& request) {
                   auto* chooser = dynamic_cast<TTreeViewToListManage*>(request.window);
                   ASSERT_NE(chooser, nullptr);
                   chooser->Cancel();
                 });
  grid->ShowColumnManager();
  EXPECT_TRUE(dialogs.AllAnswered());

  // Sorted by the third column, the second one widened, the first moved last.
  const QString sorted = opened.at(2);
  // True only when both the column and the direction fit. The column may be null, as long as
  // nothing sorts the grid.
  auto sortedThere = [&] {
    IGridColumn* column = grid->GetGridData()->GetSortColumn();
    return column && column->Name == sorted && !grid->GetGridData()->IsAscending();
  };
  // Clicks cycle ascending, descending and the column sorted before.
  for (int click = 0; click < 3 && !sortedThere(); ++click) grid->HeaderClick(fixed + 2);
  ASSERT_TRUE(sortedThere());
  // The width is set and then announced with the same column and value, in place of a user
  // dragging the header's edge.
  grid->SetColWidths(fixed + 1, 173);
  grid->ColumnResized(fixed + 1, 173);
  // The name is kept, not the position, because the next move shifts the column. For A, B, C, D
  // the widened B stands second, and after A goes to the end the order is B, C, D, A with B first.
  const QString widened = opened.at(1);
  grid->ColumnMoved(fixed, fixed + opened.size() - 1);
  const QStringList moved = shownColumns(grid);
  form->close();
  DeleteClosedWindows();
  ASSERT_FALSE(form);

  NewUserSettings();
  std::unique_ptr<TBrowseAction> again = Action(1001);
  again->OpenInWindow();
  QPointer<TBasicBrowseForm> second = again->OpenedWindow;
  ASSERT_TRUE(second);
  TGridMain* reopened = second->Manager()->GetGrid()->MainGrid();
  EXPECT_EQ(shownColumns(reopened), moved);
  TGridData* data = reopened->GetGridData();
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data->GetSortColumn(), nullptr);
  EXPECT_EQ(data->GetSortColumn()->Name, sorted);
  EXPECT_FALSE(data->IsAscending()) << "a descending sort comes back descending";
  // The column's new place is looked up by name and the select columns are added, since moved
  // counts data columns only while the grid counts them all.
  const int widenedCol = fixed + static_cast<int>(moved.indexOf(widened));
  EXPECT_EQ(reopened->GetColWidths(widenedCol), 173);
  second->close();
  DeleteClosedWindows();
}

// The grid follows the column chooser while it is open; left by its cancel picture or by
// Escape, it shows its columns where they stood, and a confirm keeps the chooser's order.
TEST_F(BrowseEndToEnd, TheGridShowsTheColumnsInTheOrderTheChooserLeavesThem) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  action->OpenInWindow();
  QPointer<TBasicBrowseForm> form = action->OpenedWindow;
  ASSERT_TRUE(form);
  TGridMain* grid = form->Manager()->GetGrid()->MainGrid();
  // Gives the visible data columns as one text joined by commas, so a failed comparison prints
  // both orders whole.
  auto shown = [grid] {
    QStringList names;
    for (int col = grid->SelectColumnCount(); col < grid->ColCount(); ++col)
      names << grid->GetColumnAt(col)->Name;
    return names.join(u',').toStdString();
  };
  const QStringList opened = QString::fromStdString(shown()).split(u',');
  ASSERT_GE(opened.size(), 4);
  // The third column taken off, or the first moved to the end.
  QStringList removed = opened, moved = opened;
  // The expected orders are worked out on plain lists. From A, B, C, D taking off index 2 leaves
  // A, B, D, and moving index 0 to the end gives B, C, D, A.
  removed.removeAt(2);
  moved.move(0, moved.size() - 1);
  // Each case changes the columns in the open chooser, checks the grid while it is open, leaves it
  // in its own way and checks the grid again. All cases share one window, and each expects to
  // start from the opened order. The confirmed case keeps its change, so it has to stay the last
  // one.
  const struct {
    const char* name;
    std::function<void(TTreeViewToListManage*)> change;
    QStringList whileOpen;
    std::function<void(TTreeViewToListManage*)> leave;
    QStringList after;
  } cases[] = {
      {"removed, cancelled",
       [](TTreeViewToListManage* chooser) { EXPECT_TRUE(chooser->RemoveChosen(2)); }, removed,
       [](TTreeViewToListManage* chooser) { chooser->Cancel(); }, opened},
      {"removed, Escape",
       [](TTreeViewToListManage* chooser) { EXPECT_TRUE(chooser->RemoveChosen(2)); }, removed,
       [](TTreeViewToListManage* chooser) {
         chooser->show();
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(chooser, &escape);
       },
       opened},
      {"moved, cancelled",
       [&moved](TTreeViewToListManage* chooser) { chooser->MoveChosen(0, moved.size()); }, moved,
       [](TTreeViewToListManage* chooser) { chooser->Cancel(); }, opened},
      {"moved, confirmed",
       [&moved](TTreeViewToListManage* chooser) { chooser->MoveChosen(0, moved.size()); }, moved,
       [](TTreeViewToListManage* chooser) { chooser->Confirm(); }, moved},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The registered answer is the same in every case. What keeps or drops the new order is how
    // the case's leave function ends the chooser.
    dialogs.Expect(QStringLiteral("Kontrahenci - ustawienia kolumn"), TModalResult::Cancel,
                   [&](const TModalRequest& request) {
                     auto* chooser = dynamic_cast<TTreeViewToListManage*>(request.window);
                     ASSERT_NE(chooser, nullptr);
                     c.change(chooser);
                     EXPECT_EQ(shown(), c.whileOpen.join(u',').toStdString());
                     c.leave(chooser);
                   });
    grid->ShowColumnManager();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(shown(), c.after.join(u',').toStdString());
  }
  form->close();
  DeleteClosedWindows();
}

TEST_F(BrowseEndToEnd, EditingLocksSavesAndACancelUnlocksWhileAnotherSessionIsRefused) {
  OpenAdminLink();
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  ASSERT_NE(manager, nullptr);
  TDataBaseModelDst* model = manager->GetModel();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  ASSERT_GT(data->GetRowCount(), 3);
  TTableRowDstAbs* row = data->GetRow(0)->GetRow();
  // Editing works on the model's act row, so the test has to choose it first.
  model->SetActRow(row);
  const qint64 rowId = row->GetRowId();
  // The lock requests are counted from here. The saved edit and admin's refused try make 2, the
  // cancelled edit 3, admin's successful lock 4, and the edit refused at the end 5. A request
  // added anywhere in between changes the numbers below.
  const int locksBefore = Logged(QStringLiteral("select_and_lock"));

  // Enter edits: one lock, the window changes the city and saves.
  QString refusal;
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   ASSERT_NE(window->EditBuffer, nullptr);
                   TDataDstAbs* city = window->EditBuffer->GetValueByName(QStringLiteral("city"));
                   ASSERT_NE(city, nullptr);
                   city->SetText(QStringLiteral("Sopot E2E"));
                   // Admin tries while the edit window is open, the time in which demo must hold
                   // the lock. The message is copied out because the answer is gone when the
                   // callback returns.
                   std::unique_ptr<TExtDataAnswer> refused = AdminLocks(rowId);
                   EXPECT_FALSE(refused->success);
                   refusal = refused->msg;
                 });
  Word enter = 13;
  EXPECT_TRUE(form->DispatchKey(enter, 0));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(refusal.contains(QStringLiteral("demo"))) << refusal.toStdString();
  // The server's log holds both sessions' requests: demo's lock and admin's refused one.
  EXPECT_EQ(Logged(QStringLiteral("select_and_lock")), locksBefore + 2);
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), 1);
  EXPECT_EQ(Logged(QStringLiteral("Sopot E2E")), 1) << "the update carries the new city";
  EXPECT_EQ(City(model->GetActRow()), QStringLiteral("Sopot E2E"));
  // The row is read into a new table, since the grid's own row would show the new city even if the
  // server had not stored it.
  std::unique_ptr<TTableDst> reread = TTableFactory::CreateTableWhere(
      QStringLiteral("id=") + QString::number(rowId), false, Contractors);
  ASSERT_EQ(reread->Count(), 1);
  EXPECT_EQ(City(reread->FindRowById(rowId)), QStringLiteral("Sopot E2E"));
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 0) << "a saved edit sends no unlock";

  // A cancelled edit sends exactly one unlock; then the other session may lock the row.
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Cancel);
  // Set again because DispatchKey may have changed the variable in the first edit.
  enter = 13;
  form->DispatchKey(enter, 0);
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 1);
  // The success proves that the cancel released the row. It also leaves admin holding it, which is
  // the state the last part of the test starts from.
  std::unique_ptr<TExtDataAnswer> taken = AdminLocks(rowId);
  EXPECT_TRUE(taken->success) << taken->msg.toStdString();

  // Now the lock is refused: the server's words naming who holds the row, as information (no
  // fault to report), no window and nothing more sent.
  const int locks = Logged(QStringLiteral("select_and_lock"));
  EXPECT_EQ(locks, locksBefore + 4);
  dialogs.Expect(QStringLiteral("Pozycja jest zablokowana przez użytkownika admin"),
                 TModalResult::Ok);
  enter = 13;
  form->DispatchKey(enter, 0);
  EXPECT_TRUE(dialogs.AllAnswered());
  // Calling last() on an empty list is not allowed, so the test stops here if no dialog was seen.
  ASSERT_FALSE(dialogs.Seen().isEmpty());
  EXPECT_EQ(dialogs.Seen().last().caption, QStringLiteral("Informacja"));
  EXPECT_EQ(Logged(QStringLiteral("select_and_lock")), locks + 1);
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 1);
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), 1);
}

TEST_F(BrowseEndToEnd, ANewRowIsInsertedAndShownAndAPreviewLocksNothing) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  const int rows = manager->GetGrid()->GetGridData()->GetRowCount();
  int changes = 0;
  // An added row (kind 0) counts 1 and anything else 100. The expected 1 therefore means exactly
  // one message of the right kind: two additions would give 2, and an addition with one other
  // change 101.
  struct TCounter : TRowDataChangeListener {
    int* count;
    explicit TCounter(int* c) : count(c) {}
    void RowChanged(TOptionManagerAbs*, int kind) override { *count += kind == 0 ? 1 : 100; }
  } counter(&changes);
  manager->AddRowChangeLabelListener(&counter);
  dialogs.Expect(
      QStringLiteral("Dodanie pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->EditBuffer->NewRow);
        window->EditBuffer->GetValueByName(QStringLiteral("code"))->SetText(QStringLiteral("NOWY"));
        window->EditBuffer->GetValueByName(QStringLiteral("name"))
            ->SetText(QStringLiteral("Nowy kontrahent"));
      });
  EXPECT_TRUE(manager->AddRow());
  EXPECT_EQ(Logged(QStringLiteral("\"insert\"")), 1);
  EXPECT_EQ(changes, 1) << "told once, as an added row";
  ASSERT_NE(manager->GetModel()->GetActRow(), nullptr);
  // The new row has become the act row, which the preview further down relies on, as it shows
  // whatever row is current.
  EXPECT_EQ(manager->GetModel()->GetActRow()->GetValueByName(QStringLiteral("name"))->GetString(),
            QStringLiteral("Nowy kontrahent"));
  EXPECT_EQ(ServerRows(QStringLiteral("code='NOWY'")), 1);
  // The table holds it; which grid lines show it is the row filters' (the filtering library's).
  const qint64 added = manager->GetModel()->GetActRow()->GetRowId();
  EXPECT_NE(manager->GetModel()->GetTable()->FindRowById(added), nullptr);
  EXPECT_GE(manager->GetGrid()->GetGridData()->GetRowCount(), rows);

  const int locks = Logged(QStringLiteral("select_and_lock"));
  dialogs.Expect(QStringLiteral("Podgląd pozycji"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   EXPECT_TRUE(window->EditBuffer->ReadOnly);
                 });
  manager->PreviewRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("select_and_lock")), locks);
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 0);
  // The counter was made after the form and is destroyed before it, so the manager must let go of
  // it here or keep a pointer to a dead object.
  manager->RemoveListener(&counter);
}

TEST_F(BrowseEndToEnd, ALockedRowIsRefusedBeforeAnyRequest) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TTableRowDstAbs* row = manager->GetGrid()->GetGridData()->GetRow(0)->GetRow();
  manager->GetModel()->SetActRow(row);
  // The mark is set on the client's row object only and the server is not told. The refusal must
  // therefore come from the manager itself, which the unchanged number of lock requests confirms.
  row->SetLocked(true);
  const int locks = Logged(QStringLiteral("select_and_lock"));
  dialogs.Expect(QStringLiteral("Modyfikacja pozycji nie jest możliwa gdyż jest zablokowana.."
                                "<br>Odblokuj dokument aby go edytować."),
                 TModalResult::Ok);
  EXPECT_FALSE(manager->EditRow());
  EXPECT_EQ(Logged(QStringLiteral("select_and_lock")), locks);
  // A read-only manager refuses silently.
  row->SetLocked(false);
  manager->SetReadOnly(true);
  EXPECT_FALSE(manager->EditRow());
  EXPECT_FALSE(manager->AddRow());
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(BrowseEndToEnd, ShowRowActionsResolveTheirTargetsAndPreviewTheRow) {
  std::unique_ptr<TBrowseAction> browse = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = browse->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  manager->GetModel()->SetActRow(manager->GetGrid()->GetGridData()->GetRow(0)->GetRow());
  const qint64 target = Company + 3;
  // The definitions are texts that have to become ids. 8589934592003.9 gives 8589934592003, an
  // empty row definition gives 0, and an option definition that is empty or 0 gives way to the
  // action's own id_sys_option, here 1001.
  const struct {
    const char* name;
    const char* rowDefinition;
    const char* optionDefinition;
    qint64 rowId, optionId;
  } cases[] = {
      {"plain ids", "8589934592003", "1001", target, Contractors},
      {"a fraction is cut", "8589934592003.9", "", target, Contractors},
      {"no row definition", "", "1001", 0, Contractors},
      {"an option of 0 falls back", "8589934592003", "0", target, Contractors},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The action row is made before the performer that keeps a pointer to it, so it is also
    // destroyed after it.
    TSysActionDst action;
    action.SetRowId(9001);
    action.SetChildString(QStringLiteral("id_sys_option"), QStringLiteral("1001"));
    action.SetChildString(QStringLiteral("row_definition"), QString::fromUtf8(c.rowDefinition));
    action.SetChildString(QStringLiteral("option_definition"),
                          QString::fromUtf8(c.optionDefinition));
    TShowRowAction show;
    show.SetSysAction(&action);
    show.SetOptionManager(manager);
    EXPECT_EQ(show.GetRowId(), c.rowId);
    EXPECT_EQ(show.GetOptionId(), c.optionId);
    // A row id of 0 opens no window, so no answer is registered for it. Execute still reports
    // success in that case.
    if (c.rowId != 0) {
      dialogs.Expect(QStringLiteral("Podgląd pozycji"), TModalResult::Cancel,
                     [&](const TModalRequest& request) {
                       auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                       ASSERT_NE(window, nullptr);
                       EXPECT_EQ(window->EditBuffer->GetRowId(), target);
                       EXPECT_TRUE(window->EditBuffer->ReadOnly);
                     });
    }
    EXPECT_TRUE(show.Execute());
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  // A definition that is no number stops the action with the conversion's error.
  TSysActionDst broken;
  broken.SetRowId(9002);
  broken.SetChildString(QStringLiteral("row_definition"), QStringLiteral("abc"));
  TShowRowAction show;
  show.SetSysAction(&broken);
  show.SetOptionManager(manager);
  // The text is converted when the id is asked for, not when the action row is set, so the error
  // appears only at this call.
  EXPECT_ANY_THROW(show.GetRowId());
}

TEST_F(BrowseEndToEnd, TheServersShowRowInstructionPreviewsTheRowInAWindowOfItsOwn) {
  TOptionRowWindows rowWindows;
  // The instruction opens its window through this service, which has to be installed before
  // Execute is called. It is declared first in the test and so outlives the actions.
  standIns.Install<IRowWindows>(&rowWindows);
  const qint64 target = Company + 3;
  auto actions = PMake<TViewerActions>();
  // The instruction is parsed straight from text in the form a server's answer has. The id goes in
  // as a number: for Company + 3 the text holds "id_row":8589934592003.
  TJsonParser::Parse(QStringLiteral(R"({"show_row":[{"id_option":1001,"id_row":%1}]})").arg(target),
                     actions.get());
  dialogs.Expect(QStringLiteral("Podgląd pozycji"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   EXPECT_EQ(window->EditBuffer->GetRowId(), target);
                   EXPECT_TRUE(window->EditBuffer->ReadOnly);
                 });
  actions->Execute();
  EXPECT_TRUE(dialogs.AllAnswered());
  // A row the option does not hold opens nothing and asks nothing.
  auto none = PMake<TViewerActions>();
  // No answer is registered for the id 0, since no window may come up for it.
  TJsonParser::Parse(QStringLiteral(R"({"show_row":[{"id_option":1001,"id_row":0}]})"), none.get());
  none->Execute();
}

TEST_F(BrowseEndToEnd, RecordActionsAddToTheirOptionAndEditTheCurrentRowsRecord) {
  std::unique_ptr<TBrowseAction> browse = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = browse->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TTableRowDstAbs* act = manager->GetGrid()->GetGridData()->GetRow(0)->GetRow();
  manager->GetModel()->SetActRow(act);

  // A row command adds a record with the current row as its source, then reads that row again.
  TSysActionDst insert;
  insert.SetRowId(9003);
  insert.SetChildString(QStringLiteral("id_sys_option"), QStringLiteral("1001"));
  insert.SetChildString(QStringLiteral("id_sys_const_list-command_type"), QStringLiteral("47"));
  TInsertToOptionAction adding;
  adding.SetSysAction(&insert);
  adding.SetOptionManager(manager);
  const QString actId = QString::number(act->GetRowId());
  // Reading the source row again is measured by the text "id=" with its id in the log. The count
  // is taken before the command, because earlier steps may have asked for the same row.
  const int rereads = Logged(QStringLiteral("id=") + actId);
  dialogs.Expect(QStringLiteral("Dodanie pozycji"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   window->EditBuffer->GetValueByName(QStringLiteral("code"))
                       ->SetText(QStringLiteral("ZRODLO"));
                   window->EditBuffer->GetValueByName(QStringLiteral("name"))
                       ->SetText(QStringLiteral("Z wiersza źródłowego"));
                 });
  EXPECT_TRUE(adding.Execute());
  EXPECT_EQ(Logged(QStringLiteral("\"insert\"")), 1);
  EXPECT_EQ(Logged(QStringLiteral("id=") + actId), rereads + 1) << "the source row read again";

  // Without a current row a row command adds nothing.
  manager->GetModel()->SetActRow(nullptr);
  TInsertToOptionAction idle;
  idle.SetSysAction(&insert);
  idle.SetOptionManager(manager);
  EXPECT_TRUE(idle.Execute());
  EXPECT_EQ(Logged(QStringLiteral("\"insert\"")), 1);

  // The child-row edit opens the current row's record and reads the row again afterwards.
  manager->GetModel()->SetActRow(act);
  TSysActionDst child;
  child.SetRowId(9004);
  child.SetChildString(QStringLiteral("id_sys_option"), QStringLiteral("1001"));
  TChildRowEditAction editing;
  editing.SetSysAction(&child);
  editing.SetOptionManager(manager);
  const int before = Logged(QStringLiteral("id=") + actId);
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Cancel);
  EXPECT_TRUE(editing.Execute());
  EXPECT_TRUE(dialogs.AllAnswered());
  // At least two requests name the row: one locks it for the window, the other reads it after the
  // window is closed. The window is cancelled, so its lock has to be released by an unlock.
  EXPECT_GE(Logged(QStringLiteral("id=") + actId), before + 2) << "locked, then read again";
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 1) << "the lock taken for the window goes";
}

TEST_F(BrowseEndToEnd, ActionRowsMakeTheirRegisteredClasses) {
  // Only the key 22 must give a TBrowseAction; the others must give some other performer. An
  // unknown key has to throw, so that a wrong action row is noticed and not passed over in
  // silence.
  const struct {
    const char* key;
    bool browse;
  } cases[] = {{"22", true},   {"23", false},  {"439", false}, {"440", false},
               {"218", false}, {"221", false}, {"264", false}};
  for (const auto& c : cases) {
    TSysActionDst action;
    action.SetRowId(9010);
    action.SetChildString(QStringLiteral("id_sys_const_item-action_type"),
                          QString::fromUtf8(c.key));
    // The runner hands out a plain pointer that the caller has to free, so it goes into a
    // unique_ptr at once. The performer points back to the action row, which was declared earlier
    // and outlives it.
    std::unique_ptr<TActionPerformAbs> made(runner.CreateActionPerformer(&action));
    ASSERT_NE(made, nullptr) << c.key;
    EXPECT_EQ(dynamic_cast<TBrowseAction*>(made.get()) != nullptr, c.browse) << c.key;
    EXPECT_EQ(made->GetSysAction(), &action);
  }
  TSysActionDst unknown;
  unknown.SetChildString(QStringLiteral("id_sys_const_item-action_type"), QStringLiteral("9999"));
  EXPECT_ANY_THROW(runner.CreateActionPerformer(&unknown));
}

// A search filter that keeps every row but those of one city.
class TCityFilters : public IModelFilterFactory {
public:
  class TCityFilter : public TModelFilterAbs {
  public:
    bool RowPasses(TTableRowDstAbs* row) override {
      return row->GetValueByName(QStringLiteral("city"))->GetString() != QStringLiteral("Gdynia");
    }
    QString GetDescription() override { return QStringLiteral("Miejscowość: nie Gdynia"); }
  };
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override {
    if (kind == TModelFilterKind::fkSearch) return std::make_unique<TCityFilter>();
    return IModelFilterFactory::CreateFilter(kind, optionManager);
  }
};

TEST_F(BrowseEndToEnd, ASavedRowThatLeftTheFiltersIsOfferedForEditingAgain) {
  TCityFilters filters;
  // Installed before the form is made, so the factory is in place whenever the manager asks for
  // its filters.
  standIns.Install<IModelFilterFactory>(&filters);
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  manager->GetModel()->SetActRow(data->GetRow(0)->GetRow());
  // Makes the callback for an edit window. The city is copied into the callback, which runs only
  // later, when the reference passed in here is no longer valid.
  auto setCity = [](const QString& city) {
    return [city](const TModalRequest& request) {
      auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
      ASSERT_NE(window, nullptr);
      window->EditBuffer->GetValueByName(QStringLiteral("city"))->SetText(city);
    };
  };
  // The answers are used in this order: the first edit saves Gdynia, which the filter drops; Yes
  // to the question opens the window again; the second edit saves Sopot, which passes, so no
  // further question comes. Both saves reach the server, hence two updates.
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok,
                 setCity(QStringLiteral("Gdynia")));
  dialogs.Expect(QStringLiteral("aktualny filtr: Miejscowość: nie Gdynia"), TModalResult::Yes);
  // The same buffer again: this time the row stays visible.
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok,
                 setCity(QStringLiteral("Sopot")));
  EXPECT_TRUE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), 2);
  EXPECT_EQ(City(manager->GetModel()->GetActRow()), QStringLiteral("Sopot"));
}

// A search filter of one real condition: the contractors not of one city.
class TNotInCityFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override {
    if (kind != TModelFilterKind::fkSearch || !Condition)
      return IModelFilterFactory::CreateFilter(kind, optionManager);
    auto filter = std::make_unique<TConditionHoldingFilter>();
    filter->SetCondition(Condition);
    return filter;
  }
  // Not owned. The test keeps the condition alive for as long as a filter may use it.
  TModelConditionAbs* Condition = nullptr;
};

TEST_F(BrowseEndToEnd, TheQuestionOnARowThatLeftTheFiltersNamesTheFieldItsValueAndTheCondition) {
  TSysOptionDst* option = descriptor->GetSysOption(Contractors);
  ASSERT_NE(option, nullptr);
  // The condition is made before the factory and the form and is therefore destroyed after them,
  // as they hold only a pointer to it.
  std::unique_ptr<TParamEqualValueCondition> notGdynia =
      TParamEqualValueCondition::CreateForField(option->FindOptionField(QStringLiteral("city")));
  ASSERT_NE(notGdynia, nullptr);
  notGdynia->SetComparison(4);
  notGdynia->SetValueText(QStringLiteral("Gdynia"));
  TNotInCityFilters filters;
  filters.Condition = notGdynia.get();
  standIns.Install<IModelFilterFactory>(&filters);
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  TTableRowDstAbs* row = nullptr;
  // Takes the first row with another city. Saving Gdynia is then a real change and the one that
  // makes the row fail the condition.
  for (int i = 0; i < data->GetRowCount() && !row; ++i)
    if (City(data->GetRow(i)->GetRow()) != QStringLiteral("Gdynia"))
      row = data->GetRow(i)->GetRow();
  ASSERT_NE(row, nullptr);
  manager->GetModel()->SetActRow(row);
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   window->EditBuffer->GetValueByName(QStringLiteral("city"))
                       ->SetText(QStringLiteral("Gdynia"));
                 });
  // The field's title, the row's value and the condition on the field.
  const QString expected = QStringLiteral(
                               "warunków wyszukiwania:<br><br>Miejscowość = Gdynia "
                               "(<i>aktualny filtr: ") +
                           notGdynia->GetDescription() +
                           QStringLiteral(
                               "</i>)<br><br><b>Czy chcesz ponownie poprawić tę "
                               "pozycję?</b>");
  QString asked;
  // No ends the editing after the first save. That save stands, so EditRow still returns true.
  dialogs.Expect(QStringLiteral("aktualny filtr"), TModalResult::No,
                 [&](const TModalRequest& request) { asked = request.text; });
  EXPECT_TRUE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  // Only the end of the message is compared, because its beginning is not what this test is about.
  // The description in it is taken from the condition itself, so the check below makes sure that
  // it is not empty and that the comparison says something.
  EXPECT_TRUE(asked.endsWith(expected)) << asked.toStdString();
  EXPECT_FALSE(notGdynia->GetDescription().isEmpty());
}

TEST_F(BrowseEndToEnd, APreviewShowsWhatAnotherUserSavedSinceTheGridWasRead) {
  OpenAdminLink();
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  TTableRowDstAbs* row = data->GetRow(0)->GetRow();
  manager->GetModel()->SetActRow(row);
  const qint64 id = row->GetRowId();
  // Admin saves another city; the grid still holds the one it read.
  QString json = row->GetJson();
  json.replace(QStringLiteral("\"city\":\"") + City(row) + u'"',
               QStringLiteral("\"city\":\"Władysławowo\""));
  auto updated = PMake<TExtDataAnswer>();
  otherLink->SendOrderAndWait(
      TUpdateRowOrder::CreateFor(QStringLiteral("{\"id\":") + QString::number(id) +
                                     QStringLiteral(",\"row\":") + json + u'}',
                                 Contractors),
      updated.get(), false);
  ASSERT_TRUE(updated->success) << updated->msg.toStdString();
  // The grid's row must still hold the old city here. Only then can the new one in the preview
  // come from a fresh read.
  ASSERT_NE(City(row), QStringLiteral("Władysławowo"));
  const int locks = Logged(QStringLiteral("select_and_lock"));
  QString shown;
  dialogs.Expect(QStringLiteral("Podgląd pozycji"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   shown = window->EditBuffer->GetValueByName(QStringLiteral("city"))->GetString();
                 });
  manager->PreviewRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(shown, QStringLiteral("Władysławowo"));
  EXPECT_EQ(Logged(QStringLiteral("select_and_lock")), locks) << "a preview locks nothing";
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 0);
}

TEST_F(BrowseEndToEnd, ARefusedUnlockOfACancelledEditIsShown) {
  OpenAdminLink();
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  TTableRowDstAbs* row = data->GetRow(0)->GetRow();
  manager->GetModel()->SetActRow(row);
  const qint64 id = row->GetRowId();
  // While the window is open the session's lock goes and admin takes the row.
  dialogs.Expect(
      QStringLiteral("Poprawa pozycji"), TModalResult::Cancel, [&](const TModalRequest&) {
        // The lock belongs to demo's session, so it is given up over the main link, past the
        // manager, which still counts on having it. Admin then takes the row, and the unlock that
        // the manager sends on cancel is refused.
        auto unlocked = PMake<TExtDataAnswer>();
        GetMainPortSender()->SendOrderAndWait(
            TUnlockOrder::CreateFor(row->GetKeyJson(), Contractors), unlocked.get(), false);
        ASSERT_TRUE(unlocked->success) << unlocked->msg.toStdString();
        ASSERT_TRUE(AdminLocks(id)->success);
      });
  dialogs.Expect(QStringLiteral("admin"), TModalResult::Ok);
  EXPECT_FALSE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered()) << "the refused unlock is shown";
  // One unlock is the callback's own and the other is the manager's, which the server refused.
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 2);
}

TEST_F(BrowseEndToEnd, ARequiredValueLeftUnchosenOpensNoWindowAndAddsNothing) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  // "Kraj" must be chosen before the window shows; a text field cannot be chosen.
  TDataDefinition* country = manager->GetFieldDefinitions()->FindByName(QStringLiteral("country"));
  ASSERT_NE(country, nullptr);
  country->DefinitionField = true;
  country->Required = true;
  dialogs.Expect(QStringLiteral("Nieznana domena domena pola dla formy słownikowej"),
                 TModalResult::Ok);
  EXPECT_FALSE(manager->AddRow());
  EXPECT_TRUE(dialogs.AllAnswered()) << "no edit window after the refusal";
  // A refused add must leave neither a window nor a buffer behind in the manager.
  EXPECT_EQ(manager->GetEditWindow(), nullptr);
  EXPECT_EQ(manager->GetEditBufferNow(), nullptr);
  EXPECT_EQ(Logged(QStringLiteral("\"insert\"")), 0);
}

TEST_F(BrowseEndToEnd, TheDesignedEditFormGivesTheWindowItsTitleSubTitleAndButtons) {
  // The form's row is changed in the client's descriptor before the browse is made. The title is a
  // template: the part between the marks is replaced by the act row's code, so a row with the code
  // NORD gets the subtitle NORD.
  auto* formRow = dynamic_cast<TSysFormEditDst*>(descriptor->GetSysFormEdit(1001));
  ASSERT_NE(formRow, nullptr);
  formRow->SetChildString(QStringLiteral("edit_row_title"), QStringLiteral("<?$actrow.code?>"));
  formRow->SetChildString(QStringLiteral("cancel_button_caption"), QStringLiteral("Zamknij"));
  formRow->SetChildString(QStringLiteral("confirm_button_caption"), QStringLiteral("Zatwierdź"));
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TTableRowDstAbs* row = manager->GetGrid()->GetGridData()->GetRow(0)->GetRow();
  manager->GetModel()->SetActRow(row);
  const QString code = row->GetValueByName(QStringLiteral("code"))->GetString();
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   EXPECT_EQ(window->GetTitle(), QStringLiteral("Kontrahent"))
                       << "the form's title, not the option's";
                   EXPECT_EQ(window->GetSubTitle(), code);
                   EXPECT_EQ(window->CancelButton()->Caption(), QStringLiteral("Zamknij"));
                   EXPECT_EQ(window->ConfirmButton()->Caption(), QStringLiteral("Zatwierdź"));
                 });
  EXPECT_FALSE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
}

// Rows made from a source row: the defaults name the source ("$actrow") and the master's
// current row ("$parentrow"), and the resolver's linked values are written.
class TLinkedCity : public TFilterResolverAbs {
public:
  TJsonValue* GetFiltersJson() override { return nullptr; }
  TJsonValue* GetGroupingJson() override { return nullptr; }
  TJsonValue* GetFilterConditionRow() override { return nullptr; }
  QString GetGrainTypeText() override { return QString(); }
  void WriteLinkedData(TDataEditMap* values) override {
    if (TDataDstAbs* city = values->FindByName(QStringLiteral("city")))
      city->SetText(QStringLiteral("Puck"));
  }
};

// Answers the text variables from the managers themselves: the act row comes from the manager's
// model and the master from its master manager. Anything that is not a manager, or has no model or
// no master, gives null.
class TMasterWindows : public ITextVariableWindows {
public:
  TTableRowDstAbs* ActRowOf(TPObject* optionManager) override {
    auto* manager = dynamic_cast<TOptionManagerAbs*>(optionManager);
    return manager && manager->GetModel() ? manager->GetModel()->GetActRow() : nullptr;
  }
  TPObject* MasterOf(TPObject* optionManager) override {
    auto* manager = dynamic_cast<TOptionManagerAbs*>(optionManager);
    return manager ? manager->GetMasterManager() : nullptr;
  }
};

TEST_F(BrowseEndToEnd, ARowAddedFromASourceRowTakesItsDefaultsFromTheSourceAndTheMaster) {
  TMasterWindows windows;
  standIns.Install<ITextVariableWindows>(&windows);
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  // A second browse of the same contractors plays the master. Its row 1 is made current while the
  // source is row 0, so a mix-up of the two would show in the texts.
  std::unique_ptr<TBrowseAction> masterAction = Action(1001);
  std::unique_ptr<TBasicBrowseForm> masterForm = masterAction->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(masterForm);
  TOptionManager* manager = form->Manager();
  TOptionManager* master = masterForm->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_GT(data->GetRowCount(), 1);
  TTableRowDstAbs* source = data->GetRow(0)->GetRow();
  TTableRowDstAbs* masterRow = master->GetGrid()->GetGridData()->GetRow(1)->GetRow();
  master->GetModel()->SetActRow(masterRow);
  manager->SetMasterManager(master);
  manager->SetFilterResolver(std::make_unique<TLinkedCity>());
  TDataDefinitionList* definitions = manager->GetFieldDefinitions();
  // The variables are replaced when the new row is made: a source named X gives "Oddział X", and a
  // master row with the code Y gives "Centrala: Y".
  definitions->FindByName(QStringLiteral("name"))->DefaultText =
      QStringLiteral("Oddział <?$actrow.name?>");
  definitions->FindByName(QStringLiteral("notes"))->DefaultText =
      QStringLiteral("Centrala: <?$parentrow.code?>");
  // Copied out of the window, since the edit buffer does not outlast the cancelled add.
  QString name, notes, city;
  dialogs.Expect(QStringLiteral("Dodanie pozycji"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   name = window->EditBuffer->GetValueByName(QStringLiteral("name"))->GetString();
                   notes = window->EditBuffer->GetValueByName(QStringLiteral("notes"))->GetString();
                   city = window->EditBuffer->GetValueByName(QStringLiteral("city"))->GetString();
                 });
  EXPECT_FALSE(manager->AddRowWithSource(source));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(name, QStringLiteral("Oddział ") +
                      source->GetValueByName(QStringLiteral("name"))->GetString());
  EXPECT_EQ(notes, QStringLiteral("Centrala: ") +
                       masterRow->GetValueByName(QStringLiteral("code"))->GetString());
  EXPECT_EQ(city, QStringLiteral("Puck"));
  // The master's form was made after this one and is destroyed first. The pointer to its manager
  // is cleared here so that it does not outlive that manager.
  manager->SetMasterManager(nullptr);
}

TEST_F(BrowseEndToEnd, ARowAnotherUserDeletedIsReportedAndOpensNoWindow) {
  OpenAdminLink();
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  // The grid still shows this row after admin has deleted it, so the edit starts from a row that
  // only the client believes in.
  TTableRowDstAbs* row = Unreferred(data);
  ASSERT_NE(row, nullptr);
  manager->GetModel()->SetActRow(row);
  auto deleted = PMake<TExtDataAnswer>();
  otherLink->SendOrderAndWait(
      TDeleteRowOrder::CreateFor(
          QStringLiteral("{\"id\":") + QString::number(row->GetRowId()) + u'}', Contractors),
      deleted.get(), false);
  ASSERT_TRUE(deleted->success) << deleted->msg.toStdString();
  dialogs.Expect(QStringLiteral("Pozycja została skasowana przez innego użytkownika."),
                 TModalResult::Ok);
  EXPECT_FALSE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered()) << "no edit window after the message";
  // The lock request found no row, so there is nothing to release.
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 0);
}

// Counts what a manager tells its row-change listeners.
struct TChangeCounter : TRowDataChangeListener {
  void RowChanged(TOptionManagerAbs*, int) override { ++changes; }
  int changes = 0;
};

TEST_F(BrowseEndToEnd, AnEditWhoseActRowMovedSavesNothingAndUnlocksTheRowItLocked) {
  OpenAdminLink();
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  ASSERT_GT(data->GetRowCount(), 1);
  TTableRowDstAbs* row = data->GetRow(0)->GetRow();
  const qint64 id = row->GetRowId();
  const qint64 otherId = data->GetRow(1)->GetRow()->GetRowId();
  const QString city = City(row);
  manager->GetModel()->SetActRow(row);
  TChangeCounter counter;
  manager->AddRowChangeLabelListener(&counter);
  const int updates = Logged(QStringLiteral("\"update\""));
  // While the window is open the act row comes to stand for another record: saving now would
  // write the edited values over that one.
  dialogs.Expect(
      QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        // A new city is typed before the act row is changed, so there is a value that a wrong save
        // would carry over.
        window->EditBuffer->GetValueByName(QStringLiteral("city"))->SetText(QStringLiteral("Hel"));
        // Only the id of the row object is changed. It gets the id of a real second record, so a
        // save that trusted the act row would find something to overwrite. The manager has to
        // notice that this is no longer the row it locked.
        manager->GetModel()->GetActRow()->SetRowId(otherId);
      });
  dialogs.Expect(QStringLiteral("(DUBEL). Zmiany nie zostaną zapisane."), TModalResult::Ok);
  EXPECT_FALSE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), updates) << "nothing written";
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 1);
  EXPECT_EQ(counter.changes, 0);
  EXPECT_EQ(manager->GetEditBufferNow(), nullptr);
  // The one unlock was of the row locked: another user may lock it now, and it is unchanged.
  EXPECT_TRUE(AdminLocks(id)->success) << "the remembered row stayed locked";
  std::unique_ptr<TTableDst> reread = TTableFactory::CreateTableWhere(
      QStringLiteral("id=") + QString::number(id), false, Contractors);
  ASSERT_NE(reread->FindRowById(id), nullptr);
  EXPECT_EQ(City(reread->FindRowById(id)), city);
  manager->RemoveListener(&counter);
}

TEST_F(BrowseEndToEnd, AFailedSaveIsReportedAndEndsLikeACancel) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  TTableRowDstAbs* row = Unreferred(data);
  ASSERT_NE(row, nullptr);
  const qint64 id = row->GetRowId();
  manager->GetModel()->SetActRow(row);
  TChangeCounter counter;
  manager->AddRowChangeLabelListener(&counter);
  const int updates = Logged(QStringLiteral("\"update\""));
  // The row goes on the server while the window is open, so the update is answered with a
  // failure.
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest&) {
    auto deleted = PMake<TExtDataAnswer>();
    GetMainPortSender()->SendOrderAndWait(
        TDeleteRowOrder::CreateFor(QStringLiteral("{\"id\":") + QString::number(id) + u'}',
                                   Contractors),
        deleted.get(), false);
    ASSERT_TRUE(deleted->success) << deleted->msg.toStdString();
  });
  dialogs.Expect(QStringLiteral("nie istnieje"), TModalResult::Ok);
  EXPECT_FALSE(manager->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered()) << "the failure shown, and no other window";
  // The update was sent and answered with a failure. After that the edit ends like a cancelled
  // one: one unlock, no message to the listeners, and neither buffer nor window left.
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), updates + 1);
  EXPECT_EQ(Logged(QStringLiteral("\"unlock\"")), 1);
  EXPECT_EQ(counter.changes, 0) << "a failed save tells no change";
  EXPECT_EQ(manager->GetEditBufferNow(), nullptr);
  EXPECT_EQ(manager->GetEditWindow(), nullptr);
  manager->RemoveListener(&counter);
}

// A contractor's name identifies it: group edit writes the plain fields only.
TEST_F(BrowseEndToEnd, GroupEditWritesThePlainFieldsOfTheMarkedRowsOnly) {
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  ASSERT_GT(data->GetRowCount(), 2);
  // Two rows with an unmarked one between them, so the marked rows are not simply the first ones
  // in the grid.
  QList<IGridRow*> marked{data->GetRow(0), data->GetRow(2)};
  manager->GetGridLink()->SelectRows(marked);
  QStringList names;
  // The names are noted before the edit. The window sets a common name as well, and reading the
  // rows again must show that each kept its own.
  for (IGridRow* line : marked)
    names << line->GetRow()->GetValueByName(QStringLiteral("name"))->GetString();
  dialogs.Expect(
      QStringLiteral("Grupowa poprawa pozycji"), TModalResult::Ok,
      [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        window->EditBuffer->GetValueByName(QStringLiteral("city"))->SetText(QStringLiteral("Reda"));
        window->EditBuffer->GetValueByName(QStringLiteral("name"))
            ->SetText(QStringLiteral("Jedna nazwa"));
      });
  manager->GroupEditRows();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), 2);
  for (int i = 0; i < marked.size(); ++i) {
    SCOPED_TRACE(i);
    const qint64 id = marked[i]->GetRow()->GetRowId();
    std::unique_ptr<TTableDst> reread = TTableFactory::CreateTableWhere(
        QStringLiteral("id=") + QString::number(id), false, Contractors);
    ASSERT_NE(reread->FindRowById(id), nullptr);
    EXPECT_EQ(City(reread->FindRowById(id)), QStringLiteral("Reda"));
    EXPECT_EQ(reread->FindRowById(id)->GetValueByName(QStringLiteral("name"))->GetString(),
              names[i]);
  }
}

// Group edit of three marked rows while admin holds some of them: every row is tried, only the
// first failure is shown, the final message counts them all, and the free rows are written.
struct GroupEditCase {
  const char* name;
  QList<int> heldByAdmin;
  const char* unsaved;
};

class GroupEditEndToEnd : public BrowseEndToEnd,
                          public ::testing::WithParamInterface<GroupEditCase> {};

TEST_P(GroupEditEndToEnd, WritesTheFreeRowsAndReportsThoseAnotherUserHolds) {
  const GroupEditCase& c = GetParam();
  OpenAdminLink();
  std::unique_ptr<TBrowseAction> action = Action(1001);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  ASSERT_TRUE(form);
  TOptionManager* manager = form->Manager();
  TGridData* data = manager->GetGrid()->GetGridData();
  ASSERT_NE(data, nullptr);
  ASSERT_GT(data->GetRowCount(), 3);
  QList<IGridRow*> marked{data->GetRow(0), data->GetRow(1), data->GetRow(2)};
  manager->GetGridLink()->SelectRows(marked);
  // Admin takes the locks before the group edit starts, and they stay for the whole test.
  for (int held : c.heldByAdmin)
    ASSERT_TRUE(AdminLocks(data->GetRow(held)->GetRow()->GetRowId())->success);
  const int updates = Logged(QStringLiteral("\"update\""));

  dialogs.Expect(QStringLiteral("Grupowa poprawa pozycji"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   TDataDstAbs* city = window->EditBuffer->GetValueByName(QStringLiteral("city"));
                   ASSERT_NE(city, nullptr);
                   city->SetText(QStringLiteral("Hel"));
                 });
  // Registered once even when two rows are held. With rows 0 and 2 held the refusal of row 0 is
  // shown, that of row 2 goes only into the count, and the second dialog says "Nie zapisano 2
  // pozycje."
  dialogs.Expect(QStringLiteral("admin"), TModalResult::Ok);
  dialogs.Expect(QString::fromUtf8(c.unsaved), TModalResult::Ok);
  manager->GroupEditRows();
  EXPECT_TRUE(dialogs.AllAnswered()) << "one failure shown, the others only counted";
  // An update goes out for each of the three rows, held or not; it is the server that refuses the
  // held ones.
  EXPECT_EQ(Logged(QStringLiteral("\"update\"")), updates + 3) << "every row still tried";
  for (int i = 0; i < marked.size(); ++i) {
    SCOPED_TRACE(i);
    const qint64 id = marked[i]->GetRow()->GetRowId();
    std::unique_ptr<TTableDst> reread = TTableFactory::CreateTableWhere(
        QStringLiteral("id=") + QString::number(id), false, Contractors);
    ASSERT_NE(reread->FindRowById(id), nullptr);
    // Both sides are true or false together: a row has the new city exactly when admin did not
    // hold it. With rows 0 and 2 held only row 1 may read "Hel".
    EXPECT_EQ(City(reread->FindRowById(id)) == QStringLiteral("Hel"), !c.heldByAdmin.contains(i));
  }
}

INSTANTIATE_TEST_SUITE_P(HeldRows, GroupEditEndToEnd,
                         ::testing::Values(GroupEditCase{"OneHeld", {1}, "Nie zapisano 1 pozycję."},
                                           GroupEditCase{
                                               "TwoHeld", {0, 2}, "Nie zapisano 2 pozycje."}),
                         [](const ::testing::TestParamInfo<GroupEditCase>& info) {
                           // Google Test allows only letters, digits and underscores in these
                           // names, and each must be different.
                           return std::string(info.param.name);
                         });

TEST_F(BrowseEndToEnd,
       TowaryShowsGroupsAndGoodsSideBySideAndAnotherGroupShowsItsGoodsAfterTheDelay) {
  std::unique_ptr<TBrowseAction> action = Action(1003);
  action->OpenInWindow();
  QPointer<TBasicBrowseForm> form = action->OpenedWindow;
  ASSERT_TRUE(form);
  TLayoutBrowse* layout = form->BrowsePanel()->Layout();
  ASSERT_NE(layout, nullptr);
  TOptionManager* groups = LayoutManager(layout, QStringLiteral("grupy"));
  TOptionManager* goods = LayoutManager(layout, QStringLiteral("towary"));
  ASSERT_NE(groups, nullptr);
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(goods->GetMasterManager(), groups);
  EXPECT_EQ(layout->GetMainManager(), groups) << "the first option component leads the window";
  // Side by side: the goods' panel starts right of the groups' panel.
  ASSERT_TRUE(groups->GetComponent() && goods->GetComponent());
  // Both corners are taken in the window's coordinates, because the two components need not have
  // the same parent.
  const QPoint groupsAt = groups->GetComponent()->mapTo(form, QPoint(0, 0));
  const QPoint goodsAt = goods->GetComponent()->mapTo(form, QPoint(0, 0));
  // The groups' last pixel column is x plus width less 1. Groups at 0 with a width of 200 end at
  // 199, so the goods may begin at 200 at the earliest.
  EXPECT_GT(goodsAt.x(), groupsAt.x() + groups->GetComponent()->width() - 1);
  EXPECT_EQ(goodsAt.y(), groupsAt.y());

  // Choosing the herbs shows their two goods once the delay has passed.
  TTableDst* groupTable = groups->GetModel()->GetTable();
  ASSERT_NE(groupTable, nullptr);
  TTableRowDstAbs* herbs = groupTable->FindRowById(Company + 3);
  ASSERT_NE(herbs, nullptr);
  groups->GetModel()->SetActRow(herbs);
  // The goods follow after the delay with one new select; which rows pass is the master
  // condition's (the filtering library's, stood in here).
  const int selects = Logged(QStringLiteral("\"goods\""));
  EXPECT_EQ(goods->GetModel()->GetGridData(), nullptr) << "the detail waits for the delay";
  WaitUntilLogged(QStringLiteral("\"goods\""), selects + 1);
  EXPECT_EQ(Logged(QStringLiteral("\"goods\"")), selects + 1);
  ASSERT_NE(goods->GetModel()->GetGridData(), nullptr);
  EXPECT_EQ(goods->GetGrid()->GetGridData(), goods->GetModel()->GetGridData())
      << "the grid shows the detail's new rows";
  form->close();
  DeleteClosedWindows();
}

// A click on a goods row gives their grid the keyboard, and the keys pressed next are the
// goods', not those of the groups' tree that leads the window.
TEST_F(BrowseEndToEnd, AClickOnAGoodsRowHandsTheKeysToTheGoodsBesideTheGroupsTree) {
  std::unique_ptr<TBrowseAction> action = Action(1003);
  action->OpenInWindow();
  QPointer<TBasicBrowseForm> form = action->OpenedWindow;
  ASSERT_TRUE(form);
  form->show();
  // A widget can get the keyboard focus only in an active window, and no user activates this one.
  // The events are then run so that the activation takes effect.
  QApplication::setActiveWindow(form);
  QCoreApplication::processEvents();
  TLayoutBrowse* layout = form->BrowsePanel()->Layout();
  ASSERT_NE(layout, nullptr);
  TOptionManager* groups = LayoutManager(layout, QStringLiteral("grupy"));
  TOptionManager* goods = LayoutManager(layout, QStringLiteral("towary"));
  ASSERT_NE(groups, nullptr);
  ASSERT_NE(goods, nullptr);
  TTableRowDstAbs* herbs = groups->GetModel()->GetTable()->FindRowById(Company + 3);
  ASSERT_NE(herbs, nullptr);
  const int selects = Logged(QStringLiteral("\"goods\""));
  groups->GetModel()->SetActRow(herbs);
  WaitUntilLogged(QStringLiteral("\"goods\""), selects + 1);
  TGridMain* grid = goods->GetGrid()->MainGrid();
  // The select is logged before its answer reaches the grid.
  WaitUntil([&] { return grid->RowCount() >= 2; });
  ASSERT_GE(grid->RowCount(), 2);

  // Row 1 is the first row of goods, which the check of Row() after the click confirms. The
  // offsets move the point from the cell's corner well inside it.
  const TRect cell = grid->GetCellBounds(1, 1);
  const QPointF at(cell.Left + 5, cell.Top + 3);
  // Qt reports the buttons as they are after the event: the left one is down at the press and none
  // at the release. The events go to the viewport, which is where a scrolling widget gets its
  // mouse input.
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent click(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(grid->viewport(), &click);
  }
  QCoreApplication::processEvents();
  EXPECT_TRUE(grid->hasFocus());
  EXPECT_EQ(grid->Row(), 1);

  // Ctrl+R reads the goods again, and the groups not.
  const int goodsBefore = Logged(QStringLiteral("\"goods\""));
  // Both counts are needed. The goods must be read again, and the groups' count must stay the
  // same, which shows that the key did not go to the manager that leads the window.
  const int groupsBefore = Logged(QStringLiteral("\"goods_group\""));
  QKeyEvent refresh(QEvent::KeyPress, Qt::Key_R, Qt::ControlModifier, QString());
  // The key goes to the widget with the focus, as a real key press would. The window itself takes
  // it if nothing has the focus.
  QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : form,
                              &refresh);
  QCoreApplication::processEvents();
  EXPECT_EQ(Logged(QStringLiteral("\"goods_group\"")), groupsBefore);
  EXPECT_GT(Logged(QStringLiteral("\"goods\"")), goodsBefore);
  form->close();
  DeleteClosedWindows();
}

TEST_F(BrowseEndToEnd, TheCorrectedDocumentIsChosenInAOneFieldDialog) {
  constexpr qint64 Invoices = 1004;
  const qint64 invoice = Company + 1;
  // Checks the dialog and gives its one value, or nullptr for a wrong window, which callers
  // assert. It uses EXPECT because the ASSERT macros work only in functions that return nothing.
  auto chosenValue = [](const TModalRequest& request) -> TDataDstAbs* {
    auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(request.kind, QStringLiteral("TChooseForm"));
    if (!window || !window->EditBuffer) return nullptr;
    EXPECT_EQ(window->ConfirmButton()->Caption(), QStringLiteral("Koryguj"));
    return window->EditBuffer->GetValueByName(QStringLiteral("id_row_to_choose"));
  };
  // Cancelled: 0, also with an initial row.
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   TDataDstAbs* value = chosenValue(request);
                   ASSERT_NE(value, nullptr);
                   EXPECT_EQ(value->GetInt64(), invoice);
                 });
  // The initial row is shown in the dialog but does not count as a choice: a cancel gives 0 all
  // the same.
  EXPECT_EQ(ChooseCorrectedDocument(invoice, Invoices), 0);
  // Confirmed: the row chosen.
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Ok, [&](const TModalRequest& request) {
    TDataDstAbs* value = chosenValue(request);
    ASSERT_NE(value, nullptr);
    value->SetText(QString::number(invoice + 1));
  });
  EXPECT_EQ(ChooseCorrectedDocument(0, Invoices), invoice + 1);
  // Confirming without a document is refused by the required field.
  dialogs.Expect(QStringLiteral("Podaj dane"), TModalResult::Cancel,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   // Registered inside the callback because the error message comes up while the
                   // dialog is still open, during the Confirm on the next line. The refused
                   // confirm leaves ModalResult at 0, and the Cancel registered above then ends
                   // the dialog with the result 0.
                   dialogs.Expect(QStringLiteral("Błąd:<br><br>"), TModalResult::Ok);
                   window->Confirm();
                   EXPECT_EQ(window->ModalResult(), 0) << "the window stays open";
                 });
  EXPECT_EQ(ChooseCorrectedDocument(0, Invoices), 0);
}

}  // namespace
