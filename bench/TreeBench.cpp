// The tree model over rows shaped as goods groups with goods as leaves: 20 top-level groups,
// 980 groups under them, the rest goods (one group holds 10,000 of them). Timed: the first build
// from rows just read (each row's members are still kept as text), the build of the full tree
// from the same grid data again once the rows' values are made, a filter keeping subtrees and a
// search keeping paths (the text typed by the user, tested by each row's own search). Beside them
// in the same run: the answer's bytes read into rows and built beside the same bytes read by
// RapidJSON's DOM and by QJsonDocument into a QStandardItemModel (each parent's items under its
// item; the goal stands beside the faster of the two); a
// QStandardItemModel of the same rows made, filtered and searched by a QSortFilterProxyModel
// (recursive; the filter keeps the accepted rows' children), every row it keeps counted; and the
// rows as plain structs linked with std::unordered_map (parent id to children), searched with the
// same keep-paths rule over std::string names. Each is timed three times (min / median / max). Then
// the tree control, offscreen: the grid data to the first screen painted with the 20 top-level
// groups collapsed and with 5 top-level groups (a tree of fewer than 7 opens fully), opening and
// closing the group of 10,000 goods repainted (five times a run, each timed; the pages first
// touched beside them), and a search repainted; beside it QTreeView over a
// QStandardItemModel of the same rows, timed alike (its search a recursive QSortFilterProxyModel),
// and the heap each takes a node. Run it from a Release build. The whole is run again with ten
// times the rows (--factor; the big group keeps its 10,000 goods) and every figure's growth
// printed beside the ideal and the reference's.
//
//   bench_tree [rows] [runs] [--factor=F] [--clock=cpu] [--model-only] [--control-only]
//   (100,000 rows, 3 runs, factor 10 by default; --model-only leaves out the control and
//   QTreeView, for profiling the model; --control-only leaves out the model's figures, for
//   profiling the control)
//
// Under valgrind --tool=callgrind --instr-atstart=no each opening and closing of the big group,
// the control's and QTreeView's, is counted alone and dumped under its name, so that their
// instructions are compared at both sizes without the rest of the run.

#include <malloc.h>
#include <sys/resource.h>

#include <rapidjson/document.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TREE_BENCH_COUNTS 1
#endif
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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
#include "foundation/JsonKeptText.h"
#include "foundation/JsonParser.h"
#include "foundation/NodePool.h"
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
      // The other goods go to the other groups: the big one holds its 10,000 at every size.
      parent = good < kBigGroupGoods ? kTopGroups + 1
                                     : kTopGroups + 2 + good % (kGroups - kTopGroups - 1);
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
const QLatin1String kGroupName("Podgrupa 21");

class TGroupFilter : public TRowConditionAbs {
public:
  bool Evaluate(IGridRow* gridRow) override {
    return gridRow->GetRow()->GetChildString(QStringLiteral("nazwa")) == kGroupName;
  }
};

// The same group for the reference's proxy, or its fixed-string search while not set.
class TGroupProxy : public QSortFilterProxyModel {
public:
  explicit TGroupProxy(bool group) : FGroup(group) {}
  void Refilter() { invalidateFilter(); }

protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    if (!FGroup) return QSortFilterProxyModel::filterAcceptsRow(row, parent);
    return sourceModel()->index(row, 0, parent).data().toString() == kGroupName;
  }

private:
  bool FGroup;
};

// Every row a model shows, at every level: a proxy maps each on the way.
int CountRows(const QAbstractItemModel& model) {
  int count = 0;
  std::vector<QModelIndex> pending{QModelIndex()};
  while (!pending.empty()) {
    const QModelIndex parent = pending.back();
    pending.pop_back();
    const int rows = model.rowCount(parent);
    count += rows;
    for (int r = 0; r < rows; ++r) pending.push_back(model.index(r, 0, parent));
  }
  return count;
}

// The rows as a fresh answer leaves them: each row's members kept as text until asked for.
struct TLoaded {
  std::unique_ptr<TTableDst> table;
  std::unique_ptr<TGridData> grid;
  TFieldDstAbs* idField = nullptr;
  TFieldDstAbs* parentField = nullptr;
};

TLoaded Load(const QByteArray& answer, TSysOptionDst* definition) {
  TLoaded loaded;
  loaded.table.reset(PNew<TTableDst>());
  loaded.table->SetSysOption(definition);
  // As the program reads every answer: rows kept as text share the answer's bytes.
  ParseUtf8Keeping(answer, loaded.table.get());
  loaded.grid = std::make_unique<TGridData>();
  loaded.grid->SetTable(loaded.table.get());
  {
    // As the program fills a grid data from a table: the columns resolved once for all rows.
    const TGridDataAbs::TRowBindingScope binding(*loaded.grid);
    for (int r = 0; r < loaded.table->GetRowCount(); ++r)
      loaded.grid->AddRow(loaded.table->GetRow(r));
  }
  loaded.idField = loaded.table->FindField(QStringLiteral("id"));
  loaded.parentField = loaded.table->FindField(QStringLiteral("id_grupa"));
  return loaded;
}

// A QStandardItemModel of the rows, a child under its parent's item.
std::unique_ptr<QStandardItemModel> MakeItemModel(const std::vector<TShape>& shape) {
  auto model = std::make_unique<QStandardItemModel>();
  std::unordered_map<qint64, QStandardItem*> items;
  items.reserve(shape.size());
  for (const TShape& s : shape)
    items.emplace(s.id, new QStandardItem(QString::fromStdString(s.name)));
  std::unordered_map<qint64, QList<QStandardItem*>> children;
  for (const TShape& s : shape) children[s.parent].append(items[s.id]);
  for (auto& [parent, list] : children)
    if (parent != 0) items[parent]->appendRows(list);
  model->invisibleRootItem()->appendRows(children[0]);
  return model;
}

// The items read, each under its parent's item; rows under a parent not read are left out, as
// the tree model leaves them.
std::unique_ptr<QStandardItemModel> LinkedItemModel(
    std::unordered_map<qint64, QStandardItem*>& items,
    const std::vector<std::pair<qint64, qint64>>& links) {
  auto model = std::make_unique<QStandardItemModel>();
  std::unordered_map<qint64, QList<QStandardItem*>> children;
  for (const auto& [id, parent] : links) children[parent].append(items[id]);
  for (auto& [parent, list] : children) {
    const auto at = items.find(parent);
    if (parent == 0) continue;
    if (at != items.end())
      at->second->appendRows(list);
    else
      qDeleteAll(list);
  }
  model->invisibleRootItem()->appendRows(children[0]);
  return model;
}

// The same answer's bytes as a Qt developer would read them: RapidJSON's DOM, then a
// QStandardItemModel with a child under its parent's item, as MakeItemModel links them.
std::unique_ptr<QStandardItemModel> ReadItemModel(const QByteArray& answer) {
  rapidjson::Document document;
  document.Parse(answer.constData(), size_t(answer.size()));
  if (!document.IsObject()) return std::make_unique<QStandardItemModel>();
  std::unordered_map<qint64, QStandardItem*> items;
  items.reserve(document.MemberCount());
  std::vector<std::pair<qint64, qint64>> links;
  links.reserve(document.MemberCount());
  for (const auto& member : document.GetObject()) {
    const rapidjson::Value& row = member.value;
    const auto id = row.FindMember("id"), parent = row.FindMember("id_grupa"),
               name = row.FindMember("nazwa");
    if (id == row.MemberEnd() || !id->value.IsInt64()) continue;
    const QString text =
        name != row.MemberEnd() && name->value.IsString()
            ? QString::fromUtf8(name->value.GetString(), qsizetype(name->value.GetStringLength()))
            : QString();
    items.emplace(id->value.GetInt64(), new QStandardItem(text));
    links.emplace_back(id->value.GetInt64(), parent != row.MemberEnd() && parent->value.IsInt64()
                                                 ? parent->value.GetInt64()
                                                 : 0);
  }
  return LinkedItemModel(items, links);
}

// The same bytes read by Qt's own QJsonDocument into the same model, linked alike. Its object
// answers its members sorted by key, so siblings stand in that order rather than the answer's.
std::unique_ptr<QStandardItemModel> ReadItemModelQt(const QByteArray& answer) {
  const QJsonDocument document = QJsonDocument::fromJson(answer);
  if (!document.isObject()) return std::make_unique<QStandardItemModel>();
  const QJsonObject rows = document.object();
  std::unordered_map<qint64, QStandardItem*> items;
  items.reserve(size_t(rows.size()));
  std::vector<std::pair<qint64, qint64>> links;
  links.reserve(size_t(rows.size()));
  for (auto member = rows.constBegin(); member != rows.constEnd(); ++member) {
    const QJsonObject row = member.value().toObject();
    const QJsonValue id = row.value(QLatin1String("id"));
    if (!id.isDouble()) continue;
    const QJsonValue parent = row.value(QLatin1String("id_grupa"));
    items.emplace(id.toInteger(), new QStandardItem(row.value(QLatin1String("nazwa")).toString()));
    links.emplace_back(id.toInteger(), parent.isDouble() ? parent.toInteger() : 0);
  }
  return LinkedItemModel(items, links);
}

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

// The heap and the node pool that tree nodes and JSON nodes come from.
size_t HeapInUse() { return mallinfo2().uordblks + size_t(TNodePool::BytesInUse()); }

// Pages the process has touched for the first time so far (each cleared by the system first).
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Paints what the widget shows now, as a screen would.
void Paint(QWidget* widget) { (void)widget->grab(); }

// Under callgrind (instrumentation off at start) what happens in its lifetime is counted alone
// and dumped under the name; elsewhere it does nothing.
class TCounted {
public:
  explicit TCounted(const std::string& aName) : FName(aName) {
#ifdef TREE_BENCH_COUNTS
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
#endif
  }
  ~TCounted() {
#ifdef TREE_BENCH_COUNTS
    CALLGRIND_DUMP_STATS_AT(FName.c_str());
    CALLGRIND_STOP_INSTRUMENTATION;
#endif
  }
  TCounted(const TCounted&) = delete;
  TCounted& operator=(const TCounted&) = delete;

private:
  std::string FName;
};

// Each run opens and closes the big group this many times, every time timed: a figure of half a
// millisecond taken once a run is at the mercy of one preemption.
constexpr int kToggles = 5;

struct TControlTimes {
  // fill: the reference's model made from the rows, apart from its view.
  std::vector<double> open, expand, collapse, search, fill;
  // Pages first touched while opening and closing: the system clears each one first.
  std::vector<double> expandFaults, collapseFaults;
  double heapPerNode = 0;
  int lines = 0;
  // The lines opening the big group showed, in the last run (-1 when its openings differed):
  // its goods, or the timing is void.
  int opened = 0;
};

// Opens and closes the big group kToggles times, each step timed, its first-touched pages counted
// and, under callgrind, counted alone under `who` and `stage`; `linesOpened` tells how many lines
// an opening showed.
template <typename Open, typename Close, typename LinesOpened>
void TimeToggles(const std::string& who, const std::string& stage, TControlTimes& times, Open open,
                 Close close, LinesOpened linesOpened) {
  bench::TTimer timer;
  const auto step = [&](const std::string& name, auto& action, std::vector<double>& millis,
                        std::vector<double>& faults) {
    TCounted counted(name);
    const long faultsBefore = PageFaults();
    timer.start();
    action();
    millis.push_back(Millis(timer));
    faults.push_back(double(PageFaults() - faultsBefore));
  };
  for (int toggle = 1; toggle <= kToggles; ++toggle) {
    const std::string name = stage + ", toggle " + std::to_string(toggle);
    step(who + " open, " + name, open, times.expand, times.expandFaults);
    // Every opening shows the same lines, or none counts.
    const int opened = linesOpened();
    times.opened = toggle == 1 || opened == times.opened ? opened : -1;
    step(who + " close, " + name, close, times.collapse, times.collapseFaults);
  }
}

// The tree control over the rows: the grid data to the first screen, the big group opened and
// closed, a search; each repainted. The stage names what is counted under callgrind.
void TimeControl(TGridData* grid, TFieldDstAbs* idField, TFieldDstAbs* parentField,
                 const std::string& stage, TControlTimes& times) {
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
  const int linesBefore = controller->VisibleCount();
  const auto toggle = [&] {
    tree->ToggleNode(big);
    Paint(tree.get());
  };
  TimeToggles("control", stage, times, toggle, toggle,
              [&] { return controller->VisibleCount() - linesBefore; });
  timer.start();
  tree->SetSearchText(QStringLiteral("TOWAR 4242"));
  Paint(tree.get());
  times.search.push_back(Millis(timer));
}

// QTreeView over a QStandardItemModel of the same rows, timed alike.
void TimeReference(const std::vector<TShape>& shape, const std::string& stage,
                   TControlTimes& times) {
  bench::TTimer timer;
  const size_t heapBefore = HeapInUse();
  timer.start();
  std::unique_ptr<QStandardItemModel> model = MakeItemModel(shape);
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
  if (model->rowCount() < 7) view->expandAll();
  view->show();
  Paint(view->viewport());
  times.open.push_back(Millis(timer));
  times.heapPerNode = double(HeapInUse() - heapBefore) / double(shape.size());

  // The model's own match: the items were linked under their parents before these joined the
  // model, and an item found by findItems then answers an invalid index(), which opens nothing.
  const QModelIndexList found =
      model->match(model->index(0, 0), Qt::DisplayRole, QString(kGroupName), 1,
                   Qt::MatchExactly | Qt::MatchRecursive);
  if (found.isEmpty()) return;
  const QModelIndex big = proxy->mapFromSource(found.first());
  view->expand(big.parent());
  // Opened fully, it shows the big group open: closed first, as the control's is, so that its
  // opening is not timed on a group already open.
  if (view->isExpanded(big)) view->collapse(big);
  view->scrollTo(big, QAbstractItemView::PositionAtTop);
  Paint(view->viewport());
  TimeToggles(
      "QTreeView", stage, times,
      [&] {
        view->expand(big);
        Paint(view->viewport());
      },
      [&] {
        view->collapse(big);
        Paint(view->viewport());
      },
      [&] { return view->isExpanded(big) ? proxy->rowCount(big) : 0; });
  timer.start();
  proxy->setFilterFixedString(QStringLiteral("TOWAR 4242"));
  view->expandAll();
  Paint(view->viewport());
  times.search.push_back(Millis(timer));
}

struct TTreeTimes {
  std::vector<double> firstBuild, build, filter, search, plainBuild, plainSearch;
  // The answer read into rows, and that with the first build; the reference's of the same bytes.
  std::vector<double> read, readAndBuild, itemRead, itemReadQt;
  int itemReadRows = 0, itemReadQtRows = 0;
  // Pages first touched during each build and each making of the reference's model; during each
  // read of the answer, ours and the references'.
  std::vector<double> firstBuildFaults, buildFaults, itemFillFaults;
  std::vector<double> readFaults, itemReadFaults, itemReadQtFaults;
  // The reference at the model's level: made, filtered, searched.
  std::vector<double> itemFill, proxyFilter, proxySearch;
  // By the number of top-level groups: 20 and 5.
  TControlTimes control[2], reference[2];
  bool agree = false;
};

// The control and QTreeView at the number of rows: 20 top-level groups (collapsed) and 5
// (opened fully), over the runs, printed as it goes.
void MeasureControl(int rows, int runs, TSysOptionDst* definition, TTreeTimes& out) {
  const auto line = [](const char* what, const TSpread& s) {
    std::printf("%-44s %6.2f ms %6.2f ms %6.2f ms\n", what, s.min, s.median, s.max);
  };
  for (int tops : {kTopGroups, 5}) {
    const std::vector<TShape> controlShape = MakeShape(rows, tops);
    const TLoaded data = Load(MakeAnswer(controlShape), definition);
    TControlTimes& control = out.control[tops == kTopGroups ? 0 : 1];
    TControlTimes& reference = out.reference[tops == kTopGroups ? 0 : 1];
    for (int run = 0; run < runs; ++run) {
      const std::string stage = std::to_string(tops) + " tops, " + std::to_string(rows) +
                                " rows, run " + std::to_string(run + 1);
      TimeControl(data.grid.get(), data.idField, data.parentField, stage, control);
      TimeReference(controlShape, stage, reference);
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
    std::printf(
        "pages first touched (medians): open %.0f, close %.0f; QTreeView open %.0f, close %.0f\n",
        Spread(control.expandFaults).median, Spread(control.collapseFaults).median,
        Spread(reference.expandFaults).median, Spread(reference.collapseFaults).median);
    std::printf("the big group opened: tree control %d lines, QTreeView %d rows\n", control.opened,
                reference.opened);
    out.agree = out.agree && control.opened == kBigGroupGoods && reference.opened == kBigGroupGoods;
  }
}

// Every figure at the number of rows, over the runs, printed as it goes.
TTreeTimes MeasureAt(int rows, int runs, TSysOptionDst* definition, bool modelOnly) {
  TTreeTimes out;
  const std::vector<TShape> shape = MakeShape(rows);
  const QByteArray answer = MakeAnswer(shape);
  bench::TTimer timer;

  // The first build reads each row's members. The rows read first, into a heap not used yet,
  // serve the rest; the other first builds come after them, on rows read again.
  // The answer's bytes read into the table and its grid data, timed to stand with the first
  // build beside the reference that reads the same bytes.
  const auto timedLoad = [&]() {
    const long faults = PageFaults();
    timer.start();
    TLoaded data = Load(answer, definition);
    out.read.push_back(Millis(timer));
    out.readFaults.push_back(double(PageFaults() - faults));
    return data;
  };
  const auto timeFirstBuild = [&](const TLoaded& data) {
    auto model = PMake<TTreeModelDst>();
    const long faults = PageFaults();
    timer.start();
    model->Build(data.grid.get(), data.idField, data.parentField);
    out.firstBuild.push_back(Millis(timer));
    out.firstBuildFaults.push_back(double(PageFaults() - faults));
    out.readAndBuild.push_back(out.read.back() + out.firstBuild.back());
  };
  TLoaded loaded = timedLoad();
  timeFirstBuild(loaded);
  // The first build reads the rows' kept text alone: their values are made here, as showing,
  // filtering and searching them makes them, so that the builds below read made rows.
  for (int r = 0; r < loaded.table->GetRowCount(); ++r)
    loaded.table->GetRow(r)->ReadDeferredMembers();
  TGridData* grid = loaded.grid.get();
  TFieldDstAbs* idField = loaded.idField;
  TFieldDstAbs* parentField = loaded.parentField;

  const QString search = QStringLiteral("TOWAR 4242");
  int nodes = 0, filtered = 0, searched = 0, plainNodes = 0, plainSearched = 0;
  int proxyFiltered = 0, proxySearched = 0;
  TGroupFilter filter;
  for (int run = 0; run < runs; ++run) {
    auto model = PMake<TTreeModelDst>();
    long faults = PageFaults();
    timer.start();
    model->Build(grid, idField, parentField);
    out.build.push_back(Millis(timer));
    out.buildFaults.push_back(double(PageFaults() - faults));
    nodes = model->GetFullTree()->NodeCount();

    timer.start();
    model->SetFilter(&filter, true);
    out.filter.push_back(Millis(timer));
    filtered = model->GetActiveTree()->NodeCount();
    model->SetFilter(nullptr, true);

    timer.start();
    model->SetSearchText(search);
    out.search.push_back(Millis(timer));
    searched = model->GetActiveTree()->NodeCount();
    model.reset();

    faults = PageFaults();
    timer.start();
    std::unique_ptr<QStandardItemModel> items = MakeItemModel(shape);
    out.itemFill.push_back(Millis(timer));
    out.itemFillFaults.push_back(double(PageFaults() - faults));
    {
      TGroupProxy proxy(true);
      proxy.setRecursiveFilteringEnabled(true);
      proxy.setAutoAcceptChildRows(true);
      proxy.setSourceModel(items.get());
      timer.start();
      proxy.Refilter();
      proxyFiltered = CountRows(proxy);
      out.proxyFilter.push_back(Millis(timer));
    }
    {
      TGroupProxy proxy(false);
      proxy.setRecursiveFilteringEnabled(true);
      proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
      proxy.setSourceModel(items.get());
      timer.start();
      proxy.setFilterFixedString(search);
      proxySearched = CountRows(proxy);
      out.proxySearch.push_back(Millis(timer));
    }
    items.reset();

    faults = PageFaults();
    timer.start();
    items = ReadItemModel(answer);
    out.itemRead.push_back(Millis(timer));
    out.itemReadFaults.push_back(double(PageFaults() - faults));
    out.itemReadRows = CountRows(*items);
    items.reset();

    faults = PageFaults();
    timer.start();
    items = ReadItemModelQt(answer);
    out.itemReadQt.push_back(Millis(timer));
    out.itemReadQtFaults.push_back(double(PageFaults() - faults));
    out.itemReadQtRows = CountRows(*items);
    items.reset();

    timer.start();
    TPlainTree plain = BuildPlain(shape);
    out.plainBuild.push_back(Millis(timer));
    plainNodes = 1;
    for (const auto& entry : plain.children) plainNodes += int(entry.second.size());
    timer.start();
    plainSearched = KeepPathsPlain(plain, shape, 0, "towar 4242") + 1;
    out.plainSearch.push_back(Millis(timer));
  }
  loaded.grid.reset();
  loaded.table.reset();
  for (int run = 1; run < runs; ++run) {
    const TLoaded again = timedLoad();
    timeFirstBuild(again);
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
  const TSpread build = Spread(out.build), fill = Spread(out.itemFill);
  const TSpread filterSpread = Spread(out.filter), proxyFilter = Spread(out.proxyFilter);
  const TSpread searchSpread = Spread(out.search), proxySearch = Spread(out.proxySearch);
  line("tree model: answer read into rows", Spread(out.read));
  line("tree model: first build, rows just read", Spread(out.firstBuild));
  line("tree model: answer read and built", Spread(out.readAndBuild));
  line("QStandardItemModel: answer read by RapidJSON", Spread(out.itemRead));
  line("QStandardItemModel: answer read by QJsonDoc", Spread(out.itemReadQt));
  line("tree model: build", build);
  line("tree model: filter keeping subtrees", filterSpread);
  line("tree model: search keeping paths", searchSpread);
  line("QStandardItemModel: made from the rows", fill);
  line("QSortFilterProxyModel: filter, children kept", proxyFilter);
  line("QSortFilterProxyModel: search, recursive", proxySearch);
  line("structs: unordered_map parent -> children", Spread(out.plainBuild));
  line("structs: search keeping paths", Spread(out.plainSearch));
  // The answer's read stands beside both readers; its goal beside the faster.
  const double readAndBuilt = Spread(out.readAndBuild).median;
  const double rapid = Spread(out.itemRead).median, qt = Spread(out.itemReadQt).median;
  std::printf(
      "of the reference's time (medians): answer read and built %.2f (RapidJSON %.2f, "
      "QJsonDocument %.2f), build %.2f, filter %.2f, search %.2f\n",
      readAndBuilt / std::min(rapid, qt), readAndBuilt / rapid, readAndBuilt / qt,
      build.median / fill.median, filterSpread.median / proxyFilter.median,
      searchSpread.median / proxySearch.median);
  // A build that first touches pages pays for the system clearing them: where the sizes differ
  // in that, their times do too.
  std::printf(
      "pages first touched (medians): first build %.0f, build %.0f, QStandardItemModel %.0f\n",
      Spread(out.firstBuildFaults).median, Spread(out.buildFaults).median,
      Spread(out.itemFillFaults).median);
  // The first read of each size takes its memory fresh from the system, the later ones mostly
  // reuse it: min / median / max show where the reads differ in that.
  const auto faultSpread = [](const std::vector<double>& faults) {
    const TSpread s = Spread(faults);
    return QStringLiteral("%1 / %2 / %3").arg(s.min).arg(s.median).arg(s.max).toStdString();
  };
  std::printf(
      "pages first touched by the answer's read (min / median / max): rows %s, RapidJSON %s, "
      "QJsonDocument %s\n",
      faultSpread(out.readFaults).c_str(), faultSpread(out.itemReadFaults).c_str(),
      faultSpread(out.itemReadQtFaults).c_str());
  std::printf("nodes %d (structs %d); filtered %d (proxy %d); searched %d (proxy %d, structs %d)\n",
              nodes, plainNodes, filtered, proxyFiltered + 1, searched, proxySearched + 1,
              plainSearched);

  out.agree = nodes == plainNodes && nodes == out.itemReadRows + 1 &&
              nodes == out.itemReadQtRows + 1 && searched == plainSearched &&
              filtered == proxyFiltered + 1 && searched == proxySearched + 1;
  if (modelOnly) return out;
  MeasureControl(rows, runs, definition, out);
  return out;
}

// The control's figures alone, without the model's.
TTreeTimes MeasureControlOnly(int rows, int runs, TSysOptionDst* definition) {
  TTreeTimes out;
  out.agree = true;
  std::printf("%d rows, %d runs; load %.2f\n", rows, runs, bench::LoadNow());
  MeasureControl(rows, runs, definition, out);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int factor = bench::TakeFactor(argc, argv);
  bool modelOnly = false, controlOnly = false;
  for (int i = 1; i < argc;) {
    bool* flag = std::strcmp(argv[i], "--model-only") == 0     ? &modelOnly
                 : std::strcmp(argv[i], "--control-only") == 0 ? &controlOnly
                                                               : nullptr;
    if (!flag) {
      ++i;
      continue;
    }
    *flag = true;
    std::copy(argv + i + 1, argv + argc, argv + i);
    --argc;
  }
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
  const auto measure = [&](int n) {
    return controlOnly ? MeasureControlOnly(n, runs, definition.get())
                       : MeasureAt(n, runs, definition.get(), modelOnly);
  };
  const TTreeTimes base = measure(rows);
  bool agree = base.agree;
  if (factor > 1) {
    const TTreeTimes large = measure(rows * factor);
    agree = agree && large.agree;
    bench::TGrowthTable growth("rows", rows, factor);
    auto add = [&growth](std::string figure, bench::TIdeal ideal, const std::vector<double>& a,
                         const std::vector<double>& b, const char* reference,
                         const std::vector<double>& ra, const std::vector<double>& rb) {
      // Figures left out of the run are left out of the table.
      if (a.empty() && b.empty()) return;
      growth.Add({std::move(figure), ideal, bench::SpreadOf(a), bench::SpreadOf(b), reference,
                  bench::SpreadOf(ra), bench::SpreadOf(rb)});
    };
    add("tree model: answer read and built", bench::TIdeal::NLogN, base.readAndBuild,
        large.readAndBuild, "QStandardItemModel by RapidJSON", base.itemRead, large.itemRead);
    add("tree model: answer read and built", bench::TIdeal::NLogN, base.readAndBuild,
        large.readAndBuild, "QStandardItemModel by QJsonDocument", base.itemReadQt,
        large.itemReadQt);
    add("tree model: first build, rows just read", bench::TIdeal::NLogN, base.firstBuild,
        large.firstBuild, "QStandardItemModel of the rows", base.itemFill, large.itemFill);
    add("tree model: build", bench::TIdeal::NLogN, base.build, large.build,
        "QStandardItemModel of the rows", base.itemFill, large.itemFill);
    add("tree model: filter keeping subtrees", bench::TIdeal::NLogN, base.filter, large.filter,
        "QSortFilterProxyModel", base.proxyFilter, large.proxyFilter);
    add("tree model: search keeping paths", bench::TIdeal::NLogN, base.search, large.search,
        "QSortFilterProxyModel", base.proxySearch, large.proxySearch);
    add("structs: search keeping paths", bench::TIdeal::NLogN, base.plainSearch, large.plainSearch,
        "", {}, {});
    for (int t = 0; t < (modelOnly ? 0 : 2); ++t) {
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
