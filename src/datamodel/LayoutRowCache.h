#pragma once
// The cache of one window from which the display texts of its references are taken. Before a
// grid, a row or an edit buffer is shown, its values are walked with row look-ups only
// collecting what they miss; the missing rows are then read with one select per option, and the
// walk repeats for the rows those rows refer to. The caches of all windows stand in one
// process-wide list, so that a row change the server reports reaches every window showing it.

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "datamodel/DataBaseDstAbs.h"
#include "platform/PLists.h"

class TCacheRowTable;
class TDataEditValuesAbs;
class TDataDstAbs;
class TGridDataAbs;
class TJsonValue;
class TTableDst;
class TTableRowDstAbs;
class TWorkContextAbs;

// An option manager as the layout-row cache sees it: the option it shows and the table of its
// data model, whose rows are searched first and told of reported changes.
class ILayoutCacheManager {
public:
  virtual ~ILayoutCacheManager() = default;
  virtual qint64 GetCacheOptionId() = 0;
  // Nil while the manager has no data model.
  virtual TTableDst* GetCacheTable() = 0;
  // Whether silent changes (type 2) of other windows are applied to this manager's rows too.
  virtual bool HasSharedRows() = 0;
  // The cache goes: the manager forgets it and its table's layout cache is cleared.
  virtual void DetachLayoutCache() = 0;
};

class TCacheLayoutTable : public TCacheLayoutTableAbs {
public:
  TCacheLayoutTable();
  // Detaches every registered manager first.
  ~TCacheLayoutTable() override;

  void RegisterManager(ILayoutCacheManager* manager);
  void UnregisterManager(ILayoutCacheManager* manager);
  const QList<ILayoutCacheManager*>& GetManagers() const { return FManagers; }

  TCacheRowTable* GetRowCache() const { return FRowCache.get(); }
  // A fresh row cache; the previous two stay alive, so that rows shown from them stay valid.
  void RenewRowCache();
  int GetOlderRowCacheCount() const { return static_cast<int>(FOlderRowCaches.size()); }

  // The related row for display: the option held whole by the descriptor answers itself; else
  // the managers' tables, then the cached row. Never a request; while row ids are collected a
  // miss is registered for the next batch.
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override;
  bool HasPendingRows() const;
  // The global row cache's pending ids first, then this cache's.
  void FetchPendingRows();

  // --- fills (cache may be nil: then the global row cache collects) ----------------------------
  // One collect pass over the values, then one fetch.
  static void FillEditMapDisplayStrings(TDataEditValuesAbs* editMap, TCacheLayoutTable* cache);
  static void FillRowDisplayStrings(TTableRowDstAbs* row, TCacheLayoutTable* cache);
  static void FillValueDisplayString(TDataDstAbs* value, TCacheLayoutTable* cache);
  // Passes over the foreign-key values of the grid's rows, repeated while rows were missing,
  // six at most.
  static void FillOutsideDataAsDisplayString(TGridDataAbs* gridData, TCacheLayoutTable* cache);
  // The same passes over the values of the named reference fields alone, one value per row
  // pointed to: the related rows are read as the texts would read them (one select per option),
  // and the lines' other values are left alone.
  static void FetchReferencedRows(TGridDataAbs* gridData, const QStringList& fieldNames,
                                  TCacheLayoutTable* cache);
  // What one pass over rows has asked for: each row pointed to once, and a member's text met
  // before read as the value that asked then (or asked nothing).
  class TReferenceAsks {
  public:
    explicit TReferenceAsks(size_t fields) : FSeen(fields) {}
    // Asks for the row that valueOf() points to, unless the field's text (empty: none kept) or
    // that row was met in this pass; true when it asked.
    template <class ValueOf>
    bool Ask(size_t field, QByteArrayView text, ValueOf valueOf) {
      if (!text.isEmpty()) {
        QSet<QByteArray>& texts = FSeen[field];
        if (texts.contains(QByteArray::fromRawData(text.data(), text.size()))) return false;
        texts.insert(text.toByteArray());
      }
      return AskFor(valueOf());
    }
    void NextPass();

  private:
    bool AskFor(TDataDstAbs* value);
    std::set<std::pair<qint64, qint64>> FAsked;
    std::vector<QSet<QByteArray>> FSeen;
  };
  // The passes of FetchReferencedRows for a caller that reads its rows' references itself:
  // visit(row, asks, first) asks for the row's references through asks and answers whether any
  // asked; the first pass visits every row, a later one only those that asked (the rows fetched
  // meanwhile may refer to more).
  static void ReadReferencesInPasses(
      TCacheLayoutTable* cache, int rowCount, size_t fields,
      const std::function<bool(int row, TReferenceAsks& asks, bool first)>& visit);
  // Passes over the values the grid's path columns reach from the table's rows, repeated while
  // rows were missing, six at most.
  static void FillRelatedGridDataFromColumns(TGridDataAbs* gridData, TTableDst* table,
                                             TCacheLayoutTable* cache);

  // --- changes the server reports -------------------------------------------------------------
  // Reads the rows of the non-zero ids again (one select with the work context) and applies
  // each returned row everywhere.
  static void RefreshRows(const QList<qint64>& ids, int changeType, TWorkContextAbs* workContext,
                          qint64 optionId);
  // One returned row applied to the managers' tables and row cache of every window, the global
  // row cache and the descriptor's kept tables.
  static void RefreshCachedRow(TJsonValue* rowJson, int changeType, qint64 optionId);
  // Rows reported deleted stay in the caches.
  static void ForgetDeletedRows(const QList<qint64>& ids);

  // A runaway fill ends after this many passes.
  static constexpr int MaxFillPasses = 6;

private:
  // Walks the value; tables held in values get the cache (nil too) as their layout cache.
  static void CollectValues(TDataDstAbs* value, TCacheLayoutTable* cache);
  static bool AnyPending(TCacheLayoutTable* cache);
  static void FetchPending(TCacheLayoutTable* cache);
  // Reads the rows in passes, fetching after each what they refer to, until nothing is left to
  // fetch (rows fetched may refer to more) or MaxFillPasses end a loop, told to administrators.
  static void ReadInPasses(TCacheLayoutTable* cache, const QString& runaway,
                           const std::function<void()>& readRows);

  QList<ILayoutCacheManager*> FManagers;
  std::unique_ptr<TCacheRowTable> FRowCache;
  std::vector<std::unique_ptr<TCacheRowTable>> FOlderRowCaches;
};

// The caches of every window (owned).
class TCacheLayoutTableList : public TPObjectListOf<TCacheLayoutTable> {
public:
  TCacheLayoutTableList() : TPObjectListOf<TCacheLayoutTable>(true) {}
};

TCacheLayoutTableList& GetCacheLayoutTables();
// A new cache in the process-wide list (a window is built).
TCacheLayoutTable* CreateCacheLayoutTable();
// Takes the cache out of the list and frees it (its window goes).
void RemoveCacheLayoutTable(TCacheLayoutTable* cache);
