// Rules of the option manager's record operations: the look-up action of a new row's economic
// event under the built-in master option 22, what group edit copies of a sub-table, and the
// question about a saved row the window's filters no longer show.

#include <gtest/gtest.h>

#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/TextValues.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "foundation/JsonParser.h"
#include "options/OptionManager.h"
#include "support/ScriptedDialogs.h"

namespace {

constexpr qint64 BuiltIn(qint64 number) { return (qint64(2) << 32) + number; }

// A master whose option and model a test sets.
class TMasterManager : public TOptionManager {
public:
  using TOptionManagerAbs::FModel;
  using TOptionManagerAbs::FOptionId;
};

// A detail manager whose new-row buffer a test sets.
class TDetailManager : public TOptionManager {
public:
  using TOptionManager::ApplyEconomicEventRule;
  using TOptionManager::FEditBuffer;
};

class EconomicEventRuleTest : public DataModelTest {
protected:
  static constexpr qint64 Events = 6000;
  static constexpr qint64 Documents = 6100;

  void SetUp() override {
    DataModelTest::SetUp();
    masterDefinition.Name = QStringLiteral("id_economics_event_def");
    masterDefinition.RelatedOptionId = Events;
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"6000":{"id":6000},"6100":{"id":6100}})"),
        JsonObjectOf(
            {FieldRowJson(60001, Events, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(60002, Events, QStringLiteral("id_sys_const_list-economics_event_kind"),
                          QStringLiteral("8")),
             FieldRowJson(61001, Documents, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(61002, Documents, QStringLiteral("id_economics_event_def"),
                          QStringLiteral("8"))}));
    // Two event definitions: a sale of the kind the rule names and a purchase of another kind.
    db->AddTable(Events,
                 QStringLiteral(R"({"1":{"id":1,"id_sys_const_list-economics_event_kind":%1},)"
                                R"("2":{"id":2,"id_sys_const_list-economics_event_kind":%2}})")
                     .arg(BuiltIn(85))
                     .arg(BuiltIn(86)));
  }
  TTestDataBase* db = nullptr;
  // Outlives the tables whose values point at it.
  TDataDefinition masterDefinition;
};

TEST_F(EconomicEventRuleTest, AnEventOfKind85UnderMaster22IsChosenThroughAction24) {
  struct Case {
    const char* name;
    qint64 masterOption;
    qint64 event;
    qint64 expected;
  };
  for (const Case& c : {
           Case{"master 22, event of kind 85", BuiltIn(22), 1, BuiltIn(24)},
           Case{"master 22, event of another kind", BuiltIn(22), 2, 0},
           Case{"master 22, no event", BuiltIn(22), 0, 0},
           Case{"master 22, an event not known", BuiltIn(22), 9, 0},
           Case{"another built-in master", BuiltIn(23), 1, 0},
           Case{"number 22 of another package", (qint64(3) << 32) + 22, 1, 0},
           Case{"a company option numbered 22", 22, 1, 0},
       }) {
    SCOPED_TRACE(c.name);
    TMasterManager master;
    master.FOptionId = c.masterOption;
    TTableDst* table = db->AddTable(
        Documents, QStringLiteral(R"({"10":{"id":10,"id_economics_event_def":%1}})").arg(c.event));
    master.FModel = PMake<TDataBaseModelDst>(&master);
    TDataBaseModelDst* model = master.FModel.get();
    model->SetTable(table, false, false);
    model->SetActRow(table->GetRowByIndex(0));
    ASSERT_NE(model->GetActRow(), nullptr);
    // The master's value names the events' option.
    TDataDstAbs* masterValue =
        model->GetActRow()->GetValueByName(QStringLiteral("id_economics_event_def"));
    ASSERT_NE(masterValue, nullptr);
    masterValue->SetDefinition(&masterDefinition);

    TDetailManager detail;
    detail.SetMasterManager(&master);
    TDataDefinition newDefinition;
    newDefinition.Name = QStringLiteral("id_economics_event_def");
    auto map = PMake<TDataEditMap>(true);
    auto* value = PNew<TDefaultData>();
    value->SetDefinition(&newDefinition);
    value->SetKey(newDefinition.Name);
    map->Add(value);
    detail.FEditBuffer = PMake<TDataEditManager>();
    detail.FEditBuffer->LoadEditMap(std::move(map), false);
    detail.ApplyEconomicEventRule();
    // The buffer's value keeps its own copy of the definition: the look-up reads that one.
    TDataDstAbs* chosen = detail.FEditBuffer->GetValueByName(newDefinition.Name);
    ASSERT_NE(chosen, nullptr);
    ASSERT_NE(chosen->GetDefinition(), nullptr);
    EXPECT_EQ(chosen->GetDefinition()->LookupActionId, c.expected);
    detail.FEditBuffer.reset();
  }
}

// A sub-table's manager, which also reaches group edit's copy of one value.
class TPositionsManager : public TOptionManager {
public:
  using TOptionManager::CopyGroupValue;
};

// Group edit over a sub-table of positions: the group window's first position goes into each
// marked row's first position.
class GroupSubTableTest : public DataModelTest {
protected:
  static constexpr qint64 Positions = 7000;

  void SetUp() override {
    DataModelTest::SetUp();
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"7000":{"id":7000}})"),
        JsonObjectOf(
            {FieldRowJson(70001, Positions, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(70002, Positions, QStringLiteral("quantity"), QStringLiteral("1")),
             FieldRowJson(70003, Positions, QStringLiteral("note"), QStringLiteral("1"))}));
    definition.Name = QStringLiteral("positions");
    definition.TableDomainId = Positions;
  }
  // A sub-table value of these rows.
  std::unique_ptr<TTableData> Table(const QString& rowsJson) {
    auto table = PMake<TTableData>();
    table->SetSysOption(db->GetSysOption(Positions));
    table->SetDefinition(&definition);
    auto holder = PMake<TTableHolder>(table.get());
    EXPECT_TRUE(TJsonParser::Parse(QStringLiteral("{\"rows\":") + rowsJson + u'}', holder.get()));
    // Read under the holder's key; the value goes by the field's name.
    table->SetKey(definition.Name);
    return table;
  }

  TTestDataBase* db = nullptr;
  TDataDefinition definition;
};

TEST_F(GroupSubTableTest, TheFirstPositionIsCopiedOnlyWhileItsManagersLastUpdateWroteSomething) {
  struct Case {
    const char* name;
    bool withManager;
    bool emptySave;
    const char* quantity;
    const char* note;
  };
  for (const Case& c : {
           Case{"the last update wrote values", true, false, "5", "pilne"},
           Case{"the last update found every value empty", true, true, "1", ""},
           Case{"no manager shows the sub-table", false, false, "1", ""},
       }) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TTableData> group =
        Table(QStringLiteral(R"([{"quantity":"5","note":"pilne"},{"quantity":"7"}])"));
    if (c.withManager) {
      auto manager = PMake<TPositionsManager>();
      manager->SetEmptySave(c.emptySave);
      group->SetManager(std::move(manager));
    }
    auto map = PMake<TDataEditMap>(true);
    map->Add(Table(QStringLiteral(R"([{"quantity":"1"}])")).release());
    TDataEditManager rowBuffer;
    rowBuffer.LoadEditMap(std::move(map), false);

    TPositionsManager::CopyGroupValue(group.get(), &rowBuffer);
    auto* positions = dynamic_cast<TTableDstAbs*>(rowBuffer.GetValueByName(definition.Name));
    ASSERT_NE(positions, nullptr);
    ASSERT_EQ(positions->GetRowCount(), 1);
    TTableRowDstAbs* first = positions->GetRow(0);
    TDataDstAbs* quantity = first->GetValueByName(QStringLiteral("quantity"));
    ASSERT_NE(quantity, nullptr);
    EXPECT_EQ(quantity->GetString(), QString::fromUtf8(c.quantity));
    TDataDstAbs* note = first->GetValueByName(QStringLiteral("note"));
    EXPECT_EQ(note ? note->GetString() : QString(), QString::fromUtf8(c.note));
  }
}

// Contractors under the window's condition "nazwa = Alfa and miasto = Kraków", through the
// program's filter chain.
class InvisibleRowTest : public DataModelTest {
protected:
  static constexpr qint64 Contractors = 5000;

  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<IModelFilterFactory>(&filters);
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf(
            {FieldRowJson(50001, Contractors, QStringLiteral("id"), QStringLiteral("2")),
             FieldRowJson(50002, Contractors, QStringLiteral("nazwa"), QStringLiteral("1")),
             FieldRowJson(50003, Contractors, QStringLiteral("miasto"), QStringLiteral("1"))}));
    table = db->AddTable(Contractors,
                         QStringLiteral(R"({"1":{"id":1,"nazwa":"Alfa","miasto":"Kraków"},)"
                                        R"("2":{"id":2,"nazwa":"Beta","miasto":"Gdańsk"},)"
                                        R"("3":{"id":3,"nazwa":"Alfa","miasto":"Gdańsk"}})"));
    // Names and cities are texts: the conditions compare them as text.
    for (int i = 0; i < table->GetFields()->Count(); ++i)
      table->GetFields()->GetField(i)->GetFieldDefinition()->Domain = &texts;
    manager.FOptionId = Contractors;
    manager.FModel = PMake<TDataBaseModelDst>(&manager);
    manager.FModel->SetTable(table, false, false);
    condition = PMake<TAndCondition>();
    for (auto [name, value] : {std::pair{"nazwa", "Alfa"}, std::pair{"miasto", "Kraków"}}) {
      auto each =
          TParamEqualValueCondition::CreateForField(table->FindField(QString::fromUtf8(name)));
      each->SetValueText(QString::fromUtf8(value));
      condition->Add(std::move(each));
    }
    manager.FModel->SetCondition(condition.get(), false, true);
    // The window shows Alfa of Kraków only.
    TGridDataAbs* grid = manager.FModel->GetGrid();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->GetRowCount(), 1);
  }
  void TearDown() override {
    manager.FModel.reset();
    condition.reset();
    DataModelTest::TearDown();
  }

  TFilterModelFilters filters;
  TStringDomain texts;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
  std::unique_ptr<TAndCondition> condition;
  TMasterManager manager;
};

// The question names every field whose condition the row fails, with the row's value and the
// condition about it, and the search text a row no longer holds; the answer decides whether the
// row is edited again, and a row that still passes asks nothing.
TEST_F(InvisibleRowTest, TheQuestionNamesEveryFailingFieldAndTheAnswerDecidesAnotherEdit) {
  const QString question = QStringLiteral(
      "Edytowana pozycja będzie niewidoczna gdyż nie spełnia poniższych warunków "
      "wyszukiwania:<br><br>nazwa = Beta (<i>aktualny filtr: nazwa = Alfa</i>)<br>miasto = Gdańsk "
      "(<i>aktualny filtr: miasto = Kraków</i>)<br><br><b>Czy chcesz ponownie poprawić tę "
      "pozycję?</b>");
  struct Case {
    const char* name;
    qint64 row;
    TModalResult answer;
    QString named;
    QString notNamed;
    bool askAgain;
    const char* search = "";
  };
  for (const Case& c : {
           Case{"both conditions fail, Tak", 2, TModalResult::Yes, question, {}, true},
           Case{"only the city fails, Nie", 3, TModalResult::No,
                QStringLiteral("<br>miasto = Gdańsk (<i>aktualny filtr: miasto = Kraków</i>)"),
                QStringLiteral("<br>nazwa = "), false},
           Case{"the row passes", 1, TModalResult::None, {}, {}, false},
           Case{"the row leaves the search text", 1, TModalResult::No,
                QStringLiteral("wyszukiwania:<br><br>(<i>aktualny filtr: szukany tekst: "
                               "Nowak</i>)<br><br>"),
                QStringLiteral("nazwa = "), false, "Nowak"},
       }) {
    SCOPED_TRACE(c.name);
    manager.FModel->SetSearchText(QString::fromUtf8(c.search));
    ScriptedDialogs dialogs;
    QString asked;
    if (!c.named.isEmpty())
      dialogs.Expect(QStringLiteral("niewidoczna"), c.answer,
                     [&asked](const TModalRequest& request) { asked = request.text; });
    bool askAgain = !c.askAgain;
    manager.FModel->SetActRow(table->FindRowById(c.row));
    EXPECT_EQ(manager.CheckActRowVisible(askAgain, false), c.named.isEmpty());
    EXPECT_EQ(askAgain, c.askAgain);
    EXPECT_TRUE(dialogs.AllAnswered());
    if (c.named == question) {
      EXPECT_EQ(asked.toStdString(), question.toStdString());
    } else {
      EXPECT_TRUE(asked.contains(c.named)) << asked.toStdString();
    }
    if (!c.notNamed.isEmpty()) {
      EXPECT_FALSE(asked.contains(c.notNamed)) << asked.toStdString();
    }
  }
}

// A row is locked at the server while it is edited unless the window's rows stand for no row of
// its own: a live option, or a view that shows no detail data.
class RowLockingTest : public DescriptorTest {
protected:
  class TViewManager : public TOptionManager {
  public:
    using TOptionManagerAbs::FOption;
    using TOptionManagerAbs::FViewId;
  };
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(Invoices, QStringLiteral("invoice"));
    AddOption(Live, QStringLiteral("stock_live"), 45);
    for (qint64 option : {Invoices, Live}) {
      AddField(option * 10, option, QStringLiteral("id"), 2);
      AddField(option * 10 + 1, option, QStringLiteral("number"));
    }
    Load();
    // The views of the dictionary, read when a manager first asks for one.
    Answer(QStringLiteral(R"({"7":{"id":7,"name":"Faktury"},)"
                          R"("8":{"id":8,"name":"Sumy faktur wg kontrahentów",)"
                          R"("not_show_detail_data":1},)"
                          R"("9":{"id":9,"name":"Faktury z opisem","not_show_detail_data":0}})"));
  }
  static constexpr qint64 Invoices = 1004;
  static constexpr qint64 Live = 1005;
};

TEST_F(RowLockingTest, OnlyWindowsOfSingleRowsLockWhatTheyEdit) {
  ASSERT_NE(descriptor->GetSysView(8), nullptr);
  const struct {
    const char* name;
    qint64 option;
    qint64 view;
    bool locks;
  } cases[] = {
      {"no view", Invoices, 0, true},
      {"a view of the rows", Invoices, 7, true},
      {"a view of sums without detail data", Invoices, 8, false},
      {"a view that says it shows detail data", Invoices, 9, true},
      {"a view the dictionary lacks", Invoices, 10, true},
      {"a live option", Live, 0, false},
      {"a live option under a view of the rows", Live, 7, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TViewManager manager;
    manager.FOption = descriptor->GetSysOption(c.option);
    ASSERT_NE(manager.FOption, nullptr);
    manager.FViewId = c.view;
    EXPECT_EQ(manager.UsesRowLocking(), c.locks);
    // The same windows send their marked lines as stored rows, the others as shown values.
    EXPECT_EQ(manager.ShowsDetailData(), c.locks);
  }
  // A window of no known option still shows rows the server keeps, but locks none.
  TViewManager bare;
  EXPECT_TRUE(bare.ShowsDetailData());
  EXPECT_FALSE(bare.UsesRowLocking());
}

}  // namespace
