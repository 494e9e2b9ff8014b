#pragma once
// Mouse events as the program's controls speak of them: a button, the shift set of PKeys.h
// widened by the buttons and the double-click flag, and client coordinates. The toolkit
// reports a double click as press, release, double-click, release; the original window
// library as down, up, down with the double-click flag, up. TMouseAdapter gives the second.

#include <QtCore/QPoint>
#include <functional>

#include "platformwidgets/PKeys.h"

class QMouseEvent;
class QWidget;

enum TMouseShiftBit : int { ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// The shift set of a mouse event: keys, the buttons held (the one pressed included) and, for
// a down, the double-click flag.
TShiftState MouseShiftState(const QMouseEvent& event, bool doubleClick = false);
TMouseButton MouseButtonOf(Qt::MouseButton button);

struct TMouseHandlers {
  std::function<void(TMouseButton, TShiftState, int x, int y)> OnMouseDown;
  std::function<void(TShiftState, int x, int y)> OnMouseMove;
  std::function<void(TMouseButton, TShiftState, int x, int y)> OnMouseUp;
};

// Turns the toolkit's mouse events of a widget into the original order; call it from the
// widget's mouse handlers. The handlers' exceptions go to the application's handler.
class TMouseAdapter {
public:
  explicit TMouseAdapter(TMouseHandlers handlers) : FHandlers(std::move(handlers)) {}
  void Press(const QMouseEvent& event);
  void DoubleClick(const QMouseEvent& event);
  void Move(const QMouseEvent& event);
  void Release(const QMouseEvent& event);

private:
  TMouseHandlers FHandlers;
};
