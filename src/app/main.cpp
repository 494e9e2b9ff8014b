#include "StartUp.h"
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
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "foundation/Folders.h"
#include "foundation/Log.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platformwidgets/PEventLoop.h"
#include "platformwidgets/PModalWindows.h"
#include "serverlink/Links.h"
#include "shell/FormDialogs.h"
#include "shell/LinkQuestions.h"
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

// Every answer a lower library asks of a higher one, made and installed here once for the run
// and taken back before they go.
class TProgramServices {
public:
  TProgramServices() {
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
  }
  ~TProgramServices() {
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
};

}  // namespace

int main(int argc, char* argv[]) {
  TPApplication application(argc, argv);
  MapFontFamilies();
  TDialogExecutor::Install();
  TProgramServices services;
  StartUiServices();
  RegisterFieldComponents();
  if (HasParamContaining(QStringLiteral("-showpar")))
    ShowInfo(QStringLiteral("Przekazano parametry: ") + GetCommandLineText());
  if (HasParamContaining(QStringLiteral("-log"))) TGlobalLogger::Enable();
  TViewerSession session;
  if (!session.PrepareAndLogin()) return 0;
  // Until the main window exists the viewer says where it signed in and ends.
  ShowInfo(QStringLiteral("Zalogowano do firmy ") + session.CompanyName() + u'.');
  return 0;
}
