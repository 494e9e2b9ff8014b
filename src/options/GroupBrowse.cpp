#include "options/GroupBrowse.h"

#include <QtCore/QPointer>
#include <QtGui/QResizeEvent>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "forms/TitlePanels.h"
#include "ui/Panels.h"
#include "views/GridContracts.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

// The group view's tab: the title on top, the grouped grid under it.
class TGroupBrowsePanel : public TPanelDst {
public:
  using TPanelDst::TPanelDst;
  QPointer<TTableTitlePanel> Title;
  QPointer<QWidget> Component;

protected:
  void resizeEvent(QResizeEvent* event) override {
    TPanelDst::resizeEvent(event);
    const int top = Title ? Title->height() : 0;
    if (Title) Title->setGeometry(0, 0, width(), top);
    if (Component) Component->setGeometry(0, top, width(), std::max(0, height() - top));
  }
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
  if (IGridColumn* column = grouped->GetAllColumns()->FindByFieldName(FSortColumnName))
    grouped->SetSortColumn(column);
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

  view.Manager = PMake<TExternalGroupOptionManager>();
  view.Manager->SetGrouping(levels, QString(levels.count(u'\n'), u'\n'));
  view.Manager->SetSortColumnName(column->Name);
  view.Manager->SetDataModel(source);
  auto panel = PMake<TGroupBrowsePanel>();
  panel->setObjectName(QStringLiteral("groupBrowse"));
  panel->Title = PNew<TTableTitlePanel>(nullptr);
  panel->Title->setParent(panel.get());
  view.Caption = source->GetCaption();
  panel->Title->SetTitle(view.Caption);
  panel->Title->SetDescription(column->GetCaption());
  panel->Component = view.Manager->CreateComponent(panel.get(), 0, nullptr);
  view.Manager->RefreshComponent();
  if (TGridDst* grouped = view.Manager->GetGrid()) grouped->GoToActRow();
  view.Panel = std::move(panel);
  return view;
}
