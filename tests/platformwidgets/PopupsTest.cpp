/*
 * Checks where popups and menus land within the screen's work area and that a popup window closes
 * once it loses the activation. The placement rules are tested as plain calculations on
 * rectangles; only the last test shows real windows.
 */
#include <gtest/gtest.h>

#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "platformwidgets/PPopups.h"

namespace {

// Below is tried first, then above, then the screen's edge: 622 + 200 passes 700, so the popup
// goes to 600 - 200 = 400, while one 690 high fits neither way and ends at 700 - 690 = 10.
TEST(Popups, AnAnchoredPopupStaysInsideTheWorkArea) {
  const QRect work(0, 0, 1000, 700);
  const struct {
    const char* name;
    QRect anchor;
    QSize size;
    QRect placed;
  } cases[] = {
      {"under the control", {100, 100, 200, 22}, {300, 200}, {100, 122, 300, 200}},
      {"above when no room below", {100, 600, 200, 22}, {300, 200}, {100, 400, 300, 200}},
      {"shifted left at the right edge", {900, 100, 80, 22}, {300, 200}, {700, 122, 300, 200}},
      {"no room either way: kept on screen", {100, 150, 200, 22}, {300, 690}, {100, 10, 300, 690}},
      {"right at the left edge", {-50, 100, 80, 22}, {100, 50}, {0, 122, 100, 50}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AnchoredPopupRect(c.anchor, c.size, work), c.placed) << c.name;
}

// A menu is pushed back just far enough: x 950 becomes 1000 - 150 = 850, and y 5 drops to 30,
// below the panel.
TEST(Popups, AMenuOpensInsideTheWorkArea) {
  const QRect work(0, 30, 1000, 670);  // a panel at the top of the screen
  const struct {
    QPoint point;
    QSize size;
    QPoint placed;
  } cases[] = {
      {{10, 100}, {150, 200}, {10, 100}},
      {{950, 650}, {150, 200}, {850, 500}},
      {{10, 5}, {150, 200}, {10, 30}},
  };
  for (const auto& c : cases) EXPECT_EQ(PopupPointInWorkArea(c.point, c.size, work), c.placed);
}

TEST(Popups, APopupWindowClosesWhenItLosesTheActivation) {
  QWidget window;
  window.resize(300, 200);
  auto* edit = new QLineEdit(&window);
  window.show();
  QApplication::setActiveWindow(&window);
  TPPopupWindow popup;
  popup.resize(120, 80);
  int closed = 0;
  popup.OnClose = [&](TPObject*) { ++closed; };
  popup.ShowAnchored(edit);
  EXPECT_TRUE(popup.isVisible());
  EXPECT_TRUE(popup.windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(popup.pos(), edit->mapToGlobal(QPoint(0, edit->height())));
  // The popup must hold the activation before it can lose it.
  QApplication::setActiveWindow(&popup);
  QApplication::setActiveWindow(&window);
  EXPECT_FALSE(popup.isVisible());
  EXPECT_EQ(closed, 1);
}

}  // namespace
