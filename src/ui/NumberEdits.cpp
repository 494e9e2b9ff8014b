#include "ui/NumberEdits.h"

#include <QtCore/QLocale>
#include <QtGui/QPainter>

#include "foundation/libNumber.h"
#include "platform/PException.h"
#include "ui/PHint.h"
#include "ui/Panels.h"

// --- TFormatSettings --------------------------------------------------------------------------

TFormatSettings TFormatSettings::Current() {
  const QLocale locale;
  TFormatSettings settings;
  const QString decimal = locale.decimalPoint();
  settings.DecimalSeparator = decimal.isEmpty() ? QChar(u',') : decimal.at(0);
  settings.ThousandSeparator = locale.groupSeparator();
  return settings;
}

bool TFormatSettings::ReadNumber(const QString& text, double& value) const {
  QString plain;
  for (QChar c : text) {
    if (c.isSpace() || ThousandSeparator.contains(c)) continue;
    plain += c == DecimalSeparator ? QChar(u'.') : c;
  }
  // A number being typed may stand as a sign or a separator alone.
  if (plain.isEmpty() || plain == QStringLiteral("-") || plain == QStringLiteral(".") ||
      plain == QStringLiteral("-.")) {
    value = 0;
    return true;
  }
  for (QChar c : plain)
    if (!c.isDigit() && c != u'.' && c != u'-') return false;
  bool ok = false;
  const double read = plain.toDouble(&ok);
  if (ok) value = read;
  return ok;
}

namespace {

// A minus typed anywhere turns the sign; the caret keeps its place in the digits.
void TurnSign(QString& text, int& caret) {
  if (text.startsWith(u'-')) {
    text.remove(0, 1);
    caret = std::max(0, caret - 1);
  } else {
    text.prepend(u'-');
    ++caret;
  }
}

// A typed character replaces the selection: the edit's text without it, and the caret there.
QString TextOverSelection(const QLineEdit& edit, int& caret) {
  QString text = edit.text();
  caret = edit.cursorPosition();
  if (edit.hasSelectedText()) {
    caret = edit.selectionStart();
    text.remove(caret, edit.selectionLength());
  }
  return text;
}

// A minus typed never goes in where the caret is: it turns the sign of the text, shown so.
void ShowSignTurned(QLineEdit& edit, QString text, int caret) {
  TurnSign(text, caret);
  edit.setText(text);
  edit.setCursorPosition(caret);
}

// What the user is told of a character a number edit does not take.
QString DecimalRefusal(QChar character) {
  return QStringLiteral("Znak „%1” nie należy do liczby: wpisz cyfry, przecinek lub minus.")
      .arg(character);
}

QString IntegerRefusal(QChar character, bool negatives) {
  return QStringLiteral("Znak „%1” nie należy do liczby całkowitej: wpisz cyfry%2.")
      .arg(character, negatives ? QStringLiteral(" lub minus") : QString());
}

}  // namespace

// --- TTextBeforeChange -------------------------------------------------------------------------

void TTextBeforeChange::Watch(QLineEdit* edit) {
  FLast = edit->text();
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this](const QString& text) {
    FPrior = FLast;
    FLast = text;
  });
}

TTextBeforeChange::TChange TTextBeforeChange::Between(const QString& before, const QString& now) {
  const int shorter = static_cast<int>(std::min(before.size(), now.size()));
  int head = 0;
  while (head < shorter && before[head] == now[head]) ++head;
  int tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == now[now.size() - 1 - tail])
    ++tail;
  TChange change;
  change.Start = head;
  change.Inserted = now.mid(head, now.size() - head - tail);
  change.Kept = before.left(head) + before.right(tail);
  return change;
}

// --- TPNumberEdit -----------------------------------------------------------------------------

TPNumberEdit::TPNumberEdit(TPComponent* owner) : TSimpleEditDst(owner) {
  ApplyAlignment();
  FBeforeChange.Watch(this);
}

void TPNumberEdit::SetValue(double value) {
  FValue = value;
  setText(GetDisplayText(value));
  if (hasFocus()) setCursorPosition(text().size());
}

QString TPNumberEdit::GetDisplayText(double value) const {
  if (value == 0 && !ShowZero) return QString();
  return FormatNumberByKind(PrecisionKind, value);
}

void TPNumberEdit::SetPaintAlignment(quint8 alignment) {
  if (FPaintAlignment == alignment) return;
  FPaintAlignment = alignment;
  ApplyAlignment();
}

int TPNumberEdit::TextLeft(int textWidth) const {
  const int margin = textMargins().left() + (hasFrame() ? 1 : 2);
  if (FPaintAlignment == 2) return (width() - textWidth) / 2;
  return width() - textWidth - margin - 1;
}

// Away from the focus the edit paints its formatted text itself, over the gradient of the frame
// that hosts it; while typing it is a plain edit.
void TPNumberEdit::paintEvent(QPaintEvent* event) {
  if (hasFocus() || FPaintAlignment == 0) {
    TSimpleEditDst::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const int gradientHeight = parentWidget() ? parentWidget()->height() : height();
  if (std::shared_ptr<const QImage> brush = TBrushProvider::Instance().GetBrush(
          gradientHeight, height(), isReadOnly() || ReadOnlyLook, y()))
    painter.fillRect(rect(), QBrush(*brush));
  QString shown = text();
  if (echoMode() == QLineEdit::Password) shown.fill(QChar(0x25CF));
  painter.setFont(font());
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  const int textWidth = fontMetrics().horizontalAdvance(shown);
  painter.drawText(QRect(TextLeft(textWidth), 0, textWidth + 1, height()),
                   Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void TPNumberEdit::ApplyAlignment() {
  const Qt::Alignment horizontal = FPaintAlignment == 1   ? Qt::AlignRight
                                   : FPaintAlignment == 2 ? Qt::AlignHCenter
                                                          : Qt::AlignLeft;
  setAlignment(horizontal | Qt::AlignVCenter);
}

void TPNumberEdit::FilterKeyPress(QChar& character) {
  TSimpleEditDst::FilterKeyPress(character);
  if (character.isNull() || isReadOnly()) return;
  const char16_t code = character.unicode();
  if (code < 32 || (code >= u'0' && code <= u'9')) return;
  const TFormatSettings settings = TFormatSettings::Current();
  // What the selection holds does not count: the character replaces it.
  int caret = 0;
  const QString kept = TextOverSelection(*this, caret);
  if (code == u',' || code == u'.') {
    const bool twice = kept.contains(settings.DecimalSeparator);
    if (twice)
      TellRefusal(this, QStringLiteral("Liczba ma już znak „%1”.").arg(settings.DecimalSeparator));
    character = twice ? QChar() : settings.DecimalSeparator;
    return;
  }
  if (code == u'-') {
    ShowSignTurned(*this, kept, caret);
    ReadText();
  } else {
    TellRefusal(this, DecimalRefusal(character));
  }
  character = QChar();
}

void TPNumberEdit::AfterKeyDown(Word, TShiftState) {
  FValueAtKeyDown = FValue;
  FBeforeChange.Settle();
}

void TPNumberEdit::AfterKeyUp(Word, TShiftState) { ReadText(); }

void TPNumberEdit::AfterUserEdit() {
  // What a paste put in is typed again, one character at a time, through the typing filter.
  const TTextBeforeChange::TChange change =
      TTextBeforeChange::Between(FBeforeChange.Before(text()), text());
  const QChar separator = TFormatSettings::Current().DecimalSeparator;
  QString result = change.Kept;
  int caret = change.Start;
  QChar refused;
  for (QChar c : change.Inserted) {
    if (c >= u'0' && c <= u'9') {
      result.insert(caret++, c);
    } else if (c == u',' || c == u'.') {
      if (!result.contains(separator)) result.insert(caret++, separator);
    } else if (c == u'-') {
      TurnSign(result, caret);
    } else if (refused.isNull() && !c.isSpace()) {
      refused = c;
    }
  }
  if (!refused.isNull()) TellRefusal(this, DecimalRefusal(refused));
  if (result != text()) {
    setText(result);
    setCursorPosition(caret);
  }
  // A change has no key before it: a text that does not read brings back the value before it.
  const double kept = FValueAtKeyDown;
  FValueAtKeyDown = FValue;
  ReadText();
  FValueAtKeyDown = kept;
}

void TPNumberEdit::ReadText() {
  double value = 0;
  if (TFormatSettings::Current().ReadNumber(text(), value)) {
    FValue = value;
    return;
  }
  setText(GetDisplayText(FValueAtKeyDown));
  FValue = FValueAtKeyDown;
}

void TPNumberEdit::focusInEvent(QFocusEvent* event) {
  FValueAtKeyDown = FValue;
  const quint8 kept = FPaintAlignment;
  FPaintAlignment = 0;
  ApplyAlignment();
  FPaintAlignment = kept;
  TSimpleEditDst::focusInEvent(event);
}

void TPNumberEdit::focusOutEvent(QFocusEvent* event) {
  setText(GetDisplayText(FValue));
  ApplyAlignment();
  TSimpleEditDst::focusOutEvent(event);
}

// --- TPIntNumberEdit --------------------------------------------------------------------------

TPIntNumberEdit::TPIntNumberEdit(TPComponent* owner) : TSimpleEditDst(owner) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  FBeforeChange.Watch(this);
}

void TPIntNumberEdit::SetValue(qint64 value) {
  FValue = value;
  setText(value == 0 && !ShowZero ? QString() : QString::number(value));
}

void TPIntNumberEdit::FilterKeyPress(QChar& character) {
  TSimpleEditDst::FilterKeyPress(character);
  if (character.isNull() || isReadOnly()) return;
  const char16_t code = character.unicode();
  if (code == 8 || (code >= u'0' && code <= u'9')) return;
  if (code == u'-' && AllowNegative && hasSelectedText()) {
    // Over a selection the minus replaces it, as a digit would, and signs what is left.
    int caret = 0;
    const QString kept = TextOverSelection(*this, caret);
    ShowSignTurned(*this, kept, caret);
    ReadText();
  } else if (code == u'-' && AllowNegative)
    SetValue(-FValue);
  else if (code >= 32)
    TellRefusal(this, IntegerRefusal(character, AllowNegative));
  character = QChar();
}

void TPIntNumberEdit::AfterKeyDown(Word, TShiftState) {
  FValueAtKeyDown = FValue;
  FBeforeChange.Settle();
}

bool TPIntNumberEdit::ReadText() {
  if (text().isEmpty() || text() == QStringLiteral("-")) {
    FValue = 0;
    return true;
  }
  try {
    FValue = TextToInt64Trunc(text());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

void TPIntNumberEdit::AfterKeyUp(Word, TShiftState) {
  if (text().isEmpty()) {
    SetValue(0);
    return;
  }
  if (!ReadText()) SetValue(FValueAtKeyDown);
}

void TPIntNumberEdit::AfterUserEdit() {
  // What a paste put in is typed again through the typing filter: digits, and a minus that
  // turns the sign where negatives are allowed.
  const TTextBeforeChange::TChange change =
      TTextBeforeChange::Between(FBeforeChange.Before(text()), text());
  QString result = change.Kept;
  int caret = change.Start;
  QChar refused;
  for (QChar c : change.Inserted) {
    if (c >= u'0' && c <= u'9') {
      result.insert(caret++, c);
    } else if (c == u'-' && AllowNegative) {
      TurnSign(result, caret);
    } else if (refused.isNull() && !c.isSpace()) {
      refused = c;
    }
  }
  if (!refused.isNull()) TellRefusal(this, IntegerRefusal(refused, AllowNegative));
  if (result != text()) {
    setText(result);
    setCursorPosition(caret);
  }
  const qint64 before = FValue;
  if (!ReadText()) SetValue(before);
}

void TPIntNumberEdit::focusOutEvent(QFocusEvent* event) {
  if (!ReadText() || text() == QStringLiteral("-")) SetValue(FValue);
  TSimpleEditDst::focusOutEvent(event);
  // Out of range: the value from before the last key comes back, not the limit.
  if ((HasMinimum && FValue < Minimum) || (HasMaximum && FValue > Maximum))
    SetValue(FValueAtKeyDown);
}
