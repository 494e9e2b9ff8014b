// Parameter values: typed by the first parameter row of their row, made when first needed.
#include <typeinfo>

#include "EditingTestSupport.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesBase.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"

namespace {

// Puts three domains of its own in front of the base fixture's, so that a value's class tells
// which domain key typed it: TStringData for "1", TDateTimeData for "11" and the parameter value
// TParamData for "18".
class ParamValuesTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    // Keys other than these three go to the base fixture's Domain, and a key it does not know
    // falls back to its domain "1", so a field with an unlisted key still gets a domain. The
    // lambda hands out pointers to members of this fixture, which therefore have to outlive the
    // values made from them.
    domains.field = [this](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("1")) return &strings;
      if (key == QLatin1String("11")) return &dates;
      if (key == QLatin1String("18")) return &params;
      return Domain(key) ? Domain(key) : Domain(QStringLiteral("1"));
    };
  }
  TClassDomain<TStringData> strings;
  TClassDomain<TDateTimeData> dates;
  TClassDomain<TParamData> params;
};

TEST_F(ParamValuesTest, ASystemParameterAnswersItsTypedValue) {
  // The value field has domain 18, and its "param_domain" entry names the field of the same row
  // whose rows decide the real type.
  AddField(302, 3, QStringLiteral("value"), 18, QStringLiteral(R"("param_domain":"param_domain")"));
  AddField(304, 3, QStringLiteral("param_domain"), 16);
  Load();
  // This one answer serves the lookups of 12, 17, 18 and 99 below. The first parameter row of 12
  // names domain 11, a date; that of 17 names domain 1, a string; 18 has no parameter rows.
  Answer(QStringLiteral(R"({"12":{"id":12,"name":"sync_time",)"
                        R"("param_domain":[{"caption":"Czas","id_sys_const_list-domain":11}],)"
                        R"("value":"2024-05-15 10:30:00"},)"
                        R"("17":{"id":17,"name":"forwarddoc_url",)"
                        R"("param_domain":[{"caption":"Adres","id_sys_const_list-domain":1}],)"
                        R"("value":"https://demo.invalid/forwarddoc/x"},)"
                        R"("18":{"id":18,"name":"untyped","value":"bez domeny"}})"));
  TDataDstAbs* time = descriptor->GetSysParamValue(12);
  // A failed lookup gives the shared empty value rather than null, so the test rules that object
  // out before it looks at the type.
  ASSERT_NE(time, TDataDstAbs::GetEmptyValue());
  EXPECT_EQ(typeid(*time), typeid(TDateTimeData));
  EXPECT_EQ(time->GetDateTime(), JsonTextToDate(QStringLiteral("2024-05-15 10:30:00")));
  EXPECT_EQ(descriptor->GetSysParamValue(12), time) << "made once";

  TDataDstAbs* url = descriptor->GetSysParamValue(17);
  EXPECT_EQ(typeid(*url), typeid(TStringData));
  // The base is the stored address of parameter 17 cut before "forwarddoc", with the slash in
  // front of it kept.
  EXPECT_EQ(descriptor->GetForwardDocBaseUrl(), QStringLiteral("https://demo.invalid/"));

  // Without parameter rows nothing can type the value.
  EXPECT_EQ(descriptor->GetSysParamValue(18), TDataDstAbs::GetEmptyValue());
  // An id that is not in the answer ends at the same shared empty value as an untyped parameter.
  EXPECT_EQ(descriptor->GetSysParamValue(99), TDataDstAbs::GetEmptyValue());
}

TEST_F(ParamValuesTest, AParameterValueWithoutItsRowsWritesNothing) {
  auto row = MakeRow();
  auto* value = AddValue<TParamData>(row.get(), QStringLiteral("value"));
  // With no rows to name a domain there is no inner value, and the outer value has to cope: empty
  // texts and a null editor instead of a call through a null pointer.
  EXPECT_EQ(value->GetInnerValue(), nullptr);
  EXPECT_TRUE(value->IsEmpty());
  EXPECT_EQ(value->GetJson(), QString());
  EXPECT_EQ(value->GetRawText(), QString());
  EXPECT_EQ(value->CreateEditComponent(nullptr, 0), nullptr);
}

// Parameter rows, as a table-typed member of a record holds them.
class TParamRowsDomain : public TTestDomain {
public:
  // The definition is set while the unique_ptr still holds the table; the caller then takes over
  // the released pointer.
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    std::unique_ptr<TTableData> rows = CreateLayoutTable(TParamData::ParamDomainTableId);
    rows->SetDefinition(definition);
    return rows.release();
  }
};

TEST_F(ParamValuesTest, ABuffersParameterValuesAreTypedByTheirRecordsParameterRows) {
  Load();
  TParamRowsDomain rowsDomain;
  TDataDefinitionList definitions;
  auto define = [&definitions](const char* name, TDomainDstAbs* domain) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QString::fromUtf8(name);
    definition->Domain = domain;
    definitions.AddDefinition(definition);
    return definition;
  };
  define("param_domain", &rowsDomain);
  // ParamDomain names the sibling definition above, which links the two values once they share a
  // buffer.
  define("value", &params)->ParamDomain = QStringLiteral("param_domain");
  define("note", &strings);
  struct Case {
    const char* name;
    const char* rows;
    bool typed;
  };
  const Case cases[] = {
      {"a date parameter", R"([{"caption":"Czas","id_sys_const_list-domain":11}])", true},
      {"no parameter rows", "[]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The record's parameter rows come with its row; the parameter value is made by the buffer.
    auto map = PMake<TDataEditMap>(true);
    // The cast is sound because this definition's domain is TParamRowsDomain, whose CreateData
    // makes a TTableData.
    auto* rows = static_cast<TTableData*>(
        definitions.FindByName(QStringLiteral("param_domain"))->CreateValue());
    map->Add(rows);
    TTableHolder holder(rows);
    // The holder takes the rows from a member of an object, so the bare array is wrapped first, as
    // in {"rows":[]}.
    TJsonParser::Parse(QStringLiteral("{\"rows\":") + QString::fromUtf8(c.rows) + u'}', &holder);
    auto buffer = PMake<TDataEditManager>();
    buffer->Definitions = &definitions;
    buffer->LoadEditMap(std::move(map), false);
    // Definitions and the loaded map have to be in place by now: "value" is not in the map, so it
    // is made here from its definition.
    buffer->InitValues(true, false);
    auto* value = dynamic_cast<TParamData*>(buffer->GetValueByName(QStringLiteral("value")));
    ASSERT_NE(value, nullptr);
    TDataDstAbs* inner = value->GetInnerValue();
    EXPECT_EQ(inner != nullptr, c.typed);
    if (!inner) continue;
    EXPECT_EQ(typeid(*inner), typeid(TDateTimeData));
    // The text is set on the inner value and read back through the outer one, which shows that the
    // parameter value passes its JSON on from the inner date.
    value->GetInnerValue()->SetText(QStringLiteral("2024-05-15"));
    EXPECT_EQ(value->GetJson(), QStringLiteral("\"2024-05-15\""));
  }
}

}  // namespace
