// Against the demo server, signed in as demo: "Drukuj fakturę" prints the current invoice with its
// lines in a table (number, name, quantity, unit, net price, VAT rate, net and gross value), the
// VAT summary rate by rate with its total, and the totals; an invoice of 55 lines goes on to a
// second page, which repeats the table's title.

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include "ReportEndToEnd.h"
#include "datamodel/DataValue.h"

namespace {

// A PDF page's text with every run of white space as one blank: a cell may wrap its words.
QString Flat(QString text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return text.replace(blanks, QStringLiteral(" "));
}

QString Amount(double value) { return QString::number(value, 'f', 2).replace(u'.', u','); }

struct TLine {
  int orderNo = 0;
  QString name, quantity, net, gross;
  qint64 rate = 0;
  double netValue = 0, grossValue = 0;
};

class InvoiceLinesEndToEnd : public ReportEndToEnd {
protected:
  // The invoice's lines as the server keeps them, in their order.
  QList<TLine> Lines(qint64 invoiceId) {
    QList<TLine> lines;
    std::unique_ptr<TTableDst> table = TTableFactory::CreateTableWhere(
        QStringLiteral("id_invoice = ") + QString::number(invoiceId), false, 1005);
    if (!table) return lines;
    for (int i = 0; i < table->GetRowCount(); ++i) {
      TTableRowDstAbs* row = table->GetRow(i);
      auto text = [row](const char* field) {
        TDataDstAbs* value = row->GetValueByName(QString::fromLatin1(field));
        return value ? value->GetPrintText() : QString();
      };
      auto number = [row](const char* field) {
        TDataDstAbs* value = row->GetValueByName(QString::fromLatin1(field));
        return value ? value->GetString().replace(u',', u'.').toDouble() : 0.0;
      };
      TLine line;
      line.orderNo = int(number("order_no"));
      line.name = text("name");
      line.quantity = text("quantity");
      line.net = text("amount_net");
      line.gross = text("amount_gross");
      line.rate = qint64(number("vat_rate"));
      line.netValue = number("amount_net");
      line.grossValue = number("amount_gross");
      lines << line;
    }
    std::sort(lines.begin(), lines.end(),
              [](const TLine& a, const TLine& b) { return a.orderNo < b.orderNo; });
    return lines;
  }
};

}  // namespace

TEST_F(InvoiceLinesEndToEnd, AnInvoicePrintsItsLinesTheVatSummaryAndTheTitleOnEveryPage) {
  struct TCase {
    qint64 invoice;
    int pages;
  } cases[] = {
      {Company + 3, 1},       // three lines at 23% and 5%
      {Company + 201999, 2},  // 55 lines
  };
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  SignInSavingInto(folder);
  TOptionManager* invoices = OpenInvoices();
  ASSERT_NE(invoices, nullptr);
  TDataBaseModelDst* model = invoices->GetModel();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.invoice);
    const QList<TLine> lines = Lines(c.invoice);
    ASSERT_FALSE(lines.isEmpty());
    IGridRow* row = model->FindGridRow(c.invoice);
    ASSERT_NE(row, nullptr);
    model->SetActGridRow(row);
    QTemporaryDir into;
    ASSERT_TRUE(into.isValid());
    const QStringList pages = PrintPagesWithOptions(invoices, into, [](TPrintReportForm* options) {
      options->Value(QStringLiteral("oryg_kind"))
          ->SetText(QString::number(TReportMaker::kOriginalOnly));
    });
    ASSERT_EQ(pages.size(), c.pages);
    QStringList flat;
    for (const QString& page : pages) flat << Flat(page);
    const QString all = flat.join(u' ');

    // The table's title on every page.
    for (int n = 0; n < c.pages; ++n)
      for (const char* title : {"Lp.", "Nazwa towaru lub usługi", "Ilość", "J.m.", "Cena netto",
                                "Stawka VAT (%)", "Wartość netto", "Wartość brutto"})
        EXPECT_TRUE(flat[n].contains(QString::fromUtf8(title)))
            << "page " << n + 1 << ": " << title << " in " << flat[n].toStdString();
    // Every line with its quantity and values, the first on the first page, the last on the last.
    for (const TLine& line : lines)
      for (const QString& part : {line.name, line.quantity, line.net, line.gross})
        EXPECT_TRUE(all.contains(part)) << line.orderNo << ": " << part.toStdString();
    EXPECT_TRUE(flat.first().contains(lines.first().name));
    EXPECT_TRUE(flat.last().contains(lines.last().name));
    if (c.pages > 1) EXPECT_FALSE(flat.first().contains(lines.last().name));

    // The VAT summary rate by rate, the highest first, and its total, after the last line.
    QMap<qint64, QPair<double, double>> rates;
    double net = 0, gross = 0;
    for (const TLine& line : lines) {
      rates[line.rate].first += line.netValue;
      rates[line.rate].second += line.grossValue;
      net += line.netValue;
      gross += line.grossValue;
    }
    const QString& last = flat.last();
    const qsizetype summary = last.indexOf(QStringLiteral("Podsumowanie VAT"));
    ASSERT_GE(summary, 0) << last.toStdString();
    EXPECT_GT(summary, last.indexOf(lines.last().name));
    qsizetype previous = summary;
    for (auto rate = rates.constEnd(); rate != rates.constBegin();) {
      --rate;
      const QString row =
          QString::number(rate.key()) + QStringLiteral("% ") + Amount(rate.value().first) + u' ' +
          Amount(rate.value().second - rate.value().first) + u' ' + Amount(rate.value().second);
      const qsizetype at = last.indexOf(row, summary);
      EXPECT_GT(at, previous) << row.toStdString() << " in " << last.toStdString();
      previous = at;
    }
    const QString total =
        QStringLiteral("Razem ") + Amount(net) + u' ' + Amount(gross - net) + u' ' + Amount(gross);
    EXPECT_GT(last.indexOf(total, summary), previous) << total.toStdString();
  }
}
