#pragma once
// The chart of a window component made from its layout rows, for libraries that do not see the
// chart library: the placeable it answers puts the chart on the window, which keeps it.

#include <QtCore/QString>
#include <memory>

#include "ui/IVelmora.h"

class QWidget;
class TDataBaseModelDst;
class TJsonValue;

// Finds or makes the option manager of a series and answers its data model (the option
// library answers); nothing known: none.
class IChartDataSources {
public:
  virtual ~IChartDataSources() = default;
  virtual TDataBaseModelDst* GetOrCreate(const QString& name, qint64 viewId, qint64 optionId) {
    (void)name;
    (void)viewId;
    (void)optionId;
    return nullptr;
  }
};

// The axes from "left_axis" and "bottom_axis", the series from "series"; the chart is put on
// the parent.
std::unique_ptr<IPlaceable> CreateChartComponent(TJsonValue* leftAxis, TJsonValue* bottomAxis,
                                                 TJsonValue* series, IChartDataSources& sources,
                                                 QWidget* parent);
