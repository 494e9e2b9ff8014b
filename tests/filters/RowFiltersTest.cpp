// The chain of row filters of a data model, made by the filtering library: what each change
// rebuilds, the lines the filters share with the view filter, rows added to the table, the
// link and empty views, and why a row is refused when the model explains it.

#include <QtCore/QStringList>
#include <functional>
#include <memory>

#include "MainOwnerStandIn.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/ModelFilterRow.h"
#include "editing/ModelParts.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "filters/SystemFilter.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"

namespace {

// "nazwa" is one of the texts; counts the lines it is asked about.
class TCountingCondition : public TConditionAbs {
public:
  // Takes the accepted texts by value. The condition is asked about a whole grid line and picks
  // "nazwa" out of it by name, so it works on any kind of line that can look a value up that way.
  explicit TCountingCondition(QStringList names) : Names(std::move(names)) {}
  bool Matches(IGridRow* gridRow) override {
    // Counted before the lookup, so a line without the value counts as asked too. The tests read
    // this number to tell a kept filter result from a rebuilt one.
    ++Calls;
    TDataDstAbs* value = gridRow->FindValueByName(QStringLiteral("nazwa"));
    // A line that has no "nazwa" is refused instead of being read through a null pointer. The text
    // must equal one of the names in full; "F" would not accept "F1".
    return value && Names.contains(value->GetString());
  }
  // Even with no names this counts as a real condition, one that refuses every line. An empty
  // condition would let the lines through without being asked, and the call counts would mean
  // nothing.
  bool IsEmpty() override { return false; }
  QString GetDescription() override { return QStringLiteral("nazwa: ") + Names.join(u','); }
  // The clone gets the names but starts its own count at zero, so calls made on a clone do not
  // show in the object the test holds.
  std::unique_ptr<ICondition> Clone() override { return PMake<TCountingCondition>(Names); }
  QStringList Names;
  int Calls = 0;
};

// A column filter editor that refuses one text and counts what it is asked.
class TRefusingEdit : public TColumnFilterEditAbs {
public:
  void Init(TPObject*, TDataDefinition*, bool, const QString& caption, const QString&,
            const QString&) override {
    Caption = caption;
  }
  // The editor filters as soon as a text is set in Refused. Writing that field tells the model
  // nothing, which is why the tests call SetSearchColumn after changing it.
  bool IsActive() override { return !Refused.isEmpty(); }
  bool Matches(TDataDstAbs* value) override {
    ++Calls;
    // The value is read unchecked, so the caller has to pass one. Only the exact text is refused:
    // with "F1" set, "F10" still passes.
    return value->GetString() != Refused;
  }
  // The text holds no semicolon of its own unless the caption or the refused text brings one. The
  // test that counts semicolons in the joined description relies on that.
  QString GetText() override { return Caption + QStringLiteral(" <> ") + Refused; }
  void Clear() override { Refused.clear(); }
  void Apply() override {}
  void Display() override {}
  void SetVisible(bool) override {}
  void AttachToGrid(TPObject*) override {}
  QString Caption;
  QString Refused;
  int Calls = 0;
};

class TRefusingParts : public IModelParts {
public:
  // The caller owns the editor. The list keeps a bare pointer, good only as long as that owner
  // keeps the editor alive.
  std::unique_ptr<TColumnFilterEditAbs> CreateColumnFilterEdit(IGridColumn*) override {
    auto edit = PMake<TRefusingEdit>();
    made.append(edit.get());
    return edit;
  }
  QList<TRefusingEdit*> made;
};

// Joins the "nazwa" texts in grid order, so a comparison checks both which lines are there and how
// they are ordered. A null grid gives an empty string, just as a grid without rows does. Every row
// must have a "nazwa", because the lookup is dereferenced unchecked.
QString Names(TGridDataAbs* grid) {
  QStringList names;
  for (int i = 0; grid && i < grid->GetRowCount(); ++i)
    names << grid->GetRow(i)->FindValueByName(QStringLiteral("nazwa"))->GetString();
  return names.join(u',');
}

class RowFiltersTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // Both factories are installed before the model is built, so the model finds the real filters
    // and the test's editors from the start.
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IModelParts>(&parts);
    db = MakeDataBase();
    db->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000}})"),
                       JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), "2"),
                                     FieldRowJson(100, 5000, QStringLiteral("nazwa"), "1"),
                                     FieldRowJson(101, 5000, QStringLiteral("miasto"), "1"),
                                     FieldRowJson(102, 5000, QStringLiteral("id_grupa"), "1")}));
    // F1 and F3 agree in city and group while F2 differs in both. A filter on either field
    // therefore splits the rows two to one, and the expected names show which side was kept.
    table = db->AddTable(
        5000, QStringLiteral(R"({"1":{"id":1,"nazwa":"F1","miasto":"Kraków","id_grupa":"7"},)"
                             R"("2":{"id":2,"nazwa":"F2","miasto":"Gdańsk","id_grupa":"8"},)"
                             R"("3":{"id":3,"nazwa":"F3","miasto":"Kraków","id_grupa":"7"}})"));
    model = PMake<TDataBaseModelDst>(&owner);
    // The filters reach their model through the owner, so the pointer is set before a table gives
    // them anything to filter. It does not own the model.
    owner.model = model.get();
    model->SetTable(table, false, false);
  }
  void TearDown() override {
    // The model goes before the base class takes its fixture down, so it is never left standing on
    // a database that is already gone.
    model.reset();
    DataModelTest::TearDown();
  }
  // Puts the row into the table alone; whether it also reaches the grid is up to the model and its
  // filters, and that is what the callers check. The parsed JSON is freed on return, while the
  // returned row belongs to the table.
  TTableRowDstAbs* AddRow(const char* json) {
    auto added = PMake<TJsonValue>();
    TJsonParser::Parse(QString::fromUtf8(json), added.get());
    return table->AddRowFromJson(added.get());
  }

  TFilterModelFilters filters;
  TRefusingParts parts;
  TMainOwner owner;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
  std::unique_ptr<TDataBaseModelDst> model;
};

TEST_F(RowFiltersTest, AChangeRebuildsFromTheFirstDirtyFilterOn) {
  TCountingCondition condition({QStringLiteral("F1"), QStringLiteral("F3")});
  model->SetCondition(&condition, false, true);
  TGridDataAbs* grid = model->GetGrid();
  EXPECT_EQ(Names(grid), QStringLiteral("F1,F3"));
  // One question for each of the three rows of the table, which is the cost of a full rebuild of
  // this filter.
  EXPECT_EQ(condition.Calls, 3);
  // The pointers are kept for later comparison: a filter that keeps its result hands out the same
  // object again.
  TGridDataAbs* system = model->GetSystemGridData();
  TGridDataAbs* conditioned = model->GetConditionGridData();
  EXPECT_EQ(grid, conditioned) << "an empty search hands the condition's grid data on";
  EXPECT_EQ(grid->GetRow(0), system->GetRow(0)) << "the lines are the view filter's own";

  // Only the search changed: the view filter and the condition keep their results.
  model->SetSearchText(QStringLiteral("  F3 "));
  // The blanks around the text do not count: "  F3 " finds F3. The search looks through F1 and F3,
  // the lines the condition had already let through.
  EXPECT_EQ(Names(model->GetGrid()), QStringLiteral("F3"));
  EXPECT_EQ(condition.Calls, 3);
  EXPECT_EQ(model->GetSystemGridData(), system);
  EXPECT_EQ(model->GetConditionGridData(), conditioned);

  // A clean chain touches no row.
  TGridDataAbs* searched = model->GetGrid();
  // Asking twice without a change returns the very same grid data, and the count below stays at
  // three.
  EXPECT_EQ(model->GetGrid(), searched);
  EXPECT_EQ(condition.Calls, 3);

  // A new condition rebuilds it and everything after it.
  TCountingCondition other({QStringLiteral("F2"), QStringLiteral("F3")});
  model->SetCondition(&other, false, true);
  // The search for F3 is still set, so the condition lets F2 and F3 through and the search then
  // drops F2.
  EXPECT_EQ(Names(model->GetGrid()), QStringLiteral("F3"));
  // Three calls, not one: the new condition reads the view filter's three lines, not the single
  // line the search had left.
  EXPECT_EQ(other.Calls, 3);
  EXPECT_EQ(model->GetSystemGridData(), system);
  model->SetSearchText(QString());
  // With the search gone the condition's own result shows, including F2, which the search had been
  // hiding.
  EXPECT_EQ(Names(model->GetGrid()), QStringLiteral("F2,F3"));
}

TEST_F(RowFiltersTest, AConditionOfEmptyConditionsFiltersNothing) {
  auto empty = PMake<TAndCondition>();
  // The outer AND does have a member, but that member is itself empty. Emptiness has to be judged
  // through the whole tree, not by counting the members at the top.
  empty->Add(PMake<TAndCondition>());
  model->SetCondition(empty.get(), false, true);
  TGridDataAbs* grid = model->GetGrid();
  // The same object, not an equal copy: an empty condition hands its source on.
  EXPECT_EQ(grid, model->GetSystemGridData());
}

TEST_F(RowFiltersTest, ARowAddedJoinsTheGridOnlyWhenItPassesTheChain) {
  // F4 is accepted although the table has no such row yet; it is added further down.
  TCountingCondition condition({QStringLiteral("F1"), QStringLiteral("F4")});
  model->SetCondition(&condition, false, true);
  // The chain is built once before any row is added. Without this the first build would pick the
  // new rows up by itself and the joining of a single row would go untested.
  model->GetGrid();
  TTableRowDstAbs* refused = AddRow(R"({"id":5,"nazwa":"F5"})");
  ASSERT_NE(refused, nullptr);
  // F5 is now a row of the table, but the condition does not list it, so the grid stays as it was.
  EXPECT_EQ(Names(model->GetGrid()), QStringLiteral("F1"));
  TTableRowDstAbs* kept = AddRow(R"({"id":4,"nazwa":"F4"})");
  ASSERT_NE(kept, nullptr);
  TGridDataAbs* grid = model->GetGrid();
  EXPECT_EQ(Names(grid), QStringLiteral("F1,F4"));
  EXPECT_EQ(grid->FindGridRow(kept), model->GetSystemGridData()->FindGridRow(kept))
      << "the condition's line is the view's line of the row";
  EXPECT_EQ(grid->FindGridRow(refused), nullptr);
}

TEST_F(RowFiltersTest, TheViewShowsTheLinkedRowsOrNoneForAnEmptyView) {
  // The field holds the text "7" while the link is the number 7, and the two still match.
  EXPECT_EQ(Names(model->ApplySystemFilter(QStringLiteral("id_grupa"), 7)),
            QStringLiteral("F1,F3"));
  EXPECT_FALSE(model->GetSystemFilter()->AreColumnsInvalid());
  // A new row of another link joins no grid.
  AddRow(R"({"id":4,"nazwa":"F4","id_grupa":"8"})");
  // Of the two new rows, F4 has group 8 and stays out, while F5 has group 7 and joins the grid
  // that is already built.
  AddRow(R"({"id":5,"nazwa":"F5","id_grupa":"7"})");
  EXPECT_EQ(Names(model->GetGrid()), QStringLiteral("F1,F3,F5"));
  // An empty field name with id 0 lifts the link. F4 appears now because it was in the table all
  // along and only the link kept it out of the grid.
  EXPECT_EQ(Names(model->ApplySystemFilter(QString(), 0)), QStringLiteral("F1,F2,F3,F4,F5"));

  // Having no view is different from having no link: here the grid becomes empty instead of
  // showing every row.
  model->GetSystemFilter()->SetView(nullptr, true);
  TGridDataAbs* empty = model->GetGrid();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetRowCount(), 0);
  EXPECT_NE(empty->GetAllColumns()->FindByName(QStringLiteral("nazwa")), nullptr)
      << "an empty view still has its columns";
}

TEST_F(RowFiltersTest, TheLinkFilterKeepsTheLinesOfItsId) {
  // This filter stands alone, outside the model's chain, so its dirty state can be followed
  // without other filters touching it.
  TFilter link;
  TGridDataAbs* all = model->GetGrid();
  EXPECT_EQ(link.Apply(all), all) << "without an id every line passes untouched";
  link.SetLinkField(QStringLiteral("id_grupa"));
  link.SetLinkId(8);
  // Group 8 belongs to F2 alone. Applying the filter also clears its dirty mark, which the next
  // check needs as its starting point.
  EXPECT_EQ(Names(link.Apply(all)), QStringLiteral("F2"));
  EXPECT_FALSE(link.IsDirty());
  link.SetLinkId(8);
  EXPECT_FALSE(link.IsDirty()) << "the same id changes nothing";
}

TEST_F(RowFiltersTest, ExplainingARowNamesEveryFailingConditionAndColumnFilter) {
  TGridDataAbs* grid = model->GetGrid();
  // The filter row: refusing "F1" in "nazwa" and "Kraków" in "miasto".
  TModelFilterRow& row = model->FilterRow();
  // The cast holds because the installed parts factory makes every column editor a TRefusingEdit.
  auto* byName = static_cast<TRefusingEdit*>(row.GetColumnFilterEdit(QStringLiteral("nazwa")));
  auto* byCity = static_cast<TRefusingEdit*>(row.GetColumnFilterEdit(QStringLiteral("miasto")));
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byCity, nullptr);
  byName->Refused = QStringLiteral("F1");
  byCity->Refused = QStringLiteral("Kraków");
  model->SetSearchColumn(true);
  // F1 is refused by both editors and F3 by its city, which leaves F2.
  EXPECT_EQ(Names(model->GetGrid()), QStringLiteral("F2"));
  EXPECT_NE(model->GetGrid(), grid);

  // An AND of two failing conditions: both are asked only while explaining.
  auto tree = PMake<TAndCondition>();
  auto first = PMake<TCountingCondition>(QStringList{QStringLiteral("F9")});
  auto second = PMake<TCountingCondition>(QStringList{QStringLiteral("F8")});
  // The bare pointers are taken before the conditions move into the tree, which owns them from
  // then on. They are the test's way to the counters.
  TCountingCondition* firstOne = first.get();
  TCountingCondition* secondOne = second.get();
  tree->Add(std::move(first));
  tree->Add(std::move(second));
  model->SetCondition(tree.get(), false, true);
  model->GetGrid();
  // No row is called F9, so the first condition fails on each line and the AND never gets to the
  // second.
  EXPECT_EQ(secondOne->Calls, 0);
  // The counters start again from zero so that the checks below see the explaining run alone. The
  // second condition's counter is still zero.
  firstOne->Calls = 0;
  byName->Calls = byCity->Calls = 0;

  QString reasons;
  // The row comes as JSON and has an id the table does not know, so it is tested without being
  // added.
  EXPECT_FALSE(row.TestRowAgainstFilters(
      QStringLiteral(R"({"id":9,"nazwa":"F1","miasto":"Kraków"})"), reasons));
  EXPECT_EQ(firstOne->Calls, 1);
  // The first condition has already failed, yet the second is asked as well; stopping early would
  // leave its reason out of the text.
  EXPECT_EQ(secondOne->Calls, 1);
  EXPECT_EQ(byName->Calls, 1);
  EXPECT_EQ(byCity->Calls, 1);
  EXPECT_TRUE(reasons.contains(QStringLiteral("nazwa: F9; nazwa: F8"))) << reasons.toStdString();
  EXPECT_TRUE(
      reasons.contains(model->GetFilter(TModelFilterKind::fkColumnSearch)->GetDescription()))
      << reasons.toStdString();
  // Two active editors give two parts, joined by one semicolon.
  EXPECT_EQ(model->GetFilter(TModelFilterKind::fkColumnSearch)->GetDescription().count(u';'), 1);

  // Filtering the grid asks no further than the first failing editor.
  model->SetCondition(nullptr, false, true);
  byName->Calls = byCity->Calls = 0;
  model->GetGrid();
  EXPECT_EQ(byName->Calls, 3);
  // F1 already fails on its name, so the city is asked about F2 and F3 only: three calls for the
  // first editor, two for this one.
  EXPECT_EQ(byCity->Calls, 2);
}

TGridFilterAbs* GridFilter(TDataBaseModelDst& model, TModelFilterKind kind) {
  // Gives null for a filter that is no grid filter. The callers use the result unchecked, so they
  // must ask for kinds that are.
  return dynamic_cast<TGridFilterAbs*>(model.GetFilter(kind));
}

// After each change, the filters from the changed one on fill their results again and the
// earlier ones keep theirs.
TEST_F(RowFiltersTest, EachChangeRefillsTheChangedFilterAndTheLaterOnes) {
  using K = TModelFilterKind;
  TCountingCondition condition({QStringLiteral("F1"), QStringLiteral("F3")});
  TCountingCondition other({QStringLiteral("F2"), QStringLiteral("F3")});
  TModelFilterRow& row = model->FilterRow();
  model->GetGrid();
  auto* byCity = static_cast<TRefusingEdit*>(row.GetColumnFilterEdit(QStringLiteral("miasto")));
  ASSERT_NE(byCity, nullptr);
  byCity->Refused = QStringLiteral("Gdańsk");
  // The steps run in order on one model, so each starts from what the earlier ones left set. The
  // three flags tell which filters must have filled their result anew in the GetGrid call right
  // after the change.
  const struct {
    const char* change;
    std::function<void()> make;
    bool condition, search, columns;
    const char* names;
  } steps[] = {
      {"a condition, a search and the column filters",
       [&] {
         // "F" matches every name, so the search runs without dropping a line. The condition
         // leaves F1 and F3, and the refused "Gdańsk" would only hit F2, which is already gone.
         model->SetCondition(&condition, false, true);
         model->SetSearchText(QStringLiteral("F"));
         model->SetSearchColumn(true);
       },
       true, true, true, "F1,F3"},
      {"nothing", [] {}, false, false, false, "F1,F3"},
      {"the search text", [&] { model->SetSearchText(QStringLiteral("F3")); }, false, true, true,
       "F3"},
      {"the column filters",
       [&] {
         // With its only active editor cleared, the column filter has nothing to fill and hands
         // its source on. That is why its flag is false here, although it is the filter that
         // changed.
         byCity->Refused.clear();
         model->SetSearchColumn(false);
       },
       false, false, false, "F3"},
      {"another condition", [&] { model->SetCondition(&other, false, true); }, true, true, false,
       "F3"},
      {"no search", [&] { model->SetSearchText(QString()); }, false, false, false, "F2,F3"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    EXPECT_EQ(Names(model->GetGrid()), QString::fromUtf8(step.names));
    // The flag speaks of the latest pass, not of the filter's whole life: after the step that
    // changes nothing, all three are false.
    EXPECT_EQ(GridFilter(*model, K::fkCondition)->IsRebuilt(), step.condition);
    EXPECT_EQ(GridFilter(*model, K::fkSearch)->IsRebuilt(), step.search);
    EXPECT_EQ(GridFilter(*model, K::fkColumnSearch)->IsRebuilt(), step.columns);
  }
}

// In reference mode the result shares the source's lines; otherwise it owns lines of its own
// over the same rows. Either way a row added passes the same test, and the result is handed
// over only to the caller that holds it.
TEST_F(RowFiltersTest, AResultSharesTheSourcesLinesOrOwnsItsOwn) {
  // Both rows are added before the grid is taken, so the source below already has a line for each
  // of them.
  TTableRowDstAbs* refused = AddRow(R"({"id":5,"nazwa":"F5"})");
  TTableRowDstAbs* kept = AddRow(R"({"id":4,"nazwa":"F4"})");
  auto* all = dynamic_cast<TGridData*>(model->GetGrid());
  ASSERT_NE(all, nullptr);
  ASSERT_NE(all->FindGridRow(kept), nullptr);
  TCountingCondition condition({QStringLiteral("F1"), QStringLiteral("F3"), QStringLiteral("F4")});
  for (const bool reference : {true, false}) {
    SCOPED_TRACE(reference ? "reference" : "own lines");
    TConditionFilter filter;
    filter.SetReferenceMode(reference);
    TGridRow outside;
    // A line over F2 that belongs to no grid. It shows that Passes judges the row behind the line
    // and does not need the line to be in the source.
    outside.SetRow(table->FindRowById(2));
    EXPECT_TRUE(filter.Passes(&outside)) << "nothing is refused before the first result";
    // With no condition and no result yet, even the row that is refused later is accepted.
    EXPECT_TRUE(filter.AddRow(refused));
    filter.SetCondition(&condition);
    TGridDataAbs* result = filter.ApplyToGridData(all);
    ASSERT_NE(result, all);
    EXPECT_EQ(Names(result), QStringLiteral("F1,F3,F4"));
    // Sharing shows in the line's address: equal to the source's line in reference mode, different
    // otherwise. The table row behind it is the same both ways.
    EXPECT_EQ(result->GetRow(0) == all->GetRow(0), reference);
    EXPECT_EQ(result->GetRow(0)->GetRow(), all->GetRow(0)->GetRow());
    EXPECT_FALSE(filter.Passes(&outside));
    outside.SetRow(nullptr);
    // A clean filter keeps a result that shares the source's lines; one of its own lines is
    // made again.
    TGridDataAbs* next = filter.ApplyToGridData(all);
    EXPECT_EQ(next == result, reference);
    EXPECT_EQ(filter.IsRebuilt(), !reference);
    // In the round with own lines the first result has been replaced, so the checks below must go
    // on with the new one.
    result = next;
    EXPECT_EQ(Names(result), QStringLiteral("F1,F3,F4"));

    filter.RemoveRow(kept);
    EXPECT_EQ(result->FindGridRow(kept), nullptr);
    // The return value tells whether the row passed: F5 is refused and the result stays without
    // it.
    EXPECT_FALSE(filter.AddRow(refused));
    EXPECT_EQ(result->FindGridRow(refused), nullptr);
    EXPECT_TRUE(filter.AddRow(kept));
    ASSERT_NE(result->FindGridRow(kept), nullptr);
    // In reference mode the row gets the source's existing line back; otherwise a new line is made
    // for it.
    EXPECT_EQ(result->FindGridRow(kept) == all->FindGridRow(kept), reference);
    EXPECT_EQ(result->FindGridRow(kept)->GetRow(), kept);

    EXPECT_EQ(filter.DetachGridData(all), nullptr) << "a caller holding another is given none";
    // The failed handover still costs the filter its result, so the next pass has to fill it
    // again.
    EXPECT_EQ(filter.GetResult(), nullptr);
    TGridDataAbs* again = filter.ApplyToGridData(all);
    EXPECT_TRUE(filter.IsRebuilt());
    // Here the caller names the grid data it really holds, so ownership moves to it. The filter is
    // left without a result and dirty.
    std::unique_ptr<TGridData> taken = filter.DetachGridData(again);
    EXPECT_EQ(taken.get(), again);
    EXPECT_EQ(filter.GetResult(), nullptr);
    EXPECT_TRUE(filter.IsDirty());
  }
}

// Explaining a row, the column filters mark each value their editors refused; filtering the
// grid marks nothing.
TEST_F(RowFiltersTest, ExplainingARowMarksTheValuesTheColumnFiltersRefused) {
  model->GetGrid();
  TModelFilterRow& row = model->FilterRow();
  auto* byName = static_cast<TRefusingEdit*>(row.GetColumnFilterEdit(QStringLiteral("nazwa")));
  auto* byCity = static_cast<TRefusingEdit*>(row.GetColumnFilterEdit(QStringLiteral("miasto")));
  ASSERT_NE(byName, nullptr);
  ASSERT_NE(byCity, nullptr);
  byName->Refused = QStringLiteral("F1");
  byCity->Refused = QStringLiteral("Kraków");
  model->SetSearchColumn(true);
  model->GetGrid();
  // Row 1 is F1 in Kraków, so both editors refuse it.
  TTableRowDstAbs* first = table->FindRowById(1);
  // The marks are asked about by value object, so these pointers must come from the very row that
  // is tested.
  TDataDstAbs* name = first->FindValue(QStringLiteral("nazwa"));
  TDataDstAbs* city = first->FindValue(QStringLiteral("miasto"));
  TModelFilterAbs* columns = model->GetFilter(TModelFilterKind::fkColumnSearch);
  {
    // These marks live in a block of their own, so they are gone before the explaining run gets a
    // fresh set.
    TFailedValueMarks marks;
    EXPECT_FALSE(columns->RowPasses(first));
    EXPECT_TRUE(marks.IsEmpty());
  }
  TFailedValueMarks marks;
  EXPECT_FALSE(columns->RowPassesExplaining(first));
  EXPECT_TRUE(marks.IsMarked(name));
  // The city is marked too, although the name had already failed: explaining goes through every
  // editor.
  EXPECT_TRUE(marks.IsMarked(city));
  EXPECT_FALSE(marks.IsMarked(first->FindValue(QStringLiteral("id_grupa"))));
}

}  // namespace
