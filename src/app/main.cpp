#include <QtCore/QDate>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>

#include "app/ProgramServices.h"
#include "app/StartUp.h"
#include "drawing/Fonts.h"
#include "forms/FieldComponents.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PModalWindows.h"
#include "shell/BrowseManager.h"
#include "shell/ExceptionHandler.h"
#include "shell/MainWindow.h"
#include "shell/PopupMenus.h"
#include "ui/UiServices.h"
#include "views/CalendarGrid.h"

// The active form as the screen tracker sees it: the window of the focus.
static void TrackActiveForms(TPApplication& application) {
  TScreenUtil& screen = TScreenUtil::Instance();
  screen.IsPopupForm = [](QWidget* form) { return dynamic_cast<TPopupFormDst*>(form) != nullptr; };
  screen.OnPopupLeft = [](QWidget* form) {
    if (auto* popup = dynamic_cast<TPopupFormDst*>(form)) popup->CloseMenuChain();
  };
  QObject::connect(&application, &QGuiApplication::focusWindowChanged, &application,
                   [](QWindow* window) {
                     QWidget* form = nullptr;
                     for (QWidget* top : QApplication::topLevelWidgets())
                       if (window && top->windowHandle() == window) form = top;
                     TScreenUtil::Instance().OnActiveFormChange(form);
                   });
}

namespace {

// The application's exception handler for the run, taken back before it goes.
class TInstalledExceptionHandler {
public:
  TInstalledExceptionHandler() { SetApplicationExceptionHandler(&FHandler); }
  ~TInstalledExceptionHandler() { SetApplicationExceptionHandler(nullptr); }
  TInstalledExceptionHandler(const TInstalledExceptionHandler&) = delete;
  TInstalledExceptionHandler& operator=(const TInstalledExceptionHandler&) = delete;

private:
  TApplicationExceptionHandler FHandler;
};

}  // namespace

int main(int argc, char* argv[]) {
  TPApplication application(argc, argv);
  UsePolishFormats();
  TInstalledExceptionHandler exceptionHandler;
  MapFontFamilies();
  TDialogExecutor::Install();
  TDialogExecutor::SetModalBeginHook([] {
    CloseSplash();
    TScreenUtil::Instance().OnModalBegin();
  });
  TrackActiveForms(application);
  TProgramServices services;
  StartUiServices();
  RegisterFieldComponents();
  if (HasParamContaining(QStringLiteral("-showpar")))
    ShowInfo(QStringLiteral("Przekazano parametry: ") + GetCommandLineText());
  if (!HasParamContaining(QStringLiteral("-update"))) ShowSplash();
  if (HasParamContaining(QStringLiteral("-log"))) TGlobalLogger::Enable();
  // The GUI tests pin the calendar's today (yyyy-mm-dd) so that its period does not follow the
  // clock.
  const QDate today = QDate::fromString(qEnvironmentVariable("VIEWER_TODAY"), Qt::ISODate);
  if (today.isValid()) TSchedulerDst::SetToday(QDate(1899, 12, 30).daysTo(today) + 0.5);
  // The session goes after the main window: its link logs out as it goes.
  TViewerSession session;
  return session.Run();
}
