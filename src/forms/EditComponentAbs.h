#pragma once
// The field component: an edit component bound to one field definition and one value. It shows
// the value's text, caption, description and read-only, required and invalid looks, follows
// the value through a value listener, writes what the user typed back into the value, keeps its
// tab stop in step with the edit buffer, and offers the value's extension (comment, forced
// value) through its popup menu, Ctrl+W / Ctrl+F8 and a small tool dialog.

#include <QtCore/QPointer>
#include <memory>

#include "datamodel/DataModelServices.h"
#include "datamodel/ValueListeners.h"
#include "editing/DataModel.h"
#include "editing/EditComponents.h"
#include "ui/CellEditor.h"
#include "ui/EditComponent.h"

class TComponentLayoutData;
class TDataDefinition;
class TDataDstAbs;
class TDomainDstAbs;
class TEditComponentAbs;
class TToolDialog;
class TSimpleEditDst;

class TDataValueChangeListenerEditComponent : public TDataValueChangeListenerAbs {
public:
  explicit TDataValueChangeListenerEditComponent(TEditComponentAbs* component)
      : FComponent(component) {}
  void ValueChanged() override;
  void ValidityChanged(bool invalid) override;
  void ReadOnlyChanged(bool readOnly) override;
  void AdjustStateChanged(quint8 state) override;
  void ValueDestroyed() override;

private:
  TEditComponentAbs* FComponent;
};

// Ctrl+W and Ctrl+F8 (Ctrl alone) open the extension dialog while the component has the focus.
class TEditShortcutListener : public TShortcutListener {
public:
  explicit TEditShortcutListener(TEditComponentAbs* component) : FComponent(component) {}
  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override;
  bool IsShortcutActive() override;

private:
  TEditComponentAbs* FComponent;
};

// Typing into a computed number forces it and remembers the computed text.
class TNumberForceKeyListener : public TKeyListenerAdapter {
public:
  TNumberForceKeyListener(QWidget* control, TEditComponentAbs* component)
      : FControl(control), FComponent(component) {}
  void KeyPress(QChar& character) override;

private:
  QPointer<QWidget> FControl;
  TEditComponentAbs* FComponent;
};

// Binds the component to the act row's value of its field.
class TEditActoRowListener : public TChangeActRowAbs {
public:
  explicit TEditActoRowListener(TEditComponentAbs* component) : FComponent(component) {}
  void ActRowChanged(TDataBaseModelDst* model) override;

private:
  TEditComponentAbs* FComponent;
};

class TEditComponentAbs : public TPEditComponent,
                          public IDataEditComponent,
                          public IBufferEditComponent,
                          public ICellEditor {
public:
  explicit TEditComponentAbs(TDataDefinition* definition = nullptr);
  ~TEditComponentAbs() override;
  void AfterConstruction() override;

  // --- replaced operations of the edit component ------------------------------------------------
  void DoEnter() override;
  void SetValueText(const QString& text) override;
  void SetReadOnly(bool value) override;
  void BuildPopupMenu() override;
  void PopupMenuPopup() override;
  bool IsRequired() override;
  void SetShowPreviousValue(TShowPreviousValue mode) override {
    TPEditComponent::SetShowPreviousValue(mode);
  }
  void UpdateTabStop() override;
  void ReleaseValue() override { SetValue(nullptr); }
  void BindCellValue(TDataDstAbs* value) override { SetValue(value); }
  TDataDstAbs* BoundCellValue() const override { return FValue; }
  void TakeControlText() override { CommitControlText(); }
  void ShowBufferValue(TDataEditManager& buffer) override;

  // --- its own operations -----------------------------------------------------------------------
  // Binds the component (nullptr unbinds it: an empty read-only control).
  virtual void SetValue(TDataDstAbs* value);
  virtual void SetDomain(TDomainDstAbs* domain) { FDomain = domain; }
  // Caption, description and the forcing mode from the definition.
  virtual void SetDefinition(TDataDefinition* definition);
  virtual bool IsFocusable();
  virtual void SetDisplayMode(quint8 mode) { FDisplayMode = mode; }
  // Opens the comment / forced-value dialog below the control, without waiting.
  virtual void ShowExtensionDialog(QObject* sender);
  virtual void ExtensionDialogConfirmed(QObject* sender);
  virtual void EnsureExtension();
  virtual void AfterValueChanged() {}
  virtual void UpdateExtensionHint();
  // A component that rewrites its control although the text is unchanged answers true.
  virtual bool MustRefreshText() { return false; }
  virtual void RefreshFromValue();
  // Made on first request; the component owns it.
  virtual ILayoutListener* GetShortcutListener();
  virtual void SetForcedMode(quint8 mode) { FForcedMode = mode; }
  // Embedded option components keep their grid settings; nothing here. GetExtraText names
  // their member in the saved "components" ("grids"); ApplySettings picks from a saved array
  // the entry of the component's option (a new array, nullptr when none);
  // StoreSettings sets the grid up from that array (nullptr: its own default entry) under the
  // settings key column and id, without taking the array.
  virtual TJsonValue* GetExtraValue() { return nullptr; }
  virtual QString GetExtraText() { return QString(); }
  // The layout row the component is placed by and the manager that owns the window, given
  // before the component gets its parent; embedded option components take them.
  virtual void SetLayoutSource(TComponentLayoutData* row, TPObject* parentManager) {
    (void)row;
    (void)parentManager;
  }
  virtual void StoreSettings(TJsonValue*, const QString&, qint64) {}
  virtual std::unique_ptr<TJsonValue> ApplySettings(TJsonValue*) { return nullptr; }

  // Writes what the control shows into the value, when it differs (the control keeps the focus).
  void CommitControlText();
  // The component whose control (or a child of it) this is; nullptr for other widgets.
  static TEditComponentAbs* OfControl(QWidget* control);

  void DetachValueListener();
  // With forcing on (enforcement mode 1), typing into the control forces the value.
  void AttachForcedValueKeys(TSimpleEditDst* control);
  void AttachRowListener(TDataBaseModelDst* model);
  void AddExtensionMenuItem(TDataDstAbs* value);
  void RefreshForcedMode();
  void ShowCurrentText();
  void HandleDecoratorEnter(QWidget* control);
  void HandleDecoratorExit(QWidget* control);

  // The component's name in its window (the layout row's "name").
  QString Name;
  TDataDstAbs* GetValue() const { return FValue; }
  TDataDefinition* GetDefinition() const { return FDefinition; }
  TDomainDstAbs* GetDomain() const { return FDomain; }
  quint8 DisplayMode() const { return FDisplayMode; }
  quint8 ForcedMode() const { return FForcedMode; }
  quint8 ForcedValuesSwitch() const { return FForcedValuesSwitch; }
  TToolDialog* ExtensionDialog() const { return FExtensionDialog.get(); }

private:
  void CreateExtensionDialog();
  void CloseExtensionDialog();

  TDataDstAbs* FValue = nullptr;
  TDomainDstAbs* FDomain = nullptr;
  TDataDefinition* FDefinition = nullptr;
  std::unique_ptr<TDataValueChangeListenerEditComponent> FValueListener;
  std::unique_ptr<TToolDialog> FExtensionDialog;
  quint8 FDisplayMode = 0;
  std::unique_ptr<TLayoutListenerAbs> FShortcutListener;
  quint8 FForcedMode = 0;
  quint8 FForcedValuesSwitch = 0;
  std::unique_ptr<TNumberForceKeyListener> FForceKeyListener;
  QPointer<TSimpleEditDst> FForceKeyControl;
  std::unique_ptr<TEditActoRowListener> FRowListener;
  TDataBaseModelDst* FRowModel = nullptr;
};
