/*
 * Builds the contents of an edit window from a form definition, from the fields of an edit buffer,
 * or from both. BuildLayout lists the buffer's values, lets the form's tab sheets place theirs and
 * puts what is left on overflow tabs. Build runs it the first time and then works off the buffer's
 * queues and applies the user's saved settings, while Rebuild repeats only the layout and carries
 * the window's size over. The buffer is shared by pointer and calls Rebuild through OnRebuild, so
 * it has to outlive the layout. Old components are parked rather than deleted, because a rebuild
 * may start inside one of their own handlers.
 */
#include "forms/LayoutEdit.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <algorithm>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "datamodel/ValueListeners.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "forms/EditComponentAbs.h"
#include "forms/FormEdit.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libString.h"
#include "serverlink/LinkServices.h"
#include "ui/Panels.h"
#include "ui/TabStrip.h"
#include "ui/UITheme.h"

// The base store keeps nothing: an empty text makes LoadUserSettings fall back to default grids
// and leave the window size alone.
QString IFormSettingsStore::GetSettings(const QString&, qint64) { return QString(); }
void IFormSettingsStore::SetSettings(const QString&, const QString&, qint64) {}

QString TUserConfigFormSettings::GetSettings(const QString& keyColumn, qint64 id) {
  // Without a configuration the result is the same empty text that stands for "nothing saved".
  return FConfig ? TUserConfig::GetValueText(FConfig->GetSettingsByKey(keyColumn, id)) : QString();
}

void TUserConfigFormSettings::SetSettings(const QString& keyColumn, const QString& membersText,
                                          qint64 id) {
  if (FConfig) FConfig->SetSettingsByKey(keyColumn, membersText, id);
}

namespace {

const QString& LeftTabName() {
  static const QString name = QStringLiteral("left");
  return name;
}

}  // namespace

// The sub-field components of a sub-table laid out in the record edit its first row. A table
// whose rows were replaced as a whole (by a script) hands them its new first row, so that they
// neither hold freed values nor lose what they show.
class TDetailFieldsBinding : public IRowChanged {
public:
  // Registers itself with the table at once, so row changes arrive even before the first Add.
  TDetailFieldsBinding(TLayoutEdit* layout, TTableDst* table, TTableRowDstAbs* first)
      : FLayout(layout), FTable(table), FFirst(first) {
    table->RegisterRowListener(this);
  }
  void Add(TEditComponentAbs* component, TFieldDstAbs* field) {
    FFields.append({component, field});
  }
  void RowAdded(TTableRowDstAbs* row) override {
    // Binds only while unbound and only to the row at index 0. After a reset followed by three
    // added rows, the first one binds and the other two find FFirst set and change nothing.
    if (!FFirst && FTable->GetRowCount() > 0 && FTable->GetRowByIndex(0) == row) Bind(row);
  }
  void RowUpdated(TTableRowDstAbs*) override {}
  void RowRemoving(TTableRowDstAbs* row) override {
    // Runs while the row still exists, so the components let go of its values before they are
    // freed.
    if (row == FFirst) Unbind();
  }
  void RowRemoved() override {}
  // Told before every row goes at once.
  void TableReset() override { Unbind(); }
  void BeginRowChange() override {}
  void EndRowChange() override {}

private:
  void Unbind() {
    if (!FFirst) return;
    FFirst = nullptr;
    for (const auto& [component, field] : FFields) component->SetValue(nullptr);
  }
  void Bind(TTableRowDstAbs* row) {
    FFirst = row;
    // A new row may lack values for some fields; DetailValue creates those, so each component gets
    // one to edit.
    for (const auto& [component, field] : FFields)
      component->SetValue(FLayout->DetailValue(FTable, row, field));
  }
  TLayoutEdit* FLayout;
  TTableDst* FTable;
  // The row the components show now; null between Unbind and the next Bind.
  TTableRowDstAbs* FFirst;
  // Plain pointers, not owned. The components belong to the layout, which therefore clears its
  // bindings before it releases or parks components.
  QList<QPair<TEditComponentAbs*, TFieldDstAbs*>> FFields;
};

TLayoutEdit::TLayoutEdit(TPObject* manager) : FManager(manager) {
  ParentManager = manager;
  Margin = 0;
  Gap = 5;
  Inset = 10;
}

TLayoutEdit::~TLayoutEdit() {
  // The bindings point at the components, so they go first. The buffer is called here and must
  // still exist; TStandardFormEdit gets this by declaring OwnedLayout after OwnedBuffer, as
  // members are destroyed in reverse order.
  FDetailBindings.clear();
  if (FBuffer) {
    FBuffer->ReleaseComponents();
    // The callback captures this layout and would be left dangling in a buffer that lives on.
    FBuffer->OnRebuild = nullptr;
  }
  EditComponents.Clear();
  // Components go before the panels they stand on.
  for (auto& placeable : FParkedPlaceables) placeable.reset();
  FUnplacedPlaceables.clear();
  FPagePlaceable.reset();
  FPreviousPagePlaceable.reset();
}

// Takes no ownership. The callback lets the buffer request a rebuild when its fields change.
void TLayoutEdit::SetDataEditManager(TDataEditManager* buffer) {
  FBuffer = buffer;
  if (buffer) buffer->OnRebuild = [this] { Rebuild(); };
}

// For id 0, or when no form is found, FEditForm stays null and the layout is built from the
// buffer's fields alone.
void TLayoutEdit::SetEditFormId(qint64 id) {
  FEditFormId = id;
  FEditForm = nullptr;
  if (id == 0) return;
  if (auto* descriptor = dynamic_cast<TDataBaseDst*>(TDataBaseDstAbs::Instance()))
    FEditForm = dynamic_cast<TSysFormEditDst*>(descriptor->GetSysFormEdit(id));
}

void TLayoutEdit::SetEditForm(TSysFormEditDst* form) {
  FEditForm = form;
  FEditFormId = form ? form->GetRowId() : 0;
}

// Answers from the form that was found, not from FEditFormId. An id without a form gives 0, and
// SettingsKey then falls back to the option's key.
qint64 TLayoutEdit::GetEditFormId() const { return FEditForm ? FEditForm->GetRowId() : 0; }

int TLayoutEdit::GetTabInset() { return TUIThemeFactory::GetTheme()->GetEditTabInset(); }

QString TLayoutEdit::GetScriptParams() {
  QString text;
  if (!FBuffer) return text;
  const bool newRow = FBuffer->NewRow;
  // Outside a build the parameters are made as for a new record. The flag is changed only for this
  // call and put back below, so the buffer's real state is kept.
  if (!Building) FBuffer->NewRow = true;
  FBuffer->BuildScriptParams(false, nullptr, text);
  FBuffer->NewRow = newRow;
  return text;
}

QSize TLayoutEdit::Screen() const {
  // A valid ScreenSize overrides the real screen; with no screen at all 1024 by 768 is assumed.
  if (ScreenSize.isValid()) return ScreenSize;
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

// Makes the page control once per build; Rebuild sets FPageControl to null so that the next call
// makes a new one. The released placeable is owned by FPagePlaceable, and FPageControl is only a
// pointer for access.
void TLayoutEdit::EnsurePageControl() {
  if (FPageControl) return;
  FPageControl = new TPageControlLayout(HostPanel, this);
  FPagePlaceable.reset(FPageControl->GetPlaceable());
  FPageControl->ReleasePlaceable();
  LayoutListeners.append(FPageControl->Container()->GetLayoutListener());
}

void TLayoutEdit::LoadTabSheets(TJsonValue* sheets) {
  EnsurePageControl();
  FPageControl->LoadTabSheets(sheets, 10);
  WireRelations();
}

// Takes the value off the list BuildLayout filled, so that PlaceUnplacedFields does not show the
// same field a second time.
void TLayoutEdit::FieldPlaced(TEditComponentAbs* component) {
  FUnplacedValues.removeAll(component->GetValue());
}

// The order matters: the queues work on a finished layout, the ask queue runs only if the queued
// changes were accepted, and the final resize comes after the saved size is applied.
void TLayoutEdit::Build() {
  // A form the buffer does not follow yet publishes its fields and applies its control rows.
  if (FBuffer && FEditForm && FBuffer->GetEditForm() != FEditForm) FBuffer->SetEditForm(FEditForm);
  BuildLayout();
  if (FBuffer) ChangesAccepted = FBuffer->ProcessChangeQueue();
  // Empty fields the form asks for first are chosen before it shows.
  if (FBuffer && ChangesAccepted) FBuffer->ProcessAskQueue();
  FPreviousPagePlaceable.reset();
  LoadUserSettings();
  ResizeToWindow();
  FRebuilt = false;
}

void TLayoutEdit::BuildLayout() {
  Building = true;
  // Clears Building on each way out, including the early return after a nested rebuild; left set,
  // it would make Resize ignore every later call.
  struct TBuildingOff {
    TLayoutEdit* layout;
    ~TBuildingOff() { layout->Building = false; }
  } buildingOff{this};
  // Starts with every published value that has a definition. The form's components strike theirs
  // off through FieldPlaced, and the remainder goes to the overflow tabs.
  FUnplacedValues.clear();
  if (FBuffer && FBuffer->Definitions)
    for (int i = 0; i < FBuffer->Definitions->Count(); ++i)
      if (TDataDstAbs* value =
              FBuffer->GetPublished()->FindByName(FBuffer->Definitions->GetDefinition(i)->Name))
        FUnplacedValues.append(value);
  if (FEditForm) {
    Wizard = FEditForm->ActsAsWizard();
    LoadTabSheets(FEditForm->GetTabSheets());
    // Loading the sheets can itself set off a rebuild, which has then laid out everything. Going
    // on would place the leftover fields twice.
    if (IsRebuilt()) return;
    EnsureWidth(FEditForm->GetMinWidth());
    EnsureHeight(FEditForm->GetMinHeight());
  }
  EnsurePageControl();
  // A compact layout has no minimum size of its own; others ask for at least 300 by 140.
  EnsureWidth(Compact ? 0 : 300);
  EnsureHeight(Compact ? 0 : 140);
  // How much smaller than the host a tab page is.
  auto* probe = PNew<TTabPanelDst>(nullptr);
  probe->SetCaption(QStringLiteral("Pozostałe"));
  TTabbedComponentDst* container = FPageControl->Container();
  const QRect bounds = container->geometry();
  // The container takes the host's full size for the measurement, so the difference to the probe
  // page is the frame alone. A host of 800 by 600 with a page of 790 by 570 gives 10 and 30. The
  // geometry and the shown page are restored afterwards.
  if (HostPanel) container->setGeometry(0, 0, HostPanel->width(), HostPanel->height());
  TTabPanelDst* shown = container->ShownPage();
  container->AddTab(probe);
  container->ShowTabPage(probe);
  if (HostPanel) {
    TabFrameWidth = HostPanel->width() - probe->width();
    TabFrameHeight = HostPanel->height() - probe->height();
  }
  container->RemoveTab(probe);
  delete probe;
  if (shown) container->ShowTabPage(shown);
  container->setGeometry(bounds);
  // Has to be known before the leftover fields are placed, since OverflowColumnHeight reads it.
  // With 700 available and a frame of 30, 670 remain; without a limit the value stays as it is.
  if (AvailableHeight > 0) AvailableContentHeight = AvailableHeight - TabFrameHeight;
  PlaceUnplacedFields();
  // Asked after the overflow tabs are added, so that their height counts too.
  EnsureHeight(FPageControl->GetPreferredHeight());
  if (FWindow) FWindow->SetContentSize(RequiredWidth, RequiredHeight);
}

// A form that shows only its used components hides the rest from ordinary users. An administrator
// still gets them, gathered in a nested page control under one extra tab; for other forms they
// become tabs of the main page control.
void TLayoutEdit::PlaceUnplacedFields() {
  const bool onlyUsed = FEditForm && FEditForm->ShowsOnlyUsedComponents();
  const bool admin = IsAdminUser();
  if (onlyUsed && !admin) return;
  if (FUnplacedValues.isEmpty() || !FBuffer) return;
  FUnplacedComponents.clear();
  FDetailBindings.clear();
  for (TDataDstAbs* value : FUnplacedValues) PlaceUnplacedValue(value, admin);
  if (onlyUsed) {
    TTabData* tab = FPageControl->AddTab();
    tab->Name = LeftTabName();
    tab->SetCaption(FPageControl->MakeTabCaption(QStringLiteral("SRV")));
    tab->Page->ShortcutChar = FPageControl->GetNextHotkey();
    auto* nested = new TPageControlLayout(tab->Area->InnerPanel(), this);
    LayoutListeners.append(nested->Container()->GetLayoutListener());
    nested->GetPlaceable();
    TComponentLayout* holder = tab->Area->AddPlaceable(nested->ReleasePlaceable(), 0, 0);
    // The holder owns the nested page control through its placeable.
    holder->SetPlaceable(holder->Placeable, true);
    holder->PageControl = nested;
    AllComponents.append(holder);
    tab->Area->ArrangeWithDefaultColumn();
    FPageControl->EndTab();
    BuildOverflowTabs(nested, QStringLiteral("SRV:"));
  } else {
    BuildOverflowTabs(FPageControl, QString());
  }
}

// Makes the component for one leftover value and appends it to FUnplacedComponents, or does
// nothing. Values without a domain and options are skipped, and ids and hidden fields are made for
// administrators only. A sub-table is split into its fields, unless it is optional, in which case
// it is left out.
void TLayoutEdit::PlaceUnplacedValue(TDataDstAbs* value, bool admin) {
  TDataDefinition* definition = value->GetDefinition();
  TDomainDstAbs* domain = definition ? definition->Domain : nullptr;
  if (!domain || domain->HasKind(dkOption)) return;
  if (!admin && (dynamic_cast<TIDDomain*>(domain) || definition->Hidden)) return;
  FBuffer->ApplyComponentSettings(value, nullptr);
  if (auto* table = dynamic_cast<TTableDst*>(value); table && definition->IsDetailKind()) {
    if (!definition->OptionalField) PlaceDetailFields(table, admin);
    return;
  }
  auto* component =
      dynamic_cast<TEditComponentAbs*>(domain->PutComponentEdit(&EditComponents, definition, 0));
  if (!component) return;
  // Owns the component's placeable from here on; the other lists hold plain pointers.
  FUnplacedPlaceables.emplace_back(component->GetPlaceable());
  component->SetParent(HostPanel);
  component->SetValue(value);
  FBuffer->AddComponent(component);
  // It has no page yet: BuildOverflowTabs chooses one once all leftover components are known.
  component->SetVisible(false);
  EditComponents.Add(component);
  LayoutListeners.append(component->GetShortcutListener());
  FUnplacedComponents.append(component);
}

// Lays out a sub-table as separate fields of its first row. An empty table gets a row first, as
// the components need values to edit.
void TLayoutEdit::PlaceDetailFields(TTableDst* table, bool admin) {
  TSysOptionDst* domain = table->GetSysOption();
  TRelatedRowList* fields = domain ? domain->GetFieldList() : nullptr;
  if (!fields) return;
  // The sub-fields edit the first row in place; the record writes the table with it.
  TTableRowDstAbs* first =
      table->GetRowCount() > 0 ? table->GetRowByIndex(0) : table->AddRow(table->CreateNewRow(), 0);
  if (!first) return;
  auto binding = std::make_unique<TDetailFieldsBinding>(this, table, first);
  for (TFieldDstAbs* field : *fields) {
    TDataDefinition* definition = field->GetFieldDefinition();
    // Sub-table rows travel without ids: there is no id to show.
    if (!definition || !definition->Domain || definition->Domain->HasKind(dkId)) continue;
    TDataDstAbs* value = DetailValue(table, first, field);
    // PlaceUnplacedValue returns nothing, so a longer list is the sign that a component was made
    // and has to follow the row.
    const qsizetype placed = FUnplacedComponents.size();
    PlaceUnplacedValue(value, admin);
    if (FUnplacedComponents.size() > placed) binding->Add(FUnplacedComponents.last(), field);
  }
  FDetailBindings.push_back(std::move(binding));
}

TDataDstAbs* TLayoutEdit::DetailValue(TTableDst* table, TTableRowDstAbs* row, TFieldDstAbs* field) {
  TDataDstAbs* value = row->FindValueByField(field);
  if (!value) {
    value = field->GetFieldDefinition()->CreateValue();
    value->AttachToRow(row, field);
  }
  // Read-only is only ever added: a locked table locks the value, but an open table does not
  // unlock a value that was locked already.
  value->SetReadOnly(value->IsReadOnly() || table->IsReadOnly());
  return value;
}

// The prefix marks tabs inside the nested administrator's page control. The caller fills the tab
// and must end it with CloseTab.
TTabData* TLayoutEdit::AddOverflowTab(TPageControlLayout* pages, const QString& prefix,
                                      const QString& title) {
  TTabData* tab = pages->AddTab();
  tab->Name = LeftTabName();
  tab->SetCaption(prefix + pages->MakeTabCaption(title));
  tab->Page->ShortcutChar = pages->GetNextHotkey();
  return tab;
}

// Sets the caller's pointer to null, so a call with no open tab does nothing; BuildOverflowTabs
// relies on this before its first large component and at its end.
void TLayoutEdit::CloseTab(TTabData*& tab) {
  if (!tab) return;
  tab->Area->ArrangeWithDefaultColumn();
  if (CurrentPageControl) CurrentPageControl->EndTab();
  tab = nullptr;
}

// Three quarters of the content height, kept between 0.3 and 0.75 of the screen's width. On 1920
// by 1080 without a height limit this is 810, within 576 and 1440. A content height of 400 gives
// 300, which is raised to 576.
int TLayoutEdit::OverflowColumnHeight() const {
  const QSize screen = Screen();
  const int contentHeight = AvailableContentHeight == std::numeric_limits<int>::max()
                                ? screen.height()
                                : AvailableContentHeight;
  // Both bounds come from the screen's width.
  int columnHeight = RoundToEven(contentHeight * 0.75);
  columnHeight = std::max(columnHeight, RoundToEven(0.3 * screen.width()));
  return std::min(columnHeight, RoundToEven(0.75 * screen.width()));
}

// Stacks small components in columns, one column to a tab, and gives each large one a tab of its
// own. With Gap 5, components 25 high and a column height of 810, y grows by 30 from 10: the 26th
// ends at 790 and fits, the 27th would reach 820 and opens a new tab.
void TLayoutEdit::BuildOverflowTabs(TPageControlLayout* pages, const QString& prefix) {
  const int columnHeight = OverflowColumnHeight();
  int y = 10;
  int captionWidth = 0;
  TTabData* tab = nullptr;
  // Split first, so that all small components come before the large ones; within each list the
  // order stays.
  QList<TEditComponentAbs*> small, large;
  for (TEditComponentAbs* component : FUnplacedComponents)
    (IsLargeComponent(component) ? large : small).append(component);
  const QString leftCaption = QStringLiteral("Pozostałe");
  for (TEditComponentAbs* component : small) {
    if (!tab) tab = AddOverflowTab(pages, prefix, leftCaption);
    captionWidth = std::max(captionWidth, component->GetBoldCaptionWidth());
    if (y + Gap + component->Height() > columnHeight) {
      CloseTab(tab);
      tab = AddOverflowTab(pages, prefix, leftCaption);
      y = 10;
    }
    component->TabPage = tab->Page;
    tab->Area->AddComponent(component);
    y += Gap + component->Height();
  }
  // One caption width serves all overflow tabs: the widest bold caption, at least 40 and at least
  // the common width if there is one. A widest caption of 120 asks for a window width of 300.
  captionWidth = std::max(captionWidth, 40);
  if (FCommonCaptionWidth > 0) captionWidth = std::max(captionWidth, FCommonCaptionWidth);
  EnsureWidth(RoundToEven(captionWidth * 2.5));
  // A second pass, because the caption width is final only after every small component was
  // measured.
  for (TEditComponentAbs* component : small) {
    component->SetCaptionWidth(captionWidth);
    EnsureSizeFor(component);
  }
  for (TEditComponentAbs* component : large) {
    CloseTab(tab);
    tab = AddOverflowTab(pages, QString(), component->CaptionText());
    tab->Name = component->CaptionText();
    component->SetCaptionAbove(false);
    // The tab already carries the component's caption, so the component does not show it again.
    component->SetCaptionVisible(false);
    component->TabPage = tab->Page;
    TComponentLayout* placed = tab->Area->AddComponent(component);
    component->SetCaptionVisible(false);
    placed->PreferredWidth = 300;
    placed->PreferredHeight = 100;
  }
  CloseTab(tab);
}

// Names the record the settings are stored under: the edit form if there is one, else the buffer's
// table domain or option. An empty keyColumn means there is no such record, and LoadUserSettings
// stops.
void TLayoutEdit::SettingsKey(QString& keyColumn, qint64& id) const {
  keyColumn.clear();
  id = 0;
  if (GetEditFormId() != 0) {
    keyColumn = QStringLiteral("id_sys_edit_form");
    id = GetEditFormId();
    return;
  }
  if (!FBuffer || FBuffer->OptionId == 0) return;
  IEditBufferOwner* owner = FBuffer->GetOptionManager();
  keyColumn = owner && owner->IsTableDomain() ? QStringLiteral("id_sys_table_domain")
                                              : QStringLiteral("id_sys_option");
  id = FBuffer->OptionId;
}

void TLayoutEdit::LoadUserSettings() {
  if (!FWindow || !FBuffer) return;
  QString keyColumn;
  qint64 id = 0;
  SettingsKey(keyColumn, id);
  if (keyColumn.isEmpty()) return;
  const QString stored = Service<IFormSettingsStore>().GetSettings(keyColumn, id);
  // The stored text is {"formedit":{…}}: without its braces the parser lands on the inner one.
  auto settings = PMake<TJsonValue>();
  settings->SetKind(TJsonKind::jkObject);
  const bool parsed =
      !stored.isEmpty() &&
      TJsonParser::Parse(QLatin1Char('{') + StripBraces(stored) + QLatin1Char('}'), settings.get());
  TJsonValue* formedit = parsed ? settings->FindChild(QStringLiteral("formedit")) : nullptr;
  // Called even when nothing was saved or the text did not parse, because the grids then have to
  // set up their defaults.
  ApplyGridSettings(formedit ? formedit->FindChild(QStringLiteral("components")) : nullptr,
                    keyColumn, id);
  if (!formedit) return;
  TJsonValue* size = formedit->FindChild(QStringLiteral("size"));
  // The size may stand in a "size" member or directly in "formedit". If either number is unusable,
  // both count as zero.
  TJsonValue* source = size ? size : formedit;
  // A stored size that is negative or beyond any screen is none: the window takes its own.
  qint64 width = 0, height = 0;
  if (!LayoutRead::ReadPixels(source->FindChild(QStringLiteral("width")), width) ||
      !LayoutRead::ReadPixels(source->FindChild(QStringLiteral("height")), height))
    width = height = 0;
  const QSize screen = Screen();
  // Limited to 0.9 of the screen: on a width of 1920 a stored 2500 becomes 1728.
  SavedWidth = std::min(static_cast<int>(width), RoundToEven(0.9 * screen.width()));
  SavedHeight = std::min(static_cast<int>(height), RoundToEven(0.9 * screen.height()));
  const QSize saved = SavedWindowClientSize(FWindow->GetFrameHeight());
  // The saved size can enlarge the window but never cut into what the layout requires.
  FWindow->SetClientSize(std::max(RequiredWidth, saved.width()),
                         std::max(RequiredHeight, saved.height()));
}

// The saved height excludes the title and button bars, so the frame is taken off the limit: on a
// height of 1080 with a frame of 80, at most 972 - 80 = 892.
QSize TLayoutEdit::SavedWindowClientSize(int frameHeight) const {
  const QSize screen = Screen();
  return QSize(SavedWidth, std::min(SavedHeight, RoundToEven(0.9 * screen.height()) - frameHeight));
}

void TLayoutEdit::ApplyGridSettings(TJsonValue* savedComponents, const QString& keyColumn,
                                    qint64 id) {
  // Embedded grids take the saved entry of their own option, or set up their default one.
  for (TEditComponentAbs* component : EditComponents.Items()) {
    const QString member = component->GetExtraText();
    if (member.isEmpty()) continue;
    TJsonValue* saved = savedComponents ? savedComponents->FindChild(member) : nullptr;
    // ApplySettings may return null as well, and StoreSettings then gets the same null as for a
    // grid with no saved entry.
    std::unique_ptr<TJsonValue> entry = saved ? component->ApplySettings(saved) : nullptr;
    component->StoreSettings(entry.get(), keyColumn, id);
  }
}

void TLayoutEdit::Resize(int width, int height) {
  // Half-built pages are not arranged: resizes that arrive during a build are dropped, and
  // ResizeToWindow makes up for them at the end.
  if (Building || !FPagePlaceable) return;
  FPagePlaceable->SetBounds(0, 0, width, height);
}

void TLayoutEdit::ResizeToWindow() {
  if (FWindow) {
    QWidget* client = FWindow->GetClientPanel();
    Resize(client->width(), client->height());
  } else {
    Resize(RequiredWidth, RequiredHeight);
  }
}

void TLayoutEdit::Rebuild() {
  FRebuilt = false;
  // Kept because the sizes are reset for a fresh calculation and applied again after it. If 640 by
  // 480 was required and the new layout needs 500 by 520, the result is 640 by 520.
  const int width = RequiredWidth, height = RequiredHeight;
  // A shown window keeps the size the user gave it: a rebuild may grow it, never shrink it.
  const QSize shown = FWindow && FWindow->isVisible()
                          ? QSize(FWindow->width(), FWindow->height() - FWindow->GetFrameHeight())
                          : QSize();
  RequiredWidth = RequiredHeight = 0;
  FDetailBindings.clear();
  // The buffer lets go of its components before their lists are emptied and they are parked.
  if (FBuffer) FBuffer->ReleaseComponents();
  EditComponents.Clear();
  // Has to come before LayoutListeners is cleared, while the listeners to be removed are still
  // known.
  UnregisterListeners();
  LayoutListeners.clear();
  FUnplacedValues.clear();
  FUnplacedComponents.clear();
  AllComponents.clear();
  TabPageStack.clear();
  CurrentPageControl = nullptr;
  // The rebuild may run inside a handler of one of the old components (a definition field
  // whose text was just written): they are parked, hidden, until the layout goes.
  if (FPageControl && FPageControl->Container()) FPageControl->Container()->hide();
  // Components are parked ahead of the page they stand on; the destructor resets the parked ones
  // from front to back and so keeps that order.
  for (auto& placeable : FUnplacedPlaceables) FParkedPlaceables.push_back(std::move(placeable));
  FUnplacedPlaceables.clear();
  if (FPagePlaceable) FParkedPlaceables.push_back(std::move(FPagePlaceable));
  FPageControl = nullptr;
  QWidget* client = FWindow ? FWindow->GetClientPanel() : nullptr;
  if (client) client->hide();
  // Shows the client panel again when Rebuild ends, even through an exception, so the half-built
  // layout is not seen.
  struct TShowAgain {
    QWidget* client;
    ~TShowAgain() {
      if (client) client->show();
    }
  } showAgain{client};
  BuildLayout();
  // BuildLayout has just cleared the flag. It is set again so that resizes caused by SetClientSize
  // are ignored and the pages are arranged once, by ResizeToWindow below.
  Building = true;
  EnsureWidth(width);
  EnsureHeight(height);
  if (FWindow) {
    // The size the user saved for the form stands as it did when the window opened.
    const QSize saved = SavedWindowClientSize(FWindow->GetFrameHeight());
    // The largest of the three wins: required 640, saved 700 and shown 900 give 900.
    FWindow->SetClientSize(std::max({RequiredWidth, saved.width(), shown.width()}),
                           std::max({RequiredHeight, saved.height(), shown.height()}));
  }
  Building = false;
  ResizeToWindow();
  // Set last, as the sign for an outer BuildLayout that this rebuild interrupted.
  FRebuilt = true;
  // The old listeners were removed above, so a visible window needs the new ones now.
  if (FWindow && FWindow->isVisible()) RegisterListeners(FWindow->GetComponentEventSource());
  FocusFirstEmpty();
}

void TLayoutEdit::RegisterListeners(IComponentEventSource* source) {
  TLayoutForm::RegisterListeners(source);
}

void TLayoutEdit::FocusFirstEmptyOnNew() {
  if (FBuffer && FBuffer->NewRow) FocusFirstEmpty();
}

void TLayoutEdit::FocusFirstEmpty() {
  if (!FPageControl) return;
  // A layout without a window may still take the focus; one whose window is not visible does
  // nothing.
  if (FWindow && !FWindow->isVisible()) return;
  if (TComponentLayout* component = FPageControl->FindFirstEmptyComponent())
    if (component->FieldComponent) component->FieldComponent->FocusControl();
}

// A new record starts at its first empty field. An existing record, or a new one with nothing
// empty, starts at the first component that can take the focus.
void TLayoutEdit::FocusFirstField() {
  if (!FPageControl) return;
  if (FWindow && !FWindow->isVisible()) return;
  TComponentLayout* component =
      FBuffer && FBuffer->NewRow ? FPageControl->FindFirstEmptyComponent() : nullptr;
  if (!component) {
    std::function<bool(TComponentLayout*)> takesFocus = [](TComponentLayout* candidate) {
      TEditComponentAbs* field = candidate->FieldComponent;
      return field && candidate->Placeable && candidate->Placeable->CanFocus() &&
             field->IsFocusable();
    };
    component = FPageControl->FindComponent(takesFocus);
  }
  if (component && component->FieldComponent) component->FieldComponent->FocusControl();
}

// Moves the focus to the first component whose value fails validation and returns true; false
// means none was found. The field's name comes from the component's definition for a row with a
// field id, else from the copied definition. Components without a name and option values are
// passed over.
bool TLayoutEdit::SetOnInvalidDataComponent() {
  if (!FPageControl || !FBuffer) return false;
  TComponentLayout* found = FPageControl->FindComponent([this](TComponentLayout* component) {
    QString name;
    if (component->Row && component->Row->IdSysField > 0 && component->FieldComponent &&
        component->FieldComponent->GetDefinition())
      name = component->FieldComponent->GetDefinition()->Name;
    else if (component->DefinitionCopy)
      name = component->DefinitionCopy->Name;
    if (name.isEmpty()) return false;
    TDataDstAbs* value = FBuffer->GetValueByName(name);
    if (!value || (value->GetDefinition() && value->GetDefinition()->Domain &&
                   value->GetDefinition()->Domain->HasKind(dkOption)))
      return false;
    // Only the verdict counts here; the reason is not used.
    IErrorReason* reason = nullptr;
    return !value->Validate(reason);
  });
  if (!found) return false;
  if (found->FieldComponent)
    found->FieldComponent->FocusControl();
  else if (found->Placeable)
    found->Placeable->SetFocus();
  return true;
}

// First half of aligning the captions: finds the common width that ApplyLabelWidth then hands out,
// so it has to run before it.
void TLayoutEdit::MeasureLabelWidths() {
  for (TEditComponentAbs* component : EditComponents.Items())
    EnsureLabelWidth(component->GetBoldCaptionWidth());
}

// Components of boolean fields keep their own caption width; all others, also those without a
// definition, take the common one.
void TLayoutEdit::ApplyLabelWidth() {
  for (TEditComponentAbs* component : EditComponents.Items())
    if (!component->GetDefinition() ||
        !dynamic_cast<TBooleanDomain*>(component->GetDefinition()->Domain))
      component->SetCaptionWidth(FCommonCaptionWidth);
}
