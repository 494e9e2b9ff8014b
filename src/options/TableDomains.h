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
  quint8 GetDefaultAdjustKind() override { return 0; }
};

class TTableDomain : public TRowsDomain {
public:
  // Complex domains known by id: a fraction's rows hold "numerator" and "denominator"; the
  // single-row domain's value is pushed into its row form after an assignment.
  static constexpr qint64 kFractionDomainId = 26;
  static constexpr qint64 kSingleRowDomainId = (qint64(2) << 32) + 66;

  // The columns standing for a table field in a grid of its option: its sub-fields' own
  // columns, sums over the rows, a group column of chosen sub-fields, or (for administrators)
  // one plain column. The path is the field's qualified name.
  void PutGridColumn(TGridColumnList* list, TFieldDstAbs* field, const QString& path,
                     TGridColumnCompData* columnComponent, int columnType,
                     const QString& text) override;
  // The columns of a column path entering the field; the rest is what follows the field's name
  // ("S" or "S.T", empty for none) and the kind 3 when the path asked for sums.
  void AddPathColumns(TGridColumnList* list, TFieldDstAbs* field, const QString& name,
                      const QString& rest, int kind, const QString& prefix,
                      TGridColumnCompData* columnComponent) override;
  // Show mode 1 (one column per visible sub-field) or 2 (sums and the group column), the layout
  // column's when it gives one, else the definition's.
  static bool ShowsFieldColumns(TDataDefinition* definition, TGridColumnCompData* column);
  static bool ShowsSumColumns(TDataDefinition* definition, TGridColumnCompData* column);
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
