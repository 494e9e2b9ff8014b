// Rows written with the rows of their sub-options and read back into values: one sub-option
// keeps the single-object form, several are written by option, and the reader takes both.
#include <memory>

#include "EditingTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/TableFactory.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/UniversalRows.h"
#include "foundation/JsonParser.h"

namespace {

// An invoice (option 1004) with two sub-options: positions (1005) and payments (1006).
class UniversalRowsTest : public DescriptorTest {
protected:
  // The base SetUp has to run first, because the lookup wrapped here is whatever domains holds
  // after it. That lookup is captured by value: the lambda replaces domains.field and must still
  // reach the old one for keys other than 100.
  void SetUp() override {
    DescriptorTest::SetUp();
    auto plain = domains.field;
    domains.field = [this, plain](const QString& key) -> TDomainDstAbs* {
      return key == QLatin1String("100") ? &optionDomain : plain(key);
    };
    AddOption(1004, QStringLiteral("faktura"));
    AddField(100401, 1004, QStringLiteral("numer"));
    AddField(100402, 1004, QStringLiteral("pozycje"), 100,
             QStringLiteral("\"id_sys_option-pos\":1005"));
    AddField(100403, 1004, QStringLiteral("platnosci"), 100,
             QStringLiteral("\"id_sys_option-pos\":1006"));
    AddField(100404, 1004, QStringLiteral("uwagi"), 1, QStringLiteral("\"dont_copy\":1"));
    AddOption(1005, QStringLiteral("pozycja"));
    AddField(100501, 1005, QStringLiteral("id_faktura"), 3);
    AddField(100502, 1005, QStringLiteral("nazwa"));
    AddOption(1006, QStringLiteral("platnosc"));
    AddField(100601, 1006, QStringLiteral("id_faktura"), 3);
    AddField(100602, 1006, QStringLiteral("kwota"));
    Load();
    // The reply is supplied before the call that needs it. Its object is keyed by row id, and
    // numer holds quotes so that the tests see escaping survive a round trip.
    Answer(QStringLiteral(R"({"3":{"id":3,"numer":"FV \"1\"/2026","uwagi":"pilne"}})"));
    invoices = descriptor->FetchTable(TTableRequest(1004));
    ASSERT_NE(invoices, nullptr);
    ASSERT_NE(invoices->FindRowById(3), nullptr);
  }

  // Reads the text back; the rows' option ids propagated.
  std::unique_ptr<TUniversalRows> Read(const QString& text) {
    // EXPECT rather than ASSERT, since the fatal macros need a function returning void. After a
    // failed parse the caller still gets an object, so the tests check what RowAt returns.
    auto rows = std::make_unique<TUniversalRows>();
    EXPECT_TRUE(TJsonParser::Parse(text, rows.get())) << text.toStdString();
    rows->SpreadOptionId();
    return rows;
  }

  // Gives nullptr for null rows, a missing list or an item of another type, so a test can pass an
  // absent child straight in. The index goes to GetItem unchecked.
  static TUniversalRow* RowAt(TUniversalRows* rows, int index) {
    return rows && rows->GetRows() ? dynamic_cast<TUniversalRow*>(rows->GetRows()->GetItem(index))
                                   : nullptr;
  }

  TTestDomain optionDomain{TTestDomain::vkPlain, dkOption};
  std::unique_ptr<TTableDst> invoices;
};

}  // namespace

// Writes invoice 3, checks how the text and its child_rows begin, then reads it back and compares
// the values. With one sub-option child_rows is that option's object itself; with two it is keyed
// by option id, so it opens with "1005".
TEST_F(UniversalRowsTest, AnInvoiceTravelsWithItsSubOptionRowsInEitherForm) {
  struct TCase {
    const char* name;
    const char* positions;
    const char* payments;
    const char* childForm;  // how "child_rows" begins
    QList<qint64> childOptions;
  };
  const TCase cases[] = {
      {"one sub-option with rows",
       R"({"7":{"id":7,"id_faktura":3,"nazwa":"Śruba, M6"},)"
       R"("8":{"id":8,"id_faktura":4,"nazwa":"obca"}})",
       "{}",
       R"("child_rows":{"id_sys_option":1005,)",
       {1005}},
      {"two sub-options",
       R"({"7":{"id":7,"id_faktura":3,"nazwa":"Śruba, M6"}})",
       R"({"9":{"id":9,"id_faktura":3,"kwota":"12.50"}})",
       R"("child_rows":{"1005":{"id_sys_option":1005,)",
       {1005, 1006}},
  };
  for (const TCase& c : cases) {
    // Positions are answered before payments, in the order their fields were added; both answers
    // must be ready before WriteRow asks for them.
    Answer(QString::fromUtf8(c.positions));
    Answer(QString::fromUtf8(c.payments));
    const QString text = TUniversalRowsJsonProvider::WriteRow(invoices->FindRowById(3));
    EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"id_sys_option":1004,"rows":[{"row":{)")))
        << c.name << ": " << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String(c.childForm))) << c.name << ": " << text.toStdString();

    std::unique_ptr<TUniversalRows> read = Read(text);
    EXPECT_EQ(read->GetOptionId(), 1004) << c.name;
    ASSERT_EQ(read->GetRows()->Count(), 1) << c.name;
    TUniversalRow* invoice = RowAt(read.get(), 0);
    ASSERT_NE(invoice, nullptr) << c.name;
    EXPECT_EQ(invoice->GetOptionId(), 1004) << c.name;
    EXPECT_EQ(invoice->GetRow()->GetChildString(QStringLiteral("numer")), "FV \"1\"/2026")
        << c.name;

    // The list must come out in the order 1005, 1006. In the first case payments answered an empty
    // object and leave no entry, so it holds 1005 alone.
    QList<qint64> childOptions;
    for (TUniversalRows* child : invoice->GetChildRows()) {
      childOptions.append(child->GetOptionId());
      // Only the rows linked to this invoice travel with it.
      ASSERT_EQ(child->GetRows()->Count(), 1) << c.name;
    }
    EXPECT_EQ(childOptions, c.childOptions) << c.name;
    TUniversalRow* position = RowAt(invoice->GetChildRows().value(0), 0);
    ASSERT_NE(position, nullptr) << c.name;
    EXPECT_EQ(position->GetRow()->GetChildString(QStringLiteral("nazwa")), "Śruba, M6") << c.name;
  }
}

TEST_F(UniversalRowsTest, AnEditMapTakesTheKnownMembersAndLeavesOutIdAndDontCopyUnlessAskedFor) {
  Answer(QStringLiteral("{}"));
  Answer(QStringLiteral("{}"));
  const QString text = TUniversalRowsJsonProvider::WriteRow(invoices->FindRowById(3));
  EXPECT_FALSE(text.contains(QStringLiteral("child_rows"))) << text.toStdString();
  // Both sub-options answered with nothing, so the text ends right after the row. Its last four
  // characters }}]} close the row, its wrapper, the rows array and the whole object. They are cut
  // off, an unknown member is added inside the row, and the same four are put back.
  std::unique_ptr<TUniversalRows> read =
      Read(text.left(text.size() - 4) + QStringLiteral(",\"nieznane\":1}}]}"));
  TUniversalRow* invoice = RowAt(read.get(), 0);
  ASSERT_NE(invoice, nullptr);

  // The field uwagi carries dont_copy, so it appears, together with id, when everything is asked
  // for; nieznane is no field of the table and is absent both times.
  const struct {
    bool includeAll;
    QStringList names;
  } cases[] = {{false, {"numer"}}, {true, {"id", "numer", "uwagi"}}};
  for (const auto& c : cases) {
    std::unique_ptr<TDataEditMap> map(invoice->CreateEditMap(invoices->GetFields(), c.includeAll));
    QStringList names;
    for (int i = 0; i < map->Count(); ++i) names.append(map->GetValue(i)->GetKey());
    names.sort();
    EXPECT_EQ(names, c.names) << "include all " << c.includeAll;
    if (TDataDstAbs* number = map->FindByName(QStringLiteral("numer"))) {
      EXPECT_EQ(number->GetString(), "FV \"1\"/2026");
    }
  }
}

TEST_F(UniversalRowsTest, ARowAsksThisLibraryForItsUniversalForm) {
  TEditingValueParts parts;
  // GetUniversalJson reaches the writer through the installed IValueParts. This one is a local, so
  // valueParts is put back right after the call, before the checks and before the local goes away.
  InstallService<IValueParts>(&parts);
  Answer(QStringLiteral(R"({"7":{"id":7,"id_faktura":3,"nazwa":"a"}})"));
  Answer(QStringLiteral("{}"));
  const QString text = invoices->FindRowById(3)->GetUniversalJson();
  InstallService<IValueParts>(&valueParts);
  EXPECT_TRUE(text.startsWith(QStringLiteral(R"({"id_sys_option":1004,"rows":[{"row":{)")))
      << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral(R"("child_rows":{"id_sys_option":1005,)")))
      << text.toStdString();
}

TEST_F(UniversalRowsTest, NothingToWriteGivesAnEmptyText) {
  // The expected value is a null QString, which Qt compares equal to an empty one. Empty lists and
  // a loose row made from bare JSON both end this way.
  EXPECT_EQ(TUniversalRowsJsonProvider::WriteRows({}), QString());
  EXPECT_EQ(TUniversalRowsJsonProvider::WriteRowsByOption({}), QString());
  std::unique_ptr<TTableRowDst> loose = MakeRow(QStringLiteral("\"a\":1"));
  EXPECT_EQ(TUniversalRowsJsonProvider::WriteRow(loose.get()), QString());
}
