#include "DataModelTestSupport.h"

#include "datamodel/FieldDst.h"
#include "datamodel/SharedValues.h"

// --- values ------------------------------------------------------------------------------------

void TTestNumber::AddValue(TDataDstAbs* other, bool subtract, bool) {
  if (!other || other->GetText().isEmpty()) return;
  const qint64 sum = GetInteger() + (subtract ? -other->GetInteger() : other->GetInteger());
  SetText(sum == 0 ? QString() : QString::number(sum));
}

int TTestNumber::CompareWith(TDataDstAbs* other, int) {
  const qint64 mine = GetInteger();
  const qint64 theirs = other ? other->GetInteger() : 0;
  return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

TTableRowDstAbs* TTestReference::GetRelatedRow() {
  TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
  TDataDefinition* definition = GetDefinition();
  if (!descriptor || !definition || GetInteger() == 0) return nullptr;
  return descriptor->GetRow(GetInteger(), definition->LookupOptionId);
}

TJsonValue* TTestDetailTable::CreateChild(const QString&) {
  TTableRowDstAbs* row = nullptr;
  CreateRowObject(row);
  row->SetRowId(++FNextId);
  row->SetTable(this);
  return row;
}

TDataDstAbs* TTestGridRow::GetValueForColumn(IGridColumn* column) {
  if (!column) return nullptr;
  if (TDataDstAbs* value = FColumnValues->GetValueByName(column->Name)) return value;
  return FRow ? FRow->FindValueByPath(column->Name) : nullptr;
}

TDataDstAbs* TTestDomain::CreateData(TDataDefinition* definition) {
  TDataDstAbs* value = nullptr;
  switch (FKind) {
    case vkPlain: value = PNew<TDataDstAbs>(); break;
    case vkNumber: value = PNew<TTestNumber>(); break;
    case vkReference: value = PNew<TTestReference>(); break;
    case vkTable: {
      auto* table = PNew<TTestDetailTable>();
      TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance();
      TSysOptionDst* option = descriptor && definition ? descriptor->GetSysOption(definition->TableDomainId) : nullptr;
      if (option) table->SetSysOption(option);
      value = table;
      break;
    }
  }
  value->SetDefinition(definition);
  return value;
}

// --- descriptor --------------------------------------------------------------------------------

TTestDataBase::~TTestDataBase() {
  qDeleteAll(Tables);
  delete Actions;
  delete Options;
  delete Domains;
  delete Fields;
}

TSysOptionDst* TTestDataBase::GetSysOption(qint64 optionId) {
  return Options ? dynamic_cast<TSysOptionDst*>(Options->FindRowById(optionId)) : nullptr;
}

TSysComplexDomainDstData* TTestDataBase::GetComplexDomain(qint64 domainId) {
  return Domains ? dynamic_cast<TSysComplexDomainDstData*>(Domains->FindRowById(domainId)) : nullptr;
}

TFieldDst* TTestDataBase::GetSysField(qint64 fieldId) { return Fields ? Fields->FindFieldById(fieldId) : nullptr; }

TSysActionDst* TTestDataBase::GetSysAction(qint64 actionId) {
  return Actions ? Actions->FindActionById(actionId) : nullptr;
}

TTableRowDstAbs* TTestDataBase::GetRow(qint64 rowId, qint64 optionId) {
  ++GetRowCalls;
  TTableDst* table = Tables.value(optionId);
  return table ? table->FindRowById(rowId) : nullptr;
}

void TTestDataBase::SelectInto(qint64 optionId, const QString& whereText, TJsonValue* target) {
  Selects.append(QString::number(optionId) + QLatin1Char(':') + whereText);
  const QString answer = Answers.value(whereText);
  if (!answer.isEmpty()) TJsonParser::Parse(answer, target);
}

void TTestDataBase::LoadDictionary(const QString& optionsJson, const QString& fieldsJson) {
  qDeleteAll(Tables);
  Tables.clear();
  delete Options;
  delete Fields;
  Fields = PNew<TSysFieldDstTable>();
  TJsonParser::Parse(fieldsJson, Fields);
  Options = PNew<TSysOptionDstTable>();
  TJsonParser::Parse(optionsJson, Options);
  for (int i = 0; i < Options->GetRowCount(); ++i) {
    auto* option = dynamic_cast<TSysOptionDst*>(Options->GetRow(i));
    Fields->CollectOptionFields(option);
  }
  for (int i = 0; i < Fields->GetRowCount(); ++i) Fields->GetField(i)->ResolveLookupOption();
}

TTableDst* TTestDataBase::AddTable(qint64 optionId, const QString& answerJson, TTableDst* table) {
  if (!table) table = PNew<TTableDst>();
  table->SetSysOption(GetSysOption(optionId));
  TJsonParser::Parse(answerJson, table);
  delete Tables.value(optionId);
  Tables.insert(optionId, table);
  return table;
}

// --- fixture -----------------------------------------------------------------------------------

void DataModelTest::SetUp() {
  FSavedHooks = DataModelHooks();
  FDomains.insert(QStringLiteral("1"), PNew<TTestDomain>());
  FDomains.insert(QStringLiteral("2"), PNew<TTestDomain>(TTestDomain::vkNumber, dkId));
  FDomains.insert(QStringLiteral("4"), PNew<TTestDomain>());
  FDomains.insert(QStringLiteral("7"), PNew<TTestDomain>());
  FDomains.insert(QStringLiteral("8"), PNew<TTestDomain>(TTestDomain::vkNumber));
  FDomains.insert(QStringLiteral("10"), PNew<TTestDomain>(TTestDomain::vkReference, dkForeignKey));
  FDomains.insert(QStringLiteral("20"), PNew<TTestDomain>(TTestDomain::vkTable, dkTable));
  FDomains.insert(QStringLiteral("11"), PNew<TTestDomain>(TTestDomain::vkNumber));
  FDomains.value(QStringLiteral("11"))->Summable = true;
  FDomains.value(QStringLiteral("11"))->AdjustKind = 2;
  TDataModelHooks& hooks = DataModelHooks();
  hooks.fieldDomain = [this](const QString& key) -> TDomainDstAbs* {
    TTestDomain* domain = FDomains.value(key);
    return domain ? domain : FDomains.value(QStringLiteral("1"));
  };
  hooks.isAdmin = [this] { return FAdmin; };
  hooks.createSimpleExtension = [](TDataDstAbs*) -> TFieldExtensionAbs* { return PNew<TTestExtension>(); };
}

void DataModelTest::TearDown() {
  TDataBaseDstAbs::SetInstance(nullptr);
  delete FDataBase;
  FDataBase = nullptr;
  FinalizeSharedValues();
  DataModelHooks() = FSavedHooks;
  qDeleteAll(FDomains);
  FDomains.clear();
}

TTestDataBase* DataModelTest::MakeDataBase() {
  if (!FDataBase) {
    FDataBase = PNew<TTestDataBase>();
    TDataBaseDstAbs::SetInstance(FDataBase);
  }
  return FDataBase;
}

QString FieldRowsJson(qint64 optionId, qint64 firstId, const QStringList& fields) {
  QString json;
  qint64 id = firstId;
  for (const QString& entry : fields) {
    const QString name = entry.section(QLatin1Char(':'), 0, 0);
    const QString domain = entry.section(QLatin1Char(':'), 1, 1);
    if (!json.isEmpty()) json += QLatin1Char(',');
    json += QStringLiteral("\"%1\":{\"id\":%1,\"id_sys_option\":%2,\"fieldname\":\"%3\",\"title\":\"%4\","
                           "\"id_sys_const_item-domain\":%5}")
                .arg(id++)
                .arg(optionId)
                .arg(name, name.toUpper(), domain.isEmpty() ? QStringLiteral("1") : domain);
  }
  return QLatin1Char('{') + json + QLatin1Char('}');
}
