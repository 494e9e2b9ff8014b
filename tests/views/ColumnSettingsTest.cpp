// The grid's column settings as the user changes them (sizes, moves, hides, restores, chooses)
// compared as JSON text, and the tree of columns the column manager offers.

#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <functional>

#include "ViewsTestSupport.h"
#include "editing/Domains.h"
#include "filters/SystemFilter.h"
#include "foundation/JsonParser.h"
#include "ui/IconSet.h"
#include "views/ColumnSettings.h"

namespace {

// Gives the settings as JSON text, so a comparison covers the members' order as well as their
// values.
std::string Members(TJsonValue* settings) { return settings->GetJson().toStdString(); }
std::string Text(const QString& text) { return text.toStdString(); }

// Refills the same settings object instead of replacing it. Without the Clear, members of an
// earlier case could stay beside the new ones.
void SetSettings(TStandInManager& manager, const QString& json) {
  manager.Settings->Clear();
  TJsonParser::Parse(json, manager.Settings.get());
}

// A link whose reload of the columns gives new grid data, as a model's does.
class TReloadingLink : public TGridModelLink {
public:
  void ReloadColumns() override {
    // Calling an empty std::function throws, so a link without a reload set simply does nothing.
    if (Reload) Reload();
  }
  std::function<void()> Reload;
};

// Walks the whole tree depth first and collects the full names of the columns that can be chosen.
// A node with next_level is a group leading to another option, so its own name is left out while
// its children are still visited. A null node ends the walk, which also covers a missing tree.
void CollectFullNames(TJsonValue* node, QStringList& names) {
  if (!node) return;
  const QString name = node->GetChildString(QStringLiteral("column_full_name"));
  if (!name.isEmpty() && !node->FindChild(QStringLiteral("next_level"))) names << name;
  for (int i = 0; i < node->Count(); ++i) CollectFullNames(node->GetItem(i), names);
}

// The stand-in manager as its model's view filter asks it: the view filter builds the grid data
// the grid is given.
class TViewSource : public TPObject, public IViewColumnsSource {
public:
  explicit TViewSource(TStandInManager& manager) : FManager(manager) {}
  TJsonValue* GetViewColumnsJson() override { return nullptr; }
  // Asked of the manager on each call, like the relation list flag below, so a change a test makes
  // later is still seen.
  TJsonValue* GetViewGridSettings() override { return FManager.FindGridSettings(); }
  bool ShowsRelationList() override { return FManager.IsRelationList(); }

private:
  // A reference only; the manager must outlive this source.
  TStandInManager& FManager;
};

}  // namespace

using ColumnSettingsTest = ViewsTest;

TEST_F(ColumnSettingsTest, ResizingAndMovingRecordOneWidthPerColumnAndTheOrder) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2});
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  // Two widths for the same column must leave one entry with the last of them, 120. The entry is
  // kept under the column's name, kontrahent, and so it still fits after the move below changes
  // the positions.
  grid->ColumnResized(2, 90);
  grid->ColumnResized(2, 120);
  // A width the control did not apply is not recorded.
  grid->ColumnResized(3, 1);
  // Takes numer from position 1 to 3. The order numer, kontrahent, kwota becomes kontrahent,
  // kwota, numer, and the whole of it is recorded.
  grid->MoveColumnTo(1, 3);
  EXPECT_EQ(Members(manager.Settings.get()),
            Text(QStringLiteral(
                R"({"name":"grid","column_list_width":[{"column_name":"kontrahent",)"
                R"("column_width":120}],"column_list":["kontrahent","kwota","numer"]})")));
  EXPECT_EQ(grid->GetColumnAt(3), Column(*gridData, QStringLiteral("numer")));
}

// The settings keep only differences from the view. Hiding a view's column has to be remembered in
// column_list_to_remove, while a column the user added leaves its add entry and its width and
// needs no removal. Adding back a removed column just ends the removal; any other column gets an
// add entry with its caption.
TEST_F(ColumnSettingsTest, HidingAndAddingBackTouchOnlyWhatTheUserChanged) {
  struct TCase {
    const char* name;
    const char* before;
    bool hide;
    const char* column;
    const char* after;
  } cases[] = {
      {"a view's column is removed", R"({"column_list":["a","b"]})", true, "b",
       R"({"column_list":["a"],"column_list_to_remove":["b"]})"},
      {"an added column simply goes, with its width",
       R"({"column_list":["a","x.y"],"column_list_to_add":[{"column_name":"x.y",)"
       R"("column_caption":"X.y"}],"column_list_width":[{"column_name":"x.y","column_width":70},)"
       R"({"column_name":"a","column_width":50}]})",
       true, "x.y",
       R"({"column_list":["a"],"column_list_width":[{"column_name":"a","column_width":50}]})"},
      {"a removed column comes back", R"({"column_list_to_remove":["b","c"]})", false, "c",
       R"({"column_list_to_remove":["b"]})"},
      {"another column is added once", R"({"column_list_to_add":[]})", false, "x.y",
       R"({"column_list_to_add":[{"column_name":"x.y","column_caption":"X"}]})"},
  };
  for (const TCase& c : cases) {
    SetSettings(manager, QString::fromUtf8(c.before));
    if (c.hide) {
      HideColumnInSettings(manager.Settings.get(), QString::fromUtf8(c.column));
    } else {
      // Adding what is there already changes nothing more.
      const bool removed = QString::fromUtf8(c.before).contains(QLatin1String(c.column));
      // A removed column is added once, as that one call ends its removal. A column that `before`
      // does not mention is added twice and must still give a single entry. The search covers the
      // whole JSON text, member names included, so the column of a new case needs a name that
      // cannot turn up there by chance.
      for (int i = removed ? 1 : 2; i > 0; --i)
        AddColumnInSettings(manager.Settings.get(), QString::fromUtf8(c.column),
                            QStringLiteral("X"));
    }
    EXPECT_EQ(Members(manager.Settings.get()), c.after) << c.name;
  }
}

TEST_F(ColumnSettingsTest, RestoringDefaultsEmptiesTheListsAndRecordsTheViewsOrder) {
  // The model's reload makes the view's columns anew.
  std::unique_ptr<TGridData> reloaded;
  auto reloading = std::make_unique<TReloadingLink>();
  // The function goes through link and not through the local reloading, which is empty once it has
  // been moved into link. It also keeps references to locals of this test, so it may run only
  // while the test does.
  reloading->Reload = [&] {
    reloaded = MakeGridData({1});
    link->SetGridData(reloaded.get());
  };
  // Done before ShowPanel, so that the panel is built with the link that can reload.
  link = std::move(reloading);
  std::unique_ptr<TGridData> gridData = MakeGridData({1});
  SetSettings(manager, QStringLiteral(R"({"column_list":["kwota"],"column_list_to_remove":["a"],)"
                                      R"("column_list_to_add":[{"column_name":"b"}]})"));
  ShowPanel(gridData.get());
  // The saved order named only kwota. After the reload the order comes from the new grid data, and
  // the add and remove lists are emptied and therefore not written.
  panel->MainGrid()->RestoreDefaultColumns();
  EXPECT_EQ(Members(manager.Settings.get()),
            Text(QStringLiteral(R"({"column_list":["numer","kontrahent","kwota"]})")));
  // Without a settings entry nothing changes and no window opens.
  manager.HasSettings = false;
  panel->MainGrid()->RestoreDefaultColumns();
  panel->MainGrid()->ShowColumnManager();
  panel->MainGrid()->HideColumn(1);
}

TEST_F(ColumnSettingsTest, TheChooserAddsRemovesAndOnCancelPutsEveryListBack) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1});
  const QString before =
      QStringLiteral(R"({"column_list":["numer","kontrahent","kwota"],"column_list_to_add":[],)"
                     R"("column_list_to_remove":["doc_date"],"column_list_width":[{"column_name":)"
                     R"("numer","column_width":40}]})");
  SetSettings(manager, before);
  // Empty lists are not written.
  const std::string opening = Members(manager.Settings.get());
  ShowPanel(gridData.get());
  // The expectation is set before the window is opened, because ShowColumnManager runs the
  // function while its dialog is up. An ASSERT inside the function ends the function only, so the
  // checks after the call still run.
  dialogs.Expect(
      QStringLiteral("Faktury - ustawienia kolumn"), TModalResult::Cancel,
      [](const TModalRequest& request) {
        auto* chooser = dynamic_cast<TTreeViewToListManage*>(request.window);
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(chooser->ChosenNames().join(u','), QStringLiteral("numer,kontrahent,kwota"));
        // doc_date was removed by the user and can be chosen again; it goes to the end of the
        // list. The second try is refused because the column is already there.
        EXPECT_TRUE(chooser->AddColumn(QStringLiteral("doc_date")));
        EXPECT_FALSE(chooser->AddColumn(QStringLiteral("doc_date")));
        EXPECT_TRUE(chooser->RemoveChosen(0));
        // At this point the list is kontrahent, kwota, doc_date. A target beyond the end means the
        // last place, so moving the first entry to 5 gives kwota, doc_date, kontrahent.
        chooser->MoveChosen(0, 5);
        EXPECT_EQ(chooser->ChosenNames().join(u','), QStringLiteral("kwota,doc_date,kontrahent"));
        chooser->Cancel();
      });
  panel->MainGrid()->ShowColumnManager();
  EXPECT_TRUE(dialogs.AllAnswered());
  // The manager's settings are compared with their text from before the window opened and not with
  // `before`, which also spells out an empty add list.
  EXPECT_EQ(Members(manager.Settings.get()), opening);
  EXPECT_EQ(manager.Saves, 0);

  dialogs.Expect(QStringLiteral("ustawienia kolumn"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   auto* chooser = dynamic_cast<TTreeViewToListManage*>(request.window);
                   ASSERT_NE(chooser, nullptr);
                   chooser->AddColumn(QStringLiteral("doc_date"));
                   chooser->Confirm();
                 });
  panel->MainGrid()->ShowColumnManager();
  // doc_date belongs to the view, so choosing it ends its removal and puts it at the end of
  // column_list without an add entry. The remove list is empty then and is not written, the stored
  // width stays, and confirming saves once.
  EXPECT_EQ(
      Members(manager.Settings.get()),
      Text(QStringLiteral(R"({"column_list":["numer","kontrahent","kwota","doc_date"],)"
                          R"("column_list_width":[{"column_name":"numer","column_width":40}]})")));
  EXPECT_EQ(manager.Saves, 1);
}

// Escape and the window's close leave the chooser as its cancel picture does: every list back,
// nothing saved, so the next save of the settings does not carry the abandoned changes.
TEST_F(ColumnSettingsTest, EscapeAndClosingTheChooserCancelItsChanges) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1});
  SetSettings(manager,
              QStringLiteral(R"({"column_list":["numer","kontrahent","kwota"],)"
                             R"("column_list_to_remove":["doc_date"],"column_list_width":[{)"
                             R"("column_name":"numer","column_width":40}]})"));
  const std::string opening = Members(manager.Settings.get());
  ShowPanel(gridData.get());
  // The cases share one settings object and do not reset it. The second one starts from what the
  // first has put back, so a change left behind would show there too.
  const struct {
    const char* name;
    std::function<void(TTreeViewToListManage*)> leave;
  } cases[] = {
      {"Escape",
       [](TTreeViewToListManage* chooser) {
         // Sent straight to the chooser and handled before sendEvent returns, so its visibility
         // can be checked right after.
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(chooser, &escape);
       }},
      {"the window closed", [](TTreeViewToListManage* chooser) { chooser->close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.Expect(QStringLiteral("Faktury - ustawienia kolumn"), TModalResult::Cancel,
                   [&c](const TModalRequest& request) {
                     auto* chooser = dynamic_cast<TTreeViewToListManage*>(request.window);
                     ASSERT_NE(chooser, nullptr);
                     // One addition and one removal, so that leaving the window has changes in
                     // more than one list to undo.
                     EXPECT_TRUE(chooser->AddColumn(QStringLiteral("doc_date")));
                     EXPECT_TRUE(chooser->RemoveChosen(0));
                     // As the modal run shows it: a hidden dialog ignores its close.
                     chooser->show();
                     c.leave(chooser);
                     EXPECT_FALSE(chooser->isVisible());
                   });
    panel->MainGrid()->ShowColumnManager();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_EQ(Members(manager.Settings.get()), opening);
    EXPECT_EQ(manager.Saves, 0);
  }
}

TEST_F(ColumnSettingsTest, TheChoosersBottomPanelHoldsTheCancelAndTheConfirmPictures) {
  TTreeViewToListManage chooser(nullptr, QStringLiteral("Wybrane"), QStringLiteral("Dostępne"),
                                QStringLiteral("Faktury"), QStringLiteral("faktury"));
  // The window is never shown, so the layouts are run by hand: the outer one first to give the
  // bottom panel its size, then the panel's own to place the buttons in it.
  chooser.layout()->activate();
  auto* panel = chooser.findChild<QWidget*>(QStringLiteral("BottomPanel"));
  ASSERT_NE(panel, nullptr);
  panel->layout()->activate();
  EXPECT_EQ(panel->height(), 30);
  QList<QPushButton*> buttons = panel->findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 2);
  // findChildren does not promise the order on the screen, so the buttons are sorted from left to
  // right to match the expected list.
  std::sort(buttons.begin(), buttons.end(),
            [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
  const struct {
    const char* picture;
    // The panel's height of 30 is a button of 22 with 4 above and 4 below. The right button starts
    // at the width less 26, which is its 22 and a margin of 4.
    QRect geometry;
  } expected[] = {{"ESC_Img_Button", QRect(4, 4, 22, 22)},
                  {"OK_Img_Button", QRect(panel->width() - 26, 4, 22, 22)}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(expected[i].picture);
    QPushButton* button = buttons.at(i);
    EXPECT_TRUE(button->text().isEmpty()) << "a picture, not a text button";
    EXPECT_EQ(button->geometry(), expected[i].geometry);
    const QImage* picture = IconPicture(QString::fromLatin1(expected[i].picture));
    ASSERT_NE(picture, nullptr);
    // The icon is asked for at the picture's own size to avoid scaling, and both images are
    // brought to one format because images of different formats do not compare as equal.
    EXPECT_EQ(
        button->icon().pixmap(picture->size()).toImage().convertToFormat(QImage::Format_ARGB32),
        picture->convertToFormat(QImage::Format_ARGB32));
  }
}

TEST_F(ColumnSettingsTest, TheColumnTreeOffersRelatedOptionsThreeLevelsDeepEachOnce) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1});
  ShowPanel(gridData.get());
  // The option from which the tree starts to follow relations; it must be set before
  // BuildColumnTree.
  manager.OptionId = 5000;
  std::unique_ptr<TJsonValue> tree = BuildColumnTree(panel->MainGrid());
  QStringList names;
  CollectFullNames(tree.get(), names);
  EXPECT_TRUE(names.contains(QStringLiteral("numer")));
  EXPECT_TRUE(names.contains(QStringLiteral("id_b.nazwa_b")));
  EXPECT_TRUE(names.contains(QStringLiteral("id_b.id_c.nazwa_c")));
  EXPECT_TRUE(names.contains(QStringLiteral("id_b.id_c.id_d.nazwa_d")));
  // Each step through a relation adds a part to the name, so nazwa_d sits three relations deep.
  // nazwa_e is searched for as a part of any name, which rules it out on whatever path it might be
  // reached.
  EXPECT_TRUE(names.filter(QStringLiteral("nazwa_e")).isEmpty()) << names.join(u' ').toStdString();
  EXPECT_FALSE(names.contains(QStringLiteral("id_b._sys_row_status")));
  // numer is offered at the top already, so the path that leads round to it through id_a must not
  // appear. The line above keeps a built-in field out of a related option.
  EXPECT_FALSE(names.contains(QStringLiteral("id_b.id_c.id_a.numer")));
}

TEST_F(ColumnSettingsTest, AGridNeverSavedBeforeGetsItsEntryForTheColumnManagerAndItsWidths) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2});
  manager.HasSettings = false;
  // With this set, a grid without an entry gets one as the column manager opens. The test of the
  // defaults does not set it, and there the same call opens no window.
  manager.KeepsSettings = true;
  ShowPanel(gridData.get());
  dialogs.Expect(QStringLiteral("Faktury - ustawienia kolumn"), TModalResult::Ok,
                 [](const TModalRequest& request) {
                   auto* chooser = dynamic_cast<TTreeViewToListManage*>(request.window);
                   ASSERT_NE(chooser, nullptr);
                   // Nothing has been saved yet, so the chosen names come from the columns the
                   // grid shows.
                   EXPECT_EQ(chooser->ChosenNames().join(u','),
                             QStringLiteral("numer,kontrahent,kwota"));
                   chooser->Confirm();
                 });
  panel->MainGrid()->ShowColumnManager();
  EXPECT_TRUE(dialogs.AllAnswered()) << "the column manager opened";
  // The width lands in the entry that the column manager has just made, beside the order confirmed
  // there.
  panel->MainGrid()->ColumnResized(2, 95);
  EXPECT_EQ(Members(manager.Settings.get()),
            Text(QStringLiteral(R"({"name":"grid","column_list":["numer","kontrahent","kwota"],)"
                                R"("column_list_width":[{"column_name":"kontrahent",)"
                                R"("column_width":95}]})")));
}

TEST_F(ColumnSettingsTest, NewGridDataShowsTheSavedOrderWidthsAndSortWithoutTheRemovedColumns) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 4});
  SetSettings(manager, QStringLiteral(
                           R"({"name":"grid","column_to_sort":"kwota","sort_direction_grow":false,)"
                           R"("column_list":["kwota","numer"],"column_list_to_remove":)"
                           R"(["kontrahent"],"column_list_width":[{"column_name":"numer",)"
                           R"("column_width":133}]})"));
  // The view filter applies the settings to the grid data it makes, the model sorts it, and the
  // grid shows it as it came.
  TViewSource source(manager);
  // The settings come before the sort, because they also name the sort column and its direction.
  TSystemFilter(&source).ApplyViewColumnSettings(*gridData);
  gridData->SortAndNotify();
  ShowPanel(gridData.get());
  TGridMain* grid = panel->MainGrid();
  QStringList shown;
  // The leading selection columns hold no data, so reading starts behind them. The same offset
  // plus one below is the second data column, numer.
  for (int col = grid->SelectColumnCount(); col < grid->ColCount(); ++col)
    shown << grid->GetColumnAt(col)->Name;
  EXPECT_EQ(shown.join(u','), QStringLiteral("kwota,numer"));
  EXPECT_EQ(grid->GetColWidths(grid->SelectColumnCount() + 1), 133);
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("kwota")));
  EXPECT_FALSE(gridData->IsAscending());
  QList<qint64> ids;
  for (int i = 0; i < gridData->GetRowCount(); ++i) ids << gridData->GetRow(i)->GetRowId();
  // Sorted by falling kwota, which puts row 2 first and row 4 last.
  EXPECT_EQ(ids, (QList<qint64>{2, 1, 4}));
}

// A stored width is taken as the user set it, within what a screen can show; beyond that the
// column keeps the view's width, also for a number that would wrap around as a 32-bit one.
TEST_F(ColumnSettingsTest, AStoredWidthBeyondAnyScreenIsRefused) {
  const struct {
    const char* stored;
    int width;
  } cases[] = {
      {"133", 133}, {"10000", 10000}, {"10001", 80}, {"4294967376", 80}, {"1", 80}, {"-5", 80},
  };
  // New grid data for each case, so that a width accepted earlier cannot pass for the view's own,
  // which is 80 for numer. The limits are tested on both sides: 10000 is taken and 10001 refused,
  // and 1 and -5 are refused as too small.
  for (const auto& c : cases) {
    std::unique_ptr<TGridData> gridData = MakeGridData({1});
    std::unique_ptr<TJsonValue> settings = PMake<TJsonValue>();
    TJsonParser::Parse(QStringLiteral(R"({"column_list_width":[{"column_name":"numer",)"
                                      R"("column_width":%1}]})")
                           .arg(QLatin1String(c.stored)),
                       settings.get());
    ApplyColumnWidthSettings(gridData.get(), settings.get());
    auto* column = dynamic_cast<TGridColumnAbs*>(Column(*gridData, QStringLiteral("numer")));
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetWidth(), c.width) << c.stored;
  }
}

TEST_F(ColumnSettingsTest, HiddenAndBuiltInFieldsAreNoColumnsAndAChoiceListShowsItsDescribingOne) {
  // As the real id domain: its field is no column of a list.
  Domain(QStringLiteral("2"))->VisibleByDefault = false;
  // Declared outside the loop because the identifying field points to it while a case runs.
  TStringDomain texts;
  struct TCase {
    const char* name;
    bool admin;
    bool relationList;
    const char* ident;
    const char* shown;
  } cases[] = {
      {"a browse shows the fields the user may see", false, false, "", "numer,kontrahent,kwota"},
      {"an administrator sees the id too", true, false, "", "id,numer,kontrahent,kwota"},
      {"a drop-down shows the identifying field", false, true, "kontrahent", "kontrahent"},
  };
  for (const TCase& c : cases) {
    SetAdmin(c.admin);
    // An empty name means the case has no identifying field; the test looks at the first character
    // before the table is asked.
    TDataDefinition* ident =
        *c.ident ? table->FindField(QString::fromUtf8(c.ident))->GetFieldDefinition() : nullptr;
    if (ident) ident->Ident = true;
    // The identifying field's own domain makes its column, as a text domain does.
    TDomainDstAbs* ownDomain = ident ? ident->Domain : nullptr;
    if (ident) ident->Domain = &texts;
    manager.RelationList = c.relationList;
    // A choice list's columns are those its view filter makes.
    TViewSource source(manager);
    TSystemFilter filter(&source);
    // A drop-down gets its grid data from the view filter. The other cases pass five names, among
    // them id and _sys_row_status, so that the grid has something to leave out: the status field
    // is missing for both users, and id appears for the administrator.
    std::unique_ptr<TGridData> gridData =
        c.relationList
            ? filter.MakeGridDataFromTable(table, false, true)
            : MakeGridData({1, 2}, {QStringLiteral("id"), QStringLiteral("numer"),
                                    QStringLiteral("_sys_row_status"), QStringLiteral("kontrahent"),
                                    QStringLiteral("kwota")});
    ShowPanel(gridData.get());
    TGridMain* grid = panel->MainGrid();
    QStringList shown;
    for (int col = grid->SelectColumnCount(); col < grid->ColCount(); ++col)
      shown << grid->GetColumnAt(col)->Name;
    EXPECT_EQ(shown.join(u','), QString::fromUtf8(c.shown)) << c.name;
    // The window goes while this case's grid data, filter and source still exist, as they are
    // local to the loop and end with it.
    window.reset();
    if (ident) {
      // The field definition belongs to the shared table, so its flag and its own domain are put
      // back before anything else uses it.
      ident->Ident = false;
      ident->Domain = ownDomain;
    }
  }
}
