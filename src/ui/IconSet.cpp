/*
 * Draws the program's pictures in code and keeps them under names, so that no image files are
 * loaded. Small painters each return a finished QImage: button faces, marks, badges, bands, logos
 * and numbered glyphs. The constructor of the single icon set runs them all once and files the
 * results in two maps, one of single pictures and one of image lists. Lookups then hand out
 * pointers to what the maps own, or nullptr for an unknown name. The first lookup therefore pays
 * for all the drawing, and the names and the order within a list are what callers depend on.
 */
#include "ui/IconSet.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <cmath>

namespace {

// The fill is needed because a new QImage has undefined pixels; the painters below cover only part
// of the area and leave the rest transparent.
QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

const QColor kPurple(0x75, 0x30, 0x6F);
const QColor kOrange(0xFF, 0xB4, 0x28);
const QColor kGrey(0x9A, 0x9A, 0x9A);

// The dialog buttons: a rounded face with a vertical gradient; hot lighter, down darker,
// focused with an inner ring, disabled grey.
QImage Button(int width, int height, QColor colour, const QString& state) {
  // The state is searched for words rather than compared, so combined states add up: OverFocus
  // gives the lighter face and the ring, DownFocus the darker face and the ring. An empty state
  // leaves the plain face.
  QImage image = Blank(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // Replaces the base colour before the other changes, so the gradient and the border are derived
  // from the grey as well.
  if (state.contains(QStringLiteral("Disabled"))) colour = QColor(0xC8, 0xC8, 0xC8);
  if (state.contains(QStringLiteral("Over"))) colour = colour.lighter(120);
  if (state.contains(QStringLiteral("Down"))) colour = colour.darker(125);
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, colour.lighter(130));
  gradient.setColorAt(1, colour);
  // The half-pixel inset centres the one-pixel border on pixel centres. For a 130 by 35 button the
  // face runs from 0.5 to 129.5 and from 0.5 to 34.5, so no edge is clipped or blurred over two
  // pixels.
  const QRectF face(0.5, 0.5, width - 1.0, height - 1.0);
  painter.setPen(colour.darker(140));
  painter.setBrush(gradient);
  painter.drawRoundedRect(face, 5, 5);
  if (state.contains(QStringLiteral("Focus"))) {
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    // Without this the ring's rectangle would be filled with the gradient again.
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(face.adjusted(3, 3, -3, -3), 3, 3);
  }
  return image;
}

QImage CheckBox(QColor frame, QColor face) {
  // Drawn without antialiasing to keep the frame sharp. A one-pixel pen makes drawRect cover one
  // pixel more than its size, so the box takes columns 1 to 15 and rows 1 to 14, which leaves one
  // free pixel on each side of the 17 by 16 picture.
  QImage image = Blank(17, 16);
  QPainter painter(&image);
  painter.setPen(frame);
  painter.setBrush(face);
  painter.drawRect(1, 1, 14, 13);
  return image;
}

// Three points given as shares of the box: the left middle, the low turning point and the upper
// right end. It switches on antialiasing and replaces the caller's pen, and both stay changed
// afterwards.
void Tick(QPainter& painter, const QRectF& box, QColor colour, qreal width) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(
      QPolygonF({QPointF(box.left() + box.width() * 0.15, box.center().y()),
                 QPointF(box.left() + box.width() * 0.42, box.bottom() - box.height() * 0.15),
                 QPointF(box.right() - box.width() * 0.1, box.top() + box.height() * 0.15)}));
}

// Draws the two diagonals of the box. The round caps reach half the pen width beyond the corners,
// so the box must leave that much room.
void Cross(QPainter& painter, const QRectF& box, QColor colour, qreal width) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
  painter.drawLine(box.topLeft(), box.bottomRight());
  painter.drawLine(box.bottomLeft(), box.topRight());
}

QImage Mark(int width, int height, QColor colour, bool tick) {
  QImage image = Blank(width, height);
  QPainter painter(&image);
  // A margin of one fifth on each side leaves room for the pen and its round caps. The 17 by 16
  // tick gets a box of 10.2 by 9.6 at (3.4, 3.2) and a pen of 17 / 8 = 2.125. For the 7 by 6
  // crosses 7 / 8 is below the minimum, so their pen is 1.
  const QRectF box(width * 0.2, height * 0.2, width * 0.6, height * 0.6);
  if (tick)
    Tick(painter, box, colour, std::max(1.5, width / 8.0));
  else
    Cross(painter, box, colour, std::max(1.0, width / 8.0));
  return image;
}

// A round badge with a sign: i, ?, ! or a cross.
QImage Badge(int size, QColor colour, QChar sign) {
  QImage image = Blank(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // The exclamation mark stands on a triangle instead of a disc. At size 48 its corners are (24,
  // 1), (47, 46) and (1, 46).
  if (sign == u'!') {
    painter.drawPolygon(QPolygonF(
        {QPointF(size / 2.0, 1), QPointF(size - 1.0, size - 2.0), QPointF(1, size - 2.0)}));
  } else {
    painter.drawEllipse(QRectF(1, 1, size - 2, size - 2));
  }
  // The stroke grows with the badge: about 5.3 at size 48, 2.7 at 24 and 1.7 at 15. It cannot fall
  // below 1.5, which keeps the sign readable on smaller ones.
  const qreal w = std::max(1.5, size / 9.0);
  painter.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap));
  const qreal c = size / 2.0;
  switch (sign.unicode()) {
    case u'i':
      // A point drawn with a round-capped pen becomes a disc as wide as the pen, which gives the
      // dots of all three signs.
      painter.drawPoint(QPointF(c, size * 0.28));
      painter.drawLine(QPointF(c, size * 0.45), QPointF(c, size * 0.75));
      break;
    case u'!':
      // Black replaces the white pen set above, for this sign alone.
      painter.setPen(QPen(Qt::black, w, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(c, size * 0.35), QPointF(c, size * 0.62));
      painter.drawPoint(QPointF(c, size * 0.76));
      break;
    case u'?': {
      QPainterPath hook;
      // Two joined curves: the first climbs from the left over the top to the right side, the
      // second swings back to the middle line, straight above the dot.
      hook.moveTo(c - size * 0.14, size * 0.36);
      hook.cubicTo(c - size * 0.14, size * 0.16, c + size * 0.2, size * 0.16, c + size * 0.16,
                   size * 0.38);
      hook.cubicTo(c + size * 0.12, size * 0.5, c, size * 0.48, c, size * 0.62);
      painter.setBrush(Qt::NoBrush);
      painter.drawPath(hook);
      painter.drawPoint(QPointF(c, size * 0.77));
      break;
    }
    // Any other character ends here, so the 'x' passed for the error badge is just a value without
    // a case of its own.
    default:
      Cross(painter, QRectF(size * 0.32, size * 0.32, size * 0.36, size * 0.36), Qt::white, w);
      break;
  }
  return image;
}

// A wide picture: a gradient band with a few diagonal stripes (logos, belts, splash).
QImage Band(int width, int height, QColor from, QColor to) {
  // Not made by Blank, because the gradient covers every pixel. This holds only while both colours
  // are opaque; a translucent one would let the undefined pixels show through.
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  QLinearGradient gradient(0, 0, width, height);
  gradient.setColorAt(0, from);
  gradient.setColorAt(1, to);
  painter.fillRect(image.rect(), gradient);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(255, 255, 255, 70), std::max(2, height / 12)));
  // Each stripe rises at 45 degrees from the bottom edge to the top. Starting at -height brings
  // stripes into the upper left corner too. At 154 by 94 the step is 47, so x takes -94, -47, 0,
  // 47, 94 and 141. The minimum of 12 also keeps the loop moving when height / 2 is 0.
  for (int x = -height; x < width; x += std::max(12, height / 2))
    painter.drawLine(x, height, x + height, 0);
  return image;
}

// The small logos: a rounded square with an initial-like stroke.
QImage Logo(int size, QColor colour) {
  QImage image = Blank(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
  painter.setPen(QPen(Qt::white, size / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // At size 16 the stroke is 2 wide and joins (4, 4), (8, 12) and (12, 4); all measures scale with
  // the size.
  painter.drawPolyline(
      QPolygonF({QPointF(size * 0.25, size * 0.25), QPointF(size * 0.5, size * 0.75),
                 QPointF(size * 0.75, size * 0.25)}));
  return image;
}

// One glyph of an image list, by index: plus, pencil, minus, eye, ... so that neighbours differ.
// The tree's expander pictures: 0 expanded (a box with a minus), 1 collapsed (a box with a
// plus), 2 a leaf (a dot where the box would be).
QImage TreeGlyph(int width, int height, int index, QColor colour) {
  // Left without antialiasing so that the thin lines stay crisp.
  QImage image = Blank(width, height);
  QPainter painter(&image);
  painter.setPen(QPen(colour, 1));
  painter.setBrush(Qt::NoBrush);
  // The box is a square on the shorter side, set in the top left corner. At 11 by 11, last is 10
  // and middle is 5, so the minus runs from 2 to 8 in row 5. An odd side is needed for the signs
  // to sit exactly in the centre.
  const int last = std::min(width, height) - 1;
  const int middle = last / 2;
  if (index == 2) {
    painter.setBrush(colour);
    // With the pen's extra pixel this fills 3 by 3 pixels, columns and rows 4 to 6 at size 11.
    painter.drawRect(middle - 1, middle - 1, 2, 2);
    return image;
  }
  painter.drawRect(0, 0, last, last);
  painter.drawLine(2, middle, last - 2, middle);
  // The plus is the minus with an upright added, so any index other than 1 and 2 shows the
  // expanded box.
  if (index == 1) painter.drawLine(middle, 2, middle, last - 2);
  return image;
}

QImage Glyph(int width, int height, int index, QColor colour) {
  QImage image = Blank(width, height);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The subject is drawn in a centred square of 70 percent of the shorter side, so wide images get
  // empty space at the sides. At 28 by 19 the square is 13.3 and starts at (7.35, 2.85).
  const qreal side = std::min(width, height) * 0.7;
  const QRectF box((width - side) / 2, (height - side) / 2, side, side);
  painter.setPen(QPen(colour, std::max(1.5, side / 8), Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  // Indexes repeat after 11, so 11 shows the same as 0. There is no case for 9, which falls to the
  // numbered box.
  switch (index % 11) {
    case 0:  // show
      // Squeezed to 60 percent of the square's height to form the eye's outline; the small circle
      // in the centre is the pupil.
      painter.drawEllipse(box.adjusted(0, side * 0.2, 0, -side * 0.2));
      painter.drawEllipse(
          QRectF(box.center() - QPointF(side / 8, side / 8), QSizeF(side / 4, side / 4)));
      break;
    case 1:  // add
      painter.drawLine(QPointF(box.center().x(), box.top()),
                       QPointF(box.center().x(), box.bottom()));
      painter.drawLine(QPointF(box.left(), box.center().y()),
                       QPointF(box.right(), box.center().y()));
      break;
    case 2:  // edit
      painter.drawLine(box.bottomLeft(), box.topRight());
      painter.drawLine(box.bottomLeft(), box.bottomLeft() + QPointF(side / 3, 0));
      break;
    case 3:  // remove
      painter.drawLine(QPointF(box.left(), box.center().y()),
                       QPointF(box.right(), box.center().y()));
      break;
    case 4: {  // refresh: a circle's arc ending in an arrow head
      // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
      // starts at 60 degrees and spans 300, which leaves the gap between 0 and 60 degrees.
      painter.drawArc(box, 60 * 16, 300 * 16);
      // The arc's starting point at 60 degrees, where the arrow head is put. The sine is negated
      // because y grows downwards.
      const QPointF end =
          box.center() + QPointF(std::cos(M_PI / 3), -std::sin(M_PI / 3)) * (side / 2);
      painter.drawLine(end, end + QPointF(-side / 4, 0));
      painter.drawLine(end, end + QPointF(0, side / 4));
      break;
    }
    case 5:  // print
      painter.drawRect(box.adjusted(0, side / 3, 0, -side / 6));
      painter.drawRect(box.adjusted(side / 5, 0, -side / 5, -side * 0.6));
      break;
    case 6:  // execute
      painter.setBrush(colour);
      painter.drawPolygon(
          QPolygonF({box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft()}));
      break;
    case 7:  // filter
      painter.drawPolygon(QPolygonF({box.topLeft(), box.topRight(),
                                     QPointF(box.center().x() + side / 10, box.center().y()),
                                     QPointF(box.center().x() + side / 10, box.bottom()),
                                     QPointF(box.center().x() - side / 10, box.bottom() - side / 6),
                                     QPointF(box.center().x() - side / 10, box.center().y())}));
      break;
    case 8:  // properties
      // The circle's radius is 0.3 of the side and the rays run from 0.32 to 0.5, so they start
      // just outside it. Eight of them stand 45 degrees apart.
      painter.drawEllipse(box.adjusted(side / 5, side / 5, -side / 5, -side / 5));
      for (int ray = 0; ray < 8; ++ray) {
        const qreal angle = ray * M_PI / 4;
        painter.drawLine(box.center() + QPointF(std::cos(angle), std::sin(angle)) * side * 0.32,
                         box.center() + QPointF(std::cos(angle), std::sin(angle)) * side * 0.5);
      }
      break;
    case 10:  // service
      painter.drawLine(box.topLeft() + QPointF(side / 4, side / 4), box.bottomRight());
      painter.drawEllipse(QRectF(box.topLeft(), QSizeF(side / 2.5, side / 2.5)));
      break;
    default:
      painter.drawRect(box);
      // Prints the full index, not the remainder, so 20 would show as 20 and not as 9. Drawing
      // text uses a font, and Qt needs the application object to exist before that.
      painter.drawText(box, Qt::AlignCenter, QString::number(index));
      break;
  }
  return image;
}

// The start desktop's tile pictures, one subject each, drawn for the size they are shown at:
// 0 any action, 1 documents, 2 contractors, 3 reports, 4 cars, 5 goods, 6 purchases and stores,
// 7 business events, 8 copiers.
QImage DesktopGlyph(int size, int index, QColor colour) {
  QImage image = Blank(size, size);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal s = size;
  // One twenty-fourth of the size, but at least 2: 128 gives about 5.3 and 96 gives 4, while 24
  // would give 1 and is raised to 2.
  const qreal pen = std::max(2.0, s / 24);
  painter.setPen(QPen(colour, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  const QColor light = colour.lighter(185);
  // Both helpers turn shares of the picture, from 0 to 1, into pixels, so one set of numbers
  // serves every size. At size 64, at(0.25, 0.5) is (16, 32).
  auto at = [s](qreal x, qreal y) { return QPointF(x * s, y * s); };
  auto box = [s](qreal x, qreal y, qreal w, qreal h) { return QRectF(x * s, y * s, w * s, h * s); };
  switch (index) {
    case 1: {  // a page with a folded corner and lines of text
      painter.setBrush(light);
      painter.drawPolygon(QPolygonF(
          {at(0.25, 0.12), at(0.62, 0.12), at(0.75, 0.25), at(0.75, 0.88), at(0.25, 0.88)}));
      painter.drawPolyline(QPolygonF({at(0.62, 0.12), at(0.62, 0.25), at(0.75, 0.25)}));
      for (qreal y : {0.42, 0.54, 0.66, 0.78})
        painter.drawLine(at(0.34, y), at(y < 0.7 ? 0.66 : 0.52, y));
      break;
    }
    case 2:  // two people
      painter.setBrush(light);
      // The light figure is drawn first because the dark one overlaps it. A chord from 0 to 180
      // degrees is the upper half of its ellipse and forms the shoulders.
      painter.drawEllipse(box(0.18, 0.2, 0.22, 0.22));
      painter.drawChord(box(0.08, 0.48, 0.42, 0.44), 0, 180 * 16);
      painter.setBrush(colour);
      painter.drawEllipse(box(0.52, 0.16, 0.26, 0.26));
      painter.drawChord(box(0.4, 0.46, 0.5, 0.5), 0, 180 * 16);
      break;
    case 3:  // a bar chart over its axis
      painter.drawPolyline(QPolygonF({at(0.14, 0.14), at(0.14, 0.86), at(0.88, 0.86)}));
      painter.setBrush(colour);
      // All three bars end at 0.8, for instance 0.56 + 0.24 and 0.34 + 0.46, just above the axis
      // at 0.86. A changed top needs its height changed to match.
      painter.drawRect(box(0.24, 0.56, 0.12, 0.24));
      painter.setBrush(light);
      painter.drawRect(box(0.44, 0.34, 0.12, 0.46));
      painter.setBrush(colour);
      painter.drawRect(box(0.64, 0.2, 0.12, 0.6));
      break;
    case 4:  // a car from the side
      painter.setBrush(light);
      painter.drawPolygon(
          QPolygonF({at(0.08, 0.66), at(0.08, 0.5), at(0.26, 0.46), at(0.36, 0.3), at(0.66, 0.3),
                     at(0.78, 0.46), at(0.92, 0.5), at(0.92, 0.66)}));
      painter.drawLine(at(0.5, 0.3), at(0.5, 0.46));
      painter.drawLine(at(0.26, 0.46), at(0.78, 0.46));
      painter.setBrush(colour);
      // The wheels come last so that they cover the lower edge of the body at 0.66.
      painter.drawEllipse(box(0.18, 0.58, 0.18, 0.18));
      painter.drawEllipse(box(0.64, 0.58, 0.18, 0.18));
      break;
    case 5:  // a parcel, tied
      painter.setBrush(light);
      painter.drawPolygon(QPolygonF({at(0.5, 0.14), at(0.86, 0.3), at(0.5, 0.46), at(0.14, 0.3)}));
      painter.setBrush(Qt::NoBrush);
      painter.drawPolygon(QPolygonF({at(0.14, 0.3), at(0.5, 0.46), at(0.5, 0.88), at(0.14, 0.72)}));
      painter.drawPolygon(QPolygonF({at(0.86, 0.3), at(0.5, 0.46), at(0.5, 0.88), at(0.86, 0.72)}));
      // The string joins the middles of two opposite edges of the top face: (0.32, 0.22) lies
      // halfway between (0.14, 0.3) and (0.5, 0.14).
      painter.drawLine(at(0.32, 0.22), at(0.68, 0.38));
      break;
    case 6:  // a shopping cart
      painter.drawPolyline(
          QPolygonF({at(0.08, 0.2), at(0.22, 0.2), at(0.32, 0.64), at(0.8, 0.64)}));
      painter.setBrush(light);
      painter.drawPolygon(QPolygonF({at(0.25, 0.3), at(0.88, 0.3), at(0.8, 0.54), at(0.3, 0.54)}));
      painter.setBrush(colour);
      painter.drawEllipse(box(0.3, 0.72, 0.12, 0.12));
      painter.drawEllipse(box(0.68, 0.72, 0.12, 0.12));
      break;
    case 7: {  // a calendar sheet with a marked day
      painter.setBrush(light);
      painter.drawRect(box(0.14, 0.2, 0.72, 0.66));
      painter.setBrush(colour);
      painter.drawRect(box(0.14, 0.2, 0.72, 0.16));
      painter.drawLine(at(0.32, 0.12), at(0.32, 0.26));
      painter.drawLine(at(0.68, 0.12), at(0.68, 0.26));
      painter.setBrush(Qt::NoBrush);
      for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col) {
          // Days are 0.16 apart across and 0.13 down. The last column and the last row both end at
          // 0.78, inside the sheet's edge at 0.86. The marked day, row 1 and column 2, starts at
          // (0.52, 0.57).
          const QRectF day = box(0.2 + col * 0.16, 0.44 + row * 0.13, 0.1, 0.08);
          if (row == 1 && col == 2)
            painter.fillRect(day, colour);
          else
            painter.drawPoint(day.center());
        }
      break;
    }
    case 8:  // a copier: the machine, its lid and a sheet coming out
      painter.setBrush(light);
      painter.drawRect(box(0.12, 0.36, 0.76, 0.4));
      painter.setBrush(colour);
      painter.drawRect(box(0.12, 0.26, 0.76, 0.1));
      painter.setBrush(Qt::white);
      // Drawn after the body so that it lies on top; it reaches down to 0.86, past the body's
      // lower edge at 0.76.
      painter.drawRect(box(0.3, 0.62, 0.4, 0.24));
      painter.drawLine(at(0.68, 0.46), at(0.8, 0.46));
      break;
    // Also takes every index outside 1 to 8, so an unknown subject still gets a picture.
    default:  // any action: a window with a title bar
      painter.setBrush(light);
      painter.drawRoundedRect(box(0.14, 0.18, 0.72, 0.64), s / 20, s / 20);
      painter.drawLine(at(0.14, 0.34), at(0.86, 0.34));
      painter.setBrush(colour);
      painter.drawEllipse(box(0.2, 0.23, 0.06, 0.06));
      break;
  }
  return image;
}

// The desktop tab's picture: four tiles.
QImage DesktopTabPicture(QColor colour) {
  QImage image = Blank(16, 16);
  QPainter painter(&image);
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 2; ++col) painter.fillRect(2 + col * 7, 2 + row * 7, 5, 5, colour);
  return image;
}

}  // namespace

TFIconsForm& TFIconsForm::Instance() {
  // Built on the first call and kept until the program ends. The constructor draws text for glyph
  // 9, so the first call must come after the application object is made.
  static TFIconsForm icons;
  return icons;
}

TFIconsForm::TFIconsForm() {
  // Stores the picture under its name. A name used twice would replace the earlier picture and
  // free it, leaving pointers already handed out dangling.
  auto add = [this](const QString& name, QImage image) {
    FPictures[name] = std::make_unique<QImage>(std::move(image));
  };
  // The empty state stores the plain button under the bare name; the others append the state to
  // it, as in IButtonPurpleOverFocus.
  for (const QString& state :
       {QString(), QStringLiteral("Over"), QStringLiteral("Down"), QStringLiteral("Focus"),
        QStringLiteral("OverFocus"), QStringLiteral("Disabled")}) {
    add(QStringLiteral("IButtonPurple") + state, Button(130, 35, kPurple, state));
    add(QStringLiteral("IButtonYellow") + state, Button(128, 35, kOrange, state));
  }
  // Added apart from the loop because these two are 135 wide, unlike the 130 and 128 of the other
  // states.
  add(QStringLiteral("IButtonPurpleDownFocus"),
      Button(135, 35, kPurple, QStringLiteral("DownFocus")));
  add(QStringLiteral("IButtonYellowDownFocus"),
      Button(135, 35, kOrange, QStringLiteral("DownFocus")));
  add(QStringLiteral("IChkBoxGrey"), CheckBox(kGrey, Qt::white));
  add(QStringLiteral("IChkBoxPurple"), CheckBox(kPurple, QColor(0xF5, 0xE1, 0xF5)));
  add(QStringLiteral("IChkBoxYellow"), CheckBox(kOrange, QColor(0xFF, 0xE6, 0xB2)));
  add(QStringLiteral("ICheck"), Mark(17, 16, kPurple, true));
  add(QStringLiteral("CloseImage"), Mark(7, 6, Qt::black, false));
  add(QStringLiteral("CloseImageGrey"), Mark(7, 6, kGrey, false));
  add(QStringLiteral("CloseImageOrange"), Mark(7, 6, kOrange, false));
  add(QStringLiteral("ILogo"), Band(154, 94, kPurple.darker(130), kPurple.lighter(140)));
  add(QStringLiteral("IBelt"), Band(258, 94, QColor(0x5A, 0x1B, 0x57), QColor(0x9B, 0x43, 0x97)));
  add(QStringLiteral("ILoader"), Band(600, 300, kPurple, kOrange));
  add(QStringLiteral("IOrvane16"), Logo(16, kPurple));
  add(QStringLiteral("IOrvane24"), Logo(24, kPurple));
  add(QStringLiteral("IKestrel16"), Logo(16, QColor(0x43, 0x4E, 0x54)));
  add(QStringLiteral("IKestrel24"), Logo(24, QColor(0x43, 0x4E, 0x54)));
  add(QStringLiteral("IInfo48"), Badge(48, QColor(0x2B, 0x6C, 0xC4), u'i'));
  add(QStringLiteral("IQuestion48"), Badge(48, QColor(0x2B, 0x6C, 0xC4), u'?'));
  add(QStringLiteral("IError48"), Badge(48, QColor(0xD0, 0x2B, 0x2B), u'x'));
  add(QStringLiteral("IWarning48"), Badge(48, QColor(0xF2, 0xC0, 0x1E), u'!'));
  add(QStringLiteral("ImInfo"), Badge(15, QColor(0x2B, 0x6C, 0xC4), u'i'));
  add(QStringLiteral("IInfoPanel"), Badge(24, QColor(0x2B, 0x6C, 0xC4), u'i'));
  add(QStringLiteral("OK_Img_Button"), Mark(25, 25, QColor(0x2E, 0x8B, 0x2E), true));
  add(QStringLiteral("ESC_Img_Button"), Mark(25, 25, QColor(0xC0, 0x20, 0x20), false));
  add(QStringLiteral("Close_Img_Button"), Mark(25, 25, kPurple, false));
  add(QStringLiteral("Close_Img_Button_Gray"), Mark(25, 25, kGrey, false));
  {
    QImage arrow = Blank(25, 25);
    QPainter painter(&arrow);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kPurple);
    painter.drawPolygon(QPolygonF({QPointF(7, 10), QPointF(18, 10), QPointF(12.5, 16)}));
    // Painting is finished before the image is copied into the map.
    painter.end();
    add(QStringLiteral("Arrow_Down"), arrow);
  }
  add(QStringLiteral("IDesktop"), DesktopTabPicture(kPurple));
  add(QStringLiteral("IEU"), Band(345, 118, QColor(0x00, 0x33, 0x99), QColor(0xFF, 0xCC, 0x00)));
  add(QStringLiteral("IEUBig"),
      Band(1577, 370, QColor(0x00, 0x33, 0x99), QColor(0xFF, 0xCC, 0x00)));
  add(QStringLiteral("IGreenPost"),
      Band(203, 53, QColor(0x1E, 0x7A, 0x3C), QColor(0x8C, 0xD1, 0x5A)));

  // Fills a list with count glyphs starting at first, so an image's place in the list is not its
  // glyph number: image 0 of ImageList16 is glyph 2, the pencil. ImageListSearch16 holds glyphs 0
  // and 1.
  auto list = [this](const QString& name, int width, int height, int count, QColor colour,
                     int first = 0) {
    auto images = std::make_unique<TImageList>();
    images->Width = width;
    images->Height = height;
    for (int i = 0; i < count; ++i) images->Images.append(Glyph(width, height, first + i, colour));
    FLists[name] = std::move(images);
  };
  // The editor buttons: edit, drop down, search (and its second look), select.
  list(QStringLiteral("ImageList16"), 15, 15, 1, kPurple, 2);
  list(QStringLiteral("ImageListList"), 15, 15, 1, kPurple, 7);
  list(QStringLiteral("ImageListSearch16"), 15, 15, 2, kPurple, 0);
  list(QStringLiteral("ImageListSelect"), 15, 15, 1, kPurple, 6);
  // Eleven images show each glyph once, with the numbered box at place 9.
  list(QStringLiteral("ImageList24"), 28, 19, 11, kPurple);
  list(QStringLiteral("ImageList19"), 26, 19, 11, kPurple);
  {
    auto tree = std::make_unique<TImageList>();
    tree->Width = 11;
    tree->Height = 11;
    for (int i = 0; i < 3; ++i) tree->Images.append(TreeGlyph(11, 11, i, QColor(0x49, 0x49, 0x49)));
    FLists[QStringLiteral("ImageListTree11")] = std::move(tree);
  }
  {
    // The print options' own pictures: save as PDF, print, preview, send, printer settings, the
    // list's spare and the configuration.
    auto print = std::make_unique<TImageList>();
    print->Width = print->Height = 24;
    // The page comes from the desktop set, the six after it from the general glyphs. Their order
    // must match the order named above, because images are found by place: print is glyph 5 at
    // place 1, the configuration glyph 10 at place 6.
    print->Images.append(DesktopGlyph(24, 1, kPurple));
    for (int glyph : {5, 0, 6, 8, 7, 10}) print->Images.append(Glyph(24, 24, glyph, kPurple));
    FLists[QStringLiteral("ImageListPrint")] = std::move(print);
  }
  // The twelfth image has index 11, which wraps round and repeats glyph 0.
  list(QStringLiteral("ImageListPreview"), 32, 32, 12, kPurple);
  list(QStringLiteral("ImageListPreviewTwo"), 64, 32, 2, kPurple);
  // Each size is drawn anew instead of being scaled, so the lines stay sharp. The size ends the
  // name, as in ilDesktop96, and the nine images match the subjects 0 to 8.
  for (int size : {64, 96, 128}) {
    auto desktop = std::make_unique<TImageList>();
    desktop->Width = desktop->Height = size;
    for (int i = 0; i < 9; ++i) desktop->Images.append(DesktopGlyph(size, i, kPurple));
    FLists[QStringLiteral("ilDesktop") + QString::number(size)] = std::move(desktop);
  }
}

// Uses find, because indexing the map would add an empty entry for an unknown name. The picture
// stays owned by the set, so callers must not delete it.
const QImage* TFIconsForm::Picture(const QString& name) const {
  const auto found = FPictures.find(name);
  return found == FPictures.end() ? nullptr : found->second.get();
}

// Follows the same rules as Picture: nullptr for an unknown name, and the list remains the set's
// own.
const TImageList* TFIconsForm::ImageList(const QString& name) const {
  const auto found = FLists.find(name);
  return found == FLists.end() ? nullptr : found->second.get();
}

QStringList TFIconsForm::PictureNames() const {
  QStringList names;
  for (const auto& [name, picture] : FPictures) names.append(name);
  return names;
}

QStringList TFIconsForm::ImageListNames() const {
  QStringList names;
  for (const auto& [name, list] : FLists) names.append(name);
  return names;
}

// Shortcut to the shared set; the first use of either function builds all pictures and lists.
const QImage* IconPicture(const QString& name) { return TFIconsForm::Instance().Picture(name); }

const TImageList* IconImageList(const QString& name) {
  return TFIconsForm::Instance().ImageList(name);
}
