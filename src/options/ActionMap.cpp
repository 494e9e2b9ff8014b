/*
 * Turns action definitions and a table of built-in actions into one sorted list of entries per
 * button type, then offers those entries in the manager's component. CollectActionDefinitions
 * gathers the rows, copies the manager's permissions into a state and passes both to
 * BuildActionMap, which adds defined actions, then built-in ones, then sorts. The finished map is
 * stored in FComponentActions before ShowActionsInComponent hands out bare pointers to its
 * entries, so it has to outlive their use. RunCategoryWithoutPanel later picks its action from the
 * same stored map.
 */
#include "options/ActionMap.h"

#include <algorithm>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/SystemConstMappers.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/Services.h"
#include "options/OptionManager.h"
#include "options/OptionPanels.h"

namespace {

// The cast comes before the shift because shifting a 32-bit int by 32 is undefined. PackageTwo +
// 50 is 8589934642, so it stays distinct from the plain id 50 in the same table.
constexpr qint64 PackageTwo = qint64(2) << 32;

// Holds gives each value its meaning. A new value needs a case there: without one it reaches the
// final return false and its entries are not offered.
enum class TCondition {
  Always,
  Insert,
  Edit,
  EditAdmin,
  Delete,
  NotGrouping,
  RegisterNotGrouping,
  ChangeableFilter,
  NotReadOnly,
  AdminPackage,
  Admin,
  HistoryOnly,
};

struct TPredefinedEntry {
  TButtonType type;
  qint64 id;
  TCondition condition;
};

// The built-in actions per category, in the order they are offered.
constexpr TPredefinedEntry PredefinedEntries[] = {
    {TButtonType::btAdd, 29, TCondition::Insert},
    {TButtonType::btAdd, 34, TCondition::Insert},
    {TButtonType::btEdit, 30, TCondition::Edit},
    {TButtonType::btEdit, 35, TCondition::Edit},
    {TButtonType::btEdit, 93, TCondition::EditAdmin},
    {TButtonType::btEdit, 62, TCondition::EditAdmin},
    {TButtonType::btRemove, 32, TCondition::Delete},
    {TButtonType::btRemove, 36, TCondition::Delete},
    {TButtonType::btShow, 31, TCondition::NotGrouping},
    {TButtonType::btShow, 41, TCondition::NotGrouping},
    {TButtonType::btShow, 94, TCondition::RegisterNotGrouping},
    {TButtonType::btPrint, 33, TCondition::Always},
    {TButtonType::btFilter, 50, TCondition::ChangeableFilter},
    {TButtonType::btData, 123, TCondition::Always},
    {TButtonType::btData, 58, TCondition::Always},
    {TButtonType::btData, 124, TCondition::NotGrouping},
    {TButtonType::btData, 59, TCondition::Insert},
    {TButtonType::btData, 72, TCondition::Always},
    {TButtonType::btData, 92, TCondition::Always},
    {TButtonType::btData, 74, TCondition::NotReadOnly},
    {TButtonType::btData, 75, TCondition::NotReadOnly},
    {TButtonType::btSerwis, 95, TCondition::Always},
    {TButtonType::btSerwis, PackageTwo + 50, TCondition::AdminPackage},
    {TButtonType::btSerwis, PackageTwo + 206, TCondition::AdminPackage},
    {TButtonType::btSerwis, 77, TCondition::Admin},
    {TButtonType::btSerwis, 78, TCondition::Admin},
    {TButtonType::btSerwis, 85, TCondition::Admin},
    {TButtonType::btSerwis, 86, TCondition::Admin},
    {TButtonType::btSerwis, 61, TCondition::Admin},
    {TButtonType::btSerwis, 114, TCondition::Admin},
    {TButtonType::btSerwis, 88, TCondition::Admin},
    {TButtonType::btSerwis, 120, TCondition::Admin},
    {TButtonType::btSerwis, 141, TCondition::Admin},
    {TButtonType::btSerwis, 86, TCondition::HistoryOnly},
};

bool Holds(TCondition condition, const TActionMapState& s) {
  switch (condition) {
    case TCondition::Always:
      return true;
    case TCondition::Insert:
      return !s.ReadOnly && !s.InsertBlocked;
    case TCondition::Edit:
      return !s.ReadOnly && !s.EditBlocked;
    case TCondition::EditAdmin:
      return !s.ReadOnly && !s.EditBlocked && s.AdminOrGroup5;
    case TCondition::Delete:
      return !s.ReadOnly && !s.DeleteBlocked;
    case TCondition::NotGrouping:
      return !s.GroupingView;
    case TCondition::RegisterNotGrouping:
      return !s.GroupingView && s.Register;
    case TCondition::ChangeableFilter:
      return s.ChangeableFilter;
    case TCondition::NotReadOnly:
      return !s.ReadOnly;
    case TCondition::AdminPackage:
      return s.AdminOrGroup5 && s.PackageInfo;
    case TCondition::Admin:
      return s.AdminOrGroup5;
    // Action 86 stands in the table twice, under Admin and under HistoryOnly. The two conditions
    // exclude each other through AdminOrGroup5, so at most one of the rows adds it.
    case TCondition::HistoryOnly:
      return !s.AdminOrGroup5 && s.CanSeeHistory;
  }
  return false;
}

// An entry without an action counts as id 0. Definitions with id 0 are skipped before they can
// hide anything, so such an entry is not removed by accident.
qint64 ActionIdOf(const TOptionAction& entry) {
  return entry.GetAction() ? entry.GetAction()->GetRowId() : 0;
}

// Order 0 means "no place asked for": such entries come after every placed one.
bool ComesBefore(const std::unique_ptr<TOptionAction>& a, const std::unique_ptr<TOptionAction>& b) {
  const qint64 left = a->GetOrderNo();
  const qint64 right = b->GetOrderNo();
  // Decides when exactly one order is 0: left 5 against right 0 gives true, the reverse false.
  // Orders 0, 20, 10 thus sort to 10, 20, 0, and two zeros fall through to the action ids.
  if ((left == 0) != (right == 0)) return right == 0;
  if (left != right) return left < right;
  return ActionIdOf(*a) < ActionIdOf(*b);
}

}  // namespace

// A null row yields the default definition, whose ActionId 0 makes AddActionDefinitions skip it.
// Json keeps the bare row pointer, so the row has to stay alive for as long as that pointer is
// used.
TActionDefinition TActionDefinition::FromBrowseAction(TBrowseActionData* row) {
  TActionDefinition definition;
  if (!row) return definition;
  definition.ActionId = row->IdSysAction;
  definition.ButtonType = row->ButtonType;
  definition.Hidden = row->DefaultElementAction;
  definition.OrderNo = row->OrderNo;
  definition.Json = row;
  return definition;
}

TActionDefinition TActionDefinition::FromJson(TJsonValue* row) {
  TActionDefinition definition;
  if (!row) return definition;
  definition.ActionId = row->GetChildInteger(QStringLiteral("id_sys_action"));
  definition.ButtonType =
      GetButtonType(row->GetChildInteger(QStringLiteral("id_sys_const_list-button_type")));
  // This flag decides whether AddActionDefinitions appends the action or takes it away.
  definition.Hidden = IsDefaultElementAction(
      row->GetChildInteger(QStringLiteral("id_sys_const_list-element_action")));
  definition.OrderNo = row->GetChildInteger(QStringLiteral("order_no"));
  definition.Json = row;
  return definition;
}

// Relies on the lists being sorted. Before BuildActionMap has done that, the front is merely the
// entry that was added first.
TSysActionDst* TActionMap::FirstAction(TButtonType type) const {
  const TOptionActionList& list = List(type);
  return list.empty() ? nullptr : list.front()->GetAction();
}

void AddActionDefinitions(const std::vector<TActionDefinition>& definitions, TActionMap& map,
                          const TFindSysAction& findAction) {
  for (const TActionDefinition& definition : definitions) {
    if (definition.ActionId == 0) continue;
    TOptionActionList& list = map.List(definition.ButtonType);
    // Hiding works on what is already in the list of the definition's own button type, so a later
    // definition of the same action adds it again. Built-in actions aren't in the map yet;
    // AddPredefinedActions checks the hiding definitions itself.
    if (definition.Hidden) {
      // Walks backwards so that an erase shifts just the entries already checked, and tests before
      // decrementing so that the unsigned index stops at 0. Hiding 7 in 7, 9, 7 erases index 2,
      // keeps 1, erases 0 and leaves 9.
      for (auto index = list.size(); index-- > 0;)
        if (ActionIdOf(*list[index]) == definition.ActionId) list.erase(list.begin() + index);
      continue;
    }
    // An empty std::function throws when called, so a missing finder is treated like an action
    // that was not found.
    TSysActionDst* action = findAction ? findAction(definition.ActionId) : nullptr;
    if (!action) continue;
    // The definition's own order wins over the action's. With a definition order of 0 and an
    // action order of 40 the entry gets 40; if both are 0 it sorts behind the placed ones.
    const qint64 order = definition.OrderNo != 0 ? definition.OrderNo : action->GetOrderNo();
    list.push_back(std::make_unique<TOptionAction>(action, order, definition.Json));
  }
}

void AddPredefinedActions(const std::vector<TActionDefinition>& definitions,
                          const TActionMapState& state, TActionMap& map,
                          const TFindSysAction& findAction) {
  // A built-in action a definition hides is never added, whatever the definition's category.
  const auto hidden = [&definitions](qint64 id) {
    return std::any_of(definitions.begin(), definitions.end(),
                       [id](const TActionDefinition& d) { return d.Hidden && d.ActionId == id; });
  };
  for (const TPredefinedEntry& entry : PredefinedEntries) {
    if (!Holds(entry.condition, state) || hidden(entry.id)) continue;
    TSysActionDst* action = findAction ? findAction(entry.id) : nullptr;
    if (!action) continue;
    // These two ids alone set the remembered actions, and just when their condition holds, no
    // definition hides them and the row is found. If 30 drops out, EditAction stays null here,
    // even when 35 is added.
    if (entry.id == 31) map.PreviewAction = action;
    if (entry.id == 30) map.EditAction = action;
    map.List(entry.type)
        .push_back(std::make_unique<TOptionAction>(action, action->GetOrderNo(), nullptr));
  }
}

std::unique_ptr<TActionMap> BuildActionMap(const std::vector<TActionDefinition>& definitions,
                                           const TActionMapState& state,
                                           const TFindSysAction& findAction) {
  auto map = std::make_unique<TActionMap>();
  AddActionDefinitions(definitions, *map, findAction);
  AddPredefinedActions(definitions, state, *map, findAction);

  // List uses the enum value as an unchecked array index, so every button type used with a map
  // must lie between 0 and ButtonTypeCount - 1.
  for (int type = 0; type < ButtonTypeCount; ++type) {
    TOptionActionList& list = map->List(static_cast<TButtonType>(type));
    // A defined entry and a built-in one can share both order and action id. ComesBefore then puts
    // neither first, and the stable sort keeps the defined one in front because it was added
    // earlier.
    std::stable_sort(list.begin(), list.end(), ComesBefore);
  }
  map->FirstEditAction = map->FirstAction(TButtonType::btEdit);
  if (!map->EditAction) map->EditAction = map->FirstEditAction;
  return map;
}

// On an unknown name the output parameter keeps its old value, so callers must go by the returned
// flag.
bool ButtonTypeOfKeyCategory(const QString& category, TButtonType& type) {
  static const std::pair<const char*, TButtonType> names[] = {
      {"add", TButtonType::btAdd},       {"edit", TButtonType::btEdit},
      {"remove", TButtonType::btRemove}, {"show", TButtonType::btShow},
      {"print", TButtonType::btPrint},   {"execute", TButtonType::btExecute},
      {"filter", TButtonType::btFilter}, {"properties", TButtonType::btProperties},
      {"data", TButtonType::btData},     {"service", TButtonType::btSerwis},
  };
  // The comparison is exact and case-sensitive: "add" is found, "Add" is not.
  for (const auto& [name, named] : names)
    if (category == QLatin1String(name)) {
      type = named;
      return true;
    }
  return false;
}

QString CategoryCaptionOfKey(const QString& category) {
  TButtonType type = TButtonType::btSerwis;
  return ButtonTypeOfKeyCategory(category, type) ? TActionCategory::CategoryTextByButtonType(type)
                                                 : QString();
}

bool IsInBarButtonType(TButtonType type) {
  switch (type) {
    case TButtonType::btAdd:
    case TButtonType::btEdit:
    case TButtonType::btRemove:
    case TButtonType::btShow:
    case TButtonType::btPrint:
    case TButtonType::btFilter:
      return true;
    default:
      return false;
  }
}

// --- the option manager's action map -------------------------------------------------------------

namespace {

// A null list counts as empty and null rows are skipped. Rows keep their sequence, which matters
// because a hiding definition acts on the ones before it.
void AppendRows(TJsonValue* rows, std::vector<TActionDefinition>& definitions) {
  const int count = rows ? rows->Count() : 0;
  for (int index = 0; index < count; ++index)
    if (TJsonValue* row = rows->GetItem(index))
      definitions.push_back(TActionDefinition::FromJson(row));
}

// Of the option's detail rows, the action entries (use type 496) of this window.
constexpr qint64 ActionUseTypeOfWindow = 496;

}  // namespace

void TOptionManager::CollectActionDefinitions() {
  std::vector<TActionDefinition> definitions;
  if (FOption) {
    AppendRows(FOption->GetActions(), definitions);
    if (TJsonValue* details = FOption->GetOptionDetailRows()) {
      for (int index = 0; index < details->Count(); ++index) {
        TJsonValue* row = details->GetItem(index);
        // A detail row has to pass both tests, the use type and the match with this manager's
        // layout entry, before it counts as a definition.
        if (row &&
            row->GetChildInteger(QStringLiteral("id_sys_const_list-action_use_type")) ==
                ActionUseTypeOfWindow &&
            MatchesLayoutEntry(row))
          definitions.push_back(TActionDefinition::FromJson(row));
      }
    }
  }
  // Appended last, so a hiding row of the layout can remove an entry the option defined, while a
  // hiding row of the option leaves a defined entry of the layout in place.
  if (FLayoutRow) AppendRows(FLayoutRow->GetActions(), definitions);

  TActionMapState state;
  state.ReadOnly = IsReadOnly();
  state.InsertBlocked = IsInsertBlocked();
  state.EditBlocked = IsEditBlocked();
  state.DeleteBlocked = IsDeleteBlocked();
  state.GroupingView = IsGroupingView();
  state.Register = FOption && FOption->IsRegister();
  TDataBaseDst* database = TDataBaseDst::Instance();
  // Without installed rights both flags stay false, which leaves out the administrator entries as
  // well as the history one.
  if (TAccessRight* rights = TAccessRight::Installed()) {
    state.AdminOrGroup5 = rights->IsAdminOrGroup5();
    state.CanSeeHistory = rights->CanSeeHistory();
  }
  state.PackageInfo = IsDatabase2Or900009() && database && database->CanHavePackageInfo(FOptionId);
  // The finder copies the database pointer. If there is no database it returns null for every id,
  // and the map comes out with empty lists.
  std::unique_ptr<TActionMap> map =
      ::BuildActionMap(definitions, state, [database](qint64 id) -> TSysActionDst* {
        return database ? database->GetSysAction(id) : nullptr;
      });
  // Both members are overwritten just when this run found an action, so values set earlier survive
  // a map that has none.
  if (map->PreviewAction) PreviewAction = map->PreviewAction;
  if (map->EditAction) EditAction = map->EditAction;
  // The component's buttons and menus point at the entries: the map stays with the manager.
  FComponentActions = std::make_unique<TComponentActions>(std::move(map));
  // Reads the map back from FComponentActions because the local pointer was moved from and is null
  // by now.
  ShowActionsInComponent(FComponentActions->Map());
}

void TOptionManager::RunCategoryWithoutPanel(const QString& category) {
  // The category's first action; a category without actions keeps what the keys did before
  // there were any (Enter edits or previews, Insert adds).
  TButtonType type = TButtonType::btSerwis;
  // A map that is not built yet, an unknown category and an empty list all end in a null action
  // and so share the fallbacks below. Those exist for "edit" and "add"; "print" without an action
  // does nothing.
  TSysActionDst* action = FComponentActions && ButtonTypeOfKeyCategory(category, type)
                              ? FComponentActions->Map().FirstAction(type)
                              : nullptr;
  if (action)
    action->Execute(this, false);
  else if (category == QLatin1String("edit"))
    RunDefaultAction();
  else if (category == QLatin1String("add"))
    AddRow();
}

// Entries go to the panel in button type order and, within a type, in sorted order. A type without
// entries contributes nothing.
void TOptionManager::ShowActionsInComponent(const TActionMap& map) {
  TOptionPanelAbs* panel = GetOptionPanel();
  if (!panel) return;
  for (int index = 0; index < ButtonTypeCount; ++index) {
    const auto type = static_cast<TButtonType>(index);
    const QString category = TActionCategory::CategoryTextByButtonType(type);
    for (const auto& entry : map.List(type))
      AddActionItem(category, entry.get(), IsInBarButtonType(type));
  }
  // Called once after the last entry, so the arrangement sees the complete set of actions.
  panel->ArrangeActions();
}

void TOptionManager::AddActionItem(const QString& category, TOptionAction* entry, bool inBar) {
  if (!entry) return;
  if (TOptionPanelAbs* panel = GetOptionPanel())
    panel->AddCategoryAction(category, entry, inBar ? 1 : 0);
}

std::unique_ptr<IGridActionsMenu> IRowActionMenus::CreateRowMenu(TOptionManager*) {
  return nullptr;
}

// The result can be null, since the base implementation of the service makes no menu.
std::unique_ptr<IGridActionsMenu> TOptionManager::CreateActionsMenu() {
  return Service<IRowActionMenus>().CreateRowMenu(this);
}
