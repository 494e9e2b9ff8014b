// After a real sign-in to the demo server, with the filtering library's own conditions in place
// of stand-ins: in "Towary" choosing a group gives the goods' model the library's AND of that
// group's set, which lets exactly the group's goods through.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QThread>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "filters/RowSelection.h"
#include "options/Browse.h"
#include "views/GridMain.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 AdminUser = Company + 1;
constexpr qint64 DemoUser = Company + 2;

// The master filters keep the condition they are given, to be looked at.
class TKeptMasterConditions : public IModelFilterFactory {
public:
  std::unique_ptr<TModelFilterAbs> CreateFilter(TModelFilterKind kind,
                                                TPObject* optionManager) override {
    if (kind != TModelFilterKind::fkMaster)
      return IModelFilterFactory::CreateFilter(kind, optionManager);
    auto filter = std::make_unique<TConditionHoldingFilter>();
    Filters.push_back(filter.get());
    return filter;
  }
  QList<TConditionHoldingFilter*> Filters;
};

class FilterConditionsEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IModelFilterFactory>(&filters);
    if (SignsInAsAdmin())
      SignIn(QStringLiteral("admin"), QStringLiteral("admin"), AdminUser);
    else
      SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  }
  virtual bool SignsInAsAdmin() { return false; }

  // Makes the group current and waits for the goods' select that follows.
  void Choose(TOptionManager* groups, qint64 groupId) {
    TTableRowDstAbs* group = groups->GetModel()->GetTable()->FindRowById(groupId);
    ASSERT_NE(group, nullptr);
    const int selects = Logged(QStringLiteral("\"goods\""));
    groups->GetModel()->SetActRow(group);
    WaitUntilLogged(QStringLiteral("\"goods\""), selects + 1);
    EXPECT_EQ(Logged(QStringLiteral("\"goods\"")), selects + 1);
  }

  // The names of the goods of the detail's table that its master filter lets through, sorted.
  static QStringList PassingGoods(TOptionManager* goods, TConditionHoldingFilter* master) {
    QStringList names;
    TTableDst* table = goods->GetModel()->GetTable();
    for (int i = 0; table && i < table->Count(); ++i) {
      TTableRowDstAbs* row = table->GetRow(i);
      if (master->RowPasses(row))
        names.append(row->GetValueByName(QStringLiteral("name"))->GetString());
    }
    names.sort();
    return names;
  }

  // Opens "Towary" in a window of its own; nil managers when it did not open.
  void OpenGoods() {
    TBasicBrowseForm* form = OpenWindow(1003);
    ASSERT_TRUE(form);
    groups = LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("grupy"));
    goods = LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("towary"));
    ASSERT_NE(groups, nullptr);
    ASSERT_NE(goods, nullptr);
  }

  TFilterModelParts parts;
  TKeptMasterConditions filters;
  TOptionManager* groups = nullptr;
  TOptionManager* goods = nullptr;
};

// Each group and its goods.
struct GroupCase {
  qint64 group;
  QStringList goods;
};
const GroupCase GroupCases[] = {
    {Company + 3, {QStringLiteral("Mięta pieprzowa 50 g"), QStringLiteral("Rumianek 50 g")}},
    {Company + 4, {QStringLiteral("Doradztwo – godzina"), QStringLiteral("Transport")}}};

TEST_F(FilterConditionsEndToEnd, TheGoodsFollowTheChosenGroupThroughTheLibrarysConditions) {
  OpenGoods();
  if (HasFatalFailure()) return;
  for (const GroupCase& c : GroupCases) {
    SCOPED_TRACE(c.group);
    Choose(groups, c.group);
    TConditionHoldingFilter* master = nullptr;
    for (TConditionHoldingFilter* filter : filters.Filters)
      if (filter->Condition) master = filter;
    ASSERT_NE(master, nullptr);
    auto* all = dynamic_cast<TAndCondition*>(master->Condition);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(all->GetCount(), 1);
    auto* link = dynamic_cast<TParamValueInSetCondition*>(all->GetItem(0));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetFieldName(), QStringLiteral("id_goods_group"));
    ASSERT_EQ(link->GetValueCount(), 1);
    EXPECT_EQ(link->GetValue(0)->GetInt64(), c.group);
    EXPECT_EQ(PassingGoods(goods, master), c.goods);
  }
}

// The program's own filters, for a user who may see every good (the demo user's rights show
// only one): the goods' grid shows the chosen group's goods and no others.
class ProgramFiltersEndToEnd : public FilterConditionsEndToEnd {
protected:
  bool SignsInAsAdmin() override { return true; }
  // The names of the goods the goods' grid data holds, sorted.
  QStringList GoodsShown() {
    TGridDataAbs* grid = goods->GetModel()->GetGrid();
    EXPECT_NE(grid, nullptr);
    QStringList names;
    for (int i = 0; grid && i < grid->GetRowCount(); ++i)
      names.append(grid->GetRow(i)->GetRow()->GetValueByName(QStringLiteral("name"))->GetString());
    names.sort();
    return names;
  }
  TFilterModelFilters programFilters;
};

TEST_F(ProgramFiltersEndToEnd, TheGoodsGridShowsOnlyTheChosenGroupsGoods) {
  standIns.Install<IModelFilterFactory>(&programFilters);
  OpenGoods();
  if (HasFatalFailure()) return;
  for (const GroupCase& c : GroupCases) {
    SCOPED_TRACE(c.group);
    Choose(groups, c.group);
    EXPECT_EQ(GoodsShown(), c.goods);
  }
  // The typed text narrows the chosen group's goods further; cleared, all of them are back.
  goods->SetSearchText(QStringLiteral("port"));
  EXPECT_EQ(GoodsShown(), QStringList{QStringLiteral("Transport")});
  goods->SetSearchText(QString());
  EXPECT_EQ(GoodsShown(), GroupCases[1].goods);
}

}  // namespace
