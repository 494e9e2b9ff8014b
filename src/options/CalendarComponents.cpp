#include "options/CalendarComponents.h"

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

namespace {

// The task manager of a calendar as the calendar sees it.
class TOptionCalendarTaskManager : public ICalendarTaskManager {
public:
  explicit TOptionCalendarTaskManager(TOptionManager* manager) : FManager(manager) {}
  TDataBaseModelDst* GetTaskModel() override { return FManager->GetModel(); }
  void EditActRow() override { FManager->EditRow(); }
  void PreviewActRow() override { FManager->PreviewRow(); }

private:
  TOptionManager* FManager;
};

// A calendar panel with the adapter of its task manager.
class TOptionSchedulerDst : public THierarchicalSchedulerDst {
public:
  explicit TOptionSchedulerDst(TOptionManager* tasks)
      : FTasks(std::make_unique<TOptionCalendarTaskManager>(tasks)) {
    SetTaskManager(FTasks.get());
  }

private:
  std::unique_ptr<TOptionCalendarTaskManager> FTasks;
};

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
  TLayoutChartSources(TLayoutForm* layout, TOptionManagerList* managers)
      : FLayout(layout), FManagers(managers) {}
  TDataBaseModelDst* GetOrCreate(const QString& name, qint64 viewId, qint64 optionId) override {
    auto* manager = dynamic_cast<TOptionManager*>(
        FManagers->GetOrCreate(name, nullptr, nullptr, QString(), nullptr, viewId, optionId));
    if (!manager) return nullptr;
    manager->SetLayout(FLayout);
    return manager->GetModel();
  }

private:
  TLayoutForm* FLayout;
  TOptionManagerList* FManagers;
};

TComponentLayoutData* FirstRowOf(TJsonValue* rows) {
  return rows && rows->Count() > 0 ? dynamic_cast<TComponentLayoutData*>(rows->GetItem(0))
                                   : nullptr;
}

TFieldDstAbs* DictionaryFieldIn(TTableDst* table, qint64 fieldId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TFieldDst* field = descriptor && fieldId != 0 ? descriptor->GetSysField(fieldId) : nullptr;
  return field && table ? table->FindField(field->GetName()) : nullptr;
}

// The resources grouped under the superior rows of their relation; false when the set-up ends.
bool ApplyResourceRelation(THierarchicalSchedulerDst* scheduler, TComponentLayoutData* resourceRow,
                           TOptionManager* resources, TOptionManagerList* managers) {
  TJsonValue* relations = resourceRow->GetRelations();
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
  TDataBaseModelDst* model = resources->GetModel();
  if (TFieldDstAbs* detailField =
          DictionaryFieldIn(model ? model->GetTable() : nullptr, detailFieldId))
    model->SetGroupingField(detailField);
  return true;
}

}  // namespace

void InstallCalendarDropSources(bool install) {
  InstallService<ICalendarDropSources>(install ? &gDropSources : nullptr);
}

TBuiltComponent BuildSchedulerComponent(TLayoutForm* layout, TComponentLayoutData* row,
                                        QWidget* parent, TOptionManagerList* managers) {
  TBuiltComponent built;
  auto* tasks = dynamic_cast<TOptionManager*>(managers->GetOrCreateForLayoutRow(row, layout));
  if (!tasks) throw LayoutAbortedException("Nie utworzono komponentu kalendarza.");
  tasks->SetLayout(layout);
  auto* scheduler = PNew<TOptionSchedulerDst>(tasks);
  std::unique_ptr<THierarchicalSchedulerPlaceable> placeable = scheduler->GetPlaceable();
  placeable->SetParent(parent);
  built.PreferredWidth = 600;
  built.PreferredHeight = 300;
  TComponentLayoutData* resourceRow = FirstRowOf(row->GetMainResource());
  if (!resourceRow) {
    ShowInfo(QStringLiteral("Nie przypisano zasobów do kalendarza!"));
  } else if (auto* resources = dynamic_cast<TOptionManager*>(
                 managers->GetOrCreateForLayoutRow(resourceRow, layout))) {
    resources->SetLayout(layout);
    scheduler->SetResourceManager(resources->GetModel());
    scheduler->SetResourceId(resourceRow->IdResourceDefinition);
    const bool related = resourceRow->WindowComponent == TWindowComponentKind::wcReserved5;
    if (!related || ApplyResourceRelation(scheduler, resourceRow, resources, managers)) {
      // The resource grid lists the visible "ident" fields it is given again after grouping.
      scheduler->SetResourceManager(resources->GetModel());
      scheduler->RefreshViews();
    }
  }
  built.Placeable = placeable.release();
  built.OwnsPlaceable = true;
  return built;
}

TBuiltComponent BuildChartComponent(TLayoutForm* layout, TComponentLayoutData* row, QWidget* parent,
                                    TOptionManagerList* managers) {
  TBuiltComponent built;
  TLayoutChartSources sources(layout, managers);
  std::unique_ptr<IPlaceable> placeable = CreateChartComponent(
      row->GetLeftAxis(), row->GetBottomAxis(), row->GetSeries(), sources, parent);
  built.Placeable = placeable.release();
  built.OwnsPlaceable = true;
  built.PreferredWidth = 600;
  built.PreferredHeight = 300;
  return built;
}
