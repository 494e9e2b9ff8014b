#pragma once
// Rows: JSON objects of values keyed by field name, with a 64-bit row id, the table they belong
// to, the row information "_row_info" and the values as read ("_before"). Rows read themselves
// from the server's JSON (each member becomes the typed value of its field) and write the forms
// that insert and update requests carry. Also the abstract table and the value maps.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "datamodel/DataValue.h"

class TTableDstAbs;
class TTableDst;
class TRowInfo;
class TRowBefore;
class IActRowHolder;
class TGridColumnHolderAbs;
class IGridRow;
class TRelatedRowList;

class TTableRowDstAbs : public TDataDstAbs {
public:
  TTableRowDstAbs();
  // Forgets being an act row, releases the values that refer to it, frees row information,
  // before object and values not yet added.
  ~TTableRowDstAbs() override;

  // A row moved to another table reads its kept members first.
  virtual void SetTable(TTableDstAbs* table);
  // A plain row of a select answer keeps its members as text until they are first asked for.
  bool CanDeferMembers() const override;
  // SetKey for a row's own key: its text is made in the row rather than beside it.
  void SetRowKey(const QString& key) { SetKeyInRoom(FKeyRoom, key); }
  // Also the integer of the id value, when there is one.
  virtual void SetRowId(qint64 id);
  virtual QString GetJsonWithBefore(bool withId, bool skipCalculated) = 0;
  virtual QString GetUniversalJson() = 0;
  // {"row":{...}} ({"row":{}} for a row with nothing to write).
  virtual QString GetInsertJson() = 0;
  // {"<id field>":<id>,"row":{...}}.
  virtual QString GetUpdateJson() = 0;
  // {"<id field>":<id>}; "{}" without an id field.
  virtual QString GetKeyJson() = 0;
  virtual QString GetIdPair() = 0;
  virtual void RefreshReferences() = 0;
  // Package-2 rows that no package claims (only for the companies that maintain packages).
  virtual bool IsUnpackagedRow() = 0;
  // Whether the logged-in user may see the row.
  virtual bool HasAccess();

  // --- values ---------------------------------------------------------------------------------
  // The value that belongs to a key: the existing member (or a value waiting to be added), else
  // a new value of the table's field of that name, else of the shared default field. With
  // pending on, a new value waits in the pending list instead of being returned for adding.
  TDataDstAbs* GetValueForKey(const QString& key, bool pending);
  // Adds the values still waiting; drops those whose key became a member meanwhile.
  void CompletePendingValues();
  int GetValueCount();
  TDataDstAbs* GetValue(int index);

  TRowInfo* GetRowInfo();
  bool HasRowInfo() const;
  TRowBefore* GetBefore();
  bool IsLocked();
  void SetLocked(bool locked);
  bool IsLockedBySource(qint64 id);
  // The summary flag of the row information; false without one.
  bool IsWrapped() const;

  // Values of other rows that point to this one.
  void AddForeignKeyValue(TDataDstAbs* value);
  void RemoveForeignKeyValue(TDataDstAbs* value);
  void ReleaseReferences();

  // --- ids ------------------------------------------------------------------------------------
  qint64 GetRowId() const { return FRowId; }
  TTableDstAbs* GetTable() const { return FTable; }
  // Whether the row has an id value, made or due.
  bool HasIdValue() const { return FIdSlot != 0; }
  // A value due is made now, listed beside the members kept as text (which stay kept).
  TDataDstAbs* GetIdValue() const {
    return FIdSlot & kIdDue ? MakeIdValue() : reinterpret_cast<TDataDstAbs*>(FIdSlot);
  }
  // The id value once made; nullptr while it is due.
  TDataDstAbs* FindIdValue() const {
    return FIdSlot & kIdDue ? nullptr : reinterpret_cast<TDataDstAbs*>(FIdSlot);
  }
  // The field of the id value, made or due.
  TFieldDstAbs* GetIdField() const;
  // 0 < id < 2^32.
  bool HasShortId() const;
  // The id's package word is exactly 2.
  bool IsPackage2Row() const;
  // A basic package now claims the row.
  void MarkPackageClaimed() { FRowPackageState = 2; }
  // Delivered with a server package and protected against editing and deleting.
  bool IsPredefinedRow();
  // A predefined row of an option above the built-in ones that allows overlays.
  bool IsOverlayRow();
  bool IsOverlayOption();

  // --- links ----------------------------------------------------------------------------------
  IActRowHolder* GetDataModel() const;
  void SetDataModel(IActRowHolder* model);
  TDataEditValuesAbs* GetRowEditMap() const;
  // While set, the row's JSON is written by the map.
  void SetRowEditMap(TDataEditValuesAbs* map);
  // 0 nothing cached, 1 denied, 2 granted; only the access rights read and write it.
  quint8 GetCachedAccess() const { return FRowCachedAccess; }
  void SetCachedAccess(quint8 answer) { FRowCachedAccess = answer; }

  // --- look-ups (Find: nullptr when absent; Get: the shared empty value) ----------------------
  TDataDstAbs* FindValue(const QString& name);
  TDataDstAbs* GetValueByName(const QString& name);
  TDataDstAbs* FindValueByField(TFieldDstAbs* field);
  TDataDstAbs* GetValueOfField(TFieldDstAbs* field);
  TDataDstAbs* GetValueForDefinition(TDataDefinition* definition);
  // Also in the first row of every table value, depth first.
  TDataDstAbs* FindValueOfField(TFieldDstAbs* field);
  TDataDstAbs* GetValueOfFieldPath(TFieldDstAbs* field);
  // A dotted path through detail tables and related rows.
  TDataDstAbs* FindValueByPath(const QString& path);
  TDataDstAbs* GetValueByPath(const QString& path);

  // --- captions and quick search --------------------------------------------------------------
  // How the row is named to users; never raises.
  QString GetCaption(const QString& fieldNames = QString());
  // The display texts of the ";"-separated fields, separated by one blank.
  QString JoinFieldTexts(const QString& fieldNames);
  QString GetOptionCaption();
  bool IsCaptionField(const QString& name);
  // A foreign-key value whose option the descriptor does not keep whole.
  bool IsUncachedReference(TDataDstAbs* value);
  bool IsSearchKeyValue(TDataDstAbs* value);
  // The quick search; the column holder's columns and the grid row widen it when given.
  bool MatchesSearchText(const QString& text, TGridColumnHolderAbs* columnHolder,
                         IGridRow* gridRow);
  using TDataDstAbs::MatchesSearchText;

protected:
  TRelatedRowList* TableFields() const;
  // The values that CreateChild made for keys before their member was reached.
  TDataDstAbs* FindPending(const QString& key) const;

  TTableDstAbs* FTable = nullptr;
  qint64 FRowId = 0;
  // The id value; while it is due (a row of an answer makes it on first need), its field with
  // kIdDue set.
  quintptr FIdSlot = 0;
  static constexpr quintptr kIdDue = 1;
  // Makes the id value of that field as the row's first member, or in place of an "id" member
  // the row holds (whose id a row without one takes).
  void BindIdValue(TFieldDstAbs* idField);
  void MakeDueMembers() override;
  TJsonKeptRoom* KeptRoom() override { return &FKeptRoom; }
  // The row information when there is one.
  TRowInfo* FindRowInfo() const;
  // FRowPackageState: 0 not yet known, 1 no package claims the row, 2 a package claims it.

private:
  TDataDstAbs* MakeIdValue() const;
  // Links that few rows ever have, made on first need.
  struct TRowRareState;
  TRowRareState* RowRare();

  bool IsKeySearchValue(TDataDstAbs* value);
  bool MatchesValue(TDataDstAbs* value, const QString& text, IGridRow* gridRow);
  void AppendVisibleTexts(QString& caption);

  std::unique_ptr<TRowRareState> FRowRare;
  // A row of an answer is one block with its key and the members it keeps as text.
  TJsonKeyRoom FKeyRoom;
  TJsonKeptRoom FKeptRoom;
};

class TTableRowDst : public TTableRowDstAbs {
public:
  // Binds the row and, when the table has an "id" field, gives the row its id value (in place of
  // an "id" member read before, whose id a row without one takes); a row bound before it holds
  // any member makes it on first need.
  void SetTable(TTableDstAbs* table) override;
  QString GetJsonWithBefore(bool withId, bool skipCalculated) override;
  QString GetUniversalJson() override;
  QString GetInsertJson() override;
  QString GetUpdateJson() override;
  QString GetKeyJson() override;
  QString GetIdPair() override;
  void RefreshReferences() override;
  bool IsUnpackagedRow() override;

  // "_f_" + field name, "_row_info", "_before"; nullptr for any other key.
  virtual TJsonValue* GetSpecialValue(const QString& key);
  // The typed value of the member's field (or a special member).
  TJsonValue* CreateChild(const QString& key) override;
};

// "_row_info": kept by the row itself (not among its members); written as strings.
class TRowInfo : public TJsonValue {
public:
  TRowInfo();
  TJsonValue* CreateLike() const override;
  void ChildChanged(TJsonValue* child) override;

  // Stores the mode; a mode other than 0 is written and passed to every value of the row.
  void SetAdjust(int mode);
  quint8 GetAdjust() const { return FAdjust; }
  void SetLocked(bool locked);
  void SetVirtual(bool isVirtual);
  void SetSummary(bool summary);
  bool IsLocked();
  bool IsVirtual();
  bool IsSummary() const { return FSummary; }
  bool IsSummaryOrVirtual();
  // Appends the id unless an item already has it.
  void AddLockSource(qint64 id);
  void ClearLockSources();
  qint64 GetLockSource(int index);
  int GetLockSourceCount();
  void SetOriginOption(qint64 id);
  void SetOriginRow(qint64 id);

  TTableRowDstAbs* GetRow() const { return FRow; }
  void SetRow(TTableRowDstAbs* row) { FRow = row; }

private:
  void SetFlagMember(const char* key, bool flag);
  quint8 FAdjust = 0;
  bool FSummary = false;
  TTableRowDstAbs* FRow = nullptr;
};

// The target into which "_before" is read: the texts land in the before-copies of the row's
// values. It refers to those copies only (never owns them).
class TRowBefore : public TJsonValue {
public:
  TRowBefore();
  void AfterConstruction() override;
  TJsonValue* CreateChild(const QString& key) override;
  void ChildChanged(TJsonValue* child) override;

  void SetRow(TTableRowDst* row) { FRow = row; }

private:
  TTableRowDst* FRow = nullptr;
};

// A table: a value whose members are rows keyed by the decimal row id.
class TTableDstAbs : public TDataDstAbs {
public:
  TTableDstAbs();
  ~TTableDstAbs() override;

  // The field list of the table's option definition; nullptr without one.
  virtual TRelatedRowList* GetFields();
  // The field of that name for reading rows (the table's fields, letter case ignored, then the
  // descriptor's auxiliary fields); nullptr when unknown.
  virtual TFieldDstAbs* FindField(const QString& name);
  // FindField for the member keys of rows being read: a key found in the table's field list is
  // remembered while that list stays as it is, and the next row's members, which come in the
  // same order, find their fields without a search.
  TFieldDstAbs* FindBoundField(const QString& key);

  TTableRowDstAbs* GetRow(int index);
  int GetRowCount();
  // The first row whose value of the field has exactly that stored text.
  TTableRowDstAbs* FindRowWhere(const QString& fieldName, const QString& text);
  // The member keyed by the id; with fetch, a table of a table option reads a missing row from
  // the server.
  TTableRowDstAbs* GetRowById(bool fetch, qint64 id);
  // Each row wrapped in a temporary grid line; true at the first the condition holds for.
  bool AnyRowMatches(TRowConditionAbs* condition);
  void SetOrderText(const QString& text);
  const QString& GetOrderText() const { return FOrderText; }
  bool IsOrdered() const { return FOrdered; }
  void SetTableLayoutCache(TCacheLayoutTableAbs* cache) { FTableLayoutCache = cache; }
  // Every row reads the members it kept as text (before the fields they are read by change).
  void ReadDeferredRows();
  TCacheLayoutTableAbs* GetTableLayoutCache() const { return FTableLayoutCache; }

private:
  struct TFieldBindings;
  std::unique_ptr<TFieldBindings> FBindings;
  bool FOrdered = false;
  TCacheLayoutTableAbs* FTableLayoutCache = nullptr;
  QString FOrderText;
};

// Names with a place each (a name given twice keeps its first), made once and shared by the value
// maps of many lines of the same columns: a line's value of a name is then found at the name's
// place with no look-up of its own.
class TNamePlaces {
public:
  explicit TNamePlaces(const QList<QString>& names);
  // -1 for a name without a place.
  int PlaceOf(const QString& name) const { return FPlaces.value(name, -1); }
  // The place of the name at that place: itself unless the name came earlier.
  int FirstOf(int place) const { return FFirst.at(static_cast<size_t>(place)); }
  int Count() const { return FCount; }
  // Whether the names are these, in this order.
  bool Fits(const QList<QString>& names) const { return names == FNames; }
  const QString& NameAt(int place) const { return FNames.at(place); }

private:
  QHash<QString, int> FPlaces;
  QList<QString> FNames;
  std::vector<int> FFirst;
  int FCount = 0;
};

// A dictionary from field name to value (owning its values when made so); indexed access
// follows the order in which names were first added, one entry for each name.
class TDataMap : public TPObject {
public:
  explicit TDataMap(bool owning);
  ~TDataMap() override;

  // The names of these places are found at their place from now on (the map keeps its values
  // and their order); nil: every name by the map's own look-up.
  void SharePlaces(std::shared_ptr<const TNamePlaces> places);
  const TNamePlaces* GetPlaces() const { return FShared.get(); }
  // The value of the shared place's name; nil when the map lacks it or shares no places.
  TDataDstAbs* GetValueAt(int place) const {
    const size_t at = static_cast<size_t>(place);
    return at < FSlots.size() && FSlots[at] >= 0 ? FOrdered.at(FSlots[at]) : nullptr;
  }
  // AddUnlessNamed of a value whose name has that shared place, without looking the name up.
  bool AddUnlessAt(int place, TDataDstAbs* value);

  // Under the definition's name, else the field's; nothing without either. Replaces (and, when
  // owning, frees) a value of the same name.
  void Add(TDataDstAbs* value);
  void AddNamed(const QString& name, TDataDstAbs* value);
  // Adds the value under its name unless a value stands under that name already; answers
  // whether it was added.
  bool AddUnlessNamed(TDataDstAbs* value);
  // Room for that many names without growing again.
  void Reserve(int count);
  void Clear();
  bool ContainsValue(TDataDstAbs* value);
  int GetCount() const { return static_cast<int>(FOrdered.size()); }
  TDataDstAbs* GetValueByName(const QString& name) const;
  TDataDstAbs* FindByName(const QString& name) const { return GetValueByName(name); }
  TDataDstAbs* GetValue(int index);
  // The value's place in the order (GetValue answers it there); -1 when the map lacks it.
  int IndexOf(TDataDstAbs* value) const;
  void Remove(TDataDstAbs* value);
  // The values in order, each once; the map is left empty and frees none of them.
  QList<TDataDstAbs*> TakeAll();

private:
  static QString NameOf(TDataDstAbs* value);
  bool HoldsValue(TDataDstAbs* value) const;
  int SharedPlaceOf(const QString& name) const { return FShared ? FShared->PlaceOf(name) : -1; }
  // The entry of the shared place: the value's index in the order, -1 for none.
  int& Slot(int place);
  // Puts the value at an index of the order (a new entry when it is -1), freeing the value it
  // replaces when nothing else holds it.
  void PutAt(int& index, TDataDstAbs* value);
  bool FOwning;
  // Each name's value and its place in the order of the names' first addition; the values in
  // that order, so that indexed access looks up no name. Names of the shared places are not
  // here: their indexes are in FSlots, by place.
  struct TPlace {
    qsizetype index = 0;
    TDataDstAbs* value = nullptr;
  };
  QHash<QString, TPlace> FPlaces;
  QList<TDataDstAbs*> FOrdered;
  std::shared_ptr<const TNamePlaces> FShared;
  std::vector<int> FSlots;
};

class TDataRowMap : public TDataMap {
public:
  using TDataMap::TDataMap;
};
