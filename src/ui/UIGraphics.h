#pragma once
// Graphics helpers of the program's own look: the slices of the editor frame gradient that
// editor backgrounds and button pictures continue, and screen captures for support reports.

#include <QtCore/QByteArray>
#include <QtGui/QImage>

// A width × sliceHeight cut, from sliceTop down, of a vertical gradient gradientHeight high in
// the editor frame's colours (the read-only ones when asked).
QImage MakeGradientPatternBitmap(int gradientHeight, int sliceHeight, int width, bool readOnly,
                                 int sliceTop);
// The focused window only, or the whole screen; a null picture where there is no screen.
QImage CaptureScreenBitmap(bool foregroundWindowOnly);
// The whole screen as a JPEG of quality 80; empty where there is no screen.
QByteArray CaptureScreenAsJpeg();
