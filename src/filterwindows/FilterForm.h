#pragma once
// The window in which the user fills in a view's conditions before its rows are read
// ("Ustawienia filtru") and, for reports, chooses grouping, sums and pivot columns ("Ustawienia
// raportu"). It lays out the values the data resolver made (for reports in a generated layout of
// one row per condition: the value, "Grupuj", "Wstaw wiersze z sumami" and the pivot box), keeps
// the order of grouping, counts the rows before it confirms, and saves and loads named settings.
// The conditions themselves are the filter resolver's work.

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <memory>
#include <vector>

#include "forms/FormEdit.h"
#include "forms/SelectEdits.h"

class TCheckBoxDst;
class TColumnsLayoutData;
class TConditionData;
class TDataDefinition;
class TDataDefinitionList;
class TEditComponentAbs;
class TFilterFormEdit;
class TFilterResolver;
class TPConfirmButton;
class TPCancelButton;
class TPListBox;
class TSysFormEditDst;

// The select of saved settings: a chosen row fills the form with its saved values.
class TSelectEditDstOutside : public TSelectEditDst {
public:
  TSelectEditDstOutside(TDataDefinition* definition, TFilterFormEdit* form,
                        TFilterResolver* resolver);
  // A saved setting was chosen: its "filters" (and, with pivot settings, its grain and order of
  // grouping) go into the form's values.
  void SetChosenRow(TJsonValue* row);

protected:
  void SetSelectedRow(TTableRowDstAbs* row) override;

private:
  TFilterFormEdit* FForm;
  TFilterResolver* FResolver;
};

class TFilterFormEdit : public TBasicFormEdit {
public:
  static constexpr int CountLimit = 20000;
  static constexpr qint64 SaveSettingsFormId = 43;

  TFilterFormEdit(TPComponent* owner, TFilterResolver* resolver);
  ~TFilterFormEdit() override;
  void AfterConstruction() override;

  // Builds the layout and fills the controls; once, before the window is shown.
  virtual void Prepare();
  // An AND of the equality conditions of the buffer's shown values; the caller owns it.
  virtual std::unique_ptr<TModelConditionAbs> BuildCondition();

  void FillButtonBar(TControlsLayout& layout) override;
  bool DispatchKey(Word& key, TShiftState shift) override;
  void ApplyThemeOverride(TFormEditThemeOverride* theme) override;
  QString ModalKind() const override { return QStringLiteral("TFilterFormEdit"); }

  void ConfirmClick();
  void SaveSettingsClick();
  // Form 43 asks the name, description and "one user only" of the settings; false when it was
  // not confirmed or does not exist.
  bool AskSaveSettings(QString& name, QString& description, bool& oneUserOnly, QString& userText);
  // The grouping list follows the checked "_grb_" boxes; with applySaved the resolver's order
  // of grouping sorts it.
  void RebuildGroupingOrder(bool applySaved);
  void GroupingFlagChanged();
  void PlaceTopPanelControls();
  // The check box of the first laid-out companion whose name has the prefix.
  TCheckBoxDst* FirstBoxOf(const QString& prefix) const;
  // {"<field>":"<position>",…} of the grouping list; empty without report settings or groups.
  QString OrderOfGroupingText() const;
  // Moves a grouping item, as a drop in the list does.
  void MoveGroupingItem(int from, int to);

  // The caller's values and the condition definitions they were made of (not owned).
  QList<TConditionData*> Definitions;

  bool HasReportSettings() const { return FReportSettings; }
  bool CanSaveSettings() const { return FCanSave; }
  bool HasPivotSettings() const { return FPivot; }
  bool HasPivotDateColumn() const { return FPivotDate; }
  TFilterResolver* Resolver() const { return FResolver; }
  int ExtraWidth() const { return FExtraWidth; }
  QWidget* TopPanel() const { return FTopPanel; }
  QWidget* GroupingPanel() const { return FGroupingPanel; }
  TPListBox* GroupingList() const { return FGroupingList; }
  TSelectEditDstOutside* SavedSettingsSelect() const { return FSavedSettings; }
  TSelectConstList* GrainSelect() const { return FGrainSelect; }
  TPLabel* GroupLabel() const { return FGroupLabel; }
  TPLabel* SumsLabel() const { return FSumsLabel; }
  TPLabel* PivotLabel() const { return FPivotLabel; }
  TPConfirmButton* ConfirmButton() const { return FConfirm; }
  TPCancelButton* CancelButton() const { return FCancel; }
  TPConfirmButton* SaveButton() const { return FSave; }
  TSysFormEditDst* GeneratedForm() const { return FForm.get(); }
  // The field names in the grouping list's order.
  QStringList GroupingNames() const;

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Resizing();
  void BuildLayout();
  void BuildConditionLayoutRows();
  void AddSelect(TSelectEditDst* select, std::unique_ptr<TDataDefinition> definition);
  // The count of rows the conditions in the buffer would fetch; -1 when not known.
  int CountRows();
  // The resolver's time grain is the one the grain select shows now.
  void TakeGrain();
  TEditComponentAbs* ComponentOf(const QString& name) const;
  int GroupingPosition(TEditComponentAbs* component) const;

  TFilterResolver* FResolver;
  bool FReportSettings = false;
  bool FCanSave = false;
  bool FPivot = false;
  bool FPivotDate = false;
  int FExtraWidth = 0;
  std::unique_ptr<TLayoutEdit> FLayout;
  std::unique_ptr<TSysFormEditDst> FForm;
  // The definitions of the shown values, for a buffer that came without.
  std::unique_ptr<TDataDefinitionList> FDefinitionList;
  QPointer<TPConfirmButton> FConfirm, FSave;
  QPointer<TPCancelButton> FCancel;
  QPointer<TPPanel> FTopPanel, FGroupingPanel, FGroupingCaption, FLayoutHost;
  QPointer<TPListBox> FGroupingList;
  QPointer<TPLabel> FGroupLabel, FSumsLabel, FPivotLabel;
  TSelectEditDstOutside* FSavedSettings = nullptr;
  TSelectConstList* FGrainSelect = nullptr;
  TSelectConstList* FPivotValueSelect = nullptr;
  QList<TSelectEditDst*> FSelects;
  // The selects' definitions and values, and the placeables that own the selects.
  std::vector<std::unique_ptr<TDataDefinition>> FSelectDefinitions;
  std::vector<std::unique_ptr<TDataDstAbs>> FSelectValues;
  std::vector<std::unique_ptr<IPlaceable>> FSelectPlaceables;
  // Grouping positions given by a saved order, by component.
  QHash<TEditComponentAbs*, int> FGroupingPositions;
  QPoint FDragStart;
  int FLaidOutComponents = 0;
};
