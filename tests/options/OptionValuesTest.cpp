// Option-typed fields: the domain registered under 100 and its value, which stands for rows of
// another option and is therefore never written; the value's own manager, made once and freed
// with it; the embedded grid of an edit window; and the rebuild of a form whose option field
// of row-count kind 3 shows several rows.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>

#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/EditBuffer.h"
#include "editing/ModelPartsStandIns.h"
#include "editing/OptionValues.h"
#include "filters/RowSelection.h"
#include "filters/SystemFilter.h"
#include "options/OptionManager.h"
#include "options/TableComponentEdit.h"
#include "options/TableDomains.h"
#include "options/TableValueManagers.h"
#include "support/StandIns.h"

namespace {

TEST(OptionDomain, FieldDomain100MakesOptionValuesTheEmbeddedComponentAndAnUnsummedTextColumn) {
  TDomainRegistries registries;
  RegisterTableDomainClasses(registries);
  TDomainDstAbs* domain = registries.FieldDomain(QStringLiteral("100"));
  ASSERT_NE(dynamic_cast<TOptionDomain*>(domain), nullptr);
  EXPECT_TRUE(domain->HasKind(dkOption));
  EXPECT_FALSE(domain->HasKind(dkTable));
  EXPECT_FALSE(domain->IsSummable());
  EXPECT_EQ(domain->GetDefaultAdjustKind(), 0);
  std::unique_ptr<IGridColumn> column = domain->GetGridColumn();
  EXPECT_NE(dynamic_cast<TGridColumnString*>(column.get()), nullptr);

  TDataDefinition definition;
  definition.Name = QStringLiteral("contacts");
  std::unique_ptr<TDataDstAbs> value(domain->CreateData(&definition));
  ASSERT_NE(dynamic_cast<TOptionData*>(value.get()), nullptr);
  EXPECT_EQ(value->GetDefinition(), &definition);
  EXPECT_EQ(value->GetKind(), TJsonKind::jkArray);

  auto* component =
      dynamic_cast<TOptionComponentEdit*>(domain->GetComponentEdit(&definition, nullptr, 0));
  ASSERT_NE(component, nullptr);
  EXPECT_EQ(dynamic_cast<TTableComponentEdit*>(component), nullptr);
  std::unique_ptr<IPlaceable> placeable(component->GetPlaceable());
  definition.OptionalField = true;
  EXPECT_EQ(domain->PutComponentEdit(nullptr, &definition, 0), nullptr);
}

// A manager stand-in: the rows of its model and the row-count kind of its component.
class TRowsManager : public TPObject, public IValueManager {
public:
  qint64 GetSubOptionId() override { return 77; }
  TDataBaseModelDst* GetModel() override { return Model; }
  quint8 GetComponentRowCountKind(quint8 fallback) override {
    return ComponentKind != 0 ? ComponentKind : fallback;
  }
  bool IsOneRow() override { return OneRow; }
  TDataBaseModelDst* Model = nullptr;
  quint8 ComponentKind = 0;
  bool OneRow = false;
};

TEST(OptionData, IsNeverWrittenShowsEllipsisAndTakesItsRowCountKindFromItsComponent) {
  TDataDefinition definition;
  definition.Name = QStringLiteral("contacts");
  TOptionData value;
  value.SetDefinition(&definition);
  value.SetKey(definition.Name);
  value.SetText(QStringLiteral("ignored"));
  EXPECT_TRUE(value.IsEmpty());
  EXPECT_TRUE(value.IsNullOrEmpty());
  EXPECT_EQ(value.GetJson(), QString());
  EXPECT_EQ(value.GetDisplayText(), QStringLiteral("(...)"));
  EXPECT_EQ(value.GetShownRowCount(), 0);
  IErrorReason* reason = nullptr;
  definition.Required = true;
  EXPECT_TRUE(value.Validate(reason));
  EXPECT_EQ(reason, nullptr);

  // An edit map writes the text value and leaves the option value out.
  TDataEditMap map(false);
  TDataDefinition nameDefinition;
  nameDefinition.Name = QStringLiteral("name");
  TDefaultData name;
  name.SetDefinition(&nameDefinition);
  name.SetKey(nameDefinition.Name);
  name.SetText(QStringLiteral("Jan"));
  map.Add(&value);
  map.Add(&name);
  const QString members = map.GetMembersText(true, false);
  EXPECT_TRUE(members.contains(QStringLiteral("\"Jan\""))) << members.toStdString();
  EXPECT_FALSE(members.contains(QStringLiteral("contacts"))) << members.toStdString();
  map.Clear();

  struct Case {
    const char* name;
    quint8 own, definition, component;
    bool withManager;
    quint8 expected;
  };
  for (const Case& c :
       {Case{"nothing set", 0, 0, 0, false, 1}, Case{"the definition's", 0, 3, 0, false, 3},
        Case{"the definition's without a component kind", 0, 2, 0, true, 2},
        Case{"the component's over the definition's", 0, 2, 3, true, 3},
        Case{"the value's own over all", 5, 2, 3, true, 5}}) {
    SCOPED_TRACE(c.name);
    TOptionData kinds;
    TDataDefinition kindDefinition;
    kindDefinition.RowCountKind = c.definition;
    kinds.SetDefinition(&kindDefinition);
    kinds.SetRowCountKind(c.own);
    if (c.withManager) {
      auto manager = PMake<TRowsManager>();
      manager->ComponentKind = c.component;
      kinds.SetManager(std::move(manager));
    }
    EXPECT_EQ(kinds.GetRowCountKind(), c.expected);
  }
}

class OptionValueManagersTest : public ::testing::Test {
protected:
  void SetUp() override {
    standIns.Install<IValueManagers>(&managers);
    standIns.Install<ITableGridData>(&gridData);
    standIns.Install<IModelParts>(&modelParts);
    definition.Name = QStringLiteral("contacts");
    definition.Title = QStringLiteral("Osoby kontaktowe");
    definition.LookupFieldId = 1010;
  }
  void TearDown() override { standIns.Restore(); }

  TOptionValueManagers managers;
  TSystemFilterGridData gridData;
  TFilterModelParts modelParts;
  StandIns standIns;
  TDataDefinition definition;
  QWidget window;
};

TEST_F(OptionValueManagersTest, AnOptionValueKeepsOneManagerOfTheOptionItsFieldNames) {
  TOptionData value;
  value.SetDefinition(&definition);
  IValueManager* first = managers.GetManager(&value);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(managers.GetManager(&value), first);
  auto* manager = dynamic_cast<TOptionValueManager*>(first);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(value.GetManager(), manager);
  EXPECT_EQ(value.GetValueManager(), first);
  EXPECT_EQ(manager->GetValue(), &value);
  EXPECT_EQ(manager->GetSubOptionId(), 1010);
  EXPECT_TRUE(manager->IsMainManager());
  EXPECT_TRUE(manager->IsInEditLayout());
  // Without the option's definition the field's title is the caption.
  EXPECT_EQ(manager->GetCaption(), QStringLiteral("Osoby kontaktowe"));
  // The field's look-up option, when it has one, names the rows' option.
  TDataDefinition looked;
  looked.LookupFieldId = 1010;
  looked.LookupOptionId = 1020;
  EXPECT_EQ(TOptionValueManager::SubOptionIdOf(&looked), 1020);
  EXPECT_EQ(TOptionValueManager::SubOptionIdOf(nullptr), 0);

  // The record's manager finds it as a sub-option manager; a grid is no single-row panel and
  // has nothing left to save with the record.
  TOptionManager record;
  ISubOptionManager* sub = record.FindSubManager(&value);
  ASSERT_EQ(sub, static_cast<ISubOptionManager*>(manager));
  EXPECT_FALSE(sub->IsRowPanel());
  EXPECT_TRUE(sub->SaveRows());
  // A table value is not an option value: asking makes it no manager.
  TTableData table;
  EXPECT_EQ(record.FindSubManager(&table), nullptr);
  EXPECT_EQ(table.GetManager(), nullptr);
  TDefaultData plain;
  EXPECT_EQ(managers.GetManager(&plain), nullptr);
  // Another buffer's owner that is no option manager links nothing.
  IEditBufferOwner stranger;
  managers.LinkToMaster(&value, &stranger);
  EXPECT_EQ(manager->GetMasterManager(), nullptr);
}

TEST_F(OptionValueManagersTest, TheEmbeddedGridKeepsAllRecordActionsAndGoesWithItsValue) {
  TComponentLayoutData row;
  row.NoInsertActions = true;
  row.NoEditBelt = true;
  auto* component = PNew<TOptionComponentEdit>(&definition);
  std::unique_ptr<IPlaceable> placeable(component->GetPlaceable());
  // The layout gives its row and the window's manager; anything else is no manager.
  TOptionManager record;
  TPObject stranger;
  component->SetLayoutSource(&row, &record);
  component->SetLayoutSource(&row, &stranger);
  EXPECT_EQ(component->GetLayoutRow(), &row);
  EXPECT_EQ(component->GetParentManager(), &record);
  component->SetParent(&window);
  {
    TOptionData value;
    value.SetDefinition(&definition);
    component->SetValue(&value);
    TOptionManager* manager = component->GetEmbeddedManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager, value.GetManager());
    EXPECT_EQ(manager->GetMasterManager(), &record);
    EXPECT_EQ(manager->GetLayoutRow(), &row);
    EXPECT_TRUE(manager->AllowsInsert()) << "the layout row's no_insert_actions is overridden";
    EXPECT_TRUE(manager->HasActionBelt());
    ASSERT_NE(component->MainControl(), nullptr);
    EXPECT_EQ(component->MainControl()->parentWidget(), &window);
    component->SetReadOnly(true);
    EXPECT_TRUE(manager->GetOwnReadOnly());
    // The buffer lets go of its values: the panel goes, the manager stays with the value.
    component->ReleaseValue();
    EXPECT_EQ(manager->GetComponent(), nullptr);
    EXPECT_EQ(value.GetManager(), manager);
    component->SetValue(&value);
    EXPECT_NE(component->MainControl(), nullptr);
  }
  // The value went with its manager and panel; the component holds neither (the sanitizer
  // watches).
  EXPECT_EQ(component->GetEmbeddedManager(), nullptr);
  EXPECT_EQ(component->MainControl(), nullptr);
}

// The record's values as far as a test needs them: which changes it heard of.
class TRecordValues : public TDataEditMap {
public:
  TRecordValues() : TDataEditMap(false) {}
  void ValueChanged(TDataDstAbs* value) override { Heard << value; }
  QList<TDataDstAbs*> Heard;
};

TEST_F(OptionValueManagersTest, TheRecordHearsOfItsRowsAfterAWriteAndTheComponentGivesItsKind) {
  TOptionData value;
  definition.RowCountKind = 1;
  value.SetDefinition(&definition);
  TRecordValues record;
  value.SetEditMap(&record);
  auto* manager = dynamic_cast<TOptionValueManager*>(managers.GetManager(&value));
  ASSERT_NE(manager, nullptr);
  // While a write runs nothing is told; once it is over the record hears of its rows.
  manager->SetWriting(true);
  manager->NotifyOwnerData();
  EXPECT_TRUE(record.Heard.isEmpty());
  manager->SetWriting(false);
  manager->NotifyOwnerData();
  EXPECT_EQ(record.Heard, QList<TDataDstAbs*>{&value});

  // The row-count kind of the layout row takes over once the component shows the rows.
  TComponentLayoutData row;
  row.RowCount = 3;
  EXPECT_EQ(value.GetRowCountKind(), 1);
  auto* component = PNew<TOptionComponentEdit>(&definition);
  std::unique_ptr<IPlaceable> placeable(component->GetPlaceable());
  component->SetLayoutRow(&row);
  component->SetParent(&window);
  component->SetValue(&value);
  EXPECT_EQ(value.GetRowCountKind(), 3);
  component->ReleaseValue();
  EXPECT_EQ(value.GetRowCountKind(), 1);
  value.SetEditMap(nullptr);
}

// The form of a record whose option field of row-count kind 3 is rebuilt when its one-row panel
// comes to show more than one row.
class OptionRebuildTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<IModelFilterFactory>(&filters);
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2"))}));
  }
  void TearDown() override {
    model.reset();
    DataModelTest::TearDown();
  }
  // The manager's model over a table of that many rows, the first one current.
  void Rows(int count) {
    QStringList rows;
    for (int i = 1; i <= count; ++i) rows << QStringLiteral(R"("%1":{"id":%1})").arg(i);
    // The table replaces the previous one: the model over it goes first.
    model.reset();
    TTableDst* table = db->AddTable(5000, u'{' + rows.join(u',') + u'}');
    model = PMake<TDataBaseModelDst>(&owner);
    model->SetTable(table, false, false);
    ASSERT_NE(model->GetGrid(), nullptr);
    model->SetActRow(table->GetRowByIndex(0));
  }

  THoldingFilters filters;
  IDataModelOwner owner;
  TTestDataBase* db = nullptr;
  std::unique_ptr<TDataBaseModelDst> model;
};

TEST_F(OptionRebuildTest, AKind3OneRowPanelGivenSeveralRowsRebuildsAndComesBackToItsRow) {
  struct Case {
    const char* name;
    quint8 kind;
    int rows;
    bool oneRow;
    bool rebuilds;
  };
  for (const Case& c :
       {Case{"one-row panel now showing two rows", 3, 2, true, true},
        Case{"one-row panel showing its row", 3, 1, true, false},
        Case{"grid of two rows", 3, 2, false, false}, Case{"another kind", 1, 2, true, false}}) {
    SCOPED_TRACE(c.name);
    Rows(c.rows);
    TDataDefinition definition;
    definition.Name = QStringLiteral("contacts");
    definition.RowCountKind = c.kind;
    TOptionData value;
    value.SetDefinition(&definition);
    auto manager = PMake<TRowsManager>();
    manager->Model = model.get();
    manager->OneRow = c.oneRow;
    value.SetManager(std::move(manager));
    EXPECT_EQ(value.GetShownRowCount(), c.rows);
    TDataEditManager buffer;
    EXPECT_EQ(buffer.NeedsRebuild(&value), c.rebuilds);
    // The grid that replaces the panel comes back to the row the panel showed.
    EXPECT_EQ(model->GetActRow() == nullptr, c.rebuilds);
    EXPECT_EQ(model->GetPendingActRowId(), c.rebuilds ? 1 : 0);
  }
  // Without a manager there are no rows to switch.
  TOptionData alone;
  TDataDefinition definition;
  definition.RowCountKind = 3;
  alone.SetDefinition(&definition);
  TDataEditManager buffer;
  EXPECT_FALSE(buffer.NeedsRebuild(&alone));
}

// A record's manager over contractors and an option field of contact persons, read from a
// scripted peer that counts the selects.
class OptionLinkTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(Contractors, QStringLiteral("contractor"));
    AddField(100100, Contractors, QStringLiteral("id"), 2);
    AddField(100101, Contractors, QStringLiteral("name"));
    AddOption(Goods, QStringLiteral("goods"));
    AddField(100300, Goods, QStringLiteral("id"), 2);
    AddOption(Contacts, QStringLiteral("contact_person"));
    AddField(101000, Contacts, QStringLiteral("id"), 2);
    // The link field is found whatever its letter case.
    AddField(101001, Contacts, QStringLiteral("ID_Contractor"), 3);
    AddField(101002, Contacts, QStringLiteral("name"));
    Load();
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IMasterDetailRuntime>(&runtime);
    standIns.Install<IValueManagers>(&managers);
    definition.Name = QStringLiteral("contacts");
    definition.LookupFieldId = Contacts;
  }
  void TearDown() override {
    values.clear();
    masters.clear();
    DescriptorTest::TearDown();
  }
  // A record's manager of the option with the row of that id current; the option's rows are
  // read unless the descriptor holds them already.
  TOptionManager* Master(qint64 optionId, qint64 actId, bool read = true) {
    masters.push_back(PMake<TOptionManager>());
    TOptionManager* master = masters.back().get();
    if (read) Answer(QStringLiteral(R"({"11":{"id":11,"name":"A"},"12":{"id":12,"name":"B"}})"));
    master->CreateManager(nullptr, nullptr, QString(), nullptr, nullptr, QString(), 0, 0, optionId);
    EXPECT_NE(master->GetModel()->GetGrid(), nullptr);
    master->GetModel()->SetActRow(master->GetModel()->GetTable()->FindRowById(actId));
    return master;
  }
  TOptionData* Value() {
    values.push_back(PMake<TOptionData>());
    values.back()->SetDefinition(&definition);
    return values.back().get();
  }
  // The text of the request at that index.
  QString Request(int index) const { return peer.Frames().value(index).json; }

  static constexpr qint64 Contractors = 1001;
  static constexpr qint64 Goods = 1003;
  static constexpr qint64 Contacts = 1010;
  TTestModelParts parts;
  THoldingFilters filters;
  TManualRuntime runtime;
  TOptionValueManagers managers;
  TDataDefinition definition;
  std::vector<std::unique_ptr<TOptionManager>> masters;
  // Declared after the masters: the values, whose managers follow them, go first.
  std::vector<std::unique_ptr<TOptionData>> values;
};

TEST_F(OptionLinkTest, TheValuesManagerFollowsTheRecordByIdAndTheMasterOptionsName) {
  TOptionManager* record = Master(Contractors, 11);
  TOptionData* value = Value();
  const int before = Requests();
  // The contacts' option is held whole by the descriptor: its table is read once as the
  // manager is made; then the record's contacts.
  Answer(QStringLiteral(R"({"5":{"id":5,"ID_Contractor":11,"name":"Anna"},)"
                        R"("6":{"id":6,"ID_Contractor":12,"name":"Jan"}})"));
  Answer(QStringLiteral(R"({"5":{"id":5,"ID_Contractor":11,"name":"Anna"}})"));
  managers.LinkToMaster(value, record);
  auto* manager = dynamic_cast<TOptionValueManager*>(value->GetManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetMasterManager(), record);
  EXPECT_EQ(manager->GetParentOwner(), static_cast<IDataModelOwner*>(record));
  EXPECT_TRUE(manager->HasRelations());
  EXPECT_FALSE(manager->WaitsForMasters());
  // The contacts were read at once for the current contractor, named in the work context.
  ASSERT_EQ(Requests(), before + 2);
  EXPECT_FALSE(Request(before).contains(QStringLiteral("master_rel")));
  EXPECT_TRUE(Request(before + 1).contains(QStringLiteral("master_rel")))
      << Request(before + 1).toStdString();
  EXPECT_TRUE(Request(before + 1).contains(QStringLiteral(R"("fieldname":"ID_Contractor")")));
  EXPECT_TRUE(Request(before + 1).contains(QStringLiteral(R"("value":"11")")));
  TFieldDstAbs* link = manager->GetModel()->GetTable()->FindField(QStringLiteral("id_contractor"));
  ASSERT_NE(link, nullptr);
  EXPECT_FALSE(manager->GetModel()->IsFieldVisible(link)) << "the link is no column";
  // Linking again to the same record reads nothing more.
  managers.LinkToMaster(value, record);
  EXPECT_EQ(Requests(), before + 2);

  // The record moves: the contacts follow with the new id.
  Answer(QStringLiteral("{}"));
  record->GetModel()->SetActRow(record->GetModel()->GetTable()->FindRowById(12));
  EXPECT_EQ(Requests(), before + 3);
  EXPECT_TRUE(Request(before + 2).contains(QStringLiteral(R"("value":"12")")));

  // Another record's manager takes the value over; the first one no longer moves it.
  TOptionManager* other = Master(Contractors, 11, false);
  Answer(QStringLiteral("{}"));
  managers.LinkToMaster(value, other);
  EXPECT_EQ(manager->GetMasterManager(), other);
  const int linked = Requests();
  record->GetModel()->SetActRow(record->GetModel()->GetTable()->FindRowById(11));
  EXPECT_EQ(Requests(), linked);
}

TEST_F(OptionLinkTest, AMasterWhoseOptionTheRowsDoNotNameLinksNoRelation) {
  TOptionManager* goods = Master(Goods, 11);
  TOptionData* value = Value();
  // The contacts' option is held whole: its table is read once as the manager is made.
  Answer(QStringLiteral("{}"));
  managers.LinkToMaster(value, goods);
  auto* manager = dynamic_cast<TOptionValueManager*>(value->GetManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetMasterManager(), goods);
  EXPECT_FALSE(manager->HasRelations());
  EXPECT_FALSE(manager->WaitsForMasters());
}

TEST_F(OptionLinkTest, WithoutTheFilteringConditionsTheValueShowsNoneOfTheOtherRecordsRows) {
  TOptionManager* record = Master(Contractors, 11);
  // Model parts that cannot make conditions.
  struct TNoConditions : IModelParts {
    std::unique_ptr<TValueSetConditionAbs> CreateValueInSetCondition(TFieldDstAbs*) override {
      throw PException(QStringLiteral("no conditions"));
    }
    std::unique_ptr<TCompoundConditionAbs> CreateCompoundCondition(bool) override {
      throw PException(QStringLiteral("no conditions"));
    }
  } noConditions;
  standIns.Install<IModelParts>(&noConditions);
  TOptionData* value = Value();
  Answer(QStringLiteral(R"({"5":{"id":5,"ID_Contractor":11,"name":"Anna"},)"
                        R"("6":{"id":6,"ID_Contractor":12,"name":"Jan"}})"));
  managers.LinkToMaster(value, record);
  auto* manager = dynamic_cast<TOptionValueManager*>(value->GetManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetMasterManager(), record);
  EXPECT_FALSE(manager->HasRelations());
  EXPECT_EQ(manager->GetModel()->GetTable(), nullptr);
  EXPECT_EQ(value->GetShownRowCount(), 0);
  standIns.Install<IModelParts>(&parts);
}

}  // namespace
