// After a real sign-in to the demo server: the goods groups open as a tree of their top groups
// (a real company's are too many to open fully), the search keeps the matching groups with their
// path, a double click on a leaf edits it with one
// lock, a group added under "Herbaty" shows there at once, "Herbaty" is not deleted, a refresh
// keeps the search; beside the goods the group chosen in the tree leads the goods.

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <memory>

#include "ProgramServicesEndToEnd.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/EditBuffer.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "forms/FormEdit.h"
#include "options/PredefinedActions.h"
#include "options/TreeOption.h"
#include "views/GridPanel.h"

namespace {

// A real company's groups: seven at the top, too many to open fully, siblings by name.
const char* const GroupRoots =
    "Artykuły przemysłowe\n"
    "Artykuły spożywcze\n"
    "Chemia gospodarcza\n"
    "Kosmetyki i higiena\n"
    "Materiały biurowe\n"
    "Towary handlowe\n"
    "Usługi\n";

class TreeEndToEnd : public ProgramServicesEndToEnd {
protected:
  void SetUp() override {
    ProgramServicesEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    standIns.Install<IBrowseSettingsStore>(&settingsStore);
    // The goods follow their group through the filtering library's master conditions.
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IModelFilterFactory>(&filters);
    SignIn(QStringLiteral("demo"), QStringLiteral("plumvixa"), (qint64(2000) << 32) + 2);
    NewUserSettings();
  }
  void TearDown() override {
    form.reset();
    if (window) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ProgramServicesEndToEnd::TearDown();
  }

  // The browse of the action, made but not shown, or shown in a window of its own; its tree of
  // the goods groups.
  TOptionTreeDst* OpenTree(qint64 actionId, bool shown = false) {
    action = BrowseAction(actionId);
    if (!action) return nullptr;
    if (shown) {
      action->OpenInWindow();
      window = action->OpenedWindow;
    } else {
      form = action->CreateLookupForm(0, nullptr);
      window = form.get();
    }
    EXPECT_TRUE(window);
    if (!window) return nullptr;
    for (TOptionManagerAbs* manager : window->BrowsePanel()->Layout()->Managers())
      if (auto* tree = dynamic_cast<TTreeOptionManager*>(manager)) treeManager = tree;
    EXPECT_NE(treeManager, nullptr);
    TTreeOptionPanel* panel = treeManager ? treeManager->GetTreePanel() : nullptr;
    EXPECT_NE(panel, nullptr);
    return panel ? panel->Tree() : nullptr;
  }
  static int LineOf(TOptionTreeDst* tree, const QString& caption) {
    const QStringList lines = tree->LinesText().split(u'\n');
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].trimmed() == caption) return i;
    ADD_FAILURE() << "no line " << caption.toStdString();
    return -1;
  }
  // The selects that read the groups' table whole (not one row again by its id).
  int GroupReads() const {
    QFile log(session.LogPath());
    if (!log.open(QIODevice::ReadOnly)) return -1;
    int count = 0;
    for (const QByteArray& line : log.readAll().split('\n'))
      if (line.contains(" Q: ") && line.contains("\"select\"") && line.contains("goods_group") &&
          !line.contains("id="))
        ++count;
    return count;
  }
  static void MakeCurrent(TOptionTreeDst* tree, const QString& caption) {
    tree->SetCurrentCell(0, LineOf(tree, caption), true, true);
  }
  // Opens the shown group of the caption, as Right on it does.
  static void Open(TOptionTreeDst* tree, const QString& caption) {
    MakeCurrent(tree, caption);
    ASSERT_NE(tree->GetCurrentNode(), nullptr);
    if (!tree->GetCurrentNode()->IsExpanded()) tree->ToggleNode(tree->GetCurrentNode());
  }

  TFilterModelParts parts;
  TFilterModelFilters filters;
  std::unique_ptr<TBrowseAction> action;
  std::unique_ptr<TBasicBrowseForm> form;
  QPointer<TBasicBrowseForm> window;
  TTreeOptionManager* treeManager = nullptr;
};

TEST_F(TreeEndToEnd, GoodsGroupsShowAsATreeSearchEditAddRefuseDeleteAndRefresh) {
  TOptionTreeDst* tree = OpenTree(1002);
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->LinesText(), QString::fromUtf8(GroupRoots));
  EXPECT_EQ(tree->RowCount(), 7);

  // The tree filters the rows it holds: typing and clearing a search asks the server nothing.
  const int selects = Logged(QStringLiteral("\"select\""));
  treeManager->SetSearchText(QStringLiteral("herb"));
  EXPECT_EQ(tree->LinesText(),
            QStringLiteral("Towary handlowe\n  Herbaty\n    Herbaty czarne\n    Herbaty owocowe\n"
                           "    Herbaty zielone\n"));
  treeManager->SetSearchText(QString());
  EXPECT_EQ(tree->LinesText(), QString::fromUtf8(GroupRoots));
  QCoreApplication::processEvents();
  EXPECT_EQ(Logged(QStringLiteral("\"select\"")), selects);
  Open(tree, QStringLiteral("Towary handlowe"));
  Open(tree, QStringLiteral("Herbaty"));
  EXPECT_TRUE(tree->LinesText().contains(QStringLiteral(
      "Towary handlowe\n  Herbaty\n    Herbaty czarne\n    Herbaty owocowe\n    Herbaty zielone\n"
      "  Kawy\n  Zioła\nUsługi\n")))
      << tree->LinesText().toStdString();
  const int lines = tree->RowCount();

  // A double click on a leaf edits its row: one lock, and the cancelled edit unlocks it.
  const int locks = Logged(QStringLiteral("select_and_lock"));
  MakeCurrent(tree, QStringLiteral("Herbaty zielone"));
  dialogs.Expect(
      QStringLiteral("TStandardFormEdit"), TModalResult::Cancel, [&](const TModalRequest& request) {
        auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->EditBuffer->GetValueByName(QStringLiteral("name"))->GetString(),
                  QStringLiteral("Herbaty zielone"));
      });
  tree->DoRowsDblClick();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("select_and_lock")), locks + 1);

  // A group added under "Herbaty" shows there without a reload, after its sisters.
  const int reads = GroupReads();
  ASSERT_GE(reads, 1);
  MakeCurrent(tree, QStringLiteral("Herbaty"));
  const qint64 teas = treeManager->GetModel()->GetActRow()->GetRowId();
  dialogs.Expect(QStringLiteral("Dodanie pozycji"), TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* window = dynamic_cast<TStandardFormEdit*>(request.window);
                   ASSERT_NE(window, nullptr);
                   window->EditBuffer->GetValueByName(QStringLiteral("name"))
                       ->SetText(QStringLiteral("Herbaty białe"));
                   window->EditBuffer->GetValueByName(QStringLiteral("id_goods_group"))
                       ->SetText(QString::number(teas));
                 });
  EXPECT_TRUE(treeManager->AddRow());
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("\"insert\"")), 1);
  EXPECT_EQ(GroupReads(), reads) << "no reload";
  EXPECT_TRUE(tree->LinesText().contains(
      QStringLiteral("    Herbaty zielone\n    Herbaty białe\n  Kawy\n")))
      << tree->LinesText().toStdString();
  EXPECT_EQ(tree->RowCount(), lines + 1);

  // "Herbaty" holds groups: it is not deleted, and nothing goes to the server.
  MakeCurrent(tree, QStringLiteral("Herbaty"));
  dialogs.Expect(
      QStringLiteral("Nie można usunąć aktualnego wiersza gdyż posiada on wiersze podrzędne"),
      TModalResult::Ok);
  TOptionManagerOperations(treeManager).DeleteRow();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(Logged(QStringLiteral("\"delete\"")), 0);

  // A refresh reads the rows again and keeps the search in effect; the groups opened stay open.
  treeManager->SetSearchText(QStringLiteral("kaw"));
  EXPECT_EQ(tree->LinesText(),
            QStringLiteral("Towary handlowe\n  Kawy\n    Kawy mielone\n    Kawy ziarniste\n"));
  treeManager->Refresh();
  EXPECT_EQ(GroupReads(), reads + 1);
  EXPECT_EQ(tree->LinesText(),
            QStringLiteral("Towary handlowe\n  Kawy\n    Kawy mielone\n    Kawy ziarniste\n"));
  treeManager->SetSearchText(QString());
  EXPECT_TRUE(tree->LinesText().contains(QStringLiteral("    Herbaty białe\n")));
  EXPECT_EQ(tree->RowCount(), lines + 1);
}

TEST_F(TreeEndToEnd, TheGroupChosenInTheTreeLeadsTheGoods) {
  TOptionTreeDst* tree = OpenTree(1003, true);
  ASSERT_NE(tree, nullptr);
  TOptionManager* goods = LayoutManager(window->BrowsePanel()->Layout(), QStringLiteral("towary"));
  ASSERT_NE(goods, nullptr);
  EXPECT_EQ(goods->GetMasterManager(), treeManager);
  auto codes = [goods] {
    QStringList list;
    TGridDataAbs* data = goods->GetModel() ? goods->GetModel()->GetGridData() : nullptr;
    for (int i = 0; data && i < data->GetRowCount(); ++i)
      list << data->GetRow(i)->GetRow()->GetValueByName(QStringLiteral("code"))->GetString();
    list.sort();
    return list;
  };
  // The group chosen shows its own goods, and nothing of another group's.
  struct TCase {
    const char* group;
    QStringList codes;
  };
  const TCase cases[] = {
      {"Herbaty", {"HB-CZA-100", "HB-OOL-200"}},
      {"Kawy ziarniste", {"KW-ZIA-1000"}},
      {"Herbaty", {"HB-CZA-100", "HB-OOL-200"}},
      {"Zioła", {"ZL-MIE-50", "ZL-RUM-50"}},
      {"Kawy", {}},
  };
  // The groups shown open as a user opens them.
  Open(tree, QStringLiteral("Towary handlowe"));
  Open(tree, QStringLiteral("Kawy"));
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.group);
    const int selects = Logged(QStringLiteral("\"goods\""));
    MakeCurrent(tree, QString::fromUtf8(c.group));
    // The line chosen is the groups' act row, and after a short quiet moment the goods are
    // read again for it, once.
    TTableRowDstAbs* chosen = treeManager->GetModel()->GetActRow();
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetValueByName(QStringLiteral("name"))->GetString(),
              QString::fromUtf8(c.group));
    WaitUntilLogged(QStringLiteral("\"goods\""), selects + 1);
    EXPECT_EQ(Logged(QStringLiteral("\"goods\"")), selects + 1);
    QElapsedTimer waited;
    waited.start();
    while (codes() != c.codes && waited.elapsed() < 10000) {
      QCoreApplication::processEvents();
      QThread::msleep(10);
    }
    EXPECT_EQ(codes(), c.codes);
  }
}

}  // namespace
