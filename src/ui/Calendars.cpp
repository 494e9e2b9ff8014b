/*
 * Lets the user pick a date, optionally with a time, or a month of a year, in two frameless
 * dialogs that paint their own cells and buttons. A mouse position becomes a cell number or a
 * virtual key code, and each dialog's HandleKey serves those codes and the keyboard alike. Changes
 * of the choice end in Select or SetActualMonthYear, which store the fields and ask for a repaint.
 * Painting and hit testing work out the same layout separately, so a cell rectangle and its lookup
 * must change together. Dates travel as day counts whose fraction is the time of day.
 */
#include "ui/Calendars.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>
#include <QtGui/QScreen>
#include <cmath>

#include "foundation/libDate.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/IconSet.h"
#include "ui/UITheme.h"

namespace {

// The Julian day of 30 December 1899, the day counted as 0; 1 January 1900 is therefore day 2.
constexpr qint64 kDayZero = 2415019;
constexpr qint64 kMsPerDay = 86400000;

// Measuring and painting both take their fonts from here, so a width that was measured fits the
// text that is drawn.
QFont ScreenFont(const TPFont& font) { return QFontOf(font, 96); }

void SetPen(QPainter& painter, TColor color) { painter.setPen(ColorToQColor(color)); }

// A raised frame: light top and left lines, dark bottom and right ones.
void RaisedFrame(QPainter& painter, const QRect& rect, const QColor& light, const QColor& dark) {
  painter.setPen(light);
  painter.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
  painter.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
  painter.setPen(dark);
  painter.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
  painter.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
}

// A filled black triangle in the rectangle pointing left (-1), right (1), up (-2) or down (2).
void Triangle(QPainter& painter, const QRect& rect, int direction) {
  // s is a quarter of the shorter side and at least 2, so that a tiny button still shows a shape.
  // In a 21 by 21 rectangle s is 5: the left arrow has its tip 5 pixels left of the centre and its
  // base 2 pixels right of it, reaching 5 up and 5 down.
  const QPoint c = rect.center();
  QPolygon points;
  const int s = std::max(2, std::min(rect.width(), rect.height()) / 4);
  switch (direction) {
    case -1:
      points << QPoint(c.x() - s, c.y()) << QPoint(c.x() + s / 2, c.y() - s)
             << QPoint(c.x() + s / 2, c.y() + s);
      break;
    case 1:
      points << QPoint(c.x() + s, c.y()) << QPoint(c.x() - s / 2, c.y() - s)
             << QPoint(c.x() - s / 2, c.y() + s);
      break;
    case -2:
      points << QPoint(c.x(), c.y() - s / 2 - 1) << QPoint(c.x() - s, c.y() + s / 2)
             << QPoint(c.x() + s, c.y() + s / 2);
      break;
    // Any code other than -1, 1 and -2 ends here and points down.
    default:
      points << QPoint(c.x(), c.y() + s / 2 + 1) << QPoint(c.x() - s, c.y() - s / 2)
             << QPoint(c.x() + s, c.y() - s / 2);
      break;
  }
  painter.setPen(Qt::black);
  painter.setBrush(Qt::black);
  painter.drawPolygon(points);
  // The brush goes back to none, otherwise later shapes on the same painter would be filled black.
  painter.setBrush(Qt::NoBrush);
}

// A button with one or two triangles.
void ArrowButton(QPainter& painter, const QRect& rect, int direction, bool twice) {
  RaisedFrame(painter, rect, Qt::white, QColor(0x80, 0x80, 0x80));
  if (!twice) {
    Triangle(painter, rect, direction);
    return;
  }
  // The two triangles move a fifth of the width to either side: 4 pixels each in a button 21 wide,
  // so their centres lie 8 apart.
  const int shift = rect.width() / 5;
  Triangle(painter, rect.translated(-shift, 0), direction);
  Triangle(painter, rect.translated(shift, 0), direction);
}

void PictureButton(QPainter& painter, const QRect& rect, const QString& picture) {
  const QPalette colours;
  RaisedFrame(painter, rect, colours.color(QPalette::Light), colours.color(QPalette::Dark));
  // Without a picture of that name the button keeps its bare frame.
  if (const QImage* image = IconPicture(picture)) {
    // Each side is limited on its own, leaving 2 pixels to the frame all round. In a 50 by 25
    // button the limit is 46 by 21, so a 60 by 20 picture is squeezed to 46 by 20, while a smaller
    // one keeps its size and is centred.
    const QSize size = image->size().boundedTo(rect.size() - QSize(4, 4));
    const QRect place(QPoint(0, 0), size);
    painter.drawImage(place.translated(rect.center() - place.center()), *image);
  }
}

void Frame(QPainter& painter, const QRect& client) {
  painter.fillRect(client, ColorToQColor(TUIThemeFactory::GetTheme()->GetEditBackgroundColor()));
  painter.setPen(Qt::black);
  // One pixel less each way, because drawRect with a thin pen draws its right and bottom lines
  // just beyond the rectangle's width and height.
  painter.drawRect(client.adjusted(0, 0, -1, -1));
  RaisedFrame(painter, client.adjusted(1, 1, -2, -2), Qt::white, QColor(0x80, 0x80, 0x80));
}

// Fills the cell before writing, so whatever a neighbour painted into the rectangle is covered. It
// leaves its font and pen set on the painter; a caller that writes other text afterwards has to
// set both again.
void CellText(QPainter& painter, const QRect& rect, const QString& text, const TPFont& font,
              TColor color, TColor background) {
  painter.fillRect(rect, ColorToQColor(background));
  painter.setFont(ScreenFont(font));
  SetPen(painter, color);
  painter.drawText(rect, Qt::AlignCenter, text);
}

// The measures both drop-downs take from the calendar font.
void Measure(const TPFont& font, int& c, int& height) {
  const QFontMetrics metrics(ScreenFont(font));
  // c is a nominal character width from which the dialogs derive their total width: an average of
  // 6 pixels gives 9.6, rounded to 10.
  c = static_cast<int>(std::lround(metrics.averageCharWidth() * 1.6));
  height = metrics.height();
}

Word KeyOf(QKeyEvent* event) { return QtKeyToVirtualKey(event->key(), event->modifiers()); }

}  // namespace

QDate DateOfDays(double days) {
  // floor, not a cast alone, keeps times before day 0 on the right date: -0.25 belongs to day -1,
  // while a cast would cut it to day 0.
  return QDate::fromJulianDay(kDayZero + static_cast<qint64>(std::floor(days)));
}

double DaysOfDate(const QDate& date) { return double(date.toJulianDay() - kDayZero); }

double TodayDate() { return DaysOfDate(QDate::currentDate()); }

qint64 MsOfDay(double dateTime) {
  // The fraction is measured up from the floor, so it is not negative even for days before day 0:
  // -0.25 gives 0.75, which is 18:00 of day -1. JoinDateTime puts the two parts together again the
  // same way.
  const qint64 ms = std::llround((dateTime - std::floor(dateTime)) * double(kMsPerDay));
  // Rounding can reach a full day, for example from a fraction of 0.9999999999; the cap keeps the
  // result at 23:59:59.999 instead of an hour 24.
  return std::min(ms, kMsPerDay - 1);
}

double JoinDateTime(const QDate& date, qint64 msOfDay) {
  return DaysOfDate(date) + double(msOfDay) / double(kMsPerDay);
}

// Hangs the window below the control with right edges aligned, 5 pixels further right and down,
// then pulls it back to stay 10 pixels inside the screen size. A window 300 wide under a control
// 100 wide starts 195 pixels left of the control. The outer max comes last, so for a window larger
// than the screen the left and top margins win.
QPoint DropDownPlace(QWidget* control, const QSize& size) {
  QPoint place =
      control->mapToGlobal(QPoint(control->width() - size.width() + 5, control->height() + 5));
  const QScreen* screen = control->screen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
  place.setX(std::max(10, std::min(place.x(), area.width() - size.width() - 10)));
  place.setY(std::max(10, std::min(place.y(), area.height() - size.height() - 10)));
  return place;
}

// --- the calendar
// ---------------------------------------------------------------------------------

TFormCal::TFormCal(TPComponent* owner, double minDate, double maxDate)
    : TPForm(owner), MinDate(minDate), MaxDate(maxDate) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  FCellFont = *theme->NewFont();
  FCellFont.Color = theme->GetCalendarTextColor();
  FTitleFont = *theme->NewBoldFont();
  FHeaderFont = FTitleFont;
  FHeaderFont.Size = 11;
  FHighlightFont = FTitleFont;
  FHighlightFont.Color = theme->GetCalendarSelectedTextColor();
  int height = 0;
  Measure(FCellFont, FC, height);
  FR = static_cast<int>(std::lround(height * 4.0 / 3.0)) + 6;
  // Narrow and wide fonts use different factors to end near the same width, since the day grid has
  // fixed columns up to x 284: FC 8 gives 8 * 35 + 4 = 284 and FC 10 gives 10 * 28 + 4 = 284.
  FB = FC > 9 ? FC * 28 + 4 : FC * 35 + 4;
  setFixedSize(FB, 8 * FR + 68);
  Select(QDate::currentDate(), 0, 0, 0, 0);
}

// Turns Kind into FMode, so Kind must be set before the call. Mode 2 shows the hour and minute
// grids and needs the doubled width, as they start at FB + 24. Mode 1 keeps the time of a value
// without showing it, and mode 0 drops the time in SetDateTime.
void TFormCal::SetColumnsByMode() {
  if (Kind <= 2) {
    FMode = 2;
    setFixedSize(2 * FB, height());
  } else if (Kind <= 4) {
    FMode = 1;
  } else {
    FMode = 0;
    if (Kind == 5) setFixedSize(FB + 10, height());
  }
}

// The one place that stores the selection. The weekday of the first and the length of the month
// are derived here together with the date, because DayOfCell depends on both matching FYear and
// FMonth.
void TFormCal::Select(const QDate& date, int hour, int minute, int second, int ms) {
  FYear = date.year();
  FMonth = date.month();
  FDay = date.day();
  FHour = hour;
  FMinute = minute;
  FSecond = second;
  FMs = ms;
  const QDate first(FYear, FMonth, 1);
  FFirstWeekday = first.dayOfWeek();
  FDaysInMonth = first.daysInMonth();
  update();
}

double TFormCal::SelectedDateTime() const {
  const qint64 ms = ((qint64(FHour) * 60 + FMinute) * 60 + FSecond) * 1000 + FMs;
  return JoinDateTime(QDate(FYear, FMonth, FDay), ms);
}

// Limits the value first, a limit of 0 meaning none, and then splits it into fields. The arrow and
// page keys come through here, so a step beyond a limit stops at the limit.
void TFormCal::SetDateTime(double value) {
  if (MinDate != 0 && value < MinDate) value = MinDate;
  if (MaxDate != 0 && value > MaxDate) value = MaxDate;
  // An unchanged value costs no repaint.
  if (value == SelectedDateTime()) return;
  const QDate date = DateOfDays(value);
  // A day count outside the range of QDate leaves the selection as it was.
  if (!date.isValid()) return;
  if (FMode == 0) {
    Select(date, 0, 0, 0, 0);
    return;
  }
  const qint64 ms = MsOfDay(value);
  // Splits the milliseconds by units: 45,000,000 gives hour 12, minute 750 % 60 = 30, and no
  // seconds.
  Select(date, int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
}

void TFormCal::MoveTime(int hours, int minutes) {
  int hour = FHour, minute = FMinute;
  // Adding 24 first keeps the left side of % from going negative: 0 - 1 + 24 gives 23. Hours and
  // minutes wrap on their own without a carry, so 23:59 plus a minute is 23:00 of the same day.
  if (hours != 0) hour = (hour + hours + 24) % 24;
  if (minutes != 0) minute = (minute + minutes + 60) % 60;
  Select(QDate(FYear, FMonth, FDay), hour, minute, FSecond, FMs);
}

// Cells count from 1, row by row, 7 to a row. Cell 9 is row 1, column 2, and covers x 51 to 89. A
// row's bottom line is also the top line of the next row, which makes the order of painting
// matter.
QRect TFormCal::DayCellRect(int n) const {
  const int row = (n - 1) / 7;
  const int column = n % 7 == 0 ? 7 : n % 7;
  return QRect(QPoint(39 * column - 27, (row + 1) * FR + 58),
               QPoint(39 * column + 11, (row + 2) * FR + 58));
}

// Cell n stands for hour n - 1, with 6 cells to a row. The grid starts level with the second row
// of days, and cells are 27 pixels wide on a step of 25, so neighbours share their edges.
QRect TFormCal::HourCellRect(int n) const {
  const int x0 = FB + 24;
  const int row = (n - 1) / 6;
  const int column = n % 6 == 0 ? 6 : n % 6;
  return QRect(QPoint(x0 + 25 * column - 25, (row + 2) * FR + 58),
               QPoint(x0 + 25 * column + 1, (row + 3) * FR + 59));
}

// Cell n stands for minute 5 * (n - 1), with 3 cells to a row; the grid begins 171 pixels right of
// the hour grid.
QRect TFormCal::MinuteCellRect(int n) const {
  const int x1 = FB + 24 + 171;
  const int row = (n - 1) / 3;
  const int column = n % 3 == 0 ? 3 : n % 3;
  return QRect(QPoint(x1 + 25 * column - 25, (row + 2) * FR + 58),
               QPoint(x1 + 25 * column + 1, (row + 3) * FR + 59));
}

int TFormCal::DayCellAt(QPoint p) const {
  // The columns as they are painted, from x 12 to 284.
  if (p.x() < 12 || p.x() > 284 || p.y() < FR + 57 || p.y() > 7 * FR + 56) return 0;
  // The inverse of DayCellRect: x 12 gives 39 / 39 = 1, x 50 still gives 1 and x 51 gives 2. Each
  // further row adds 7.
  return (p.x() + 27) / 39 + ((p.y() - (FR + 57)) / FR) * 7;
}

int TFormCal::HourCellAt(QPoint p) const {
  // The grid exists in mode 2 alone; returning 0 elsewhere lets the mouse handlers ask without
  // checking the mode.
  if (FMode != 2) return 0;
  const int x0 = FB + 24;
  if (p.x() < x0 || p.x() > x0 + 151 || p.y() < 2 * FR + 58 || p.y() > 6 * FR + 57) return 0;
  const int n = (p.x() - x0) / 25 + ((p.y() - (2 * FR + 58)) / FR) * 6 + 1;
  return n >= 1 && n <= 24 ? n : 0;
}

int TFormCal::MinuteCellAt(QPoint p) const {
  if (FMode != 2) return 0;
  const int x1 = FB + 24 + 171;
  if (p.x() < x1 || p.x() > x1 + 76 || p.y() < 2 * FR + 58 || p.y() > 6 * FR + 57) return 0;
  const int n = (p.x() - x1) / 25 + ((p.y() - (2 * FR + 58)) / FR) * 3 + 1;
  return n >= 1 && n <= 12 ? n : 0;
}

int TFormCal::DayOfCell(int n) const {
  // Monday is weekday 1. In a month that starts on a Wednesday (3), cell 3 is day 1 and cell 2
  // gives 0, an empty cell. Cell 0, the answer for a miss, also gives 0, so DayCellAt can be
  // passed straight in.
  const int day = n - FFirstWeekday + 1;
  return day >= 1 && day <= FDaysInMonth ? day : 0;
}

// Gives the key code a button stands for, or 0 beside the buttons. The corners are inclusive, and
// the painted arrow buttons overlap by a few pixels: x 26 still steps a year and x 27 already
// steps a month.
Word TFormCal::ButtonKeyAt(QPoint p) const {
  auto in = [&p](int x1, int y1, int x2, int y2) {
    return p.x() >= x1 && p.x() <= x2 && p.y() >= y1 && p.y() <= y2;
  };
  const int w = width(), h = height();
  // Tested before the OK area, because the two share the column at w - 54.
  if (in(w - 54, h - 29, w - 4, h - 4)) return VK_ESCAPE;
  // The OK area acts in every mode.
  if (in(w - 104, h - 29, w - 54, h - 4)) return VK_RETURN;
  if (in(9, 18, 26, 38)) return VK_HOME;
  if (in(27, 18, 47, 38)) return VK_PRIOR;
  if (in(247, 18, 264, 38)) return VK_NEXT;
  if (in(265, 18, 285, 38)) return VK_END;
  if (FMode == 2) {
    if (in(FB + 114, 16, FB + 132, 28)) return VK_HOUR_UP;
    if (in(FB + 114, 29, FB + 132, 42)) return VK_HOUR_DOWN;
    if (in(FB + 200, 16, FB + 218, 28)) return VK_MINUTE_UP;
    if (in(FB + 200, 29, FB + 218, 42)) return VK_MINUTE_DOWN;
  }
  return 0;
}

// Serves both the keyboard and the codes from ButtonKeyAt. Return and Escape close the dialog and
// leave at once; the other known keys change the selection and repaint, and unknown ones do
// nothing.
void TFormCal::HandleKey(Word key) {
  const double selected = SelectedDateTime();
  switch (key) {
    case VK_RETURN:
      done(ModalCode(TModalResult::Ok));
      return;
    case VK_ESCAPE:
      done(ModalCode(TModalResult::Cancel));
      return;
    case VK_PRIOR:
      SetDateTime(SubtractMonths(1, selected));
      break;
    case VK_NEXT:
      SetDateTime(AddMonths(1, selected));
      break;
    case VK_HOME:
      SetDateTime(SubtractMonths(12, selected));
      break;
    case VK_END:
      SetDateTime(AddMonths(12, selected));
      break;
    case VK_LEFT:
      SetDateTime(selected - 1);
      break;
    case VK_RIGHT:
      SetDateTime(selected + 1);
      break;
    case VK_UP:
      SetDateTime(selected - 7);
      break;
    case VK_DOWN:
      SetDateTime(selected + 7);
      break;
    case VK_HOUR_UP:
      MoveTime(1, 0);
      break;
    case VK_HOUR_DOWN:
      MoveTime(-1, 0);
      break;
    case VK_MINUTE_UP:
      MoveTime(0, 1);
      break;
    case VK_MINUTE_DOWN:
      MoveTime(0, -1);
      break;
    default:
      return;
  }
  update();
}

// The event is accepted whether or not HandleKey knows the key.
void TFormCal::keyPressEvent(QKeyEvent* event) {
  const Word key = KeyOf(event);
  GuardEventHandler([this, key] { HandleKey(key); });
  event->accept();
}

void TFormCal::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  GuardEventHandler([this, p] {
    if (const Word key = ButtonKeyAt(p)) {
      // FMouseDown is left alone here, so releasing a button that was clicked does not count as
      // picking a day.
      HandleKey(key);
      return;
    }
    if (const int day = DayOfCell(DayCellAt(p))) {
      Select(QDate(FYear, FMonth, day), FHour, FMinute, FSecond, FMs);
      FMouseDown = true;
      return;
    }
    // An hour or minute is only noted now and is chosen on release; a press on empty ground clears
    // the flag, and the release is then ignored.
    FMouseDown = HourCellAt(p) != 0 || MinuteCellAt(p) != 0;
  });
}

void TFormCal::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  GuardEventHandler([this, p] {
    if (!FMouseDown) return;
    // Cleared before anything else, since the pick below may close the dialog.
    FMouseDown = false;
    // The cell under the release counts, not the one pressed: pressing on the 5th and letting go
    // on the 8th selects the 8th.
    if (const int day = DayOfCell(DayCellAt(p))) {
      Select(QDate(FYear, FMonth, day), FHour, FMinute, FSecond, FMs);
      // One click picks the day unless the time is still to be chosen.
      if (FMode != 2) HandleKey(VK_RETURN);
      return;
    }
    if (const int hour = HourCellAt(p)) {
      Select(QDate(FYear, FMonth, FDay), hour - 1, FMinute, FSecond, FMs);
    } else if (const int minute = MinuteCellAt(p)) {
      // Cell 4 gives 5 * 3 = 15 minutes.
      Select(QDate(FYear, FMonth, FDay), FHour, 5 * (minute - 1), FSecond, FMs);
    }
  });
}

void TFormCal::SetHot(int day, int hour, int minute) {
  // Mouse moves arrive constantly; repainting only when the highlight changes keeps them cheap.
  if (day == FHotDay && hour == FHotHour && minute == FHotMinute) return;
  FHotDay = day;
  FHotHour = hour;
  FHotMinute = minute;
  update();
}

void TFormCal::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  // Hovering never fails the user.
  try {
    if (FMouseDown) {
      // While the button is held the day highlight is off, as the pressed day is already shown as
      // selected.
      SetHot(0, FHotHour, FHotMinute);
      return;
    }
    const int cell = DayCellAt(p);
    const int day = DayOfCell(cell);
    // FHotDay holds the cell number, not the day of the month, because paintEvent compares it with
    // its cell counter. The selected day gets no highlight, and minutes get one only while the
    // current minute is a multiple of 5.
    SetHot(day != 0 && day != FDay ? cell : 0, HourCellAt(p),
           FMinute % 5 == 0 ? MinuteCellAt(p) : 0);
  } catch (...) {}
}

// No move event follows once the pointer has left, so the highlight must be removed here.
void TFormCal::leaveEvent(QEvent*) { SetHot(0, 0, 0); }

QString TFormCal::Heading() const {
  // Guards the index into the month names, for instance when Select was given an invalid date,
  // whose month is 0.
  if (FMonth < 1 || FMonth > 12) return QString();
  return QStringLiteral("%1 %2 %3")
      .arg(FDay)
      .arg(MonthOfDayNames[FMonth - 1].toString())
      .arg(FYear);
}

void TFormCal::paintEvent(QPaintEvent*) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  QPainter painter(this);
  Frame(painter, rect());
  // Header: band, title, weekday captions.
  painter.fillRect(QRect(QPoint(0, 10), QPoint(width() - 2, 48)),
                   ColorToQColor(theme->GetMonthPickerColor()));
  TPFont title = FHeaderFont;
  title.Size = 16;
  title.Style = fsBold;
  title.Color = theme->GetCalendarHeaderColor();
  const QString heading = Heading();
  const QRect titleRect(QPoint(47, 12), QPoint(247, 42));
  // One line between the buttons: a long month name gets a smaller size.
  TPFont fitted = title;
  // Shrinks from 16 one size at a time until the text fits with 4 pixels to spare, and stops at 8
  // even if it is still too wide.
  while (fitted.Size > 8 &&
         QFontMetrics(ScreenFont(fitted)).horizontalAdvance(heading) > titleRect.width() - 4)
    --fitted.Size;
  painter.setFont(ScreenFont(fitted));
  SetPen(painter, title.Color);
  painter.drawText(titleRect, Qt::AlignCenter | Qt::TextSingleLine, heading);
  TPFont weekday = FTitleFont;
  weekday.Size = 11;
  painter.setFont(ScreenFont(weekday));
  for (int i = 0; i < 7; ++i) {
    const int x = i < 6 ? 18 + 39 * i : 252;
    SetPen(painter, i < 6 ? theme->GetCalendarTitleColor() : theme->GetCalendarHolidayTextColor());
    painter.drawText(QRect(x, 53, 39, FR), Qt::AlignLeft | Qt::AlignTop, DayNames[i].toString());
  }
  if (FMode == 2) {
    painter.fillRect(QRect(QPoint(FB + 130, 12), QPoint(FB + 200, 42)),
                     ColorToQColor(theme->GetMonthPickerColor()));
    painter.setFont(ScreenFont(title));
    SetPen(painter, title.Color);
    painter.drawText(QRect(QPoint(FB + 130, 12), QPoint(FB + 200, 42)), Qt::AlignCenter,
                     QStringLiteral("%1:%2")
                         .arg(FHour, 2, 10, QLatin1Char('0'))
                         .arg(FMinute, 2, 10, QLatin1Char('0')));
  }
  // Day grid.
  for (int n = 1; n <= 42; ++n) {
    const int day = DayOfCell(n);
    const int row = (n - 1) / 7;
    const TColor background =
        row % 2 == 1 ? theme->GetCalendarCellColor() : theme->GetCalendarAltCellColor();
    if (day == 0) {
      painter.fillRect(DayCellRect(n), ColorToQColor(background));
      continue;
    }
    // Left out here and painted after the loop: the next row's cells share a line with this one
    // and would paint over its edge.
    if (day == FDay) continue;
    if (n == FHotDay) {
      CellText(painter, DayCellRect(n), QString::number(day), FHighlightFont, FHighlightFont.Color,
               theme->GetCalendarHeaderColor());
      continue;
    }
    const TColor text = IsPublicHoliday(FYear, FMonth, day) ? theme->GetCalendarHolidayTextColor()
                                                            : theme->GetCalendarTextColor();
    CellText(painter, DayCellRect(n), QString::number(day), FCellFont, text, background);
  }
  // Buttons.
  ArrowButton(painter, QRect(QPoint(9, 18), QPoint(29, 38)), -1, true);
  ArrowButton(painter, QRect(QPoint(27, 18), QPoint(47, 38)), -1, false);
  ArrowButton(painter, QRect(QPoint(247, 18), QPoint(267, 38)), 1, false);
  ArrowButton(painter, QRect(QPoint(265, 18), QPoint(285, 38)), 1, true);
  const QRect esc(width() - 54, height() - 29, 50, 25);
  PictureButton(painter, esc, QStringLiteral("ESC_Img_Button"));
  if (FMode == 2) {
    PictureButton(painter, esc.translated(-50, 0), QStringLiteral("OK_Img_Button"));
    ArrowButton(painter, QRect(QPoint(FB + 114, 16), QPoint(FB + 132, 30)), -2, false);
    ArrowButton(painter, QRect(QPoint(FB + 114, 28), QPoint(FB + 132, 42)), 2, false);
    ArrowButton(painter, QRect(QPoint(FB + 200, 16), QPoint(FB + 218, 30)), -2, false);
    ArrowButton(painter, QRect(QPoint(FB + 200, 28), QPoint(FB + 218, 42)), 2, false);
  }
  // The selected day last.
  CellText(painter, DayCellRect(CellOfDay(FDay)), QString::number(FDay), FHighlightFont,
           FHighlightFont.Color, theme->GetCalendarSelectedColor());
  if (FMode != 2) return;
  // Hour and minute grids with their captions.
  TPFont caption = FTitleFont;
  caption.Size = 12;
  caption.Style = fsBold;
  painter.setFont(ScreenFont(caption));
  SetPen(painter, theme->GetCalendarTitleColor());
  const int gridTop = 2 * FR + 58;
  painter.drawText(QRect(FB + 24, gridTop - 50, 151, 22), Qt::AlignCenter,
                   QStringLiteral("Godzina"));
  painter.drawText(QRect(FB + 195, gridTop - 50, 76, 22), Qt::AlignCenter,
                   QStringLiteral("Minuta"));
  TPFont colon = caption;
  colon.Size = 20;
  painter.setFont(ScreenFont(colon));
  painter.drawText(QRect(FB + 175, gridTop, 20, 4 * FR), Qt::AlignCenter, QStringLiteral(":"));
  for (int n = 1; n <= 24; ++n) {
    const bool selected = n - 1 == FHour;
    const bool hot = n == FHotHour && !selected;
    const TColor background = selected     ? theme->GetCalendarSelectedColor()
                              : hot        ? theme->GetCalendarHeaderColor()
                              : n % 2 == 1 ? theme->GetCalendarCellColor()
                                           : theme->GetCalendarAltCellColor();
    CellText(painter, HourCellRect(n), QStringLiteral(" %1 ").arg(n - 1, 2, 10, QLatin1Char('0')),
             selected || hot ? FHighlightFont : FCellFont,
             selected || hot ? FHighlightFont.Color : FCellFont.Color, background);
  }
  for (int n = 1; n <= 12; ++n) {
    // A minute set with the arrows, such as 37, matches no cell, so none is marked and only the
    // header shows it.
    const bool selected = FMinute % 5 == 0 && 5 * (n - 1) == FMinute;
    const bool hot = n == FHotMinute && !selected;
    const TColor background = selected     ? theme->GetCalendarSelectedColor()
                              : hot        ? theme->GetCalendarHeaderColor()
                              : n % 3 == 2 ? theme->GetCalendarAltCellColor()
                                           : theme->GetCalendarCellColor();
    CellText(painter, MinuteCellRect(n),
             QStringLiteral("%1").arg(5 * (n - 1), 2, 10, QLatin1Char('0')),
             selected || hot ? FHighlightFont : FCellFont,
             selected || hot ? FHighlightFont.Color : FCellFont.Color, background);
  }
}

// --- the month picker
// -----------------------------------------------------------------------------

TMonthYearForm::TMonthYearForm(TPComponent* owner) : TPForm(owner) {
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  FCellFont = *theme->NewFont();
  FCellFont.Color = theme->GetCalendarTextColor();
  FTitleFont = *theme->NewBoldFont();
  FHeaderFont = FTitleFont;
  FHeaderFont.Size = 11;
  FHeaderFont.Color = theme->GetCalendarHeaderColor();
  FHighlightFont = FTitleFont;
  FHighlightFont.Color = theme->GetCalendarSelectedTextColor();
  int height = 0;
  Measure(FCellFont, FC, height);
  FR = static_cast<int>(std::lround(height * 4.0 / 3.0)) + 30;
  // Wide enough for four columns of 52 pixels, which end at x 209: FC 8 gives 228 and FC 10 gives
  // 214.
  setFixedSize(FC > 9 ? FC * 21 + 4 : FC * 28 + 4, 4 * FR + 4);
  const QDate today = QDate::currentDate();
  FYear = today.year();
  FMonth = today.month();
}

// The value is year * 100 + month, so 202403 means March 2024. The month part must be 1 to 12,
// because paintEvent uses it as an index into the month names.
void TMonthYearForm::SetActualMonthYear(int value) {
  if (value == ActualMonthYear()) return;
  FHot = 0;
  FMonth = value % 100;
  FYear = value / 100;
  update();
}

// Four months to a row: June is row 1, column 2, and covers x 54 to 105.
QRect TMonthYearForm::MonthCellRect(int month) const {
  const int row = (month - 1) / 4;
  const int column = month % 4 == 0 ? 4 : month % 4;
  return QRect(QPoint(52 * column - 50, row * FR + 28),
               QPoint(52 * column + 1, (row + 1) * FR + 28));
}

int TMonthYearForm::MonthAt(QPoint p) const {
  if (p.x() < 0 || p.x() > 207 || p.y() < 28 || p.y() > 3 * FR + 27) return 0;
  // With x 110 in the second row this is 2 + 4 + 1 = 7, July.
  const int month = p.x() / 52 + ((p.y() - 28) / FR) * 4 + 1;
  return month >= 1 && month <= 12 ? month : 0;
}

Word TMonthYearForm::ButtonKeyAt(QPoint p) const {
  // Takes a width and a height, unlike the helper in TFormCal, which takes two corners. The outer
  // left and inner right arrows are 14 wide here but painted 16, so a pixel in the overlap belongs
  // to one button only.
  auto in = [&p](int x, int y, int w, int h) { return QRect(x, y, w, h).contains(p); };
  const int w = width();
  if (in(2, 2, 14, 16)) return VK_HOME;
  if (in(16, 2, 16, 16)) return VK_PRIOR;
  if (in(w - 32, 2, 14, 16)) return VK_NEXT;
  if (in(w - 18, 2, 16, 16)) return VK_END;
  if (in(w - 18, height() - 18, 16, 16)) return VK_ESCAPE;
  return 0;
}

// The arrow buttons and page keys move by years here: one with Page Up and Page Down, ten with
// Home and End. The cursor keys walk the grid and carry into the neighbouring year.
void TMonthYearForm::HandleKey(Word key) {
  int year = FYear, month = FMonth;
  switch (key) {
    case VK_RETURN:
      done(ModalCode(TModalResult::Ok));
      return;
    case VK_ESCAPE:
      done(ModalCode(TModalResult::Cancel));
      return;
    case VK_HOME:
      year -= 10;
      break;
    case VK_END:
      year += 10;
      break;
    case VK_PRIOR:
      year -= 1;
      break;
    case VK_NEXT:
      year += 1;
      break;
    case VK_LEFT:
      if (--month < 1) {
        month = 12;
        --year;
      }
      break;
    case VK_RIGHT:
      if (++month > 12) {
        month = 1;
        ++year;
      }
      break;
    case VK_UP:
      // From the top row the step goes to the bottom row of the year before, in the same column:
      // March 2024 becomes November 2023. VK_DOWN mirrors it, taking October to February of the
      // next year.
      if (month <= 4) {
        month += 8;
        --year;
      } else {
        month -= 4;
      }
      break;
    case VK_DOWN:
      if (month >= 9) {
        month -= 8;
        ++year;
      } else {
        month += 4;
      }
      break;
    default:
      return;
  }
  SetActualMonthYear(year * 100 + month);
}

void TMonthYearForm::keyPressEvent(QKeyEvent* event) {
  const Word key = KeyOf(event);
  GuardEventHandler([this, key] { HandleKey(key); });
  event->accept();
}

void TMonthYearForm::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  GuardEventHandler([this, p] {
    if (const Word key = ButtonKeyAt(p)) {
      HandleKey(key);
      return;
    }
    if (const int month = MonthAt(p)) {
      SetActualMonthYear(FYear * 100 + month);
      FMouseDown = true;
    }
  });
}

void TMonthYearForm::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  try {
    const int month = MonthAt(p);
    if (FMouseDown) {
      // Dragging moves the selection along with the pointer; outside the grid the last month stays
      // selected.
      if (month) SetActualMonthYear(FYear * 100 + month);
      return;
    }
    const int hot = month != FMonth ? month : 0;
    if (hot == FHot) return;
    FHot = hot;
    update();
  } catch (...) {}
}

void TMonthYearForm::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  GuardEventHandler([this, p] {
    const bool pressed = FMouseDown;
    FMouseDown = false;
    if (!pressed) return;
    // A release on a month confirms and closes; a release elsewhere leaves the dialog open with
    // the month selected so far.
    if (const int month = MonthAt(p)) {
      SetActualMonthYear(FYear * 100 + month);
      HandleKey(VK_RETURN);
    }
  });
}

void TMonthYearForm::paintEvent(QPaintEvent*) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  QPainter painter(this);
  Frame(painter, rect());
  const QRect header(QPoint(0, 4), QPoint(width(), 30));
  painter.fillRect(header, ColorToQColor(theme->GetMonthPickerColor()));
  painter.setFont(ScreenFont(FHeaderFont));
  SetPen(painter, FHeaderFont.Color);
  painter.drawText(header, Qt::AlignCenter, QString::number(FYear));
  for (int month = 1; month <= 12; ++month) {
    // The selected month is painted last, over the line its cell shares with the row below.
    if (month == FMonth) continue;
    const int row = (month - 1) / 4;
    const bool hot = month == FHot;
    const TColor background = hot        ? theme->GetCalendarHeaderColor()
                              : row == 1 ? theme->GetCalendarCellColor()
                                         : theme->GetCalendarAltCellColor();
    CellText(painter, MonthCellRect(month), MonthShortNames[month - 1].toString(),
             hot ? FHighlightFont : FCellFont, hot ? FHighlightFont.Color : FCellFont.Color,
             background);
  }
  const int w = width();
  ArrowButton(painter, QRect(2, 2, 16, 16), -1, true);
  ArrowButton(painter, QRect(16, 2, 16, 16), -1, false);
  ArrowButton(painter, QRect(w - 32, 2, 16, 16), 1, false);
  ArrowButton(painter, QRect(w - 18, 2, 16, 16), 1, true);
  const QRect close(w - 18, height() - 18, 16, 16);
  RaisedFrame(painter, close, Qt::white, QColor(0x80, 0x80, 0x80));
  painter.setPen(QPen(ColorToQColor(0x000080), 2));
  painter.drawLine(close.adjusted(4, 4, -4, -4).topLeft(),
                   close.adjusted(4, 4, -4, -4).bottomRight());
  painter.drawLine(close.adjusted(4, 4, -4, -4).topRight(),
                   close.adjusted(4, 4, -4, -4).bottomLeft());
  // Drawn 5 pixels narrower on each side than the other cells, so the frame's background shows
  // beside it.
  CellText(painter, MonthCellRect(FMonth).adjusted(5, 0, -5, 0),
           MonthShortNames[FMonth - 1].toString(), FHighlightFont, FHighlightFont.Color,
           theme->GetCalendarSelectedColor());
}
