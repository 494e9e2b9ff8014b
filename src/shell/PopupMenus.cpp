/*
 * Builds popup menus out of frameless windows that hold a column of buttons and lines. A
 * TPopupMenuDst owns its items and its form; an action item owns a button component, which owns a
 * submenu of the same class, so menus nest to any depth. InsertItem ties an item's events to its
 * menu: hovering opens or closes submenus, and a run action closes the chain up to the root. A
 * form hides when it loses the activation, unless its HoldCount says that a submenu took it.
 * TActionsPopupMenuDst adds an order: direct actions, a line, then the categories.
 */
#include "shell/PopupMenus.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <algorithm>

#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "drawing/Fonts.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PPopups.h"
#include "ui/Buttons.h"
#include "ui/ImageLists.h"
#include "ui/UITheme.h"

namespace {
constexpr int ItemMarginX = 2;
constexpr int ItemMarginY = 1;
constexpr int ButtonHeight = 24;
constexpr int WideMargin = 28;

// Tells the item when the mouse enters its button.
class THoverFilter : public QObject {
public:
  // The filter keeps a plain pointer to the item, so it must be off the button before the item is
  // gone; the component's destructor sees to that.
  explicit THoverFilter(TActionMenuItemDst* item) : FItem(item) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Enter) GuardEventHandler([this] { FItem->Hovered(); });
    return QObject::eventFilter(watched, event);
  }

private:
  TActionMenuItemDst* FItem;
};
}  // namespace

// --- TPopupPanel -------------------------------------------------------------------------------

TPopupPanel::TPopupPanel(TPComponent* owner) : TPanelDst(owner) {
  // A child widget paints its palette's Window colour only with this switched on.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xFB, 0xFB, 0xFB));
  setPalette(colours);
}

void TPopupPanel::paintEvent(QPaintEvent* event) {
  TPanelDst::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(0xBC, 0xBC, 0xBC));
  painter.drawLine(0, 0, width() - 1, 0);
  painter.drawLine(0, 0, 0, height() - 1);
  painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
  painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

// --- TPopupFormDst -----------------------------------------------------------------------------

TPopupFormDst::TPopupFormDst(TPopupMenuDst* menu) : FMenu(menu) {}

void TPopupFormDst::AfterConstruction() {
  TPForm::AfterConstruction();
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  // Showing the form does not activate it by itself. PopupAt asks for the activation separately,
  // and its later loss is what closes the menu in changeEvent.
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
  FPanel = PNew<TPopupPanel>(nullptr);
  FPanel->setParent(this);
  FPanel->move(0, 0);
}

void TPopupFormDst::PlaceControl(QWidget* control) {
  if (!control) return;
  control->setParent(FPanel);
  // setParent hides a widget, so it has to be shown again explicitly.
  control->show();
}

// Opening a submenu takes the activation from this form. OnSubmenuOpening has raised HoldCount by
// then, so the form stays visible, but OnDeactivate is told in either case.
void TPopupFormDst::Deactivated() {
  NotifyClosed();
  if (HoldCount <= 0) hide();
}

// One closing can arrive twice, from Deactivated and then from hideEvent. The flag lets only the
// first through until the next showing; otherwise a submenu would lower its parent's HoldCount
// twice for one opening. It is set before the call, so a handler that hides the form does not come
// back in here.
void TPopupFormDst::NotifyClosed() {
  if (FClosedNotified) return;
  FClosedNotified = true;
  if (OnDeactivate) OnDeactivate();
}

void TPopupFormDst::showEvent(QShowEvent* event) {
  TPForm::showEvent(event);
  FClosedNotified = false;
}

void TPopupFormDst::hideEvent(QHideEvent* event) {
  TPForm::hideEvent(event);
  NotifyClosed();
  if (FMenu) FMenu->GiveBackActivation();
}

void TPopupFormDst::CloseMenuChain() {
  if (FMenu) FMenu->CloseChain();
}

void TPopupFormDst::changeEvent(QEvent* event) {
  TPForm::changeEvent(event);
  // Hiding the form can change its activation as well; the visibility test leaves that case to
  // hideEvent.
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
    GuardEventHandler([this] { Deactivated(); });
}

void TPopupFormDst::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Hides this form only, not its parents; hideEvent then reports the closing and gives the
    // activation back.
    hide();
    event->accept();
    return;
  }
  TPForm::keyPressEvent(event);
}

// --- TSeparatorMenuItemDst ---------------------------------------------------------------------

TSeparatorMenuItemDst::TSeparatorMenuItemDst() {
  auto* line = new QFrame();
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setStyleSheet(QStringLiteral("color: #D4D4D4"));
  line->setFixedHeight(Height);
  // A width of 1 keeps the line from widening the menu: ResizeForm measures the widest control and
  // then stretches the line to match.
  line->resize(1, Height);
  FLine = line;
}

TSeparatorMenuItemDst::~TSeparatorMenuItemDst() { delete FLine.data(); }

// --- TActionMenuItemDst ------------------------------------------------------------------------

TActionMenuItemDst::TActionMenuItemDst() : FComponent(PMake<TMenuButtonComponentDst>(this)) {}

TActionMenuItemDst::~TActionMenuItemDst() = default;

// The submenu learns its parent menu here. CloseChain climbs through that link, and PopupAt uses
// it to place the submenu beside its parent.
void TActionMenuItemDst::SetOwnerMenu(TPopupMenuDst* menu) {
  TMenuItemAbs::SetOwnerMenu(menu);
  FComponent->Submenu()->SetParentMenu(menu);
}

QString TActionMenuItemDst::GetName() {
  QString name;
  FComponent->GetCategory(name);
  return name;
}

void TActionMenuItemDst::SetName(const QString& name) {
  FComponent->SetCategory(name);
  if (name.isEmpty()) return;
  FComponent->SetMargin(0);
  // The two are taken off the current spacing, so each call with a non-empty name narrows it
  // further; the callers here name an item once, right after making it.
  FComponent->SetSpacing(FComponent->GetSpacing() - 2);
  QImage glyph(16, 16, QImage::Format_ARGB32);
  glyph.fill(Qt::white);
  if (TImageLists::DrawActionIcon(glyph, clWhite, false, name) && FComponent->Button())
    FComponent->Button()->setIcon(QIcon(QPixmap::fromImage(glyph)));
}

bool TActionMenuItemDst::IsEnabled() { return FComponent->GetEnabled(); }

void TActionMenuItemDst::SetEnabled(bool value) { FComponent->SetEnabled(value); }

// There is one slot for each handler, and InsertItem fills it with the owner menu's own. Setting
// another one after the insertion would stop the menu's HoldCount from following this submenu.
void TActionMenuItemDst::SetSubmenuOpeningHandler(THandler handler) {
  FComponent->OnSubmenuOpening = std::move(handler);
}

void TActionMenuItemDst::SetSubmenuClosedHandler(THandler handler) {
  FComponent->OnSubmenuClosed = std::move(handler);
}

void TActionMenuItemDst::SetActionRunHandler(THandler handler) {
  FComponent->OnActionRun = std::move(handler);
}

QWidget* TActionMenuItemDst::GetControl() { return FComponent->GetButton(); }

void TActionMenuItemDst::SetCaption(const QString& caption) { FComponent->SetCaption(caption); }

void TActionMenuItemDst::AdjustWidth() { FComponent->AdjustWidth(); }

void TActionMenuItemDst::OpenSubmenu() { FComponent->ShowSubmenu(); }

TPopupMenuDst* TActionMenuItemDst::GetSubmenu() { return FComponent->Submenu(); }

void TActionMenuItemDst::SetOptionManager(TPObject* optionManager) {
  FComponent->OptionManager = optionManager;
}

void TActionMenuItemDst::SetShowActionName(bool value) { FComponent->SetUseActionCaption(value); }

void TActionMenuItemDst::SetAction(TSysActionDst* action) { FComponent->SetAction(action); }

void TActionMenuItemDst::Hovered() {
  if (FHover) FHover(this);
}

// --- TMenuButtonComponentDst -------------------------------------------------------------------

TMenuButtonComponentDst::TMenuButtonComponentDst(TActionMenuItemDst* item)
    : FItem(item), FSubmenu(PMake<TPopupMenuDst>()) {
  // The item is still under construction here, since its constructor makes this component, so its
  // pointer is only stored and not called.
  auto* button = PNew<TPMultiActionButton>(nullptr);
  FButton = button;
  FPlaceable.reset(button->GetPlaceable());
  button->setAutoRaise(true);
  QFont font;
  SetFontFamily(font, QStringLiteral("Segoe UI Semibold"));
  button->setFont(font);
  button->Margin = WideMargin;
  button->setIconSize(QSize(16, 16));
  button->resize(button->width(), ButtonHeight);
  // Asked at the moment the button needs it, so entries added to the submenu later count too.
  button->OnHasDropDown = [this](TPObject*, bool& has) { has = GetMenuItemCount() > 0; };
  button->OnDropDown = [this](TPObject*) { ShowSubmenu(); };
  button->OnMainClick = [this](TPObject*) { GuardEventHandler([this] { Click(); }); };
  FHoverFilter = std::make_unique<THoverFilter>(item);
  button->installEventFilter(FHoverFilter.get());
  FSubmenu->Form()->OnDeactivate = [this] {
    if (OnSubmenuClosed) OnSubmenuClosed(FItem);
  };
}

TMenuButtonComponentDst::~TMenuButtonComponentDst() {
  // The filter leaves the button before it is destroyed. The submenu is freed here in the body,
  // while OnSubmenuClosed and FItem, which its form's OnDeactivate handler reads, still exist.
  if (FButton) FButton->removeEventFilter(FHoverFilter.get());
  FSubmenu.reset();
  FPlaceable.reset();
}

void TMenuButtonComponentDst::SetHintText(const QString& text) {
  if (FButton) FButton->setToolTip(text);
}

void TMenuButtonComponentDst::SetButtonText(const QString& text) {
  if (FButton) FButton->setText(text);
}

void TMenuButtonComponentDst::GetButtonText(QString& text) {
  text = FButton ? FButton->text() : QString();
}

bool TMenuButtonComponentDst::GetEnabled() { return FButton && FButton->isEnabled(); }

void TMenuButtonComponentDst::SetEnabled(bool value) {
  if (FButton) FButton->setEnabled(value);
}

// isVisible() would be false for any button in a closed menu; isHidden() tells whether the button
// itself was hidden.
bool TMenuButtonComponentDst::GetVisible() { return FButton && !FButton->isHidden(); }

void TMenuButtonComponentDst::SetVisible(bool value) {
  if (FButton) FButton->setVisible(value);
}

int TMenuButtonComponentDst::GetSpacing() { return FButton ? FButton->Spacing : 0; }

void TMenuButtonComponentDst::SetSpacing(int value) {
  if (FButton) FButton->Spacing = value;
}

int TMenuButtonComponentDst::GetMargin() { return FButton ? FButton->Margin : 0; }

void TMenuButtonComponentDst::SetMargin(int value) {
  if (FButton) FButton->Margin = value;
}

void TMenuButtonComponentDst::AddSeparator() { FSubmenu->AddSeparatorBeforeLast(); }

void TMenuButtonComponentDst::AdjustWidth() {
  if (!FButton) return;
  FButton->AdjustWidth();
  const bool glyph = !FButton->icon().isNull();
  // If the button's own AdjustWidth leaves it 100 wide, it ends at 128 without an icon and at 156
  // with one, so the icon must be set before this runs.
  FButton->resize(FButton->width() + WideMargin + (glyph ? WideMargin : 0), ButtonHeight);
}

int TMenuButtonComponentDst::GetMenuItemCount() { return FSubmenu->GetItemCount(); }

QWidget* TMenuButtonComponentDst::GetButton() { return FButton; }

void TMenuButtonComponentDst::SetAction(TSysActionDst* action) {
  TActionButtonComponentAbs::SetAction(action);
  if (action) SetHintText(action->GetName());
}

void TMenuButtonComponentDst::ShowSubmenu() {
  // The parent menu has to raise its HoldCount before PopupAt activates the submenu, or it would
  // hide as soon as it lost the activation.
  if (OnSubmenuOpening) OnSubmenuOpening(FItem);
  if (!FButton) return;
  const QPoint corner = FButton->mapToGlobal(QPoint(FButton->width(), 0));
  FSubmenu->PopupAt(corner.x(), corner.y());
}

void TMenuButtonComponentDst::Click() {
  // A category without a main action does nothing on a click, and the menu stays open, since
  // OnActionRun is what closes the chain.
  if (!GetAction()) return;
  RunMainAction();
  if (OnActionRun) OnActionRun(FItem);
}

void TMenuButtonComponentDst::AddActionItem(TOptionAction* entry, bool enabled) {
  if (!entry || !entry->GetAction()) return;
  auto item = PMake<TActionMenuItemDst>();
  item->SetCaption(entry->GetAction()->GetName());
  item->SetAction(entry->GetAction());
  // The entry copies the option manager known now; one that is set later reaches it through
  // TActionsPopupMenuDst::SetOptionManager.
  item->SetOptionManager(OptionManager);
  item->SetEnabled(enabled);
  FSubmenu->AppendItem(std::move(item));
}

void TMenuButtonComponentDst::AddCallbackItem(const QString&, bool, TNotifyEvent) {}

// --- TPopupMenuDst -----------------------------------------------------------------------------

TPopupMenuDst::TPopupMenuDst() : FForm(PMake<TPopupFormDst>(this)) {}

// The items' controls are children of the form's panel, so the items go first, while the panel
// still exists. FHovered points into FItems and is cleared before them.
TPopupMenuDst::~TPopupMenuDst() {
  FHovered = nullptr;
  FItems.clear();
  FForm.reset();
}

// Takes ownership; a null item is ignored. The item is measured here, so its caption and icon
// should be set beforehand; a later change needs AdjustWidth and ResizeForm again, as in
// AddActionToItem. In a menu of three items index -1 inserts at 0 and index 9 at 3.
void TPopupMenuDst::InsertItem(int index, std::unique_ptr<TMenuItemAbs> item) {
  if (!item) return;
  item->SetOwnerMenu(this);
  item->SetSubmenuOpeningHandler([this](TMenuItemAbs*) { OnSubmenuOpening(); });
  item->SetSubmenuClosedHandler([this](TMenuItemAbs*) { OnSubmenuClosed(); });
  item->SetActionRunHandler([this](TMenuItemAbs*) { OnItemAction(); });
  item->SetHoverHandler([this](TMenuItemAbs* hovered) { OnItemHover(hovered); });
  FForm->PlaceControl(item->GetControl());
  index = std::clamp(index, 0, GetItemCount());
  TMenuItemAbs* inserted = item.get();
  FItems.insert(FItems.begin() + index, std::move(item));
  inserted->AdjustWidth();
  ResizeForm();
}

void TPopupMenuDst::AppendItem(std::unique_ptr<TMenuItemAbs> item) {
  InsertItem(GetItemCount(), std::move(item));
}

void TPopupMenuDst::AddSeparator(int index) { InsertItem(index, PMake<TSeparatorMenuItemDst>()); }

// The index is the item count, so the line goes after the last item, and entries appended later
// stand below it.
void TPopupMenuDst::AddSeparatorBeforeLast() { AddSeparator(GetItemCount()); }

// Two buttons of 100 by 24 and 140 by 24 give a form of 144 by 52: both become 140 wide and stand
// at y = 1 and y = 27. Items without a control are skipped in both passes, so the sums agree; an
// empty menu becomes 0 by 0.
void TPopupMenuDst::ResizeForm() {
  int width = 0;
  int height = 0;
  for (const auto& item : FItems) {
    QWidget* control = item->GetControl();
    if (!control) continue;
    width = std::max(width, control->width() + 2 * ItemMarginX);
    height += control->height() + 2 * ItemMarginY;
  }
  // The controls stand one under another, in the order of the items, as wide as the widest.
  int top = 0;
  for (const auto& item : FItems) {
    QWidget* control = item->GetControl();
    if (!control) continue;
    control->setGeometry(ItemMarginX, top + ItemMarginY, width - 2 * ItemMarginX,
                         control->height());
    top += control->height() + 2 * ItemMarginY;
  }
  FForm->Panel()->resize(width, height);
  FForm->resize(width, height);
}

// QRect's right() and bottom() are the last pixel inside, hence the + 1. In a work area of 1920 by
// 1080 from (0, 0), a menu of 200 by 300 asked for at (1800, 900) moves to x = 1723, or, as a
// submenu of a menu at x = 1650, to x = 1453 on that menu's left. In both cases y becomes 780.
QPoint TPopupMenuDst::PopupPosition(QPoint point, QSize size, const QRect& workArea, int parentLeft,
                                    bool isSubmenu) {
  if (point.x() + size.width() > workArea.right() + 1)
    point.setX(isSubmenu ? parentLeft - size.width() + 3 : workArea.right() + 1 - size.width() + 3);
  if (point.y() + size.height() > workArea.bottom() + 1)
    point.setY(workArea.bottom() + 1 - size.height());
  return point;
}

void TPopupMenuDst::PopupAt(int x, int y) {
  FForm->HoldCount = 0;
  // Only the root menu remembers the window to return to, and only while closed: once open, the
  // active window could be the menu itself.
  if (!FParent && !FForm->isVisible()) FActiveBefore = QApplication::activeWindow();
  // Over a modal window (a grid in an edit window) a popup window of its own would be blocked
  // and take no clicks: it stands for that window's (the menu keeps owning it).
  if (!FForm->isVisible()) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == FForm.get()) modal = nullptr;
    // Calling winId() makes Qt create the native window; before that windowHandle() would be null.
    FForm->winId();
    if (QWindow* handle = FForm->windowHandle())
      handle->setTransientParent(modal ? modal->window()->windowHandle() : nullptr);
  }
  const QPoint at = PopupPosition(QPoint(x, y), FForm->size(), WorkAreaAt(QPoint(x, y)),
                                  FParent ? FParent->Form()->x() : 0, FParent != nullptr);
  FForm->move(at);
  FForm->show();
  FForm->raise();
  FForm->activateWindow();
}

// An open submenu goes with its menu: a category's own action run from the item leaves none.
void TPopupMenuDst::Close() {
  for (const auto& item : FItems)
    if (TPopupMenuDst* submenu = item->GetSubmenu(); submenu && submenu->Form()->isVisible())
      submenu->Close();
  FForm->hide();
}

// Runs at each hiding of the form, but acts only for the root menu, and not when the remembered
// window is no longer visible.
void TPopupMenuDst::GiveBackActivation() {
  QWidget* active = QApplication::activeWindow();
  if (FParent || !FActiveBefore || !FActiveBefore->isVisible()) return;
  // Another window the user went to keeps it.
  if (active && active != FForm.get()) return;
  FActiveBefore->activateWindow();
}

// An action run in a third-level menu closes that menu, then its parent, then the root.
void TPopupMenuDst::CloseChain() {
  Close();
  if (FParent) FParent->CloseChain();
}

TMenuItemAbs* TPopupMenuDst::GetItem(int index) const {
  return index >= 0 && index < GetItemCount() ? FItems[size_t(index)].get() : nullptr;
}

TMenuItemAbs* TPopupMenuDst::FindOrAddCategoryItem(const QString& category) {
  for (const auto& item : FItems)
    if (item->GetName() == category) return item.get();
  auto item = PMake<TActionMenuItemDst>();
  item->SetName(category);
  TMenuItemAbs* added = item.get();
  AppendItem(std::move(item));
  return added;
}

// Bit 1 of the flags makes the category's first action its main one, bit 2 adds the entry
// disabled: 0 adds a plain enabled entry, 3 does both. The item was measured before it had this
// action, so its width and the form's size are worked out again.
void TPopupMenuDst::AddActionToItem(const QString& category, TOptionAction* entry, int flags) {
  auto* item = dynamic_cast<TActionMenuItemDst*>(FindOrAddCategoryItem(category));
  if (!item) return;
  item->Component()->SetFirstActionIsMain(flags & 1);
  item->Component()->AddAction(entry, !(flags & 2));
  item->AdjustWidth();
  ResizeForm();
}

void TPopupMenuDst::AddSeparatorToItem(const QString& category) {
  if (TMenuItemAbs* item = FindOrAddCategoryItem(category))
    if (TPopupMenuDst* submenu = item->GetSubmenu()) submenu->AddSeparatorBeforeLast();
}

void TPopupMenuDst::OnSubmenuOpening() { ++FForm->HoldCount; }

void TPopupMenuDst::OnSubmenuClosed() { --FForm->HoldCount; }

void TPopupMenuDst::OnItemAction() { CloseChain(); }

// An item with a filled submenu opens it; any other item closes the submenu of the item hovered
// before. Moving between two items with submenus closes nothing here: the earlier submenu hides
// itself when the new one takes the activation.
void TPopupMenuDst::OnItemHover(TMenuItemAbs* item) {
  TPopupMenuDst* submenu = item ? item->GetSubmenu() : nullptr;
  if (!item || !item->HasSubmenu() || !submenu || submenu->GetItemCount() == 0) {
    if (FHovered && FHovered != item && FHovered->GetSubmenu()) FHovered->GetSubmenu()->Close();
  } else if (!submenu->Form()->isVisible()) {
    item->OpenSubmenu();
  }
  FHovered = item;
}

// --- TActionsPopupMenuDst ----------------------------------------------------------------------

void TActionsPopupMenuDst::AddAction(TOptionAction* entry) {
  if (!entry || !entry->GetAction()) return;
  auto item = PMake<TActionMenuItemDst>();
  item->SetShowActionName(true);
  item->SetCaption(entry->GetAction()->GetName());
  item->SetAction(entry->GetAction());
  // FDirectCount is the place after the last direct action, and FLeadingCount also counts the
  // line. The first action goes to 0 and the line to 1, giving counts 1 and 2; the second action
  // goes to 1, above the line, giving 2 and 3.
  InsertItem(FDirectCount, std::move(item));
  // The first direct action brings the line that parts the direct actions from the categories.
  if (FDirectCount == 0) {
    AddSeparator(1);
    ++FLeadingCount;
  }
  ++FDirectCount;
  ++FLeadingCount;
}

// The search starts below the direct actions and their line. With FLeadingCount 3 and categories
// of order 1 and 4 at places 3 and 4, a new one of order 2 gets place 4. Categories of equal order
// keep the order in which they were added.
int TActionsPopupMenuDst::CategoryInsertIndex(const QString& category) const {
  const int order = TActionCategory::GetOrderIndex(category);
  for (int i = FLeadingCount; i < GetItemCount(); ++i)
    if (TActionCategory::GetOrderIndex(GetItem(i)->GetName()) > order) return i;
  return GetItemCount();
}

TMenuItemAbs* TActionsPopupMenuDst::FindOrAddCategoryItem(const QString& category) {
  for (int i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->GetName() == category) return GetItem(i);
  const int index = CategoryInsertIndex(category);
  auto item = PMake<TActionMenuItemDst>();
  item->SetName(category);
  // A category outside the ten has no button record: its name is its caption.
  const QString token = TActionCategory::GetBtnRecord(category).Caption;
  const QString caption = token.isEmpty() ? category : ExpandDialogText(token);
  // A blank caption is not set, and the item keeps just its icon, if it has one. This comes before
  // InsertItem, which measures the button.
  if (!caption.trimmed().isEmpty()) item->SetCaption(caption);
  TMenuItemAbs* added = item.get();
  InsertItem(index, std::move(item));
  return added;
}

// Reaches the items present now, at every depth, so it belongs after the menu is filled. The
// lambda is held in a std::function so that it can call itself for the submenus.
void TActionsPopupMenuDst::SetOptionManager(TPObject* optionManager) {
  std::function<void(TPopupMenuDst*)> walk = [&](TPopupMenuDst* menu) {
    for (int i = 0; i < menu->GetItemCount(); ++i) {
      TMenuItemAbs* item = menu->GetItem(i);
      item->SetOptionManager(optionManager);
      if (TPopupMenuDst* submenu = item->GetSubmenu()) walk(submenu);
    }
  };
  walk(this);
}
