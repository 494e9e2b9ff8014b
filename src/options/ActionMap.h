#pragma once
// The actions an option component offers: the server's definitions for the option, the layout
// row and the field's complex domain, plus the built-in actions the manager's state allows,
// sorted per category. Keys, the row menu and (later) the action panel run them.

#include <QtCore/QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "datamodel/GridRow.h"
#include "foundation/libGlobalType.h"

class IGridActionsMenu;
class TBrowseActionData;
class TJsonValue;
class TOptionManager;
class TSysActionDst;

// One action definition: of a browse's action buttons or a JSON row of an "actions" list.
struct TActionDefinition {
  qint64 ActionId = 0;
  TButtonType ButtonType = TButtonType::btSerwis;
  // Element action 49: the definition hides the action instead of offering it.
  bool Hidden = false;
  qint64 OrderNo = 0;
  TJsonValue* Json = nullptr;

  static TActionDefinition FromBrowseAction(TBrowseActionData* row);
  static TActionDefinition FromJson(TJsonValue* row);
};

// What of the manager decides which built-in actions it offers.
struct TActionMapState {
  bool ReadOnly = false;
  bool InsertBlocked = false;
  bool EditBlocked = false;
  bool DeleteBlocked = false;
  bool GroupingView = false;
  bool Register = false;
  bool ChangeableFilter = false;
  bool AdminOrGroup5 = false;
  // Company database 2 or 900009 and an option that may carry package information.
  bool PackageInfo = false;
  bool CanSeeHistory = false;
};

using TOptionActionList = std::vector<std::unique_ptr<TOptionAction>>;

constexpr int ButtonTypeCount = 10;

// The sorted entries per button type, with the edit and preview actions found on the way.
class TActionMap {
public:
  TOptionActionList& List(TButtonType type) { return FLists[static_cast<int>(type)]; }
  const TOptionActionList& List(TButtonType type) const { return FLists[static_cast<int>(type)]; }
  // The first action of the category, nil when it has none.
  TSysActionDst* FirstAction(TButtonType type) const;

  TSysActionDst* EditAction = nullptr;
  TSysActionDst* PreviewAction = nullptr;
  // The first edit action after sorting; the edit action when no predefined one was added.
  TSysActionDst* FirstEditAction = nullptr;

private:
  std::array<TOptionActionList, ButtonTypeCount> FLists;
};

using TFindSysAction = std::function<TSysActionDst*(qint64 actionId)>;

// The definitions in order: a hiding one removes the entries of its action that came before it;
// one without an action id or action row is skipped.
void AddActionDefinitions(const std::vector<TActionDefinition>& definitions, TActionMap& map,
                          const TFindSysAction& findAction);
// The built-in actions the state allows, never one a definition hides.
void AddPredefinedActions(const std::vector<TActionDefinition>& definitions,
                          const TActionMapState& state, TActionMap& map,
                          const TFindSysAction& findAction);
// Both of the above, each list sorted: orders ascending, order 0 last, equal orders by action id.
std::unique_ptr<TActionMap> BuildActionMap(const std::vector<TActionDefinition>& definitions,
                                           const TActionMapState& state,
                                           const TFindSysAction& findAction);

// The button type a key category names ("add", "edit", "remove", ... as the keys give them);
// false for an unknown name.
bool ButtonTypeOfKeyCategory(const QString& category, TButtonType& type);

// The category text ("Dodaj", ...) of a key category; empty for an unknown name.
QString CategoryCaptionOfKey(const QString& category);

// Whether the component shows the type's actions on its bar (else only in the menus).
bool IsInBarButtonType(TButtonType type);

// What the component keeps of the map once it is built: the sorted actions per category.
class TComponentActions {
public:
  explicit TComponentActions(std::unique_ptr<TActionMap> map) : FMap(std::move(map)) {}
  const TActionMap& Map() const { return *FMap; }

private:
  std::unique_ptr<TActionMap> FMap;
};

// Makes a grid's row menu over its manager's actions; the program installs the shell's popup
// menus. Nothing known: no row menu.
class IRowActionMenus {
public:
  virtual ~IRowActionMenus() = default;
  virtual std::unique_ptr<IGridActionsMenu> CreateRowMenu(TOptionManager* manager);
};
