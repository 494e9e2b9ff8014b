#pragma once
// The window components over option managers that the views library cannot see: the
// hierarchical calendar (its task and resource managers) and the chart (its series' managers).

#include "forms/LayoutForm.h"

class TOptionComponentsList;

// Builds the calendar of the row on the parent; its placeable frees the panel.
TBuiltComponent BuildSchedulerComponent(TLayoutForm* layout, TComponentLayoutData* row,
                                        QWidget* parent, TOptionComponentsList* managers);
// Builds the chart of the row on the parent; the chart lives with the window it is put on.
TBuiltComponent BuildChartComponent(TLayoutForm* layout, TComponentLayoutData* row, QWidget* parent,
                                    TOptionComponentsList* managers);
// The drop sources of rows dragged out of option managers' grids, while it is installed.
void InstallCalendarDropSources(bool install);
