/*
 * Shows one page at a time under a strip of tab buttons. TTabbedComponentDst holds the pages, and
 * each page added gets a button on the belt; the two are matched by the page's key, which
 * therefore has to stay the same while the page is in. Pressing a tab, Alt with a digit or
 * Ctrl+Tab leads to TurnToPage, which also carries the keyboard focus over, while stepping with
 * NextPage and PrevPage goes straight to ShowTabPage. Adding, removing or resizing runs
 * PlacePages, since the number of tab rows decides where the pages begin. TTabControler steps the
 * container like a wizard.
 */
#include "ui/TabStrip.h"

#include <QtGui/QContextMenuEvent>
#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PFocus.h"
#include "platformwidgets/PPopups.h"
#include "ui/IconSet.h"
#include "ui/UITheme.h"

void IDeferredPanels::LoadDeferredPanels(QWidget*) {}

// --- TTabButton -------------------------------------------------------------------------------

void TTabButton::InitLook() {
  TCustomButtonAbs::InitLook();
  resize(width(), 22);
  SetFontColor(TUIThemeFactory::GetTheme()->GetTextColor());
  Accent = false;
  setMouseTracking(true);
}

// The sensitive area is the picture grown by 4 pixels on each side. On a tab 100 by 22 with the
// fallback size 7 by 6, the picture stands at 87, 8 and the area is 15 by 14 from 83, 4;
// paintEvent takes the 4 off again.
QRect TTabButton::GetCloseRect() const {
  const QImage* image = TFIconsForm::Instance().Picture(QStringLiteral("CloseImage"));
  const QSize size = image ? image->size() : QSize(7, 6);
  const QRect close(width() - 6 - size.width(), (height() - size.height()) / 2, size.width(),
                    size.height());
  return close.adjusted(-4, -4, 4, 4);
}

void TTabButton::Click() {
  const bool onClose = ShowClose && GetCloseRect().contains(FLastPoint);
  TCustomButtonAbs::Click();
  if (onClose && OnClose) OnClose(this);
}

void TTabButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TColor top, bottom;
  // The first match wins: a disabled tab looks disabled even when selected, and a selected one
  // ignores the pointer.
  if (!isEnabled()) {
    top = DisabledTop;
    bottom = DisabledBottom;
  } else if (Selected()) {
    top = Accent ? clWhite : SelectedTop;
    bottom = Accent ? 0xE4F7FF : SelectedBottom;
  } else if (Hot()) {
    top = HotTop;
    bottom = HotBottom;
  } else {
    top = NormalTop;
    bottom = NormalBottom;
  }
  QLinearGradient gradient(0, 0, 0, height());
  gradient.setColorAt(0, ColorToQColor(top));
  gradient.setColorAt(1, ColorToQColor(bottom));
  painter.fillRect(rect(), gradient);
  if (ShowClose) {
    const QString name = FOverClose && Pressed() ? QStringLiteral("CloseImageOrange")
                         : FOverClose            ? QStringLiteral("CloseImage")
                                                 : QStringLiteral("CloseImageGrey");
    if (const QImage* image = TFIconsForm::Instance().Picture(name))
      painter.drawImage(GetCloseRect().adjusted(4, 4, -4, -4).topLeft(), *image);
  }
  painter.setPen(ColorToQColor(Accent ? 0x1288D9 : Frame));
  const int right = width() - 1, bottomEdge = height() - 1;
  if (!Selected() || Accent) {
    painter.drawRect(0, 0, right, bottomEdge);
  } else {
    // The selected tab opens into the page below it.
    painter.drawLine(0, bottomEdge, 0, 0);
    painter.drawLine(0, 0, right, 0);
    painter.drawLine(right, 0, right, bottomEdge);
  }
  if (Caption().isEmpty()) return;
  QRect text = rect();
  if (ShowClose) text.setRight(text.right() - GetCloseRect().width() / 2);
  painter.setPen(ColorToQColor(FontColor()));
  painter.setFont(font());
  painter.drawText(text, Qt::AlignCenter, Caption());
}

void TTabButton::mousePressEvent(QMouseEvent* event) {
  FLastPoint = event->position().toPoint();
  // On the cross the tab is not pressed: only the cross shows it.
  if (ShowClose && GetCloseRect().contains(FLastPoint)) {
    update();
    return;
  }
  if (OnMouseDown && event->button() == Qt::LeftButton) OnMouseDown(this);
  TCustomButtonAbs::mousePressEvent(event);
}

// The release point is stored before the base handler so that a Click made from there sees it.
// Resetting to -1, -1, outside the tab, keeps a click that comes without the mouse from hitting
// the cross.
void TTabButton::mouseReleaseEvent(QMouseEvent* event) {
  FLastPoint = event->position().toPoint();
  TCustomButtonAbs::mouseReleaseEvent(event);
  FLastPoint = QPoint(-1, -1);
}

void TTabButton::mouseMoveEvent(QMouseEvent* event) {
  const bool over = ShowClose && GetCloseRect().contains(event->position().toPoint());
  if (over != FOverClose) {
    FOverClose = over;
    update();
  }
}

void TTabButton::leaveEvent(QEvent* event) {
  FOverClose = false;
  TCustomButtonAbs::leaveEvent(event);
}

// --- TTabBeltPanel ----------------------------------------------------------------------------

TTabBeltPanel::TTabBeltPanel(TPComponent* owner) : TGradientPanel(owner) {
  BodyVisible = false;
  BandVisible = true;
  BandHeight = 1;
  BandTop = BandBottom = 0xBCBCBC;
  resize(width(), RowHeight);
}

TTabBeltPanel::~TTabBeltPanel() = default;

// Takes the caller's button if one is given, else makes one; either becomes a child of the belt.
// FRemoved is emptied first, so buttons taken out by RemoveTabButton stay listed there until the
// next tab is added.
TTabButton* TTabBeltPanel::AddTabButton(TTabKey key, const QString& caption, int groupIndex,
                                        std::function<void(TTabButton*)> onMouseDown,
                                        TNotifyEvent onClick, const QString& hint,
                                        TTabButton* made) {
  FRemoved.clear();
  auto* button = made ? made : PNew<TTabButton>(nullptr);
  button->setParent(this);
  button->resize(button->width(), RowHeight);
  button->Key = key;
  SetTabCaption(button, caption);
  button->setToolTip(hint);
  button->OnMouseDown = std::move(onMouseDown);
  button->OnClick = std::move(onClick);
  button->SetGroupIndex(groupIndex);
  button->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(button, &QWidget::customContextMenuRequested, this,
          [this, button](const QPoint& at) { TabContextPopup(button, button->mapToGlobal(at)); });
  button->show();
  LayoutTabs();
  return button;
}

// The width is the caption's own plus 26 pixels, so a 50-pixel text gives a 76-pixel tab. The
// neighbours aren't moved here; callers run LayoutTabs afterwards.
void TTabBeltPanel::SetTabCaption(TTabButton* button, const QString& caption) {
  button->SetCaption(caption);
  button->resize(button->fontMetrics().horizontalAdvance(caption) + 26, button->height());
}

// Tabs have no list of their own: their order is that of the belt's children, which is the order
// of adding unless a button is raised or lowered.
QList<TTabButton*> TTabBeltPanel::Buttons() const {
  QList<TTabButton*> buttons;
  for (QObject* child : children())
    if (auto* button = dynamic_cast<TTabButton*>(child)) buttons.append(button);
  return buttons;
}

TTabButton* TTabBeltPanel::FindTabButton(TTabKey key) const {
  for (TTabButton* button : Buttons())
    if (button->Key == key) return button;
  return nullptr;
}

TTabButton* TTabBeltPanel::RemoveTabButton(TTabKey key) {
  TTabButton* button = FindTabButton(key);
  if (!button) return nullptr;
  // LayoutTabs would otherwise go on placing the removed button and keeping room for it.
  if (FixedButton == button) FixedButton = nullptr;
  button->hide();
  button->setParent(nullptr);
  FRemoved.emplace_back(button);
  LayoutTabs();
  return button;
}

void TTabBeltPanel::SetTabSelected(TTabKey key, bool value) {
  if (TTabButton* button = FindTabButton(key)) button->SetSelected(value);
}

void TTabBeltPanel::SetTabCaptionByKey(TTabKey key, const QString& caption) {
  if (TTabButton* button = FindTabButton(key)) SetTabCaption(button, caption);
  LayoutTabs();
}

void TTabBeltPanel::SetTabEnabled(TTabKey key, bool value) {
  if (TTabButton* button = FindTabButton(key)) button->setEnabled(value);
}

int TTabBeltPanel::GetButtonCount() const { return static_cast<int>(Buttons().size()); }

void TTabBeltPanel::SetRows(int rows) {
  FRows = rows;
  // On a visible belt a new height brings a resizeEvent and so a nested LayoutTabs. The width is
  // the same, so it counts the same rows, and resizing to an equal size sends no further event.
  resize(width(), rows * RowHeight);
}

// Goes over the tabs twice, since a tab's vertical place depends on the total number of rows. On a
// belt 200 wide without FixedButton, three tabs of 80 would end at 79, 158 and 237; the third
// exceeds 200 and starts row 2. The first two then stand at x -1 and 78 in the bottom row, the
// third at -1 above them.
void TTabBeltPanel::LayoutTabs() {
  const QList<TTabButton*> buttons = Buttons();
  int x = FixedButton ? FixedButton->width() : 0;
  int rows = 1;
  for (TTabButton* button : buttons) {
    if (button == FixedButton) continue;
    if (width() < x + button->width() - 1) {
      ++rows;
      x = 0;
    }
    x += button->width() - 1;
  }
  SetRows(rows);
  x = 0;
  if (FixedButton) {
    FixedButton->move(-1, (rows - 1) * RowHeight);
    x = FixedButton->width() - 1;
  }
  int row = 1;
  for (TTabButton* button : buttons) {
    if (button == FixedButton) continue;
    if (width() < x + button->width() - 1) {
      ++row;
      x = 0;
    }
    // The first row is the bottom one; neighbours overlap by a pixel.
    button->move(x - 1, (rows - row) * RowHeight);
    x += button->width() - 1;
  }
}

// Built once, at the first request. A handler that is empty then gets no item, and the items keep
// copies, so handlers must be set before that and later changes aren't seen. FMenuKey is read when
// an item is chosen, which lets one menu serve all tabs.
QMenu* TTabBeltPanel::GetTabMenu() {
  if (FTabMenu) return FTabMenu.get();
  FTabMenu = std::make_unique<QMenu>();
  auto add = [this](const QString& caption, const TTabHandler& handler) {
    if (!handler) return;
    QAction* item = FTabMenu->addAction(caption);
    connect(item, &QAction::triggered, this, [this, handler] { handler(FMenuKey); });
  };
  add(QStringLiteral("Otwórz w nowym oknie"), OnOpenInNewWindow);
  if (OnOpenInNewWindow) FTabMenu->addSeparator();
  add(ExpandDialogText(QStringLiteral("<?$text.close?>")), OnCloseTab);
  add(QStringLiteral("Zamknij inne"), OnCloseOtherTabs);
  add(QStringLiteral("Zamknij wszystkie"), OnCloseAllTabs);
  return FTabMenu.get();
}

void TTabBeltPanel::TabContextPopup(TTabButton* button, const QPoint& screenPoint) {
  FMenuKey = button->Key;
  QMenu* menu = GetTabMenu();
  if (!menu->isEmpty()) PopupMenuAt(menu, screenPoint);
}

void TTabBeltPanel::resizeEvent(QResizeEvent* event) {
  TGradientPanel::resizeEvent(event);
  LayoutTabs();
}

// --- TTabPanelDst -----------------------------------------------------------------------------

TTabPanelDst::TTabPanelDst(TPComponent* owner) : TPPanel(owner) {
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::white);
  setPalette(colours);
}

// Null while the page's direct parent is no container; the setters below then change the page
// alone, and AddTabButtonFor picks up its caption and enabled state later.
TTabbedComponentDst* TTabPanelDst::GetContainer() const {
  return dynamic_cast<TTabbedComponentDst*>(parentWidget());
}

void TTabPanelDst::SetCaption(const QString& text) {
  FCaption = text;
  if (TTabbedComponentDst* container = GetContainer())
    container->Strip()->SetTabCaptionByKey(GetKey(), text);
}

void TTabPanelDst::SetPageEnabled(bool value) {
  setEnabled(value);
  if (TTabbedComponentDst* container = GetContainer())
    container->Strip()->SetTabEnabled(GetKey(), value);
}

void TTabPanelDst::ShowPage() {
  if (TTabbedComponentDst* container = GetContainer()) container->ShowTabPage(this);
}

void TTabPanelDst::FocusPage() {
  ShowPage();
  setFocus();
}

// --- listeners --------------------------------------------------------------------------------

bool TTabShortcutListener::IsShortcutActive() {
  return FContainer->isVisible() && FContainer->Strip()->isVisible();
}

void TTabShortcutListener::HandleShortcut(Word& key, TShiftState shift, bool& handled) {
  // The comparison is exact, so Ctrl+Alt+3 doesn't match. Alt+3 looks for the page whose
  // ShortcutChar is '3', wherever it stands, and the key stays unhandled if there is none.
  if (shift == ssAlt && key >= '1' && key <= '9') {
    for (int i = 0; i < FContainer->GetTabCount(); ++i) {
      TTabPanelDst* page = FContainer->GetPage(i);
      if (page && page->ShortcutChar == QChar(key)) {
        FContainer->TurnToPage(page);
        handled = true;
        return;
      }
    }
  } else if (key == VK_TAB && (shift == ssCtrl || shift == (ssCtrl | ssShift))) {
    const int index = FContainer->StepFromShown(shift == ssCtrl ? 1 : -1);
    if (index >= 0) FContainer->TurnToPage(FContainer->GetPage(index));
    handled = true;
  }
}

TShortcutListener* TTabbedLayoutListener::GetShortcutListener() {
  return FContainer->GetShortcutListener();
}

// --- TTabbedComponentDst ----------------------------------------------------------------------

TTabbedComponentDst::TTabbedComponentDst(TPComponent* owner) : TPanelDst(owner) {
  FStrip = new TTabBeltPanel(nullptr);
  FStrip->setParent(this);
  FStrip->hide();
}

TTabbedComponentDst::~TTabbedComponentDst() = default;

// A null page brings a message and -1. The page joins FPages before ShowTabPage so that PlacePages
// sizes it before it appears; with no page shown yet, the new one is shown at once. The answer is
// the new index, 2 for a third page.
int TTabbedComponentDst::AddTab(TTabPanelDst* page) {
  if (!page) {
    ShowInfo(QStringLiteral("Zakładka nie może być nil-em. (TTabbedComponentDst.AddTab)"));
    return -1;
  }
  InsertPage(page);
  AddTabButtonFor(page);
  FPages.append(page);
  if (!FShown) ShowTabPage(page);
  UpdateStripVisibility();
  return static_cast<int>(FPages.size()) - 1;
}

void TTabbedComponentDst::InsertPage(TTabPanelDst* page) {
  page->setParent(this);
  page->hide();
  PlacePages();
}

void TTabbedComponentDst::AddTabButtonFor(TTabPanelDst* page) {
  // The page may be deleted while its tab remains, so the handler holds a QPointer and does
  // nothing once that is null.
  QPointer<TTabPanelDst> target(page);
  TTabButton* button = FStrip->AddTabButton(
      page->GetKey(), page->Caption(), 1,
      [this, target](TTabButton*) {
        if (target) TurnToPage(target);
      },
      nullptr, page->TabHint);
  button->setEnabled(page->isEnabled());
  if (LightTabs) button->SelectedBottom = 0xEAEAEA;
}

// Null hides the current page and leaves none shown. A disabled page is enabled together with its
// tab. Sizing comes before show, and deferred panels load last, into a page already placed.
void TTabbedComponentDst::ShowTabPage(TTabPanelDst* page) {
  if (page == FShown) return;
  if (FShown) FShown->hide();
  if (page) FStrip->SetTabSelected(page->GetKey(), true);
  FShown = page;
  if (!page) return;
  if (!page->isEnabled()) page->SetPageEnabled(true);
  PlacePages();
  page->show();
  Service<IDeferredPanels>().LoadDeferredPanels(page);
}

TTabPanelDst* TTabbedComponentDst::GetPage(int index) const {
  return index >= 0 && index < FPages.size() ? FPages[index].data() : nullptr;
}

// An index out of range gives a null page, which hides the shown one.
void TTabbedComponentDst::ShowPageAt(int index) { ShowTabPage(GetPage(index)); }

int TTabbedComponentDst::GetShownIndex() const {
  for (int i = 0; i < FPages.size(); ++i)
    if (FShown && FPages[i] == FShown) return i;
  return -1;
}

void TTabbedComponentDst::TurnToPage(TTabPanelDst* page) {
  // Read before ShowTabPage, since hiding the old page makes Qt move the focus out of it. Only
  // focus that stood inside the old page is carried over; elsewhere it is left alone.
  QWidget* focused = QApplication::focusWidget();
  const bool keysLeave = FShown && page != FShown && focused && FShown->isAncestorOf(focused);
  ShowTabPage(page);
  if (!keysLeave || !page || FShown != page) return;
  // The keys are for the page's input: a button (a bar's menu, say) only where nothing else is.
  QWidget* first = FirstTabStop(page, [](QWidget* control) {
    return !qobject_cast<QAbstractButton*>(control) && !dynamic_cast<TCustomButtonAbs*>(control);
  });
  if (!first) first = FirstTabStop(page);
  if (first) first->setFocus(Qt::TabFocusReason);
}

// Wraps round: with 4 pages, -1 from index 0 gives (0 - 1 + 4) % 4 = 3, and 1 from index 3 gives
// 0. Adding count matters because % keeps a negative sign in C++.
int TTabbedComponentDst::StepFromShown(int step) const {
  const int shown = GetShownIndex();
  if (shown < 0 || FPages.isEmpty()) return -1;
  const int count = static_cast<int>(FPages.size());
  return (shown + step + count) % count;
}

void TTabbedComponentDst::MovePage(int step) {
  const int index = StepFromShown(step);
  if (index >= 0) ShowPageAt(index);
}

void TTabbedComponentDst::NextPage() { MovePage(1); }

void TTabbedComponentDst::PrevPage() { MovePage(-1); }

// The tab is found by the page's key and goes first, because UpdateStripVisibility counts buttons.
// The page is neither hidden nor deleted here and no other one takes its place; that is left to
// the caller.
void TTabbedComponentDst::RemoveTab(TTabPanelDst* page) {
  if (!page) return;
  FStrip->RemoveTabButton(page->GetKey());
  FPages.removeAll(QPointer<TTabPanelDst>(page));
  if (FShown == page) FShown = nullptr;
  UpdateStripVisibility();
}

void TTabbedComponentDst::RemoveTabAt(int index) { RemoveTab(GetPage(index)); }

// A second tab brings the strip up. KeepStrip only prevents hiding: a strip not yet shown stays
// hidden with one tab.
void TTabbedComponentDst::UpdateStripVisibility() {
  if (FStrip->GetButtonCount() >= 2)
    FStrip->show();
  else if (!KeepStrip)
    FStrip->hide();
  PlacePages();
}

// The order counts: the width decides the rows, LayoutTabs sets the strip's height from them, and
// only then is top read. isVisibleTo also works for a container not yet on screen, where isVisible
// would say false.
void TTabbedComponentDst::PlacePages() {
  FStrip->setGeometry(0, 0, width(), FStrip->height());
  FStrip->LayoutTabs();
  const int top = FStrip->isVisibleTo(this) ? FStrip->height() : 0;
  for (const QPointer<TTabPanelDst>& page : FPages)
    if (page) page->setGeometry(0, top, width(), qMax(0, height() - top));
}

void TTabbedComponentDst::resizeEvent(QResizeEvent* event) {
  TPanelDst::resizeEvent(event);
  PlacePages();
}

TShortcutListener* TTabbedComponentDst::GetShortcutListener() {
  if (!FShortcutListener) FShortcutListener = std::make_unique<TTabShortcutListener>(this);
  return FShortcutListener.get();
}

ILayoutListener* TTabbedComponentDst::GetLayoutListener() {
  if (!FLayoutListener) FLayoutListener = std::make_unique<TTabbedLayoutListener>(this);
  return FLayoutListener.get();
}

// --- TTabControler ----------------------------------------------------------------------------

TTabControler::TTabControler(TTabbedComponentDst* container) : FContainer(container) {
  NextCaption = QStringLiteral("Dalej");
  BackCaption = QStringLiteral("Wstecz");
  FinishCaption = QStringLiteral("Zakończ");
  Forward = true;
}

bool TTabControler::CanGoNext() {
  return FContainer && FContainer->GetShownIndex() < FContainer->GetTabCount() - 1;
}

bool TTabControler::CanGoBack() { return FContainer && FContainer->GetShownIndex() > 0; }

// Answers whether the step ended on the last page: with 3 pages, going from index 1 to 2 gives
// true. NextPage wraps, so from index 2 it lands on 0 and gives false; CanGoNext tells beforehand.
bool TTabControler::GoNext() {
  if (!FContainer) return false;
  FContainer->NextPage();
  FFinished = FContainer->GetShownIndex() == FContainer->GetTabCount() - 1;
  return FFinished;
}

// A single page steps onto itself, which leaves FFinished as it was.
void TTabControler::GoBack() {
  if (!FContainer) return;
  FContainer->PrevPage();
  // Back from the last page, the wizard is no longer at its end.
  FFinished = FContainer->GetShownIndex() == FContainer->GetTabCount() - 1 && FFinished;
}
