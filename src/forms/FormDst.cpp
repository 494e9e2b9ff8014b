#include "forms/FormDst.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include "forms/ActionButtons.h"
#include "forms/EditComponentAbs.h"
#include "foundation/GlobalState.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/Buttons.h"
#include "ui/Grids.h"
#include "ui/SimpleEdits.h"

void TFormComponentEventSource::AddShortcutListener(TShortcutListener* listener) {
  FForm->AddKeyListener(listener);
}

void TFormComponentEventSource::AddFocusChangeListener(TFocusChangeListener* listener) {
  FForm->AddFocusListener(listener);
}

void FillWithColor(QWidget* widget, TColor color) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ColorToQColor(color));
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

TFormDst::TFormDst(TPComponent* owner) : TPForm(owner) {
  FillWithColor(this, 0xFFFFFF);
  // Key preview: the window sees its controls' keys first.
  qApp->installEventFilter(this);
  FFocusConnection = QObject::connect(
      qApp, &QApplication::focusChanged, this,
      [this](QWidget*, QWidget* now) { GuardEventHandler([this, now] { FocusChanged(now); }); });
}

TFormDst::~TFormDst() {
  // The dialog part goes on being destroyed after this; nothing may call back into the form.
  QObject::disconnect(FFocusConnection);
  qApp->removeEventFilter(this);
}

void TFormDst::AddKeyListener(TShortcutListener* listener) {
  if (listener) FKeyListeners.RegisterListener(listener);
}

void TFormDst::RemoveKeyListener(TShortcutListener* listener) {
  if (listener && FKeyListeners.Contains(listener)) FKeyListeners.UnRegisterListener(listener);
}

void TFormDst::AddFocusListener(TFocusChangeListener* listener) {
  if (listener) FFocusListeners.RegisterListener(listener);
}

void TFormDst::AddSizeMoveListener(TSizeMoveListener* listener) {
  if (listener) FSizeMoveListeners.RegisterListener(listener);
}

IComponentEventSource* TFormDst::GetComponentEventSource() {
  if (!FEventSource) FEventSource = std::make_unique<TFormComponentEventSource>(this);
  return FEventSource.get();
}

bool TFormDst::IsSystemKey(Word key, TShiftState shift) {
  return (key == QtKeyToVirtualKey(Qt::Key_F4) && shift == ssAlt) ||
         (key == VK_TAB && shift == ssShift);
}

bool TFormDst::IsNavigationKey(Word key) {
  switch (key) {
    case VK_RETURN:
    case VK_SPACE:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return true;
    default:
      return false;
  }
}

bool TFormDst::DispatchKey(Word& key, TShiftState shift) {
  if (IsSystemKey(key, shift)) return false;
  for (TListenerObjectAbstract* item : FKeyListeners.Items()) {
    auto* listener = static_cast<TShortcutListener*>(item);
    // A listener that left the list meanwhile is not asked.
    if (!FKeyListeners.Contains(listener) || !listener->IsShortcutActive()) continue;
    bool handled = false;
    listener->HandleShortcut(key, shift, handled);
    if (handled) return true;
  }
  return false;
}

void TFormDst::FormKeyDown(Word& key, TShiftState shift) {
  if (IsDatabase1011515() && key == QtKeyToVirtualKey(Qt::Key_F10)) {
    key = 'Z';
    shift = ssAlt;
  }
  if (key == 0) return;
  if (EnterMovesFocus && key == VK_RETURN && shift == 0) {
    // A control that takes Enter itself (a memo, a button, a grid) still gets it; a grid's
    // Enter is also its manager's (an invoice's line opens for editing).
    if (MoveFocusOnEnter()) key = 0;
    if (key == 0 || !dynamic_cast<TCustomGridDst*>(focusWidget())) return;
  }
  // A shortcut acts on what the focused field shows, not on what it held before.
  if (!IsSystemKey(key, shift) && MayBeShortcut(key, shift))
    if (TEditComponentAbs* component = TEditComponentAbs::OfControl(focusWidget()))
      component->CommitControlText();
  if (DispatchKey(key, shift) && !IsNavigationKey(key)) key = 0;
}

bool TFormDst::MayBeShortcut(Word key, TShiftState shift) {
  return (shift & (ssCtrl | ssAlt)) != 0 || key == VK_ESCAPE || key == VK_RETURN ||
         (key >= VK_F1 && key < VK_F1 + 24);
}

bool TFormDst::MoveFocusOnEnter() {
  QWidget* active = focusWidget();
  if (dynamic_cast<TCheckBoxDst*>(active)) {
    SelectNextControl(this);
    return true;
  }
  // These take Enter themselves.
  if (qobject_cast<QAbstractButton*>(active) || dynamic_cast<TPFocusableButton*>(active) ||
      dynamic_cast<TCustomGridDst*>(active) || dynamic_cast<TPSelectEdit*>(active) ||
      qobject_cast<QPlainTextEdit*>(active) || qobject_cast<QTextEdit*>(active))
    return false;
  SelectNextControl(this);
  return true;
}

void TFormDst::SelectNextControl(QWidget* form) {
  if (!form) return;
  QWidget* focused = form->focusWidget();
  QWidget* start = focused ? focused : form;
  for (QWidget* candidate = start->nextInFocusChain(); candidate && candidate != start;
       candidate = candidate->nextInFocusChain()) {
    if (candidate->window() == form && candidate->isVisible() && candidate->isEnabled() &&
        (candidate->focusPolicy() & Qt::TabFocus)) {
      candidate->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}

void TFormDst::FocusChanged(QWidget* now) {
  if (!now || now->window() != this) return;
  QWidget* control = now;
  for (TListenerObjectAbstract* item : FFocusListeners.Items()) {
    if (!FFocusListeners.Contains(item)) continue;
    bool handled = false;
    static_cast<TFocusChangeListener*>(item)->FocusChanged(control, handled);
    // The listeners after the one that took the change hear of no control.
    if (handled) control = nullptr;
  }
}

void TFormDst::NotifySizeMove(int phase) {
  for (TListenerObjectAbstract* item : FSizeMoveListeners.Items())
    if (FSizeMoveListeners.Contains(item))
      static_cast<TSizeMoveListener*>(item)->SizeMove(this, phase);
}

bool TFormDst::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || FResending) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Once per key: the event reaches the filter again while it climbs to the parents.
  if (!widget || widget->window() != this) return false;
  QWidget* focused = QApplication::focusWidget();
  if (widget != (focused && focused->window() == this ? focused : this)) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  Word key = QtKeyToVirtualKey(keyEvent->key(), keyEvent->modifiers());
  if (key == 0) return false;
  // A control that closes something of its own with Escape (an open drop-down) takes it before
  // the window does.
  if (key == VK_ESCAPE) {
    QKeyEvent wanted(QEvent::ShortcutOverride, keyEvent->key(), keyEvent->modifiers(),
                     keyEvent->text());
    wanted.ignore();
    QCoreApplication::sendEvent(widget, &wanted);
    if (wanted.isAccepted()) return false;
  }
  const Word original = key;
  bool swallow = false;
  const quint64 clicks = TCustomButtonShortcutListener::AcceleratorClicks();
  GuardEventHandler([&] {
    FormKeyDown(key, ShiftStateOf(keyEvent->modifiers()));
    // A key that clicked a button is spent: gone on to the focused field, Alt+Z would leave its
    // letter there when the window stays open (a save refused for a missing value).
    swallow = key == 0 || TCustomButtonShortcutListener::AcceleratorClicks() != clicks;
  });
  if (swallow) return true;
  if (key != original) {
    // A changed key travels on as the new one.
    QKeyEvent changed(QEvent::KeyPress, key == 'Z' ? Qt::Key_Z : keyEvent->key(),
                      key == 'Z' ? Qt::AltModifier : keyEvent->modifiers(), keyEvent->text());
    FResending = true;
    QCoreApplication::sendEvent(watched, &changed);
    FResending = false;
    return true;
  }
  return false;
}

bool TFormDst::CloseQuery() { return true; }

bool TFormDst::SetModalResult(int result) {
  FModalResult = result;
  if (result == 0 || FClosing) return false;
  bool mayClose = false;
  GuardEventHandler([&] { mayClose = CloseQuery(); });
  if (!mayClose) {
    FModalResult = 0;
    return false;
  }
  FClosing = true;
  QDialog::done(result);
  FClosing = false;
  return true;
}

void TFormDst::done(int result) { SetModalResult(result); }

void TFormDst::reject() { SetModalResult(ModalCode(TModalResult::Cancel)); }

TModalResult TFormDst::ShowModal() {
  FModalResult = 0;
  const TModalResult result = TModal::Execute(this, ModalKind(), windowTitle());
  FModalResult = ModalCode(result);
  return result;
}
