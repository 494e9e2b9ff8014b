// The date-like edits typed key by key as the keyboard sends them, their drop-downs' geometry,
// keys and mouse, and the duration edit's reading of hours and minutes.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLocale>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "foundation/libDate.h"
#include "platformwidgets/PKeys.h"
#include "support/ScriptedDialogs.h"
#include "ui/Calendars.h"
#include "ui/DateEdits.h"
#include "ui/DurationEdit.h"
#include "ui/PHint.h"
#include "ui/UITheme.h"

namespace {

// Delivers both events at once and keeps their ownership, so they can live on the stack. Whatever
// the key sets off, a scripted dialog included, is over when this returns. The control needs
// neither the focus nor a shown window.
void Key(QWidget* control, int key, const QString& text = QString(),
         Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
  QCoreApplication::sendEvent(control, &down);
  QKeyEvent up(QEvent::KeyRelease, key, modifiers, text);
  QCoreApplication::sendEvent(control, &up);
}

// Digits, letters, blanks and separators as typed; "\b" is Backspace.
void Type(QWidget* control, const QString& text) {
  for (QChar c : text) {
    if (c == u'\b') {
      Key(control, Qt::Key_Backspace, QStringLiteral("\b"));
      continue;
    }
    // The key code is worked out from the character: 'm' gives Qt::Key_A + 12, which is Qt::Key_M.
    // Case shows only in the text sent. The letter sum fits A to Z alone, and a character not
    // listed goes out as Key_Minus.
    const int key = c.isDigit()    ? Qt::Key_0 + c.digitValue()
                    : c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A')
                    : c == u' '    ? Qt::Key_Space
                    : c == u','    ? Qt::Key_Comma
                    : c == u'.'    ? Qt::Key_Period
                    : c == u':'    ? Qt::Key_Colon
                                   : Qt::Key_Minus;
    Key(control, key, QString(c));
  }
}

double Day(int year, int month, int day) { return SafeEncodeDate(year, month, day); }

// A shown window holding the edit and a second control to leave to.
struct Window {
  // Becomes the parent of both edits, so Qt deletes them with it. The edit handed in must
  // therefore come from the heap, and no test deletes it itself.
  QWidget window;
  QLineEdit* other;
  explicit Window(QWidget* edit) {
    window.resize(400, 80);
    edit->setParent(&window);
    edit->setGeometry(0, 0, 200, 24);
    other = new QLineEdit(&window);
    other->move(0, 40);
    window.show();
    // A widget has the keyboard focus only in the active window, so the window is shown and
    // activated before the edit asks for it. Otherwise Leave would give the edit no focus-out to
    // react to.
    QApplication::setActiveWindow(&window);
    edit->setFocus();
  }
  void Leave() { other->setFocus(); }
};

// A digit is refused when no valid date could follow from it: in 202415 the 1 is taken, but the 5
// would make month 15, so text and caret stay as the 1 left them. A changed year or month instead
// pulls a complete date's day back: 04 typed over the month of 2024-01-31 gives 2024-04-30.
TEST(DateEdit, TypingIsCheckedDigitByDigitAndACompleteDateIsTakenAtOnce) {
  const struct {
    const char* name;
    double start;
    // Offset in the text: 0 to 3 are the year, 5 and 6 the month, 8 and 9 the day, 4 and 7 the
    // separators.
    int caret;
    QString typed;
    QString text;
    int caretAfter;
    // 0 means that the date must still be the one the row started with.
    double date;
    int changes;
  } cases[] = {
      {"the year leaves the caret on the month", 0, 0, QStringLiteral("2024"),
       QStringLiteral("2024-  -  "), 5, 0, 0},
      {"a month cannot start above 1 after 1", 0, 0, QStringLiteral("202415"),
       QStringLiteral("2024-1 -  "), 6, 0, 0},
      {"1 over month 05 gives 12", Day(2024, 5, 10), 5, QStringLiteral("1"),
       QStringLiteral("2024-12-10"), 6, Day(2024, 12, 10), 1},
      {"June has no 31st", 0, 0, QStringLiteral("20240631"), QStringLiteral("2024-06-3 "), 9, 0, 0},
      {"June 30th is taken", 0, 0, QStringLiteral("20240630"), QStringLiteral("2024-06-30"), 10,
       Day(2024, 6, 30), 1},
      {"no 29th February in 2023", 0, 0, QStringLiteral("20230229"), QStringLiteral("2023-02-2 "),
       9, 0, 0},
      {"2 over the 19th of February 2023 gives the 28th", Day(2023, 2, 19), 8, QStringLiteral("2"),
       QStringLiteral("2023-02-28"), 9, Day(2023, 2, 28), 1},
      {"a year without the 29th of February corrects it", Day(2024, 2, 29), 3, QStringLiteral("3"),
       QStringLiteral("2023-02-28"), 10, Day(2023, 2, 28), 1},
      {"April has no 31st", Day(2024, 1, 31), 5, QStringLiteral("04"), QStringLiteral("2024-04-30"),
       0, Day(2024, 4, 30), 1},
      {"Backspace after a separator blanks the digit before it", 0, 0, QStringLiteral("202405\b"),
       QStringLiteral("2024-0 -  "), 6, 0, 0},
      {"a blank jumps to the next field", 0, 0, QStringLiteral("2024 "),
       QStringLiteral("2024-  -  "), 8, 0, 0},
      {"letters are refused", 0, 0, QStringLiteral("20a4"), QStringLiteral("204 -  -  "), 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPDateEdit edit;
    edit.SetDate(c.start);
    int changes = 0;
    double changedTo = 0;
    // Set after SetDate, so that only the typing is counted. The date is read inside the call
    // because the edit must already hold the new one when it tells of the change.
    edit.onValueChanched = [&](TPObject*) {
      ++changes;
      changedTo = edit.Date();
    };
    // Typing writes over what stands at the caret. At 5 in 2024-05-10 the 1 replaces the 0 of the
    // month; month 15 does not exist, so the digit after it is corrected and the month becomes 12.
    edit.setCursorPosition(c.caret);
    Type(&edit, c.typed);
    EXPECT_EQ(edit.text(), c.text);
    EXPECT_EQ(edit.cursorPosition(), c.caretAfter);
    EXPECT_EQ(edit.Date(), c.date == 0 ? c.start : c.date);
    EXPECT_EQ(changes, c.changes);
    if (c.changes) {
      EXPECT_EQ(changedTo, c.date);
    }
  }
}

TEST(DateEdit, LeavingAnIncompleteDateShowsTheBlankMaskAndARequiredEditKeepsTheFocus) {
  auto* edit = PNew<TPDateEdit>(nullptr);
  Window window(edit);
  Type(edit, QStringLiteral("202405"));
  window.Leave();
  EXPECT_EQ(edit->text(), edit->BlankMask());
  EXPECT_EQ(edit->Date(), 0);

  edit->Required = true;
  edit->setFocus();
  Type(edit, QStringLiteral("2024051"));
  window.Leave();
  EXPECT_EQ(edit->text(), edit->BlankMask());
  // The focus is checked right after Leave, so the edit has to take it back while the focus change
  // is handled, not in some later turn of the event loop.
  EXPECT_TRUE(edit->hasFocus());

  // Delete blanks the digit at the caret and keeps the text's length.
  edit->SetDate(Day(2024, 5, 17));
  edit->setCursorPosition(9);
  Key(edit, Qt::Key_Delete);
  EXPECT_EQ(edit->text(), QStringLiteral("2024-05-1 "));
  EXPECT_EQ(edit->cursorPosition(), 9);
}

// After 2026-02 a 3 is refused because no day of that February begins with it. The 1 typed next is
// still taken, so leaving finds 2026-02-1, and the message quotes it without the trailing blank.
// February's message names the year, as its length depends on it; April's does not.
TEST(DateEdit, ARefusedDigitAndAnIncompleteDateLeftBehindAreToldAtTheField) {
  const struct {
    const char* name;
    QString typed;
    bool leave;
    QString text;
    QString told;
  } cases[] = {
      {"the 31st of February: the 3 is refused", QStringLiteral("2026023"), false,
       QStringLiteral("2026-02-  "), QStringLiteral("Luty 2026 ma 28 dni.")},
      {"then leaving with the 1 alone", QStringLiteral("20260231"), true,
       QStringLiteral("    -  -  "),
       QStringLiteral("Data „2026-02-1” jest niepełna i nie została "
                      "przyjęta.")},
      {"the 29th of February of 2023", QStringLiteral("20230229"), false,
       QStringLiteral("2023-02-2 "), QStringLiteral("Luty 2023 ma 28 dni.")},
      {"the 31st of April", QStringLiteral("20260431"), false, QStringLiteral("2026-04-3 "),
       QStringLiteral("Kwiecień ma 30 dni.")},
      {"a thirteenth month", QStringLiteral("202613"), false, QStringLiteral("2026-1 -  "),
       QStringLiteral("Miesiąc to liczba od 01 do 12.")},
      {"a month starting with 2", QStringLiteral("20262"), false, QStringLiteral("2026-  -  "),
       QStringLiteral("Miesiąc to liczba od 01 do 12.")},
      {"a letter", QStringLiteral("20x"), false, QStringLiteral("20  -  -  "),
       QStringLiteral("Datę wpisuje się cyframi: rrrr-mm-dd.")},
      {"a complete date is taken silently", QStringLiteral("20260228"), true,
       QStringLiteral("2026-02-28"), QString()},
      {"an untouched edit left silently", QString(), true, QString(), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* edit = PNew<TPDateEdit>(nullptr);
    Window window(edit);
    Type(edit, c.typed);
    if (c.leave) window.Leave();
    EXPECT_EQ(edit->text(), c.text);
    EXPECT_EQ(RefusalOf(edit), c.told);
  }
}

TEST(DateEdit, EnterOpensTheCalendarAndOnlyAConfirmedOneMovesTheFocusOn) {
  ScriptedDialogs dialogs;
  // A bare edit on a window: no field component around it to move the focus for it.
  auto* edit = PNew<TPDateEdit>(nullptr);
  Window window(edit);
  edit->SetDate(Day(2024, 1, 31));
  // Queued before the key is sent, because the calendar opens and is answered inside that Key
  // call. The script acts on the open calendar before Ok is given: Page Down goes a month on from
  // 31 January 2024 and stops at the 29th, February's last day.
  dialogs.Expect(QStringLiteral("TFormCal"), TModalResult::Ok, [](const TModalRequest& request) {
    auto* calendar = static_cast<TFormCal*>(request.window);
    EXPECT_EQ(calendar->Mode(), 0);
    EXPECT_EQ(calendar->width(), calendar->BaseWidth() + 10);
    calendar->HandleKey(VK_NEXT);
  });
  Key(edit, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_EQ(edit->Date(), Day(2024, 2, 29));
  EXPECT_TRUE(window.other->hasFocus());

  edit->setFocus();
  // Cancel leaves both the date and the focus where they were, and F6 opens the calendar just as
  // Enter does.
  dialogs.Expect(QStringLiteral("TFormCal"), TModalResult::Cancel);
  Key(edit, Qt::Key_Return, QStringLiteral("\r"));
  EXPECT_TRUE(edit->hasFocus());
  dialogs.Expect(QStringLiteral("TFormCal"), TModalResult::Cancel);
  Key(edit, Qt::Key_F6);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(edit->Date(), Day(2024, 2, 29));
  EXPECT_TRUE(edit->hasFocus());

  edit->setReadOnly(true);
  EXPECT_FALSE(edit->ShowCalendar());
}

TEST(MonthYearEdit, EnterMovesTheFocusOnWhateverThePickerAnswers) {
  for (TModalResult answer : {TModalResult::Ok, TModalResult::Cancel}) {
    // A new script for each answer, so AllAnswered speaks of this round's picker alone. Unlike the
    // date edit, this one passes the focus on after Cancel too.
    ScriptedDialogs dialogs;
    auto* edit = PNew<TPMonthYearEdit>(nullptr);
    Window window(edit);
    edit->SetValue(202402);
    dialogs.Expect(QStringLiteral("TMonthYearForm"), answer);
    Key(edit, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(window.other->hasFocus()) << static_cast<int>(answer);
  }
}

TEST(Calendar, MeasuresAndHitTestsFollowThePaintedCells) {
  TFormCal calendar;
  const int r = calendar.RowHeight();
  const int b = calendar.BaseWidth();
  EXPECT_EQ(calendar.height(), 8 * r + 68);
  // A wider font gets fewer characters across: a character width of 10 gives 10 * 28 + 4 = 284, a
  // width of 9 gives 9 * 35 + 4 = 319.
  EXPECT_EQ(
      b, calendar.CharWidth() > 9 ? calendar.CharWidth() * 28 + 4 : calendar.CharWidth() * 35 + 4);
  const struct {
    quint8 kind;
    quint8 mode;
    int width;
  } kinds[] = {{5, 0, b + 10}, {1, 2, 2 * b}, {3, 1, 2 * b}, {6, 0, 2 * b}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    calendar.Kind = k.kind;
    calendar.SetColumnsByMode();
    EXPECT_EQ(calendar.Mode(), k.mode);
    EXPECT_EQ(calendar.width(), k.width);
  }

  // September 2024 starts on a Sunday: the seventh column of the first week.
  calendar.SetDateTime(Day(2024, 9, 10));
  // Weekdays count from Monday as 1, so Sunday is 7, and the 1st has six empty cells before it.
  EXPECT_EQ(calendar.FirstWeekday(), 7);
  EXPECT_EQ(calendar.CellOfDay(1), 7);
  // Cell n of the first week begins at 39 * n - 27, which puts cell 1 at 12 and cell 7 at 246.
  EXPECT_EQ(calendar.DayCellRect(7).left(), 39 * 7 - 27);
  const int y = r + 60;
  const struct {
    int x;
    // 0 means no cell: 11 lies left of the first column, and 285 is just past the seventh, whose
    // last pixel is 284.
    int cell;
  } edges[] = {{11, 0}, {12, 1}, {50, 1}, {51, 2}, {245, 6}, {246, 7}, {284, 7}, {285, 0}};
  for (const auto& e : edges) {
    SCOPED_TRACE(e.x);
    EXPECT_EQ(calendar.DayCellAt(QPoint(e.x, y)), e.cell);
    if (e.cell) {
      EXPECT_TRUE(calendar.DayCellRect(e.cell).contains(QPoint(e.x, y)));
    }
  }
  EXPECT_EQ(calendar.DayOfCell(7), 1);
  EXPECT_EQ(calendar.DayOfCell(6), 0);
}

// The title names the chosen day as Polish writes a date: the month after the day's number in
// its genitive ("14 grudnia 2026", not "14 Grudzień 2026").
TEST(Calendar, TheTitleWritesTheMonthAfterTheDayAsPolishDoes) {
  TFormCal calendar;
  const struct {
    int year, month, day;
    const char* heading;
  } dates[] = {
      {2026, 12, 14, "14 grudnia 2026"},      {2026, 1, 1, "1 stycznia 2026"},
      {2024, 2, 29, "29 lutego 2024"},        {2025, 9, 3, "3 września 2025"},
      {2025, 10, 31, "31 października 2025"},
  };
  for (const auto& d : dates) {
    calendar.SetDateTime(Day(d.year, d.month, d.day));
    EXPECT_EQ(calendar.Heading(), QString::fromUtf8(d.heading));
  }
}

TEST(Calendar, KeysMoveTheSelectionAndTheSpinKeysWrapTheTime) {
  TFormCal calendar;
  calendar.Kind = 1;
  calendar.SetColumnsByMode();
  calendar.SetDateTime(Day(2024, 1, 31) + 23.0 / 24.0);
  calendar.HandleKey(VK_NEXT);
  EXPECT_EQ(DateToJsonText(calendar.SelectedDateTime()), QStringLiteral("2024-02-29 23:00:00"));
  // The hour wraps from 23 to 0 without carrying into the day, which stays the 29th.
  // DateToJsonText leaves out a time of midnight, hence the bare date.
  calendar.HandleKey(VK_HOUR_UP);
  EXPECT_EQ(DateToJsonText(calendar.SelectedDateTime()), QStringLiteral("2024-02-29"));
  calendar.HandleKey(VK_MINUTE_DOWN);
  EXPECT_EQ(DateToJsonText(calendar.SelectedDateTime()), QStringLiteral("2024-02-29 00:59:00"));
  calendar.HandleKey(VK_HOUR_DOWN);
  EXPECT_EQ(calendar.SelectedHour(), 23);
  // The spin keys come as the keys 124 to 127 from the keyboard too.
  Key(&calendar, Qt::Key_F13);
  EXPECT_EQ(calendar.SelectedHour(), 0);
  Key(&calendar, Qt::Key_F14);
  EXPECT_EQ(calendar.SelectedHour(), 23);
  // A week on from 29 February is 7 March, and one day left of it the 6th. The time is 23:59 by
  // now, so floor drops it before the comparison.
  calendar.HandleKey(VK_DOWN);
  calendar.HandleKey(VK_LEFT);
  EXPECT_EQ(DateToJsonText(std::floor(calendar.SelectedDateTime())), QStringLiteral("2024-03-06"));
  calendar.HandleKey(VK_END);
  EXPECT_EQ(DateToJsonText(std::floor(calendar.SelectedDateTime())), QStringLiteral("2025-03-06"));

  // Home would go back past the bound, so the selection stops at MinDate itself.
  calendar.MinDate = Day(2025, 3, 1);
  calendar.HandleKey(VK_HOME);
  EXPECT_EQ(DateToJsonText(std::floor(calendar.SelectedDateTime())), QStringLiteral("2025-03-01"));
}

TEST(Calendar, OneClickPicksADayUnlessTheTimeIsStillToBeChosen) {
  auto click = [](TFormCal& calendar, QPoint point) {
    QMouseEvent press(QEvent::MouseButtonPress, point, calendar.mapToGlobal(point), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&calendar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, point, calendar.mapToGlobal(point),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&calendar, &release);
  };
  for (quint8 kind : {quint8(5), quint8(1)}) {
    SCOPED_TRACE(kind);
    TFormCal calendar;
    calendar.Kind = kind;
    calendar.SetColumnsByMode();
    calendar.SetDateTime(Day(2024, 9, 10));
    // Cleared first, so that a result other than 0 can come only from the click.
    calendar.setResult(0);
    // The right edge of the cell of the 1st (column 7) still picks the 1st.
    click(calendar, calendar.DayCellRect(calendar.CellOfDay(1)).topRight() + QPoint(-1, 2));
    EXPECT_EQ(calendar.SelectedDay(), 1);
    // Kind 5 takes a day only, so one click answers Ok. With kind 1 the click sets the day and the
    // result stays 0, as hour and minute are still open.
    EXPECT_EQ(calendar.result(), kind == 5 ? ModalCode(TModalResult::Ok) : 0);
    if (kind == 1) {
      // Cell numbers are not the values: hour cell 15 stands for 14 and minute cell 4 for 15,
      // which fits cells counted from 1 and minutes in steps of five.
      click(calendar, calendar.HourCellRect(15).center());
      click(calendar, calendar.MinuteCellRect(4).center());
      EXPECT_EQ(DateToJsonText(calendar.SelectedDateTime()), QStringLiteral("2024-09-01 14:15:00"));
    }
  }
}

TEST(Calendar, TheSelectedDayAndSundaysWearTheThemesColours) {
  TFormCal calendar;
  calendar.Kind = 5;
  calendar.SetColumnsByMode();
  calendar.SetDateTime(Day(2024, 9, 10));
  const QImage image = calendar.grab().toImage();
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  const QRect selected = calendar.DayCellRect(calendar.CellOfDay(10));
  EXPECT_EQ(image.pixelColor(selected.topLeft() + QPoint(1, 1)),
            ColorToQColor(theme->GetCalendarSelectedColor()));
  // Some pixel of Sunday the 8th is drawn in the holiday colour's red.
  const QRect sunday = calendar.DayCellRect(calendar.CellOfDay(8));
  // Where the strokes of the digit fall depends on the font, so the whole cell is searched, and
  // the limits leave room for pixels blended at a stroke's edge. The 8th is not the selected day,
  // so the selection's colours do not interfere.
  bool red = false;
  for (int x = sunday.left(); x <= sunday.right(); ++x)
    for (int y = sunday.top(); y <= sunday.bottom(); ++y) {
      const QColor c = image.pixelColor(x, y);
      red = red || (c.red() > 150 && c.green() < 90 && c.blue() < 90);
    }
  EXPECT_TRUE(red);
}

// The value is year * 100 + month. The year's fourth digit brings the separator with it, and a
// year without a month becomes January on leaving. Neither 2 nor 9 can begin a month, so 202429
// keeps only the year; of 00 the second 0 is refused, which ends in January as well.
TEST(MonthYearEdit, TypingTheYearAndTheMonthAsDigitsOrName) {
  const struct {
    QString typed;
    QString text;
    int value;
    QString shown;
  } cases[] = {
      {QStringLiteral("2024"), QStringLiteral("2024 "), 202401, QStringLiteral("2024 Styczeń")},
      {QStringLiteral("202412"), QStringLiteral("2024 12"), 202412,
       QStringLiteral("2024 Grudzień")},
      {QStringLiteral("202429"), QStringLiteral("2024 "), 202401, QStringLiteral("2024 Styczeń")},
      {QStringLiteral("202400"), QStringLiteral("2024 0"), 202401, QStringLiteral("2024 Styczeń")},
      {QStringLiteral("2024ma"), QStringLiteral("2024 ma"), 202403, QStringLiteral("2024 Marzec")},
      {QStringLiteral("2024maj"), QStringLiteral("2024 maj"), 202405, QStringLiteral("2024 Maj")},
      // Backspace after the separator blanks the year's last digit and keeps the separator.
      {QStringLiteral("2024\b"), QStringLiteral("202  "), 20201, QStringLiteral("202 Styczeń")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    auto* edit = PNew<TPMonthYearEdit>(nullptr);
    Window window(edit);
    // The letters ma begin both marzec and maj, and the earlier month, March, wins on leaving; a j
    // settles it for May. A year cut down to 202 gives 202 * 100 + 1 = 20201.
    Type(edit, c.typed);
    EXPECT_EQ(edit->text(), c.text);
    window.Leave();
    EXPECT_EQ(edit->Value(), c.value);
    EXPECT_EQ(edit->text(), c.shown);
  }
}

TEST(MonthYearEdit, EmptyingTheTextEmptiesTheValueOnceAndNoValueShowsNoText) {
  auto* edit = PNew<TPMonthYearEdit>(nullptr);
  Window window(edit);
  edit->SetValue(202405);
  EXPECT_EQ(edit->text(), QStringLiteral("2024 Maj"));
  int changes = 0;
  // Attached after SetValue, so it counts only the emptying and the leaving after it, which
  // together must tell of one change, not two.
  edit->onValueChanched = [&](TPObject*) { ++changes; };
  Key(edit, Qt::Key_Backspace, QStringLiteral("\b"), Qt::ControlModifier);
  EXPECT_EQ(edit->text(), QString());
  window.Leave();
  EXPECT_EQ(edit->Value(), 0);
  EXPECT_EQ(changes, 1);

  edit->SetValue(202405);
  edit->SetValue(0);
  EXPECT_EQ(edit->text(), QString());
  // Passing through an empty edit must not fill in January, as leaving a bare year does.
  edit->setFocus();
  window.Leave();
  EXPECT_EQ(edit->Value(), 0);

  // A required month-year refuses only an empty value.
  edit->Required = true;
  edit->setFocus();
  window.Leave();
  EXPECT_TRUE(edit->hasFocus());
  Type(edit, QStringLiteral("2024"));
  window.Leave();
  EXPECT_EQ(edit->Value(), 202401);
  EXPECT_FALSE(edit->hasFocus());
}

TEST(MonthYearPicker, KeysStepMonthsAndYearsAndTheGeometryFollowsTheRows) {
  TMonthYearForm picker;
  const int r = picker.RowHeight();
  EXPECT_EQ(picker.height(), 4 * r + 4);
  EXPECT_EQ(picker.width(),
            picker.CharWidth() > 9 ? picker.CharWidth() * 21 + 4 : picker.CharWidth() * 28 + 4);
  const struct {
    int start;
    Word key;
    int result;
  } cases[] = {{202402, VK_UP, 202310},    {202411, VK_DOWN, 202503}, {202401, VK_LEFT, 202312},
               {202412, VK_RIGHT, 202501}, {202406, VK_HOME, 201406}, {202406, VK_NEXT, 202506}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    // Up and Down step four months, one row of the picker, and Left and Right one month, all of
    // them across the year's end: four months before 202402 is 202310. Home goes ten years back,
    // Page Down one year on.
    picker.SetActualMonthYear(c.start);
    picker.HandleKey(c.key);
    EXPECT_EQ(picker.ActualMonthYear(), c.result);
  }
  // The months begin at y 28, four to a row. One row further down, x 207 is in the fourth column,
  // hence 8; y 27 is still above them and gives 0.
  EXPECT_EQ(picker.MonthAt(QPoint(0, 28)), 1);
  EXPECT_EQ(picker.MonthAt(QPoint(207, 28 + r)), 8);
  EXPECT_EQ(picker.MonthAt(QPoint(100, 27)), 0);

  ScriptedDialogs dialogs;
  TPMonthYearEdit edit;
  edit.SetValue(202402);
  dialogs.Expect(QStringLiteral("TMonthYearForm"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   static_cast<TMonthYearForm*>(request.window)->HandleKey(VK_UP);
                 });
  EXPECT_TRUE(edit.ShowPicker());
  EXPECT_EQ(edit.Value(), 202310);
}

TEST(DateTimeEdit, DigitsOverwriteThePlaceholderAndAnIncompleteTextGoesBackToIt) {
  const struct {
    // 1 is date and time to the minute, 2 the same with seconds, 3 the time to the minute, 4 the
    // time with seconds.
    quint8 kind;
    QString typed;
    QString whileTyping;
    QString afterLeaving;
  } cases[] = {
      {1, QString(), QStringLiteral("rrrr-mm-dd 00:00"), QStringLiteral("rrrr-mm-dd 00:00")},
      {1, QStringLiteral("202405061230"), QStringLiteral("2024-05-06 12:30"),
       QStringLiteral("2024-05-06 12:30")},
      {1, QStringLiteral("2024"), QStringLiteral("2024-mm-dd 00:00"),
       QStringLiteral("rrrr-mm-dd 00:00")},
      {2, QStringLiteral("20240506123\b"), QStringLiteral("2024-05-06 12:00:00"),
       QStringLiteral("2024-05-06 12:00:00")},
      {3, QStringLiteral("0945"), QStringLiteral("09:45"), QStringLiteral("09:45")},
      {4, QStringLiteral("2359"), QStringLiteral("23:59:00"), QStringLiteral("23:59:00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    auto* edit = PNew<TPDateTimeEdit>(nullptr);
    edit->SetFormatKind(c.kind);
    Window window(edit);
    // Digits overwrite from the caret on and pass over the separators, so typing has to start at
    // the first character. In 20240506123 the 3 makes 12:30:00, and Backspace writes 0 over it,
    // which leaves a complete 12:00:00.
    edit->setCursorPosition(0);
    Type(edit, c.typed);
    EXPECT_EQ(edit->text(), c.whileTyping);
    window.Leave();
    EXPECT_EQ(edit->text(), c.afterLeaving);
    // Only the placeholder rrrr-mm-dd has an r in it, so the letter marks the rows that must end
    // without a value.
    EXPECT_EQ(edit->DateTime() == 0, c.afterLeaving.contains(u'r'));
  }
}

TEST(DateTimeEdit, BackspaceWritesZeroOverThePreviousDigitAndSkipsSeparators) {
  TPDateTimeEdit edit;
  edit.SetFormatKind(1);
  edit.SetDateTime(JsonTextToDate(QStringLiteral("2024-05-06 12:30")));
  // Offset 11 is the hour's first digit. Backspace steps over the blank at 10 and writes 0 over
  // the 6 at 9, where the caret then stands. Day 00 is let stand while the text is being edited.
  edit.setCursorPosition(11);
  Type(&edit, QStringLiteral("\b"));
  EXPECT_EQ(edit.text(), QStringLiteral("2024-05-00 12:30"));
  EXPECT_EQ(edit.cursorPosition(), 9);
  edit.setCursorPosition(4);
  Type(&edit, QStringLiteral("-"));
  EXPECT_EQ(edit.cursorPosition(), 5);
  EXPECT_EQ(edit.CharAt(0), u'2');
  EXPECT_EQ(edit.CharAt(99), u'0');
}

class DurationEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The default locale belongs to the whole process, so it is kept here and put back in
    // TearDown, or later tests would run with the Polish one. Its decimal sign is the comma, which
    // the readings below expect.
    saved = QLocale();
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  }
  void TearDown() override { QLocale::setDefault(saved); }
  QLocale saved;
};

// A colon parts hours from minutes, a decimal sign begins a fraction of an hour, and a bare number
// is whole hours. 7,5 is 7.5 * 3600000 = 27000000 ms, and 1:90 is 60 + 90 = 150 minutes, shown as
// 02:30. Hours do not wrap at 24, so 125 becomes 125:00.
TEST_F(DurationEditTest, HoursAndMinutesOrDecimalHoursAreReadWhileTypingAndShownOnLeaving) {
  const struct {
    QString typed;
    QString whileTyping;
    qint64 ms;
    QString afterLeaving;
  } cases[] = {
      {QStringLiteral("7,5"), QStringLiteral("7,5"), 27000000, QStringLiteral("07:30")},
      {QStringLiteral("7.5"), QStringLiteral("7,5"), 27000000, QStringLiteral("07:30")},
      {QStringLiteral("1:90"), QStringLiteral("1:90"), 9000000, QStringLiteral("02:30")},
      {QStringLiteral("8:3:"), QStringLiteral("8:3"), 28980000, QStringLiteral("08:03")},
      {QStringLiteral("8a:30"), QStringLiteral("8:30"), 30600000, QStringLiteral("08:30")},
      {QStringLiteral("0,125"), QStringLiteral("0,125"), 480000, QStringLiteral("00:08")},
      {QStringLiteral("125"), QStringLiteral("125"), 450000000, QStringLiteral("125:00")},
      {QStringLiteral("1\b"), QString(), 0, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    auto* edit = PNew<TPTimeDurationEdit>(nullptr);
    Window window(edit);
    Type(edit, c.typed);
    EXPECT_EQ(edit->text(), c.whileTyping);
    // The value follows the text before the focus leaves. 0,125 hours is 7.5 minutes, rounded to
    // the even 8, hence 480000 ms.
    EXPECT_EQ(edit->Value(), c.ms);
    window.Leave();
    EXPECT_EQ(edit->text(), c.afterLeaving);
  }
}

TEST_F(DurationEditTest, AnUnreadableTextIsUndoneOnlyByAKeyOtherThanAnArrow) {
  TPTimeDurationEdit edit;
  edit.SetValue(3600000);
  // Ctrl+V types a control character: refused.
  Key(&edit, Qt::Key_V, QString(QChar(0x16)), Qt::ControlModifier);
  EXPECT_EQ(edit.text(), QStringLiteral("01:00"));
  // setText goes round the check of typed keys and so brings in a text that cannot be read. Left
  // lets it stand, while End makes the edit write its last value again, 3600000 ms as 01:00.
  edit.setText(QStringLiteral("x1"));
  Key(&edit, Qt::Key_Left);
  EXPECT_EQ(edit.text(), QStringLiteral("x1"));
  Key(&edit, Qt::Key_End);
  EXPECT_EQ(edit.text(), QStringLiteral("01:00"));
  EXPECT_EQ(edit.Value(), 3600000);

  // Set before the value, so that SetValue already writes 00:00 where the edit would otherwise
  // stay empty.
  edit.ShowZero = true;
  edit.SetValue(0);
  EXPECT_EQ(edit.text(), QStringLiteral("00:00"));
  qint64 ms = 0;
  EXPECT_FALSE(TPTimeDurationEdit::TryParseText(QStringLiteral("1:x"), ms));
  EXPECT_TRUE(TPTimeDurationEdit::TryParseDecimalHours(QStringLiteral("0,375"), ms));
  // 22.5 minutes go to the even 22.
  EXPECT_EQ(ms, 22 * 60000);
}

}  // namespace
