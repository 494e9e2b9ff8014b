// The chart offscreen over models of test tables: label steps and formats from axis rows, the
// Gantt bars' slots (with progress, without an end, without a start), bars and a line on one
// category axis, the 3D depth, the Gantt bar painted where its dates are, and a reload of the
// series' rows.

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QWidget>
#include <algorithm>

#include "datamodel/DataModelTestSupport.h"
#include "datamodel/GridData.h"
#include "datamodel/TableDst.h"
#include "editing/DataModel.h"
#include "filters/ConditionFilters.h"
#include "foundation/JsonParser.h"
#include "views/Chart.h"

namespace {

// Plays both the option manager and the owner of the models a test makes. ReloadTable does
// nothing, so a model keeps the table a test gave it until the test sets another.
class TOwner : public TPObject, public IDataModelOwner {
public:
  TPObject* AsOptionManager() override { return this; }
  void ReloadTable(TTableDst*) override {}
};

// A list of layout rows as a row's member holds it; the member stays the root's.
struct TList {
  std::unique_ptr<TJsonValue> root;
  // Looks the array up in the root on each call, so the pointer is good only while this TList
  // lives. The tests therefore keep the TList in a local variable across SetBottomAxis,
  // SetLeftAxis or LoadSeries.
  TJsonValue* get() const { return root->FindChild(QStringLiteral("list")); }
};

// Wraps the array text in an object, so [] is parsed as {"list":[]} and get() can hand out the
// array as a member. The root has to exist before the parse, which fills it in place.
TList Parse(const QString& json) {
  TList list{PMake<TJsonValue>()};
  TJsonParser::Parse(QStringLiteral("{\"list\":") + json + u'}', list.root.get());
  return list;
}

// The models of the series by component name.
class TSources : public IChartDataSources {
public:
  // Finds a model by the series' option_component_name and ignores the two numbers. A name no test
  // has registered gives null, which is how a series without a model is set up.
  TDataBaseModelDst* GetOrCreate(const QString& name, qint64, qint64) override {
    asked << name;
    auto it = models.find(name);
    return it == models.end() ? nullptr : it->second;
  }
  // Borrowed pointers; the fixture's own list holds the models. After that list is cleared, a name
  // must be registered again through Model before the next LoadSeries asks for it.
  std::map<QString, TDataBaseModelDst*> models;
  QStringList asked;
};

// Milliseconds in a day, 24 * 60 * 60 * 1000, the unit in which the bars' Start and End are
// compared.
constexpr qint64 kDay = 86400000;

}  // namespace

class ChartTest : public DataModelTest {
public:
  void SetUp() override {
    DataModelTest::SetUp();
    // Put in place before any model is made, since Model runs only after SetUp.
    standIns.Install<IModelFilterFactory>(&filters);
    db = MakeDataBase();
    // Option 6000 carries the fields of the Gantt tests and 6100 those of the bar and line tests.
    // The Gantt series rows name no fields at all, so name, date_from, date_to and progress have
    // to be spelled here as the chart looks for them. Bars and lines name theirs in x_values_field
    // and y_values_field.
    db->LoadDictionary(
        QStringLiteral(R"({"6000":{"id":6000},"6100":{"id":6100}})"),
        JsonObjectOf({FieldRowJson(200, 6000, QStringLiteral("name"), QStringLiteral("1")),
                      FieldRowJson(201, 6000, QStringLiteral("date_from"), QStringLiteral("1")),
                      FieldRowJson(202, 6000, QStringLiteral("date_to"), QStringLiteral("1")),
                      FieldRowJson(203, 6000, QStringLiteral("progress"), QStringLiteral("1")),
                      FieldRowJson(210, 6100, QStringLiteral("miesiac"), QStringLiteral("1")),
                      FieldRowJson(211, 6100, QStringLiteral("brutto"), QStringLiteral("1")),
                      FieldRowJson(212, 6100, QStringLiteral("netto"), QStringLiteral("1"))}));
  }
  // The chart goes first, while the models its series were loaded from still exist; the base class
  // is torn down last.
  void TearDown() override {
    chart.reset();
    models.clear();
    DataModelTest::TearDown();
  }
  // Builds a model over a new table of the option and registers it under the name that series rows
  // use. Calling it again with the same name replaces the entry in sources. The returned pointer
  // stays good while the list grows, because the list moves the owning pointers and not the
  // models, and it ends with models.clear().
  TDataBaseModelDst* Model(const QString& name, qint64 option, const QString& rows) {
    auto model = PMake<TDataBaseModelDst>(&owner);
    model->SetTable(db->AddTable(option, rows), false, false);
    model->GetGrid();
    // The plain pointer is taken before the move below empties the local owner.
    sources.models[name] = model.get();
    models.push_back(std::move(model));
    return models.back().get();
  }

  // The chart laid out and painted in a window of 800 by 500.
  void ShowIn(QWidget& window) {
    window.resize(800, 500);
    // The window becomes the control's parent, and a Qt parent deletes its children. A caller with
    // a local window must therefore set the parent back to null before that window goes out of
    // scope.
    chart->Chart()->setParent(&window);
    chart->Chart()->setGeometry(0, 0, 800, 500);
    window.show();
    // Lets the pending show, layout and paint events run, so that plot positions and labels can be
    // read afterwards.
    QCoreApplication::processEvents();
  }

  TFilterModelFilters filters;
  TTestDataBase* db = nullptr;
  TOwner owner;
  TSources sources;
  std::vector<std::unique_ptr<TDataBaseModelDst>> models;
  // Declared after models, so it is also destroyed before them when the fixture itself goes.
  std::unique_ptr<TOptionChartDst> chart;
};

// The step is the grain's length times the count. Grain 248 is 7 long, so a count of 2 gives 14
// and the highest accepted count, 1000, gives 7000. A count of 0 gives one grain, and a row
// without a grain gives 0 whatever its count. The largest 64-bit count would overflow when
// multiplied by 360, so it has to be refused before the multiplication.
TEST_F(ChartTest, AxisRowsGiveTitlesFormatsAndLabelSteps) {
  struct TCase {
    const char* row;
    double increment;
  } cases[] = {
      {R"({"id_sys_const_list-chart_time_grain":247,"timegrain_count":0})", 1},
      {R"({"id_sys_const_list-chart_time_grain":248,"timegrain_count":2})", 14},
      {R"({"id_sys_const_list-chart_time_grain":251,"timegrain_count":1})", 360},
      {R"({"id_sys_const_list-chart_time_grain":253,"timegrain_count":30})", 30.0 / 1440},
      {R"({"timegrain_count":5})", 0},
      // A count beyond the bound is refused: the step is one grain.
      {R"({"id_sys_const_list-chart_time_grain":248,"timegrain_count":"1000"})", 7000},
      {R"({"id_sys_const_list-chart_time_grain":248,"timegrain_count":"1001"})", 7},
      {R"({"id_sys_const_list-chart_time_grain":251,"timegrain_count":"9223372036854775807"})",
       360},
      {R"({"id_sys_const_list-chart_time_grain":247,"timegrain_count":"-9223372036854775808"})", 1},
  };
  for (const TCase& c : cases) {
    // A new chart for each row, so that no step is left over from the row before.
    TOptionChartDst target;
    auto list = Parse(QStringLiteral("[") + QString::fromLatin1(c.row) + u']');
    target.SetBottomAxis(list.get());
    // Compared with a tolerance because 30.0 / 1440 has no exact binary value.
    EXPECT_DOUBLE_EQ(target.BottomAxis().Increment, c.increment) << c.row;
  }
  TOptionChartDst target;
  auto axis = Parse(QStringLiteral(
      R"([{"title":"Termin","not_visible":1,"datetime_format":"dd.mm.yyyy hh:nn"}])"));
  // One row sets three things at once: not_visible 1 hides the axis, the title is taken as it is,
  // and the format is rewritten for Qt, with mm turned into MM for months and nn into mm for
  // minutes.
  target.SetLeftAxis(axis.get());
  EXPECT_EQ(target.LeftAxis().Title, QStringLiteral("Termin"));
  EXPECT_TRUE(target.LeftAxis().Hidden);
  EXPECT_EQ(target.LeftAxis().Format, QStringLiteral("dd.MM.yyyy hh:mm"));
  auto empty = Parse(QStringLiteral("[]"));
  // An empty list and a null one are both accepted and leave the title of this untouched axis
  // empty.
  target.SetBottomAxis(empty.get());
  target.SetBottomAxis(nullptr);
  EXPECT_EQ(target.BottomAxis().Title, QString());
}

// Three rows give two bars. They stand at 2 and 6, and 4 stays free for the row without a start. A
// row without an end gets a bar of 30 days from its start.
TEST_F(ChartTest, GanttBarsTakeTheirRowsSlots) {
  Model(QStringLiteral("zadania"), 6000,
        QStringLiteral(
            R"({"1":{"id":1,"name":"Montaż","date_from":"2011-10-01","date_to":"2011-10-11"},)"
            R"("2":{"id":2,"name":"Bez daty"},)"
            R"("3":{"id":3,"name":"Bez końca","date_from":"2011-10-05"}})"));
  chart = std::make_unique<TOptionChartDst>();
  // The raw string needs the delimiter j because the title ends in a bracket followed by a quote,
  // which would close a plain raw string in the middle of the JSON.
  auto series = Parse(QStringLiteral(
      R"j([{"id_sys_const_list-chart_series_type":461,"title":"Zadania (plan)","option_component_name":"zadania"}])j"));
  // The model is reached through option_component_name, so Model must have registered "zadania"
  // before this call.
  chart->LoadSeries(series.get(), sources);
  ASSERT_EQ(chart->SeriesCount(), 1);
  EXPECT_EQ(chart->Series(0)->Name(), QStringLiteral("Zadania (plan)")) << "any characters";
  const std::vector<TGanttBar> bars = chart->GanttBars();
  // Stops the test here if the count differs, since the lines below index the vector directly.
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].Y, 2);
  EXPECT_EQ(bars[0].End - bars[0].Start, 10 * kDay);
  EXPECT_EQ(bars[0].Label, QStringLiteral("Montaż"));
  EXPECT_EQ(bars[1].Y, 6) << "the row without a start keeps its slot";
  EXPECT_EQ(bars[1].End - bars[1].Start, 30 * kDay);
  EXPECT_EQ(chart->Chart()->Chart3DPercent(), 5);
}

// With progress each task gives two bars, its own and a grey one 1 lower, so two tasks stand at 2
// and 6 with grey bars at 1 and 5. The grey length is the task's length times the percentage: 50
// of 10 days gives 5 days, 100 of 2 days gives 2. The bars come in the order task, its progress,
// next task, its progress.
TEST_F(ChartTest, ProgressAddsAGreyBarOfItsShareUnderTheTask) {
  Model(
      QStringLiteral("zadania"), 6000,
      QStringLiteral(
          R"({"1":{"id":1,"name":"A","date_from":"2011-10-01","date_to":"2011-10-11","progress":"50"},)"
          R"("2":{"id":2,"name":"B","date_from":"2011-10-02","date_to":"2011-10-04","progress":"100"}})"));
  chart = std::make_unique<TOptionChartDst>();
  auto series = Parse(QStringLiteral(
      R"([{"id_sys_const_list-chart_series_type":461,"option_component_name":"zadania"}])"));
  chart->LoadSeries(series.get(), sources);
  const std::vector<TGanttBar> bars = chart->GanttBars();
  // The loop below reads expected[i] up to bars.size(), so any other size must end the test first.
  ASSERT_EQ(bars.size(), 4u);
  struct TCase {
    double y;
    qint64 length;
    bool progress;
  } expected[] = {
      {2, 10 * kDay, false}, {1, 5 * kDay, true}, {6, 2 * kDay, false}, {5, 2 * kDay, true}};
  for (size_t i = 0; i < bars.size(); ++i) {
    EXPECT_EQ(bars[i].Y, expected[i].y) << i;
    EXPECT_EQ(bars[i].End - bars[i].Start, expected[i].length) << i;
    EXPECT_EQ(bars[i].Progress, expected[i].progress) << i;
  }

  // The task's bar is painted at its dates' place, the grey one under it.
  QWidget window;
  // The chart has to be laid out before MapToWidget is asked, because the place of a date depends
  // on the size of the plot.
  ShowIn(window);
  const QImage picture = chart->Chart()->grab().toImage();
  // The halfway date at height 2 falls in the middle of the first task's bar. The check asks only
  // for something other than the white ground, so it does not depend on the bar's own colour.
  const QPointF middle = chart->Chart()->MapToWidget((bars[0].Start + bars[0].End) / 2, 2);
  // One day into a grey bar five days long, at its height 1, which keeps the sample clear of both
  // ends.
  const QPointF grey = chart->Chart()->MapToWidget(bars[1].Start + kDay, 1);
  EXPECT_NE(picture.pixel(middle.toPoint()), qRgb(255, 255, 255)) << "the bar is drawn";
  EXPECT_EQ(picture.pixel(grey.toPoint()), qRgb(0xC0, 0xC0, 0xC0)) << "the progress is grey";
  // Takes the control out of the local window, whose destructor would otherwise delete it while
  // the chart still refers to it.
  chart->Chart()->setParent(nullptr);
}

TEST_F(ChartTest, BarsAndALineShareTheCategoriesAndFollowAReload) {
  TDataBaseModelDst* sales =
      Model(QStringLiteral("sprzedaz"), 6100,
            QStringLiteral(R"({"1":{"id":1,"miesiac":"1","brutto":"1230","netto":"1000"},)"
                           R"("2":{"id":2,"miesiac":"2","brutto":"615,5","netto":"500"}})"));
  chart = std::make_unique<TOptionChartDst>();
  // The third row names a component that sources does not know, so GetOrCreate returns null for it
  // and two series remain, the bars at index 0 and the line at index 1.
  auto series = Parse(QStringLiteral(
      R"([{"id_sys_const_list-chart_series_type":244,"title":"Brutto","x_values_field":"miesiac","y_values_field":"brutto","option_component_name":"sprzedaz"},)"
      R"({"id_sys_const_list-chart_series_type":245,"title":"Netto","x_values_field":"miesiac","y_values_field":"netto","option_component_name":"sprzedaz"},)"
      R"({"id_sys_const_list-chart_series_type":244,"title":"Brak","option_component_name":"nieznany"}])"));
  chart->LoadSeries(series.get(), sources);
  ASSERT_EQ(chart->SeriesCount(), 2) << "a series without a manager is left out";
  EXPECT_EQ(chart->Chart()->Chart3DPercent(), 0);
  auto* bars = dynamic_cast<QBarSeries*>(chart->Series(0)->GetSeries());
  ASSERT_NE(bars, nullptr);
  ASSERT_EQ(bars->barSets().size(), 1);
  QBarSet* set = bars->barSets().first();
  ASSERT_EQ(set->count(), 2);
  EXPECT_EQ(set->at(0), 1230);
  EXPECT_EQ(set->at(1), 615.5) << "a decimal comma reads as a point";
  auto* line = dynamic_cast<QLineSeries*>(chart->Series(1)->GetSeries());
  ASSERT_NE(line, nullptr);
  ASSERT_EQ(line->count(), 2);
  // The point's X is the position of the category, counted from 0, and not the row's value: the
  // second row has miesiac 2 and is drawn at 1. XValues below still holds the 2.
  EXPECT_EQ(line->at(1), QPointF(1, 500)) << "the line stands on the bars' categories";
  EXPECT_EQ(chart->Series(1)->XValues().Values, (std::vector<double>{1, 2}));
  EXPECT_EQ(chart->Series(1)->YValues().Values, (std::vector<double>{1000, 500}));
  EXPECT_FALSE(chart->Series(1)->YValues().DateTime) << "numbers, not dates";

  // New rows of the model reach the chart.
  sales->SetTable(nullptr, false, false);  // the old table goes with the new one
  sales->SetTable(
      db->AddTable(
          6100, QStringLiteral(R"({"1":{"id":1,"miesiac":"1","brutto":"2000","netto":"1600"}})")),
      false, false);
  // LoadSeries is not called again. The chart has to pick up the new rows from the model alone
  // once its table and grid are renewed.
  sales->GetGrid();
  // The bar set is fetched again because a reload may have replaced the one held above.
  set = dynamic_cast<QBarSeries*>(chart->Series(0)->GetSeries())->barSets().first();
  ASSERT_EQ(set->count(), 1);
  EXPECT_EQ(set->at(0), 2000);
}

// Bars of many X values (a company's days) put their labels far enough apart that none meets the
// next; a few bars label each one.
TEST_F(ChartTest, BarLabelsStandFarEnoughApartThatNoneMeetsTheNext) {
  const struct {
    const char* what;
    int bars;
    int width;
  } cases[] = {
      {"three bars", 3, 800},
      {"two years of days", 730, 800},
      {"two years of days on a narrower plot", 730, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Same order as in TearDown: the chart leaves before the models its series read.
    chart.reset();
    models.clear();
    QString rows;
    // Row i gets the id i + 1, the X value 10000 + i and a height from 100 to 106; i = 8 gives id
    // 9, X 10008 and height 101. The X values rise by one and have five digits, so the number on a
    // label tells which bar it belongs to.
    for (int i = 0; i < c.bars; ++i)
      rows += QStringLiteral(R"(%1"%2":{"id":%2,"miesiac":"%3","brutto":"%4"})")
                  .arg(i ? "," : "")
                  .arg(i + 1)
                  .arg(10000 + i)
                  .arg(100 + i % 7);
    Model(QStringLiteral("sprzedaz"), 6100, u'{' + rows + u'}');
    chart = std::make_unique<TOptionChartDst>();
    auto series = Parse(QStringLiteral(
        R"([{"id_sys_const_list-chart_series_type":244,"x_values_field":"miesiac","y_values_field":"brutto","option_component_name":"sprzedaz"}])"));
    chart->LoadSeries(series.get(), sources);
    auto* axis = dynamic_cast<QCategoryAxis*>(chart->XAxis());
    ASSERT_NE(axis, nullptr);
    QWidget window;
    window.resize(c.width, 400);
    TChartDst* control = chart->Chart();
    control->setParent(&window);
    control->setGeometry(0, 0, c.width, 400);
    window.show();
    QCoreApplication::processEvents();
    const QStringList shown = control->ShownCategories();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("10000")) << "the first bar is labelled";
    if (c.bars == 3) {
      EXPECT_EQ(shown.size(), 3) << "room for every label";
    }
    // The distance in bars between two labels, read from their numbers: 10000 and 10050 make a
    // step of 50. With a single label there is no neighbour, and the step counts as the whole row
    // of bars.
    const int step = shown.size() > 1 ? shown.at(1).toInt() - shown.at(0).toInt() : c.bars;
    // Turns the step into pixels. On a plot 700 wide with 730 bars, a step of 50 is 50 * 700 /
    // 730, about 48 pixels, and that must exceed the width of a label in the axis font.
    const double apart = step * control->chart()->plotArea().width() / c.bars;
    const QFontMetrics metrics(axis->labelsFont());
    for (int i = 0; i < shown.size(); ++i) {
      EXPECT_EQ(shown.at(i).toInt(), 10000 + i * step) << "every label a step from the last";
      EXPECT_GT(apart, metrics.horizontalAdvance(shown.at(i))) << shown.at(i).toStdString();
    }
    // One more label would fall past the last bar. With 730 bars and a step of 50, 15 labels cover
    // 750 and pass, while 14 would cover 700 and leave the end unlabelled.
    EXPECT_GE(shown.size() * step, c.bars) << "the labels reach the last bars";
    control->setParent(nullptr);
  }
}

// Rows in another order than their X (invoices by number over their dates): each line is drawn
// from left to right, and the bars' categories rise as well.
TEST_F(ChartTest, LinesAndCategoriesFollowRisingXWhateverTheRowsOrder) {
  // X comes as 3, 1, 2, 1, out of order and with 1 twice. The two rows of X 1 must keep their own
  // order in the line, 100 before 110.
  const QString rows = QStringLiteral(R"({"1":{"id":1,"miesiac":"3","brutto":"30","netto":"300"},)"
                                      R"("2":{"id":2,"miesiac":"1","brutto":"10","netto":"100"},)"
                                      R"("3":{"id":3,"miesiac":"2","brutto":"20","netto":"200"},)"
                                      R"("4":{"id":4,"miesiac":"1","brutto":"11","netto":"110"}})");
  const QString line = QStringLiteral(
      R"({"id_sys_const_list-chart_series_type":245,"title":"Netto","x_values_field":"miesiac","y_values_field":"netto","option_component_name":"sprzedaz"})");
  // Ends in a comma so that bars + line forms a list of two series.
  const QString bars = QStringLiteral(
      R"({"id_sys_const_list-chart_series_type":244,"title":"Brutto","x_values_field":"miesiac","y_values_field":"brutto","option_component_name":"sprzedaz"},)");
  const struct {
    const char* name;
    QString series;
    int lineIndex;
    // Alone, the line is drawn at its X values. Over bars it is drawn at the positions of the
    // sorted categories, so X 1, 2 and 3 become 0, 1 and 2, and the two points of X 1 share
    // position 0.
    QList<QPointF> drawn;
  } cases[] = {
      {"a line alone on a value axis", line, 0, {{1, 100}, {1, 110}, {2, 200}, {3, 300}}},
      {"a line over bars' categories", bars + line, 1, {{0, 100}, {0, 110}, {1, 200}, {2, 300}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    chart.reset();
    models.clear();
    Model(QStringLiteral("sprzedaz"), 6100, rows);
    chart = std::make_unique<TOptionChartDst>();
    auto series = Parse(u'[' + c.series + u']');
    chart->LoadSeries(series.get(), sources);
    auto* drawn = dynamic_cast<QLineSeries*>(chart->Series(c.lineIndex)->GetSeries());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->points(), c.drawn);
    // Sorting touches only what is drawn; the values the series gives out stay in the order of the
    // rows.
    EXPECT_EQ(chart->Series(c.lineIndex)->XValues().Values, (std::vector<double>{3, 1, 2, 1}))
        << "the series keeps its rows' order";
    if (c.lineIndex == 1) {
      QBarSet* set = dynamic_cast<QBarSeries*>(chart->Series(0)->GetSeries())->barSets().first();
      // Four rows make three categories, since two of them share X 1.
      ASSERT_EQ(set->count(), 3);
      EXPECT_EQ(set->at(1), 20) << "the second category is X 2";
      EXPECT_EQ(set->at(2), 30);
    }
  }
}

// In Qt's formats M is a month and m a minute, while the stored formats use m and n. The two
// changes must not chain: an n that has become m may not go on to M, so nn ends as mm. Text in
// quotes is copied unchanged, as in dd 'mm' nn.
TEST_F(ChartTest, DateFormatsTranslateMonthsAndMinutes) {
  struct TCase {
    const char* from;
    const char* to;
  } cases[] = {{"dd.mm.yyyy", "dd.MM.yyyy"},
               {"hh:nn", "hh:mm"},
               {"mmm yyyy", "MMM yyyy"},
               {"dd 'mm' nn", "dd 'mm' mm"}};
  for (const TCase& c : cases)
    EXPECT_EQ(TranslateDateTimeFormat(QString::fromLatin1(c.from)), QString::fromLatin1(c.to));
}

// A chart with a Gantt series has a depth of 5 per cent of its plot's shorter side: its plot is
// the front of a box whose left wall and floor show; bars and lines alone keep a flat plot.
TEST_F(ChartTest, AGanttChartDrawsItsDepthAsALeftWallAndAFloor) {
  Model(QStringLiteral("zadania"), 6000,
        QStringLiteral(
            R"({"1":{"id":1,"name":"Montaż","date_from":"2011-10-01","date_to":"2011-10-11"}})"));
  Model(QStringLiteral("sprzedaz"), 6100,
        QStringLiteral(R"({"1":{"id":1,"miesiac":"1","brutto":"1230","netto":"1000"}})"));
  // The exact colours of the two faces; the samples below count only pixels equal to them.
  const QRgb wallColour = qRgb(0xEC, 0xEC, 0xEC), floorColour = qRgb(0xDC, 0xDC, 0xDC);
  const struct {
    const char* series;
    bool depth;
  } cases[] = {
      {R"([{"id_sys_const_list-chart_series_type":461,"option_component_name":"zadania"}])", true},
      {R"([{"id_sys_const_list-chart_series_type":244,"x_values_field":"miesiac","y_values_field":"brutto","option_component_name":"sprzedaz"},)"
       R"({"id_sys_const_list-chart_series_type":245,"x_values_field":"miesiac","y_values_field":"netto","option_component_name":"sprzedaz"}])",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.series);
    chart = std::make_unique<TOptionChartDst>();
    auto series = Parse(QString::fromUtf8(c.series));
    chart->LoadSeries(series.get(), sources);
    QWidget window;
    ShowIn(window);
    const QImage picture = chart->Chart()->grab().toImage();
    const QRect plot = chart->Chart()->PlotRect();
    const int shorter = std::min(plot.width(), plot.height());
    const int d = chart->Chart()->DepthPixels();
    // Five per cent of the shorter side, rounded to the nearest pixel by adding 50 before the
    // division: a side of 410 gives 2100 / 100 = 21. A flat plot has a depth of 0.
    EXPECT_EQ(d, c.depth ? (5 * shorter + 50) / 100 : 0);
    // Sampled across the floor's middle and down the left wall's; the series and the grid's
    // lines may cross a few of the samples.
    int floorSamples = 0, floorHits = 0, wallSamples = 0, wallHits = 0;
    // Worked out here and not taken from d, which is 0 for a flat plot, so that both cases are
    // sampled in strips of real thickness. The lower bound of 4 keeps half of it at least 2 pixels
    // inside the edge.
    const int depth = std::max((5 * shorter + 50) / 100, 4);
    // Walks along the middle of the floor strip and stays a depth and 2 pixels away from both
    // ends, clear of the corners.
    for (int x = plot.left() + depth + 2; x < plot.right() - depth - 2; x += 5, ++floorSamples)
      floorHits += picture.pixel(x, plot.bottom() - depth / 2) == floorColour;
    for (int y = plot.top() + depth + 2; y < plot.bottom() - depth - 2; y += 3, ++wallSamples)
      wallHits += picture.pixel(plot.left() + depth / 2, y) == wallColour;
    if (c.depth) {
      // More than 80 per cent of the samples must match, in whole numbers. Without any samples the
      // comparison is 0 > 0 and fails, so an empty walk cannot pass.
      EXPECT_GT(floorHits * 10, floorSamples * 8) << floorHits << " of " << floorSamples;
      EXPECT_GT(wallHits * 10, wallSamples * 8) << wallHits << " of " << wallSamples;
    } else {
      EXPECT_EQ(floorHits, 0);
      EXPECT_EQ(wallHits, 0);
    }
    chart->Chart()->setParent(nullptr);
    chart.reset();
  }
}

// A value axis writes its numbers the Polish way (a decimal comma, spaces between thousands)
// whatever the machine's own.
TEST_F(ChartTest, AValueAxisWritesItsNumbersThePolishWay) {
  Model(QStringLiteral("sprzedaz"), 6100,
        QStringLiteral(R"({"1":{"id":1,"miesiac":"1","brutto":"1230","netto":"20171.8"},)"
                       R"("2":{"id":2,"miesiac":"2","brutto":"1230","netto":"80687.2"}})"));
  // A copy of the default locale as it was, which a later setDefault does not change.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  chart = std::make_unique<TOptionChartDst>();
  auto series = Parse(QStringLiteral(
      R"([{"id_sys_const_list-chart_series_type":245,"x_values_field":"miesiac","y_values_field":"netto","option_component_name":"sprzedaz"}])"));
  chart->LoadSeries(series.get(), sources);
  // No ASSERT stands between the two setDefault calls, so an early return cannot leave the English
  // locale to the tests that follow.
  QLocale::setDefault(before);
  QWidget window;
  ShowIn(window);
  QStringList labels;
  for (QGraphicsItem* item : chart->Chart()->scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item)) labels << text->toPlainText();
  // Empty text items carry no label. What remains must be numbers, and this works because the
  // series row has no title that would add a word to the scene.
  labels.removeAll(QString());
  ASSERT_FALSE(labels.isEmpty());
  const QLocale polish(QLocale::Polish, QLocale::Poland);
  double highest = 0;
  for (const QString& label : labels) {
    bool number = false;
    // The highest number comes from the sums, since the X values are just 1 and 2.
    highest = std::max(highest, polish.toDouble(label, &number));
    EXPECT_TRUE(number && !label.contains(u'.')) << label.toStdString();
  }
  EXPECT_GT(highest, 80687.2) << "the axis reaches over the highest sum, read the Polish way";
  chart->Chart()->setParent(nullptr);
  chart.reset();
}

// An upper bound equal to or below the lower one is replaced by the lower plus one unit: 5 and 1
// become 5 to 6. For a date axis the unit is a day in milliseconds, and a range that is already
// open stays as given.
TEST_F(ChartTest, AnAxisRangeHoldsItsPointsAndAnEmptySpanGrowsToOneUnit) {
  // Local midnight in milliseconds, about 1.8e12. That is far below 2^53, so the way through
  // double and back loses nothing.
  const qint64 day = QDateTime(QDate(2026, 11, 18), QTime(0, 0)).toMSecsSinceEpoch();
  struct TCase {
    const char* what;
    bool dates;
    double min, max;
    double wantMin, wantMax;
  } cases[] = {
      {"values", false, 2, 8, 2, 8},
      {"one value", false, 3, 3, 3, 4},
      {"the upper below the lower", false, 5, 1, 5, 6},
      {"dates", true, double(day), double(day + 3 * kDay), double(day), double(day + 3 * kDay)},
      {"one date", true, double(day), double(day), double(day), double(day + kDay)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.dates) {
      QDateTimeAxis axis;
      AdjustMaxMin(&axis, c.min, c.max);
      EXPECT_EQ(axis.min().toMSecsSinceEpoch(), qint64(c.wantMin));
      EXPECT_EQ(axis.max().toMSecsSinceEpoch(), qint64(c.wantMax));
    } else {
      QValueAxis axis;
      AdjustMaxMin(&axis, c.min, c.max);
      EXPECT_EQ(axis.min(), c.wantMin);
      EXPECT_EQ(axis.max(), c.wantMax);
    }
  }
}

// Neither the wheel nor a drag over the plot changes what the axes show.
TEST_F(ChartTest, ZoomingAndPanningStayOffSoTheAxesKeepTheirRanges) {
  Model(QStringLiteral("sprzedaz"), 6100,
        QStringLiteral(R"({"1":{"id":1,"miesiac":"1","brutto":"1230","netto":"1000"},)"
                       R"("2":{"id":2,"miesiac":"5","brutto":"615","netto":"500"}})"));
  chart = std::make_unique<TOptionChartDst>();
  auto series = Parse(QStringLiteral(
      R"([{"id_sys_const_list-chart_series_type":245,"x_values_field":"miesiac","y_values_field":"netto","option_component_name":"sprzedaz"}])"));
  chart->LoadSeries(series.get(), sources);
  TChartDst* control = chart->Chart();
  EXPECT_FALSE(control->AllowZoom());
  EXPECT_EQ(control->AllowPanning(), TPanningMode::pmNone);
  auto* x = dynamic_cast<QValueAxis*>(chart->XAxis());
  ASSERT_NE(x, nullptr);
  QWidget window;
  window.resize(600, 400);
  control->setParent(&window);
  control->setGeometry(0, 0, 600, 400);
  window.show();
  QCoreApplication::processEvents();
  // Read after the window is laid out and before the first event, so that a difference at the end
  // can come only from the wheel or the drag.
  const double min = x->min(), max = x->max();
  const QPointF middle = control->rect().center();
  QWheelEvent wheel(middle, control->mapToGlobal(middle), QPoint(), QPoint(0, 240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // Events go to the viewport, the widget in which a graphics view receives its wheel and mouse
  // input.
  QCoreApplication::sendEvent(control->viewport(), &wheel);
  // The drag runs along both axes, so a pan in the horizontal direction would show in the X range.
  const QPoint from = middle.toPoint(), to = from + QPoint(120, 60);
  QMouseEvent press(QEvent::MouseButtonPress, from, control->mapToGlobal(from), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // A move has no button of its own but reports the left one as held, which is what makes it part
  // of a drag.
  QMouseEvent move(QEvent::MouseMove, to, control->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, to, control->mapToGlobal(to), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(control->viewport(), &press);
  QCoreApplication::sendEvent(control->viewport(), &move);
  QCoreApplication::sendEvent(control->viewport(), &release);
  QCoreApplication::processEvents();
  EXPECT_EQ(x->min(), min);
  EXPECT_EQ(x->max(), max);
  control->setParent(nullptr);
}
