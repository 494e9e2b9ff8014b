#pragma once
// The row selection's scripts run as the option's edit scripts: a marked row of a sub-table
// runs its complex domain's selection scripts with the edit buffer of the record that holds the
// sub-table, which the marking grid's option manager knows as its parent's buffer.

#include "filters/RowSelection.h"

class TEditSelectionScripts : public ISelectionScripts {
public:
  // Without a parent record's buffer, or for a mode outside 0..3, nothing runs; the scripts'
  // result is not used.
  void RunSelectionScripts(TSysOptionDst* option, TTableRowDstAbs* row, TPObject* owner,
                           int mode) override;
};
