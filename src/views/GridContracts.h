#pragma once
// What the data grid asks of the parts above it: the option manager it serves, the actions menu
// of that manager, the column filter editors; and the link to the data model whose grid data it
// shows, which keeps the act row, the marked rows and the listeners of the grid.

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <memory>

class IGridColumn;
class IGridRow;
class TDataBaseModelDst;
class TGridData;
class TJsonValue;
class TOptionAction;
class TSysActionDst;
class TTableRowDstAbs;
class IGridOptionManager;
class TGridModelLink;

// The context menu of an option's actions (the actions menus implement it).
class IGridActionsMenu {
public:
  virtual ~IGridActionsMenu() = default;
  virtual void SetOptionManager(IGridOptionManager* manager) = 0;
  virtual void PopupAt(const QPoint& screenPoint) = 0;
  // The item of that name: its first state from bit 0, the action enabled unless bit 1 is set.
  virtual void SetItemState(const QString& name, int flags, TSysActionDst* action) = 0;
  virtual void AddMenuEntry(const QString& name) = 0;
  virtual void AddSeparatorToItem(const QString& name) = 0;
  virtual void AddAction(TSysActionDst* action) = 0;
};

// The option manager a grid serves (the option managers implement it). Nothing known: a plain
// browse of no option that allows everything and keeps no settings.
class IGridOptionManager {
public:
  virtual ~IGridOptionManager() = default;
  // 0 browse, 1 lookup, 2 plain list, 4 sub-table.
  virtual int GetKind() { return 0; }
  virtual qint64 GetOptionId() { return 0; }
  virtual QString GetOptionName() { return QString(); }
  virtual QString GetOptionTitle() { return QString(); }
  virtual bool ForbidsSorting() { return false; }
  virtual bool ForbidsColumnSettings() { return false; }
  // Every summable column gets a sum, counted or not.
  virtual bool SumsAll() { return false; }
  virtual bool HasColumnFilters() { return false; }
  virtual bool IsGroupBrowse() { return false; }
  virtual bool GroupsRows() { return false; }
  // The user's saved entry of this grid ("grids" of the browse settings), not owned; nullptr
  // when none (then no column setting can change).
  virtual TJsonValue* FindGridSettings() { return nullptr; }
  // Adds an empty entry of this grid to the settings when there is none (and the manager keeps
  // settings at all).
  virtual void EnsureGridSettings() {}
  // The grid lists rows to choose one for a field from (a lookup's drop-down).
  virtual bool IsRelationList() { return false; }
  virtual void SetActColumn(IGridColumn*) {}
  virtual void OpenGroupBrowse() {}
  // The browse panel that hosts the manager saves its settings.
  virtual void SaveBrowseSettings() {}
  virtual void RunColumnAction(TOptionAction*) {}
  virtual QString GetActionCaption(TOptionAction*) { return QString(); }
  // A new actions menu of the manager; nullptr for none.
  virtual std::unique_ptr<IGridActionsMenu> CreateActionsMenu() { return nullptr; }
};

// A column filter editor placed in the grid's filter row (the filter windows implement it).
class IColumnFilterEditor {
public:
  virtual ~IColumnFilterEditor() = default;
  virtual bool IsEditing() = 0;
  virtual bool HasFilter() = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual void SetRefreshOnPlace(bool refresh) = 0;
  virtual void PlaceAt(int left, int top, int width, int height) = 0;
  virtual void SetMaxDropDownHeight(int height) = 0;
};

// Told by the model link.
class IGridModelListener {
public:
  virtual ~IGridModelListener() = default;
  virtual void ActRowChanged() {}
  virtual void SelectionChanged() {}
  virtual void GridDataReplaced(TGridData*) {}
  // The link goes (with the grid's manager): the listener may no longer reach it.
  virtual void GridModelLinkGone(TGridModelLink*) {}
};

// The grid's link to its data model: the grid data shown, the act row and act line, the marked
// lines and the column filters. Over a data model it follows the model's act row; without one
// it keeps the act row itself (lists filled in memory).
class TGridModelLink {
public:
  explicit TGridModelLink(TDataBaseModelDst* model = nullptr);
  virtual ~TGridModelLink();
  TGridModelLink(const TGridModelLink&) = delete;
  TGridModelLink& operator=(const TGridModelLink&) = delete;

  TDataBaseModelDst* GetModel() const { return FModel; }
  void AddListener(IGridModelListener* listener);
  void RemoveListener(IGridModelListener* listener);

  // --- grid data --------------------------------------------------------------------------------
  TGridData* GetGridData() const { return FGridData; }
  // Replaces the grid data shown (not owned) and tells the listeners.
  void SetGridData(TGridData* gridData);
  // Asks the model to build its grid data, unless building is blocked or running.
  virtual TGridData* BuildGridData();
  // The view's columns are read again and the grid data rebuilt.
  virtual void ReloadColumns();
  bool BuildBlocked = false;
  bool Building = false;
  bool ClearingRows = false;
  bool Reloading = false;
  bool RefreshHeldBack = false;
  // An edit buffer is open on the act row: it may not move.
  virtual bool IsEditingRow() { return false; }
  // The model asks the grid to place its filter editors again after new grid data.
  bool PlaceEditorsOnData = false;

  // --- act row ----------------------------------------------------------------------------------
  TTableRowDstAbs* GetActRow() const;
  void SetActRow(TTableRowDstAbs* row);
  IGridRow* GetActGridRow() const;
  void SetActGridRow(IGridRow* gridRow);
  void NotifyActRowChanged();

  // --- marked lines -----------------------------------------------------------------------------
  bool IsRowSelected(IGridRow* gridRow) const;
  void SelectRow(IGridRow* gridRow);
  void UnselectRow(IGridRow* gridRow);
  void SelectRows(const QList<IGridRow*>& rows);
  void ClearSelection();
  void InvertSelection(const QList<IGridRow*>& rows);
  // Marks every line between the two (both included) in the shown grid data.
  void SelectRange(IGridRow* from, IGridRow* to);
  bool HasSelection() const;
  QList<IGridRow*> SelectedRows() const;
  void NotifySelectionChanged();

  // --- rows and filters -------------------------------------------------------------------------
  // Moves the line to the position in the shown grid data.
  virtual void MoveRow(IGridRow* gridRow, int index);
  virtual bool HasFilterEditors() { return false; }
  virtual IColumnFilterEditor* FindFilterEditor(const QString&) { return nullptr; }
  virtual void HideFilterEditors() {}
  virtual void ClearColumnFilter(const QString&) {}
  virtual void AddColumnFilterEditor(const QString&) {}

private:
  class TActRowRelay;
  TDataBaseModelDst* FModel;
  std::unique_ptr<TActRowRelay> FRelay;
  class TGridDataWatch;
  TGridData* FGridData = nullptr;
  // Told when the grid data shown is freed: its address alone may later be another's.
  std::unique_ptr<TGridDataWatch> FGridDataWatch;
  TTableRowDstAbs* FActRow = nullptr;
  IGridRow* FActGridRow = nullptr;
  QList<IGridModelListener*> FListeners;
  // Where HasSelection last found a marked line; -1 for nowhere.
  mutable int FMarkedAt = -1;
};
