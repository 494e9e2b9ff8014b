// Grouping a grid's rows: one summary line per group with its values, the row count and sums
// equal to adding the amounts one by one; marked rows alone when some are marked; summary lines
// never counted; sums spread over days or over the values of a row column; and the grouping
// filter's groups, made anew as rows come and go.

#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ModelSelection.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "filters/Grouping.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"

namespace {

// Six invoices: three of "Żuraw" (two in Kraków), one of "Zuraw" (another key), two without a
// contractor; small amounts whose double sums are not exact, and a large one.
const char* kInvoices =
    R"({"1":{"id":1,"kontrahent":"Żuraw","miasto":"Kraków","netto":"0.10","brutto":"0.12",)"
    R"("data":"2024-03-01","uwagi":"pierwsza"},)"
    R"("2":{"id":2,"kontrahent":"Żuraw","miasto":"Gdańsk","netto":"0.20","brutto":"0.25",)"
    R"("data":"2024-03-02","uwagi":"druga"},)"
    R"("3":{"id":3,"kontrahent":"Zuraw","miasto":"Kraków","netto":"1234567.89",)"
    R"("brutto":"1518518.50","data":"2024-03-01","uwagi":"trzecia"},)"
    R"("4":{"id":4,"kontrahent":"Żuraw","miasto":"Kraków","netto":"0.30","brutto":"0.37",)"
    R"("data":"2024-03-03","uwagi":"czwarta"},)"
    R"("5":{"id":5,"miasto":"Kraków","netto":"5.00","brutto":"6.15","data":"2024-03-02",)"
    R"("uwagi":"piąta"},)"
    R"("6":{"id":6,"netto":"7.05","brutto":"8.67","data":"2024-03-03","uwagi":"szósta"}})";

class TOwner : public IGroupSumOwner {
public:
  TJsonValue* GetGroupColumnsJson() override { return columns; }
  TModelConditionAbs* GetReportConditions() override { return conditions; }
  TJsonValue* columns = nullptr;
  TModelConditionAbs* conditions = nullptr;
};

// The JSON text as a node; an array comes inside an object, as the parser reads only objects.
std::unique_ptr<TJsonValue> Parse(const char* json) {
  auto value = PMake<TJsonValue>();
  const QString text = QString::fromUtf8(json);
  if (!text.startsWith(u'[')) {
    // The parser fills the node passed to it, so the node is made first and returned afterwards.
    TJsonParser::Parse(text, value.get());
    return value;
  }
  // An array such as [{"field":"netto"}] is parsed as {"items":[{"field":"netto"}]}. The items
  // node is then cloned, because the wrapping object is destroyed when the function returns.
  TJsonParser::Parse(QStringLiteral(R"({"items":)") + text + u'}', value.get());
  return value->FindChild(QStringLiteral("items"))->Clone();
}

class GroupingTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // The lookup captures the fixture and asks its registries on each call, so registries has to
    // stay a member and cannot become a local of SetUp.
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    db = MakeDataBase();
    // Describes table 5000 before it is added. The text columns share one type code, the two
    // amounts another and the two dates a third. No invoice carries report_date: it is there so
    // that a period condition has a field to stand on.
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf(
            {FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(100, 5000, QStringLiteral("kontrahent"), QStringLiteral("1")),
             FieldRowJson(101, 5000, QStringLiteral("miasto"), QStringLiteral("1")),
             FieldRowJson(102, 5000, QStringLiteral("netto"), QStringLiteral("12")),
             FieldRowJson(103, 5000, QStringLiteral("brutto"), QStringLiteral("12")),
             FieldRowJson(104, 5000, QStringLiteral("data"), QStringLiteral("10")),
             FieldRowJson(105, 5000, QStringLiteral("uwagi"), QStringLiteral("1")),
             FieldRowJson(106, 5000, QStringLiteral("report_date"), QStringLiteral("10"))}));
    table = db->AddTable(5000, QString::fromUtf8(kInvoices));
    grid = TSystemFilter::CreateGridData(table);
  }
  // The grid is built from the table's rows, so it goes before the base class tears its part down.
  // Left to itself, a member would last until the fixture's destructor, which runs after TearDown.
  void TearDown() override {
    grid.reset();
    DataModelTest::TearDown();
  }
  TFieldDstAbs* Field(const char* name) const {
    return table->FindField(QString::fromLatin1(name));
  }
  // "value|value|..." of the columns, per line in line order.
  static QStringList Lines(TGridDataAbs* data, const QStringList& columns) {
    QStringList lines;
    // The check of data sits in the loop condition, so a null summary yields an empty list and the
    // comparison fails with a readable message instead of a crash.
    for (int i = 0; data && i < data->GetRowCount(); ++i) {
      QStringList values;
      for (const QString& name : columns) {
        TDataDstAbs* value = data->GetRow(i)->FindValueByName(name);
        // A column the summary lacks shows as "-", while a column with an empty value shows as
        // nothing. "|Kraków|1|5" therefore means an empty contractor, not a missing column.
        values << (value ? value->GetString() : QStringLiteral("-"));
      }
      lines << values.join(u'|');
    }
    return lines;
  }
  // The sum of the rows' amounts added one by one into an amount of the field.
  QString OneByOne(const char* field, const QList<qint64>& ids) const {
    // The sum is created from the field's own definition, so it rounds and prints as the field's
    // amounts do. The order of ids counts: double sums can differ with the order of adding, so
    // callers list the ids in the order the filter meets the rows. Each id has to be in the table,
    // as its row is used at once.
    std::unique_ptr<TDataDstAbs> sum(Field(field)->GetFieldDefinition()->CreateValue());
    for (qint64 id : ids)
      sum->AddValue(table->FindRowById(id)->FindValue(QString::fromLatin1(field)), false, false);
    return sum->GetString();
  }

  TDomainRegistries registries;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
  std::unique_ptr<TGridData> grid;
};

// Runs the same invoices through both ways of naming the groups: column names as text, which also
// brings a _counter column, and field objects, which does not.
TEST_F(GroupingTest, GroupsByOneOrTwoColumnsWithCountsAndExactSums) {
  struct Case {
    const char* name;
    bool byName;
    QStringList groups;
    QStringList columns;
    QStringList lines;
  };
  const QString zuraw = QStringLiteral("Żuraw");
  // Lines come in the order their groups first appear, not sorted: Żuraw from row 1, Zuraw from
  // row 3, then the empty contractor from row 5 with 5.00 + 7.05 = 12.05 and 6.15 + 8.67 = 14.82.
  // Putting miasto before kontrahent in the last case leaves that order unchanged. Trailing zeros
  // are dropped, so 1518518.50 reads 1518518.5.
  const Case cases[] = {
      {"one field",
       false,
       {"kontrahent"},
       {"kontrahent", "netto", "brutto"},
       {zuraw + "|" + OneByOne("netto", {1, 2, 4}) + "|" + OneByOne("brutto", {1, 2, 4}),
        "Zuraw|1234567.89|1518518.5", "|12.05|14.82"}},
      {"one name, with the counter",
       true,
       {"kontrahent"},
       {"kontrahent", "_counter", "netto"},
       {zuraw + "|3|" + OneByOne("netto", {1, 2, 4}), "Zuraw|1|1234567.89", "|2|12.05"}},
      {"two names",
       true,
       {"kontrahent", "miasto"},
       {"kontrahent", "miasto", "_counter", "netto"},
       {zuraw + "|Kraków|2|" + OneByOne("netto", {1, 4}), zuraw + "|Gdańsk|1|0.2",
        "Zuraw|Kraków|1|1234567.89", "|Kraków|1|5", "||1|7.05"}},
      {"two fields",
       false,
       {"miasto", "kontrahent"},
       {"kontrahent", "miasto", "netto"},
       {zuraw + "|Kraków|" + OneByOne("netto", {1, 4}), zuraw + "|Gdańsk|0.2",
        "Zuraw|Kraków|1234567.89", "|Kraków|5", "||7.05"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TGroupSumFilter> filter;
    if (c.byName) {
      filter = TGroupSumFilter::CreateForColumnNames(nullptr);
      // Names and captions are two parallel lists, one entry per line. Here each caption equals
      // its name.
      filter->SetGroupColumnsText(c.groups.join(u'\n'), c.groups.join(u'\n'));
    } else {
      filter = TGroupSumFilter::CreateForManager(nullptr);
      for (const QString& name : c.groups)
        filter->AddGroupField(table->FindField(name), name.toUpper());
    }
    TGridDataAbs* result = filter->MakeGroupedGridData(grid.get());
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Lines(result, c.columns), c.lines);
    // Every column is a summary column; the text columns are not summed.
    TGridColumnList* columns = result->GetColumnList();
    for (int i = 0; i < columns->GetCount(); ++i) EXPECT_EQ(columns->GetColumn(i)->ColumnType, 6);
    EXPECT_EQ(columns->FindByName(QStringLiteral("uwagi")), nullptr);
    // The counter has to be present for names and absent for fields, so the comparison catches an
    // error in either direction.
    EXPECT_EQ(columns->FindByName(QStringLiteral("_counter")) != nullptr, c.byName);
    if (c.byName)
      EXPECT_EQ(columns->FindByName(QStringLiteral("_counter"))->GetCaption(),
                QStringLiteral("Ilość pozycji"));
    else
      EXPECT_EQ(columns->FindByName(c.groups.first())->GetCaption(), c.groups.first().toUpper());
    // A clean filter hands back the same summary.
    EXPECT_EQ(filter->MakeGroupedGridData(grid.get()), result);
    EXPECT_EQ(result->GetRowCount(), c.lines.size());
  }
}

// The rows of one answer need not hold their members in the same order, nor all of them: each
// line's values are its own, wherever its row keeps them, whether the read made the rows'
// values, kept the rows as text (read from UTF-8) or some rows were made since.
TEST_F(GroupingTest, RowsWithMembersInAnyOrderGroupByTheirOwnValues) {
  struct Case {
    const char* name;
    QByteArray answer;
    QStringList lines;
  };
  // Many lines of two groups, so that the lines of rows kept as text are added in parts.
  QByteArray many = "{";
  // Odd ids go to A and even ones to B, 300 lines each, so netto comes to 300 * 0.10 = 30. Brutto
  // is the id plus a half: the odd ids add up to 90000 and the even ones to 90300, and 300 halves
  // add 150, which gives 90150 and 90450.
  for (int id = 1; id <= 600; ++id)
    many += QStringLiteral(R"(%1"%2":{"id":%2,"kontrahent":"%3","netto":"0.10","brutto":"%2.50"})")
                .arg(id > 1 ? "," : "")
                .arg(id)
                .arg(id % 2 ? "A" : "B")
                .toUtf8();
  many += "}";
  // In the first case A with X gathers rows 1, 2 and 5: netto 1.10 + 2.20 + 0.30 = 3.6, and brutto
  // 2 + 3 = 5, as row 2 has none. B has no netto in any row and shows an empty sum, not 0. Member
  // names match whatever their case. An empty amount still counts its row: 1.5 + 0 - 1.25 = 0.25
  // over three rows, and 7.10 + 100 = 107.1.
  const Case cases[] = {
      {"members moved and missing",
       R"({"1":{"id":1,"kontrahent":"A","miasto":"X","netto":"1.10","brutto":"2"},)"
       R"("2":{"netto":"2.20","id":2,"miasto":"X","kontrahent":"A"},)"
       R"("3":{"id":3,"brutto":"5","kontrahent":"B"},)"
       R"("4":{"miasto":"Y","id":4,"netto":"4.40","brutto":"1","kontrahent":"A"},)"
       R"("5":{"id":5,"kontrahent":"A","miasto":"X","netto":"0.30","brutto":"3"}})",
       {"A|X|3|3.6|5", "B||1||5", "A|Y|1|4.4|1"}},
      {"a member left out every other line, and a third order",
       R"({"1":{"id":1,"kontrahent":"A","miasto":"X","netto":"1.10","brutto":"2"},)"
       R"("2":{"id":2,"kontrahent":"A","netto":"2.20","brutto":"3"},)"
       R"("3":{"id":3,"kontrahent":"B","miasto":"X","netto":"0.30","brutto":"1"},)"
       R"("4":{"id":4,"kontrahent":"A","netto":"0.40","brutto":"4"},)"
       R"("5":{"brutto":"5","netto":"0.50","kontrahent":"A","id":5,"miasto":"X"},)"
       R"("6":{"id":6,"kontrahent":"B","netto":"0.60","brutto":"6"}})",
       {"A|X|2|1.6|7", "A||2|2.6|7", "B|X|1|0.3|1", "B||1|0.6|6"}},
      {"keys in capitals and an unknown member first",
       R"({"1":{"inne":"q","ID":1,"Kontrahent":"A","NETTO":"1.00"},)"
       R"("2":{"id":2,"kontrahent":"A","netto":"2.00","miasto":"Z"},)"
       R"("3":{"id":3,"inne":"r","miasto":"Z","kontrahent":"A","netto":"0.50"}})",
       {"A||1|1|", "A|Z|2|2.5|"}},
      {"amounts as numbers, empty, with odd zeros",
       R"({"1":{"id":1,"kontrahent":"A","netto":1.5,"brutto":""},)"
       R"("2":{"id":2,"kontrahent":"A","netto":"0.000","brutto":"007.10"},)"
       R"("3":{"id":3,"kontrahent":"A","netto":"-1.25","brutto":"1e2"}})",
       {"A||3|0.25|107.1"}},
      {"600 lines", many, {"A||300|30|90150", "B||300|30|90450"}},
  };
  // Each pass below builds a grid of its own, so the fixture's grid over the six invoices is
  // dropped before their rows are cleared.
  grid.reset();
  // Three states of the same rows: values made while reading, members still kept as text, and a
  // mix of the two. rText has to come first in the loop below, since it records the result the
  // other two are compared with.
  enum TRead { rText, rKept, rSomeMade };
  QStringList byMemberText;
  for (const Case& c : cases) {
    for (TRead read : {rText, rKept, rSomeMade}) {
      SCOPED_TRACE(testing::Message() << c.name << ", read " << int(read));
      table->ClearRows();
      // The two parser calls differ in more than encoding: reading from a QString makes the values
      // at once, while reading UTF-8 leaves the members deferred. Without that difference the
      // passes would all test the same path.
      if (read == rText)
        TJsonParser::Parse(QString::fromUtf8(c.answer), table);
      else
        TJsonParser::ParseUtf8(c.answer, table);
      // Guards the setup itself. Row 0 is a fair witness in every pass, because the mixed pass
      // starts making values only at row 1.
      ASSERT_EQ(table->GetRow(0)->HasDeferredMembers(), read != rText);
      // The values found are ignored; the lookup is made for its effect on rows 1, 4, 7 and so on,
      // which leaves made rows standing between deferred ones.
      if (read == rSomeMade)
        for (int r = 1; r < table->GetRowCount(); r += 3)
          table->GetRow(r)->FindValue(QStringLiteral("netto"));
      auto lines = TSystemFilter::CreateGridData(table);
      auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
      filter->SetGroupColumnsText(QStringLiteral("kontrahent\nmiasto"), QString());
      filter->SetSumColumnNames({QStringLiteral("netto"), QStringLiteral("brutto")});
      const QStringList columns{"kontrahent", "miasto", "_counter", "netto", "brutto"};
      EXPECT_EQ(Lines(filter->MakeGroupedGridData(lines.get()), columns), c.lines);
      // Grouped again by fields, the same lines give the same sums.
      auto byField = TGroupSumFilter::CreateForManager(nullptr);
      byField->AddGroupField(Field("kontrahent"), QString());
      byField->AddGroupField(Field("miasto"), QString());
      byField->AddSumField(Field("netto"));
      byField->AddSumField(Field("brutto"));
      // Fields bring no counter, so the third part is taken out of each expected line:
      // "A|X|3|3.6|5" becomes "A|X|3.6|5". Empty parts survive the split, so "B||1||5" becomes
      // "B|||5" and the columns stay in place.
      QStringList expected;
      for (const QString& line : c.lines) {
        QStringList parts = line.split(u'|');
        parts.removeAt(2);
        expected << parts.join(u'|');
      }
      EXPECT_EQ(Lines(byField->MakeGroupedGridData(lines.get()),
                      {"kontrahent", "miasto", "netto", "brutto"}),
                expected);
      // A name no column shows groups by the rows' own members, the same whatever the read.
      auto byMember = TGroupSumFilter::CreateForColumnNames(nullptr);
      // The table has no field called inne, and only some of the answers carry such a member. No
      // expected lines are written down for this grouping; what is checked is that all three reads
      // agree.
      byMember->SetGroupColumnsText(QStringLiteral("inne\nkontrahent"), QString());
      byMember->SetSumColumnNames({QStringLiteral("netto"), QStringLiteral("brutto")});
      const QStringList shown =
          Lines(byMember->MakeGroupedGridData(lines.get()), {"_counter", "netto", "brutto"});
      // The text is overwritten at the start of each case, so one case never gets compared with
      // the result of another.
      if (read == rText)
        byMemberText = shown;
      else
        EXPECT_EQ(shown, byMemberText);
    }
  }
}

// Rows whose values are made add each amount as AddValue adds it: a two-currency amount its
// paired one (unless the sums add plain amounts), an empty one nothing; lines of many groups
// interleaved, so that a group's amounts are not met in a run, and enough of them that a group
// adds its amounts in several parts.
TEST_F(GroupingTest, MadeAmountsAddAsAddValueAddsThem) {
  QByteArray answer = "{";
  // The contractor is id % 5, so neighbouring rows always belong to different groups and each
  // group gets 2400 rows. Netto is id % 13 before the point and id % 100 after it, so id 8 gives
  // "8.8"; every seventh id has an empty netto.
  for (int id = 1; id <= 12000; ++id) {
    const QString netto =
        id % 7 == 0 ? QString() : QStringLiteral("%1.%2").arg(id % 13).arg(id % 100);
    answer += QStringLiteral(R"(%1"%2":{"id":%2,"kontrahent":"K%3","netto":"%4","brutto":"0.%5"})")
                  .arg(id > 1 ? "," : "")
                  .arg(id)
                  .arg(id % 5)
                  .arg(netto)
                  .arg(id % 10)
                  .toUtf8();
  }
  answer += "}";
  table->ClearRows();
  TJsonParser::Parse(QString::fromUtf8(answer), table);
  // Every third line's netto shows two currencies, its paired amount another.
  for (int r = 0; r < table->GetRowCount(); r += 3) {
    auto* netto =
        dynamic_cast<TCurrencyData*>(table->GetRow(r)->FindValue(QStringLiteral("netto")));
    ASSERT_NE(netto, nullptr);
    netto->SetTwoCurrency(true);
    netto->SetPairedAmount(netto->GetAmount() * 4.3 + 0.01);
  }
  grid = TSystemFilter::CreateGridData(table);
  // The same flag goes to AddValue and to the filter, so both sides choose between paired and
  // plain amounts alike. Each pass makes a new filter, because a clean one would hand back the
  // summary of the pass before.
  for (const bool asText : {false, true}) {
    SCOPED_TRACE(asText ? "plain amounts" : "paired amounts");
    // The values are shared pointers because QMap needs values it can copy, which a unique pointer
    // is not.
    QMap<QString, std::shared_ptr<TDataDstAbs>> expected;
    for (int r = 0; r < table->GetRowCount(); ++r) {
      // Walks the table in row order and adds each amount to its contractor's sum. This is the
      // plain reckoning that the filter has to match however it splits the work.
      TTableRowDstAbs* row = table->GetRow(r);
      std::shared_ptr<TDataDstAbs>& sum =
          expected[row->FindValue(QStringLiteral("kontrahent"))->GetString()];
      // Looking up a new contractor puts a null pointer in the map, and the first row of that
      // contractor replaces it with an empty amount of the field.
      if (!sum) sum.reset(Field("netto")->GetFieldDefinition()->CreateValue());
      sum->AddValue(row->FindValue(QStringLiteral("netto")), false, asText);
    }
    auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
    filter->SetGroupColumnsText(QStringLiteral("kontrahent"), QString());
    filter->SetSumColumnNames({QStringLiteral("netto")});
    TGridDataAbs* result = filter->MakeGroupedGridData(grid.get(), asText);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetRowCount(), expected.size());
    for (int i = 0; i < result->GetRowCount(); ++i) {
      IGridRow* line = result->GetRow(i);
      const QString key = line->FindValueByName(QStringLiteral("kontrahent"))->GetString();
      SCOPED_TRACE(key.toStdString());
      // Checked before the map is indexed below, as indexing an unknown key would insert a null
      // sum and then use it.
      ASSERT_TRUE(expected.contains(key));
      TDataDstAbs* sum = line->FindValueByName(QStringLiteral("netto"));
      ASSERT_NE(sum, nullptr);
      // Text and number are both compared, the number exactly and without a tolerance, so a
      // difference that rounding hides in the text still fails.
      EXPECT_EQ(sum->GetString(), expected[key]->GetString());
      EXPECT_EQ(sum->GetNumber(), expected[key]->GetNumber());
    }
  }
}

// The second grouping takes the first one's summary as its source, so each source line may already
// stand for several rows.
TEST_F(GroupingTest, ASummaryGroupedAgainAddsUpItsCounts) {
  auto fine = TGroupSumFilter::CreateForColumnNames(nullptr);
  fine->SetGroupColumnsText(QStringLiteral("kontrahent\nmiasto"), QString());
  TGridDataAbs* cities = fine->MakeGroupedGridData(grid.get());
  ASSERT_NE(cities, nullptr);
  ASSERT_EQ(cities->GetRowCount(), 5);
  auto coarse = TGroupSumFilter::CreateForColumnNames(nullptr);
  coarse->SetGroupColumnsText(QStringLiteral("kontrahent"), QString());
  // Żuraw has two lines in the finer summary, with counts 2 and 1, and must show 3, not 2. The ids
  // are given as 1, 4, 2 because Kraków's 0.10 + 0.30 was added up first and Gdańsk's 0.20 comes
  // after it.
  EXPECT_EQ(
      Lines(coarse->MakeGroupedGridData(cities), {"kontrahent", "_counter", "netto"}),
      QStringList({"Żuraw|3|" + OneByOne("netto", {1, 4, 2}), "Zuraw|1|1234567.89", "|2|12.05"}));
}

TEST_F(GroupingTest, MarkedRowsAloneCountAndSummaryLinesNever) {
  auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
  filter->SetGroupColumnsText(QStringLiteral("kontrahent"), QStringLiteral("Kontrahent"));
  const QStringList columns{"kontrahent", "_counter", "netto"};

  // One row of each named contractor is marked. Żuraw then counts 1 with 0.2 instead of 3, and the
  // empty contractor has no line at all, as none of its rows is marked.
  grid->FindGridRowById(2)->SetSelected(true);
  grid->FindGridRowById(3)->SetSelected(true);
  EXPECT_EQ(Lines(filter->MakeGroupedGridData(grid.get()), columns),
            QStringList({"Żuraw|1|0.2", "Zuraw|1|1234567.89"}));
  // With no row marked, the whole grid counts again in the second half of the test.
  grid->FindGridRowById(2)->SetSelected(false);
  grid->FindGridRowById(3)->SetSelected(false);

  // A summary line of the source (the sum of the others) is passed over.
  TJsonParser::Parse(QStringLiteral(R"({"7":{"id":7,"kontrahent":"Żuraw","netto":"100.00",)"
                                    R"("_row_info":{"is_summary":1}}})"),
                     table);
  TTableRowDstAbs* added = table->FindRowById(7);
  ASSERT_NE(added, nullptr);
  // Confirms that the _row_info member was taken in as a mark on the row; otherwise the sums below
  // would say nothing about summary lines.
  ASSERT_TRUE(added->IsWrapped());
  // The grid was made in SetUp, before this row existed, so the row is added to it by hand.
  grid->AddRow(added);
  // A clean filter returns its earlier summary, which here covers only the two marked rows. Were
  // row 7 counted, Żuraw would show 4 rows and 100.6.
  filter->SetDirty(true);
  EXPECT_EQ(
      Lines(filter->MakeGroupedGridData(grid.get()), columns),
      QStringList({"Żuraw|3|" + OneByOne("netto", {1, 2, 4}), "Zuraw|1|1234567.89", "|2|12.05"}));

  // Nothing to group: no summary at all.
  TGridData empty;
  // Null is expected even though the filter has just made a summary of another grid: an earlier
  // result must not be handed out for an empty or missing source.
  EXPECT_EQ(filter->MakeGroupedGridData(&empty), nullptr);
  EXPECT_EQ(filter->MakeGroupedGridData(nullptr), nullptr);
}

TEST_F(GroupingTest, CorrectionsSumTheirBeforeAndCorrectedAmountsToo) {
  // Both rows carry an amount of their own and an earlier one under _before: -1.10 with 5.20, and
  // 0.30 with 0.70. They share a new contractor, so their group is apart from the six invoices.
  TJsonParser::Parse(
      QStringLiteral(R"({"7":{"_row_info":{"adjust":2},"id":7,"kontrahent":"Korekta",)"
                     R"("netto":"-1.10","_before":{"netto":"5.20"}},)"
                     R"("8":{"_row_info":{"adjust":2},"id":8,"kontrahent":"Korekta",)"
                     R"("netto":"0.30","_before":{"netto":"0.70"}}})"),
      table);
  // Rows 7 and 8 were read after SetUp made its grid, so the grid is made again to take them in.
  grid = TSystemFilter::CreateGridData(table);
  QList<TDataDstAbs*> values;
  for (qint64 id : {7, 8}) {
    TDataDstAbs* value = table->FindRowById(id)->FindValue(QStringLiteral("netto"));
    ASSERT_NE(value, nullptr);
    ASSERT_EQ(value->GetAdjustState(), 2);
    values << value;
  }
  auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
  filter->SetGroupColumnsText(QStringLiteral("kontrahent"), QString());
  TGridDataAbs* result = filter->MakeGroupedGridData(grid.get());
  ASSERT_NE(result, nullptr);
  // Three groups come from the invoices, and Korekta is the fourth because its rows stand last;
  // that is why its line is read at index 3.
  ASSERT_EQ(result->GetRowCount(), 4);
  TDataDstAbs* sum = result->GetRow(3)->FindValueByName(QStringLiteral("netto"));
  ASSERT_NE(sum, nullptr);
  // Each part as adding the parts one by one leaves it.
  std::unique_ptr<TDataDstAbs> before(Field("netto")->GetFieldDefinition()->CreateValue());
  std::unique_ptr<TDataDstAbs> corrected(Field("netto")->GetFieldDefinition()->CreateValue());
  for (TDataDstAbs* value : values) {
    // An adjusted value holds three amounts: its own, the one before and the corrected one. The
    // last two are gathered apart, each into a plain amount of the field.
    before->AddValue(value->GetBeforeValue(), false, false);
    corrected->AddValue(value->GetAlternateValue(), false, false);
  }
  EXPECT_EQ(sum->GetString(), OneByOne("netto", {7, 8}));
  EXPECT_EQ(sum->GetBeforeValue()->GetString(), before->GetString());
  // The written result, 5.20 + 0.70 = 5.9, stands beside the reckoned one, so the test does not
  // rest on AddValue alone.
  EXPECT_EQ(sum->GetBeforeValue()->GetString(), QStringLiteral("5.9"));
  EXPECT_EQ(sum->GetAlternateValue()->GetString(), corrected->GetString());
}

TEST_F(GroupingTest, ALayoutColumnThatIsNoSumShowsTheGroupsLastText) {
  TOwner owner;
  // The layout decides which columns appear: brutto is not listed and gets none, and the last
  // entry names no field of the table and is passed over, which leaves three. The text column
  // takes the value of a group's last row, so Żuraw with rows 1, 2 and 4 shows "czwarta".
  auto layout = Parse(R"([{"field":"kontrahent"},{"field":"uwagi"},{"field":"netto"},)"
                      R"({"field":"nie_ma_takiego"}])");
  owner.columns = layout.get();
  auto filter = TGroupSumFilter::CreateForManager(&owner);
  filter->AddGroupField(Field("kontrahent"), QString());
  TGridDataAbs* result = filter->MakeGroupedGridData(grid.get());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetColumnList()->GetCount(), 3);
  EXPECT_EQ(Lines(result, {"kontrahent", "uwagi", "netto"}),
            QStringList({"Żuraw|czwarta|" + OneByOne("netto", {1, 2, 4}),
                         "Zuraw|trzecia|1234567.89", "|szósta|12.05"}));
}

TEST_F(GroupingTest, PeriodColumnsSpreadTheSumsOverDaysOrRowValues) {
  // Names the amounts to spread; both halves of the test use the same list, so it is declared
  // outside them.
  auto sumRows = Parse(R"([{"field":"netto"},{"field":"brutto"}])");
  const QStringList days{"2024-03-01", "2024-03-02", "2024-03-03"};

  // Days of the report date: six columns, each day once per sum row column.
  {
    TOwner owner;
    // The period runs from 1 to 4 March, yet only the first three days get columns: the end date
    // itself is left out.
    std::unique_ptr<TFieldDateTimeCondition> period = TFieldDateTimeCondition::CreateForField(
        Field("report_date"), JsonTextToDate(QStringLiteral("2024-03-01")),
        JsonTextToDate(QStringLiteral("2024-03-04")));
    auto conditions = PMake<TAndCondition>();
    conditions->Add(std::move(period));
    // The condition now owns the period, but the owner only points at the condition, so the local
    // variable must last as long as the filter is used.
    owner.conditions = conditions.get();
    auto rows = Parse(R"([{"field":"data","extend_to_filter":1}])");
    auto filter = TGroupSumFilter::CreateForManager(&owner);
    filter->AddGroupField(Field("kontrahent"), QString());
    filter->SetRowColumns(rows.get());
    filter->SetSumRowColumns(sumRows.get());
    TGridDataAbs* result = filter->MakeGroupedGridData(grid.get());
    ASSERT_NE(result, nullptr);
    QStringList names;
    TGridColumnList* columns = result->GetColumnList();
    for (int i = 0; i < columns->GetCount(); ++i) names << columns->GetColumn(i)->Name;
    // The group column comes first, then netto and brutto for each day in turn, and the undivided
    // totals last, under their plain names.
    EXPECT_EQ(names, QStringList({"kontrahent", "netto.2024-03-01", "brutto.2024-03-01",
                                  "netto.2024-03-02", "brutto.2024-03-02", "netto.2024-03-03",
                                  "brutto.2024-03-03", "netto", "brutto"}));
    EXPECT_EQ(columns->FindByName(QStringLiteral("netto.2024-03-02"))->GetCaption(),
              DayWithWeekdayText(JsonTextToDate(QStringLiteral("2024-03-02"))));
    QStringList netto;
    for (const QString& day : days) netto << "netto." + day;
    // A day without rows stays empty and does not show 0. The two rows without a contractor fall
    // on different days, 5 on the second and 7.05 on the third, so their line starts with an empty
    // part.
    EXPECT_EQ(Lines(result, netto), QStringList({"0.1|0.2|0.3", "1234567.89||", "|5|7.05"}));

    // Without a report date there are no days to spread over.
    owner.conditions = nullptr;
    // The owner's pointer is a plain field and its change tells the filter nothing, so the filter
    // must be marked dirty before it reads the conditions again.
    filter->SetDirty(true);
    result = filter->MakeGroupedGridData(grid.get());
    EXPECT_EQ(result->GetColumnList()->GetCount(), 3);
    EXPECT_EQ(Lines(result, {"kontrahent", "netto"}).first(),
              "Żuraw|" + OneByOne("netto", {1, 2, 4}));
  }

  // Values of a row column: one column per city (ascending, the empty one first).
  {
    auto rows = Parse(R"([{"field":"miasto"}])");
    auto filter = TGroupSumFilter::CreateForManager(nullptr);
    filter->AddGroupField(Field("kontrahent"), QString());
    filter->SetRowColumns(rows.get());
    filter->SetSumRowColumns(sumRows.get());
    TGridDataAbs* result = filter->MakeGroupedGridData(grid.get());
    ASSERT_NE(result, nullptr);
    TGridColumnList* columns = result->GetColumnList();
    QStringList names;
    // Column 0 is the group column, and the six after it are two amounts for each of three city
    // values. A missing city counts as a value too, which gives names ending in a bare point, such
    // as "netto.".
    for (int i = 1; i < 7; ++i) names << columns->GetColumn(i)->Name;
    EXPECT_EQ(names, QStringList({"netto.", "brutto.", "netto.Gdańsk", "brutto.Gdańsk",
                                  "netto.Kraków", "brutto.Kraków"}));
    EXPECT_EQ(columns->FindByName(QStringLiteral("netto.Kraków"))->GetCaption(),
              QStringLiteral("Kraków"));
    // Row 6 has neither contractor nor city, so its 7.05 falls in the column "netto." of the empty
    // contractor's line, while row 5 puts 5 under Kraków.
    EXPECT_EQ(Lines(result, {"netto.", "netto.Gdańsk", "netto.Kraków"}),
              QStringList({"|0.2|" + OneByOne("netto", {1, 4}), "||1234567.89", "7.05||5"}));
  }
}

// The model's own filter, as its factory makes it.
class TGroupingOwner : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

TEST_F(GroupingTest, TheModelsGroupsFollowTheRowsAndLeaveOutTheGroupingColumn) {
  TFilterModelFilters filters;
  // The model gets its filters from the installed factory, so this has to happen before the model
  // is made and used.
  standIns.Install<IModelFilterFactory>(&filters);
  TGroupingOwner owner;
  auto model = PMake<TDataBaseModelDst>(&owner);
  model->SetTable(table, false, false);
  EXPECT_EQ(model->GetGroups(), nullptr) << "nothing to group by";

  model->SetGroupingField(Field("kontrahent"));
  ASSERT_NE(model->GetGrid(), nullptr);
  TGridGroups* groups = model->GetGroups();
  ASSERT_NE(groups, nullptr);
  ASSERT_EQ(groups->Count(), 3);
  // Keys come in the order the contractors first appear, and the counts match them by position:
  // rows 1, 2 and 4, then row 3, then rows 5 and 6.
  const QStringList keys{"Żuraw", "Zuraw", ""};
  const QList<int> counts{3, 1, 2};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(groups->GetKey(i), keys[i]);
    EXPECT_EQ(groups->GetGridData(i)->GetRowCount(), counts[i]);
    EXPECT_EQ(groups->GetGridData(i)->GetColumnList()->FindByName(QStringLiteral("kontrahent")),
              nullptr);
    EXPECT_NE(groups->GetGridData(i)->GetColumnList()->FindByName(QStringLiteral("netto")),
              nullptr);
  }
  EXPECT_EQ(model->GetGroups(), groups) << "unchanged rows keep their groups";

  // A new row of a new contractor gets a group of its own; a removed one leaves its group.
  auto json = Parse(R"({"id":8,"kontrahent":"Łódzka Spółdzielnia","netto":"1.00"})");
  // The table is changed directly and the model is not told by the test, so the next request for
  // groups has to notice it. Row 3 was Zuraw's only row, so that group disappears, and the new
  // contractor comes last.
  table->AddRowFromJson(json.get());
  table->RemoveRow(table->FindRowById(3), false);
  // The groups are asked for again, and the pointer obtained before the rows changed is not used
  // any more.
  groups = model->GetGroups();
  ASSERT_NE(groups, nullptr);
  QStringList made;
  for (int i = 0; i < groups->Count(); ++i) made << groups->GetKey(i);
  EXPECT_EQ(made, QStringList({"Żuraw", "", "Łódzka Spółdzielnia"}));

  model->SetGroupingField(nullptr);
  model.reset();
}

// Reads the table again from the answer a test gives.
class TReloadingOwner : public TGroupingOwner {
public:
  // Parsing adds to the rows already there, so the table is emptied first. Answer has to be set
  // before the model refreshes, since it is all the table will hold afterwards.
  void ReloadTable(TTableDst* table) override {
    table->ClearRows();
    TJsonParser::Parse(Answer, table);
  }
  QString Answer;
};

TEST_F(GroupingTest, MarksKeptOverAReloadStillLimitTheSums) {
  TFilterModelFilters filters;
  TFilterModelParts parts;
  standIns.Install<IModelFilterFactory>(&filters);
  standIns.Install<IModelParts>(&parts);
  TReloadingOwner owner;
  auto model = PMake<TDataBaseModelDst>(&owner);
  model->SetTable(table, false, false);
  ASSERT_NE(model->GetGrid(), nullptr);
  // Looks the line up afresh by id on each call, so no grid row is held across the reload, which
  // replaces the rows.
  auto line = [&](qint64 id) { return model->GetGridData()->FindGridRowById(id); };
  // The order 4, 1, 3 is deliberately not the table's order, so that the order of marking can be
  // told apart from it at the end.
  model->Selection().SelectRows({line(4), line(1), line(3)});

  // Row 3 was deleted on the server meanwhile, row 4 changed.
  QString answer = QString::fromUtf8(kInvoices);
  // Only row 4 has a netto of 0.30, so the replacement touches no other row.
  answer.replace(QStringLiteral(R"("netto":"0.30")"), QStringLiteral(R"("netto":"0.40")"));
  // The pattern takes the object under key 3 up to its first closing brace, which works because an
  // invoice holds no nested object. The comma goes with it, so the text stays valid JSON.
  answer.replace(QRegularExpression(QStringLiteral(R"("3":\{[^}]*\},)")), QString());
  owner.Answer = answer;
  model->Refresh();
  // The marks are put back after the reload, when the new rows exist to carry them.
  model->Selection().RestoreSelection();

  auto filter = TGroupSumFilter::CreateForColumnNames(nullptr);
  filter->SetGroupColumnsText(QStringLiteral("kontrahent"), QStringLiteral("Kontrahent"));
  // Rows 4 and 1 are left marked, giving 0.40 + 0.10. The other contractors have no line: Zuraw's
  // marked row is gone, and rows 5 and 6 were never marked.
  EXPECT_EQ(
      Lines(filter->MakeGroupedGridData(model->GetGrid()), {"kontrahent", "_counter", "netto"}),
      QStringList({"Żuraw|2|" + OneByOne("netto", {4, 1})}));

  // The marked rows as their table rows hold them, in the order they were marked.
  auto array = PMake<TJsonValue>();
  model->Selection().RowSelection()->WriteSelectedRowsJson(array.get());
  ASSERT_EQ(array->Count(), 2);
  EXPECT_EQ(array->GetItem(0)->GetChildInteger(QStringLiteral("id")), 4);
  // Compared as a number, so it does not matter whether the text reads 0.4 or 0.40. The new amount
  // shows that the reloaded row is written, not the one that was first marked.
  EXPECT_EQ(array->GetItem(0)->GetChildString(QStringLiteral("netto")).toDouble(), 0.4);
  EXPECT_EQ(array->GetItem(1)->GetChildInteger(QStringLiteral("id")), 1);
  EXPECT_EQ(GetStoredRowJson(nullptr), nullptr);
  model->Selection().ClearSelection();
  model.reset();
}

TEST_F(GroupingTest, AGroupingFilterWithoutAFieldSaysSoAndMakesNoGroups) {
  ScriptedDialogs dialogs;
  // The answer has to be scripted before the filter runs, because the message comes up during the
  // call.
  dialogs.Expect(QStringLiteral("Nie ustalono sposobu grupowania."), TModalResult::Ok);
  TGroupingFilter filter;
  EXPECT_EQ(filter.MakeGroupsFromGrid(grid.get()), nullptr);
  // A null result alone could also come from a silent refusal; this shows that the expected
  // message really appeared.
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace
