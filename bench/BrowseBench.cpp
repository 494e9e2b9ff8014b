// The browse window over a register of 100,000 rows x 13 columns. The demo server on loopback
// signs the viewer in and gives the dictionary, the browse and the rights; the option's select
// itself is answered by a small peer in this process with the generated select answer the grid
// benchmark reads (the option's two number fields under their names here), so the figures are
// the viewer's and not the demo server's SQL. The browse action opens the window, which reads
// the rows, builds its grid data and paints its first screen (together: opening); then a sort by
// a text column whose keys are cached (its second click), a sort by an amount column, one page
// scrolled and painted, and the heap in use per row. Beside it, like for like, a plain QTableView:
// the same answer read from a loopback peer of its own, parsed by RapidJSON's DOM and its texts
// put into a QStandardItemModel before the first paint; the open also over a QAbstractTableModel
// of vectors of texts, and the sorts of that best reference filled from the same rows. Each run
// reads the rows again (the descriptor keeps them after an open). Each figure is taken at the row
// count and at a factor of it in one process, and its growth printed beside the ideal's and
// QTableView's. Run it from a Release build.
#include <QtCore/QAbstractTableModel>
#include <QtCore/QCollator>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtGui/QKeyEvent>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <rapidjson/document.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "DemoSession.h"
#include "Growth.h"
#include "LoopbackSend.h"
#include "SelectAnswer.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "drawing/Fonts.h"
#include "editing/DomainValues.h"
#include "foundation/JsonBuilders.h"
#include "options/Actions.h"
#include "options/Browse.h"
#include "platformwidgets/PKeys.h"
#include "views/GridMain.h"

namespace {

using bench::HeapInUse;
constexpr int kPages = 40;
constexpr qint64 kAction = 1013;
const char* const kFields[] = {"nazwa",   "symbol",      "netto",
                               "brutto",  "data",        "zmiana",
                               "aktywny", "numer_opcji", "numer_uzytkownika",
                               "nip",     "ilosc",       "uwagi"};

double Millis(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// Reads one plain frame (a length word, then that many bytes); zero words before it are skipped.
bool ReadFrame(int socket, QByteArray& frame) {
  quint32 length = 0;
  while (length == 0) {
    char word[4];
    if (!bench::ReceiveAll(socket, word, 4)) return false;
    length = qFromBigEndian<quint32>(word);
  }
  frame.resize(qsizetype(length));
  return bench::ReceiveAll(socket, frame.data(), frame.size());
}

// Stands between the viewer and the demo server on loopback: every frame goes through as it is,
// except the option's selects, which it answers itself with the generated rows (a count select
// with their number) as the demo server would at protocol level 1, until told to pass them on.
class TSelectPeer {
public:
  TSelectPeer(quint16 serverPort, const QString& tableName, const QByteArray& rows, int rowCount)
      : FServerPort(serverPort), FTableName(tableName), FRowCount(rowCount) {
    FRowsTail = R"(,"checksum":"","isresponse":1,"data":)" + rows + "}";
    FListener = bench::ListenOnLoopback(FPort);
    FAcceptor = std::thread([this] { Accept(); });
  }
  ~TSelectPeer() {
    ::shutdown(FListener, SHUT_RDWR);
    FAcceptor.join();
    ::close(FListener);
    for (const std::unique_ptr<TBridge>& bridge : FBridges) {
      ::shutdown(bridge->viewer, SHUT_RDWR);
      ::shutdown(bridge->server, SHUT_RDWR);
      bridge->up.join();
      bridge->down.join();
      ::close(bridge->viewer);
      ::close(bridge->server);
    }
  }
  quint16 Port() const { return FPort; }
  int SelectsServed() const { return FSelectsServed.load(); }
  int SelectsRefused() const { return FSelectsRefused.load(); }
  // From now on the demo server answers the option's selects with its own rows.
  void PassSelects() { FPassSelects = true; }
  // And from now on the peer answers them with its own rows again.
  void ServeOwnRows() { FPassSelects = false; }

private:
  struct TBridge {
    int viewer = -1, server = -1;
    std::mutex toViewer;
    std::thread up, down;
  };

  // Only this thread adds bridges; the destructor reads them after joining it.
  void Accept() {
    for (;;) {
      const int viewer = ::accept(FListener, nullptr, nullptr);
      if (viewer < 0) return;
      const int server = ::socket(AF_INET, SOCK_STREAM, 0);
      const sockaddr_in address = bench::LoopbackAddress(FServerPort);
      if (server < 0 ||
          ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::perror("loopback peer: the demo server");
        if (server >= 0) ::close(server);
        ::close(viewer);
        continue;
      }
      bench::SetNoDelay(viewer);
      bench::SetNoDelay(server);
      auto bridge = std::make_unique<TBridge>();
      bridge->viewer = viewer;
      bridge->server = server;
      TBridge* b = bridge.get();
      b->up = std::thread([this, b] { Up(*b); });
      b->down = std::thread([this, b] { Down(*b); });
      FBridges.push_back(std::move(bridge));
    }
  }

  static bool SendFrame(int socket, const QByteArray& head, const QByteArray& rest) {
    char word[4];
    qToBigEndian(quint32(head.size() + rest.size()), word);
    return bench::SendParts(socket, {std::string_view(word, 4), View(head), View(rest)});
  }
  static std::string_view View(const QByteArray& bytes) {
    return std::string_view(bytes.constData(), size_t(bytes.size()));
  }

  // The viewer's requests: the option's selects answered here, everything else passed on.
  void Up(TBridge& bridge) {
    QByteArray request;
    while (ReadFrame(bridge.viewer, request)) {
      QByteArray head, rest;
      if (Answer(request, head, rest)) {
        std::lock_guard<std::mutex> lock(bridge.toViewer);
        if (!SendFrame(bridge.viewer, head, rest)) break;
      } else if (!SendFrame(bridge.server, request, QByteArray())) {
        break;
      }
    }
    ::shutdown(bridge.server, SHUT_RDWR);
    ::shutdown(bridge.viewer, SHUT_RDWR);
  }

  // The demo server's answers, frame by frame, so that none is cut by one of this peer's.
  void Down(TBridge& bridge) {
    QByteArray answer;
    while (ReadFrame(bridge.server, answer)) {
      std::lock_guard<std::mutex> lock(bridge.toViewer);
      if (!SendFrame(bridge.viewer, answer, QByteArray())) break;
    }
    ::shutdown(bridge.viewer, SHUT_RDWR);
  }

  bool Answer(const QByteArray& request, QByteArray& head, QByteArray& rest) {
    if (FPassSelects) return false;
    const QJsonObject message = QJsonDocument::fromJson(request).object();
    const QJsonObject order = message.value(QLatin1String("order")).toObject();
    const QJsonObject data = order.value(QLatin1String("data")).toObject();
    if (order.value(QLatin1String("id")).toString() != QLatin1String("option") ||
        order.value(QLatin1String("action")).toString() != QLatin1String("select") ||
        data.value(QLatin1String("name")).toString().compare(FTableName, Qt::CaseInsensitive) != 0)
      return false;
    head = "{\"id\":" + QByteArray::number(message.value(QLatin1String("id")).toInteger());
    const QString count = data.value(QLatin1String("select_count")).toString();
    if (count == QLatin1String("1")) {
      rest = R"(,"checksum":"","isresponse":1,"data":{"success":1,"rows_count":)" +
             QByteArray::number(FRowCount) + "}}";
    } else if (count.isEmpty() && !data.contains(QLatin1String("where")) &&
               !data.contains(QLatin1String("view"))) {
      rest = FRowsTail;
      ++FSelectsServed;
    } else {
      // A page or a condition would need other rows than these: refused, not faked.
      rest = R"(,"checksum":"","isresponse":1,"data":{"success":0,"msg":"bench peer: )"
             R"(only the whole option is served"}})";
      ++FSelectsRefused;
    }
    return true;
  }

  quint16 FServerPort;
  QString FTableName;
  int FRowCount;
  QByteArray FRowsTail;
  int FListener = -1;
  quint16 FPort = 0;
  std::atomic<int> FSelectsServed{0}, FSelectsRefused{0};
  std::atomic<bool> FPassSelects{false};
  std::thread FAcceptor;
  std::vector<std::unique_ptr<TBridge>> FBridges;
};

// The demo server, the peer in front of it and the viewer's services, signed in as demo.
class TSession : public bench::TDemoSession {
public:
  ~TSession() override {
    SignOut();
    FPeer.reset();
  }

  bool Open(const QByteArray& rows, int rowCount, QString& reason) {
    // The server generates as many rows of its own for the road through it.
    return TDemoSession::Open(
        {QStringLiteral("--bench-rows"), QString::number(rowCount)},
        {QStringLiteral("demo"), QStringLiteral("plumvixa"), (qint64(2000) << 32) + 2}, reason,
        [&](quint16 port) {
          FPeer = std::make_unique<TSelectPeer>(port, QStringLiteral("bench_row"), rows, rowCount);
          return FPeer->Port();
        });
  }
  TSelectPeer& Peer() { return *FPeer; }
  // The descriptor keeps the option's rows after an open, and the next open would show them
  // without a select: each run is to read them, so they are let go between runs.
  void ForgetKeptRows() {
    TSysOptionDst* option = Descriptor()->FindSysOptionByName(QStringLiteral("bench_row"));
    if (!option) return;
    while (TTableDst* kept = Descriptor()->FindKeptTable(option->GetRowId()))
      Descriptor()->GetLoadedTables()->Remove(kept);
  }

private:
  std::unique_ptr<TSelectPeer> FPeer;
};

// How glibc's heap gives freed memory back in this run, printed beside the figures: by default
// it returns freed large blocks and the heap's free top to the system, and the next measurement
// takes the page faults of touching them again (the vector model's open some 43,000 at 100,000
// rows), whose cost follows the machine's load. "--keep-freed" raises those thresholds for the
// whole process, the browse and the references alike; the MALLOC_*_ variables of the
// environment do the same from outside.
std::string& HeapLine() {
  static std::string line = "heap: glibc's thresholds (freed memory goes back to the system)";
  return line;
}

void TakeKeepFreed(int& argc, char** argv) {
  bool keep = false;
  for (int i = 1; i < argc;) {
    if (std::strcmp(argv[i], "--keep-freed") != 0) {
      ++i;
      continue;
    }
    keep = true;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
  }
  std::string set;
  for (const char* name :
       {"MALLOC_TRIM_THRESHOLD_", "MALLOC_TOP_PAD_", "MALLOC_MMAP_THRESHOLD_", "GLIBC_TUNABLES"})
    if (const char* value = std::getenv(name))
      set += std::string(set.empty() ? "" : ", ") + name + "=" + value;
  if (keep) {
    // The largest values glibc takes: a block beyond 32 MiB is still mapped on its own.
    const bool taken = mallopt(M_TRIM_THRESHOLD, INT_MAX) == 1 &&
                       mallopt(M_TOP_PAD, 64 << 20) == 1 &&
                       mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1;
    HeapLine() = taken ? "heap: freed memory kept (--keep-freed: trim threshold 2 GiB, top pad "
                         "64 MiB, mmap threshold 32 MiB)"
                       : "heap: --keep-freed was refused by glibc; its thresholds stay";
  }
  // The environment's values stand where --keep-freed sets none.
  if (!set.empty())
    HeapLine() = keep ? HeapLine() + "; the environment's: " + set
                      : "heap: glibc's thresholds as the environment sets them: " + set;
}

// Minor page faults of the process so far: fresh memory a measurement touches first.
long PageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

struct TFigures {
  double open = 0, sortText = 0, sortAmount = 0, page = 0, bytesPerRow = 0;
  // The reference's open and heap over the vector model.
  double vectorOpen = 0, vectorBytesPerRow = 0;
  // Minor page faults of the open (the whole process), and of the vector model's.
  long faults = 0, vectorFaults = 0;
  int rows = 0;
};

TFigures MeasureBrowse(TSession& session, std::unique_ptr<TBasicBrowseForm>& kept,
                       bool openOnly = false) {
  TFigures figures;
  bench::SettleHeap();
  const size_t before = HeapInUse();
  const long faultsBefore = PageFaults();
  bench::TTimer timer;
  timer.start();
  std::unique_ptr<TActionPerformAbs> performer(
      session.Runner().CreateActionPerformer(session.Descriptor()->GetSysAction(kAction)));
  auto* action = dynamic_cast<TBrowseAction*>(performer.get());
  action->SetOptionManager(nullptr);
  kept = action->CreateLookupForm(0, nullptr);
  kept->show();
  TGridMain* grid = kept->Manager()->GetGrid()->MainGrid();
  grid->viewport()->repaint();
  QApplication::processEvents();
  figures.open = Millis(timer);
  figures.faults = PageFaults() - faultsBefore;
  TGridData* data = kept->Manager()->GetGrid()->GetGridData();
  figures.rows = data ? data->GetRowCount() : 0;
  figures.bytesPerRow = double(HeapInUse() - before) / std::max(1, figures.rows);
  if (openOnly) return figures;
  IGridColumn* name = data->GetColumnList()->FindByName(QStringLiteral("nazwa"));
  IGridColumn* amount = data->GetColumnList()->FindByName(QStringLiteral("netto"));
  // The first sort makes the column's keys; the second one reads them.
  data->ToggleSort(name);
  timer.restart();
  data->ToggleSort(name);
  figures.sortText = Millis(timer);
  data->ToggleSort(amount);
  timer.restart();
  data->ToggleSort(amount);
  figures.sortAmount = Millis(timer);
  grid->viewport()->repaint();
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    Word key = VK_NEXT;
    grid->KeyDown(key, 0);
    grid->viewport()->repaint();
  }
  figures.page = Millis(timer) / kPages;
  return figures;
}

// The select's answer as the peer sends it, read back by the reference over a loopback socket.
bool ReceiveAnswer(const QByteArray& rowsText, QByteArray& frame) {
  quint16 port = 0;
  const int listener = bench::ListenOnLoopback(port);
  const sockaddr_in address = bench::LoopbackAddress(port);
  std::thread sender([&] {
    const int peer = ::accept(listener, nullptr, nullptr);
    if (peer < 0) return;
    bench::SetNoDelay(peer);
    const QByteArray head = R"({"id":1,"checksum":"","isresponse":1,"data":)";
    char word[4];
    qToBigEndian(quint32(head.size() + rowsText.size() + 1), word);
    bench::SendParts(
        peer, {std::string_view(word, 4), std::string_view(head.constData(), size_t(head.size())),
               std::string_view(rowsText.constData(), size_t(rowsText.size())),
               std::string_view("}", 1)});
    ::close(peer);
  });
  const int client = ::socket(AF_INET, SOCK_STREAM, 0);
  const bool read =
      client >= 0 &&
      ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
      ReadFrame(client, frame);
  sender.join();
  if (client >= 0) ::close(client);
  ::close(listener);
  return read;
}

TFigures MeasureTable(const QByteArray& rowsText) {
  TFigures figures;
  bench::SettleHeap();
  const size_t before = HeapInUse();
  bench::TTimer timer;
  timer.start();
  std::unique_ptr<QStandardItemModel> model;
  {
    QByteArray frame;
    if (!ReceiveAnswer(rowsText, frame)) {
      std::fprintf(stderr, "the reference's loopback peer failed\n");
      std::exit(1);
    }
    // Numbers as their texts, as the browse keeps them.
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNumbersAsStringsFlag>(frame.constData(), size_t(frame.size()));
    const rapidjson::Value& data = document["data"];
    const int rows = int(data.MemberCount());
    figures.rows = rows;
    model = std::make_unique<QStandardItemModel>(rows, 13);
    auto text = [](const rapidjson::Value& value) {
      return value.IsString() ? QString::fromUtf8(value.GetString(), value.GetStringLength())
                              : QString();
    };
    int r = 0;
    for (const auto& member : data.GetObject()) {
      model->setItem(r, 0, new QStandardItem(text(member.name)));
      for (int c = 0; c < 12; ++c) {
        const auto found = member.value.FindMember(kFields[c]);
        model->setItem(
            r, c + 1,
            new QStandardItem(found != member.value.MemberEnd() ? text(found->value) : QString()));
      }
      ++r;
    }
  }
  const int rows = figures.rows;
  auto view = std::make_unique<QTableView>();
  view->verticalHeader()->setDefaultSectionSize(24);
  view->setModel(model.get());
  view->resize(1157, 500);
  view->show();
  view->viewport()->repaint();
  QApplication::processEvents();
  figures.open = Millis(timer);
  figures.bytesPerRow = double(HeapInUse() - before) / std::max(1, rows);
  model->sort(1);
  timer.restart();
  model->sort(1, Qt::DescendingOrder);
  figures.sortText = Millis(timer);
  model->sort(3);
  timer.restart();
  model->sort(3, Qt::DescendingOrder);
  figures.sortAmount = Millis(timer);
  view->setFocus();
  timer.restart();
  for (int i = 0; i < kPages; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view.get(), &press);
    view->viewport()->repaint();
  }
  figures.page = Millis(timer) / kPages;
  // Freeing over a million items takes this Qt minutes (each is looked up in its parent's
  // list); the reference's teardown is no part of its figures, so its model is left to the
  // process.
  view.reset();
  (void)model.release();
  return figures;
}

// The best reference's sorts: the plain model a Qt developer writes over vectors of strings (the
// data grid benchmark's), which orders the rows by the collator (texts) or by their numbers
// (amounts) with std::stable_sort and moves every column's strings into that order; each timed
// as its second click (descending), as the browse's. Its vectors are filled from the same rows,
// untimed.
void SortVectors(std::vector<std::vector<QString>>& columns, size_t column, bool amount,
                 Qt::SortOrder order) {
  const std::vector<QString>& keys = columns[column];
  std::vector<size_t> rows(keys.size());
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = r;
  if (amount) {
    std::vector<double> numbers(keys.size());
    for (size_t r = 0; r < keys.size(); ++r) numbers[r] = keys[r].toDouble();
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
      return order == Qt::AscendingOrder ? numbers[a] < numbers[b] : numbers[b] < numbers[a];
    });
  } else {
    QCollator collator(QLocale(QLocale::Polish, QLocale::Poland));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
      const int result = collator.compare(keys[a], keys[b]);
      return order == Qt::AscendingOrder ? result < 0 : result > 0;
    });
  }
  for (std::vector<QString>& values : columns) {
    std::vector<QString> sorted(values.size());
    for (size_t r = 0; r < values.size(); ++r) sorted[r] = std::move(values[rows[r]]);
    values = std::move(sorted);
  }
}

// The rows of a parsed answer as the vector model holds them: the key, then the fields' texts.
std::vector<std::vector<QString>> VectorsOf(const rapidjson::Value& rows) {
  std::vector<std::vector<QString>> columns(13);
  for (std::vector<QString>& column : columns) column.reserve(rows.MemberCount());
  auto text = [](const rapidjson::Value& value) {
    return value.IsString() ? QString::fromUtf8(value.GetString(), value.GetStringLength())
                            : QString();
  };
  for (const auto& member : rows.GetObject()) {
    columns[0].push_back(text(member.name));
    for (int c = 0; c < 12; ++c) {
      const auto found = member.value.FindMember(kFields[c]);
      columns[size_t(c) + 1].push_back(found != member.value.MemberEnd() ? text(found->value)
                                                                         : QString());
    }
  }
  return columns;
}

TFigures MeasureVectorSorts(const QByteArray& rowsText) {
  TFigures figures;
  std::vector<std::vector<QString>> columns;
  {
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNumbersAsStringsFlag>(rowsText.constData(),
                                                          size_t(rowsText.size()));
    columns = VectorsOf(document);
  }
  figures.rows = int(columns[0].size());
  SortVectors(columns, 1, false, Qt::AscendingOrder);
  bench::TTimer timer;
  timer.start();
  SortVectors(columns, 1, false, Qt::DescendingOrder);
  figures.sortText = Millis(timer);
  SortVectors(columns, 3, true, Qt::AscendingOrder);
  timer.restart();
  SortVectors(columns, 3, true, Qt::DescendingOrder);
  figures.sortAmount = Millis(timer);
  return figures;
}

// The plain model a Qt developer writes for a read-only table: a vector of texts per column.
class TVectorModel : public QAbstractTableModel {
public:
  TVectorModel(std::vector<std::vector<QString>> columns, int rows)
      : FColumns(std::move(columns)), FRows(rows) {}
  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : FRows;
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : int(FColumns.size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return FColumns[size_t(index.column())][size_t(index.row())];
  }

private:
  std::vector<std::vector<QString>> FColumns;
  int FRows;
};

// The open alike over the vector model: the same answer read over loopback, parsed by
// RapidJSON's DOM, its texts put into the vectors, then the first paint.
double MeasureVectors(const QByteArray& rowsText, double& bytesPerRow, long* faults = nullptr) {
  bench::SettleHeap();
  const size_t before = HeapInUse();
  const long faultsBefore = PageFaults();
  bench::TTimer timer;
  timer.start();
  std::unique_ptr<TVectorModel> model;
  int rows = 0;
  {
    QByteArray frame;
    if (!ReceiveAnswer(rowsText, frame)) {
      std::fprintf(stderr, "the reference's loopback peer failed\n");
      std::exit(1);
    }
    rapidjson::Document document;
    document.Parse<rapidjson::kParseNumbersAsStringsFlag>(frame.constData(), size_t(frame.size()));
    const rapidjson::Value& data = document["data"];
    rows = int(data.MemberCount());
    model = std::make_unique<TVectorModel>(VectorsOf(data), rows);
  }
  auto view = std::make_unique<QTableView>();
  view->verticalHeader()->setDefaultSectionSize(24);
  view->setModel(model.get());
  view->resize(1157, 500);
  view->show();
  view->viewport()->repaint();
  QApplication::processEvents();
  const double open = Millis(timer);
  if (faults) *faults = PageFaults() - faultsBefore;
  bytesPerRow = double(HeapInUse() - before) / std::max(1, rows);
  view.reset();
  return open;
}

// The generated answer's rows with the two number fields named as the measuring option names
// them; the values and the shape stay the grid benchmark's: each amount ten rows', at every size,
// so that the sorts by an amount break as many ties a row at both sizes.
QByteArray MakeRows(int rows) {
  QByteArray text = bench::MakeSelectAnswer(false, rows, 10);
  text.replace(R"("id_sys_option":)", R"("numer_opcji":)");
  text.replace(R"("id_sys_user":)", R"("numer_uzytkownika":)");
  return text;
}

// The figures of one run at one size: the browse from the peer, QTableView alike, and the browse
// through the demo server.
struct TRun {
  TFigures browse, view, served;
  // The sorts alone of the plain model over vectors.
  TFigures vectors;
};

// The runs at one number of rows, against a demo server of their own; empty on a failure. With
// `sortsOnly` each run measures the browse and the vector model's sorts alone.
std::vector<TRun> MeasureAt(int rows, int runs, bool openOnly, bool sortsOnly = false) {
  TSession session;
  QString reason;
  const QByteArray rowsText = MakeRows(rows);
  if (!session.Open(rowsText, rows, reason)) {
    std::fprintf(stderr, "the demo server did not come up: %s\n", qPrintable(reason));
    return {};
  }
  std::vector<TRun> figures;
  for (int i = 0; i < runs; ++i) {
    TRun run;
    std::unique_ptr<TBasicBrowseForm> form;
    session.ForgetKeptRows();
    session.Peer().ServeOwnRows();
    const int served = session.Peer().SelectsServed();
    run.browse = MeasureBrowse(session, form, openOnly);
    form.reset();
    if (session.Peer().SelectsServed() != served + 1 || session.Peer().SelectsRefused() != 0 ||
        run.browse.rows != rows) {
      std::fprintf(
          stderr, "the browse did not read the peer's rows (%d served, %d refused, %d shown)\n",
          session.Peer().SelectsServed(), session.Peer().SelectsRefused(), run.browse.rows);
      return {};
    }
    if (openOnly) {
      // The open's best reference, read alike from the same bytes in the same run.
      run.view.vectorOpen =
          MeasureVectors(rowsText, run.view.vectorBytesPerRow, &run.view.vectorFaults);
      figures.push_back(run);
      continue;
    }
    if (sortsOnly) {
      run.vectors = MeasureVectorSorts(rowsText);
      figures.push_back(run);
      continue;
    }
    run.view = MeasureTable(rowsText);
    run.view.vectorOpen = MeasureVectors(rowsText, run.view.vectorBytesPerRow);
    run.vectors = MeasureVectorSorts(rowsText);
    // The same browse end to end: the demo server produces the select and the answer crosses
    // the peer unchanged.
    session.ForgetKeptRows();
    session.Peer().PassSelects();
    run.served = MeasureBrowse(session, form);
    form.reset();
    if (run.served.rows != rows) {
      std::fprintf(stderr, "the browse through the demo server showed %d rows\n", run.served.rows);
      return {};
    }
    figures.push_back(run);
  }
  return figures;
}

std::vector<double> Of(const std::vector<TRun>& runs, TFigures TRun::*side,
                       double TFigures::*field) {
  std::vector<double> values;
  for (const TRun& run : runs) values.push_back(run.*side.*field);
  return values;
}

void Report(const std::vector<TRun>& runs) {
  std::printf(
      "%d rows x 13 columns, browse client 1157x500, offscreen, select from a loopback peer, "
      "%zu runs (%s clock)\n",
      runs.front().browse.rows, runs.size(), bench::CpuClock() ? "CPU" : "wall");
  std::printf("%s\n", HeapLine().c_str());
  std::printf("%-40s %26s %26s %16s\n", "", "browse min/median/max", "QTableView min/median/max",
              "ratio of medians");
  auto line = [&](const char* figure, double TFigures::*field, const char* unit) {
    const bench::TSpread ours = bench::SpreadOf(Of(runs, &TRun::browse, field));
    const bench::TSpread view = bench::SpreadOf(Of(runs, &TRun::view, field));
    std::printf("%-40s %8.1f/%8.1f/%8.1f %s %8.1f/%8.1f/%8.1f %s %8.2f\n", figure, ours.min,
                ours.median, ours.max, unit, view.min, view.median, view.max, unit,
                ours.median / view.median);
  };
  line("open (action / fill to first screen)", &TFigures::open, "ms");
  {
    const bench::TSpread ours = bench::SpreadOf(Of(runs, &TRun::browse, &TFigures::open));
    const bench::TSpread vectors = bench::SpreadOf(Of(runs, &TRun::view, &TFigures::vectorOpen));
    std::printf("%-40s %26s %8.1f/%8.1f/%8.1f ms %8.2f\n", "  QTableView over a vector model", "",
                vectors.min, vectors.median, vectors.max, ours.median / vectors.median);
  }
  line("sort by a text column, cached keys", &TFigures::sortText, "ms");
  line("sort by an amount column, cached keys", &TFigures::sortAmount, "ms");
  // Beside the best reference's sorts: the plain model over vectors.
  auto vectorLine = [&](const char* figure, double TFigures::*field) {
    const bench::TSpread ours = bench::SpreadOf(Of(runs, &TRun::browse, field));
    const bench::TSpread vectors = bench::SpreadOf(Of(runs, &TRun::vectors, field));
    std::printf("%-40s %26s %8.1f/%8.1f/%8.1f ms %8.2f\n", figure, "", vectors.min, vectors.median,
                vectors.max, ours.median / vectors.median);
  };
  vectorLine("  the same, vector model (stable_sort)", &TFigures::sortText);
  vectorLine("  the same, vector model (numbers)", &TFigures::sortAmount);
  line("page scrolled and painted", &TFigures::page, "ms");
  line("heap in use per row", &TFigures::bytesPerRow, "B ");
  {
    const bench::TSpread ours = bench::SpreadOf(Of(runs, &TRun::browse, &TFigures::bytesPerRow));
    const bench::TSpread vectors =
        bench::SpreadOf(Of(runs, &TRun::view, &TFigures::vectorBytesPerRow));
    std::printf("%-40s %26s %8.1f/%8.1f/%8.1f B  %8.2f\n", "  QTableView over a vector model", "",
                vectors.min, vectors.median, vectors.max, ours.median / vectors.median);
  }
  const bench::TSpread served = bench::SpreadOf(Of(runs, &TRun::served, &TFigures::open));
  std::printf("%-40s %8.1f/%8.1f/%8.1f ms\n", "open through the demo server, its rows", served.min,
              served.median, served.max);
}

// The opens alone, each run's beside the vector model's of the same run.
void ReportOpen(const std::vector<TRun>& runs) {
  for (const TRun& run : runs)
    std::printf(
        "open (action / fill to first screen) %.1f ms, vector model %.1f ms, %d rows; "
        "page faults %ld, vector model %ld\n",
        run.browse.open, run.view.vectorOpen, run.browse.rows, run.browse.faults,
        run.view.vectorFaults);
  const bench::TSpread ours = bench::SpreadOf(Of(runs, &TRun::browse, &TFigures::open));
  const bench::TSpread vectors = bench::SpreadOf(Of(runs, &TRun::view, &TFigures::vectorOpen));
  std::printf("%d rows, %zu runs (%s clock), load %.2f\n", runs.front().browse.rows, runs.size(),
              bench::CpuClock() ? "CPU" : "wall", bench::LoadNow());
  std::printf("%s\n", HeapLine().c_str());
  std::printf("%-40s %8.1f/%8.1f/%8.1f ms %8.1f/%8.1f/%8.1f ms %8.2f\n",
              "open: browse, vector model, ratio", ours.min, ours.median, ours.max, vectors.min,
              vectors.median, vectors.max, ours.median / vectors.median);
}

// The sorts alone beside the vector model's: the figures a profiler's run looks at.
void ReportSorts(const std::vector<TRun>& runs) {
  std::printf("%d rows, %zu runs (%s clock), load %.2f\n", runs.front().browse.rows, runs.size(),
              bench::CpuClock() ? "CPU" : "wall", bench::LoadNow());
  std::printf("%s\n", HeapLine().c_str());
  std::printf("%-40s %26s %26s %8s\n", "", "browse min/median/max", "vector model min/median/max",
              "ratio");
  auto line = [&](const char* figure, double TFigures::*field) {
    const bench::TSpread ours = bench::SpreadOf(Of(runs, &TRun::browse, field));
    const bench::TSpread vectors = bench::SpreadOf(Of(runs, &TRun::vectors, field));
    std::printf("%-40s %8.1f/%8.1f/%8.1f ms %8.1f/%8.1f/%8.1f ms %8.2f\n", figure, ours.min,
                ours.median, ours.max, vectors.min, vectors.median, vectors.max,
                ours.median / vectors.median);
  };
  line("sort by a text column, cached keys", &TFigures::sortText);
  line("sort by an amount column, cached keys", &TFigures::sortAmount);
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  MapFontFamilies();
  // bench_browse [rows [runs [open|sorts]]] [--factor=F] [--clock=cpu] [--keep-freed]
  // (100,000 rows, one run and a factor of 10 by default; "open" stops each run after the first
  // open, measured beside the vector model's open alone, "sorts" measures the browse's sorts
  // beside the vector model's alone, both for a profiler and with their growth; "--keep-freed"
  // keeps freed memory in the heap for both sides, see HeapLine). The reference's model of a
  // million rows is left to the process (its teardown takes minutes), so a run at the large
  // size holds some gigabytes until the process ends.
  const int factor = bench::TakeFactor(argc, argv);
  TakeKeepFreed(argc, argv);
  const int rows = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : bench::kRows;
  const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 1;
  const bool openOnly = argc > 3 && QByteArray(argv[3]) == "open";
  const bool sortsOnly = argc > 3 && QByteArray(argv[3]) == "sorts";
  const std::vector<TRun> base = MeasureAt(rows, runs, openOnly, sortsOnly);
  if (base.empty()) return 1;
  if (sortsOnly) {
    ReportSorts(base);
    if (factor <= 1) return 0;
    const std::vector<TRun> large = MeasureAt(rows * factor, runs, false, true);
    if (large.empty()) return 1;
    ReportSorts(large);
    bench::TGrowthTable table("rows", rows, factor);
    auto add = [&](const char* figure, const char* reference, double TFigures::*field) {
      table.Add({figure, bench::TIdeal::NLogN, bench::SpreadOf(Of(base, &TRun::browse, field)),
                 bench::SpreadOf(Of(large, &TRun::browse, field)), reference,
                 bench::SpreadOf(Of(base, &TRun::vectors, field)),
                 bench::SpreadOf(Of(large, &TRun::vectors, field))});
    };
    add("sort by a text column", "vector model, QCollator", &TFigures::sortText);
    add("sort by an amount column", "vector model, numbers", &TFigures::sortAmount);
    table.Print();
    return 0;
  }
  if (openOnly) {
    ReportOpen(base);
    if (factor <= 1) return 0;
    const std::vector<TRun> large = MeasureAt(rows * factor, runs, true);
    if (large.empty()) return 1;
    ReportOpen(large);
    bench::TGrowthTable table("rows", rows, factor);
    table.Add({"open", bench::TIdeal::Linear,
               bench::SpreadOf(Of(base, &TRun::browse, &TFigures::open)),
               bench::SpreadOf(Of(large, &TRun::browse, &TFigures::open)), "vector model",
               bench::SpreadOf(Of(base, &TRun::view, &TFigures::vectorOpen)),
               bench::SpreadOf(Of(large, &TRun::view, &TFigures::vectorOpen))});
    table.Print();
    return 0;
  }
  Report(base);
  std::vector<TRun> large;
  if (factor > 1) {
    large = MeasureAt(rows * factor, runs, false);
    if (large.empty()) return 1;
    Report(large);
    bench::TGrowthTable table("rows", rows, factor);
    auto add = [&](const char* figure, bench::TIdeal ideal, double TFigures::*field) {
      table.Add({figure, ideal, bench::SpreadOf(Of(base, &TRun::browse, field)),
                 bench::SpreadOf(Of(large, &TRun::browse, field)), "QTableView",
                 bench::SpreadOf(Of(base, &TRun::view, field)),
                 bench::SpreadOf(Of(large, &TRun::view, field))});
    };
    add("open", bench::TIdeal::Linear, &TFigures::open);
    table.Add({"open beside the vector model", bench::TIdeal::Linear,
               bench::SpreadOf(Of(base, &TRun::browse, &TFigures::open)),
               bench::SpreadOf(Of(large, &TRun::browse, &TFigures::open)), "vector model",
               bench::SpreadOf(Of(base, &TRun::view, &TFigures::vectorOpen)),
               bench::SpreadOf(Of(large, &TRun::view, &TFigures::vectorOpen))});
    add("sort by a text column", bench::TIdeal::NLogN, &TFigures::sortText);
    auto addVectors = [&](const char* reference, double TFigures::*field) {
      table.Add({"",
                 bench::TIdeal::NLogN,
                 {},
                 {},
                 reference,
                 bench::SpreadOf(Of(base, &TRun::vectors, field)),
                 bench::SpreadOf(Of(large, &TRun::vectors, field))});
    };
    addVectors("vector model, QCollator", &TFigures::sortText);
    add("sort by an amount column", bench::TIdeal::NLogN, &TFigures::sortAmount);
    addVectors("vector model, numbers", &TFigures::sortAmount);
    add("page scrolled and painted", bench::TIdeal::Constant, &TFigures::page);
    table.Print();
  }
  std::printf(
      "goals: open at most 0.5 of the better of QTableView's references, sorts and page at most "
      "0.5 of QTableView's (ratio <= 0.50), sorts also of the vector model's; open < 1000 "
      "ms, sort < 300 ms, page < 16 ms; heap a row at most QTableView's\n");
  return 0;
}
