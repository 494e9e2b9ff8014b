#pragma once
// The row filters of a data model after its view filter: the model's own condition, its
// masters' condition, the link, the search text and the column filters of the grid's filter
// row. A result refers to the source's lines that pass, so that filtering copies no row.

#include <memory>
#include <string>
#include <vector>

#include "datamodel/ColumnValueReader.h"
#include "datamodel/GridData.h"
#include "editing/DataModel.h"
#include "filters/Conditions.h"

// What the grid filters share: an inactive filter hands its source on; an active one keeps the
// lines that pass, built again when it is dirty or its source changed. In reference mode (the
// default) the result shares the source's lines, otherwise it owns new lines over the same
// table rows.
class TGridFilterAbs : public TFilterAbs {
public:
  ~TGridFilterAbs() override;

  TGridDataAbs* Apply(TGridDataAbs* input) override { return ApplyToGridData(input); }
  // The source itself when the filter is inactive or the source is its own result; else the
  // result, filled again when the filter is dirty.
  TGridDataAbs* ApplyToGridData(TGridDataAbs* source);
  // Keeps a clean result of the same source in reference mode; otherwise a new, empty result
  // over the source's columns, and the filter turns dirty.
  void PrepareResult(TGridData& source);
  // The source's lines that pass go into the result (all of them while inactive).
  virtual void Fill(TGridData& source);
  // Whether the line passes; the result is the grid data it is tested for.
  virtual bool TestRow(IGridRow* gridRow) = 0;
  bool Passes(IGridRow* gridRow) override;
  // The caller takes the result over when its reference points at it; otherwise the result
  // goes. The filter forgets it either way.
  std::unique_ptr<TGridData> DetachGridData(TGridDataAbs* reference);
  TGridData* GetResult() const { return FResult.get(); }
  // The last apply filled the result again.
  bool IsRebuilt() const { return FRebuilt; }
  bool IsReferenceMode() const { return FReferenceMode; }
  void SetReferenceMode(bool reference);
  void SetPivotMode(bool pivot) override { FPivotMode = pivot; }

  std::unique_ptr<TGridDataAbs> ApplyApart(TGridDataAbs* input) override;
  bool RowPasses(TTableRowDstAbs* row) override;
  bool RowPassesExplaining(TTableRowDstAbs* row) override;
  bool AddRow(TTableRowDstAbs* row) override;
  void RemoveRow(TTableRowDstAbs* row) override;
  void ReloadRow(TTableRowDstAbs* row) override;
  void ClearResult() override;

private:
  bool TestTableRow(TTableRowDstAbs* row, bool explain);
  // An empty grid data over the source's columns, of the variant the modes ask for.
  std::unique_ptr<TGridData> NewResult(TGridData& source) const;

  std::unique_ptr<TGridData> FResult;
  TGridData* FSource = nullptr;
  bool FReferenceMode = true;
  bool FPivotMode = false;
  bool FRebuilt = false;
};

class TConditionFilter : public TGridFilterAbs {
public:
  // Not owned; the filter is built again at the next apply.
  void SetCondition(TModelConditionAbs* condition) override;
  TModelConditionAbs* GetCondition() const { return FCondition; }
  // False without a condition; a compound one counts when it holds a value.
  bool HasCondition();
  // Without a condition, or with a compound one that is empty, every row passes untouched.
  bool IsActive() override;
  QString GetDescription() override;
  // A period alone tells the lines whose days it found before without testing them.
  void Fill(TGridData& source) override;

protected:
  bool TestRow(IGridRow* gridRow) override;

private:
  TModelConditionAbs* FCondition = nullptr;
};

// Lines one of whose searchable values contains the text (trimmed) pass; an empty text lets
// every line pass untouched.
class TSearchStringFilter : public TGridFilterAbs {
public:
  void SetSearchText(const QString& text) override;
  QString GetSearchText() override { return FText; }
  bool IsActive() override { return !FText.isEmpty(); }
  // Names the text, so that a row refused by it is told why.
  QString GetDescription() override;
  // Rows still kept as text are searched without making their values.
  void Fill(TGridData& source) override;

protected:
  bool TestRow(IGridRow* gridRow) override;

private:
  QString FText;
  // Set while Fill runs.
  TKeptRowSearch* FKeptSearch = nullptr;
};

// Lines whose link field holds the link id pass; without an id every line passes untouched.
class TFilter : public TGridFilterAbs {
public:
  // Marks the filter dirty only when the id changes.
  void SetLinkId(qint64 id);
  qint64 GetLinkId() const { return FLinkId; }
  // The field by name; none lets every line pass.
  void SetLinkField(const QString& fieldName);
  bool IsActive() override { return FLinkId != 0; }

protected:
  bool TestRow(IGridRow* gridRow) override;

private:
  qint64 FLinkId = 0;
  QString FLinkField;
  TLineValue FLinkValue;
};

class TModelFilterRow;

// The active column filter editors of the grid's filter row, in their order: a line passes
// when each passes its column's value. Explaining a line, every editor is asked.
class TSearchColumnFilter : public TGridFilterAbs {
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
  // The filter row and its active editors are found once for the pass.
  void Fill(TGridData& source) override;

protected:
  bool TestRow(IGridRow* gridRow) override;

private:
  TModelFilterRow* FilterRow() const;
  // Whether the line passes the active editors of the row, given by their places.
  bool TestEdits(IGridRow* gridRow, TModelFilterRow* row, const std::vector<int>& active);

  TPObject* FOptionManager;
  TDataBaseModelDst* FModel = nullptr;
  bool FActive = false;
  // Per editor, its column's value in line after line.
  std::vector<TLineValue> FValues;
  // While Fill runs: the filter row, and the places of its active editors.
  TModelFilterRow* FPassRow = nullptr;
  std::vector<int> FPassEdits;
  bool FInPass = false;
  // While Fill runs, per editor that passes whole numbers by their texts alone: those texts as
  // UTF-8, sorted, and its column's member token in line after line.
  struct TNumberTexts {
    bool used = false;
    std::vector<std::string> texts;
    TKeptMemberToken token;
  };
  std::vector<TNumberTexts> FPassNumbers;
};

// The model's filters of the filtering library.
class TFilterModelFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TSystemFilterAbs> CreateSystemFilter(TPObject* optionManager) override;
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override;
};
