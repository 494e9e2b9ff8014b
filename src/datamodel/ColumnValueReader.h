#pragma once
// The values of a few columns over many lines at once (widths, sums) without making the values of
// table rows still kept as text: such a row's members are read into stand-in values of their
// fields, bound to the row as its own values would be, where every column's value class shows
// what it holds from its own text alone. Other lines, columns and rows give their own values.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "datamodel/DataValue.h"
#include "foundation/Json.h"
#include "foundation/JsonKeptSteps.h"
#include "foundation/JsonParser.h"

// The members a node keeps as text, in their order, as TJsonParser::TKeptMembers steps through
// them, without a call per member: a filter looks at every member of row after row. The parse
// checked the kept text, so that each step, as the parse's own, ends at a character it checked
// there (a key's closing quote, a text's, a literal's end, the closing brace).
class TKeptMemberSteps {
public:
  explicit TKeptMemberSteps(const TJsonValue* node) {
    TJsonParser::TKeptMembers members(node);
    // The first member as the parse's steps give it; the next begin after it.
    if (members.Next(FFirst)) FAt = Past(FFirst.value.data() + FFirst.value.size());
  }
  // The next member. A select's rows hold the same keys at the same places: `known`, the raw key
  // met at this place before, is compared as the key's bytes are stepped over, and `same` tells
  // whether it was the key.
  bool Next(TJsonParser::TKeptMember& member, QByteArrayView known = {}, bool* same = nullptr) {
    if (FFirst.key.data()) {
      member = FFirst;
      FFirst = {};
      // Compared without a call, as the members after it are.
      if (same)
        *same = !known.isEmpty() && member.key.size() == known.size() &&
                std::memcmp(member.key.data(), known.data(), size_t(known.size())) == 0;
      return true;
    }
    const char* s = FAt;
    if (!s || *s == '}') return false;
    while (*s != '"') ++s;
    const char* const key = ++s;
    const bool knownHere = !known.isEmpty() && IsKnownKey(key, known);
    s = knownHere ? key + known.size() : json_kept::FindFirstOf(key, '"', '"', '"');
    if (same) *same = knownHere;
    member.key = QByteArrayView(key, s - key);
    // The quote and the colon.
    s += 2;
    const char* const start = s;
    s = json_kept::PastValue(s);
    member.value = QByteArrayView(start, s - start);
    FAt = Past(s);
    return true;
  }

  // The same for a row whose keys are known, byte for byte (KeptLayout): the next member's key
  // is `keySize` bytes, stepped over unread.
  bool NextOfKeySize(TJsonParser::TKeptMember& member, qsizetype keySize) {
    if (FFirst.key.data()) {
      member = FFirst;
      FFirst = {};
      return true;
    }
    const char* s = FAt;
    if (!s || *s == '}') return false;
    while (*s != '"') ++s;
    const char* const key = ++s;
    member.key = QByteArrayView(key, keySize);
    // The closing quote and the colon.
    s = key + keySize + 2;
    const char* const start = s;
    s = json_kept::PastValue(s);
    member.value = QByteArrayView(start, s - start);
    FAt = Past(s);
    return true;
  }

private:
  // Whether the key starting at `key` is `known`, which holds no quote: its bytes and the
  // closing quote after them. Short keys are compared sixteen bytes at once where both lie
  // within a page (a read there cannot fault: a key shorter than the known one ends at its
  // quote, which the known key lacks, whatever is read past it; hence no address checks in
  // sanitized builds).
  __attribute__((no_sanitize_address)) static bool IsKnownKey(const char* key,
                                                              QByteArrayView known) {
    const qsizetype size = known.size();
#if defined(__SSE2__)
    const auto withinPage = [](const char* p) {
      return (reinterpret_cast<std::uintptr_t>(p) & 4095) <= 4096 - 16;
    };
    if (size < 16 && withinPage(key) && withinPage(known.data())) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(key));
      const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(known.data()));
      const unsigned equal = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
      const unsigned all = (1u << size) - 1;
      return (equal & all) == all && key[size] == '"';
    }
#endif
    // Byte by byte, up to the first that differs: the key's closing quote at the latest.
    qsizetype i = 0;
    while (i < size && key[i] == known[i]) ++i;
    return i == size && key[i] == '"';
  }

  // Past the comma after a value.
  static const char* Past(const char* s) { return *s == ',' ? s + 1 : s; }

  TJsonParser::TKeptMember FFirst;
  const char* FAt = nullptr;
};

// One key's member in row after row kept as text. A select's rows hold their members in the
// same order: the raw key met at a place before is compared as it is stepped over, and rows of
// the key layout met last (each key there once) step straight to the key's place.
class TKeptKeyFinder {
public:
  // The key lower-cased (JsonLowerKey); another key forgets what the rows showed of this one.
  void SetKey(const QString& key);
  const QString& Key() const { return FKey; }
  // The value token of the key in the row's kept text, the last one where a key is there
  // twice; `found` false where the row lacks it, `nested` where a value of it is an array or an
  // object.
  void Find(const TJsonValue* row, QByteArrayView& token, bool& found, bool& nested);

private:
  QString FKey;
  // Per member place, the raw key met there last and whether it is the key.
  std::vector<std::pair<QByteArray, bool>> FPlaces;
  // The last key layout whose keys are each there once (0 for none): the place of the key
  // there (-1 when it holds none) and the sizes of its keys up to that place.
  quint64 FLayout = 0;
  int FLayoutPlace = -1;
  std::vector<qsizetype> FLayoutKeySizes;
};

// The slot each member place of kept rows leads to. A select's rows hold their members in the
// same order row after row, so a place whose key is the one seen there last keeps its slot
// without the key being lower-cased and looked up again.
class TKeptMemberPlaces {
public:
  // The slot of the raw key at that place: -1 for the row's own id member, which the row
  // reads into its id value, else what resolve gives for the lower-cased key.
  template <class Resolve>
  int SlotAt(size_t position, QByteArrayView key, bool rowHasId, Resolve resolve) {
    if (position < FPlaces.size()) {
      // This runs for every member of every row: short keys compare as a call.
      const QByteArray& known = FPlaces[position].first;
      if (known.size() == key.size() &&
          std::memcmp(known.constData(), key.data(), size_t(key.size())) == 0)
        return FPlaces[position].second;
    }
    const QString lower = JsonLowerKey(QString::fromUtf8(key));
    const int found = rowHasId && lower == QLatin1String("id") ? -1 : resolve(lower);
    if (position >= FPlaces.size()) FPlaces.resize(position + 1);
    FPlaces[position] = {key.toByteArray(), found};
    return found;
  }
  // The raw key met at that place last (empty for none), and its slot.
  QByteArrayView KnownAt(size_t position) const {
    return position < FPlaces.size() ? QByteArrayView(FPlaces[position].first) : QByteArrayView();
  }
  int KnownSlotAt(size_t position) const { return FPlaces[position].second; }
  void Clear() { FPlaces.clear(); }

private:
  std::vector<std::pair<QByteArray, int>> FPlaces;
};

class IGridColumn;
class IGridRow;
class TGridColumnHolderAbs;
class TDataDefinition;
class TDataDstAbs;
class TFieldDstAbs;
class TTableDstAbs;
class TTableRowDstAbs;

// A value as the row makes one for the key (TTableRowDstAbs::GetValueForKey), for a reader of
// the row's kept text: bound to the row and its field, never listed by the row.
std::unique_ptr<TDataDstAbs> MakeStandIn(TTableDstAbs* table, TTableRowDstAbs* row,
                                         const QString& key);

class TColumnValueReader {
public:
  // The columns (nullptr stands for none) stay the caller's and outlive the reader.
  explicit TColumnValueReader(std::vector<IGridColumn*> columns);
  ~TColumnValueReader();
  TColumnValueReader(const TColumnValueReader&) = delete;
  TColumnValueReader& operator=(const TColumnValueReader&) = delete;

  // Reads the line's values of the columns; ValueOf answers them until the next Take.
  void Take(IGridRow* line);
  // The value of the column at that index in the line taken last (nullptr for none, as the
  // line's GetValueForColumn). A stand-in stays as it is until Recycle.
  TDataDstAbs* ValueOf(size_t index) {
    TSlot& slot = FSlots[index];
    if (!FTookKept) return slot.value;
    TSlot& own = slot.sameAs >= 0 ? FSlots[size_t(slot.sameAs)] : slot;
    if (own.pending) ReadPending(own);
    return own.value;
  }
  // Of a line taken from its kept text whose member of the column is not read yet (ValueOf
  // reads it) or kept as its text: true, with the member's value token. A stand-in of the
  // member's class shows the same for the same token.
  bool UnreadTokenOf(size_t index, QByteArrayView& token) const {
    const TSlot& slot = FSlots[index];
    const TSlot& own = slot.sameAs >= 0 ? FSlots[size_t(slot.sameAs)] : slot;
    if (!FTookKept || !(own.pending || (own.tookText && own.readAt == FSerial))) return false;
    token = own.token;
    return true;
  }
  IGridColumn* Column(size_t index) const { return FSlots[index].column; }
  // A value of the class the column's kept members are read into, bound as they are (nullptr
  // before a kept line or for a column of another kind).
  TDataDstAbs* StandInOf(size_t index) const {
    const TSlot& slot =
        FSlots[index].sameAs >= 0 ? FSlots[size_t(FSlots[index].sameAs)] : FSlots[index];
    return slot.standIns.empty() ? nullptr : slot.standIns.front().get();
  }
  // The stand-ins handed out so far may be used again.
  void Recycle();
  // Whether the line taken last was read from its kept text.
  bool TookKeptText() const { return FTookKept; }
  // Where the text the line taken last was read from starts (its first member's key, as
  // TJsonParser::TKeptMembers gives it) while its row still keeps it; else nullptr.
  const char* KeptTextStart() const;
  // Asks, before the first Take, for the column's member as the text its value would show where
  // its class shows a member's text as it is (a text with a line break excepted): such a member
  // of a kept row is then not read into a stand-in, and ValueOf answers nullptr for it.
  void WantShownText(size_t index) { FSlots[index].wantsText = true; }
  // Asks, before the first Take, for members whose classes show more than their own text (a
  // reference, a table of rows, a plain value holding an array or an object) to be read into
  // stand-ins too, where every value of the class read from one text shows the same
  // (TDataDstAbs::ShowsSameForSameText): for a caller that only asks what values show.
  void ReadShownValues() { FReadsShown = true; }
  // Of the line taken last: true, with that text, when the column's member was kept so.
  bool ShownTextOf(size_t index, QString& text) const;
  // The same with the member's value token, which ShownTextOf reads as that text.
  bool ShownTokenOf(size_t index, QByteArrayView& token) const;

private:
  struct TSlot {
    IGridColumn* column = nullptr;
    // The member key of a plain column (its lower-cased name); empty for other columns.
    QString key;
    // An earlier slot of the same key, whose value this one shares.
    int sameAs = -1;
    // The stand-ins handed out are the first `used`.
    std::vector<std::unique_ptr<TDataDstAbs>> standIns;
    size_t used = 0;
    // The line whose member a stand-in took last, counted by Take.
    quint64 readAt = 0;
    TDataDstAbs* value = nullptr;
    // Its field's class shows what a member holds from the member's own text alone.
    bool standsIn = true;
    // Its class shows more than its own text (a row it finds, rows or members it reads): each
    // member is read into a fresh stand-in, as into the row's own new value.
    bool readsFresh = false;
    // Asked for as its shown text, and its class shows a member's text as it is.
    bool wantsText = false;
    bool asText = false;
    // The member read last was kept as its text: the value token.
    bool tookText = false;
    QByteArrayView token;
    // The member's token is not read into a stand-in until its value is asked for.
    bool pending = false;
  };

  // Whether the row's members can be read from its kept text for every keyed column.
  bool CanReadKept(TTableRowDstAbs* row);
  // Makes the first stand-in of every keyed column for the table and learns which can stand in.
  bool Bind(TTableDstAbs* table, TTableRowDstAbs* row);
  // Reads the members of the row's kept text that the columns show into stand-ins; false (and
  // nothing read) when one of them has a class that cannot stand in.
  bool ReadKept(TTableRowDstAbs* row);
  // The slot's next stand-in; a new one when fresh (an array read into a value adds to it).
  TDataDstAbs* NextStandIn(TSlot& slot, bool fresh = false);
  void ReadPending(TSlot& slot);
  // The row's id value while it is due, read into the slot's stand-in from the row id as the
  // answer's member would be read into it; nullptr where only the made value can tell.
  TDataDstAbs* IdStandIn(TSlot& slot, TTableRowDstAbs* row);

  std::vector<TSlot> FSlots;
  TTableDstAbs* FTable = nullptr;
  bool FBound = false;
  bool FUsable = false;
  bool FTookKept = false;
  bool FReadsShown = false;
  // Every column shows a member by name: members are read when their values are asked for.
  bool FReadsOnDemand = false;
  quint64 FSerial = 0;
  // The row being read.
  TTableRowDstAbs* FRow = nullptr;
  // The first key of the kept text ReadKept read last.
  const char* FKeptStart = nullptr;
  // The field the stand-ins of the id are made of (see IdStandIn).
  TFieldDstAbs* FIdField = nullptr;
  TKeptMemberPlaces FPlaces;
  // The key layout of the row read last by its keys (0 for none) and, per member place there,
  // its key's size and slot: a row of that layout is read without comparing its keys.
  quint64 FLayout = 0;
  std::vector<std::pair<qsizetype, int>> FLayoutSteps;
  // The shown members of the row being read: slot and value token.
  std::vector<std::pair<int, QByteArrayView>> FFound;
};

// The quick search of grid lines (IGridRow::MatchesSearchText) over rows still kept as text,
// without making their values: each member the search looks at is searched in its kept text
// where its value class shows that text unchanged (or cannot show the search's letters), else
// read into a stand-in of its field's value, bound to the row as the row's own value would be,
// and searched as that value. Grids with columns of other kinds than a member by name, and
// members whose class shows more than its own text, are searched as before, which makes the
// rows' values.
class TKeptRowSearch {
public:
  // The holder (nullptr for none) stays the caller's; its columns do not change while the
  // search is used.
  explicit TKeptRowSearch(TGridColumnHolderAbs* columnHolder);
  ~TKeptRowSearch();
  TKeptRowSearch(const TKeptRowSearch&) = delete;
  TKeptRowSearch& operator=(const TKeptRowSearch&) = delete;

  // What line->MatchesSearchText(text, columnHolder) answers.
  bool Matches(IGridRow* line, const QString& text);
  // Whether the line matched last was searched in its kept text.
  bool SearchedKeptText() const { return FSearchedKept; }
  // How many members of kept rows were read into stand-ins since the search was made.
  quint64 MembersRead() const { return FMembersRead; }

private:
  struct TSlot {
    QString key;
    std::unique_ptr<TDataDstAbs> standIn;
    // How the member's kept text is searched (the stand-in's class tells).
    quint8 kept = 0;
    quint8 mode = 0;
    // The search looks at the member whatever the columns.
    bool searchKey = false;
    // A column shows the member.
    bool shown = false;
    // Its class shows its own text alone, and it holds no rows of its own.
    bool usable = false;
    // The row, counted by Matches, whose member `token` is.
    quint64 readAt = 0;
    // The member's value token in the row's kept text.
    QByteArrayView token;
    // The row, counted by Matches, whose member's text showed that only its value can tell.
    quint64 valueDecidesAt = 0;
    // Of a member read into its stand-in, the last short literals read and whether they
    // matched: a value that shows its own text alone answers the same for the same text, and a
    // yes/no or a choice holds few texts row after row.
    struct TMemo {
      char bytes[14] = {};
      quint8 size = 0xFF;
      bool matched = false;
    };
    TMemo memo[2];
    quint8 memoNext = 0;
  };

  // False when the row cannot be searched in its kept text; else `matched` answers.
  bool MatchesKept(TTableRowDstAbs* row, const QString& text, bool& matched);
  // Whether the member matches, looking at its kept text alone where its class allows.
  bool MemberMatches(TSlot& slot, const QString& text, bool cheapOnly, bool& decided);
  // The same for a row whose values are made, without looking each column's member up by name.
  bool MatchesMade(TTableRowDstAbs* row, const QString& text, bool& matched);
  void Bind(TTableDstAbs* table, TTableRowDstAbs* row);
  int SlotFor(const QString& key);
  // Folds a search text not met last.
  void TakeSearch(const QString& text);
  // Whether the search may be found in the bytes of the row's members, looked at once a row.
  bool RowMayHoldSearch();
  // Whether a member's token holds an escape or a carriage return (RowMayHoldSearch first).
  bool HasOddBytes(QByteArrayView token) const;
  // Whether it may hold an escape of a code ("\u..."), which reads as any character.
  static bool HasCodeEscape(QByteArrayView token);
  struct TMadeMember;
  // Whether a made value matches, as value->MatchesSearchText(text) answers.
  bool MadeMatches(TDataDstAbs* value, const TMadeMember& known, const QString& text);

  TGridColumnHolderAbs* FHolder;
  // Per column, the slot of the member it shows, or -1 for a column that shows none.
  std::vector<int> FColumnSlots;
  std::vector<QString> FColumnKeys;
  // A column reaches beyond the row's members: every line is searched as before.
  bool FUsable = true;
  std::vector<TSlot> FSlots;
  TTableDstAbs* FTable = nullptr;
  TTableRowDstAbs* FRow = nullptr;
  quint64 FSerial = 0;
  quint64 FMembersRead = 0;
  // The slots read for the row, in the order of its members, and those their text alone did
  // not decide.
  std::vector<int> FRead;
  std::vector<int> FPending;
  bool FSearchedKept = false;
  TKeptMemberPlaces FPlaces;
  // The kept row's members' bytes (from the first key to the last value), and whether the
  // search may be found among them: 0 not looked yet, 1 may, 2 cannot.
  QByteArrayView FRowBytes;
  quint8 FRowScan = 0;
  // The first escape or carriage return among those bytes, or their end.
  const char* FRowOdd = nullptr;
  // The search text last asked for, and whether it holds a letter.
  QString FSearch;
  bool FSearchHasLetter = false;
  // It holds nothing an escape (but of a code) or a line break's shown form reads as: no
  // quote, backslash, slash, blank or control character, folded.
  bool FSearchBreakFree = false;
  TFoldedSearch FFolded;
  // Room for a member's text.
  QString FText;
  // Per member place of made rows, what the last row held there.
  struct TMadeMember {
    TDataDefinition* definition = nullptr;
    TTableDstAbs* table = nullptr;
    QString key;
    bool searchKey = false;
    // How its text is searched, as of a member kept as text (see GetKeptTextSearch).
    quint8 kept = 0;
    quint8 mode = 0;
  };
  std::vector<TMadeMember> FMade;
  // The same for the id value listed by kept rows.
  TMadeMember FKeptId;
  // Per column, the member place it was found at in the last made row (-1 for none or a member
  // that is no field value), and whether the places hold for rows whose field values have the
  // keys FMade holds, `FColumnsCount` of them.
  std::vector<int> FMadeColumns;
  bool FColumnsFound = false;
  int FColumnsCount = 0;
  // The made row's members that are field values, by place (nullptr for the others).
  std::vector<TDataDstAbs*> FMembers;
};
