// The road every browse takes: a select answer as the server sends it (compact UTF-8 JSON, rows
// of 13 fields keyed by row id) served by a loopback frame peer and read by
// TPortSender::SendOrderAndWait into the table of a business option whose definition has those
// fields. Rows keep their members as text until something asks for them, so the road is also
// measured with every row's values made afterwards. Beside it, on the same bytes in the same
// run: the parser alone into such a table, the plain JSON tree, RapidJSON's DOM (the reference)
// and QJsonDocument, all from the bytes in memory, and RapidJSON's DOM of the answer frame read
// from the same peer through a socket of its own. The road is thus compared both ways: through
// the socket against RapidJSON through the socket, and the parser alone against RapidJSON, each
// from the same bytes in memory.
//
// At the row count and at a factor of it, in one process, each is measured warm (several runs,
// the memory of the last run reused) and as the first read of a fresh process (a child of this
// one, started for that one read); each figure's growth is printed beside the ideal's and
// beside its reference's: RapidJSON through the socket for the road, RapidJSON's DOM from memory
// for the readers of the bytes. Memory is the heap in use (glibc mallinfo2) after the
// read less before, per row; a first read also gives its peak: the highest resident size during
// the read less the resident size before it.
//
//   bench_table [runs] [rows] [warm [what]] [--factor=F] [--clock=cpu]
//                                   (default 5 runs of 100,000 rows and a factor of 10; "warm"
//                                   leaves out the first reads and "what" (road, road-read,
//                                   table, plain, rapid, rapid-socket, qt) reads only that
//                                   kind, for a profiler)
//   bench_table --first <what> <rows> [--clock=cpu]   (one first read; what the parent starts)

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "Growth.h"
#include "LoopbackPeer.h"
#include "SelectAnswer.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "serverlink/Orders.h"

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/document.h>

namespace {

using bench::HeapInUse;
using bench::TAnswerPeer;
using bench::TLinkToPeer;
using bench::TRawClient;
constexpr qint64 kOption = 3600000123LL;

const char* const kFields[] = {"nazwa",       "symbol", "netto",   "brutto",
                               "data",        "zmiana", "aktywny", "id_sys_option",
                               "id_sys_user", "nip",    "ilosc",   "uwagi"};

// The option's definition as the dictionary gives it: its own id and status fields and one
// field row per member.
TSysOptionDst* MakeDefinition() {
  auto* option = PNew<TSysOptionDst>();
  option->SetRowId(kOption);
  option->GetFieldList()->SetOwnsObjects(true);
  qint64 fieldId = kOption * 100;
  for (const char* name : kFields) {
    auto* field = PNew<TFieldDst>();
    field->SetRowId(++fieldId);
    field->SetOptionId(kOption);
    field->GetFieldDefinition()->Name = QString::fromLatin1(name);
    field->GetFieldDefinition()->SetTitle(QString::fromLatin1(name));
    option->GetFieldList()->Add(field);
  }
  return option;
}

// One read: its time, the heap it left in use, the rows it gave.
struct TRead {
  double seconds = 0;
  size_t heap = 0;
  int rows = 0;
  bool complete = false;
};

// Everything one kind of read needs, made before any read is timed.
struct TSubject {
  QByteArray answer;  // the answer frame's text
  std::unique_ptr<TSysOptionDst> definition;
  std::unique_ptr<TAnswerPeer> peer;
  std::unique_ptr<TLinkToPeer> link;
  // The peer serves one connection at a time: the bare client has one of its own.
  std::unique_ptr<TAnswerPeer> clientPeer;
  std::unique_ptr<TRawClient> client;
  // What the last read made, kept until the next one begins, so that the heap in use after a
  // read counts it.
  std::unique_ptr<TTableDst> table;
  std::unique_ptr<TJsonValue> tree;
  std::unique_ptr<rapidjson::Document> document;
  QJsonDocument qtDocument;

  explicit TSubject(int rows) : answer(bench::MakeSelectAnswer(true, rows)) {
    definition.reset(MakeDefinition());
  }
  void OpenLink() {
    if (link) return;
    peer = std::make_unique<TAnswerPeer>(answer);
    link = std::make_unique<TLinkToPeer>(peer->Port());
    clientPeer = std::make_unique<TAnswerPeer>(answer);
    client = std::make_unique<TRawClient>(clientPeer->Port());
  }
  void Drop() {
    table.reset();
    tree.reset();
    document.reset();
    qtDocument = QJsonDocument();
  }
};

enum TWhat { wRoad, wRoadRead, wTableParse, wPlain, wRapid, wRapidSocket, wQt, wCount };
const char* const kWhatNames[] = {"road",  "road-read",    "table", "plain",
                                  "rapid", "rapid-socket", "qt"};
const char* const kWhatLabels[] = {
    "typed table:",   "typed table, all read:", "table, parser alone:", "plain JSON tree:",
    "RapidJSON DOM:", "RapidJSON, socket:",     "QJsonDocument:"};

bool Linked(TWhat what) { return what == wRoad || what == wRoadRead || what == wRapidSocket; }

TRead ReadOnce(TSubject& subject, TWhat what) {
  TRead read;
  subject.Drop();
  if (Linked(what)) subject.OpenLink();
  const size_t before = HeapInUse();
  bench::TTimer timer;
  switch (what) {
    case wRoad:
    case wRoadRead: {
      subject.table.reset(PNew<TTableDst>());
      subject.table->SetSysOption(subject.definition.get());
      bench::TBenchOption option(kOption);
      subject.link->Link().SendOrderAndWait(
          TSelectFromOrder::CreateForOption(option, false, nullptr, QString(), QString(), 0),
          subject.table.get(), false);
      read.rows = subject.table->GetRowCount();
      read.complete = subject.link->Link().IsConnected();
      // Rows keep their members as text until asked: here every row is asked, as a sort would.
      if (what == wRoadRead)
        for (int i = 0; i < read.rows; ++i) subject.table->GetRow(i)->GetValueCount();
      break;
    }
    case wTableParse: {
      // The rows alone, as a level-1 select answer's data: what the typed rows cost without the
      // link and the envelope.
      subject.table.reset(PNew<TTableDst>());
      subject.table->SetSysOption(subject.definition.get());
      const qsizetype data = subject.answer.indexOf("\"data\":") + 7;
      read.complete = TJsonParser::ParseUtf8(
          QByteArrayView(subject.answer).sliced(data, subject.answer.size() - data - 1),
          subject.table.get());
      read.rows = subject.table->GetRowCount();
      break;
    }
    case wPlain:
      subject.tree.reset(PNew<TJsonValue>());
      read.complete = TJsonParser::ParseUtf8(subject.answer, subject.tree.get());
      read.rows = subject.tree->FindChild(QStringLiteral("data"))->Count();
      break;
    case wRapid:
      subject.document = std::make_unique<rapidjson::Document>();
      subject.document->Parse(subject.answer.constData(), subject.answer.size());
      read.complete = !subject.document->HasParseError();
      read.rows = int(subject.document->FindMember("data")->value.MemberCount());
      break;
    case wRapidSocket: {
      const QByteArray answer = subject.client->Ask();
      subject.document = std::make_unique<rapidjson::Document>();
      subject.document->Parse(answer.constData(), answer.size());
      read.complete = !answer.isEmpty() && !subject.document->HasParseError();
      const auto data =
          read.complete ? subject.document->FindMember("data") : subject.document->MemberEnd();
      read.rows = data != subject.document->MemberEnd() ? int(data->value.MemberCount()) : 0;
      break;
    }
    case wQt: {
      QJsonParseError error;
      subject.qtDocument = QJsonDocument::fromJson(subject.answer, &error);
      read.complete = error.error == QJsonParseError::NoError;
      read.rows = int(subject.qtDocument.object().value(QStringLiteral("data")).toObject().size());
      break;
    }
    default:
      break;
  }
  read.seconds = double(timer.nsecsElapsed()) / 1e9;
  read.heap = HeapInUse() - before;
  return read;
}

// Resident sizes from /proc (kB): the current one and the highest since the last reset.
long StatusKb(const char* field) {
  QFile file(QStringLiteral("/proc/self/status"));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(int(std::strlen(field))).trimmed().split(' ')[0].toLong();
  return 0;
}

void ResetPeak() {
  QFile file(QStringLiteral("/proc/self/clear_refs"));
  if (file.open(QIODevice::WriteOnly)) file.write("5");
}

// The child's part: one first read, printed as "<seconds> <heap> <peak bytes> <rows> <ok>".
int FirstRead(TWhat what, int rows) {
  TSubject subject(rows);
  if (Linked(what)) subject.OpenLink();
  ResetPeak();
  const long residentBefore = StatusKb("VmRSS:");
  const TRead read = ReadOnce(subject, what);
  const long peak = StatusKb("VmHWM:") - residentBefore;
  std::printf("%.6f %zu %ld %d %d\n", read.seconds, read.heap, peak * 1024, read.rows,
              read.complete ? 1 : 0);
  return 0;
}

struct TFirst {
  TRead read;
  double peak = 0;
};

TFirst StartFirstRead(TWhat what, int rows) {
  QProcess child;
  QStringList arguments = {QStringLiteral("--first"), QString::fromLatin1(kWhatNames[what]),
                           QString::number(rows)};
  if (bench::CpuClock()) arguments << QStringLiteral("--clock=cpu");
  child.start(QCoreApplication::applicationFilePath(), arguments);
  TFirst first;
  if (!child.waitForFinished(600000)) return first;
  const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
  if (parts.size() != 5) return first;
  first.read.seconds = parts[0].toDouble();
  first.read.heap = parts[1].toULongLong();
  first.peak = parts[2].toDouble();
  first.read.rows = parts[3].toInt();
  first.read.complete = parts[4] == "1";
  return first;
}

void PrintLine(TWhat what, const TRead& read, double megabytes, double reference, int rows,
               double peak = -1) {
  std::printf("%-22s %8.1f ms  %7.1f MB/s  ratio %4.2f  %6.0f bytes per row", kWhatLabels[what],
              read.seconds * 1e3, megabytes / read.seconds, reference / read.seconds,
              double(read.heap) / rows);
  if (peak >= 0) std::printf("  peak %7.1f MB", peak / 1e6);
  std::printf("\n");
}

// Every figure of one row count: the warm runs' times per kind and the first reads.
struct TSize {
  std::vector<double> warm[wCount];  // ms
  TFirst first[wCount];
};

TSize MeasureAt(int rows, int runs, bool warmOnly, int only, bool& complete) {
  TSize size;
  TSubject subject(rows);
  const double megabytes = double(subject.answer.size()) / 1e6;
  const int tries = rows >= 1000000 ? std::min(runs, 3) : runs;
  TRead best[wCount];
  for (int run = 0; run < tries; ++run) {
    for (int what = 0; what < wCount; ++what) {
      if (only >= 0 && what != only) continue;
      const TRead read = ReadOnce(subject, TWhat(what));
      complete = complete && read.complete && read.rows >= rows;
      size.warm[what].push_back(read.seconds * 1e3);
      if (run == 0 || read.seconds < best[what].seconds) best[what].seconds = read.seconds;
      best[what].heap = read.heap;
      best[what].rows = read.rows;
    }
  }
  subject.Drop();
  const double reference = best[wRapid].seconds;
  std::printf("\nselect answer: %d rows of %d fields, %.1f MB of UTF-8\n", rows,
              int(std::size(kFields)) + 1, megabytes);
  std::printf("warm, best of %d runs:\n", tries);
  for (int what = 0; what < wCount; ++what)
    if (only < 0 || what == only) PrintLine(TWhat(what), best[what], megabytes, reference, rows);
  if (warmOnly) return size;
  std::printf("first read in a fresh process (peak: resident size above that before the read):\n");
  TFirst* first = size.first;
  for (int what = 0; what < wCount; ++what) {
    first[what] = StartFirstRead(TWhat(what), rows);
    complete = complete && first[what].read.complete && first[what].read.rows >= rows;
  }
  for (int what = 0; what < wCount; ++what)
    PrintLine(TWhat(what), first[what].read, megabytes, first[wRapid].read.seconds, rows,
              first[what].peak);
  std::printf(
      "road against RapidJSON: warm %.2f, first read %.2f (goal 0.35); plain tree %.2f (goal "
      "0.6); %.0f bytes per row (goal 1024); first-read peak %.0f MB against answer + table "
      "%.0f MB\n",
      reference / best[wRoad].seconds, first[wRapid].read.seconds / first[wRoad].read.seconds,
      reference / best[wPlain].seconds, double(best[wRoad].heap) / rows, first[wRoad].peak / 1e6,
      (double(subject.answer.size()) + double(best[wRoad].heap)) / 1e6);
  std::printf("with every row's values made: warm %.2f, first read %.2f; %.0f bytes per row\n",
              reference / best[wRoadRead].seconds,
              first[wRapid].read.seconds / first[wRoadRead].read.seconds,
              double(best[wRoadRead].heap) / rows);
  // Like for like: both through a socket, and both from the bytes in memory.
  std::printf(
      "through the socket, road / RapidJSON: warm %.2f, first read %.2f; from memory, parser "
      "alone / RapidJSON: warm %.2f, first read %.2f (time ratios, lower is faster)\n",
      best[wRoad].seconds / best[wRapidSocket].seconds,
      first[wRoad].read.seconds / first[wRapidSocket].read.seconds,
      best[wTableParse].seconds / best[wRapid].seconds,
      first[wTableParse].read.seconds / first[wRapid].read.seconds);
  return size;
}

// The reference each kind is compared with: RapidJSON through a socket for what reads through
// one, RapidJSON's DOM from memory for what reads the bytes in memory.
TWhat ReferenceOf(TWhat what) { return Linked(what) ? wRapidSocket : wRapid; }

void PrintGrowth(const TSize& base, const TSize& large, int rows, int factor, bool warmOnly,
                 int only) {
  bench::TGrowthTable table("rows", rows, factor);
  const auto first = [](const TSize& size, int what) {
    return bench::TSpread{size.first[what].read.seconds * 1e3, size.first[what].read.seconds * 1e3,
                          size.first[what].read.seconds * 1e3};
  };
  for (int what = 0; what < wCount; ++what) {
    if (only >= 0 && what != only) continue;
    if (what == wRapid || what == wRapidSocket) continue;  // the references themselves
    const TWhat reference = ReferenceOf(TWhat(what));
    // The labels without their colons.
    const std::string name(kWhatLabels[what], std::strlen(kWhatLabels[what]) - 1);
    const std::string referenceName(kWhatLabels[reference],
                                    std::strlen(kWhatLabels[reference]) - 1);
    table.Add({"warm " + name, bench::TIdeal::Linear, bench::SpreadOf(base.warm[what]),
               bench::SpreadOf(large.warm[what]), "warm " + referenceName,
               bench::SpreadOf(base.warm[reference]), bench::SpreadOf(large.warm[reference])});
    if (!warmOnly)
      table.Add({"first read " + name, bench::TIdeal::Linear, first(base, what), first(large, what),
                 "first read " + referenceName, first(base, reference), first(large, reference)});
  }
  table.Print();
}

}  // namespace

int main(int argc, char** argv) {
  const int factor = bench::TakeFactor(argc, argv);
  QCoreApplication application(argc, argv);
  if (argc == 4 && std::strcmp(argv[1], "--first") == 0) {
    for (int what = 0; what < wCount; ++what)
      if (std::strcmp(argv[2], kWhatNames[what]) == 0)
        return FirstRead(TWhat(what), std::atoi(argv[3]));
    return 2;
  }
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
  const bool warmOnly = argc > 3 && std::strcmp(argv[3], "warm") == 0;
  int only = -1;
  for (int what = 0; warmOnly && argc > 4 && what < wCount; ++what)
    if (std::strcmp(argv[4], kWhatNames[what]) == 0) only = what;
  bool complete = true;
  std::printf("object sizes: plain node %zu, typed value %zu, row %zu bytes\n", sizeof(TJsonValue),
              sizeof(TDataDstAbs), sizeof(TTableRowDst));
  const TSize base = MeasureAt(rows, runs, warmOnly, only, complete);
  if (factor > 1) {
    const TSize large = MeasureAt(rows * factor, runs, warmOnly, only, complete);
    PrintGrowth(base, large, rows, factor, warmOnly, only);
  }
  if (!complete) {
    std::printf("an answer was not read completely\n");
    return 1;
  }
  return 0;
}
