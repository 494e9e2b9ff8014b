// The group browse: the grouping levels of the column under the cursor and what its manager
// may do.

#include <gtest/gtest.h>

#include <QtWidgets/QWidget>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "options/GroupBrowse.h"
#include "options/GroupRowsFixture.h"
#include "options/PredefinedContracts.h"
#include "platformwidgets/PKeys.h"
#include "support/StandIns.h"
#include "views/GridContracts.h"
#include "views/GridMain.h"
#include "views/GridPanel.h"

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

// Records which windows asked for their group browse.
class TGroupBrowsePrograms : public IPredefinedPrograms {
public:
  void OpenGroupBrowse(TOptionManager* manager) override { Asked.append(manager); }
  QList<TOptionManager*> Asked;
};

TEST(GroupBrowse, CtrlGInAWindowsGridAsksForItsGroupBrowseButNotInTheGroupView) {
  StandIns standIns;
  TGroupBrowsePrograms programs;
  standIns.Install<IPredefinedPrograms>(&programs);
  TOptionManager window;
  TExternalGroupOptionManager groupView;
  QWidget parent;
  for (TOptionManager* manager :
       {static_cast<TOptionManager*>(&window), static_cast<TOptionManager*>(&groupView)}) {
    manager->CreateComponent(&parent, 0, nullptr);
    ASSERT_NE(manager->GetGrid(), nullptr);
    EXPECT_TRUE(manager->GetGrid()->MainGrid()->HandleShortcut('g', ssCtrl));
    manager->FreeComponent();
  }
  EXPECT_EQ(programs.Asked, QList<TOptionManager*>({&window}));
}

TEST(GroupBrowse, WithoutAWindowNothingOpens) {
  TGroupBrowseView view = TPGroupBrowse::Show(nullptr);
  EXPECT_EQ(view.Panel, nullptr);
  EXPECT_EQ(view.Manager, nullptr);
}

// The group view over a window of the three invoice lines.
class GroupBrowseRowsTest : public GroupRowsFixture {};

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
  EXPECT_EQ(Lines(manager, {"miasto", "_counter"}), QStringList({"Kraków|1", "Łódź|2"}));
  // The source's rows read again are grouped anew, and sorted again.
  source.GetGridLink()->SetGridData(nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  EXPECT_EQ(Lines(manager, {"miasto", "_counter"}), QStringList({"Kraków|1", "Łódź|2"}));
  manager.FreeComponent();
  source.FreeComponent();
}

TEST_F(GroupBrowseRowsTest, TheGroupedColumnsKeepTheCaptionsAndWidthsTheWindowShows) {
  const struct {
    const char* name;
    const char* caption;
    int width;
  } shown[] = {
      {"miasto", "Miasto dostawy", 143},
      {"netto", "Wartość netto", 87},
  };
  for (const auto& c : shown) {
    auto* column = dynamic_cast<TGridColumnAbs*>(grid->GetAllColumns()->FindByName(c.name));
    ASSERT_NE(column, nullptr) << c.name;
    column->Caption = QString::fromUtf8(c.caption);
    column->SetWidthFactor(c.width);
  }
  TOptionManager source;
  QWidget window;
  source.CreateComponent(&window, 0, nullptr);
  TExternalGroupOptionManager manager;
  manager.SetGrouping(QStringLiteral("miasto"), QString());
  manager.SetDataModel(&source);
  QWidget tab;
  manager.CreateComponent(&tab, 0, nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  TGridData* grouped = manager.GetGridLink()->GetGridData();
  ASSERT_NE(grouped, nullptr);
  TGridMain* main = manager.GetGrid()->MainGrid();
  const int fixed = main->SelectColumnCount();
  QStringList columns;
  for (int i = 0; i < grouped->GetColumnList()->GetCount(); ++i) {
    auto* column = dynamic_cast<TGridColumnAbs*>(grouped->GetColumnList()->GetColumn(i));
    ASSERT_NE(column, nullptr);
    columns << QStringLiteral("%1 %2").arg(column->GetCaption()).arg(main->GetColWidths(fixed + i));
  }
  // The group column and the sums as the window shows them, the count between them.
  const int counter = dynamic_cast<TGridColumnAbs*>(
                          grouped->GetColumnList()->FindByName(QStringLiteral("_counter")))
                          ->GetWidth();
  EXPECT_EQ(columns,
            QStringList({"Miasto dostawy 143", QStringLiteral("Ilość pozycji %1").arg(counter),
                         "Wartość netto 87"}));
  manager.FreeComponent();
  source.FreeComponent();
}

}  // namespace
