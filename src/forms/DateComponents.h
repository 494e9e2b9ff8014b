#pragma once
// The field components of date-like values: a date ("yyyy-mm-dd", with " hh:nn:ss" when it has
// a time of day), a month of a year (year x 100 + month, "0" for none), a date-time written by
// the field's format kind, and a date range kept as its period object. A date follows every
// completed date at once; the others write back when the field is left.

#include <QtCore/QPointer>
#include <functional>
#include <memory>

#include "forms/EditComponentAbs.h"
#include "forms/FieldControls.h"
#include "foundation/JsonBuilders.h"
#include "ui/DateEdits.h"

// Components that have no control for a previous-value kind keep showing only their value.
template <class TBase>
class TSingleControlComponent : public TBase {
public:
  using TBase::TBase;
  void SetShowPreviousValue(TShowPreviousValue mode) override {
    if (mode == TShowPreviousValue::spNone) TBase::SetShowPreviousValue(mode);
  }
};

class TDateEditComponent : public TEditComponentAbs {
public:
  using TEditComponentAbs::TEditComponentAbs;
  ~TDateEditComponent() override;

  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  bool ControlsFollowHeight() override { return false; }
  IPopupEventSource* GetPopupEventSource() override;
  bool CanFocus() override;
  void DoEnter() override;
  void DoExit() override;
  void SetReadOnly(bool value) override;
  // The previous value has its own edit; a correction display has none.
  void SetShowPreviousValue(TShowPreviousValue mode) override;

  TPDateEdit* Edit() const { return FEdit; }
  TPDateEdit* PreviousEdit() const { return FPreviousEdit; }

private:
  QPointer<TGradientDecorator> FDecorator, FPreviousDecorator;
  QPointer<TPDateEdit> FEdit, FPreviousEdit;
};

class TMonthYearComponent : public TSingleControlComponent<TEditComponentAbs> {
public:
  using TSingleControlComponent::TSingleControlComponent;
  ~TMonthYearComponent() override;

  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  bool ControlsFollowHeight() override { return false; }
  IPopupEventSource* GetPopupEventSource() override;
  void DoEnter() override;
  void DoExit() override;
  void SetReadOnly(bool value) override;

  TPMonthYearEdit* Edit() const { return FEdit; }

private:
  QPointer<TGradientDecorator> FDecorator;
  QPointer<TPMonthYearEdit> FEdit;
};

// Format kinds from the definition: 0 full date-time, 1 without seconds, 2 with seconds, 3
// "hh:nn", 4 "hh:nn:ss".
class TDateTimeEditComponent : public TEditComponentAbs {
public:
  using TEditComponentAbs::TEditComponentAbs;
  ~TDateTimeEditComponent() override;

  QWidget* CreateControl(int kind) override;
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
  void SetVisible(bool value) override;
  void SetForcedMode(quint8 mode) override;
  void SetShowPreviousValue(TShowPreviousValue mode) override;

  // The value text: empty for no value, else in the format of the kind.
  QString FormatValueText() const;
  void SetFormatKind(quint8 kind);
  quint8 FormatKind() const { return FKind; }
  TPDateTimeEdit* Edit() const { return FEdit; }
  TPDateTimeEdit* PreviousEdit() const { return FPreviousEdit; }

private:
  // The value a text of the field stands for.
  double ReadValueText(const QString& text) const;
  void UpdateFontColor();

  QPointer<TGradientDecorator> FDecorator, FPreviousDecorator;
  QPointer<TPDateTimeEdit> FEdit, FPreviousEdit;
  quint8 FKind = 1;
};

// The date-period panel of the filters as the date-range field uses it; its child controls are
// the inputs a read-only field disables.
class IDateRangePanel {
public:
  virtual ~IDateRangePanel() = default;
  // The panel's widget; nullptr once it is gone.
  virtual QWidget* Control() = 0;
  virtual qint64 GetDuration() = 0;
  virtual double GetFirstDate() = 0;
  virtual double GetSecondDate() = 0;
  // 0 actual ... 6 between.
  virtual int GetPeriodType() = 0;
  // 0 day ... 4 year.
  virtual int GetTimeGrain() = 0;
  // 1, 2 or 3.
  virtual int GetWorkMode() = 0;
  virtual void SetWorkMode(int mode) = 0;
  virtual void SetPeriod(int timeGrain, int periodType, double firstDate, double secondDate,
                         qint64 count) = 0;
  // Told when the user changed the period.
  std::function<void()> OnChange;
};

// Makes the panel; installed at start-up by the library that has it. Until then the date-range
// field has no control.
class IDateRangePanels {
public:
  virtual ~IDateRangePanels() = default;
  virtual std::unique_ptr<IDateRangePanel> CreatePanel() { return nullptr; }
};

class TDateEditRangeComponent : public TSingleControlComponent<TEditComponentAbs> {
public:
  using TSingleControlComponent::TSingleControlComponent;
  ~TDateEditRangeComponent() override;

  QWidget* CreateControl(int kind) override;
  // The period object: "duration", "first_date", "second_date" and the three constant ids.
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  void DoExit() override;
  void SetReadOnly(bool value) override;
  int GetMinWidth() override;

  IDateRangePanel* Panel() const { return FPanel.get(); }

private:
  std::unique_ptr<IDateRangePanel> FPanel;
  TJsonDataBuilder FBuilder;
};
