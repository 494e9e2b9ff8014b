#include "datamodel/LayoutRowCache.h"

#include <QtCore/QSet>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/EditValues.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/KeptRowValues.h"
#include "datamodel/RowCache.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableDst.h"
#include "foundation/libMessages.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// Collect-only mode for the length of one fill, switched off also when the fill raises.
class TCollectScope {
public:
  TCollectScope() { SetCollectingRowIds(true); }
  ~TCollectScope() { SetCollectingRowIds(false); }
  TCollectScope(const TCollectScope&) = delete;
  TCollectScope& operator=(const TCollectScope&) = delete;
};

bool IsForeignKey(TDataDefinition* definition) {
  return definition && definition->Domain && definition->Domain->HasKind(dkForeignKey);
}

bool IsForeignKey(TDataDstAbs* value) { return value && IsForeignKey(value->GetDefinition()); }

// Which columns of a grid can show a reference in a line whose row still keeps its members as
// text. Such a row's member takes, when read, the definition of the table's field of its key (else
// the default field's), and its id is the row's own id value where it has one; a plain column
// shows that member, so a column whose field is no reference needs no value made to know.
// Decided once per table the lines' rows belong to.
class TReferenceColumns {
public:
  explicit TReferenceColumns(TGridColumnList* columns) : FColumns(columns) {}

  // False only where the column's value in the row is known to be no reference.
  bool MayRefer(TTableRowDstAbs* row, int column) {
    if (!row || !row->HasDeferredMembers()) return true;
    TTableDstAbs* table = row->GetTable();
    if (!table) return true;
    if (table != FTable) Bind(table);
    TAnswer& answer = FAnswers[size_t(column)];
    if (answer == kUnknown) answer = Decide(table, FColumns->GetColumn(column));
    return Answer(answer, row);
  }

  // Whether any of the columns may show a reference in the row: the columns' answers are joined
  // once per table.
  bool AnyMayRefer(TTableRowDstAbs* row) {
    if (!row || !row->HasDeferredMembers()) return true;
    TTableDstAbs* table = row->GetTable();
    if (!table) return true;
    if (table != FTable) Bind(table);
    if (FJoined == kUnknown) {
      FJoined = kNever;
      for (int c = 0; c < FColumns->GetCount() && FJoined != kMay; ++c) {
        TAnswer& answer = FAnswers[size_t(c)];
        if (answer == kUnknown) answer = Decide(table, FColumns->GetColumn(c));
        if (answer != kNever) FJoined = answer;
      }
    }
    return Answer(FJoined, row);
  }

private:
  enum TAnswer : signed char { kUnknown, kNever, kMay, kById };

  void Bind(TTableDstAbs* table) {
    FTable = table;
    FAnswers.assign(size_t(FColumns->GetCount()), kUnknown);
    FJoined = kUnknown;
  }

  static bool Answer(TAnswer answer, TTableRowDstAbs* row) {
    if (answer == kById) {
      if (TDataDstAbs* id = row->FindIdValue()) return IsForeignKey(id);
      // A value still due would take its field's definition: it is not made to know.
      if (TFieldDstAbs* idField = row->HasIdValue() ? row->GetIdField() : nullptr)
        return IsForeignKey(idField->GetFieldDefinition());
    }
    return answer != kNever;
  }

  static TAnswer Decide(TTableDstAbs* table, IGridColumn* column) {
    // Paths, sums and a line's own values are made as before.
    if (column->ColumnType != 0 && column->ColumnType != 1) return kMay;
    const QString& name = column->Name;
    if (name.isEmpty() || name.contains(QLatin1Char('.'))) return kMay;
    const QString key = JsonLowerKey(name);
    // Extensions, row information and before-copies are no values of a field. Other members
    // whose keys start with "_" are never kept as text: such a member was there before the text
    // came, made by its field as well.
    if (key.startsWith(QLatin1String("_f_")) || key == QLatin1String("_row_info") ||
        key == QLatin1String("_before"))
      return kMay;
    TFieldDstAbs* field = table->FindBoundField(key);
    if (!field) field = GetDefaultField();
    TDataDefinition* definition = field ? field->GetFieldDefinition() : nullptr;
    if (!definition || IsForeignKey(definition)) return kMay;
    // A row with an id value of its own shows that one; one without reads it by the field.
    return key == QLatin1String("id") ? kById : kNever;
  }

  TGridColumnList* FColumns;
  TTableDstAbs* FTable = nullptr;
  std::vector<TAnswer> FAnswers;
  // The columns' answers joined: kMay where one may, else kById where one shows the id.
  TAnswer FJoined = kUnknown;
};

void TellRunaway(const QString& message) {
  if (IsAdminUser()) ShowInfo(message);
}

}  // namespace

// --- TCacheLayoutTable -------------------------------------------------------------------------

TCacheLayoutTable::TCacheLayoutTable() : FRowCache(std::make_unique<TCacheRowTable>(this)) {}

TCacheLayoutTable::~TCacheLayoutTable() {
  const QList<ILayoutCacheManager*> managers = FManagers;
  FManagers.clear();
  for (ILayoutCacheManager* manager : managers) manager->DetachLayoutCache();
  FRowCache.reset();
  FOlderRowCaches.clear();
}

void TCacheLayoutTable::RegisterManager(ILayoutCacheManager* manager) {
  if (manager && !FManagers.contains(manager)) FManagers.append(manager);
}

void TCacheLayoutTable::UnregisterManager(ILayoutCacheManager* manager) {
  FManagers.removeAll(manager);
}

void TCacheLayoutTable::RenewRowCache() {
  FOlderRowCaches.push_back(std::move(FRowCache));
  if (FOlderRowCaches.size() > 2) FOlderRowCaches.erase(FOlderRowCaches.begin());
  FRowCache = std::make_unique<TCacheRowTable>(this);
}

TTableRowDstAbs* TCacheLayoutTable::GetRow(qint64 rowId, qint64 optionId) {
  if (rowId == 0 || optionId == 0) return nullptr;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (descriptor && descriptor->IsCachedWholeOption(optionId))
    return descriptor->GetRow(rowId, optionId);
  for (ILayoutCacheManager* manager : FManagers) {
    if (manager->GetCacheOptionId() != optionId) continue;
    TTableDst* table = manager->GetCacheTable();
    if (TTableRowDstAbs* row = table ? table->FindRowById(rowId) : nullptr) return row;
  }
  TCacheRowTable* cache = descriptor && descriptor->IsRowCachedOption(optionId)
                              ? descriptor->GetGlobalRowCache()
                              : FRowCache.get();
  TTableRowDstAbs* row = cache->FindRow(rowId, optionId);
  if (!row && IsCollectingRowIds()) cache->RequestRow(rowId, optionId);
  return row;
}

bool TCacheLayoutTable::HasPendingRows() const {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return FRowCache->HasPendingRows() ||
         (descriptor && descriptor->GetGlobalRowCache()->HasPendingRows());
}

void TCacheLayoutTable::FetchPendingRows() {
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
    descriptor->GetGlobalRowCache()->FetchPendingRows();
  FRowCache->FetchPendingRows();
}

void TCacheLayoutTable::CollectValues(TDataDstAbs* value, TCacheLayoutTable* cache) {
  if (!value) return;
  if (auto* table = dynamic_cast<TTableDomainDst*>(value)) {
    table->SetTableLayoutCache(cache);
    for (int r = 0; r < table->GetRowCount(); ++r) {
      TTableRowDstAbs* row = table->GetRow(r);
      for (int v = 0; v < row->GetValueCount(); ++v) CollectValues(row->GetValue(v), cache);
    }
    return;
  }
  value->GetDisplayText();
}

bool TCacheLayoutTable::AnyPending(TCacheLayoutTable* cache) {
  if (cache) return cache->HasPendingRows();
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  return descriptor && descriptor->GetGlobalRowCache()->HasPendingRows();
}

void TCacheLayoutTable::ReadInPasses(TCacheLayoutTable* cache, const QString& runaway,
                                     const std::function<void()>& readRows) {
  bool pending = true;
  for (int pass = 1; pending && pass <= MaxFillPasses; ++pass) {
    readRows();
    pending = AnyPending(cache);
    if (pending) FetchPending(cache);
  }
  if (pending) TellRunaway(runaway);
}

void TCacheLayoutTable::FetchPending(TCacheLayoutTable* cache) {
  if (cache) {
    cache->FetchPendingRows();
  } else if (TDataBaseDst* descriptor = TDataBaseDst::Instance()) {
    descriptor->GetGlobalRowCache()->FetchPendingRows();
  }
}

void TCacheLayoutTable::FillEditMapDisplayStrings(TDataEditValuesAbs* editMap,
                                                  TCacheLayoutTable* cache) {
  if (!editMap) return;
  TCollectScope collecting;
  for (int i = 0; i < editMap->Count(); ++i) CollectValues(editMap->GetValue(i), cache);
  if (AnyPending(cache)) FetchPending(cache);
}

void TCacheLayoutTable::FillRowDisplayStrings(TTableRowDstAbs* row, TCacheLayoutTable* cache) {
  if (!row) return;
  TCollectScope collecting;
  for (int i = 0; i < row->GetValueCount(); ++i) CollectValues(row->GetValue(i), cache);
  if (AnyPending(cache)) FetchPending(cache);
}

void TCacheLayoutTable::FillValueDisplayString(TDataDstAbs* value, TCacheLayoutTable* cache) {
  if (!value) return;
  TCollectScope collecting;
  CollectValues(value, cache);
  if (AnyPending(cache)) FetchPending(cache);
}

void TCacheLayoutTable::FillOutsideDataAsDisplayString(TGridDataAbs* gridData,
                                                       TCacheLayoutTable* cache) {
  if (!gridData) return;
  TCollectScope collecting;
  TGridColumnList* columns = gridData->GetColumnList();
  TReferenceColumns references(columns);
  // A plain column of a row kept as text reads its member's text into a stand-in, as the row
  // would read it, and leaves the row as text; columns of one key share their stand-in.
  std::vector<QString> keys;
  std::vector<int> slotOf(size_t(columns->GetCount()), -1);
  for (int c = 0; c < columns->GetCount(); ++c) {
    IGridColumn* column = columns->GetColumn(c);
    const QString& name = column->Name;
    if ((column->ColumnType != 0 && column->ColumnType != 1) || name.isEmpty() ||
        name.contains(QLatin1Char('.')))
      continue;
    const QString key = JsonLowerKey(name);
    if (key.startsWith(QLatin1Char('_'))) continue;
    const auto known = std::find(keys.begin(), keys.end(), key);
    slotOf[size_t(c)] = int(known - keys.begin());
    if (known == keys.end()) keys.push_back(key);
  }
  const size_t slots = keys.size();
  TKeptRowValues kept(std::move(keys));
  // The texts of each key's members met in this pass: equal texts read as equal values.
  std::vector<QSet<QByteArray>> seen(slots);
  ReadInPasses(cache,
               QStringLiteral("Budowanie cache - zapętlenie powyżej 5 poziomu. "
                              "(FillOutsideDataAsDisplayString)"),
               [&] {
                 for (QSet<QByteArray>& texts : seen) texts.clear();
                 for (int r = 0; r < gridData->GetRowCount(); ++r) {
                   IGridRow* gridRow = gridData->GetRow(r);
                   TTableRowDstAbs* row = gridRow->GetRow();
                   // A row none of whose columns can show a reference is not looked into.
                   if (!references.AnyMayRefer(row)) continue;
                   // A column read through the row makes it whole, which its member texts
                   // would not outlive: such a row is read through the row alone.
                   bool fromText = row && row->HasDeferredMembers();
                   for (int c = 0; c < columns->GetCount() && fromText; ++c)
                     fromText = slotOf[size_t(c)] >= 0 || !references.MayRefer(row, c);
                   fromText = fromText && kept.Take(row);
                   for (int c = 0; c < columns->GetCount(); ++c) {
                     // Rows kept as text are not read for columns that cannot show a reference.
                     if (!references.MayRefer(row, c)) continue;
                     TDataDstAbs* value = nullptr;
                     if (fromText) {
                       const size_t slot = size_t(slotOf[size_t(c)]);
                       const QByteArrayView text = kept.Token(slot);
                       if (!text.isEmpty()) {
                         QSet<QByteArray>& texts = seen[slot];
                         if (texts.contains(QByteArray::fromRawData(text.data(), text.size())))
                           continue;
                         texts.insert(text.toByteArray());
                       }
                       value = kept.Value(slot);
                     } else {
                       value = gridRow->GetValueForColumn(columns->GetColumn(c));
                     }
                     if (IsForeignKey(value)) value->GetDisplayText();
                   }
                 }
               });
}

void TCacheLayoutTable::FetchReferencedRows(TGridDataAbs* gridData, const QStringList& fieldNames,
                                            TCacheLayoutTable* cache) {
  if (!gridData || fieldNames.isEmpty()) return;
  // Rows kept as text stay so: their members of the names are read into stand-ins.
  std::vector<QString> keys;
  for (const QString& name : fieldNames) keys.push_back(JsonLowerKey(name));
  TKeptRowValues kept(std::move(keys));
  ReadReferencesInPasses(
      cache, gridData->GetRowCount(), size_t(fieldNames.size()),
      [&](int r, TReferenceAsks& asks, bool) {
        IGridRow* line = gridData->GetRow(r);
        TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
        if (!row) return false;
        const bool fromText = kept.Take(row);
        bool asked = false;
        for (qsizetype f = 0; f < fieldNames.size(); ++f)
          asked |= asks.Ask(size_t(f), fromText ? kept.Token(size_t(f)) : QByteArrayView(), [&] {
            return fromText ? kept.Value(size_t(f)) : row->FindValue(fieldNames.at(f));
          });
        return asked;
      });
}

void TCacheLayoutTable::TReferenceAsks::NextPass() {
  FAsked.clear();
  for (QSet<QByteArray>& texts : FSeen) texts.clear();
}

bool TCacheLayoutTable::TReferenceAsks::AskFor(TDataDstAbs* value) {
  // The values that point to one row ask the cache the same: one of them asks.
  if (!IsForeignKey(value) || value->IsNullOrEmpty()) return false;
  if (!FAsked.emplace(value->GetDefinition()->LookupOptionId, value->GetInt64()).second)
    return false;
  value->GetDisplayText();
  return true;
}

void TCacheLayoutTable::ReadReferencesInPasses(
    TCacheLayoutTable* cache, int rowCount, size_t fields,
    const std::function<bool(int row, TReferenceAsks& asks, bool first)>& visit) {
  TCollectScope collecting;
  TReferenceAsks asks(fields);
  std::vector<int> asking;
  bool first = true;
  ReadInPasses(cache,
               QStringLiteral("Budowanie cache - zapętlenie powyżej 5 poziomu. "
                              "(FillOutsideDataAsDisplayString)"),
               [&] {
                 asks.NextPass();
                 if (first) {
                   for (int r = 0; r < rowCount; ++r)
                     if (visit(r, asks, true)) asking.push_back(r);
                   first = false;
                 } else {
                   for (int r : asking) visit(r, asks, false);
                 }
               });
}

void TCacheLayoutTable::FillRelatedGridDataFromColumns(TGridDataAbs* gridData, TTableDst* table,
                                                       TCacheLayoutTable* cache) {
  if (!gridData || !table) return;
  TCollectScope collecting;
  TGridColumnList* columns = gridData->GetWorkColumns();
  // The trailing blank is the message's own.
  ReadInPasses(
      cache,
      QStringLiteral("Budowanie cache - zapętlenie powyżej 5 poziomu. "
                     "(FillRelatedGridDataFromColumns) "),
      [&] {
        for (int c = 0; c < columns->GetCount(); ++c) {
          IGridColumn* column = columns->GetColumn(c);
          if (column->ColumnType != 1 && column->ColumnType != 7 && column->ColumnType != 8)
            continue;
          for (int r = 0; r < table->GetRowCount(); ++r)
            table->GetRow(r)->GetValueByPath(column->Name);
        }
      });
}

void TCacheLayoutTable::RefreshRows(const QList<qint64>& ids, int changeType,
                                    TWorkContextAbs* workContext, qint64 optionId) {
  QString idsText;
  for (qint64 id : ids)
    if (id != 0) TJsonValue::AppendCommaItem(idsText, QString::number(id));
  if (idsText.isEmpty()) return;
  auto rows = PMake<TJsonValue>();
  std::unique_ptr<TJsonValue> wrapper = WrapSelectAnswer(rows.get());
  SelectLink(false)->SendOrderAndWait(
      TSelectFromOrder::CreateForOptionId(optionId, false, workContext,
                                          QStringLiteral("id in (") + idsText + QLatin1Char(')'),
                                          QString(), 0),
      wrapper ? wrapper.get() : rows.get(), true);
  for (qint64 id : ids) {
    if (id == 0) continue;
    if (TJsonValue* member = rows->FindChild(QString::number(id)))
      RefreshCachedRow(member, changeType, optionId);
  }
}

void TCacheLayoutTable::RefreshCachedRow(TJsonValue* rowJson, int changeType, qint64 optionId) {
  if (!rowJson) return;
  for (TCacheLayoutTable* cache : GetCacheLayoutTables()) {
    for (ILayoutCacheManager* manager : cache->FManagers) {
      if (manager->GetCacheOptionId() != optionId) continue;
      TTableDst* table = manager->GetCacheTable();
      if (!table || (changeType == 2 && !manager->HasSharedRows())) continue;
      table->ApplyRowChange({}, changeType, rowJson, true);
    }
    cache->FRowCache->ApplyChange({}, rowJson, changeType, optionId);
  }
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!descriptor) return;
  if (descriptor->IsRowCachedOption(optionId))
    descriptor->GetGlobalRowCache()->ApplyChange({}, rowJson, changeType, optionId);
  if (descriptor->IsWholeTableOption(optionId))
    descriptor->RefreshKeptTables({}, rowJson, changeType, optionId);
}

void TCacheLayoutTable::ForgetDeletedRows(const QList<qint64>&) {}

// --- the process-wide list ---------------------------------------------------------------------

TCacheLayoutTableList& GetCacheLayoutTables() {
  static TCacheLayoutTableList caches;
  return caches;
}

TCacheLayoutTable* CreateCacheLayoutTable() {
  auto* cache = PNew<TCacheLayoutTable>();
  GetCacheLayoutTables().Add(cache);
  return cache;
}

void RemoveCacheLayoutTable(TCacheLayoutTable* cache) {
  if (cache) GetCacheLayoutTables().Remove(cache);
}
