#pragma once
// The grid's link over a data model that keeps a filter row: the grid finds the model's column
// filter editors by their keys, and the editors it places find the grid they stand on.

#include <functional>

#include "views/GridContracts.h"

class QWidget;

class TFilterRowGridLink : public TGridModelLink {
public:
  // grid: the control the editors stand on, asked each time (it may be made later).
  TFilterRowGridLink(TDataBaseModelDst* model, std::function<QWidget*()> grid);
  bool HasFilterEditors() override;
  IColumnFilterEditor* FindFilterEditor(const QString& key) override;
  void HideFilterEditors() override;
  void ClearColumnFilter(const QString& key) override;
  void AddColumnFilterEditor(const QString& key) override;

private:
  std::function<QWidget*()> FGrid;
};
