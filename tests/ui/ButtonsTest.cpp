/*
 * Drives the buttons with synthetic events or direct calls and counts which callbacks run. Mouse
 * and ClickAt deliver events straight to a widget, and Render paints one into an image so that
 * single pixels can be compared. The Caps Lock flag and the company number outlive any button, so
 * the tests that change them set the flag back to false and restore the number through
 * CompanySwitch. Tables of cases build a fresh button for each row, which keeps clicks and
 * selection from carrying over.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QWidget>
#include <memory>

#include "foundation/GlobalState.h"
#include "ui/Buttons.h"
#include "ui/UITheme.h"

namespace {

// sendEvent runs the widget's handler before it returns, so results can be checked at once. A
// release names the left button as its cause but reports no button as still held, as Qt does for a
// real one.
void Mouse(QWidget* target, QEvent::Type type, QPoint at) {
  QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(target, &event);
}

void ClickAt(QWidget* target, QPoint at) {
  Mouse(target, QEvent::MouseButtonPress, at);
  Mouse(target, QEvent::MouseButtonRelease, at);
}

// Changes the global company number for one scope. The destructor restores it even when a failed
// ASSERT leaves the test early.
class CompanySwitch {
public:
  // The old number is read in the initialiser list, before the body overwrites it.
  explicit CompanySwitch(const QString& number) : FSaved(GetCompanyDatabaseNumber()) {
    SetCompanyDatabaseNumber(number);
  }
  ~CompanySwitch() { SetCompanyDatabaseNumber(FSaved); }

private:
  QString FSaved;
};

TEST(Buttons, AltLetterClicksTheButtonWhoseAcceleratorItTypes) {
  // A null accel leaves the accelerator to the caption: "Zapisz" answers Z and "1. Dane" answers
  // 1. When accel is set it takes over, so 'p' makes "Zapisz" answer P. The two Z rows with Caps
  // Lock on differ only in the company, and so does their result.
  const struct {
    const char* name;
    QString caption;
    QChar accel;
    Word key;
    TShiftState shift;
    bool capsLock;
    QString company;
    bool clicks;
  } cases[] = {
      {"Alt+Z on Zapisz", "Zapisz", QChar(), 'Z', ssAlt, false, "1", true},
      {"Alt+Shift+Z types a capital", "Zapisz", QChar(), 'Z', ssAlt | ssShift, false, "1", false},
      {"Caps Lock types a capital", "Zapisz", QChar(), 'Z', ssAlt, true, "1", false},
      {"Caps Lock forgiven for that company", "Zapisz", QChar(), 'Z', ssAlt, true, "1011515", true},
      {"the company rule is for Z only", "Anuluj", QChar(), 'A', ssAlt, true, "1011515", false},
      {"Ctrl+Alt is no accelerator", "Zapisz", QChar(), 'Z', ssAlt | ssCtrl, false, "1", false},
      {"a plain letter is no accelerator", "Zapisz", QChar(), 'Z', 0, false, "1", false},
      {"another letter", "Zapisz", QChar(), 'A', ssAlt, false, "1", false},
      {"a set accelerator wins over the caption", "Zapisz", QChar('p'), 'P', ssAlt, false, "1",
       true},
      {"a digit accelerator", "1. Dane", QChar(), '1', ssAlt, false, "1", true},
      {"an empty caption has none", "", QChar(), 'Z', ssAlt, false, "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made inside the loop, so each row's company is undone before the next row starts.
    CompanySwitch company(c.company);
    TKeyboardState::SetCapsLock(c.capsLock);
    std::unique_ptr<TCustomButtonAbs> button(PNew<TCustomButtonAbs>(nullptr));
    button->SetCaption(c.caption);
    button->SetAccelChar(c.accel);
    int clicks = 0;
    button->OnClick = [&](TPObject*) { ++clicks; };
    TShortcutListener* listener = button->GetShortcutListener();
    // A caption or a set accelerator is enough to listen. Only the last row has neither, so only
    // there must the listener be inactive.
    EXPECT_EQ(listener->IsShortcutActive(), !c.caption.isEmpty() || !c.accel.isNull());
    Word key = c.key;
    // Starts as true so that the false expected below proves that HandleShortcut wrote it, whether
    // or not the button was clicked.
    bool handled = true;
    listener->HandleShortcut(key, c.shift, handled);
    EXPECT_EQ(clicks, c.clicks ? 1 : 0);
    // Others may answer the same key.
    EXPECT_FALSE(handled);
  }
  // The flag is static and the last rows do not stand for a neutral start, so later tests get it
  // back as off.
  TKeyboardState::SetCapsLock(false);
}

// The case of a typed letter is weighed against Shift: "A" without Shift means Caps Lock is on,
// "A" with Shift means it is off, and small letters the reverse. A digit or an empty text tells
// nothing and leaves the flag alone. The letter rows start from the opposite value, so a flag that
// was never updated would fail them.
TEST(Buttons, CapsLockIsLearntFromTypedLetters) {
  const struct {
    QString text;
    Qt::KeyboardModifiers modifiers;
    bool before, after;
  } cases[] = {
      {"A", Qt::NoModifier, false, true},    {"a", Qt::NoModifier, true, false},
      {"A", Qt::ShiftModifier, true, false}, {"a", Qt::ShiftModifier, false, true},
      {"1", Qt::NoModifier, true, true},     {"", Qt::NoModifier, false, false},
  };
  for (const auto& c : cases) {
    TKeyboardState::SetCapsLock(c.before);
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, c.modifiers, c.text);
    TKeyboardState::Observe(event);
    EXPECT_EQ(TKeyboardState::CapsLock(), c.after) << c.text.toStdString();
  }
  TKeyboardState::SetCapsLock(false);
}

TEST(Buttons, GroupedButtonsStayDownUntilAnotherOfTheGroupIsSelected) {
  QWidget parent;
  auto* first = PNew<TCustomButtonAbs>(nullptr);
  auto* second = PNew<TCustomButtonAbs>(nullptr);
  auto* loose = PNew<TCustomButtonAbs>(nullptr);
  for (TCustomButtonAbs* button : {first, second, loose}) {
    button->setParent(&parent);
    // The size makes (5, 5) a point inside each button. That the buttons lie on top of each other
    // does not matter, since ClickAt addresses the widget directly.
    button->resize(50, 20);
  }
  // Two buttons share group 1, while loose keeps its default and so belongs to no group. Clicking
  // loose must not release first; only second, from the same group, may do that.
  first->SetGroupIndex(1);
  second->SetGroupIndex(1);
  ClickAt(first, {5, 5});
  EXPECT_TRUE(first->Selected());
  ClickAt(loose, {5, 5});
  EXPECT_FALSE(loose->Selected()) << "a button without a group springs back";
  EXPECT_TRUE(first->Selected());
  ClickAt(second, {5, 5});
  EXPECT_TRUE(second->Selected());
  EXPECT_FALSE(first->Selected());
}

// Three pages; the button steps forward.
class ThreePages : public ITabControler {
public:
  ThreePages() {
    NextCaption = QStringLiteral("Dalej");
    BackCaption = QStringLiteral("Wstecz");
    FinishCaption = QStringLiteral("Zakończ");
    Forward = true;
  }
  int Page = 0;
  bool Finished = false;
  bool CanGoNext() override { return Page < 2; }
  bool CanGoBack() override { return Page > 0; }
  bool IsFinished() override { return Finished; }
  // Returns whether the last page has been reached: page 0 becomes 1 and gives false, page 1
  // becomes 2 and gives true. Page is not bounded here, so callers must ask CanGoNext or
  // IsFinished first.
  bool GoNext() override {
    ++Page;
    Finished = Page == 2;
    return Finished;
  }
  void GoBack() override { --Page; }
};

// The first click goes from page 0 to 1 and keeps "Dalej". The second reaches page 2 and only
// changes the caption to "Zakończ". The third leaves the page alone and calls OnControlerFinish,
// so finishing takes a click of its own.
TEST(Buttons, AWizardButtonStepsThroughThePagesAndThenFinishes) {
  std::unique_ptr<TCustomButtonAbs> button(PNew<TCustomButtonAbs>(nullptr));
  auto controler = std::make_unique<ThreePages>();
  // Taken before the move, because the button owns the controler afterwards. The pointer may be
  // used only while the button keeps it.
  ThreePages* pages = controler.get();
  button->SetControler(std::move(controler));
  int finished = 0;
  button->OnControlerFinish = [&](TCustomButtonAbs*) { ++finished; };
  const struct {
    QString caption;
    int page, finished;
  } steps[] = {{"Dalej", 1, 0}, {"Zakończ", 2, 0}, {"Zakończ", 2, 1}};
  EXPECT_EQ(button->Caption(), QStringLiteral("Dalej"));
  for (const auto& step : steps) {
    button->Click();
    EXPECT_EQ(button->Caption(), step.caption);
    EXPECT_EQ(pages->Page, step.page);
    EXPECT_EQ(finished, step.finished);
  }
}

// Agrees to take the focus, which the test below relies on. The inherited constructors let PNew
// make it with the same argument as its base class.
class FocusableButton : public TCustomButtonAbs {
public:
  using TCustomButtonAbs::TCustomButtonAbs;
  bool CanTakeFocus() const override { return true; }
};

// An editor writes its text into its value when it loses the focus; a button's handler must see
// that value, whether the mouse, a key or the accelerator clicked it.
TEST(Buttons, AFocusableButtonTakesTheFocusBeforeItsHandlerRuns) {
  const struct {
    const char* name;
    std::function<void(FocusableButton*)> click;
  } roads[] = {
      {"mouse",
       [](FocusableButton* b) {
         ClickAt(b, {5, 5});
       }},
      {"accelerator",
       [](FocusableButton* b) {
         Word key = 'Z';
         bool handled = false;
         b->GetShortcutListener()->HandleShortcut(key, ssAlt, handled);
       }},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    QWidget window;
    window.resize(200, 100);
    auto* edit = new QLineEdit(&window);
    QString value;
    // QLineEdit emits editingFinished when it loses the focus, so value is filled only once the
    // focus has moved away. setText alone does not emit it.
    QObject::connect(edit, &QLineEdit::editingFinished, [&] { value = edit->text(); });
    auto* button = PNew<FocusableButton>(nullptr);
    button->setParent(&window);
    button->setGeometry(0, 50, 80, 25);
    button->SetCaption(QStringLiteral("Zapisz"));
    QString seen;
    // Copies value as it stands while the handler runs. If the focus moved only after the click,
    // seen would stay empty.
    button->OnClick = [&](TPObject*) { seen = value; };
    window.show();
    // A widget has the focus only within the active window, so without this the ASSERT on the edit
    // could not hold.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setText(QStringLiteral("Kowalski"));
    road.click(button);
    EXPECT_EQ(seen, QStringLiteral("Kowalski"));
    EXPECT_TRUE(button->hasFocus());
  }
}

// Press and release are sent apart so that the count can be checked between them: still 0 after
// the press, then 1 for Return or Space. The letter A goes through the same pair and clicks
// nothing.
TEST(Buttons, KeysClickAnUngroupedButtonOnRelease) {
  const struct {
    Qt::Key key;
    int clicks;
  } cases[] = {{Qt::Key_Return, 1}, {Qt::Key_Space, 1}, {Qt::Key_A, 0}};
  for (const auto& c : cases) {
    std::unique_ptr<TCustomButtonAbs> button(PNew<TCustomButtonAbs>(nullptr));
    int clicks = 0;
    button->OnClick = [&](TPObject*) { ++clicks; };
    QKeyEvent down(QEvent::KeyPress, c.key, Qt::NoModifier);
    QCoreApplication::sendEvent(button.get(), &down);
    EXPECT_EQ(clicks, 0) << "the click comes with the release";
    QKeyEvent up(QEvent::KeyRelease, c.key, Qt::NoModifier);
    QCoreApplication::sendEvent(button.get(), &up);
    EXPECT_EQ(clicks, c.clicks) << c.key;
    EXPECT_FALSE(button->Selected());
  }
}

// The print options' and tool bars' buttons take the focus by Tab: Enter must click them as
// Space does (a focused "Podgląd" once ignored it).
TEST(Buttons, EnterClicksAFocusedToolBarButtonAsSpaceDoes) {
  // Enter on the keypad carries KeypadModifier, which must not count as a held modifier, whereas
  // Shift or Ctrl with Return must stop the click. A disabled button ignores the key altogether.
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool enabled;
    int clicks;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, true, 1},      {Qt::Key_Enter, Qt::KeypadModifier, true, 1},
      {Qt::Key_Space, Qt::NoModifier, true, 1},       {Qt::Key_Return, Qt::ShiftModifier, true, 0},
      {Qt::Key_Return, Qt::ControlModifier, true, 0}, {Qt::Key_A, Qt::NoModifier, true, 0},
      {Qt::Key_Return, Qt::NoModifier, false, 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TPActionSpeedButton> plain(PNew<TPActionSpeedButton>(nullptr));
    std::unique_ptr<TPMultiActionButton> multi(PNew<TPMultiActionButton>(nullptr));
    int clicks = 0;
    int mainClicks = 0;
    int dropDowns = 0;
    QObject::connect(plain.get(), &QToolButton::clicked, [&] { ++clicks; });
    multi->OnMainClick = [&](TPObject*) { ++mainClicks; };
    multi->OnDropDown = [&](TPObject*) { ++dropDowns; };
    // Further actions are on offer in each row, so a dropDowns count of 0 shows that the key
    // passed them over and not that there were none.
    multi->OnHasDropDown = [](TPObject*, bool& has) { has = true; };
    for (QToolButton* button :
         {static_cast<QToolButton*>(plain.get()), static_cast<QToolButton*>(multi.get())}) {
      button->setEnabled(c.enabled);
      QKeyEvent down(QEvent::KeyPress, c.key, c.modifiers);
      QCoreApplication::sendEvent(button, &down);
      QKeyEvent up(QEvent::KeyRelease, c.key, c.modifiers);
      QCoreApplication::sendEvent(button, &up);
    }
    EXPECT_EQ(clicks, c.clicks) << c.key << " " << c.modifiers;
    EXPECT_EQ(mainClicks, c.clicks) << "a multi-action button runs its main action";
    EXPECT_EQ(dropDowns, 0) << "a key never drops the further actions down";
  }
}

// Paints over a white image of the widget's own size, so whatever the widget leaves unpainted
// stays white. Passing DrawChildren alone leaves out the window background that render would
// otherwise fill in.
QImage Render(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(Buttons, ABitmapButtonPaintsThePictureOfItsState) {
  QImage normal(60, 24, QImage::Format_RGB32), down(60, 24, QImage::Format_RGB32),
      disabled(60, 24, QImage::Format_RGB32);
  normal.fill(QColor(0, 0, 200));
  down.fill(QColor(0, 200, 0));
  disabled.fill(QColor(128, 128, 128));
  std::unique_ptr<TPBitmapButton> button(PNew<TPBitmapButton>(nullptr));
  button->resize(60, 24);
  // Pictures holds plain pointers. The images are declared before the button and so are destroyed
  // after it.
  button->Pictures.Normal = &normal;
  button->Pictures.Down = &down;
  button->Pictures.Disabled = &disabled;
  EXPECT_EQ(Render(button.get()).pixel(1, 1), normal.pixel(0, 0));
  button->SetSelected(true);
  EXPECT_EQ(Render(button.get()).pixel(1, 1), down.pixel(0, 0));
  // The button is still selected at this point, so the grey pixel also shows that the disabled
  // picture goes before the pressed one.
  button->setEnabled(false);
  EXPECT_EQ(Render(button.get()).pixel(1, 1), disabled.pixel(0, 0));
}

TEST(Buttons, ABitmapButtonWithoutPicturesIsALightGreyBoxOfTheDialogButtonSize) {
  std::unique_ptr<TPBitmapButton> button(PNew<TPBitmapButton>(nullptr));
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  // The widget is 10 pixels larger each way than the theme's box. For a box 80 wide, x = 85 lies
  // inside the widget but outside the box, and must still show Render's white.
  button->resize(theme->GetDialogButtonWidth() + 10, theme->GetDialogButtonHeight() + 10);
  button->SetCaption(QStringLiteral("Ok"));
  const QImage image = Render(button.get());
  // The mask drops the alpha byte, leaving only red, green and blue to compare.
  EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0xF0F0F0u);
  EXPECT_EQ(image.pixel(theme->GetDialogButtonWidth() + 5, 3) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(Buttons, AMultiActionButtonDropsDownOnlyFromItsArrowPart) {
  const struct {
    const char* name;
    bool hasDropDown, hasMain;
    bool onArrow;
    int mains, dropDowns;
    bool arrow;
  } cases[] = {
      {"no further actions: all is main", false, true, true, 1, 0, false},
      {"arrow part drops down", true, true, true, 0, 1, true},
      {"caption part runs the main action", true, true, false, 1, 0, true},
      {"no main action: all drops down", true, false, false, 0, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TPMultiActionButton> button(PNew<TPMultiActionButton>(nullptr));
    button->setText(QStringLiteral("Dodaj"));
    button->resize(100, 24);
    int mains = 0, dropDowns = 0;
    bool droppingDownSeen = false;
    button->OnHasDropDown = [&](TPObject*, bool& has) { has = c.hasDropDown; };
    // Left unset when the row has no main action; a click on the caption must then drop down as
    // well.
    if (c.hasMain) button->OnMainClick = [&](TPObject*) { ++mains; };
    button->OnDropDown = [&](TPObject*) {
      ++dropDowns;
      // Sampled inside the handler, because the flag is expected to be true only while the handler
      // runs and false again after the click.
      droppingDownSeen = button->DroppingDown();
    };
    button->AdjustWidth();
    // Read after AdjustWidth, which replaces the width of 100 set above. The other click point, x
    // = 3, lies left of this part, which begins after the caption.
    const QRect arrowPart = button->GetDropDownRect();
    ClickAt(button.get(), c.onArrow ? arrowPart.center() : QPoint(3, 12));
    EXPECT_EQ(mains, c.mains);
    EXPECT_EQ(dropDowns, c.dropDowns);
    EXPECT_EQ(droppingDownSeen, c.dropDowns > 0);
    EXPECT_FALSE(button->DroppingDown());
    EXPECT_EQ(!button->ArrowPolygon().isEmpty(), c.arrow);
  }
}

// The exception must reach the caller of DropDown, yet the flag must be cleared on the way out, or
// the button would go on claiming that its menu is open.
TEST(Buttons, TheDropDownFlagClearsWhenTheHandlerThrows) {
  std::unique_ptr<TPMultiActionButton> button(PNew<TPMultiActionButton>(nullptr));
  button->OnDropDown = [](TPObject*) { throw std::runtime_error("menu"); };
  EXPECT_THROW(button->DropDown(), std::runtime_error);
  EXPECT_FALSE(button->DroppingDown());
}

TEST(Buttons, AMultiActionButtonIsAsWideAsItsCaptionAndDropDownPart) {
  std::unique_ptr<TPMultiActionButton> button(PNew<TPMultiActionButton>(nullptr));
  // Only the text before the carriage return counts towards the width, which is why "Drukuj" alone
  // is measured below.
  button->setText(QStringLiteral("Drukuj\rwięcej"));
  bool has = false;
  // has is captured by reference, so setting it later changes the answer at the next AdjustWidth.
  button->OnHasDropDown = [&](TPObject*, bool& value) { value = has; };
  const int text = button->fontMetrics().horizontalAdvance(QStringLiteral("Drukuj"));
  button->AdjustWidth();
  EXPECT_EQ(button->width(), 0 + 4 + text + 4);
  has = true;
  button->AdjustWidth();
  // With a caption 40 pixels wide, the plain button is 4 + 40 + 4 = 48 wide and the one with
  // further actions 4 + 40 + 9 + 20 = 73. The drop-down part then starts at 44 and takes the
  // remaining 29.
  EXPECT_EQ(button->width(), 0 + 4 + text + 9 + 20);
  // The drop-down part is everything right of the caption.
  EXPECT_EQ(button->GetDropDownRect().left(), 4 + text);
}

}  // namespace
