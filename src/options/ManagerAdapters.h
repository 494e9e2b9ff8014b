#pragma once
// The small adapters through which layouts and windows talk to any option manager: its
// placement, its keys and its focus, and the pair of a group edit's buffer and its row.

#include <memory>

#include "ui/IVelmora.h"

class TDataEditManager;
class TOptionManager;
class TTableRowDstAbs;

// The placement of a manager's component. The manager owns it; a manager going first clears
// the reference (Detach), so that the placeable never reaches a freed manager.
class TOptionManagerPlaceable : public IPlaceable {
public:
  explicit TOptionManagerPlaceable(TOptionManager* manager) : FManager(manager) {}
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  // The component takes the focus when it shows.
  void SetFocus() override;
  bool CanFocus() override;
  void Detach() { FManager = nullptr; }
  TOptionManager* GetManager() const { return FManager; }

private:
  TOptionManager* FManager;
};

// The manager's keys: shortcuts while its component has the focus.
class TOptionShortcutListener : public TShortcutListener {
public:
  explicit TOptionShortcutListener(TOptionManager* manager) : FManager(manager) {}
  void KeyPressed(Word& key, TShiftState shift, bool& handled);
  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override {
    KeyPressed(key, shift, handled);
  }
  bool IsShortcutActive() override;

private:
  TOptionManager* FManager;
};

// The component is active while the focus is inside it.
class TOptionFocusChangeListener : public TFocusChangeListener {
public:
  explicit TOptionFocusChangeListener(TOptionManager* manager) : FManager(manager) {}
  void FocusChanged(QWidget* control, bool& handled) override;

private:
  TOptionManager* FManager;
};

// The two listeners of a manager's component, made on first request and kept.
class TOptionLayoutListener : public ILayoutListener {
public:
  explicit TOptionLayoutListener(TOptionManager* manager) : FManager(manager) {}
  TShortcutListener* GetShortcutListener() override;
  TFocusChangeListener* GetFocusChangeListener() override { return GetFocusListener(); }
  TFocusChangeListener* GetFocusListener();

private:
  TOptionManager* FManager;
  std::unique_ptr<TOptionShortcutListener> FShortcutListener;
  std::unique_ptr<TOptionFocusChangeListener> FFocusListener;
};

// A group edit's buffer (owned) and the row it was made for (not owned).
class TDataManagerRowBufor : public TPObject {
public:
  TDataManagerRowBufor(std::unique_ptr<TDataEditManager> buffer, TTableRowDstAbs* row);
  ~TDataManagerRowBufor() override;
  TDataEditManager* GetBuffer() const { return FBuffer.get(); }
  TTableRowDstAbs* GetRow() const { return FRow; }

private:
  std::unique_ptr<TDataEditManager> FBuffer;
  TTableRowDstAbs* FRow;
};
