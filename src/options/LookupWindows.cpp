#include "options/LookupWindows.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/ModelSelection.h"
#include "foundation/GlobalState.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libString.h"
#include "options/Browse.h"
#include "options/OptionManager.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

// The constant items' field that names their list.
const char* const ConstListField = "id_sys_const_list";

TGridDataAbs* GridDataOf(TOptionManager* manager) {
  return manager && manager->GetModel() ? manager->GetModel()->GetGridData() : nullptr;
}

// Whether a component row of the list, or of the rows nested in it, is of layout kind 6.
bool HoldsOptionAlike(TJsonValue* rows, int depth = 0) {
  if (!rows || depth > 32) return false;
  for (int i = 0; i < rows->Count(); ++i) {
    TJsonValue* row = rows->GetItem(i);
    if (!row) continue;
    if (TJsonValue* kind = row->FindChild(QStringLiteral("id_sys_const_list-window_component")))
      if (GetWindowComponentType(kind->GetString()) == TWindowComponentKind::wcOptionAlike)
        return true;
    for (const char* nested : {"components", "tabsheets"})
      if (HoldsOptionAlike(row->FindChild(QLatin1String(nested)), depth + 1)) return true;
  }
  return false;
}

// While a field's drop-down shows, the field's Escape closes it, Up and Down move its current
// row and Enter chooses that row; the field keeps every other key (and these keys once the
// drop-down is gone).
class TDropDownKeys : public QObject {
public:
  explicit TDropDownKeys(TBasicBrowseForm* form) : FForm(form) {}

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The Escape that closes the open list is the list's: the window around the field asks for
    // it first and would close as well.
    if (event->type() == QEvent::ShortcutOverride && FForm && FForm->isVisible() &&
        FForm->LookupMode == 1 && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
      event->accept();
      return true;
    }
    const bool press = event->type() == QEvent::KeyPress;
    if ((!press && event->type() != QEvent::KeyRelease) || !FForm || !FForm->isVisible() ||
        FForm->LookupMode != 1)
      return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier)
      return QObject::eventFilter(watched, event);
    switch (key->key()) {
      case Qt::Key_Escape:
        if (press) FForm->hide();
        return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (press) MoveRow(key->key() == Qt::Key_Up ? VK_UP : VK_DOWN);
        return true;
      case Qt::Key_Return:
      case Qt::Key_Enter:
        // The release of the Enter that chose a row must not open the field's choice window.
        if (press)
          GuardEventHandler([this, watched] {
            auto* field = qobject_cast<QLineEdit*>(watched);
            if (!field || !FForm->ShowUnmatchedSearch(field->text())) FForm->ChooseActRow();
          });
        return true;
      default:
        return QObject::eventFilter(watched, event);
    }
  }

private:
  void MoveRow(Word key) {
    TOptionManager* manager = FForm->Manager();
    TGridDst* grid = manager ? manager->GetGrid() : nullptr;
    if (!grid || !grid->MainGrid()) return;
    FForm->ForgetUnmatchedSearch();
    GuardEventHandler([&] { grid->MainGrid()->KeyDown(key, 0); });
  }

  QPointer<TBasicBrowseForm> FForm;
};

std::unique_ptr<TSysActionDst> ActionRowFromJson(const QString& json) {
  auto row = PMake<TSysActionDst>();
  row->SetKind(TJsonKind::jkObject);
  TJsonParser::Parse(json, row.get());
  return row;
}

}  // namespace

// --- the window ----------------------------------------------------------------------------------

TBrowseLookupWindow::TBrowseLookupWindow(std::unique_ptr<TBasicBrowseForm> form, QWidget* panel)
    : FForm(std::move(form)), FPanel(panel) {
  if (!FForm) return;
  if (IsDropDown()) {
    // Neither a grabbing popup nor a window that takes the activation: the field under it keeps
    // the focus and the keys typed into it, and does not see itself left.
    const bool visible = FForm->isVisible();
    FForm->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus);
    FForm->setAttribute(Qt::WA_ShowWithoutActivating, true);
    // The field's window, modal as a rule, blocks every window that is not its own: a click on
    // the list would raise that window over it instead of reaching the list.
    if (QWidget* owner = panel ? panel->window() : nullptr) {
      owner->winId();
      FForm->winId();
      if (QWindow* list = FForm->windowHandle()) list->setTransientParent(owner->windowHandle());
    }
    if (visible) FForm->show();
  }
  FForm->OnRowChosen = [this](TTableRowDstAbs* row) { RowChosen(row); };
}

TBrowseLookupWindow::~TBrowseLookupWindow() {
  ReleaseFieldKeys();
  if (FForm) FForm->OnRowChosen = nullptr;
}

void TBrowseLookupWindow::ReleaseFieldKeys() {
  if (FKeysField && FFieldKeys) FKeysField->removeEventFilter(FFieldKeys.get());
  FFieldKeys.reset();
  FKeysField = nullptr;
}

bool TBrowseLookupWindow::IsDropDown() const {
  return FForm && (FForm->LookupMode == 1 || FForm->LookupMode == 2);
}

TOptionManager* TBrowseLookupWindow::Manager() const { return FForm ? FForm->Manager() : nullptr; }

TSelectEditDst* TBrowseLookupWindow::Target() const {
  if (!FPanel) return nullptr;
  if (FAnchor.left() >= 0) {
    const QPoint local = FPanel->mapFromGlobal(FAnchor.center());
    if (QWidget* under = FPanel->childAt(local))
      if (auto* lookup = dynamic_cast<TSelectEditDst*>(TEditComponentAbs::OfControl(under)))
        return lookup;
  }
  // A field not laid out yet is still the one with the focus.
  QWidget* focus = QApplication::focusWidget();
  if (focus && FPanel->isAncestorOf(focus))
    return dynamic_cast<TSelectEditDst*>(TEditComponentAbs::OfControl(focus));
  return nullptr;
}

void TBrowseLookupWindow::SetAnchorRect(const QRect& screenRect) {
  FAnchor = screenRect;
  if (!FForm) return;
  FForm->Anchor = screenRect;
  // A drop-down is as wide as its field at least, not as the field's whole form.
  if (IsDropDown())
    if (TSelectEditDst* target = Target())
      FForm->LookupTarget = target->Decorator() ? static_cast<QObject*>(target->Decorator())
                                                : static_cast<QObject*>(target->Edit());
}

void TBrowseLookupWindow::SetHideSelectionColumn(bool hide) {
  if (FForm) FForm->HideSelectionColumn = hide;
}

void TBrowseLookupWindow::SetAutoChoose(bool autoChoose) {
  if (FForm) FForm->AutoChoose = autoChoose;
}

void TBrowseLookupWindow::SetSearchText(const QString& text) {
  TOptionManager* manager = Manager();
  if (!manager || manager->GetSearchText() == text) return;
  // A search from a lookup filters at once, without the browse's quiet-moment delay.
  const bool lookup = manager->IsLookupBrowse();
  manager->SetLookupBrowse(true);
  struct TRestore {
    TOptionManager* manager;
    bool lookup;
    ~TRestore() { manager->SetLookupBrowse(lookup); }
  } restore{manager, lookup};
  manager->SetSearchText(text);
}

void TBrowseLookupWindow::MoveToRowId(qint64 id) {
  TOptionManager* manager = Manager();
  TDataBaseModelDst* model = manager ? manager->GetModel() : nullptr;
  if (!model) return;
  if (IGridRow* gridRow = model->FindGridRow(id)) model->SetActGridRow(gridRow);
}

void TBrowseLookupWindow::SetOrdinaryForm() {
  if (FForm) FForm->setWindowFlag(Qt::WindowStaysOnTopHint, false);
}

TTableRowDstAbs* TBrowseLookupWindow::ChooseRow() {
  if (!FForm) return nullptr;
  TTableRowDstAbs* row = FForm->ChooseRow();
  if (IsDropDown()) RefocusField();
  return row;
}

TTableRowDstAbs* TBrowseLookupWindow::ChooseRowAuto() {
  if (!FForm) return nullptr;
  if (IsDropDown() && FForm->AutoChoose) {
    // The field is being left: its one match is taken, and neither the list nor the focus
    // stays behind for the field the user left.
    Hide();
    FForm->ForgetUnmatchedSearch();
    TGridDataAbs* data = GridDataOf(Manager());
    IGridRow* only = data && data->GetRowCount() == 1 ? data->GetRow(0) : nullptr;
    return only ? only->GetRow() : nullptr;
  }
  TTableRowDstAbs* row = FForm->ChooseRowOrSingle();
  if (IsDropDown()) RefocusField();
  return row;
}

bool TBrowseLookupWindow::ChooseRows(const QList<TTableRowDstAbs*>& marked,
                                     QList<TTableRowDstAbs*>& chosen) {
  chosen.clear();
  TOptionManager* manager = Manager();
  TDataBaseModelDst* model = manager ? manager->GetModel() : nullptr;
  if (!FForm || !model) return false;
  if (!marked.isEmpty()) {
    model->Selection().ClearSelection();
    QList<IGridRow*> found;
    for (TTableRowDstAbs* row : marked)
      if (IGridRow* gridRow = row ? model->FindGridRow(row->GetRowId()) : nullptr)
        found.append(gridRow);
    if (found.size() >= 2) model->Selection().SelectRows(found);
    if (!found.isEmpty()) model->SetActGridRow(found.first());
  }
  if (FForm->ShowBrowse() != TModalResult::Ok) return false;
  if (model->Selection().HasSelection()) {
    if (TGridRowList* rows = model->Selection().GetSelectedRows())
      for (IGridRow* gridRow : rows->Rows())
        if (gridRow && gridRow->GetRow()) chosen.append(gridRow->GetRow());
  } else if (TTableRowDstAbs* current = model->GetActRow()) {
    chosen.append(current);
  }
  return true;
}

void TBrowseLookupWindow::Hide() {
  if (FForm && FForm->isVisible()) FForm->hide();
}

bool TBrowseLookupWindow::IsShown() { return FForm && FForm->isVisible(); }

TSysActionDst* TBrowseLookupWindow::GetSysAction() {
  return FForm ? FForm->GetSysAction() : nullptr;
}

TTableRowDstAbs* TBrowseLookupWindow::FindRow(qint64 id) {
  TGridDataAbs* data = GridDataOf(Manager());
  return data ? data->FindRowById(id) : nullptr;
}

TTableRowDstAbs* TBrowseLookupWindow::FirstRow() {
  TGridDataAbs* data = GridDataOf(Manager());
  IGridRow* first = data && data->GetRowCount() > 0 ? data->GetRow(0) : nullptr;
  return first ? first->GetRow() : nullptr;
}

void TBrowseLookupWindow::Reload() {
  if (TOptionManager* manager = Manager()) manager->Refresh();
  // A reload reads every constant again: the window keeps showing its list only.
  if (FConstListId != 0) FilterConstList(FConstListId, QString());
}

void TBrowseLookupWindow::FilterConstList(qint64 listId, const QString& caption) {
  FConstListId = listId;
  TOptionManager* manager = Manager();
  if (manager && manager->GetModel() && listId != 0)
    manager->GetModel()->ApplySystemFilter(QLatin1String(ConstListField), listId);
  if (!FForm || caption.isEmpty()) return;
  FForm->setWindowTitle(caption);
  if (TBrowsePanelDst* panel = FForm->BrowsePanel()) panel->SetTitle(caption);
}

void TBrowseLookupWindow::RowChosen(TTableRowDstAbs* row) {
  if (!IsDropDown() || FForm->LookupMode != 1) return;
  TSelectEditDst* target = Target();
  if (!target) return;
  target->TakeChosenRow(row);
  // In this company a choice moves on as a Tab would; a field of several rows stays.
  if (!IsDatabase1011515() || dynamic_cast<TRowListEdit*>(target)) return;
  QWidget* focus = QApplication::focusWidget();
  if (!focus) return;
  QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
  QCoreApplication::postEvent(focus,
                              new QKeyEvent(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier));
}

void TBrowseLookupWindow::RefocusField() {
  TSelectEditDst* target = Target();
  QWidget* edit = target ? target->Edit() : nullptr;
  if (!edit || !edit->isVisible()) return;
  if (!edit->isActiveWindow()) edit->activateWindow();
  if (!edit->hasFocus()) edit->setFocus(Qt::OtherFocusReason);
  if (FKeysField == edit) return;
  ReleaseFieldKeys();
  FFieldKeys = std::make_unique<TDropDownKeys>(FForm.get());
  FKeysField = edit;
  edit->installEventFilter(FFieldKeys.get());
}

// --- the actions ---------------------------------------------------------------------------------

TBrowseLookupAction::TBrowseLookupAction(TSysActionDst* row,
                                         std::unique_ptr<TSysActionDst> ownedRow, TPObject* context)
    : FOwnedRow(std::move(ownedRow)), FAction(PMake<TBrowseAction>()) {
  FAction->SetSysAction(FOwnedRow ? FOwnedRow.get() : row);
  FAction->ContextReference = context;
}

TBrowseLookupAction::~TBrowseLookupAction() {
  // The action goes before the row it runs.
  FAction.reset();
  FOwnedRow.reset();
}

std::unique_ptr<ILookupWindow> TBrowseLookupAction::CreateLookupForm(int choiceMode,
                                                                     QWidget* panel) {
  const quint8 mode = static_cast<quint8>(choiceMode);
  std::unique_ptr<TBasicBrowseForm> form =
      FAction->CreateLookupForm(mode, mode == 1 || mode == 2 ? panel : nullptr, true);
  if (!form) return nullptr;
  return std::make_unique<TBrowseLookupWindow>(std::move(form), panel);
}

bool TBrowseLookupAction::HasRight() { return FAction->HasRight(); }

bool TBrowseLookupAction::HasSpecialLayout() {
  TSysActionDst* row = FAction->GetSysAction();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!row || !descriptor) return false;
  const qint64 browseId = row->GetBrowseId();
  auto* browse =
      browseId > 0 ? dynamic_cast<TSysBrowseDst*>(descriptor->GetSysBrowse(browseId)) : nullptr;
  return browse && HoldsOptionAlike(browse->GetComponents());
}

std::unique_ptr<TSysActionDst> MakeOptionBrowseActionRow(qint64 optionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(optionId) : nullptr;
  if (!option) return nullptr;
  return ActionRowFromJson(QStringLiteral("{\"id_sys_option\":") + QString::number(optionId) +
                           QStringLiteral(",\"id_sys_const_item-action_type\":\"22\",\"name\":") +
                           QuoteJsonString(option->GetTitle()) + u'}');
}

namespace {

// A drop-down's copy of a lookup's action row: what the lookup takes from the action, and no
// browse of its own.
std::unique_ptr<TSysActionDst> DropDownActionRow(TSysActionDst* row) {
  if (!row) return nullptr;
  auto copy = PMake<TSysActionDst>();
  copy->SetKind(TJsonKind::jkObject);
  // Marked as the client's own before any member is read: its browse stays the one it names
  // (none), not its option's.
  copy->SetClientBuilt(true);
  QString members;
  for (const char* key : {"name", "id_sys_const_item-action_type", "id_sys_option", "id_edit_form",
                          "id_sys_view", "result_fieldname"})
    if (TJsonValue* member = row->FindChild(QLatin1String(key)))
      TJsonValue::AppendCommaItem(members, member->GetPairJson());
  TJsonParser::Parse(u'{' + members + u'}', copy.get());
  return copy;
}

}  // namespace

std::unique_ptr<ILookupAction> TBrowseLookupActions::CreateAction(TSysActionDst* row, bool dropDown,
                                                                  TPObject* context) {
  if (!row) return nullptr;
  if (dropDown) {
    std::unique_ptr<TSysActionDst> copy = DropDownActionRow(row);
    TSysActionDst* kept = copy.get();
    return std::make_unique<TBrowseLookupAction>(kept, std::move(copy), context);
  }
  return std::make_unique<TBrowseLookupAction>(row, nullptr, context);
}

std::unique_ptr<ILookupAction> TBrowseLookupActions::CreateOptionBrowseAction(qint64 optionId,
                                                                              bool dropDown,
                                                                              TPObject* context) {
  std::unique_ptr<TSysActionDst> row = MakeOptionBrowseActionRow(optionId);
  if (!row) return nullptr;
  if (dropDown) row->SetClientBuilt(true);
  TSysActionDst* kept = row.get();
  return std::make_unique<TBrowseLookupAction>(kept, std::move(row), context);
}

std::unique_ptr<ILookupAction> TBrowseLookupActions::CreateConstListAction(bool editable,
                                                                           TPObject* context) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  const qint64 id =
      editable ? TSysActionDstTable::GetAction100Id() : TSysActionDstTable::GetConstListActionId();
  TSysActionDst* row = descriptor ? descriptor->GetSysAction(id) : nullptr;
  return CreateAction(row, false, context);
}

// --- the edit buffer's choose windows ------------------------------------------------------------

bool TBrowseChooseWindows::ChooseRow(qint64 actionId, qint64 constListId, qint64& rowId) {
  rowId = 0;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysActionDst* row = descriptor ? descriptor->GetSysAction(actionId) : nullptr;
  if (!row) return false;
  TBrowseLookupAction action(row, nullptr, nullptr);
  std::unique_ptr<ILookupWindow> window = action.CreateLookupForm(0, nullptr);
  if (!window) return false;
  if (constListId != 0) window->FilterConstList(constListId, QString());
  TTableRowDstAbs* chosen = window->ChooseRow();
  if (!chosen) return false;
  rowId = chosen->GetRowId();
  return true;
}

qint64 TBrowseChooseWindows::ConstItemActionId() {
  return TSysActionDstTable::GetConstListActionId();
}
