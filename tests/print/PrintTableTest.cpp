// Printed tables over a window's rows: the columns chosen (all, one plus all, groups, empty ones
// dropped), the caption that says how the rows were limited, the title on every page, the body
// flowing over pages and each page's summary of page sum, carried sum and running total, whose
// last total equals the sum of every row added one by one; rows as high as their cells wrap, and
// a zero amount where a column asks for one.

#include <QtCore/QStringList>
#include <algorithm>
#include <functional>
#include <memory>

#include "PrintTestSupport.h"
#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/MultiLineValue.h"
#include "datamodel/SharedValues.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "drawing/PCanvas.h"
#include "editing/DataModel.h"
#include "editing/DomainValues.h"
#include "editing/Domains.h"
#include "editing/ModelSelection.h"
#include "editing/ParserTextVariable.h"
#include "filters/ConditionFilters.h"
#include "filters/RowSelection.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/SimpleObjects.h"
#include "print/TableObjects.h"

namespace {

// A window's manager: its model is the table's.
class TWindowManager : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

// The summary labels in Polish.
class TLabels : public ITextVariableData {
public:
  // Other names get an empty text. The id is ignored, so the labels depend on the name alone.
  QString TranslatedCaption(const QString& name, qint64) override {
    if (name == QLatin1String("on_page")) return QStringLiteral("Na stronie");
    if (name == QLatin1String("prev_page")) return QStringLiteral("Z poprzedniej strony");
    if (name == QLatin1String("total")) return QStringLiteral("Razem");
    return QString();
  }
};

// A value of several lines, as the grids make one for a sub-table's rows inside their parent's
// line; its items are not its own.
class TLinesValue : public TDataDstAbs, public IMultiLineValue {
public:
  // The list may hold null for a line without a value, so a reader has to check each item.
  QList<TDataDstAbs*> GetLineValues() const override { return items; }
  // Null items count as empty, and so does a value with no lines at all, since all_of is true for
  // an empty list.
  bool IsEmpty() const override {
    return std::all_of(items.begin(), items.end(),
                       [](TDataDstAbs* item) { return !item || item->IsEmpty(); });
  }
  // Plain pointers: whoever fills the list keeps the values alive for as long as this one is read.
  QList<TDataDstAbs*> items;
};

// The recording canvas that also keeps where each horizontal line goes.
class TRuleCanvas : public TRecordingCanvas {
public:
  // Only notes the line as "x,y length" in pixels and draws nothing. The test that reads the rules
  // splits them at the comma and the blank.
  void DrawHorzLine(int x, int y, int length) override {
    rules << QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(length);
  }
  QStringList rules;
};

// Ties the window to its model and supplies the text of the active filters, which a test sets
// before it reads the caption.
class TTableSource : public IPrintTableSource {
public:
  TDataBaseModelDst* ManagerModel(TPObject* optionManager) override {
    return optionManager == window ? model : nullptr;
  }
  QString FilterDescription(TPObject*) override { return filters; }
  TPObject* window = nullptr;
  TDataBaseModelDst* model = nullptr;
  QString filters;
};

// Invoice positions: amounts whose sums in doubles are not exact; "uwagi" is never filled.
QString Positions(int count) {
  QStringList rows;
  // The amounts rise by 0.37 from row to row: row 1 has 1001 + 37 = 1038 cents, so 10.38, row 2
  // has 10.75 and row 130 has 58.11. The remainder would first wrap at row 244, so for the counts
  // used here the rows are in ascending order of amount.
  for (int i = 1; i <= count; ++i) {
    const qint64 cents = 1001 + (i * 37) % 9000;
    // The cents are padded to two digits: row 27 has 2000 cents and must read 20.00, not 20.0.
    const QString amount =
        QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QChar(u'0'));
    // The row number fills three places at once, the key, the id and the name, because arg
    // replaces every occurrence of the lowest marker. Ids therefore run from 1 without gaps, which
    // OneByOne relies on.
    rows << QStringLiteral(R"("%1":{"id":%1,"nazwa":"Śruba ocynkowana M%1","netto":"%2"})")
                .arg(i)
                .arg(amount);
  }
  return u'{' + rows.join(u',') + u'}';
}

class PrintTableTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    domains.field = [this](const QString& key) { return registries.FieldDomain(key); };
    standIns.Install<IModelFilterFactory>(&filters);
    standIns.Install<IModelParts>(&parts);
    standIns.Install<IPrintTableSource>(&source);
    db = MakeDataBase();
    // The field "uwagi" is in the dictionary while the generated rows leave it out. It serves as
    // the column that exists but is empty.
    db->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000}})"),
        JsonObjectOf({FieldRowJson(99, 5000, QStringLiteral("id"), QStringLiteral("2")),
                      FieldRowJson(100, 5000, QStringLiteral("nazwa"), QStringLiteral("1")),
                      FieldRowJson(101, 5000, QStringLiteral("netto"), QStringLiteral("12")),
                      FieldRowJson(105, 5000, QStringLiteral("uwagi"), QStringLiteral("1"))}));
    measuring.SetResolution(1200);
    manager.MeasuringCanvas = &measuring;
    manager.TargetCanvas = &measuring;
    // A fixed date keeps the printed output independent of the day the tests run.
    manager.PrintDate = QDate(2026, 3, 9);
  }
  void TearDown() override {
    // The table bodies hold rows of the model's grid, and the model reads a table of the database.
    // They are let go in that order, before the base class cleans up.
    manager.ClearObjectLists();
    model.reset();
    DataModelTest::TearDown();
  }

  // The window shows that many positions.
  void Open(int count) {
    // The old model goes before its table is loaded again. A caller that has already printed must
    // clear the manager's objects first, since their bodies still hold rows of the old grid.
    model.reset();
    table = db->AddTable(5000, Positions(count));
    model = PMake<TDataBaseModelDst>(&window);
    model->SetTable(table, false, false);
    // A fatal check inside a helper returns from the helper only; the calling test goes on.
    ASSERT_NE(model->GetGrid(), nullptr);
    source.window = &window;
    source.model = model.get();
    manager.SetOptionManager(&window);
  }

  // Net amounts per VAT rate as the grid sums them from the positions' rates: "vat.23.netto",
  // "vat.8.netto" and "vat.5.netto" after the grid's own columns.
  void AddVatColumns() {
    auto* grid = dynamic_cast<TGridData*>(model->GetGridData());
    ASSERT_NE(grid, nullptr);
    TDataDefinition* amount = table->FindField(QStringLiteral("netto"))->GetFieldDefinition();
    // The order of adding is the order in the grid: 23, 8, 5. The column tests expect it whatever
    // order a group lists its items in.
    for (const char* rate : {"23", "8", "5"}) {
      const QString name = QStringLiteral("vat.%1.netto").arg(QLatin1String(rate));
      // The new columns and their values come from the definition of "netto", so they format and
      // add like that field.
      std::unique_ptr<IGridColumn> column = amount->CreateGridColumn();
      column->Name = name;
      column->Caption = QStringLiteral("Netto %1%").arg(QLatin1String(rate));
      column->ColumnType = 3;
      ASSERT_NE(grid->AddColumn(std::move(column)), nullptr);
      for (int r = 0; r < grid->GetRowCount(); ++r) {
        TDataDstAbs* value = amount->CreateValue();
        // The text is the row number, a point and the rate: the first row gets 1.23, 1.8 and 1.5.
        // What counts for the tests is that the columns are not empty.
        value->SetText(QStringLiteral("%1.%2").arg(r + 1).arg(QLatin1String(rate)));
        grid->GetRow(r)->GetColumnValues()->AddNamed(name, value);
      }
    }
  }

  // A table of the definition's members (JSON without braces) as the report's body.
  TPrintTableObject* Table(const QString& members) {
    // The parsed definition stays in the fixture, because the table object only points into it.
    rows.push_back(ReadReportComponents(QStringLiteral("[{") + members + QStringLiteral("}]")));
    auto object = PMake<TPrintTableObject>();
    object->SetReport(nullptr);
    object->SetDefinition(dynamic_cast<TReportComponentData*>(rows.back()->GetRow(0)));
    // Taken before the move, which empties the unique pointer. The manager owns the table from
    // then on, so the returned pointer is good until ClearObjectLists().
    TPrintTableObject* made = object.get();
    manager.AddBodyObject(std::move(object));
    return made;
  }

  // The fields of the printed columns, set up for a layout pass.
  static QStringList Fields(TPrintTableObject* table) {
    QStringList fields;
    for (TPrintTableColumnData* column : table->Columns()) fields << column->Field;
    return fields;
  }

  // Per page: "title", "body first-last", "sum page|previous|total" of the column, in order.
  QStringList Pieces(const QString& column) const {
    QStringList pages;
    // Page numbers start at 1, while row indexes in a piece start at 0 and are shown plus one.
    // Pieces of other kinds, such as a spacer, are passed over.
    for (int n = 1; n <= manager.PageCount(); ++n) {
      QStringList pieces;
      for (const auto& piece : manager.Pages().GetPage(n)->BodyObjects()) {
        // Body and summary are grid pieces too, so they have to be recognised before the general
        // grid check below, which would otherwise report them as titles.
        if (auto* body = dynamic_cast<TPageTableBodyObject*>(piece.get())) {
          pieces << QStringLiteral("body %1-%2").arg(body->FirstRow + 1).arg(body->LastRow + 1);
        } else if (auto* sums = dynamic_cast<TPageTableSummary*>(piece.get())) {
          QStringList values;
          // A summary of type 209 gives three values, page, carried and total; type 210 gives one.
          // On a first page the carried value is an empty text, so it reads like "sum a||a", while
          // "-" means the sums have no value for the column at all.
          for (int i = 0; i < sums->Sums()->GetRowCount(); ++i) {
            TDataDstAbs* value = sums->Sums()->GetRow(i)->FindValueByName(column);
            values << (value ? value->GetString() : QStringLiteral("-"));
          }
          pieces << QStringLiteral("sum ") + values.join(u'|');
        } else if (dynamic_cast<TPageGridObject*>(piece.get())) {
          pieces << QStringLiteral("title");
        } else if (auto* text = dynamic_cast<TPageTextObject*>(piece.get())) {
          pieces << QStringLiteral("caption ") + text->ShownText();
        }
      }
      pages << pieces.join(QStringLiteral(", "));
    }
    return pages;
  }

  // The rows' amounts of the column added one by one, from first to last (1-based).
  QString OneByOne(const QString& column, int first, int last) const {
    TFieldDstAbs* field = table->FindField(column);
    // The sum starts from an empty value of the field's own definition and is read with GetString,
    // as Pieces() does. Both texts thus have the same format and rounding. Every id from first to
    // last must exist.
    std::unique_ptr<TDataDstAbs> sum(field->GetFieldDefinition()->CreateValue());
    for (int id = first; id <= last; ++id)
      sum->AddValue(table->FindRowById(id)->FindValue(column), false, false);
    return sum->GetString();
  }

  TDomainRegistries registries;
  TFilterModelFilters filters;
  TFilterModelParts parts;
  TTableSource source;
  TTestDataBase* db = nullptr;
  TTableDst* table = nullptr;
  TWindowManager window;
  std::unique_ptr<TDataBaseModelDst> model;
  // Owns the definitions behind the table objects; as it is declared before the manager, it is
  // destroyed after it.
  std::vector<std::unique_ptr<TTableData>> rows;
  TVirtualCanvas measuring;
  TPrintManager manager;
};

TEST_F(PrintTableTest, TheColumnsAreTheListedOnesGroupsExpandedAndEmptyOnesDropped) {
  struct Case {
    const char* name;
    QString members;
    QStringList fields;
  };
  // The group asks for 8 before 23, yet the columns follow the grid: 23, then 8. Its raw string
  // has the delimiter x because the group's closing bracket is followed by a quote, which would
  // end a plain raw string.
  const Case cases[] = {
      {"no listed columns: every column with a value",
       QString(),
       {"nazwa", "netto", "vat.23.netto", "vat.8.netto", "vat.5.netto"}},
      {"one listed column comes first, then every column",
       R"("table_columns":[{"field":"$order_no","caption":"Lp."}])",
       {"$order_no", "nazwa", "netto", "vat.23.netto", "vat.8.netto", "vat.5.netto"}},
      {"a group takes the columns of its items in grid order",
       R"x("table_columns":[{"field":"nazwa"},{"field":"$vat(8,23)"}])x",
       {"nazwa", "vat.23.netto", "vat.8.netto"}},
      {"an empty column goes",
       R"("table_columns":[{"field":"nazwa"},{"field":"uwagi"},{"field":"netto"}])",
       {"nazwa", "netto"}},
      {"unless it prints when empty",
       R"("table_columns":[{"field":"nazwa"},{"field":"uwagi","print_if_empty":true}])",
       {"nazwa", "uwagi"}},
      {"or the table prints empty columns",
       R"("print_empty_column":true,"table_columns":[{"field":"uwagi"},{"field":"netto"}])",
       {"uwagi", "netto"}},
      {"a column marking the row look is not printed",
       R"("table_columns":[{"field":"nazwa"},{"field":"netto","look_control":true}])",
       {"nazwa"}},
  };
  // One grid serves all cases, as choosing columns for print leaves it unchanged.
  Open(5);
  AddVatColumns();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearObjectLists();
    // The comma is added only when members follow, or the definition would not be valid JSON.
    TPrintTableObject* printed = Table(QStringLiteral(R"("name":"pozycje")") +
                                       (c.members.isEmpty() ? QString() : u',' + c.members));
    // No pages are laid out here: with the manager set, the table can already work out its
    // columns.
    printed->SetManager(&manager);
    EXPECT_EQ(Fields(printed), c.fields);
  }
}

TEST_F(PrintTableTest, TheCaptionSaysHowTheRowsWereLimited) {
  struct Case {
    const char* name;
    QString filters;
    QString search;
    int selected;
    QString caption;
    int rows;
  };
  const QString searchLine =
      QStringLiteral("Wydruk ograniczony do pozycji zawierających ciąg znaków \"M1\"");
  const QString selectionLine =
      QStringLiteral("Wydruk ograniczony do pozycji zaznaczonych przez użytkownika");
  // Among twelve names the text M1 is found in M1, M10, M11 and M12, hence four rows. When filters
  // and a search both apply, their descriptions stand in that order with a carriage return between
  // them.
  const Case cases[] = {
      {"nothing limited", QString(), QString(), 0, QString(), 12},
      {"a search text", QString(), QStringLiteral("M1"), 0, searchLine, 4},
      {"filters, then the search", QStringLiteral("nazwa = Śruba"), QStringLiteral("M1"), 0,
       QStringLiteral("nazwa = Śruba\r") + searchLine, 4},
      {"three marked rows printed alone", QString(), QString(), 3, selectionLine, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The lists are cleared before Open() replaces the model whose rows the previous table still
    // holds.
    manager.ClearObjectLists();
    Open(12);
    source.filters = c.filters;
    model->SetSearchText(c.search);
    // Asked for after the search text is set, so that the rows read below are those the search
    // leaves.
    ASSERT_NE(model->GetGrid(), nullptr);
    QList<IGridRow*> marked;
    // Marks the rows at indexes 1, 3 and 5, that is M2, M4 and M6. A table that simply took the
    // first three rows would have the right count but fail the comparison of rows.
    for (int i = 0; i < c.selected; ++i) marked << model->GetGridData()->GetRow(2 * i + 1);
    model->Selection().SelectRows(marked);
    // Set in every case, so that the choice does not carry over into the next one.
    manager.SelectedRowsOnly = c.selected > 0;
    TPrintTableObject* printed = Table(QStringLiteral(R"("name":"pozycje")"));
    printed->SetManager(&manager);
    EXPECT_EQ(printed->LimitationDescription(), c.caption);
    EXPECT_EQ(printed->Body()->Rows().size(), c.rows);
    if (c.selected > 0) {
      EXPECT_EQ(printed->Body()->Rows(), marked);
    }
    // The selection refers to rows of this model, so it is emptied before the next case makes a
    // new one.
    model->Selection().ClearSelection();
    model->SetSearchText(QString());
  }
}

TEST_F(PrintTableTest, EveryPageEndsWithItsSumTheCarriedSumAndTheRunningTotal) {
  Open(130);
  // Each name contains this word, so the search drops no row but makes the limitation caption
  // appear on the pages.
  model->SetSearchText(QStringLiteral("Śruba"));
  Table(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":209,)"
                       R"("table_columns":[{"field":"nazwa"},{"field":"netto"}])"));
  manager.LayoutPages();
  const QStringList pages = Pieces(QStringLiteral("netto"));
  ASSERT_EQ(pages.size(), 3) << pages.join(QStringLiteral(" / ")).toStdString();
  // Each page: the caption, the title, its rows and its summary; the carried sum is the
  // previous page's running total and the last total the sum of every row.
  int first = 1;
  // Still empty for the first page, where the summary has nothing carried over.
  QString carried;
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n + 1);
    // Pieces() joins with a comma and a blank. An amount with a decimal comma has no blank after
    // it, so it is not cut apart.
    const QStringList pieces = pages[n].split(QStringLiteral(", "));
    ASSERT_EQ(pieces.size(), 4) << pages[n].toStdString();
    EXPECT_EQ(pieces[0],
              QStringLiteral("caption Wydruk ograniczony do pozycji zawierających ciąg znaków "
                             "\"Śruba\""));
    EXPECT_EQ(pieces[1], QStringLiteral("title"));
    // The body must start right after the last row of the previous page, which rules out both gaps
    // and repeats.
    ASSERT_TRUE(pieces[2].startsWith(QStringLiteral("body %1-").arg(first)))
        << pieces[2].toStdString();
    // Takes what follows the hyphen: "body 1-40" gives 40.
    const int last = pieces[2].section(u'-', 1).toInt();
    EXPECT_EQ(pieces[3], QStringLiteral("sum %1|%2|%3")
                             .arg(OneByOne(QStringLiteral("netto"), first, last), carried,
                                  OneByOne(QStringLiteral("netto"), 1, last)));
    // The running total of this page has to return as the carried sum of the next.
    carried = OneByOne(QStringLiteral("netto"), 1, last);
    first = last + 1;
  }
  EXPECT_EQ(first, 131) << "every row printed once";
}

TEST_F(PrintTableTest, ATotalOnlySummaryFollowsTheLastRow) {
  Open(130);
  // Type 210 prints the total alone. The filter description is switched off so that no caption
  // piece can appear.
  Table(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":210,)"
                       R"("dont_print_filter_description":true,)"
                       R"("table_columns":[{"field":"nazwa"},{"field":"netto"}])"));
  manager.LayoutPages();
  const QStringList pages = Pieces(QStringLiteral("netto"));
  ASSERT_EQ(pages.size(), 3);
  EXPECT_FALSE(pages[0].contains(QStringLiteral("sum")));
  EXPECT_FALSE(pages[1].contains(QStringLiteral("sum")));
  EXPECT_TRUE(
      pages[2].endsWith(QStringLiteral(", sum ") + OneByOne(QStringLiteral("netto"), 1, 130)))
      << pages[2].toStdString();
}

TEST_F(PrintTableTest, TheTablesOwnOrderLeavesTheWindowsOrderAlone) {
  Open(6);
  // The rows come in ascending order of amount, 10.38 up to 12.23 for six rows, so sorting them
  // downwards has to reverse them.
  TPrintTableObject* printed = Table(QStringLiteral(
      R"("name":"pozycje","column_to_sort":[{"field":"netto","sort_direction_desc":true}],)"
      R"("table_columns":[{"field":"nazwa"},{"field":"netto"}])"));
  printed->SetManager(&manager);
  auto amounts = [](const QList<IGridRow*>& lines) {
    QStringList texts;
    for (IGridRow* line : lines)
      texts << line->FindValueByName(QStringLiteral("netto"))->GetString();
    return texts;
  };
  // The window's order is noted after the print table has its manager but before its rows are
  // asked for, then compared again at the end.
  const QStringList window = amounts(model->GetGridData()->GetRows().Rows());
  QStringList descending = window;
  std::sort(descending.begin(), descending.end(),
            [](const QString& a, const QString& b) { return a.toDouble() > b.toDouble(); });
  EXPECT_EQ(amounts(printed->Body()->Rows()), descending);
  EXPECT_NE(window, descending) << "the fixture's rows are not in that order already";
  EXPECT_EQ(amounts(model->GetGridData()->GetRows().Rows()), window);
}

TEST_F(PrintTableTest, ACorrectionRowShowsBeforeCorrectionAndAfterOnThreeLines) {
  Open(3);
  // Both settings are needed for the three lines: the field has to take part in corrections and
  // the row has to be marked as one. Only the row with id 2, at index 1 in the body, is marked.
  table->FindField(QStringLiteral("netto"))->GetFieldDefinition()->AdjustBehaviour = 4;
  table->FindRowById(2)->GetRowInfo()->SetAdjust(2);
  TPrintTableObject* printed = Table(
      QStringLiteral(R"("name":"pozycje","dont_print_filter_description":true,"table_columns":[)"
                     R"({"field":"$adjust_title"},{"field":"nazwa"},{"field":"netto"}])"));
  manager.LayoutPages();
  TPrintTableBodyObject* body = printed->Body();
  struct Case {
    int row;
    bool titled;
    int amountLines;
  };
  // The rows around the correction are the control: one line each and no title.
  for (const Case& c : {Case{0, false, 1}, Case{1, true, 3}, Case{2, false, 1}}) {
    SCOPED_TRACE(c.row);
    // The title column has a cell only in the correction row; in the others it is not made at all.
    EXPECT_EQ(body->CellOf(c.row, 0).Made, c.titled);
    // A text without a carriage return splits into one part, so an ordinary amount counts as one
    // line.
    EXPECT_EQ(body->CellOf(c.row, 2).Text.split(u'\r').size(), c.amountLines);
    // Three lines measure as one text: one unit of rounding from three single lines.
    EXPECT_NEAR(double(body->GetRowHeight(c.row)), double(c.amountLines * body->GetRowHeight(0)),
                1.0);
  }
  // The expected order from top to bottom is the value before, the correction itself and the value
  // after.
  const QStringList lines = body->CellOf(1, 2).Text.split(u'\r');
  TDataDstAbs* value = table->FindRowById(2)->FindValue(QStringLiteral("netto"));
  EXPECT_EQ(lines, QStringList({value->GetBeforeValue()->GetPrintText(), value->GetPrintText(),
                                value->GetAlternateValue()->GetPrintText()}));
}

TEST_F(PrintTableTest, AComputedAmountColumnHasAValuePerRowSumsAndLeavesTheWindowsGridAlone) {
  Open(3);
  // The text 2,50 stands in each of the three rows, so the column sums to 7.50. Being marked as
  // sumable brings it into the total.
  TPrintTableObject* printed = Table(QStringLiteral(
      R"("name":"pozycje","id_sys_const_list-summary_type":210,"dont_print_filter_description":true,)"
      R"("table_columns":[{"field":"nazwa"},{"field":"netto"},)"
      R"({"field":"rabat","caption":"Rabat","text_cell":"2,50","sumable":true}])"));
  manager.LayoutPages();
  EXPECT_EQ(Fields(printed), QStringList({"nazwa", "netto", "rabat"}));
  // The expected text comes from a value of the amount field's definition, so the comparison does
  // not depend on how amounts are written.
  std::unique_ptr<TDataDstAbs> expected(
      table->FindField(QStringLiteral("netto"))->GetFieldDefinition()->CreateValue());
  expected->SetAsFloat(7.5);
  EXPECT_EQ(Pieces(QStringLiteral("rabat")),
            QStringList({"title, body 1-3, sum " + expected->GetString()}));
  // The computed column belongs to the printed table only; the grid shown in the window must not
  // gain it.
  EXPECT_EQ(model->GetGridData()->GetColumnList()->FindByName(QStringLiteral("rabat")), nullptr);
  // A second pass computes the values again instead of adding to them.
  manager.LayoutPages();
  EXPECT_EQ(Pieces(QStringLiteral("rabat")),
            QStringList({"title, body 1-3, sum " + expected->GetString()}));
}

TEST_F(PrintTableTest, TheSumsStandUnderTheirColumnsWithOrWithoutTheLabel) {
  TLabels labels;
  standIns.Install<ITextVariableData>(&labels);
  struct Case {
    const char* name;
    QString first;
    bool labelled;
  };
  const Case cases[] = {
      {"a wide first column takes the label", QStringLiteral("nazwa"), true},
      {"a column narrower than the label leaves it out", QStringLiteral("$order_no"), false},
  };
  Open(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearObjectLists();
    // Both tables sum "netto" and differ only in the first column: the name is wide enough for the
    // label, the row number is not.
    TPrintTableObject* printed =
        Table(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":209,)"
                             R"("dont_print_filter_description":true,"table_columns":[)"
                             R"({"field":"%1","caption":"Lp."},{"field":"netto"}])")
                  .arg(c.first));
    manager.LayoutPages();
    // The page is drawn before the places and widths of its cells are read.
    manager.DrawPage(1);
    EXPECT_EQ(!printed->Summary()->LabelMissing, c.labelled);
    TPageObjectAbs* bodyAmount = nullptr;
    TPageObjectAbs* sumAmount = nullptr;
    QString label;
    for (const auto& piece : manager.Pages().GetPage(1)->BodyObjects()) {
      // One line of each piece is enough, because the cells of a column share their left edge and
      // width. A piece without lines is skipped.
      TPageObjectAbs* firstLine = piece->GetChildren().Item(0);
      if (!firstLine) continue;
      const int cells = firstLine->GetChildren().Count();
      // The amount is taken as the last cell, not by a fixed index, because the summary has fewer
      // cells than the body when the label is left out.
      if (dynamic_cast<TPageTableBodyObject*>(piece.get()))
        bodyAmount = firstLine->GetChildren().Item(cells - 1);
      if (dynamic_cast<TPageTableSummary*>(piece.get())) {
        sumAmount = firstLine->GetChildren().Item(cells - 1);
        // Two cells mean a label followed by the amount. Otherwise the label text stays empty, as
        // the narrow case expects.
        if (cells == 2) label = static_cast<TPageDataDst*>(firstLine->GetChildren().Item(0))->Text;
      }
    }
    ASSERT_TRUE(bodyAmount && sumAmount);
    EXPECT_EQ(sumAmount->Left, bodyAmount->Left);
    EXPECT_EQ(sumAmount->Width, bodyAmount->Width);
    EXPECT_EQ(label, c.labelled ? QStringLiteral("Na stronie") : QString());
  }
}

// Rows of a fixed height: the body takes a row that fits exactly, and below half a page left it
// moves on to the next page, where the summary counts each row once.
TEST_F(PrintTableTest, ARowThatFitsExactlyIsTakenAndAPageWithoutRowsGetsNoSummary) {
  Open(3);
  TPrintTableObject* printed =
      Table(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":209,)"
                           R"("table_columns":[{"field":"nazwa"},{"field":"netto"}])"));
  // This first layout only measures. The heights it gives are copied into numbers here, because
  // the table itself is gone once the loop clears the lists.
  manager.LayoutPages();
  ASSERT_EQ(manager.PageCount(), 1);
  // What the page offers the table, and what the table's parts take.
  const qint64 room = manager.Pages().GetPage(1)->BodyHeight - manager.FooterReserve();
  const qint64 title = printed->Title()->GetHeight() - printed->Title()->OuterHorizontalGap;
  const qint64 summary = printed->Summary()->GetHeight();
  TPrintTableBodyObject* body = printed->Body();
  // The least the body needs to start on a page: its outer height and one row.
  const qint64 firstRow = body->GetOuterHeight() + body->GetRowHeight(0);
  ASSERT_GT(summary, 0);
  // The cases move rows between pages by a single unit, which works only when the first and last
  // row are equally high.
  ASSERT_EQ(body->GetRowHeight(0), body->GetRowHeight(2)) << "rows of one line each";
  struct Case {
    const char* name;
    qint64 space;
    QStringList pages;
  };
  const QString netto = QStringLiteral("netto");
  const QString all = OneByOne(netto, 1, 3);
  const QString two = OneByOne(netto, 1, 2);
  // The spacer leaves the table exactly the room a case names. In the first, title, summary and
  // whole body use it up to the last unit. One unit more of spacer pushes row 3 to page 2, with
  // the sum of rows 1 and 2 carried there. In the third, one unit is missing even for the first
  // row, so the summary is also absent from page 1.
  const Case cases[] = {
      {"everything fits exactly",
       room - title - summary - body->GetHeight(),
       {"title, body 1-3, sum " + all + "||" + all}},
      {"one unit short: the last row moves on",
       room - title - summary - body->GetHeight() + 1,
       {"title, body 1-2, sum " + two + "||" + two,
        "title, body 3-3, sum " + OneByOne(netto, 3, 3) + "|" + two + "|" + all}},
      {"less than half a page left and no row fits: only the title stays",
       room - title - summary - firstRow + 1,
       {"title", "title, body 1-3, sum " + all + "||" + all}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearObjectLists();
    // The spacer is added before the table, so it takes its height from the top of the first page.
    auto filler = std::make_unique<TPrintSpaceObject>();
    filler->SetHeight(c.space);
    manager.AddBodyObject(std::move(filler));
    Table(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":209,)"
                         R"("dont_print_filter_description":true,)"
                         R"("table_columns":[{"field":"nazwa"},{"field":"netto"}])"));
    manager.LayoutPages();
    EXPECT_EQ(Pieces(QStringLiteral("netto")), c.pages);
  }
}

TEST_F(PrintTableTest, ACentredTablesPartsAlignOnTheFinalWidths) {
  Open(4);
  TPrintTableObject* printed =
      Table(QStringLiteral(R"("name":"pozycje","id_sys_const_list-summary_type":209,)"
                           R"("id_sys_const_list-horizontal_align":%1,)"
                           R"("table_columns":[{"field":"nazwa"},{"field":"netto"}])")
                .arg(60));
  manager.LayoutPages();
  ASSERT_EQ(manager.PageCount(), 1);
  TPage* page = manager.Pages().GetPage(1);
  // Drawn first, as the left edges compared below are read from the page's pieces afterwards.
  manager.DrawPage(1);
  QList<qint64> widths;
  QList<qint64> lefts;
  // The cast matches title, body and summary alike, in page order, which is why three pieces are
  // expected.
  for (const auto& piece : page->BodyObjects())
    if (dynamic_cast<TPageGridObject*>(piece.get())) {
      widths << piece->Width;
      lefts << piece->Left;
    }
  ASSERT_EQ(widths.size(), 3);
  // Title and body start at the centred left edge; the summary further right, under the sums.
  const qint64 centred =
      manager.Paper().EffectiveLeftMargin() + (printed->AvailableWidth() - printed->Width()) / 2;
  EXPECT_EQ(lefts[0], centred);
  EXPECT_EQ(lefts[1], centred);
  EXPECT_EQ(lefts[2], centred + printed->Summary()->HorizontalOffset);
  // Title, body and summary stand at one left edge: one width, centred alike.
  for (qint64 width : widths) EXPECT_EQ(width, printed->Width());
  // If the table filled the whole available width, the centred edge would equal the margin and the
  // checks above would prove nothing about centring.
  EXPECT_LT(printed->Width(), printed->AvailableWidth());
}

}  // namespace

TEST_F(PrintTableTest, EveryRowIsAsHighAsItsCellsWrapInTheirColumns) {
  // Names in a column 30 mm wide, each in a row of its own; the row is as high as the
  // name wraps in its column (a text wider than the column, a line break, tags or blanks in a
  // run take more lines or keep their own).
  const QStringList names = {
      QStringLiteral("Śruba"),
      QStringLiteral("Śruba M8"),
      QStringLiteral("Śruba ocynkowana z łbem sześciokątnym M8 x 40, klasa 8.8"),
      QStringLiteral("Śruba  ocynkowana   M8"),
      QStringLiteral("Śruba\rocynkowana"),
      QStringLiteral("<b>Śruba</b> ocynkowana M8"),
      QStringLiteral("Samozabezpieczająca-nakrętka-kołnierzowa-M8"),
      QStringLiteral("Podkładka sprężysta M8 DIN 127"),
  };
  QStringList json;
  for (int i = 0; i < names.size(); ++i) {
    QString name = names[i];
    // JSON does not allow a bare control character inside a string, so the carriage return is
    // written as an escape and becomes one again when the row is read.
    name.replace(QStringLiteral("\r"), QStringLiteral("\\r"));
    json << QStringLiteral(R"("%1":{"id":%1,"nazwa":"%2","netto":"10.00"})").arg(i + 1).arg(name);
  }
  // These are the steps of Open(), written out because the rows are the test's own instead of
  // generated positions.
  table = db->AddTable(5000, u'{' + json.join(u',') + u'}');
  model = PMake<TDataBaseModelDst>(&window);
  model->SetTable(table, false, false);
  ASSERT_NE(model->GetGrid(), nullptr);
  source.window = &window;
  source.model = model.get();
  manager.SetOptionManager(&window);
  TPrintTableObject* printed =
      Table(QStringLiteral(R"("name":"pozycje","table_columns":[{"field":"nazwa",)"
                           R"("id_sys_const_list-column_type":"84","width":30},)"
                           R"({"field":"netto"}])"));
  manager.LayoutPages();
  TPrintTableBodyObject* body = printed->Body();
  const qint64 width = body->ColumnWidths().At(0);
  // A width of 30 in the definition becomes 300000 units, so one millimetre is 10000 units.
  ASSERT_EQ(width, 300000);
  // The measuring canvas must have the body's font before the expected heights are taken, or they
  // would be measured with another one.
  body->SelectFont(&measuring);
  // The second cell is measured as well: a row cannot be lower than its amount, even beside a
  // one-line name.
  const qint64 amountHeight =
      measuring.GetTextHeightForWidthUnits(QStringLiteral("10,00"), body->ColumnWidths().At(1));
  for (int r = 0; r < names.size(); ++r) {
    SCOPED_TRACE(names[r].toStdString());
    const QString shown = body->CellOf(r, 0).Text;
    // The higher of the two cells decides. The name is measured as the cell shows it, not as it
    // was stored, so changes made for printing are included.
    EXPECT_EQ(body->GetRowHeight(r),
              std::max(measuring.GetTextHeightForWidthUnits(shown, width), amountHeight));
  }
  // The long name takes more than one line, the plain short ones one.
  EXPECT_GT(body->GetRowHeight(2), body->GetRowHeight(0));
}

TEST_F(PrintTableTest, AnEmptyCellOfAPrintZeroColumnShowsAZeroAmountOnTheRight) {
  // The zero is shared outside the fixture, so the test sets it first and takes it back at the
  // end, after the objects that show it are gone.
  SetSharedZeroAmount(PMake<TCurrencyData>());
  Open(2);
  struct Case {
    const char* name;
    const char* column;
    QString text;
    bool zero;
  };
  // An empty column would be dropped from the table, so the "uwagi" cases also ask for it to be
  // printed when empty. The last case shows that print_zero leaves a cell with a value alone.
  const Case cases[] = {
      {"an empty cell stays empty", R"({"field":"uwagi","print_if_empty":true})", QString(), false},
      {"with print_zero it shows a zero amount",
       R"({"field":"uwagi","print_if_empty":true,"print_zero":true})", QStringLiteral("0,00"),
       true},
      {"a cell with a value shows its own", R"({"field":"nazwa","print_zero":true})",
       QStringLiteral("Śruba ocynkowana M1"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    manager.ClearObjectLists();
    TPrintTableObject* printed = Table(
        QStringLiteral(R"("name":"pozycje","table_columns":[%1])").arg(QLatin1String(c.column)));
    // The cell read below belongs to a page piece, which exists only after a layout.
    manager.LayoutPages();
    TPageTableBodyObject* piece = printed->Body()->LastPiece();
    ASSERT_NE(piece, nullptr);
    auto* cell = dynamic_cast<TPageDataDst*>(piece->GetChildren().Item(0)->GetChildren().Item(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->Text, c.text);
    // The flag tells the shared zero from a zero amount of the row's own.
    EXPECT_EQ(cell->SharedZero, c.zero);
    if (c.zero) {
      EXPECT_EQ(cell->CellAlignment(), THorizontalAlign::haRight);
    }
  }
  manager.ClearObjectLists();
  SetSharedZeroAmount(nullptr);
}

// A page's rows and cells are made when first asked for, from what the body held when the page
// was laid out: rows or cells the body takes afterwards do not reach the page.
TEST_F(PrintTableTest, APagesCellsShowTheRowsItWasLaidOutWithWhateverTheBodyTakesLater) {
  Open(3);
  TPrintTableObject* printed = Table(QStringLiteral(
      R"("name":"pozycje","dont_show_title":true,"table_columns":[{"field":"nazwa"}])"));
  manager.LayoutPages();
  TPrintTableBodyObject* body = printed->Body();
  TPageTableBodyObject* piece = body->LastPiece();
  ASSERT_NE(piece, nullptr);
  // A copy of the list, from which the reversed order is built and the original order is restored.
  // It hides the fixture's member of the same name.
  const QList<IGridRow*> rows = body->Rows();
  ASSERT_EQ(rows.size(), 3);
  struct Change {
    const char* name;
    std::function<void()> apply;
  };
  // The first change would show as names in reverse and the second as "-" in place of each name,
  // if the page read the body late.
  const Change changes[] = {
      {"the rows in reverse",
       [&] {
         body->SetRows(body->GridData(), {rows[2], rows[1], rows[0]});
       }},
      {"no columns", [&] { body->SetColumns(nullptr); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    // A new layout gives each change a piece whose rows have not been asked for yet. They are
    // first requested after the change, which is the moment the test is about.
    manager.LayoutPages();
    piece = body->LastPiece();
    ASSERT_NE(piece, nullptr);
    change.apply();
    QStringList shown;
    for (const auto& row : piece->GetChildren()) {
      auto* cell = dynamic_cast<TPageDataDst*>(row->GetChildren().Item(0));
      shown << (cell ? cell->Text : QStringLiteral("-"));
    }
    EXPECT_EQ(shown, QStringList({QStringLiteral("Śruba ocynkowana M1"),
                                  QStringLiteral("Śruba ocynkowana M2"),
                                  QStringLiteral("Śruba ocynkowana M3")}));
    // Puts the original order back, so that the next change starts from the same rows.
    body->SetRows(body->GridData(), rows);
  }
  manager.ClearObjectLists();
}

// Cells drawn on a recording canvas: a name as its text, an amount painting itself where its
// column aligns it (by default on the right), and an amount in a foreign currency with its
// converted amount above its own, or only one of the two, as the table's currency display type
// says; its row is two lines high only where both are shown.
TEST_F(PrintTableTest, EachCellsValueDrawsItselfWhereItsColumnAlignsIt) {
  enum Edge { kLeft, kCentre, kRight };
  struct Line {
    QString text;
    Edge edge;
  };
  // The lines are listed from top to bottom. The edge says where in the cell a text must start,
  // and rowLines how many text lines high the row must be.
  struct Case {
    const char* name;
    // The members of the column, 30 mm wide, after the row number.
    const char* column;
    const char* displayType;
    bool foreign;
    // Drawn through rich text, else by the amount's own painting of lines.
    bool richText;
    std::vector<Line> lines;
    int rowLines;
  };
  const QString name = QStringLiteral("Śruba ocynkowana M1");
  const QString own = QStringLiteral("10,38");
  const QString converted = QStringLiteral("41,52");
  // The single row holds 10.38, shown as 10,38, and the paired amount is 41.52. The same foreign
  // amount is printed with three display types: 382 gives both lines with the converted one on
  // top, 383 the converted one and 384 its own. Only 382 makes the row two lines high.
  const Case cases[] = {
      {"a name on the left", R"("field":"nazwa"})", "382", false, true, {{name, kLeft}}, 1},
      {"an amount on the right", R"("field":"netto"})", "382", false, true, {{own, kRight}}, 1},
      {"an amount in a centred column",
       R"("field":"netto","id_sys_const_list-horizontal_align":60})",
       "382",
       false,
       true,
       {{own, kCentre}},
       1},
      {"a foreign amount under its converted one",
       R"("field":"netto"})",
       "382",
       true,
       false,
       {{converted, kRight}, {own, kRight}},
       2},
      {"a foreign amount shown converted only",
       R"("field":"netto"})",
       "383",
       true,
       false,
       {{converted, kRight}},
       1},
      {"a foreign amount shown as its own only",
       R"("field":"netto"})",
       "384",
       true,
       false,
       {{own, kRight}},
       1},
      {"a foreign amount in a left-aligned column",
       R"("field":"netto","id_sys_const_list-horizontal_align":59})",
       "382",
       true,
       false,
       {{converted, kLeft}, {own, kLeft}},
       2},
  };
  Open(1);
  auto* amount =
      dynamic_cast<TCurrencyData*>(table->FindRowById(1)->FindValue(QStringLiteral("netto")));
  ASSERT_NE(amount, nullptr);
  TRecordingCanvas target;
  // Drawing goes to the recording canvas, while the layout keeps measuring on the other one.
  manager.TargetCanvas = &target;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stored value is changed in place, so both settings are written in every case and nothing
    // is left from the one before.
    amount->SetTwoCurrency(c.foreign);
    amount->SetPairedAmount(c.foreign ? 41.52 : 0);
    manager.ClearObjectLists();
    // The row number comes first in each table, so the cell under test has index 1.
    TPrintTableObject* printed =
        Table(QStringLiteral(R"("name":"pozycje","dont_show_title":true,)"
                             R"("id_sys_const_list-curr_displ_type":"%1","table_columns":[)"
                             R"({"field":"$order_no"},{"id_sys_const_list-column_type":"84",)"
                             R"("width":30,%2])")
                  .arg(QLatin1String(c.displayType), QLatin1String(c.column)));
    manager.LayoutPages();
    // Emptied after the layout, so that only what drawing the page writes is compared.
    target.Texts.clear();
    target.Places.clear();
    manager.DrawPage(1);
    TPageTableBodyObject* piece = printed->Body()->LastPiece();
    ASSERT_NE(piece, nullptr);
    auto* cell = dynamic_cast<TPageDataDst*>(piece->GetChildren().Item(0)->GetChildren().Item(1));
    ASSERT_NE(cell, nullptr);

    printed->Body()->SelectFont(&measuring);
    // A blank is as high as a line in the body's font, so the expected row height is that height
    // times the number of lines.
    EXPECT_EQ(printed->Body()->GetRowHeight(0),
              c.rowLines * measuring.GetTextHeightUnits(QStringLiteral(" ")));

    const int left = target.UnitsToPixelsX(cell->Left);
    const int right = target.UnitsToPixelsX(cell->Left + cell->Width);
    const int top = target.UnitsToPixelsY(cell->Top);
    // The height is the difference of two converted edges, not a converted height; rounding to
    // pixels then matches the edges themselves.
    const int height = target.UnitsToPixelsY(cell->Top + cell->Height) - top;
    QStringList expected;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      const Line& line = c.lines[i];
      // The width comes from the canvas that draws, since the right and centred positions depend
      // on it.
      const int width = target.TextWidth(line.text);
      const int x = line.edge == kLeft    ? left
                    : line.edge == kRight ? right - width
                                          : left + (right - left - width) / 2;
      // The amount's own painting keeps 2 pixels above a line and halves the cell for two.
      const int y = c.richText ? top : top + 2 + int(i) * (height / 2);
      expected << QStringLiteral("%1 %2,%3").arg(line.text).arg(x).arg(y);
    }
    // The row number's cell comes first.
    QStringList drawn = target.Places;
    ASSERT_FALSE(drawn.isEmpty());
    // Removes the row number, whose text is 1, so that what is left belongs to the tested cell.
    EXPECT_TRUE(drawn.takeFirst().startsWith(QStringLiteral("1 ")));
    EXPECT_EQ(drawn, expected);
    // The window's grid keeps showing the amount its own way.
    EXPECT_EQ(amount->GetCurrencyDisplayMode(), 0);
  }
  // The canvas is local to this test, so the manager gets the fixture's one back before it goes
  // out of scope.
  amount->SetTwoCurrency(false);
  manager.TargetCanvas = &measuring;
  manager.ClearObjectLists();
}

// A sub-table's rows shown as several lines of one cell print one under the other: each line's
// value as its text where the column aligns it, the next line the height of "a" and 15000 lower,
// a rule 6500 above every line but the first, and a line without a value left empty. The row is
// as high as the lines.
TEST_F(PrintTableTest, ACellOfSeveralLinesPrintsEachLineUnderTheOtherWithARuleBetween) {
  struct Case {
    const char* name;
    // The field whose definition the lines' values share.
    const char* field;
    // The lines' stored texts; nullptr for a line without a value.
    std::vector<const char*> lines;
    // What each line shows, and whether on the right of the column.
    std::vector<const char*> shown;
    bool right;
  };
  // The amounts are stored as plain text and shown formatted: 7 becomes 7,00. The middle batch is
  // null both in the input and in what is shown, and its line still takes up its height.
  const Case cases[] = {
      {"three delivered amounts",
       "netto",
       {"10.38", "41.52", "7"},
       {"10,38", "41,52", "7,00"},
       true},
      {"two batches and a line without one",
       "nazwa",
       {"Partia 2026/03/114", nullptr, "Partia 2026/04/007"},
       {"Partia 2026/03/114", nullptr, "Partia 2026/04/007"},
       false},
      {"one line", "nazwa", {"Partia 2026/03/114"}, {"Partia 2026/03/114"}, false},
  };
  Open(1);
  auto* grid = dynamic_cast<TGridData*>(model->GetGridData());
  ASSERT_NE(grid, nullptr);
  TRuleCanvas target;
  manager.TargetCanvas = &target;
  // Owns the line values across all cases, because the columns of earlier cases stay in the grid
  // and their cells still point to these items.
  std::vector<std::unique_ptr<TDataDstAbs>> items;
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDataDefinition* definition = table->FindField(QLatin1String(c.field))->GetFieldDefinition();
    auto lines = std::make_unique<TLinesValue>();
    lines->SetDefinition(definition);
    for (const char* text : c.lines) {
      if (!text) {
        // The null keeps its place in the list, so the line after it still lands one step lower.
        lines->items << nullptr;
        continue;
      }
      items.push_back(std::unique_ptr<TDataDstAbs>(definition->CreateValue()));
      items.back()->SetText(QLatin1String(text));
      lines->items << items.back().get();
    }
    // The counter keeps the names apart: two cases use "nazwa", and their columns become
    // dostawy.nazwa.2 and dostawy.nazwa.3 in the same grid.
    const QString name = QStringLiteral("dostawy.%1.%2").arg(QLatin1String(c.field)).arg(++made);
    std::unique_ptr<IGridColumn> column = definition->CreateGridColumn();
    column->Name = name;
    column->ColumnType = 6;
    ASSERT_NE(grid->AddColumn(std::move(column)), nullptr);
    // Stored under the column's name, which is how the grid finds the cell's value. The local
    // pointer gives up ownership here.
    grid->GetRow(0)->GetColumnValues()->AddNamed(name, lines.release());
    manager.ClearObjectLists();
    TPrintTableObject* printed =
        Table(QStringLiteral(R"("name":"pozycje","dont_show_title":true,"table_columns":[)"
                             R"({"field":"$order_no"},{"id_sys_const_list-column_type":"84",)"
                             R"("width":30,"field":"%1"}])")
                  .arg(name));
    manager.LayoutPages();
    // Places and rules of the previous case, and of this layout, must not mix with what is drawn
    // now.
    target.Places.clear();
    target.rules.clear();
    manager.DrawPage(1);
    TPageTableBodyObject* piece = printed->Body()->LastPiece();
    ASSERT_NE(piece, nullptr);
    auto* cell = dynamic_cast<TPageDataDst*>(piece->GetChildren().Item(0)->GetChildren().Item(1));
    ASSERT_NE(cell, nullptr);

    printed->Body()->SelectFont(&measuring);
    const qint64 a = measuring.GetTextHeightUnits(QStringLiteral("a"));
    const qint64 count = qint64(c.lines.size());
    // The gaps lie only between lines: three lines take three heights and 30000, a single line
    // just its own height.
    EXPECT_EQ(printed->Body()->GetRowHeight(0), count * a + (count - 1) * 15000);

    const int left = target.UnitsToPixelsX(cell->Left);
    const int right = target.UnitsToPixelsX(cell->Left + cell->Width);
    QStringList texts;
    QStringList rules;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      // Line i starts i steps below the cell's top, a step being the text height and the gap of
      // 15000.
      const qint64 top = cell->Top + qint64(i) * (a + 15000);
      if (i > 0)
        rules << QStringLiteral("%1,%2 %3")
                     .arg(left)
                     .arg(target.UnitsToPixelsY(top - 6500))
                     .arg(target.UnitsToPixelsX(cell->Width));
      // This comes after the rule was noted, so a line without a value still has a rule above it
      // but no text.
      if (!c.shown[i]) continue;
      const QString text = QString::fromUtf8(c.shown[i]);
      const int x = c.right ? right - target.TextWidth(text) : left;
      texts << QStringLiteral("%1 %2,%3").arg(text).arg(x).arg(target.UnitsToPixelsY(top));
    }
    QStringList drawn = target.Places;
    ASSERT_FALSE(drawn.isEmpty());
    // The row number of the first column is drawn first and is not part of the cell.
    EXPECT_TRUE(drawn.takeFirst().startsWith(QStringLiteral("1 ")));
    EXPECT_EQ(drawn, texts);
    // The rules inside the cell are the ones between its lines.
    QStringList inside;
    const int top = target.UnitsToPixelsY(cell->Top);
    const int bottom = target.UnitsToPixelsY(cell->Top + cell->Height);
    for (const QString& rule : target.rules) {
      // From a rule such as "120,340 700" the part after the comma is "340 700", and its first
      // word, 340, is the height on the page.
      const int y = rule.section(u',', 1).section(u' ', 0, 0).toInt();
      // Both comparisons are strict, so the table's own lines along the cell's top and bottom
      // edges are left out.
      if (y > top && y < bottom) inside << rule;
    }
    EXPECT_EQ(inside, rules);
  }
  // The recording canvas ends with this test, so the manager returns to the fixture's canvas
  // first.
  manager.TargetCanvas = &measuring;
  manager.ClearObjectLists();
}
