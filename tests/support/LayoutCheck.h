#pragma once
// Looks at a window as its user would: the window fits the screen, every visible control lies
// inside its parent, no two visible controls overlap, no visible label or caption is cut, and
// every visible button lies inside the window. Each fault is one line naming the control by
// its path from the window down.
//
//   const QStringList faults = CheckLayout(window);
//   EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
//
// What scrolls is not cut: the content of a scroll box may be larger than its view, and the
// toolkit's own parts of a control (a memo's view and scroll bars, a list's items) are the
// toolkit's business and are not walked.

#include <QtCore/QSize>
#include <QtCore/QStringList>

class QWidget;

struct TLayoutCheckOptions {
  // The screen the window has to fit; left empty, the screen the test runs on (on an X server) or
  // the 1600 x 1000 the offscreen runs stand for.
  QSize Screen;
  // Edits whose text does not fit are reported too (a value shown cut); off for windows that
  // hold free texts longer than their fields on purpose.
  bool EditTexts = true;
};

QStringList CheckLayout(QWidget* window, const TLayoutCheckOptions& options = {});
// The path of a control for messages: each level's class, its object name or text.
QString LayoutPath(const QWidget* control);
// The least width that shows the control's text or caption whole; -1 for a control without
// one.
int NeededTextWidth(const QWidget* control);
