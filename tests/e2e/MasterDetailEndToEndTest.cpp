// After a real sign-in to the demo server: the goods groups as a browse list and their goods as
// its detail, the detail fetched by the group's id once the user stops moving, and a new goods
// row given its group.

#include <gtest/gtest.h>

#include <memory>

#include "DemoSession.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "editing/MasterDetail.h"
#include "editing/ModelPartsStandIns.h"
#include "support/StandIns.h"

namespace {

// Two models are tied together: the master over the descriptor's table of groups, the detail over
// a goods table of its own. A move in the master empties the detail and starts a wait, after which
// TGoodsOwner::ReloadTable sends the condition kept in the shared filters. The manual runtime lets
// the test decide when that wait ends. Selects counts the requests, which shows whether quick
// moves were merged.
constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 GoodsGroups = 1002;
constexpr qint64 Goods = 1003;

class TBrowseOwner : public IDataModelOwner {
public:
  bool IsBrowseLayout() override { return true; }
};

// Sends the master filter's condition as its where text.
class TGoodsOwner : public IDataModelOwner {
public:
  explicit TGoodsOwner(THoldingFilters* filters) : FFilters(filters) {}
  bool HasRelations() override { return true; }
  bool WaitsForMasters() override { return Model->MasterRelations().WaitsForMasters(); }
  void ReloadTable(TTableDst* table) override {
    ++Selects;
    // Takes the master filter out of the factory, so that filter has to exist before the first
    // reload.
    table->SelectWhere(QString(), FFilters->Made[TModelFilterKind::fkMaster]->WhereText(), nullptr);
  }
  // Set after construction, because the model itself needs its owner first. It must be in place
  // before SetTable, since WaitsForMasters goes through it.
  TDataBaseModelDst* Model = nullptr;
  int Selects = 0;

private:
  THoldingFilters* FFilters;
};

class MasterDetailEndToEnd : public ::testing::Test {
protected:
  void SetUp() override {
    QString reason;
    ASSERT_TRUE(demo.Open(standIns, reason)) << reason.toStdString();
    descriptor = demo.Descriptor();
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IMasterDetailRuntime>(&runtime);
  }

  void TearDown() override {
    // The detail goes first, as it refers to both the master and the goods table. The descriptor
    // behind the tables is closed last.
    detail.reset();
    master.reset();
    goods.reset();
    demo.Close();
    standIns.Restore();
  }

  QStringList GoodsCodes() {
    QStringList codes;
    TGridDataAbs* grid = detail->GetGrid();
    // While the detail waits it has no grid, and the list is then simply empty.
    for (int i = 0; grid && i < grid->GetRowCount(); ++i)
      codes.append(grid->GetRow(i)->GetRow()->GetValueByName(QStringLiteral("code"))->GetString());
    // Sorted, so the expected codes do not depend on the order in which the server sends rows.
    codes.sort();
    return codes;
  }
  void MoveTo(qint64 groupId) {
    master->SetActGridRow(master->GetGrid()->FindGridRowById(groupId));
  }

  TDemoDescriptor demo;
  TDataBaseDst* descriptor = nullptr;
  TTestModelParts parts;
  THoldingFilters filters;
  TManualRuntime runtime;
  TBrowseOwner groupsOwner;
  TGoodsOwner goodsOwner{&filters};
  std::unique_ptr<TDataBaseModelDst> master;
  std::unique_ptr<TTableDst> goods;
  std::unique_ptr<TDataBaseModelDst> detail;
  StandIns standIns;
};

TEST_F(MasterDetailEndToEnd, TheGoodsFollowTheirGroupOnceTheUserStopsMoving) {
  TTableDst* groups = descriptor->GetTable(GoodsGroups).get();
  ASSERT_NE(groups, nullptr);
  master = PMake<TDataBaseModelDst>(&groupsOwner);
  master->SetTable(groups, false, false);
  ASSERT_NE(master->GetGrid(), nullptr);
  // The master stands on a group before the relation is added, so the first select already has an
  // id to filter by.
  MoveTo(Company + 3);

  goods = PMake<TTableDst>();
  goods->SetSysOption(descriptor->GetSysOption(Goods));
  goods->SetParams(QString(), nullptr, QString(), 0);
  detail = PMake<TDataBaseModelDst>(&goodsOwner);
  goodsOwner.Model = detail.get();
  detail->SetTable(goods.get(), false, true);
  // SetTable alone must not fetch: without a known master the select would not be limited to a
  // group.
  EXPECT_EQ(detail->GetGrid(), nullptr);
  EXPECT_EQ(goodsOwner.Selects, 0);

  detail->MasterRelations().AddMasterRelation(master.get(), groups->FindField(QStringLiteral("id")),
                                              false, QString(), true,
                                              goods->FindField(QStringLiteral("id_goods_group")));
  // Adding the relation loads the goods at once, without the wait that follows a move.
  EXPECT_EQ(goodsOwner.Selects, 1);
  EXPECT_EQ(GoodsCodes(), QStringList({"ZL-MIE-50", "ZL-RUM-50"}));

  // Three moves in a row empty the detail immediately but send nothing yet.
  for (qint64 group : {Company + 4, Company + 5, Company + 2}) MoveTo(group);
  EXPECT_EQ(detail->GetGrid(), nullptr);
  runtime.Elapse();
  // One more select for three moves, and the goods are those of the last group, Company + 2.
  EXPECT_EQ(goodsOwner.Selects, 2);
  EXPECT_EQ(GoodsCodes(), QStringList({"HB-CZA-100", "HB-OOL-200"}));

  // A new goods row of the group.
  std::unique_ptr<TDataEditMap> map =
      TDataBaseModelDst::CreateEditMap(detail->GetGrid()->GetRow(0)->GetRow());
  // Blanked first, so the id found afterwards can only have come from ApplyMasterValues.
  map->FindByName(QStringLiteral("id_goods_group"))->SetText(QString());
  detail->MasterRelations().ApplyMasterValues(map.get(), nullptr);
  EXPECT_EQ(map->FindByName(QStringLiteral("id_goods_group"))->GetString(),
            QString::number(Company + 2));

  QString text;
  const QString json = detail->MasterRelations().BuildMasterConditionText(text);
  // The id is expected as quoted text, "8589934592002", and not as a bare number.
  EXPECT_TRUE(json.contains(QStringLiteral(R"("value":"%1")").arg(Company + 2)))
      << json.toStdString();
}

}  // namespace
