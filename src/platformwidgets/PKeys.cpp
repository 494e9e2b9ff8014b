/*
 * Translates the toolkit's key events into virtual keys and shift states, and virtual keys back
 * into text. TKeyboardState::Observe must see each key press before its listeners do: it stores
 * the press and works out Caps Lock, and VirtualKeyToText for a key reads both from static state.
 * TKeyAdapter filters one control's key events, runs the handlers on the translated key and
 * decides whether the control still gets the event.
 */
#include "platformwidgets/PKeys.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QWidget>
#include <unordered_map>

#include "platformwidgets/PEventLoop.h"

namespace {

// Holds the keys that QtKeyToVirtualKey cannot compute or find as a Polish letter. A shifted sign
// maps to its unshifted key, so an exclamation mark gives '1'.
const std::unordered_map<int, Word>& KeyTable() {
  static const std::unordered_map<int, Word> table = {
      {Qt::Key_Backspace, VK_BACK},
      {Qt::Key_Tab, VK_TAB},
      {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Return, VK_RETURN},
      {Qt::Key_Enter, VK_RETURN},
      {Qt::Key_Shift, VK_SHIFT},
      {Qt::Key_Control, VK_CONTROL},
      {Qt::Key_Alt, VK_MENU},
      {Qt::Key_AltGr, VK_MENU},
      {Qt::Key_Pause, 19},
      {Qt::Key_CapsLock, 20},
      {Qt::Key_Escape, VK_ESCAPE},
      {Qt::Key_Space, VK_SPACE},
      {Qt::Key_PageUp, VK_PRIOR},
      {Qt::Key_PageDown, VK_NEXT},
      {Qt::Key_End, VK_END},
      {Qt::Key_Home, VK_HOME},
      {Qt::Key_Left, VK_LEFT},
      {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT},
      {Qt::Key_Down, VK_DOWN},
      {Qt::Key_Print, 44},
      {Qt::Key_Insert, VK_INSERT},
      {Qt::Key_Delete, VK_DELETE},
      {Qt::Key_Meta, 91},
      {Qt::Key_Menu, 93},
      {Qt::Key_NumLock, 144},
      {Qt::Key_ScrollLock, 145},
      // Punctuation keys of the US layout, shifted or not, by the key they are on.
      {Qt::Key_Semicolon, 186},
      {Qt::Key_Colon, 186},
      {Qt::Key_Equal, 187},
      {Qt::Key_Plus, 187},
      {Qt::Key_Comma, 188},
      {Qt::Key_Less, 188},
      {Qt::Key_Minus, 189},
      {Qt::Key_Underscore, 189},
      {Qt::Key_Period, 190},
      {Qt::Key_Greater, 190},
      {Qt::Key_Slash, 191},
      {Qt::Key_Question, 191},
      {Qt::Key_QuoteLeft, VK_OEM_3},
      {Qt::Key_AsciiTilde, VK_OEM_3},
      {Qt::Key_BracketLeft, 219},
      {Qt::Key_BraceLeft, 219},
      {Qt::Key_Backslash, 220},
      {Qt::Key_Bar, 220},
      {Qt::Key_BracketRight, 221},
      {Qt::Key_BraceRight, 221},
      {Qt::Key_Apostrophe, 222},
      {Qt::Key_QuoteDbl, 222},
      {Qt::Key_Exclam, '1'},
      {Qt::Key_At, '2'},
      {Qt::Key_NumberSign, '3'},
      {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'},
      {Qt::Key_AsciiCircum, '6'},
      {Qt::Key_Ampersand, '7'},
      {Qt::Key_Asterisk, '8'},
      {Qt::Key_ParenLeft, '9'},
      {Qt::Key_ParenRight, '0'}};
  return table;
}

// The Polish letters come, as on the Polish (programmer's) layout, from AltGr on a letter's key:
// that key is their virtual key, as the system the shortcuts were written for reports it.
Word PolishLetterKey(int qtKey) {
  // The toolkit's code for such a letter is the Unicode value of its capital, so one case serves
  // both the small and the capital letter.
  switch (qtKey) {
    case 0x104:  // Ą
      return 'A';
    case 0x106:  // Ć
      return 'C';
    case 0x118:  // Ę
      return 'E';
    case 0x141:  // Ł
      return 'L';
    case 0x143:  // Ń
      return 'N';
    case Qt::Key_Oacute:
      return 'O';
    case 0x15A:  // Ś
      return 'S';
    case 0x179:  // Ź
      // Z already carries Ż, so this letter is on X.
      return 'X';
    case 0x17B:  // Ż
      return 'Z';
    default:
      return 0;
  }
}

// The key press the application is handling (the last it saw) and what it typed: a listener
// that hears only the virtual key learns the typed text from it, as from a keyboard state.
struct TLastPress {
  Word key = 0;
  TShiftState shift = 0;
  QString text;
};

TLastPress& LastPress() {
  static TLastPress press;
  return press;
}

}  // namespace

Word QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers) {
  // Checked first, because keypad digits have the same key codes as the main row: Key_5 gives
  // VK_NUMPAD0 + 5 with the modifier and '5' without it. Keypad keys not listed here, such as
  // Enter or the arrows, go on to the general rules.
  if (modifiers & Qt::KeypadModifier) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return VK_NUMPAD0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
      case Qt::Key_Asterisk:
        return VK_MULTIPLY;
      case Qt::Key_Plus:
        return VK_ADD;
      case Qt::Key_Minus:
        return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma:
        return VK_DECIMAL;
      case Qt::Key_Slash:
        return VK_DIVIDE;
      default:
        break;
    }
  }
  // For these ranges the toolkit's codes equal the virtual keys, both being the ASCII codes of the
  // capital letter or the digit.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<Word>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return VK_F1 + (qtKey - Qt::Key_F1);
  if (const Word letter = PolishLetterKey(qtKey)) return letter;
  const auto found = KeyTable().find(qtKey);
  return found == KeyTable().end() ? 0 : found->second;
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers) {
  TShiftState shift = 0;
  if (modifiers & Qt::ShiftModifier) shift |= ssShift;
  if (modifiers & Qt::AltModifier) shift |= ssAlt;
  if (modifiers & Qt::ControlModifier) shift |= ssCtrl;
  return shift;
}

QString VirtualKeyToText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty() || text.size() > 2) return QString();
  // Control characters do not count as typed text: Enter, or Ctrl with a letter, gives an empty
  // result.
  for (QChar c : text)
    if (!c.isPrint()) return QString();
  return text;
}

namespace {
bool& CapsLockState() {
  static bool on = false;
  return on;
}
}  // namespace

bool TKeyboardState::CapsLock() { return CapsLockState(); }

void TKeyboardState::SetCapsLock(bool value) { CapsLockState() = value; }

void TKeyboardState::Observe(const QKeyEvent& event) {
  LastPress() = {QtKeyToVirtualKey(event.key(), event.modifiers()), ShiftStateOf(event.modifiers()),
                 VirtualKeyToText(event)};
  const QString text = event.text();
  // Only a single letter that has two cases tells anything about Caps Lock; after other presses
  // the last known state stays.
  if (text.size() != 1 || !text[0].isLetter() || text[0].isUpper() == text[0].isLower()) return;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  // A capital without Shift, or a small letter with Shift, means Caps Lock is on. 'A' typed with
  // Shift gives true != true, so it is off.
  CapsLockState() = text[0].isUpper() != shift;
}

QString VirtualKeyToText(Word key, TShiftState shift) {
  // The key being pressed types what its event typed: a Polish letter, a sign, a capital.
  const TLastPress& press = LastPress();
  // The stored text is used only when both key and shift state match the last press. This is how
  // key 'E' can give "ę"; otherwise the text is worked out from the key alone.
  if (key != 0 && press.key == key && press.shift == shift && !press.text.isEmpty())
    return press.text;
  if (key >= 'A' && key <= 'Z') {
    const QChar letter(key);
    // Shift and Caps Lock cancel each other: key 'A' with Shift gives "A" while Caps Lock is off
    // and "a" while it is on.
    const bool capital = ((shift & ssShift) != 0) != TKeyboardState::CapsLock();
    return QString(capital ? letter : letter.toLower());
  }
  // With Shift a digit key types a sign that depends on the layout, so the result is then empty.
  if (key >= '0' && key <= '9' && !(shift & ssShift)) return QString(QChar(key));
  if (key == VK_SPACE) return QStringLiteral(" ");
  return QString();
}

TKeyAdapter::TKeyAdapter(QWidget* control, TKeyHandlers handlers)
    : QObject(control), FControl(control), FHandlers(std::move(handlers)) {
  // The adapter is the control's child and goes away with it, so the filter needs no removal.
  control->installEventFilter(this);
}

bool TKeyAdapter::eventFilter(QObject* watched, QEvent* event) {
  // While a changed character is being resent, the event passes straight to the control; otherwise
  // the handlers would run on it again.
  if (watched != FControl || FResending) return false;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  bool swallow = false;
  // A handler's exception must not leave the event filter.
  GuardEventHandler([&] {
    // If a handler throws, the rest of this body is skipped and swallow keeps its value, so after
    // a failing OnKeyDown the control still gets the press.
    const TShiftState shift = ShiftStateOf(keyEvent->modifiers());
    Word key = QtKeyToVirtualKey(keyEvent->key(), keyEvent->modifiers());
    if (event->type() == QEvent::KeyRelease) {
      if (key != 0 && FHandlers.OnKeyUp) {
        FHandlers.OnKeyUp(key, shift);
        // A handler consumes the key by setting it to 0.
        swallow = key == 0;
      }
      return;
    }
    if (key != 0 && FHandlers.OnKeyDown) {
      FHandlers.OnKeyDown(key, shift);
      // A consumed key does not reach OnKeyPress either.
      if (key == 0) {
        swallow = true;
        return;
      }
    }
    const QString text = keyEvent->text();
    if (text.isEmpty() || !FHandlers.OnKeyPress) return;
    // Only the first character is offered to the handler, which may replace it, or set it to null
    // to drop the press.
    QChar character = text.at(0);
    FHandlers.OnKeyPress(character);
    if (character.isNull()) {
      swallow = true;
    } else if (character != text.at(0)) {
      // The control gets the changed character in place of the typed one.
      QKeyEvent changed(QEvent::KeyPress, keyEvent->key(), keyEvent->modifiers(),
                        QString(character), keyEvent->isAutoRepeat(), keyEvent->count());
      FResending = true;
      QCoreApplication::sendEvent(FControl, &changed);
      FResending = false;
      swallow = true;
    }
  });
  // Returning true keeps the event from the control; accepting it also stops the toolkit from
  // offering the key to the parent widget.
  if (swallow) event->accept();
  return swallow;
}
