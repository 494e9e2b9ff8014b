/*
 * Shows an option's rows as a tree, with an action panel and sometimes a title above it. The
 * manager finds the id and parent fields in its model's table, and the panel loads the tree from
 * them. Changes reach the tree in two ways: RefreshComponent empties and rebuilds it, while
 * RebuildGridPanel compares row ids and adds or removes only what differs. FGridDataBuilding marks
 * the full rebuild, so that GridDataBuilt leaves the tree alone meanwhile. The last filter result
 * is kept in the manager and given to each new panel.
 */
#include "options/TreeOption.h"

#include <QtCore/QSet>
#include <QtGui/QResizeEvent>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "filters/CompoundConditions.h"
#include "filters/FilterResolver.h"
#include "foundation/Json.h"
#include "options/Actions.h"
#include "options/ManagerAdapters.h"

// The result can be negative, which is not a count: RefreshComponent then shows 0, and
// RebuildGridPanel leaves the number on display unchanged.
int GridDataAbsRowCount(TDataBaseModelDst* model);

// --- TTreeOptionManager --------------------------------------------------------------------------

TTreeOptionManager::TTreeOptionManager() = default;

TTreeOptionManager::~TTreeOptionManager() = default;

void TTreeOptionManager::CreateManager(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                                       const QString& captionText, TComponentLayoutData* row,
                                       TSysActionDst* sourceAction, const QString& componentName,
                                       qint64 viewId, qint64 editFormId, qint64 optionId) {
  TOptionManager::CreateManager(cache, initData, captionText, row, sourceAction, componentName,
                                viewId, editFormId, optionId);
  // Comes after the base call, which may have opened the model. If there is no table yet, the two
  // getters search again later.
  FindTreeFields();
}

// The parent link is a field named after the option itself: rows of an option "folder" point to
// their parent through "id_folder". Without a table both fields stay as they were.
void TTreeOptionManager::FindTreeFields() {
  TTableDst* table = FModel ? FModel->GetTable() : nullptr;
  TRelatedRowList* fields = table ? table->GetFields() : nullptr;
  if (!fields) return;
  FIdField = fields->FindFieldByName(QStringLiteral("id"));
  FParentField = fields->FindFieldByName(QStringLiteral("id_") + GetOptionName());
}

// A field not found is searched for again on each request, so a getter called before the table was
// there does not fix the answer at null. GetParentField works the same way.
TFieldDstAbs* TTreeOptionManager::GetIdField() {
  if (!FIdField) FindTreeFields();
  return FIdField;
}

TFieldDstAbs* TTreeOptionManager::GetParentField() {
  if (!FParentField) FindTreeFields();
  return FParentField;
}

// Only kind 1 is changed, to 6; a kind 3, for instance, passes through as 3.
quint8 TTreeOptionManager::GetTreePanelKind() {
  const quint8 kind = GetActionPanelKind();
  return kind == 1 ? 6 : kind;
}

QWidget* TTreeOptionManager::CreateComponent(QWidget* parent, quint8 choiceKind,
                                             TJsonValue* settings) {
  // Kinds 1 and 2 both mean choosing; the exact kind is kept beside the flag.
  FChoiceMode = choiceKind == 1 || choiceKind == 2;
  FChoiceKind = choiceKind;
  // Null settings leave those given earlier in force.
  if (settings) FSettings = settings;
  const bool readOnly = IsReadOnly();
  FreeComponent();
  // Record operations read the act row and the marked rows through the link, as a grid's do.
  if (!FLink) FLink = std::make_unique<TGridModelLink>(FModel.get());
  TTreeOptionPanel* panel =
      TTreeOptionPanel::CreateForManager(this, GetTreePanelKind(), readOnly, FTreeSelectionMode);
  panel->setParent(parent);
  FComponent = panel;
  // A filter may have been resolved before this panel existed or for the one it replaces. It is
  // applied before Rebuild, so the rows are built with the filter already known.
  if (IOptionComponent* component = panel->GetOptionComponent()) {
    component->ApplyResolvedFilter(FLastResolved);
    component->Rebuild();
  }
  // Just a starting height: resizeEvent lays out the parts again when the panel gets its real
  // size.
  panel->resize(panel->width(), 220);
  FPlaceable = std::make_unique<TOptionManagerPlaceable>(this);
  CollectActionDefinitions();
  // ApplyResolver writes the description only to a panel that exists, so a panel made later gets
  // it here.
  if (ShowsBrowseDescription()) panel->SetDescription(GetCaptionDetail());
  return panel;
}

void TTreeOptionManager::OpenModel() {
  // Dropped before the base opens the model, so that conditions from an earlier opening are not
  // carried into it.
  FClientConditions = nullptr;
  TOptionManager::OpenModel();
}

void TTreeOptionManager::ApplyResolver(TFilterResolverAbs* resolver,
                                       const TFilterResolveResult& result, bool silent) {
  // Stored before the checks, with its Cancelled flag, because CreateComponent hands the latest
  // result to the next panel.
  FLastResolved = {result.ClientConditions, result.RequestConditions, result.RefreshData,
                   result.Cancelled, result.IncludeChildNodes};
  if (!resolver || result.Cancelled || !result.ClientConditions) return;
  // The selects still carry the request conditions.
  FShownConditions = result.RequestConditions;
  // Being silent holds back only the refresh; the tree still receives the filter below.
  if (!silent && result.RefreshData && FModel) FModel->Refresh();
  if (IOptionComponent* component = GetOptionComponent())
    component->ApplyResolvedFilter(FLastResolved);
  if (!ShowsBrowseDescription()) return;
  // Without request conditions the text is empty, which replaces the description of the previous
  // filter.
  SetShownDescription(FShownConditions ? FShownConditions->GetDescription() : QString());
  if (TTreeOptionPanel* panel = GetTreePanel()) panel->SetDescription(GetCaptionDetail());
}

TTreeOptionPanel* TTreeOptionManager::GetTreePanel() const {
  return dynamic_cast<TTreeOptionPanel*>(FComponent.data());
}

IOptionComponent* TTreeOptionManager::GetOptionComponent() {
  TTreeOptionPanel* panel = GetTreePanel();
  return panel ? panel->GetOptionComponent() : nullptr;
}

// The full rebuild. FGridDataBuilding also turns away a second call that arrives while the first
// is still running, for example from within GetGrid.
void TTreeOptionManager::RefreshComponent() {
  if (!FModel || FModel->IsDestroying() || FGridDataBuilding) return;
  IOptionComponent* component = GetOptionComponent();
  if (!component) {
    // Even with nothing to show the rows in, the model is asked for its grid.
    FModel->GetGrid();
    return;
  }
  BeginComponentUpdate();
  // Ends the update on every way out, exceptions included. The flag is reset before
  // EndComponentUpdate, so a refresh started from there is not turned away by the check at the
  // top.
  struct TEnd {
    TTreeOptionManager* manager;
    ~TEnd() {
      manager->FGridDataBuilding = false;
      manager->EndComponentUpdate();
    }
  } end{this};
  FGridDataBuilding = true;
  component->LockRedraw();
  // The old nodes go before the grid is fetched again, so none is left standing for a row the new
  // grid data no longer has.
  component->ClearRows();
  auto* gridData = dynamic_cast<TGridData*>(FModel->GetGrid());
  if (FLink) FLink->SetGridData(gridData);
  component->SetGridData(gridData);
  component->Rebuild();
  component->UnlockRedraw();
  const int count = GridDataAbsRowCount(FModel.get());
  ShowRowCount(count < 0 ? 0 : count, 0);
}

// Brings the tree up to date by comparing ids. If the tree shows rows 1, 2, 3 and the grid data
// holds 2, 3, 4, then row 1 is removed, row 4 is added, and the nodes of 2 and 3 are not touched.
// Without a tree model or grid data the base method does the work.
void TTreeOptionManager::RebuildGridPanel() {
  TTreeOptionPanel* panel = GetTreePanel();
  TOptionTreeDst* tree = panel ? panel->Tree() : nullptr;
  TTreeModelDst* model = tree ? tree->GetModel() : nullptr;
  TGridDataAbs* gridData = FModel ? FModel->GetGridData() : nullptr;
  if (!model || !gridData) return TOptionManager::RebuildGridPanel();
  // The model's grid data holds the rows as they are now: the tree takes in the rows it does
  // not show yet and lets go of those gone, in place.
  // The rows the tree shows, by id, from one walk: a search of the tree for each row of the
  // grid data would grow with the square of the rows.
  QSet<qint64> shown;
  // Find serves as a plain walk here: the callback answers false for each node, so the search
  // never stops early. Nodes without a row are passed over.
  model->GetFullTree()->Find([&shown](TRowNode* node) {
    if (node->GetRow()) shown.insert(node->GetRowId());
    return false;
  });
  QSet<qint64> present;
  QList<TTableRowDstAbs*> added;
  for (int i = 0; i < gridData->GetRowCount(); ++i) {
    TTableRowDstAbs* row = gridData->GetRow(i)->GetRow();
    if (!row) continue;
    present.insert(row->GetRowId());
    if (!shown.contains(row->GetRowId())) added << row;
  }
  // Rows to remove are first collected and taken out after the walk, since removing nodes inside
  // it would change the tree being walked.
  QList<TTableRowDstAbs*> removed;
  model->GetFullTree()->Find([&present, &removed](TRowNode* node) {
    if (node->GetRow() && !present.contains(node->GetRowId())) removed << node->GetRow();
    return false;
  });
  IOptionComponent* component = panel->GetOptionComponent();
  // A parent goes with its subtree: its children are gone from the tree by then.
  for (TTableRowDstAbs* row : removed)
    if (!TTreeModelDst::FindPath(model->GetFullTree()->GetRoot(), row->GetRowId()).isEmpty())
      component->RemoveRow(row);
  for (TTableRowDstAbs* row : added) {
    // A new row enters the tree through SelectRow, with changed passed as true. Rows already shown
    // never get into this list.
    bool changed = true;
    component->SelectRow(row, changed);
  }
  tree->UpdateRowCount();
  tree->viewport()->update();
  const int count = GridDataAbsRowCount(FModel.get());
  if (count >= 0) ShowRowCount(count, 0);
}

// When the grid data is built outside RefreshComponent, the tree must be pointed at the new object
// or it would go on using the previous one. During RefreshComponent the panel is taken as null,
// because that method sets the grid data itself.
void TTreeOptionManager::GridDataBuilt(TGridDataAbs* gridData) {
  TOptionManager::GridDataBuilt(gridData);
  TTreeOptionPanel* panel = FGridDataBuilding ? nullptr : GetTreePanel();
  TOptionTreeDst* tree = panel ? panel->Tree() : nullptr;
  if (!tree || !gridData || gridData == tree->GetGridData()) return;
  tree->SetGridData(gridData);
  tree->viewport()->update();
}

// --- TTreeOptionPanel ----------------------------------------------------------------------------

TTreeOptionPanel* TTreeOptionPanel::CreateForManager(TTreeOptionManager* manager, quint8 kind,
                                                     bool readOnly, quint8 selectionMode) {
  return PNew<TTreeOptionPanel>(manager, kind, readOnly, selectionMode);
}

TTreeOptionPanel::TTreeOptionPanel(TTreeOptionManager* manager, quint8 kind, bool readOnly,
                                   quint8 selectionMode)
    : TOptionPanelAbs(nullptr),
      FTreeManager(manager),
      FKind(kind),
      FReadOnly(readOnly),
      FSelectionMode(selectionMode) {
  // The parts are built in AfterConstruction, which relies on this pointer and on FTreeManager
  // being set by then.
  FManager = manager;
}

TTreeOptionPanel::~TTreeOptionPanel() {
  // The tree leaves the manager's model and search listeners before the manager lives on.
  if (FTree) delete FTree.data();
}

void TTreeOptionPanel::AfterConstruction() {
  TOptionPanelAbs::AfterConstruction();
  FActionPanel = TActionPanel::CreateForManager(nullptr, FKind, FReadOnly);
  FActionPanel->setParent(this);
  FActionPanel->SetOptionManager(FManager);
  FActionPanel->show();
  // HidesTitle suppresses both forms of the caption. Otherwise a read-only panel or kind 5 shows
  // it in the action panel, and kinds 2, 3 and 4 get a separate title. A read-only panel of kind 3
  // therefore has both, and an editable one of kind 6 neither.
  const bool hideTitle = FManager && FManager->HidesTitle();
  if ((FReadOnly || FKind == 5) && FManager && !hideTitle)
    if (auto* panel = dynamic_cast<TActionPanel*>(FActionPanel.data()))
      panel->ShowCaption(FManager->GetCaption());
  if ((FKind == 2 || FKind == 3 || FKind == 4) && FManager && !hideTitle) {
    CreateTitle();
    SetTitle(FManager->GetCaption());
  }

  FTree = new TOptionTreeDst(nullptr);
  FTree->setParent(this);
  FTree->setAccessibleName(FManager ? FManager->GetCaption() : QString());
  FTree->OnRowsDblClick = [this](TPObject*) { RunGuarded([this] { TreeDblClick(); }); };
  FTree->SetChooseMode(FSelectionMode);
  // The caption fields are replaced by the tree columns of the manager's view, and this has to be
  // done before LoadTree so that the nodes are loaded with the right captions.
  FTree->GetCaptionFields().clear();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  const qint64 viewId = FManager ? FManager->GetViewId() : 0;
  TSysViewData* view = descriptor && viewId ? descriptor->GetSysView(viewId) : nullptr;
  FTree->GetCaptionFields() << ListedFieldNames(view ? view->GetTreeColumns() : nullptr);
  if (FTreeManager) {
    FTreeManager->AddSearchStringListener(FTree->GetSearchListener());
    FTree->LoadTree(FTreeManager, FTreeManager->GetModel(), FTreeManager->GetIdField(),
                    FTreeManager->GetParentField());
  }
  FTree->UpdateRowCount();
  FTree->show();
}

bool TTreeOptionPanel::CanChooseCurrentNode() const { return FTree && FTree->CanChooseCurrent(); }

// A double click opens the row for editing only if editing is not blocked and the current node may
// be chosen; in the other cases it shows a preview.
void TTreeOptionPanel::TreeDblClick() {
  auto* manager = dynamic_cast<TOptionManager*>(FManager);
  if (!manager) return;
  if (manager->IsEditBlocked() || !CanChooseCurrentNode())
    manager->PreviewRow();
  else
    manager->EditRow();
}

void TTreeOptionPanel::SetOptionManager(TOptionManager* manager) {
  TOptionPanelAbs::SetOptionManager(manager);
  // Before AfterConstruction there is no tree to tell; it then gets its manager through LoadTree.
  if (FTree) FTree->SetOptionManager(manager);
}

void TTreeOptionPanel::AddActionMenuItem(TOptionAction* entry) {
  if (FTree) FTree->AddActionMenuItem(entry ? entry->GetAction() : nullptr);
}

void TTreeOptionPanel::AddCategoryAction(const QString& category, TOptionAction* entry,
                                         quint8 flags) {
  // The action goes to two places, the panel's own category through the base and the tree's popup
  // menu. A null entry reaches the tree as a null action.
  TOptionPanelAbs::AddCategoryAction(category, entry, flags);
  if (FTree) FTree->SetPopupItemState(category, flags, entry ? entry->GetAction() : nullptr);
}

void TTreeOptionPanel::AddCategoryCallback(const QString& category, const QString& caption,
                                           bool enabled, TNotifyEvent handler) {
  TOptionPanelAbs::AddCategoryCallback(category, caption, enabled, handler);
  if (FTree) FTree->AddMenuEntry(caption);
}

void TTreeOptionPanel::AddCategorySeparator(const QString& category) {
  TOptionPanelAbs::AddCategorySeparator(category);
  if (FTree) FTree->AddSeparatorToMenuItem(category);
}

void TTreeOptionPanel::RefreshView() {
  // A scroll area draws its contents on the viewport, so that is the widget to repaint.
  if (FTree) FTree->viewport()->update();
}

IOptionComponent* TTreeOptionPanel::GetOptionComponent() {
  return FTree ? FTree->GetOptionComponent() : nullptr;
}

// Stacks title, action panel and tree from the top and keeps the separator at the bottom edge.
// With height 300, title 20, actions 30, spacing 4 and separator 2, the tree starts at 54 and is
// 244 high.
void TTreeOptionPanel::resizeEvent(QResizeEvent* event) {
  TOptionPanelAbs::resizeEvent(event);
  const int titleHeight = TitleHeight();
  if (FTitle) FTitle->setGeometry(0, 0, width(), titleHeight);
  const int actionHeight = ActionPanelHeight();
  if (FActionPanel) FActionPanel->setGeometry(0, titleHeight, width(), actionHeight);
  const int bottomHeight = BottomSeparatorHeight();
  if (FBottomSeparator)
    FBottomSeparator->setGeometry(0, height() - bottomHeight, width(), bottomHeight);
  if (!FTree) return;
  const int treeHeight = height() - FSpacing - actionHeight - titleHeight - bottomHeight;
  // In a panel too low for its fixed parts the remainder is negative, such as -16 for height 40
  // with the same sizes, and the tree gets height 0.
  FTree->setGeometry(0, actionHeight + titleHeight + FSpacing, width(), std::max(0, treeHeight));
}
