// The group browse of the demo's invoices by their contractor: one line per contractor counting
// its invoices, made of the rows the window holds, without asking the server again.

#include <gtest/gtest.h>

#include <QtCore/QSet>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "options/Browse.h"
#include "options/GroupBrowse.h"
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

  // The grid cursor on the first line's cell of the column, as a click puts it.
  static bool PutCursorOn(TOptionManager& window, const QString& name) {
    TGridMain* main = window.GetGrid()->MainGrid();
    for (int col = 0; col < main->ColCount(); ++col) {
      IGridColumn* column = main->GetColumnAt(col);
      if (!column || column->Name != name) continue;
      for (int row = 0; row < main->RowCount(); ++row)
        if (main->GetCellValue(col, row)) {
          main->SetCurrentCell(col, row, true, false);
          return true;
        }
    }
    return false;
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

}  // namespace
