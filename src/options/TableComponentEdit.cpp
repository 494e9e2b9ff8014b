/*
 * Wraps the option panel of a value's own manager as an edit component. SetValue, SetParent and
 * SetDefinition each try CreateEmbeddedManager, which waits until parent, definition and value are
 * all present, so they may come in any order. The manager belongs with the value, but the panel's
 * place and the settings object belong to the component, so LetGoOfManager takes both back before
 * the value changes or is released and when the component is destroyed. Column settings travel as
 * JSON: ApplySettings picks the saved entry, StoreSettings hands settings to the manager and
 * GetExtraValue reads them out.
 */
#include "options/TableComponentEdit.h"

#include <QtCore/QStringList>

#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesForms.h"
#include "editing/EditBuffer.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libString.h"
#include "options/ManagerAdapters.h"
#include "options/OptionManager.h"
#include "views/GridMain.h"

namespace {

// Together with GetJson this also serves as a deep copy: a tree is written to text and read into a
// new one with its own owner.
std::unique_ptr<TJsonValue> ParseJson(const QString& text) {
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(text, json.get());
  return json;
}

// A new array keyed "grids" holding copies of the entries.
std::unique_ptr<TJsonValue> GridsArray(const QList<TJsonValue*>& entries) {
  auto grids = PMake<TJsonValue>();
  grids->SetKind(TJsonKind::jkArray);
  grids->SetKey(QStringLiteral("grids"));
  // The array takes over the released copies; the source entries stay with the tree they came
  // from.
  for (TJsonValue* entry : entries) grids->AddItem(ParseJson(entry->GetJson()).release());
  return grids;
}

// A null array gives an empty list. The pointers still belong to the array, so the list must not
// outlive it.
QList<TJsonValue*> Items(TJsonValue* array) {
  QList<TJsonValue*> items;
  for (int i = 0; array && i < array->Count(); ++i) items << array->GetItem(i);
  return items;
}

// A null object gives 0, which ApplySettings cannot match because it turns away option 0
// beforehand.
qint64 MemberInteger(TJsonValue* json, const char* key) {
  return json ? json->GetChildInteger(QLatin1String(key)) : 0;
}

// {"id_sys_option", "id_sys_view", "name", "column_list"} of the manager's grid as it stands.
QString DefaultGridEntry(TOptionManager* manager) {
  // If the grid, its data or its column list is missing, the entry is still written, with an empty
  // column_list.
  QStringList columns;
  if (TGridDst* grid = manager->GetGrid())
    if (TGridData* data = grid->GetGridData())
      if (TGridColumnList* list = data->GetColumnList())
        for (int i = 0; i < list->GetCount(); ++i)
          columns << QuoteJsonString(TGridMain::StoredColumnName(list->GetColumn(i), true));
  // Name and columns go in through one two-argument arg call. With separate calls, a component
  // name containing "%4" would itself be replaced by the column list.
  return QStringLiteral(
             "{\"id_sys_option\":%1,\"id_sys_view\":%2,\"name\":%3,\"column_list\":[%4]}")
      .arg(manager->GetOptionId())
      .arg(manager->GetViewId())
      .arg(QuoteJsonString(manager->GetComponentName()), columns.join(QLatin1Char(',')));
}

}  // namespace

namespace {

// Asks the component for its manager on every key: the value (and its manager) may change.
class TEmbeddedManagerKeys : public TShortcutListener {
public:
  explicit TEmbeddedManagerKeys(TOptionComponentEdit* component) : FComponent(component) {}
  void HandleShortcut(Word& key, TShiftState shift, bool& handled) override {
    // Without a manager the key and the handled flag stay as they came.
    TOptionManager* manager = FComponent->GetEmbeddedManager();
    if (!manager) return;
    RunGuarded([&] { TOptionShortcutListener(manager).KeyPressed(key, shift, handled); });
  }
  bool IsShortcutActive() override {
    TOptionManager* manager = FComponent->GetEmbeddedManager();
    return manager && TOptionShortcutListener(manager).IsShortcutActive();
  }

private:
  TOptionComponentEdit* FComponent;
};

// Looks the manager up at each focus change, as the key listener does at each key, so it holds no
// pointer to a manager that may be gone.
class TEmbeddedManagerFocus : public TFocusChangeListener {
public:
  explicit TEmbeddedManagerFocus(TOptionComponentEdit* component) : FComponent(component) {}
  void FocusChanged(QWidget* control, bool& handled) override {
    if (TOptionManager* manager = FComponent->GetEmbeddedManager())
      TOptionFocusChangeListener(manager).FocusChanged(control, handled);
  }

private:
  TOptionComponentEdit* FComponent;
};

}  // namespace

TOptionComponentEdit::~TOptionComponentEdit() { LetGoOfManager(); }

// Made on first request and then reused; the listeners know the component and not the manager, so
// a change of value does not make them stale.
ILayoutListener* TOptionComponentEdit::GetShortcutListener() {
  if (!FManagerListener)
    FManagerListener = std::make_unique<TLayoutListenerAbs>(new TEmbeddedManagerKeys(this),
                                                            new TEmbeddedManagerFocus(this));
  return FManagerListener.get();
}

void TOptionComponentEdit::LetGoOfManager() {
  // A value being destroyed has freed its manager already (and the panel with it).
  if (FEmbeddedManager && FindValueManager() != FEmbeddedManager) FEmbeddedManager = nullptr;
  // The manager stays with its value: it must keep neither our panel nor our settings.
  DetachPanel();
  // Settings that came from elsewhere are left in place. The component's own must be withdrawn
  // before the reset below frees them, or the manager would keep a dangling pointer.
  if (FEmbeddedManager && FSettings && FEmbeddedManager->GetSettings() == FSettings.get())
    FEmbeddedManager->SetSettings(nullptr);
  FSettings.reset();
  FEmbeddedManager = nullptr;
}

void TOptionComponentEdit::SetValue(TDataDstAbs* value) {
  // Has to run while GetValue still gives the old value: LetGoOfManager checks the old manager
  // against it, and with the new value in place it would take that manager for freed and skip
  // detaching the panel.
  if (value != GetValue()) LetGoOfManager();
  TEditComponentAbs::SetValue(value);
  CreateEmbeddedManager();
}

void TOptionComponentEdit::SetLayoutSource(TComponentLayoutData* row, TPObject* parentManager) {
  SetLayoutRow(row);
  if (auto* manager = dynamic_cast<TOptionManagerAbs*>(parentManager)) SetParentManager(manager);
}

void TOptionComponentEdit::SetParentManager(TOptionManagerAbs* manager) {
  FOwnerManager = manager;
  // The owner is also remembered, so a manager embedded later gets it from SetUpManager.
  if (FEmbeddedManager) FEmbeddedManager->SetMasterManager(manager);
}

void TOptionComponentEdit::SetParent(QWidget* parent) {
  TEditComponentAbs::SetParent(parent);
  CreateEmbeddedManager();
}

void TOptionComponentEdit::SetDefinition(TDataDefinition* definition) {
  TEditComponentAbs::SetDefinition(definition);
  CreateEmbeddedManager();
}

void TOptionComponentEdit::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (FEmbeddedManager) FEmbeddedManager->SetReadOnly(value);
}

void TOptionComponentEdit::ReleaseValue() {
  LetGoOfManager();
  TEditComponentAbs::ReleaseValue();
}

TOptionManager* TOptionComponentEdit::FindValueManager() {
  return dynamic_cast<TOptionManager*>(Service<IValueManagers>().GetManager(GetValue()));
}

// Needs FEmbeddedManager to be set. Without an owner manager, setMasterAlways decides: false
// leaves the manager's present master alone, true replaces it with null.
void TOptionComponentEdit::SetUpManager(bool setMasterAlways) {
  TOptionManager* manager = FEmbeddedManager;
  if (FLayoutRow) {
    manager->SetEditFormId(FLayoutRow->IdSysEditForm);
    manager->SetLayoutRow(FLayoutRow);
  }
  if (FOwnerManager || setMasterAlways) manager->SetMasterManager(FOwnerManager);
  manager->AllowAllRecordActions();
  manager->SetReadOnly(ReadOnly());
  manager->SetHideTitle(!IsCaptionVisible());
}

void TOptionComponentEdit::EmbedPanel() {
  QWidget* panel = FEmbeddedManager->CreateComponent(ParentWidget(), 0, nullptr);
  SetMainControl(panel);
  // Must follow SetUpManager, which derives the manager's hidden title from the caption's
  // visibility; switched off earlier, the caption would make the manager hide its title each time.
  SetCaptionVisible(false);
  StoreControlSize();
}

void TOptionComponentEdit::CreateEmbeddedManager() {
  // An existing main control means the panel is already there, so repeated calls do not build a
  // second one.
  if (MainControl() || !ParentWidget() || !GetDefinition() || !GetValue()) return;
  FEmbeddedManager = FindValueManager();
  if (!FEmbeddedManager) return;
  SetUpManager(false);
  EmbedPanel();
}

void TOptionComponentEdit::DetachPanel() {
  if (!FEmbeddedManager || !FEmbeddedManager->GetComponent()) return;
  FEmbeddedManager->GetComponent()->setParent(nullptr);
  FEmbeddedManager->FreeComponent();
  // Clearing the main control is what lets CreateEmbeddedManager build a panel again.
  SetMainControl(nullptr);
}

TJsonValue* TOptionComponentEdit::GetExtraValue() {
  TJsonValue* settings = FEmbeddedManager ? FEmbeddedManager->GetSettings() : nullptr;
  if (!settings) return nullptr;
  // The answer points into this copy, so it stays the component's property and holds until the
  // next call replaces the copy.
  FExtraCopy = ParseJson(settings->GetJson());
  return FExtraCopy->FindChild(QStringLiteral("grids"));
}

std::unique_ptr<TJsonValue> TOptionComponentEdit::ApplySettings(TJsonValue* saved) {
  if (!saved || !FEmbeddedManager || FEmbeddedManager->GetOptionId() == 0) return nullptr;
  for (int i = 0; i < saved->Count(); ++i) {
    TJsonValue* entry = saved->GetItem(i);
    // For option 12, saved entries with ids 7, 12 and 12 yield an array with the second entry
    // alone.
    if (MemberInteger(entry, "id_sys_option") != FEmbeddedManager->GetOptionId()) continue;
    return GridsArray({entry});
  }
  return nullptr;
}

void TOptionComponentEdit::StoreSettings(TJsonValue* saved, const QString&, qint64 id) {
  if (!FEmbeddedManager || FEmbeddedManager->GetSettings() || !FEmbeddedManager->IsMainManager())
    return;
  std::unique_ptr<TJsonValue> defaultEntry = ParseJson(DefaultGridEntry(FEmbeddedManager));
  std::unique_ptr<TJsonValue> defaultGrids = GridsArray({defaultEntry.get()});
  // The comparison is by JSON text. An empty saved array differs from the default entry and is
  // therefore taken.
  const bool takesSaved = saved && saved->GetJson() != defaultGrids->GetJson();
  // The result has the form {"id_sys_edit_form": id, "grids": [...]}, and FSettings keeps
  // ownership while the manager borrows it.
  FSettings = PMake<TJsonValue>();
  FSettings->SetKey(QStringLiteral("edit"));
  FSettings->GetOrAddChild(QStringLiteral("id_sys_edit_form"))->SetInt64(id);
  FSettings->AddChild(takesSaved ? GridsArray(Items(saved)).release() : defaultGrids.release());
  FEmbeddedManager->SetSettings(FSettings.get());
  // The default entry describes the grid as it already stands, so a rebuild is needed just for
  // saved columns.
  if (takesSaved) FEmbeddedManager->RebuildGridPanel();
}

void TTableComponentEdit::CreateEmbeddedManager() {
  // Differs from the base in accepting table data alone and in passing the owner manager on even
  // when it is null.
  if (MainControl() || !ParentWidget() || !GetDefinition() ||
      !dynamic_cast<TTableData*>(GetValue()))
    return;
  FEmbeddedManager = FindValueManager();
  if (!FEmbeddedManager) return;
  SetUpManager(true);
  EmbedPanel();
  if (DisplayMode() != 0)
    if (IPlaceable* placeable = GetPlaceable())
      placeable->SetBounds(0, 0, ParentWidget()->width(), ParentWidget()->height());
}

void TTableComponentEdit::SetValue(TDataDstAbs* value) {
  // The base keeps the panel when the same value is set again; detaching here first makes its
  // CreateEmbeddedManager call build a new one in that case too.
  if (DisplayMode() != 0 && FEmbeddedManager) DetachPanel();
  TOptionComponentEdit::SetValue(value);
}
