#pragma once
// The print action, and what the report maker asks of the windows: the options window, the
// preview, the parameter form, the window's panel held while a report runs.

#include "options/Actions.h"
#include "print/ReportOutputs.h"

// Prints the report of its action row, for the window's rows or for a row of another option.
class TPrintAction : public TOtherRowAction {
public:
  using TOtherRowAction::TOtherRowAction;
  bool Execute() override;
  // The report's id: "report_definition" expanded against the act row, else "id_sys_report".
  qint64 GetReportId();
};

// The option library's action classes and the print action.
class TPrintActionClasses : public TOptionActionClasses {
public:
  TComponentClass FindActionClass(const QString& className) override;
};

class TReportWindows : public IReportWindows {
public:
  bool BeginReport(TPObject* optionManager) override;
  void EndReport(TPObject* optionManager) override;
  QString Caption(TPObject* optionManager) override;
  void ShowPrintOptions(TReportMaker* maker) override;
  void ShowPreview(TReportMaker* maker, TPreviewCanvasGraph* canvas) override;
  bool AskParameters(TSysReportDst* report, std::unique_ptr<TPObject>& parameters) override;
};
