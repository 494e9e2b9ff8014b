/*
 * Keeps single rows of other options, one table per option, and reads the missing ones from the
 * server. RequestRow gathers wanted ids in FPending and FetchPendingRows reads them option by
 * option, while GetRow reads one row at once. Ids that did not come back go into FAbsent, which
 * RequestRow and GetRow consult before they ask for anything. The free functions pick the link,
 * wrap the target as the protocol level needs and send the order; the answer's rows land in the
 * table given as the target.
 */
#include "datamodel/RowCache.h"

#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableFactory.h"
#include "foundation/GlobalState.h"
#include "platform/PException.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

// --- selects -----------------------------------------------------------------------------------

std::unique_ptr<TJsonValue> WrapSelectAnswer(TJsonValue* target) {
  if (IsNewProtocol()) return TSelectAnswer::CreateFor(target);
  return nullptr;
}

TPortSender* SelectLink(bool localRun) {
  TPortSender* link = localRun ? GetLocalServicePortSender() : GetMainPortSender();
  if (!link) throw PException(QStringLiteral("Brak połączenia z serwerem."));
  return link;
}

void SendSelectOrder(std::unique_ptr<TOrder> order, TJsonValue* target, bool localRun) {
  // The link comes first, so a missing connection raises before anything is built or sent.
  TPortSender* link = SelectLink(localRun);
  std::unique_ptr<TJsonValue> wrapper = WrapSelectAnswer(target);
  // The link gets a bare pointer, so the wrapper has to live in this function until the waiting
  // call has returned.
  link->SendOrderAndWait(std::move(order), wrapper ? wrapper.get() : target, true);
}

void SendOptionSelect(TSysOptionDst* option, bool showDeleted, TWorkContextAbs* workContext,
                      const QString& where, const QString& userData, qint64 viewId,
                      TJsonValue* target, bool localRun) {
  if (!option || !target) return;
  TOptionOrderInfo info(option);
  SendSelectOrder(
      TSelectFromOrder::CreateForOption(info, showDeleted, workContext, where, userData, viewId),
      target, localRun);
}

// --- TCacheTableList ---------------------------------------------------------------------------

TTableDst* TCacheTableList::GetTable(TCacheLayoutTableAbs* layoutCache, qint64 optionId) {
  if (optionId == 0) return nullptr;
  if (TTableDst* table = FindTable(optionId)) return table;
  std::unique_ptr<TTableDst> made = TTableFactory::CreateBoundTable(optionId);
  if (!made) return nullptr;
  TTableDst* table = made.get();
  // The layout cache is set before the table joins the list, so a table found later by FindTable
  // already has it.
  table->SetTableLayoutCache(layoutCache);
  Add(std::move(made));
  return table;
}

// --- TCacheRowTable ----------------------------------------------------------------------------

TCacheRowTable::TCacheRowTable(TCacheLayoutTableAbs* layoutCache)
    : FTables(PMake<TCacheTableList>()), FAbsent(PMake<TJsonValue>()), FLayoutCache(layoutCache) {}

TCacheRowTable::~TCacheRowTable() {
  // The tables go before the id lists.
  FTables.reset();
  FPending.reset();
  FAbsent.reset();
}

TTableDst* TCacheRowTable::GetOptionTable(qint64 optionId) {
  return FTables->GetTable(FLayoutCache, optionId);
}

TTableRowDstAbs* TCacheRowTable::FindRow(qint64 rowId, qint64 optionId) const {
  TTableDst* table = FTables->FindTable(optionId);
  return table ? table->FindRowById(rowId) : nullptr;
}

bool TCacheRowTable::ListHas(TJsonValue* list, const QString& id) {
  TJsonArray* items = list ? list->FindArray() : nullptr;
  return items && items->ContainsText(id);
}

// Builds a map from option id to a list of row ids without duplicates. Adding row 15 and then 16
// for option 7 gives {"7":[15,16]}; adding 15 again changes nothing.
void TCacheRowTable::AddToMap(TJsonValue* map, qint64 rowId, qint64 optionId) {
  const QString id = QString::number(rowId);
  TJsonValue* list = map->FindChild(QString::number(optionId));
  if (!list) {
    list = map->NewChild(QString::number(optionId));
    list->SetKind(TJsonKind::jkArray);
    map->AddChild(list);
  }
  if (ListHas(list, id)) return;
  TJsonValue* item = list->NewChild(QStringLiteral("newrow"));
  // A literal is written without quotes, which lets FetchPendingRows put the list's JSON straight
  // into an "id in (...)" condition.
  item->SetKind(TJsonKind::jkLiteral);
  item->SetText(id);
  list->AddItem(item);
}

bool TCacheRowTable::IsAbsent(qint64 rowId, qint64 optionId) const {
  return ListHas(FAbsent->FindChild(QString::number(optionId)), QString::number(rowId));
}

void TCacheRowTable::MarkAbsent(qint64 rowId, qint64 optionId) {
  AddToMap(FAbsent.get(), rowId, optionId);
}

void TCacheRowTable::RequestRow(qint64 rowId, qint64 optionId) {
  if (rowId == 0 || optionId == 0) return;
  if (FindRow(rowId, optionId) || IsAbsent(rowId, optionId)) return;
  // The map is made with the first wanted id; a null FPending means nothing is wanted.
  if (!FPending) FPending = PMake<TJsonValue>();
  AddToMap(FPending.get(), rowId, optionId);
}

bool TCacheRowTable::HasPendingRows() const { return FPending && FPending->Count() > 0; }

QString TCacheRowTable::GetPendingJson() const {
  return FPending ? FPending->GetJson() : QString();
}

TTableRowDstAbs* TCacheRowTable::GetRow(qint64 rowId, qint64 optionId) {
  if (rowId == 0 || optionId == 0) return nullptr;
  TTableDst* table = GetOptionTable(optionId);
  if (!table) return nullptr;
  // The table is asked before the absent list, so a row that arrived after its id was marked
  // absent is still found.
  if (TTableRowDstAbs* row = table->FindRowById(rowId)) return row;
  if (IsAbsent(rowId, optionId)) return nullptr;
  TSysOptionDst* option = table->GetSysOption();
  SendOptionSelect(option, false, nullptr, QStringLiteral("id=") + QString::number(rowId),
                   QString(), 0, table, option->IsLocalRun());
  TTableRowDstAbs* row = table->FindRowById(rowId);
  // Without the mark each further call for this id would send the same select again.
  if (!row) MarkAbsent(rowId, optionId);
  return row;
}

void TCacheRowTable::SelectIds(const QString& idsText, qint64 optionId) {
  TTableDst* table = GetOptionTable(optionId);
  if (!table) return;
  // This select goes to the main link whatever the option's IsLocalRun says, unlike the single
  // read in GetRow.
  SendOptionSelect(table->GetSysOption(), false, nullptr,
                   QStringLiteral("id in (") + idsText + QLatin1Char(')'), QString(), 0, table,
                   false);
}

void TCacheRowTable::FetchPendingRows() {
  if (!FPending) return;
  // The map is taken first: what the selects bring may ask for further rows.
  std::unique_ptr<TJsonValue> pending = std::move(FPending);
  const int count = pending->Count();
  for (int i = 0; i < count; ++i) {
    TJsonValue* list = pending->GetItem(i);
    if (!list || list->Count() == 0) continue;
    const qint64 optionId = list->GetKey().toLongLong();
    // The list's JSON loses its brackets: "[15,16]" has 7 characters, and the 5 from position 1 on
    // are "15,16".
    QString ids = list->GetJson();
    ids = ids.mid(1, ids.size() - 2);
    SelectIds(ids, optionId);
    for (int k = 0; k < list->Count(); ++k) {
      const qint64 rowId = list->GetItem(k)->GetInt64();
      // Rows that came are in the option's table by now; what is not found there was not returned.
      if (!FindRow(rowId, optionId)) MarkAbsent(rowId, optionId);
    }
  }
}
