// The view filter's grid of a table, the table's rows narrowed to a field's text, and the
// scripts of an option read through them.

#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRowsText.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"

namespace {

QString Field(qint64 id, qint64 option, const char* name, const char* domain = "1") {
  return FieldRowJson(id, option, QString::fromUtf8(name), QString::fromUtf8(domain));
}

// Every row may be seen but those of the given id.
class TDenyRow : public IAccessRights {
public:
  bool GetAccess(TTableRowDstAbs* row, TPObject*) override {
    return !row || row->GetRowId() != Denied;
  }
  qint64 Denied = 0;
};

QList<qint64> Ids(TGridDataAbs* grid) {
  QList<qint64> ids;
  for (int i = 0; grid && i < grid->GetRowCount(); ++i) ids.append(grid->GetRow(i)->GetRowId());
  return ids;
}

class SystemFilterTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<ITableGridData>(&filter);
    standIns.Install<IAccessRights>(&access);
    db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"16":{"id":16},"5000":{"id":5000},"5001":{"id":5001}})"),
        JsonObjectOf({Field(100, 5000, "nazwa"), Field(101, 5000, "typ"),
                      Field(160, 16, "id_sys_option"), Field(161, 16, "id_sys_table_domain"),
                      Field(162, 16, "inactive"),
                      Field(163, 16, "id_sys_const_item-option_script_type"),
                      Field(164, 16, "id_sys_script")}));
    table = db->AddTable(5000, QStringLiteral(R"({"1":{"id":1,"nazwa":"F1","typ":"A"},)"
                                              R"("2":{"id":2,"nazwa":"F2","typ":"A"},)"
                                              R"("3":{"id":3,"nazwa":"F3","typ":"B"}})"));
  }

  TSystemFilterGridData filter;
  TDenyRow access;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
};

TEST_F(SystemFilterTest, ATablesGridHasAColumnPerFieldAndTheRowsTheUserMaySee) {
  access.Denied = 2;
  std::unique_ptr<TGridData> grid = TSystemFilter::CreateGridData(table);
  EXPECT_EQ(grid->GetTable(), table);
  TGridColumnList* columns = grid->GetAllColumns();
  ASSERT_NE(columns->FindByName(QStringLiteral("nazwa")), nullptr);
  ASSERT_NE(columns->FindByName(QStringLiteral("typ")), nullptr);
  EXPECT_EQ(columns->GetCount(), table->GetFields()->Count());
  EXPECT_EQ(Ids(grid.get()), QList<qint64>({1, 3}));
  EXPECT_EQ(
      grid->GetRow(1)->GetValueForColumn(columns->FindByName(QStringLiteral("nazwa")))->GetString(),
      QStringLiteral("F3"));
}

// The manager's columns JSON, as its layout row gives it.
class TColumnsOwner : public TPObject, public IViewColumnsSource {
public:
  TJsonValue* GetViewColumnsJson() override { return Columns.get(); }
  std::unique_ptr<TJsonValue> Columns;
};

// Definition script 7 gives the column "nazwa".
class TColumnScripts : public IDefinitionScripts {
public:
  std::unique_ptr<TTableDstAbs> GetGridColumnTable(qint64 scriptId, TPObject*) override {
    asked.append(scriptId);
    if (scriptId != 7) return nullptr;
    auto rows = PMake<TTableData>();
    ReadRowsText(rows.get(), QStringLiteral(R"([{"field":"nazwa"}])"));
    return rows;
  }
  QList<qint64> asked;
};

QStringList ColumnNames(TGridDataAbs* grid) {
  QStringList names;
  TGridColumnList* columns = grid ? grid->GetColumnList() : nullptr;
  for (int i = 0; columns && i < columns->GetCount(); ++i) names << columns->GetColumn(i)->Name;
  return names;
}

// The view filter's columns come from the manager's columns JSON in its order, a definition
// script's entry bringing the script's columns; without columns JSON, every field.
TEST_F(SystemFilterTest, TheViewsColumnsFollowTheManagersColumnsJson) {
  // The fields' real column kind, which the columns JSON makes their columns through.
  TStringDomain texts;
  for (int i = 0; i < table->GetFields()->Count(); ++i)
    table->GetFields()->GetField(i)->GetFieldDefinition()->Domain = &texts;
  TColumnScripts scripts;
  standIns.Install<IDefinitionScripts>(&scripts);
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"columns":[{"field":"typ"},{"id_sys_script":7}]})"),
                     json.get());
  TColumnsOwner owner;
  owner.Columns = json->FindChild(QStringLiteral("columns"))->Clone();
  TSystemFilter filter(&owner);
  bool changed = false;
  std::unique_ptr<TGridDataAbs> grid = filter.MakeGridData(table, changed);
  EXPECT_EQ(ColumnNames(grid.get()), (QStringList{"typ", "nazwa"}));
  EXPECT_EQ(scripts.asked, QList<qint64>({7}));
  EXPECT_EQ(Ids(grid.get()), QList<qint64>({1, 2, 3}));

  owner.Columns.reset();
  grid = filter.MakeGridData(table, changed);
  EXPECT_EQ(ColumnNames(grid.get()).size(), table->GetFields()->Count());
}

TEST_F(SystemFilterTest, ATableFilteredToAFieldsTextKeepsItsLinesAlive) {
  std::unique_ptr<TGridDataAbs> typeA = table->FilterToGridData(QStringLiteral("typ"), "A");
  ASSERT_NE(typeA, nullptr);
  EXPECT_TRUE(typeA->IsDerived());
  EXPECT_EQ(Ids(typeA.get()), QList<qint64>({1, 2}));
  EXPECT_EQ(typeA->GetRow(1)->GetRow(), table->FindRowById(2));
  EXPECT_EQ(Ids(table->FilterToGridData(QStringLiteral("typ"), "C").get()), QList<qint64>());
  EXPECT_EQ(table->FilterToGridData(QString(), "A"), nullptr);
}

TEST_F(SystemFilterTest, AnOptionsActiveScriptsOfATypeAreReadOnceUntilForgotten) {
  TTableDst* scripts = db->AddTable(
      16, QStringLiteral(
              R"({"1":{"id":1,"id_sys_option":5000,"id_sys_const_item-option_script_type":259,)"
              R"("id_sys_script":71},)"
              R"("2":{"id":2,"id_sys_option":5000,"id_sys_const_item-option_script_type":259,)"
              R"("inactive":"1","id_sys_script":72},)"
              R"("3":{"id":3,"id_sys_option":5000,"id_sys_const_item-option_script_type":260,)"
              R"("id_sys_script":73},)"
              R"("4":{"id":4,"id_sys_option":5001,"id_sys_const_item-option_script_type":259,)"
              R"("id_sys_script":74},)"
              R"("5":{"id":5,"id_sys_option":5000,"id_sys_const_item-option_script_type":491,)"
              R"("inactive":0,"id_sys_script":75}})"));
  TSysOptionDst* option = db->GetSysOption(5000);
  struct {
    int type;
    QList<qint64> rows;
  } cases[] = {{0, {1}}, {1, {3}}, {8, {5}}, {2, {}}, {9, {}}, {-1, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::unique_ptr<TGridDataAbs> found = option->GetOptionScripts(c.type);
    EXPECT_EQ(Ids(found.get()), c.rows);
  }
  // Rows added later are seen only once the scripts are forgotten.
  std::unique_ptr<TJsonValue> added = PMake<TJsonValue>();
  added->SetChildString(QStringLiteral("id"), QStringLiteral("6"));
  added->SetChildString(QStringLiteral("id_sys_option"), QStringLiteral("5000"));
  added->SetChildString(QStringLiteral("id_sys_const_item-option_script_type"),
                        QStringLiteral("259"));
  scripts->AddRowFromJson(added.get());
  EXPECT_EQ(Ids(option->GetOptionScripts(0).get()), QList<qint64>({1}));
  option->SetScriptsLoaded(false);
  EXPECT_EQ(Ids(option->GetOptionScripts(0).get()), QList<qint64>({1, 6}));
}

}  // namespace
