// Grids and frames: column widths by type, spans and alignment, rows continued over pages,
// indivisible grids, grids repeated on every page and the lines of the frame styles.

#include <functional>

#include "PrintTestSupport.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "print/GridObjects.h"

namespace {

// Column type constants of the server.
const char* const kAuto = "62";
const char* const kPercent = "64";
const char* const kMm = "84";
const char* const kAvailable = "216";

// The text in `more` goes right behind the type's value, so it must be empty or open with a comma:
// Column(kMm, R"(,"width":40)") gives {"id_sys_const_list-column_type":"84","width":40}.
QString Column(const char* type, const char* more = "") {
  return QStringLiteral(R"({"id_sys_const_list-column_type":"%1"%2})")
      .arg(QLatin1String(type), QLatin1String(more));
}

// A cell of a space component (55) of the height at x, y.
QString SpaceCell(int x, int y, double height, const char* more = "") {
  // Places count from 1 and the height is in millimetres. As in Column, `more` must be empty or
  // open with a comma. A very large double is written with an exponent, so 1e300 still reaches the
  // parser as a JSON number.
  return QStringLiteral(
             R"({"id_sys_const_list-print_component_type":"55","x":%1,"y":%2,"min_height":%3%4})")
      .arg(x)
      .arg(y)
      .arg(height)
      .arg(QLatin1String(more));
}

}  // namespace

// The builders are public because the case tables call them through a PrintGridTest reference, and
// C++ refuses protected members through a base-class reference even inside the derived test class.
class PrintGridTest : public PrintTest {
public:
  // A grid (56) or a frame (91) of the columns and cells, with further members.
  template <class T = TPrintGridObject>
  std::unique_ptr<T> Grid(const QString& name, const QStringList& columns, const QStringList& cells,
                          const QString& more = QString()) {
    auto grid = PMake<T>();
    // The manager is set before the definition because the cells are decided while the definition
    // is read, and the user's overrides for them are held by the manager.
    grid->SetManager(&manager);
    grid->SetReport(nullptr);
    grid->SetDefinition(Row(QStringLiteral(R"("name":"%1","grid_columns":[%2],"components":[%3]%4)")
                                .arg(name, columns.join(u','), cells.join(u','), more)));
    return grid;
  }

  // Rows of one 10 mm cell each.
  static QStringList Rows(int count, double height = 10) {
    QStringList cells;
    for (int y = 1; y <= count; ++y) cells.append(SpaceCell(1, y, height));
    return cells;
  }
};

// Fixed widths are taken first, a percentage is taken of the width without the gaps, and what
// remains is shared by the available columns. In the first case 190 - 40 = 150 mm gives two shares
// of 75. In the second the gaps are 2 + 1 + 2 = 5 mm, so 50 percent of 185 is 92.5; the 20 mm
// column does not reduce that base.
TEST_F(PrintGridTest, ColumnWidthsFollowTheirTypes) {
  const QString noGaps = QStringLiteral(R"(,"id_sys_const_list-print_grid_style":155)");
  const QString gaps2and1 = QStringLiteral(
      R"(,"id_sys_const_list-print_grid_style":154,"grid_outer_line_width":2,"grid_inner_line_width":1)");
  // The expected widths are those of the columns in order; the single width is the whole grid with
  // its gaps, which may be less or more than the 190 mm offered.
  struct TCase {
    const char* name;
    QStringList columns;
    QString style;
    QList<qint64> widths;
    qint64 width;
  } cases[] = {
      {"millimetres and two shares of what is left",
       {Column(kMm, R"(,"width":40)"), Column(kAvailable), Column(kAvailable)},
       noGaps,
       {Mm(40), Mm(75), Mm(75)},
       Mm(190)},
      {"a percent of what the gaps leave",
       {Column(kPercent, R"(,"percent":50)"), Column(kMm, R"(,"width":20)")},
       gaps2and1,
       {Mm(92.5), Mm(20)},
       Mm(4 + 1 + 92.5 + 20)},
      {"a column of no known type is 15 mm; the default column gap is 1.5 mm",
       {Column(kAuto), Column(kMm, R"(,"width":10)")},
       QString(),
       {Mm(15), Mm(10)},
       Mm(26.5)},
      {"no shares when the fixed columns take everything",
       {Column(kMm, R"(,"width":200)"), Column(kAvailable)},
       noGaps,
       {Mm(200), 0},
       Mm(200)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto grid = Grid(QStringLiteral("G"), c.columns, {SpaceCell(1, 1, 5)}, c.style);
    // The column widths depend on the width offered, so they are read only after this call.
    grid->SetWidth(Mm(190));
    QList<qint64> widths;
    for (int j = 0; j < grid->ColumnWidths().Count(); ++j)
      widths.append(grid->ColumnWidths().At(j));
    // Comparing whole lists also catches a missing or an extra column.
    EXPECT_EQ(widths, c.widths);
    EXPECT_EQ(grid->Width(), c.width);
    // The offered width is kept apart from the used one: in the last case the grid is 200 mm wide,
    // yet 190 mm stays the available width.
    EXPECT_EQ(grid->AvailableWidth(), Mm(190));
  }
}

TEST_F(PrintGridTest, CellsSpanColumnsAndACentredGridStandsInTheMiddle) {
  auto grid =
      Grid(QStringLiteral("G"), {Column(kMm, R"(,"width":40)"), Column(kMm, R"(,"width":60)")},
           {SpaceCell(1, 1, 5, R"(,"width_x":2)"), SpaceCell(2, 2, 5)},
           QStringLiteral(R"(,"id_sys_const_list-print_grid_style":155,)"
                          R"("id_sys_const_list-horizontal_align":60)"));
  // The manager takes ownership of the grid, so a plain pointer is kept for the checks; it is
  // valid as long as the manager holds the object.
  TPrintGridObject* kept = grid.get();
  manager.AddBodyObject(std::move(grid));
  manager.LayoutPages();
  ASSERT_EQ(kept->RowCount(), 2);
  // The first cell covers both columns, 40 + 60 = 100 mm, as this style adds no gap between them.
  EXPECT_EQ(kept->GetRow(0)->GetChildren().Item(0)->Width(), Mm(100));
  // Rows and children are indexed from 0 and a row lists only the cells it has, so the cell at x =
  // 2, y = 2 is item 0 of row 1.
  EXPECT_EQ(kept->GetRow(1)->GetChildren().Item(0)->Width(), Mm(60));
  EXPECT_EQ(kept->Width(), Mm(100));
  TRecordingCanvas target;
  manager.SetCanvases(&target, &measuring);
  manager.DrawPage(1);
  auto* piece = dynamic_cast<TPageGridObject*>(manager.Pages().GetPage(1)->BodyObjects().Item(0));
  ASSERT_NE(piece, nullptr);
  // The body's left edge is at the effective left margin (5 mm); 190 mm available, 100 used.
  EXPECT_EQ(piece->Left, Mm(5) + Mm(45));
  TPageObjectAbs* second = piece->FindCell(2, 2);
  ASSERT_NE(second, nullptr);
  // The second column starts where the first one ends: 5 mm margin, 45 mm of centring and 40 mm of
  // the first column.
  EXPECT_EQ(second->Left, Mm(5) + Mm(45) + Mm(40));
  // The top is the 5 mm margin plus the 5 mm height of the first row.
  EXPECT_EQ(second->Top, Mm(5) + Mm(5));
}

// A cell's place and height come from the server: one beyond any page is refused, so that the
// grid neither makes a row for every number up to it nor overflows its arithmetic; the refused
// place counts as none.
TEST_F(PrintGridTest, ACellsPlaceOrHeightBeyondAnyPageIsRefused) {
  // Only the first cell is wholly valid. The second has a row out of range, the third a column and
  // a height, the fourth a column. The lowest int is written as a subtraction because 2147483648
  // does not fit an int literal.
  auto grid =
      Grid(QStringLiteral("G"), {Column(kMm, R"(,"width":40)"), Column(kMm, R"(,"width":60)")},
           {SpaceCell(1, 2, 5), SpaceCell(1, 100000, 7), SpaceCell(-2147483647 - 1, 1, 1e300),
            SpaceCell(2147483647, 2, 5)},
           QStringLiteral(R"(,"id_sys_const_list-print_grid_style":155)"));
  TPrintGridObject* kept = grid.get();
  manager.AddBodyObject(std::move(grid));
  manager.LayoutPages();
  ASSERT_EQ(kept->RowCount(), 2);
  // The cell asking for row 100000 has no row left and falls into the first one, beside the cell
  // that asks for row 1.
  EXPECT_EQ(kept->GetRow(0)->GetChildren().Count(), 2);
  EXPECT_EQ(kept->GetRow(1)->GetChildren().Count(), 2);
  // A refused place does not cost a cell its height: the first row takes its 7 mm from the cell
  // sent to row 100000, while 1e300 adds nothing. The second row is 5 mm high.
  EXPECT_EQ(kept->GetHeight(), Mm(7 + 5));
  EXPECT_EQ(manager.PageCount(), 1);
}

TEST_F(PrintGridTest, GridsContinueRowByRowAndIndivisibleOnesMoveWhole) {
  const QString noGaps = QStringLiteral(R"(,"id_sys_const_list-print_grid_style":155)");
  struct TCase {
    const char* name;
    // Adds the case's objects to the emptied manager. The lambdas hold noGaps by reference, so
    // they may run only within this test.
    std::function<void(PrintGridTest&)> fill;
    // Each piece is its name, top and height in millimetres, pages are parted by a slash, "~" is
    // the room left over and "!" marks a piece that was cut. A page's flow is 273 mm.
    const char* pages;
  } cases[] = {
      {"30 rows continue at the first row that does not fit; one that fits exactly is taken",
       [&](PrintGridTest& t) {
         // The 3 mm block makes the edge exact: 3 + 27 * 10 = 273, so 27 rows stay and three go
         // on.
         t.manager.AddBodyObject(t.Block("A", 3));
         t.manager.AddBodyObject(
             t.Grid(QStringLiteral("G"), {Column(kMm, R"(,"width":40)")}, Rows(30), noGaps));
       },
       "A 0+3, G 3+270 / G 0+30, ~ 30+243"},
      {"an indivisible grid that fits an empty page moves whole",
       [&](PrintGridTest& t) {
         // The 73 mm left would take seven of the ten rows, but the grid needs 100 mm in one
         // piece.
         t.manager.AddBodyObject(t.Block("A", 200));
         t.manager.AddBodyObject(t.Grid(QStringLiteral("G"), {Column(kMm, R"(,"width":40)")},
                                        Rows(10),
                                        noGaps + QStringLiteral(R"(,"indivisible":true)")));
       },
       "A 0+200, ~ 200+73 / G 0+100, ~ 100+173"},
      {"the same grid divisible",
       [&](PrintGridTest& t) {
         // Seven rows fill 70 of the 73 mm left; the other three make the 30 mm on the second
         // page.
         t.manager.AddBodyObject(t.Block("A", 200));
         t.manager.AddBodyObject(
             t.Grid(QStringLiteral("G"), {Column(kMm, R"(,"width":40)")}, Rows(10), noGaps));
       },
       "A 0+200, G 200+70, ~ 270+3 / G 0+30, ~ 30+243"},
      {"a grid on every page starts again with its first row",
       [&](PrintGridTest& t) {
         t.manager.AddBodyObject(t.Grid(QStringLiteral("H"), {Column(kMm, R"(,"width":40)")},
                                        Rows(2),
                                        noGaps + QStringLiteral(R"(,"print_on_every_page":true)")));
         // After H and A only 53 mm are left, so B opens a page, and H takes its 20 mm there
         // first.
         t.manager.AddBodyObject(t.Block("A", 200));
         t.manager.AddBodyObject(t.Block("B", 100));
       },
       "H 0+20, A 20+200, ~ 220+53 / H 0+20, B 20+100, ~ 120+153"},
      {"a row higher than an empty page stands alone, cut at the body's bottom",
       [&](PrintGridTest& t) {
         t.manager.AddBodyObject(t.Block("A", 10));
         // The 300 mm row fits no page, so moving it on again would never help. It gets a page of
         // its own, and the 10 mm row after it goes on to a third.
         t.manager.AddBodyObject(t.Grid(QStringLiteral("G"), {Column(kMm, R"(,"width":40)")},
                                        {SpaceCell(1, 1, 300), SpaceCell(1, 2, 10)}, noGaps));
       },
       "A 0+10, ~ 10+263 / G! 0+273 / G 0+10, ~ 10+263"},
      {"frames keep 2.5 mm outer and 1.5 mm inner gaps",
       [&](PrintGridTest& t) {
         // Two outer gaps, three rows and two inner gaps: 5 + 30 + 3 = 38 mm.
         t.manager.AddBodyObject(t.Grid<TPrintFrameObject>(
             QStringLiteral("F"), {Column(kMm, R"(,"width":40)")}, Rows(3)));
       },
       "F 0+38, ~ 38+235"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share the fixture's manager, so the objects of the case before must go first.
    manager.ClearObjectLists();
    c.fill(*this);
    manager.LayoutPages();
    EXPECT_EQ(Pages(), QLatin1String(c.pages));
  }
}

// The lines are counted on a recording canvas. In a 2 x 2 frame each cell has two horizontal
// sides, which makes 8, and the outer box adds 2, so 10 are expected; the vertical lines count the
// same way.
TEST_F(PrintGridTest, FrameStylesDrawTheirLines) {
  struct TCase {
    const char* style;
    int horizontal, vertical;
  } cases[] = {
      // Default gaps: every side of each of 2 x 2 cells, then the outer box.
      {"", 2 * 2 * 2 + 2, 2 * 2 * 2 + 2},
      // Horizontal lines only.
      {R"(,"id_sys_const_list-print_grid_style":156,"grid_inner_line_width":0.2,)"
       R"("grid_outer_line_width":0.5)",
       2 * 2 * 2 + 2, 0},
      // No lines.
      {R"(,"id_sys_const_list-print_grid_style":155)", 0, 0},
  };
  for (const TCase& c : cases) {
    manager.ClearObjectLists();
    manager.AddBodyObject(Grid<TPrintFrameObject>(
        QStringLiteral("F"), {Column(kMm, R"(,"width":40)"), Column(kMm, R"(,"width":40)")},
        {SpaceCell(1, 1, 5), SpaceCell(2, 1, 5), SpaceCell(1, 2, 5), SpaceCell(2, 2, 5)},
        QString::fromUtf8(c.style)));
    manager.LayoutPages();
    TRecordingCanvas target;
    manager.SetCanvases(&target, &measuring);
    manager.DrawPage(1);
    // The recording canvas lives for one round only, so the manager has to let go of it before the
    // round ends.
    manager.RestoreCanvases();
    EXPECT_EQ(target.HorizontalLines, c.horizontal) << c.style;
    EXPECT_EQ(target.VerticalLines, c.vertical) << c.style;
  }
}

TEST_F(PrintGridTest, AHiddenCellAndAnOverriddenTextAreDecidedWhenTheGridIsRead) {
  std::unique_ptr<TJsonValue> overrides = std::make_unique<TJsonValue>();
  ASSERT_TRUE(TJsonParser::Parse(
      QStringLiteral(R"({"components":{"summary":{"components":{"total":{"new_text":"Razem"},)"
                     R"("note":{"not_visible":true}}}}})"),
      overrides.get()));
  // The overrides have to be in place before the grid is built, as no layout pass follows that
  // could apply them later.
  manager.SetOverrides(std::move(overrides));
  auto grid = Grid(
      QStringLiteral("summary"), {Column(kMm, R"(,"width":40)"), Column(kMm, R"(,"width":40)")},
      {QStringLiteral(
           R"({"name":"total","id_sys_const_list-print_component_type":"54","x":1,"y":1,"text_value":"Suma"})"),
       QStringLiteral(
           R"({"name":"note","id_sys_const_list-print_component_type":"54","x":2,"y":1,"text_value":"Uwaga"})")});
  ASSERT_EQ(grid->RowCount(), 1);
  // The hidden cell is left out of the row altogether, not kept as an invisible child.
  ASSERT_EQ(grid->GetRow(0)->GetChildren().Count(), 1);
  auto* total = dynamic_cast<TPrintTextObject*>(grid->GetRow(0)->GetChildren().Item(0));
  ASSERT_NE(total, nullptr);
  EXPECT_EQ(total->Definition()->TextValue, QStringLiteral("Razem"));
  // The grid's name becomes the cell's parent path, and that path leads to the entry "total"
  // inside "summary".
  EXPECT_EQ(total->ParentPath, QStringLiteral("summary"));
}
