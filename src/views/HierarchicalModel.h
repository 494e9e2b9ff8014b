#pragma once
// The rows of a detail option grouped under the rows of a master option, as one list of grid
// rows: a band per master that has detail rows, its detail rows under it while it is expanded,
// and a last band "Pozostałe" for detail rows without a master. The master model's grid data is
// only read: masters without detail rows are left out of this model's own list. Without a
// master model the detail rows follow one another in order, without bands.
// No widget here: the grid that shows the model stands above it.

#include <QtCore/QString>
#include <memory>
#include <vector>

#include "foundation/Listeners.h"
#include "platform/PObject.h"

class TDataBaseModelDst;
class TFieldDstAbs;
class TGridDataAbs;
class TGridGroups;
class TTableRowDstAbs;
class TCustomGridDst;

enum TRowState { rsCollapsed = 0, rsExpanded = 1 };

// What one grid row shows. A band holds the master grid data and its master row ("Pozostałe":
// neither); a detail row its group's grid data and the row. Past the last row: all empty.
struct TRowData {
  TGridDataAbs* GridData = nullptr;
  TTableRowDstAbs* Row = nullptr;
  bool Master = false;
  TRowState State = rsExpanded;
};

// A walk over items; MoveNext before the first Current.
template <typename T>
class TEnumeratorOf {
public:
  virtual ~TEnumeratorOf() = default;
  bool MoveNext() { return DoMoveNext(); }
  T Current() const { return DoGetCurrent(); }

protected:
  virtual T DoGetCurrent() const = 0;
  virtual bool DoMoveNext() = 0;
};

template <typename T>
class TEnumerableOf : public TPObject {
public:
  std::unique_ptr<TEnumeratorOf<T>> GetEnumerator() const { return DoGetEnumerator(); }

protected:
  virtual std::unique_ptr<TEnumeratorOf<T>> DoGetEnumerator() const = 0;
};

// A band was collapsed or expanded (its grid row, what it shows).
class TMasterRowStateChangedListener : public TListenerObjectAbstract {
public:
  virtual void MasterRowStateChanged(qint64 bandRow, const TRowData& rowData) = 0;
};

// The current detail row changed: its index in display order, or -1 with nil.
class TActRowChangedListener : public TListenerObjectAbstract {
public:
  virtual void ActRowChanged(qint64 index, TTableRowDstAbs* row) = 0;
};

// A grid beside this one changed its view (its header).
class TViewChangedListener : public TListenerObjectAbstract {
public:
  virtual void ViewChanged(TCustomGridDst* grid) = 0;
};

// The current cell of a grid beside this one changed (data row and column, fixed ones left out).
class TActCellChangedListener : public TListenerObjectAbstract {
public:
  virtual void ActCellChanged(int dataRow, int dataColumn) = 0;
};

class THierarchicalModel : public TEnumerableOf<TRowData> {
public:
  static std::unique_ptr<THierarchicalModel> CreateModel();
  THierarchicalModel();
  ~THierarchicalModel() override;

  void SetMasterModel(TDataBaseModelDst* model) { FMasterModel = model; }
  void SetDetailModel(TDataBaseModelDst* model) { FDetailModel = model; }
  TDataBaseModelDst* GetMasterModel() const { return FMasterModel; }
  TDataBaseModelDst* GetDetailModel() const { return FDetailModel; }
  // The master field whose value text is the group key of its details; nil: the master's id.
  void SetKeyField(TFieldDstAbs* field) { FKeyField = field; }
  TFieldDstAbs* GetKeyField() const { return FKeyField; }
  void SetResourceDefinitionId(qint64 id) { FResourceDefinitionId = id; }
  qint64 GetResourceDefinitionId() const { return FResourceDefinitionId; }

  // The listeners stay their owners'; a listener leaves the list when it is freed.
  void AddMasterRowStateChangedListener(TMasterRowStateChangedListener* listener);
  void AddActRowChangedListener(TActRowChangedListener* listener);

  // Takes the detail model's groups and the masters that have detail rows. The groups stay the
  // detail model's: the owner reloads whenever that model builds them anew.
  void Reload();
  // Places the bands and counts the rows for the current states.
  void Rebuild();

  // What the data row (grid row less the header row) shows.
  TRowData GetRowData(qint64 index) const;
  bool IsMasterRow(qint64 gridRow) const;
  // The data row of a detail row in display order; -1 when it is not shown.
  qint64 IndexOfRow(TTableRowDstAbs* row) const;
  // Index of the master in this model's list; the master count for nil ("Pozostałe");
  // -1 for a row not in the list.
  int IndexOfMaster(TTableRowDstAbs* row) const;
  // The masters shown, in the master grid data's order.
  int MasterCount() const { return static_cast<int>(FMasters.size()); }
  TTableRowDstAbs* GetMaster(int index) const { return FMasters.at(index); }
  // Index 0..MasterCount(), the last being "Pozostałe".
  TRowState GetRowState(int masterIndex) const;
  void SetRowState(int masterIndex, TRowState state);
  // The grid row of the band; -1 when there is none.
  qint64 GetBandRow(int masterIndex) const;
  const std::vector<qint64>& BandRows() const { return FBandRows; }
  qint64 GetRowCount() const { return FRowCount; }
  bool HasEmptyGroup() const { return FHasEmptyGroup; }
  TGridGroups* GetGroups() const { return FGroups; }
  TGridDataAbs* GetMasterGridData() const { return FMasterGridData; }
  // The rows in order when there is no master model.
  TGridDataAbs* GetPlainGridData() const { return FPlainGridData; }
  // The group of the master (nil when it has none); the empty-key group for MasterCount().
  TGridDataAbs* GroupOf(int masterIndex) const;

  TTableRowDstAbs* GetDetailActRow() const;
  void SetDetailActRow(TTableRowDstAbs* row);

  // While set, no listener hears anything.
  bool IsSuppressed() const { return FSuppress; }
  void SetSuppressed(bool suppress) { FSuppress = suppress; }

protected:
  std::unique_ptr<TEnumeratorOf<TRowData>> DoGetEnumerator() const override;

private:
  friend class THierarchicalModelEnumerator;
  // New lengths reset every state to collapsed; an unchanged count keeps them.
  void SetMasterGridData(TGridDataAbs* gridData);
  QString KeyOf(TTableRowDstAbs* master) const;
  bool HasMasters() const { return FMasterModel != nullptr; }

  bool FSuppress = false;
  std::unique_ptr<TListenerList> FMasterStateListeners;
  std::unique_ptr<TListenerList> FActRowListeners;
  TDataBaseModelDst* FMasterModel = nullptr;
  TDataBaseModelDst* FDetailModel = nullptr;
  std::vector<TRowState> FStates;
  std::vector<qint64> FBandRows;
  qint64 FRowCount = 0;
  TGridDataAbs* FMasterGridData = nullptr;
  // The masters with detail rows and their groups, in the master grid data's order.
  std::vector<TTableRowDstAbs*> FMasters;
  std::vector<TGridDataAbs*> FMasterGroups;
  TFieldDstAbs* FKeyField = nullptr;
  TGridGroups* FGroups = nullptr;
  TGridDataAbs* FEmptyGroup = nullptr;
  TGridDataAbs* FPlainGridData = nullptr;
  qint64 FResourceDefinitionId = 0;
  bool FHasEmptyGroup = false;
};

// Walks the rows in display order: each band, then its rows while it is expanded; "Pozostałe"
// and its rows last.
class THierarchicalModelEnumerator : public TEnumeratorOf<TRowData> {
public:
  explicit THierarchicalModelEnumerator(const THierarchicalModel* model) : FModel(model) {}
  // The group of the current band (the empty-key group past the masters).
  TGridDataAbs* GetGroup() const;

protected:
  TRowData DoGetCurrent() const override { return FCurrent; }
  bool DoMoveNext() override;

private:
  const THierarchicalModel* FModel;
  // The band being walked (MasterCount() for "Pozostałe") and the detail row within it
  // (-1: the band itself).
  int FMaster = 0;
  qint64 FDetail = -2;
  TRowData FCurrent;
};
