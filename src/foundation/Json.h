#pragma once
// The program's own JSON node. A node is at once a JSON value and a typed object: a descendant
// declares the children it expects by overriding CreateChild and reads its typed fields when a
// child's text changes, in ChildChanged. The parser fills an existing typed tree from text;
// GetJson writes a node back as compact JSON in which empty members are left out.
//
// Binding rule of every descendant:
//  1. The C++ constructor may set the kind, the key and, where the parent keeps the child in a
//     field of its own, the don't-add-to-parent flag (plain fields only; see PObject.h).
//  2. CreateChild(key) compares the lower-case key with the keys it knows and returns the typed
//     child (usually remembering it), the inherited plain node for keys it tolerates, or nullptr
//     for a key it refuses (the parser then shows the server-error dialog and stops).
//  3. ChildChanged(child) calls the inherited one, then tests child->KeyEquals(...) key by key and
//     copies GetString, GetInteger, GetBoolean or GetDateTime into typed fields.
//  4. SetText notifies the parent synchronously, so a typed field is current as soon as the
//     child's text is set; an object or array child is announced when it is added only if its
//     kind is already object or array, and then before its content is read.
//
// Keys that code looks up are lower case; FindChild lower-cases its argument, so a member stored
// under a key with capitals is never found by it. A member's key must not change while it is in
// an object. Nodes are made with PNew<T>() and belong to one thread at a time.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>
#include <typeinfo>

#include "foundation/NodePool.h"
#include "platform/PObject.h"

class TJsonValue;
class TJsonParser;

// Room inside a node for what it would otherwise take blocks of the pool for: its key's text and
// the record of the members it keeps as text. A node made by the hundred thousand (a row of an
// answer) holds them, so that it is one block with its key and its kept members.
struct TJsonKeyRoom {
  alignas(8) unsigned char bytes[sizeof(QString)];
};
struct TJsonKeptRoom {
  alignas(8) unsigned char bytes[24];
};

enum class TJsonKind : quint8 {
  jkNone = 0,
  jkString = 1,
  jkLiteral = 2,  // number, true/false or any unquoted text, kept raw
  jkObject = 3,
  jkArray = 4,
};

// The key of a member, eight bytes in every node. Keys that look like names (the same few hundred
// come back in every answer) are kept once per process, never freed, and shared by every node
// that bears them; any other key (a row id, a long text) is held by its node alone. Either way
// Text() is a real QString that lives as long as the key is unchanged.
struct TJsonKeyEntry {
  QString text;
  quint32 hash;  // as the member index hashes the text
};

class TJsonKey {
public:
  TJsonKey() = default;
  ~TJsonKey() {
    if (FBits & kOwned) Release();
  }
  TJsonKey(const TJsonKey&) = delete;
  TJsonKey& operator=(const TJsonKey& other);
  TJsonKey& operator=(const QString& text) {
    Assign(text);
    return *this;
  }

  const QString& Text() const {
    return FBits ? *reinterpret_cast<const QString*>(FBits & ~kBits) : FEmpty;
  }
  operator const QString&() const { return Text(); }

private:
  friend class TJsonObject;
  friend class TJsonParser;
  friend class TJsonValue;

  // An owned text lives in a block of the pool, or with kInRoom in room its node holds.
  static constexpr quintptr kOwned = 1, kInRoom = 2, kBits = kOwned | kInRoom;
  static const QString FEmpty;

  void Assign(const QString& text);
  // Assign, with an owned text made in the room (which the key alone uses, and which outlives
  // it) rather than in a block of its own.
  void AssignInRoom(void* room, const QString& text);
  void Release();
  // A kept key, handed over by the parser that looked it up already.
  void SetShared(const TJsonKeyEntry* entry);
  // The kept key for this text: nullptr when the text does not look like a name or no more
  // keys are kept.
  static const TJsonKeyEntry* Share(const QString& text);
  // The same without remembering the string (for a caller that remembers it itself).
  static const TJsonKeyEntry* Keep(QStringView text);
  const TJsonKeyEntry* Shared() const {
    return FBits & kOwned ? nullptr : reinterpret_cast<const TJsonKeyEntry*>(FBits);
  }

  // 0 (no key), a kept entry, or an owned QString with kOwned (and kInRoom) set.
  quintptr FBits = 0;
};

// The members of an object node, in order (writing, indexing), with an index for look-up by key
// once there are more than a few. A member whose key is already present is not added; the first
// one stays.
class TJsonObject : public TPObject {
public:
  // From the node pool: answers make them by the hundred thousand.
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }
  TJsonObject() = default;
  ~TJsonObject() override;

  // False (and nothing added) when the key is already present.
  bool Add(TJsonValue* child);
  // Room for count members without growing (a hint; nothing changes but the room).
  void Reserve(int count);
  void Clear();
  int Count() const { return FCount; }
  TJsonValue* GetItem(int index) const {
    return index >= 0 && index < FCount ? FList[index] : nullptr;
  }
  int IndexOf(const TJsonValue* child) const;
  void Move(int from, int to);
  void Remove(TJsonValue* child);
  // The key is lower-cased first.
  TJsonValue* Find(const QString& key) const;
  // The member stored under exactly this key.
  TJsonValue* FindExact(QStringView key) const;
  QString GetString(const QString& key) const;
  QStringList GetKeys() const;
  bool IsEmpty() const;
  QString GetJson() const;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }

  // A child that was made for this object but not added because its key was taken (a repeated
  // key in parsed text, a copy into a node that already has the key): kept, and freed with the
  // members when the object is cleared or freed, since its maker may still refer to it.
  void KeepUnlisted(TJsonValue* child);

private:
  friend class TJsonValue;
  friend class TJsonParser;

  void AppendJson(QString& out) const;
  // Brings near the index slot where a member of a key of this hash would go, while the member
  // is made (large objects only).
  void Prefetch(quint32 hash) const;
  // The hash the index keeps of a key (a kept key's entry holds it already).
  static quint32 HashOf(QStringView key);
  // Add, for a child whose key's hash the caller has.
  bool Add(TJsonValue* child, quint32 hash);
  TJsonValue* FindHashed(QStringView key, quint32 hash) const;
  void Resize(int capacity);
  // The bytes of a block of room for this many members.
  static size_t BlockBytes(int capacity);
  void FreeChild(TJsonValue* child);
  // The hash of the member at this position: kept beside the list, or that of its key.
  static quint32 HashAt(const quint32* hashes, TJsonValue* const* list, int position);

  // Large objects whose keys came in ascending order (see FIndexDue): the index made now, for
  // a change that would break the order or for look-ups enough to pay for it.
  void MakeIndex() const;
  // The member under the key by halving the ascending list; nullptr when absent.
  TJsonValue* FindAscending(QStringView key) const;

  // One block: FCapacity member pointers, then (from eight members of room on) the index: for
  // larger objects the members' hashes, then a power of two of slots, each 0 (free) or a
  // member's position + 1 with top bits of its hash beside it (see TIndex in Json.cpp).
  TJsonValue** FList = nullptr;
  qint32 FCount = 0;
  qint32 FCapacity = 0;
  // Children made for the object whose key was taken; freed with the members.
  std::unique_ptr<QList<TJsonValue*>> FUnlisted;
  bool FOwnsObjects = true;
  // A large object's index is not made while its keys stand in strictly ascending order (by
  // size, then character by character), as a table's row ids come: a key after the last one
  // cannot be taken, and a key is found by halving. The hashes and slots are not kept then.
  mutable bool FIndexDue = false;
  // Look-ups by halving since the index fell due.
  mutable qint32 FDueFinds = 0;
};

// The items of an array node, in order.
class TJsonArray : public TPObject {
public:
  // From the node pool: answers make them by the hundred thousand.
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }
  TJsonArray() = default;
  ~TJsonArray() override;

  int Add(TJsonValue* child);
  void Clear();
  int Count() const { return static_cast<int>(FList.size()); }
  TJsonValue* GetItem(int index) const;  // nullptr out of range
  int IndexOf(const TJsonValue* child) const;
  void Move(int from, int to);
  void Remove(TJsonValue* child);
  bool IsEmpty() const;
  // Some item's text equals the text exactly.
  bool ContainsText(const QString& text) const;
  QString GetJson() const;

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }

private:
  friend class TJsonValue;
  void AppendJson(QString& out) const;
  void FreeChild(TJsonValue* child);

  QList<TJsonValue*> FList;
  bool FOwnsObjects = true;
};

class TJsonValue : public TPObject {
public:
  // From the node pool: answers make them by the hundred thousand.
  static void* operator new(std::size_t size) { return TNodePool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) { TNodePool::Free(memory, size); }
  TJsonValue() = default;
  ~TJsonValue() override;

  // --- Overridable operations -------------------------------------------------------------------

  // Stores a different text, then Changed, then the parent's ChildChanged; an equal text costs
  // one comparison and notifies nobody.
  virtual void SetText(const QString& text);
  // After the node's own text changed.
  virtual void Changed();
  // The child for a member key (lower-cased by the parser) or "newrow" for an array item;
  // nullptr refuses the key. The base makes a plain node; the caller sets its key.
  virtual TJsonValue* CreateChild(const QString& key);
  // A child's text changed, or an object or array child was added.
  virtual void ChildChanged(TJsonValue* child);
  virtual QString GetString() const;
  // The text as a signed decimal 64-bit integer; 0 when empty or not a whole number.
  virtual qint64 GetInt64() const;
  virtual QString GetJson() const;
  // Further members written after the node's own pair in its parent object.
  virtual QString GetExtraJson() const;
  // The text without one leading and one trailing single quote, as a date; 0 when unreadable.
  virtual double GetDateTime() const;
  virtual void SetDateTime(double value);
  virtual bool IsEmpty() const;
  // The object writer leaves such members out.
  virtual bool IsNullOrEmpty() const;
  // The node into which the parser reads this node's content.
  virtual TJsonValue* GetParseTarget();
  // Whether the parser may keep this node's members as their text when they are all strings,
  // literals or compact arrays and objects, none with a key that starts with "_", and read them
  // when they are first asked for (see ReadDeferredMembers). A node answers true only where reading
  // them later has the same outcome as reading them now, and where each member read would be
  // listed: the node becomes an object when the text holds any.
  virtual bool CanDeferMembers() const;
  virtual void AssignValueTo(TJsonValue* target) const;
  // A new empty node of the same sort.
  virtual TJsonValue* CreateLike() const;
  // Field values of the data model answer true and hand out their field extension, which
  // CopyTo copies beside the value into a copy that is not a field value itself.
  virtual bool IsFieldValue() const;
  virtual TJsonValue* GetFieldExtension() const;

  // --- Members and items ------------------------------------------------------------------------

  // Kind becomes object, the child's parent this node, and the child joins the members unless
  // its key is present (then false); an object or array child is announced by ChildChanged.
  bool AddChild(TJsonValue* child);
  // Places a child that this node's CreateChild made: one its maker keeps itself
  // (don't-add-to-parent) or that is already the member under its key stays as it is; a child
  // under a repeated key is kept unlisted and freed with the members. Nothing is owned twice.
  void AdoptChild(TJsonValue* child);
  // Kind becomes array; appends; no ChildChanged.
  int AddItem(TJsonValue* child);
  // CreateChild(key) with the key set on the result; not added.
  TJsonValue* NewChild(const QString& key);
  TJsonValue* GetOrAddChild(const QString& key);
  // A new plain array member under the key, for the caller to fill; nullptr when the key is
  // present already.
  TJsonValue* AddArrayChild(const QString& key);
  void SetChildString(const QString& key, const QString& text);
  // The member under the lower-cased key; nullptr when absent or not an object.
  TJsonValue* FindChild(const QString& key) const;
  QString GetChildString(const QString& key) const;
  qint64 GetChildInteger(const QString& key) const;
  bool GetChildBoolean(const QString& key) const;
  // Members (object) or items (array); 0 for other kinds.
  int Count() const;
  TJsonValue* GetItem(int index) const;
  int IndexOf(const TJsonValue* child) const;
  // Removes a member or item; frees it when the container owns it.
  void Remove(TJsonValue* child);
  void MoveItem(int from, int to);
  // Removes (and, when owning, frees) all members or items; the kind stays.
  void Clear();
  // The containers, made on first request.
  TJsonArray* GetArray();
  TJsonObject* GetObject();
  // The containers if made, else nullptr.
  TJsonArray* FindArray() const;
  TJsonObject* FindObject() const;
  // Members kept as text by the parser are read now, as the parser would have read them; every
  // look at the containers does this first. A failure ends the read and keeps what was read.
  void ReadDeferredMembers() const {
    if ((FContainers & kDeferred) || FMembersDue) [[unlikely]]
      ReadDeferred();
  }
  bool HasDeferredMembers() const { return (FContainers & kDeferred) != 0; }

  // --- Scalars ----------------------------------------------------------------------------------

  void SetNotOwner(bool flag);
  bool IsNotOwner() const { return FNotOwner; }
  void SetKind(TJsonKind kind) { FKind = kind; }
  TJsonKind GetKind() const { return FKind; }
  void SetString(const QString& text);
  void SetInt64(qint64 value);
  // '' for 0, else the number with "." as decimal separator.
  void SetNumber(double value);
  // "1" or ''.
  void SetBoolean(bool value);
  // "1" or "true".
  bool GetBoolean() const;
  // The text up to its first "." as a whole number; 0 when unreadable.
  qint64 GetInteger() const;
  double GetNumber() const;
  // The stored text itself (GetString may be overridden).
  const QString& GetText() const { return FText; }

  const QString& GetKey() const { return FKey.Text(); }
  void SetKey(const QString& key) { FKey = key; }
  bool KeyEquals(const QString& text) const { return FKey.Text() == text; }
  TJsonValue* GetParent() const { return FParent; }
  bool HasParent() const { return FParent != nullptr; }
  bool GetDontAddToParent() const { return FDontAddToParent; }
  void SetDontAddToParent(bool flag) { FDontAddToParent = flag; }

  // --- Writing and copying ----------------------------------------------------------------------

  // The node as one object member: "key":json, then its extra members.
  QString GetPairJson() const;
  // Deep copy into an existing node; members the target refuses are skipped.
  void CopyTo(TJsonValue* target) const;
  // A plain copy of the whole tree with this node's key.
  std::unique_ptr<TJsonValue> Clone() const;
  // Appends "," (when text and item are not empty) and the item.
  static void AppendCommaItem(QString& text, const QString& item);

private:
  friend class TJsonObject;
  friend class TJsonArray;
  friend class TJsonParser;

  // A node that has been both an object and an array keeps both containers.
  struct TBoth {
    TJsonObject* members;
    TJsonArray* items;
  };
  // Members the parser kept as text, with the containers the node had then: in a block of its
  // own, or packed in the node's room (TKeptPacked).
  struct TDeferred;
  struct TKeptPacked;
  // The record's parts, wherever it stands; only while kDeferred is set.
  struct TKeptParts {
    quintptr* containers;
    QByteArrayView text;
    int count;
    bool keysOnce;
    quint64 layout;
  };
  TKeptParts KeptParts() const;
  static constexpr quintptr kHasObject = 1, kHasArray = 2, kDeferred = 4;

  // A node of exactly this class: its rules are the base ones and need no virtual call. (A
  // false answer only costs the virtual call.)
  bool IsPlain() const { return &typeid(*this) == &typeid(TJsonValue); }
  // The base writing rules, straight into out.
  void AppendOwnJson(QString& out) const;
  // GetJson into out: directly for plain nodes, through the override otherwise.
  void AppendJson(QString& out) const;
  // GetPairJson into out; false when it wrote nothing.
  bool AppendPairJson(QString& out) const;
  void DetachChild(TJsonValue* child);
  void DetachChildren(TJsonValue* const* children, qsizetype count);
  // AddChild and AdoptChild, given the hash of the child's key when the caller has it.
  bool AddChildHashed(TJsonValue* child, const quint32* hash);
  void AdoptChildHashed(TJsonValue* child, const quint32* hash);
  // The parser keeps this object's members as their UTF-8 text (from just after its "{" to its
  // "}"), `count` of them; `keysOnce` when no key is there twice (lower-cased); `layout` names
  // the keys' bytes in their order (0 for none, see TJsonParser::KeptLayout).
  void DeferMembers(QByteArray text, int count, bool keysOnce = false, quint64 layout = 0);
  void ReadDeferred() const;

protected:
  // Forgets members kept as text and members due without reading or making them (a node being
  // freed).
  void DropDeferred();
  // Where the record of the members kept as text is made; nullptr for a block of its own. A node
  // that answers its room keeps it as long as the node lives.
  virtual TJsonKeptRoom* KeptRoom();
  // SetKey, an owned text made in the node's room (used for nothing else).
  void SetKeyInRoom(TJsonKeyRoom& room, const QString& key) { FKey.AssignInRoom(room.bytes, key); }
  // Members made on demand: MakeDueMembers runs once, before the members are first looked at
  // (and before those kept as text are read), so that they stand first.
  void SetMembersDue() { FMembersDue = true; }
  bool MembersDue() const { return FMembersDue; }
  // Makes the members due now; those kept as text stay kept, and what views them stays valid.
  void MakeDueMembersNow();
  virtual void MakeDueMembers();

  // Fields are ordered for size: a plain node is 64 bytes.
  TJsonKey FKey;
  QString FText;
  TJsonValue* FParent = nullptr;

private:
  // The containers, made on first request: nullptr, or the container with kHasObject or
  // kHasArray set, or TBoth with both set; or TDeferred with kDeferred set.
  quintptr FContainers = 0;

protected:
  TJsonKind FKind = TJsonKind::jkNone;
  // Bits, so that the flags share one byte of the node's tail, which derived values fill.
  bool FDontAddToParent : 1 = false;
  bool FNotOwner : 1 = false;

private:
  bool FMembersDue : 1 = false;
  // The record of the kept members stands packed in KeptRoom().
  bool FKeptInRoom : 1 = false;
  // Frees the record of the kept members (FContainers tells it), in its room or its block.
  void FreeDeferred();
};

inline TJsonObject* TJsonValue::FindObject() const {
  ReadDeferredMembers();
  switch (FContainers & (kHasObject | kHasArray)) {
    case kHasObject:
      return reinterpret_cast<TJsonObject*>(FContainers & ~kHasObject);
    case kHasObject | kHasArray:
      return reinterpret_cast<TBoth*>(FContainers & ~(kHasObject | kHasArray))->members;
    default:
      return nullptr;
  }
}

inline TJsonArray* TJsonValue::FindArray() const {
  ReadDeferredMembers();
  switch (FContainers & (kHasObject | kHasArray)) {
    case kHasArray:
      return reinterpret_cast<TJsonArray*>(FContainers & ~kHasArray);
    case kHasObject | kHasArray:
      return reinterpret_cast<TBoth*>(FContainers & ~(kHasObject | kHasArray))->items;
    default:
      return nullptr;
  }
}

// A literal that is written even when it is 0 or false: empty only without text.
class TJsonNoEmptyNumberZero : public TJsonValue {
public:
  TJsonNoEmptyNumberZero() { FKind = TJsonKind::jkLiteral; }
  bool IsEmpty() const override;
  TJsonValue* CreateLike() const override;
};

// The same accessors for a node that may be absent (FindChild's answer, for instance). Inside a
// descendant of TJsonValue the member names hide them: call them as ::GetBoolean(node).
bool IsNullOrEmpty(const TJsonValue* node);
QString GetString(const TJsonValue* node);
bool GetBoolean(const TJsonValue* node);
qint64 GetInteger(const TJsonValue* node);
double GetNumber(const TJsonValue* node);
double GetDateTime(const TJsonValue* node);
TJsonArray* GetArray(TJsonValue* node);
TJsonObject* GetObject(TJsonValue* node);

// The lower-case form of a key as FindChild and the parser use it.
QString JsonLowerKey(const QString& key);
