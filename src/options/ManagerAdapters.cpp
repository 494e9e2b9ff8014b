/*
 * Forwards placement, key and focus calls from a layout to the component of an option manager. The
 * component is looked up again on each call, so a missing manager or component turns the call into
 * a no-op or false. Shortcuts and the active state both depend on whether the focus lies inside
 * that component.
 */
#include "options/ManagerAdapters.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "editing/EditBuffer.h"
#include "options/OptionManager.h"
#include "views/GridPanel.h"

void TOptionManagerPlaceable::SetParent(QWidget* parent) {
  if (QWidget* component = FManager ? FManager->GetComponent() : nullptr)
    component->setParent(parent);
}

void TOptionManagerPlaceable::SetBounds(int left, int top, int width, int height) {
  QWidget* component = FManager ? FManager->GetComponent() : nullptr;
  if (!component) return;
  component->setGeometry(left, top, width, height);
  // Qt hides a widget when its parent changes, so after SetParent this call makes it visible
  // again, already at its new geometry.
  component->show();
}

void TOptionManagerPlaceable::SetFocus() {
  IOptionComponent* component = FManager ? FManager->GetOptionComponent() : nullptr;
  if (component) component->SetFocus();
}

bool TOptionManagerPlaceable::CanFocus() {
  QWidget* component = FManager ? FManager->GetComponent() : nullptr;
  return component && component->isEnabled();
}

void TOptionShortcutListener::KeyPressed(Word& key, TShiftState shift, bool& handled) {
  // Cleared first, so that a HandleShortcut that throws leaves the key reported as unhandled.
  handled = false;
  if (FManager) RunGuarded([&] { handled = FManager->HandleShortcut(key, shift); });
}

bool TOptionShortcutListener::IsShortcutActive() {
  QWidget* component = FManager ? FManager->GetComponent() : nullptr;
  QWidget* focused = QApplication::focusWidget();
  // isAncestorOf is false for the widget itself, hence the separate equality test.
  return component && focused && (focused == component || component->isAncestorOf(focused));
}

void TOptionFocusChangeListener::FocusChanged(QWidget* control, bool&) {
  QWidget* component = FManager ? FManager->GetComponent() : nullptr;
  IOptionComponent* option = FManager ? FManager->GetOptionComponent() : nullptr;
  if (!component || !option) return;
  // A null control, meaning no focus, deactivates the component.
  option->SetActive(control && (control == component || component->isAncestorOf(control)));
}

TShortcutListener* TOptionLayoutListener::GetShortcutListener() {
  if (!FShortcutListener) FShortcutListener = std::make_unique<TOptionShortcutListener>(FManager);
  return FShortcutListener.get();
}

TFocusChangeListener* TOptionLayoutListener::GetFocusListener() {
  if (!FFocusListener) FFocusListener = std::make_unique<TOptionFocusChangeListener>(FManager);
  return FFocusListener.get();
}

TDataManagerRowBufor::TDataManagerRowBufor(std::unique_ptr<TDataEditManager> buffer,
                                           TTableRowDstAbs* row)
    : FBuffer(std::move(buffer)), FRow(row) {}

// Defined here because deleting the buffer needs its complete type, which the header only
// forward-declares.
TDataManagerRowBufor::~TDataManagerRowBufor() = default;
