#pragma once
// What a table knows besides its rows once the descriptor or the table factory made it: the
// view, user data, where text and work context it was selected with, whether it is a private
// fetch with a definition of its own, the fields it made for itself (aliases of request columns
// and pivot columns), and how it selects itself again. Every table class the descriptor and the
// factory make is wrapped as TSelectTableOf<class>; tables held inside a field value are not.
//
// Also the tables held inside a value (rows as array items, numbered as they are made) and the
// row-access paths of an option definition.

#include <QtCore/QString>

#include "datamodel/TableDst.h"

class TWorkContextAbs;
class TFieldDst;
class TSysOptionDst;

class TTableSelectState {
public:
  explicit TTableSelectState(TTableDst* table) : FTable(table) {}
  virtual ~TTableSelectState();
  TTableSelectState(const TTableSelectState&) = delete;
  TTableSelectState& operator=(const TTableSelectState&) = delete;

  TTableDst* GetTable() const { return FTable; }

  // A private fetch: the texts it is selected with, its work context (now owned) and view.
  void SetParams(const QString& userData, TWorkContextAbs* workContext, const QString& where, qint64 viewId);
  bool IsFetchedFlag() const { return FFetched; }
  qint64 GetViewId() const { return FViewId; }
  void SetViewId(qint64 viewId) { FViewId = viewId; }
  const QString& GetUserData() const { return FUserData; }
  const QString& GetWhereText() const { return FWhere; }
  void SetWhereText(const QString& where) { FWhere = where; }
  TWorkContextAbs* GetWorkContext() const { return FWorkContext; }
  // Takes the work context; the previous one is freed.
  void SetWorkContext(TWorkContextAbs* workContext);
  // Non-empty while the rows were read for a window that narrowed them.
  const QString& GetContextKey() const { return FContextKey; }
  // The key of the work context; cleared without one.
  void SetContextKeyFrom(TWorkContextAbs* workContext);
  // Set by a select that returned rows.
  bool IsLoaded() const { return FLoaded; }
  void SetLoaded(bool loaded) { FLoaded = loaded; }
  // Selected with deleted rows shown (tables made by CreateTableWhere).
  bool ShowsDeleted() const { return FShowDeleted; }
  void SetShowsDeleted(bool showDeleted) { FShowDeleted = showDeleted; }

  // The definition the table owns (a private copy made for a fetch); freed with the table.
  void TakeDefinition(TSysOptionDst* definition) { FOwnedDefinition = definition; }
  TSysOptionDst* GetOwnedDefinition() const { return FOwnedDefinition; }

  // A private fetch answers true; any other table as the descriptor decides for its texts.
  bool MustFetch();
  // MustFetch, or the rows were read for a narrowed window.
  bool IsFetched();
  // MustFetch, or the work context narrows the rows.
  bool MustFetchFor(TWorkContextAbs* workContext);

  // Empties the table and reads it again. When it must be fetched for the work context the
  // condition text becomes its where text (for the saved-settings table the saved-settings
  // text, when one is set), else the stored where text is sent. The work context is freed at
  // the end (also on failure).
  void SelectWhere(const QString& userData, const QString& conditionText, TWorkContextAbs* workContext);

  // A new row made from another row's JSON: field values are copied with their definitions,
  // known fields get values of their own, "_f_" members become extensions; then the row is
  // added (change type 1) and gets the source's row information.
  TTableRowDstAbs* AddRowFromJson(TJsonValue* source);

  // The field for a name (and, when given, a field id): the field row of that id, a pivot
  // column ("_pvt..."), the table's fields, its own fields, the descriptor's auxiliary fields;
  // a field known under another name gets an alias of the requested name.
  TFieldDstAbs* FindFieldFor(const QString& name, qint64 fieldId);
  // Aliases for the request columns whose name differs from their field's name.
  void ApplyParamFields(TJsonValue* params);
  // The fields the table made for itself; nullptr before the first.
  TRelatedRowList* GetAdditionalFields() const { return FAdditionalFields; }
  // Takes a field the table's definition cannot own (a field that came with the data).
  void AdoptField(TFieldDst* field);

protected:
  // Frees the rows, then what they refer to (own fields, the private definition), the work
  // context. The wrapper calls it first thing in its destructor.
  void ReleaseState();
  // Mirrors the removal of a fetched table's row into the kept table of its option.
  void MirrorRemoval(TTableRowDstAbs* row, bool keepKept);

private:
  TFieldDst* MakeAdditionalField(TFieldDstAbs* base, const QString& name);
  TFieldDstAbs* FindAdditionalField(const QString& name) const;

  TTableDst* FTable;
  bool FFetched = false;
  bool FLoaded = false;
  bool FShowDeleted = false;
  bool FReleased = false;
  qint64 FViewId = 0;
  QString FUserData;
  QString FWhere;
  QString FContextKey;
  TWorkContextAbs* FWorkContext = nullptr;
  TSysOptionDst* FOwnedDefinition = nullptr;
  TRelatedRowList* FAdditionalFields = nullptr;
};

// A table class with the select state.
template <class TBase>
class TSelectTableOf : public TBase, public TTableSelectState {
public:
  TSelectTableOf() : TBase(), TTableSelectState(this) {}
  ~TSelectTableOf() override { ReleaseState(); }

  TFieldDstAbs* FindField(const QString& name) override { return FindFieldFor(name, 0); }
  bool RemoveRow(TTableRowDstAbs* row, bool keepKept) override {
    MirrorRemoval(row, keepKept);
    return TBase::RemoveRow(row, keepKept);
  }
};

// The plain table of an option.
using TOptionTableDst = TSelectTableOf<TTableDst>;

// The select state of a table; nullptr for tables without one.
TTableSelectState* SelectStateOf(TTableDstAbs* table);
// The view of a table; 0 without a select state.
qint64 TableViewId(TTableDstAbs* table);

// The table held inside a table-typed value: rows are array items, numbered 1, 2, 3 ... in the
// order they are made, whatever key they come under. Never fetched afresh.
class TTableDomainDst : public TTableDst {
public:
  TTableDomainDst();
  TJsonValue* CreateChild(const QString& key) override;
  void CreateRowObject(TTableRowDstAbs*& row) override;
  // Appends the row as an array item.
  bool AddRow(TTableRowDstAbs* row, int changeType) override;
  TTableRowDstAbs* FindRowById(qint64 id) override;

  qint64 GetLastRowNumber() const { return FRowNumber; }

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

// The paths from an option to a target option along its reference fields (constant lists
// excepted), at most three names long, never through the same name twice; joined with ";".
QString BuildRowAccessPaths(TSysOptionDst* option, qint64 targetOptionId);
