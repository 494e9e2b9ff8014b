#pragma once
// The plain editor controls that field components put on windows. Each relays its key events
// to key listeners after its own handling, so that a layout, a window or another component can
// react to keys typed in any field, and hands out the edit commands of its context menu.
//
// Key order: KeyDown (the listeners, then the control keeps what it needs from before the key;
// a key a listener turns into 0 goes no further), KeyPress (the listeners, then the control's
// character filter; a character the filter turns into 0 is not typed), the toolkit's own
// editing, KeyUp (the listeners). A paste or any other change the user makes goes through the
// same filter, so the text never holds what typing could not put there.

#include <QtCore/QPointer>
#include <memory>

#include "foundation/Listeners.h"
#include "platformwidgets/PStdControls.h"
#include "ui/IVelmora.h"

// The relay shared by the edits: the listeners (not owned) and the two event sources.
class TKeyRelay {
public:
  void AddKeyListener(TKeyListener* listener);
  void RemoveKeyListener(TKeyListener* listener);
  // Each listener in turn; a listener may change the key for those after it.
  void KeyDown(Word& key, TShiftState shift);
  void KeyPress(QChar& character);
  void KeyUp(Word& key, TShiftState shift);
  bool HasListeners() const { return FListeners && FListeners->Count() > 0; }

private:
  std::unique_ptr<TListenerList> FListeners;
};

// Forwards to the control that made it.
template <class TControl>
class TKeyEventSourceOf : public IKeyEventSource {
public:
  explicit TKeyEventSourceOf(TControl* control) : FControl(control) {}
  void AddKeyListener(TKeyListener* listener) override {
    if (FControl) FControl->AddKeyListener(listener);
  }
  void RemoveKeyListener(TKeyListener* listener) override {
    if (FControl) FControl->RemoveKeyListener(listener);
  }

private:
  QPointer<TControl> FControl;
};

// A single-line edit; the base of the number edits.
class TSimpleEditDst : public TPEdit {
public:
  explicit TSimpleEditDst(TPComponent* owner = nullptr);
  ~TSimpleEditDst() override;

  void AddKeyListener(TKeyListener* listener) { FRelay.AddKeyListener(listener); }
  void RemoveKeyListener(TKeyListener* listener) { FRelay.RemoveKeyListener(listener); }
  IKeyEventSource* GetEventSource();
  IPopupEventSource* GetPopupEventSource();

  // The number edits show a zero value as "0" only with this set.
  bool ShowZero = false;
  // Accepts only control characters, digits, "a" to "z" and "_".
  bool IdentifierMode() const { return FIdentifierMode; }
  void SetIdentifierMode(bool value);

protected:
  // Changes or refuses (0) a typed character; the base knows only the identifier mode.
  virtual void FilterKeyPress(QChar& character);
  // Told after the listeners heard the key, before its character is filtered.
  virtual void AfterKeyDown(Word key, TShiftState shift) {}
  virtual void AfterKeyUp(Word key, TShiftState shift) {}
  // A change the user made other than by typing one character (paste, delete of a selection,
  // drop): the text is put right here.
  virtual void AfterUserEdit();
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

private:
  TKeyRelay FRelay;
  std::unique_ptr<IKeyEventSource> FEventSource;
  std::unique_ptr<TEditPopupEventSource> FPopupEventSource;
  bool FIdentifierMode = false;
  bool FTyping = false;
  // The text before the change being handled.
  QString FTextBefore;
};

// Whether the character may stand in an identifier.
bool IsIdentifierCharacter(QChar character);

// An editor that relays its keys to listeners and hands out its event sources; the memo and the
// select edit differ only in the editor they stand on.
template <class TBase>
class TKeyRelayedEdit : public TBase {
public:
  explicit TKeyRelayedEdit(TPComponent* owner = nullptr);
  ~TKeyRelayedEdit() override;
  void AddKeyListener(TKeyListener* listener) { FRelay.AddKeyListener(listener); }
  void RemoveKeyListener(TKeyListener* listener) { FRelay.RemoveKeyListener(listener); }
  IKeyEventSource* GetEventSource();
  IPopupEventSource* GetPopupEventSource();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // Edits that type over a template tell the listeners themselves.
  TKeyRelay& Relay() { return FRelay; }

private:
  TKeyRelay FRelay;
  std::unique_ptr<IKeyEventSource> FEventSource;
  std::unique_ptr<TEditPopupEventSource> FPopupEventSource;
};

// The multi-line edit of the memo field.
class TSimpleMemoDst : public TKeyRelayedEdit<TPMemo> {
public:
  using TKeyRelayedEdit::TKeyRelayedEdit;
};

// A single-line edit with a button at its right end: 0 select, 1 list (drop-down), 2 small.
class TPSelectEdit : public TPButtonedEdit {
public:
  explicit TPSelectEdit(TPComponent* owner = nullptr);
  quint8 ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(quint8 style);
  // Gives the button its pictures by style; styles 0 and 1 need the parent's height, so the
  // button stays bare until it is called again with a parent.
  virtual void RebuildButton();
  QAction* Button() const { return FButton; }
  TNotifyEvent OnButtonClick;

private:
  QAction* FButton;
  quint8 FButtonStyle = 0;
};

class TSimpleSelectEdit : public TKeyRelayedEdit<TPSelectEdit> {
public:
  using TKeyRelayedEdit::TKeyRelayedEdit;
};

// The key event sources the three edits hand out.
using TSimpleEditEventSource = TKeyEventSourceOf<TSimpleEditDst>;
using TSimpleMemoEventSource = TKeyEventSourceOf<TKeyRelayedEdit<TPMemo>>;
using TSimpleSelectEditEventSource = TKeyEventSourceOf<TKeyRelayedEdit<TPSelectEdit>>;

// The caret of a single-line edit or a memo: its column within its line and the line number.
QPoint GetEditCaretPos(const QLineEdit* edit);
QPoint GetEditCaretPos(const QPlainTextEdit* memo);
