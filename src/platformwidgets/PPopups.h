#pragma once
// Windows that open beside a control: a borderless popup window anchored under (or, where the
// screen has no room, above) a control and kept inside the work area, which closes when it
// loses the activation (the drop-downs of select edits open in it); and popup menus opened at a
// screen point, kept inside the work area.

#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QWidget>

#include "platform/PModal.h"
#include "platformwidgets/PControls.h"

class QMenu;

// The property of a menu run through the modal seam that holds its screen point.
inline constexpr char kPopupPointProperty[] = "popupPoint";

// Where a popup of the size goes for an anchor (both in screen coordinates): under the anchor
// at its left edge, above it when there is no room below, shifted left and up to stay inside
// the work area.
QRect AnchoredPopupRect(const QRect& anchor, const QSize& size, const QRect& workArea);
// Where a menu of the size opened at the point goes inside the work area.
QPoint PopupPointInWorkArea(const QPoint& point, const QSize& size, const QRect& workArea);
// The work area of the screen that holds the point.
QRect WorkAreaAt(const QPoint& point);

// Opens the menu at the screen point, inside the work area; does not wait.
void PopupMenuAt(QMenu* menu, const QPoint& screenPoint);
// Runs the menu at the screen point through the modal seam (kind "menu", caption the menu's
// title) and returns once it closed, the chosen item's action having fired; Ok when an item was
// chosen. A test answers it by triggering one of the menu's actions.
TModalResult ExecPopupMenu(QMenu* menu, const QPoint& screenPoint);

class TPPopupWindow : public TPControl<QWidget> {
public:
  explicit TPPopupWindow(TPComponent* owner = nullptr);
  // Shows the window at the control (without a control, nothing); it takes the activation.
  void ShowAnchored(QWidget* anchor);
  // Belongs to the window of the control: a modal window of its own does not block its clicks.
  void FollowWindowOf(QWidget* anchor);
  QWidget* Anchor() const { return FAnchor; }
  TNotifyEvent OnClose;

protected:
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  QPointer<QWidget> FAnchor;
};
