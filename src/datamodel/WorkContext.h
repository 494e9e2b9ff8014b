#pragma once
// The "work_context" that selects, select-and-lock requests and commands carry: where the
// request comes from (the window's option, active row, selected rows, filter conditions, its
// parent window, the edit form open over it and the other windows of its layout), so that the
// server's scripts and views see the window the user works in.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "foundation/JsonBuilders.h"

class TJsonValue;

// An option window as its work context reads it; the option managers implement it. Texts named
// ...Json are JSON as the window writes it, empty when it has nothing of the kind.
class IContextWindow {
public:
  virtual ~IContextWindow() = default;
  virtual QString OptionName() = 0;
  virtual qint64 OptionId() = 0;
  virtual bool HasDataModel() = 0;
  virtual QString ActRowJson() = 0;
  // 2, 3 or 4 for an action run from a row, a selection or a column; 0 without one.
  virtual quint8 ActionUseType() = 0;
  // The action's column, when one is set.
  virtual bool HasActionColumn() = 0;
  virtual QString ActionColumnName() = 0;
  virtual QString ActionColumnTitle() = 0;
  virtual bool HasSelection() = 0;
  // The stored row JSON of each selected row, or for a window that does not show detail data,
  // each selected row's values, as the items of an array (without brackets).
  virtual QString SelectedRowsJson(bool detailData) = 0;
  virtual bool ShowsDetailData() = 0;
  // The window whose conditions stand for this window's; nullptr for its own.
  virtual IContextWindow* ConditionWindow() = 0;
  virtual QString FilterConditionJson() = 0;
  // The condition text of the filter's external part.
  virtual QString FilterConditionText() = 0;
  virtual QString MasterListenerConditionJson() = 0;
  virtual QString MasterListenerConditionText() = 0;
  virtual QString MasterRelationConditionJson() = 0;
  virtual QString MasterConditionText() = 0;
  virtual QString ColumnIdText() = 0;
  // The "pivot" object of the window's filter resolver.
  virtual QString PivotJson() = 0;
  virtual QString FirstComponentJson() = 0;
  virtual QString SecondComponentJson() = 0;
  virtual IContextWindow* ParentWindow() = 0;
  // The edit buffer of an edit form open in the window's layout.
  virtual bool HasOpenEditBuffer() = 0;
  virtual QString EditedDataJson() = 0;
  virtual qint64 EditedRowId() = 0;
  virtual QString EditedOptionName() = 0;
  // The option windows of the window's layout.
  virtual QList<IContextWindow*> LayoutWindows() = 0;
  virtual QString ShowActionDataJson() = 0;
};

class TWorkContext : public TWorkContextAbs {
public:
  explicit TWorkContext(IContextWindow* owner);
  ~TWorkContext() override;

  // Nil without a window; else a context already built.
  static std::unique_ptr<TWorkContext> CreateFor(IContextWindow* window);
  // The option JSON of one window, as a context without owner writes it.
  static QString OptionToJson(IContextWindow* window);

  void ToJson();
  // Narrows the act option to the ids (or, with none, to the one id).
  void AddIdCondition(const QList<qint64>& ids, qint64 id);

  TJsonValue* GetContextJson() override { return FJson.get(); }
  bool HasConditions() override { return FHasConditions; }
  QString GetConditionKey() override { return FConditionKey; }

private:
  // The parts of a window's option JSON; each empty when the window has nothing of the kind.
  static QString ActRowToJson(IContextWindow* window);
  static QString ExecuteActionToJson(IContextWindow* window);
  static QString SelectedRowsToJson(IContextWindow* window);
  QString BuildOptionJson(IContextWindow* window, bool top);
  QString ConditionsToJson(IContextWindow* window, bool forOwner);
  QString RestOptionsJson(const QList<IContextWindow*>& windows, bool skipVisited);

  IContextWindow* FOwner;
  std::unique_ptr<TJsonValue> FJson;
  QString FConditionKey;
  bool FHasConditions = false;
  QList<IContextWindow*> FVisited;
};
