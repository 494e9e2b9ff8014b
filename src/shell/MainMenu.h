#pragma once
// The main menu, built after login from the server's menu rows (option 6) and, when the server
// defines menu packs (option 40), from the rows of the user's pack; the user may switch packs
// under "Zestawy menu", and the choice is kept in the user's settings. A click on an item runs
// the item's action; an item whose action the user may not run is drawn grey and italic but
// still runs it, so that the action's own rights check tells the user why not.

#include <QtCore/QString>
#include <QtGui/QAction>
#include <QtWidgets/QMenuBar>
#include <functional>
#include <memory>
#include <vector>

#include "platform/PComponent.h"

class QMenu;
class TJsonValue;
class TSysActionDst;
class TSysMenuDst;
class TSysMenuDstTable;
class TTableDst;
class TTableRowDstAbs;
class TUserConfig;

// What the menu asks of the session: rights, scripts, the descriptor, the user's settings and
// the text services. The session's answers are the default; tests answer from fixture rows.
class TMenuContext {
public:
  virtual ~TMenuContext() = default;
  // The menu row's rights and its own "visible" script.
  virtual bool IsRowAccessible(TSysMenuDst* row);
  // A "visible" condition script (true without one).
  virtual bool IsConditionTrue(TJsonValue* condition);
  virtual TSysActionDst* FindAction(qint64 actionId);
  virtual bool CanRunAction(TSysActionDst* action);
  // The menu-pack table; nullptr when there is none.
  virtual TTableDst* MenuPackTable();
  virtual bool CanUseMenuPack(TTableRowDstAbs* pack);
  // The pack row's access test (rights of the row itself).
  virtual bool IsPackAccessible(TTableRowDstAbs* pack);
  // The user's one assigned pack, 0 when none or several.
  virtual qint64 SingleMenuPack();
  // The pack kept in the user's settings, 0 when none.
  virtual qint64 SavedMenuPack();
  virtual void SaveMenuPack(qint64 packId);
  // The "-menu" switch, empty without it.
  virtual QString MenuSwitch();
  // The row's name in the user's language; empty when there is no translation.
  virtual QString TranslatedName(TSysMenuDst* row);
  virtual QString ExpandText(const QString& text);
  // The global variable "id_desktop_menu_pack".
  virtual void SetDesktopMenuPack(qint64 packId);
  // Runs the action without an option manager; its own rights check runs first.
  virtual void RunAction(TSysActionDst* action);
};

// The session's user settings and language, which the default context reads; set by the
// start-up (nullptr and 0 before the login).
void SetMenuUserConfig(TUserConfig* config);
void SetUserLanguageId(qint64 languageId);
qint64 GetUserLanguageId();

class TMenuItemDst : public QAction {
public:
  explicit TMenuItemDst(TMenuContext* context);
  ~TMenuItemDst() override;

  // Binds the row (nullptr: none) and takes its name as caption; marks the item when the user
  // may not run the row's action.
  void SetMenuRow(TSysMenuDst* row);
  TSysMenuDst* MenuRow() const { return FMenuRow; }
  void SetMenuPackId(qint64 id) { FMenuPackId = id; }
  qint64 MenuPackId() const { return FMenuPackId; }
  // Grey italics (when the menu is drawn by the program); the item stays enabled.
  void SetDisabledLook(bool value);
  bool HasDisabledLook() const { return FDisabledLook; }

  // Appends a child item (owned) into the item's submenu.
  void AppendItem(std::unique_ptr<TMenuItemDst> item);
  const std::vector<std::unique_ptr<TMenuItemDst>>& Items() const { return FItems; }
  QMenu* Submenu() const { return FSubmenu.get(); }
  // Takes the children out (freed by the caller through the answer).
  std::vector<std::unique_ptr<TMenuItemDst>> TakeItems();

  // The click handler first (pack items), then the row's action; a missing action is told.
  void Click();
  std::function<void(TMenuItemDst*)> OnClick;

private:
  TMenuContext* FContext;
  TSysMenuDst* FMenuRow = nullptr;
  qint64 FMenuPackId = 0;
  bool FDisabledLook = false;
  std::vector<std::unique_ptr<TMenuItemDst>> FItems;
  std::unique_ptr<QMenu> FSubmenu;
};

// The menu bar the main window shows.
class TMainMenuComponentDst : public QMenuBar {
public:
  TMainMenuComponentDst();
  // The program draws the items (the pack build): grey italics for refused ones.
  void SetOwnerDraw(bool value);
  bool IsOwnerDraw() const { return FOwnerDraw; }
  // Highlights the first menu for the keys (arrows move, Enter or Down opens, Escape leaves);
  // in that state it leaves it again.
  void ToggleKeyboardMode();

private:
  bool FOwnerDraw = false;
};

class TMenuDst : public TPComponent {
public:
  // Without a context, the session's.
  explicit TMenuDst(TPComponent* owner = nullptr, TMenuContext* context = nullptr);
  ~TMenuDst() override;

  // The saved pack, else the first pack, else every visible row (the plain build).
  void Build(TSysMenuDstTable* menuTable);
  // Frees every item, the menu-packs item too.
  void Clear();
  void BuildFromPack(TSysMenuDstTable* menuTable, QString code, qint64 packId);
  bool IsMenuRowVisible(TSysMenuDst* row);
  // Switches to the pack of the item: rebuilds the items, keeps the choice, and tells the
  // start view (OnPackChanged).
  void OnMenuPackClick(TMenuItemDst* item);

  TMainMenuComponentDst* MenuComponent() const { return FMenu.get(); }
  // The top-level items in menu order (the menu-packs item first when there is one).
  QList<TMenuItemDst*> TopItems() const;
  TMenuItemDst* MenuPacksItem() const { return FMenuPacksItem.get(); }
  // The pack the last pack build chose; nullptr after the plain build.
  TTableRowDstAbs* ChosenPack() const { return FChosenPack; }
  // After a pack switch (the main window rebuilds the start view).
  std::function<void()> OnPackChanged;

private:
  void AppendTopItem(std::unique_ptr<TMenuItemDst> item);
  void AddChildItems(TMenuItemDst* item, qint64 parentId);
  void AddPackChildItems(TMenuItemDst* item, qint64 parentId, TTableRowDstAbs* pack);
  void FillMenuPackItems(TTableDst* packs);
  QList<TSysMenuDst*> Sorted(QList<TSysMenuDst*> rows) const;
  void RemoveItemsKeepingPacks();

  TMenuContext* FContext;
  std::unique_ptr<TMainMenuComponentDst> FMenu;
  std::unique_ptr<TMenuItemDst> FMenuPacksItem;
  std::vector<std::unique_ptr<TMenuItemDst>> FItems;
  TSysMenuDstTable* FMenuTable = nullptr;
  TTableRowDstAbs* FChosenPack = nullptr;
};

class TMainMenuDst : public TMenuDst {
public:
  using TMenuDst::TMenuDst;
};
