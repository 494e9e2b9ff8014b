#include "foundation/JsonParser.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <typeinfo>

#include "foundation/Json.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"

namespace {

const QString& ItemKey() {
  static const QString key = QStringLiteral("newrow");
  return key;
}

// Member keys repeat across every answer of a session: the parser keeps one lasting copy of
// each and hands out strings that refer to it without reference counting, so that the million
// members of a large answer share their keys at no cost. Bounded; never freed.
class TKeyPool {
public:
  static QString Intern(const QString& key) {
    static TKeyPool* const pool = new TKeyPool();
    std::lock_guard<std::mutex> guard(pool->FLock);
    auto found = pool->FKeys.constFind(key);
    if (found != pool->FKeys.constEnd()) return found.value();
    if (pool->FKeys.size() >= kLimit) return key;
    auto stored = pool->FKeys.insert(key, QString());
    stored.value() = QString::fromRawData(stored.key().constData(), stored.key().size());
    return stored.value();
  }

private:
  static constexpr qsizetype kLimit = 8192;
  std::mutex FLock;
  QHash<QString, QString> FKeys;
};

bool OnMainThread() {
  QCoreApplication* application = QCoreApplication::instance();
  return application && QThread::currentThread() == application->thread();
}

// Text access of one parse, for UTF-16 text (char16_t) or UTF-8 bytes (char). Every character
// the token rules look at is ASCII, and UTF-8 never uses ASCII bytes inside a longer sequence,
// so positions found in the bytes are those the rules would find in the characters.
template <class Ch>
struct TText;

template <>
struct TText<char16_t> {
  static qsizetype Find(const char16_t* s, qsizetype from, qsizetype to, char16_t c) {
    const qsizetype near = qMin(to, from + 32);
    for (qsizetype i = from; i < near; ++i)
      if (s[i] == c) return i;
    if (near == to) return -1;
    qsizetype at = QStringView(s + near, to - near).indexOf(QChar(c));
    return at < 0 ? -1 : near + at;
  }
  static QString Make(const char16_t* s, qsizetype length) {
    return QString(reinterpret_cast<const QChar*>(s), length);
  }
  static bool IsPlainKey(const char16_t* s, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i)
      if ((s[i] >= u'A' && s[i] <= u'Z') || s[i] >= 0x80) return false;
    return true;
  }
  static QString Whole(const char16_t* s, qsizetype length) { return Make(s, length); }
};

template <>
struct TText<char> {
  static qsizetype Find(const char* s, qsizetype from, qsizetype to, char c) {
    // Keys and most values are short: a plain loop beats the call for the first bytes.
    const qsizetype near = qMin(to, from + 32);
    for (qsizetype i = from; i < near; ++i)
      if (s[i] == c) return i;
    if (near == to) return -1;
    const void* at = std::memchr(s + near, c, size_t(to - near));
    return at ? static_cast<const char*>(at) - s : -1;
  }
  static QString Make(const char* s, qsizetype length) { return QString::fromUtf8(s, length); }
  static bool IsPlainKey(const char* s, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
      unsigned char c = static_cast<unsigned char>(s[i]);
      if ((c >= 'A' && c <= 'Z') || c >= 0x80) return false;
    }
    return true;
  }
  static QString Whole(const char* s, qsizetype length) { return QString::fromUtf8(s, length); }
};

int HexValue(QChar c) {
  char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

template <class Ch>
class TJsonParser::TRun {
public:
  TRun(const Ch* text, qsizetype length) : s(text), n(length) {}

  bool Run(TJsonValue* target) {
    if (n == 0 || !target) return false;
    while (pos < n && Code(pos) <= 32) ++pos;
    qsizetype brace = TText<Ch>::Find(s, pos, n, Ch('{'));
    if (brace < 0) return false;
    pos = brace + 1;
    if (pos >= n) return false;
    depth = 1;
    return ReadMembers(target);
  }

private:
  unsigned Code(qsizetype at) const { return static_cast<std::make_unsigned_t<Ch>>(s[at]); }
  bool At(qsizetype at, char c) const { return at < n && s[at] == Ch(c); }

  // Members of an object; the position is just after its "{". True at the closing brace.
  bool ReadMembers(TJsonValue* node) {
    while (pos < n) {
      if (s[pos] == Ch('}')) {
        ++pos;
        return true;
      }
      qsizetype open = TText<Ch>::Find(s, pos, n, Ch('"'));
      if (open < 0 || open + 1 >= n) return false;
      qsizetype close = TText<Ch>::Find(s, open + 1, n, Ch('"'));
      if (close < 0) return false;
      const QString& key = MakeKey(open + 1, close);
      pos = close + 1;
      SkipOneCharacter();

      TJsonValue* child = node->NewChild(key);
      if (!child) {
        RefuseKey(key);
        return false;
      }
      if (!child->GetDontAddToParent() && !node->AddChild(child)) {
        // A repeated key: the child is read (its maker is told as usual) but not listed.
        node->FindObject()->KeepUnlisted(child);
      }
      if (!ReadValue(child->GetParseTarget())) return false;
    }
    return false;
  }

  bool ReadValue(TJsonValue* target) {
    if (pendingLowSurrogate) {
      ReadLiteral(target);
    } else if (At(pos, '{')) {
      if (++depth > TJsonParser::MaxDepth) return false;
      ++pos;
      // Rows of a table have the members of the row before them: room for as many.
      if (sizeHint[depth] > 0 && !target->FMembers) target->GetObject()->Reserve(sizeHint[depth]);
      if (!ReadMembers(target)) return false;
      sizeHint[depth] = target->FMembers ? target->FMembers->Count() : 0;
      --depth;
    } else if (At(pos, '[')) {
      if (++depth > TJsonParser::MaxDepth) return false;
      ++pos;
      if (!ReadItems(target)) return false;
      --depth;
    } else if (At(pos, '"')) {
      if (!ReadString(target)) return false;
    } else {
      ReadLiteral(target);
    }
    if (At(pos, ',')) ++pos;
    return true;
  }

  // Items of an array; the position is just after its "[".
  bool ReadItems(TJsonValue* target) {
    while (pos < n && s[pos] != Ch(']')) {
      TJsonValue* item = target->CreateChild(ItemKey());
      if (!item) return false;
      target->AddItem(item);
      const qsizetype before = pos;
      if (!ReadValue(item->GetParseTarget())) return false;
      // A value that took nothing (an array closed by "}") would be read forever.
      if (pos == before) return false;
    }
    if (pos >= n) return false;
    ++pos;
    return true;
  }

  bool ReadString(TJsonValue* target) {
    const qsizetype start = pos + 1;
    qsizetype from = start;
    bool escaped = false;
    qsizetype close = -1;
    for (;;) {
      if (from >= n) return false;
      close = TText<Ch>::Find(s, from, n, Ch('"'));
      if (close < 0) return false;
      qsizetype backslash = TText<Ch>::Find(s, from, close, Ch('\\'));
      if (backslash < 0) break;
      // The escaped character is passed over, an escaped quote or backslash included.
      escaped = true;
      from = backslash + 2;
    }
    QString raw = TText<Ch>::Make(s + start, close - start);
    if (escaped) raw = TJsonParser::Unescape(raw);
    Assign(target, jkString, std::move(raw));
    pos = close + 1;
    return true;
  }

  void ReadLiteral(TJsonValue* target) {
    qsizetype end = pos;
    while (end < n && s[end] != Ch(',') && s[end] != Ch(']') && s[end] != Ch('}')) ++end;
    QString text = TText<Ch>::Make(s + pos, end - pos);
    if (pendingLowSurrogate) {
      text.prepend(QChar(pendingLowSurrogate));
      pendingLowSurrogate = 0;
    }
    Assign(target, jkLiteral, std::move(text));
    pos = end;
  }

  // SetKind and SetText. A plain node takes the text without a copy: the same comparison and
  // the same notification as its SetText, which nobody overrides there.
  static void Assign(TJsonValue* target, quint8 kind, QString&& text) {
    target->FKind = kind;
    if (typeid(*target) != typeid(TJsonValue)) {
      target->SetText(text);
      return;
    }
    if (target->FText == text) return;
    target->FText = std::move(text);
    if (target->FParent) target->FParent->ChildChanged(target);
  }

  // The colon after a key, assumed and not checked: one character of the text.
  void SkipOneCharacter() {
    if (pos >= n) return;
    if constexpr (std::is_same_v<Ch, char>) {
      unsigned lead = Code(pos);
      qsizetype length = lead < 0xC0 ? 1 : (lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4));
      qsizetype next = pos + 1;
      while (next < n && next < pos + length && (Code(next) & 0xC0) == 0x80) ++next;
      if (next - pos == 4) {
        // Outside the basic plane a character is two UTF-16 units, and only the first is
        // skipped: the value starts with the second.
        char32_t code = ((lead & 0x07) << 18) | ((Code(pos + 1) & 0x3F) << 12) |
                        ((Code(pos + 2) & 0x3F) << 6) | (Code(pos + 3) & 0x3F);
        pendingLowSurrogate = QChar::lowSurrogate(code);
      }
      pos = next;
    } else {
      ++pos;
    }
  }

  // Keys repeat in every row of an answer: equal keys share one string. The result lives until
  // the next call.
  const QString& MakeKey(qsizetype from, qsizetype to) {
    const qsizetype length = to - from;
    const Ch* key = s + from;
    // Row ids are keys too, but each comes once: not worth remembering.
    const bool remember = length > 0 && length <= 64 && !(key[0] >= Ch('0') && key[0] <= Ch('9'));
    quint32 hash = 2166136261u;
    TCachedKey* slot = nullptr;
    if (remember) {
      for (qsizetype i = 0; i < length; ++i) hash = (hash ^ Code(from + i)) * 16777619u;
      slot = &cache[hash % kCacheSize];
      if (slot->length == length && slot->text &&
          std::memcmp(slot->text, key, size_t(length) * sizeof(Ch)) == 0)
        return slot->key;
    }
    QString& made = slot ? slot->key : scratchKey;
    made = TText<Ch>::Make(key, length);
    if (!TText<Ch>::IsPlainKey(key, length)) made = made.toLower();
    if (slot) {
      made = TKeyPool::Intern(made);
      slot->text = key;
      slot->length = length;
    }
    return made;
  }

  void RefuseKey(const QString& key) {
    // Modal windows belong to the main thread; elsewhere the parse just ends.
    if (!OnMainThread()) return;
    ShowServerError(QStringLiteral("Wystąpił błąd podczas pobierania danych."),
                    QStringLiteral("Nie udało się stworzyć obiektu dla: ") + key +
                        QStringLiteral(". Odpowiedź serwera ") + TText<Ch>::Whole(s, n),
                    QString());
  }

  struct TCachedKey {
    const Ch* text = nullptr;
    qsizetype length = 0;
    QString key;
  };
  static constexpr quint32 kCacheSize = 128;

  const Ch* s;
  const qsizetype n;
  qsizetype pos = 0;
  int depth = 0;
  char16_t pendingLowSurrogate = 0;
  TCachedKey cache[kCacheSize];
  QString scratchKey;
  // Per depth, the member count of the last object read there.
  int sizeHint[TJsonParser::MaxDepth + 2] = {};
};

template <class Ch>
bool TJsonParser::RunGuarded(const Ch* text, qsizetype length, TJsonValue* target) {
  try {
    TRun<Ch> run(text, length);
    return run.Run(target);
  } catch (...) {
    // Whatever a typed node raised while being filled ends the parse; what was read stays.
    return false;
  }
}

bool TJsonParser::Parse(const QString& text, TJsonValue* target) {
  return RunGuarded(reinterpret_cast<const char16_t*>(text.constData()), text.size(), target);
}

bool TJsonParser::ParseUtf8(QByteArrayView text, TJsonValue* target) {
  return RunGuarded(text.data(), text.size(), target);
}

QString TJsonParser::Unescape(const QString& raw) {
  qsizetype first = raw.indexOf(u'\\');
  if (first < 0) return raw;
  QString result;
  result.reserve(raw.size());
  result.append(QStringView(raw).left(first));
  const qsizetype n = raw.size();
  for (qsizetype i = first; i < n; ++i) {
    QChar c = raw.at(i);
    if (c != u'\\') {
      result += c;
      continue;
    }
    if (++i >= n) break;  // a lone backslash at the end goes like an unknown escape
    switch (raw.at(i).unicode()) {
      case u'"': result += u'"'; break;
      case u'\'': result += u'\''; break;
      case u'/': result += u'/'; break;
      case u'\\': result += u'\\'; break;
      case u'b': result += QChar(8); break;
      case u'f': result += QChar(12); break;
      case u'n': result += u"\r\n"; break;
      case u'r': result += u'\r'; break;
      case u't': result += u'\t'; break;
      case u'u': {
        int code = 0;
        for (int k = 1; k <= 4; ++k) {
          int digit = i + k < n ? HexValue(raw.at(i + k)) : -1;
          if (digit < 0)
            throw EConvertError(QStringLiteral("'%1' nie jest poprawną wartością szesnastkową")
                                    .arg(raw.mid(i + 1, 4)));
          code = code * 16 + digit;
        }
        result += QChar(char16_t(code));
        i += 4;
        break;
      }
      default:
        break;  // an unknown escape disappears with its backslash
    }
  }
  return result;
}
