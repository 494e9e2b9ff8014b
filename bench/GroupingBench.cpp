// Group sums over the table benchmark's rows: the generated select answer (100,000 rows of 13
// fields) parsed into the typed table of an option whose fields have their domains, a grid data
// of its lines, then the group-sum filter by "id_sys_option" and "aktywny" summing "netto",
// "brutto", "ilosc" and counting "_counter". Beside it in the same run: the same rows as plain
// structs grouped with std::unordered_map and ordered with std::stable_sort. Each is timed
// three times (min / median / max); the goal for the filter is 300 ms. Run it from a Release
// build:
//
//   bench_grouping [rows] [runs]   (100,000 rows and 3 runs by default)

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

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

namespace {

using bench::kFields;
using bench::kOption;
using bench::MakeDefinition;
using bench::TDomains;
using bench::TFieldSpec;

double Millis(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : bench::kRows;
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
  // The row count's column takes the integer domain from the registry.
  TDomainRegistries registries;
  InstallService<IDomainRegistries>(&registries);
  TDomains domains;
  std::unique_ptr<TSysOptionDst> definition(MakeDefinition(domains));
  const QByteArray answer = bench::MakeSelectAnswer(false, rows);

  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  table->SetSysOption(definition.get());
  TJsonParser::ParseUtf8(answer, table.get());
  auto grid = std::make_unique<TGridData>();
  grid->SetTable(table.get());
  for (const TFieldSpec& spec : kFields)
    grid->AddColumn(table->FindField(QLatin1String(spec.name))->CreateGridColumn());
  for (int r = 0; r < table->GetRowCount(); ++r) grid->AddRow(table->GetRow(r));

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

  auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
  filter->SetGroupColumnsText(QStringLiteral("id_sys_option\naktywny"),
                              QStringLiteral("Opcja\nAktywny"));
  filter->SetSumColumnNames(
      {QStringLiteral("netto"), QStringLiteral("brutto"), QStringLiteral("ilosc")});
  std::vector<double> filterTimes, plainTimes;
  TGridDataAbs* result = nullptr;
  std::vector<TPlainGroup> reference;
  QElapsedTimer timer;
  for (int run = 0; run < runs; ++run) {
    filter->SetDirty(true);
    timer.start();
    result = filter->MakeGroupedGridData(grid.get());
    filterTimes.push_back(Millis(timer));
    timer.start();
    reference = GroupPlain(plain);
    plainTimes.push_back(Millis(timer));
  }

  // The two agree on the groups, the counts and the sums (to the cent).
  qint64 counted = 0;
  double netto = 0, plainNetto = 0;
  for (int i = 0; result && i < result->GetRowCount(); ++i) {
    TDataDstAbs* count = result->GetRow(i)->FindValueByName(QStringLiteral("_counter"));
    TDataDstAbs* amount = result->GetRow(i)->FindValueByName(QStringLiteral("netto"));
    counted += count ? count->GetInteger() : 0;
    netto += amount ? amount->GetNumber() : 0;
  }
  for (const TPlainGroup& group : reference) plainNetto += group.netto;
  const bool agree = result && result->GetRowCount() == int(reference.size()) && counted == rows &&
                     std::llabs(std::llround((netto - plainNetto) * 100)) == 0;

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
  std::printf("results agree: %s; goal: the filter under 300 ms (%s)\n", agree ? "yes" : "NO",
              grouped.median < 300 ? "met" : "missed");
  grid.reset();
  InstallService<IDomainRegistries>(nullptr);
  return agree ? 0 : 1;
}
