#pragma once
// What the report maker asks of the parts above the print engine: the windows it shows (the
// preview, the parameter forms), the mailing of made PDFs and the configuration of a report's
// components. The start-up installs the implementations; while a part is missing its output is
// not offered (the options window hides its button) or gives the documented "nothing" answer.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "platform/PObject.h"

class TPreviewCanvasGraph;
class TReportMaker;
class TSysReportDst;
class TTableRowDstAbs;

// One PDF made for sending: its file name, its bytes and the row it was printed for (nullptr
// for a report of the whole window).
struct TReportFile {
  QString Name;
  QByteArray Pdf;
  TTableRowDstAbs* Row = nullptr;
};

class IReportWindows {
public:
  virtual ~IReportWindows() = default;
  // Before a report runs from a window: false while the window is being refreshed; otherwise
  // its panel takes no input until EndReport. Nothing known: true.
  virtual bool BeginReport(TPObject* optionManager) {
    (void)optionManager;
    return true;
  }
  virtual void EndReport(TPObject* optionManager) { (void)optionManager; }
  // The caption of the option manager's window; nothing known: empty.
  virtual QString Caption(TPObject* optionManager) {
    (void)optionManager;
    return QString();
  }
  // The print options window over the maker, modal; its buttons run the outputs. Nothing known:
  // nothing shown.
  virtual void ShowPrintOptions(TReportMaker* maker) { (void)maker; }
  // Shows the maker's pages, laid out on the canvas given, modally; nothing known: nothing shown.
  virtual void ShowPreview(TReportMaker* maker, TPreviewCanvasGraph* canvas) {
    (void)maker;
    (void)canvas;
  }
  // Asks the report's parameters in its parameter form (its edit form, else the filter form of
  // its "params"); false when the user cancelled. Nothing known: true with no parameters.
  virtual bool AskParameters(TSysReportDst* report, std::unique_ptr<TPObject>& parameters) {
    (void)report;
    parameters.reset();
    return true;
  }
};

// Sends the made PDFs of a report (one a copy round and printed row) by e-mail or the
// forward service, and reports the sent rows to the server (the maker's MarkRowsPrinted with
// "email"); true when something was sent. Not installed: the report cannot be sent.
class IReportMailer {
public:
  virtual ~IReportMailer() = default;
  virtual bool SendReport(TReportMaker* maker, const std::vector<TReportFile>& files) = 0;
};

// The configuration of a report's components (hidden components, replaced texts) saved as a
// print template; true when the user confirmed. The template's id may change (a new one saved).
// Not installed: the report cannot be configured.
class IReportConfigurator {
public:
  virtual ~IReportConfigurator() = default;
  virtual bool Configure(TReportMaker* maker, qint64& templateId) = 0;
};
