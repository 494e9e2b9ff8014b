#pragma once
// The base of every window of the program. It previews the keys of its controls (a window
// event filter runs its key handling first, which may change or swallow a key), offers them to
// the registered shortcut listeners in registration order, moves the focus on Enter when asked
// to, tells focus listeners about focus changes and size-move listeners about the start and end
// of an interactive move or resize. Closing goes through the modal result: every result but 0
// runs the close query first, and the close box and Escape give 2.

#include <QtCore/QPointer>
#include <memory>

#include "drawing/Colors.h"
#include "platform/PModal.h"
#include "platformwidgets/PControls.h"
#include "ui/IVelmora.h"

class TFormDst;

// The widget paints its background in the colour ($00BBGGRR).
void FillWithColor(QWidget* widget, TColor color);

// Told with the form and 0 when the user starts moving or sizing the window, 1 when it ends.
class TSizeMoveListener : public TListenerObjectAbstract {
public:
  virtual void SizeMove(TFormDst* form, int phase) = 0;
};

class TFormComponentEventSource : public IComponentEventSource {
public:
  explicit TFormComponentEventSource(TFormDst* form) : FForm(form) {}
  void AddShortcutListener(TShortcutListener* listener) override;
  void AddFocusChangeListener(TFocusChangeListener* listener) override;

private:
  TFormDst* FForm;
};

class TFormDst : public TPForm {
public:
  explicit TFormDst(TPComponent* owner = nullptr);
  ~TFormDst() override;

  // Offers the key to the active listeners in registration order; true when one handled it.
  virtual bool DispatchKey(Word& key, TShiftState shift);
  // Alt+F4 and Shift+Tab (exactly these modifiers) are never offered to listeners.
  virtual bool IsSystemKey(Word key, TShiftState shift);
  // Enter, Space and the arrows reach the focused control even when a listener handled them.
  virtual bool IsNavigationKey(Word key);
  // Whether the window may close with the modal result it is being given; true here.
  virtual bool CloseQuery();

  // The key handling that runs before the focused control sees a key; a key set to 0 is
  // swallowed.
  void FormKeyDown(Word& key, TShiftState shift);

  // The listeners are not owned; nullptr is ignored.
  void AddKeyListener(TShortcutListener* listener);
  void RemoveKeyListener(TShortcutListener* listener);
  void AddFocusListener(TFocusChangeListener* listener);
  void AddSizeMoveListener(TSizeMoveListener* listener);
  TListenerList& KeyListeners() { return FKeyListeners; }
  IComponentEventSource* GetComponentEventSource();

  // Closes the window with the result after its close query agreed: 0 keeps it open, any other
  // result asks first; answers whether it closed.
  bool SetModalResult(int result);
  int ModalResult() const { return FModalResult; }
  // Runs the window through the modal seam and answers its modal result.
  TModalResult ShowModal();
  // What the modal seam calls the window.
  virtual QString ModalKind() const { return QStringLiteral("TFormDst"); }
  // The size-move notices of the window manager; the platform reports no such phases, so the
  // owner of a move (a test, a splitter) calls it.
  void NotifySizeMove(int phase);

  // Moves the focus of the window from its focused control to the next one that takes Tab.
  static void SelectNextControl(QWidget* form);

  bool EnterMovesFocus = false;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reject() override;
  void done(int result) override;

private:
  // Keys that listeners take as commands: with Ctrl or Alt, function keys, Escape and Enter.
  static bool MayBeShortcut(Word key, TShiftState shift);
  // Whether the focus moved; controls that use Enter themselves keep it.
  bool MoveFocusOnEnter();
  void FocusChanged(QWidget* now);

  TListenerList FKeyListeners;
  TListenerList FFocusListeners;
  TListenerList FSizeMoveListeners;
  std::unique_ptr<TFormComponentEventSource> FEventSource;
  QMetaObject::Connection FFocusConnection;
  int FModalResult = 0;
  bool FClosing = false;
  bool FResending = false;
};
