// The search box of an option's action panel: what the user types reaches the manager once per
// change and the manager's own text is not sent back; Enter, Escape, Up and Down go on to the
// grid while the other keys stay in the box; the row count left of the frame; the box's place
// on its panel; and either of the manager and the panel may go first.

#include <gtest/gtest.h>

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <memory>

#include "options/ActionPanels.h"
#include "options/OptionManager.h"
#include "options/OptionPanels.h"
#include "options/SearchAction.h"
#include "ui/Panels.h"

namespace {

// Counts the search texts it is given.
class TSearchRecordingManager : public TOptionManager {
public:
  void SetSearchText(const QString& text) override {
    Sent << text;
    TOptionManager::SetSearchText(text);
  }
  // The option panel as the manager's component, with its search box.
  void Show(TOptionPanel* panel) {
    FComponent = panel;
    CreateSearchAction();
  }
  // The panel stays with the caller.
  void LetGoOfPanel() { FComponent = nullptr; }
  QStringList Sent;
};

// The keys a grid would have had.
class TKeyRecorder : public QWidget {
public:
  QList<int> Keys;

protected:
  void keyPressEvent(QKeyEvent* event) override { Keys << event->key(); }
};

void Press(QWidget* target, int key) {
  QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

class SearchBox : public ::testing::Test {
protected:
  SearchBox() {
    panel = TOptionPanel::CreateForManager(manager.get(), 1, false, 0, nullptr);
    panel->resize(900, 400);
    manager->Show(panel);
    action = manager->GetSearchAction();
  }
  std::unique_ptr<TSearchRecordingManager> manager = PMake<TSearchRecordingManager>();
  TOptionPanel* panel = nullptr;
  TSearchOptionAction* action = nullptr;
};

TEST_F(SearchBox, TypedTextReachesTheManagerOnceAndItsOwnTextIsNotSentBack) {
  ASSERT_NE(action, nullptr);
  TPButtonedSendKeyEdit* edit = action->Edit();
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(edit, &a);
  QKeyEvent b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
  QCoreApplication::sendEvent(edit, &b);
  EXPECT_EQ(manager->Sent, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
  EXPECT_EQ(manager->GetSearchText(), QStringLiteral("ab"));

  // The manager shows its own text (Escape in the grid emptied it): nothing comes back.
  action->ShowSearchText(QString());
  EXPECT_EQ(edit->text(), QString());
  EXPECT_EQ(manager->Sent.size(), 2);

  // A key typed in the grid goes through the box, once; the manager's text had stayed "ab".
  manager->TypeSearchKey(QChar(u'ł'));
  EXPECT_EQ(edit->text(), QStringLiteral("abł"));
  EXPECT_EQ(manager->Sent,
            (QStringList{QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abł")}));
}

TEST_F(SearchBox, NavigationKeysGoToTheGridAndTheOthersStayInTheBox) {
  ASSERT_NE(action, nullptr);
  TPButtonedSendKeyEdit* edit = action->Edit();
  const struct {
    const char* name;
    int key;
    bool withTarget, forwarded;
  } cases[] = {
      {"Down", Qt::Key_Down, true, true},
      {"Up", Qt::Key_Up, true, true},
      {"Enter", Qt::Key_Return, true, true},
      {"keypad Enter", Qt::Key_Enter, true, true},
      {"Escape", Qt::Key_Escape, true, true},
      {"Left", Qt::Key_Left, true, false},
      {"Right", Qt::Key_Right, true, false},
      {"Home", Qt::Key_Home, true, false},
      {"Down without a grid", Qt::Key_Down, false, false},
      {"Escape without a grid", Qt::Key_Escape, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TKeyRecorder grid;
    action->SetKeyTarget(c.withTarget ? &grid : nullptr);
    action->ShowSearchText(QStringLiteral("abc"));
    edit->setCursorPosition(1);
    Press(edit, c.key);
    EXPECT_EQ(grid.Keys, c.forwarded ? QList<int>{c.key} : QList<int>{});
    // A forwarded key leaves the caret and the text where they were.
    if (c.forwarded) {
      EXPECT_EQ(edit->cursorPosition(), 1);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
  }
  Press(edit, Qt::Key_Right);
  EXPECT_EQ(edit->cursorPosition(), 2);
}

// Letters, digits, the space and Backspace typed in the box edit the box's own text where its
// caret and selection are (Ctrl+A then a letter replaces the text); typed elsewhere in the
// browse they still add to the search text.
TEST_F(SearchBox, KeysTypedInTheBoxEditItsSelection) {
  ASSERT_NE(action, nullptr);
  TPButtonedSendKeyEdit* edit = action->Edit();
  panel->show();
  QApplication::setActiveWindow(panel);
  const struct {
    const char* name;
    Word key;
    bool inBox;
    bool managerTakes;
    const char* text;
  } cases[] = {
      {"a letter in the box", 'Z', true, false, "lipa"},
      {"a digit in the box", '7', true, false, "lipa"},
      {"Backspace in the box", 8, true, false, "lipa"},
      {"the space in the box", 32, true, false, "lipa"},
      {"a letter elsewhere", 'Z', false, true, "lipaz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    edit->setText(QStringLiteral("lipa"));
    if (c.inBox) {
      edit->setFocus();
    } else {
      edit->clearFocus();
    }
    edit->selectAll();
    EXPECT_EQ(manager->HandleShortcut(c.key, 0), c.managerTakes);
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.text));
  }
  // The box itself replaces its selection.
  edit->setText(QStringLiteral("lipa"));
  edit->setFocus();
  edit->selectAll();
  QKeyEvent z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  QCoreApplication::sendEvent(edit, &z);
  EXPECT_EQ(edit->text(), QStringLiteral("z"));
  EXPECT_EQ(manager->GetSearchText(), QStringLiteral("z"));
  panel->hide();
}

TEST_F(SearchBox, TheCountReadsRowsAndMarkedRowsLeftOfTheFrame) {
  const struct {
    int count, marked;
    const char* text;
  } cases[] = {{1250, 3, "1250 (3)"}, {0, 0, ""}, {7, 0, "7"}, {1, 1, "1 (1)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TSearchOptionAction::CountText(c.count, c.marked), QString::fromUtf8(c.text));
  }
  ASSERT_NE(action, nullptr);
  manager->ShowRowCount(1250, 3);
  EXPECT_EQ(action->CountLabel()->text(), QStringLiteral("1250 (3)"));
  // The label's right edge stays 6 pixels left of the frame, also after the text grew.
  action->SetLeft(600);
  EXPECT_EQ(action->CountLabel()->x() + action->CountLabel()->width(), 594);
  manager->ShowRowCount(125000, 0);
  EXPECT_EQ(action->CountLabel()->text(), QStringLiteral("125000"));
  EXPECT_EQ(action->CountLabel()->x() + action->CountLabel()->width(), 594);
  EXPECT_EQ(action->CountLabel()->toolTip(),
            QStringLiteral("Zawiera aktualnie przefiltrowaną liczbę wierszy. Liczba w nawiasie "
                           "wskazuje ilość wierszy zaznaczonych."));
}

TEST_F(SearchBox, TheBoxTakesItsSizeAndPlaceOnItsPanel) {
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetCaption(), QStringLiteral("Szukaj"));
  EXPECT_EQ(action->GetWidth(), 130);
  EXPECT_EQ(action->GetHeight(), 18);
  // On the grid's 44 pixel panel: the 24 pixel frame centred and one pixel up, the edit inside
  // its margins.
  EXPECT_EQ(action->Control(), panel->GetActionPanel());
  EXPECT_EQ(action->Frame()->geometry(), QRect(action->Frame()->x(), 9, 130, 24));
  EXPECT_EQ(action->Edit()->geometry(), QRect(5, 3, 120, 18));
  EXPECT_EQ(action->Frame()->parentWidget(), panel->GetActionPanel());
  EXPECT_EQ(action->CountLabel()->parentWidget(), panel->GetActionPanel());
  EXPECT_EQ(action->CountLabel()->font().pointSize(), 7);
  EXPECT_FALSE(action->Edit()->actions().isEmpty());

  // A panel lower than 22 pixels grows to 22.
  QWidget low;
  low.resize(300, 10);
  auto loose = PMake<TSearchOptionAction>();
  loose->PlaceInto(&low);
  EXPECT_EQ(low.height(), 22);
  EXPECT_EQ(loose->Frame()->geometry(), QRect(0, -2, 130, 24));
  // Without a manager the text goes nowhere, and no key target keeps every key.
  loose->SetSearchText(QStringLiteral("x"));
  EXPECT_EQ(loose->Edit()->text(), QStringLiteral("x"));
}

TEST_F(SearchBox, EitherTheManagerOrThePanelMayGoFirst) {
  ASSERT_NE(action, nullptr);
  // The panel first: the manager forgets its search box and still takes texts and counts.
  {
    auto other = PMake<TSearchRecordingManager>();
    TOptionPanel* otherPanel = TOptionPanel::CreateForManager(other.get(), 1, false, 0, nullptr);
    other->Show(otherPanel);
    ASSERT_NE(other->GetSearchAction(), nullptr);
    other->LetGoOfPanel();
    delete otherPanel;
    EXPECT_EQ(other->GetSearchAction(), nullptr);
    other->SetSearchText(QStringLiteral("abc"));
    other->ShowRowCount(3, 0);
    other->TypeSearchKey(QChar(u'd'));
    EXPECT_EQ(other->GetSearchText(), QStringLiteral("abcd"));
  }
  // The manager first: the panel's box no longer reaches it (a freed manager under ASan).
  manager->LetGoOfPanel();
  manager.reset();
  action->Edit()->setText(QStringLiteral("po"));
  delete panel;
}

}  // namespace
