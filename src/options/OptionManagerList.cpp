/*
 * Builds the option managers behind a layout's components, keeps them in one list per layout, and
 * links and refreshes them as masters and details. BuildComponent picks a builder by the row's
 * window component kind; for options it finds a manager by name and option id or has the factory
 * make one, first resolving the filter of the row's view. WireRelations works on managers already
 * in the layout's list, so it has to come after the components are built. TManagerTrees stands
 * apart: it holds plain pointers to managers owned elsewhere and orders their refreshing.
 * ReleaseLayout ends a layout's use by dropping its key listeners and then its managers.
 */
#include "options/OptionManagerList.h"

#include "forms/AttachedFileView.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/EditBuffer.h"
#include "editing/MasterDetail.h"
#include "forms/AttachedFileView.h"
#include "forms/LayoutEdit.h"
#include "foundation/Json.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/Browse.h"
#include "options/CalendarComponents.h"
#include "options/GroupOption.h"
#include "options/TreeOption.h"

// --- TOptionComponentsList
// --------------------------------------------------------------------------

TOptionComponentsList::~TOptionComponentsList() {
  // Details go before the masters they follow.
  while (!FItems.empty()) FItems.pop_back();
}

// Scans in the order of adding and returns the first match, so if two managers share both name and
// option id the earlier one hides the later. The pointer stays the list's own; null means no
// match.
TOptionManagerAbs* TOptionComponentsList::FindComponent(const QString& name,
                                                        qint64 optionId) const {
  for (const auto& manager : FItems)
    if (manager->GetOptionId() == optionId && manager->GetComponentName() == name)
      return manager.get();
  return nullptr;
}

// Takes ownership. A null manager is dropped silently, which lets the find-or-create methods pass
// on a factory result without checking it and keeps FItems free of nulls for FindComponent.
void TOptionComponentsList::Add(std::unique_ptr<TOptionManagerAbs> manager) {
  if (manager) FItems.push_back(std::move(manager));
}

// Only name and optionId decide whether a manager exists already; when one does, the other
// arguments are ignored and it comes back unchanged. Null means the factory made nothing, for
// instance because the user cancelled the filter. Nothing is stored then, so the next call tries
// again.
TOptionManagerAbs* TOptionComponentsList::GetOrCreate(const QString& name, TSysActionDst* action,
                                                      TPOptionManagerInitData* initData,
                                                      const QString& captionText,
                                                      TComponentLayoutData* row, qint64 viewId,
                                                      qint64 optionId) {
  if (TOptionManagerAbs* found = FindComponent(name, optionId)) return found;
  std::unique_ptr<TOptionManagerAbs> made = TOptionManagerFactory::CreateForComponent(
      LayoutCache, action, initData, captionText, row, 1, name, viewId, optionId);
  // The raw pointer is taken before the move, since made is empty afterwards.
  TOptionManagerAbs* result = made.get();
  Add(std::move(made));
  return result;
}

// Works as GetOrCreate does, but takes the key from the row and goes through CreateForBrowse, so
// the new manager also gets the layout, the row and the browse's saved settings. Null for a null
// row, for a row that is not an option component, and for a cancelled filter.
TOptionManagerAbs* TOptionComponentsList::GetOrCreateForLayoutRow(TComponentLayoutData* row,
                                                                  TLayoutForm* layout) {
  if (!row) return nullptr;
  if (TOptionManagerAbs* found = FindComponent(row->Name, row->IdSysOption)) return found;
  std::unique_ptr<TOptionManagerAbs> made =
      TOptionManagerFactory::CreateForBrowse(LayoutCache, row, layout);
  TOptionManagerAbs* result = made.get();
  Add(std::move(made));
  return result;
}

// --- TOptionManagerFactory -----------------------------------------------------------------------

std::unique_ptr<TFilterResolverAbs> IFilterResolvers::CreateForView(qint64, TJsonValue*,
                                                                    TJsonValue*, TJsonValue*,
                                                                    bool& cancelled) {
  // Setting the flag matters as much as the null result: callers read null with cancelled false as
  // "no resolver" and go on, while cancelled true makes them give up the manager.
  cancelled = false;
  return nullptr;
}

TJsonValue* TOptionManagerFactory::FindBrowseGridSetting(TComponentLayoutData* row,
                                                         TLayoutForm* layout, const QString& key) {
  auto* browse = dynamic_cast<TLayoutBrowse*>(layout);
  // Stays null when there is no row, when the layout is not a browse or when it has no settings;
  // the loop condition then skips the search.
  TJsonValue* grids = row && browse && browse->Settings
                          ? browse->Settings->FindChild(QStringLiteral("grids"))
                          : nullptr;
  TJsonValue* result = nullptr;
  // There is no early exit, so each later matching entry replaces the result of an earlier one,
  // whatever its own look-up of key gives.
  for (int i = 0; grids && i < grids->Count(); ++i) {
    TJsonValue* item = grids->GetItem(i);
    if (item->GetChildInteger(QStringLiteral("id_sys_option")) == row->IdSysOption &&
        item->GetChildInteger(QStringLiteral("id_sys_view")) == row->IdSysView &&
        item->GetChildString(QStringLiteral("name")) == row->Name)
      result = item->FindChild(key);
  }
  return result;
}

// Makes a manager from separate values instead of a browse layout, so the resolver is requested
// without saved filters, pivot or grouping. The resolver is handed over before CreateManager and
// is therefore in place when that runs.
std::unique_ptr<TOptionManagerAbs> TOptionManagerFactory::CreateForComponent(
    TCacheLayoutTable* cache, TSysActionDst* action, TPOptionManagerInitData* initData,
    const QString& captionText, TComponentLayoutData* row, int kind, const QString& name,
    qint64 viewId, qint64 optionId) {
  std::unique_ptr<TFilterResolverAbs> resolver;
  if (viewId != 0) {
    // Lasts to the end of this block, so the wait state is suspended just for the call that may
    // ask the user something.
    TWaitSuspended noWait;
    bool cancelled = false;
    resolver =
        Service<IFilterResolvers>().CreateForView(viewId, nullptr, nullptr, nullptr, cancelled);
    if (cancelled) return nullptr;
  }
  if (kind != 1) return nullptr;
  // Without an action the edit form id is 0.
  const qint64 editFormId = action ? action->GetEditFormId() : 0;
  auto manager = std::make_unique<TOptionManager>();
  manager->SetFilterResolver(std::move(resolver));
  manager->CreateManager(cache, initData, captionText, row, action, name, viewId, editFormId,
                         optionId);
  return manager;
}

std::unique_ptr<TOptionManagerAbs> TOptionManagerFactory::CreateForBrowse(TCacheLayoutTable* cache,
                                                                          TComponentLayoutData* row,
                                                                          TLayoutForm* layout) {
  if (!row) return nullptr;
  const TWindowComponentKind kind = row->WindowComponent;
  if (kind != TWindowComponentKind::wcOption && kind != TWindowComponentKind::wcOptionAlike)
    return nullptr;
  std::unique_ptr<TFilterResolverAbs> resolver;
  if (row->IdSysView != 0) {
    // The filter form may open: the normal cursor shows meanwhile.
    TWaitSuspended noWait;
    bool cancelled = false;
    // Each saved setting is looked up separately and is null when the layout is not a browse, so
    // in other windows the resolver starts from the view alone.
    resolver = Service<IFilterResolvers>().CreateForView(
        row->IdSysView, FindBrowseGridSetting(row, layout, QStringLiteral("filters")),
        FindBrowseGridSetting(row, layout, QStringLiteral("pivot")),
        FindBrowseGridSetting(row, layout, QStringLiteral("order_of_grouping")), cancelled);
    if (cancelled) return nullptr;
  }
  // An option shown as a tree has a manager of its own.
  std::unique_ptr<TOptionManager> manager = kind == TWindowComponentKind::wcOptionAlike
                                                ? std::make_unique<TTreeOptionManager>()
                                                : std::make_unique<TOptionManager>();
  manager->SetFilterResolver(std::move(resolver));
  manager->SetLayout(layout);
  manager->SetLayoutRow(row);
  // In a layout that is not a browse, the action, the settings and the init data are all absent,
  // and the manager is created with nulls in their place.
  auto* browse = dynamic_cast<TLayoutBrowse*>(layout);
  TSysActionDst* action = browse ? browse->Action : nullptr;
  if (browse) manager->SetSettings(browse->Settings);
  // The browse action says which nodes of a tree may be chosen: 200 any, 201 leaves, 202 rows
  // that say so.
  if (auto* tree = dynamic_cast<TTreeOptionManager*>(manager.get()); tree && action) {
    const qint64 mode =
        action->GetChildInteger(QStringLiteral("id_sys_const_list-tree_selection_mode"));
    // Shifts the constant to a zero-based mode: 200 gives 0, 201 gives 1, 202 gives 2. Anything
    // outside that range, such as 0 or 203, falls back to 0, the same as 200.
    tree->SetTreeSelectionMode(mode >= 200 && mode <= 202 ? quint8(mode - 200) : 0);
  }
  // Both branches pass the same values and differ in the creating method, chosen by whether the
  // layout is an edit window. The row argument is null because SetLayoutRow has already supplied
  // the row.
  if (dynamic_cast<TLayoutEdit*>(layout))
    manager->CreateInEditLayout(cache, browse ? browse->InitData : nullptr, QString(), nullptr,
                                action, row->Name, row->IdSysView, row->IdSysEditForm,
                                row->IdSysOption);
  else
    manager->CreateManager(cache, browse ? browse->InitData : nullptr, QString(), nullptr, action,
                           row->Name, row->IdSysView, row->IdSysEditForm, row->IdSysOption);
  return manager;
}

// --- TManagerTrees -------------------------------------------------------------------------------

namespace {
// Searches depth first, comparing a node before its children, and matches by pointer identity, not
// by name or option.
TManagerNode* FindIn(const std::vector<std::unique_ptr<TManagerNode>>& nodes,
                     TOptionManagerAbs* manager) {
  for (const auto& node : nodes) {
    if (node->Manager == manager) return node.get();
    if (TManagerNode* found = FindIn(node->Children, manager)) return found;
  }
  return nullptr;
}

// Recurses to the leaves before refreshing the node itself. With A the master of B and B the
// master of C, the order is C, B, A.
void RefreshNode(TManagerNode* node) {
  for (const auto& child : node->Children) RefreshNode(child.get());
  node->Manager->Refresh();
}
}  // namespace

TManagerNode* TManagerTrees::Find(TOptionManagerAbs* manager) const {
  return FindIn(FRoots, manager);
}

// Places a manager below its master, adding the master first if it has no node yet. The order of
// the input therefore does not matter: a detail D given before its master M makes M a root and
// then hangs D under it, and the later Add of M just returns the existing node. Masters that were
// not in the input get nodes too. The chain of masters must end in a manager without one, or the
// recursion has no end.
TManagerNode* TManagerTrees::Add(TOptionManagerAbs* manager) {
  if (TManagerNode* existing = Find(manager)) return existing;
  auto node = std::make_unique<TManagerNode>();
  node->Manager = manager;
  TManagerNode* result = node.get();
  if (TOptionManagerAbs* master = manager->GetMasterManager()) {
    TManagerNode* masterNode = Find(master);
    if (!masterNode) masterNode = Add(master);
    // The master's own adding may have placed this manager already.
    if (TManagerNode* existing = Find(manager)) return existing;
    masterNode->Children.push_back(std::move(node));
  } else {
    FRoots.push_back(std::move(node));
  }
  return result;
}

// Starts from nothing each time, skipping nulls and tolerating duplicates through Add. The nodes
// do not own their managers, so the trees must be built again before use once a manager has been
// destroyed or given another master.
void TManagerTrees::Build(const QList<TOptionManagerAbs*>& managers) {
  FRoots.clear();
  for (TOptionManagerAbs* manager : managers)
    if (manager) Add(manager);
}

void TManagerTrees::Refresh() {
  BeginWait();
  // A local guard whose destructor ends the wait, so that BeginWait is matched even when a
  // manager's Refresh throws.
  struct TEnd {
    ~TEnd() { EndWait(); }
  } end;
  for (const auto& root : FRoots) RefreshNode(root.get());
}

// --- TOptionLayoutComponents ---------------------------------------------------------------------

namespace {

// The attached-file view of a layout row: the record's file id from its field (editable) or
// from the row's "field_path" (read-only); a layout without a buffer gives a read-only view.
TBuiltComponent BuildFileView(TLayoutForm* layout, TComponentLayoutData* row, QWidget* parent) {
  auto view = PMake<TFileViewDst>();
  view->ResourceType = row->IdSysFileResourceType;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TFieldDst* field =
      descriptor && row->IdSysField > 0 ? descriptor->GetSysField(row->IdSysField) : nullptr;
  // A row without a known field falls back to its own name, which is then also the name looked up
  // in the buffer below.
  view->FieldName = field ? field->GetName() : row->Name;
  auto* manager = dynamic_cast<TOptionManagerAbs*>(layout->ParentManager);
  // The option id packs two numbers, 2 in the upper 32 bits and 40 in the lower: 2 * 4294967296 +
  // 40 = 8589934632.
  constexpr qint64 kAnyFileOption = (qint64(2) << 32) | 40;
  view->AnyFileMode = manager && manager->GetOptionId() == kAnyFileOption;
  if (TDataEditManager* buffer = layout->EditBuffer()) {
    const QString path = row->FieldPath.trimmed();
    // A field path, when present, takes precedence over the field's name.
    const QString name = path.isEmpty() ? view->FieldName : path;
    TDataDstAbs* value = name.isEmpty() ? nullptr : buffer->GetValueByName(name);
    // A missing value, an empty text or one that is not a number all give file id 0.
    view->SetFileId(value ? value->GetRawText().trimmed().toLongLong() : 0);
    // The writer is set just for a value found by the field's own name, so a file reached through
    // a path is never written back from here. It captures the buffer as a plain pointer, so the
    // buffer must outlive its use, and it looks the value up anew at each write instead of keeping
    // a pointer to it.
    if (path.isEmpty() && value) {
      view->RecordWriter = [buffer, name](const QString& idText) {
        if (TDataDstAbs* target = buffer->GetValueByName(name)) target->SetText(idText);
      };
    }
  }
  if (layout->ReadOnly || row->ReadOnly) view->SetReadOnly(true);
  view->GetPlaceable()->SetParent(parent);
  // Kept because the view is moved into its holder below, while RefreshView has to run last, after
  // the file id, the read-only state and the parent are set.
  TFileViewDst* shown = view.get();
  TBuiltComponent built;
  built.Placeable = PNew<TFileViewHolder>(std::move(view));
  built.OwnsPlaceable = true;
  built.PreferredWidth = 400;
  built.PreferredHeight = 300;
  shown->RefreshView();
  return built;
}

}  // namespace

TOptionLayoutComponents::~TOptionLayoutComponents() = default;

TOptionComponentsList* TOptionLayoutComponents::ManagersOf(TLayoutForm* layout) {
  // Indexing the map inserts an empty entry for a new layout, which the next line fills. The
  // returned pointer stays valid until ReleaseLayout.
  auto& list = FLists[layout];
  if (!list) list = std::make_unique<TOptionComponentsList>();
  return list.get();
}

// A null layout or row, or a kind not handled here, gives an empty component and no error. A
// manager that cannot be made throws LayoutAbortedException instead, and that includes the user
// cancelling the view's filter.
TBuiltComponent TOptionLayoutComponents::BuildComponent(TLayoutForm* layout,
                                                        TComponentLayoutData* row,
                                                        QWidget* parent) {
  TBuiltComponent built;
  if (!layout || !row) return built;
  const TWindowComponentKind kind = row->WindowComponent;
  if (kind == TWindowComponentKind::wcScheduler)
    return BuildSchedulerComponent(layout, row, parent, ManagersOf(layout));
  if (kind == TWindowComponentKind::wcChart)
    return BuildChartComponent(layout, row, parent, ManagersOf(layout));
  if (kind == TWindowComponentKind::wcFileView) return BuildFileView(layout, row, parent);
  if (kind == TWindowComponentKind::wcGroupOption) return BuildGroupOption(layout, row, parent);
  if (kind != TWindowComponentKind::wcOption && kind != TWindowComponentKind::wcOptionAlike)
    return built;
  TOptionComponentsList* list = ManagersOf(layout);
  auto* manager = dynamic_cast<TOptionManager*>(list->GetOrCreateForLayoutRow(row, layout));
  if (!manager) throw LayoutAbortedException("Nie utworzono komponentu opcji.");
  // Needed for a manager that was found and not made: one created earlier as the master of a group
  // option came through CreateForComponent, which sets no layout.
  manager->SetLayout(layout);
  if (layout->ReadOnly) manager->SetReadOnly(true);
  const int style = layout->PlaceOptionManager(manager, row);
  (void)style;
  auto* browse = dynamic_cast<TLayoutBrowse*>(layout);
  manager->CreateComponent(parent, browse ? browse->LookupMode : 0, manager->GetSettings());
  // The name is remembered just for the component that shows the browse action's own option, not
  // for details beside it.
  if (browse && browse->RememberMainComponent && browse->Action &&
      manager->GetOptionId() == browse->Action->GetOptionId())
    browse->MainComponentName = row->Name;
  // A key pressed in a detail's component (the goods beside their groups' tree) is that
  // manager's, not the main one's; a browse asks its main manager itself, other windows (an
  // invoice's lines in its edit window) ask none.
  if (!browse || layout->MainManager != manager) {
    auto& listeners = FKeyListeners[layout];
    // FKeyListeners owns the listener and the layout gets a plain pointer. Growth of the vector
    // moves the owning pointers but not the listeners, so the pointers given to the layout stay
    // valid until ReleaseLayout removes them.
    listeners.push_back(std::make_unique<TOptionLayoutListener>(manager));
    layout->LayoutListeners.append(listeners.back().get());
  }
  built.Placeable = manager->GetPlaceable();
  // The manager stays in the layout's list, which owns it, so the receiver must not delete the
  // placeable. BuildFileView is the opposite case, as no list keeps its holder.
  built.OwnsPlaceable = false;
  built.PreferredWidth = 600;
  // A field's drop-down list is as tall as its rows: its grid follows the window down to one row.
  built.PreferredHeight = browse && browse->LookupMode == 1 ? 0 : 180;
  return built;
}

TBuiltComponent TOptionLayoutComponents::BuildGroupOption(TLayoutForm* layout,
                                                          TComponentLayoutData* row,
                                                          QWidget* parent) {
  TOptionComponentsList* list = ManagersOf(layout);
  auto* browse = dynamic_cast<TLayoutBrowse*>(layout);
  // The grid whose rows are grouped: the component the row names, made when there is none.
  auto* master = dynamic_cast<TOptionManager*>(
      list->GetOrCreate(row->RelName, browse ? browse->Action : nullptr, nullptr, QString(), row,
                        row->IdSysView, row->IdSysOption));
  if (!master) throw LayoutAbortedException("Nie utworzono komponentu opcji.");
  auto made = PMake<TGroupOptionManager>();
  TGroupOptionManager* manager = made.get();
  manager->CreateManager(list->LayoutCache, nullptr, QString(), nullptr, nullptr, row->Name,
                         row->IdSysViewGroup, 0, row->IdSysOption);
  if (!row->Title.isEmpty()) manager->SetCaption(row->Title);
  // The plain pointer stays usable after the move because the list now holds the object. The
  // master entered the list earlier, and the list destroys from the back, so the group's manager
  // goes before the master it reads from.
  list->Add(std::move(made));
  if (!layout->OptionManagers.contains(manager)) layout->OptionManagers.append(manager);
  if (TDataBaseModelDst* model = master->GetModel()) model->GetGrid();
  manager->SetDataModel(master);
  manager->SetMasterManager(master);
  manager->SetLayout(layout);
  manager->SetLayoutRow(row);
  // Set regardless of the layout's own state, since the rows shown are derived from the master's.
  manager->SetReadOnly(true);
  manager->CreateComponent(parent, 0, nullptr);
  manager->RefreshComponent();
  TBuiltComponent built;
  built.Placeable = manager->GetPlaceable();
  built.OwnsPlaceable = false;
  built.PreferredWidth = 600;
  built.PreferredHeight = 180;
  return built;
}

// Goes through the managers built so far and ties each detail to its masters as the relations of
// its layout row say. A manager without a row, relations or a model is skipped, and a layout
// without a list is left alone.
void TOptionLayoutComponents::WireRelations(TLayoutForm* layout) {
  auto it = FLists.find(layout);
  if (it == FLists.end()) return;
  TOptionComponentsList* list = it->second.get();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  // The manager whose record an edit window shows: a relation naming no option (or that
  // manager's own) follows its record.
  auto* windowManager = dynamic_cast<TOptionManager*>(layout->ParentManager);
  for (int i = 0; i < list->Count(); ++i) {
    auto* detail = dynamic_cast<TOptionManager*>(list->GetItem(i));
    TComponentLayoutData* row = detail ? detail->GetLayoutRow() : nullptr;
    TJsonValue* relations = row ? row->GetRelations() : nullptr;
    if (!relations || !detail->GetModel()) continue;
    for (int r = 0; r < relations->Count(); ++r) {
      TJsonValue* relation = relations->GetItem(r);
      const qint64 masterOption = relation->GetChildInteger(QStringLiteral("id_sys_option"));
      // The window's manager wins when the relation names option 0 or that manager's own option.
      // In every other case, including option 0 with no window manager, the master is sought in
      // this layout's list by name and option.
      auto* master =
          windowManager && (masterOption == 0 || masterOption == windowManager->GetOptionId())
              ? windowManager
              : dynamic_cast<TOptionManager*>(list->FindComponent(
                    relation->GetChildString(QStringLiteral("name")), masterOption));
      // A relation that leads back to the detail itself is ignored, so no manager becomes its own
      // master here.
      if (!master || master == detail || !master->GetModel()) continue;
      TFieldDst* detailField = descriptor ? descriptor->GetSysField(relation->GetChildInteger(
                                                QStringLiteral("id_sys_field-detail")))
                                          : nullptr;
      TTableDst* masterTable = master->GetModel()->GetTable();
      // The master's side of the link is always its "id" field; the relation names just the
      // detail's field.
      TFieldDstAbs* masterField =
          masterTable ? masterTable->FindField(QStringLiteral("id")) : nullptr;
      TTableDst* detailTable = detail->GetModel()->GetTable();
      // The descriptor's field serves for its name alone; the relation needs the field object of
      // the detail's own table.
      TFieldDstAbs* detailTableField =
          detailTable && detailField ? detailTable->FindField(detailField->GetName()) : nullptr;
      // Checked before anything is changed, so a relation with either field missing leaves the
      // detail as it was.
      if (!masterField || !detailTableField) continue;
      // Runs for each usable relation: every one is added to the model's relations, while the
      // master manager set last is that of the last usable relation.
      detail->SetMasterManager(master);
      detail->GetModel()->MasterRelations().AddMasterRelation(
          master->GetModel(), masterField, false, QString(), true, detailTableField);
    }
  }
}

// Unlike ManagersOf, this does not create a list for a layout it has not met; the answer is then
// null.
TPObject* TOptionLayoutComponents::FindManager(TLayoutForm* layout, const QString& name,
                                               qint64 optionId) {
  auto it = FLists.find(layout);
  return it == FLists.end() ? nullptr : it->second->FindComponent(name, optionId);
}

// Gives 0 for null and for an object that is not an option manager.
qint64 TOptionLayoutComponents::ManagerOption(TPObject* manager) {
  auto* found = dynamic_cast<TOptionManagerAbs*>(manager);
  return found ? found->GetOptionId() : 0;
}

// Casts to TOptionManager, narrower than the cast in ManagerOption, so a manager of another class
// can have an option id here and still no model.
TDataBaseModelDst* TOptionLayoutComponents::ManagerModel(TPObject* manager) {
  auto* found = dynamic_cast<TOptionManager*>(manager);
  return found ? found->GetModel() : nullptr;
}

// The layout must still be alive, because its listener list is edited. Listeners go first: they
// were made from managers that are destroyed further down, and the layout must not keep pointers
// to them. A second call for the same layout finds nothing and does nothing.
void TOptionLayoutComponents::ReleaseLayout(TLayoutForm* layout) {
  if (auto keys = FKeyListeners.find(layout); keys != FKeyListeners.end()) {
    for (const auto& listener : keys->second) layout->LayoutListeners.removeAll(listener.get());
    FKeyListeners.erase(keys);
  }
  auto it = FLists.find(layout);
  if (it == FLists.end()) return;
  // The list leaves the map before its managers are destroyed, so a FindManager call made during
  // their destruction finds no list instead of a half-emptied one.
  std::unique_ptr<TOptionComponentsList> list = std::move(it->second);
  FLists.erase(it);
  list.reset();
}
