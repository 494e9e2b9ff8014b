/*
 * Opens an option's rows as a tab, a window of its own, a modal window or a field's drop-down
 * list, and keeps the grids' columns, sorting and filters as JSON between openings. TBrowseAction
 * picks the way of opening and makes a panel, the panel builds a layout that holds the option
 * managers, and the form around the panel sizes it, takes the keys and gives back the chosen row.
 * The panel's Action, context and InitData must be set before its layout is made, because they are
 * copied at that moment. Settings are read before the managers are made and saved while these
 * still exist.
 */
#include "options/Browse.h"

#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <utility>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRowsText.h"
#include "datamodel/Translation.h"
#include "datamodel/UserConfig.h"
#include "editing/ModelFilterRow.h"
#include "forms/TitlePanels.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "foundation/libMessages.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"
#include "options/OptionManagerList.h"
#include "options/OptionPanels.h"
#include "platformwidgets/PFocus.h"
#include "platformwidgets/PKeys.h"
#include "platformwidgets/PPopups.h"
#include "ui/IVelmora.h"
#include "ui/Panels.h"
#include "views/GridMain.h"

namespace {

// The writer leaves empty members out: an entry never shows "", [] or {}.
bool IsEmptyJsonText(const QString& json) {
  return json.isEmpty() || json == QLatin1String("[]") || json == QLatin1String("{}") ||
         json == QLatin1String("\"\"");
}

// A resolver that is there but whose filters are written as [] or {} counts as holding none.
bool ResolverHoldsFilters(TFilterResolverAbs* resolver) {
  TJsonValue* filters = resolver ? resolver->GetFiltersJson() : nullptr;
  return filters && !IsEmptyJsonText(filters->GetJson());
}

// A press on a row of a drop-down list makes it current, as in any grid: the grid selects only
// while it holds the focus, which the list never takes, and its release takes the current row.
class TDropDownRowPress : public QObject {
public:
  TDropDownRowPress(TBasicBrowseForm* form, TGridMain* grid) : FForm(form), FGrid(grid) {}

protected:
  // Returns false on every path, so the grid still handles the press itself after the row was
  // moved here.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress || !FGrid || !FForm ||
        watched != FGrid->viewport() || !FGrid->DropDownListMode)
      return false;
    auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() != Qt::LeftButton) return false;
    const QPoint at = press->position().toPoint();
    RunGuarded([&] {
      const TCellCoord cell = FGrid->CellAtPoint(at.x(), at.y());
      // Rows count from 1 here: with a RowCount of 4, presses on rows 1 to 3 move the cursor, and
      // a press on row 0 or outside the rows does nothing.
      if (cell.Row < 1 || cell.Row >= FGrid->RowCount()) return;
      FForm->ForgetUnmatchedSearch();
      if (cell.Row != FGrid->Row()) FGrid->SetRow(cell.Row);
    });
    return false;
  }

private:
  // Guarded pointers, since the form or the grid may be destroyed while the filter still exists;
  // both are tested before use.
  QPointer<TBasicBrowseForm> FForm;
  QPointer<TGridMain> FGrid;
};

}  // namespace

// The default store keeps nothing and returns empty text, which the panel's LoadSettings takes as
// a browse never saved before.
QString IBrowseSettingsStore::GetSettings(qint64, qint64) { return QString(); }
void IBrowseSettingsStore::SetSettings(const QString&, qint64, qint64) {}

// The browse id decides when it is not 0; otherwise the settings are looked up by option.
// SetSettings chooses its key in the same order, so what it writes is found again here.
QString TUserConfigBrowseSettings::GetSettings(qint64 browseId, qint64 optionId) {
  if (!FConfig) return QString();
  TTableRowDstAbs* row =
      browseId != 0 ? FConfig->GetBrowseSettings(browseId) : FConfig->GetOptionSettings(optionId);
  return TUserConfig::GetValueText(row);
}

void TUserConfigBrowseSettings::SetSettings(const QString& membersText, qint64 browseId,
                                            qint64 optionId) {
  if (!FConfig) return;
  if (browseId != 0)
    FConfig->SetBrowseSettings(membersText, browseId);
  else if (optionId != 0)
    FConfig->SetOptionSettings(membersText, optionId);
}

// The default host has no tabs and remembers no open windows: nothing is found, AddBrowsePanel
// refuses the panel, and OpenAsTab then falls back to a window.
QWidget* IBrowseHost::FindBrowse(int, qint64) { return nullptr; }
void IBrowseHost::ActivateBrowse(QWidget* browse, bool) {
  if (browse) browse->activateWindow();
}
bool IBrowseHost::AddBrowsePanel(TBrowsePanelDst*, bool) { return false; }
void IBrowseHost::AddBrowseForm(TBasicBrowseForm* form, bool activate) {
  if (form && activate) form->activateWindow();
}

namespace {

// The managers the component builder keeps for the layout.
TOptionComponentsList* ManagersOf(TLayoutForm* layout) {
  // Another implementation of the component service yields null, and AddDefaultComponent then
  // places nothing.
  auto* components = dynamic_cast<TOptionLayoutComponents*>(&Service<ILayoutComponents>());
  return components ? components->ManagersOf(layout) : nullptr;
}

// Writes the main manager's descriptions into the panel's title bar.
class TBrowseDescriptionChangeListener : public TDescriptionChangeListener {
public:
  explicit TBrowseDescriptionChangeListener(TBrowsePanelDst* panel) : FPanel(panel) {}
  void DescriptionChanged(QObject*, int kind, const QString& text,
                          const QString& secondText) override {
    // Kinds 1 and 2 go to the two right-hand texts of the title bar, other kinds to the
    // description. Without a title bar the first two are dropped, while the description is still
    // kept on the panel.
    TTableTitlePanel* bar = FPanel->TitleBar();
    if (kind == 1) {
      if (bar) bar->SetRightText(text);
      return;
    }
    if (kind == 2) {
      if (bar) bar->SetSecondRightText(text);
      return;
    }
    const QString a = text.trimmed(), b = secondText.trimmed();
    if (a.isEmpty() && b.isEmpty())
      FPanel->SetDescription(QString());
    else
      FPanel->SetDescription(u' ' + b.toLower() + u' ' + a.toLower());
  }
  void TitleChanged(QObject*, const QString&) override {}
  void SubtitleChanged(QObject*, const QString&) override {}

private:
  // Not owned. The panel takes the listener off the main manager in its destructor, before this
  // pointer could outlive it.
  TBrowsePanelDst* FPanel;
};

// The layout rows of a definition's member as rows of their layout table: a definition read
// without its table domain holds them as plain JSON.
template <class TRow>
TJsonValue* TypedRows(TJsonValue* rows, qint64 tableDomain, std::unique_ptr<TTableData>& owned) {
  // The first row's type stands for the whole list: rows already typed, or an empty list, are
  // returned as they came.
  if (!rows || rows->Count() == 0 || dynamic_cast<TRow*>(rows->GetItem(0))) return rows;
  // The converted table is kept by the caller's pointer and the result merely points into it, so
  // that pointer has to live as long as the rows are used.
  owned = CreateLayoutTable(tableDomain);
  ReadRowsText(owned.get(), rows->GetJson());
  return owned.get();
}

}  // namespace

// --- TLayoutBrowse -------------------------------------------------------------------------------

TLayoutBrowse::TLayoutBrowse() {
  Margin = 0;
  Gap = 5;
  Inset = 0;
}

TLayoutBrowse::~TLayoutBrowse() {
  // The managers' components live on the area's panels: the managers go first.
  Service<ILayoutComponents>().ReleaseLayout(this);
  FArea.reset();
}

// The definition's id once one was set, else the id the action names, else 0 when there is
// neither.
qint64 TLayoutBrowse::GetBrowseId() const {
  return FBrowse ? FBrowse->GetRowId() : (Action ? Action->GetBrowseId() : 0);
}

QList<TOptionManagerAbs*> TLayoutBrowse::Managers() const {
  QList<TOptionManagerAbs*> managers;
  for (TPObject* manager : OptionManagers)
    if (auto* optionManager = dynamic_cast<TOptionManagerAbs*>(manager))
      managers.append(optionManager);
  return managers;
}

TOptionManagerAbs* TLayoutBrowse::GetMainManager() const {
  return dynamic_cast<TOptionManagerAbs*>(MainManager);
}

// Replaces the component area. The inset must be known before the rows are loaded, and relations
// are wired last, once the components they join have been loaded.
void TLayoutBrowse::LoadComponents(TJsonValue* componentRows, TJsonValue* columnRows) {
  FArea = std::make_unique<TComponentLayoutList>(HostPanel, this);
  FArea->Inset = Inset;
  FArea->LoadRows(componentRows, columnRows);
  WireRelations();
}

void TLayoutBrowse::SetBrowseDefinition(TSysBrowseDst* browse) {
  FBrowse = browse;
  // Converted rows are held in FComponentRows and FColumnRows, because LoadComponents takes plain
  // pointers and does not keep the tables alive.
  LoadComponents(TypedRows<TComponentLayoutData>(browse->GetComponents(), 3, FComponentRows),
                 TypedRows<TColumnsLayoutData>(browse->GetLayoutColumns(), 4, FColumnRows));
  // A defined size of 0 means none is asked for and leaves the layout's value as it was; SizeForm
  // reads these numbers later.
  if (browse->GetMinWidth() != 0) MinWidth = static_cast<int>(browse->GetMinWidth());
  if (browse->GetMinHeight() != 0) MinHeight = static_cast<int>(browse->GetMinHeight());
  Centered = browse->IsCentered();
}

// Places one option manager across the area, for a browse whose layout has no rows of its own. A
// manager handed in ready-made is used first; otherwise the list gives or creates one for the
// action's option.
void TLayoutBrowse::AddDefaultComponent(TComponentLayoutList* area) {
  TOptionComponentsList* list = ManagersOf(this);
  if (!list || !Action) return;
  // The raw pointer is taken before the move into the list, which leaves PlacedManager null.
  TOptionManager* manager = PlacedManager.get();
  if (PlacedManager)
    list->Add(std::move(PlacedManager));
  else
    manager = dynamic_cast<TOptionManager*>(list->GetOrCreate(
        QString(), Action, InitData, ConditionText, nullptr, 0, Action->GetOptionId()));
  // Ends the building of the layout. OpenAsTab catches this type and simply opens nothing.
  if (!manager) throw LayoutAbortedException("Nie utworzono komponentu opcji.");
  // Layout, settings, read-only state and placement are given to the manager before
  // CreateComponent, so the component is made with them already set.
  manager->SetLayout(this);
  manager->SetSettings(Settings);
  // Only switches read-only on: a manager that was already read-only stays so when the layout
  // itself is not.
  if (ReadOnly) manager->SetReadOnly(true);
  PlaceOptionManager(manager, nullptr);
  manager->CreateComponent(area->InnerPanel(), LookupMode, Settings);
  // A field's drop-down list is as tall as its rows: its grid follows the window down to one
  // row.
  TComponentLayout* component =
      area->AddPlaceable(manager->GetPlaceable(), 600, LookupMode == 1 ? 0 : 180);
  component->Stretch = 1;
  area->ArrangeWithDefaultColumn();
}

void TLayoutBrowse::Resize(int width, int height) {
  // While the layout is still being built, or has no area or size yet, the call does nothing, so a
  // later call has to bring the size; the panel calls Relayout after building for this.
  if (Building || width == 0 || height == 0 || !FArea) return;
  FArea->InnerPanel()->move(Inset, Inset);
  FArea->GetPlaceable()->SetBounds(0, 0, width, height);
  FArea->Resize(width, height);
}

// --- TBrowsePanelDst -----------------------------------------------------------------------------

TBrowsePanelDst::TBrowsePanelDst(TPComponent* owner, bool withTitleBar)
    : TBrowsePanelAbs(owner), FHasTitleBar(withTitleBar) {
  setFrameShape(QFrame::NoFrame);
  FillWithColor(this, clWhite);
  if (withTitleBar) {
    FTitleBar = PNew<TTableTitlePanel>(nullptr);
    FTitleBar->setParent(this);
  }
  FInner = PNew<TPanelDst>(nullptr);
  FInner->setParent(this);
  FillWithColor(FInner, clWhite);
  // A panel starts hidden explicitly. ShowPanel acts only on a hidden panel, so this state is what
  // lets its first call set the focus.
  hide();
}

TBrowsePanelDst::~TBrowsePanelDst() {
  // Drop-down lists (modes 1 and 2) leave the saved settings alone when they go, because their
  // grids are reshaped to fit the field.
  if (PanelMode != 1 && PanelMode != 2) {
    try {
      SaveSetFromBrowse();
    } catch (...) {
      // Settings that could not be saved are not worth keeping the window for.
    }
  }
  // The main manager holds the listener by pointer, so it is taken off before the layout and the
  // listener are freed.
  if (FLayout && FListener)
    if (TOptionManagerAbs* main = FLayout->GetMainManager()) main->RemoveListener(FListener.get());
  // The layout goes first, because it and its managers hold a plain pointer to FSettings.
  FLayout.reset();
  FListener.reset();
  FSettings.reset();
}

int TBrowsePanelDst::TitleBarHeight() const { return FTitleBar ? FTitleBar->height() : 0; }

// The window title is set even without a title bar, since GetTitle reads it from there. The
// description works likewise through a dynamic property.
void TBrowsePanelDst::SetTitle(const QString& text) {
  if (FTitleBar) FTitleBar->SetTitle(text);
  setWindowTitle(text);
}

QString TBrowsePanelDst::GetTitle() const { return windowTitle(); }

void TBrowsePanelDst::SetDescription(const QString& text) {
  if (FTitleBar) FTitleBar->SetDescription(text);
  setProperty("description", text);
}

QString TBrowsePanelDst::GetDescription() const { return property("description").toString(); }

// Copies the panel's fields into a new layout, so a change to them after this call does not reach
// it. The placed manager is moved, not copied, and serves just one layout.
void TBrowsePanelDst::MakeLayout() {
  FLayout = std::make_unique<TLayoutBrowse>();
  FLayout->ConditionText = ConditionText;
  FLayout->ContextValue = ContextValue;
  FLayout->InitData = InitData.get();
  FLayout->ReadOnly = ReadOnly;
  FLayout->RememberMainComponent = Lookup;
  FLayout->LookupMode = PanelMode;
  FLayout->Action = Action;
  FLayout->HostPanel = FInner;
  FLayout->PlacedManager = std::move(PlacedManager);
}

// The full way to a layout: settings, then components, then filters, title and description
// listener. LayoutAbortedException passes through to the caller, which has to free the panel.
void TBrowsePanelDst::CreateLayout() {
  MakeLayout();
  const qint64 browseId = Action ? Action->GetBrowseId() : 0;
  LoadSettings();
  // The managers receive this pointer while the components are made, so the settings have to be
  // loaded before either branch below.
  FLayout->Settings = FSettings.get();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  auto* browse = browseId > 0 && descriptor
                     ? dynamic_cast<TSysBrowseDst*>(descriptor->GetSysBrowse(browseId))
                     : nullptr;
  if (browse)
    FLayout->SetBrowseDefinition(browse);
  else
    FLayout->LoadComponents(nullptr, nullptr);
  bool holdsFilters = false;
  for (TOptionManagerAbs* manager : FLayout->Managers()) {
    // A manager that already has a browse panel keeps it.
    if (!manager->GetBrowsePanel()) manager->SetBrowsePanel(this);
    holdsFilters = holdsFilters || ResolverHoldsFilters(manager->GetFilterResolver());
  }
  // Filters the user just chose in the view's filter form are kept at once.
  if (holdsFilters) SaveSetFromBrowse();
  QString title = Action ? Action->GetName() : QString();
  if (Action)
    if (TTranslation* translation = GetTranslation()) {
      const QString translated = translation->GetValueText(
          Action->GetValueByName(QStringLiteral("name")), TDataTextType::dttDisplay, 0);
      // A blank translation does not replace the action's own name.
      if (!translated.trimmed().isEmpty()) title = translated;
    }
  SetTitle(title);
  FLayout->Relayout();
  // Only the main manager writes into the title bar, so a tree or side grid cannot overwrite its
  // texts.
  if (auto* main = dynamic_cast<TOptionManager*>(FLayout->GetMainManager())) {
    main->SetExtraRowMode(true);
    FListener = std::make_unique<TBrowseDescriptionChangeListener>(this);
    main->AddBrowseDescriptionListener(FListener.get());
  }
}

// The short way to a layout: no stored settings, browse definition, title or description listener,
// unlike CreateLayout.
void TBrowsePanelDst::BuildLayout() {
  MakeLayout();
  try {
    FLayout->LoadComponents(nullptr, nullptr);
  } catch (const LayoutAbortedException&) {
    throw std::runtime_error("");
  }
  // Built: from now on the panel's size reaches its components.
  FLayout->Relayout();
}

void TBrowsePanelDst::ShowPanel() {
  // A panel already shown is left alone, so a repeated call does not pull the focus away from
  // where the user works.
  if (!isHidden()) return;
  show();
  // The first manager with a component gets the focus and ends the search, even if it has nothing
  // placeable to focus.
  for (TOptionManagerAbs* manager : FLayout ? FLayout->Managers() : QList<TOptionManagerAbs*>())
    if (manager->GetComponent()) {
      if (IPlaceable* placeable = manager->GetPlaceable()) placeable->SetFocus();
      return;
    }
  // No option component (a calendar's grids stand for their managers): the first control takes
  // the keyboard, so that the keys work the window without a click.
  if (QWidget* first = FirstTabStop(this)) first->setFocus(Qt::TabFocusReason);
}

void TBrowsePanelDst::HidePanel() {
  hide();
  UnregisterListeners();
}

// Qt hides a widget when its parent changes, so the panel has to be shown again.
void TBrowsePanelDst::SetParentForm(QWidget* form) {
  setParent(form);
  show();
}

// The events come from the TFormDst around the panel, so the panel must already sit in its form;
// in another kind of window nothing is registered.
void TBrowsePanelDst::RegisterListeners() {
  auto* form = dynamic_cast<TFormDst*>(window());
  if (FLayout && form) FLayout->RegisterListeners(form->GetComponentEventSource());
}

void TBrowsePanelDst::UnregisterListeners() {
  if (FLayout) FLayout->UnregisterListeners();
}

void TBrowsePanelDst::RefreshManagers() {
  if (!FLayout) return;
  // The trees are built anew from the current managers on each call, so managers added since the
  // last refresh are included.
  TManagerTrees trees;
  trees.Build(FLayout->Managers());
  trees.Refresh();
}

void TBrowsePanelDst::resizeEvent(QResizeEvent* event) {
  TBrowsePanelAbs::resizeEvent(event);
  int top = 0;
  if (FTitleBar) {
    FTitleBar->setGeometry(0, 0, width(), FTitleBar->height());
    top = FTitleBar->height();
  }
  if (FInner) FInner->setGeometry(0, top, width(), std::max(0, height() - top));
  // The layout gets the same room as the inner panel: a height of 500 under a title bar of 30
  // leaves 470. A panel lower than its bar gives 0, which the layout ignores.
  if (FLayout) FLayout->Resize(width(), std::max(0, height() - top));
}

// --- TBasicBrowseForm ----------------------------------------------------------------------------

TBasicBrowseForm::TBasicBrowseForm(TPComponent* owner, TBrowsePanelDst* panel)
    : TFormBrowseAbs(owner, panel) {
  // A window of its own: its own taskbar entry, and it frees itself once closed.
  setWindowFlag(Qt::Window, true);
  setAttribute(Qt::WA_DeleteOnClose, true);
}

// Sets neither the window flag nor delete-on-close, so the caller owns such a form;
// CreateLookupForm keeps it in a unique pointer.
TBasicBrowseForm::TBasicBrowseForm(TPComponent* owner, QObject* target, quint8 mode,
                                   TBrowsePanelDst* panel)
    : TFormBrowseAbs(owner, target, mode, panel) {}

TBasicBrowseForm::~TBasicBrowseForm() {
  // The panel saves its settings while its managers still have their grids.
  delete FPanel.data();
}

TBrowsePanelDst* TBasicBrowseForm::BrowsePanel() const {
  return dynamic_cast<TBrowsePanelDst*>(FPanel.data());
}

// In a lookup this is the manager chosen by Prepare, otherwise the layout's main one. It is null
// before a layout exists, so callers test the result.
TOptionManager* TBasicBrowseForm::Manager() const {
  if (auto* manager = dynamic_cast<TOptionManager*>(LookupManager)) return manager;
  TBrowsePanelDst* panel = BrowsePanel();
  TLayoutBrowse* layout = panel ? panel->Layout() : nullptr;
  return layout ? dynamic_cast<TOptionManager*>(layout->GetMainManager()) : nullptr;
}

// Finishes the form once the base has prepared it: finds the manager whose rows may be chosen,
// wires double clicks and the choose bar, then sizes the window. Lookup, LookupMode and
// ConditionText must be set before the call.
void TBasicBrowseForm::Prepare() {
  TFormBrowseAbs::Prepare();
  TBrowsePanelDst* panel = BrowsePanel();
  if (Lookup && panel && panel->Layout()) {
    TLayoutBrowse* layout = panel->Layout();
    // The rows are chosen from the action's option (the goods, not the groups' tree beside
    // them).
    TOptionManagerAbs* main = nullptr;
    // Name and option must both match, and the first match wins. When none does, the layout's main
    // manager is taken.
    const qint64 optionId = layout->Action ? layout->Action->GetOptionId() : 0;
    for (TOptionManagerAbs* manager : layout->Managers())
      if (!main && manager->GetComponentName() == layout->MainComponentName &&
          manager->GetOptionId() == optionId)
        main = manager;
    if (!main) main = layout->GetMainManager();
    LookupManager = main;
    if (auto* manager = dynamic_cast<TOptionManager*>(main))
      if (TGridDst* grid = manager->GetGrid()) {
        grid->OnRowsDblClick() = [this](TPObject*) { RunGuarded([this] { ChooseActRow(); }); };
        // The FRowPress test keeps a second Prepare from installing another filter on the same
        // grid.
        if ((LookupMode == 1 || LookupMode == 2) && grid->MainGrid() && !FRowPress) {
          FRowPress = std::make_unique<TDropDownRowPress>(this, grid->MainGrid());
          grid->MainGrid()->viewport()->installEventFilter(FRowPress.get());
        }
      }
    // The rows beside the chosen ones (a good's groups) are no choice: a double click on one
    // refuses, as Enter there does, instead of opening it for editing.
    for (TOptionManagerAbs* other : layout->Managers())
      if (other != main)
        if (IOptionComponent* component = other->GetOptionComponent())
          component->SetOnRowsDblClick([](TPObject*) { RunGuarded([] { RefuseChoice(); }); });
    // A field's window that chooses one row has "Wybierz" under its rows.
    if (LookupMode == 0 || LookupMode == 3)
      if (auto* manager = dynamic_cast<TOptionManager*>(main))
        if (auto* rows = dynamic_cast<TOptionPanel*>(manager->GetOptionPanel()))
          rows->ShowChooseBar([this] { ChooseActRow(); });
  }
  // Done after the layout exists, because its minimum sizes come from there.
  SizeForm();
  if (TSysActionDst* action = GetSysAction()) setWindowTitle(action->GetName());
  // A left edge of -1 means no anchor. Prepare resets it, so a caller that wants the window at a
  // field sets Anchor afterwards.
  Anchor = QRect(-1, -1, -1, -1);
}

void TBasicBrowseForm::SizeForm() {
  TBrowsePanelDst* panel = BrowsePanel();
  TLayoutBrowse* layout = panel ? panel->Layout() : nullptr;
  const int definedWidth = layout ? layout->MinWidth : 0;
  const int definedHeight = layout ? layout->MinHeight : 0;
  // Mode 2 takes the defined minimum as it is, 0 included; other modes never start from less than
  // 600 by 400 before the screen limit is applied.
  if (LookupMode == 2) {
    MinWidth = std::max(definedWidth, 0);
    MinHeight = std::max(definedHeight, 0);
  } else {
    MinWidth = std::max(definedWidth, 600);
    MinHeight = std::max(definedHeight, 400);
  }
  // On a screen smaller than the sizes asked for the window takes the whole work area; its
  // grid scrolls.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize room =
      screen ? screen->availableGeometry().size() : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  // On a work area of 1280 by 720, a minimum of 1400 by 600 becomes 1280 by 600. The limit covers
  // the minimum as well as the size, because Qt would otherwise hold the window at the larger
  // minimum.
  setMinimumSize(QSize(MinWidth, MinHeight).boundedTo(room));
  const qint64 optionId = GetSysAction() ? GetSysAction()->GetOptionId() : 0;
  // The id has 2 in its upper 32 bits and 4 in its lower ones, which makes 8589934596. As a
  // lookup, this option opens at 1157 by 580 whatever its definition asks for.
  if (Lookup && optionId == ((qint64(2) << 32) | 4)) {
    resize(QSize(1157, 580).boundedTo(room));
    return;
  }
  // A defined size replaces the default, but the minimum set above still holds: in a normal lookup
  // a defined width of 500 ends as 600.
  resize(QSize(definedWidth > 0 ? definedWidth : 1157, definedHeight > 0 ? definedHeight : 500)
             .boundedTo(room));
}

// Sizes and places the window for its mode, then shows it. Drop-downs are shown without blocking
// and return None at once; other modes run modally and return the user's answer. A centered layout
// is tested first, so it skips the fitting to rows and to the anchor.
TModalResult TBasicBrowseForm::ShowBrowse() {
  Shown = true;
  TBrowsePanelDst* panel = BrowsePanel();
  TLayoutBrowse* layout = panel ? panel->Layout() : nullptr;
  TOptionManager* manager = Manager();
  TGridDst* grid = manager ? manager->GetGrid() : nullptr;
  TGridDataAbs* data =
      manager && manager->GetModel() ? manager->GetModel()->GetGridData() : nullptr;
  const int rows = data ? data->GetRowCount() : 0;
  const bool dropDown = LookupMode == 1 || LookupMode == 2;
  // Prepare leaves -1 here, so this is true only when the caller gave a place on the screen
  // afterwards.
  const bool anchored = Anchor.left() >= 0;
  if (layout && layout->Centered) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
      move(screen->availableGeometry().center() - rect().center());
  } else if ((anchored && rows <= 10) || dropDown) {
    // The size before the first shrinking is remembered once, so that a later showing with more
    // than 10 rows can return to it.
    if (!FRememberedSize.isValid()) FRememberedSize = size();
    if (!dropDown) {
      const int definedWidth = layout ? layout->MinWidth : 0;
      const int definedHeight = layout ? layout->MinHeight : 0;
      // Five rows under a title bar of 30 give 30 + 161 + 130 = 321.
      const int height = (panel ? panel->TitleBarHeight() : 0) + 161 + 26 * rows;
      // A browse that asks for more room keeps it (a tree beside rows few at first).
      int clientHeight = this->height();
      // Only a window whose defined height is below the computed one is refitted. With no rows and
      // no title bar the computed 161 is raised to 250.
      if (definedHeight < height) {
        setMinimumHeight(0);
        clientHeight = std::max(height, 250);
        setMinimumHeight(clientHeight);
      }
      resize(std::max(definedWidth, 678), clientHeight);
    } else {
      auto* gridData = dynamic_cast<TGridData*>(data);
      // The list is as wide as its columns, or 50 when that width is unknown, and never narrower
      // than the field it hangs from.
      ListWidth = gridData ? gridData->GetColumnsWidth() : 0;
      if (ListWidth == 0) ListWidth = 50;
      if (auto* target = qobject_cast<QWidget*>(LookupTarget.data()))
        ListWidth = std::max(ListWidth, target->width());
      MinWidth = ListWidth;
      setMinimumWidth(MinWidth);
      // The grid is set up for the list before AdjustHeight, which measures the grid's rows.
      if (grid) grid->SetupAsPopupList(ListWidth);
      AdjustHeight();
    }
    setMinimumHeight(height());
    // A drop-down was placed with its height.
    if (anchored && !dropDown) {
      const QRect placed = ChooseWindowGeometry(Anchor, size(), WorkAreaAt(Anchor.center()));
      if (placed.height() != height()) {
        // The minimum is lowered first, since Qt would not let the window become smaller than it.
        setMinimumHeight(placed.height());
        resize(width(), placed.height());
      }
      move(placed.topLeft());
    }
  } else if (FRememberedSize.isValid()) {
    // Reached with more than 10 rows or without an anchor: a size shrunk by an earlier showing is
    // undone.
    resize(FRememberedSize);
  }
  if (LookupMode == 4 && grid) grid->SetupAsCompactList();
  if (LookupMode == 0 && HideSelectionColumn && grid) grid->HideSelectColumn();
  if (dropDown) {
    show();
    // None says that nothing has been decided yet. In mode 1 the chosen row is reported later
    // through OnRowChosen.
    return TModalResult::None;
  }
  return ShowModal();
}

// Places a window at its field at full height where it fits, and otherwise uses the shortened
// drop-down place. On a screen 1080 high, with the field at 800 to 819 and a window of 400, there
// are 260 below and 800 above, so the window starts at 400.
QRect ChooseWindowGeometry(const QRect& anchor, QSize window, const QRect& screen) {
  const int below = screen.bottom() - anchor.bottom();
  const int above = anchor.top() - screen.top();
  int top = anchor.bottom() + 1;
  if (below < above && window.height() < above) top = anchor.top() - window.height();
  const QRect dropped = DropDownGeometry(anchor, window, screen);
  // QRect's bottom is the last pixel inside, hence the + 1. A field at 500 to 519 with a window of
  // 600 would end at 1120 on a 1080 screen, so the version shortened to 560 is returned.
  if (top + window.height() > screen.bottom() + 1) return dropped;
  return QRect(dropped.left(), top, window.width(), window.height());
}

// Hangs a list under its field, or above it when there is more room there, and shortens it to the
// side chosen. With the field at 900 to 919 on a 1080 screen, a list of 260 has 160 below and 900
// above, so it goes to top 640 at full height.
QRect DropDownGeometry(const QRect& anchor, QSize list, const QRect& screen) {
  const int below = screen.bottom() - anchor.bottom();
  const int above = anchor.top() - screen.top();
  int height = list.height();
  int top = anchor.bottom() + 1;
  if (height > below) {
    if (above > below) {
      height = std::min(height, above);
      top = anchor.top() - height;
    } else {
      height = std::max(below, 0);
    }
  }
  // The list is moved left until its right edge fits: at 1800 on a 1920 screen, a list of 300
  // starts at 1620. The outer maximum comes last, so a list wider than the screen keeps its left
  // edge visible.
  const int left =
      std::max(std::min(anchor.left(), screen.right() + 1 - list.width()), screen.left());
  return QRect(left, top, list.width(), height);
}

// Fits a drop-down's height to its current rows and places it again. It relies on ListWidth, which
// ShowBrowse sets before calling here.
void TBasicBrowseForm::AdjustHeight() {
  TOptionManager* manager = Manager();
  TGridDst* grid = manager ? manager->GetGrid() : nullptr;
  TGridDataAbs* data =
      manager && manager->GetModel() ? manager->GetModel()->GetGridData() : nullptr;
  const int rows = data ? data->GetRowCount() : 0;
  int height = 0;
  // Above 10 rows the height stays at 260 and the grid scrolls; up to 10 the real row heights are
  // added up.
  if (rows > 10) {
    height = 260;
  } else if (grid && grid->MainGrid()) {
    TGridMain* main = grid->MainGrid();
    // Every row is drawn with its grid line under it; without them the last row is cut.
    const int line = main->ComputeDrawInfo().Vert.EffectiveLineWidth;
    for (int row = 0; row < main->RowCount(); ++row) height += main->GetRowHeights(row) + line;
  }
  if (height <= 0) height = 26;
  // Without an anchor only the size is set, and the window stays where it is.
  if (Anchor.left() < 0) {
    setMinimumHeight(height);
    resize(ListWidth, height);
    return;
  }
  // The room below the field alone would cut a list that opens above it.
  const QRect placed =
      DropDownGeometry(Anchor, QSize(ListWidth, height), WorkAreaAt(Anchor.center()));
  // The minimum is set before the size, so a list that lost rows can shrink below its earlier
  // minimum.
  setMinimumHeight(placed.height());
  resize(placed.size());
  move(placed.topLeft());
}

void TBasicBrowseForm::RefuseChoice() {
  ShowWarning(QStringLiteral("Wybór tego elementu nie jest możliwy"));
}

// True when the keyboard is in another manager's rows, such as a tree beside the list. Enter there
// must not choose the lookup grid's act row, which the user is not looking at.
bool TBasicBrowseForm::FocusBesideLookupRows() const {
  TBrowsePanelDst* panel = BrowsePanel();
  TLayoutBrowse* layout = panel ? panel->Layout() : nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (!layout || !focus) return false;
  for (TOptionManagerAbs* manager : layout->Managers()) {
    if (manager == LookupManager) continue;
    auto* other = dynamic_cast<TOptionManager*>(manager);
    QWidget* rows = other ? other->GetOptionPanel() : nullptr;
    if (rows && (rows == focus || rows->isAncestorOf(focus))) return true;
  }
  return false;
}

// Takes the act row as the choice and closes the window. A row the component does not allow gives
// a warning and leaves the window open; mode 2 never chooses.
void TBasicBrowseForm::ChooseActRow() {
  TOptionManager* manager = Manager();
  IOptionComponent* component = manager ? manager->GetOptionComponent() : nullptr;
  const bool canChoose = !component || component->CanUseCurrentRow();
  if (LookupMode == 2) return;
  // A refresh still waiting could change the act row between the user's choice and its reading
  // below.
  if (manager) manager->CancelDelayedRefresh();
  if (!canChoose) {
    RefuseChoice();
    return;
  }
  // A window that refused to close keeps its row.
  if (!SetModalResult(1)) return;
  if (OnRowChosen) {
    // Asked for again because SetModalResult has run since the first lookup.
    TOptionManager* chosenFrom = Manager();
    if (chosenFrom && chosenFrom->GetModel()) OnRowChosen(chosenFrom->GetModel()->GetActRow());
  }
}

// Null stands both for a window closed without a choice and for a manager without an act row.
TTableRowDstAbs* TBasicBrowseForm::ChooseRow() {
  if (ShowBrowse() != TModalResult::Ok) return nullptr;
  TOptionManager* manager = Manager();
  return manager && manager->GetModel() ? manager->GetModel()->GetActRow() : nullptr;
}

// Chooses for a field that may already hold a typed search. When the text matched nothing it is
// put aside and cleared, so the window offers rows instead of an empty list; with AutoChoose and
// exactly one row, that row is returned without a window.
TTableRowDstAbs* TBasicBrowseForm::ChooseRowOrSingle() {
  TOptionManager* manager = Manager();
  TGridDataAbs* grid =
      manager && manager->GetModel() ? manager->GetModel()->GetGridData() : nullptr;
  FUnmatchedSearch.clear();
  if (manager && (!grid || grid->GetRowCount() == 0) && !manager->GetSearchText().isEmpty()) {
    FUnmatchedSearch = manager->GetSearchText();
    manager->SetSearchText(QString());
  }
  // Fetched again, since clearing the search may have changed the model's grid data.
  grid = manager && manager->GetModel() ? manager->GetModel()->GetGridData() : nullptr;
  if (AutoChoose && grid && grid->GetRowCount() == 1) return grid->GetRow(0)->GetRow();
  return ChooseRow();
}

// Brings back the search put aside by ChooseRowOrSingle, provided the field still holds exactly
// that text and no other search has been entered. False means that nothing was changed.
bool TBasicBrowseForm::ShowUnmatchedSearch(const QString& fieldText) {
  TOptionManager* manager = Manager();
  if (!manager || FUnmatchedSearch.isEmpty() || fieldText != FUnmatchedSearch ||
      !manager->GetSearchText().isEmpty())
    return false;
  // The stored text is emptied as it is taken, so a second call does not repeat the search.
  const QString text = std::exchange(FUnmatchedSearch, QString());
  // At once, as a search from the field: the list must not show its rows a moment longer.
  const bool lookup = manager->IsLookupBrowse();
  manager->SetLookupBrowse(true);
  // The manager's former lookup flag returns on every way out, also when the search throws.
  auto restore = qScopeGuard([manager, lookup] { manager->SetLookupBrowse(lookup); });
  manager->CancelDelayedRefresh();
  manager->SetSearchText(text);
  return true;
}

// Escape and Enter are settled here, then the base has its turn, then the manager's shortcuts. A
// key set to 0 tells the caller that it was used up.
bool TBasicBrowseForm::DispatchKey(Word& key, TShiftState shift) {
  TOptionManager* manager = Manager();
  const bool modeTwo = LookupMode == 2;
  if (key == 27 && shift == 0) {
    // In mode 2 Escape and Enter are used up without closing or choosing.
    if (!modeTwo) SetModalResult(2);
    key = 0;
    return true;
  }
  if (key == 13 && shift == 0 && Lookup) {
    // The focus decides: beside the lookup rows Enter refuses, elsewhere it chooses the act row.
    if (!modeTwo && FocusBesideLookupRows())
      RefuseChoice();
    else if (!modeTwo)
      ChooseActRow();
    key = 0;
    return true;
  }
  if (TFormBrowseAbs::DispatchKey(key, shift)) return true;
  bool handled = false;
  if (manager) RunGuarded([&] { handled = manager->HandleShortcut(key, shift); });
  if (handled) key = 0;
  return handled;
}

void TBasicBrowseForm::resizeEvent(QResizeEvent* event) {
  TFormBrowseAbs::resizeEvent(event);
  if (FPanel) FPanel->setGeometry(0, 0, width(), height());
}

void TBasicBrowseForm::showEvent(QShowEvent* event) {
  TFormBrowseAbs::showEvent(event);
  // A drop-down leaves the focus in its field: taking it would make the field see itself left.
  if (LookupMode == 1 || LookupMode == 2) return;
  if (TOptionManager* manager = Manager())
    if (IPlaceable* placeable = manager->GetPlaceable()) placeable->SetFocus();
}

// --- TBrowseAction -------------------------------------------------------------------------------

std::unique_ptr<TPOptionManagerInitData> TBrowseAction::MakeInitData() {
  // Without a manager the browse opens with no context from its caller.
  if (!FManager) return nullptr;
  auto data = std::make_unique<TPOptionManagerInitData>();
  data->WorkContext = PMake<TJsonValue>();
  // The context goes through text, so the new browse gets its own copy of the caller's state and
  // does not follow later changes.
  TJsonParser::Parse(TWorkContext::OptionToJson(FManager), data->WorkContext.get());
  return data;
}

// Gives 1 for a tab, 2 for a window and 3 for a modal window. Inside an edit layout it is always
// modal. TabFlag counts only when the show type is none of the three listed: type 0 with TabFlag 1
// opens a tab, while type 506 stays modal.
int TBrowseAction::GetOpenMode() {
  if (FManager && FManager->IsInEditLayout()) return 3;
  switch (FAction ? FAction->GetBrowseShowType() : 0) {
    case 504:
      return 1;
    case 505:
      return 2;
    case 506:
      return 3;
    default:
      return TabFlag == 1 ? 1 : 3;
  }
}

bool TBrowseAction::Execute() {
  if (!HasRight()) return false;
  switch (GetOpenMode()) {
    case 1:
      OpenAsTab();
      break;
    case 2:
      OpenInWindow();
      break;
    default:
      OpenModal();
      break;
  }
  return false;
}

void TBrowseAction::OpenAsTab() {
  IBrowseHost& host = Service<IBrowseHost>();
  // A tab already open for this action is brought forward instead of a second being built.
  // OpenInWindow does the same among windows, asking with 0 instead of 1.
  if (QWidget* open = host.FindBrowse(1, FAction->GetRowId())) {
    host.ActivateBrowse(open, true);
    return;
  }
  BeginWait();
  struct TEnd {
    ~TEnd() { EndWait(); }
  } end;
  auto panel = std::make_unique<TBrowsePanelDst>(nullptr, true);
  panel->ReadOnly = IsReadOnlyRight();
  panel->Action = FAction;
  panel->InitData = MakeInitData();
  try {
    panel->CreateLayout();
  } catch (const LayoutAbortedException&) {
    // An aborted layout opens nothing and says nothing; the panel is freed and the guard ends the
    // wait. Other exceptions go on to the caller.
    return;
  }
  if (host.AddBrowsePanel(panel.get(), true)) {
    // The host owns the panel only once it has returned true, so the pointer is given up after the
    // call.
    panel.release();
    return;
  }
  // No tab strip yet: the browse opens in a window of its own.
  EndWait();
  // The guard calls EndWait once more on leaving, so the wait just ended is begun again to keep
  // the calls in pairs.
  BeginWait();
  // The refused panel is freed first, so its destructor has finished before OpenInWindow builds
  // another for the same action.
  panel.reset();
  OpenInWindow();
}

void TBrowseAction::OpenInWindow() {
  if (!HasRight()) return;
  IBrowseHost& host = Service<IBrowseHost>();
  if (QWidget* open = host.FindBrowse(0, FAction->GetRowId())) {
    host.ActivateBrowse(open, false);
    return;
  }
  auto* panel = PNew<TBrowsePanelDst>(nullptr, true);
  panel->ReadOnly = IsReadOnlyRight();
  panel->Action = FAction;
  panel->InitData = MakeInitData();
  // From here the form answers for the panel: deleting the form deletes the panel too, which is
  // why the failure path deletes just the form.
  auto* form = PNew<TBasicBrowseForm>(nullptr, panel);
  try {
    form->Prepare();
  } catch (...) {
    delete form;
    throw;
  }
  // No owner is kept here, because this kind of form deletes itself when closed.
  OpenedWindow = form;
  form->show();
  host.AddBrowseForm(form, true);
}

// Makes a prepared but unshown form that the caller owns, or returns null after telling the user
// that the right is missing.
std::unique_ptr<TBasicBrowseForm> TBrowseAction::CreateLookupForm(quint8 mode, QObject* target,
                                                                  bool forLookup) {
  // Any user may pick a user in a drop-down, whatever the rights of the user table.
  const bool userDropDown =
      mode == 1 && FAction && FAction->GetOptionId() == TSysOptionDstTable::GetSysUserTableId();
  if (!userDropDown && !HasRight()) {
    ShowInfo(QStringLiteral("Brak dostępu do opcji.") +
             (HasLogSwitch() && FAction ? u' ' + FAction->GetName() : QString()));
    return nullptr;
  }
  // Drop-down lists (modes 1 and 2) have no title bar.
  auto* panel = PNew<TBrowsePanelDst>(nullptr, mode != 1 && mode != 2);
  panel->ReadOnly = IsReadOnlyRight();
  panel->Action = FAction;
  panel->ContextValue = ContextValue;
  panel->InitData = MakeInitData();
  std::unique_ptr<TBasicBrowseForm> form(PNew<TBasicBrowseForm>(nullptr, target, mode, panel));
  // Mode 0 is a plain browse unless the caller asks for a lookup; any other mode always is one.
  form->Lookup = forLookup || mode != 0;
  form->ConditionText = ConditionText;
  form->Prepare();
  return form;
}

void TBrowseAction::OpenModal() {
  std::unique_ptr<TBasicBrowseForm> form = CreateLookupForm(0, nullptr);
  // The user has already been told about the refusal by CreateLookupForm.
  if (!form) return;
  form->ShowBrowse();
}

// --- settings ------------------------------------------------------------------------------------

void TBrowsePanelDst::LoadSettings() {
  if (!TDataBaseDst::Instance() || !Action) return;
  // The browse id comes first and the option id is the fallback, the same pair SaveSetFromBrowse
  // uses, so settings are read from where they were written.
  const qint64 browseId = Action->GetOwnBrowseId();
  const qint64 optionId = Action->GetOptionId();
  if (browseId == 0 && optionId == 0) return;
  // A browse never saved yet starts from empty settings, which its grids' column changes fill.
  FSettings = PMake<TJsonValue>();
  FSettings->SetKind(TJsonKind::jkObject);
  const QString stored = Service<IBrowseSettingsStore>().GetSettings(browseId, optionId);
  // Returns with an empty object in FSettings, not null, so that column changes have somewhere to
  // go.
  if (stored.trimmed().isEmpty()) return;
  auto parsed = PMake<TJsonValue>();
  try {
    TJsonParser::Parse(stored, parsed.get());
  } catch (...) {
    // Stored text that does not parse leaves the empty settings made above; parsing goes into a
    // separate value, so nothing half-read gets in.
    return;
  }
  if (TJsonValue* browse = parsed->FindChild(QStringLiteral("browse")))
    browse->CopyTo(FSettings.get());
}

namespace {

// Takes a value that is already JSON and only quotes the key. Empty values are dropped here, so
// callers need not test them.
void AddMember(QStringList& members, const QString& key, const QString& json) {
  if (!IsEmptyJsonText(json)) members << QuoteJsonString(key) + u':' + json;
}

void AddText(QStringList& members, const QString& key, const QString& text) {
  // The value is quoted even when it is a number: filter type 3 is written as "filter_type":"3".
  if (!text.isEmpty()) AddMember(members, key, QuoteJsonString(text));
}

QString Flag(bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); }

// A node of the resolver under its own key (the given one when it has none).
void AddResolverMember(QStringList& members, TJsonValue* node, const QString& key) {
  // A null node adds nothing, so callers can pass on what the resolver gives without a test.
  if (!node) return;
  AddMember(members, node->GetKey().isEmpty() ? key : node->GetKey(), node->GetJson());
}

// Copies the saved member when the saved entry has it.
void CopyMember(QStringList& members, TJsonValue* saved, const char* key) {
  TJsonValue* copied = saved ? saved->FindChild(QLatin1String(key)) : nullptr;
  if (copied) AddMember(members, QLatin1String(key), copied->GetJson());
}

// The amount as the program writes numbers: "." as decimal separator, no thousand separators.
QString AmountText(double value) { return value == 0 ? QStringLiteral("0") : FormatNumber(value); }

// Writes the two common members and then just those the filter type uses. Type 4 adds the two
// dates, type 3 the grain, the durations and the is_actual flag, and an unlisted type adds nothing
// more.
QString DateDefinitionText(const TDateFilterSettings& settings) {
  QStringList members;
  AddText(members, QStringLiteral("active"), Flag(settings.Active));
  AddText(members, QStringLiteral("filter_type"), QString::number(settings.FilterType));
  switch (settings.FilterType) {
    case 1:
      AddText(members, QStringLiteral("defined_type"), QString::number(settings.DefinedType));
      break;
    case 2:
      AddText(members, QStringLiteral("closed_type"), QString::number(settings.ClosedType));
      break;
    case 3:
      AddText(members, QStringLiteral("time_grain"), QString::number(settings.TimeGrain));
      AddText(members, QStringLiteral("prev_duration"), QString::number(settings.PrevDuration));
      AddText(members, QStringLiteral("next_duration"), QString::number(settings.NextDuration));
      AddText(members, QStringLiteral("is_actual"), Flag(settings.IsActual));
      break;
    case 4:
      AddText(members, QStringLiteral("first_date"), DateToJsonText(settings.FirstDate));
      AddText(members, QStringLiteral("second_date"), DateToJsonText(settings.SecondDate));
      break;
    default:
      break;
  }
  return u'{' + members.join(u',') + u'}';
}

// One saved column filter; empty for an editor of another kind.
QString ColumnFilterText(const QString& key, TColumnFilterEditAbs* edit) {
  QStringList members;
  AddText(members, QStringLiteral("column_name"), key);
  switch (edit->Kind()) {
    case TColumnFilterEditAbs::fkDate:
      AddMember(members, QStringLiteral("definition"), DateDefinitionText(edit->GetDateSettings()));
      break;
    case TColumnFilterEditAbs::fkDictionary: {
      QStringList ids;
      for (const QString& text : edit->GetValues()) {
        bool ok = false;
        const qint64 id = text.trimmed().toLongLong(&ok);
        // An id that is no number would break the array.
        if (ok) ids << QString::number(id);
      }
      // Values " 7 " and "x" give [7]. When no id is a number the array is [] and AddMember leaves
      // it out, while empty_value is still written.
      AddMember(members, QStringLiteral("values"), u'[' + ids.join(u',') + u']');
      AddText(members, QStringLiteral("empty_value"), Flag(edit->GetEmptyValue()));
      break;
    }
    case TColumnFilterEditAbs::fkBoolean:
      AddText(members, QStringLiteral("yes_value"), Flag(edit->GetYesValue()));
      AddText(members, QStringLiteral("no_value"), Flag(edit->GetNoValue()));
      break;
    case TColumnFilterEditAbs::fkAmount:
      AddText(members, QStringLiteral("min_value"), AmountText(edit->GetValueFrom()));
      AddText(members, QStringLiteral("max_value"), AmountText(edit->GetValueTo()));
      break;
    case TColumnFilterEditAbs::fkPlain:
      // Empty text makes ColumnFiltersText pass over this filter.
      return QString();
  }
  return u'{' + members.join(u',') + u'}';
}

// Widths set by hand, or columns the user added or removed: a grid holding them keeps its entry
// although nothing else changed.
bool HoldsColumnChanges(TJsonValue* saved) {
  for (const char* key : {"column_list_width", "column_list_to_remove", "column_list_to_add"}) {
    TJsonValue* member = saved ? saved->FindChild(QLatin1String(key)) : nullptr;
    // An empty list does not count as a change, so having the member alone does not keep the
    // entry.
    if (member && member->Count() > 0) return true;
  }
  return false;
}

// The information bar over the component's grid; nil for none.
TInfoPanel* FindInfoBar(QWidget* component) {
  if (!component) return nullptr;
  // The bar's class has no meta-object of its own: findChild cannot tell it apart.
  for (QObject* child : component->findChildren<QObject*>())
    if (auto* bar = dynamic_cast<TInfoPanel*>(child)) return bar;
  return nullptr;
}

}  // namespace

// Joins the column filters worth saving into one array. No such filter gives empty text instead of
// [].
QString ColumnFiltersText(const QList<TColumnFilterEntry>& filters) {
  QStringList items;
  for (const TColumnFilterEntry& filter : filters) {
    // A filter switched off but still holding a value is kept along with the active ones.
    if (!filter.Edit || !(filter.Edit->IsActive() || filter.Edit->HasValue())) continue;
    const QString item = ColumnFilterText(filter.Key, filter.Edit);
    if (!item.isEmpty()) items << item;
  }
  return items.isEmpty() ? QString() : u'[' + items.join(u',') + u']';
}

// Writes one grid's entry, or empty text when none of the reasons tested below for keeping one is
// present. Members without content are left out by AddMember.
QString GridSettingsEntryText(const TGridSettingsState& state) {
  const bool resolverHoldsValue = ResolverHoldsFilters(state.Resolver);
  if (!state.ColumnsMoved && state.SortColumn.isEmpty() && !resolverHoldsValue &&
      !state.InfoBarDismissed && !state.SearchColumnMode && !HoldsColumnChanges(state.Saved))
    return QString();
  QStringList members;
  // The ids are written as plain numbers and always present, unlike the members that pass through
  // AddText.
  members << QStringLiteral("\"id_sys_option\":") + QString::number(state.OptionId)
          << QStringLiteral("\"id_sys_view\":") + QString::number(state.ViewId)
          << QStringLiteral("\"name\":") + QuoteJsonString(state.Name);
  if (resolverHoldsValue)
    AddResolverMember(members, state.Resolver->GetFiltersJson(), QStringLiteral("filters"));
  if (std::unique_ptr<TJsonValue> pivot = TFilterResolverAbs::GetPivotJson(state.Resolver))
    AddMember(members, QStringLiteral("pivot"), pivot->GetJson());
  if (state.Resolver)
    AddResolverMember(members, state.Resolver->GetGroupingJson(),
                      QStringLiteral("order_of_grouping"));
  if (state.InfoBarDismissed) members << QStringLiteral("\"hide_info_panel\":\"-1\"");
  // When the current columns must not be saved, the column and filter members are copied from the
  // kept entry and the function returns early, so no sort column is written.
  if (state.KeepColumns) {
    for (const char* key : {"column_list", "filter_column", "column_list_to_remove",
                            "column_list_width", "column_list_to_add", "group_column_list"})
      CopyMember(members, state.KeptFrom, key);
    return u'{' + members.join(u',') + u'}';
  }
  // The direction means something only together with a column, so both are written or neither.
  if (!state.SortColumn.isEmpty()) {
    members << QStringLiteral("\"column_to_sort\":") + QuoteJsonString(state.SortColumn)
            << QStringLiteral("\"sort_direction_grow\":") +
                   (state.Ascending ? QStringLiteral("true") : QStringLiteral("false"));
  }
  QStringList names;
  for (const QString& name : state.Columns)
    if (!name.startsWith(QStringLiteral("_pvt"))) names << QuoteJsonString(name);
  AddMember(members, QStringLiteral("column_list"), u'[' + names.join(u',') + u']');
  // These three lists are not read from the grid's present state: they are carried over from the
  // saved entry, and would be lost on saving if left out here.
  for (const char* key : {"column_list_width", "column_list_to_remove", "column_list_to_add"})
    CopyMember(members, state.Saved, key);
  AddMember(members, QStringLiteral("filter_column"), ColumnFiltersText(state.ColumnFilters));
  return u'{' + members.join(u',') + u'}';
}

// The grid's own entry comes first. Without one, the first entry of the panel's settings is used,
// or null when there is none.
TJsonValue* KeptColumnsSource(TJsonValue* ownEntry, TJsonValue* panelSettings) {
  // Another grid's columns would be applied to this one when the window opens next.
  if (ownEntry) return ownEntry;
  TJsonValue* grids = panelSettings ? panelSettings->FindChild(QStringLiteral("grids")) : nullptr;
  return grids && grids->Count() > 0 ? grids->GetItem(0) : nullptr;
}

// Gathers what the entry needs for a manager that has a grid. Column data comes from the grid,
// else from the model's grid data, else from the columns the model kept. With none of these, Error
// is filled and the other fields do not count. The state holds borrowed pointers, so it must be
// used while the manager and its settings live.
TGridSettingsState ReadGridSettingsState(TOptionManager* manager, TJsonValue* panelSettings) {
  TGridSettingsState state;
  TGridDst* grid = manager->GetGrid();
  TGridData* data = grid ? grid->GetGridData() : nullptr;
  TDataBaseModelDst* model = manager->GetModel();
  // A grid whose rows are being read again (its master moved, another window read its table)
  // has no data for a moment: the model's own, or what the model kept of the last one, stands
  // for it.
  if (grid && !data && model) data = dynamic_cast<TGridData*>(model->GetGridData());
  // Looked up only when no live data was found, so after the next test exactly one of data and
  // kept is in use.
  const TDataBaseModelDst::TColumnState* kept = !data && model ? model->KeptColumns() : nullptr;
  if (!data && !kept) {
    state.Error = QStringLiteral("TBrowsePanelDst.SaveSetFromBrowse - wGrid.Data = nil.");
    return state;
  }
  TGridColumnList* columns = data ? data->GetColumnList() : nullptr;
  if (data && !columns) {
    state.Error =
        QStringLiteral("TBrowsePanelDst.SaveSetFromBrowse - wGrid.Data.ColumnList = nil.");
    return state;
  }
  // The bar's state is passed to the manager before it is read back below. Without a bar, the
  // manager's earlier answer stands.
  if (TInfoPanel* bar = FindInfoBar(manager->GetComponent()))
    manager->SetInfoBarDismissed(bar->Dismissed());
  state.OptionId = manager->GetOptionId();
  state.ViewId = manager->GetViewId();
  state.Name = manager->GetComponentName();
  state.ColumnsMoved = grid->MainGrid() && grid->MainGrid()->ColumnsMoved;
  if (data) {
    if (IGridColumn* sortColumn = data->GetSortColumn()) state.SortColumn = sortColumn->Name;
    state.Ascending = data->IsAscending();
    for (int i = 0; i < columns->GetCount(); ++i) state.Columns << columns->GetColumn(i)->Name;
  } else {
    state.SortColumn = kept->sortColumn;
    state.Ascending = kept->ascending;
    // The kept names stand for the live column list, so a grid caught between two reads still
    // saves its order and sorting.
    state.Columns = kept->names;
  }
  state.InfoBarDismissed = manager->IsInfoBarDismissed();
  state.SearchColumnMode = manager->IsSearchColumnMode();
  state.Saved = manager->FindGridSettings();
  state.Resolver = manager->GetFilterResolver();
  if (model) {
    TModelFilterRow& filterRow = model->FilterRow();
    // The filters come from the model's filter row and not from the grid, so they are available
    // while the grid has no data.
    for (int i = 0; i < filterRow.EditCount(); ++i)
      state.ColumnFilters.append({filterRow.EditKey(i), filterRow.EditAt(i)});
  }
  // Without the column list (kept while grouping) the saved one stays.
  state.KeepColumns = manager->KeepsColumns() || (!data && kept->names.isEmpty());
  state.KeptFrom = KeptColumnsSource(state.Saved, panelSettings);
  return state;
}

// The entry of a single grid, with any problem returned in message and empty text as the result.
// No panel settings are passed, so kept columns can come only from the grid's own entry.
QString BuildGridSettingsEntry(TOptionManager* manager, QString& message) {
  const TGridSettingsState state = ReadGridSettingsState(manager, nullptr);
  message = state.Error;
  return state.Error.isEmpty() ? GridSettingsEntryText(state) : QString();
}

// Joins the entries into one member without outer braces: browse 12 gives
// "browse":{"id_sys_browse":12,"grids":[...]}. Empty text is returned when both ids are 0 or no
// grid has an entry.
QString BrowseSettingsText(qint64 browseId, qint64 optionId,
                           const QList<TGridSettingsState>& grids) {
  QString head;
  if (browseId != 0)
    head = QStringLiteral("\"id_sys_browse\":") + QString::number(browseId);
  else if (optionId != 0)
    head = QStringLiteral("\"id_sys_option\":") + QString::number(optionId);
  else
    return QString();
  QStringList entries;
  for (const TGridSettingsState& state : grids) {
    if (!state.Error.isEmpty()) {
      ShowServerError(QStringLiteral("Wystąpił błąd podczas zapisu ustawień: ") + state.Error,
                      QString(), QString());
      // Grids after the broken one are left out, while the entries collected before it are still
      // returned.
      break;
    }
    const QString entry = GridSettingsEntryText(state);
    if (!entry.isEmpty()) entries << entry;
  }
  if (entries.isEmpty()) return QString();
  return QStringLiteral("\"browse\":{") + head + QStringLiteral(",\"grids\":[") +
         entries.join(u',') + QStringLiteral("]}");
}

QString TBrowsePanelDst::BuildSettingsText() {
  if (!FLayout || !Action) return QString();
  const qint64 browseId = Action->GetOwnBrowseId();
  const qint64 optionId = Action->GetOptionId();
  if (browseId == 0 && optionId == 0) return QString();
  QList<TGridSettingsState> grids;
  for (TOptionManagerAbs* abstractManager : FLayout->Managers()) {
    auto* manager = dynamic_cast<TOptionManager*>(abstractManager);
    // One manager of another class or without its component empties the whole text, so a
    // half-built window does not replace the saved settings with a partial set.
    if (!manager || !manager->GetComponent()) return QString();
    // A component that is no grid has no columns to save and does not stop the others.
    if (!manager->GetGrid()) continue;
    grids.append(ReadGridSettingsState(manager, FSettings.get()));
    // The loop over the managers ends at a broken grid.
    if (!grids.last().Error.isEmpty()) break;
  }
  return BrowseSettingsText(browseId, optionId, grids);
}

void TBrowsePanelDst::SaveSetFromBrowse() {
  // While the settings are frozen, both the save on closing and the one after the layout is made
  // do nothing.
  if (SettingsFrozen) return;
  const QString text = BuildSettingsText();
  // Empty text leaves the stored settings as they are; it does not clear them.
  if (text.isEmpty()) return;
  // Only one of the two ids is passed: when the action has its own browse id, the option id is
  // sent as 0.
  Service<IBrowseSettingsStore>().SetSettings(
      text, Action->GetOwnBrowseId(), Action->GetOwnBrowseId() != 0 ? 0 : Action->GetOptionId());
}
