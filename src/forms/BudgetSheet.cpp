/*
 * Opens a window for editing one task prototype's budget amounts. CreateBudgetSheet constructs the
 * window and then runs Build, which makes the data editor, puts it in the client panel, sets up
 * its sums, loads it and fits the window to it.
 */
#include "forms/BudgetSheet.h"

#include <QtWidgets/QVBoxLayout>

#include "datamodel/DataModelServices.h"
#include "platformwidgets/PStdControls.h"

TFormEditBudgetSheet::TFormEditBudgetSheet(TPComponent* owner, bool readOnly, quint8 viewType)
    : TTaskFlowEditAbs(owner, readOnly, viewType) {}

TFormEditBudgetSheet::~TFormEditBudgetSheet() = default;

std::unique_ptr<TFormEditBudgetSheet> TFormEditBudgetSheet::CreateBudgetSheet(
    TPComponent* owner, qint64 taskPrototypeId, bool readOnly, quint8 viewType, double date) {
  auto window = PMake<TFormEditBudgetSheet>(owner, readOnly, viewType);
  window->Build(taskPrototypeId, date);
  return window;
}

void TFormEditBudgetSheet::Build(qint64 taskPrototypeId, double date) {
  FPanel = PMake<TRemoteFlowTaskDataEditor>(nullptr, taskPrototypeId, 0, PlanningGroup(), FFlowKind,
                                            date);
  if (auto* model = dynamic_cast<TRemoteDataModelAbs*>(FPanel->GetModel());
      model && model->GetLastFailure()) {
    model->GetLastFailure()->ReportFailure();
    LoadFailed();
  }
  FPanel->SetReadOnly(FReadOnly);
  auto* layout = new QVBoxLayout(GetClientPanel());
  layout->setContentsMargins(0, 0, 0, 0);
  // The client panel becomes the Qt parent while FPanel stays the owner: as a member of the
  // derived class it is destroyed first and leaves its parent's child list, so it is deleted once.
  FPanel->setParent(GetClientPanel());
  layout->addWidget(FPanel.get());
  FPanel->SetShowRowSums(true);
  FPanel->SetRowSumDomain(FindFieldDomain(QStringLiteral("12")));
  FPanel->GetModel()->SkipFirstLine = FFlowKind == 7;
  FPanel->Load();
  ListenToGrid();
  SizeToPanel();
  SetCaptions(QStringLiteral("Edycja budżetu"), QString());
}
