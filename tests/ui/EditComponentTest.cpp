/*
 * Checks the edit component that joins a caption, a main control, optional controls for the
 * previous and later value and an info image into one field. A small subclass supplies plain
 * single-line edits when the base asks for a control and records the colour it is given. Most
 * tests build that component inside a parent widget, call its setters, and then read position,
 * text, colour or focus from the widgets it made. The component is freed through its placement
 * adapter, never directly. Focusing from code is tried on tab pages too, with the editor bare or
 * in a frame.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <memory>

#include "foundation/libNumber.h"
#include "ui/EditComponent.h"
#include "ui/Panels.h"
#include "ui/SimpleEdits.h"
#include "ui/TabStrip.h"
#include "ui/UITheme.h"

namespace {

// An edit component over single-line edits that records what the base asks of it.
class LineComponent : public TPEditComponent {
public:
  bool Required = false;
  // Kinds of control the component does not make (it answers nullptr for them).
  QList<int> Missing;
  TColor Colour = 0;
  QString GetControlText() override { return Edit()->text(); }
  void SetControlText(const QString& text) override { Edit()->setText(text); }
  void SetControlColor(TColor colour) override { Colour = colour; }
  // Left empty, so this class ties no events of the edit to the component; the test of entering
  // and leaving calls HandleEnter and HandleExit itself.
  void HookControlEvents() override {}
  // Kind 0 is the main control, 1 and 2 are the controls of the previous-value modes. The new edit
  // has no parent yet, and nullptr is a valid answer for the last two, which the base has to cope
  // with.
  QWidget* CreateControl(int kind) override {
    if (Missing.contains(kind)) return nullptr;
    auto* edit = PNew<TSimpleEditDst>(nullptr);
    edit->resize(120, 22);
    return edit;
  }
  bool IsRequired() override { return Required; }
  IPopupEventSource* GetPopupEventSource() override { return Edit()->GetPopupEventSource(); }
  IKeyEventSource* GetKeyEventSource() override { return Edit()->GetEventSource(); }
  TSimpleEditDst* Edit() const { return static_cast<TSimpleEditDst*>(MainControl()); }
};

// The component, freed through its placement adapter as a layout frees it.
struct Placed {
  // The order of the members matters. The adapter is obtained from the component, so it comes
  // after it, and being last it is destroyed first: it frees the component and its controls while
  // the parent still lives. The component pointer itself owns nothing.
  QWidget parent;
  LineComponent* component = PNew<LineComponent>();
  std::unique_ptr<IPlaceable> placeable{component->GetPlaceable()};
  Placed() {
    parent.resize(500, 300);
    component->SetParent(&parent);
    component->SetCaptionText(QStringLiteral("Nazwa"));
  }
};

TEST(EditComponent, PlacesCaptionControlsAndInfoImage) {
  const struct {
    const char* name;
    bool above;
    QString info;
    quint8 mode;
    QRect label;            // (x, y, width) checked; height taken as it is
    QList<QRect> controls;  // main first, then previous and after (x, y, width; height -1 kept)
    int imageX;             // -1 without an image
  } cases[] = {
      {"caption beside", false, "", 0, {10, 23, 100, 0}, {{117, 20, 193, -1}}, -1},
      {"beside with an info image", false, "Pomoc", 0, {10, 23, 100, 0}, {{117, 20, 176, -1}}, 295},
      {"mode 1: previous value on the left",
       false,
       "",
       1,
       {10, 23, 100, 0},
       {{213, 20, 96, -1}, {117, 20, 96, -1}},
       -1},
      {"mode 2: before, difference, after",
       false,
       "",
       2,
       {10, 23, 100, 0},
       {{181, 20, 64, -1}, {117, 20, 64, -1}, {245, 20, 64, -1}},
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Placed p;
    // The width is set last and shared out among the parts. From left 10, a caption of 100 and a
    // gap of 7 put the first control at 117, which leaves 193 up to 310. An info image takes 15
    // and a gap of 2, leaving 176. Mode 1 halves the 193 into 96 each, and mode 2 cuts it into
    // three of 64, dropping the remainder.
    p.component->SetInfoText(c.info);
    p.component->SetShowPreviousValue(TShowPreviousValue(c.mode));
    p.component->SetLeft(10);
    p.component->SetCaptionWidth(100);
    p.component->SetTop(20);
    p.component->SetWidth(300);
    QLabel* label = p.component->CaptionLabel();
    EXPECT_EQ(label->x(), c.label.x());
    EXPECT_EQ(label->y(), c.label.y());
    EXPECT_EQ(label->width(), c.label.width());
    EXPECT_TRUE(label->alignment() & Qt::AlignRight);
    // In the order of the table, not of the screen, where the previous value stands left of the
    // main control. The loop goes only as far as the row lists, since the others may be nullptr.
    QList<QWidget*> controls{p.component->MainControl(), p.component->PreviousControl(),
                             p.component->AfterControl()};
    for (int i = 0; i < c.controls.size(); ++i) {
      ASSERT_NE(controls[i], nullptr) << i;
      EXPECT_EQ(controls[i]->x(), c.controls[i].x()) << i;
      EXPECT_EQ(controls[i]->y(), c.controls[i].y()) << i;
      EXPECT_EQ(controls[i]->width(), c.controls[i].width()) << i;
    }
    EXPECT_EQ(p.component->InfoImage() ? p.component->InfoImage()->x() : -1, c.imageX);
  }
}

TEST(EditComponent, ACaptionAboveTakesItsHeightFromTheControls) {
  Placed p;
  p.component->SetCaptionAbove(true);
  p.component->SetLeft(10);
  p.component->SetTop(20);
  p.component->SetWidth(200);
  p.component->SetHeight(60);
  const int labelHeight = p.component->CaptionLabel()->height();
  EXPECT_EQ(p.component->CaptionLabel()->pos(), QPoint(12, 20));
  // The caption's height cancels out at the bottom: the control ends at 23 + 55 = 78 whatever the
  // font, 2 pixels short of the component's own end at 80.
  EXPECT_EQ(p.component->MainControl()->geometry(),
            QRect(10, 20 + 3 + labelHeight, 200, 60 - labelHeight - 5));
}

TEST(EditComponent, AnInfoImageRemovedGivesItsSpaceBack) {
  Placed p;
  p.component->SetLeft(0);
  p.component->SetCaptionWidth(50);
  p.component->SetInfoText(QStringLiteral("Pomoc"));
  p.component->SetWidth(300);
  EXPECT_EQ(p.component->MainControl()->width(), 300 - 50 - 7 - 15 - 2);
  p.component->SetInfoText(QString());
  EXPECT_EQ(p.component->InfoImage(), nullptr);
  // The width is given again so that the layout runs without the image; the main control then
  // regains the 15 + 2 pixels, from 226 to 243.
  p.component->SetWidth(300);
  EXPECT_EQ(p.component->MainControl()->width(), 300 - 50 - 7);
}

TEST(EditComponent, PreviousValueModesMakeTheirControlsOnceAndModeZeroPutsThemAway) {
  Placed p;
  using S = TShowPreviousValue;
  p.component->SetShowPreviousValue(S::spCorrection);
  QWidget* previous = p.component->PreviousControl();
  QWidget* after = p.component->AfterControl();
  EXPECT_EQ(p.component->CaptionLabel()->text(), QStringLiteral("Nazwa przed/+ -/po"));
  EXPECT_EQ(after->toolTip(), QStringLiteral("Po zmianie"));
  p.component->SetShowPreviousValue(S::spCorrection);
  p.component->SetShowPreviousValue(S::spPrevious);
  EXPECT_EQ(p.component->PreviousControl(), previous) << "no second control";
  EXPECT_EQ(p.component->CaptionLabel()->text(), QStringLiteral("Nazwa przed/po"));
  // Hidden, not deleted, so the pointer taken earlier is still good. isHidden() is asked because
  // the parent is never shown, and isVisible() would be false for every control here.
  EXPECT_TRUE(after->isHidden());
  p.component->SetShowPreviousValue(S::spNone);
  EXPECT_TRUE(previous->isHidden());
  EXPECT_EQ(p.component->CaptionLabel()->text(), QStringLiteral("Nazwa"));

  // A component without controls for the previous value keeps going with what it has.
  Placed bare;
  // Must be set before the first mode, since that is when the base asks for these two kinds.
  bare.component->Missing = {1, 2};
  for (S mode : {S::spCorrection, S::spPrevious, S::spNone})
    bare.component->SetShowPreviousValue(mode);
  EXPECT_EQ(bare.component->PreviousControl(), nullptr);
  EXPECT_EQ(bare.component->AfterControl(), nullptr);
}

TEST(EditComponent, TheCaptionColourFollowsEveryStateInItsOrder) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  const TColor normal = theme->GetCaptionColor();
  const struct {
    const char* name;
    bool required, invalid, readOnly;
    TColor colour;
  } cases[] = {
      {"normal", false, false, false, normal},
      {"required", true, false, false, DarkenColor(normal, 50)},
      {"invalid over required", true, true, false, theme->GetInvalidCaptionColor()},
      {"read-only over invalid", true, true, true, theme->GetReadOnlyTextColor()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Placed p;
    p.component->Required = c.required;
    p.component->SetParent(&p.parent);
    // Switched on and off again, every state goes back to what the others say.
    p.component->SetInvalid(true);
    p.component->SetReadOnly(true);
    p.component->SetReadOnly(c.readOnly);
    p.component->SetInvalid(c.invalid);
    EXPECT_EQ(QColorToColor(p.component->CaptionLabel()->palette().color(QPalette::WindowText)),
              ColorToRGB(c.colour));
  }
}

TEST(EditComponent, LeavingTheControlWritesItsTextBackAsTheValue) {
  Placed p;
  QStringList told;
  p.component->OnEnter = [&](TPObject*) { told.append("enter"); };
  // The value is read inside the call, so "exit nowa" shows that the control's text was written
  // back before OnExit was told.
  p.component->OnExit = [&](TPObject*) { told.append("exit " + p.component->GetValueText()); };
  p.component->SetValueText(QStringLiteral("stara"));
  p.component->HandleEnter();
  EXPECT_EQ(p.component->Colour, TColor(0xFFFFFF));
  EXPECT_TRUE(p.component->CaptionLabel()->font().bold());
  p.component->Edit()->setText(QStringLiteral("nowa"));
  p.component->HandleExit();
  EXPECT_EQ(p.component->GetValueText(), QStringLiteral("nowa"));
  EXPECT_EQ(p.component->Colour, TColor(0xF8F8F8));
  EXPECT_FALSE(p.component->CaptionLabel()->font().bold());
  EXPECT_EQ(told, (QStringList{"enter", "exit nowa"}));
}

TEST(EditComponent, TheEditMenuOffersWhatTheControlCanDo) {
  Placed p;
  p.component->Edit()->setText(QStringLiteral("Kowalski"));
  p.component->Edit()->setSelection(0, 3);
  QMenu* menu = p.component->PopupMenu();
  // The menu gets its items and their enabled state when it is about to show, so the signal is
  // sent by hand, after the text has been selected.
  Q_EMIT menu->aboutToShow();
  QStringList items;
  QList<bool> enabled;
  for (QAction* item : menu->actions()) {
    items.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    if (!item->isSeparator()) enabled.append(item->isEnabled());
  }
  EXPECT_EQ(items, (QStringList{"Cofnij", "-", "Wytnij", "Kopiuj", "Wklej", "Usuń", "-",
                                "Zaznacz wszystko"}));
  // Separators are not in this list, so the indices are 0 Cofnij, 1 Wytnij, 2 Kopiuj, 3 Wklej, 4
  // Usuń. Wklej is left unchecked.
  EXPECT_EQ(enabled.value(0), false) << "nothing to undo";
  EXPECT_EQ(enabled.value(1), true) << "a selection to cut";
  EXPECT_EQ(enabled.value(2), true) << "a selection to copy";
  EXPECT_EQ(enabled.value(4), true) << "a selection to delete";
  Q_EMIT menu->aboutToShow();
  EXPECT_EQ(menu->actions().size(), 8) << "built once";
}

TEST(EditComponent, FreeingThePlacementAdapterFreesTheComponentAndItsControls) {
  auto* component = PNew<LineComponent>();
  // A QPointer turns null when its widget is deleted. It is checked without running the event
  // loop, so the deletion has to happen at once.
  QPointer<QWidget> control = component->MainControl();
  QPointer<QLabel> label = component->CaptionLabel();
  delete component->GetPlaceable();
  EXPECT_TRUE(control.isNull());
  EXPECT_TRUE(label.isNull());
}

// The same component with its edit in a decorator frame, as the field components frame theirs.
class FramedLineComponent : public LineComponent {
public:
  QWidget* CreateControl(int kind) override {
    QWidget* edit = LineComponent::CreateControl(kind);
    // Only the main control is framed, so MainControl() is then the frame, and the edit is reached
    // through its Control().
    return kind == 0 && edit ? PNew<TGradientDecorator>(nullptr, edit) : edit;
  }
};

// A field focused from code (the first empty field of a new row, the field a failed save names)
// gets the caret in its editor, also when the editor stands in a frame that takes no focus
// itself; a field on a page not shown brings its page up first.
TEST(EditComponent, FocusingAFieldFromCodePutsTheCaretInItsEditorFramedOrNot) {
  enum Setup { Usable, Disabled, ReadOnly, OnHiddenPage };
  const struct {
    const char* name;
    bool framed;
    Setup setup;
    bool canFocus;  // asked before the field is focused
  } cases[] = {
      {"plain", false, Usable, true},
      {"framed", true, Usable, true},
      {"plain, disabled", false, Disabled, false},
      {"framed, disabled", true, Disabled, false},
      {"plain, read-only: still focused to copy from", false, ReadOnly, true},
      {"framed, read-only: still focused to copy from", true, ReadOnly, true},
      {"plain, on a hidden page", false, OnHiddenPage, true},
      // Not chosen while its page is hidden, as the framed fields of the forms are not.
      {"framed, on a hidden page", true, OnHiddenPage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.resize(500, 300);
    // Declared after the window and so destroyed before it, taking itself out of the window's
    // children. The other way round the window would delete an object that lives on the stack.
    TTabbedComponentDst tabs;
    tabs.setParent(&window);
    tabs.setGeometry(0, 0, 500, 300);
    auto* shown = PNew<TTabPanelDst>(nullptr);
    auto* hidden = PNew<TTabPanelDst>(nullptr);
    tabs.AddTab(shown);
    tabs.AddTab(hidden);
    // Where the focus is before: an edit beside the field on the page shown.
    auto* other = PNew<TSimpleEditDst>(nullptr);
    other->setParent(shown);
    other->setGeometry(10, 5, 120, 22);
    TPEditComponent* component = c.framed
                                     ? static_cast<TPEditComponent*>(PNew<FramedLineComponent>())
                                     : PNew<LineComponent>();
    std::unique_ptr<IPlaceable> placeable{component->GetPlaceable()};
    TTabPanelDst* page = c.setup == OnHiddenPage ? hidden : shown;
    component->TabPage = page;
    component->SetParent(page);
    component->SetLeft(10);
    component->SetTop(40);
    component->SetWidth(300);
    component->SetVisible(true);
    if (c.setup == Disabled) component->MainControl()->setEnabled(false);
    if (c.setup == ReadOnly) component->SetReadOnly(true);
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();
    other->setFocus();
    // Without the focus on the other edit first, the disabled rows could not show that it stays
    // there.
    ASSERT_EQ(QApplication::focusWidget(), other);
    QWidget* editor = c.framed
                          ? static_cast<TGradientDecorator*>(component->MainControl())->Control()
                          : component->MainControl();

    // Asked before SetFocus, which brings up the hidden page and would change the answer. For the
    // framed field on that page it is false, yet SetFocus still shows the page and reaches the
    // editor.
    EXPECT_EQ(placeable->CanFocus(), c.canFocus);
    placeable->SetFocus();
    EXPECT_EQ(QApplication::focusWidget(), c.setup == Disabled ? other : editor);
    EXPECT_EQ(tabs.ShownPage(), page);
    EXPECT_EQ(component->Focused(), c.setup != Disabled);
  }
}

class Keys : public TKeyListenerAdapter {
public:
  QString Pressed;
  void KeyPress(QChar& character) override { Pressed += character; }
};

TEST(EditComponent, HelpersReachTheControlThroughItsSources) {
  Placed p;
  p.component->Edit()->setText(QStringLiteral("Kowalski"));
  EXPECT_TRUE(SelectAllInComponent(p.component));
  EXPECT_EQ(p.component->Edit()->selectedText(), QStringLiteral("Kowalski"));
  EXPECT_FALSE(SelectAllInComponent(nullptr));
  Keys keys;
  AddKeyListenerToComponent(p.component, &keys);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(p.component->Edit(), &press);
  EXPECT_EQ(keys.Pressed, QStringLiteral("a"));
  // The listener lives on the stack and dies before the component does, so the edit must not be
  // left holding a pointer to it.
  p.component->Edit()->RemoveKeyListener(&keys);
}

}  // namespace

namespace {

// A screen reader names the field's editor after its caption; a renamed caption renames it, and
// a name the program gave the editor itself stays.
TEST(EditComponent, EditorIsNamedAfterTheCaption) {
  Placed p;
  EXPECT_EQ(p.component->Edit()->accessibleName(), QStringLiteral("Nazwa"));
  p.component->SetCaptionText(QStringLiteral("Nazwa skrócona"));
  EXPECT_EQ(p.component->Edit()->accessibleName(), QStringLiteral("Nazwa skrócona"));
  // From here on the name no longer comes from the caption, so the next caption must leave it
  // alone.
  p.component->Edit()->setAccessibleName(QStringLiteral("Hasło"));
  p.component->SetCaptionText(QStringLiteral("Login"));
  EXPECT_EQ(p.component->Edit()->accessibleName(), QStringLiteral("Hasło"));
}

}  // namespace
