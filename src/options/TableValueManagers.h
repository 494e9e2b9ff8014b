#pragma once
// The option managers of table and option values inside a record. The value keeps its manager;
// the edit buffer and the embedded components reach it through IValueManagers.

#include "datamodel/LayoutTablesBase.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "options/OptionManager.h"

class TOptionData;
class TRowListDst;
class TTableData;
class TTableRowDstAbs;

// The manager of a table value: its rows are the value's rows, kept on the client and saved
// with the record.
class TTableDomainOptionManager : public TOptionManager,
                                  public IValueManager,
                                  public ITableValueView,
                                  public ISubOptionManager {
public:
  // The value's manager, made on first request for the field's definition.
  static TTableDomainOptionManager* CreateForTableValue(TTableData* value, TCacheLayoutTable* cache,
                                                        TDataDefinition* definition);

  // A sub-table grid offers neither sorting nor the column manager.
  void SetLayoutRow(TComponentLayoutData* row) override;
  // The model shows the value itself; nothing is read from the server.
  void OpenModel() override;
  bool CanNotifyMaster() override { return false; }
  bool IsMainManager() override { return false; }
  // Detail kinds (4 and 5) show one row form for the value's first row (a new row when it has
  // none), as high as its layout; other kinds the general component.
  QWidget* CreateComponent(QWidget* parent, quint8 choiceKind, TJsonValue* settings) override;
  IOptionComponent* GetOptionComponent() override;
  TRowListDst* GetRowList() const;

  // ITableValueView
  void BeginAssign() override;
  void EndAssign() override;
  bool ShowsGrid() override { return GetRowList() == nullptr; }
  quint8 GetLayoutRowCountKind() override;
  void ApplyRowToFirstEdit(TTableRowDstAbs* row, const QString& text) override;

  // ISubOptionManager: row forms write their rows into the value as the record is saved.
  bool IsRowPanel() override { return GetRowList() != nullptr; }
  void SetParentId(const QString&, qint64) override {}
  bool SaveRows() override;

  // IEditBufferOwner
  bool IsTableDomain() override { return true; }
  TDataDefinition* GetTableFieldDefinition() override { return FDefinition; }
  TDataBaseModelDst* GetTableDataModel() override { return FModel.get(); }

  // IValueManager
  qint64 GetSubOptionId() override { return FOptionId; }
  TDataBaseModelDst* GetModel() override { return FModel.get(); }
  void Refresh() override { TOptionManager::Refresh(); }

  TTableData* GetValue() const { return FValue; }

private:
  TDataDefinition* FDefinition = nullptr;
  TTableData* FValue = nullptr;
  int FAssignDepth = 0;
};

// A manager over a table that another part of the program filled (an external query's
// result): nothing is fetched for it.
class TCustomTableOptionManager : public TOptionManager {
public:
  // Takes the table's option definition and its title as caption.
  static std::unique_ptr<TCustomTableOptionManager> CreateForTable(TTableDst* table);
  // A model without owner shows the table; no request is sent.
  void OpenModel() override;
  TTableDst* GetTable() const { return FTable; }

private:
  TTableDst* FTable = nullptr;
};

// The option manager of an option value: the rows of the option that the field names and that
// belong to the edited record. They are read from the server and saved by this manager as they
// are edited; its master is the manager of the record. The value keeps the manager.
class TOptionValueManager : public TOptionManager, public IValueManager, public ISubOptionManager {
public:
  // The value's manager, made on first request with the cache for the field's definition.
  static TOptionValueManager* ForOptionValue(TOptionData* value, TCacheLayoutTable* cache,
                                             TDataDefinition* definition);
  // The option whose rows the field shows: its look-up option, else its "id_sys_option-pos".
  static qint64 SubOptionIdOf(TDataDefinition* definition);

  // The master's manager becomes this one's master, and the model a detail of the master's
  // model by "id_" + the master option's name, which it does not show as a column.
  void LinkToMaster(TOptionManager* master);

  // IDataModelOwner
  // Without a panel nothing is built: the rows are read once the relation names the record.
  void Rebuild() override {
    if (FComponent) RefreshComponent();
  }
  bool HasRelations() override { return FLinkedModel != nullptr; }
  bool WaitsForMasters() override;
  void SetWriting(bool writing) override { FWriting = writing; }
  // After a write the record hears that the value's rows changed.
  void NotifyOwnerData() override;

  // IContextWindow: the selects carry the record's link.
  QString MasterRelationConditionJson() override;
  QString MasterConditionText() override;

  // IValueManager
  qint64 GetSubOptionId() override { return FOptionId; }
  TDataEditManager* GetCurrentEditBuffer() override { return FEditBuffer.get(); }
  TDataBaseModelDst* GetModel() override { return FModel.get(); }
  void Refresh() override { TOptionManager::Refresh(); }
  quint8 GetComponentRowCountKind(quint8 fallback) override;

  // ISubOptionManager: the rows are shown in a grid, never in a single-row panel; each was
  // saved when its own edit window was confirmed.
  bool IsRowPanel() override { return false; }
  void SetParentId(const QString&, qint64) override {}
  bool SaveRows() override { return true; }

  TOptionData* GetValue() const { return FValue; }
  TDataDefinition* GetFieldDefinition() const override { return FDefinition; }

private:
  // Whether the model parts installed make the conditions a relation needs.
  static bool CanMakeConditions(TFieldDstAbs* linkField);

  TOptionData* FValue = nullptr;
  TDataDefinition* FDefinition = nullptr;
  TDataBaseModelDst* FLinkedModel = nullptr;
  bool FWriting = false;
};

// The managers of option and table values, installed in src/app: each value gets its own
// manager on first request; other values have none.
class TOptionValueManagers : public IValueManagers {
public:
  IValueManager* GetManager(TDataDstAbs* value) override;
  // An option value follows the option manager of the buffer it joins.
  void LinkToMaster(TDataDstAbs* value, IEditBufferOwner* owner) override;
};
