/*
 * Translates Qt mouse events into handler calls that carry a button, a shift set and client
 * coordinates. Press and DoubleClick both end in OnMouseDown, and the second adds ssDouble, so a
 * double click arrives as down, up, down, up. An event whose handler is unset is dropped; a set
 * handler runs inside GuardEventHandler.
 */
#include "platformwidgets/PMouse.h"

#include <QtGui/QMouseEvent>

#include "platformwidgets/PEventLoop.h"

TShiftState MouseShiftState(const QMouseEvent& event, bool doubleClick) {
  TShiftState shift = ShiftStateOf(event.modifiers());
  // On a release Qt's buttons() no longer holds the released button, so button() is or-ed in here
  // and Release takes it out again. A left press with Ctrl held gives 4 | 8 = 12, and as a double
  // click 12 | 64 = 76.
  const Qt::MouseButtons buttons = event.buttons() | event.button();
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  if (doubleClick) shift |= ssDouble;
  return shift;
}

TMouseButton MouseButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    // No button and the extra side buttons land here too and count as left.
    default:
      return TMouseButton::mbLeft;
  }
}

namespace {

QPoint At(const QMouseEvent& event) { return event.position().toPoint(); }

}  // namespace

void TMouseAdapter::Press(const QMouseEvent& event) {
  if (!FHandlers.OnMouseDown) return;
  GuardEventHandler([&] {
    FHandlers.OnMouseDown(MouseButtonOf(event.button()), MouseShiftState(event), At(event).x(),
                          At(event).y());
  });
}

void TMouseAdapter::DoubleClick(const QMouseEvent& event) {
  if (!FHandlers.OnMouseDown) return;
  GuardEventHandler([&] {
    FHandlers.OnMouseDown(MouseButtonOf(event.button()), MouseShiftState(event, true),
                          At(event).x(), At(event).y());
  });
}

void TMouseAdapter::Move(const QMouseEvent& event) {
  if (!FHandlers.OnMouseMove) return;
  GuardEventHandler(
      [&] { FHandlers.OnMouseMove(MouseShiftState(event), At(event).x(), At(event).y()); });
}

void TMouseAdapter::Release(const QMouseEvent& event) {
  if (!FHandlers.OnMouseUp) return;
  GuardEventHandler([&] {
    // The released button is no longer held.
    TShiftState shift = MouseShiftState(event);
    if (event.button() == Qt::LeftButton) shift &= ~ssLeft;
    if (event.button() == Qt::RightButton) shift &= ~ssRight;
    if (event.button() == Qt::MiddleButton) shift &= ~ssMiddle;
    FHandlers.OnMouseUp(MouseButtonOf(event.button()), shift, At(event).x(), At(event).y());
  });
}
