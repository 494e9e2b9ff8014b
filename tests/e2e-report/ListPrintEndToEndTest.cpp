// Against the demo server, signed in as demo: "Drukuj" of a window without a report of its own
// prints the list the window shows (the system's report 1) under the window's title, with the
// window's columns and the sums of its amounts after the last line. The group browse of the
// invoices by their contractor prints its own lines so: a line per contractor with the count
// of its invoices and their sums.

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>

#include "ReportEndToEnd.h"
#include "app/PredefinedPrograms.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "options/GroupBrowse.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

class ListPrintEndToEnd : public ReportEndToEnd {
protected:
  // "Drukuj" of the manager's window: the print options window saves the PDF; the text of each
  // of its pages, words joined by single blanks.
  QStringList PrintList(TOptionManager* manager, const QTemporaryDir& folder) {
    save.Folder = folder.path();
    save.Proposed.clear();
    dialogs.Expect(QStringLiteral("TPrintReportForm"), TModalResult::Cancel,
                   [&](const TModalRequest& request) {
                     auto* options = dynamic_cast<TPrintReportForm*>(request.window);
                     ASSERT_NE(options, nullptr);
                     dialogs.Expect(QStringLiteral("Zapisano"), TModalResult::Ok);
                     options->Button(TPrintReportForm::bSavePdf)->click();
                   });
    TPredefinedPrograms().PrintReport(descriptor->GetSysReport(1), manager);
    EXPECT_TRUE(dialogs.AllAnswered());
    QStringList pages;
    if (save.Proposed.size() != 1) return pages;
    QPdfDocument pdf;
    if (pdf.load(QDir(folder.path()).filePath(save.Proposed.first())) != QPdfDocument::Error::None)
      return pages;
    for (int page = 0; page < pdf.pageCount(); ++page)
      pages << pdf.getAllText(page).text().simplified();
    return pages;
  }

  static QString Shown(IGridRow* row, IGridColumn* column) {
    TDataDstAbs* value = row->GetValueForColumn(column);
    return value ? value->GetPrintText().simplified() : QString();
  }
};

TEST_F(ListPrintEndToEnd, TheInvoicesGroupedByContractorPrintALinePerContractorWithItsSums) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  ASSERT_TRUE(PutCursorOn(*invoices, QStringLiteral("id_contractor")));
  TGroupBrowseView view = TPGroupBrowse::Show(invoices);
  ASSERT_NE(view.Manager, nullptr);
  TGridData* grouped = view.Manager->GetGridLink()->GetGridData();
  ASSERT_NE(grouped, nullptr);
  ASSERT_GT(grouped->GetRowCount(), 20) << "the demo's invoices have many contractors";
  TGridColumnList* columns = grouped->GetAllColumns();
  IGridColumn* contractor = columns->FindByName(QStringLiteral("id_contractor"));
  IGridColumn* counter = columns->FindByName(QStringLiteral("_counter"));
  IGridColumn* gross = columns->FindByName(QStringLiteral("amount_gross"));
  ASSERT_TRUE(contractor && counter && gross);

  const QStringList pages = PrintList(view.Manager, folder);
  ASSERT_FALSE(pages.isEmpty()) << "no PDF was saved";
  const QString all = pages.join(u' ');
  EXPECT_TRUE(pages.first().startsWith(QStringLiteral("Faktury sprzedaży")))
      << pages.first().toStdString();
  // A caption may wrap in its title cell: its words are there.
  for (const QString& word : QStringLiteral("Kontrahent Ilość pozycji Wartość brutto").split(u' '))
    EXPECT_TRUE(pages.first().contains(word)) << word.toStdString();
  // Every contractor's line, in the order the tab shows them, with its count and gross sum.
  qsizetype from = 0;
  for (int r = 0; r < grouped->GetRowCount(); ++r) {
    IGridRow* line = grouped->GetRow(r);
    const QString printed = Shown(line, contractor) + u' ' + Shown(line, counter);
    const qsizetype at = all.indexOf(printed, from);
    ASSERT_GE(at, 0) << "line " << r << ": " << printed.toStdString();
    EXPECT_GE(all.indexOf(Shown(line, gross), at), 0) << printed.toStdString();
    from = at + printed.size();
  }
  // The total of the invoices' gross values after the last line.
  std::unique_ptr<TDataDstAbs> total(gross->Definition->CreateValue());
  for (int r = 0; r < grouped->GetRowCount(); ++r)
    total->AddValue(grouped->GetRow(r)->GetValueForColumn(gross), false, false);
  EXPECT_TRUE(pages.last().contains(total->GetPrintText().simplified()))
      << pages.last().toStdString();
}

}  // namespace
