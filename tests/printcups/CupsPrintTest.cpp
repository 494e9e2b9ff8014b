// Printing through the system's print service (the program's private scheduler): a report marked
// "Oryginał" and "Kopia" printed with two copies leaves three jobs: the original once, the copy
// twice, each a document of its own.

#include <gtest/gtest.h>

#include <QtCore/QFileInfo>
#include <QtPrintSupport/QPrinter>

#include "PrivateCups.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/MemberCases.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/PrintCanvas.h"

namespace {

class CupsPrintTest : public DataModelTest {};

}  // namespace

TEST_F(CupsPrintTest, AnOriginalAndTwoCopiesAreThreeJobs) {
  QString reason;
  TPrivateCups* cups = SharedCups(reason);
  ASSERT_NE(cups, nullptr) << reason.toStdString();
  const int before = int(cups->Jobs().size());

  QPrinter printer;
  TPrinterDevice device(&printer);
  standIns.Install<IPrinter>(&device);
  ASSERT_EQ(device.Printers(), QStringList({"capture"}));
  device.SetPrinterIndex(0);

  TReadRow<TSysReportDstTable, TSysReportDst> report(QStringLiteral(
      R"("name":"Faktura VAT","id_sys_const_list-print_oryg_copy":198,"component_list":[)"
      R"({"name":"tytul","text_value":"Faktura VAT FV/2026/03/0042"},)"
      R"({"name":"oznaczenie","text_value":"$oryginal_copy"}])"));
  TReportMaker maker(nullptr);
  TReportManager::BuildReport(report.row, maker.PrintManager(), 0, QString());
  maker.HasOptions = true;
  maker.Options.OriginalKind = TReportMaker::kOriginalAndCopy;
  maker.Options.CopyCount = 2;
  maker.Print();

  const QStringList jobs = cups->WaitForJobs(before, 3);
  EXPECT_EQ(jobs.size(), 3) << jobs.join(u' ').toStdString();
  for (const QString& job : jobs) EXPECT_GT(QFileInfo(job).size(), 0) << job.toStdString();
}
