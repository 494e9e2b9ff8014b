// The group browse (Ctrl+G) of a browse window over the measuring option's rows, which the demo
// server generates on loopback (100,000 by default; their "numer_opcji" takes 50 values). The
// window is opened by its action and its grid cursor put on a "numer_opcji" cell; then, timed
// each run: the group view made from the window's rows (the option's browse panel, the grouping
// manager, one line per value with the count and the sums, sorted by the value) and its first
// screen painted (together: the tab's opening); the grouped lines sorted the other way round;
// and the tab closed. Beside it in the same run, on the same lines: the group-sum filter alone
// grouping the window's grid data, and the rows' numbers as plain structs grouped with
// std::unordered_map and ordered with std::sort; and what a Qt developer writes for the same
// window: the same select answer's bytes (the window's rows asked for once more, untimed, as the
// server sends them) parsed by QJsonDocument, its rows grouped by their "numer_opcji" in a QHash
// with the count and the sums, the groups sorted by the value and put into a QStandardItemModel
// under a QTableView of the tab's size, painted once. The tab groups rows the window holds, so
// its share is taken of the reference's grouping and showing from the parsed document; the parse
// is printed apart, with the whole. Each figure is taken at the row count and at a
// factor of it in one process (a demo server of its own for each), and its growth printed beside
// the ideal's and the references'. Run it from a Release build:
//
//   bench_group_browse [rows] [runs] [--factor=F] [--clock=cpu]   (100,000 rows, 3 runs and a
//                                                                  factor of 10 by default)

#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "DemoSession.h"
#include "Growth.h"
#include "SelectAnswer.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "drawing/Fonts.h"
#include "editing/DomainValues.h"
#include "filters/Grouping.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/GroupBrowse.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 kAction = 1013;
const QString kGroupColumn = QStringLiteral("numer_opcji");
const char* const kSums[] = {"netto", "brutto", "ilosc"};

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

using bench::TSpread;

// The demo server with its generated rows and the viewer's services, signed in as demo.
class TSession : public bench::TDemoSession {
public:
  bool Open(int rowCount, QString& reason) {
    return TDemoSession::Open(
        {QStringLiteral("--bench-rows"), QString::number(rowCount)},
        {QStringLiteral("demo"), QStringLiteral("plumvixa"), (qint64(2000) << 32) + 2}, reason);
  }
};

// The grid cursor on the first line's cell of the column, as a click puts it.
bool PutCursorOn(TOptionManager& window, const QString& name) {
  TGridMain* main = window.GetGrid()->MainGrid();
  for (int col = 0; col < main->ColCount(); ++col) {
    IGridColumn* column = main->GetColumnAt(col);
    if (!column || column->Name != name) continue;
    for (int row = 0; row < main->RowCount(); ++row)
      if (main->GetCellValue(col, row)) {
        main->SetCurrentCell(col, row, true, false);
        return true;
      }
  }
  return false;
}

double Number(IGridRow* row, const char* name) {
  TDataDstAbs* value = row->FindValueByName(QLatin1String(name));
  return value ? value->GetNumber() : 0;
}

// The reference: the lines' numbers as plain structs.
struct TPlainRow {
  qint64 key = 0;
  double sums[3] = {0, 0, 0};
};
struct TPlainGroup {
  qint64 key = 0;
  qint64 count = 0;
  double sums[3] = {0, 0, 0};
};

std::vector<TPlainGroup> GroupPlain(const std::vector<TPlainRow>& rows) {
  std::unordered_map<qint64, size_t> index;
  std::vector<TPlainGroup> groups;
  for (const TPlainRow& row : rows) {
    auto [at, made] = index.try_emplace(row.key, groups.size());
    if (made) groups.push_back({row.key, 0, {0, 0, 0}});
    TPlainGroup& group = groups[at->second];
    ++group.count;
    for (int i = 0; i < 3; ++i) group.sums[i] += row.sums[i];
  }
  std::sort(groups.begin(), groups.end(),
            [](const TPlainGroup& a, const TPlainGroup& b) { return a.key < b.key; });
  return groups;
}

// The group view's lines as the group value, its count and its netto sum.
struct TLine {
  qint64 key = 0, count = 0;
  double netto = 0;
};

std::vector<TLine> LinesOf(TGridData* grouped) {
  std::vector<TLine> lines;
  for (int i = 0; grouped && i < grouped->GetRowCount(); ++i) {
    IGridRow* row = grouped->GetRow(i);
    TDataDstAbs* key = row->FindValueByName(kGroupColumn);
    TDataDstAbs* count = row->FindValueByName(QStringLiteral("_counter"));
    lines.push_back(
        {key ? key->GetInteger() : 0, count ? count->GetInteger() : 0, Number(row, "netto")});
  }
  return lines;
}

// The select answer of the window's option as the server sends it: asked for once more through
// the main link, its frame's text kept.
QByteArray AnswerBytes(TOptionManager& window) {
  TPortSender* link = GetMainPortSender();
  if (!link) return {};
  TJsonValue answer;
  link->SendOrderAndWait(TSelectFromOrder::CreateForOptionId(window.GetOptionId(), false, nullptr,
                                                             QString(), QString(), 0),
                         &answer, false);
  return link->GetLastAnswer().toUtf8();
}

// The Qt reference's group: the value's text, its number, the count and the sums.
struct TJsonGroup {
  QString text;
  double value = 0;
  qint64 count = 0;
  double sums[3] = {0, 0, 0};
};

double JsonNumber(const QJsonValue& value) {
  return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// What a Qt developer writes: the document's rows grouped in a QHash by the value's text, the
// groups sorted by the value and shown in a QStandardItemModel under a QTableView, painted.
std::vector<TJsonGroup> GroupAndShow(const QJsonDocument& document, QTableView& view,
                                     std::unique_ptr<QStandardItemModel>& model) {
  const QJsonObject rows = document.object().value(QStringLiteral("data")).toObject();
  const QString sums[3] = {QString::fromLatin1(kSums[0]), QString::fromLatin1(kSums[1]),
                           QString::fromLatin1(kSums[2])};
  QHash<QString, size_t> index;
  std::vector<TJsonGroup> groups;
  for (auto row = rows.begin(); row != rows.end(); ++row) {
    if (!row.value().isObject()) continue;  // "success" and the like
    const QJsonObject members = row.value().toObject();
    const QJsonValue key = members.value(kGroupColumn);
    const QString text = key.isString() ? key.toString() : QString::number(key.toInteger());
    auto at = index.constFind(text);
    if (at == index.constEnd()) {
      at = index.insert(text, groups.size());
      groups.push_back({text, JsonNumber(key), 0, {0, 0, 0}});
    }
    TJsonGroup& group = groups[*at];
    ++group.count;
    for (int i = 0; i < 3; ++i) group.sums[i] += JsonNumber(members.value(sums[i]));
  }
  std::sort(groups.begin(), groups.end(),
            [](const TJsonGroup& a, const TJsonGroup& b) { return a.value < b.value; });
  model = std::make_unique<QStandardItemModel>(int(groups.size()), 5);
  model->setHorizontalHeaderLabels(
      {QStringLiteral("Numer opcji"), QStringLiteral("Ilość"), sums[0], sums[1], sums[2]});
  const QLocale locale;
  for (int r = 0; r < int(groups.size()); ++r) {
    const TJsonGroup& group = groups[size_t(r)];
    model->setItem(r, 0, new QStandardItem(group.text));
    model->setItem(r, 1, new QStandardItem(locale.toString(group.count)));
    for (int i = 0; i < 3; ++i)
      model->setItem(r, 2 + i, new QStandardItem(locale.toString(group.sums[i], 'f', 2)));
  }
  view.setModel(model.get());
  view.resize(1157, 600);
  view.show();
  view.viewport()->repaint();
  QApplication::processEvents();
  return groups;
}

// Every run's times at one row count; complete when the view and the references agreed.
struct TSize {
  std::vector<double> open, sort, close, filter, plain;
  // The Qt reference: the answer's bytes parsed; its rows grouped and shown.
  std::vector<double> qtParse, qtShow, qtWhole;
  bool complete = false;
};

TSize MeasureAt(int rows, int runs) {
  TSize size;
  TSession session;
  QString reason;
  if (!session.Open(rows, reason)) {
    std::fprintf(stderr, "the demo server did not come up: %s\n", qPrintable(reason));
    return size;
  }
  std::unique_ptr<TActionPerformAbs> performer(
      session.Runner().CreateActionPerformer(session.Descriptor()->GetSysAction(kAction)));
  auto* action = dynamic_cast<TBrowseAction*>(performer.get());
  if (!action) {
    std::fprintf(stderr, "action %lld opens no browse\n", static_cast<long long>(kAction));
    return size;
  }
  action->SetOptionManager(nullptr);
  std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
  form->resize(1157, 600);
  form->show();
  QApplication::processEvents();
  TOptionManager* window = form->Manager();
  TGridData* source = window->GetGrid()->GetGridData();
  if (!source || source->GetRowCount() != rows || !PutCursorOn(*window, kGroupColumn)) {
    std::fprintf(stderr, "the browse shows %d rows, not %d, or no \"%s\" cell\n",
                 source ? source->GetRowCount() : 0, rows, qPrintable(kGroupColumn));
    return size;
  }

  // The reference's input: the same lines' numbers, read once.
  std::vector<TPlainRow> plain;
  plain.reserve(size_t(rows));
  for (int r = 0; r < source->GetRowCount(); ++r) {
    IGridRow* row = source->GetRow(r);
    TDataDstAbs* key = row->FindValueByName(kGroupColumn);
    TPlainRow line{key ? key->GetInteger() : 0, {0, 0, 0}};
    for (int i = 0; i < 3; ++i) line.sums[i] = Number(row, kSums[i]);
    plain.push_back(line);
  }
  const QByteArray answer = AnswerBytes(*window);
  if (answer.isEmpty()) {
    std::fprintf(stderr, "the window's select answer could not be read again\n");
    return size;
  }
  auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
  filter->SetGroupColumnsText(kGroupColumn, QStringLiteral("Numer opcji"));
  filter->SetSumColumnNames(
      {QStringLiteral("netto"), QStringLiteral("brutto"), QStringLiteral("ilosc")});

  std::vector<double>&openTimes = size.open, &sortTimes = size.sort, &closeTimes = size.close,
  &filterTimes = size.filter, &plainTimes = size.plain;
  std::vector<TLine> shown;
  std::vector<TPlainGroup> reference;
  std::vector<TJsonGroup> qtGroups;
  int filterLines = 0;
  bool sortedBack = true;
  bench::TTimer timer;
  for (int run = 0; run < runs; ++run) {
    timer.restart();
    TGroupBrowseView view = TPGroupBrowse::Show(window);
    if (!view.Panel || !view.Manager || !view.Manager->GetGrid()) {
      std::fprintf(stderr, "no group view opened\n");
      return size;
    }
    view.Panel->resize(1157, 600);
    view.Panel->show();
    view.Manager->GetGrid()->MainGrid()->viewport()->repaint();
    QApplication::processEvents();
    openTimes.push_back(Millis(timer));
    TGridData* grouped = view.Manager->GetGridLink()->GetGridData();
    shown = LinesOf(grouped);

    IGridColumn* column = grouped->GetAllColumns()->FindByFieldName(kGroupColumn);
    timer.restart();
    grouped->SortByColumn(column);
    view.Manager->GetGrid()->MainGrid()->viewport()->repaint();
    sortTimes.push_back(Millis(timer));
    const std::vector<TLine> turned = LinesOf(grouped);
    sortedBack = sortedBack && turned.size() == shown.size() &&
                 std::equal(turned.begin(), turned.end(), shown.rbegin(),
                            [](const TLine& a, const TLine& b) { return a.key == b.key; });

    timer.restart();
    view.Panel.reset();
    QApplication::processEvents();
    closeTimes.push_back(Millis(timer));

    filter->SetDirty(true);
    timer.restart();
    TGridDataAbs* filtered = filter->MakeGroupedGridData(source);
    filterTimes.push_back(Millis(timer));
    filterLines = filtered ? filtered->GetRowCount() : 0;

    timer.restart();
    reference = GroupPlain(plain);
    plainTimes.push_back(Millis(timer));

    {
      timer.restart();
      const QJsonDocument document = QJsonDocument::fromJson(answer);
      const double parsed = Millis(timer);
      QTableView table;
      std::unique_ptr<QStandardItemModel> model;
      timer.restart();
      qtGroups = GroupAndShow(document, table, model);
      const double shownIn = Millis(timer);
      size.qtParse.push_back(parsed);
      size.qtShow.push_back(shownIn);
      size.qtWhole.push_back(parsed + shownIn);
      table.setModel(nullptr);
    }
    QApplication::processEvents();
  }

  // The view and the reference agree on the groups, their order, the counts and the sums (to
  // the cent).
  bool agree = shown.size() == reference.size() && filterLines == int(reference.size());
  for (size_t i = 0; agree && i < shown.size(); ++i)
    agree = shown[i].key == reference[i].key && shown[i].count == reference[i].count &&
            std::llround(shown[i].netto * 100) == std::llround(reference[i].sums[0] * 100);
  // And so does the Qt reference, from the answer's bytes.
  agree = agree && qtGroups.size() == shown.size();
  for (size_t i = 0; agree && i < shown.size(); ++i)
    agree = std::llround(qtGroups[i].value) == shown[i].key &&
            qtGroups[i].count == shown[i].count &&
            std::llround(qtGroups[i].sums[0] * 100) == std::llround(shown[i].netto * 100);

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  const TSpread open = bench::SpreadOf(openTimes), sort = bench::SpreadOf(sortTimes),
                close = bench::SpreadOf(closeTimes), grouped = bench::SpreadOf(filterTimes),
                structs = bench::SpreadOf(plainTimes);
  std::printf(
      "%d rows in the window, %zu groups by %s; sums of netto, brutto, ilosc and _counter; "
      "offscreen 1157x600; %d runs; load %.2f %.2f %.2f\n",
      rows, shown.size(), qPrintable(kGroupColumn), runs, load[0], load[1], load[2]);
  std::printf("%-46s %9s %9s %9s\n", "", "min", "median", "max");
  auto line = [](const char* what, const TSpread& s) {
    std::printf("%-46s %6.2f ms %6.2f ms %6.2f ms\n", what, s.min, s.median, s.max);
  };
  line("group tab opened, first screen painted", open);
  line("group lines sorted the other way, painted", sort);
  line("group tab closed", close);
  line("reference: group-sum filter alone", grouped);
  line("reference: structs, unordered_map + sort", structs);
  const TSpread qtParse = bench::SpreadOf(size.qtParse), qtShow = bench::SpreadOf(size.qtShow),
                qtWhole = bench::SpreadOf(size.qtWhole);
  line("Qt: QJsonDocument parse of the answer", qtParse);
  line("Qt: QHash groups, QStandardItemModel, painted", qtShow);
  line("Qt: both", qtWhole);
  std::printf("%-46s %9.2f %9.2f %9.2f\n", "share: tab / Qt's grouped and shown",
              open.min / qtShow.min, open.median / qtShow.median, open.max / qtShow.max);
  std::printf("median ratios: tab / filter %.2f, tab / structs %.0f\n",
              open.median / grouped.median, open.median / structs.median);
  std::printf("results agree: %s; sorted back: %s\n", agree ? "yes" : "NO",
              sortedBack ? "yes" : "NO");
  form.reset();
  performer.reset();
  size.complete = agree && sortedBack;
  return size;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  const int factor = bench::TakeFactor(argc, argv);
  QApplication application(argc, argv);
  MapFontFamilies();
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : bench::kRows;
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
  const TSize base = MeasureAt(rows, runs);
  if (!base.complete) return 1;
  if (factor > 1) {
    const TSize large = MeasureAt(rows * factor, runs);
    if (!large.complete) return 1;
    bench::TGrowthTable table("rows", rows, factor);
    using bench::SpreadOf;
    using bench::TIdeal;
    table.Add({"group tab opened, first screen painted", TIdeal::Linear, SpreadOf(base.open),
               SpreadOf(large.open), "group-sum filter alone", SpreadOf(base.filter),
               SpreadOf(large.filter)});
    table.Add({"",
               TIdeal::Linear,
               {},
               {},
               "Qt: QHash groups, model, painted",
               SpreadOf(base.qtShow),
               SpreadOf(large.qtShow)});
    table.Add({"",
               TIdeal::Linear,
               {},
               {},
               "structs, unordered_map + sort",
               SpreadOf(base.plain),
               SpreadOf(large.plain)});
    // The groups are as many at both sizes: their sort and the tab's closing do not grow.
    table.Add({"group lines sorted the other way, painted",
               TIdeal::Constant,
               SpreadOf(base.sort),
               SpreadOf(large.sort),
               "",
               {},
               {}});
    table.Add({"group tab closed",
               TIdeal::Constant,
               SpreadOf(base.close),
               SpreadOf(large.close),
               "",
               {},
               {}});
    table.Add({"group-sum filter alone", TIdeal::Linear, SpreadOf(base.filter),
               SpreadOf(large.filter), "structs, unordered_map + sort", SpreadOf(base.plain),
               SpreadOf(large.plain)});
    table.Print();
  }
  return 0;
}
