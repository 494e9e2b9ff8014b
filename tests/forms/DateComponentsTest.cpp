// The date, month-year, date-time, date-range, duration and document-number field components:
// what they show of their value and what typing, leaving and their dialogs write back.

#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSpinBox>

#include "FormsTestSupport.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "forms/DateComponents.h"
#include "forms/DurationComponents.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "forms/FormEdit.h"
#include "foundation/libDate.h"
#include "platformwidgets/PStdControls.h"
#include "support/LayoutCheck.h"
#include "support/ScriptedDialogs.h"
#include "ui/Buttons.h"
#include "ui/UITheme.h"

namespace {

// Sends one key press per character, with both a key code and the character as text. Digits are
// offset from Key_0, so '7' becomes Key_0 + 7. Whatever is not a digit, colon or comma is taken
// for a letter, so 'm' becomes Key_A + 12. Pass only those kinds of character, because others give
// a key code that does not match them.
void Type(QWidget* control, const QString& text) {
  for (QChar c : text) {
    const int key = c.isDigit() ? Qt::Key_0 + c.digitValue()
                    : c == u':' ? Qt::Key_Colon
                    : c == u',' ? Qt::Key_Comma
                                : Qt::Key_A + (c.toUpper().unicode() - u'A');
    PressKey(control, key, Qt::NoModifier, QString(c));
  }
}

// Delivers the focus-out event directly, so the control needs neither real focus nor an active
// window. sendEvent is synchronous, so the write-back can be checked on the next line.
void Leave(QWidget* control) {
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(control, &out);
}

// The date-period panel as the filters will give it: a widget with a few inputs.
class StandInPanel : public IDateRangePanel {
public:
  // The two inputs are there so that the read-only check has children to find. An empty widget
  // would let its loop pass without checking anything.
  StandInPanel() : FWidget(new QWidget) {
    new QSpinBox(FWidget);
    new QCheckBox(FWidget);
  }
  QWidget* Control() override { return FWidget; }
  qint64 GetDuration() override { return Count; }
  double GetFirstDate() override { return First; }
  double GetSecondDate() override { return Second; }
  int GetPeriodType() override { return Type; }
  int GetTimeGrain() override { return Grain; }
  int GetWorkMode() override { return Mode; }
  void SetWorkMode(int mode) override { Mode = mode; }
  // Stores the arguments untouched, so a test can see what the component passed in and can change
  // one field before reading the period back. The work mode is not part of this call and arrives
  // through SetWorkMode.
  void SetPeriod(int grain, int type, double first, double second, qint64 count) override {
    Grain = grain;
    Type = type;
    First = first;
    Second = second;
    Count = count;
  }
  qint64 Count = 1;
  double First = 0, Second = 0;
  int Type = 0, Grain = 0, Mode = 1;

private:
  // QPointer turns null when the widget is destroyed, for example by its Qt parent. The panel
  // itself never deletes the widget.
  QPointer<QWidget> FWidget;
};

class StandInPanels : public IDateRangePanels {
public:
  // Ownership goes to the caller, and Last keeps only a plain pointer to the newest panel. It may
  // be used only while the component that asked for the panel keeps it alive.
  std::unique_ptr<IDateRangePanel> CreatePanel() override {
    auto panel = std::make_unique<StandInPanel>();
    Last = panel.get();
    return panel;
  }
  StandInPanel* Last = nullptr;
};

class DateComponentsTest : public FormsTest {
protected:
  // Registers the component's placeable with the fixture, gives it a parent and bounds, and binds
  // the value last, so the value meets a component that is already in place. A null value leaves
  // the component unbound.
  template <class T>
  T* Put(T* component, TDataDstAbs* value) {
    placed.emplace_back(component->GetPlaceable());
    component->SetParent(&window);
    component->GetPlaceable()->SetBounds(10, 20, 300, 22);
    if (value) component->SetValue(value);
    return component;
  }
  // Definitions are given the addresses of these domains, so the domains are fixture members and
  // last for the whole test body.
  EditorDomain<TDateTimeData> dates;
  EditorDomain<TMonthYearData> months;
  EditorDomain<TTimeDurationData> durations;
  EditorDomain<TJsonData> periods;
};

TEST_F(DateComponentsTest, ADateFollowsEveryCompletedDateAndKeepsItsTimeOfDay) {
  TDataDefinition* definition = Define(QStringLiteral("data"), QStringLiteral("Data"), &dates);
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("2024-05-01"));
  auto* component = Put(PNew<TDateEditComponent>(definition), value);
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("2024-05-01"));
  // Position 8 is just after "2024-05-", so typing 17 replaces the day 01 and leaves the year and
  // month alone.
  component->Edit()->setCursorPosition(8);
  Type(component->Edit(), QStringLiteral("17"));
  // Before the field is left.
  EXPECT_EQ(value->GetText(), QStringLiteral("2024-05-17"));

  // The field shows only the date part. Leaving it without typing must not write that shortened
  // text back, or 10:30:00 would be lost.
  value->SetText(QStringLiteral("2024-05-01 10:30:00"));
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("2024-05-01"));
  Leave(component->Edit());
  EXPECT_EQ(value->GetText(), QStringLiteral("2024-05-01 10:30:00"));

  // The previous value has an edit of its own whose date is written as the value before.
  value->GetBeforeValue()->SetText(QStringLiteral("2023-12-31"));
  component->SetShowPreviousValue(TShowPreviousValue::spPrevious);
  ASSERT_NE(component->PreviousEdit(), nullptr);
  // The text is set again after the mode switch, and the new edit is then expected to show the
  // before value, 2023-12-31, and not the current date passed here.
  component->SetControlText(value->GetText());
  EXPECT_EQ(component->PreviousEdit()->text(), QStringLiteral("2023-12-31"));
  component->PreviousEdit()->SetDate(JsonTextToDate(QStringLiteral("2023-11-30")));
  // Leaving the previous edit writes to the before value, through the same focus-out path as the
  // main edit.
  Leave(component->PreviousEdit());
  EXPECT_EQ(value->GetBeforeValue()->GetText(), QStringLiteral("2023-11-30"));

  // Read-only has to cover the button as well as the text, since the button is a second way to
  // change the date.
  value->SetReadOnly(true);
  EXPECT_TRUE(component->Edit()->isReadOnly());
  EXPECT_FALSE(component->Edit()->Button()->isEnabled());
  // A correction display has no date control of its own; nothing breaks.
  component->SetShowPreviousValue(TShowPreviousValue::spCorrection);
  EXPECT_EQ(component->AfterControl(), nullptr);
}

TEST_F(DateComponentsTest, AMonthYearWritesZeroForNothingAndReadsWhatWasTyped) {
  TDataDefinition* definition = Define(QStringLiteral("okres"), QStringLiteral("Okres"), &months);
  TDataDstAbs* value = ValueOf(definition);
  auto* component = Put(PNew<TMonthYearComponent>(definition), value);
  // An empty month is written as "0" and not as empty text.
  EXPECT_EQ(component->GetControlText(), QStringLiteral("0"));
  // The stored number is the year times 100 plus the month: 2024 * 100 + 5 = 202405, shown with
  // the Polish month name.
  value->SetText(QStringLiteral("202405"));
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("2024 Maj"));
  // The old "2024 Maj" is removed first, so that the typed digits are the whole text when the
  // field is left.
  component->Edit()->clear();
  Type(component->Edit(), QStringLiteral("202412"));
  Leave(component->Edit());
  EXPECT_EQ(value->GetText(), QStringLiteral("202412"));
  // Leaving the field also rewrites the typed digits in the display form, so 202412 becomes the
  // year and the month name.
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("2024 Grudzień"));
  // No control for a previous value.
  component->SetShowPreviousValue(TShowPreviousValue::spPrevious);
  EXPECT_EQ(component->PreviousControl(), nullptr);
}

TEST_F(DateComponentsTest, ADateTimeShowsAndWritesTheFormOfItsKind) {
  // What the component writes, and what the value keeps of it.
  const struct {
    // Copied into the definition's DateTimeFormat, which selects the form the component shows and
    // writes.
    quint8 kind;
    QString stored;
    QString shown;
    QString typed;
    QString written;
    // A null string here means that the value's own text is not checked. The row with only a year
    // typed uses this.
    QString kept;
  } cases[] = {
      {1, QString(), QStringLiteral("rrrr-mm-dd 00:00"), QStringLiteral("202401021545"),
       QStringLiteral("2024-01-02 15:45"), QStringLiteral("2024-01-02 15:45:00")},
      {1, QString(), QStringLiteral("rrrr-mm-dd 00:00"), QStringLiteral("2024"), QString(),
       QString()},
      {0, QStringLiteral("2024-05-06 12:30:00"), QStringLiteral("2024-05-06 12:30:00"), QString(),
       QStringLiteral("2024-05-06 12:30:00"), QStringLiteral("2024-05-06 12:30:00")},
      {3, QStringLiteral("2024-05-06 09:45:00"), QStringLiteral("09:45"), QString(),
       QStringLiteral("2024-05-06 09:45:00"), QStringLiteral("2024-05-06 09:45:00")},
      // A time-only value keeps the time alone.
      {3, QStringLiteral("09:45"), QStringLiteral("09:45"), QStringLiteral("1015"),
       QStringLiteral("10:15"), QStringLiteral("10:15")},
      {4, QString(), QStringLiteral("00:00:00"), QStringLiteral("083015"),
       QStringLiteral("08:30:15"), QStringLiteral("08:30:15")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TDataDefinition* definition = Define(QStringLiteral("kiedy"), QStringLiteral("Kiedy"), &dates);
    // The format is set before the component is created from the definition, so the component
    // starts out in the right form.
    definition->DateTimeFormat = c.kind;
    TDataDstAbs* value = ValueOf(definition, c.stored);
    auto* component = Put(PNew<TDateTimeEditComponent>(definition), value);
    EXPECT_EQ(component->Edit()->text(), c.shown);
    // Typing from position 0 fills the form from the left and passes over the separators, so
    // 202401021545 becomes 2024-01-02 15:45. Rows with nothing typed go straight to Leave and show
    // that the stored value survives it.
    component->Edit()->setCursorPosition(0);
    Type(component->Edit(), c.typed);
    Leave(component->Edit());
    // The component's text can be shorter than what the value keeps: kind 1 writes 2024-01-02
    // 15:45 and the value adds the seconds, :00. A form filled only as far as the year writes
    // empty text. Kind 3 shows just 09:45 but writes the stored date along with it.
    EXPECT_EQ(component->GetControlText(), c.written);
    if (!c.kept.isNull()) {
      EXPECT_EQ(value->GetText(), c.kept);
    }
  }
}

TEST_F(DateComponentsTest, ADateRangeIsThePeriodObjectWithItsSixMembersInOrder) {
  StandInPanels panels;
  standIns.Install<IDateRangePanels>(&panels);
  TDataDefinition* definition =
      Define(QStringLiteral("zakres"), QStringLiteral("Zakres"), &periods);
  TDataDstAbs* value = ValueOf(definition);
  auto* component = Put(PNew<TDateEditRangeComponent>(definition), value);
  ASSERT_NE(panels.Last, nullptr);
  // The text carries ids, while the panel works with small numbers: "442" becomes type 6, "135"
  // grain 2 and "184" mode 2. The duration is left out here, and the count is then expected to be
  // 1.
  component->SetControlText(
      QStringLiteral(R"({"first_date":'2024-01-01',"second_date":'2024-03-31',)"
                     R"("id_sys_const_fk-date_period_type":"442",)"
                     R"("id_sys_const_fk-date_time_grain_type":"135",)"
                     R"("id_sys_const_list-date_work_mode":"184"})"));
  EXPECT_EQ(panels.Last->Count, 1);
  EXPECT_EQ(panels.Last->Type, 6);
  EXPECT_EQ(panels.Last->Grain, 2);
  EXPECT_EQ(panels.Last->Mode, 2);
  EXPECT_EQ(DateToJsonText(panels.Last->First), QStringLiteral("2024-01-01"));
  // Only the count changes, so the other five members must come back as they were read. The whole
  // string is compared, which also fixes the member order, the single quotes around the dates and
  // the unquoted duration.
  panels.Last->Count = 3;
  EXPECT_EQ(component->GetControlText(),
            QStringLiteral(R"({"duration":3,"first_date":'2024-01-01',)"
                           R"("second_date":'2024-03-31',"id_sys_const_fk-date_period_type":"442",)"
                           R"("id_sys_const_fk-date_time_grain_type":"135",)"
                           R"("id_sys_const_list-date_work_mode":"184"})"));
  // Read-only is applied to the panel's children one by one, so the component needs to know
  // nothing about which inputs a panel has.
  component->SetReadOnly(true);
  for (QWidget* child : panels.Last->Control()->findChildren<QWidget*>())
    EXPECT_FALSE(child->isEnabled());
  // The caption's width is part of the minimum, so a longer caption makes the whole field wider.
  EXPECT_EQ(component->GetMinWidth(), component->CaptionLabel()->sizeHint().width() + 327);
}

TEST_F(DateComponentsTest, ADurationIsWrittenInMillisecondsAndAForcedOneShowsZeroInRed) {
  TDataDefinition* definition = Define(QStringLiteral("czas"), QStringLiteral("Czas"), &durations);
  // 27000000 ms / 60000 = 450 minutes, which is 7 hours and 30 minutes.
  TDataDstAbs* value = ValueOf(definition, QStringLiteral("27000000"));
  auto* component = Put(PNew<TTimeDurationEditComponent>(definition), value);
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("07:30"));
  component->Edit()->clear();
  // Minutes above 59 are accepted and carried over: 1:90 is 60 + 90 = 150 minutes, so 9000000 ms
  // is written and the field then shows 02:30.
  Type(component->Edit(), QStringLiteral("1:90"));
  EXPECT_TRUE(component->IsCaretAtEnd());
  Leave(component->Edit());
  EXPECT_EQ(value->GetText(), QStringLiteral("9000000"));
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("02:30"));

  component->Edit()->clear();
  // A key press follows the clear, so the field also handles an editing key while it is empty.
  // Leaving it then writes empty text, not a zero duration.
  PressKey(component->Edit(), Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
  Leave(component->Edit());
  EXPECT_EQ(value->GetText(), QString());
  EXPECT_EQ(component->Edit()->text(), QString());
  // Forcing makes the empty value visible as 00:00. The colour constant has red in its low byte,
  // so 0x0000FF is red, not blue.
  component->SetForcedMode(1);
  EXPECT_EQ(component->Edit()->text(), QStringLiteral("00:00"));
  EXPECT_EQ(component->Edit()->palette().color(QPalette::Text), ColorToQColor(0x0000FF));
}

class NumerationTest : public DateComponentsTest {
protected:
  // The numeration's sub-table value: one row with the number and its formatted form.
  TDataDstAbs* NumberValue(const QString& number, const QString& formatted) {
    TDataDefinition* definition =
        Define(QStringLiteral("numer"), QStringLiteral("Numer dokumentu"), &periods);
    TDataDstAbs* value = ValueOf(definition);
    // The value is made an array, and the row below an object, before anything is added to them.
    value->SetKind(TJsonKind::jkArray);
    auto* row = PNew<TJsonValue>();
    row->SetKind(TJsonKind::jkObject);
    row->SetChildString(QStringLiteral("no"), number);
    if (!formatted.isNull()) row->SetChildString(QStringLiteral("formated_no"), formatted);
    value->AddItem(row);
    return value;
  }
};

TEST_F(NumerationTest, ANewDocumentOffersTheCentredButtonAndANumberedOneItsBoldNumber) {
  TDataDstAbs* fresh = NumberValue(QStringLiteral("0"), QString());
  // Qt holds back the resize event of a widget that is not visible, so the window is shown before
  // the panels are resized and their layout is checked.
  window.show();
  auto* component = Put(PNew<TNumerationComponent>(fresh->GetDefinition()), fresh);
  component->Panel()->resize(400, 25);
  EXPECT_EQ(component->DisplayMode(), 1);
  // isHidden tells whether the label itself was hidden, whatever the state of its parents.
  EXPECT_TRUE(component->NumberLabel()->isHidden());
  EXPECT_EQ(component->Button()->text(), QStringLiteral("Nadaj numer ręcznie..."));
  // Both sides use the button's real width. A button 125 wide in a panel of 400 would start at
  // (400 - 125) / 2 = 137.
  EXPECT_EQ(component->Button()->x(), (400 - component->Button()->width()) / 2);

  TDataDstAbs* numbered = NumberValue(QStringLiteral("12"), QStringLiteral("FV/12/2024"));
  auto* other = Put(PNew<TNumerationComponent>(numbered->GetDefinition()), numbered);
  other->Panel()->resize(300, 25);
  EXPECT_EQ(other->DisplayMode(), 2);
  EXPECT_EQ(other->NumberLabel()->text(), QStringLiteral("FV/12/2024"));
  EXPECT_TRUE(other->NumberLabel()->font().bold());
  EXPECT_EQ(other->Button()->text(), QStringLiteral("Zmień..."));
  // QRect::right() is left + width - 1, so 299 is the last pixel of a panel 300 wide and the
  // button touches the right edge.
  EXPECT_EQ(other->Button()->geometry().right(), 299);
  // A second width shows that the button is moved on every resize and not only placed once.
  other->Panel()->resize(500, 25);
  EXPECT_EQ(other->Button()->geometry().right(), 499);
  // Each button is its window's width, widened where its caption needs more.
  const struct {
    TNumerationComponent* shown;
    int width;
  } buttons[] = {{component, 125}, {other, 60}};
  for (const auto& b : buttons) {
    SCOPED_TRACE(b.shown->Button()->text().toStdString());
    // The widths 125 and 60 are lower limits. The expected width is worked out from the caption,
    // so the test holds whatever font the machine uses.
    EXPECT_EQ(b.shown->Button()->width(), WidthShowingCaption(b.shown->Button(), b.width));
    EXPECT_LE(NeededTextWidth(b.shown->Button()), b.shown->Button()->width());
  }

  // Only the button is disabled. The number stays in the theme's normal text colour so that it can
  // still be read.
  other->SetReadOnly(true);
  EXPECT_FALSE(other->Button()->isEnabled());
  EXPECT_EQ(other->NumberLabel()->palette().color(QPalette::WindowText),
            ColorToQColor(TUIThemeFactory::GetTheme()->GetTextColor()));
}

TEST_F(NumerationTest, TheDialogChangesTheNumberOnlyWhenAnotherOneIsConfirmed) {
  ScriptedDialogs dialogs;
  TDataDstAbs* value = NumberValue(QStringLiteral("12"), QStringLiteral("FV/12/2024"));
  auto* component = Put(PNew<TNumerationComponent>(value->GetDefinition()), value);
  // This pointer is read again after the number has changed, so the component must update the
  // existing node and not replace it.
  TJsonValue* number = value->GetItem(0)->FindChild(QStringLiteral("no"));
  // Makes a callback that types a number into the dialog's buffer. The text is captured by value
  // because the parameter is gone by the time the dialog opens.
  auto answer = [](const QString& text) {
    return [text](const TModalRequest& request) {
      auto* dialog = static_cast<TStandardFormEdit*>(request.window);
      EXPECT_EQ(dialog->GetTitle(), QStringLiteral("Numer dokumentu"));
      dialog->EditBuffer->GetValueByName(QStringLiteral("numer"))->SetText(text);
    };
  };
  // Confirming the number already there must change nothing. If it were treated as a new number,
  // the label would lose FV/12/2024 and show a plain 12.
  dialogs.Expect(QStringLiteral("Numer dokumentu"), TModalResult::Ok, answer(QStringLiteral("12")));
  component->ChangeNumberClick();
  EXPECT_EQ(component->NumberLabel()->text(), QStringLiteral("FV/12/2024"));

  // By the time of the cancel the dialog's buffer already holds 40, so this shows that the buffer
  // is copied to the document only on Ok.
  dialogs.Expect(QStringLiteral("Numer dokumentu"), TModalResult::Cancel,
                 answer(QStringLiteral("40")));
  component->ChangeNumberClick();
  EXPECT_EQ(number->GetText(), QStringLiteral("12"));

  // 3000000000 is above 2147483647, the largest signed 32-bit value, so the number has to stay
  // 64-bit from the dialog to CurrentNumber. The old formatted text no longer fits the number, and
  // the label shows the plain digits.
  dialogs.Expect(QStringLiteral("Numer dokumentu"), TModalResult::Ok,
                 answer(QStringLiteral("3000000000")));
  component->ChangeNumberClick();
  EXPECT_EQ(component->NumberLabel()->text(), QStringLiteral("3000000000"));
  EXPECT_EQ(number->GetText(), QStringLiteral("3000000000"));
  EXPECT_EQ(component->CurrentNumber(), 3000000000LL);
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace
