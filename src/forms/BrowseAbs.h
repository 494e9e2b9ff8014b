#pragma once
// The bases through which the layouts and the field components hold a browse: the panel that
// shows an option's rows under its title bar, and the window around it (a separate window, a
// modal one or a look-up). The option managers' library makes the real ones.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <memory>

#include "forms/FormDst.h"
#include "platformwidgets/PControls.h"

class TLayoutForm;
class TPOptionManagerInitData;
class TSysActionDst;
class TTableRowDstAbs;

// Panel modes: 0 plain, 1 look-up drop-down of a field, 2 look-up drop-down of a filter
// dictionary, 3 and 4 modal choose windows (4 a compact list).
class TBrowsePanelAbs : public TPPanel {
public:
  explicit TBrowsePanelAbs(TPComponent* owner = nullptr) : TPPanel(owner) {}
  ~TBrowsePanelAbs() override;

  virtual TLayoutForm* GetLayout() = 0;
  // Makes the browse layout of the panel's action row and builds it.
  virtual void CreateLayout() = 0;
  // The same without the window's saved settings.
  virtual void BuildLayout() = 0;
  virtual void ShowPanel() = 0;
  virtual void HidePanel() = 0;
  virtual void SetParentForm(QWidget* form) = 0;
  virtual void RegisterListeners() = 0;
  virtual void UnregisterListeners() = 0;
  // The layout's managers refresh, not forced.
  virtual void RefreshManagers() = 0;

  bool Lookup = false;
  quint8 PanelMode = 0;
  bool ReadOnly = false;
  qint32 ContextValue = 0;
  std::unique_ptr<TPOptionManagerInitData> InitData;
  // While set the panel writes no settings.
  bool SettingsFrozen = false;
  QString ConditionText;
  TSysActionDst* Action = nullptr;
};

class TFormBrowseAbs : public TFormDst {
public:
  // A plain window around the panel, which it takes as its child.
  TFormBrowseAbs(TPComponent* owner, TBrowsePanelAbs* panel);
  // A look-up window for the target (a field component); modes 1 and 2 are borderless.
  TFormBrowseAbs(TPComponent* owner, QObject* target, quint8 mode, TBrowsePanelAbs* panel);
  ~TFormBrowseAbs() override;

  // The panel learns the look-up flag and the condition text, the window stays on top, the
  // panel makes its layout, is parented to the window and its listeners registered.
  virtual void Prepare();
  // The current row once the user confirmed it, nil otherwise.
  virtual TTableRowDstAbs* ChooseRow() = 0;
  // As ChooseRow; with the single-row flag and exactly one row that row, without showing.
  virtual TTableRowDstAbs* ChooseRowOrSingle() = 0;
  void RefreshManagers() {
    if (FPanel) FPanel->RefreshManagers();
  }
  TBrowsePanelAbs* GetBrowsePanel() const { return FPanel; }
  // The action row that opened the window; nullptr without one.
  TSysActionDst* GetSysAction() const { return FPanel ? FPanel->Action : nullptr; }
  TBrowsePanelAbs* Panel() const { return FPanel; }

  // The look-up option manager (of the library above); not owned.
  TPObject* LookupManager = nullptr;
  QPointer<QObject> LookupTarget;
  bool AutoChoose = false;
  bool Lookup = false;
  quint8 LookupMode = 0;
  bool HideSelectionColumn = false;
  QString ConditionText;

protected:
  // The panel becomes the window's visible child.
  void CreateWithPanel(TBrowsePanelAbs* panel);
  // The window chooses a row for the target: the panel takes the choice mode; modes 1 and 2
  // (drop-downs) have no border.
  void CreateForChoice(QObject* target, quint8 mode, TBrowsePanelAbs* panel);

  QPointer<TBrowsePanelAbs> FPanel;
};
