#pragma once
// What the text variables ask of windows, answered by the option managers: the act row of a
// manager's data model, its master, caption and option, the layout it belongs to and the other
// managers of a layout, the layout-row cache and the manager's filter conditions. A manager may
// come as itself or as its data model (a label passes the model it follows).

#include "editing/ParserTextVariable.h"

class TOptionManagerAbs;

class TOptionTextVariableWindows : public ITextVariableWindows {
public:
  TTableRowDstAbs* ActRowOf(TPObject* optionManager) override;
  TPObject* MasterOf(TPObject* optionManager) override;
  QString TitleOf(TPObject* optionManager) override;
  qint64 OptionIdOf(TPObject* optionManager) override;
  TPObject* LayoutOf(TPObject* optionManager) override;
  TPObject* FindOptionManager(TPObject* layout, const QString& optionName) override;
  TCacheLayoutTableAbs* RowCacheOf(TPObject* managerOrLayout) override;
  bool FindFilterCondition(TPObject* optionManager, const QString& fieldName,
                           TFilterCondition& condition) override;

  // The manager the object stands for: itself, or the manager that owns the data model.
  static TOptionManagerAbs* ManagerOf(TPObject* object);
};
