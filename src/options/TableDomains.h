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

// The table-domain ids with a class of their own, and the table domain of every other id.
void RegisterTableDomainClasses(TDomainRegistries& registries);
