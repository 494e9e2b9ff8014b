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
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "editing/Domains.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "filters/FilterResolver.h"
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
    // Names and captions are logged with their line breaks kept, so two levels read as "columns
    // city\ncountry|Miasto\nKraj". New columns also make the filter dirty, which is what calls for
    // another build.
    Log << "columns " + names + "|" + captions;
    Dirty = true;
  }
  void SetRowColumns(TJsonValue* columns) override {
    // A null definition is logged as "-", which keeps it apart from an empty one that was really
    // handed over.
    Log << "rows " + (columns ? columns->GetJson() : QStringLiteral("-"));
  }
  void SetSumRowColumns(TJsonValue* columns) override {
    Log << "sum rows " + (columns ? columns->GetJson() : QStringLiteral("-"));
  }
  bool IsDirty() override { return Dirty; }
  void SetDirty() override { Dirty = true; }
  TGridData* MakeGroupedGridData(TGridData* source) override {
    ++Builds;
    // Building settles the filter: IsDirty answers false from here until new columns or SetDirty
    // raise the flag again.
    Dirty = false;
    Sources << source;
    // The result is a member of the filter, so the same address comes back from each build and is
    // valid only as long as the filter lives. Tests compare that address to tell that the filter's
    // own grid was passed on.
    return &Result;
  }
  QStringList Log;
  QList<TGridData*> Sources;
  // Starts dirty, so a first build is due even when no grouping columns were set.
  bool Dirty = true;
  int Builds = 0;
  TGridData Result;
};

class TStandInFilters : public IGroupSumFilters {
public:
  std::unique_ptr<IGroupSumFilter> CreateForManager(TPObject*, bool) override {
    auto filter = std::make_unique<TRecordingGroupSum>();
    // The raw pointer is taken before ownership leaves with the return. It is good only while that
    // filter's owner lives, and the next filter made overwrites it, so a test with a manager per
    // case sees the current manager's log.
    Made = filter.get();
    return filter;
  }
  TRecordingGroupSum* Made = nullptr;
};

// Grid data of n rows without a table: lines of nothing.
std::unique_ptr<TGridData> Rows(int count) {
  auto data = std::make_unique<TGridData>();
  // A count of 0 still gives grid data, only without rows, which is a different case from having
  // no source at all.
  for (int i = 0; i < count; ++i) data->AddRow(nullptr);
  return data;
}

class GroupOptionTest : public ::testing::Test {
protected:
  void SetUp() override { standIns.Install<IGroupSumFilters>(&filters); }
  // Members are destroyed in reverse order, filters before standIns, so the restore has to happen
  // here, while the installed factory still exists.
  void TearDown() override { standIns.Restore(); }
  StandIns standIns;
  TStandInFilters filters;
};

// Covers both kinds of empty source: none set, and one set with zero rows. Neither may reach the
// filter, hence the build count of 0 at the end, and the caller still gets a grid with no rows and
// no columns instead of null.
TEST_F(GroupOptionTest, AnEmptySourceGivesAnEmptyGroupedGridAndNoChange) {
  TGroupOptionManager manager;
  manager.OpenModel();
  TGroupingDatabaseModel* model = manager.GroupingModel();
  ASSERT_NE(model, nullptr);
  // Starts as true so that the false expected below can only have been written by the call.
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
  // The window has no grid data yet, so attaching to it leaves the model without a source.
  EXPECT_EQ(manager.GroupingModel()->GetSourceGridData(), nullptr);
  EXPECT_EQ(filters.Made->Log.first(), QStringLiteral("columns city\ncountry|Miasto\nKraj"));

  std::unique_ptr<TGridData> three = Rows(3);
  link->SetGridData(three.get());
  EXPECT_EQ(manager.GroupingModel()->GetSourceGridData(), three.get());
  // The test itself has not asked for a build up to here: giving the source's link its data was
  // enough to trigger one.
  EXPECT_EQ(filters.Made->Builds, 1) << "the new source regrouped once";
  bool changed = true;
  // Asking again returns the grid already built; the flag stays false because neither the source
  // nor the grouping moved in between.
  EXPECT_EQ(manager.GroupingModel()->BuildGroupedGridData(changed), &filters.Made->Result);
  EXPECT_FALSE(changed) << "nothing changed since";

  // The count is taken just before the data is removed, so the check below measures that step
  // alone.
  const int builds = filters.Made->Builds;
  link->SetGridData(nullptr);
  EXPECT_EQ(manager.GroupingModel()->GetSourceGridData(), nullptr);
  EXPECT_EQ(filters.Made->Builds, builds) << "none only lets go of the source";
  source.FreeComponent();
}

// No option is passed: with neither group nor sum columns in the view there is no field name to
// look up in one.
TEST_F(GroupOptionTest, AViewWithoutGroupOrSumColumnsStillHandsItsRowDefinitionsOver) {
  TGroupOptionManager manager;
  manager.OpenModel();
  auto view = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"row_columns":[{"name":"a"}],"sum_row_columns":[]})"),
                     view.get());
  manager.GroupingModel()->ApplyViewDefinition(view.get(), nullptr);
  // The empty array arrives as a value whose text is empty, giving "sum rows " with nothing after
  // it, where a missing definition would have given "sum rows -".
  EXPECT_EQ(filters.Made->Log,
            QStringList({QStringLiteral("rows [{\"name\":\"a\"}]"), QStringLiteral("sum rows ")}))
      << "an empty definition is handed over too";
}

// The view's group and sum columns name their fields by "field" (an older row by "fieldname");
// a name the option lacks adds nothing.
TEST_F(GroupOptionTest, AViewsGroupAndSumColumnsAddTheOptionsFieldsTheyName) {
  std::unique_ptr<TSysOptionDst> option = PMake<TSysOptionDst>();
  // The fields below are created as raw pointers and handed to the list, so the list must own them
  // for them to be freed with the option.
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
    // A fresh manager per case brings a fresh filter, so each log starts empty and can be compared
    // whole.
    TGroupOptionManager manager;
    manager.OpenModel();
    auto view = PMake<TJsonValue>();
    ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(c.view), view.get()));
    manager.GroupingModel()->ApplyViewDefinition(view.get(), option.get());
    // Group fields come first, then sums, then the two row definitions. In the last case
    // id_warehouse and amount_vat match none of the three fields, so only "rows -" and "sum rows
    // -" remain; those definitions are passed on as null when the view leaves them out.
    EXPECT_EQ(filters.Made->Log, c.log);
  }
}

// The filtering library's group-sum filter, over a grid of real values.
class GroupOptionSumsTest : public GroupRowsFixture {
protected:
  // Hands over the conditions it is given.
  class TShownResolver : public TFilterResolverAbs {
  public:
    // Each answer is empty: the conditions under test travel in the result argument of
    // ApplyResolver, not through these methods.
    TJsonValue* GetFiltersJson() override { return nullptr; }
    TJsonValue* GetGroupingJson() override { return nullptr; }
    TJsonValue* GetFilterConditionRow() override { return nullptr; }
    QString GetGrainTypeText() override { return QString(); }
  };
  TFilterModelFilters modelFilters;
};

TEST_F(GroupOptionSumsTest, TheGroupedGridCountsAndSumsTheSourceByTheChosenColumns) {
  TGroupOptionManager manager;
  manager.OpenModel();
  manager.SetGrouping(QStringLiteral("miasto"), QStringLiteral("Miasto"));
  manager.GroupingModel()->SetSourceGridData(grid.get());
  bool changed = false;
  TGridData* grouped = manager.GroupingModel()->BuildGroupedGridData(changed);
  EXPECT_TRUE(changed);
  ASSERT_EQ(grouped->GetRowCount(), 2);
  // Three source lines become two: Łódź has two lines whose netto adds up to 10.55, Kraków one
  // with 1.25. No sorting is asked for, and Łódź stands first.
  EXPECT_EQ(Lines(grouped, {"miasto", "_counter", "netto"}),
            QStringList({"Łódź|2|10.55", "Kraków|1|1.25"}));
  manager.GroupingModel()->BuildGroupedGridData(changed);
  EXPECT_FALSE(changed) << "nothing changed since";
}

// A layout row that names columns gives the grouped grid those columns, in its order, and only
// the table's fields among them; without such a row the grouping by names counts the lines.
TEST_F(GroupOptionSumsTest, TheLayoutRowsColumnsAreTheGroupedGridsColumns) {
  // The regroups value is what the second build must report, after the layout row was or was not
  // given.
  const struct {
    const char* name;
    const char* row;
    bool regroups;
    QStringList columns;
    QStringList lines;
  } cases[] = {
      {"no layout row",
       nullptr,
       false,
       {"miasto", "_counter", "netto"},
       {"Łódź|2|10.55", "Kraków|1|1.25"}},
      {"a layout row without columns",
       R"({"columns":[]})",
       false,
       {"miasto", "_counter", "netto"},
       {"Łódź|2|10.55", "Kraków|1|1.25"}},
      {"the layout row's columns",
       R"({"columns":[{"field":"netto"},{"field":"miasto"}]})",
       true,
       {"netto", "miasto"},
       {"10.55|Łódź", "1.25|Kraków"}},
      {"a field the table lacks",
       R"({"columns":[{"field":"miasto"},{"field":"vat"}]})",
       true,
       {"miasto"},
       {"Łódź", "Kraków"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TGroupOptionManager manager;
    manager.OpenModel();
    manager.SetGrouping(QStringLiteral("miasto"), QStringLiteral("Miasto"));
    TGroupingDatabaseModel* model = manager.GroupingModel();
    model->SetSourceGridData(grid.get());
    bool changed = false;
    // This first build uses up the change caused by the new source and grouping, so the flag of
    // the next build speaks for the layout row alone.
    model->BuildGroupedGridData(changed);
    TComponentLayoutData row;
    if (c.row) {
      ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(c.row), &row));
      manager.SetLayoutRow(&row);
    }
    TGridData* grouped = model->BuildGroupedGridData(changed);
    EXPECT_EQ(changed, c.regroups);
    QStringList columns;
    for (int i = 0; i < grouped->GetColumnList()->GetCount(); ++i)
      columns << grouped->GetColumnList()->GetColumn(i)->Name;
    // Naming columns replaces the default set, so _counter disappears unless it is named. With
    // "miasto" and "vat" only miasto is left, because the table has no vat field.
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(Lines(grouped, c.columns), c.lines);
  }
}

// The group manager's conditions narrow the lines it shows; the source's lines stay as they
// were and the grouped ones are not made again.
TEST_F(GroupOptionSumsTest, TheManagersOwnConditionNarrowsTheGroupedLines) {
  standIns.Install<IModelFilterFactory>(&modelFilters);
  // The manager keeps the conditions it was given.
  std::vector<std::unique_ptr<TAndCondition>> given;
  // Declared after the list of conditions, as is the group manager, so both managers are destroyed
  // before the conditions they may still point to.
  TOptionManager source;
  QWidget parent;
  source.CreateComponent(&parent, 0, nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  TGroupOptionManager manager;
  manager.SetGrouping(QStringLiteral("miasto"), QStringLiteral("Miasto"));
  manager.SetDataModel(&source);
  QWidget tab;
  manager.CreateComponent(&tab, 0, nullptr);
  // The source already held its rows when the group manager attached, so no later change of source
  // announces them; the lines are refreshed explicitly before being counted.
  manager.RefreshComponent();
  ASSERT_EQ(Lines(manager, {"miasto"}).size(), 2);
  const struct {
    const char* name;
    const char* city;
    QStringList lines;
  } cases[] = {
      {"one city", "Kraków", {"Kraków|1"}},
      {"the other city", "Łódź", {"Łódź|2"}},
      {"a city of no line", "Gdańsk", {}},
      {"no condition", nullptr, {"Łódź|2", "Kraków|1"}},
  };
  TShownResolver resolver;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    given.push_back(PMake<TAndCondition>());
    TAndCondition& conditions = *given.back();
    // Without a city the condition set stays empty but is still applied. Coming right after the
    // case that leaves no lines, it shows that each set replaces the former one instead of
    // narrowing further.
    if (c.city) {
      // The condition is built on the source table's field, yet it is the grouped lines that it
      // filters.
      std::unique_ptr<TParamEqualValueCondition> city = TParamEqualValueCondition::CreateForField(
          grid->GetTable()->FindField(QStringLiteral("miasto")));
      ASSERT_NE(city, nullptr);
      city->SetValueText(QString::fromUtf8(c.city));
      conditions.Add(std::move(city));
    }
    TFilterResolveResult result;
    result.ClientConditions = &conditions;
    result.RequestConditions = &conditions;
    manager.ApplyResolver(&resolver, result, false);
    EXPECT_EQ(Lines(manager, {"miasto", "_counter"}), c.lines);
    EXPECT_EQ(source.GetGridLink()->GetGridData()->GetRowCount(), 3);
    // Compares addresses: the manager keeps the very object it was given, not a copy, so the
    // caller must keep it alive.
    EXPECT_EQ(manager.GetShownConditions(), &conditions);
  }
  manager.FreeComponent();
  source.FreeComponent();
}

// The marked lines a window hands to the server: the stored rows of a window of rows, the values
// the lines show otherwise; a grouped line stands for no stored row.
TEST_F(GroupOptionSumsTest, MarkedLinesGoAsStoredRowsOrAsTheValuesTheyShow) {
  TOptionManager window;
  QWidget parent;
  window.CreateComponent(&parent, 0, nullptr);
  window.GetGridLink()->SetGridData(grid.get());
  TGroupOptionManager groups;
  groups.SetGrouping(QStringLiteral("miasto"), QStringLiteral("Miasto"));
  groups.SetDataModel(&window);
  QWidget tab;
  groups.CreateComponent(&tab, 0, nullptr);
  groups.RefreshComponent();
  TGridData* grouped = groups.GetGridLink()->GetGridData();
  ASSERT_EQ(grouped->GetRowCount(), 2);
  // Row 1 is Kraków in both grids: the stored invoice line with id 2, and the second of the two
  // groups.
  grid->GetRow(1)->SetSelected(true);
  grouped->GetRow(1)->SetSelected(true);
  const struct {
    const char* name;
    TOptionManager* manager;
    bool detail;
    QString json;
  } cases[] = {
      {"a window of rows, its stored rows", &window, true,
       QStringLiteral(R"({"id":2,"miasto":"Kraków","netto":"1.25"})")},
      {"a window of rows, the values shown", &window, false, grid->GetRow(1)->GetJson()},
      {"grouped lines have no stored rows", &groups, true, QString()},
      {"grouped lines, the values shown", &groups, false, grouped->GetRow(1)->GetJson()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as standard strings so that a failure prints readable text; a null and an empty
    // QString count as equal here.
    EXPECT_EQ(c.manager->SelectedRowsJson(c.detail).toStdString(), c.json.toStdString());
  }
  // The expected text of the last case comes from the row itself, so this separately pins that the
  // shown values include the group's count of 1.
  EXPECT_TRUE(grouped->GetRow(1)->GetJson().contains(QStringLiteral(R"("_counter":1)")));
  grid->GetRow(1)->SetSelected(false);
  grouped->GetRow(1)->SetSelected(false);
  groups.FreeComponent();
  window.FreeComponent();
}

// Options from 10,000,000 up are not held whole: their rows come through the caches.
constexpr qint64 Orders = 10000000;
// Both ids reach the 10,000,000 limit, so orders and receivers alike are read through the caches.
constexpr qint64 Receivers = Orders + 1;

// A reference whose display text is its related row's "name", looked up as the editing layer's
// references do: through the layout cache of its row's table, else the descriptor.
class TDisplayReference : public TDataDstAbs {
public:
  QString GetDisplayText(const TFormatArgs&) override {
    const qint64 option = GetDefinition() ? GetDefinition()->LookupOptionId : 0;
    TTableRowDstAbs* owner = GetOwnerRow();
    TTableDstAbs* table = owner ? owner->GetTable() : nullptr;
    TCacheLayoutTableAbs* cache = table ? table->GetTableLayoutCache() : nullptr;
    TTableRowDstAbs* related = cache ? cache->GetRow(GetInteger(), option) : nullptr;
    // The descriptor is asked only when the table has no layout cache. If a cache exists but lacks
    // the row, the text stays empty, so a reference that was not read ahead shows up as a blank
    // instead of being fetched quietly.
    if (!related && !cache && TDataBaseDstAbs::Instance())
      related = TDataBaseDstAbs::Instance()->GetRow(GetInteger(), option);
    return related ? related->GetValueByName(QStringLiteral("name"))->GetString() : QString();
  }
};

// Makes fields of this domain hold TDisplayReference values, so that showing a line goes through
// the lookup above.
class TDisplayReferenceDomain : public TTestDomain {
public:
  TDisplayReferenceDomain() : TTestDomain(vkPlain, dkForeignKey) {}
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    auto* value = PNew<TDisplayReference>();
    value->SetDefinition(definition);
    return value;
  }
};

// Orders naming their receivers, whose rows the server gives by id.
class GroupOptionReferencesTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    // The former lookup is copied into the lambda, so only key "77" is redirected and the other
    // keys resolve as before. It is in place before Load.
    auto previous = domains.field;
    domains.field = [this, previous](const QString& key) -> TDomainDstAbs* {
      return key == QLatin1String("77") ? &references : previous(key);
    };
    AddOption(Orders, QStringLiteral("zamowienie"));
    AddField(Orders * 10, Orders, QStringLiteral("id"), 2);
    // Uses domain 77 and names Receivers as the related option, the one in which a value such as
    // 11 is looked up as a row id.
    AddField(Orders * 10 + 1, Orders, QStringLiteral("odbiorca"), 77,
             QStringLiteral("\"id_sys_option-rel\":%1").arg(Receivers));
    AddOption(Receivers, QStringLiteral("odbiorca"));
    AddField(Receivers * 10 + 1, Receivers, QStringLiteral("name"));
    Load();
    // Orders 1 and 3 share receiver 11 and order 2 has 12, so grouping by receiver gives two lines
    // from three rows.
    Answer(QStringLiteral(R"({"1":{"id":1,"odbiorca":11},"2":{"id":2,"odbiorca":12},)"
                          R"("3":{"id":3,"odbiorca":11}})"));
    orders = descriptor->GetTable(Orders).TakeFetched();
    ASSERT_NE(orders, nullptr);
    grid = TSystemFilter::CreateGridData(orders.get());
  }
  void TearDown() override {
    // Released from the dependent side inwards: the grid made from the table, then the table, then
    // what the base fixture holds.
    grid.reset();
    orders.reset();
    DescriptorTest::TearDown();
  }
  TDisplayReferenceDomain references;
  std::unique_ptr<TTableDst> orders;
  std::unique_ptr<TGridData> grid;
};

// The rows the grouped lines refer to are read together as the lines are grouped, not one by
// one as each line is shown.
TEST_F(GroupOptionReferencesTest, TheGroupedLinesShowTheirReferencesReadInOneSelect) {
  TGroupOptionManager manager;
  manager.OpenModel();
  manager.SetGrouping(QStringLiteral("odbiorca"), QStringLiteral("Odbiorca"));
  manager.GroupingModel()->SetSourceGridData(grid.get());
  Answer(QStringLiteral(R"({"11":{"id":11,"name":"Hurtownia Bałtyk"},)"
                        R"("12":{"id":12,"name":"Sklep Pod Lipą"}})"));
  // Counted after the setup's own requests, so only those made by grouping and showing are
  // measured.
  const int before = Requests();
  bool changed = false;
  TGridData* grouped = manager.GroupingModel()->BuildGroupedGridData(changed);
  ASSERT_EQ(Requests(), before + 1);
  // The three orders hold 11, 12 and 11; the request asks for each receiver once.
  EXPECT_TRUE(Order().contains(QStringLiteral(R"x("where":"id in (11,12)")x")))
      << Order().toStdString();
  QStringList shown;
  for (int i = 0; i < grouped->GetRowCount(); ++i)
    shown << grouped->GetRow(i)->FindValueByName(QStringLiteral("odbiorca"))->GetDisplayText();
  EXPECT_EQ(shown, QStringList({"Hurtownia Bałtyk", "Sklep Pod Lipą"}));
  // Reading the display texts added no request: both names came from rows already loaded during
  // the build.
  EXPECT_EQ(Requests(), before + 1);
}

}  // namespace
