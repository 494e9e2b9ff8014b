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

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "SelectAnswer.h"
#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/libDate.h"

namespace {

constexpr qint64 kOption = 3600000123LL;

// The fields of the table benchmark's answer, with the domains a register gives them.
const std::pair<const char*, const char*> kFields[] = {
    {"nazwa", "1"},       {"symbol", "1"},  {"netto", "12"},  {"brutto", "12"},
    {"data", "10"},       {"zmiana", "11"}, {"aktywny", "4"}, {"id_sys_option", "8"},
    {"id_sys_user", "8"}, {"nip", "1"},     {"ilosc", "12"},  {"uwagi", "1"}};

TSysOptionDst* MakeDefinition() {
  auto* option = PNew<TSysOptionDst>();
  option->SetRowId(kOption);
  option->GetFieldList()->SetOwnsObjects(true);
  qint64 fieldId = kOption * 100;
  for (const auto& [name, domain] : kFields) {
    auto* field = PNew<TFieldDst>();
    field->SetRowId(++fieldId);
    field->SetOptionId(kOption);
    TDataDefinition* definition = field->GetFieldDefinition();
    definition->Name = QString::fromLatin1(name);
    definition->SetTitle(QString::fromLatin1(name));
    definition->Domain = FindFieldDomain(QString::fromLatin1(domain));
    option->GetFieldList()->Add(field);
  }
  return option;
}

// The option manager the filters find their model through.
class TBenchOwner : public TPObject, public IDataModelOwner {
public:
  bool IsMainManager() override { return true; }
  TPObject* AsOptionManager() override { return this; }
  TDataBaseModelDst* GetModel() override { return Model; }
  void ReloadTable(TTableDst*) override {}
  TDataBaseModelDst* Model = nullptr;
};

// A row as a plain struct, the reference.
struct TPlainRow {
  qint64 id = 0;
  QString nazwa, symbol, nip, uwagi;
  double netto = 0, brutto = 0, ilosc = 0;
  QDate data;
};

double Milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Time(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return Milliseconds(std::chrono::steady_clock::now() - start);
}

struct TFigures {
  std::vector<double> runs;
  double Median() {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }
  double Min() { return *std::min_element(runs.begin(), runs.end()); }
  double Max() { return *std::max_element(runs.begin(), runs.end()); }
};

int RowCount(TGridDataAbs* grid) { return grid ? grid->GetRowCount() : -1; }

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

  TDomainRegistries domains;
  TEditingValueParts values;
  TFilterModelFilters filters;
  TFilterModelParts parts;
  TSystemFilterGridData gridData;
  InstallService<IDomainRegistries>(&domains);
  InstallService<IValueParts>(&values);
  InstallService<IModelFilterFactory>(&filters);
  InstallService<IModelParts>(&parts);
  InstallService<ITableGridData>(&gridData);
  SetSharedZeroAmount(PMake<TCurrencyData>());
  SetDefaultFieldDomain(PMake<TDefaultDomain>());

  std::unique_ptr<TSysOptionDst> definition(MakeDefinition());
  const QByteArray answer = bench::MakeSelectAnswer(false, bench::kRows);
  auto table = std::unique_ptr<TTableDst>(PNew<TTableDst>());
  table->SetSysOption(definition.get());
  if (!TJsonParser::ParseUtf8(answer, table.get()) || table->GetRowCount() != bench::kRows) {
    std::fprintf(stderr, "the answer was not read whole\n");
    return 2;
  }

  TBenchOwner owner;
  auto model = std::make_unique<TDataBaseModelDst>(&owner);
  owner.Model = model.get();
  model->SetTable(table.get(), false, false);

  std::printf("Row filters of a data model over %d rows (%d runs; median [min, max] ms)\n",
              bench::kRows, runs);
  TGridDataAbs* all = nullptr;
  const double first = Time([&] { all = model->GetGrid(); });
  std::printf("first build (view filter): %9.1f ms, %d rows, %d of them kept as text\n", first,
              RowCount(all), KeptRows(table.get()));

  // The reference rows, made from the typed values of the same answer read apart, so that the
  // model's rows stay as the open leaves them.
  auto source = std::unique_ptr<TTableDst>(PNew<TTableDst>());
  source->SetSysOption(definition.get());
  if (!TJsonParser::ParseUtf8(answer, source.get())) return 2;
  std::vector<TPlainRow> plain;
  plain.reserve(size_t(source->GetRowCount()));
  for (int i = 0; i < source->GetRowCount(); ++i) {
    TTableRowDstAbs* row = source->GetRow(i);
    TPlainRow p;
    p.id = row->GetRowId();
    p.nazwa = row->GetValueByName(QStringLiteral("nazwa"))->GetString();
    p.symbol = row->GetValueByName(QStringLiteral("symbol"))->GetString();
    p.nip = row->GetValueByName(QStringLiteral("nip"))->GetString();
    p.uwagi = row->GetValueByName(QStringLiteral("uwagi"))->GetString();
    p.netto = row->GetValueByName(QStringLiteral("netto"))->GetAsFloat();
    p.brutto = row->GetValueByName(QStringLiteral("brutto"))->GetAsFloat();
    p.ilosc = row->GetValueByName(QStringLiteral("ilosc"))->GetAsFloat();
    p.data = QDate::fromString(
        DateToJsonText(row->GetValueByName(QStringLiteral("data"))->GetDateTime()), Qt::ISODate);
    plain.push_back(std::move(p));
  }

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
