// The calendar of tasks ("Terminarz") over 500 employees in 20 departments and 20,000 tasks of
// a period, which the demo server generates on loopback (--bench-calendar) in a database of its
// own; today is pinned to 18 November 2026, so the period runs from 1 October to 15 December.
// Measured: the action opening the window to its first paint, every department band opened,
// the period's tasks read (the select and its rows) apart from the tasks made into regions and
// painted, the hourly view and back, a page scrolled and painted in the weekly and the monthly
// view (down and to the right), a row of "Zadania" dragged over the cells and dropped (the
// server's command, the calendar's reload and paint). Beside them, in the same run: the same
// tasks' rows parsed by QJsonDocument, and a QGraphicsView of one rectangle and caption per task
// region placed, laid out again for the hourly columns, scrolled a page and rebuilt; and a
// QTableView over a QStandardItemModel of the same tasks placed by day (one item a day cell that
// holds tasks), from the answer's bytes to its first paint (QJsonDocument's parse, each task
// placed by its own resource and start, the model filled, painted), both from the bytes in memory
// and, like for like, through a socket (the answer's frame asked of a peer process and received
// over loopback, as the program receives its period), paged down and to the right,
// and one task moved to another day (its lines out of its cells, into the day's, sorted,
// painted); as the drop's like-for-like reference, that table and a QTableView of the dragged
// list's rows read again from answers of the same bytes after the drop, as the program reads its
// period and its list again, and once more with the list's columns fitted to their contents.
// With --factor=F (10 by default; 1 measures the base alone) the whole runs again with F times
// the tasks and the employees (40 tasks each, so that a day's cell holds as many), against a demo
// server of its own, and each figure's growth is printed beside what a linear cost allows (a page
// moved and a drag step: 1, as a page shows the same cells) and beside the references' growth.
// Run it from a Release build.
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryFile>
#include <QtCore/QtEndian>
#include <QtGui/QFontMetrics>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsRectItem>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSimpleTextItem>
#include <QtWidgets/QGraphicsView>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "DemoSession.h"
#include "Growth.h"
#include "LoopbackSend.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "drawing/Fonts.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "options/CalendarComponents.h"
#include "options/OptionManager.h"
#include "platformwidgets/PKeys.h"
#include "views/CalendarGrid.h"
#include "views/CalendarTask.h"
#include "views/GridDrag.h"
#include "views/HierarchicalCalendar.h"
#include "views/HierarchicalGrid.h"
#include "views/SchedulerModel.h"

namespace {

constexpr int kTasks = 20000;
constexpr int kPages = 20;
constexpr int kMoves = 40;
constexpr qint64 kCalendarAction = 1007;
constexpr qint64 kTasksAction = 1008;
constexpr qint64 kCompany = qint64(2000) << 32;
// For a profiler: the monthly view paged this many times more.
int gExtraMonthPaging = 0;
// For a profiler: each run ends after the calendar's open.
bool gOpenOnly = false;

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The minor page faults the process took so far: fresh memory touched.
double PageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

double Day(int year, int month, int day, int hour = 0) {
  return static_cast<double>(QDate(1899, 12, 30).daysTo(QDate(year, month, day))) + hour / 24.0;
}

template <class T>
T* FindWidget(QWidget* root) {
  for (QWidget* child : root->findChildren<QWidget*>())
    if (auto* found = dynamic_cast<T*>(child)) return found;
  return nullptr;
}

// The demo server with the generated company and the viewer's services, signed in as admin.
// The view filter builds the grids' columns from the managers' settings, as in the program.
class TSession : public bench::TDemoSession {
public:
  TSession() : TDemoSession(true) {}
  ~TSession() override { InstallCalendarDropSources(false); }

  bool Open(int tasks, QString& reason) {
    if (!TDemoSession::Open({QStringLiteral("--bench-calendar"), QString::number(tasks)},
                            {QStringLiteral("admin"), QStringLiteral("admin"), kCompany + 1},
                            reason))
      return false;
    InstallCalendarDropSources(true);
    return true;
  }
  // The action's window, shown at the size of a full-HD screen's work area.
  std::unique_ptr<TBasicBrowseForm> OpenWindow(qint64 actionId) {
    std::unique_ptr<TActionPerformAbs> performer(
        Runner().CreateActionPerformer(Descriptor()->GetSysAction(actionId)));
    auto* action = dynamic_cast<TBrowseAction*>(performer.get());
    if (!action) return nullptr;
    action->SetOptionManager(nullptr);
    std::unique_ptr<TBasicBrowseForm> form = action->CreateLookupForm(0, nullptr);
    if (!form) return nullptr;
    form->resize(1500, 900);
    form->show();
    return form;
  }
};

void Paint(TSchedulerDst* calendar, TDrawHierarchicalGridDst* resources) {
  calendar->viewport()->repaint();
  resources->viewport()->repaint();
}

struct TChildCount {
  int regions = 0, children = 0, placed = 0;
};

// Regions, their task children, and the children the last layout placed in view.
TChildCount CountRegions(TSchedulerDst* calendar) {
  TChildCount count;
  count.regions = calendar->GetRegionCount();
  for (int i = 0; i < count.regions; ++i) {
    TCellRegionDecorator* decorator = calendar->GetRegionDecorator(i);
    count.children += decorator->Children.Count();
    if (decorator->Visible) count.placed += decorator->Children.Count();
  }
  return count;
}

// The window's manager of the component of that name; nil for none.
TOptionManager* LayoutManager(TLayoutBrowse* layout, const QString& name) {
  for (TOptionManagerAbs* manager : layout->Managers())
    if (manager->GetComponentName() == name) return dynamic_cast<TOptionManager*>(manager);
  return nullptr;
}

// One page down the rows and one to the right, each painted; the mean of a page.
void ScrollPages(TSchedulerDst* calendar, TDrawHierarchicalGridDst* resources, double& down,
                 double& right) {
  calendar->SetTopLeft(calendar->FixedCols(), calendar->FixedRows());
  Paint(calendar, resources);
  bench::TTimer timer;
  timer.start();
  for (int i = 0; i < kPages; ++i) {
    calendar->SetTopRow(std::min(calendar->TopRow() + calendar->VisibleRows(),
                                 calendar->RowCount() - calendar->VisibleRows()));
    Paint(calendar, resources);
  }
  down = Millis(timer) / kPages;
  calendar->SetTopRow(calendar->FixedRows());
  Paint(calendar, resources);
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    calendar->SetLeftCol(std::min(calendar->LeftCol() + calendar->VisibleColumns(),
                                  calendar->ColCount() - calendar->VisibleColumns()));
    Paint(calendar, resources);
  }
  right = Millis(timer) / kPages;
  calendar->SetLeftCol(calendar->FixedCols());
}

// Each shown task piece of the calendar with its cells and caption, as both references read them.
template <class Visit>
void ForEachShownPiece(TSchedulerDst* calendar, Visit visit) {
  for (int i = 0; i < calendar->GetRegionCount(); ++i)
    for (TCellRegionDecorator* child : calendar->GetRegionDecorator(i)->Children) {
      TCellRegionAbs* region = child->Region.get();
      if (!region->IsVisible()) continue;
      TCellRange cells;
      region->GetCells(cells);
      QString caption;
      region->GetCaption(caption);
      visit(region, cells, caption);
    }
}

// --- the reference: a graphics scene of the same regions ----------------------------------------

class TSceneReference {
public:
  TSceneReference() {
    FView.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FView.resize(1500, 900);
    FView.setScene(&FScene);
    FView.show();
  }
  // One rectangle with its caption per placed task piece, on the grid's cell geometry.
  void Build(TSchedulerDst* calendar) {
    FScene.clear();
    FItems.clear();
    const int rowHeight = calendar->DefaultRowHeight() + calendar->GridLineWidth();
    FColumnWidth = calendar->DefaultColWidth() + calendar->GridLineWidth();
    FScene.setSceneRect(0, 0, double(calendar->ColCount()) * FColumnWidth,
                        double(calendar->RowCount()) * rowHeight);
    ForEachShownPiece(
        calendar, [&](TCellRegionAbs* region, const TCellRange& cells, const QString& caption) {
          TItem item{cells, region->GetStartPercent(), region->GetEndPercent(), nullptr};
          item.rect = FScene.addRect(Geometry(item, rowHeight), QPen(Qt::darkGray),
                                     QBrush(QColor(0xFF, 0x63, 0x47)));
          auto* text = new QGraphicsSimpleTextItem(caption, item.rect);
          text->setPos(item.rect->rect().topLeft() + QPointF(2, 2));
          FItems.push_back(item);
        });
  }
  // Every item placed again for columns of another width.
  void Relayout(int columnWidth, int rowHeight) {
    FColumnWidth = columnWidth;
    FScene.setSceneRect(0, 0, FScene.sceneRect().width() * 24, FScene.sceneRect().height());
    for (TItem& item : FItems) {
      const QRectF r = Geometry(item, rowHeight);
      item.rect->setRect(r);
      item.rect->childItems().front()->setPos(r.topLeft() + QPointF(2, 2));
    }
  }
  void Paint() { FView.viewport()->repaint(); }
  double PageDown() {
    // The view sets its bars' ranges for the scene's new size on its next events.
    QApplication::processEvents();
    QScrollBar* bar = FView.verticalScrollBar();
    if (bar->maximum() <= 0) return -1;
    bar->setValue(0);
    Paint();
    bench::TTimer timer;
    timer.start();
    for (int i = 0; i < kPages; ++i) {
      bar->setValue(bar->value() + bar->pageStep());
      Paint();
    }
    return Millis(timer) / kPages;
  }
  int Items() const { return static_cast<int>(FItems.size()); }

private:
  struct TItem {
    TCellRange cells;
    float start, end;
    QGraphicsRectItem* rect;
  };
  QRectF Geometry(const TItem& item, int rowHeight) const {
    const double left = (item.cells.Left + item.start / 100.0) * FColumnWidth;
    const double right = (item.cells.Right + item.end / 100.0) * FColumnWidth;
    return QRectF(left, double(item.cells.Top) * rowHeight, std::max(right - left, 1.0),
                  rowHeight - 1);
  }
  QGraphicsScene FScene;
  QGraphicsView FView;
  std::vector<TItem> FItems;
  int FColumnWidth = 60;
};

// --- the answer's frame served by a process of its own ---------------------------------------

// The peer's side ("--answer-peer PORT FILE"): connects to the port and answers each request
// frame with the file's frame, sent as the server sends it, until the other side closes.
int ServeAnswer(const char* port, const char* path) {
  QFile file(QString::fromLocal8Bit(path));
  if (!file.open(QIODevice::ReadOnly)) return 2;
  const QByteArray answer = file.readAll();
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = bench::LoopbackAddress(static_cast<unsigned short>(std::atoi(port)));
  if (socket < 0 ||
      ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return 2;
  bench::SetNoDelay(socket);
  QByteArray request;
  while (bench::ReadPlainFrame(socket, request) && bench::SendPlainFrame(socket, answer)) {}
  ::close(socket);
  return 0;
}

// The period's answer frame served over loopback by another process, as the demo server serves
// the program's: the reference receives it through the kernel as the program does, and the
// sending is no part of this process's CPU time, as the server's is not.
class TAnswerProcess {
public:
  explicit TAnswerProcess(const QByteArray& frame) {
    if (!FFile.open() || FFile.write(frame) != frame.size() || !FFile.flush()) return;
    unsigned short port = 0;
    const int listener = bench::ListenOnLoopback(port);
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray portText = QByteArray::number(port);
    const QByteArray path = FFile.fileName().toLocal8Bit();
    char* arguments[] = {const_cast<char*>(self.constData()), const_cast<char*>("--answer-peer"),
                         const_cast<char*>(portText.constData()),
                         const_cast<char*>(path.constData()), nullptr};
    if (::posix_spawn(&FPid, self.constData(), nullptr, nullptr, arguments, environ) != 0)
      FPid = -1;
    // A peer that did not come up leaves the reference without its road, never waiting.
    pollfd waiting{listener, POLLIN, 0};
    if (FPid > 0 && ::poll(&waiting, 1, 20000) == 1) FSocket = ::accept(listener, nullptr, nullptr);
    ::close(listener);
    if (FSocket >= 0) bench::SetNoDelay(FSocket);
  }
  ~TAnswerProcess() {
    if (FSocket >= 0) ::close(FSocket);
    if (FPid > 0) ::waitpid(FPid, nullptr, 0);
  }
  TAnswerProcess(const TAnswerProcess&) = delete;
  TAnswerProcess& operator=(const TAnswerProcess&) = delete;

  // The answer's frame asked for and received whole; false when the peer is not there.
  bool Ask(QByteArray& frame) {
    static const QByteArray request = R"({"id":1,"order":"select"})";
    return FSocket >= 0 && bench::SendPlainFrame(FSocket, request) &&
           bench::ReadPlainFrame(FSocket, frame);
  }

private:
  QTemporaryFile FFile;
  pid_t FPid = -1;
  int FSocket = -1;
};

// The select answer's frame around the period's rows, as a level-1 server writes it.
QByteArray AnswerFrame(const QByteArray& rows) {
  return R"({"id":1,"checksum":"","isresponse":1,"data":)" + rows + '}';
}

// --- the reference: a table view of the same tasks placed by day -------------------------------

// One item per day cell that holds tasks, its text the names of the tasks that start that day
// on that employee, one line each: what a Qt developer would show a calendar of rows by days
// with. Like the calendar it starts from the select answer's bytes: parsed by QJsonDocument, each
// task placed by its "resources" and "date_from" on the calendar's rows (the employees shown,
// given) and day columns.
class TTableReference {
public:
  // The answer parsed, the tasks placed, the model filled, the view shown and painted; the
  // parse's share in parseMs.
  bool Open(TSchedulerDst* calendar, const QHash<qint64, int>& rowOfResource,
            const QByteArray& answer, double& parseMs) {
    FView.reset();
    bench::TTimer timer;
    timer.start();
    const QJsonDocument parsed = QJsonDocument::fromJson(answer);
    parseMs = Millis(timer);
    if (!parsed.isObject() || !Fill(calendar, rowOfResource, parsed.object())) return false;
    Show(calendar);
    return true;
  }
  // The same from the answer's frame asked of the peer: the request sent, the frame received
  // and parsed (its share in readMs), its rows placed, filled, shown and painted.
  bool OpenThrough(TSchedulerDst* calendar, const QHash<qint64, int>& rowOfResource,
                   TAnswerProcess& peer, double& readMs) {
    FView.reset();
    bench::TTimer timer;
    timer.start();
    QByteArray frame;
    if (!peer.Ask(frame)) return false;
    const QJsonDocument parsed = QJsonDocument::fromJson(frame);
    frame = QByteArray();
    readMs = Millis(timer);
    const QJsonValue rows = parsed.object().value(QLatin1String("data"));
    if (!rows.isObject() || !Fill(calendar, rowOfResource, rows.toObject())) return false;
    Show(calendar);
    return true;
  }
  // The answer read again into a new model under the view shown, painted: what a view of rows
  // that the server may have changed anywhere does after a drop.
  bool Reread(TSchedulerDst* calendar, const QHash<qint64, int>& rowOfResource,
              const QByteArray& answer) {
    std::unique_ptr<QStandardItemModel> old = std::move(FModel);
    const QJsonDocument parsed = QJsonDocument::fromJson(answer);
    if (!FView || !parsed.isObject() || !Fill(calendar, rowOfResource, parsed.object()))
      return false;
    FView->setModel(FModel.get());
    old.reset();
    FView->viewport()->repaint();
    return true;
  }

private:
  void Show(TSchedulerDst* calendar) {
    FView = std::make_unique<QTableView>();
    FView->setModel(FModel.get());
    FView->horizontalHeader()->setDefaultSectionSize(calendar->DefaultColWidth() +
                                                     calendar->GridLineWidth());
    FView->verticalHeader()->setDefaultSectionSize(calendar->DefaultRowHeight() +
                                                   calendar->GridLineWidth());
    FView->resize(1500, 900);
    FView->show();
    FView->viewport()->repaint();
  }

  bool Fill(TSchedulerDst* calendar, const QHash<qint64, int>& rowOfResource,
            const QJsonObject& rows) {
    FModel = std::make_unique<QStandardItemModel>(calendar->RowCount(), calendar->ColCount());
    // Day columns follow each other from the period's first.
    const QDate first =
        QDate(1899, 12, 30).addDays(qint64(calendar->ColumnDate(calendar->FixedCols())));
    const int firstColumn = calendar->FixedCols();
    for (auto it = rows.begin(); it != rows.end(); ++it) {
      const QJsonObject task = it.value().toObject();
      int row = -1;
      for (const QJsonValue assignment : task.value(QLatin1String("resources")).toArray()) {
        const QJsonObject item = assignment.toObject();
        if (item.value(QLatin1String("id_resource_definition")).toInteger() != 1) continue;
        row = rowOfResource.value(item.value(QLatin1String("resource")).toInteger(), -1);
        break;
      }
      if (row < 0) continue;
      const QDate day = QDate::fromString(
          task.value(QLatin1String("date_from")).toString().left(10), Qt::ISODate);
      const int column = firstColumn + int(first.daysTo(day));
      if (!day.isValid() || column < firstColumn || column >= FModel->columnCount()) continue;
      const QString name = task.value(QLatin1String("name")).toString();
      if (QStandardItem* item = FModel->item(row, column))
        item->setText(item->text() + u'\n' + name);
      else
        FModel->setItem(row, column, new QStandardItem(name));
    }
    FTasks = rows.size();
    return true;
  }

public:
  int Tasks() const { return FTasks; }
  // The mean of a page scrolled and painted, down the rows or to the right.
  double Page(bool down) {
    QApplication::processEvents();
    QScrollBar* bar = down ? FView->verticalScrollBar() : FView->horizontalScrollBar();
    if (bar->maximum() <= 0) return -1;
    bar->setValue(0);
    FView->viewport()->repaint();
    bench::TTimer timer;
    timer.start();
    for (int i = 0; i < kPages; ++i) {
      bar->setValue(std::min(bar->value() + bar->pageStep(), bar->maximum()));
      FView->viewport()->repaint();
    }
    return Millis(timer) / kPages;
  }
  // A task moved to another day as a model of items would move it: its line taken out of the
  // cells it covered, put into the day's cell and the day's lines sorted again, painted.
  double Drop(TSchedulerDst* calendar, int column) {
    TCellRange from{};
    QString moved;
    ForEachShownPiece(calendar,
                      [&](TCellRegionAbs*, const TCellRange& cells, const QString& caption) {
                        if (moved.isEmpty() && !caption.isEmpty()) {
                          from = cells;
                          moved = caption;
                        }
                      });
    if (moved.isEmpty()) return -1;
    FView->viewport()->repaint();
    bench::TTimer timer;
    timer.start();
    for (int col = from.Left; col <= from.Right; ++col)
      if (QStandardItem* item = FModel->item(from.Top, col)) {
        QStringList lines = item->text().split(u'\n');
        lines.removeOne(moved);
        item->setText(lines.join(u'\n'));
      }
    QStandardItem* target = FModel->item(from.Top, column);
    QStringList lines = target ? target->text().split(u'\n') : QStringList();
    lines.append(moved);
    lines.sort();
    if (target)
      target->setText(lines.join(u'\n'));
    else
      FModel->setItem(from.Top, column, new QStandardItem(moved));
    FView->viewport()->repaint();
    return Millis(timer);
  }
  int Items() const {
    int count = 0;
    for (int row = 0; FModel && row < FModel->rowCount(); ++row)
      for (int column = 0; column < FModel->columnCount(); ++column)
        count += FModel->item(row, column) != nullptr;
    return count;
  }

private:
  std::unique_ptr<QStandardItemModel> FModel;
  std::unique_ptr<QTableView> FView;
  int FTasks = 0;
};

// The list the task is dragged from as a QTableView over a QStandardItemModel: one line a row of
// the list's answer, one item a shown member (a text as it is, a number or a literal as JSON
// writes it, an array or an object as its compact JSON). The list reads all its rows again after
// a drop, as the program's does; its columns are sized to their contents, as the program's are,
// only where asked (by the view's own fitting, which measures up to a thousand rows).
class TListReference {
public:
  explicit TListReference(QStringList keys, bool fitColumns = false)
      : FKeys(std::move(keys)), FFitColumns(fitColumns) {
    FView.resize(1500, 900);
    FView.show();
  }
  // The answer parsed, the model filled under the view and painted; false when it did not parse.
  bool Read(const QByteArray& answer) {
    const QJsonDocument parsed = QJsonDocument::fromJson(answer);
    if (!parsed.isObject()) return false;
    const QJsonObject rows = parsed.object();
    auto model = std::make_unique<QStandardItemModel>(int(rows.size()), int(FKeys.size()));
    model->setHorizontalHeaderLabels(FKeys);
    int line = 0;
    for (auto it = rows.begin(); it != rows.end(); ++it, ++line) {
      const QJsonObject row = it.value().toObject();
      for (int column = 0; column < FKeys.size(); ++column) {
        const QJsonValue value = row.value(FKeys[column]);
        if (value.isUndefined() || value.isNull()) continue;
        model->setItem(line, column, new QStandardItem(TextOf(value)));
      }
    }
    FView.setModel(model.get());
    FModel = std::move(model);
    if (FFitColumns) FView.resizeColumnsToContents();
    FView.viewport()->repaint();
    FRows = line;
    return true;
  }
  int Rows() const { return FRows; }

private:
  static QString TextOf(const QJsonValue& value) {
    switch (value.type()) {
      case QJsonValue::String:
        return value.toString();
      case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
      case QJsonValue::Double:
        return value.toVariant().toString();
      case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
      case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
      default:
        return QString();
    }
  }

  QStringList FKeys;
  bool FFitColumns;
  std::unique_ptr<QStandardItemModel> FModel;
  QTableView FView;
  int FRows = 0;
};

// The period's rows as the select answer holds them ({"id": row, ...}).
QByteArray AnswerText(TGridDataAbs* tasks) {
  QString text = QStringLiteral("{");
  for (int i = 0; i < tasks->GetRowCount(); ++i) {
    TTableRowDstAbs* row = tasks->GetRow(i)->GetRow();
    if (i) text += u',';
    text += u'"' + QString::number(row->GetRowId()) + QStringLiteral("\":") +
            row->GetJsonWithBefore(true, false);
  }
  text += u'}';
  return text.toUtf8();
}

struct TRun {
  double open = 0, bands = 0, select = 0, regions = 0, hourly = 0, daily = 0;
  double weekDown = 0, weekRight = 0, monthDown = 0, monthRight = 0;
  double move = 0, drop = 0;
  double jsonParse = 0, sceneBuild = 0, sceneRelayout = 0, scenePage = 0;
  // The table's open and its parse from the answer's bytes in memory, and through the socket
  // (the frame asked of a peer, received and parsed).
  double tableOpenSocket = 0, jsonRead = 0;
  // The minor page faults the open and the table's through the socket took.
  double openFaults = 0, tableFaults = 0;
  double tableOpen = 0, tableDown = 0, tableRight = 0, tableDrop = 0, dropReread = 0;
  double dropRereadFitted = 0;
  int employees = 0, tasks = 0, children = 0, placed = 0, sceneItems = 0, tableItems = 0;
};

bool Measure(TSession& session, TRun& run, QString& fault) {
  double faults = PageFaults();
  bench::TTimer timer;
  timer.start();
  std::unique_ptr<TBasicBrowseForm> form = session.OpenWindow(kCalendarAction);
  if (!form) {
    fault = QStringLiteral("the calendar's action did not open its window");
    return false;
  }
  auto* panel = FindWidget<THierarchicalSchedulerDst>(form.get());
  if (!panel) {
    fault = QStringLiteral("the window has no calendar");
    return false;
  }
  TSchedulerDst* calendar = panel->Calendar();
  TDrawHierarchicalGridDst* resources = panel->ResourceGrid();
  THierarchicalModel* model = resources->Model();
  Paint(calendar, resources);
  QApplication::processEvents();
  run.open = Millis(timer);
  run.openFaults = PageFaults() - faults;
  if (gOpenOnly) return true;

  // Every department opened, the last band first so that the indexes hold.
  timer.restart();
  for (int i = model->MasterCount(); i >= 0; --i)
    resources->ToggleMasterRow(i, model->GetRowData(model->GetBandRow(i) - 1));
  Paint(calendar, resources);
  run.bands = Millis(timer);
  run.employees = static_cast<int>(model->GetRowCount()) - model->MasterCount() - 1;

  // The period read again: the select and its rows, then the rows made into regions and painted.
  TSchedulerModel* tasks = calendar->Model();
  calendar->ClearRegions(false);
  timer.restart();
  tasks->SetPeriod(calendar->PeriodStart(), calendar->PeriodEnd());
  run.select = Millis(timer);
  timer.restart();
  tasks->BuildTaskLists();
  tasks->AssignRows();
  calendar->BuildRegions();
  calendar->RepaintWholeGrid();
  Paint(calendar, resources);
  run.regions = Millis(timer);
  run.tasks = tasks->GetTaskGridData() ? tasks->GetTaskGridData()->GetRowCount() : 0;
  const TChildCount count = CountRegions(calendar);
  run.children = count.children;
  run.placed = count.placed;

  TSceneReference scene;
  timer.restart();
  scene.Build(calendar);
  scene.Paint();
  run.sceneBuild = Millis(timer);
  run.sceneItems = scene.Items();
  const QByteArray answer = AnswerText(tasks->GetTaskGridData());
  // The employees' calendar rows, as the calendar shows them now (every band open).
  QHash<qint64, int> rowOfResource;
  for (int i = 0; i < model->GetRowCount(); ++i) {
    const TRowData data = model->GetRowData(i);
    if (!data.Master && data.Row)
      rowOfResource.insert(data.Row->GetRowId(), i + calendar->FixedRows());
  }
  // Kept to the drop, whose reference reads the answer again.
  TTableReference table;
  timer.restart();
  if (!table.Open(calendar, rowOfResource, answer, run.jsonParse) || table.Tasks() != run.tasks) {
    fault = QStringLiteral("the reference's answer did not parse");
    return false;
  }
  run.tableOpen = Millis(timer);
  {
    // Like for like: the same rows in the frame the server sends, asked of a peer and received
    // over loopback as the program receives its period.
    TAnswerProcess peer(AnswerFrame(answer));
    TTableReference received;
    faults = PageFaults();
    timer.restart();
    if (!received.OpenThrough(calendar, rowOfResource, peer, run.jsonRead) ||
        received.Tasks() != run.tasks) {
      fault = QStringLiteral("the reference's peer did not answer");
      return false;
    }
    run.tableOpenSocket = Millis(timer);
    run.tableFaults = PageFaults() - faults;
  }
  run.tableDown = table.Page(true);
  run.tableRight = table.Page(false);
  run.tableDrop = table.Drop(calendar, calendar->ColumnOfDate(Day(2026, 11, 19)));
  run.tableItems = table.Items();

  timer.restart();
  calendar->SetView(0);
  Paint(calendar, resources);
  run.hourly = Millis(timer);
  timer.restart();
  scene.Relayout(calendar->DefaultColWidth() + calendar->GridLineWidth(),
                 calendar->DefaultRowHeight() + calendar->GridLineWidth());
  scene.Paint();
  run.sceneRelayout = Millis(timer);
  timer.restart();
  calendar->SetView(1);
  Paint(calendar, resources);
  run.daily = Millis(timer);
  run.scenePage = scene.PageDown();

  calendar->SetView(2);
  ScrollPages(calendar, resources, run.weekDown, run.weekRight);
  calendar->SetView(3);
  ScrollPages(calendar, resources, run.monthDown, run.monthRight);
  for (int i = 0; i < gExtraMonthPaging; ++i) {
    double down = 0, right = 0;
    ScrollPages(calendar, resources, down, right);
  }
  calendar->SetView(1);

  // A task of the list dragged over the first employee's cells and dropped on 19 November.
  std::unique_ptr<TBasicBrowseForm> list = session.OpenWindow(kTasksAction);
  TOptionManager* zadania =
      list ? LayoutManager(list->BrowsePanel()->Layout(), QStringLiteral("zadania")) : nullptr;
  TTableRowDstAbs* dragged = nullptr;
  if (zadania)
    for (int i = 0; i < zadania->GetModel()->GetGrid()->GetRowCount() && !dragged; ++i) {
      TTableRowDstAbs* row = zadania->GetModel()->GetGrid()->GetRow(i)->GetRow();
      TDataDstAbs* done = row->FindValue(QStringLiteral("done"));
      if (row->GetRowId() >= kCompany + 2100000 && (!done || done->IsNullOrEmpty())) dragged = row;
    }
  if (!dragged) {
    fault = QStringLiteral("no task row to drag");
    return false;
  }
  int dataRow = -1;
  for (int i = 0; i < model->GetRowCount() && dataRow < 0; ++i) {
    const TRowData data = model->GetRowData(i);
    if (!data.Master && data.Row) dataRow = i;
  }
  // The list reads its rows again after the drop: the row is known by its id from then on.
  const qint64 draggedId = dragged->GetRowId();
  TOptionDragObject* drag = TOptionDragObject::NewDragObject();
  drag->SourceManager = zadania;
  drag->Rows = {dragged};
  const int target = calendar->ColumnOfDate(Day(2026, 11, 19));
  calendar->SetTopLeft(std::max(target - 3, 0), calendar->FixedRows());
  Paint(calendar, resources);
  const int row = dataRow + calendar->FixedRows();
  bool accept = false;
  TRect cell = calendar->GetCellBounds(target - 2, row);
  calendar->DragOver(drag, cell.Left + 2, cell.Bottom - 3, TDragState::Enter, accept);
  // The calendar went to the task's own date: back to the cells it is dragged over.
  calendar->SetTopLeft(std::max(target - 3, 0), calendar->FixedRows());
  Paint(calendar, resources);
  timer.restart();
  for (int i = 0; i < kMoves; ++i) {
    cell = calendar->GetCellBounds(target - 2 + i % 5, row + (i / 5) % 2);
    calendar->DragOver(drag, cell.Left + 2, cell.Bottom - 3, TDragState::Move, accept);
    Paint(calendar, resources);
  }
  run.move = Millis(timer) / kMoves;
  cell = calendar->GetCellBounds(target, row);
  calendar->DragOver(drag, cell.Left + 2, cell.Bottom - 3, TDragState::Move, accept);
  timer.restart();
  calendar->DragDrop(drag, cell.Left + 2, cell.Bottom - 3);
  Paint(calendar, resources);
  run.drop = Millis(timer);
  // The figure counts only when the task was moved there and read again.
  bool moved = false;
  for (int i = 0; i < calendar->GetRegionCount() && !moved; ++i)
    for (TCellRegionDecorator* child : calendar->GetRegionDecorator(i)->Children) {
      auto* region = dynamic_cast<TChildCellRegion*>(child->Region.get());
      TCellRange cells;
      if (region) region->GetCells(cells);
      if (region && region->Task()->GetRow()->GetRowId() == draggedId)
        moved = cells.Left == target && cells.Top == row;
    }
  if (!moved) {
    fault = QStringLiteral("the dropped task is not on the cell it was dropped on");
    return false;
  }
  // Like for like: after the server's command both the list and the period are read again from
  // answers of the same bytes, placed and painted. The list's answer is written only now, as
  // writing its rows may make their values, which the drop would then free.
  TGridDataAbs* listGrid = zadania->GetModel()->GetGrid();
  const QByteArray listAnswer = AnswerText(listGrid);
  QStringList listKeys;
  for (int i = 0; i < listGrid->GetVisibleColumns()->GetCount(); ++i)
    listKeys.append(listGrid->GetVisibleColumns()->GetColumn(i)->Name.toLower());
  TListReference listReference(listKeys);
  if (!listReference.Read(listAnswer) || listReference.Rows() != listGrid->GetRowCount()) {
    fault = QStringLiteral("the list's answer did not parse");
    return false;
  }
  timer.restart();
  if (!listReference.Read(listAnswer) || !table.Reread(calendar, rowOfResource, answer)) {
    fault = QStringLiteral("the reference's answers did not parse again");
    return false;
  }
  run.dropReread = Millis(timer);
  // The same with the list's columns fitted to their contents, as the program fits its list's.
  TListReference fitted(listKeys, true);
  if (!fitted.Read(listAnswer)) {
    fault = QStringLiteral("the list's answer did not parse");
    return false;
  }
  timer.restart();
  if (!fitted.Read(listAnswer) || !table.Reread(calendar, rowOfResource, answer)) {
    fault = QStringLiteral("the reference's answers did not parse again");
    return false;
  }
  run.dropRereadFitted = Millis(timer);
  list.reset();
  form.reset();
  return true;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

std::vector<double> Of(const std::vector<TRun>& runs, double TRun::*field) {
  std::vector<double> values;
  for (const TRun& run : runs) values.push_back(run.*field);
  return values;
}

void Line(const char* what, const std::vector<TRun>& runs, double TRun::*field,
          double TRun::*reference = nullptr, const char* goal = "") {
  std::vector<double> values, others;
  for (const TRun& run : runs) {
    values.push_back(run.*field);
    if (reference) others.push_back(run.*reference);
  }
  std::printf("%-42s %8.2f %8.2f %8.2f", what, *std::min_element(values.begin(), values.end()),
              Median(values), *std::max_element(values.begin(), values.end()));
  if (reference)
    std::printf("   %8.2f %8.2f %8.2f", *std::min_element(others.begin(), others.end()),
                Median(others), *std::max_element(others.begin(), others.end()));
  else
    std::printf("   %26s", "");
  std::printf("  %s\n", goal);
}

// The runs at one number of tasks, against a demo server of their own; empty on a failure.
std::vector<TRun> MeasureAt(int tasks, int runs) {
  TSession session;
  QString reason;
  if (!session.Open(tasks, reason)) {
    std::fprintf(stderr, "the demo server did not come up: %s\n", qPrintable(reason));
    return {};
  }
  std::vector<TRun> figures;
  for (int i = 0; i < runs; ++i) {
    TRun run;
    if (!Measure(session, run, reason)) {
      std::fprintf(stderr, "run %d: %s\n", i + 1, qPrintable(reason));
      return {};
    }
    figures.push_back(run);
  }
  return figures;
}

void Report(const std::vector<TRun>& figures, int runs) {
  const TRun& first = figures.front();
  if (gOpenOnly) {
    Line("open (action to first paint)", figures, &TRun::open);
    Line("its minor page faults", figures, &TRun::openFaults);
    std::printf("(figures in ms; load %.2f)\n", bench::LoadNow());
    return;
  }
  std::printf(
      "%d employees, %d tasks of the period (%d task pieces, %d placed in view), window "
      "1500x900, offscreen, %d runs\n",
      first.employees, first.tasks, first.children, first.placed, runs);
  std::printf("%-42s %8s %8s %8s   %8s %8s %8s\n", "", "min", "median", "max", "ref min", "median",
              "max");
  Line("open (action to paint) / table, socket", figures, &TRun::open, &TRun::tableOpenSocket,
       "goal < 0.5 ref");
  Line("open (action to first paint) / table by day", figures, &TRun::open, &TRun::tableOpen);
  Line("every department band opened", figures, &TRun::bands);
  Line("period read / QJsonDocument, socket", figures, &TRun::select, &TRun::jsonRead);
  Line("period read (select, rows) / QJsonDocument", figures, &TRun::select, &TRun::jsonParse);
  Line("tasks to regions, first paint / scene", figures, &TRun::regions, &TRun::sceneBuild,
       "goal < 200");
  Line("to the hourly view / scene laid out", figures, &TRun::hourly, &TRun::sceneRelayout,
       "goal < 100");
  Line("back to the daily view", figures, &TRun::daily, nullptr, "goal < 100");
  Line("week: page down, painted / scene page", figures, &TRun::weekDown, &TRun::scenePage,
       "goal < 16");
  Line("week: page right, painted / table page", figures, &TRun::weekRight, &TRun::tableRight,
       "goal < 16");
  Line("month: page down, painted / table page", figures, &TRun::monthDown, &TRun::tableDown,
       "goal < 16");
  Line("month: page right, painted / table page", figures, &TRun::monthRight, &TRun::tableRight,
       "goal < 16");
  Line("drag over a cell, painted", figures, &TRun::move);
  Line("drop: command, reload, paint / table's move", figures, &TRun::drop, &TRun::tableDrop);
  Line("drop / list and table read again", figures, &TRun::drop, &TRun::dropReread);
  Line("drop / the same, list's columns fitted", figures, &TRun::drop, &TRun::dropRereadFitted);
  Line("open's minor page faults / table's, socket", figures, &TRun::openFaults,
       &TRun::tableFaults);
  const double open = Median(Of(figures, &TRun::open));
  std::printf(
      "open's share of its reference (medians): %.2f through the socket, %.2f from memory\n",
      open / Median(Of(figures, &TRun::tableOpenSocket)),
      open / Median(Of(figures, &TRun::tableOpen)));
  std::printf("(figures in ms; the scene holds %d items, the table %d cells; load %.2f)\n",
              first.sceneItems, first.tableItems, bench::LoadNow());
}

}  // namespace

int main(int argc, char** argv) {
  // The reference's peer, started by the benchmark itself.
  if (argc == 4 && QByteArray(argv[1]) == "--answer-peer") return ServeAnswer(argv[2], argv[3]);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  MapFontFamilies();
  // The program has drawn its sign-in window before any calendar can open: the toolkit's font
  // database, filled once a process, is not the first open's cost.
  QFontMetrics(QApplication::font()).height();
  // bench_calendar [tasks [runs [pages]]] [--factor=F]  (20,000 tasks, 3 runs and a factor of 10
  // by default; "pages" pages the monthly view 20 times more, for a profiler, and "open" ends each
  // run after the calendar's open)
  const int factor = bench::TakeFactor(argc, argv);
  if (argc > 3 && QByteArray(argv[3]) == "pages") gExtraMonthPaging = 20;
  gOpenOnly = argc > 3 && QByteArray(argv[3]) == "open";
  const int tasks = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : kTasks;
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 3;
  TSchedulerDst::SetToday(Day(2026, 11, 18, 12));
  const std::vector<TRun> base = MeasureAt(tasks, runs);
  if (base.empty()) return 1;
  Report(base, runs);
  if (factor <= 1 || gOpenOnly) return 0;
  const std::vector<TRun> large = MeasureAt(tasks * factor, runs);
  if (large.empty()) return 1;
  Report(large, runs);
  bench::TGrowthTable table("tasks", tasks, factor);
  auto add = [&](const char* figure, bench::TIdeal ideal, double TRun::*field,
                 const char* reference = "", double TRun::*other = nullptr) {
    table.Add({figure, ideal, bench::SpreadOf(Of(base, field)), bench::SpreadOf(Of(large, field)),
               reference, other ? bench::SpreadOf(Of(base, other)) : bench::TSpread{},
               other ? bench::SpreadOf(Of(large, other)) : bench::TSpread{}});
  };
  // A second reference of the figure above, on a line of its own.
  auto alsoAgainst = [&](bench::TIdeal ideal, const char* reference, double TRun::*other) {
    table.Add({"",
               ideal,
               {},
               {},
               reference,
               bench::SpreadOf(Of(base, other)),
               bench::SpreadOf(Of(large, other))});
  };
  add("open", bench::TIdeal::Linear, &TRun::open, "table by day, socket", &TRun::tableOpenSocket);
  alsoAgainst(bench::TIdeal::Linear, "table by day, memory", &TRun::tableOpen);
  add("every department band opened", bench::TIdeal::Linear, &TRun::bands);
  add("period read", bench::TIdeal::Linear, &TRun::select, "QJsonDocument, socket",
      &TRun::jsonRead);
  alsoAgainst(bench::TIdeal::Linear, "QJsonDocument, memory", &TRun::jsonParse);
  add("tasks to regions, first paint", bench::TIdeal::Linear, &TRun::regions, "graphics scene",
      &TRun::sceneBuild);
  add("to the hourly view", bench::TIdeal::Linear, &TRun::hourly, "scene laid out",
      &TRun::sceneRelayout);
  add("back to the daily view", bench::TIdeal::Linear, &TRun::daily);
  add("week: page down", bench::TIdeal::Constant, &TRun::weekDown, "scene page", &TRun::scenePage);
  alsoAgainst(bench::TIdeal::Constant, "table page down", &TRun::tableDown);
  add("week: page right", bench::TIdeal::Constant, &TRun::weekRight, "table page right",
      &TRun::tableRight);
  add("month: page down", bench::TIdeal::Constant, &TRun::monthDown, "table page down",
      &TRun::tableDown);
  add("month: page right", bench::TIdeal::Constant, &TRun::monthRight, "table page right",
      &TRun::tableRight);
  add("drag over a cell", bench::TIdeal::Constant, &TRun::move);
  add("drop: command, reload, paint", bench::TIdeal::Linear, &TRun::drop, "table: item moved",
      &TRun::tableDrop);
  alsoAgainst(bench::TIdeal::Linear, "list and table read again", &TRun::dropReread);
  alsoAgainst(bench::TIdeal::Linear, "the same, columns fitted", &TRun::dropRereadFitted);
  table.Print();
  std::printf("task pieces placed in view: %d, then %d\n", base.front().placed,
              large.front().placed);
  return 0;
}
