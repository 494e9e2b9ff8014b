/*
 * Draws the dialog buttons and the check box, and builds the buttons and menus through which
 * option actions are run. Action entries end in ISystemActionRunner::RunAction: a button's main
 * click comes through RunMainAction, a menu entry through TSysActionMenuItem::Click.
 * TActionButtonComponentAbs decides about captions, hints and the main action, while
 * TButtonComponentDst carries that out on a real button with a drop-down menu. TSysActionPopupMenu
 * sorts the same kind of entries into category submenus. Menu entries take over the OptionManager
 * when they are added, so it has to be set before that.
 */
#include "forms/ActionButtons.h"

#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "foundation/Services.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PPopups.h"
#include "ui/UITheme.h"

// --- ISystemActionRunner ----------------------------------------------------------------------

QString ISystemActionRunner::ActionCaption(TOptionAction* entry) {
  // An entry without an action gives an empty caption, as does a null entry.
  return entry && entry->GetAction() ? entry->GetAction()->GetName() : QString();
}

// The result tells whether there was an action to execute, not how the execution went. The call
// kind is ignored here; callers pass 0 for a button's main action and the item's CallKind for a
// menu entry.
bool ISystemActionRunner::RunAction(TSysActionDst* action, TPObject* optionManager, int) {
  if (!action) return false;
  action->Execute(optionManager, false);
  return true;
}

// The buttons call this before a drop-down opens and before a main click runs; this implementation
// leaves the focus where it is.
void ISystemActionRunner::FocusOptionComponent(TPObject*) {}

// --- dialog buttons ---------------------------------------------------------------------------

void TPConfirmButton::InitLook() {
  TPFocusableButton::InitLook();
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  resize(theme->GetDialogButtonWidth(), theme->GetDialogButtonHeight());
  // The list is positional: normal, hot, down, focus, hot focus, down focus, disabled. A picture
  // put in another place would show for the wrong state.
  Pictures = {theme->GetConfirmButtonPicture(),         theme->GetConfirmButtonHotPicture(),
              theme->GetConfirmButtonDownPicture(),     theme->GetConfirmButtonFocusPicture(),
              theme->GetConfirmButtonHotFocusPicture(), theme->GetConfirmButtonDownFocusPicture(),
              theme->GetConfirmButtonDisabledPicture()};
  ShadowColor = theme->GetConfirmButtonShadowColor();
  FocusedCaptionColor = theme->GetConfirmButtonFocusTextColor();
}

void TPCancelButton::InitLook() {
  TPFocusableButton::InitLook();
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  resize(theme->GetDialogButtonWidth(), theme->GetDialogButtonHeight());
  // Same positional order as for the confirm button.
  Pictures = {theme->GetCancelButtonPicture(),         theme->GetCancelButtonHotPicture(),
              theme->GetCancelButtonDownPicture(),     theme->GetCancelButtonFocusPicture(),
              theme->GetCancelButtonHotFocusPicture(), theme->GetCancelButtonDownFocusPicture(),
              theme->GetCancelButtonDisabledPicture()};
  ShadowColor = theme->GetCancelButtonShadowColor();
  FocusedCaptionColor = theme->GetCancelButtonFocusTextColor();
}

void TCheckBoxDst::InitLook() {
  TPFocusableButton::InitLook();
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  Pictures.Normal = theme->GetCheckBoxPicture();
  FTick = theme->GetCheckMarkPicture();
  // The box takes its size from its picture; without one it keeps the size it had.
  if (Pictures.Normal) resize(Pictures.Normal->size());
  // Set directly and not through SetChecked, so resetting the look sends no accessibility event.
  FChecked = false;
}

void TCheckBoxDst::SetChecked(bool value) {
  // An unchanged value causes neither a repaint nor an accessibility event.
  if (FChecked == value) return;
  FChecked = value;
  update();
  QAccessible::State changed;
  // In a state change event this flag names the state that changed, not its new value, so it is
  // true for unticking as well.
  changed.checked = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void TCheckBoxDst::Click() {
  // Flipped before the inherited Click, so whatever that runs already sees the new state.
  SetChecked(!FChecked);
  TPFocusableButton::Click();
}

void TCheckBoxDst::paintEvent(QPaintEvent* event) {
  // The inherited painting comes first, since the focus frame and the tick are drawn over it.
  TPFocusableButton::paintEvent(event);
  QPainter painter(this);
  if (hasFocus()) {
    painter.setPen(ColorToQColor(TUIThemeFactory::GetTheme()->GetFocusFrameColor()));
    painter.drawRect(3, 2, 11, 11);
  }
  // The tick starts two pixels above the widget, so the top two rows of its picture are cut off.
  if (FChecked && FTick) painter.drawImage(3, -2, *FTick);
}

// --- TSysActionMenuItem -----------------------------------------------------------------------

TSysActionMenuItem::TSysActionMenuItem(TPComponent* owner) : TPMenuItem(owner) {
  connect(this, &QAction::triggered, this, [this] { GuardEventHandler([this] { Click(); }); });
}

TSysActionMenuItem* TSysActionMenuItem::CreateForAction(TPComponent* owner, TPObject* optionManager,
                                                        TOptionAction* entry) {
  // Text, enabled state and parent are left to the caller; only the links needed by Click are
  // filled in.
  auto* item = PNew<TSysActionMenuItem>(owner);
  item->Entry = entry;
  item->Action = entry ? entry->GetAction() : nullptr;
  item->OptionManager = optionManager;
  item->CallKind = 2;
  return item;
}

// The copy points to the same action, entry and option manager. Text and enabled state are taken
// as they are now and don't follow later changes of the source item.
TSysActionMenuItem* TSysActionMenuItem::CreateCopy(TPComponent* owner, TSysActionMenuItem* item) {
  auto* copy = PNew<TSysActionMenuItem>(owner);
  copy->setText(item->text());
  copy->Action = item->Action;
  copy->Entry = item->Entry;
  copy->OptionManager = item->OptionManager;
  copy->CallKind = item->CallKind;
  copy->setEnabled(item->isEnabled());
  return copy;
}

void TSysActionMenuItem::Click() {
  if (Action) Service<ISystemActionRunner>().RunAction(Action, OptionManager, CallKind);
}

// --- TActionButtonComponentAbs ----------------------------------------------------------------

void TActionButtonComponentAbs::SetAction(TSysActionDst* action) {
  FAction = action;
  if (action) SetHintText(action->GetName());
  UpdateCaptionFromAction();
}

void TActionButtonComponentAbs::UpdateCaptionFromAction() {
  if (FUseActionCaption && FAction) SetButtonText(FAction->GetName());
}

void TActionButtonComponentAbs::SetShowCaption(bool value) {
  FShowCaption = value;
  if (value) {
    SetButtonText(FKeptCaption);
  } else {
    // The caption must be read off the button before it is blanked, as it is what showing it again
    // puts back.
    GetButtonText(FKeptCaption);
    SetButtonText(QString());
  }
}

void TActionButtonComponentAbs::SetCategory(const QString& name) {
  // Stored before the hint is set, because the button's SetHintText asks for the category to find
  // its shortcut.
  FCategory = name;
  SetButtonText(name);
  SetHintText(name);
}

bool TActionButtonComponentAbs::RunMainAction() {
  if (!FAction) return false;
  return Service<ISystemActionRunner>().RunAction(FAction, OptionManager, 0);
}

void TActionButtonComponentAbs::AddAction(TOptionAction* entry, bool enabled) {
  if (!entry) return;
  UpdateCaptionFromAction();
  // With FFirstActionIsMain the first entry that has an action becomes the main one and is still
  // added to the menu below. An entry with a null action leaves FAction empty, so the next entry
  // gets its turn.
  if (!FAction && FFirstActionIsMain) SetAction(entry->GetAction());
  AddActionItem(entry, enabled);
}

void TActionButtonComponentAbs::AddCallbackAction(const QString& caption, bool enabled,
                                                  TNotifyEvent handler) {
  UpdateCaptionFromAction();
  AddCallbackItem(caption, enabled, std::move(handler));
}

// --- TButtonComponentDst ----------------------------------------------------------------------

TButtonComponentDst::TButtonComponentDst() {
  auto* button = PNew<TPMultiActionButton>(nullptr);
  FButton = button;
  FPlaceable.reset(button->GetPlaceable());
  button->OnDropDown = [this](TPObject*) { DropDownMenu(); };
  // Asked of the menu at call time, so entries added after construction count too.
  button->OnHasDropDown = [this](TPObject*, bool& has) { has = GetMenuItemCount() > 0; };
  button->setAutoRaise(true);
  FMenu = std::make_unique<QMenu>();
}

TButtonComponentDst::~TButtonComponentDst() = default;

IAlignedPlaceable* TButtonComponentDst::GetPlaceable() { return FPlaceable.get(); }

void TButtonComponentDst::SetHintText(const QString& text) {
  if (!FButton) return;
  QString category;
  GetCategory(category);
  const QString shortcut =
      category.isEmpty() ? QString() : TActionCategory::GetBtnRecord(category).Shortcut;
  // A hint "Save" with the shortcut "Ctrl+S" becomes "Save (Ctrl+S)"; without a category or
  // shortcut the text stays as it is.
  FButton->setToolTip(shortcut.isEmpty() ? text : text + QStringLiteral(" (") + shortcut + u')');
}

void TButtonComponentDst::SetButtonText(const QString& text) {
  if (FButton) FButton->setText(text);
}

void TButtonComponentDst::GetButtonText(QString& text) {
  text = FButton ? FButton->text() : QString();
}

bool TButtonComponentDst::GetEnabled() { return FButton && FButton->isEnabled(); }

void TButtonComponentDst::SetEnabled(bool value) {
  if (FButton) FButton->setEnabled(value);
}

// isHidden looks at the button's own state, so a button on a panel that is not shown yet counts as
// visible, where isVisible would say no.
bool TButtonComponentDst::GetVisible() { return FButton && !FButton->isHidden(); }

void TButtonComponentDst::SetVisible(bool value) {
  if (FButton) FButton->setVisible(value);
}

int TButtonComponentDst::GetSpacing() { return FButton ? FButton->Spacing : 0; }

void TButtonComponentDst::SetSpacing(int value) {
  if (FButton) FButton->Spacing = value;
}

int TButtonComponentDst::GetMargin() { return FButton ? FButton->Margin : 0; }

void TButtonComponentDst::SetMargin(int value) {
  if (FButton) FButton->Margin = value;
}

void TButtonComponentDst::SetOnClick(TNotifyEvent handler) {
  FOnClick = handler;
  // SetAction writes the same OnMainClick, so whichever of the two is called last decides what a
  // main click does.
  if (FButton) FButton->OnMainClick = std::move(handler);
}

void TButtonComponentDst::SetAction(TSysActionDst* action) {
  TActionButtonComponentAbs::SetAction(action);
  if (FButton)
    FButton->OnMainClick = [this](TPObject*) {
      GuardEventHandler([this] { RunMainActionFromButton(); });
    };
}

void TButtonComponentDst::AddActionItem(TOptionAction* entry, bool enabled) {
  TSysActionMenuItem* item = TSysActionMenuItem::CreateForAction(nullptr, OptionManager, entry);
  // Adding an action to a QMenu does not hand over ownership; the parent makes the menu delete the
  // item.
  item->setParent(FMenu.get());
  item->setText(Service<ISystemActionRunner>().ActionCaption(entry));
  item->setEnabled(enabled);
  FMenu->addAction(item);
}

void TButtonComponentDst::AddCallbackItem(const QString& caption, bool enabled,
                                          TNotifyEvent handler) {
  QAction* item = FMenu->addAction(caption);
  item->setEnabled(enabled);
  // With the item as context the connection ends when the item is deleted. The handler gets a null
  // sender.
  QObject::connect(item, &QAction::triggered, item, [item, handler] {
    if (handler) GuardEventHandler([&] { handler(nullptr); });
  });
}

void TButtonComponentDst::AddSeparator() { FMenu->addSeparator(); }

void TButtonComponentDst::AdjustWidth() {
  if (FButton) FButton->AdjustWidth();
}

// Separators are actions of the menu as well and are counted.
int TButtonComponentDst::GetMenuItemCount() { return static_cast<int>(FMenu->actions().size()); }

void TButtonComponentDst::DropDownMenu() {
  if (!FButton || !FButton->parentWidget()) return;
  Service<ISystemActionRunner>().FocusOptionComponent(OptionManager);
  // Opens at the button's lower left corner: for a height of 24 that is 24 pixels below its top
  // edge.
  PopupMenuAt(FMenu.get(), FButton->mapToGlobal(QPoint(0, FButton->height())));
}

// Moves the focus first, which a direct call of RunMainAction does not do.
void TButtonComponentDst::RunMainActionFromButton() {
  Service<ISystemActionRunner>().FocusOptionComponent(OptionManager);
  RunMainAction();
}

QAction* TButtonComponentDst::GetMenuItem() {
  // The submenu is built once and then reused, so entries added to the button after the first call
  // don't appear in it.
  if (FAsMenu) return FAsMenu->menuAction();
  FAsMenu = std::make_unique<QMenu>();
  QString caption;
  GetButtonText(caption);
  FAsMenu->setTitle(caption);
  for (QAction* action : FMenu->actions()) {
    // Only action entries are copied; callback entries and separators fail the cast and are left
    // out.
    if (auto* item = dynamic_cast<TSysActionMenuItem*>(action)) {
      TSysActionMenuItem* copy = TSysActionMenuItem::CreateCopy(nullptr, item);
      copy->setParent(FAsMenu.get());
      FAsMenu->addAction(copy);
    }
  }
  return FAsMenu->menuAction();
}

// --- TSysActionPopupMenu ----------------------------------------------------------------------

TSysActionPopupMenu::TSysActionPopupMenu(TPComponent* owner) : TPPopupMenu(owner) {}

TSysActionPopupMenu* TSysActionPopupMenu::CreateForPanel(TPComponent* owner, int mode) {
  auto* menu = PNew<TSysActionPopupMenu>(owner);
  // Mode must be set before the categories are built, since it decides which of them exist.
  menu->Mode = mode;
  menu->BuildCategories();
  return menu;
}

// Mode 0 gives nine categories, any other value six, without add, edit and remove. All but the
// first start hidden and appear with their first entry.
void TSysActionPopupMenu::BuildCategories() {
  AddCategoryItem(QStringLiteral("-"), true);
  if (Mode == 0) {
    AddCategoryItem(TActionCategory::CATEGORY_ADD(), false);
    AddCategoryItem(TActionCategory::CATEGORY_EDIT(), false);
    AddCategoryItem(TActionCategory::CATEGORY_REMOVE(), false);
  }
  for (const QString& name :
       {TActionCategory::CATEGORY_SHOW(), TActionCategory::CATEGORY_PRINT(),
        TActionCategory::CATEGORY_EXECUTE(), TActionCategory::CATEGORY_FILTER(),
        TActionCategory::CATEGORY_PROPERTIES()})
    AddCategoryItem(name, false);
}

QAction* TSysActionPopupMenu::AddCategoryItem(const QString& name, bool visible) {
  const QString caption = ExpandDialogText(TActionCategory::GetBtnRecord(name).Caption);
  auto* category = new QMenu(caption, this);
  QAction* item = addMenu(category);
  item->setVisible(visible);
  return item;
}

// Compares displayed captions, not category names, and ignores the mnemonic marks on both sides:
// "&Edit" finds "Edit". Items without a submenu are passed over; null means no match.
QAction* TSysActionPopupMenu::FindCategory(const QString& caption) const {
  const QString wanted = QString(caption).remove(u'&');
  for (QAction* item : actions())
    if (item->menu() && QString(item->text()).remove(u'&') == wanted) return item;
  return nullptr;
}

void TSysActionPopupMenu::AddActionItem(const QString& categoryCaption, TOptionAction* entry,
                                        bool enabled) {
  QAction* category = entry ? FindCategory(categoryCaption) : nullptr;
  // A caption that matches no category, or a null entry, adds nothing.
  if (!category) return;
  TSysActionMenuItem* item = TSysActionMenuItem::CreateForAction(nullptr, OptionManager, entry);
  item->setParent(category->menu());
  item->setText(Service<ISystemActionRunner>().ActionCaption(entry));
  item->setEnabled(enabled);
  category->menu()->addAction(item);
  // The first entry brings its hidden category into view, even if the entry itself is disabled.
  category->setVisible(true);
}

void TSysActionPopupMenu::AddCallbackItem(const QString& categoryCaption, const QString& caption,
                                          bool enabled, TNotifyEvent handler) {
  QAction* category = FindCategory(categoryCaption);
  if (!category) return;
  QAction* item = category->menu()->addAction(caption);
  item->setEnabled(enabled);
  QObject::connect(item, &QAction::triggered, item, [handler] {
    if (handler) GuardEventHandler([&] { handler(nullptr); });
  });
  category->setVisible(true);
}

void TSysActionPopupMenu::AddSeparator(const QString& categoryCaption) {
  // Does not show the category, so one that holds nothing but separators stays hidden.
  if (QAction* category = FindCategory(categoryCaption)) category->menu()->addSeparator();
}
