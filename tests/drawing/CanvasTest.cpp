/*
 * Checks the drawing surface TPCanvas together with the colour and blur helpers beside it. Print
 * units run at 254000 to the inch, and a conversion needs a resolution first, so tests that use
 * units set one, pass one or use TVirtualCanvas, which starts at 1200 ppi. Two subclasses paint on
 * a picture of their own: one also records the lines asked for, the other has its pixels read
 * back. Geometry is compared exactly, while measured text and gradient ends get a small tolerance
 * because fonts and interpolation do not scale to the pixel.
 */
#include <gtest/gtest.h>

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <vector>

#include "drawing/Colors.h"
#include "drawing/Graphics.h"
#include "drawing/PCanvas.h"
#include "platform/PException.h"

namespace {

// Rounding halves up would give 3 for 2.5, and rounding them away from zero would give -3 for
// -2.5. The values off the half go to the nearest integer as usual.
TEST(Rounding, HalvesGoToTheEvenNeighbour) {
  const struct {
    double value;
    qint64 rounded;
  } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-1.5, -2}, {0.49, 0}, {1.51, 2}, {7.0, 7}};
  for (const auto& c : cases) EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

// Pixels are units * ppi / 254000, with halves going to the even neighbour: at 100 ppi 1270 units
// are 0.5 and give 0, while 3810 units are 1.5 and give 2.
TEST(Canvas, UnitConversionsAtSeveralResolutions) {
  const struct {
    int ppi;
    qint64 units;
    int pixels;
  } cases[] = {{96, 254000, 96}, {1200, 254000, 1200}, {100, 1270, 0},
               {100, 3810, 2},   {96, 0, 0},           {1200, -254000, -1200}};
  for (const auto& c : cases) {
    TPCanvas canvas;
    canvas.SetResolution(c.ppi);
    EXPECT_EQ(canvas.UnitsToPixelsX(c.units), c.pixels) << c.ppi << " " << c.units;
    EXPECT_EQ(canvas.UnitsToPixelsY(c.units), c.pixels);
  }
  TPCanvas canvas;
  canvas.SetResolution(96);
  EXPECT_EQ(canvas.PixelsToUnitsX(96), 254000.0);
  EXPECT_EQ(canvas.PixelsToUnitsY(1, 1200), 212.0);  // 211.666… rounds up
  // The four edges are converted one by one, at 96 pixels for every 254000 units: left 0, top 96,
  // right 192, bottom 288.
  EXPECT_EQ(canvas.RectToDevice(TUnitsRect{0, 254000, 508000, 762000}), (TRect{0, 96, 192, 288}));
}

// Without a painter or SetResolution there is no ppi to convert with, and the canvas throws
// instead of returning a made-up size.
TEST(Canvas, PrintUnitsOnASurfaceWithoutResolutionAreAClearError) {
  TPCanvas screen;
  EXPECT_THROW(screen.UnitsToPixelsX(254000), PException);
  EXPECT_THROW(screen.PixelsToUnitsY(10), PException);
  // Pixel operations still work, and the given resolution is enough for a conversion.
  EXPECT_GT(screen.TextHeight(QStringLiteral("x")), 0);
  // The second argument supplies the ppi for this one call: 96 pixels at 96 ppi are an inch.
  EXPECT_EQ(screen.PixelsToUnitsX(96, 96), 254000.0);
}

// One unit at 96 ppi is about 0.0004 pixel and would round to 0, yet the pen gets 1. In the second
// call the integer division gives 2645 * 3 = 7935 units, which is 2.999 pixels and rounds to 3.
TEST(Canvas, PenWidthInUnitsIsNeverZero) {
  TPCanvas canvas;
  canvas.SetResolution(96);
  canvas.SetPenWidthUnits(1);
  EXPECT_EQ(canvas.GetPen().Width, 1);
  canvas.SetPenWidthUnits(254000 / 96 * 3);
  EXPECT_EQ(canvas.GetPen().Width, 3);
}

TEST(Canvas, LineSpacingAndResolutionChangeTheTextHeight) {
  TPCanvas canvas;
  canvas.SetResolution(96);
  canvas.GetFont().Size = 10;
  // Measured before SetLineSpacing, because both later comparisons need the height without extra
  // spacing.
  const int plain = canvas.TextHeight(QStringLiteral("Ag"));
  // 2646 units are just over one pixel at 96 ppi, hence the plain + 1 below.
  canvas.SetLineSpacing(2646);
  EXPECT_EQ(canvas.TextHeight(QStringLiteral("Ag")), plain + 1);

  TVirtualCanvas measuring;
  measuring.GetFont().Size = 10;
  EXPECT_EQ(measuring.UnitsToPixelsX(254000), 1200);
  const double ratio = double(measuring.TextHeight(QStringLiteral("Ag"))) / plain;
  // 1200 / 96 is 12.5. The margin is there because both heights are whole pixels, and a small
  // error in the 96 ppi height weighs much in the ratio.
  EXPECT_NEAR(ratio, 12.5, 0.8);
}

// Text measured at 1200 ppi has to predict its width on the screen, or lines laid out on one
// surface would not fit on the other. Screen widths are scaled by 12.5 and may differ by 4
// percent.
TEST(Canvas, WidthsScaleAlikeOnTheScreenAndTheMeasuringSurface) {
  TPCanvas screen;
  screen.SetResolution(96);
  TVirtualCanvas measuring;
  for (const char* name : {"Arial", "Times New Roman", "Segoe UI", "Tahoma"}) {
    screen.GetFont().Name = measuring.GetFont().Name = QString::fromLatin1(name);
    const QString text = QStringLiteral("Faktura VAT nr 12/2024 – zapłacono");
    const double scaled = screen.TextWidth(text) * 1200.0 / 96;
    EXPECT_NEAR(measuring.TextWidth(text), scaled, scaled * 0.04) << name;
  }
}

// Draws on a picture and records the lines the surface asks for.
class RecordingCanvas : public TPCanvas {
public:
  // Members are built in the order of their declaration, so image has to stay declared above
  // painter, which opens on it here.
  RecordingCanvas() : image(200, 200, QImage::Format_RGB32), painter(&image) {
    image.fill(Qt::white);
    SetPainter(&painter);
    SetResolution(96);
  }
  // Painting ends while the picture still exists.
  ~RecordingCanvas() override { painter.end(); }
  // The comparison covers direction as well: the same line drawn from its other end counts as
  // different.
  struct Segment {
    int x1, y1, x2, y2, width;
    bool operator==(const Segment&) const = default;
  };
  std::vector<Segment> lines;
  QImage image;
  QPainter painter;

protected:
  void Line(int x1, int y1, int x2, int y2) override {
    // The width is read at the moment of the call, since DrawFrame changes the pen between the
    // sides of one frame.
    lines.push_back({x1, y1, x2, y2, GetPen().Width});
    TPCanvas::Line(x1, y1, x2, y2);
  }
};

// The frame starts at 10, 20 and is 30 wide and 40 high, so its right side is at 40 and its bottom
// at 60. The codes are looked up, not combined from bits: 7 draws top and bottom, 16 the right
// side alone, 22 and 255 nothing. The order of the drawn sides is checked too.
TEST(Canvas, FrameSides) {
  using S = RecordingCanvas::Segment;
  const qint64 onePx = 2646, threePx = 7938;  // 1 and 3 pixels at 96 ppi
  const S l{10, 20, 10, 60, 1}, r{40, 20, 40, 60, 1}, t{10, 20, 40, 20, 1}, b{10, 60, 40, 60, 1};
  // Takes its segment by value, so the thin originals stay usable in the other cases.
  auto thick = [](S s) {
    s.width = 3;
    return s;
  };
  const struct {
    int sides;
    std::vector<S> drawn;
  } cases[] = {{0, {}},
               {1, {}},
               {2, {l, t, r, b}},
               {7, {t, b}},
               {16, {r}},
               {17, {l, r, thick(t), thick(b)}},
               {18, {l, r, t, thick(b)}},
               {20, {thick(t), thick(b)}},
               {21, {l, t, thick(r), thick(b)}},
               {22, {}},
               {255, {}}};
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    // Red and 7 differ from what is expected afterwards, so the pen checks below also show that
    // codes drawing nothing still reset the pen.
    canvas.GetPen().Color = clRed;
    canvas.GetPen().Width = 7;
    canvas.DrawFrame(10, 20, 30, 40, static_cast<quint8>(c.sides), onePx, threePx);
    EXPECT_EQ(canvas.lines, c.drawn) << "sides " << c.sides;
    // Whatever was drawn, the pen is black at the first width afterwards.
    EXPECT_EQ(canvas.GetPen().Color, clBlack);
    EXPECT_EQ(canvas.GetPen().Width, 1);
  }
}

TEST(Canvas, LinesInUnitsAreShiftedByHalfThePenWidth) {
  RecordingCanvas canvas;
  // Replaces the 96 ppi set by the constructor, which makes a pixel 2540 units.
  canvas.SetResolution(100);
  // Pen 5080 units: half is 2540 (one pixel at 100 ppi).
  canvas.DrawVertLineUnits(25400, 25400, 50800, 5080);
  // The start is 25400 + 2540 units, pixel 11, and the third number is a length: 50800 units are
  // 20 pixels, so the line ends at 31. The last argument moves the line but leaves the pen alone,
  // as the recorded width stays 1 although 5080 units are 2 pixels.
  canvas.DrawHorzLineUnits(25400, 25400, 50800, 5080);
  using S = RecordingCanvas::Segment;
  EXPECT_EQ(canvas.lines, (std::vector<S>{{11, 11, 11, 31, 1}, {11, 11, 31, 11, 1}}));
}

// Drops the alpha byte, which is 0xFF in an opaque picture, so that results compare with plain
// 0xRRGGBB values.
QRgb PixelAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

TEST(Canvas, ShadedRectangles) {
  // Styles 2 and 3 run from dark to light, 4 and 5 from light to dark, and 1 is flat. Styles 0 and
  // 6 leave the white background.
  const struct {
    int style;
    QRgb first, last;  // top-left pixel, bottom-right pixel of a 20 × 20 rectangle
  } cases[] = {{0, 0xFFFFFF, 0xFFFFFF}, {1, 0xD6D6D6, 0xD6D6D6}, {2, 0xC6C6C6, 0xF6F6F6},
               {3, 0xC6C6C6, 0xF6F6F6}, {4, 0xF6F6F6, 0xC6C6C6}, {5, 0xF6F6F6, 0xC6C6C6},
               {6, 0xFFFFFF, 0xFFFFFF}};
  for (const auto& c : cases) {
    RecordingCanvas canvas;
    canvas.FillShadedRect(10, 10, 20, 20, static_cast<quint8>(c.style));
    // The expected shades are greys, so the red channel is enough. A gradient's outermost pixels
    // need not hit its end colours exactly, hence the margin of 3.
    auto near = [](QRgb a, QRgb b) { return std::abs(qRed(a) - qRed(b)) <= 3; };
    EXPECT_TRUE(near(PixelAt(canvas.image, 10, 10), c.first)) << c.style;
    // The rectangle covers pixels 10 to 29, so 29 is the last one inside and 30 the first outside.
    EXPECT_TRUE(near(PixelAt(canvas.image, 29, 29), c.last)) << c.style;
    EXPECT_EQ(PixelAt(canvas.image, 30, 30), 0xFFFFFFu) << "outside, style " << c.style;
  }
  // Vertical gradients change down, not across; horizontal ones across.
  RecordingCanvas vertical;
  vertical.FillShadedRect(0, 0, 40, 40, 2);
  EXPECT_EQ(PixelAt(vertical.image, 0, 5), PixelAt(vertical.image, 39, 5));
  RecordingCanvas horizontal;
  horizontal.FillShadedRect(0, 0, 40, 40, 3);
  EXPECT_EQ(PixelAt(horizontal.image, 5, 0), PixelAt(horizontal.image, 5, 39));
  // Style 1 leaves the brush solid grey.
  RecordingCanvas solid;
  // Starts from a clear white brush, so that both the colour and the style must have been changed
  // by the fill.
  solid.GetBrush() = TPBrush{clWhite, TBrushStyle::bsClear};
  solid.FillShadedRect(0, 0, 5, 5, 1);
  EXPECT_EQ(solid.GetBrush().Color, 0xD6D6D6);
  EXPECT_EQ(solid.GetBrush().Style, TBrushStyle::bsSolid);
}

// Records where text lands.
class TextRecordingCanvas : public TPCanvas {
public:
  TextRecordingCanvas() : image(300, 300, QImage::Format_RGB32), painter(&image) {
    image.fill(Qt::white);
    SetPainter(&painter);
  }
  ~TextRecordingCanvas() override { painter.end(); }
  QImage image;
  QPainter painter;
};

// At 150 percent the position 10 becomes 15 for TextOut, while TextRect stays at 10, 100. The full
// block character fills its cell, so its first dark pixel shows where the text was placed.
TEST(Canvas, ZoomMovesTextOutButNotTextRect) {
  TextRecordingCanvas canvas;
  canvas.SetZoom(150);
  canvas.GetFont().Size = 12;
  canvas.GetFont().Color = clBlack;
  canvas.TextOut(10, 10, QStringLiteral("█"));
  canvas.TextRect(TRect{0, 0, 300, 300}, 10, 100, QStringLiteral("█"));
  // Scans row by row from the top and returns the first dark pixel. If there is none it returns
  // -1, -1, which fails the checks on x.
  auto firstInk = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 300; ++x)
        if (qGray(canvas.image.pixel(x, y)) < 128) return QPoint(x, y);
    return QPoint(-1, -1);
  };
  // The two texts start near rows 15 and 100, so splitting the picture at row 90 keeps them apart.
  const QPoint zoomed = firstInk(0, 90);
  const QPoint plain = firstInk(90, 300);
  EXPECT_NEAR(zoomed.x(), 15, 2);
  EXPECT_NEAR(plain.x(), 10, 2);
  // Subtracting each text's own top leaves the gap between that top and the ink, which has to be
  // alike in both.
  EXPECT_NEAR(zoomed.y() - 15, plain.y() - 100, 1);
  EXPECT_EQ(canvas.GetBrush().Style, TBrushStyle::bsClear);
}

// TextRect against a painter writing each text itself (clipped to the rectangle, from the font's
// ascent): the same pixels for texts drawn once or again, in several fonts, partly clipped, on a
// moved painter and on a device of another resolution.
TEST(Canvas, TextRectWritesTheSamePixelsAsThePainterAlone) {
  // Texts that would come out differently if placed letter by letter: kerned pairs, a combining
  // accent, right-to-left letters, a tab, and a run of W wider than the rectangle.
  const QString texts[] = {QStringLiteral("00:15"),
                           QStringLiteral("Pracownik 1 Nowak"),
                           QStringLiteral("Zażółć gęślą jaźń ŁÓDŹ"),
                           QStringLiteral("  two  spaces "),
                           QStringLiteral("fi fl ffi AVAWAY"),
                           QStringLiteral("e\u0301 combining"),
                           QStringLiteral("tab\there"),
                           QStringLiteral("\u05E9\u05DC\u05D5\u05DD mixed"),
                           QStringLiteral("x"),
                           QString(80, u'W')};
  const struct {
    const char* name;
    int size;
    TFontStyles style;
    int dpi;
    QPointF moved;
  } cases[] = {{"Tahoma", 8, 0, 96, {0, 0}},         {"Tahoma", 8, fsBold, 96, {0, 0}},
               {"Arial", 11, fsItalic, 96, {13, 7}}, {"Tahoma", 9, fsUnderline, 96, {0, 0}},
               {"Segoe UI", 10, 0, 120, {-3, 5}},    {"Tahoma", 8, 0, 96, {0.5, 0.25}}};
  for (const auto& c : cases) {
    QImage own(420, 520, QImage::Format_ARGB32_Premultiplied);
    // Qt keeps a picture's resolution in dots per metre, so 96 dpi becomes 3780.
    own.setDotsPerMeterX(qRound(c.dpi / 0.0254));
    own.setDotsPerMeterY(qRound(c.dpi / 0.0254));
    own.fill(Qt::white);
    // Copied after the resolution and the fill are set, so both pictures start out equal.
    QImage plain = own;
    QPainter ownPainter(&own), plainPainter(&plain);
    ownPainter.translate(c.moved);
    plainPainter.translate(c.moved);
    TPCanvas canvas(&ownPainter);
    canvas.GetFont() = TPFont{QString::fromLatin1(c.name), c.size, 0x203040, c.style};
    const QFont font = canvas.DeviceFont();
    int y = 2;
    // The second pass writes the texts again further down. Ten texts is an even number, so a text
    // clipped in the first pass is clipped in the second as well. The last row starts at 477 and
    // still fits the height of 520.
    for (int pass = 0; pass < 2; ++pass)
      for (const QString& text : texts) {
        // Every other text loses its end and the lower half of its letters to the rectangle.
        const bool clipped = (y / 25) % 2 == 1;
        const TRect rect{4, y, clipped ? 90 : 410, clipped ? y + 9 : y + 24};
        canvas.TextRect(rect, 6, y + 1, text);
        plainPainter.save();
        plainPainter.setClipRect(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()));
        plainPainter.setFont(font);
        plainPainter.setPen(ColorToQColor(0x203040));
        // drawText takes the baseline while TextRect takes the top of the text, so the ascent is
        // added.
        plainPainter.drawText(QPointF(6, y + 1 + QFontMetricsF(font).ascent()), text);
        plainPainter.restore();
        y += 25;
      }
    ownPainter.end();
    plainPainter.end();
    EXPECT_TRUE(own == plain) << c.name << " " << c.size << " " << c.style << " " << c.dpi;
    // Two empty pictures would also be equal, so the result is compared with a blank one too.
    QImage blank(own.size(), own.format());
    blank.fill(Qt::white);
    EXPECT_FALSE(own == blank) << "nothing was written";
  }
}

// The first push saves 0x112233 and the second replaces that save with 0x445566, which the pop
// brings back. The original brush is lost, so pushes must not be nested.
TEST(Canvas, PushAndPopKeepOneLevelOfBrush) {
  TPCanvas canvas;
  canvas.GetBrush() = TPBrush{0x112233, TBrushStyle::bsSolid};
  canvas.PushBrush(0x445566, TBrushStyle::bsClear);
  canvas.PushBrush(0x778899, TBrushStyle::bsSolid);  // overwrites the first save
  canvas.PopBrush();
  EXPECT_EQ(canvas.GetBrush().Color, 0x445566);
  EXPECT_EQ(canvas.GetBrush().Style, TBrushStyle::bsClear);
}

// A colour number holds blue in its high byte and red in its low one, so 0x0000FF is red. A system
// colour with an unknown index becomes black. Luminance runs from 0 to 240, and pure red gets 120
// like middle grey, so the channels are not weighted by how bright they look.
TEST(Colors, ConversionsSystemColoursAndLuminance) {
  EXPECT_EQ(ColorToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(ColorToQColor(0xFF0000), QColor(0, 0, 255));
  EXPECT_EQ(QColorToColor(QColor(0x12, 0x34, 0x56)), 0x563412);
  EXPECT_EQ(ColorToRGB(clBtnFace), 0xF0F0F0);
  EXPECT_EQ(ColorToRGB(clInactiveCaption), 0xDBCDBF);
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);
  EXPECT_EQ(ColorLuminance(clWhite), 240);
  EXPECT_EQ(ColorLuminance(clBlack), 0);
  EXPECT_EQ(ColorLuminance(0x808080), 120);
  EXPECT_EQ(ColorLuminance(clRed), 120);
}

// One black dot must lighten, darken its surroundings and stay the darkest point, while the far
// corner keeps exactly 255.
TEST(Graphics, BlurSpreadsAndKeepsFlatAreas) {
  QImage image(21, 21, QImage::Format_RGB888);
  image.fill(Qt::white);
  image.setPixelColor(10, 10, Qt::black);
  GBlur(image, 3);
  EXPECT_GT(qGray(image.pixel(10, 10)), 0);
  EXPECT_LT(qGray(image.pixel(12, 10)), 255);
  EXPECT_EQ(qGray(image.pixel(0, 0)), 255);
  EXPECT_LT(qGray(image.pixel(10, 10)), qGray(image.pixel(12, 10)));

  QImage wrong(4, 4, QImage::Format_RGB32);
  // The exception is caught by hand because its message is compared, not just its type.
  try {
    GBlur(wrong, 3);
    FAIL() << "no error";
  } catch (const PException& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("GBlur only works for 24-bit bitmaps"));
  }
}

}  // namespace
