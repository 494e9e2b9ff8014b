#pragma once
// The table of rows of one option: a JSON object whose members are the rows keyed by their
// decimal id, so that a select answer is read straight into it. Bound to its option definition,
// it makes rows of its own row class, tells its row-change listeners, knows the view, user data,
// where text and work context it was selected with and selects itself again, and makes fields of
// its own for request columns under other names and for pivot columns.
//
// Also the table held inside a table-typed value: rows as array items, numbered as they are made.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>

#include "datamodel/TableRow.h"
#include "datamodel/ValueListeners.h"
#include "foundation/Listeners.h"
#include "platform/PLists.h"

class TComponentLayoutData;
class TSysOptionDst;
class TWorkContextAbs;
class TFieldDst;
class TGridDataAbs;

// The row-change listeners of a table, told in registration order.
class TRowChangeListenerList : public TListenerList {
public:
  void NotifyRowAdded(TTableRowDstAbs* row);
  void NotifyRowUpdated(TTableRowDstAbs* row);
  void NotifyRowRemoving(TTableRowDstAbs* row);
  void NotifyRowRemoved();
  void NotifyBeginUpdate();
  void NotifyEndUpdate();
};

class TTableDst : public TTableDstAbs {
public:
  TTableDst();
  // The rows go first (their values point into the fields below), then the private definition
  // (kept while the descriptor closes), the table's own fields, the work context, the listeners.
  ~TTableDst() override;

  // A row for a member key: "success" is row 0, "viewer_actions" row -1, any other key its
  // integer (0 when it is none). For administrators a key that gives 0 but is not "0" makes no
  // row, which stops the read.
  TJsonValue* CreateChild(const QString& key) override;
  TRelatedRowList* GetFields() override;
  TFieldDstAbs* FindField(const QString& name) override { return FindField(name, 0); }
  // The field for a name and, when given, a field id: the field row of that id, a pivot column
  // ("_pvt..."), the table's fields (letter case ignored), its own fields, the descriptor's
  // auxiliary fields. A field known under another name gets an alias of the requested name.
  TFieldDstAbs* FindField(const QString& name, qint64 fieldId);

  // Makes a row of the table's row class when none is given; system tables override it.
  virtual void CreateRowObject(TTableRowDstAbs*& row);
  // After the definition is bound.
  virtual void AfterSetSysOption() {}
  // Adds the row under its id text (an existing member of that key stays); change types 2 and 4
  // tell nobody. A row refused (its key held by another row) stays with the caller.
  virtual bool AddRow(TTableRowDstAbs* row, int changeType);
  // The same for a new row handed over: the row added, else nullptr with the refused row freed.
  TTableRowDstAbs* AddRow(std::unique_ptr<TTableRowDstAbs> row, int changeType);
  virtual bool RowUpdated(TTableRowDstAbs* row, int changeType);
  // Tells the listeners before and after; the row is freed. Unless asked to keep them, the
  // removal from a fetched table (or one read for a narrowing window) also leaves the kept
  // table of the option.
  virtual bool RemoveRow(TTableRowDstAbs* row, bool keepKept);
  // Removes and frees the member inside begin/end update.
  virtual bool DeleteRow(TTableRowDstAbs* row);
  // The member keyed by the id text; no request.
  virtual TTableRowDstAbs* FindRowById(qint64 id);
  // Reads the row of that id again ("id=" select on the main link) into the row the table
  // holds, or into a new one that is added.
  virtual bool RefreshRow(qint64 id);
  virtual TTableRowDstAbs* GetRowByIndex(int index);

  // A nil definition is told ("Nie znaleziono definicji opcji. (TTableDst.SetSysOption)").
  void SetSysOption(TSysOptionDst* definition);
  TSysOptionDst* GetSysOption() const { return FSysOption; }
  qint64 GetOptionId() const;
  // A row bound to the table with a value (and its default) for every field but the id; not added.
  std::unique_ptr<TTableRowDstAbs> CreateNewRow();
  // A new row made from another row's JSON: field values are copied with their definitions,
  // known fields get values of their own, "_f_" members become extensions; then the row is
  // added (change type 1) and gets the source's row information. Nil when a row of its id is
  // already there.
  TTableRowDstAbs* AddRowFromJson(TJsonValue* source);
  void ClearRows();
  void RegisterRowListener(IRowChanged* listener);
  void UnregisterRowListener(IRowChanged* listener);
  void BeginUpdate();
  void EndUpdate();
  // A new grid data (the caller's) of the rows the user may see whose value of the field has
  // exactly that text; nil without a field name.
  std::unique_ptr<TGridDataAbs> FilterToGridData(const QString& fieldName, const QString& text);
  // A change reported by the server: with a row JSON that row (by its "id") is applied to the
  // table's row, or to a new one; else the rows of the non-zero ids are read again in one select.
  void ApplyRowChange(const QList<qint64>& ids, int changeType, TJsonValue* rowJson, bool notify);

  // --- how the table is selected ----------------------------------------------------------------
  // Makes it a private fetch with these texts, the work context (now owned) and the view.
  void SetParams(const QString& userData, std::unique_ptr<TWorkContextAbs> workContext,
                 const QString& where, qint64 viewId);
  bool IsFetchedFlag() const;
  qint64 GetViewId() const;
  void SetViewId(qint64 viewId);
  const QString& GetUserData() const;
  const QString& GetWhereText() const;
  void SetWhereText(const QString& where);
  TWorkContextAbs* GetWorkContext() const;
  // Takes the work context; the previous one is freed.
  void SetWorkContext(std::unique_ptr<TWorkContextAbs> workContext);
  // Non-empty while the rows were read for a window that narrowed them.
  const QString& GetContextKey() const;
  // The key of the work context; cleared without one.
  void SetContextKeyFrom(TWorkContextAbs* workContext);
  // Set by a select that returned rows.
  bool IsLoaded() const;
  void SetLoaded(bool loaded);
  // Selected with deleted rows shown (tables made by CreateTableWhere).
  bool ShowsDeleted() const;
  void SetShowsDeleted(bool showDeleted);
  // The window component whose rows the table holds (not owned); nil for none.
  TComponentLayoutData* GetLayoutComponentRow() const;
  void SetLayoutComponentRow(TComponentLayoutData* row);
  // The definition the table owns (a private copy made for a fetch).
  void TakeDefinition(std::unique_ptr<TSysOptionDst> definition);
  TSysOptionDst* GetOwnedDefinition() const;

  // A private fetch answers true; a table held in a value its fetched flag only; any other
  // table as the descriptor decides for its texts.
  bool MustFetch();
  // MustFetch, or the rows were read for a narrowed window.
  bool IsFetched();
  // MustFetch, or the work context narrows the rows.
  bool MustFetchFor(TWorkContextAbs* workContext);
  // Empties the table and reads it again. When it must be fetched for the work context the
  // condition text becomes its where text (for the saved-settings table the saved-settings
  // text, when one is set), else the stored where text is sent. The work context is freed at
  // the end (also on failure).
  void SelectWhere(const QString& userData, const QString& conditionText,
                   std::unique_ptr<TWorkContextAbs> workContext);

  // Aliases for the request columns whose name differs from their field's name.
  void ApplyParamFields(TJsonValue* params);
  // The fields the table made for itself; nullptr before the first.
  TRelatedRowList* GetAdditionalFields() const;
  // Takes a field the table's definition cannot own (a field that came with the data).
  void AdoptField(std::unique_ptr<TFieldDst> field);

protected:
  // The row class of a table's CreateRowObject: a new one when no row is given yet.
  template <class TRow>
  static void MakeRow(TTableRowDstAbs*& row) {
    if (!row) row = PNew<TRow>();
  }
  // Tells the listeners of an added row, unless the change type is 2 or 4.
  void NotifyRowAdded(TTableRowDstAbs* row, int changeType);
  // A table held in a value is never fetched afresh and never mirrors its removals.
  virtual bool IsHeldInValue() const { return false; }

private:
  // What only some tables use (selects, own fields, listeners), made on first need, so that the
  // tables held in values stay small.
  struct TTableState;
  TTableState& State();
  TRowChangeListenerList* RowListeners() const;
  TFieldDst* MakeAdditionalField(TFieldDstAbs* base, const QString& name);
  TFieldDstAbs* FindAdditionalField(const QString& name) const;
  void MirrorRemoval(TTableRowDstAbs* row);

  TSysOptionDst* FSysOption = nullptr;
  std::unique_ptr<TTableState> FState;
};

// Tables (owned) known by their option.
class TTableList : public TPObjectListOf<TTableDst> {
public:
  TTableList() : TPObjectListOf<TTableDst>(true) {}
  // The first table of the option; nil for id 0 or when there is none.
  TTableDst* FindTable(qint64 optionId) const;
};

// The table held inside a table-typed value: rows are array items, numbered 1, 2, 3 ... in the
// order they are made, whatever key they come under.
class TTableDomainDst : public TTableDst {
public:
  TTableDomainDst();
  TJsonValue* CreateChild(const QString& key) override;
  void CreateRowObject(TTableRowDstAbs*& row) override;
  // Appends the row as an array item (once) and tells the listeners as any table does.
  using TTableDst::AddRow;
  bool AddRow(TTableRowDstAbs* row, int changeType) override;
  TTableRowDstAbs* FindRowById(qint64 id) override;

  qint64 GetLastRowNumber() const { return FRowNumber; }

protected:
  bool IsHeldInValue() const override { return true; }

private:
  qint64 FRowNumber = 0;
};

// A row of such a table: it travels as its own JSON with its before-image, without a wrapper
// and without an id pair.
class TTableDomainRowDst : public TTableRowDst {
public:
  QString GetInsertJson() override;
  QString GetUpdateJson() override;
};
