#include "foundation/Json.h"

#include <QtCore/QHashFunctions>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "foundation/libDate.h"
#include "foundation/libNumber.h"
#include "foundation/libString.h"
#include "platform/PException.h"

namespace {

quint32 HashOfKey(QStringView key) {
  static const size_t seed = qGlobalQHashSeed();
  size_t hash = qHash(key, seed);
  return quint32(hash ^ (quint64(hash) >> 32));
}

inline quint8 TagOf(quint32 hash) { return quint8(0x80 | (hash >> 25)); }

// Probes compare tag bytes first, so the table may be seven eighths full.
inline bool Fits(quint64 count, quint64 capacity) { return count * 8 <= capacity * 7; }

// Room for `extra` more characters at the end of out, all of which the caller fills.
inline QChar* Extend(QString& out, qsizetype extra) {
  const qsizetype size = out.size();
  out.resize(size + extra);
  return out.data() + size;
}

inline QChar* Put(QChar* at, QStringView text) {
  if (!text.isEmpty()) std::memcpy(static_cast<void*>(at), text.data(), size_t(text.size()) * sizeof(QChar));
  return at + text.size();
}

inline bool NeedsEscape(QStringView text) {
  for (QChar c : text) {
    char16_t u = c.unicode();
    if (u < 0x20 || u == u'"' || u == u'/' || u == u'\\') return true;
  }
  return false;
}

// A node of exactly this class: its writing rules are the base ones and need no virtual call.
inline bool IsPlainNode(const TJsonValue* node) { return typeid(*node) == typeid(TJsonValue); }

}  // namespace

// ===== TJsonObject ================================================================================

TJsonObject::~TJsonObject() { Clear(); }

void TJsonObject::FreeChild(TJsonValue* child) {
  if (FOwnsObjects) delete child;
}

bool TJsonObject::Add(TJsonValue* child) {
  quint32 hash = HashOfKey(child->FKey);
  if (FCapacity) {
    quint32 mask = FCapacity - 1;
    quint8 tag = TagOf(hash);
    for (quint32 i = hash & mask; FTags[i]; i = (i + 1) & mask)
      if (FTags[i] == tag && FSlots[i]->FKey == child->FKey) return false;
  }
  if (!Fits(quint64(FList.size()) + 1, FCapacity)) Grow(FCapacity ? FCapacity * 2 : 8);
  child->FKeyHash = hash;
  Insert(child, hash);
  FList.append(child);
  return true;
}

void TJsonObject::Insert(TJsonValue* child, quint32 hash) {
  quint32 mask = FCapacity - 1;
  quint32 i = hash & mask;
  while (FTags[i]) i = (i + 1) & mask;
  FTags[i] = TagOf(hash);
  FSlots[i] = child;
}

void TJsonObject::Reserve(int count) {
  if (count <= 0) return;
  if (FList.capacity() < count) FList.reserve(count);
  quint32 capacity = FCapacity ? FCapacity : 8;
  while (!Fits(quint64(count), capacity)) capacity *= 2;
  if (capacity > FCapacity) Grow(capacity);
}

void TJsonObject::Grow(quint32 capacity) {
  quint32 oldCapacity = FCapacity;
  TJsonValue** oldSlots = FSlots;
  quint8* oldTags = FTags;
  FCapacity = capacity;
  // One block: the member pointers, then the tags.
  void* block = std::calloc(FCapacity, sizeof(TJsonValue*) + 1);
  if (!block) throw std::bad_alloc();
  FSlots = static_cast<TJsonValue**>(block);
  FTags = reinterpret_cast<quint8*>(FSlots + FCapacity);
  for (quint32 i = 0; i < oldCapacity; ++i)
    if (oldTags[i]) Insert(oldSlots[i], oldSlots[i]->FKeyHash);
  std::free(oldSlots);
}

void TJsonObject::ReleaseTable() {
  std::free(FSlots);
  FSlots = nullptr;
  FTags = nullptr;
  FCapacity = 0;
}

qsizetype TJsonObject::SlotOf(const TJsonValue* child) const {
  if (!FCapacity) return -1;
  quint32 mask = FCapacity - 1;
  for (quint32 i = child->FKeyHash & mask; FTags[i]; i = (i + 1) & mask)
    if (FSlots[i] == child) return i;
  return -1;
}

// Backward-shift deletion keeps every probe chain unbroken without tombstones.
void TJsonObject::Erase(qsizetype slot) {
  quint32 mask = FCapacity - 1;
  quint32 hole = quint32(slot);
  for (quint32 next = (hole + 1) & mask; FTags[next]; next = (next + 1) & mask) {
    quint32 home = FSlots[next]->FKeyHash & mask;
    // The entry at `next` may fill the hole unless its home lies cyclically in (hole, next].
    bool staysPut = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
    if (staysPut) continue;
    FSlots[hole] = FSlots[next];
    FTags[hole] = FTags[next];
    hole = next;
  }
  FTags[hole] = 0;
  FSlots[hole] = nullptr;
}

void TJsonObject::Clear() {
  QList<TJsonValue*> members;
  members.swap(FList);
  ReleaseTable();
  QList<TJsonValue*>* unlisted = FUnlisted;
  FUnlisted = nullptr;
  for (TJsonValue* member : members) FreeChild(member);
  if (unlisted) {
    for (TJsonValue* member : *unlisted) FreeChild(member);
    delete unlisted;
  }
}

void TJsonObject::KeepUnlisted(TJsonValue* child) {
  if (!FUnlisted) FUnlisted = new QList<TJsonValue*>();
  FUnlisted->append(child);
}

TJsonValue* TJsonObject::GetItem(int index) const {
  return index >= 0 && index < FList.size() ? FList.at(index) : nullptr;
}

int TJsonObject::IndexOf(const TJsonValue* child) const {
  return static_cast<int>(FList.indexOf(const_cast<TJsonValue*>(child)));
}

void TJsonObject::Move(int from, int to) {
  if (from < 0 || to < 0 || from >= FList.size() || to >= FList.size()) return;
  FList.move(from, to);
}

void TJsonObject::Remove(TJsonValue* child) {
  qsizetype index = FList.indexOf(child);
  if (index < 0) return;
  FList.remove(index);
  qsizetype slot = SlotOf(child);
  if (slot >= 0) Erase(slot);
  FreeChild(child);
}

TJsonValue* TJsonObject::Find(const QString& key) const { return FindExact(JsonLowerKey(key)); }

TJsonValue* TJsonObject::FindExact(QStringView key) const {
  if (!FCapacity) return nullptr;
  quint32 hash = HashOfKey(key);
  quint32 mask = FCapacity - 1;
  quint8 tag = TagOf(hash);
  for (quint32 i = hash & mask; FTags[i]; i = (i + 1) & mask)
    if (FTags[i] == tag && FSlots[i]->FKey == key) return FSlots[i];
  return nullptr;
}

QString TJsonObject::GetString(const QString& key) const { return ::GetString(Find(key)); }

QStringList TJsonObject::GetKeys() const {
  QStringList keys;
  keys.reserve(FList.size());
  for (const TJsonValue* member : FList) keys.append(member->FKey);
  return keys;
}

bool TJsonObject::IsEmpty() const {
  for (const TJsonValue* member : FList)
    if (!member->IsEmpty()) return false;
  return true;
}

QString TJsonObject::GetJson() const {
  QString out;
  AppendJson(out);
  return out;
}

void TJsonObject::AppendJson(QString& out) const {
  const qsizetype start = out.size();
  out += u'{';
  bool any = false;
  for (const TJsonValue* member : FList) {
    const qsizetype mark = out.size();
    if (any) out += u',';
    // A member that is not empty but writes nothing must not leave a lone comma behind.
    if (member->AppendPairJson(out))
      any = true;
    else
      out.truncate(mark);
  }
  if (any)
    out += u'}';
  else
    out.truncate(start);
}

// ===== TJsonArray =================================================================================

TJsonArray::~TJsonArray() { Clear(); }

void TJsonArray::FreeChild(TJsonValue* child) {
  if (FOwnsObjects) delete child;
}

int TJsonArray::Add(TJsonValue* child) {
  FList.append(child);
  return static_cast<int>(FList.size()) - 1;
}

void TJsonArray::Clear() {
  QList<TJsonValue*> items;
  items.swap(FList);
  for (TJsonValue* item : items) FreeChild(item);
}

TJsonValue* TJsonArray::GetItem(int index) const {
  return index >= 0 && index < FList.size() ? FList.at(index) : nullptr;
}

int TJsonArray::IndexOf(const TJsonValue* child) const {
  return static_cast<int>(FList.indexOf(const_cast<TJsonValue*>(child)));
}

void TJsonArray::Move(int from, int to) {
  if (from < 0 || to < 0 || from >= FList.size() || to >= FList.size()) return;
  FList.move(from, to);
}

void TJsonArray::Remove(TJsonValue* child) {
  qsizetype index = FList.indexOf(child);
  if (index < 0) return;
  FList.remove(index);
  FreeChild(child);
}

bool TJsonArray::IsEmpty() const {
  for (const TJsonValue* item : FList)
    if (!item->IsEmpty()) return false;
  return true;
}

bool TJsonArray::ContainsText(const QString& text) const {
  for (const TJsonValue* item : FList)
    if (item->FText == text) return true;
  return false;
}

QString TJsonArray::GetJson() const {
  QString out;
  AppendJson(out);
  return out;
}

// Items are not tested for emptiness: only an item whose own JSON is empty is skipped.
void TJsonArray::AppendJson(QString& out) const {
  const qsizetype start = out.size();
  out += u'[';
  bool any = false;
  for (const TJsonValue* item : FList) {
    const qsizetype mark = out.size();
    if (any) out += u',';
    const qsizetype valueStart = out.size();
    item->AppendJson(out);
    if (out.size() == valueStart)
      out.truncate(mark);
    else
      any = true;
  }
  if (any)
    out += u']';
  else
    out.truncate(start);
}

// ===== TJsonValue =================================================================================

TJsonValue::~TJsonValue() {
  if (FItems && !FItems->OwnsObjects()) DetachChildren(FItems->FList);
  if (FMembers && !FMembers->OwnsObjects()) DetachChildren(FMembers->FList);
  delete FItems;
  delete FMembers;
}

// Children that a container does not own stay alive: their back reference to this node must
// not outlive it.
void TJsonValue::DetachChildren(const QList<TJsonValue*>& children) {
  for (TJsonValue* child : children)
    if (child->FParent == this) child->FParent = nullptr;
}

void TJsonValue::SetText(const QString& text) {
  if (FText == text) return;
  FText = text;
  Changed();
  if (FParent) FParent->ChildChanged(this);
}

void TJsonValue::Changed() {}

TJsonValue* TJsonValue::CreateChild(const QString& key) { return PNew<TJsonValue>(); }

void TJsonValue::ChildChanged(TJsonValue* child) {}

QString TJsonValue::GetString() const { return FText; }

qint64 TJsonValue::GetInt64() const {
  qint64 value = 0;
  return TryTextToInt64(FText, value) ? value : 0;
}

QString TJsonValue::GetJson() const {
  QString out;
  AppendOwnJson(out);
  return out;
}

QString TJsonValue::GetExtraJson() const { return QString(); }

double TJsonValue::GetDateTime() const {
  if (FText.isEmpty()) return 0;
  try {
    return JsonTextToDate(StripSingleQuotes(FText));
  } catch (const EConvertError&) {
    return 0;
  }
}

void TJsonValue::SetDateTime(double value) {
  FKind = jkString;
  SetText(DateToJsonText(value));
}

bool TJsonValue::IsEmpty() const {
  switch (FKind) {
    case jkNone: return true;
    case jkString: return FText.isEmpty();
    case jkLiteral: return FText.isEmpty() || FText == u"0" || FText == u"false";
    case jkObject: return !FMembers || FMembers->IsEmpty();
    case jkArray: return !FItems || FItems->IsEmpty();
    default: return true;
  }
}

bool TJsonValue::IsNullOrEmpty() const { return IsEmpty(); }

TJsonValue* TJsonValue::GetParseTarget() { return this; }

void TJsonValue::AssignValueTo(TJsonValue* target) const {
  target->SetString(GetString());
  if (FKind == jkLiteral) target->SetKind(jkLiteral);
}

TJsonValue* TJsonValue::CreateLike() const { return PNew<TJsonValue>(); }

bool TJsonValue::IsFieldValue() const { return false; }

TJsonValue* TJsonValue::GetFieldExtension() const { return nullptr; }

bool TJsonValue::AddChild(TJsonValue* child) {
  if (!child) return false;
  FKind = jkObject;
  child->FParent = this;
  bool added = GetObject()->Add(child);
  if (child->FKind == jkObject || child->FKind == jkArray) ChildChanged(child);
  return added;
}

int TJsonValue::AddItem(TJsonValue* child) {
  FKind = jkArray;
  child->FParent = this;
  return GetArray()->Add(child);
}

TJsonValue* TJsonValue::NewChild(const QString& key) {
  TJsonValue* child = CreateChild(key);
  if (child) child->FKey = key;
  return child;
}

TJsonValue* TJsonValue::GetOrAddChild(const QString& key) {
  TJsonValue* child = FindChild(key);
  if (child) return child;
  child = NewChild(key);
  if (child && !AddChild(child)) FMembers->KeepUnlisted(child);
  return child;
}

void TJsonValue::SetChildString(const QString& key, const QString& text) {
  if (TJsonValue* child = GetOrAddChild(key)) child->SetString(text);
}

TJsonValue* TJsonValue::FindChild(const QString& key) const {
  if (FKind != jkObject || !FMembers) return nullptr;
  return FMembers->FindExact(JsonLowerKey(key));
}

QString TJsonValue::GetChildString(const QString& key) const { return ::GetString(FindChild(key)); }

qint64 TJsonValue::GetChildInteger(const QString& key) const { return ::GetInteger(FindChild(key)); }

bool TJsonValue::GetChildBoolean(const QString& key) const { return ::GetBoolean(FindChild(key)); }

int TJsonValue::Count() const {
  if (FKind == jkObject) return FMembers ? FMembers->Count() : 0;
  if (FKind == jkArray) return FItems ? FItems->Count() : 0;
  return 0;
}

TJsonValue* TJsonValue::GetItem(int index) const {
  if (FKind == jkObject) return FMembers ? FMembers->GetItem(index) : nullptr;
  if (FKind == jkArray) return FItems ? FItems->GetItem(index) : nullptr;
  return nullptr;
}

int TJsonValue::IndexOf(const TJsonValue* child) const {
  if (FKind == jkObject) return FMembers ? FMembers->IndexOf(child) : -1;
  if (FKind == jkArray) return FItems ? FItems->IndexOf(child) : -1;
  return -1;
}

void TJsonValue::Remove(TJsonValue* child) {
  if (!child) return;
  if (FKind == jkObject && FMembers) {
    if (!FMembers->OwnsObjects() && FMembers->IndexOf(child) >= 0) DetachChildren({child});
    FMembers->Remove(child);
  } else if (FKind == jkArray && FItems) {
    if (!FItems->OwnsObjects() && FItems->IndexOf(child) >= 0) DetachChildren({child});
    FItems->Remove(child);
  }
}

void TJsonValue::MoveItem(int from, int to) {
  if (FKind == jkObject && FMembers) FMembers->Move(from, to);
  if (FKind == jkArray && FItems) FItems->Move(from, to);
}

void TJsonValue::Clear() {
  if (FKind == jkObject && FMembers) {
    if (!FMembers->OwnsObjects()) DetachChildren(FMembers->FList);
    FMembers->Clear();
  } else if (FKind == jkArray && FItems) {
    if (!FItems->OwnsObjects()) DetachChildren(FItems->FList);
    FItems->Clear();
  }
}

TJsonArray* TJsonValue::GetArray() {
  if (!FItems) FItems = PNew<TJsonArray>();
  FItems->SetOwnsObjects(!FNotOwner);
  return FItems;
}

TJsonObject* TJsonValue::GetObject() {
  if (!FMembers) FMembers = PNew<TJsonObject>();
  FMembers->SetOwnsObjects(!FNotOwner);
  return FMembers;
}

void TJsonValue::SetNotOwner(bool flag) {
  FNotOwner = flag;
  if (FItems) FItems->SetOwnsObjects(!flag);
  if (FMembers) FMembers->SetOwnsObjects(!flag);
}

void TJsonValue::SetString(const QString& text) {
  FKind = jkString;
  SetText(text);
}

void TJsonValue::SetInt64(qint64 value) {
  FKind = jkLiteral;
  SetText(QString::number(value));
}

void TJsonValue::SetNumber(double value) {
  FKind = jkLiteral;
  SetText(FormatNumber(value));
}

void TJsonValue::SetBoolean(bool value) {
  FKind = jkLiteral;
  SetText(value ? QStringLiteral("1") : QString());
}

bool TJsonValue::GetBoolean() const { return FText == u"1" || FText == u"true"; }

qint64 TJsonValue::GetInteger() const {
  qsizetype point = FText.indexOf(u'.');
  qint64 value = 0;
  return TryTextToInt64(point < 0 ? QStringView(FText) : QStringView(FText).left(point), value) ? value : 0;
}

double TJsonValue::GetNumber() const { return TextToNumber(FText); }

bool TJsonValue::IsPlain() const { return IsPlainNode(this); }

void TJsonValue::AppendOwnJson(QString& out) const {
  switch (FKind) {
    case jkString:
      if (!NeedsEscape(FText)) {
        QChar* at = Extend(out, FText.size() + 2);
        *at++ = u'"';
        at = Put(at, FText);
        *at = u'"';
        break;
      }
      out += u'"';
      AppendEscapedJson(out, FText);
      out += u'"';
      break;
    case jkNone:
    case jkLiteral:
      out += FText;
      break;
    case jkObject:
      if (FMembers) FMembers->AppendJson(out);
      break;
    case jkArray:
      if (FItems) FItems->AppendJson(out);
      break;
    default:
      break;
  }
}

void TJsonValue::AppendJson(QString& out) const {
  if (IsPlain())
    AppendOwnJson(out);
  else
    out += GetJson();
}

bool TJsonValue::AppendPairJson(QString& out) const {
  if (IsNullOrEmpty()) return false;
  const qsizetype start = out.size();
  if (IsPlain()) {
    // Keys are written as they are: the parser reads keys without escapes.
    const bool quoted = FKind == jkString;
    if ((quoted && !NeedsEscape(FText)) || FKind == jkLiteral) {
      // The common scalar pair in one step.
      QChar* at = Extend(out, FKey.size() + FText.size() + (quoted ? 5 : 3));
      *at++ = u'"';
      at = Put(at, FKey);
      *at++ = u'"';
      *at++ = u':';
      if (quoted) *at++ = u'"';
      at = Put(at, FText);
      if (quoted) *at = u'"';
      return true;
    }
    out += u'"';
    out += FKey;
    out += u"\":";
    const qsizetype valueStart = out.size();
    AppendOwnJson(out);
    if (out.size() > valueStart) return true;
    out.truncate(start);
    return false;
  }
  bool wrote = false;
  QString json = GetJson();
  if (!json.isEmpty()) {
    out += u'"';
    out += FKey;
    out += u"\":";
    out += json;
    wrote = true;
  }
  QString extra = GetExtraJson();
  if (!extra.isEmpty()) {
    if (wrote) out += u',';
    out += extra;
    wrote = true;
  }
  return wrote;
}

QString TJsonValue::GetPairJson() const {
  QString out;
  AppendPairJson(out);
  return out;
}

void TJsonValue::CopyTo(TJsonValue* target) const {
  if (!target) return;
  static const QString itemKey = QStringLiteral("newrow");
  switch (FKind) {
    case jkString:
    case jkLiteral:
      AssignValueTo(target);
      break;
    case jkObject: {
      if (!FMembers) break;
      // A shared copy of the list: copying into this very node must not disturb the walk.
      const QList<TJsonValue*> members = FMembers->FList;
      for (const TJsonValue* member : members) {
        TJsonValue* copy = target->NewChild(member->FKey);
        if (!copy) continue;
        if (!target->AddChild(copy)) target->FMembers->KeepUnlisted(copy);
        member->CopyTo(copy);
        if (!member->IsFieldValue() || copy->IsFieldValue()) continue;
        const TJsonValue* extension = member->GetFieldExtension();
        if (!extension || extension->IsEmpty()) continue;
        TJsonValue* extensionCopy = target->NewChild(extension->FKey);
        if (!extensionCopy) continue;
        if (!target->AddChild(extensionCopy)) target->FMembers->KeepUnlisted(extensionCopy);
        extension->CopyTo(extensionCopy);
      }
      break;
    }
    case jkArray: {
      if (!FItems) break;
      const QList<TJsonValue*> items = FItems->FList;
      for (const TJsonValue* item : items) {
        TJsonValue* copy = target->NewChild(itemKey);
        if (!copy) continue;
        target->AddItem(copy);
        item->CopyTo(copy);
      }
      break;
    }
    default:
      break;
  }
}

TJsonValue* TJsonValue::Clone() const {
  TJsonValue* clone = PNew<TJsonValue>();
  clone->FKey = FKey;
  CopyTo(clone);
  return clone;
}

void TJsonValue::AppendCommaItem(QString& text, const QString& item) {
  if (item.isEmpty()) return;
  if (!text.isEmpty()) text += u',';
  text += item;
}

// ===== TJsonNoEmptyNumberZero =====================================================================

bool TJsonNoEmptyNumberZero::IsEmpty() const { return FText.isEmpty(); }

TJsonValue* TJsonNoEmptyNumberZero::CreateLike() const { return PNew<TJsonNoEmptyNumberZero>(); }

// ===== Accessors of a node that may be absent =====================================================

bool IsNullOrEmpty(const TJsonValue* node) { return !node || node->IsNullOrEmpty(); }
QString GetString(const TJsonValue* node) { return node ? node->GetString() : QString(); }
bool GetBoolean(const TJsonValue* node) { return node && node->GetBoolean(); }
qint64 GetInteger(const TJsonValue* node) { return node ? node->GetInteger() : 0; }
double GetNumber(const TJsonValue* node) { return node ? node->GetNumber() : 0; }
double GetDateTime(const TJsonValue* node) { return node ? node->GetDateTime() : 0; }
TJsonArray* GetArray(TJsonValue* node) { return node ? node->GetArray() : nullptr; }
TJsonObject* GetObject(TJsonValue* node) { return node ? node->GetObject() : nullptr; }

QString JsonLowerKey(const QString& key) {
  for (QChar c : key) {
    char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || u >= 0x80) return key.toLower();
  }
  return key;
}
