/*
 * Reads nested rows from JSON into typed nodes and writes rows with their sub-option rows back
 * into that form. During reading the CreateChild methods pick the node class, so the tree runs
 * from option object to row list to row and on to child rows. Afterwards SpreadOptionId passes the
 * option id down to the rows, and CreateEditMap turns a row's members into edit values. For
 * writing, WriteRows and WriteChildRows call each other, one level of sub-options at a time.
 */
#include "editing/UniversalRows.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/EditBuffer.h"

namespace {

// Rows of this option never carry their sub-options.
constexpr qint64 kNoChildRowsOption = 35;

bool IsOptionIdKey(const QString& key) {
  bool ok = false;
  key.toLongLong(&ok);
  return ok;
}

TSysOptionDst* OptionOf(TTableRowDstAbs* row) {
  auto* table = row ? dynamic_cast<TTableDst*>(row->GetTable()) : nullptr;
  return table ? table->GetSysOption() : nullptr;
}

}  // namespace

// --- reading ----------------------------------------------------------------------------------

TJsonValue* TUniversalRows::CreateChild(const QString& key) {
  if (key == QLatin1String("rows")) {
    FRows = PNew<TUniversalRowsList>();
    return FRows;
  }
  // Several sub-options: one universal-rows object per option id.
  if (IsOptionIdKey(key)) return PNew<TUniversalRows>();
  return TJsonValue::CreateChild(key);
}

void TUniversalRows::ChildChanged(TJsonValue* child) {
  TJsonValue::ChildChanged(child);
  if (child->GetKey() == QLatin1String("id_sys_option")) FOptionId = child->GetInt64();
}

// This is a separate step because "id_sys_option" may follow "rows" in the text; until then the
// rows hold 0. Child rows have an id of their own and are not reached from here.
void TUniversalRows::SpreadOptionId() {
  if (!FRows) return;
  for (int i = 0; i < FRows->Count(); ++i)
    if (auto* row = dynamic_cast<TUniversalRow*>(FRows->GetItem(i))) row->SetOptionId(FOptionId);
}

TJsonValue* TUniversalRowsList::CreateChild(const QString&) { return PNew<TUniversalRow>(); }

TJsonValue* TUniversalRow::CreateChild(const QString& key) {
  if (key == QLatin1String("row")) {
    FRow = TJsonValue::CreateChild(key);
    return FRow;
  }
  if (key == QLatin1String("child_rows")) {
    FChildRows = PNew<TUniversalRows>();
    return FChildRows;
  }
  return TJsonValue::CreateChild(key);
}

QList<TUniversalRows*> TUniversalRow::GetChildRows() const {
  QList<TUniversalRows*> result;
  auto* childRows = dynamic_cast<TUniversalRows*>(FChildRows);
  if (!childRows) return result;
  // An object with its own "rows" is the single form and is answered itself. Otherwise its members
  // are taken as the keyed form: {"12":{...},"15":{...}} gives two objects, and members of another
  // type are passed over.
  if (childRows->GetRows()) {
    result.append(childRows);
    return result;
  }
  for (int i = 0; i < childRows->Count(); ++i)
    if (auto* rows = dynamic_cast<TUniversalRows*>(childRows->GetItem(i))) result.append(rows);
  return result;
}

std::unique_ptr<TDataEditMap> TUniversalRow::CreateEditMap(TRelatedRowList* fields,
                                                           bool includeAll) {
  auto map = PMake<TDataEditMap>(true);
  // Without a row or fields the answer is an empty map, not null.
  if (!FRow || !fields) return map;
  for (int i = 0; i < FRow->Count(); ++i) {
    TJsonValue* member = FRow->GetItem(i);
    TFieldDstAbs* field = fields->FindFieldByName(member->GetKey());
    // Members that the fields do not know are dropped, so a row from another table brings over
    // just the names both share.
    if (!field) continue;
    TDataDefinition* definition = field->GetFieldDefinition();
    if (!includeAll && (definition->DontCopy ||
                        field->GetName().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0))
      continue;
    TDataDstAbs* value = definition->CreateValue();
    value->AssignValue(member, definition);
    map->Add(value);
  }
  return map;
}

// --- writing ----------------------------------------------------------------------------------

QString TUniversalRowsJsonProvider::WriteRow(TTableRowDstAbs* row) {
  return WriteRows(QList<TTableRowDstAbs*>{row});
}

QString TUniversalRowsJsonProvider::WriteRows(const QList<TTableRowDstAbs*>& rows) {
  if (rows.isEmpty()) return QString();
  // The first row decides the option id written for the whole list, so the rows must belong to one
  // option.
  TSysOptionDst* option = OptionOf(rows.first());
  if (!option) return QString();
  QString text = QStringLiteral("{\"id_sys_option\":") + QString::number(option->GetRowId()) +
                 QStringLiteral(",\"rows\":[");
  bool first = true;
  for (TTableRowDstAbs* row : rows) {
    if (!first) text += u',';
    first = false;
    text += QStringLiteral("{\"row\":") + row->GetJsonWithBefore(true, false);
    // The recursion ends at a row that has no sub-option rows to write, or whose option is the one
    // excluded from carrying them.
    QString childRows = WriteChildRows(row);
    if (!childRows.isEmpty()) text += QStringLiteral(",\"child_rows\":") + childRows;
    text += u'}';
  }
  return text + QStringLiteral("]}");
}

QString TUniversalRowsJsonProvider::WriteRowsByOption(
    const QMap<qint64, QList<TTableRowDstAbs*>>& rowsByOption) {
  QStringList members;
  for (auto it = rowsByOption.cbegin(); it != rowsByOption.cend(); ++it)
    members.append(u'"' + QString::number(it.key()) + QStringLiteral("\":") +
                   WriteRows(it.value()));
  return members.isEmpty() ? QString() : u'{' + members.join(u',') + u'}';
}

QString TUniversalRowsJsonProvider::WriteChildRows(TTableRowDstAbs* row) {
  auto* table = row ? dynamic_cast<TTableDst*>(row->GetTable()) : nullptr;
  TSysOptionDst* option = table ? table->GetSysOption() : nullptr;
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  if (!option || !descriptor || option->GetRowId() == kNoChildRowsOption) return QString();
  // A child points to its parent through a field named after the parent's option: for an option
  // named "order" it is "id_order".
  const QString linkFieldName = QStringLiteral("id_") + option->GetOptionName();
  QMap<qint64, QString> bySubOption;
  TRelatedRowList* fields = table->GetFields();
  for (int i = 0; fields && i < fields->Count(); ++i) {
    auto* field = dynamic_cast<TFieldDst*>(fields->GetField(i));
    // A field stands for a sub-option when it has a lookup id and a domain of the option kind; a
    // field marked DontCopy keeps its rows out of the text.
    if (!field || field->GetLookupFieldId() == 0 || !field->GetDomain() ||
        !field->GetDomain()->HasKind(dkOption) || field->GetFieldDefinition()->DontCopy)
      continue;
    std::unique_ptr<TTableDst> children =
        descriptor->GetChildRows(table, field, QString(), row->GetRowId());
    // The selected rows come from children, which is destroyed at the end of this round, so they
    // are turned into text here.
    QString text = WriteRows(SelectChildRows(children.get(), linkFieldName, row->GetRowId()));
    if (!text.isEmpty()) bySubOption.insert(field->GetLookupFieldId(), text);
  }
  // One sub-option is written bare, without its id as a key, since the object carries
  // "id_sys_option" itself; GetChildRows tells the two forms apart by "rows".
  if (bySubOption.size() == 1) return bySubOption.first();
  QStringList members;
  for (auto it = bySubOption.cbegin(); it != bySubOption.cend(); ++it)
    members.append(u'"' + QString::number(it.key()) + QStringLiteral("\":") + it.value());
  return members.isEmpty() ? QString() : u'{' + members.join(u',') + u'}';
}

QList<TTableRowDstAbs*> TUniversalRowsJsonProvider::SelectChildRows(TTableDst* table,
                                                                    const QString& linkFieldName,
                                                                    qint64 parentId) {
  QList<TTableRowDstAbs*> rows;
  if (!table) return rows;
  for (int i = 0; i < table->GetRowCount(); ++i) {
    TTableRowDstAbs* row = table->GetRow(i);
    TDataDstAbs* link = row ? row->GetValueByName(linkFieldName) : nullptr;
    // A row without the link field is left out rather than counted as linked to 0.
    if (link && link->GetInt64() == parentId) rows.append(row);
  }
  return rows;
}
