// Employees grouped under their departments: the model's rows in display order as bands are
// opened and closed and the tables change, and the grid over it (bands toggled by a press, the
// colours it paints, columns moved with their fields, a current row set from beside without an
// echo, the first row, header height and current row kept in step with a grid beside it).

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <functional>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "filters/ConditionFilters.h"
#include "foundation/Json.h"
#include "foundation/JsonParser.h"
#include "ui/UITheme.h"
#include "views/HierarchicalGrid.h"
#include "views/HierarchicalModel.h"

namespace {

// Three departments; "Magazyn" has nobody.
const char* kDepartments = R"({"11001":{"id":11001,"symbol":"KS","nazwa":"Księgowość"},)"
                           R"("11002":{"id":11002,"symbol":"MG","nazwa":"Magazyn"},)"
                           R"("11003":{"id":11003,"symbol":"SP","nazwa":"Sprzedaż"}})";

// Four employees, the first met in "Sprzedaż"; Piotr Wiśniewski belongs nowhere.
const char* kEmployees = R"({"1":{"id":1,"nazwisko":"Nowak","imie":"Anna","dzial":"SP"},)"
                         R"("2":{"id":2,"nazwisko":"Kowalski","imie":"Jan","dzial":"KS"},)"
                         R"("3":{"id":3,"nazwisko":"Wiśniewski","imie":"Piotr"},)"
                         R"("4":{"id":4,"nazwisko":"Zielińska","imie":"Maria","dzial":"KS"}})";

// Owner handed to both data models. It is its own option manager and ignores reload requests, so a
// table changes only when a test changes it.
class TOwner : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

// Parses UTF-8 text into a value the caller owns. Used as a temporary, as in Parse(json).get(),
// the value lives to the end of that statement, so the pointer serves only for the call it is
// passed to.
std::unique_ptr<TJsonValue> Parse(const char* json) {
  auto value = PMake<TJsonValue>();
  TJsonParser::Parse(QString::fromUtf8(json), value.get());
  return value;
}

// Records each band change as "row:V" for opened or "row:>" for closed, in the order heard, so a
// test can compare the whole sequence at once.
class TStateListener : public TMasterRowStateChangedListener {
public:
  void MasterRowStateChanged(qint64 bandRow, const TRowData& data) override {
    heard << QStringLiteral("%1:%2").arg(bandRow).arg(data.State == rsExpanded ? "V" : ">");
  }
  QStringList heard;
};

// Records each current row told as "index:id", with "-" in place of the id when no row is given,
// so "-1:-" means that nothing is current.
class TActListener : public TActRowChangedListener {
public:
  void ActRowChanged(qint64 index, TTableRowDstAbs* row) override {
    heard << QStringLiteral("%1:%2").arg(index).arg(row ? QString::number(row->GetRowId())
                                                        : QStringLiteral("-"));
  }
  QStringList heard;
};

// Packs a pixel with red in the lowest byte and blue in the third, the order of the colour
// constants compared below: 0x38BEFF is red FF, green BE, blue 38.
TColor Sample(const QImage& picture, int x, int y) {
  const QRgb rgb = picture.pixel(x, y);
  return static_cast<TColor>(qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16));
}

}  // namespace

// Shared set-up: a database with two tables, a data model over each, and either a bare
// hierarchical model or a grid that brings its own. The hierarchical model gets plain pointers to
// the two data models, so it has to go before Reset replaces them.
class HierarchicalTest : public DataModelTest {
public:
  // Public: the cases of a table reach the tables through the fixture.
  void SetUp() override {
    DataModelTest::SetUp();
    // The factory and the database come before Reset, which builds the data models on top of them.
    standIns.Install<IModelFilterFactory>(&filters);
    db = MakeDataBase();
    // The second number of each field row is its table: 5000 for employees and 5100 for
    // departments, the same ids Reset gives to AddTable.
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000},"5100":{"id":5100}})"),
        JsonObjectOf({FieldRowJson(100, 5000, QStringLiteral("nazwisko"), QStringLiteral("1")),
                      FieldRowJson(101, 5000, QStringLiteral("imie"), QStringLiteral("1")),
                      FieldRowJson(102, 5000, QStringLiteral("dzial"), QStringLiteral("1")),
                      FieldRowJson(110, 5100, QStringLiteral("symbol"), QStringLiteral("1")),
                      FieldRowJson(111, 5100, QStringLiteral("nazwa"), QStringLiteral("1"))}));
    Reset();
  }
  // Fresh tables and models.
  void Reset() {
    // The old data models are dropped before their tables are added again under the same ids, so
    // no model is alive across the exchange.
    details.reset();
    masters.reset();
    departments = db->AddTable(5100, QString::fromUtf8(kDepartments));
    employees = db->AddTable(5000, QString::fromUtf8(kEmployees));
    masters = PMake<TDataBaseModelDst>(&masterOwner);
    masters->SetTable(departments, false, false);
    details = PMake<TDataBaseModelDst>(&detailOwner);
    details->SetTable(employees, false, false);
    // Employees are grouped by "dzial", which holds a department's symbol and not its id; Bind
    // names "symbol" as the matching key.
    details->SetGroupingField(employees->FindField(QStringLiteral("dzial")));
  }
  void TearDown() override {
    // The grid is a child of the window and also held by its own pointer. Were the window
    // destroyed first, it would delete the grid and the pointer would delete it again.
    grid.reset();
    window.reset();
    model.reset();
    details.reset();
    masters.reset();
    DataModelTest::TearDown();
  }
  // With withMasters false the key field is still set but no master model is, which gives the flat
  // list without bands. Matching goes from "dzial" to "symbol": Nowak's "SP" puts her under
  // Sprzedaż.
  void Bind(THierarchicalModel& target, bool withMasters = true) {
    if (withMasters) target.SetMasterModel(masters.get());
    target.SetDetailModel(details.get());
    target.SetKeyField(departments->FindField(QStringLiteral("symbol")));
  }
  // The rows in display order: "> name" or "V name" for a band, "  surname" for a detail row;
  // checks on the way that every look-up of a row agrees with the walk.
  static QStringList Lines(THierarchicalModel& target) {
    QStringList lines;
    std::unique_ptr<TEnumeratorOf<TRowData>> walk = target.GetEnumerator();
    qint64 index = 0;
    while (walk->MoveNext()) {
      const TRowData data = walk->Current();
      // Look-up by index has to give the same row as the walk. GetRowData counts from 0, while
      // IsMasterRow counts from 1, as a grid does below its header; hence the index + 1 further
      // down.
      const TRowData looked = target.GetRowData(index);
      EXPECT_EQ(looked.Row, data.Row) << index;
      EXPECT_EQ(looked.GridData, data.GridData) << index;
      EXPECT_EQ(looked.Master, data.Master) << index;
      EXPECT_EQ(target.IsMasterRow(index + 1), data.Master) << index;
      if (data.Master) {
        // A band with no row of its own is the one that gathers employees without a department; it
        // has no "nazwa" to read, so its caption is supplied here.
        const QString name = data.Row ? data.Row->FindValue(QStringLiteral("nazwa"))->GetString()
                                      : QStringLiteral("Pozostałe");
        lines << (data.State == rsExpanded ? QStringLiteral("V ") : QStringLiteral("> ")) + name;
      } else {
        // Only detail rows are looked up backwards, since the last band has no row to look for.
        EXPECT_EQ(target.IndexOfRow(data.Row), index);
        lines << QStringLiteral("  ") +
                     data.Row->FindValue(QStringLiteral("nazwisko"))->GetString();
      }
      ++index;
    }
    // Catches a walk that stops early or runs on; the index now equals the number of rows walked,
    // which makes it the first one past the end.
    EXPECT_EQ(index, target.GetRowCount());
    const TRowData past = target.GetRowData(index);
    EXPECT_TRUE(!past.Row && !past.GridData && !past.Master) << "past the last row";
    return lines;
  }
  // A grid over the model on a shown window, one column per employee field; the step given is
  // taken before its first paint.
  void ShowGrid(const std::function<void()>& beforeShown = {}) {
    // Needs grid and window to be empty. Assigning over a window that still has its grid would
    // delete the grid through its parent while the grid pointer still held it.
    window = std::make_unique<QWidget>();
    window->resize(400, 400);
    grid = PMake<TDrawHierarchicalGridDst>();
    grid->setParent(window.get());
    grid->setGeometry(0, 0, 400, 400);
    grid->SetScrollBars(TScrollStyle::ssNone);
    Bind(*grid->Model());
    // These become columns 0 and 1. "dzial" gets no column, as the bands already show the
    // grouping.
    for (const char* name : {"nazwisko", "imie"})
      grid->DetailColumnFields()->Add(employees->FindField(QString::fromLatin1(name)));
    grid->MasterCaptionFields()->Add(departments->FindField(QStringLiteral("symbol")));
    grid->MasterCaptionFields()->Add(departments->FindField(QStringLiteral("nazwa")));
    for (int col = 0; col < 2; ++col) grid->SetColWidths(col, 150);
    grid->ReloadModel();
    grid->RebuildModel();
    // Runs after the widths are set and the model is built, so a change made here overrides them
    // and is already in force at the first paint.
    if (beforeShown) beforeShown();
    window->show();
    // Delivers the first paint before the caller goes on.
    QCoreApplication::processEvents();
  }
  QImage Picture() { return grid->viewport()->grab().toImage(); }
  // Presses and releases 5 pixels inside the cell's left edge, at half its height. The bounds are
  // read once, before the press, because toggling a band may move the rows and the release belongs
  // at the same point.
  void PressAt(int col, int row) {
    const TRect cell = grid->GetCellBounds(col, row);
    grid->MouseDown(TMouseButton::mbLeft, 0, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
    grid->MouseUp(TMouseButton::mbLeft, 0, cell.Left + 5, (cell.Top + cell.Bottom) / 2);
  }

  // Members are destroyed from the last to the first, which repeats the order of TearDown: grid,
  // window, model, data models, and their owners after them.
  TFilterModelFilters filters;
  TTestDataBase* db = nullptr;
  TTableDst* departments = nullptr;
  TTableDst* employees = nullptr;
  TOwner masterOwner, detailOwner;
  std::unique_ptr<TDataBaseModelDst> masters, details;
  std::unique_ptr<THierarchicalModel> model;
  std::unique_ptr<QWidget> window;
  std::unique_ptr<TDrawHierarchicalGridDst> grid;
};

// Each case starts from fresh tables, applies its steps to a loaded model and compares all
// displayed rows. SetRowState takes the number of the band among the bands shown, not a row
// number: with Magazyn left out, 0 is Księgowość, 1 Sprzedaż and 2 the rows without a department.
TEST_F(HierarchicalTest, BandsAndTheirRowsFollowStatesReloadsAndChangedTables) {
  struct Case {
    const char* name;
    bool withMasters;
    std::function<void(HierarchicalTest&, THierarchicalModel&)> steps;
    QStringList lines;
    // Rows expected in the masters' own grid data, which counts departments without employees too:
    // 3 although Magazyn gets no band, and 4 once Zarząd is added.
    int masterRows = 3;
  };
  // Cases that change a table after the first load call this again before the rows are compared.
  auto load = [](THierarchicalModel& m) {
    m.Reload();
    m.Rebuild();
  };
  auto addEmployee = [](HierarchicalTest& t, const char* json) {
    t.employees->AddRowFromJson(Parse(json).get());
  };
  const Case cases[] = {
      {"a master without rows is left out, rows without one go last",
       true,
       [](HierarchicalTest&, THierarchicalModel&) {},
       {"> Księgowość", "> Sprzedaż", "> Pozostałe"}},
      {"an expanded band shows its rows in order",
       true,
       [](HierarchicalTest&, THierarchicalModel& m) { m.SetRowState(0, rsExpanded); },
       {"V Księgowość", "  Kowalski", "  Zielińska", "> Sprzedaż", "> Pozostałe"}},
      {"every band expanded",
       true,
       [](HierarchicalTest&, THierarchicalModel& m) {
         // The bound is inclusive because the band for rows without a master comes after the last
         // master's band.
         for (int i = 0; i <= m.MasterCount(); ++i) m.SetRowState(i, rsExpanded);
       },
       {"V Księgowość", "  Kowalski", "  Zielińska", "V Sprzedaż", "  Nowak", "V Pozostałe",
        "  Wiśniewski"}},
      {"expanded then collapsed again",
       true,
       [](HierarchicalTest&, THierarchicalModel& m) {
         m.SetRowState(1, rsExpanded);
         m.SetRowState(1, rsCollapsed);
         m.SetRowState(2, rsExpanded);
       },
       {"> Księgowość", "> Sprzedaż", "V Pozostałe", "  Wiśniewski"}},
      {"a reload with as many masters keeps the states",
       true,
       [load, addEmployee](HierarchicalTest& t, THierarchicalModel& m) {
         m.SetRowState(1, rsExpanded);
         // The new employee joins a department that already has a band, so the number of masters
         // shown stays at two and Sprzedaż stays open.
         addEmployee(t, R"({"id":5,"nazwisko":"Wójcik","imie":"Ewa","dzial":"SP"})");
         load(m);
       },
       {"> Księgowość", "V Sprzedaż", "  Nowak", "  Wójcik", "> Pozostałe"}},
      {"a reload with another number of masters collapses every band",
       true,
       [load, addEmployee](HierarchicalTest& t, THierarchicalModel& m) {
         m.SetRowState(0, rsExpanded);
         m.SetRowState(2, rsExpanded);
         // Magazyn gets its first employee and with it a band, so two masters become three. Band 1
         // is now Magazyn, and the states held by number no longer fit.
         addEmployee(t, R"({"id":5,"nazwisko":"Wójcik","imie":"Ewa","dzial":"MG"})");
         load(m);
       },
       {"> Księgowość", "> Magazyn", "> Sprzedaż", "> Pozostałe"}},
      {"no row without a master: no last band",
       true,
       [load](HierarchicalTest& t, THierarchicalModel& m) {
         m.SetRowState(0, rsExpanded);
         // Row 3 is Wiśniewski, the only employee without a department, so the last band goes with
         // him. The number of masters is unchanged and band 0 stays open.
         t.employees->RemoveRow(t.employees->FindRowById(3), false);
         load(m);
       },
       {"V Księgowość", "  Kowalski", "  Zielińska", "> Sprzedaż"}},
      {"a master without a key takes none of the rows without a master",
       true,
       [load](HierarchicalTest& t, THierarchicalModel& m) {
         // Zarząd has no symbol and Wiśniewski no "dzial". Two missing keys must not count as a
         // match, or he would move from the last band to Zarząd.
         t.departments->AddRowFromJson(Parse(R"({"id":11004,"nazwa":"Zarząd"})").get());
         load(m);
         m.SetRowState(2, rsExpanded);
       },
       {"> Księgowość", "> Sprzedaż", "V Pozostałe", "  Wiśniewski"},
       4},
      {"without a master model the rows follow one another",
       false,
       [](HierarchicalTest&, THierarchicalModel&) {},
       {"  Nowak", "  Kowalski", "  Wiśniewski", "  Zielińska"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    // Made inside the loop, so it is gone before the next Reset replaces the data models it points
    // to.
    auto m = THierarchicalModel::CreateModel();
    Bind(*m, c.withMasters);
    load(*m);
    c.steps(*this, *m);
    EXPECT_EQ(Lines(*m), c.lines);
    EXPECT_EQ(masters->GetGrid()->GetRowCount(), c.masterRows)
        << "the masters' grid data keeps its rows";
  }
}

// Listeners get two kinds of number: a band's row counts from 1, the current row's index from 0.
TEST_F(HierarchicalTest, StateAndActRowListenersHearUnlessSuppressed) {
  model = THierarchicalModel::CreateModel();
  Bind(*model);
  model->Reload();
  model->Rebuild();
  TStateListener states;
  TActListener acts;
  model->AddMasterRowStateChangedListener(&states);
  model->AddActRowChangedListener(&acts);
  model->SetRowState(0, rsExpanded);  // bands at rows 1, 4 and 5
  model->SetRowState(2, rsExpanded);
  // Zielińska is at index 2, after the Księgowość band and Kowalski, so "2:4" is heard.
  model->SetDetailActRow(employees->FindRowById(4));
  model->SetDetailActRow(employees->FindRowById(1));  // not shown: Sprzedaż is closed
  model->SetDetailActRow(nullptr);
  // From here to the matching call neither listener may hear anything, though the changes
  // themselves still take effect.
  model->SetSuppressed(true);
  model->SetRowState(1, rsExpanded);
  model->SetDetailActRow(employees->FindRowById(3));
  model->SetSuppressed(false);
  // The second band heard is at row 5 and not 3, because Księgowość was already open and its two
  // employees push the later bands down.
  EXPECT_EQ(states.heard, QStringList({"1:V", "5:V"}));
  EXPECT_EQ(acts.heard, QStringList({"2:4", "-1:1", "-1:-"}));
  EXPECT_EQ(details->GetActRow(), employees->FindRowById(3)) << "suppressed, still set";
  EXPECT_EQ(model->GetDetailActRow(), employees->FindRowById(3));
}

// Follows the toggling of bands and the masters' current row through a chain of presses. Each
// press works on the rows left by the one before, so the row numbers hold only in this order.
TEST_F(HierarchicalTest, APressOnABandTogglesItAndTheMastersActRow) {
  ShowGrid();
  const auto book = departments->FindRowById(11001), sales = departments->FindRowById(11003);
  // The header and three closed bands.
  ASSERT_EQ(grid->RowCount(), 4);
  EXPECT_EQ(grid->SpanningRows, std::vector<qint64>({1, 2, 3}));
  // Each caption field is followed by three spaces, the last one too.
  EXPECT_EQ(grid->GetMasterCaption(book), QStringLiteral("KS   Księgowość   "));
  EXPECT_EQ(grid->GetMasterCaption(nullptr), QStringLiteral("Pozostałe"));

  PressAt(0, 2);  // Sprzedaż opens
  EXPECT_EQ(grid->Model()->GetRowState(1), rsExpanded);
  EXPECT_EQ(masters->GetActRow(), sales);
  EXPECT_EQ(grid->RowCount(), 5);
  // Nowak takes row 3 and moves the last band from 3 to 4.
  EXPECT_EQ(grid->SpanningRows, std::vector<qint64>({1, 2, 4}));
  PressAt(0, 1);  // Księgowość opens and becomes the master act row
  EXPECT_EQ(masters->GetActRow(), book);
  // Kowalski and Zielińska take rows 2 and 3, so Sprzedaż moves to 4, Nowak to 5 and the last band
  // to 6.
  EXPECT_EQ(grid->SpanningRows, std::vector<qint64>({1, 4, 6}));
  PressAt(0, 4);  // Sprzedaż closes; the act row is another master's and stays
  EXPECT_EQ(grid->Model()->GetRowState(1), rsCollapsed);
  EXPECT_EQ(masters->GetActRow(), book);
  PressAt(0, 1);  // Księgowość closes and lets go of the act row
  EXPECT_EQ(masters->GetActRow(), nullptr);
  EXPECT_EQ(grid->RowCount(), 4);
  PressAt(0, 3);  // "Pozostałe" opens
  EXPECT_EQ(grid->Model()->GetRowState(2), rsExpanded);
  EXPECT_EQ(grid->RowCount(), 5);
  // A press on a detail row makes it the detail act row and toggles nothing.
  PressAt(1, 4);
  EXPECT_EQ(details->GetActRow(), employees->FindRowById(3));
  EXPECT_EQ(grid->RowCount(), 5);
}

// A press in a window that another window keeps inactive (no window manager activates it) still
// moves the current row, on a band as on a detail row.
TEST_F(HierarchicalTest, APressInAnInactiveWindowMovesTheCurrentRow) {
  ShowGrid();
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  QCoreApplication::processEvents();
  // The premise of the test: with the window active, the presses below would prove nothing.
  ASSERT_FALSE(window->isActiveWindow());
  PressAt(0, 2);  // Sprzedaż opens
  EXPECT_EQ(grid->Row(), 2);
  EXPECT_EQ(grid->Model()->GetRowState(1), rsExpanded);
  // Takes activation away again in case the first press gave it to the grid's window, so that the
  // second press meets the same condition.
  QApplication::setActiveWindow(&other);
  // Row 3 is Nowak, shown under the Sprzedaż band just opened at row 2.
  PressAt(1, 3);
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_NE(details->GetActRow(), nullptr);
}

// Compares single pixels with exact colours, so the sampled points have to stay clear of text and
// grid lines.
TEST_F(HierarchicalTest, StripesBandGradientAndTheCurrentRowArePaintedInTheirColours) {
  ShowGrid();
  grid->Model()->SetRowState(0, rsExpanded);
  grid->Model()->SetRowState(2, rsExpanded);
  // The states were set on the model directly; the grid has to take over the new rows before row 6
  // can be selected.
  grid->UpdateRows();  // KS band 1, Kowalski 2, Zielińska 3, SP band 4, Pozostałe 5, Wiśniewski 6
  grid->SetRow(6);
  QCoreApplication::processEvents();
  const QImage picture = Picture();
  // Samples three quarters across the cell, 112 of 150 pixels, right of the short names and left
  // of the grid line; dy counts down from the cell's top.
  auto at = [&](int col, int row, int dy) {
    const TRect cell = grid->GetCellBounds(col, row);
    return Sample(picture, cell.Left + cell.Width() * 3 / 4, cell.Top + dy);
  };
  const int rowHeight = 45;
  EXPECT_EQ(grid->GetRowHeights(0), 32);
  EXPECT_EQ(grid->GetRowHeights(2), rowHeight);
  EXPECT_EQ(grid->Options(), 0x35A85);
  // Grid rows count from the header: row 3 is odd, row 2 even.
  EXPECT_EQ(at(1, 3, rowHeight / 2), TColor(0xFFFFFF));
  EXPECT_EQ(at(1, 2, rowHeight / 2), TColor(0xF4F4F4));
  // The band's gradient, top to bottom, below its text's reach.
  EXPECT_EQ(at(1, 1, 0), TColor(0xFEF1FE));
  EXPECT_EQ(at(1, 1, rowHeight - 1), TColor(0xDFC3DF));
  EXPECT_EQ(at(1, 4, 0), TColor(0xFEF1FE));
  // The current row: one frame over its top and bottom edges, the gradient between them
  // starting from its top colour.
  EXPECT_EQ(at(1, 6, 0), TColor(0x38BEFF));
  EXPECT_EQ(at(1, 6, rowHeight - 1), TColor(0x38BEFF));
  const TColor nearTop = at(1, 6, 1);
  // Shifts 0, 8 and 16 pick red, green and blue. One pixel below the frame the gradient may
  // already have left its top colour, so each may differ by up to 2.
  for (int shift : {0, 8, 16})
    EXPECT_NEAR(int((nearTop >> shift) & 0xFF), int((0xDEF4FF >> shift) & 0xFF), 2) << shift;
  // The grid line at a cell's right edge.
  const TRect cell = grid->GetCellBounds(0, 3);
  // Right lies one past the cell, so Right - 1 is its last column of pixels.
  EXPECT_EQ(Sample(picture, cell.Right - 1, cell.Top + 10), TColor(0xDDDDDD));
}

// A band's caption is written as at its first paint after whatever changed it: a grid painted
// before the change shows what a grid first painted after it shows.
TEST_F(HierarchicalTest, ABandCaptionFollowsItsStateTextAndRoom) {
  struct TCase {
    const char* name;
    std::function<void(HierarchicalTest&)> change;
  };
  const TCase cases[] = {
      {"band opened",
       [](HierarchicalTest& t) {
         t.grid->Model()->SetRowState(0, rsExpanded);
         t.grid->UpdateRows();
       }},
      {"department renamed",
       [](HierarchicalTest& t) {
         // Writes into the row's value with no reload after it, so the painted caption has to
         // notice the new text by itself.
         t.departments->FindRowById(11001)
             ->FindValue(QStringLiteral("nazwa"))
             ->SetText(QStringLiteral("Kadry i płace, księgowość"));
       }},
      {"band narrowed to two lines",
       [](HierarchicalTest& t) {
         for (int col = 0; col < 2; ++col) t.grid->SetColWidths(col, 30);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The grid's model points at the data models, so grid and window go before Reset.
    grid.reset();
    window.reset();
    Reset();
    ShowGrid();
    const QImage before = Picture();
    c.change(*this);
    grid->viewport()->update();
    QCoreApplication::processEvents();
    const QImage changed = Picture();
    // Guards the comparison below: a change that altered nothing on screen would make it pass
    // without testing anything.
    EXPECT_NE(changed, before);
    grid.reset();
    window.reset();
    // The tables are not reset here, so a renamed department is renamed once more to the same
    // text. Band states and widths belong to the new grid and do need the change again.
    ShowGrid([&] { c.change(*this); });
    EXPECT_EQ(changed, Picture());
  }
}

// Fields are compared by pointer: moving column 0 to 1 swaps the two entries of the field list,
// and moving it back restores them.
TEST_F(HierarchicalTest, AMovedColumnTakesItsFieldAlong) {
  ShowGrid();
  TFieldDstAbs* surname = employees->FindField(QStringLiteral("nazwisko"));
  TFieldDstAbs* name = employees->FindField(QStringLiteral("imie"));
  grid->MoveColumnTo(0, 1);
  ASSERT_EQ(grid->DetailColumnFields()->Count(), 2);
  EXPECT_EQ(grid->DetailColumnFields()->GetField(0), name);
  EXPECT_EQ(grid->DetailColumnFields()->GetField(1), surname);
  grid->MoveColumnTo(1, 0);
  EXPECT_EQ(grid->DetailColumnFields()->GetField(0), surname);
  EXPECT_EQ(grid->ColCount(), 2);
}

// A row set through the listener moves the grid and the detail model but tells nobody, otherwise
// two linked grids would keep answering each other.
TEST_F(HierarchicalTest, ARowSetFromBesideIsNotToldBack) {
  ShowGrid();
  grid->Model()->SetRowState(0, rsExpanded);
  grid->UpdateRows();
  TActListener acts;
  grid->Model()->AddActRowChangedListener(&acts);
  // Data row 2 is Zielińska (grid row 3).
  grid->GetActCellChangedListener()->ActCellChanged(2, 7);
  // The header takes grid row 0, so data row 2 is grid row 3.
  EXPECT_EQ(grid->Row(), 3);
  EXPECT_EQ(details->GetActRow(), employees->FindRowById(4));
  EXPECT_TRUE(acts.heard.isEmpty());
  // A model left suppressed would also keep silent about the user's next move, checked below.
  EXPECT_FALSE(grid->Model()->IsSuppressed());
  // The user's own move is told.
  grid->SetRow(2);
  EXPECT_EQ(acts.heard, QStringList({"1:2"}));
  // A band carries no detail row.
  grid->SetRow(1);
  EXPECT_EQ(acts.heard, QStringList({"1:2", "-1:-"}));
  EXPECT_EQ(details->GetActRow(), nullptr);
}

// Links a grid with two fixed rows to this one with a single header row, so equal data rows differ
// by one in grid row number.
TEST_F(HierarchicalTest, TheFirstRowAndTheHeaderFollowTheGridBeside) {
  ShowGrid();
  for (int i = 0; i <= grid->Model()->MasterCount(); ++i) grid->Model()->SetRowState(i, rsExpanded);
  for (int id : {6, 7, 8, 9, 10, 11, 12})
    employees->AddRowFromJson(
        Parse(QStringLiteral(R"({"id":%1,"nazwisko":"Lewandowski","dzial":"SP"})")
                  .arg(id)
                  .toUtf8()
                  .constData())
            .get());
  grid->ReloadModel();
  grid->RebuildModel();
  // One header, three bands and eleven employees make 15 rows. The bands are still open because
  // the reload kept the number of masters; closed, they would leave only 4.
  ASSERT_GT(grid->RowCount(), 12);
  TCustomDrawGridDst beside;
  beside.SetScrollBars(TScrollStyle::ssNone);
  beside.resize(300, 400);
  beside.SetFixedRows(2);
  beside.SetFixedCols(0);
  // One row more makes up for the second fixed row, so both grids have the same number of data
  // rows.
  beside.SetRowCount(grid->RowCount() + 1);
  beside.SetRowHeights(0, 20);
  beside.SetRowHeights(1, 24);
  grid->SetScheduler(&beside);
  grid->SetTopRow(5);
  EXPECT_EQ(beside.TopRow(), 6) << "the same data row first, under two fixed rows";
  grid->SetTopRow(1);
  EXPECT_EQ(beside.TopRow(), 2);
  // Called by hand to report a change of view beside. The header then follows the two fixed rows:
  // 20 and 24 make 44, and 46 is expected.
  grid->GetViewChangedListener()->ViewChanged(&beside);
  EXPECT_EQ(grid->GetRowHeights(0), 46);
  // Unlinks before the local grid is destroyed at the end of the test. Were the link still in
  // force, top row 3 would move the other grid to 4.
  grid->SetScheduler(nullptr);
  grid->SetTopRow(3);
  EXPECT_EQ(beside.TopRow(), 2) << "unlinked";
}
