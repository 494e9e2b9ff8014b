#pragma once
// The filter row of a data model's grid: one filter editor per column, whose active editors
// together make the column search filter. The model restores the user's saved column filters
// once, shows the active filters in the window caption and tests single rows against all its
// filters.

#include <QtCore/QString>
#include <memory>
#include <utility>
#include <vector>

#include "editing/ModelParts.h"

class IGridColumn;
class TDataBaseModelDst;
class TGridDataAbs;
class TJsonValue;

class TModelFilterRow {
public:
  explicit TModelFilterRow(TDataBaseModelDst* model);
  ~TModelFilterRow();

  // The editor stored under the key, else a new one for the column (found by the key as field
  // name when not given); nil for a manager without filter row or without such a column.
  TColumnFilterEditAbs* GetColumnFilterEdit(const QString& key, IGridColumn* column = nullptr);
  void ClearColumnFilter(const QString& key);
  void HideFilterEdits();
  void AttachFilterEditsToGrid(TPObject* mainGrid);
  // Whether the row (its JSON) passes every filter; the refusals' reasons go to text.
  bool TestRowAgainstFilters(const QString& rowJson, QString& text);
  int EditCount() const { return static_cast<int>(FEdits.size()); }
  // The editors in the order they were made, with the keys they are stored under.
  const QString& EditKey(int index) const { return FEdits.at(size_t(index)).first; }
  TColumnFilterEditAbs* EditAt(int index) const { return FEdits.at(size_t(index)).second.get(); }

  // A build's filter-row step over the grid data's columns, before the column search filter is
  // applied; that filter is switched on while any editor is active.
  void PrepareBuild(TGridDataAbs* gridData);

private:
  TColumnFilterEditAbs* FindEdit(const QString& key) const;
  // The active editors' texts, published in the window caption.
  void PublishDescription();
  void ApplySavedFilters();
  void ApplySavedFilter(TColumnFilterEditAbs* edit, TJsonValue* saved);
  void BindDateFilters();
  bool AnyActive() const;

  TDataBaseModelDst* FModel;
  // In the order they were made.
  std::vector<std::pair<QString, std::unique_ptr<TColumnFilterEditAbs>>> FEdits;
  bool FSavedApplied = false;
  bool FDatesBound = false;
};
