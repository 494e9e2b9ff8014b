/*
 * Checks how the grid answers keys, mouse, wheel, panning and its in-place editor. Many tests call
 * the grid's handlers directly with client coordinates, while the double-click and editor tests
 * send Qt events. With 64 × 24 cells and lines of one pixel, column c starts at 65 × c and row r
 * at 25 × r, and row 0 and column 0 are fixed unless a test says otherwise. Drags and selections
 * outside the view advance on a timer that the tests fire by hand, so each step can be counted.
 * The editor tests keep the cell texts in a map that the grid reads and writes through its
 * callbacks.
 */
#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>

#include "GridFixture.h"
#include "platformwidgets/PEventLoop.h"

namespace {

constexpr Word VK_F2 = VK_F1 + 1;

// 10 columns and 30 rows of 64 × 24 with lines; the client shows columns 1..4 and rows 1..5.
struct TKeyGrid : TGridHost {
  TKeyGrid() : TGridHost(325, 150) {
    // More than fits: the client holds 325 / 65 = 5 columns and 150 / 25 = 6 rows with the fixed
    // ones, so moves towards the far end have to scroll.
    grid->SetColCount(10);
    grid->SetRowCount(30);
  }
};

// topLeft is the first scrollable cell in view after the key. Going right from column 4 to 5
// scrolls by one, so columns 2 to 5 show; the last row 29 needs 25 at the top, because five
// scrollable rows fit. Page down moves by those five rows, from 1 to 6, and page up from 8 lands
// on 3 with the view stopped at row 1.
TEST(GridKeys, KeysMoveTheCurrentCellAndTheView) {
  struct Case {
    const char* what;
    TGridOptions extra;
    Word key;
    TShiftState shift;
    TCellCoord start, expected, topLeft;
  } cases[] = {
      {"down", 0, VK_DOWN, 0, {1, 1}, {1, 2}, {1, 1}},
      {"up stops at the fixed rows", 0, VK_UP, 0, {1, 1}, {1, 1}, {1, 1}},
      {"right", 0, VK_RIGHT, 0, {4, 1}, {5, 1}, {2, 1}},
      {"home goes to the first row", 0, VK_HOME, 0, {3, 7}, {3, 1}, {1, 1}},
      {"end goes to the last row", 0, VK_END, 0, {3, 7}, {3, 29}, {1, 25}},
      {"ctrl home goes to the first column", 0, VK_HOME, ssCtrl, {3, 7}, {1, 7}, {1, 3}},
      {"ctrl end goes to the last column", 0, VK_END, ssCtrl, {3, 7}, {9, 7}, {6, 3}},
      {"page down", 0, VK_NEXT, 0, {1, 1}, {1, 6}, {1, 6}},
      {"page up", 0, VK_PRIOR, 0, {1, 8}, {1, 3}, {1, 1}},
      {"ctrl page down", 0, VK_NEXT, ssCtrl, {1, 2}, {1, 5}, {1, 1}},
      {"ctrl down scrolls only", 0, VK_DOWN, ssCtrl, {1, 2}, {1, 2}, {1, 2}},
      {"ctrl right pages", 0, VK_RIGHT, ssCtrl, {1, 1}, {5, 1}, {5, 1}},
      {"tab wraps to the next row", goTabs, VK_TAB, 0, {9, 3}, {1, 4}, {1, 1}},
      {"tab on the last cell", goTabs, VK_TAB, 0, {9, 29}, {1, 1}, {1, 1}},
      {"shift tab on the first cell", goTabs, VK_TAB, ssShift, {1, 1}, {9, 29}, {6, 25}},
      {"tab with alt", goTabs, VK_TAB, ssAlt, {1, 1}, {1, 1}, {1, 1}},
      {"row select: right is down", goRowSelect, VK_RIGHT, 0, {1, 2}, {1, 3}, {1, 1}},
      {"row select: left is up", goRowSelect, VK_LEFT, 0, {1, 2}, {1, 1}, {1, 1}},
      {"row select: no ctrl right", goRowSelect, VK_RIGHT, ssCtrl, {1, 2}, {1, 2}, {1, 1}},
  };
  for (const Case& c : cases) {
    TKeyGrid host;
    TRecordingGrid& grid = *host.grid;
    grid.SetOptions(grid.Options() | c.extra);
    // Choosing the start cell already scrolls it into view: for row 7 the top row becomes 3. The
    // expected topLeft of the cases that start lower down builds on that.
    grid.SetCurrentCell(c.start.Col, c.start.Row, true, true);
    // KeyDown takes the key by reference and may change it, so it gets a copy and the table stays
    // constant.
    Word key = c.key;
    grid.KeyDown(key, c.shift);
    EXPECT_EQ(grid.Current(), c.expected) << c.what;
    EXPECT_EQ(grid.TopLeft(), c.topLeft) << c.what;
  }
}

// Column 2 is no tab stop, so Tab goes from 1 to 3 and Shift+Tab from 3 back to 1.
TEST(GridKeys, TabStepsOverColumnsThatAreNoStopsInItsOwnDirection) {
  TKeyGrid host;
  TRecordingGrid& grid = *host.grid;
  grid.SetOptions(grid.Options() | goTabs);
  grid.SetTabStop(2, false);
  grid.SetCurrentCell(1, 1, true, true);
  Word key = VK_TAB;
  grid.KeyDown(key, 0);
  EXPECT_EQ(grid.Current(), (TCellCoord{3, 1}));
  // Set anew before each call, since the grid or a handler may have changed the variable during
  // the last one.
  key = VK_TAB;
  grid.KeyDown(key, ssShift);
  EXPECT_EQ(grid.Current(), (TCellCoord{1, 1}));
  // Shift with arrows extends the selection; tab never does.
  key = VK_DOWN;
  grid.KeyDown(key, ssShift);
  // The current cell is now (1, 2), at the far end of the selection. Shift+Tab steps back from
  // there over the row start to the last column of row 1, and the selection shrinks to that one
  // cell.
  EXPECT_EQ(grid.Selection(), (TCellRange{1, 1, 1, 2}));
  key = VK_TAB;
  grid.KeyDown(key, ssShift);
  EXPECT_EQ(grid.Selection(), (TCellRange{9, 1, 9, 1}));
}

TEST(GridKeys, AKeyTheGridRefusesMovesNothing) {
  TKeyGrid host;
  // The handler runs before the grid acts on the key and shares the variable with it; setting it
  // to 0 means that the key is used up.
  host.grid->OnKeyDown = [](TPObject*, Word& key, TShiftState) {
    if (key == VK_DOWN) key = 0;
  };
  Word key = VK_DOWN;
  host.grid->KeyDown(key, 0);
  EXPECT_EQ(host.grid->Current(), (TCellCoord{1, 1}));
}

// For the second press of a double click Qt sends a MouseButtonDblClick instead of another press.
// The adapter has to turn it into a mouse down with ssDouble, or a handler would see two ups after
// one down.
TEST(GridMouse, TheAdapterGivesDownUpDownWithTheDoubleFlagUp) {
  TGridHost host;
  std::vector<std::string> events;
  host.grid->OnMouseDown = [&](TPObject*, TMouseButton, TShiftState shift, int, int) {
    events.push_back((shift & ssDouble) ? "double down" : "down");
  };
  host.grid->OnMouseUp = [&](TPObject*, TMouseButton, TShiftState shift, int, int) {
    events.push_back((shift & ssLeft) ? "up holding" : "up");
  };
  int doubleClicks = 0;
  host.grid->OnDblClick = [&](TPObject*) { ++doubleClicks; };
  QWidget* client = host.grid->viewport();
  const QPointF at(100, 60);
  // held lists the buttons still down after the event, so a release passes none. If the released
  // button were counted as held, the record would read "up holding".
  auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
    QMouseEvent event(type, at, client->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(client, &event);
  };
  send(QEvent::MouseButtonPress, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  send(QEvent::MouseButtonDblClick, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, Qt::NoButton);
  EXPECT_EQ(events, (std::vector<std::string>{"down", "up", "double down", "up"}));
  EXPECT_EQ(doubleClicks, 1);
}

// Column borders in the fixed row: the line after column 1 lies at 65 + 64.
TEST(GridMouse, DraggingABorderSizesTheLineAndReportsOnlyAppliedColumnWidths) {
  // The new size is the old one plus the way from the grip to the release. A column gripped at 130
  // and let go at 160 gets 64 + 30 = 94, and at 100 it gets 34. Letting go at 67 would give 1 and
  // at 40 would give -26; both are refused and the width stays 64. The row gripped at 49 and
  // released at 80 gets 24 + 31 = 55.
  struct Case {
    const char* what;
    bool rows;
    int releaseAt;
    int expectedSize;
    bool reported;
  } cases[] = {
      {"wider column", false, 160, 94, true},
      {"narrower column", false, 100, 34, true},
      {"a size of 1 is refused", false, 67, 64, false},
      {"a negative size is refused", false, 40, 64, false},
      {"a row is no column", true, 80, 55, false},
  };
  for (const Case& c : cases) {
    TGridHost host;
    TRecordingGrid& grid = *host.grid;
    grid.SetOptions(grid.Options() | goColSizing | goRowSizing);
    if (c.rows) {
      // The line after row 1 lies at 25 + 24, in the fixed column.
      grid.MouseDown(TMouseButton::mbLeft, ssLeft, 30, 49);
      ASSERT_EQ(grid.PointerState(), TGridState::RowSizing) << c.what;
      grid.MouseMove(ssLeft, 30, c.releaseAt);
      EXPECT_EQ(host.grid->viewport()->cursor().shape(), Qt::SplitVCursor);
      grid.MouseUp(TMouseButton::mbLeft, 0, 30, c.releaseAt);
      EXPECT_EQ(grid.GetRowHeights(1), c.expectedSize) << c.what;
    } else {
      // No button is held: the cursor has to show that the border can be gripped before the user
      // presses.
      grid.MouseMove(0, 130, 10);
      EXPECT_EQ(host.grid->viewport()->cursor().shape(), Qt::SplitHCursor) << c.what;
      grid.MouseDown(TMouseButton::mbLeft, ssLeft, 130, 10);
      ASSERT_EQ(grid.PointerState(), TGridState::ColSizing) << c.what;
      EXPECT_EQ(grid.SizingLine(), 1);
      // While a border is dragged, a line one pixel wide marks where it would go; the width falls
      // back to 0 when the drag is over.
      EXPECT_EQ(grid.OverlayWidth(), 1);
      grid.MouseMove(ssLeft, c.releaseAt, 10);
      grid.MouseUp(TMouseButton::mbLeft, 0, c.releaseAt, 10);
      EXPECT_EQ(grid.GetColWidths(1), c.expectedSize) << c.what;
    }
    EXPECT_EQ(grid.PointerState(), TGridState::Normal) << c.what;
    EXPECT_EQ(grid.OverlayWidth(), 0) << c.what;
    // An ASSERT, because the checks below read the first entry and it has to exist. A refused
    // width and a resized row must leave the list empty.
    ASSERT_EQ(grid.Resized.size(), c.reported ? 1u : 0u) << c.what;
    if (c.reported) {
      EXPECT_EQ(grid.Resized[0].Col, 1);
      EXPECT_EQ(grid.Resized[0].Width, c.expectedSize);
    }
  }
}

// With two fixed rows, y 10 lies in row 0, y 30 in row 1 and y 60 in the first scrollable row. A
// count of 1 leaves the borders only in the fixed row next to the data, so x 130 is a grip at y 30
// alone.
TEST(GridMouse, ColumnSizingRowCountLimitsTheBordersToTheLowerFixedRows) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetRowCount(6);
  grid.SetFixedRows(2);
  grid.SetOptions(grid.Options() | goColSizing);
  grid.ColSizingRowCount = 1;
  struct Case {
    int y;
    TGridState state;
  } cases[] = {{10, TGridState::Normal}, {30, TGridState::ColSizing}, {60, TGridState::Normal}};
  for (const Case& c : cases) {
    TGridState state;
    int index, position, offset;
    grid.DetectSizingState(130, c.y, state, index, position, offset);
    EXPECT_EQ(state, c.state) << "y " << c.y;
  }
  // -1 lifts the limit, and the upper fixed row offers the border again.
  grid.ColSizingRowCount = -1;
  TGridState state;
  int index, position, offset;
  grid.DetectSizingState(130, 10, state, index, position, offset);
  EXPECT_EQ(state, TGridState::ColSizing);
}

// The press at y 85 lies in row 3, which spans 75 to 99; releasing at 135 is in row 5 and at 35 in
// row 1. The move is reported with its start and target row, and a drop on the row it came from
// reports nothing.
TEST(GridMouse, RowsAreDraggedByTheirFixedCellsWithADropIndicator) {
  struct Case {
    const char* what;
    int dropY;
    int from, to;
    bool moved;
  } cases[] = {
      {"down two rows", 25 * 5 + 10, 3, 5, true},
      {"up", 25 * 1 + 10, 3, 1, true},
      {"where it started", 25 * 3 + 10, 3, 3, false},
  };
  for (const Case& c : cases) {
    TGridHost host;
    TRecordingGrid& grid = *host.grid;
    grid.SetRowCount(10);
    grid.SetOptions(grid.Options() | goRowMoving);
    std::vector<std::pair<int, int>> moved;
    grid.OnRowMoved = [&](TPObject*, int from, int to) { moved.push_back({from, to}); };
    grid.MouseDown(TMouseButton::mbLeft, ssLeft, 30, 25 * 3 + 10);
    ASSERT_EQ(grid.PointerState(), TGridState::RowMoving) << c.what;
    EXPECT_TRUE(host.timer->Running());
    // The interval the grid asked for, in milliseconds. The manual timer just stores it, so the
    // test does not wait.
    EXPECT_EQ(host.timer->Interval, 60);
    EXPECT_EQ(grid.OverlayWidth(), 5);
    // Over the fixed column the pointer is followed by the timer.
    grid.MouseMove(ssLeft, 30, c.dropY);
    // MouseMove alone is not enough here; the drop target is checked after a tick has taken over
    // the pointer's place.
    host.timer->Fire();
    EXPECT_EQ(grid.DragTo(), c.to) << c.what;
    grid.MouseUp(TMouseButton::mbLeft, 0, 30, c.dropY);
    EXPECT_FALSE(host.timer->Running());
    EXPECT_EQ(grid.OverlayWidth(), 0);
    if (c.moved) {
      EXPECT_EQ(moved, (std::vector<std::pair<int, int>>{{c.from, c.to}})) << c.what;
    } else {
      EXPECT_TRUE(moved.empty()) << c.what;
    }
  }
}

TEST(GridMouse, ColumnDragBeyondTheViewScrollsOneLineATick) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetColCount(10);
  grid.SetOptions(grid.Options() | goColMoving);
  grid.MouseDown(TMouseButton::mbLeft, ssLeft, 70, 10);
  ASSERT_EQ(grid.PointerState(), TGridState::ColMoving);
  // Past the last fully visible column (the client ends at 325).
  grid.MouseMove(ssLeft, 330, 10);
  // The first tick only brings the target from column 1 to 4, the last one in view, and leaves the
  // view alone.
  host.timer->Fire();
  EXPECT_EQ(grid.DragTo(), 4);
  EXPECT_EQ(grid.LeftCol(), 1);
  // The target already stands at the edge, so this tick scrolls by one column and moves the target
  // on with it.
  host.timer->Fire();
  EXPECT_EQ(grid.LeftCol(), 2);
  EXPECT_EQ(grid.DragTo(), 5);
  // Dropping column 1 at 5 also renumbers the current cell: it was in column 1 and must follow its
  // data.
  grid.MouseUp(TMouseButton::mbLeft, 0, 330, 10);
  // The current cell went with its column.
  EXPECT_EQ(grid.Col(), 5);
  EXPECT_EQ(grid.PointerState(), TGridState::Normal);
}

// The press at (100, 40) is in cell (1, 1), which stays the anchor, and the move to (170, 140)
// stretches the selection to column 2 and row 5, the last in view. At y 400 no row lies under the
// pointer, so each of the three ticks adds one: rows 6, 7 and 8, with row 4 at the top so that 8
// still fits.
TEST(GridMouse, SelectingBelowTheViewScrollsEveryTickAndStopsOnRelease) {
  TKeyGrid host;
  TRecordingGrid& grid = *host.grid;
  grid.MouseDown(TMouseButton::mbLeft, ssLeft, 100, 40);
  ASSERT_EQ(grid.PointerState(), TGridState::Selecting);
  EXPECT_EQ(grid.Current(), (TCellCoord{1, 1}));
  grid.MouseMove(ssLeft, 170, 140);
  EXPECT_EQ(grid.Selection(), (TCellRange{1, 1, 2, 5}));
  grid.MouseMove(ssLeft, 170, 400);
  for (int i = 0; i < 3; ++i) host.timer->Fire();
  EXPECT_EQ(grid.Selection(), (TCellRange{1, 1, 2, 8}));
  EXPECT_EQ(grid.TopRow(), 4);
  grid.MouseUp(TMouseButton::mbLeft, 0, 170, 400);
  EXPECT_FALSE(host.timer->Running());
  host.timer->Fire();
  EXPECT_EQ(grid.Selection(), (TCellRange{1, 1, 2, 8}));
  // Losing the pointer in the middle cancels the operation.
  grid.MouseDown(TMouseButton::mbLeft, ssLeft, 100, 40);
  ASSERT_TRUE(host.timer->Running());
  // Cancelling has to stop the timer as well as the state; a timer left running would go on
  // scrolling with no button held.
  grid.CancelMode();
  EXPECT_FALSE(host.timer->Running());
  EXPECT_EQ(grid.PointerState(), TGridState::Normal);
}

// A column of -1 means that no cell is hot. A fixed cell becomes hot only once the options ask for
// it, is marked as pressed between mouse down and up, and reports its click once. Only fixed rows
// are asked for here, so the cell at (30, 60) in the fixed column stays cold.
TEST(GridMouse, FixedCellsGetHotAndReportClicksOnlyWhereAsked) {
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  std::vector<TCellCoord> clicked;
  grid.OnFixedCellClick = [&](TPObject*, int col, int row) { clicked.push_back({col, row}); };
  grid.MouseMove(0, 100, 10);
  EXPECT_EQ(grid.HotCell().Col, -1);
  grid.SetOptions(grid.Options() | goFixedRowClick | goFixedHotTrack);
  grid.MouseMove(0, 100, 40);  // a scrollable cell is never hot
  EXPECT_EQ(grid.HotCell().Col, -1);
  grid.MouseMove(0, 100, 10);
  EXPECT_EQ(grid.HotCell().Col, 1);
  EXPECT_EQ(grid.HotCell().Row, 0);
  grid.MouseDown(TMouseButton::mbLeft, ssLeft, 100, 10);
  EXPECT_TRUE(grid.HotCell().Pressed);
  grid.MouseUp(TMouseButton::mbLeft, 0, 100, 10);
  EXPECT_FALSE(grid.HotCell().Pressed);
  EXPECT_EQ(clicked, std::vector<TCellCoord>{(TCellCoord{1, 0})});
  // Fixed columns are not asked for.
  grid.MouseMove(0, 30, 60);
  EXPECT_EQ(grid.HotCell().Col, -1);
}

// One wheel notch is 120, and a negative delta turns towards the user, which moves down. The
// second upward notch finds row 1 current and stays there instead of entering the fixed row; in
// the same way row 29 is the end downwards.
TEST(GridMouse, TheWheelMovesTheCurrentRowWithinTheScrollableRows) {
  TKeyGrid host;
  TRecordingGrid& grid = *host.grid;
  EXPECT_TRUE(grid.DoMouseWheel(0, -120));
  EXPECT_EQ(grid.Row(), 2);
  grid.DoMouseWheel(0, 120);
  grid.DoMouseWheel(0, 120);
  EXPECT_EQ(grid.Row(), 1);
  grid.SetRow(29);
  grid.DoMouseWheel(0, -120);
  EXPECT_EQ(grid.Row(), 29);
}

// The press at (30, 60) is on the fixed cell of row 2 with row moving on, so without the exception
// it would start a drag with its drop indicator. The grid has to catch the error, pass it to the
// application's handler and leave no indicator, as no mouse up can be counted on to remove it.
TEST(GridMouse, AFailingMouseDownHandlerIsReportedAndLeavesNoIndicator) {
  struct TRecorder : IApplicationExceptionHandler {
    void HandleException(const std::exception_ptr& error) override { errors.push_back(error); }
    std::vector<std::exception_ptr> errors;
  } recorder;
  SetApplicationExceptionHandler(&recorder);
  TGridHost host;
  TRecordingGrid& grid = *host.grid;
  grid.SetOptions(grid.Options() | goRowMoving);
  grid.OnMouseDown = [](TPObject*, TMouseButton, TShiftState, int, int) {
    throw PException(QStringLiteral("handler failed"));
  };
  EXPECT_NO_THROW(grid.MouseDown(TMouseButton::mbLeft, ssLeft, 30, 60));
  // The recorder is a local object, so it is taken out before the checks: a failing ASSERT leaves
  // the test at once and must not leave its address installed.
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(grid.OverlayWidth(), 0);
  ASSERT_EQ(recorder.errors.size(), 1u);
}

// The origin moves on by whole lines of 24 or 64 pixels and keeps the rest. From 100 to 150 is two
// rows, so the origin becomes 148; 160 is only 12 further and does nothing; 110 is 38 back, one
// row, and the origin becomes 124. The last step keeps y at 124 and goes 140 to the left, two
// columns of 64.
TEST(GridMouse, APanScrollsWholeLines) {
  TKeyGrid host;
  TRecordingGrid& grid = *host.grid;
  grid.SetTopRow(10);
  grid.PanStart(QPoint(100, 100));
  grid.PanMove(QPoint(100, 150));  // two rows down with the finger: two rows back
  EXPECT_EQ(grid.TopRow(), 8);
  grid.PanMove(QPoint(100, 160));  // less than a row further
  EXPECT_EQ(grid.TopRow(), 8);
  grid.PanMove(QPoint(100, 110));  // up by one whole row from the last origin (148)
  EXPECT_EQ(grid.TopRow(), 9);
  grid.PanMove(QPoint(-40, 124));  // left by two whole columns
  EXPECT_EQ(grid.LeftCol(), 3);
  EXPECT_EQ(grid.TopRow(), 9);
}

// A key grid that can be edited, with its cell texts kept in a map under "col,row". A cell not yet
// written reads "old". Both callbacks hold this object's address, so it must stay in place and
// outlive the grid.
struct TEditGrid : TKeyGrid {
  TEditGrid() {
    grid->SetOptions(grid->Options() | goEditing);
    grid->OnGetEditText = [this](TPObject*, int col, int row, QString& value) {
      value = texts.value(QStringLiteral("%1,%2").arg(col).arg(row), QStringLiteral("old"));
    };
    grid->OnSetEditText = [this](TPObject*, int col, int row, const QString& value) {
      texts[QStringLiteral("%1,%2").arg(col).arg(row)] = value;
    };
  }
  // The grid goes first: closing its window stores the editor's text.
  ~TEditGrid() { window.reset(); }
  // Sends a key press without a release and then runs the event loop, so that work the grid or
  // editor has queued is done before the next check.
  void Type(QWidget* target, int key, const QString& text, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &event);
    QCoreApplication::processEvents();
  }
  // As a member of the derived struct this map is destroyed before the base's window. The
  // destructor therefore drops the window by hand, while the callback still has a map to write to.
  QMap<QString, QString> texts;
};

TEST(GridEditor, AGridFreesItsEditorWithoutPlacingItAgain) {
  // Typed open, closed by Enter, opened again: the grid goes while its editor has the focus.
  TEditGrid host;
  TRecordingGrid* grid = host.grid;
  host.Type(grid, Qt::Key_A, QStringLiteral("a"));
  TInplaceEditDst* editor = grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  // Enter closes the editor but keeps the object, so the same pointer is used again below when the
  // grid opens it a second time.
  host.Type(editor, Qt::Key_Return, QStringLiteral("\r"));
  ASSERT_FALSE(grid->EditorOpen());
  host.Type(grid, Qt::Key_Return, QStringLiteral("\r"));
  ASSERT_TRUE(editor->hasFocus());
  // Finishing the deletion is itself the check: the focused editor goes down with the grid, and
  // the grid must not try to move or show it on the way. Deleting a child also takes it out of its
  // window, so the window does not delete it again.
  delete grid;
  host.grid = nullptr;
}

// The first character goes to the grid, which opens the editor and puts it in place of the old
// text, so the editor holds "a" and not "olda". Further keys go to the editor itself, and Enter
// stores "ab" for the cell through the callback.
TEST(GridEditor, TypingOpensTheEditorWithTheCharacterAndEnterClosesIt) {
  TEditGrid host;
  TRecordingGrid& grid = *host.grid;
  ASSERT_TRUE(grid.IsActiveControl());
  host.Type(&grid, Qt::Key_A, QStringLiteral("a"));
  ASSERT_TRUE(grid.EditorOpen());
  TInplaceEditDst* editor = grid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->text(), QStringLiteral("a"));
  // Exactly cell (1, 1) without its lines: left 65, top 25, 64 × 24.
  EXPECT_EQ(editor->geometry(), QRect(65, 25, 64, 24));
  host.Type(editor, Qt::Key_B, QStringLiteral("b"));
  host.Type(editor, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_FALSE(grid.EditorOpen());
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(host.texts.value(QStringLiteral("1,1")), QStringLiteral("ab"));
  // -1 tells that no cell is being edited.
  EXPECT_EQ(grid.EditorCol(), -1);
  // Enter on the grid opens it again with the cell's text, all selected.
  host.Type(&grid, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_EQ(editor->selectedText(), QStringLiteral("ab"));
}

TEST(GridEditor, TheEditorPassesNavigationToTheGridAndKeepsTheRest) {
  TEditGrid host;
  TRecordingGrid& grid = *host.grid;
  Word f2 = VK_F2;
  grid.KeyDown(f2, 0);
  TInplaceEditDst* editor = grid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  // F2 leaves the caret after the text.
  EXPECT_FALSE(editor->hasSelectedText());
  // After the three characters of "old", so the x typed next is appended and gives "oldx".
  EXPECT_EQ(editor->cursorPosition(), 3);
  host.Type(editor, Qt::Key_X, QStringLiteral("x"));
  // Down belongs to the grid: leaving the cell stores the text first, then the editor goes with
  // the current cell to row 2.
  host.Type(editor, Qt::Key_Down, QString());
  EXPECT_EQ(grid.Current(), (TCellCoord{1, 2}));
  EXPECT_EQ(host.texts.value(QStringLiteral("1,1")), QStringLiteral("oldx"));
  // Left and Right stay in the editor unless it is always shown.
  host.Type(editor, Qt::Key_Right, QString());
  EXPECT_EQ(grid.Current(), (TCellCoord{1, 2}));
  // A character the grid refuses to change is dropped.
  grid.EditorWritable = false;
  // setText comes from the program and is not held back; only what the user types, here a letter
  // and a backspace, is dropped.
  editor->setText(QStringLiteral("keep"));
  host.Type(editor, Qt::Key_Z, QStringLiteral("z"));
  host.Type(editor, Qt::Key_Backspace, QStringLiteral("\b"));
  EXPECT_EQ(editor->text(), QStringLiteral("keep"));
}

// With this option the editor is there without F2 or typing, so the arrows have two jobs. With the
// caret at 1 in "old", Right moves it to 2 and the column stays; with the caret at the end, the
// same key takes the grid to column 2.
TEST(GridEditor, WithTheEditorAlwaysShownArrowsLeaveOnlyAtTheTextEnds) {
  TEditGrid host;
  TRecordingGrid& grid = *host.grid;
  grid.SetOptions(grid.Options() | goAlwaysShowEditor);
  TInplaceEditDst* editor = grid.InplaceEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  editor->setFocus();
  editor->setCursorPosition(1);
  host.Type(editor, Qt::Key_Right, QString());
  EXPECT_EQ(grid.Col(), 1);
  EXPECT_EQ(editor->cursorPosition(), 2);
  // false moves the caret without selecting, so Right finds it at the end of the text with nothing
  // marked.
  editor->end(false);
  host.Type(editor, Qt::Key_Right, QString());
  EXPECT_EQ(grid.Col(), 2);
  // Row select takes the editor away.
  grid.SetOptions(grid.Options() | goRowSelect);
  EXPECT_FALSE(grid.HasOption(goAlwaysShowEditor));
}

// Each key either goes to the grid, edits the text or is dropped, and the pair of text and current
// cell tells which. Ctrl+Delete leaves the text whole because the editor passes it on, whereas
// plain Delete takes the "o" unless the grid allows no changes.
TEST(GridEditor, KeysTheEditorSendsToTheGridOrDrops) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    TGridOptions extra;
    bool writable;
    QString expectedText;
    TCellCoord expectedCell;
  } cases[] = {
      {"escape is the grid's",
       Qt::Key_Escape,
       Qt::NoModifier,
       QStringLiteral("\x1b"),
       0,
       true,
       QStringLiteral("old"),
       {1, 1}},
      {"tab moves the grid",
       Qt::Key_Tab,
       Qt::NoModifier,
       QStringLiteral("\t"),
       goTabs,
       true,
       QStringLiteral("old"),
       {2, 1}},
      {"ctrl delete is the grid's",
       Qt::Key_Delete,
       Qt::ControlModifier,
       QString(),
       0,
       true,
       QStringLiteral("old"),
       {1, 1}},
      {"delete edits",
       Qt::Key_Delete,
       Qt::NoModifier,
       QString(),
       0,
       true,
       QStringLiteral("ld"),
       {1, 1}},
      {"delete is dropped when nothing may change",
       Qt::Key_Delete,
       Qt::NoModifier,
       QString(),
       0,
       false,
       QStringLiteral("old"),
       {1, 1}},
      {"home stays in the editor",
       Qt::Key_Home,
       Qt::NoModifier,
       QString(),
       0,
       true,
       QStringLiteral("old"),
       {1, 1}},
  };
  for (const Case& c : cases) {
    TEditGrid host;
    TRecordingGrid& grid = *host.grid;
    grid.SetOptions(grid.Options() | c.extra);
    Word f2 = VK_F2;
    grid.KeyDown(f2, 0);
    TInplaceEditDst* editor = grid.InplaceEditor();
    ASSERT_NE(editor, nullptr) << c.what;
    // Set after F2 has opened the editor, so each case starts from an open editor and the flag
    // bears only on the key under test.
    grid.EditorWritable = c.writable;
    // F2 leaves the caret behind the text, where Delete would find nothing to remove.
    editor->setCursorPosition(0);
    host.Type(editor, c.key, c.text, c.modifiers);
    // After Tab this does not show which cell the editor holds, since both cells read "old"; the
    // current cell checked next shows the move.
    EXPECT_EQ(editor->text(), c.expectedText) << c.what;
    EXPECT_EQ(grid.Current(), c.expectedCell) << c.what;
  }
}

}  // namespace
