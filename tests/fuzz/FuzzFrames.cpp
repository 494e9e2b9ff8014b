// Any bytes as what a server sends. The first byte chooses the framing (extended or plain) and
// the size of the chunks the rest arrives in. The reader stays within its memory, cuts the same
// frames (and fails at the same place) whatever the chunks, and each frame's JSON goes through
// the answer checks and the parser.
#include <QtCore/QByteArrayView>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "serverlink/FrameReader.h"

namespace {

struct TOutcome {
  std::vector<TFrameReader::TFrame> frames;
  qsizetype failedAt = -1;
};

// Small limits, so that lengths near them are reached by short inputs.
constexpr quint32 kMaxPart = 4096;

TOutcome Read(bool extended, QByteArrayView bytes, qsizetype chunk) {
  TOutcome outcome;
  TFrameReader reader(extended, kMaxPart);
  TFrameReader::TFrame frame;
  for (qsizetype at = 0; at < bytes.size(); at += chunk) {
    const QByteArrayView piece = bytes.sliced(at, std::min(chunk, bytes.size() - at));
    try {
      reader.Feed(piece);
    } catch (const EFrameError&) {
      // The frames before the broken header stay whole.
      outcome.failedAt = at;
    }
    while (reader.NextFrame(frame)) outcome.frames.push_back(frame);
    if (outcome.failedAt >= 0) break;
    // Room grows by doubling at most, never towards a length only promised.
    if (reader.Held() > 2 * qint64(bytes.size()) + 256)
      FuzzFail("the reader holds more than it was given", QString::number(reader.Held()),
               QString::number(bytes.size()));
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool extended = data[0] & 1;
  const qsizetype chunk = 1 + (data[0] >> 1);
  const QByteArrayView bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size) - 1);

  const TOutcome whole = Read(extended, bytes, qMax<qsizetype>(bytes.size(), 1));
  const TOutcome pieces = Read(extended, bytes, chunk);
  if (whole.frames.size() != pieces.frames.size() || (whole.failedAt < 0) != (pieces.failedAt < 0))
    FuzzFail("chunks change the frames", QString::number(whole.frames.size()),
             QString::number(pieces.frames.size()));
  for (size_t i = 0; i < whole.frames.size(); ++i) {
    const TFrameReader::TFrame& frame = whole.frames[i];
    if (frame.json != pieces.frames[i].json || frame.file != pieces.frames[i].file)
      FuzzFail("chunks change a frame", QString::fromUtf8(frame.json),
               QString::fromUtf8(pieces.frames[i].json));
    qint64 id = 0;
    FindAnswerId(frame.json, id);
    IsWholeJsonObject(frame.json, TJsonParser::MaxDepth);
    TJsonValue answer;
    TJsonParser::ParseUtf8(frame.json, &answer);
    answer.GetJson();
  }
  return 0;
}
