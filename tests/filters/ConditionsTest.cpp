// Filter conditions: the where texts, JSON, keyed texts and descriptions each kind writes, which
// grid lines each lets through, and the part of a tree that goes to the server as where text.

#include <gtest/gtest.h>

#include <QtCore/QDate>
#include <QtCore/QLocale>
#include <functional>
#include <memory>
#include <vector>

#include "NamedLine.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridRow.h"
#include "editing/Domains.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "filters/RowSelection.h"
#include "foundation/Json.h"
#include "foundation/libDate.h"
#include "platform/PException.h"
#include "serverlink/LinkServices.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// Gives the date as the double the date conditions are built from. The cases use 0 where a period
// has no start.
double Day(const char* text) { return JsonTextToDate(QString::fromUtf8(text)); }

// Fields of every value class the conditions treat apart.
class ConditionFields {
public:
  // Domains are passed as bare pointers, so they must exist before this body runs and outlive the
  // definitions; the member order below sees to both. The field kwota has an external name used in
  // SQL, while kod and id_type are external and so may go to the server as where text.
  ConditionFields() {
    Add("nazwa", "Nazwa", strings.get());
    Add("id_group", "Grupa", ids.get());
    Add("ilosc", "Ilość", integers.get());
    Add("kwota", "Kwota", amounts.get())->ExternalName = QStringLiteral("n.kwota");
    Add("data", "Data", dates.get());
    Add("data_do", "Data do", dates.get());
    Add("kod", "Kod", strings.get())->External = true;
    Add("id_type", "Typ", ids.get())->External = true;
    Add("aktywny", "Aktywny", flags.get());
    // The map key stays stan while the field's own name becomes aktywny. A test thus picks the
    // tri-state domain with Get("stan"), and the condition still writes and looks up aktywny.
    Add("stan", "Aktywny", triStates.get())->Name = QStringLiteral("aktywny");
  }
  // Returns the stored definition so the caller can set one more property on it. The key is the
  // name given here; adding the same name twice would replace the first definition and leave
  // pointers to it dangling.
  TDataDefinition* Add(const char* name, const char* title, TDomainDstAbs* domain) {
    auto definition = PMake<TDataDefinition>();
    definition->Name = QString::fromUtf8(name);
    definition->Title = QString::fromUtf8(title);
    definition->Domain = domain;
    definitions[definition->Name] = std::move(definition);
    return definitions[QString::fromUtf8(name)].get();
  }
  TDataDefinition* Get(const char* name) { return definitions.at(QString::fromUtf8(name)).get(); }

  // The codes, as the cases below show them: 0 =, 1 between, 2 <, 3 >, 4 <>, 5 a period, 6 <=, 7
  // >=, 8 in, 9 like, 10 is null, 11 is not null, 12 a range. With code 0 an empty text asks
  // nothing; 10 and 11 need no text.
  std::unique_ptr<TParamEqualValueCondition> Equal(const char* name, const QString& text,
                                                   quint8 code = 0) {
    auto condition = TParamEqualValueCondition::CreateForDefinition(Get(name));
    condition->SetValueText(text);
    condition->SetComparison(code);
    return condition;
  }
  // Leaves the comparison at its initial 0; it turns into 8 when the JSON is written. An empty
  // list is allowed and gives a set that lets lines through unfiltered.
  std::unique_ptr<TParamValueInSetCondition> InSet(const char* name, const QStringList& texts) {
    auto condition = TParamValueInSetCondition::CreateForDefinition(Get(name));
    for (const QString& text : texts) condition->AddValueText(text);
    return condition;
  }
  static std::unique_ptr<TRowIdInSetCondition> Ids(const QList<qint64>& ids, quint8 code = 0) {
    auto condition = PMake<TRowIdInSetCondition>();
    for (qint64 id : ids) condition->AddId(id);
    condition->SetComparison(code);
    return condition;
  }
  template <class T>
  static std::unique_ptr<T> Of(std::vector<std::unique_ptr<ICondition>> children) {
    auto compound = PMake<T>();
    for (auto& child : children) compound->Add(std::move(child));
    return compound;
  }
  // 1 March to 3 March (exclusive) on "data", with "data_do" the end of a validity.
  std::unique_ptr<TFieldDateTimeCondition> Period(quint8 code) {
    auto condition = TFieldDateTimeCondition::CreatePeriodForDefinition(
        Get("data"), Get("data_do"), Day("2026-03-01"), Day("2026-03-03"));
    // With code 0 the two days kept are 1 and 2 March. Code 5 looks at a validity instead: its
    // start lies in data and its end in data_do.
    condition->SetComparison(code);
    return condition;
  }
  // A line with the values as texts of their fields.
  std::unique_ptr<TNamedLine> Line(const std::map<QString, QString>& values) {
    auto line = PMake<TNamedLine>();
    // Keys must be names known to definitions, as at() throws otherwise. A name left out gives a
    // line without that value, while an empty text gives a value that is present but empty; the
    // tests keep a separate line for either.
    for (const auto& [name, text] : values) {
      std::unique_ptr<TDataDstAbs> value(definitions.at(name)->CreateValue());
      value->SetText(text);
      line->Values[name] = std::move(value);
    }
    return line;
  }

  std::unique_ptr<TDomainDstAbs> strings = PMake<TStringDomain>();
  std::unique_ptr<TDomainDstAbs> ids = PMake<TIDDomain>();
  std::unique_ptr<TDomainDstAbs> integers = PMake<TIntegerDomain>();
  std::unique_ptr<TDomainDstAbs> amounts = PMake<TCurrencyDomain>();
  std::unique_ptr<TDomainDstAbs> dates = PMake<TDateDomain>();
  std::unique_ptr<TDomainDstAbs> flags = PMake<TBooleanDomain>();
  std::unique_ptr<TDomainDstAbs> triStates = PMake<TTriValueDomain>();
  std::map<QString, std::unique_ptr<TDataDefinition>> definitions;
};

QString ShortDate(const char* text) {
  return QLocale().toString(QDate::fromString(QString::fromUtf8(text), Qt::ISODate),
                            QLocale::ShortFormat);
}

// Builds the vector by pushing because a braced list would have to copy its elements, and
// unique_ptr cannot be copied. The fold runs left to right, so the children keep the order of the
// arguments, and each pointer converts to ICondition on the way.
template <class... T>
std::vector<std::unique_ptr<ICondition>> List(std::unique_ptr<T>... conditions) {
  std::vector<std::unique_ptr<ICondition>> list;
  (list.push_back(std::move(conditions)), ...);
  return list;
}

QString JsonOf(ICondition& condition) {
  std::unique_ptr<TJsonValue> json = condition.CreateJson();
  return json ? json->GetJson() : QStringLiteral("(none)");
}

// A null json means CreateJson must throw EConvertError, which differs from the text (none), where
// it returns null. A null description is not checked. The sql and keyed texts are compared in all
// cases, so they must not be null.
struct TextCase {
  const char* name;
  std::function<std::unique_ptr<ICondition>(ConditionFields&)> make;
  const char* sql;
  const char* json;
  const char* keyed;
  const char* description;
};

TEST(ConditionsTest, EachKindWritesItsTexts) {
  // What counts as nothing to ask depends on the domain. Text 0 on ilosc gives (ilosc = 0 or ilosc
  // is null), but on kwota or the plain aktywny box it gives no condition. The tri-state stan
  // treats 0 as all, 1 as yes and 2 as no, so its 2 becomes a 0 in SQL and JSON while the keyed
  // text keeps 2.
  const TextCase cases[] = {
      {"string equality: quotes doubled in SQL, escaped in JSON",
       [](ConditionFields& f) { return f.Equal("nazwa", QStringLiteral("O'Brien \"B\"")); },
       R"(nazwa = 'O''Brien "B"')",
       R"({"fieldname":"nazwa","comparison":"=","value":"O'Brien \"B\""})",
       R"({"nazwa":"O'Brien \"B\""})", R"(Nazwa = O'Brien "B")"},
      {"zero with '=' also takes a missing value",
       [](ConditionFields& f) { return f.Equal("ilosc", QStringLiteral("0")); },
       "(ilosc = 0 or ilosc is null)",
       R"({"fieldname":"ilosc","comparison":"=","value":0,"value_type":"number"})",
       R"({"ilosc":0})", "Ilość = 0"},
      {"an amount is a number with a point, under its external name in SQL",
       [](ConditionFields& f) { return f.Equal("kwota", QStringLiteral("12.5"), 3); },
       "n.kwota > 12.5",
       R"({"fieldname":"kwota","comparison":">","value":12.5,"value_type":"number"})",
       R"({"kwota":"12.5"})", "Kwota > 12,50"},
      {"'<=' reaches both the server and the where text",
       [](ConditionFields& f) { return f.Equal("ilosc", QStringLiteral("7"), 6); }, "ilosc <= 7",
       R"({"fieldname":"ilosc","comparison":"<=","value":7,"value_type":"number"})",
       R"({"ilosc":7})", "Ilość <= 7"},
      {"a range code writes no comparison",
       [](ConditionFields& f) { return f.Equal("ilosc", QStringLiteral("7"), 12); },
       "ilosc between 7", R"({"fieldname":"ilosc","value":7,"value_type":"number"})",
       R"({"ilosc":7})", "Ilość w zakresie 7"},
      {"'in' with one value is a set of one",
       [](ConditionFields& f) { return f.Equal("ilosc", QStringLiteral("5"), 8); }, "ilosc in (5)",
       R"({"fieldname":"ilosc","comparison":"in","value":5,"value_type":"number"})",
       R"({"ilosc":5})", "Ilość w zbiorze 5"},
      {"'like' keeps its pattern",
       [](ConditionFields& f) { return f.Equal("nazwa", QStringLiteral("O'B%"), 9); },
       "nazwa like 'O''B%'", R"({"fieldname":"nazwa","comparison":"like","value":"O'B%"})",
       R"({"nazwa":"O'B%"})", "Nazwa jak O'B%"},
      {"'is null' needs no value",
       [](ConditionFields& f) { return f.Equal("nazwa", QString(), 10); }, "nazwa is null",
       R"({"fieldname":"nazwa","comparison":"isnull"})", "", "Nazwa jest puste"},
      {"'is not null' needs no value",
       [](ConditionFields& f) { return f.Equal("kwota", QString(), 11); }, "n.kwota is not null",
       R"({"fieldname":"kwota","comparison":"isnotnull"})", "", "Kwota nie jest puste"},
      {"an unchecked box asks nothing",
       [](ConditionFields& f) { return f.Equal("aktywny", QStringLiteral("0")); }, "", "(none)", "",
       ""},
      {"an amount of 0 asks nothing",
       [](ConditionFields& f) { return f.Equal("kwota", QStringLiteral("0")); }, "", "(none)", "",
       ""},
      {"a checked box", [](ConditionFields& f) { return f.Equal("aktywny", QStringLiteral("1")); },
       "aktywny = 1", R"({"fieldname":"aktywny","comparison":"=","value":1,"value_type":"number"})",
       R"({"aktywny":1})", "Aktywny = Tak"},
      {"a tri-state 'no' asks for no or nothing",
       [](ConditionFields& f) { return f.Equal("stan", QStringLiteral("2")); },
       "(aktywny = 0 or aktywny is null)",
       R"({"fieldname":"aktywny","comparison":"=","value":0,"value_type":"number"})",
       R"({"aktywny":2})", "Aktywny = Nie"},
      {"a tri-state 'yes'", [](ConditionFields& f) { return f.Equal("stan", QStringLiteral("1")); },
       "aktywny = 1", R"({"fieldname":"aktywny","comparison":"=","value":1,"value_type":"number"})",
       R"({"aktywny":1})", "Aktywny = Tak"},
      {"a tri-state 'all' asks nothing",
       [](ConditionFields& f) { return f.Equal("stan", QStringLiteral("0")); }, "", "(none)", "",
       nullptr},
      {"a date",
       [](ConditionFields& f) { return f.Equal("data", QStringLiteral("2026-03-01"), 2); },
       "data < '2026-03-01'",
       R"({"fieldname":"data","comparison":"<","value":"2026-03-01","value_type":"datetime"})",
       R"({"data":"2026-03-01"})", nullptr},
      {"flags and server names follow the value",
       [](ConditionFields& f) {
         auto condition = f.Equal("nazwa", QStringLiteral("x"));
         // This flag and the four settings after it reach the JSON alone, as is_null, group_by,
         // pivot, user_condition and sqlname. The where text stays nazwa = 'x' under the field's
         // own name.
         condition->IncludeEmpty = true;
         condition->GroupBy = true;
         condition->Pivot = true;
         condition->UserCondition = QStringLiteral("600");
         condition->SqlName = QStringLiteral("t.nazwa");
         condition->ShortCaption = QStringLiteral("N");
         return condition;
       },
       "nazwa = 'x'",
       R"({"fieldname":"nazwa","comparison":"=","value":"x","is_null":"1","group_by":"1",)"
       R"("pivot":"1","user_condition":"600","sqlname":"t.nazwa"})",
       R"({"nazwa":"x"})", "N = x"},
      {"an empty value writes nothing",
       [](ConditionFields& f) { return f.Equal("nazwa", QString()); }, "", "(none)", "", ""},
      {"a set of ids",
       [](ConditionFields& f) {
         return f.InSet("id_group", {QStringLiteral("5"), QStringLiteral("7")});
       },
       "id_group in (5, 7)", R"({"fieldname":"id_group","comparison":"in","value":[5,7]})",
       R"({"id_group":[5,7]})", "Grupa: 5, 7"},
      {"a set of texts is quoted in SQL",
       [](ConditionFields& f) {
         auto condition = f.InSet("kod", {QStringLiteral("a'b"), QStringLiteral("c")});
         condition->UserCondition = QStringLiteral("545");
         return condition;
       },
       "kod in ('a''b', 'c')", nullptr, R"({"kod":["a'b","c"]})", "Kod: a'b, c"},
      {"row ids go only into the where text",
       [](ConditionFields&) {
         return ConditionFields::Ids({1, 2, 3});
       },
       "id in (1,2,3)", "(none)", "", ""},
      {"a date-time period: the end is exclusive",
       [](ConditionFields& f) {
         // No comparison is set, so the period counts as '='. Its end is sent as given,
         // 2026-03-03, and the SQL tests it with < so that the last day taken is 2 March.
         return TFieldDateTimeCondition::CreateForDefinition(f.Get("data"), Day("2026-03-01"),
                                                             Day("2026-03-03"));
       },
       "(data >= '2026-03-01' and data < '2026-03-03')",
       R"({"fieldname":"data","comparison":"=","start_value":"2026-03-01",)"
       R"("end_value":"2026-03-03"})",
       R"({"data":{"start_date":'2026-03-01',"end_date":'2026-03-03'}})", nullptr},
      {"a validity overlapping a period",
       [](ConditionFields& f) {
         auto condition = TFieldDateTimeCondition::CreatePeriodForDefinition(
             f.Get("data"), f.Get("data_do"), Day("2026-03-01"), Day("2026-03-03"));
         // Code 5 asks whether two spans meet: the validity must start no later than the period's
         // end and either have no end or end no earlier than the period's start. Both bounds are
         // inclusive here, unlike the '=' form.
         condition->SetComparison(5);
         condition->UserCondition = QStringLiteral("600");
         return condition;
       },
       "(data <= '2026-03-03' and (data_do is null or data_do >= '2026-03-01'))",
       R"({"fieldname":"data","comparison":"period","start_value":"2026-03-01",)"
       R"("end_value":"2026-03-03","fieldname-second":"data_do","user_condition":"600"})",
       R"({"data":{"start_date":'2026-03-01',"end_date":'2026-03-03'}})", nullptr},
      {"a period open at its start",
       [](ConditionFields& f) {
         // A start of 0 is left out of the SQL, the JSON and the keyed text. '>' looks at the end
         // alone, and because the end is exclusive the days after the period begin on it, hence >=
         // in the SQL while the JSON says >.
         auto condition =
             TFieldDateTimeCondition::CreateForDefinition(f.Get("data"), 0, Day("2026-03-03"));
         condition->SetComparison(3);
         return condition;
       },
       "data >= '2026-03-03'", R"({"fieldname":"data","comparison":">","end_value":"2026-03-03"})",
       R"({"data":{"end_date":'2026-03-03'}})", nullptr},
      {"an AND joins its children",
       [](ConditionFields& f) {
         // The keyed text lists the children and then the operator as the last element of its
         // array. The description joins them with semicolons and does not name the operator, so an
         // OR reads just the same.
         return ConditionFields::Of<TAndCondition>(
             List(f.Equal("nazwa", QStringLiteral("x")), f.InSet("id_group", {"5"})));
       },
       "(nazwa = 'x' and id_group in (5))",
       R"({"kind":"and","items":[{"fieldname":"nazwa","comparison":"=","value":"x"},)"
       R"({"fieldname":"id_group","comparison":"in","value":[5]}]})",
       R"([{"nazwa":"x"},{"id_group":[5]},{"kind":"and"}])", "Nazwa = x; Grupa: 5"},
      {"compounds nest their parentheses; void children write no JSON",
       [](ConditionFields& f) {
         // The empty nazwa condition drops out, leaving an AND with one written child. Its
         // parentheses stay even then, which gives the doubled pair around the OR.
         return ConditionFields::Of<TAndCondition>(
             List(f.Equal("nazwa", QString()),
                  ConditionFields::Of<TOrCondition>(List(f.Equal("ilosc", QStringLiteral("2")),
                                                         f.Equal("ilosc", QStringLiteral("3"))))));
       },
       "((ilosc = 2 or ilosc = 3))",
       R"({"kind":"and","items":[{"kind":"or","items":[)"
       R"({"fieldname":"ilosc","comparison":"=","value":2,"value_type":"number"},)"
       R"({"fieldname":"ilosc","comparison":"=","value":3,"value_type":"number"}]}]})",
       R"([[{"ilosc":2},{"ilosc":3},{"kind":"or"}],{"kind":"and"}])", "Ilość = 2; Ilość = 3"},
      {"an AND of void children writes nothing",
       [](ConditionFields& f) {
         return ConditionFields::Of<TAndCondition>(List(f.Equal("nazwa", QString())));
       },
       "", "(none)", "", ""},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh fields and a fresh condition for each case, since writing can change a condition:
    // creating a set's JSON moves its comparison from 0 to 8. The where text is read before that
    // step, the keyed text and the description after it.
    ConditionFields fields;
    std::unique_ptr<ICondition> condition = c.make(fields);
    EXPECT_EQ(condition->GetSqlText(), QString::fromUtf8(c.sql));
    if (c.json) {
      EXPECT_EQ(JsonOf(*condition), QString::fromUtf8(c.json));
    } else {
      EXPECT_THROW(condition->CreateJson(), EConvertError);
    }
    EXPECT_EQ(condition->GetKeyedJsonText(), QString::fromUtf8(c.keyed));
    if (c.description) {
      EXPECT_EQ(condition->GetDescription(), QString::fromUtf8(c.description));
    }
  }
}

TEST(ConditionsTest, WritingASetsJsonMakesItsComparisonIn) {
  ConditionFields fields;
  auto set = fields.InSet("id_group", {QStringLiteral("5")});
  EXPECT_EQ(set->GetComparison(), 0);
  set->CreateJson();
  EXPECT_EQ(set->GetComparison(), 8);
}

// The passes text holds one character per line, 1 for a line let through. The date test below
// reuses the type with five lines of its own, so the list of values given here does not apply
// there.
struct MatchCase {
  const char* name;
  std::function<std::unique_ptr<ICondition>(ConditionFields&)> make;
  // Per line: "ilosc" 3, 5, 7, no value, empty; the lines' ids are 1 to 5.
  const char* passes;
};

TEST(ConditionsTest, EachKindLetsItsLinesThrough) {
  auto five = [](quint8 code, bool includeEmpty = false) {
    return [code, includeEmpty](ConditionFields& f) -> std::unique_ptr<ICondition> {
      auto condition = f.Equal("ilosc", QStringLiteral("5"), code);
      condition->IncludeEmpty = includeEmpty;
      return condition;
    };
  };
  const MatchCase cases[] = {
      {"=", five(0), "01000"},
      {"between (no client test)", five(1), "00000"},
      {"<", five(2), "10011"},
      {">", five(3), "00100"},
      {"<>", five(4), "10111"},
      {"<=", five(6), "11011"},
      {">=", five(7), "01100"},
      {"in", five(8), "01000"},
      {"like", five(9), "01000"},
      {"like with wildcards, letters in either case",
       [](ConditionFields& f) { return f.Equal("nazwa", QStringLiteral("kow%"), 9); }, "11000"},
      {"like with one character",
       [](ConditionFields& f) { return f.Equal("nazwa", QStringLiteral("kowals_i"), 9); }, "10000"},
      {"= on a text, letters in either case",
       [](ConditionFields& f) { return f.Equal("nazwa", QStringLiteral("KOWAL")); }, "01000"},
      {"<> on a text",
       [](ConditionFields& f) { return f.Equal("nazwa", QStringLiteral("kowal"), 4); }, "10111"},
      {"= on a text beyond ASCII",
       [](ConditionFields& f) { return f.Equal("nazwa", QStringLiteral("KOWALSKIĘ")); }, "00000"},
      {"is null", five(10), "00011"},
      {"is not null", five(11), "11100"},
      {"tri-state yes", [](ConditionFields& f) { return f.Equal("stan", QStringLiteral("1")); },
       "10000"},
      {"tri-state no: a missing flag is a no",
       [](ConditionFields& f) { return f.Equal("stan", QStringLiteral("2")); }, "01111"},
      {"= with include empty", five(0, true), "01011"},
      {"> with include empty", five(3, true), "00111"},
      {"set",
       [](ConditionFields& f) {
         // The values 3 and 7 are the first and third lines. An empty set in the next case lets
         // all five through, whereas the empty AND and the empty OR further down let none through.
         return f.InSet("ilosc", {"3", "7"});
       },
       "10100"},
      {"empty set", [](ConditionFields& f) { return f.InSet("ilosc", {}); }, "11111"},
      {"row ids =",
       [](ConditionFields&) {
         return ConditionFields::Ids({2, 4});
       },
       "01010"},
      {"row ids <>",
       [](ConditionFields&) {
         return ConditionFields::Ids({2, 4}, 4);
       },
       "10101"},
      {"AND",
       [](ConditionFields& f) {
         return ConditionFields::Of<TAndCondition>(
             List(f.Equal("ilosc", "3", 3), f.Equal("ilosc", "7", 2)));
       },
       "01000"},
      {"OR",
       [](ConditionFields& f) {
         return ConditionFields::Of<TOrCondition>(
             List(f.Equal("ilosc", "3"), f.Equal("ilosc", "7")));
       },
       "10100"},
      {"empty AND and OR", [](ConditionFields&) { return PMake<TAndCondition>(); }, "00000"},
      {"empty OR", [](ConditionFields&) { return PMake<TOrCondition>(); }, "00000"},
      {"AND skips a child not for the viewer",
       [](ConditionFields& f) {
         // The flagged child would by itself leave just the first line. As the AND skips it, <> 7
         // decides alone: 11011 instead of 10000.
         auto skipped = f.Equal("ilosc", "3");
         skipped->NoViewerFilter = true;
         return ConditionFields::Of<TAndCondition>(
             List(f.Equal("ilosc", "7", 4), std::move(skipped)));
       },
       "11011"},
      {"AND with a grouping child tests only that one",
       [](ConditionFields& f) {
         // Once a child has GroupBy, the AND tests it and ignores the other. Testing both = 5 and
         // <> 3 would give 01000; the expected 01111 comes from <> 3 alone.
         auto grouping = f.Equal("ilosc", "3", 4);
         grouping->GroupBy = true;
         return ConditionFields::Of<TAndCondition>(
             List(f.Equal("ilosc", "5"), std::move(grouping)));
       },
       "01111"},
  };
  ConditionFields fields;
  std::vector<std::unique_ptr<TNamedLine>> lines;
  lines.push_back(fields.Line({{"ilosc", "3"}, {"aktywny", "1"}, {"nazwa", "Kowalski"}}));
  lines.push_back(fields.Line({{"ilosc", "5"}, {"aktywny", "0"}, {"nazwa", "kowal"}}));
  lines.push_back(fields.Line({{"ilosc", "7"}}));
  // The fourth line has no values of its own, the fifth has ilosc present but empty. Both count as
  // missing for 'is null' and as a 'no' for the tri-state flag, since neither carries aktywny.
  lines.push_back(fields.Line({}));
  lines.push_back(fields.Line({{"ilosc", ""}}));
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    // There is no definition called id, so Line could not add it. The value borrows the domain of
    // id_group and is stored under the name the row id condition looks for.
    std::unique_ptr<TDataDstAbs> id(fields.Get("id_group")->CreateValue());
    id->SetText(QString::number(i + 1));
    lines[i]->Values[QStringLiteral("id")] = std::move(id);
  }
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ICondition> condition = c.make(fields);
    QString passes;
    for (const auto& line : lines) passes += condition->Evaluate(line.get()) ? u'1' : u'0';
    EXPECT_EQ(passes, QString::fromUtf8(c.passes));
  }
}

TEST(ConditionsTest, ADateTimeConditionLetsThroughTheLinesOfItsPeriod) {
  // The period covers 1 and 2 March. The line of 3 March falls under '>' because the end is
  // exclusive, and the line without a date passes '<' and '<>' but not '=' or '>'. Include empty
  // adds it to '='.
  const MatchCase cases[] = {
      {"=", [](ConditionFields& f) { return f.Period(0); }, "01100"},
      {"<", [](ConditionFields& f) { return f.Period(2); }, "10001"},
      {">: from the exclusive end on", [](ConditionFields& f) { return f.Period(3); }, "00010"},
      {"<>", [](ConditionFields& f) { return f.Period(4); }, "10011"},
      {"= with include empty",
       [](ConditionFields& f) {
         auto condition = f.Period(0);
         condition->IncludeEmpty = true;
         return condition;
       },
       "01101"},
      {"period: a validity without end, or ending on or after the start",
       [](ConditionFields& f) { return f.Period(5); }, "10111"},
  };
  ConditionFields fields;
  std::vector<std::unique_ptr<TNamedLine>> lines;
  lines.push_back(fields.Line({{"data", "2026-02-28"}}));
  // Its validity ends on 15 February, before the period starts, which makes it the one line code 5
  // refuses. Its data of 1 March is the first day '=' accepts.
  lines.push_back(fields.Line({{"data", "2026-03-01"}, {"data_do", "2026-02-15"}}));
  lines.push_back(fields.Line({{"data", "2026-03-02"}, {"data_do", "2026-03-10"}}));
  lines.push_back(fields.Line({{"data", "2026-03-03"}}));
  lines.push_back(fields.Line({}));
  for (const MatchCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ICondition> condition = c.make(fields);
    QString passes;
    for (const auto& line : lines) passes += condition->Evaluate(line.get()) ? u'1' : u'0';
    EXPECT_EQ(passes, QString::fromUtf8(c.passes));
  }
}

// A refused line's value of the condition's field is marked while someone collects the marks;
// a set, an id set and a passing line mark nothing, and nothing is kept outside a scope.
TEST(ConditionsTest, ARefusingConditionMarksTheLinesValueOfItsField) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<ICondition>(ConditionFields&)> make;
    const char* field;
    bool marked;
  };
  const Case cases[] = {
      {"equal, refused", [](ConditionFields& f) { return f.Equal("ilosc", "7"); }, "ilosc", true},
      {"equal, passed", [](ConditionFields& f) { return f.Equal("ilosc", "5"); }, "ilosc", false},
      {"date, refused", [](ConditionFields& f) { return f.Period(2); }, "data", true},
      {"period, refused", [](ConditionFields& f) { return f.Period(5); }, "data", true},
      {"set, refused", [](ConditionFields& f) { return f.InSet("ilosc", {QStringLiteral("7")}); },
       "ilosc", false},
  };
  ConditionFields fields;
  // Chosen so that both date cases refuse: 20 March is not before 1 March, and a validity that
  // ended on 1 February does not reach the period. In the second case the mark goes to data,
  // although data_do decides.
  std::unique_ptr<TNamedLine> line =
      fields.Line({{"ilosc", "5"}, {"data", "2026-03-20"}, {"data_do", "2026-02-01"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ICondition> condition = c.make(fields);
    TDataDstAbs* value = line->FindValueByName(QString::fromUtf8(c.field));
    {
      // Two nested scopes see the same line: the inner one collects the first evaluation and the
      // outer one must stay empty. Once the inner scope ends, the outer collects the second
      // evaluation, which shows that the earlier scope comes back into force.
      TFailedValueMarks outer;
      {
        TFailedValueMarks marks;
        condition->Evaluate(line.get());
        EXPECT_EQ(marks.IsMarked(value), c.marked);
        // Clearing the one value must leave nothing behind, so this also proves that no other
        // value of the line was marked.
        marks.Clear(value);
        EXPECT_TRUE(marks.IsEmpty());
      }
      EXPECT_TRUE(outer.IsEmpty()) << "the innermost scope takes the marks";
      condition->Evaluate(line.get());
      EXPECT_EQ(outer.IsMarked(value), c.marked);
    }
  }
}

TEST(ConditionsTest, ADateTimeConditionDescribesItsDaysInclusively) {
  ConditionFields fields;
  auto range = fields.Period(0);
  // The stored end, 3 March, is exclusive, so the text names the day before it. A period of a
  // single day, 1 to 2 March, takes a wording of its own with one date.
  EXPECT_EQ(range->GetDescription(),
            "Data: od " + ShortDate("2026-03-01") + " do " + ShortDate("2026-03-02"));
  EXPECT_EQ(range->GetPrintDescription(),
            "Data w zakresie od " + ShortDate("2026-03-01") + " do " + ShortDate("2026-03-02"));
  auto day = TFieldDateTimeCondition::CreateForDefinition(fields.Get("data"), Day("2026-03-01"),
                                                          Day("2026-03-02"));
  EXPECT_EQ(day->GetDescription(), "Data: w dniu " + ShortDate("2026-03-01"));
  EXPECT_EQ(day->GetPrintDescription(), "Data równa dniu " + ShortDate("2026-03-01"));
  // A fixed description takes the place of the built one, and it is returned even while the
  // condition is invisible.
  day->SetFixedDescription(QStringLiteral("Bieżący dzień"));
  day->Invisible = true;
  EXPECT_EQ(day->GetDescription(), QStringLiteral("Bieżący dzień"));
  // Every copy keeps what the server is told.
  range->UserCondition = QStringLiteral("600");
  range->IncludeEmpty = true;
  std::unique_ptr<ICondition> copy = range->CreateDeepCopy();
  EXPECT_EQ(JsonOf(*copy), JsonOf(*range));
  EXPECT_EQ(copy->GetSqlText(), range->GetSqlText());
}

TEST(ConditionsTest, OnlyTheExternalPartGoesIntoTheWhereText) {
  ConditionFields fields;
  // Of the five children nazwa = b is dropped, as the field is not external, and so is the OR that
  // contains nazwa = d. What remains is kod = a, the OR of two external fields and the row ids.
  // Dropping a part of an AND can widen what the server sends but cannot lose a row.
  auto tree = ConditionFields::Of<TAndCondition>(
      List(fields.Equal("kod", QStringLiteral("a")), fields.Equal("nazwa", QStringLiteral("b")),
           ConditionFields::Of<TOrCondition>(
               List(fields.Equal("kod", QStringLiteral("c")), fields.Equal("nazwa", "d"))),
           ConditionFields::Of<TOrCondition>(
               List(fields.Equal("kod", QStringLiteral("e")), fields.InSet("id_type", {"4"}))),
           ConditionFields::Ids({9})));
  // An OR with a part the server cannot test is left to the client whole: sending its other
  // part alone would lose the rows only that part lets through.
  EXPECT_EQ(ICondition::GetConditionText(tree.get()),
            QStringLiteral("(kod = 'a' and (kod = 'e' or id_type in (4)) and id in (9))"));
  EXPECT_EQ(ICondition::GetConditionText(fields.Equal("nazwa", "b").get()), QString());
  EXPECT_EQ(ICondition::GetConditionText(nullptr), QString());
  // The tree itself is left as it was.
  EXPECT_EQ(tree->GetCount(), 5);

  std::unique_ptr<ICondition> deep = tree->CreateDeepCopy();
  EXPECT_EQ(deep->GetSqlText(), tree->GetSqlText());

  // The name is matched without regard to case and the search goes into nested compounds. It
  // returns the tree's own object, the second child of the fourth item, not a copy.
  EXPECT_EQ(ICondition::FindByFieldName(tree.get(), QStringLiteral("ID_TYPE")),
            dynamic_cast<TOrCondition*>(tree->GetItem(3))->GetItem(1));
  EXPECT_EQ(ICondition::FindByFieldName(tree.get(), QStringLiteral("brak")), nullptr);
}

TEST(ConditionsTest, CopiesCarryWhatTheServerNeeds) {
  ConditionFields fields;
  auto equal = fields.Equal("nazwa", QStringLiteral("x"), 4);
  equal->ShortCaption = QStringLiteral("N");
  equal->NoViewerFilter = true;
  equal->Invisible = true;
  equal->UserCondition = QStringLiteral("600");
  std::unique_ptr<ICondition> copy = equal->Clone();
  EXPECT_EQ(copy->GetSqlText(), QStringLiteral("nazwa <> 'x'"));
  EXPECT_EQ(copy->UserCondition, QStringLiteral("600"));
  EXPECT_TRUE(copy->NoViewerFilter);
  // Clone keeps the viewer flag, the short caption and the user condition but drops Invisible, so
  // the copy of a hidden condition is visible.
  EXPECT_FALSE(copy->Invisible);
  EXPECT_EQ(copy->GetDescription(), QStringLiteral("N <> x"));

  auto set = fields.InSet("id_group", {"5", "7"});
  set->AddDisplayText(QStringLiteral("Pięć"));
  set->GroupBy = true;
  copy = set->Clone();
  EXPECT_EQ(copy->GetSqlText(), QStringLiteral("id_group in (5, 7)"));
  EXPECT_TRUE(copy->GroupBy);

  auto ids = ConditionFields::Ids({1, 2}, 4);
  copy = ids->Clone();
  EXPECT_EQ(copy->GetSqlText(), QStringLiteral("id in (1,2)"));
  EXPECT_EQ(static_cast<TRowIdInSetCondition*>(copy.get())->GetComparison(), 4);
}

TEST(ConditionsTest, TheFilteringPartsMakeMasterDetailConditions) {
  ConditionFields fields;
  TFilterModelParts parts;
  std::unique_ptr<TValueSetConditionAbs> set = parts.CreateValueInSetCondition(nullptr);
  ASSERT_NE(set, nullptr);
  std::unique_ptr<TDataDstAbs> master(fields.Get("id_group")->CreateValue());
  master->SetText(QStringLiteral("5"));
  set->AddValueFrom(master.get());
  set->AddValueFrom(nullptr);
  EXPECT_EQ(static_cast<TParamValueInSetCondition*>(AsCondition(set.get()))->GetValueCount(), 1);

  std::unique_ptr<TCompoundConditionAbs> any = parts.CreateCompoundCondition(false);
  auto equal = fields.Equal("ilosc", QStringLiteral("3"));
  any->Add(std::move(equal));
  any->Add(fields.Equal("ilosc", QStringLiteral("7")));
  // Replaces = 3 by = 5, so the line with 5 passes the OR. Deleting that item leaves = 7 alone,
  // and the same line is refused.
  any->SetItem(0, fields.Equal("ilosc", QStringLiteral("5")));
  auto line = fields.Line({{"ilosc", "5"}});
  EXPECT_TRUE(any->Evaluate(line.get()));
  any->Delete(0);
  EXPECT_FALSE(any->Evaluate(line.get()));
  EXPECT_EQ(any->GetCount(), 1);
  EXPECT_NE(dynamic_cast<TOrCondition*>(any.get()), nullptr);
  EXPECT_NE(dynamic_cast<TAndCondition*>(parts.CreateCompoundCondition(true).get()), nullptr);
}

TEST(ConditionsTest, ACompoundOfEmptyConditionsHasAValueYetIsEmpty) {
  ConditionFields fields;
  auto tree = ConditionFields::Of<TAndCondition>(List(fields.Equal("nazwa", QString())));
  // One child without a value is enough for HasValue, while IsEmpty looks at what the children
  // hold. The two are not opposites; TConditionFilter stays inactive for such a tree, as its own
  // test shows.
  EXPECT_TRUE(tree->HasValue());
  EXPECT_TRUE(tree->IsEmpty());
  EXPECT_FALSE(PMake<TAndCondition>()->HasValue());
}

// The model's condition filter: an inactive one hands its input on, an active one refers to the
// input's lines its condition holds for, and is built again when its condition changes.
TEST(ConditionFilterTest, PassesTheLinesItsConditionHoldsFor) {
  ConditionFields fields;
  TGridData all;
  for (const char* group : {"1", "2", "1", ""})
    all.AddGridRow(fields.Line({{QStringLiteral("id_group"), QString::fromUtf8(group)}}));
  auto groupOf = [](TGridDataAbs* data) {
    QStringList groups;
    for (int i = 0; i < data->GetRowCount(); ++i)
      groups << data->GetRow(i)->FindValueByName(QStringLiteral("id_group"))->GetString();
    return groups.join(u',');
  };

  TConditionFilter filter;
  EXPECT_EQ(filter.Apply(&all), &all) << "without a condition every line passes untouched";
  auto empty = ConditionFields::Of<TAndCondition>(List(fields.Equal("id_group", QString())));
  // The filter gets a bare pointer, so the condition stays owned by the test and must live as long
  // as the filter uses it.
  filter.SetCondition(empty.get());
  EXPECT_FALSE(filter.IsActive());
  EXPECT_EQ(filter.Apply(&all), &all) << "an AND of empty conditions filters nothing";

  auto first = fields.InSet("id_group", {QStringLiteral("1")});
  filter.SetCondition(first.get());
  // The result belongs to the filter and refers to the input's lines. With the condition and the
  // input unchanged it is kept, so the second Apply returns the same pointer.
  TGridDataAbs* result = filter.Apply(&all);
  ASSERT_NE(result, &all);
  EXPECT_EQ(groupOf(result), QStringLiteral("1,1"));
  EXPECT_EQ(result->GetRow(0), all.GetRow(0)) << "the lines are the input's own";
  EXPECT_EQ(filter.Apply(&all), result) << "a clean filter keeps its result";
  EXPECT_FALSE(filter.IsDirty());

  auto second = fields.InSet("id_group", {QStringLiteral("2")});
  filter.SetCondition(second.get());
  EXPECT_EQ(groupOf(filter.Apply(&all)), QStringLiteral("2"));
  // A print filters apart: the shown result stays.
  TGridDataAbs* shown = filter.Apply(&all);
  // ApplyApart hands over a result the caller owns and leaves the filter's own one alone, so a
  // print can free its result while the shown one stays in use.
  std::unique_ptr<TGridDataAbs> apart = filter.ApplyApart(&all);
  ASSERT_TRUE(apart);
  EXPECT_EQ(groupOf(apart.get()), QStringLiteral("2"));
  EXPECT_EQ(filter.Apply(&all), shown);
  apart.reset();
  EXPECT_EQ(all.GetRowCount(), 4) << "freeing a result leaves the input's lines";

  TFilterModelFilters factory;
  // The temporary pointer lives until the end of the whole expression, so the cast looks at an
  // object that still exists. The master and condition kinds share one class; search has its own,
  // and the link kind gives no TConditionFilter.
  EXPECT_TRUE(dynamic_cast<TConditionFilter*>(
      factory.CreateFilter(TModelFilterKind::fkMaster, nullptr).get()));
  EXPECT_TRUE(dynamic_cast<TConditionFilter*>(
      factory.CreateFilter(TModelFilterKind::fkCondition, nullptr).get()));
  EXPECT_TRUE(dynamic_cast<TSearchStringFilter*>(
      factory.CreateFilter(TModelFilterKind::fkSearch, nullptr).get()));
  EXPECT_FALSE(dynamic_cast<TConditionFilter*>(
      factory.CreateFilter(TModelFilterKind::fkLink, nullptr).get()));
}

// A condition that fails and counts how often it was asked.
class TCountingCondition : public TConditionAbs {
public:
  bool Matches(IGridRow*) override {
    ++Calls;
    return Passes;
  }
  // Says it has something to test, so that it does not count as a void child of the AND.
  bool IsEmpty() override { return false; }
  std::unique_ptr<ICondition> Clone() override { return PMake<TCountingCondition>(); }
  int Calls = 0;
  bool Passes = false;
};

// While filtering, the first refusal settles an AND, so the other children are not asked: calls 1,
// 0, 0. While explaining, all three are asked, 1, 1, 1, so a later refusing child also gets its
// turn. The result is false both ways.
TEST(ConditionsTest, AnAndAsksEveryChildOnlyWhileExplaining) {
  for (bool explaining : {false, true}) {
    SCOPED_TRACE(explaining ? "explaining" : "filtering");
    auto tree = PMake<TAndCondition>();
    std::vector<TCountingCondition*> children;
    for (bool passes : {false, true, false}) {
      auto child = PMake<TCountingCondition>();
      child->Passes = passes;
      children.push_back(child.get());
      tree->Add(std::move(child));
    }
    TNamedLine line;
    line.SetExplaining(explaining);
    EXPECT_FALSE(tree->Evaluate(&line));
    EXPECT_EQ(children[0]->Calls, 1);
    EXPECT_EQ(children[1]->Calls, explaining ? 1 : 0);
    EXPECT_EQ(children[2]->Calls, explaining ? 1 : 0);
  }
}

class TAdmin : public IAdminRole {
public:
  bool IsAdmin() override { return Admin; }
  bool Admin = true;
};

TEST(ConditionsTest, AdministratorsAreToldOfADateEqualityYetItIsSent) {
  TAdmin admin;
  StandIns standIns;
  standIns.Install<IAdminRole>(&admin);
  ConditionFields fields;
  const QString expected =
      R"({"fieldname":"data","comparison":"=","start_value":"2026-03-01","end_value":"2026-03-03"})";
  {
    ScriptedDialogs dialogs;
    // The notice has to be answered before the JSON comes back, and the JSON is the same as
    // without it: the message informs and does not stop the sending.
    dialogs.Expect(QStringLiteral("Ustawiono warunek równości dla daty zamiast warunku zakresu. "
                                  "Nie bedzie dział poprawnie filtr na daty."),
                   TModalResult::Ok);
    EXPECT_EQ(JsonOf(*fields.Period(0)), expected);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  {
    // A range, or a user who is no administrator, hears nothing.
    ScriptedDialogs dialogs;
    // Code 1 is no equality, so an administrator gets no message. After the role is switched off,
    // code 0 sends the same JSON as before, also without one.
    EXPECT_NE(JsonOf(*fields.Period(1)), QStringLiteral("(none)"));
    admin.Admin = false;
    EXPECT_EQ(JsonOf(*fields.Period(0)), expected);
    EXPECT_TRUE(dialogs.Seen().isEmpty());
  }
}

}  // namespace
