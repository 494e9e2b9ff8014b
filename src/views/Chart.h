#pragma once
// The chart component of a window: the rows of option managers shown as bar, line or Gantt
// series, each reloaded whenever its manager's model builds its grid data anew. Bars and lines
// are the chart library's series; the Gantt bars are drawn by the chart itself over its plot, and
// a chart with 3D depth draws its plot as the front of a box with a left wall and a floor.
// Dates are 64-bit milliseconds since 1970 (local time) on the chart.

#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChartView>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

#include "drawing/Colors.h"
#include "editing/DataModel.h"
#include "ui/IVelmora.h"
#include "views/ChartComponent.h"

class QAbstractAxis;
class QAbstractSeries;
class QChart;
class TJsonValue;
class TOptionChartDst;
class TChartSeriesDst;

// A date-time label format with month as "mm" and minutes as "nn", in the chart library's
// letters ("MM" and "mm").
QString TranslateDateTimeFormat(const QString& format);
// The label step of a time grain 1..7 in days, count times (count 0 counts as 1); 0 for none.
double ChartGrainStep(int grain, qint64 count);
// A date-time as milliseconds since 1970, local time.
qint64 DateTimeToChartMs(double date);

class TChartPlaceable : public IPlaceable {
public:
  explicit TChartPlaceable(QWidget* chart) : FChart(chart) {}
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override {}
  bool CanFocus() override;

private:
  QPointer<QWidget> FChart;
};

// One Gantt bar: start and end in chart milliseconds, its Y slot.
struct TGanttBar {
  qint64 Start = 0;
  qint64 End = 0;
  double Y = 0;
  QString Label;
  TColor Color = 0;
  bool Progress = false;
};

// Which ways the user may drag the plot.
enum class TPanningMode { pmNone, pmHorizontal, pmVertical, pmBoth };

// The chart control: white, no zooming or panning; it draws the Gantt bars of its series.
class TChartDst : public QChartView {
public:
  explicit TChartDst(QWidget* parent = nullptr);
  // Frees the option chart it was given.
  ~TChartDst() override;
  // The option chart lives as long as the control that shows it.
  void Adopt(std::unique_ptr<TOptionChartDst> chart);
  IPlaceable* GetPlaceable();
  void SetOwnerChart(TOptionChartDst* chart) { FOwnerChart = chart; }
  // Where a value of the Gantt axes lies on the widget.
  QPointF MapToWidget(qint64 x, double y) const;
  // The depth of the chart's box in pixels: its 3D depth, in per cent of the plot's shorter side.
  int DepthPixels() const;
  // The 3D depth in per cent (0, flat, unless a Gantt series asks for depth).
  int Chart3DPercent() const { return FChart3DPercent; }
  void SetChart3DPercent(int percent);
  // Off: neither a rubber band nor the wheel changes the axes.
  bool AllowZoom() const { return FAllowZoom; }
  void SetAllowZoom(bool allow);
  TPanningMode AllowPanning() const { return FAllowPanning; }
  void SetAllowPanning(TPanningMode mode);
  // The series the chart shows (not owned): their Gantt bars are drawn over the plot.
  void AddSeries(TChartSeriesDst* series);
  void RemoveAllSeries() { FSeriesList.clear(); }
  const std::vector<TChartSeriesDst*>& SeriesList() const { return FSeriesList; }
  // The plot's rectangle on the widget.
  QRect PlotRect() const;
  // The bars' categories along the axis, one a step: labelled every so many that no two
  // labels meet at the plot's width (all of them while the plot has no width yet).
  void SetCategories(QCategoryAxis* axis, const QStringList& labels);
  QStringList ShownCategories() const;

protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void wheelEvent(QWheelEvent* event) override;

private:
  void LabelCategories();

  std::unique_ptr<TChartPlaceable> FPlaceable;
  TOptionChartDst* FOwnerChart = nullptr;
  QPointer<QCategoryAxis> FCategoryAxis;
  QStringList FCategories;
  int FCategoryStep = 0;
  std::vector<TChartSeriesDst*> FSeriesList;
  int FChart3DPercent = 0;
  bool FAllowZoom = true;
  TPanningMode FAllowPanning = TPanningMode::pmBoth;
  std::unique_ptr<TOptionChartDst> FAdopted;
};

// Hears that the series' model built its grid data anew.
// It also hears of the model going, so that it never unregisters from a freed model.
class TOptionGridDataChangeListener : public TGridDataChangeListener, public TChangeActRowAbs {
public:
  TOptionGridDataChangeListener(TOptionChartDst* chart, TChartSeriesDst* series,
                                TDataBaseModelDst* model);
  ~TOptionGridDataChangeListener() override;
  void GridDataRebuilt(TGridDataAbs* gridData) override;
  void ActRowChanged(TDataBaseModelDst*) override {}
  void ModelDestroyed(TDataBaseModelDst* model) override;

private:
  TOptionChartDst* FChart;
  TChartSeriesDst* FSeries;
  TDataBaseModelDst* FModel;
};

enum class TChartSeriesKind { Bar = 0, Line = 1, Gantt = 2 };

// The X or Y values of a series' points, dates (chart milliseconds) when DateTime is set.
struct TChartValueList {
  std::vector<double> Values;
  bool DateTime = false;
};

// A value axis' or a date axis' range set to [min, max] (date axes in chart milliseconds); an
// empty span grows to one unit (one day on a date axis) so that the points stay in sight.
void AdjustMaxMin(QAbstractAxis* axis, double min, double max);

class TChartSeriesDst : public TPObject {
public:
  TChartSeriesDst() = default;
  ~TChartSeriesDst() override;
  virtual void Setup(TJsonValue* definition, TDataBaseModelDst* model);
  virtual void LoadData();
  // The library's series (bars and lines); nil for a Gantt series.
  virtual QAbstractSeries* GetSeries() const { return FSeries; }

  // The points, in the order added.
  void AddXY(double x, double y);
  void AddGantt(qint64 start, qint64 end, double y, const QString& label);
  void AddGanttColor(qint64 start, qint64 end, double y, TColor color);
  void Clear();

  TChartSeriesKind Kind() const { return FKind; }
  QString Name() const { return FName; }
  TColor Color() const { return FColor; }
  TDataBaseModelDst* Model() const { return FModel; }
  // Bars and lines: the points read; Gantt: the bars.
  std::vector<QPointF> Points() const;
  const TChartValueList& XValues() const { return FXValues; }
  const TChartValueList& YValues() const { return FYValues; }
  const std::vector<TGanttBar>& Bars() const { return FBars; }
  // Takes the series back from the chart that held it.
  QAbstractSeries* ReleaseSeries();

private:
  void LoadGantt();
  void LoadPoints();

  QAbstractSeries* FSeries = nullptr;
  TJsonValue* FDefinition = nullptr;
  TDataBaseModelDst* FModel = nullptr;
  TChartSeriesKind FKind = TChartSeriesKind::Bar;
  QString FName;
  TColor FColor = 0;
  TChartValueList FXValues;
  TChartValueList FYValues;
  std::vector<TGanttBar> FBars;
};

class TOptionChartDst : public TPObject {
public:
  TOptionChartDst();
  ~TOptionChartDst() override;

  void SetLeftAxis(TJsonValue* axisList);
  void SetBottomAxis(TJsonValue* axisList);
  void LoadSeries(TJsonValue* seriesList, IChartDataSources& sources);
  IPlaceable* GetPlaceable();
  void AdjustAxes();
  void Invalidate();
  TChartDst* Chart() const { return FChart; }
  int SeriesCount() const { return static_cast<int>(FSeries.size()); }
  TChartSeriesDst* Series(int index) const { return FSeries.at(index).get(); }

  struct TAxisSettings {
    QString Title;
    bool Hidden = false;
    QString Format;
    // Days between labels; 0 for the library's own.
    double Increment = 0;
  };
  const TAxisSettings& LeftAxis() const { return FLeft; }
  const TAxisSettings& BottomAxis() const { return FBottom; }
  void ConfigureAxis(TAxisSettings& axis, TJsonValue* definition);
  // The Gantt bars of all series.
  std::vector<TGanttBar> GanttBars() const;
  // The axes the chart shows now (rebuilt by AdjustAxes).
  QAbstractAxis* XAxis() const { return FXAxis; }
  QAbstractAxis* YAxis() const { return FYAxis; }
  // The control goes first: the option chart lets go of it.
  void ForgetChart();

private:
  void RebuildAxes();

  TChartDst* FChart;
  QPointer<TChartDst> FChartGuard;
  TAxisSettings FLeft;
  TAxisSettings FBottom;
  std::vector<std::unique_ptr<TChartSeriesDst>> FSeries;
  std::vector<std::unique_ptr<TOptionGridDataChangeListener>> FListeners;
  QAbstractAxis* FXAxis = nullptr;
  QAbstractAxis* FYAxis = nullptr;
  // The Gantt bars' invisible anchor series, which keeps the axes over their span.
  QAbstractSeries* FGanttAnchor = nullptr;
};
