#include "StartUp.h"

#include <QtGui/QWindow>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/GridData.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/SharedValues.h"
#include "datamodel/ViewerActions.h"
#include "drawing/Fonts.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ParserTextVariable.h"
#include "filters/RowSelection.h"
#include "filters/SelectionScripts.h"
#include "filters/SystemFilter.h"
#include "forms/CommandForms.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/Actions.h"
#include "options/LookupWindows.h"
#include "options/OptionManagerList.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PModalWindows.h"
#include "serverlink/Links.h"
#include "shell/BrowseManager.h"
#include "shell/ExceptionHandler.h"
#include "shell/FormDialogs.h"
#include "shell/LinkQuestions.h"
#include "shell/MainWindow.h"
#include "shell/PopupMenus.h"
#include "ui/UITheme.h"
#include "ui/UiServices.h"
#include "views/ViewValueParts.h"

namespace {

// The grid cell's text margin of the current theme, which the ui library knows and the data
// model asks for.
class TThemeCellMetrics : public ICellMetrics {
public:
  int CellTextMargin() override { return TUIThemeFactory::GetTheme()->GetCellTextMargin(); }
};

// Actions run through the option library's registry; the main window rebuilds its menu.
class TProgramActionRunner : public TActionRunner {
public:
  void RebuildMainMenu() override { FMainWindow.RebuildMainMenu(); }

private:
  TShellActionRunner FMainWindow;
};

// Every answer a lower library asks of a higher one, made and installed here once for the run
// and taken back before they go.
class TProgramServices {
public:
  TProgramServices() {
    RegisterTableDomainClasses(FDomains);
    InstallService<IMessageDialogs>(&FMessageDialogs);
    InstallService<IStateWidgets>(&FStateWidgets);
    InstallService<IMainLinkState>(&FMainLinkState);
    InstallService<IServerData>(&FDataBaseAnswers);
    InstallService<IOptionCatalog>(&FDataBaseAnswers);
    InstallService<ILinkUserInterface>(&FLinkUserInterface);
    InstallService<ICellMetrics>(&FCellMetrics);
    InstallService<IDomainRegistries>(&FDomains);
    InstallService<IValueParts>(&FValueParts);
    // Made before the first table is read: printed sums and the fields no row describes.
    SetSharedZeroAmount(PMake<TCurrencyData>());
    SetDefaultFieldDomain(PMake<TDefaultDomain>());
    InstallService<IConditionScripts>(&FScriptCache);
    InstallService<IScriptLabels>(&FScriptLabels);
    InstallService<IViewerActionsFactory>(&FViewerActions);
    InstallService<ITableGridData>(&FTableGridData);
    InstallService<ITextVariables>(&FTextVariables);
    InstallService<IModelParts>(&FModelParts);
    InstallService<IEditComponents>(&FEditComponents);
    InstallService<ISelectionScripts>(&FSelectionScripts);
    InstallService<ILayoutComponents>(&FLayoutComponents);
    InstallService<IActionRunner>(&FActionRunner);
    InstallService<IRowWindows>(&FRowWindows);
    InstallService<ICommandForms>(&FCommandForms);
    InstallService<IValueManagers>(&FValueManagers);
    InstallService<ILookupActions>(&FLookupActions);
    InstallService<IChooseWindows>(&FChooseWindows);
  }
  ~TProgramServices() {
    InstallService<IChooseWindows>(nullptr);
    InstallService<ILookupActions>(nullptr);
    InstallService<IValueManagers>(nullptr);
    InstallService<ICommandForms>(nullptr);
    InstallService<IRowWindows>(nullptr);
    InstallService<IActionRunner>(nullptr);
    InstallService<ISelectionScripts>(nullptr);
    InstallService<ILayoutComponents>(nullptr);
    InstallService<IEditComponents>(nullptr);
    InstallService<IModelParts>(nullptr);
    InstallService<ITextVariables>(nullptr);
    InstallService<ITableGridData>(nullptr);
    InstallService<IViewerActionsFactory>(nullptr);
    InstallService<IScriptLabels>(nullptr);
    InstallService<IConditionScripts>(nullptr);
    InstallService<IValueParts>(nullptr);
    InstallService<IDomainRegistries>(nullptr);
    InstallService<ICellMetrics>(nullptr);
    InstallService<ILinkUserInterface>(nullptr);
    InstallService<IOptionCatalog>(nullptr);
    InstallService<IServerData>(nullptr);
    InstallService<IMainLinkState>(nullptr);
    InstallService<IStateWidgets>(nullptr);
    InstallService<IMessageDialogs>(nullptr);
  }
  TProgramServices(const TProgramServices&) = delete;
  TProgramServices& operator=(const TProgramServices&) = delete;

private:
  TShellMessageDialogs FMessageDialogs;
  TUiStateWidgets FStateWidgets;
  TMainLinkState FMainLinkState;
  TDataBaseLinkAnswers FDataBaseAnswers;
  TShellLinkUserInterface FLinkUserInterface;
  TThemeCellMetrics FCellMetrics;
  TEditComponentFactory FEditComponents;
  TDomainRegistries FDomains;
  TViewValueParts FValueParts;
  TScriptCache FScriptCache;
  TScriptLabels FScriptLabels;
  TViewerActionsFactory FViewerActions;
  TSystemFilterGridData FTableGridData;
  TTextVariables FTextVariables;
  TFilterModelParts FModelParts;
  TEditSelectionScripts FSelectionScripts;
  TOptionLayoutComponents FLayoutComponents;
  TProgramActionRunner FActionRunner;
  TOptionRowWindows FRowWindows;
  TCommandForms FCommandForms;
  TOptionValueManagers FValueManagers;
  TBrowseLookupActions FLookupActions;
  TBrowseChooseWindows FChooseWindows;
};

}  // namespace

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
  TInstalledExceptionHandler exceptionHandler;
  MapFontFamilies();
  TDialogExecutor::Install();
  TDialogExecutor::SetModalBeginHook([] { TScreenUtil::Instance().OnModalBegin(); });
  TrackActiveForms(application);
  TProgramServices services;
  StartUiServices();
  RegisterFieldComponents();
  if (HasParamContaining(QStringLiteral("-showpar")))
    ShowInfo(QStringLiteral("Przekazano parametry: ") + GetCommandLineText());
  if (HasParamContaining(QStringLiteral("-log"))) TGlobalLogger::Enable();
  // The session goes after the main window: its link logs out as it goes.
  TViewerSession session;
  if (!session.PrepareAndLogin()) return 0;
  std::unique_ptr<TMainFormMDI> mainWindow;
  try {
    mainWindow = PMake<TMainFormMDI>();
  } catch (...) {
    HandleApplicationException(std::current_exception());
    return 0;
  }
  // A link that ended the program while the window was built leaves no loop to quit.
  if (TViewerSession::IsTerminated()) return 0;
  mainWindow->ShowMainWindow();
  QObject::connect(mainWindow.get(), &QDialog::finished, &application, &QCoreApplication::quit);
  return application.exec();
}
