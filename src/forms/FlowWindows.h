#pragma once
// The planners' windows: every worker's day by task prototypes, one worker's month with the
// leave figures, a month of attendance symbols, and the small window that writes one symbol
// over a range of dates. Each saves what was typed before it loads another day, month, worker
// or worker type; outside the worker-type company each is read-only.

#include <QtCore/QPointer>
#include <functional>
#include <memory>

#include "forms/ActionButtons.h"
#include "forms/FormEdit.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/DateEdits.h"
#include "ui/Panels.h"
#include "views/FlowPanels.h"

class IPlaceable;
class TDataDefinition;
class TDataEditManager;
class TLayoutEdit;
class TSelectEditDst;
class TSysFormEditDst;
class TFlowRangeDataEdit;
class TChildGridListener;
class TDataValueChangeListenerAbs;
class QLineEdit;

// A label on a window's title bar: its font size, weight and colour, placed at left, top.
TPLabel* TitleBarLabel(QWidget* parent, int points, bool bold, TColor color, int left, int top,
                       const QString& text);

// "Edycja symboli od-do": a worker's attendance symbol over a range of dates.
class TFlowRangeDataEdit : public TDataStandardFormEdit {
public:
  explicit TFlowRangeDataEdit(TPComponent* owner = nullptr);
  ~TFlowRangeDataEdit() override;
  void AfterConstruction() override;
  virtual void BuildRangeForm();
  // Validates; confirmed, the range is sent and a refusal keeps the window open.
  void ConfirmRange();
  void SetDate(double date);
  void SetWorkerId(qint64 workerId);
  bool CommitRange();
  QString ModalKind() const override { return QStringLiteral("TFlowRangeDataEdit"); }

  // False: the worker is the window's own and cannot be changed.
  bool WorkerEditable = true;
  TCommitRangeValuesCommand RangeCommand;

private:
  std::unique_ptr<TDataValueChangeListenerAbs> FStartListener, FEndListener;
};

// The worker's leave: its yearly measure, what is used and what is left.
class TWorkerInfoPanel : public TPPanel {
public:
  explicit TWorkerInfoPanel(TPComponent* owner = nullptr);
  ~TWorkerInfoPanel() override;
  void BuildLayout();
  void SetWorkerId(qint64 workerId) { FAbsence.WorkerId = workerId; }
  void SetDate(double date) { FAbsence.Date = date; }
  // A failed answer clears the figures, so that none of another worker or year stands; it is
  // not reported.
  void LoadAbsenceData();
  void SetLeaveUsed(int used);
  // The year's leave as the server counted it, with the month's days of leave now shown in
  // place of those it was loaded with.
  void SetMonthLeave(int loaded, int shown);
  TDataEditManager* GetBuffer() const { return FBuffer.get(); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildForm();
  qint64 Figure(const char* name);
  void SetFigure(const char* name, qint64 value);
  // Outlives the buffer and the layout that follow it.
  std::unique_ptr<TSysFormEditDst> FForm;
  std::unique_ptr<TDataDefinitionList> FDefinitions;
  std::unique_ptr<TDataEditManager> FBuffer;
  std::unique_ptr<TLayoutEdit> FLayout;
  TGetWorkerAbsenceDataCommand FAbsence;
  // The year's leave used, as the server last answered.
  qint64 FYearUsed = 0;
};

// "Pracownicy": all, manual or office workers (0, 1, 2). The box writes the choice into its value
// "worker_type_select", on which the window listens.
class TWorkerTypeChoice : public TPPanel {
public:
  explicit TWorkerTypeChoice(TPComponent* owner = nullptr);
  ~TWorkerTypeChoice() override;
  quint8 WorkerType() const;
  TPComboBox* Box() const { return FBox; }
  TDataDstAbs* Value() const { return FValue.get(); }
  // Shows the type again without a change reaching the box's handler.
  void Restore(quint8 workerType);

private:
  QPointer<TPComboBox> FBox;
  std::unique_ptr<TDataDstAbs> FValue;
};

// What every planner's window shares: the read-only rule, the confirm that saves and the close
// button, the day or month chooser on the title bar, "Wypełnij Od-do..." with its range window,
// the worker-type choice, Tab in a cell editor, and the save that comes before another load.
class TFlowWindowAbs : public TStandardFormEdit {
public:
  TFlowWindowAbs(TPComponent* owner, bool readOnly);
  ~TFlowWindowAbs() override;
  void AfterConstruction() override;
  bool DispatchKey(Word& key, TShiftState shift) override;
  bool CloseQuery() override;
  virtual void PrepareRangeWindow(TFlowRangeDataEdit* window) { (void)window; }
  virtual void FillRange() {}
  // The grid whose cell editor Tab leaves for the next cell; nil when there is none.
  virtual TFlowGridEditorDst* EditingGrid() = 0;
  // The panel saves; only a success closes the window.
  void SaveAndClose();
  TFlowRangeDataEdit* GetRangeWindow();
  bool IsFlowReadOnly() const { return FReadOnly; }
  TPMultiActionButton* FillRangeButton() const { return FFillRange; }
  TWorkerTypeChoice* WorkerTypeChoice() const { return FWorkerType; }

  // Read-only when asked or outside the worker-type company.
  static bool ReadOnlyRule(bool asked);
  // The signed-in user's planning group.
  static qint64 PlanningGroup();

protected:
  void resizeEvent(QResizeEvent* event) override;
  // Saves the window's edits; true when nothing needed saving or the server took them.
  virtual bool SaveEdits() = 0;
  virtual void WorkerTypeChanged() {}
  void AddFillRangeButton();
  // "Pracownicy" in the button bar, the listener on its value: the worker type it starts with.
  quint8 AddWorkerTypeChoice(std::unique_ptr<TDataValueChangeListenerAbs> listener);
  // The editor framed at the right of the title bar.
  void PutChooserOnTitleBar(QLineEdit* editor, int width);
  // "Miesiąc" on the title bar, set to the month of the date.
  TPMonthYearEdit* AddMonthChooser(double date);
  // Puts the month of the date back into the month chooser.
  static void ShowMonth(TPMonthYearEdit* edit, double date);
  // Pending edits are saved before another load; false (the edits kept) when the save failed.
  static bool SavedBeforeLoad(bool hasData, const std::function<bool()>& save);
  // The definition did not come: the window stays empty and read-only.
  virtual void LoadFailed();

  bool FReadOnly;
  QPointer<TGradientDecorator> FChooserFrame;

private:
  std::unique_ptr<TFlowRangeDataEdit> FRangeWindow;
  QPointer<TPMultiActionButton> FFillRange;
  QPointer<TWorkerTypeChoice> FWorkerType;
  std::unique_ptr<TDataValueChangeListenerAbs> FWorkerTypeListener;
};

// What the day window, the worker's month and the budget sheet share: the title labels, the
// sum panel and the points box.
class TTaskFlowEditAbs : public TFlowWindowAbs {
public:
  TTaskFlowEditAbs(TPComponent* owner, bool readOnly, quint8 flowKind);
  ~TTaskFlowEditAbs() override;
  void AfterConstruction() override;

  virtual TFlowGridDataEditorAbs* GetDataEditor() = 0;
  virtual int GetTitleRightWidth() = 0;
  TFlowGridEditorDst* EditingGrid() override;
  void AlignTitleLabels() override;
  void ConfirmFlow() { SaveAndClose(); }
  void SetSelectedCaption(const QString& text);
  quint8 GetFlowKind() const { return FFlowKind; }
  TPLabel* SelectedLabel() const { return FSelectedLabel; }
  TPLabel* SmallLabel() const { return FSmallLabel; }
  TCheckBoxDst* PointsBox() const { return FPointsBox; }
  // Applies the points box: both grids widen their columns for the extension values.
  void ApplyPoints();

protected:
  bool SaveEdits() override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void AddPointsBox();
  // The grid's column shows in the bold title label.
  void ListenToGrid();
  // The window's caption and title, " - tylko do odczytu" after the caption when read-only.
  void SetCaptions(const QString& caption, const QString& small);
  // The content size from the panel, within the screen less 200 × 250.
  void SizeToPanel();
  // The window follows its panel's height once the grid is shown; a window sized otherwise
  // keeps its size.
  virtual bool FollowsPanelSize() const { return true; }
  void LoadFailed() override;

  quint8 FFlowKind;

private:
  bool FFirstActivation = true;
  QPointer<TPLabel> FSelectedLabel, FSmallLabel, FPointsLabel;
  QPointer<TCheckBoxDst> FPointsBox;
  std::unique_ptr<TChildGridListener> FGridListener;
};

// Every worker's day by task prototypes.
class TTaskFlowEdit : public TTaskFlowEditAbs {
public:
  TTaskFlowEdit(TPComponent* owner, bool readOnly, quint8 flowKind);
  ~TTaskFlowEdit() override;
  // Flow kind 1 staff, 2 orders; the window loads the day at once.
  static std::unique_ptr<TTaskFlowEdit> CreateForDay(TPComponent* owner, bool readOnly,
                                                     quint8 flowKind, double date);
  TFlowGridDataEditorAbs* GetDataEditor() override { return FPanel.get(); }
  int GetTitleRightWidth() override;
  void FillRange() override;
  QString ModalKind() const override { return QStringLiteral("TTaskFlowEdit"); }

  // Saves pending edits, then loads the day of the date edit; a failed save keeps the edits and
  // puts the previous date back.
  void DateChanged();
  void WorkerTypeChanged() override;
  TPDateEdit* DateEdit() const { return FDateEdit; }
  TRemoteFlowTaskDataEditor* Panel() const { return FPanel.get(); }

private:
  void Build(double date);
  QPointer<TPDateEdit> FDateEdit;
  std::unique_ptr<TRemoteFlowTaskDataEditor> FPanel;
};

// One worker's month, a line a day, with the worker's leave beside it.
class TMonthWorkerEdit : public TTaskFlowEditAbs {
public:
  TMonthWorkerEdit(TPComponent* owner, bool readOnly, quint8 flowKind);
  ~TMonthWorkerEdit() override;
  // Flow kind 4 staff, 5 orders.
  static std::unique_ptr<TMonthWorkerEdit> CreateForMonth(TPComponent* owner, bool readOnly,
                                                          quint8 flowKind, double date);
  TFlowGridDataEditorAbs* GetDataEditor() override { return FPanel.get(); }
  int GetTitleRightWidth() override;
  void PrepareRangeWindow(TFlowRangeDataEdit* window) override;
  void FillRange() override;
  void AlignTitleLabels() override;
  void AddWorkerInfoPanel();
  QString ModalKind() const override { return QStringLiteral("TMonthWorkerEdit"); }
  // 930 wide with the worker's figures beside the month, whatever the grid's width.
  bool FollowsPanelSize() const override { return false; }

  void MonthChanged();
  // The lookup's worker is loaded (after the pending edits were saved).
  void WorkerChanged();
  // The worker's figures read again for the worker and month shown.
  void RefreshWorkerInfo();
  // The lines showing "U" change the leave used by as many days as they differ from the
  // month's lines as loaded.
  void CountLeave();
  qint64 GetWorkerId();
  TPMonthYearEdit* MonthEdit() const { return FMonthEdit; }
  TWorkerInfoPanel* InfoPanel() const { return FInfo; }
  TMonthWorkerDataEditor* Panel() const { return FPanel.get(); }
  TDataEditManager* WorkerBuffer() const { return FWorkerBuffer.get(); }
  TSelectEditDst* WorkerLookup() const { return FWorkerLookup; }
  QWidget* WorkerHost() const { return FWorkerHost; }
  TPLabel* WorkerLabel() const { return FWorkerLabel; }

private:
  void Build(double date);
  void BuildWorkerLookup(TDataDefinition* definition);
  // The month and the worker's name whole on the title bar.
  void FitTitleBar();
  int WorkerLookupWidth() const;
  int MonthLeaveCount();
  // The month's days of leave when its figures were read.
  int FLoadedLeave = 0;
  QPointer<TPMonthYearEdit> FMonthEdit;
  QPointer<TPLabel> FWorkerLabel;
  QPointer<TPPanel> FWorkerHost;
  QPointer<TWorkerInfoPanel> FInfo;
  std::unique_ptr<TDataDefinitionList> FWorkerDefinitions;
  std::unique_ptr<TDataEditManager> FWorkerBuffer;
  // Freeing the placement frees the lookup.
  std::unique_ptr<IPlaceable> FWorkerPlacement;
  TSelectEditDst* FWorkerLookup = nullptr;
  std::unique_ptr<TDataValueChangeListenerAbs> FWorkerListener;
  std::unique_ptr<TChildGridListener> FLeaveListener;
  std::unique_ptr<TMonthWorkerDataEditor> FPanel;
};

// Every worker's attendance symbols over a month.
class TMonthSymbolsEdit : public TFlowWindowAbs {
public:
  TMonthSymbolsEdit(TPComponent* owner, bool readOnly);
  ~TMonthSymbolsEdit() override;
  static std::unique_ptr<TMonthSymbolsEdit> CreateForMonth(TPComponent* owner, bool readOnly,
                                                           double date);
  void AlignTitleLabels() override;
  TFlowGridEditorDst* EditingGrid() override;
  void ConfirmSymbols() { SaveAndClose(); }
  void FillRange() override;
  void MonthChanged();
  void WorkerTypeChanged() override;
  QString ModalKind() const override { return QStringLiteral("TMonthSymbolsEdit"); }
  TPMonthYearEdit* MonthEdit() const { return FMonthEdit; }
  TMonthSymbolDataEditor* Panel() const { return FPanel.get(); }

protected:
  bool SaveEdits() override;

private:
  void Build(double date);
  QPointer<TPMonthYearEdit> FMonthEdit;
  std::unique_ptr<TMonthSymbolDataEditor> FPanel;
};

// The first day of the month of the date.
double FirstDayOfMonth(double date);
