#pragma once
// "Edycja budżetu": the amounts of the user's planning group for one task prototype.

#include <memory>

#include "forms/FlowWindows.h"

class TFormEditBudgetSheet : public TTaskFlowEditAbs {
public:
  TFormEditBudgetSheet(TPComponent* owner, bool readOnly, quint8 viewType);
  ~TFormEditBudgetSheet() override;
  // View type 7 leaves the total line out of the column sums; 8 sums every line.
  static std::unique_ptr<TFormEditBudgetSheet> CreateBudgetSheet(TPComponent* owner,
                                                                 qint64 taskPrototypeId,
                                                                 bool readOnly, quint8 viewType,
                                                                 double date);
  TFlowGridDataEditorAbs* GetDataEditor() override { return FPanel.get(); }
  int GetTitleRightWidth() override { return 10; }
  QString ModalKind() const override { return QStringLiteral("TFormEditBudgetSheet"); }
  TRemoteFlowTaskDataEditor* Panel() const { return FPanel.get(); }

private:
  void Build(qint64 taskPrototypeId, double date);
  std::unique_ptr<TRemoteFlowTaskDataEditor> FPanel;
};
