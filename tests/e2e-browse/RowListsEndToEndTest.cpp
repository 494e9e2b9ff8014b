// After a real sign-in to the demo server as admin: sub-tables of a record. The tasks' grid sums
// the hours of each task's resources; a resource added in a task's window is written with the
// task as an array of rows without ids, and a task whose resources are all removed is written
// without them. A contractor's delivery address (row-count kind 5) is one row form inside the
// contractor's window, written with the contractor.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <functional>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "forms/ActionButtons.h"
#include "forms/FormEdit.h"
#include "foundation/Services.h"
#include "options/ActionMap.h"
#include "options/Browse.h"
#include "options/RowLists.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

// The cast comes before the shift because an int can't be shifted by 32 bits. The result is 2000 *
// 4294967296 = 8589934592000, so Company + 3 is the id 8589934592003.
constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 AdminUser = Company + 1;

// Fixture of the sub-table tests. A test makes a record current with OpenOn, queues the answers to
// the windows it expects and then calls EditRow, so the edits run inside the queued handlers while
// the window is open. Afterwards LastUpdate shows what was sent and Stored what the server kept.
class RowListsEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the sign-in below would still run on a half-built fixture.
    if (HasFatalFailure()) return;
    RegisterTableDomainClasses(domains);
    // Only the address is handed over; the object stays a member of the fixture.
    standIns.Install<IValueManagers>(&valueManagers);
    SignIn(QStringLiteral("admin"), QStringLiteral("admin"), AdminUser);
  }
  void TearDown() override {
    // The form has to go before the base class tears down. Left to the member's destructor it
    // would outlive that teardown, as the fixture itself is destroyed only afterwards.
    form.reset();
    ProgramServicesEndToEnd::TearDown();
  }

  // The browse of the option's action with the row of that id current.
  TOptionManager* OpenOn(qint64 actionId, qint64 rowId) {
    // The previous browse is destroyed first, so a manager returned by an earlier call must not be
    // used after this one. A missing action, form or row gives nullptr, which callers assert on at
    // once.
    form.reset();
    std::unique_ptr<TBrowseAction> browse = BrowseAction(actionId);
    if (!browse) return nullptr;
    form = browse->CreateLookupForm(0, nullptr);
    if (!form) return nullptr;
    TOptionManager* manager = form->Manager();
    TTableRowDstAbs* row = manager->GetModel()->GetTable()->FindRowById(rowId);
    if (!row) return nullptr;
    // EditRow takes no row argument, and the grid tests look their line up through GetActRow, so
    // the current row must be set here.
    manager->GetModel()->SetActRow(row);
    return manager;
  }
  // The stored text of the column of the option's row, read from the server.
  static QString Stored(qint64 optionId, qint64 rowId, const QString& field) {
    // A table of its own is built for the one id, for example "id=8589934592001", so the answer
    // doesn't come from the rows the open browse already holds.
    std::unique_ptr<TTableDst> table = TTableFactory::CreateTableWhere(
        QStringLiteral("id=") + QString::number(rowId), false, optionId);
    TTableRowDstAbs* row = table ? table->FindRowById(rowId) : nullptr;
    TDataDstAbs* value = row ? row->FindValue(field) : nullptr;
    // A missing table, row or column gives an empty string instead of a failure. The table is
    // freed on return, so the value leaves as text and not as a pointer.
    return value ? value->GetJson() : QString();
  }
  // The last update request the server logged.
  QString LastUpdate() const {
    // The log is read afresh on each call, so call this only after the edit whose request is
    // wanted. An unreadable log gives an empty string.
    QFile log(session.LogPath());
    if (!log.open(QIODevice::ReadOnly)) return QString();
    QString last;
    for (const QByteArray& line : log.readAll().split('\n')) {
      const QString text = QString::fromUtf8(line);
      // Both marks must be on the same line. The loop doesn't stop at a match, since a later one
      // replaces it and the last is wanted.
      if (text.contains(QStringLiteral(" Q: ")) && text.contains(QStringLiteral("\"update\"")))
        last = text;
    }
    return last;
  }

  TOptionValueManagers valueManagers;
  // Owns the browse behind the manager that OpenOn returns. Declared after valueManagers, it would
  // also be destroyed before it.
  std::unique_ptr<TBasicBrowseForm> form;
};

TEST_F(RowListsEndToEnd, TheTasksGridSumsEachTasksHours) {
  TOptionManager* tasks = OpenOn(1008, Company + 3);
  ASSERT_NE(tasks, nullptr);
  TGridData* grid = dynamic_cast<TGridData*>(tasks->GetModel()->GetGridData());
  ASSERT_NE(grid, nullptr);
  QStringList names;
  for (int i = 0; i < grid->GetColumnList()->GetCount(); ++i)
    names << grid->GetColumnList()->GetColumn(i)->Name;
  // Puts the names of all columns into the failure message, which helps when the sum column below
  // isn't found.
  SCOPED_TRACE(names.join(u' ').toStdString());
  IGridColumn* sum = grid->GetColumnList()->FindByName(QStringLiteral("_sum_resources.hours"));
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(sum->ColumnType, 3);
  IGridRow* line = grid->FindGridRow(tasks->GetModel()->GetActRow());
  ASSERT_NE(line, nullptr);
  TDataDstAbs* hours = line->GetValueForColumn(sum);
  ASSERT_NE(hours, nullptr);
  // Exact comparison works here because 8.0 has an exact binary form.
  EXPECT_EQ(hours->GetAsFloat(), 8.0);
}

TEST_F(RowListsEndToEnd, AResourceAddedIsWrittenWithoutIdsAndRemovingAllWritesNone) {
  const qint64 task = Company + 1;
  TOptionManager* tasks = OpenOn(1008, task);
  ASSERT_NE(tasks, nullptr);
  // The window opens inside EditRow, so its answer is queued beforehand. A failed ASSERT in the
  // handler leaves only the handler; the test itself goes on after EditRow.
  dialogs.Expect(QStringLiteral("Poprawa pozycji"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   auto* value = dynamic_cast<TTableData*>(
                       window->EditBuffer->GetValueByName(QStringLiteral("resources")));
                   ASSERT_NE(value, nullptr);
                   EXPECT_EQ(value->GetRowCount(), 1);
                   auto* resources = dynamic_cast<TTableDomainOptionManager*>(value->GetManager());
                   ASSERT_NE(resources, nullptr);
                   EXPECT_TRUE(value->IsShownInGrid());
                   // Queued from within the outer handler, because the resource's own window opens
                   // during AddRow while the task's window is still open.
                   dialogs.Expect(QStringLiteral("Dodanie pozycji"), TModalResult::Ok,
                                  [&](const TModalRequest& inner) {
                                    auto* row = dynamic_cast<TStandardFormEdit*>(inner.window);
                                    ASSERT_NE(row, nullptr);
                                    row->EditBuffer->GetValueByName(QStringLiteral("resource"))
                                        ->SetText(QString::number(Company + 2));
                                    row->EditBuffer->GetValueByName(QStringLiteral("hours"))
                                        ->SetText(QStringLiteral("3"));
                                  });
                   EXPECT_TRUE(resources->AddRow());
                   // The new row counts as soon as AddRow returns, before the task's window is
                   // closed: 1 row becomes 2.
                   EXPECT_EQ(value->GetRowCount(), 2);
                 });
  EXPECT_TRUE(tasks->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  const QString written = LastUpdate();
  EXPECT_TRUE(written.contains(QStringLiteral("\"resources\":[{"))) << written.toStdString();
  // Cuts out the text from the key up to the first closing bracket, so the task's own id, outside
  // the array, can't upset the check for "id". This relies on the rows holding no arrays of their
  // own.
  const int from = written.indexOf(QStringLiteral("\"resources\":["));
  const QString rows = written.mid(from, written.indexOf(u']', from) - from);
  EXPECT_FALSE(rows.contains(QStringLiteral("\"id\""))) << rows.toStdString();
  // The closing quote belongs to the searched text, so the key "resources" isn't counted and each
  // row gives one match.
  EXPECT_EQ(rows.count(QStringLiteral("\"resource\"")), 2) << rows.toStdString();
  EXPECT_EQ(Stored(1008, task, QStringLiteral("resources")).count(QStringLiteral("\"resource\"")),
            2);

  // Every row removed: the task is written without its resources, and they are gone.
  dialogs.Expect(
      QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        TDataDstAbs* value = window->EditBuffer->GetValueByName(QStringLiteral("resources"));
        ASSERT_NE(value, nullptr);
        // Empties the whole sub-table in one call, so no further window is expected for the
        // removed rows.
        value->Clear();
        EXPECT_TRUE(value->IsEmpty());
      });
  EXPECT_TRUE(tasks->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_FALSE(LastUpdate().contains(QStringLiteral("\"resources\"")));
  EXPECT_EQ(Stored(1008, task, QStringLiteral("resources")), QString());
  // The grid's line sums no hours for the task any more.
  auto* grid = dynamic_cast<TGridData*>(tasks->GetModel()->GetGridData());
  ASSERT_NE(grid, nullptr);
  IGridColumn* sum = grid->GetColumnList()->FindByName(QStringLiteral("_sum_resources.hours"));
  IGridRow* line = grid->FindGridRow(tasks->GetModel()->GetActRow());
  ASSERT_NE(sum, nullptr);
  ASSERT_NE(line, nullptr);
  TDataDstAbs* hours = line->GetValueForColumn(sum);
  // Either no value or an empty one counts as no sum. The message is evaluated only on failure,
  // and then hours can't be null.
  EXPECT_TRUE(!hours || hours->IsEmpty()) << hours->GetDisplayText().toStdString();
}

// In the task's window shown on screen, the grid of "Zasoby" adds a resource as a browse does:
// Insert while it has the focus, and "Dodaj" of its row menu (the first action of the category,
// run as the menu runs it).
TEST_F(RowListsEndToEnd, InsertAndTheRowMenusDodajAddAResourceInTheTasksWindow) {
  const qint64 task = Company + 3;
  // The two ways differ only in how the add is started; the loop below checks both alike. The
  // functions return void because the ASSERT macros need that.
  const struct {
    const char* way;
    std::function<void(TTableDomainOptionManager*)> add;
  } ways[] = {
      {"Insert in the grid",
       [](TTableDomainOptionManager* resources) {
         QWidget* grid = resources->GetGrid() ? resources->GetGrid()->MainGrid() : nullptr;
         ASSERT_NE(grid, nullptr);
         grid->setFocus();
         QCoreApplication::processEvents();
         // sendEvent delivers to the grid whether or not it has the focus, so this assertion is
         // what ties the key press to a focused grid.
         ASSERT_EQ(QApplication::focusWidget(), grid);
         // sendEvent handles the event before it returns and doesn't take ownership, so the event
         // can live on the stack.
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
         QApplication::sendEvent(grid, &press);
       }},
      {"Dodaj of the row menu",
       [](TTableDomainOptionManager* resources) {
         TComponentActions* actions = resources->GetComponentActions();
         ASSERT_NE(actions, nullptr);
         TSysActionDst* add = actions->Map().FirstAction(TButtonType::btAdd);
         ASSERT_NE(add, nullptr);
         EXPECT_TRUE(Service<ISystemActionRunner>().RunAction(add, resources, 2));
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.way);
    // Opened anew for each way. The first pass saves one more resource with the task, which is why
    // the starting count is read in the window and not written down as a number.
    TOptionManager* tasks = OpenOn(1008, task);
    ASSERT_NE(tasks, nullptr);
    // If the handler never runs, both stay -1 and the check after == before + 1 fails, as -1 isn't
    // 0.
    int before = -1, after = -1;
    dialogs.Expect(
        QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
          auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
          ASSERT_NE(window, nullptr);
          auto* value = dynamic_cast<TTableData*>(
              window->EditBuffer->GetValueByName(QStringLiteral("resources")));
          ASSERT_NE(value, nullptr);
          auto* resources = dynamic_cast<TTableDomainOptionManager*>(value->GetManager());
          ASSERT_NE(resources, nullptr);
          window->show();
          // A widget gets the keyboard focus only in an active window, and the events must be
          // processed before the focus check in the first way can hold.
          QApplication::setActiveWindow(window);
          QCoreApplication::processEvents();
          before = value->GetRowCount();
          dialogs.Expect(QStringLiteral("Dodanie pozycji"), TModalResult::Ok,
                         [&](const TModalRequest& inner) {
                           auto* row = dynamic_cast<TStandardFormEdit*>(inner.window);
                           ASSERT_NE(row, nullptr);
                           row->EditBuffer->GetValueByName(QStringLiteral("hours"))
                               ->SetText(QStringLiteral("5"));
                         });
          way.add(resources);
          after = value->GetRowCount();
          window->hide();
        });
    EXPECT_TRUE(tasks->EditRow());
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(after, before + 1);
    const QString written = LastUpdate();
    const int from = written.indexOf(QStringLiteral("\"resources\":["));
    ASSERT_GE(from, 0) << written.toStdString();
    const QString rows = written.mid(from, written.indexOf(u']', from) - from);
    // One opening brace stands for one row as long as rows hold no nested objects: with after at
    // 2, two braces are expected.
    EXPECT_EQ(rows.count(u'{'), after) << rows.toStdString();
    EXPECT_FALSE(rows.contains(QStringLiteral("\"id\""))) << rows.toStdString();
  }
}

TEST_F(RowListsEndToEnd, AContractorsDeliveryAddressIsOneRowFormSavedWithTheContractor) {
  const qint64 contractor = Company + 2;
  TOptionManager* contractors = OpenOn(1001, contractor);
  ASSERT_NE(contractors, nullptr);
  dialogs.Expect(
      QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        auto* value = dynamic_cast<TTableData*>(
            window->EditBuffer->GetValueByName(QStringLiteral("delivery_address")));
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->GetRowCountKind(), 5);
        auto* manager = dynamic_cast<TTableDomainOptionManager*>(value->GetManager());
        ASSERT_NE(manager, nullptr);
        TRowListDst* list = manager->GetRowList();
        ASSERT_NE(list, nullptr);
        // The single row form exists as soon as the window is open, so the test fills its buffer
        // directly, without AddRow or a second window.
        ASSERT_EQ(list->GetRowEditCount(), 1);
        TDataEditManager* buffer = list->GetRowEdit(0)->GetBuffer();
        ASSERT_NE(buffer, nullptr);
        buffer->GetValueByName(QStringLiteral("street"))->SetText(QStringLiteral("ul. Polna 7"));
        buffer->GetValueByName(QStringLiteral("city"))->SetText(QStringLiteral("Radom"));
        // The value follows the row's buffer at once, before anything is saved. The comparison is
        // on the whole text, so it also fixes the order of the keys and that no id is among them.
        EXPECT_EQ(value->GetJson(), QStringLiteral(R"([{"street":"ul. Polna 7","city":"Radom"}])"))
            << value->GetRowCount() << " " << (list->GetRowEdit(0)->GetRow() != nullptr) << " "
            << list->GetRowEdit(0)->IsNewRow();
      });
  EXPECT_TRUE(contractors->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  const QString written = LastUpdate();
  EXPECT_TRUE(written.contains(
      QStringLiteral(R"("delivery_address":[{"street":"ul. Polna 7","city":"Radom"}])")))
      << written.toStdString();
  EXPECT_TRUE(Stored(1001, contractor, QStringLiteral("delivery_address"))
                  .contains(QStringLiteral("Radom")));
}

TEST_F(RowListsEndToEnd, LettersTypedIntoTheDeliveryAddressGoToItsFieldNotToTheSearch) {
  const qint64 contractor = Company + 1;
  TOptionManager* contractors = OpenOn(1001, contractor);
  ASSERT_NE(contractors, nullptr);
  // Declared outside the handler, so that the search text read while the window is open can be
  // checked after EditRow has returned.
  QString searched;
  dialogs.Expect(
      QStringLiteral("Poprawa pozycji"), TModalResult::Ok, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        auto* value = dynamic_cast<TTableData*>(
            window->EditBuffer->GetValueByName(QStringLiteral("delivery_address")));
        ASSERT_NE(value, nullptr);
        auto* manager = dynamic_cast<TTableDomainOptionManager*>(value->GetManager());
        ASSERT_NE(manager, nullptr);
        TRowListDst* list = manager->GetRowList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetRowEditCount(), 1);
        QLineEdit* city = nullptr;
        // The field is found by the city this contractor already has. With another stored address
        // the pointer stays null and the assertion below stops the handler.
        for (QLineEdit* edit : list->GetRowEdit(0)->GetPanel()->findChildren<QLineEdit*>())
          if (edit->text() == QStringLiteral("Pruszków")) city = edit;
        ASSERT_NE(city, nullptr);
        // The keys travel as a user's do: the shown window's key handling sees them first.
        window->show();
        QApplication::setActiveWindow(window);
        city->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), city);
        // With everything selected the first letter replaces the old city. The keys then build
        // "Radom x", and the two backspaces take off the "x" and the space, leaving "Radom".
        city->selectAll();
        const struct {
          Qt::Key key;
          const char* text;
        } keys[] = {{Qt::Key_R, "R"}, {Qt::Key_A, "a"},        {Qt::Key_D, "d"},
                    {Qt::Key_O, "o"}, {Qt::Key_M, "m"},        {Qt::Key_Space, " "},
                    {Qt::Key_X, "x"}, {Qt::Key_Backspace, ""}, {Qt::Key_Backspace, ""}};
        for (const auto& k : keys) {
          // The line edit inserts the event's text and not its key code, so each letter carries
          // both. Backspace acts by its key and has no text.
          QKeyEvent press(QEvent::KeyPress, k.key, Qt::NoModifier, QString::fromUtf8(k.text));
          QCoreApplication::sendEvent(city, &press);
        }
        EXPECT_EQ(city->text(), QStringLiteral("Radom"));
        searched = manager->GetSearchText();
        window->hide();
      });
  EXPECT_TRUE(contractors->EditRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  // This text would be empty too if the handler had never run; the AllAnswered check before it
  // rules that out.
  EXPECT_TRUE(searched.isEmpty()) << searched.toStdString();
  EXPECT_TRUE(LastUpdate().contains(QStringLiteral(R"("city":"Radom")")))
      << LastUpdate().toStdString();
}

}  // namespace
