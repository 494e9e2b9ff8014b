// The action panels and option panels: the category buttons per kind with their sizes, sections
// and separators, folding into the overflow menu by width, the category menu of the buttons a
// kind does not build, and the option panel's stack of title, action panel, grid and choice bar.

#include <gtest/gtest.h>

#include <QtGui/QResizeEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <memory>

#include "datamodel/SysTables.h"
#include "forms/FormDst.h"
#include "forms/TitlePanels.h"
#include "foundation/JsonParser.h"
#include "foundation/libGlobalType.h"
#include "options/ActionMap.h"
#include "options/ActionPanels.h"
#include "options/OptionManager.h"
#include "options/OptionPanels.h"
#include "support/StandIns.h"

namespace {

// Takes the place of the real action runner. It runs nothing and appends the action's row id, so a
// test can check which actions reached the runner and in what order. Returning true reports the
// run as successful.
class TRecordedRuns : public ISystemActionRunner {
public:
  bool RunAction(TSysActionDst* action, TPObject*, int) override {
    runs.append(action->GetRowId());
    return true;
  }
  QList<qint64> runs;
};

// A fixed width, so that the arrangement does not depend on the font's measures.
class TFixedWidthAction : public TPanelActionAbs {
public:
  explicit TFixedWidthAction(int width) : FWidth(width) {}
  QString GetCaption() override { return QStringLiteral("Szukaj"); }
  int GetWidth() override { return FWidth; }
  int GetHeight() override { return 20; }
  // The panel reports the position it chose through this call. The value is kept so that a test
  // can compare it; -1 remains as long as the panel has not placed the action.
  void SetLeft(int left) override { Left = left; }
  int Left = -1;

private:
  int FWidth;
};

const QString Add = TActionCategory::CATEGORY_ADD();
const QString Edit = TActionCategory::CATEGORY_EDIT();
const QString Remove = TActionCategory::CATEGORY_REMOVE();
const QString Show = TActionCategory::CATEGORY_SHOW();
const QString Print = TActionCategory::CATEGORY_PRINT();
const QString Execute = TActionCategory::CATEGORY_EXECUTE();
const QString Data = TActionCategory::CATEGORY_DATA();
const QString Service = TActionCategory::CATEGORY_SERVICE();

class ActionPanels : public ::testing::Test {
protected:
  // The rows are keyed by id, and their names become the texts of the drop-down items. Button
  // captions come from the category instead: action 33 is named "Menedżer wydruków", but its
  // button reads "Drukuj". The runner is installed here, before a test body can trigger an action.
  ActionPanels() {
    rows.reset(PNew<TSysActionDstTable>());
    TJsonParser::Parse(R"({"29":{"id":29,"name":"Dodaj"},"30":{"id":30,"name":"Popraw"},)"
                       R"("32":{"id":32,"name":"Usuń"},"31":{"id":31,"name":"Pokaż"},)"
                       R"("33":{"id":33,"name":"Menedżer wydruków"},)"
                       R"("1010":{"id":1010,"name":"Oznacz jako zapłacone"},)"
                       R"("58":{"id":58,"name":"Kopiuj wiersze"},)"
                       R"("85":{"id":85,"name":"Historia opcji"}})",
                       rows.get());
    standIns.Install<ISystemActionRunner>(&runs);
  }
  // The panel receives a raw pointer while the fixture keeps the ownership. Because the vector
  // holds unique pointers, an entry stays at its address when later calls make the vector grow.
  TOptionAction* Entry(qint64 id) {
    entries.push_back(std::make_unique<TOptionAction>(rows->FindActionById(id), 0, nullptr));
    return entries.back().get();
  }
  // A panel of the kind, filled with one action per named category and arranged.
  std::unique_ptr<TActionPanel> Panel(quint8 kind, bool readOnly,
                                      const QList<std::pair<QString, qint64>>& actions) {
    std::unique_ptr<TActionPanel> panel(TActionPanel::CreateForManager(nullptr, kind, readOnly));
    // The tests count on 1200 pixels being enough to show every section a kind builds, so nothing
    // folds unless a test narrows the panel. Arrange comes after the last action, because which
    // buttons and separators show depends on the categories that were filled.
    panel->resize(1200, panel->height());
    for (const auto& [category, id] : actions) panel->AddAction(category, Entry(id), 1);
    panel->Arrange();
    return panel;
  }
  // Qt holds back the resize event of a widget that is not shown, and these panels are not shown.
  // The event is therefore sent by hand; without it the layout would keep the positions of the
  // earlier width.
  static void ResizeTo(QWidget* panel, int width) {
    panel->resize(width, panel->height());
    QResizeEvent event(panel->size(), panel->size());
    QCoreApplication::sendEvent(panel, &event);
  }
  static QStringList ShownButtons(TActionPanel* panel) {
    QStringList shown;
    // Walks the sections in their order on screen, so the captions can be compared as one ordered
    // list. It asks isHidden and not isVisible, because isVisible is false for every child of a
    // panel that is itself not shown. A button whose widget has another parent is left out.
    for (TButtonSection section :
         {TButtonSection::bsModify, TButtonSection::bsPresentation, TButtonSection::bsAdvanced})
      for (TButtonComponentDst* button : panel->Section(section))
        if (button->GetButton()->parentWidget() == panel && !button->GetButton()->isHidden()) {
          QString caption;
          button->GetCaption(caption);
          shown << caption;
        }
    return shown;
  }
  // Folding is visible in the items' visible flag, so hidden items are skipped. A null menu gives
  // an empty list, which compares equal to a menu with nothing to show.
  static QStringList VisibleItems(QMenu* menu) {
    QStringList items;
    if (menu)
      for (QAction* item : menu->actions())
        if (item->isVisible()) items << item->text();
    return items;
  }

  StandIns standIns;
  TRecordedRuns runs;
  // The entries point into the rows. Members are destroyed in reverse order of declaration, so the
  // rows must stay declared before the entries to outlive them.
  std::unique_ptr<TSysActionDstTable> rows;
  std::vector<std::unique_ptr<TOptionAction>> entries;
};

// One action for each of the eight categories, so that every button a kind can build has something
// to show. The tests rely on this order and on the single action per category.
const QList<std::pair<QString, qint64>> InvoiceActions = {{Add, 29},  {Edit, 30},   {Remove, 32},
                                                          {Show, 31}, {Print, 33},  {Execute, 1010},
                                                          {Data, 58}, {Service, 85}};

TEST_F(ActionPanels, KindsGiveTheirHeightsButtonSizesAndSections) {
  const struct {
    const char* name;
    quint8 kind;
    bool readOnly;
    // A button sits 2 pixels from the top and the panel is 4 pixels taller than it: 40 gives 44,
    // 28 gives 32. The separator is 14 pixels shorter than the button, so 40 gives 26 and 28 gives
    // 14. A separator height of 0 skips the separator checks.
    int height, buttonHeight, separatorHeight;
    const char* buttons;       // shown, in order
    const char* categoryMenu;  // categories that went to the category menu
    bool overflowShown;
  } cases[] = {
      {"kind 1: large buttons, every section", 1, false, 44, 40, 26,
       "Dodaj,Popraw,Usuń,Pokaż,Drukuj,Wykonaj,Dane,Serwis", "", false},
      {"kind 6: as kind 1", 6, false, 44, 40, 26,
       "Dodaj,Popraw,Usuń,Pokaż,Drukuj,Wykonaj,Dane,Serwis", "", false},
      {"kind 2: small buttons, every section", 2, false, 32, 28, 14,
       "Dodaj,Popraw,Usuń,Pokaż,Drukuj,Wykonaj,Dane,Serwis", "", false},
      {"kind 3: the modify section, the overflow button opens the category menu", 3, false, 32, 28,
       14, "Dodaj,Popraw,Usuń", "Pokaż,Drukuj,Wykonaj", true},
      {"kind 4: the modify section only", 4, false, 32, 28, 14, "Dodaj,Popraw,Usuń",
       "Pokaż,Drukuj,Wykonaj", false},
      {"kind 5: the modify section only", 5, false, 32, 28, 14, "Dodaj,Popraw,Usuń",
       "Pokaż,Drukuj,Wykonaj", false},
      {"a read-only kind 6 has no buttons at all", 6, true, 44, 40, 0, "", "Pokaż,Drukuj,Wykonaj",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TActionPanel> panel = Panel(c.kind, c.readOnly, InvoiceActions);
    EXPECT_EQ(panel->height(), c.height);
    EXPECT_EQ(ShownButtons(panel.get()).join(u','), QString::fromUtf8(c.buttons));
    for (TButtonSection section :
         {TButtonSection::bsModify, TButtonSection::bsPresentation, TButtonSection::bsAdvanced})
      for (TButtonComponentDst* button : panel->Section(section)) {
        EXPECT_EQ(button->GetButton()->height(), c.buttonHeight);
        // Only an enabled button has its vertical position checked, while the height must hold for
        // every button the kind builds.
        if (button->GetEnabled()) {
          EXPECT_EQ(button->GetButton()->y(), 2);
        }
      }
    if (c.separatorHeight > 0) {
      ASSERT_NE(panel->ModifySeparator(), nullptr);
      EXPECT_EQ(panel->ModifySeparator()->height(), c.separatorHeight);
      EXPECT_EQ(panel->ModifySeparator()->width(), 2);
      EXPECT_EQ(panel->ModifySeparator()->y(), 7);
    }
    QStringList inMenu;
    // A category went to the menu when it has no button but its action is still counted, so a lost
    // action would fail here as well. Only these three categories are examined; Data and Service
    // are not part of the expectation.
    for (const QString& category : {Show, Print, Execute})
      if (!panel->FindButton(category) && panel->GetItemCount(category) == 1) inMenu << category;
    EXPECT_EQ(inMenu.join(u','), QString::fromUtf8(c.categoryMenu));
    EXPECT_EQ(!panel->OverflowButton()->isHidden(), c.overflowShown);
    if (c.overflowShown) {
      // With no presentation section built, the overflow button stands directly at the end of the
      // modify section, and it opens the category menu instead of the overflow menu.
      EXPECT_EQ(panel->OverflowButton()->x(), panel->ModifyEnd());
      EXPECT_EQ(panel->OverflowTarget(), panel->CategoryMenu());
    }
  }
}

TEST_F(ActionPanels, SectionsAreSeparatedFourPixelsEitherSide) {
  std::unique_ptr<TActionPanel> panel = Panel(1, false, InvoiceActions);
  QWidget* remove = panel->FindButton(Remove)->GetButton();
  QWidget* show = panel->FindButton(Show)->GetButton();
  QWidget* print = panel->FindButton(Print)->GetButton();
  QWidget* execute = panel->FindButton(Execute)->GetButton();
  EXPECT_EQ(panel->FindButton(Add)->GetButton()->x(), 0);
  // The gap between two sections is 10 pixels: 4 after the last button, 2 for the separator and 4
  // before the next button. With the remove button ending at 300, the separator would be at 304,
  // the modify end at 306 and the show button at 310.
  EXPECT_EQ(panel->ModifySeparator()->x(), remove->x() + remove->width() + 4);
  EXPECT_EQ(panel->ModifyEnd(), panel->ModifySeparator()->x() + 2);
  EXPECT_EQ(show->x(), panel->ModifyEnd() + 4);
  EXPECT_EQ(panel->PresentationSeparator()->x(), print->x() + print->width() + 4);
  EXPECT_EQ(panel->PresentationEnd(), panel->PresentationSeparator()->x() + 2);
  EXPECT_EQ(execute->x(), panel->PresentationEnd() + 4);
  QWidget* service = panel->FindButton(Service)->GetButton();
  // The full width ends at the right edge of the last button, with no separator or margin after
  // it. The folding thresholds are measured against this value.
  EXPECT_EQ(panel->FullWidth(), service->x() + service->width());
}

TEST_F(ActionPanels, OnlyCategoriesWithActionsShowAndTheirSeparators) {
  // Add and print: the add button, a separator, the print button and nothing else.
  std::unique_ptr<TActionPanel> panel = Panel(1, false, {{Add, 29}, {Print, 33}});
  EXPECT_EQ(ShownButtons(panel.get()).join(u','), QStringLiteral("Dodaj,Drukuj"));
  EXPECT_FALSE(panel->ModifySeparator()->isHidden());
  // No advanced button: the presentation separator does not show.
  EXPECT_TRUE(panel->PresentationSeparator()->isHidden());
  // State 1 means unfolded. A section without actions is merely empty and does not count as
  // folded.
  EXPECT_EQ(panel->CollapseState(), 1);
}

TEST_F(ActionPanels, NarrowingFoldsTheSectionsIntoTheOverflowMenu) {
  std::unique_ptr<TActionPanel> panel(TActionPanel::CreateForManager(nullptr, 1, false));
  panel->resize(1200, panel->height());
  auto search = std::make_unique<TFixedWidthAction>(100);
  // The panel takes over the ownership of the search action, so a plain pointer is kept to read
  // back the position it was given.
  TFixedWidthAction* searchAction = search.get();
  panel->AddPanelAction(std::move(search));
  for (const auto& [category, id] : InvoiceActions) panel->AddAction(category, Entry(id), 1);
  panel->Arrange();
  // These ends are read while everything is shown at 1200 pixels. The expected values are built
  // from them, which keeps the cases independent of the font's button widths.
  const int full = panel->FullWidth();
  const int presentationEnd = panel->PresentationEnd();
  const int modifyEnd = panel->ModifyEnd();
  const int overflow = panel->OverflowButton()->width();
  EXPECT_EQ(overflow, 40);
  const struct {
    const char* name;
    // The 100 pixel search field is taken off the width first. If full is 700, a width of 800
    // leaves 700 and all fits, while 799 leaves 699 and the advanced section folds. The field is
    // put at width minus 100, but not before the end of the overflow button: at width 50 that
    // would be -50, so it goes to the modify end plus 40.
    int width;
    int state;
    const char* buttons;
    const char* overflowItems;
    int overflowLeft;  // -1 hidden
    int searchLeft;
  } cases[] = {
      {"everything fits beside the search field", full + 100, 1,
       "Dodaj,Popraw,Usuń,Pokaż,Drukuj,Wykonaj,Dane,Serwis", "", -1, full},
      {"one pixel less folds the advanced section", full + 99, 2, "Dodaj,Popraw,Usuń,Pokaż,Drukuj",
       "Wykonaj,Dane,Serwis", presentationEnd, full - 1},
      {"below the presentation end the presentation folds too", presentationEnd + 99, 3,
       "Dodaj,Popraw,Usuń", "Pokaż,Drukuj,Wykonaj,Dane,Serwis", modifyEnd, presentationEnd - 1},
      {"very narrow: the search field keeps its place after the overflow button", 50, 3,
       "Dodaj,Popraw,Usuń", "Pokaż,Drukuj,Wykonaj,Dane,Serwis", modifyEnd, overflow + modifyEnd},
      {"wide again shows everything", 1200, 1, "Dodaj,Popraw,Usuń,Pokaż,Drukuj,Wykonaj,Dane,Serwis",
       "", -1, 1100},
  };
  // All cases resize the same panel, so their order matters: it narrows step by step, and the last
  // case proves that folded sections come back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResizeTo(panel.get(), c.width);
    EXPECT_EQ(panel->CollapseState(), c.state);
    EXPECT_EQ(ShownButtons(panel.get()).join(u','), QString::fromUtf8(c.buttons));
    EXPECT_EQ(VisibleItems(panel->OverflowMenu()).join(u','), QString::fromUtf8(c.overflowItems));
    EXPECT_EQ(panel->OverflowButton()->isHidden() ? -1 : panel->OverflowButton()->x(),
              c.overflowLeft);
    EXPECT_EQ(searchAction->Left, c.searchLeft);
  }
  EXPECT_EQ(panel->OverflowButton()->toolTip(), QStringLiteral("Pozostałe opcje"));
  EXPECT_EQ(panel->OverflowTarget(), panel->OverflowMenu());
  // The overflow items repeat the buttons' drop-down menus.
  QAction* data = panel->OverflowMenu()->actions().at(3);
  // Index 3 is the Data item, after Show, Print and Execute. The last case left the panel wide, so
  // the items are hidden now, but they remain in the menu's action list and can still be
  // triggered.
  ASSERT_NE(data->menu(), nullptr);
  ASSERT_EQ(data->menu()->actions().size(), 1);
  EXPECT_EQ(data->menu()->actions().first()->text(), QStringLiteral("Kopiuj wiersze"));
  data->menu()->actions().first()->trigger();
  EXPECT_EQ(runs.runs, QList<qint64>{58});
}

TEST_F(ActionPanels, CategoryOperationsReachTheButtons) {
  std::unique_ptr<TActionPanel> panel(TActionPanel::CreateForManager(nullptr, 1, false));
  panel->AddAction(Edit, Entry(30), 1);
  // The second flag marks the entry as disabled. It is still counted and keeps its place in the
  // menu.
  panel->AddAction(Edit, Entry(85), 1 | 2);
  panel->AddSeparator(Edit);
  bool called = false;
  panel->AddCallback(Edit, QStringLiteral("Własna"), true, [&](TPObject*) { called = true; });
  // A null action is ignored: the category stays at count 0 and its button is disabled. The Edit
  // count of 4 takes in both actions, the separator and the callback.
  panel->AddAction(Add, nullptr, 1);
  panel->Arrange();
  EXPECT_EQ(panel->GetItemCount(Edit), 4);
  EXPECT_EQ(panel->GetItemCount(Add), 0);
  EXPECT_FALSE(panel->FindButton(Add)->GetEnabled());
  QMenu* menu = panel->FindButton(Edit)->Menu();
  // A disabled entry is greyed in the drop-down.
  EXPECT_TRUE(menu->actions().at(0)->isEnabled());
  EXPECT_FALSE(menu->actions().at(1)->isEnabled());
  EXPECT_TRUE(menu->actions().at(2)->isSeparator());
  menu->actions().at(3)->trigger();
  EXPECT_TRUE(called);
  // A key runs the main action, the first one given; a category without a button does nothing.
  panel->RunCategoryAction(Edit);
  panel->RunCategoryAction(Add);
  panel->RunCategoryAction(QStringLiteral("Nieznana"));
  EXPECT_EQ(runs.runs, QList<qint64>{30});
  // This panel answers true even for a category it does not know, whereas the row header below
  // answers false.
  EXPECT_TRUE(panel->ShowCategoryMenu(QStringLiteral("Nieznana")));
}

TEST_F(ActionPanels, TheRowHeaderHasACaptionAndAnAddButtonAtTheRightEdge) {
  auto panel = PMake<TRowActionPanel>();
  panel->SetCaption(QStringLiteral("Zasoby"));
  panel->AddAction(Add, Entry(29), 1);
  // The row header has an add button only. The print action is dropped, not kept for a menu, so
  // its count stays 0.
  panel->AddAction(Print, Entry(33), 1);
  panel->Arrange();
  ResizeTo(panel.get(), 500);
  EXPECT_EQ(panel->height(), 30);
  EXPECT_EQ(panel->GetCaption(), QStringLiteral("Zasoby"));
  EXPECT_EQ(panel->GetItemCount(Add), 1);
  EXPECT_EQ(panel->GetItemCount(Print), 0);
  QWidget* add = panel->AddButton()->GetButton();
  EXPECT_EQ(add->height(), 28);
  // The button is aligned by its right edge, so its left position follows from its own width and
  // moves with the panel's.
  EXPECT_EQ(add->x() + add->width(), 500);
  EXPECT_FALSE(panel->ShowCategoryMenu(Add));
  panel->RunCategoryAction(Add);
  EXPECT_EQ(runs.runs, QList<qint64>{29});
}

// --- option panels -------------------------------------------------------------------------------

class OptionPanels : public ActionPanels {
protected:
  // The panels get this manager as a raw pointer. As a fixture member it outlives the panels,
  // which are local to each test body.
  std::unique_ptr<TOptionManager> manager = PMake<TOptionManager>();
};

TEST_F(OptionPanels, KindsAndChoiceModesStackTitleActionsGridAndBar) {
  const struct {
    const char* name;
    quint8 kind, mode;
    int titleHeight, actionHeight, barHeight;
  } cases[] = {
      {"kind 1: no title, a 44 pixel action panel", 1, 0, 0, 44, 0},
      {"kind 2: the 26 pixel title over a 32 pixel action panel", 2, 0, 26, 32, 0},
      {"kind 5: no title", 5, 0, 0, 32, 0},
      {"drop-down list (mode 1): the grid only, from the top", 1, 1, 0, 0, 0},
      {"drop-down list (mode 2): the grid only", 1, 2, 0, 0, 0},
      {"choice window (mode 4): the 41 pixel bar under the grid", 1, 4, 0, 44, 41},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TOptionPanel> panel(
        TOptionPanel::CreateForManager(manager.get(), c.kind, false, c.mode, nullptr));
    panel->resize(800, 400);
    QResizeEvent event(panel->size(), panel->size());
    QCoreApplication::sendEvent(panel.get(), &event);
    EXPECT_EQ(panel->TitleHeight(), c.titleHeight);
    EXPECT_EQ(panel->ActionPanelHeight(), c.actionHeight);
    EXPECT_EQ(panel->GetActionPanel()->isHidden(), c.mode == 1 || c.mode == 2);
    EXPECT_EQ(panel->GetActionPanel()->geometry(), QRect(0, c.titleHeight, 800, c.actionHeight));
    // A field's drop-down list is as tall as its rows: its grid fills it from the top.
    const int spacing = c.mode == 1 ? 0 : 4;
    // The grid takes what the other parts leave. Kind 2 starts it at 26 + 32 + 4 = 62 with a
    // height of 338. Mode 4 starts it at 48 with a height of 311, so it ends at 359, exactly where
    // the bar begins.
    EXPECT_EQ(panel->Grid()->geometry(),
              QRect(0, c.titleHeight + c.actionHeight + spacing, 800,
                    400 - spacing - c.titleHeight - c.actionHeight - c.barHeight));
    EXPECT_EQ(!panel->ButtonBar()->isHidden(), c.barHeight > 0);
    EXPECT_EQ(panel->Grid()->MainGrid()->SelectColumnShown, true);
    if (c.barHeight > 0) {
      EXPECT_EQ(panel->ButtonBar()->geometry(), QRect(0, 359, 800, 41));
      EXPECT_EQ(panel->ChooseButton()->Caption(), QStringLiteral("Wybierz"));
      EXPECT_EQ(panel->CancelButton()->Caption(), QStringLiteral("Anuluj"));
      // "Wybierz" on the right, the cancel button on the left, both 2 pixels from the top.
      EXPECT_EQ(panel->ChooseButton()->x() + panel->ChooseButton()->width(), 800 - 3);
      EXPECT_EQ(panel->CancelButton()->x(), 3);
      EXPECT_EQ(panel->ChooseButton()->y(), 2);
      // Creating the panel in mode 4 made the manager itself read-only. The manager is shared by
      // the cases, so the flag is taken back.
      EXPECT_TRUE(manager->GetOwnReadOnly());
      manager->SetReadOnly(false);
    }
    auto* actions = dynamic_cast<TActionPanel*>(panel->GetActionPanel());
    ASSERT_NE(actions, nullptr);
    // Choosing makes the action panel read-only.
    EXPECT_EQ(actions->IsReadOnly(), c.mode != 0);
  }
}

TEST_F(OptionPanels, WybierzAndCancelCloseTheWindowWithTheirResults) {
  for (const int result : {1, 2}) {
    SCOPED_TRACE(result);
    auto form = PMake<TFormDst>(nullptr);
    TOptionPanel* panel = TOptionPanel::CreateForManager(manager.get(), 1, false, 4, nullptr);
    // The form becomes the Qt parent and so deletes the panel, which is why no unique pointer
    // holds it. Each round needs a form of its own to start with a fresh modal result.
    panel->setParent(form.get());
    form->show();
    // Without any row chosen.
    if (result == 1)
      panel->ChooseButton()->Click();
    else
      panel->CancelButton()->Click();
    EXPECT_EQ(form->ModalResult(), result);
  }
}

TEST_F(OptionPanels, TheGridKeepsItsSizeWhenOnlyTheTopMoves) {
  std::unique_ptr<TOptionPanel> panel(
      TOptionPanel::CreateForManager(manager.get(), 1, false, 0, nullptr));
  panel->resize(600, 300);
  QResizeEvent event(panel->size(), panel->size());
  QCoreApplication::sendEvent(panel.get(), &event);
  // 44 pixels of action panel and 4 of spacing put the grid at 48, leaving 300 - 48 = 252.
  EXPECT_EQ(panel->Grid()->geometry(), QRect(0, 48, 600, 252));
  // A hidden action panel of height 0: the grid moves up and grows.
  panel->GetActionPanel()->resize(600, 0);
  QCoreApplication::sendEvent(panel.get(), &event);
  EXPECT_EQ(panel->Grid()->geometry(), QRect(0, 4, 600, 296));
  // Too small for a grid: it is only moved.
  panel->resize(600, 3);
  // A height of 3 less the spacing of 4 would give the grid -1 pixels, so the size of the previous
  // layout stays.
  QResizeEvent small(panel->size(), panel->size());
  QCoreApplication::sendEvent(panel.get(), &small);
  EXPECT_EQ(panel->Grid()->geometry(), QRect(0, 4, 600, 296));
}

TEST_F(OptionPanels, DescriptionAndTitle) {
  std::unique_ptr<TOptionPanel> panel(
      TOptionPanel::CreateForManager(manager.get(), 2, false, 0, nullptr));
  panel->SetTitle(QStringLiteral("Faktury sprzedaży"));
  EXPECT_EQ(panel->GetTitle(), QStringLiteral("Faktury sprzedaży"));
  auto* title = dynamic_cast<TTableTitlePanel*>(panel->TitleControl());
  ASSERT_NE(title, nullptr);
  // Finds the description by its opening word among the title's labels. Joining the hits means
  // that a second matching label would also fail the comparison.
  const auto description = [title] {
    QStringList texts;
    for (QLabel* label : title->findChildren<QLabel*>())
      if (label->text().startsWith(QStringLiteral("gdzie"))) texts << label->text();
    return texts.join(u'|');
  };
  panel->SetDescription(QStringLiteral("Zapłacone = Tak"));
  EXPECT_EQ(description(), QStringLiteral("gdzie zapłacone = tak"));
  // An empty text leaves the description line.
  panel->SetDescription(QString());
  // The label and the stored text part here: the label keeps the old words, while GetDescription
  // already returns the empty text.
  EXPECT_EQ(description(), QStringLiteral("gdzie zapłacone = tak"));
  EXPECT_EQ(panel->GetDescription(), QString());
}

}  // namespace
