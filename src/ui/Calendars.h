#pragma once
// The drop-downs of the date edits: the calendar (a month of six weeks from Monday with the
// public holidays marked, and for date-times an hour grid, a minute grid in steps of 5 and spin
// buttons) and the month picker (the twelve months of one year). Both are borderless modal
// forms painted by their own code with the theme's colours and fonts; modal result Ok confirms,
// Cancel cancels. The owning edit places them in screen coordinates.

#include <QtCore/QDate>
#include <QtCore/QRect>

#include "drawing/Fonts.h"
#include "platformwidgets/PControls.h"
#include "platformwidgets/PKeys.h"

// Day counts since 1899-12-30 and calendar dates.
QDate DateOfDays(double days);
double DaysOfDate(const QDate& date);
double TodayDate();
// The time of day of a date-time in milliseconds.
qint64 MsOfDay(double dateTime);
double JoinDateTime(const QDate& date, qint64 msOfDay);

// The place of a drop-down of the size under the control's right end: at the point (control
// width - width + 5, control height + 5) of the control, kept 10 px inside the screen.
QPoint DropDownPlace(QWidget* control, const QSize& size);

// The spin keys of the time grids; the same keys typed have the same effect.
enum : Word { VK_HOUR_UP = 124, VK_HOUR_DOWN = 125, VK_MINUTE_UP = 126, VK_MINUTE_DOWN = 127 };

class TFormCal : public TPForm {
public:
  // The limits come from the owning date edit when it makes the calendar.
  explicit TFormCal(TPComponent* owner = nullptr, double minDate = 0, double maxDate = 0);

  // Set by the owning edit before each drop-down: 5 the date edit, 0 to 4 the date-time
  // edit's format kind.
  quint8 Kind = 5;
  // Mode and width from the kind: 0-2 mode 2 (hour and minute grids) and width 2B; 3-4 mode 1
  // (time kept but hidden); others mode 0, the date edit's kind 5 width B + 10.
  void SetColumnsByMode();
  quint8 Mode() const { return FMode; }

  void SetDateTime(double value);
  double SelectedDateTime() const;
  int SelectedDay() const { return FDay; }
  int SelectedHour() const { return FHour; }
  int SelectedMinute() const { return FMinute; }

  double MinDate = 0, MaxDate = 0;

  // Measures: character width C, row height R, base width B.
  int CharWidth() const { return FC; }
  int RowHeight() const { return FR; }
  int BaseWidth() const { return FB; }
  // Weekday of the shown month's first day, 1 Monday ... 7 Sunday.
  int FirstWeekday() const { return FFirstWeekday; }
  int CellOfDay(int day) const { return day + FFirstWeekday - 1; }
  // Cell n (1 ... 42) of the day grid as painted.
  QRect DayCellRect(int n) const;
  QRect HourCellRect(int n) const;
  QRect MinuteCellRect(int n) const;
  // The cell under the point, 0 outside the grid.
  int DayCellAt(QPoint point) const;
  int HourCellAt(QPoint point) const;
  int MinuteCellAt(QPoint point) const;
  // The day a cell holds, 0 for none.
  int DayOfCell(int n) const;
  int HotDayCell() const { return FHotDay; }

  // What a key does (the keys the form hears and the buttons' keys).
  void HandleKey(Word key);
  // The title over the days: the chosen day with its month as Polish writes it after a day's
  // number ("14 grudnia 2026").
  QString Heading() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  // The key of the button under the point, 0 for none.
  Word ButtonKeyAt(QPoint point) const;
  void Select(const QDate& date, int hour, int minute, int second, int ms);
  void MoveTime(int hours, int minutes);
  void SetHot(int day, int hour, int minute);

  int FC = 0, FR = 0, FB = 0;
  int FFirstWeekday = 1, FDaysInMonth = 30;
  int FHotDay = 0, FHotHour = 0, FHotMinute = 0;
  bool FMouseDown = false;
  quint8 FMode = 0;
  TPFont FCellFont, FTitleFont, FHeaderFont, FHighlightFont;
  int FYear = 0, FMonth = 0, FDay = 0, FHour = 0, FMinute = 0, FSecond = 0, FMs = 0;
};

class TMonthYearForm : public TPForm {
public:
  explicit TMonthYearForm(TPComponent* owner = nullptr);

  // Year x 100 + month.
  int ActualMonthYear() const { return FYear * 100 + FMonth; }
  void SetActualMonthYear(int value);
  int ShownYear() const { return FYear; }
  int SelectedMonth() const { return FMonth; }

  int CharWidth() const { return FC; }
  int RowHeight() const { return FR; }
  QRect MonthCellRect(int month) const;
  // The month under the point, 0 outside the grid.
  int MonthAt(QPoint point) const;
  int HotMonth() const { return FHot; }

  void HandleKey(Word key);

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

private:
  Word ButtonKeyAt(QPoint point) const;

  int FYear = 0, FMonth = 1;
  int FC = 0, FR = 0;
  bool FMouseDown = false;
  int FHot = 0;
  TPFont FCellFont, FTitleFont, FHeaderFont, FHighlightFont;
};
