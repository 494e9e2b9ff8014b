// The grouped grid follows its source grid through a group-sum filter stand-in: an empty
// source gives an empty grouped grid, each new source grid data regroups once, none only lets
// go of the source; a view hands its definitions over. With the filtering library's filter
// the grouped grid counts and sums the source by the chosen columns.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>
#include <memory>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/SysTables.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "options/GroupOption.h"
#include "options/GroupRowsFixture.h"
#include "support/StandIns.h"

namespace {

class TRecordingGroupSum : public IGroupSumFilter {
public:
  void AddGroupField(TFieldDstAbs*, const QString& caption) override { Log << "group " + caption; }
  void AddSumField(TFieldDstAbs*) override { Log << QStringLiteral("sum"); }
  void SetGroupColumnsText(const QString& names, const QString& captions) override {
    Log << "columns " + names + "|" + captions;
    Dirty = true;
  }
  void SetRowColumns(TJsonValue* columns) override {
    Log << "rows " + (columns ? columns->GetJson() : QStringLiteral("-"));
  }
  void SetSumRowColumns(TJsonValue* columns) override {
    Log << "sum rows " + (columns ? columns->GetJson() : QStringLiteral("-"));
  }
  bool IsDirty() override { return Dirty; }
  void SetDirty() override { Dirty = true; }
  TGridData* MakeGroupedGridData(TGridData* source) override {
    ++Builds;
    Dirty = false;
    Sources << source;
    return &Result;
  }
  QStringList Log;
  QList<TGridData*> Sources;
  bool Dirty = true;
  int Builds = 0;
  TGridData Result;
};

class TStandInFilters : public IGroupSumFilters {
public:
  std::unique_ptr<IGroupSumFilter> CreateForManager(TPObject*, bool) override {
    auto filter = std::make_unique<TRecordingGroupSum>();
    Made = filter.get();
    return filter;
  }
  TRecordingGroupSum* Made = nullptr;
};

// Grid data of n rows without a table: lines of nothing.
std::unique_ptr<TGridData> Rows(int count) {
  auto data = std::make_unique<TGridData>();
  for (int i = 0; i < count; ++i) data->AddRow(nullptr);
  return data;
}

class GroupOptionTest : public ::testing::Test {
protected:
  void SetUp() override { standIns.Install<IGroupSumFilters>(&filters); }
  void TearDown() override { standIns.Restore(); }
  StandIns standIns;
  TStandInFilters filters;
};

TEST_F(GroupOptionTest, AnEmptySourceGivesAnEmptyGroupedGridAndNoChange) {
  TGroupOptionManager manager;
  manager.OpenModel();
  TGroupingDatabaseModel* model = manager.GroupingModel();
  ASSERT_NE(model, nullptr);
  bool changed = true;
  TGridData* grouped = model->BuildGroupedGridData(changed);
  ASSERT_NE(grouped, nullptr);
  EXPECT_FALSE(changed);
  EXPECT_EQ(grouped->GetRowCount(), 0);
  EXPECT_EQ(grouped->GetColumnList()->GetCount(), 0);
  std::unique_ptr<TGridData> none = Rows(0);
  model->SetSourceGridData(none.get());
  grouped = model->BuildGroupedGridData(changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(grouped->GetRowCount(), 0);
  EXPECT_EQ(filters.Made->Builds, 0);
}

TEST_F(GroupOptionTest, EachNewSourceGridDataRegroupsOnceAndNoneOnlyLetsGo) {
  TOptionManager source;
  QWidget parent;
  source.CreateComponent(&parent, 0, nullptr);
  TGridModelLink* link = source.GetGridLink();
  ASSERT_NE(link, nullptr);
  TGroupOptionManager manager;
  manager.SetGrouping(QStringLiteral("city\ncountry"), QStringLiteral("Miasto\nKraj"));
  manager.SetDataModel(&source);
  EXPECT_EQ(manager.GroupingModel()->GetSourceGridData(), nullptr);
  EXPECT_EQ(filters.Made->Log.first(), QStringLiteral("columns city\ncountry|Miasto\nKraj"));

  std::unique_ptr<TGridData> three = Rows(3);
  link->SetGridData(three.get());
  EXPECT_EQ(manager.GroupingModel()->GetSourceGridData(), three.get());
  EXPECT_EQ(filters.Made->Builds, 1) << "the new source regrouped once";
  bool changed = true;
  EXPECT_EQ(manager.GroupingModel()->BuildGroupedGridData(changed), &filters.Made->Result);
  EXPECT_FALSE(changed) << "nothing changed since";

  const int builds = filters.Made->Builds;
  link->SetGridData(nullptr);
  EXPECT_EQ(manager.GroupingModel()->GetSourceGridData(), nullptr);
  EXPECT_EQ(filters.Made->Builds, builds) << "none only lets go of the source";
  source.FreeComponent();
}

TEST_F(GroupOptionTest, AViewWithoutGroupOrSumColumnsStillHandsItsRowDefinitionsOver) {
  TGroupOptionManager manager;
  manager.OpenModel();
  auto view = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"row_columns":[{"name":"a"}],"sum_row_columns":[]})"),
                     view.get());
  manager.GroupingModel()->ApplyViewDefinition(view.get(), nullptr);
  EXPECT_EQ(filters.Made->Log,
            QStringList({QStringLiteral("rows [{\"name\":\"a\"}]"), QStringLiteral("sum rows ")}))
      << "an empty definition is handed over too";
}

// The view's group and sum columns name their fields by "field" (an older row by "fieldname");
// a name the option lacks adds nothing.
TEST_F(GroupOptionTest, AViewsGroupAndSumColumnsAddTheOptionsFieldsTheyName) {
  std::unique_ptr<TSysOptionDst> option = PMake<TSysOptionDst>();
  option->GetFieldList()->SetOwnsObjects(true);
  for (const char* name : {"id_contractor", "amount_net", "amount_gross"}) {
    auto* field = PNew<TFieldDst>();
    field->GetFieldDefinition()->Name = QLatin1String(name);
    option->GetFieldList()->Add(field);
  }
  const struct {
    const char* name;
    const char* view;
    QStringList log;
  } cases[] = {
      {"by field",
       R"({"group_columns":[{"field":"id_contractor","caption":"Kontrahent"}],)"
       R"("sum_columns":[{"field":"amount_net"},{"field":"amount_gross"}]})",
       {"group Kontrahent", "sum", "sum", "rows -", "sum rows -"}},
      {"by fieldname",
       R"({"group_columns":[{"fieldname":"id_contractor","caption":"Kontrahent"}],)"
       R"("sum_columns":[{"fieldname":"amount_net"}]})",
       {"group Kontrahent", "sum", "rows -", "sum rows -"}},
      {"a field the option lacks",
       R"({"group_columns":[{"field":"id_warehouse","caption":"Magazyn"}],)"
       R"("sum_columns":[{"field":"amount_vat"}]})",
       {"rows -", "sum rows -"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGroupOptionManager manager;
    manager.OpenModel();
    auto view = PMake<TJsonValue>();
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(c.view), view.get()));
    manager.GroupingModel()->ApplyViewDefinition(view.get(), option.get());
    EXPECT_EQ(filters.Made->Log, c.log);
  }
}

// The filtering library's group-sum filter, over a grid of real values.
class GroupOptionSumsTest : public GroupRowsFixture {};

TEST_F(GroupOptionSumsTest, TheGroupedGridCountsAndSumsTheSourceByTheChosenColumns) {
  TGroupOptionManager manager;
  manager.OpenModel();
  manager.SetGrouping(QStringLiteral("miasto"), QStringLiteral("Miasto"));
  manager.GroupingModel()->SetSourceGridData(grid.get());
  bool changed = false;
  TGridData* grouped = manager.GroupingModel()->BuildGroupedGridData(changed);
  EXPECT_TRUE(changed);
  ASSERT_EQ(grouped->GetRowCount(), 2);
  EXPECT_EQ(Lines(grouped, {"miasto", "_counter", "netto"}),
            QStringList({"Łódź|2|10.55", "Kraków|1|1.25"}));
  manager.GroupingModel()->BuildGroupedGridData(changed);
  EXPECT_FALSE(changed) << "nothing changed since";
}

}  // namespace
