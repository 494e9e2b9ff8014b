// The view filter's grid of a table, the table's rows narrowed to a field's text, and the
// scripts of an option read through them.

#include <QtCore/QStringList>
#include <memory>
#include <string>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesBase.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableGridData.h"
#include "datamodel/TableRowsText.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "foundation/JsonParser.h"

namespace {

QString Field(qint64 id, qint64 option, const char* name, const char* domain = "1") {
  return FieldRowJson(id, option, QString::fromUtf8(name), QString::fromUtf8(domain));
}

// Every row may be seen but those of the given id.
class TDenyRow : public IAccessRights {
public:
  // A null row is granted. With Denied left at 0 the rows 1 to 3 of the test tables all pass, so a
  // test that wants a hidden row has to set an id first.
  bool GetAccess(TTableRowDstAbs* row, TPObject*) override {
    return !row || row->GetRowId() != Denied;
  }
  qint64 Denied = 0;
};

// A null grid gives an empty list, so comparing with an empty list does not tell a missing grid
// from one without rows. Tests that care about the difference check the pointer separately.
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
    // Each Field call names the field's id first and its option second, so 100 and 101 belong to
    // table 5000, 200 to 203 to table 5002 and 160 to 164 to table 16. Option 5001 has no fields;
    // it is there so that a script row can belong to another option.
    db->LoadDictionary(
        QStringLiteral(
            R"({"16":{"id":16},"5000":{"id":5000},"5001":{"id":5001},"5002":{"id":5002}})"),
        JsonObjectOf({Field(100, 5000, "nazwa"), Field(101, 5000, "typ"), Field(200, 5002, "nazwa"),
                      Field(201, 5002, "miasto"), Field(202, 5002, "kod"),
                      Field(203, 5002, "inactive"), Field(160, 16, "id_sys_option"),
                      Field(161, 16, "id_sys_table_domain"), Field(162, 16, "inactive"),
                      Field(163, 16, "id_sys_const_item-option_script_type"),
                      Field(164, 16, "id_sys_script")}));
    // Two rows share typ "A" and one has "B", which lets one table serve both the narrowing by
    // text and the sort by "typ".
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
  // The count is compared with the table's own fields and not with the two dictionary entries,
  // because the table also carries "id" and "_sys_row_status".
  EXPECT_EQ(columns->GetCount(), table->GetFields()->Count());
  EXPECT_EQ(Ids(grid.get()), QList<qint64>({1, 3}));
  // Grid indexes close up over the denied row: with row 2 left out, index 1 is the row with id 3,
  // hence "F3".
  EXPECT_EQ(
      grid->GetRow(1)->GetValueForColumn(columns->FindByName(QStringLiteral("nazwa")))->GetString(),
      QStringLiteral("F3"));
}

// A table value's own grid, as the data model asks for it below the filters: the same rows and
// columns through the installed view filter, the caller's to free before the table.
TEST_F(SystemFilterTest, ATableValuesGridComesThroughTheInstalledViewFilter) {
  access.Denied = 2;
  // A null table yields a null grid, not an empty one, so callers have to check the result before
  // using it.
  EXPECT_EQ(MakeTableGridData(nullptr), nullptr);
  std::unique_ptr<TGridDataAbs> grid = MakeTableGridData(table);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(Ids(grid.get()), QList<qint64>({1, 3}));
  for (const char* field : {"nazwa", "typ"})
    EXPECT_NE(grid->GetColumnList()->FindByName(QLatin1String(field)), nullptr) << field;
  // The grid goes first because its rows refer to the table's. The table still counts three rows
  // afterwards: the denied row was only left out of the grid, not removed from the table.
  grid.reset();
  EXPECT_EQ(table->GetRowCount(), 3);
}

// The manager's columns JSON, as its layout row gives it.
class TColumnsOwner : public TPObject, public IViewColumnsSource {
public:
  // The pointer is lent: the owner keeps the JSON, and a reset Columns makes this return null,
  // which the filter takes as having no columns JSON.
  TJsonValue* GetViewColumnsJson() override { return Columns.get(); }
  std::unique_ptr<TJsonValue> Columns;
};

// Definition script 7 gives the column "nazwa".
class TColumnScripts : public IDefinitionScripts {
public:
  std::unique_ptr<TTableDstAbs> GetGridColumnTable(qint64 scriptId, TPObject*) override {
    // The id is recorded before it is checked, so a request for an unknown script would show up in
    // the list too.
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
  // The domain is held by plain pointer, so texts is declared before the filter and the grids and
  // outlives them within the test.
  for (int i = 0; i < table->GetFields()->Count(); ++i)
    table->GetFields()->GetField(i)->GetFieldDefinition()->Domain = &texts;
  TColumnScripts scripts;
  standIns.Install<IDefinitionScripts>(&scripts);
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"columns":[{"field":"typ"},{"id_sys_script":7}]})"),
                     json.get());
  TColumnsOwner owner;
  // The clone gives the owner a tree of its own, which can be reset later without touching the
  // parsed document.
  owner.Columns = json->FindChild(QStringLiteral("columns"))->Clone();
  TSystemFilter filter(&owner);
  bool changed = false;
  std::unique_ptr<TGridDataAbs> grid = filter.MakeGridData(table, changed);
  // "typ" comes from the first JSON entry and "nazwa" from the table that script 7 returns, so the
  // order is that of the entries and not of the table's fields.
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
  // The pointers are equal: the narrowed grid's line wraps the table's own row and holds no copy.
  // Index 1 is row 2, as rows 1 and 2 have typ "A".
  EXPECT_EQ(typeA->GetRow(1)->GetRow(), table->FindRowById(2));
  EXPECT_EQ(Ids(table->FilterToGridData(QStringLiteral("typ"), "C").get()), QList<qint64>());
  // An empty field name gives no grid at all, whereas a text that no row has, such as "C" above,
  // gives no rows.
  EXPECT_EQ(table->FilterToGridData(QString(), "A"), nullptr);
}

TEST_F(SystemFilterTest, AnOptionsActiveScriptsOfATypeAreReadOnceUntilForgotten) {
  // Rows 1, 2 and 4 all have type 259, but 2 is inactive and 4 belongs to option 5001, so only row
  // 1 is left for option 5000. Row 5 carries "inactive":0 and still counts as active, so the value
  // decides and not the presence of the field.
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
    // The argument is not the stored constant: 0 finds the rows stored with 259, 1 those with 260
    // and 8 those with 491. Types 2, 9 and -1 find nothing and must not fall back to another
    // type's rows.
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
  // Row 6 is already in the table and fits type 0, yet the answer stays at row 1 because the
  // option's scripts were read in the loop above. Clearing the loaded flag makes the next call
  // read the table again, giving 1 and 6.
  EXPECT_EQ(Ids(option->GetOptionScripts(0).get()), QList<qint64>({1}));
  option->SetScriptsLoaded(false);
  EXPECT_EQ(Ids(option->GetOptionScripts(0).get()), QList<qint64>({1, 6}));
}

// The manager as the view filter asks it: its columns, the user's grid settings, whether it
// hides inactive rows and whether it shows a relation list.
class TViewOwner : public TPObject, public IViewColumnsSource {
public:
  TJsonValue* GetViewColumnsJson() override { return Columns.get(); }
  TJsonValue* GetViewGridSettings() override { return Settings.get(); }
  bool HidesInactiveRows() override { return HidesInactive; }
  bool ShowsRelationList() override { return RelationList; }
  std::unique_ptr<TJsonValue> Columns;
  std::unique_ptr<TJsonValue> Settings;
  bool HidesInactive = false;
  bool RelationList = false;
};

// The text is wrapped as the value of "v" so that a bare array can be parsed as part of an object:
// [{"field":"kod"}] becomes {"v":[{"field":"kod"}]}. The clone outlives the local document. Empty
// text gives null, which stands for an owner without that JSON.
std::unique_ptr<TJsonValue> JsonOf(const char* text) {
  if (!*text) return nullptr;
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"v":)") + QString::fromUtf8(text) + u'}', json.get());
  return json->FindChild(QStringLiteral("v"))->Clone();
}

// Where the view filter's columns and rows come from: the manager's columns JSON, the user's
// settings (added, ordered, removed, widths, sort; no order in pivot mode), a relation list's
// identifying fields, every field when only fields are asked for, and inactive rows left out
// where the manager hides them.
TEST_F(SystemFilterTest, TheViewsColumnsAndRowsFollowTheManagerAndTheUsersSettings) {
  TTableDst* firms = db->AddTable(
      5002, QStringLiteral(R"({"1":{"id":1,"nazwa":"Alfa","miasto":"Kraków","kod":"A1"},)"
                           R"("2":{"id":2,"nazwa":"Beta","miasto":"Gdańsk","kod":"B2",)"
                           R"("inactive":"1"},)"
                           R"("3":{"id":3,"nazwa":"Gamma","miasto":"Poznań","kod":"C3"}})"));
  TStringDomain texts;
  for (int i = 0; i < firms->GetFields()->Count(); ++i)
    firms->GetFields()->GetField(i)->GetFieldDefinition()->Domain = &texts;
  // Only "kod" is marked, so the relation list case shows "kod" alone although the manager's
  // columns name "nazwa" as well.
  firms->FindField(QStringLiteral("kod"))->GetFieldDefinition()->Ident = true;
  // With these settings the listed columns come first in their order and the remaining ones follow
  // in field order, without the removed "kod": miasto, nazwa, id, _sys_row_status, inactive. Pivot
  // mode drops the reordering but keeps the removal and the sort column.
  const char* settings = R"({"column_list":["miasto","nazwa"],"column_list_to_remove":["kod"],)"
                         R"("column_list_width":[{"column_name":"nazwa","column_width":140}],)"
                         R"("column_to_sort":"miasto","sort_direction_grow":true})";
  struct TCase {
    const char* name;
    const char* columns;
    const char* settings;
    bool pivot, fieldsOnly, relation, hidesInactive;
    const char* shown;
    const char* sort;
    QList<qint64> rows;
  } cases[] = {
      {"every field",
       "",
       "",
       false,
       false,
       false,
       false,
       "id,_sys_row_status,nazwa,miasto,kod,inactive",
       "",
       {1, 2, 3}},
      {"the manager's columns",
       R"([{"field":"kod"},{"field":"nazwa"}])",
       "",
       false,
       false,
       false,
       false,
       "kod,nazwa",
       "",
       {1, 2, 3}},
      {"the user's settings",
       "",
       settings,
       false,
       false,
       false,
       false,
       "miasto,nazwa,id,_sys_row_status,inactive",
       "miasto",
       {1, 2, 3}},
      {"no order in pivot mode",
       "",
       settings,
       true,
       false,
       false,
       false,
       "id,_sys_row_status,nazwa,miasto,inactive",
       "miasto",
       {1, 2, 3}},
      {"fields only",
       R"([{"field":"kod"}])",
       settings,
       false,
       true,
       false,
       false,
       "id,_sys_row_status,nazwa,miasto,kod,inactive",
       "",
       {1, 2, 3}},
      {"a relation list's identifying field",
       R"([{"field":"nazwa"},{"field":"kod"}])",
       settings,
       false,
       false,
       true,
       false,
       "kod",
       "",
       {1, 2, 3}},
      {"inactive rows hidden",
       "",
       "",
       false,
       false,
       false,
       true,
       "id,_sys_row_status,nazwa,miasto,kod,inactive",
       "",
       {1, 3}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TViewOwner owner;
    owner.Columns = JsonOf(c.columns);
    owner.Settings = JsonOf(c.settings);
    owner.HidesInactive = c.hidesInactive;
    TSystemFilter filter(&owner);
    // The mode has to be set before the grid is made, as it decides whether the user's column
    // order is applied.
    filter.SetPivotMode(c.pivot);
    std::unique_ptr<TGridData> grid = filter.MakeGridDataFromTable(firms, c.fieldsOnly, c.relation);
    EXPECT_EQ(ColumnNames(grid.get()).join(u','), QString::fromUtf8(c.shown));
    IGridColumn* sort = grid->GetSortColumn();
    EXPECT_EQ(sort ? sort->Name : QString(), QString::fromUtf8(c.sort));
    if (sort) {
      EXPECT_TRUE(grid->IsAscending());
    }
    // The ids stay in table order even where "miasto" is the sort column, although Gdańsk (row 2)
    // would come before Kraków (row 1). Making the grid only records the sort; ordering the rows
    // is a separate step.
    EXPECT_EQ(Ids(grid.get()), c.rows);
    // The width is checked only where the user's settings take effect; the fields-only and
    // relation list cases leave them aside.
    if (*c.settings && !c.fieldsOnly && !c.relation) {
      auto* name =
          dynamic_cast<TGridColumnAbs*>(grid->GetColumnList()->FindByName(QStringLiteral("nazwa")));
      ASSERT_NE(name, nullptr);
      EXPECT_EQ(name->GetWidth(), 140);
    }
  }
}

// A stored width beyond any screen, or one an integer's wrap would make small, is refused: the
// column keeps the view's width.
TEST_F(SystemFilterTest, AStoredColumnWidthBeyondTheScreenIsRefused) {
  TStringDomain texts;
  for (int i = 0; i < table->GetFields()->Count(); ++i)
    table->GetFields()->GetField(i)->GetFieldDefinition()->Domain = &texts;
  // Each call uses a new owner and filter, so no width carries over from the case before. An empty
  // argument leaves the settings null and so measures the view's own width; -1 means that the
  // column was not found.
  auto widthOfName = [this](const char* width) {
    TViewOwner owner;
    if (*width)
      owner.Settings = JsonOf((std::string(R"({"column_list_width":[{"column_name":"nazwa",)"
                                           R"("column_width":)") +
                               width + "}]}")
                                  .c_str());
    TSystemFilter filter(&owner);
    std::unique_ptr<TGridData> grid = filter.MakeGridDataFromTable(table, false, false);
    auto* name =
        dynamic_cast<TGridColumnAbs*>(grid->GetColumnList()->FindByName(QStringLiteral("nazwa")));
    return name ? name->GetWidth() : -1;
  };
  const int own = widthOfName("");
  ASSERT_GT(own, 1);
  // 10000 is still taken and 10001 is refused. 4294967436 is 2^32 + 140, so a 32-bit conversion
  // before the check would turn it into a plausible 140. The quoted entries are JSON strings and
  // the others numbers, and both forms are covered.
  const struct {
    const char* stored;
    int shown;
  } cases[] = {
      {"140", 140},        {"10000", 10000}, {R"("10001")", own},
      {"4294967436", own}, {"-140", own},    {R"("1e300")", own},
  };
  for (const auto& c : cases) EXPECT_EQ(widthOfName(c.stored), c.shown) << c.stored;
}

// The filter's own column list stands for the next grid data until new columns are asked
// for; a new grid data is sorted as the option's "fields_to_sort" say, the last entry deciding
// the direction.
TEST_F(SystemFilterTest, TheOwnColumnListHoldsUntilTheColumnsAreInvalidated) {
  TStringDomain texts;
  for (int i = 0; i < table->GetFields()->Count(); ++i)
    table->GetFields()->GetField(i)->GetFieldDefinition()->Domain = &texts;
  TViewOwner owner;
  TSystemFilter filter(&owner);
  std::unique_ptr<TGridData> first = filter.MakeGridDataFromTable(table, false, false);
  const QStringList fields = ColumnNames(first.get());
  EXPECT_EQ(fields.join(u','), QStringLiteral("id,_sys_row_status,nazwa,typ"));
  TGridColumnList* columns = first->GetColumnList();
  // The user moved "typ" to the front and no longer shows the row status.
  columns->Move(columns->IndexOfName(QStringLiteral("typ")), 0);
  // The index is looked up after the move, because moving "typ" to the front shifts the positions
  // of the columns before it.
  columns->Delete(columns->IndexOfName(QStringLiteral("_sys_row_status")));
  filter.SetColumnList(first.get());
  const QStringList own{"typ", "id", "nazwa"};
  EXPECT_EQ(filter.GetColumnList(), own);
  EXPECT_EQ(ColumnNames(filter.MakeGridDataFromTable(table, false, false).get()), own);
  filter.InvalidateColumns();
  EXPECT_EQ(ColumnNames(filter.MakeGridDataFromTable(table, false, false).get()), fields);

  std::unique_ptr<TJsonValue> option =
      JsonOf(R"({"fields_to_sort":[{"field":"typ","sort_direction_desc":false},)"
             R"({"field":"nazwa","sort_direction_desc":true}]})");
  // The release hands the cloned list over to the option, so it must not be freed here.
  db->GetSysOption(5000)->AddChild(
      option->FindChild(QStringLiteral("fields_to_sort"))->Clone().release());
  // A new grid data knows its sort names but is filled by hand here: columns first, then rows,
  // then the sort.
  std::unique_ptr<TGridData> sorted = TSystemFilter::NewGridData(table);
  EXPECT_EQ(sorted->SortNames(), (QStringList{"typ", "nazwa"}));
  sorted->AddFieldColumns(nullptr);
  for (int r = 0; r < table->GetRowCount(); ++r) sorted->AddRow(table->GetRow(r));
  sorted->SortRows();
  ASSERT_EQ(sorted->GetRowCount(), 3);
  // Typ holds A, A and B. The entry for "typ" asks for ascending, but the last entry's descending
  // applies to the whole sort, so B, which is row 3, comes first.
  EXPECT_EQ(sorted->GetRow(0)->GetRowId(), 3) << "by \"typ\", descending as the last entry says";
}

}  // namespace
