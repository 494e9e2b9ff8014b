#pragma once
// Reads JSON text into an existing typed TJsonValue tree. It is not a general JSON parser: it
// reads the compact text that the server and the program write, asks the target node for each
// child (CreateChild) so that typed nodes receive their data while the text is read, and never
// raises to its caller: a failure ends the parse and leaves what was read in the target.
//
// Token rules, kept exactly as the server's text relies on them:
//  - the parse starts at the first "{" of the text (a top-level array is not read as one);
//  - keys are taken raw up to the next double quote and lower-cased; exactly one character
//    after a key is skipped (the colon, not checked);
//  - a value is an object, an array, a string (escapes decoded by Unescape, "\n" becoming CR LF)
//    or else a literal: the raw characters up to the next ",", "]" or "}", blanks included;
//  - one "," directly after a value is stepped over.
// A key that the target refuses shows the server-error dialog (on the main thread only) and
// ends the parse. Nesting deeper than MaxDepth ends it like any other malformed text. A member
// under a key the target already holds is read (its maker is told as usual) but not listed; it
// is freed with the target's members. A member or array item that its maker keeps itself
// (don't-add-to-parent) is read but never listed. The target is not cleared first.
//
// Reading UTF-8, an object whose node allows it (CanDeferMembers) and whose members are strings,
// literals or compact arrays and objects, none keyed "_...", is checked and kept as its text; the
// node reads it when its members are first asked for. The check finds everything that would end
// the parse there, so a kept object never fails later for a reason the parse would have seen.

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include "platform/PObject.h"

class TJsonObject;
class TJsonValue;

class TJsonParser : public TPObject {
public:
  static constexpr int MaxDepth = 512;

  // Reads the first JSON object of the text into the target. True when that object was read
  // to its closing brace; false when the text held none or the parse ended early.
  static bool Parse(const QString& text, TJsonValue* target);
  // The same for UTF-8 text as it comes from the server (no conversion of the whole text).
  static bool ParseUtf8(QByteArrayView text, TJsonValue* target);
  // Decodes the escapes of a string's raw content. EConvertError for a bad \u sequence.
  static QString Unescape(const QString& raw);
  // The members a node keeps as text, read into another node as they would be read into it;
  // they stay kept in the node. False when it keeps none.
  static bool ReadKeptMembersInto(const TJsonValue* node, TJsonValue* target);
  // The members the node lists (nullptr when not an object), without reading those it keeps as
  // text; members due beside no kept text are made first.
  static const TJsonObject* ListedMembers(const TJsonValue* node);

  // A member of a node's kept text as its bytes: the key as written (the parse lower-cases it)
  // and the value's token (a string with its quotes and escapes, a literal, or a whole array or
  // object).
  struct TKeptMember {
    QByteArrayView key;
    QByteArrayView value;
  };
  // Steps through the members a node keeps as text without reading them, in their order (none
  // when it keeps none). Kept text is compact and checked (see the parse's rules above), so the
  // steps need no checks of their own.
  class TKeptMembers {
  public:
    explicit TKeptMembers(const TJsonValue* node);
    bool Next(TKeptMember& member);
    // The whole kept text, to the object's closing brace.
    QByteArrayView Text() const { return FText; }

  private:
    QByteArrayView FText;
    qsizetype FPos = 0;
  };
  // The text a kept member's value token reads as (escapes decoded), written into `text`, whose
  // room serves again from one call to the next.
  static void ReadKeptText(QByteArrayView value, QString& text);
  // A kept value token's bytes inside its quotes; a token of no quotes as it stands.
  static QByteArrayView KeptTokenBytes(QByteArrayView token) {
    return !token.isEmpty() && token.front() == '"' ? token.sliced(1, token.size() - 2) : token;
  }
  // A kept member's value token read into a node as the parse reads it.
  static void ReadKeptValue(QByteArrayView value, TJsonValue* target);
  // Whether the node keeps members as text and no key is among them twice, lower-cased as the
  // parse lower-cases keys: a member's first occurrence there is then its last.
  static bool KeptKeysOnce(const TJsonValue* node);
  // Whether a kept member's value token is an array or an object: its node is made by reading
  // it (ReadKeptValue), never from its text alone.
  static bool IsNestedValue(QByteArrayView value);
  // The layout of the keys a node keeps as text: nodes of the same layout keep the same keys,
  // byte for byte, in the same order (so that a member's place there is the same in each); 0
  // for none told (a node that keeps no text, or very many keys). Layouts are not reused in
  // the process.
  static quint64 KeptLayout(const TJsonValue* node);
  // Asks the memory ahead for what reading a node's kept text touches, a step of the chain at a
  // time, as the step before it has brought in: 1 the record of the text, 2 the text's first
  // bytes and the members listed beside it. Nothing for a node that keeps no text.
  static void PrefetchKept(const TJsonValue* node, int step);
  // The value token of the member at that place of a node's kept text, stepping over the
  // values before it alone, where the node's layout is one whose keys' sizes are `keySizes`
  // (of the places up to that one); false when the node keeps no text.
  static bool KeptValueAt(const TJsonValue* node, const qsizetype* keySizes, int place,
                          QByteArrayView& value);

private:
  friend class TJsonValue;
  static const TJsonObject* ListedMembers(const TJsonValue* node, bool makeDue);
  // The members a node keeps as text (empty when it keeps none).
  static QByteArrayView KeptText(const TJsonValue* node);
  // The members a node kept as text (TJsonValue::ReadDeferredMembers), read into it. Never
  // raises and shows nothing: a failure ends the read.
  static void ReadDeferred(QByteArrayView text, int count, TJsonValue* target);

  // One parse over UTF-16 (char16_t) or UTF-8 (char) text.
  template <class Ch>
  class TRun;
  template <class Ch>
  static bool RunGuarded(const Ch* text, qsizetype length, TJsonValue* target);
};
