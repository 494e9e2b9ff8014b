/*
 * Checks three agreements between a window and its controls: listeners join and leave the window's
 * lists, a placeable moves and owns the control it wraps, and edit commands respect password and
 * read-only fields. Registry stands for the window and only keeps the lists, so their counts show
 * who is registered. The edit tests work on real Qt widgets and read the result back through
 * TClipboardDst.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "foundation/Listeners.h"
#include "ui/ClipboardDst.h"
#include "ui/IVelmora.h"

namespace {

// Does nothing when called; the tests only count whether it is registered.
struct Shortcut : TShortcutListener {
  void HandleShortcut(Word&, TShiftState, bool&) override {}
  bool IsShortcutActive() override { return true; }
};

struct Focus : TFocusChangeListener {
  void FocusChanged(QWidget*, bool&) override {}
};

// A window's registry of listeners, as a form keeps them.
struct Registry : IComponentEventSource {
  TListenerList shortcuts, focus;
  // A null listener is passed over, so it leaves the count unchanged.
  void AddShortcutListener(TShortcutListener* listener) override {
    if (listener) shortcuts.RegisterListener(listener);
  }
  void AddFocusChangeListener(TFocusChangeListener* listener) override {
    if (listener) focus.RegisterListener(listener);
  }
};

TEST(LayoutListeners, RegisterAndUnregister) {
  Registry window;
  ILayoutListenerAdapter nothing;
  RegisterLayoutListener(window, nothing);
  EXPECT_EQ(window.shortcuts.Count(), 0);
  EXPECT_EQ(window.focus.Count(), 0);
  nothing.UnregisterListeners();

  auto* shortcut = PNew<Shortcut>();
  auto* focus = PNew<Focus>();
  {
    TLayoutListenerAbs both(shortcut, focus);
    RegisterLayoutListener(window, both);
    EXPECT_EQ(window.shortcuts.Count(), 1);
    EXPECT_EQ(window.focus.Count(), 1);
    both.UnregisterListeners();
    EXPECT_EQ(window.shortcuts.Count(), 0);
    EXPECT_EQ(window.focus.Count(), 0);
    // Registered once more so that the end of the block has something to undo; after the explicit
    // call above, both lists were already empty.
    RegisterLayoutListener(window, both);
  }
  // Freed with the holder: they left the window's lists.
  EXPECT_EQ(window.shortcuts.Count(), 0);
  EXPECT_EQ(window.focus.Count(), 0);
}

TEST(Placeables, AnyControlAlignedNeverFocusedAndOwned) {
  QWidget parent;
  parent.resize(200, 100);
  // QPointer turns null when its widget is deleted, which is how the last check sees that the
  // placeable took the control with it.
  QPointer<QWidget> control = new QWidget;
  {
    TControlAllignedPlaceable placeable(control);
    placeable.SetParent(&parent);
    placeable.SetBounds(10, 20, 30, 40);
    EXPECT_EQ(control->geometry(), QRect(10, 20, 30, 40));
    placeable.SetHeight(25);
    placeable.SetLeft(5);
    EXPECT_EQ(
        QRect(placeable.GetLeft(), placeable.GetTop(), placeable.GetWidth(), placeable.GetHeight()),
        QRect(5, 20, 30, 25));
    EXPECT_FALSE(placeable.CanFocus());
    control->setFocusPolicy(Qt::StrongFocus);
    placeable.SetFocus();
    EXPECT_FALSE(control->hasFocus());
    placeable.SetAlign(TAlign::alTop);
    // Aligned to the top, the control moves to the corner and takes the parent's width of 200, but
    // keeps the height of 25 set before.
    EXPECT_EQ(control->geometry(), QRect(0, 0, 200, 25));
  }
  EXPECT_TRUE(control.isNull());
}

TEST(EditCommands, PasswordEditsNeverGiveTheirText) {
  TClipboardDst clipboard;
  // A password field refuses copy and cut but still allows deleting a selection, unless it is
  // read-only. Read-only plain text may be copied but not changed.
  const struct {
    bool password, readOnly, selected;
    bool copy, cut, del;
  } cases[] = {
      {false, false, true, true, true, true},     {false, true, true, true, false, false},
      {false, false, false, false, false, false}, {true, false, true, false, false, true},
      {true, true, true, false, false, false},    {true, false, false, false, false, false}};
  for (const auto& c : cases) {
    QLineEdit edit;
    edit.setText(QStringLiteral("tajne hasło"));
    if (c.password) edit.setEchoMode(QLineEdit::Password);
    edit.setReadOnly(c.readOnly);
    if (c.selected) edit.setSelection(0, 5);
    TEditPopupEventSource commands(&edit);
    EXPECT_EQ(commands.CanCopy(), c.copy);
    EXPECT_EQ(commands.CanCut(), c.cut);
    EXPECT_EQ(commands.CanDelete(), c.del);
    EXPECT_TRUE(commands.CanSelectAll());
    // A marker text: Copy and Cut are called even where they are not allowed, and the marker must
    // survive them.
    clipboard.SetText(QStringLiteral("przed"));
    commands.Copy();
    commands.Cut();
    if (!c.copy) {
      EXPECT_EQ(clipboard.GetText(), QStringLiteral("przed"));
    }
  }
  // Delete empties the whole text, not only the selection.
  QLineEdit edit;
  edit.setText(QStringLiteral("abc def"));
  edit.setSelection(0, 3);
  TEditPopupEventSource commands(&edit);
  commands.Delete();
  EXPECT_EQ(edit.text(), QString());
  // With the text gone there is nothing left to select.
  EXPECT_FALSE(commands.CanSelectAll());
}

TEST(EditCommands, CopyPasteAndUndoThroughTheProgramsClipboard) {
  TClipboardDst clipboard;
  QPlainTextEdit memo;
  memo.setPlainText(QStringLiteral("wiersz"));
  memo.selectAll();
  TEditPopupEventSource commands(&memo);
  ASSERT_TRUE(commands.CanCopy());
  commands.Copy();
  EXPECT_EQ(clipboard.GetText(), QStringLiteral("wiersz"));
  EXPECT_TRUE(commands.CanPaste());
  // The whole text is still selected, so the paste replaces it with an equal copy. The text looks
  // unchanged, but the edit can now be undone.
  commands.Paste();
  EXPECT_EQ(memo.toPlainText(), QStringLiteral("wiersz"));
  EXPECT_TRUE(commands.CanUndo());
}

}  // namespace
