// The filter resolver of a view: which definitions the form asks, the two trees made of the
// values, the saved filters and their change, a cancelled form, and a new row's linked fields.

#include <QtCore/QStringList>
#include <map>
#include <memory>
#include <vector>

#include "NamedLine.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/TableRow.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "filters/CompoundConditions.h"
#include "filters/Conditions.h"
#include "filters/FilterResolver.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

namespace {

// Records the definitions it is shown with, sets the values the script gives and answers.
class TScriptedForms : public IFilterForms {
public:
  // Stands in for the user: notes the asked fields, types the scripted texts into the values and
  // then answers. The texts are written even when the answer is a refusal, which lets a test prove
  // that a cancelled form's edits go nowhere.
  bool ShowFilterForm(TFilterResolver*, TDataEditMap* values,
                      const QList<TConditionData*>& definitions) override {
    QStringList names;
    for (TConditionData* definition : definitions)
      names << TDataResolver::GetConditionFieldName(definition);
    // One string for each showing, with the field names joined by commas, so the list tells both
    // how often a form opened and what it asked.
    shown << names.join(u',');
    // Names missing from the form's values are passed over, so a script may hold more entries than
    // a form asks.
    for (const auto& [name, text] : entries)
      if (TDataDstAbs* value = values->FindByName(name)) value->SetText(text);
    return confirm;
  }
  // Grows with each showing until a test clears it; an empty list means that no form was opened.
  QStringList shown;
  std::vector<std::pair<QString, QString>> entries;
  // False plays a cancelled form.
  bool confirm = true;
};

// Supplies a small dictionary and the scripted form, and builds one resolver at a time from JSON
// definitions.
class FilterResolverTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // Chooses the domain by the field's type key: 4 is boolean, 3 a reference, 310 a list of
    // references, and other keys are text. The returned addresses belong to the fixture's members.
    domains.field = [this](const QString& key) -> TDomainDstAbs* {
      if (key == QLatin1String("4")) return &flags;
      if (key == QLatin1String("3")) return &references;
      if (key == QLatin1String("310")) return &referenceLists;
      return &texts;
    };
    standIns.Install<IFilterForms>(&forms);
    db = MakeDataBase();
    // Table 5000 has two text fields, 100 and 101, and field 102, a reference to table 6000.
    db->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000},"6000":{"id":6000}})"),
                       JsonObjectOf({FieldRowJson(100, 5000, QStringLiteral("nazwa"), "1"),
                                     FieldRowJson(101, 5000, QStringLiteral("miasto"), "1"),
                                     FieldRowJson(102, 5000, QStringLiteral("id_grupa"), "3",
                                                  R"("id_sys_option-rel":6000)")}));
    // Rows 5 and 7 exist so that references can be looked up; the access test allows one and
    // denies the other.
    db->AddTable(6000, QStringLiteral(R"({"5":{"id":5},"7":{"id":7}})"));
  }
  // A filter-condition row with the definitions (JSON objects without braces).
  TFilterResolver* Resolver(const QStringList& definitions, const QString& flags = QString(),
                            qint64 id = 1) {
    // The definitions are joined with "},{" inside an outer pair of braces, so Resolver({kName})
    // parses {"id":1,"conditions":[{"id_sys_field":100,"value":"F1"}]}. The flags text goes
    // straight before "conditions" and must therefore end with its own comma.
    row = PMake<TSysFilterCondData>();
    TJsonParser::Parse(QStringLiteral(R"({"id":)") + QString::number(id) + u',' + flags +
                           QStringLiteral(R"("conditions":[)") + u'{' +
                           definitions.join(QStringLiteral("},{")) + QStringLiteral("}]}"),
                       row.get());
    // Sets the row's identity explicitly besides the parsed "id"; the cases with built-in lists
    // depend on this number.
    row->SetRowId(id);
    resolver = PMake<TFilterResolver>();
    resolver->SetFilterConditionRow(row.get());
    // The pointer is borrowed: the fixture owns the resolver, and the next call of this method
    // replaces it.
    return resolver.get();
  }

  TStringDomain texts;
  TBooleanDomain flags;
  TIDFKDomain references;
  TIdFkListDomain referenceLists;
  TScriptedForms forms;
  TTestDataBase* db = nullptr;
  // Declared before the resolver that is given its pointer, so at the end of a test the resolver
  // is destroyed first.
  std::unique_ptr<TSysFilterCondData> row;
  std::unique_ptr<TFilterResolver> resolver;
};

// Neither asked nor external: it is tested on the client and stays out of the where text.
const QString kName = QStringLiteral(R"("id_sys_field":100,"value":"F1")");
// Asked when the window opens, and external, so it also reaches the where text.
const QString kCity =
    QStringLiteral(R"("id_sys_field":101,"ask_on_window":1,"is_external":1,"value":"Kraków")");
// A list of row ids instead of a field; it becomes an "id in (5,7)" test on the client.
const QString kRows = QStringLiteral(R"("id_sys_const_list-conditions_type":203,"value":"5,7")");
// A parameter that may be changed later: Resolve(false) asks it, Resolve(true) uses its value
// silently.
const QString kParameter = QStringLiteral(
    R"("id_sys_const_list-conditions_type":121,"param_name":"rok","changeable":1,"value":"2026")");

// A null condition and a condition that produces no JSON both read "(none)", so a comparison never
// dereferences null.
QString Json(ICondition* condition) {
  std::unique_ptr<TJsonValue> json = condition ? condition->CreateJson() : nullptr;
  return json ? json->GetJson() : QStringLiteral("(none)");
}

TEST_F(FilterResolverTest, AViewWithoutDefinitionsResolvesToNothing) {
  TFilterResolver bare;
  // With no definitions even the opening call shows no form, and both trees are null rather than
  // empty.
  TFilterResolveResult result = bare.Resolve(true);
  EXPECT_EQ(result.ClientConditions, nullptr);
  EXPECT_EQ(result.RequestConditions, nullptr);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_TRUE(forms.shown.isEmpty());
  // View id 0 still gives a usable resolver, just one with an empty list.
  EXPECT_EQ(TFilterResolver::CreateForView(0)->GetDefinitions().size(), 0);
}

// The flag of Resolve selects the moment: true asks the definitions marked "ask_on_window", false
// the "changeable" ones. The others still take part with their own values.
TEST_F(FilterResolverTest, TheFormAsksExactlyTheDefinitionsOfItsMoment) {
  Resolver({kName, kCity, kRows, kParameter});
  ASSERT_EQ(resolver->GetDefinitions().size(), 4);
  TFilterResolveResult asked = resolver->Resolve(true);
  EXPECT_EQ(forms.shown, QStringList({QStringLiteral("miasto")}));
  ASSERT_NE(asked.RequestConditions, nullptr);
  // The result points at the tree the resolver keeps, so a caller must not delete it.
  EXPECT_EQ(asked.RequestConditions, resolver->GetRequestConditions());
  // Silent ones first, then the form's; a row-id list only on the client, a parameter and an
  // external field in the where text.
  EXPECT_EQ(ICondition::GetConditionText(asked.RequestConditions),
            QStringLiteral("((rok = '2026') and (miasto = 'Kraków'))"));
  // The client tree leaves out the parameter, which matches no column of a row, and holds the row
  // ids, which the request tree lacks.
  EXPECT_EQ(asked.ClientConditions->GetSqlText(),
            QStringLiteral("((nazwa = 'F1' and id in (5,7)) and (miasto = 'Kraków'))"));
  // The JSON of the request tree carries "nazwa" although the where text above omits it: the tree
  // holds more than its text shows.
  EXPECT_EQ(Json(asked.RequestConditions),
            QStringLiteral(R"({"kind":"and","items":[{"kind":"and","items":[)"
                           R"({"fieldname":"nazwa","comparison":"=","value":"F1"},)"
                           R"({"fieldname":"rok","comparison":"=","value":"2026"}]},)"
                           R"({"kind":"and","items":[)"
                           R"({"fieldname":"miasto","comparison":"=","value":"Kraków"}]}]})"));

  // The record accumulates, so it is cleared before the second moment is checked.
  forms.shown.clear();
  resolver->Resolve(false);
  EXPECT_EQ(forms.shown, QStringList({QStringLiteral("rok")}));
}

// A field left empty in the form asks nothing: neither the where text nor the client's test
// holds it, so the rows with and without the field's text all stay.
TEST_F(FilterResolverTest, AFieldLeftEmptyInTheFormTestsNoRow) {
  // Like kCity but without a default, so the value is whatever the script types.
  const QString askedCity =
      QStringLiteral(R"("id_sys_field":101,"ask_on_window":1,"is_external":1)");
  TDataDefinition name, city;
  name.Name = QStringLiteral("nazwa");
  city.Name = QStringLiteral("miasto");
  name.Domain = city.Domain = &texts;
  // Two lines that differ in the city alone, "Kraków" and empty; both pass the test on "nazwa".
  std::vector<std::unique_ptr<TNamedLine>> lines;
  for (const char* text : {"Kraków", ""}) {
    lines.push_back(PMake<TNamedLine>());
    for (auto [definition, value] : {std::pair(&name, "F1"), std::pair(&city, text)}) {
      // The value object must exist before its text can be set; the line's map takes ownership of
      // it.
      lines.back()->Values[definition->Name].reset(definition->CreateValue());
      lines.back()->Values[definition->Name]->SetText(QString::fromUtf8(value));
    }
  }
  struct Case {
    const char* typed;
    QString where;
    // One flag for each line, in the order the lines were built: first the one with "Kraków", then
    // the one with the empty city.
    std::vector<bool> kept;
  };
  // Typing nothing keeps both lines and gives no where text. Typing "Kraków" drops the second
  // line, whose city is empty.
  const Case cases[] = {
      {"", QString(), {true, true}},
      {"Kraków", QStringLiteral("((miasto = 'Kraków'))"), {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // "nazwa" = 'F1' is tested on the client as well, so the tree is not empty.
    Resolver({kName, askedCity});
    // The script has to be in place before Resolve, which opens the form.
    forms.entries = {{QStringLiteral("miasto"), QString::fromUtf8(c.typed)}};
    TFilterResolveResult asked = resolver->Resolve(true);
    EXPECT_EQ(ICondition::GetConditionText(asked.RequestConditions), c.where);
    // The grid's condition filter leaves an empty tree inactive.
    ICondition* client = asked.ClientConditions;
    // The check for null has to come first and the one for an empty tree next; Matches is asked
    // only of a tree that holds something.
    std::vector<bool> kept;
    for (const auto& line : lines)
      kept.push_back(!client || client->IsEmpty() || client->Matches(line.get()));
    EXPECT_EQ(kept, c.kept);
  }
}

// The edit values of a JSON array of definitions (a report's parameters): a parameter's
// description, a default shown, a vanished field asked nowhere; a reference of the built-in
// filters of lists may hold several rows, unless it asks for one value.
TEST_F(FilterResolverTest, DefinitionsGiveTheirEditValues) {
  // Three definitions go in and two come out: field 999 is not in the dictionary and is left out
  // without shifting the order of the rest.
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"conditions":[{"id_sys_const_list-conditions_type":121,)"
                                    R"("param_name":"p","param_caption":"Rok","value":"2026"},)"
                                    R"({"id_sys_field":999,"value":"x"},)"
                                    R"({"id_sys_field":101,"value":"Kraków"}]})"),
                     json.get());
  std::unique_ptr<TDataResolver> data =
      TDataResolver::CreateFromJson(json->FindChild(QStringLiteral("conditions")), nullptr);
  TDataDefinitionList* fields = data->GetDefinitions();
  // Stops here on a wrong count, because the lines below reach into the list by index.
  ASSERT_EQ(fields->Count(), 2);
  EXPECT_EQ(fields->GetDefinition(0)->Name, QStringLiteral("p"));
  EXPECT_TRUE(fields->GetDefinition(0)->Description.startsWith(QStringLiteral("Parametr: Rok")));
  // A parameter counts as external even though its JSON does not say so.
  EXPECT_TRUE(fields->GetDefinition(0)->External);
  EXPECT_EQ(fields->GetDefinition(1)->Name, QStringLiteral("miasto"));
  // The parameter's default is readable before ApplyDefaultValues has been called.
  EXPECT_EQ(data->GetValues()->FindByName(QStringLiteral("p"))->GetText(), QStringLiteral("2026"));
  // A value given before the defaults are applied stays.
  data->GetValues()->FindByName(QStringLiteral("miasto"))->SetText(QStringLiteral("Gdańsk"));
  // Applying defaults must not overwrite: "Gdańsk" stays, although the definition's own value is
  // "Kraków".
  data->ApplyDefaultValues();
  EXPECT_EQ(data->GetValues()->FindByName(QStringLiteral("miasto"))->GetText(),
            QStringLiteral("Gdańsk"));

  struct Case {
    // The id packs two numbers, one above and one in the low 32 bits. The cast to qint64 comes
    // before the shift, since a shift by 32 does not fit an int.
    qint64 row;
    const char* extra;
    bool list;
  };
  // A list needs both parts of the id to match: 297 with a 2 above it gives one, 297 alone or 100
  // under the same 2 does not. "only_one_value" overrides a match.
  const Case cases[] = {
      {(qint64(2) << 32) + 297, "", true},
      {(qint64(2) << 32) + 274, "", true},
      {(qint64(2) << 32) + 297, R"(,"only_one_value":1)", false},
      {(qint64(2) << 32) + 100, "", false},
      {297, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::number(c.row).toStdString() + c.extra);
    // The extra text begins with its own comma, so it can be appended to the definition as it is.
    Resolver({QStringLiteral(R"("id_sys_field":102)") + QString::fromLatin1(c.extra)}, QString(),
             c.row);
    TDataResolver values(resolver->GetDefinitions(), resolver.get());
    TDataDstAbs* group = values.GetValues()->FindByName(QStringLiteral("id_grupa"));
    ASSERT_NE(group, nullptr);
    // The kind of value shows in its class, so the cast tells a list of references from a single
    // one.
    EXPECT_EQ(dynamic_cast<TIdFkListData*>(group) != nullptr, c.list);
  }
}

TEST_F(FilterResolverTest, ACancelledFormKeepsThePreviousTreesAndFilters) {
  Resolver({QStringLiteral(R"("id_sys_field":101,"ask_on_window":1,"save_in_config":1)")});
  forms.entries = {{QStringLiteral("miasto"), QStringLiteral("O'Brien")}};
  resolver->Resolve(true);
  // Kept as a bare address, to prove below that a cancelled form leaves the very same tree and not
  // an equal copy.
  TAndCondition* kept = resolver->GetRequestConditions();
  ASSERT_NE(kept, nullptr);
  const QString filters = resolver->GetKeptFilters()->GetJson();
  EXPECT_EQ(filters, QStringLiteral(R"([{"name":"miasto","definition":"O'Brien"}])"));

  // The form writes "Gdańsk" and then refuses, so the new text has to be dropped on the way to the
  // trees.
  forms.entries = {{QStringLiteral("miasto"), QStringLiteral("Gdańsk")}};
  forms.confirm = false;
  TFilterResolveResult cancelled = resolver->Resolve(true);
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_EQ(resolver->GetRequestConditions(), kept);
  EXPECT_EQ(resolver->GetKeptFilters()->GetJson(), filters);
  // The quote is doubled in the SQL text only; the saved filter above keeps "O'Brien" as typed.
  EXPECT_EQ(ICondition::FindByFieldName(kept, QStringLiteral("miasto"))->GetSqlText(),
            QStringLiteral("miasto = 'O''Brien'"));
}

TEST_F(FilterResolverTest, SavedFiltersComeBackAndTellWhetherTheyChanged) {
  const QString saved = QStringLiteral(R"("id_sys_field":100,"save_in_config":1,"value":"F1")");
  Resolver({saved});
  resolver->Resolve(false);
  EXPECT_EQ(resolver->GetKeptFilters()->GetJson(),
            QStringLiteral(R"([{"name":"nazwa","definition":"F1"}])"));
  // Nothing had been saved before, so the first set of kept values counts as a change.
  EXPECT_TRUE(resolver->FiltersChanged());
  resolver->Resolve(false);
  EXPECT_FALSE(resolver->FiltersChanged()) << "the same values change nothing";

  // The next opening restores the saved value over the default.
  auto settings = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"filters":[{"name":"nazwa","definition":"F2"}]})"),
                     settings.get());
  Resolver({saved});
  // Saved filters have to be given before Resolve, which is where they replace the defaults.
  resolver->SetKeptFilters(settings->FindChild(QStringLiteral("filters")));
  resolver->Resolve(false);
  // The saved "F2" wins over the definition's "F1".
  EXPECT_EQ(resolver->GetRequestConditions()->GetSqlText(), QStringLiteral("((nazwa = 'F2'))"));
  // The values equal those just restored, so there is nothing new to save.
  EXPECT_FALSE(resolver->FiltersChanged());

  // An item without a definition empties a value that has no default: no condition.
  settings = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"filters":[{"name":"nazwa"}]})"), settings.get());
  Resolver({QStringLiteral(R"("id_sys_field":100,"save_in_config":1)")});
  resolver->SetKeptFilters(settings->FindChild(QStringLiteral("filters")));
  resolver->Resolve(false);
  // The tree exists but has no text, so the pointer can be used without a null check here.
  EXPECT_EQ(resolver->GetRequestConditions()->GetSqlText(), QString());
}

TEST_F(FilterResolverTest, ANewRowTakesTheValuesOfItsLinkedConditions) {
  // The second definition names a field missing from the dictionary, to show that it is reported
  // while the first is still written.
  Resolver({QStringLiteral(R"("id_sys_field":100,"value":"F1","linked_to_option":1)"),
            QStringLiteral(R"("id_sys_field":999,"value":"x","linked_to_option":1)")});
  ScriptedDialogs dialogs;
  resolver->Resolve(false);
  // Registered after Resolve and before the write, so the message is expected from WriteLinkedData
  // alone.
  dialogs.Expect(QStringLiteral("Pole o id 999 nie znajduje się w bazie. "
                                "(TFilterResolver.WriteLinkedData 2)"),
                 TModalResult::Ok);
  TDataEditMap row(true);
  TDataDefinition* name = db->GetSysField(100)->GetFieldDefinition();
  // The new row receives a value object for "nazwa" first, because the linked text is looked up by
  // field name in the row.
  row.Add(name->CreateValue());
  resolver->WriteLinkedData(&row);
  EXPECT_EQ(row.FindByName(QStringLiteral("nazwa"))->GetText(), QStringLiteral("F1"));
  // Fails if the expected message never appeared.
  EXPECT_TRUE(dialogs.AllAnswered());
}

// Every row may be seen but that of the given id.
class TDenyRow : public IAccessRights {
public:
  // A null row is allowed, so an id that leads to no row is not refused here.
  bool GetAccess(TTableRowDstAbs* row, TPObject*) override {
    return !row || row->GetRowId() != Denied;
  }
  qint64 Denied = 0;
};

TEST_F(FilterResolverTest, SavedReferencesTheUserMayNoLongerSeeAreDropped) {
  TDenyRow access;
  // Replaces the rights for the whole test, so the direct calls and the resolver below follow the
  // same rule.
  standIns.Install<IAccessRights>(&access);
  access.Denied = 7;
  TDataDefinition* group = db->GetSysField(102)->GetFieldDefinition();
  EXPECT_TRUE(TFilterResolver::IsRowAccessible(group, QStringLiteral("5")));
  // A bracketed list with one id is treated like that single id.
  EXPECT_FALSE(TFilterResolver::IsRowAccessible(group, QStringLiteral("[7]")));
  EXPECT_TRUE(TFilterResolver::IsRowAccessible(group, QStringLiteral("[5,7]")))
      << "a list stands for no single row";
  EXPECT_TRUE(TFilterResolver::IsRowAccessible(group, QStringLiteral("99"))) << "not found";
  EXPECT_EQ(TFilterResolver::FilterAccessibleIds(group, QStringLiteral("[5, 7]")),
            QStringLiteral("[5]"));
  // When no id is left the result is an empty text, not "[]".
  EXPECT_EQ(TFilterResolver::FilterAccessibleIds(group, QStringLiteral("[7]")), QString());

  const QString saved = QStringLiteral(R"("id_sys_field":102,"save_in_config":1)");
  for (const char* id : {"5", "7"}) {
    SCOPED_TRACE(id);
    auto settings = PMake<TJsonValue>();
    // The id is inserted without quotes, so the saved definition is a JSON number.
    TJsonParser::Parse(
        QStringLiteral(R"({"filters":[{"name":"id_grupa","definition":%1}]})").arg(id),
        settings.get());
    Resolver({saved});
    resolver->SetKeptFilters(settings->FindChild(QStringLiteral("filters")));
    resolver->Resolve(false);
    // Row 5 comes back as a condition. Row 7 is denied, its saved value is dropped, and with no
    // default to fall back on the tree has no text.
    EXPECT_EQ(resolver->GetRequestConditions()->GetSqlText(),
              QString::fromUtf8(id) == QLatin1String("5") ? QStringLiteral("((id_grupa = 5))")
                                                          : QString());
  }
}

}  // namespace
