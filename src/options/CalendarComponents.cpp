/*
 * Builds a calendar or a chart for a layout row and feeds it from option managers, which are found
 * in or added to the layout's shared manager list. For the calendar, the panel is made first
 * because its period limits the task manager; the resource manager follows, and after it the
 * optional grouping under a master option. For the chart, a small adapter turns each request for a
 * data source into a manager's model. Apart from these builders, one static object answers which
 * option manager a dragged row came from, and it is reachable only while installed as a service.
 */
#include "options/CalendarComponents.h"

#include "options/Browse.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "foundation/Json.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "options/OptionManagerList.h"
#include "views/CalendarGrid.h"
#include "views/ChartComponent.h"
#include "views/GridDrag.h"
#include "views/HierarchicalCalendar.h"
#include "views/SchedulerModel.h"

namespace {

// The task manager of a calendar as the calendar sees it.
class TOptionCalendarTaskManager : public ICalendarTaskManager {
public:
  // Holds a bare pointer and forwards to it, so the manager has to outlive the adapter.
  explicit TOptionCalendarTaskManager(TOptionManager* manager) : FManager(manager) {}
  TDataBaseModelDst* GetTaskModel() override { return FManager->GetModel(); }
  bool EditActRow() override { return FManager->EditRow(); }
  void PreviewActRow() override { FManager->PreviewRow(); }

private:
  TOptionManager* FManager;
};

// A calendar panel with the adapter of its task manager.
class TOptionSchedulerDst : public THierarchicalSchedulerDst {
public:
  TOptionSchedulerDst() = default;
  // The adapter is stored in FTasks before its address is passed on, because SetTaskManager
  // receives only a bare pointer and the panel has to keep the object alive.
  void SetTasks(TOptionManager* tasks) {
    FTasks = std::make_unique<TOptionCalendarTaskManager>(tasks);
    SetTaskManager(FTasks.get());
  }

private:
  std::unique_ptr<TOptionCalendarTaskManager> FTasks;
};

// A view of whichever manager Find last put into Manager. With no manager, or with a manager that
// has no layout row, the ids read as 0 and a refresh does nothing.
class TOptionDropSource : public ICalendarDropSource {
public:
  TOptionManager* Manager = nullptr;
  qint64 GetOptionId() override { return Manager ? Manager->GetOptionId() : 0; }
  qint64 GetResourceDefinitionId() override {
    TComponentLayoutData* row = Manager ? Manager->GetLayoutRow() : nullptr;
    return row ? row->IdResourceDefinition : 0;
  }
  void RefreshData() override {
    if (Manager && Manager->GetModel()) Manager->GetModel()->Refresh();
  }
};

class TOptionDropSources : public ICalendarDropSources {
public:
  // The same FSource is re-aimed on each call, so a returned pointer describes the latest drag
  // only and should not be kept across calls. A null drag, or one whose source is not a
  // TOptionManager, clears the manager and gives nullptr.
  ICalendarDropSource* Find(TOptionDragObject* drag) override {
    FSource.Manager = drag ? dynamic_cast<TOptionManager*>(drag->SourceManager) : nullptr;
    return FSource.Manager ? &FSource : nullptr;
  }

private:
  TOptionDropSource FSource;
};

TOptionDropSources gDropSources;

class TLayoutChartSources : public IChartDataSources {
public:
  TLayoutChartSources(TLayoutForm* layout, TOptionComponentsList* managers)
      : FLayout(layout), FManagers(managers) {}
  // The manager comes from the shared list, so the chart works on the layout's own managers rather
  // than private ones. The result is nullptr when the list yields something other than a
  // TOptionManager.
  TDataBaseModelDst* GetOrCreate(const QString& name, qint64 viewId, qint64 optionId) override {
    auto* manager = dynamic_cast<TOptionManager*>(
        FManagers->GetOrCreate(name, nullptr, nullptr, QString(), nullptr, viewId, optionId));
    if (!manager) return nullptr;
    manager->SetLayout(FLayout);
    return manager->GetModel();
  }

private:
  TLayoutForm* FLayout;
  TOptionComponentsList* FManagers;
};

// The calendar's task manager: the layout's under the row's name when it has one, else made for
// the browse (the factory's own makes managers of option components only). Its model reads only
// the tasks of the calendar's period, into a table of its own: the option's kept table stays
// whole for the other windows, and the open reads no other tasks.
TOptionManager* TaskManagerForRow(TComponentLayoutData* row, TLayoutForm* layout,
                                  TOptionComponentsList* managers, const QString& period) {
  if (auto* found =
          dynamic_cast<TOptionManager*>(managers->FindComponent(row->Name, row->IdSysOption))) {
    // A manager already in the list gets only the new period condition; its layout, row and
    // settings stay as they were set.
    found->SetAdditionalCondition(period);
    return found;
  }
  auto manager = std::make_unique<TOptionManager>();
  // The condition, layout, row and settings all go in before CreateManager, so that the manager is
  // already limited to the period when it is set up.
  manager->SetAdditionalCondition(period);
  manager->SetLayout(layout);
  manager->SetLayoutRow(row);
  // A layout that is not a browse is allowed: the manager is then created without saved settings,
  // init data or action.
  auto* browse = dynamic_cast<TLayoutBrowse*>(layout);
  if (browse) manager->SetSettings(browse->Settings);
  manager->CreateManager(managers->LayoutCache, browse ? browse->InitData : nullptr, QString(),
                         nullptr, browse ? browse->Action : nullptr, row->Name, row->IdSysView,
                         row->IdSysEditForm, row->IdSysOption);
  // The bare pointer is taken before the move, since the unique_ptr is empty once the list owns
  // the manager.
  TOptionManager* made = manager.get();
  managers->Add(std::move(manager));
  return made;
}

// What the calendar reads of its resource entry (a layout row, or its JSON as the row holds it).
struct TResourceEntry {
  // The defaults describe an entry without option, view or relation. Relations is borrowed from
  // the row and is not freed here.
  qint64 OptionId = 0;
  QString Name;
  qint64 ViewId = 0;
  qint64 DefinitionId = 0;
  bool Related = false;
  TJsonValue* Relations = nullptr;
};

// Only the first entry counts; further resources are ignored. Null or empty rows give false and
// leave the entry untouched.
bool FirstResourceOf(TJsonValue* rows, TResourceEntry& entry) {
  TJsonValue* item = rows && rows->Count() > 0 ? rows->GetItem(0) : nullptr;
  if (!item) return false;
  // A typed row is read through its members, and Related then comes from its component kind; plain
  // JSON goes through the child lookups below.
  if (auto* row = dynamic_cast<TComponentLayoutData*>(item)) {
    entry = {row->IdSysOption,
             row->Name,
             row->IdSysView,
             row->IdResourceDefinition,
             row->WindowComponent == TWindowComponentKind::wcReserved5,
             row->GetRelations()};
    return true;
  }
  entry.OptionId = item->GetChildInteger(QStringLiteral("id_sys_option"));
  entry.Name = item->GetChildString(QStringLiteral("name"));
  entry.ViewId = item->GetChildInteger(QStringLiteral("id_sys_view"));
  entry.DefinitionId = item->GetChildInteger(QStringLiteral("id_resource_definition"));
  // Constant 104: the resources are grouped under the rows of their relation's option.
  entry.Related =
      item->GetChildInteger(QStringLiteral("id_sys_const_list-window_component")) == 104;
  entry.Relations = item->FindChild(QStringLiteral("relations"));
  return true;
}

// Goes from id to field in two steps: the dictionary gives the field's name, and the name is
// looked up in the given table. Id 0, an unknown id, a missing dictionary or a null table all give
// nullptr.
TFieldDstAbs* DictionaryFieldIn(TTableDst* table, qint64 fieldId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TFieldDst* field = descriptor && fieldId != 0 ? descriptor->GetSysField(fieldId) : nullptr;
  return field && table ? table->FindField(field->GetName()) : nullptr;
}

// The resources grouped under the superior rows of their relation; false when the set-up ends.
bool ApplyResourceRelation(THierarchicalSchedulerDst* scheduler, TJsonValue* relations,
                           TOptionManager* resources, TOptionComponentsList* managers) {
  // The only case that returns false, which makes the caller skip its second SetResourceManager
  // and the view refresh. The later failures return true, so with an option id of 0, for example,
  // the message is shown and the resources are still displayed, just not grouped.
  if (!relations || relations->Count() == 0) {
    ShowInfo(QStringLiteral("Brak relacji nadrzędnej dla opcji zasobów"));
    return false;
  }
  TJsonValue* relation = relations->GetItem(0);
  const qint64 masterOption = relation->GetChildInteger(QStringLiteral("id_sys_option"));
  if (masterOption == 0) {
    ShowInfo(QStringLiteral("Nie podano nadrzędnej opcji w relacji zasobów"));
    return true;
  }
  auto* master = dynamic_cast<TOptionManager*>(
      managers->GetOrCreate(relation->GetChildString(QStringLiteral("name")), nullptr, nullptr,
                            QString(), nullptr, 0, masterOption));
  if (!master || !master->GetModel()) return true;
  scheduler->SetResourceMasterManager(master->GetModel());
  const qint64 masterFieldId = relation->GetChildInteger(QStringLiteral("id_sys_field-master"));
  TTableDst* masterTable = master->GetModel()->GetTable();
  // A named master field is resolved through the dictionary; with id 0 the table's "id" field is
  // looked up instead, which here serves only to check that the table has one.
  TFieldDstAbs* masterField =
      masterFieldId != 0 ? DictionaryFieldIn(masterTable, masterFieldId)
                         : (masterTable ? masterTable->FindField(QStringLiteral("id")) : nullptr);
  if (!masterField) {
    ShowInfo(QStringLiteral("Nie znaleziona pola master dla relacji zasobów"));
    return true;
  }
  // The master's id is the key the rows are grouped by when no other field is named.
  scheduler->SetKeyField(masterFieldId != 0 ? masterField : nullptr);
  const qint64 detailFieldId = relation->GetChildInteger(QStringLiteral("id_sys_field-detail"));
  if (detailFieldId == 0) {
    ShowInfo(QStringLiteral("Nie podano pola detail dla opcji podrzędnej w relacji zasobów"));
    return true;
  }
  // The master side is already set by now. When the detail field is not found in the resource
  // table, the model's grouping is left alone and no message appears.
  TDataBaseModelDst* model = resources->GetModel();
  if (TFieldDstAbs* detailField =
          DictionaryFieldIn(model ? model->GetTable() : nullptr, detailFieldId))
    model->SetGroupingField(detailField);
  return true;
}

}  // namespace

// The service receives the address of a static object, so nothing is allocated or freed; passing
// false takes it out by installing nullptr.
void InstallCalendarDropSources(bool install) {
  InstallService<ICalendarDropSources>(install ? &gDropSources : nullptr);
}

TBuiltComponent BuildSchedulerComponent(TLayoutForm* layout, TComponentLayoutData* row,
                                        QWidget* parent, TOptionComponentsList* managers) {
  TBuiltComponent built;
  auto* scheduler = PNew<TOptionSchedulerDst>();
  TSchedulerDst* calendar = scheduler->Calendar();
  // The period is read from the calendar just made, so the panel must exist before its task
  // manager does.
  scheduler->SetTasks(TaskManagerForRow(
      row, layout, managers,
      TSchedulerModel::PeriodCondition(calendar->PeriodStart(), calendar->PeriodEnd())));
  std::unique_ptr<THierarchicalSchedulerPlaceable> placeable = scheduler->GetPlaceable();
  placeable->SetParent(parent);
  built.PreferredWidth = 600;
  built.PreferredHeight = 300;
  TResourceEntry entry;
  TOptionManager* resources = nullptr;
  // Without a resource entry, or when its manager is not a TOptionManager, the calendar is still
  // returned with its tasks but without resources.
  if (!FirstResourceOf(row->GetMainResource(), entry)) {
    ShowInfo(QStringLiteral("Nie przypisano zasobów do kalendarza!"));
  } else if ((resources = dynamic_cast<TOptionManager*>(
                  managers->GetOrCreate(entry.Name, nullptr, nullptr, QString(), nullptr,
                                        entry.ViewId, entry.OptionId)))) {
    resources->SetLayout(layout);
    // The resource model is set before the relation is applied and once more afterwards, because
    // ApplyResourceRelation may change the model's grouping field.
    scheduler->SetResourceManager(resources->GetModel());
    scheduler->SetResourceId(entry.DefinitionId);
    if (!entry.Related || ApplyResourceRelation(scheduler, entry.Relations, resources, managers)) {
      // The resource grid lists the visible "ident" fields it is given again after grouping.
      scheduler->SetResourceManager(resources->GetModel());
      scheduler->RefreshViews();
    }
  }
  // Ownership passes to the caller: the pointer is released here and OwnsPlaceable tells the
  // receiver to free it.
  built.Placeable = placeable.release();
  built.OwnsPlaceable = true;
  return built;
}

TBuiltComponent BuildChartComponent(TLayoutForm* layout, TComponentLayoutData* row, QWidget* parent,
                                    TOptionComponentsList* managers) {
  TBuiltComponent built;
  // The adapter lives on the stack, so it can serve requests only while CreateChartComponent runs;
  // the chart must hold on to the models it was given, not to the adapter.
  TLayoutChartSources sources(layout, managers);
  std::unique_ptr<IPlaceable> placeable = CreateChartComponent(
      row->GetLeftAxis(), row->GetBottomAxis(), row->GetSeries(), sources, parent);
  built.Placeable = placeable.release();
  built.OwnsPlaceable = true;
  built.PreferredWidth = 600;
  built.PreferredHeight = 180;
  return built;
}
