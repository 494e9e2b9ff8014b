// Parameter values: typed by the first parameter row of their row, made when first needed.
#include <typeinfo>

#include "EditingTestSupport.h"
#include "editing/DomainValues.h"
#include "foundation/libDate.h"

namespace {

class ParamValuesTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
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
  AddField(302, 3, QStringLiteral("value"), 18, QStringLiteral(R"("param_domain":"param_domain")"));
  AddField(304, 3, QStringLiteral("param_domain"), 16);
  Load();
  Answer(QStringLiteral(R"({"12":{"id":12,"name":"sync_time",)"
                        R"("param_domain":[{"caption":"Czas","id_sys_const_list-domain":11}],)"
                        R"("value":"2024-05-15 10:30:00"},)"
                        R"("17":{"id":17,"name":"forwarddoc_url",)"
                        R"("param_domain":[{"caption":"Adres","id_sys_const_list-domain":1}],)"
                        R"("value":"https://demo.invalid/forwarddoc/x"},)"
                        R"("18":{"id":18,"name":"untyped","value":"bez domeny"}})"));
  TDataDstAbs* time = descriptor->GetSysParamValue(12);
  ASSERT_NE(time, TDataDstAbs::GetEmptyValue());
  EXPECT_EQ(typeid(*time), typeid(TDateTimeData));
  EXPECT_EQ(time->GetDateTime(), JsonTextToDate(QStringLiteral("2024-05-15 10:30:00")));
  EXPECT_EQ(descriptor->GetSysParamValue(12), time) << "made once";

  TDataDstAbs* url = descriptor->GetSysParamValue(17);
  EXPECT_EQ(typeid(*url), typeid(TStringData));
  EXPECT_EQ(descriptor->GetForwardDocBaseUrl(), QStringLiteral("https://demo.invalid/"));

  // Without parameter rows nothing can type the value.
  EXPECT_EQ(descriptor->GetSysParamValue(18), TDataDstAbs::GetEmptyValue());
  EXPECT_EQ(descriptor->GetSysParamValue(99), TDataDstAbs::GetEmptyValue());
}

TEST_F(ParamValuesTest, AParameterValueWithoutItsRowsWritesNothing) {
  auto row = MakeRow();
  auto* value = AddValue<TParamData>(row.get(), QStringLiteral("value"));
  EXPECT_EQ(value->GetInnerValue(), nullptr);
  EXPECT_TRUE(value->IsEmpty());
  EXPECT_EQ(value->GetJson(), QString());
  EXPECT_EQ(value->GetRawText(), QString());
  EXPECT_EQ(value->CreateEditComponent(nullptr, 0), nullptr);
}

}  // namespace
