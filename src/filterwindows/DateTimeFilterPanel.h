#pragma once
// The date-period panel of a date-range field: a list of named periods, "od" and "do" showing
// the period's dates, a month picker for "Wybrany miesiąc" and "Więcej..." opening the advanced
// period dialog. A named period is computed from today at every refresh; a period the user
// gave (dates typed, a month chosen, the dialog confirmed) is kept as the panel's own values.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <map>
#include <memory>

#include "filters/DatePeriods.h"
#include "forms/DateComponents.h"
#include "forms/ToolDialog.h"
#include "platformwidgets/PStdControls.h"
#include "ui/DateEdits.h"
#include "ui/Panels.h"

// The list of named periods; it keeps its texts and values itself.
class TPredefinedFilterComboBox : public TPComboBox {
public:
  explicit TPredefinedFilterComboBox(TPComponent* owner = nullptr);
  void AddItem(TPredefinedFilter value, const QString& text);
  // The selected item's value; the user's own filter when nothing is selected.
  TPredefinedFilter GetSelected() const;
  // Selects the first item of that value; false when there is none.
  bool SelectValue(TPredefinedFilter value);
  void SetIndex(int index);
  // "Filtr użytkownika: " + text on the first user-filter item (appended when there is none),
  // which is selected.
  void SetUserText(const QString& text);
  void Clear();
  int ItemCount() const { return static_cast<int>(FValues.size()); }
  TPredefinedFilter ValueAt(int index) const { return FValues.at(index); }
  QString TextAt(int index) const { return FTexts.at(index); }
  // After the user or the program changed the selection.
  std::function<void()> OnChange;

private:
  void Selected(int index);
  QStringList FTexts;
  QList<TPredefinedFilter> FValues;
  bool FFilling = false;
};

// A list of time grains with their values.
class TConditionComboBox : public TPComboBox {
public:
  explicit TConditionComboBox(TPComponent* owner = nullptr);
  void FillGrains(bool plural);
  TTimeGrain GetSelected() const;
  void SelectValue(TTimeGrain grain);

private:
  QList<TTimeGrain> FValues;
};

class TConditionRadioButton : public TPRadioButton {
public:
  using TPRadioButton::TPRadioButton;
  TFilterPeriodType PeriodType = TFilterPeriodType::ptActual;
};

// A whole-number edit of a period's count.
class TConditionValueEdit : public TPSpinEdit {
public:
  explicit TConditionValueEdit(TPComponent* owner = nullptr);
};

class TConditionDateEdit : public TPDateEdit {
public:
  using TPDateEdit::TPDateEdit;
};

// One row per period type: a radio and the row's controls, enabled only in the checked row.
class TDateTimeAdvancedFilterPanel : public TPanelDst {
public:
  explicit TDateTimeAdvancedFilterPanel(TPComponent* owner = nullptr);
  void AfterConstruction() override;

  TFilterPeriodType GetPeriodType() const;
  TTimeGrain GetTimeGrain() const;
  int GetDuration() const;
  double GetFirstDate() const;
  // The range's "do" date + 1 day.
  double GetSecondDate() const;
  void SetPeriodType(TFilterPeriodType type);
  void SetTimeGrain(TTimeGrain grain);
  void SetDuration(int count);
  void SetFirstDate(double date);
  // Sets the "do" date itself.
  void SetSecondDate(double date);

  struct TRow {
    QPointer<TConditionRadioButton> Radio;
    QPointer<TConditionComboBox> Grains;
    QPointer<TConditionValueEdit> Count;
    QPointer<TConditionDateEdit> Date, SecondDate;
    QList<QPointer<QWidget>> Controls;
  };
  const TRow& Row(TFilterPeriodType type) const { return FRows.at(type); }

private:
  void Check(TFilterPeriodType type);
  std::map<TFilterPeriodType, TRow> FRows;
};

class TDateTimeAdvancedFilterForm : public TToolDialog {
public:
  explicit TDateTimeAdvancedFilterForm(TPComponent* owner = nullptr);
  void AfterConstruction() override;
  TDateTimeAdvancedFilterPanel* Panel() const { return FPanel; }
  QString GetDescription() const;

private:
  QPointer<TDateTimeAdvancedFilterPanel> FPanel;
};

class TDateTimeFilterPanel : public TPanelDst {
public:
  explicit TDateTimeFilterPanel(TPComponent* owner = nullptr);
  ~TDateTimeFilterPanel() override;
  void AfterConstruction() override;

  bool IsCustomPeriod() const;
  TTimeGrain GetTimeGrain() const;
  TFilterPeriodType GetPeriodType() const;
  int GetDuration() const;
  double GetFirstDate() const;
  double GetSecondDate() const;
  void SetWorkMode(int mode);
  int GetWorkMode() const { return WorkMode; }
  void SetPeriod(TTimeGrain grain, TFilterPeriodType type, int count, double firstDate,
                 double secondDate);
  // Made on first use, owned by the panel.
  TDateTimeAdvancedFilterForm* GetAdvancedForm();
  // "Więcej...": the dialog edits the panel's period; false when it was not confirmed.
  bool ShowAdvanced();
  // The shown dates follow the period.
  void Refresh();

  TPredefinedFilterComboBox* PeriodList() const { return FPeriodList; }
  TConditionDateEdit* FromEdit() const { return FFromEdit; }
  TConditionDateEdit* ToEdit() const { return FToEdit; }
  TPMonthYearEdit* MonthEdit() const { return FMonthEdit; }
  TPButton* MoreButton() const { return FMoreButton; }
  // The day periods are counted from; 0 is the clock's today.
  void SetToday(double today) { FResolver->Today = today; }

  bool MonthMode = false;
  bool Updating = false;
  bool ApplyNow = false;
  int WorkMode = 0;
  // Told when the user changed the period.
  std::function<void()> OnChange;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  TDatePeriod OwnPeriod() const;
  TDatePeriod ShownPeriod() const;
  void ListChanged();
  void MonthChanged();
  // A date typed (left: the field left) in "od" (from) or "do".
  void LeaveEdit(bool from, bool left);
  void LayOut();
  void Changed();

  TTimeGrain FGrain = TTimeGrain::tgDay;
  TFilterPeriodType FPeriodType = TFilterPeriodType::ptRange;
  double FFirstDate = 0, FSecondDate = 0;
  int FCount = 1;
  std::unique_ptr<TDateTimeAdvancedFilterForm> FAdvancedForm;
  QPointer<TPredefinedFilterComboBox> FPeriodList;
  QPointer<TPButton> FMoreButton;
  QPointer<TConditionDateEdit> FFromEdit, FToEdit;
  QPointer<TPLabel> FFromLabel, FToLabel;
  QPointer<TPMonthYearEdit> FMonthEdit;
  std::unique_ptr<TDateTimeConditionResolver> FResolver;
};

// The date-range field's panel: the field frees the widget, so the panel is reached through a
// guarded pointer and answers "nothing" once it is gone.
class TDateRangePanel : public IDateRangePanel {
public:
  TDateRangePanel();
  QWidget* Control() override { return FPanel; }
  qint64 GetDuration() override;
  double GetFirstDate() override;
  double GetSecondDate() override;
  int GetPeriodType() override;
  int GetTimeGrain() override;
  int GetWorkMode() override;
  void SetWorkMode(int mode) override;
  void SetPeriod(int timeGrain, int periodType, double firstDate, double secondDate,
                 qint64 count) override;
  TDateTimeFilterPanel* Panel() const { return FPanel; }

private:
  QPointer<TDateTimeFilterPanel> FPanel;
};

class TDateRangePanels : public IDateRangePanels {
public:
  std::unique_ptr<IDateRangePanel> CreatePanel() override;
};
