#pragma once
// Printed tables reach option managers and window layouts through this: a manager's model and
// filter description, and the layout's manager of a name and option, made for the print when the
// layout has none and kept until that print is freed.

#include <map>
#include <memory>

#include "print/PrintTableSource.h"

class TOptionComponentsList;

class TPrintTableManagers : public IPrintTableSource {
public:
  TPrintTableManagers();
  ~TPrintTableManagers() override;
  TDataBaseModelDst* ManagerModel(TPObject* optionManager) override;
  QString FilterDescription(TPObject* optionManager) override;
  TPObject* LayoutManager(TPrintManagerAbs* print, const QString& name, qint64 viewId,
                          qint64 optionId, bool create, bool linkUnnamed,
                          TReportComponentData* definition) override;
  void ReleaseManagers(TPrintManagerAbs* print) override;
  // Managers made for prints not freed yet.
  int MadeCount() const;

private:
  std::map<TPrintManagerAbs*, std::unique_ptr<TOptionComponentsList>> FMade;
};
