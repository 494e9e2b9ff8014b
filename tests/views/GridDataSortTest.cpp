// Grid data as the data grid uses it: the header's sort cycle and the order of the lines, the
// one-time measuring, taller lines, and copies that only refer to their source's lines.

#include "ViewsTestSupport.h"

namespace {

QStringList Ids(TGridData& gridData) {
  return gridData.GetRows().GetIdsText().split(QLatin1Char(','));
}

// Every character is ten pixels wide.
class TTenPixelCanvas : public IValueCanvas {
public:
  void TextRect(const QRect&, int, int, const QString&) override {}
  int GetTextWidth(const QString& text) override { return 10 * int(text.size()); }
  int GetMaxLineWidth(const QString& text) override { return GetTextWidth(text); }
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
  for (const TStep& step : steps) {
    gridData->ToggleSort(step.clicked);
    EXPECT_EQ(gridData->GetSortColumn(), step.sorted) << step.ids;
    EXPECT_EQ(gridData->IsAscending(), step.ascending) << step.ids;
    EXPECT_EQ(gridData->GetPreviousSortColumn(), step.previous) << step.ids;
    EXPECT_EQ(Ids(*gridData).join(u','), QLatin1String(step.ids));
  }
}

// Equal keys go by the further sort names, then by the ids, the other way round when descending.
TEST_F(GridDataSortTest, EqualKeysAreOrderedByTheFurtherNamesThenByTheirIds) {
  struct TCase {
    const char* column;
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
    std::unique_ptr<TGridData> gridData = MakeGridData({4, 3, 2, 1, 6, 5});
    gridData->SortNames() = c.sortNames;
    gridData->RestoreSortState(Column(*gridData, QLatin1String(c.column)), nullptr, c.ascending);
    gridData->SortByCurrentColumn();
    EXPECT_EQ(Ids(*gridData).join(u','), QLatin1String(c.ids))
        << c.column << " " << c.sortNames.join(u',').toStdString() << " " << c.ascending;
  }
}

TEST_F(GridDataSortTest, TheFirstSortNameChoosesTheColumnAndOrderedViewsSortByTheirNumber) {
  std::unique_ptr<TGridData> gridData =
      MakeGridData({1, 2, 3, 4}, {QStringLiteral("kontrahent"), QStringLiteral("order_no")});
  gridData->SortRows();
  // Without sort names nothing is sorted.
  EXPECT_EQ(Ids(*gridData).join(u','), QStringLiteral("1,2,3,4"));
  gridData->SortNames() << QStringLiteral("kontrahent");
  gridData->SetDefaultAscending(false);
  gridData->SortRows();
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("kontrahent")));
  EXPECT_EQ(Ids(*gridData).join(u','), QStringLiteral("2,1,4,3"));
  gridData->SetReportView(true);
  gridData->SortRows();
  EXPECT_EQ(gridData->GetSortColumn(), Column(*gridData, QStringLiteral("order_no")));
  EXPECT_TRUE(gridData->IsAscending());
}

TEST_F(GridDataSortTest, MeasuringFitsFewLinesToTheWidthAndSizesMoreOnlyOnce) {
  TTenPixelCanvas canvas;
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
  std::unique_ptr<TGridData> gridData = MakeGridData({1, 2, 3, 4, 5, 6});
  gridData->MeasureColumns(&canvas, 17);
  auto* column = dynamic_cast<TGridColumnAbs*>(Column(*gridData, QStringLiteral("kontrahent")));
  TColStatistic* measured = column->GetStatistic();
  ASSERT_NE(measured, nullptr);
  // The caption's word is wider than every customer.
  EXPECT_GE(measured->MaxWidth, 100);
  gridData->MeasureColumns(&canvas, 17);
  EXPECT_EQ(column->GetStatistic(), measured);
}

TEST_F(GridDataSortTest, LinesOnlyGrowTallerAndSumLinesWithoutValuesHaveNoJson) {
  std::unique_ptr<TGridData> gridData = MakeGridData({1});
  IGridRow* line = gridData->GetRow(0);
  EXPECT_EQ(line->LineCount, 1);
  EXPECT_EQ(line->Height, 24);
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
  for (TGridData* refusing : {derived.get(), copy.get()}) {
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
