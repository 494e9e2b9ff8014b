/*
 * Passes the key events of single-line, memo and button edits to registered listeners before the
 * toolkit acts on them. A press runs through RelayKeyPress, where a listener or the edit's own
 * filter can drop or replace the character; what remains goes to the Qt base handler. In
 * TSimpleEditDst, changes that don't arrive as one typed character are compared with FTextBefore
 * afterwards and cleaned in AfterUserEdit. TPSelectEdit adds a trailing button whose picture
 * depends on its style and on a height.
 */
#include "ui/SimpleEdits.h"

#include <QtGui/QIcon>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtGui/QTextBlock>

#include "ui/ImageLists.h"

// --- TKeyRelay --------------------------------------------------------------------------------

void TKeyRelay::AddKeyListener(TKeyListener* listener) {
  if (!FListeners) FListeners = std::make_unique<TListenerList>();
  FListeners->RegisterListener(listener);
}

void TKeyRelay::RemoveKeyListener(TKeyListener* listener) {
  if (FListeners) FListeners->UnRegisterListener(listener);
}

void TKeyRelay::KeyDown(Word& key, TShiftState shift) {
  if (!FListeners) return;
  for (TListenerObjectAbstract* listener : FListeners->Items())
    static_cast<TKeyListener*>(listener)->KeyDown(key, shift);
}

void TKeyRelay::KeyPress(QChar& character) {
  if (!FListeners) return;
  for (TListenerObjectAbstract* listener : FListeners->Items())
    static_cast<TKeyListener*>(listener)->KeyPress(character);
}

void TKeyRelay::KeyUp(Word& key, TShiftState shift) {
  if (!FListeners) return;
  for (TListenerObjectAbstract* listener : FListeners->Items())
    static_cast<TKeyListener*>(listener)->KeyUp(key, shift);
}

namespace {

// The one character a key event types, or none.
QChar TypedCharacter(const QKeyEvent& event) {
  const QString text = event.text();
  return text.size() == 1 ? text.at(0) : QChar();
}

// Tells the listeners of a key press, lets the control keep what it needs at key down, then
// tells the listeners of the character and runs the filter; answers whether the control is to
// see the event (the same one, or a changed copy) at all.
template <class TAfterKeyDown, class TFilter>
bool RelayKeyPress(TKeyRelay& relay, QKeyEvent* event, TAfterKeyDown afterKeyDown, TFilter filter,
                   std::unique_ptr<QKeyEvent>& changed) {
  const Word pressed = QtKeyToVirtualKey(event->key(), event->modifiers());
  const TShiftState shift = ShiftStateOf(event->modifiers());
  // The original code is kept in pressed because a key may convert to 0 from the start; only a
  // change from non-zero to 0 means that a listener took it.
  Word key = pressed;
  relay.KeyDown(key, shift);
  // A key a listener took goes no further, to the control or to the window around it.
  if (pressed != 0 && key == 0) return false;
  afterKeyDown(key, shift);
  QChar character = TypedCharacter(*event);
  if (character.isNull()) return true;
  const QChar typed = character;
  relay.KeyPress(character);
  if (!character.isNull()) filter(character);
  // Null can come from either source: a listener's refusal skips the filter, and the filter's own
  // refusal ends here too.
  if (character.isNull()) return false;
  // A replaced character travels in a new event: a '.' turned into ',' gives a copy with that
  // text. The caller owns the copy, which must live until the base handler returns.
  if (character != typed)
    changed = std::make_unique<QKeyEvent>(event->type(), event->key(), event->modifiers(),
                                          QString(character), event->isAutoRepeat());
  return true;
}

// The control has already handled the release when this runs, so a listener setting the key to 0
// affects only the listeners after it.
void RelayKeyUp(TKeyRelay& relay, QKeyEvent* event) {
  Word key = QtKeyToVirtualKey(event->key(), event->modifiers());
  relay.KeyUp(key, ShiftStateOf(event->modifiers()));
}

}  // namespace

// Codes below 32 pass so that control keys such as Backspace (8) survive the key filter. Capitals
// don't: 'A' is 65, above '9' (57) and below '_' (95).
bool IsIdentifierCharacter(QChar c) {
  const char16_t code = c.unicode();
  return code < 32 || (code >= u'0' && code <= u'9') || (code >= u'a' && code <= u'z') ||
         code == u'_';
}

// --- TSimpleEditDst ---------------------------------------------------------------------------

TSimpleEditDst::TSimpleEditDst(TPComponent* owner) : TPEdit(owner) {
  // A key press sends textEdited from inside the base handler; FTyping mutes it there because
  // keyPressEvent does its own check afterwards. Drops and menu pastes arrive with the flag clear
  // and are filtered here.
  connect(this, &QLineEdit::textEdited, this, [this] {
    if (!FTyping) AfterUserEdit();
  });
  // Pasted or dropped text is filtered against what stood before: a user's change is told
  // (textEdited) before the new text is (textChanged).
  connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { FTextBefore = text; });
}

TSimpleEditDst::~TSimpleEditDst() = default;

IKeyEventSource* TSimpleEditDst::GetEventSource() {
  if (!FEventSource) FEventSource = std::make_unique<TSimpleEditEventSource>(this);
  return FEventSource.get();
}

IPopupEventSource* TSimpleEditDst::GetPopupEventSource() {
  if (!FPopupEventSource) FPopupEventSource = std::make_unique<TEditPopupEventSource>(this);
  return FPopupEventSource.get();
}

void TSimpleEditDst::SetIdentifierMode(bool value) {
  // The text the value brought stays as it is: only what the user adds is filtered.
  FIdentifierMode = value;
}

void TSimpleEditDst::FilterKeyPress(QChar& character) {
  if (FIdentifierMode && !IsIdentifierCharacter(character)) character = QChar();
}

void TSimpleEditDst::AfterUserEdit() {
  if (!FIdentifierMode) return;
  // Only the characters this change put in are filtered, never those that stood there.
  const QString current = text();
  const QString& before = FTextBefore;
  // Finds the changed stretch as what lies between the common start and the common end. Pasting
  // "X-1" into "ab" after the a gives "aX-1b": head 1, tail 1, added "X-1", kept "1", so the text
  // becomes "a1b" with the cursor at 2.
  qsizetype head = 0;
  while (head < current.size() && head < before.size() && current[head] == before[head]) ++head;
  qsizetype tail = 0;
  // Both bounds subtract head so that the end can't overlap the start: "aa" grown to "aaa" has
  // head 2, which leaves nothing of before, so tail stays 0.
  while (tail < current.size() - head && tail < before.size() - head &&
         current[current.size() - 1 - tail] == before[before.size() - 1 - tail])
    ++tail;
  const QString added = current.mid(head, current.size() - head - tail);
  QString kept;
  // Control characters pass the key filter but are dropped here, so a pasted tab doesn't enter the
  // text.
  for (QChar c : added)
    if (IsIdentifierCharacter(c) && c.unicode() >= 32) kept += c;
  // Leaving early matters for accepted text: setText would clear the undo history and move the
  // cursor to the end.
  if (kept == added) return;
  setText(current.left(head) + kept + current.right(tail));
  setCursorPosition(int(head + kept.size()));
}

void TSimpleEditDst::keyPressEvent(QKeyEvent* event) {
  std::unique_ptr<QKeyEvent> changed;
  const bool pass = RelayKeyPress(
      FRelay, event, [this](Word key, TShiftState shift) { AfterKeyDown(key, shift); },
      [this](QChar& c) { FilterKeyPress(c); }, changed);
  if (!pass) return;
  FTyping = true;
  struct TDone {
    bool& flag;
    ~TDone() { flag = false; }
  } done{FTyping};
  // Taken now because textChanged overwrites FTextBefore while the base handler runs; it is put
  // back below for the comparison.
  const QString before = text();
  TPEdit::keyPressEvent(changed ? changed.get() : event);
  // Edit keys that type nothing (Delete, Backspace, Ctrl+V) still change the text; undo and
  // redo bring back what stood there, which is left as it was.
  if (TypedCharacter(*event).isNull() || event->matches(QKeySequence::Paste)) {
    const bool restores = event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo);
    FTextBefore = restores ? text() : before;
    AfterUserEdit();
  }
}

// The key is converted afresh for AfterKeyUp, so it gets the released key even when a listener
// changed its own copy.
void TSimpleEditDst::keyReleaseEvent(QKeyEvent* event) {
  TPEdit::keyReleaseEvent(event);
  RelayKeyUp(FRelay, event);
  AfterKeyUp(QtKeyToVirtualKey(event->key(), event->modifiers()), ShiftStateOf(event->modifiers()));
}

// --- TPSelectEdit -----------------------------------------------------------------------------

TPSelectEdit::TPSelectEdit(TPComponent* owner) : TPButtonedEdit(owner) {
  FButton = addAction(QIcon(), QLineEdit::TrailingPosition);
  connect(FButton, &QAction::triggered, this, [this] {
    if (OnButtonClick) OnButtonClick(this);
  });
}

void TPSelectEdit::SetButtonStyle(quint8 style) {
  FButtonStyle = style;
  RebuildButton();
}

// Style 2 takes its pictures by the edit's own height, the others by the parent's. With no parent
// those leave before setIcon, so the present icon stays.
void TPSelectEdit::RebuildButton() {
  FButton->setVisible(true);
  const TImageList* images = nullptr;
  if (FButtonStyle == 2) {
    images = TImageLists::Instance().GetSmallButtonImages(height());
  } else {
    if (!parentWidget()) return;
    const int parentHeight = parentWidget()->height();
    images = FButtonStyle == 0 ? TImageLists::Instance().GetSelectButtonImages(parentHeight)
                               : TImageLists::Instance().GetListButtonImages(parentHeight);
  }
  QIcon icon;
  if (images) {
    const int enabled = TImageLists::GetEnabledImageIndex();
    const int disabled = TImageLists::GetDisabledImageIndex();
    if (enabled < images->Count())
      icon.addPixmap(QPixmap::fromImage(images->Images[enabled]), QIcon::Normal);
    if (disabled < images->Count())
      icon.addPixmap(QPixmap::fromImage(images->Images[disabled]), QIcon::Disabled);
  }
  FButton->setIcon(icon);
}

// --- memo and select edit ---------------------------------------------------------------------

template <class TBase>
TKeyRelayedEdit<TBase>::TKeyRelayedEdit(TPComponent* owner) : TBase(owner) {}

template <class TBase>
TKeyRelayedEdit<TBase>::~TKeyRelayedEdit() = default;

template <class TBase>
IKeyEventSource* TKeyRelayedEdit<TBase>::GetEventSource() {
  if (!FEventSource) FEventSource = std::make_unique<TKeyEventSourceOf<TKeyRelayedEdit>>(this);
  return FEventSource.get();
}

template <class TBase>
IPopupEventSource* TKeyRelayedEdit<TBase>::GetPopupEventSource() {
  if (!FPopupEventSource) FPopupEventSource = std::make_unique<TEditPopupEventSource>(this);
  return FPopupEventSource.get();
}

// Keeps the key order of TSimpleEditDst with empty hooks: listeners alone can change or drop a
// character, and pasted text isn't examined.
template <class TBase>
void TKeyRelayedEdit<TBase>::keyPressEvent(QKeyEvent* event) {
  std::unique_ptr<QKeyEvent> changed;
  if (!RelayKeyPress(
          FRelay, event, [](Word, TShiftState) {}, [](QChar&) {}, changed))
    return;
  TBase::keyPressEvent(changed ? changed.get() : event);
}

template <class TBase>
void TKeyRelayedEdit<TBase>::keyReleaseEvent(QKeyEvent* event) {
  TBase::keyReleaseEvent(event);
  RelayKeyUp(FRelay, event);
}

// The member bodies stand in this source file, so each base needs a line here; another base
// without one would fail to link.
template class TKeyRelayedEdit<TPMemo>;
template class TKeyRelayedEdit<TPSelectEdit>;

// --- caret ------------------------------------------------------------------------------------

QPoint GetEditCaretPos(const QLineEdit* edit) { return QPoint(edit->cursorPosition(), 0); }

// Both numbers count from 0, and a block is a paragraph: a long line wrapped on screen still
// counts as one.
QPoint GetEditCaretPos(const QPlainTextEdit* memo) {
  const QTextCursor cursor = memo->textCursor();
  return QPoint(cursor.positionInBlock(), cursor.blockNumber());
}
