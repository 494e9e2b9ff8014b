/*
 * Binds a form field's controls to one data value and keeps the two in step. SetValue moves the
 * value listener to the new value and loads text, forced state and read-only state; SetValueText
 * carries text to the control and then to the value, and listener calls bring changes made
 * elsewhere back. A row listener can rebind the component whenever the active row changes. Values
 * may also have an extension, edited in a separate dialog on a copy of its members, through which
 * a numeric value is forced or returned to its earlier text. Value, model and key control are
 * borrowed, so listeners are unregistered before they are freed.
 */
#include "forms/EditComponentAbs.h"

#include <QtWidgets/QMenu>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/EditValues.h"
#include "datamodel/FieldExtensions.h"
#include "datamodel/TableRow.h"
#include "editing/EditBuffer.h"
#include "editing/ParserTextVariable.h"
#include "forms/ToolDialog.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/Panels.h"
#include "ui/SimpleEdits.h"

namespace {

// Null when there is no value, the value has no edit map, or its map is not a TDataEditMap;
// callers must check.
TDataEditManager* BufferOf(TDataDstAbs* value) {
  auto* map = value ? dynamic_cast<TDataEditMap*>(value->GetEditMap()) : nullptr;
  return map ? map->GetBuffer() : nullptr;
}

QString Expanded(const QString& text) {
  return TParserTextVariable::ExpandText(text, TDataTextType::dttDisplay, 0);
}

}  // namespace

// --- listeners ---------------------------------------------------------------------------------

void TDataValueChangeListenerEditComponent::ValueChanged() { FComponent->RefreshFromValue(); }

void TDataValueChangeListenerEditComponent::ValidityChanged(bool invalid) {
  FComponent->SetInvalid(invalid);
}

void TDataValueChangeListenerEditComponent::ReadOnlyChanged(bool readOnly) {
  FComponent->SetReadOnly(readOnly);
}

void TDataValueChangeListenerEditComponent::AdjustStateChanged(quint8 state) {
  // A state the component does not know shows no previous value.
  FComponent->SetShowPreviousValue(state <= quint8(TShowPreviousValue::spCorrection)
                                       ? TShowPreviousValue(state)
                                       : TShowPreviousValue::spNone);
}

void TDataValueChangeListenerEditComponent::ValueDestroyed() {
  TDataValueChangeListenerAbs::ValueDestroyed();
  // Unbinds the component, which leaves it empty and read-only instead of pointing at a value that
  // is gone.
  FComponent->SetValue(nullptr);
}

void TEditShortcutListener::HandleShortcut(Word& key, TShiftState shift, bool& handled) {
  // Ctrl+W or Ctrl+F8. The shift state must be exactly Ctrl, so Ctrl+Shift+W is left to others, as
  // is the key when the value cannot be edited.
  if ((key != 'W' && key != QtKeyToVirtualKey(Qt::Key_F8)) || shift != ssCtrl) return;
  TDataDstAbs* value = FComponent->GetValue();
  if (!value || !value->CanEdit()) return;
  FComponent->ShowExtensionDialog(nullptr);
  handled = true;
}

bool TEditShortcutListener::IsShortcutActive() { return FComponent->Focused(); }

void TNumberForceKeyListener::KeyPress(QChar& character) {
  TKeyListenerAdapter::KeyPress(character);
  TDataDstAbs* value = FComponent->GetValue();
  auto* extension = value ? dynamic_cast<TNumericFieldExtension*>(value->GetExtension()) : nullptr;
  if (!extension) return;
  auto* edit = qobject_cast<QLineEdit*>(FControl.data());
  // A letter into an empty field forces nothing; the key still reaches the control.
  if (character.isLetter() && edit && edit->text().isEmpty()) return;
  if (extension->IsForced()) return;
  // The first key that counts turns the value into a forced one. The text from before is stored
  // first, because clearing "is_forced" in the extension dialog restores it from there; later keys
  // stop at the IsForced test and leave it alone.
  extension->EnsurePriorValue()->SetText(value->GetText());
  extension->EnsureMembers();
  extension->FindMemberValue(QStringLiteral("is_forced"))->SetText(QStringLiteral("1"));
  FComponent->SetForcedMode(1);
}

void TEditActoRowListener::ActRowChanged(TDataBaseModelDst* model) {
  TTableRowDstAbs* row = model ? model->GetActRow() : nullptr;
  TDataDefinition* definition = FComponent->GetDefinition();
  TDataDstAbs* value = nullptr;
  if (row && definition) value = row->FindValue(definition->Name);
  // With no active row, or a row without this field, the component is bound to the empty value
  // rather than to null.
  FComponent->SetValue(value ? value : TDataDstAbs::GetEmptyValue());
  FComponent->RefreshFromValue();
}

// --- the component -----------------------------------------------------------------------------

TEditComponentAbs::TEditComponentAbs(TDataDefinition* definition) : FDefinition(definition) {}

namespace {
const char* const ComponentProperty = "editComponent";
}

void TEditComponentAbs::AfterConstruction() {
  TPEditComponent::AfterConstruction();
  // The mark lets OfControl find the component from a widget. It is set before the definition
  // test, so components without a definition are found too.
  if (MainControl())
    MainControl()->setProperty(ComponentProperty,
                               QVariant::fromValue(reinterpret_cast<quintptr>(this)));
  if (!FDefinition) return;
  SetDefinition(FDefinition);
  // SetValue registers this listener only if it exists, so a component without a definition does
  // not follow its value's changes.
  FValueListener = std::make_unique<TDataValueChangeListenerEditComponent>(this);
}

TEditComponentAbs::~TEditComponentAbs() {
  // The mark goes first, so OfControl cannot return a component that is being destroyed. Each
  // listener is then unregistered before it is freed, because the model, value and control refer
  // to it by plain pointer.
  if (MainControl()) MainControl()->setProperty(ComponentProperty, QVariant());
  if (FRowListener && FRowModel) FRowModel->UnregisterActRowListener(FRowListener.get());
  FRowListener.reset();
  DetachValueListener();
  CloseExtensionDialog();
  FExtensionDialog.reset();
  if (FForceKeyListener && FForceKeyControl)
    FForceKeyControl->RemoveKeyListener(FForceKeyListener.get());
  FForceKeyListener.reset();
  FShortcutListener.reset();
  if (TDataEditManager* buffer = BufferOf(FValue)) buffer->RemoveComponent(this);
}

TEditComponentAbs* TEditComponentAbs::OfControl(QWidget* control) {
  // Climbs from an inner widget, such as the edit inside a decorator, to the nearest marked one.
  // The window itself is still tested, but nothing above it.
  for (QWidget* widget = control; widget; widget = widget->parentWidget()) {
    const QVariant mark = widget->property(ComponentProperty);
    if (mark.isValid()) return reinterpret_cast<TEditComponentAbs*>(mark.value<quintptr>());
    if (widget->isWindow()) break;
  }
  return nullptr;
}

void TEditComponentAbs::CommitControlText() {
  if (!FValue || ReadOnly() || !MainControl()) return;
  const QString text = GetControlText();
  if (text != GetValueText()) SetValueText(text);
}

void TEditComponentAbs::DetachValueListener() {
  if (!FValue || !FValueListener) return;
  FValue->UnregisterListener(FValueListener.get());
  // The listener is not made again, so values bound after this are not followed.
  FValueListener.reset();
}

void TEditComponentAbs::SetDefinition(TDataDefinition* definition) {
  FDefinition = definition;
  SetDomain(definition ? definition->Domain : nullptr);
  if (!definition) return;
  SetCaptionText(Expanded(definition->GetTitle()));
  SetInfoText(Expanded(definition->Description));
  FForcedValuesSwitch = definition->EnforcementMode;
}

void TEditComponentAbs::SetValue(TDataDstAbs* value) {
  if (value != FValue) {
    // The dialog edits the extension of the value that goes; it must not write into it later.
    CloseExtensionDialog();
    if (FValueListener) {
      if (FValue) FValue->UnregisterListener(FValueListener.get());
      if (value) value->RegisterListener(FValueListener.get());
    }
  }
  FValue = value;
  // Under enforcement mode 1 the extension must exist before the first key press, since
  // TNumberForceKeyListener does nothing without one.
  if (FForcedValuesSwitch == 1) EnsureExtension();
  // An emptied menu is rebuilt by PopupMenuPopup at its next opening, with the entry of the new
  // value's extension.
  if (PopupMenu()) PopupMenu()->clear();
  RefreshForcedMode();
  if (FValue) {
    SetValueText(FValue->GetText());
    SetReadOnly(FValue->IsReadOnly());
  } else {
    // The base version is called because this class's SetValueText returns at once without a value
    // and would leave the old text standing.
    TPEditComponent::SetValueText(QString());
    SetReadOnly(true);
  }
}

void TEditComponentAbs::DoEnter() {
  TPEditComponent::DoEnter();
  if (!FValue || FValue->IsEmpty()) return;
  if (TDataEditManager* buffer = BufferOf(FValue)) buffer->FilledFieldEntered();
}

void TEditComponentAbs::SetValueText(const QString& text) {
  if (!FValue) return;
  TPEditComponent::SetValueText(text);
  // A definition field's change rebuilds the form inside SetText and unbinds this component;
  // the value itself lives on in its buffer.
  TDataDstAbs* value = FValue;
  // In correction mode RecalcCorrection may change what was just written, so the control is given
  // the value's text again. A text equal to the value's skips the recalculation.
  if (PreviousValueMode() == TShowPreviousValue::spCorrection && value->GetText() != text) {
    value->SetText(text);
    value->RecalcCorrection(false);
    TPEditComponent::SetValueText(value->GetText());
  } else {
    value->SetText(text);
  }
  UpdateTabStop();
  UpdateExtensionHint();
}

void TEditComponentAbs::SetReadOnly(bool value) {
  TPEditComponent::SetReadOnly(value);
  UpdateTabStop();
}

bool TEditComponentAbs::IsRequired() { return FDefinition && FDefinition->Required; }

bool TEditComponentAbs::IsFocusable() {
  if (!FValue) return false;
  // An empty value needs only to be writable. A filled one also needs an edit map, and when the
  // buffer skips filled fields it stays out of the tab order until DoEnter has reported a filled
  // field entered, for example by a click.
  if (!FValue->IsEmpty()) {
    TDataEditManager* buffer = BufferOf(FValue);
    if (!FValue->GetEditMap()) return false;
    if (buffer && buffer->SkipFilledFields && !buffer->WasFilledFieldEntered()) return false;
  }
  return !ReadOnly();
}

void TEditComponentAbs::UpdateTabStop() {
  QWidget* control = MainControl();
  if (!control) return;
  const bool stop = IsFocusable();
  if (auto* decorator = dynamic_cast<TGradientDecorator*>(control)) {
    decorator->SetControlTabStop(stop);
    return;
  }
  Qt::FocusPolicy policy = control->focusPolicy();
  // A control that takes no focus at all stays that way; the line below would otherwise make it
  // focusable by click.
  if (policy == Qt::NoFocus && !stop) return;
  // Tab passes over the control; a click still focuses it.
  control->setFocusPolicy(stop ? Qt::StrongFocus : Qt::ClickFocus);
}

void TEditComponentAbs::BuildPopupMenu() {
  // The extension has to exist before its menu item can be added; the item and a separator then
  // stand above the base entries.
  EnsureExtension();
  AddExtensionMenuItem(FValue);
  TPEditComponent::BuildPopupMenu();
}

void TEditComponentAbs::PopupMenuPopup() {
  if (PopupMenu()->isEmpty()) BuildPopupMenu();
  TPEditComponent::PopupMenuPopup();
}

void TEditComponentAbs::AddExtensionMenuItem(TDataDstAbs* value) {
  if (!value || !value->CanEdit() || !value->GetExtension()) return;
  QAction* item = PopupMenu()->addAction(value->GetExtension()->GetMenuCaption());
  QObject::connect(item, &QAction::triggered, PopupMenu(),
                   [this] { GuardEventHandler([this] { ShowExtensionDialog(nullptr); }); });
  PopupMenu()->addSeparator();
}

void TEditComponentAbs::EnsureExtension() {
  if (!FValue || !FValue->CanEdit()) return;
  TFieldExtensionAbs* extension = FValue->GetExtension();
  if (!extension && FDefinition)
    extension = FValue->GetOrCreateExtension(QStringLiteral("_f_") + FDefinition->Name);
  if (extension) extension->EnsureMembers();
}

void TEditComponentAbs::UpdateExtensionHint() {
  if (!FValue || !FValue->CanEdit() || !FValue->GetExtension()) return;
  TFieldExtensionAbs* extension = FValue->GetExtension();
  QString hint = extension->GetHintText();
  auto* numeric = dynamic_cast<TNumericFieldExtension*>(extension);
  // A forced value of 120 gives "Wartość aktualna: 120" on the first line and the extension's own
  // hint below it.
  if (numeric && numeric->IsForced())
    hint = QStringLiteral("Wartość aktualna: ") + FValue->GetDisplayTextPlain() +
           QLatin1Char('\r') + hint;
  SetHint(hint);
}

void TEditComponentAbs::RefreshFromValue() {
  if (!FValue) return;
  // A change notice that follows the component's own write ends here once both texts agree, unless
  // MustRefreshText asks for a rewrite.
  if (GetValueText() != FValue->GetText() || MustRefreshText()) SetValueText(FValue->GetText());
}

ILayoutListener* TEditComponentAbs::GetShortcutListener() {
  if (!FShortcutListener)
    FShortcutListener =
        std::make_unique<TLayoutListenerAbs>(new TEditShortcutListener(this), nullptr);
  return FShortcutListener.get();
}

void TEditComponentAbs::AttachForcedValueKeys(TSimpleEditDst* control) {
  if (FForcedValuesSwitch != 1 || !control) return;
  // One control at a time has the listener. It must leave the old control before the assignment
  // below frees it.
  if (FForceKeyListener && FForceKeyControl)
    FForceKeyControl->RemoveKeyListener(FForceKeyListener.get());
  FForceKeyListener = std::make_unique<TNumberForceKeyListener>(control, this);
  FForceKeyControl = control;
  control->AddKeyListener(FForceKeyListener.get());
}

void TEditComponentAbs::AttachRowListener(TDataBaseModelDst* model) {
  if (!model) return;
  if (FRowListener && FRowModel) FRowModel->UnregisterActRowListener(FRowListener.get());
  FRowListener = std::make_unique<TEditActoRowListener>(this);
  FRowModel = model;
  model->RegisterActRowListener(FRowListener.get());
}

void TEditComponentAbs::RefreshForcedMode() {
  if (FValue) SetForcedMode(FValue->IsForced() ? 1 : 0);
}

void TEditComponentAbs::ShowCurrentText() {
  if (!FValue) return;
  SetValueText(FValue->GetText());
  // Previous and corrected texts are written only into line edits; components with other controls
  // for them have to fill those themselves.
  if (PreviousValueMode() != TShowPreviousValue::spNone)
    if (auto* previous = qobject_cast<QLineEdit*>(PreviousControl()))
      previous->setText(FValue->GetBeforeValue()->GetText());
  if (PreviousValueMode() == TShowPreviousValue::spCorrection)
    if (auto* after = qobject_cast<QLineEdit*>(AfterControl()))
      after->setText(FValue->GetAlternateValue()->GetText());
}

void TEditComponentAbs::HandleDecoratorEnter(QWidget* control) {
  if (auto* decorator = dynamic_cast<TGradientDecorator*>(control)) decorator->SetFocused(true);
  CaptionBold();
}

void TEditComponentAbs::HandleDecoratorExit(QWidget* control) {
  AfterValueChanged();
  if (FValue) FValue->RecalcCorrection(true);
  if (auto* decorator = dynamic_cast<TGradientDecorator*>(control)) decorator->SetFocused(false);
  CaptionNormal();
}

// --- the extension dialog ----------------------------------------------------------------------

void TEditComponentAbs::CreateExtensionDialog() {
  auto buffer = PMake<TDataEditManager>();
  buffer->GetValues()->Clear();
  TDataEditMap temporary(false);
  EnsureExtension();
  // AssignExtension lists the extension's members, and possibly values made for the occasion, in
  // the temporary map. The dialog gets copies, so its edits reach the extension only on
  // confirmation. Members are told from additions by pointer, not by key alone: deleting a member
  // here would leave the extension with a dangling child.
  FValue->AssignExtension(&temporary);
  TFieldExtensionAbs* extension = FValue->GetExtension();
  for (int i = 0; i < temporary.Count(); ++i) {
    TDataDstAbs* member = temporary.GetValue(i);
    buffer->AttachValue(member->CreateCopy());
    // The map's own additions (the new value) belong to nobody else.
    if (!extension || extension->FindChild(member->GetKey()) != member) delete member;
  }
  buffer->PublishValues();
  FExtensionDialog = std::make_unique<TToolDialog>();
  FExtensionDialog->OnSave = [this] { ExtensionDialogConfirmed(FExtensionDialog.get()); };
  FExtensionDialog->SetEditBuffer(std::move(buffer));
  FExtensionDialog->BuildContent();
}

void TEditComponentAbs::ShowExtensionDialog(QObject*) {
  if (!FValue || !FValue->CanEdit()) return;
  if (!FExtensionDialog) CreateExtensionDialog();
  TDataEditManager* buffer = FExtensionDialog->EditBuffer();
  // The dialog is built once and shown again for later values, so its contents are brought up to
  // the value bound now and its components told to reread them.
  FValue->ApplyToExtension(buffer->GetValues());
  for (TEditComponentAbs* component : FExtensionDialog->Components()) component->RefreshFromValue();
  QString title = FDefinition ? FDefinition->GetTitle() : QString();
  FExtensionDialog->setWindowTitle(title + QStringLiteral(" - ") +
                                   FValue->GetExtension()->GetMenuCaption());
  QWidget* control = MainControl();
  if (control) FExtensionDialog->move(control->mapToGlobal(control->rect().bottomLeft()));
  FExtensionDialog->show();
}

void TEditComponentAbs::ExtensionDialogConfirmed(QObject*) {
  if (!FValue || !FExtensionDialog) return;
  TDataEditMap* map = FExtensionDialog->EditBuffer()->GetValues();
  TFieldExtensionAbs* extension = FValue->GetExtension();
  if (auto* numeric = dynamic_cast<TNumericFieldExtension*>(extension)) {
    TDataDstAbs* forced = map->FindByName(QStringLiteral("is_forced"));
    if (forced && forced->GetBoolean()) {
      // The earlier text is stored only on the step from unforced to forced. Take 100 forced to
      // 120 and then to 130: the stored text stays 100, and clearing the flag brings 100 back.
      // Without the test the second confirmation would store 120.
      if (!numeric->IsForced()) numeric->EnsurePriorValue()->SetText(FValue->GetText());
      numeric->EnsureMembers();
      numeric->FindMemberValue(QStringLiteral("is_forced"))->SetText(QStringLiteral("1"));
      // The control is switched to forced mode before the new text arrives. A missing "source"
      // empties the value.
      RefreshForcedMode();
      TDataDstAbs* source = map->FindByName(QStringLiteral("source"));
      FValue->SetText(source ? source->GetText() : QString());
    } else if (forced) {
      numeric->EnsureMembers();
      numeric->FindMemberValue(QStringLiteral("is_forced"))->SetText(QString());
      // The stored text is emptied once it is back in the value, so the next forcing starts
      // afresh.
      TDataDstAbs* prior = numeric->EnsurePriorValue();
      FValue->SetText(prior->GetText());
      prior->SetText(QString());
    }
  }
  if (extension) {
    // Copies the remaining edits into the extension by definition name; entries without a
    // definition or a matching member are passed over.
    for (int i = 0; i < map->Count(); ++i) {
      TDataDstAbs* edited = map->GetValue(i);
      TDataDefinition* definition = edited->GetDefinition();
      if (!definition) continue;
      if (auto* member = dynamic_cast<TDataDstAbs*>(extension->FindChild(definition->Name)))
        member->SetText(edited->GetText());
    }
  }
  FExtensionDialog->Finish(1);
  RefreshForcedMode();
  UpdateExtensionHint();
}

void TEditComponentAbs::CloseExtensionDialog() {
  // Only a visible dialog is finished. The object itself is kept, and ShowExtensionDialog uses it
  // again.
  if (FExtensionDialog && FExtensionDialog->isVisible()) FExtensionDialog->Finish(11);
}

void TEditComponentAbs::ShowBufferValue(TDataEditManager& buffer) {
  if (!FDefinition) return;
  TDataDstAbs* value = buffer.GetValueByName(FDefinition->Name);
  // A name the buffer does not have unbinds the component, leaving it empty and read-only.
  SetValue(value ? value->GetContentValue() : nullptr);
}
