// The group browse: the grouping levels of the column under the cursor and what its manager
// may do.

#include <gtest/gtest.h>

#include <QtCore/QMap>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "options/Browse.h"
#include "options/GroupBrowse.h"
#include "options/GroupRowsFixture.h"
#include "options/OptionManagerList.h"
#include "options/PredefinedContracts.h"
#include "platformwidgets/PKeys.h"
#include "support/ScriptedDialogs.h"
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
    // The key as the user presses it, not the grid's handler called directly.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier, QStringLiteral("\x07"));
    QApplication::sendEvent(manager->GetGrid()->MainGrid(), &press);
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
  for (const auto& [name, caption] :
       {std::pair{"miasto", "Miasto dostawy"}, std::pair{"netto", "Wartość netto"}})
    grid->GetAllColumns()->FindByName(QLatin1String(name))->Caption = QString::fromUtf8(caption);
  TOptionManager source;
  QWidget window;
  window.resize(900, 400);
  source.CreateComponent(&window, 0, nullptr);
  source.GetGrid()->resize(900, 300);
  TExternalGroupOptionManager manager;
  manager.SetGrouping(QStringLiteral("miasto"), QString());
  manager.SetDataModel(&source);
  QWidget tab;
  tab.resize(500, 400);
  manager.CreateComponent(&tab, 0, nullptr);
  manager.GetGrid()->resize(500, 300);
  source.GetGridLink()->SetGridData(grid.get());
  // Each column as "caption width" the way its grid shows it.
  const auto shown = [](TOptionManager& owner) {
    TGridMain* main = owner.GetGrid()->MainGrid();
    TGridColumnList* columns = owner.GetGridLink()->GetGridData()->GetColumnList();
    QMap<QString, QString> texts;
    for (int i = 0; i < columns->GetCount(); ++i)
      texts.insert(columns->GetColumn(i)->Name,
                   QStringLiteral("%1 %2")
                       .arg(columns->GetColumn(i)->GetCaption())
                       .arg(main->GetColWidths(main->SelectColumnCount() + i)));
    return texts;
  };
  const QMap<QString, QString> inWindow = shown(source), grouped = shown(manager);
  ASSERT_EQ(grouped.keys(), QStringList({"_counter", "miasto", "netto"}));
  EXPECT_TRUE(inWindow.value("miasto").startsWith("Miasto dostawy "));
  EXPECT_EQ(grouped.value("miasto"), inWindow.value("miasto"));
  EXPECT_EQ(grouped.value("netto"), inWindow.value("netto"));
  // Regrouped, and the grouped grid fitted to its width again, the widths stay the window's.
  source.GetGridLink()->SetGridData(nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  manager.GetGrid()->FitColumnsToWidth(true);
  EXPECT_EQ(shown(manager).value("netto"), inWindow.value("netto"));
  manager.FreeComponent();
  source.FreeComponent();
}

TEST_F(GroupBrowseRowsTest, TheGroupViewOutlivesTheWindowItGroups) {
  QWidget window, tab;
  auto source = std::make_unique<TOptionManager>();
  source->CreateComponent(&window, 0, nullptr);
  auto manager = std::make_unique<TExternalGroupOptionManager>();
  manager->SetGrouping(QStringLiteral("miasto"), QString());
  manager->SetDataModel(source.get());
  manager->CreateComponent(&tab, 0, nullptr);
  source->GetGridLink()->SetGridData(grid.get());
  EXPECT_EQ(Lines(*manager, {"miasto", "_counter"}), QStringList({"Łódź|2", "Kraków|1"}));
  // The window's tab closed first (the program's end closes the tabs in their order).
  source.reset();
  manager.reset();
}

// Records the browse settings written.
class TRecordingSettings : public IBrowseSettingsStore {
public:
  void SetSettings(const QString& membersText, qint64, qint64) override {
    Written.append(membersText);
  }
  QStringList Written;
};

// Puts the window's grid cursor on the first line's cell of the column.
void PutCursorOn(TOptionManager& window, const QString& name) {
  TGridMain* main = window.GetGrid()->MainGrid();
  for (int col = 0; col < main->ColCount(); ++col) {
    IGridColumn* column = main->GetColumnAt(col);
    if (!column || column->Name != name) continue;
    for (int row = 0; row < main->RowCount(); ++row)
      if (main->GetCellValue(col, row)) {
        main->SetCurrentCell(col, row, true, false);
        return;
      }
  }
  ADD_FAILURE() << "no cell of " << name.toStdString();
}

TEST_F(GroupBrowseRowsTest, TheTabIsTheOptionsBrowseWithTheGroupGridAsItsOnlyManager) {
  TOptionLayoutComponents layoutComponents;
  standIns.Install<ILayoutComponents>(&layoutComponents);
  TRecordingSettings settings;
  standIns.Install<IBrowseSettingsStore>(&settings);
  // A filter form or any other window would fail the test.
  ScriptedDialogs dialogs;
  grid->GetAllColumns()->FindByName(QStringLiteral("miasto"))->Caption = QStringLiteral("Miasto");
  TOptionManager source;
  source.SetOption(5000);
  source.SetCaption(QStringLiteral("Faktury sprzedaży"));
  QWidget window;
  window.resize(900, 400);
  source.CreateComponent(&window, 0, nullptr);
  source.GetGrid()->resize(900, 300);
  source.GetGridLink()->SetGridData(grid.get());
  PutCursorOn(source, QStringLiteral("miasto"));

  TGroupBrowseView view = TPGroupBrowse::Show(&source);
  ASSERT_NE(view.Panel, nullptr);
  ASSERT_NE(view.Manager, nullptr);
  // The option's panel, opened by an action row of its own that no table holds.
  TSysActionDst* action = view.Panel->Action;
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->GetActionTypeKey(), QStringLiteral("22"));
  EXPECT_EQ(action->GetName(), QStringLiteral("Faktury sprzedaży"));
  EXPECT_EQ(action->GetOptionId(), 5000);
  EXPECT_EQ(view.Panel->GetTitle(), QStringLiteral("Faktury sprzedaży"));
  EXPECT_EQ(view.Panel->GetDescription(), QStringLiteral("Miasto"));
  // Its layout's first (and only) manager is the grouping one, its grid on the panel.
  ASSERT_NE(view.Panel->Layout(), nullptr);
  EXPECT_EQ(view.Panel->Layout()->Managers(),
            QList<TOptionManagerAbs*>({static_cast<TOptionManagerAbs*>(view.Manager)}));
  EXPECT_EQ(view.Panel->Layout()->GetMainManager(), view.Manager);
  ASSERT_NE(view.Manager->GetComponent(), nullptr);
  EXPECT_TRUE(view.Panel->isAncestorOf(view.Manager->GetComponent()));
  // Sized by its tab, the panel's grid takes all of it under the title bar.
  view.Panel->resize(1000, 600);
  view.Panel->show();
  QWidget* component = view.Manager->GetComponent();
  const int top = view.Panel->TitleBar()->height();
  EXPECT_EQ(QRect(component->mapTo(view.Panel.get(), QPoint(0, 0)), component->size()),
            QRect(0, top, 1000, 600 - top));
  EXPECT_TRUE(view.Manager->IsReadOnly());
  EXPECT_EQ(view.Manager->GetSourceManager(), &source);
  EXPECT_EQ(Lines(*view.Manager, {"miasto", "_counter"}), QStringList({"Kraków|1", "Łódź|2"}));
  // Nothing was read for the tab.
  EXPECT_EQ(MakeDataBase()->Selects, QStringList());
  // Sorted the other way by the user, the group tab still writes no settings when it goes.
  TGridData* grouped = view.Manager->GetGridLink()->GetGridData();
  grouped->ToggleSort(grouped->GetAllColumns()->FindByFieldName(QStringLiteral("miasto")));
  EXPECT_EQ(Lines(*view.Manager, {"miasto", "_counter"}), QStringList({"Łódź|2", "Kraków|1"}));
  view.Panel.reset();
  EXPECT_EQ(settings.Written, QStringList());
}

// Only the window's grid closed, its manager living on: the group view that goes is no longer
// told of the rows that manager gets next.
TEST_F(GroupBrowseRowsTest, TheGroupViewLeavesAWindowWhoseGridClosedButWhoseManagerLives) {
  QWidget window, tab;
  TOptionManager source;
  source.CreateComponent(&window, 0, nullptr);
  auto manager = std::make_unique<TExternalGroupOptionManager>();
  manager->SetGrouping(QStringLiteral("miasto"), QString());
  manager->SetDataModel(&source);
  manager->CreateComponent(&tab, 0, nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  EXPECT_EQ(Lines(*manager, {"miasto", "_counter"}), QStringList({"Łódź|2", "Kraków|1"}));
  source.FreeComponent();
  manager.reset();
  source.GetGridLink()->SetGridData(nullptr);
  source.GetGridLink()->SetGridData(grid.get());
  EXPECT_EQ(source.GetGridLink()->GetGridData(), grid.get());
}

}  // namespace
