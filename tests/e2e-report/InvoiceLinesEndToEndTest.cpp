// Against the demo server, signed in as demo: "Drukuj fakturę" on the demo company's invoice of
// 120 lines (some of kilometres with a fraction) saves a PDF of more than two pages that holds
// the invoice's lines as a table, each line once and in order (its number, name, quantity, unit,
// net price, VAT rate, net and gross value as the server keeps them), the table's title on top of
// every page above its lines, and after the last line the VAT summary rate by rate with its
// "Razem" line and the totals. Read back with poppler-utils, word by word.

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <memory>

#include "PdfWords.h"
#include "ReportEndToEnd.h"

namespace {

constexpr qint64 LongInvoice = Company + 11500;
constexpr qint64 Positions = 1005;

const QString Title =
    QStringLiteral("Lp. Nazwa Ilość J.m. Cena netto Stawka VAT Wartość netto Wartość brutto");

// The words of a page whose middle lies between two heights, left to right, one blank between
// them: a printed row when the band is the row's.
QString Band(const TPdfPage& page, double top, double bottom) {
  QList<TPdfWord> words;
  for (const TPdfWord& word : page.words)
    if (word.box.center().y() > top && word.box.center().y() < bottom) words << word;
  std::stable_sort(words.begin(), words.end(), [](const TPdfWord& a, const TPdfWord& b) {
    return a.box.left() < b.box.left();
  });
  QStringList texts;
  for (const TPdfWord& word : words) texts << word.text;
  return TPdfPage::Words(texts.join(u' ')).join(u' ');
}

// The row whose first cell holds that word, the leftmost such below a height: its band and text.
struct TRow {
  QRectF box;
  QString text;
};
TRow RowOf(const TPdfPage& page, const QString& first, double below = -1) {
  const TPdfWord* anchor = nullptr;
  for (const TPdfWord& word : page.words)
    if (word.text == first && word.box.top() > below &&
        (!anchor || word.box.left() < anchor->box.left()))
      anchor = &word;
  if (!anchor) return {};
  return {anchor->box, Band(page, anchor->box.top(), anchor->box.bottom())};
}

QString Printed(TTableRowDstAbs* row, const char* field) {
  TDataDstAbs* value = row->GetValueByName(QLatin1String(field));
  return value ? value->GetPrintText() : QString();
}

// The sum of a field over rows, less the sum of another field when one is named, printed as
// the program prints that field's values.
QString Sum(TTableDst* table, const QList<TTableRowDstAbs*>& rows, const char* field,
            const char* less = nullptr) {
  std::unique_ptr<TDataDstAbs> sum(
      table->FindField(QLatin1String(field))->GetFieldDefinition()->CreateValue());
  for (TTableRowDstAbs* row : rows) {
    sum->AddValue(row->GetValueByName(QLatin1String(field)), false, false);
    if (less) sum->AddValue(row->GetValueByName(QLatin1String(less)), true, false);
  }
  return sum->GetPrintText();
}

}  // namespace

TEST_F(ReportEndToEnd, ALongInvoicePrintsItsLinesOverItsPagesWithTheTitleOnEachAndItsVatSummary) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  TDataBaseModelDst* model = invoices->GetModel();
  IGridRow* invoiceLine = model->FindGridRow(LongInvoice);
  ASSERT_NE(invoiceLine, nullptr);
  model->SetActGridRow(invoiceLine);
  TTableRowDstAbs* invoice = model->GetActRow();
  ASSERT_NE(invoice, nullptr);
  ASSERT_EQ(invoice->GetRowId(), LongInvoice);

  // The lines as the server keeps them, in their order.
  std::unique_ptr<TTableDst> positions = TTableFactory::CreateTableWhere(
      QStringLiteral("id_invoice = ") + QString::number(LongInvoice), false, Positions);
  ASSERT_TRUE(positions);
  QMap<qint64, TTableRowDstAbs*> byNumber;
  for (int i = 0; i < positions->GetRowCount(); ++i) {
    TTableRowDstAbs* row = positions->GetRow(i);
    byNumber.insert(row->GetValueByName(QStringLiteral("order_no"))->GetInt64(), row);
  }
  ASSERT_EQ(byNumber.size(), 120);
  // Quantities with a fraction among them (kilometres driven), printed with a decimal comma.
  ASSERT_TRUE(std::any_of(byNumber.cbegin(), byNumber.cend(), [](TTableRowDstAbs* row) {
    const QString quantity = Printed(row, "quantity");
    const double value = QString(quantity).replace(u',', u'.').toDouble();
    return quantity.contains(u',') && value != std::floor(value);
  }));

  PrintWithOptions(invoices, folder, [](TPrintReportForm*) {});
  ASSERT_EQ(save.Proposed.size(), 1);
  QString error;
  const QList<TPdfPage> pages =
      ReadPdfWords(QDir(folder.path()).filePath(save.Proposed.first()), error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  // A page between the first and the last: the table runs on over a page of lines alone.
  ASSERT_GE(pages.size(), 3);

  // Every line once, in order, as one row of the table: the lines run on from page to page.
  QMap<QString, QList<TTableRowDstAbs*>> byRate;
  int page = 0;
  double lastBottom = -1;
  QList<double> firstLineTop(pages.size(), -1);
  for (auto it = byNumber.cbegin(); it != byNumber.cend(); ++it) {
    TTableRowDstAbs* row = it.value();
    const QString rate = Printed(row, "vat_rate");
    const QString line =
        TPdfPage::Words(
            QStringList({QString::number(it.key()), Printed(row, "name"), Printed(row, "quantity"),
                         Printed(row, "unit"), Printed(row, "price_net"), rate + u'%',
                         Printed(row, "amount_net"), Printed(row, "amount_gross")})
                .join(u' '))
            .join(u' ');
    SCOPED_TRACE(line.toStdString());
    int onPage = -1;
    TRow printed;
    for (int p = page; p < pages.size() && onPage < 0; ++p) {
      printed = RowOf(pages[p], QString::number(it.key()), p == page ? lastBottom : -1);
      if (printed.text == line) onPage = p;
    }
    ASSERT_GE(onPage, 0) << Band(pages[page], lastBottom, lastBottom + 20).toStdString();
    if (firstLineTop[onPage] < 0) firstLineTop[onPage] = printed.box.top();
    page = onPage;
    lastBottom = printed.box.bottom();
    byRate[rate].append(row);
  }
  EXPECT_EQ(page, pages.size() - 1);
  // The table's title on every page, right above the first line there: its captions, and no
  // other word, between the top of "Lp." and that line.
  QStringList expected = TPdfPage::Words(Title);
  expected.sort();
  for (int p = 0; p < pages.size(); ++p) {
    SCOPED_TRACE(p + 1);
    ASSERT_GT(firstLineTop[p], 0);
    const TRow title = RowOf(pages[p], QStringLiteral("Lp."));
    ASSERT_FALSE(title.box.isEmpty()) << pages[p].Text().toStdString();
    EXPECT_LT(title.box.bottom(), firstLineTop[p]);
    EXPECT_LT(firstLineTop[p] - title.box.bottom(), 12.0);
    QStringList captions = Band(pages[p], title.box.top() - 0.5, firstLineTop[p]).split(u' ');
    captions.sort();
    EXPECT_EQ(captions, expected);
  }
  EXPECT_EQ(pages[0].Count(QStringLiteral("Faktura VAT ") +
                           invoice->GetValueByName(QStringLiteral("number"))->GetString()),
            1);

  // The VAT summary after the last line: a line a rate, highest first, and "Razem"; its sums are
  // the lines' and the invoice's own totals.
  const TPdfPage& last = pages.last();
  const TRow header = RowOf(last, QStringLiteral("Stawka"), lastBottom);
  EXPECT_EQ(header.text, QStringLiteral("Stawka VAT Wartość netto Kwota VAT Wartość brutto"));
  QStringList rates = byRate.keys();
  std::sort(rates.begin(), rates.end(),
            [](const QString& a, const QString& b) { return a.toInt() > b.toInt(); });
  ASSERT_EQ(rates, QStringList({"23", "5"}));
  double above = header.box.bottom();
  for (const QString& rate : rates) {
    const QList<TTableRowDstAbs*>& rows = byRate[rate];
    const QString summary =
        TPdfPage::Words(QStringList({rate + u'%', Sum(positions.get(), rows, "amount_net"),
                                     Sum(positions.get(), rows, "amount_gross", "amount_net"),
                                     Sum(positions.get(), rows, "amount_gross")})
                            .join(u' '))
            .join(u' ');
    const TRow printed = RowOf(last, rate + u'%', lastBottom);
    EXPECT_EQ(printed.text, summary);
    EXPECT_GT(printed.box.top(), above);
    above = printed.box.bottom();
  }
  const QString total =
      TPdfPage::Words(
          QStringList({QStringLiteral("Razem"), Printed(invoice, "amount_net"),
                       Printed(invoice, "amount_vat"), Printed(invoice, "amount_gross")})
              .join(u' '))
          .join(u' ');
  const QList<TTableRowDstAbs*> all = byNumber.values();
  EXPECT_EQ(Sum(positions.get(), all, "amount_net"), Printed(invoice, "amount_net"));
  EXPECT_EQ(Sum(positions.get(), all, "amount_gross"), Printed(invoice, "amount_gross"));
  const TRow printedTotal = RowOf(last, QStringLiteral("Razem"));
  EXPECT_EQ(printedTotal.text, total);
  EXPECT_GT(printedTotal.box.top(), above);
  EXPECT_EQ(last.Count(QStringLiteral("Do zapłaty: ") + Printed(invoice, "amount_gross") +
                       QStringLiteral(" zł")),
            1);
  for (int p = 0; p + 1 < pages.size(); ++p)
    EXPECT_EQ(pages[p].Count(QStringLiteral("Razem")), 0) << p + 1;
}
