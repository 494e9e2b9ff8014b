#pragma once
// A large answer read once (a select's rows): its objects kept as text (see TJsonParser) share
// the answer's own bytes instead of copies of them, so the bytes stay as long as one of them is
// kept. Otherwise the parse is TJsonParser::ParseUtf8's; bytes the array does not own
// (QByteArray::fromRawData) are copied as usual.

#include <QtCore/QByteArray>

class TJsonValue;

bool ParseUtf8Keeping(const QByteArray& text, TJsonValue* target);
