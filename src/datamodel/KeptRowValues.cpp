#include "datamodel/KeptRowValues.h"

#include <algorithm>
#include <cstring>

#include "datamodel/ColumnValueReader.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "foundation/JsonKeptSteps.h"
#include "foundation/JsonParser.h"

TKeptRowValues::TKeptRowValues(std::vector<QString> keys) {
  FSlots.resize(keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    FSlots[i].key = std::move(keys[i]);
    FSlots[i].isId = FSlots[i].key == QLatin1String("id");
  }
}

TKeptRowValues::~TKeptRowValues() = default;

bool ListsOnlyItsIdBesideKeptText(const TTableRowDstAbs* row) {
  const TJsonObject* listed = TJsonParser::ListedMembers(row);
  const int count = listed ? listed->Count() : 0;
  return count == 0 ||
         (count == 1 && row->FindIdValue() && listed->GetItem(0) == row->FindIdValue());
}

bool TKeptRowValues::Take(TTableRowDstAbs* row) {
  FRow = nullptr;
  if (!row || !row->HasDeferredMembers() || !row->GetTable()) return false;
  if (!ListsOnlyItsIdBesideKeptText(row)) return false;
  if (row->GetTable() != FTable) {
    // Stand-ins take the fields of the row's table.
    FTable = row->GetTable();
    for (TSlot& slot : FSlots) slot.standIn.reset();
  }
  FRow = row;
  for (TSlot& slot : FSlots) {
    slot.found = false;
    slot.read = false;
  }
  const bool hasId = row->HasIdValue();
  // Rows of a layout met before, each key there once, hold the same keys at the same places.
  const quint64 layout = TJsonParser::KeptLayout(row);
  const bool planned = layout != 0 && TJsonParser::KeptKeysOnce(row);
  if (planned) {
    const auto plan = std::find_if(FPlans.begin(), FPlans.end(),
                                   [layout](const TLayoutPlan& p) { return p.layout == layout; });
    if (plan != FPlans.end()) {
      TakePlanned(*plan, hasId);
      return true;
    }
  }
  TLayoutPlan made;
  made.layout = layout;
  size_t needed = 0;
  // A select's rows leave out the members they hold no value of, so a key's place changes from
  // row to row, while the key that follows another mostly stays: the key met after the last one
  // the last time is compared first.
  TKeptMemberSteps members(row);
  TJsonParser::TKeptMember member;
  for (int previous = -1;;) {
    const int expected = previous < 0 ? FFirstKey : FKnown[size_t(previous)].next;
    const QByteArrayView known =
        expected >= 0 ? QByteArrayView(FKnown[size_t(expected)].raw) : QByteArrayView();
    bool same = false;
    if (!members.Next(member, known, &same)) break;
    int index = expected;
    if (!same) {
      index = KnownKey(member.key);
      (previous < 0 ? FFirstKey : FKnown[size_t(previous)].next) = index;
    }
    previous = index;
    const TKnownKey& key = FKnown[size_t(index)];
    if (planned) {
      made.places.push_back({key.raw.size() + 3, key.slot, key.isId});
      if (key.slot >= 0) needed = made.places.size();
    }
    // The row's own id member is read into its id value.
    const int found = hasId && key.isId ? -1 : key.slot;
    if (found < 0) continue;
    // A key repeated in the row sets its one value again: the last text counts.
    TSlot& slot = FSlots[size_t(found)];
    slot.found = true;
    slot.token = member.value;
  }
  if (planned) {
    made.lastEndsText = needed > 0 && needed == made.places.size();
    made.places.resize(needed);
    // A few layouts take turns in a select's rows; one of another kind of row may follow.
    if (FPlans.size() >= 64) FPlans.erase(FPlans.begin());
    FPlans.push_back(std::move(made));
  }
  return true;
}

void TKeptRowValues::TakePlanned(const TLayoutPlan& plan, bool hasId) {
  if (plan.places.empty()) return;
  // Kept text is checked by the parse: each step ends at a byte it looked at (see
  // TKeptMemberSteps), and the plan's keys are this row's, byte for byte.
  const QByteArrayView text = TJsonParser::TKeptMembers(FRow).Text();
  if (text.isEmpty()) return;
  const char* s = text.data();
  const char* const brace = text.data() + text.size() - 1;
  for (size_t place = 0;;) {
    const TLayoutPlan::TPlace& key = plan.places[place];
    // Blanks may stand before a key.
    while (*s != '"') ++s;
    s += key.skip;
    const char* const start = s;
    const bool last = ++place == plan.places.size();
    // The row's last value is followed by the closing brace, or by a comma and the brace: an
    // array, an object or a text that closes right before the brace ends there, unwalked (a
    // long list of resources is the last member of a task row).
    const char closer = *start == '[' ? ']' : *start == '{' ? '}' : *start == '"' ? '"' : 0;
    s = last && plan.lastEndsText && closer && brace - 1 > start && brace[-1] == closer
            ? brace
            : json_kept::PastValue(start);
    const int found = hasId && key.isId ? -1 : key.slot;
    if (found >= 0) {
      TSlot& slot = FSlots[size_t(found)];
      slot.found = true;
      slot.token = QByteArrayView(start, s - start);
    }
    if (last) return;
    if (*s == ',') ++s;
  }
}

int TKeptRowValues::KnownKey(QByteArrayView key) {
  // The few keys of a table are told apart by their bytes.
  const auto known = std::find_if(FKnown.begin(), FKnown.end(), [key](const TKnownKey& k) {
    return k.raw.size() == key.size() &&
           std::memcmp(k.raw.constData(), key.data(), size_t(key.size())) == 0;
  });
  if (known != FKnown.end()) return int(known - FKnown.begin());
  const QString lower = JsonLowerKey(QString::fromUtf8(key));
  TKnownKey made{key.toByteArray(), -1, lower == QLatin1String("id")};
  for (size_t i = 0; i < FSlots.size(); ++i)
    if (FSlots[i].key == lower) made.slot = int(i);
  FKnown.push_back(std::move(made));
  return int(FKnown.size()) - 1;
}

TDataDstAbs* TKeptRowValues::Value(size_t index) {
  TSlot& slot = FSlots[index];
  if (!FRow) return nullptr;
  // The row's id value (made now when due, beside the kept text): its text is the row's id,
  // never what the text says.
  if (slot.isId && FRow->HasIdValue()) return FRow->GetIdValue();
  if (!slot.found) return nullptr;
  if (slot.read) return slot.standIn.get();
  slot.read = true;
  // An array or an object adds to the value it is read into: it takes a new one.
  if (!slot.standIn || TJsonParser::IsNestedValue(slot.token)) {
    // As the row makes the value of a member it reads (TTableRowDstAbs::GetValueForKey).
    TFieldDstAbs* field = FTable->FindBoundField(slot.key);
    if (!field) field = GetDefaultField();
    slot.standIn.reset(field->GetFieldDefinition()->CreateValue());
    slot.standIn->SetOwner(FRow, field);
    slot.standIn->SetKey(slot.key);
    slot.standIn->SetDontAddToParent(true);
  }
  slot.standIn->SetOwnerRow(FRow);
  TJsonParser::ReadKeptValue(slot.token, slot.standIn.get());
  return slot.standIn.get();
}
