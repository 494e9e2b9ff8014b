#pragma once
// The field components of option-typed and table-typed fields: no editor of their own, but the
// whole option panel of the value's own option manager, with its grid and action belt, whose
// master is the manager of the edited record. They carry the embedded grid's column settings in
// and out of the edit window's "formedit" settings. Main thread only.

#include <QtCore/QPointer>
#include <memory>

#include "forms/EditComponentAbs.h"

class TComponentLayoutData;
class TJsonValue;
class TOptionManager;
class TOptionManagerAbs;

class TOptionComponentEdit : public TEditComponentAbs {
public:
  using TEditComponentAbs::TEditComponentAbs;
  ~TOptionComponentEdit() override;

  // The layout row the component is made for; nil for fields without one.
  void SetLayoutRow(TComponentLayoutData* row) { FLayoutRow = row; }
  // The layout gives its row and the window's manager, which becomes the owner manager.
  void SetLayoutSource(TComponentLayoutData* row, TPObject* parentManager) override;
  TComponentLayoutData* GetLayoutRow() const { return FLayoutRow; }
  // The manager of the edited record; it becomes the embedded manager's master.
  void SetParentManager(TOptionManagerAbs* manager);
  TOptionManagerAbs* GetParentManager() const { return FOwnerManager; }
  TOptionManager* GetEmbeddedManager() const { return FEmbeddedManager; }

  // Makes the embedded manager and its panel once the component has a parent, a definition and
  // a value.
  virtual void CreateEmbeddedManager();
  // The panel leaves its parent and the manager frees it; the manager stays with its value.
  void DetachPanel();

  // --- the edit component's operations ----------------------------------------------------------
  QWidget* CreateControl(int) override { return nullptr; }
  QString GetControlText() override { return QString(); }
  void SetControlText(const QString&) override {}
  void SetControlColor(TColor) override {}
  void HookControlEvents() override {}
  void SetShowPreviousValue(TShowPreviousValue) override {}
  void SetParent(QWidget* parent) override;
  void SetDefinition(TDataDefinition* definition) override;
  void SetReadOnly(bool value) override;
  // The buffer lets go of its values: the panel goes first.
  void ReleaseValue() override;
  // Another value brings its own manager.
  void SetValue(TDataDstAbs* value) override;

  // The embedded panel's keys (Insert, Enter, Delete, the F-keys) and focus go to its manager
  // while the focus is inside it, as a browse's do.
  ILayoutListener* GetShortcutListener() override;

  // --- "formedit" settings ----------------------------------------------------------------------
  QString GetExtraText() override { return QStringLiteral("grids"); }
  // The "grids" member of the embedded manager's settings; nil without settings.
  TJsonValue* GetExtraValue() override;
  // A new array holding the first saved entry of the embedded manager's option; nil when none
  // matches, without manager or for option 0.
  std::unique_ptr<TJsonValue> ApplySettings(TJsonValue* saved) override;
  // The manager's settings under "edit": the saved array when it differs from the default entry
  // of the grid's columns, else that default entry. Only for a main manager without settings.
  void StoreSettings(TJsonValue* saved, const QString& keyColumn, qint64 id) override;

protected:
  // The value's own manager, made on first use; nil for a value without one.
  virtual TOptionManager* FindValueManager();
  // Steps shared by both components once the manager exists.
  void SetUpManager(bool setMasterAlways);
  void EmbedPanel();

  TOptionManager* FEmbeddedManager = nullptr;
  TOptionManagerAbs* FOwnerManager = nullptr;
  TComponentLayoutData* FLayoutRow = nullptr;

private:
  void LetGoOfManager();
  // The settings the component gave the manager; taken back when the component goes.
  std::unique_ptr<TJsonValue> FSettings;
  // What GetExtraValue answered last.
  std::unique_ptr<TJsonValue> FExtraCopy;
  std::unique_ptr<ILayoutListener> FManagerListener;
};

class TTableComponentEdit : public TOptionComponentEdit {
public:
  using TOptionComponentEdit::TOptionComponentEdit;

  void CreateEmbeddedManager() override;
  // In display mode each new row's sub-table gets its own grid.
  void SetValue(TDataDstAbs* value) override;
};
