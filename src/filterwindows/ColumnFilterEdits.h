#pragma once
// The column filter editors of a grid's filter row: a small edit box over the column's filter
// cell that filters by text while the user types, an arrow that opens a drop-down with the
// column type's own condition (yes/no, an amount range, with or without a value, a date
// period) and a cross that switches the filter off. "(...)" in the box stands for a condition
// set in the drop-down.

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "editing/EditComponents.h"
#include "editing/ModelParts.h"
#include "filters/RowSelection.h"
#include "platformwidgets/PControls.h"
#include "platformwidgets/PStdControls.h"
#include "views/GridContracts.h"

class TDataDefinition;
class TJsonValue;
class TSysActionDst;
class TTableRowDstAbs;
class TEditDateFilter;
class TPFilterBaseEdit;

// The edit box; the editor's reference to it is cleared when the grid frees it first.
class TPStrEdit : public TPEdit {
public:
  using TPEdit::TPEdit;
  std::function<void()> OnEnter, OnExit;

protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};

// A borderless drop-down that cannot be moved or resized by the user; losing the activation is
// told to its editor.
class TLockForm : public TPForm {
public:
  explicit TLockForm(TPComponent* owner = nullptr);
  std::function<void()> OnDeactivate;
  // 1 while it is being shown.
  int Tag = 0;

protected:
  void changeEvent(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
};

class TPFilterEdit : public TColumnFilterEditAbs, public IColumnFilterEditor {
public:
  // TColumnFilterEditAbs
  void Init(TPObject* optionManager, TDataDefinition* definition, bool isDate,
            const QString& caption, const QString& key, const QString& dateColumns) override;
  bool IsActive() override { return false; }
  bool Matches(TDataDstAbs*) override { return true; }
  QString GetText() override { return GetDescription(); }
  void Clear() override {}
  void Apply() override {}
  void Display() override {}
  void SetVisible(bool) override {}
  void AttachToGrid(TPObject* grid) override;

  // IColumnFilterEditor
  bool IsEditing() override { return IsFocused(); }
  bool HasFilter() override { return IsActive(); }
  void SetRefreshOnPlace(bool refresh) override { SetStateFlag(refresh); }
  void PlaceAt(int left, int top, int width, int height) override {
    SetBounds(left, top, height, width);
  }
  void SetMaxDropDownHeight(int height) override { MaxDropDownHeight = height; }

  virtual void SetGridControl(QWidget* control) { GridControl = control; }
  virtual void SetBounds(int left, int top, int height, int width);
  virtual void SetStateFlag(bool flag) { RefreshOnPlace = flag; }
  virtual void Setup(const QString& relationField, bool required, const QString& caption,
                     const QString& key, const QString& dateColumns, qint64 lookupOptionId);
  virtual void SetText(const QString& text);
  virtual bool HasDateRange() { return false; }
  virtual bool IsFocused() { return false; }
  virtual QString GetDescription();
  virtual void StoreState() {}
  virtual void ApplyDefault() {}
  virtual void TextChanged();
  virtual void RestoreSelection() {}
  virtual void CollectSelection() {}
  virtual void Changed() {}
  virtual bool IsPlaced() { return false; }

  // The option manager whose model keeps the editor; it hears of changed filters.
  TPObject* Owner = nullptr;
  TDataDefinition* Definition = nullptr;
  bool MultiDate = false;
  bool RefreshOnPlace = false;
  int EditLeft = 0, EditWidth = 0;
  int EditScreenLeft = 0, EditScreenTop = 0;
  QPointer<QWidget> GridControl;
  int MaxDropDownHeight = 0;
  qint64 LookupOptionId = 0;
  QString RelationField;
  bool Required = false;
  QString Key;
  QString DateColumns;
  QString Caption;

protected:
  // The owner marks its filter changed and filters its rows again.
  void OwnerRefresh(bool markChanged);
};

class TPFilterBaseEdit : public TPFilterEdit {
public:
  ~TPFilterBaseEdit() override;
  void AfterConstruction() override;

  void SetGridControl(QWidget* control) override;
  void SetBounds(int left, int top, int height, int width) override;
  // The box is named after its column ("Filtr Nazwa") for screen readers.
  void Setup(const QString& relationField, bool required, const QString& caption,
             const QString& key, const QString& dateColumns, qint64 lookupOptionId) override;
  bool IsActive() override { return HasText() || HasDropDownCondition(); }
  bool IsFocused() override;
  QString GetDescription() override;
  void Clear() override;
  void TextChanged() override;
  void Changed() override;
  bool Matches(TDataDstAbs* value) override;
  bool IsPlaced() override;
  void SetVisible(bool visible) override;

  virtual void DropDown();
  virtual void ClearClick();
  virtual void PositionDropDown() {}
  virtual void KeepDropDownInGrid() {}
  virtual void DropDownDeactivated() {}
  virtual bool CanConfirm() { return true; }
  virtual QString GetDropDownText() { return QString(); }
  virtual bool NotifyOnConfirm() { return true; }
  virtual bool HasText();
  virtual bool HasDropDownCondition() { return false; }
  virtual bool TakesDropDownText() { return false; }

  bool Updating = false;
  TPStrEdit* EditBox() const { return FEdit; }
  QAbstractButton* ArrowImage() const { return FArrow; }
  QAbstractButton* CrossImage() const { return FCross; }
  // nullptr here; the editors with a drop-down make it.
  virtual TLockForm* DropDownForm() { return nullptr; }
  bool Visible() const { return FVisible; }
  // The box's text without firing its change.
  void SetBoxText(const QString& text);
  // The colour the box shows now (active, inactive or focused).
  QColor BoxColor() const;
  // The box's hint, which the typed editors' Apply writes.
  QString Hint;

  static const QString DropDownMarker;

protected:
  void PaintBox(const QColor& color);
  void RepaintGrid();
  QPointer<TPStrEdit> FEdit;
  QPointer<QToolButton> FArrow, FCross;
  bool FVisible = false;
  bool FInTextChange = false;
};

class TPFilterFormEdit : public TPFilterBaseEdit {
public:
  ~TPFilterFormEdit() override;
  void AfterConstruction() override;
  TLockForm* DropDownForm() override { return FForm.get(); }
  void Apply() override;
  void Display() override { UpdateText(); }
  // The base description followed by the hint on one line.
  QString GetDescription() override;
  void PositionDropDown() override;
  void KeepDropDownInGrid() override;
  void DropDownDeactivated() override;

  virtual void ButtonPanelResized() { LayoutButtons(); }
  virtual void ConfirmClick();
  virtual void CancelClick();
  virtual void LayoutButtons();
  virtual void UpdateText();

  QWidget* ClientPanel() const { return FClient; }
  QWidget* ButtonPanel() const { return FButtons; }
  QAbstractButton* ConfirmButton() const { return FConfirm; }
  QAbstractButton* CancelButton() const { return FCancelButton; }
  // The screen the drop-down keeps inside; the box's screen by default.
  std::function<QRect()> ScreenArea;

protected:
  void HideDropDown(int result);
  std::unique_ptr<TLockForm> FForm;
  QPointer<QWidget> FClient, FButtons;
  QPointer<QToolButton> FConfirm, FCancelButton;
};

class TPFilterBoolean : public TPFilterFormEdit {
public:
  void AfterConstruction() override;
  TKind Kind() override { return fkBoolean; }
  void Clear() override;
  bool HasDropDownCondition() override;
  void CollectSelection() override { Apply(); }
  void Apply() override;
  void DropDown() override;
  void CancelClick() override;
  void StoreState() override;
  void PositionDropDown() override;
  bool Matches(TDataDstAbs* value) override;
  void SetYesNo(bool yes, bool no) override;
  bool HasValue() override { return HasDropDownCondition(); }
  bool GetYesValue() override;
  bool GetNoValue() override;
  virtual void CheckBoxClick(QAbstractButton* box);

  TPCheckBox* AllBox() const { return FAll; }
  TPCheckBox* YesBox() const { return FYes; }
  TPCheckBox* NoBox() const { return FNo; }

private:
  QPointer<TPCheckBox> FAll, FYes, FNo;
  bool FKeptYes = false, FKeptNo = false;
};

// An amount with its caption above it.
class TCurrencyEdit : public TPObject {
public:
  TCurrencyEdit(QWidget* parent, const QString& caption, int left, int top);
  ~TCurrencyEdit() override;
  QLineEdit* Edit() const { return FEdit; }
  double Value() const;
  void SetValue(double value);
  bool IsEmpty() const;
  // False for a text that reads as no amount ("abc", "-", "1.234,50"), which Value takes as 0.
  bool IsReadable() const;
  std::function<void()> OnEnter;

private:
  QPointer<QLineEdit> FEdit;
  QPointer<QLabel> FLabel;
};

class TPFilterCurrency : public TPFilterFormEdit {
public:
  ~TPFilterCurrency() override;
  void AfterConstruction() override;
  TKind Kind() override { return fkAmount; }
  void Clear() override;
  bool HasDropDownCondition() override;
  void CollectSelection() override { Apply(); }
  // An amount that does not read is refused at its edit, not taken as none.
  bool CanConfirm() override;
  void Apply() override;
  void DropDown() override;
  void CancelClick() override;
  void StoreState() override;
  void PositionDropDown() override;
  bool Matches(TDataDstAbs* value) override;
  void SetRange(const QString& min, const QString& max) override;
  bool HasValue() override { return HasDropDownCondition(); }
  double GetValueFrom() override;
  double GetValueTo() override;

  TCurrencyEdit* FromEdit() const { return FFrom.get(); }
  TCurrencyEdit* ToEdit() const { return FTo.get(); }
  TPCheckBox* EmptyBox() const { return FEmpty; }
  TPCheckBox* NonZeroBox() const { return FNonZero; }
  TPButton* ClearButton() const { return FClearButton; }

private:
  std::unique_ptr<TCurrencyEdit> FFrom, FTo;
  QPointer<TPCheckBox> FEmpty, FNonZero;
  QPointer<TPButton> FClearButton;
  double FKeptFrom = 0, FKeptTo = 0;
};

class TPSimpleFilterEdit : public TPFilterFormEdit {
public:
  void AfterConstruction() override;
  void Clear() override;
  bool HasDropDownCondition() override;
  void PositionDropDown() override;
  void ConfirmClick() override;
  bool Matches(TDataDstAbs* value) override;

  TPCheckBox* EmptyBox() const { return FEmpty; }
  TPCheckBox* FilledBox() const { return FFilled; }

private:
  QPointer<TPCheckBox> FEmpty, FFilled;
};

// The rows a dictionary filter's drop-down lists: the browse of the referred option (or of the
// column's constant list) standing in the drop-down. Ids are decimal texts.
class IFilterDictionaryList {
public:
  virtual ~IFilterDictionaryList() = default;
  virtual QWidget* Widget() = 0;
  // The rows the list shows now (after its search).
  virtual int RowCount() = 0;
  virtual int RowHeight() = 0;
  // The widths of its columns added up.
  virtual int ColumnsWidth() = 0;
  virtual QString SearchText() = 0;
  virtual void SetSearchText(const QString& text) = 0;
  virtual bool HasRow(const QString& id) = 0;
  virtual void MarkRow(const QString& id) = 0;
  // The marked rows' ids in the list's order.
  virtual QStringList MarkedIds() = 0;
  // A row the list holds; nullptr when it holds none of that id.
  virtual TTableRowDstAbs* FindRow(const QString& id) = 0;
};

// Makes the dictionary lists; the start-up installs the browse's. Nothing known: no list, and
// referred rows only from the descriptor's kept tables and row cache.
class IFilterDictionaryLists {
public:
  virtual ~IFilterDictionaryLists() = default;
  // The browse of a copy of the action row marked as chosen from a column filter, on the
  // panel; constListId (non-zero) keeps only that constant list's items. A new browse row of
  // the option is made when action is nullptr.
  virtual std::unique_ptr<IFilterDictionaryList> CreateList(TSysActionDst* action, qint64 optionId,
                                                            qint64 constListId,
                                                            const QString& idListText,
                                                            QWidget* panel);
  // A referred row for the hint: the owner's window cache first where there is one.
  virtual TTableRowDstAbs* FindReferredRow(TPObject* owner, qint64 optionId, qint64 rowId);
  // The ids, joined by ",", of the rows the owner's rows refer to through the field; empty when
  // nothing is known.
  virtual QString ReferredIdsText(TPObject* owner, const QString& fieldName);
};

// A flat edit filling its panel, owned through this holder.
class TStringEdit : public TPObject {
public:
  explicit TStringEdit(QWidget* panel);
  ~TStringEdit() override;
  TPEdit* Edit() const { return FEdit; }
  QString Text() const;
  void SetText(const QString& text);

private:
  QPointer<TPEdit> FEdit;
};

// Reference and constant-list columns: the rows ticked in the referred option's list, "  Brak
// wartości" for rows without a value, or a search text typed over the list.
class TPFilterDictionary : public TPFilterFormEdit {
public:
  ~TPFilterDictionary() override;
  void AfterConstruction() override;
  TKind Kind() override { return fkDictionary; }
  void Clear() override;
  bool HasDropDownCondition() override { return !SelectedIds.isEmpty(); }
  bool TakesDropDownText() override;
  QString GetDropDownText() override;
  void CollectSelection() override;
  void RestoreSelection() override;
  void Apply() override;
  void PositionDropDown() override;
  void SetText(const QString& text) override { IdListText = text; }
  bool Matches(TDataDstAbs* value) override;
  bool GetPassingNumberTexts(QStringList& texts) override;
  void FillValueList() override { Apply(); }
  void AddValue(const QString& id) override;
  bool HasValue() override { return HasDropDownCondition(); }
  QStringList GetValues() override;
  bool GetEmptyValue() override { return SelectedIds.contains(QStringLiteral("0")); }

  virtual void NoValueClick();
  virtual void SearchTextChanged();

  // The search typed over the list, trimmed.
  QString SearchText() const;
  TStringEdit* SearchEdit() const { return FSearch.get(); }
  TPCheckBox* NoValueBox() const { return FNoValue; }
  QWidget* SearchPanel() const { return FSearchPanel; }
  QWidget* NoValuePanel() const { return FNoValuePanel; }
  IFilterDictionaryList* List() const { return FList.get(); }

  QStringList SelectedIds;
  int ShownRows = 0;
  QString IdListText;
  int ListWidth = 0;

  static constexpr qint64 ConstItemOptionId = 10;

  // The ids the list keeps: the referred ones and the chosen ones, each once; empty (every row)
  // when no referred id is known. Anything but a positive whole number is dropped.
  static QString ListIdsText(const QString& referred, const QStringList& chosen);

private:
  // The least width of the drop-down: the no-value row's when it shows.
  int DictionaryMinWidth() const;
  // The list made anew for each opening; false when the column names none.
  bool BuildList();
  void SizeDropDown();
  void LayOutClient();
  QString RowText(const QString& id);

  std::unique_ptr<IFilterDictionaryList> FList;
  QPointer<QWidget> FSearchPanel, FNoValuePanel, FListPanel;
  std::unique_ptr<TStringEdit> FSearch;
  QPointer<TPCheckBox> FNoValue;
};

class TPFilterDate : public TPFilterFormEdit {
public:
  ~TPFilterDate() override;
  TKind Kind() override { return fkDate; }
  void Clear() override;
  bool HasDropDownCondition() override;
  bool HasDateRange() override { return HasDropDownCondition(); }
  void CollectSelection() override { Apply(); }
  void Apply() override;
  void DropDown() override;
  void CancelClick() override;
  void ConfirmClick() override;
  bool CanConfirm() override;
  void StoreState() override;
  void ApplyDefault() override;
  bool Matches(TDataDstAbs* value) override;
  void SetDateSettings(const TDateFilterSettings& settings) override;
  TDateFilterSettings GetDateSettings() override;
  bool HasValue() override { return PeriodPicker() != nullptr; }
  bool FiltersByPeriod() override { return MultiDate; }
  void BindDateColumns() override { Bind(); }
  void TakeDefaultPeriod() override { TakeDefault(); }
  // The default period without telling the owner; false when none was taken.
  bool TakeDefault();
  void Refresh() override;

  // The editors of the date columns filtered together, this one among them, and their pickers.
  void Bind();
  // Places the group's pickers one under another; opening activates the first.
  void LayOutPickers(bool opening);
  TEditDateFilter* PeriodPicker() const { return FPicker.get(); }
  TEditDateFilter* MakePicker();
  // The default period the columns layout gives this editor's column; 0 for none.
  qint64 ColumnDefaultPeriod(TJsonValue* columns) const;
  // The editors of the group, by key.
  std::vector<std::pair<QString, TPFilterDate*>> DateEditors;
  bool CurrentMonthDefault = false;
  bool DefaultAllowed = false;
  qint64 DefaultPeriodId = 0;
  int ActiveCount = 0;
  // The day periods are counted from; 0 is the clock's today.
  double Today = 0;

private:
  std::unique_ptr<TEditDateFilter> FPicker;
};

// The filtering library's model parts with the filter row's editors: the column's field domain
// names the kind.
class TColumnFilterModelParts : public TFilterModelParts {
public:
  std::unique_ptr<TColumnFilterEditAbs> CreateSimpleFilterEdit() override;
  std::unique_ptr<TColumnFilterEditAbs> CreateColumnFilterEdit(IGridColumn* column) override;
  QString GetColumnFilterKey(IGridColumn* column) override;
  // A date column whose layout entry names a default period.
  bool FiltersByPeriod(IGridColumn* column) override;
};
