#pragma once
// Single rows of other options kept by (option, row id), so that the display texts of
// references cost one request per option instead of one per row: ids wanted while a window's
// texts are prepared are collected as pending and read together with one "id in (...)" select
// per option; ids the server did not return are remembered as absent and never asked again.
//
// Also the answer target through which every select answer of the data model is read into a
// table, and the select of an option into a target.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/TableDst.h"
#include "platform/PLists.h"

class TSysOptionDst;
class TWorkContextAbs;
class TPortSender;
class TOrder;

// Level-2 answers carry their rows in "rows" beside other members: a new answer object reading
// "rows" into the target. Level 1: nullptr, the target reads the answer itself.
std::unique_ptr<TJsonValue> WrapSelectAnswer(TJsonValue* target);

// The link for an option's selects: the local service for options run locally, else the main
// link. PException when there is none.
TPortSender* SelectLink(bool localRun);

// One select order (freed in every case), its rows read into the target (wrapped as the protocol
// level needs) on the local-service link when asked, else on the main link.
void SendSelectOrder(std::unique_ptr<TOrder> order, TJsonValue* target, bool localRun);

// One select of the option with these texts, its rows read into the target (wrapped as the
// protocol level needs) on the local-service link when asked, else on the main link.
void SendOptionSelect(TSysOptionDst* option, bool showDeleted, TWorkContextAbs* workContext,
                      const QString& where, const QString& userData, qint64 viewId,
                      TJsonValue* target, bool localRun);

// The per-option tables of one cache (owned).
class TCacheTableList : public TTableList {
public:
  // As FindTable, but a missing table is made bound to the option, given the layout cache and
  // kept; nil for id 0 or an unknown option.
  TTableDst* GetTable(TCacheLayoutTableAbs* layoutCache, qint64 optionId);
};

class TCacheRowTable : public TPObject {
public:
  explicit TCacheRowTable(TCacheLayoutTableAbs* layoutCache = nullptr);
  ~TCacheRowTable() override;

  TCacheTableList* GetTables() const { return FTables.get(); }
  TCacheLayoutTableAbs* GetLayoutCache() const { return FLayoutCache; }
  TTableDst* GetOptionTable(qint64 optionId);
  // The cached row, without any request; nil when not cached.
  TTableRowDstAbs* FindRow(qint64 rowId, qint64 optionId) const;
  bool IsAbsent(qint64 rowId, qint64 optionId) const;
  void MarkAbsent(qint64 rowId, qint64 optionId);
  // Registers the id for the next batch, once, unless the row is cached or known absent.
  void RequestRow(qint64 rowId, qint64 optionId);
  bool HasPendingRows() const;
  // The pending ids as JSON ({"<option id>":[<row id>,...]}); empty without any.
  QString GetPendingJson() const;
  // The row, read at once ("id=" select) when it is neither cached nor known absent; a row the
  // server does not return becomes absent. Nil for zero ids and unknown options.
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId);
  // One select per option with pending ids, on the main link; ids still missing afterwards
  // become absent; the pending ids are dropped.
  void FetchPendingRows();
  // One "id in (" + ids + ")" select into the option's table on the main link.
  void SelectIds(const QString& idsText, qint64 optionId);
  // A reported change of the option's rows, when this cache holds a table of the option.
  void ApplyChange(const QList<qint64>& ids, TJsonValue* rowJson, int changeType, qint64 optionId);

private:
  static bool ListHas(TJsonValue* list, const QString& id);
  static void AddToMap(TJsonValue* map, qint64 rowId, qint64 optionId);

  std::unique_ptr<TCacheTableList> FTables;
  std::unique_ptr<TJsonValue> FPending;
  std::unique_ptr<TJsonValue> FAbsent;
  TCacheLayoutTableAbs* FLayoutCache;
};
