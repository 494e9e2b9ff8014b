#pragma once
// The view filter: the first filter of a data model, which makes the grid data its table's rows
// are shown in.

#include <QtCore/QStringList>
#include <memory>
#include <vector>

#include "datamodel/GridData.h"
#include "editing/DataModel.h"

class TFieldDstAbs;
class TGridColumnCompData;
class TTableDst;
class TTableDstAbs;
class TTableRowDstAbs;

// What the view filter asks of the option manager whose grid it builds; the option managers
// answer it.
class IViewColumnsSource {
public:
  virtual ~IViewColumnsSource() = default;
  // The column-layout rows of the manager's layout row or option; nil or empty for the table's
  // own fields.
  virtual TJsonValue* GetViewColumnsJson() = 0;
  // The user's saved settings of the manager's grid; nil for none.
  virtual TJsonValue* GetViewGridSettings() { return nullptr; }
  // Rows marked "inactive" stay out of the grid (a browse that hides them).
  virtual bool HidesInactiveRows() { return false; }
  // The manager shows its option as a list to choose a related row from.
  virtual bool ShowsRelationList() { return false; }
  // The column-layout rows of such a list; nil for none.
  virtual TJsonValue* GetRelationFieldsJson() { return nullptr; }
};

// The column tables that definition scripts give (the print library answers). Nothing known:
// a script gives no columns.
class IDefinitionScripts {
public:
  virtual ~IDefinitionScripts() = default;
  // The column-layout rows the definition script returns for the manager; nil for none.
  virtual std::unique_ptr<TTableDstAbs> GetGridColumnTable(qint64 scriptId,
                                                           TPObject* optionManager);
};

class TSystemFilter : public TSystemFilterAbs {
public:
  explicit TSystemFilter(TPObject* optionManager = nullptr);
  ~TSystemFilter() override;
  // A new grid data (the caller's) bound to the table, with one column per field of the table
  // and one line per row the user may see.
  static std::unique_ptr<TGridData> CreateGridData(TTableDst* table);

  // The grid data of the rows the view shows: none for an empty view, else those the user may
  // see that hold the link id in the link field, when one is set.
  std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) override;
  // The same with the columns of every field of the table (fields only), or of the option's
  // describing fields (relation mode), else of the manager's columns and the user's settings.
  std::unique_ptr<TGridData> MakeGridDataFromTable(TTableDst* table, bool fieldsOnly,
                                                   bool relationMode);
  // An empty grid data for the table sorted as the option's "fields_to_sort" say.
  static std::unique_ptr<TGridData> NewGridData(TTableDst* table);
  // SetLinkTest by the field; nil: every row.
  void SetLinkFilter(TFieldDstAbs* field, qint64 id);
  // The grid data's column names, in order, become the filter's own column list: the next
  // grid data takes those columns while nothing asks for new ones.
  void SetColumnList(TGridDataAbs* gridData);
  const QStringList& GetColumnList() const { return FColumnList; }
  // What the user's saved grid settings ask of a new grid data: the columns added, the order,
  // without the removed ones, the widths set by hand and the sort column.
  void ApplyViewColumnSettings(TGridData& gridData);
  // The columns the settings' "column_list" names go to the front in that order; nothing in
  // pivot mode.
  void ApplyColumnOrder(TGridData& gridData);
  void SetPivotMode(bool pivot) override { FPivotMode = pivot; }
  bool AreColumnsInvalid() override { return FColumnsInvalid; }
  void SetLinkTest(const QString& fieldName, qint64 id) override;
  void SetView(TJsonValue* columns, bool emptyParameter) override;
  // A row added to the table joins the view only when the view shows it.
  bool AddRow(TTableRowDstAbs* row) override { return IsRowShown(row); }
  bool RowPasses(TTableRowDstAbs* row) override { return IsRowShown(row); }
  bool IsRowShown(TTableRowDstAbs* row) const;
  void InvalidateColumns() override {
    FColumnsInvalid = true;
    SetDirty(true);
  }
  bool IsFieldsOnly() const { return FFieldsOnly; }
  bool IsRelationMode() const { return FRelationMode; }
  bool GetColumnsInvalid() const { return FColumnsInvalid; }
  // The view filter always builds its grid data.
  bool IsInactive() const { return false; }

  // One entry of a columns JSON: a definition script's entry gives the script's columns, any
  // other the column its layout row makes (nothing when its "visible" condition fails).
  void ApplyRowColumnLayout(TGridData& gridData, TJsonValue* entry);
  // The columns of the definition script, each by the same rule.
  void AddScriptColumns(TGridData& gridData, qint64 scriptId);

private:
  // The columns of the manager's columns JSON, else of the table's fields; when none results,
  // "title", "caption" or "name", else the visible ones among the first four fields but "id".
  void BuildColumns(TGridData& gridData, TTableDst* table);
  // A relation list's columns: its relation fields, else the identifying ones among the
  // manager's columns, else the option's "field_relation_to_show", else the identifying fields.
  void BuildRelationColumns(TGridData& gridData, TTableDst* table);
  // A column of the field by a layout row the filter keeps.
  void AddNamedColumn(TGridData& gridData, const QString& name, const QString& caption = {});
  IViewColumnsSource* Source() const;
  // The entry as a column-layout row: the entry itself, or a row read from it that the filter
  // keeps.
  TGridColumnCompData* CompDataOf(TJsonValue* entry);

  TPObject* FOwner = nullptr;
  std::vector<std::unique_ptr<TGridColumnCompData>> FMadeRows;
  std::vector<std::unique_ptr<TTableDstAbs>> FScriptTables;
  std::vector<std::unique_ptr<TGridColumnCompData>> FPreviousRows;
  std::vector<std::unique_ptr<TTableDstAbs>> FPreviousScriptTables;
  QStringList FColumnList;
  QString FLinkField;
  qint64 FLinkId = 0;
  bool FEmptyView = false;
  bool FColumnsInvalid = true;
  bool FFieldsOnly = false;
  bool FRelationMode = false;
  bool FPivotMode = false;
  bool FApplyColumnOrder = false;
  bool FSortAscending = true;
};

// The view filter as the data model asks for grids of its tables.
class TSystemFilterGridData : public ITableGridData {
public:
  std::unique_ptr<TGridDataAbs> CreateGridData(TTableDst* table) override;
};
