#pragma once
// The edit of a length of time: hours and minutes ("1:90") or decimal hours ("7,5") while
// typing, hours and two-digit minutes ("02:30") once left. A keystroke that makes the text
// unreadable is undone when the key is released.

#include "ui/SimpleEdits.h"

class TPTimeDurationEdit : public TSimpleEditDst {
public:
  explicit TPTimeDurationEdit(TPComponent* owner = nullptr);

  qint64 Value() const { return FValue; }
  void SetValue(qint64 ms);
  // Empty for 0 unless ShowZero, else hours and minutes.
  QString FormatValue(qint64 ms) const;
  bool ReadOnlyMirror = false;

  static bool TryParseText(const QString& text, qint64& ms);
  // "h", "h:m" or "h:" with the minutes not limited to 59.
  static bool TryParseHoursMinutes(const QString& text, qint64& ms);
  // "h", "h,f" or "h.f" (the first "," else the first "."), to the nearest minute, halves to
  // the even minute.
  static bool TryParseDecimalHours(const QString& text, qint64& ms);

protected:
  void FilterKeyPress(QChar& character) override;
  void AfterKeyDown(Word key, TShiftState shift) override;
  void AfterKeyUp(Word key, TShiftState shift) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  qint64 FLastValue = 0;
  qint64 FValue = 0;
};
