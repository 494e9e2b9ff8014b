// Against the demo server, signed in as demo: "Drukuj fakturę" on the current invoice opens the
// print options window; "Oryginał i kopia" with two copies saved as PDF into a folder asked once
// gives two files named by the company and the round, each holding the invoice's number,
// contractor and totals with its marking, on A4 by the program as author; the server counts the
// invoice printed as "pdf".

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/DataModel.h"
#include "options/PrintTables.h"
#include "options/TableDomains.h"
#include "print/ReportMaker.h"
#include "printwindows/PrintReportForm.h"
#include "printwindows/ReportWindows.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;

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

  TTestSettingsStore settingsStore;
  TKeptBrowses browses;
  TPrintActionClasses printActions;
  TPrintTableManagers printTables;
  TReportWindows reportWindows;
  TSaveInto save;
  std::unique_ptr<TUserConfig> userConfig;
  std::unique_ptr<TBrowseAction> action;
  QPointer<TBasicBrowseForm> form;
};

}  // namespace

TEST_F(ReportEndToEnd, AnInvoiceSavedAsOriginalAndCopyGivesTwoMarkedPdfsAndIsCountedPrinted) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  save.Folder = folder.path();
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  userConfig.reset(PNew<TUserConfig>());
  settingsStore.Config = userConfig.get();
  action = BrowseAction(1004);
  ASSERT_TRUE(action);
  action->OpenInWindow();
  form = action->OpenedWindow;
  ASSERT_TRUE(form);
  TOptionManager* invoices =
      LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("faktury"));
  ASSERT_NE(invoices, nullptr);
  TTableRowDstAbs* invoice = invoices->GetModel()->GetActRow();
  ASSERT_NE(invoice, nullptr);
  const qint64 invoiceId = invoice->GetRowId();

  TSysActionDst* printRow = descriptor->GetSysAction(12011);
  ASSERT_NE(printRow, nullptr);
  std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
  ASSERT_NE(dynamic_cast<TPrintAction*>(print.get()), nullptr);
  print->SetOptionManager(invoices);

  dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                 [](const TModalRequest& request) {
                   auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                   ASSERT_NE(options, nullptr);
                   ASSERT_NE(options->OriginalKind(), nullptr);
                   options->OriginalKind()->setCurrentIndex(
                       options->OriginalKind()->findData(qint64(TReportMaker::kOriginalAndCopy)));
                   options->CopyCount()->setValue(2);
                   options->Button(1)->click();
                 });
  EXPECT_TRUE(print->Execute());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(save.Proposed, QStringList({"velmora_demo_faktura_oryginal.pdf"}));

  auto* invoiceRow = dynamic_cast<TTableRowDst*>(invoice);
  ASSERT_NE(invoiceRow, nullptr);
  TDataDstAbs* contractorName = invoiceRow->GetValueByPath(QStringLiteral("id_contractor.name"));
  const QString contractor = contractorName ? contractorName->GetString() : QString();
  EXPECT_FALSE(contractor.isEmpty());
  struct TCase {
    const char* file;
    const char* mark;
  } cases[] = {{"velmora_demo_faktura_oryginal.pdf", "Oryginał"},
               {"velmora_demo_faktura_kopia.pdf", "Kopia"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QDir(folder.path()).filePath(QString::fromUtf8(c.file))),
              QPdfDocument::Error::None);
    const QString text = pdf.getAllText(0).text();
    for (const QString& part :
         {QStringLiteral("Faktura VAT"), QString::fromUtf8(c.mark), QStringLiteral("Do zapłaty"),
          QStringLiteral("Nabywca: ") + contractor})
      EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    EXPECT_EQ(pdf.metaData(QPdfDocument::MetaDataField::Author).toString(),
              QStringLiteral("Velmora"));
    EXPECT_EQ(pdf.pagePointSize(0).toSize(), QSize(595, 842));
  }

  std::unique_ptr<TTableDst> reread = TTableFactory::CreateTableWhere(
      QStringLiteral("id = ") + QString::number(invoiceId), false, 1004);
  ASSERT_TRUE(reread && reread->Count() == 1);
  TTableRowDstAbs* printed = reread->FindRowById(invoiceId);
  ASSERT_NE(printed, nullptr);
  TJsonValue* way = printed->FindChild(QStringLiteral("last_print_way"));
  ASSERT_NE(way, nullptr);
  EXPECT_EQ(way->GetString(), QStringLiteral("pdf"));
  EXPECT_EQ(Logged(QStringLiteral("\"print_way\":\"pdf\"")), 1);
}
