// The row filters of a data model over the table benchmark's rows (13 fields, typed by their
// domains), at 100,000 rows and at the size factor times as many in the same process, the two sizes
// taking turns filter by filter (each filter's runs at one size right after those at the other):
// the search text "kraków" over the rows as the open leaves them (kept as text), a text condition
// ("symbol" equality), a date period (a quarter of "data"), and the search and the period again
// once every row's values are made; each built with the view filter's grid data already made, as
// after the first build; the first build itself is reported apart. Beside them, in the same run,
// the references a Qt developer would pick for the same rows: a QSortFilterProxyModel over a table
// model of plain structs (the symbol by an anchored expression on its column, the quarter by a
// filterAcceptsRow over the dates) and a plain loop over the structs. The search looks where the
// program's does, in every shown column's text: its proxy filters a table model of the grid's
// display texts (made once from the same answer's values) in all columns by the fixed string, and
// its loop asks each of those texts; beside them, the search of the four text columns alone that
// the references once made. The goal: at most half the best reference's time at every size.
//
//   bench_filters [runs] --factor=F --clock=cpu   (3 runs by default; min / median / max)
//   bench_filters [runs] --factor=F --model-only  (the data model alone at both sizes, to profile
//                                                  it; --factor=1 for the first size alone)
//   bench_filters [runs] --model-only --goal=K    (the K-th filter alone, from 0, to profile it)

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <algorithm>
#include <coroutine>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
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

struct TGoalFigures {
  std::string name;
  TFigures model, proxy, plain;
  // The search over the four text columns alone, by the proxy and by the loop.
  TFigures fourProxy, fourPlain;
  bool agree = true;
};

bool ModelOnly = false;
// The one filter measured, by its place; -1 for all.
int OnlyGoal = -1;

// A measurement that gives way before each filter, so that the two sizes take turns: the machine
// is shared, and its speed changes from one minute to the next; taken minutes apart, the sizes
// would meet different loads and their ratio would tell the load.
class TTurns {
public:
  struct promise_type {
    TTurns get_return_object() {
      return TTurns(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    std::suspend_always yield_value(int) noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  explicit TTurns(std::coroutine_handle<promise_type> handle) : FHandle(handle) {}
  TTurns(TTurns&& other) noexcept : FHandle(std::exchange(other.FHandle, {})) {}
  TTurns& operator=(TTurns&&) = delete;
  ~TTurns() {
    if (FHandle) FHandle.destroy();
  }
  // Runs to the next turn; false once the measurement is done.
  bool Step() {
    if (FHandle && !FHandle.done()) FHandle.resume();
    return FHandle && !FHandle.done();
  }

private:
  std::coroutine_handle<promise_type> FHandle;
};

// Appends printf-formatted text: each size's lines are printed together once both are done.
__attribute__((format(printf, 2, 3))) void Say(std::string& out, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  out += line;
}

// The filters over that many rows, into `figures`, their lines into `report`; the services
// are the caller's.
TTurns MeasureAt(int rowCount, int runs, std::vector<TGoalFigures>& figures, std::string& report) {
  std::unique_ptr<TSysOptionDst> definition(MakeFilterDefinition(kOption));
  const QByteArray answer = MakeSelectAnswer(false, rowCount);
  std::unique_ptr<TTableDst> table = ReadFilterTable(definition.get(), answer, rowCount);
  if (!table) std::exit(2);

  TFilterBenchOwner owner;
  auto model = std::make_unique<TDataBaseModelDst>(&owner);
  owner.Model = model.get();
  model->SetTable(table.get(), false, false);

  Say(report, "\nRow filters of a data model over %d rows (%d runs; min / median / max ms)\n",
      rowCount, runs);
  TGridDataAbs* all = nullptr;
  const double first = Time([&] { all = model->GetGrid(); });
  Say(report, "first build (view filter): %9.1f ms, %d rows, %d of them kept as text\n", first,
      RowCount(all), KeptRows(table.get()));

  // The reference rows, made from the typed values of the same answer read apart, so that the
  // model's rows stay as the open leaves them.
  std::vector<TPlainRow> plain;
  std::vector<QString> shownTexts;
  int shownColumns = 0;
  // The model alone needs none of them.
  if (!ModelOnly) {
    auto source = std::unique_ptr<TTableDst>(PNew<TTableDst>());
    source->SetSysOption(definition.get());
    if (!TJsonParser::ParseUtf8(answer, source.get())) std::exit(2);
    plain = ReadPlainRows(source.get());
    // The grid's display texts of every shown column, line by line.
    TFilterBenchOwner shownOwner;
    auto shownModel = std::make_unique<TDataBaseModelDst>(&shownOwner);
    shownOwner.Model = shownModel.get();
    shownModel->SetTable(source.get(), false, false);
    TGridDataAbs* grid = shownModel->GetGrid();
    TGridColumnList* columns = grid ? grid->GetColumnList() : nullptr;
    if (!columns || grid->GetRowCount() != rowCount) std::exit(2);
    // A column no line has a value for shows nothing: the reference's model leaves it out.
    std::vector<IGridColumn*> searched;
    for (int c = 0; c < columns->GetCount(); ++c) {
      IGridColumn* column = columns->GetColumn(c);
      bool held = false;
      for (int r = 0; r < grid->GetRowCount() && !held; ++r)
        held = grid->GetRow(r)->GetValueForColumn(column) != nullptr;
      if (held) searched.push_back(column);
    }
    shownColumns = int(searched.size());
    shownTexts.reserve(size_t(rowCount) * searched.size());
    for (int r = 0; r < grid->GetRowCount(); ++r)
      for (IGridColumn* column : searched) {
        TDataDstAbs* value = grid->GetRow(r)->GetValueForColumn(column);
        shownTexts.push_back(value ? value->GetDisplayTextPlain() : QString());
      }
    shownModel.reset();
  }
  TPlainRowsModel texts(plain, false), dated(plain, true);
  TShownTextsModel shown(std::move(shownTexts), shownColumns);
  if (!ModelOnly)
    Say(report, "the search's references read the grid's %d shown columns' texts\n", shownColumns);
  // Taking a filter off a proxy of a million rows puts its rows back one block at a time, for
  // minutes: each measure starts from a new proxy instead (made and dropped off the clock).
  std::unique_ptr<TAcceptProxy> proxy;
  auto newProxy = [&](QAbstractItemModel* source, int column) {
    proxy.reset();
    proxy = std::make_unique<TAcceptProxy>();
    proxy->setSourceModel(source);
    proxy->setFilterKeyColumn(column);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
  };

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
    std::function<void()> set, clear;
    // The proxy's filter set (timed with its row count) and taken off.
    std::function<void()> proxyMake;
    std::function<int()> proxySet;
    // The loop's test of a row, by its place.
    std::function<bool(size_t)> test;
    // The search of the four text columns alone, measured beside the search of the shown texts.
    bool fourColumns = false;
  };
  const TGoal symbolGoal = {
      "\"symbol\" = 'FV/123/04'",
      [&] { model->SetCondition(symbolCondition.get(), false, true); },
      [&] { model->SetCondition(nullptr, false, true); },
      [&] { newProxy(&texts, 1); },
      [&] {
        proxy->setFilterRegularExpression(QRegularExpression(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(symbol)),
            QRegularExpression::CaseInsensitiveOption));
        return proxy->rowCount();
      },
      [&](size_t i) { return plain[i].symbol.compare(symbol, Qt::CaseInsensitive) == 0; }};
  // Every row's values made, as an editor or a sort would make them (off the clock).
  auto makeValues = [&] {
    for (int i = 0; i < table->GetRowCount(); ++i) table->GetRow(i)->GetValueCount();
  };
  auto searchGoal = [&](const char* name, bool made) {
    return TGoal{name,
                 [&, made] {
                   if (made) makeValues();
                   searchFilter->SetSearchText(search);
                   searchFilter->SetDirty(true);
                   searchFilter->SetActive(true);
                 },
                 [&] {
                   searchFilter->SetSearchText(QString());
                   searchFilter->SetDirty(true);
                   searchFilter->SetActive(false);
                 },
                 [&] { newProxy(&shown, -1); },
                 [&] {
                   proxy->setFilterFixedString(search);
                   return proxy->rowCount();
                 },
                 [&](size_t i) {
                   for (int c = 0; c < shown.Columns(); ++c)
                     if (shown.Text(int(i), c).contains(search, Qt::CaseInsensitive)) return true;
                   return false;
                 },
                 true};
  };
  auto quarterGoal = [&](const char* name, bool made) {
    return TGoal{
        name,
        [&, made] {
          if (made) makeValues();
          model->SetCondition(quarterCondition.get(), false, true);
        },
        [&] { model->SetCondition(nullptr, false, true); },
        [&] { newProxy(&dated, 4); },
        [&] {
          proxy->Accept = [&](QAbstractItemModel* source, int row) {
            const QDate date = source->index(row, 4).data().toDate();
            return date >= quarterStart && date < quarterEnd;
          };
          proxy->Refilter();
          return proxy->rowCount();
        },
        [&](size_t i) { return plain[i].data >= quarterStart && plain[i].data < quarterEnd; }};
  };
  // The search first, over the rows as the open leaves them (kept as text); the conditions
  // (their first run is the first filter over kept rows), and the search and the quarter again
  // once every row's values are made.
  const TGoal goals[] = {searchGoal("search \"kraków\" (kept)", false), symbolGoal,
                         quarterGoal("\"data\" in Q2 2018", false),
                         searchGoal("search, values made", true),
                         quarterGoal("\"data\" in Q2, values made", true)};

  Say(report, "%-26s %8s %26s %26s %26s %8s\n", "filter", "rows", "data model",
      "QSortFilterProxyModel", "loop over structs", "of best");
  for (size_t index = 0; index < std::size(goals); ++index) {
    const TGoal& goal = goals[index];
    if (OnlyGoal >= 0 && size_t(OnlyGoal) != index) continue;
    TGoalFigures out;
    out.name = goal.name;
    int rows = 0, proxyRows = 0, fourRows = 0;
    size_t plainRows = 0;
    // The other size measures this filter just before: a run at one size follows the run
    // before it at the same size, as it would alone, and the two sizes' runs are seconds apart.
    co_yield 0;
    for (int run = 0; run < runs; ++run) {
      goal.set();
      out.model.runs.push_back(Time([&] { rows = RowCount(model->GetGrid()); }));
      goal.clear();
      model->GetGrid();
      if (ModelOnly) continue;
      goal.proxyMake();
      out.proxy.runs.push_back(Time([&] { proxyRows = goal.proxySet(); }));
      proxy.reset();
      std::vector<const TPlainRow*> result;
      out.plain.runs.push_back(Time([&] {
        result.clear();
        result.reserve(plain.size());
        for (size_t i = 0; i < plain.size(); ++i)
          if (goal.test(i)) result.push_back(&plain[i]);
      }));
      plainRows = result.size();
      if (!goal.fourColumns) continue;
      newProxy(&texts, -1);
      out.fourProxy.runs.push_back(Time([&] {
        proxy->setFilterFixedString(search);
        fourRows = proxy->rowCount();
      }));
      proxy.reset();
      out.fourPlain.runs.push_back(Time([&] {
        result.clear();
        result.reserve(plain.size());
        for (const TPlainRow& r : plain)
          if (r.nazwa.contains(search, Qt::CaseInsensitive) ||
              r.symbol.contains(search, Qt::CaseInsensitive) ||
              r.nip.contains(search, Qt::CaseInsensitive) ||
              r.uwagi.contains(search, Qt::CaseInsensitive))
            result.push_back(&r);
      }));
    }
    const double firstRun = out.model.runs.front();
    if (ModelOnly) {
      Say(report, "%-26s %8d %8.2f/%7.2f/%8.2f\n", goal.name, rows, out.model.Min(),
          out.model.Median(), out.model.Max());
      figures.push_back(std::move(out));
      continue;
    }
    out.agree = size_t(rows) == plainRows && rows == proxyRows;
    const double m = out.model.Median();
    const double best = std::min(out.proxy.Median(), out.plain.Median());
    // The share of the proxy's time beside it: the reference a view of the rows would take.
    Say(report,
        "%-26s %8d %8.2f/%7.2f/%8.2f %8.2f/%7.2f/%8.2f %8.2f/%7.2f/%8.2f %7.2fx (proxy %.2f)%s\n",
        goal.name, rows, out.model.Min(), m, out.model.Max(), out.proxy.Min(), out.proxy.Median(),
        out.proxy.Max(), out.plain.Min(), out.plain.Median(), out.plain.Max(),
        best > 0 ? m / best : 0.0, out.proxy.Median() > 0 ? m / out.proxy.Median() : 0.0,
        out.agree ? "" : "  (row counts differ)");
    Say(report, "%-26s first run %8.2f ms\n", "", firstRun);
    if (goal.fourColumns)
      Say(report,
          "%-26s four text columns alone: proxy %.2f/%.2f/%.2f, loop %.2f/%.2f/%.2f ms, "
          "%d rows; %.2fx of the better\n",
          "", out.fourProxy.Min(), out.fourProxy.Median(), out.fourProxy.Max(), out.fourPlain.Min(),
          out.fourPlain.Median(), out.fourPlain.Max(), fourRows,
          m / std::min(out.fourProxy.Median(), out.fourPlain.Median()));
    figures.push_back(std::move(out));
  }
  Say(report, "rows still kept as text after the filters: %d; load %.2f\n", KeptRows(table.get()),
      LoadNow());
  model.reset();
  table.reset();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int factor = TakeFactor(argc, argv);
  for (int i = 1; i < argc;) {
    if (std::strcmp(argv[i], "--model-only") == 0)
      ModelOnly = true;
    else if (std::strncmp(argv[i], "--goal=", 7) == 0)
      OnlyGoal = std::atoi(argv[i] + 7);
    else {
      ++i;
      continue;
    }
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
  }
  // One filter alone is for profiling: its reference is not measured.
  if (OnlyGoal >= 0) ModelOnly = true;
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

  std::vector<TGoalFigures> small, large;
  std::string smallReport, largeReport;
  {
    TFilterModelParts parts;
    TFilterBenchServices services(&parts);
    // Both sizes are set up, then take turns filter by filter.
    TTurns smallTurns = MeasureAt(kRows, runs, small, smallReport);
    std::optional<TTurns> largeTurns;
    if (factor > 1) largeTurns.emplace(MeasureAt(kRows * factor, runs, large, largeReport));
    for (bool more = true; more;) {
      more = smallTurns.Step();
      if (largeTurns) more = largeTurns->Step() || more;
    }
    InstallService<ITableGridData>(nullptr);
    InstallService<IModelParts>(nullptr);
    InstallService<IModelFilterFactory>(nullptr);
    InstallService<IValueParts>(nullptr);
    InstallService<IDomainRegistries>(nullptr);
  }
  std::fputs(smallReport.c_str(), stdout);
  std::fputs(largeReport.c_str(), stdout);
  if (ModelOnly) return 0;
  bool met = true, agree = true;
  auto judge = [&](std::vector<TGoalFigures>& figures) {
    for (TGoalFigures& goal : figures) {
      agree = agree && goal.agree;
      met = met && goal.model.Median() <= 0.5 * std::min(goal.proxy.Median(), goal.plain.Median());
    }
  };
  judge(small);
  if (factor > 1) {
    judge(large);
    // A filter costs n, yet its growth is held to n log n, the goal of every feature.
    TGrowthTable growth("rows", kRows, factor);
    for (size_t i = 0; i < small.size(); ++i) {
      growth.Add({small[i].name, TIdeal::NLogN, small[i].model.Spread(), large[i].model.Spread(),
                  "QSortFilterProxyModel", small[i].proxy.Spread(), large[i].proxy.Spread()});
      growth.Add({"",
                  TIdeal::NLogN,
                  {},
                  {},
                  "loop over structs",
                  small[i].plain.Spread(),
                  large[i].plain.Spread()});
    }
    growth.Print();
  }
  std::printf(
      "\nrow counts agree: %s; goal (at most half the best reference's median at every "
      "size): %s\n",
      agree ? "yes" : "NO", met ? "met" : "missed");
  return agree ? 0 : 1;
}
