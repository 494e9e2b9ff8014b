#pragma once
// The field components of numbers: decimal values over the decimal edit, 64-bit integers over
// the integer edit. Every previous-value mode keeps its edits editable; a forced value (one the
// user typed in place of the computed one) shows in red.

#include <QtCore/QPointer>

#include "forms/EditComponentAbs.h"
#include "forms/FieldControls.h"

class TNumberEditComponentAbs : public TEditComponentAbs {
public:
  using TEditComponentAbs::TEditComponentAbs;
  ~TNumberEditComponentAbs() override;

  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void AfterValueChanged() override;
  // The editor is transparent over its decorator, whose look stands for the colour.
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  IKeyEventSource* GetKeyEventSource() override;
  IPopupEventSource* GetPopupEventSource() override;
  bool ControlsFollowHeight() override { return false; }
  bool CanFocus() override;
  void DoEnter() override;
  void DoExit() override;
  void SetReadOnly(bool value) override;
  void SetForcedMode(quint8 mode) override;

  TSimpleEditDst* Edit() const { return FEdit; }
  TSimpleEditDst* PreviousEdit() const { return FPreviousEdit; }
  TSimpleEditDst* AfterEdit() const { return FAfterEdit; }

protected:
  virtual TSimpleEditDst* CreateNumberEdit() = 0;
  // The edit's number in the value's text form.
  virtual QString EditText(TSimpleEditDst* edit) = 0;
  // Shows the text's number in the edit.
  virtual void ShowText(TSimpleEditDst* edit, const QString& text) = 0;
  bool HasForcedValues() const { return ForcedValuesSwitch() == 1; }
  void UpdateFontColor();

private:
  QPointer<TGradientDecorator> FMainDecorator, FPreviousDecorator, FAfterDecorator;
  QPointer<TSimpleEditDst> FEdit, FPreviousEdit, FAfterEdit;
};

class TNumberEditComponent : public TNumberEditComponentAbs {
public:
  using TNumberEditComponentAbs::TNumberEditComponentAbs;
  void SetReadOnly(bool value) override;
  bool MustRefreshText() override;

protected:
  TSimpleEditDst* CreateNumberEdit() override;
  QString EditText(TSimpleEditDst* edit) override;
  void ShowText(TSimpleEditDst* edit, const QString& text) override;
};

struct TIntLimits {
  bool hasMinimum = false;
  bool hasMaximum = false;
  qint64 minimum = 0;
  qint64 maximum = 0;
};

class TIntNumberEditComponent : public TNumberEditComponentAbs {
public:
  explicit TIntNumberEditComponent(TDataDefinition* definition = nullptr, TIntLimits limits = {});
  // The definition's own limits.
  static TIntNumberEditComponent* CreateForDefinitionEx(TDataDefinition* definition,
                                                        TIntLimits limits);

protected:
  TSimpleEditDst* CreateNumberEdit() override;
  QString EditText(TSimpleEditDst* edit) override;
  void ShowText(TSimpleEditDst* edit, const QString& text) override;

private:
  TIntLimits FLimits;
};
