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
