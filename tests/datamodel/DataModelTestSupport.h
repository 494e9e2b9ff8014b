#pragma once
// What the data model tests share: stand-in domains and value classes (the real ones belong to
// the editing layer), a descriptor over tables read from fixtures, and a fixture that restores
// the process-wide hooks after every test.

#include <gtest/gtest.h>

#include <QtCore/QHash>
#include <QtCore/QString>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

// A number as the amount and integer classes keep one: adds, compares by value.
class TTestNumber : public TDataDstAbs {
public:
  TTestNumber() { FKind = jkString; }
  void AddValue(TDataDstAbs* other, bool subtract, bool asText) override;
  int CompareWith(TDataDstAbs* other, int mode) override;
};

// A reference to a row of another option, resolved by the test descriptor.
class TTestReference : public TDataDstAbs {
public:
  bool IsReference() override { return true; }
  TTableRowDstAbs* GetRelatedRow() override;
  void RefreshReference() override { ++Refreshes; }
  int Refreshes = 0;
};

// A table held in a value: every member or item is a new row, numbered as it comes.
class TTestDetailTable : public TTableDst {
public:
  TJsonValue* CreateChild(const QString& key) override;

private:
  qint64 FNextId = 0;
};

// A column that shows the value at its name as a path.
class TTestColumn : public IGridColumn {
public:
  explicit TTestColumn(const QString& name, TDataDefinition* definition = nullptr) {
    Name = name;
    Definition = definition;
  }
  void BindDefinition(TDataDefinition* definition) override { Definition = definition; }
  QString GetCaption() override { return Caption; }
  IGridColumn* CloneColumn() override { return nullptr; }
  bool IsDistinctive() override { return false; }
  void BindComponent(TFieldDstAbs*, const QString& name) override { Name = name; }
  void SetWidthFactor(int) override {}
};

// Grid data as lines see it.
class TTestColumnHolder : public TGridColumnHolderAbs {
public:
  TGridColumnList* GetColumnList() override { return &Columns; }
  QString GetRowLookFieldName() override { return LookField; }
  TGridColumnList Columns;
  QString LookField;
};

// A grid line: column values first, then the row's value at the column's name.
class TTestGridRow : public IGridRow {
public:
  TDataDstAbs* GetValueForColumn(IGridColumn* column) override;
};

// A stand-in domain: the value class and the answers are chosen per instance.
class TTestDomain : public TDomainDstAbs {
public:
  enum TValueKind { vkPlain, vkNumber, vkReference, vkTable };
  explicit TTestDomain(TValueKind kind = vkPlain, quint32 kinds = 0) : FKind(kind), FKinds(kinds) {}

  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  IDataEditComponent* PutComponentEdit(TPObject*, TDataDefinition*, int) override { return nullptr; }
  IDataEditComponent* GetComponentEdit(TDataDefinition*, TPComponent*, int) override { return nullptr; }
  IGridColumn* GetGridColumn() override { return nullptr; }
  void PutGridColumn(TGridColumnList*, TFieldDstAbs*, const QString&, TGridColumnCompData*, int,
                     const QString&) override {}
  bool IsSummable() override { return Summable; }
  quint8 GetAdjustKind() override { return AdjustKind; }
  bool IsVisibleByDefault() override { return VisibleByDefault; }
  quint32 GetDomainKinds() const override { return FKinds; }

  bool Summable = false;
  quint8 AdjustKind = 1;
  bool VisibleByDefault = true;

private:
  TValueKind FKind;
  quint32 FKinds;
};

// A simple comment extension, as the editing layer's comment extension writes itself.
class TTestExtension : public TFieldExtensionAbs {
public:
  QString GetMenuCaption() override { return QStringLiteral("Komentarz"); }
  void FillEditMap(TDataEditValuesAbs*) override {}
  void EnsureMembers() override {}
  TFieldExtensionAbs* PrepareEditMap(TDataEditValuesAbs*) override { return this; }
  QString GetHintText() override { return GetChildString(QStringLiteral("comment")); }
};

// The descriptor over the tables a test reads.
class TTestDataBase : public TDataBaseDstAbs {
public:
  ~TTestDataBase() override;

  TSysOptionDst* GetSysOption(qint64 optionId) override;
  TSysComplexDomainDstData* GetComplexDomain(qint64 domainId) override;
  TFieldDst* GetSysField(qint64 fieldId) override;
  TSysActionDst* GetSysAction(qint64 actionId) override;
  TFieldDst* GetHelperField(const QString&) override { return nullptr; }
  TTableDst* GetTable(qint64 optionId) override { return Tables.value(optionId); }
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override;
  bool IsCachedWholeOption(qint64 optionId) override { return CachedWhole.contains(optionId); }
  bool CanHavePackageInfo(qint64 optionId) override { return optionId < 36 || optionId > 39; }
  void SelectInto(qint64 optionId, const QString& whereText, TJsonValue* target) override;

  // Reads the option table (and the field table, whose fields go to their options).
  void LoadDictionary(const QString& optionsJson, const QString& fieldsJson);
  // A table of the option read from a select answer; owned by the descriptor.
  TTableDst* AddTable(qint64 optionId, const QString& answerJson, TTableDst* table = nullptr);

  TSysOptionDstTable* Options = nullptr;
  TSysComplexDomainDstTable* Domains = nullptr;
  TSysFieldDstTable* Fields = nullptr;
  TSysActionDstTable* Actions = nullptr;
  QHash<qint64, TTableDst*> Tables;
  QList<qint64> CachedWhole;
  // What SelectInto was asked, and the answer it reads into the target per where text.
  QStringList Selects;
  QHash<QString, QString> Answers;
  int GetRowCalls = 0;
};

// Installs the stand-in domains under the registry keys the data model uses ("2" id, "4" yes/no,
// "8" integer, "1" text, "7" comment, "10" reference, "11" amount, "20" detail table) and
// restores every hook,
// the descriptor and the shared values afterwards.
class DataModelTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  TTestDomain* Domain(const QString& key) const { return FDomains.value(key); }
  void SetAdmin(bool admin) { FAdmin = admin; }
  TTestDataBase* MakeDataBase();

  bool FAdmin = false;

private:
  TDataModelHooks FSavedHooks;
  QHash<QString, TTestDomain*> FDomains;
  TTestDataBase* FDataBase = nullptr;
};

// Compact JSON of the field table: one field row per entry of "name:domain" (domain key text),
// numbered from firstId, for the option.
QString FieldRowsJson(qint64 optionId, qint64 firstId, const QStringList& fields);
