// The base window: which keys its listeners hear and which reach the focused control, Enter
// moving the focus, focus-change notices, and closing through the close query.
#include <gtest/gtest.h>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "FormsTestSupport.h"
#include "forms/ActionButtons.h"
#include "forms/FormDst.h"
#include "foundation/GlobalState.h"
#include "platformwidgets/PModalWindows.h"
#include "support/ScriptedDialogs.h"
#include "support/TestMain.h"
#include "ui/Buttons.h"

namespace {

// Takes the keys it is given; writes down every key it heard.
class KeyRecorder : public TShortcutListener {
public:
  explicit KeyRecorder(QList<Word> takes = {}, bool active = true)
      : Takes(std::move(takes)), Active(active) {}
  QList<Word> Takes;
  bool Active;
  QStringList Heard;
  // The key is written down before the answer is given, so a taken key is recorded as well. F5
  // without modifiers is kept as "116/0". The answer overwrites whatever the caller had in
  // handled.
  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override {
    Heard << QStringLiteral("%1/%2").arg(key).arg(shift);
    handled = Takes.contains(key);
  }
  bool IsShortcutActive() override { return Active; }
};

// Counts the keys that reached it.
class CountingEdit : public QLineEdit {
public:
  using QLineEdit::QLineEdit;
  int Keys = 0;

protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Counted before the base class sees the event, so a key that types nothing, such as F7, still
    // shows as having arrived.
    ++Keys;
    QLineEdit::keyPressEvent(event);
  }
};

// The form is declared before the edits because they are built with it as their parent, which also
// deletes them. Activation comes before setFocus: in an inactive window the focus would only be
// remembered, and QApplication::focusWidget() would not report the edit.
struct Window {
  TFormDst form;
  CountingEdit* first = new CountingEdit(&form);
  CountingEdit* second = new CountingEdit(&form);
  Window() {
    second->move(0, 30);
    form.resize(300, 200);
    form.show();
    QApplication::setActiveWindow(&form);
    first->setFocus();
  }
};

TEST(FormDst, OffersKeysToActiveListenersInOrderAndSwallowsWhatTheyTake) {
  const struct {
    const char* name;
    // A Qt key code goes in, while the listeners hear a Windows virtual key code: Qt::Key_F5 is
    // expected as 116.
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* company;
    QStringList heardByFirst, heardBySecond;
    bool reachesControl;
  } cases[] = {
      {"taken by the first", Qt::Key_F5, Qt::NoModifier, "", {"116/0"}, {}, false},
      {"passed to the second", Qt::Key_F6, Qt::NoModifier, "", {"117/0"}, {"117/0"}, false},
      {"taken by nobody", Qt::Key_F7, Qt::NoModifier, "", {"118/0"}, {"118/0"}, true},
      {"an arrow taken still moves", Qt::Key_Down, Qt::NoModifier, "", {"40/0"}, {}, true},
      // The toolkit moves the focus back instead of giving the control the key.
      {"Shift+Tab is the system's", Qt::Key_Backtab, Qt::ShiftModifier, "", {}, {}, false},
      {"Alt+F4 is the system's", Qt::Key_F4, Qt::AltModifier, "", {}, {}, true},
      {"F10 elsewhere", Qt::Key_F10, Qt::NoModifier, "1002", {"121/0"}, {"121/0"}, true},
      {"F10 as Alt+Z in 1011515", Qt::Key_F10, Qt::NoModifier, "1011515", {"90/2"}, {"90/2"}, true},
  };
  for (const auto& c : cases) {
    // Set before the window exists and the key is pressed, since the same F10 must be heard as
    // 121/0 under one number and as 90/2 under another.
    SetCompanyDatabaseNumber(QString::fromUtf8(c.company));
    Window window;
    // Added first and willing to take F5, F6 and F7, so offering it a key by mistake would also
    // rob the listeners behind it.
    KeyRecorder inactive({116, 117, 118}, false);
    // Taking F5 ends the round: the second listener hears nothing and the edit gets no key. Taking
    // the down arrow also ends the round, but the edit still receives it.
    KeyRecorder first({116, VK_DOWN});
    KeyRecorder second({117});
    window.form.AddKeyListener(&inactive);
    window.form.AddKeyListener(&first);
    window.form.AddKeyListener(&second);
    ASSERT_EQ(QApplication::focusWidget(), window.first) << c.name;
    PressKey(window.first, c.key, c.modifiers);
    EXPECT_TRUE(inactive.Heard.isEmpty()) << c.name;
    EXPECT_EQ(first.Heard, c.heardByFirst) << c.name;
    EXPECT_EQ(second.Heard, c.heardBySecond) << c.name;
    EXPECT_EQ(window.first->Keys > 0, c.reachesControl) << c.name;
  }
  // The number outlives the test, so the one left by the last case must not carry over into the
  // tests that follow.
  SetCompanyDatabaseNumber(QString());
}

TEST(FormDst, AKeyThatClickedAButtonGoesNoFurther) {
  const struct {
    const char* name;
    QStringList buttons;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    QList<int> clicks;
    bool reachesControl;
    QString typed;
  } cases[] = {
      // The window stays open (a save refused): no "z" is left in the field.
      {"Alt+Z clicks Zapisz", {"Zapisz"}, Qt::Key_Z, Qt::AltModifier, "z", {1}, false, ""},
      {"both buttons of one letter",
       {"Zapisz", "Zamknij"},
       Qt::Key_Z,
       Qt::AltModifier,
       "z",
       {1, 1},
       false,
       ""},
      {"an Alt+letter of no button", {"Zapisz"}, Qt::Key_Q, Qt::AltModifier, "q", {0}, true, {}},
      {"a plain letter is typed", {"Zapisz"}, Qt::Key_Z, Qt::NoModifier, "z", {0}, true, "z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Window window;
    std::vector<std::unique_ptr<TCustomButtonAbs>> buttons;
    // Sized before the handlers are made, because each one holds a reference to this list and its
    // own copy of the index.
    QList<int> clicks(c.buttons.size(), 0);
    for (int i = 0; i < c.buttons.size(); ++i) {
      buttons.emplace_back(PNew<TCustomButtonAbs>(nullptr));
      // The caption supplies the letter: "Zapisz" and "Zamknij" both answer to Alt+Z, "Zapisz"
      // alone does not answer to Alt+Q.
      buttons.back()->SetCaption(c.buttons[i]);
      buttons.back()->OnClick = [&clicks, i](TPObject*) { ++clicks[i]; };
      window.form.AddKeyListener(buttons.back()->GetShortcutListener());
    }
    ASSERT_EQ(QApplication::focusWidget(), window.first);
    PressKey(window.first, c.key, c.modifiers, c.text);
    // With two buttons of one letter a single press gives {1, 1}: the first click does not keep
    // the key from the second button, yet the edit never sees it.
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(window.first->Keys > 0, c.reachesControl);
    // A case that gives {} for the text holds a null QString and leaves the field's content
    // unchecked.
    if (!c.typed.isNull()) {
      EXPECT_EQ(window.first->text(), c.typed);
    }
  }
}

TEST(FormDst, EnterMovesOnExceptFromControlsThatTakeEnter) {
  TFormDst form;
  form.EnterMovesFocus = true;
  auto* text = new QLineEdit(&form);
  auto* memo = new QPlainTextEdit(&form);
  auto* check = PNew<TCheckBoxDst>(nullptr);
  // Parented before the last edit is created, because the focus chain follows the order in which
  // widgets join the window: text, memo, check, last.
  check->setParent(&form);
  auto* last = new QLineEdit(&form);
  form.show();
  QApplication::setActiveWindow(&form);
  const struct {
    const char* name;
    QWidget* from;
    QWidget* to;
  } cases[] = {
      {"a text field moves on", text, memo},
      {"a memo keeps it", memo, memo},
      {"a check box moves on", check, last},
  };
  for (const auto& c : cases) {
    // Each case sets its own starting point, so it does not depend on where the previous Enter
    // left the focus.
    c.from->setFocus();
    PressKey(c.from, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), c.to) << c.name;
  }
  // Exactly one line break: the Enter that moved the focus from the text field into the memo must
  // not type there too, only the one pressed in the memo itself.
  EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
}

TEST(FormDst, FocusListenersAfterTheOneThatTookTheChangeHearNoControl) {
  class Recorder : public TFocusChangeListener {
  public:
    explicit Recorder(bool takes) : Takes(takes) {}
    bool Takes;
    QList<QWidget*> Heard;
    void FocusChanged(QWidget* control, bool& handled) override {
      Heard << control;
      handled = Takes;
    }
  } first(false), second(true), third(false);
  // Built before the listeners are added, so the focus its constructor gives to the first edit is
  // not among the changes they hear.
  Window window;
  window.form.GetComponentEventSource()->AddFocusChangeListener(&first);
  window.form.GetComponentEventSource()->AddFocusChangeListener(&second);
  window.form.GetComponentEventSource()->AddFocusChangeListener(&third);
  // A null listener must not disturb the notice that the next focus change sends to the other
  // three.
  window.form.GetComponentEventSource()->AddFocusChangeListener(nullptr);
  window.second->setFocus();
  EXPECT_EQ(first.Heard, QList<QWidget*>{window.second});
  EXPECT_EQ(second.Heard, QList<QWidget*>{window.second});
  // Unlike a taken key, a taken focus change is still announced to later listeners, but with a
  // null control in place of the edit.
  EXPECT_EQ(third.Heard, QList<QWidget*>{nullptr});
}

// A window whose close query answers as scripted.
class QueriedForm : public TFormDst {
public:
  bool MayClose = true;
  QList<int> Asked;
  bool CloseQuery() override {
    // Records the result as it stands while the query runs. In the refused case that is 1,
    // although the form goes back to 0 afterwards.
    Asked << ModalResult();
    return MayClose;
  }
};

TEST(FormDst, ClosesWithAModalResultOnlyWhenTheCloseQueryAgrees) {
  const struct {
    const char* name;
    std::function<void(QueriedForm&)> act;
    bool mayClose;
    QList<int> asked;
    bool closed;
    int result;
  } cases[] = {
      {"0 stays open", [](QueriedForm& f) { f.SetModalResult(0); }, true, {}, false, 0},
      {"OK", [](QueriedForm& f) { f.SetModalResult(1); }, true, {1}, true, 1},
      {"refused", [](QueriedForm& f) { f.SetModalResult(1); }, false, {1}, false, 0},
      {"abort", [](QueriedForm& f) { f.SetModalResult(3); }, true, {3}, true, 3},
      {"discard", [](QueriedForm& f) { f.SetModalResult(11); }, true, {11}, true, 11},
      {"Escape", [](QueriedForm& f) { PressKey(&f, Qt::Key_Escape); }, true, {2}, true, 2},
      {"the close box", [](QueriedForm& f) { f.close(); }, true, {2}, true, 2},
      {"the close box refused", [](QueriedForm& f) { f.close(); }, false, {2}, false, 0},
  };
  for (const auto& c : cases) {
    QueriedForm form;
    form.MayClose = c.mayClose;
    form.show();
    QApplication::setActiveWindow(&form);
    c.act(form);
    // Setting 0 must not ask at all, while Escape and the close box must both ask with 2 already
    // set as the result.
    EXPECT_EQ(form.Asked, c.asked) << c.name;
    EXPECT_EQ(!form.isVisible(), c.closed) << c.name;
    EXPECT_EQ(form.ModalResult(), c.result) << c.name;
  }
}

TEST(FormDst, ShowsModallyThroughTheSeam) {
  ScriptedDialogs dialogs;
  // The answer is scripted before ShowModal is called, and the text it expects is the title given
  // to the form below.
  dialogs.Expect(QStringLiteral("Okno"), TModalResult::Discard);
  TFormDst form;
  form.setWindowTitle(QStringLiteral("Okno"));
  EXPECT_EQ(form.ShowModal(), TModalResult::Discard);
  EXPECT_EQ(form.ModalResult(), 11);
  EXPECT_TRUE(dialogs.AllAnswered());
}

// After a modal window (an edit window opened by Enter on a row) the window the user worked in
// takes the keys again, also where no window manager hands the activation back: the real
// executor shows the window.
TEST(FormDst, TheWindowActiveBeforeAModalOneIsActiveAgainAfterIt) {
  Window main;
  // The second edit is chosen because the constructor focused the first: coming back to the window
  // alone is not enough, the focus must return to the same control.
  main.second->setFocus();
  ASSERT_EQ(QApplication::activeWindow(), &main.form);
  TModal::SetResponder(nullptr);
  TDialogExecutor::Install();
  TFormDst edit;
  edit.setWindowTitle(QStringLiteral("Edycja"));
  // Queued before ShowModal, which does not return until a result is set; the timer fires once the
  // modal window's event loop runs.
  QTimer::singleShot(0, &edit, [&edit] {
    // The edit window is activated explicitly, so that the main window has really lost the
    // activation and the checks at the end cannot pass by themselves.
    QApplication::setActiveWindow(&edit);
    EXPECT_EQ(QApplication::activeWindow(), &edit) << "the modal window took it";
    edit.SetModalResult(ModalCode(TModalResult::Discard));
  });
  EXPECT_EQ(edit.ShowModal(), TModalResult::Discard);
  // The executor is shared by the whole program, so it is removed and the guard put back before
  // other tests run.
  TModal::SetExecutor(nullptr);
  InstallUnexpectedDialogGuard();
  // On a real X server the activation comes back as an event of its own.
  QDeadlineTimer limit(10000);
  // Events are processed at least once, even if the activation already looks right, then in passes
  // of at most 50 ms until both window and focus are back or ten seconds have gone.
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  } while (
      (QApplication::activeWindow() != &main.form || QApplication::focusWidget() != main.second) &&
      !limit.hasExpired());
  // Running out of time does not fail the loop itself; these two checks report it.
  EXPECT_EQ(QApplication::activeWindow(), &main.form);
  EXPECT_EQ(QApplication::focusWidget(), main.second);
}

}  // namespace
