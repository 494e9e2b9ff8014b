#pragma once
// The table of rows of one option: a JSON object whose members are the rows keyed by their
// decimal id, so that a select answer is read straight into it; bound to its option definition,
// it makes rows of its own row class and tells its row-change listeners.

#include "datamodel/TableRow.h"
#include "datamodel/ValueListeners.h"
#include "foundation/Listeners.h"

class TSysOptionDst;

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
  ~TTableDst() override;

  // A row for a member key: "success" is row 0, "viewer_actions" row -1, any other key its
  // integer (0 when it is none). For administrators a key that gives 0 but is not "0" makes no
  // row, which stops the read.
  TJsonValue* CreateChild(const QString& key) override;
  TRelatedRowList* GetFields() override;

  // Makes a row of the table's row class when none is given; system tables override it.
  virtual void CreateRowObject(TTableRowDstAbs*& row);
  // After the definition is bound.
  virtual void AfterSetSysOption() {}
  // Adds the row under its id text (an existing member of that key stays); change types 2 and 4
  // tell nobody.
  virtual bool AddRow(TTableRowDstAbs* row, int changeType);
  virtual bool RowUpdated(TTableRowDstAbs* row, int changeType);
  // Tells the listeners before and after; the row is freed.
  virtual bool RemoveRow(TTableRowDstAbs* row, bool keepKept);
  // Removes and frees the member inside begin/end update.
  virtual bool DeleteRow(TTableRowDstAbs* row);
  // The member keyed by the id text; no request.
  virtual TTableRowDstAbs* FindRowById(qint64 id);
  virtual TTableRowDstAbs* GetRowByIndex(int index);

  // A nil definition is told ("Nie znaleziono definicji opcji. (TTableDst.SetSysOption)").
  void SetSysOption(TSysOptionDst* definition);
  TSysOptionDst* GetSysOption() const { return FSysOption; }
  qint64 GetOptionId() const;
  // A row bound to the table with a value (and its default) for every field but the id; not added.
  TTableRowDstAbs* CreateNewRow();
  void ClearRows();
  void RegisterRowListener(IRowChanged* listener);
  void UnregisterRowListener(IRowChanged* listener);
  void BeginUpdate();
  void EndUpdate();

private:
  TSysOptionDst* FSysOption = nullptr;
  TRowChangeListenerList* FRowListeners = nullptr;
};
