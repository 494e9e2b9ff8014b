/*
 * Turns typed text into a length of time in milliseconds and shows it again in one fixed form. The
 * key filter lets through only characters the two parsers can use, key-down keeps the last good
 * value, and key-up parses the text into FValue or puts the kept value back. Leaving the edit
 * writes the text anew from FValue without parsing it again.
 */
#include "ui/DurationEdit.h"

#include <limits>

#include "foundation/libDate.h"
#include "ui/NumberEdits.h"

namespace {

constexpr qint64 kMsPerHour = 3600000;
constexpr qint64 kMsPerMinute = 60000;

// An empty part is 0; anything but digits fails.
bool ReadPart(const QString& text, qint64& value) {
  const QString part = text.trimmed();
  if (part.isEmpty()) {
    value = 0;
    return true;
  }
  // toLongLong alone would also accept a sign, so "-5" and "+5" are refused here; after this loop
  // ok is false only for a number too large for 64 bits.
  for (QChar c : part)
    if (c < u'0' || c > u'9') return false;
  bool ok = false;
  value = part.toLongLong(&ok);
  return ok;
}

bool Combine(qint64 hours, qint64 minutes, qint64& ms) {
  // Each product may fill at most half the range, so their sum cannot overflow either.
  const qint64 limit = std::numeric_limits<qint64>::max() / 2;
  if (hours > limit / kMsPerHour || minutes > limit / kMsPerMinute) return false;
  ms = hours * kMsPerHour + minutes * kMsPerMinute;
  return true;
}

}  // namespace

TPTimeDurationEdit::TPTimeDurationEdit(TPComponent* owner) : TSimpleEditDst(owner) {
  setAlignment(Qt::AlignRight);
}

void TPTimeDurationEdit::SetValue(qint64 ms) {
  FValue = ms;
  setText(FormatValue(ms));
}

QString TPTimeDurationEdit::FormatValue(qint64 ms) const {
  if (!ShowZero && ms == 0) return QString();
  return MsToHHMM(ms);
}

bool TPTimeDurationEdit::TryParseHoursMinutes(const QString& text, qint64& ms) {
  const int colon = static_cast<int>(text.indexOf(u':'));
  const QString hoursText = colon < 0 ? text : text.left(colon);
  const QString minutesText = colon < 0 ? QString() : text.mid(colon + 1);
  qint64 hours = 0, minutes = 0;
  if (!ReadPart(hoursText, hours) || !ReadPart(minutesText, minutes)) return false;
  return Combine(hours, minutes, ms);
}

bool TPTimeDurationEdit::TryParseDecimalHours(const QString& text, qint64& ms) {
  int mark = static_cast<int>(text.indexOf(u','));
  if (mark < 0) mark = static_cast<int>(text.indexOf(u'.'));
  const QString hoursText = mark < 0 ? text : text.left(mark);
  const QString fraction = mark < 0 ? QString() : text.mid(mark + 1).trimmed();
  qint64 hours = 0;
  if (!ReadPart(hoursText, hours)) return false;
  qint64 minutes = 0;
  if (!fraction.isEmpty()) {
    qint64 digits = 0;
    // Sixteen digits keep both scale and digits * 60 within 64 bits.
    if (fraction.size() > 16 || !ReadPart(fraction, digits)) return false;
    qint64 scale = 1;
    for (int i = 0; i < fraction.size(); ++i) scale *= 10;
    // "0,075" gives 4500 over 1000: 4 minutes and a rest of exactly half, so the even 4 stays.
    // "0,025" gives 1 and the same rest and becomes 2. "1,999" rounds up to 60 minutes, which
    // Combine adds up to 2 hours.
    const qint64 numerator = digits * 60;
    minutes = numerator / scale;
    const qint64 rest = numerator % scale;
    if (2 * rest > scale || (2 * rest == scale && minutes % 2 == 1)) ++minutes;
  }
  return Combine(hours, minutes, ms);
}

bool TPTimeDurationEdit::TryParseText(const QString& text, qint64& ms) {
  // A plain "8" means hours to both readers; "7,5" fails the first at the comma and goes on to the
  // second.
  return TryParseHoursMinutes(text, ms) || TryParseDecimalHours(text, ms);
}

void TPTimeDurationEdit::FilterKeyPress(QChar& character) {
  const ushort code = character.unicode();
  if (!(code == 8 || code == u',' || code == u'.' || code == u':' ||
        (code >= u'0' && code <= u'9'))) {
    character = QChar();
    return;
  }
  // Both marks become the current decimal separator before the test below, so a second one is
  // dropped whichever key typed it.
  if (code == u',' || code == u'.') character = TFormatSettings::Current().DecimalSeparator;
  if ((character == u',' || character == u'.' || character == u':') && text().contains(character))
    character = QChar();
}

void TPTimeDurationEdit::AfterKeyDown(Word, TShiftState) { FLastValue = FValue; }

void TPTimeDurationEdit::AfterKeyUp(Word key, TShiftState) {
  if (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) return;
  const QString current = text();
  if (current.isEmpty()) {
    FValue = 0;
    return;
  }
  qint64 ms = 0;
  if (TryParseText(current, ms)) {
    FValue = ms;
    return;
  }
  // The keystroke that made the text unreadable is undone.
  FValue = FLastValue;
  setText(FormatValue(FLastValue));
}

void TPTimeDurationEdit::focusOutEvent(QFocusEvent* event) {
  TSimpleEditDst::focusOutEvent(event);
  setText(FormatValue(FValue));
}
