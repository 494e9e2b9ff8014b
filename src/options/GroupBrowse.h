#pragma once
// The group browse (Ctrl+G): the rows a window already holds, grouped by the column under its
// grid cursor, with their count and sums, in a read-only view of its own. Nothing is read from
// the server: the grouping follows the source window's rows.

#include <QtCore/QString>
#include <memory>

#include "options/Browse.h"
#include "options/GroupOption.h"
#include "ui/IVelmora.h"

class IGridColumn;
class TGridData;

// A grouping manager over another window's rows: read-only, without the show, refresh, source-row
// and group-browse actions.
class TExternalGroupOptionManager : public TGroupOptionManager {
public:
  TExternalGroupOptionManager();
  // The grouping model over the source's rows, bound to the manager's option; nothing is read.
  void OpenModel() override;
  // The grouped rows come sorted by this column, also when the source's rows are grouped anew.
  void SetSortColumnName(const QString& name) { FSortColumnName = name; }
  QString GetSortColumnName() const { return FSortColumnName; }
  void RefreshComponent() override;

private:
  void KeepSourceWidths(TGridData* grouped);

  QString FSortColumnName;
};

// What the group browse makes for its tab: the option's browse panel, whose layout holds the
// grouping manager in its first manager's place (and owns it).
struct TGroupBrowseView {
  std::unique_ptr<TBrowsePanelDst> Panel;
  TExternalGroupOptionManager* Manager = nullptr;
  QString Caption;
};

class TPGroupBrowse : public TPGroupBrowseAbs {
public:
  // The view of the source's rows grouped by the column under its cursor; no panel when there
  // is no such column, no value under the cursor or the column has no name.
  static TGroupBrowseView Show(TOptionManager* source);
  // The grouping levels, one per line: a reference to a row of any option groups by the option
  // first, then by the reference.
  static QString GroupLevels(IGridColumn* column);
};
