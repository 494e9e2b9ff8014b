/*
 * Checks how child widgets are placed in a parent, how Qt key events become virtual key codes and
 * text, and how errors thrown in event handlers are caught. The placement tests set an alignment
 * or anchors and compare exact rectangles after the parent is resized. The key tests first check
 * the plain conversions, then the adapter that runs handlers in front of a line edit. The event
 * loop tests install a recorder as the application's exception handler, which is global, so they
 * take it out again before the recorder goes out of scope.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>
#include <memory>
#include <vector>

#include "platform/PException.h"
#include "platformwidgets/PAlign.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"
#include "support/ScriptedDialogs.h"

namespace {

QWidget* Child(QWidget& parent, int width, int height) {
  auto* child = new QWidget(&parent);
  child->resize(width, height);
  return child;
}

// The kind of alignment decides who takes space first, not the order of the SetAlign calls. The
// tops stack to 20 + 30 = 50, the bottom starts at 200 - 25 = 175, left and right share the 125
// between, and the client, aligned second, still gets what is left: 300 - 40 - 50 = 210 wide.
TEST(Align, EdgesInOrderThenClient) {
  QWidget parent;
  parent.resize(300, 200);
  QWidget* top1 = Child(parent, 10, 20);
  QWidget* client = Child(parent, 10, 10);
  QWidget* left = Child(parent, 40, 10);
  QWidget* top2 = Child(parent, 10, 30);
  QWidget* bottom = Child(parent, 10, 25);
  QWidget* right = Child(parent, 50, 10);
  SetAlign(top1, TAlign::alTop);
  SetAlign(client, TAlign::alClient);
  SetAlign(left, TAlign::alLeft);
  SetAlign(top2, TAlign::alTop);
  SetAlign(bottom, TAlign::alBottom);
  SetAlign(right, TAlign::alRight);
  EXPECT_EQ(top1->geometry(), QRect(0, 0, 300, 20));
  EXPECT_EQ(top2->geometry(), QRect(0, 20, 300, 30));
  EXPECT_EQ(bottom->geometry(), QRect(0, 175, 300, 25));
  EXPECT_EQ(left->geometry(), QRect(0, 50, 40, 125));
  EXPECT_EQ(right->geometry(), QRect(250, 50, 50, 125));
  EXPECT_EQ(client->geometry(), QRect(40, 50, 210, 125));

  // Applied again on every resize (a parent not yet shown gets its resize when it shows); a
  // hidden control takes no room.
  parent.show();
  parent.resize(400, 300);
  EXPECT_EQ(client->geometry(), QRect(40, 50, 310, 225));
  // Hiding alone must lay the rest out again, with no resize: the left control now starts at 20
  // and is 300 - 20 - 25 = 255 high.
  top2->hide();
  EXPECT_EQ(left->geometry(), QRect(0, 20, 40, 255));
}

// Margins are given as left, top, right, bottom and lie outside the control: the width is 200 - 5
// - 7 = 188, the height stays 20, and the client starts at 3 + 20 + 2 = 25.
TEST(Align, MarginsWhenAlignedWithMargins) {
  QWidget parent;
  parent.resize(200, 100);
  QWidget* top = Child(parent, 10, 20);
  QWidget* client = Child(parent, 10, 10);
  SetMargins(top, TMargins{5, 3, 7, 2});
  SetAlignWithMargins(top, true);
  SetAlign(top, TAlign::alTop);
  SetAlign(client, TAlign::alClient);
  EXPECT_EQ(top->geometry(), QRect(5, 3, 188, 20));
  EXPECT_EQ(client->geometry(), QRect(0, 25, 200, 75));
  // Margins count only with the switch on.
  SetAlignWithMargins(top, false);
  EXPECT_EQ(top->geometry(), QRect(0, 0, 200, 20));
  // Switching the margins off leaves the stored values alone, so switching them on again needs no
  // new SetMargins.
  EXPECT_EQ(GetMargins(top), (TMargins{5, 3, 7, 2}));
}

// The parent grows by 100 x 50. An edge anchored on one side only moves the control or leaves it
// in place, and opposite edges together stretch it: right and bottom move it from (20, 10) to
// (120, 60), while all four keep the corner and grow 50 x 30 to 150 x 80.
TEST(Anchors, DistancesKeptOnResize) {
  const struct {
    TAnchors anchors;
    QRect after;
  } cases[] = {
      {akLeft | akTop, QRect(20, 10, 50, 30)},
      {akLeft | akTop | akRight, QRect(20, 10, 150, 30)},
      {akRight | akBottom, QRect(120, 60, 50, 30)},
      {akLeft | akTop | akRight | akBottom, QRect(20, 10, 150, 80)},
  };
  for (const auto& c : cases) {
    QWidget parent;
    parent.resize(200, 100);
    QWidget* control = Child(parent, 50, 30);
    control->move(20, 10);
    SetAnchors(control, c.anchors);
    parent.show();
    parent.resize(300, 150);
    EXPECT_EQ(control->geometry(), c.after) << c.anchors;
  }
}

// The alignment is set while there is no parent to align in, so it has to be remembered and
// applied by setParent: top at 80 - 15 = 65, full width 120. From then on the parent owns the
// control and deletes it.
TEST(Align, AControlGivenAParentLaterIsAligned) {
  QWidget parent;
  parent.resize(120, 80);
  auto* control = new QWidget;
  control->resize(10, 15);
  SetAlign(control, TAlign::alBottom);
  control->setParent(&parent);
  EXPECT_EQ(control->geometry(), QRect(0, 65, 120, 15));
}

// The code names the key, not the character: a shifted percent sign is still the 5 key. Polish
// letters go back to the key they are typed with, so Ź gives X, because Z already serves Ż. The
// keypad modifier tells the keypad 7 (103) from the one in the top row, and an unknown key gives
// 0.
TEST(Keys, TableAndShiftSet) {
  const struct {
    int qt;
    Qt::KeyboardModifiers modifiers;
    Word vk;
  } cases[] = {{Qt::Key_A, Qt::NoModifier, 'A'},         {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
               {Qt::Key_5, Qt::NoModifier, '5'},         {Qt::Key_Percent, Qt::ShiftModifier, '5'},
               {Qt::Key_F1, Qt::NoModifier, 112},        {Qt::Key_F12, Qt::NoModifier, 123},
               {Qt::Key_Return, Qt::NoModifier, 13},     {Qt::Key_Enter, Qt::KeypadModifier, 13},
               {Qt::Key_Escape, Qt::NoModifier, 27},     {Qt::Key_Backtab, Qt::ShiftModifier, 9},
               {Qt::Key_Left, Qt::NoModifier, 37},       {Qt::Key_Delete, Qt::NoModifier, 46},
               {Qt::Key_7, Qt::KeypadModifier, 103},     {Qt::Key_Plus, Qt::KeypadModifier, 107},
               {Qt::Key_QuoteLeft, Qt::NoModifier, 192}, {Qt::Key_Minus, Qt::NoModifier, 189},
               {0x104 /* Ą */, Qt::NoModifier, 'A'},     {0x141 /* Ł */, Qt::NoModifier, 'L'},
               {Qt::Key_Oacute, Qt::NoModifier, 'O'},    {0x179 /* Ź */, Qt::NoModifier, 'X'},
               {0x17B /* Ż */, Qt::ShiftModifier, 'Z'},  {Qt::Key_unknown, Qt::NoModifier, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(QtKeyToVirtualKey(c.qt, c.modifiers), c.vk) << std::hex << c.qt;
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier), ssShift);
  EXPECT_EQ(ShiftStateOf(Qt::AltModifier), 2);
  // The state is a sum of bits, Shift 1, Alt 2 and Ctrl 4, so Ctrl with Shift is 5.
  EXPECT_EQ(ShiftStateOf(Qt::ControlModifier | Qt::ShiftModifier), 5);
  EXPECT_EQ(ShiftStateOf(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier), 7);
}

TEST(Keys, TextComesFromTheEvent) {
  // With Caps Lock the event types a capital: that is what counts.
  QKeyEvent capital(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("A"));
  EXPECT_EQ(VirtualKeyToText(capital), QStringLiteral("A"));
  QKeyEvent polish(QEvent::KeyPress, Qt::Key_A, Qt::AltModifier, QStringLiteral("ą"));
  EXPECT_EQ(VirtualKeyToText(polish), QStringLiteral("ą"));
  QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  EXPECT_EQ(VirtualKeyToText(arrow), QString());
  // Ctrl+A carries a control character as its text, which must not count as typed.
  QKeyEvent control(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
  EXPECT_EQ(VirtualKeyToText(control), QString());
}

// Each handler may alter its argument by reference. Key X is zeroed in OnKeyDown, so it brings no
// press and no text, yet its release is still heard. The press of "a" is typed as "b", "q" is
// heard but dropped by the null character, and "c" passes unchanged, which leaves "bc".
TEST(Keys, AdapterOrderChangeAndSwallow) {
  QLineEdit edit;
  std::vector<QString> heard;
  TKeyHandlers handlers;
  handlers.OnKeyDown = [&](Word& key, TShiftState shift) {
    heard.push_back(QStringLiteral("down %1 %2").arg(key).arg(shift));
    if (key == 'X') key = 0;  // swallowed
  };
  handlers.OnKeyPress = [&](QChar& c) {
    heard.push_back(QStringLiteral("press ") + c);
    if (c == u'a') c = u'b';
    if (c == u'q') c = QChar();
  };
  handlers.OnKeyUp = [&](Word& key, TShiftState shift) {
    heard.push_back(QStringLiteral("up %1 %2").arg(key).arg(shift));
  };
  new TKeyAdapter(&edit, handlers);
  auto type = [&](int key, const QString& text, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(&edit, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(&edit, &release);
  };
  type(Qt::Key_A, QStringLiteral("a"));
  type(Qt::Key_X, QStringLiteral("X"), Qt::ShiftModifier);
  type(Qt::Key_Q, QStringLiteral("q"));
  type(Qt::Key_C, QStringLiteral("c"));
  EXPECT_EQ(edit.text(), QStringLiteral("bc"));
  EXPECT_EQ(heard, (std::vector<QString>{"down 65 0", "press a", "up 65 0", "down 88 1", "up 88 1",
                                         "down 81 0", "press q", "up 81 0", "down 67 0", "press c",
                                         "up 67 0"}));
}

TEST(EventLoop, ExceptionsGoToTheHandlerAndTheSilentAbortIsIgnored) {
  struct Recorder : IApplicationExceptionHandler {
    std::vector<QString> seen;
    void HandleException(const std::exception_ptr& error) override {
      seen.push_back(ExceptionChain(error).first().message);
    }
  } recorder;
  SetApplicationExceptionHandler(&recorder);
  GuardEventHandler([] { throw PException(QStringLiteral("zepsute")); });
  // Abort ends the handler's work quietly, so the recorder sees just the one real error.
  GuardEventHandler([] { Abort(); });
  GuardEventHandler([] {});
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(recorder.seen, std::vector<QString>{QStringLiteral("zepsute")});

  // Without a handler the error is shown through the modal seam.
  ScriptedDialogs dialogs;
  // The answer has to be queued first, because the dialog is asked for inside the call below.
  dialogs.Expect(QStringLiteral("brak pliku"), TModalResult::Ok);
  HandleApplicationException(std::make_exception_ptr(PException(QStringLiteral("brak pliku"))));
  HandleApplicationException(std::make_exception_ptr(EAbort()));
  EXPECT_TRUE(dialogs.AllAnswered());
}

// Qt does not support exceptions passing through its event delivery, so the adapter has to catch
// the error itself and hand it to the application's handler, once for the one press sent.
TEST(EventLoop, AKeyHandlerThatThrowsDoesNotLeaveTheFilter) {
  struct Recorder : IApplicationExceptionHandler {
    int count = 0;
    void HandleException(const std::exception_ptr&) override { ++count; }
  } recorder;
  SetApplicationExceptionHandler(&recorder);
  QLineEdit edit;
  TKeyHandlers handlers;
  handlers.OnKeyDown = [](Word&, TShiftState) { throw PException(QStringLiteral("klawisz")); };
  new TKeyAdapter(&edit, handlers);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(&edit, &press);
  SetApplicationExceptionHandler(nullptr);
  EXPECT_EQ(recorder.count, 1);
}

}  // namespace
