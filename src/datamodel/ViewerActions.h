#pragma once
// The server's instructions to the viewer that come with an answer ("viewer_actions"): re-read
// rows it changed in every window that shows them, open rows for editing or showing, and show
// a message.

#include <QtCore/QList>

#include "serverlink/Answers.h"
#include "serverlink/LinkServices.h"

// Opens a row of an option in a new window of the edit form; the option windows implement it.
class IRowWindows {
public:
  virtual ~IRowWindows() = default;
  // Nothing known: raises, as no window can be opened.
  virtual void OpenRow(qint64 editFormId, qint64 optionId, qint64 rowId, bool forEditing);
};

class TViewerActions : public TViewerActionsAbs {
public:
  // "refresh_row", then "edit_row", "show_row" and "message".
  void Execute() override;

  // Re-reads (275, 276) or forgets (277) the rows of one option in every window's cache.
  static void RefreshRows(TJsonValue* changes, qint64 optionId);
  // A single change object, or an array of them; row id 0 and other change types are dropped.
  static void SplitRowChanges(TJsonValue* changes, QList<qint64>& reread, QList<qint64>& deleted);

private:
  static void OpenRows(TJsonValue* items, bool forEditing);
};

class TViewerActionsFactory : public IViewerActionsFactory {
public:
  TJsonValue* CreateViewerActions() override;
};
