// A detail data model following its master: goods groups as the master, their goods as the
// detail, fetched over the real main link from a scripted peer that counts the selects.

#include <functional>
#include <memory>

#include "EditingTestSupport.h"
#include "ModelPartsStandIns.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "editing/Commands.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/EditBuffer.h"
#include "editing/MasterDetail.h"
#include "foundation/GlobalState.h"

namespace {

// Stands for the state of the main link. The detail asks it when its delay has passed, and a busy
// link makes it start the delay again instead of selecting.
class TBusyLink : public IMainLinkState {
public:
  bool IsBusy() override { return Busy; }
  bool Busy = false;
};

// Answers the master model's questions from plain fields. With Browse true a move of the master
// only restarts the detail's delay; with Browse false the detail follows at once. While Entering
// is set, NewId takes the place of the active row's id, and 0 means the new row has no id yet.
class TMasterOwner : public IDataModelOwner {
public:
  bool IsBrowseLayout() override { return Browse; }
  bool IsEnteringNewRow() override { return Entering; }
  qint64 NewRowId() override { return NewId; }
  bool IsRefreshPending() override { return RefreshPending; }
  bool Browse = true;
  bool Entering = false;
  qint64 NewId = 0;
  bool RefreshPending = false;
};

// Sends the master filter's condition as its where text, as the work context would narrow it.
class TDetailOwner : public IDataModelOwner {
public:
  // Answered by the detail's own relations, so Model has to be set before the model first asks its
  // owner.
  bool WaitsForMasters() override { return Model->MasterRelations().WaitsForMasters(); }
  bool HasRelations() override { return Relations; }
  void ReloadTable(TTableDst* table) override {
    // Made keeps the filter made last for each kind, so this entry is the detail's only because
    // SetUp builds the detail after the master. Without a condition the where text is empty.
    table->SelectWhere(QString(), Filters->Made[TModelFilterKind::fkMaster]->WhereText(), nullptr);
  }
  void Rebuild() override { ++Rebuilds; }
  void RebuildGridPanel() override { ++Panels; }
  TDataBaseModelDst* Model = nullptr;
  THoldingFilters* Filters = nullptr;
  bool Relations = true;
  int Rebuilds = 0;
  int Panels = 0;
};

constexpr qint64 Groups = 1002;
constexpr qint64 Goods = 1003;

class MasterDetailTest : public DescriptorTest {
protected:
  void SetUp() override {
    // The base goes first, then options and fields, then Load. The groups' answer is scripted
    // before GetTable, which asks for it.
    DescriptorTest::SetUp();
    AddOption(Groups, QStringLiteral("goods_group"));
    AddField(100200, Groups, QStringLiteral("id"), 2);
    AddField(100201, Groups, QStringLiteral("name"));
    AddOption(Goods, QStringLiteral("goods"));
    AddField(100300, Goods, QStringLiteral("id"), 2);
    AddField(100301, Goods, QStringLiteral("name"));
    AddField(100303, Goods, QStringLiteral("id_goods_group"), 3);
    // The only field here with definition_field, which is why the new row test expects the
    // callback for kind alone.
    AddField(100304, Goods, QStringLiteral("kind"), 1, QStringLiteral(R"("definition_field":1)"));
    Load();
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IMasterDetailRuntime>(&runtime);
    standIns.Install<IMainLinkState>(&link);
    // Group 14 has quotation marks in its name for the test of escaping; the parsed name is Kawy
    // "Mocne".
    Answer(QStringLiteral(
        R"({"11":{"id":11,"name":"Herbaty"},"12":{"id":12,"name":"Zioła"},)"
        R"("13":{"id":13,"name":"Usługi"},"14":{"id":14,"name":"Kawy \"Mocne\""}})"));
    groups =
        descriptor
            ->GetTable(TTableRequest(Groups).WithWorkContext(std::make_unique<TTestContext>(false)))
            .get();
    ASSERT_NE(groups, nullptr);
    master = PMake<TDataBaseModelDst>(&masterOwner);
    master->SetTable(groups, false, false);
    ASSERT_NE(master->GetGrid(), nullptr);

    // The goods table is set up by hand and nothing is scripted for it, because the detail must
    // not select before a test relates it to the master.
    goods = PMake<TTableDst>();
    goods->SetSysOption(descriptor->GetSysOption(Goods));
    goods->SetParams(QString(), nullptr, QString(), 0);
    detail = PMake<TDataBaseModelDst>(&detailOwner);
    detailOwner.Model = detail.get();
    detailOwner.Filters = &filters;
    detail->SetTable(goods.get(), false, true);
    // Taken last, so that the requests made while setting up do not count in Selects.
    selectsBefore = Requests();
  }
  // The models go before the goods table they point to, and the base is torn down last because
  // groups belongs to its descriptor. Resetting a master that a test has already freed does
  // nothing.
  void TearDown() override {
    detail.reset();
    master.reset();
    goods.reset();
    DescriptorTest::TearDown();
  }

  TFieldDstAbs* GroupField(const char* name) const {
    return groups->FindField(QLatin1String(name));
  }
  TFieldDstAbs* GoodsField(const char* name) const { return goods->FindField(QLatin1String(name)); }
  // The master moves to the group's row.
  void MoveTo(qint64 groupId) {
    master->SetActGridRow(master->GetGrid()->FindGridRowById(groupId));
  }
  // Ties id_goods_group of the goods to the group's id. With refresh on, the detail selects within
  // this call, so a test scripts the goods answer first.
  void Relate(bool refresh = true) {
    detail->MasterRelations().AddMasterRelation(master.get(), GroupField("id"), false, QString(),
                                                refresh, GoodsField("id_goods_group"));
  }
  // On group 12 in an edit window, the goods by group and then by kind, both from the group id.
  void RelateGroupAndKind(bool kindUnwritten) {
    // The move comes before any relation exists, so it selects nothing. The goods answer then
    // serves the first relation and the empty one the second. The flag is passed both as
    // "unwritten" and as "refresh", so a written kind is added without a refresh of its own.
    masterOwner.Browse = false;
    MoveTo(12);
    GoodsOf(12);
    Relate();
    Answer(QStringLiteral("{}"));
    detail->MasterRelations().AddMasterRelation(master.get(), GroupField("id"), kindUnwritten,
                                                QString(), kindUnwritten, GoodsField("kind"));
  }
  // Scripts the goods answer of the next select.
  void GoodsOf(qint64 groupId) {
    // The good's id is ten times the group's: group 14 gives good 140 named T14. Both places of %1
    // are filled by the first arg call, both of %2 by the second.
    Answer(QStringLiteral(R"({"%1":{"id":%1,"name":"T%2","id_goods_group":%2}})")
               .arg(groupId * 10)
               .arg(groupId));
  }
  int Selects() const { return Requests() - selectsBefore; }

  TTestModelParts parts;
  THoldingFilters filters;
  TManualRuntime runtime;
  TBusyLink link;
  TMasterOwner masterOwner;
  TDetailOwner detailOwner;
  // Not owned: the table stays with the descriptor.
  TTableDst* groups = nullptr;
  std::unique_ptr<TTableDst> goods;
  std::unique_ptr<TDataBaseModelDst> master;
  std::unique_ptr<TDataBaseModelDst> detail;
  int selectsBefore = 0;
};

// Relating selects once for group 11. The moves to 12, 13 and 14 each restart the delay and select
// nothing, and when it passes there is a single select, for 14.
TEST_F(MasterDetailTest, ThreeMovesWithinTheQuietFetchTheDetailOnceForTheLastRow) {
  GoodsOf(11);
  Relate();
  // The relation applies at once, without waiting.
  ASSERT_EQ(Selects(), 1);
  EXPECT_TRUE(Order().contains(QStringLiteral("id_goods_group in (11)")));
  ASSERT_NE(detail->GetGrid(), nullptr);
  EXPECT_EQ(detail->GetGrid()->GetRowCount(), 1);

  for (qint64 group : {12, 13, 14}) MoveTo(group);
  EXPECT_EQ(Selects(), 1);
  // One restart for each move, so the delay is counted from the last of them.
  EXPECT_EQ(runtime.Restarts(), 3);
  // Emptied at once: no stale goods meanwhile.
  EXPECT_EQ(detail->GetGrid(), nullptr);
  EXPECT_GE(detailOwner.Panels, 1);

  // Scripted only now, since the moves themselves ask for nothing.
  GoodsOf(14);
  runtime.Elapse();
  EXPECT_EQ(Selects(), 2);
  EXPECT_TRUE(Order().contains(QStringLiteral("id_goods_group in (14)")));
  ASSERT_NE(detail->GetGrid(), nullptr);
  EXPECT_EQ(detail->GetGrid()->GetRow(0)->GetRowId(), 140);
  runtime.Elapse();
  EXPECT_EQ(Selects(), 2);
}

// Each case holds the detail back for a different reason while the delay passes. The refresh must
// be put off by another restart, not dropped, so that it still happens once nothing holds it.
TEST_F(MasterDetailTest, ABusyLinkARunningCommandOrAPendingMasterRefreshKeepTheDetailWaiting) {
  GoodsOf(11);
  Relate();
  MoveTo(12);
  struct TCase {
    const char* what;
    std::function<void(bool)> hold;
  } cases[] = {
      {"busy link", [this](bool on) { link.Busy = on; }},
      {"command", [this](bool on) { runtime.CommandRunning = on; }},
      {"master refresh", [this](bool on) { masterOwner.RefreshPending = on; }},
  };
  for (const TCase& c : cases) {
    c.hold(true);
    // Read anew for each case, because the move to 12 and the earlier cases have already added
    // restarts.
    const int restarts = runtime.Restarts();
    runtime.Elapse();
    EXPECT_EQ(Selects(), 1) << c.what;
    EXPECT_EQ(runtime.Restarts(), restarts + 1) << c.what;
    // Released before the next case, so that each reason is tested alone. The delay is still
    // running, so no new move is needed.
    c.hold(false);
  }
  GoodsOf(12);
  runtime.Elapse();
  EXPECT_EQ(Selects(), 2);
  EXPECT_TRUE(Order().contains(QStringLiteral("id_goods_group in (12)")));
}

// Without a runtime of its own, the program's running command action holds a refresh back.
TEST(MasterDetailRuntime, ARunningCommandActionCountsWithNothingInstalled) {
  // The base class is used directly and outside the fixture, so its own default answer is tested.
  IMasterDetailRuntime runtime;
  EXPECT_FALSE(runtime.IsCommandRunning());
  {
    // Counts as a running command for as long as it is in scope; the end of the block ends it.
    TCommandAction::TRunning running;
    EXPECT_TRUE(runtime.IsCommandRunning());
  }
  EXPECT_FALSE(runtime.IsCommandRunning());
}

// Two ways past the delay: a master outside the browse layout, and one in browse layout with an
// edit in progress. Each move selects without Elapse, and zero restarts show that the delay was
// never started.
TEST_F(MasterDetailTest, AMasterInAnEditWindowOrInAnEditMovesTheDetailAtOnce) {
  GoodsOf(11);
  Relate();
  masterOwner.Browse = false;
  GoodsOf(12);
  MoveTo(12);
  EXPECT_EQ(Selects(), 2);
  EXPECT_TRUE(Order().contains(QStringLiteral("id_goods_group in (12)")));

  masterOwner.Browse = true;
  master->SetEditInProgress(true);
  GoodsOf(13);
  MoveTo(13);
  EXPECT_EQ(Selects(), 3);
  EXPECT_EQ(runtime.Restarts(), 0);
}

// While a new row is entered, the moves to 12 and 13 only prompt the detail to look again. The
// value comes from NewRowId: none for 0, then 77, and neither 12 nor 13 gets into the filter.
TEST_F(MasterDetailTest, ANewMasterRowFiltersByItsIdOnceItHasOne) {
  GoodsOf(11);
  Relate();
  masterOwner.Browse = false;
  masterOwner.Entering = true;
  Answer(QStringLiteral("{}"));
  MoveTo(12);
  // Without an id the detail matches nothing.
  EXPECT_TRUE(Order().contains(QStringLiteral("id_goods_group in ()")));
  EXPECT_TRUE(detail->MasterRelations().IsMasterWithoutActRow());

  masterOwner.NewId = 77;
  GoodsOf(77);
  MoveTo(13);
  EXPECT_TRUE(Order().contains(QStringLiteral("id_goods_group in (77)")));
  EXPECT_FALSE(detail->MasterRelations().IsMasterWithoutActRow());
  auto map = PMake<TTestEditMap>();
  auto row = MakeRow();
  TDataDstAbs* group = AddValue<TStringData>(row.get(), QStringLiteral("id_goods_group"));
  map->Add(group);
  // The same id goes into a new detail row. The callback is left null; the only value in the map
  // is the group's, whose field has no definition_field.
  detail->MasterRelations().ApplyMasterValues(map.get(), nullptr);
  EXPECT_EQ(group->GetString(), QStringLiteral("77"));
}

// A master without an active row gives no value to filter by, so asking for the grid must not send
// a select for all goods. Once the master stands on 13, the grid is read with its id.
TEST_F(MasterDetailTest, ADetailWithRelationsDoesNotFetchBeforeItsMasterHasAValue) {
  EXPECT_EQ(detail->GetGrid(), nullptr);
  master->SetActRow(nullptr);
  Relate(false);
  // Nothing read, but the detail shows its columns over no rows.
  ASSERT_NE(detail->GetGrid(), nullptr);
  EXPECT_EQ(detail->GetGrid()->GetRowCount(), 0);
  EXPECT_GT(detail->GetGrid()->GetAllColumns()->GetCount(), 0);
  EXPECT_EQ(Selects(), 0);

  masterOwner.Browse = false;
  MoveTo(13);
  // Scripted before GetGrid; when that call has returned, exactly one select has gone out.
  GoodsOf(13);
  ASSERT_NE(detail->GetGrid(), nullptr);
  EXPECT_EQ(Selects(), 1);
  EXPECT_TRUE(Order().contains(QStringLiteral("id_goods_group in (13)")));
}

// Both relations read the group's id, so their conditions are joined by "or" inside the "and" of
// all masters. The doubled brackets come from this: the outer pair is the "and" with its single
// child, the inner pair the "or".
TEST_F(MasterDetailTest, TwoRelationsOnOneMasterFieldShareAListenerUnderOneOr) {
  RelateGroupAndKind(true);
  EXPECT_TRUE(Order().contains(QStringLiteral("((id_goods_group in (12) or kind in (12)))")))
      << Order().toStdString();

  QString text;
  const QString json = detail->MasterRelations().BuildMasterConditionText(text);
  // The unwritten field filters but is neither written nor sent.
  EXPECT_EQ(json, QStringLiteral(R"({"kind":"and","type":"master_rel","items":[{"kind":"or",)"
                                 R"("items":[{"fieldname":"id_goods_group","comparison":"=",)"
                                 R"("value":"12"}]}]})"));
  // A caret, the field name, an equals sign and the value for each written relation; kind is left
  // out here as in the JSON.
  EXPECT_EQ(text, QStringLiteral("^id_goods_group=12"));
}

// A missing value is written differently in the two forms: "-1" in the JSON, nothing after the
// equals sign in the text. A relation without a detail field goes under the name id_master.
TEST_F(MasterDetailTest, TheWorkContextTextOfAMasterWithoutRowAndOfARelationWithoutField) {
  master->SetActRow(nullptr);
  Relate(false);
  detail->MasterRelations().AddMasterRelation(master.get(), GroupField("name"), false, QString(),
                                              false, nullptr);
  QString text;
  const QString json = detail->MasterRelations().BuildMasterConditionText(text);
  EXPECT_TRUE(json.contains(QStringLiteral(R"("value":"-1")"))) << json.toStdString();
  EXPECT_EQ(text, QStringLiteral("^id_goods_group=^id_master="));
}

TEST_F(MasterDetailTest, AMasterTextGoesEscapedIntoTheWorkContext) {
  // The master moves before the relation is added and the relation asks for no refresh, so no
  // answer has to be scripted.
  masterOwner.Browse = false;
  MoveTo(14);
  detail->MasterRelations().AddMasterRelation(master.get(), GroupField("name"), false, QString(),
                                              false, GoodsField("name"));
  QString text;
  const QString json = detail->MasterRelations().BuildMasterConditionText(text);
  EXPECT_TRUE(json.contains(QStringLiteral(R"("value":"Kawy \"Mocne\"")"))) << json.toStdString();
}

// Both fields take the group id 12, kind included because it is related as written this time. The
// callback gets only the value whose field has a definition to apply.
TEST_F(MasterDetailTest, ANewDetailRowGetsTheMasterValuesAndItsDefinitionApplied) {
  RelateGroupAndKind(false);
  auto map = PMake<TTestEditMap>();
  auto row = MakeRow();
  TDataDstAbs* group = AddValue<TStringData>(row.get(), QStringLiteral("id_goods_group"));
  TDataDstAbs* kind = AddValue<TStringData>(row.get(), QStringLiteral("kind"));
  map->Add(group);
  map->Add(kind);
  QStringList applied;
  detail->MasterRelations().ApplyMasterValues(
      map.get(), [&](TDataDstAbs* value) { applied.append(value->GetKey()); });
  EXPECT_EQ(group->GetString(), QStringLiteral("12"));
  EXPECT_EQ(kind->GetString(), QStringLiteral("12"));
  EXPECT_EQ(applied, QStringList{QStringLiteral("kind")});
}

// Reports its range to a listener as soon as it registers, so a relation has its dates before
// AddSchedulerMaster returns.
class TTestScheduler : public ISchedulerDates {
public:
  void AddDateChangedListener(TActDateChangedListener* listener) override {
    Listeners.RegisterListener(listener);
    listener->OnDateChanged(46000, 46007);
  }
  TListenerList Listeners;
};

TEST_F(MasterDetailTest, ASchedulerSendsItsDatesAsRelationDataAndRefreshesTheDetail) {
  TTestScheduler scheduler;
  // With relations expected but none added yet, the detail counts as waiting.
  EXPECT_TRUE(detail->MasterRelations().WaitsForMasters());
  Answer(QStringLiteral("{}"));
  detail->MasterRelations().AddSchedulerMaster(&scheduler, true);
  EXPECT_EQ(Selects(), 1);
  // A scheduler always has its range: the detail does not wait for it.
  EXPECT_FALSE(detail->MasterRelations().WaitsForMasters());
  // The result is a named member without outer braces, ready to be put into a larger JSON object.
  const QString data = detail->MasterRelations().WriteRelationData(QStringLiteral("rel_data"));
  EXPECT_TRUE(data.startsWith(QStringLiteral(R"("rel_data":{"scheduler_start_date":)")))
      << data.toStdString();
  EXPECT_TRUE(data.contains(QStringLiteral("scheduler_end_date")));
  // Clearing must take the listener off the scheduler, which is a local here and is destroyed
  // before the detail is.
  detail->MasterRelations().ClearMasterRelations();
  EXPECT_EQ(scheduler.Listeners.Count(), 0);
}

// The relation outlives its master: it still writes a condition afterwards, and clearing it must
// not reach for the freed model.
TEST_F(MasterDetailTest, AMasterFreedBeforeItsDetailIsLetGo) {
  GoodsOf(11);
  Relate();
  master.reset();
  QString text;
  EXPECT_FALSE(detail->MasterRelations().BuildMasterConditionText(text).isEmpty());
  detail->MasterRelations().ClearMasterRelations();
}

}  // namespace
