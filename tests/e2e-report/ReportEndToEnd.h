#pragma once
// Signed in to the demo server as an ordinary user, with the services the print options window
// and its outputs need: the invoices' window opened from the menu, "Drukuj fakturę" run on its
// current row, files saved into a folder of the test's own.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>
#include <functional>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "app/TextVariableWindows.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "editing/ModelSelection.h"
#include "forms/FormEdit.h"
#include "forms/SelectEdits.h"
#include "options/Browse.h"
#include "options/LookupWindows.h"
#include "options/PrintTables.h"
#include "options/TableDomains.h"
#include "print/ReportMaker.h"
#include "printwindows/PrintConfigDialog.h"
#include "printwindows/PrintReportForm.h"
#include "printwindows/ReportConfigurator.h"
#include "printwindows/ReportMailer.h"
#include "printwindows/ReportWindows.h"
#include "ui/Buttons.h"

inline constexpr qint64 Company = qint64(2000) << 32;
inline constexpr qint64 DemoUser = Company + 2;

// The save window: the proposed name in the test's folder.
class TSaveInto : public TEndToEndLinkUi {
public:
  QString ChooseSaveFileName(const QString& proposedName) override {
    Proposed.append(proposedName);
    return QDir(Folder).filePath(proposedName);
  }
  QString Folder;
  QStringList Proposed;
};

class ReportEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    RegisterTableDomainClasses(domains);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    standIns.Install<IBrowseHost>(&browses);
    standIns.Install<IActionClasses>(&printActions);
    standIns.Install<IPrintTableSource>(&printTables);
    standIns.Install<IReportWindows>(&reportWindows);
    standIns.Install<ILinkUserInterface>(&save);
    standIns.Install<ILookupActions>(&lookups);
    standIns.Install<IReportConfigurator>(&configurator);
    // A print reaches the printed window's layout, and the managers there, as in the program.
    standIns.Install<ITextVariableWindows>(&windows);
  }
  void TearDown() override {
    for (const QPointer<TBasicBrowseForm>& form : browses.forms)
      if (form) {
        form->close();
        delete form.data();
      }
    if (form) {
      form->close();
      delete form.data();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    action.reset();
    settingsStore.Config = nullptr;
    userConfig.reset();
    ProgramServicesEndToEnd::TearDown();
  }

  // Signs the demo user in, with saved files going to `folder`.
  void SignInSavingInto(const QTemporaryDir& folder) {
    save.Folder = folder.path();
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
    userConfig.reset(PNew<TUserConfig>());
    settingsStore.Config = userConfig.get();
  }
  // Opens the invoices' window; null when it or its manager is missing.
  TOptionManager* OpenInvoices() {
    action = BrowseAction(1004);
    if (!action) return nullptr;
    action->OpenInWindow();
    form = action->OpenedWindow;
    if (!form) return nullptr;
    return LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("faktury"));
  }
  // Runs "Drukuj fakturę" on the current invoice; `choose` works the print options window,
  // whose PDF is then saved without marking into `folder`. The text of the PDF's first page.
  QString PrintWithOptions(TOptionManager* invoices, const QTemporaryDir& folder,
                           const std::function<void(TPrintReportForm*)>& choose) {
    save.Folder = folder.path();
    save.Proposed.clear();
    TSysActionDst* printRow = descriptor->GetSysAction(12011);
    EXPECT_NE(printRow, nullptr);
    if (!printRow) return QString();
    std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
    print->SetOptionManager(invoices);
    dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                   [&](const TModalRequest& request) {
                     auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                     ASSERT_NE(options, nullptr);
                     choose(options);
                     // The saved files' paths are told before the options window closes.
                     dialogs.Expect(QStringLiteral("Zapisano"), TModalResult::Ok);
                     options->Button(TPrintReportForm::bSavePdf)->click();
                   });
    EXPECT_TRUE(print->Execute());
    EXPECT_TRUE(dialogs.AllAnswered());
    if (save.Proposed.size() != 1) return QString();
    QPdfDocument pdf;
    if (pdf.load(QDir(folder.path()).filePath(save.Proposed.first())) != QPdfDocument::Error::None)
      return QString();
    return pdf.getAllText(0).text();
  }

  TTestSettingsStore settingsStore;
  TKeptBrowses browses;
  TPrintActionClasses printActions;
  TPrintTableManagers printTables;
  TReportWindows reportWindows;
  TSaveInto save;
  TBrowseLookupActions lookups;
  TReportConfigurator configurator;
  TOptionTextVariableWindows windows;
  std::unique_ptr<TUserConfig> userConfig;
  std::unique_ptr<TBrowseAction> action;
  QPointer<TBasicBrowseForm> form;
};
