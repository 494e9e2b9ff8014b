/*
 * Holds the program's implementations of the service interfaces and keeps them reachable for as
 * long as one TProgramServices lives. The parts are members of TProgramServicesParts: its
 * constructor hands their addresses to InstallService, and its destructor sets those entries back
 * to nil before the members are freed. Code elsewhere finds a part by its interface, so a lower
 * library can use a higher one without including it. The small classes at the top adapt library
 * parts to the program: cell margins, action classes, and an action runner that explains a missing
 * right.
 */
#include "app/ProgramServices.h"

#include "app/BrowseWindows.h"
#include "app/FilterDictionaryLists.h"
#include "app/FilterResolvers.h"
#include "app/FlowPrograms.h"
#include "app/PredefinedPrograms.h"
#include "app/RowMenus.h"
#include "app/SupportMailClient.h"
#include "app/TextVariableWindows.h"
#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/Registrations.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "datamodel/ViewerActions.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "filters/SelectionScripts.h"
#include "filters/SystemFilter.h"
#include "filterwindows/ColumnFilterEdits.h"
#include "filterwindows/DateTimeFilterPanel.h"
#include "filterwindows/FilterForms.h"
#include "forms/CommandForms.h"
#include "forms/EditComponentFactory.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/Actions.h"
#include "options/CalendarComponents.h"
#include "options/LookupWindows.h"
#include "options/OptionManagerList.h"
#include "options/OptionPanels.h"
#include "options/PrintTables.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"
#include "print/PrintObjectClasses.h"
#include "printwindows/PrintCanvas.h"
#include "printwindows/ReportConfigurator.h"
#include "printwindows/ReportMailer.h"
#include "printwindows/ReportWindows.h"
#include "serverlink/Links.h"
#include "shell/FormDialogs.h"
#include "shell/LinkQuestions.h"
#include "shell/MainWindow.h"
#include "shell/SqlExplorerQuery.h"
#include "shell/StartDesktop.h"
#include "ui/UITheme.h"
#include "ui/UiServices.h"
#include "views/ViewValueParts.h"

namespace {

// Whether the action's type makes an action object, as the runner makes it.
bool HasActionClass(TSysActionDst* action) {
  // The registry is filled afresh on each call and dropped at the end, so the answer follows the
  // classes registered at that moment.
  TRTTIComponentList registry;
  RegisterActionClasses(&registry);
  // A trial object made without an owner; the unique_ptr frees it once the cast has told whether
  // the class is an action.
  std::unique_ptr<TPObject> made(registry.CreateByName(action->GetActionTypeKey(), nullptr));
  return dynamic_cast<TActionPerformAbs*>(made.get()) != nullptr;
}

// The grid cell's text margin of the current theme, which the ui library knows and the data
// model asks for.
class TThemeCellMetrics : public ICellMetrics {
public:
  // Asked of the theme on each call and not kept here, so the answer follows a change of theme.
  int CellTextMargin() override { return TUIThemeFactory::GetTheme()->GetCellTextMargin(); }
};

// Actions run through the option library's registry; the main window rebuilds its menu.
class TProgramActionRunner : public TActionRunner {
public:
  // Stops the run when three things hold together: the action's type has no class, rights are
  // installed, and they refuse the action. In other cases, a nil action included, the call goes on
  // to the base runner.
  void ExecuteAction(TSysActionDst* action, TPObject* optionManager, bool refresh) override {
    // A type without a class yet makes no action object, so no right is checked on the run; the
    // menu greys an action the user may not run, and its click must say why, not do nothing.
    if (action && !HasActionClass(action))
      if (TAccessRight* rights = TAccessRight::Installed();
          rights && !rights->CanRunAction(action)) {
        ShowInfo(QStringLiteral("Brak dostępu poprzez ograniczone prawo do wybranej akcji. \r\n"
                                "Nazwa akcji: ") +
                 action->GetName() + QStringLiteral(", id:") + QString::number(action->GetRowId()));
        return;
      }
    TActionRunner::ExecuteAction(action, optionManager, refresh);
  }
  // The base runner executes actions, but the menu belongs to the shell, so this one call goes to
  // the shell's runner.
  void RebuildMainMenu() override { FMainWindow.RebuildMainMenu(); }

private:
  TShellActionRunner FMainWindow;
};

// The option library's action classes, the print action and the shell's stored queries.
class TProgramActionClasses : public TPrintActionClasses {
public:
  TComponentClass FindActionClass(const QString& className) override {
    // These names are tested before the base class is asked, so they win over a class of the same
    // name there.
    if (className == QLatin1String("TExternalQueryAction"))
      return TComponentClass::Of<TRegisteredQueryAction>(className);
    if (className == QLatin1String("TEditSheetAction"))
      return TComponentClass::Of<TEditSheetAction>(className);
    return TPrintActionClasses::FindActionClass(className);
  }

private:
  // Gives the stored query a constructor from a QObject owner, as TEditSheetAction has; an owner
  // that is not a TPComponent becomes nil in the cast.
  class TRegisteredQueryAction : public TExternalQueryAction {
  public:
    explicit TRegisteredQueryAction(QObject* owner)
        : TExternalQueryAction(dynamic_cast<TPComponent*>(owner)) {}
  };
};

}  // namespace

// Owns the parts and ties their lifetime to their installation. InstallService gets plain
// addresses, so a part must be a member here and not a temporary. A new service needs three edits:
// the member, its install in the constructor and its removal in the destructor.
class TProgramServicesParts {
public:
  TProgramServicesParts() {
    // Runs before FDomains is installed, so whoever asks for the registries finds the table
    // domains already in them.
    RegisterTableDomainClasses(FDomains);
    InstallService<IMessageDialogs>(&FMessageDialogs);
    InstallService<IStateWidgets>(&FStateWidgets);
    InstallService<IMainLinkState>(&FMainLinkState);
    // One object answers for both IServerData and IOptionCatalog, so two entries hold the same
    // address and both must be cleared.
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
    InstallService<ITextVariableWindows>(&FTextVariableWindows);
    InstallService<IModelParts>(&FModelParts);
    InstallService<IEditComponents>(&FEditComponents);
    InstallService<ISelectionScripts>(&FSelectionScripts);
    InstallService<ILayoutComponents>(&FLayoutComponents);
    InstallService<IActionClasses>(&FActionClasses);
    InstallService<IPrintObjectClasses>(&FPrintObjectClasses);
    InstallService<IReportWindows>(&FReportWindows);
    InstallService<IReportMailer>(&FReportMailer);
    InstallService<IReportConfigurator>(&FReportConfigurator);
    InstallService<IPrinter>(&FPrinterDevice);
    InstallService<IPrintTableSource>(&FPrintTables);
    InstallService<IActionRunner>(&FActionRunner);
    InstallService<IRowWindows>(&FRowWindows);
    InstallService<ICommandForms>(&FCommandForms);
    InstallService<IValueManagers>(&FValueManagers);
    InstallService<IDataModelFilters>(&FModelFilters);
    InstallService<IModelFilterFactory>(&FConditionFilters);
    InstallService<IFilterResolvers>(&FFilterResolvers);
    InstallService<IFilterForms>(&FFilterForms);
    InstallService<IDateRangePanels>(&FDateRangePanels);
    InstallService<ILookupActions>(&FLookupActions);
    InstallService<IFilterDictionaryLists>(&FDictionaryLists);
    InstallService<IChooseWindows>(&FChooseWindows);
    // One FBrowseWindows stands behind both browse interfaces, so they share its state;
    // OpenGroupBrowse reaches it through IBrowseHost.
    InstallService<IBrowseHost>(&FBrowseWindows);
    InstallService<IBrowseWindows>(&FBrowseWindows);
    InstallService<IRowActionMenus>(&FRowMenus);
    InstallService<IPredefinedPrograms>(&FPredefinedPrograms);
    InstallService<IDeferredPanels>(&FDeferredPanels);
    InstallService<ISupportMail>(&FSupportMail);
    // The drop sources are switched by a flag instead of an address, so the destructor passes
    // false where the other entries get nil.
    InstallCalendarDropSources(true);
    InstallService<IStartDesktop>(&FDesktop);
    InstallService<ICalendarFlowEdit>(&FCalendarFlowEdit);
  }
  // The body of a destructor runs before the members are freed, so no installed address outlives
  // its part. Removal starts from the services installed last and works back to the message
  // dialogs, which stay available longest.
  ~TProgramServicesParts() {
    InstallService<ICalendarFlowEdit>(nullptr);
    InstallService<IStartDesktop>(nullptr);
    InstallCalendarDropSources(false);
    InstallService<ISupportMail>(nullptr);
    InstallService<IDeferredPanels>(nullptr);
    InstallService<IPredefinedPrograms>(nullptr);
    InstallService<IRowActionMenus>(nullptr);
    InstallService<IBrowseWindows>(nullptr);
    InstallService<IBrowseHost>(nullptr);
    InstallService<IChooseWindows>(nullptr);
    InstallService<IFilterDictionaryLists>(nullptr);
    InstallService<ILookupActions>(nullptr);
    InstallService<IDateRangePanels>(nullptr);
    InstallService<IFilterForms>(nullptr);
    InstallService<IFilterResolvers>(nullptr);
    InstallService<IModelFilterFactory>(nullptr);
    InstallService<IDataModelFilters>(nullptr);
    InstallService<IValueManagers>(nullptr);
    InstallService<ICommandForms>(nullptr);
    InstallService<IRowWindows>(nullptr);
    InstallService<IActionRunner>(nullptr);
    InstallService<IPrintTableSource>(nullptr);
    InstallService<IPrinter>(nullptr);
    InstallService<IReportConfigurator>(nullptr);
    InstallService<IReportMailer>(nullptr);
    InstallService<IReportWindows>(nullptr);
    InstallService<IPrintObjectClasses>(nullptr);
    InstallService<IActionClasses>(nullptr);
    InstallService<ISelectionScripts>(nullptr);
    InstallService<ILayoutComponents>(nullptr);
    InstallService<IEditComponents>(nullptr);
    InstallService<IModelParts>(nullptr);
    InstallService<ITextVariableWindows>(nullptr);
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
  // A copy would install nothing, yet its destructor would clear the entries of the first object,
  // so copying is barred.
  TProgramServicesParts(const TProgramServicesParts&) = delete;
  TProgramServicesParts& operator=(const TProgramServicesParts&) = delete;

  // The members are made before the constructor's body runs, so each part exists by the time its
  // address is installed.
  TShellMessageDialogs FMessageDialogs;
  TUiStateWidgets FStateWidgets;
  TMainLinkState FMainLinkState;
  TDataBaseLinkAnswers FDataBaseAnswers;
  TShellLinkUserInterface FLinkUserInterface;
  TThemeCellMetrics FCellMetrics;
  TEditComponentFactory FEditComponents;
  TDomainRegistries FDomains;
  TFilterValueParts FValueParts;
  TScriptCache FScriptCache;
  TScriptLabels FScriptLabels;
  TViewerActionsFactory FViewerActions;
  TSystemFilterGridData FTableGridData;
  TTextVariables FTextVariables;
  TOptionTextVariableWindows FTextVariableWindows;
  TColumnFilterModelParts FModelParts;
  TEditSelectionScripts FSelectionScripts;
  TOptionLayoutComponents FLayoutComponents;
  TProgramActionClasses FActionClasses;
  TCalendarFlowEdit FCalendarFlowEdit;
  TReportWindows FReportWindows;
  TReportMailer FReportMailer;
  TReportConfigurator FReportConfigurator;
  QPrinter FPrinter;
  // Holds the address of FPrinter and so must stay declared after it: members are made in the
  // order of declaration and freed in reverse, which keeps the printer alive for as long as its
  // wrapper.
  TPrinterDevice FPrinterDevice{&FPrinter};
  TPrintObjectClasses FPrintObjectClasses;
  TPrintTableManagers FPrintTables;
  TProgramActionRunner FActionRunner;
  TOptionRowWindows FRowWindows;
  TCommandForms FCommandForms;
  TRowActionMenus FRowMenus;
  TSupportMailClient FSupportMail;
  TDeferredOptionPanels FDeferredPanels;
  TPredefinedPrograms FPredefinedPrograms;
  TDesktopMananger FDesktop;
  TOptionValueManagers FValueManagers;
  TOptionModelFilters FModelFilters;
  TFilterModelFilters FConditionFilters;
  TViewFilterResolvers FFilterResolvers;
  TFilterForms FFilterForms;
  TDateRangePanels FDateRangePanels;
  TBrowseLookupActions FLookupActions;
  TBrowseDictionaryLists FDictionaryLists;
  TBrowseChooseWindows FChooseWindows;
  TProgramBrowseWindows FBrowseWindows;
};

// Making the parts installs them, so this object must be made before code that asks for the
// services runs.
TProgramServices::TProgramServices() : FParts(std::make_unique<TProgramServicesParts>()) {}

// Defined here, where TProgramServicesParts is complete: a unique_ptr cannot delete a type that
// the header merely declares.
TProgramServices::~TProgramServices() = default;
