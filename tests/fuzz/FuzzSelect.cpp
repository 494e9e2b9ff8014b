// Any bytes as the answer of a select, read into a table of a typed option: plain and amount
// fields, a table-typed field whose rows are read into the table held in the value, row
// information, "_before" and "_f_" members. The read stays within its memory, every row keeps
// the id it was read under, and every row writes its JSON forms.
#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DataValue.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"

namespace {

const char* const OptionsJson =
    R"({"5000":{"id":5000,"name":"faktura","title":"Faktury"},"5002":{"id":5002,"name":"pozycja"}})";

const char* const FieldsJson =
    R"({"101":{"id":101,"id_sys_option":5000,"fieldname":"nazwa","id_sys_const_item-domain":1},)"
    R"("102":{"id":102,"id_sys_option":5000,"fieldname":"kwota","id_sys_const_item-domain":11},)"
    R"("103":{"id":103,"id_sys_option":5000,"fieldname":"pozycje","id_sys_const_item-domain":20,)"
    R"("id_sys_table_domain-fk":5002},)"
    R"("104":{"id":104,"id_sys_option":5000,"fieldname":"suma","calculated":"true",)"
    R"("id_sys_const_item-domain":1},)"
    R"("120":{"id":120,"id_sys_option":5002,"fieldname":"towar","id_sys_const_item-domain":1},)"
    R"("121":{"id":121,"id_sys_option":5002,"fieldname":"ilosc","id_sys_const_item-domain":11}})";

class TFuzzExtension : public TFieldExtensionAbs {
public:
  QString GetMenuCaption() override { return QStringLiteral("Komentarz"); }
  void FillEditMap(TDataEditValuesAbs*) override {}
  void EnsureMembers() override {}
  TFieldExtensionAbs* PrepareEditMap(TDataEditValuesAbs*) override { return this; }
  QString GetHintText() override { return GetChildString(QStringLiteral("comment")); }
};

class TFuzzDomain : public TDomainDstAbs {
public:
  TFuzzDomain(bool table, quint8 adjustKind) : FTable(table), FAdjustKind(adjustKind) {}
  TDataDstAbs* CreateData(TDataDefinition* definition) override;
  IDataEditComponent* PutComponentEdit(TPObject*, TDataDefinition*, int) override {
    return nullptr;
  }
  IDataEditComponent* GetComponentEdit(TDataDefinition*, TPComponent*, int) override {
    return nullptr;
  }
  std::unique_ptr<IGridColumn> GetGridColumn() override { return nullptr; }
  void PutGridColumn(TGridColumnList*, TFieldDstAbs*, const QString&, TGridColumnCompData*, int,
                     const QString&) override {}
  quint8 GetDefaultAdjustKind() override { return FAdjustKind; }
  quint32 GetDomainKinds() const override { return FTable ? dkTable : 0; }

private:
  bool FTable;
  quint8 FAdjustKind;
};

// The domains and the comment extension of the fuzzed values.
struct TFuzzServices : IDomainRegistries, IValueParts {
  TDomainDstAbs* FieldDomain(const QString& key) override {
    if (key == QLatin1String("20")) return &table;
    if (key == QLatin1String("11")) return &amount;
    return &plain;
  }
  TFieldExtensionAbs* CreateSimpleExtension(TDataDstAbs*) override {
    return PNew<TFuzzExtension>();
  }
  TFuzzDomain plain{false, 1};
  TFuzzDomain amount{false, 2};
  TFuzzDomain table{true, 1};
};

// The dictionary, read once for the process.
struct TDictionary {
  TDictionary() {
    InstallService<IDomainRegistries>(&services);
    InstallService<IValueParts>(&services);
    fields.reset(PNew<TSysFieldDstTable>());
    TJsonParser::Parse(QString::fromUtf8(FieldsJson), fields.get());
    options.reset(PNew<TSysOptionDstTable>());
    TJsonParser::Parse(QString::fromUtf8(OptionsJson), options.get());
    for (int i = 0; i < options->GetRowCount(); ++i)
      fields->CollectOptionFields(dynamic_cast<TSysOptionDst*>(options->GetRow(i)));
  }
  TSysOptionDst* Option(qint64 id) const {
    return dynamic_cast<TSysOptionDst*>(options->FindRowById(id));
  }

  TFuzzServices services;
  std::unique_ptr<TSysFieldDstTable> fields;
  std::unique_ptr<TSysOptionDstTable> options;
};

TDictionary& Dictionary() {
  static TDictionary* dictionary = new TDictionary();
  return *dictionary;
}

TDataDstAbs* TFuzzDomain::CreateData(TDataDefinition* definition) {
  TDataDstAbs* value = nullptr;
  if (FTable) {
    auto* table = PNew<TTableDomainDst>();
    if (TSysOptionDst* option =
            definition ? Dictionary().Option(definition->TableDomainId) : nullptr)
      table->SetSysOption(option);
    value = table;
  } else {
    value = PNew<TDataDstAbs>();
  }
  value->SetDefinition(definition);
  return value;
}

// Every row of the table, and of the tables held in its values, writes its forms.
void WriteRows(TTableDst* table, int depth) {
  for (int i = 0; i < table->GetRowCount(); ++i) {
    TTableRowDstAbs* row = table->GetRow(i);
    if (!row) continue;
    if (TDataDstAbs* id = row->GetIdValue())
      if (id->GetInt64() != row->GetRowId())
        FuzzFail("a row's id value is not its row id", id->GetText(),
                 QString::number(row->GetRowId()));
    row->GetInsertJson();
    row->GetUpdateJson();
    row->GetKeyJson();
    for (int v = 0; v < row->GetValueCount(); ++v) {
      TDataDstAbs* value = row->GetValue(v);
      if (auto* held = dynamic_cast<TTableDst*>(value); held && depth < 4)
        WriteRows(held, depth + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TDictionary& dictionary = Dictionary();
  const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  std::unique_ptr<TTableDst> table(PNew<TTableDst>());
  table->SetSysOption(dictionary.Option(5000));
  TJsonParser::ParseUtf8(bytes, table.get());
  // The same answer once more: rows under keys the table holds already.
  TJsonParser::ParseUtf8(bytes, table.get());
  WriteRows(table.get(), 0);
  table->GetJson();
  return 0;
}
