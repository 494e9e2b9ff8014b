#include "views/GridLook.h"

#include <QtCore/QDate>
#include <algorithm>
#include <cmath>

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

TValueCanvas::TWidthCacheScope::TWidthCacheScope(TValueCanvas& canvas) : FValueCanvas(canvas) {
  FValueCanvas.FCaching = true;
}

TValueCanvas::TWidthCacheScope::~TWidthCacheScope() {
  FValueCanvas.FCaching = false;
  for (QHash<QString, int>& widths : FValueCanvas.FWidths) widths.clear();
  for (std::unique_ptr<QFontMetricsF>& metrics : FValueCanvas.FMetrics) metrics.reset();
}

int TValueCanvas::Width(const QString& text) {
  if (!FCaching) return FCanvas->TextWidth(text);
  const int weight = IsBold() ? 1 : 0;
  QHash<QString, int>& widths = FWidths[weight];
  const auto found = widths.constFind(text);
  if (found != widths.cend()) return found.value();
  // The surface's own measure, without making its font again for every text.
  int width = 0;
  if (auto* surface = dynamic_cast<TPCanvas*>(FCanvas)) {
    if (!FMetrics[weight])
      FMetrics[weight] = std::make_unique<QFontMetricsF>(surface->DeviceFont());
    width = static_cast<int>(std::lround(FMetrics[weight]->horizontalAdvance(text)));
  } else {
    width = FCanvas->TextWidth(text);
  }
  widths.insert(text, width);
  return width;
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
  // Most cells hold one word: measured as it stands, without a copy split into words.
  const auto isBlank = [](QChar c) { return c == u' ' || c == u'\r' || c == u'\n' || c == u'\t'; };
  if (std::none_of(text.cbegin(), text.cend(), isBlank)) return text.isEmpty() ? 0 : Width(text);
  int widest = 0;
  QString words = text;
  for (QChar blank : {QChar(u'\r'), QChar(u'\n'), QChar(u'\t')}) words.replace(blank, u' ');
  for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts))
    widest = std::max(widest, Width(word));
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
