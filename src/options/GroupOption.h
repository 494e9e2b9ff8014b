#pragma once
// The grouped grid of a group browse: the rows of another grid grouped and summed, following
// that grid whenever it gets new grid data. The grouping itself is the filtering library's
// group-sum filter.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <memory>

#include "options/OptionManager.h"

class TFieldDstAbs;
class TGridData;
class TJsonValue;

// Client-side grouping with sums of a grid data.
class IGroupSumFilter {
public:
  virtual ~IGroupSumFilter() = default;
  virtual void AddGroupField(TFieldDstAbs* field, const QString& caption) = 0;
  virtual void AddSumField(TFieldDstAbs* field) = 0;
  // One entry per line.
  virtual void SetGroupColumnsText(const QString& names, const QString& captions) = 0;
  virtual void SetRowColumns(TJsonValue* columns) = 0;
  virtual void SetSumRowColumns(TJsonValue* columns) = 0;
  virtual bool IsDirty() = 0;
  virtual void SetDirty() = 0;
  // The grouped grid data (the filter's), built when dirty; nil for an empty source.
  virtual TGridData* MakeGroupedGridData(TGridData* source) = 0;
};

// Makes group-sum filters: the filtering library's.
class IGroupSumFilters {
public:
  virtual ~IGroupSumFilters() = default;
  virtual std::unique_ptr<IGroupSumFilter> CreateForManager(TPObject* manager, bool ownsResult);
};

class TGroupingDatabaseModel : public TDataBaseModelDst {
public:
  explicit TGroupingDatabaseModel(TOptionManager* owner);
  ~TGroupingDatabaseModel() override;

  // The cache the display texts of the grouped lines' references come from: the model's own.
  TCacheLayoutTable* GetGroupLayoutCache() const { return FLayoutCache; }

  void SetSourceGridData(TGridData* gridData);
  TGridData* GetSourceGridData() const { return FSource; }
  void SetGroupColumnsText(const QString& names, const QString& captions);
  // The grouped rows of the source; an empty grid data while the source has no rows. Lines
  // grouped anew have the rows their references show read together, one select per option.
  TGridData* BuildGroupedGridData(bool& changed);
  // Group and sum fields and the row definitions of the view; nothing for view 0.
  void OpenView(qint64 viewId, qint64 optionId);
  // The view row's definitions handed to the filter; fields the option lacks are left out.
  void ApplyViewDefinition(TJsonValue* view, TSysOptionDst* option);
  // Grouping another window's rows: the option is the window's, no view's row definitions
  // apply and the groups are told by column names.
  void BindToOption(TSysOptionDst* option);
  TSysOptionDst* GetBoundOption() const { return FOption; }
  IGroupSumFilter* Filter() const { return FFilter.get(); }
  // The grouped lines the manager shows are the model's grid data; nil while they are made.
  void SetShownGridData(TGridData* shown) { SetGridDataMadeElsewhere(shown); }

private:
  std::unique_ptr<IGroupSumFilter> FFilter;
  // In the process-wide list of caches while the model lives.
  TCacheLayoutTable* FLayoutCache = nullptr;
  std::unique_ptr<TGridData> FEmpty;
  TGridData* FSource = nullptr;
  TSysOptionDst* FOption = nullptr;
};

class TGroupOptionManager : public TOptionManager, private IGridModelListener {
public:
  TGroupOptionManager();
  ~TGroupOptionManager() override;

  // The grid whose rows are grouped: its grid data now and whenever it is replaced.
  void SetDataModel(TOptionManager* source);
  void SetGrouping(const QString& names, const QString& captions);
  TGroupingDatabaseModel* GroupingModel() const;
  // The manager whose grid is grouped; nil before SetDataModel.
  TOptionManager* GetSourceManager() const { return FSource; }

  void OpenModel() override;
  // The grouped lines that pass the manager's own condition.
  void RefreshComponent() override;
  void Refresh() override {}
  // The layout row's columns, when it has them, are the grouped grid's columns.
  void SetLayoutRow(TComponentLayoutData* row) override;
  // The conditions become the manager's own and narrow the grouped lines; the rows stay the
  // source's, nothing is read.
  void ApplyResolver(TFilterResolverAbs* resolver, const TFilterResolveResult& result,
                     bool silent) override;
  bool IsGroupBrowse() override { return true; }
  bool GroupsRows() override { return true; }

private:
  void GridDataReplaced(TGridData* gridData) override;
  // The source's manager went first, and its link with it.
  void GridModelLinkGone(TGridModelLink* link) override;

  TOptionManager* FSource = nullptr;
  // The link this view listens to; it lives as long as the source's manager, whose component
  // may come and go meanwhile.
  TGridModelLink* FSourceLink = nullptr;
};
