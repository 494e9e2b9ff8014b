#include "datamodel/ColumnValueReader.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <typeinfo>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/KeptRowValues.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableRow.h"
#include "foundation/JsonParser.h"

TColumnValueReader::TColumnValueReader(std::vector<IGridColumn*> columns) {
  FSlots.resize(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    TSlot& slot = FSlots[i];
    slot.column = columns[i];
    IGridColumn* column = columns[i];
    // A plain field's column shows the row's member of its name (see TGridRow).
    if (column && (column->ColumnType == 0 || column->ColumnType == 1) && !column->Name.isEmpty() &&
        !column->Name.contains(QLatin1Char('.'))) {
      slot.key = JsonLowerKey(column->Name);
      FUsable = true;
      for (size_t earlier = 0; earlier < i && slot.sameAs < 0; ++earlier)
        if (FSlots[earlier].key == slot.key) slot.sameAs = int(earlier);
    }
  }
}

TColumnValueReader::~TColumnValueReader() = default;

void TColumnValueReader::Recycle() {
  for (TSlot& slot : FSlots) slot.used = 0;
}

bool TColumnValueReader::CanReadKept(TTableRowDstAbs* row) {
  if (!FUsable || !row || !row->HasDeferredMembers()) return false;
  TTableDstAbs* table = row->GetTable();
  if (!table) return false;
  if (!FBound) {
    FBound = true;
    FUsable = Bind(table, row);
    if (!FUsable) return false;
  }
  if (table != FTable) return false;
  return ListsOnlyItsIdBesideKeptText(row);
}

bool TColumnValueReader::Bind(TTableDstAbs* table, TTableRowDstAbs* row) {
  FTable = table;
  FRow = row;
  FIdField = table->FindBoundField(QStringLiteral("id"));
  if (!FIdField) FIdField = GetDefaultField();
  for (TSlot& slot : FSlots) {
    if (slot.key.isEmpty() || slot.sameAs >= 0) continue;
    TDataDstAbs* standIn = NextStandIn(slot);
    slot.used = 0;
    // A member no row keeps as text (the row's own id, a field the select left out) needs no
    // stand-in: only the rows whose kept text holds such a member make their values.
    // A value of no class of its own shows its own text, whatever it holds beside it.
    slot.standsIn = standIn->ShowsOwnTextAlone() ||
                    (FReadsShown &&
                     (standIn->ShowsSameForSameText() || typeid(*standIn) == typeid(TDataDstAbs)));
    slot.readsFresh = slot.standsIn && !standIn->ShowsOwnTextAlone();
    slot.asText = slot.wantsText && slot.standsIn &&
                  standIn->GetKeptTextSearch() == TDataDstAbs::TKeptTextSearch::ktAsShown;
  }
  // Columns of one member share its value: its text only where all of them asked for it.
  for (TSlot& slot : FSlots)
    if (slot.sameAs >= 0 && !slot.wantsText) FSlots[size_t(slot.sameAs)].asText = false;
  // A column of another kind reads the row itself, which may make its values: the members are
  // then read before it.
  FReadsOnDemand = std::all_of(FSlots.begin(), FSlots.end(), [](const TSlot& slot) {
    return !slot.column || !slot.key.isEmpty();
  });
  return true;
}

void TColumnValueReader::ReadPending(TSlot& slot) {
  slot.pending = false;
  slot.value = NextStandIn(slot, slot.readsFresh);
  TJsonParser::ReadKeptValue(slot.token, slot.value);
}

namespace {

// Whether a member's value token may hold a line break, which a text value may show otherwise:
// a raw one, or any escape of one (\n, \r, \u...; an escaped backslash before such a letter
// is counted too). Asked of most members of most rows: no call.
[[gnu::always_inline]] inline bool MayBreakLine(QByteArrayView token) {
  if (token.isEmpty()) return false;
  const char* const end = token.data() + token.size();
  for (const char* c = token.data();; ++c) {
    c = json_kept::FindFirstOf(c, end, '\n', '\r', '\\');
    if (c == end) return false;
    if (*c != '\\' || (c + 1 != end && (c[1] == 'n' || c[1] == 'r' || c[1] == 'u'))) return true;
  }
}

}  // namespace

bool TColumnValueReader::ShownTextOf(size_t index, QString& text) const {
  QByteArrayView token;
  if (!ShownTokenOf(index, token)) return false;
  TJsonParser::ReadKeptText(token, text);
  return true;
}

bool TColumnValueReader::ShownTokenOf(size_t index, QByteArrayView& token) const {
  const TSlot& own = FSlots[index];
  const TSlot& slot = own.sameAs >= 0 ? FSlots[size_t(own.sameAs)] : own;
  if (!FTookKept || !slot.asText || slot.readAt != FSerial || !slot.tookText) return false;
  token = slot.token;
  return true;
}

std::unique_ptr<TDataDstAbs> MakeStandIn(TTableDstAbs* table, TTableRowDstAbs* row,
                                         const QString& key) {
  TFieldDstAbs* field = table->FindBoundField(key);
  if (!field) field = GetDefaultField();
  std::unique_ptr<TDataDstAbs> made(field->GetFieldDefinition()->CreateValue());
  made->SetOwner(row, field);
  made->SetKey(key);
  // Read for the reader, never listed by the node the text is read into.
  made->SetDontAddToParent(true);
  return made;
}

TDataDstAbs* TColumnValueReader::NextStandIn(TSlot& slot, bool fresh) {
  if (slot.used == slot.standIns.size()) slot.standIns.emplace_back();
  std::unique_ptr<TDataDstAbs>& standIn = slot.standIns[slot.used++];
  if (!standIn || fresh) standIn = MakeStandIn(FTable, FRow, slot.key);
  standIn->SetOwnerRow(FRow);
  return standIn.get();
}

namespace {

// Rows leave out the members they hold no value of, so a key's place changes from row to row and
// the places' keys change with it: a key met at another place before has the slot found there.
// The id is left to the place's own look-up, as its slot depends on the row.
bool KnownElsewhere(const TKeptMemberPlaces& places, size_t position, QByteArrayView key,
                    int& slot) {
  if (key.size() == 2 && (key[0] | 0x20) == 'i' && (key[1] | 0x20) == 'd') return false;
  for (size_t other = 0;; ++other) {
    const QByteArrayView known = places.KnownAt(other);
    if (known.isEmpty()) return false;
    if (other != position && known.size() == key.size() &&
        std::memcmp(known.data(), key.data(), size_t(key.size())) == 0) {
      slot = places.KnownSlotAt(other);
      return true;
    }
  }
}

// The slot of a key not met at its place in the row before: found by its bytes where it was met
// at another, else looked up. Kept out of the loops over members, which seldom need it.
template <class Resolve>
[[gnu::noinline]] int SlotOfMovedKey(TKeptMemberPlaces& places, size_t position, QByteArrayView key,
                                     bool rowHasId, Resolve resolve) {
  int slot = -1;
  if (KnownElsewhere(places, position, key, slot)) return slot;
  return places.SlotAt(position, key, rowHasId, resolve);
}

}  // namespace

bool TColumnValueReader::ReadKept(TTableRowDstAbs* row) {
  // Only the members a column shows are read; the others are stepped over unread. Nothing is
  // read before every shown member is known to have a stand-in.
  FFound.clear();
  FKeptStart = nullptr;
  TKeptMemberSteps members(row);
  TJsonParser::TKeptMember member;
  // An array or an object is made only as the row makes its members, but into a fresh
  // stand-in, as the row's own value would take it. The first byte tells a nested value
  // (TJsonParser::IsNestedValue), looked at without a call for every member of every row.
  const auto take = [this, &member](int found) {
    const TSlot& shown = FSlots[size_t(found)];
    const char first = member.value.isEmpty() ? '\0' : member.value.front();
    if (!shown.standsIn || ((first == '[' || first == '{') && !shown.readsFresh)) return false;
    FFound.push_back({found, member.value});
    return true;
  };
  // A row of the layout read last holds the same keys at the same places, whose slots stand.
  const quint64 layout = TJsonParser::KeptLayout(row);
  if (layout != 0 && layout == FLayout) {
    for (size_t position = 0; position < FLayoutSteps.size(); ++position) {
      const auto [keySize, found] = FLayoutSteps[position];
      if (!members.NextOfKeySize(member, keySize)) break;
      if (position == 0) FKeptStart = member.key.data();
      if (found < 0) continue;
      TSlot& slot = FSlots[size_t(found)];
      // A member read on demand is only noted, which a row that turns out unreadable leaves
      // unasked (Take reads it otherwise): noted here at once, but for a key met again.
      if (!FReadsOnDemand || slot.readAt == FSerial) {
        if (!take(found)) return false;
        continue;
      }
      const char first = member.value.isEmpty() ? '\0' : member.value.front();
      if (!slot.standsIn || ((first == '[' || first == '{') && !slot.readsFresh)) return false;
      slot.readAt = FSerial;
      slot.token = member.value;
      slot.tookText = slot.asText && !MayBreakLine(member.value);
      slot.pending = !slot.tookText;
    }
  } else {
    FLayout = 0;
    FLayoutSteps.clear();
    // The keys met at each place before are compared as the members are stepped over.
    for (size_t position = 0;; ++position) {
      bool same = false;
      if (!members.Next(member, FPlaces.KnownAt(position), &same)) break;
      if (position == 0) FKeptStart = member.key.data();
      int found = -1;
      if (same)
        found = FPlaces.KnownSlotAt(position);
      else if (!KnownElsewhere(FPlaces, position, member.key, found))
        found =
            FPlaces.SlotAt(position, member.key, FRow->HasIdValue(), [this](const QString& lower) {
              for (size_t i = 0; i < FSlots.size(); ++i)
                if (FSlots[i].sameAs < 0 && FSlots[i].key == lower) return int(i);
              return -1;
            });
      FLayoutSteps.push_back({member.key.size(), found});
      if (found >= 0 && !take(found)) return false;
    }
    FLayout = layout;
  }
  for (const auto& [found, value] : FFound) {
    TSlot& slot = FSlots[size_t(found)];
    // A key repeated in the row sets its one value again, as the row's own reading does: the
    // last text counts.
    const bool again = slot.readAt == FSerial;
    slot.readAt = FSerial;
    if (again && slot.pending) ReadPending(slot);
    if (slot.asText && !MayBreakLine(value)) {
      slot.tookText = true;
      slot.token = value;
      continue;
    }
    const bool reused = again && !slot.tookText;
    slot.tookText = false;
    if (FReadsOnDemand && !reused) {
      slot.pending = true;
      slot.token = value;
      continue;
    }
    TDataDstAbs* standIn =
        reused ? slot.standIns[slot.used - 1].get() : NextStandIn(slot, slot.readsFresh);
    TJsonParser::ReadKeptValue(value, standIn);
    slot.value = standIn;
  }
  return true;
}

void TColumnValueReader::Take(IGridRow* line) {
  ++FSerial;
  for (TSlot& slot : FSlots) slot.pending = false;
  TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
  // Only the plain line shows its row's members by the column names alone.
  FTookKept = line && typeid(*line) == typeid(TGridRow) && CanReadKept(row);
  if (FTookKept) {
    FRow = row;
    FTookKept = ReadKept(row);
  }
  for (TSlot& slot : FSlots) {
    if (!slot.column) {
      slot.value = nullptr;
    } else if (!FTookKept) {
      slot.value = line ? line->GetValueForColumn(slot.column) : nullptr;
    } else if (slot.key.isEmpty()) {
      slot.value = nullptr;
    } else if (slot.sameAs >= 0) {
      slot.value = FSlots[size_t(slot.sameAs)].value;
    } else if (slot.readAt == FSerial) {
      // Read already, to be read on demand, or kept as its text.
      if (slot.tookText) slot.value = nullptr;
    } else {
      // Not in the kept text: a member listed before it, the row's id value, or none.
      const TJsonObject* listed = TJsonParser::ListedMembers(row);
      TJsonValue* member = listed ? listed->FindExact(slot.key) : nullptr;
      if (!member && slot.key == QLatin1String("id") && row->HasIdValue()) {
        // An id value due stays due where a stand-in shows what it would; else it is made now,
        // beside the kept text.
        if (TDataDstAbs* standIn = row->FindIdValue() ? nullptr : IdStandIn(slot, row)) {
          slot.value = standIn;
          continue;
        }
        member = row->GetIdValue();
      }
      slot.value = dynamic_cast<TDataDstAbs*>(member);
    }
  }
  // Columns of other kinds read the row as it is (which may read its kept members); where
  // members are read on demand there are none.
  if (FTookKept && !FReadsOnDemand)
    for (TSlot& slot : FSlots)
      if (slot.column && slot.key.isEmpty()) slot.value = line->GetValueForColumn(slot.column);
}

const char* TColumnValueReader::KeptTextStart() const {
  // A column of another kind may have made the row's values since.
  return FTookKept && FRow->HasDeferredMembers() ? FKeptStart : nullptr;
}

TDataDstAbs* TColumnValueReader::IdStandIn(TSlot& slot, TTableRowDstAbs* row) {
  // The stand-ins are of the field the row's id value would be made of, and read the key the
  // row bears, the id's decimal text, as the value made then reads it.
  if (!slot.standsIn || !FIdField || row->GetIdField() != FIdField) return nullptr;
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, row->GetRowId());
  const QByteArrayView text(digits, written.ptr - digits);
  if (written.ec != std::errc() || row->GetKey() != QLatin1StringView(text)) return nullptr;
  TDataDstAbs* standIn = NextStandIn(slot, slot.readsFresh);
  TJsonParser::ReadKeptValue(text, standIn);
  return standIn;
}

// --- TKeptRowSearch ----------------------------------------------------------------------------

namespace {

// A value of a table domain is searched by its first row.
bool HoldsRows(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  return definition && definition->TableDomainId > 0;
}

// A value the row's quick search looks at whatever the columns: a search key of the row, else a
// searchable identifying or caption field.
bool IsSearchKey(TTableRowDstAbs* row, TDataDstAbs* value) {
  if (row->IsSearchKeyValue(value)) return true;
  TDataDefinition* definition = value->GetDefinition();
  if (definition && definition->DontSearch) return false;
  return (definition && definition->Ident) || row->IsCaptionField(value->GetKey());
}

// A member token that may hold a letter: any byte beyond ASCII, or an ASCII letter. Long
// number texts are read (they might not stay finite).
bool TokenMayHoldLetter(QByteArrayView token) {
  if (token.size() > 32) return true;
  for (char c : token) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 0x80 || unsigned((u | 0x20) - 'a') < 26u) return true;
  }
  return false;
}

// The same for a value's text.
bool TextMayHoldLetter(const QString& text) {
  if (text.size() > 32) return true;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x80 || unsigned((u | 0x20) - 'a') < 26u) return true;
  }
  return false;
}

// Keys read by one parse share their text: most compare by their address alone.
bool SameKey(const QString& a, const QString& b) {
  return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

}  // namespace

TKeptRowSearch::TKeptRowSearch(TGridColumnHolderAbs* columnHolder) : FHolder(columnHolder) {
  TGridColumnList* columns = columnHolder ? columnHolder->GetColumnList() : nullptr;
  // Without columns the row searches every member it holds (not only the search keys).
  FUsable = columns != nullptr;
  for (int c = 0; FUsable && c < columns->GetCount(); ++c) {
    IGridColumn* column = columns->GetColumn(c);
    // Only columns that show a member of the row by its name: the lines of a grid with columns
    // of other kinds may hold values of their own, which the search looks at first.
    if (column && (column->ColumnType == 0 || column->ColumnType == 1) && !column->Name.isEmpty() &&
        !column->Name.contains(QLatin1Char('.')))
      FColumnKeys.push_back(JsonLowerKey(column->Name));
    else
      FUsable = false;
  }
}

TKeptRowSearch::~TKeptRowSearch() = default;

bool TKeptRowSearch::Matches(IGridRow* line, const QString& text) {
  FSearchedKept = false;
  TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
  // Only the plain line shows its row's members by the column names alone.
  if (FUsable && row && typeid(*line) == typeid(TGridRow) && !line->OwnsRow()) {
    bool matched = false;
    if (row->HasDeferredMembers()) {
      if (MatchesKept(row, text, matched)) {
        FSearchedKept = true;
        return matched;
      }
    } else if (MatchesMade(row, text, matched)) {
      return matched;
    }
  }
  return line && line->MatchesSearchText(text, FHolder);
}

void TKeptRowSearch::Bind(TTableDstAbs* table, TTableRowDstAbs* row) {
  FTable = table;
  FRow = row;
  FSlots.clear();
  FPlaces.Clear();
  FColumnSlots.clear();
  for (const QString& key : FColumnKeys) {
    const int slot = SlotFor(key);
    FSlots[size_t(slot)].shown = true;
    FColumnSlots.push_back(slot);
  }
}

int TKeptRowSearch::SlotFor(const QString& key) {
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (FSlots[i].key == key) return int(i);
  TSlot slot;
  slot.key = key;
  // As the row makes the value of a member it reads (TTableRowDstAbs::GetValueForKey).
  TFieldDstAbs* field = FTable->FindBoundField(key);
  if (!field) field = GetDefaultField();
  slot.standIn.reset(field->GetFieldDefinition()->CreateValue());
  slot.standIn->SetOwner(FRow, field);
  slot.standIn->SetKey(key);
  slot.standIn->SetDontAddToParent(true);
  slot.usable = slot.standIn->ShowsOwnTextAlone() && !HoldsRows(slot.standIn.get());
  slot.searchKey = IsSearchKey(FRow, slot.standIn.get());
  slot.kept = quint8(slot.standIn->GetKeptTextSearch());
  TDataDefinition* definition = slot.standIn->GetDefinition();
  slot.mode = quint8(definition ? definition->SearchMode : TSearchMode::smContains);
  FSlots.push_back(std::move(slot));
  return int(FSlots.size() - 1);
}

bool TKeptRowSearch::MemberMatches(TSlot& slot, const QString& text, bool cheapOnly,
                                   bool& decided) {
  using K = TDataDstAbs::TKeptTextSearch;
  decided = true;
  switch (K(slot.kept)) {
    case K::ktAsShown: {
      // Its text was read in the first look and holds a line break: its value decides.
      if (slot.valueDecidesAt == FSerial) break;
      // Most texts hold no escape: their bytes are searched as they stand.
      if (FFolded.IsSet() && TSearchMode(slot.mode) == TSearchMode::smContains) {
        // The member's bytes lie among the row's: where they read as they stand, the look at
        // the row's bytes decided.
        // Escapes and line breaks make only characters such a search does not hold, so that
        // its match lies among the bytes as they stand: the look decided too, but for an
        // escape of a code.
        if (!RowMayHoldSearch() &&
            (!HasOddBytes(slot.token) || (FSearchBreakFree && !HasCodeEscape(slot.token))))
          return false;
        const QByteArrayView raw = TJsonParser::KeptTokenBytes(slot.token);
        bool plain = true;
        for (const char c : raw) plain &= (c != '\\') & (c != '\r');
        const int found = plain ? FFolded.FindInUtf8(raw) : -1;
        if (found >= 0) return found == 1;
      }
      TJsonParser::ReadKeptText(slot.token, FText);
      // A line break shows as the class shows it.
      if (!FText.contains(QLatin1Char('\r')))
        return TDataDstAbs::SearchMatches(FText, text, TSearchMode(slot.mode));
      // Shown as a blank or as itself, it takes no part in a match of a search without blanks
      // and breaks: a blank stands for it.
      if (FSearchBreakFree && FFolded.IsSet() &&
          TSearchMode(slot.mode) == TSearchMode::smContains) {
        char16_t* units = reinterpret_cast<char16_t*>(FText.data());
        for (qsizetype i = 0; i < FText.size(); ++i)
          if (units[i] == u'\r' || units[i] == u'\n') units[i] = u' ';
        const int found = FFolded.FindInUtf16(FText);
        if (found >= 0) return found == 1;
      }
      slot.valueDecidesAt = FSerial;
      break;
    }
    case K::ktLettersFromText:
      if (FSearchHasLetter && !TokenMayHoldLetter(slot.token)) return false;
      break;
    case K::ktRead:
      break;
  }
  // Literals only: a string's escapes could spell one text in several ways.
  TSlot::TMemo* const memoEnd = slot.memo + std::size(slot.memo);
  const bool memoable = K(slot.kept) == K::ktRead && !slot.token.isEmpty() &&
                        slot.token.front() != '"' &&
                        slot.token.size() <= qsizetype(sizeof(slot.memo[0].bytes));
  if (memoable)
    for (TSlot::TMemo* m = slot.memo; m != memoEnd; ++m)
      if (m->size == slot.token.size() &&
          std::memcmp(m->bytes, slot.token.data(), size_t(m->size)) == 0)
        return m->matched;
  if (cheapOnly) {
    decided = false;
    return false;
  }
  ++FMembersRead;
  slot.standIn->SetOwnerRow(FRow);
  TJsonParser::ReadKeptValue(slot.token, slot.standIn.get());
  const bool matched = slot.standIn->MatchesSearchText(text);
  if (memoable) {
    TSlot::TMemo& m = slot.memo[slot.memoNext];
    slot.memoNext = quint8((slot.memoNext + 1) % std::size(slot.memo));
    std::memcpy(m.bytes, slot.token.data(), size_t(slot.token.size()));
    m.size = quint8(slot.token.size());
    m.matched = matched;
  }
  return matched;
}

bool TKeptRowSearch::MatchesKept(TTableRowDstAbs* row, const QString& text, bool& matched) {
  using K = TDataDstAbs::TKeptTextSearch;
  TTableDstAbs* table = row->GetTable();
  if (!table) return false;
  // A member listed before the rest was kept (other than the row's id value) would take a kept
  // member's text itself.
  const TJsonObject* listed = TJsonParser::ListedMembers(row);
  const int count = listed ? listed->Count() : 0;
  TDataDstAbs* id = row->FindIdValue();
  if (count > 1 || (count == 1 && (!id || listed->GetItem(0) != id || HoldsRows(id)))) return false;
  // An id value still due is searched as a listed one, made only where it is searched.
  const bool idDue = count == 0 && row->HasIdValue();
  if (table != FTable) Bind(table, row);
  TakeSearch(text);
  ++FSerial;
  FRow = row;
  FRead.clear();
  TKeptMemberSteps members(row);
  TJsonParser::TKeptMember member;
  FRowBytes = {};
  FRowScan = 0;
  const char* rowEnd = nullptr;
  for (size_t position = 0;; ++position) {
    bool same = false;
    if (!members.Next(member, FPlaces.KnownAt(position), &same)) break;
    if (!FRowBytes.data()) FRowBytes = member.key;
    rowEnd = member.value.data() + member.value.size();
    const int found = same
                          ? FPlaces.KnownSlotAt(position)
                          : SlotOfMovedKey(FPlaces, position, member.key, FRow->HasIdValue(),
                                           [this](const QString& lower) { return SlotFor(lower); });
    if (found < 0) continue;
    TSlot& slot = FSlots[size_t(found)];
    if (!slot.searchKey && !slot.shown) continue;
    // A member the search looks at cannot stand in (nor can an array or an object): the row is
    // searched as before.
    const char first = member.value.isEmpty() ? 0 : member.value.front();
    if (!slot.usable || first == '[' || first == '{') return false;
    // A key repeated in the row sets its one value again: the last text counts.
    if (slot.readAt != FSerial) {
      slot.readAt = FSerial;
      FRead.push_back(found);
    }
    slot.token = member.value;
  }
  if (rowEnd) FRowBytes = QByteArrayView(FRowBytes.data(), rowEnd - FRowBytes.data());
  matched = true;
  // The listed id value, searched where a search key or a column's member.
  if ((count == 1 && id->IsFieldValue()) || idDue) {
    static const QString kIdKey = QStringLiteral("id");
    const QString& idKey = id ? id->GetKey() : kIdKey;
    TFieldDstAbs* idField = id ? nullptr : row->GetIdField();
    TDataDefinition* idDefinition = id ? id->GetDefinition() : idField->GetFieldDefinition();
    // Whether it is a search key follows from its key and definition, as for made rows.
    TMadeMember& known = FKeptId;
    if (known.definition != idDefinition || known.table != table || !SameKey(known.key, idKey)) {
      if (!id) id = row->GetIdValue();
      known.definition = id->GetDefinition();
      known.table = table;
      known.key = id->GetKey();
      known.searchKey = IsSearchKey(row, id);
      known.kept = quint8(id->GetKeptTextSearch());
      TDataDefinition* definition = id->GetDefinition();
      known.mode = quint8(definition ? definition->SearchMode : TSearchMode::smContains);
    }
    bool searched = known.searchKey;
    for (size_t c = 0; !searched && c < FColumnSlots.size(); ++c)
      searched = FSlots[size_t(FColumnSlots[c])].readAt != FSerial &&
                 idKey == FSlots[size_t(FColumnSlots[c])].key;
    if (searched && !id) id = row->GetIdValue();
    // The id was read from its member as a stand-in would be: its text decides as a member's.
    if (searched && K(known.kept) == K::ktLettersFromText && FSearchHasLetter &&
        !TextMayHoldLetter(id->GetText()))
      searched = false;
    if (searched && K(known.kept) == K::ktAsShown && FFolded.IsSet() &&
        TSearchMode(known.mode) == TSearchMode::smContains) {
      // A text of ASCII alone (digits, most often) is searched as its bytes.
      const QString& idText = id->GetText();
      char bytes[32];
      bool plain = idText.size() <= qsizetype(sizeof bytes);
      for (qsizetype i = 0; plain && i < idText.size(); ++i) {
        const char16_t u = idText.at(i).unicode();
        plain = u < 0x80 && u != '\r';
        bytes[i] = char(u);
      }
      if (plain) {
        if (FFolded.FindInUtf8(QByteArrayView(bytes, idText.size())) == 1) return true;
        searched = false;
      }
    }
    if (searched && id->MatchesSearchText(text)) return true;
  }
  // Whether a line matches does not depend on the order its members are looked at in: those
  // decided by their text alone go first.
  FPending.clear();
  for (int s : FRead) {
    bool decided = false;
    if (MemberMatches(FSlots[size_t(s)], text, true, decided)) return true;
    if (!decided) FPending.push_back(s);
  }
  for (int s : FPending) {
    bool decided = false;
    if (MemberMatches(FSlots[size_t(s)], text, false, decided)) return true;
  }
  matched = false;
  return true;
}

bool TKeptRowSearch::RowMayHoldSearch() {
  if (FRowScan == 0) {
    FRowScan = FFolded.MayOccurInUtf8(FRowBytes) ? 1 : 2;
    // Escapes and carriage returns read or show otherwise than their bytes: the first of them.
    const auto* begin = FRowBytes.data();
    const auto size = size_t(FRowBytes.size());
    const auto* escape = static_cast<const char*>(std::memchr(begin, '\\', size));
    const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', size));
    FRowOdd = escape && cr ? std::min(escape, cr) : escape ? escape : cr;
    if (!FRowOdd) FRowOdd = begin + size;
  }
  return FRowScan == 1;
}

bool TKeptRowSearch::HasCodeEscape(QByteArrayView token) {
  // An escaped backslash before a "u" is counted too.
  for (qsizetype i = 0; i + 1 < token.size(); ++i)
    if (token[i] == '\\' && token[i + 1] == 'u') return true;
  return false;
}

bool TKeptRowSearch::HasOddBytes(QByteArrayView token) const {
  const char* end = token.data() + token.size();
  if (end <= FRowOdd) return false;
  for (const char c : token)
    if (c == '\\' || c == '\r') return true;
  return false;
}

void TKeptRowSearch::TakeSearch(const QString& text) {
  if (text.constData() == FSearch.constData() && text.size() == FSearch.size()) return;
  FSearch = text;
  FSearchHasLetter = TDataDstAbs::HoldsLetter(text);
  FSearchBreakFree = std::none_of(text.cbegin(), text.cend(), [](QChar c) {
    const char16_t folded = char16_t(QChar::toCaseFolded(char32_t(c.unicode())));
    return folded <= u' ' || folded == u'"' || folded == u'\\' || folded == u'/';
  });
  FFolded.Set(text);
  for (TSlot& slot : FSlots)
    for (TSlot::TMemo& m : slot.memo) m.size = 0xFF;
}

bool TKeptRowSearch::MadeMatches(TDataDstAbs* value, const TMadeMember& known,
                                 const QString& text) {
  using K = TDataDstAbs::TKeptTextSearch;
  // As every class's own search begins: a value that shows no letter never holds one.
  if (FSearchHasLetter && !value->MayShowLetters()) return false;
  // A class that shows its stored text is searched in that text where it stands.
  if (K(known.kept) == K::ktAsShown && TSearchMode(known.mode) == TSearchMode::smContains) {
    const int found = FFolded.FindInUtf16(value->GetText());
    if (found >= 0) return found == 1;
  }
  return value->MatchesSearchText(text);
}

bool TKeptRowSearch::MatchesMade(TTableRowDstAbs* row, const QString& text, bool& matched) {
  // An object's member list is looked at directly, once for the row.
  const TJsonObject* list =
      row->GetKind() == TJsonKind::jkObject ? TJsonParser::ListedMembers(row) : nullptr;
  TakeSearch(text);
  const int count = list ? list->Count() : row->Count();
  if (FMade.size() < size_t(count)) FMade.resize(size_t(count));
  FMembers.resize(size_t(count));
  TTableDstAbs* const table = row->GetTable();
  matched = true;
  // Whether every member is a field value under the key, definition and table the place held
  // when the columns were last found by key: then they are at the same places again.
  bool sameKeys = FColumnsFound && count == FColumnsCount;
  // The row's members: whether one is a search key follows from its key and definition, the
  // same at the same place row after row.
  for (int i = 0; i < count; ++i) {
    TJsonValue* member = list ? list->GetItem(i) : row->GetItem(i);
    if (!member || !member->IsFieldValue()) {
      FMembers[size_t(i)] = nullptr;
      sameKeys = false;
      continue;
    }
    auto* value = static_cast<TDataDstAbs*>(member);
    FMembers[size_t(i)] = value;
    TMadeMember& known = FMade[size_t(i)];
    if (known.definition != value->GetDefinition() || known.table != table ||
        !SameKey(known.key, value->GetKey())) {
      // The columns' places are found again, even where this row ends before they are.
      sameKeys = false;
      FColumnsFound = false;
      known.definition = value->GetDefinition();
      known.key = value->GetKey();
      known.table = row->GetTable();
      known.searchKey = IsSearchKey(row, value);
      known.kept = quint8(value->GetKeptTextSearch());
      TDataDefinition* definition = value->GetDefinition();
      known.mode = quint8(definition ? definition->SearchMode : TSearchMode::smContains);
    }
    if (!known.searchKey) continue;
    // A table value is searched by its first row: left to the row itself.
    if (HoldsRows(value)) return false;
    if (MadeMatches(value, known, text)) return true;
  }
  // Then each column's member, found by its key where the row's keys are not the same as
  // those it was found among last.
  if (FMadeColumns.size() < FColumnKeys.size()) FMadeColumns.resize(FColumnKeys.size(), -1);
  if (!sameKeys) {
    for (size_t c = 0; c < FColumnKeys.size(); ++c) {
      const QString& key = FColumnKeys[c];
      int& at = FMadeColumns[c];
      TJsonValue* member = at >= 0 && at < count ? row->GetItem(at) : nullptr;
      if (!member || !SameKey(member->GetKey(), key)) {
        member = row->FindChild(key);
        at = member ? row->IndexOf(member) : -1;
      }
      // A member that is no field value is not searched.
      if (at >= 0 && !FMembers[size_t(at)]) at = -1;
    }
    FColumnsFound = std::find(FMembers.begin(), FMembers.end(), nullptr) == FMembers.end();
    FColumnsCount = count;
  }
  for (size_t c = 0; c < FColumnKeys.size(); ++c) {
    const int at = FMadeColumns[c];
    // Every field value's place was brought up to date above.
    if (at >= 0 && MadeMatches(FMembers[size_t(at)], FMade[size_t(at)], text)) return true;
  }
  matched = false;
  return true;
}

// --- TKeptKeyFinder ------------------------------------------------------------------------------

void TKeptKeyFinder::SetKey(const QString& key) {
  if (key == FKey) return;
  FKey = key;
  FPlaces.clear();
  FLayout = 0;
}

void TKeptKeyFinder::Find(const TJsonValue* row, QByteArrayView& token, bool& found, bool& nested) {
  found = nested = false;
  const quint64 layout = TJsonParser::KeptLayout(row);
  if (layout != 0 && layout == FLayout) {
    found = FLayoutPlace >= 0 &&
            TJsonParser::KeptValueAt(row, FLayoutKeySizes.data(), FLayoutPlace, token);
    nested = found && TJsonParser::IsNestedValue(token);
    return;
  }
  TKeptMemberSteps members(row);
  TJsonParser::TKeptMember member;
  // Where no key is there twice, the first one met is the last.
  const bool once = TJsonParser::KeptKeysOnce(row);
  size_t place = 0;
  for (;; ++place) {
    if (place >= FPlaces.size()) FPlaces.resize(place + 1);
    auto& [raw, isKey] = FPlaces[place];
    bool same = false;
    if (!members.Next(member, raw, &same)) break;
    if (!same) {
      raw = member.key.toByteArray();
      isKey = JsonLowerKey(QString::fromUtf8(member.key)) == FKey;
    }
    // A key repeated in the row sets its value again: the last text counts.
    if (isKey) {
      token = member.value;
      found = true;
      nested = nested || TJsonParser::IsNestedValue(member.value);
      if (once) break;
    }
  }
  if (layout != 0 && once) {
    FLayout = layout;
    FLayoutPlace = found ? int(place) : -1;
    FLayoutKeySizes.clear();
    for (size_t i = 0; found && i <= place; ++i) FLayoutKeySizes.push_back(FPlaces[i].first.size());
  }
}
