/*
 * Lets the user type dates, year-months and date-times into a fixed text layout or pick them from
 * a modal drop-down. TTemplateEdit takes a key through BeforeKeyDown, the relay, AfterKeyDown and
 * TypeCharacter, and the three edits fill in these steps for their own layout. Typing changes the
 * text first; the value follows when a date is complete or when focus leaves and CommitText reads
 * the text back. Dates are day counts with the time as the fraction, a year-month is year x 100 +
 * month, and 0 means empty in both.
 */
#include "ui/DateEdits.h"

#include <QtGui/QKeyEvent>
#include <cmath>

#include "foundation/libDate.h"
#include "platform/PException.h"
#include "platform/PModal.h"
#include "platformwidgets/PEventLoop.h"
#include "ui/PHint.h"

namespace {

constexpr Word VK_F6 = VK_F1 + 5;

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The time of day of the old value goes with a newly typed date.
double WithTimeOf(double date, double old) {
  // 0 stands for no date, so no time is added to it or taken from it. An old value of 46010.25
  // turns a new 46020 into 46020.25.
  if (date == 0 || old == 0) return date;
  return date + (old - std::floor(old));
}

QString MonthName(int month) {
  return month >= 1 && month <= 12 ? MonthNames[month - 1].toString() : QString();
}

}  // namespace

// --- the template edit ---------------------------------------------------------------------------

TTemplateEdit::TTemplateEdit(TPComponent* owner) : TSimpleSelectEdit(owner) {}

int TTemplateEdit::Caret() const { return hasSelectedText() ? selectionStart() : cursorPosition(); }

void TTemplateEdit::PutText(const QString& text, int caret) {
  if (this->text() != text) setText(text);
  setCursorPosition(std::clamp(caret, 0, static_cast<int>(text.size())));
}

void TTemplateEdit::StepCaret(int delta) {
  setCursorPosition(std::clamp(cursorPosition() + delta, 0, static_cast<int>(text().size())));
}

void TTemplateEdit::FocusNext() { FocusNextControl(); }

// Whatever a key's handling raises stays here.
void TTemplateEdit::keyPressEvent(QKeyEvent* event) {
  GuardEventHandler([this, event] { HandleKeyPress(event); });
}

// The stages get key by reference: one that sets it to 0 has consumed it, and the later stages and
// the typing are skipped. What is left goes to the line edit unless TypeCharacter answers true.
void TTemplateEdit::HandleKeyPress(QKeyEvent* event) {
  const Word pressed = QtKeyToVirtualKey(event->key(), event->modifiers());
  const TShiftState shift = ShiftStateOf(event->modifiers());
  QChar character;
  if (event->key() == Qt::Key_Backspace)
    character = QChar((event->modifiers() & Qt::ControlModifier) ? 127 : 8);
  else if (event->key() != Qt::Key_Delete && event->text().size() == 1)
    character = event->text().at(0);
  Word key = pressed;
  if (key != 0) BeforeKeyDown(key, shift);
  if (key != 0) Relay().KeyDown(key, shift);
  if (key != 0) AfterKeyDown(key, shift);
  event->accept();
  if (pressed != 0 && key == 0) return;
  // These keys belong to the template and its drop-down, not to the line edit.
  if (key == VK_DELETE || key == VK_RETURN || key == VK_F6) return;
  if (!character.isNull()) {
    Relay().KeyPress(character);
    if (character.isNull() || TypeCharacter(character)) return;
  }
  // Up and Down move the caret as Left and Right do.
  if (key == VK_UP || key == VK_DOWN) {
    StepCaret(key == VK_UP ? -1 : 1);
    return;
  }
  TPSelectEdit::keyPressEvent(event);
}

void TTemplateEdit::mouseReleaseEvent(QMouseEvent* event) {
  TSimpleSelectEdit::mouseReleaseEvent(event);
  const int caret = cursorPosition();
  if (!hasSelectedText() && caret < text().size() && IsSeparator(text().at(caret)))
    setCursorPosition(caret + 1);
}

void TTemplateEdit::paintEvent(QPaintEvent* event) {
  TSimpleSelectEdit::paintEvent(event);
  if (OnPaint) OnPaint(this);
}

// --- the date edit
// ---------------------------------------------------------------------------------

TPDateEdit::TPDateEdit(TPComponent* owner) : TTemplateEdit(owner) {
  SetButtonStyle(2);
  OnButtonClick = [this](TPObject*) { GuardEventHandler([this] { ShowCalendar(); }); };
  BuildMask();
}

void TPDateEdit::BuildMask() {
  FSeparator = u'-';
  const QString format = GetFormat();
  int year = static_cast<int>(format.indexOf(QLatin1String("yyy")));
  if (year < 0) year = static_cast<int>(format.indexOf(QLatin1String("yy")));
  const int month = static_cast<int>(format.indexOf(QLatin1String("MM")));
  const int day = static_cast<int>(format.indexOf(QLatin1String("dd")));
  FFourDigitYear = true;
  FFieldOrder = QStringLiteral("YMD");
  if (year >= 0 && month >= 0 && day >= 0) {
    FFourDigitYear = format.contains(QLatin1String("yyy"));
    QList<QPair<int, QChar>> fields = {{year, u'Y'}, {month, u'M'}, {day, u'D'}};
    std::sort(fields.begin(), fields.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    FFieldOrder.clear();
    for (const auto& field : fields) FFieldOrder += field.second;
  }
  QStringList parts;
  for (QChar letter : FFieldOrder)
    parts << QString(letter == u'Y' && FFourDigitYear ? 4 : 2, letter);
  FMask = parts.join(FSeparator);
}

QString TPDateEdit::BlankMask() const {
  QString blank = FMask;
  for (QChar& c : blank)
    if (c != FSeparator) c = u' ';
  return blank;
}

// Answers FEmptyYear unless the whole field is digits, so a half-typed 202 is not taken for a
// year. Two-digit years split at 70: 69 gives 2069, 70 gives 1970.
int TPDateEdit::GetTypedYear() const {
  const int width = FFourDigitYear ? 4 : 2;
  const QString part = text().mid(FieldPosition(u'Y'), width);
  if (part.size() < width) return FEmptyYear;
  for (QChar c : part)
    if (!IsDigit(c)) return FEmptyYear;
  const int year = part.toInt();
  if (FFourDigitYear) return year;
  return year < 70 ? year + 2000 : year + 1900;
}

int TPDateEdit::GetTypedMonth() const {
  const QString part = text().mid(FieldPosition(u'M'), 2);
  if (part.size() < 2 || !IsDigit(part[0]) || !IsDigit(part[1])) return 0;
  return part.toInt();
}

int TPDateEdit::GetTypedDay() const {
  const QString part = text().mid(FieldPosition(u'D'), 2);
  if (part.size() < 2 || !IsDigit(part[0]) || !IsDigit(part[1])) return 0;
  return part.toInt();
}

double TPDateEdit::GetTypedDate() const {
  const int day = GetTypedDay(), month = GetTypedMonth();
  if (day == 0 || month == 0) return 0;
  const QDate date(GetTypedYear(), month, day);
  return date.isValid() ? DaysOfDate(date) : 0;
}

QString TPDateEdit::FormatDate() const {
  if (FDate == 0) return BlankMask();
  return DateOfDays(FDate).toString(QStringLiteral("yyyy-MM-dd"));
}

void TPDateEdit::SetMinDate(double date) {
  FMinDate = date;
  SetDate(FDate);
}

void TPDateEdit::SetMaxDate(double date) {
  FMaxDate = date;
  SetDate(FDate);
}

// A limit of 0 means no limit, and an empty date is clamped only when Required. An unchanged value
// returns before the text is touched, so CommitText has to restore the text itself. Value, text
// and FDateTaken are set before the event, so its handler sees them in agreement.
void TPDateEdit::SetDate(double date) {
  if (date != 0 || Required) {
    if (FMinDate != 0 && date < FMinDate) date = FMinDate;
    if (FMaxDate != 0 && date > FMaxDate) date = FMaxDate;
  }
  if (date == FDate) return;
  FDate = date;
  const QString shown = FormatDate();
  if (text() != shown) {
    const int caret = cursorPosition();
    setText(shown);
    // Typing completed the date: the caret stays where the typing left it.
    if (hasFocus()) setCursorPosition(std::min(caret, static_cast<int>(shown.size())));
  }
  FDateTaken = date != 0;
  if (onValueChanched) onValueChanched(this);
}

namespace {

const char* const kMonthNames[] = {"Styczeń",  "Luty",        "Marzec",   "Kwiecień",
                                   "Maj",      "Czerwiec",    "Lipiec",   "Sierpień",
                                   "Wrzesień", "Październik", "Listopad", "Grudzień"};

QString MonthsOnly() { return QStringLiteral("Miesiąc to liczba od 01 do 12."); }

QString DaysOf(int month, int year, bool typedYear) {
  if (month == 2) {
    const bool leap = !typedYear || QDate::isLeapYear(year);
    return typedYear ? QStringLiteral("Luty %1 ma %2 dni.").arg(year).arg(leap ? 29 : 28)
                     : QStringLiteral("Luty ma najwyżej 29 dni.");
  }
  if (month >= 1 && month <= 12)
    return QStringLiteral("%1 ma %2 dni.")
        .arg(QString::fromUtf8(kMonthNames[month - 1]))
        .arg(DaysInMonthOf(2000, month));
  return QStringLiteral("Dzień to liczba od 01 do 31.");
}

}  // namespace

// Writes one digit into the field at the caret and moves the caret on. Text and caret change only
// when it returns true; a refused digit leaves its reason in refusal, while a caret past the mask
// leaves refusal untouched.
bool TPDateEdit::TypeDigit(QString& text, int& caret, QChar digit, QString& refusal) {
  int p = caret;
  if (p < FMask.size() && FMask[p] == FSeparator) ++p;
  if (p >= FMask.size() || p >= text.size()) return false;
  const QChar letter = FMask[p];
  const bool first = p == 0 || FMask[p - 1] == FSeparator;
  if (letter == u'Y') {
    text[p] = digit;
    caret = p + 1;
    if (caret < text.size() && text[caret] == FSeparator) ++caret;
    return true;
  }
  if (letter == u'M') {
    if (first) {
      if (digit != u'0' && digit != u'1') {
        refusal = MonthsOnly();
        return false;
      }
      text[p] = digit;
      // A new 1 over the 0 of 09 would read 19, so the second digit drops to 2 and the month
      // becomes 12.
      if (digit == u'1' && p + 1 < text.size() && IsDigit(text[p + 1]) && text[p + 1] > u'2')
        text[p + 1] = u'2';
      caret = p + 1;
      return true;
    }
    const QChar before = text[p - 1];
    // After a 1 only 0 to 2 fit; after 0 or a blank any digit passes, and the blank becomes 0, so
    // a lone 5 reads 05.
    if (!(digit <= u'2' || before == u' ' || before == u'0')) {
      refusal = MonthsOnly();
      return false;
    }
    if (before == u' ') text[p - 1] = u'0';
    text[p] = digit;
    caret = std::min(p + 2, static_cast<int>(text.size()));
    return true;
  }
  // The day, checked against the month and year typed so far.
  const int month = GetTypedMonth();
  const int year = GetTypedYear();
  const bool typedYear = year != FEmptyYear;
  // Without a complete year 29 February is let through; AfterCharacter checks it again once the
  // year is there.
  const bool leap = typedYear && QDate::isLeapYear(year);
  if (first) {
    if (digit > (month == 2 ? u'2' : u'3')) {
      refusal = DaysOf(month, year, typedYear);
      return false;
    }
    text[p] = digit;
    QChar& second = text[p + 1 < text.size() ? p + 1 : p];
    if (p + 1 < text.size() && IsDigit(second)) {
      // Lowers an old second digit that the new first one makes impossible: 2 typed over the 1 of
      // 19 in February 2026 gives 28, 3 over the 1 of 15 in April gives 30.
      if (month == 2 && digit == u'2' && typedYear && !leap && second == u'9') {
        second = u'8';
      } else if (digit == u'3') {
        const QChar limit = month != 0 && DaysInMonthOf(2000, month) == 30 ? u'0' : u'1';
        if (second > limit) second = limit;
      }
    }
    caret = p + 1;
    return true;
  }
  const QChar before = text[p - 1];
  bool accepted;
  // With a 3 in the tens only 0 passes, or 1 in a month of 31 days or while the month is still
  // unknown.
  if (month != 2) {
    accepted = digit == u'0' ||
               (digit == u'1' && (month == 0 || DaysInMonthOf(2000, month) == 31)) ||
               before == u' ' || before == u'0' || before == u'1' || before == u'2';
  } else {
    // A 3 in the tens, typed before the month became February, is not refused here; AfterCharacter
    // checks the date as a whole.
    accepted = !(digit == u'9' && before == u'2' && typedYear && !leap);
  }
  if (!accepted) {
    refusal = DaysOf(month, year, typedYear);
    return false;
  }
  if (before == u' ') text[p - 1] = u'0';
  text[p] = digit;
  caret = std::min(p + 2, static_cast<int>(text.size()));
  return true;
}

// True means the character is dealt with, whether typed or refused; false hands it to the line
// edit. When read-only, control codes other than Backspace still pass, so Ctrl+C (3) keeps
// copying.
bool TPDateEdit::TypeCharacter(QChar character) {
  const ushort code = character.unicode();
  if (isReadOnly()) return !(code < 32 && code != 8);
  QString text = this->text();
  int caret = Caret();
  if (character == u' ') {
    const int separator = static_cast<int>(FMask.indexOf(FSeparator, caret));
    caret = separator >= 0 ? separator + 1 : static_cast<int>(text.size());
    PutText(text, caret);
    AfterCharacter();
    return true;
  }
  if (IsDigit(character)) {
    if (text.isEmpty()) {
      text = BlankMask();
      caret = 0;
    } else if (text.size() != FMask.size()) {
      // Pads or cuts a text of another length, such as a pasted one, to the mask's length, because
      // TypeDigit uses one position for both text and mask.
      text = text.leftJustified(FMask.size(), u' ', true);
    }
    QString refusal;
    if (caret < text.size() && !TypeDigit(text, caret, character, refusal))
      TellRefusal(this, refusal);
    PutText(text, caret);
    AfterCharacter();
    return true;
  }
  if (code == 8) {
    if (caret > 0 && caret <= text.size()) {
      // Backspace blanks instead of removing, so the later fields keep their positions. Behind a
      // separator it goes on to the digit before: from caret 5 in 2026-12-14 it blanks position 3
      // and the caret ends there.
      if (text[caret - 1] == FSeparator) --caret;
      if (caret > 0) {
        text[caret - 1] = u' ';
        --caret;
      }
      PutText(text, caret);
    }
    AfterCharacter();
    return true;
  }
  if (code > 32) TellRefusal(this, QStringLiteral("Datę wpisuje się cyframi: rrrr-mm-dd."));
  return code > 32;
}

// Decides after typing whether the text is a date yet. Until year, month and day are there
// FDateTaken stays false, which makes CommitText count the text as no date. A complete date goes
// to SetDate at once, so the limits and onValueChanched already act during typing.
void TPDateEdit::AfterCharacter() {
  FDateTaken = false;
  FErrorDate = true;
  const int year = GetTypedYear(), month = GetTypedMonth(), day = GetTypedDay();
  if (year == 0 || month == 0 || day == 0 || month > 12) return;
  FErrorDate = false;
  const bool outOfRange = month == 2 ? day > 29 || (day == 29 && !QDate::isLeapYear(year))
                                     : day > DaysInMonthOf(year, month);
  if (outOfRange) {
    // Corrected to the month's last day; the caret goes on past the next field.
    const int caret = Caret();
    // The typing has already moved the caret on, perhaps into the next field. Changing 03 to 04 in
    // 2026-03-31 leaves it at 8, which counts as field 3: the text becomes 2026-04-30 and the
    // caret goes to 0.
    const int field = caret <= FieldPosition(u'M') - 1   ? 1
                      : caret <= FieldPosition(u'D') - 1 ? 2
                                                         : 3;
    const double corrected = SafeEncodeDate(year, month, day);
    SetDate(WithTimeOf(corrected, FDate));
    const QString shown = DateOfDays(corrected).toString(QStringLiteral("yyyy-MM-dd"));
    PutText(shown, field == 1   ? FieldPosition(u'D')
                   : field == 2 ? static_cast<int>(shown.size())
                                : 0);
  }
  FDateTaken = year != FEmptyYear;
  if (FDateTaken) {
    const int caret = cursorPosition();
    SetDate(WithTimeOf(GetTypedDate(), FDate));
    setCursorPosition(caret);
  }
}

// Steps over a separator before the line edit or StepCaret makes its own move: Left from 5 goes to
// 4 here and then to 3, Right from 3 goes to 4 here and then to 5.
void TPDateEdit::BeforeKeyDown(Word& key, TShiftState) {
  const QString text = this->text();
  const int caret = Caret();
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      if (caret > 0 && caret <= text.size() && text[caret - 1] == FSeparator)
        setCursorPosition(caret - 1);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      if (caret + 1 < text.size() && text[caret + 1] == FSeparator) setCursorPosition(caret + 1);
      break;
    case VK_DELETE:
      if (!isReadOnly()) {
        QString blanked = text;
        if (hasSelectedText()) {
          for (int i = selectionStart(); i < selectionEnd() && i < blanked.size(); ++i)
            if (blanked[i] != FSeparator) blanked[i] = u' ';
        } else if (caret < blanked.size()) {
          blanked[caret] = u' ';
        }
        PutText(blanked, caret);
        // The text no longer counts as a date: unless further typing completes it, CommitText
        // passes 0 to SetDate.
        FDateTaken = false;
      }
      break;
    default:
      break;
  }
  // The answer is kept for AfterKeyDown, which moves the focus on only when Return led to a
  // confirmed date; after Cancel the user stays in the field. Up and Down open the calendar only
  // on an empty text, since otherwise they move the caret.
  FCalendarConfirmed = false;
  if (key == VK_RETURN || key == VK_F6 || ((key == VK_UP || key == VK_DOWN) && text.isEmpty()))
    FCalendarConfirmed = ShowCalendar();
}

void TPDateEdit::AfterKeyDown(Word& key, TShiftState) {
  if (key == VK_RETURN && FCalendarConfirmed) FocusNext();
  FCalendarConfirmed = false;
}

// Settles text and value when focus leaves. A typed day equal to the stored one passes FDate on
// whole, so 46010 in the text does not cost a value of 46010.25 its time. Unfinished text counts
// as 0, which empties an optional date.
void TPDateEdit::CommitText() {
  if (isReadOnly()) return;
  const double typed = FDateTaken ? GetTypedDate() : 0;
  // Taken before SetDate, which may replace the text; the comparison and the message need what the
  // user typed.
  const QString shown = text();
  SetDate(typed != 0 && typed == std::floor(FDate) ? FDate : typed);
  // Whatever stayed incomplete goes: the text never disagrees with the value. The user hears
  // of the digits that went.
  if (!shown.isEmpty() && shown != FormatDate()) {
    if (typed == 0 && !shown.trimmed().remove(FSeparator).trimmed().isEmpty())
      TellRefusal(
          this,
          QStringLiteral("Data „%1” jest niepełna i nie została przyjęta.").arg(shown.trimmed()));
    setText(FormatDate());
  }
}

void TPDateEdit::focusOutEvent(QFocusEvent* event) {
  if (!isReadOnly()) {
    GuardEventHandler([this] { CommitText(); });
    // A required date that is still empty takes the focus back, after the base has handled the
    // loss. With a lower limit set, CommitText has already turned the empty date into that limit.
    if (Required && FDate == 0) {
      TTemplateEdit::focusOutEvent(event);
      setFocus();
      return;
    }
  }
  TTemplateEdit::focusOutEvent(event);
}

bool TPDateEdit::ShowCalendar() {
  if (isReadOnly()) return false;
  // Made on first use and kept. Kind and SetColumnsByMode must come before move, because they
  // settle the size that DropDownPlace works with.
  if (!FCalendar) FCalendar = PNew<TFormCal>(this, FMinDate, FMaxDate);
  FCalendar->Kind = 5;
  FCalendar->SetColumnsByMode();
  FCalendar->move(DropDownPlace(this, FCalendar->size()));
  if (FDateTaken) SetDate(WithTimeOf(GetTypedDate(), FDate));
  FCalendar->SetDateTime(FDate != 0 ? std::floor(FDate) : TodayDate());
  const bool confirmed =
      TModal::Execute(FCalendar, QStringLiteral("TFormCal"), QString()) == TModalResult::Ok;
  if (confirmed) SetDate(WithTimeOf(std::floor(FCalendar->SelectedDateTime()), FDate));
  setFocus();
  return confirmed;
}

// --- the month-year edit
// ----------------------------------------------------------------------------

TPMonthYearEdit::TPMonthYearEdit(TPComponent* owner) : TTemplateEdit(owner) {
  SetButtonStyle(2);
  OnButtonClick = [this](TPObject*) { GuardEventHandler([this] { ShowPicker(); }); };
  FPicker = PNew<TMonthYearForm>(this);
}

QString TPMonthYearEdit::FormatValue() const {
  return QString::number(FValue / 100) + u' ' + MonthName(FValue % 100);
}

// Raises onValueChanched even for an equal value, so CommitText compares before it calls.
void TPMonthYearEdit::SetValue(int value) {
  FValue = value;
  // No value, no text: an old text would bring the old value back on leaving.
  setText(value != 0 ? FormatValue() : QString());
  if (onValueChanched) onValueChanched(this);
  if (FPicker && value != 0) FPicker->SetActualMonthYear(value);
}

// Unlike SetValue, this raises no event and does not pass the new month to the picker.
void TPMonthYearEdit::SetMonth(int month) {
  FValue = Year() * 100 + month;
  setText(FormatValue());
}

void TPMonthYearEdit::SetYear(int year) {
  FValue = year * 100 + Month();
  setText(FormatValue());
}

double TPMonthYearEdit::GetMonthYearAsDate() const {
  if (Month() < 1 || Month() > 12 || Year() < 1) return 0;
  return SafeEncodeDate(Year(), Month(), 1);
}

// Gives year x 100 + month, or 0 when no year can be read. A blank among the first four characters
// ends the year early; otherwise the first five, trimmed, are the year, so 2026 12 gives 202612.
// The rest may be part of a month's name, where the first match in calendar order wins, or two
// digits. Anything else counts as January: 2026 alone gives 202601.
int TPMonthYearEdit::ParseText() const {
  const QString text = this->text().trimmed();
  if (text.isEmpty()) return 0;
  const int blank = static_cast<int>(text.left(4).indexOf(u' '));
  const int s = blank >= 0 ? blank + 1 : 5;
  bool ok = false;
  const int year = text.left(s).trimmed().toInt(&ok);
  if (!ok) return 0;
  const QString rest = text.mid(s).trimmed();
  if (!rest.isEmpty())
    for (int month = 1; month <= 12; ++month)
      if (MonthNames[month - 1].toString().toLower().contains(rest.toLower()))
        return year * 100 + month;
  int month = 1;
  if (rest.size() == 2 && IsDigit(rest[0]) && IsDigit(rest[1])) month = rest.toInt();
  if (month < 1 || month > 12) month = 1;
  return year * 100 + month;
}

// Keeps the layout of four year digits, a blank at 4 and the month from 5 on. Digits that do not
// fit are swallowed without a message.
bool TPMonthYearEdit::TypeCharacter(QChar character) {
  const ushort code = character.unicode();
  if (isReadOnly()) return !(code < 32 && code != 8);
  QString text = this->text();
  // The letter branch needs the caret from before the jump over the blank: letters belong to the
  // month and are inserted only when the caret stood past 4.
  const int arrived = Caret();
  int caret = arrived;
  if (code != 8 && caret == 4 && text.size() > 4) caret = 5;
  if (character == u' ') {
    if (text.trimmed().size() == 4 || (text.size() == 4 && caret == text.size())) {
      if (caret < text.size()) {
        text[caret] = u' ';
        ++caret;
      } else {
        text += u' ';
        caret = static_cast<int>(text.size());
      }
      PutText(text, caret);
    }
    return true;
  }
  if (IsDigit(character)) {
    if (caret >= 7) return true;
    if (caret < text.size()) {
      if (caret == 5 && character != u'0' && character != u'1') return true;
      // The second digit must complete a month from 01 to 12: after 1 it is 0 to 2, after 0 it is
      // 1 to 9, and behind a blank none is taken.
      if (caret == 6) {
        const QChar month = text[5];
        if (month == u' ' || (month == u'1' && character > u'2') ||
            (month == u'0' && character == u'0'))
          return true;
      }
      text[caret] = character;
      ++caret;
      if (caret == 4 && text.size() > 4) caret = 5;
    } else {
      const int length = static_cast<int>(text.size());
      // Appending supplies the blank by itself: 6 after 202 gives 2026 with a blank and the caret
      // at 5, and 1 after 2026 gives 2026 1. A month must start with 0 or 1.
      if (length == 3) {
        text += character;
        text += u' ';
      } else if (length == 4) {
        if (character != u'0' && character != u'1') return true;
        text += u' ';
        text += character;
      } else if (length == 5) {
        if (character != u'0' && character != u'1') return true;
        text += character;
      } else if (length == 6) {
        if (text[5] == u'1' ? character > u'2' : character == u'0') return true;
        text += character;
      } else {
        text += character;
      }
      caret = static_cast<int>(text.size());
    }
    PutText(text, caret);
    return true;
  }
  if ((code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')) {
    if (arrived > 4) {
      text.insert(caret, character);
      PutText(text, caret + 1);
    }
    return true;
  }
  if (code == 8) {
    if (caret > 0 && caret <= text.size()) {
      // Behind the blank, Backspace clears the last year digit in place and goes from 5 to 3, so
      // the month stays at 5. Elsewhere the character is removed and the rest moves up.
      if (caret == 5 && text[4] == u' ') {
        text[3] = u' ';
        caret = 3;
      } else {
        text.remove(caret - 1, 1);
        --caret;
      }
      PutText(text, caret);
    }
    return true;
  }
  if (code == 127) {
    PutText(QString(), 0);
    return true;
  }
  return code > 32;
}

void TPMonthYearEdit::BeforeKeyDown(Word& key, TShiftState) {
  const QString text = this->text();
  const int caret = Caret();
  switch (key) {
    case VK_LEFT:
    case VK_UP:
      if (caret > 0 && caret <= text.size() && text[caret - 1] == u' ')
        setCursorPosition(caret - 1);
      break;
    case VK_RIGHT:
    case VK_DOWN:
      if (caret + 1 < text.size() && text[caret + 1] == u' ') setCursorPosition(caret + 1);
      break;
    case VK_DELETE:
      if (!isReadOnly()) {
        QString blanked = text;
        if (hasSelectedText()) {
          for (int i = selectionStart(); i < selectionEnd() && i < blanked.size(); ++i)
            if (i != 4) blanked[i] = u' ';
        } else if (caret < blanked.size() && caret != 4) {
          blanked[caret] = u' ';
        }
        PutText(blanked, caret);
      }
      break;
    case VK_RETURN:
    case VK_F6:
      // The answer is not used: in AfterKeyDown Return moves the focus on whether the picker was
      // confirmed or cancelled.
      ShowPicker();
      break;
    default:
      break;
  }
}

void TPMonthYearEdit::AfterKeyDown(Word& key, TShiftState) {
  if (key == VK_RETURN) FocusNext();
}

void TPMonthYearEdit::CommitText() {
  if (isReadOnly()) return;
  const int value = ParseText();
  // Setting only a changed value spares onValueChanched when the user merely passes through. The
  // next line then replaces a typed 2026 12 by the year and the month's name.
  if (value != FValue) SetValue(value);
  if (FValue != 0 && text() != FormatValue()) setText(FormatValue());
}

void TPMonthYearEdit::focusOutEvent(QFocusEvent* event) {
  if (!isReadOnly()) {
    GuardEventHandler([this] { CommitText(); });
    // A required month-year refuses only an empty value.
    if (Required && FValue == 0) {
      TTemplateEdit::focusOutEvent(event);
      setFocus();
      return;
    }
  }
  TTemplateEdit::focusOutEvent(event);
}

bool TPMonthYearEdit::ShowPicker() {
  if (isReadOnly()) return false;
  if (!FPicker) FPicker = PNew<TMonthYearForm>(this);
  FPicker->move(DropDownPlace(this, FPicker->size()));
  int start = ParseText();
  if (start == 0) start = FValue;
  if (start == 0) {
    const QDate today = QDate::currentDate();
    start = today.year() * 100 + today.month();
  }
  FPicker->SetActualMonthYear(start);
  const bool confirmed =
      TModal::Execute(FPicker, QStringLiteral("TMonthYearForm"), QString()) == TModalResult::Ok;
  // After Cancel the picker goes back to the stored value, as the user may have moved it to
  // another month.
  if (confirmed)
    SetValue(FPicker->ActualMonthYear());
  else if (FValue != 0)
    FPicker->SetActualMonthYear(FValue);
  setFocus();
  return confirmed;
}

// --- the date-time edit -------------------------------------------------------------------------

TPDateTimeEdit::TPDateTimeEdit(TPComponent* owner) : TTemplateEdit(owner) {
  setAlignment(Qt::AlignLeft);
  SetButtonStyle(2);
  OnButtonClick = [this](TPObject*) { GuardEventHandler([this] { ShowCalendar(); }); };
  setText(FormatValue());
}

void TPDateTimeEdit::SetFormatKind(quint8 kind) {
  if (kind == FKind) return;
  FKind = kind;
  setText(FormatValue());
}

void TPDateTimeEdit::SetDateTime(double value) {
  FValue = value;
  setText(FormatValue());
}

QString TPDateTimeEdit::FormatValue() const {
  if (FValue == 0) {
    switch (FKind) {
      case 0:
      case 2:
        return QStringLiteral("rrrr-mm-dd 00:00:00");
      case 1:
        return QStringLiteral("rrrr-mm-dd 00:00");
      case 3:
        return QStringLiteral("00:00");
      case 4:
        return QStringLiteral("00:00:00");
      default:
        return QString();
    }
  }
  return FormatDateByKind(FKind == 0 ? 2 : FKind, FValue);
}

// Writes value only on success. For kinds 3 and 4 the text holds just the time and the day comes
// from FValue: 06:00 with FValue 46010.5 gives 46010 + 21600 / 86400 = 46010.25. For other kinds
// an EConvertError means unreadable text; other exceptions go on to the caller.
bool TPDateTimeEdit::ReadText(const QString& text, double& value) const {
  if (FKind == 3 || FKind == 4) {
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() < 2 || parts.size() > 3) return false;
    bool ok = false;
    const int hour = parts[0].toInt(&ok);
    if (!ok || hour < 0 || hour > 23) return false;
    const int minute = parts[1].toInt(&ok);
    if (!ok || minute < 0 || minute > 59) return false;
    int second = 0;
    if (parts.size() == 3) {
      second = parts[2].toInt(&ok);
      if (!ok || second < 0 || second > 59) return false;
    }
    value = std::floor(FValue) + double(hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
  }
  try {
    value = JsonTextToDate(text);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

// Counts from 1 and clamps: index 0 gives the first character, one past the end the last, and an
// empty text gives the null character.
QChar TPDateTimeEdit::CharAt(int index) const {
  const QString text = this->text();
  if (text.isEmpty()) return QChar(0);
  return text.at(std::clamp(index, 1, static_cast<int>(text.size())) - 1);
}

void TPDateTimeEdit::AfterKeyDown(Word& key, TShiftState) {
  FLastValue = FValue;
  const QString text = this->text();
  const int caret = Caret();
  if (key == VK_RIGHT || key == VK_DOWN) {
    if (caret + 1 < text.size() && IsSeparator(text[caret + 1])) setCursorPosition(caret + 1);
  } else if (key == VK_LEFT || key == VK_UP) {
    if (caret > 0 && caret <= text.size() && IsSeparator(text[caret - 1]))
      setCursorPosition(caret - 1);
  }
}

// Overwrites in place, so the text keeps its length. For a digit q counts from 1: typed at caret 3
// it goes into the fourth place and, with a separator next, leaves the caret at 5. At the end of
// the text the last character is overwritten.
bool TPDateTimeEdit::TypeCharacter(QChar character) {
  const ushort code = character.unicode();
  if (isReadOnly() || ReadOnlyMirror) return !(code < 32 && code != 8);
  QString text = this->text();
  const int length = static_cast<int>(text.size());
  const int caret = Caret();
  if (IsDigit(character)) {
    if (length == 0) return true;
    int q = std::min(caret + 1, length);
    if (IsSeparator(text[q - 1]) && q < length) ++q;
    text[q - 1] = character;
    if (q < length && IsSeparator(text[q])) ++q;
    PutText(text, q);
    return true;
  }
  if (code == 8) {
    if (length == 0) return true;
    // Here q counts from 0. Backspace writes a 0 in place of the character and passes over a
    // separator: from caret 5, with a separator at 4, it zeroes position 3.
    int q = caret - 1;
    if (caret > 0 && IsSeparator(text[caret - 1])) --q;
    q = std::clamp(q, 0, length - 1);
    text[q] = u'0';
    PutText(text, q);
    return true;
  }
  if (IsSeparator(character)) {
    if (caret < length && IsSeparator(text[caret])) setCursorPosition(caret + 1);
    return true;
  }
  // Copy and select-all keep working; nothing else may break the template.
  return code != 1 && code != 3;
}

void TPDateTimeEdit::CommitText() {
  double value = 0;
  // Text that cannot be read empties the value, and FormatValue then shows the empty form of the
  // kind.
  FValue = ReadText(text(), value) ? value : 0;
  setText(FormatValue());
}

void TPDateTimeEdit::focusOutEvent(QFocusEvent* event) {
  GuardEventHandler([this] { CommitText(); });
  TTemplateEdit::focusOutEvent(event);
}

bool TPDateTimeEdit::ShowCalendar() {
  if (isReadOnly() || ReadOnlyMirror) return false;
  if (!FCalendar) FCalendar = PNew<TFormCal>(this);
  FCalendar->Kind = FKind;
  FCalendar->SetColumnsByMode();
  FCalendar->move(DropDownPlace(this, FCalendar->size()));
  double start = TodayDate();
  double read = 0;
  if (FKind == 3 || FKind == 4) {
    // A time without date opens on today at that time.
    if (FValue != 0 && ReadText(text(), read)) start = TodayDate() + (read - std::floor(read));
  } else if (FValue != 0 && text().contains(u' ')) {
    // If the whole text cannot be read, its first 10 characters are tried, the length of a date
    // such as 2026-12-14, so a spoilt time still opens the calendar on the right day.
    if (ReadText(text(), read))
      start = read;
    else if (ReadText(text().left(10), read))
      start = read;
  }
  // For kinds 3 and 4 ReadText takes the day from FValue, so after this a time read from the text
  // belongs to today unless the calendar's result replaces it.
  FValue = start;
  FCalendar->SetDateTime(start);
  const bool confirmed =
      TModal::Execute(FCalendar, QStringLiteral("TFormCal"), QString()) == TModalResult::Ok;
  if (confirmed) SetDateTime(FCalendar->SelectedDateTime());
  setFocus();
  return confirmed;
}
