#pragma once
// The field components that show a value they do not type as text: a length of time in
// milliseconds edited as hours and minutes, and a document's number, given or changed by hand
// in a small one-number window.

#include <QtCore/QPointer>
#include <memory>

#include "forms/DateComponents.h"
#include "forms/EditComponentAbs.h"
#include "forms/FieldControls.h"
#include "ui/DurationEdit.h"

class TPBitBtn;
class TStandardFormEdit;
class TJsonValue;

class TTimeDurationEditComponent : public TSingleControlComponent<TEditComponentAbs> {
public:
  using TSingleControlComponent::TSingleControlComponent;
  ~TTimeDurationEditComponent() override;

  QWidget* CreateControl(int kind) override;
  // Empty for 0, else the decimal milliseconds.
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  bool ControlsFollowHeight() override { return false; }
  IKeyEventSource* GetKeyEventSource() override;
  IPopupEventSource* GetPopupEventSource() override;
  void DoEnter() override;
  void DoExit() override;
  void SetReadOnly(bool value) override;
  // A forced duration shows 00:00 for nothing and is drawn red.
  void SetForcedMode(quint8 mode) override;
  void SetVisible(bool value) override;

  bool IsCaretAtStart() const override;
  bool IsCaretAtEnd() const override;
  TPTimeDurationEdit* Edit() const { return FEdit; }

private:
  void UpdateFontColor();
  QPointer<TGradientDecorator> FDecorator;
  QPointer<TPTimeDurationEdit> FEdit;
};

// The value is a sub-table whose first row carries "no" and, once the server numbered the
// document, "formated_no". The number shows in bold; one button gives it by hand ("Nadaj numer
// ręcznie...") or changes it ("Zmień...").
class TNumerationComponent : public TSingleControlComponent<TEditComponentAbs> {
public:
  using TSingleControlComponent::TSingleControlComponent;
  ~TNumerationComponent() override;

  QWidget* CreateControl(int kind) override;
  void SetValue(TDataDstAbs* value) override;
  void SetReadOnly(bool value) override;
  bool ControlsFollowHeight() override { return true; }
  QString GetControlText() override { return QString(); }
  void SetControlText(const QString&) override {}
  void SetControlColor(TColor) override {}
  void HookControlEvents() override {}

  // Mode 1 the button alone, 2 the number and the button.
  void ShowNumber(const QString& text, quint8 mode);
  void ArrangeControls();
  void ChangeNumberClick();

  quint8 DisplayMode() const { return FDisplayMode; }
  qint64 CurrentNumber() const { return FCurrentNumber; }
  TPLabel* NumberLabel() const { return FLabel; }
  TPBitBtn* Button() const { return FButton; }
  TPPanel* Panel() const { return FPanel; }
  TStandardFormEdit* NumberDialog() const { return FDialog.get(); }

private:
  void CreateNumberDialog();

  QPointer<TPPanel> FPanel;
  QPointer<TPLabel> FLabel;
  QPointer<TPBitBtn> FButton;
  TJsonValue* FRow = nullptr;
  TJsonValue* FFormatted = nullptr;
  TJsonValue* FNumber = nullptr;
  quint8 FDisplayMode = 0;
  qint64 FCurrentNumber = -1;
  std::unique_ptr<TStandardFormEdit> FDialog;
};
