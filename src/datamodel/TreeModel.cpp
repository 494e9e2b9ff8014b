#include "datamodel/TreeModel.h"

#include <QtCore/QHash>
#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableRow.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "platform/PException.h"

void TRowNode::SetRow(TTableRowDstAbs* aRow) {
  FRow = aRow;
  FRowId = aRow ? aRow->GetRowId() : 0;
}

bool TRowNode::MatchesText(const QString& aText) const {
  return TTreeModelDst::MatchesPath(FRow, aText);
}

namespace {

// How many rows ahead of the one read the next part of a row is asked for.
constexpr int kAhead = 16;

// A row's member as FindChild finds it, looked for first where the last row held it: the rows
// of one answer hold their members in the same order, under the same kept key.
class TMemberAt {
public:
  explicit TMemberAt(const QString& aKey) : FKey(JsonLowerKey(aKey)) {}
  TJsonValue* Find(const TJsonValue* aRow) {
    if (aRow->GetKind() != TJsonKind::jkObject) return nullptr;
    const TJsonObject* members = aRow->FindObject();
    if (!members) return nullptr;
    TJsonValue* member = members->GetItem(FAt);
    if (member) {
      const QString& key = member->GetKey();
      if ((key.constData() == FFound.constData() && key.size() == FFound.size()) || key == FKey)
        return member;
    }
    member = members->FindExact(FKey);
    FAt = member ? members->IndexOf(member) : -1;
    if (member) FFound = member->GetKey();
    return member;
  }

  // The member where the last row held it, and then its text, asked for ahead.
  void Prefetch(const TJsonObject* aMembers) const {
    if (const TJsonValue* member = aMembers->GetItem(FAt)) __builtin_prefetch(member);
  }
  void PrefetchText(const TJsonObject* aMembers) const {
    if (const TJsonValue* member = aMembers->GetItem(FAt))
      __builtin_prefetch(member->GetText().constData());
  }

private:
  const QString FKey;
  // The key as the member last found holds it: the same text where the next row's member
  // shares it.
  QString FFound;
  int FAt = -1;
};

// The member's whole number as GetInteger reads it; plain digits are read here at once.
qint64 IntegerOf(const TJsonValue* aMember) {
  if (!aMember) return 0;
  const QString& text = aMember->GetText();
  const QChar* at = text.constData();
  const qsizetype size = text.size();
  const bool negative = size > 0 && at[0] == u'-';
  qsizetype i = negative ? 1 : 0;
  // Up to 18 digits cannot overflow.
  if (size - i < 1 || size - i > 18) return aMember->GetInteger();
  qint64 value = 0;
  for (; i < size; ++i) {
    const char16_t c = at[i].unicode();
    if (c < u'0' || c > u'9') return aMember->GetInteger();
    value = value * 10 + (c - u'0');
  }
  return negative ? -value : value;
}

// Numbers read from value tokens, by the token's bytes. A token of up to 15 bytes (a parent id
// as most answers write it) is found by its bytes packed into two words, with no string made
// or hashed; longer ones by a hash of their bytes.
class TKnownTokens {
public:
  bool Find(QByteArrayView token, qint64& value) const {
    if (token.size() > kPackedMost) {
      const auto known =
          FLong.constFind(QByteArray::fromRawData(token.data(), qsizetype(token.size())));
      if (known == FLong.cend()) return false;
      value = known.value();
      return true;
    }
    if (FSlots.empty()) return false;
    const TSlot key = Pack(token);
    for (size_t at = Home(key);; at = (at + 1) & (FSlots.size() - 1)) {
      const TSlot& slot = FSlots[at];
      if (slot.high == 0) return false;
      if (slot.low == key.low && slot.high == key.high) {
        value = slot.value;
        return true;
      }
    }
  }
  // A token not known yet.
  void Insert(QByteArrayView token, qint64 value) {
    if (token.size() > kPackedMost) {
      FLong.insert(token.toByteArray(), value);
      return;
    }
    // At most half full, so that a search ends soon.
    if (2 * (FShortCount + 1) > qsizetype(FSlots.size())) Grow();
    TSlot key = Pack(token);
    key.value = value;
    size_t at = Home(key);
    while (FSlots[at].high != 0) at = (at + 1) & (FSlots.size() - 1);
    FSlots[at] = key;
    ++FShortCount;
  }
  qsizetype Count() const { return FShortCount + FLong.size(); }
  void Clear() {
    FSlots.clear();
    FShortCount = 0;
    FLong.clear();
  }

private:
  static constexpr qsizetype kPackedMost = 15;
  // The bytes, then the size + 1 in the last byte: never 0 for a token (0 is a free slot).
  struct TSlot {
    quint64 low = 0;
    quint64 high = 0;
    qint64 value = 0;
  };
  static TSlot Pack(QByteArrayView token) {
    if constexpr (std::endian::native == std::endian::little) {
      // The same two words put together from whole loads within the token, without a call.
      const size_t size = size_t(token.size());
      const auto* at = reinterpret_cast<const unsigned char*>(token.data());
      const auto load = [](const unsigned char* from, auto word) {
        std::memcpy(&word, from, sizeof word);
        return quint64(word);
      };
      quint64 low = 0, high = 0;
      if (size >= 8) {
        low = load(at, quint64());
        if (size > 8) high = load(at + size - 8, quint64()) >> (8 * (16 - size));
      } else if (size >= 4) {
        low = load(at, quint32()) | load(at + size - 4, quint32()) << (8 * (size - 4));
      } else {
        for (size_t i = 0; i < size; ++i) low |= quint64(at[i]) << (8 * i);
      }
      return {low, high | quint64(size + 1) << 56, 0};
    }
    unsigned char bytes[16] = {};
    if (!token.isEmpty()) std::memcpy(bytes, token.data(), size_t(token.size()));
    bytes[15] = static_cast<unsigned char>(token.size() + 1);
    TSlot slot;
    std::memcpy(&slot.low, bytes, 8);
    std::memcpy(&slot.high, bytes + 8, 8);
    return slot;
  }
  size_t Home(const TSlot& key) const {
    const quint64 mixed = (key.low ^ (key.high * 0x9E3779B97F4A7C15ull)) * 0xD6E8FEB86659FD93ull;
    return size_t(mixed >> 32) & (FSlots.size() - 1);
  }
  void Grow() {
    std::vector<TSlot> old(std::max<size_t>(64, 2 * FSlots.size()));
    old.swap(FSlots);
    for (const TSlot& slot : old) {
      if (slot.high == 0) continue;
      size_t at = Home(slot);
      while (FSlots[at].high != 0) at = (at + 1) & (FSlots.size() - 1);
      FSlots[at] = slot;
    }
  }

  std::vector<TSlot> FSlots;
  qsizetype FShortCount = 0;
  QHash<QByteArray, qint64> FLong;
};

// A row's member as the whole number IntegerOf reads from the value the row would make of it,
// read from the row's kept text without making its values. Rows whose text cannot tell it so
// (a member listed beside the id value, a key there twice, an array or an object under the key)
// are left to their made values.
class TKeptInteger {
public:
  explicit TKeptInteger(const QString& aKey) : FKeyIsId(JsonLowerKey(aKey) == QLatin1String("id")) {
    FFinder.SetKey(JsonLowerKey(aKey));
  }

  // What the row lists beside its kept text, told once for every member read from it: a
  // member listed before the rest was kept (other than the row's id value) would take a kept
  // member's text itself.
  enum class TListed : quint8 { kNone, kIdValue, kOther };
  static TListed ListedBeside(const TTableRowDstAbs* aRow) {
    const TJsonObject* listed = TJsonParser::ListedMembers(aRow);
    const int listedCount = listed ? listed->Count() : 0;
    if (listedCount == 0) return TListed::kNone;
    const TDataDstAbs* idValue = aRow->FindIdValue();
    return idValue && listedCount == 1 && listed->GetItem(0) == idValue ? TListed::kIdValue
                                                                        : TListed::kOther;
  }

  // True with the number when the row keeps its members as text and they tell it; `aListed`
  // as ListedBeside tells it of the row.
  bool Read(TTableRowDstAbs* aRow, TListed aListed, qint64& aValue) {
    if (!aRow->HasDeferredMembers()) return false;
    TTableDstAbs* table = aRow->GetTable();
    if (!table || aListed == TListed::kOther) return false;
    TDataDstAbs* idValue = aRow->FindIdValue();
    const bool idListed = aListed == TListed::kIdValue;
    if (FKeyIsId && aRow->HasIdValue()) {
      // The row reads its id member into its id value, which holds the row id already: one
      // still due will be made from that id.
      if (!idValue) {
        aValue = aRow->GetRowId();
        return true;
      }
      if (!idListed) return false;
      aValue = IntegerOf(idValue);
      return true;
    }
    // A key there twice is read twice into one value: its made value tells.
    if (!TJsonParser::KeptKeysOnce(aRow)) return false;
    QByteArrayView token;
    bool found = false, nested = false;
    FFinder.Find(aRow, token, found, nested);
    if (!found) {
      aValue = 0;
      return true;
    }
    if (nested) return false;
    if (table != FTable) {
      FTable = table;
      FStandIn = MakeStandIn(FTable, aRow, FFinder.Key());
      FFreshText = FStandIn->GetText();
      FSameForSameText = FStandIn->ShowsSameForSameText();
      FKnown.Clear();
    }
    // The rows of a tree name their parents again and again: a value that shows the same for
    // the same text reads the same number from it, so a text read once serves the rows after.
    if (FSameForSameText && FKnown.Find(token, aValue)) return true;
    // A value given the text it holds keeps it as it stands, where a new one reads it: a new
    // one reads such a text as the row's own value would.
    TJsonParser::ReadKeptText(token, FText);
    if (FText == FStandIn->GetText() || FText == FFreshText)
      FStandIn = MakeStandIn(FTable, aRow, FFinder.Key());
    FStandIn->SetOwnerRow(aRow);
    TJsonParser::ReadKeptValue(token, FStandIn.get());
    aValue = IntegerOf(FStandIn.get());
    if (FSameForSameText && FKnown.Count() < kKnownMost) FKnown.Insert(token, aValue);
    return true;
  }

private:
  // How many texts read are kept with their numbers, so that rows naming very many parents do
  // not keep a copy of every parent's text.
  static constexpr qsizetype kKnownMost = 1 << 16;

  const bool FKeyIsId;
  TTableDstAbs* FTable = nullptr;
  bool FSameForSameText = false;
  TKnownTokens FKnown;
  std::unique_ptr<TDataDstAbs> FStandIn;
  // The text of a value just made.
  QString FFreshText;
  QString FText;
  TKeptKeyFinder FFinder;
};

}  // namespace

TTreeModelDst::TTreeModelDst(std::unique_ptr<TRowNode> aRoot)
    : FFullTree(PMake<TRowTree>(std::move(aRoot))) {}

TTreeModelDst::~TTreeModelDst() {
  FSearchTree.reset();
  FFilteredTree.reset();
  FreeFullTree();
}

void TTreeModelDst::Build(TGridDataAbs* aGridData, TFieldDstAbs* aIdField,
                          TFieldDstAbs* aParentField) {
  if (!aGridData) return;
  ClearTrees();
  FFullTree->SetRoot(BuildNodes(aGridData, aIdField ? aIdField->GetName() : QString(),
                                aParentField ? aParentField->GetName() : QString()));
  if (FComparer) FFullTree->GetRoot()->SortChildren(FComparer);
  // A reload keeps the filter and the search in effect.
  if (FFilter) RebuildFilteredTree();
  if (HasSearchText()) RebuildSearchTree();
}

std::unique_ptr<TRowNode> TTreeModelDst::BuildNodes(TGridDataAbs* aGridData,
                                                    const QString& aIdField,
                                                    const QString& aParentField) {
  auto root = PMake<TRowNode>();
  // The rows of the grid data's lines, in order; lines without a row are left out.
  const int lines = aGridData->GetRowCount();
  std::vector<TTableRowDstAbs*> rows;
  rows.reserve(size_t(lines));
  // Straight from the list: an index checked twice a line costs more than the line's read.
  const auto line = static_cast<const TPObjectList&>(aGridData->GetRows()).begin();
  for (int i = 0; i < lines; ++i) {
    if (i + 4 * kAhead < lines) __builtin_prefetch(line[i + 4 * kAhead]);
    if (TTableRowDstAbs* row = static_cast<IGridRow*>(line[i])->GetRow()) rows.push_back(row);
  }
  const int count = int(rows.size());
  // Each row is read here only, while at hand: its id, parent id and row id. A row's parts lie
  // apart in memory, found one through another: each is asked for ahead of its turn, a step
  // further down the chain the nearer its turn is, so that they are at hand when read.
  struct TRead {
    qint64 rowId;
    qint64 id;
    qint64 parentId;
  };
  // Every entry is written by the loop below before it is read: no pass of its own clears it.
  const auto read = std::make_unique_for_overwrite<TRead[]>(static_cast<size_t>(count));
  qint64 lowest = 0, highest = 0;
  TMemberAt idMember(aIdField), parentMember(aParentField);
  // Rows still kept as text are read from it, without making their values.
  TKeptInteger idKept(aIdField), parentKept(aParentField);
  // The members of the rows ahead (none while kept as text), by row index modulo the ring.
  constexpr int kRing = 2 * kAhead;
  const TJsonObject* ring[kRing] = {};
  const auto members = [&rows](int e) -> const TJsonObject* {
    const TTableRowDstAbs* row = rows[size_t(e)];
    if (row->GetKind() != TJsonKind::jkObject || row->HasDeferredMembers()) return nullptr;
    return row->FindObject();
  };
  for (int e = 0; e < std::min(count, 2 * kAhead); ++e) ring[e % kRing] = members(e);
  for (int e = 0; e < count; ++e) {
    if (e + 3 * kAhead < count) {
      const char* ahead = reinterpret_cast<const char*>(rows[size_t(e + 3 * kAhead)]);
      __builtin_prefetch(ahead);
      __builtin_prefetch(ahead + 64);
      __builtin_prefetch(ahead + 128);
    }
    if (const TJsonObject* ahead = ring[(e + kAhead) % kRing]; ahead && e + kAhead < count) {
      idMember.Prefetch(ahead);
      parentMember.Prefetch(ahead);
    }
    if (const TJsonObject* ahead = ring[(e + kAhead / 2) % kRing];
        ahead && e + kAhead / 2 < count) {
      idMember.PrefetchText(ahead);
      parentMember.PrefetchText(ahead);
    }
    // The slot of this row takes the members of the row 2 * kAhead on.
    const TJsonObject*& next = ring[e % kRing];
    next = e + 2 * kAhead < count ? members(e + 2 * kAhead) : nullptr;
    if (next) __builtin_prefetch(next);
    if (e + 2 * kAhead < count) TJsonParser::PrefetchKept(rows[size_t(e + 2 * kAhead)], 1);
    if (e + kAhead < count) TJsonParser::PrefetchKept(rows[size_t(e + kAhead)], 2);
    TTableRowDstAbs* row = rows[size_t(e)];
    TRead& at = read[size_t(e)];
    at.rowId = row->GetRowId();
    const TKeptInteger::TListed listed =
        row->HasDeferredMembers() ? TKeptInteger::ListedBeside(row) : TKeptInteger::TListed::kOther;
    if (!idKept.Read(row, listed, at.id)) at.id = IntegerOf(idMember.Find(row));
    if (!parentKept.Read(row, listed, at.parentId)) at.parentId = IntegerOf(parentMember.Find(row));
    lowest = std::min(lowest, at.id);
    highest = std::max(highest, at.id);
  }
  // Ids are looked up by a table indexed by the id itself when they lie close together (the
  // usual case: a cache miss a look-up and no hashing), else by a hash. The root stands under
  // id 0, so a row with id 0 is a duplicate of it; the first duplicate in row order raises.
  // Where a row's parent id leads: the root, a row's index, or nowhere loaded.
  constexpr int kRoot = -1;
  constexpr int kMissing = -2;
  const auto duplicate = [](qint64 id) {
    return EListError(QStringLiteral("Duplicates not allowed (id %1)").arg(id));
  };
  const quint64 span = quint64(highest) - quint64(lowest) + 1;
  const bool dense = span != 0 && span <= 4 * quint64(count) + 64;
  std::vector<int> byOffset;
  QHash<qint64, int> byId;
  if (dense)
    byOffset.assign(size_t(span), kMissing);
  else
    byId.reserve(qsizetype(count));
  for (int e = 0; e < count; ++e) {
    const qint64 id = read[size_t(e)].id;
    if (id == 0) throw duplicate(id);
    if (dense) {
      int& slot = byOffset[size_t(quint64(id) - quint64(lowest))];
      if (slot != kMissing) throw duplicate(id);
      slot = e;
    } else {
      if (byId.contains(id)) throw duplicate(id);
      byId.insert(id, e);
    }
  }
  std::vector<int> parents(static_cast<size_t>(count), kMissing);
  for (int e = 0; e < count; ++e) {
    const qint64 parentId = read[size_t(e)].parentId;
    int& parent = parents[size_t(e)];
    if (parentId == 0) {
      parent = kRoot;
    } else if (dense) {
      const quint64 offset = quint64(parentId) - quint64(lowest);
      if (offset < span) parent = byOffset[size_t(offset)];
    } else {
      parent = byId.value(parentId, kMissing);
    }
  }
  // Which rows reach the root through their parents: each chain is walked once, so that a
  // missing parent or a circle is found without following it again.
  enum TReach : quint8 { kUnknown, kOnWalk, kReaches, kAstray };
  std::vector<quint8> reach(static_cast<size_t>(count), kUnknown);
  std::vector<int> walk;
  for (int start = 0; start < count; ++start) {
    int at = start;
    quint8 found = kUnknown;
    while (true) {
      quint8& state = reach[size_t(at)];
      if (state == kOnWalk) {  // back on this walk: a circle
        found = kAstray;
        break;
      }
      if (state >= kReaches) {
        found = state;
        break;
      }
      state = kOnWalk;
      walk.push_back(at);
      const int parent = parents[size_t(at)];
      if (parent == kMissing) {
        found = kAstray;
        break;
      }
      if (parent == kRoot) {
        found = kReaches;
        break;
      }
      at = parent;
    }
    for (int walked : walk) reach[size_t(walked)] = found;
    walk.clear();
  }
  // Each node's place is its row's among the rows shown, after the root's; each parent's
  // children are counted first, so that its list is made once at its size.
  std::vector<int> placeOf(static_cast<size_t>(count), -1);
  int places = 1;
  for (int e = 0; e < count; ++e)
    if (reach[size_t(e)] == kReaches) placeOf[size_t(e)] = places++;
  std::vector<int> parentPlaces(size_t(places), -1);
  std::vector<int> childCounts(size_t(places), 0);
  for (int e = 0; e < count; ++e) {
    if (placeOf[size_t(e)] < 0) continue;
    const int parent = parents[size_t(e)];
    const int parentPlace = parent == kRoot ? 0 : placeOf[size_t(parent)];
    parentPlaces[size_t(placeOf[size_t(e)])] = parentPlace;
    ++childCounts[size_t(parentPlace)];
  }
  // A node is linked as it is made, while at hand, when its parent is made already (the usual
  // order); one made before its parent waits for it. Either way a parent's children come in
  // row order. Nodes not linked yet are freed if linking fails.
  std::vector<std::unique_ptr<TRowNode>> nodes(static_cast<size_t>(count));
  std::vector<TRowNode*> placeNodes;
  placeNodes.reserve(size_t(places));
  placeNodes.push_back(root.get());
  root->SetPlace(0);
  root->ReserveChildren(childCounts[0]);
  std::unordered_map<int, std::vector<int>> waiting;
  for (int e = 0; e < count; ++e) {
    if (placeOf[size_t(e)] < 0) continue;
    std::unique_ptr<TRowNode>& node = nodes[size_t(e)];
    node = PMake<TRowNode>(rows[size_t(e)], read[size_t(e)].rowId);
    const int place = placeOf[size_t(e)];
    node->SetPlace(place);
    node->ReserveChildren(childCounts[size_t(place)]);
    placeNodes.push_back(node.get());
    if (!waiting.empty())
      if (const auto children = waiting.find(e); children != waiting.end()) {
        for (const int child : children->second) node->AddChild(nodes[size_t(child)].release());
        waiting.erase(children);
      }
    const int parentPlace = parentPlaces[size_t(place)];
    if (parentPlace < int(placeNodes.size()))
      placeNodes[size_t(parentPlace)]->AddChild(node.release());
    else
      waiting[parents[size_t(e)]].push_back(e);
  }
  FPlaceNodes = std::move(placeNodes);
  FParentPlaces = std::move(parentPlaces);
  return root;
}

void TTreeModelDst::ClearTrees() {
  FSearchTree.reset();
  FFilteredTree.reset();
  FreeFullTree();
  ForgetPlaces();
  FFullTree->ClearAll();
}

void TTreeModelDst::FreeFullTree() {
  TRowNode* root = FFullTree->GetRoot();
  if (!root) return;
  const auto freeNode = [](TRowNode* node) {
    // A node that does not own its children leaves them to live on without it.
    if (node->OwnsChildren()) node->ForgetChildren();
    delete node;
  };
  if (!FPlaceNodes.empty() && FPlaceNodes[0] == root) {
    // Unchanged since the build but for the order of siblings: its nodes are those it made.
    for (size_t place = FPlaceNodes.size() - 1; place > 0; --place) freeNode(FPlaceNodes[place]);
    if (root->OwnsChildren()) root->ForgetChildren();
    return;
  }
  // Changed since: every node under the root, those of the last build by their places, the
  // others first. Nothing is freed before the lists are made: without room for them the tree
  // is freed as it stands.
  std::vector<TRowNode*> found, byPlace, others;
  try {
    const auto addChildren = [&found](TRowNode* node) {
      if (node->OwnsChildren())
        for (int i = 0; i < node->ChildCount(); ++i) found.push_back(node->GetRowChild(i));
    };
    addChildren(root);
    for (size_t at = 0; at < found.size(); ++at) addChildren(found[at]);
    int top = 0;
    for (TRowNode* node : found) top = std::max(top, node->GetPlace());
    byPlace.assign(size_t(top) + 1, nullptr);
    for (TRowNode* node : found) {
      const int place = node->GetPlace();
      if (place > 0 && !byPlace[size_t(place)])
        byPlace[size_t(place)] = node;
      else
        others.push_back(node);
    }
  } catch (const std::bad_alloc&) {
    return;
  }
  for (TRowNode* node : others) freeNode(node);
  for (size_t place = byPlace.size() - 1; place > 0; --place)
    if (byPlace[place]) freeNode(byPlace[place]);
  if (root->OwnsChildren()) root->ForgetChildren();
}

void TTreeModelDst::ForgetPlaces() {
  FPlaceNodes.clear();
  FParentPlaces.clear();
  FByLevel.clear();
  FLevelStarts.clear();
  FFilteredMarks.clear();
}

bool TTreeModelDst::PlacesReady() {
  if (FPlaceNodes.empty() || FParentPlaces.size() != FPlaceNodes.size()) return false;
  if (!FLevelStarts.empty()) return true;
  // Levels from the parents' places: a chain is walked up once, down to a level known.
  const size_t count = FPlaceNodes.size();
  std::vector<int> levels(count, -1);
  levels[0] = 0;
  std::vector<int> walk;
  int deepest = 0;
  for (size_t place = 1; place < count; ++place) {
    int at = int(place);
    while (levels[size_t(at)] < 0) {
      walk.push_back(at);
      at = FParentPlaces[size_t(at)];
    }
    int level = levels[size_t(at)];
    for (auto it = walk.rbegin(); it != walk.rend(); ++it) levels[size_t(*it)] = ++level;
    deepest = std::max(deepest, level);
    walk.clear();
  }
  FLevelStarts.assign(size_t(deepest) + 2, 0);
  for (int level : levels) ++FLevelStarts[size_t(level) + 1];
  for (size_t d = 1; d < FLevelStarts.size(); ++d) FLevelStarts[d] += FLevelStarts[d - 1];
  FByLevel.resize(count);
  std::vector<int> next(FLevelStarts.begin(), FLevelStarts.end() - 1);
  for (size_t place = 0; place < count; ++place)
    FByLevel[size_t(next[size_t(levels[place])]++)] = int(place);
  return true;
}

namespace {

// Asks the memory ahead for what a row's own tests read, a step of its chain at a time as the
// step before has brought it in: the node, the row, its members, each member and its text (or
// the text a row keeps its members as). A walk over the places reaches rows the cache lost long
// ago, and without this each step of every row waits for the one before it.
class TRowsAhead {
public:
  TRowsAhead(const std::vector<TRowNode*>& aNodes, const std::vector<int>& aOrder)
      : FNodes(aNodes), FOrder(aOrder) {}

  // Before the row at i of the order is tested, the rows after it up to aEnd (exclusive).
  void Before(int i, int aEnd) const {
    if (i + kNode < aEnd) __builtin_prefetch(FNodes[size_t(FOrder[size_t(i + kNode)])]);
    if (i + kRow < aEnd)
      if (const TTableRowDstAbs* row = RowAt(i + kRow)) {
        __builtin_prefetch(row);
        __builtin_prefetch(reinterpret_cast<const char*>(row) + 64);
      }
    if (i + kMembers < aEnd)
      if (const TTableRowDstAbs* row = RowAt(i + kMembers)) {
        if (row->HasDeferredMembers())
          TJsonParser::PrefetchKept(row, 1);
        else if (const TJsonObject* members = MembersOf(row))
          __builtin_prefetch(members);
      }
    if (i + kValues < aEnd)
      if (const TTableRowDstAbs* row = RowAt(i + kValues)) {
        if (row->HasDeferredMembers())
          TJsonParser::PrefetchKept(row, 2);
        else if (const TJsonObject* members = MembersOf(row))
          for (int m = 0; m < std::min(members->Count(), kMembersAhead); ++m)
            __builtin_prefetch(members->GetItem(m));
      }
    if (i + kTexts < aEnd)
      if (const TTableRowDstAbs* row = RowAt(i + kTexts))
        if (const TJsonObject* members = MembersOf(row))
          for (int m = 0; m < std::min(members->Count(), kMembersAhead); ++m)
            __builtin_prefetch(members->GetItem(m)->GetText().constData());
  }

private:
  // The steps' distances in rows: each a little behind the step it follows.
  static constexpr int kNode = 10, kRow = 8, kMembers = 6, kValues = 4, kTexts = 2;
  static constexpr int kMembersAhead = 8;

  const TTableRowDstAbs* RowAt(int i) const {
    const TRowNode* node = FNodes[size_t(FOrder[size_t(i)])];
    return node ? node->GetRow() : nullptr;
  }
  // Made members only: a row that keeps its text is not read here.
  static const TJsonObject* MembersOf(const TTableRowDstAbs* aRow) {
    if (aRow->HasDeferredMembers() || aRow->GetKind() != TJsonKind::jkObject) return nullptr;
    return aRow->FindObject();
  }

  const std::vector<TRowNode*>& FNodes;
  const std::vector<int>& FOrder;
};

}  // namespace

TTreeModelDst::TMarks TTreeModelDst::MarkPlaces(bool aKeepSubtrees, const TPredicate& aAccepts,
                                                const TMarks* aWithin) const {
  TMarks marks(FPlaceNodes.size(), 0);
  const auto inside = [aWithin](int place) {
    return !aWithin || ((*aWithin)[size_t(place)] & kKept);
  };
  const int levels = int(FLevelStarts.size()) - 1;
  const TRowsAhead ahead(FPlaceNodes, FByLevel);
  // Keeping subtrees tests a node only when no node above it was accepted: from the top down.
  if (aKeepSubtrees)
    for (int level = 0; level < levels; ++level)
      for (int i = FLevelStarts[size_t(level)]; i < FLevelStarts[size_t(level) + 1]; ++i) {
        ahead.Before(i, FLevelStarts[size_t(level) + 1]);
        const int place = FByLevel[size_t(i)];
        if (!inside(place)) continue;
        const int parent = FParentPlaces[size_t(place)];
        if (parent >= 0 && (marks[size_t(parent)] & (kAccepted | kCovered)))
          marks[size_t(place)] |= kCovered;
        else if (aAccepts(FPlaceNodes[size_t(place)]))
          marks[size_t(place)] |= kAccepted;
      }
  // Keeping paths tests a node only when none of its descendants was kept: from the bottom up.
  for (int level = levels - 1; level >= 0; --level)
    for (int i = FLevelStarts[size_t(level)]; i < FLevelStarts[size_t(level) + 1]; ++i) {
      if (!aKeepSubtrees) ahead.Before(i, FLevelStarts[size_t(level) + 1]);
      const int place = FByLevel[size_t(i)];
      if (!inside(place)) continue;
      quint8& mark = marks[size_t(place)];
      if (!aKeepSubtrees && !(mark & kHasKept) && aAccepts(FPlaceNodes[size_t(place)]))
        mark |= kAccepted;
      if (!(mark & (kAccepted | kCovered | kHasKept))) continue;
      mark |= kKept;
      const int parent = FParentPlaces[size_t(place)];
      if (parent >= 0) marks[size_t(parent)] |= kHasKept;
    }
  return marks;
}

bool TTreeModelDst::CopyMarked(const TMarks& aMarks, std::unique_ptr<TRowNode>& aCopy) const {
  aCopy.reset();
  TRowNode* root = FFullTree->GetRoot();
  if (!root || root != FPlaceNodes[0]) return false;
  if (!(aMarks[0] & kKept)) return true;
  const auto bareCopy = [](TRowNode* node) {
    return std::unique_ptr<TRowNode>(static_cast<TRowNode*>(node->CreateNode()));
  };
  std::unique_ptr<TRowNode> copy = bareCopy(root);
  // Walked from a list of its own: a parent chain may be very deep.
  std::vector<std::pair<TRowNode*, TRowNode*>> pending{{root, copy.get()}};
  while (!pending.empty()) {
    auto [source, target] = pending.back();
    pending.pop_back();
    for (int i = 0; i < source->ChildCount(); ++i) {
      TRowNode* child = source->GetRowChild(i);
      const int place = child->GetPlace();
      if (place <= 0 || size_t(place) >= FPlaceNodes.size() || FPlaceNodes[size_t(place)] != child)
        return false;
      if (!(aMarks[size_t(place)] & kKept)) continue;
      std::unique_ptr<TRowNode> childCopy = bareCopy(child);
      pending.emplace_back(child, childCopy.get());
      target->AddChild(childCopy.release());
    }
  }
  aCopy = std::move(copy);
  return true;
}

std::unique_ptr<TRowTree> TTreeModelDst::TreeOfMarks(const TMarks& aMarks) {
  std::unique_ptr<TRowNode> root;
  if (!CopyMarked(aMarks, root)) {
    ForgetPlaces();
    return nullptr;
  }
  return PMake<TRowTree>(std::move(root));
}

TTreePath TTreeModelDst::ParentPathIn(TRowTree* aTree, qint64 aParentId) {
  if (aParentId != 0) return FindPath(aTree->GetRoot(), aParentId);
  if (!aTree->GetRoot()) aTree->SetRoot(PMake<TRowNode>());
  return TTreePath{aTree->GetRoot()};
}

TRowNode* TTreeModelDst::AddRow(TTableRowDstAbs* aRow, TFieldDstAbs* aParentField) {
  if (!aRow) return nullptr;
  ForgetPlaces();
  const qint64 parentId = aRow->GetChildInteger(aParentField ? aParentField->GetName() : QString());
  const TTreePath fullPath = ParentPathIn(FFullTree.get(), parentId);
  TRowNode* result = AddNodeAtPathEnd(fullPath, aRow);
  // Under a parent kept with its whole subtree the row belongs to the filtered rows as the
  // next build would make them, whether it passes the filter itself or not.
  bool filtered = !FFilter || RowPassesFilter(aRow);
  for (int i = 1; !filtered && FIncludeChildNodes && i < fullPath.size(); ++i)
    filtered = NodePassesFilter(fullPath[i]);
  if (FFilteredTree && FFilter)
    result =
        filtered ? AddNodeAtPathEnd(ParentPathIn(FFilteredTree.get(), parentId), aRow) : nullptr;
  // The search copy holds filtered rows only.
  if (FSearchTree && HasSearchText())
    result = filtered && MatchesPath(aRow, FSearchText)
                 ? AddNodeAtPathEnd(ParentPathIn(FSearchTree.get(), parentId), aRow)
                 : nullptr;
  return result;
}

TRowNode* TTreeModelDst::AddNodeAtPathEnd(const TTreePath& aPath, TTableRowDstAbs* aRow) {
  if (aPath.isEmpty()) return nullptr;
  auto* node = PNew<TRowNode>(aRow);
  aPath.last()->AddChild(node);
  return node;
}

void TTreeModelDst::RemovePathEnd(const TTreePath& aPath) {
  if (aPath.size() < 2) return;
  aPath[aPath.size() - 2]->RemoveChild(aPath.last());
}

void TTreeModelDst::RemoveRow(TTableRowDstAbs* aRow) {
  if (!aRow) return;
  ForgetPlaces();
  for (TRowTree* tree : {FFullTree.get(), FFilteredTree.get(), FSearchTree.get()})
    if (tree) RemovePathEnd(FindPath(tree->GetRoot(), aRow->GetRowId()));
}

TTreePath TTreeModelDst::FindPath(TRowNode* aRoot, qint64 aRowId) {
  TTreePath path;
  if (!aRoot) return path;
  TRowTree::TPredicate isTarget = [aRowId](TRowNode* node) {
    return node->GetRow() && node->GetRowId() == aRowId;
  };
  // Pre-order from the root, as the tree's Find walks, without owning the root.
  std::vector<TRowNode*> pending{aRoot};
  TRowNode* target = nullptr;
  while (!pending.empty() && !target) {
    TRowNode* node = pending.back();
    pending.pop_back();
    if (isTarget(node)) target = node;
    for (int i = node->ChildCount() - 1; i >= 0 && !target; --i)
      pending.push_back(node->GetRowChild(i));
  }
  for (TRowNode* node = target; node; node = static_cast<TRowNode*>(node->GetParent())) {
    path.prepend(node);
    if (node == aRoot) break;
  }
  return path;
}

TTreePath TTreeModelDst::GetPathInTree(TRowTree* aTree, qint64 aRowId) {
  return aTree ? FindPath(aTree->GetRoot(), aRowId) : TTreePath();
}

TTreePath TTreeModelDst::GetPath(qint64 aRowId) { return GetPathInTree(GetActiveTree(), aRowId); }

TTreePath TTreeModelDst::GetPathOfRow(TTableRowDstAbs* aRow) {
  return aRow ? GetPath(aRow->GetRowId()) : TTreePath();
}

bool TTreeModelDst::MatchesPath(TTableRowDstAbs* aRow, const QString& aText) {
  return aRow && aRow->MatchesSearchText(aText, nullptr, nullptr);
}

bool TTreeModelDst::MatchesRow(TRowConditionAbs* aCondition, TTableRowDstAbs* aRow) {
  if (!aCondition || !aRow) return false;
  TGridRow gridRow;
  gridRow.SetRow(aRow);
  return aCondition->Evaluate(&gridRow);
}

bool TTreeModelDst::RowPassesFilter(TTableRowDstAbs* aRow) { return MatchesRow(FFilter, aRow); }

bool TTreeModelDst::NodePassesFilter(TRowNode* aNode) {
  return aNode && RowPassesFilter(aNode->GetRow());
}

bool TTreeModelDst::IsRowVisible(TTableRowDstAbs* aRow) {
  return (!FFilter || RowPassesFilter(aRow)) &&
         (!HasSearchText() || MatchesPath(aRow, FSearchText));
}

TRowTree* TTreeModelDst::GetActiveTree() const {
  if (HasSearchText() && FSearchTree) return FSearchTree.get();
  if (FFilter && FFilteredTree) return FFilteredTree.get();
  return FFullTree.get();
}

TRowNode* TTreeModelDst::GetChild(TRowNode* aNode, int aIndex) {
  return aNode && aIndex >= 0 && aIndex < aNode->ChildCount() ? aNode->GetRowChild(aIndex)
                                                              : nullptr;
}

int TTreeModelDst::GetChildCount(TRowNode* aNode) { return aNode ? aNode->ChildCount() : 0; }

int TTreeModelDst::IndexOfChild(TRowNode* aParent, TRowNode* aChild) {
  if (!aParent || !aChild || aChild->GetParent() != aParent) return -1;
  for (int i = 0; i < aParent->ChildCount(); ++i)
    if (aParent->GetChild(i) == aChild) return i;
  return -1;
}

TRowNode* TTreeModelDst::GetRoot() { return GetActiveTree()->GetRoot(); }

bool TTreeModelDst::IsLeaf(TRowNode* aNode) { return !aNode || aNode->IsLeaf(); }

void TTreeModelDst::SetSearchText(const QString& aText) {
  if (aText == FSearchText) return;
  FSearchText = aText;
  // An empty text leaves the old copy as it is: it is only no longer in effect.
  if (!FSearchText.isEmpty()) RebuildSearchTree();
}

void TTreeModelDst::SetFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes) {
  const bool flagChanged = aIncludeChildNodes != FIncludeChildNodes;
  FIncludeChildNodes = aIncludeChildNodes;
  // The same condition with another flag keeps or drops subtrees otherwise: made again.
  if (aCondition == FFilter && !(flagChanged && aCondition)) return;
  FFilter = aCondition;
  if (FFilter) RebuildFilteredTree();
  if (HasSearchText()) RebuildSearchTree();
}

void TTreeModelDst::RebuildFilteredTree() {
  FFilteredTree.reset();
  FFilteredMarks.clear();
  const TPredicate passes = [this](TRowNode* node) { return NodePassesFilter(node); };
  if (PlacesReady()) {
    TMarks marks = MarkPlaces(FIncludeChildNodes, passes, nullptr);
    if ((FFilteredTree = TreeOfMarks(marks))) {
      FFilteredMarks = std::move(marks);
      return;
    }
  }
  FFilteredTree = FFullTree->Filter(FIncludeChildNodes, passes);
}

void TTreeModelDst::RebuildSearchTree() {
  FSearchTree.reset();
  const bool inFiltered = FFilter && FFilteredTree;
  if (PlacesReady() && (!inFiltered || !FFilteredMarks.empty())) {
    const TPredicate matches = [this](TRowNode* node) { return node->MatchesText(FSearchText); };
    if ((FSearchTree =
             TreeOfMarks(MarkPlaces(false, matches, inFiltered ? &FFilteredMarks : nullptr))))
      return;
  }
  TRowTree* source = inFiltered ? FFilteredTree.get() : FFullTree.get();
  FSearchTree = source->FilterBySearchText(FSearchText);
}
