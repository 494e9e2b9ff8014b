/*
 * Groups the rows another option manager holds and shows the grouped lines in this manager's own
 * grid. TGroupOptionManager listens to the source's grid link and passes its rows to
 * TGroupingDatabaseModel, whose group-sum filter makes the groups; RefreshComponent then applies
 * the condition filter and gives the result to the grid. What to group by comes from a view's JSON
 * or from column names. Setters mark the filter dirty, and the next refresh regroups. Grid and
 * model hold bare pointers to lines the filters own, so both let go of them before a rebuild.
 */
#include "options/GroupOption.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "filters/ConditionFilters.h"
#include "filters/Grouping.h"
#include "foundation/Json.h"
#include "foundation/Services.h"

namespace {

// The filtering library's group-sum filter over a group browse. Grouping by names (the group
// browse's choice) switches it from the view's group fields to column names. The day columns
// follow the source grid's conditions; the columns are the grouping manager's, when its layout
// row or its option names them.
class TGroupSums : public IGroupSumFilter, private IGroupSumOwner {
public:
  // FManager is declared before FFilter and so is set first; the filter gets this object as its
  // owner, and the owner callbacks below read FManager.
  explicit TGroupSums(TPObject* manager)
      : FManager(manager), FFilter(TGroupSumFilter::CreateForManager(this)) {}
  void AddGroupField(TFieldDstAbs* field, const QString& caption) override {
    FFilter->AddGroupField(field, caption);
  }
  void AddSumField(TFieldDstAbs* field) override { FFilter->AddSumField(field); }
  void SetGroupColumnsText(const QString& names, const QString& captions) override {
    FFilter->SwitchToColumnNames();
    FFilter->SetGroupColumnsText(names, captions);
  }
  void SetRowColumns(TJsonValue* columns) override { FFilter->SetRowColumns(columns); }
  void SetSumRowColumns(TJsonValue* columns) override { FFilter->SetSumRowColumns(columns); }
  bool IsDirty() override { return FFilter->IsDirty(); }
  void SetDirty() override { FFilter->SetDirty(true); }
  TGridData* MakeGroupedGridData(TGridData* source) override {
    return dynamic_cast<TGridData*>(FFilter->MakeGroupedGridData(source));
  }

private:
  // An empty column list counts as none and gives null, like a manager that is no
  // TGroupOptionManager.
  TJsonValue* GetGroupColumnsJson() override {
    auto* group = dynamic_cast<TGroupOptionManager*>(FManager);
    TJsonValue* columns = group ? group->GetColumnsJson() : nullptr;
    return columns && columns->Count() > 0 ? columns : nullptr;
  }
  // These are the source window's conditions, not the grouping model's own, which RefreshComponent
  // applies to the grouped lines; a gap anywhere on the way from manager to filter gives null.
  TModelConditionAbs* GetReportConditions() override {
    auto* group = dynamic_cast<TGroupOptionManager*>(FManager);
    TOptionManager* source = group ? group->GetSourceManager() : nullptr;
    TDataBaseModelDst* model = source ? source->GetModel() : nullptr;
    auto* filter =
        model ? dynamic_cast<TConditionFilter*>(model->GetFilter(TModelFilterKind::fkCondition))
              : nullptr;
    return filter ? filter->GetCondition() : nullptr;
  }

  TPObject* FManager;
  std::unique_ptr<TGroupSumFilter> FFilter;
};

}  // namespace

// The flag is ignored: both values give the same kind of filter.
std::unique_ptr<IGroupSumFilter> IGroupSumFilters::CreateForManager(TPObject* manager, bool) {
  return std::make_unique<TGroupSums>(manager);
}

// --- TGroupingDatabaseModel ----------------------------------------------------------------------

TGroupingDatabaseModel::TGroupingDatabaseModel(TOptionManager* owner)
    : TDataBaseModelDst(owner),
      FFilter(Service<IGroupSumFilters>().CreateForManager(owner, true)),
      FLayoutCache(CreateCacheLayoutTable()) {}

TGroupingDatabaseModel::~TGroupingDatabaseModel() {
  // The lines shown go with the filter, before the base model lets go of the rest.
  SetShownGridData(nullptr);
  RemoveCacheLayoutTable(FLayoutCache);
}

// The grid data is not owned here. The filter is marked dirty even for the same pointer, since the
// rows behind it can have changed.
void TGroupingDatabaseModel::SetSourceGridData(TGridData* gridData) {
  FSource = gridData;
  if (FFilter) FFilter->SetDirty();
}

void TGroupingDatabaseModel::SetGroupColumnsText(const QString& names, const QString& captions) {
  if (FFilter) FFilter->SetGroupColumnsText(names, captions);
}

// Falls back to one reused empty grid data when there is no source, row, filter or result, so the
// caller gets lines to show and no null. The changed flag tells whether the filter was dirty, so
// that results built on earlier lines can be made again.
TGridData* TGroupingDatabaseModel::BuildGroupedGridData(bool& changed) {
  changed = false;
  if (FSource && FSource->GetRowCount() > 0 && FFilter) {
    changed = FFilter->IsDirty();
    if (TGridData* grouped = FFilter->MakeGroupedGridData(FSource)) {
      // Painted one by one, each group's reference would read its row on its own.
      if (changed) TCacheLayoutTable::FillOutsideDataAsDisplayString(grouped, FLayoutCache);
      return grouped;
    }
  }
  if (!FEmpty) FEmpty = std::make_unique<TGridData>();
  return FEmpty.get();
}

// View id 0 or no descriptor leaves the filter's settings as they are.
void TGroupingDatabaseModel::OpenView(qint64 viewId, qint64 optionId) {
  if (viewId == 0) return;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return;
  TTableRef views = descriptor->GetTable(TSysOptionDstTable::GetSysViewTableId());
  TTableRowDstAbs* view = views ? views->FindRowById(viewId) : nullptr;
  ApplyViewDefinition(view, descriptor->GetSysOption(optionId));
}

// Group and sum fields are added in the view's order, with none cleared first, and an element
// whose field the option does not know is skipped. Without an option that is every element, though
// the row columns are still set.
void TGroupingDatabaseModel::ApplyViewDefinition(TJsonValue* view, TSysOptionDst* option) {
  if (!view || !FFilter) return;
  // A view's column names its field by "field", as the row columns do; "fieldname" is read where
  // an older view row has it instead.
  auto fieldOf = [option](TJsonValue* element) -> TFieldDstAbs* {
    QString name = element->GetChildString(QStringLiteral("field"));
    if (name.isEmpty()) name = element->GetChildString(QStringLiteral("fieldname"));
    return option ? option->FindOptionField(name) : nullptr;
  };
  if (TJsonValue* groups = view->FindChild(QStringLiteral("group_columns")))
    for (int i = 0; i < groups->Count(); ++i)
      if (TFieldDstAbs* field = fieldOf(groups->GetItem(i)))
        FFilter->AddGroupField(field,
                               groups->GetItem(i)->GetChildString(QStringLiteral("caption")));
  if (TJsonValue* sums = view->FindChild(QStringLiteral("sum_columns")))
    for (int i = 0; i < sums->Count(); ++i)
      if (TFieldDstAbs* field = fieldOf(sums->GetItem(i))) FFilter->AddSumField(field);
  FFilter->SetRowColumns(view->FindChild(QStringLiteral("row_columns")));
  FFilter->SetSumRowColumns(view->FindChild(QStringLiteral("sum_row_columns")));
}

void TGroupingDatabaseModel::BindToOption(TSysOptionDst* option) {
  FOption = option;
  if (!FFilter) return;
  FFilter->SetRowColumns(nullptr);
  FFilter->SetSumRowColumns(nullptr);
}

// --- TGroupOptionManager -------------------------------------------------------------------------

TGroupOptionManager::TGroupOptionManager() { SetGroupingView(true); }

TGroupOptionManager::~TGroupOptionManager() {
  // The link holds this manager as a listener and would otherwise call it after it is gone.
  if (FSourceLink) FSourceLink->RemoveListener(this);
}

void TGroupOptionManager::GridModelLinkGone(TGridModelLink* link) {
  // A link that is not the current one is ignored. For the current one the pointer is cleared, so
  // the destructor does not touch a dead link.
  if (link != FSourceLink) return;
  FSourceLink = nullptr;
  FSource = nullptr;
  // The source's rows went with it.
  if (TGroupingDatabaseModel* model = GroupingModel()) model->SetSourceGridData(nullptr);
}

TGroupingDatabaseModel* TGroupOptionManager::GroupingModel() const {
  return dynamic_cast<TGroupingDatabaseModel*>(FModel.get());
}

void TGroupOptionManager::OpenModel() {
  if (!FModel) FModel = std::make_unique<TGroupingDatabaseModel>(this);
  GroupingModel()->OpenView(FViewId, FOptionId);
}

void TGroupOptionManager::SetDataModel(TOptionManager* source) {
  // Leaves the old link before the pointer is replaced, or the old source would go on sending its
  // rows here.
  if (FSourceLink) FSourceLink->RemoveListener(this);
  FSource = source;
  FSourceLink = source ? source->GetGridLink() : nullptr;
  // GroupingModel gives null until the model is made, and the next line uses it unchecked.
  if (!GroupingModel()) OpenModel();
  GroupingModel()->SetSourceGridData(FSourceLink ? FSourceLink->GetGridData() : nullptr);
  if (FSourceLink) FSourceLink->AddListener(this);
}

void TGroupOptionManager::SetGrouping(const QString& names, const QString& captions) {
  if (!GroupingModel()) OpenModel();
  GroupingModel()->SetGroupColumnsText(names, captions);
}

void TGroupOptionManager::RefreshComponent() {
  TGroupingDatabaseModel* model = GroupingModel();
  if (!model) return;
  TGridDst* grid = FLink ? GetGrid() : nullptr;
  // The grid lets go of the lines it shows before regrouping or the condition frees them.
  if (grid) {
    grid->LockRedraw();
    FLink->SetGridData(nullptr);
  }
  model->SetShownGridData(nullptr);
  bool changed = false;
  TGridData* grouped = model->BuildGroupedGridData(changed);
  TModelFilterAbs* condition = model->GetFilter(TModelFilterKind::fkCondition);
  // Lines grouped anew may stand where the freed ones stood: the condition's result is made
  // again, never kept.
  if (condition && changed) condition->SetDirty(true);
  // Without a condition filter, or when its result is no TGridData, the grouped lines are shown
  // unfiltered.
  auto* shown = condition ? dynamic_cast<TGridData*>(condition->Apply(grouped)) : grouped;
  model->SetShownGridData(shown ? shown : grouped);
  if (!grid) return;
  FLink->SetGridData(shown ? shown : grouped);
  grid->Rebuild();
  grid->UnlockRedraw();
}

void TGroupOptionManager::SetLayoutRow(TComponentLayoutData* row) {
  // Compared before the base call, after which FLayoutRow may already be the new row.
  const bool changed = row && row != FLayoutRow;
  TOptionManager::SetLayoutRow(row);
  TGroupingDatabaseModel* model = GroupingModel();
  // Regrouping is asked for only when the row is new and the manager has columns of its own; it
  // happens at the next refresh, not here.
  if (!changed || !model || !model->Filter() || !FColumns || FColumns->Count() == 0) return;
  model->Filter()->SetDirty();
}

void TGroupOptionManager::ApplyResolver(TFilterResolverAbs* resolver,
                                        const TFilterResolveResult& result, bool silent) {
  // Silent for the base: it would have the model read the option's rows.
  TOptionManager::ApplyResolver(resolver, result, true);
  if (!silent) RefreshComponent();
}

// Takes the source's new rows and regroups at once. A null only detaches the source, and what the
// grid shows stays until the next RefreshComponent.
void TGroupOptionManager::GridDataReplaced(TGridData* gridData) {
  TGroupingDatabaseModel* model = GroupingModel();
  if (!model) return;
  model->SetSourceGridData(gridData);
  if (gridData) RunGuarded([this] { RefreshComponent(); });
}
