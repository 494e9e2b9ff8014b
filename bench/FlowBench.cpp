// The planners' day at its largest: 300 workers by 60 task prototypes, every prototype with its
// points as an extension column, about a fifth of the cells filled. Timed, offscreen:
//   open    the definition answer read into its tree, the model's lines prepared (definitions,
//           one buffer and its values per line) and the first screen of the panel painted;
//   move    one step of the cursor with the cell's field editor placed and the grid repainted (the
//           median of 200 steps of a run);
//   commit  the parameters of a day commit of 2,000 changed values built: the same cells of the
//           first 300 workers at every size, and (a second figure) spread one a line over the
//           first 2,000 workers where the day has as many.
// Beside them in the same run: QJsonDocument reading the same bytes into a QStandardItemModel
// shown by a QTableView (first paint), and again showing what the day shows (the columns' titles,
// lengths as hh:mm, the lines' and the columns' sums), a QTableView's current cell moved and
// repainted, and a QJsonArray of the same 2,000 tasks written. Each is timed over the runs (min /
// median / max); a missed goal (300, 16 and 50 ms) is named. The whole is run again with ten times
// the workers (--factor) and every figure's growth printed beside the ideal and the reference's.
// Run it from a Release build:
//
//   bench_flow [runs] [--factor=F] [--clock=cpu]   (3 runs, factor 10 by default)

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Growth.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/TableDst.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/EditComponents.h"
#include "editing/FlowCommands.h"
#include "editing/FlowModels.h"
#include "forms/EditComponentFactory.h"
#include "forms/FieldComponents.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "ui/UiServices.h"
#include "views/FlowGrid.h"
#include "views/FlowPanels.h"

namespace {

constexpr int kBaseWorkers = 300;
// The workers of the run being measured.
int kWorkers = kBaseWorkers;
constexpr int kPrototypes = 60;
constexpr int kChanged = 2000;
constexpr qint64 kDurationField = 14004;
constexpr qint64 kPointsField = 14005;
constexpr qint64 kOption = 14000;
constexpr qint64 kFirstPrototype = 7001;

// The two fields the columns name, nothing else.
class TFlowDictionary : public TDataBaseDstAbs {
public:
  TFlowDictionary() {
    FDuration = Field(kDurationField, "duration", "161");
    FPoints = Field(kPointsField, "points", "8");
  }
  TSysOptionDst* GetSysOption(qint64) override { return nullptr; }
  TSysComplexDomainDstData* GetComplexDomain(qint64) override { return nullptr; }
  TFieldDst* GetSysField(qint64 id) override {
    return id == kDurationField ? FDuration.get() : id == kPointsField ? FPoints.get() : nullptr;
  }
  TSysActionDst* GetSysAction(qint64) override { return nullptr; }
  TFieldDst* GetHelperField(const QString&) override { return nullptr; }
  TTableRef GetTable(qint64) override { return TTableRef(); }
  TTableRowDstAbs* GetRow(qint64, qint64) override { return nullptr; }
  bool IsCachedWholeOption(qint64) override { return false; }
  bool CanHavePackageInfo(qint64) override { return false; }
  void SelectInto(qint64, const QString&, TJsonValue*) override {}

private:
  static std::unique_ptr<TFieldDst> Field(qint64 id, const char* name, const char* domain) {
    std::unique_ptr<TFieldDst> field(PNew<TFieldDst>());
    field->SetRowId(id);
    field->SetOptionId(kOption);
    field->GetFieldDefinition()->Name = QString::fromLatin1(name);
    field->GetFieldDefinition()->SetTitle(QString::fromLatin1(name));
    field->GetFieldDefinition()->Domain =
        Service<IDomainRegistries>().FieldDomain(QString::fromLatin1(domain));
    return field;
  }
  std::unique_ptr<TFieldDst> FDuration, FPoints;
};

class TEveryoneMay : public IAccessRights {
public:
  bool GetAccess(TTableRowDstAbs*, TPObject*) override { return true; }
};

// Whether the worker has a duration (and points) under the prototype: about one cell in five.
bool Filled(int worker, int prototype) { return (worker * 7 + prototype * 13) % 5 == 0; }
qint64 Duration(int worker, int prototype) {
  return qint64(15 + (worker + prototype) % 16 * 15) * 60 * 1000;
}

QByteArray MakeAnswer() {
  std::string out = R"({"success":1,"row_count":)" + std::to_string(kWorkers) + R"(,"columns":[)";
  out += R"({"name":"worker","title":"Pracownik","const_column_type":2,"id_domain":"1"},)";
  out += R"({"name":"id","title":"Id","const_column_type":2,"id_domain":"8","is_invisible":1})";
  for (int p = 0; p < kPrototypes; ++p) {
    const std::string name = std::to_string(kFirstPrototype + p);
    out += R"(,{"name":")" + name + R"(","title":"Zlecenie )" + std::to_string(p + 1) +
           R"(","const_column_type":1,"id_data_field":14004,"id_domain":"161","id_option":14000,)"
           R"("extension_cols":["_ext_point_)" +
           name + R"("]})";
  }
  for (int p = 0; p < kPrototypes; ++p)
    out += R"(,{"name":"_ext_point_)" + std::to_string(kFirstPrototype + p) +
           R"(","title":"Punkty","const_column_type":1,"id_data_field":14005,"id_domain":"8",)"
           R"("id_option":14000,"is_invisible":1})";
  out += R"(],"rows":[)";
  auto plain = [&out](const std::string& column, auto value, bool first) {
    if (!first) out += ',';
    out += R"({"row_data_type":1,"col_name":")" + column + R"(","row_values":[)";
    bool any = false;
    for (int w = 0; w < kWorkers; ++w) {
      const std::string v = value(w);
      if (v.empty()) continue;
      if (any) out += ',';
      any = true;
      out += R"({"row_num":)" + std::to_string(w) + R"(,"row_value":)" + v + "}";
    }
    out += "]}";
  };
  plain(
      "worker", [](int w) { return "\"Pracownik " + std::to_string(w + 1) + " Nowak\""; }, true);
  plain(
      "id", [](int w) { return std::to_string(140000 + w); }, false);
  for (int p = 0; p < kPrototypes; ++p) {
    const std::string name = std::to_string(kFirstPrototype + p);
    plain(
        name, [p](int w) { return Filled(w, p) ? std::to_string(Duration(w, p)) : std::string(); },
        false);
    plain(
        "_ext_point_" + name,
        [p](int w) { return Filled(w, p) ? std::to_string(1 + (w + p) % 9) : std::string(); },
        false);
  }
  out += R"(],"valid_rowsums":[)";
  for (int w = 0; w < kWorkers; ++w) {
    if (w) out += ',';
    out.append(R"({"row_num":)").append(std::to_string(w)).append(R"(,"row_value":28800000})");
  }
  out += "]}";
  return QByteArray::fromStdString(out);
}

// The day's panel over a model read beforehand.
class TBenchPanel : public TFlowGridDataEditorAbs {
public:
  explicit TBenchPanel(std::unique_ptr<TFlowModelAbs> model) : FMade(std::move(model)) { Build(); }
  std::unique_ptr<TFlowModelAbs> CreateModel() override { return std::move(FMade); }

private:
  std::unique_ptr<TFlowModelAbs> FMade;
};

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

struct TStats {
  double min, median, max;
};
TStats Of(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2], times.back()};
}

void Report(const char* what, const std::vector<double>& own, const std::vector<double>& reference,
            const char* referenceName, double goal) {
  const TStats a = Of(own), b = Of(reference);
  std::printf("%-8s %9.2f %9.2f %9.2f ms   %-30s %9.2f %9.2f %9.2f ms   x%.2f%s\n", what, a.min,
              a.median, a.max, referenceName, b.min, b.median, b.max, a.median / b.median,
              a.median > goal ? "   MISSED GOAL" : "");
}

struct TFlowTimes {
  std::vector<double> read, prepare, paint, open, move, commit, commitSpread;
  std::vector<double> refOpen, refMove, refCommit, refShown;
};

// A length as the day shows it: hh:mm.
QString HoursMinutes(qint64 ms) {
  const qint64 minutes = ms / 60000;
  return QStringLiteral("%1:%2")
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The reference showing what the day shows of the same bytes: the columns' titles, the lengths as
// hh:mm, a sum after each line and a line of the columns' sums (the points stay unshown, as in
// the day's narrow columns). Timed from the bytes to the first paint.
double OpenShownReference(const QByteArray& text) {
  bench::TTimer timer;
  timer.start();
  const QJsonObject root = QJsonDocument::fromJson(text).object();
  QStandardItemModel items(kWorkers + 1, 2 + kPrototypes);
  QStringList titles;
  for (const QJsonValue& entry : root.value(QStringLiteral("columns")).toArray()) {
    const QJsonObject column = entry.toObject();
    if (!column.value(QStringLiteral("is_invisible")).toBool())
      titles.append(column.value(QStringLiteral("title")).toString());
  }
  titles.append(QStringLiteral("Suma"));
  items.setHorizontalHeaderLabels(titles);
  std::vector<qint64> lineSums(size_t(kWorkers), 0), columnSums(size_t(kPrototypes), 0);
  for (const QJsonValue& entry : root.value(QStringLiteral("rows")).toArray()) {
    const QJsonObject column = entry.toObject();
    const QString name = column.value(QStringLiteral("col_name")).toString();
    const bool worker = name == QLatin1String("worker");
    if (!worker && (name.startsWith(u'_') || name == QLatin1String("id"))) continue;
    const int prototype = worker ? -1 : int(name.toLongLong() - kFirstPrototype);
    for (const QJsonValue& cell : column.value(QStringLiteral("row_values")).toArray()) {
      const QJsonObject o = cell.toObject();
      const int row = o.value(QStringLiteral("row_num")).toInt();
      if (worker) {
        items.setItem(row, 0, new QStandardItem(o.value(QStringLiteral("row_value")).toString()));
        continue;
      }
      const qint64 ms = qint64(o.value(QStringLiteral("row_value")).toDouble());
      lineSums[size_t(row)] += ms;
      columnSums[size_t(prototype)] += ms;
      items.setItem(row, 1 + prototype, new QStandardItem(HoursMinutes(ms)));
    }
  }
  for (int w = 0; w < kWorkers; ++w)
    items.setItem(w, 1 + kPrototypes, new QStandardItem(HoursMinutes(lineSums[size_t(w)])));
  items.setItem(kWorkers, 0, new QStandardItem(QStringLiteral("Suma")));
  for (int p = 0; p < kPrototypes; ++p)
    items.setItem(kWorkers, 1 + p, new QStandardItem(HoursMinutes(columnSums[size_t(p)])));
  QTableView view;
  view.setModel(&items);
  view.resize(1400, 800);
  view.show();
  view.grab();
  return Millis(timer);
}

// Every figure of the day at the current number of workers, over the runs.
TFlowTimes MeasureDay(int runs, TDomainRegistries& registries) {
  TFlowTimes times;
  auto& [read, prepare, paint, open, move, commit, commitSpread, refOpen, refMove, refCommit,
         refShown] = times;
  const QByteArray text = MakeAnswer();
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("flow day: %d workers x %d prototypes with points, answer %.1f MB, load %.2f\n",
              kWorkers, kPrototypes, double(text.size()) / 1e6, load[0]);

  for (int run = 0; run < runs; ++run) {
    // -- the program's road --------------------------------------------------------------------
    bench::TTimer timer, step;
    timer.start();
    step.start();
    auto answer = PMake<TRequestFlowEditDefinitionAnswer>();
    TJsonParser::ParseUtf8(text, answer.get());
    read.push_back(Millis(step));
    step.start();
    auto model = std::make_unique<TRemoteFlowDataModel>();
    model->LoadDefinition(std::move(answer));
    TRemoteFlowDataModel* kept = model.get();
    auto panel = std::make_unique<TBenchPanel>(std::move(model));
    panel->SetShowRowSums(true);
    panel->SetRowSumDomain(registries.FieldDomain(QStringLiteral("161")));
    panel->resize(1400, 800);
    panel->Load();
    prepare.push_back(Millis(step));
    step.start();
    panel->show();
    panel->grab();
    paint.push_back(Millis(step));
    open.push_back(Millis(timer));

    TFlowGridEditorDst* grid = panel->GetGrid();
    grid->MoveCurrentCell(grid->GetHeaderColCount(), grid->GetHeaderRowCount(), true, true);
    std::vector<double> moves;
    for (int i = 0; i < 200; ++i) {
      step.start();
      grid->MoveCursor(i % 40 < 20 ? 1 : -1, i % 7 == 0 ? 1 : 0);
      grid->grab();
      moves.push_back(Millis(step));
    }
    move.push_back(Of(moves).median);

    // The 2,000 changes over the first lines of that many: the same cells whatever the day's
    // size, or one a line on a day of 2,000 workers or more.
    auto timeCommit = [&](int lines, std::vector<double>& into) {
      TDataDstSet changed;
      for (int i = 0; changed.Count() < kChanged; ++i) {
        TDataDstAbs* value = kept->GetCellValue(i % lines, 2 + (i / lines) % kPrototypes);
        if (!value) break;
        value->SetText(QString::number(qint64(60 + i % 400) * 60 * 1000));
        changed.Add(value);
      }
      // Timed from the parameters on, as the model's commit makes them.
      step.start();
      TCommitFlowDataParameters parameters;
      parameters.Date = 45356;  // 5 March 2024
      parameters.ParamName = QStringLiteral("duration");
      parameters.MainResourceId = StaffFlowResourceId;
      parameters.Rows = kept->GetRows();
      parameters.DataDefinitions = kept->GetDataDefinitions();
      parameters.HiddenDefinitions = kept->GetHiddenDefinitions();
      parameters.Columns = kept->GetColumns();
      parameters.Changed = &changed;
      TCommitFlowDataCommand command;
      command.Parameters = &parameters;
      const QString params = command.GetParams();
      into.push_back(Millis(step));
      if (params.size() < kChanged * 40)
        std::printf("the commit is short: %lld\n", qlonglong(params.size()));
    };
    timeCommit(kBaseWorkers, commit);
    timeCommit(std::min(kWorkers, kChanged), commitSpread);
    panel.reset();

    // -- the reference ------------------------------------------------------------------------
    timer.start();
    const QJsonObject root = QJsonDocument::fromJson(text).object();
    QStandardItemModel items(kWorkers, 1 + kPrototypes);
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue& entry : rows) {
      const QJsonObject column = entry.toObject();
      const QString name = column.value(QStringLiteral("col_name")).toString();
      int target = -1;
      if (name == QLatin1String("worker"))
        target = 0;
      else if (!name.startsWith(u'_') && name != QLatin1String("id"))
        target = 1 + int(name.toLongLong() - kFirstPrototype);
      if (target < 0) continue;
      for (const QJsonValue& cell : column.value(QStringLiteral("row_values")).toArray()) {
        const QJsonObject o = cell.toObject();
        items.setItem(
            o.value(QStringLiteral("row_num")).toInt(), target,
            new QStandardItem(o.value(QStringLiteral("row_value")).toVariant().toString()));
      }
    }
    QTableView view;
    view.setModel(&items);
    view.resize(1400, 800);
    view.show();
    view.grab();
    refOpen.push_back(Millis(timer));
    refShown.push_back(OpenShownReference(text));
    view.setCurrentIndex(items.index(0, 1));
    std::vector<double> refMoves;
    for (int i = 0; i < 200; ++i) {
      step.start();
      const QModelIndex at = view.currentIndex();
      const int col = std::clamp(at.column() + (i % 40 < 20 ? 1 : -1), 1, kPrototypes);
      const int row = std::min(at.row() + (i % 7 == 0 ? 1 : 0), kWorkers - 1);
      view.setCurrentIndex(items.index(row, col));
      view.grab();
      refMoves.push_back(Millis(step));
    }
    refMove.push_back(Of(refMoves).median);
    step.start();
    QJsonArray tasks;
    for (int i = 0; i < kChanged; ++i)
      tasks.append(QJsonObject{{QStringLiteral("id"), 0},
                               {QStringLiteral("value"), qint64(60 + i % 400) * 60 * 1000},
                               {QStringLiteral("prototype_id"), kFirstPrototype + i / kWorkers},
                               {QStringLiteral("resource_id"), 140000 + i % kWorkers}});
    const QByteArray written =
        QJsonDocument(QJsonObject{{QStringLiteral("tasks"), tasks}}).toJson(QJsonDocument::Compact);
    refCommit.push_back(Millis(step));
    if (written.isEmpty()) std::printf("the reference wrote nothing\n");
  }

  return times;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int factor = bench::TakeFactor(argc, argv);
  const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 3;
  TUiStateWidgets stateWidgets;
  InstallService<IStateWidgets>(&stateWidgets);
  TDomainRegistries registries;
  InstallService<IDomainRegistries>(&registries);
  TEveryoneMay rights;
  InstallService<IAccessRights>(&rights);
  // The cell editors are the field components of the edit windows.
  RegisterFieldComponents();
  TEditComponentFactory components;
  InstallService<IEditComponents>(&components);
  TFlowDictionary dictionary;
  TDataBaseDstAbs::SetInstance(&dictionary);
  const TFlowTimes base = MeasureDay(runs, registries);
  const auto& [read, prepare, paint, open, move, commit, commitSpread, refOpen, refMove, refCommit,
               refShown] = base;
  std::printf("%-8s %9s %9s %9s      %-30s %9s %9s %9s\n", "", "min", "median", "max", "", "min",
              "median", "max");
  Report("open", open, refOpen, "QJsonDocument+QTableView", 300);
  Report("open", open, refShown, "the same, titles, hh:mm, sums", 300);
  std::printf("  of it: read %.2f, lines prepared %.2f, first paint %.2f ms (medians)\n",
              Of(read).median, Of(prepare).median, Of(paint).median);
  Report("move", move, refMove, "QTableView current cell", 16);
  Report("commit", commit, refCommit, "QJsonArray of the tasks", 50);
  if (factor > 1) {
    kWorkers = kBaseWorkers * factor;
    const TFlowTimes large = MeasureDay(runs, registries);
    kWorkers = kBaseWorkers;
    bench::TGrowthTable table("workers", kBaseWorkers, factor);
    auto add = [&table](const char* figure, bench::TIdeal ideal, const std::vector<double>& a,
                        const std::vector<double>& b, const char* reference,
                        const std::vector<double>& ra, const std::vector<double>& rb) {
      table.Add({figure, ideal, bench::SpreadOf(a), bench::SpreadOf(b), reference,
                 bench::SpreadOf(ra), bench::SpreadOf(rb)});
    };
    add("open", bench::TIdeal::Linear, open, large.open, "QJsonDocument+QTableView", refOpen,
        large.refOpen);
    add("open", bench::TIdeal::Linear, open, large.open, "the same, titles, hh:mm, sums", refShown,
        large.refShown);
    add("  read", bench::TIdeal::Linear, read, large.read, "", {}, {});
    add("  lines prepared", bench::TIdeal::Linear, prepare, large.prepare, "", {}, {});
    add("  first paint", bench::TIdeal::Constant, paint, large.paint, "", {}, {});
    add("move", bench::TIdeal::Constant, move, large.move, "QTableView current cell", refMove,
        large.refMove);
    add("commit of the same 2,000 values", bench::TIdeal::Constant, commit, large.commit,
        "QJsonArray of the tasks", refCommit, large.refCommit);
    add("  2,000 values, at most one a line", bench::TIdeal::Constant, commitSpread,
        large.commitSpread, "", {}, {});
    table.Print();
  }
  std::printf("load after: %.2f\n", bench::LoadNow());
  TDataBaseDstAbs::SetInstance(nullptr);
  InstallService<IEditComponents>(nullptr);
  InstallService<IAccessRights>(nullptr);
  InstallService<IDomainRegistries>(nullptr);
  InstallService<IStateWidgets>(nullptr);
  return 0;
}
