#pragma once
// The actions whose work is built into the client (action type "51"): the action row's id says
// which operation of the window's manager runs.

#include <QtCore/QString>
#include <memory>

#include "options/Actions.h"

class TOptionManager;

// The operations of a window's manager that built-in actions run.
class IPredefinedOperations {
public:
  virtual ~IPredefinedOperations() = default;
  virtual bool HasActRow() = 0;
  virtual void AddRow() = 0;
  virtual void EditRow() = 0;
  virtual void PreviewRow() = 0;
  // The act row, the user having confirmed.
  virtual void DeleteRow() = 0;
  virtual void GroupEditRows() = 0;
  virtual void Refresh() = 0;
  // The window's filter again, without asking.
  virtual void ReapplyFilters() {}
};

// The operations of an option manager.
class TOptionManagerOperations : public IPredefinedOperations {
public:
  explicit TOptionManagerOperations(TOptionManager* manager) : FManager(manager) {}
  bool HasActRow() override;
  void AddRow() override;
  void EditRow() override;
  void PreviewRow() override;
  void DeleteRow() override;
  void GroupEditRows() override;
  void Refresh() override;
  void ReapplyFilters() override;

private:
  TOptionManager* FManager;
};

// Runs the built-in operation of the id on the target (nil: no window, so nothing acts on one).
// An id below 100000 is looked up by its low word among the ids 29 to 98 first; every other id,
// and one the first table lacks, in the second table; an id in neither is shown as unknown.
void RunPredefinedAction(qint64 actionId, IPredefinedOperations* target);
// Which table holds the id: 1 the first, 2 the second, 0 neither.
int PredefinedActionTable(qint64 actionId);

class TPredefinedAction : public TActionPerformAbs {
public:
  using TActionPerformAbs::TActionPerformAbs;
  bool Execute() override;

  static qint64 SavedSettingsFieldId() { return 133; }
  static qint64 ReportSelectFieldId() { return 155; }
};
