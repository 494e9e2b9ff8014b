/*
 * Measures, wraps and draws text that may carry simple style tags. WrapText breaks a text into
 * lines joined by marks, and DrawRichText takes them off one by one, aligns them and writes the
 * pieces with DrawTextFitted. Tags take effect by changing the canvas's font style as the text is
 * walked through, so measuring has to follow the order of the text; a style keeper restores the
 * style at the end. Layout may be done on one surface and drawing on another, with positions
 * converted through print units.
 */
#include "drawing/TextUtils.h"

#include <algorithm>
#include <array>

#include "drawing/Graphics.h"
#include "foundation/libString.h"

namespace {

constexpr QChar kCR = QChar(13);

struct TTag {
  const char16_t* text;
  TFontStyles style;
  bool opens;
};

// Tags match exactly, so "<B>" or "< b>" is ordinary text.
constexpr std::array<TTag, 8> kTags = {{{u"<b>", fsBold, true},
                                        {u"</b>", fsBold, false},
                                        {u"<i>", fsItalic, true},
                                        {u"</i>", fsItalic, false},
                                        {u"<u>", fsUnderline, true},
                                        {u"</u>", fsUnderline, false},
                                        {u"<s>", fsStrikeOut, true},
                                        {u"</s>", fsStrikeOut, false}}};

// Puts the font style back however the operation ends.
class TStyleKeeper {
public:
  explicit TStyleKeeper(TPCanvasAbstract& canvas)
      : FCanvas(canvas), FStyle(canvas.GetFontStyle()) {}
  ~TStyleKeeper() { FCanvas.SetFontStyle(FStyle); }

private:
  TPCanvasAbstract& FCanvas;
  TFontStyles FStyle;
};

bool IsBreakCharacter(QChar c) {
  return c == u',' || c == u'-' || c == u'.' || c == u'/' || c == u'\\';
}

}  // namespace

// Gives a position counted from 1, or 0 for none. A candidate runs from '<' to the next '>', and
// the search goes on behind it if it is not a known tag: "a<x>b<b>" gives 6.
int TPTextUtils::FindFirstTag(const QString& text) {
  qsizetype open = text.indexOf(u'<');
  while (open >= 0) {
    const qsizetype close = text.indexOf(u'>', open);
    if (close < 0) return 0;
    const QString candidate = text.mid(open, close - open + 1);
    if (IsTag(candidate)) return static_cast<int>(text.indexOf(candidate)) + 1;
    open = text.indexOf(u'<', close + 1);
  }
  return 0;
}

bool TPTextUtils::IsTag(const QString& text) {
  return std::any_of(kTags.begin(), kTags.end(),
                     [&](const TTag& tag) { return text == QStringView(tag.text); });
}

// Styles are bits, not a count of open tags, so one "</b>" ends bold however many "<b>" came
// before it.
void TPTextUtils::ApplyTag(TPCanvasAbstract& canvas, const QString& tag) {
  for (const TTag& known : kTags) {
    if (tag != QStringView(known.text)) continue;
    const TFontStyles style = canvas.GetFontStyle();
    canvas.SetFontStyle(known.opens ? (style | known.style) : (style & ~known.style));
    return;
  }
}

// Cuts off the tag at the front, or the text before the first tag, or all that is left. "ab<b>c"
// yields "ab", "<b>" and "c". Text that is not empty gives a piece that is not empty, which the
// loops that run until the rest is used up depend on.
QString TPTextUtils::TakeTagPiece(QString& text) {
  const int at = FindFirstTag(text);
  QString piece;
  if (at == 1) {
    for (const TTag& tag : kTags)
      if (text.startsWith(QStringView(tag.text))) {
        piece = QString::fromUtf16(tag.text);
        break;
      }
  } else if (at > 1) {
    piece = text.left(at - 1);
  } else {
    piece = text;
  }
  text.remove(0, piece.size());
  return piece;
}

// Fills lines greedily and counts their height as it goes; a rectangle of width 0 gives no lines
// and height 0. Text that does not fit the height is dropped.
void TPTextUtils::WrapText(TPCanvasAbstract& canvas, const TRect& rect, const QString& text,
                           int& height, QString& lines) {
  lines.clear();
  height = 0;
  const int width = rect.Right - rect.Left;
  const int maxHeight = rect.Bottom - rect.Top + 5;
  if (width == 0) return;
  const bool tagMode = HasTags(text);
  TStyleKeeper keeper(canvas);
  // Measured once, in the style on entry, so tags inside the text do not change the height counted
  // per line.
  const int lineHeight = canvas.TextHeight(QStringLiteral(" "));

  QString rest = text;
  bool overflow = false;
  while (!rest.isEmpty() && !overflow) {
    // Must be asked before TakeLine shortens the rest: it tells whether a carriage return is still
    // to come. flushLine then puts kCR before the mark on the last line of the paragraph.
    const bool paragraphBreak = rest.contains(kCR);
    QString para = TakeLine(rest);
    QString current;
    int currentWidth = 0;
    QString pending;
    auto flushLine = [&](bool pieceWaiting) {
      lines += current;
      if (para.isEmpty() && pending.isEmpty() && !pieceWaiting && paragraphBreak) lines += kCR;
      if (!lines.isEmpty()) lines += kLineMark;
      current.clear();
      currentWidth = 0;
      height += lineHeight;
      // Stops as soon as another line would not fit. With lines of 15 in a rectangle 40 high the
      // limit is 45, so three lines are placed. The first line is placed even if it is too tall.
      if (height + lineHeight > maxHeight) overflow = true;
    };
    if (para.isEmpty()) flushLine(false);
    while ((!para.isEmpty() || !pending.isEmpty()) && !overflow) {
      QString piece;
      if (pending.isEmpty()) piece = TakeLeadingSpaces(para);
      // One space is dropped at the start of a line; further ones stay as an indent.
      if (!piece.isEmpty() && current.isEmpty()) piece.remove(0, 1);
      if (piece.isEmpty()) {
        if (tagMode) {
          // A word may hold tags inside, so what is left of it waits in pending. New spaces or
          // words are not taken until it is used up.
          if (pending.isEmpty()) pending = TakeFirstWord(para);
          piece = TakeTagPiece(pending);
          if (IsTag(piece)) {
            ApplyTag(canvas, piece);
            // A tag goes into the line without adding to its width, but changes the style in which
            // the following pieces are measured.
            current += piece;
            continue;
          }
        } else {
          piece = TakeFirstWord(para);
        }
      }
      if (current.isEmpty()) {
        // A piece wider than the line is cut into heads that each fill a line.
        while (!piece.isEmpty() && canvas.TextWidth(piece) > width && !overflow) {
          // The head starts with one character even if that is too wide, so every round shortens
          // the piece and the loop ends.
          QString head = piece.left(1);
          for (qsizetype i = 1; i < piece.size() - 1; ++i) {
            const QChar next = piece.at(i);
            const int headWidth = canvas.TextWidth(head);
            if (headWidth + canvas.TextWidth(QString(next)) > width + 1) break;
            head += next;
            // Prefers to cut after punctuation once the line is well filled: with a width of 100,
            // a hyphen ends the head if more than 75 pixels stand before it.
            if (IsBreakCharacter(next) && headWidth > 0.75 * width) break;
          }
          piece.remove(0, head.size());
          current = head;
          flushLine(!piece.isEmpty());
        }
        if (overflow) break;
        current = piece;
        currentWidth = canvas.TextWidth(piece);
        if (currentWidth > width) flushLine(false);
      } else {
        const int pieceWidth = canvas.TextWidth(piece);
        if (pieceWidth + currentWidth <= width) {
          current += piece;
          currentWidth += pieceWidth;
        } else {
          // The piece is still waiting, so this line must not be marked as the end of its
          // paragraph.
          flushLine(true);
          if (piece.startsWith(u' ')) piece.remove(0, 1);
          current = piece;
          currentWidth = canvas.TextWidth(piece);
        }
      }
    }
    if (!current.isEmpty() && !overflow) flushLine(false);
  }
  // Marks separate lines, so the last one goes; otherwise a reader would find an empty line at the
  // end.
  if (lines.endsWith(kLineMark)) lines.chop(1);
}

// Starts from the canvas's current style, so a line inside a bold passage is measured right if the
// caller has applied the earlier tags.
int TPTextUtils::GetRichTextWidth(TPCanvasAbstract& canvas, const QString& text) {
  if (!HasTags(text)) return canvas.TextWidth(text);
  TStyleKeeper keeper(canvas);
  QString rest = text;
  int width = 0;
  while (!rest.isEmpty()) {
    const QString piece = TakeTagPiece(rest);
    if (IsTag(piece))
      ApplyTag(canvas, piece);
    else
      width += canvas.TextWidth(piece);
  }
  return width;
}

// Takes the greatest height among the styles in which the line has text. A line of tags alone
// gives 0.
int TPTextUtils::GetRichLineHeight(TPCanvasAbstract& canvas, const QString& text) {
  if (!HasTags(text)) return canvas.TextHeight(text);
  TStyleKeeper keeper(canvas);
  QString rest = text;
  int height = 0;
  while (!rest.isEmpty()) {
    const QString piece = TakeTagPiece(rest);
    if (IsTag(piece))
      ApplyTag(canvas, piece);
    else
      height = std::max(height, canvas.TextHeight(text));
  }
  return height;
}

// Makes the text take up the given width. Spare pixels go between the words, and a single word is
// not stretched.
void TPTextUtils::DrawTextFitted(TPCanvasAbstract& canvas, int x, int y, int width,
                                 const QString& text) {
  const int natural = canvas.TextWidth(text);
  if (natural == width) {
    canvas.TextOut(x, y, text);
    return;
  }
  int extra = width - natural;
  if (extra > 0) {
    QString rest = text;
    const int words = CountWords(text);
    for (int i = 1; i <= words; ++i) {
      QString piece = TakeLeadingSpaces(rest);
      piece += TakeFirstWord(rest);
      canvas.TextOut(x, y, piece);
      int share = extra;
      if (i < words) {
        // Dividing what is left by the gaps left uses up the total exactly: 5 pixels over three
        // gaps give 2, 2 and 1. The last word has no gap, which also avoids dividing by zero.
        share = static_cast<int>(RoundHalfEven(static_cast<double>(extra) / (words - i)));
        extra -= share;
      }
      x += canvas.TextWidth(piece) + share;
    }
    return;
  }
  // Too wide: the characters are drawn closer together.
  const int count = static_cast<int>(text.size());
  // Here extra is negative and is shared out in the same way: -3 over three characters gives -2
  // and then -1.
  for (int i = 1; i <= count; ++i) {
    const QString piece(text.at(i - 1));
    canvas.TextOut(x, y, piece);
    int share = extra;
    if (i < count) {
      share = static_cast<int>(RoundHalfEven(static_cast<double>(extra) / (count - i)));
      extra -= share;
    }
    x += canvas.TextWidth(piece) + share;
  }
}

// The rectangle is in pixels of the measuring surface. Just the style bits are passed to both
// surfaces, so the caller has to give them the same font beforehand.
void TPTextUtils::DrawRichText(TPCanvasAbstract& canvas, const TRect& rect, const QString& text,
                               THorizontalAlign hAlign, TVerticalAlign vAlign,
                               TPCanvasAbstract* measureCanvas) {
  TPCanvasAbstract& measure = measureCanvas ? *measureCanvas : canvas;
  const bool sameSurface = &measure == &canvas;
  QString lines;
  int height = 0;
  WrapText(measure, rect, text, height, lines);
  // The same 5 pixels of tolerance as in WrapText. A text 30 high centred in 40 starts 7 below the
  // top.
  const int avail = rect.Bottom - rect.Top + 5;
  const int width = rect.Right - rect.Left;
  int y = rect.Top;
  if (vAlign == TVerticalAlign::vaCenter && height < avail) y = rect.Top + (avail - height) / 2;
  if (vAlign == TVerticalAlign::vaBottom && height < avail) y = rect.Bottom - height;

  // Positions add up on the measuring surface and are converted at the end, so rounding on the
  // target does not accumulate. From 1200 to 96 ppi, 600 pixels become 127000 units and then 48
  // pixels.
  auto toTargetX = [&](int value) {
    return sameSurface ? value
                       : canvas.UnitsToPixelsX(RoundHalfEven(measure.PixelsToUnitsX(value)));
  };
  auto toTargetY = [&](int value) {
    return sameSurface ? value
                       : canvas.UnitsToPixelsY(RoundHalfEven(measure.PixelsToUnitsY(value)));
  };

  TStyleKeeper keepTarget(canvas);
  TStyleKeeper keepMeasure(measure);
  const bool tagMode = FindFirstTag(text) > 0;
  while (!lines.isEmpty()) {
    bool endsParagraph = false;
    QString line = TakeSegment(lines, endsParagraph);
    // An empty line becomes a space so that it still takes up a line's height.
    if (line.isEmpty()) line = QStringLiteral(" ");
    const int lineHeight = GetRichLineHeight(measure, line);
    const int lineWidth = GetRichTextWidth(measure, line);
    int x = rect.Left;
    if (hAlign == THorizontalAlign::haCenter && lineWidth < width)
      x = rect.Left + (width - lineWidth) / 2;
    if (hAlign == THorizontalAlign::haRight && lineWidth < width) x = rect.Right - lineWidth;
    if (tagMode) {
      QString rest = line;
      while (!rest.isEmpty()) {
        const QString spaces = TakeLeadingSpaces(rest);
        if (!spaces.isEmpty()) {
          // Spaces in front of a piece move the position without being drawn, so they are not
          // underlined.
          x += measure.TextWidth(spaces);
          continue;
        }
        const QString piece = TakeTagPiece(rest);
        if (IsTag(piece)) {
          ApplyTag(canvas, piece);
          // The measuring surface needs the style too, both for the next piece and for the lines
          // that follow.
          if (!sameSurface) ApplyTag(measure, piece);
          continue;
        }
        const int pieceWidth = GetRichTextWidth(measure, piece);
        DrawTextFitted(canvas, toTargetX(x), toTargetY(y), toTargetX(pieceWidth), piece);
        x += pieceWidth;
      }
    } else if (hAlign == THorizontalAlign::haJustify && !endsParagraph && !lines.isEmpty()) {
      DrawTextFitted(canvas, toTargetX(x), toTargetY(y), toTargetX(width), line);
    } else {
      DrawTextFitted(canvas, toTargetX(x), toTargetY(y), toTargetX(lineWidth), line);
    }
    y += lineHeight;
  }
}

// The huge height keeps WrapText from cutting the text off. A width of 0 gives 0.
int TPTextUtils::GetTextHeightForWidth(TPCanvasAbstract& canvas, int width, const QString& text) {
  QString lines;
  int height = 0;
  WrapText(canvas, TRect{0, 0, width, 100000000}, text, height, lines);
  return height;
}

// Looks at the text's own lines without wrapping; tags are measured as ordinary characters.
int TPTextUtils::GetMaxLineWidth(TPCanvasAbstract& canvas, const QString& text) {
  QString rest = text;
  int widest = 0;
  while (!rest.isEmpty()) widest = std::max(widest, canvas.TextWidth(TakeLine(rest)));
  return widest;
}

int TPTextUtils::GetMaxWordWidth(TPCanvasAbstract& canvas, const QString& text) {
  QString rest = text;
  for (QChar& c : rest)
    if (c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  int widest = 0;
  // Counted before the loop, because TakeFirstWord shortens the text.
  const int words = CountWords(rest);
  for (int i = 0; i < words; ++i) widest = std::max(widest, canvas.TextWidth(TakeFirstWord(rest)));
  return widest;
}
