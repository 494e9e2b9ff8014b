#pragma once
// The option manager of a table value inside a record: its rows are the value's rows, kept on
// the client and saved with the record. The value keeps the manager; the edit buffer and the
// table component reach it through IValueManagers.

#include "editing/EditBuffer.h"
#include "options/OptionManager.h"

class TTableData;

class TTableDomainOptionManager : public TOptionManager, public IValueManager {
public:
  // The value's manager, made on first request for the field's definition.
  static TTableDomainOptionManager* ForTableValue(TTableData* value, TCacheLayoutTable* cache,
                                                  TDataDefinition* definition);

  // A sub-table grid offers neither sorting nor the column manager.
  void SetLayoutRow(TComponentLayoutData* row) override;
  // The model shows the value itself; nothing is read from the server.
  void OpenModel() override;
  bool CanNotifyMaster() override { return false; }
  bool IsMainManager() override { return false; }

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
};

// The managers of option and table values, installed in src/app. A table value gets its own
// manager on first request; other values have none yet.
class TOptionValueManagers : public IValueManagers {
public:
  IValueManager* GetManager(TDataDstAbs* value) override;
};
