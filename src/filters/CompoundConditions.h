#pragma once
// AND and OR of conditions, to any depth. A window's whole filter is one AND tree: its JSON goes
// to the server as nested {"kind":"and","items":[...]} objects, its external part as the where
// text, and the client's row filters test rows against it.

#include <memory>
#include <vector>

#include "filters/Conditions.h"

class TCompoundCondition : public ICondition, public TCompoundConditionAbs {
public:
  ~TCompoundCondition() override;

  void Add(std::unique_ptr<TModelConditionAbs> child) override;
  void SetItem(int index, std::unique_ptr<TModelConditionAbs> child) override;
  void Delete(int index) override;
  int GetCount() override { return static_cast<int>(FItems.size()); }
  TModelConditionAbs* GetItem(int index) override { return FItems.at(index).get(); }

  int GetChildCount() override { return GetCount(); }
  TModelConditionAbs* GetChild(int index) override { return GetItem(index); }
  bool IsCompound() override { return true; }
  void AddChild(std::unique_ptr<TModelConditionAbs> child) override { Add(std::move(child)); }

  // "and" or "or".
  virtual QString KindWord() const = 0;

  QString GetDescription() override;
  QString GetPrintDescription() override;
  QString GetKeyedJsonText() override;
  std::unique_ptr<TJsonValue> CreateJson() override;
  QString GetSqlText() override;
  bool IsEmpty() override;
  bool IsVoid() override;
  bool HasValue() override { return !FItems.empty(); }
  bool IsGroupBy() override;
  bool IsSumPosition() override;
  bool IsPivot() override;
  bool IsSqlCondition() override;
  std::unique_ptr<ICondition> CreateDeepCopy() override;

protected:
  std::vector<std::unique_ptr<TModelConditionAbs>> FItems;
};

class TAndCondition : public TCompoundCondition {
public:
  QString KindWord() const override { return QStringLiteral("and"); }
  // Children with the no-viewer-filter flag are skipped, and, when some child groups, every
  // child that does not.
  bool Matches(IGridRow* gridRow) override;
  std::unique_ptr<ICondition> Clone() override;
};

class TOrCondition : public TCompoundCondition {
public:
  QString KindWord() const override { return QStringLiteral("or"); }
  bool Matches(IGridRow* gridRow) override;
  // Only whole: an OR of which some part cannot go to the server has no external part, since
  // the server would otherwise leave out the rows that only that part lets through.
  bool IsSqlCondition() override;
  std::unique_ptr<ICondition> Clone() override;
};
