// Grid data as the data grid uses it: the header's sort cycle and the order of the lines, the
// one-time measuring, taller lines, and copies that only refer to their source's lines.

#include "ViewsTestSupport.h"

namespace {

// Without lines this gives a list with one empty text, not an empty list, because that is how
// split treats an empty string.
QStringList Ids(TGridData& gridData) {
  return gridData.GetRows().GetIdsText().split(QLatin1Char(','));
}

// Every character is ten pixels wide.
class TTenPixelCanvas : public IValueCanvas {
public:
  void TextRect(const QRect&, int, int, const QString&) override {}
  // Makes widths easy to work out by hand: Kowalski, with eight characters, is 80 wide.
  int GetTextWidth(const QString& text) override { return 10 * int(text.size()); }
  int GetMaxLineWidth(const QString& text) override { return GetTextWidth(text); }
  // Text is not split at spaces, so a caption of several words counts as one word of its full
  // length.
  int GetMaxWordWidth(const QString& text) override { return GetTextWidth(text); }
  bool IsBold() override { return false; }
  void SetBold(bool) override {}
  void DrawRichTextUnits(const TUnitRect&, const QString&, IValueCanvas*, THorizontalAlign,
                         TVerticalAlign) override {}
};

}  // namespace

using GridDataSortTest = ViewsTest;

TEST_F(GridDataSortTest, HeaderClicksCycleAscendingDescendingAndBackToThePreviousColumn) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  IGridColumn* number = Column(*gridData, QStringLiteral("numer"));
  IGridColumn* customer = Column(*gridData, QStringLiteral("kontrahent"));
  // Sorted once before the steps, so that the first click on the customer has a previous column to
  // remember.
  gridData->ToggleSort(number);
  struct TStep {
    IGridColumn* clicked;
    IGridColumn* sorted;
    bool ascending;
    IGridColumn* previous;
    const char* ids;
  } steps[] = {
      // A missing customer comes first; ties keep to the ids.
      {customer, customer, true, number, "3,4,1,2,5,6"},
      {customer, customer, false, number, "6,5,2,1,4,3"},
      {customer, number, true, customer, "1,2,3,4,5,6"},
      {number, number, false, customer, "6,5,4,3,2,1"},
      {number, customer, true, number, "3,4,1,2,5,6"},
  };
  // The steps share one grid data and build on each other. The third click on customer finds it
  // descending, so number comes back ascending and customer becomes the previous column; two
  // clicks on number then lead back to customer the same way.
  for (const TStep& step : steps) {
    gridData->ToggleSort(step.clicked);
    EXPECT_EQ(gridData->GetSortColumn(), step.sorted) << step.ids;
    EXPECT_EQ(gridData->IsAscending(), step.ascending) << step.ids;
    EXPECT_EQ(gridData->GetPreviousSortColumn(), step.previous) << step.ids;
    EXPECT_EQ(Ids(*gridData).join(u','), QLatin1String(step.ids));
  }
}

// Sorting by a column from the program (the group view does): the same column turns round
// every time and never goes back to the previous one; another column starts ascending.
TEST_F(GridDataSortTest, SortingByAColumnTurnsItRoundOrStartsAnotherAscending) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  IGridColumn* number = Column(*gridData, QStringLiteral("numer"));
  IGridColumn* customer = Column(*gridData, QStringLiteral("kontrahent"));
  // As in the cycle test, this gives the first step its previous column.
  gridData->SortByColumn(number);
  struct TStep {
    IGridColumn* column;
    bool ascending;
    IGridColumn* previous;
    const char* ids;
  } steps[] = {
      {customer, true, number, "3,4,1,2,5,6"},  {customer, false, number, "6,5,2,1,4,3"},
      {customer, true, number, "3,4,1,2,5,6"},  {number, true, customer, "1,2,3,4,5,6"},
      {number, false, customer, "6,5,4,3,2,1"}, {customer, true, number, "3,4,1,2,5,6"},
  };
  // The steps follow on from each other. The third call on customer turns it ascending again,
  // where a third header click would have gone back to number. The previous column changes only
  // when another column is taken.
  for (const TStep& step : steps) {
    gridData->SortByColumn(step.column);
    EXPECT_EQ(gridData->GetSortColumn(), step.column) << step.ids;
    EXPECT_EQ(gridData->IsAscending(), step.ascending) << step.ids;
    EXPECT_EQ(gridData->GetPreviousSortColumn(), step.previous) << step.ids;
    EXPECT_EQ(Ids(*gridData).join(u','), QLatin1String(step.ids));
  }
  // No column: the order stays.
  gridData->SortByColumn(nullptr);
  // The call with null leaves the column, its direction and the order as the last step made them.
  EXPECT_EQ(gridData->GetSortColumn(), customer);
  EXPECT_EQ(Ids(*gridData).join(u','), QStringLiteral("3,4,1,2,5,6"));
}

// Equal keys go by the further sort names, then by the ids, the other way round when descending.
TEST_F(GridDataSortTest, EqualKeysAreOrderedByTheFurtherNamesThenByTheirIds) {
  struct TCase {
    const char* column;
    // The case with brak first shows that a name without a field is passed over: the amount after
    // it still decides between the two Nowak lines.
    QStringList sortNames;
    bool ascending;
    const char* ids;
  } cases[] = {
      {"kwota", {}, true, "5,6,3,4,1,2"},
      {"kwota", {}, false, "2,1,4,3,6,5"},
      {"kwota", {QStringLiteral("kwota"), QStringLiteral("numer")}, true, "5,6,3,4,1,2"},
      {"kwota", {QStringLiteral("kwota"), QStringLiteral("kontrahent")}, false, "2,1,4,3,6,5"},
      // Nowak twice: 250 (id 2) and 7 (id 5).
      {"kontrahent", {}, true, "3,4,1,2,5,6"},
      {"kontrahent", {QStringLiteral("kontrahent"), QStringLiteral("kwota")}, true, "3,4,1,5,2,6"},
      {"kontrahent", {QStringLiteral("kontrahent"), QStringLiteral("kwota")}, false, "6,2,5,1,4,3"},
      {"kontrahent", {QStringLiteral("brak"), QStringLiteral("kwota")}, true, "3,4,1,5,2,6"},
  };
  for (const TCase& c : cases) {
    // The lines go in out of order, so the ids have to be compared to settle a tie. Ids 3 and 4
    // both have 40 and 4 is added first; a sort that merely kept the order of equal lines would
    // give 4,3 where 3,4 is expected.
    std::unique_ptr<TGridData> gridData = MakeGridData({4, 3, 2, 1, 6, 5});
    gridData->SortNames() = c.sortNames;
    // Puts the column and direction in place without a click, which allows a first sort to be
    // descending; toggling a new column would start ascending. The sort itself is done by the next
    // call.
    gridData->RestoreSortState(Column(*gridData, QLatin1String(c.column)), nullptr, c.ascending);
    gridData->SortByCurrentColumn();
    EXPECT_EQ(Ids(*gridData).join(u','), QLatin1String(c.ids))
        << c.column << " " << c.sortNames.join(u',').toStdString() << " " << c.ascending;
  }
}

// A second sort of the same column reads the keys the first one made only for lines whose value
// is still the same: whatever changed in between, it orders the lines as a first sort would.
TEST_F(GridDataSortTest, ASecondSortOfAColumnFollowsWhatChangedSinceTheFirst) {
  auto value = [this](qint64 id, const char* name) {
    return table->FindRowById(id)->FindValue(QLatin1String(name));
  };
  struct TCase {
    const char* column;
    // Runs between the two sorts. It gets the grid data because some cases remove a line, while
    // the others change values in the table behind it.
    std::function<void(TGridData&)> change;
  } cases[] = {
      {"kontrahent", [](TGridData&) {}},
      {"kontrahent", [&](TGridData&) { value(4, "kontrahent")->SetText(QStringLiteral("Żak")); }},
      {"kontrahent", [&](TGridData&) { value(2, "kontrahent")->SetText(QString()); }},
      {"kontrahent",
       [&](TGridData&) {
         // The same text again, from a buffer of its own.
         value(6, "kontrahent")->SetText(QString::fromUtf8("Zieliński"));
       }},
      {"kontrahent",
       [&](TGridData&) {
         // Ł comes after L in Polish only.
         value(1, "kontrahent")->SetText(QStringLiteral("Łabędź"));
         // Two names whose order depends on the locale: changing it after the first sort makes
         // keys built under Polish rules useless for the second, though the texts are the same.
         value(4, "kontrahent")->SetText(QStringLiteral("Lis"));
         QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
       }},
      {"kontrahent", [&](TGridData& gridData) { gridData.RemoveRow(table->FindRowById(5)); }},
      {"kwota", [&](TGridData&) { value(3, "kwota")->SetText(QStringLiteral("1000")); }},
      {"kwota",
       [&](TGridData&) {
         value(1, "kwota")->SetText(QStringLiteral("7"));
         value(5, "kwota")->SetText(QStringLiteral("100"));
       }},
      {"kwota", [&](TGridData& gridData) { gridData.RemoveRow(table->FindRowById(3)); }},
  };
  // A default-constructed QLocale is a copy of the current default. It is put back at the end of
  // each case, because the default holds for the whole process.
  const QLocale locale;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.column);
    // Set again for each case, before the first sort, because one case changes the default to
    // English in between.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    // The cases share the fixture's table, so its texts are saved here and written back at the
    // end. The key is the id digit followed by the field name, such as 3kwota; values that do not
    // exist are left out.
    QMap<QString, QString> texts;
    for (qint64 id = 1; id <= 6; ++id)
      for (const char* name : {"kontrahent", "kwota"})
        if (TDataDstAbs* v = value(id, name)) texts[QString::number(id) + name] = v->GetText();
    std::unique_ptr<TGridData> gridData = MakeGridData({4, 3, 2, 1, 6, 5});
    IGridColumn* column = Column(*gridData, QLatin1String(c.column));
    gridData->ToggleSort(column);
    c.change(*gridData);
    // The second toggle of the same column turns it descending, so the lines are really sorted
    // again and not just left as they were.
    gridData->ToggleSort(column);
    ASSERT_FALSE(gridData->IsAscending());
    // A first sort of the same lines in the same direction.
    QList<qint64> ids;
    // The ids come from the grid data under test, so a line removed by the change is missing from
    // the comparison too. Ties go by id, so the order in which they are handed over does not
    // affect the result.
    for (const QString& id : Ids(*gridData)) ids << id.toLongLong();
    std::unique_ptr<TGridData> fresh = MakeGridData(ids);
    fresh->RestoreSortState(Column(*fresh, QLatin1String(c.column)), nullptr, false);
    fresh->SortByCurrentColumn();
    EXPECT_EQ(Ids(*gridData), Ids(*fresh));
    QLocale::setDefault(locale);
    // Takes the key apart again: the first character is the id and the rest the field name, which
    // works because the ids have one digit.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
      value(it.key().left(1).toLongLong(), it.key().mid(1).toUtf8().constData())
          ->SetText(it.value());
  }
}

TEST_F(GridDataSortTest, TheFirstSortNameChoosesTheColumnAndOrderedViewsSortByTheirNumber) {
  std::unique_ptr<TGridData> gridData =
      MakeGridData({1, 2, 3, 4}, {QStringLiteral("kontrahent"), QStringLiteral("order_no")});
  gridData->SortRows();
  // Without sort names nothing is sorted.
  EXPECT_EQ(Ids(*gridData).join(u','), QStringLiteral("1,2,3,4"));
  gridData->SortNames() << QStringLiteral("kontrahent");
  // Nowak, id 2, therefore comes first and the missing customer, id 3, last.
  gridData->SetDefaultAscending(false);
  gridData->SortRows();
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("kontrahent")));
  EXPECT_EQ(Ids(*gridData).join(u','), QStringLiteral("2,1,4,3"));
  // The sort name and the descending default are both still set. A report view goes past them and
  // sorts by order_no ascending.
  gridData->SetReportView(true);
  gridData->SortRows();
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("order_no")));
  EXPECT_TRUE(gridData->IsAscending());
}

TEST_F(GridDataSortTest, MeasuringFitsFewLinesToTheWidthAndSizesMoreOnlyOnce) {
  TTenPixelCanvas canvas;
  // Five and six lines are the two sides of the limit: up to five the columns are fitted to the
  // width, from six on they are sized by their contents.
  struct TCase {
    QList<qint64> ids;
    bool fit, automatic;
  } cases[] = {{{1, 2, 3, 4, 5}, true, false}, {{1, 2, 3, 4, 5, 6}, false, true}};
  for (const TCase& c : cases) {
    std::unique_ptr<TGridData> gridData = MakeGridData(c.ids);
    gridData->MeasureColumns(&canvas, 17);
    EXPECT_EQ(gridData->GetLineHeight(), 17);
    EXPECT_EQ(gridData->IsFitToWidth(), c.fit) << c.ids.size();
    EXPECT_EQ(gridData->IsAutoWidth(), c.automatic) << c.ids.size();
  }
  // Six lines again, so that the columns are on the automatic path.
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  gridData->MeasureColumns(&canvas, 17);
  auto* column = dynamic_cast<TGridColumnAbs*>(Column(*gridData, QStringLiteral("kontrahent")));
  TColStatistic* measured = column->GetStatistic();
  // The name kontrahent has ten characters, which makes 100 on this canvas.
  ASSERT_NE(measured, nullptr);
  // The caption's word is wider than every customer.
  EXPECT_GE(measured->MaxWidth, 100);
  // The same statistic object afterwards shows that the second call did not measure anew.
  gridData->MeasureColumns(&canvas, 17);
  EXPECT_EQ(column->GetStatistic(), measured);
}

TEST_F(GridDataSortTest, LinesOnlyGrowTallerAndSumLinesWithoutValuesHaveNoJson) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1});
  IGridRow* line = gridData->GetRow(0);
  EXPECT_EQ(line->LineCount, 1);
  EXPECT_EQ(line->Height, 24);
  // The count takes the largest value asked for: 3, then 1, leaves 3, and the height follows as 3
  // * 24 = 72.
  line->GrowLineCount(3);
  line->GrowLineCount(1);
  EXPECT_EQ(line->LineCount, 3);
  EXPECT_EQ(line->Height, 72);
  EXPECT_EQ(gridData->AddEmptyRow()->GetJson(), QString());
}

TEST_F(GridDataSortTest, DerivedAndCopiedGridDataRefuseNewLinesAndLeakNone) {
  std::unique_ptr<TGridData> source = MakeGridData({1, 2, 3});
  std::unique_ptr<TGridData> derived = TGridData::CreateDerived(*source);
  std::unique_ptr<TGridData> copy = TGridData::CreateCopy(*source);
  EXPECT_EQ(copy->GetColumnList()->GetCount(), 3);
  // Both kinds start with no lines of their own although the source has three, and both must still
  // be empty after the refusal.
  for (TGridData* refusing : {derived.get(), copy.get()}) {
    // The refusal shows a message and then throws, so one dialog has to be expected for each of
    // the two attempts.
    dialogs.Expect(QStringLiteral("niepierwotnego grida"), TModalResult::Ok);
    EXPECT_ANY_THROW(refusing->AddRow(table->FindRowById(4)));
    EXPECT_EQ(refusing->GetRowCount(), 0);
    EXPECT_TRUE(refusing->IsDerived());
  }
  EXPECT_TRUE(dialogs.AllAnswered());
  // An owning copy takes lines.
  std::unique_ptr<TGridData> owning = TGridData::CreateOwningCopy(*source);
  EXPECT_FALSE(owning->IsDerived());
  owning->AddRow(table->FindRowById(4));
  EXPECT_EQ(owning->GetRowCount(), 1);
}
