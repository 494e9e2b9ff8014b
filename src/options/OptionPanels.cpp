/*
 * Builds and lays out the two panels that show an option manager's data: a grid of rows, or a list
 * of stacked forms. The shared base keeps the manager, the action panel, the title and the bottom
 * separator, and passes action entries on to the action panel. Constructors only store their
 * arguments; AfterConstruction creates the child widgets, so each method before or after it has to
 * cope with a missing one. The children sit behind QPointer and a missing one counts as height 0,
 * which lets the resize code stack title, actions, data and bottom bar with the same sums for each
 * kind and mode. The deferred loader at the end refreshes panels whose model postponed its first
 * read.
 */
#include "options/OptionPanels.h"

#include <QtGui/QResizeEvent>

#include "datamodel/GridRow.h"
#include "forms/FormDst.h"
#include "forms/TitlePanels.h"
#include "foundation/libGlobalType.h"
#include "options/Browse.h"
#include "options/OptionManager.h"
#include "options/RowLists.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/Separator.h"
#include "ui/UITheme.h"

namespace {

// The explicit show() is needed because Qt hides a widget when setParent is called on it. The
// width is only a starting value, since the panels stretch the separator again in their own
// layout.
TSeparatorDst* MakeCaptionSeparator(QWidget* parent, int height) {
  auto* separator = new TSeparatorDst(nullptr);
  separator->setParent(parent);
  separator->FirstColor = 0x828282;
  separator->SecondColor = 0xC8C8C8;
  separator->Horizontal = true;
  separator->resize(parent->width(), height);
  separator->show();
  return separator;
}

}  // namespace

// --- TOptionPanelAbs -----------------------------------------------------------------------------

TOptionPanelAbs::TOptionPanelAbs(TPComponent* owner) : TPanelDst(owner) {}

TOptionPanelAbs::~TOptionPanelAbs() = default;

// The height depends on FActionPanel, so the action panel has to be assigned before this runs;
// called too early, it would give the 14-pixel strip above a panel that has actions.
void TOptionPanelAbs::CreateTitle() { FTitle = MakeCaptionSeparator(this, FActionPanel ? 2 : 14); }

void TOptionPanelAbs::CreateBottomSeparator() { FBottomSeparator = MakeCaptionSeparator(this, 2); }

// A title that is not a separator, or no title, leaves this without effect. Caption is a plain
// field, so the repaint has to be requested by hand.
void TOptionPanelAbs::SetTitle(const QString& text) {
  if (auto* separator = dynamic_cast<TSeparatorDst*>(FTitle.data())) {
    separator->Caption = text;
    separator->update();
  }
}

QString TOptionPanelAbs::GetTitle() const {
  auto* separator = dynamic_cast<TSeparatorDst*>(FTitle.data());
  return separator ? separator->Caption : QString();
}

void TOptionPanelAbs::SetOptionManager(TOptionManager* manager) {
  FManager = manager;
  if (FActionPanel) FActionPanel->SetOptionManager(manager);
}

void TOptionPanelAbs::ArrangeActions() {
  if (FActionPanel) FActionPanel->Arrange();
}

// The base has no menu to put the entry in; TOptionPanel overrides this to pass it to the grid's
// component.
void TOptionPanelAbs::AddActionMenuItem(TOptionAction*) {}

void TOptionPanelAbs::AddCategoryAction(const QString& category, TOptionAction* entry,
                                        quint8 flags) {
  if (FActionPanel) FActionPanel->AddAction(category, entry, flags);
}

void TOptionPanelAbs::AddCategoryCallback(const QString& category, const QString& caption,
                                          bool enabled, TNotifyEvent handler) {
  if (FActionPanel) FActionPanel->AddCallback(category, caption, enabled, std::move(handler));
}

void TOptionPanelAbs::AddCategorySeparator(const QString& category) {
  if (FActionPanel) FActionPanel->AddSeparator(category);
}

int TOptionPanelAbs::GetCategoryCount(const QString& category) {
  return FActionPanel ? FActionPanel->GetItemCount(category) : 0;
}

void TOptionPanelAbs::SetDescription(const QString& text) { FDescription = text; }

int TOptionPanelAbs::TitleHeight() const { return FTitle ? FTitle->height() : 0; }

int TOptionPanelAbs::ActionPanelHeight() const { return FActionPanel ? FActionPanel->height() : 0; }

int TOptionPanelAbs::BottomSeparatorHeight() const {
  return FBottomSeparator ? FBottomSeparator->height() : 0;
}

// --- TOptionPanel --------------------------------------------------------------------------------

TOptionPanel* TOptionPanel::CreateForManager(TOptionManager* manager, quint8 kind, bool readOnly,
                                             quint8 choiceMode, TJsonValue* gridSettings) {
  (void)gridSettings;
  return PNew<TOptionPanel>(manager, kind, readOnly, choiceMode);
}

// FManager is set directly because the action panel and the grid do not exist yet;
// AfterConstruction hands the manager to both.
TOptionPanel::TOptionPanel(TOptionManager* manager, quint8 kind, bool readOnly, quint8 choiceMode)
    : TOptionPanelAbs(nullptr), FKind(kind), FReadOnly(readOnly), FChoiceMode(choiceMode) {
  FManager = manager;
}

// The grid is a child widget, and Qt destroys children only in the base destructor, after this
// body, so it is detached from the manager while both are still reachable. Deleting the bar also
// deletes the two buttons parented to it.
TOptionPanel::~TOptionPanel() {
  if (FGrid) FGrid->SetOptionManager(nullptr);
  if (FButtonBar) delete FButtonBar.data();
}

void TOptionPanel::AfterConstruction() {
  TOptionPanelAbs::AfterConstruction();
  // True for modes 1, 2 and 4. The action panel thus gets true for a choice window even when
  // readOnly is false, and mode 0 follows readOnly alone.
  const bool choosing = FChoiceMode == 1 || FChoiceMode == 2 || FChoiceMode == 4;
  FActionPanel = TActionPanel::CreateForManager(nullptr, FKind, choosing || FReadOnly);
  // The flag is set on the manager, not on this panel, so it reaches whatever else works through
  // the same manager.
  if (FChoiceMode == 4 && FManager) FManager->SetReadOnly(true);
  FActionPanel->setParent(this);
  FActionPanel->SetOptionManager(FManager);
  FActionPanel->show();
  // Kind 5 shows its caption inside the action panel, while kinds 2, 3 and 4 get a separate title
  // further down. A manager that hides its title suppresses both.
  if (FKind == 5 && FManager && !FManager->HidesTitle())
    if (auto* panel = dynamic_cast<TActionPanel*>(FActionPanel.data()))
      panel->ShowCaption(FManager->GetCaption());

  // The choice window's bar: "Wybierz" on the right, the cancel caption on the left.
  FButtonBar = new TPPanel(nullptr);
  FButtonBar->setParent(this);
  // Without auto-fill a child widget does not paint its palette's Window colour, and the bar
  // colour set below would not show.
  FButtonBar->setAutoFillBackground(true);
  QPalette colours = FButtonBar->palette();
  colours.setColor(QPalette::Window,
                   ColorToQColor(TUIThemeFactory::GetTheme()->GetDialogButtonBarColor()));
  FButtonBar->setPalette(colours);
  FButtonBar->resize(width(), 41);
  // The bar is built in every mode but starts hidden; mode 4 shows it at the end of this method
  // and ShowChooseBar shows it on demand. While hidden it takes no room in resizeEvent.
  FButtonBar->hide();
  FChooseButton = PNew<TPConfirmButton>(nullptr);
  FChooseButton->setParent(FButtonBar);
  FChooseButton->SetCaption(QStringLiteral("Wybierz"));
  FChooseButton->setAccessibleName(QStringLiteral("Wybierz"));
  FChooseButton->OnClick = [this](TPObject*) { CloseWindow(1); };
  FCancelButton = PNew<TPCancelButton>(nullptr);
  FCancelButton->setParent(FButtonBar);
  FCancelButton->SetCaption(GlobalCaptions().bt_cancel);
  FCancelButton->setAccessibleName(GlobalCaptions().bt_cancel);
  FCancelButton->OnClick = [this](TPObject*) { CloseWindow(2); };
  FButtonLayout = std::make_unique<TControlsLayout>();
  FButtonLayout->AddControlEx(FChooseButton, 3, 0, 3, 2, 3, 3);
  FButtonLayout->AddControlEx(FCancelButton, 1, 0, 3, 2, 3, 3);
  FButtonLayout->ArrangeControls(FButtonBar);

  if ((FKind == 2 || FKind == 3 || FKind == 4) && FManager && !FManager->HidesTitle()) {
    CreateTitle();
    SetTitle(FManager->GetCaption());
  }

  FGrid = new TGridDst(nullptr, true);
  FGrid->setParent(this);
  // The manager is looked up at the time of the click, so a later SetOptionManager takes effect
  // here without setting the handler again.
  FGrid->OnRowsDblClick() = [this](TPObject*) {
    if (FManager) RunGuarded([this] { FManager->RunDefaultAction(); });
  };
  // Mode 2 forces the selection column on. Otherwise it is switched off only for options whose
  // name starts with "sys_const" in any letter case and whose browse layout has a non-zero
  // LookupMode; in the remaining cases the grid keeps its own setting.
  if (FChoiceMode == 2) {
    FGrid->SetSelectColumn(true);
  } else if (FManager) {
    auto* browse = dynamic_cast<TLayoutBrowse*>(FManager->GetLayout());
    const bool constants =
        FManager->GetOptionName().startsWith(QStringLiteral("sys_const"), Qt::CaseInsensitive);
    if (constants && browse && browse->LookupMode != 0) FGrid->SetSelectColumn(false);
  }
  FGrid->SetOptionManager(FManager);
  FGrid->ApplyGridOptions();
  if (FManager) FGrid->SetModel(FManager->GetGridLink());
  FGrid->show();

  if (FChoiceMode == 4) FButtonBar->show();
  // Hiding alone is not enough: a hidden widget keeps its height and ActionPanelHeight reads it,
  // so in mode 2 the grid would start below an empty strip.
  if (FChoiceMode == 1 || FChoiceMode == 2) {
    FActionPanel->hide();
    FActionPanel->resize(FActionPanel->width(), 0);
  }
}

void TOptionPanel::CreateTitle() {
  auto* title = PNew<TDomainTabelTitlePanel>(nullptr);
  title->setParent(this);
  title->setGeometry(0, 0, width(), title->height());
  title->show();
  FTitle = title;
}

// Handles a title panel itself and leaves a plain separator title to the base.
void TOptionPanel::SetTitle(const QString& text) {
  if (auto* title = dynamic_cast<TTitlePanel*>(FTitle.data()))
    title->SetTitle(text);
  else
    TOptionPanelAbs::SetTitle(text);
}

QString TOptionPanel::GetTitle() const {
  if (auto* title = dynamic_cast<TTitlePanel*>(FTitle.data())) return title->GetTitle();
  return QString();
}

void TOptionPanel::SetOptionManager(TOptionManager* manager) {
  TOptionPanelAbs::SetOptionManager(manager);
  if (FGrid) FGrid->SetOptionManager(manager);
}

void TOptionPanel::AddActionMenuItem(TOptionAction* entry) {
  if (IOptionComponent* component = GetOptionComponent())
    component->AddActionMenuItem(entry ? entry->GetAction() : nullptr);
}

void TOptionPanel::AddCategoryAction(const QString& category, TOptionAction* entry, quint8 flags) {
  TOptionPanelAbs::AddCategoryAction(category, entry, flags);
  if (IOptionComponent* component = GetOptionComponent())
    component->SetPopupItemState(category, flags, entry ? entry->GetAction() : nullptr);
}

void TOptionPanel::AddCategoryCallback(const QString& category, const QString& caption,
                                       bool enabled, TNotifyEvent handler) {
  TOptionPanelAbs::AddCategoryCallback(category, caption, enabled, handler);
  if (IOptionComponent* component = GetOptionComponent()) component->AddPopupEntry(caption);
}

void TOptionPanel::AddCategorySeparator(const QString& category) {
  TOptionPanelAbs::AddCategorySeparator(category);
  if (IOptionComponent* component = GetOptionComponent()) component->AddPopupSeparator(category);
}

// The base keeps the text as given, while the title shows it in lower case after a prefix: "Status
// = A" is displayed as "gdzie status = a".
void TOptionPanel::SetDescription(const QString& text) {
  TOptionPanelAbs::SetDescription(text);
  if (text.isEmpty()) return;
  if (auto* title = dynamic_cast<TTableTitlePanel*>(FTitle.data()))
    title->SetDescription(QStringLiteral("gdzie ") + text.toLower());
}

void TOptionPanel::RefreshView() {
  if (!FGrid) return;
  FGrid->RefreshSummary();
  if (FGrid->MainGrid()) FGrid->MainGrid()->update();
}

IOptionComponent* TOptionPanel::GetOptionComponent() {
  return FGrid ? FGrid->GetOptionComponent() : nullptr;
}

// The result goes to the top-level window holding the panel. If that window is not a TFormDst,
// nothing is closed.
void TOptionPanel::CloseWindow(int result) {
  if (!FGrid) return;
  if (auto* form = dynamic_cast<TFormDst*>(window())) form->SetModalResult(result);
}

void TOptionPanel::ShowChooseBar(std::function<void()> choose) {
  if (!FButtonBar || !FChooseButton) return;
  // This replaces the handler that closed the window with result 1, so closing after a choice is
  // now up to the callback. The cancel button keeps its own handler and still closes with 2.
  FChooseButton->OnClick = [choose = std::move(choose)](TPObject*) {
    if (choose) RunGuarded(choose);
  };
  FButtonBar->show();
  // Showing a child does not resize the panel, so Qt sends no resize event. The layout is run by
  // hand with equal old and new sizes to make room for the bar.
  QResizeEvent arranged(size(), size());
  resizeEvent(&arranged);
}

// Stacks the parts from the top and gives the grid what is left. With height 400, title 20,
// actions 30, spacing 4, no bottom separator and a 41-pixel bar, the grid starts at 54 and is 305
// high, ending at 359 where the bar begins.
void TOptionPanel::resizeEvent(QResizeEvent* event) {
  TOptionPanelAbs::resizeEvent(event);
  const int titleHeight = TitleHeight();
  if (FTitle) FTitle->setGeometry(0, 0, width(), titleHeight);
  // A field's drop-down list shows its rows alone: its hidden action panel takes no room.
  const bool dropDown = FChoiceMode == 1;
  const int actionHeight = dropDown ? 0 : ActionPanelHeight();
  const int spacing = dropDown ? 0 : FSpacing;
  if (FActionPanel) FActionPanel->setGeometry(0, titleHeight, width(), actionHeight);
  // isHidden is used rather than isVisible because a child of a window not yet shown is not
  // visible, and its bar would then be left out of the first layout.
  const int barHeight = FButtonBar && !FButtonBar->isHidden() ? FButtonBar->height() : 0;
  if (barHeight > 0) {
    FButtonBar->setGeometry(0, height() - barHeight, width(), barHeight);
    FButtonLayout->ArrangeControls(FButtonBar);
  }
  const int bottomHeight = BottomSeparatorHeight();
  if (FBottomSeparator)
    FBottomSeparator->setGeometry(0, height() - barHeight - bottomHeight, width(), bottomHeight);
  if (!FGrid) return;
  const int top = titleHeight + actionHeight + spacing;
  const int gridHeight = height() - spacing - actionHeight - titleHeight - bottomHeight - barHeight;
  // The grid is resized only when its size really changes and the new size is positive. If the
  // panel is too low for its other parts, gridHeight drops to zero or below and the grid keeps its
  // last size and is only moved.
  if ((FGrid->width() != width() || FGrid->height() != gridHeight) && width() > 0 && gridHeight > 0)
    FGrid->setGeometry(0, top, width(), gridHeight);
  else
    FGrid->move(0, top);
}

// --- TOptionRowPanel -----------------------------------------------------------------------------

TOptionRowPanel* TOptionRowPanel::CreateForManager(TOptionManager* manager, quint8 rowCountKind) {
  return PNew<TOptionRowPanel>(manager, rowCountKind);
}

TOptionRowPanel::TOptionRowPanel(TOptionManager* manager, quint8 rowCountKind)
    : TOptionPanelAbs(nullptr), FRowCountKind(rowCountKind) {
  FManager = manager;
}

// The order matters: CreateTitle picks its height by whether an action panel exists, and SetTitle
// picks where the caption goes by the same test, so the actions come first and the caption last.
// Kind 4 gets a 14-pixel captioned separator, other kinds with actions a 2-pixel line, and kind 5
// shows no caption.
void TOptionRowPanel::AfterConstruction() {
  TOptionPanelAbs::AfterConstruction();
  if (FRowCountKind != 4 && FRowCountKind != 5) {
    auto* actions = PNew<TRowActionPanel>(nullptr);
    actions->setParent(this);
    actions->SetOptionManager(FManager);
    actions->show();
    FActionPanel = actions;
  }
  FRowList = new TRowListDst(nullptr);
  FRowList->setParent(this);
  FRowList->show();
  if (FRowCountKind != 5) {
    CreateTitle();
    CreateBottomSeparator();
  }
  if (FManager) SetTitle(FManager->GetCaption());
}

TRowListDst* TOptionRowPanel::RowList() const { return FRowList; }

TRowActionPanel* TOptionRowPanel::RowActionPanel() const {
  return dynamic_cast<TRowActionPanel*>(FActionPanel.data());
}

// With an action panel the caption belongs there, as the separator is then only a thin line.
// GetTitle makes the same choice, so the two stay in step.
void TOptionRowPanel::SetTitle(const QString& text) {
  if (TRowActionPanel* actions = RowActionPanel())
    actions->SetCaption(text);
  else
    TOptionPanelAbs::SetTitle(text);
}

QString TOptionRowPanel::GetTitle() const {
  if (TRowActionPanel* actions = RowActionPanel()) return actions->GetCaption();
  return TOptionPanelAbs::GetTitle();
}

IOptionComponent* TOptionRowPanel::GetOptionComponent() {
  return FRowList ? FRowList->GetOptionComponent() : nullptr;
}

QWidget* TOptionRowPanel::GetDataControl() { return FRowList; }

// For kind 4 with forms 200 high this gives 200 + 0 + 14 + 2 = 216. It adds up the same parts that
// Arrange takes off, so a panel of this height leaves the list exactly the height of its forms.
int TOptionRowPanel::GetContentHeight() const {
  const int forms = FRowList ? FRowList->GetContentHeight() : 0;
  return forms + ActionPanelHeight() + TitleHeight() + BottomSeparatorHeight();
}

void TOptionRowPanel::resizeEvent(QResizeEvent* event) {
  TOptionPanelAbs::resizeEvent(event);
  Arrange();
}

// Uses only the current sizes and needs no resize event, so it can be called directly. The list's
// height is clamped at 0, as a panel lower than its title, actions and separator would otherwise
// give a negative one.
void TOptionRowPanel::Arrange() {
  const int titleHeight = TitleHeight();
  if (FTitle) FTitle->setGeometry(0, 0, width(), titleHeight);
  const int actionHeight = ActionPanelHeight();
  if (FActionPanel) FActionPanel->setGeometry(0, titleHeight, width(), actionHeight);
  const int bottomHeight = BottomSeparatorHeight();
  if (FBottomSeparator)
    FBottomSeparator->setGeometry(0, height() - bottomHeight, width(), bottomHeight);
  if (FRowList)
    FRowList->setGeometry(0, titleHeight + actionHeight, width(),
                          std::max(0, height() - titleHeight - actionHeight - bottomHeight));
}

// --- deferred panels -----------------------------------------------------------------------------

void LoadDeferredOptionPanel(QWidget* control) {
  // Accepts any widget: one that is not a TOptionPanel, or whose manager or model is absent, is
  // passed over.
  auto* panel = dynamic_cast<TOptionPanel*>(control);
  TOptionManager* manager = panel ? panel->GetOptionManager() : nullptr;
  TDataBaseModelDst* model = manager ? manager->GetModel() : nullptr;
  // Only a model still marked as deferred is read, so panels that have already loaded are not
  // queried again.
  if (model && model->IsRefreshDeferred()) model->Refresh(false);
}

void TDeferredOptionPanels::LoadDeferredPanels(QWidget* page) {
  if (!page) return;
  // findChildren searches the whole subtree, so nested panels are found too. One guard covers the
  // entire loop, which means an exception from one panel ends the pass and the panels after it are
  // not loaded.
  RunGuarded([page] {
    for (QWidget* control : page->findChildren<QWidget*>()) LoadDeferredOptionPanel(control);
  });
}
