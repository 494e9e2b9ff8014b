// The group browse of the demo's invoices by their contractor: one line per contractor counting
// its invoices, made of the rows the window holds, without asking the server again. A window's
// group component does the same beside the invoices, as its view and layout row say.

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtCore/QSet>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "filters/CompoundConditions.h"
#include "filters/Conditions.h"
#include "filters/FilterResolver.h"
#include "options/Browse.h"
#include "options/GroupBrowse.h"
#include "options/GroupOption.h"
#include "options/OptionManager.h"
#include "options/TableDomains.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

namespace {

constexpr qint64 Company = qint64(2000) << 32;
constexpr qint64 DemoUser = Company + 2;
constexpr qint64 InvoicesAction = 1004;
const QString Contractor = QStringLiteral("id_contractor");

class GroupBrowseEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    RegisterTableDomainClasses(domains);
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    standIns.Install<IBrowseHost>(&browses);
  }

  static QString Text(IGridRow* row, const QString& name) {
    TDataDstAbs* value = row->FindValueByName(name);
    return value ? value->GetText() : QString();
  }
};

TEST_F(GroupBrowseEndToEnd, InvoicesByContractorGiveALinePerContractorWithoutASelect) {
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  NewUserSettings();
  TBasicBrowseForm* form = OpenWindow(InvoicesAction);
  ASSERT_TRUE(form);
  TOptionManager* invoices =
      LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("faktury"));
  ASSERT_NE(invoices, nullptr);
  TGridData* source = invoices->GetGrid()->GetGridData();
  ASSERT_NE(source, nullptr);
  ASSERT_GT(source->GetRowCount(), 1);
  QSet<QString> contractors;
  for (int r = 0; r < source->GetRowCount(); ++r)
    contractors.insert(Text(source->GetRow(r), Contractor));
  ASSERT_GT(contractors.size(), 1) << "the demo's invoices have several contractors";
  ASSERT_TRUE(PutCursorOn(*invoices, Contractor));

  const QString select = QStringLiteral(R"("action":"select","data":{"name":"invoice")");
  const int selects = Logged(select);
  ASSERT_GE(selects, 1) << "the window read its invoices";
  TGroupBrowseView view = TPGroupBrowse::Show(invoices);
  ASSERT_NE(view.Panel, nullptr);
  ASSERT_NE(view.Manager, nullptr);
  EXPECT_EQ(view.Manager->GetSortColumnName(), Contractor);
  TGridData* grouped = view.Manager->GetGridLink()->GetGridData();
  ASSERT_NE(grouped, nullptr);
  QSet<QString> lines;
  int counted = 0;
  for (int r = 0; r < grouped->GetRowCount(); ++r) {
    lines.insert(Text(grouped->GetRow(r), Contractor));
    counted += Text(grouped->GetRow(r), QStringLiteral("_counter")).toInt();
  }
  EXPECT_EQ(grouped->GetRowCount(), contractors.size());
  EXPECT_EQ(lines, contractors);
  EXPECT_EQ(counted, source->GetRowCount());
  EXPECT_EQ(Logged(select), selects) << "the groups come from the window's rows";
}

// Hands over the conditions it is given.
class TGivenConditions : public TFilterResolverAbs {
public:
  TJsonValue* GetFiltersJson() override { return nullptr; }
  TJsonValue* GetGroupingJson() override { return nullptr; }
  TJsonValue* GetFilterConditionRow() override { return nullptr; }
  QString GetGrainTypeText() override { return QString(); }
};

// "Sprzedaż wg kontrahentów": the invoices beside a group component over them, grouped by the
// contractor as its view says and showing the columns its layout row names: a line per
// contractor with the contractor's name and the sums of its invoices, made of the rows the
// window holds. Conditions of its own narrow its lines and read nothing.
TEST_F(GroupBrowseEndToEnd, AGroupComponentSumsTheInvoicesBesideItByContractor) {
  SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), DemoUser);
  NewUserSettings();
  const QString select = QStringLiteral(R"("action":"select")");
  TBasicBrowseForm* form = OpenWindow(9201);
  ASSERT_TRUE(form);
  TOptionManager* invoices =
      LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("faktury"));
  auto* sums = dynamic_cast<TGroupOptionManager*>(
      LayoutManager(form->BrowsePanel()->Layout(), QStringLiteral("sumy")));
  ASSERT_TRUE(invoices && sums);
  EXPECT_EQ(sums->GetCaption(), QStringLiteral("Sumy wg kontrahentów"));
  EXPECT_TRUE(sums->IsReadOnly());
  TGridData* source = invoices->GetGrid()->GetGridData();
  ASSERT_TRUE(source && source->GetRowCount() > 1);
  QMap<QString, double> gross;
  QMap<QString, QString> names;
  for (int r = 0; r < source->GetRowCount(); ++r) {
    IGridRow* row = source->GetRow(r);
    gross[Text(row, Contractor)] += Text(row, QStringLiteral("amount_gross")).toDouble();
    names[Text(row, Contractor)] = row->FindValueByName(Contractor)->GetDisplayText();
  }

  TGridData* grouped = sums->GetGridLink()->GetGridData();
  ASSERT_NE(grouped, nullptr);
  QStringList columns;
  for (int i = 0; i < grouped->GetColumnList()->GetCount(); ++i)
    columns << grouped->GetColumnList()->GetColumn(i)->Name;
  EXPECT_EQ(columns, QStringList({"id_contractor", "amount_net", "amount_gross"}));
  ASSERT_EQ(grouped->GetRowCount(), gross.size());
  for (int r = 0; r < grouped->GetRowCount(); ++r) {
    IGridRow* line = grouped->GetRow(r);
    const QString contractor = Text(line, Contractor);
    SCOPED_TRACE(contractor.toStdString());
    ASSERT_TRUE(gross.contains(contractor));
    EXPECT_EQ(line->FindValueByName(Contractor)->GetDisplayText(), names[contractor]);
    EXPECT_NEAR(Text(line, QStringLiteral("amount_gross")).toDouble(), gross[contractor], 0.005);
  }

  const int selects = Logged(select);
  const QString first = Text(grouped->GetRow(0), Contractor);
  TAndCondition conditions;
  std::unique_ptr<TParamEqualValueCondition> one = TParamEqualValueCondition::CreateForField(
      invoices->GetModel()->GetTable()->FindField(Contractor));
  ASSERT_NE(one, nullptr);
  one->SetValueText(first);
  conditions.Add(std::move(one));
  TGivenConditions resolver;
  TFilterResolveResult result;
  result.ClientConditions = &conditions;
  result.RequestConditions = &conditions;
  sums->ApplyResolver(&resolver, result, false);
  TGridData* narrowed = sums->GetGridLink()->GetGridData();
  ASSERT_EQ(narrowed->GetRowCount(), 1);
  EXPECT_EQ(Text(narrowed->GetRow(0), Contractor), first);
  EXPECT_EQ(source->GetRowCount(), invoices->GetGrid()->GetGridData()->GetRowCount());
  EXPECT_EQ(Logged(select), selects) << "the lines come from the window's rows";
  // The window goes before the conditions it was given.
  form->close();
  delete form;
}

}  // namespace
