/*
 * Turns the server's menu rows into a Qt menu bar, either as the plain tree of visible rows or
 * limited to the rows of one menu pack. TMenuDst builds the items and puts its questions about
 * access, conditions, saved pack and translation to a TMenuContext, whose default answers come
 * from the session's globals. Items own their child items, while the bar and submenus merely show
 * them. A click looks the action up again, checks the right and runs it; a click on a pack
 * rebuilds the bar and saves the choice. The user configuration and language have to be set before
 * Build to have an effect on it.
 */
#include "shell/MainMenu.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionMenuItem>
#include <algorithm>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/Translation.h"
#include "datamodel/UserConfig.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"

namespace {

// A plain pointer that is not owned here. While it is null, the saved pack reads as 0 and saving
// one does nothing.
TUserConfig* GMenuUserConfig = nullptr;
qint64 GUserLanguageId = 0;
// The pack builds set this property on their items and the style reads it. The plain build does
// not, so its refused items keep the normal look.
const char kOwnerDrawn[] = "ownerDrawn";

// The session's answers; the pack table is held for as long as the last build needs it.
class TSessionMenuContext : public TMenuContext {};

// One context shared by every TMenuDst that is given none of its own; it lives until the program
// ends.
TMenuContext& SessionContext() {
  static TSessionMenuContext context;
  return context;
}

// Draws the items the user may not run in grey italics, the highlighted one darker, without
// their accelerator marks; only items of a menu the program draws.
class TMenuLookStyle : public QProxyStyle {
public:
  // Paints in two steps: it may first swap in a changed option for a bar that has the keys, then
  // decides whether the item gets the refused look. Whatever is not such an item goes to the base
  // style.
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // The base style marks a menu of the bar only while it is open; the one Alt or F10 gave the
    // keys to is drawn as if open, or nothing would show where the keys went.
    QStyleOptionMenuItem keyed;
    if (element == CE_MenuBarItem && widget && widget->hasFocus() &&
        (option->state & State_Selected))
      if (auto* bar = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
        // The option is const, so a copy is changed instead. The copy is declared outside this
        // block because option points at it until the end of the method.
        keyed = *bar;
        keyed.state |= State_Sunken;
        option = &keyed;
      }
    const TMenuItemDst* item = ItemAt(element, option, widget);
    if (!item || !item->HasDisabledLook() || !item->property(kOwnerDrawn).toBool()) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    // ItemAt returns an item only after the option has proved to be a menu item option, so the
    // cast holds.
    auto copy = *static_cast<const QStyleOptionMenuItem*>(option);
    const bool highlighted = copy.state & State_Selected;
    copy.font.setItalic(true);
    const QColor color = highlighted ? QColor(0x10, 0x10, 0x10) : QColor(0xC0, 0xC0, 0xC0);
    // The colour goes into several roles, so that the text comes out grey whichever of them the
    // base style paints with.
    copy.palette.setColor(QPalette::Text, color);
    copy.palette.setColor(QPalette::ButtonText, color);
    copy.palette.setColor(QPalette::WindowText, color);
    copy.palette.setColor(QPalette::HighlightedText, color);
    copy.text.remove(u'&');
    painter->save();
    painter->setFont(copy.font);
    QProxyStyle::drawControl(element, &copy, painter, widget);
    painter->restore();
  }

  // Alt pressed and released alone takes the keyboard to the menu bar: the captions carry no
  // marks, so this is the way into the menu by keys.
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* answer) const override {
    if (hint == SH_MenuBar_AltKeyNavigation) return 1;
    return QProxyStyle::styleHint(hint, option, widget, answer);
  }

  // Made on first use and owned by the application object, because setStyle does not take
  // ownership. One instance serves the bar and all submenus, and it needs qApp to exist, which
  // ApplyMenuLook checks.
  static TMenuLookStyle* Instance() {
    static TMenuLookStyle* style = [] {
      auto* made = new TMenuLookStyle();
      made->setParent(qApp);
      return made;
    }();
    return style;
  }

private:
  // The style option does not name its action, so the action is found by the centre of the
  // rectangle being drawn. An empty spot or an action of another type gives null and so the normal
  // look.
  static const TMenuItemDst* ItemAt(ControlElement element, const QStyleOption* option,
                                    const QWidget* widget) {
    if (!qstyleoption_cast<const QStyleOptionMenuItem*>(option)) return nullptr;
    QAction* action = nullptr;
    if (element == CE_MenuItem)
      if (auto* menu = qobject_cast<const QMenu*>(widget))
        action = menu->actionAt(option->rect.center());
    if (element == CE_MenuBarItem)
      if (auto* bar = qobject_cast<const QMenuBar*>(widget))
        action = bar->actionAt(option->rect.center());
    return dynamic_cast<const TMenuItemDst*>(action);
  }
};

void ApplyMenuLook(QWidget* menu) {
  if (qApp) menu->setStyle(TMenuLookStyle::Instance());
}

qint64 OrderNo(TSysMenuDst* row) { return row->GetChildInteger(QStringLiteral("order_no")); }

// The list is a copy but the entries still belong to the pack. A null pack or a row of another
// type gives an empty list.
QList<TJsonValue*> PackEntries(TTableRowDstAbs* pack) {
  auto* data = dynamic_cast<TSysMenuPackDstData*>(pack);
  QList<TJsonValue*>* items = data ? data->GetMenuItems() : nullptr;
  return items ? *items : QList<TJsonValue*>();
}

qint64 EntryMenuId(TJsonValue* entry) {
  return entry ? entry->GetChildInteger(QStringLiteral("id_sys_menu")) : 0;
}

bool IsListed(const QList<TJsonValue*>& entries, qint64 menuId) {
  return std::any_of(entries.begin(), entries.end(),
                     [menuId](TJsonValue* entry) { return EntryMenuId(entry) == menuId; });
}

// Null for a missing table and for an id the table does not hold, so a pack entry naming an
// unknown row can be skipped.
TSysMenuDst* MenuRow(TSysMenuDstTable* table, qint64 id) {
  return table ? dynamic_cast<TSysMenuDst*>(table->FindRowById(id)) : nullptr;
}

// A missing table gives the same empty list as a table without rows; Build takes both as having no
// packs.
QList<TTableRowDstAbs*> RowsOf(TTableDst* table) {
  QList<TTableRowDstAbs*> rows;
  if (!table) return rows;
  for (int i = 0; i < table->Count(); ++i)
    if (TTableRowDstAbs* row = table->GetRowByIndex(i)) rows.append(row);
  return rows;
}

}  // namespace

// --- context -------------------------------------------------------------------------------

void SetMenuUserConfig(TUserConfig* config) { GMenuUserConfig = config; }
void SetUserLanguageId(qint64 languageId) { GUserLanguageId = languageId; }
qint64 GetUserLanguageId() { return GUserLanguageId; }

bool TMenuContext::IsRowAccessible(TSysMenuDst* row) { return row && row->HasAccess(); }

bool TMenuContext::IsConditionTrue(TJsonValue* condition) {
  return EvaluateConditionValue(condition);
}

TSysActionDst* TMenuContext::FindAction(qint64 actionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor ? descriptor->GetSysAction(actionId) : nullptr;
}

// Without an installed access right there is nothing to ask and the action counts as runnable;
// CanUseMenuPack follows the same rule.
bool TMenuContext::CanRunAction(TSysActionDst* action) {
  TAccessRight* rights = TAccessRight::Installed();
  return !rights || rights->CanRunAction(action);
}

TTableDst* TMenuContext::MenuPackTable() {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return nullptr;
  // The pack table is held whole by the descriptor; a fetched one is not kept.
  TTableRef table = descriptor->GetTable(TSysOptionDstTable::GetSysMenuPackTableId());
  // The plain pointer outlives this method when the descriptor holds the table. For a fetched one
  // null is returned, which leads Build to the plain menu.
  return table.IsFetched() ? nullptr : table.get();
}

bool TMenuContext::CanUseMenuPack(TTableRowDstAbs* pack) {
  TAccessRight* rights = TAccessRight::Installed();
  return !rights || rights->CanUseMenuPack(pack);
}

bool TMenuContext::IsPackAccessible(TTableRowDstAbs* pack) {
  return pack && GetRowAccess(pack, nullptr);
}

// 0 means the user is not tied to one pack; a value above 0 overrides every other choice in
// BuildFromPack.
qint64 TMenuContext::SingleMenuPack() {
  TAccessRight* rights = TAccessRight::Installed();
  return rights ? rights->GetSingleMenuPack() : 0;
}

// 0 stands for no saved pack, and Build then starts from the first one.
qint64 TMenuContext::SavedMenuPack() {
  if (!GMenuUserConfig) return 0;
  TTableRowDstAbs* row = GMenuUserConfig->GetMenuSettings();
  return row ? TUserConfig::GetValueText(row).toLongLong() : 0;
}

void TMenuContext::SaveMenuPack(qint64 packId) {
  if (GMenuUserConfig) GMenuUserConfig->SetMenuSettings(packId);
}

QString TMenuContext::MenuSwitch() { return GetMenuSwitch(); }

// An empty answer means there is no translation, and the callers then keep the row's own name.
QString TMenuContext::TranslatedName(TSysMenuDst* row) {
  if (!row || !TTranslation::IsTranslationOn(GUserLanguageId) || !GetTranslation()) return {};
  auto* name = dynamic_cast<TDataDstAbs*>(row->FindChild(QStringLiteral("name")));
  return name ? GetTranslation()->GetValueText(name, TDataTextType::dttDisplay, GUserLanguageId)
              : QString();
}

QString TMenuContext::ExpandText(const QString& text) { return ExpandDialogText(text); }

// Publishes the pack in use as a variable, in text form, for whatever reads the variable list.
void TMenuContext::SetDesktopMenuPack(qint64 packId) {
  if (TVariableList* variables = GetVariableList())
    variables->SetChildString(QStringLiteral("id_desktop_menu_pack"), QString::number(packId));
}

void TMenuContext::RunAction(TSysActionDst* action) { action->Execute(nullptr, true); }

// --- TMenuItemDst ----------------------------------------------------------------------------

TMenuItemDst::TMenuItemDst(TMenuContext* context) : FContext(context) {
  connect(this, &QAction::triggered, this, [this] { GuardEventHandler([this] { Click(); }); });
}

// The child actions go first, each leaving the submenu while it still exists, and the submenu
// after them.
TMenuItemDst::~TMenuItemDst() {
  FItems.clear();
  FSubmenu.reset();
}

// The row is not owned and is read again on a click, so the menu table has to outlive the item. An
// action id of 0 marks a row that runs nothing. An id without an action leaves the look normal,
// and the click then reports the missing action.
void TMenuItemDst::SetMenuRow(TSysMenuDst* row) {
  FMenuRow = row;
  if (!row) return;
  setText(row->GetName());
  const qint64 actionId = row->GetActionId();
  if (actionId == 0) return;
  if (TSysActionDst* action = FContext->FindAction(actionId))
    SetDisabledLook(!FContext->CanRunAction(action));
}

void TMenuItemDst::SetDisabledLook(bool value) { FDisabledLook = value; }

// The submenu is made with the first child, so an item without children stays a plain clickable
// entry. Its title is the caption at that moment, which the builders have set before they append
// children.
void TMenuItemDst::AppendItem(std::unique_ptr<TMenuItemDst> item) {
  if (!FSubmenu) {
    FSubmenu = std::make_unique<QMenu>();
    FSubmenu->setTitle(text());
    ApplyMenuLook(FSubmenu.get());
    setMenu(FSubmenu.get());
  }
  // The plain pointer is used before the next line moves the ownership into FItems.
  FSubmenu->addAction(item.get());
  FItems.push_back(std::move(item));
}

// Hands the children to the caller and takes them off the submenu, which stays in place but empty.
// The clear after the move makes sure that FItems is empty, as a moved-from vector need not be.
std::vector<std::unique_ptr<TMenuItemDst>> TMenuItemDst::TakeItems() {
  std::vector<std::unique_ptr<TMenuItemDst>> items = std::move(FItems);
  FItems.clear();
  if (FSubmenu)
    for (auto& item : items) FSubmenu->removeAction(item.get());
  return items;
}

// OnClick runs first, and the item's members are read after it, so a handler must not destroy the
// item it was called for. Pack items have no menu row and stop after the handler. The action and
// the right are looked up afresh, so a change since the build counts.
void TMenuItemDst::Click() {
  if (OnClick) OnClick(this);
  if (!FMenuRow || FMenuRow->GetActionId() == 0) return;
  const qint64 actionId = FMenuRow->GetActionId();
  if (TSysActionDst* action = FContext->FindAction(actionId)) {
    // A grey item refuses here: an action object of an ordinary user may still answer that it
    // can run.
    if (!FContext->CanRunAction(action)) {
      ShowInfo(QStringLiteral("Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\n"
                              "Nazwa akcji: ") +
               action->GetName() + QStringLiteral(", id:") + QString::number(action->GetRowId()));
      return;
    }
    FContext->RunAction(action);
  } else
    ShowInfo(QStringLiteral("Brak akcji o ID: ") + QString::number(actionId));
}

// --- TMainMenuComponentDst ---------------------------------------------------------------------

TMainMenuComponentDst::TMainMenuComponentDst() {
  // Keeps the bar inside the window on platforms with a system-wide menu bar, where the style set
  // below would not draw it.
  setNativeMenuBar(false);
  ApplyMenuLook(this);
}

void TMainMenuComponentDst::SetOwnerDraw(bool value) { FOwnerDraw = value; }

// The three events follow the order in which Qt delivers a lone Alt: the shortcut question, the
// press and the release, which no longer carries the Alt modifier. A hidden bar is left alone, as
// the keys would go to something the user cannot see.
void TMainMenuComponentDst::ToggleKeyboardMode() {
  if (!isVisible()) return;
  // The bar hears a lone Alt through the window it stands in; F10 goes the same road, as the
  // control with the keys would have heard Alt pressed and released.
  QWidget* to = QApplication::focusWidget();
  // A focus in another window would send the keys past this bar, so its own window is used
  // instead.
  if (!to || to->window() != window()) to = window();
  QKeyEvent question(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::AltModifier);
  question.ignore();
  QCoreApplication::sendEvent(to, &question);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  QCoreApplication::sendEvent(to, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
  QCoreApplication::sendEvent(to, &release);
}

// --- TMenuDst --------------------------------------------------------------------------------

TMenuDst::TMenuDst(TPComponent* owner, TMenuContext* context)
    : TPComponent(owner),
      FContext(context ? context : &SessionContext()),
      FMenu(std::make_unique<TMainMenuComponentDst>()) {}

// The items go while the bar still exists, so each action can leave it in order.
TMenuDst::~TMenuDst() {
  FItems.clear();
  FMenuPacksItem.reset();
}

// Read from the bar, not from FItems, so the pack switcher is included and the order is the one on
// screen. The pointers hold until the items are next removed.
QList<TMenuItemDst*> TMenuDst::TopItems() const {
  QList<TMenuItemDst*> items;
  for (QAction* action : FMenu->actions())
    if (auto* item = dynamic_cast<TMenuItemDst*>(action)) items.append(item);
  return items;
}

// Unlike RemoveItemsKeepingPacks this drops the pack switcher too, so the next pack build decides
// anew whether to make one.
void TMenuDst::Clear() {
  FItems.clear();
  FMenuPacksItem.reset();
  FMenu->clear();
  FChosenPack = nullptr;
}

// Access to the row comes first, then the action's "visible" condition. A missing right to run the
// action does not hide the item, it just makes it look refused. A row whose action cannot be found
// stays visible, and a click on it names the missing id.
bool TMenuDst::IsMenuRowVisible(TSysMenuDst* row) {
  if (!FContext->IsRowAccessible(row)) return false;
  const qint64 actionId = row->GetActionId();
  if (actionId == 0) return true;
  TSysActionDst* action = FContext->FindAction(actionId);
  return !action || FContext->IsConditionTrue(action->FindChild(QStringLiteral("visible")));
}

QList<TSysMenuDst*> TMenuDst::Sorted(QList<TSysMenuDst*> rows) const {
  // The sort is stable, so rows with equal numbers keep the order they came in: A, B and C with
  // order numbers 2, 1 and 1 come out as B, C, A.
  std::stable_sort(rows.begin(), rows.end(),
                   [](TSysMenuDst* a, TSysMenuDst* b) { return OrderNo(a) < OrderNo(b); });
  return rows;
}

// The bar shows the item and FItems owns it.
void TMenuDst::AppendTopItem(std::unique_ptr<TMenuItemDst> item) {
  FMenu->addAction(item.get());
  FItems.push_back(std::move(item));
}

// Adds to the bar as it stands, so a bar that is already filled has to be cleared first. The
// presence of packs decides between the two kinds of menu; the menu switch plays no part in the
// plain one.
void TMenuDst::Build(TSysMenuDstTable* menuTable) {
  FMenuTable = menuTable;
  const QString code = FContext->MenuSwitch();
  const qint64 saved = FContext->SavedMenuPack();
  TTableDst* packs = FContext->MenuPackTable();
  const QList<TTableRowDstAbs*> packRows = RowsOf(packs);
  // A saved pack while the server has no packs gives the plain build.
  if (!packRows.isEmpty()) {
    // With packs 5 and 8, a saved 0 starts from 5 and a saved 8 from 8. A saved 9 that no longer
    // exists is passed on, and BuildFromPack falls back to the last pack, 8.
    BuildFromPack(menuTable, code, saved != 0 ? saved : packRows.first()->GetRowId());
    return;
  }
  FChosenPack = nullptr;
  FMenu->SetOwnerDraw(false);
  QList<TSysMenuDst*> top;
  for (int i = 0; menuTable && i < menuTable->Count(); ++i)
    if (TSysMenuDst* row = menuTable->GetMenuRow(i))
      if (row->GetParentMenuId() == 0 && IsMenuRowVisible(row)) top.append(row);
  for (TSysMenuDst* row : Sorted(top)) {
    auto item = std::make_unique<TMenuItemDst>(FContext);
    item->SetMenuRow(row);
    // Taken before the pointer is moved; the item itself stays where it is and is needed for its
    // children.
    TMenuItemDst* made = item.get();
    AppendTopItem(std::move(item));
    AddChildItems(made, row->GetRowId());
  }
}

// Scans the whole table for each item and goes down until a row has no visible children. A row
// that names itself as parent is left out, as it would otherwise recurse without end.
void TMenuDst::AddChildItems(TMenuItemDst* item, qint64 parentId) {
  QList<TSysMenuDst*> children;
  for (int i = 0; FMenuTable && i < FMenuTable->Count(); ++i)
    if (TSysMenuDst* row = FMenuTable->GetMenuRow(i))
      if (row->GetParentMenuId() == parentId && row->GetRowId() != parentId &&
          IsMenuRowVisible(row))
        children.append(row);
  for (TSysMenuDst* row : Sorted(children)) {
    auto child = std::make_unique<TMenuItemDst>(FContext);
    child->SetMenuRow(row);
    TMenuItemDst* made = child.get();
    item->AppendItem(std::move(child));
    AddChildItems(made, row->GetRowId());
  }
}

// Settles on a pack in steps: the given id, then a matching menu code, then the user's single
// pack, each overriding the one before. If nothing is found the last pack is taken, and if that
// choice may not be used, the first usable one. With packs 5 and 8, id 5 and a code belonging to
// 8, the result is 8, unless a single pack is set.
void TMenuDst::BuildFromPack(TSysMenuDstTable* menuTable, QString code, qint64 packId) {
  FMenuTable = menuTable;
  // An id of 0 is read as pack 1.
  if (packId == 0) packId = 1;
  TTableDst* packs = FContext->MenuPackTable();
  const QList<TTableRowDstAbs*> packRows = RowsOf(packs);
  TTableRowDstAbs* pack = packs ? packs->FindRowById(packId) : nullptr;
  if (!code.isEmpty()) {
    auto byCode = std::find_if(packRows.begin(), packRows.end(), [&code](TTableRowDstAbs* row) {
      auto* data = dynamic_cast<TSysMenuPackDstData*>(row);
      return data && data->GetCode() == code;
    });
    if (byCode != packRows.end())
      pack = *byCode;
    else
      code.clear();
  }
  const qint64 single = FContext->SingleMenuPack();
  // Replaces the earlier choice even when the single pack is not found; the next line then falls
  // back to the last pack.
  if (single > 0) pack = packs ? packs->FindRowById(single) : nullptr;
  if (!pack && !packRows.isEmpty()) pack = packRows.last();
  if (pack && !FContext->CanUseMenuPack(pack)) {
    auto usable = std::find_if(packRows.begin(), packRows.end(), [this](TTableRowDstAbs* row) {
      return FContext->CanUseMenuPack(row);
    });
    if (usable != packRows.end()) pack = *usable;
  }
  FChosenPack = pack;
  if (pack) FContext->SetDesktopMenuPack(pack->GetRowId());

  const QList<TJsonValue*> entries = PackEntries(pack);
  QList<TSysMenuDst*> top;
  for (TJsonValue* entry : entries) {
    TSysMenuDst* row = MenuRow(menuTable, EntryMenuId(entry));
    if (!row || !IsMenuRowVisible(row)) continue;
    // A row also counts as top when its parent is not in the pack. If the pack lists row 12 with
    // parent 10 but not 10 itself, 12 stands on the bar; if 10 is listed too, 12 goes below it.
    if (row->GetParentMenuId() == 0 || !IsListed(entries, row->GetParentMenuId())) top.append(row);
  }
  FMenu->SetOwnerDraw(true);

  // The switcher is offered when the user has a real choice: no valid code, no single pack and
  // more than one accessible pack. An existing one is kept, because this also runs from a click on
  // one of its items.
  if (!FMenuPacksItem && code.isEmpty() && single <= 0 &&
      std::count_if(packRows.begin(), packRows.end(),
                    [this](TTableRowDstAbs* row) { return FContext->IsPackAccessible(row); }) > 1) {
    FMenuPacksItem = std::make_unique<TMenuItemDst>(FContext);
    QString caption = FContext->ExpandText(QStringLiteral("<?$text.profile?>"));
    if (caption.isEmpty()) caption = QStringLiteral("Zestawy menu");
    FMenuPacksItem->setText(caption);
    FillMenuPackItems(packs);
  }
  if (FMenuPacksItem) {
    // Clearing the bar takes the switcher off, so each build puts it back, ahead of the menu rows.
    FMenu->addAction(FMenuPacksItem.get());
    // The pack in use is the one marked.
    for (const std::unique_ptr<TMenuItemDst>& item : FMenuPacksItem->Items()) {
      // Only a checkable action can hold a mark. Qt flips the mark itself on a click, so a click
      // on the pack already in use would clear it; setting every item again puts that right.
      item->setCheckable(true);
      item->setChecked(pack && item->MenuPackId() == pack->GetRowId());
    }
  }

  for (TSysMenuDst* row : Sorted(top)) {
    auto item = std::make_unique<TMenuItemDst>(FContext);
    item->SetMenuRow(row);
    const QString translated = FContext->TranslatedName(row);
    // A blank translation keeps the name that SetMenuRow took from the row.
    if (!translated.trimmed().isEmpty()) item->setText(translated);
    item->setProperty(kOwnerDrawn, true);
    TMenuItemDst* made = item.get();
    AppendTopItem(std::move(item));
    AddPackChildItems(made, row->GetRowId(), pack);
  }
}

// Does for a pack what AddChildItems does for the whole table: it looks for children among the
// pack's entries, so a row the pack does not list is left out even when its parent is shown.
void TMenuDst::AddPackChildItems(TMenuItemDst* item, qint64 parentId, TTableRowDstAbs* pack) {
  const QList<TJsonValue*> entries = PackEntries(pack);
  QList<TSysMenuDst*> children;
  for (TJsonValue* entry : entries) {
    TSysMenuDst* row = MenuRow(FMenuTable, EntryMenuId(entry));
    // Passes over entries without a row, rows of other parents, hidden rows and a row that is its
    // own parent, which would recurse without end.
    if (!row || row->GetParentMenuId() != parentId || row->GetRowId() == parentId ||
        !IsMenuRowVisible(row))
      continue;
    children.append(row);
  }
  for (TSysMenuDst* row : Sorted(children)) {
    auto child = std::make_unique<TMenuItemDst>(FContext);
    child->SetMenuRow(row);
    const QString translated = FContext->TranslatedName(row);
    if (!translated.trimmed().isEmpty()) child->setText(translated);
    child->setProperty(kOwnerDrawn, true);
    TMenuItemDst* made = child.get();
    item->AppendItem(std::move(child));
    AddPackChildItems(made, row->GetRowId(), pack);
  }
}

// Runs once, right after the switcher is made, and needs FMenuPacksItem to exist. Packs the user
// may not use are not offered.
void TMenuDst::FillMenuPackItems(TTableDst* packs) {
  for (TTableRowDstAbs* row : RowsOf(packs)) {
    if (!FContext->CanUseMenuPack(row)) continue;
    auto item = std::make_unique<TMenuItemDst>(FContext);
    auto* data = dynamic_cast<TSysMenuPackDstData*>(row);
    item->setText(data ? data->GetName() : row->GetChildString(QStringLiteral("name")));
    item->SetMenuPackId(row->GetRowId());
    // Capturing this holds because the pack items belong to the switcher, which this object owns.
    item->OnClick = [this](TMenuItemDst* clicked) { OnMenuPackClick(clicked); };
    FMenuPacksItem->AppendItem(std::move(item));
  }
}

// Takes everything off the bar and deletes the menu items, but leaves the switcher and its items
// alive, one of which may be handling the current click.
void TMenuDst::RemoveItemsKeepingPacks() {
  FMenu->clear();
  FItems.clear();
}

// Rebuilds with an empty code, so the clicked pack is not overridden by the menu switch. The
// choice is saved after the rebuild, and OnPackChanged comes last, when both the bar and the saved
// setting are up to date.
void TMenuDst::OnMenuPackClick(TMenuItemDst* item) {
  const qint64 packId = item->MenuPackId();
  RemoveItemsKeepingPacks();
  BuildFromPack(FMenuTable, QString(), packId);
  FContext->SaveMenuPack(packId);
  if (OnPackChanged) OnPackChanged();
}
