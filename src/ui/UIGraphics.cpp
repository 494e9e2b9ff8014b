/*
 * Cuts slices out of the editor frame's vertical gradient and captures the screen or the focused
 * window. The JPEG function builds on the capture function and passes its null picture on as an
 * empty array.
 */
#include "ui/UIGraphics.h"

#include <QtCore/QBuffer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>

#include "drawing/Graphics.h"
#include "ui/UITheme.h"

QImage MakeGradientPatternBitmap(int gradientHeight, int sliceHeight, int width, bool readOnly,
                                 int sliceTop) {
  TUIThemeAbs* theme = TUIThemeFactory::GetTheme();
  // Sizes below 1 are raised to 1, because a QImage with a zero side is a null image that cannot
  // be painted.
  QImage full(std::max(1, width), std::max(1, gradientHeight), QImage::Format_RGB32);
  full.fill(Qt::white);
  {
    QPainter painter(&full);
    DrawVerticalGradient(
        painter, 0, 0, width, gradientHeight,
        readOnly ? theme->GetReadOnlyEditGradientTop() : theme->GetEditGradientTop(),
        readOnly ? theme->GetReadOnlyEditGradientBottom() : theme->GetEditGradientBottom());
  }
  QImage slice(std::max(1, width), std::max(1, sliceHeight), QImage::Format_RGB32);
  slice.fill(Qt::white);
  QPainter painter(&slice);
  // Drawing the full gradient shifted up cuts the slice: sliceTop 4 and sliceHeight 16 show
  // gradient rows 4 to 19. Rows past the gradient's end stay white.
  painter.drawImage(0, -sliceTop, full);
  return slice;
}

QImage CaptureScreenBitmap(bool foregroundWindowOnly) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return QImage();
  if (foregroundWindowOnly) {
    // With no focused window of this program the answer is a null picture too.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window) return QImage();
    return screen->grabWindow(window->winId()).toImage();
  }
  return screen->grabWindow(0).toImage();
}

QByteArray CaptureScreenAsJpeg() {
  const QImage screen = CaptureScreenBitmap(false);
  if (screen.isNull()) return QByteArray();
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  screen.save(&buffer, "JPEG", 80);
  return jpeg;
}
