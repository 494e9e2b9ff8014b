/*
 * Edits numeric fields through up to three edits: the value itself, the value before the change
 * and the alternate value of a correction. The base class creates and decorates them, moves text
 * between them and the data value, and handles read-only and forced states. The decimal and
 * integer classes supply the edit and the conversion in both directions, ShowText towards the
 * screen and EditText back. CreateControl has to run first, since the other methods skip an edit
 * that does not exist yet.
 */
#include "forms/NumberComponents.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldExtensions.h"
#include "foundation/libNumber.h"
#include "ui/NumberEdits.h"
#include "ui/UITheme.h"

namespace {

constexpr TColor Black = 0x000000;
// The low byte of a TColor is red, so this is red and not blue.
constexpr TColor ForcedColor = 0x0000FF;

}  // namespace

// --- the common base ---------------------------------------------------------------------------

TNumberEditComponentAbs::~TNumberEditComponentAbs() {
  // A QPointer turns null once its widget is destroyed, so a decorator that Qt has already deleted
  // is not freed twice.
  delete FAfterDecorator.data();
  delete FPreviousDecorator.data();
  delete FMainDecorator.data();
}

// Kind 0 makes the main edit, 1 the previous value's and any other kind the one for the value
// after the correction. The caller gets the decorator, not the edit inside it.
QWidget* TNumberEditComponentAbs::CreateControl(int kind) {
  TSimpleEditDst* edit = CreateNumberEdit();
  edit->setFrame(false);
  AttachForcedValueKeys(edit);
  TGradientDecorator* decorator = DecorateFieldEditor(edit);
  if (kind == 0) {
    FEdit = edit;
    FMainDecorator = decorator;
  } else if (kind == 1) {
    // The Tab key passes over the previous value; a click still reaches it.
    edit->setFocusPolicy(Qt::ClickFocus);
    SetFontColor(edit, TUIThemeFactory::GetTheme()->GetReadOnlyTextColor());
    FPreviousEdit = edit;
    FPreviousDecorator = decorator;
    // What the user types there is the value before the change.
    WatchFocus(edit, nullptr, [this, edit] {
      if (GetValue()) GetValue()->GetBeforeValue()->SetText(EditText(edit));
    });
  } else {
    FAfterEdit = edit;
    FAfterDecorator = decorator;
    // This only drives the decorator's focus handling; the text typed here is stored by
    // AfterValueChanged.
    WatchFocus(
        edit, [this, decorator] { HandleDecoratorEnter(decorator); },
        [this, decorator] { HandleDecoratorExit(decorator); });
  }
  return decorator;
}

// Watches the main edit only, because the other two got their focus handlers in CreateControl.
void TNumberEditComponentAbs::HookControlEvents() {
  if (FEdit)
    WatchFocus(
        FEdit, [this] { HandleEnter(); }, [this] { HandleExit(); });
}

IKeyEventSource* TNumberEditComponentAbs::GetKeyEventSource() {
  return FEdit ? FEdit->GetEventSource() : nullptr;
}

IPopupEventSource* TNumberEditComponentAbs::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

bool TNumberEditComponentAbs::CanFocus() {
  // The edit's own lock decides, not the component's read-only state, because SetReadOnly leaves
  // the edit unlocked when the field has forced values.
  return FMainDecorator && FMainDecorator->CanFocus() && FEdit && !FEdit->isReadOnly();
}

void TNumberEditComponentAbs::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FMainDecorator) FMainDecorator->SetFocused(true);
}

// After the normal exit this checks whether a forced value was given up. If the user empties the
// field while the computed value holds something, nothing is reset here.
void TNumberEditComponentAbs::DoExit() {
  if (FMainDecorator) FMainDecorator->SetFocused(false);
  TEditComponentAbs::DoExit();
  TDataDstAbs* value = GetValue();
  if (!HasForcedValues() || !value) return;
  auto* extension = dynamic_cast<TNumericFieldExtension*>(value->GetExtension());
  if (!extension) return;
  TDataDstAbs* prior = extension->EnsurePriorValue();
  // Emptying a forced value whose computed value is empty too gives the forcing up.
  if (value->IsEmpty() && prior->IsEmpty()) {
    // The member may be absent, and the value is then reset without it.
    if (TDataDstAbs* forced = extension->FindMemberValue(QStringLiteral("is_forced")))
      forced->SetText(QString());
    value->SetText(prior->GetText());
    // Comes last because it shows the value's text again, which must already be the computed one.
    SetForcedMode(0);
  }
}

// Locking and look are separate: a read-only field with forced values gets a read-only decorator
// around edits that still accept typing. The previous value's edit is left alone.
void TNumberEditComponentAbs::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  // A field with forced values stays editable, so that a value can be forced.
  const bool locked = value && !HasForcedValues();
  if (FEdit) FEdit->setReadOnly(locked);
  if (FMainDecorator) FMainDecorator->SetReadOnly(value);
  if (FAfterEdit) FAfterEdit->setReadOnly(locked);
  if (FAfterDecorator) FAfterDecorator->SetReadOnly(value);
  UpdateFontColor();
}

void TNumberEditComponentAbs::SetForcedMode(quint8 mode) {
  TEditComponentAbs::SetForcedMode(mode);
  if (FEdit) {
    FEdit->ShowZero = mode != 0;
    // The zero appears (or goes) at once.
    if (GetValue()) ShowText(FEdit, GetValue()->GetText());
  }
  UpdateFontColor();
}

// The forced colour wins over the read-only one and applies to the main edit only. The previous
// value's edit keeps the colour it got in CreateControl.
void TNumberEditComponentAbs::UpdateFontColor() {
  if (ForcedMode() != 0) {
    SetFontColor(FEdit, ForcedColor);
    return;
  }
  const TColor colour = ReadOnly() ? TUIThemeFactory::GetTheme()->GetTextColor() : Black;
  SetFontColor(FEdit, colour);
  SetFontColor(FAfterEdit, colour);
}

QString TNumberEditComponentAbs::GetControlText() { return FEdit ? EditText(FEdit) : QString(); }

// The given text goes to the main edit alone; the other edits are filled from the data value. The
// previous value shows in every mode but spNone, the alternate value only in spCorrection.
void TNumberEditComponentAbs::SetControlText(const QString& text) {
  if (FEdit) ShowText(FEdit, text);
  TDataDstAbs* value = GetValue();
  if (!value) return;
  if (PreviousValueMode() != TShowPreviousValue::spNone && FPreviousEdit)
    ShowText(FPreviousEdit, value->GetBeforeValue()->GetText());
  if (PreviousValueMode() == TShowPreviousValue::spCorrection && FAfterEdit)
    ShowText(FAfterEdit, value->GetAlternateValue()->GetText());
}

void TNumberEditComponentAbs::AfterValueChanged() {
  // Reads the edit through EditText, so the alternate value gets the same text form as the main
  // one.
  if (FAfterEdit && GetValue()) GetValue()->GetAlternateValue()->SetText(EditText(FAfterEdit));
}

// --- decimal -----------------------------------------------------------------------------------

TSimpleEditDst* TNumberEditComponent::CreateNumberEdit() { return PNew<TPNumberEdit>(nullptr); }

QString TNumberEditComponent::EditText(TSimpleEditDst* edit) {
  // The component hears of a focus exit before the edit does: the last key's text may not be
  // read yet.
  auto* number = static_cast<TPNumberEdit*>(edit);
  number->ReadText();
  return FormatNumber(number->Value());
}

void TNumberEditComponent::ShowText(TSimpleEditDst* edit, const QString& text) {
  // The cast holds because CreateNumberEdit makes every edit of this component a TPNumberEdit. The
  // same pairing carries the casts in the integer class.
  auto* number = static_cast<TPNumberEdit*>(edit);
  if (GetDefinition()) number->PrecisionKind = GetDefinition()->Precision;
  number->SetValue(TextToNumber(text));
}

void TNumberEditComponent::SetReadOnly(bool value) {
  TNumberEditComponentAbs::SetReadOnly(value);
  if (auto* edit = static_cast<TPNumberEdit*>(Edit())) {
    // The base leaves the edit unlocked when values can be forced, so the read-only look needs its
    // own flag, and the repaint makes it visible.
    edit->ReadOnlyLook = value && HasForcedValues();
    edit->update();
  }
}

bool TNumberEditComponent::MustRefreshText() {
  if (PreviousValueMode() != TShowPreviousValue::spCorrection || !AfterEdit() || !GetValue())
    return false;
  // Numbers are compared, not texts, so a different spelling of the same number asks for no
  // refresh. The edit's text is not read first, so typing it has not taken in yet does not count.
  return TextToNumber(GetValue()->GetAlternateValue()->GetText()) !=
         static_cast<TPNumberEdit*>(AfterEdit())->Value();
}

// --- integer -----------------------------------------------------------------------------------

TIntNumberEditComponent::TIntNumberEditComponent(TDataDefinition* definition, TIntLimits limits)
    : TNumberEditComponentAbs(definition), FLimits(limits) {}

TIntNumberEditComponent* TIntNumberEditComponent::CreateForDefinitionEx(TDataDefinition* definition,
                                                                        TIntLimits limits) {
  return PNew<TIntNumberEditComponent>(definition, limits);
}

// CreateControl calls this for each kind, so the previous and after edits get the same limits as
// the main one.
TSimpleEditDst* TIntNumberEditComponent::CreateNumberEdit() {
  auto* edit = PNew<TPIntNumberEdit>(nullptr);
  edit->HasMinimum = FLimits.hasMinimum;
  edit->HasMaximum = FLimits.hasMaximum;
  edit->Minimum = FLimits.minimum;
  edit->Maximum = FLimits.maximum;
  return edit;
}

QString TIntNumberEditComponent::EditText(TSimpleEditDst* edit) {
  auto* number = static_cast<TPIntNumberEdit*>(edit);
  // Takes in text still being typed, as the decimal class does.
  number->ReadText();
  return Int64ToTextOrEmpty(number->Value());
}

void TIntNumberEditComponent::ShowText(TSimpleEditDst* edit, const QString& text) {
  // The number goes through a 64-bit integer rather than a double, which could not hold every
  // integer beyond 2^53 exactly.
  static_cast<TPIntNumberEdit*>(edit)->SetValue(TextToInt64Safe(text));
}
