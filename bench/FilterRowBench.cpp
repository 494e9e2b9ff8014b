// The filter row of a data model over the table benchmark's 100,000 rows: each key of "kraków"
// typed into the "nazwa" column's filter (the column filter made dirty and the grid rebuilt from
// it, as the browse does at every key), and a dictionary filter of five "id_sys_option" ids. The
// editors test values as the filter row's do: the text box by the value's search-text match, the
// dictionary by the value's stored text among the chosen ids. Beside them, in the same run: the
// same rows as plain structs through std::copy_if, and a QSortFilterProxyModel over a
// QStandardItemModel of the two columns. The goal is 100 ms a key and 100 ms for the ids.
//
//   bench_filterrow [runs]    (default 3; min / median / max over every key of every run)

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

}  // namespace

int main(int argc, char** argv) {
  // Drawn offscreen, as the other benchmarks are: no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

  TBenchParts parts;
  TFilterBenchServices services(&parts);

  std::unique_ptr<TSysOptionDst> definition(MakeFilterDefinition(kOption));
  std::unique_ptr<TTableDst> table =
      ReadFilterTable(definition.get(), MakeSelectAnswer(false, kRows));
  if (!table) return 2;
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
    return 2;
  }
  TModelFilterAbs* columnFilter = model->GetFilter(TModelFilterKind::fkColumnSearch);
  // What the browse does after an editor changed: the column filter and those after it rebuild.
  auto rebuild = [&] {
    columnFilter->SetDirty(true);
    return RowCount(model->GetGrid());
  };

  // The references: plain structs, and Qt's item models, of the same rows.
  const std::vector<TPlainRow> plain = ReadPlainRows(table.get());
  QStandardItemModel items(kRows, 2);
  for (int i = 0; i < int(plain.size()); ++i) {
    items.setItem(i, 0, new QStandardItem(plain[size_t(i)].nazwa));
    items.setItem(i, 1, new QStandardItem(plain[size_t(i)].option));
  }
  QSortFilterProxyModel proxy;
  proxy.setSourceModel(&items);
  proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);

  const QString typed = QStringLiteral("kraków");
  QStringList chosen;
  const qint64 base = qint64(2000) << 32;
  for (int i = 0; i < 5; ++i) chosen.append(QString::number(base + 77 + i * 7));

  std::printf("The filter row over %d rows, %d runs (first build %.1f ms)\n", kRows, runs, first);
  TFigures keyModel, keyPlain, keyProxy, idsModel, idsPlain, idsProxy;
  int keyRows = 0, keyPlainRows = 0, keyProxyRows = 0;
  int idRows = 0, idPlainRows = 0, idProxyRows = 0;
  for (int run = 0; run < runs; ++run) {
    // A regular expression brings its own case sensitivity: set both again, before the clock.
    proxy.setFilterKeyColumn(0);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    for (int length = 1; length <= typed.size(); ++length) {
      const QString prefix = typed.left(length);
      keyModel.runs.push_back(Time([&] {
        text->Text = prefix;
        keyRows = rebuild();
      }));
      keyPlain.runs.push_back(Time([&] {
        std::vector<TPlainRow> result;
        std::copy_if(
            plain.begin(), plain.end(), std::back_inserter(result),
            [&](const TPlainRow& r) { return r.nazwa.contains(prefix, Qt::CaseInsensitive); });
        keyPlainRows = int(result.size());
      }));
      keyProxy.runs.push_back(Time([&] {
        proxy.setFilterFixedString(prefix);
        keyProxyRows = proxy.rowCount();
      }));
    }
    text->Text.clear();
    proxy.setFilterFixedString(QString());
    rebuild();

    idsModel.runs.push_back(Time([&] {
      ids->Ids = chosen;
      idRows = rebuild();
    }));
    const std::set<QString> chosenSet(chosen.begin(), chosen.end());
    idsPlain.runs.push_back(Time([&] {
      std::vector<TPlainRow> result;
      std::copy_if(plain.begin(), plain.end(), std::back_inserter(result),
                   [&](const TPlainRow& r) { return chosenSet.count(r.option) > 0; });
      idPlainRows = int(result.size());
    }));
    proxy.setFilterKeyColumn(1);
    idsProxy.runs.push_back(Time([&] {
      proxy.setFilterRegularExpression(
          QRegularExpression(QStringLiteral("^(") + chosen.join(u'|') + QStringLiteral(")$")));
      idProxyRows = proxy.rowCount();
    }));
    ids->Ids.clear();
    proxy.setFilterRegularExpression(QRegularExpression());
    rebuild();
  }

  std::printf("a key of \"%s\" in \"nazwa\" (last key: %d rows; plain %d, proxy %d)\n",
              qPrintable(typed), keyRows, keyPlainRows, keyProxyRows);
  keyModel.Print("data model (column filter rebuilt)");
  keyPlain.Print("std::copy_if over structs");
  keyProxy.Print("QSortFilterProxyModel");
  std::printf("  ratio to std::copy_if %.1fx, to the proxy %.2fx\n",
              keyModel.Median() / keyPlain.Median(), keyModel.Median() / keyProxy.Median());
  std::printf("five \"id_sys_option\" ids (%d rows; plain %d, proxy %d)\n", idRows, idPlainRows,
              idProxyRows);
  idsModel.Print("data model (column filter rebuilt)");
  idsPlain.Print("std::copy_if over structs");
  idsProxy.Print("QSortFilterProxyModel");
  std::printf("  ratio to std::copy_if %.1fx, to the proxy %.2fx\n",
              idsModel.Median() / idsPlain.Median(), idsModel.Median() / idsProxy.Median());
  const bool met = keyModel.Max() < 100 && idsModel.Max() < 100;
  std::printf("goal (100 ms each, every run): %s\n", met ? "met" : "missed");

  model.reset();
  table.reset();
  InstallService<ITableGridData>(nullptr);
  InstallService<IModelParts>(nullptr);
  InstallService<IModelFilterFactory>(nullptr);
  InstallService<IValueParts>(nullptr);
  InstallService<IDomainRegistries>(nullptr);
  return met ? 0 : 1;
}
