/*
 * Turns grid rows into chart series and keeps the chart in step with them. CreateChartComponent
 * sets the axis settings, loads the series and gives the control its option chart to own.
 * TChartSeriesDst copies rows into lists of points or Gantt bars, and RebuildAxes makes fresh axes
 * from those lists and refills the library's series. When a model rebuilds its grid data, its
 * listener runs the same path: LoadData, AdjustAxes, Invalidate. Gantt bars never become a library
 * series: drawForeground paints them, placing them through an invisible anchor series found by its
 * object name. Ownership needs care, since the control and the option chart hold pointers to each
 * other and a library series belongs to the chart only while it is added to it.
 */
#include "views/Chart.h"

#include <QtCharts/QBarSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QChart>
#include <QtCharts/QDateTimeAxis>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <algorithm>
#include <cmath>

#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/LayoutReadBounded.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/TableRow.h"
#include "drawing/Colors.h"
#include "editing/DomainValues.h"
#include "foundation/Json.h"
#include "foundation/libDate.h"
#include "platformwidgets/PEventLoop.h"

namespace {

// 24 * 60 * 60 * 1000.
constexpr qint64 kMsPerDay = 86400000;
constexpr TColor kProgressColor = 0xC0C0C0;
// The bar half-height of a Gantt bar (the pointer's vertical size).
constexpr int kGanttHalfHeight = 7;
// The walls of a chart drawn with depth: the left wall, the floor and their edges.
constexpr TColor kLeftWallColor = 0xECECEC;
constexpr TColor kFloorColor = 0xDCDCDC;
constexpr TColor kWallEdgeColor = 0xA0A0A0;

// A missing row or an empty field name gives null, which DateOf, NumberOf and IsDateValue all
// accept, so callers can chain without tests.
TDataDstAbs* ValueOf(TTableRowDstAbs* row, const QString& name) {
  return row && !name.isEmpty() ? row->FindValue(name) : nullptr;
}

// 0 stands for no date; LoadGantt relies on that to skip a row without a start and to fill in a
// missing end.
double DateOf(TDataDstAbs* value) {
  return value && !value->IsNullOrEmpty() ? value->GetDateTime() : 0;
}

bool IsDateValue(TDataDstAbs* value) {
  return dynamic_cast<TDateTimeData*>(value) || dynamic_cast<TMonthYearData*>(value);
}

// A number written with a decimal comma counts as the same number with a point.
double NumberOf(TDataDstAbs* value) {
  // An absent or empty value counts as 0, so a point is still made for its row.
  if (!value || value->IsNullOrEmpty()) return 0;
  bool ok = false;
  const double number = value->GetRawText().trimmed().replace(u',', u'.').toDouble(&ok);
  return ok ? number : value->GetAsFloat();
}

// Color 0 means that none was set and gives a default blue, so black written as 0 cannot be
// chosen.
QColor SeriesColor(TColor color) {
  return color != 0 ? ColorToQColor(color) : QColor(0x44, 0x72, 0xC4);
}

}  // namespace

QString TranslateDateTimeFormat(const QString& format) {
  QString result;
  bool quoted = false;
  for (QChar c : format) {
    if (c == u'\'' || c == u'"') {
      quoted = !quoted;
      // Qt's formats know only the single quote, so a double quote is written as one too.
      result += u'\'';
      continue;
    }
    if (quoted)
      result += c;
    else if (c == u'm')
      result += u'M';
    else if (c == u'n')
      result += u'm';
    else
      result += c;
  }
  return result;
}

// Gives days as a fraction where needed: grain 2 with count 6 is 6 / 24 = 0.25, grain 4 with count
// 2 is 14. A negative count is taken as 1, like 0, so a known grain never gives a step of 0 or
// less.
double ChartGrainStep(int grain, qint64 count) {
  const double n = count > 0 ? static_cast<double>(count) : 1.0;
  switch (grain) {
    case 1:
      return n / 1440.0;
    case 2:
      return n / 24.0;
    case 3:
      return n;
    case 4:
      return n * 7;
    case 5:
      return n * 30;
    case 6:
      return n * 120;
    case 7:
      return n * 12 * 30;
    default:
      return 0;
  }
}

qint64 DateTimeToChartMs(double date) {
  // The date counts days from 30 December 1899, its fraction being the time of day. Rounding to
  // whole milliseconds first keeps a tiny floating-point error from moving a time into the day
  // before.
  const qint64 ms = std::llround(date * kMsPerDay);
  // Integer division cuts towards zero, so negative values are rounded down by hand; the rest
  // added below then lies between 0 and one day less a millisecond.
  const qint64 days = ms >= 0 ? ms / kMsPerDay : -((-ms + kMsPerDay - 1) / kMsPerDay);
  const QDate day = QDate(1899, 12, 30).addDays(days);
  // For 45000.5 the days are 45000, which is 15 March 2023, and the rest is 43200000 ms, so the
  // result is noon of that day in local time.
  return QDateTime(day, QTime(0, 0)).addMSecs(ms - days * kMsPerDay).toMSecsSinceEpoch();
}

// --- placement -----------------------------------------------------------------------------------

void TChartPlaceable::SetParent(QWidget* parent) {
  // FChart is a QPointer: it turns null once the control is destroyed, and the placeable may
  // outlive the control.
  if (!FChart) return;
  FChart->setParent(parent);
  // Qt hides a widget when its parent changes, so it has to be shown again.
  if (parent) FChart->show();
}

void TChartPlaceable::SetBounds(int left, int top, int width, int height) {
  if (FChart) FChart->setGeometry(left, top, width, height);
}

bool TChartPlaceable::CanFocus() { return FChart && FChart->isEnabled(); }

// --- the control ---------------------------------------------------------------------------------

TChartDst::TChartDst(QWidget* parent) : QChartView(new QChart(), parent) {
  chart()->setBackgroundBrush(Qt::white);
  // Axis numbers are written the Polish way, as every number of the program is.
  chart()->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
  // The locale set above reaches the axis labels only with this switched on.
  chart()->setLocalizeNumbers(true);
  // The view paints the white, so that a chart with depth can draw its walls under the series.
  chart()->setBackgroundVisible(false);
  setBackgroundBrush(Qt::white);
  // Both fields start out as on, so both calls are needed. The first still leaves the view
  // interactive, because panning is pmBoth at that moment; the second finds both off and makes it
  // non-interactive.
  SetAllowZoom(false);
  SetAllowPanning(TPanningMode::pmNone);
  setRenderHint(QPainter::Antialiasing, false);
  // How many labels fit depends on the plot's width, so each change of the plot area works the
  // step out again.
  connect(chart(), &QChart::plotAreaChanged, this,
          [this] { GuardEventHandler([this] { LabelCategories(); }); });
}

void TChartDst::SetCategories(QCategoryAxis* axis, const QStringList& labels) {
  // The axis is not owned here. RebuildAxes deletes it on the next rebuild, and the QPointer then
  // turns null.
  FCategoryAxis = axis;
  FCategories = labels;
  // No real step is 0, so this forces a relabelling. Without it a new axis that needs the same
  // step as the last one would stay without labels.
  FCategoryStep = 0;
  LabelCategories();
}

QStringList TChartDst::ShownCategories() const {
  return FCategoryAxis ? FCategoryAxis->categoriesLabels() : QStringList();
}

void TChartDst::LabelCategories() {
  // The axis is gone after a rebuild without bars. The test for an empty list also guards the
  // division by its size below.
  if (!FCategoryAxis || FCategories.isEmpty()) return;
  // A year of days would otherwise put hundreds of labels on top of each other.
  constexpr int kLabelGap = 12;
  const QFontMetrics metrics(FCategoryAxis->labelsFont());
  int widest = 0;
  for (const QString& label : FCategories)
    widest = std::max(widest, metrics.horizontalAdvance(label));
  // Pixels for one category. With 300 categories on a plot 600 wide that is 2; a widest label of
  // 48 plus the gap of 12 needs 60, so the step is 30 and the labels stand at 0, 30, 60 and so on.
  const double room = chart()->plotArea().width() / FCategories.size();
  const int step =
      room > 0 ? std::max(1, static_cast<int>(std::ceil((widest + kLabelGap) / room))) : 1;
  // The plot area changes often while a window is resized; the labels are touched only when the
  // step differs.
  if (step == FCategoryStep) return;
  // Stored before the axis is changed, so that a plot area change set off by the relabelling
  // itself ends at the test above if the step is the same.
  FCategoryStep = step;
  // categoriesLabels returns a copy, so removing from the axis inside the loop is fine. The old
  // labels must go first, because QCategoryAxis does not take a label it already has.
  for (const QString& label : FCategoryAxis->categoriesLabels()) FCategoryAxis->remove(label);
  // A label's value is its index in the full list, not its number among the labels shown, so it
  // stays under the bar that stands at i.
  for (qsizetype i = 0; i < FCategories.size(); i += step)
    FCategoryAxis->append(FCategories.at(i), static_cast<double>(i));
}

void TChartDst::SetAllowZoom(bool allow) {
  FAllowZoom = allow;
  setRubberBand(allow ? QChartView::RectangleRubberBand : QChartView::NoRubberBand);
  // Zooming and panning both need an interactive view, so each setter looks at both fields;
  // turning one off must not disable the other.
  setInteractive(FAllowZoom || FAllowPanning != TPanningMode::pmNone);
}

void TChartDst::SetAllowPanning(TPanningMode mode) {
  FAllowPanning = mode;
  setDragMode(mode == TPanningMode::pmNone ? QGraphicsView::NoDrag : QGraphicsView::ScrollHandDrag);
  setInteractive(FAllowZoom || FAllowPanning != TPanningMode::pmNone);
}

void TChartDst::SetChart3DPercent(int percent) {
  if (FChart3DPercent == percent) return;
  FChart3DPercent = percent;
  viewport()->update();
}

// Only the pointer is kept and drawForeground follows it, so RemoveAllSeries must be called before
// the series are freed. TOptionChartDst does so in LoadSeries and in its destructor.
void TChartDst::AddSeries(TChartSeriesDst* series) {
  if (series) FSeriesList.push_back(series);
}

TChartDst::~TChartDst() {
  if (!FAdopted) return;
  // ForgetChart must come before the reset. The option chart's destructor would otherwise still
  // see this control through its guard, call into it during its destruction and, if it has no
  // parent, delete it a second time.
  FAdopted->ForgetChart();
  FAdopted.reset();
}

void TChartDst::Adopt(std::unique_ptr<TOptionChartDst> chart) { FAdopted = std::move(chart); }

// Made on the first call and kept by the control, so the pointer returned is good only as long as
// the control lives.
IPlaceable* TChartDst::GetPlaceable() {
  if (!FPlaceable) FPlaceable = std::make_unique<TChartPlaceable>(this);
  return FPlaceable.get();
}

// An ignored wheel event goes on to the parent widget, so a window around the chart can still
// scroll.
void TChartDst::wheelEvent(QWheelEvent* event) {
  if (FAllowZoom)
    QChartView::wheelEvent(event);
  else
    event->ignore();
}

// Without Gantt bars there is no anchor series and the result is the point (0, 0).
QPointF TChartDst::MapToWidget(qint64 x, double y) const {
  QAbstractSeries* anchor = nullptr;
  for (QAbstractSeries* series : chart()->series())
    if (series->objectName() == QLatin1String("gantt-anchor")) anchor = series;
  if (!anchor) return {};
  // The anchor is attached to the Gantt axes, so the library can turn a value into a position
  // through it. The position is in the chart item's coordinates and goes through the scene to
  // reach the widget.
  const QPointF scene = chart()->mapToPosition(QPointF(static_cast<double>(x), y), anchor);
  return mapFromScene(chart()->mapToScene(scene));
}

// A depth of 5 per cent on a plot of 400 by 300 gives 5 * 300 / 100 = 15 pixels. 0 means flat, and
// drawBackground then draws no box.
int TChartDst::DepthPixels() const {
  const int percent = FChart3DPercent;
  if (percent <= 0) return 0;
  const QRectF plot = chart()->plotArea();
  return static_cast<int>(std::lround(percent * std::min(plot.width(), plot.height()) / 100.0));
}

QRect TChartDst::PlotRect() const {
  return mapFromScene(chart()->mapToScene(chart()->plotArea())).boundingRect();
}

void TChartDst::drawBackground(QPainter* painter, const QRectF& rect) {
  // The base paints the white brush first; drawn after the walls it would cover them.
  QChartView::drawBackground(painter, rect);
  const int depth = DepthPixels();
  if (depth <= 0) return;
  // The plot is the front of a box: its back wall stands the depth up and to the right, the left
  // wall and the floor join the two; the series are drawn over them.
  const QRectF plot = chart()->mapToScene(chart()->plotArea()).boundingRect();
  // Y grows downwards, so taking d from Y moves a point up. The whole box stays within the plot:
  // for a plot from (0, 0) to (200, 100) and d = 5, the floor runs (0, 100), (195, 100), (200,
  // 95), (5, 95), and the back wall spans (5, 0) to (200, 95).
  const qreal d = depth;
  const QPolygonF floor({plot.bottomLeft(), plot.bottomRight() - QPointF(d, 0),
                         plot.bottomRight() - QPointF(0, d), plot.bottomLeft() + QPointF(d, -d)});
  const QPolygonF wall({plot.bottomLeft(), plot.topLeft() + QPointF(0, d),
                        plot.topLeft() + QPointF(d, 0), plot.bottomLeft() + QPointF(d, -d)});
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  // The walls are filled without an outline; the edges are drawn afterwards in one color, so a
  // shared edge is not painted over by the next wall.
  painter->setPen(Qt::NoPen);
  painter->setBrush(ColorToQColor(kLeftWallColor));
  painter->drawPolygon(wall);
  painter->setBrush(ColorToQColor(kFloorColor));
  painter->drawPolygon(floor);
  painter->setPen(ColorToQColor(kWallEdgeColor));
  painter->setBrush(Qt::NoBrush);
  painter->drawRect(QRectF(plot.topLeft() + QPointF(d, 0), plot.bottomRight() - QPointF(0, d)));
  painter->drawLine(plot.bottomLeft(), plot.bottomLeft() + QPointF(d, -d));
  painter->drawLine(plot.bottomRight() - QPointF(d, 0), plot.bottomRight() - QPointF(0, d));
  painter->drawLine(plot.topLeft() + QPointF(0, d), plot.topLeft() + QPointF(d, 0));
  painter->restore();
}

void TChartDst::drawForeground(QPainter* painter, const QRectF& rect) {
  QChartView::drawForeground(painter, rect);
  // The option chart clears its owner pointer before it frees its series, so from then on no bar
  // is read through the series list.
  if (!FOwnerChart) return;
  QAbstractSeries* anchor = nullptr;
  for (QAbstractSeries* series : chart()->series())
    if (series->objectName() == QLatin1String("gantt-anchor")) anchor = series;
  if (!anchor) return;
  painter->save();
  // A bar or label that reaches past the axis range is cut at the plot's edge instead of running
  // over the axis labels.
  painter->setClipRect(chart()->mapToScene(chart()->plotArea()).boundingRect());
  // The bars keep the order in which they were added, so where two overlap the later one lies on
  // top.
  std::vector<TGanttBar> bars;
  for (TChartSeriesDst* series : FSeriesList)
    if (series->Kind() == TChartSeriesKind::Gantt)
      bars.insert(bars.end(), series->Bars().begin(), series->Bars().end());
  for (const TGanttBar& bar : bars) {
    const QPointF from =
        chart()->mapToScene(chart()->mapToPosition(QPointF(double(bar.Start), bar.Y), anchor));
    const QPointF to =
        chart()->mapToScene(chart()->mapToPosition(QPointF(double(bar.End), bar.Y), anchor));
    // Only the two ends follow the axes. The height is a fixed 7 up and 7 down from the bar's Y,
    // however tall the plot is.
    const QRectF box(QPointF(from.x(), from.y() - kGanttHalfHeight),
                     QPointF(to.x(), to.y() + kGanttHalfHeight));
    const QColor fill = bar.Progress ? ColorToQColor(kProgressColor) : SeriesColor(bar.Color);
    painter->fillRect(box, fill);
    painter->setPen(fill.darker(140));
    painter->drawRect(box);
    if (!bar.Label.isEmpty()) {
      painter->setPen(Qt::black);
      painter->drawText(box.adjusted(3, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, bar.Label);
    }
  }
  painter->restore();
}

// --- reload on new data --------------------------------------------------------------------------

TOptionGridDataChangeListener::TOptionGridDataChangeListener(TOptionChartDst* chart,
                                                             TChartSeriesDst* series,
                                                             TDataBaseModelDst* model)
    : FChart(chart), FSeries(series), FModel(model) {
  // A listener without a model registers nowhere and stays silent. The two registrations here are
  // undone as a pair in the destructor.
  if (!FModel) return;
  FModel->RegisterGridDataChangeListener(this);
  FModel->RegisterActRowListener(this);
}

TOptionGridDataChangeListener::~TOptionGridDataChangeListener() {
  if (!FModel) return;
  FModel->UnregisterGridDataChangeListener(this);
  FModel->UnregisterActRowListener(this);
}

void TOptionGridDataChangeListener::ModelDestroyed(TDataBaseModelDst* model) {
  // With FModel null the destructor leaves out the unregistering.
  if (model == FModel) FModel = nullptr;
}

void TOptionGridDataChangeListener::GridDataRebuilt(TGridDataAbs* gridData) {
  // A rebuild that is only due carries no grid data yet.
  if (!gridData) return;
  // The order matters: AdjustAxes builds the axes and the library's points from the lists that
  // LoadData fills. Only this series reads its rows again, but the axes are rebuilt for all of
  // them, as they share one range.
  FSeries->LoadData();
  FChart->AdjustAxes();
  FChart->Invalidate();
}

// --- series --------------------------------------------------------------------------------------

TChartSeriesDst::~TChartSeriesDst() {
  // A QChart owns the series added to it and frees them itself. Only a series that no chart holds
  // is deleted here, so it is freed exactly once.
  if (FSeries && !FSeries->chart()) delete FSeries;
}

// After this call GetSeries gives null and the destructor no longer frees the series.
QAbstractSeries* TChartSeriesDst::ReleaseSeries() {
  QAbstractSeries* series = FSeries;
  FSeries = nullptr;
  return series;
}

void TChartSeriesDst::Setup(TJsonValue* definition, TDataBaseModelDst* model) {
  // Setup can run again on the same object: an earlier library series is freed if no chart holds
  // it, and is forgotten in either case.
  if (FSeries && !FSeries->chart()) delete FSeries;
  FSeries = nullptr;
  // Only the pointer is kept, and every later LoadData reads field names through it, so the
  // definition must live as long as the series. The same holds for the model.
  FDefinition = definition;
  FModel = model;
  const qint64 type =
      definition
          ? definition->GetChildInteger(QStringLiteral("id_sys_const_list-chart_series_type"))
          : 0;
  // A definition without a type gives 0, which is Bar.
  FKind = static_cast<TChartSeriesKind>(type != 0 ? GetChartSeriesType(type) : 0);
  // Any text names a series.
  FName = definition ? definition->GetChildString(QStringLiteral("title")) : QString();
  FColor =
      definition ? static_cast<TColor>(definition->GetChildInteger(QStringLiteral("color"))) : 0;
  switch (FKind) {
    case TChartSeriesKind::Bar:
      FSeries = new QBarSeries();
      break;
    case TChartSeriesKind::Line: {
      auto* line = new QLineSeries();
      // With color 0 the line keeps the color the chart library gives it.
      if (FColor != 0) line->setColor(ColorToQColor(FColor));
      FSeries = line;
      break;
    }
    // No library series is made: FSeries stays null, and code that walks the series has to allow
    // for that.
    case TChartSeriesKind::Gantt:
      break;
  }
  if (FSeries && !FName.isEmpty()) FSeries->setName(FName);
  // The model may have no grid data yet. The lists then stay empty until the listener reports a
  // rebuild.
  LoadData();
}

void TChartSeriesDst::AddXY(double x, double y) {
  FXValues.Values.push_back(x);
  FYValues.Values.push_back(y);
}

void TChartSeriesDst::AddGantt(qint64 start, qint64 end, double y, const QString& label) {
  FBars.push_back({start, end, y, label, FColor, false});
}

void TChartSeriesDst::AddGanttColor(qint64 start, qint64 end, double y, TColor color) {
  FBars.push_back({start, end, y, QString(), color, true});
}

void TChartSeriesDst::Clear() {
  FXValues.Values.clear();
  FYValues.Values.clear();
  FBars.clear();
}

std::vector<QPointF> TChartSeriesDst::Points() const {
  std::vector<QPointF> points;
  // The shorter list decides, so a value without its partner is left out.
  const size_t count = std::min(FXValues.Values.size(), FYValues.Values.size());
  points.reserve(count);
  for (size_t i = 0; i < count; ++i) points.emplace_back(FXValues.Values[i], FYValues.Values[i]);
  return points;
}

void TChartSeriesDst::LoadData() {
  // A reload replaces the rows read before; without this each rebuild would add them all once
  // more.
  Clear();
  if (FKind == TChartSeriesKind::Gantt)
    LoadGantt();
  else
    LoadPoints();
}

void TChartSeriesDst::LoadGantt() {
  if (!FModel) return;
  TGridDataAbs* grid = FModel->GetGridData();
  // Falls back to the model's own grid when no grid data is there; LoadPoints has no such
  // fallback.
  if (!grid) grid = FModel->GetGrid();
  if (!grid) return;
  const QString xField =
      FDefinition ? FDefinition->GetChildString(QStringLiteral("x_values_field")) : QString();
  for (int i = 0; i < grid->GetRowCount(); ++i) {
    IGridRow* line = grid->GetRow(i);
    TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
    double start = 0, end = 0;
    // A definition that names an X field takes the start from it and the end from close_date;
    // otherwise the pair date_from and date_to is used.
    if (!xField.isEmpty()) {
      start = DateOf(ValueOf(row, xField));
      end = DateOf(ValueOf(row, QStringLiteral("close_date")));
    } else {
      start = DateOf(ValueOf(row, QStringLiteral("date_from")));
      end = DateOf(ValueOf(row, QStringLiteral("date_to")));
    }
    // The row's slot stays taken.
    if (start == 0) continue;
    // A bar without an end date is drawn 30 days long.
    if (end == 0) end = start + 30;
    TDataDstAbs* name = ValueOf(row, QStringLiteral("name"));
    const QString label = name ? name->GetDisplayText() : QString();
    const qint64 from = DateTimeToChartMs(start), to = DateTimeToChartMs(end);
    TDataDstAbs* progress = ValueOf(row, QStringLiteral("progress"));
    // The layout is chosen row by row: a row that has a progress value, even an empty one, gets
    // two lines, any other row gets one.
    if (progress) {
      // Progress is a percentage of the bar's length: 40 on a bar of 10 days gives a progress bar
      // of 4 days. An empty progress counts as 0 and gives a bar of no length.
      const double part = NumberOf(progress) * (to - from) / 100.0;
      // Four units a row: row 0 has its bar at 2 and its progress at 1, row 1 at 6 and 5. Without
      // progress the rows stand two units apart, at 2, 4, 6.
      AddGantt(from, to, 4.0 * i + 2, label);
      AddGanttColor(from, from + std::llround(part), 4.0 * i + 1, kProgressColor);
    } else {
      AddGantt(from, to, 2.0 * i + 2, label);
    }
  }
}

void TChartSeriesDst::LoadPoints() {
  TGridDataAbs* grid = FModel ? FModel->GetGridData() : nullptr;
  if (!grid) return;
  const QString xField = FDefinition->GetChildString(QStringLiteral("x_values_field"));
  const QString yField = FDefinition->GetChildString(QStringLiteral("y_values_field"));
  // The first value found in a column decides whether the whole list holds dates; later rows are
  // converted the same way without looking at their type.
  bool xSeen = false, ySeen = false;
  for (int i = 0; i < grid->GetRowCount(); ++i) {
    IGridRow* line = grid->GetRow(i);
    TTableRowDstAbs* row = line ? line->GetRow() : nullptr;
    TDataDstAbs* x = ValueOf(row, xField);
    TDataDstAbs* y = ValueOf(row, yField);
    if (x && !xSeen) {
      xSeen = true;
      if (IsDateValue(x)) FXValues.DateTime = true;
    }
    if (y && !ySeen) {
      ySeen = true;
      if (IsDateValue(y)) FYValues.DateTime = true;
    }
    const double xv =
        FXValues.DateTime ? (x ? double(DateTimeToChartMs(DateOf(x))) : 0) : NumberOf(x);
    const double yv =
        FYValues.DateTime ? (y ? double(DateTimeToChartMs(DateOf(y))) : 0) : NumberOf(y);
    // Every row adds a point, even one without data, which counts as 0. That keeps the X and Y
    // lists the same length.
    AddXY(xv, yv);
  }
}

// --- the chart -----------------------------------------------------------------------------------

TOptionChartDst::TOptionChartDst() : FChart(new TChartDst()), FChartGuard(FChart) {
  // The control starts without a parent. Until it gets one, this object is the one that frees it.
  FChart->SetOwnerChart(this);
}

TOptionChartDst::~TOptionChartDst() {
  // The listeners go first, so no model can call into a series that is being freed.
  FListeners.clear();
  // The guard is null when the control is already gone, destroyed by Qt or let go by ForgetChart;
  // then only the series are left to free.
  if (FChartGuard) {
    FChartGuard->SetOwnerChart(nullptr);
    FChartGuard->RemoveAllSeries();
    // Removing a series from the chart gives its ownership back. The series' own destructor, run
    // by the clear below, can then delete it.
    for (auto& series : FSeries)
      if (QAbstractSeries* held = series->GetSeries(); held && held->chart())
        FChart->chart()->removeSeries(held);
    // A control with a parent is left to that parent.
    if (!FChartGuard->parent()) delete FChartGuard.data();
  }
  FSeries.clear();
}

void TOptionChartDst::ForgetChart() {
  // The control calls this from its destructor. Clearing the listeners as well stops models from
  // reaching a chart that has no control any more.
  FListeners.clear();
  FChartGuard.clear();
  FChart = nullptr;
}

IPlaceable* TOptionChartDst::GetPlaceable() { return FChart ? FChart->GetPlaceable() : nullptr; }

// Only what the definition states is changed: an empty title or format keeps the earlier setting,
// and Hidden can be set here but not taken back.
void TOptionChartDst::ConfigureAxis(TAxisSettings& axis, TJsonValue* definition) {
  if (!definition) return;
  const QString title = definition->GetChildString(QStringLiteral("title"));
  if (!title.isEmpty()) axis.Title = title;
  if (definition->GetChildBoolean(QStringLiteral("not_visible"))) axis.Hidden = true;
  const QString format = definition->GetChildString(QStringLiteral("datetime_format"));
  if (!format.isEmpty()) axis.Format = TranslateDateTimeFormat(format);
  TJsonValue* grain = definition->FindChild(QStringLiteral("id_sys_const_list-chart_time_grain"));
  // Without a grain the increment stays as it was, by default 0, which leaves the tick count to
  // the library.
  if (!grain || grain->IsNullOrEmpty()) return;
  // A count beyond the bound is refused and logged: the step is then one grain.
  qint64 count = 0;
  if (TJsonValue* member = definition->FindChild(QStringLiteral("timegrain_count")))
    LayoutRead::ReadWithin(member, LayoutRead::CountLimit, count);
  axis.Increment = ChartGrainStep(GetChartTimeGrain(grain->GetInt64()), count);
}

void TOptionChartDst::SetLeftAxis(TJsonValue* axisList) {
  // Only the first definition in the list is used. It shows at the next AdjustAxes, so set the
  // axes before LoadSeries or adjust afterwards.
  if (!axisList || axisList->Count() == 0) return;
  ConfigureAxis(FLeft, axisList->GetItem(0));
}

void TOptionChartDst::SetBottomAxis(TJsonValue* axisList) {
  if (!axisList || axisList->Count() == 0) return;
  ConfigureAxis(FBottom, axisList->GetItem(0));
}

void TOptionChartDst::LoadSeries(TJsonValue* seriesList, IChartDataSources& sources) {
  if (!FChart) return;
  QChart* chart = FChart->chart();
  // The order of this cleanup matters: the library's series leave the chart so that their owners
  // can delete them, and the control drops its plain pointers before the objects behind them are
  // freed.
  for (auto& series : FSeries)
    if (QAbstractSeries* held = series->GetSeries(); held && held->chart())
      chart->removeSeries(held);
  FChart->RemoveAllSeries();
  FSeries.clear();
  FListeners.clear();
  int depth = 0;
  if (seriesList) {
    for (int i = 0; i < seriesList->Count(); ++i) {
      TJsonValue* row = seriesList->GetItem(i);
      TDataBaseModelDst* model =
          sources.GetOrCreate(row->GetChildString(QStringLiteral("option_component_name")),
                              row->GetChildInteger(QStringLiteral("id_sys_view")),
                              row->GetChildInteger(QStringLiteral("id_sys_option")));
      // A series whose manager cannot be had is left out.
      if (!model) continue;
      auto series = std::make_unique<TChartSeriesDst>();
      // Setup comes before the kind is asked for, because the kind is known only from the
      // definition. It also loads the rows that are there already.
      series->Setup(row, model);
      if (series->Kind() == TChartSeriesKind::Gantt) depth = 5;
      // The plain pointers given to the control and the listener stay valid when the unique_ptr is
      // moved into FSeries: the object itself does not move.
      FChart->AddSeries(series.get());
      FListeners.push_back(
          std::make_unique<TOptionGridDataChangeListener>(this, series.get(), model));
      FSeries.push_back(std::move(series));
    }
  }
  // Set even when it is 0, so that loading a list without Gantt series makes a chart flat again.
  FChart->SetChart3DPercent(depth);
  AdjustAxes();
}

std::vector<TGanttBar> TOptionChartDst::GanttBars() const {
  std::vector<TGanttBar> bars;
  for (const auto& series : FSeries)
    if (series->Kind() == TChartSeriesKind::Gantt)
      bars.insert(bars.end(), series->Bars().begin(), series->Bars().end());
  return bars;
}

void TOptionChartDst::AdjustAxes() {
  if (FChart) RebuildAxes();
}

void TOptionChartDst::Invalidate() {
  if (!FChart) return;
  // The Gantt bars are painted by hand, so the library does not know that they changed; the
  // viewport has to be told to repaint.
  FChart->viewport()->update();
  FChart->update();
}

void AdjustMaxMin(QAbstractAxis* axis, double min, double max) {
  if (auto* dates = dynamic_cast<QDateTimeAxis*>(axis)) {
    const qint64 from = std::llround(min);
    qint64 to = std::llround(max);
    // A single date, or a reversed pair, gets one day from its start.
    if (to <= from) to = from + kMsPerDay;
    dates->setRange(QDateTime::fromMSecsSinceEpoch(from), QDateTime::fromMSecsSinceEpoch(to));
  } else if (auto* values = dynamic_cast<QValueAxis*>(axis)) {
    // 5 to 5 becomes 5 to 6.
    values->setRange(min, max > min ? max : min + 1);
  }
}

namespace {

// Only settings that were given are applied; otherwise the new axis keeps the library's look.
void ApplyLook(QAbstractAxis* axis, const TOptionChartDst::TAxisSettings& settings) {
  if (!settings.Title.isEmpty()) axis->setTitleText(settings.Title);
  if (settings.Hidden) axis->setVisible(false);
}

// A date axis over [min, max] ms with a label every increment days.
QDateTimeAxis* MakeDateAxis(qint64 min, qint64 max,
                            const TOptionChartDst::TAxisSettings& settings) {
  auto* axis = new QDateTimeAxis();
  AdjustMaxMin(axis, double(min), double(max));
  // AdjustMaxMin widened the range on the axis only. The same widening is repeated here so that
  // the ticks are counted over the span really shown.
  if (max <= min) max = min + kMsPerDay;
  axis->setFormat(settings.Format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : settings.Format);
  if (settings.Increment > 0) {
    // Clamped before the cast: dates years apart in minutes are more ticks than an int holds.
    const double ticks = (double(max) - double(min)) / (settings.Increment * kMsPerDay);
    // A span of 30 days with a step of 7 gives floor(4.28) + 1 = 5 ticks. The axis spreads its
    // ticks evenly from end to end, so the labels then stand 7.5 days apart: the increment is a
    // target, not an exact step. The bounds keep at least both ends and at most 50 labels.
    axis->setTickCount(static_cast<int>(std::clamp(std::floor(ticks) + 1, 2.0, 50.0)));
  }
  return axis;
}

QValueAxis* MakeValueAxis(double min, double max) {
  auto* axis = new QValueAxis();
  AdjustMaxMin(axis, min, max);
  return axis;
}

// A line joins its points from left to right; points of one X keep their rows' order.
std::vector<QPointF> RisingX(std::vector<QPointF> points) {
  std::stable_sort(points.begin(), points.end(),
                   [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
  return points;
}

QString CategoryText(double x, bool dateTime) {
  if (dateTime)
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(x))
        .toString(QStringLiteral("dd.MM.yyyy"));
  // Two decimals, then the zeros at the end are cut: 12.5 goes from "12.50" to "12,5", and 100
  // from "100.00" to "100". The cutting stops once the point is gone, so the zeros of a whole
  // number stay.
  QString text = QString::number(x, 'f', 2);
  while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.'))) text.chop(1);
  return text.replace(u'.', u',');
}

}  // namespace

// Builds the axes from nothing: old axes, anchor and series leave the chart, new ranges are worked
// out from the loaded lists, then the series are added again. Gantt bars have the first say over
// the axes, then bars, then lines. Needs FChart, which AdjustAxes checks.
void TOptionChartDst::RebuildAxes() {
  QChart* chart = FChart->chart();
  // removeAxis hands the axis back to the caller, so it has to be deleted here. The loop runs over
  // a copy of the list.
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
  FXAxis = FYAxis = nullptr;
  if (FGanttAnchor) {
    chart->removeSeries(FGanttAnchor);
    delete FGanttAnchor;
    FGanttAnchor = nullptr;
  }
  // These are taken out but not deleted: they belong to their TChartSeriesDst and are used again
  // below.
  for (auto& series : FSeries)
    if (QAbstractSeries* held = series->GetSeries(); held && held->chart())
      chart->removeSeries(held);

  const std::vector<TGanttBar> bars = GanttBars();
  bool hasBars = false, xDate = false;
  for (auto& series : FSeries) {
    if (series->Kind() == TChartSeriesKind::Bar) hasBars = true;
    // One series with dates on X is enough to have the shared axis labelled as dates.
    if (series->XValues().DateTime) xDate = true;
  }
  if (!bars.empty()) {
    // The library maps values to positions only through a series on the axes. This one has a point
    // at both ends of each bar, and its tiny transparent markers keep it out of sight.
    auto* anchor = new QScatterSeries();
    anchor->setObjectName(QStringLiteral("gantt-anchor"));
    anchor->setMarkerSize(0.1);
    anchor->setColor(Qt::transparent);
    anchor->setBorderColor(Qt::transparent);
    // The range starts from the first bar and not from 0, which would stretch the axis back to
    // 1970.
    qint64 min = bars.front().Start, max = bars.front().End;
    double top = 0;
    for (const TGanttBar& bar : bars) {
      anchor->append(double(bar.Start), bar.Y);
      anchor->append(double(bar.End), bar.Y);
      min = std::min(min, bar.Start);
      max = std::max(max, bar.End);
      top = std::max(top, bar.Y);
    }
    // The series and the axes must all be in the chart before they are attached to each other.
    chart->addSeries(anchor);
    FGanttAnchor = anchor;
    FXAxis = MakeDateAxis(min, max, FBottom);
    // Two units of space are left above the highest bar: three rows without progress reach 6, so
    // the axis runs from 0 to 8.
    FYAxis = MakeValueAxis(0, top + 2);
    chart->addAxis(FXAxis, Qt::AlignBottom);
    chart->addAxis(FYAxis, Qt::AlignLeft);
    anchor->attachAxis(FXAxis);
    anchor->attachAxis(FYAxis);
  }
  if (hasBars) {
    // Bars stand on a category axis of their X values, rising as on a value axis: rows in
    // another order (invoices by number over their dates) would draw the line back and forth.
    QList<double> xs;
    // Collects the distinct X values of all bar and line series, so that they share one set of
    // slots. X values 3, 1 in one series and 2, 3 in another give 1, 2, 3, and the first series
    // stands in slots 2 and 0.
    for (auto& series : FSeries)
      if (series->Kind() != TChartSeriesKind::Gantt)
        for (const QPointF& p : series->Points())
          if (!xs.contains(p.x())) xs.append(p.x());
    std::sort(xs.begin(), xs.end());
    QStringList categories;
    for (double x : xs) categories << CategoryText(x, xDate);
    // Bar i stands at i; its label under it.
    auto* xAxis = new QCategoryAxis();
    xAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    xAxis->setStartValue(-0.5);
    // Half a slot is left free on either side, so the outer bars are not cut: three categories run
    // from -0.5 to 2.5.
    xAxis->setRange(-0.5, xs.size() - 0.5);
    // Both start at 0, so the Y axis takes in the line on which the bars stand.
    double low = 0, high = 0;
    for (auto& series : FSeries) {
      if (series->Kind() == TChartSeriesKind::Gantt) continue;
      if (series->Kind() == TChartSeriesKind::Bar) {
        auto* bar = static_cast<QBarSeries*>(series->GetSeries());
        // clear also deletes the old bar sets; the new one passes to the series when it is
        // appended.
        bar->clear();
        auto* set = new QBarSet(series->Name());
        set->setColor(SeriesColor(series->Color()));
        // A bar set has one value for each slot, so a category this series has no row for stays 0.
        // If several rows share an X, the last one counts.
        QList<qreal> values(xs.size(), 0);
        for (const QPointF& p : series->Points()) values[xs.indexOf(p.x())] = p.y();
        set->append(values);
        bar->append(set);
      } else {
        auto* line = static_cast<QLineSeries*>(series->GetSeries());
        line->clear();
        // A line drawn with bars uses the slot's index as its X, not the value itself; otherwise
        // it would not pass over the bars it belongs to.
        for (const QPointF& p : RisingX(series->Points())) line->append(xs.indexOf(p.x()), p.y());
      }
      for (const QPointF& p : series->Points()) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
      }
    }
    // When Gantt bars have set up the axes already, those stay and the category axis, which nobody
    // owns yet, is deleted.
    if (!FXAxis) {
      FXAxis = xAxis;
      // A tenth is added above the highest value: 200 gives an axis up to 220.
      FYAxis = MakeValueAxis(low, high * 1.1);
      chart->addAxis(FXAxis, Qt::AlignBottom);
      chart->addAxis(FYAxis, Qt::AlignLeft);
      FChart->SetCategories(xAxis, categories);
    } else {
      delete xAxis;
    }
  } else {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    // The first point sets all four limits. If it is still true after the loop there were no
    // points, and no axes are made.
    bool first = true;
    for (auto& series : FSeries) {
      if (series->Kind() != TChartSeriesKind::Line) continue;
      auto* line = static_cast<QLineSeries*>(series->GetSeries());
      line->clear();
      for (const QPointF& p : RisingX(series->Points())) {
        line->append(p);
        minX = first ? p.x() : std::min(minX, p.x());
        maxX = first ? p.x() : std::max(maxX, p.x());
        minY = first ? p.y() : std::min(minY, p.y());
        maxY = first ? p.y() : std::max(maxY, p.y());
        first = false;
      }
    }
    if (!first && !FXAxis) {
      FXAxis = xDate
                   ? static_cast<QAbstractAxis*>(MakeDateAxis(qint64(minX), qint64(maxX), FBottom))
                   : MakeValueAxis(minX, maxX);
      // The Y axis starts at 0, or lower if a value is negative: values from 20 to 50 give an axis
      // from 0 to 55.
      FYAxis = MakeValueAxis(std::min(0.0, minY), maxY * 1.1);
      chart->addAxis(FXAxis, Qt::AlignBottom);
      chart->addAxis(FYAxis, Qt::AlignLeft);
    }
  }
  // The chart takes ownership again as each series is added, and a series can be attached to an
  // axis only once it is in the chart. Without any data both axes are null and nothing is
  // attached.
  for (auto& series : FSeries) {
    QAbstractSeries* held = series->GetSeries();
    if (!held) continue;
    chart->addSeries(held);
    if (FXAxis) held->attachAxis(FXAxis);
    if (FYAxis) held->attachAxis(FYAxis);
  }
  if (FXAxis) ApplyLook(FXAxis, FBottom);
  if (FYAxis) ApplyLook(FYAxis, FLeft);
  chart->legend()->setVisible(!FSeries.empty());
  if (FGanttAnchor) {
    // The anchor is no series of the user's: the legend leaves it out.
    for (QLegendMarker* marker : chart->legend()->markers(FGanttAnchor)) marker->setVisible(false);
  }
}

std::unique_ptr<IPlaceable> CreateChartComponent(TJsonValue* leftAxis, TJsonValue* bottomAxis,
                                                 TJsonValue* series, IChartDataSources& sources,
                                                 QWidget* parent) {
  auto chart = std::make_unique<TOptionChartDst>();
  // The axis settings come first because LoadSeries ends by building the axes from them.
  chart->SetLeftAxis(leftAxis);
  chart->SetBottomAxis(bottomAxis);
  chart->LoadSeries(series, sources);
  // A series' manager that shows no grid of its own reads its rows now.
  for (int i = 0; i < chart->SeriesCount(); ++i) {
    TChartSeriesDst* one = chart->Series(i);
    if (one->Model() && !one->Model()->GetGridData() && one->Model()->GetGrid()) one->LoadData();
  }
  // LoadData only refills the lists, so the axes and the library's points have to be rebuilt after
  // the loop above.
  chart->AdjustAxes();
  TChartDst* control = chart->Chart();
  // The placeable only watches the control and does not own it: the parent widget does. With a
  // null parent the caller has to give it one later through SetParent.
  auto placeable = std::make_unique<TChartPlaceable>(control);
  placeable->SetParent(parent);
  // From here the ownership is turned round: destroying the control frees the option chart, and
  // with it the series and listeners. The control's pointer was fetched before, since chart is
  // empty after the move.
  control->Adopt(std::move(chart));
  return placeable;
}
