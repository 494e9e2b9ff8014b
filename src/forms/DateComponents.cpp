/*
 * Field components that edit dates: a plain date, a month of a year, a date with time, and a
 * period. Each turns the value's stored text into its editor's state in SetControlText and back
 * into text in GetControlText. CreateControl makes the editor first, and HookControlEvents then
 * watches its focus. The three single edits commit the typed text on leaving, before HandleExit
 * runs; the period field writes its whole state as JSON from DoExit. The date and date-time fields
 * can also make a second edit for the value before the change.
 */
#include "forms/DateComponents.h"

#include <QtWidgets/QMenu>
#include <algorithm>
#include <cmath>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/SystemConstMappers.h"
#include "forms/ActionButtons.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"
#include "platform/PException.h"
#include "platformwidgets/PFocus.h"
#include "ui/UITheme.h"

namespace {

constexpr TColor Black = 0x000000;
constexpr TColor ForcedColor = 0x0000FF;

// The date edits' common make-up: no frame, framed by the decorator, the button's pictures
// once it has a parent.
template <class TEdit>
TEdit* MakeDateEdit(QPointer<TGradientDecorator>& decorator) {
  auto* edit = PNew<TEdit>(nullptr);
  edit->setFrame(false);
  decorator = DecorateFieldEditor(edit);
  edit->RebuildButton();
  return edit;
}

}  // namespace

// --- date ---------------------------------------------------------------------------------------

TDateEditComponent::~TDateEditComponent() {
  // The decorators are held by guarded pointers, so one already destroyed with its parent widget
  // reads as null here and the delete does nothing.
  delete FPreviousDecorator.data();
  delete FDecorator.data();
}

// Kind 0 makes the field's own edit and kind 1 the edit of the previous value; other kinds have no
// control. The decorator is returned, not the edit, because it is the outer widget to be placed.
QWidget* TDateEditComponent::CreateControl(int kind) {
  if (kind == 0) {
    FEdit = MakeDateEdit<TPDateEdit>(FDecorator);
    // The value follows every completed date, not only on leaving.
    FEdit->onValueChanched = [this](TPObject*) { SetValueText(GetControlText()); };
    return FDecorator;
  }
  if (kind != 1) return nullptr;
  FPreviousEdit = MakeDateEdit<TPDateEdit>(FPreviousDecorator);
  // Click focus keeps the previous value out of the Tab order while the mouse can still reach it.
  FPreviousEdit->setFocusPolicy(Qt::ClickFocus);
  SetFontColor(FPreviousEdit, TUIThemeFactory::GetTheme()->GetReadOnlyTextColor());
  // What the user types there is the value before the change.
  WatchFocus(FPreviousEdit, nullptr, [this] {
    if (GetValue() && FPreviousEdit)
      GetValue()->GetBeforeValue()->SetText(DateToJsonText(FPreviousEdit->Date()));
  });
  return FPreviousDecorator;
}

void TDateEditComponent::SetShowPreviousValue(TShowPreviousValue mode) {
  // The correction mode is ignored, so the field stays in the mode it had.
  if (mode != TShowPreviousValue::spCorrection) TEditComponentAbs::SetShowPreviousValue(mode);
}

QString TDateEditComponent::GetControlText() {
  return FEdit ? DateToJsonText(FEdit->Date()) : QString();
}

void TDateEditComponent::SetControlText(const QString& text) {
  if (!FEdit) return;
  FEdit->SetDate(JsonTextToDate(text));
  // The previous edit exists only if kind 1 was created, and it is filled only in the spPrevious
  // mode, from the before value rather than from the text passed in.
  if (FPreviousEdit && PreviousValueMode() == TShowPreviousValue::spPrevious && GetValue())
    FPreviousEdit->SetDate(JsonTextToDate(GetValue()->GetBeforeValue()->GetText()));
}

// The focus watch hears the exit before the edit: the edit reads its text first.
void TDateEditComponent::HookControlEvents() {
  if (FEdit)
    WatchFocus(
        FEdit, [this] { HandleEnter(); },
        [this] {
          if (FEdit) FEdit->CommitText();
          HandleExit();
        });
}

IPopupEventSource* TDateEditComponent::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

bool TDateEditComponent::CanFocus() {
  return FDecorator && FDecorator->CanFocus() && FEdit && FEdit->isEnabled() && FEdit->isVisible();
}

void TDateEditComponent::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FDecorator) FDecorator->SetFocused(true);
}

void TDateEditComponent::DoExit() {
  TEditComponentAbs::DoExit();
  if (FDecorator) FDecorator->SetFocused(false);
}

void TDateEditComponent::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  const TColor colour = value ? TUIThemeFactory::GetTheme()->GetTextColor() : Black;
  // Either edit may be missing, as each is made by its own CreateControl call. The button is
  // disabled separately from the edit's read-only flag, so that the date cannot be picked through
  // it.
  for (TPDateEdit* edit : {FEdit.data(), FPreviousEdit.data()}) {
    if (!edit) continue;
    edit->setReadOnly(value);
    edit->Button()->setEnabled(!value);
  }
  if (FDecorator) FDecorator->SetReadOnly(value);
  if (FPreviousDecorator) FPreviousDecorator->SetReadOnly(value);
  // Only the main edit changes colour; the previous one keeps the read-only colour it got when it
  // was made.
  SetFontColor(FEdit, colour);
}

// --- month of a year
// ------------------------------------------------------------------------------

TMonthYearComponent::~TMonthYearComponent() { delete FDecorator.data(); }

QWidget* TMonthYearComponent::CreateControl(int kind) {
  // There is no previous-value edit for a month: kind 1 gives null like any other kind but 0.
  if (kind != 0) return nullptr;
  FEdit = MakeDateEdit<TPMonthYearEdit>(FDecorator);
  return FDecorator;
}

QString TMonthYearComponent::GetControlText() {
  // The value travels as a whole number in text form, with "0" standing in while there is no edit.
  return FEdit ? QString::number(FEdit->Value()) : QStringLiteral("0");
}

void TMonthYearComponent::SetControlText(const QString& text) {
  if (!FEdit) return;
  // Empty text is taken as 0 before parsing, so ParseInt64 never sees an empty string.
  FEdit->SetValue(text.isEmpty() ? 0 : static_cast<int>(ParseInt64(text)));
}

void TMonthYearComponent::HookControlEvents() {
  if (FEdit)
    WatchFocus(
        FEdit, [this] { HandleEnter(); },
        [this] {
          // GetControlText reads the edit's value, not its raw text, so what was typed has to be
          // committed before HandleExit.
          if (FEdit) FEdit->CommitText();
          HandleExit();
        });
}

IPopupEventSource* TMonthYearComponent::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

void TMonthYearComponent::DoEnter() {
  TEditComponentAbs::DoEnter();
  if (FDecorator) FDecorator->SetFocused(true);
}

void TMonthYearComponent::DoExit() {
  TEditComponentAbs::DoExit();
  if (FDecorator) FDecorator->SetFocused(false);
}

void TMonthYearComponent::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (FEdit) {
    FEdit->setReadOnly(value);
    FEdit->Button()->setEnabled(!value);
    SetFontColor(FEdit, value ? TUIThemeFactory::GetTheme()->GetTextColor() : Black);
  }
  if (FDecorator) FDecorator->SetReadOnly(value);
}

// --- date and time ------------------------------------------------------------------------------

TDateTimeEditComponent::~TDateTimeEditComponent() {
  delete FPreviousDecorator.data();
  delete FDecorator.data();
}

QWidget* TDateTimeEditComponent::CreateControl(int kind) {
  // The definition's format is taken before either edit is made, since both receive FKind below.
  // Without a definition FKind keeps what it held, for instance from an earlier SetFormatKind.
  if (GetDefinition()) FKind = GetDefinition()->DateTimeFormat;
  if (kind == 0) {
    FEdit = MakeDateEdit<TPDateTimeEdit>(FDecorator);
    FEdit->SetFormatKind(FKind);
    return FDecorator;
  }
  if (kind != 1) return nullptr;
  FPreviousEdit = MakeDateEdit<TPDateTimeEdit>(FPreviousDecorator);
  FPreviousEdit->SetFormatKind(FKind);
  FPreviousEdit->setFocusPolicy(Qt::ClickFocus);
  SetFontColor(FPreviousEdit, TUIThemeFactory::GetTheme()->GetReadOnlyTextColor());
  // The before value is written when the focus leaves the previous edit; a date of 0 means no date
  // and is stored as empty text.
  WatchFocus(FPreviousEdit, nullptr, [this] {
    if (GetValue() && FPreviousEdit)
      GetValue()->GetBeforeValue()->SetText(
          FPreviousEdit->DateTime() == 0 ? QString() : FPreviousEdit->FormatValue());
  });
  return FPreviousDecorator;
}

void TDateTimeEditComponent::SetShowPreviousValue(TShowPreviousValue mode) {
  if (mode != TShowPreviousValue::spCorrection) TEditComponentAbs::SetShowPreviousValue(mode);
}

void TDateTimeEditComponent::SetFormatKind(quint8 kind) {
  // The kind is kept here as well as in the edits, because FormatValueText and ReadValueText
  // choose the text form by it.
  FKind = kind;
  if (FEdit) FEdit->SetFormatKind(kind);
  if (FPreviousEdit) FPreviousEdit->SetFormatKind(kind);
}

QString TDateTimeEditComponent::FormatValueText() const {
  // A date of 0 is an empty field, and a kind above 4 has no text form here; both give empty text.
  // Kind 0 is written as kind 2, while kinds 1 to 4 are passed on unchanged.
  if (!FEdit || FEdit->DateTime() == 0 || FKind > 4) return QString();
  return FormatDateByKind(FKind == 0 ? 2 : FKind, FEdit->DateTime());
}

double TDateTimeEditComponent::ReadValueText(const QString& text) const {
  if (text.isEmpty()) return 0;
  // Time-only kinds keep "hh:nn[:ss]"; a full date-time text still reads.
  double time = 0;
  // A text that TimeTextToDate refuses falls through to the full date-time reading, so kinds 3 and
  // 4 accept both forms.
  if ((FKind == 3 || FKind == 4) && TimeTextToDate(text, time)) return time;
  return JsonTextToDate(text);
}

QString TDateTimeEditComponent::GetControlText() {
  // A time-only field the user did not change keeps the stored text: a full date-time from the
  // server is not cut to its time by merely passing through the field.
  if ((FKind == 3 || FKind == 4) && GetValue() && FEdit) {
    const QString stored = GetValue()->GetText();
    // Both sides are compared as formatted text. With a kind that shows hours and minutes, a
    // stored date-time at 14:30 matches a field showing 14:30 and is returned whole; once the user
    // enters 15:00 the texts differ and the new time is returned. A stored text that cannot be
    // converted counts as changed, so the exception ends here and the edit's text is used.
    try {
      if (FormatDateByKind(FKind, ReadValueText(stored)) == FormatValueText()) return stored;
    } catch (const EConvertError&) {}
  }
  return FormatValueText();
}

void TDateTimeEditComponent::SetControlText(const QString& text) {
  if (!FEdit) return;
  // Reading through ReadValueText, as GetControlText does for the stored text, keeps the two sides
  // of its comparison alike.
  FEdit->SetDateTime(ReadValueText(text));
  if (FPreviousEdit && PreviousValueMode() == TShowPreviousValue::spPrevious && GetValue())
    FPreviousEdit->SetDateTime(ReadValueText(GetValue()->GetBeforeValue()->GetText()));
}

void TDateTimeEditComponent::HookControlEvents() {
  if (FEdit)
    WatchFocus(
        FEdit, [this] { HandleEnter(); },
        [this] {
          if (FEdit) FEdit->CommitText();
          HandleExit();
        });
}

IKeyEventSource* TDateTimeEditComponent::GetKeyEventSource() {
  return FEdit ? FEdit->GetEventSource() : nullptr;
}

IPopupEventSource* TDateTimeEditComponent::GetPopupEventSource() {
  return FEdit ? FEdit->GetPopupEventSource() : nullptr;
}

void TDateTimeEditComponent::DoEnter() {
  TEditComponentAbs::DoEnter();
  // A read-only field can still be clicked into, but it does not show the focused look.
  if (FDecorator && FEdit && !FEdit->isReadOnly()) FDecorator->SetFocused(true);
}

void TDateTimeEditComponent::DoExit() {
  TEditComponentAbs::DoExit();
  if (FDecorator) FDecorator->SetFocused(false);
}

void TDateTimeEditComponent::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (FEdit) {
    FEdit->setReadOnly(value);
    // Tab skips a locked field, while a click still gives it the focus.
    FEdit->setFocusPolicy(value ? Qt::ClickFocus : Qt::StrongFocus);
    FEdit->ReadOnlyMirror = value;
    FEdit->Button()->setEnabled(!value);
  }
  if (FDecorator) FDecorator->SetReadOnly(value);
  // The colour is worked out after the base class has taken the new state, which UpdateFontColor
  // reads back through ReadOnly.
  UpdateFontColor();
}

void TDateTimeEditComponent::SetForcedMode(quint8 mode) {
  TEditComponentAbs::SetForcedMode(mode);
  UpdateFontColor();
}

void TDateTimeEditComponent::UpdateFontColor() {
  // Read-only wins over a forced mode: a locked field with forced mode 1 gets the theme's text
  // colour, and gets ForcedColor once it is unlocked.
  SetFontColor(FEdit, ReadOnly()          ? TUIThemeFactory::GetTheme()->GetTextColor()
                      : ForcedMode() != 0 ? ForcedColor
                                          : Black);
}

void TDateTimeEditComponent::SetVisible(bool value) {
  TEditComponentAbs::SetVisible(value);
  if (FDecorator) FDecorator->setVisible(value);
}

// --- date range ---------------------------------------------------------------------------------

TDateEditRangeComponent::~TDateEditRangeComponent() {
  if (FPanel && FPanel->Control()) delete FPanel->Control();
}

QWidget* TDateEditRangeComponent::CreateControl(int kind) {
  // The panel is made once; a repeated call returns null and leaves the existing one in place.
  if (kind != 0 || FPanel) return nullptr;
  FPanel = Service<IDateRangePanels>().CreatePanel();
  if (!FPanel) return nullptr;
  // The field's focus is its first input's (the period list): the panel itself takes no keys.
  QWidget* panel = FPanel->Control();
  if (QWidget* first = FirstTabStop(panel)) panel->setFocusProxy(first);
  return panel;
}

QString TDateEditRangeComponent::GetControlText() {
  if (!FPanel) return QString();
  // The builder is a member used again for each call, so members left from the last period must be
  // cleared first.
  FBuilder.Clear();
  FBuilder.AddInt64(QStringLiteral("duration"), FPanel->GetDuration());
  FBuilder.AddDate(QStringLiteral("first_date"), FPanel->GetFirstDate());
  FBuilder.AddDate(QStringLiteral("second_date"), FPanel->GetSecondDate());
  QString id;
  GetRangePeriodTypeId(static_cast<TFilterPeriodType>(FPanel->GetPeriodType()), id);
  FBuilder.AddString(QStringLiteral("id_sys_const_fk-date_period_type"), id);
  // The same string receives each identifier in turn. Clearing it keeps the period type's
  // identifier from passing for a time grain if the next call writes nothing.
  id.clear();
  GetTimeGrainId(static_cast<TTimeGrain>(FPanel->GetTimeGrain()), id);
  FBuilder.AddString(QStringLiteral("id_sys_const_fk-date_time_grain_type"), id);
  id.clear();
  GetDateFilterWorkModeId(FPanel->GetWorkMode(), id);
  FBuilder.AddString(QStringLiteral("id_sys_const_list-date_work_mode"), id);
  return FBuilder.GetJson(true);
}

void TDateEditRangeComponent::SetControlText(const QString& text) {
  // Empty text leaves the panel showing the period it already has.
  if (!FPanel || text.isEmpty()) return;
  TJsonValue period;
  TJsonParser::Parse(text, &period);
  // A period written without its work mode (a saved setting, a remembered filter) keeps the
  // mode of the range's row, which the condition gave it.
  const TJsonValue* mode = period.FindChild(QStringLiteral("id_sys_const_list-date_work_mode"));
  auto* range = dynamic_cast<TDateTimeRangeTable*>(GetValue());
  const TDateTimeRangeData* row = range ? range->GetRange(0) : nullptr;
  // A work mode that is present but empty counts as not written.
  const bool written = mode && !mode->GetText().isEmpty();
  // A written mode comes first, then the row's, then the panel's own. With no written mode, a row
  // mode of 2 sets 2; a row mode of 0 leaves a panel already at 3 alone, and only a panel at 0
  // gets the mode that the mapper gives for 0.
  if (!written && row && row->DateWorkMode != 0)
    FPanel->SetWorkMode(row->DateWorkMode);
  else if (written || FPanel->GetWorkMode() == 0)
    FPanel->SetWorkMode(GetDateFilterWorkMode(written ? mode->GetInteger() : 0));
  // A date missing from the period reads as 0.
  auto dateOf = [&period](const QString& key) {
    TJsonValue* member = period.FindChild(key);
    return member ? member->GetDateTime() : 0.0;
  };
  const double first = dateOf(QStringLiteral("first_date"));
  const double second = dateOf(QStringLiteral("second_date"));
  TJsonValue* duration = period.FindChild(QStringLiteral("duration"));
  // A period written without a duration counts as one unit.
  const qint64 count = duration ? duration->GetInt64() : 1;
  const TFilterPeriodType type =
      GetRangePeriodType(period.GetChildString(QStringLiteral("id_sys_const_fk-date_period_type")));
  const TTimeGrain grain =
      GetTimeGrain(period.GetChildString(QStringLiteral("id_sys_const_fk-date_time_grain_type")));
  // The time grain goes before the period type. Both are passed as plain integers, so swapping
  // them would still compile.
  FPanel->SetPeriod(static_cast<int>(grain), static_cast<int>(type), first, second, count);
}

void TDateEditRangeComponent::HookControlEvents() {
  if (!FPanel) return;
  QWidget* panel = FPanel->Control();
  // The panel consists of several inputs, so each descendant is watched. The list is taken once:
  // an input added to the panel later would not report its focus.
  for (QWidget* child : panel->findChildren<QWidget*>())
    WatchFocus(
        child, [this] { HandleEnter(); }, [this] { HandleExit(); });
}

void TDateEditRangeComponent::DoExit() {
  TEditComponentAbs::DoExit();
  SetValueText(GetControlText());
}

void TDateEditRangeComponent::SetReadOnly(bool value) {
  TEditComponentAbs::SetReadOnly(value);
  if (!FPanel) return;
  // Disabling a direct child disables all the widgets inside it, so going deeper is not needed;
  // the panel widget itself stays enabled.
  for (QWidget* child : FPanel->Control()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    child->setEnabled(!value);
}

int TDateEditRangeComponent::GetMinWidth() {
  // The panel asks for more than 320 px when its dates take more in the font.
  const int panel =
      std::max(320, FPanel && FPanel->Control() ? FPanel->Control()->minimumWidth() : 0);
  // The caption needs its own room only when it stands beside the panel: a caption of 80 pixels
  // and a panel of 320 give 80 + 320 + 7 = 407, against 320 with the caption above.
  return CaptionAbove() ? panel : CaptionLabel()->sizeHint().width() + panel + 7;
}
