// A query answer of the SQL explorer and of stored queries as the server sends it (one table of
// four columns, "sys_field" then "rows" keyed by row id; 50,000 rows by default) read into the
// result table the explorer's grid shows (the answer's own reader, which builds the fields and
// typed rows as it parses). Beside it in the same run: the same text parsed by QJsonDocument and
// its texts copied into plain vectors. Each is timed three times (min / median / max), at the row
// count and at a factor of it in one process, and the growth printed beside the ideal's and the
// reference's. Run it from a Release build:
//
//   bench_sql_answer [rows] [runs] [--factor=F] [--clock=cpu]   (factor 10 by default)

#include <QtCore/QByteArray>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <vector>

#include "Growth.h"
#include "datamodel/TableDst.h"
#include "editing/Domains.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "shell/SqlExplorerModel.h"

namespace {

const char* const kCustomers[] = {"Hurtownia Spożywcza Zefir Sp. z o.o.",
                                  "Piekarnia Złoty Kłos s.c.", "Kawiarnia Lumen Anna Wróbel",
                                  "Przedsiębiorstwo Handlowe \\\"Orkan\\\" Sp. j.",
                                  "Apteka pod Lipami Ewa Nowak"};

// The answer as the demo server writes it for a query over the orders' archive.
QByteArray MakeAnswer(int rows) {
  QByteArray text =
      R"({"success":1,"tables":[{"sys_field":[)"
      R"({"id":1,"fieldname":"id","title":"id","id_sys_const_item-domain":1},)"
      R"({"id":2,"fieldname":"customer","title":"customer","id_sys_const_item-domain":1},)"
      R"({"id":3,"fieldname":"order_date","title":"order_date","id_sys_const_item-domain":1},)"
      R"({"id":4,"fieldname":"amount","title":"amount","id_sys_const_item-domain":1}],"rows":{)";
  text.reserve(rows * 110 + text.size());
  for (int i = 1; i <= rows; ++i) {
    const QByteArray id = QByteArray::number(i);
    if (i > 1) text += ',';
    text += '"' + id + R"(":{"id":)" + id + R"(,"customer":")" + kCustomers[i % 5] +
            R"(","order_date":"2025-)" + QByteArray::number(1 + i % 12).rightJustified(2, '0') +
            '-' + QByteArray::number(1 + i % 28).rightJustified(2, '0') + R"(","amount":")" +
            QByteArray::number((i * 7919) % 100000) + '.' +
            QByteArray::number(i % 100).rightJustified(2, '0') + R"("})";
  }
  text += "}}]}";
  return text;
}

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The viewer: the answer's reader builds the result table; the table is handed over.
int ReadIntoResultTable(const QByteArray& answer) {
  auto reader = PMake<TSqlQueryAnswer>();
  TJsonParser::ParseUtf8(answer, reader.get());
  std::unique_ptr<TTableDst> table = reader->TakeTable();
  return table ? table->Count() : -1;
}

// The reference: Qt's own JSON document, its texts copied out row by row.
int ReadWithQJsonDocument(const QByteArray& answer) {
  const QJsonObject root = QJsonDocument::fromJson(answer).object();
  const QJsonObject first = root.value(QLatin1String("tables")).toArray().at(0).toObject();
  QStringList names;
  for (const QJsonValue& field : first.value(QLatin1String("sys_field")).toArray())
    names.append(field.toObject().value(QLatin1String("fieldname")).toString());
  const QJsonObject rows = first.value(QLatin1String("rows")).toObject();
  std::vector<std::array<QString, 4>> plain;
  plain.reserve(size_t(rows.size()));
  for (auto it = rows.begin(); it != rows.end(); ++it) {
    const QJsonObject row = it.value().toObject();
    std::array<QString, 4> line;
    for (int c = 0; c < 4 && c < names.size(); ++c) {
      const QJsonValue value = row.value(names[c]);
      line[size_t(c)] = value.isString() ? value.toString() : QString::number(value.toDouble());
    }
    plain.push_back(std::move(line));
  }
  return int(plain.size());
}

// Both readers' times at one row count, printed; empty when a reader lost rows.
struct TSize {
  std::vector<double> viewer, reference;
};

TSize MeasureAt(int rows, int runs) {
  const QByteArray answer = MakeAnswer(rows);
  TSize size;
  for (int run = 0; run < runs; ++run) {
    bench::TTimer timer;
    const int read = ReadIntoResultTable(answer);
    size.viewer.push_back(Millis(timer));
    timer.restart();
    const int plain = ReadWithQJsonDocument(answer);
    size.reference.push_back(Millis(timer));
    if (read != rows || plain != rows) {
      std::fprintf(stderr, "rows read: %d and %d of %d\n", read, plain, rows);
      return {};
    }
  }
  const bench::TSpread a = bench::SpreadOf(size.viewer), b = bench::SpreadOf(size.reference);
  std::printf("query answer of %d rows x 4 columns (%.1f MB), %d runs, min / median / max ms\n",
              rows, double(answer.size()) / 1e6, runs);
  std::printf("  result table (TSqlQueryAnswer)  %8.1f %8.1f %8.1f\n", a.min, a.median, a.max);
  std::printf("  QJsonDocument + copies          %8.1f %8.1f %8.1f\n", b.min, b.median, b.max);
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawn offscreen, as the other benchmarks are: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const int factor = bench::TakeFactor(argc, argv);
  QApplication application(argc, argv);
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 50000;
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
  TDomainRegistries registries;
  InstallService<IDomainRegistries>(&registries);
  int result = 0;
  const TSize base = MeasureAt(rows, runs);
  if (base.viewer.empty()) result = 1;
  if (result == 0 && factor > 1) {
    const TSize large = MeasureAt(rows * factor, runs);
    if (large.viewer.empty()) {
      result = 1;
    } else {
      bench::TGrowthTable table("rows", rows, factor);
      table.Add({"result table (TSqlQueryAnswer)", bench::TIdeal::Linear,
                 bench::SpreadOf(base.viewer), bench::SpreadOf(large.viewer),
                 "QJsonDocument + copies", bench::SpreadOf(base.reference),
                 bench::SpreadOf(large.reference)});
      table.Print();
    }
  }
  InstallService<IDomainRegistries>(nullptr);
  return result;
}
