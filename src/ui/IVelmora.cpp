/*
 * Forwards the calls of layouts and context menus to real Qt controls, which are held through
 * QPointer so that a control freed elsewhere reads as null. The popup source wraps a line edit or
 * a memo; its tests build on one another, from selection and echo mode up to copy and cut, and
 * text passes through one program-wide clipboard. The rest hands a component's listeners to a
 * window, numbers the browse proxies and moves the focus along Qt's focus chain.
 */
#include "ui/IVelmora.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include "foundation/GlobalState.h"
#include "ui/ClipboardDst.h"

namespace {

// The program's clipboard; a plain one where the start-up has not made it (tests).
TClipboardDst& Clipboard() {
  if (TClipboardDst* clipboard = GetClipboardDst()) return *clipboard;
  // Static, so that a Paste asks the same fallback object an earlier Copy wrote to. The program's
  // clipboard is looked up first on each call and takes over as soon as it exists.
  static TClipboardDst fallback;
  return fallback;
}

}  // namespace

TControlAllignedPlaceable::TControlAllignedPlaceable(QWidget* control) : FControl(control) {}

// The pointer is null once a parent has freed the control, and deleting null does nothing, so the
// control is not freed twice.
TControlAllignedPlaceable::~TControlAllignedPlaceable() { delete FControl.data(); }

void TControlAllignedPlaceable::SetParent(QWidget* parent) {
  if (FControl) FControl->setParent(parent);
  // Qt hides a widget when its parent changes, so it must be shown again. Without a parent it
  // stays hidden, since showing it would open it as a window of its own.
  if (FControl && parent) FControl->show();
}

void TControlAllignedPlaceable::SetBounds(int left, int top, int width, int height) {
  if (FControl) FControl->setGeometry(left, top, width, height);
}

int TControlAllignedPlaceable::GetWidth() { return FControl ? FControl->width() : 0; }
void TControlAllignedPlaceable::SetWidth(int value) {
  if (FControl) FControl->resize(value, FControl->height());
}
int TControlAllignedPlaceable::GetHeight() { return FControl ? FControl->height() : 0; }
void TControlAllignedPlaceable::SetHeight(int value) {
  if (FControl) FControl->resize(FControl->width(), value);
}
int TControlAllignedPlaceable::GetTop() { return FControl ? FControl->y() : 0; }
void TControlAllignedPlaceable::SetTop(int value) {
  if (FControl) FControl->move(FControl->x(), value);
}
TMargins TControlAllignedPlaceable::GetMargins() { return ::GetMargins(FControl); }
void TControlAllignedPlaceable::SetMargins(const TMargins& value) {
  if (FControl) ::SetMargins(FControl, value);
}
int TControlAllignedPlaceable::GetLeft() { return FControl ? FControl->x() : 0; }
void TControlAllignedPlaceable::SetLeft(int value) {
  if (FControl) FControl->move(value, FControl->y());
}
void TControlAllignedPlaceable::SetAlign(TAlign value) {
  if (FControl) ::SetAlign(FControl, value);
}

void ILayoutListener::UnregisterListeners() {
  if (TShortcutListener* shortcut = GetShortcutListener()) shortcut->UnRegister();
  if (TFocusChangeListener* focus = GetFocusChangeListener()) focus->UnRegister();
}

TLayoutListenerAbs::TLayoutListenerAbs(TShortcutListener* shortcutListener,
                                       TFocusChangeListener* focusListener)
    : FShortcutListener(shortcutListener), FFocusListener(focusListener) {}

TEditPopupEventSource::TEditPopupEventSource(QLineEdit* edit) : FEdit(edit) {}

TEditPopupEventSource::TEditPopupEventSource(QPlainTextEdit* memo) : FMemo(memo) {}

bool TEditPopupEventSource::HasSelection() const {
  if (FEdit) return FEdit->hasSelectedText();
  return FMemo && FMemo->textCursor().hasSelection();
}

bool TEditPopupEventSource::IsReadOnly() const {
  if (FEdit) return FEdit->isReadOnly();
  // With neither control left the answer is read-only, which switches off cutting and deleting.
  return !FMemo || FMemo->isReadOnly();
}

bool TEditPopupEventSource::MayShowText() const {
  // Every echo mode but Normal withholds the text, not only Password. A memo has no echo mode and
  // passes.
  return !FEdit || FEdit->echoMode() == QLineEdit::Normal;
}

bool TEditPopupEventSource::CanUndo() {
  if (FEdit) return FEdit->isUndoAvailable();
  return FMemo && FMemo->document()->isUndoAvailable();
}

void TEditPopupEventSource::Undo() {
  if (FEdit) FEdit->undo();
  if (FMemo) FMemo->undo();
}

bool TEditPopupEventSource::CanCopy() { return HasSelection() && MayShowText(); }

void TEditPopupEventSource::Copy() {
  // Passing this test also proves that a control is alive, as a selection needs one; the memo is
  // used below without a further check.
  if (!CanCopy()) return;
  const QString text = FEdit ? FEdit->selectedText() : FMemo->textCursor().selectedText();
  Clipboard().SetText(text);
}

bool TEditPopupEventSource::CanCut() { return CanCopy() && !IsReadOnly(); }

void TEditPopupEventSource::Cut() {
  if (!CanCut()) return;
  // The copy comes first, because it reads the selection that the next lines remove.
  Copy();
  // With a selection, del removes just that; without one it would take the character after the
  // cursor, which CanCut rules out.
  if (FEdit) FEdit->del();
  // textCursor returns a copy of the cursor, but the copy edits the same document.
  if (FMemo) FMemo->textCursor().removeSelectedText();
}

bool TEditPopupEventSource::CanPaste() { return !Clipboard().GetText().isEmpty(); }

void TEditPopupEventSource::Paste() {
  // Both inserts replace the current selection, if there is one.
  const QString text = Clipboard().GetText();
  if (FEdit) FEdit->insert(text);
  if (FMemo) FMemo->insertPlainText(text);
}

bool TEditPopupEventSource::CanDelete() { return HasSelection() && !IsReadOnly(); }

void TEditPopupEventSource::Delete() {
  if (FEdit) FEdit->clear();
  if (FMemo) FMemo->clear();
}

bool TEditPopupEventSource::CanSelectAll() {
  if (FEdit) return !FEdit->text().isEmpty();
  return FMemo && !FMemo->toPlainText().isEmpty();
}

void TEditPopupEventSource::SelectAll() {
  if (FEdit) FEdit->selectAll();
  if (FMemo) FMemo->selectAll();
}

void RegisterLayoutListener(IComponentEventSource& target, ILayoutListener& listener) {
  if (TShortcutListener* shortcut = listener.GetShortcutListener())
    target.AddShortcutListener(shortcut);
  if (TFocusChangeListener* focus = listener.GetFocusChangeListener())
    target.AddFocusChangeListener(focus);
}

namespace {
// Counted from above the range of the SQL explorers' serial numbers, which key their tabs.
qintptr GBrowseKeyCounter = 0x40000000;
}  // namespace

TBrowseProxyAbs::TBrowseProxyAbs(bool docked) : FDocked(docked), FKey(NextKey()) {}

// Increments before returning, so the first key is 0x40000001. Each proxy takes one when it is
// constructed.
qintptr TBrowseProxyAbs::NextKey() { return ++GBrowseKeyCounter; }

void FocusNextControl() {
  QWidget* window = QApplication::activeWindow();
  if (!window) return;
  QWidget* focused = window->focusWidget();
  QWidget* next = focused ? focused->nextInFocusChain() : window;
  // The chain holds every widget; the next one that takes Tab is the next control.
  for (QWidget* candidate = next; candidate && candidate != focused;
       candidate = candidate->nextInFocusChain()) {
    // The TabFocus bit is also part of StrongFocus and WheelFocus, so such controls qualify, while
    // click-only ones are passed over. If none qualifies before the chain returns to the focused
    // control, the focus stays put.
    if (candidate->window() == window && candidate->isVisible() && candidate->isEnabled() &&
        (candidate->focusPolicy() & Qt::TabFocus)) {
      candidate->setFocus(Qt::TabFocusReason);
      return;
    }
  }
}
