// A select answer as the server sends it (compact UTF-8 JSON, 100,000 rows of 13 fields keyed by
// row id) parsed into a plain TJsonValue tree and written back; RapidJSON's DOM on the same text
// is the reference. Memory is the heap in use (glibc mallinfo2: bytes handed out plus mmapped
// blocks) before and after building the tree, divided by the number of values in it.
//
// Every tree takes the memory that the previous one freed: the heap is not given back to the
// system between runs (else each run would pay for the first touch of every page, a cost that
// depends on where the last freed block happened to lie rather than on the code measured).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdio>
#include <memory>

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

const QByteArray& Answer() {
  static const QByteArray text = bench::MakeSelectAnswer(true);
  return text;
}

const QString& AnswerText() {
  static const QString text = QString::fromUtf8(Answer());
  return text;
}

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

void BM_ParseUtf8(benchmark::State& state) {
  const QByteArray& text = Answer();
  size_t heap = 0;
  qint64 values = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = HeapInUse();
    state.ResumeTiming();
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    bool complete = TJsonParser::ParseUtf8(text, root.get());
    state.PauseTiming();
    if (!complete) state.SkipWithError("parse incomplete");
    heap = HeapInUse() - before;
    values = CountNodes(root.get());
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  SetMemoryCounters(state, heap, values);
}

void BM_ParseQString(benchmark::State& state) {
  const QString& text = AnswerText();
  for (auto _ : state) {
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    benchmark::DoNotOptimize(TJsonParser::Parse(text, root.get()));
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer().size());
}

// Conversion of the whole text to UTF-16 first, then the parse: the road a QString caller takes.
void BM_ConvertAndParseQString(benchmark::State& state) {
  const QByteArray& bytes = Answer();
  for (auto _ : state) {
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    QString text = QString::fromUtf8(bytes);
    benchmark::DoNotOptimize(TJsonParser::Parse(text, root.get()));
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

void BM_Write(benchmark::State& state) {
  TJsonValue root;
  TJsonParser::ParseUtf8(Answer(), &root);
  qint64 written = 0;
  for (auto _ : state) {
    QString json = root.GetJson();
    written = json.size();
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer().size());
  state.counters["written_chars"] = double(written);
}

// Written and encoded as the link sends it.
void BM_WriteUtf8(benchmark::State& state) {
  TJsonValue root;
  TJsonParser::ParseUtf8(Answer(), &root);
  for (auto _ : state) {
    QByteArray bytes = root.GetJson().toUtf8();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer().size());
}

void BM_RapidJsonParse(benchmark::State& state) {
  const QByteArray& text = Answer();
  size_t heap = 0;
  qint64 values = 0;
  for (auto _ : state) {
    state.PauseTiming();
    size_t before = HeapInUse();
    state.ResumeTiming();
    auto document = std::make_unique<rapidjson::Document>();
    document->Parse(text.constData(), text.size());
    state.PauseTiming();
    if (document->HasParseError()) state.SkipWithError("RapidJSON parse error");
    heap = HeapInUse() - before;
    values = CountValues(*document);
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
  SetMemoryCounters(state, heap, values);
}

void BM_RapidJsonWrite(benchmark::State& state) {
  rapidjson::Document document;
  document.Parse(Answer().constData(), Answer().size());
  for (auto _ : state) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    benchmark::DoNotOptimize(buffer.GetString());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * Answer().size());
}

}  // namespace

BENCHMARK(BM_ParseUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ParseQString)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ConvertAndParseQString)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_WriteUtf8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RapidJsonWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  std::printf("select answer: %d rows, %lld bytes of UTF-8\n", kRows,
              static_cast<long long>(Answer().size()));
  {
    // Warm up: the first tree takes its memory from the system, later ones reuse it.
    std::unique_ptr<TJsonValue> root(PNew<TJsonValue>());
    TJsonParser::ParseUtf8(Answer(), root.get());
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
