#include <gtest/gtest.h>

#include <QtCore/QLine>
#include <algorithm>
#include <ostream>
#include <vector>

#include "drawing/PCanvas.h"
#include "drawing/TextUtils.h"

namespace {

// Every character is 10 pixels wide (12 in bold), every line 12 high; TextOut is recorded with
// the style in force, so the algorithms can be checked to the pixel.
class GridCanvas : public TPCanvas {
public:
  GridCanvas() { SetResolution(96); }
  struct Out {
    int x, y;
    QString text;
    TFontStyles style;
    bool operator==(const Out&) const = default;
    friend void PrintTo(const Out& out, std::ostream* os) {
      *os << "{" << out.x << ", " << out.y << ", \"" << out.text.toStdString() << "\", "
          << out.style << "}";
    }
  };
  std::vector<Out> outs;
  int TextWidth(const QString& text) override {
    return static_cast<int>(text.size()) * ((GetFont().Style & fsBold) ? 12 : 10);
  }
  int TextHeight(const QString&) override { return 12; }
  void TextOut(int x, int y, const QString& text) override {
    outs.push_back({x, y, text, GetFont().Style});
  }
  void TextRect(const TRect&, int x, int y, const QString& text) override {
    outs.push_back({x, y, text, GetFont().Style});
  }
  QString Joined() const {
    QString all;
    for (const Out& out : outs) all += out.text;
    return all;
  }
};

const QString CR = QStringLiteral("\r");
const QString M = QString(kLineMark);

TEST(WrapText, LinesAndHeights) {
  const struct {
    QString text;
    int width, height;  // of the rectangle
    QString lines;
    int linesHeight;
  } cases[] = {
      {QString(), 100, 100, QString(), 0},
      {QStringLiteral("abc"), 0, 100, QString(), 0},
      {QStringLiteral("abc"), 100, 100, QStringLiteral("abc"), 12},
      // The first two words and the space fill the width: the third goes on without its space.
      {QStringLiteral("aa bb cc"), 50, 100, QStringLiteral("aa bb") + M + QStringLiteral("cc"), 24},
      {QStringLiteral("a\r\n\r\nb"), 100, 100, QStringLiteral("a") + CR + M + CR + M + "b", 36},
      {QStringLiteral("a\rb"), 100, 100, QStringLiteral("a") + CR + M + "b", 24},
      // A word wider than the line is cut by character; the last always moves on.
      {QStringLiteral("abcdefgh"), 30, 100, "abc" + M + "def" + M + "gh", 36},
      {QStringLiteral("ab"), 5, 100, "a" + M + "b", 24},
      // Past three quarters of the width a head ends after a break character.
      {QStringLiteral("abcdefgh-ijk"), 100, 100, "abcdefgh-" + M + "ijk", 24},
      {QStringLiteral("ab-cdefghijklm"), 100, 100, "ab-cdefghi" + M + "jklm", 24},
      // One line high: only the first line; a rectangle too low still keeps one.
      {QStringLiteral("aa bb cc"), 20, 12, QStringLiteral("aa"), 12},
      {QStringLiteral("aa bb cc"), 20, 0, QStringLiteral("aa"), 12},
      {QStringLiteral("aa bb cc dd"), 20, 20, "aa" + M + "bb", 24},
      // Runs of spaces: one is swallowed at the start of a line.
      {QStringLiteral("  aa"), 100, 100, QStringLiteral(" aa"), 12},
  };
  for (const auto& c : cases) {
    GridCanvas canvas;
    QString lines;
    int height = -1;
    TPTextUtils::WrapText(canvas, TRect{0, 0, c.width, c.height}, c.text, height, lines);
    EXPECT_EQ(lines, c.lines) << c.text.toStdString() << " in " << c.width;
    EXPECT_EQ(height, c.linesHeight) << c.text.toStdString();
  }
}

TEST(WrapText, TagsMeasureInTheirStyleAndTheStyleIsRestored) {
  GridCanvas canvas;
  QString lines;
  int height = 0;
  // "abcd" is 48 wide in bold, the space 10 and "ef" 20: 78 fits in 80, not in 77.
  TPTextUtils::WrapText(canvas, TRect{0, 0, 80, 100}, QStringLiteral("<b>abcd</b> ef"), height,
                        lines);
  EXPECT_EQ(lines, QStringLiteral("<b>abcd</b> ef"));
  TPTextUtils::WrapText(canvas, TRect{0, 0, 77, 100}, QStringLiteral("<b>abcd</b> ef"), height,
                        lines);
  EXPECT_EQ(lines, QStringLiteral("<b>abcd</b> ") + M + "ef");
  EXPECT_EQ(canvas.GetFontStyle(), 0);
}

TEST(Tags, FindingAndCutting) {
  const struct {
    QString text;
    int first;
  } cases[] = {{QStringLiteral("plain"), 0},  {QStringLiteral("<b>x</b>"), 1},
               {QStringLiteral("a <i>b"), 3}, {QStringLiteral("<B>x</B>"), 0},
               {QStringLiteral("< b>x"), 0},  {QStringLiteral("<x> and <i>y</i>"), 9},
               {QStringLiteral("a < b"), 0},  {QStringLiteral("x</s>"), 2}};
  for (const auto& c : cases)
    EXPECT_EQ(TPTextUtils::FindFirstTag(c.text), c.first) << c.text.toStdString();

  QString text = QStringLiteral("<b>bold</b>rest");
  EXPECT_EQ(TPTextUtils::TakeTagPiece(text), QStringLiteral("<b>"));
  EXPECT_EQ(TPTextUtils::TakeTagPiece(text), QStringLiteral("bold"));
  EXPECT_EQ(TPTextUtils::TakeTagPiece(text), QStringLiteral("</b>"));
  EXPECT_EQ(TPTextUtils::TakeTagPiece(text), QStringLiteral("rest"));
  EXPECT_TRUE(text.isEmpty());
}

TEST(RichText, BoldWordThenPlainNumber) {
  GridCanvas canvas;
  canvas.GetFont().Style = fsItalic;
  EXPECT_EQ(canvas.GetRichTextWidth(QStringLiteral("<b>Suma</b> 12")), 48 + 10 + 20);
  canvas.DrawRichText(TRect{0, 0, 200, 50}, QStringLiteral("<b>Suma</b> 12"),
                      THorizontalAlign::haNone, TVerticalAlign::vaTop, nullptr);
  using O = GridCanvas::Out;
  EXPECT_EQ(canvas.outs, (std::vector<O>{{0, 0, QStringLiteral("Suma"), fsItalic | fsBold},
                                         {58, 0, QStringLiteral("12"), fsItalic}}));
  EXPECT_EQ(canvas.GetFontStyle(), fsItalic);
}

TEST(RichText, UnknownBracketsArePrintedAndItalicsApplied) {
  GridCanvas canvas;
  canvas.DrawRichText(TRect{0, 0, 300, 50}, QStringLiteral("<x> <i>ważne</i>"),
                      THorizontalAlign::haNone, TVerticalAlign::vaTop, nullptr);
  ASSERT_EQ(canvas.outs.size(), 2u);
  EXPECT_EQ(canvas.outs[0].text, QStringLiteral("<x> "));
  EXPECT_EQ(canvas.outs[0].style, 0);
  EXPECT_EQ(canvas.outs[1].text, QStringLiteral("ważne"));
  EXPECT_EQ(canvas.outs[1].style, fsItalic);
  EXPECT_EQ(canvas.outs[1].x, 40);
  // Capitals are no tag: printed as they stand.
  GridCanvas capitals;
  capitals.DrawRichText(TRect{0, 0, 300, 50}, QStringLiteral("<B>x</B>"), THorizontalAlign::haNone,
                        TVerticalAlign::vaTop, nullptr);
  EXPECT_EQ(capitals.Joined(), QStringLiteral("<B>x</B>"));
}

TEST(RichText, AlignmentAndJustification) {
  // Centre, right and the vertical codes place one line of 30 pixels in 100 × 40 (+5 spare).
  using H = THorizontalAlign;
  using V = TVerticalAlign;
  const struct {
    H h;
    V v;
    int x, y;
  } cases[] = {{H::haNone, V::vaTop, 0, 0},
               {H::haLeft, V::vaTop, 0, 0},
               {H::haCenter, V::vaCenter, 35, 16},
               {H::haRight, V::vaBottom, 70, 28},
               {H(9), V(9), 0, 0}};
  for (const auto& c : cases) {
    GridCanvas canvas;
    canvas.DrawRichText(TRect{0, 0, 100, 40}, QStringLiteral("abc"), c.h, c.v, nullptr);
    ASSERT_FALSE(canvas.outs.empty());
    EXPECT_EQ(canvas.outs.front().x, c.x) << int(c.h) << int(c.v);
    EXPECT_EQ(canvas.outs.front().y, c.y) << int(c.h) << int(c.v);
  }

  // Justified: the first line ("ab cd ef " with its trailing space, 90 wide) is stretched to
  // 100 between its words; the last line of the text is not.
  GridCanvas canvas;
  canvas.DrawRichText(TRect{0, 0, 100, 100}, QStringLiteral("ab cd ef gh"),
                      THorizontalAlign::haJustify, TVerticalAlign::vaTop, nullptr);
  using O = GridCanvas::Out;
  EXPECT_EQ(canvas.outs, (std::vector<O>{{0, 0, QStringLiteral("ab"), 0},
                                         {25, 0, QStringLiteral(" cd"), 0},
                                         {60, 0, QStringLiteral(" ef"), 0},
                                         {0, 12, QStringLiteral("gh"), 0}}));
  // A paragraph's last line is not stretched either.
  GridCanvas paragraphs;
  paragraphs.DrawRichText(TRect{0, 0, 100, 100}, QStringLiteral("ab cd\r\nef"),
                          THorizontalAlign::haJustify, TVerticalAlign::vaTop, nullptr);
  EXPECT_EQ(paragraphs.outs.front(), (O{0, 0, QStringLiteral("ab cd"), 0}));
}

TEST(RichText, ALineTooWideIsSqueezedByCharacter) {
  GridCanvas canvas;
  TPTextUtils::DrawTextFitted(canvas, 0, 0, 36, QStringLiteral("abcd"));
  using O = GridCanvas::Out;
  // 4 pixels too many, taken out after the characters: -1, -2 (-1.5 to even), -1.
  EXPECT_EQ(canvas.outs, (std::vector<O>{{0, 0, QStringLiteral("a"), 0},
                                         {9, 0, QStringLiteral("b"), 0},
                                         {17, 0, QStringLiteral("c"), 0},
                                         {26, 0, QStringLiteral("d"), 0}}));
}

TEST(RichText, MeasuredOnOneSurfaceDrawnOnAnother) {
  // Laid out at 1200 ppi, drawn at 100 ppi: positions are scaled through print units.
  GridCanvas measure;
  measure.SetResolution(1200);
  GridCanvas target;
  target.SetResolution(100);
  target.DrawRichText(TRect{0, 0, 1200, 600}, QStringLiteral("<b>ab</b> cd"),
                      THorizontalAlign::haNone, TVerticalAlign::vaTop, &measure);
  auto c = std::find_if(target.outs.begin(), target.outs.end(),
                        [](const GridCanvas::Out& out) { return out.text.startsWith(u'c'); });
  ASSERT_NE(c, target.outs.end());
  EXPECT_EQ(c->x, 3);  // 34 pixels at 1200 ppi are 2.83 at 100
  EXPECT_EQ(target.outs.front().style, fsBold);
  EXPECT_EQ(measure.GetFontStyle(), 0);
  EXPECT_EQ(target.GetFontStyle(), 0);
}

TEST(RichText, ABoxAsWideAsItsTextKeepsItOnOneLineWhereverItStands) {
  // A printed column is as wide as its widest word, measured in print units. At 1200 ppi "ab"
  // (20 pixels) is 4233 units, a little less than 20 pixels: at some lefts the box's edges
  // round 19 pixels apart, and the word must not break there.
  GridCanvas measure;
  measure.SetResolution(1200);
  const QString word = QStringLiteral("ab");
  const qint64 width = measure.GetTextWidthUnits(word);
  const qint64 oneLine = measure.GetTextHeightForWidthUnits(word, width);
  for (const qint64 left : {0, 106, 741, 1376, 2011, 2646, 100000}) {
    GridCanvas target;
    target.SetResolution(1200);
    target.DrawRichTextUnits(TUnitsRect{left, 0, left + width, oneLine}, word,
                             THorizontalAlign::haLeft, TVerticalAlign::vaTop, &measure);
    EXPECT_EQ(target.Joined(), word) << "left " << left;
    ASSERT_EQ(target.outs.size(), 1u) << "left " << left;
    EXPECT_EQ(target.outs.front().y, 0) << "left " << left;
  }
}

TEST(PlainText, DrawTextCaptionAndMeasures) {
  GridCanvas canvas;
  EXPECT_EQ(canvas.GetMaxLineWidth(QStringLiteral("ab\r\nabcd\rx")), 40);
  EXPECT_EQ(canvas.GetMaxWordWidth(QStringLiteral("ab\tabcde\nx")), 50);
  EXPECT_EQ(canvas.GetMaxSegmentWidth(QStringLiteral("abc\r") + M + "ab"), 30);
  EXPECT_EQ(canvas.GetTextHeightForWidth(20, QStringLiteral("aa bb cc")), 36);
  EXPECT_EQ(canvas.GetTextHeightForWidthUnits(QStringLiteral("aa bb cc"), 254000 * 20 / 96), 95250);
}

TEST(CharBoxes, OneCharacterPerBox) {
  GridCanvas canvas;
  canvas.SetResolution(254);  // one pixel is 1000 units
  canvas.DrawCharBoxes(3, QStringLiteral("AB"), 0, 0, 20000, 20000, 5000, false);
  // Characters centred in boxes 20 wide with 5 between; the third box's space shows nothing.
  using O = GridCanvas::Out;
  EXPECT_EQ(canvas.outs,
            (std::vector<O>{{5, 0, QStringLiteral("A"), 0}, {30, 0, QStringLiteral("B"), 0}}));
}

TEST(CharComb, TicksBaseLineAndCharacters) {
  // Records the comb's lines beside the characters.
  struct CombCanvas : GridCanvas {
    std::vector<QLine> lines;
    void Line(int x1, int y1, int x2, int y2) override { lines.emplace_back(x1, y1, x2, y2); }
  } canvas;
  canvas.SetResolution(254);  // one pixel is 1000 units
  canvas.DrawCharComb(2, QStringLiteral("7"), 10000, 50000, 20000, 99999, 4000, false);
  // Per cell: a 2 mm tick up at each end and the base line between them.
  EXPECT_EQ(canvas.lines, (std::vector<QLine>{{10, 50, 10, 30},
                                              {10, 50, 30, 50},
                                              {30, 50, 30, 30},
                                              {34, 50, 34, 30},
                                              {34, 50, 54, 50},
                                              {54, 50, 54, 30}}));
  // The character sits centred in the square cell above the base line; the second cell's space
  // shows nothing.
  using O = GridCanvas::Out;
  EXPECT_EQ(canvas.outs, (std::vector<O>{{15, 30, QStringLiteral("7"), 0}}));
  canvas.lines.clear();
  canvas.DrawCharComb(1, QStringLiteral("8"), 0, 50000, 20000, 0, 0, true);
  EXPECT_TRUE(canvas.lines.empty());
}

}  // namespace
