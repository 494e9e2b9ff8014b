// The tree model over rows shaped as goods groups with goods as leaves: 20 top-level groups,
// 980 groups under them, the rest goods (one group holds 10,000 of them). Timed: the build of
// the full tree from the grid data, a filter keeping subtrees and a search keeping paths (the
// text typed by the user, tested by each row's own search). Beside it in the same run: the same
// rows as plain structs linked with std::unordered_map (parent id to children) and searched
// with the same keep-paths rule over std::string names. Each is timed three times
// (min / median / max). Then the tree control, offscreen: the grid data to the first screen
// painted with the 20 top-level groups collapsed and with 5 top-level groups (a tree of fewer
// than 7 opens fully), opening and closing the group of 10,000 goods repainted, and a search
// repainted; beside it QTreeView over a QStandardItemModel of the same rows, timed alike (its
// search a recursive QSortFilterProxyModel), and the heap each takes a node. Run it from a
// Release build. The whole is run again with ten times the rows (--factor; the big group keeps its
// 10,000 goods) and every figure's growth printed beside the ideal and the reference's.
//
//   bench_tree [rows] [runs] [--factor=F] [--clock=cpu]
//   (100,000 rows, 3 runs, factor 10 by default)

#include <malloc.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Growth.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/TreeModel.h"
#include "editing/Domains.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "ui/UiServices.h"
#include "views/TreeControl.h"

namespace {

constexpr qint64 kOption = 3600000124LL;
constexpr int kTopGroups = 20;
constexpr int kGroups = 1000;
constexpr int kBigGroupGoods = 10000;

struct TShape {
  qint64 id;
  qint64 parent;
  std::string name;
};

// Row i (0-based) has id i + 1.
std::vector<TShape> MakeShape(int rows, int topGroups = kTopGroups) {
  std::vector<TShape> shape;
  shape.reserve(size_t(rows));
  for (int i = 0; i < rows; ++i) {
    qint64 parent = 0;
    std::string name;
    if (i < topGroups) {
      name = "Grupa " + std::to_string(i + 1);
    } else if (i < kGroups) {
      parent = 1 + i % topGroups;
      name = "Podgrupa " + std::to_string(i + 1);
    } else {
      const int good = i - kGroups;
      parent =
          good < kBigGroupGoods ? kTopGroups + 1 : kTopGroups + 1 + good % (kGroups - kTopGroups);
      name = "Towar " + std::to_string(i + 1) + (i % 7 == 0 ? " zielona" : " czarna");
    }
    shape.push_back({i + 1, parent, name});
  }
  return shape;
}

QByteArray MakeAnswer(const std::vector<TShape>& shape) {
  QByteArray text = "{";
  char row[256];
  for (const TShape& s : shape) {
    int length = std::snprintf(
        row, sizeof row, R"(%s"%lld":{"id":%lld,"nazwa":"%s","id_grupa":%lld})",
        s.id == 1 ? "" : ",", static_cast<long long>(s.id), static_cast<long long>(s.id),
        s.name.c_str(), static_cast<long long>(s.parent));
    text.append(row, length);
  }
  return text + "}";
}

TSysOptionDst* MakeDefinition(TDomainDstAbs* text, TDomainDstAbs* number) {
  auto* option = PNew<TSysOptionDst>();
  option->SetRowId(kOption);
  option->GetFieldList()->SetOwnsObjects(true);
  qint64 fieldId = kOption * 100;
  for (const char* name : {"id", "nazwa", "id_grupa"}) {
    auto* field = PNew<TFieldDst>();
    field->SetRowId(++fieldId);
    field->SetOptionId(kOption);
    field->GetFieldDefinition()->Name = QString::fromLatin1(name);
    field->GetFieldDefinition()->SetTitle(QString::fromLatin1(name));
    field->GetFieldDefinition()->Domain = name[0] == 'n' ? text : number;
    option->GetFieldList()->Add(field);
  }
  return option;
}

// The goods groups' own prefix: a group and all it holds.
class TGroupFilter : public TRowConditionAbs {
public:
  bool Evaluate(IGridRow* gridRow) override {
    return gridRow->GetRow()->GetChildString(QStringLiteral("nazwa")) ==
           QLatin1String("Podgrupa 21");
  }
};

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct TSpread {
  double min = 0, median = 0, max = 0;
};

TSpread Spread(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], times.back()};
}

// The reference: children lists by parent id, and the nodes kept by a keep-paths search.
struct TPlainTree {
  std::unordered_map<qint64, std::vector<qint64>> children;
};

TPlainTree BuildPlain(const std::vector<TShape>& shape) {
  TPlainTree tree;
  tree.children.reserve(shape.size() + 1);
  std::unordered_map<qint64, const TShape*> byId;
  byId.reserve(shape.size());
  for (const TShape& s : shape) byId.emplace(s.id, &s);
  for (const TShape& s : shape)
    if (s.parent == 0 || byId.count(s.parent)) tree.children[s.parent].push_back(s.id);
  return tree;
}

// Keeps a node when it matches (case ignored, ASCII) or keeps a child; answers the kept count.
int KeepPathsPlain(const TPlainTree& tree, const std::vector<TShape>& shape, qint64 node,
                   const std::string& lowerText) {
  int kept = 0;
  auto at = tree.children.find(node);
  if (at != tree.children.end())
    for (qint64 child : at->second) kept += KeepPathsPlain(tree, shape, child, lowerText);
  if (node == 0) return kept;
  if (kept) return kept + 1;
  std::string name = shape[size_t(node - 1)].name;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return name.find(lowerText) != std::string::npos ? 1 : 0;
}

size_t HeapInUse() { return mallinfo2().uordblks; }

// Paints what the widget shows now, as a screen would.
void Paint(QWidget* widget) { (void)widget->grab(); }

struct TControlTimes {
  // fill: the reference's model made from the rows, apart from its view.
  std::vector<double> open, expand, collapse, search, fill;
  double heapPerNode = 0;
  int lines = 0;
};

// The tree control over the rows: the grid data to the first screen, the big group opened and
// closed, a search; each repainted.
void TimeControl(TGridData* grid, TFieldDstAbs* idField, TFieldDstAbs* parentField,
                 TControlTimes& times) {
  bench::TTimer timer;
  const size_t heapBefore = HeapInUse();
  timer.start();
  auto tree = std::make_unique<TOptionTreeDst>(nullptr);
  tree->resize(600, 800);
  tree->GetCaptionFields() << QStringLiteral("nazwa");
  tree->LoadTree(nullptr, nullptr, idField, parentField);
  TTreeOptionComponent* component = tree->GetOptionComponent();
  component->ClearRows();
  component->SetGridData(grid);
  component->Rebuild();
  tree->show();
  Paint(tree.get());
  times.open.push_back(Millis(timer));
  times.lines = tree->GetController()->VisibleCount();
  times.heapPerNode = double(HeapInUse() - heapBefore) / grid->GetRowCount();

  TTreeController* controller = tree->GetController();
  TTreeModelDst* model = tree->GetModel();
  const TTreePath path = model->GetPath(kTopGroups + 1);
  controller->ExpandPath(TTreePath(path.begin(), path.end() - 1));
  tree->UpdateRowCount();
  const int line = controller->IndexOfRowNode(path.last());
  TControllerNode* big = controller->GetNodeAtIndex(line);
  if (!big) return;
  // A tree opened fully shows the big group open: closed first, so that both are timed alike.
  if (big->IsExpanded()) tree->ToggleNode(big);
  tree->SetTopRow(std::max(0, line));
  Paint(tree.get());
  timer.start();
  tree->ToggleNode(big);
  Paint(tree.get());
  times.expand.push_back(Millis(timer));
  timer.start();
  tree->ToggleNode(big);
  Paint(tree.get());
  times.collapse.push_back(Millis(timer));
  timer.start();
  tree->SetSearchText(QStringLiteral("TOWAR 4242"));
  Paint(tree.get());
  times.search.push_back(Millis(timer));
}

// QTreeView over a QStandardItemModel of the same rows, timed alike.
void TimeReference(const std::vector<TShape>& shape, TControlTimes& times) {
  bench::TTimer timer;
  const size_t heapBefore = HeapInUse();
  timer.start();
  auto model = std::make_unique<QStandardItemModel>();
  std::unordered_map<qint64, QStandardItem*> items;
  items.reserve(shape.size());
  for (const TShape& s : shape)
    items.emplace(s.id, new QStandardItem(QString::fromStdString(s.name)));
  QStandardItem* root = model->invisibleRootItem();
  std::unordered_map<qint64, QList<QStandardItem*>> children;
  for (const TShape& s : shape) children[s.parent].append(items[s.id]);
  for (auto& [parent, list] : children)
    if (parent != 0) items[parent]->appendRows(list);
  root->appendRows(children[0]);
  times.fill.push_back(Millis(timer));
  auto proxy = std::make_unique<QSortFilterProxyModel>();
  proxy->setRecursiveFilteringEnabled(true);
  proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
  proxy->setSourceModel(model.get());
  auto view = std::make_unique<QTreeView>();
  view->setUniformRowHeights(true);
  view->resize(600, 800);
  view->setModel(proxy.get());
  // A small tree opens fully, as the control's does.
  if (children[0].size() < 7) view->expandAll();
  view->show();
  Paint(view->viewport());
  times.open.push_back(Millis(timer));
  times.heapPerNode = double(HeapInUse() - heapBefore) / double(shape.size());

  const QModelIndex big = proxy->mapFromSource(items[kTopGroups + 1]->index());
  view->expand(big.parent());
  view->scrollTo(big, QAbstractItemView::PositionAtTop);
  Paint(view->viewport());
  timer.start();
  view->expand(big);
  Paint(view->viewport());
  times.expand.push_back(Millis(timer));
  timer.start();
  view->collapse(big);
  Paint(view->viewport());
  times.collapse.push_back(Millis(timer));
  timer.start();
  proxy->setFilterFixedString(QStringLiteral("TOWAR 4242"));
  view->expandAll();
  Paint(view->viewport());
  times.search.push_back(Millis(timer));
}

struct TTreeTimes {
  std::vector<double> build, filter, search, plainBuild, plainSearch;
  // By the number of top-level groups: 20 and 5.
  TControlTimes control[2], reference[2];
  bool agree = false;
};

// Every figure at the number of rows, over the runs, printed as it goes.
TTreeTimes MeasureAt(int rows, int runs, TSysOptionDst* definition) {
  TTreeTimes out;
  const std::vector<TShape> shape = MakeShape(rows);

  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  table->SetSysOption(definition);
  TJsonParser::ParseUtf8(MakeAnswer(shape), table.get());
  auto grid = std::make_unique<TGridData>();
  grid->SetTable(table.get());
  for (int r = 0; r < table->GetRowCount(); ++r) grid->AddRow(table->GetRow(r));
  TFieldDstAbs* idField = table->FindField(QStringLiteral("id"));
  TFieldDstAbs* parentField = table->FindField(QStringLiteral("id_grupa"));

  const QString search = QStringLiteral("TOWAR 4242");
  std::vector<double>& buildTimes = out.build;
  std::vector<double>& filterTimes = out.filter;
  std::vector<double>& searchTimes = out.search;
  std::vector<double>& plainBuild = out.plainBuild;
  std::vector<double>& plainSearch = out.plainSearch;
  int nodes = 0, filtered = 0, searched = 0, plainNodes = 0, plainSearched = 0;
  TGroupFilter filter;
  bench::TTimer timer;
  for (int run = 0; run < runs; ++run) {
    auto model = PMake<TTreeModelDst>();
    timer.start();
    model->Build(grid.get(), idField, parentField);
    buildTimes.push_back(Millis(timer));
    nodes = model->GetFullTree()->NodeCount();

    timer.start();
    model->SetFilter(&filter, true);
    filterTimes.push_back(Millis(timer));
    filtered = model->GetActiveTree()->NodeCount();
    model->SetFilter(nullptr, true);

    timer.start();
    model->SetSearchText(search);
    searchTimes.push_back(Millis(timer));
    searched = model->GetActiveTree()->NodeCount();

    timer.start();
    TPlainTree plain = BuildPlain(shape);
    plainBuild.push_back(Millis(timer));
    plainNodes = 1;
    for (const auto& entry : plain.children) plainNodes += int(entry.second.size());
    timer.start();
    plainSearched = KeepPathsPlain(plain, shape, 0, "towar 4242") + 1;
    plainSearch.push_back(Millis(timer));
  }

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf(
      "%d rows (%d top-level groups, one group of %d goods), %d runs; load %.2f %.2f %.2f\n", rows,
      kTopGroups, kBigGroupGoods, runs, load[0], load[1], load[2]);
  std::printf("%-44s %9s %9s %9s\n", "", "min", "median", "max");
  auto line = [](const char* what, const TSpread& s) {
    std::printf("%-44s %6.2f ms %6.2f ms %6.2f ms\n", what, s.min, s.median, s.max);
  };
  const TSpread build = Spread(buildTimes), structs = Spread(plainBuild);
  const TSpread searchSpread = Spread(searchTimes), plainSearchSpread = Spread(plainSearch);
  line("tree model: build", build);
  line("tree model: filter keeping subtrees", Spread(filterTimes));
  line("tree model: search keeping paths", searchSpread);
  line("structs: unordered_map parent -> children", structs);
  line("structs: search keeping paths", plainSearchSpread);
  std::printf("ratio build %.1f, search %.1f (medians)\n", build.median / structs.median,
              searchSpread.median / plainSearchSpread.median);
  std::printf("nodes %d (structs %d); filtered %d; searched %d (structs %d)\n", nodes, plainNodes,
              filtered, searched, plainSearched);

  // The control and QTreeView: 20 top-level groups (collapsed) and 5 (opened fully).
  for (int tops : {kTopGroups, 5}) {
    const std::vector<TShape> controlShape = tops == kTopGroups ? shape : MakeShape(rows, tops);
    std::unique_ptr<TTableDst> controlTable(PNew<TTableDst>());
    controlTable->SetSysOption(definition);
    TJsonParser::ParseUtf8(MakeAnswer(controlShape), controlTable.get());
    auto controlGrid = std::make_unique<TGridData>();
    controlGrid->SetTable(controlTable.get());
    for (int r = 0; r < controlTable->GetRowCount(); ++r)
      controlGrid->AddRow(controlTable->GetRow(r));
    TControlTimes& control = out.control[tops == kTopGroups ? 0 : 1];
    TControlTimes& reference = out.reference[tops == kTopGroups ? 0 : 1];
    for (int run = 0; run < runs; ++run) {
      TimeControl(controlGrid.get(), controlTable->FindField(QStringLiteral("id")),
                  controlTable->FindField(QStringLiteral("id_grupa")), control);
      TimeReference(controlShape, reference);
    }
    std::printf("\n%d top-level groups: the control shows %d lines after its refresh\n", tops,
                control.lines);
    std::printf("%-44s %9s %9s %9s  %s\n", "", "min", "median", "max", "median ratio");
    auto pair = [&line](const char* what, const std::vector<double>& own,
                        const std::vector<double>& other, double goal) {
      const TSpread a = Spread(own), b = Spread(other);
      line((std::string("tree control: ") + what).c_str(), a);
      line((std::string("QTreeView: ") + what).c_str(), b);
      std::printf("%-44s %.2f; goal %.0f ms %s\n", "", b.median > 0 ? a.median / b.median : 0.0,
                  goal, a.median <= goal ? "met" : "MISSED");
    };
    pair("grid data to first screen", control.open, reference.open, 300);
    pair("open the 10,000 goods, repainted", control.expand, reference.expand, 50);
    pair("close the 10,000 goods, repainted", control.collapse, reference.collapse, 50);
    pair("search, repainted", control.search, reference.search, 100);
    std::printf("heap a node: tree control %.0f B, QTreeView %.0f B\n", control.heapPerNode,
                reference.heapPerNode);
  }
  out.agree = nodes == plainNodes && searched == plainSearched;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int factor = bench::TakeFactor(argc, argv);
  TUiStateWidgets stateWidgets;
  InstallService<IStateWidgets>(&stateWidgets);
  const int rows =
      argc > 1 ? std::max(kGroups + kBigGroupGoods, QByteArray(argv[1]).toInt()) : 100000;
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
  TDomainRegistries registries;
  InstallService<IDomainRegistries>(&registries);
  std::unique_ptr<TDomainDstAbs> text = PMake<TDefaultDomain>();
  std::unique_ptr<TDomainDstAbs> number = PMake<TIntegerDomain>();
  std::unique_ptr<TSysOptionDst> definition(MakeDefinition(text.get(), number.get()));
  const TTreeTimes base = MeasureAt(rows, runs, definition.get());
  bool agree = base.agree;
  if (factor > 1) {
    const TTreeTimes large = MeasureAt(rows * factor, runs, definition.get());
    agree = agree && large.agree;
    bench::TGrowthTable growth("rows", rows, factor);
    auto add = [&growth](std::string figure, bench::TIdeal ideal, const std::vector<double>& a,
                         const std::vector<double>& b, const char* reference,
                         const std::vector<double>& ra, const std::vector<double>& rb) {
      growth.Add({std::move(figure), ideal, bench::SpreadOf(a), bench::SpreadOf(b), reference,
                  bench::SpreadOf(ra), bench::SpreadOf(rb)});
    };
    add("tree model: build", bench::TIdeal::NLogN, base.build, large.build,
        "QStandardItemModel of the rows", base.reference[0].fill, large.reference[0].fill);
    add("tree model: filter keeping subtrees", bench::TIdeal::NLogN, base.filter, large.filter, "",
        {}, {});
    add("tree model: search keeping paths", bench::TIdeal::NLogN, base.search, large.search,
        "structs: search keeping paths", base.plainSearch, large.plainSearch);
    for (int t = 0; t < 2; ++t) {
      const std::string tops = t == 0 ? "20 tops: " : "5 tops: ";
      const TControlTimes &a = base.control[t], &b = large.control[t];
      const TControlTimes &ra = base.reference[t], &rb = large.reference[t];
      add(tops + "grid data to first screen", bench::TIdeal::NLogN, a.open, b.open, "QTreeView",
          ra.open, rb.open);
      add(tops + "open the 10,000 goods", bench::TIdeal::Constant, a.expand, b.expand, "QTreeView",
          ra.expand, rb.expand);
      add(tops + "close the 10,000 goods", bench::TIdeal::Constant, a.collapse, b.collapse,
          "QTreeView", ra.collapse, rb.collapse);
      add(tops + "search", bench::TIdeal::NLogN, a.search, b.search, "QTreeView", ra.search,
          rb.search);
    }
    growth.Print();
  }
  InstallService<IStateWidgets>(nullptr);
  InstallService<IDomainRegistries>(nullptr);
  std::printf("results agree: %s\n", agree ? "yes" : "NO");
  return agree ? 0 : 1;
}
