// The row filters of a data model over the table benchmark's 100,000 rows (13 fields, typed by
// their domains): the search text "kraków" over the rows as the open leaves them (kept as text),
// a text condition ("symbol" equality), a date period (a quarter of "data"), and the search again
// over the values the conditions made; each built with the view filter's grid data already made,
// as after the first build; the first build itself is reported apart. Beside them, in the same run,
// the same rows as plain structs through std::copy_if (and std::stable_sort of the result by
// "nazwa", as a grid shows it sorted), with the ratios. The goal is 100 ms a filter.
//
//   bench_filters [runs]      (default 7; each figure is the median of the runs, min and max
//                              beside it)

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "FilterBenchRows.h"
#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataBaseDstAbs.h"
#include "filters/Conditions.h"

using namespace bench;

namespace {

constexpr qint64 kOption = 3600000123LL;

// Rows whose values are not made yet.
int KeptRows(TTableDst* table) {
  int kept = 0;
  for (int i = 0; i < table->GetRowCount(); ++i) kept += table->GetRow(i)->HasDeferredMembers();
  return kept;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;

  TFilterModelParts parts;
  TFilterBenchServices services(&parts);

  std::unique_ptr<TSysOptionDst> definition(MakeFilterDefinition(kOption));
  const QByteArray answer = MakeSelectAnswer(false, kRows);
  std::unique_ptr<TTableDst> table = ReadFilterTable(definition.get(), answer);
  if (!table) return 2;

  TFilterBenchOwner owner;
  auto model = std::make_unique<TDataBaseModelDst>(&owner);
  owner.Model = model.get();
  model->SetTable(table.get(), false, false);

  std::printf("Row filters of a data model over %d rows (%d runs; median [min, max] ms)\n", kRows,
              runs);
  TGridDataAbs* all = nullptr;
  const double first = Time([&] { all = model->GetGrid(); });
  std::printf("first build (view filter): %9.1f ms, %d rows, %d of them kept as text\n", first,
              RowCount(all), KeptRows(table.get()));

  // The reference rows, made from the typed values of the same answer read apart, so that the
  // model's rows stay as the open leaves them.
  auto source = std::unique_ptr<TTableDst>(PNew<TTableDst>());
  source->SetSysOption(definition.get());
  if (!TJsonParser::ParseUtf8(answer, source.get())) return 2;
  const std::vector<TPlainRow> plain = ReadPlainRows(source.get());

  TFieldDstAbs* symbolField = table->FindField(QStringLiteral("symbol"));
  TFieldDstAbs* dateField = table->FindField(QStringLiteral("data"));
  const QString symbol = QStringLiteral("FV/123/04");
  const QString search = QStringLiteral("kraków");
  const QDate quarterStart(2018, 4, 1), quarterEnd(2018, 7, 1);

  auto symbolCondition =
      TParamEqualValueCondition::CreateForDefinition(symbolField->GetFieldDefinition());
  symbolCondition->SetValueText(symbol);
  auto quarterCondition = TFieldDateTimeCondition::CreateForField(
      dateField, JsonTextToDate(quarterStart.toString(Qt::ISODate)),
      JsonTextToDate(quarterEnd.toString(Qt::ISODate)));
  quarterCondition->SetComparison(1);
  TModelFilterAbs* searchFilter = model->GetFilter(TModelFilterKind::fkSearch);

  struct TGoal {
    const char* name;
    std::function<void()> set;
    std::function<void()> clear;
    std::function<bool(const TPlainRow&)> test;
    // The filter's test of one line alone, to tell what a missed goal spends its time on.
    std::function<bool(IGridRow*)> line;
  };
  const TGoal symbolGoal = {"\"symbol\" = 'FV/123/04'",
                            [&] { model->SetCondition(symbolCondition.get(), false, true); },
                            [&] { model->SetCondition(nullptr, false, true); },
                            [&](const TPlainRow& r) { return r.symbol == symbol; },
                            [&](IGridRow* line) { return symbolCondition->Matches(line); }};
  // The search as the lines' own test runs it (over rows kept as text, as the filter does).
  TKeptRowSearch lineSearch(all);
  auto searchGoal = [&](const char* name) {
    return TGoal{name,
                 [&] {
                   searchFilter->SetSearchText(search);
                   searchFilter->SetDirty(true);
                   searchFilter->SetActive(true);
                 },
                 [&] {
                   searchFilter->SetSearchText(QString());
                   searchFilter->SetDirty(true);
                   searchFilter->SetActive(false);
                 },
                 [&](const TPlainRow& r) {
                   return r.nazwa.contains(search, Qt::CaseInsensitive) ||
                          r.symbol.contains(search, Qt::CaseInsensitive) ||
                          r.nip.contains(search, Qt::CaseInsensitive) ||
                          r.uwagi.contains(search, Qt::CaseInsensitive);
                 },
                 [&](IGridRow* line) { return lineSearch.Matches(line, search); }};
  };
  const TGoal quarterGoal = {
      "\"data\" in Q2 2018", [&] { model->SetCondition(quarterCondition.get(), false, true); },
      [&] { model->SetCondition(nullptr, false, true); },
      [&](const TPlainRow& r) { return r.data >= quarterStart && r.data < quarterEnd; },
      [&](IGridRow* line) { return quarterCondition->Matches(line); }};
  // The search first, over the rows as the open leaves them (kept as text); the conditions
  // then make the values they test, and the search runs again over made values.
  const TGoal goals[] = {searchGoal("search \"kraków\""), symbolGoal, quarterGoal,
                         searchGoal("search, values made")};

  std::printf("%-26s %8s %26s %26s %26s %9s %9s\n", "filter", "rows", "data model", "std::copy_if",
              "copy_if + stable_sort", "ratio", "ratio+s");
  bool missed = false;
  for (const TGoal& goal : goals) {
    TFigures model_, copy, sorted;
    int rows = 0;
    size_t plainRows = 0;
    for (int run = 0; run < runs; ++run) {
      goal.set();
      model_.runs.push_back(Time([&] { rows = RowCount(model->GetGrid()); }));
      goal.clear();
      model->GetGrid();
      std::vector<const TPlainRow*> result;
      copy.runs.push_back(Time([&] {
        result.clear();
        result.reserve(plain.size());
        for (const TPlainRow& r : plain)
          if (goal.test(r)) result.push_back(&r);
      }));
      std::vector<const TPlainRow*> result2;
      sorted.runs.push_back(Time([&] {
        result2.reserve(plain.size());
        std::vector<const TPlainRow*> all2;
        all2.reserve(plain.size());
        for (const TPlainRow& r : plain) all2.push_back(&r);
        std::copy_if(all2.begin(), all2.end(), std::back_inserter(result2),
                     [&](const TPlainRow* r) { return goal.test(*r); });
        std::stable_sort(
            result2.begin(), result2.end(),
            [](const TPlainRow* a, const TPlainRow* b) { return a->nazwa < b->nazwa; });
      }));
      plainRows = result.size();
    }
    const double m = model_.Median(), c = copy.Median(), s = sorted.Median();
    std::printf(
        "%-26s %8d %8.2f [%6.2f, %6.2f] %8.2f [%6.2f, %6.2f] %8.2f [%6.2f, %6.2f] %8.1fx "
        "%8.1fx%s\n",
        goal.name, rows, m, model_.Min(), model_.Max(), c, copy.Min(), copy.Max(), s, sorted.Min(),
        sorted.Max(), c > 0 ? m / c : 0.0, s > 0 ? m / s : 0.0,
        size_t(rows) == plainRows ? "" : "  (row counts differ)");
    if (m >= 100) {
      missed = true;
      // The row test alone over every line of the view, against the whole build.
      TFigures test;
      for (int run = 0; run < runs; ++run)
        test.runs.push_back(Time([&] {
          for (int i = 0; i < all->GetRowCount(); ++i) goal.line(all->GetRow(i));
        }));
      const double t = test.Median();
      std::printf("  goal of 100 ms missed: the test of each line costs %.2f ms of the %.2f (%s)\n",
                  t, m,
                  t >= m / 2 ? "the value comparison dominates"
                             : "the filter's result and the chain dominate");
    }
  }
  std::printf("rows still kept as text after the filters: %d\n", KeptRows(table.get()));
  model.reset();
  source.reset();
  table.reset();
  InstallService<ITableGridData>(nullptr);
  InstallService<IModelParts>(nullptr);
  InstallService<IModelFilterFactory>(nullptr);
  InstallService<IValueParts>(nullptr);
  InstallService<IDomainRegistries>(nullptr);
  return missed ? 1 : 0;
}
