#include "options/GroupBrowse.h"

#include <stdexcept>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "foundation/Json.h"
#include "views/GridContracts.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

// The action row the group tab was opened with: made here, not part of the action table, and
// owned by the tab. It goes after the panel, which reads it while it goes.
struct TGroupActionRow {
  std::unique_ptr<TSysActionDst> Row = PMake<TSysActionDst>();
};

class TGroupBrowsePanel : private TGroupActionRow, public TBrowsePanelDst {
public:
  TGroupBrowsePanel() : TBrowsePanelDst(nullptr, true) { Action = Row.get(); }
};

}  // namespace

TExternalGroupOptionManager::TExternalGroupOptionManager() {
  // The grouping view keeps the show, refresh, source-row and group-browse actions out.
  SetGroupingView(true);
  SetReadOnly(true);
}

void TExternalGroupOptionManager::OpenModel() {
  if (!FModel) FModel = std::make_unique<TGroupingDatabaseModel>(this);
  GroupingModel()->BindToOption(GetOptionDefinition());
}

void TExternalGroupOptionManager::RefreshComponent() {
  TGroupOptionManager::RefreshComponent();
  TGridModelLink* link = GetGridLink();
  TGridData* grouped = link ? link->GetGridData() : nullptr;
  if (!grouped) return;
  KeepSourceWidths(grouped);
  if (FSortColumnName.isEmpty()) return;
  // Grouped anew, the rows come sorted by the group column again; grid data already sorted by
  // it keeps the direction the user chose.
  IGridColumn* column = grouped->GetAllColumns()->FindByFieldName(FSortColumnName);
  if (column && grouped->GetSortColumn() != column) grouped->SortByColumn(column);
}

void TExternalGroupOptionManager::KeepSourceWidths(TGridData* grouped) {
  TGroupingDatabaseModel* model = GroupingModel();
  TGridData* source = model ? model->GetSourceGridData() : nullptr;
  if (!source) return;
  // A column the window shows is as wide here as there, whatever the grouped rows measure.
  TGridColumnList* columns = grouped->GetAllColumns();
  for (int i = 0; i < columns->GetCount(); ++i) {
    auto* own = dynamic_cast<TGridColumnAbs*>(columns->GetColumn(i));
    auto* shown =
        own ? dynamic_cast<TGridColumnAbs*>(source->GetAllColumns()->FindByName(own->Name))
            : nullptr;
    if (!shown) continue;
    own->SetFixedWidth(false);
    own->SetWidthFactor(shown->GetWidth());
    own->SetFixedWidth(true);
  }
  if (TGridDst* grid = GetGrid()) grid->MainGrid()->ApplyColumnWidths();
}

QString TPGroupBrowse::GroupLevels(IGridColumn* column) {
  if (!column || column->Name.isEmpty()) return QString();
  TDataDefinition* definition = column->Definition;
  const bool freeRow =
      definition && definition->Domain && definition->Domain->HasKind(TDomainKind::dkFreeRow);
  return freeRow ? QStringLiteral("id_sys_option\n") + column->Name : column->Name;
}

TGroupBrowseView TPGroupBrowse::Show(TOptionManager* source) {
  TGroupBrowseView view;
  TGridDst* grid = source ? source->GetGrid() : nullptr;
  TGridMain* main = grid ? grid->MainGrid() : nullptr;
  if (!main) return view;
  IGridColumn* column = main->GetColumnAt(main->Col());
  if (!column || !main->GetCellValue(main->Col(), main->Row())) return view;
  const QString levels = GroupLevels(column);
  if (levels.isEmpty()) return view;

  auto panel = PMake<TGroupBrowsePanel>();
  panel->setObjectName(QStringLiteral("groupBrowse"));
  TSysActionDst* action = panel->Action;
  action->SetKind(TJsonKind::jkObject);
  action->SetChildString(QStringLiteral("id_sys_const_item-action_type"), QStringLiteral("22"));
  action->SetChildString(QStringLiteral("name"), source->GetCaption());
  action->GetOrAddChild(QStringLiteral("id_sys_option"))->SetInt64(source->GetOptionId());
  // The grouping is no browse of the option: nothing of it is kept as the option's settings.
  panel->SettingsFrozen = true;

  auto manager = PMake<TExternalGroupOptionManager>();
  view.Manager = manager.get();
  // What the tab is titled, its print is titled too.
  manager->SetCaption(source->GetCaption());
  manager->SetGrouping(levels, QString(levels.count(u'\n'), u'\n'));
  manager->SetSortColumnName(column->Name);
  manager->SetDataModel(source);
  // The layout places the grouping manager where it would make a manager of the option: no
  // filter form is asked and no rows are read for the tab.
  panel->PlacedManager = std::move(manager);
  try {
    panel->BuildLayout();
  } catch (const std::exception&) {
    return TGroupBrowseView();
  }
  view.Caption = source->GetCaption();
  panel->SetTitle(view.Caption);
  panel->SetDescription(column->GetCaption());
  view.Manager->RefreshComponent();
  if (TGridDst* grouped = view.Manager->GetGrid()) grouped->GoToActRow();
  view.Panel = std::move(panel);
  return view;
}
