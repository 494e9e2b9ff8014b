#pragma once
// The domains of fields whose values are rows: table-typed fields hold a small table inside the
// record, bound to the complex domain their table-domain id names. They are registered in the
// table-domain registry at start-up (RegisterTableDomainClasses).

#include "datamodel/DataDefinition.h"

class TDomainRegistries;

class TTableDomain : public TDomainDstAbs {
public:
  // The layout table registered for the definition's table-domain id (a plain table for an id
  // nobody registered), bound to that complex domain and to the definition.
  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  // Nothing for an optional field; else the field's own component, added to a component list.
  IDataEditComponent* PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                       int mode) override;
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                       int mode) override;
  std::unique_ptr<IGridColumn> GetGridColumn() override;
  void PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                     TGridColumnCompData* columnComponent, int columnType,
                     const QString& text) override;
  // Table values are not adjusted in corrections unless their definition says so.
  quint8 GetAdjustKind() override { return 0; }
  quint32 GetDomainKinds() const override { return dkTable; }
};

// A document number: a sub-table whose first row holds "no" and "formated_no".
class TNumerationDomain : public TTableDomain {
public:
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                       int mode) override;
};

class TDateTimeRangeDomain : public TTableDomain {
public:
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                       int mode) override;
};

// The domain of option-typed fields: the value stands for the rows of the option that the
// field's "id_sys_option-pos" names, shown in the record's window by the value's own manager.
class TOptionDomain : public TDomainDstAbs {
public:
  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  // Nothing for an optional field; else the field's own component, added to a component list.
  IDataEditComponent* PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                       int mode) override;
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                       int mode) override;
  std::unique_ptr<IGridColumn> GetGridColumn() override;
  // An option-typed field never adds a column to a grid.
  void PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                     TGridColumnCompData* columnComponent, int columnType,
                     const QString& text) override;
  quint8 GetAdjustKind() override { return 0; }
  quint32 GetDomainKinds() const override { return dkOption; }
};

// The table-domain ids with a class of their own, the table domain of every other id, and the
// option domain (field domain 100) that the option managers own.
void RegisterTableDomainClasses(TDomainRegistries& registries);
