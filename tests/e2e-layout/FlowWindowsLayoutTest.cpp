// The worker's month of the worker-type company, sized as on the screens of 1600 x 1000, 1024 x
// 768 and 800 x 600 the program is used on, passes the layout check with its edits' texts: the
// month and the worker's name read whole on the title bar, nothing overlaps and nothing is cut. The
// run under xcb measures with the fonts of a real X server.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>

#include "ProgramServicesEndToEnd.h"
#include "forms/FlowWindows.h"
#include "forms/SelectEdits.h"
#include "foundation/libDate.h"
#include "options/LookupWindows.h"
#include "support/LayoutCheck.h"
#include "ui/DateEdits.h"

namespace {

constexpr qint64 DemoUser = (qint64(2000) << 32) + 2;

class FlowWindowsLayout : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<ILookupActions>(&lookups);
    standIns.Install<IChooseWindows>(&chooseWindows);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser, QStringLiteral("1010913"));
  }

  TBrowseLookupActions lookups;
  TBrowseChooseWindows chooseWindows;
};

// The layout check over September's, October's (the widest) and December's texts.
template <class Window>
void ExpectWholeOverMonths(Window* window, QSize screen) {
  for (int month : {202409, 202410, 202412}) {
    window->MonthEdit()->SetValue(month);
    QCoreApplication::processEvents();
    TLayoutCheckOptions options;
    options.Screen = screen;
    const QStringList faults = CheckLayout(window, options);
    EXPECT_TRUE(faults.isEmpty()) << month << "\n" << faults.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace

TEST_F(FlowWindowsLayout, TheWorkersMonthShowsItsWorkerWholeOnEveryScreen) {
  const struct {
    QSize screen;
    QSize content;  // as the window sizes itself on that screen
  } screens[] = {{{1600, 1000}, {930, 1000 - 250}},
                 {{1024, 768}, {1024 - 200, 768 - 250}},
                 {{800, 600}, {800 - 200, 600 - 250}}};
  for (const auto& size : screens) {
    SCOPED_TRACE(size.screen.width());
    auto window = TMonthWorkerEdit::CreateForMonth(nullptr, false, 4, SafeEncodeDate(2024, 3, 5));
    window->SetContentSize(size.content.width(), size.content.height());
    window->move(0, 0);
    window->show();
    QCoreApplication::processEvents();
    // The first worker of the list, whose name is the longest of the plan: Anna Kowalczyk.
    ASSERT_NE(window->WorkerLookup(), nullptr);
    EXPECT_EQ(window->WorkerLookup()->Edit()->text(), QStringLiteral("Anna Kowalczyk"));
    ExpectWholeOverMonths(window.get(), size.screen);
  }
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(FlowWindowsLayout, TheAttendanceMonthShowsItsMonthWhole) {
  const struct {
    QSize screen;
    QSize content;  // as the window sizes itself on that screen
  } screens[] = {{{1600, 1000}, {1415, 1000 - 250}}};
  for (const auto& size : screens) {
    SCOPED_TRACE(size.screen.width());
    auto window = TMonthSymbolsEdit::CreateForMonth(nullptr, false, SafeEncodeDate(2024, 3, 5));
    window->SetContentSize(size.content.width(), size.content.height());
    window->move(0, 0);
    window->show();
    QCoreApplication::processEvents();
    ExpectWholeOverMonths(window.get(), size.screen);
  }
  EXPECT_TRUE(dialogs.AllAnswered());
}
