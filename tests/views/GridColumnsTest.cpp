// The columns a grid data is given: configured columns with their layout rows, column paths
// through references, sub-tables and free rows, named, dynamic and ordered-view columns, the
// summary grid of a print, and the values of many-row columns.

#include "ViewsTestSupport.h"
#include "datamodel/DataModelText.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesForms.h"
#include "editing/Domains.h"
#include "views/ManyRowData.h"
#include "views/ViewValueParts.h"

namespace {

// Records the sub-table paths it is handed and adds one column standing for each.
class TRecordingTableDomain : public TTestDomain {
public:
  TRecordingTableDomain() : TTestDomain(vkTable, dkTable) {}
  // The column's name spells out the arguments received, so comparing the grid's columns as text
  // also checks what was passed. The path _sum_pozycje.wartosc, for instance, arrives with the
  // field pozycje, the rest wartosc and the kind 3, and gives
  // sub(pozycje,_sum_pozycje.wartosc,wartosc,3,). The unnamed last parameter is not recorded.
  void AddPathColumns(TGridColumnList* list, TFieldDstAbs* field, const QString& name,
                      const QString& path, int kind, const QString& prefix,
                      TGridColumnCompData*) override {
    auto column = PMake<TGridColumnString>();
    // One call puts in the three strings, then the kind takes the lowest marker left, %4, and the
    // prefix %5. An empty prefix leaves a comma right before the closing bracket.
    column->Name = QStringLiteral("sub(%1,%2,%3,%4,%5)")
                       .arg(field->GetName(), name, path)
                       .arg(kind)
                       .arg(prefix);
    list->Add(std::move(column));
  }
};

// Denies the field rows of the names.
class TFieldRights : public IAccessRights {
public:
  // Rows that are not fields, and a null row, fail the cast and are granted. A refusal needs both
  // a field and its name in Denied.
  bool GetAccess(TTableRowDstAbs* row, TPObject*) override {
    auto* field = dynamic_cast<TFieldDstAbs*>(row);
    return !(field && Denied.contains(field->GetName()));
  }
  QStringList Denied;
};

}  // namespace

class GridColumnsTest : public ViewsTest {
protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // Installed by address, so names a test puts into Denied afterwards still count.
    standIns.Install<IAccessRights>(&rights);
  }
  // The pointers lead to members of the fixture, which keeps owning them. A key other than these
  // four gets no domain.
  TDomainDstAbs* FieldDomainFor(const QString& key) override {
    if (key == QLatin1String("1")) return &text;
    if (key == QLatin1String("3")) return &reference;
    if (key == QLatin1String("11")) return &amount;
    if (key == QLatin1String("20")) return &subTable;
    return nullptr;
  }
  // A grid data with a table and no columns added. Each case starts from a new one, so columns of
  // an earlier case cannot turn up in its result.
  std::unique_ptr<TGridData> Empty() {
    auto gridData = std::make_unique<TGridData>();
    gridData->SetTable(table);
    return gridData;
  }
  // Layout rows of configured columns read from an array text.
  std::unique_ptr<TTableData> Layout(const QString& rows) {
    // The holder is just the parser's way into the table: it is gone when this function returns,
    // while the table itself passes to the caller.
    std::unique_ptr<TTableData> layout = CreateLayoutTable(12);
    std::unique_ptr<TTableHolder> holder = PMake<TTableHolder>(layout.get());
    TJsonParser::Parse(QStringLiteral("{\"rows\":") + rows + u'}', holder.get());
    return layout;
  }
  // Every display column as name/kind/caption.
  static QString Columns(TGridData& gridData) {
    QStringList shown;
    TGridColumnList* columns = gridData.GetColumnList();
    for (int i = 0; i < columns->GetCount(); ++i) {
      IGridColumn* column = columns->GetColumn(i);
      shown << QStringLiteral("%1/%2/%3")
                   .arg(column->Name)
                   .arg(column->ColumnType)
                   .arg(column->GetCaption());
    }
    // No columns give an empty text, which is how a case states that nothing was added.
    return shown.join(u'|');
  }

  TStringDomain text;
  TIDFKDomain reference;
  TCurrencyDomain amount;
  TRecordingTableDomain subTable;
  // FieldDomainFor does not hand this one out; the test that needs it sets it on the field
  // kontrahent itself.
  TFreeRowDomain freeRow;
  TFieldRights rights;
};

TEST_F(GridColumnsTest, ConfiguredColumnsFollowTheirFieldPathAndConditions) {
  // A free-row field reaches into the option another field names.
  table->FindField(QStringLiteral("kontrahent"))->GetFieldDefinition()->Domain = &freeRow;
  rights.Denied << QStringLiteral("doc_date");
  struct TCase {
    const char* row;
    const char* columns;
    // The row look is expected apart from the columns, because a refused field can still set it:
    // doc_date gives no column but is the row look, while a false condition leaves both empty.
    const char* rowLook;
  } cases[] = {
      {R"({"field":"numer","caption":"Nr"})", "numer/0/Nr", ""},
      {R"({"field":"numer","look_control":"1"})", "numer/0/numer", "numer"},
      // A condition that is false adds nothing, the row look neither.
      {R"({"field":"kwota","look_control":"1","visible":[{"id_sys_script":"5"}]})", "", ""},
      // A field the user may not see adds nothing but still carries the row look.
      {R"({"field":"doc_date","look_control":"1"})", "", "doc_date"},
      {R"({"field":"brak"})", "", ""},
      // References are followed option by option; the column is named by the whole path.
      {R"({"field":"id_b.id_c.nazwa_c","caption":"Kontrahent C"})",
       "id_b.id_c.nazwa_c/7/Kontrahent C", ""},
      {R"({"field":"id_b.brak"})", "", ""},
      // Sub-table paths are the table domain's: "_sum_" asks for sums.
      {R"({"field":"_sum_pozycje.wartosc"})", "sub(pozycje,_sum_pozycje.wartosc,wartosc,3,)/0/",
       ""},
      {R"({"field":"pozycje.wartosc"})", "sub(pozycje,pozycje.wartosc,wartosc,0,)/0/", ""},
      {R"({"field":"kontrahent.nazwa_b"})", "kontrahent.nazwa_b/8/kontrahent.nazwa_b", ""},
  };
  for (const TCase& c : cases) {
    // Declared before the grid data and so destroyed after it: the row handed to
    // AddColumnFromCompData outlives the grid data built from it.
    std::unique_ptr<TTableData> layout =
        Layout(QLatin1Char('[') + QString::fromUtf8(c.row) + QLatin1Char(']'));
    std::unique_ptr<TGridData> gridData = Empty();
    gridData->AddColumnFromCompData(dynamic_cast<TGridColumnCompData*>(layout->GetRow(0)));
    EXPECT_EQ(Columns(*gridData), QString::fromUtf8(c.columns)) << c.row;
    EXPECT_EQ(gridData->GetRowLookFieldName(), QString::fromUtf8(c.rowLook)) << c.row;
    // A configured column is in both lists or in neither, so the counts must agree for the refused
    // rows too.
    EXPECT_EQ(gridData->GetDefinedColumns()->GetCount(), gridData->GetColumnList()->GetCount())
        << c.row;
  }
}

TEST_F(GridColumnsTest, NamedColumnsTakeTheirLayoutRowOrAFreshOne) {
  std::unique_ptr<TTableData> layout =
      Layout(QStringLiteral(R"([{"field":"kwota","caption":"Kwota brutto"}])"));
  std::unique_ptr<TGridData> gridData = Empty();
  // Set before the first column is added, so that kwota can find its row when it is looked up.
  gridData->SetColumnCompTable(layout.get());
  gridData->AddPivotColumn(QStringLiteral("_list_kwota"));
  gridData->AddPivotColumn(QStringLiteral("numer"));
  // This name leads to the field kwota again and adds no column: the list below still has just
  // two.
  gridData->AddPivotColumn(QStringLiteral("_pvt:kwota"));
  // A name added twice keeps its first column.
  gridData->AddPivotColumn(QStringLiteral("numer"));
  // kwota has its caption from the layout row, found although it was asked for with the prefix
  // _list_. numer has no row there and is captioned with its own name.
  EXPECT_EQ(Columns(*gridData), QStringLiteral("kwota/0/Kwota brutto|numer/0/numer"));
  // Copies keep the layout rows to look columns up in.
  EXPECT_EQ(TGridData::CreateDerived(*gridData)->GetColumnCompTable(), layout.get());

  // Only ordered views get their order columns, and the row look follows the row state.
  std::unique_ptr<TGridData> plain = Empty();
  plain->AddOrderColumns();
  EXPECT_EQ(plain->GetRowLookFieldName(), QString());
  // The same grid data is used again, so the flag is all that differs between the two calls of
  // AddOrderColumns.
  plain->SetReportView(true);
  plain->AddOrderColumns();
  EXPECT_EQ(plain->GetRowLookFieldName(), QStringLiteral("id_sys_const_list-report_row_state"));
}

TEST_F(GridColumnsTest, DynamicFieldsAreAddedAllOrAsTheViewListsThem) {
  for (const char* name : {"numer", "kwota"})
    dynamic_cast<TFieldDst*>(table->FindField(QString::fromUtf8(name)))->SetDynamic(true);
  auto view = PMake<TSysViewData>();
  TJsonParser::Parse(QStringLiteral(R"({"columns":[{"name":"kwota"}]})"), view.get());
  // An empty list of columns counts as no list at all: the last case expects both dynamic fields,
  // just as without a view.
  auto listedOnly = PMake<TSysViewData>();
  TJsonParser::Parse(QStringLiteral(R"({"columns":[]})"), listedOnly.get());
  struct TCase {
    TSysViewData* view;
    const char* columns;
  } cases[] = {{nullptr, "numer/0/numer|kwota/0/kwota"},
               {view.get(), "kwota/0/kwota"},
               {listedOnly.get(), "numer/0/numer|kwota/0/kwota"}};
  for (const TCase& c : cases) {
    std::unique_ptr<TGridData> gridData = Empty();
    EXPECT_FALSE(gridData->HasFieldColumns());
    gridData->AddFieldColumns(c.view);
    EXPECT_EQ(Columns(*gridData), QString::fromUtf8(c.columns));
    EXPECT_TRUE(gridData->HasFieldColumns());
  }
}

TEST_F(GridColumnsTest, TheSummaryGridHasTheCountableColumnsAndNoLines) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2}, {"numer", "kwota", "kontrahent"});
  std::unique_ptr<TGridData> summary = CreateSummaryGridData(*gridData);
  // numer and kontrahent are texts and drop out. The amount stays, with the column kind 6 in the
  // summary.
  EXPECT_EQ(Columns(*summary), QStringLiteral("kwota/6/kwota"));
  EXPECT_EQ(summary->GetRowCount(), 0);
  // The summary must have a column object of its own and not share the source's. The indexes
  // differ because kwota is second in the source and first here.
  EXPECT_NE(summary->GetColumnList()->GetColumn(0), gridData->GetColumnList()->GetColumn(1));
}

// Many-row columns show one nested row's value per line.
class ManyRowColumnsTest : public ViewsTest {
protected:
  void SetUp() override {
    ViewsTest::SetUp();
    standIns.Install<IValueParts>(&viewParts);
  }
  TViewValueParts viewParts;
};

TEST_F(ManyRowColumnsTest, EveryNestedRowIsALineOfTheCell) {
  std::unique_ptr<TGridData> gridData = MakeGridData({});
  auto owned = PMake<TGridColumnString>();
  // Taken before the ownership moves to the grid data. The object stays where it is, so the
  // pointer remains good for the lookups below.
  IGridColumn* column = owned.get();
  column->Name = QStringLiteral("pozycje.towar");
  column->FieldName = QStringLiteral("towar");
  column->ColumnType = 9;
  gridData->AddColumn(std::move(owned));
  struct TCase {
    qint64 id;
    int lines;
    // Null stands for a line without a many-row value, as for id 3, which still takes up one text
    // line.
    const char* copied;
  } cases[] = {{1, 3, "a;b;c"}, {2, 1, "d"}, {3, 1, nullptr}};
  for (const TCase& c : cases) {
    // The column was added before the lines, since the line count and the height are checked as
    // soon as AddRow returns.
    IGridRow* line = gridData->AddRow(table->FindRowById(c.id));
    EXPECT_EQ(line->LineCount, c.lines) << c.id;
    // A text line is 24 high, so the three nested rows of id 1 make 72.
    EXPECT_EQ(line->Height, c.lines * 24) << c.id;
    auto* many = dynamic_cast<TManyRowDataDst*>(line->GetValueForColumn(column));
    if (!c.copied) {
      EXPECT_EQ(many, nullptr) << c.id;
      continue;
    }
    ASSERT_NE(many, nullptr) << c.id;
    EXPECT_EQ(many->GetCopyText(), QString::fromUtf8(c.copied));
    // The entries are the nested rows' own values, keyed "1", "2", ...
    auto* nested = dynamic_cast<TTableDstAbs*>(
        table->FindRowById(c.id)->FindValueByPath(QStringLiteral("pozycje")));
    ASSERT_NE(nested, nullptr);
    // The keys count from 1 and the rows from 0, so the key "1" belongs to row 0.
    EXPECT_EQ(many->GetItem(QStringLiteral("1")),
              nested->GetRow(0)->FindValue(QStringLiteral("towar")));
  }
}

TEST_F(GridColumnsTest, AmountsSortByTheirNumberWithTiesByIdAndDescendingReversed) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  IGridColumn* amount = Column(*gridData, QStringLiteral("kwota"));
  // The first toggle sorts ascending: 7, 12, 40, 40, 100, 250. Ids 3 and 4 share the 40 and go by
  // id.
  gridData->ToggleSort(amount);
  // By their texts 100 would come before 12 and 7 last.
  EXPECT_EQ(gridData->GetRows().GetIdsText(), QStringLiteral("5,6,3,4,1,2"));
  gridData->ToggleSort(amount);
  // Descending is the exact mirror of the ascending order, ties included, so 4 now comes before 3.
  EXPECT_EQ(gridData->GetRows().GetIdsText(), QStringLiteral("2,1,4,3,6,5"));
}

TEST_F(GridColumnsTest, TextsSortAsTheLocaleComparesThemWithMissingFirst) {
  const QList<QPair<qint64, QString>> names = {{1, QStringLiteral("Kowalski")},
                                               {2, QStringLiteral("łukasz")},
                                               {4, QStringLiteral("adamski")},
                                               {5, QStringLiteral("Żak")},
                                               {6, QStringLiteral("Adamski")}};
  for (const auto& [id, name] : names)
    table->FindRowById(id)->FindValue(QStringLiteral("kontrahent"))->SetText(name);
  // The expected order is worked out with CompareTextLocale instead of being written down, because
  // it depends on the locale the test runs in, for example for Adamski and adamski. Texts that
  // compare equal go by id.
  QList<QPair<qint64, QString>> expected = names;
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
    const int result = CompareTextLocale(a.second, b.second);
    return result != 0 ? result < 0 : a.first < b.first;
  });
  // Id 3 got no name above because it has no customer. It leads the ascending order and, through
  // the reversal below, ends the descending one.
  QStringList ascending{QStringLiteral("3")};
  for (const auto& entry : expected) ascending << QString::number(entry.first);
  QStringList descending = ascending;
  std::reverse(descending.begin(), descending.end());

  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  IGridColumn* customer = Column(*gridData, QStringLiteral("kontrahent"));
  gridData->ToggleSort(customer);
  EXPECT_EQ(gridData->GetRows().GetIdsText(), ascending.join(u','));
  gridData->ToggleSort(customer);
  EXPECT_EQ(gridData->GetRows().GetIdsText(), descending.join(u','));
}
