// The print options window and the preview offscreen, and a marked report saved as PDFs read
// back: the two row boxes stay exclusive, a copy count of 0 shows 1, the saved choices go to
// JSON and back (a saved portrait never turns a landscape default), the choices reach the maker;
// the preview pages, their numbers and the navigation; "Oryginał" and "Kopia" in their files.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtPdf/QPdfDocument>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/MemberCases.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/Preview.h"
#include "printwindows/PrintReportForm.h"
#include "serverlink/LinkServices.h"

namespace {

class TSaveInto : public ILinkUserInterface {
public:
  QString ChooseSaveFileName(const QString& proposedName) override {
    return QDir(Folder).filePath(proposedName);
  }
  QString Folder;
};

class PrintReportWindowsTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<ILinkUserInterface>(&save);
  }
  TSysReportDst* Report(const QString& members) {
    reports.push_back(std::make_unique<TReadRow<TSysReportDstTable, TSysReportDst>>(members));
    return reports.back()->row;
  }
  // A report of as many lines of text as asked, each its own component.
  TSysReportDst* LongReport(int lines) {
    QStringList components;
    for (int i = 1; i <= lines; ++i)
      components.append(
          QStringLiteral(R"({"name":"l%1","text_value":"Pozycja %1","font_size":28})").arg(i));
    return Report(QStringLiteral(R"("filename":"zestawienie","component_list":[%1])")
                      .arg(components.join(u',')));
  }

  TSaveInto save;
  std::vector<std::unique_ptr<TReadRow<TSysReportDstTable, TSysReportDst>>> reports;
};

}  // namespace

TEST_F(PrintReportWindowsTest, TheRowBoxesStayExclusiveInEitherRowMode) {
  struct TCase {
    quint8 rowMode;
    bool checkedAtStart, otherAtStart;
    const char* otherCaption;
  } cases[] = {{2, false, true, "aktualna pozycja"}, {0, true, false, "wszystkie pozycje"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.otherCaption);
    TReportMaker maker(nullptr);
    TPrintReportForm form(nullptr, &maker);
    form.RowsOffered = true;
    form.RowMode = c.rowMode;
    form.BuildOptionsForm();
    ASSERT_TRUE(form.CheckedRows() && form.OtherRows());
    EXPECT_EQ(form.OtherRows()->text(), QString::fromUtf8(c.otherCaption));
    EXPECT_EQ(form.CheckedRows()->isChecked(), c.checkedAtStart);
    EXPECT_EQ(form.OtherRows()->isChecked(), c.otherAtStart);
    for (QCheckBox* clicked : {form.CheckedRows(), form.OtherRows(), form.CheckedRows()}) {
      clicked->click();
      EXPECT_NE(form.CheckedRows()->isChecked(), form.OtherRows()->isChecked());
    }
  }
}

TEST_F(PrintReportWindowsTest, TheChoicesReachTheMakerAndAreKeptAsJson) {
  TReportMaker maker(nullptr);
  TPrintReportForm form(nullptr, &maker);
  form.MarkingMode = 1;
  form.RowsOffered = true;
  form.RowMode = 2;
  form.DefaultCopyCount = 0;
  form.BuildOptionsForm();
  // A copy count of 0 shows 1; a report without languages has no language field.
  EXPECT_EQ(form.CopyCount()->value(), 1);
  EXPECT_EQ(form.Language(), nullptr);
  ASSERT_NE(form.OriginalKind(), nullptr);

  form.CopyCount()->setValue(2);
  form.OriginalKind()->setCurrentIndex(form.OriginalKind()->findData(qint64(386)));
  form.Orientation()->setCurrentIndex(1);
  form.CheckedRows()->click();
  form.ApplyOptions();
  EXPECT_TRUE(maker.HasOptions);
  EXPECT_TRUE(maker.SelectionMode);
  EXPECT_EQ(maker.Options.CopyCount, 2);
  EXPECT_EQ(maker.Options.OriginalKind, 386);
  EXPECT_TRUE(maker.Options.CheckedRows);
  EXPECT_FALSE(maker.Options.ActRow);
  EXPECT_EQ(maker.Orientation, 1);

  const QString saved = form.SettingsJson();
  EXPECT_EQ(saved, QStringLiteral(R"({"print":{"copy_count":2,"orientation":1,"oryg_kind":386}})"));

  TPrintReportForm again(nullptr, &maker);
  again.MarkingMode = 1;
  again.BuildOptionsForm();
  again.ApplySettingsJson(saved);
  EXPECT_EQ(again.CopyCount()->value(), 2);
  EXPECT_EQ(again.Orientation()->currentIndex(), 1);
  EXPECT_EQ(again.OriginalKind()->currentData().toLongLong(), 386);
  // A saved portrait leaves the landscape chosen; a printer no longer installed is ignored.
  again.ApplySettingsJson(
      QStringLiteral(R"({"print":{"orientation":0,"printer":"Brak takiej drukarki"}})"));
  EXPECT_EQ(again.Orientation()->currentIndex(), 1);
  EXPECT_EQ(again.Printers()->currentIndex(), -1);
}

TEST_F(PrintReportWindowsTest, ThePreviewShowsAPanelAPageAndNavigatesThem) {
  TReportMaker maker(nullptr);
  TReportManager::BuildReport(LongReport(60), maker.PrintManager(), 0, QString());
  maker.SetScreenGeometry();
  TPreview preview(nullptr);
  preview.resize(1200, 800);
  preview.SetMaker(&maker);
  ASSERT_GT(preview.PageCount(), 2);
  EXPECT_EQ(preview.windowTitle(), QStringLiteral("Podgląd wydruku"));
  EXPECT_EQ(preview.PageEdit()->CountLabel()->text(),
            QStringLiteral("/ ") + QString::number(preview.PageCount()));
  // A4 at 96 pixels an inch, its unprintable strips of 5 mm banded.
  EXPECT_EQ(preview.Page(1)->size(), QSize(794, 1123));
  EXPECT_EQ(preview.Page(1)->Bands(), QMargins(19, 19, 19, 19));
  EXPECT_EQ(preview.Page(1)->y(), 8);
  EXPECT_EQ(preview.Page(2)->y(), 8 + 1123 + 16);
  EXPECT_FALSE(preview.PreviousButton()->isEnabled());
  EXPECT_TRUE(preview.NextButton()->isEnabled());

  preview.NextButton()->click();
  EXPECT_EQ(preview.CurrentPage(), 2);
  EXPECT_EQ(preview.PageEdit()->text(), QStringLiteral("2"));
  EXPECT_TRUE(preview.PreviousButton()->isEnabled());

  struct TCase {
    QString typed;
    int page;
  } cases[] = {{"0", 2},
               {"", 2},
               {QString::number(preview.PageCount() + 1), 2},
               {"1", 1},
               {QString::number(preview.PageCount()), preview.PageCount()}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    preview.PageEdit()->setText(c.typed);
    preview.PageEdit()->Commit();
    EXPECT_EQ(preview.CurrentPage(), c.page);
    EXPECT_EQ(preview.PageEdit()->text(), QString::number(c.page));
  }
  EXPECT_FALSE(preview.NextButton()->isEnabled());
}

TEST_F(PrintReportWindowsTest, AOnePageReportShowsBothNavigationButtonsDisabled) {
  TReportMaker maker(nullptr);
  TReportManager::BuildReport(LongReport(1), maker.PrintManager(), 0, QString());
  maker.SetScreenGeometry();
  TPreview preview(nullptr);
  preview.SetMaker(&maker);
  EXPECT_EQ(preview.PageCount(), 1);
  EXPECT_FALSE(preview.PreviousButton()->isEnabled());
  EXPECT_FALSE(preview.NextButton()->isEnabled());
  EXPECT_EQ(preview.minimumSize(), QSize(301, 201));
}

TEST_F(PrintReportWindowsTest, EachCopyRoundsFileCarriesItsMarking) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  save.Folder = folder.path();
  TReportMaker maker(nullptr);
  TReportManager::BuildReport(
      Report(QStringLiteral(
          R"("filename":"faktura","id_sys_const_list-print_oryg_copy":199,"component_list":[)"
          R"({"name":"tytul","text_value":"Faktura VAT FV/2026/03/0042"},)"
          R"({"name":"oznaczenie","text_value":"$oryginal_copy"}])")),
      maker.PrintManager(), 0, QString());
  maker.PrintManager()->PrintDate = QDate(2026, 3, 9);
  maker.HasOptions = true;
  struct TCase {
    qint64 kind;
    QString file;
    QString mark;
  } cases[] = {{386, "faktura_oryginal.pdf", "Oryginał"},
               {386, "faktura_kopia.pdf", "Kopia"},
               {387, "faktura_duplikat.pdf", "Duplikat z dnia 09.03.2026"}};
  for (qint64 kind : {qint64(386), qint64(387)}) {
    maker.Options.OriginalKind = kind;
    maker.SaveAsPdf();
  }
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file.toStdString());
    QPdfDocument pdf;
    ASSERT_EQ(pdf.load(QDir(folder.path()).filePath(c.file)), QPdfDocument::Error::None);
    ASSERT_EQ(pdf.pageCount(), 1);
    const QString text = pdf.getAllText(0).text();
    EXPECT_TRUE(text.contains(QStringLiteral("Faktura VAT FV/2026/03/0042"))) << text.toStdString();
    EXPECT_TRUE(text.contains(c.mark)) << text.toStdString();
    EXPECT_EQ(pdf.metaData(QPdfDocument::MetaDataField::Author).toString(),
              QStringLiteral("Velmora"));
    // A4 in points.
    EXPECT_EQ(pdf.pagePointSize(0).toSize(), QSize(595, 842));
  }
}
