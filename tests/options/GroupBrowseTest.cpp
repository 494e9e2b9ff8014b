// The group browse: the grouping levels of the column under the cursor and what its manager
// may do.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "options/GroupBrowse.h"
#include "views/GridContracts.h"

namespace {

TEST(GroupBrowse, TheColumnGivesTheGroupingLevels) {
  TTestDomain freeRows(TTestDomain::vkPlain, dkFreeRow);
  TTestDomain plain;
  TDataDefinition freeRowField;
  freeRowField.Domain = &freeRows;
  TDataDefinition plainField;
  plainField.Domain = &plain;
  TTestColumn source("id_source_row", &freeRowField);
  TTestColumn contractor("kontrahent", &plainField);
  TTestColumn bare("numer");
  TTestColumn unnamed("", &plainField);
  const struct {
    const char* what;
    IGridColumn* column;
    QString levels;
  } cases[] = {
      {"a reference to a row of any option: its option, then itself", &source,
       "id_sys_option\nid_source_row"},
      {"any other column alone", &contractor, "kontrahent"},
      {"a column without definition alone", &bare, "numer"},
      {"a column without name: none", &unnamed, ""},
      {"no column: none", nullptr, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TPGroupBrowse::GroupLevels(c.column), c.levels) << c.what;
}

TEST(GroupBrowse, TheGroupViewIsReadOnlyWithoutTheShowingActions) {
  TExternalGroupOptionManager manager;
  EXPECT_TRUE(manager.IsReadOnly());
  // The grouping view keeps preview, refresh, the source row and the group browse out.
  EXPECT_TRUE(manager.IsGroupingView());
  EXPECT_TRUE(manager.IsGroupBrowse());
}

TEST(GroupBrowse, WithoutAWindowNothingOpens) {
  TGroupBrowseView view = TPGroupBrowse::Show(nullptr);
  EXPECT_EQ(view.Panel, nullptr);
  EXPECT_EQ(view.Manager, nullptr);
}

// The group view over a window of three invoice lines: two cities, the first one met last in
// alphabetical order.
class GroupBrowseRowsTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    TTestDataBase* db = MakeDataBase();
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(100, 5000, QStringLiteral("miasto"), QStringLiteral("1")),
                      FieldRowJson(101, 5000, QStringLiteral("netto"), QStringLiteral("12"))}));
    TTableDst* table =
        db->AddTable(5000, QStringLiteral(R"({"1":{"id":1,"miasto":"Łódź","netto":"10.50"},)"
                                          R"("2":{"id":2,"miasto":"Kraków","netto":"1.25"},)"
                                          R"("3":{"id":3,"miasto":"Łódź","netto":"0.05"}})"));
    grid = TSystemFilter::CreateGridData(table);
  }
  void TearDown() override {
    grid.reset();
    DataModelTest::TearDown();
  }
  static QStringList Lines(TOptionManager& manager) {
    QStringList lines;
    TGridData* grouped = manager.GetGridLink() ? manager.GetGridLink()->GetGridData() : nullptr;
    for (int i = 0; grouped && i < grouped->GetRowCount(); ++i)
      lines << grouped->GetRow(i)->FindValueByName(QStringLiteral("miasto"))->GetString() + u'|' +
                   grouped->GetRow(i)->FindValueByName(QStringLiteral("_counter"))->GetString();
    return lines;
  }
  TDomainRegistries registries;
  std::unique_ptr<TGridData> grid;
};

TEST_F(GroupBrowseRowsTest, TheGroupsComeSortedByTheGroupColumnAlsoWhenRegrouped) {
  TOptionManager source;
  QWidget window;
  source.CreateComponent(&window, 0, nullptr);
  TExternalGroupOptionManager manager;
  manager.SetGrouping(QStringLiteral("miasto"), QString());
  manager.SetSortColumnName(QStringLiteral("miasto"));
  manager.SetDataModel(&source);
  QWidget tab;
  manager.CreateComponent(&tab, 0, nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  EXPECT_EQ(Lines(manager), QStringList({"Kraków|1", "Łódź|2"}));
  // The source's rows read again are grouped anew, and sorted again.
  source.GetGridLink()->SetGridData(nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  EXPECT_EQ(Lines(manager), QStringList({"Kraków|1", "Łódź|2"}));
  manager.FreeComponent();
  source.FreeComponent();
}

}  // namespace
