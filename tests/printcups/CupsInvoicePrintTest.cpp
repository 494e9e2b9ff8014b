// Against the demo server, signed in as demo: "Drukuj fakturę" on the current invoice, with
// "Oryginał i kopia" and two copies chosen in the print options window and "Drukuj" pressed,
// sends three jobs to the program's private scheduler: the original, then the copy twice. Each
// job is a PDF that the queue passed on as it came, read back with pdftotext: the invoice's
// number, its contractor, its total and the job's marking.

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtPrintSupport/QPrinter>

#include "PrivateCups.h"
#include "ReportEndToEnd.h"
#include "printwindows/PrintCanvas.h"

namespace {

// The text of a printed job; empty with the reason in `error` when it cannot be read.
QString JobText(const QString& path, QString& error) {
  QFile job(path);
  if (!job.open(QIODevice::ReadOnly) || !job.read(5).startsWith("%PDF-")) {
    error = path + QStringLiteral(" is no PDF");
    return QString();
  }
  QProcess reader;
  reader.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
  if (!reader.waitForFinished(60000) || reader.exitStatus() != QProcess::NormalExit ||
      reader.exitCode() != 0) {
    error = QStringLiteral("pdftotext could not read ") + path + QStringLiteral(": ") +
            QString::fromLocal8Bit(reader.readAllStandardError());
    return QString();
  }
  return QString::fromUtf8(reader.readAllStandardOutput());
}

class CupsInvoicePrint : public ReportEndToEnd {};

}  // namespace

TEST_F(CupsInvoicePrint, AnInvoicePrintedAsOriginalAndTwoCopiesIsThreeReadableJobsInOrder) {
  QString reason;
  TPrivateCups* cups = SharedCups(reason);
  ASSERT_NE(cups, nullptr) << reason.toStdString();
  const int before = int(cups->Jobs().size());

  QPrinter printer;
  TPrinterDevice device(&printer);
  standIns.Install<IPrinter>(&device);

  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  auto* invoice = dynamic_cast<TTableRowDst*>(invoices->GetModel()->GetActRow());
  ASSERT_NE(invoice, nullptr);
  const QString number = invoice->GetChildString(QStringLiteral("number"));
  ASSERT_FALSE(number.isEmpty());
  TDataDstAbs* contractorName = invoice->GetValueByPath(QStringLiteral("id_contractor.name"));
  ASSERT_NE(contractorName, nullptr);
  const QString contractor = contractorName->GetString();
  ASSERT_FALSE(contractor.isEmpty());

  TSysActionDst* printRow = descriptor->GetSysAction(12011);
  ASSERT_NE(printRow, nullptr);
  std::unique_ptr<TActionPerformAbs> print(runner.CreateActionPerformer(printRow));
  ASSERT_NE(print, nullptr);
  print->SetOptionManager(invoices);
  dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                 [](const TModalRequest& request) {
                   auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                   ASSERT_NE(options, nullptr);
                   // The scheduler's one queue is the window's printer.
                   TDataDstAbs* printers = options->Value(QStringLiteral("printers"));
                   ASSERT_NE(printers, nullptr);
                   EXPECT_EQ(printers->GetDisplayText(), QStringLiteral("capture"));
                   options->Value(QStringLiteral("oryg_kind"))
                       ->SetText(QString::number(TReportMaker::kOriginalAndCopy));
                   options->Value(QStringLiteral("copy_count"))->SetText(QStringLiteral("2"));
                   options->Button(TPrintReportForm::bPrint)->click();
                 });
  EXPECT_TRUE(print->Execute());
  EXPECT_TRUE(dialogs.AllAnswered());

  const QStringList jobs = cups->WaitForJobs(before, 3);
  ASSERT_EQ(jobs.size(), 3) << jobs.join(u' ').toStdString();
  const char* marks[] = {"Oryginał", "Kopia", "Kopia"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(jobs.at(i).toStdString());
    QString error;
    const QString text = JobText(jobs.at(i), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (const QString& part :
         {number, QStringLiteral("Faktura VAT"), QStringLiteral("Do zapłaty"),
          QStringLiteral("Nabywca: ") + contractor, QString::fromUtf8(marks[i])})
      EXPECT_TRUE(text.contains(part)) << part.toStdString() << " in " << text.toStdString();
    // Each job carries its own round's marking only.
    EXPECT_FALSE(text.contains(QString::fromUtf8(marks[i == 0 ? 1 : 0]))) << text.toStdString();
  }
  // Nothing is counted as printed to a PDF or a mail.
  EXPECT_EQ(Logged(QStringLiteral("\"print_way\":\"pdf\"")), 0);
}
