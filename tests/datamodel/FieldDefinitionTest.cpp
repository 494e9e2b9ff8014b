// Field rows read into their definitions, definition copies and titles, the definition list
// and the field list look-up.
#include <functional>

#include "DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "support/ScriptedDialogs.h"

namespace {

// Parses field rows from JSON and checks the data definitions they fill, then goes on to what
// definitions and their lists do by themselves. The fixture's reader builds a fresh field table
// for each row and returns the field, whose definition is then inspected. The first tests follow
// keys and ids into attributes, look-up actions, domains and options. The rest build definitions
// by hand to check copying, titles, currency names, counting and adjusting, temporary ids and name
// look-up. The table from the last read stays in the fixture, so a field is usable only until the
// next read.
class FieldDefinitionTest : public DataModelTest {
protected:
  // Reads one field row of the field table from compact JSON.
  TFieldDst* ReadField(const QString& members) {
    // A new table for each call keeps attributes of an earlier row from leaking into the next. It
    // also destroys the former table, so fields returned before must not be used afterwards.
    FFields.reset(PNew<TSysFieldDstTable>());
    // The row is stored under the outer key 77. Many callers leave out the "id" member, and the
    // look-up by 77 still has to find the row.
    TJsonParser::Parse(QStringLiteral("{\"77\":{") + members + QStringLiteral("}}"), FFields.get());
    return FFields->FindFieldById(77);
  }
  // Keeps the table alive after the reader returns, since callers go on using a bare pointer into
  // it.
  std::unique_ptr<TSysFieldDstTable> FFields;
};

// One row carries the attributes together, so a key wired to the wrong attribute shows up as a
// wrong value. Most texts and ids differ from each other for that reason. Some keys have unusual
// spellings, such as "not_sumable" and "edit_scipt", and are matched exactly as written.
TEST_F(FieldDefinitionTest, FieldRowCarriesEveryAttributeUnderTheServersOwnKeys) {
  TFieldDst* field = ReadField(QStringLiteral(
      R"("id":77,"id_sys_option":5000,"fieldname":"kwota","title":"Kwota","required":"1","default":"0",)"
      R"("size":"12.0","description":"Kwota brutto","field_relation_to_show":"name","id_sys_action":31,)"
      R"("optional_field":"true","definition_field":"1","id_sys_const_item-domain":11,"id_sys_command":8,)"
      R"("not_sumable":"1","edit_scipt":"$actrow.b=$actrow.a","hide":"1","ident":"true","unique":"1",)"
      R"("id_sys_option-pos":15,"id_sys_option-rel":5001,"id_sys_const_list-row_count":127,)"
      R"("param_domain":"params","field_to_sort":"nazwa;kod","dont_search":"1","client_not_edit":"1",)"
      R"("dont_copy":"1","id_sys_script":44,"id_sys_const_list-logical_condition":164,)"
      R"("group_to_table":"t","group_to_column":"c","dont_focus":"1","calculated":"true",)"
      R"("id_sys_script-calc":45,"distinctive":"1","dont_ask_automatically":"1","tri_state_values":"a;b;c",)"
      R"("id_sys_const_list-enforcment_mode":256,"free_row_option":"id_opt","id_sys_const_list-adjust_behavior":270,)"
      R"("is_external":"1","external_name":"en","external_value":"ev","id_sys_const_list-search":451,)"
      R"("id_sys_const_list-datetime_format":363,"external_type":"et","id_currency_field":"waluta",)"
      R"("exch_rate_field":"kurs","is_currency":"1","id_sys_const_list-precision":459,"look_control":"1",)"
      R"("id_sys_const_list-show_table":520,"id_sys_table_domain-parent":12)"));
  // Has to come before the case list, whose initialisers already dereference the field and its
  // definition.
  ASSERT_NE(field, nullptr);
  // Most attributes sit on the definition, while the command and the parent domain are asked of
  // the field itself. The option id is checked on both, as one key feeds the two.
  TDataDefinition* d = field->GetFieldDefinition();
  // Numbers and flags are turned into text so that they fit one column. List ids appear as their
  // codes: row count 127 gives 4, precision 459 gives 8 and search 451 gives 3. Show-table id 520
  // sets mode 1 and with it the separate flag.
  struct {
    const char* attribute;
    // Evaluated when the list is built, that is after parsing, so it holds a finished result and
    // not a getter.
    QString actual;
    const char* expected;
  } cases[] = {
      {"option id", QString::number(field->GetOptionId()), "5000"},
      {"definition's option id", QString::number(d->OptionId), "5000"},
      {"parent complex domain", QString::number(field->GetParentDomainId()), "12"},
      {"name", d->Name, "kwota"},
      {"title", d->Title, "Kwota"},
      {"required", QString::number(d->Required), "1"},
      {"default", d->DefaultText, "0"},
      {"size", QString::number(d->Size), "12"},
      {"description", d->Description, "Kwota brutto"},
      {"relation to show", d->FieldRelationToShow, "name"},
      {"look-up action", QString::number(d->LookupActionId), "31"},
      {"optional", QString::number(d->OptionalField), "1"},
      {"definition field", QString::number(d->DefinitionField), "1"},
      {"domain", QString::number(d->Domain == Domain(QStringLiteral("11"))), "1"},
      {"command", QString::number(field->GetCommandId()), "8"},
      {"not summable (\"not_sumable\")", QString::number(d->NotSummable), "1"},
      {"change script (\"edit_scipt\")", d->ChangeScript, "$actrow.b=$actrow.a"},
      {"hidden", QString::number(d->Hidden), "1"},
      {"ident", QString::number(d->Ident), "1"},
      {"unique", QString::number(d->Unique), "1"},
      {"look-up field", QString::number(d->LookupFieldId), "15"},
      {"related option", QString::number(d->RelatedOptionId), "5001"},
      {"row-count kind", QString::number(d->RowCountKind), "4"},
      {"parameter domain", d->ParamDomain, "params"},
      {"sort fields", d->SortFields, "nazwa;kod"},
      {"no search", QString::number(d->DontSearch), "1"},
      {"client not edit", QString::number(d->ClientNotEdit), "1"},
      {"no copy", QString::number(d->DontCopy), "1"},
      {"visibility script", QString::number(d->VisibilityScriptId), "44"},
      {"negated condition", QString::number(d->VisibilityCondition), "1"},
      {"group to table", d->GroupToTable, "t"},
      {"group to column", d->GroupToColumn, "c"},
      {"no focus", QString::number(d->DontFocus), "1"},
      {"calculated", QString::number(d->Calculated), "1"},
      {"calculation script", QString::number(d->CalculationScriptId), "45"},
      {"distinctive", QString::number(d->Distinctive), "1"},
      {"no automatic asking", QString::number(d->DontAskAutomatically), "1"},
      {"tri-state values", d->TriStateValues, "a;b;c"},
      {"enforcement (\"enforcment_mode\")", QString::number(d->EnforcementMode), "2"},
      {"free-row option", d->FreeRowOption, "id_opt"},
      {"adjust behaviour", QString::number(d->AdjustBehaviour), "4"},
      {"external", QString::number(d->External), "1"},
      {"external name", d->ExternalName, "en"},
      {"external value", d->ExternalValue, "ev"},
      {"search mode", QString::number(int(d->SearchMode)), "3"},
      {"date-time format", QString::number(d->DateTimeFormat), "3"},
      {"external type", d->ExternalType, "et"},
      {"currency field", d->CurrencyField, "waluta"},
      {"exchange-rate field", d->ExchRateField, "kurs"},
      {"is currency", QString::number(d->IsCurrency), "1"},
      {"precision", QString::number(d->Precision), "8"},
      {"look control", QString::number(d->LookControl), "1"},
      {"show-table mode", QString::number(d->ShowTableMode), "1"},
      {"show table from mode 1", QString::number(d->ShowTable), "1"},
      {"field row kind", QString::number(d->Kind), "1"},
  };
  // The attribute name goes into the message because the two values alone, often just "1" and "0",
  // would not tell which one failed.
  for (const auto& c : cases) EXPECT_EQ(c.actual, QString::fromUtf8(c.expected)) << c.attribute;
}

// Guards the spelling of the keys. If someone tidied them in the reader, the values would silently
// stop arriving, so the corrected forms are required to have no effect.
TEST_F(FieldDefinitionTest, CorrectlySpelledKeysAreNotTheServersKeys) {
  TFieldDst* field = ReadField(QStringLiteral(
      R"("id":77,"edit_script":"x","not_summable":"1","id_sys_const_list-enforcement_mode":256)"));
  // The attributes keep their defaults. Under the key "enforcment_mode" the same id 256 would have
  // given 2, as the full row above shows.
  EXPECT_EQ(field->GetFieldDefinition()->ChangeScript, "");
  EXPECT_FALSE(field->GetFieldDefinition()->NotSummable);
  EXPECT_EQ(field->GetFieldDefinition()->EnforcementMode, 0);
}

// Follows single list ids to their codes, including unlisted ones, whose treatment differs by
// attribute: after 450 an unknown search id leaves 2 in place, while 457 followed by an unknown
// precision id ends at 0.
TEST_F(FieldDefinitionTest, ConstantMappingsOfTheFieldRow) {
  using TGetter = std::function<int(TDataDefinition*)>;
  // The getters share one function type, so cases for different attributes can stand in one list.
  const TGetter enforcement = [](TDataDefinition* d) { return d->EnforcementMode; };
  const TGetter adjust = [](TDataDefinition* d) { return d->AdjustBehaviour; };
  // The search mode is the one attribute here that needs a cast to fit the common int result.
  const TGetter search = [](TDataDefinition* d) { return int(d->SearchMode); };
  const TGetter precision = [](TDataDefinition* d) { return d->Precision; };
  const TGetter dateFormat = [](TDataDefinition* d) { return d->DateTimeFormat; };
  const TGetter rowCount = [](TDataDefinition* d) { return d->RowCountKind; };
  const TGetter condition = [](TDataDefinition* d) { return d->VisibilityCondition; };
  // Package ids carry a number in the upper 32 bits and a small one in the lower. The cast must
  // come before the shift, since shifting a 32-bit int by 32 is undefined.
  const qint64 p1000077 = qint64(1000077) << 32;
  const qint64 p1000022 = qint64(1000022) << 32;
  // An id may have a meaning of its own even when it is 0: row count 0 gives kind 1. Enforcement
  // id 300, in contrast, is unlisted and gives 0.
  struct {
    // Where a key occurs twice, the second occurrence tests what an unknown id does to a value
    // already set; a single unknown id could not show the difference.
    const char* members;
    TGetter get;
    int expected;
  } cases[] = {
      {R"("id_sys_const_list-enforcment_mode":254)", enforcement, 0},
      {R"("id_sys_const_list-enforcment_mode":255)", enforcement, 1},
      {R"("id_sys_const_list-enforcment_mode":300)", enforcement, 0},
      {R"("id_sys_const_list-adjust_behavior":265)", adjust, 1},
      {R"("id_sys_const_list-adjust_behavior":269)", adjust, 3},
      {R"("id_sys_const_list-adjust_behavior":271)", adjust, 0},
      {R"("id_sys_const_list-search":360)", search, 1},
      {R"("id_sys_const_list-search":450,"id_sys_const_list-search":999)", search, 2},
      {R"("id_sys_const_list-precision":404)", precision, 2},
      {R"("id_sys_const_list-precision":460)", precision, 9},
      {R"("id_sys_const_list-precision":457,"id_sys_const_list-precision":999)", precision, 0},
      {R"("id_sys_const_list-datetime_format":364)", dateFormat, 4},
      {R"("id_sys_const_list-datetime_format":365)", dateFormat, 0},
      {R"("id_sys_const_list-row_count":0)", rowCount, 1},
      {R"("id_sys_const_list-row_count":125)", rowCount, 3},
      {R"("id_sys_const_list-logical_condition":163)", condition, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    // The field is read anew for each case, so a result of 0 is the outcome of this row and not a
    // leftover.
    TFieldDst* field = ReadField(QString::fromUtf8(c.members));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(c.get(field->GetFieldDefinition()), c.expected);
  }
  // The lower part alone does not decide. Ending in 1, both packages give 3; ending in 2, package
  // 1000077 gives 4 but 1000022 gives 0. Code that dropped the upper half would fail on the last
  // pair.
  struct {
    qint64 id;
    int expected;
  } packageCases[] = {{p1000077 + 1, 3}, {p1000022 + 1, 3}, {p1000077 + 2, 4}, {p1000022 + 2, 0}};
  for (const auto& c : packageCases) {
    SCOPED_TRACE(c.id);
    // The id goes into the JSON as a bare number, so the parser must carry the full 64 bits for
    // the package part to arrive.
    TFieldDst* field =
        ReadField(QStringLiteral(R"("id_sys_const_list-adjust_behavior":%1)").arg(c.id));
    EXPECT_EQ(field->GetFieldDefinition()->AdjustBehaviour, c.expected);
  }
}

// A field without an action of its own gets a look-up action from the kind of reference it holds:
// 10 for a constant list, 16 for a table domain.
TEST_F(FieldDefinitionTest, LookUpActionsOfConstantListsAndTableDomains) {
  EXPECT_EQ(
      ReadField(QStringLiteral(R"("id_sys_const_list":9)"))->GetFieldDefinition()->LookupActionId,
      10);
  // The explicit action 31 comes after the constant list and replaces the derived 10.
  EXPECT_EQ(ReadField(QStringLiteral(R"("id_sys_const_list":9,"id_sys_action":31)"))
                ->GetFieldDefinition()
                ->LookupActionId,
            31);
  EXPECT_EQ(ReadField(QStringLiteral(R"("id_sys_table_domain-fk":5)"))
                ->GetFieldDefinition()
                ->LookupActionId,
            16);
  // A list id of 0 means no list, so no look-up action may be derived from it.
  EXPECT_EQ(
      ReadField(QStringLiteral(R"("id_sys_const_list":0)"))->GetFieldDefinition()->LookupActionId,
      0);
}

// Domain 16 needs a second member to say which table domain is meant. As JSON members may come in
// either order, the definition must end up the same whichever is read first.
TEST_F(FieldDefinitionTest, TableDomainComesWithItsIdInEitherOrder) {
  TTestDomain tableDomain(TTestDomain::vkPlain, dkTable);
  // Records the keys requested, so the test can check how often and with what the domain was
  // looked up.
  QStringList asked;
  // Stands in for the table-domain look-up. It holds local variables by reference and is therefore
  // valid only while this test runs.
  domains.table = [&](const QString& key) -> TDomainDstAbs* {
    asked.append(key);
    return &tableDomain;
  };
  for (const char* members : {R"("id_sys_const_item-domain":16,"id_sys_table_domain-fk":5)",
                              R"("id_sys_table_domain-fk":5,"id_sys_const_item-domain":16)"}) {
    SCOPED_TRACE(members);
    // The list outlives one round, so without clearing it the second order would see the key of
    // the first.
    asked.clear();
    TDataDefinition* d = ReadField(QString::fromUtf8(members))->GetFieldDefinition();
    // The definition must point at the very object that the look-up returned.
    EXPECT_EQ(d->Domain, &tableDomain);
    // Exactly one request with "5" is allowed. A look-up made early, before the id was known,
    // would add a second entry.
    EXPECT_EQ(asked, QStringList({"5"}));
    EXPECT_EQ(d->LookupActionId, 16);
  }
  // The domain constant on its own is not enough to choose a table.
  TDataDefinition* d =
      ReadField(QStringLiteral(R"("id_sys_const_item-domain":16)"))->GetFieldDefinition();
  EXPECT_EQ(d->Domain, nullptr) << "without a table-domain id no domain is set";
}

// The option opened by a look-up depends first on the domain. Constant lists and table domains
// have fixed options, 10 and 7; for the ordinary domain tested here the action's option comes
// first and the related option is the fallback.
TEST_F(FieldDefinitionTest, LookUpOptionIsResolvedByDomain) {
  TTestDataBase* db = MakeDataBase();
  // Only action 31 exists, leading to option 6000. The case with action 32 relies on its absence
  // to reach the fallback.
  db->Actions = PMake<TSysActionDstTable>();
  TJsonParser::Parse(QStringLiteral(R"({"31":{"id":31,"name":"wybierz","id_sys_option":6000}})"),
                     db->Actions.get());
  // The kind flags are what matter here: foreign key together with constant list marks the first
  // domain, the table kind the second.
  TTestDomain constList(TTestDomain::vkReference, dkForeignKey | dkConstList);
  TTestDomain table(TTestDomain::vkPlain, dkTable);
  // In the constant-list case the row asks to show "kod", yet "title" is expected: resolving
  // replaces the field to show. With the ordinary domain nothing is filled in and it stays empty.
  struct {
    TDomainDstAbs* domain;
    const char* members;
    qint64 option;
    const char* shown;
  } cases[] = {
      {&constList, R"("id_sys_option-rel":5001,"field_relation_to_show":"kod")", 10, "title"},
      {&table, R"("id_sys_option-rel":5001)", 7, "title"},
      {Domain(QStringLiteral("10")), R"("id_sys_option-rel":5001,"id_sys_action":31)", 6000, ""},
      {Domain(QStringLiteral("10")), R"("id_sys_option-rel":5001,"id_sys_action":32)", 5001, ""},
      {Domain(QStringLiteral("10")), R"("id_sys_option-rel":5001)", 5001, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    TFieldDst* field = ReadField(QString::fromUtf8(c.members));
    // The members name no domain, so it is set by hand. This has to happen before resolving, which
    // reads it.
    field->GetFieldDefinition()->Domain = c.domain;
    field->ResolveLookupOption();
    EXPECT_EQ(field->GetLookupOptionId(), c.option);
    EXPECT_EQ(field->GetFieldDefinition()->FieldRelationToShow, QString::fromUtf8(c.shown));
  }
}

// A copy takes over what describes the value, such as name, domain, default, look-up option and
// limits. Links to the original's place, search and sort settings, the temporary id and the title
// overrides start empty.
TEST_F(FieldDefinitionTest, CopyKeepsWhatCopiesCarry) {
  // The attributes below get values other than their defaults, since otherwise a dropped attribute
  // would look the same as a copied one.
  TDataDefinition original;
  original.Name = QStringLiteral("kwota");
  original.Domain = Domain(QStringLiteral("11"));
  original.DefaultText = QStringLiteral("1");
  original.LookupOptionId = 77;
  original.HasMinimum = true;
  original.Minimum = 1;
  original.Maximum = 10;
  original.OptionId = 5000;
  original.RelatedOptionId = 5001;
  original.DontSearch = true;
  original.SortFields = QStringLiteral("a");
  original.TemporaryId = -4;
  original.TitleOverride = QStringLiteral("Inna");
  original.ResolvedTitle = QStringLiteral("Inna");
  // The copy is a new object that the caller has to delete, hence the owning pointer.
  std::unique_ptr<TDataDefinition> copy(original.CopyTo());
  EXPECT_EQ(copy->Name, "kwota");
  // The domain is shared by pointer and not duplicated.
  EXPECT_EQ(copy->Domain, original.Domain);
  EXPECT_EQ(copy->DefaultText, "1");
  EXPECT_EQ(copy->LookupOptionId, 77);
  EXPECT_TRUE(copy->HasMinimum);
  EXPECT_EQ(copy->Minimum, 1);
  EXPECT_EQ(copy->Maximum, 10);
  // Option 5000 and related option 5001 must not follow, so the copy is not taken for a field of
  // that option.
  EXPECT_EQ(copy->OptionId, 0);
  EXPECT_EQ(copy->RelatedOptionId, 0);
  EXPECT_FALSE(copy->DontSearch);
  EXPECT_EQ(copy->SortFields, "");
  // The temporary id -4 belongs to the original's list. A copy gets a number when a list takes it
  // in.
  EXPECT_EQ(copy->TemporaryId, 0);
  // Without an override or a resolved title, the copy starts from the plain title it was given.
  EXPECT_EQ(copy->TitleOverride, "");
  EXPECT_EQ(copy->ResolvedTitle, "");
}

// The order of the steps is the test: an override counts as long as nothing is resolved, and the
// first resolved title then sticks.
TEST_F(FieldDefinitionTest, TitleIsResolvedOnceFromOverrideFieldRowOrPlainTitle) {
  TDataDefinition plain;
  plain.SetTitle(QStringLiteral("Nazwa"));
  // Returning the plain title must not store it as resolved, or the override set next would be
  // ignored.
  EXPECT_EQ(plain.GetTitle(), "Nazwa");
  plain.TitleOverride = QStringLiteral("Później");
  EXPECT_EQ(plain.GetTitle(), "Później") << "nothing was resolved yet, so the override counts";
  plain.TitleOverride = QStringLiteral("Jeszcze później");
  EXPECT_EQ(plain.GetTitle(), "Później") << "a resolved title is kept";

  // A definition that belongs to a field row goes through the field-title service, which here
  // still lets the row's own title through.
  TFieldDst* field = ReadField(QStringLiteral(R"("id":77,"fieldname":"kod","title":"Kod")"));
  EXPECT_EQ(field->GetFieldDefinition()->GetTitle(), "Kod");
  // Read again because a definition that was already asked may hold on to its title.
  TFieldDst* translated = ReadField(QStringLiteral(R"("id":77,"fieldname":"kod","title":"Kod")"));
  // Set after the row was read but before the title is asked, so "Code" also proves that the title
  // is fetched on request and not while parsing.
  fieldTitles.title = [](TFieldDstAbs*) { return QStringLiteral("Code"); };
  EXPECT_EQ(translated->GetFieldDefinition()->GetTitle(), "Code");
}

// The names are sought in three steps: the definition's own field, then the option from the
// dictionary, then the fixed defaults "id_currency" and "exch_rate".
TEST_F(FieldDefinitionTest, CurrencyAndExchangeRateFieldNames) {
  TTestDataBase* db = MakeDataBase();
  // Option 5000 is the one entry, so 5999 further down is an id the dictionary does not know.
  db->LoadDictionary(
      QStringLiteral(
          R"({"5000":{"id":5000,"id_currency_field":"waluta_dok","exch_rate_field":"kurs_dok"}})"),
      QStringLiteral("{}"));
  TDataDefinition d;
  // Option id 0 means no option and leads straight to the defaults. The same definition answers
  // differently for 5000 below, so the result must not be remembered.
  EXPECT_EQ(d.GetCurrencyFieldName(0), "id_currency");
  EXPECT_EQ(d.GetExchRateFieldName(0), "exch_rate");
  EXPECT_EQ(d.GetCurrencyFieldName(5000), "waluta_dok");
  EXPECT_EQ(d.GetExchRateFieldName(5000), "kurs_dok");
  // An unknown option falls back to the default name instead of failing.
  EXPECT_EQ(d.GetCurrencyFieldName(5999), "id_currency");
  // A name on the definition itself outranks the "waluta_dok" of the option.
  d.CurrencyField = QStringLiteral("moja");
  EXPECT_EQ(d.GetCurrencyFieldName(5000), "moja");
}

// One definition is changed step by step, so the order of the lines matters: each check builds on
// the domain and name set before it.
TEST_F(FieldDefinitionTest, CountablePlainAndAdjustKinds) {
  TDataDefinition d;
  d.Name = QStringLiteral("_counter");
  EXPECT_FALSE(d.IsCountable()) << "no domain";
  // Domain 1 is not countable by itself. The name "_counter" makes it so, as the next rename to
  // "kwota" turns the answer back to false.
  d.Domain = Domain(QStringLiteral("1"));
  EXPECT_TRUE(d.IsCountable());
  d.Name = QStringLiteral("kwota");
  EXPECT_FALSE(d.IsCountable());
  d.Domain = Domain(QStringLiteral("11"));
  EXPECT_TRUE(d.IsCountable());
  // The flag overrules a domain that would otherwise count.
  d.NotSummable = true;
  EXPECT_FALSE(d.IsCountable());

  // Behaviour 0 leaves the choice to the domain, and domain 11, still set from above, answers 2.
  // The other values fix the kind themselves. From a field row, list id 269 becomes behaviour 3
  // and so kind 1, and 270 becomes 4 and so kind 2.
  struct {
    quint8 behaviour;
    quint8 kind;
  } adjust[] = {{0, 2}, {1, 0}, {2, 0}, {3, 1}, {4, 2}};
  for (const auto& c : adjust) {
    d.AdjustBehaviour = c.behaviour;
    // The cast makes the message print a number; a quint8 would be written as a character.
    EXPECT_EQ(d.GetAdjustKind(), c.kind) << int(c.behaviour);
  }
  // Both have to be reset: behaviour 4 from the last round would decide the kind without looking
  // at the domain.
  d.Domain = nullptr;
  d.AdjustBehaviour = 0;
  EXPECT_EQ(d.GetAdjustKind(), 1) << "a domain that keeps the base answer";

  // An id domain and the ident flag each keep a field from being plain, so they are tried one at a
  // time.
  TTestDomain idDomain(TTestDomain::vkNumber, dkId);
  TDataDefinition plain;
  plain.Domain = Domain(QStringLiteral("1"));
  EXPECT_TRUE(plain.IsPlainField());
  plain.Ident = true;
  EXPECT_FALSE(plain.IsPlainField());
  plain.Ident = false;
  plain.Domain = &idDomain;
  EXPECT_FALSE(plain.IsPlainField());
  // The id domain is still set, so row-count kind 5 has to outweigh it.
  plain.RowCountKind = 5;
  EXPECT_TRUE(plain.IsPlainField()) << "detail kinds stay editable";
}

// Definitions added to a list get negative numbers, -1 and then -2, and can be found by them as
// well as by name.
TEST_F(FieldDefinitionTest, TemporaryIdsCountDownPerList) {
  TDataDefinitionList list;
  auto* a = PNew<TDataDefinition>();
  a->Name = QStringLiteral("a");
  auto* b = PNew<TDataDefinition>();
  b->Name = QStringLiteral("b");
  EXPECT_EQ(list.AddDefinition(a), -1);
  EXPECT_EQ(list.AddDefinition(b), -2);
  EXPECT_EQ(list.FindById(-2), b);
  EXPECT_EQ(list.FindByName(QStringLiteral("a")), a);
  // Name look-up here is case-sensitive, unlike the one in the field list tested below.
  EXPECT_EQ(list.FindByName(QStringLiteral("A")), nullptr);
  // The caller owns the cloned list. Its entries are new objects in the same order.
  std::unique_ptr<TDataDefinitionList> clone(list.CloneList());
  // Stops before the indexed access below if the clone came out short.
  ASSERT_EQ(clone->Count(), 2);
  EXPECT_EQ(clone->GetDefinition(1)->Name, "b");
  // A single copied definition has temporary id 0, so cloning a list must see to it that the
  // numbers are there again; references by -2 then work in the clone too.
  EXPECT_EQ(clone->GetDefinition(1)->TemporaryId, -2);
  EXPECT_NE(clone->GetDefinition(0), a);
}

// Look-up ignores case and uses an index that can fall behind when a field is renamed outside the
// list. The test fixes what holds before and after that index is discarded.
TEST_F(FieldDefinitionTest, FieldListFindsNamesWhateverTheirCase) {
  TTableFieldList list;
  // The test owns the fields and the list merely refers to them. Being declared later, they are
  // destroyed before the list, which therefore must not delete or touch them in its destructor.
  std::unique_ptr<TFieldDst> name(PNew<TFieldDst>());
  name->GetFieldDefinition()->Name = QStringLiteral("name");
  std::unique_ptr<TFieldDst> code(PNew<TFieldDst>());
  code->GetFieldDefinition()->Name = QStringLiteral("Kod");
  list.Add(name.get());
  list.Add(code.get());
  EXPECT_EQ(list.FindFieldByName(QStringLiteral("NAME")), name.get());
  EXPECT_EQ(list.FindFieldByName(QStringLiteral("kod")), code.get());
  EXPECT_EQ(list.FindFieldByName(QStringLiteral("brak")), nullptr);
  // The list is not told of the new name. A hit for "kod" in an old index must still be checked
  // against the field's current name and rejected.
  code->GetFieldDefinition()->Name = QStringLiteral("symbol");
  EXPECT_EQ(list.FindFieldByName(QStringLiteral("kod")), nullptr)
      << "a renamed field is not found by its old name";
  // Required after a rename before the new name can be relied on; the next look-up then works from
  // the current names.
  list.InvalidateIndex();
  EXPECT_EQ(list.FindFieldByName(QStringLiteral("SYMBOL")), code.get());
  // Removing must take effect on look-up at once, without a separate call to discard the index.
  list.Remove(name.get());
  EXPECT_EQ(list.FindFieldByName(QStringLiteral("name")), nullptr);
}

}  // namespace
