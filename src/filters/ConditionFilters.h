#pragma once
// The row filters of a data model after its system filter: the model's own condition, its
// masters' condition and the search text. A result refers to the input's lines that pass, so
// that filtering copies no row.

#include <memory>

#include "datamodel/GridData.h"
#include "editing/DataModel.h"

// What the line filters share: an inactive filter hands its input on; an active one keeps the
// lines that pass, built again when it is dirty or its input changed.
class TLineFilterAbs : public TModelFilterAbs {
public:
  ~TLineFilterAbs() override;

  TGridDataAbs* Apply(TGridDataAbs* input) override;
  std::unique_ptr<TGridDataAbs> ApplyApart(TGridDataAbs* input) override;
  bool RowPasses(TTableRowDstAbs* row) override;
  bool AddRow(TTableRowDstAbs* row) override;
  void RemoveRow(TTableRowDstAbs* row) override;
  void ClearResult() override;

protected:
  // Whether the line passes; the column holder is the grid data the line is to be shown in.
  virtual bool Holds(IGridRow* gridRow, TGridColumnHolderAbs* columns) = 0;

private:
  // A new grid data with the input's columns and the lines that pass.
  std::unique_ptr<TGridData> Filter(TGridDataAbs* input);

  std::unique_ptr<TGridData> FResult;
  TGridDataAbs* FSource = nullptr;
};

class TConditionFilter : public TLineFilterAbs {
public:
  // Not owned; the filter is built again at the next apply.
  void SetCondition(TModelConditionAbs* condition) override;
  TModelConditionAbs* GetCondition() const { return FCondition; }
  // False without a condition; a compound one counts when it holds a value.
  bool HasCondition();
  // Without a condition, or with a compound one that is empty, every row passes untouched.
  bool IsActive() override;
  QString GetDescription() override;

protected:
  bool Holds(IGridRow* gridRow, TGridColumnHolderAbs* columns) override;

private:
  TModelConditionAbs* FCondition = nullptr;
};

// Lines one of whose searchable values contains the text (trimmed) pass; an empty text lets
// every line pass untouched.
class TSearchStringFilter : public TLineFilterAbs {
public:
  void SetSearchText(const QString& text) override;
  QString GetSearchText() override { return FText; }
  bool IsActive() override { return !FText.isEmpty(); }

protected:
  bool Holds(IGridRow* gridRow, TGridColumnHolderAbs* columns) override;

private:
  QString FText;
};

// The model's filters the filtering library has so far: the condition filters and the search
// filter; the others pass every row on.
class TFilterModelFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override;
};
