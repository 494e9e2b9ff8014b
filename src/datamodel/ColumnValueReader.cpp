#include "datamodel/ColumnValueReader.h"

#include <typeinfo>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableRow.h"
#include "foundation/JsonParser.h"

// The node a row's kept text is read into: each member goes where the reader says.
class TColumnValueReader::TMembers : public TJsonValue {
public:
  explicit TMembers(TColumnValueReader* reader) : FReader(reader) {}
  TJsonValue* CreateChild(const QString& key) override { return FReader->ChildFor(key); }

private:
  TColumnValueReader* FReader;
};

TColumnValueReader::TColumnValueReader(std::vector<IGridColumn*> columns)
    : FMembers(std::make_unique<TMembers>(this)) {
  FIgnored.SetDontAddToParent(true);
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
  // A member listed before the rest was kept (other than the row's id value) would take a kept
  // member's text itself.
  const TJsonObject* listed = TJsonParser::ListedMembers(row);
  const int count = listed ? listed->Count() : 0;
  return count == 0 || (count == 1 && row->GetIdValue() && listed->GetItem(0) == row->GetIdValue());
}

bool TColumnValueReader::Bind(TTableDstAbs* table, TTableRowDstAbs* row) {
  FTable = table;
  FRow = row;
  for (TSlot& slot : FSlots) {
    if (slot.key.isEmpty() || slot.sameAs >= 0) continue;
    TDataDstAbs* standIn = NextStandIn(slot);
    slot.used = 0;
    if (!standIn->ShowsOwnTextAlone()) return false;
  }
  return true;
}

TDataDstAbs* TColumnValueReader::NextStandIn(TSlot& slot) {
  if (slot.used == slot.standIns.size()) {
    // As the row makes the value of a member it reads (TTableRowDstAbs::GetValueForKey).
    TFieldDstAbs* field = FTable->FindBoundField(slot.key);
    if (!field) field = GetDefaultField();
    std::unique_ptr<TDataDstAbs> made(field->GetFieldDefinition()->CreateValue());
    made->SetOwner(FRow, field);
    made->SetKey(slot.key);
    // Read for the reader, never listed by the node the text is read into.
    made->SetDontAddToParent(true);
    slot.standIns.push_back(std::move(made));
  }
  TDataDstAbs* standIn = slot.standIns[slot.used++].get();
  standIn->SetOwnerRow(FRow);
  return standIn;
}

TJsonValue* TColumnValueReader::ChildFor(const QString& key) {
  // The row reads its id member into its own id value, which stays as it is.
  if (FRow->GetIdValue() && key == QLatin1String("id")) return &FIgnored;
  const size_t position = FPosition++;
  int found = -1;
  if (position < FOrder.size() && FOrder[position].first == key) {
    found = FOrder[position].second;
  } else {
    for (size_t i = 0; i < FSlots.size(); ++i)
      if (FSlots[i].sameAs < 0 && FSlots[i].key == key) {
        found = int(i);
        break;
      }
    if (position >= FOrder.size()) FOrder.resize(position + 1);
    FOrder[position] = {key, found};
  }
  if (found < 0) return &FIgnored;
  TSlot& slot = FSlots[size_t(found)];
  // A key repeated in the row sets its one value again, as the row's own reading does.
  if (slot.readAt == FSerial) return slot.standIns[slot.used - 1].get();
  slot.readAt = FSerial;
  return NextStandIn(slot);
}

void TColumnValueReader::Take(IGridRow* line) {
  ++FSerial;
  TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
  // Only the plain line shows its row's members by the column names alone.
  FTookKept = line && typeid(*line) == typeid(TGridRow) && CanReadKept(row);
  if (FTookKept) {
    FRow = row;
    FPosition = 0;
    TJsonParser::ReadKeptMembersInto(row, FMembers.get());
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
      slot.value = slot.standIns[slot.used - 1].get();
    } else {
      // Not in the kept text: a member listed before it, the row's id value, or none.
      const TJsonObject* listed = TJsonParser::ListedMembers(row);
      slot.value = listed ? dynamic_cast<TDataDstAbs*>(listed->FindExact(slot.key)) : nullptr;
    }
  }
  // Columns of other kinds read the row as it is (which may read its kept members).
  if (FTookKept)
    for (TSlot& slot : FSlots)
      if (slot.column && slot.key.isEmpty()) slot.value = line->GetValueForColumn(slot.column);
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

}  // namespace

class TKeptRowSearch::TMembers : public TJsonValue {
public:
  explicit TMembers(TKeptRowSearch* search) : FSearch(search) {}
  TJsonValue* CreateChild(const QString& key) override { return FSearch->ChildFor(key); }

private:
  TKeptRowSearch* FSearch;
};

TKeptRowSearch::TKeptRowSearch(TGridColumnHolderAbs* columnHolder)
    : FHolder(columnHolder), FMembers(std::make_unique<TMembers>(this)) {
  FIgnored.SetDontAddToParent(true);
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
  FOrder.clear();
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
  FSlots.push_back(std::move(slot));
  return int(FSlots.size() - 1);
}

TJsonValue* TKeptRowSearch::ChildFor(const QString& key) {
  // The row reads its id member into its own id value, which stays as it is.
  if (FRow->GetIdValue() && key == QLatin1String("id")) return &FIgnored;
  const size_t position = FPosition++;
  int found;
  if (position < FOrder.size() && FOrder[position].first == key) {
    found = FOrder[position].second;
  } else {
    found = SlotFor(key);
    if (position >= FOrder.size()) FOrder.resize(position + 1);
    FOrder[position] = {key, found};
  }
  TSlot& slot = FSlots[size_t(found)];
  if (!slot.searchKey && !slot.shown) return &FIgnored;
  if (!slot.usable) {
    FRefused = true;
    return &FIgnored;
  }
  // A key repeated in the row sets its one value again, as the row's own reading does.
  if (slot.readAt != FSerial) {
    slot.readAt = FSerial;
    slot.standIn->SetOwnerRow(FRow);
    FRead.push_back(found);
  }
  return slot.standIn.get();
}

bool TKeptRowSearch::MatchesKept(TTableRowDstAbs* row, const QString& text, bool& matched) {
  TTableDstAbs* table = row->GetTable();
  if (!table) return false;
  // A member listed before the rest was kept (other than the row's id value) would take a kept
  // member's text itself.
  const TJsonObject* listed = TJsonParser::ListedMembers(row);
  const int count = listed ? listed->Count() : 0;
  TDataDstAbs* id = row->GetIdValue();
  if (count > 1 || (count == 1 && (!id || listed->GetItem(0) != id || HoldsRows(id)))) return false;
  if (table != FTable) Bind(table, row);
  ++FSerial;
  FRow = row;
  FPosition = 0;
  FRead.clear();
  FRefused = false;
  if (!TJsonParser::ReadKeptMembersInto(row, FMembers.get()) || FRefused) return false;
  // The row's members in their order: the listed id value, then the kept ones.
  matched = true;
  if (count == 1 && id->IsFieldValue() && IsSearchKey(row, id) && id->MatchesSearchText(text))
    return true;
  for (int s : FRead)
    if (FSlots[size_t(s)].searchKey && FSlots[size_t(s)].standIn->MatchesSearchText(text))
      return true;
  // Then each column's value; one searched already answers as it did.
  for (size_t c = 0; c < FColumnSlots.size(); ++c) {
    const TSlot& slot = FSlots[size_t(FColumnSlots[c])];
    TDataDstAbs* value = nullptr;
    if (slot.readAt == FSerial) {
      if (slot.searchKey) continue;
      value = slot.standIn.get();
    } else if (count == 1 && listed->GetItem(0)->GetKey() == slot.key && id->IsFieldValue()) {
      value = id;
    }
    if (value && value->MatchesSearchText(text)) return true;
  }
  matched = false;
  return true;
}

bool TKeptRowSearch::MatchesMade(TTableRowDstAbs* row, const QString& text, bool& matched) {
  const int count = row->Count();
  if (FMade.size() < size_t(count)) FMade.resize(size_t(count));
  matched = true;
  // The row's members: whether one is a search key follows from its key and definition, the
  // same at the same place row after row.
  for (int i = 0; i < count; ++i) {
    TJsonValue* member = row->GetItem(i);
    if (!member || !member->IsFieldValue()) continue;
    auto* value = static_cast<TDataDstAbs*>(member);
    TMadeMember& known = FMade[size_t(i)];
    if (known.definition != value->GetDefinition() || known.key != value->GetKey() ||
        known.table != row->GetTable()) {
      known.definition = value->GetDefinition();
      known.key = value->GetKey();
      known.table = row->GetTable();
      known.searchKey = IsSearchKey(row, value);
    }
    if (!known.searchKey) continue;
    // A table value is searched by its first row: left to the row itself.
    if (HoldsRows(value)) return false;
    if (value->MatchesSearchText(text)) return true;
  }
  // Then each column's member, found where the last row held it.
  if (FMadeColumns.size() < FColumnKeys.size()) FMadeColumns.resize(FColumnKeys.size(), -1);
  for (size_t c = 0; c < FColumnKeys.size(); ++c) {
    const QString& key = FColumnKeys[c];
    int& at = FMadeColumns[c];
    TJsonValue* member = at >= 0 && at < count ? row->GetItem(at) : nullptr;
    if (!member || member->GetKey() != key) {
      member = row->FindChild(key);
      at = member ? row->IndexOf(member) : -1;
    }
    if (member && member->IsFieldValue() &&
        static_cast<TDataDstAbs*>(member)->MatchesSearchText(text))
      return true;
  }
  matched = false;
  return true;
}
