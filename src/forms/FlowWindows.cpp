/*
 * Builds the planners' windows: a day of many workers, a month of one worker and a month of
 * symbols, with the small window that enters one symbol over a range of dates. A static Create
 * function constructs a planner and then runs Build, which places the choosers, makes the data
 * panel, settles whether it is read-only and loads it. A change of date, worker or worker type
 * passes through a callback or listener to the window, which saves pending edits before it loads
 * other data; a refused save stops the load. Title-bar positions are worked out again from the
 * widths at each resize.
 */
#include "forms/FlowWindows.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/ValueListeners.h"
#include "drawing/Fonts.h"
#include "editing/EditBuffer.h"
#include "forms/ActionButtons.h"
#include "forms/LayoutEdit.h"
#include "forms/SelectEdits.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "foundation/libGlobalType.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PKeys.h"
#include "platformwidgets/PStdControls.h"
#include "ui/Buttons.h"
#include "ui/Calendars.h"
#include "ui/DateEdits.h"
#include "ui/Panels.h"

namespace {

// Each id holds 2 in its upper 32 bits and its own number in the lower 32: 33 becomes 2 *
// 4294967296 + 33 = 8589934625. The cast to qint64 has to come before the shift, because a 32-bit
// int cannot be shifted by 32.
constexpr qint64 WorkersOptionId = (qint64(2) << 32) | 33;
constexpr qint64 WorkerChooseActionId = (qint64(2) << 32) | 58;
constexpr qint64 SymbolsOptionId = (qint64(2) << 32) | 40;
constexpr qint64 SymbolChooseActionId = (qint64(2) << 32) | 45;
const char* const ReadOnlySuffix = " - tylko do odczytu";

// The fallback size keeps the callers' subtractions positive when there is no primary screen: 1024
// - 200 = 824 wide and 768 - 250 = 518 high.
QSize ScreenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->size() : QSize(1024, 768);
}

// The panel fills the window's client panel.
void FillClient(QWidget* client, QWidget* panel) {
  // A widget takes one layout, so this runs once for a client panel that has none yet. The one
  // worker's month lays out its client itself, because the leave panel stands beside the grid
  // there.
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  panel->setParent(client);
  layout->addWidget(panel);
}

// A failed definition answer is shown; the caller then keeps the window read-only.
bool ReportedLoadFailure(TFlowModelAbs* model) {
  // A null model and a model that is not remote both end as a null cast and count as no failure.
  // The message is shown here, so callers that ignore the result still tell the user.
  auto* remote = dynamic_cast<TRemoteDataModelAbs*>(model);
  if (!remote || !remote->GetLastFailure()) return false;
  remote->GetLastFailure()->ReportFailure();
  return true;
}

// The title-bar editors: 12 points, flat.
void StyleChooser(QLineEdit* edit) {
  // The font and the frame both change the size hint, so adjustSize comes after them.
  QFont font = edit->font();
  font.setPointSize(12);
  edit->setFont(font);
  edit->setFrame(false);
  edit->adjustSize();
}

// The 6 added to the height are the top and bottom margins of 3 each, so a size hint of 30 gives a
// frame of 36. The horizontal place is left as it is, since resizeEvent and AlignTitleLabels move
// the frame to the right-hand side.
TGradientDecorator* FrameOnTitleBar(QWidget* titleBar, QWidget* editor, int width) {
  auto* frame = PNew<TGradientDecorator>(nullptr, editor);
  frame->setParent(titleBar);
  frame->resize(width, editor->sizeHint().height() + 6);
  frame->SetMargins(5, 3, 5, 3);
  frame->move(frame->x(), 4);
  return frame;
}

// A button-bar button in the theme's semibold, one point larger.
TPMultiActionButton* FillRangeButtonOn(QWidget* bar, bool enabled) {
  auto* button = PNew<TPMultiActionButton>(nullptr);
  button->setParent(bar);
  button->setText(QStringLiteral("Wypełnij Od-do..."));
  button->setAccessibleName(button->text());
  QFont font;
  SetFontFamily(font, QStringLiteral("Segoe UI Semibold"));
  // A font sized in pixels has no points to add to: the default size stays.
  if (const int points = button->font().pointSize(); points > 0) font.setPointSize(points + 1);
  button->setFont(font);
  button->Margin = 5;
  button->resize(120, 33);
  button->setEnabled(enabled);
  return button;
}

// A range's start set after its end moves the end to it.
class TStartDateValueChangedListener : public TDataValueChangeListenerAbs {
public:
  TStartDateValueChangedListener(TDataDstAbs* start, TDataDstAbs* end) : FStart(start), FEnd(end) {}
  void ValueChanged() override {
    // An empty end is left empty. The strict comparison is what stops the two listeners from
    // answering each other: a start of 10 June against an end of 5 June moves the end to 10 June,
    // and the end's listener then finds 10 < 10 false and writes nothing.
    if (!FEnd->IsNullOrEmpty() && FStart->GetDateTime() > FEnd->GetDateTime())
      FEnd->SetDateTime(FStart->GetDateTime());
  }

private:
  TDataDstAbs* FStart;
  TDataDstAbs* FEnd;
};

// A range's end set before its start moves the start to it.
class TEndDateValueChangedListener : public TDataValueChangeListenerAbs {
public:
  TEndDateValueChangedListener(TDataDstAbs* start, TDataDstAbs* end) : FStart(start), FEnd(end) {}
  void ValueChanged() override {
    // The mirror case: an end of 3 June against a start of 8 June moves the start to 3 June, and
    // the start's listener finds 3 > 3 false.
    if (!FStart->IsNullOrEmpty() && FEnd->GetDateTime() < FStart->GetDateTime())
      FStart->SetDateTime(FEnd->GetDateTime());
  }

private:
  TDataDstAbs* FStart;
  TDataDstAbs* FEnd;
};

// The worker chosen in the title bar's lookup is loaded, his leave figures with him.
class TMonthWorkerDataChangedListener : public TDataValueChangeListenerAbs {
public:
  explicit TMonthWorkerDataChangedListener(TMonthWorkerEdit* window) : FWindow(window) {}
  void ValueChanged() override {
    // The order matters: WorkerChanged loads the new worker's rows, and RefreshWorkerInfo then
    // counts the leave days in those rows. The other way round, the count would come from the
    // previous worker's month.
    FWindow->WorkerChanged();
    FWindow->RefreshWorkerInfo();
  }

private:
  TMonthWorkerEdit* FWindow;
};

// A worker type chosen in the day window loads its workers.
class TTaskFlowWorkerTypeListener : public TDataValueChangeListenerAbs {
public:
  explicit TTaskFlowWorkerTypeListener(TTaskFlowEdit* window) : FWindow(window) {}
  void ValueChanged() override { FWindow->WorkerTypeChanged(); }

private:
  TTaskFlowEdit* FWindow;
};

// A worker type chosen in the month of symbols loads its workers.
class TMonthSymbolWorerTypeListener : public TDataValueChangeListenerAbs {
public:
  explicit TMonthSymbolWorerTypeListener(TMonthSymbolsEdit* window) : FWindow(window) {}
  void ValueChanged() override { FWindow->WorkerTypeChanged(); }

private:
  TMonthSymbolsEdit* FWindow;
};

// The bold title label names the column the cursor is in.
class TFormEditFlowGridListener : public TChildGridListenerAdapter {
public:
  explicit TFormEditFlowGridListener(TTaskFlowEditAbs* window) : FWindow(window) {}
  void CurrentCellChanged(TFlowGridEditorDst* grid, int col, int row) override {
    (void)row;
    // The caption depends on the column alone, taken from the first header row. A column without a
    // definition leaves the last caption standing, and a definition without a description is named
    // by its title.
    TDataDefinition* definition = grid->GetHeaderDefinition(col, 0);
    if (!definition) return;
    FWindow->SetSelectedCaption(definition->Description.isEmpty() ? definition->Title
                                                                  : definition->Description);
  }

private:
  TTaskFlowEditAbs* FWindow;
};

// Recounts the leave whenever a value in the grid changes, whichever column it is in, so that the
// leave panel follows the typing before anything is saved.
class TMonthWorkerValueListner : public TChildGridListenerAdapter {
public:
  explicit TMonthWorkerValueListner(TMonthWorkerEdit* window) : FWindow(window) {}
  void ValueChanged(TDataDstAbs*) override { FWindow->CountLeave(); }

private:
  TMonthWorkerEdit* FWindow;
};

// The texts come as UTF-8 bytes, hence fromUtf8, which keeps the Polish letters whole. The
// definition is returned after it has joined the list, and the callers set its remaining
// properties before InitValues makes the values from the list.
TDataDefinition* AddDefinition(TDataDefinitionList* list, const char* name, const char* title,
                               const char* domain) {
  auto* definition = PNew<TDataDefinition>();
  definition->Name = QString::fromUtf8(name);
  definition->SetTitle(QString::fromUtf8(title));
  definition->Domain = FindFieldDomain(QString::fromUtf8(domain));
  list->AddDefinition(definition);
  return definition;
}

// A cell editor of the grid has the focus.
bool EditingInGrid(QWidget* focused, TFlowGridEditorDst* grid) {
  // The line-edit test alone would also accept the choosers on the title bar, so the grid has the
  // last word. No focused widget or no grid gives false.
  return focused && grid && qobject_cast<QLineEdit*>(focused) && grid->IsCellEditorControl(focused);
}

}  // namespace

// The size depends on both the font and the text, so adjustSize follows them. Whoever changes the
// text later has to call it again, as SetCaptions and SetSelectedCaption do, or the label keeps
// its old width and the title is placed by it.
TPLabel* TitleBarLabel(QWidget* parent, int points, bool bold, TColor color, int left, int top,
                       const QString& text) {
  auto* label = PNew<TPLabel>(nullptr);
  label->setParent(parent);
  QFont font = label->font();
  font.setPointSize(points);
  font.setBold(bold);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, ColorToQColor(color));
  label->setPalette(palette);
  label->setAttribute(Qt::WA_TranslucentBackground);
  label->setText(text);
  label->adjustSize();
  label->move(left, top);
  return label;
}

// Only the year and the month are carried over: 17 May 2024 gives 1 May 2024. The month panels are
// created with this value, because MonthChanged compares the panel's date for equality with the
// first day the chooser gives.
double FirstDayOfMonth(double date) {
  const QDate day = DateOfDays(date);
  return DaysOfDate(QDate(day.year(), day.month(), 1));
}

// ===== the range window ==========================================================================

// An edit window: Escape and the close box ask before the typed range goes, "Anuluj" does not.
TFlowRangeDataEdit::TFlowRangeDataEdit(TPComponent* owner) : TDataStandardFormEdit(owner) {}

// Both listeners hold plain pointers to the two date values, so they go first, before the window's
// other members and its base parts are destroyed.
TFlowRangeDataEdit::~TFlowRangeDataEdit() {
  FStartListener.reset();
  FEndListener.reset();
}

void TFlowRangeDataEdit::AfterConstruction() {
  TDataStandardFormEdit::AfterConstruction();
  setWindowTitle(QStringLiteral("Edycja symboli od-do"));
  SetTitle(QStringLiteral("Edycja symboli od-do"));
  // Replaces the button's handler, so that confirming also sends the range command and not just
  // the form's own confirmation.
  if (ConfirmButton()) ConfirmButton()->OnClick = [this](TPObject*) { ConfirmRange(); };
}

// Has to run before SetDate, SetWorkerId and CommitRange, which look the values up by name and
// pass over a missing one in silence. Inside, the definitions come first, then the values made
// from them, then the listeners on those values, and the controls last.
void TFlowRangeDataEdit::BuildRangeForm() {
  // The references find their rows in the options they name, so that a worker set before the
  // window shows shows by name.
  TDataDefinition* worker = AddDefinition(Definitions.get(), "worker_id", "Pracownik", "3");
  worker->RelatedOptionId = WorkersOptionId;
  worker->LookupOptionId = WorkersOptionId;
  worker->LookupActionId = WorkerChooseActionId;
  worker->FieldRelationToShow = QStringLiteral("first_name;last_name");
  // WorkerEditable is read once, here. A planner that wants the worker fixed sets it in
  // PrepareRangeWindow, which GetRangeWindow calls before this method.
  worker->ClientNotEdit = !WorkerEditable;
  TDataDefinition* symbol = AddDefinition(Definitions.get(), "symbol_id", "Symbol", "3");
  symbol->RelatedOptionId = SymbolsOptionId;
  symbol->LookupOptionId = SymbolsOptionId;
  symbol->LookupActionId = SymbolChooseActionId;
  symbol->FieldRelationToShow = QStringLiteral("code");
  AddDefinition(Definitions.get(), "start_date", "Od daty", "10");
  AddDefinition(Definitions.get(), "end_date", "Do daty", "10")->Required = true;
  OwnedBuffer->Definitions = Definitions.get();
  OwnedBuffer->InitValues(false, false);
  TDataDstAbs* start = OwnedBuffer->GetValueByName(QStringLiteral("start_date"));
  TDataDstAbs* end = OwnedBuffer->GetValueByName(QStringLiteral("end_date"));
  if (start && end) {
    FStartListener = std::make_unique<TStartDateValueChangedListener>(start, end);
    FEndListener = std::make_unique<TEndDateValueChangedListener>(start, end);
    start->RegisterListener(FStartListener.get());
    end->RegisterListener(FEndListener.get());
  }
  BuildFromDefinitions();
}

void TFlowRangeDataEdit::SetDate(double date) {
  // The window is used again with its old range, and start before end suits the listeners. From
  // 5-8 June to 20 June, setting the start pulls the end to 20 at once and the second write
  // changes nothing. From 5-8 June to 2 June, the start goes to 2, the end stays at 8 until the
  // second write, and that one equals the start, so the start is not moved.
  for (const char* name : {"start_date", "end_date"})
    if (TDataDstAbs* value = OwnedBuffer->GetValueByName(QString::fromUtf8(name)))
      value->SetDateTime(date);
}

void TFlowRangeDataEdit::SetWorkerId(qint64 workerId) {
  if (TDataDstAbs* value = OwnedBuffer->GetValueByName(QStringLiteral("worker_id")))
    value->SetText(QString::number(workerId));
}

// Copies the four values into the command and runs it. A value the buffer does not have goes in as
// 0 rather than stopping the command, and the command's own result tells ConfirmRange whether the
// window may close.
bool TFlowRangeDataEdit::CommitRange() {
  auto integer = [this](const char* name) {
    TDataDstAbs* value = OwnedBuffer->GetValueByName(QString::fromUtf8(name));
    return value ? value->GetInt64() : 0;
  };
  auto date = [this](const char* name) {
    TDataDstAbs* value = OwnedBuffer->GetValueByName(QString::fromUtf8(name));
    return value ? value->GetDateTime() : 0.0;
  };
  RangeCommand.WorkerId = integer("worker_id");
  RangeCommand.SymbolId = integer("symbol_id");
  RangeCommand.StartDate = date("start_date");
  RangeCommand.EndDate = date("end_date");
  return RangeCommand.CommitRange();
}

// Confirm runs the form's own confirmation, and the range is sent only when that ended in Ok. If
// the command then fails, the modal result is put back to 0, so that the window does not count as
// confirmed and the typed range can be corrected.
void TFlowRangeDataEdit::ConfirmRange() {
  Confirm();
  if (ModalResult() != ModalCode(TModalResult::Ok)) return;
  if (!CommitRange()) SetModalResult(0);
}

// ===== the worker's leave ========================================================================

TWorkerInfoPanel::TWorkerInfoPanel(TPComponent* owner) : TPPanel(owner) {}

// The buffer lets go of its components before the layout is destroyed, so it holds no pointers to
// components that go with the layout.
TWorkerInfoPanel::~TWorkerInfoPanel() {
  if (FBuffer) FBuffer->ReleaseComponents();
  FLayout.reset();
}

// The strip is narrower than a caption beside its figure: the captions stand above, as placed
// fields of a form have them, and each figure takes the strip's width.
void TWorkerInfoPanel::BuildForm() {
  // Describes the form in memory: one sheet with one stretching column and one field for each
  // definition, so FDefinitions has to be filled first. The three figures get X 1 and Y 1, 2 and
  // 3, one below the other, and each row finds its value by the definition's name.
  FForm = PMake<TSysFormEditDst>();
  TJsonParser::Parse(QStringLiteral(R"({"name":"Urlop"})"), FForm.get());
  auto* sheet = PNew<TTabsheetLayoutData>();
  sheet->SetKey(QStringLiteral("1"));
  sheet->Name = QStringLiteral("leave");
  FForm->AddArrayChild(QStringLiteral("tabsheets"))->AddChild(sheet);
  auto* column = PNew<TColumnsLayoutData>();
  column->SetKey(QStringLiteral("1"));
  column->Stretch = 1;
  sheet->AddArrayChild(QStringLiteral("layout_columns"))->AddChild(column);
  TJsonValue* components = sheet->AddArrayChild(QStringLiteral("components"));
  for (int i = 0; i < FDefinitions->Count(); ++i) {
    auto* row = PNew<TComponentLayoutData>();
    row->SetKey(QString::number(i + 1));
    row->WindowComponent = TWindowComponentKind::wcField;
    row->Name = FDefinitions->GetDefinition(i)->Name;
    row->X = 1;
    row->Y = i + 1;
    components->AddChild(row);
  }
}

void TWorkerInfoPanel::BuildLayout() {
  FDefinitions = std::make_unique<TDataDefinitionList>();
  AddDefinition(FDefinitions.get(), "leave_to_use", "Wymiar urlopu", "8");
  AddDefinition(FDefinitions.get(), "leave_used", "Wykorzystano urlopu", "8");
  AddDefinition(FDefinitions.get(), "leave_left", "Pozostało urlopu", "8");
  BuildForm();
  FBuffer = PMake<TDataEditManager>();
  FBuffer->ReadOnly = true;
  FBuffer->Definitions = FDefinitions.get();
  FBuffer->InitValues(false, false);
  FLayout = std::make_unique<TLayoutEdit>();
  // The layout needs its buffer, its form, its host and the available size before Build. The room
  // offered is 150 pixels wide and as high as the screen less 250, and the panel then takes the
  // size that Build asks for.
  FLayout->ReadOnly = true;
  FLayout->SetDataEditManager(FBuffer.get());
  FLayout->SetEditForm(FForm.get());
  FLayout->HostPanel = this;
  FLayout->SetAvailableSize(150, ScreenSize().height() - 250);
  FLayout->Build();
  resize(FLayout->RequiredWidth, FLayout->RequiredHeight);
}

// Gives 0 for an unknown name and before BuildLayout has made the buffer, so callers can calculate
// with the result without a test.
qint64 TWorkerInfoPanel::Figure(const char* name) {
  TDataDstAbs* value = FBuffer ? FBuffer->GetValueByName(QString::fromUtf8(name)) : nullptr;
  return value ? value->GetInt64() : 0;
}

void TWorkerInfoPanel::SetFigure(const char* name, qint64 value) {
  if (TDataDstAbs* figure = FBuffer ? FBuffer->GetValueByName(QString::fromUtf8(name)) : nullptr)
    figure->SetText(QString::number(value));
}

void TWorkerInfoPanel::LoadAbsenceData() {
  std::unique_ptr<TAbsenceDataAnswer> answer = FAbsence.Request();
  // No answer and an unsuccessful answer are treated alike: the figures are blanked rather than
  // set to 0, since a 0 would read as a real count. With an answer of 26 days to use and 10 used,
  // the panel shows 26, 10 and 16.
  if (!answer || !answer->success) {
    FYearUsed = 0;
    for (const char* name : {"leave_to_use", "leave_used", "leave_left"})
      if (TDataDstAbs* figure =
              FBuffer ? FBuffer->GetValueByName(QString::fromUtf8(name)) : nullptr)
        figure->SetText(QString());
    return;
  }
  FYearUsed = answer->LeaveUsed();
  SetFigure("leave_to_use", answer->LeaveToUse());
  SetFigure("leave_used", answer->LeaveUsed());
  SetFigure("leave_left", answer->LeaveToUse() - answer->LeaveUsed());
}

// The days left are worked out from the entitlement on display, so LoadAbsenceData has to fill
// that first: 26 to use and 12 used leave 14.
void TWorkerInfoPanel::SetLeaveUsed(int used) {
  SetFigure("leave_used", used);
  SetFigure("leave_left", Figure("leave_to_use") - used);
}

// The year's count already includes the days that stood in this month when it was loaded, so these
// are taken out before the days shown now are added. With 10 used in the year, 3 of them loaded
// with this month and 5 shown now, the result is 10 - 3 + 5 = 12.
void TWorkerInfoPanel::SetMonthLeave(int loaded, int shown) {
  SetLeaveUsed(static_cast<int>(FYearUsed) - loaded + shown);
}

void TWorkerInfoPanel::resizeEvent(QResizeEvent* event) {
  TPPanel::resizeEvent(event);
  GuardEventHandler([this] {
    // A resize can arrive before BuildLayout has made the layout, hence the test.
    if (FLayout) FLayout->Resize(width(), height());
  });
}

// ===== what every planner's window shares ========================================================

bool TFlowWindowAbs::ReadOnlyRule(bool asked) { return asked || !IsWorkerTypeCompany(); }

// Gives the planning group of the signed-in user's row. Without a database descriptor, installed
// rights or a row for the user the group is 0.
qint64 TFlowWindowAbs::PlanningGroup() {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TAccessRight* rights = TAccessRight::Installed();
  TTableRowDstAbs* user =
      descriptor && rights ? descriptor->GetSysUserRow(rights->GetUserId()) : nullptr;
  return user ? user->GetChildInteger(QStringLiteral("id_planing_group")) : 0;
}

// True means that the load may go on: there was nothing to save, or the save succeeded. The save
// runs only when there is data for it. On false the caller has to stop before it gives the panel
// another date, worker or worker type, because the unsaved edits belong to the present one.
bool TFlowWindowAbs::SavedBeforeLoad(bool hasData, const std::function<bool()>& save) {
  return !hasData || save();
}

TFlowWindowAbs::TFlowWindowAbs(TPComponent* owner, bool readOnly)
    : TStandardFormEdit(owner), FReadOnly(ReadOnlyRule(readOnly)) {
  // Known before the button bar is built: a read-only window has no confirm button.
  NoConfirmButton = FReadOnly;
  // This is just the starting value; CloseQuery works it out again at each attempt to close.
  AskOnCancel = false;
  EnterMovesFocus = false;
}

TFlowWindowAbs::~TFlowWindowAbs() = default;

void TFlowWindowAbs::AfterConstruction() {
  TStandardFormEdit::AfterConstruction();
  // The confirm button saves the grid's edits through SaveAndClose in place of the form's usual
  // handling. A read-only window has no such button, hence the test.
  if (ConfirmButton()) ConfirmButton()->OnClick = [this](TPObject*) { SaveAndClose(); };
  if (CancelButton())
    CancelButton()->SetCaption(ExpandDialogText(QStringLiteral("<?$text.close?>")));
}

void TFlowWindowAbs::SaveAndClose() {
  // Leaving the cell ends its edit.
  if (ConfirmButton()) ConfirmButton()->setFocus();
  if (FReadOnly) return;
  if (SaveEdits()) {
    SetModalResult(ModalCode(TModalResult::Ok));
    return;
  }
  // Refused: the keys go back to the cell, so that the value is corrected at once rather than
  // the next Enter sending the refused one again.
  if (TFlowGridEditorDst* grid = EditingGrid()) grid->FocusCurrentCell();
}

bool TFlowWindowAbs::DispatchKey(Word& key, TShiftState shift) {
  TFlowGridEditorDst* grid = EditingGrid();
  // Tab without modifiers inside a cell editor moves one column to the right. Returning true marks
  // the key as handled, so that it does not move the focus out of the grid as well. Shift+Tab, and
  // Tab with the focus elsewhere, take the form's usual way.
  if (key == VK_TAB && shift == 0 && grid && EditingInGrid(focusWidget(), grid)) {
    grid->MoveCursor(1, 0);
    return true;
  }
  return TStandardFormEdit::DispatchKey(key, shift);
}

bool TFlowWindowAbs::CloseQuery() {
  // Escape must not drop typed values unseen: while the grid holds edits not saved yet, the
  // window asks first, as an edit window does. An untouched window closes at once, and "Zamknij"
  // closes without a question.
  TFlowGridEditorDst* grid = FReadOnly ? nullptr : EditingGrid();
  // The open cell is closed first, so that a value still being typed is among the changed values
  // counted next. Without this step Escape in the middle of a first edit would find no changes and
  // ask nothing.
  if (grid) grid->EndCellEdit();
  AskOnCancel = grid && !grid->GetChangedValues().IsEmpty();
  return TStandardFormEdit::CloseQuery();
}

// The button takes its enabled state from FReadOnly as it stands now; LoadFailed disables it later
// if the definitions do not arrive. Controls added to FButtons get their places when Build ends
// with ArrangeControls.
void TFlowWindowAbs::AddFillRangeButton() {
  FFillRange = FillRangeButtonOn(ButtonBar(), !FReadOnly);
  FFillRange->OnMainClick = [this](TPObject*) { FillRange(); };
  FButtons.AddControlEx(FFillRange, 1, 1, 15, 0, 0, 0);
}

// The listener moves into the member before it is registered, because the value is given a plain
// pointer and the window has to keep the object alive. The returned type goes into the panel's
// constructor, so that panel and choice start out equal and WorkerTypeChanged reacts to real
// changes only.
quint8 TFlowWindowAbs::AddWorkerTypeChoice(std::unique_ptr<TDataValueChangeListenerAbs> listener) {
  FWorkerType = PNew<TWorkerTypeChoice>(nullptr);
  FWorkerType->setParent(ButtonBar());
  FButtons.AddControlEx(FWorkerType, 1, 1, 10, 0, 0, 0);
  FWorkerTypeListener = std::move(listener);
  FWorkerType->Value()->RegisterListener(FWorkerTypeListener.get());
  return FWorkerType->WorkerType();
}

void TFlowWindowAbs::PutChooserOnTitleBar(QLineEdit* editor, int width) {
  StyleChooser(editor);
  FChooserFrame = FrameOnTitleBar(TitleBar(), editor, width);
}

TPMonthYearEdit* TFlowWindowAbs::AddMonthChooser(double date) {
  auto* edit = PNew<TPMonthYearEdit>(nullptr);
  edit->setAccessibleName(QStringLiteral("Miesiąc"));
  ShowMonth(edit, date);
  PutChooserOnTitleBar(edit, 150);
  return edit;
}

void TFlowWindowAbs::ShowMonth(TPMonthYearEdit* edit, double date) {
  const QDate day = DateOfDays(date);
  // The edit takes year and month as one number: June 2024 is 2024 * 100 + 6 = 202406.
  edit->SetValue(day.year() * 100 + day.month());
}

// Has to be called before Build passes FReadOnly to the panel and sets the captions, since both
// read the flag. The confirm button exists by now, so it is hidden; NoConfirmButton counts only
// while the button bar is being built.
void TFlowWindowAbs::LoadFailed() {
  FReadOnly = true;
  if (ConfirmButton()) ConfirmButton()->hide();
  if (FFillRange) FFillRange->setEnabled(false);
}

// The window is made at the first use and kept, so each FillRange sets the date anew before
// showing it. PrepareRangeWindow comes before BuildRangeForm, which reads the settings made there.
TFlowRangeDataEdit* TFlowWindowAbs::GetRangeWindow() {
  if (!FRangeWindow) {
    FRangeWindow = PMake<TFlowRangeDataEdit>(this);
    PrepareRangeWindow(FRangeWindow.get());
    FRangeWindow->BuildRangeForm();
  }
  return FRangeWindow.get();
}

// The chooser keeps to the right of the title bar; the labels follow it.
void TFlowWindowAbs::resizeEvent(QResizeEvent* event) {
  TStandardFormEdit::resizeEvent(event);
  GuardEventHandler([this] {
    if (FChooserFrame && GetClientPanel())
      FChooserFrame->move(GetClientPanel()->width() - FChooserFrame->width() - 10, 4);
    AlignTitleLabels();
  });
}

// ===== the windows with a sum panel ==============================================================

TTaskFlowEditAbs::TTaskFlowEditAbs(TPComponent* owner, bool readOnly, quint8 flowKind)
    : TFlowWindowAbs(owner, readOnly), FFlowKind(flowKind) {}

TTaskFlowEditAbs::~TTaskFlowEditAbs() = default;

void TTaskFlowEditAbs::AfterConstruction() {
  TFlowWindowAbs::AfterConstruction();
  FSelectedLabel =
      TitleBarLabel(TitleBar(), 10, true, clWhite, 5, 17, QStringLiteral("nie wybrano"));
  FSmallLabel = TitleBarLabel(TitleBar(), 8, false, 0xDDDDDD, 5, 2, QString());
  // The edit window's own subtitle gives way to these two.
  for (auto* label : TitleBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
    if (label != TitleLabel() && label != FSelectedLabel && label != FSmallLabel) label->hide();
}

// Null until Build has made the panel. The key and close handling of the base rely on this,
// because they can run before there is a grid.
TFlowGridEditorDst* TTaskFlowEditAbs::EditingGrid() {
  TFlowGridDataEditorAbs* panel = GetDataEditor();
  return panel ? panel->GetGrid() : nullptr;
}

bool TTaskFlowEditAbs::SaveEdits() { return GetDataEditor()->SaveChanges(); }

void TTaskFlowEditAbs::AddPointsBox() {
  FPointsBox = PNew<TCheckBoxDst>(nullptr);
  FPointsBox->setParent(ButtonBar());
  FPointsBox->setAccessibleName(QStringLiteral("Edycja punktów"));
  FPointsBox->OnClick = [this](TPObject*) { ApplyPoints(); };
  FButtons.AddControlEx(FPointsBox, 1, 1, 15, 0, 0, 0);
  FPointsLabel = PNew<TPLabel>(nullptr);
  FPointsLabel->setParent(ButtonBar());
  FPointsLabel->setText(QStringLiteral("Edycja punktów"));
  FPointsLabel->adjustSize();
  // The label is a control of its own beside the box, so clicks on it reach the box through this
  // filter and eventFilter below.
  FPointsLabel->installEventFilter(this);
  FButtons.AddControlEx(FPointsLabel, 1, 1, 5, 0, 0, 0);
}

void TTaskFlowEditAbs::ApplyPoints() {
  TFlowGridDataEditorAbs* panel = GetDataEditor();
  if (!panel || !FPointsBox) return;
  // The grid and the sums below it have to switch together, and the sums' width is matched last,
  // when both have their new column widths; otherwise the sums would not stand under their
  // columns.
  panel->GetGrid()->SetWideColumns(FPointsBox->Checked());
  panel->GetColSums()->SetWideMode(FPointsBox->Checked());
  panel->SyncColSumWidth();
}

// Needs the panel, so Build calls it after making one. The window keeps the listener in a member,
// as the grid is handed a plain pointer.
void TTaskFlowEditAbs::ListenToGrid() {
  FGridListener = std::make_unique<TFormEditFlowGridListener>(this);
  GetDataEditor()->GetGrid()->AddChildGridListener(FGridListener.get());
}

// The window's caption carries the read-only suffix, while the title on the bar does not.
// FReadOnly has to be final by now, so Build calls this after any LoadFailed.
void TTaskFlowEditAbs::SetCaptions(const QString& caption, const QString& small) {
  if (FSmallLabel) {
    FSmallLabel->setText(small);
    FSmallLabel->adjustSize();
  }
  SetTitle(caption);
  setWindowTitle(FReadOnly ? caption + QString::fromUtf8(ReadOnlySuffix) : caption);
}

void TTaskFlowEditAbs::LoadFailed() {
  TFlowWindowAbs::LoadFailed();
  if (FPointsBox) FPointsBox->setEnabled(false);
}

// Takes the panel's preferred size, but no more than the screen less 200 by 250: on 1920 x 1080
// the content is at most 1720 x 830. Build calls it after Load, when the panel has its rows.
void TTaskFlowEditAbs::SizeToPanel() {
  TFlowGridDataEditorAbs* panel = GetDataEditor();
  const QSize screen = ScreenSize();
  SetContentSize(std::min(panel->GetPreferredWidth(), screen.width() - 200),
                 std::min(panel->GetPreferredHeight(), screen.height() - 250));
  setMinimumSize(500, 250 + GetFrameHeight());
}

void TTaskFlowEditAbs::AlignTitleLabels() {
  TStandardFormEdit::AlignTitleLabels();
  if (!TitleLabel() || !GetClientPanel()) return;
  // The title ends 15 pixels left of what the window keeps at the right: in a client 1000 wide,
  // with a title of 200 and 160 taken at the right, it starts at 1000 - 200 - 160 - 15 = 625.
  TitleLabel()->move(GetClientPanel()->width() - TitleLabel()->width() - GetTitleRightWidth() - 15,
                     TitleLabel()->y());
}

void TTaskFlowEditAbs::SetSelectedCaption(const QString& text) {
  if (!FSelectedLabel) return;
  FSelectedLabel->setText(text);
  FSelectedLabel->adjustSize();
  // The title keeps clear of it.
  AlignTitleLabels();
}

void TTaskFlowEditAbs::showEvent(QShowEvent* event) {
  TFlowWindowAbs::showEvent(event);
  if (!FFirstActivation) return;
  // Cleared before the work below, so that a further show event, even one caused by the resizing,
  // does not run it again. A window hidden and shown later keeps the size the user gave it.
  FFirstActivation = false;
  GuardEventHandler([this] {
    TFlowGridDataEditorAbs* panel = GetDataEditor();
    if (!panel) return;
    panel->SyncColSumWidth();
    // The rows take their heights as the grid is shown: the sums and the window follow them.
    panel->GetColSums()->FitToContent();
    if (QLayout* bottom = panel->GetColSums()->parentWidget()->layout()) bottom->activate();
    if (panel->layout()) panel->layout()->activate();
    // The window is sized again only if it follows its panel and the shown rows need more height
    // than the panel got.
    if (FollowsPanelSize() && panel->height() < panel->GetPreferredHeight()) SizeToPanel();
  });
}

// The label beside the points box toggles it.
bool TTaskFlowEditAbs::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FPointsLabel && event->type() == QEvent::MouseButtonRelease && FPointsBox) {
    GuardEventHandler([this] {
      FPointsBox->SetChecked(!FPointsBox->Checked());
      FPointsBox->setFocus();
      ApplyPoints();
    });
    // The release is used up here; other events go on to the base class.
    return true;
  }
  return TFlowWindowAbs::eventFilter(watched, event);
}

// ===== the worker-type choice ====================================================================

TWorkerTypeChoice::TWorkerTypeChoice(TPComponent* owner) : TPPanel(owner) {
  // Centred in the button bar, which is lower than the choice's usual 40 pixels.
  resize(180, 30);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* caption = PNew<TPLabel>(nullptr);
  caption->setParent(this);
  caption->setText(QStringLiteral("Pracownicy"));
  caption->setFixedWidth(70);
  layout->addWidget(caption);
  FBox = PNew<TPComboBox>(nullptr);
  FBox->setParent(this);
  FBox->addItems(
      {QStringLiteral("Wszyscy"), QStringLiteral("Fizyczni"), QStringLiteral("Umysłowi")});
  FBox->setAccessibleName(QStringLiteral("Pracownicy"));
  caption->setBuddy(FBox);
  layout->addWidget(FBox, 1);
  // The value holds the box's index as text, and that index is the worker type: 0 for the first
  // entry, 1 and 2 for the others. Windows listen to this value and not to the box.
  FValue = PMake<TDataDstAbs>();
  FValue->SetKey(QStringLiteral("worker_type_select"));
  FValue->SetText(QStringLiteral("0"));
  // Connected last, because adding the first item already moves the index from -1 to 0, and FValue
  // does not exist at that point. An index of -1, which means no selection, is stored as 0.
  QObject::connect(FBox.data(), &QComboBox::currentIndexChanged, this, [this](int index) {
    GuardEventHandler([this, index] { FValue->SetText(QString::number(std::max(0, index))); });
  });
}

TWorkerTypeChoice::~TWorkerTypeChoice() = default;

// Whatever the text holds, the result stays within 0 to 2: text that is not a number reads as 0,
// and 7 would give 2.
quint8 TWorkerTypeChoice::WorkerType() const {
  return static_cast<quint8>(std::clamp(FValue->GetText().toInt(), 0, 2));
}

void TWorkerTypeChoice::Restore(quint8 workerType) {
  if (FBox) {
    // Without the blocker the box's index signal would write the value too, ahead of the write
    // below. The blocker covers the box alone, so the value still notifies its listeners.
    const QSignalBlocker quiet(FBox.data());
    FBox->setCurrentIndex(workerType);
  }
  // The listener sees the panel's own type again and leaves it.
  FValue->SetText(QString::number(workerType));
}

// ===== the day ===================================================================================

TTaskFlowEdit::TTaskFlowEdit(TPComponent* owner, bool readOnly, quint8 flowKind)
    : TTaskFlowEditAbs(owner, readOnly, flowKind) {}

TTaskFlowEdit::~TTaskFlowEdit() = default;

// Build uses what AfterConstruction sets up, such as the title-bar labels that SetCaptions fills,
// so it runs on the finished window and not in the constructor.
std::unique_ptr<TTaskFlowEdit> TTaskFlowEdit::CreateForDay(TPComponent* owner, bool readOnly,
                                                           quint8 flowKind, double date) {
  auto window = PMake<TTaskFlowEdit>(owner, readOnly, flowKind);
  window->Build(date);
  return window;
}

void TTaskFlowEdit::Build(double date) {
  FDateEdit = PNew<TPDateEdit>(nullptr);
  FDateEdit->setAccessibleName(QStringLiteral("Dzień"));
  FDateEdit->Required = true;
  FDateEdit->SetDate(date);
  PutChooserOnTitleBar(FDateEdit, FDateEdit->sizeHint().width() + 10);
  // Kinds 2 and 5 plan orders and get the points box; the other kinds get the range button and the
  // choice of worker type. Outside the company worker type neither set is added, and ReadOnlyRule
  // has made the window read-only.
  const bool orders = FFlowKind == 2 || FFlowKind == 5;
  quint8 workerType = 0;
  if (IsWorkerTypeCompany()) {
    if (orders) {
      AddPointsBox();
    } else {
      AddFillRangeButton();
      workerType = AddWorkerTypeChoice(std::make_unique<TTaskFlowWorkerTypeListener>(this));
    }
  }
  FPanel =
      PMake<TRemoteFlowTaskDataEditor>(nullptr, 0, workerType, PlanningGroup(), FFlowKind, date);
  // The model's failure is looked at as soon as the panel exists, since the panel's read-only
  // state and the captions below depend on what LoadFailed does.
  if (ReportedLoadFailure(FPanel->GetModel())) LoadFailed();
  FPanel->SetReadOnly(FReadOnly);
  FillClient(GetClientPanel(), FPanel.get());
  FPanel->SetShowRowSums(true);
  FPanel->SetRowSumDomain(FindFieldDomain(QStringLiteral("161")));
  FPanel->Load();
  ListenToGrid();
  SizeToPanel();
  SetCaptions(
      orders ? QStringLiteral("Edycja zleceń w dniu ") : QStringLiteral("Edycja kadrowa w dniu "),
      orders ? QStringLiteral("Wybrane zlecenie:") : QStringLiteral("Wybrana kolumna:"));
  // Connected after the load, so that setting the first date does not itself ask for a reload.
  FDateEdit->onValueChanched = [this](TPObject*) { DateChanged(); };
  FButtons.ArrangeControls(ButtonBar());
}

int TTaskFlowEdit::GetTitleRightWidth() { return FChooserFrame ? FChooserFrame->width() : 0; }

void TTaskFlowEdit::DateChanged() {
  // The comparison also ends the way back: when a refused save puts the panel's date into the edit
  // again, a further call finds the two equal and returns.
  if (!FPanel || !FDateEdit || FDateEdit->Date() == FPanel->GetDate()) return;
  if (!SavedBeforeLoad(FPanel->HasDataToSave(), [this] { return FPanel->SaveChanges(); })) {
    // The edits stay with the day they belong to.
    FDateEdit->SetDate(FPanel->GetDate());
    return;
  }
  FPanel->SetDate(FDateEdit->Date());
  FPanel->Reload();
  // A failure locks the panel for this day alone. FReadOnly is not touched, so the next day that
  // loads well can be edited again if the window could be from the start.
  if (ReportedLoadFailure(FPanel->GetModel()))
    FPanel->SetReadOnly(true);
  else
    FPanel->SetReadOnly(FReadOnly);
  update();
}

void TTaskFlowEdit::WorkerTypeChanged() {
  TWorkerTypeChoice* choice = WorkerTypeChoice();
  // Equal types mean that the choice was just restored after a refused save, or that nothing
  // changed; either way there is nothing to load.
  if (!FPanel || !choice || choice->WorkerType() == FPanel->GetWorkerType()) return;
  if (!SavedBeforeLoad(FPanel->HasDataToSave(), [this] { return FPanel->SaveChanges(); })) {
    choice->Restore(FPanel->GetWorkerType());
    return;
  }
  FPanel->SetWorkerType(choice->WorkerType());
  FPanel->Reload();
  ReportedLoadFailure(FPanel->GetModel());
  FPanel->GetGrid()->update();
  update();
}

void TTaskFlowEdit::FillRange() {
  TFlowRangeDataEdit* range = GetRangeWindow();
  range->SetDate(FDateEdit->Date());
  TFlowGridEditorDst* grid = FPanel->GetGrid();
  const int line = grid->Row() - grid->GetHeaderRowCount();
  if (line >= 0 && line < FPanel->GetModel()->GetRowCount())
    if (TDataDstAbs* id = FPanel->GetModel()->GetRowValue(line, QStringLiteral("id")))
      range->SetWorkerId(id->GetInt64());
  if (range->ShowEditModal() != TModalResult::Ok) return;
  FPanel->Reload();
  update();
}

// ===== one worker's month ========================================================================

TMonthWorkerEdit::TMonthWorkerEdit(TPComponent* owner, bool readOnly, quint8 flowKind)
    : TTaskFlowEditAbs(owner, readOnly, flowKind) {}

TMonthWorkerEdit::~TMonthWorkerEdit() {
  // The order is deliberate: the listener goes first, then the buffer lets go of the lookup, and
  // only then does FWorkerPlacement destroy it. FWorkerLookup is a plain pointer to the same
  // component, so it is cleared before that.
  FWorkerListener.reset();
  if (FWorkerBuffer) FWorkerBuffer->ReleaseComponents();
  FWorkerLookup = nullptr;
  FWorkerPlacement.reset();
}

std::unique_ptr<TMonthWorkerEdit> TMonthWorkerEdit::CreateForMonth(TPComponent* owner,
                                                                   bool readOnly, quint8 flowKind,
                                                                   double date) {
  auto window = PMake<TMonthWorkerEdit>(owner, readOnly, flowKind);
  window->Build(date);
  return window;
}

void TMonthWorkerEdit::Build(double date) {
  FMonthEdit = AddMonthChooser(date);
  FWorkerLabel = TitleBarLabel(TitleBar(), 15, true, clWhite, 0, 7, QStringLiteral("pracownika "));
  // The worker lookup: one foreign-key field on the title bar.
  FWorkerDefinitions = std::make_unique<TDataDefinitionList>();
  TDataDefinition* worker =
      AddDefinition(FWorkerDefinitions.get(), "worker_select", "Aktualny pracownik", "3");
  worker->RelatedOptionId = WorkersOptionId;
  worker->LookupActionId = WorkerChooseActionId;
  worker->FieldRelationToShow = QStringLiteral("first_name;last_name");
  FWorkerBuffer = PMake<TDataEditManager>();
  FWorkerBuffer->Definitions = FWorkerDefinitions.get();
  FWorkerBuffer->InitValues(false, false);
  FWorkerHost = PNew<TPPanel>(nullptr);
  FWorkerHost->setParent(TitleBar());
  FWorkerHost->setAttribute(Qt::WA_TranslucentBackground);
  FWorkerHost->setGeometry(0, 4, 150, 40);
  // The lookup needs its host, its buffer and the month edit, whose height it takes, so all three
  // are made above.
  BuildWorkerLookup(worker);
  const qint64 group = PlanningGroup();
  const bool orders = FFlowKind == 2 || FFlowKind == 5;
  if (IsWorkerTypeCompany()) {
    if (orders) {
      AddPointsBox();
    } else {
      AddFillRangeButton();
      AddWorkerInfoPanel();
    }
  }
  FPanel = PMake<TMonthWorkerDataEditor>(nullptr, group, 0, FFlowKind, FirstDayOfMonth(date));
  if (ReportedLoadFailure(FPanel->GetModel())) LoadFailed();
  FPanel->SetReadOnly(FReadOnly);
  auto* client = GetClientPanel();
  auto* layout = new QHBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FPanel->setParent(client);
  layout->addWidget(FPanel.get(), 1);
  if (FInfo) layout->addWidget(FInfo);
  FPanel->SetShowRowSums(true);
  FPanel->SetRowSumDomain(FindFieldDomain(QStringLiteral("161")));
  FPanel->Load();
  ListenToGrid();
  FLeaveListener = std::make_unique<TMonthWorkerValueListner>(this);
  FPanel->GetGrid()->AddChildGridListener(FLeaveListener.get());
  if (TDataDstAbs* value = FWorkerBuffer->GetValueByName(QStringLiteral("worker_select"))) {
    FWorkerListener = std::make_unique<TMonthWorkerDataChangedListener>(this);
    value->RegisterListener(FWorkerListener.get());
  }
  // Selecting the first row is what brings in the first worker: the change passes through the
  // listener registered just above to WorkerChanged and RefreshWorkerInfo. Both use the panel, so
  // this cannot move above its creation.
  if (FWorkerLookup) FWorkerLookup->SelectFirstRow();
  const QSize screen = ScreenSize();
  // The two widths meet at a screen of 1130, where 1130 - 200 = 930; a screen of 1024 gives 824.
  SetContentSize(screen.width() >= 1130 ? 930 : screen.width() - 200, screen.height() - 250);
  setMinimumSize(500, 400 + GetFrameHeight());
  SetCaptions(orders ? QStringLiteral("Edycja zleceń") : QStringLiteral("Edycja kadrowa"),
              orders ? QStringLiteral("Wybrane zlecenie:") : QStringLiteral("Wybrana kolumna:"));
  FMonthEdit->onValueChanched = [this](TPObject*) { MonthChanged(); };
  FButtons.ArrangeControls(ButtonBar());
  AlignTitleLabels();
}

// The lookup alone fills its place on the title bar: no caption, its edit as high as the
// month's, so that the whole editor and its button show and take clicks.
void TMonthWorkerEdit::BuildWorkerLookup(TDataDefinition* definition) {
  TDataDstAbs* value = FWorkerBuffer->GetValueByName(definition->Name);
  if (!value || !definition->Domain) return;
  IDataEditComponent* made = definition->Domain->GetComponentEdit(definition, nullptr, 0);
  // The domain decides which component it makes. One that is not a select edit is deleted here, as
  // nothing else has taken it over, and the window goes on without a lookup; later code tests
  // FWorkerLookup for that reason.
  FWorkerLookup = dynamic_cast<TSelectEditDst*>(made);
  if (!FWorkerLookup) {
    delete made;
    return;
  }
  // From here on FWorkerPlacement owns the component and FWorkerLookup just points to it.
  FWorkerPlacement.reset(FWorkerLookup->GetPlaceable());
  FWorkerLookup->SetParent(FWorkerHost);
  FWorkerLookup->SetCaptionVisible(false);
  FWorkerLookup->SetInfoText(QString());
  FWorkerLookup->SetValue(value);
  FWorkerBuffer->AddComponent(FWorkerLookup);
  if (TSimpleSelectEdit* edit = FWorkerLookup->Edit()) {
    QFont font = edit->font();
    font.setPointSize(12);
    edit->setFont(font);
  }
  FWorkerLookup->SetLeft(0);
  FWorkerLookup->SetTop(0);
  FWorkerLookup->SetWidth(FWorkerHost->width());
  FWorkerLookup->SetControlHeight(FMonthEdit ? FMonthEdit->height() : 0);
  FWorkerLookup->SetVisible(true);
}

void TMonthWorkerEdit::AddWorkerInfoPanel() {
  FInfo = PNew<TWorkerInfoPanel>(nullptr);
  FInfo->BuildLayout();
  // The fixed width replaces the one BuildLayout arrived at. The grid's panel has the stretch in
  // the row beside it, so it takes all the remaining width.
  FInfo->setFixedWidth(180);
}

// With a month frame of 150, a label of 120 and a lookup of 200 this gives 155 + 120 + 210 - 10 =
// 475. AlignTitleLabels below places these controls itself and uses this sum only through the base
// class, when one of them is missing.
int TMonthWorkerEdit::GetTitleRightWidth() {
  return (FChooserFrame ? FChooserFrame->width() + 5 : 0) +
         (FWorkerLabel ? FWorkerLabel->width() : 0) +
         (FWorkerHost ? FWorkerHost->width() + 10 : 0) - 10;
}

namespace {

// The room an edit gives its text: its inside less its frame, the buttons at its ends and the
// two pixels it keeps each side of the text.
int TextRoom(const QLineEdit* edit) {
  // An edit 150 wide without margins or frame, with one button of 20, leaves 150 - 4 - 20 = 126
  // for the text. The buttons are tested with isVisibleTo, because isVisible would be false for
  // all of them until the window is on screen.
  QRect area = edit->rect().marginsRemoved(edit->contentsMargins());
  area = area.marginsRemoved(edit->textMargins());
  int room = area.width() - 4;
  if (edit->hasFrame())
    room -= 2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
  for (const QWidget* side : edit->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (side->isVisibleTo(edit) && side->inherits("QToolButton")) room -= side->width();
  return room;
}

// The width a text takes, its glyphs' overhang included, and a little room.
int TextWidth(const QFontMetrics& metrics, const QString& text) {
  // The advance and the bounding box can differ when glyphs lean past their own width, so the
  // larger one counts.
  return std::max(metrics.horizontalAdvance(text), metrics.boundingRect(text).width()) + 4;
}

// The month's frame wide enough for the widest month to read whole, never under 150.
void FitMonthFrame(TGradientDecorator* frame, TPMonthYearEdit* edit) {
  if (!frame || !edit) return;
  const QFontMetrics metrics(edit->font());
  int widest = 0;
  for (const QStringView name : MonthNames)
    widest = std::max(widest, TextWidth(metrics, QStringLiteral("0000 ") + name.toString()));
  // What the frame needs besides the text is measured, not assumed: a frame of 150 with a text
  // room of 126 has 24 beside it, so a widest month of 140 makes the frame 164. The four zeros
  // above hold the place of the year.
  const int beside = frame->width() - TextRoom(edit);
  frame->resize(std::max(150, widest + beside), frame->height());
}

}  // namespace

// Follows the name now in the edit, so the lookup grows for a long name and shrinks again for a
// short one, down to 150. Without a lookup or its host the answer is 150.
int TMonthWorkerEdit::WorkerLookupWidth() const {
  TSimpleSelectEdit* edit = FWorkerLookup ? FWorkerLookup->Edit() : nullptr;
  if (!edit || !FWorkerHost) return 150;
  const int beside = FWorkerHost->width() - TextRoom(edit);
  return std::max(150, TextWidth(edit->fontMetrics(), edit->text()) + beside);
}

void TMonthWorkerEdit::FitTitleBar() {
  // The month reads whole whichever month it shows; the worker's name too.
  FitMonthFrame(FChooserFrame, FMonthEdit);
  if (FWorkerHost && FWorkerLookup) {
    const int width = WorkerLookupWidth();
    if (width != FWorkerHost->width()) {
      FWorkerHost->resize(width, FWorkerHost->height());
      FWorkerLookup->SetWidth(width);
    }
  }
}

// Right to left: the lookup, the label, the month, the title; a title that would run into the
// column's caption at the left is left out (the window's caption names it too), and captions
// that would run under the month as well.
void TMonthWorkerEdit::AlignTitleLabels() {
  if (GetClientPanel() && FWorkerHost && FWorkerLabel && FChooserFrame) {
    FitTitleBar();
    // In a client 1000 wide, a lookup of 200 starts at 790, a label of 120 at 670, a month of 150
    // at 670 - 5 - 150 = 515 and a title of 180 at 515 - 15 - 180 = 320. That title shows if the
    // captions at the left end at 310 or before.
    const int width = GetClientPanel()->width();
    const int lookup = FWorkerHost->width();
    FWorkerHost->setGeometry(width - lookup - 10, 4, lookup, 40);
    FWorkerLabel->move(FWorkerHost->x() - FWorkerLabel->width(), 7);
    FChooserFrame->move(FWorkerLabel->x() - 5 - FChooserFrame->width(), 4);
    int captions = 0;
    for (TPLabel* label : {SelectedLabel(), SmallLabel()})
      if (label) captions = std::max(captions, label->x() + label->width());
    // The captions may reach up to 10 pixels before the leftmost control still showing: the title
    // if it stayed, otherwise the month. isVisibleTo is asked because the answer is needed before
    // the window itself is shown.
    int free = FChooserFrame->x();
    if (TitleLabel()) {
      TitleLabel()->move(FChooserFrame->x() - 15 - TitleLabel()->width(), TitleLabel()->y());
      TitleLabel()->setVisible(TitleLabel()->x() >= captions + 10);
      if (TitleLabel()->isVisibleTo(this)) free = TitleLabel()->x();
    }
    // On a narrow screen the column's captions give way to the month too.
    for (TPLabel* label : {SelectedLabel(), SmallLabel()})
      if (label) label->setVisible(label->x() + label->width() + 10 <= free);
    return;
  }
  TTaskFlowEditAbs::AlignTitleLabels();
}

void TMonthWorkerEdit::PrepareRangeWindow(TFlowRangeDataEdit* window) {
  // The range belongs to the worker chosen on the title bar, whose id FillRange passes in, so the
  // field is not open to change.
  window->WorkerEditable = false;
}

qint64 TMonthWorkerEdit::GetWorkerId() {
  TDataDstAbs* value =
      FWorkerBuffer ? FWorkerBuffer->GetValueByName(QStringLiteral("worker_select")) : nullptr;
  return value ? value->GetInt64() : 0;
}

void TMonthWorkerEdit::MonthChanged() {
  if (!FPanel || !FMonthEdit) return;
  const double first = FMonthEdit->GetMonthYearAsDate();
  // Both sides are first days of a month, so comparing the doubles for equality is enough. The
  // test also ends the call that ShowMonth may cause after a refused save.
  if (first == FPanel->GetDate()) return;
  if (!SavedBeforeLoad(FPanel->HasDataToSave(), [this] { return FPanel->SaveChanges(); })) {
    ShowMonth(FMonthEdit, FPanel->GetDate());
    return;
  }
  FPanel->SetDate(first);
  FPanel->Reload();
  ReportedLoadFailure(FPanel->GetModel());
  // The figures of the month's year, not the ones of the month before.
  RefreshWorkerInfo();
  update();
}

void TMonthWorkerEdit::WorkerChanged() {
  if (!FPanel) return;
  const qint64 worker = GetWorkerId();
  if (worker == FPanel->GetWorkerId()) return;
  if (!SavedBeforeLoad(FPanel->HasDataToSave(), [this] { return FPanel->SaveChanges(); })) return;
  FPanel->SetWorkerId(worker);
  FPanel->Reload();
  ReportedLoadFailure(FPanel->GetModel());
  // The new name may be longer or shorter, so the lookup's width and everything to the left of it
  // are worked out again.
  AlignTitleLabels();
  update();
}

void TMonthWorkerEdit::RefreshWorkerInfo() {
  if (!FInfo) return;
  FInfo->SetWorkerId(GetWorkerId());
  FInfo->SetDate(FMonthEdit ? FMonthEdit->GetMonthYearAsDate() : FPanel->GetDate());
  FInfo->LoadAbsenceData();
  // Counted after the panel has loaded and in step with the server's figures: it is the part of
  // the year's leave that this month accounted for, and CountLeave later compares with it.
  FLoadedLeave = MonthLeaveCount();
  FInfo->update();
}

// Counts the rows whose symbol is displayed as exactly "U"; a row without a symbol value is passed
// over. It reads the model and so includes edits not saved yet. Without a panel the count is 0.
int TMonthWorkerEdit::MonthLeaveCount() {
  TFlowModelAbs* model = FPanel ? FPanel->GetModel() : nullptr;
  int used = 0;
  for (int line = 0; model && line < model->GetRowCount(); ++line)
    if (TDataDstAbs* symbol = model->GetRowValue(line, QStringLiteral("symbol")))
      if (symbol->GetDisplayText() == QLatin1String("U")) ++used;
  return used;
}

// The server counts the year's leave: days typed or removed in this month change that count.
void TMonthWorkerEdit::CountLeave() {
  if (!FInfo || !FPanel) return;
  FInfo->SetMonthLeave(FLoadedLeave, MonthLeaveCount());
}

void TMonthWorkerEdit::FillRange() {
  TFlowRangeDataEdit* range = GetRangeWindow();
  double date = FMonthEdit->GetMonthYearAsDate();
  TFlowGridEditorDst* grid = FPanel->GetGrid();
  const int line = grid->Row() - grid->GetHeaderRowCount();
  if (line >= 0 && line < FPanel->GetModel()->GetRowCount()) date += line;
  range->SetDate(date);
  range->SetWorkerId(GetWorkerId());
  if (range->ShowEditModal() != TModalResult::Ok) return;
  FPanel->Reload();
  // Comes after the reload, because the range may have added or removed leave days and the loaded
  // count is taken from the new rows.
  RefreshWorkerInfo();
  update();
}

// ===== the month of symbols ======================================================================

TMonthSymbolsEdit::TMonthSymbolsEdit(TPComponent* owner, bool readOnly)
    : TFlowWindowAbs(owner, readOnly) {}

TMonthSymbolsEdit::~TMonthSymbolsEdit() = default;

std::unique_ptr<TMonthSymbolsEdit> TMonthSymbolsEdit::CreateForMonth(TPComponent* owner,
                                                                     bool readOnly, double date) {
  auto window = PMake<TMonthSymbolsEdit>(owner, readOnly);
  window->Build(date);
  return window;
}

void TMonthSymbolsEdit::Build(double date) {
  FMonthEdit = AddMonthChooser(date);
  quint8 workerType = 0;
  if (IsWorkerTypeCompany()) {
    AddFillRangeButton();
    workerType = AddWorkerTypeChoice(std::make_unique<TMonthSymbolWorerTypeListener>(this));
  }
  FPanel =
      PMake<TMonthSymbolDataEditor>(nullptr, workerType, PlanningGroup(), FirstDayOfMonth(date));
  // As in the other planners, the failure is handled before the read-only flag goes to the panel
  // and into the window's caption.
  if (ReportedLoadFailure(FPanel->GetModel())) LoadFailed();
  FPanel->SetReadOnly(FReadOnly);
  FillClient(GetClientPanel(), FPanel.get());
  FPanel->Load();
  const QSize screen = ScreenSize();
  // A screen of 1616 or more gives a width of 1415, and one of 1600 gives 1400. The height follows
  // the grid's content up to the screen's height less 250.
  SetContentSize(screen.width() >= 1616 ? 1415 : screen.width() - 200,
                 std::min(FPanel->GetGrid()->GetContentHeight(), screen.height() - 250));
  setMinimumSize(500, 250 + GetFrameHeight());
  const QString caption = QStringLiteral("Miesięczna edycja symboli ewidencji");
  // The title ends in "w" (in), because the month in the chooser to its right completes the
  // phrase. The window's caption has no month after it and does without.
  SetTitle(caption + QStringLiteral(" w "));
  setWindowTitle(FReadOnly ? caption + QStringLiteral("- tylko do odczytu") : caption);
  FMonthEdit->onValueChanched = [this](TPObject*) { MonthChanged(); };
  FButtons.ArrangeControls(ButtonBar());
}

void TMonthSymbolsEdit::AlignTitleLabels() {
  TStandardFormEdit::AlignTitleLabels();
  if (!GetClientPanel()) return;
  // The month reads whole whichever month it shows.
  FitMonthFrame(FChooserFrame, FMonthEdit);
  if (FChooserFrame)
    FChooserFrame->move(GetClientPanel()->width() - FChooserFrame->width() - 10, 4);
  if (!TitleLabel()) return;
  // Read after FitMonthFrame, which may have widened the frame: a client of 1400 with a title of
  // 400 and a frame of 164 puts the title at 1400 - 400 - 164 - 15 = 821.
  const int frame = FChooserFrame ? FChooserFrame->width() : 0;
  TitleLabel()->move(GetClientPanel()->width() - TitleLabel()->width() - frame - 15,
                     TitleLabel()->y());
}

TFlowGridEditorDst* TMonthSymbolsEdit::EditingGrid() {
  return FPanel ? FPanel->GetGrid() : nullptr;
}

// Needs the panel that Build makes; SaveAndClose calls it when the user confirms.
bool TMonthSymbolsEdit::SaveEdits() { return FPanel->SaveChanges(); }

void TMonthSymbolsEdit::MonthChanged() {
  if (!FPanel || !FMonthEdit) return;
  const double first = FMonthEdit->GetMonthYearAsDate();
  if (first == FPanel->GetDate()) return;
  // When the save is refused, the chooser goes back to the month on display, so that the edits and
  // the month named above them still belong together.
  if (!SavedBeforeLoad(FPanel->HasDataToSave(), [this] { return FPanel->SaveChanges(); })) {
    ShowMonth(FMonthEdit, FPanel->GetDate());
    return;
  }
  FPanel->SetDate(first);
  FPanel->LoadData();
  update();
}

void TMonthSymbolsEdit::WorkerTypeChanged() {
  TWorkerTypeChoice* choice = WorkerTypeChoice();
  if (!FPanel || !choice || choice->WorkerType() == FPanel->GetWorkerType()) return;
  if (!SavedBeforeLoad(FPanel->HasDataToSave(), [this] { return FPanel->SaveChanges(); })) {
    // Puts the box back to the type whose workers are still shown. The value's listener calls this
    // method again, and the test at its top ends that call.
    choice->Restore(FPanel->GetWorkerType());
    return;
  }
  FPanel->SetWorkerType(choice->WorkerType());
  FPanel->LoadData();
  update();
}

void TMonthSymbolsEdit::FillRange() {
  TFlowRangeDataEdit* range = GetRangeWindow();
  double date = FMonthEdit->GetMonthYearAsDate();
  TMonthGridEditorDst* grid = FPanel->GetGrid();
  TFlowModelAbs* model = FPanel->GetModel();
  // Here the days are columns, and a column's definition is named by its day number: the name "17"
  // adds 16 to the first of the month. With the cursor in the header columns the first of the
  // month stays.
  const int column = grid->Col() - grid->GetHeaderColCount();
  if (column >= 0 && column < model->GetDataCount())
    date += model->GetDataDefinitions()->GetDefinition(column)->Name.toInt() - 1;
  range->SetDate(date);
  // The rows are workers in this window, so the line under the cursor gives the worker and not the
  // day.
  const int line = grid->Row() - grid->GetHeaderRowCount();
  if (line >= 0 && line < model->GetRowCount())
    if (TDataDstAbs* id = model->GetRowValue(line, QStringLiteral("id")))
      range->SetWorkerId(id->GetInt64());
  if (range->ShowEditModal() != TModalResult::Ok) return;
  FPanel->LoadData();
  update();
}
