// The planning grids offscreen over a small flow: the cursor skipping closed cells, the row sums
// red off the sums their lines must reach, column sums following typed values, the wide mode's
// columns and the highlighted attendance symbols.
#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

#include "datamodel/DataModelTestSupport.h"
#include "editing/EditBuffer.h"
#include "editing/FlowModels.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "views/FlowGrid.h"
#include "views/FlowPanels.h"

namespace {

// Packs red into the low byte and blue into the third, the reverse of QRgb. The colour tests below
// take the channels apart in this order.
TColor Sample(const QImage& picture, int x, int y) {
  const QRgb rgb = picture.pixel(x, y);
  return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

// A text as the string domains keep one.
class TTestText : public TDataDstAbs {
public:
  TTestText() { FKind = TJsonKind::jkString; }
};

class TTextDomain : public TTestDomain {
public:
  TDataDstAbs* CreateData(TDataDefinition* definition) override {
    TDataDstAbs* value = PNew<TTestText>();
    value->SetDefinition(definition);
    return value;
  }
};

// Four workers by four task prototypes; closed cells and the sums each line must reach are
// chosen per test.
class TTestFlowModel : public TFlowModelAbs {
public:
  TTestFlowModel(TDomainDstAbs* text, TDomainDstAbs* number) {
    Add(FHeading.get(), "worker", text);
    // The order here fixes the data column numbers: "7001" is data column 0 and "7004" is 3.
    for (const char* name : {"7001", "7002", "7003", "7004"}) Add(FData.get(), name, number);
    Add(FHidden.get(), "_ext_point_7001", number);
    Add(FHidden.get(), "symbol", &FText);
    // The buffers come after the definitions because each one takes the complete list, hidden
    // fields included. Set can then reach "symbol" and "_ext_point_7001" by name although they are
    // not among the data columns.
    for (int i = 0; i < 4; ++i) {
      FBuffers.push_back(PMake<TDataEditManager>());
      FBuffers.back()->Definitions = GetAllDefinitions();
      FBuffers.back()->InitValues(false, false);
    }
    const char* names[] = {"Anna Kowalczyk", "Marek Wiśniewski", "Ewa Lis", "Tomasz Zając"};
    for (int i = 0; i < 4; ++i) Set(i, "worker", names[i]);
  }
  // Keeps how many values each call brought, so a test can tell no call (an empty list) from a
  // call that was refused.
  bool Commit(const TDataDstSet& changed) override {
    Commits.append(changed.Count());
    return CommitSucceeds;
  }
  bool HasDataToSave() override { return true; }
  QList<int> Commits;
  bool CommitSucceeds = true;
  TDataEditManager* GetRow(int line) override {
    return line >= 0 && line < static_cast<int>(FBuffers.size())
               ? FBuffers[static_cast<size_t>(line)].get()
               : nullptr;
  }
  int GetRowCount() override { return static_cast<int>(FBuffers.size()); }
  // Closed holds the data column first and the line second, both from 0 and without the headings:
  // {1, 0} is grid column 2, row 1.
  bool IsCellReadOnly(int dataColumn, int line) override {
    return Closed.count({dataColumn, line}) > 0;
  }
  bool IsRowSumChecked(int line) override { return Checked.count(line) > 0; }
  // Only "7001" has an extension; the other prototypes get an empty list, which is why their
  // extension sum is expected to be null.
  QList<TDataDefinition*> GetExtensionDefinitionsByName(const QString& name) override {
    if (name != QLatin1String("7001")) return {};
    return {FHidden->FindByName(QStringLiteral("_ext_point_7001"))};
  }
  // Writes straight into the model, past the grid. The value is not counted as changed, and sums
  // already shown need RecomputeSums to follow it.
  void Set(int line, const QString& name, const QString& text) {
    GetRowValue(line, name)->SetText(text);
  }
  // FKept owns the value while FValidRowSums gets the plain pointer, so both last as long as the
  // model.
  void SetValidSum(int line, const QString& text) {
    auto* value = PNew<TJsonValue>();
    value->SetText(text);
    FKept.emplace_back(value);
    FValidRowSums.insert(line, value);
  }

  std::set<std::pair<int, int>> Closed;
  std::set<int> Checked;

private:
  void Add(TDataDefinitionList* list, const char* name, TDomainDstAbs* domain) {
    auto* definition = PNew<TDataDefinition>();
    definition->Name = QString::fromUtf8(name);
    definition->Title = definition->Name;
    definition->Domain = domain;
    list->AddDefinition(definition);
  }
  std::vector<std::unique_ptr<TDataEditManager>> FBuffers;
  std::vector<std::unique_ptr<TJsonValue>> FKept;
  TTextDomain FText;
};

// A panel over a model the test makes; commits are counted, not sent.
class TTestPanel : public TFlowGridDataEditorAbs {
public:
  // FMade is filled before the body runs, and in the body virtual calls already reach this class's
  // CreateModel, which they would not from a base constructor.
  explicit TTestPanel(std::unique_ptr<TTestFlowModel> model) : FMade(std::move(model)) { Build(); }
  // Hands the model over; a second call would return null.
  std::unique_ptr<TFlowModelAbs> CreateModel() override { return std::move(FMade); }

private:
  std::unique_ptr<TTestFlowModel> FMade;
};

class FlowGridTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    // Set before the model is built on this domain, since the tests expect the prototype columns
    // to be summed.
    Domain(QStringLiteral("11"))->Summable = true;
    model =
        std::make_unique<TTestFlowModel>(Domain(QStringLiteral("1")), Domain(QStringLiteral("11")));
  }
  // The sum grids go before the grid they were given, and all three before their parent window: a
  // QWidget deletes its children, so destroying the window first would leave the smart pointers to
  // delete the grids again. The model goes last because the grids hold plain pointers to it.
  void TearDown() override {
    sums.reset();
    columnSums.reset();
    grid.reset();
    window.reset();
    model.reset();
    DataModelTest::TearDown();
  }
  // The editing grid and both sum grids over the model, laid out as a panel lays them out.
  void Show() {
    window = std::make_unique<QWidget>();
    window->resize(800, 400);
    grid = PMake<TFlowGridEditorDst>();
    grid->setParent(window.get());
    grid->setGeometry(0, 0, 600, 300);
    sums = PMake<TRowSumflowGrid>();
    sums->setParent(window.get());
    sums->setGeometry(600, 0, 100, 300);
    columnSums = PMake<TColSumflowGrid>();
    columnSums->setParent(window.get());
    columnSums->setGeometry(0, 310, 600, 40);
    for (TSumFlowGrid* sumGrid :
         {static_cast<TSumFlowGrid*>(sums.get()), static_cast<TSumFlowGrid*>(columnSums.get())}) {
      // The link runs both ways: the editing grid gets the sum grid's listener, and the sum grid
      // gets the editing grid. The tests of typing and scrolling depend on it.
      grid->AddChildGridListener(sumGrid->GetChildGridListener());
      sumGrid->SetEditingGrid(grid.get());
    }
    sums->SetRowSumDomain(Domain(QStringLiteral("11")));
    // All three grids get the model first, then the editing grid is rebuilt, and only then are the
    // sum values created and computed over its columns.
    grid->SetModel(model.get());
    sums->SetModel(model.get());
    columnSums->SetModel(model.get());
    grid->Rebuild();
    sums->BuildSumValues();
    columnSums->BuildSumValues();
    sums->RecomputeSums();
    columnSums->RecomputeSums();
    window->show();
    QCoreApplication::processEvents();
  }
  QString ColumnSum(int dataColumn) {
    TDataDstAbs* sum = columnSums->GetCellValue(grid->FixedCols() + dataColumn, 0);
    return sum ? sum->GetString() : QStringLiteral("<none>");
  }

  std::unique_ptr<TTestFlowModel> model;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<TFlowGridEditorDst> grid;
  std::unique_ptr<TRowSumflowGrid> sums;
  std::unique_ptr<TColSumflowGrid> columnSums;
};

TEST_F(FlowGridTest, ArrowsSkipRunsOfClosedCellsAndStopAtTheEdges) {
  // Grid columns: 0 the worker, 1..4 the prototypes; rows: 0 the titles, 1..4 the workers.
  model->Closed = {{1, 0}, {2, 0}, {0, 2}, {0, 3}, {2, 3}, {1, 2}};
  // In grid coordinates the closed cells of row 1 are columns 2 and 3, so a step right from column
  // 1 lands on 4. In column 1 rows 3 and 4 are closed, so a step down from row 2 finds no open
  // cell.
  Show();
  struct Case {
    int col, row, colStep, rowStep;
    int endCol, endRow;
    // False when the neighbouring cell is already outside the data area. A step that meets closed
    // cells up to the edge returns true although the cursor stays where it was.
    bool result;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 4, 1, true},    // over the closed run of line 0
      {4, 1, -1, 0, 1, 1, true},   // back over it
      {1, 1, -1, 0, 1, 1, false},  // the heading column is not entered
      {1, 1, 0, -1, 1, 1, false},  // nor the title row
      {1, 2, 0, 1, 1, 2, true},    // a closed run down to the last row: stays, as the edge
      {4, 4, 0, 1, 4, 4, false},   // the last row
      {4, 3, 0, 1, 4, 4, true},   {2, 4, 0, -1, 2, 2, true},  // up over the closed cell of line 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.col << "," << c.row << " by " << c.colStep << "," << c.rowStep);
    grid->MoveCurrentCell(c.col, c.row, true, true);
    // The start is asserted because a move to a closed cell is refused, and the step would then be
    // tried from the wrong place.
    ASSERT_EQ(grid->Col(), c.col);
    ASSERT_EQ(grid->Row(), c.row);
    EXPECT_EQ(grid->MoveCursor(c.colStep, c.rowStep), c.result);
    EXPECT_EQ(grid->Col(), c.endCol);
    EXPECT_EQ(grid->Row(), c.endRow);
  }
  // A click cannot make a closed cell current either.
  grid->MoveCurrentCell(4, 1, true, true);
  // Column 2 of row 1 is closed, so the cursor stays in column 4 from the move before.
  grid->MoveCurrentCell(2, 1, true, true);
  EXPECT_EQ(grid->Col(), 4);
}

TEST_F(FlowGridTest, RowSumsAreRedOffTheirValidSumsAndAnEmptyRedSumShowsZero) {
  model->Set(0, "7001", "21600000");
  model->Set(0, "7002", "7200000");
  model->Set(1, "7001", "27000000");
  model->Set(3, "7003", "3600000");
  model->Checked = {0, 1, 2};
  model->SetValidSum(0, "28800000");
  model->SetValidSum(1, "28800000");
  model->SetValidSum(2, "14400000");
  Show();
  struct Case {
    int line;
    bool valid;
    QString text;
  };
  const Case cases[] = {
      {0, true, "28800000"},   // reaches its sum
      {1, false, "27000000"},  // half an hour short
      {2, false, "00:00"},     // nothing where four hours are due
      {3, false, "3600000"},   // a line not compared must stay empty
  };
  // The painted picture is examined as well, so the test covers the colour the user sees and not
  // just the answer of IsRowSumValid.
  const QImage picture = sums->viewport()->grab().toImage();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Row 0 of the sum grid is the title row, so line n is shown in row n + 1.
    EXPECT_EQ(sums->IsRowSumValid(c.line + 1), c.valid);
    EXPECT_EQ(sums->SumText(c.line + 1), c.text);
    const TRect cell = sums->GetCellBounds(0, c.line + 1);
    bool red = false;
    for (int x = cell.Left; x < cell.Right; ++x)
      for (int y = cell.Top; y < cell.Bottom; ++y) {
        const TColor color = Sample(picture, x, y);
        // One pixel with strong red and weak green and blue is enough. Thresholds are used because
        // text edges blend with the background.
        red = red || ((color & 0xFF) > 180 && ((color >> 8) & 0xFF) < 90 && (color >> 16) < 90);
      }
    EXPECT_EQ(red, !c.valid);
  }
  // An empty line that is not compared is not red.
  model->Set(3, "7003", "");
  // Needed because the value was cleared in the model directly, without the grid noticing.
  sums->RecomputeSums();
  EXPECT_TRUE(sums->IsRowSumValid(4));
  EXPECT_EQ(sums->SumText(4), "");
}

TEST_F(FlowGridTest, TypedValuesMoveTheSumsAndAreCollectedOnce) {
  model->Set(0, "7001", "3600000");
  model->Set(1, "7001", "1800000");
  Show();
  EXPECT_EQ(ColumnSum(0), "5400000");
  grid->MoveCurrentCell(1, 3, true, true);
  grid->SetEditText(1, 3, QStringLiteral("900000"));
  // The second text replaces the first in the same cell. The column sum becomes 5400000 + 1200000
  // = 6600000, with nothing left of the 900000, and the cell counts as one change.
  grid->SetEditText(1, 3, QStringLiteral("1200000"));
  EXPECT_EQ(ColumnSum(0), "6600000");
  EXPECT_EQ(sums->GetCellValue(0, 3)->GetString(), "1200000");
  EXPECT_EQ(grid->GetChangedValues().Count(), 1);
  // A closed cell takes nothing.
  model->Closed = {{1, 3}};
  grid->SetEditText(2, 4, QStringLiteral("600000"));
  EXPECT_EQ(ColumnSum(1), "");
  // A reload forgets what was changed.
  grid->Rebuild();
  EXPECT_TRUE(grid->GetChangedValues().IsEmpty());
}

TEST_F(FlowGridTest, AReloadDropsTheEditorsTextInsteadOfWritingItIntoTheNewLoad) {
  model->Set(0, "7001", "3600000");
  Show();
  // The editor over the first cell took its text before the grid knew the model.
  grid->SetModel(model.get());
  grid->Rebuild();
  // The cursor leaves the first cell and then changes line, so an editor still holding its old
  // text would have the chance to write it back.
  grid->MoveCurrentCell(2, 1, true, true);
  grid->MoveCurrentCell(1, 2, true, true);
  EXPECT_EQ(model->GetRowValue(0, "7001")->GetString(), "3600000");
  EXPECT_TRUE(grid->GetChangedValues().IsEmpty());
}

TEST_F(FlowGridTest, APastedTableLandsInItsColumnsAndPassesOverClosedCells) {
  struct Case {
    const char* name;
    int col, row;
    QString text;
    // Counts the cells written, empty ones included, but not closed cells or those beyond the
    // grid. In "\t\t7\r\n\t8" the first line writes three cells and the second one, because the 8
    // meets the closed cell: 4 in all.
    int written;
    // Line, column name, text expected after the paste.
    std::vector<std::tuple<int, const char*, QString>> expected;
  };
  const Case cases[] = {
      {"3 x 2 at the last row",
       1,
       4,
       "1\t2\n3\t4\n5\t6\n",
       2,
       {{3, "7001", "1"}, {3, "7002", "2"}, {2, "7001", ""}}},
      {"past the last column", 3, 1, "1\t2\t3\t4", 2, {{0, "7003", "1"}, {0, "7004", "2"}}},
      // Empty cells are written too; the closed cell of line 1 keeps its value.
      {"leading tabs keep their columns",
       1,
       1,
       "\t\t7\r\n\t8",
       4,
       {{0, "7001", ""}, {0, "7003", "7"}, {1, "7001", ""}, {1, "7002", ""}}},
      {"a closed cell is passed over",
       1,
       2,
       "5\t6\t7",
       2,
       {{1, "7001", "5"}, {1, "7002", ""}, {1, "7003", "7"}}},
      {"a last empty line is no line", 1, 3, "9\r\n\r\n", 2, {{2, "7001", "9"}, {3, "7001", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    model =
        std::make_unique<TTestFlowModel>(Domain(QStringLiteral("1")), Domain(QStringLiteral("11")));
    model->Closed = {{1, 1}};
    Show();
    grid->MoveCurrentCell(c.col, c.row, true, true);
    EXPECT_EQ(grid->PasteText(c.text), c.written);
    // An empty text pasted over an empty cell also counts as a change, so both numbers agree.
    EXPECT_EQ(grid->GetChangedValues().Count(), c.written);
    for (const auto& [line, name, text] : c.expected)
      EXPECT_EQ(model->GetRowValue(line, QString::fromUtf8(name))->GetString(), text)
          << line << " " << name;
    // The grids must go before the next round replaces the model they point to, and before Show
    // replaces the window that is their parent.
    sums.reset();
    columnSums.reset();
    grid.reset();
  }
}

TEST_F(FlowGridTest, WideModeWidensEveryDataColumnBy28AndSumsTheExtensions) {
  model->Set(0, "_ext_point_7001", "12");
  model->Set(2, "_ext_point_7001", "4");
  Show();
  EXPECT_EQ(grid->GetColWidths(0), 150);
  QList<int> before;
  for (int col = 1; col < grid->ColCount(); ++col) before << grid->GetColWidths(col);
  EXPECT_EQ(before, QList<int>({70, 70, 70, 70}));
  grid->SetWideColumns(true);
  for (int col = 1; col < grid->ColCount(); ++col)
    EXPECT_EQ(grid->GetColWidths(col), before[col - 1] + 28) << col;
  EXPECT_EQ(grid->GetColWidths(0), 150);
  // The sums below follow the widths.
  EXPECT_EQ(columnSums->GetColWidths(1), 98);
  // The sum grid has a wide mode of its own: its widths followed the editing grid above, before
  // this switch was set.
  columnSums->SetWideMode(true);
  ASSERT_TRUE(columnSums->GetExtensionSum(0));
  EXPECT_EQ(columnSums->GetExtensionSum(0)->GetString(), "16");
  EXPECT_EQ(columnSums->GetExtensionSum(1), nullptr);
  grid->SetWideColumns(true);
  EXPECT_EQ(grid->GetColWidths(1), 98) << "switching on twice widens once";
  // Switching off once undoes it, 98 back to 70, even after switching on twice.
  grid->SetWideColumns(false);
  EXPECT_EQ(grid->GetColWidths(1), 70);
}

TEST_F(FlowGridTest, EachKindOfGridLaysItsColumnsOutAtItsOwnWidths) {
  struct Case {
    const char* kind;
    std::function<std::unique_ptr<TFlowGridEditorDst>()> make;
    // The heading width is checked at three moments because it can differ at each: the month grid
    // has 40 as made, 70 after Rebuild and 150 once the widths are applied again.
    int firstBefore;  // column 0 as made, before any layout
    int first;        // column 0 after the layout
    int data;
    int firstApplied;  // column 0 after the column widths are applied again
  };
  const Case cases[] = {
      {"day", [] { return PMake<TFlowGridEditorDst>(); }, 70, 150, 70, 150},
      // The heading columns narrow after the layout only.
      {"month of symbols", [] { return PMake<TMonthGridEditorDst>(); }, 40, 70, 40, 150},
      {"edit sheet", [] { return PMake<TEditSheetGridEditorDst>(); }, 180, 200, 90, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Made without a parent or sum grids, and destroyed at the end of the round while the
    // fixture's model still exists.
    std::unique_ptr<TFlowGridEditorDst> made = c.make();
    EXPECT_EQ(made->GetColWidths(0), c.firstBefore);
    made->SetModel(model.get());
    made->Rebuild();
    EXPECT_EQ(made->GetColWidths(0), c.first);
    for (int col = made->FixedCols(); col < made->ColCount(); ++col)
      EXPECT_EQ(made->GetColWidths(col), c.data) << col;
    // Wide mode adds the same 28 to every data column of every kind.
    made->SetWideColumns(true);
    EXPECT_EQ(made->GetColWidths(made->ColCount() - 1), c.data + 28);
    // Applying the widths again must keep the 28 and not add it twice: a month column stays at 40
    // + 28 = 68.
    made->ApplyColumnWidths();
    EXPECT_EQ(made->GetColWidths(0), c.firstApplied);
    EXPECT_EQ(made->GetColWidths(made->ColCount() - 1), c.data + 28);
  }
}

TEST_F(FlowGridTest, SymbolsOtherThanPresenceAreHighlighted) {
  // The symbol shows as a data column in this grid.
  Show();
  struct Case {
    const char* text;
    bool highlighted;
  };
  const Case cases[] = {{"U", true}, {"P", false}, {"p", false}, {"L4", true}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The hidden value is passed to the grid by hand; the cell coordinates given below do not
    // belong to it.
    TDataDstAbs* symbol = model->GetRowValue(1, QStringLiteral("symbol"));
    symbol->SetText(QString::fromUtf8(c.text));
    // Starts as white so that a symbol which is not highlighted can be seen to leave the colour
    // alone.
    TColor color = 0xFFFFFF;
    grid->AdjustCellColor(1, 2, color, symbol, 0, TRect{0, 0, 10, 10});
    EXPECT_EQ(color == 0xDEF4FF, c.highlighted);
  }
}

TEST_F(FlowGridTest, ScrollingEitherGridMovesTheOtherWithoutEcho) {
  model->Set(0, "7001", "3600000");
  Show();
  // Made small so that not all rows and columns fit and both grids have somewhere to scroll.
  grid->setGeometry(0, 0, 200, 60);
  sums->setGeometry(600, 0, 100, 60);
  QCoreApplication::processEvents();
  grid->SetTopRow(3);
  EXPECT_EQ(sums->TopRow(), 3);
  // The grid must settle on the row set last from the other side. Rows are tested in both
  // directions, columns from the editing grid to the column sums.
  sums->SetTopRow(2);
  EXPECT_EQ(grid->TopRow(), 2);
  grid->SetLeftCol(3);
  EXPECT_EQ(columnSums->LeftCol(), 3);
}

}  // namespace

namespace {

TEST_F(FlowGridTest, APanelSavesOnlyWhenWritableAndForgetsWhatItSaved) {
  struct Case {
    const char* name;
    bool readOnly;
    bool commitSucceeds;
    bool saved;
    QList<int> commits;
    // Changes left in the grid after saving: a refused commit keeps them so they can be sent
    // again, and a read-only panel never took the typed text.
    int keptAfter;
  };
  const Case cases[] = {
      {"writable", false, true, true, {1}, 0},
      {"refused by the server", false, false, false, {1}, 1},
      {"read-only", true, true, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto made =
        std::make_unique<TTestFlowModel>(Domain(QStringLiteral("1")), Domain(QStringLiteral("11")));
    made->CommitSucceeds = c.commitSucceeds;
    // Taken before the move so the commits can be read later; it stays valid as long as the panel
    // keeps the model.
    TTestFlowModel* own = made.get();
    TTestPanel panel(std::move(made));
    panel.SetReadOnly(c.readOnly);
    panel.SetShowRowSums(true);
    panel.SetRowSumDomain(Domain(QStringLiteral("11")));
    panel.resize(700, 300);
    panel.Load();
    // The model itself always answers true, so the false for a read-only panel has to come from
    // the panel.
    EXPECT_EQ(panel.HasDataToSave(), !c.readOnly);
    panel.GetGrid()->SetEditText(1, 1, QStringLiteral("3600000"));
    EXPECT_EQ(panel.SaveChanges(), c.saved);
    EXPECT_EQ(own->Commits, c.commits);
    EXPECT_EQ(panel.GetGrid()->GetChangedValues().Count(), c.keptAfter);
  }
}

TEST_F(FlowGridTest, WithoutRowSumsThePanelHidesThemAndItsGridScrollsItself) {
  for (bool show : {true, false}) {
    SCOPED_TRACE(show);
    TTestPanel panel(std::make_unique<TTestFlowModel>(Domain(QStringLiteral("1")),
                                                      Domain(QStringLiteral("11"))));
    panel.SetShowRowSums(show);
    panel.SetRowSumDomain(Domain(QStringLiteral("11")));
    panel.resize(700, 300);
    panel.Load();
    panel.show();
    // isVisible is true only once the parents are shown too, so the panel is shown and its events
    // handled before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.GetRowSums()->isVisible(), show);
    EXPECT_EQ(panel.GetGrid()->ScrollBars(),
              show ? TScrollStyle::ssHorizontal : TScrollStyle::ssBoth);
    // The hidden sums must not take up width: the preferred width is then the content plus 3,
    // without the width of the sum grid.
    EXPECT_EQ(panel.GetPreferredWidth(),
              panel.GetGrid()->GetContentWidth() + (show ? panel.GetRowSums()->width() : 0) + 3);
  }
}

}  // namespace
