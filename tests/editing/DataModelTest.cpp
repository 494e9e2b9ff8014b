#include <functional>
#include <memory>
#include <stdexcept>

#include "EditingTestSupport.h"
#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "editing/MasterDetail.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "serverlink/LinkServices.h"

namespace {

using TLog = QStringList;

// The 5000 is fixed, the same id the fixture's table is added under. Tests that load a dictionary
// for another option use these field rows unchanged.
QString Field(qint64 id, const char* name, const char* domain) {
  return FieldRowJson(id, 5000, QString::fromUtf8(name), QString::fromUtf8(domain));
}

// A system filter over every row of the table, counting its builds.
class TCountingSystemFilter : public TSystemFilterAbs {
public:
  explicit TCountingSystemFilter(TLog* log) : FLog(log) {}
  std::unique_ptr<TGridDataAbs> MakeGridData(TTableDst* table, bool& changed) override {
    ++Builds;
    changed = true;
    // Clearing the flag is what ends the need for a build. Without it the next GetGrid would build
    // again, and the tests that compare Builds would fail.
    SetDirty(false);
    auto grid = PMake<TGridData>();
    grid->SetTable(table);
    // With Columns left empty the grid data has rows but no columns, which is enough for the tests
    // that look at rows alone.
    for (const QString& name : std::as_const(Columns)) grid->AddColumn(PMake<TTestColumn>(name));
    for (int i = 0; i < table->Count(); ++i) grid->AddRow(table->GetRowByIndex(i));
    return grid;
  }
  bool AreColumnsInvalid() override { return ColumnsInvalid; }
  // Returning true lets the row go on to the chain filters.
  bool AddRow(TTableRowDstAbs*) override { return Log("add system"); }
  void RemoveRow(TTableRowDstAbs*) override { Log("remove system"); }
  int Builds = 0;
  // The columns of every grid data made, in this order.
  QStringList Columns;
  // Set by a test to say that the old columns no longer fit. A rebuild then keeps the new grid
  // data's own column order but still takes over the sort.
  bool ColumnsInvalid = false;

private:
  bool Log(const QString& entry) {
    FLog->append(entry);
    return true;
  }
  TLog* FLog;
};

// A chain filter that logs what reaches it and may refuse rows or ask for the grid meanwhile.
class TLoggingFilter : public TModelFilterAbs {
public:
  TLoggingFilter(TLog* log, QString name) : FLog(log), FName(std::move(name)) {}
  TGridDataAbs* Apply(TGridDataAbs* input) override {
    // Runs before the dirty flag is cleared, while the model is in the middle of its build. That
    // is the moment the nested GetGrid test needs.
    if (DuringApply) DuringApply();
    // The grouping filter stays dirty until its groups are made.
    if (FName != QLatin1String("grouping")) SetDirty(false);
    // Hands on the same grid data, so in a normal build the chain neither narrows nor copies
    // anything.
    return input;
  }
  bool AddRow(TTableRowDstAbs*) override {
    // The entry is written before the answer is given, so a filter that refuses a row is still the
    // last one in the log.
    FLog->append(QStringLiteral("add ") + FName);
    return !Refuses;
  }
  void RemoveRow(TTableRowDstAbs*) override { FLog->append(QStringLiteral("remove ") + FName); }
  bool IsActive() override { return Active; }
  // Two groups; the first shows two columns.
  std::unique_ptr<TGridGroups> MakeGroupsFromGrid(TGridDataAbs*) override {
    ++GroupBuilds;
    auto groups = std::make_unique<TGridGroups>();
    auto first = PMake<TGridData>();
    first->AddColumn(PMake<TTestColumn>(QStringLiteral("nazwa")));
    first->AddColumn(PMake<TTestColumn>(QStringLiteral("id")));
    groups->Add(QStringLiteral("F"), std::move(first));
    groups->Add(QStringLiteral("G"), PMake<TGridData>());
    // The key "F" is taken already. The groups test expects two groups afterwards, with the first
    // still showing its two columns, so this empty grid data must neither replace it nor add a
    // third group.
    groups->Add(QStringLiteral("F"), PMake<TGridData>());
    return groups;
  }
  void SetActive(bool active) override { Active = active; }
  void SetSearchText(const QString& text) override { SearchText = text; }
  QString GetSearchText() override { return SearchText; }
  void SetGroupField(TFieldDstAbs* field) override { GroupField = field; }
  // While active only the rows of odd ids pass, into a grid data of their own.
  std::unique_ptr<TGridDataAbs> ApplyApart(TGridDataAbs* input) override {
    // Null means that the filter does not narrow and the input is to be used as it is.
    if (!Active) return nullptr;
    auto grid = PMake<TGridData>();
    // With the rows 1, 2 and 3 this passes 1 and 3. They go into new grid data, so the input,
    // which may be in use elsewhere, is not changed.
    for (int i = 0; i < input->GetRowCount(); ++i)
      if (input->GetRow(i)->GetRow()->GetRowId() % 2 == 1) grid->AddRow(input->GetRow(i)->GetRow());
    return grid;
  }
  bool Refuses = false;
  bool Active = false;
  int GroupBuilds = 0;
  QString SearchText;
  TFieldDstAbs* GroupField = nullptr;
  std::function<void()> DuringApply;

private:
  TLog* FLog;
  QString FName;
};

// Gives the model its filters and lets them share one log, so the order across filters can be
// checked. The filters keep a pointer to that log, so the factory has to outlive the model.
class TStandInFilters : public IModelFilterFactory {
public:
  std::unique_ptr<TSystemFilterAbs> CreateSystemFilter(TPObject*) override {
    return PMake<TCountingSystemFilter>(&log);
  }
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind, TPObject*) override {
    // Indexed by the value of the kind, so the names must stand in the order of TModelFilterKind.
    // The text "grouping" also matters to Apply, which compares it to decide whether to clear the
    // dirty flag.
    static const char* names[] = {"condition", "master", "link", "search", "column", "grouping"};
    return PMake<TLoggingFilter>(&log, QString::fromLatin1(names[static_cast<int>(kind)]));
  }
  TLog log;
};

// A window that narrows the rows by its conditions: the key tells its narrowing apart.
class TKeyedContext : public TWorkContextAbs {
public:
  explicit TKeyedContext(QString key) : FKey(std::move(key)) {}
  // Points into the context itself, so the value is valid only as long as the context lives.
  TJsonValue* GetContextJson() override { return &FJson; }
  bool HasConditions() override { return true; }
  QString GetConditionKey() override { return FKey; }

private:
  QString FKey;
  TJsonValue FJson;
};

// Plays the component around the model. The answers come from plain fields the tests change
// between calls, and the requests are counted or written down. Rebuild only counts and builds
// nothing, so a test has to call GetGrid itself to see the new grid data.
class TStandInOwner : public IDataModelOwner {
public:
  bool WaitsForMasters() override { return waits; }
  bool IsGridShown() override { return shown; }
  bool IsActRowEdited() override { return edited; }
  qint64 BrowseId() override { return browseId; }
  // Each call uses up one check. Starting from 2 the answers are true, true, false; from 0 the
  // first answer is already false, and later ones stay false while the counter goes on falling.
  bool IsGridDrawing() override { return drawingChecks-- > 0; }
  bool IsGroupingModel() override { return groupingOrder != nullptr; }
  TJsonValue* GroupingOrder() override { return groupingOrder; }
  void RowCountChanged(int rows, int marked) override {
    counts.append(QStringLiteral("%1/%2").arg(rows).arg(marked));
  }
  // As a select does: the rows, the loaded flag and the key of the window's narrowing.
  void ReloadTable(TTableDst* table) override {
    ++reloads;
    table->ClearRows();
    TJsonParser::Parse(answer, table);
    // An answer without rows leaves the table marked as not loaded. The key set below still
    // records what it was read for, and the narrowing test checks that such a table is not read
    // again for the same key.
    table->SetLoaded(table->Count() > 0);
    std::unique_ptr<TWorkContextAbs> context = CreateWorkContext();
    // The context may be null here, when contextKey is empty. The narrowing test passes null on
    // purpose to make the table forget its key.
    table->SetContextKeyFrom(context.get());
  }
  std::unique_ptr<TWorkContextAbs> CreateWorkContext() override {
    if (contextKey.isEmpty()) return nullptr;
    return std::make_unique<TKeyedContext>(contextKey);
  }
  void Rebuild() override { ++rebuilds; }
  TComponentLayoutData* LayoutComponentRow() override { return layoutRow; }
  bool waits = false;
  int rebuilds = 0;
  QString contextKey;
  TComponentLayoutData* layoutRow = nullptr;
  bool shown = true;
  bool edited = false;
  int reloads = 0;
  QString answer;
  qint64 browseId = 0;
  // How many more times the grid reports that it draws.
  int drawingChecks = 0;
  QStringList counts;
  TJsonValue* groupingOrder = nullptr;
};

class TRecordingGridListener : public TGridDataChangeListener, public TReloadListener {
public:
  explicit TRecordingGridListener(bool changes = false) : FChanges(changes) {}
  // Chooses the kind of notice. A listener that wants changes is expected to get "changed", and
  // one that does not gets the rebuilt grid data or null.
  bool WantsChanges() override { return FChanges; }
  void GridDataRebuilt(TGridDataAbs* grid) override {
    // Null is the notice that the grid data is gone. A listener must drop its pointer then,
    // because new grid data may follow later or not at all.
    log.append(grid ? QStringLiteral("rebuilt %1").arg(grid->GetRowCount())
                    : QStringLiteral("none"));
  }
  void GridDataChanged(TGridDataAbs*) override { log.append(QStringLiteral("changed")); }
  void TableReloaded(TGridDataAbs*) override { log.append(QStringLiteral("reloaded")); }
  QStringList log;

private:
  bool FChanges;
};

class TEndingLinkUi : public ILinkUserInterface {
public:
  // Counts the request instead of ending the process, which would take the test run with it.
  void TerminateApplication() override { ++terminations; }
  int terminations = 0;
};

class TCountingListener : public TChangeActRowAbs {
public:
  void ActRowChanged(TDataBaseModelDst*) override { ++calls; }
  int calls = 0;
};

const char* kThreeRows = R"({"1":{"id":1,"nazwa":"F1"},"2":{"id":2,"nazwa":"F2"},)"
                         R"("3":{"id":3,"nazwa":"F3"}})";

class OptionModelTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // Has to come before the model is made, because the casts in System() and Filter() rely on the
    // filters having come from this factory.
    standIns.Install<IModelFilterFactory>(&filters);
    db = MakeDataBase();
    db->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000}})"),
                       JsonObjectOf({Field(99, "id", "2"), Field(100, "nazwa", "1")}));
    table = db->AddTable(5000, QString::fromUtf8(kThreeRows));
    owner.answer = QString::fromUtf8(kThreeRows);
    model = PMake<TDataBaseModelDst>(&owner);
  }
  void TearDown() override {
    // The model points to the table, the owner and the filters, so it is freed before the base
    // class takes down what it built.
    model.reset();
    DataModelTest::TearDown();
  }
  TCountingSystemFilter* System() const {
    return static_cast<TCountingSystemFilter*>(model->GetSystemFilter());
  }
  TLoggingFilter* Filter(TModelFilterKind kind) const {
    return static_cast<TLoggingFilter*>(model->GetFilter(kind));
  }
  // Gives 0 when there is no act row.
  qint64 ActId() const { return model->GetActRow() ? model->GetActRow()->GetRowId() : 0; }

  TStandInFilters filters;
  TStandInOwner owner;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
  std::unique_ptr<TDataBaseModelDst> model;
};

TEST_F(OptionModelTest, TheGridIsBuiltOncePerChangeAndTheFirstRowBecomesTheActRow) {
  model->SetTable(table, false, false);
  TGridDataAbs* grid = model->GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetRowCount(), 3);
  // A second call without a change returns the same object, so callers may ask for the grid as
  // often as they like.
  EXPECT_EQ(model->GetGrid(), grid);
  EXPECT_EQ(System()->Builds, 1);
  EXPECT_EQ(ActId(), 1);
  EXPECT_EQ(model->GetActGridRow(), grid->GetRow(0));
  // Marking the system filter dirty is enough for a second build. The table itself was not
  // touched.
  System()->SetDirty(true);
  model->GetGrid();
  EXPECT_EQ(System()->Builds, 2);
}

// Another reader of the same table reads it again (as a select does: cleared and filled in one
// update): the model's lines over the freed rows go at once, and it shows the new rows after.
class TSelectingOwner : public TStandInOwner {
public:
  void ReloadTable(TTableDst* table) override {
    // Makes the clearing and the filling one update for the other models on the table. The next
    // test expects a single rebuild request for the two steps, not one for each.
    table->BeginUpdate();
    TStandInOwner::ReloadTable(table);
    table->EndUpdate();
  }
};

TEST_F(OptionModelTest, RowsAnotherReaderOfTheTableClearsTakeTheLinesOverThemAlong) {
  model->SetTable(table, false, false);
  ASSERT_NE(model->GetGrid(), nullptr);
  ASSERT_EQ(model->GetGridData()->GetRowCount(), 3);
  TSelectingOwner otherOwner;
  otherOwner.answer = QString::fromUtf8(kThreeRows);
  // A second model over the same table, with an owner of its own. It is declared after its owner,
  // so it is destroyed before it.
  TDataBaseModelDst other(&otherOwner);
  other.SetTable(table, false, false);
  other.Refresh();
  // Whatever grid data is left may only show rows the table still holds (a paint reads them).
  if (TGridDataAbs* left = model->GetGridData()) {
    for (IGridRow* line : left->GetRows())
      EXPECT_EQ(line->GetRow()->GetRowId(), table->FindRowById(line->GetRowId())->GetRowId());
  }
  // The old lines are gone, but nothing new is built yet. The owner was asked once to rebuild, and
  // the lines come back with the next GetGrid. The model that did the reading sends no such
  // request to its own owner.
  EXPECT_EQ(model->GetGridData(), nullptr);
  EXPECT_EQ(owner.rebuilds, 1) << "shown again once the other read ended";
  EXPECT_EQ(otherOwner.rebuilds, 0) << "the reader itself builds as it always does";
  TGridDataAbs* rebuilt = model->GetGrid();
  ASSERT_NE(rebuilt, nullptr);
  ASSERT_EQ(rebuilt->GetRowCount(), 3);
  for (IGridRow* line : rebuilt->GetRows())
    EXPECT_EQ(table->FindRowById(line->GetRowId()), line->GetRow());
  // The second model lets go of the shared table before it goes out of scope.
  other.SetTable(nullptr, false, false);
}

TEST_F(OptionModelTest, TheColumnsOfGridDataLetGoAreKeptUntilTheNextOneShowsThem) {
  System()->Columns = QStringList({"id", "nazwa", "kod"});
  model->SetTable(table, false, false);
  auto* shown = dynamic_cast<TGridData*>(model->GetGrid());
  ASSERT_NE(shown, nullptr);
  TGridColumnList* columns = shown->GetColumnList();
  // Turns id, nazwa, kod into kod, id, nazwa, so the column sorted next is kod.
  columns->Move(2, 0);
  QStringList order;
  for (int i = 0; i < columns->GetCount(); ++i) order << columns->GetColumn(i)->Name;
  // Toggled twice so that the direction differs from that of a first click. Both column and
  // direction must be found again after the rebuild.
  shown->ToggleSort(columns->GetColumn(0));
  shown->ToggleSort(columns->GetColumn(0));
  const bool ascending = shown->IsAscending();
  // There is kept state only between letting grid data go and building the next. While grid data
  // exists, that grid data is the one place to read the columns from.
  EXPECT_EQ(model->KeptColumns(), nullptr);
  // Another window reads the shared table again: the grid data goes, its columns stay known.
  TSelectingOwner otherOwner;
  otherOwner.answer = QString::fromUtf8(kThreeRows);
  TDataBaseModelDst other(&otherOwner);
  other.SetTable(table, false, false);
  other.Refresh();
  ASSERT_EQ(model->GetGridData(), nullptr);
  // Null before the reload and filled after it. The names are in the order the user left them, not
  // in the order the system filter makes them.
  const TDataBaseModelDst::TColumnState* kept = model->KeptColumns();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->names, order);
  EXPECT_EQ(kept->sortColumn, order.first());
  EXPECT_EQ(kept->ascending, ascending);
  auto* rebuilt = dynamic_cast<TGridData*>(model->GetGrid());
  ASSERT_NE(rebuilt, nullptr);
  QStringList rebuiltOrder;
  for (int i = 0; i < rebuilt->GetColumnList()->GetCount(); ++i)
    rebuiltOrder << rebuilt->GetColumnList()->GetColumn(i)->Name;
  EXPECT_EQ(rebuiltOrder, order);
  ASSERT_NE(rebuilt->GetSortColumn(), nullptr);
  EXPECT_EQ(rebuilt->GetSortColumn()->Name, order.first());
  // The build has used the kept state up, so it cannot be applied a second time to later grid
  // data.
  EXPECT_EQ(model->KeptColumns(), nullptr);
  other.SetTable(nullptr, false, false);
}

TEST_F(OptionModelTest, ABuildAskedForDuringABuildIsRefused) {
  model->SetTable(table, false, false);
  // A marker that is not null and is never followed. Finding null afterwards proves that the
  // callback ran and that the nested call was refused, which a null start value could not show.
  TGridDataAbs* inner = reinterpret_cast<TGridDataAbs*>(1);
  Filter(TModelFilterKind::fkSearch)->DuringApply = [&] { inner = model->GetGrid(); };
  TGridDataAbs* outer = model->GetGrid();
  EXPECT_EQ(inner, nullptr);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->GetRowCount(), 3);
  // The outer build finishes as usual, and the refused call did not start a second one.
  EXPECT_EQ(System()->Builds, 1);
}

TEST_F(OptionModelTest, RowsPassTheChainInOrderUntilAFilterRefuses) {
  model->SetTable(table, false, false);
  model->GetGrid();
  // Set after the first build, so it affects just the row added below.
  Filter(TModelFilterKind::fkSearch)->Refuses = true;
  auto added = PMake<TJsonValue>();
  TJsonParser::Parse(QStringLiteral(R"({"id":4,"nazwa":"F4"})"), added.get());
  filters.log.clear();
  TTableRowDstAbs* row = table->AddRowFromJson(added.get());
  ASSERT_NE(row, nullptr);
  // The search filter refuses, so the column and grouping filters never hear of the new row.
  EXPECT_EQ(filters.log,
            TLog({"add system", "add condition", "add master", "add link", "add search"}));
  filters.log.clear();
  table->RemoveRow(row, false);
  // A removal goes to all filters, also to the two that never got the row, so RemoveRow must cope
  // with an unknown row. The order is not the exact reverse of adding: search still comes before
  // column.
  EXPECT_EQ(filters.log, TLog({"remove grouping", "remove search", "remove column", "remove link",
                               "remove master", "remove condition", "remove system"}));
}

TEST_F(OptionModelTest, LoadingWaitsForTheMastersAndForTheGridToBeShown) {
  struct Case {
    const char* name;
    bool waits;
    bool shown;
    bool loads;
    bool deferred;
  };
  // A detail that waits for its master is not loaded and not marked as deferred either. The
  // deferred mark is for a hidden grid.
  const Case cases[] = {
      {"shown", false, true, true, false},
      {"detail without master value", true, true, false, false},
      {"hidden grid", false, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.reloads = 0;
    owner.waits = c.waits;
    owner.shown = c.shown;
    // The last argument asks for the table to be loaded with the next build. Setting the table
    // again in each case renews that request.
    model->SetTable(table, false, true);
    TGridDataAbs* grid = model->GetGrid();
    EXPECT_EQ(owner.reloads, c.loads ? 1 : 0);
    EXPECT_EQ(grid != nullptr, c.loads);
    EXPECT_EQ(model->IsRefreshDeferred(), c.deferred);
    // Once nothing holds it back, the next build loads.
    owner.waits = false;
    owner.shown = true;
    ASSERT_NE(model->GetGrid(), nullptr);
    // Still 1 in all cases: the first case had already loaded and must not load twice, and the
    // other two load now.
    EXPECT_EQ(owner.reloads, 1);
    EXPECT_FALSE(model->IsRefreshDeferred());
  }
}

TEST_F(OptionModelTest, TheActRowSurvivesARefreshByItsId) {
  struct Case {
    const char* name;
    qint64 act;
    const char* answer;
    qint64 after;
  };
  // An act row that is no longer in the answer is replaced by the first row, so asking for 2 among
  // the rows 1 and 3 gives 1.
  const Case cases[] = {
      {"still there", 2, kThreeRows, 2},
      {"gone", 2, R"({"1":{"id":1},"3":{"id":3}})", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table->ClearRows();
    TJsonParser::Parse(QString::fromUtf8(kThreeRows), table);
    model->SetTable(table, false, false);
    TGridDataAbs* grid = model->GetGrid();
    model->SetActGridRow(grid->FindGridRowById(c.act));
    owner.answer = QString::fromUtf8(c.answer);
    model->Refresh();
    EXPECT_EQ(ActId(), c.after);
    // The row is found again by its id in the new grid data. A line kept from before the refresh
    // would belong to freed grid data.
    EXPECT_EQ(model->GetActGridRow(), model->GetGrid()->FindGridRowById(c.after));
  }
}

TEST_F(OptionModelTest, TheActRowStaysWhileNoticesAreOffOrItIsEdited) {
  model->SetTable(table, false, false);
  TGridDataAbs* grid = model->GetGrid();
  TCountingListener listener;
  model->RegisterActRowListener(&listener);
  // Registering calls the listener at once with the present act row, which is why the count starts
  // at 1.
  EXPECT_EQ(listener.calls, 1);
  TTableRowDstAbs* third = grid->GetRow(2)->GetRow();
  model->SetNoNotices(true);
  // The change is dropped, not put off: the act row is still 1 after notices are on again.
  model->SetActRow(third);
  EXPECT_EQ(ActId(), 1);
  model->SetNoNotices(false);
  owner.edited = true;
  TEndingLinkUi linkUi;
  standIns.Install<ILinkUserInterface>(&linkUi);
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("(DUBEL)"), TModalResult::Ok);
  EXPECT_THROW(model->SetActRow(third), std::runtime_error);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(linkUi.terminations, 1);
  EXPECT_EQ(ActId(), 1);
  EXPECT_EQ(listener.calls, 1);
  owner.edited = false;
  model->SetActRow(third);
  EXPECT_EQ(ActId(), 3);
  EXPECT_EQ(model->GetActGridRow(), grid->GetRow(2));
  EXPECT_EQ(listener.calls, 2);
  // A row leaving the table stops being the act row.
  table->RemoveRow(third, false);
  // Here no other row takes over, unlike after a refresh. Code that reads the act row must be
  // ready for null after a removal.
  EXPECT_EQ(model->GetActRow(), nullptr);
  // The listener is a local variable, and the model lives on after this test body.
  model->UnregisterActRowListener(&listener);
}

TEST_F(OptionModelTest, GroupsAreMadeAgainOnlyWhenTheGroupingFilterChanged) {
  EXPECT_EQ(TGridGroups().GetFirstGroupColumnCount(), 0);
  model->SetTable(table, false, false);
  TLoggingFilter* grouping = Filter(TModelFilterKind::fkGrouping);
  EXPECT_EQ(model->GetGroups(), nullptr);
  grouping->Active = true;
  // The grouping filter is still dirty at this point, since its Apply leaves the flag alone, so
  // this call makes the groups.
  TGridGroups* groups = model->GetGroups();
  ASSERT_NE(groups, nullptr);
  EXPECT_EQ(groups->Count(), 2);
  EXPECT_EQ(groups->GetKey(1), "G");
  EXPECT_EQ(groups->GetFirstGroupColumnCount(), 2);
  grouping->SetDirty(false);
  EXPECT_EQ(model->GetGroups(), groups);
  EXPECT_EQ(grouping->GroupBuilds, 1);
  // A reload lets them go with the grid data they show.
  model->Refresh();
  // With the flag still up, GetGroups would make new groups and hide whether the old ones were
  // dropped.
  grouping->SetDirty(false);
  EXPECT_EQ(model->GetGroups(), nullptr);
}

TEST_F(OptionModelTest, BuiltInTablesTheDescriptorHoldsAreNeverReadAgain) {
  struct Case {
    qint64 id;
    int type;
    const char* cacheType;
    int reloads;
  };
  // The first case is the plain one: id 5 with type 31 is not read again. Cache type 376 keeps
  // that, while 377 and 378 ask for a read. Type 32 and the ids 19, 48 and 5000 are read again,
  // and the negative id is not.
  const Case cases[] = {
      {5, 31, "", 0},  {5, 31, "376", 0}, {5, 31, "377", 1}, {5, 31, "378", 1}, {19, 31, "", 1},
      {48, 31, "", 1}, {5, 32, "", 1},    {-3, 31, "", 0},   {5000, 31, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " " << c.type << " " << c.cacheType);
    // Detaches the table of the case before, so the model holds nothing while the dictionary and
    // the table are replaced.
    model->SetTable(nullptr, false, false);
    QString option =
        QStringLiteral(R"("id":%1,"id_sys_const_item-option_type":%2)").arg(c.id).arg(c.type);
    // An empty cache type leaves the member out altogether, which is not the same as sending an
    // empty value.
    if (*c.cacheType) option += QStringLiteral(R"(,"id_sys_const_list-cache_type":)") + c.cacheType;
    db->LoadDictionary(QStringLiteral("{\"%1\":{%2}}").arg(c.id).arg(option),
                       JsonObjectOf({Field(99, "id", "2")}));
    TTableDst* held = db->AddTable(c.id, QString::fromUtf8(kThreeRows));
    model->SetTable(held, false, false);
    owner.reloads = 0;
    model->Refresh();
    EXPECT_EQ(owner.reloads, c.reloads);
  }
  model->SetTable(nullptr, false, false);
}

TEST_F(OptionModelTest, ARebuildKeepsTheUsersColumnOrderAndSort) {
  struct Case {
    const char* name;
    bool columnsInvalid;
    QStringList columns;
  };
  const Case cases[] = {
      {"same columns", false, {"kod", "id", "nazwa"}},
      {"new columns keep their own order", true, {"id", "nazwa", "kod"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the grid data of the case before, so that its column order and sort do not reach this
    // one.
    model->SetTable(nullptr, false, false);
    System()->Columns = QStringList({"id", "nazwa", "kod"});
    System()->ColumnsInvalid = false;
    model->SetTable(table, false, false);
    auto* grid = dynamic_cast<TGridData*>(model->GetGrid());
    ASSERT_NE(grid, nullptr);
    // The user moves the last column first and sorts by name, descending.
    grid->GetColumnList()->Move(2, 0);
    // The full column list and the visible columns keep separate orders, so the user's move has to
    // be made in both.
    grid->GetVisibleColumns()->Move(2, 0);
    IGridColumn* name = grid->GetColumnList()->FindByName(QStringLiteral("nazwa"));
    grid->ToggleSort(name);
    // The first toggle sorts by the column and the second turns the direction round, which the
    // next line makes sure of.
    grid->ToggleSort(name);
    ASSERT_FALSE(grid->IsAscending());
    model->SetActRow(table->FindRowById(2));

    // The old grid data must be freed, not kept: only a new one shows what a rebuild keeps.
    // (Its address tells nothing: the new one may take the same memory.)
    struct TFreedWatch : TGridDataListener {
      bool Freed = false;
      void GridDataChanged(TGridDataAbs*) override {}
      void GridDataDestroyed(TGridDataAbs*) override { Freed = true; }
    } watch;
    // The grid data must be gone before watch goes out of scope. The check of Freed below makes
    // sure of that before the case goes on.
    grid->RegisterListener(&watch);
    System()->ColumnsInvalid = c.columnsInvalid;
    model->Refresh();
    // GetGridData does not build, so finding grid data here shows that Refresh has already built
    // it.
    auto* rebuilt = dynamic_cast<TGridData*>(model->GetGridData());
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_TRUE(watch.Freed);
    QStringList names;
    for (int i = 0; i < rebuilt->GetColumnList()->GetCount(); ++i)
      names.append(rebuilt->GetColumnList()->GetColumn(i)->Name);
    // With the same columns the user's order kod, id, nazwa is kept. With invalid columns the new
    // order id, nazwa, kod stands. The sort below is kept in both cases.
    EXPECT_EQ(names, c.columns);
    EXPECT_EQ(rebuilt->GetVisibleColumns()->GetColumn(0)->Name, c.columns.first());
    ASSERT_NE(rebuilt->GetSortColumn(), nullptr);
    EXPECT_EQ(rebuilt->GetSortColumn()->Name, QStringLiteral("nazwa"));
    EXPECT_FALSE(rebuilt->IsAscending());
    QStringList order;
    for (int i = 0; i < rebuilt->GetRowCount(); ++i)
      order.append(QString::number(rebuilt->GetRow(i)->GetRow()->GetRowId()));
    // Sorted by nazwa downwards the values are F3, F2, F1, hence the ids 3, 2, 1. The act row
    // stays on id 2 although its place in the grid was worked out anew.
    EXPECT_EQ(order, QStringList({"3", "2", "1"}));
    EXPECT_EQ(ActId(), 2);
  }
  model->SetTable(nullptr, false, false);
}

// Action 61 names the field "_pvt" and lands on both columns _pvt_1 and _pvt_2. Action 62 has
// order 8 of its own, but the entry in the option says 3, so "62/3" is expected. The entry with
// use type 498 and the one bound to an edit form add nothing.
TEST_F(OptionModelTest, PivotColumnsGetTheRowActionsOfThisBrowse) {
  db->Actions = PMake<TSysActionDstTable>();
  TJsonParser::Parse(
      QStringLiteral(R"({"61":{"id":61,"order_no":7,"columns":[{"field":"_pvt"}]},)"
                     R"("62":{"id":62,"order_no":8,"columns":[{"field":"nazwa"}]}})"),
      db->Actions.get());
  db->LoadDictionary(
      QStringLiteral(
          R"({"5000":{"id":5000,"actions":[)"
          R"({"id_sys_const_list-action_use_type":497,"id_sys_action":61},)"
          R"({"id_sys_const_list-action_use_type":497,"id_sys_action":62,"order_no":3},)"
          R"({"id_sys_const_list-action_use_type":497,"id_sys_action":61,)"
          R"("id_sys_const_list-element_action":49,"id_sys_browse":9},)"
          R"({"id_sys_const_list-action_use_type":498,"id_sys_action":62},)"
          R"({"id_sys_const_list-action_use_type":497,"id_sys_action":62,"id_sys_edit_form":4}]}})"),
      JsonObjectOf({Field(99, "id", "2"), Field(100, "nazwa", "1")}));
  // The table is added after the dictionary with the actions is loaded, and this table is used
  // instead of the one from the setup.
  TTableDst* held = db->AddTable(5000, QString::fromUtf8(kThreeRows));
  System()->Columns = QStringList({"_pvt_1", "nazwa", "_pvt_2", "id"});
  const struct {
    qint64 browse;
    const char* actions;
  } cases[] = {
      {0, "_pvt_1: 61/7; nazwa: 62/3; _pvt_2: 61/7; id: "},
      {9, "_pvt_1: ; nazwa: 62/3; _pvt_2: ; id: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.browse);
    owner.browseId = c.browse;
    // The browse is looked at when the grid data is made, so the table is taken away and set again
    // to force a new build.
    model->SetTable(nullptr, false, false);
    model->SetTable(held, false, false);
    TGridDataAbs* grid = model->GetGrid();
    ASSERT_NE(grid, nullptr);
    QStringList texts;
    for (int i = 0; i < grid->GetColumnList()->GetCount(); ++i) {
      IGridColumn* column = grid->GetColumnList()->GetColumn(i);
      QStringList entries;
      // A column without actions may have a null list, and its text then ends after the colon.
      if (column->GetActions()) {
        for (TOptionAction* action : *column->GetActions())
          entries.append(QStringLiteral("%1/%2")
                             .arg(action->GetAction()->GetRowId())
                             .arg(action->GetOrderNo()));
      }
      texts.append(column->Name + QStringLiteral(": ") + entries.join(u','));
    }
    EXPECT_EQ(texts.join(QStringLiteral("; ")), QString::fromUtf8(c.actions));
  }
  model->SetTable(nullptr, false, false);
}

TEST_F(OptionModelTest, ListenersHearOfEveryRebuildOfTheGridDataAndOfAReloadedTable) {
  TRecordingGridListener whole;
  TRecordingGridListener changes(true);
  model->RegisterGridDataChangeListener(&whole);
  model->RegisterGridDataChangeListener(&changes);
  model->RegisterReloadListener(&whole);
  // Read at the first build.
  model->SetTable(table, false, true);
  ASSERT_NE(model->GetGrid(), nullptr);
  // The order matters to listeners: first the old grid data is reported gone, then the table is
  // read, then the new grid data is announced. The listener for changes gets one notice for all of
  // it.
  EXPECT_EQ(whole.log, QStringList({"none", "reloaded", "rebuilt 3"}));
  EXPECT_EQ(changes.log, QStringList({"changed"}));
  EXPECT_EQ(owner.counts.last(), QStringLiteral("3/0"));

  whole.log.clear();
  changes.log.clear();
  model->GetGrid();
  EXPECT_TRUE(whole.log.isEmpty()) << "nothing changed, nobody is told";
  EXPECT_TRUE(changes.log.isEmpty());

  System()->SetDirty(true);
  model->GetGrid();
  // A rebuild without a read gives the same pair of notices, but no "reloaded" between them.
  EXPECT_EQ(whole.log, QStringList({"none", "rebuilt 3"}));
  EXPECT_EQ(changes.log, QStringList({"changed"}));

  model->SetNoNotices(true);
  owner.counts.clear();
  // While notices are off the owner is not told the row count, even when it is asked for directly.
  model->NotifyRowCount();
  EXPECT_TRUE(owner.counts.isEmpty());
  model->SetNoNotices(false);
  // The listeners are local variables and would be gone before the model, so they are taken out by
  // hand.
  model->UnregisterGridDataChangeListener(&whole);
  model->UnregisterGridDataChangeListener(&changes);
  model->UnregisterReloadListener(&whole);
}

TEST_F(OptionModelTest, ABuildWhileTheGridDrawsIsToldAndSkippedWhileItStillDraws) {
  model->SetTable(table, false, false);
  // The model asks twice whether the grid is drawing: once before the build and, if so, again
  // after the message was closed. With 2 checks both answers are true and no grid comes back. With
  // 1 the second is false and the build goes on. With 0 there is no message.
  const struct {
    const char* name;
    int drawingChecks;
    bool built;
  } cases[] = {{"still drawing after the message", 2, false},
               {"done drawing after the message", 1, true},
               {"not drawing", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedDialogs dialogs;
    if (c.drawingChecks > 0)
      dialogs.Expect(QStringLiteral("Wystąpił konflikt pomiędzy Draw i GetGrid"), TModalResult::Ok);
    owner.drawingChecks = c.drawingChecks;
    // Without a due build GetGrid could return the present grid data, and the conflict would not
    // arise.
    System()->SetDirty(true);
    EXPECT_EQ(model->GetGrid() != nullptr, c.built);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

TEST_F(OptionModelTest, RowsMoveHiddenFieldsStayHiddenAndLinesAreFoundById) {
  model->SetTable(table, false, false);
  TGridDataAbs* grid = model->GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(model->FindGridRow(2), grid->GetRow(1));
  EXPECT_EQ(model->FindGridRow(9), nullptr);

  // Moves the row in the table and in the grid data together, so 1, 2, 3 becomes 3, 1, 2 in both.
  // The grid data is not replaced, and the pointer from above is read again below.
  model->MoveRow(table->FindRowById(3), 0);
  QStringList lines;
  QStringList rows;
  for (int i = 0; i < grid->GetRowCount(); ++i)
    lines.append(QString::number(grid->GetRow(i)->GetRow()->GetRowId()));
  for (int i = 0; i < table->Count(); ++i)
    rows.append(QString::number(table->GetRowByIndex(i)->GetRowId()));
  EXPECT_EQ(lines, QStringList({"3", "1", "2"}));
  EXPECT_EQ(rows, QStringList({"3", "1", "2"}));

  TFieldDstAbs* name = table->FindField(QStringLiteral("nazwa"));
  ASSERT_NE(name, nullptr);
  const bool shown = model->IsFieldVisible(name);
  model->AddHiddenField(name);
  EXPECT_FALSE(model->IsFieldVisible(name));
  // Hiding is kept in the model. The field is shared with other users of the table, and its own
  // visibility stays as it was.
  EXPECT_EQ(shown, name->IsVisible());
}

TEST_F(OptionModelTest, WhileGroupingTheGroupingColumnsSortTheRowsAndTakeTheirPlaces) {
  TTableDst* names =
      db->AddTable(5000, QStringLiteral(R"({"1":{"id":1,"nazwa":"C"},"2":{"id":2,"nazwa":"A"},)"
                                        R"("3":{"id":3,"nazwa":"B"}})"));
  System()->Columns = QStringList({"id", "kod", "nazwa"});
  TJsonValue order;
  // The numbers are the places of the grouping columns. The name "brak" matches no column and is
  // passed over.
  TJsonParser::Parse(QStringLiteral(R"({"nazwa":0,"brak":1})"), &order);
  owner.groupingOrder = &order;
  model->SetTable(names, false, false);
  auto* grid = dynamic_cast<TGridData*>(model->GetGrid());
  ASSERT_NE(grid, nullptr);
  QStringList columns;
  for (int i = 0; i < grid->GetColumnList()->GetCount(); ++i)
    columns.append(grid->GetColumnList()->GetColumn(i)->Name);
  // A column empty in every row goes while grouping.
  EXPECT_EQ(columns, QStringList({"nazwa", "id"}));
  ASSERT_NE(grid->GetSortColumn(), nullptr);
  EXPECT_EQ(grid->GetSortColumn()->Name, QStringLiteral("nazwa"));
  QStringList rows;
  for (int i = 0; i < grid->GetRowCount(); ++i)
    rows.append(QString::number(grid->GetRow(i)->GetRow()->GetRowId()));
  // Sorted by nazwa the values are A, B, C, which belong to the ids 2, 3 and 1.
  EXPECT_EQ(rows, QStringList({"2", "3", "1"}));
  model->SetTable(nullptr, false, false);
  // The order is a local variable, while the owner lives on to the end of the test.
  owner.groupingOrder = nullptr;
}

TEST_F(OptionModelTest, SearchColumnSearchAndGroupingChangesRebuildTheComponentAndItsGroups) {
  model->SetTable(table, false, false);
  TLoggingFilter* grouping = Filter(TModelFilterKind::fkGrouping);
  grouping->Active = true;
  ASSERT_NE(model->GetGroups(), nullptr);
  grouping->SetDirty(false);
  TFieldDstAbs* name = table->FindField(QStringLiteral("nazwa"));
  // The changes run one after another on the same model, and each is checked against the counts
  // taken just before it. Clearing the search text is a change like setting it.
  const struct {
    const char* name;
    std::function<void()> change;
    TModelFilterKind kind;
  } cases[] = {
      {"search text", [&] { model->SetSearchText(QStringLiteral("F2")); },
       TModelFilterKind::fkSearch},
      {"search text cleared", [&] { model->SetSearchText(QString()); }, TModelFilterKind::fkSearch},
      {"column search", [&] { model->SetSearchColumn(true); }, TModelFilterKind::fkColumnSearch},
      {"grouping field", [&] { model->SetGroupingField(name); }, TModelFilterKind::fkGrouping},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int rebuilds = owner.rebuilds;
    const int groupBuilds = grouping->GroupBuilds;
    c.change();
    EXPECT_TRUE(Filter(c.kind)->IsDirty());
    // A change marks its own filter dirty and asks the component for exactly one rebuild.
    EXPECT_EQ(owner.rebuilds, rebuilds + 1);
    // The groups are made again from what the changed chain passes.
    EXPECT_NE(model->GetGroups(), nullptr);
    EXPECT_EQ(grouping->GroupBuilds, groupBuilds + 1);
    grouping->SetDirty(false);
    model->GetGroups();
    EXPECT_EQ(grouping->GroupBuilds, groupBuilds + 1) << "nothing changed since";
  }
  model->SetSearchText(QStringLiteral("F3"));
  EXPECT_EQ(model->GetSearchText(), QStringLiteral("F3"));
  model->SetSearchText(QString());
  EXPECT_TRUE(model->GetSearchText().isEmpty());
  // Switching the column search on reaches the filter as SetActive, and the calls made since for
  // the search text have not turned it off.
  EXPECT_TRUE(Filter(TModelFilterKind::fkColumnSearch)->Active);
  EXPECT_EQ(grouping->GroupField, name);
}

TEST_F(OptionModelTest, APrintIsBuiltApartFromTheShownGridAndOwnsItsLines) {
  model->SetTable(table, false, false);
  TGridDataAbs* shown = model->GetGrid();
  ASSERT_NE(shown, nullptr);
  const struct {
    const char* name;
    bool conditionActive;
    bool systemDirty;
    QStringList ids;
  } cases[] = {
      {"no condition", false, false, {"1", "2", "3"}},
      {"the condition narrows it", true, false, {"1", "3"}},
      {"a rebuild is still due", false, true, {"1", "2", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Filter(TModelFilterKind::fkCondition)->Active = c.conditionActive;
    System()->SetDirty(c.systemDirty);
    const int builds = System()->Builds;
    std::unique_ptr<TPrintGridData> print = model->GetPrintGridData();
    ASSERT_NE(print, nullptr);
    ASSERT_NE(print->GetGridData(), nullptr);
    EXPECT_NE(print->GetGridData(), shown);
    QStringList ids;
    for (int i = 0; i < print->GetGridData()->GetRowCount(); ++i)
      ids.append(QString::number(print->GetGridData()->GetRow(i)->GetRow()->GetRowId()));
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(System()->Builds, builds + 1);
    // The component keeps its grid data, and a rebuild that was due stays due.
    EXPECT_EQ(model->GetGridData(), shown);
    EXPECT_EQ(shown->GetRowCount(), 3);
    EXPECT_EQ(System()->IsDirty(), c.systemDirty);
    System()->SetDirty(false);
  }
  // A print outlives the model that made it.
  Filter(TModelFilterKind::fkCondition)->Active = true;
  std::unique_ptr<TPrintGridData> print = model->GetPrintGridData();
  model.reset();
  // The print has its own lines and can be read after the model is gone. It still shows rows of
  // the table, which the test data keeps alive here.
  EXPECT_EQ(print->GetGridData()->GetRowCount(), 2);
  print.reset();
  EXPECT_FALSE(PMake<TDataBaseModelDst>(&owner)->GetPrintGridData()) << "no table";
}

TEST_F(OptionModelTest, APrintTakesTheGridsSortColumnAndDirection) {
  // Both values are set to something wrong on purpose. The call must overwrite them, giving an
  // empty name and ascending when there is no grid data to copy from.
  TPrintSortState state{QStringLiteral("stale"), false};
  model->CopySortState(state);
  EXPECT_TRUE(state.SortColumn.isEmpty()) << "no grid data yet";
  EXPECT_TRUE(state.Ascending);
  System()->Columns = QStringList({"id", "nazwa"});
  model->SetTable(table, false, false);
  auto* grid = dynamic_cast<TGridData*>(model->GetGrid());
  ASSERT_NE(grid, nullptr);
  model->CopySortState(state);
  EXPECT_TRUE(state.SortColumn.isEmpty()) << "not sorted";
  IGridColumn* name = grid->GetColumnList()->FindByName(QStringLiteral("nazwa"));
  grid->ToggleSort(name);
  grid->ToggleSort(name);
  model->CopySortState(state);
  EXPECT_EQ(state.SortColumn, QStringLiteral("nazwa"));
  EXPECT_FALSE(state.Ascending);
  model->SetTable(nullptr, false, false);
}

TEST_F(OptionModelTest, ATableReadForTheWindowIsReadAgainWhenTheWindowNarrowsItOtherwise) {
  // Read for this model alone, never a kept one.
  table->SetParams(QString(), nullptr, QString(), 0);
  auto layoutRow = PMake<TComponentLayoutData>();
  owner.layoutRow = layoutRow.get();
  // The key stands for the window's conditions. The first read stores it in the table, and later
  // builds compare the two.
  owner.contextKey = QStringLiteral("^a=1");
  model->SetTable(table, false, true);
  ASSERT_NE(model->GetGrid(), nullptr);
  EXPECT_EQ(owner.reloads, 1);
  EXPECT_EQ(table->GetLayoutComponentRow(), nullptr) << "a table the model does not own";
  const struct {
    const char* name;
    std::function<void()> change;
    const char* answer;
    int reloads;
  } steps[] = {
      {"same narrowing", [] {}, kThreeRows, 0},
      {"other narrowing", [&] { owner.contextKey = QStringLiteral("^a=2"); }, kThreeRows, 1},
      {"the key read with forgotten", [&] { table->SetContextKeyFrom(nullptr); }, kThreeRows, 1},
      {"an empty answer", [&] { owner.contextKey = QStringLiteral("^a=3"); }, "{}", 1},
      {"read once though it found no rows", [] {}, "{}", 0},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    step.change();
    owner.answer = QString::fromUtf8(step.answer);
    const int reloads = owner.reloads;
    TGridDataAbs* grid = model->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(owner.reloads, reloads + step.reloads);
    EXPECT_EQ(grid->GetRowCount(), table->Count());
  }
  model->SetTable(nullptr, false, false);

  auto own = PMake<TTableDst>();
  own->SetSysOption(table->GetSysOption());
  own->SetParams(QString(), nullptr, QString(), 0);
  TTableDst* held = own.get();
  // The model takes over the table, so held is for looking only and must not be used after the
  // model lets the table go. The layout row is set on a table the model owns, unlike on the shared
  // one above.
  model->SetTable(own.release(), true, true);
  ASSERT_NE(model->GetGrid(), nullptr);
  EXPECT_EQ(held->GetLayoutComponentRow(), layoutRow.get());
  model->SetTable(nullptr, false, false);
}

TEST_F(OptionModelTest, ADetailWhoseMasterHasNoRowEmptiesATableReadForItAndKeepsAKeptOne) {
  TStandInOwner masterOwner;
  // This model has no table yet, so it has no act row. It is declared after its owner and
  // therefore freed before it.
  auto master = PMake<TDataBaseModelDst>(&masterOwner);
  const struct {
    const char* name;
    bool readForTheWindow;
    int rows;
  } cases[] = {{"read for the window", true, 0}, {"kept by the descriptor", false, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto held = PMake<TTableDst>();
    TTableDst* rows = held.get();
    rows->SetSysOption(table->GetSysOption());
    TJsonParser::Parse(QString::fromUtf8(kThreeRows), rows);
    // Marks the table as read for this window. It is the one difference between the two cases.
    if (c.readForTheWindow) rows->SetParams(QString(), nullptr, QString(), 0);
    rows->SetContextKeyFrom(std::make_unique<TKeyedContext>(QStringLiteral("^a=1")).get());
    model = PMake<TDataBaseModelDst>(&owner);
    model->SetTable(rows, false, false);
    ASSERT_NE(model->GetGrid(), nullptr);
    model->MasterRelations().SetMasterCondition(master.get(), nullptr, QString());
    ASSERT_TRUE(model->MasterRelations().IsMasterWithoutActRow());
    owner.reloads = 0;
    System()->SetDirty(true);
    // Emptied, the columns show over no rows until the masters have rows and the table is read
    // again.
    TGridDataAbs* grid = model->GetGrid();
    // The -1 tells missing grid data from grid data without rows. The emptied case must still have
    // grid data, so the columns stay on show.
    EXPECT_EQ(grid ? grid->GetRowCount() : -1, c.readForTheWindow ? 0 : c.rows);
    EXPECT_EQ(rows->Count(), c.rows);
    // The emptied table also loses its key. That makes it due for a read once the master has a
    // row, whereas the kept table holds on to its key.
    EXPECT_EQ(rows->GetContextKey().isEmpty(), c.readForTheWindow);
    EXPECT_EQ(owner.reloads, 0) << "nothing is read for a master without a row";
    EXPECT_EQ(model->GetActRow(), c.rows > 0 ? rows->GetRowByIndex(0) : nullptr);
    // The master on a row: the emptied table is read again.
    master->SetTable(table, false, false);
    ASSERT_NE(master->GetGrid(), nullptr);
    // Set again after the master has its first row as act row, so that the relation takes it into
    // account.
    model->MasterRelations().SetMasterCondition(master.get(), nullptr, QString());
    ASSERT_FALSE(model->MasterRelations().IsMasterWithoutActRow());
    ASSERT_NE(model->GetGrid(), nullptr);
    EXPECT_EQ(owner.reloads, c.readForTheWindow ? 1 : 0);
    EXPECT_EQ(rows->Count(), 3);
    master->SetTable(nullptr, false, false);
    // The table in held belongs to this pass of the loop, so the model over it is freed first.
    model.reset();
  }
}

TEST_F(OptionModelTest, ABuiltInTableToBeLoadedIsShownAsTheDescriptorHoldsIt) {
  db->LoadDictionary(QStringLiteral(R"({"5":{"id":5,"id_sys_const_item-option_type":31}})"),
                     JsonObjectOf({Field(99, "id", "2")}));
  TTableDst* held = db->AddTable(5, QString::fromUtf8(kThreeRows));
  // The last argument asks for a load, but id 5 with option type 31 is a built-in table. Its rows
  // are shown as they are, and the owner is not asked to read.
  model->SetTable(held, false, true);
  TGridDataAbs* grid = model->GetGrid();
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->GetRowCount(), 3);
  EXPECT_EQ(owner.reloads, 0);
  model->SetTable(nullptr, false, false);
}

}  // namespace
