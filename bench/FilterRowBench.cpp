// The filter row of a data model over the table benchmark's 100,000 rows, and over the size factor
// times as many in the same process: each key of "kraków"
// typed into the "nazwa" column's filter (the column filter made dirty and the grid rebuilt from
// it, as the browse does at every key), and a dictionary filter of five "id_sys_option" ids. The
// editors test values as the filter row's do: the text box by the value's search-text match, the
// dictionary by the value's stored text among the chosen ids. Beside them, in the same run: the
// same rows as plain structs through std::copy_if, and a QSortFilterProxyModel over a
// QStandardItemModel of the two columns. The goals: 100 ms a key and 100 ms for the ids at
// 100,000 rows, and at most half the best reference's time at every size.
//
//   bench_filterrow [runs] --factor=F --clock=cpu   (default 3 runs; min / median / max over
//                                                   every key of every run)

#include <QtCore/QRegularExpression>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QStandardItemModel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

#include "FilterBenchRows.h"
#include "datamodel/GridRow.h"
#include "editing/ModelFilterRow.h"

using namespace bench;

namespace {

constexpr qint64 kOption = 3600000124LL;

// The filter row's text box: the trimmed text, matched as the value's search text.
class TTextFilter : public TColumnFilterEditAbs {
public:
  void Init(TPObject*, TDataDefinition*, bool, const QString&, const QString&,
            const QString&) override {}
  bool IsActive() override { return !Text.trimmed().isEmpty(); }
  bool Matches(TDataDstAbs* value) override {
    const QString text = Text.trimmed();
    if (text.isEmpty()) return true;
    return value && value->MatchesSearchText(text);
  }
  QString GetText() override { return Text; }
  void Clear() override { Text.clear(); }
  void Apply() override {}
  void Display() override {}
  void SetVisible(bool) override {}
  void AttachToGrid(TPObject*) override {}
  QString Text;
};

// The dictionary's chosen ids: the value's stored text ("0" when empty) must be one of them.
class TIdFilter : public TColumnFilterEditAbs {
public:
  TKind Kind() override { return fkDictionary; }
  void Init(TPObject*, TDataDefinition*, bool, const QString&, const QString&,
            const QString&) override {}
  bool IsActive() override { return !Ids.isEmpty(); }
  bool Matches(TDataDstAbs* value) override {
    if (Ids.isEmpty()) return true;
    QString text = value ? value->GetRawText() : QString();
    if (text.isEmpty()) text = QStringLiteral("0");
    return Ids.contains(text);
  }
  // As the dictionary tells a pass what its chosen ids are.
  bool GetPassingNumberTexts(QStringList& texts) override {
    if (Ids.isEmpty()) return false;
    texts = Ids;
    return true;
  }
  QString GetText() override { return Ids.join(u','); }
  void Clear() override { Ids.clear(); }
  void Apply() override {}
  void Display() override {}
  void SetVisible(bool) override {}
  void AttachToGrid(TPObject*) override {}
  QStringList Ids;
};

class TBenchParts : public TFilterModelParts {
public:
  std::unique_ptr<TColumnFilterEditAbs> CreateColumnFilterEdit(IGridColumn* column) override {
    if (column->Name == QLatin1String("id_sys_option")) return PMake<TIdFilter>();
    return nullptr;
  }
  std::unique_ptr<TColumnFilterEditAbs> CreateSimpleFilterEdit() override {
    return PMake<TTextFilter>();
  }
};

struct TRowFigures {
  TFigures keyModel, keyPlain, keyProxy, idsModel, idsPlain, idsProxy;
  bool agree = true;
};

TRowFigures MeasureAt(int rowCount, int runs) {
  TBenchParts parts;
  TFilterBenchServices services(&parts);

  std::unique_ptr<TSysOptionDst> definition(MakeFilterDefinition(kOption));
  const QByteArray answer = MakeSelectAnswer(false, rowCount);
  std::unique_ptr<TTableDst> table = ReadFilterTable(definition.get(), answer, rowCount);
  if (!table) std::exit(2);
  TFilterBenchOwner owner;
  auto model = std::make_unique<TDataBaseModelDst>(&owner);
  owner.Model = model.get();
  model->SetTable(table.get(), false, false);
  const double first = Time([&] { model->GetGrid(); });

  auto* text =
      dynamic_cast<TTextFilter*>(model->FilterRow().GetColumnFilterEdit(QStringLiteral("nazwa")));
  auto* ids = dynamic_cast<TIdFilter*>(
      model->FilterRow().GetColumnFilterEdit(QStringLiteral("id_sys_option")));
  if (!text || !ids) {
    std::fprintf(stderr, "the filter row made no editors\n");
    std::exit(2);
  }
  TModelFilterAbs* columnFilter = model->GetFilter(TModelFilterKind::fkColumnSearch);
  // What the browse does after an editor changed: the column filter and those after it rebuild.
  auto rebuild = [&] {
    columnFilter->SetDirty(true);
    return RowCount(model->GetGrid());
  };

  // The references: plain structs (of the same answer read apart, so that the model's rows stay
  // as the open leaves them), and Qt's item models, of the same rows.
  std::vector<TPlainRow> plain;
  {
    auto source = std::unique_ptr<TTableDst>(PNew<TTableDst>());
    source->SetSysOption(definition.get());
    if (!TJsonParser::ParseUtf8(answer, source.get())) std::exit(2);
    plain = ReadPlainRows(source.get());
  }
  QStandardItemModel items(rowCount, 2);
  for (int i = 0; i < int(plain.size()); ++i) {
    items.setItem(i, 0, new QStandardItem(plain[size_t(i)].nazwa));
    items.setItem(i, 1, new QStandardItem(plain[size_t(i)].option));
  }
  // Taking a filter off a proxy of a million rows puts its rows back one block at a time, for
  // minutes: each measure starts from a new proxy instead (made and dropped off the clock).
  std::unique_ptr<QSortFilterProxyModel> proxy;
  auto newProxy = [&](int column) {
    proxy.reset();
    proxy = std::make_unique<QSortFilterProxyModel>();
    proxy->setSourceModel(&items);
    proxy->setFilterKeyColumn(column);
    proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
  };

  const QString typed = QStringLiteral("kraków");
  QStringList chosen;
  const qint64 base = qint64(2000) << 32;
  for (int i = 0; i < 5; ++i) chosen.append(QString::number(base + 77 + i * 7));

  std::printf("\nThe filter row over %d rows, %d runs (first build %.1f ms)\n", rowCount, runs,
              first);
  TRowFigures out;
  int keyRows = 0, keyPlainRows = 0, keyProxyRows = 0;
  int idRows = 0, idPlainRows = 0, idProxyRows = 0;
  for (int run = 0; run < runs; ++run) {
    newProxy(0);
    for (int length = 1; length <= typed.size(); ++length) {
      const QString prefix = typed.left(length);
      out.keyModel.runs.push_back(Time([&] {
        text->Text = prefix;
        keyRows = rebuild();
      }));
      out.keyPlain.runs.push_back(Time([&] {
        std::vector<const TPlainRow*> result;
        for (const TPlainRow& r : plain)
          if (r.nazwa.contains(prefix, Qt::CaseInsensitive)) result.push_back(&r);
        keyPlainRows = int(result.size());
      }));
      out.keyProxy.runs.push_back(Time([&] {
        proxy->setFilterFixedString(prefix);
        keyProxyRows = proxy->rowCount();
      }));
      out.agree = out.agree && keyRows == keyPlainRows && keyRows == keyProxyRows;
    }
    text->Text.clear();
    rebuild();

    out.idsModel.runs.push_back(Time([&] {
      ids->Ids = chosen;
      idRows = rebuild();
    }));
    const std::set<QString> chosenSet(chosen.begin(), chosen.end());
    out.idsPlain.runs.push_back(Time([&] {
      std::vector<const TPlainRow*> result;
      for (const TPlainRow& r : plain)
        if (chosenSet.count(r.option) > 0) result.push_back(&r);
      idPlainRows = int(result.size());
    }));
    newProxy(1);
    out.idsProxy.runs.push_back(Time([&] {
      proxy->setFilterRegularExpression(
          QRegularExpression(QStringLiteral("^(") + chosen.join(u'|') + QStringLiteral(")$")));
      idProxyRows = proxy->rowCount();
    }));
    out.agree = out.agree && idRows == idPlainRows && idRows == idProxyRows;
    ids->Ids.clear();
    rebuild();
  }

  auto ratio = [](TFigures& own, TFigures& a, TFigures& b) {
    return own.Median() / std::min(a.Median(), b.Median());
  };
  std::printf("a key of \"%s\" in \"nazwa\" (last key: %d rows; plain %d, proxy %d)\n",
              qPrintable(typed), keyRows, keyPlainRows, keyProxyRows);
  out.keyModel.Print("data model (column filter rebuilt)");
  out.keyPlain.Print("loop over structs");
  out.keyProxy.Print("QSortFilterProxyModel");
  std::printf("  %.2f of the best reference's median (proxy %.2f)\n",
              ratio(out.keyModel, out.keyPlain, out.keyProxy),
              out.keyModel.Median() / out.keyProxy.Median());
  std::printf("five \"id_sys_option\" ids (%d rows; plain %d, proxy %d)\n", idRows, idPlainRows,
              idProxyRows);
  out.idsModel.Print("data model (column filter rebuilt)");
  out.idsPlain.Print("loop over structs");
  out.idsProxy.Print("QSortFilterProxyModel");
  std::printf("  %.2f of the best reference's median (proxy %.2f); load %.2f\n",
              ratio(out.idsModel, out.idsPlain, out.idsProxy),
              out.idsModel.Median() / out.idsProxy.Median(), LoadNow());

  proxy.reset();
  model.reset();
  table.reset();
  InstallService<ITableGridData>(nullptr);
  InstallService<IModelParts>(nullptr);
  InstallService<IModelFilterFactory>(nullptr);
  InstallService<IValueParts>(nullptr);
  InstallService<IDomainRegistries>(nullptr);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  // Drawn offscreen, as the other benchmarks are: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int factor = TakeFactor(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

  TRowFigures small = MeasureAt(kRows, runs);
  bool agree = small.agree;
  bool met = small.keyModel.Max() < 100 && small.idsModel.Max() < 100;
  auto half = [](TRowFigures& f) {
    return f.keyModel.Median() <= 0.5 * std::min(f.keyPlain.Median(), f.keyProxy.Median()) &&
           f.idsModel.Median() <= 0.5 * std::min(f.idsPlain.Median(), f.idsProxy.Median());
  };
  bool halfMet = half(small);
  if (factor > 1) {
    TRowFigures large = MeasureAt(kRows * factor, runs);
    agree = agree && large.agree;
    halfMet = halfMet && half(large);
    // A filter costs n, yet its growth is held to n log n, the goal of every feature.
    TGrowthTable growth("rows", kRows, factor);
    growth.Add({"a key of \"kraków\"", TIdeal::NLogN, small.keyModel.Spread(),
                large.keyModel.Spread(), "QSortFilterProxyModel", small.keyProxy.Spread(),
                large.keyProxy.Spread()});
    growth.Add({"",
                TIdeal::NLogN,
                {},
                {},
                "loop over structs",
                small.keyPlain.Spread(),
                large.keyPlain.Spread()});
    growth.Add({"five ids", TIdeal::NLogN, small.idsModel.Spread(), large.idsModel.Spread(),
                "QSortFilterProxyModel", small.idsProxy.Spread(), large.idsProxy.Spread()});
    growth.Add({"",
                TIdeal::NLogN,
                {},
                {},
                "loop over structs",
                small.idsPlain.Spread(),
                large.idsPlain.Spread()});
    growth.Print();
  }
  std::printf(
      "\nrow counts agree: %s; goal of 100 ms at %d rows (every run): %s; at most half "
      "the best reference at every size: %s\n",
      agree ? "yes" : "NO", kRows, met ? "met" : "missed", halfMet ? "met" : "missed");
  return agree && met ? 0 : 1;
}
