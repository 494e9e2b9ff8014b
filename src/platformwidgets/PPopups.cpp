/*
 * Computes where popups go inside a screen's work area, and opens menus and the anchored popup
 * window there. The placement functions are pure geometry in screen coordinates; the functions
 * that open something feed them WorkAreaAt. A menu run modally carries its point in a property,
 * because the modal seam takes just the object, a kind and a caption. The popup window hides
 * itself when it loses activation, and hiding is what fires OnClose.
 */
#include "platformwidgets/PPopups.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QMenu>

#include "platformwidgets/PEventLoop.h"

QRect AnchoredPopupRect(const QRect& anchor, const QSize& size, const QRect& workArea) {
  QRect placed(QPoint(anchor.left(), anchor.bottom() + 1), size);
  // The popup flips above only when it fits there whole. With an anchor at top 900, height 20, a
  // popup 200 high and a work area from 0 to 1039, it would end at 1119 below, so it moves to top
  // 700.
  if (placed.bottom() > workArea.bottom() && anchor.top() - size.height() >= workArea.top())
    placed.moveTop(anchor.top() - size.height());
  if (placed.right() > workArea.right()) placed.moveRight(workArea.right());
  // Left and top are corrected after right and bottom, so a popup larger than the work area keeps
  // its upper left corner in view.
  if (placed.left() < workArea.left()) placed.moveLeft(workArea.left());
  if (placed.bottom() > workArea.bottom()) placed.moveBottom(workArea.bottom());
  if (placed.top() < workArea.top()) placed.moveTop(workArea.top());
  return placed;
}

QPoint PopupPointInWorkArea(const QPoint& point, const QSize& size, const QRect& workArea) {
  QRect placed(point, size);
  if (placed.right() > workArea.right()) placed.moveRight(workArea.right());
  if (placed.bottom() > workArea.bottom()) placed.moveBottom(workArea.bottom());
  if (placed.left() < workArea.left()) placed.moveLeft(workArea.left());
  if (placed.top() < workArea.top()) placed.moveTop(workArea.top());
  return placed.topLeft();
}

QRect WorkAreaAt(const QPoint& point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(point, QSize(1, 1));
}

void PopupMenuAt(QMenu* menu, const QPoint& screenPoint) {
  if (!menu) return;
  menu->popup(PopupPointInWorkArea(screenPoint, menu->sizeHint(), WorkAreaAt(screenPoint)));
}

TModalResult ExecPopupMenu(QMenu* menu, const QPoint& screenPoint) {
  if (!menu || menu->isEmpty()) return TModalResult::None;
  menu->setProperty(kPopupPointProperty,
                    PopupPointInWorkArea(screenPoint, menu->sizeHint(), WorkAreaAt(screenPoint)));
  return TModal::Execute(menu, QStringLiteral("menu"), menu->title());
}

TPPopupWindow::TPPopupWindow(TPComponent* owner) : TPControl<QWidget>(owner) {
  // A tool window rather than a grabbing popup: the edit under it keeps its keys.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

void TPPopupWindow::ShowAnchored(QWidget* anchor) {
  if (!anchor) return;
  FAnchor = anchor;
  const QRect global(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
  setGeometry(AnchoredPopupRect(global, size(), WorkAreaAt(global.center())));
  FollowWindowOf(anchor);
  show();
  activateWindow();
}

void TPPopupWindow::FollowWindowOf(QWidget* anchor) {
  QWidget* owner = anchor ? anchor->window() : nullptr;
  if (!owner || owner == this) return;
  // winId() forces the native windows into being; until then windowHandle() may be null and there
  // would be nothing to link.
  winId();
  owner->winId();
  if (QWindow* handle = windowHandle()) handle->setTransientParent(owner->windowHandle());
}

void TPPopupWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) hide();
  TPControl<QWidget>::changeEvent(event);
}

void TPPopupWindow::hideEvent(QHideEvent* event) {
  TPControl<QWidget>::hideEvent(event);
  if (OnClose) GuardEventHandler([this] { OnClose(this); });
}
