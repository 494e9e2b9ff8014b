// The data grid driven as a user drives it: header clicks and the header menu, the selection
// column and its keys, copying a cell, the guarded edited row, new grid data keeping the
// current row, dragging lines, and the adapter an option manager drives it through.

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <algorithm>
#include <functional>
#include <map>
#include <new>

#include "ViewsTestSupport.h"
#include "editing/DataModel.h"
#include "editing/ModelSelection.h"
#include "filters/ConditionFilters.h"
#include "foundation/GlobalState.h"
#include "ui/ClipboardDst.h"
#include "views/GridDrag.h"

namespace {

// The model has an edit buffer open on its act row.
class TEditingLink : public TGridModelLink {
public:
  bool IsEditingRow() override { return Editing; }
  // Switched by the test while the panel is already showing the link, since the guard has to
  // follow the state of the moment.
  bool Editing = false;
};

// sendEvent delivers at once, so the effect of the key is there when this returns. It does not
// take over the events, which is why they can live on the stack.
void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(widget, &release);
}

// Sorted by id, because the tests ask which lines are marked and not in which order the link lists
// them.
QList<qint64> MarkedIds(TGridModelLink& link) {
  QList<qint64> ids;
  for (IGridRow* row : link.SelectedRows()) ids << row->GetRowId();
  std::sort(ids.begin(), ids.end());
  return ids;
}

class TModelOwner : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

// Reads the marks from the model's own selection and not through the link, so that the two can be
// compared. The selected rows are asked for only after HasSelection, and no selection gives an
// empty list.
QList<qint64> ModelMarks(TDataBaseModelDst& model) {
  QList<qint64> ids;
  if (model.Selection().HasSelection())
    for (IGridRow* row : model.Selection().GetSelectedRows()->Rows()) ids << row->GetRowId();
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace

using GridInteractionTest = ViewsTest;

TEST_F(GridInteractionTest, HeaderClicksSortUnlessAResizeJustEndedOrSortingIsForbidden) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  // Column 0 is the selection column, so numer is 1, kontrahent 2 and kwota 3.
  grid->HeaderClick(3);
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("kwota")));
  // The click that arrives right after a resize belongs to the end of the drag and must not sort:
  // kwota stays the sort column although column 2 is clicked.
  grid->ColumnResized(3, 120);
  grid->HeaderClick(2);
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("kwota")));
  manager.NoSort = true;
  grid->HeaderClick(2);
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("kwota")));
  // The selection column's header marks all, then, with some marked, unmarks all.
  grid->HeaderClick(0);
  EXPECT_EQ(MarkedIds(*link), (QList<qint64>{1, 2, 3}));
  // Two of three lines stay marked. The next click has to clear them, not complete the selection.
  // Sorting is still forbidden here, which does not affect marking.
  link->UnselectRow(gridData->GetRow(0));
  grid->HeaderClick(0);
  EXPECT_TRUE(MarkedIds(*link).isEmpty());
}

TEST_F(GridInteractionTest, AfterASortTheKeyboardGoesOnFromTheHighlightedRow) {
  // Amounts 100, 250 and 40.
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 4});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  // Grid rows count from 1 because row 0 is the header, so this is the second line, id 2.
  grid->SelectRowAt(2);
  ASSERT_EQ(grid->GetCurrentGridRow()->GetRowId(), 2);
  // Ascending, the amounts give the ids 4, 1, 2.
  grid->HeaderClick(3);
  EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), 4) << "the sort's first row";
  EXPECT_EQ(grid->Row(), 1) << "the keyboard's row is the highlighted one";
  // From the first line the key leads to id 1. Had the keyboard stayed at its old row 2, it would
  // have gone on to id 2 instead.
  Press(grid, Qt::Key_Down);
  EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), 1);
}

TEST_F(GridInteractionTest, AfterEverySortTheFirstRowIsTheTopShownRowAndCurrent) {
  // Amounts: 1 100, 2 250, 3 40, 4 40, 5 7, 6 12; numbers FV/1 ... FV/6.
  const struct {
    const char* name;
    int clicks;
    int column;
    // A grid row, counted from 1, which equals the id here because the lines start in id order.
    int currentBefore;
    qint64 first;
  } cases[] = {
      {"the amount ascending, the last row current", 1, 3, 6, 5},
      {"the amount descending, the last row current", 2, 3, 6, 2},
      {"the amount ascending, the first row current", 1, 3, 1, 5},
      {"the amount descending, the row sorting first current", 2, 3, 2, 2},
      {"the number descending, a middle row current", 2, 1, 3, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
    ShowPanel(gridData.get(), false);
    TGridMain* grid = panel->MainGrid();
    // Room for about two rows below the header: the current row is scrolled to.
    panel->setGeometry(0, 0, 420, grid->GetRowHeights(0) + 2 * grid->GetRowHeights(1) + 10);
    // Lets the pending layout finish, so that the selection below scrolls within the small panel
    // and not within its former size.
    QCoreApplication::processEvents();
    // In the cases with row 6 this scrolls the first line out of view, so the checks after the
    // sort show that the grid really scrolled back.
    grid->SelectRowAt(c.currentBefore);
    for (int i = 0; i < c.clicks; ++i) grid->HeaderClick(c.column);
    ASSERT_GT(gridData->GetRowCount(), 0);
    EXPECT_EQ(gridData->GetRow(0)->GetRowId(), c.first);
    ASSERT_NE(grid->GetCurrentGridRow(), nullptr);
    EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), c.first);
    // The link and the grid each know a current row; after a sort they must mean the same line.
    EXPECT_EQ(link->GetActGridRow(), gridData->GetRow(0));
    EXPECT_EQ(grid->Row(), 1);
    EXPECT_EQ(grid->TopRow(), 1);
    EXPECT_GT(grid->GetRowHeights(1), 0);
    const TRect shown = grid->GetCellBounds(c.column, 1);
    EXPECT_GT(shown.Height(), 0) << "the first row is drawn";
    // End and Home go through the keyboard's own row, so this also shows that the row the keys
    // start from was moved along with the sort.
    Press(grid, Qt::Key_End);
    Press(grid, Qt::Key_Home);
    EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), c.first) << "Home reaches it";
    EXPECT_EQ(grid->TopRow(), 1);
  }
}

// Lines of their own heights (a wrapped one, a taller one) keep them through header clicks: each
// grid row is as tall as the line the sort put there.
TEST_F(GridInteractionTest, EveryLineKeepsItsHeightWhereverASortPutsIt) {
  // Amounts: 1 100, 2 250, 3 40, 4 40, 5 7, 6 12.
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  ShowPanel(gridData.get(), false);
  TGridMain* grid = panel->MainGrid();
  // The odd heights tell the lines apart. After the first click id 5 is on top, so grid row 1 must
  // be 72 high.
  const std::map<qint64, int> heights{{1, 24}, {2, 48}, {3, 30}, {4, 24}, {5, 72}, {6, 27}};
  for (int i = 0; i < gridData->GetRowCount(); ++i)
    gridData->GetRow(i)->Height = heights.at(gridData->GetRow(i)->GetRowId());
  // The amount ascending and then descending, the number, and the amount again, so that the lines
  // are moved several times over and not just once.
  for (const int column : {3, 3, 1, 3}) {
    grid->HeaderClick(column);
    // The grid has the header row on top of the lines, which is also why line i is grid row i + 1
    // below.
    ASSERT_EQ(grid->RowCount(), gridData->GetRowCount() + 1);
    for (int i = 0; i < gridData->GetRowCount(); ++i)
      EXPECT_EQ(grid->GetRowHeights(i + 1), heights.at(gridData->GetRow(i)->GetRowId()))
          << "column " << column << ", row " << i;
  }
}

TEST_F(GridInteractionTest, ColumnsAreFittedAgainWhenTheGridItselfGetsAnotherWidth) {
  // Six lines: the columns are sized automatically.
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  // Adds up the data columns only, starting after the selection column.
  auto total = [&] {
    int sum = 0;
    for (int col = grid->SelectColumnCount(); col < grid->ColCount(); ++col)
      sum += grid->GetColWidths(col);
    return sum;
  };
  ASSERT_TRUE(gridData->IsAutoWidth());
  const int before = total();
  // The panel keeps its width; only its grid gets another one, as the grid of a tab laid out
  // while hidden does once shown.
  grid->resize(150, grid->height());
  // The new widths may be worked out while events are handled, so these have to run before the sum
  // is compared.
  QCoreApplication::processEvents();
  EXPECT_LT(total(), before);
}

TEST_F(GridInteractionTest, TheHeaderMenuOffersWhatTheManagerAllowsAndSortsTheClickedColumn) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  // Fills the menu anew for the column and returns its entries as one text. An action with a
  // shortcut is followed by a space and the shortcut.
  auto captions = [&](int col) {
    grid->FillHeaderMenu(col);
    QStringList texts;
    for (QAction* action : grid->HeaderMenu()->actions())
      texts << action->text() + (action->shortcut().isEmpty()
                                     ? QString()
                                     : QLatin1Char(' ') + action->shortcut().toString());
    return texts.join(u'|');
  };
  EXPECT_EQ(captions(1), QStringLiteral("Sortuj|Ukryj kolumnę|Menadżer kolumn|Przywróć domyślne"));
  // The shortcuts are shown as the toolkit writes them.
  EXPECT_EQ(captions(0), QStringLiteral("Zaznacz wszystkie Ctrl+A|Odznacz wszystkie Ctrl+Shift+A|"
                                        "Odwróć zaznaczenie Ctrl+Shift+X"));
  // With both forbidden a single entry remains that says so, instead of an empty menu.
  manager.NoSort = manager.NoSettings = true;
  EXPECT_EQ(captions(1), QStringLiteral("Brak możliwości sortowania oraz ustawiania kolumn"));
  manager.NoSort = manager.NoSettings = false;

  // A right click on a header, then "Sortuj": the clicked column sorts.
  dialogs.Expect(QStringLiteral("menu"), TModalResult::Ok, PickMenuItem(QStringLiteral("Sortuj")));
  // Row 0 is the header, so this is the header of kontrahent. The menu choice was prepared above
  // because the menu is opened and answered within the mouse calls.
  const TRect header = grid->GetCellBounds(2, 0);
  grid->MouseDown(TMouseButton::mbRight, ssRight, header.Left + 5, header.Top + 5);
  grid->MouseUp(TMouseButton::mbRight, 0, header.Left + 5, header.Top + 5);
  // Shows that the menu really opened; without it the prepared choice would still be waiting.
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("kontrahent")));
}

TEST_F(GridInteractionTest, SelectionKeysMarkTheRowsAndCtrlGOpensTheGroupBrowse) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  struct TStep {
    Word key;
    TShiftState shift;
    QList<qint64> marked;
  } steps[] = {
      {'A', ssCtrl, {1, 2, 3, 4}},     {'a', ssCtrl | ssShift, {}},
      {VK_SPACE, ssCtrl, {1}},          // marks the row and moves on
      {VK_DOWN, ssShift, {1, 2}},       // marks the row it is on
      {'x', ssCtrl | ssShift, {3, 4}},  // inverts
  };
  for (const TStep& step : steps) {
    EXPECT_TRUE(grid->HandleShortcut(step.key, step.shift));
    EXPECT_EQ(MarkedIds(*link), step.marked) << step.key;
  }
  // A combination that is not one of the grid's is reported as not handled.
  EXPECT_FALSE(grid->HandleShortcut(VK_UP, ssCtrl));
  // The keys are the select column's: a grid without it (a drop-down list, a list of constants
  // to choose from) takes none of them, Ctrl+G included.
  const struct {
    bool shown;
    Word key;
    TShiftState shift;
    bool handled;
    int groupBrowses;
    // The marks 3 and 4 left by the steps above must come through each of these keys, taken or
    // not.
    QList<qint64> marked;
  } cases[] = {
      {true, 'g', ssCtrl, true, 1, {3, 4}},        {true, 'G', ssCtrl, true, 1, {3, 4}},
      {false, 'g', ssCtrl, false, 0, {3, 4}},      {false, 'G', ssCtrl, false, 0, {3, 4}},
      {false, 'A', ssCtrl, false, 0, {3, 4}},      {false, VK_SPACE, ssCtrl, false, 0, {3, 4}},
      {false, VK_DOWN, ssShift, false, 0, {3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.shown ? "shown, key " : "hidden, key ") << c.key);
    grid->SelectColumnShown = c.shown;
    // The manager's counter runs on through all cases, so the difference is what one key added.
    const int before = manager.GroupBrowses;
    EXPECT_EQ(grid->HandleShortcut(c.key, c.shift), c.handled);
    EXPECT_EQ(manager.GroupBrowses - before, c.groupBrowses);
    EXPECT_EQ(MarkedIds(*link), c.marked);
  }
}

// A grid over a data model: what the user marks by the mouse and the keys is the model's selection,
// which the model's readers take (a dictionary filter's ticked rows, a choice of several rows,
// printing the marked rows, the selection scripts).
TEST_F(GridInteractionTest, MarksMadeByMouseAndKeysAreTheModelsSelection) {
  TFilterModelFilters filters;
  standIns.Install<IModelFilterFactory>(&filters);
  // Declared before the model and so destroyed after it, because the model is given its address.
  TModelOwner owner;
  auto model = PMake<TDataBaseModelDst>(&owner);
  model->SetTable(table, false, false);
  // Replaces the fixture's link with one over the model. It has to happen before ShowPanel, so
  // that the panel is built on this one.
  link = std::make_unique<TGridModelLink>(model.get());
  // Belongs to the model; the test uses it without owning it.
  auto* gridData = dynamic_cast<TGridData*>(model->GetGrid());
  ASSERT_NE(gridData, nullptr);
  ASSERT_EQ(gridData->GetRowCount(), 6);
  // A data column beside the mark column, wherever the view puts its own.
  auto number = PMake<TGridColumnString>();
  number->BindComponent(table->FindField(QStringLiteral("numer")), QStringLiteral("numer"));
  number->SetWidthFactor(80);
  gridData->AddColumn(std::move(number));
  ShowPanel(gridData);
  TGridMain* grid = panel->MainGrid();
  // Sends real mouse events to the middle of a cell of the viewport, so the whole way from the
  // widget to the model's selection is covered. The release is sent with no button held, as Qt
  // reports it.
  auto click = [&](int col, int line) {
    const TRect cell = grid->GetCellBounds(col, line);
    const QPointF at((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, grid->viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                        Qt::NoModifier);
      QCoreApplication::sendEvent(grid->viewport(), &event);
    }
  };
  // Turns a grid line, counted from 1, into the id of its row, as the order of the model's lines
  // is not assumed.
  auto id = [&](int line) { return gridData->GetRow(line - 1)->GetRowId(); };
  struct TStep {
    const char* what;
    std::function<void()> act;
    QList<int> lines;
  } steps[] = {
      {"a click on the first line's mark cell", [&] { click(0, 1); }, {1}},
      {"Ctrl+Space unmarks it and moves on",
       [&] { Press(grid, Qt::Key_Space, Qt::ControlModifier); },
       {}},
      {"Ctrl+Space marks the second line",
       [&] { Press(grid, Qt::Key_Space, Qt::ControlModifier); },
       {2}},
      {"and the third", [&] { Press(grid, Qt::Key_Space, Qt::ControlModifier); }, {2, 3}},
      {"a click on the fifth line's mark cell", [&] { click(0, 5); }, {2, 3, 5}},
      {"a click on a data cell marks nothing", [&] { click(1, 6); }, {2, 3, 5}},
      {"Ctrl+Shift+X inverts",
       [&] { Press(grid, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier); },
       {1, 4, 6}},
      {"the mark column's header unmarks all", [&] { grid->HeaderClick(0); }, {}},
      {"Ctrl+A marks all",
       [&] { Press(grid, Qt::Key_A, Qt::ControlModifier); },
       {1, 2, 3, 4, 5, 6}},
  };
  for (const TStep& step : steps) {
    step.act();
    QList<qint64> wanted;
    for (int line : step.lines) wanted << id(line);
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(ModelMarks(*model), wanted) << step.what;
    EXPECT_EQ(MarkedIds(*link), wanted) << step.what;
  }
  // The panel and the link go before the model they show.
  window.reset();
  link.reset();
}

// "Any line marked?" is answered from a count of marked lines: it must agree with the lines
// themselves after every way lines are marked, unmarked, narrowed, removed or freed.
TEST_F(GridInteractionTest, TheLinkTellsWhetherAnyOfItsLinesIsMarked) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5});
  // A second grid data whose marks enter the same static count. The link must not report them as
  // its own, so a count above zero alone is no answer.
  std::unique_ptr<TGridData> other = MakeGridData({1, 2});
  link->SetGridData(gridData.get());
  auto line = [&](int index) { return gridData->GetRow(index); };
  // Declared outside the steps because it has to live on while the link shows it.
  std::unique_ptr<TGridDataAbs> narrowed;
  struct TStep {
    const char* what;
    std::function<void()> act;
    bool marked;
  } steps[] = {
      {"nothing yet", [] {}, false},
      {"a line of another grid", [&] { other->GetRow(0)->SetSelected(true); }, false},
      {"one line", [&] { link->SelectRow(line(1)); }, true},
      {"the same line again", [&] { link->SelectRow(line(1)); }, true},
      {"unmarked", [&] { link->UnselectRow(line(1)); }, false},
      {"unmarked twice", [&] { link->UnselectRow(line(1)); }, false},
      {"a range", [&] { link->SelectRange(line(3), line(1)); }, true},
      {"inverted", [&] { link->InvertSelection(gridData->GetRows().Rows()); }, true},
      {"narrowed to unmarked lines",
       [&] {
         // Nowak is the customer of ids 2 and 5. Before this, the range marked 2, 3 and 4 and
         // inverting left 1 and 5, so id 1 is still marked outside the narrowed lines while the
         // two shown ones get unmarked.
         narrowed =
             gridData->FilterByFieldValue(QStringLiteral("kontrahent"), QStringLiteral("Nowak"))
                 .TakeNew();
         link->SetGridData(dynamic_cast<TGridData*>(narrowed.get()));
         link->UnselectRow(narrowed->GetRow(0));
         link->UnselectRow(narrowed->GetRow(1));
       },
       false},
      {"back to all", [&] { link->SetGridData(gridData.get()); }, true},
      {"marked lines removed",
       [&] {
         // The link lets go of the narrowed data before that is freed. The two rows are then
         // removed while the link shows nothing, so it has to find out on its return that no mark
         // is left.
         link->SetGridData(nullptr);
         narrowed.reset();
         gridData->RemoveRow(table->FindRowById(1));
         gridData->RemoveRow(table->FindRowById(5));
         link->SetGridData(gridData.get());
       },
       false},
      {"all", [&] { link->SelectRows(gridData->GetRows().Rows()); }, true},
      {"cleared", [&] { link->ClearSelection(); }, false},
      // The place of the line found marked is kept: it must not answer for another line.
      {"the last line alone", [&] { link->SelectRow(line(2)); }, true},
      {"that line moved first", [&] { link->MoveRow(line(2), 0); }, true},
      {"the last marked, the first unmarked",
       [&] {
         // The lines are now ids 4, 2 and 3 after the move. Id 3 gets marked and id 4, found first
         // before, unmarked, so the search has to go on to the end.
         link->SelectRow(line(2));
         link->UnselectRow(line(0));
       },
       true},
      {"the marked line removed", [&] { gridData->RemoveRow(line(2)->GetRow()); }, false},
      {"an unmarked line at the place found before",
       [&] {
         link->SelectRow(line(1));
         // Asking here makes the link remember place 1. Id 2 is then moved to place 0 and
         // unmarked, which leaves the unmarked id 4 at the remembered place.
         EXPECT_TRUE(link->HasSelection());
         link->MoveRow(line(1), 0);
         link->UnselectRow(line(0));
       },
       false},
      {"marked, then every line freed",
       [&] {
         // The line is still marked when it is freed, so freeing it has to take it off the count.
         link->SelectRow(line(0));
         link->SetGridData(nullptr);
         gridData->ClearRows();
         link->SetGridData(gridData.get());
       },
       false},
  };
  for (const TStep& step : steps) {
    step.act();
    EXPECT_EQ(link->HasSelection(), step.marked) << step.what;
    // The quick answer is checked against the marked lines themselves after each step, besides the
    // expected value.
    EXPECT_EQ(link->HasSelection(), !link->SelectedRows().isEmpty()) << step.what;
  }
  // The line of the other grid data has been marked since the second step. With it unmarked, the
  // count must be down to zero; anything more would be a line that was removed or freed but is
  // still counted.
  other->GetRow(0)->SetSelected(false);
  EXPECT_EQ(IGridRow::MarkedLineCount(), 0);
}

TEST_F(GridInteractionTest, CtrlCCopiesTheCellTextButNeverAnEmptyOne) {
  // Id 3 has no customer, which gives the empty cell for the second half.
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 3});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  // A known text, so that it can be told whether the key replaced the clipboard or left it alone.
  // It is set again below because the first copy overwrites it.
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  grid->SetCol(2);
  Press(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Kowalski"));
  Press(grid, Qt::Key_Down);
  ASSERT_EQ(grid->Row(), 2);
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Press(grid, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

TEST_F(GridInteractionTest, TheEditedRowCannotBeLeftAndNewDataKeepsTheCurrentRowById) {
  auto editing = std::make_unique<TEditingLink>();
  // Kept to switch the state later, as the link itself moves into the fixture, where ShowPanel
  // finds it.
  TEditingLink* model = editing.get();
  link = std::move(editing);
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  // Done before the editing starts; afterwards the guard would refuse to leave the row.
  grid->SetCurrentGridRow(gridData->GetRow(1));
  model->Editing = true;
  dialogs.Expect(QStringLiteral("edytowanego wiersza"), TModalResult::Ok);
  // Going to the third line is refused with a message and an exception, and the active row stays
  // id 2.
  EXPECT_ANY_THROW(grid->SelectCell(1, 3));
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(link->GetActGridRow(), gridData->GetRow(1));
  model->Editing = false;

  // The same row in new data stays current; when it is gone the first row is.
  std::unique_ptr<TGridData> again = MakeGridData({3, 2, 1});
  // The row is found by its id, not by its line object: the lines of the new data are other
  // objects.
  link->SetGridData(again.get());
  EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), 2);
  EXPECT_EQ(grid->Row(), 2);
  std::unique_ptr<TGridData> without = MakeGridData({4, 5});
  // Neither line has id 2, so the choice falls on the first one, id 4.
  link->SetGridData(without.get());
  EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), 4);
}

TEST_F(GridInteractionTest, DraggingStartsAfterFivePixelsAndReordersRowsOfOptionZero) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  TOptionDragObject* started = nullptr;
  grid->OnStartDrag = [&](TOptionDragObject* object) { started = object; };
  const TRect cell = grid->GetCellBounds(2, 2);
  const int x = cell.Left + 5, y = cell.Top + 5;
  grid->MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
  // The start is exact: four pixels are not enough, the fifth begins the drag.
  grid->MouseMove(ssLeft, x + 4, y);
  EXPECT_EQ(started, nullptr);
  grid->MouseMove(ssLeft, x + 5, y);
  ASSERT_NE(started, nullptr);
  EXPECT_EQ(started->SourceManager, &manager);
  ASSERT_EQ(started->Rows.size(), 1);
  EXPECT_EQ(started->Rows.first(), table->FindRowById(2));
  grid->MouseUp(TMouseButton::mbLeft, 0, x + 5, y);
  // The private MIME type names only the current drag.
  std::unique_ptr<QMimeData> data = started->MakeMimeData();
  EXPECT_EQ(TOptionDragObject::FromMimeData(data.get()), started);
  // Making a new drag object ends the turn of the old one, so data that still names the old one
  // leads to null instead of to an object that is no longer current.
  TOptionDragObject::NewDragObject();
  EXPECT_EQ(TOptionDragObject::FromMimeData(data.get()), nullptr);

  TOptionDragObject* object = TOptionDragObject::NewDragObject();
  object->SourceManager = &manager;
  object->Rows << table->FindRowById(1);
  EXPECT_TRUE(grid->DragOverAccepts(object));
  const TRect onFourth = grid->GetCellBounds(2, 3);
  // The dragged row takes the place of the line it is dropped on: id 1 dropped on grid row 3
  // becomes the third of 2, 3, 1, 4.
  grid->DropRows(object, onFourth.Left + 2, onFourth.Top + 2);
  EXPECT_EQ(gridData->GetRows().GetIdsText(), QStringLiteral("2,3,1,4"));
  // A height of 2 is in the header, above the first line. A drop there puts the row at the end.
  grid->DropRows(object, onFourth.Left + 2, 2);
  EXPECT_EQ(gridData->GetRows().GetIdsText(), QStringLiteral("2,3,4,1"));
  // From another manager of another option: refused.
  TStandInManager other;
  // Rows are accepted from the grid's own manager, as above; a different manager with another
  // option number is turned down.
  other.OptionId = 7;
  object->SourceManager = &other;
  EXPECT_FALSE(grid->DragOverAccepts(object));
}

TEST_F(GridInteractionTest, ADragCarriesThePressedRowHoweverFastThePointerLeavesIt) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  TOptionDragObject* started = nullptr;
  grid->OnStartDrag = [&](TOptionDragObject* object) { started = object; };
  const TRect cell = grid->GetCellBounds(2, 3);  // the line of id 3
  const int h = cell.Height();
  // Where the press lands in the cell (from its top) and the pointer's moves, one event each.
  struct Case {
    const char* what;
    // Half the height starts in the middle of the cell. The values 1 and h - 2 start next to an
    // edge, so that a step of 3 leaves the line while staying below the five pixels.
    int pressDy;
    QList<int> steps;
  };
  const Case cases[] = {
      {"one event far up into the line above", h / 2, {-h}},
      {"one event far down into the line below", h / 2, {+h}},
      {"under the threshold into the line above, then on", 1, {-3, -h}},
      {"under the threshold into the line below, then on", h - 2, {+3, +h}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts the current row elsewhere first, so that the press itself has to make id 3 current.
    grid->SetCurrentGridRow(gridData->GetRow(0));
    started = nullptr;
    const int x = cell.Left + 5;
    int y = cell.Top + c.pressDy;
    grid->MouseDown(TMouseButton::mbLeft, ssLeft, x, y);
    ASSERT_EQ(grid->GetCurrentGridRow()->GetRowId(), 3);
    // In the third case the pointer goes from 1 below the top edge to 2 above it. It is over the
    // line of id 2 then, but no drag has started, and id 3 must stay current until the next step
    // starts one.
    for (int step : c.steps) {
      y += step;
      grid->MouseMove(ssLeft, x, y);
      EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), 3) << "after a step of " << step;
    }
    ASSERT_NE(started, nullptr);
    ASSERT_EQ(started->Rows.size(), 1);
    // The carried row is the pressed one, although the pointer may already be over a neighbour
    // when the threshold is passed.
    EXPECT_EQ(started->Rows.first(), table->FindRowById(3));
    // The drag has the pointer and its release now: the grid neither selects nor scrolls after
    // it.
    EXPECT_EQ(grid->PointerState(), TGridState::Normal);
    EXPECT_FALSE(grid->Timer().Running());
    // A move far above the cell with the button still reported as held: were the grid still
    // selecting, this would change the current row.
    grid->MouseMove(ssLeft, x, cell.Top - 2 * h);
    EXPECT_EQ(grid->GetCurrentGridRow()->GetRowId(), 3);
  }
}

TEST_F(GridInteractionTest, TheAdapterDrivesThePanelForItsManager) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2});
  ShowPanel(gridData.get());
  IOptionComponent* adapter = panel->GetOptionComponent();
  // Asking twice gives the same adapter, so a manager may ask again instead of keeping it.
  EXPECT_EQ(adapter, panel->GetOptionComponent());
  EXPECT_EQ(adapter->GetControl(), panel);
  // Switching the adapter off reaches both grids of the panel, the lines and the summary.
  adapter->SetActive(false);
  EXPECT_FALSE(adapter->IsActive());
  EXPECT_FALSE(panel->MainGrid()->Active());
  EXPECT_FALSE(panel->Summary()->Active());
  adapter->SetActive(true);
  EXPECT_EQ(adapter->GetCurrentRow(), table->FindRowById(1));
  // Starts with a text so that the clearing can be seen: a permitted deletion must leave no
  // message behind.
  QString message = QStringLiteral("old");
  EXPECT_TRUE(adapter->CanDeleteCurrentRow(message));
  EXPECT_TRUE(message.isEmpty());
  EXPECT_TRUE(adapter->CanUseCurrentRow());
  EXPECT_FALSE(adapter->IsDrawingSuspended());
  bool flag = true;
  // Leaves the flag as it was and does not move the current row, which stays id 1.
  adapter->SelectRow(table->FindRowById(2), flag);
  EXPECT_TRUE(flag);
  EXPECT_EQ(adapter->GetCurrentRow(), table->FindRowById(1));
  adapter->SetPopupItemState(QStringLiteral("Druk"), 3, nullptr);
  adapter->AddPopupSeparator(QStringLiteral("Druk"));
  adapter->AddPopupEntry(QStringLiteral("Inne"));
  ASSERT_NE(manager.Menu, nullptr);
  // The three calls arrive at the manager's menu in the order they were made, each with its
  // arguments.
  EXPECT_EQ(manager.Menu->Calls.join(u'|'),
            QStringLiteral("state Druk 3|separator Druk|entry Inne"));
  int doubleClicks = 0;
  adapter->SetOnRowsDblClick([&](TPObject*) { ++doubleClicks; });
  adapter->GetOnRowsDblClick()(nullptr);
  EXPECT_EQ(doubleClicks, 1);
  // Both grids are held back together. The EndUpdate below has to match it, or their counters
  // would stay raised.
  adapter->BeginUpdate();
  EXPECT_EQ(panel->MainGrid()->UpdateCount(), 1);
  EXPECT_EQ(panel->Summary()->UpdateCount(), 1);
  adapter->EndUpdate();
  // Goes through to the grid data itself, whose lines are gone afterwards.
  adapter->ClearRows();
  EXPECT_EQ(gridData->GetRowCount(), 0);
}

// Grid data made where a freed one stood is new data: the link shows it and tells its
// listeners, whatever the allocator hands out.
TEST_F(GridInteractionTest, GridDataMadeAtAFreedOnesAddressIsShown) {
  struct TReplaced : IGridModelListener {
    // Notes the number of lines at each notice, or -1 for no grid data, so the list shows both how
    // often the listener was told and about what.
    void GridDataReplaced(TGridData* gridData) override {
      rows.append(gridData ? gridData->GetRowCount() : -1);
    }
    QList<int> rows;
  } listener;
  TGridModelLink bare;
  bare.AddListener(&listener);
  // Memory of the test's own, aligned for the object, so that the second grid data is certain to
  // have the address of the first. With the heap that would be left to chance.
  alignas(TGridData) unsigned char place[sizeof(TGridData)];
  auto make = [&](const QList<qint64>& ids) {
    auto* gridData = new (place) TGridData();
    gridData->SetTable(table);
    for (qint64 id : ids) gridData->AddRow(table->FindRowById(id));
    return gridData;
  };
  TGridData* first = make({1, 2, 3});
  bare.SetGridData(first);
  bare.SetActGridRow(first->GetRow(1));
  // Placement new calls for an explicit destructor call in place of delete. The link still holds
  // the address at this point, and the next object is made right there.
  first->~TGridData();
  TGridData* second = make({4, 5});
  // The pointer equals the one the link already has, so comparing addresses would take this for no
  // change. The entries 3 and 2 below show that both were announced.
  bare.SetGridData(second);
  EXPECT_EQ(listener.rows, QList<int>({3, 2}));
  EXPECT_EQ(bare.GetGridData(), second);
  // The same grid data again changes nothing.
  bare.SetGridData(second);
  EXPECT_EQ(listener.rows.size(), 2);
  // The active row belonged to the first grid data and must not be carried over to the second.
  EXPECT_EQ(bare.GetActRow(), nullptr);
  bare.RemoveListener(&listener);
  second->~TGridData();
}
