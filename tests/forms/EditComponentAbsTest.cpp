// The field component base: what it shows of its definition and value, how it follows the
// value, and the comment / forced-value dialog with its shortcuts and the forcing keys.
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "FormsTestSupport.h"
#include "datamodel/FieldExtensions.h"
#include "editing/EditBuffer.h"
#include "forms/FormDst.h"
#include "forms/ToolDialog.h"

namespace {

using ComponentBaseTest = FormsTest;

// Gives null when the value has no extension or one of another type.
TNumericFieldExtension* NumericExtension(TDataDstAbs* value) {
  return dynamic_cast<TNumericFieldExtension*>(value->GetExtension());
}

QString Member(TDataDstAbs* value, const char* name) {
  auto* extension = dynamic_cast<TSimpleFieldExtension*>(value->GetExtension());
  TDataDstAbs* member = extension ? extension->FindMemberValue(QString::fromUtf8(name)) : nullptr;
  return member ? member->GetText() : QStringLiteral("<none>");
}

// Looks a value up in the dialog's own buffer, not in the field's extension; what is set here
// reaches the field only through Save. The dialog must have been opened first, since its pointer
// is used without a check.
TDataDstAbs* DialogValue(TEditComponentAbs* component, const char* name) {
  return component->ExtensionDialog()->EditBuffer()->GetValues()->FindByName(
      QString::fromUtf8(name));
}

TEST_F(ComponentBaseTest, ShowsTheDefinitionAndFollowsTheValue) {
  TDataDefinition* definition = Define(QStringLiteral("name"), QStringLiteral("Nazwa"), &texts);
  definition->Description = QStringLiteral("Pełna nazwa");
  definition->Required = true;
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("Kowalski"));
  TestField* component = Place(definition, value);
  EXPECT_EQ(component->CaptionText(), QStringLiteral("Nazwa"));
  EXPECT_NE(component->InfoImage(), nullptr);
  EXPECT_TRUE(component->IsRequired());
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("Kowalski"));
  // Tab reachability is one bit of the focus policy, so it is masked out and not compared with a
  // whole policy.
  EXPECT_TRUE(component->Edit()->focusPolicy() & Qt::TabFocus);

  // The steps run in order on one component and build on each other: "valid again" undoes the step
  // before it, and read-only comes last because it also takes the field out of the tab order. Each
  // one changes only the value, so the component has to notice by itself.
  const struct {
    const char* name;
    std::function<void()> change;
    std::function<bool()> shown;
  } cases[] = {
      {"text", [&] { value->SetText(QStringLiteral("Nowak")); },
       [&] { return component->Edit()->text() == QStringLiteral("Nowak"); }},
      {"invalid", [&] { value->SetInvalid(true); }, [&] { return component->Invalid(); }},
      {"valid again", [&] { value->SetInvalid(false); }, [&] { return !component->Invalid(); }},
      {"previous value", [&] { value->SetAdjustMode(2); },
       [&] { return component->PreviousValueMode() == TShowPreviousValue::spPrevious; }},
      {"read-only", [&] { value->SetReadOnly(true); },
       [&] { return component->ReadOnly() && !(component->Edit()->focusPolicy() & Qt::TabFocus); }},
  };
  for (const auto& step : cases) {
    step.change();
    // EXPECT lets the later steps run after a failure, and the name tells which step it was.
    EXPECT_TRUE(step.shown()) << step.name;
  }
}

TEST_F(ComponentBaseTest, WritesWhatWasTypedBackOnLeaving) {
  TDataDefinition* definition = Define(QStringLiteral("name"), QStringLiteral("Nazwa"), &texts);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("stara"));
  TestField* component = Place(definition, value);
  component->Edit()->setText(QStringLiteral("nowa"));
  // Changing the text alone must not touch the value. The write happens in HandleExit.
  EXPECT_EQ(value->GetText(), QStringLiteral("stara"));
  component->HandleExit();
  EXPECT_EQ(value->GetText(), QStringLiteral("nowa"));
}

TEST_F(ComponentBaseTest, WithoutDefinitionItIgnoresValueChanges) {
  TDataDefinition* definition = Define(QStringLiteral("name"), QStringLiteral("Nazwa"), &texts);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("pierwsza"));
  // Binding still shows the value's text once without a definition. Only later changes are
  // ignored, so the field keeps "pierwsza".
  TestField* component = Place(nullptr, value);
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("pierwsza"));
  value->SetText(QStringLiteral("druga"));
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("pierwsza"));
  EXPECT_TRUE(component->CaptionText().isEmpty());
}

TEST_F(ComponentBaseTest, UnboundItIsAnEmptyReadOnlyControl) {
  TDataDefinition* definition = Define(QStringLiteral("price"), QStringLiteral("Cena"), &amounts);
  // The value is attached to a row of its own, so that the test can destroy it while the component
  // and its dialog are still using it.
  auto record = PMake<TTableRowDst>();
  record->SetKind(TJsonKind::jkObject);
  TDataDstAbs* value = definition->CreateValue();
  value->SetKey(QStringLiteral("price"));
  value->AttachToRow(record.get(), nullptr);
  value->SetText(QStringLiteral("8.5"));
  TestField* component = Place(definition, value);
  // The dialog is opened before the value goes, because an open dialog is the harder case: it must
  // close without writing to a value that no longer exists.
  component->ShowExtensionDialog(nullptr);
  ASSERT_NE(component->ExtensionDialog(), nullptr);
  ASSERT_TRUE(component->ExtensionDialog()->isVisible());

  // The value goes: the component lets go of it, and the dialog closes without writing.
  record.reset();
  EXPECT_EQ(component->GetValue(), nullptr);
  EXPECT_TRUE(component->ReadOnly());
  EXPECT_TRUE(component->Edit()->text().isEmpty());
  EXPECT_FALSE(component->IsFocusable());
  EXPECT_FALSE(component->ExtensionDialog()->isVisible());
  EXPECT_EQ(component->ExtensionDialog()->Result(), 11);

  // The second way to become unbound: the value stays alive and the component is told to drop it.
  // The result has to match the one after the value was destroyed.
  TDataDstAbs* other = ValueOf(definition, QStringLiteral("3"));
  component->SetValue(other);
  component->SetValue(nullptr);
  EXPECT_TRUE(component->ReadOnly());
  EXPECT_TRUE(component->Edit()->text().isEmpty());
}

TEST_F(ComponentBaseTest, CtrlWAndCtrlF8OpenTheDialogOnlyWithCtrlAlone) {
  const struct {
    const char* name;
    Word key;
    // The modifiers must be exactly Ctrl. A test for the Ctrl bit alone would also let
    // Ctrl+Shift+W and Ctrl+Alt+W through.
    TShiftState shift;
    bool editable;
    bool opens;
  } cases[] = {
      {"Ctrl+W", 'W', ssCtrl, true, true},
      {"Ctrl+F8", 119, ssCtrl, true, true},
      {"Ctrl+Shift+W", 'W', ssCtrl | ssShift, true, false},
      {"Ctrl+Alt+W", 'W', ssCtrl | ssAlt, true, false},
      {"W alone", 'W', 0, true, false},
      {"F8 alone", 119, 0, true, false},
      {"Ctrl+W on a value that cannot be edited", 'W', ssCtrl, false, false},
  };
  TDataDefinition* definition = Define(QStringLiteral("price"), QStringLiteral("Cena"), &amounts);
  for (const auto& c : cases) {
    // The row that cannot be edited uses a TIDData created directly, with the same definition, so
    // the value's type is what makes the difference.
    TDataDstAbs* value = c.editable ? ValueOf(definition, QStringLiteral("2"))
                                    : static_cast<TDataDstAbs*>(PNew<TIDData>());
    // Owns the directly created value and stays null for the others. It is released at the end of
    // the round, after pop_back has let the component go, so the component does not outlive its
    // value.
    std::unique_ptr<TDataDstAbs> loose(c.editable ? nullptr : value);
    if (!c.editable) value->SetDefinition(definition);
    TestField* component = Place(definition, value);
    // HandleShortcut takes the key by reference and may change it, so it gets a copy and not the
    // constant table entry.
    Word key = c.key;
    bool handled = false;
    component->GetShortcutListener()->GetShortcutListener()->HandleShortcut(key, c.shift, handled);
    EXPECT_EQ(handled, c.opens) << c.name;
    // The dialog may not exist if it was never opened, and that counts as not open.
    EXPECT_EQ(component->ExtensionDialog() && component->ExtensionDialog()->isVisible(), c.opens)
        << c.name;
    placed.pop_back();
  }
}

TEST_F(ComponentBaseTest, TheDialogIsCaptionedAndPlacedAtTheFieldsLowerLeftCorner) {
  const struct {
    const char* name;
    TDomainDstAbs* domain;
    // Together with the domain this decides what the dialog offers: a number with 0 can be forced,
    // a number with 2 can only be commented, and a text has no forcing even with 0. The caption
    // and the field list must change together.
    quint8 enforcement;
    const char* caption;
    QStringList fields;
  } cases[] = {
      {"number", &amounts, 0, "Cena - Komentarz / wymuszenie", {"comment", "is_forced", "source"}},
      {"number without forcing", &amounts, 2, "Cena - Komentarz", {"comment"}},
      {"text", &texts, 0, "Cena - Komentarz", {"comment"}},
  };
  // The window is moved away from the screen's origin and shown first, so that a dialog placed in
  // window coordinates and not in screen coordinates would fail the check.
  window.move(200, 150);
  window.resize(400, 200);
  window.show();
  for (const auto& c : cases) {
    TDataDefinition* definition =
        Define(QStringLiteral("price"), QStringLiteral("Cena"), c.domain, c.enforcement);
    TestField* component = Place(definition, ValueOf(definition, QStringLiteral("4")));
    component->ShowExtensionDialog(nullptr);
    TToolDialog* dialog = component->ExtensionDialog();
    ASSERT_NE(dialog, nullptr) << c.name;
    EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(c.caption)) << c.name;
    QWidget* edit = component->Edit();
    EXPECT_EQ(dialog->pos(), edit->mapToGlobal(edit->rect().bottomLeft())) << c.name;
    QStringList fields;
    for (TEditComponentAbs* field : dialog->Components()) fields << field->GetDefinition()->Name;
    // Comparing the whole list checks the order of the fields as well as their presence.
    EXPECT_EQ(fields, c.fields) << c.name;
    EXPECT_EQ(dialog->SaveButton()->text(), QStringLiteral("&Zapisz"));
    EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("&Anuluj"));
    placed.pop_back();
  }
}

TEST_F(ComponentBaseTest, ThePopupMenuOffersTheExtensionFirst) {
  TDataDefinition* definition = Define(QStringLiteral("price"), QStringLiteral("Cena"), &amounts);
  TestField* component = Place(definition, ValueOf(definition, QStringLiteral("4")));
  // The items are read only after the popup handler has run, as it is the step that prepares the
  // menu for the current value.
  component->PopupMenuPopup();
  const QList<QAction*> items = component->PopupMenu()->actions();
  // An ASSERT, because the lines below index the first three items.
  ASSERT_GE(items.size(), 3);
  EXPECT_EQ(items[0]->text(), QStringLiteral("Komentarz / wymuszenie"));
  EXPECT_TRUE(items[0]->isEnabled());
  EXPECT_TRUE(items[1]->isSeparator());
  EXPECT_EQ(items[2]->text(), QStringLiteral("Cofnij"));
  // Triggering the item must open the same dialog as the shortcuts do.
  items[0]->trigger();
  EXPECT_TRUE(component->ExtensionDialog()->isVisible());
}

TEST_F(ComponentBaseTest, TypingIntoAComputedNumberForcesIt) {
  const struct {
    const char* name;
    const char* computed;
    int key;
    const char* typed;
    // A digit forces the value whether the field is empty or filled. A letter does so only in a
    // filled field, so a stray letter in an empty one leaves the value computed.
    bool forced;
  } cases[] = {
      {"a digit", "8.5", Qt::Key_5, "5", true},
      {"a digit into an empty field", "", Qt::Key_7, "7", true},
      {"a letter into an empty field", "", Qt::Key_A, "a", false},
      {"a letter into a filled field", "8.5", Qt::Key_A, "a", true},
  };
  for (const auto& c : cases) {
    TDataDefinition* definition =
        Define(QStringLiteral("price"), QStringLiteral("Cena"), &amounts, 1);
    TDataDstAbs* value = ValueOf(definition, QString::fromUtf8(c.computed));
    TestField* component = Place(definition, value);
    // The forcing keys are attached to one given control, so this must come before the key press.
    component->AttachForcedValueKeys(component->Edit());
    PressKey(component->Edit(), c.key, Qt::NoModifier, QString::fromUtf8(c.typed));
    EXPECT_EQ(value->IsForced(), c.forced) << c.name;
    EXPECT_EQ(component->ForcedMode(), c.forced ? 1 : 0) << c.name;
    if (c.forced) {
      // The key press marks the value as forced and remembers the computed one, but does not yet
      // write what was typed. With 8.5 both texts are still 8.5; with an empty field both are
      // empty, and the member has to exist.
      EXPECT_EQ(Member(value, "prior_value"), value->GetText()) << c.name;
    }
    // The component is dropped before the next round places another one for a new value.
    placed.pop_back();
  }
}

TEST_F(ComponentBaseTest, TheDialogForcesAndUnforcesTheValue) {
  TDataDefinition* definition = Define(QStringLiteral("price"), QStringLiteral("Cena"), &amounts);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("8.5"));
  TestField* component = Place(definition, value);

  component->ShowExtensionDialog(nullptr);
  // The dialog opens with forcing already ticked although the value is not forced yet, so entering
  // a new number and saving is enough.
  EXPECT_EQ(DialogValue(component, "is_forced")->GetText(), QStringLiteral("1"));
  DialogValue(component, "source")->SetText(QStringLiteral("12"));
  DialogValue(component, "comment")->SetText(QStringLiteral("Cena z umowy"));
  // Saving moves the computed 8.5 to prior_value, puts 12 in the value and updates the field, its
  // forced mode and its tooltip, all from one click.
  component->ExtensionDialog()->SaveButton()->click();
  EXPECT_FALSE(component->ExtensionDialog()->isVisible());
  EXPECT_EQ(value->GetText(), QStringLiteral("12"));
  EXPECT_TRUE(value->IsForced());
  EXPECT_EQ(component->ForcedMode(), 1);
  EXPECT_EQ(Member(value, "prior_value"), QStringLiteral("8.5"));
  EXPECT_EQ(Member(value, "comment"), QStringLiteral("Cena z umowy"));
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("12"));
  // Only the beginning is compared, so the rest of the tooltip may change without breaking the
  // test.
  EXPECT_TRUE(component->Edit()->toolTip().startsWith(QStringLiteral("Wartość aktualna: ")));

  // Un-forcing gives back the computed value and forgets it.
  component->ShowExtensionDialog(nullptr);
  // Empty text unticks the box. The source still holds 12 at this point and must be ignored in
  // favour of the remembered 8.5.
  DialogValue(component, "is_forced")->SetText(QString());
  component->ExtensionDialog()->SaveButton()->click();
  EXPECT_EQ(value->GetText(), QStringLiteral("8.5"));
  EXPECT_FALSE(value->IsForced());
  EXPECT_EQ(component->ForcedMode(), 0);
  EXPECT_TRUE(Member(value, "prior_value").isEmpty());
  // Un-forcing empties prior_value but keeps the extension object itself.
  EXPECT_TRUE(NumericExtension(value) != nullptr);
}

TEST_F(ComponentBaseTest, CancellingTheDialogChangesNothing) {
  TDataDefinition* definition = Define(QStringLiteral("price"), QStringLiteral("Cena"), &amounts);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("8.5"));
  TestField* component = Place(definition, value);
  component->ShowExtensionDialog(nullptr);
  // This changes only the dialog's buffer, so cancelling has nothing to undo in the field's value.
  DialogValue(component, "source")->SetText(QStringLiteral("12"));
  component->ExtensionDialog()->CancelButton()->click();
  EXPECT_FALSE(component->ExtensionDialog()->isVisible());
  EXPECT_EQ(value->GetText(), QStringLiteral("8.5"));
  EXPECT_FALSE(value->IsForced());
}

TEST_F(ComponentBaseTest, EnteringAFilledFieldLetsTabReachFilledFields) {
  TDataDefinition* first = Define(QStringLiteral("a"), QStringLiteral("A"), &texts);
  TDataDefinition* second = Define(QStringLiteral("b"), QStringLiteral("B"), &texts);
  TDataEditManager buffer;
  // With this set, fields that already have a value are left out of the tab order until the user
  // enters one of them.
  buffer.SkipFilledFields = true;
  TDataDstAbs* filled = ValueOf(first, QStringLiteral("x"));
  TDataDstAbs* other = ValueOf(second, QStringLiteral("y"));
  // Links each value to the buffer's value map. The fields are then added to the same buffer, so
  // both sides share its state.
  filled->SetEditMap(buffer.GetValues());
  other->SetEditMap(buffer.GetValues());
  TestField* a = Place(first, filled);
  TestField* b = Place(second, other);
  buffer.AddComponent(a);
  buffer.AddComponent(b);
  // The tab stops are worked out again now that the buffer, its setting and the fields are
  // connected.
  a->UpdateTabStop();
  b->UpdateTabStop();
  EXPECT_FALSE(a->Edit()->focusPolicy() & Qt::TabFocus);
  EXPECT_FALSE(b->Edit()->focusPolicy() & Qt::TabFocus);
  // Entering one filled field is recorded in the buffer and must also update the other field,
  // whose UpdateTabStop is not called again here.
  a->HandleEnter();
  EXPECT_TRUE(buffer.WasFilledFieldEntered());
  EXPECT_TRUE(b->Edit()->focusPolicy() & Qt::TabFocus);
  // The buffer is a local and is destroyed before the fixture's components, so they are released
  // while it still exists. Releasing also unbinds their values.
  buffer.ReleaseComponents();
  EXPECT_EQ(a->GetValue(), nullptr);
}

// A shortcut acts on the text the focused field shows, not on the value it held before.
TEST_F(ComponentBaseTest, TheFocusedFieldHandsItsTextOverBeforeAShortcutRuns) {
  // Notes the key together with the value's text at the moment the shortcut runs, which is what
  // shows whether the field had been written back by then.
  class Recorder : public TShortcutListener {
  public:
    TDataDstAbs* Value = nullptr;
    QStringList Seen;
    void HandleShortcut(Word& key, TShiftState, bool& handled) override {
      Seen << QString::number(key) + QLatin1Char('=') + Value->GetText();
      handled = true;
    }
    bool IsShortcutActive() override { return true; }
  } recorder;
  // Declared after the recorder it will point to, so the form is destroyed first and its listener
  // is still alive at that time.
  TFormDst form;
  TDataDefinition* definition = Define(QStringLiteral("name"), QStringLiteral("Nazwa"), &texts);
  recorder.Value = ValueOf(definition, QStringLiteral("stara"));
  auto* component = PNew<TestField>(definition);
  // Declared after the form, so the component is destroyed before its parent.
  std::unique_ptr<IPlaceable> placeable(component->GetPlaceable());
  component->SetParent(&form);
  component->SetValue(recorder.Value);
  form.AddKeyListener(&recorder);
  form.show();
  // A widget gets keyboard focus only in the active window, so the form is activated before the
  // field is focused.
  QApplication::setActiveWindow(&form);
  component->Edit()->setFocus();
  // The value still holds "stara" here. Only the edit has the new text, and the field is never
  // left before the shortcut.
  component->Edit()->setText(QStringLiteral("nowa"));
  PressKey(component->Edit(), Qt::Key_S, Qt::ControlModifier);
  // Qt::Key_S is 83, the code of the letter S. A single entry also shows that the listener was
  // called exactly once.
  EXPECT_EQ(recorder.Seen, QStringList{QStringLiteral("83=nowa")});
}

}  // namespace
