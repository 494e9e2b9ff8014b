#pragma once
// What the data model needs of the filtering library: the conditions of its master filter and
// the column filter editors of its filter row (IModelParts); nothing else in the model knows
// their classes. The row selection is the model's own and lives here.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataModelServices.h"
#include "datamodel/GridData.h"
#include "platform/PObject.h"

class IGridColumn;
class IGridRow;
class TDataDefinition;
class TDataDstAbs;
class TFieldDstAbs;
class TGridDataAbs;
class TGridRowList;
class TJsonValue;
class TSysOptionDst;
class TTableRowDstAbs;

// A condition the model builds and hands to a filter. The kinds below share it virtually, so
// that one class of the filtering library may be a condition of its own tree and a kind.
class TModelConditionAbs : public TRowConditionAbs {
public:
  // The short description a refusal is reported with.
  virtual QString GetShortDescription() { return QString(); }
};

// The field's value lies in a set of values.
class TValueSetConditionAbs : public virtual TModelConditionAbs {
public:
  // One member from a typed value (its raw text and display text); nothing for nil.
  virtual void AddValueFrom(TDataDstAbs* value) = 0;
};

// An AND or OR of conditions it owns.
class TCompoundConditionAbs : public virtual TModelConditionAbs {
public:
  virtual void Add(std::unique_ptr<TModelConditionAbs> child) = 0;
  // The child at the index is freed and replaced.
  virtual void SetItem(int index, std::unique_ptr<TModelConditionAbs> child) = 0;
  virtual void Delete(int index) = 0;
  virtual int GetCount() = 0;
  virtual TModelConditionAbs* GetItem(int index) = 0;
};

// A fourth-kind date filter's settings, as the user's saved column filters give them.
struct TDateFilterSettings {
  // 1 defined period, 2 closed period, 3 relative period, 4 fixed dates.
  int FilterType = 0;
  bool Active = false;
  qint64 DefinedType = 0;
  qint64 ClosedType = 0;
  bool IsActual = false;
  int PrevDuration = 0;
  int NextDuration = 0;
  qint64 TimeGrain = 0;
  double FirstDate = 0;
  double SecondDate = 0;
};

// One column's filter editor of the filter row. The kinds answer what their settings take; a
// plain text editor ignores the settings of the others.
class TColumnFilterEditAbs : public TPObject {
public:
  enum TKind { fkPlain, fkDictionary, fkBoolean, fkAmount, fkDate };
  virtual TKind Kind() { return fkPlain; }
  virtual void Init(TPObject* optionManager, TDataDefinition* definition, bool isDate,
                    const QString& caption, const QString& key, const QString& dateColumns) = 0;
  virtual bool IsActive() = 0;
  // Whether a row's value of the editor's column passes the editor's filter.
  virtual bool Matches(TDataDstAbs* value) {
    (void)value;
    return true;
  }
  // What the editor filters by, for the window caption.
  virtual QString GetText() = 0;
  virtual void Clear() = 0;
  virtual void Apply() = 0;
  // Shows its settings again.
  virtual void Display() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void AttachToGrid(TPObject* grid) = 0;

  // Where a value holding a whole number passes only by its text being one of a set (a value
  // of 0 by "0"): true, with that set. Asked once for a filter's pass over many rows.
  virtual bool GetPassingNumberTexts(QStringList& texts) {
    Q_UNUSED(texts);
    return false;
  }
  // Dictionary: fills its list from the cached rows of its option; a chosen id ("0" for the
  // empty value).
  virtual void FillValueList() {}
  virtual void AddValue(const QString& id) { Q_UNUSED(id); }
  // Boolean.
  virtual void SetYesNo(bool yes, bool no) {
    Q_UNUSED(yes);
    Q_UNUSED(no);
  }
  // Amount.
  virtual void SetRange(const QString& min, const QString& max) {
    Q_UNUSED(min);
    Q_UNUSED(max);
  }
  // Date.
  virtual void SetDateSettings(const TDateFilterSettings& settings) { Q_UNUSED(settings); }
  virtual bool FiltersByPeriod() { return false; }
  virtual void BindDateColumns() {}
  // The default period taken while the model builds its grid: that build filters by it, so the
  // owner is not told (telling it would start a build inside the build).
  virtual void TakeDefaultPeriod() {}
  virtual void Refresh() {}

  // What the browse settings save of the editor. An editor may hold a value without being
  // active (its check boxes set, its period not applied); a plain editor holds none.
  virtual bool HasValue() { return false; }
  // Dictionary: the chosen ids as texts and its "no value" check box.
  virtual QStringList GetValues() { return {}; }
  virtual bool GetEmptyValue() { return false; }
  // Boolean.
  virtual bool GetYesValue() { return false; }
  virtual bool GetNoValue() { return false; }
  // Amount: 0 for an open end.
  virtual double GetValueFrom() { return 0; }
  virtual double GetValueTo() { return 0; }
  // Date.
  virtual TDateFilterSettings GetDateSettings() { return {}; }
};

// The rows the user marked in a grid; marking and unmarking run the option's selection scripts.
class TRowSelectionAbs : public TPObject {
public:
  virtual void SetScriptOwner(TPObject* owner) = 0;
  virtual void Select(IGridRow* gridRow) = 0;
  virtual void Unselect(IGridRow* gridRow) = 0;
  virtual void Clear() = 0;
  // Drops a line that is going away, without scripts.
  virtual void Forget(IGridRow* gridRow) = 0;
  virtual bool IsSelected(IGridRow* gridRow) = 0;
  virtual bool IsEmpty() = 0;
  virtual bool IsCollectedEmpty() = 0;
  // The marked lines of the grid data in grid order; the list stays the selection's.
  virtual TGridRowList* GetSelectedRows(TGridDataAbs* gridData) = 0;
  virtual void SaveSelectedIds() = 0;
  virtual void RestoreSelection(TGridDataAbs* gridData) = 0;
  virtual int GetCount() = 0;
  // Appends to the array, per selected line in order, the JSON its row was read from.
  virtual void WriteSelectedRowsJson(TJsonValue* array) = 0;
  // Appends to the array, per selected line in order, the row's values with the line's own.
  virtual void WriteSelectedValuesJson(TJsonValue* array) = 0;
};

// The option's row-selection scripts, which the edit scripts run. Nothing known: no script runs.
class ISelectionScripts {
public:
  virtual ~ISelectionScripts() = default;
  // mode: 0 a row selected, 1 unselected, 2 the whole grid selected, 3 all unselected.
  virtual void RunSelectionScripts(TSysOptionDst* option, TTableRowDstAbs* row, TPObject* owner,
                                   int mode);
};

// A copy of the JSON the line's table row keeps; nil without a table row.
std::unique_ptr<TJsonValue> GetStoredRowJson(IGridRow* gridRow);

class TRowSelection : public TRowSelectionAbs {
public:
  TRowSelection();
  ~TRowSelection() override;

  void SetScriptOwner(TPObject* owner) override { FScriptOwner = owner; }
  // Callers select only lines not yet selected.
  void Select(IGridRow* gridRow) override;
  void Unselect(IGridRow* gridRow) override;
  // The scripts run once, for the first selected row.
  void Clear() override;
  void Forget(IGridRow* gridRow) override;
  bool IsSelected(IGridRow* gridRow) override { return gridRow && gridRow->IsSelected(); }
  bool IsEmpty() override { return FSelected.isEmpty(); }
  bool IsCollectedEmpty() override { return FCollected.Count() == 0; }
  TGridRowList* GetSelectedRows(TGridDataAbs* gridData) override;
  void SaveSelectedIds() override;
  void RestoreSelection(TGridDataAbs* gridData) override;
  int GetCount() override { return static_cast<int>(FSelected.size()); }
  void WriteSelectedRowsJson(TJsonValue* array) override;
  void WriteSelectedValuesJson(TJsonValue* array) override;

  void CollectMarkedRows(TGridDataAbs* gridData);
  void RunSelectionScript(TTableRowDstAbs* row, int mode);
  const QList<qint64>& RememberedIds() const { return FRememberedIds; }

private:
  QList<qint64> FRememberedIds;
  QList<IGridRow*> FSelected;
  TPObject* FScriptOwner = nullptr;
  TGridRowList FCollected{false};
};

// The filtering library's parts; installed at start-up. Nothing known: plain conditions (a value
// set on the line's value texts; an AND of children, false without any, or an OR) and the row
// selection above; without editors a grid has no filter row.
class IModelParts {
public:
  virtual ~IModelParts() = default;
  virtual std::unique_ptr<TValueSetConditionAbs> CreateValueInSetCondition(TFieldDstAbs* field);
  virtual std::unique_ptr<TCompoundConditionAbs> CreateCompoundCondition(bool isAnd);
  virtual std::unique_ptr<TRowSelectionAbs> CreateRowSelection();
  // The plain text editor, for a column whose domain has none of its own; nil when none.
  virtual std::unique_ptr<TColumnFilterEditAbs> CreateSimpleFilterEdit();
  // The domain's own editor of the column; nil when the domain has none (also nothing known).
  virtual std::unique_ptr<TColumnFilterEditAbs> CreateColumnFilterEdit(IGridColumn* column);
  // The key a column's editor is stored under. Nothing known: the column's name.
  virtual QString GetColumnFilterKey(IGridColumn* column);
  // A date column whose settings ask for filtering by period. Nothing known: no.
  virtual bool FiltersByPeriod(IGridColumn* column);
};
