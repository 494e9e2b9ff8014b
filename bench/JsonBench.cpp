// A select answer as the server sends it (compact UTF-8 JSON, 100,000 rows of 13 fields keyed by
// row id) parsed into a plain TJsonValue tree and written back; RapidJSON's DOM on the same text
// is the reference. Every figure is taken at the row count and at a factor of it in one process,
// and its growth printed beside the ideal's and RapidJSON's. Memory is the heap in use (glibc
// mallinfo2: bytes handed out plus mmapped blocks) before and after building the tree, divided by
// the number of values in it.
//
// Every tree takes the memory that the previous one freed: the heap is not given back to the
// system between runs (else each run would pay for the first touch of every page, a cost that
// depends on where the last freed block happened to lie rather than on the code measured).
//
//   bench_json [rows] [--factor=F] [--clock=cpu] [--benchmark_...]   (100,000 rows, factor 10)

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Growth.h"
#include "SelectAnswer.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

#define RAPIDJSON_HAS_STDSTRING 1
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace {

using bench::HeapInUse;
using bench::kRows;

// The answers and their UTF-16 texts by row count, made once each.
const QByteArray& Answer(int rows) {
  static std::map<int, QByteArray> texts;
  auto at = texts.find(rows);
  if (at == texts.end()) at = texts.emplace(rows, bench::MakeSelectAnswer(true, rows)).first;
  return at->second;
}

const QString& AnswerText(int rows) {
  static std::map<int, QString> texts;
  auto at = texts.find(rows);
  if (at == texts.end()) at = texts.emplace(rows, QString::fromUtf8(Answer(rows))).first;
  return at->second;
}

double Seconds(const bench::TTimer& timer) { return double(timer.nsecsElapsed()) / 1e9; }

qint64 CountNodes(const TJsonValue* node) {
  qint64 count = 1;
  for (int i = 0; i < node->Count(); ++i) count += CountNodes(node->GetItem(i));
  return count;
}

qint64 CountValues(const rapidjson::Value& value) {
  qint64 count = 1;
  if (value.IsObject())
    for (auto& member : value.GetObject()) count += CountValues(member.value);
  else if (value.IsArray())
    for (auto& item : value.GetArray()) count += CountValues(item);
  return count;
}

void SetMemoryCounters(benchmark::State& state, size_t heap, qint64 values) {
  state.counters["values"] = double(values);
  state.counters["heap_MB"] = double(heap) / 1e6;
  state.counters["bytes_per_value"] = double(heap) / double(values);
}

// Each benchmark times its own work by the run's clock (manual time), so that the setting up and
// the freeing between iterations stay out of the figure.

void BM_ParseUtf8(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QByteArray& text = Answer(rows);
  size_t heap = 0;
  qint64 values = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    const bench::TTimer timer;
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    const bool complete = TJsonParser::ParseUtf8(text, root.get());
    state.SetIterationTime(Seconds(timer));
    if (!complete) state.SkipWithError("parse incomplete");
    heap = HeapInUse() - before;
    values = CountNodes(root.get());
    root.reset();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  SetMemoryCounters(state, heap, values);
}

void BM_ParseQString(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QString& text = AnswerText(rows);
  for (auto _ : state) {
    const bench::TTimer timer;
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    benchmark::DoNotOptimize(TJsonParser::Parse(text, root.get()));
    state.SetIterationTime(Seconds(timer));
    root.reset();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer(rows).size());
}

// Conversion of the whole text to UTF-16 first, then the parse: the road a QString caller takes.
void BM_ConvertAndParseQString(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QByteArray& bytes = Answer(rows);
  for (auto _ : state) {
    const bench::TTimer timer;
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    QString text = QString::fromUtf8(bytes);
    benchmark::DoNotOptimize(TJsonParser::Parse(text, root.get()));
    state.SetIterationTime(Seconds(timer));
    root.reset();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_Write(benchmark::State& state) {
  const int rows = int(state.range(0));
  TJsonValue root;
  TJsonParser::ParseUtf8(Answer(rows), &root);
  qint64 written = 0;
  for (auto _ : state) {
    const bench::TTimer timer;
    QString json = root.GetJson();
    written = json.size();
    benchmark::DoNotOptimize(json);
    state.SetIterationTime(Seconds(timer));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer(rows).size());
  state.counters["written_chars"] = double(written);
}

// Written and encoded as the link sends it.
void BM_WriteUtf8(benchmark::State& state) {
  const int rows = int(state.range(0));
  TJsonValue root;
  TJsonParser::ParseUtf8(Answer(rows), &root);
  for (auto _ : state) {
    const bench::TTimer timer;
    QByteArray bytes = root.GetJson().toUtf8();
    benchmark::DoNotOptimize(bytes);
    state.SetIterationTime(Seconds(timer));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer(rows).size());
}

void BM_RapidJsonParse(benchmark::State& state) {
  const int rows = int(state.range(0));
  const QByteArray& text = Answer(rows);
  size_t heap = 0;
  qint64 values = 0;
  for (auto _ : state) {
    const size_t before = HeapInUse();
    const bench::TTimer timer;
    auto document = std::make_unique<rapidjson::Document>();
    document->Parse(text.constData(), text.size());
    state.SetIterationTime(Seconds(timer));
    if (document->HasParseError()) state.SkipWithError("RapidJSON parse error");
    heap = HeapInUse() - before;
    values = CountValues(*document);
    document.reset();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  SetMemoryCounters(state, heap, values);
}

void BM_RapidJsonWrite(benchmark::State& state) {
  const int rows = int(state.range(0));
  rapidjson::Document document;
  document.Parse(Answer(rows).constData(), Answer(rows).size());
  for (auto _ : state) {
    const bench::TTimer timer;
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
    state.SetIterationTime(Seconds(timer));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer(rows).size());
}

// The console's report as it stands, and every run's time (ms) kept by benchmark and row count.
class TGrowthReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& run : reports)
      if (run.run_type == Run::RT_Iteration && !run.error_occurred)
        Times[{run.run_name.function_name, std::atoi(run.run_name.args.c_str())}].push_back(
            run.GetAdjustedRealTime());
    ConsoleReporter::ReportRuns(reports);
  }
  std::map<std::pair<std::string, int>, std::vector<double>> Times;
};

}  // namespace

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  const int factor = bench::TakeFactor(argc, argv);
  int rows = kRows;
  if (argc > 1 && argv[1][0] != '-') {
    rows = std::max(1, std::atoi(argv[1]));
    for (int j = 1; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
  }
  std::vector<int> sizes = {rows};
  if (factor > 1) sizes.push_back(rows * factor);
  for (const int size : sizes) {
    std::printf("select answer: %d rows, %lld bytes of UTF-8\n", size,
                static_cast<long long>(Answer(size).size()));
    // Warm up: the first tree takes its memory from the system, later ones reuse it.
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    TJsonParser::ParseUtf8(Answer(size), root.get());
  }
  const auto add = [&](const char* name, void (*function)(benchmark::State&)) {
    auto* benchmark = benchmark::RegisterBenchmark(name, function);
    for (const int size : sizes) benchmark->Arg(size);
    benchmark->Unit(benchmark::kMillisecond)->UseManualTime();
  };
  add("BM_ParseUtf8", BM_ParseUtf8);
  add("BM_ParseQString", BM_ParseQString);
  add("BM_ConvertAndParseQString", BM_ConvertAndParseQString);
  add("BM_Write", BM_Write);
  add("BM_WriteUtf8", BM_WriteUtf8);
  add("BM_RapidJsonParse", BM_RapidJsonParse);
  add("BM_RapidJsonWrite", BM_RapidJsonWrite);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TGrowthReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (factor > 1) {
    bench::TGrowthTable table("rows", rows, factor);
    const auto spread = [&](const char* name, int size) {
      const auto at = reporter.Times.find({name, size});
      return at == reporter.Times.end() ? bench::TSpread{} : bench::SpreadOf(at->second);
    };
    const auto line = [&](const char* name, const char* reference) {
      table.Add({name, bench::TIdeal::Linear, spread(name, rows), spread(name, rows * factor),
                 reference, spread(reference, rows), spread(reference, rows * factor)});
    };
    line("BM_ParseUtf8", "BM_RapidJsonParse");
    line("BM_ParseQString", "BM_RapidJsonParse");
    line("BM_ConvertAndParseQString", "BM_RapidJsonParse");
    line("BM_Write", "BM_RapidJsonWrite");
    line("BM_WriteUtf8", "BM_RapidJsonWrite");
    table.Print();
  }
  benchmark::Shutdown();
  return 0;
}
