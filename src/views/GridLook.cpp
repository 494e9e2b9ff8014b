#include "views/GridLook.h"

#include <QtCore/QDate>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>

#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"
#include "drawing/CanvasAbstract.h"
#include "drawing/PCanvas.h"
#include "foundation/Json.h"
#include "foundation/libNumber.h"

namespace {

// A member that is there and not empty.
TJsonValue* Present(TJsonValue* look, const char* key) {
  if (!look) return nullptr;
  TJsonValue* member = look->FindChild(QLatin1String(key));
  return member && !member->GetString().isEmpty() ? member : nullptr;
}

bool IsTrue(TJsonValue* look, const char* key) {
  TJsonValue* member = look ? look->FindChild(QLatin1String(key)) : nullptr;
  return member && member->GetBoolean();
}

// Rows dated before this day keep their stripe although they carry a status.
double StatusColourFrom() { return QDate(1899, 12, 30).daysTo(QDate(2017, 6, 1)); }

bool HasEarlyDate(IGridRow* row) {
  for (const char* name : {"date", "doc_date", "date_from", "date_in", "payroll_date"}) {
    TDataDstAbs* value = row->FindValueByName(QLatin1String(name));
    if (value && !value->IsNullOrEmpty() && value->GetAsFloat() < StatusColourFrom()) return true;
  }
  return false;
}

}  // namespace

bool TGridLookControl::IsBold(TJsonValue* look) { return IsTrue(look, "bold"); }

bool TGridLookControl::IsItalic(TJsonValue* look) { return IsTrue(look, "italic"); }

void TGridLookControl::ApplyFontStyle(TJsonValue* look, TPCanvasAbstract* canvas) {
  if (!look || !canvas) return;
  if (IsBold(look)) canvas->GetFont().Style |= fsBold;
  if (IsItalic(look)) canvas->GetFont().Style |= fsItalic;
}

TColor RowLookBackground(TJsonValue* look, IGridRow* row, TColor stripe, bool userGroup1) {
  TColor color = stripe;
  if (row) {
    TDataDstAbs* byHand = row->FindValueByName(QStringLiteral("_by_hand"));
    if (byHand && byHand->GetBoolean()) color = 0x9DFFFF;
    TDataDstAbs* status = row->FindValueByName(QStringLiteral("_sys_row_status"));
    if (status && status->GetInt64() > 0 && userGroup1 && !HasEarlyDate(row)) color = 0xB0B0FF;
  }
  if (TJsonValue* darker = Present(look, "make_darker"))
    color = DarkenColor(color, static_cast<int>(darker->GetInt64()));
  if (TJsonValue* background = Present(look, "background_color"))
    color = static_cast<TColor>(background->GetInt64());
  return color;
}

void ApplyRowLookFont(TJsonValue* look, TPCanvasAbstract* canvas) {
  if (!look || !canvas) return;
  if (TJsonValue* fontColor = Present(look, "font_color"))
    canvas->GetFont().Color = static_cast<TColor>(fontColor->GetInt64());
  TGridLookControl::ApplyFontStyle(look, canvas);
}

void TValueCanvas::TextRect(const QRect& rect, int x, int y, const QString& text) {
  FCanvas->TextRect(TRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1}, x, y,
                    text);
}

// Widths of texts made of digits, blanks and the signs of numbers, dates and times, added up
// from the advances of their characters. That sum is what shaping the text gives as long as
// no two of its characters kern or join, which is checked for every neighbouring pair on first
// use; the first texts are measured both ways too, and any difference ends the shortcut.
class TValueCanvas::TCharacterWidths {
public:
  explicit TCharacterWidths(QFontMetricsF& metrics) : FMetrics(metrics) {
    FAdvances.fill(-1);
  }

  // False where the text needs shaping (another character, a pair that kerns, no shortcut).
  bool Measure(QStringView text, int& width) {
    if (FOff || text.isEmpty()) return false;
    qint64 total = 0;
    int previous = -1;
    for (QChar c : text) {
      const int slot = SlotOf(c.unicode());
      if (slot < 0) return false;
      if (previous >= 0 && !Additive(previous, slot)) return false;
      total += Advance(slot);
      previous = slot;
    }
    if (FChecked < kChecks && text.size() > 2) {
      ++FChecked;
      if (Units(text) != total) {
        FOff = true;
        return false;
      }
    }
    width = static_cast<int>(std::lround(double(total) / 64.0));
    return true;
  }

private:
  static constexpr char16_t kCharacters[] = u"0123456789 .,-:/+%()\u00a0\u202f";
  static constexpr int kCount = int(std::size(kCharacters)) - 1;
  static constexpr int kChecks = 32;

  static int SlotOf(char16_t c) {
    for (int i = 0; i < kCount; ++i)
      if (kCharacters[i] == c) return i;
    return -1;
  }
  // The shaped width in the text engine's own 1/64 pixel units, in which it is exact.
  qint64 Units(QStringView text) {
    return std::llround(FMetrics.horizontalAdvance(text.toString()) * 64.0);
  }
  qint64 Advance(int slot) {
    qint64& advance = FAdvances[size_t(slot)];
    if (advance < 0) advance = Units(QStringView(&kCharacters[slot], 1));
    return advance;
  }
  bool Additive(int first, int second) {
    quint8& known = FPairs[size_t(first)][size_t(second)];
    if (known == 0) {
      const char16_t pair[2] = {kCharacters[first], kCharacters[second]};
      known = Units(QStringView(pair, 2)) == Advance(first) + Advance(second) ? 1 : 2;
    }
    return known == 1;
  }

  QFontMetricsF& FMetrics;
  std::array<qint64, kCount> FAdvances;
  std::array<std::array<quint8, kCount>, kCount> FPairs{};
  int FChecked = 0;
  bool FOff = false;
};

TValueCanvas::TWidthCacheScope::TWidthCacheScope(TValueCanvas& canvas) : FValueCanvas(canvas) {
  FValueCanvas.FCaching = true;
}

TValueCanvas::TWidthCacheScope::~TWidthCacheScope() {
  FValueCanvas.FCaching = false;
  for (QHash<QString, int>& widths : FValueCanvas.FWidths) widths.clear();
  for (std::unique_ptr<TCharacterWidths>& widths : FValueCanvas.FCharacterWidths) widths.reset();
  for (std::unique_ptr<QFontMetricsF>& metrics : FValueCanvas.FMetrics) metrics.reset();
  FValueCanvas.FLastText.clear();
  FValueCanvas.FLastWeight = -1;
}

TValueCanvas::TValueCanvas(TPCanvasAbstract* canvas) : FCanvas(canvas) {}

TValueCanvas::~TValueCanvas() = default;

QFontMetricsF* TValueCanvas::Metrics(int weight) {
  auto* surface = dynamic_cast<TPCanvas*>(FCanvas);
  if (!surface) return nullptr;
  if (!FMetrics[weight]) FMetrics[weight] = std::make_unique<QFontMetricsF>(surface->DeviceFont());
  return FMetrics[weight].get();
}

int TValueCanvas::CachedWidth(QStringView text, const QString* whole) {
  const int weight = IsBold() ? 1 : 0;
  QFontMetricsF* metrics = Metrics(weight);
  if (metrics) {
    if (!FCharacterWidths[weight])
      FCharacterWidths[weight] = std::make_unique<TCharacterWidths>(*metrics);
    int width = 0;
    if (FCharacterWidths[weight]->Measure(text, width)) return width;
  }
  const QString key = whole ? *whole : text.toString();
  QHash<QString, int>& widths = FWidths[weight];
  const auto found = widths.constFind(key);
  if (found != widths.cend()) return found.value();
  // The surface's own measure, without making its font again for every text.
  const int width = metrics ? static_cast<int>(std::lround(metrics->horizontalAdvance(key)))
                            : FCanvas->TextWidth(key);
  widths.insert(key, width);
  return width;
}

int TValueCanvas::Width(const QString& text) {
  if (!FCaching) return FCanvas->TextWidth(text);
  const int weight = IsBold() ? 1 : 0;
  if (weight == FLastWeight && text.constData() == FLastText.constData() &&
      text.size() == FLastText.size())
    return FLastWidth;
  const int width = CachedWidth(text, &text);
  // Only a text of its own block: characters lent from outside may change under the pointer.
  if (text.data_ptr().isMutable()) {
    FLastText = text;
    FLastWeight = weight;
    FLastWidth = width;
  }
  return width;
}

int TValueCanvas::PartWidth(QStringView part) {
  return FCaching ? CachedWidth(part, nullptr) : FCanvas->TextWidth(part.toString());
}

int TValueCanvas::GetTextWidth(const QString& text) { return Width(text); }

int TValueCanvas::GetMaxLineWidth(const QString& text) {
  int widest = 0;
  for (const QString& line :
       QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n')))
    widest = std::max(widest, Width(line));
  return widest;
}

int TValueCanvas::GetMaxWordWidth(const QString& text) {
  const auto isBlank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
  // Most cells hold one word: measured as it stands.
  if (std::none_of(text.cbegin(), text.cend(), isBlank)) return text.isEmpty() ? 0 : Width(text);
  int widest = 0;
  qsizetype start = -1;
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isBlank(text.at(i))) {
      if (start < 0) start = i;
    } else if (start >= 0) {
      widest = std::max(widest, PartWidth(QStringView(text).sliced(start, i - start)));
      start = -1;
    }
  }
  return widest;
}

bool TValueCanvas::IsBold() { return (FCanvas->GetFontStyle() & fsBold) != 0; }

void TValueCanvas::SetBold(bool bold) {
  const TFontStyles style = FCanvas->GetFontStyle();
  FCanvas->SetFontStyle(bold ? style | fsBold : style & ~fsBold);
}

void TValueCanvas::DrawRichTextUnits(const TUnitRect& rect, const QString& text, IValueCanvas*,
                                     THorizontalAlign horizontalAlign,
                                     TVerticalAlign verticalAlign) {
  const TRect pixels{FCanvas->UnitsToPixelsX(rect.Left), FCanvas->UnitsToPixelsY(rect.Top),
                     FCanvas->UnitsToPixelsX(rect.Right), FCanvas->UnitsToPixelsY(rect.Bottom)};
  FCanvas->DrawText(pixels, text, horizontalAlign, verticalAlign);
}

void PaintCellMark(IGridColumn* column, IGridRow* row, const TRect& rect, TValueCanvas& canvas) {
  if (!column || !row) return;
  TDataDstAbs* value = row->GetValueForColumn(column);
  if (!value) return;
  value->PaintCell(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), &canvas);
  if (value->GetExtension()) {
    TPCanvasAbstract* surface = canvas.Canvas();
    const TPBrush brush = surface->GetBrush();
    const TPPen pen = surface->GetPen();
    surface->GetBrush() = TPBrush{clRed, TBrushStyle::bsSolid};
    surface->GetPen() = TPPen{clBlack, 1};
    surface->FillRect(TRect{rect.Right - 4, rect.Top, rect.Right, rect.Top + 4});
    surface->GetBrush() = brush;
    surface->GetPen() = pen;
  }
}
