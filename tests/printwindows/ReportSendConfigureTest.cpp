// The print options window's send and configure outputs: the made PDFs written out for the mail,
// one message a printed row (rows' files share names and must not overwrite each other), and a
// configuration tried from the tree reaching the report's next layout without being stored.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/MemberCases.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/ReportConfigurator.h"
#include "printwindows/ReportMailer.h"

namespace {

// A file that can't be opened reads as empty, so a missing document shows up as a difference from
// the expected content.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stand-ins for printed rows: only their addresses matter to the grouping.
TTableRowDstAbs* RowNo(int n) { return reinterpret_cast<TTableRowDstAbs*>(quintptr(0x1000 * n)); }

}  // namespace

TEST(ReportMailerFiles, EachPrintedRowGetsOneMessageWithItsOwnFiles) {
  struct TCase {
    const char* name;
    std::vector<TReportFile> files;
    // Per message: its label and its documents' contents in order.
    std::vector<std::pair<QString, QList<QByteArray>>> expected;
  } cases[] = {
      {"whole report, two copy rounds",
       {{"faktura_oryginal.pdf", "O", nullptr}, {"faktura_kopia.pdf", "K", nullptr}},
       {{"raport", {"O", "K"}}}},
      {"two rows, the same file names",
       {{"faktura_oryginal.pdf", "O1", RowNo(1)},
        {"faktura_oryginal.pdf", "O2", RowNo(2)},
        {"faktura_kopia.pdf", "K1", RowNo(1)},
        {"faktura_kopia.pdf", "K2", RowNo(2)}},
       {{"FV/1", {"O1", "K1"}}, {"FV/2", {"O2", "K2"}}}},
  };
  // In the second case the files come round by round, O1, O2, K1, K2, and have to leave row by
  // row: FV/1 with O1 and K1, FV/2 with O2 and K2. The messages follow the order in which their
  // rows first appear.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::vector<TMailRow> rows =
        TReportMailer::WriteRows(c.files, folder.path(), [](TTableRowDstAbs* row) {
          TReportMailer::TRowFacts facts;
          facts.label = row == RowNo(1)   ? QStringLiteral("FV/1")
                        : row == RowNo(2) ? QStringLiteral("FV/2")
                                          : QStringLiteral("raport");
          facts.customerEmail = facts.label + QStringLiteral("@kontrahent.invalid");
          facts.ref = {1004, qint64(quintptr(row))};
          return facts;
        });
    ASSERT_EQ(rows.size(), c.expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].label, c.expected[i].first);
      EXPECT_EQ(rows[i].customerEmail, c.expected[i].first + QStringLiteral("@kontrahent.invalid"));
      // The callback fills in a reference even for the null row, yet that message must carry none.
      // Looking at the front file is enough, since within a case either all files have a row or
      // none has.
      EXPECT_EQ(rows[i].row.has_value(), c.files.front().Row != nullptr);
      ASSERT_EQ(rows[i].documents.size(), std::size_t(c.expected[i].second.size()));
      for (std::size_t d = 0; d < rows[i].documents.size(); ++d) {
        EXPECT_TRUE(rows[i].documents[d].fileName.startsWith(QStringLiteral("faktura_")));
        // Reading back through the path shows that equal names did not collide: had both rows'
        // originals gone to one place, FV/1 would give O2 instead of O1.
        EXPECT_EQ(ReadAll(rows[i].documents[d].path), c.expected[i].second.at(int(d)))
            << rows[i].documents[d].path.toStdString();
      }
    }
  }
}

TEST(ReportMailerFiles, AFileThatCannotBeWrittenStopsTheSending) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // A plain file where the row's folder should be.
  QFile blocker(QDir(folder.path()).filePath(QStringLiteral("1")));
  // Opening for writing creates the empty file "1", so a folder of that name can't be made in its
  // place.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const std::vector<TReportFile> files = {{"faktura_oryginal.pdf", "O", nullptr}};
  EXPECT_THROW(TReportMailer::WriteRows(files, folder.path(), nullptr), EMailSendError);
}

namespace {

class ReportConfiguratorTest : public DataModelTest {
protected:
  // The fixture keeps the parsed table, so the returned row stays valid until the test is over and
  // outlives the maker declared in the test's body.
  TSysReportDst* Report(const QString& members) {
    reports.push_back(std::make_unique<TReadRow<TSysReportDstTable, TSysReportDst>>(members));
    return reports.back()->row;
  }
  // Saves the report to a fresh PDF on every call and returns the text of its first page, so a
  // check sees what would really be printed.
  QString LaidOutText(TReportMaker& maker) {
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("proba.pdf"));
    maker.SaveToPdfFile(path);
    QPdfDocument pdf;
    // The marker holds none of the expected titles, so a PDF that fails to load can't pass for a
    // report whose notes were hidden.
    if (pdf.load(path) != QPdfDocument::Error::None) return QStringLiteral("<no pdf>");
    return pdf.getAllText(0).text();
  }
  std::vector<std::unique_ptr<TReadRow<TSysReportDstTable, TSysReportDst>>> reports;
};

}  // namespace

TEST_F(ReportConfiguratorTest, ATriedConfigurationReachesTheNextLayout) {
  TReportMaker maker(nullptr);
  // Configurations address the components by these names, and both components allow their
  // visibility and their text to be changed.
  TSysReportDst* report = Report(QStringLiteral(
      R"("name":"Faktura VAT","filename":"faktura","component_list":[)"
      R"({"name":"tytul","text_value":"Faktura VAT FV/2026/03/0042","allow_change_visible":true,"allow_change_text":true},)"
      R"({"name":"uwagi","text_value":"Zapłacono przelewem","allow_change_visible":true,"allow_change_text":true}])"));
  TReportManager::BuildReport(report, maker.PrintManager(), 0, QString());
  // The notes must be seen before anything is configured, or their absence in the first case would
  // prove nothing.
  ASSERT_TRUE(LaidOutText(maker).contains(QStringLiteral("Zapłacono przelewem")));
  TMakerConfigStore store(&maker);
  struct TCase {
    const char* json;
    bool notesShown;
    const char* title;
  } cases[] = {
      {R"({"report":{"components":{"uwagi":{"not_visible":true}}}})", false,
       "Faktura VAT FV/2026/03/0042"},
      {R"({"report":{"components":{"tytul":{"new_text":"Faktura korygująca"}}}})", true,
       "Faktura korygująca"},
      // Nothing configured: the report as defined.
      {"", true, "Faktura VAT FV/2026/03/0042"},
  };
  // The report is built once and the cases run on the same maker, so each configuration has to
  // replace the one before: the notes hidden by the first case are back in the second, and the
  // title changed by the second is back in the third.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.json);
    store.ApplyInMemory(QString::fromUtf8(c.json));
    const QString text = LaidOutText(maker);
    EXPECT_EQ(text.contains(QStringLiteral("Zapłacono przelewem")), c.notesShown)
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.title))) << text.toStdString();
    // The next build of the report reads its stored setting again.
    EXPECT_FALSE(maker.PrintManager()->KeepOverrides);
  }
}
