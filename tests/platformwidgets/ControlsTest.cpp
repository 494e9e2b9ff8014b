/*
 * Checks the widget wrappers, first their lifetime and then their behaviour. A control can be tied
 * both to an owning TPComponent and to a Qt parent widget, and either may be destroyed first, so
 * the lifetime tests build such pairs through PNew and watch with QPointer that each control goes
 * exactly once. The remaining tests cover memo sizing and keys, scroll reports, form lookup and
 * active control, labels, visibility and caret position. Controls made there with a null owner are
 * freed by their parent or deleted by the test.
 */
#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QMainWindow>

#include "platformwidgets/PStdControls.h"

namespace {
using TMake = std::function<QWidget*(TPComponent*)>;

// Wraps PNew for one class in a common function type, so a single loop can create controls of
// different classes. T must convert implicitly to QWidget*.
template <class T>
TMake Make() {
  return [](TPComponent* owner) -> QWidget* { return PNew<T>(owner); };
}

struct Wrapper {
  const char* name;
  TMake make;
};

// A wrapper class missing from this list is not covered by the test that frees each one through
// its owner, its parent and directly.
QList<Wrapper> AllWrappers() {
  return {
      {"TPForm", Make<TPForm>()},
      {"TPLoaderForm", Make<TPLoaderForm>()},
      {"TPPanel", Make<TPPanel>()},
      {"TPScrollBox", Make<TPScrollBox>()},
      {"TPMemo", Make<TPMemo>()},
      {"TPEdit", Make<TPEdit>()},
      {"TPSplitter", Make<TPSplitter>()},
      {"TPButtonedEdit", Make<TPButtonedEdit>()},
      {"TPPaintBox", Make<TPPaintBox>()},
      {"TPScrollBar", Make<TPScrollBar>()},
      {"TPButton", Make<TPButton>()},
      {"TPSpeedButton", Make<TPSpeedButton>()},
      {"TPBitBtn", Make<TPBitBtn>()},
      {"TPShape", Make<TPShape>()},
      {"TPLabelEdit", Make<TPLabelEdit>()},
      {"TPCheckBox", Make<TPCheckBox>()},
      {"TPComboBox", Make<TPComboBox>()},
      {"TPRadioButton", Make<TPRadioButton>()},
      {"TPLabel", Make<TPLabel>()},
      {"TPImage", Make<TPImage>()},
      {"TPProgressBar", Make<TPProgressBar>()},
      {"TPTreeView", Make<TPTreeView>()},
      {"TPListBox", Make<TPListBox>()},
      {"TPSpinEdit", Make<TPSpinEdit>()},
      {"TPLinkLabel", Make<TPLinkLabel>()},
      {"TPPopupMenu", Make<TPPopupMenu>()},
  };
}

// Containers that hand children owned elsewhere over to their owners when destroyed.
QList<Wrapper> DetachingContainers() {
  return {{"TPPanel", Make<TPPanel>()}, {"TPForm", Make<TPForm>()}};
}

// A font's pixel size is not its line height, and the relation depends on the installed font, so
// sizes from 6 to 63 are tried until the height matches. If none does, the test is marked as
// failed and goes on with a default font.
QFont FontOfTextHeight(int height) {
  for (int pixels = 6; pixels < 64; ++pixels) {
    QFont font;
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() == height) return font;
  }
  ADD_FAILURE() << "no font of text height " << height;
  return QFont();
}
}  // namespace

TEST(Controls, EveryWrapperIsFreedOnceWhicheverRelationEndsFirst) {
  for (const Wrapper& wrapper : AllWrappers()) {
    SCOPED_TRACE(wrapper.name);
    {  // the parent goes first: the control leaves its owner
      // In each block whatever outlives the control is a local. Its destructor runs at the closing
      // brace, so a link left behind there would free the control a second time.
      TPComponent owner;
      auto* parent = new QWidget();
      QPointer<QWidget> control = wrapper.make(&owner);
      control->setParent(parent);
      delete parent;
      EXPECT_TRUE(control.isNull());
      EXPECT_EQ(owner.ComponentCount(), 0);
    }
    {  // the owner goes first: the control leaves its parent
      auto* owner = new TPComponent();
      QWidget parent;
      QPointer<QWidget> control = wrapper.make(owner);
      control->setParent(&parent);
      delete owner;
      EXPECT_TRUE(control.isNull());
      EXPECT_TRUE(parent.children().isEmpty());
    }
    {  // freed on its own: it leaves both
      TPComponent owner;
      QWidget parent;
      QWidget* control = wrapper.make(&owner);
      control->setParent(&parent);
      delete control;
      EXPECT_EQ(owner.ComponentCount(), 0);
      EXPECT_TRUE(parent.children().isEmpty());
    }
  }
}

TEST(Controls, MenuItemsAreFreedOnceToo) {
  auto* owner = new TPComponent();
  auto* menu = PNew<TPPopupMenu>(owner);
  QPointer<TPMenuItem> item = PNew<TPMenuItem>(owner);
  item->setParent(menu);
  menu->addAction(item);
  delete menu;  // the menu's children go with it
  EXPECT_TRUE(item.isNull());
  // Menu and item were both registered with this owner, so 0 shows that each has left it before
  // the owner itself is deleted.
  EXPECT_EQ(owner->ComponentCount(), 0);
  delete owner;
}

TEST(Controls, ContainerFreesOnlyChildrenNoOtherComponentOwns) {
  for (const Wrapper& kind : DetachingContainers()) {
    SCOPED_TRACE(kind.name);
    TPComponent layout;
    QWidget* container = kind.make(nullptr);
    QPointer<QWidget> ownedElsewhere = PNew<TPEdit>(&layout);
    QPointer<QWidget> withoutOwner = PNew<TPEdit>(nullptr);
    // The container is held as a QWidget*, so dynamic_cast is needed to reach its TPComponent
    // side; this edit then has the same object as owner and as parent.
    QPointer<QWidget> ownedByContainer = PNew<TPEdit>(dynamic_cast<TPComponent*>(container));
    auto* inner = new QWidget(container);
    QPointer<QWidget> ownedDeeper = PNew<TPEdit>(&layout);
    for (QWidget* child : {ownedElsewhere.data(), withoutOwner.data(), ownedByContainer.data()})
      child->setParent(container);
    ownedDeeper->setParent(inner);
    // The layout owns ownedElsewhere and ownedDeeper; the other two edits belong to nobody or to
    // the container.
    EXPECT_EQ(layout.ComponentCount(), 2);

    delete container;
    EXPECT_FALSE(ownedElsewhere.isNull());
    EXPECT_EQ(ownedElsewhere->parentWidget(), nullptr);
    EXPECT_TRUE(withoutOwner.isNull());
    EXPECT_TRUE(ownedByContainer.isNull());
    // Only direct children are handed over; one further down goes with its parent and
    // leaves its owner.
    EXPECT_TRUE(ownedDeeper.isNull());
    EXPECT_EQ(layout.ComponentCount(), 1);
  }  // the layout frees the survivor
}

TEST(Controls, FormOwningItsOwnPanelsFreesEachOnce) {
  auto* form = PNew<TPForm>(nullptr);
  auto* panel = PNew<TPPanel>(form);
  panel->setParent(form);
  auto* edit = PNew<TPEdit>(form);
  // The edit is owned by the form but sits in the panel. A panel destroyed first hands it back
  // instead of freeing it, so the form still has to free it itself.
  edit->setParent(panel);
  auto* nested = PNew<TPPanel>(panel);
  nested->setParent(panel);
  QPointer<QWidget> watched[] = {panel, edit, nested};
  delete form;
  for (const QPointer<QWidget>& control : watched) EXPECT_TRUE(control.isNull());
}

TEST(Controls, MemoHeightIsWholeLinesOnlyWithAParent) {
  QWidget parent;
  auto* memo = PNew<TPMemo>(nullptr);
  // A line height of exactly 16 makes the expected heights below whole multiples that can be
  // worked out by hand.
  memo->setFont(FontOfTextHeight(16));
  memo->SetHeight(70);
  EXPECT_EQ(memo->height(), 70);
  memo->setParent(&parent);
  memo->SetHeight(70);
  // 70 / 16 leaves 4 whole lines, so 64. SetBounds rounds the same way: 95 holds 5 lines, giving
  // 80, and a height already whole, such as 64, stays as it is.
  EXPECT_EQ(memo->height(), 64);
  memo->SetBounds(3, 4, 120, 95);
  EXPECT_EQ(memo->geometry(), QRect(3, 4, 120, 80));
  memo->SetHeight(64);
  EXPECT_EQ(memo->height(), 64);
}

TEST(Controls, MemoSelectsAllOnCtrlAOnly) {
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    bool selectsAll;
  };
  const Case cases[] = {
      {"Ctrl+A", Qt::ControlModifier, true},
      {"Ctrl+A on the keypad", Qt::ControlModifier | Qt::KeypadModifier, true},
      {"Ctrl+Shift+A", Qt::ControlModifier | Qt::ShiftModifier, false},
      {"Ctrl+Alt+A", Qt::ControlModifier | Qt::AltModifier, false},
  };
  TPMemo* memo = PNew<TPMemo>(nullptr);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    memo->setPlainText("pierwsza\ndruga");
    // Puts the caret at the start with nothing selected, so a selection seen afterwards comes from
    // this key press.
    memo->moveCursor(QTextCursor::Start);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, test.modifiers);
    QApplication::sendEvent(memo, &press);
    // Lengths are compared because selectedText() returns a paragraph separator where the plain
    // text has a newline; the strings would differ even with all 14 characters selected.
    EXPECT_EQ(memo->textCursor().selectedText().size() == memo->toPlainText().size(),
              test.selectsAll);
    if (test.selectsAll) {
      EXPECT_TRUE(press.isAccepted());
    }
    EXPECT_EQ(memo->toPlainText(), "pierwsza\ndruga");
  }
  delete memo;
}

// Tab leaves a memo for the next control, as it leaves a single-line edit: a clerk filling a
// form by keys must not be caught in its remarks, nor leave tabs in them.
TEST(Controls, TabLeavesAMemoWithItsTextUnchanged) {
  struct Case {
    const char* name;
    Qt::KeyboardModifiers modifiers;
    int focusedAfter;  // 0 the edit before, 1 the memo, 2 the edit after
  };
  const Case cases[] = {
      {"Tab", Qt::NoModifier, 2},
      {"Shift+Tab", Qt::ShiftModifier, 0},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    QWidget window;
    auto* before = PNew<TPEdit>(nullptr);
    auto* memo = PNew<TPMemo>(nullptr);
    auto* after = PNew<TPEdit>(nullptr);
    for (QWidget* control : {static_cast<QWidget*>(before), static_cast<QWidget*>(memo),
                             static_cast<QWidget*>(after)}) {
      // Qt's tab order follows the order in which children join the window, so this loop makes the
      // chain before, memo, after.
      control->setParent(&window);
    }
    window.show();
    window.activateWindow();
    memo->setPlainText("Uwagi");
    memo->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(window.focusWidget(), memo);
    // Qt delivers Shift+Tab as Key_Backtab, not as Key_Tab with a modifier.
    const Qt::Key key = test.modifiers & Qt::ShiftModifier ? Qt::Key_Backtab : Qt::Key_Tab;
    // The event carries a tab character, so a memo that treated it as typing would insert it and
    // fail the text check.
    QKeyEvent press(QEvent::KeyPress, key, test.modifiers, QStringLiteral("\t"));
    QApplication::sendEvent(memo, &press);
    QCoreApplication::processEvents();
    const QWidget* expected[] = {before, memo, after};
    EXPECT_EQ(window.focusWidget(), expected[test.focusedAfter]);
    EXPECT_EQ(memo->toPlainText(), "Uwagi");
  }
}

TEST(Controls, ScrollBoxReportsEachUserScrollOnceAfterItMoved) {
  auto* box = PNew<TPScrollBox>(nullptr);
  auto* content = new QWidget();
  content->setFixedSize(1000, 1000);
  box->setWidget(content);
  box->resize(100, 100);
  box->show();
  QCoreApplication::processEvents();
  QScrollBar* vertical = box->verticalScrollBar();
  QScrollBar* horizontal = box->horizontalScrollBar();
  ASSERT_GT(vertical->maximum(), 100);

  int reports = 0;
  int positionSeen = -1;
  box->FHScrollEvent = [&](TPObject* sender) {
    EXPECT_EQ(sender, static_cast<TPObject*>(box));
    ++reports;
    // The position is read inside the callback, so a report sent before the bar had moved would
    // record the old value.
    positionSeen = vertical->value();
  };
  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  // Reports are delivered through the event loop, so events have to be processed before each count
  // is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(positionSeen, vertical->singleStep());

  horizontal->triggerAction(QAbstractSlider::SliderPageStepAdd);
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 2);

  // A drag of two steps; letting go reports nothing more.
  vertical->setSliderDown(true);
  vertical->setSliderPosition(50);
  vertical->setSliderPosition(60);
  vertical->setSliderDown(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 4);
  EXPECT_EQ(positionSeen, 60);

  // The program moving the bar is no user scroll.
  vertical->setValue(0);
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 4);

  // A report still pending when the box goes is dropped.
  vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  delete box;
  QCoreApplication::processEvents();
  EXPECT_EQ(reports, 4);
}

TEST(Controls, ParentFormIsTheNearestFormUpTheChain) {
  auto* form = PNew<TPForm>(nullptr);
  auto* panel = PNew<TPPanel>(nullptr);
  panel->setParent(form);
  auto* first = PNew<TPEdit>(nullptr);
  auto* second = PNew<TPEdit>(nullptr);
  first->setParent(panel);
  second->setParent(panel);
  EXPECT_EQ(FindParentForm(second), form);
  EXPECT_EQ(FindParentForm(form), form);
  EXPECT_TRUE(HasParentForm(panel));

  QMainWindow mainWindow;
  auto* docked = PNew<TPPanel>(nullptr);
  docked->setParent(&mainWindow);
  // A QMainWindow counts as a parent form too, although it is not a TPForm.
  EXPECT_EQ(FindParentForm(docked), &mainWindow);

  TPPanel* loose = PNew<TPPanel>(nullptr);
  EXPECT_EQ(FindParentForm(loose), nullptr);
  EXPECT_FALSE(HasParentForm(loose));
  ClearFormActiveControl(loose);  // no form: nothing to do
  delete loose;

  second->setFocus();
  EXPECT_EQ(form->ActiveControl(), second);
  // Any control of the form will do as the argument: first is passed, and second stops being the
  // active control.
  ClearFormActiveControl(first);
  EXPECT_EQ(form->ActiveControl(), nullptr);
  form->SetActiveControl(first);
  EXPECT_EQ(form->ActiveControl(), first);
  delete form;
}

TEST(Controls, LoaderFormDrawsItsPictureAtTheTopLeft) {
  auto* form = PNew<TPLoaderForm>(nullptr);
  EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
  QPixmap picture(6, 6);
  picture.fill(Qt::red);
  form->aBtm = picture;
  form->resize(30, 30);
  const QImage shot = form->grab().toImage();
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red));
  // The picture covers pixels 0 to 5, so this is its last one; (20, 20) lies outside and would be
  // red only if the picture were stretched or tiled.
  EXPECT_EQ(shot.pixelColor(5, 5), QColor(Qt::red));
  EXPECT_NE(shot.pixelColor(20, 20), QColor(Qt::red));
  delete form;
}

TEST(Controls, LabelEditKeepsItsLabelBesideIt) {
  QWidget parent;
  auto* edit = PNew<TPLabelEdit>(nullptr);
  QPointer<QLabel> label = edit->EditLabel();
  // The label is a sibling of the edit, not its child, so placing the edit has to move the label
  // to the same parent.
  SetParentControl(edit, &parent);
  EXPECT_EQ(label->parentWidget(), &parent);
  label->setText("/ 12");
  edit->setGeometry(10, 40, 100, 20);
  edit->SetLabelPosition(TPLabelEdit::TLabelPosition::lpRight);
  EXPECT_EQ(label->x(), 10 + 100 + 3);
  edit->SetLabelPosition(TPLabelEdit::TLabelPosition::lpAbove);
  // QRect::bottom() is the last row inside the label, hence the + 1. With the gap of 3 the label's
  // last row is 36 and the edit starts at 40.
  EXPECT_EQ(label->geometry().bottom() + 1 + 3, 40);
  delete edit;
  // The parent is still alive here, so the label must have been freed by the edit.
  EXPECT_TRUE(label.isNull());
}

TEST(Controls, PlacedControlShowsWithItsParentUnlessHiddenOnPurpose) {
  QWidget parent;
  parent.show();
  auto* placed = PNew<TPPanel>(nullptr);
  auto* hidden = PNew<TPPanel>(nullptr);
  hidden->hide();
  // Qt leaves a child added to a visible parent hidden until it is shown, so SetParentControl has
  // to show it, except where hide() was called on it before.
  SetParentControl(placed, &parent);
  SetParentControl(hidden, &parent);
  EXPECT_TRUE(placed->isVisible());
  EXPECT_FALSE(hidden->isVisible());
  SetParentControl(placed, nullptr);
  EXPECT_EQ(placed->parentWidget(), nullptr);
  EXPECT_FALSE(placed->isVisible());  // not a window of its own
  delete placed;
}

TEST(Controls, ButtonedEditShowsAnUntypedTextFromItsStartOnceTheFocusGoes) {
  QWidget window;
  auto* edit = PNew<TPButtonedEdit>(nullptr);
  edit->setParent(&window);
  auto* other = PNew<TPEdit>(nullptr);
  other->setParent(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  const QString name = QStringLiteral("Velmora Demo Sp. z o.o. (pełny dostęp)(1002)");
  edit->setFocus();
  edit->setText(name);
  EXPECT_EQ(edit->cursorPosition(), name.size()) << "typing goes on at the end";
  other->setFocus();
  ASSERT_EQ(QApplication::focusWidget(), other);
  EXPECT_EQ(edit->cursorPosition(), 0) << "a long company name shows its beginning";
  edit->setFocus();
  QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
  QApplication::sendEvent(edit, &key);
  // Moves the caret to the end without selecting, so the result does not depend on where the x was
  // inserted. The expected position is the original length plus that one character.
  edit->end(false);
  other->setFocus();
  EXPECT_EQ(edit->cursorPosition(), name.size() + 1) << "a typed text keeps its caret";
  delete other;
  delete edit;
}
