#pragma once
// The date-like edits. Each types over a fixed template instead of inserting: the date edit
// ("yyyy-mm-dd", each digit checked against what is typed already, a complete date taken at
// once), the month-year edit (the year, a blank and the month as two digits or the start of its
// name) and the date-time edit (digits over "rrrr-mm-dd 00:00" and the like, read on leaving).
// Their select buttons, Enter and F6 open the calendar or the month picker modally. They never
// raise while the user types: what cannot lead to a value is refused.

#include <QtCore/QPointer>
#include <functional>

#include "ui/Calendars.h"
#include "ui/SimpleEdits.h"

// The common key road of the template edits: own key-down handling, the listeners, then each
// typed character through TypeCharacter; a character it consumes never reaches the line edit.
class TTemplateEdit : public TSimpleSelectEdit {
public:
  explicit TTemplateEdit(TPComponent* owner = nullptr);
  TNotifyEvent OnPaint;
  // The caret (the selection start when there is a selection).
  int Caret() const;

protected:
  // Before the listeners hear the key; a key set to 0 is swallowed.
  virtual void BeforeKeyDown(Word& key, TShiftState shift) {}
  // After the listeners heard it.
  virtual void AfterKeyDown(Word& key, TShiftState shift) {}
  // True when the character was taken (or dropped) here.
  virtual bool TypeCharacter(QChar character) { return false; }
  virtual bool IsSeparator(QChar character) const { return character == u'-'; }
  // Puts the text and the caret without the line edit's own caret moves.
  void PutText(const QString& text, int caret);
  void StepCaret(int delta);
  void FocusNext();
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void HandleKeyPress(QKeyEvent* event);
};

class TPDateEdit : public TTemplateEdit {
public:
  explicit TPDateEdit(TPComponent* owner = nullptr);

  double Date() const { return FDate; }
  virtual void SetDate(double date);
  double MinDate() const { return FMinDate; }
  double MaxDate() const { return FMaxDate; }
  void SetMinDate(double date);
  void SetMaxDate(double date);
  bool Required = false;
  bool ErrorDate() const { return FErrorDate; }
  bool DateTaken() const { return FDateTaken; }
  // After Date changed.
  TNotifyEvent onValueChanched;

  static QString GetFormat() { return QStringLiteral("yyyy-MM-dd"); }
  QString Mask() const { return FMask; }
  int GetTypedYear() const;
  int GetTypedMonth() const;
  int GetTypedDay() const;
  // 0 when day or month is 0 or the parts form no date.
  double GetTypedDate() const;
  // "yyyy-mm-dd", or the blank mask for no date.
  QString FormatDate() const;
  QString BlankMask() const;
  // Answers whether the user confirmed the calendar.
  bool ShowCalendar();
  TFormCal* Calendar() const { return FCalendar; }
  // What leaving does to the value: a complete date is taken, anything else empties it. Whoever
  // watches the focus before the edit calls it first.
  void CommitText();

protected:
  void BeforeKeyDown(Word& key, TShiftState shift) override;
  void AfterKeyDown(Word& key, TShiftState shift) override;
  bool TypeCharacter(QChar character) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  void BuildMask();
  int FieldPosition(QChar letter) const { return static_cast<int>(FMask.indexOf(letter)); }
  void AfterCharacter();
  // False for a refused digit, with the reason the user is told.
  bool TypeDigit(QString& text, int& caret, QChar digit, QString& refusal);

  QString FFieldOrder, FMask;
  QChar FSeparator = u'-';
  bool FFourDigitYear = true;
  double FMinDate = 0, FMaxDate = 0, FDate = 0;
  bool FErrorDate = false;
  bool FDateTaken = false;
  quint16 FEmptyYear = 0;
  bool FCalendarConfirmed = false;
  QPointer<TFormCal> FCalendar;
};

class TPMonthYearEdit : public TTemplateEdit {
public:
  explicit TPMonthYearEdit(TPComponent* owner = nullptr);

  int Value() const { return FValue; }
  int Month() const { return FValue % 100; }
  int Year() const { return FValue / 100; }
  // Value 0 empties the text.
  void SetValue(int value);
  void SetMonth(int month);
  void SetYear(int year);
  double GetMonthYearAsDate() const;
  QString FormatValue() const;
  // The value the text stands for.
  int ParseText() const;
  // Answers whether the user confirmed the picker.
  bool ShowPicker();
  TMonthYearForm* Picker() const { return FPicker; }
  // The value the text stands for becomes the value, as on leaving.
  void CommitText();
  bool Required = false;
  TNotifyEvent onValueChanched;

protected:
  void BeforeKeyDown(Word& key, TShiftState shift) override;
  void AfterKeyDown(Word& key, TShiftState shift) override;
  bool TypeCharacter(QChar character) override;
  bool IsSeparator(QChar character) const override { return character == u' '; }
  void focusOutEvent(QFocusEvent* event) override;

private:
  int FValue = 0;
  QPointer<TMonthYearForm> FPicker;
};

// A date-time over its format kind: 0 and 2 "yyyy-mm-dd hh:nn:ss", 1 "yyyy-mm-dd hh:nn", 3
// "hh:nn", 4 "hh:nn:ss"; a value of 0 shows the placeholder ("rrrr-mm-dd 00:00" for kind 1),
// kinds above 4 nothing.
class TPDateTimeEdit : public TTemplateEdit {
public:
  explicit TPDateTimeEdit(TPComponent* owner = nullptr);

  quint8 FormatKind() const { return FKind; }
  void SetFormatKind(quint8 kind);
  double DateTime() const { return FValue; }
  void SetDateTime(double value);
  QString FormatValue() const;
  // The value a text of the kind stands for: the time-only kinds read "hh:nn[:ss]" and keep
  // the date part of the value; false when it does not read.
  bool ReadText(const QString& text, double& value) const;
  bool ReadOnlyMirror = false;
  bool ShowCalendar();
  TFormCal* Calendar() const { return FCalendar; }
  // The text is read into the value (0 when it does not read) and shown again.
  void CommitText();
  // 1-based, limited to the text; #0 for an empty text.
  QChar CharAt(int index) const;

protected:
  void AfterKeyDown(Word& key, TShiftState shift) override;
  bool TypeCharacter(QChar character) override;
  bool IsSeparator(QChar character) const override {
    return character == u' ' || character == u'-' || character == u':';
  }
  void focusOutEvent(QFocusEvent* event) override;

private:
  double FLastValue = 0;
  double FValue = 0;
  quint8 FKind = 1;
  QPointer<TFormCal> FCalendar;
};
