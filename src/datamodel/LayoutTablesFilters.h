#pragma once
// The layout tables of filters and parameter forms: named parameters, conditions, parameter
// domains, date ranges and logical conditions.

#include <memory>

#include "datamodel/LayoutTablesBase.h"

class TDataDefinition;
class TDomainDstAbs;

// --- 17 named parameters -----------------------------------------------------------------------

class TParamDataRow : public TTableDomainRowDst {
public:
  TParamDataRow();
  ~TParamDataRow() override;
  void ChildChanged(TJsonValue* child) override;

  TDataDefinition* GetParamDefinition() const { return FParamDefinition.get(); }
  const QString& GetName() const;
  // The default value text.
  const QString& GetValue() const;

private:
  std::unique_ptr<TDataDefinition> FParamDefinition;
};

class TParamTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// Appends to a members text ("," first when it is not empty) the member key: an object of
// every row's name and expanded default text, in table order; nothing for an empty table.
void BuildParamValuesJson(TParamTable* table, const QString& key, TPObject* optionManager,
                          TPObject* source, QString& text);

// --- 18 conditions and 20 parameter domains: the shared domain rule ----------------------------

// Rows whose field type comes from a domain id and a table-domain id, in either order.
class TDomainRuleRow : public TTableDomainRowDst {
public:
  TDomainDstAbs* Domain = nullptr;
  qint64 DomainId = 0;
  qint64 TableDomainId = 0;
  qint64 IdSysAction = 0;

protected:
  // True when the member was one of the two domain keys (or the action).
  bool ReadDomainMember(TJsonValue* child);
};

class TConditionData : public TDomainRuleRow {
public:
  void ChildChanged(TJsonValue* child) override;

  qint64 IdSysField = 0;
  quint8 ConditionType = 0;
  quint8 FieldConditionType = 0;
  QString Value;
  QString SqlName;
  QString SqlNameSecond;
  bool AskOnWindow = false;
  bool RefreshData = false;
  bool Changeable = false;
  bool Required = false;
  qint64 IdSysConstList = 0;
  quint8 DateWorkMode = 0;
  QString ParamName;
  QString ParamCaption;
  bool SaveInConfig = false;
  QString ParamTriStateValues;
  QString FieldPath;
  bool Invisible = false;
  bool IsExternal = false;
  bool NoViewerFilter = false;
  bool LinkedToOption = false;
  qint64 IdSysFieldLinked = 0;
  bool IsNotPrintable = false;
  qint64 IdSysFieldSecond = 0;
  QString ParamNameSecond;
  bool OnlyOneValue = false;
  TYesNoGroup YesNoGroup = TYesNoGroup::ygUnset;
  bool EmptyValue = false;
  QString ShortCaption;
};

class TConditionTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
  TConditionData* GetCondition(int index);
};

// A value together with the field made for it alone; the value goes first.
struct TParamFieldValue {
  std::unique_ptr<TFieldDst> field;
  std::unique_ptr<TDataDstAbs> value;
};

class TParamDomainData : public TDomainRuleRow {
public:
  void ChildChanged(TJsonValue* child) override;
  // A new value of a new field built from the row (the field is the value's field). Without a
  // domain the registry's default domain is taken and kept.
  TParamFieldValue CreateValue();

  bool Required = false;
  QString Caption;
  QString Default;
  QString Description;
  qint64 IdSysConstList = 0;
  quint8 RowCount = 0;
};

class TParamDomainTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};

// --- 19 date ranges ----------------------------------------------------------------------------

class TDateTimeRangeData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  TFilterPeriodType PeriodType = TFilterPeriodType::ptActual;
  TTimeGrain TimeGrain = TTimeGrain::tgDay;
  double FirstDate = 0;
  double SecondDate = 0;
  qint32 Duration = 0;
  quint8 DateWorkMode = 0;
};

class TDateTimeRangeTable : public TTableData {
public:
  ~TDateTimeRangeTable() override;
  void CreateRowObject(TTableRowDstAbs*& row) override;
  // Stores the text; a non-empty one is JSON whose period type, grain, dates and duration go
  // into row 0 (an absent date or duration clears it).
  void SetText(const QString& text) override;
  // Adds row 0 with its defaults; the edit buffer calls it once after making the value.
  void AfterAssign() override;
  // The default range of row 0's work mode, applied through SetText.
  void CreateDefaultRange();
  TDateTimeRangeData* GetRange(int index);

  // An optional definition of the range's field, owned.
  TDataDefinition* GetFieldDefinitionOwned() const { return FFieldDefinition.get(); }
  void SetFieldDefinitionOwned(std::unique_ptr<TDataDefinition> definition);

private:
  std::unique_ptr<TDataDefinition> FFieldDefinition;
};

// --- 21 logical conditions ---------------------------------------------------------------------

class TLogicalConditionData : public TTableDomainRowDst {
public:
  void ChildChanged(TJsonValue* child) override;

  bool Negated = false;
  qint64 IdSysScript = 0;
};

class TLogicalConditionTable : public TTableData {
public:
  void CreateRowObject(TTableRowDstAbs*& row) override;
};
