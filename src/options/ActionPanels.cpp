/*
 * Shows actions as category buttons and moves whole sections into an overflow menu when the width
 * runs short. TActionPanel makes its buttons disabled; adding an action enables the button of its
 * category or, where there is no such button, fills a category menu instead. Arrange then lays out
 * the enabled buttons and records where the sections end, and resizeEvent compares those positions
 * with the available space to choose a collapse state. Actions therefore have to be added before
 * Arrange is called. TRowActionPanel is a smaller panel with a single add button, and it ignores
 * actions of other categories.
 */
#include "options/ActionPanels.h"

#include <QtGui/QPainter>
#include <QtWidgets/QMenu>

#include "drawing/Colors.h"
#include "drawing/Fonts.h"
#include "forms/FormEdit.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PPopups.h"
#include "ui/ImageLists.h"
#include "ui/Separator.h"
#include "ui/UITheme.h"

namespace {

// The glyph images made here use RGB32, which has no transparency, so they are filled with this
// colour before an icon is drawn on them.
constexpr TColor IconBackground = 0xE5E5E5;
constexpr TColor CaptionColour = 0x51094F;
// An index into the image list, which thus needs at least ten images. With fewer,
// MakeOverflowButton leaves the glyph as a plain background.
constexpr int OverflowImage = 9;
const char* const OverflowHint = "Pozostałe opcje";

// The sequence given here is the sequence on the panel: BuildSection appends in this order and
// Arrange walks the same list.
QList<QString> CategoriesOf(TButtonSection section) {
  switch (section) {
    case TButtonSection::bsModify:
      return {TActionCategory::CATEGORY_ADD(), TActionCategory::CATEGORY_EDIT(),
              TActionCategory::CATEGORY_REMOVE()};
    case TButtonSection::bsPresentation:
      return {TActionCategory::CATEGORY_SHOW(), TActionCategory::CATEGORY_PRINT()};
    case TButtonSection::bsAdvanced:
      return {TActionCategory::CATEGORY_EXECUTE(), TActionCategory::CATEGORY_FILTER(),
              TActionCategory::CATEGORY_DATA(), TActionCategory::CATEGORY_PROPERTIES(),
              TActionCategory::CATEGORY_SERVICE()};
  }
  return {};
}

void SetCaptionFont(TPLabel* label, int pointSize) {
  QFont font;
  SetFontFamily(font, QStringLiteral("Segoe UI Semibold"));
  font.setPointSize(pointSize);
  label->setFont(font);
  QPalette colours = label->palette();
  colours.setColor(QPalette::WindowText, ColorToQColor(CaptionColour));
  label->setPalette(colours);
}

// A category button as both panels make it: its key, caption, size, font and glyph.
std::unique_ptr<TButtonComponentDst> MakeCategoryButton(const QString& category, int size,
                                                        bool large) {
  auto button = PMake<TButtonComponentDst>();
  // Disabled means "has no actions yet". AddAction and AddCallback of TActionPanel enable the
  // button, and its Arrange hides those still disabled.
  button->SetEnabled(false);
  button->SetCategory(category);
  // Without the server's texts the expression stays as it is: the category's own text reads the
  // same.
  QString caption = ExpandDialogText(TActionCategory::GetBtnRecord(category).Caption);
  if (caption.isEmpty() || caption.contains(QLatin1String("<?"))) caption = category;
  button->SetCaption(caption);
  TPMultiActionButton* control = button->Button();
  control->setAccessibleName(button->Button()->text());
  control->resize(control->width(), size);
  button->SetSpacing(button->GetSpacing() + (large ? 2 : -2));
  QFont font = control->font();
  SetFontFamily(font, QStringLiteral("Segoe UI Semibold"));
  // Qt reports a point size of -1 for a font whose size was set in pixels, so one unit is added in
  // whichever measure is in use: 10 points become 11, 13 pixels become 14.
  if (font.pointSize() > 0)
    font.setPointSize(font.pointSize() + 1);
  else
    font.setPixelSize(font.pixelSize() + 1);
  control->setFont(font);
  QImage glyph;
  if (TImageLists::DrawActionIcon(glyph, IconBackground, large, category)) {
    control->setIcon(QIcon(QPixmap::fromImage(glyph)));
    control->setIconSize(glyph.size());
  }
  control->hide();
  return button;
}

// The category menu names its categories by their expanded captions.
QString MenuCaption(const QString& category) {
  // TActionPanel adds category menu items and counts them through this same text, so both sides
  // must keep using it or the lookup fails.
  return ExpandDialogText(TActionCategory::GetBtnRecord(category).Caption);
}

}  // namespace

// --- TActionPanelAbs -----------------------------------------------------------------------------

TActionPanelAbs::TActionPanelAbs(TPComponent* owner) : TGradientPanel(owner) {}

TActionPanelAbs::~TActionPanelAbs() = default;

// Takes ownership and ignores null. The widths add up to the room resizeEvent keeps free for these
// actions: widths of 80 and 60 reserve 140. Nothing is positioned here beyond PlaceInto; that
// happens at the next layout.
void TActionPanelAbs::AddPanelAction(std::unique_ptr<TPanelActionAbs> action) {
  if (!action) return;
  action->PlaceInto(this);
  FPanelActionsWidth += action->GetWidth();
  FPanelActions.push_back(std::move(action));
}

// --- TActionPanel --------------------------------------------------------------------------------

TActionPanel* TActionPanel::CreateForManager(TPComponent* owner, quint8 kind, bool readOnly) {
  return PNew<TActionPanel>(owner, kind, readOnly);
}

TActionPanel::TActionPanel(TPComponent* owner, quint8 kind, bool readOnly)
    : TActionPanelAbs(owner), FKind(kind), FReadOnly(readOnly) {}

TActionPanel::~TActionPanel() {
  // The buttons go with their placements before the panel's children are freed.
  FAllButtons.clear();
}

void TActionPanel::AfterConstruction() {
  TActionPanelAbs::AfterConstruction();
  // The height must be set before the separators are made, because they take theirs from it: 44
  // gives a separator of 26, and 32 gives one of 14.
  resize(width(), LargeButtons() ? 44 : 32);
  // operator[] inserts an empty list, so all three sections exist even when no buttons are built
  // for them.
  FSections[TButtonSection::bsModify];
  FSections[TButtonSection::bsPresentation];
  FSections[TButtonSection::bsAdvanced];
  // A read-only panel of kind 6 gets no category buttons, so FindButton returns null and added
  // actions go to the category menu. SetCollapseState leaves such a panel alone too.
  if (!(FReadOnly && FKind == 6)) {
    BuildSection(TButtonSection::bsModify, CategoriesOf(TButtonSection::bsModify));
    FModifySeparator = MakeSeparator();
    // Without all sections just the modify buttons exist. Presentation and advanced actions then
    // find no button and land in the category menu, which the overflow button opens.
    if (HasAllSections()) {
      BuildSection(TButtonSection::bsPresentation, CategoriesOf(TButtonSection::bsPresentation));
      FPresentationSeparator = MakeSeparator();
      BuildSection(TButtonSection::bsAdvanced, CategoriesOf(TButtonSection::bsAdvanced));
    }
  }
  MakeOverflowButton();
  FCollapseState = 0;
  // Arrange shows the overflow button of this kind regardless of the width, so its menu is made up
  // front instead of with the first action that needs it.
  if (FKind == 3) EnsureCategoryMenu();
  FCaptionLabel = new TPLabel(nullptr);
  FCaptionLabel->setParent(this);
  SetCaptionFont(FCaptionLabel, LargeButtons() ? 12 : 10);
  FCaptionLabel->move(LargeButtons() ? 7 : 5, LargeButtons() ? 8 : 6);
  FCaptionLabel->hide();
}

// FAllButtons owns the buttons while the section lists hold bare pointers to them, so a button
// must not be taken out of one without the other.
void TActionPanel::BuildSection(TButtonSection section, const QList<QString>& categories) {
  TButtonList& list = FSections[section];
  for (const QString& category : categories) {
    std::unique_ptr<TButtonComponentDst> button =
        MakeCategoryButton(category, ButtonSize(), LargeButtons());
    button->OptionManager = FManager;
    // The pointer has to be taken before the move on the next line, after which the local
    // unique_ptr is empty.
    list.push_back(button.get());
    FAllButtons.push_back(std::move(button));
  }
}

// The panel owns the separator as its Qt parent. It stays hidden until Arrange finds a visible
// button in front of it.
TSeparatorDst* TActionPanel::MakeSeparator() {
  auto* separator = new TSeparatorDst(nullptr);
  separator->setParent(this);
  separator->FirstColor = 0xC5C5C5;
  separator->SecondColor = 0xFFFFFF;
  separator->resize(2, height() - 18);
  separator->hide();
  return separator;
}

void TActionPanel::MakeOverflowButton() {
  auto* button = new TPActionSpeedButton(nullptr);
  button->setParent(this);
  button->hide();
  button->resize(ButtonSize(), ButtonSize());
  const TImageList* images =
      IconImageList(LargeButtons() ? QStringLiteral("ImageList24") : QStringLiteral("ImageList19"));
  if (images && images->Width > 0) {
    QImage glyph(images->Width, images->Height, QImage::Format_RGB32);
    glyph.fill(ColorToQColor(IconBackground));
    // The inner block ends the painter before the image is turned into a pixmap.
    if (OverflowImage < images->Count()) {
      QPainter painter(&glyph);
      painter.drawImage(0, 0, images->Images[OverflowImage]);
    }
    button->setIcon(QIcon(QPixmap::fromImage(glyph)));
    button->setIconSize(glyph.size());
  }
  button->setAutoRaise(true);
  button->setToolTip(QString::fromUtf8(OverflowHint));
  button->setAccessibleName(QString::fromUtf8(OverflowHint));
  // The button is also the context object of the connection, so the handler, which captures the
  // panel, is disconnected when the button is destroyed.
  QObject::connect(button, &QToolButton::clicked, button,
                   [this] { GuardEventHandler([this] { ClickOverflow(); }); });
  FOverflowButton = button;
}

// Made on first need. SetOptionManager can reach just an existing menu, so a new one picks up the
// manager stored in FManager.
TSysActionPopupMenu* TActionPanel::EnsureCategoryMenu() {
  if (!FCategoryMenu) {
    FCategoryMenu.reset(TSysActionPopupMenu::CreateForPanel(nullptr, FReadOnly ? 1 : 0));
    FCategoryMenu->OptionManager = FManager;
  }
  return FCategoryMenu.get();
}

// A panel with all sections offers its collapsed categories, and one without them the categories
// that have no button. Either menu may not exist yet, in which case ClickOverflow does nothing.
QMenu* TActionPanel::OverflowTarget() const {
  if (HasAllSections()) return FOverflowMenu.get();
  return FCategoryMenu.get();
}

void TActionPanel::ClickOverflow() {
  QMenu* menu = OverflowTarget();
  if (!menu || !FOverflowButton) return;
  FOverflowButton->setDown(true);
  PopupMenuAt(menu, FOverflowButton->mapToGlobal(QPoint(0, FOverflowButton->height())));
  if (FOverflowButton) FOverflowButton->setDown(false);
}

// Null is a normal answer: it tells the adding methods to use the category menu instead.
TButtonComponentDst* TActionPanel::FindButton(const QString& category) const {
  for (const auto& button : FAllButtons) {
    QString key;
    button->GetCategory(key);
    if (key == category) return button.get();
  }
  return nullptr;
}

// A const map can't insert a missing section, so a shared empty list is returned by reference in
// its place.
const TButtonList& TActionPanel::Section(TButtonSection section) const {
  static const TButtonList none;
  const auto found = FSections.find(section);
  return found == FSections.end() ? none : found->second;
}

void TActionPanel::ShowCaption(const QString& text) {
  if (!FCaptionLabel) return;
  FCaptionLabel->setText(text);
  FCaptionLabel->adjustSize();
  FCaptionLabel->show();
}

void TActionPanel::AddAction(const QString& category, TOptionAction* entry, quint8 flags) {
  if (!entry) return;
  // Bit 2 of the flags disables the entry: 0 and 1 give an enabled one, 2 and 3 a disabled one.
  const bool enabled = (flags & 2) == 0;
  if (TButtonComponentDst* button = FindButton(category)) {
    // The category button is enabled even if the entry itself is not, so the entry still shows up
    // in a visible category.
    button->SetEnabled(true);
    button->AddAction(entry, enabled);
    return;
  }
  EnsureCategoryMenu()->AddActionItem(MenuCaption(category), entry, enabled);
}

void TActionPanel::AddCallback(const QString& category, const QString& caption, bool enabled,
                               TNotifyEvent handler) {
  if (TButtonComponentDst* button = FindButton(category)) {
    button->SetEnabled(true);
    // The handler is moved here or into the category menu below. The return keeps a moved-from
    // handler from being used a second time.
    button->AddCallbackAction(caption, enabled, std::move(handler));
    return;
  }
  EnsureCategoryMenu()->AddCallbackItem(MenuCaption(category), caption, enabled,
                                        std::move(handler));
}

// Unlike an action, a separator doesn't enable the button, so a category holding nothing else
// stays hidden.
void TActionPanel::AddSeparator(const QString& category) {
  if (TButtonComponentDst* button = FindButton(category)) {
    button->AddSeparator();
    return;
  }
  EnsureCategoryMenu()->AddSeparator(MenuCaption(category));
}

int TActionPanel::GetItemCount(const QString& category) {
  if (TButtonComponentDst* button = FindButton(category)) return button->GetMenuItemCount();
  // Tests the pointer instead of calling EnsureCategoryMenu, so that merely asking for a count
  // doesn't create the menu.
  if (!FCategoryMenu) return 0;
  QAction* item = FCategoryMenu->FindCategory(MenuCaption(category));
  return item && item->menu() ? static_cast<int>(item->menu()->actions().size()) : 0;
}

// The manager is stored as well as passed on, because BuildSection and EnsureCategoryMenu hand it
// to objects made later.
void TActionPanel::SetOptionManager(TPObject* manager) {
  FManager = manager;
  for (const auto& button : FAllButtons) button->OptionManager = manager;
  if (FCategoryMenu) FCategoryMenu->OptionManager = manager;
}

// Returns true even when the category has no button or a disabled one and nothing opens.
bool TActionPanel::ShowCategoryMenu(const QString& category) {
  if (TButtonComponentDst* button = FindButton(category))
    if (button->GetEnabled()) button->ShowDropDown();
  return true;
}

// A category that lives in the category menu has no button, so nothing runs for it here.
void TActionPanel::RunCategoryAction(const QString& category) {
  TButtonComponentDst* button = FindButton(category);
  if (button && button->GetEnabled()) button->RunMainAction();
}

void TActionPanel::Arrange() {
  TControlsLayout layout;
  // Places one section's enabled buttons and then its separator. A null separator marks the last
  // section, which has nothing to be divided from.
  const auto place = [&](TButtonSection section, TSeparatorDst* separator) {
    bool placed = false;
    for (TButtonComponentDst* button : FSections[section]) {
      QWidget* control = button->GetButton();
      if (!control) continue;
      if (!button->GetEnabled()) {
        control->hide();
        continue;
      }
      // Qt hides a widget when its parent is set, so show has to come after this. The width is
      // adjusted before the control enters the layout, which needs the final size.
      control->setParent(this);
      button->AdjustWidth();
      control->show();
      layout.AddControlEx(control, 1, 1, 0, 0, 0, 0);
      placed = true;
    }
    if (!separator) return;
    if (placed) {
      separator->show();
      layout.AddControlEx(separator, 1, 0, 4, 7, 4, 0);
    } else {
      separator->hide();
    }
  };
  place(TButtonSection::bsModify, FModifySeparator);
  if (HasAllSections()) {
    place(TButtonSection::bsPresentation, FPresentationSeparator);
    place(TButtonSection::bsAdvanced, nullptr);
  }
  layout.ArrangeControls(this);

  int right = 0;
  // isHidden reports the control's own state, whereas isVisible would be false for all of them
  // while the panel itself isn't on screen yet.
  for (const auto& button : FAllButtons)
    if (QWidget* control = button->GetButton(); control && !control->isHidden())
      right = std::max(right, control->x() + control->width());
  for (TSeparatorDst* separator : {FModifySeparator.data(), FPresentationSeparator.data()})
    if (separator && !separator->isHidden())
      right = std::max(right, separator->x() + separator->width());
  FArrangedWidth = right;
  FFullWidth = right;
  // A hidden separator means its section placed no button, which is recorded as 0. A shown one at
  // x 204 with width 2 gives 206, the spot where the overflow button goes.
  const auto end = [](TSeparatorDst* separator) {
    return separator && !separator->isHidden() ? separator->x() + separator->width() : 0;
  };
  FPresentationEnd = end(FPresentationSeparator);
  FModifyEnd = end(FModifySeparator);
  if (FKind == 3) {
    PlaceOverflowButton(FModifyEnd);
    FOverflowButton->show();
  }
  // A panel arranged anew decides its collapse state again.
  FCollapseState = 0;
  // Qt sends no resize event when the size stays the same, so the handler is called directly to
  // choose the collapse state and position the panel actions.
  QResizeEvent event(size(), size());
  resizeEvent(&event);
}

void TActionPanel::PlaceOverflowButton(int left) {
  if (FOverflowButton) FOverflowButton->move(left, (height() - FOverflowButton->height()) / 2);
}

void TActionPanel::resizeEvent(QResizeEvent* event) {
  TActionPanelAbs::resizeEvent(event);
  // Arrange stores zero or more here, so a negative value stands for a panel that hasn't been
  // arranged yet and has no section ends to compare with.
  if (FArrangedWidth < 0) return;
  // The room left of the panel actions. With section ends 206, 360 and 620, actions 100 wide and
  // an overflow button of 32, a width of 470 leaves 370. That is under 620 but not under 360, so
  // state 2 applies and the actions start at max(370, 32 + 360) = 392.
  int space = width() - FPanelActionsWidth;
  const int overflowWidth = FOverflowButton ? FOverflowButton->width() : 0;
  if (!HasAllSections()) {
    space = std::max(space, overflowWidth + FModifyEnd);
  } else if (space < FPresentationEnd) {
    SetCollapseState(3);
    // The lower bound keeps the panel actions to the right of the overflow button, even if that
    // pushes them past the panel's edge.
    space = std::max(space, overflowWidth + FModifyEnd);
  } else if (space < FFullWidth) {
    SetCollapseState(2);
    space = std::max(space, overflowWidth + FPresentationEnd);
  } else {
    SetCollapseState(1);
    space = std::max(space, FFullWidth);
  }
  int left = space;
  for (const auto& action : FPanelActions) {
    action->SetLeft(left);
    left += action->GetWidth();
  }
}

void TActionPanel::SetCollapseState(quint8 state) {
  // Skips the work while resizing within one state. Arrange resets the state to 0, which
  // resizeEvent doesn't ask for, so the first call after it gets through.
  if (state == FCollapseState || !HasAllSections() || (FReadOnly && FKind == 6)) return;
  FCollapseState = state;
  // Showing a section brings back just its enabled buttons; those without actions stay hidden in
  // every state.
  const auto showSection = [this](TButtonSection section, bool shown) {
    for (TButtonComponentDst* button : FSections[section])
      if (QWidget* control = button->GetButton())
        control->setVisible(shown && button->GetEnabled());
  };
  bool advancedEnabled = false;
  for (TButtonComponentDst* button : FSections[TButtonSection::bsAdvanced])
    advancedEnabled = advancedEnabled || button->GetEnabled();
  const bool presentationPlaced = FPresentationEnd > 0;
  switch (state) {
    case 1:
      showSection(TButtonSection::bsPresentation, true);
      showSection(TButtonSection::bsAdvanced, true);
      // With everything shown, this separator needs buttons on both sides. In state 2 it needs
      // none to its right, as the overflow button follows it there.
      if (FPresentationSeparator)
        FPresentationSeparator->setVisible(presentationPlaced && advancedEnabled);
      FOverflowButton->hide();
      break;
    case 2:
      showSection(TButtonSection::bsPresentation, true);
      showSection(TButtonSection::bsAdvanced, false);
      if (FPresentationSeparator) FPresentationSeparator->setVisible(presentationPlaced);
      PlaceOverflowButton(FPresentationEnd);
      FOverflowButton->show();
      break;
    default:
      showSection(TButtonSection::bsPresentation, false);
      showSection(TButtonSection::bsAdvanced, false);
      if (FPresentationSeparator) FPresentationSeparator->hide();
      PlaceOverflowButton(FModifyEnd);
      FOverflowButton->show();
      break;
  }
  // Must come before the loop, which uses the menu without a null test.
  MakeOverflowMenu();
  for (QAction* item : FOverflowMenu->actions()) {
    const auto section = static_cast<TButtonSection>(item->data().toInt());
    // State 2 lists the advanced categories, state 3 the presentation ones as well, and state 1
    // neither, so the menu repeats no button still on the panel.
    item->setVisible(section == TButtonSection::bsAdvanced ? state >= 2 : state == 3);
  }
}

void TActionPanel::MakeOverflowMenu() {
  // Built once, from the buttons enabled at that moment; later calls just change which items are
  // visible. Categories must therefore have their actions before the first collapse state is set.
  if (FOverflowMenu) return;
  FOverflowMenu = std::make_unique<QMenu>();
  for (TButtonSection section : {TButtonSection::bsPresentation, TButtonSection::bsAdvanced})
    for (TButtonComponentDst* button : FSections[section]) {
      if (!button->GetEnabled()) continue;
      QAction* item = button->GetMenuItem();
      // SetCollapseState reads this number back to tell which section an item belongs to.
      item->setData(static_cast<int>(section));
      // Adding an existing QAction doesn't give the menu ownership of it.
      FOverflowMenu->addAction(item);
    }
}

// --- TRowActionPanel -----------------------------------------------------------------------------

TRowActionPanel::TRowActionPanel(TPComponent* owner) : TActionPanelAbs(owner) {}

// The button component is released while the panel, the parent of its control, still exists.
TRowActionPanel::~TRowActionPanel() { FAddButton.reset(); }

void TRowActionPanel::AfterConstruction() {
  TActionPanelAbs::AfterConstruction();
  resize(width(), 30);
  BandVisible = false;
  GradientTop = 0xC8C8C8;
  GradientBottom = 0xFFFFFF;
  FCaptionLabel = new TPLabel(nullptr);
  FCaptionLabel->setParent(this);
  SetCaptionFont(FCaptionLabel, 10);
  FCaptionLabel->move(4, 5);
  FCaptionLabel->show();
  // Made the same way as the buttons of TActionPanel; the caption, accessible name and, where
  // available, the glyph are then replaced below.
  FAddButton = MakeCategoryButton(TActionCategory::CATEGORY_ADD(), 28, false);
  TPMultiActionButton* control = FAddButton->Button();
  control->setParent(this);
  control->resize(control->width(), 28);
  FAddButton->SetCaption(QStringLiteral("Dodaj"));
  control->setAccessibleName(QStringLiteral("Dodaj"));
  // Image 1 is used, so the list must hold at least two. Otherwise the glyph set by
  // MakeCategoryButton, if any, remains.
  if (const TImageList* images = IconImageList(QStringLiteral("ImageList19"));
      images && images->Count() > 1) {
    QImage glyph(images->Width, images->Height, QImage::Format_RGB32);
    glyph.fill(ColorToQColor(IconBackground));
    QPainter painter(&glyph);
    painter.drawImage(0, 0, images->Images[1]);
    // The painter shares its scope with the conversion below, so it is ended explicitly before the
    // image is read.
    painter.end();
    control->setIcon(QIcon(QPixmap::fromImage(glyph)));
    control->setIconSize(glyph.size());
  }
  // Shown right away, without waiting for Arrange or for a first action.
  control->show();
}

bool TRowActionPanel::IsAddCategory(const QString& category) {
  return category == TActionCategory::CATEGORY_ADD();
}

void TRowActionPanel::SetCaption(const QString& text) {
  FCaptionLabel->setText(text);
  FCaptionLabel->adjustSize();
}

QString TRowActionPanel::GetCaption() const { return FCaptionLabel->text(); }

void TRowActionPanel::Arrange() {
  FAddButton->AdjustWidth();
  FLabelWidth = FCaptionLabel->width();
  // The size hasn't changed, so the handler is called directly to move the button to suit its new
  // width.
  QResizeEvent event(size(), size());
  resizeEvent(&event);
}

void TRowActionPanel::AddAction(const QString& category, TOptionAction* entry, quint8 flags) {
  // Entries of categories other than add are dropped silently, as this panel has no category menu
  // to take them.
  if (!entry || !IsAddCategory(category)) return;
  FAddButton->SetEnabled(true);
  FAddButton->AddAction(entry, (flags & 2) == 0);
}

void TRowActionPanel::AddCallback(const QString& category, const QString& caption, bool enabled,
                                  TNotifyEvent handler) {
  if (IsAddCategory(category)) FAddButton->AddCallbackAction(caption, enabled, std::move(handler));
}

void TRowActionPanel::AddSeparator(const QString& category) {
  if (IsAddCategory(category)) FAddButton->AddSeparator();
}

int TRowActionPanel::GetItemCount(const QString& category) {
  return IsAddCategory(category) ? FAddButton->GetMenuItemCount() : 0;
}

void TRowActionPanel::SetOptionManager(TPObject* manager) { FAddButton->OptionManager = manager; }

// Returns false whether or not the menu was opened, unlike TActionPanel, which returns true.
bool TRowActionPanel::ShowCategoryMenu(const QString& category) {
  if (IsAddCategory(category)) FAddButton->ShowDropDown();
  return false;
}

void TRowActionPanel::RunCategoryAction(const QString& category) {
  if (IsAddCategory(category)) FAddButton->RunMainAction();
}

void TRowActionPanel::resizeEvent(QResizeEvent* event) {
  TActionPanelAbs::resizeEvent(event);
  // A resize can arrive before AfterConstruction has made the button, hence the null test. The
  // control is kept at the right edge, centred vertically: 90 by 28 in a panel of 400 by 30 goes
  // to x 310, y 1.
  if (QWidget* control = FAddButton ? FAddButton->GetButton() : nullptr)
    control->move(width() - control->width(), (height() - control->height()) / 2);
}
