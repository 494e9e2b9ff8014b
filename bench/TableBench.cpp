// The road every browse takes: a select answer as the server sends it (compact UTF-8 JSON,
// 100,000 rows of 13 fields keyed by row id, about 28 MB) read straight into the table of a
// business option whose definition has those fields, rows of the table's row class, each value
// bound to its field. RapidJSON's DOM parse of the same text in the same run is the reference.
// Memory is the heap in use (glibc mallinfo2) after the read less before, per row.
//
//   bench_table [runs]      (default 5; the best run of each counts)

#include <malloc.h>

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "SelectAnswer.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/document.h>

namespace {

using bench::HeapInUse;
using bench::kRows;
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

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const QByteArray text = bench::MakeSelectAnswer(false);
  const double megabytes = double(text.size()) / 1e6;
  std::unique_ptr<TSysOptionDst> definition(MakeDefinition());

  double bestTable = 1e9, bestReference = 1e9, bestPlain = 1e9;
  size_t tableHeap = 0, referenceHeap = 0, plainHeap = 0;
  int rowsRead = 0;
  bool complete = true;
  for (int run = 0; run < runs; ++run) {
    {
      const size_t before = HeapInUse();
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<TTableDst> table(PNew<TTableDst>());
      table->SetSysOption(definition.get());
      complete = TJsonParser::ParseUtf8(text, table.get()) && complete;
      const double seconds = Seconds(std::chrono::steady_clock::now() - start);
      bestTable = std::min(bestTable, seconds);
      tableHeap = HeapInUse() - before;
      rowsRead = table->GetRowCount();
    }
    {
      // The same text as plain nodes: what the typed rows add over the JSON layer.
      const size_t before = HeapInUse();
      const auto start = std::chrono::steady_clock::now();
      std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
      complete = TJsonParser::ParseUtf8(text, root.get()) && complete;
      bestPlain = std::min(bestPlain, Seconds(std::chrono::steady_clock::now() - start));
      plainHeap = HeapInUse() - before;
    }
    {
      const size_t before = HeapInUse();
      const auto start = std::chrono::steady_clock::now();
      auto document = std::make_unique<rapidjson::Document>();
      document->Parse(text.constData(), text.size());
      const double seconds = Seconds(std::chrono::steady_clock::now() - start);
      bestReference = std::min(bestReference, seconds);
      referenceHeap = HeapInUse() - before;
      complete = !document->HasParseError() && complete;
    }
  }

  const double tableSpeed = megabytes / bestTable;
  const double referenceSpeed = megabytes / bestReference;
  std::printf("select answer: %d rows of %d fields, %.1f MB of UTF-8; best of %d runs\n", kRows,
              int(std::size(kFields)) + 1, megabytes, runs);
  std::printf("typed table:     %8.1f ms  %7.1f MB/s  %7.0f bytes per row  (%d rows read)\n",
              bestTable * 1e3, tableSpeed, double(tableHeap) / kRows, rowsRead);
  std::printf("plain nodes:     %8.1f ms  %7.1f MB/s  %7.0f bytes per row\n", bestPlain * 1e3,
              megabytes / bestPlain, double(plainHeap) / kRows);
  std::printf("RapidJSON DOM:   %8.1f ms  %7.1f MB/s  %7.0f bytes per row\n", bestReference * 1e3,
              referenceSpeed, double(referenceHeap) / kRows);
  std::printf(
      "object sizes: plain node %zu, typed value %zu, row %zu bytes (before the allocator's "
      "rounding)\n",
      sizeof(TJsonValue), sizeof(TDataDstAbs), sizeof(TTableRowDst));
  std::printf(
      "speed against the reference: %.2f (goal at least 0.25); memory per row: %s (goal at most "
      "1536)\n",
      tableSpeed / referenceSpeed, double(tableHeap) / kRows <= 1536 ? "within" : "over");
  if (!complete || rowsRead != kRows) {
    std::printf("the answer was not read completely\n");
    return 1;
  }
  return 0;
}
