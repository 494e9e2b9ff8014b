// Which rows of a real option's table each filter of a data model keeps: conditions of every
// comparison, the quick search and the filter row's editors, over texts with Polish letters in
// either case, texts that differ in a blank or a letter's case, numbers kept as text, dates on
// a period's bounds, empty, null and absent members, and rows whose members come in another
// order; the same rows whether they are still kept as text or their values are made.

#include <QtCore/QStringList>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MainOwnerStandIn.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/ModelFilterRow.h"
#include "editing/ModelParts.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"

namespace {

// The filter row's text box as the grid's editors test a value: by its quick search of the
// trimmed text.
class TTextEdit : public TColumnFilterEditAbs {
public:
  void Init(TPObject*, TDataDefinition*, bool, const QString&, const QString&,
            const QString&) override {}
  bool IsActive() override { return !Text.trimmed().isEmpty(); }
  bool Matches(TDataDstAbs* value) override {
    const QString text = Text.trimmed();
    return text.isEmpty() || value->MatchesSearchText(text);
  }
  QString GetText() override { return Text; }
  void Clear() override { Text.clear(); }
  void Apply() override {}
  void Display() override {}
  void SetVisible(bool) override {}
  void AttachToGrid(TPObject*) override {}
  QString Text;
};

class TTextParts : public IModelParts {
public:
  std::unique_ptr<TColumnFilterEditAbs> CreateColumnFilterEdit(IGridColumn*) override {
    return PMake<TTextEdit>();
  }
};

// Rows 1 to 12; row 5 holds none of the texts, row 9 its members in another order.
const char* const kAnswer =
    R"({)"
    R"("1":{"id":1,"nazwa":"Kraków Główny","miasto":"KRAKÓW","symbol":"FV/1/01","kod":"007",)"
    R"("data":"2018-04-01","netto":"12.50","numer":7},)"
    R"("2":{"id":2,"nazwa":"kraków","miasto":"Kraków","symbol":"fv/1/01","kod":"7",)"
    R"("data":"2018-06-30","netto":"0","numer":0},)"
    R"("3":{"id":3,"nazwa":"ŁÓDŹ","miasto":"łódź","symbol":"FV/2/01","kod":"",)"
    R"("data":"2018-07-01","netto":"","numer":12},)"
    R"("4":{"id":4,"nazwa":"Łódzka Spółdzielnia","miasto":"Łódź","symbol":"","kod":"0",)"
    R"("data":"","netto":"-3.1","numer":-5},)"
    R"("5":{"id":5,"miasto":null,"symbol":null,"kod":null,"data":null,"netto":null,"numer":null},)"
    R"("6":{"id":6,"nazwa":"Zażółć gęślą jaźń","miasto":"Gdańsk","symbol":"FV/123/04",)"
    R"("kod":"0007","data":"2018-03-31","netto":"7","numer":70},)"
    R"("7":{"id":7,"nazwa":"Źródło sp. z o.o.","miasto":"ŹRÓDŁO","symbol":"FV/123/04 ",)"
    R"("kod":"7a","data":"2018-05-15","netto":"1234.5","numer":3},)"
    R"("8":{"id":8,"nazwa":"007","miasto":"krakow","symbol":"7","kod":"07",)"
    R"("data":"2018-06-30","netto":"0.07","numer":700},)"
    R"("9":{"numer":5,"data":"2018-04-02","symbol":"Fv/123/04","miasto":"Lodz","nazwa":"KRAKÓW",)"
    R"("id":9,"kod":"KOD-7","netto":"5"},)"
    R"("10":{"id":10,"nazwa":"Krakowska 5","miasto":"kraKÓW","symbol":"FV/10/01","kod":"10",)"
    R"("data":"2017-12-31","netto":"10","numer":10},)"
    R"("11":{"id":11,"nazwa":"żółw","miasto":"Żary","symbol":"fv/123/04","kod":"żółw",)"
    R"("data":"2018-04-01","netto":"100","numer":100},)"
    R"("12":{"id":12,"nazwa":"ZÓŁW","miasto":"ŻARY","symbol":"FV/1/011","kod":" 7",)"
    R"("data":"2019-01-01","netto":"-0.5","numer":-1}})";

class FilterResultsTest : public DataModelTest {
protected:
  void SetUp() override {
    Open(5000,
         {{"id", "2"},
          {"nazwa", "1"},
          {"miasto", "1"},
          {"symbol", "1"},
          {"kod", "1"},
          {"data", "10"},
          {"netto", "12"},
          {"numer", "8"}},
         kAnswer, 12);
  }
  // The option's fields (name and domain, ids from 1 in order) and its answer, kept as text, in
  // the data model.
  void Open(qint64 option, std::initializer_list<std::pair<const char*, const char*>> fields,
            const char* answer, int rowCount) {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IModelParts>(&parts);
    db = MakeDataBase();
    QStringList rows;
    qint64 fieldId = 0;
    for (const auto& [name, domain] : fields)
      rows << FieldRowJson(++fieldId, option, QString::fromLatin1(name),
                           QString::fromLatin1(domain));
    db->LoadDictionary(QStringLiteral(R"({"%1":{"id":%1}})").arg(option), JsonObjectOf(rows));
    table.SetSysOption(db->GetSysOption(option));
    ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(answer), &table));
    ASSERT_EQ(table.GetRowCount(), rowCount);
    ASSERT_TRUE(table.GetRow(0)->HasDeferredMembers());
    model = PMake<TDataBaseModelDst>(&owner);
    owner.model = model.get();
    model->SetTable(&table, false, false);
  }
  void TearDown() override {
    model.reset();
    DataModelTest::TearDown();
  }

  TDataDefinition* Definition(const char* name) {
    return table.FindField(QString::fromUtf8(name))->GetFieldDefinition();
  }
  std::unique_ptr<ICondition> Equal(const char* name, const QString& text, quint8 code = 0,
                                    bool includeEmpty = false) {
    auto condition = TParamEqualValueCondition::CreateForDefinition(Definition(name));
    condition->SetValueText(text);
    condition->SetComparison(code);
    condition->IncludeEmpty = includeEmpty;
    return condition;
  }
  std::unique_ptr<ICondition> InSet(const char* name, const QStringList& texts) {
    auto condition = TParamValueInSetCondition::CreateForDefinition(Definition(name));
    for (const QString& text : texts) condition->AddValueText(text);
    return condition;
  }
  // The second quarter of 2018 on "data", the end exclusive.
  std::unique_ptr<ICondition> Quarter(quint8 code, bool includeEmpty = false) {
    auto condition = TFieldDateTimeCondition::CreateForDefinition(
        Definition("data"), JsonTextToDate(QStringLiteral("2018-04-01")),
        JsonTextToDate(QStringLiteral("2018-07-01")));
    condition->SetComparison(code);
    condition->IncludeEmpty = includeEmpty;
    return condition;
  }
  template <class T>
  static std::unique_ptr<ICondition> Of(std::unique_ptr<ICondition> a,
                                        std::unique_ptr<ICondition> b) {
    auto compound = PMake<T>();
    compound->Add(std::move(a));
    compound->Add(std::move(b));
    return compound;
  }

  // The ids of the rows the model shows, in order.
  QString Shown() {
    TGridDataAbs* grid = model->GetGrid();
    QStringList ids;
    for (int i = 0; grid && i < grid->GetRowCount(); ++i)
      ids << QString::number(grid->GetRow(i)->GetRow()->GetRowId());
    return ids.join(u',');
  }

  // The filter row's text editor of the field, the grid made first.
  TTextEdit* RowEditor(const char* field) {
    model->GetGrid();
    return static_cast<TTextEdit*>(
        model->FilterRow().GetColumnFilterEdit(QString::fromLatin1(field)));
  }

  // Makes every row's values, as an editor or a sort would.
  void MakeValues() {
    for (int i = 0; i < table.GetRowCount(); ++i) table.GetRow(i)->GetValueCount();
  }

  TDomainRegistries registries;
  TFilterModelFilters filters;
  TTextParts parts;
  TMainOwner owner;
  TTestDataBase* db = nullptr;
  TTableDst table;
  std::unique_ptr<TDataBaseModelDst> model;
};

struct TConditionCase {
  const char* name;
  std::function<std::unique_ptr<ICondition>(FilterResultsTest&)> make;
  const char* shown;
};

}  // namespace

// Friend of the fixture's helpers: the cases are written against it.
class FilterResultsCases : public FilterResultsTest {
protected:
  void CheckConditions(bool made) {
    using T = FilterResultsCases;
    auto text = [](const char* name, const char* value, quint8 code = 0, bool empty = false) {
      return [=](FilterResultsTest& t) {
        return static_cast<T&>(t).Equal(name, QString::fromUtf8(value), code, empty);
      };
    };
    const TConditionCase cases[] = {
        {"= a text beyond ASCII, either case", text("nazwa", "KRAKÓW"), "2,9"},
        {"= Polish capitals against small letters", text("miasto", "łódź"), "3,4"},
        {"= a text of Polish letters alone: Z is not Ż", text("nazwa", "ŻÓŁW"), "11"},
        {"= ASCII, either case; a trailing blank differs", text("symbol", "fv/123/04"), "6,9,11"},
        {"<> ASCII", text("symbol", "FV/123/04", 4), "1,2,3,4,5,7,8,10,12"},
        {"= a number kept as text is its text", text("kod", "7"), "2"},
        {"= with include empty", text("kod", "7", 0, true), "2,3"},
        {"<", text("symbol", "FV/2", 2), "1,2,4,6,7,8,9,10,11,12"},
        {">=", text("nazwa", "Ł", 7), "3,4,6,7,11,12"},
        {"like, wildcards both sides", text("nazwa", "%ÓDŹ%", 9), "3"},
        {"like, one character", text("miasto", "kr_k_w", 9), "1,2,8,10"},
        {"like, a prefix", text("symbol", "fv/1%", 9), "1,2,6,7,9,10,11,12"},
        {"is null", text("symbol", "", 10), "4"},
        {"is not null", text("symbol", "", 11), "1,2,3,5,6,7,8,9,10,11,12"},
        {"= a whole number", text("numer", "7"), "1"},
        {"> a whole number", text("numer", "7", 3), "3,6,8,10,11"},
        {"<= an amount", text("netto", "0", 6), "2,3,4,5,12"},
        {"= an amount written otherwise", text("netto", "12.5"), "1"},
        {"set of texts",
         [](FilterResultsTest& t) {
           return static_cast<T&>(t).InSet("miasto", {"kraków", "ŁÓDŹ"});
         },
         "1,2,3,4,10"},
        {"set of numbers",
         [](FilterResultsTest& t) {
           return static_cast<T&>(t).InSet("numer", {"0", "12", "700"});
         },
         "2,3,5,8"},
        {"date in the period, bounds",
         [](FilterResultsTest& t) { return static_cast<T&>(t).Quarter(1); }, "1,2,7,8,9,11"},
        {"date before the period",
         [](FilterResultsTest& t) { return static_cast<T&>(t).Quarter(2); }, "4,5,6,10"},
        {"date from the period's end on",
         [](FilterResultsTest& t) { return static_cast<T&>(t).Quarter(3); }, "3,12"},
        {"date outside the period",
         [](FilterResultsTest& t) { return static_cast<T&>(t).Quarter(4); }, "3,4,5,6,10,12"},
        {"date in the period or empty",
         [](FilterResultsTest& t) { return static_cast<T&>(t).Quarter(1, true); },
         "1,2,4,5,7,8,9,11"},
        {"AND of a text and a date",
         [](FilterResultsTest& t) {
           auto& c = static_cast<T&>(t);
           return Of<TAndCondition>(c.Equal("symbol", QStringLiteral("fv/1%"), 9), c.Quarter(1));
         },
         "1,2,7,9,11"},
        {"OR of two texts of one field",
         [](FilterResultsTest& t) {
           auto& c = static_cast<T&>(t);
           return Of<TOrCondition>(c.Equal("miasto", QStringLiteral("Kraków")),
                                   c.Equal("miasto", QStringLiteral("żary")));
         },
         "1,2,10,11,12"},
    };
    for (const TConditionCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (made ? " (values made)" : " (rows kept as text)"));
      std::unique_ptr<ICondition> condition = c.make(*this);
      model->SetCondition(condition.get(), false, true);
      EXPECT_EQ(Shown(), QString::fromUtf8(c.shown));
      model->SetCondition(nullptr, false, true);
    }
  }

  void CheckSearches(bool made) {
    const struct {
      const char* text;
      const char* shown;
    } cases[] = {
        {"kraków", "1,2,9,10"},
        {"KRAKÓW", "1,2,9,10"},
        {"łódź", "3,4"},
        {"ŁÓDZ", "4"},
        {"fv/123", "6,7,9,11"},
        {"007", "1,6,8"},
        {"7", "1,2,3,6,7,8,9,10,12"},
        {"2018-04", "1,9,11"},
        {"12,5", "1"},
        {"żółw", "11"},
        {"  żółw ", "11"},
        {"", "1,2,3,4,5,6,7,8,9,10,11,12"},
        {"sp. z o.o.", "7"},
        {"xyz", ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (made ? " (values made)" : " (rows kept as text)"));
      model->SetSearchText(QString::fromUtf8(c.text));
      EXPECT_EQ(Shown(), QString::fromUtf8(c.shown));
    }
    model->SetSearchText(QString());
  }

  void CheckFilterRow(bool made) {
    TTextEdit* name = RowEditor("nazwa");
    TTextEdit* city = RowEditor("miasto");
    TTextEdit* number = RowEditor("numer");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(city, nullptr);
    ASSERT_NE(number, nullptr);
    const struct {
      const char* name;
      const char* city;
      const char* number;
      const char* shown;
    } cases[] = {
        {"kra", "", "", "1,2,9,10"},   {"KRAKÓW", "", "", "1,2,9"}, {"", "kraków", "", "1,2,10"},
        {"k", "kraków", "", "1,2,10"}, {"ł", "łódź", "", "3,4"},    {"", "", "7", "1,6,8"},
        {" ż ", "ż", "", "11"},        {"", "ó", "0", "2,10"},      {"xyz", "", "", ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + "|" + c.city + "|" + c.number +
                   (made ? " (values made)" : " (rows kept as text)"));
      name->Text = QString::fromUtf8(c.name);
      city->Text = QString::fromUtf8(c.city);
      number->Text = QString::fromUtf8(c.number);
      model->SetSearchColumn(true);
      model->GetFilter(TModelFilterKind::fkColumnSearch)->SetDirty(true);
      EXPECT_EQ(Shown(), QString::fromUtf8(c.shown));
    }
    name->Text.clear();
    city->Text.clear();
    number->Text.clear();
    model->SetSearchColumn(false);
  }
};

TEST_F(FilterResultsCases, EachConditionKeepsTheSameRowsKeptAsTextOrMade) {
  CheckConditions(false);
  // The conditions read kept members without making the rows' values: only row 5, which lacks
  // "nazwa" and was made when asked for it, and row 2, the first line the first filter showed
  // (the current line's values are made).
  QStringList kept;
  for (int i = 0; i < table.GetRowCount(); ++i)
    if (table.GetRow(i)->HasDeferredMembers()) kept << QString::number(table.GetRow(i)->GetRowId());
  EXPECT_EQ(kept.join(u','), QStringLiteral("1,3,4,6,7,8,9,10,11,12"));
  MakeValues();
  CheckConditions(true);
}

TEST_F(FilterResultsCases, TheSearchKeepsTheSameRowsKeptAsTextOrMade) {
  CheckSearches(false);
  MakeValues();
  CheckSearches(true);
}

TEST_F(FilterResultsCases, TheFilterRowKeepsTheSameRowsKeptAsTextOrMade) {
  CheckFilterRow(false);
  MakeValues();
  CheckFilterRow(true);
}

namespace {

// Many rows, so that a pass meets them in runs: texts with Polish letters in either case,
// ASCII texts of other lengths and cases, control characters, empty, null and absent members,
// dates on and beside the period's bounds, negative amounts; every seventh row holds its
// members in another order, every eleventh leaves some out, and every third row's values are
// made while the others stay kept as text.
class ManyRowsFilterTest : public FilterResultsTest {
protected:
  static constexpr int kCount = 237;

  void SetUp() override {
    FilterResultsTest::SetUp();
    model.reset();
    rows = std::make_unique<TTableDst>();
    rows->SetSysOption(db->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(Answer(), rows.get()));
    ASSERT_EQ(rows->GetRowCount(), kCount);
    for (int i = 0; i < kCount; i += 3) rows->GetRow(i)->GetValueCount();
    ASSERT_TRUE(rows->GetRow(1)->HasDeferredMembers());
    model = PMake<TDataBaseModelDst>(&owner);
    owner.model = model.get();
    model->SetTable(rows.get(), false, false);
    // The same rows, every value made, for the rows one at a time.
    apart = std::make_unique<TTableDst>();
    apart->SetSysOption(db->GetSysOption(5000));
    ASSERT_TRUE(TJsonParser::ParseUtf8(Answer(), apart.get()));
  }
  void TearDown() override {
    model.reset();
    FilterResultsTest::TearDown();
  }

  static QByteArray Answer() {
    const char* const names[] = {
        "Kraków Główny",     "kraków",   "KRAKÓW", "ŁÓDŹ",      "łódź",
        "Zażółć gęślą jaźń", "ZAŻÓŁĆ",   "żółw",   "FV/123/04", "fv/123/04",
        "FV/123/04 ",        "FV/123/0", "a\tb",   "",          "Źródło"};
    const char* const dates[] = {"2018-03-31", "2018-04-01",          "2018-06-30",
                                 "2018-07-01", "2018-07-01 00:00:01", "2018-03-31 23:59:59",
                                 "",           "2019-12-31"};
    const char* const amounts[] = {"-3.1", "0", "12.5", "-0.01", "", "1234.56", "7"};
    QByteArray text = "{";
    for (int i = 1; i <= kCount; ++i) {
      QStringList members;
      auto member = [&](const char* key, const QString& json) {
        if (i % 11 == 5 && (i + int(std::strlen(key))) % 3 == 0) return;
        members << u'"' + QString::fromLatin1(key) + QStringLiteral("\":") + json;
      };
      auto quoted = [](const char* s) { return u'"' + QString::fromUtf8(s) + u'"'; };
      member("id", QString::number(i));
      member("nazwa", i % 13 == 4 ? QStringLiteral("null") : quoted(names[i % 15]));
      member("miasto", quoted(names[(i * 7) % 15]));
      member("symbol", quoted(names[(i * 5 + 8) % 15]));
      member("kod", quoted(i % 4 == 0 ? "7" : i % 4 == 1 ? "007" : i % 4 == 2 ? "" : "7a"));
      member("data", quoted(dates[(i * 3) % 8]));
      member("netto", quoted(amounts[i % 7]));
      member("numer", QString::number((i % 9) * (i % 2 ? -1 : 1)));
      if (i % 7 == 3) std::reverse(members.begin(), members.end());
      text += (i > 1 ? ",\"" : "\"") + QByteArray::number(i) + "\":{" +
              members.join(u',').toUtf8() + '}';
    }
    return text + '}';
  }

  // The ids of the rows apart that pass, each tested on its own line outside any filter's pass.
  template <class Test>
  QString Passing(Test test) {
    QStringList ids;
    for (int i = 0; i < apart->GetRowCount(); ++i) {
      TGridRow line;
      line.SetRow(apart->GetRow(i));
      if (test(&line)) ids << QString::number(apart->GetRow(i)->GetRowId());
      line.SetRow(nullptr);
    }
    return ids.join(u',');
  }

  std::unique_ptr<TTableDst> rows, apart;
};

// Members whose shown text differs from their kept text: escapes (quotes, a slash, a tab, Polish
// letters written as code points), line breaks (a one-line text shows them as a blank, a
// multi-line one keeps them), amounts shown with separators, dates and times in their shown
// form, whole numbers with a sign, a tax number, flags; and nulls.
const char* const kShownAnswer =
    R"({)"
    R"("1":{"id":1,"nazwa":"Kraków \"Główny\"","uwagi":"linia1\r\nlinia2","data":"2018-04-01",)"
    R"("zmiana":"2018-04-01 12:30:00","netto":"1234567.5","numer":1234,"nip":"526-000-12-46",)"
    R"("aktywny":1},)"
    R"("2":{"id":2,"nazwa":"\u0141\u00f3d\u017a","uwagi":"a\/b","data":"",)"
    R"("zmiana":"2019-12-31 23:59:59","netto":"-0.05","numer":-7,"nip":"","aktywny":0},)"
    R"("3":{"id":3,"nazwa":"Pierwsza\nDruga","uwagi":"Żółta \"Łąka\"","data":"2020-02-29",)"
    R"("zmiana":"","netto":"1000","numer":0,"nip":"5260001246","aktywny":1},)"
    R"("4":{"id":4,"nazwa":"ZAŻÓŁĆ GĘŚLĄ JAŹŃ","uwagi":"zażółć","data":"1999-01-01",)"
    R"("zmiana":"2018-04-01 00:00:00","netto":"0.5","numer":2018,"nip":null,"aktywny":null},)"
    R"("5":{"id":5,"nazwa":"a\tb","uwagi":"100%","data":null,"zmiana":null,"netto":"99999999.99",)"
    R"("numer":null,"nip":"123-456-32-18","aktywny":0}})";

class ShownTextSearchTest : public FilterResultsTest {
protected:
  void SetUp() override {
    Open(5100,
         {{"id", "2"},
          {"nazwa", "1"},
          {"uwagi", "15"},
          {"data", "10"},
          {"zmiana", "11"},
          {"netto", "12"},
          {"numer", "8"},
          {"nip", "98"},
          {"aktywny", "4"}},
         kShownAnswer, 5);
  }

  // Texts beside a line break are found, texts across one are not.
  void CheckSearches(bool made) {
    const struct {
      const char* text;
      const char* shown;
    } cases[] = {
        {"główny", "1"},         {"\"GŁÓWNY\"", "1"}, {"łódź", "2"},         {"ŁÓDŹ", "2"},
        {"pierwsza druga", "3"}, {"linia1", "1"},     {"a/b", "2"},          {"a\tb", "5"},
        {"łąka", "3"},           {"gęślą jaźń", "4"}, {"ĆGĘ", ""},           {"100%", "5"},
        {"1 234", ""},           {"234 567", ""},     {"1234567", "1"},      {"567,5", "1"},
        {"1234567.5", "1"},      {",05", "2"},        {"-0,05", "2"},        {"99 999 999,99", ""},
        {"2018", "1,4"},         {"01.04", ""},       {"2018-04-01", "1,4"}, {"12:30", "1"},
        {"23:59", "2"},          {"29.02", ""},       {"-7", "2"},           {"526", "1,3"},
        {"5260001246", "1,3"},   {"tak", "1,3"},      {"1", "1,2,3,4,5"},    {"druga", "3"},
        {"linia2", "1"},         {"adru", ""},        {"a1l", ""},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (made ? " (values made)" : " (rows kept as text)"));
      model->SetSearchText(QString::fromUtf8(c.text));
      EXPECT_EQ(Shown(), QString::fromUtf8(c.shown));
    }
    model->SetSearchText(QString());
  }
};

// Texts whose bytes differ from what they read as or show: letters that fold to ASCII ones (the
// Kelvin sign to "k", the long s to "s") written as they are and as escapes, a text written
// wholly in escapes, a quote, a line break, a member named as another member's text holds, and
// members empty, null or absent (a null text holds the literal's text, as the protocol reads it;
// null dates, amounts and flags show none of it); beside them dates, amounts, whole numbers and
// flags.
const char* const kFoldedAnswer =
    "{"
    R"("1":{"id":1,"nazwa":")"
    "\xE2\x84\xAA"
    R"(raków","uwagi":"ſpółka","data":"2018-04-01","netto":"12.5","numer":7,"aktywny":1},)"
    R"("2":{"id":2,"nazwa":"Krak\u00f3w","uwagi":"\u0141\u00d3D\u0179 \u212Arak","data":"",)"
    R"("netto":"","numer":null,"aktywny":0},)"
    R"("3":{"id":3,"nazwa":"nazwa","uwagi":null,"data":null,"netto":null,"numer":-12,)"
    R"("aktywny":null},)"
    R"("4":{"id":4,"uwagi":"a\"b","numer":"12abc"},)"
    R"("5":{"id":5,"nazwa":"KRAKÓW","uwagi":"Łódź\r\nKraków","data":"2019-12-31",)"
    R"("netto":"-0.05","numer":0,"aktywny":1},)"
    R"("6":{"id":6,"nazwa":"","uwagi":"","data":"2018-04-01","netto":"0","numer":2018,)"
    R"("aktywny":0}})";

class FoldedSearchTest : public FilterResultsTest {
protected:
  void SetUp() override {
    Open(5200,
         {{"id", "2"},
          {"nazwa", "1"},
          {"uwagi", "15"},
          {"data", "10"},
          {"netto", "12"},
          {"numer", "8"},
          {"aktywny", "4"}},
         kFoldedAnswer, 6);
  }
};
}  // namespace

TEST_F(ManyRowsFilterTest, EachConditionKeepsTheRowsItPassesOneByOne) {
  auto text = [this](const char* name, const char* value, quint8 code = 0, bool empty = false) {
    return Equal(name, QString::fromUtf8(value), code, empty);
  };
  std::vector<std::pair<std::string, std::unique_ptr<ICondition>>> cases;
  auto add = [&](const char* name, std::unique_ptr<ICondition> condition) {
    cases.emplace_back(name, std::move(condition));
  };
  add("= ASCII", text("symbol", "FV/123/04"));
  add("= ASCII, other case", text("nazwa", "fv/123/04"));
  add("<> ASCII", text("miasto", "fv/123/04", 4));
  add("= ASCII against a control character", text("nazwa", "a\tb"));
  add("= Polish letters", text("miasto", "kraków"));
  add("<> Polish letters", text("nazwa", "łódź", 4));
  add("= empty text", text("symbol", "", 0, true));
  add("< text", text("nazwa", "Ł", 2));
  add("like", text("symbol", "%123%", 9));
  add("is null", text("nazwa", "", 10));
  add("is not null", text("kod", "", 11));
  add("= a number kept as text", text("kod", "7"));
  add("= a whole number", text("numer", "-3"));
  add("< a whole number", text("numer", "0", 2));
  add("= a negative amount", text("netto", "-3.1"));
  add("< an amount", text("netto", "0", 2));
  add("> an amount with empty", text("netto", "0", 3, true));
  add("set of texts", InSet("miasto", {"kraków", "ŁÓDŹ", "fv/123/04"}));
  add("set of numbers", InSet("numer", {"-1", "0", "8"}));
  for (quint8 code : {0, 1, 2, 3, 4}) {
    add(("date code " + std::to_string(code)).c_str(), Quarter(code));
    add(("date code " + std::to_string(code) + " with empty").c_str(), Quarter(code, true));
  }
  add("AND", Of<TAndCondition>(text("symbol", "fv/123/04"), Quarter(1)));
  add("OR", Of<TOrCondition>(text("miasto", "KRAKÓW"), text("netto", "0", 2)));
  for (auto& [name, condition] : cases) {
    SCOPED_TRACE(name);
    model->SetCondition(condition.get(), false, true);
    const QString shown = Shown();
    EXPECT_EQ(shown, Passing([&](IGridRow* line) { return condition->Matches(line); }));
    EXPECT_FALSE(shown.isEmpty() && name != "= ASCII against a control character");
    model->SetCondition(nullptr, false, true);
  }
}

TEST_F(ManyRowsFilterTest, TheFilterRowKeepsTheRowsItsEditorsPassOneByOne) {
  TTextEdit* name = RowEditor("nazwa");
  TTextEdit* city = RowEditor("miasto");
  TTextEdit* date = RowEditor("data");
  ASSERT_NE(name, nullptr);
  ASSERT_NE(city, nullptr);
  ASSERT_NE(date, nullptr);
  const struct {
    const char* name;
    const char* city;
    const char* date;
  } cases[] = {{"kraków", "", ""}, {"ż", "ó", ""},  {"", "fv", "2018"}, {"", "", "07"},
               {" Ł ", "", ""},    {"a", "k", "0"}, {"xyz", "", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.city + "|" + c.date);
    name->Text = QString::fromUtf8(c.name);
    city->Text = QString::fromUtf8(c.city);
    date->Text = QString::fromUtf8(c.date);
    model->SetSearchColumn(true);
    model->GetFilter(TModelFilterKind::fkColumnSearch)->SetDirty(true);
    const QString shown = Shown();
    EXPECT_EQ(
        shown, Passing([&](IGridRow* line) {
          for (TTextEdit* edit : {name, city, date}) {
            TDataDstAbs* value = line->FindValueByName(edit == name   ? QStringLiteral("nazwa")
                                                       : edit == city ? QStringLiteral("miasto")
                                                                      : QStringLiteral("data"));
            if (edit->IsActive() && !edit->Matches(value ? value : TDataDstAbs::GetEmptyValue()))
              return false;
          }
          return true;
        }));
  }
}

TEST_F(ShownTextSearchTest, TheSearchFindsShownTextsKeptAsTextOrMade) {
  CheckSearches(false);
  for (int i = 0; i < table.GetRowCount(); ++i) table.GetRow(i)->GetValueCount();
  CheckSearches(true);
}

namespace {

// Texts and dates kept in forms a value reads otherwise than as written: escapes, a literal in
// a text field, keys in capitals or twice (the last counts), absent and null members, dates
// that are no day, with a midnight time, in another layout, at the calendar's ends, a leap
// day, and the bounds of a period to the second.
const char* const kTokenAnswer =
    R"({)"
    R"("1":{"id":1,"symbol":"FV/123/04","data":"2018-04-01","zmiana":"2018-04-01 00:00:01"},)"
    R"("2":{"id":2,"symbol":"fv/123/04","data":"2018-06-30","zmiana":"2018-06-30 23:59:59"},)"
    R"("3":{"id":3,"symbol":"FV\/123\/04","data":"2018-07-01","zmiana":"2018-07-01 00:00:00"},)"
    R"("4":{"id":4,"symbol":"FV/123/04 ","data":"2018-03-31","zmiana":"2018-03-31 23:59:59"},)"
    R"("5":{"id":5,"symbol":"","data":"","zmiana":""},)"
    R"("6":{"id":6,"symbol":null,"data":null,"zmiana":null},)"
    R"("7":{"id":7,"symbol":7,"data":"2018-02-30","zmiana":"2018-04-15T10:00:00"},)"
    R"("8":{"id":8,"symbol":"Fv/123/04","data":"2018-4-1","zmiana":"2018-04-15 24:00:00"},)"
    R"("9":{"id":9,"SYMBOL":"FV/123/04","DATA":"2018-05-05","Zmiana":"2018-05-05 12:00:00"},)"
    R"("10":{"id":10,"symbol":"X","data":"2017-01-01","symbol":"FV/123/04","data":"2018-05-01",)"
    R"("zmiana":"2018-05-01 00:00:00"},)"
    R"("11":{"id":11,"symbol":"Łódź","data":"0","zmiana":"0"},)"
    R"("12":{"id":12,"symbol":"fv/123/04\t","data":"2018\u002d05\u002d01","zmiana":" 2018-05-01"},)"
    R"("13":{"id":13,"zmiana":"2018-05-01 08:00:00"},)"
    R"("14":{"id":14,"symbol":"FV/123/04","data":"9999-12-31","zmiana":"0001-01-01 00:00:01"},)"
    R"("15":{"id":15,"symbol":"fv/123/05","data":"2018-13-01","zmiana":"2018-06-31 10:00:00"},)"
    R"("16":{"id":16,"symbol":"FV/123/04","data":"2020-02-29","zmiana":"2020-02-29 10:00:00"},)"
    R"("17":{"id":17,"symbol":"FV/123/0","data":"2019-02-29","zmiana":"2018-06-30 23:60:00"}})";

class KeptTokenFilterTest : public FilterResultsTest {
public:
  using FilterResultsTest::Definition;
  using FilterResultsTest::Equal;

  std::unique_ptr<ICondition> Period(const char* field, const char* from, const char* to,
                                     quint8 code, bool includeEmpty = false) {
    auto condition = TFieldDateTimeCondition::CreateForDefinition(
        Definition(field), JsonTextToDate(QString::fromLatin1(from)),
        JsonTextToDate(QString::fromLatin1(to)));
    condition->SetComparison(code);
    condition->IncludeEmpty = includeEmpty;
    return condition;
  }

protected:
  void SetUp() override {
    Open(5200, {{"id", "2"}, {"symbol", "1"}, {"data", "10"}, {"zmiana", "11"}}, kTokenAnswer, 17);
    // The same rows, every value made, for the rows one at a time.
    apart = std::make_unique<TTableDst>();
    apart->SetSysOption(db->GetSysOption(5200));
    ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(kTokenAnswer), apart.get()));
  }
  void TearDown() override {
    model.reset();
    FilterResultsTest::TearDown();
  }

  // The ids of the rows apart that the condition passes, each on its own line outside a pass.
  QString Passing(ICondition* condition) {
    QStringList ids;
    for (int i = 0; i < apart->GetRowCount(); ++i) {
      TGridRow line;
      line.SetRow(apart->GetRow(i));
      if (condition->Matches(&line)) ids << QString::number(apart->GetRow(i)->GetRowId());
      line.SetRow(nullptr);
    }
    return ids.join(u',');
  }

  std::unique_ptr<TTableDst> apart;
};

}  // namespace

TEST_F(KeptTokenFilterTest, ConditionsKeepTheRowsTheirValuesPassWhateverTheTokensForm) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<ICondition>(KeptTokenFilterTest&)> make;
    const char* shown;
  } cases[] = {
      {"= ASCII", [](auto& t) { return t.Equal("symbol", QStringLiteral("FV/123/04")); },
       "1,2,3,8,9,10,14,16"},
      {"= ASCII, small letters",
       [](auto& t) { return t.Equal("symbol", QStringLiteral("fv/123/04")); },
       "1,2,3,8,9,10,14,16"},
      {"<> ASCII", [](auto& t) { return t.Equal("symbol", QStringLiteral("FV/123/04"), 4); },
       "4,5,6,7,11,12,13,15,17"},
      {"= ASCII or empty",
       [](auto& t) { return t.Equal("symbol", QStringLiteral("FV/123/04"), 0, true); },
       "1,2,3,5,8,9,10,13,14,16"},
      {"= a literal's text", [](auto& t) { return t.Equal("symbol", QStringLiteral("7")); }, "7"},
      {"= Polish letters", [](auto& t) { return t.Equal("symbol", QStringLiteral("ŁÓDŹ")); }, "11"},
      {"date in Q2 2018", [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 1); },
       "1,2,9,10,12"},
      {"date before Q2 2018",
       [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 2); },
       "4,5,6,7,8,11,13,15,17"},
      {"date from the end of Q2 2018",
       [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 3); }, "3,14,16"},
      {"date outside Q2 2018",
       [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 4); },
       "3,4,5,6,7,8,11,13,14,15,16,17"},
      {"date outside Q2 2018 or empty",
       [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 4, true); },
       "3,4,5,6,7,8,11,13,14,15,16,17"},
      {"date on a leap day",
       [](auto& t) { return t.Period("data", "2020-02-29", "2020-03-01", 0); }, "16"},
      {"date on the calendar's last day",
       [](auto& t) { return t.Period("data", "9999-12-31", "9999-12-31 12:00:00", 1); }, "14"},
      {"time in Q2 2018", [](auto& t) { return t.Period("zmiana", "2018-04-01", "2018-07-01", 1); },
       "1,2,7,9,10,13"},
      {"time before a second",
       [](auto& t) { return t.Period("zmiana", "2018-04-01 00:00:01", "2018-07-01", 2); },
       "4,5,6,8,11,12,14,15,17"},
      {"time from a second on",
       [](auto& t) { return t.Period("zmiana", "2018-04-01", "2018-06-30 23:59:59", 3); },
       "2,3,16"},
      {"time outside, or empty",
       [](auto& t) { return t.Period("zmiana", "2018-04-01", "2018-05-01", 4, true); },
       "2,3,4,5,6,8,9,10,11,12,13,14,15,16,17"},
      {"period of two fields",
       [](auto& t) {
         auto condition = TFieldDateTimeCondition::CreatePeriodForDefinition(
             t.Definition("data"), t.Definition("zmiana"),
             JsonTextToDate(QStringLiteral("2018-04-01")),
             JsonTextToDate(QStringLiteral("2018-07-01")));
         condition->SetComparison(5);
         return std::unique_ptr<ICondition>(std::move(condition));
       },
       "1,2,3,5,6,7,8,9,10,11,12,13,15,17"},
  };
  for (bool made : {false, true}) {
    if (made) MakeValues();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (made ? " (values made)" : " (rows kept as text)"));
      std::unique_ptr<ICondition> condition = c.make(*this);
      model->SetCondition(condition.get(), false, true);
      const QString shown = Shown();
      EXPECT_EQ(shown, Passing(condition.get()));
      EXPECT_EQ(shown, QString::fromUtf8(c.shown));
      model->SetCondition(nullptr, false, true);
    }
    if (made) break;
    // The conditions read no value of a kept row but the first line's (the current line's
    // values are made).
    int kept = 0;
    for (int i = 0; i < table.GetRowCount(); ++i) kept += table.GetRow(i)->HasDeferredMembers();
    EXPECT_GE(kept, table.GetRowCount() - 2);
  }
}

namespace {

// Rows whose members the filters step over in every shape the parse keeps: a text holding
// escaped quotes and backslashes, brackets and what reads as a member, arrays and objects
// (holding the keys looked for) before, after and in place of a member, a key twice whose last
// value is an object, and keys in capitals.
const char* const kShapesAnswer =
    R"({)"
    R"("1":{"id":1,"uwagi":"a\\\"b}\",\"symbol\":\"FV/123/04","symbol":"X","data":"2017-05-01"},)"
    R"("2":{"id":2,"symbol":["FV/123/04"],"data":["2018-05-01"]},)"
    R"("3":{"id":3,"x":{"symbol":"X","data":"2017-05-01"},"symbol":"FV/123/04","data":"2018-05-02"},)"
    R"("4":{"id":4,"symbol":"FV/123/04","x":[1,{"symbol":"Y"},"]"],"data":"2018-05-01"},)"
    R"("5":{"id":5,"symbol":"FV/123/04","data":"2018-05-01","symbol":{"a":1},"data":{"b":[]}},)"
    R"("6":{"id":6,"Symbol":"X","SYMBOL":"fv/123/04","uwagi":"\\","Data":"2018-06-30"}})";

class KeptShapesFilterTest : public KeptTokenFilterTest {
protected:
  void SetUp() override {
    Open(5400, {{"id", "2"}, {"symbol", "1"}, {"data", "10"}, {"uwagi", "1"}}, kShapesAnswer, 6);
    apart = std::make_unique<TTableDst>();
    apart->SetSysOption(db->GetSysOption(5400));
    ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(kShapesAnswer), apart.get()));
  }
};

}  // namespace

TEST_F(KeptShapesFilterTest, ConditionsAndTheSearchFindTheRowsOwnMembersWhateverTheirShapes) {
  int kept = 0;
  for (int i = 0; i < table.GetRowCount(); ++i) kept += table.GetRow(i)->HasDeferredMembers();
  EXPECT_EQ(kept, 6);
  const struct {
    const char* name;
    std::function<std::unique_ptr<ICondition>(KeptTokenFilterTest&)> make;
    const char* shown;
  } cases[] = {
      {"= ASCII", [](auto& t) { return t.Equal("symbol", QStringLiteral("FV/123/04")); },
       "3,4,5,6"},
      {"date in Q2 2018", [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 1); },
       "3,4,5,6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ICondition> condition = c.make(*this);
    model->SetCondition(condition.get(), false, true);
    const QString shown = Shown();
    EXPECT_EQ(shown, Passing(condition.get()));
    EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    model->SetCondition(nullptr, false, true);
  }
  for (bool made : {false, true}) {
    SCOPED_TRACE(made ? "search, values made" : "search, rows kept as text");
    if (made) MakeValues();
    model->SetSearchText(QStringLiteral("fv/123/04"));
    EXPECT_EQ(Shown(), QStringLiteral("1,3,4,5,6"));
    model->SetSearchText(QString());
  }
}

namespace {

// The filter row's dictionary as it tests a value: its text ("0" for an empty value) among the
// chosen ids; a pass asks for the ids once.
class TIdsEdit : public TColumnFilterEditAbs {
public:
  TKind Kind() override { return fkDictionary; }
  void Init(TPObject*, TDataDefinition*, bool, const QString&, const QString&,
            const QString&) override {}
  bool IsActive() override { return !Ids.isEmpty(); }
  bool Matches(TDataDstAbs* value) override {
    return Ids.isEmpty() ||
           Ids.contains(value->IsEmpty() ? QStringLiteral("0") : value->GetString());
  }
  bool GetPassingNumberTexts(QStringList& texts) override {
    if (Ids.isEmpty()) return false;
    texts = Ids;
    return true;
  }
  QString GetText() override { return Ids.join(u','); }
  void Clear() override { Ids.clear(); }
  void Apply() override {}
  void Display() override {}
  void SetVisible(bool) override {}
  void AttachToGrid(TPObject*) override {}
  QStringList Ids;
};

class TIdsParts : public IModelParts {
public:
  std::unique_ptr<TColumnFilterEditAbs> CreateColumnFilterEdit(IGridColumn* column) override {
    if (column->Name == QLatin1String("symbol")) return PMake<TTextEdit>();
    return PMake<TIdsEdit>();
  }
};

// Whole numbers in every form a value reads: leading zeros, signs, strings,
// decimals, escapes, spaces, empty, null and absent members, a key twice (the last counts), one
// in capitals, numbers beyond the range, zero and its negative.
const char* const kIdsAnswer =
    R"({)"
    R"("1":{"id":1,"numer":5,"ref":4294967373,"symbol":"FV/1"},)"
    R"("2":{"id":2,"numer":"5","ref":"4294967373","symbol":"fv/2"},)"
    R"("3":{"id":3,"numer":005,"ref":"04294967373","symbol":"FV/3"},)"
    R"("4":{"id":4,"numer":-5,"ref":-4294967373,"symbol":"FV/4"},)"
    R"("5":{"id":5,"numer":5.0,"ref":"4294967373.0","symbol":"FV/5"},)"
    R"("6":{"id":6,"numer":"+5","ref":" 4294967373","symbol":"FV/6"},)"
    R"("7":{"id":7,"numer":"","ref":"","symbol":"FV/7"},)"
    R"("8":{"id":8,"numer":null,"ref":null,"symbol":"FV/8"},)"
    R"("9":{"id":9,"symbol":"FV/9"},)"
    R"("10":{"id":10,"numer":7,"numer":5,"ref":1,"ref":4294967373,"symbol":"FV/10"},)"
    R"("11":{"id":11,"NUMER":5,"Ref":4294967373,"symbol":"FV/11"},)"
    R"("12":{"id":12,"numer":0,"ref":0,"symbol":"FV/12"},)"
    R"("13":{"id":13,"numer":-0,"ref":"-0","symbol":"FV/13"},)"
    R"("14":{"id":14,"numer":"\u0035","ref":"42949673\u00373","symbol":"FV/14"},)"
    R"("15":{"id":15,"numer":99999999999999999999,"ref":9223372036854775807,"symbol":"FV/15"},)"
    R"("16":{"id":16,"numer":123456789012345678,"ref":1234567890123456789,"symbol":"FV/16"}})";

class KeptIdsFilterTest : public FilterResultsTest {
protected:
  void SetUp() override {
    Open(5300, {{"id", "2"}, {"numer", "8"}, {"ref", "8"}, {"symbol", "1"}}, kIdsAnswer, 16);
    // The fixture's own parts make the editors.
    standIns.Install<IModelParts>(&idsParts);
    apart = std::make_unique<TTableDst>();
    apart->SetSysOption(db->GetSysOption(5300));
    ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(kIdsAnswer), apart.get()));
  }
  void TearDown() override {
    model.reset();
    FilterResultsTest::TearDown();
  }

  TColumnFilterEditAbs* Editor(const char* field) {
    model->GetGrid();
    return model->FilterRow().GetColumnFilterEdit(QString::fromLatin1(field));
  }

  TIdsParts idsParts;
  std::unique_ptr<TTableDst> apart;
};

}  // namespace

TEST_F(KeptIdsFilterTest, TheFilterRowsIdsKeepTheRowsTheirValuesPassWhateverTheTokensForm) {
  auto* number = dynamic_cast<TIdsEdit*>(Editor("numer"));
  auto* reference = dynamic_cast<TIdsEdit*>(Editor("ref"));
  auto* symbol = dynamic_cast<TTextEdit*>(Editor("symbol"));
  ASSERT_NE(number, nullptr);
  ASSERT_NE(reference, nullptr);
  ASSERT_NE(symbol, nullptr);
  const struct {
    QStringList numbers, references;
    const char* symbol;
    const char* shown;
  } cases[] = {
      {{"5"}, {}, "", "1,2,3,5,6,10,11,14"},
      {{"-5", "0"}, {}, "", "4,7,8,9,12,13,15"},
      {{"0"}, {}, "", "7,8,9,12,13,15"},
      {{"5", "005", "+5"}, {}, "", "1,2,3,5,6,10,11,14"},
      {{}, {"4294967373"}, "", "1,2,3,5,6,10,11,14"},
      {{}, {"-4294967373", "0", "9223372036854775807"}, "", "4,7,8,9,12,13,15"},
      {{"123456789012345678"}, {"1234567890123456789"}, "", "16"},
      {{"5"}, {"4294967373"}, "", "1,2,3,5,6,10,11,14"},
      {{"5"}, {}, "fv/1", "1,10,11,14"},
      {{"7"}, {"1"}, "", ""},
  };
  for (bool made : {false, true}) {
    if (made) MakeValues();
    for (const auto& c : cases) {
      SCOPED_TRACE(c.numbers.join(u',').toStdString() + "|" +
                   c.references.join(u',').toStdString() + "|" + c.symbol +
                   (made ? " (values made)" : " (rows kept as text)"));
      number->Ids = c.numbers;
      reference->Ids = c.references;
      symbol->Text = QString::fromUtf8(c.symbol);
      model->SetSearchColumn(true);
      model->GetFilter(TModelFilterKind::fkColumnSearch)->SetDirty(true);
      const QString shown = Shown();
      QStringList passing;
      for (int i = 0; i < apart->GetRowCount(); ++i) {
        TTableRowDstAbs* row = apart->GetRow(i);
        bool passes = true;
        for (auto [edit, name] : {std::pair<TColumnFilterEditAbs*, const char*>{number, "numer"},
                                  {reference, "ref"},
                                  {symbol, "symbol"}}) {
          TDataDstAbs* value = row->FindValue(QString::fromLatin1(name));
          passes = passes && (!edit->IsActive() ||
                              edit->Matches(value ? value : TDataDstAbs::GetEmptyValue()));
        }
        if (passes) passing << QString::number(row->GetRowId());
      }
      EXPECT_EQ(shown, passing.join(u','));
      EXPECT_EQ(shown, QString::fromUtf8(c.shown));
    }
    if (made) break;
    // Rows whose numbers are written as their values hold them stay kept as text.
    for (int id : {2, 10, 11, 12}) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(table.GetRow(id - 1)->HasDeferredMembers());
    }
  }
  number->Ids.clear();
  reference->Ids.clear();
  symbol->Text.clear();
  model->SetSearchColumn(false);
}

TEST_F(FoldedSearchTest, TheSearchFindsWhatTheRowsShowWhateverTheirBytes) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"kraków", "1,2,5"}, {"KRAK", "1,2,5"}, {"\xE2\x84\xAA", "1,2,5"},
      {"ſp", "1"},         {"spó", "1"},      {"łódź", "2,5"},
      {"ŁÓDŹ K", "2"},     {"nazwa", "3"},    {"uwagi", ""},
      {"a\"b", "4"},       {"\",\"", ""},     {"12abc", ""},
      {"12", "1,3,5"},     {"-12", "3,5"},    {"tak", "1,5"},
      {"2018-04", "1,6"},  {"0,05", "5"},     {"ó", "1,2,5"},
      {"óW", "1,2,5"},     {"id", ""},        {"ków k", ""},
      {"raków", "1,2,5"},  {"k", "1,2,5"},    {"null", "3"},
  };
  for (bool made : {false, true}) {
    if (made) MakeValues();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (made ? " (values made)" : " (rows kept as text)"));
      model->SetSearchText(QString::fromUtf8(c.text));
      EXPECT_EQ(Shown(), QString::fromUtf8(c.shown));
    }
  }
}

namespace {

// Rows of one shape, row after row, and among them rows whose keys come again further on: in
// capitals, in the same letters, under a sign that lower-cases to a plain letter (the Kelvin
// sign), as an object; beside keys of the same size and end letters, an empty key and a text
// holding what reads as a member.
const char* const kRepeatedKeysAnswer =
    R"({)"
    R"("1":{"id":1,"symbol":"FV/1","kod":"A","data":"2018-05-01","numer":5},)"
    R"("2":{"id":2,"symbol":"FV/2","kod":"B","data":"2018-05-02","numer":6},)"
    R"("3":{"id":3,"symbol":"FV/1","kod":"A","data":"2018-05-01","numer":5,"SYMBOL":"X",)"
    R"("Data":"2017-01-01","KOD":"B"},)"
    R"("4":{"id":4,"symbol":"X","kod":"B","data":"2017-01-01","numer":5,"Symbol":"fv/1",)"
    R"("DATA":"2018-05-03","kod":"A"},)"
    "\"5\":{\"id\":5,\"symbol\":\"FV/1\",\"kod\":\"A\",\"data\":\"2018-05-01\",\"numer\":5,"
    "\"\xE2\x84\xAAOD\":\"B\"},"
    R"("6":{"id":6,"symbo":"X","symbol":"FV/1","symboll":"Y","kod":"A","data":"2018-05-01"},)"
    R"("7":{"id":7,"symbol":"FV/1","kod":"A","data":"2018-05-01","symbol":"FV/1","kod":"A"},)"
    R"("8":{"id":8,"kod":null,"data":null},)"
    R"("9":{"id":9,"":"x","symbol":"fv/1","kod":"a","data":"2018-06-30"},)"
    R"("10":{"id":10,"symbol":"FV/1","sxxxxl":"Z","kod":"A","data":"2018-05-01"},)"
    R"("11":{"id":11,"symbol":"FV/1","uwagi":"\",\"symbol\":\"X","kod":"A","data":"2018-05-01"},)"
    R"("12":{"id":12,"symbol":"FV/1","kod":"A","data":"2018-05-01","symbol":{"a":1}},)"
    R"("13":{"id":13,"symbol":"FV/1","kod":"Ź","data":"2018-05-01","numer":5},)"
    R"("14":{"id":14,"symbol":"FV/1","kod":"A","data":"2018-05-01","numer":5}})";

class RepeatedKeysFilterTest : public KeptTokenFilterTest {
protected:
  void SetUp() override {
    Open(5500, {{"id", "2"}, {"symbol", "1"}, {"kod", "1"}, {"data", "10"}, {"numer", "8"}},
         kRepeatedKeysAnswer, 14);
    apart = std::make_unique<TTableDst>();
    apart->SetSysOption(db->GetSysOption(5500));
    ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(kRepeatedKeysAnswer), apart.get()));
  }
};

}  // namespace

TEST_F(RepeatedKeysFilterTest, ConditionsAndTheSearchReadTheLastOfAKeyMetAgain) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<ICondition>(KeptTokenFilterTest&)> make;
    const char* shown;
  } cases[] = {
      {"= symbol", [](auto& t) { return t.Equal("symbol", QStringLiteral("fv/1")); },
       "1,4,5,6,7,9,10,11,12,13,14"},
      {"= kod", [](auto& t) { return t.Equal("kod", QStringLiteral("A")); },
       "1,4,6,7,9,10,11,12,14"},
      {"<> kod", [](auto& t) { return t.Equal("kod", QStringLiteral("A"), 4); }, "2,3,5,8,13"},
      {"= Polish kod", [](auto& t) { return t.Equal("kod", QStringLiteral("ź")); }, "13"},
      {"date in Q2 2018", [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 1); },
       "1,2,4,5,6,7,9,10,11,12,13,14"},
  };
  for (bool made : {false, true}) {
    if (made) MakeValues();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (made ? " (values made)" : " (rows kept as text)"));
      std::unique_ptr<ICondition> condition = c.make(*this);
      model->SetCondition(condition.get(), false, true);
      const QString shown = Shown();
      EXPECT_EQ(shown, Passing(condition.get()));
      EXPECT_EQ(shown, QString::fromUtf8(c.shown));
      model->SetCondition(nullptr, false, true);
    }
    SCOPED_TRACE(made ? "search, values made" : "search, rows kept as text");
    model->SetSearchText(QStringLiteral("fv/1"));
    EXPECT_EQ(Shown(), QStringLiteral("1,4,5,6,7,9,10,11,12,13,14"));
    model->SetSearchText(QString());
  }
}

TEST_F(RepeatedKeysFilterTest, TheParseTellsRowsWhoseKeysAreThereOnce) {
  // Row by row from the first: 1 for a row whose kept keys are each there once, lower-cased.
  const QString once = QStringLiteral("11000101111011");
  QString told;
  for (int i = 0; i < table.GetRowCount(); ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_TRUE(table.GetRow(i)->HasDeferredMembers());
    told += TJsonParser::KeptKeysOnce(table.GetRow(i)) ? u'1' : u'0';
  }
  EXPECT_EQ(told, once);
  // Nothing is told of a row read since.
  table.GetRow(0)->GetValueCount();
  EXPECT_FALSE(TJsonParser::KeptKeysOnce(table.GetRow(0)));
}

namespace {

// Rows of one key layout, row after row, whose members before "data" take every shape the parse
// keeps (texts with escaped quotes and backslashes, arrays and objects, a literal holding a
// quote), a row of other keys among them, and days at and around whole-day bounds: the bounds'
// own days, a second before and after, invalid days, days before 1900 and the calendar's last;
// then members before "data" that hold what looks like its key, a blank before it, and days
// whose bytes are next to the digits, out of range or escaped.
const char* const kDaysAnswer =
    R"({)"
    R"("1":{"id":1,"symbol":"A","uwagi":"x","data":"2018-04-01"},)"
    R"("2":{"id":2,"symbol":"A","uwagi":"x","data":"2018-03-31"},)"
    R"("3":{"id":3,"symbol":"A","uwagi":"x","data":"2018-06-30"},)"
    R"("4":{"id":4,"symbol":"A","uwagi":"x","data":"2018-07-01"},)"
    R"("5":{"id":5,"symbol":"A","uwagi":"x","data":"2018-04-31"},)"
    R"("6":{"id":6,"symbol":"A","uwagi":"x","data":"2016-02-29"},)"
    R"("7":{"id":7,"symbol":"A","uwagi":"x","data":"2018-02-29"},)"
    R"("8":{"id":8,"symbol":"A","uwagi":"x","data":"1900-01-01"},)"
    R"("9":{"id":9,"symbol":"A","uwagi":"x","data":"1899-12-31"},)"
    R"("10":{"id":10,"symbol":"A","uwagi":"x","data":"2018-06-30 23:59:59"},)"
    R"("11":{"id":11,"symbol":"A","uwagi":"x","data":"2018-07-01 00:00:01"},)"
    R"("12":{"id":12,"symbol":"A","uwagi":"x","data":"2018-04-01 00:00:00"},)"
    R"("13":{"id":13,"symbol":"A","uwagi":"x","data":"9999-12-31"},)"
    R"("14":{"id":14,"symbol":"a\"b\\","uwagi":"\\\",\"data\":\"2017-01-01","data":"2018-05-05"},)"
    R"("15":{"id":15,"symbol":["2017-01-01"],"uwagi":{"data":"2017-01-01"},"data":"2018-05-06"},)"
    R"("16":{"id":16,"symbol":"A","uwagi":x"y,"data":"2018-05-07"},)"
    R"("17":{"id":17,"data":"2017-05-08","symbol":"A","uwagi":"x"},)"
    R"("18":{"id":18,"symbol":"A","uwagi":"x","data":null},)"
    R"("19":{"id":19,"symbol":"A","uwagi":"x","data":""},)"
    R"("20":{"id":20,"symbol":"A","uwagi":"x","data":"2018-4-01"},)"
    R"("21":{"id":21,"symbol":"A","uwagi":"x","data":"2018-05-09"},)"
    R"("22":{"id":22,"symbol":"A","uwagi":"x", "data":"2018-05-10"},)"
    R"("23":{"id":23,"symbol":"{","uwagi":"x","data":"2018-05-11"},)"
    R"("24":{"id":24,"symbol":"A","uwagi":",\"data\":\"2018-05-12\"","data":"2017-05-12"},)"
    R"("25":{"id":25,"symbol":"A","uwagi":"x\\","data":"2018-05-13"},)"
    R"("26":{"id":26,"symbol":"A","uwagi":"x","data":"2018-0:-01"},)"
    R"("27":{"id":27,"symbol":"A","uwagi":"x","data":"2018-1/-01"},)"
    R"("28":{"id":28,"symbol":"A","uwagi":"x","data":"2018-06-31"},)"
    R"("29":{"id":29,"symbol":"A","uwagi":"x","data":"2018-12-32"},)"
    R"("30":{"id":30,"symbol":"A","uwagi":"x","data":"2018-00-10"},)"
    R"("31":{"id":31,"symbol":"A","uwagi":"x","data":"2018-05-00"},)"
    R"("32":{"id":32,"symbol":"A","uwagi":"x","data":"19:0-05-01"},)"
    R"("33":{"id":33,"symbol":"A","uwagi":"x","data":"2018-05-0\u0031"},)"
    R"("34":{"id":34,"symbol":"A","uwagi":"x","data":"2000-02-29"},)"
    R"("35":{"id":35,"symbol":"A","uwagi":"x","data":"2100-02-29"},)"
    R"("36":{"id":36,"symbol":"A","uwagi":{"x":1,"data":"2017-05-14"},"data":"2018-05-14"}})";

class KeptDaysFilterTest : public KeptTokenFilterTest {
protected:
  void SetUp() override {
    Open(5600, {{"id", "2"}, {"symbol", "1"}, {"uwagi", "1"}, {"data", "10"}}, kDaysAnswer, 36);
    apart = std::make_unique<TTableDst>();
    apart->SetSysOption(db->GetSysOption(5600));
    ASSERT_TRUE(TJsonParser::ParseUtf8(QByteArray(kDaysAnswer), apart.get()));
  }

  // The ids the second quarter of 2018 shows, the filter taken off again.
  QStringList ShownInTheQuarter() {
    std::unique_ptr<ICondition> quarter = Period("data", "2018-04-01", "2018-07-01", 1);
    model->SetCondition(quarter.get(), false, true);
    const QStringList shown = Shown().split(u',');
    model->SetCondition(nullptr, false, true);
    return shown;
  }

  // The line showing the row of the id.
  IGridRow* LineOf(qint64 id) {
    TGridDataAbs* all = model->GetGrid();
    for (int i = 0; i < all->GetRowCount(); ++i)
      if (all->GetRow(i)->GetRow()->GetRowId() == id) return all->GetRow(i);
    return nullptr;
  }

  struct TChange {
    const char* name;
    std::function<void()> change;
  };
  // Each change comes after the same periods were filtered twice over unchanged lines (the
  // second time told by the days the first found) and before they are filtered again: each
  // time the lines shown are the rows `passing` tells for the condition.
  void FilterAroundChanges(const std::vector<TChange>& changes,
                           const std::function<QString(ICondition*)>& passing) {
    TGridDataAbs* all = model->GetGrid();
    const struct {
      const char* from;
      const char* to;
      quint8 code;
    } periods[] = {{"2018-04-01", "2018-07-01", 1}, {"2018-04-01", "2018-07-01", 4}};
    auto check = [&](const std::string& when) {
      for (const auto& p : periods) {
        SCOPED_TRACE(std::string(p.from) + " " + p.to + " code " + std::to_string(p.code) + when);
        std::unique_ptr<ICondition> condition = Period("data", p.from, p.to, p.code);
        model->SetCondition(condition.get(), false, true);
        const QString shown = Shown();
        model->SetCondition(nullptr, false, true);
        ASSERT_EQ(model->GetGrid(), all);
        EXPECT_EQ(shown, passing(condition.get()));
      }
    };
    for (const auto& change : changes) {
      check(std::string(" before ") + change.name);
      check(std::string(" again before ") + change.name);
      change.change();
      check(std::string(" after ") + change.name);
    }
  }
};

}  // namespace

TEST_F(KeptDaysFilterTest, PeriodsOfWholeDaysKeepTheRowsTheirValuesPass) {
  // Each period against the rows' made values, one line at a time outside a pass.
  const struct {
    const char* from;
    const char* to;
    quint8 code;
    bool includeEmpty;
  } cases[] = {
      {"2018-04-01", "2018-07-01", 1, false}, {"2018-04-01", "2018-07-01", 0, true},
      {"2018-04-01", "2018-07-01", 2, false}, {"2018-04-01", "2018-07-01", 3, false},
      {"2018-04-01", "2018-07-01", 4, false}, {"2018-04-01", "2018-07-01", 4, true},
      {"1900-01-01", "1900-01-02", 1, false}, {"1899-12-31", "1900-01-01", 1, false},
      {"1899-12-30", "2018-04-01", 2, false}, {"9999-12-31", "9999-12-31", 1, false},
      {"2018-06-30", "9999-12-31", 3, false}, {"2018-04-01 00:00:01", "2018-07-01", 1, false},
      {"2016-02-29", "2016-03-01", 1, false}, {"2000-02-29", "2000-03-01", 1, false},
      {"1900-02-28", "1900-03-01", 4, false}, {"2100-02-28", "2100-03-01", 2, false},
  };
  for (bool made : {false, true}) {
    if (made) MakeValues();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.from) + " " + c.to + " code " + std::to_string(c.code) +
                   (c.includeEmpty ? " or empty" : "") +
                   (made ? " (values made)" : " (rows kept as text)"));
      std::unique_ptr<ICondition> condition = Period("data", c.from, c.to, c.code, c.includeEmpty);
      model->SetCondition(condition.get(), false, true);
      EXPECT_EQ(Shown(), Passing(condition.get()));
      model->SetCondition(nullptr, false, true);
    }
    if (made) break;
    // The periods read no value of a kept row but the current line's.
    int kept = 0;
    for (int i = 0; i < table.GetRowCount(); ++i) kept += table.GetRow(i)->HasDeferredMembers();
    EXPECT_GE(kept, table.GetRowCount() - 2);
  }
}

TEST_F(KeptDaysFilterTest, PeriodsKeepTheRowsTheirValuesPassWhenLinesAndRowsChangeBetweenThem) {
  // The grid data every condition filters: the lines of the model's rows.
  TGridDataAbs* all = model->GetGrid();
  ASSERT_EQ(all->GetRowCount(), 36);
  TTableRowDstAbs* added = nullptr;
  auto setDay = [this](qint64 id, const char* day) {
    for (TTableDst* rows : {&table, apart.get()})
      rows->FindRowById(id)
          ->GetValueByName(QStringLiteral("data"))
          ->SetDateTime(JsonTextToDate(QString::fromLatin1(day)));
  };
  // Each change comes between a period filtered and the next, so that the next meets lines
  // and rows other than the first one saw.
  const struct {
    const char* name;
    std::function<void()> change;
  } changes[] = {
      {"nothing", [] {}},
      {"a kept row's day moved out of the period", [&] { setDay(21, "2017-01-01"); }},
      {"a kept row's day moved into it", [&] { setDay(17, "2018-05-08"); }},
      {"lines moved",
       [&] {
         all->GetRows().Move(all->GetRowCount() - 1, 0);
         all->GetRows().Move(5, 20);
       }},
      {"a line removed", [&] { all->RemoveRow(table.FindRowById(3)); }},
      {"a row added, kept as text",
       [&] {
         const QByteArray row(R"({"37":{"id":37,"symbol":"A","uwagi":"x","data":"2018-06-01"}})");
         ASSERT_TRUE(TJsonParser::ParseUtf8(row, &table));
         ASSERT_TRUE(TJsonParser::ParseUtf8(row, apart.get()));
         added = table.FindRowById(37);
         ASSERT_TRUE(added && added->HasDeferredMembers());
         all->AddRow(added);
       }},
      // New lines may take the old ones' places in memory, over other rows.
      {"the lines made again in the other order",
       [&] {
         all->ClearRows();
         for (int i = table.GetRowCount() - 1; i >= 0; --i)
           if (table.GetRow(i)->GetRowId() != 3) all->AddRow(table.GetRow(i));
       }},
  };
  // Plain, within a compound and after another condition, on the same lines.
  const struct {
    const char* name;
    std::function<std::unique_ptr<ICondition>(KeptDaysFilterTest&)> make;
  } conditions[] = {
      {"in Q2 2018", [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 1); }},
      {"outside Q2 2018", [](auto& t) { return t.Period("data", "2018-04-01", "2018-07-01", 4); }},
      {"in Q2 2018 and symbol A",
       [](auto& t) {
         return Of<TAndCondition>(t.Period("data", "2018-04-01", "2018-07-01", 1),
                                  t.Equal("symbol", QStringLiteral("A")));
       }},
      {"symbol B or before May 2018",
       [](auto& t) {
         return Of<TOrCondition>(t.Equal("symbol", QStringLiteral("B")),
                                 t.Period("data", "1900-01-01", "2018-05-01", 1));
       }},
  };
  for (const auto& change : changes) {
    change.change();
    for (const auto& c : conditions) {
      SCOPED_TRACE(std::string(c.name) + " after " + change.name);
      std::unique_ptr<ICondition> condition = c.make(*this);
      // The lines that pass, in their order, told by the same rows' made values.
      const QStringList passing = Passing(condition.get()).split(u',');
      QStringList expected;
      for (int i = 0; i < all->GetRowCount(); ++i) {
        const QString id = QString::number(all->GetRow(i)->GetRow()->GetRowId());
        if (passing.contains(id)) expected << id;
      }
      model->SetCondition(condition.get(), false, true);
      EXPECT_EQ(Shown(), expected.join(u','));
      model->SetCondition(nullptr, false, true);
      ASSERT_EQ(model->GetGrid(), all);
    }
  }
  // What the changes did, told apart from the made values.
  const QStringList shown = ShownInTheQuarter();
  EXPECT_FALSE(shown.contains(QStringLiteral("21")));
  EXPECT_TRUE(shown.contains(QStringLiteral("17")));
  EXPECT_FALSE(shown.contains(QStringLiteral("3")));
  EXPECT_TRUE(shown.contains(QStringLiteral("37")));
  EXPECT_EQ(shown.front(), QStringLiteral("37"));
  // The rows are still kept as text but the two changed and the current lines' (before and
  // after the lines were made again).
  int kept = 0;
  for (int i = 0; i < table.GetRowCount(); ++i) kept += table.GetRow(i)->HasDeferredMembers();
  EXPECT_GE(kept, table.GetRowCount() - 4);
}

TEST_F(KeptDaysFilterTest, APeriodFilteredAgainSeesDaysChangedThroughTheLinesInBetween) {
  ASSERT_EQ(model->GetGrid()->GetRowCount(), 36);
  auto moveDay = [this](qint64 id, const char* day) {
    const double date = JsonTextToDate(QString::fromLatin1(day));
    IGridRow* line = LineOf(id);
    ASSERT_NE(line, nullptr);
    TDataDstAbs* value = line->FindValueByName(QStringLiteral("data"));
    ASSERT_NE(value, nullptr);
    value->SetDateTime(date);
    apart->FindRowById(id)->GetValueByName(QStringLiteral("data"))->SetDateTime(date);
  };
  FilterAroundChanges(
      {
          {"a kept row's day moved out of the period through its line",
           [&] { moveDay(21, "2017-01-01"); }},
          {"a kept row's day moved into it through its line", [&] { moveDay(17, "2018-05-08"); }},
          {"a kept row's values made, its day as it was",
           [&] {
             IGridRow* line = LineOf(22);
             ASSERT_NE(line, nullptr);
             line->GetRow()->GetValueCount();
             ASSERT_FALSE(line->GetRow()->HasDeferredMembers());
           }},
          {"a made row's day moved out of the period", [&] { moveDay(22, "2019-01-01"); }},
      },
      [this](ICondition* condition) { return Passing(condition); });
  // What the changes did, told apart from the made values.
  const QStringList shown = ShownInTheQuarter();
  EXPECT_FALSE(shown.contains(QStringLiteral("21")));
  EXPECT_TRUE(shown.contains(QStringLiteral("17")));
  EXPECT_FALSE(shown.contains(QStringLiteral("22")));
}

TEST_F(KeptDaysFilterTest, APeriodFilteredAgainOverMadeRowsSeesEveryRoadADayChangesBy) {
  TGridDataAbs* all = model->GetGrid();
  ASSERT_EQ(all->GetRowCount(), 36);
  // A row of the table that no line shows.
  const QByteArray row(R"({"38":{"id":38,"symbol":"A","uwagi":"x","data":"2019-03-01"}})");
  ASSERT_TRUE(TJsonParser::ParseUtf8(row, &table));
  TTableRowDstAbs* added = table.FindRowById(38);
  ASSERT_NE(added, nullptr);
  MakeValues();
  auto valueOf = [this](qint64 id) -> TDataDstAbs* {
    IGridRow* line = LineOf(id);
    return line ? line->GetRow()->FindValue(QStringLiteral("data")) : nullptr;
  };
  auto dateOf = [](const char* day) { return JsonTextToDate(QString::fromLatin1(day)); };
  // Each change takes a row's day into the second quarter of 2018 or out of it; the lines shown
  // are those each line's own test passes, outside a pass.
  FilterAroundChanges(
      {
          {"set as a date", [&] { valueOf(21)->SetDateTime(dateOf("2017-01-01")); }},
          {"set as text", [&] { valueOf(17)->SetText(QStringLiteral("2018-05-08")); }},
          {"set as a number", [&] { valueOf(22)->SetAsFloat(dateOf("2019-01-01")); }},
          {"made null", [&] { valueOf(23)->Clear(); }},
          {"assigned from another row's value",
           [&] {
             TDataDstAbs* value = valueOf(24);
             value->AssignValue(valueOf(1), value->GetDefinition());
           }},
          {"its line given another row", [&] { LineOf(25)->SetRow(table.FindRowById(2)); }},
          {"a line's row replaced by a row no line shows", [&] { LineOf(14)->SetRow(added); }},
          {"the member removed", [&] { LineOf(15)->GetRow()->Remove(valueOf(15)); }},
          {"the member keyed anew", [&] { valueOf(16)->SetKey(QStringLiteral("inna")); }},
          {"every member of the row freed", [&] { LineOf(12)->GetRow()->TJsonValue::Clear(); }},
      },
      [all](ICondition* condition) {
        QStringList passing;
        for (int i = 0; i < all->GetRowCount(); ++i)
          if (condition->Matches(all->GetRow(i)))
            passing << QString::number(all->GetRow(i)->GetRow()->GetRowId());
        return passing.join(u',');
      });
  // What the changes did, told apart from the filters.
  const QStringList shown = ShownInTheQuarter();
  for (const char* id : {"17", "24"}) EXPECT_TRUE(shown.contains(QLatin1String(id))) << id;
  for (const char* id : {"21", "22", "23", "25", "14", "38", "15", "16", "12"})
    EXPECT_FALSE(shown.contains(QLatin1String(id))) << id;
}
