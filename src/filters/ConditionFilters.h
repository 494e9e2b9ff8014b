#pragma once
// The row filters of a data model after its view filter: the model's own condition, its
// masters' condition, the link, the search text and the column filters of the grid's filter
// row. A result refers to the input's lines that pass, so that filtering copies no row.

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
  bool RowPassesExplaining(TTableRowDstAbs* row) override;
  bool AddRow(TTableRowDstAbs* row) override;
  void RemoveRow(TTableRowDstAbs* row) override;
  void ClearResult() override;

protected:
  // Whether the line passes; the column holder is the grid data the line is to be shown in.
  virtual bool Holds(IGridRow* gridRow, TGridColumnHolderAbs* columns) = 0;

private:
  bool TestTableRow(TTableRowDstAbs* row, bool explain);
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

// Lines whose link field holds the link id pass; without an id every line passes untouched.
class TFilter : public TLineFilterAbs {
public:
  // Marks the filter dirty only when the id changes.
  void SetLinkId(qint64 id);
  qint64 GetLinkId() const { return FLinkId; }
  // The field by name; none lets every line pass.
  void SetLinkField(const QString& fieldName);
  bool IsActive() override { return FLinkId != 0; }

protected:
  bool Holds(IGridRow* gridRow, TGridColumnHolderAbs* columns) override;

private:
  qint64 FLinkId = 0;
  QString FLinkField;
};

class TModelFilterRow;

// The active column filter editors of the grid's filter row, in their order: a line passes
// when each passes its column's value. Explaining a line, every editor is asked.
class TSearchColumnFilter : public TLineFilterAbs {
public:
  // The option manager whose model holds the editors.
  explicit TSearchColumnFilter(TPObject* optionManager = nullptr);
  // A model of its own, for a filter made apart from an option manager.
  void SetModel(TDataBaseModelDst* model) { FModel = model; }
  // Marks the filter dirty only when the state changes.
  void SetActive(bool active) override;
  bool IsActive() override { return FActive; }
  // The active editors' texts joined by "; "; empty while off.
  QString GetDescription() override;

protected:
  bool Holds(IGridRow* gridRow, TGridColumnHolderAbs* columns) override;

private:
  TModelFilterRow* FilterRow() const;

  TPObject* FOptionManager;
  TDataBaseModelDst* FModel = nullptr;
  bool FActive = false;
};

// The model's filters of the filtering library.
class TFilterModelFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TSystemFilterAbs> CreateSystemFilter(TPObject* optionManager) override;
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override;
};
