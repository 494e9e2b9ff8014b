// The tree control on a shown window: lines as text, Right and Left on the current line, clicks
// in and beside the expander, the colours and the bold of expanded parents, small trees opened
// fully, choose modes, search and reloads keeping the expansion, rows added and removed in
// place, the refusal to delete a parent, and the act row following the current line without
// echo.

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "platformwidgets/PKeys.h"
#include "support/QtPrinters.h"
#include "ui/UiServices.h"
#include "views/TreeControl.h"

namespace {

QString Field(qint64 id, const char* name, const char* domain) {
  return FieldRowJson(id, 5000, QString::fromUtf8(name), QString::fromUtf8(domain), QString());
}

// Seven roots (100 to 106) and 93 children of the first: trees of any size up to 100 rows.
QString GeneratedRows() {
  QStringList rows;
  for (int id = 100; id < 200; ++id)
    rows << QStringLiteral(R"("%1":{"id":%1,"nazwa":"Grupa %1","id_grupa":%2})")
                .arg(id)
                .arg(id < 107 ? 0 : 100);
  return rows.join(QLatin1Char(','));
}

class TStandInTreeManager : public IGridOptionManager {
public:
  qint64 GetOptionId() override { return 5000; }
};

// Counts the act-row changes the model tells.
class TActRowCounter : public TChangeActRowAbs {
public:
  void ActRowChanged(TDataBaseModelDst*) override { ++Count; }
  int Count = 0;
};

class TreeControlTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    standIns.Install<IStateWidgets>(&stateWidgets);
    dataBase = MakeDataBase();
    dataBase->LoadDictionary(QStringLiteral(R"({"5000":{"id":5000}})"),
                             JsonObjectOf({Field(100, "id", "2"), Field(101, "nazwa", "1"),
                                           Field(102, "id_grupa", "2")}));
    table = dataBase->AddTable(
        5000, QStringLiteral(R"({"1":{"id":1,"nazwa":"Napoje","id_grupa":0},)"
                             R"("2":{"id":2,"nazwa":"Herbaty","id_grupa":1},)"
                             R"("3":{"id":3,"nazwa":"Soki","id_grupa":1},)"
                             R"("4":{"id":4,"nazwa":"Herbata zielona","id_grupa":2,)"
                             R"("_can_choose":true},)"
                             R"("5":{"id":5,"nazwa":"Zioła","id_grupa":2,"_can_choose":false},)"
                             R"("6":{"id":6,"nazwa":"Słodycze","id_grupa":0},)"
                             R"("7":{"id":7,"nazwa":"Czekolady","id_grupa":6},)"
                             R"("20":{"id":20,"nazwa":"Herbata czarna","id_grupa":2},)") +
                  GeneratedRows() + QStringLiteral("}"));
    idField = table->FindField(QStringLiteral("id"));
    parentField = table->FindField(QStringLiteral("id_grupa"));
    ASSERT_NE(idField, nullptr);
    ASSERT_NE(parentField, nullptr);
  }
  void TearDown() override {
    window.reset();
    DataModelTest::TearDown();
  }

  // The tree over the rows, on a shown window, top level collapsed.
  void Show(const QList<qint64>& ids = {1, 2, 3, 4, 5, 6, 7}) {
    for (qint64 id : ids) grid.AddRow(table->FindRowById(id));
    window = std::make_unique<QWidget>();
    window->resize(300, 400);
    tree = new TOptionTreeDst(nullptr);
    tree->setParent(window.get());
    tree->setGeometry(0, 0, 300, 400);
    tree->GetCaptionFields() << QStringLiteral("nazwa");
    tree->LoadTree(nullptr, nullptr, idField, parentField);
    tree->SetGridData(&grid);
    tree->UpdateRowCount();
    window->show();
    QCoreApplication::processEvents();
  }
  int LineOf(const QString& caption) {
    TTreeRowData data;
    for (int i = 0; tree->GetController()->GetRowInfo(i, data); ++i)
      if (data.Caption.trimmed() == caption) return i;
    ADD_FAILURE() << "no line " << caption.toStdString();
    return -1;
  }
  void Toggle(const QString& caption) {
    tree->ToggleNode(tree->GetController()->GetNodeAtIndex(LineOf(caption)));
  }
  void MakeCurrent(const QString& caption) {
    const int line = LineOf(caption);
    tree->SetCurrentCell(0, line, true, true);
    ASSERT_EQ(tree->GetCurrentNode(), tree->GetController()->GetNodeAtIndex(line));
  }
  void Mouse(QEvent::Type type, QPoint point) {
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, point, tree->viewport()->mapToGlobal(point), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &event);
  }
  void Click(QPoint point) {
    Mouse(QEvent::MouseButtonPress, point);
    Mouse(QEvent::MouseButtonRelease, point);
  }
  void DoubleClick(QPoint point) {
    Click(point);
    Mouse(QEvent::MouseButtonDblClick, point);
    Mouse(QEvent::MouseButtonRelease, point);
  }
  QImage Picture() { return tree->viewport()->grab().toImage(); }
  // Pixels of exactly that colour (BGR) in the caption part of the line.
  int CountColour(const QImage& picture, int line, TColor colour) {
    const TRect cell = tree->GetCellBounds(0, line);
    const QRgb wanted = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    int count = 0;
    for (int y = cell.Top; y < cell.Bottom; ++y)
      for (int x = cell.Left + 30; x < cell.Right; ++x)
        if (picture.pixel(x, y) == wanted) ++count;
    return count;
  }

  TUiStateWidgets stateWidgets;
  TTestDataBase* dataBase = nullptr;
  TTableDst* table = nullptr;
  TFieldDstAbs* idField = nullptr;
  TFieldDstAbs* parentField = nullptr;
  TGridData grid;
  std::unique_ptr<QWidget> window;
  TOptionTreeDst* tree = nullptr;
};

TEST_F(TreeControlTest, RightOpensAndLeftClosesTheCurrentParentOtherKeysPass) {
  struct TCase {
    const char* open;  // parents opened first, in order
    const char* current;
    Word key;
    const char* lines;
    bool passed;  // the key went on to the grid
  };
  const TCase cases[] = {
      {"", "Napoje", VK_RIGHT, "Napoje\n  Herbaty\n  Soki\nSłodycze\n", false},
      {"Napoje", "Napoje", VK_LEFT, "Napoje\nSłodycze\n", false},
      // Right on an open parent and Left on a closed one change nothing.
      {"Napoje", "Napoje", VK_RIGHT, "Napoje\n  Herbaty\n  Soki\nSłodycze\n", true},
      {"", "Słodycze", VK_LEFT, "Napoje\nSłodycze\n", true},
      // A leaf takes neither.
      {"Napoje", "Soki", VK_LEFT, "Napoje\n  Herbaty\n  Soki\nSłodycze\n", true},
      {"Napoje", "Soki", VK_RIGHT, "Napoje\n  Herbaty\n  Soki\nSłodycze\n", true},
      // Closing forgets what was open below: opened again, the children show closed.
      {"Napoje,Herbaty", "Napoje", VK_LEFT, "Napoje\nSłodycze\n", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " after " + c.open);
    Show();
    for (const QString& name : QString::fromUtf8(c.open).split(u',', Qt::SkipEmptyParts))
      Toggle(name);
    MakeCurrent(QString::fromUtf8(c.current));
    Word key = c.key;
    tree->setFocus();
    tree->KeyDown(key, 0);
    EXPECT_EQ(tree->LinesText(), QString::fromUtf8(c.lines));
    EXPECT_EQ(key != 0, c.passed);
    EXPECT_EQ(tree->RowCount(), tree->GetController()->VisibleCount());
    grid.ClearRows();
  }
  Show();
  Toggle(QStringLiteral("Napoje"));
  Toggle(QStringLiteral("Herbaty"));
  Toggle(QStringLiteral("Napoje"));
  Toggle(QStringLiteral("Napoje"));
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Herbaty\n  Soki\nSłodycze\n"));
}

TEST_F(TreeControlTest, OpeningOrClosingALineChangesOnlyTheLinesOfItsBranch) {
  // Each step toggles one line; the lines below it move, those above stay.
  struct TStep {
    const char* toggle;
    const char* lines;
  };
  const TStep steps[] = {
      {"Słodycze", "Napoje\nSłodycze\n  Czekolady\n"},
      {"Napoje", "Napoje\n  Herbaty\n  Soki\nSłodycze\n  Czekolady\n"},
      {"Herbaty",
       "Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n    Herbata czarna\n  Soki\n"
       "Słodycze\n  Czekolady\n"},
      // Closing a line takes its open branch with it, grandchildren too.
      {"Napoje", "Napoje\nSłodycze\n  Czekolady\n"},
      {"Czekolady", "Napoje\nSłodycze\n  Czekolady\n"},
      {"Napoje", "Napoje\n  Herbaty\n  Soki\nSłodycze\n  Czekolady\n"},
      {"Słodycze", "Napoje\n  Herbaty\n  Soki\nSłodycze\n"},
      {"Soki", "Napoje\n  Herbaty\n  Soki\nSłodycze\n"},
      {"Herbaty",
       "Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n    Herbata czarna\n  Soki\n"
       "Słodycze\n"},
      {"Herbaty", "Napoje\n  Herbaty\n  Soki\nSłodycze\n"},
  };
  Show({1, 2, 3, 4, 5, 6, 7, 20});
  TTreeController* controller = tree->GetController();
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.toggle);
    Toggle(QString::fromUtf8(step.toggle));
    EXPECT_EQ(tree->LinesText(), QString::fromUtf8(step.lines));
    EXPECT_EQ(tree->RowCount(), controller->VisibleCount());
    // Every line is found again at its own place.
    for (int line = 0; line < controller->VisibleCount(); ++line) {
      TControllerNode* node = controller->GetNodeAtIndex(line);
      ASSERT_NE(node, nullptr);
      EXPECT_EQ(controller->IndexOfRowNode(node->GetModelNode()), line);
    }
  }
  // Many lines at once, then one again.
  controller->ExpandAll();
  EXPECT_EQ(tree->LinesText(),
            QStringLiteral("Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n    Herbata "
                           "czarna\n  Soki\nSłodycze\n  Czekolady\n"));
  Toggle(QStringLiteral("Herbaty"));
  EXPECT_EQ(tree->LinesText(),
            QStringLiteral("Napoje\n  Herbaty\n  Soki\nSłodycze\n  Czekolady\n"));
}

TEST_F(TreeControlTest, AClickTogglesOnlyInsideTheExpanderAndADoubleClickChoosesLeavesOnly) {
  Show();
  Toggle(QStringLiteral("Napoje"));
  // Napoje (level 0): expander from 2 to 23; Herbaty (level 1): from 22 to 43.
  struct TCase {
    const char* line;
    int x;
    bool toggles;
  };
  const TCase cases[] = {
      {"Herbaty", 22, true},
      {"Herbaty", 42, true},
      {"Herbaty", 21, false},
      {"Herbaty", 43, false},
      {"Herbaty", 120, false},
      // A leaf has no expander to click.
      {"Soki", 24, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " at " + std::to_string(c.x));
    const QString before = tree->LinesText();
    const TRect cell = tree->GetCellBounds(0, LineOf(QString::fromUtf8(c.line)));
    Click(QPoint(c.x, (cell.Top + cell.Bottom) / 2));
    EXPECT_EQ(tree->LinesText() != before, c.toggles);
    // Back as it was.
    if (tree->LinesText() != before) Toggle(QString::fromUtf8(c.line));
  }
  const TRect napoje = tree->GetCellBounds(0, LineOf(QStringLiteral("Napoje")));
  Click(QPoint(2, napoje.Top + 5));
  Click(QPoint(22, napoje.Top + 5));
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Herbaty\n  Soki\nSłodycze\n"));

  int fired = 0;
  tree->OnRowsDblClick = [&fired](TPObject*) { ++fired; };
  // On a parent a double click only opens or closes it.
  const TRect herbaty = tree->GetCellBounds(0, LineOf(QStringLiteral("Herbaty")));
  DoubleClick(QPoint(150, herbaty.Top + 10));
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(tree->LinesText().contains(QStringLiteral("    Herbata zielona\n")));
  const TRect leaf = tree->GetCellBounds(0, LineOf(QStringLiteral("Zioła")));
  DoubleClick(QPoint(150, leaf.Top + 10));
  EXPECT_EQ(fired, 1);
  // Within the leaf's expander place (level 2: 42 to 63) it is not a choice.
  DoubleClick(QPoint(50, leaf.Top + 10));
  EXPECT_EQ(fired, 1);
}

TEST_F(TreeControlTest, LinesArePaintedInTheTreesColoursExpandedParentsBold) {
  Show();
  const QImage closed = Picture();
  Toggle(QStringLiteral("Napoje"));
  Toggle(QStringLiteral("Słodycze"));
  MakeCurrent(QStringLiteral("Słodycze"));
  QCoreApplication::processEvents();
  const QImage open = Picture();
  const int napoje = LineOf(QStringLiteral("Napoje"));
  const int slodycze = LineOf(QStringLiteral("Słodycze"));
  const int soki = LineOf(QStringLiteral("Soki"));
  const TRect current = tree->GetCellBounds(0, slodycze);
  const TRect plain = tree->GetCellBounds(0, napoje);
  auto bgr = [](QRgb rgb) { return TColor(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16)); };
  EXPECT_EQ(bgr(open.pixel(current.Right - 5, current.Top + 3)), TColor(0xEDF8FE));
  EXPECT_EQ(bgr(open.pixel(plain.Right - 5, plain.Top + 3)), TColor(0xFFFFFF));
  // Bold captions have strokes wide enough to show their colour unblended.
  EXPECT_GT(CountColour(open, slodycze, 0x008DE5), 0);
  EXPECT_EQ(CountColour(open, slodycze, 0x73216D), 0);
  EXPECT_GT(CountColour(open, napoje, 0x73216D), 0);
  EXPECT_EQ(CountColour(open, napoje, 0x008DE5), 0);
  EXPECT_EQ(CountColour(open, soki, 0x008DE5), 0);
  // The same caption drawn bold once open: its strokes cover more pixels.
  EXPECT_GT(CountColour(open, napoje, 0x73216D), CountColour(closed, napoje, 0x73216D));
  EXPECT_EQ(tree->DefaultRowHeight(), 25);
  EXPECT_EQ(current.Height(), 25);
}

TEST_F(TreeControlTest, SmallTreesOpenFullyOnEveryRefresh) {
  struct TCase {
    int rows;
    int roots;
    bool full;
  };
  // Fewer than 50 rows or fewer than 7 top-level nodes: fully open.
  const TCase cases[] = {
      {49, 7, true}, {50, 7, false}, {50, 6, true}, {99, 6, true}, {100, 7, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + std::to_string(c.roots) + " roots");
    QList<qint64> ids;
    for (int i = 0; i < c.roots; ++i) ids << 100 + i;
    for (int i = 0; i < c.rows - c.roots; ++i) ids << 107 + i;
    Show(ids);
    TTreeOptionComponent* component = tree->GetOptionComponent();
    component->LockRedraw();
    component->ClearRows();
    component->SetGridData(&grid);
    component->Rebuild();
    component->UnlockRedraw();
    EXPECT_EQ(tree->GetController()->VisibleCount(), c.full ? grid.GetRowCount() : c.roots);
    EXPECT_EQ(tree->RowCount(), tree->GetController()->VisibleCount());
    grid.ClearRows();
  }
}

// With a data model, its grid data's rows decide: a tree loaded with 49 of the model's 108 rows
// (7 top-level groups) is not a small tree.
TEST_F(TreeControlTest, TheDataModelsRowsDecideWhetherATreeIsSmall) {
  TFilterModelFilters filters;
  TFilterModelParts parts;
  standIns.Install<IModelFilterFactory>(&filters);
  standIns.Install<IModelParts>(&parts);
  TDataBaseModelDst model(nullptr);
  model.SetTable(table, false, false);
  ASSERT_NE(model.GetGrid(), nullptr);
  ASSERT_EQ(model.GetGridData()->GetRowCount(), table->Count());
  ASSERT_GE(table->Count(), 50);
  QList<qint64> ids;
  for (qint64 id = 100; id < 149; ++id) ids << id;
  Show(ids);
  tree->SetDataModel(&model);
  TTreeOptionComponent* component = tree->GetOptionComponent();
  component->Rebuild();
  EXPECT_EQ(tree->GetController()->VisibleCount(), 7);
  // Without it the tree's own rows decide.
  tree->SetDataModel(nullptr);
  component->Rebuild();
  EXPECT_EQ(tree->GetController()->VisibleCount(), 49);
  window.reset();
}

TEST_F(TreeControlTest, ChooseModesAndTheRefusalToDeleteAParent) {
  struct TCase {
    int mode;
    const char* current;  // empty: no current node
    bool chosen;
  };
  const TCase cases[] = {
      {0, "Napoje", true}, {0, "Zioła", true}, {1, "Herbaty", false},
      {1, "Soki", true},   {2, "Soki", false}, {2, "Herbata zielona", true},
      {2, "Zioła", false}, {3, "Soki", false}, {0, "", false},
  };
  Show();
  tree->GetOptionComponent()->Rebuild();
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + c.current);
    tree->SetChooseMode(c.mode);
    if (*c.current)
      MakeCurrent(QString::fromUtf8(c.current));
    else
      tree->SetCurrentNode(nullptr);
    EXPECT_EQ(tree->GetOptionComponent()->CanUseCurrentRow(), c.chosen);
  }
  struct TDelete {
    const char* current;
    bool allowed;
  };
  for (const TDelete& d : {TDelete{"Herbaty", false}, TDelete{"Zioła", true}, TDelete{"", true}}) {
    SCOPED_TRACE(d.current);
    if (*d.current)
      MakeCurrent(QString::fromUtf8(d.current));
    else
      tree->SetCurrentNode(nullptr);
    QString message = QStringLiteral("left over");
    EXPECT_EQ(tree->GetOptionComponent()->CanDeleteCurrentRow(message), d.allowed);
    EXPECT_EQ(message, d.allowed ? QString()
                                 : QStringLiteral("Nie można usunąć aktualnego wiersza gdyż "
                                                  "posiada on wiersze podrzędne"));
  }
}

TEST_F(TreeControlTest, SearchShowsMatchesWithTheirPathsAndReloadsKeepExpansionAndSearch) {
  Show();
  Toggle(QStringLiteral("Napoje"));
  const QString opened = QStringLiteral("Napoje\n  Herbaty\n  Soki\nSłodycze\n");
  ASSERT_EQ(tree->LinesText(), opened);
  tree->SetSearchText(QStringLiteral("czek"));
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Słodycze\n  Czekolady\n"));
  tree->SetSearchText(QStringLiteral("HERB"));
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Herbaty\n    Herbata zielona\n"));
  EXPECT_EQ(tree->RowCount(), 3);
  // A reload keeps the search text and shows the rows as they are now.
  TTreeOptionComponent* component = tree->GetOptionComponent();
  grid.AddRow(table->FindRowById(20));
  component->ClearRows();
  component->SetGridData(&grid);
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Herbaty\n    Herbata zielona\n"
                                              "    Herbata czarna\n"));
  tree->SetSearchText(QString());
  EXPECT_EQ(tree->LinesText(), opened);
  // Nested expansions come back after a reload.
  Toggle(QStringLiteral("Herbaty"));
  component->ClearRows();
  component->SetGridData(&grid);
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Herbaty\n    Herbata zielona\n"
                                              "    Zioła\n    Herbata czarna\n  Soki\n"
                                              "Słodycze\n"));
  // Nothing matches: the one line stays empty.
  tree->SetSearchText(QStringLiteral("kawa"));
  EXPECT_EQ(tree->LinesText(), QString());
  EXPECT_EQ(tree->RowCount(), 1);
  EXPECT_EQ(tree->GetOptionComponent()->GetCurrentRow(), nullptr);
}

// A search changes the lines under the current one: it stays on its row while that row is
// shown, and a search ended on a line the whole tree hides returns to where it began.
TEST_F(TreeControlTest, TheCurrentLineKeepsItsRowThroughASearchAndItsEnd) {
  struct Case {
    const char* name;
    const char* start;
    const char* search;
    const char* goneTo;  // the line chosen among the matches; nullptr for none
    const char* during;
    const char* after;
  };
  for (const Case& c : {
           Case{"the row stays while shown", "Słodycze", "o", nullptr, "Słodycze", "Słodycze"},
           Case{"the line gone to stays", "Napoje", "czek", "Słodycze", "Słodycze", "Słodycze"},
           Case{"a hidden line returns to the start", "Słodycze", "herb", "Herbata zielona",
                "Herbata zielona", "Słodycze"},
       }) {
    SCOPED_TRACE(c.name);
    Show();
    Toggle(QStringLiteral("Napoje"));
    auto current = [this] {
      TTreeRowData data;
      EXPECT_EQ(tree->GetCurrentNode(), tree->GetController()->GetNodeAtIndex(tree->Row()));
      return tree->GetController()->GetRowInfo(tree->Row(), data) ? data.Caption.trimmed()
                                                                  : QString();
    };
    MakeCurrent(QString::fromUtf8(c.start));
    tree->SetSearchText(QString::fromUtf8(c.search));
    if (c.goneTo) MakeCurrent(QString::fromUtf8(c.goneTo));
    EXPECT_EQ(current(), QString::fromUtf8(c.during));
    tree->SetSearchText(QString());
    EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Herbaty\n  Soki\nSłodycze\n"));
    EXPECT_EQ(current(), QString::fromUtf8(c.after));
    window.reset();
    grid.ClearRows();
  }
}

// The rows whose name holds the text.
class TNameCondition : public TRowConditionAbs {
public:
  explicit TNameCondition(QString text) : Text(std::move(text)) {}
  bool Evaluate(IGridRow* gridRow) override {
    TDataDstAbs* value = gridRow->FindValueByName(QStringLiteral("nazwa"));
    return value && value->GetString().contains(Text);
  }
  QString Text;
};

// The manager's resolve reaches the tree as a record: its condition keeps the matches with their
// path (and their child nodes when the record says so); a cancelled resolve or one without a
// condition leaves the tree whole.
TEST_F(TreeControlTest, AResolvedFilterKeepsItsMatchesWithTheirPath) {
  TNameCondition herbaty(QStringLiteral("Herbaty"));
  const QString whole = QStringLiteral("Napoje\n  Herbaty\n  Soki\nSłodycze\n");
  struct Case {
    const char* name;
    TRowConditionAbs* condition;
    bool cancelled, includeChildNodes;
    QString lines;
  };
  for (const Case& c : {
           Case{"the match with its path", &herbaty, false, false,
                QStringLiteral("Napoje\n  Herbaty\n")},
           Case{"with its child nodes", &herbaty, false, true,
                QStringLiteral("Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n")},
           Case{"a cancelled resolve", &herbaty, true, false, whole},
           Case{"no condition", nullptr, false, true, whole},
       }) {
    SCOPED_TRACE(c.name);
    Show();
    Toggle(QStringLiteral("Napoje"));
    ASSERT_EQ(tree->LinesText(), whole);
    TResolvedFilter record;
    record.Condition = c.condition;
    record.Cancelled = c.cancelled;
    record.IncludeChildNodes = c.includeChildNodes;
    IOptionComponent* component = tree->GetOptionComponent();
    component->ApplyResolvedFilter(record);
    EXPECT_EQ(tree->LinesText(), c.lines);
    window.reset();
    grid.ClearRows();
  }
}

TEST_F(TreeControlTest, RowsAddedAndRemovedChangeTheLinesInPlace) {
  Show();
  TTreeOptionComponent* component = tree->GetOptionComponent();
  TTableRowDstAbs* czarna = table->FindRowById(20);
  // Under a closed parent the row is in the model but shows no line.
  bool changed = true;
  component->SelectRow(czarna, changed);
  EXPECT_FALSE(changed);
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\nSłodycze\n"));
  Toggle(QStringLiteral("Napoje"));
  Toggle(QStringLiteral("Herbaty"));
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Herbaty\n    Herbata zielona\n"
                                              "    Zioła\n    Herbata czarna\n  Soki\n"
                                              "Słodycze\n"));
  component->RemoveRow(czarna);
  // A parent goes with its subtree, also while the search shows it.
  tree->SetSearchText(QStringLiteral("zioł"));
  MakeCurrent(QStringLiteral("Zioła"));
  component->RemoveRow(table->FindRowById(2));
  // The path's top stays; the current node is the one on the current line, never a freed one.
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n"));
  EXPECT_EQ(tree->RowCount(), 1);
  EXPECT_EQ(tree->GetCurrentNode(), tree->GetController()->GetNodeAtIndex(tree->Row()));
  tree->SetSearchText(QString());
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Soki\nSłodycze\n"));
  // A new top-level row shows at once at the end of the top level.
  changed = true;
  component->SelectRow(table->FindRowById(106), changed);
  EXPECT_TRUE(changed);
  tree->UpdateRowCount();
  EXPECT_EQ(tree->LinesText(), QStringLiteral("Napoje\n  Soki\nSłodycze\nGrupa 106\n"));
  EXPECT_EQ(tree->RowCount(), 4);
}

TEST_F(TreeControlTest, TheActRowFollowsTheCurrentLineAndBackWithoutEcho) {
  // The counter outlives the model, which tells it it is going.
  TActRowCounter counter;
  TDataBaseModelDst model(nullptr);
  model.SetTable(table, false, false);
  model.RegisterActRowListener(&counter);
  counter.Count = 0;
  for (qint64 id : {1, 2, 3, 4, 5, 6, 7}) grid.AddRow(table->FindRowById(id));
  window = std::make_unique<QWidget>();
  window->resize(300, 400);
  tree = new TOptionTreeDst(nullptr);
  tree->setParent(window.get());
  tree->setGeometry(0, 0, 300, 400);
  TStandInTreeManager manager;
  tree->GetCaptionFields() << QStringLiteral("nazwa");
  // The rows come from the fixture's grid data rather than the model's own.
  tree->LoadTree(&manager, nullptr, idField, parentField);
  tree->SetDataModel(&model);
  tree->SetGridData(&grid);
  tree->UpdateRowCount();
  window->show();
  QCoreApplication::processEvents();
  counter.Count = 0;

  // The line clicked becomes the act row, told once.
  const TRect slodycze = tree->GetCellBounds(0, LineOf(QStringLiteral("Słodycze")));
  Click(QPoint(150, slodycze.Top + 10));
  EXPECT_EQ(model.GetActRow(), table->FindRowById(6));
  EXPECT_EQ(counter.Count, 1);
  // The act row set elsewhere opens its path and becomes the current line, with no change
  // of the act row back from the tree.
  model.SetActRow(table->FindRowById(5));
  EXPECT_EQ(counter.Count, 2);
  EXPECT_EQ(tree->LinesText(),
            QStringLiteral("Napoje\n  Herbaty\n    Herbata zielona\n    Zioła\n  Soki\n"
                           "Słodycze\n"));
  EXPECT_EQ(tree->Row(), LineOf(QStringLiteral("Zioła")));
  EXPECT_EQ(tree->GetOptionComponent()->GetCurrentRow(), table->FindRowById(5));
  EXPECT_EQ(model.GetActRow(), table->FindRowById(5));
  // Freed before the model: the tree leaves its listeners.
  window.reset();
  model.SetActRow(table->FindRowById(1));
  EXPECT_EQ(counter.Count, 3);
}

TEST(TreeLinesTest, ReplacedBranchesKeepEveryOtherLineInOrderAcrossPieces) {
  // Nodes told apart by their level; the lines checked against a plain vector after each step.
  std::vector<std::unique_ptr<TControllerNode>> pool;
  for (int i = 0; i < 30000; ++i)
    pool.push_back(std::make_unique<TControllerNode>(nullptr, i, false));
  size_t next = 0;
  auto fresh = [&pool, &next](size_t count) {
    std::vector<TControllerNode*> nodes;
    for (size_t i = 0; i < count; ++i) nodes.push_back(pool.at(next++).get());
    return nodes;
  };
  TTreeLines lines;
  std::vector<TControllerNode*> expected = fresh(5000);
  for (TControllerNode* node : expected) lines.push_back(node);
  constexpr size_t kEnd = size_t(-1);
  struct TStep {
    const char* what;
    size_t first;  // kEnd: after the last line
    size_t removed;
    size_t added;
  };
  const TStep steps[] = {
      {"inside one piece", 10, 5, 3},
      {"across a piece's end", 2040, 20, 0},
      {"many lines where a piece starts", 2048, 0, 5000},
      {"several pieces taken out", 100, 6000, 1},
      {"after the last line", kEnd, 0, 10},
      {"the last lines closed", 3000, kEnd, 0},
      {"a branch at the very start", 0, 3, 4000},
      {"everything closed", 0, kEnd, 0},
      {"into no lines", 0, 0, 7},
  };
  auto check = [&lines, &expected](const char* what) {
    SCOPED_TRACE(what);
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(lines[i], expected[i]) << "line " << i;
    }
    if (!expected.empty()) {
      EXPECT_EQ(lines.FindFirst([&](TControllerNode* node) { return node == expected.back(); }),
                expected.size() - 1);
    }
    EXPECT_EQ(lines.FindFirst([](TControllerNode*) { return false; }), expected.size());
  };
  for (const TStep& step : steps) {
    const size_t first =
        step.first == kEnd ? expected.size() : std::min(step.first, expected.size());
    const size_t removed = step.removed == kEnd ? expected.size() - first : step.removed;
    const std::vector<TControllerNode*> added = fresh(step.added);
    lines.Replace(first, removed, added);
    expected.erase(expected.begin() + qsizetype(first),
                   expected.begin() + qsizetype(first + removed));
    expected.insert(expected.begin() + qsizetype(first), added.begin(), added.end());
    check(step.what);
  }
  // One branch opened and closed again and again at places spread over the lines.
  std::vector<TControllerNode*> more = fresh(9000);
  lines.Replace(3, 0, more);
  expected.insert(expected.begin() + 3, more.begin(), more.end());
  for (size_t round = 0; round < 300; ++round) {
    const size_t at = (round * 997) % expected.size();
    const size_t count = round % 3 == 0 ? 2500 : round % 7;
    std::vector<TControllerNode*> opened(count);
    for (size_t i = 0; i < count; ++i) opened[i] = pool[i].get();
    lines.Replace(at, 0, opened);
    expected.insert(expected.begin() + qsizetype(at), opened.begin(), opened.end());
    if (round % 50 == 0) check("opened");
    lines.Replace(at, count, {});
    expected.erase(expected.begin() + qsizetype(at), expected.begin() + qsizetype(at + count));
  }
  check("opened and closed again");
  // A range past the last line changes nothing.
  lines.Replace(expected.size() + 1, 0, fresh(1));
  lines.Replace(expected.size() - 1, 2, {});
  check("out of range");
}

}  // namespace
