#pragma once
// The contracts through which layouts, windows, the main window's window manager and the
// controls talk to each other without knowing each other's classes: placing and focusing a
// component, the shortcuts and focus changes it wants to hear, the key events and edit commands
// a control offers, an open window as the window manager drives it, and a wizard's steps. An
// implementation is a small adapter that holds the real control and forwards each call;
// listeners live in the non-owning listener lists and leave them when freed.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <memory>

#include "foundation/Json.h"
#include "foundation/Listeners.h"
#include "platformwidgets/PAlign.h"
#include "platformwidgets/PKeys.h"

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// How a layout puts one component on a window.
class IPlaceable : public TPObject {
public:
  virtual void SetParent(QWidget* parent) = 0;
  // Pixels in the parent's client area.
  virtual void SetBounds(int left, int top, int width, int height) = 0;
  virtual void SetFocus() = 0;
  virtual bool CanFocus() = 0;
};

class IAlignedPlaceable : public IPlaceable {
public:
  virtual int GetWidth() = 0;
  virtual void SetWidth(int value) = 0;
  virtual int GetHeight() = 0;
  virtual void SetHeight(int value) = 0;
  virtual int GetTop() = 0;
  virtual void SetTop(int value) = 0;
  virtual TMargins GetMargins() = 0;
  virtual void SetMargins(const TMargins& value) = 0;
  virtual int GetLeft() = 0;
  virtual void SetLeft(int value) = 0;
  virtual void SetAlign(TAlign value) = 0;
};

// The aligned placement of any control; it owns the control (freed with the adapter unless
// its parent freed it first). It never takes the focus.
class TControlAllignedPlaceable : public IAlignedPlaceable {
public:
  explicit TControlAllignedPlaceable(QWidget* control);
  ~TControlAllignedPlaceable() override;
  QWidget* Control() const { return FControl; }

  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override {}
  bool CanFocus() override { return false; }
  int GetWidth() override;
  void SetWidth(int value) override;
  int GetHeight() override;
  void SetHeight(int value) override;
  int GetTop() override;
  void SetTop(int value) override;
  TMargins GetMargins() override;
  void SetMargins(const TMargins& value) override;
  int GetLeft() override;
  void SetLeft(int value) override;
  void SetAlign(TAlign value) override;

private:
  QPointer<QWidget> FControl;
};

// A keyboard shortcut handler registered with a window; only active listeners are asked.
class TShortcutListener : public TListenerObjectAbstract {
public:
  virtual void HandleShortcut(Word& key, TShiftState shift, bool& handled) = 0;
  virtual bool IsShortcutActive() = 0;
};

// Told which control received the focus.
class TFocusChangeListener : public TListenerObjectAbstract {
public:
  virtual void FocusChanged(QWidget* control, bool& handled) = 0;
};

// The pair of listeners one component of a layout hands to its window.
class ILayoutListener : public TPObject {
public:
  // nullptr when none.
  virtual TShortcutListener* GetShortcutListener() = 0;
  virtual TFocusChangeListener* GetFocusChangeListener() = 0;
  // Takes both listeners out of the lists that hold them.
  virtual void UnregisterListeners();
};

// Both answer none; a component overrides the one it has.
class ILayoutListenerAdapter : public ILayoutListener {
public:
  TShortcutListener* GetShortcutListener() override { return nullptr; }
  TFocusChangeListener* GetFocusChangeListener() override { return nullptr; }
};

// Holds (and frees) the two listeners it is made with.
class TLayoutListenerAbs : public ILayoutListener {
public:
  TLayoutListenerAbs(TShortcutListener* shortcutListener, TFocusChangeListener* focusListener);
  TShortcutListener* GetShortcutListener() override { return FShortcutListener.get(); }
  TFocusChangeListener* GetFocusChangeListener() override { return FFocusListener.get(); }

private:
  std::unique_ptr<TShortcutListener> FShortcutListener;
  std::unique_ptr<TFocusChangeListener> FFocusListener;
};

// Told about every key of an edit control after the control's own handling. A listener may
// change the key; later listeners and the control see the changed key (0 or a null character:
// the key is consumed).
class TKeyListener : public TListenerObjectAbstract {
public:
  virtual void KeyDown(Word& key, TShiftState shift) = 0;
  virtual void KeyPress(QChar& character) = 0;
  virtual void KeyUp(Word& key, TShiftState shift) = 0;
};

// Hears nothing; listeners override the one they need.
class TKeyListenerAdapter : public TKeyListener {
public:
  void KeyDown(Word&, TShiftState) override {}
  void KeyPress(QChar&) override {}
  void KeyUp(Word&, TShiftState) override {}
};

class IKeyEventSource : public TPObject {
public:
  virtual void AddKeyListener(TKeyListener* listener) = 0;
  virtual void RemoveKeyListener(TKeyListener* listener) = 0;
};

// The commands of an edit control's context menu, each a test and an action.
class IPopupEventSource : public TPObject {
public:
  virtual bool CanUndo() = 0;
  virtual void Undo() = 0;
  virtual bool CanCopy() = 0;
  virtual void Copy() = 0;
  virtual bool CanCut() = 0;
  virtual void Cut() = 0;
  virtual bool CanPaste() = 0;
  virtual void Paste() = 0;
  virtual bool CanDelete() = 0;
  virtual void Delete() = 0;
  virtual bool CanSelectAll() = 0;
  virtual void SelectAll() = 0;
};

// The commands for a single-line edit or a memo (not owned). The text of a password edit is
// never copied or cut; Delete empties the whole text, not only the selection.
class TEditPopupEventSource : public IPopupEventSource {
public:
  explicit TEditPopupEventSource(QLineEdit* edit);
  explicit TEditPopupEventSource(QPlainTextEdit* memo);

  bool CanUndo() override;
  void Undo() override;
  bool CanCopy() override;
  void Copy() override;
  bool CanCut() override;
  void Cut() override;
  // The program's clipboard holds text.
  bool CanPaste() override;
  void Paste() override;
  // Some text is selected and the edit may be changed (a password edit too: nothing shows).
  bool CanDelete() override;
  void Delete() override;
  bool CanSelectAll() override;
  void SelectAll() override;

private:
  bool HasSelection() const;
  bool IsReadOnly() const;
  bool MayShowText() const;
  QPointer<QLineEdit> FEdit;
  QPointer<QPlainTextEdit> FMemo;
};

class TDescriptionChangeListener : public TListenerObjectAbstract {
public:
  virtual void DescriptionChanged(QObject* sender, int kind, const QString& text,
                                  const QString& secondText) = 0;
  virtual void TitleChanged(QObject* sender, const QString& text) = 0;
  virtual void SubtitleChanged(QObject* sender, const QString& text) = 0;
};

class TSearchStringChangeListener : public TListenerObjectAbstract {
public:
  virtual void SearchStringChanged(QObject* sender, const QString& text) = 0;
};

// A window's registry of component listeners; both ignore nullptr.
class IComponentEventSource : public TPObject {
public:
  virtual void AddShortcutListener(TShortcutListener* listener) = 0;
  virtual void AddFocusChangeListener(TFocusChangeListener* listener) = 0;
};

// The proxy of one open window, through which the main window's browse manager adds, finds,
// activates, hides and closes it. Its key (the tab's) comes from a process-wide counter, so that
// no two windows share one, even after a window was freed; the counter starts above the serial
// numbers an SQL explorer keys its tab by.
class TSysActionDst;
class TBrowseProxyAbs : public TPObject {
public:
  explicit TBrowseProxyAbs(bool docked);
  // Docked windows are shown inside the main window, the others are forms of their own.
  bool IsDocked() const { return FDocked; }

  virtual void Show() = 0;
  virtual void PlaceIn(QWidget* host) = 0;
  // Connects the window's shortcut and key listeners to its host form; Detach takes them back.
  virtual void Attach() = 0;
  virtual void Detach() = 0;
  // A panel hides, a form is minimised.
  virtual void Hide() = 0;
  // Closes a window of its own.
  virtual void CloseWindow() = 0;
  virtual QString GetCaption() = 0;
  virtual QString GetHint() = 0;
  virtual qintptr GetKey() { return FKey; }
  // The action row that opened the window.
  virtual qint64 GetActionId() = 0;
  virtual bool IsShown() = 0;
  // The window was the active form just before the latest change of the active form.
  virtual bool WasActiveForm() = 0;
  virtual void RefreshLayout() = 0;
  // The browse layout, nullptr when none.
  virtual TPObject* GetLayout() { return nullptr; }
  // The action row that opened the window, or nullptr.
  virtual TSysActionDst* GetActionRow() = 0;

  // A key from the counter.
  static qintptr NextKey();

private:
  bool FDocked;
  qintptr FKey;
};

// Puts elements into a container through their placeables.
class IControlLayout : public TPObject {
public:
  virtual QWidget* GetContainer() = 0;
  virtual void SetContainer(QWidget* control) = 0;
  virtual void ArrangeControls() = 0;
  virtual void ClearElements() = 0;
};

class IDesktopWidget : public TPObject {
public:
  virtual IPlaceable* GetPlaceable() = 0;
};

// Steps a wizard through the pages of a tabbed container.
class ITabControler : public TPObject {
public:
  QString NextCaption, BackCaption, FinishCaption;
  // The button bound to this controller steps forward.
  bool Forward = false;
  virtual bool CanGoNext() = 0;
  virtual bool CanGoBack() = 0;
  virtual bool IsFinished() = 0;
  // Whether the page now shown is the last.
  virtual bool GoNext() = 0;
  virtual void GoBack() = 0;
};

// The editor of one column filter in a grid's filter row.
class TPFilterEditAbs : public TPObject {
public:
  virtual void SetParent(QWidget*) {}
  virtual void SetBounds(int, int, int, int) {}
  virtual void SetStateFlag(bool) {}
  virtual void SetDefinition(const QString& fieldName, const QString& comparison,
                             const QString& caption, const QString& hint, const QString& title,
                             int first, int second) = 0;
  virtual void SetSource(TPObject* source) = 0;
  virtual void SetText(const QString&) {}
  virtual bool IsFilterSet() = 0;
  virtual bool HasValue() = 0;
  virtual bool IsEditing() = 0;
  virtual void GetDescription(QString& text) = 0;
  virtual void ClearFilter() = 0;
  virtual void UpdateDisplay() = 0;
  virtual void StoreState() = 0;
  virtual void RestoreState() = 0;
};

// Texts with which a caller dresses a standard edit window it opens; empty leaves the
// window's own.
class TFormEditThemeOverride : public TPObject {
public:
  QString Caption, Title, ConfirmCaption, CancelCaption;
};

// The work context in which a browse action opens its option (owned).
class TPOptionManagerInitData : public TPObject {
public:
  std::unique_ptr<TJsonValue> WorkContext;
};

// The base through which lower layers hold a group browse.
class TPGroupBrowseAbs : public TPObject {};

// Hands a component's listeners to the window: the shortcut listener, then the focus-change
// listener, each only when there is one.
void RegisterLayoutListener(IComponentEventSource& target, ILayoutListener& listener);

// The active window moves the focus from its focused control to the next one in tab order
// (the date edits after a confirmed choice, the lookups after a chosen row).
void FocusNextControl();
