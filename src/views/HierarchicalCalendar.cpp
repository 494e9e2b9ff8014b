/*
 * Joins a grid of resources and a calendar side by side in a splitter and keeps them on one
 * hierarchical model. The resource grid owns the wiring point: its model is given to the calendar,
 * and its listeners hear of the calendar's view and active cell changes. The setters pass models,
 * key field and resource id on to that shared model, and RefreshViews then rebuilds the grid
 * before refreshing the calendar. A separate adapter places the panel in a window and owns it.
 */
#include "views/HierarchicalCalendar.h"

#include <QtWidgets/QHBoxLayout>
#include <algorithm>

#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/TableDst.h"
#include "drawing/Colors.h"
#include "editing/DataModel.h"
#include "ui/UITheme.h"
#include "views/CalendarGrid.h"
#include "views/HierarchicalGrid.h"

namespace {

// The resources' grid starts this wide; the splitter moves it.
constexpr int kResourceGridWidth = 300;

}  // namespace

// The guarded pointer is null if the panel was already destroyed, for instance by its parent
// widget, and deleting null does nothing.
THierarchicalSchedulerPlaceable::~THierarchicalSchedulerPlaceable() { delete FPanel.data(); }

void THierarchicalSchedulerPlaceable::SetParent(QWidget* parent) {
  if (!FPanel) return;
  FPanel->setParent(parent);
  // Qt hides a widget when its parent is set, so it has to be shown again. With a null parent it
  // stays hidden instead of becoming a window of its own.
  if (parent) FPanel->show();
}

void THierarchicalSchedulerPlaceable::SetBounds(int left, int top, int width, int height) {
  if (FPanel) FPanel->setGeometry(left, top, width, height);
}

bool THierarchicalSchedulerPlaceable::CanFocus() {
  // isVisible() also needs the ancestors to be shown, so a panel in a hidden window cannot take
  // the focus.
  return FPanel && FPanel->isEnabled() && FPanel->isVisible();
}

THierarchicalSchedulerDst::THierarchicalSchedulerDst(TPComponent* owner) : TPPanel(owner) {
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, ColorToQColor(TUIThemeFactory::GetTheme()->GetRowColor()));
  setPalette(look);
  setFrameShape(QFrame::NoFrame);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FSplitter = PNew<TPSplitter>(nullptr);
  FSplitter->setParent(this);
  FSplitter->setChildrenCollapsible(false);
  FSplitter->setHandleWidth(1);
  layout->addWidget(FSplitter);
  FResourceGrid = PNew<TDrawHierarchicalGridDst>(nullptr);
  FCalendar = PNew<TSchedulerDst>(nullptr);
  FSplitter->addWidget(FResourceGrid);
  FSplitter->addWidget(FCalendar);
  // Extra width goes to the calendar when the panel grows; the resource grid keeps its own.
  FSplitter->setStretchFactor(0, 0);
  FSplitter->setStretchFactor(1, 1);
  FSplitter->setSizes({kResourceGridWidth, 1000});
  // Needs both widgets: the calendar works on the resource grid's model, so the grid must outlive
  // it.
  FCalendar->SetHierarchicalModel(FResourceGrid->Model());
  FCalendar->AddViewChangedListener(FResourceGrid->GetViewChangedListener());
  FCalendar->AddActCellChangedListener(FResourceGrid->GetActCellChangedListener());
  // Only the calendar gets a vertical scroll bar; the resource grid scrolls sideways alone.
  FResourceGrid->SetScrollBars(TScrollStyle::ssHorizontal);
  FCalendar->SetScrollBars(TScrollStyle::ssBoth);
  FResourceGrid->SetScheduler(FCalendar);
  FCalendar->SetResourceGrid(FResourceGrid);
  setFocusProxy(FResourceGrid);
}

THierarchicalSchedulerDst::~THierarchicalSchedulerDst() {
  // The calendar listens to the resource grid's model: it goes first.
  FResourceGrid->SetScheduler(nullptr);
  // Deleting a child also takes it out of the splitter, so the splitter does not free it a second
  // time.
  delete FCalendar;
  FCalendar = nullptr;
}

// Appends to the list without emptying it, so the setters below clear it first. A null model, or
// one without a table or fields, adds nothing.
void THierarchicalSchedulerDst::CollectShownFields(TDataBaseModelDst* model,
                                                   TRelatedRowList& list) {
  TTableDst* table = model ? model->GetTable() : nullptr;
  TRelatedRowList* fields = table ? table->GetFields() : nullptr;
  if (!fields) return;
  for (int i = 0; i < fields->Count(); ++i) {
    TFieldDstAbs* field = fields->GetField(i);
    if (!field || !field->GetFieldDefinition() || !field->GetFieldDefinition()->Ident) continue;
    if (field->IsVisible()) list.Add(field);
  }
}

void THierarchicalSchedulerDst::SetTaskManager(ICalendarTaskManager* manager) {
  FCalendar->SetTaskManager(manager);
}

// With a null model the column list ends up empty, since it is cleared before the collecting.
void THierarchicalSchedulerDst::SetResourceManager(TDataBaseModelDst* model) {
  FResourceModel = model;
  FResourceGrid->Model()->SetDetailModel(model);
  FResourceGrid->DetailColumnFields()->Clear();
  CollectShownFields(model, *FResourceGrid->DetailColumnFields());
}

void THierarchicalSchedulerDst::SetResourceMasterManager(TDataBaseModelDst* model) {
  FResourceMasterModel = model;
  FResourceGrid->Model()->SetMasterModel(model);
  FResourceGrid->MasterCaptionFields()->Clear();
  CollectShownFields(model, *FResourceGrid->MasterCaptionFields());
}

void THierarchicalSchedulerDst::SetResourceId(qint64 id) {
  FResourceGrid->Model()->SetResourceDefinitionId(id);
}

void THierarchicalSchedulerDst::SetKeyField(TFieldDstAbs* field) {
  FResourceGrid->Model()->SetKeyField(field);
}

TFieldDstAbs* THierarchicalSchedulerDst::GetKeyField() const {
  return FResourceGrid->Model()->GetKeyField();
}

// To be called after the setters for their changes to show: they do not rebuild the grid
// themselves.
void THierarchicalSchedulerDst::RefreshViews() {
  FResourceGrid->ReloadModel();
  FResourceGrid->RebuildModel();
  // The resources' columns share the grid's first width.
  const int columns = std::max(FResourceGrid->ColCount() - FResourceGrid->FixedCols(), 1);
  // Shares 300 pixels, less one per column, with 64 as the least: two columns get 149 each, while
  // five would get 59 and so get 64, together wider than the start width. The count is at least 1,
  // so the division holds with no columns.
  for (int col = FResourceGrid->FixedCols(); col < FResourceGrid->ColCount(); ++col)
    FResourceGrid->SetColWidths(col, std::max(kResourceGridWidth / columns - 1, 64));
  // After the grid, because the calendar reads the model rebuilt above.
  FCalendar->Refresh();
}

// Destroying the returned adapter deletes this panel. Should several adapters be made, the first
// one destroyed takes the panel along and the others' guarded pointers become null.
std::unique_ptr<THierarchicalSchedulerPlaceable> THierarchicalSchedulerDst::GetPlaceable() {
  return std::make_unique<THierarchicalSchedulerPlaceable>(this);
}

void THierarchicalSchedulerDst::SetFocus() { FResourceGrid->setFocus(); }

// Passes on focus that reaches the panel itself, so that the keyboard works in the resource grid.
void THierarchicalSchedulerDst::focusInEvent(QFocusEvent* event) {
  TPPanel::focusInEvent(event);
  FResourceGrid->setFocus();
}
