#pragma once
// Field rows: one field of an option (or a parameter of a command, or a field of a complex
// domain), itself a row of the field table, holding the definition that the field's values use.

#include "datamodel/DataDefinition.h"
#include "datamodel/TableRow.h"

class TFieldDstAbs : public TTableRowDst {
public:
  TFieldDstAbs();
  // Frees the definition, then the row.
  ~TFieldDstAbs() override;

  // The definition's bound value, its field this row.
  TDataDstAbs* CreateValue();
  TDomainDstAbs* GetDomain() const { return FDefinition->Domain; }
  const QString& GetName() const { return FDefinition->Name; }
  TDataDefinition* GetFieldDefinition() const { return FDefinition; }
  qint64 GetRelatedOptionId() const { return FDefinition->RelatedOptionId; }
  qint64 GetLookupOptionId() const { return FDefinition->LookupOptionId; }
  qint64 GetTableDomainId() const { return FDefinition->TableDomainId; }
  qint64 GetLookupFieldId() const { return FDefinition->LookupFieldId; }
  bool IsExternal() const { return FDefinition->External; }
  bool IsSummable();
  // The row's option id and the definition's.
  void SetOptionId(qint64 id);
  qint64 GetOptionId() const { return FOptionId; }
  qint64 GetParentDomainId() const { return FParentDomainId; }
  qint64 GetCommandId() const { return FCommandId; }
  bool IsHiddenInLayouts() const { return FHiddenInLayouts; }
  void SetHiddenInLayouts(bool hidden) { FHiddenInLayouts = hidden; }

  // The domain's column, bound to this field under its name, with the size as width factor.
  virtual std::unique_ptr<IGridColumn> CreateGridColumn();
  // For administrators or fields that are not hidden: the domain puts the field's column.
  virtual void AddGridColumn(TGridColumnList* list, const QString& text, const QString& path,
                             TGridColumnCompData* columnComponent, int columnType);
  // The domain's form editor for the field.
  virtual IDataEditComponent* CreateEditComponent(TPObject* owner);
  using TDataDstAbs::CreateEditComponent;
  virtual bool IsVisible();

protected:
  TDataDefinition* FDefinition;
  qint64 FParentDomainId = 0;
  qint64 FOptionId = 0;
  qint64 FCommandId = 0;
  bool FHiddenInLayouts = false;
};

// A row of the field table, read member by member into its definition.
class TFieldDst : public TFieldDstAbs {
public:
  TFieldDst();
  // A field row of the source's option with that id, bound to the table when one is given, and
  // with a copy of the source's definition (whose field row it is).
  static std::unique_ptr<TFieldDst> CreateCopy(TFieldDstAbs* source, qint64 id,
                                               TTableDstAbs* table);
  void ChildChanged(TJsonValue* child) override;
  bool HasAccess() override;
  bool IsVisible() override;

  // Look-up option and display field of reference, constant-list and table-domain fields.
  void ResolveLookupOption();
  // The field's condition script allows it.
  bool IsConditionSatisfied();

  qint64 GetDomainConstant() const { return FDomainConstant; }
  bool IsDynamic() const { return FDynamic; }
  void SetDynamic(bool dynamic) { FDynamic = dynamic; }
  bool IsSystemField() const { return FSystem; }
  void SetSystemField(bool system) { FSystem = system; }

private:
  void ApplyTableDomain();
  qint64 FDomainConstant = 0;
  bool FDynamic = false;
  bool FSystem = false;
};
