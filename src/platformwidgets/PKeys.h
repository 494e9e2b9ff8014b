#pragma once
// Keys as the program's controls and listeners speak of them: the original desktop's virtual
// key codes and its shift set (Shift 1, Alt 2, Ctrl 4). A key adapter on a control turns the
// toolkit's key events into KeyDown, KeyPress and KeyUp, in that order; a handler may change
// the key or the character, or swallow it by setting it to 0.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>

class QKeyEvent;
class QWidget;

using Word = quint16;
enum TShiftBit : int { ssShift = 1, ssAlt = 2, ssCtrl = 4 };
using TShiftState = int;

enum : Word {
  VK_BACK = 8,
  VK_TAB = 9,
  VK_RETURN = 13,
  VK_SHIFT = 16,
  VK_CONTROL = 17,
  VK_MENU = 18,
  VK_ESCAPE = 27,
  VK_SPACE = 32,
  VK_PRIOR = 33,
  VK_NEXT = 34,
  VK_END = 35,
  VK_HOME = 36,
  VK_LEFT = 37,
  VK_UP = 38,
  VK_RIGHT = 39,
  VK_DOWN = 40,
  VK_INSERT = 45,
  VK_DELETE = 46,
  VK_NUMPAD0 = 96,
  VK_MULTIPLY = 106,
  VK_ADD = 107,
  VK_SUBTRACT = 109,
  VK_DECIMAL = 110,
  VK_DIVIDE = 111,
  VK_F1 = 112,
  VK_OEM_3 = 192
};

// The virtual key of a toolkit key (with its modifiers, for the keypad); 0 when it has none.
Word QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
// The character(s) the key event typed (so Caps Lock and the layout count); empty when the key
// types nothing (a dead key, a control key).
QString VirtualKeyToText(const QKeyEvent& event);
// What the key types with the shift state: for the key press being handled, what its event
// typed (a Polish letter, a sign); else for a letter, digit or space key its character, as the
// keyboard's Caps Lock now stands (Alt and Ctrl change nothing); empty for other keys. A shortcut
// listener hears only the virtual key, so this is how it learns what the user typed.
QString VirtualKeyToText(Word key, TShiftState shift);

// Caps Lock as the last letter typed showed it: a letter whose case disagrees with Shift means
// it is on. The toolkit tells no key state, so the application learns it from typing.
class TKeyboardState {
public:
  static bool CapsLock();
  static void SetCapsLock(bool value);
  // Learns from a typed letter; other events change nothing.
  static void Observe(const QKeyEvent& event);
};

struct TKeyHandlers {
  std::function<void(Word& key, TShiftState shift)> OnKeyDown;
  std::function<void(QChar& character)> OnKeyPress;
  std::function<void(Word& key, TShiftState shift)> OnKeyUp;
};

// Put on a control (it becomes the control's child): the handlers hear every key first.
class TKeyAdapter : public QObject {
public:
  TKeyAdapter(QWidget* control, TKeyHandlers handlers);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* FControl;
  TKeyHandlers FHandlers;
  bool FResending = false;
};
