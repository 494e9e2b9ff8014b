// Group sums over the table benchmark's rows: the generated select answer (100,000 rows of 13
// fields) parsed into the typed table of an option whose fields have their domains, a grid data
// of its lines, then the group-sum filter by "id_sys_option" and "aktywny" summing "netto",
// "brutto", "ilosc" and counting "_counter". Beside it in the same run: the same rows as plain
// structs grouped with std::unordered_map and ordered with std::stable_sort, and what a Qt
// developer writes over the same answer read by QJsonDocument: the rows' objects grouped in a
// QHash by their key texts, the amounts summed from their texts. The filter's rows hold their
// values then (the structs were read from them), as the document's objects are parsed: the
// grouping alone on both sides. Like for like from the answer's bytes in memory too: the parser
// reading them into the table and its grid data, then the filter grouping the rows as the read
// keeps them (a browse's first grouping), beside QJsonDocument parsing the same bytes and its
// objects grouped in the QHash. And through a socket for both: the answer frame served by a
// loopback peer, read by the program's link into the table, its grid data made and grouped,
// beside a bare client reading the same frame from a peer of its own, QJsonDocument parsing it
// and its objects grouped in the QHash. Each is timed three times (min / median / max); the goal
// for the filter is 300 ms a 100,000 rows. The whole is run again with ten times the rows
// (--factor) and the growth printed beside the ideal and the references'. Run it from a Release
// build:
//
//   bench_grouping [rows] [runs] [--factor=F] [--clock=cpu]
//   (100,000 rows, 3 runs, factor 10 by default)

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Growth.h"
#include "LoopbackPeer.h"
#include "MeasuringOption.h"
#include "SelectAnswer.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/Domains.h"
#include "filters/Grouping.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "serverlink/Orders.h"

namespace {

using bench::kFields;
using bench::kOption;
using bench::MakeDefinition;
using bench::TDomains;
using bench::TFieldSpec;

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct TSpread {
  double min = 0, median = 0, max = 0;
};

TSpread Spread(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], times.back()};
}

// The reference: the same rows as plain numbers.
struct TPlainRow {
  qint64 option = 0;
  bool active = false;
  double netto = 0, brutto = 0, quantity = 0;
};
struct TPlainGroup {
  qint64 option = 0;
  bool active = false;
  qint64 count = 0;
  double netto = 0, brutto = 0, quantity = 0;
};

std::vector<TPlainGroup> GroupPlain(const std::vector<TPlainRow>& rows) {
  std::unordered_map<qint64, size_t> index;
  std::vector<TPlainGroup> groups;
  for (const TPlainRow& row : rows) {
    const qint64 key = row.option * 2 + (row.active ? 1 : 0);
    auto [at, made] = index.try_emplace(key, groups.size());
    if (made) groups.push_back({row.option, row.active, 0, 0, 0, 0});
    TPlainGroup& group = groups[at->second];
    ++group.count;
    group.netto += row.netto;
    group.brutto += row.brutto;
    group.quantity += row.quantity;
  }
  std::stable_sort(groups.begin(), groups.end(), [](const TPlainGroup& a, const TPlainGroup& b) {
    return a.option != b.option ? a.option < b.option : a.active < b.active;
  });
  return groups;
}

// What a Qt developer writes: the rows' objects grouped by their key texts in a QHash, the
// amounts summed from their texts, the groups ordered by their keys.
struct TJsonGroup {
  QString option;
  bool active = false;
  qint64 count = 0;
  double netto = 0, brutto = 0, quantity = 0;
};

std::vector<TJsonGroup> GroupJson(const QJsonObject& rows) {
  QHash<QString, size_t> index;
  std::vector<TJsonGroup> groups;
  const QString option = QStringLiteral("id_sys_option"), active = QStringLiteral("aktywny");
  const QString netto = QStringLiteral("netto"), brutto = QStringLiteral("brutto"),
                quantity = QStringLiteral("ilosc");
  auto number = [](const QJsonValue& value) {
    return value.isString() ? value.toString().toDouble() : value.toDouble();
  };
  for (auto row = rows.begin(); row != rows.end(); ++row) {
    const QJsonObject members = row.value().toObject();
    const QString optionText = QString::number(members.value(option).toInteger());
    const bool isActive = members.value(active).toInt() != 0;
    const QString key = optionText + QChar(u'\0') + (isActive ? u'1' : u'0');
    auto at = index.constFind(key);
    if (at == index.constEnd()) {
      at = index.insert(key, groups.size());
      groups.push_back({optionText, isActive, 0, 0, 0, 0});
    }
    TJsonGroup& group = groups[*at];
    ++group.count;
    group.netto += number(members.value(netto));
    group.brutto += number(members.value(brutto));
    group.quantity += number(members.value(quantity));
  }
  std::stable_sort(groups.begin(), groups.end(), [](const TJsonGroup& a, const TJsonGroup& b) {
    return a.option != b.option ? a.option < b.option : a.active < b.active;
  });
  return groups;
}

struct TGroupingTimes {
  std::vector<double> filter, plain, json;
  // From the answer's bytes in memory: read and grouped, by each side.
  std::vector<double> fromBytes, jsonFromBytes;
  // Through a socket: the frame read and grouped, by each side.
  std::vector<double> fromSocket, jsonFromSocket;
  bool agree = false;
};

// The answer's bytes read into the typed table of the option and its grid data, as a browse
// holds a select's rows.
struct TReadRows {
  std::unique_ptr<TTableDst> table;
  std::unique_ptr<TGridData> grid;
};

void MakeGrid(TReadRows& read) {
  read.grid = std::make_unique<TGridData>();
  read.grid->SetTable(read.table.get());
  for (const TFieldSpec& spec : kFields)
    read.grid->AddColumn(read.table->FindField(QLatin1String(spec.name))->CreateGridColumn());
  for (int r = 0; r < read.table->GetRowCount(); ++r) read.grid->AddRow(read.table->GetRow(r));
}

TReadRows ReadRows(const QByteArray& answer, TSysOptionDst* definition) {
  TReadRows read;
  read.table.reset(PNew<TTableDst>());
  read.table->SetSysOption(definition);
  TJsonParser::ParseUtf8(answer, read.table.get());
  MakeGrid(read);
  return read;
}

// The answer frame asked for through the program's link, as a browse reads its rows.
TReadRows ReadThrough(TPortSender& link, TSysOptionDst* definition) {
  TReadRows read;
  read.table.reset(PNew<TTableDst>());
  read.table->SetSysOption(definition);
  const bench::TBenchOption option(kOption);
  link.SendOrderAndWait(
      TSelectFromOrder::CreateForOption(option, false, nullptr, QString(), QString(), 0),
      read.table.get(), false);
  MakeGrid(read);
  return read;
}

std::unique_ptr<TGroupSumFilter> MakeFilter() {
  auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
  filter->SetGroupColumnsText(QStringLiteral("id_sys_option\naktywny"),
                              QStringLiteral("Opcja\nAktywny"));
  filter->SetSumColumnNames(
      {QStringLiteral("netto"), QStringLiteral("brutto"), QStringLiteral("ilosc")});
  return filter;
}

// The count and the netto sum of a summary.
void Totals(TGridDataAbs* result, qint64& counted, double& netto) {
  counted = 0;
  netto = 0;
  for (int i = 0; result && i < result->GetRowCount(); ++i) {
    TDataDstAbs* count = result->GetRow(i)->FindValueByName(QStringLiteral("_counter"));
    TDataDstAbs* amount = result->GetRow(i)->FindValueByName(QStringLiteral("netto"));
    counted += count ? count->GetInteger() : 0;
    netto += amount ? amount->GetNumber() : 0;
  }
}

TGroupingTimes MeasureAt(int rows, int runs) {
  TGroupingTimes out;
  TDomains domains;
  std::unique_ptr<TSysOptionDst> definition(MakeDefinition(domains));
  const QByteArray answer = bench::MakeSelectAnswer(false, rows);
  const QJsonObject jsonRows = QJsonDocument::fromJson(answer).object();

  TReadRows read = ReadRows(answer, definition.get());
  TTableDst* table = read.table.get();
  TGridData* grid = read.grid.get();

  std::vector<TPlainRow> plain;
  plain.reserve(size_t(rows));
  for (int r = 0; r < table->GetRowCount(); ++r) {
    TTableRowDstAbs* row = table->GetRow(r);
    auto text = [row](const char* name) {
      TDataDstAbs* value = row->FindValue(QLatin1String(name));
      return value ? value->GetString() : QString();
    };
    plain.push_back({text("id_sys_option").toLongLong(), text("aktywny") == QLatin1String("1"),
                     text("netto").toDouble(), text("brutto").toDouble(),
                     text("ilosc").toDouble()});
  }

  std::unique_ptr<TGroupSumFilter> filter = MakeFilter();
  std::vector<double>&filterTimes = out.filter, &plainTimes = out.plain;
  std::vector<TJsonGroup> jsonGroups;
  TGridDataAbs* result = nullptr;
  std::vector<TPlainGroup> reference;
  bench::TTimer timer;
  for (int run = 0; run < runs; ++run) {
    filter->SetDirty(true);
    timer.start();
    result = filter->MakeGroupedGridData(grid);
    filterTimes.push_back(Millis(timer));
    timer.start();
    reference = GroupPlain(plain);
    plainTimes.push_back(Millis(timer));
    timer.start();
    jsonGroups = GroupJson(jsonRows);
    out.json.push_back(Millis(timer));
  }

  // From the bytes in memory, each side reads them and groups: the table's rows as the read
  // keeps them, the first grouping of a browse's rows; the document's objects. Measured after
  // the grouping alone, which then meets the heap as it always did.
  int fromBytesGroups = -1;
  qint64 fromBytesCounted = -1;
  double fromBytesNetto = 0;
  std::vector<TJsonGroup> jsonFromBytes;
  for (int run = 0; run < runs; ++run) {
    bench::TTimer timer;
    timer.start();
    {
      TReadRows fresh = ReadRows(answer, definition.get());
      std::unique_ptr<TGroupSumFilter> first = MakeFilter();
      TGridDataAbs* summary = first->MakeGroupedGridData(fresh.grid.get());
      out.fromBytes.push_back(Millis(timer));
      fromBytesGroups = summary ? summary->GetRowCount() : -1;
      Totals(summary, fromBytesCounted, fromBytesNetto);
    }
    timer.start();
    jsonFromBytes = GroupJson(QJsonDocument::fromJson(answer).object());
    out.jsonFromBytes.push_back(Millis(timer));
  }

  // Through a socket for both: the program's link to a peer serving the answer frame, and a bare
  // client of a peer of its own (a peer serves one connection at a time). The frame holds the
  // same rows as a level-1 select answer, as a browse's select is answered.
  const QByteArray frame = R"({"id":1,"checksum":"","isresponse":1,"data":)" + answer + "}";
  bench::TAnswerPeer peer(frame), clientPeer(frame);
  bench::TLinkToPeer link(peer.Port());
  bench::TRawClient client(clientPeer.Port());
  int fromSocketGroups = -1;
  qint64 fromSocketCounted = -1;
  double fromSocketNetto = 0;
  std::vector<TJsonGroup> jsonFromSocket;
  for (int run = 0; run < runs; ++run) {
    bench::TTimer timer;
    timer.start();
    {
      TReadRows fresh = ReadThrough(link.Link(), definition.get());
      std::unique_ptr<TGroupSumFilter> first = MakeFilter();
      TGridDataAbs* summary = first->MakeGroupedGridData(fresh.grid.get());
      out.fromSocket.push_back(Millis(timer));
      fromSocketGroups = summary ? summary->GetRowCount() : -1;
      Totals(summary, fromSocketCounted, fromSocketNetto);
    }
    timer.start();
    jsonFromSocket = GroupJson(
        QJsonDocument::fromJson(client.Ask()).object().value(QStringLiteral("data")).toObject());
    out.jsonFromSocket.push_back(Millis(timer));
  }

  // The two agree on the groups, the counts and the sums (to the cent).
  qint64 counted = 0;
  double netto = 0, plainNetto = 0;
  Totals(result, counted, netto);
  for (const TPlainGroup& group : reference) plainNetto += group.netto;
  const bool agree = result && result->GetRowCount() == int(reference.size()) && counted == rows &&
                     std::llabs(std::llround((netto - plainNetto) * 100)) == 0 &&
                     jsonGroups.size() == reference.size() &&
                     fromBytesGroups == int(reference.size()) && fromBytesCounted == rows &&
                     std::llabs(std::llround((fromBytesNetto - plainNetto) * 100)) == 0 &&
                     jsonFromBytes.size() == reference.size() &&
                     fromSocketGroups == int(reference.size()) && fromSocketCounted == rows &&
                     std::llabs(std::llround((fromSocketNetto - plainNetto) * 100)) == 0 &&
                     jsonFromSocket.size() == reference.size();

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  const TSpread grouped = Spread(filterTimes), structs = Spread(plainTimes);
  std::printf(
      "%d rows, %d groups by id_sys_option and aktywny; sums of netto, brutto, ilosc "
      "and _counter; %d runs; load %.2f %.2f %.2f\n",
      rows, result ? result->GetRowCount() : 0, runs, load[0], load[1], load[2]);
  std::printf("%-38s %9s %9s %9s\n", "", "min", "median", "max");
  std::printf("%-38s %6.1f ms %6.1f ms %6.1f ms\n", "group-sum filter", grouped.min, grouped.median,
              grouped.max);
  std::printf("%-38s %6.2f ms %6.2f ms %6.2f ms\n", "structs, unordered_map + stable_sort",
              structs.min, structs.median, structs.max);
  std::printf("%-38s %9.0f %9.0f %9.0f\n", "ratio", grouped.min / structs.min,
              grouped.median / structs.median, grouped.max / structs.max);
  const TSpread json = Spread(out.json);
  std::printf("%-38s %6.1f ms %6.1f ms %6.1f ms\n", "QJsonDocument rows grouped in a QHash",
              json.min, json.median, json.max);
  std::printf("%-38s %9.2f %9.2f %9.2f\n", "share of the QHash's time", grouped.min / json.min,
              grouped.median / json.median, grouped.max / json.max);
  const TSpread bytes = Spread(out.fromBytes), jsonBytes = Spread(out.jsonFromBytes);
  std::printf("from the answer's bytes in memory, read and grouped:\n");
  std::printf("%-38s %6.1f ms %6.1f ms %6.1f ms\n", "  parser, grid data, group-sum filter",
              bytes.min, bytes.median, bytes.max);
  std::printf("%-38s %6.1f ms %6.1f ms %6.1f ms\n", "  QJsonDocument, grouped in a QHash",
              jsonBytes.min, jsonBytes.median, jsonBytes.max);
  std::printf("%-38s %9.2f %9.2f %9.2f\n", "  share", bytes.min / jsonBytes.min,
              bytes.median / jsonBytes.median, bytes.max / jsonBytes.max);
  const TSpread socket = Spread(out.fromSocket), jsonSocket = Spread(out.jsonFromSocket);
  std::printf("through a loopback socket, the answer frame read and grouped:\n");
  std::printf("%-38s %6.1f ms %6.1f ms %6.1f ms\n", "  link, grid data, group-sum filter",
              socket.min, socket.median, socket.max);
  std::printf("%-38s %6.1f ms %6.1f ms %6.1f ms\n", "  bare client, QJsonDocument, QHash",
              jsonSocket.min, jsonSocket.median, jsonSocket.max);
  std::printf("%-38s %9.2f %9.2f %9.2f\n", "  share", socket.min / jsonSocket.min,
              socket.median / jsonSocket.median, socket.max / jsonSocket.max);
  const double goal = 300.0 * rows / bench::kRows;
  std::printf("results agree: %s; goal: the filter under %.0f ms (%s)\n", agree ? "yes" : "NO",
              goal, grouped.median < goal ? "met" : "missed");
  out.agree = agree;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int factor = bench::TakeFactor(argc, argv);
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : bench::kRows;
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
  // The row count's column takes the integer domain from the registry.
  TDomainRegistries registries;
  InstallService<IDomainRegistries>(&registries);
  const TGroupingTimes base = MeasureAt(rows, runs);
  bool agree = base.agree;
  if (factor > 1) {
    const TGroupingTimes large = MeasureAt(rows * factor, runs);
    agree = agree && large.agree;
    bench::TGrowthTable growth("rows", rows, factor);
    growth.Add({"group-sum filter", bench::TIdeal::Linear, bench::SpreadOf(base.filter),
                bench::SpreadOf(large.filter), "QJsonDocument rows in a QHash",
                bench::SpreadOf(base.json), bench::SpreadOf(large.json)});
    growth.Add({"read and grouped, from the bytes", bench::TIdeal::Linear,
                bench::SpreadOf(base.fromBytes), bench::SpreadOf(large.fromBytes),
                "QJsonDocument read and grouped", bench::SpreadOf(base.jsonFromBytes),
                bench::SpreadOf(large.jsonFromBytes)});
    growth.Add({"read and grouped, through a socket", bench::TIdeal::Linear,
                bench::SpreadOf(base.fromSocket), bench::SpreadOf(large.fromSocket),
                "QJsonDocument, through a socket", bench::SpreadOf(base.jsonFromSocket),
                bench::SpreadOf(large.jsonFromSocket)});
    growth.Add({"",
                bench::TIdeal::Linear,
                {},
                {},
                "structs, unordered_map",
                bench::SpreadOf(base.plain),
                bench::SpreadOf(large.plain)});
    growth.Print();
  }
  InstallService<IDomainRegistries>(nullptr);
  return agree ? 0 : 1;
}
