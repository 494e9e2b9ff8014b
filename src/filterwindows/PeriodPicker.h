#pragma once
// The period picker of a date column filter: four ways to give a period side by side (a named
// period, a calendar month, previous/current/next periods of a grain, two dates), each on a
// panel with a radio in its title strip, and an "active" box with the column's caption. Any of
// them ends in a start and an end date (both included, 0 open) that the column filter compares
// with its values.

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>

#include "filters/DatePeriods.h"
#include "platformwidgets/PStdControls.h"
#include "ui/DateEdits.h"

class TEditDateFilter;

// A radio of its own: a click toggles it, except while the picker's drop-down is being shown.
class TRadioNoGroup : public TPRadioButton {
public:
  explicit TRadioNoGroup(TPComponent* owner = nullptr);
  std::function<bool()> IsShowing;
  std::function<void()> OnClick;
};

// The object of a named period's list item.
class TDefinedItem {
public:
  explicit TDefinedItem(TPredefinedFilter value = TPredefinedFilter::pfUserFilter) : Value(value) {}
  TPredefinedFilter Value;
};

// A panel with a title strip (radio and title) and a client area with a small caption.
class TPeriodPanel : public TPObject {
public:
  // 1 quick, 2 month, 3 user-defined, 4 manual.
  TPeriodPanel(QWidget* parent, quint8 kind, const QString& title, const QString& caption);
  ~TPeriodPanel() override;
  virtual void Select();
  virtual void Deselect();
  quint8 Kind() const { return FKind; }
  QWidget* Panel() const { return FPanel; }
  TRadioNoGroup* Radio() const { return FRadio; }
  QLabel* Title() const { return FTitle; }
  QWidget* Client() const { return FClient; }
  // The controls whose text follows the look.
  QList<QPointer<QWidget>> Controls;
  bool IsSelected() const { return FSelected; }

private:
  void Look(bool selected);
  quint8 FKind;
  QString FFullTitle;
  bool FSelected = false;
  QPointer<QWidget> FPanel, FClient;
  QPointer<TRadioNoGroup> FRadio;
  QPointer<QLabel> FTitle, FCaption;
};

class TDefinedPeriod : public TPeriodPanel {
public:
  explicit TDefinedPeriod(QWidget* parent);
  QPointer<TPComboBox> List;
};

class TClosedPeriod : public TPeriodPanel {
public:
  explicit TClosedPeriod(QWidget* parent);
  QPointer<TPMonthYearEdit> Month;
};

class TManualPeriod : public TPeriodPanel {
public:
  explicit TManualPeriod(QWidget* parent);
  QPointer<TPDateEdit> From, To;
};

class TCustomPeriod : public TPeriodPanel {
public:
  explicit TCustomPeriod(QWidget* parent);
  QPointer<TPComboBox> Grains;
  QPointer<TPSpinEdit> Previous, Next;
  QPointer<TPCheckBox> Current;
};

// The list index of the named period with that server constant id; 0 when there is none.
int QuickIndexOfConstant(qint64 id);
// The server constant id of the list index; 0 for none.
qint64 QuickConstantOfIndex(int index);

class TEditDateFilter : public TPObject {
public:
  TEditDateFilter(QWidget* parent, int index, const QString& caption);
  ~TEditDateFilter() override;

  void SetDateFrom(double date);
  void SetDateTo(double date);
  void SetMode(quint8 mode);
  quint8 Mode() const { return FMode; }
  void RefreshMode();
  void PanelClicked(quint8 kind);
  void TakeSnapshot();
  bool HasChanged() const;
  void RestoreSnapshot();
  bool Validate();
  void Reset();
  bool IsActive() const;
  void SetActive(bool active);

  // The state as the browse settings keep it, and back.
  struct TState {
    quint8 Mode = 0;
    bool Active = false;
    int QuickIndex = -1;
    int MonthValue = 0;
    double DateFrom = 0, DateTo = 0;
    int GrainIndex = -1;
    int Previous = 0;
    bool Current = true;
    int Next = 0;
    bool operator==(const TState&) const = default;
  };
  TState GetState() const;
  // Puts every item back without running the panels' handlers, then the mode's.
  void SetState(const TState& state);

  TTimeGrain Grain = TTimeGrain::tgDay;
  TFilterPeriodType PeriodType = TFilterPeriodType::ptRange;
  double DateFrom = 0, DateTo = 0;
  int Count = 1;
  int TotalWidth = 0;
  int Index = 0;
  std::unique_ptr<TDateTimeConditionResolverUpgrade> Resolver;
  QStringList Panels;
  // Whether the drop-down that shows the picker is being shown.
  std::function<bool()> IsShowing;
  // After the active box was clicked.
  std::function<void()> OnActiveClick;

  QWidget* OuterPanel() const { return FOuter; }
  TPCheckBox* ActiveBox() const { return FActive; }
  TDefinedPeriod* QuickPanel() const { return FQuick.get(); }
  TClosedPeriod* MonthPanel() const { return FMonth.get(); }
  TManualPeriod* ManualPanel() const { return FManual.get(); }
  TCustomPeriod* CustomPanel() const { return FCustom.get(); }

private:
  TPeriodPanel* PanelOf(quint8 kind) const;
  void Compute(TTimeGrain grain, TFilterPeriodType type, int count, double first, double& start,
               double& end);
  void WriteDates(double start, double end);
  void QuickChanged();
  void MonthChanged();
  void CustomChanged();
  void ManualChanged();

  quint8 FMode = 0;
  bool FInHandler = false;
  TState FSnapshot;
  QPointer<QWidget> FOuter, FStrip, FClient;
  QPointer<TPCheckBox> FActive;
  std::unique_ptr<TDefinedPeriod> FQuick;
  std::unique_ptr<TClosedPeriod> FMonth;
  std::unique_ptr<TManualPeriod> FManual;
  std::unique_ptr<TCustomPeriod> FCustom;
};
