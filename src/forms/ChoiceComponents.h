#pragma once
// Field components that the user answers by choosing: a list of texts filtered while typing,
// the own check box ("1" or "0") and a colour swatch that opens the colour dialog.

#include <QtCore/QPointer>
#include <functional>

#include <QtWidgets/QListWidget>

#include "forms/ActionButtons.h"
#include "forms/EditComponentAbs.h"
#include "forms/FieldControls.h"
#include "platformwidgets/PControls.h"
#include "platformwidgets/PPopups.h"

class TChoiceData;

// A select edit whose button opens the list.
class TPListButtonedEdit : public TSimpleSelectEdit {
public:
  explicit TPListButtonedEdit(TPComponent* owner = nullptr);
  // While it answers true (its drop-down is open) Escape is the edit's, not its window's.
  std::function<bool()> TakesEscape;

protected:
  bool event(QEvent* event) override;
};

class TComboBoxComponentText : public TEditComponentAbs {
public:
  static constexpr int MaxDropDownRows = 20;

  using TEditComponentAbs::TEditComponentAbs;
  ~TComboBoxComponentText() override;

  QWidget* CreateControl(int kind) override;
  void ValueChanged() override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  // The editor is transparent over its decorator, whose look stands for the colour.
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  IPopupEventSource* GetPopupEventSource() override;
  IKeyEventSource* GetKeyEventSource() override;
  bool ControlsFollowHeight() override { return false; }
  bool CanFocus() override;
  void SetParent(QWidget* parent) override;
  void SetReadOnly(bool value) override;
  void SetValue(TDataDstAbs* value) override;
  void DoEnter() override;
  void DoExit() override;

  TPListButtonedEdit* Edit() const { return FEdit; }
  // The entries the drop-down offers now (all, or those matching the typed text).
  QStringList ShownEntries() const;
  // The selected entry of the drop-down; -1 for none.
  int SelectedEntry() const;
  bool IsDroppedDown() const;
  QListWidget* DropDownList() const { return FList; }

  // What the edit's keys do, also called by tests through the edit's events.
  void ShowFullList();
  void FilterByText();
  void Navigate(Word key, TShiftState shift = 0);
  // The entry at the shown position becomes the value's choice.
  void ChooseEntry(int shownIndex);

private:
  TChoiceData* Choice() const;
  // The shown position of the entry the field reads; -1 when it shows none of them.
  int ShownChoiceRow() const;
  void LoadItems();
  void ShowEntries(const QList<int>& entries);
  void DropDown();
  void CloseDropDown();

  QPointer<TGradientDecorator> FDecorator;
  QPointer<TPListButtonedEdit> FEdit;
  std::unique_ptr<TPPopupWindow> FDropDown;
  QPointer<QListWidget> FList;
  QStringList FItems;
  // Positions in the full list of the entries shown.
  QList<int> FShown;
  bool FFiltered = false;
  std::unique_ptr<TKeyListener> FKeys;
};

// A component whose control is a 20-pixel box (check box, colour swatch). With the
// caption-above flag the caption stands right of the box; read-only disables the box.
class TBoxComponentAbs : public TEditComponentAbs {
public:
  using TEditComponentAbs::TEditComponentAbs;

  void SetControlColor(TColor) override {}
  bool ControlsFollowHeight() override { return false; }
  void SetCaptionAbove(bool value) override;
  void SetLeft(int x) override;
  void SetTop(int y) override;
  void SetWidth(int w) override;
  void SetReadOnly(bool value) override;

protected:
  QWidget* Box() const { return MainControl(); }
};

class TBooleanComponent : public TBoxComponentAbs {
public:
  using TBoxComponentAbs::TBoxComponentAbs;

  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void HookControlEvents() override;
  void CaptionClicked() override;
  void SetHeight(int h) override;

  TCheckBoxDst* CheckBox() const { return FCheckBox; }

private:
  void Toggle();
  QPointer<TCheckBoxDst> FCheckBox;
};

class TColorComponent : public TBoxComponentAbs {
public:
  using TBoxComponentAbs::TBoxComponentAbs;

  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void HookControlEvents() override;

  TPPanel* Swatch() const { return FSwatch; }
  TColor SwatchColor() const { return FColor; }
  // Opens the colour dialog preset to the swatch's colour; a confirmed colour becomes the value.
  void ChooseColor();

private:
  QPointer<TPPanel> FSwatch;
  TColor FColor = 0;
};

inline constexpr int SmallControl = 20;
