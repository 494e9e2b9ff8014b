#pragma once
// The domains of fields whose values are rows: table-typed fields hold a small table inside the
// record, bound to the complex domain their table-domain id names. They are registered in the
// table-domain registry at start-up (RegisterTableDomainClasses).

#include "datamodel/DataDefinition.h"

class TDomainRegistries;

// The domains whose values hold rows: the field's own component (nothing for an optional
// field), and no column of their own in a grid.
class TRowsDomain : public TDomainDstAbs {
public:
  IDataEditComponent* PutComponentEdit(TPObject* owner, TDataDefinition* definition,
                                       int mode) override;
  void PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                     TGridColumnCompData* columnComponent, int columnType,
                     const QString& text) override;
  // Values holding rows are not adjusted in corrections unless their definition says so.
  quint8 GetAdjustKind() override { return 0; }
};

class TTableDomain : public TRowsDomain {
public:
  // The layout table registered for the definition's table-domain id (a plain table for an id
  // nobody registered), bound to that complex domain and to the definition.
  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                       int mode) override;
  std::unique_ptr<IGridColumn> GetGridColumn() override;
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
class TOptionDomain : public TRowsDomain {
public:
  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  IDataEditComponent* GetComponentEdit(TDataDefinition* definition, TPComponent* owner,
                                       int mode) override;
  std::unique_ptr<IGridColumn> GetGridColumn() override;
  quint32 GetDomainKinds() const override { return dkOption; }
};

// The table-domain ids with a class of their own, the table domain of every other id, and the
// option domain (field domain 100) that the option managers own.
void RegisterTableDomainClasses(TDomainRegistries& registries);
