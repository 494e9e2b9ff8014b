#pragma once
// The nested tables that describe windows, reports, charts, desktops, filters and parameter
// forms: each is the value of a table-typed field, and the complex-domain id of the field
// chooses its table class through the layout-table registry. Rows read their members while the
// parser fills them, each class through its table of keys; the window, print and filter
// builders read the typed fields, which are public, read-only by convention, and keep the
// server's meaning (choices as the builders number them). Members kept as JSON are reached by
// name when asked for. The classes are declared by family in the headers included here.

#include "datamodel/LayoutTablesBase.h"
#include "datamodel/LayoutTablesDesktops.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/LayoutTablesForms.h"
#include "datamodel/LayoutTablesPrint.h"

class TRTTIObjectList;

// The registry by the decimal text of the complex-domain id (TTableData for any other id),
// filled on first use.
TRTTIObjectList* GetLayoutTableRegistry();
// A new table of the class registered for the complex domain.
TTableData* CreateLayoutTable(qint64 complexDomainId);
