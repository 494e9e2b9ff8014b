/*
 * Draws a separator line, whole or broken by a caption, and reads the grid's currency display
 * setting. Paint trims and measures the caption, Layout turns its width into three positions along
 * the line, and DrawLine paints the pieces on either side.
 */
#include "ui/Separator.h"

#include <QtGui/QPainter>

#include "datamodel/SystemConstMappers.h"
#include "drawing/Fonts.h"
#include "ui/UITheme.h"

TSeparatorDst::TSeparatorDst(TPComponent* owner)
    : TPShape(owner), SecondColor(TUIThemeFactory::GetTheme()->GetSeparatorColor()) {}

// Returns the first line's end, the caption's start and the second line's start, with 5 pixels of
// air on each side of the text. For length 200, text 40 and indent 10: centred 75, 80, 125; right
// 140, 145, 190; otherwise 10, 15, 60.
TSeparatorDst::TParts TSeparatorDst::Layout(int length, int textWidth, TCaptionAlignment alignment,
                                            int indent) {
  switch (alignment) {
    case TCaptionAlignment::caCenter:
      return {(length - textWidth - 10) / 2, (length - textWidth) / 2,
              (length + textWidth + 10) / 2};
    case TCaptionAlignment::caRight:
      return {length - indent - textWidth - 10, length - indent - textWidth - 5, length - indent};
    default:
      return {indent, indent + 5, indent + textWidth + 10};
  }
}

void TSeparatorDst::DrawLine(QPainter& painter, int from, int to) {
  // An odd width gives its extra pixel to SecondColor: 3 splits into 1 and 2, and 1 is drawn in
  // SecondColor alone.
  const int half = LineWidth / 2;
  auto line = [&](TColor colour, int thickness, int offset) {
    if (thickness <= 0) return;
    const int cross = (Horizontal ? (height() - LineWidth) : (width() - LineWidth)) / 2 + offset;
    const QRect band = Horizontal ? QRect(from, cross, to - from, thickness)
                                  : QRect(cross, from, thickness, to - from);
    painter.fillRect(band, ColorToQColor(colour));
  };
  line(FirstColor, half, 0);
  line(SecondColor, LineWidth - half, half);
}

void TSeparatorDst::Paint(QPainter& painter) {
  const QString caption = Caption.trimmed();
  if (caption.isEmpty()) {
    DrawLine(painter, 0, Length());
    return;
  }
  const QFontMetrics metrics(font());
  const int textWidth = metrics.horizontalAdvance(caption);
  const int textHeight = metrics.height();
  const TParts parts = Layout(Length(), textWidth, CaptionAlignment, Indent);
  DrawLine(painter, 0, parts.firstTo);
  painter.setFont(font());
  painter.setPen(ColorToQColor(TUIThemeFactory::GetTheme()->GetTextColor()));
  // drawText takes the baseline, hence the ascent added to the centred top.
  painter.drawText(parts.captionX, (height() - textHeight) / 2 + metrics.ascent(), caption);
  DrawLine(painter, parts.secondFrom, Length());
}

TGridSettings::TGridSettings() { SetKind(TJsonKind::jkObject); }

// Null settings and a missing member both pass an empty string to the mapper.
quint8 ReadGridDisplayType(const TJsonValue* settings) {
  const TJsonValue* member =
      settings ? settings->FindChild(QStringLiteral("id_sys_const_list-curr_displ_type")) : nullptr;
  return GetCurrencyDisplayType(member ? member->GetString() : QString());
}
