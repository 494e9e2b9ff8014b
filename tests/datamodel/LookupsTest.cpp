// Values reached by name, field and dotted path; captions; the quick search.
#include "DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/TreeModel.h"

namespace {

// The extra argument is a bare JSON fragment such as "ident":"1", without braces, handed on to
// FieldRowJson with the other members. Left empty, the field has just its id, option, name and
// domain.
QString Field(qint64 id, qint64 option, const char* name, const char* domain,
              const char* extra = "") {
  return FieldRowJson(id, option, QString::fromUtf8(name), QString::fromUtf8(domain),
                      QString::fromUtf8(extra));
}

// A cache whose rows the test puts in by hand. It holds plain pointers and frees nothing, so a row
// placed in Rows has to outlive its use here.
class TTestLayoutCache : public TCacheLayoutTableAbs {
public:
  TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId) override {
    // Logged before the lookup, so a request the cache can't answer is recorded as well.
    Asked.append(QStringLiteral("%1/%2").arg(rowId).arg(optionId));
    // Rows are found by row id alone and the option shows up just in the log. QHash::value gives
    // nullptr for an id that isn't there, which the caller sees as a miss.
    return Rows.value(rowId);
  }
  QHash<qint64, TTableRowDstAbs*> Rows;
  QStringList Asked;
};

class LookupsTest : public DataModelTest {
protected:
  // Builds a small chain for the paths: an invoice (5000) refers to a row of 5001, which refers to
  // a row of 5003, and field 103 holds detail rows of 5002. Options 6100, 6200, 6300 and 6500 each
  // carry a different setup for captions and searching, and their rows are added by the tests that
  // need them.
  void SetUp() override {
    DataModelTest::SetUp();
    FDataBase = MakeDataBase();
    const QString fields = JsonObjectOf(
        {Field(100, 5000, "nazwa", "1"), Field(101, 5000, "kod", "1"),
         Field(102, 5000, "id_kontrahent", "10", R"("id_sys_option-rel":5001)"),
         Field(103, 5000, "pozycje", "20",
               R"("id_sys_table_domain-fk":5002,"id_sys_const_list-row_count":127)"),
         Field(110, 5001, "name", "1"),
         Field(111, 5001, "id_miasto", "10", R"("id_sys_option-rel":5003)"),
         Field(120, 5002, "towar", "1"), Field(130, 5003, "name", "1"),
         Field(140, 6100, "kod", "1"), Field(141, 6100, "nazwa", "1"),
         Field(150, 6200, "symbol", "1", R"("ident":"1")"),
         Field(151, 6200, "wariant", "1", R"("ident":"1")"), Field(152, 6200, "opis", "1"),
         Field(160, 6300, "title", "1"), Field(161, 6300, "name", "1"),
         Field(162, 6300, "opis", "1"), Field(163, 6300, "uwagi", "1", R"("hide":"1")"),
         Field(164, 6300, "tajne", "1", R"("dont_search":"1")")});
    // Option 6100 lists "brak" among the fields to show although no field has that name, so the
    // caption test also covers a configured field that can't be found.
    FDataBase->LoadDictionary(
        QStringLiteral(
            R"({"5000":{"id":5000},"5001":{"id":5001},"5002":{"id":5002},"5003":{"id":5003},)"
            R"("6100":{"id":6100,"field_relation_to_show":[{"field":"kod","prefix":"nr"},{"field":"nazwa"},{"field":"brak"}]},)"
            R"("6200":{"id":6200},"6300":{"id":6300},)"
            R"("6500":{"id":6500,"field_relation_to_show":[{"field":"id"}]}})"),
        fields);
    FDataBase->AddTable(5003, QStringLiteral(R"({"3":{"id":3,"name":"Kraków"}})"));
    FDataBase->AddTable(5001, QStringLiteral(R"({"7":{"id":7,"name":"Kowalski","id_miasto":3}})"));
    // Invoice 1 can be followed all the way. Invoice 2 has reference 0 and an empty detail table,
    // so paths through either of them end without a value.
    FInvoices = FDataBase->AddTable(
        5000,
        QStringLiteral(
            R"({"1":{"id":1,"nazwa":"F1","kod":"K1","id_kontrahent":7,"pozycje":[{"towar":"Śruba"},{"towar":"Nakrętka"}]},)"
            R"("2":{"id":2,"nazwa":"F2","id_kontrahent":0,"pozycje":[]}})"));
  }

  TTestDataBase* FDataBase = nullptr;
  TTableDst* FInvoices = nullptr;
};

// Each dot moves to another row: through a reference to the row with that id, through a detail
// table to its first row. For invoice 1, "id_kontrahent.id_miasto.name" goes from reference 7 to
// Kowalski, from his reference 3 to row 3 of 5003, and ends at "Kraków".
TEST_F(LookupsTest, PathsWalkThroughDetailTablesAndRelatedRows) {
  struct {
    qint64 row;
    const char* path;
    const char* text;  // nullptr: nothing found
  } cases[] = {
      {1, "nazwa", "F1"},
      {1, "id_kontrahent.name", "Kowalski"},
      {1, "id_kontrahent.id_miasto.name", "Kraków"},
      {1, "pozycje.towar", "Śruba"},
      {2, "pozycje.towar", nullptr},
      {2, "id_kontrahent.name", nullptr},
      {1, "nazwa.x", nullptr},
      {1, "brak", nullptr},
      {1, "id_kontrahent.brak", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.path);
    TTableRowDstAbs* row = FInvoices->FindRowById(c.row);
    TDataDstAbs* value = row->FindValueByPath(QString::fromUtf8(c.path));
    if (c.text) {
      // Stops here on a null value, because the next line dereferences it.
      ASSERT_NE(value, nullptr);
      EXPECT_EQ(value->GetText(), QString::fromUtf8(c.text));
    } else {
      EXPECT_EQ(value, nullptr);
      // The Find form reports a miss as nullptr, the Get form as the shared empty value, so
      // callers of the latter can read a text without a null check. The pointers are compared, not
      // the texts.
      EXPECT_EQ(row->GetValueByPath(QString::fromUtf8(c.path)), TDataDstAbs::GetEmptyValue());
    }
  }
  TTableRowDstAbs* row = FInvoices->FindRowById(1);
  // A path without a dot yields the very value object that the lookup by name yields, not a copy.
  EXPECT_EQ(row->FindValueByPath(QStringLiteral("nazwa")), row->FindValue(QStringLiteral("nazwa")));
}

TEST_F(LookupsTest, RelatedRowsComeFromTheWindowsCacheFirstAndAreNotFetchedWhileCollecting) {
  TTestLayoutCache cache;
  std::unique_ptr<TTableRowDstAbs> cached(PNew<TTableRowDst>());
  cached->SetTable(FDataBase->Table(5001));
  TJsonParser::Parse(QStringLiteral(R"({"name":"Z pamięci"})"), cached.get());
  // Stored under 7, the id invoice 1 refers to. The text differs from the "Kowalski" in the
  // database table, so the result shows which source answered.
  cache.Rows.insert(7, cached.get());
  FInvoices->SetTableLayoutCache(&cache);
  TTableRowDstAbs* row = FInvoices->FindRowById(1);
  EXPECT_EQ(row->GetValueByPath(QStringLiteral("id_kontrahent.name"))->GetText(), "Z pamięci");
  EXPECT_EQ(FDataBase->GetRowCalls, 0);
  // One question, for row 7 of option 5001, and no call to the database after the hit.
  EXPECT_EQ(cache.Asked, QStringList({"7/5001"}));

  // With the cache empty, the lookup would go on to the database. The collecting switch has to
  // stop it there, and it must be off again before the final lookup, which does fetch the row.
  cache.Rows.clear();
  SetCollectingRowIds(true);
  EXPECT_EQ(row->FindValueByPath(QStringLiteral("id_kontrahent.name")), nullptr);
  SetCollectingRowIds(false);
  EXPECT_EQ(FDataBase->GetRowCalls, 0) << "collecting never asks the descriptor";
  EXPECT_EQ(row->GetValueByPath(QStringLiteral("id_kontrahent.name"))->GetText(), "Kowalski");
  EXPECT_EQ(FDataBase->GetRowCalls, 1);
  // The cache is a local of this test while the table belongs to the fixture, so the table must
  // let go of it before it is destroyed.
  FInvoices->SetTableLayoutCache(nullptr);
}

TEST_F(LookupsTest, ValuesByFieldAlsoLookIntoTheFirstRowOfTableValues) {
  TTableRowDstAbs* row = FInvoices->FindRowById(1);
  TFieldDst* towar = FDataBase->GetSysField(120);
  ASSERT_NE(towar, nullptr);
  // Field 120 belongs to the detail option 5002. The ByField lookup stays with the row's own
  // values and misses it; the OfField lookup also enters "pozycje" and takes its first row, giving
  // "Śruba" and not "Nakrętka".
  EXPECT_EQ(row->FindValueByField(towar), nullptr);
  ASSERT_NE(row->FindValueOfField(towar), nullptr);
  EXPECT_EQ(row->FindValueOfField(towar)->GetText(), "Śruba");
  EXPECT_EQ(FInvoices->FindRowById(2)->GetValueOfFieldPath(towar), TDataDstAbs::GetEmptyValue());
  EXPECT_EQ(row->GetValueOfField(nullptr), TDataDstAbs::GetEmptyValue());
  EXPECT_EQ(row->FindValueByField(nullptr), nullptr);
  EXPECT_EQ(
      row->GetValueForDefinition(FDataBase->GetSysField(100)->GetFieldDefinition())->GetText(),
      "F1");
}

TEST_F(LookupsTest, CaptionsTakeTheFirstStepThatGivesAText) {
  FDataBase->AddTable(
      6100, QStringLiteral(R"({"1":{"id":1,"kod":"K7","nazwa":"Nazwa"},"2":{"id":2,"nazwa":""}})"));
  FDataBase->AddTable(
      6200, QStringLiteral(
                R"({"1":{"id":1,"symbol":"S","wariant":"","opis":"o"},"2":{"id":2,"opis":"o"}})"));
  FDataBase->AddTable(
      6300,
      QStringLiteral(
          R"({"1":{"id":1,"title":"","name":"X","opis":"Opis","uwagi":"ukryte"},"2":{"id":2,"name":"X","opis":"Opis"}})"));
  struct {
    qint64 option;
    qint64 row;
    const char* fieldNames;
    // Named fields are joined by a blank. "brak" gives no text, so the next step supplies "F1,
    // K1". Option 6100 uses its configured fields with the prefix "nr". In 6200 the fields marked
    // "ident" give "S" and "opis" stays out. In 6300 row 2 has no title and takes its name, while
    // row 1 has an empty title and ends with the joined texts "X, Opis", leaving out the hidden
    // "uwagi".
    const char* caption;
  } cases[] = {
      {5000, 1, "nazwa; kod", "F1 K1"},
      {5000, 1, "brak", "F1, K1"},
      {6100, 1, "", "nr K7 Nazwa"},
      {6100, 2, "", ""},
      {6200, 1, "", "S"},
      {6300, 2, "", "X"},
      {6300, 1, "", "X, Opis"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + "/" + std::to_string(c.row) + " " + c.fieldNames);
    TTableRowDstAbs* row = FDataBase->Table(c.option)->FindRowById(c.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetCaption(QString::fromUtf8(c.fieldNames)), QString::fromUtf8(c.caption));
  }
  EXPECT_TRUE(FDataBase->Table(6100)->FindRowById(1)->IsCaptionField(QStringLiteral("kod")));
  // "code" counts as a caption field although option 6300 has no such field, and "opis" does not,
  // even though its text can end up in a joined caption.
  EXPECT_TRUE(FDataBase->Table(6300)->FindRowById(1)->IsCaptionField(QStringLiteral("code")));
  EXPECT_FALSE(FDataBase->Table(6300)->FindRowById(1)->IsCaptionField(QStringLiteral("opis")));
}

TEST_F(LookupsTest, LongCaptionsStopAfterTheValueThatPassesOneHundredFifty) {
  const QString fifty(50, QLatin1Char('a'));
  // QString::arg replaces each %1 in the text, so one call fills all three members with the fifty
  // letters.
  FDataBase->AddTable(
      6300, QStringLiteral(R"({"1":{"id":1,"opis":"%1","name":"%1","title":"%1"}})").arg(fifty));
  TTableRowDstAbs* row = FDataBase->Table(6300)->FindRowById(1);
  // An empty title leads to the joined caption, as in the test above. "opis" brings 50 characters,
  // the separator 2 and "name" 100, which makes 152: the limit is checked after a value is added,
  // so the last one is not cut.
  row->FindValue(QStringLiteral("title"))->SetString(QString());
  row->FindValue(QStringLiteral("name"))->SetString(fifty + fifty);
  EXPECT_EQ(row->GetCaption(), fifty + QStringLiteral(", ") + fifty + fifty);
  // 151 characters in the first value alone already pass the limit, so "name" is not appended.
  const QString longer = fifty + fifty + fifty + QStringLiteral("b");
  row->FindValue(QStringLiteral("opis"))->SetString(longer);
  EXPECT_EQ(row->GetCaption(), longer) << "stops once the caption is past 150 characters";
}

TEST_F(LookupsTest, QuickSearchLooksAtKeyValuesThenColumnsOrSearchableValues) {
  TTableDst* table = FDataBase->AddTable(
      6300,
      QStringLiteral(R"({"123":{"id":123,"name":"Młotek","opis":"ciężki","tajne":"sekret"}})"));
  TTableRowDstAbs* row = table->FindRowById(123);
  TTestColumnHolder withoutOpis;
  withoutOpis.Columns.Add(PMake<TTestColumn>(QStringLiteral("name")));
  TTestColumnHolder withOpis;
  withOpis.Columns.Add(PMake<TTestColumn>(QStringLiteral("opis.x")));
  TTestGridRow gridRow;
  gridRow.SetRow(row);
  struct {
    const char* text;
    bool admin;
    TGridColumnHolderAbs* holder;
    IGridRow* line;
    // The key 123 is found for the administrator alone, "młot" matches inside "Młotek" whatever
    // the case, and "sekret" stays unfound because its field is marked "dont_search". With a
    // column holder the search narrows to its columns: "ciężki" is missed when just "name" is
    // shown and found through the column path "opis.x".
    bool matches;
  } cases[] = {
      {"123", false, nullptr, nullptr, false},
      {"123", true, nullptr, nullptr, true},
      {"młot", false, nullptr, nullptr, true},
      {"ciężki", false, nullptr, nullptr, true},
      {"sekret", false, nullptr, nullptr, false},
      {"ciężki", false, &withoutOpis, nullptr, false},
      {"ciężki", false, &withOpis, nullptr, true},
      {"ciężki", false, &withoutOpis, &gridRow, false},
      {"młot", false, &withoutOpis, &gridRow, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + (c.admin ? " admin" : "") + (c.holder ? " columns" : "") +
                 (c.line ? " line" : ""));
    SetAdmin(c.admin);
    EXPECT_EQ(row->MatchesSearchText(QString::fromUtf8(c.text), c.holder, c.line), c.matches);
  }
  TTestColumnHolder opisColumn;
  opisColumn.Columns.Add(PMake<TTestColumn>(QStringLiteral("opis")));
  EXPECT_TRUE(row->MatchesSearchText(QStringLiteral("ciężki"), &opisColumn, &gridRow))
      << "a line looks at the values of its columns";
  // A member that is no field value (added by hand, not read into a field) is never searched.
  auto* loose = PNew<TJsonValue>();
  // The key equals the name of field 163, yet the member is a plain TJsonValue without a field, so
  // the search passes over it.
  loose->SetKey(QStringLiteral("uwagi"));
  loose->SetString(QStringLiteral("zapasowy"));
  ASSERT_TRUE(row->AddChild(loose));
  EXPECT_FALSE(row->MatchesSearchText(QStringLiteral("zapasowy"), nullptr, nullptr));
  EXPECT_TRUE(row->MatchesSearchText(QStringLiteral("ciężki"), nullptr, nullptr));
}

// Without columns the search looks at every searchable value; at the row's "id" only for the
// administrator, or where the id is a key value all the same (the option shows it as the
// relation's caption).
TEST_F(LookupsTest, QuickSearchWithoutColumnsLooksAtTheIdOnlyForTheAdministratorOrAsAKey) {
  struct {
    qint64 option;
    const char* text;
    bool admin;
    // Option 6500 shows "id" as its relation caption, so 4711 is found there without administrator
    // rights, while 6300 needs them. "łoś" finding "Łoś" shows that case is ignored for letters
    // beyond ASCII too.
    bool matches;
  } cases[] = {
      {6300, "4711", false, false}, {6300, "4711", true, true}, {6500, "4711", false, true},
      {6500, "4711", true, true},   {6300, "łoś", false, true}, {6500, "nic", true, false},
      {6500, "4712", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.option) + " " + c.text + (c.admin ? " admin" : ""));
    TTableDst* table =
        FDataBase->AddTable(c.option, QStringLiteral(R"({"4711":{"id":4711,"opis":"Łoś"}})"));
    TTableRowDstAbs* row = table->FindRowById(4711);
    ASSERT_NE(row, nullptr);
    SetAdmin(c.admin);
    EXPECT_EQ(row->MatchesSearchText(QString::fromUtf8(c.text), nullptr, nullptr), c.matches);
    EXPECT_EQ(TTreeModelDst::MatchesPath(row, QString::fromUtf8(c.text)), c.matches)
        << "the tree's search is the row's";
  }
}

}  // namespace
