// Rows brought up to date in place from the rows the server returns, so that grids, edit
// buffers and listeners that point at a row stay valid.

#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/FieldDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/WorkContext.h"
#include "foundation/JsonBuilders.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

const QLatin1String KRowInfo("_row_info");
const QLatin1String KBefore("_before");
// What follows the prefix is the name of the value the extension belongs to: "_f_total" belongs to
// "total".
const QLatin1String KExtension("_f_");

// Nested rows added while a row is refreshed.
constexpr int NestedRowChange = 13;
// The row re-read before it is shown.
constexpr int ShowChange = 9;
// RefreshRowBeforeShow shows rows of options of this type as they are, without asking the server.
constexpr qint64 LiveOptionType = 45;

bool IsIdValue(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  return definition && definition->Domain && definition->Domain->HasKind(dkId);
}

// Decides which members the second pass may leave out. An empty text, "0" and "false" are empty,
// and so are objects and arrays that hold nothing but empty members, such as {"a":"0","b":[]}.
// Kinds not named in the switch count as empty too.
bool IsEmptyMember(TJsonValue* member) {
  switch (member->GetKind()) {
    case TJsonKind::jkString:
    case TJsonKind::jkLiteral: {
      const QString& text = member->GetText();
      return text.isEmpty() || text == u"0" || text == u"false";
    }
    case TJsonKind::jkObject:
    case TJsonKind::jkArray:
      for (int i = 0; i < member->Count(); ++i)
        if (!IsEmptyMember(member->GetItem(i))) return false;
      return true;
    default:
      return true;
  }
}

TTableDst* OwnerTable(TTableRowDstAbs* row) { return dynamic_cast<TTableDst*>(row->GetTable()); }

TFieldDstAbs* FindTableField(TTableRowDstAbs* row, const QString& name) {
  TTableDstAbs* table = row->GetTable();
  return table ? table->FindField(name) : nullptr;
}

// The row's value of that name, made through the table's field when the row has none yet.
TDataDstAbs* ValueOrNew(TTableRowDstAbs* row, const QString& name) {
  // An existing value is returned as it is, so pointers to it stay good. Where the table has no
  // field of that name the answer is nullptr, and the callers drop the member.
  if (TDataDstAbs* value = row->FindValue(name)) return value;
  TFieldDstAbs* field = FindTableField(row, name);
  if (!field) return nullptr;
  TDataDstAbs* value = field->GetFieldDefinition()->CreateValue();
  value->SetKey(name);
  value->AttachToRow(row, field);
  return value;
}

// Declared ahead because filling a nested table runs both passes on its rows, and those passes
// fill nested tables in turn.
void RowRefreshUpdateValues(TTableRowDstAbs* row, TJsonValue* json);
void RowRefreshAddNewValues(TTableRowDstAbs* row, TJsonValue* json);

void RowRefreshApplySpecialKey(TTableRowDstAbs* row, TJsonValue* member) {
  const QString& key = member->GetKey();
  if (key == KRowInfo) {
    TRowInfo* info = row->GetRowInfo();
    // Cleared first, so that members the server has stopped sending do not remain beside the
    // copied ones.
    info->Clear();
    member->CopyTo(info);
    return;
  }
  if (key.startsWith(KExtension)) {
    TDataDstAbs* value = ValueOrNew(row, key.mid(KExtension.size()));
    // The name without the prefix finds the value, but the extension is kept under the full key.
    if (value) member->CopyTo(value->GetOrCreateExtension(key));
    return;
  }
  if (key == KBefore) {
    // Each plain member carries the earlier text of the value of the same name; objects and arrays
    // are skipped because only a text is stored.
    for (int i = 0; i < member->Count(); ++i) {
      TJsonValue* item = member->GetItem(i);
      if (!item || item->GetKind() == TJsonKind::jkObject || item->GetKind() == TJsonKind::jkArray)
        continue;
      if (TDataDstAbs* value = ValueOrNew(row, item->GetKey()))
        value->GetBeforeValue()->SetText(item->GetText());
    }
  }
}

// One new row of the table value per array item, both passes applied.
void FillTableValue(TTableDst* table, TJsonValue* items) {
  for (int i = 0; i < items->Count(); ++i) {
    TJsonValue* item = items->GetItem(i);
    if (!item) continue;
    std::unique_ptr<TTableRowDstAbs> nested = table->CreateNewRow();
    RowRefreshUpdateValues(nested.get(), item);
    RowRefreshAddNewValues(nested.get(), item);
    // The row joins the table only after both passes, so whoever is told of the change finds it
    // filled. The table owns it from here on.
    table->AddRow(std::move(nested), NestedRowChange);
  }
}

// First pass: brings the values the row already has up to date. Each member used is taken out of
// json, so what remains is the work of RowRefreshAddNewValues, which has to run second. The json
// is used up by this; a caller that needs it again must pass a copy.
void RowRefreshUpdateValues(TTableRowDstAbs* row, TJsonValue* json) {
  // The values are listed before the walk because a special key can attach new ones to the row on
  // the way. Those are not in the list and so are not cleared for want of a member.
  QList<TDataDstAbs*> values;
  for (int i = 0; i < row->GetValueCount(); ++i)
    if (TDataDstAbs* value = row->GetValue(i)) values.append(value);
  // All extensions go before the first member is applied, so one that the server sends again is
  // not dropped after it was set.
  for (TDataDstAbs* value : values) value->FreeExtension();
  // A lock or adjust mark the server no longer sends must not survive the re-read.
  if (row->HasRowInfo()) row->GetRowInfo()->Clear();

  for (TDataDstAbs* value : values) {
    TDataDefinition* definition = value->GetDefinition();
    // The definition's name is tried first, and the value's own key only when that finds nothing.
    TJsonValue* member = definition ? json->FindChild(definition->Name) : nullptr;
    if (!member) member = json->FindChild(value->GetKey());
    if (value == row->GetIdValue() || IsIdValue(value)) {
      // A row keeps the id it has; only a new row takes the one the server gave it.
      if (member && value->GetInteger() == 0) {
        // Value and row id are set together. A new row with id 0 and the member "id" of 57 becomes
        // row 57, which later lets the table find it by that id.
        value->SetText(member->GetText());
        row->SetRowId(member->GetInteger());
      }
      // Taken out even when it was not used; otherwise the second pass would assign it over the id
      // the row keeps.
      if (member) json->Remove(member);
      continue;
    }
    if (!member) {
      // The answer stands for the whole row, so a value it does not mention becomes empty rather
      // than keeping its old content.
      value->Clear();
      continue;
    }
    // Asked before the switch because a parameter value takes the member whole, with its
    // definition, whatever the member's kind.
    if (Service<IValueParts>().IsParameterValue(value)) {
      value->AssignValue(member, definition);
      json->Remove(member);
      continue;
    }
    switch (member->GetKind()) {
      case TJsonKind::jkObject:
        RowRefreshApplySpecialKey(row, member);
        // Acts on the special keys only; an object under another name changes nothing.
        break;
      case TJsonKind::jkArray:
        if (auto* table = dynamic_cast<TTableDst*>(value)) {
          // Nested rows are replaced, not matched by id. Only the outer row keeps its identity, so
          // pointers to nested rows must not be held across a refresh.
          table->ClearRows();
          FillTableValue(table, member);
        } else {
          value->Clear();
        }
        break;
      default:
        value->AssignValue(member, nullptr);
        break;
    }
    json->Remove(member);
  }
}

// Second pass: handles the members that found no value in the first one, making a value for each
// name the table has a field for.
void RowRefreshAddNewValues(TTableRowDstAbs* row, TJsonValue* json) {
  QList<TJsonValue*> members;
  for (int i = 0; i < json->Count(); ++i)
    if (TJsonValue* member = json->GetItem(i)) members.append(member);
  for (TJsonValue* member : members) {
    // An empty member is no reason to make a value: "0" for a field the row lacks leaves the row
    // without it.
    if (IsEmptyMember(member)) continue;
    const QString& key = member->GetKey();
    if (member->GetKind() == TJsonKind::jkObject) {
      // The special keys usually arrive here, since a row seldom has a value named like one of
      // them.
      RowRefreshApplySpecialKey(row, member);
      continue;
    }
    if (member->GetKind() != TJsonKind::jkArray) {
      if (TDataDstAbs* value = ValueOrNew(row, key)) value->AssignValue(member, nullptr);
      continue;
    }
    TDataDstAbs* value = ValueOrNew(row, key);
    if (!value) continue;
    if (auto* table = dynamic_cast<TTableDst*>(value)) {
      FillTableValue(table, member);
      continue;
    }
    if (Service<IValueParts>().IsParameterValue(value)) {
      value->AssignValue(member, value->GetDefinition());
      continue;
    }
    // An array can go only into a table value or a parameter value. For any other the user is
    // told, and the walk goes on with the next member.
    ShowInfo(QStringLiteral(
        "Nieprzewidziana kopia wiersza - tablicy TDataBaseDst.RowRefreshFromSelect"));
  }
}

// A table's begin and end of an update, the end also when the refresh raises.
class TUpdateScope {
public:
  // A null table is allowed, so a row without one is refreshed through the same code.
  explicit TUpdateScope(TTableDst* table) : FTable(table) {
    if (FTable) FTable->BeginUpdate();
  }
  ~TUpdateScope() {
    if (FTable) FTable->EndUpdate();
  }
  // A copy would end the same update a second time.
  TUpdateScope(const TUpdateScope&) = delete;
  TUpdateScope& operator=(const TUpdateScope&) = delete;

private:
  TTableDst* FTable;
};

// The rows of an "id in (...)" select of the option on the main link, keyed by id.
std::unique_ptr<TJsonValue> SelectRowsById(qint64 optionId, const QList<qint64>& ids) {
  // Zero ids are left out: 3, 0 and 8 give "id in (3,8)". When no id is left the answer is nullptr
  // and no order is sent.
  QString idsText;
  for (qint64 id : ids)
    if (id != 0) TJsonValue::AppendCommaItem(idsText, QString::number(id));
  if (idsText.isEmpty()) return nullptr;
  auto rows = PMake<TJsonValue>();
  std::unique_ptr<TJsonValue> wrapper = WrapSelectAnswer(rows.get());
  SelectLink(false)->SendOrderAndWait(
      TSelectFromOrder::CreateForOptionId(optionId, false, nullptr,
                                          QStringLiteral("id in (") + idsText + QLatin1Char(')'),
                                          QString(), 0),
      wrapper ? wrapper.get() : rows.get(), true);
  return rows;
}

}  // namespace

// --- TDataBaseDst ------------------------------------------------------------------------------

void TDataBaseDst::RowRefreshFromSelect(TTableRowDstAbs* row, TJsonValue* rowJson, bool keepTable,
                                        bool /*removeIfAbsent*/, int /*removalChangeType*/,
                                        int updateChangeType) {
  // A row the server no longer returns stays where it is: callers still hold it.
  if (!row || !rowJson) return;
  TTableDst* table = OwnerTable(row);
  // Opened before the first value changes and closed on every way out, so the changes to values
  // and table fall into one update.
  TUpdateScope scope(table);
  // Asked before the passes, since they take members out of rowJson.
  const bool hasRowInfo = rowJson->FindChild(KRowInfo) != nullptr;
  RowRefreshUpdateValues(row, rowJson);
  RowRefreshAddNewValues(row, rowJson);
  if (keepTable || !table) return;
  // A new row has received its id in the first pass, so this has to come after it. The found row
  // is compared by pointer: a row that the table does not hold under its id is added, and the
  // table then keeps it, which the callers check before they give up their own ownership.
  if (table->FindRowById(row->GetRowId()) == row)
    table->RowUpdated(row, updateChangeType);
  else
    table->AddRow(row, 0);
  if (!hasRowInfo && row->HasRowInfo() && !row->GetRowInfo()->IsEmpty()) row->GetRowInfo()->Clear();
}

void TDataBaseDst::RowRefreshFromJsonCopy(TTableRowDstAbs* row, TJsonValue* rowJson, bool notify,
                                          int changeType) {
  if (!row || !rowJson) return;
  // The refresh takes members out of what it reads, while one rowJson may have to serve several
  // tables, as in RefreshKeptTables.
  auto copy = PMake<TJsonValue>();
  rowJson->CopyTo(copy.get());
  // Change type 2 tells nobody.
  RowRefreshFromSelect(row, copy.get(), false, false, 0, notify ? changeType : 2);
}

bool TDataBaseDst::RefreshRowBeforeShow(TTableRowDstAbs* row, bool showMessage,
                                        TWorkContextAbs* workContext, qint64 optionId) {
  // True tells the caller to go on showing the row. There is nothing to re-read without a row, for
  // a row of a table domain or for one whose id is 0.
  if (!row || dynamic_cast<TTableDomainRowDst*>(row) || row->GetRowId() == 0) return true;
  TDataBaseDst* descriptor = Instance();
  TSysOptionDst* option = descriptor ? descriptor->GetSysOption(optionId) : nullptr;
  if (!option || option->GetOptionType() == LiveOptionType) return true;
  // The server's scripts and views see the window narrowed to this row.
  if (auto* context = dynamic_cast<TWorkContext*>(workContext))
    context->AddIdCondition({}, row->GetRowId());
  TOptionOrderInfo info(option);
  // The answer is read into an object of its own and not into the row, so a refusal leaves the
  // row's values as they were.
  auto answer = PMake<TExtDataAnswer>();
  SelectLink(false)->SendOrderAndWait(
      TSelectAndLockOrder::CreateFor(info, workContext,
                                     QStringLiteral("id=") + QString::number(row->GetRowId()),
                                     QString(), 0),
      answer.get(), true);
  if (!answer->success) {
    // A refusal meant for the user (another user holds the row) says so itself; it is no fault
    // to report. A silent read (after a print) keeps it to itself: the user was told when the
    // row was read for the print.
    if (answer->user_error) {
      if (showMessage) answer->ReportFailure();
    } else
      ShowServerError(
          QStringLiteral("Nie udało się odświeżyć wiersza przed pokazaniem. Proszę wysłać "
                         "zgłoszenia za pomocą przycisku wyślij. Po wysłaniu zgłoszenia można "
                         "dalej pracować."),
          answer->msg, QString());
    return false;
  }
  TJsonValue* rows = answer->GetRows();
  TJsonValue* first = rows ? rows->GetItem(0) : nullptr;
  // Settled before the refresh, which takes the members it uses out of this same object.
  const bool present = first && !first->IsEmpty();
  // With keepTable set only the row's values change; the table is neither told nor given the row.
  // A null first changes nothing.
  RowRefreshFromSelect(row, first, true, true, 0, ShowChange);
  if (present) return true;
  if (showMessage) ShowInfo(QStringLiteral("Pozycja została skasowana przez innego użytkownika."));
  return false;
}

void TDataBaseDst::RefreshKeptTables(const QList<qint64>& ids, TJsonValue* rowJson, int changeType,
                                     qint64 optionId) {
  // Several loaded tables may belong to one option, and each applies the change itself. Without
  // rowJson each one sends its own select for the ids.
  for (int i = 0; i < FLoadedTables->Count(); ++i) {
    TTableDst* table = FLoadedTables->Items(i);
    if (table && table->GetOptionId() == optionId)
      table->ApplyRowChange(ids, changeType, rowJson, true);
  }
  // Rows of these two tables are also kept one by one in the definition cache, which the loop over
  // the loaded tables does not reach.
  if (optionId == TSysOptionDstTable::GetSysFormEditTableId() ||
      optionId == TSysOptionDstTable::GetSysReportTableId())
    FDefinitionRowCache->ApplyChange(ids, rowJson, changeType, optionId);
}

// --- TTableDst ---------------------------------------------------------------------------------

void TTableDst::ApplyRowChange(const QList<qint64>& ids, int changeType, TJsonValue* rowJson,
                               bool notify) {
  // With rowJson the change concerns that one row, whose id comes from the JSON while the list of
  // ids is not used. Without it the rows are read from the server by the ids.
  if (rowJson) {
    const qint64 id = rowJson->GetChildInteger(QStringLiteral("id"));
    if (id == 0) return;
    TTableRowDstAbs* row = FindRowById(id);
    // Holds a new row until it is certain that the table has taken it, so a row that was not added
    // is freed at the end.
    std::unique_ptr<TTableRowDstAbs> made;
    if (!row) {
      made = CreateNewRow();
      row = made.get();
    }
    TDataBaseDst::RowRefreshFromJsonCopy(row, rowJson, notify, changeType);
    // The table owns the row once it finds it under its id; keeping it here as well would free it
    // twice.
    if (made && FindRowById(id) == made.get()) made.release();
    return;
  }
  // One select brings all the rows, keyed by id, so the row of id 57 is the member "57".
  std::unique_ptr<TJsonValue> rows = SelectRowsById(GetOptionId(), ids);
  if (!rows) return;
  for (qint64 id : ids) {
    if (id == 0) continue;
    TJsonValue* member = rows->FindChild(QString::number(id));
    // An id the server did not return changes nothing; its row stays in the table.
    if (!member) continue;
    TTableRowDstAbs* row = FindRowById(id);
    std::unique_ptr<TTableRowDstAbs> made;
    if (!row) {
      made = CreateNewRow();
      row = made.get();
    }
    // No copy is needed here, as the selected rows belong to this call and each member is used for
    // one row.
    TDataBaseDst::RowRefreshFromSelect(row, member, false, false, 0, notify ? changeType : 2);
    if (made && FindRowById(id) == made.get()) made.release();
  }
}

bool TTableDst::RefreshRow(qint64 id) {
  TTableRowDstAbs* row = FindRowById(id);
  std::unique_ptr<TTableRowDstAbs> made;
  if (!row) {
    // A row the table does not have yet is read in the same way and added by the refresh.
    made = CreateNewRow();
    row = made.get();
  }
  auto rows = PMake<TJsonValue>();
  std::unique_ptr<TJsonValue> wrapper = WrapSelectAnswer(rows.get());
  SelectLink(false)->SendOrderAndWait(
      TSelectFromOrder::CreateForOptionId(
          GetOptionId(), false, nullptr, QStringLiteral("id=") + QString::number(id), QString(), 0),
      wrapper ? wrapper.get() : rows.get(), true);
  // The answer's rows are keyed by id (an old-protocol answer also carries "success").
  TDataBaseDst::RowRefreshFromSelect(row, rows->FindChild(QString::number(id)), false, false, 0,
                                     ShowChange);
  // Ownership passes only when the row belongs to this table and is found there under the id it
  // received. If the server sent no such row, the refresh did nothing and the new row is freed
  // here.
  if (made && made->GetTable() == this && FindRowById(made->GetRowId()) == made.get())
    made.release();
  // The answer does not depend on whether the server returned the row.
  return true;
}

// --- TCacheRowTable ----------------------------------------------------------------------------

void TCacheRowTable::ApplyChange(const QList<qint64>& ids, TJsonValue* rowJson, int changeType,
                                 qint64 optionId) {
  // FindTable makes no table, so a change to an option this cache has not used costs nothing. An
  // absent mark may stay when the row turns up here, because the look-ups try the table before the
  // mark.
  if (TTableDst* table = FTables->FindTable(optionId))
    table->ApplyRowChange(ids, changeType, rowJson, true);
}
