#pragma once
// What a data model asks of its option manager for its masters and details and for its filter
// row. Every answer here is the "nothing known" one: a model without option manager is a plain
// list that follows its masters at once.

#include <QtCore/QString>

class TJsonValue;
class TPObject;

class IMasterDetailOwner {
public:
  virtual ~IMasterDetailOwner() = default;
  // The window is a browse list: its details follow it after a short quiet.
  virtual bool IsBrowseLayout() { return false; }
  // A new row is being entered; its id once the server gave it one, else 0.
  virtual bool IsEnteringNewRow() { return false; }
  virtual qint64 NewRowId() { return 0; }
  virtual bool HasEditBuffer() { return false; }
  // The manager's own delayed refresh is pending.
  virtual bool IsRefreshPending() { return false; }
  // The model's rows are shown in an option panel of an edit form.
  virtual bool ShowsInOptionPanel() { return false; }
  // The component's layout row names relations: its model waits for its masters.
  virtual bool HasRelations() { return false; }
  virtual bool IsGroupingModel() { return false; }
  // Rebuilds the component from the model's grid data.
  virtual void Rebuild() {}
  // The component's grid panel shows the emptied model at once.
  virtual void RebuildGridPanel() {}
  virtual void SuspendComponentUpdates(bool suspend) { (void)suspend; }
};

class IFilterRowOwner {
public:
  virtual ~IFilterRowOwner() = default;
  // A main option manager (a table-domain manager has no filter row).
  virtual bool IsMainManager() { return false; }
  // 1 and 2 are managers that never restore saved column filters.
  virtual int ManagerKind() { return 0; }
  virtual bool HasComponent() { return false; }
  virtual qint64 OptionId() { return 0; }
  virtual qint64 ViewId() { return 0; }
  virtual QString ManagerName() { return QString(); }
  // The user's settings of the manager (the "grids" array among them); nil for none.
  virtual TJsonValue* UserSettings() { return nullptr; }
  // What the window caption shows after the option's title.
  virtual void SetCaptionDetail(const QString& detail) { (void)detail; }
  virtual void MarkFilterChanged() {}
  virtual void RefreshFilter() {}
  // The number of marked rows changed.
  virtual void SelectedCountChanged(int count) { (void)count; }
  // The date column filters' defaults: the layout row asks the current month; the browse
  // definition of the action that opened the window (0 for none: then no default is taken); the
  // columns layout, whose entries may name a column's default period.
  virtual bool CurrentMonthDefault() { return false; }
  virtual qint64 BrowseDefinitionId() { return 0; }
  virtual TJsonValue* ColumnsLayout() { return nullptr; }
};
