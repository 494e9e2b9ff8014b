#pragma once
// A signed-in test with the services the program installs at start-up for its windows: the real
// domains, values, text variables, field and layout components and the option library's action
// runner. Master and detail conditions come with the filtering library; stand-ins give them.

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <functional>

#include "SignedInEndToEnd.h"
#include "datamodel/Registrations.h"
#include "datamodel/UserConfig.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ModelPartsStandIns.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/OptionManagerList.h"
#include "ui/UiServices.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

// The browse settings store over a test's user configuration; a new configuration reads anew.
class TTestSettingsStore : public IBrowseSettingsStore {
public:
  QString GetSettings(qint64 browseId, qint64 optionId) override {
    return TUserConfigBrowseSettings(Config).GetSettings(browseId, optionId);
  }
  void SetSettings(const QString& text, qint64 browseId, qint64 optionId) override {
    ++Saves;
    TUserConfigBrowseSettings(Config).SetSettings(text, browseId, optionId);
  }
  TUserConfig* Config = nullptr;
  int Saves = 0;
};

// The browse windows an action opens, kept by the test.
class TKeptBrowses : public IBrowseHost {
public:
  void AddBrowseForm(TBasicBrowseForm* form, bool) override { forms.append(form); }
  QList<QPointer<TBasicBrowseForm>> forms;
};

class ProgramServicesEndToEnd : public SignedInEndToEnd {
protected:
  void SetUp() override {
    SignedInEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<IDomainRegistries>(&domains);
    standIns.Install<IValueParts>(&valueParts);
    standIns.Install<ITableGridData>(&gridData);
    // The view filter builds the grids' columns from the managers' settings, as in the program.
    standIns.Install<IModelFilterFactory>(&modelFilters);
    standIns.Install<ITextVariables>(&textVariables);
    modelParts.selection = [] { return TFilterModelParts().CreateRowSelection(); };
    standIns.Install<IModelParts>(&modelParts);
    standIns.Install<IEditComponents>(&editComponents);
    standIns.Install<IStateWidgets>(&stateWidgets);
    standIns.Install<ILayoutComponents>(&layoutComponents);
    standIns.Install<IActionClasses>(&actionClasses);
    standIns.Install<IActionRunner>(&runner);
    static bool registered = false;
    if (!registered) {
      RegisterFieldComponents();
      registered = true;
    }
  }
  // The windows go before the services they use.
  void TearDown() override {
    for (QPointer<TBasicBrowseForm>& window : openedWindows + browses.forms)
      if (window) {
        window->close();
        delete window.data();
      }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    openedWindows.clear();
    browses.forms.clear();
    openedActions.clear();
    settingsStore.Config = nullptr;
    userConfig.reset();
    SignedInEndToEnd::TearDown();
  }

  // The browse settings of the signed-in user start empty, in a configuration of the test's own.
  void NewUserSettings() {
    userConfig.reset(PNew<TUserConfig>());
    settingsStore.Config = userConfig.get();
  }

  // Opens the browse of the menu action in a window of its own, kept until the test ends; nil
  // (a failure) when it did not open.
  TBasicBrowseForm* OpenWindow(qint64 actionId) {
    std::unique_ptr<TBrowseAction> action = BrowseAction(actionId);
    if (!action) return nullptr;
    action->OpenInWindow();
    QPointer<TBasicBrowseForm> window = action->OpenedWindow;
    openedActions.push_back(std::move(action));
    EXPECT_TRUE(window);
    if (window) openedWindows.append(window);
    return window;
  }

  // The browse action of the menu's action of that id, on no option manager; nil (a failure)
  // when the action is no browse.
  std::unique_ptr<TBrowseAction> BrowseAction(qint64 id) {
    TSysActionDst* row = descriptor->GetSysAction(id);
    EXPECT_NE(row, nullptr);
    if (!row) return nullptr;
    std::unique_ptr<TActionPerformAbs> performer(runner.CreateActionPerformer(row));
    auto* browse = dynamic_cast<TBrowseAction*>(performer.get());
    EXPECT_NE(browse, nullptr);
    if (!browse) return nullptr;
    performer.release();
    std::unique_ptr<TBrowseAction> result(browse);
    result->SetOptionManager(nullptr);
    return result;
  }

  // The layout's manager of the component of that name; nil for none.
  static TOptionManager* LayoutManager(TLayoutBrowse* layout, const QString& name) {
    for (TOptionManagerAbs* manager : layout->Managers())
      if (manager->GetComponentName() == name) return dynamic_cast<TOptionManager*>(manager);
    return nullptr;
  }

  // The grid cursor on the first line's cell of the column, as a click puts it; false when no
  // line has a value there.
  static bool PutCursorOn(TOptionManager& window, const QString& name) {
    TGridMain* main = window.GetGrid()->MainGrid();
    for (int col = 0; col < main->ColCount(); ++col) {
      IGridColumn* column = main->GetColumnAt(col);
      if (!column || column->Name != name) continue;
      for (int row = 0; row < main->RowCount(); ++row)
        if (main->GetCellValue(col, row)) {
          main->SetCurrentCell(col, row, true, false);
          return true;
        }
    }
    return false;
  }

  // Lets the events run until the condition holds, five seconds at most.
  static void WaitUntil(const std::function<bool()>& condition) {
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < 5000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(10);
    }
  }

  // Until the log holds the fragment that many times (a detail's select follows its master's
  // change after a delay).
  void WaitUntilLogged(const QString& fragment, int count) {
    WaitUntil([&] { return Logged(fragment) >= count; });
  }

  TDomainRegistries domains;
  TEditingValueParts valueParts;
  TSystemFilterGridData gridData;
  TFilterModelFilters modelFilters;
  TTextVariables textVariables;
  TTestModelParts modelParts;
  TEditComponentFactory editComponents;
  TUiStateWidgets stateWidgets;
  TOptionLayoutComponents layoutComponents;
  TOptionActionClasses actionClasses;
  TActionRunner runner;
  // Installed by the tests that keep settings or the windows their actions open.
  TTestSettingsStore settingsStore;
  TKeptBrowses browses;
  std::unique_ptr<TUserConfig> userConfig;

private:
  std::vector<std::unique_ptr<TBrowseAction>> openedActions;
  QList<QPointer<TBasicBrowseForm>> openedWindows;
};
