// Grid data: columns and their names, lines and the values derived for them, narrowed copies,
// and the fitting of column widths for the screen and for print.

#include <algorithm>
#include <memory>
#include <vector>

#include "DataModelTestSupport.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"

namespace {

QString Field(qint64 id, qint64 option, const char* name, const char* domain,
              const char* extra = "") {
  return FieldRowJson(id, option, QString::fromUtf8(name), QString::fromUtf8(domain),
                      QString::fromUtf8(extra));
}

std::unique_ptr<TColStatistic> Statistic(qint32 maxWidth, qint32 maxWord, qint32 totalAverage = 0,
                                         qint32 rows = 1) {
  auto statistic = PMake<TColStatistic>();
  statistic->MaxWidth = maxWidth;
  statistic->MaxWidthWord = maxWord;
  statistic->TotAvgWidth = totalAverage;
  statistic->RowCountToStatistic = rows;
  return statistic;
}

// Every character is ten pixels wide, twelve in bold; words are split at blanks.
class TTenPixelCanvas : public IValueCanvas {
public:
  void TextRect(const QRect&, int, int, const QString&) override {}
  int GetTextWidth(const QString& text) override { return (Bold ? 12 : 10) * int(text.size()); }
  bool IsBold() override { return Bold; }
  void SetBold(bool bold) override { Bold = bold; }
  bool Bold = false;
  int GetMaxLineWidth(const QString& text) override { return GetTextWidth(text); }
  int GetMaxWordWidth(const QString& text) override {
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' ')))
      widest = std::max(widest, GetTextWidth(word));
    return widest;
  }
  void DrawRichTextUnits(const TUnitRect&, const QString&, IValueCanvas*, THorizontalAlign,
                         TVerticalAlign) override {}
};

class GridDataTest : public DataModelTest {
protected:
  void SetUp() override {
    DataModelTest::SetUp();
    FDataBase = MakeDataBase();
    const QString fields = JsonObjectOf(
        {Field(100, 5000, "nazwa", "1"), Field(101, 5000, "typ", "1"),
         Field(102, 5000, "id_kontrahent", "3", R"("id_sys_option-rel":5001)"),
         Field(103, 5000, "pozycje", "20", R"("id_sys_table_domain-fk":5002)"),
         Field(104, 5000, "kolor", "1", R"("look_control":"1")"), Field(105, 5000, "suma", "11"),
         Field(110, 5001, "name", "1"), Field(120, 5002, "ilosc", "11")});
    FDataBase->LoadDictionary(
        QStringLiteral(R"({"5000":{"id":5000},"5001":{"id":5001},"5002":{"id":5002}})"), fields);
    FDataBase->AddTable(5001, QStringLiteral(R"({"7":{"id":7,"name":"Kowalski"}})"));
    table = FDataBase->AddTable(
        5000, QStringLiteral(R"({"1":{"id":1,"nazwa":"F1","typ":"A","id_kontrahent":7,"suma":"10",)"
                             R"("pozycje":[{"ilosc":"2"},{"ilosc":"3"}]},)"
                             R"("2":{"id":2,"nazwa":"F2","typ":"B","suma":"95","pozycje":[]},)"
                             R"("3":{"id":3,"nazwa":"F3","typ":"A"}})"));
  }

  // A column of the given kind and name, bound to the field of that name when there is one.
  std::unique_ptr<TGridColumnAbs> Column(const QString& name, quint8 type = 0) {
    auto column = PMake<TGridColumnString>();
    if (TFieldDstAbs* field = table->FindField(name))
      column->BindComponent(field, name);
    else
      column->Name = name;
    column->ColumnType = type;
    return column;
  }

  TTestDataBase* FDataBase = nullptr;
  TTableDst* table = nullptr;
  ScriptedDialogs dialogs;
};

TEST_F(GridDataTest, ColumnsAreNamedByTheirPathAndListedOncePerName) {
  TFieldDstAbs* name = table->FindField(QStringLiteral("nazwa"));
  struct TCase {
    const char* prefix;
    const char* expected;
  } cases[] = {{"", "nazwa"}, {"id_kontrahent", "id_kontrahent.nazwa"}};
  for (const TCase& c : cases) {
    TGridColumnString column{QLatin1String(c.prefix)};
    column.BindDefinition(name->GetFieldDefinition());
    EXPECT_EQ(column.Name, QLatin1String(c.expected));
    EXPECT_EQ(column.GetCaption(), QStringLiteral("nazwa"));
  }
  TGridData grid;
  EXPECT_TRUE(grid.AddColumn(Column(QStringLiteral("nazwa"))));
  EXPECT_FALSE(grid.AddColumn(Column(QStringLiteral("nazwa"))));
  EXPECT_EQ(grid.GetAllColumns()->GetCount(), 1);
  EXPECT_EQ(grid.GetAllColumns()->GetColumn(1), nullptr);
  EXPECT_EQ(grid.GetRow(0), nullptr);

  // A clone carries the binding, the width and the statistic (shared, freed once).
  auto* original = static_cast<TGridColumnAbs*>(grid.GetAllColumns()->GetColumn(0));
  original->SetStatistic(Statistic(80, 40));
  original->SetWidthFactor(33);
  std::unique_ptr<IGridColumn> clone = original->CloneColumn();
  auto* copy = dynamic_cast<TGridColumnAbs*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name, QStringLiteral("nazwa"));
  EXPECT_EQ(copy->GetBoundField(), table->FindField(QStringLiteral("nazwa")));
  EXPECT_EQ(copy->GetWidth(), 33);
  EXPECT_EQ(copy->GetStatistic(), original->GetStatistic());
  copy->SetFixedWidth(true);
  copy->SetWidthFactor(50);
  EXPECT_EQ(copy->GetWidth(), 33);

  // The shared statistic outlives the column it was measured for.
  std::unique_ptr<TGridColumnAbs> measured = Column(QStringLiteral("typ"));
  measured->SetStatistic(Statistic(70, 20));
  std::unique_ptr<IGridColumn> kept = measured->CloneColumn();
  measured.reset();
  EXPECT_EQ(static_cast<TGridColumnAbs*>(kept.get())->GetStatistic()->MaxWidth, 70);
}

// What the editing core and the data views make for nested tables, as texts.
class TNestedParts : public TTestValueParts {
public:
  static QString Texts(const QList<TDataDstAbs*>& values) {
    QStringList texts;
    for (TDataDstAbs* value : values) texts.append(value->GetString());
    return texts.join(QLatin1Char(','));
  }
  // A value of the first one's kind holding the number of values.
  static std::unique_ptr<TDataDstAbs> Counted(const QList<TDataDstAbs*>& values) {
    std::unique_ptr<TDataDstAbs> made(values.first()->CreateCopy());
    made->SetText(QString::number(values.size()));
    return made;
  }
  std::unique_ptr<TDataDstAbs> CreateListValue(const QString& name,
                                               const QList<TDataDstAbs*>& values) override {
    Asked.append(QStringLiteral("list %1: %2").arg(name, Texts(values)));
    return Counted(values);
  }
  std::unique_ptr<TDataDstAbs> CreateManyRowValue(const QString& name,
                                                  const QList<TDataDstAbs*>& values) override {
    Asked.append(QStringLiteral("many %1: %2").arg(name, Texts(values)));
    return Counted(values);
  }
  void FillNestedTableValues(IGridColumn* column, TDataDstAbs* table, IGridRow*) override {
    auto* rows = dynamic_cast<TTableDstAbs*>(table);
    Asked.append(
        QStringLiteral("nested %1: %2").arg(column->Name).arg(rows ? rows->GetRowCount() : -1));
  }
  QStringList Asked;
};

TEST_F(GridDataTest, NestedTablesGiveListManyRowAndNestedTableColumnsTheirValues) {
  std::unique_ptr<TGridColumnAbs> list = Column(QStringLiteral("_lista_ilosc"), 2);
  list->ParentFieldName = QStringLiteral("pozycje");
  list->FieldName = QStringLiteral("ilosc");
  std::unique_ptr<TGridColumnAbs> many = Column(QStringLiteral("pozycje.ilosc"), 9);
  many->FieldName = QStringLiteral("ilosc");
  TGridData grid;
  IGridColumn* listed = grid.AddColumn(std::move(list));
  grid.AddColumn(Column(QStringLiteral("pozycje"), 4));
  IGridColumn* lines = grid.AddColumn(std::move(many));

  // Nothing known above the data model: no values, one line.
  grid.AddRow(table->FindRowById(1));
  EXPECT_EQ(grid.GetRow(0)->GetValueForColumn(lines), nullptr);
  EXPECT_EQ(grid.GetRow(0)->GetColumnValues()->GetCount(), 0);

  TNestedParts parts;
  standIns.Install<IValueParts>(&parts);
  for (qint64 id : {1, 2, 3}) grid.ReloadRow(table->FindRowById(id));
  grid.AddRow(table->FindRowById(2));
  grid.AddRow(table->FindRowById(3));
  // A row without nested rows asks for no list and no many-row value.
  EXPECT_EQ(parts.Asked, QStringList({"list _lista_ilosc: 2,3", "nested pozycje: 2",
                                      "many pozycje.ilosc: 2,3", "nested pozycje: 0"}));
  IGridRow* first = grid.FindGridRowById(1);
  EXPECT_EQ(first->GetValueForColumn(listed)->GetString(), QStringLiteral("2"));
  EXPECT_EQ(first->GetValueForColumn(lines)->GetString(), QStringLiteral("2"));
  EXPECT_EQ(first->LineCount, 2) << "one line per nested row";
  EXPECT_EQ(grid.FindGridRowById(2)->GetValueForColumn(lines), nullptr);
  EXPECT_EQ(grid.FindGridRowById(2)->LineCount, 1) << "a row keeps its own line";
}

TEST_F(GridDataTest, LinesCarryDerivedValuesAndNarrowedCopiesShareThem) {
  TGridData grid;
  grid.SetTable(table);
  EXPECT_EQ(grid.GetRowLookFieldName(), QStringLiteral("kolor"));
  grid.AddColumn(Column(QStringLiteral("nazwa")));
  grid.AddColumn(Column(QStringLiteral("typ")));
  std::unique_ptr<TGridColumnAbs> summed = Column(QStringLiteral("_sum_ilosc"), 3);
  summed->ParentFieldName = QStringLiteral("pozycje");
  summed->FieldName = QStringLiteral("ilosc");
  IGridColumn* sum = grid.AddColumn(std::move(summed));
  IGridColumn* path = grid.AddColumn(Column(QStringLiteral("id_kontrahent.name"), 7));
  for (qint64 id : {1, 2, 3}) grid.AddRow(table->FindRowById(id));
  ASSERT_EQ(grid.GetRowCount(), 3);

  IGridRow* first = grid.FindGridRowById(1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->GetValueForColumn(sum), nullptr);
  EXPECT_EQ(first->GetValueForColumn(sum)->GetString(), QStringLiteral("5"));
  EXPECT_EQ(first->GetValueForColumn(path)->GetString(), QStringLiteral("Kowalski"));
  // Nothing to sum: no value; no related row: the shared empty value.
  EXPECT_EQ(grid.FindGridRowById(2)->GetValueForColumn(sum), nullptr);
  EXPECT_EQ(grid.FindGridRowById(3)->GetValueForColumn(path)->GetString(), QString());
  EXPECT_EQ(grid.GetRows().GetIdsText(), QStringLiteral("1,2,3"));
  EXPECT_EQ(grid.IndexOfRow(table->FindRowById(3)), 2);

  TGridDataHandle filtered = grid.FilterByFieldValue(QStringLiteral("typ"), "A");
  EXPECT_TRUE(filtered.IsNew());
  std::unique_ptr<TGridDataAbs> typeA = filtered.TakeNew();
  ASSERT_EQ(typeA->GetRowCount(), 2);
  EXPECT_TRUE(typeA->IsDerived());
  EXPECT_EQ(typeA->GetRow(0), grid.GetRow(0));
  EXPECT_EQ(typeA->GetRow(1), grid.GetRow(2));
  EXPECT_EQ(typeA->GetAllColumns()->GetCount(), 4);
  // A line without the field has the empty text.
  EXPECT_EQ(grid.FilterByFieldValue(QStringLiteral("suma"), QString())->GetRowCount(), 1);
  // No field: the grid data itself, which the caller does not free.
  TGridDataHandle unfiltered = grid.FilterByFieldValue(QString(), QStringLiteral("A"));
  EXPECT_EQ(unfiltered.get(), &grid);
  EXPECT_FALSE(unfiltered.IsNew());
  // A line's id as JSON: a copy of the table row's "id", none without a table row.
  auto* line = dynamic_cast<TGridRow*>(first);
  ASSERT_NE(line, nullptr);
  std::unique_ptr<TJsonValue> id = line->GetIdJson();
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->GetInteger(), 1);
  EXPECT_NE(id.get(), first->GetRow()->FindChild(QStringLiteral("id")));
  EXPECT_EQ(TGridRow().GetIdJson(), nullptr);

  // A derived grid data refuses new lines: they would belong to nobody.
  dialogs.Expect(QStringLiteral("Nie można dodawać wierszy do niepierwotnego grida"),
                 TModalResult::Ok);
  EXPECT_THROW(typeA->AddRow(table->FindRowById(2)), PException);
  // A row made for a refused line is freed with it (a leak fails under the sanitizer).
  dialogs.Expect(QStringLiteral("Nie można dodawać wierszy do niepierwotnego grida"),
                 TModalResult::Ok);
  EXPECT_THROW(typeA->AddRow(table->CreateNewRow()), PException);
  EXPECT_EQ(typeA->GetRowCount(), 2);
  EXPECT_TRUE(dialogs.AllAnswered());
  // A line of the source grid keeps the row made for it alone; a table's row stays the table's.
  EXPECT_TRUE(grid.AddRow(table->CreateNewRow())->OwnsRow());
  EXPECT_FALSE(grid.GetRow(0)->OwnsRow());
  grid.GetRows().Delete(grid.GetRowCount() - 1);

  grid.RemoveRow(table->FindRowById(2));
  EXPECT_EQ(grid.GetRowCount(), 2);
  EXPECT_EQ(grid.FindGridRowById(2), nullptr);
}

// A line holds values of its own only once it is given one; until then it answers from its row.
TEST_F(GridDataTest, ALineWithoutValuesOfItsOwnAnswersFromItsRow) {
  TGridData grid;
  grid.SetTable(table);
  IGridColumn* name = grid.AddColumn(Column(QStringLiteral("nazwa")));
  IGridRow* line = grid.AddRow(table->FindRowById(2));
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->FindNamedValue(QStringLiteral("nazwa")), nullptr);
  line->ClearValues();
  EXPECT_EQ(line->GetValueForColumn(name)->GetString(), QStringLiteral("F2"));
  EXPECT_EQ(line->FindValueByName(QStringLiteral("typ"))->GetString(), QStringLiteral("B"));
  EXPECT_TRUE(line->MatchesSearchText(QStringLiteral("F2"), &grid));
  EXPECT_FALSE(line->MatchesSearchText(QStringLiteral("zzz"), &grid));
  EXPECT_EQ(line->GetJson(), table->FindRowById(2)->GetJsonWithBefore(true, false));

  // The named values are borrowed: another row's value stands for one here.
  TDataDstAbs* other = table->FindRowById(1)->FindValue(QStringLiteral("nazwa"));
  ASSERT_NE(other, nullptr);
  line->AddNamedValue(QStringLiteral("nazwa"), other);
  EXPECT_EQ(line->FindNamedValue(QStringLiteral("nazwa")), other);
  EXPECT_TRUE(line->MatchesSearchText(QStringLiteral("F1"), &grid));
  line->ClearValues();
  EXPECT_EQ(line->FindNamedValue(QStringLiteral("nazwa")), nullptr);
  EXPECT_EQ(line->GetColumnValues()->GetCount(), 0);
}

// A grid counts its own marked lines, whether or not lines of another grid are marked, and none
// once the marks are taken off or the marked lines are gone.
TEST_F(GridDataTest, MarkedLinesAreCountedPerGrid) {
  TGridData first, second;
  for (TGridData* grid : {&first, &second}) {
    grid->SetTable(table);
    for (qint64 id : {1, 2, 3}) grid->AddRow(table->FindRowById(id));
  }
  const int before = IGridRow::MarkedLineCount();
  struct TCase {
    const char* name;
    std::vector<int> firstMarks, secondMarks;
    int firstCount, secondCount;
  };
  const TCase cases[] = {
      {"none marked", {}, {}, 0, 0},
      {"marks in the other grid alone", {}, {0, 2}, 0, 2},
      {"marks in both", {1}, {0, 2}, 1, 2},
      {"every line of one", {0, 1, 2}, {}, 3, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i < 3; ++i) {
      first.GetRow(i)->SetSelected(std::find(c.firstMarks.begin(), c.firstMarks.end(), i) !=
                                   c.firstMarks.end());
      second.GetRow(i)->SetSelected(std::find(c.secondMarks.begin(), c.secondMarks.end(), i) !=
                                    c.secondMarks.end());
    }
    EXPECT_EQ(first.CountMarkedRows(), c.firstCount);
    EXPECT_EQ(second.CountMarkedRows(), c.secondCount);
  }
  // A marked line freed takes its mark with it.
  second.GetRow(1)->SetSelected(true);
  second.ClearRows();
  EXPECT_EQ(first.CountMarkedRows(), 3);
  EXPECT_EQ(second.CountMarkedRows(), 0);
  for (int i = 0; i < 3; ++i) first.GetRow(i)->SetSelected(false);
  EXPECT_EQ(first.CountMarkedRows(), 0);
  EXPECT_EQ(IGridRow::MarkedLineCount(), before);
}

// Sorted by the program, the lines equal in the new column go by the column sorted before,
// ahead of their ids, and turn round with the column; the header's sort keeps to the ids. F1 and
// F3 are both of type A; F3 has no sum, which comes first.
TEST_F(GridDataTest, SortingByAnotherColumnOrdersItsEqualLinesByTheOneSortedBefore) {
  struct TCase {
    QStringList columns;
    bool byHeader;
    const char* ids;
  } cases[] = {
      {{"suma", "typ"}, false, "3,1,2"},       {{"suma", "typ", "typ"}, false, "2,1,3"},
      {{"nazwa", "typ"}, false, "1,3,2"},      {{"suma", "typ"}, true, "1,3,2"},
      {{"suma", "typ", "typ"}, true, "2,3,1"},
  };
  for (const TCase& c : cases) {
    TGridData grid;
    grid.SetTable(table);
    for (const char* name : {"nazwa", "typ", "suma"}) grid.AddColumn(Column(QLatin1String(name)));
    for (qint64 id : {2, 3, 1}) grid.AddRow(table->FindRowById(id));
    for (const QString& name : c.columns) {
      IGridColumn* column = grid.GetAllColumns()->FindByName(name);
      if (c.byHeader)
        grid.ToggleSort(column);
      else
        grid.SortByColumn(column);
    }
    EXPECT_EQ(grid.GetRows().GetIdsText(), QLatin1String(c.ids))
        << c.columns.join(u',').toStdString() << (c.byHeader ? " by the header" : "");
  }
}

// Lines sort by their rows' ids as numbers, both ways, and a filter by id finds a row by its own
// id, never by what its answer's id member said; rows read from bytes (kept as text) or at once.
TEST_F(GridDataTest, LinesSortAndFilterByTheirRowsIds) {
  const QByteArray answer =
      R"({"10":{"nazwa":"A","id":10},"2":{"id":2,"nazwa":"B"},"9":{"id":99,"nazwa":"C"}})";
  for (bool bytes : {true, false}) {
    SCOPED_TRACE(bytes ? "from bytes" : "at once");
    std::unique_ptr<TTableDst> ids = PMake<TTableDst>();
    ids->SetSysOption(FDataBase->GetSysOption(5000));
    ASSERT_TRUE(bytes ? TJsonParser::ParseUtf8(answer, ids.get())
                      : TJsonParser::Parse(QString::fromUtf8(answer), ids.get()));
    TGridData grid;
    grid.SetTable(ids.get());
    for (const char* name : {"id", "nazwa"}) grid.AddColumn(Column(QLatin1String(name)));
    for (int r = 0; r < ids->GetRowCount(); ++r) grid.AddRow(ids->GetRow(r));
    IGridColumn* id = grid.GetAllColumns()->FindByName(QStringLiteral("id"));
    ASSERT_NE(id, nullptr);
    grid.SortByColumn(id);
    EXPECT_EQ(grid.GetRows().GetIdsText(), QLatin1String("2,9,10"));
    grid.SortByColumn(id);
    EXPECT_EQ(grid.GetRows().GetIdsText(), QLatin1String("10,9,2"));
    const struct {
      const char* text;
      const char* ids;
    } filters[] = {{"9", "9"}, {"99", ""}, {"10", "10"}};
    for (const auto& f : filters) {
      TGridDataHandle filtered = grid.FilterByFieldValue(QStringLiteral("id"), f.text);
      QStringList found;
      for (int r = 0; r < filtered->GetRowCount(); ++r)
        found << QString::number(filtered->GetRow(r)->GetRow()->GetRowId());
      EXPECT_EQ(found.join(u','), QLatin1String(f.ids)) << f.text;
    }
  }
}

TEST_F(GridDataTest, EmptyColumnsAndTheReportStateColumnAreRemoved) {
  TGridData grid;
  grid.AddColumn(Column(QStringLiteral("nazwa")));
  grid.AddColumn(Column(QStringLiteral("kolor")));
  grid.AddColumn(Column(QStringLiteral("id_sys_const_list-report_row_state")));
  grid.AddColumn(Column(QStringLiteral("suma")));
  for (qint64 id : {1, 2, 3}) grid.AddRow(table->FindRowById(id));
  grid.RemoveEmptyColumns();
  ASSERT_EQ(grid.GetAllColumns()->GetCount(), 2);
  EXPECT_EQ(grid.GetAllColumns()->GetColumn(0)->Name, QStringLiteral("nazwa"));
  EXPECT_EQ(grid.GetAllColumns()->GetColumn(1)->Name, QStringLiteral("suma"));
  EXPECT_TRUE(grid.HasColumnOfField(table->FindRowById(1)->FindValue(QStringLiteral("suma"))));
  EXPECT_FALSE(grid.HasColumnOfField(table->FindRowById(1)->FindValue(QStringLiteral("typ"))));
}

TEST_F(GridDataTest, StatisticsMeasureCaptionsValuesAndTheSumLine) {
  TTenPixelCanvas canvas;
  TGridData grid;
  auto* name = static_cast<TGridColumnAbs*>(grid.AddColumn(Column(QStringLiteral("nazwa"))));
  auto* amount = static_cast<TGridColumnAbs*>(grid.AddColumn(Column(QStringLiteral("suma"))));
  for (qint64 id : {1, 2, 3}) grid.AddRow(table->FindRowById(id));
  const QList<IGridRow*> rows = grid.GetRows().Rows();

  std::unique_ptr<TColStatistic> byName = name->ComputeStatistic(
      &canvas, TDataTextType::dttDisplay, rows, QStringLiteral("Pełna nazwa"));
  EXPECT_EQ(name->CaptionWordCount, 2);
  // The widest caption word, "nazwa", beats the values.
  EXPECT_EQ(byName->MaxWidthWord, 50);
  EXPECT_EQ(byName->RowCountToStatistic, 3);
  EXPECT_EQ(byName->TotAvgWidth, 60);
  // A distinctive column's caption is measured in bold, and the canvas is left as it was.
  table->FindField(QStringLiteral("nazwa"))->GetFieldDefinition()->Distinctive = true;
  EXPECT_EQ(
      name->ComputeStatistic(&canvas, TDataTextType::dttDisplay, rows, QString())->MaxWidthWord,
      60);
  EXPECT_FALSE(canvas.Bold);
  table->FindField(QStringLiteral("nazwa"))->GetFieldDefinition()->Distinctive = false;
  // The amounts add up to 105: the sum line is wider than any amount.
  std::unique_ptr<TColStatistic> byAmount =
      amount->ComputeStatistic(&canvas, TDataTextType::dttDisplay, rows, QStringLiteral("S"));
  EXPECT_EQ(byAmount->MaxWidth, 30);
  EXPECT_EQ(byAmount->RowCountToStatistic, 3);
}

// Measuring the grid goes over all columns row by row: each column ends with the statistic it
// gets measured on its own (values, caption, the sum line of a countable one).
TEST_F(GridDataTest, MeasuringAllColumnsTogetherGivesEachItsOwnStatistic) {
  TTenPixelCanvas canvas;
  TGridData grid;
  QList<TGridColumnAbs*> columns;
  for (const char* name : {"nazwa", "suma", "typ"})
    columns << static_cast<TGridColumnAbs*>(grid.AddColumn(Column(QLatin1String(name))));
  for (qint64 id : {1, 2, 3}) grid.AddRow(table->FindRowById(id));
  const QList<IGridRow*> rows = grid.GetRows().Rows();
  std::vector<std::unique_ptr<TColStatistic>> alone;
  for (TGridColumnAbs* column : columns)
    alone.push_back(column->ComputeStatistic(&canvas, TDataTextType::dttDisplay, rows, QString()));
  grid.MeasureColumns(&canvas, 24);
  EXPECT_TRUE(grid.IsFitToWidth());
  for (qsizetype i = 0; i < columns.size(); ++i) {
    const TColStatistic* together = columns.at(i)->GetStatistic();
    ASSERT_NE(together, nullptr) << i;
    EXPECT_EQ(together->MaxWidthWord, alone[size_t(i)]->MaxWidthWord) << i;
    EXPECT_EQ(together->MaxWidth, alone[size_t(i)]->MaxWidth) << i;
    EXPECT_EQ(together->TotAvgWidth, alone[size_t(i)]->TotAvgWidth) << i;
    EXPECT_EQ(together->RowCountToStatistic, alone[size_t(i)]->RowCountToStatistic) << i;
  }
}

TEST_F(GridDataTest, ScreenWidthsFollowTheStatistics) {
  struct TCase {
    const char* name;
    int total;
    QList<int> expected;
  } cases[] = {
      // room for all: widths scaled up (at most twice), capped at half the total
      {"room", 500, {216, 117}},
      // less than the widest texts: the average width shares what is left
      {"tight", 250, {89, 67}},
      // less than the widest words: every column gets its widest word, capped
      {"narrow", 150, {41, 41}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TGridData grid;
    auto* first = static_cast<TGridColumnAbs*>(grid.AddColumn(Column(QStringLiteral("nazwa"))));
    auto* second = static_cast<TGridColumnAbs*>(grid.AddColumn(Column(QStringLiteral("typ"))));
    first->SetStatistic(Statistic(100, 40, 600, 10));
    second->SetStatistic(Statistic(50, 30, 300, 10));
    grid.SetFitToWidth(true);
    grid.FitColumnWidths(c.total);
    EXPECT_EQ(QList<int>({first->GetWidth(), second->GetWidth()}), c.expected);
    // The same total again changes nothing.
    first->SetWidthFactor(5);
    grid.FitColumnWidths(c.total);
    EXPECT_EQ(first->GetWidth(), 5);
  }
  // One column: capped at the total less two margins only.
  TGridData single;
  auto* only = static_cast<TGridColumnAbs*>(single.AddColumn(Column(QStringLiteral("nazwa"))));
  only->SetStatistic(Statistic(100, 40, 600, 10));
  single.FitColumnWidths(300);
  EXPECT_EQ(only->GetWidth(), 10);
  single.SetAutoWidth(true);
  single.FitColumnWidths(300);
  EXPECT_EQ(only->GetWidth(), 217);
}

// The grid showing the data, told to fit its columns again.
class TRefitListener : public TGridDataListener {
public:
  void GridDataChanged(TGridDataAbs*) override {}
  void ColumnsToRefit(TGridDataAbs* gridData) override {
    ++Refits;
    gridData->FitColumnWidths(300);
  }
  int Refits = 0;
};

TEST_F(GridDataTest, SwitchingAutoWidthOrFitToWidthOnRefitsTheShowingGrid) {
  TGridData grid;
  auto* only = static_cast<TGridColumnAbs*>(grid.AddColumn(Column(QStringLiteral("nazwa"))));
  only->SetStatistic(Statistic(100, 40, 600, 10));
  TRefitListener listener;
  grid.RegisterListener(&listener);
  grid.SetAutoWidth(true);
  EXPECT_EQ(only->GetWidth(), 217);
  // Switched on again at the width fitted last: fitted afresh all the same.
  only->SetWidthFactor(5);
  grid.SetAutoWidth(false);
  grid.SetFitToWidth(true);
  EXPECT_EQ(only->GetWidth(), 217);
  grid.SetFitToWidth(true);
  grid.SetAutoWidth(false);
  EXPECT_EQ(listener.Refits, 2) << "only switching on refits";
  grid.UnregisterListener(&listener);
}

TEST(PrintedColumnWidths, FixedKindsFirstThenTheAutomaticOnesShareTheRest) {
  auto make = [](TColumnType type, qint32 maxWidth, qint32 maxWord, qint32 width = 0) {
    auto statistic = std::make_unique<TColStatistic>();
    statistic->ColumnType = type;
    statistic->MaxWidth = maxWidth;
    statistic->MaxWidthWord = maxWord;
    statistic->Width = width;
    return statistic;
  };
  struct TCase {
    const char* name;
    qint64 total, margin, spacing;
    std::vector<std::unique_ptr<TColStatistic>> columns;
    QList<qint32> expected;
  };
  std::vector<TCase> cases;
  {
    TCase c{"a quarter of the page", 100, 0, 0, {}, {25}};
    c.columns.push_back(make(TColumnType::ctPagePercent, 0, 0));
    c.columns.back()->percent = 25 * 10000;
    cases.push_back(std::move(c));
  }
  {
    TCase c{"room: widest texts", 200, 5, 2, {}, {50, 30, 40}};
    c.columns.push_back(make(TColumnType::ctAuto, 50, 20));
    c.columns.push_back(make(TColumnType::ctMM, 0, 0, 30));
    c.columns.push_back(make(TColumnType::ctWidthObject, 40, 10));
    cases.push_back(std::move(c));
  }
  {
    TCase c{"tight: shared by what each can give up", 100, 0, 0, {}, {60, 40}};
    c.columns.push_back(make(TColumnType::ctAuto, 100, 20));
    c.columns.push_back(make(TColumnType::ctAuto, 60, 20));
    cases.push_back(std::move(c));
  }
  {
    TCase c{"the available-width column takes the rest", 100, 0, 0, {}, {30, 70}};
    c.columns.push_back(make(TColumnType::ctAuto, 30, 10));
    c.columns.push_back(make(TColumnType::ctAvailableWidth, 10, 5));
    cases.push_back(std::move(c));
  }
  for (TCase& c : cases) {
    SCOPED_TRACE(c.name);
    QList<TColStatistic*> statistics;
    for (auto& column : c.columns) statistics.append(column.get());
    TGridDataAbs::DistributeColumnWidths(statistics, c.spacing, c.margin, c.total);
    QList<qint32> widths;
    for (TColStatistic* statistic : statistics) widths.append(statistic->Width);
    EXPECT_EQ(widths, c.expected);
  }
}

TEST(PrintedColumnWidths, TrimmingDropsTrailingColumnsButKeepsTheFirst) {
  struct TCase {
    QList<qint32> widths;
    qsizetype kept;
  } cases[] = {{{40, 40, 40}, 2}, {{500, 10}, 1}, {{20, 20}, 2}};
  for (const TCase& c : cases) {
    std::vector<std::unique_ptr<TColStatistic>> owned;
    QList<TColStatistic*> statistics;
    for (qint32 width : c.widths) {
      owned.push_back(std::make_unique<TColStatistic>());
      owned.back()->ColumnType = TColumnType::ctMM;
      owned.back()->Width = width;
      statistics.append(owned.back().get());
    }
    EXPECT_FALSE(TGridDataAbs::TrimColumnsToWidth(statistics, 2, 5, 100));
    EXPECT_EQ(statistics.size(), c.kept);
  }
}

}  // namespace
