#pragma once
// A view's condition definitions become the two condition trees of a window: the request
// conditions (every field and parameter condition with its flags, sent with every select) and
// the client conditions (row-id lists and copies of the field conditions, tested on the client).
// The values come from the filter form's edit values, the definitions' defaults and the values
// saved from earlier use ("filters").

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "platform/PObject.h"

class TAndCondition;
class TConditionData;
class TConditionTable;
class TDataDefinition;
class TDataDefinitionList;
class TDataDstAbs;
class TDataEditMap;
class TDataEditValuesAbs;
class TDateTimeRangeTable;
class TFilterResolver;
class TFormEditThemeOverride;
class TJsonValue;
class TSysFilterCondData;

// The filter form the filter windows' library shows for a resolver. Nothing known: no form
// can be shown, so the values stand as the defaults and the saved filters give them, as if the
// user confirmed them.
class IFilterForms {
public:
  virtual ~IFilterForms() = default;
  // True when the user confirmed.
  virtual bool ShowFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                              const QList<TConditionData*>& definitions);
  // The form dressed in the caller's window caption, title and confirm caption (nil or an empty
  // text leaves the form's own). Without a form of its own: as ShowFilterForm.
  virtual bool ShowThemedFilterForm(TFilterResolver* resolver, TDataEditMap* values,
                                    const QList<TConditionData*>& definitions,
                                    TFormEditThemeOverride* theme);
};

// The edit values of a list of condition definitions: one per definition, and companions for
// grouping, pivot, sum position and user condition where the view has report settings.
class TDataResolver : public TPObject {
public:
  TDataResolver(const QList<TConditionData*>& definitions, TFilterResolver* resolver);
  ~TDataResolver() override;
  // Over condition rows the caller keeps for as long as the data resolver lives (a stored
  // query's parameters); the resolver may be nil.
  static std::unique_ptr<TDataResolver> CreateForConditions(
      const QList<TConditionData*>& definitions, TFilterResolver* resolver);
  // Over its own rows of a JSON array of condition definitions (a report's parameters); the
  // resolver may be nil.
  static std::unique_ptr<TDataResolver> CreateFromJson(TJsonValue* definitions,
                                                       TFilterResolver* resolver);

  // One field definition per condition (none for a field that no longer exists), each followed
  // by its companions where the view has report settings.
  std::unique_ptr<TDataDefinitionList> GetDataDefinitionList(
      const QList<TConditionData*>& definitions) const;
  // The edit values of the definitions made by GetDataDefinitionList (which the values point
  // at): defaults, date ranges, external parameters.
  std::unique_ptr<TDataEditMap> CreateEditManager(const QList<TConditionData*>& definitions,
                                                  TDataDefinitionList* fields);
  // A reference condition of one of the built-in filters of lists may hold several rows.
  static bool AllowsValueList(TConditionData* definition, TDataDefinition* field,
                              TFilterResolver* resolver);

  // "row_list" for a row-id list, the parameter's name, the field's path, else the field's name
  // (empty for a field that does not exist).
  static QString GetConditionFieldName(TConditionData* definition);
  // Fills each value still empty with its definition's default.
  void ApplyDefaultValues();
  // True when the user confirmed; the theme (nil for none) dresses the form.
  bool ShowFilterForm(TFormEditThemeOverride* theme = nullptr);
  TDataEditMap* GetValues() const { return FValues.get(); }
  TDataDefinitionList* GetDefinitions() const { return FDefinitions.get(); }

private:
  bool HasGroupingFields(TConditionData* definition, TDataDefinition* field) const;
  // A date range takes the definition's work mode, its default (or the work mode's) period and,
  // for a "period" condition, the definition of the validity's end.
  void PrepareRange(TDateTimeRangeTable* range, TConditionData* condition);

  // The rows of a JSON array given to CreateFromJson.
  std::unique_ptr<TConditionTable> FOwnRows;
  QList<TConditionData*> FConditions;
  TFilterResolver* FResolver;
  // The values point at the definitions: the values go first.
  std::unique_ptr<TDataDefinitionList> FDefinitions;
  std::unique_ptr<TDataEditMap> FValues;
};

struct TFilterResolveResult {
  // Owned by the resolver once the resolve succeeded; nil without definitions.
  TAndCondition* ClientConditions = nullptr;
  TAndCondition* RequestConditions = nullptr;
  bool RefreshData = false;
  bool Cancelled = false;
  bool IncludeChildNodes = false;
};

class TFilterResolver : public TPObject {
public:
  TFilterResolver();
  ~TFilterResolver() override;

  // The view's filter-condition row and its definitions; without a view or without such a row
  // the resolver has no definitions and resolves to nothing.
  static std::unique_ptr<TFilterResolver> CreateForView(qint64 viewId);
  // For a filter-condition row at hand (not owned).
  void SetFilterConditionRow(TSysFilterCondData* row);

  // Asked: the definitions "ask_on_window" go to the form; else the "changeable" ones. The rest
  // are resolved silently. A cancelled form leaves the previous trees and saved filters.
  TFilterResolveResult Resolve(bool ask);
  // The trees from values the form already holds (the user confirmed it again).
  void RebuildConditions(const QList<TConditionData*>& definitions, TDataEditValuesAbs* values);
  void SaveFilters(const QList<TConditionData*>& definitions, TDataEditValuesAbs* values);

  // The condition of each definition whose value holds one goes into the request AND, a field
  // condition's copy also into the client AND, a row-id list only into the client AND; then the
  // saved filters are collected.
  void BuildConditions(const QList<TConditionData*>& definitions, TDataEditValuesAbs* values,
                       TAndCondition* client, TAndCondition* request);
  void ResetFilters();
  void CollectFilters(const QList<TConditionData*>& definitions, TDataEditValuesAbs* values);
  // The collected filters are kept; a change against the previous ones is noted.
  void FinishFilters();
  // After a cancel: the kept filters are the current ones again.
  void RestoreFilters();
  void ApplySavedFilters(const QList<TConditionData*>& definitions, TDataEditValuesAbs* values);
  void ClearSavedValues(const QList<TConditionData*>& definitions, TDataEditValuesAbs* values);
  // A new row's fields linked to the conditions take the conditions' values.
  void WriteLinkedData(TDataEditValuesAbs* values);

  // The saved filters ("filters") given back, e.g. from the browse settings; a copy is kept.
  void SetKeptFilters(TJsonValue* filters);
  // The kept "filters"; nil before a resolve.
  TJsonValue* GetKeptFilters() const { return FKeptFilters.get(); }
  bool FiltersChanged() const { return FFiltersChanged; }
  TAndCondition* GetClientConditions() const { return FClient.get(); }
  TAndCondition* GetRequestConditions() const { return FRequest.get(); }
  const QList<TConditionData*>& GetDefinitions() const { return FDefinitionRows; }
  TSysFilterCondData* GetFilterConditionRow() const { return FFilterCondRow; }
  qint64 GetViewId() const { return FViewId; }
  bool HasChangeableConditions() const;
  // Whether the user may see the row a saved reference names: a reference without option, id
  // 0 or a row not found counts as seen. "[5]" is 5; a list of several is id 0.
  static bool IsRowAccessible(TDataDefinition* definition, const QString& text);
  // The saved list's ids the user may see, as "[1,2]"; empty when none is left.
  static QString FilterAccessibleIds(TDataDefinition* definition, const QString& text);
  bool HasReportSettings() const;
  bool HasPivotSettings() const;
  // Pivot settings with a pivot date column.
  bool HasPivotDateColumn() const;
  // The order of grouping ("order_of_grouping") the filter form keeps; nil for none.
  TJsonValue* GetOrderOfGrouping() const { return FOrderOfGrouping.get(); }
  void SetOrderOfGrouping(std::unique_ptr<TJsonValue> order);

  // The text of the time grain the filter form's grain select holds; empty for none.
  QString GrainTypeText;
  // The option whose rows the filter form counts before it confirms (a browse's resolver);
  // 0 for none.
  qint64 CountOptionId = 0;
  // The view's filter keeps a match's child nodes in a tree.
  bool IncludesChildNodes() const { return FIncludeChildNodes; }

private:
  void ResolveSilently(const QList<TConditionData*>& list, TFilterResolveResult& result);
  void ResolveWithForm(const QList<TConditionData*>& list, TFilterResolveResult& result);
  // The two trees of the values join the result's, when they hold anything.
  void AddConditionsOf(const QList<TConditionData*>& list, TDataEditValuesAbs* values,
                       TFilterResolveResult& result);

  qint64 FViewId = 0;
  TTableRef FFilterCondTable;
  TSysFilterCondData* FFilterCondRow = nullptr;
  // The definitions as rows, read from the filter-condition row's "conditions".
  std::unique_ptr<TConditionTable> FOwnTable;
  QList<TConditionData*> FDefinitionRows;
  bool FIncludeChildNodes = false;
  std::unique_ptr<TJsonValue> FCurrentFilters;
  std::unique_ptr<TJsonValue> FKeptFilters;
  std::unique_ptr<TJsonValue> FPreviousFilters;
  bool FFiltersChanged = false;
  std::unique_ptr<TAndCondition> FClient;
  std::unique_ptr<TAndCondition> FRequest;
  std::unique_ptr<TJsonValue> FOrderOfGrouping;
};
