// Option and table fields of edit windows: the embedded grid with its action belt whatever the
// layout row says, its read-only state and master, its grid settings in and out of "formedit",
// and the table domains that make these components.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/LayoutTablesForms.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "forms/DateComponents.h"
#include "forms/DurationComponents.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "options/OptionManager.h"
#include "options/TableComponentEdit.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// The option manager a value keeps for its rows, with the fields a test sets directly.
class TValueManager : public TOptionManager, public IValueManager {
public:
  // Fills the inherited option id and name and opens the model at once, so the manager is ready
  // before a component embeds it. An id of 0 is accepted; a test below uses it for a manager
  // without an option.
  TValueManager(qint64 optionId, const QString& name) {
    FOptionId = optionId;
    FComponentName = name;
    OpenModel();
  }
  // Answers with the option id itself, so the numbers given to the constructors (2001, 2002) are
  // the ones the saved entries have to carry.
  qint64 GetSubOptionId() override { return FOptionId; }
};

// Each value has the manager the test gave it; other values have none.
class TStandInValueManagers : public IValueManagers {
public:
  // Searches by the address of the value. The first pair wins, and a value missing from the list
  // gives nullptr, which is how a test gets a component without a grid.
  IValueManager* GetManager(TDataDstAbs* value) override {
    for (auto& [known, manager] : Managers)
      if (known == value) return manager;
    return nullptr;
  }
  // Borrowed pointers on both sides: the list frees neither the values nor the managers.
  QList<std::pair<TDataDstAbs*, TValueManager*>> Managers;
};

// The parser reads objects: an array travels as the member "a" of one.
std::unique_ptr<TJsonValue> ParseObject(const QString& arrayText) {
  // The array text "[1]" is parsed as {"a":[1]}. The caller owns the whole object and has to keep
  // it while it uses the array found under "a".
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral("{\"a\":") + arrayText + u'}', json.get());
  return json;
}

// The array as the JSON writer gives it back (members that hold 0 are left out).
QString Written(const QString& arrayText) {
  // Expected texts pass through the same writer as the results, so spacing and left-out members
  // cannot make equal arrays differ. The temporary object lives to the end of the expression, so
  // the array is still there when GetJson reads it.
  return ParseObject(arrayText)->FindChild(QStringLiteral("a"))->GetJson();
}

// Ties the table value to option 2001 and the default-data value to option 2002. Members are
// destroyed in reverse order, so the placeables, and the components with them, go before the
// window, the managers and the values; a new member that components point at belongs above
// placeables.
class TableComponentEditTest : public ::testing::Test {
protected:
  void SetUp() override {
    definition.Name = QStringLiteral("positions");
    // Has to be in place before a component gets its value, because that is when the component's
    // manager is looked up.
    standIns.Install<IValueManagers>(&valueManagers);
    valueManagers.Managers = {{&table, &tableManager}, {&option, &optionManager}};
  }
  void TearDown() override { standIns.Restore(); }

  // A component made and placed as the layout does it, freed through its placeable.
  template <class T>
  T* Place(TDataDstAbs* value, TComponentLayoutData* row = nullptr) {
    auto* component = PNew<T>(&definition);
    // The placeable takes over the component, so the pointer returned to the test is only borrowed
    // and nobody deletes it there.
    placeables.emplace_back(component->GetPlaceable());
    component->SetLayoutRow(row);
    component->SetParent(&window);
    // The value comes last: right after this call the tests expect the manager to hold the layout
    // row and its panel to sit in the window, so both must already be known.
    component->SetValue(value);
    return component;
  }

  TDataDefinition definition;
  TTableData table;
  TDefaultData option;
  TValueManager tableManager{2001, QStringLiteral("positions")};
  TValueManager optionManager{2002, QStringLiteral("payments")};
  TStandInValueManagers valueManagers;
  StandIns standIns;
  QWidget window;
  std::vector<std::unique_ptr<IPlaceable>> placeables;
};

TEST_F(TableComponentEditTest, TheEmbeddedGridKeepsItsActionBeltAndFollowsTheRecordsManager) {
  TComponentLayoutData row;
  // All four restricting flags are set together. The manager keeps the row and takes form id 77
  // from it, yet the flags change neither the belt nor the three permissions checked below.
  row.NoInsertActions = true;
  row.NoEditActions = true;
  row.NoDeleteActions = true;
  row.NoEditBelt = true;
  row.IdSysEditForm = 77;
  TValueManager record(1001, QStringLiteral("contractors"));
  auto* component = Place<TTableComponentEdit>(&table, &row);
  EXPECT_EQ(component->GetEmbeddedManager(), &tableManager);
  EXPECT_EQ(tableManager.GetLayoutRow(), &row);
  EXPECT_EQ(tableManager.GetEditFormId(), 77);
  EXPECT_TRUE(tableManager.HasActionBelt());
  EXPECT_TRUE(tableManager.AllowsInsert());
  EXPECT_TRUE(tableManager.AllowsEdit());
  EXPECT_TRUE(tableManager.AllowsDelete());
  ASSERT_NE(component->MainControl(), nullptr);
  // The control to place is the manager's own panel, not a wrapper around it, and its parent is
  // the window given to SetParent.
  EXPECT_EQ(component->MainControl(), tableManager.GetComponent());
  EXPECT_EQ(component->MainControl()->parentWidget(), &window);
  EXPECT_FALSE(component->IsCaptionVisible());
  // There is no master until SetParentManager hands one over; placing the component alone does not
  // set it.
  EXPECT_EQ(tableManager.GetMasterManager(), nullptr);
  component->SetParentManager(&record);
  EXPECT_EQ(tableManager.GetMasterManager(), &record);

  // Checked in both directions, because the component passes the state on to the manager and must
  // also be able to take it back.
  component->SetReadOnly(true);
  EXPECT_TRUE(tableManager.GetOwnReadOnly());
  component->SetReadOnly(false);
  EXPECT_FALSE(tableManager.GetOwnReadOnly());
}

TEST_F(TableComponentEditTest, OnlyAValueWithAManagerAndTheRightClassGetsAGrid) {
  // An option value embeds through the option component, never through the table one.
  auto* tableOnOption = Place<TTableComponentEdit>(&option);
  // This option value does have a manager in the list, so the null comes from the wrong pairing of
  // value and component and not from a failed look-up.
  EXPECT_EQ(tableOnOption->GetEmbeddedManager(), nullptr);
  EXPECT_EQ(tableOnOption->MainControl(), nullptr);
  auto* optionComponent = Place<TOptionComponentEdit>(&option);
  EXPECT_EQ(optionComponent->GetEmbeddedManager(), &optionManager);
  EXPECT_NE(optionComponent->MainControl(), nullptr);
  // The opposite case: the class suits the table component, but no pair names this value, so there
  // is no manager and no control.
  TTableData unknown;
  auto* withoutManager = Place<TTableComponentEdit>(&unknown);
  EXPECT_EQ(withoutManager->MainControl(), nullptr);
}

TEST_F(TableComponentEditTest, ReleasingTheValueFreesThePanelButTheManagerStaysWithItsValue) {
  auto* component = Place<TTableComponentEdit>(&table);
  ASSERT_NE(tableManager.GetComponent(), nullptr);
  // Gives the manager settings before the release; without them the null expected at the end of
  // the test would prove nothing.
  component->StoreSettings(nullptr, QStringLiteral("id_sys_edit_form"), 5);
  ASSERT_NE(tableManager.GetSettings(), nullptr);
  component->ReleaseValue();
  EXPECT_EQ(tableManager.GetComponent(), nullptr);
  EXPECT_EQ(component->MainControl(), nullptr);
  // The settings went with the component; the manager must not point at them.
  EXPECT_EQ(tableManager.GetSettings(), nullptr);
  EXPECT_EQ(component->GetEmbeddedManager(), nullptr);
}

TEST_F(TableComponentEditTest, EachComponentPicksTheSavedEntryOfItsOwnOption) {
  auto* positions = Place<TTableComponentEdit>(&table);
  auto* payments = Place<TOptionComponentEdit>(&option);
  // The entry for 2002 stands first and 2001 appears twice, so neither position nor the last match
  // would do: positions has to get "b", not "a" or "c".
  std::unique_ptr<TJsonValue> holder = ParseObject(
      QStringLiteral(R"([{"id_sys_option":2002,"name":"a"},{"id_sys_option":2001,"name":"b"},)"
                     R"({"id_sys_option":2001,"name":"c"}])"));
  TJsonValue* saved = holder->FindChild(QStringLiteral("a"));
  struct Case {
    TOptionComponentEdit* component;
    QString expected;
  };
  for (const Case& c : {Case{positions, R"([{"id_sys_option":2001,"name":"b"}])"},
                        Case{payments, R"([{"id_sys_option":2002,"name":"a"}])"}}) {
    // The result is a separate object that the caller owns: an array of just the matched entry,
    // under the key "grids".
    std::unique_ptr<TJsonValue> picked = c.component->ApplySettings(saved);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->GetKey(), QStringLiteral("grids"));
    EXPECT_EQ(picked->GetJson(), Written(c.expected));
  }
  // With no entry for option 2001 the answer is nullptr, not an empty array.
  std::unique_ptr<TJsonValue> other = ParseObject(QStringLiteral(R"([{"id_sys_option":9}])"));
  EXPECT_EQ(positions->ApplySettings(other->FindChild(QStringLiteral("a"))), nullptr);
  EXPECT_EQ(positions->GetExtraText(), QStringLiteral("grids"));
  // Option 0 never matches, not even an entry without option.
  TValueManager noOption(0, QString());
  TTableData unbound;
  // The manager's option is 0 and the entry below has no id_sys_option. If a missing number were
  // read as 0 and simply compared, the two would match and "x" would be picked.
  valueManagers.Managers.append({&unbound, &noOption});
  std::unique_ptr<TJsonValue> zero = ParseObject(QStringLiteral(R"([{"name":"x"}])"));
  EXPECT_EQ(
      Place<TTableComponentEdit>(&unbound)->ApplySettings(zero->FindChild(QStringLiteral("a"))),
      nullptr);
}

TEST_F(TableComponentEditTest, SettingsTakeTheSavedEntryOnlyWhenItDiffersFromTheDefault) {
  // What the component produces by itself for option 2001 named "positions" without columns. The
  // zero id_sys_view is dropped by the writer, so the expected text has to go through Written.
  const QString defaultGrids =
      R"([{"id_sys_option":2001,"id_sys_view":0,"name":"positions","column_list":[]}])";
  struct Case {
    const char* name;
    QString saved;  // empty: nothing saved
    QString grids;
  };
  // Has two columns but no name or view, unlike the default. The result must be this entry as it
  // stands, not a merge of the two.
  const QString moved = R"([{"id_sys_option":2001,"column_list":["b","a"]}])";
  // The second case cannot show which of the two equal arrays was taken; the third shows that a
  // differing saved entry wins.
  for (const Case& c : {Case{"nothing saved", QString(), defaultGrids},
                        Case{"saved as the default", defaultGrids, defaultGrids},
                        Case{"saved after a change", moved, moved}}) {
    SCOPED_TRACE(c.name);
    // Each pass needs a new manager, since one that already has settings would keep those of the
    // pass before.
    TTableData value;
    TValueManager manager(2001, QStringLiteral("positions"));
    valueManagers.Managers.append({&value, &manager});
    auto* component = Place<TTableComponentEdit>(&value);
    // The holder stays alive for the whole pass because saved points into it. With nothing saved
    // the pointer is null, which StoreSettings accepts.
    std::unique_ptr<TJsonValue> holder = c.saved.isEmpty() ? nullptr : ParseObject(c.saved);
    TJsonValue* saved = holder ? holder->FindChild(QStringLiteral("a")) : nullptr;
    component->StoreSettings(saved, QStringLiteral("id_sys_edit_form"), 42);
    TJsonValue* settings = manager.GetSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetKey(), QStringLiteral("edit"));
    // The key and number passed to StoreSettings become a member of the "edit" object, here
    // id_sys_edit_form with 42.
    EXPECT_EQ(settings->GetChildInteger(QStringLiteral("id_sys_edit_form")), 42);
    TJsonValue* extra = component->GetExtraValue();
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->GetJson(), Written(c.grids));
    // A manager that has its settings keeps them.
    component->StoreSettings(nullptr, QStringLiteral("id_sys_edit_form"), 43);
    // Compares the address, so a newly built object with the same contents would fail too.
    EXPECT_EQ(manager.GetSettings(), settings);
    // The value and the manager end with this pass while the component lives on in placeables, so
    // it has to let go of them here.
    component->ReleaseValue();
  }
}

TEST(TableValueManagers, ATableValueKeepsOneSubTableManagerThatShowsItsOwnRows) {
  TOptionValueManagers managers;
  TSystemFilterGridData gridData;
  TFilterModelParts modelParts;
  StandIns standIns;
  standIns.Install<IValueManagers>(&managers);
  standIns.Install<ITableGridData>(&gridData);
  standIns.Install<IModelParts>(&modelParts);
  TDataDefinition definition;
  definition.Name = QStringLiteral("positions");
  definition.TableDomainId = 7;
  TComponentLayoutData row;
  QWidget window;
  {
    auto value = PMake<TTableData>();
    // The definition goes in before the manager is asked for, because the sub-option id 7 expected
    // below is its TableDomainId.
    value->SetDefinition(&definition);
    TDefaultData plain;
    EXPECT_EQ(managers.GetManager(&plain), nullptr);
    IValueManager* first = managers.GetManager(value.get());
    ASSERT_NE(first, nullptr);
    // A second request gives the same address: the manager is made once for the value and then
    // kept.
    EXPECT_EQ(managers.GetManager(value.get()), first);
    auto* manager = dynamic_cast<TTableDomainOptionManager*>(first);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetSubOptionId(), 7);
    EXPECT_FALSE(manager->IsMainManager());
    EXPECT_TRUE(manager->IsTableDomain());
    ASSERT_NE(manager->GetModel(), nullptr);
    // The model works on the value itself and not on a copy of its rows.
    EXPECT_EQ(manager->GetModel()->GetTable(), value.get());

    auto* component = PNew<TTableComponentEdit>(&definition);
    std::unique_ptr<IPlaceable> placeable(component->GetPlaceable());
    component->SetLayoutRow(&row);
    component->SetParent(&window);
    component->SetValue(value.get());
    EXPECT_EQ(component->GetEmbeddedManager(), manager);
    EXPECT_NE(component->MainControl(), nullptr);
    // The layout row is left at its defaults, so both bans come from the kind of manager and not
    // from the row.
    EXPECT_TRUE(manager->ForbidsSorting());
    EXPECT_TRUE(manager->ForbidsColumnSettings());
    // A sub-table manager never takes settings of its own.
    component->StoreSettings(nullptr, QStringLiteral("id_sys_edit_form"), 1);
    EXPECT_EQ(manager->GetSettings(), nullptr);
    component->ReleaseValue();
    EXPECT_EQ(manager->GetComponent(), nullptr);
  }
  // A value freed while its grid is shown takes its manager and panel along; the component
  // lets go of both without touching them (the sanitizer watches).
  auto* component = PNew<TTableComponentEdit>(&definition);
  std::unique_ptr<IPlaceable> placeable(component->GetPlaceable());
  component->SetParent(&window);
  {
    auto value = PMake<TTableData>();
    value->SetDefinition(&definition);
    component->SetValue(value.get());
    ASSERT_NE(component->MainControl(), nullptr);
  }
  // Nobody called ReleaseValue, so the component has to notice the end of its value by itself and
  // drop all three pointers.
  EXPECT_EQ(component->GetValue(), nullptr);
  EXPECT_EQ(component->GetEmbeddedManager(), nullptr);
  EXPECT_EQ(component->MainControl(), nullptr);
  placeable.reset();
  standIns.Restore();
}

TEST(TableDomainRegistrations, EachTableDomainIdGetsItsClassAndItsComponent) {
  TDomainRegistries registries;
  RegisterTableDomainClasses(registries);
  TDataDefinition definition;
  struct Case {
    const char* key;
    bool numeration, dateRange;
  };
  // Key 15 gives the numeration component, 19 the date range, and the others the plain grid.
  // 8589934658 is 2 * 4294967296 + 66, so an id cut to 32 bits would turn into 66.
  for (const Case& c : {Case{"15", true, false}, Case{"19", false, true}, Case{"7", false, false},
                        Case{"8589934658", false, false}}) {
    SCOPED_TRACE(c.key);
    TDomainDstAbs* domain = registries.TableDomain(QLatin1String(c.key));
    ASSERT_NE(domain, nullptr);
    EXPECT_TRUE(domain->HasKind(dkTable));
    EXPECT_EQ(domain->GetDefaultAdjustKind(), 0);
    IDataEditComponent* made = domain->GetComponentEdit(&definition, nullptr, 0);
    auto* component = dynamic_cast<TEditComponentAbs*>(made);
    ASSERT_NE(component, nullptr);
    // The domain gives the component away; the placeable takes it over, so each pass frees what it
    // made.
    std::unique_ptr<IPlaceable> placeable(component->GetPlaceable());
    EXPECT_EQ(dynamic_cast<TNumerationComponent*>(component) != nullptr, c.numeration);
    EXPECT_EQ(dynamic_cast<TDateEditRangeComponent*>(component) != nullptr, c.dateRange);
    // Exactly one of the three class checks holds in each case, so a grid must not turn up where a
    // special component is due.
    EXPECT_EQ(dynamic_cast<TTableComponentEdit*>(component) != nullptr,
              !c.numeration && !c.dateRange);
  }
  // The same shared instance every time.
  EXPECT_EQ(registries.TableDomain(QStringLiteral("7")),
            registries.TableDomain(QStringLiteral("8")));
}

TEST(TableDomainRegistrations, AnOptionalFieldGetsNoComponentAndAFieldWithoutDomainIdIsTold) {
  TDomainRegistries registries;
  RegisterTableDomainClasses(registries);
  // Key 0 still finds a domain, so the missing id comes to light only when the data is created.
  TDomainDstAbs* domain = registries.TableDomain(QStringLiteral("0"));
  TDataDefinition definition;
  definition.Name = QStringLiteral("lines");
  definition.OptionalField = true;
  EXPECT_EQ(domain->PutComponentEdit(nullptr, &definition, 0), nullptr);

  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("Nie określono typu domeny złożonej dla pola: lines"),
                 TModalResult::Ok);
  // No descriptor in this test: the binding reports the missing definition too.
  dialogs.Expect(QStringLiteral("Nie znaleziono definicji opcji."), TModalResult::Ok);
  // TableDomainId was never set on this definition, which brings up the first message. The value
  // is made all the same, as an array bound to its definition.
  std::unique_ptr<TDataDstAbs> value(domain->CreateData(&definition));
  auto* table = dynamic_cast<TTableData*>(value.get());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->GetKind(), TJsonKind::jkArray);
  EXPECT_EQ(table->GetDefinition(), &definition);
  // Both messages must have come up; a CreateData that kept quiet would fail here even with a
  // correct value.
  EXPECT_TRUE(dialogs.AllAnswered());
}

}  // namespace
