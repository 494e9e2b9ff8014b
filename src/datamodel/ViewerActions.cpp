/*
 * Carries out what a server answer tells the viewer to do: Execute first refreshes the rows named
 * under refresh_row, then opens rows for editing, then rows for showing, and shows a message last.
 * Both the refresh and the opening pass through RefreshRows, which sorts change objects into ids
 * to re-read and ids to forget and hands each list that is not empty to TCacheLayoutTable. Windows
 * are opened through the IRowWindows service, whose own OpenRow raises.
 */
#include "datamodel/ViewerActions.h"

#include "datamodel/LayoutRowCache.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"

namespace {

// The change types of a row the server changed: re-read it (275, 276) or it was deleted (277).
constexpr qint64 RowUpdated = 275;
constexpr qint64 RowInserted = 276;
constexpr qint64 RowDeleted = 277;
// How a re-read row is applied to the caches.
constexpr int ReReadChange = 6;

void SplitOne(TJsonValue* change, QList<qint64>& reread, QList<qint64>& deleted) {
  if (!change) return;
  const qint64 rowId = change->GetChildInteger(QStringLiteral("id_row"));
  if (rowId == 0) return;
  qint64 type = change->GetChildInteger(QStringLiteral("change_type"));
  // A type of 0 counts as an update, so an edit_row or show_row item that reads 0 here is still
  // re-read before its window opens.
  if (type == 0) type = RowUpdated;
  if (type == RowUpdated || type == RowInserted)
    reread.append(rowId);
  else if (type == RowDeleted)
    deleted.append(rowId);
}

}  // namespace

void IRowWindows::OpenRow(qint64, qint64 optionId, qint64 rowId, bool) {
  throw PException(
      QStringLiteral("No window can open row %1 of option %2 yet.").arg(rowId).arg(optionId));
}

void TViewerActions::SplitRowChanges(TJsonValue* changes, QList<qint64>& reread,
                                     QList<qint64>& deleted) {
  if (!changes) return;
  if (changes->GetKind() != TJsonKind::jkArray) {
    SplitOne(changes, reread, deleted);
    return;
  }
  for (int i = 0; i < changes->Count(); ++i) SplitOne(changes->GetItem(i), reread, deleted);
}

void TViewerActions::RefreshRows(TJsonValue* changes, qint64 optionId) {
  if (!changes) return;
  QList<qint64> reread;
  QList<qint64> deleted;
  SplitRowChanges(changes, reread, deleted);
  // Ids are not made unique, and a row may stand in both lists; forgetting runs second, so a
  // deletion has the last word.
  if (!reread.isEmpty()) TCacheLayoutTable::RefreshRows(reread, ReReadChange, nullptr, optionId);
  if (!deleted.isEmpty()) TCacheLayoutTable::ForgetDeletedRows(deleted);
}

void TViewerActions::OpenRows(TJsonValue* items, bool forEditing) {
  if (!items) return;
  for (int i = 0; i < items->Count(); ++i) {
    TJsonValue* item = items->GetItem(i);
    const qint64 optionId = item->GetChildInteger(QStringLiteral("id_option"));
    // The row is read again before its window shows it.
    RefreshRows(item, optionId);
    // An exception from here ends the loop and Execute with it, so later items and the message are
    // not reached.
    Service<IRowWindows>().OpenRow(item->GetChildInteger(QStringLiteral("id_edit_form")), optionId,
                                   item->GetChildInteger(QStringLiteral("id_row")), forEditing);
  }
}

void TViewerActions::Execute() {
  if (TJsonValue* refresh = FindChild(QStringLiteral("refresh_row"))) {
    for (int i = 0; i < refresh->Count(); ++i) {
      TJsonValue* member = refresh->GetItem(i);
      // The member's key is the option id: {"12":[{"id_row":5,"change_type":275}]} re-reads row 5
      // for option 12. A key that is not a number gives option 0.
      RefreshRows(member, member->GetKey().toLongLong());
    }
  }
  OpenRows(FindChild(QStringLiteral("edit_row")), true);
  OpenRows(FindChild(QStringLiteral("show_row")), false);
  const QString message = GetChildString(QStringLiteral("message"));
  if (!message.isEmpty()) ShowInfo(message);
}

TJsonValue* TViewerActionsFactory::CreateViewerActions() { return PNew<TViewerActions>(); }
