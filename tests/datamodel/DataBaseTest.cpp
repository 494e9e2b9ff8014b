// The descriptor over a scripted server: the dictionary load, the fetch-or-keep decision, kept
// and fetched tables, rows for display, dynamic answers, translations and the column overrides.

#include <memory>
#include <optional>

#include "DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/FieldDst.h"
#include "datamodel/RowCache.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/Translation.h"
#include "foundation/GlobalState.h"
#include "foundation/JsonBuilders.h"
#include "foundation/JsonParser.h"

namespace {

// Puts a marker in place of a missing row, so a comparison fails with readable text and a null
// pointer is not followed.
QString Text(TTableRowDstAbs* row, const char* name) {
  return row ? row->GetValueByName(QLatin1String(name))->GetString() : QStringLiteral("<no row>");
}

}  // namespace

// Loads a small dictionary and checks that its own tables are described by the same options,
// fields and domains as user data. The rows are set up before Load() because the scripted answers
// are built from them.
TEST_F(DescriptorTest, TheDictionaryLoadsInItsFixedOrderAndDescribesItself) {
  AddOption(1001, QStringLiteral("towary"));
  AddField(100101, 1001, QStringLiteral("code"));
  AddField(100102, 1001, QStringLiteral("id_group"), 3,
           QStringLiteral("\"id_sys_option-rel\":1002"));
  // The negative option number files the field under a complex domain: -3 ends up in the field
  // list of domain 3, which the look-up of "x" below confirms.
  AddField(50301, -3, QStringLiteral("x"));
  // The id_sys_command member makes this field a parameter of command 77 as well, which is why
  // that command reports one parameter field further down.
  AddField(210101, 21, QStringLiteral("how_many"), 8, QStringLiteral("\"id_sys_command\":77"));
  commandRows = QStringLiteral("\"77\":{\"id\":77,\"name\":\"przelicz\"}");
  actionRows = QStringLiteral("\"9\":{\"id\":9,\"name\":\"wybierz\",\"id_sys_option\":1001}");
  Load();

  // Six requests is the cost of the dictionary in this fixture. The later tests count from it, so
  // 7 there means one more read after Load() and 8 means two.
  ASSERT_EQ(Requests(), 6);
  // sys_field stands here twice on purpose: the field table is asked for two times in a row before
  // the other tables. Changing the load order means changing this list.
  const char* tables[] = {"sys_field",  "sys_field",  "sys_table_domain",
                          "sys_option", "sys_action", "sys_command"};
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(Order(i).contains(QStringLiteral("\"name\":\"%1\"").arg(QLatin1String(tables[i]))))
        << Order(i).toStdString();

  // The system tables must point at the very option objects the descriptor hands out, hence the
  // pointer comparisons. An equal but separate copy would fail.
  TSysOptionDst* fieldOption = descriptor->GetSysOption(2);
  ASSERT_NE(fieldOption, nullptr);
  EXPECT_EQ(descriptor->GetFieldTable()->GetSysOption(), fieldOption);
  EXPECT_EQ(descriptor->GetOptionTable()->GetSysOption(), descriptor->GetSysOption(1));
  EXPECT_EQ(descriptor->GetComplexDomainTable()->GetSysOption(), descriptor->GetSysOption(7));
  // Option 2's fields: its own two, then its eight field rows.
  EXPECT_EQ(fieldOption->GetFieldList()->Count(), 10);

  TSysOptionDst* goods = descriptor->GetSysOption(1001);
  ASSERT_NE(goods, nullptr);
  // The two fields added above plus the two an option has of its own, the same sum as 2 + 8 = 10
  // for option 2.
  EXPECT_EQ(goods->GetFieldList()->Count(), 4);
  EXPECT_EQ(goods->FindOptionField(QStringLiteral("code")), descriptor->GetSysField(100101));
  // The field look-ups were resolved: a reference without an action points at its option.
  EXPECT_EQ(descriptor->GetSysField(100102)->GetLookupOptionId(), 1002);
  EXPECT_EQ(descriptor->GetComplexDomain(3)->GetFieldList()->FindFieldByName(QStringLiteral("x")),
            descriptor->GetSysField(50301));
  ASSERT_NE(descriptor->GetSysCommand(77), nullptr);
  EXPECT_EQ(descriptor->GetSysCommand(77)->GetParamFields()->Count(), 1);
  ASSERT_NE(descriptor->GetSysAction(9), nullptr);
  EXPECT_EQ(descriptor->GetSysAction(9)->GetOptionId(), 1001);
  // The kept tables are known by option.
  EXPECT_EQ(descriptor->FindKeptTable(5), descriptor->GetActionTable());
  EXPECT_EQ(descriptor->FindKeptTable(2), descriptor->GetFieldTable());
}

// A dictionary row is itself made of values, and each value checked here must refer to the field
// that describes it. The checks compare field pointers, so a value still bound to a temporary
// field of the same name would be caught.
TEST_F(DescriptorTest, BuiltInValuesOfTheDictionaryBindToTheRealDefinitionsFields) {
  // A field row and an option row that carry the row status member.
  AddField(100101, 1001, QStringLiteral("code"), 1, QStringLiteral("\"_sys_row_status\":2"));
  AddOption(1001, QStringLiteral("towary"), 31, 0, QStringLiteral("\"_sys_row_status\":1"));
  Load();

  TFieldDst* code = descriptor->GetSysField(100101);
  ASSERT_NE(code, nullptr);
  TSysOptionDst* fieldOption = descriptor->GetSysOption(2);
  TDataDstAbs* status = code->FindValue(QStringLiteral("_sys_row_status"));
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->GetField(), fieldOption->FindOptionField(QStringLiteral("_sys_row_status")));
  EXPECT_EQ(status->GetKey(), QStringLiteral("_sys_row_status"));
  EXPECT_EQ(status->GetText(), QStringLiteral("2"));
  EXPECT_EQ(code->GetIdValue()->GetField(), fieldOption->FindOptionField(QStringLiteral("id")));
  // Field 204 is option 2's description of "fieldname", and 101 below is option 1's description of
  // "name". Both must be the loaded definitions, reached by id here and not through the option's
  // field list.
  EXPECT_EQ(code->FindValue(QStringLiteral("fieldname"))->GetField(), descriptor->GetSysField(204));

  TSysOptionDst* goods = descriptor->GetSysOption(1001);
  TSysOptionDst* optionOption = descriptor->GetSysOption(1);
  EXPECT_EQ(goods->FindValue(QStringLiteral("_sys_row_status"))->GetField(),
            optionOption->FindOptionField(QStringLiteral("_sys_row_status")));
  EXPECT_EQ(goods->GetIdValue()->GetField(), optionOption->FindOptionField(QStringLiteral("id")));
  EXPECT_EQ(goods->FindValue(QStringLiteral("name"))->GetField(), descriptor->GetSysField(101));
}

// Checks the decision alone through MustFetchTable. The last two numbers given to AddOption vary
// the option's kind and its cache setting, so each option differs from the plain one in just what
// its cases need.
TEST_F(DescriptorTest, FetchOrKeepFollowsTheCacheTypeTheViewAndTheWhereText) {
  AddOption(9999999, QStringLiteral("zwykla"));
  // The ids 9999999 and 10000000 sit on either side of a limit: with the same settings the first
  // is kept and the second is fetched because of its id alone.
  AddOption(10000000, QStringLiteral("duza"));
  AddOption(3600, QStringLiteral("na_zywo"), 45);
  AddOption(3601, QStringLiteral("nigdy"), 31, 378);
  AddOption(3602, QStringLiteral("po_id"), 31, 377);
  AddOption(3603, QStringLiteral("zywa_trzymana"), 45, 376);
  // Option 3603 pairs the kind that makes 3600 fetch with a cache setting of its own, and is kept.
  // An explicit cache setting therefore outweighs the kind.
  Load();
  // Queued ahead for the first case that names a view. Cases with view 0 do not need it.
  Answer(QStringLiteral(
      R"({"1":{"id":1,"volatile":1,"static":1},"2":{"id":2,"static":1},)"
      R"("3":{"id":3,"volatile":1},"4":{"id":4,"sql_from":"x"},"5":{"id":5,"dynamic_sql":"y"}})"));
  // A where text forces a fetch, even for static view 2. Without one the view decides: view 1 is
  // both volatile and static and is kept, so static wins, while view 3 is only volatile and is
  // fetched. Views 4 and 5 carry SQL of their own and are fetched. View 999 has no row, and then
  // the option's own rule applies.
  struct TCase {
    qint64 view;
    const char* where;
    qint64 option;
    bool fetch;
  } cases[] = {
      {0, "", 9999999, false},
      {0, "", 10000000, true},
      {0, "", 3600, true},
      {0, "", 3601, true},
      {0, "", 3602, false},
      {0, "", 3603, false},
      {0, "code='A'", 9999999, true},
      {1, "", 9999999, false},
      {2, "code='A'", 9999999, true},
      {3, "", 9999999, true},
      {4, "", 9999999, true},
      {5, "", 9999999, true},
      {999, "", 9999999, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(descriptor->MustFetchTable(QString(), QLatin1String(c.where), c.view, c.option),
              c.fetch)
        << "view " << c.view << ", where " << c.where << ", option " << c.option;
  // The view table was read once, on its first use.
  EXPECT_EQ(Requests(), 7);
}

// The cache type is answered from the loaded option. It must be read correctly when an id has a
// package number in its upper 32 bits, and an unknown option must give no answer instead of a
// default.
TEST_F(DescriptorTest, TheGlobalStateReadsAnOptionsCacheTypeFromItsDefinition) {
  // The shift puts 2 above the low 32 bits: 2 * 4294967296 + 36 = 8589934628.
  const qint64 selectField = (qint64(2) << 32) | 36;
  AddOption(selectField, QStringLiteral("wybor"), 31, 377);
  // The cache setting has 7 in its upper half and 376 in its lower half. ctWhole is still expected
  // below, so the lower half has to decide.
  AddOption(3604, QStringLiteral("pakietowa"), 31, (qint64(7) << 32) | 376);
  Load();
  struct TCase {
    qint64 option;
    std::optional<TCacheType> cacheType;
  } cases[] = {
      {1, TCacheType::ctWhole},    {8, TCacheType::ctById}, {3, TCacheType::ctDefault},
      {3604, TCacheType::ctWhole}, {4242, std::nullopt},
  };
  // Option 3 exists but sets no cache type and gives ctDefault. Option 4242 does not exist and
  // gives nullopt, so callers can tell the two apart.
  for (const TCase& c : cases)
    EXPECT_EQ(descriptorAnswers.OptionCacheType(c.option), c.cacheType) << c.option;
  EXPECT_FALSE(OpensWholeListOnKey(selectField));
}

// Reads one row by id from a kept table whose option asks for local runs, with the configuration
// switched to remote, and expects an ordinary request on the main link.
TEST_F(DescriptorTest, ARowFetchedByIdComesOverTheMainLinkEvenForALocalRunOption) {
  AddOption(1001, QStringLiteral("towary"), 31, 0, QStringLiteral(R"("local_run":"1")"));
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  // The kept table is filled with row 5 only, so asking for row 7 later cannot be answered from
  // memory.
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"}})"));
  TTableDst* kept =
      descriptor
          ->GetTable(TTableRequest(1001).WithWorkContext(std::make_unique<TTestContext>(false)))
          .get();
  ASSERT_NE(kept, nullptr);
  // On a remote installation a local-run select would turn to the local service (and, without
  // it, tell the user so); a row by id never does.
  ASSERT_TRUE(GetConfigJSON()->local);
  // This setting is shared by the whole process, so it is switched off only after the kept table
  // has been read and is put back at the end for the tests that follow.
  GetConfigJSON()->local = false;
  Answer(QStringLiteral(R"({"7":{"id":7,"code":"C"}})"));
  TTableRowDstAbs* row = kept->GetRowById(true, 7);
  ASSERT_NE(row, nullptr);
  // Six for the dictionary, one for the kept table and one for row 7.
  EXPECT_EQ(Requests(), 8);
  EXPECT_TRUE(Order().contains(QStringLiteral("id = 7")));
  GetConfigJSON()->local = true;
}

// Goes through three ways of asking for a table: by id, with a where text and with a narrowing
// work context. The option is checked before anything is sent, so the count stays at six.
TEST_F(DescriptorTest, AnUnknownOptionIsToldAndSendsNothing) {
  Load();
  // One dialog is expected for each of the three calls below, since the message is shown again
  // every time.
  for (int i = 0; i < 3; ++i)
    dialogs.Expect(QStringLiteral("Brak opcji o id 4242 w systemie"), TModalResult::Ok);
  EXPECT_FALSE(descriptor->GetTable(4242));
  EXPECT_FALSE(descriptor->GetTable(TTableRequest(4242).WithWhere(QStringLiteral("id=1"))));
  EXPECT_FALSE(descriptor->GetTable(
      TTableRequest(4242).WithWorkContext(std::make_unique<TTestContext>(true))));
  EXPECT_EQ(Requests(), 6);
}

// A kept table is one object for the life of the descriptor: its rows may be dropped and read
// again, but the pointer callers hold stays the same.
TEST_F(DescriptorTest, AKeptTableIsReadOnceAndReadAgainWhenEmptied) {
  AddOption(1001, QStringLiteral("towary"));
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"},"6":{"id":6,"code":"B"}})"));
  // A context that does not narrow the rows leaves the table a kept one, which is why the plain
  // request below returns the same pointer without another read.
  TTableDst* kept =
      descriptor
          ->GetTable(TTableRequest(1001).WithWorkContext(std::make_unique<TTestContext>(false)))
          .get();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetRowCount(), 2);
  EXPECT_EQ(descriptor->GetTable(1001).get(), kept);
  EXPECT_EQ(Requests(), 7);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"name\":\"towary\"")));
  EXPECT_FALSE(Order().contains(QStringLiteral("where")));

  // An emptied table counts as not read, so the next GetTable sends a request and fills the same
  // object. The answer now holds one row, which shows that the old two did not survive.
  kept->ClearRows();
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"}})"));
  EXPECT_EQ(descriptor->GetTable(1001).get(), kept);
  EXPECT_EQ(Requests(), 8);
  EXPECT_EQ(kept->GetRowCount(), 1);
  EXPECT_FALSE(kept->IsFetched());
}

// A fetched table gets its own copy of the option and its fields, so that changes made for one
// answer cannot reach the shared definition. The ids are carried over, while the objects differ.
TEST_F(DescriptorTest, AFetchedTableHasAPrivateDefinitionAndOwnsItsWorkContext) {
  // The is_tree member is what brings the _can_choose column into the copied definition.
  AddOption(1001, QStringLiteral("towary"), 31, 0, QStringLiteral("\"is_tree\":1"));
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A","_can_choose":1}})"));
  TTableRef fetched =
      descriptor->GetTable(TTableRequest(1001)
                               .WithUserData(QStringLiteral("{\"a\":1}"))
                               .WithWorkContext(std::make_unique<TTestContext>(true)));
  ASSERT_TRUE(fetched);
  EXPECT_TRUE(fetched.IsFetched());
  EXPECT_TRUE(fetched->IsFetchedFlag());
  EXPECT_FALSE(fetched->GetContextKey().isEmpty());
  EXPECT_NE(fetched->GetWorkContext(), nullptr);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"user_data\":{\"a\":1}")));
  EXPECT_TRUE(Order().contains(QStringLiteral("work_context")));

  TSysOptionDst* own = fetched->GetSysOption();
  TSysOptionDst* shared = descriptor->GetSysOption(1001);
  // Everything after this compares the copy with the shared option, which would prove nothing if
  // both were one object, so the test stops here in that case.
  ASSERT_NE(own, shared);
  EXPECT_EQ(own->GetRowId(), 1001);
  EXPECT_TRUE(own->IsTree());
  TFieldDst* code = own->FindOptionField(QStringLiteral("code"));
  ASSERT_NE(code, nullptr);
  EXPECT_NE(code, shared->FindOptionField(QStringLiteral("code")));
  EXPECT_EQ(code->GetRowId(), 100101);
  // The system column of a tree came along; the id is the copy's own.
  EXPECT_NE(own->FindOptionField(QStringLiteral("_can_choose")), nullptr);
  EXPECT_EQ(own->FindOptionField(QStringLiteral("id")), own->GetFieldList()->GetField(0));
  // The rows must be bound to the copy's fields too. A value that referred to the shared "code"
  // field would mix the two definitions.
  EXPECT_EQ(fetched->FindRowById(5)->FindValue(QStringLiteral("code"))->GetField(), code);
}

// Follows ownership through TTableRef: a kept table is only pointed at, a fetched one is freed
// with the reference, and one that was taken out belongs to the taker.
TEST(TableRefTest, FreesExactlyTheFetchedTable) {
  // A table that tells when it is freed.
  struct TWatchedTable : TTableDst {
    explicit TWatchedTable(bool* freed) : Freed(freed) {}
    ~TWatchedTable() override { *Freed = true; }
    bool* Freed;
  };
  struct TCase {
    const char* name;
    bool fetched;
    bool taken;
  } cases[] = {{"kept", false, false}, {"fetched", true, false}, {"fetched, taken", true, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared ahead of the owners so that it is destroyed after them. In the kept and taken cases
    // the table is freed only when the iteration ends, and its destructor still writes here.
    bool freed = false;
    std::unique_ptr<TTableDst> own = PMake<TWatchedTable>(&freed);
    // The plain pointer is taken first because the fetched cases move the owner away on creating
    // the reference.
    TTableDst* table = own.get();
    // Lives outside the inner block, so a taken table outlasts the reference it came from.
    std::unique_ptr<TTableDst> taken;
    {
      TTableRef ref = c.fetched ? TTableRef::Fetched(std::move(own)) : TTableRef::Kept(table);
      EXPECT_EQ(ref.get(), table);
      EXPECT_EQ(ref.IsFetched(), c.fetched);
      // Moving hands the table on and leaves nothing behind to free it twice.
      TTableRef moved = std::move(ref);
      EXPECT_FALSE(ref);
      EXPECT_EQ(moved.get(), table);
      if (c.taken) {
        taken = moved.TakeFetched();
        EXPECT_EQ(taken.get(), table);
        EXPECT_FALSE(moved);
      }
    }
    // Only the plain fetched case is freed when the block closes. A kept table still belongs to
    // "own", and a taken one to "taken".
    EXPECT_EQ(freed, c.fetched && !c.taken);
  }
}

// Deciding whether a row belongs to a package needs option 39's table, which is set never to be
// kept. The test asks twice and expects a read each time and no kept table left behind.
TEST_F(DescriptorTest, APackageTableFetchedToAnswerARowIsFreedAfterIt) {
  AddOption(39, QStringLiteral("sys_row_package"), 31, 378);
  AddOption(1001, QStringLiteral("towary"));
  Load();
  // Row ids with 2 in the upper 32 bits: 8589934593 and 8589934594. The company number is set to
  // "2" below to match that upper half.
  const qint64 claimed = (qint64(2) << 32) + 1;
  const qint64 unclaimed = (qint64(2) << 32) + 2;
  Answer(QStringLiteral(R"({"%1":{"id":%1},"%2":{"id":%2}})").arg(claimed).arg(unclaimed));
  TTableDst* goods = descriptor->GetTable(1001).get();
  ASSERT_NE(goods, nullptr);
  const QString savedCompany = GetCompanyDatabaseNumber();
  SetCompanyDatabaseNumber(QStringLiteral("2"));
  // Each question reads the package table afresh; the sanitizer's leak check sees each one freed.
  for (int question = 0; question < 2; ++question)
    Answer(QStringLiteral(R"({"1":{"id":1,"id_sys_option":1001,"id_row":%1}})").arg(claimed));
  // The results are stored first and compared only after the company number has been put back,
  // because that number is shared by the whole process.
  const bool claimedIsUnpackaged = goods->FindRowById(claimed)->IsUnpackagedRow();
  const bool unclaimedIsUnpackaged = goods->FindRowById(unclaimed)->IsUnpackagedRow();
  SetCompanyDatabaseNumber(savedCompany);
  EXPECT_FALSE(claimedIsUnpackaged);
  EXPECT_TRUE(unclaimedIsUnpackaged);
  // Six for the dictionary, one for the goods table and one for each of the two questions.
  EXPECT_EQ(Requests(), 9);
  EXPECT_EQ(descriptor->FindKeptTable(39), nullptr);
}

// While ids are being collected, GetRow returns null and only notes what is missing. One later
// request then reads all the noted rows of an option together, instead of one request per row.
TEST_F(DescriptorTest, RowsForDisplayAreCollectedAndReadInOneBatch) {
  Load();
  SetCollectingRowIds(true);
  EXPECT_EQ(descriptor->GetRow(5, 8), nullptr);
  EXPECT_EQ(descriptor->GetRow(6, 8), nullptr);
  // Asking for row 5 a second time must not list it twice: the pending text below holds [5,6]
  // under option 8.
  EXPECT_EQ(descriptor->GetRow(5, 8), nullptr);
  SetCollectingRowIds(false);
  EXPECT_EQ(Requests(), 6);
  EXPECT_EQ(descriptor->GetGlobalRowCache()->GetPendingJson(), QStringLiteral("{\"8\":[5,6]}"));

  // Only row 5 comes back although 5 and 6 are asked for, which sets up the absent case.
  Answer(QStringLiteral(R"({"5":{"id":5,"login":"jan"}})"));
  descriptor->GetGlobalRowCache()->FetchPendingRows();
  EXPECT_EQ(Requests(), 7);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id in (5,6)\"")))
      << Order().toStdString();
  EXPECT_FALSE(descriptor->GetGlobalRowCache()->HasPendingRows());
  EXPECT_EQ(Text(descriptor->GetRow(5, 8), "login"), QStringLiteral("jan"));
  // The id the server did not return is absent: never asked again.
  EXPECT_TRUE(descriptor->GetGlobalRowCache()->IsAbsent(6, 8));
  EXPECT_EQ(descriptor->GetRow(6, 8), nullptr);
  // Neither request may leave anything pending: row 6 is known to be absent and row 5 is already
  // cached.
  descriptor->GetGlobalRowCache()->RequestRow(6, 8);
  descriptor->GetGlobalRowCache()->RequestRow(5, 8);
  EXPECT_FALSE(descriptor->GetGlobalRowCache()->HasPendingRows());
  EXPECT_EQ(Requests(), 7);
  EXPECT_EQ(descriptor->GetRow(0, 8), nullptr);
}

// The server may describe the columns together with the rows. Such fields are added to the fetched
// table's private definition, and only the first element of "tables" counts for this table.
TEST_F(DescriptorTest, ADynamicAnswerBuildsTheFetchedTablesDefinition) {
  AddOption(1001, QStringLiteral("zestawienie"), 31, 378, QStringLiteral("\"is_dynamic\":1"));
  AddField(100101, 1001, QStringLiteral("name"));
  Load();
  // Field 9001 is new to the option. Field 9002 repeats the name of a copied field and is meant to
  // be ignored, title included.
  Answer(QStringLiteral(
      R"({"tables":[{"sys_field":[{"id":9001,"fieldname":"amount","title":"Kwota"},)"
      R"({"id":9002,"fieldname":"name","title":"Inna nazwa"}],"rows":{"1":{"id":1,"name":"a","amount":"12.5"}}},)"
      R"({"sys_field":[{"fieldname":"other"}],"rows":{"2":{"id":2,"other":"b"}}}],"success":1})"));
  TTableRef table = descriptor->GetTable(1001);
  ASSERT_TRUE(table.IsFetched());
  ASSERT_EQ(table->GetRowCount(), 1);
  TSysOptionDst* own = table->GetSysOption();
  TFieldDst* amount = own->FindOptionField(QStringLiteral("amount"));
  ASSERT_NE(amount, nullptr);
  EXPECT_TRUE(amount->IsDynamic());
  EXPECT_EQ(amount->GetRowId(), 9001);
  // The copied field stays; the second element's fields are not the table's.
  EXPECT_EQ(own->FindOptionField(QStringLiteral("name"))->GetFieldDefinition()->Title,
            QStringLiteral("name"));
  EXPECT_EQ(own->FindOptionField(QStringLiteral("other")), nullptr);
  EXPECT_EQ(table->FindRowById(1)->FindValue(QStringLiteral("amount"))->GetField(), amount);
  EXPECT_EQ(Text(table->FindRowById(1), "amount"), QStringLiteral("12.5"));

  // Read again in place: the rows come back, the fields are not added twice.
  table->ClearRows();
  Answer(QStringLiteral(
      R"({"tables":[{"sys_field":[{"fieldname":"amount"}],"rows":{"3":{"id":3,"amount":"1"}}}]})"));
  // Works on the same table and definition. The answer names "amount" again, this time without an
  // id, and the field made by the first read must be found by its name and reused.
  TTableFactory::RefetchDynamicTable(table.get(), QString(), nullptr, QStringLiteral("id=3"));
  EXPECT_EQ(table->GetRowCount(), 1);
  // Same pointer as before, so values and callers that refer to the field stay valid.
  EXPECT_EQ(own->FindOptionField(QStringLiteral("amount")), amount);
}

// The base address is derived from the text of parameter 17 on each call. The cases cover cutting
// at the first of several matches, adding a missing final slash and leaving an existing one alone.
TEST_F(DescriptorTest, TheForwardedDocumentsAddressEndsBeforeItsFirstForwardDocPart) {
  AddOption(3, QStringLiteral("sys_param"));
  Load();
  Answer(QStringLiteral(R"({"17":{"id":17,"name":"forwarddoc_url","value":""}})"));
  EXPECT_EQ(descriptor->GetForwardDocBaseUrl(), QString());
  TDataDstAbs* value = descriptor->GetSysParamValue(17);
  // The empty value stands in for a missing parameter and is one shared object. The test must not
  // go on to write into it, as every later look-up that finds nothing would see that text.
  ASSERT_NE(value, TDataDstAbs::GetEmptyValue());
  // In the last case nothing stands before the marker, and the result stays empty instead of
  // becoming a bare slash.
  const char* cases[][2] = {
      {"https://demo.invalid/forwarddoc/a/forwarddoc", "https://demo.invalid/"},
      {"https://demo.invalid/app", "https://demo.invalid/app/"},
      {"https://demo.invalid/", "https://demo.invalid/"},
      {"/forwarddoc", ""},
  };
  for (const auto& c : cases) {
    // Changes the value inside the kept table, so the next call sees the new text without a
    // request and the count stays at 7.
    value->SetText(QLatin1String(c[0]));
    EXPECT_EQ(descriptor->GetForwardDocBaseUrl(), QLatin1String(c[1])) << c[0];
  }
  EXPECT_EQ(descriptor->GetSysParamValue(99), TDataDstAbs::GetEmptyValue());
  EXPECT_EQ(Requests(), 7);
}

// Captions come from option 27's table, with a second table of translations per language. An empty
// or missing translation falls back to the original text, and both reads happen once.
TEST_F(DescriptorTest, TranslationsAreReadOncePerLanguageAndOption) {
  Load();
  Answer(QStringLiteral(
      R"({"1":{"id":1,"name":"close","caption":"Zamknij"},"2":{"id":2,"name":"save","caption":"Zapisz"}})"));
  // None of these language numbers leads to a translation read. They give the original caption, so
  // a single request for the captions serves all three.
  for (qint64 language : {qint64(0), qint64(-5), qint64(390)})
    EXPECT_EQ(descriptor->GetTranslatedCaption(QStringLiteral("close"), language),
              QStringLiteral("Zamknij"));
  EXPECT_EQ(Requests(), 7);

  // Row 1 translates the caption but has an empty name, and row 2 has an empty caption. Both gaps
  // are used below to check the fallback.
  Answer(QStringLiteral(
      R"({"40":{"id":40,"id_languages":7,"id_sys_option":27,"id_row":1,)"
      R"("translate":{"caption":"Close","name":""}},)"
      R"("41":{"id":41,"id_languages":7,"id_sys_option":27,"id_row":2,"translate":{"caption":""}}})"));
  EXPECT_EQ(descriptor->GetTranslatedCaption(QStringLiteral("close"), 7), QStringLiteral("Close"));
  EXPECT_EQ(Requests(), 8);
  EXPECT_TRUE(
      Order().contains(QStringLiteral("\"where\":\"id_languages = 7 and id_sys_option = 27\"")));
  TTableRowDstAbs* close =
      descriptor->GetTable(27)->FindRowWhere(QStringLiteral("name"), QStringLiteral("close"));
  // The translated name is empty, so the row's own "close" is returned.
  EXPECT_EQ(GetTranslation()->GetRowFieldText(close, QStringLiteral("name"), 27, 7),
            QStringLiteral("close"));
  EXPECT_EQ(descriptor->GetTranslatedCaption(QStringLiteral("save"), 7), QStringLiteral("Zapisz"));
  EXPECT_EQ(GetTranslation()->GetValueText(close->FindValue(QStringLiteral("caption")),
                                           TDataTextType::dttString, 7),
            QStringLiteral("Close"));
  // An unknown name gives an empty string, and the miss does not cause another read.
  EXPECT_EQ(descriptor->GetTranslatedCaption(QStringLiteral("missing"), 7), QString());
  EXPECT_EQ(Requests(), 8);
}

// An early question must not be remembered as a failure. Before the dictionary is there it gives
// null and sends nothing, and the same language and option must work after Load().
TEST_F(DescriptorTest, TranslationsAskedForBeforeTheDictionaryAreReadOnceItIsThere) {
  TTranslation* translation = GetTranslation();
  EXPECT_EQ(translation->GetLangSysOption(translation->GetLanguage(7), 27), nullptr);
  EXPECT_EQ(Requests(), 0);

  Load();
  // The answers are used in order: first the captions of option 27, then their translations into
  // language 7. Swapped, each table would be filled from the other's rows.
  Answer(QStringLiteral(R"({"1":{"id":1,"name":"close","caption":"Zamknij"}})"));
  Answer(QStringLiteral(
      R"({"40":{"id":40,"id_languages":7,"id_sys_option":27,"id_row":1,"translate":{"caption":"Close"}}})"));
  EXPECT_EQ(descriptor->GetTranslatedCaption(QStringLiteral("close"), 7), QStringLiteral("Close"));
  EXPECT_EQ(Requests(), 8);
}

// An override changes a field's title and description only if its "visible" condition is present
// and holds. "code" passes, "name" has a failing condition and "unit" has none at all, so both of
// these keep their titles.
TEST_F(DescriptorTest, ColumnOverridesApplyWhereTheirConditionHolds) {
  AddOption(
      1001, QStringLiteral("towary"), 31, 0,
      QStringLiteral(
          R"("change_columns":[{"fieldname":"code","title":"Symbol","description":"Kod towaru",)"
          R"("visible":{"x":1}},{"fieldname":"name","title":"Nigdy","visible":{"x":0}},)"
          R"({"fieldname":"unit","title":"Bez warunku"}])"));
  AddField(100101, 1001, QStringLiteral("code"));
  AddField(100102, 1001, QStringLiteral("name"));
  AddField(100103, 1001, QStringLiteral("unit"));
  // Set before Load() so that it is in place when the definitions are built. It stands in for real
  // condition evaluation and holds only when "x" reads as 1.
  conditions.condition = [](TJsonValue* condition) {
    return condition->GetChildString(QStringLiteral("x")) == QLatin1String("1");
  };
  Load();
  TSysOptionDst* goods = descriptor->GetSysOption(1001);
  EXPECT_EQ(goods->FindOptionField(QStringLiteral("code"))->GetFieldDefinition()->GetTitle(),
            QStringLiteral("Symbol"));
  EXPECT_EQ(goods->FindOptionField(QStringLiteral("code"))->GetFieldDefinition()->Description,
            QStringLiteral("Kod towaru"));
  // The fixture titles a field with its own name, so reading "name" back shows that the override
  // was not applied.
  EXPECT_EQ(goods->FindOptionField(QStringLiteral("name"))->GetFieldDefinition()->Title,
            QStringLiteral("name"));
  EXPECT_EQ(goods->FindOptionField(QStringLiteral("unit"))->GetFieldDefinition()->Title,
            QStringLiteral("unit"));
}

// With nothing installed to run scripts, a condition that names a script counts as false. An empty
// list and a script id of 0 name no script, so those overrides apply. An empty "visible" is thus
// different from a missing one, which leaves the field unchanged.
TEST_F(DescriptorTest, WithoutTheScriptPartOnlyOverridesThatNameNoScriptApply) {
  AddOption(
      1001, QStringLiteral("towary"), 31, 0,
      QStringLiteral(
          R"("change_columns":[{"fieldname":"code","title":"Symbol","visible":[{"id_sys_script":12}]},)"
          R"({"fieldname":"name","title":"Nazwa towaru","visible":[]},)"
          R"({"fieldname":"unit","title":"Jednostka","visible":[{"id_sys_script":0}]}])"));
  AddField(100101, 1001, QStringLiteral("code"));
  AddField(100102, 1001, QStringLiteral("name"));
  AddField(100103, 1001, QStringLiteral("unit"));
  Load();
  TSysOptionDst* goods = descriptor->GetSysOption(1001);
  auto title = [goods](const char* name) {
    return goods->FindOptionField(QLatin1String(name))->GetFieldDefinition()->GetTitle();
  };
  EXPECT_EQ(title("code"), QStringLiteral("code")) << "a script nothing can run was taken as true";
  EXPECT_EQ(title("name"), QStringLiteral("Nazwa towaru"));
  EXPECT_EQ(title("unit"), QStringLiteral("Jednostka"));
}

// Checks the fallback rule in each form a condition can take: absent, empty, a list, a plain
// object or an object keyed by row id. One non-zero id_sys_script is enough to make it false.
TEST(ConditionsWithoutTheScriptPart, HoldOnlyWhenTheyNameNoScript) {
  struct TCase {
    const char* json;
    bool holds;
  } cases[] = {
      {nullptr, true},
      {"[]", true},
      {R"([{"id_sys_script":0}])", true},
      {R"({"x":1})", true},
      {R"([{"id_sys_script":9}])", false},
      {R"([{"id_sys_script":9,"id_sys_const_list-logical_condition":164}])", false},
      {R"({"1":{"id":1,"id_sys_script":9}})", false},
  };
  // The test means something only with no real service installed. Service<IConditionScripts>()
  // must then supply the fallback used below.
  ASSERT_EQ(InstalledService<IConditionScripts>(), nullptr);
  IConditionScripts& scripts = Service<IConditionScripts>();
  TPObject context;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.json ? c.json : "no condition");
    // As a row holds it: its "visible" member.
    std::unique_ptr<TJsonValue> row(PNew<TJsonValue>());
    if (c.json)
      TJsonParser::Parse(QStringLiteral("{\"visible\":%1}").arg(QString::fromUtf8(c.json)),
                         row.get());
    TJsonValue* condition = row->FindChild(QStringLiteral("visible"));
    // Guards the table itself: if a case's JSON failed to parse, no condition would be found and
    // the case would quietly repeat the null one.
    ASSERT_EQ(condition != nullptr, c.json != nullptr);
    EXPECT_EQ(EvaluateConditionValue(condition), c.holds);
    EXPECT_EQ(scripts.EvaluateConditionForSource(condition, &context), c.holds);
    EXPECT_EQ(scripts.EvaluateConditionForEdit(condition, &context), c.holds);
    EXPECT_EQ(scripts.EvaluateConditionForRow(condition, nullptr), c.holds);
  }
  // For script id 0 the answer is the opposite of the first argument. For a non-zero id, which
  // cannot be run here, it is false either way.
  EXPECT_TRUE(EvaluateScriptById(false, 0));
  EXPECT_FALSE(EvaluateScriptById(true, 0));
  EXPECT_FALSE(EvaluateScriptById(false, 9));
  EXPECT_FALSE(EvaluateScriptById(true, 9));
}

// Reads the positions of invoice 3 through the field that links them to their parent, then names
// two unsuitable parent fields to see what an administrator is told.
TEST_F(DescriptorTest, ChildRowsAreReadByTheParentFieldAndAdministratorsHearOfBadFields) {
  AddOption(1004, QStringLiteral("invoice"));
  AddOption(1005, QStringLiteral("invoice_pos"));
  AddField(100401, 1004, QStringLiteral("positions"), 100,
           QStringLiteral("\"id_sys_option-pos\":1005"));
  AddField(100501, 1005, QStringLiteral("id_invoice"), 3);
  AddField(100502, 1005, QStringLiteral("name"));
  Load();
  // The parent table only needs its option and is not read, so the first request after the
  // dictionary is the one for the children.
  std::unique_ptr<TTableDst> owned = TTableFactory::CreateBoundTable(1004);
  TTableDst* invoices = owned.get();
  Answer(QStringLiteral(R"({"9":{"id":9,"id_invoice":3,"name":"a"}})"));
  // With an empty parent field name the link field is found without help: the request filters on
  // id_invoice.
  std::unique_ptr<TTableDst> children =
      descriptor->GetChildRows(invoices, descriptor->GetSysField(100401), QString(), 3);
  ASSERT_NE(children, nullptr);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id_invoice = 3\"")));
  EXPECT_EQ(children->GetRowCount(), 1);

  SetAdmin(true);
  // The messages match the two calls below in order: id_doc does not exist in the child option,
  // and "name" exists but is not a reference to another table.
  dialogs.Expect(
      QStringLiteral("Nie znaleziono pola id_parent dla tabeli invoice_pos nazwa pola: id_doc"),
      TModalResult::Ok);
  dialogs.Expect(QStringLiteral("nazwa pola: name nie jest polem zewnętrznym!!!"),
                 TModalResult::Ok);
  Answer(QStringLiteral("{}"));
  Answer(QStringLiteral("{}"));
  std::unique_ptr<TTableDst> none = descriptor->GetChildRows(
      invoices, descriptor->GetSysField(100401), QStringLiteral("id_doc"), 3);
  std::unique_ptr<TTableDst> named = descriptor->GetChildRows(
      invoices, descriptor->GetSysField(100401), QStringLiteral("name"), 3);
  EXPECT_NE(named, nullptr);
}

// A request may return a field's value under a column name of its own. The table then needs an
// extra field with that name, so that the values in the answer have something to bind to.
TEST_F(DescriptorTest, RequestColumnsUnderOtherNamesResolveToTheirFields) {
  AddOption(1001, QStringLiteral("towary"));
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  std::unique_ptr<TJsonValue> params = PMake<TJsonValue>();
  // Both columns refer to field 100101, but only "kod" differs from the field's real name. That is
  // why one additional field is counted below, not two.
  TJsonParser::Parse(
      QStringLiteral(
          R"({"a":[{"name":"kod","id_sys_field":100101},{"name":"code","id_sys_field":100101}]})"),
      params.get());
  Answer(QStringLiteral(R"({"5":{"id":5,"kod":"A"}})"));
  std::unique_ptr<TTableDst> table =
      TTableFactory::CreateLoadedTable(nullptr, params->FindChild(QStringLiteral("a")), 0, 1001);
  ASSERT_NE(table, nullptr);
  ASSERT_NE(table->GetAdditionalFields(), nullptr);
  EXPECT_EQ(table->GetAdditionalFields()->Count(), 1);
  TFieldDstAbs* alias = table->FindField(QStringLiteral("kod"));
  ASSERT_NE(alias, nullptr);
  // Aliases are numbered upwards from -1000000, which keeps them apart from the positive ids of
  // real fields. The next one, for "symbol", gets -999999.
  EXPECT_EQ(alias->GetRowId(), -1000000);
  EXPECT_EQ(alias->GetFieldDefinition()->Name, QStringLiteral("kod"));
  EXPECT_EQ(table->FindRowById(5)->FindValue(QStringLiteral("kod"))->GetField(), alias);
  // A field asked for by id under another name gets an alias too, the same one every time.
  TFieldDstAbs* other = table->FindField(QStringLiteral("symbol"), 100101);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->GetRowId(), -999999);
  EXPECT_EQ(table->FindField(QStringLiteral("symbol"), 100101), other);
  // When the name asked for is the field's own, the shared field is returned and no alias is made.
  EXPECT_EQ(table->FindField(QStringLiteral("code"), 100101), descriptor->GetSysField(100101));
}

// Option 33 is set never to be kept, yet the descriptor has to hold on to its view rows, because
// callers keep pointers to them. A second question and a question about an unknown view are both
// answered from that one read.
TEST_F(DescriptorTest, ASystemTableThatIsNeverKeptIsStillReadOnceAndFreedWithTheDescriptor) {
  AddOption(33, QStringLiteral("sys_view"), 31, 378);
  Load();
  Answer(QStringLiteral(R"({"1":{"id":1,"name":"widok","volatile":1}})"));
  TSysViewData* view = descriptor->GetSysView(1);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->IsVolatile());
  EXPECT_EQ(descriptor->GetSysView(1), view);
  EXPECT_EQ(descriptor->GetSysView(2), nullptr);
  EXPECT_EQ(Requests(), 7);
  // The table is reached through its row, since it is a fetched table and not one of the kept
  // ones. Neither pointer may be used once the descriptor is gone.
  auto* viewTable = dynamic_cast<TTableDst*>(view->GetTable());
  ASSERT_NE(viewTable, nullptr);
  EXPECT_TRUE(viewTable->IsFetchedFlag());
  // Its private definition goes with it when the descriptor is freed.
  descriptor.reset();
}

// A table can be a member of a JSON object, where its key is the member name. Selecting again
// replaces its rows but must leave that key alone, or the holder could no longer find it.
TEST_F(DescriptorTest, ATableHeldAsAMemberKeepsItsKeyWhenSelectedAgain) {
  AddOption(1001, QStringLiteral("towary"));
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  std::unique_ptr<TJsonValue> holder = PMake<TJsonValue>();
  std::unique_ptr<TTableDst> made = TTableFactory::CreateBoundTable(1001);
  ASSERT_NE(made, nullptr);
  TTableDst* table = made.get();
  // Set before the table is added, so that the holder takes it in under this name.
  table->SetKey(QStringLiteral("pozycje"));
  // The holder owns its members.
  ASSERT_TRUE(holder->AddChild(made.release()));

  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"}})"));
  table->SelectWhere(QString(), QString(), nullptr);
  EXPECT_EQ(table->GetRowCount(), 1);
  EXPECT_EQ(table->GetKey(), QStringLiteral("pozycje"));
  EXPECT_EQ(holder->FindChild(QStringLiteral("pozycje")), table);
  EXPECT_TRUE(holder->GetJson().startsWith(QStringLiteral(R"({"pozycje":{"5":)")))
      << holder->GetJson().toStdString();
}

// SelectWhere uses the condition passed to it only when the work context narrows the rows. The
// three selects cover no context, a narrowing one and the saved-settings table, which has its own
// source for the condition.
TEST_F(DescriptorTest, ATableSelectsItselfAgainWithTheConditionOfANarrowingWindow) {
  AddOption(1001, QStringLiteral("towary"));
  AddOption(74, QStringLiteral("sys_filter_cond_settings"), 31, 378);
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  std::unique_ptr<TTableDst> table = TTableFactory::CreateBoundTable(1001);
  ASSERT_NE(table, nullptr);

  // A window that does not narrow the rows: the stored where text (none) is sent.
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"},"6":{"id":6,"code":"B"}})"));
  // No context is given, so the condition is left out of the request, both rows arrive and the
  // table does not count as fetched.
  table->SelectWhere(QString(), QStringLiteral("code='A'"), nullptr);
  EXPECT_FALSE(Order().contains(QStringLiteral("where")));
  EXPECT_EQ(table->GetRowCount(), 2);
  EXPECT_TRUE(table->IsLoaded());
  EXPECT_FALSE(table->IsFetched());

  // A narrowing one: its condition becomes the where text and the rows carry its key.
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"}})"));
  table->SelectWhere(QStringLiteral("{\"u\":1}"), QStringLiteral("code='A'"),
                     std::make_unique<TTestContext>(true));
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"code='A'\"")));
  EXPECT_TRUE(Order().contains(QStringLiteral("\"user_data\":{\"u\":1}")));
  EXPECT_EQ(table->GetRowCount(), 1);
  // The condition is also stored in the table, not just sent.
  EXPECT_EQ(table->GetWhereText(), QStringLiteral("code='A'"));
  EXPECT_TRUE(table->IsFetched());

  // The saved-settings table takes the saved-settings text instead.
  std::unique_ptr<TTableDst> settings = TTableFactory::CreateBoundTable(74);
  // This text is held globally, so it is cleared right after the select and before the checks.
  SetSavedSettingsConditionText(QStringLiteral("id=9"));
  Answer(QStringLiteral("{}"));
  settings->SelectWhere(QString(), QStringLiteral("id>0"), std::make_unique<TTestContext>(true));
  SetSavedSettingsConditionText(QString());
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id=9\""))) << Order().toStdString();
  // An answer without rows leaves the table not loaded.
  EXPECT_FALSE(settings->IsLoaded());
}

// A row removed from a fetched table must also go from the option's kept table, or later readers
// of the kept table would still see it. Rows that were not removed stay.
TEST_F(DescriptorTest, ARowRemovedFromAFetchedTableLeavesTheKeptTableToo) {
  AddOption(1001, QStringLiteral("towary"));
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"},"6":{"id":6,"code":"B"}})"));
  TTableDst* kept = descriptor->GetTable(1001).get();
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"}})"));
  std::unique_ptr<TTableDst> fetched =
      descriptor->FetchTable(TTableRequest(1001).WithWhere(QStringLiteral("code='A'")));
  ASSERT_EQ(fetched->GetRowCount(), 1);
  fetched->RemoveRow(fetched->FindRowById(5), false);
  EXPECT_EQ(fetched->GetRowCount(), 0);
  EXPECT_EQ(kept->FindRowById(5), nullptr);
  EXPECT_NE(kept->FindRowById(6), nullptr);
  // The kept table's own removals touch nothing else.
  EXPECT_TRUE(kept->RemoveRow(kept->FindRowById(6), false));
  EXPECT_EQ(kept->GetRowCount(), 0);
  // A null row is accepted and reported as nothing removed.
  EXPECT_FALSE(descriptor->RemoveRowFromKeptTable(kept, nullptr));
}

// Compares a table that belongs to an option with one held inside a value. The held one must not
// decide to fetch from the option's settings, nor pass its removals on to the kept table.
TEST_F(DescriptorTest, ATableHeldInAValueIsNeverFetchedAfreshAndKeepsItsRemovalsToItself) {
  AddOption(1001, QStringLiteral("towary"));
  AddOption(1002, QStringLiteral("ruchy"), 31, 378);
  AddField(100101, 1001, QStringLiteral("code"));
  Load();
  Answer(QStringLiteral(R"({"5":{"id":5,"code":"A"},"6":{"id":6,"code":"B"}})"));
  TTableDst* kept = descriptor->GetTable(1001).get();
  ASSERT_EQ(kept->GetRowCount(), 2);

  // An option never kept is fetched afresh; the table held in a value answers its own flag.
  std::unique_ptr<TTableDst> plain = TTableFactory::CreateBoundTable(1002);
  EXPECT_TRUE(plain->MustFetch());
  std::unique_ptr<TTableDomainDst> held = PMake<TTableDomainDst>();
  held->SetSysOption(descriptor->GetSysOption(1002));
  EXPECT_FALSE(held->MustFetch());

  // Both read for a narrowing window; only the option's own table mirrors a removal.
  TTestContext narrowing;
  // Each case removes an id the kept table also has: 5 through the held table, where the kept row
  // must stay, and 6 through the option's own table, where it must go.
  struct TCase {
    std::unique_ptr<TTableDst> table;
    qint64 id;
    bool keptStays;
  } cases[] = {{PMake<TTableDomainDst>(), 5, true},
               {TTableFactory::CreateBoundTable(1001), 6, false}};
  for (const TCase& c : cases) {
    TTableDst* table = c.table.get();
    // The held table is created without an option, while CreateBoundTable has already set one.
    if (!table->GetSysOption()) table->SetSysOption(descriptor->GetSysOption(1001));
    // Taking the key from the context is enough to mark the table as fetched. No request is sent,
    // so the count stays at 7 to the end.
    table->SetContextKeyFrom(&narrowing);
    EXPECT_TRUE(table->IsFetched());
    // The row is made locally with just an id, because the matching row in the kept table is found
    // by that id.
    std::unique_ptr<TTableRowDstAbs> made = table->CreateNewRow();
    made->SetRowId(c.id);
    TTableRowDstAbs* row = table->AddRow(std::move(made), 1);
    ASSERT_TRUE(row);
    EXPECT_TRUE(table->RemoveRow(row, false));
    EXPECT_EQ(kept->FindRowById(c.id) != nullptr, c.keptStays) << c.id;
  }
  EXPECT_EQ(Requests(), 7);
}

TEST_F(DescriptorTest, OnlyComplexDomainTwelveHasAStandInAndOnlyWhileTheDictionaryLoads) {
  Load();
  EXPECT_EQ(descriptor->GetDefaultComplexDomain(12), nullptr);
  dialogs.Expect(QStringLiteral("Brak określenia domeny złożonej podczas inicjacji bazy danych."),
                 TModalResult::Ok);
  EXPECT_EQ(descriptor->GetDefaultComplexDomain(5), nullptr);
  // Helper fields are built in and found by name, with their titles and hidden flags already set.
  // A name that is not among them gives null.
  EXPECT_NE(descriptor->GetHelperField(QStringLiteral("order_no")), nullptr);
  EXPECT_EQ(descriptor->GetHelperField(QStringLiteral("order_no"))->GetFieldDefinition()->Title,
            QStringLiteral("Lp"));
  EXPECT_TRUE(descriptor->GetHelperField(QStringLiteral("id_sys_const_list-report_row_state"))
                  ->GetFieldDefinition()
                  ->Hidden);
  EXPECT_EQ(descriptor->GetHelperField(QStringLiteral("other")), nullptr);
}
