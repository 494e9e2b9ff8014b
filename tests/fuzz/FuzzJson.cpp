// Any bytes as a server answer. The parse stays within its memory; the bytes read as UTF-8 and
// the text Qt decodes from them give the same tree; and the text written from the tree reads
// back into a tree that writes the same text.
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  TJsonValue fromBytes;
  const bool bytesComplete = TJsonParser::ParseUtf8(bytes, &fromBytes);
  TJsonValue fromText;
  const bool textComplete = TJsonParser::Parse(QString::fromUtf8(bytes), &fromText);
  const QString shape = FuzzShape(&fromBytes);
  if (bytesComplete != textComplete) FuzzFail("UTF-8 and text parses end differently", shape, {});
  FuzzExpectEqual("UTF-8 and text parses differ", shape, FuzzShape(&fromText));

  const QString first = fromBytes.GetJson();
  TJsonValue again;
  TJsonParser::Parse(first, &again);
  FuzzExpectEqual("written text does not read back the same", first, again.GetJson());
  return 0;
}
