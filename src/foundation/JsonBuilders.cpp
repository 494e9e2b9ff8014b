/*
 * Builds request JSON by appending to a flat string, so members come out in call order and a
 * repeated key is written twice. The two builder classes each own their text and add the outer
 * braces or brackets only when it is read out, while the static helpers work on a string the
 * caller holds. Both routes to a keyed pair end in one shared append function. The last part
 * guards the type of a value object and provides its single constant instance.
 */
#include "foundation/JsonBuilders.h"

#include <memory>

#include "foundation/libDate.h"
#include "foundation/libString.h"
#include "platform/PException.h"

namespace {

// The comma depends only on whether text is empty, so text must hold bare members: starting from
// "{" would give "{,".
void AppendPair(QString& text, const QString& key, const QString& value) {
  if (!text.isEmpty()) text += u',';
  AppendJsonKey(text, key);
  text += value;
}

}  // namespace

// ===== TJsonDataBuilder
// ===========================================================================

void TJsonDataBuilder::AddPair(const QString& key, const QString& value) {
  AppendPair(FText, key, value);
}

void TJsonDataBuilder::AddString(const QString& key, const QString& value) {
  AddPair(key, QuoteJsonString(value));
}

void TJsonDataBuilder::AddInt64(const QString& key, qint64 value) {
  AddPair(key, QString::number(value));
}

void TJsonDataBuilder::AddTrue(const QString& key, bool flag) {
  if (flag) AddPair(key, QStringLiteral("1"));
}

void TJsonDataBuilder::AddDate(const QString& key, double date) {
  QString text = DateToJsonText(date);
  // The apostrophes make this a literal, not a string, to TJsonParser, which would keep them in
  // the value.
  if (!text.isEmpty()) AddPair(key, u'\'' + text + u'\'');
}

void TJsonDataBuilder::AddArray(const QString& key, const TJsonArrayBuilder& array) {
  AddPair(key, array.GetJson());
}

void TJsonDataBuilder::AddMembers(const QString& text) {
  // Blanks around the object or an empty object must not leave braces or a lone comma behind.
  QString members = StripBraces(text.trimmed()).trimmed();
  if (members.isEmpty()) return;
  if (!FText.isEmpty()) FText += u',';
  FText += members;
}

bool TJsonDataBuilder::IsEmpty() const { return FText.trimmed().isEmpty(); }

QString TJsonDataBuilder::GetJson(bool braced) const {
  // An empty builder gives '' even when braced, never "{}".
  if (!braced || FText.isEmpty()) return FText;
  return u'{' + FText + u'}';
}

QString TJsonDataBuilder::GetJsonWithKey(const QString& key, bool wrap) const {
  if (IsEmpty()) return QString();
  QString pair;
  AppendJsonKey(pair, key);
  pair += GetJson(true);
  // With the member "a":1 and key k, wrap gives {"k":{"a":1}}; without it, "k":{"a":1}.
  return wrap ? u'{' + pair + u'}' : pair;
}

// ===== TJsonArrayBuilder
// ==========================================================================

void TJsonArrayBuilder::AddItemText(const QString& item) {
  if (item.isEmpty()) return;
  if (!FText.isEmpty()) FText += u',';
  FText += item;
}

bool TJsonArrayBuilder::IsEmpty() const { return FText.trimmed().isEmpty(); }

QString TJsonArrayBuilder::GetJson() const {
  if (IsEmpty()) return QString();
  return u'[' + FText + u']';
}

// ===== TJsonClass
// =================================================================================

void TJsonClass::AddPair(QString& text, const QString& key, const QString& value) {
  // Unlike the builder's AddPair, an empty key drops the whole pair.
  if (key.isEmpty()) return;
  AppendPair(text, key, value);
}

void TJsonClass::AddRawPair(QString& text, const QString& key, const QString& value) {
  AddPair(text, key, value);
}

void TJsonClass::AddStringPair(QString& text, const QString& key, const QString& value) {
  if (key.isEmpty()) return;
  AppendPair(text, key, QuoteJsonString(value));
}

void TJsonClass::AddArrayPair(QString& text, const QString& key, const QString& items) {
  if (key.isEmpty()) return;
  // Empty items still write "key":[], where TJsonArrayBuilder would give ''.
  AppendPair(text, key, u'[' + items + u']');
}

void TJsonClass::AddText(QString& text, const QString& fragment) {
  if (fragment.isEmpty()) return;
  if (!text.isEmpty()) text += u',';
  text += fragment;
}

// ===== TJsonValueV2
// ===============================================================================

TJsonValueV2::~TJsonValueV2() = default;

void TJsonValueV2::SetJsonType(quint8 type) {
  // The check comes before the assignment, so jtConst is final: even setting it again throws.
  if (FJsonType == jtConst)
    throw Exception(QStringLiteral(
        "Próba zmiany wartości pola TJsonValueV2.SetJsonType w stałym jtConst JsonType"));
  FJsonType = type;
}

// The static keeps ownership, so callers must not delete the pointer. Its initialisation runs
// once, even with several threads calling.
TJsonValueV2* JsonConstValue() {
  static const std::unique_ptr<TJsonValueV2> value = [] {
    std::unique_ptr<TJsonValueV2> made(PNew<TJsonValueV2>());
    made->SetJsonType(jtConst);
    return made;
  }();
  return value.get();
}
