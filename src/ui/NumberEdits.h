#pragma once
// Edits for numbers. TPNumberEdit edits a decimal number: it filters typed characters, keeps
// the number as a value, shows it with thousand separators and the field's number of decimals
// while it does not have the focus, right-aligned. TPIntNumberEdit edits a signed 64-bit
// integer, right-aligned, with optional limits. Both use the separators of the format settings.
//
// The value and the text never disagree: a pasted text goes through the same filter as typed
// characters, and a text that still does not read as a number is replaced at once by the text
// of the value from before the change.

#include "ui/SimpleEdits.h"

// The separators numbers are typed and shown with: the default locale's, as the number
// formatting of the whole program uses them.
struct TFormatSettings {
  QChar DecimalSeparator = u',';
  QString ThousandSeparator = QStringLiteral(" ");
  static TFormatSettings Current();
  // The text with blanks and thousand separators removed and the decimal separator made "."; a
  // text that is not a number gives false.
  bool ReadNumber(const QString& text, double& value) const;
};

// The text an edit had before its latest change, and what a change put into it.
class TTextBeforeChange {
public:
  void Watch(QLineEdit* edit);
  QString Before(const QString& now) const { return FLast == now ? FPrior : FLast; }
  // The text as it stands is where the next change starts: told as a key goes down, so that a
  // key that changes nothing (Home, an arrow) is not taken for a paste of what a value put in.
  void Settle() { FPrior = FLast; }
  // The part of `now` that replaced part of `before`: its start and its text; Kept is `before`
  // without the replaced part.
  struct TChange {
    int Start = 0;
    QString Inserted;
    QString Kept;
  };
  static TChange Between(const QString& before, const QString& now);

private:
  QString FPrior, FLast;
};

class TPNumberEdit : public TSimpleEditDst {
public:
  explicit TPNumberEdit(TPComponent* owner = nullptr);

  double Value() const { return FValue; }
  void SetValue(double value);
  // Empty for 0 unless ShowZero; else the kind's decimals with thousand separators.
  QString GetDisplayText(double value) const;
  // The precision kind of the field (0 without a field).
  int PrecisionKind = 0;
  // 0 plain, 1 right-aligned, 2 centred; applies while the edit does not have the focus.
  quint8 PaintAlignment() const { return FPaintAlignment; }
  void SetPaintAlignment(quint8 alignment);
  // Paints with the read-only gradient even while editable.
  bool ReadOnlyLook = false;
  // Where the own painting puts the text's left edge in a client area of that width.
  int TextLeft(int textWidth) const;
  // The value from the text as it stands (a text that does not read brings back the value from
  // before the last key); whoever reads the value before the edit had its key up or its exit
  // calls it first.
  void ReadText();

protected:
  void FilterKeyPress(QChar& character) override;
  void AfterKeyDown(Word key, TShiftState shift) override;
  void AfterKeyUp(Word key, TShiftState shift) override;
  void AfterUserEdit() override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void ApplyAlignment();
  TTextBeforeChange FBeforeChange;
  double FValueAtKeyDown = 0;
  double FValue = 0;
  quint8 FPaintAlignment = 1;
};

class TPIntNumberEdit : public TSimpleEditDst {
public:
  explicit TPIntNumberEdit(TPComponent* owner = nullptr);

  qint64 Value() const { return FValue; }
  void SetValue(qint64 value);
  bool AllowNegative = true;
  bool HasMinimum = false;
  qint64 Minimum = 0;
  bool HasMaximum = false;
  qint64 Maximum = 0;
  // The value from the text as it stands; false when the text does not read (the value is then
  // unchanged).
  bool ReadText();

protected:
  void FilterKeyPress(QChar& character) override;
  void AfterKeyDown(Word key, TShiftState shift) override;
  void AfterKeyUp(Word key, TShiftState shift) override;
  void AfterUserEdit() override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  TTextBeforeChange FBeforeChange;
  qint64 FValueAtKeyDown = 0;
  qint64 FValue = 0;
};
