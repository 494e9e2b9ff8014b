/*
 * Passes the grid's filter calls on to the filter row of the link's model; without a model each of
 * them does nothing or answers false or null.
 */
#include "options/FilterRowLink.h"

#include <QtWidgets/QWidget>

#include "editing/DataModel.h"
#include "editing/ModelFilterRow.h"

TFilterRowGridLink::TFilterRowGridLink(TDataBaseModelDst* model, std::function<QWidget*()> grid)
    : TGridModelLink(model), FGrid(std::move(grid)) {}

bool TFilterRowGridLink::HasFilterEditors() {
  return GetModel() && GetModel()->FilterRow().EditCount() > 0;
}

IColumnFilterEditor* TFilterRowGridLink::FindFilterEditor(const QString& key) {
  if (!GetModel()) return nullptr;
  TModelFilterRow& row = GetModel()->FilterRow();
  for (int i = 0; i < row.EditCount(); ++i) {
    // The first editor with the key decides: if it is not an IColumnFilterEditor, the search ends
    // with null and later entries are not tried.
    if (row.EditKey(i) != key) continue;
    TColumnFilterEditAbs* edit = row.EditAt(i);
    auto* editor = dynamic_cast<IColumnFilterEditor*>(edit);
    if (!editor) return nullptr;
    // An editor stands on the grid that first places it.
    if (QWidget* grid = FGrid ? FGrid() : nullptr)
      if (auto* object = dynamic_cast<TPObject*>(grid)) edit->AttachToGrid(object);
    // Returned also when the grid is not made yet or is no TPObject; attaching is then tried again
    // at the next lookup.
    return editor;
  }
  return nullptr;
}

void TFilterRowGridLink::HideFilterEditors() {
  if (GetModel()) GetModel()->FilterRow().HideFilterEdits();
}

void TFilterRowGridLink::ClearColumnFilter(const QString& key) {
  if (GetModel()) GetModel()->FilterRow().ClearColumnFilter(key);
}

void TFilterRowGridLink::AddColumnFilterEditor(const QString& key) {
  if (GetModel()) GetModel()->FilterRow().GetColumnFilterEdit(key);
}
