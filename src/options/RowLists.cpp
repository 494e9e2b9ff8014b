/*
 * Shows rows as a vertical stack of edit forms and writes them back through the manager's model.
 * TRowListDst gives each row a panel and a TOneRowEdit, which fills its own buffer, builds a
 * layout over it and later saves that buffer as an insert or an update. The order matters: panel
 * and manager are set first, then the buffer is filled, then the layout is built, and only then is
 * its height known for stacking. SaveAll runs the forms in order, while Arrange places them again
 * after each added form and each resize.
 */
#include "options/RowLists.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QScrollBar>

#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "editing/MasterDetail.h"
#include "forms/LayoutEdit.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "serverlink/Answers.h"
#include "ui/Separator.h"

namespace {

// Pixels left below each form, the last one included. GetContentHeight and Arrange both add it, so
// their totals agree: forms of 40 and 60 give 45 + 65 = 110.
constexpr int kRowGap = 5;

}  // namespace

// --- TOneRowEdit
// ----------------------------------------------------------------------------------

TOneRowEdit::TOneRowEdit() = default;

TOneRowEdit::~TOneRowEdit() {
  FLayout.reset();
  FBuffer.reset();
}

// The height is 0 until BuildLayout has run.
int TOneRowEdit::GetLayoutHeight() const { return FLayout ? FLayout->RequiredHeight : 0; }

// Starts from a fresh buffer each time, so values typed into the former one are dropped.
// BuildLayout must come after it, because the layout is handed a pointer to this buffer.
void TOneRowEdit::CreateEditBuffer() {
  FBuffer = PMake<TDataEditManager>();
  if (!Manager) return;
  // A sub-table's fields belong to its table domain, an option's to the option.
  FBuffer->OwnershipMode = Manager->IsTableDomain() ? 2 : 1;
  FBuffer->OptionId = Manager->OptionId();
  TDataBaseModelDst* model = Manager->GetModel();
  TTableDst* table = model ? model->GetTable() : nullptr;
  // The table's own option takes precedence; the manager's definition serves only when the model,
  // the table or its option is absent.
  FBuffer->SetSysOption(table && table->GetSysOption() ? table->GetSysOption()
                                                       : Manager->GetOptionDefinition());
  FBuffer->SetOptionManager(Manager);
  FBuffer->Definitions = Manager->GetFieldDefinitions();
}

void TOneRowEdit::NewRow() {
  CreateEditBuffer();
  FRow = nullptr;
  if (Manager && Manager->IsReadOnly()) {
    FBuffer->ReadOnly = true;
    return;
  }
  FBuffer->NewRow = true;
  FBuffer->InitValues(true, false);
  FBuffer->ApplyDefaults();
  FNewRow = true;
}

// Without a row the buffer stays unfilled. Otherwise the row pointer is kept for Save, which
// passes it to the model as the row to update, so the row must outlive this form or the next load.
void TOneRowEdit::LoadRow(TTableRowDstAbs* row) {
  CreateEditBuffer();
  FBuffer->ReadOnly = Manager && Manager->IsReadOnly();
  FNewRow = false;
  if (!row) return;
  FRow = row;
  FBuffer->ActRow = row;
  FBuffer->SetRowId(row->GetRowId());
  FBuffer->LoadEditMap(TDataBaseModelDst::CreateEditMap(row), false);
  FBuffer->InitValues(false, false);
  // Empty values take their defaults, and from now on the form's changes are handled.
  if (!FBuffer->ReadOnly) FBuffer->ApplyDefaults();
}

void TOneRowEdit::BuildLayout() {
  if (!FBuffer) CreateEditBuffer();
  const qint64 formId = Manager ? Manager->GetEditFormId() : 0;
  if (formId != 0) {
    TDataBaseDst* descriptor = TDataBaseDst::Instance();
    TTableRowDstAbs* form = descriptor ? descriptor->GetSysFormEdit(formId) : nullptr;
    // A missing form definition is only reported; the layout is still built below. Manager cannot
    // be null here, since a form id other than 0 came from it.
    if (!form)
      ShowInfo(QStringLiteral("Nie można stworzyć formy edycyjnej - brak definicji formy "
                              "edycyjnej o ID = ") +
               QString::number(formId) + QStringLiteral(", dla opcji ") + Manager->GetCaption());
    else
      FBuffer->SetEditForm(form);
  }
  FBuffer->ProcessChangeQueue();
  FLayout = std::make_unique<TLayoutEdit>(Manager);
  FLayout->HostPanel = FPanel.data();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QSize size = screen ? screen->size() : QSize(1600, 1000);
  // Leaves 150 pixels of the screen free each way: 1920 x 1080 gives 1770 x 930. Without a screen
  // the assumed size gives 1450 x 850.
  FLayout->SetAvailableSize(size.width() - 150, size.height() - 150);
  FLayout->SetDataEditManager(FBuffer.get());
  FLayout->SetEditFormId(formId);
  FLayout->Build();
  // RequiredHeight is read after Build, and the panel takes it as a fixed height.
  if (FPanel) FPanel->setFixedHeight(FLayout->RequiredHeight);
}

bool TOneRowEdit::Save() {
  TDataBaseModelDst* model = Manager ? Manager->GetModel() : nullptr;
  if (!model || !FBuffer) return false;
  TDataEditMap* map = FBuffer->GetValues();
  // The master's values go into the map before the write, so that they are part of what is
  // inserted or updated.
  model->MasterRelations().ApplyMasterValues(map, {});
  // A form without a stored row inserts even when it is not flagged as new, as there is nothing to
  // update.
  const bool inserting = FNewRow || !FRow;
  std::unique_ptr<TDBAnswer> answer =
      inserting ? model->InsertEditedRow(map, false) : model->UpdateEditedRow(map, FRow);
  if (answer && !answer->success) {
    // A failed insert stays a new row: the next save inserts it again.
    answer->ReportFailure();
    return false;
  }
  if (inserting) {
    // The row edit keeps the inserted row, so that the next save updates it.
    if (TTableRowDstAbs* made = model->GetActRow()) FRow = made;
    FBuffer->NewRow = false;
  }
  FNewRow = false;
  return true;
}

// --- TRowListOptionComponent
// ----------------------------------------------------------------------

void TRowListOptionComponent::SetActive(bool active) { FList->SetListActive(active); }

bool TRowListOptionComponent::IsActive() { return FList->IsListActive(); }

void TRowListOptionComponent::SetFocus() { FList->setFocus(); }

QWidget* TRowListOptionComponent::GetControl() { return FList; }

// --- TRowListDst
// ----------------------------------------------------------------------------------

TRowListDst::TRowListDst(TPComponent* owner) : TPScrollBox(owner) {
  setFrameShape(QFrame::NoFrame);
  setAutoFillBackground(false);
  // The content widget does not follow the viewport by itself; Arrange sets its size. Its width
  // equals the viewport's, so no horizontal bar is needed.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  FContent = new QWidget;
  FContent->setAutoFillBackground(false);
  setWidget(FContent);
  viewport()->setAutoFillBackground(false);
}

TRowListDst::~TRowListDst() { FRowEdits.Clear(); }

// Made on the first call and owned by the list, so the pointer is valid only as long as the list
// lives.
IOptionComponent* TRowListDst::GetOptionComponent() {
  if (!FOptionComponent) FOptionComponent = std::make_unique<TRowListOptionComponent>(this);
  return FOptionComponent.get();
}

// Forms are appended to those already there; nothing is cleared first. Null grid data counts as
// zero lines and so gives one new-row form.
void TRowListDst::LoadRows(TRowListDst* list, TGridDataAbs* gridData, TOptionManager* manager) {
  if (!list) return;
  const int count = gridData ? gridData->GetRowCount() : 0;
  for (int i = 0; i < count; ++i)
    if (IGridRow* gridRow = gridData->GetRow(i)) AddRowEdit(list, gridRow->GetRow(), manager);
  if (count == 0) AddRowEdit(list, nullptr, manager);
}

TOneRowEdit* TRowListDst::AddRowEdit(TRowListDst* list, TTableRowDstAbs* row,
                                     TOptionManager* manager) {
  return list ? list->AddRowEdit(PMake<TOneRowEdit>(), row, manager) : nullptr;
}

TOneRowEdit* TRowListDst::AddRowEdit(std::unique_ptr<TOneRowEdit> edit, TTableRowDstAbs* row,
                                     TOptionManager* manager) {
  if (!edit) return nullptr;
  // A separator is added only before a second or later form, so three forms have two, and
  // separator i - 1 lies above form i.
  if (FRowEdits.Count() > 0) {
    auto* separator = new TSeparatorDst(nullptr);
    separator->setParent(FContent);
    separator->FirstColor = 0xC8C8C8;
    separator->SecondColor = 0xF4F4F4;
    separator->Horizontal = true;
    separator->LineWidth = 2;
    separator->setFixedHeight(2);
    separator->show();
    FSeparators.append(separator);
  }
  auto* panel = new TPPanel(nullptr);
  panel->setParent(FContent);
  panel->show();
  TOneRowEdit* added = edit.get();
  // Panel and manager must be set before the calls below: loading asks the manager for its
  // definitions, and BuildLayout uses both.
  added->FPanel = panel;
  added->Manager = manager;
  // The list takes ownership here; the raw pointer taken above stays usable for the rest of the
  // method.
  FRowEdits.Add(edit.release());
  if (row)
    added->LoadRow(row);
  else
    added->NewRow();
  added->BuildLayout();
  Arrange();
  return added;
}

int TRowListDst::GetContentHeight() const {
  int height = 0;
  for (int i = 0; i < FRowEdits.Count(); ++i)
    height += FRowEdits.Items(i)->GetLayoutHeight() + kRowGap;
  return height;
}

// Forms saved before a failing one stay written; nothing here takes them back.
bool TRowListDst::SaveAll() {
  for (int i = 0; i < FRowEdits.Count(); ++i)
    if (!FRowEdits.Items(i)->Save()) return false;
  return true;
}

// Changes only the buffers, so SaveAll must follow for the text to be stored. Forms without the
// field are passed over.
void TRowListDst::SetValueInAllRows(const QString& fieldName, const QString& text) {
  for (int i = 0; i < FRowEdits.Count(); ++i) {
    TDataEditManager* buffer = FRowEdits.Items(i)->GetBuffer();
    if (TDataDstAbs* value = buffer ? buffer->GetValueByName(fieldName) : nullptr)
      value->SetText(text);
  }
}

// Fields are matched by key; those the buffer lacks are skipped, and buffer fields the row lacks
// are not touched here.
void TRowListDst::ApplyRowToEdit(TOneRowEdit* edit, TTableRowDstAbs* row, const QString& text) {
  TDataEditManager* buffer = edit ? edit->GetBuffer() : nullptr;
  if (!buffer || !row) return;
  for (int i = 0; i < row->Count(); ++i) {
    auto* source = dynamic_cast<TDataDstAbs*>(row->GetItem(i));
    if (!source) continue;
    if (TDataDstAbs* target = buffer->GetValueByName(source->GetKey()))
      TDataDstAbs::ApplyScriptChange(target, source, text);
  }
}

TOneRowEdit* TRowListDst::GetRowEdit(int index) const {
  return index >= 0 && index < FRowEdits.Count() ? FRowEdits.Items(index) : nullptr;
}

void TRowListDst::resizeEvent(QResizeEvent* event) {
  TPScrollBox::resizeEvent(event);
  Arrange();
}

void TRowListDst::Arrange() {
  const int width = viewport()->width();
  int top = 0;
  for (int i = 0; i < FRowEdits.Count(); ++i) {
    TOneRowEdit* edit = FRowEdits.Items(i);
    const int height = edit->GetLayoutHeight();
    if (QWidget* panel = edit->GetPanel()) panel->setGeometry(0, top, width, height);
    if (TLayoutEdit* layout = edit->GetLayout()) layout->Resize(width, height);
    // Centres the 2-pixel line in the gap. After a first form of 40, top is 45 and the line starts
    // at 45 - 1 - 2 = 42, leaving 2 pixels above it and 1 below.
    if (i > 0 && i - 1 < FSeparators.size() && FSeparators[i - 1])
      FSeparators[i - 1]->setGeometry(0, top - 1 - kRowGap / 2, width, 2);
    top += height + kRowGap;
  }
  // The top now includes the gap after the last form; a content taller than the viewport is
  // scrolled vertically.
  FContent->resize(width, top);
}
