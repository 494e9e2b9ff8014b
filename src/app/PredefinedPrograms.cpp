/*
 * Carries out the built-in commands by passing them to the libraries that do the work: printing,
 * support mail, the SQL explorer, the group view and the planner editors. The service request is
 * the longest path: it collects the user's text in a dialog, sends it through the installed mail
 * service and shows either thanks or the failure. When something a command needs is absent, it
 * shows a message or does nothing.
 */
#include "app/PredefinedPrograms.h"

#include "app/FlowPrograms.h"

#include <QtCore/QCoreApplication>
#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/TableDst.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "options/GroupBrowse.h"
#include "options/OptionManager.h"
#include "platform/PException.h"
#include "print/ReportManager.h"
#include "shell/FormDialogs.h"
#include "shell/MainWindow.h"
#include "shell/SqlExplorerPanel.h"
#include "shell/SqlExplorerQuery.h"
#include "shell/SupportMail.h"
#include "views/CalendarGrid.h"

namespace {

// Ends in a line break, so the cause that RequestService adds starts on its own line.
const QString FailureText = QStringLiteral(
    "Nie udało się wysłać zgłoszenia.<br>Prosze sprawdzić stan połączenia z siecią / internetem i "
    "spróbować ponownie.\r\rTreść błędu: \r");

}  // namespace

void TPredefinedPrograms::PrintReport(TTableRowDstAbs* reportDefinition, TOptionManager* manager) {
  // The cast gives nil for a nil row and for a row of another class, so both end in the message.
  auto* report = dynamic_cast<TSysReportDst*>(reportDefinition);
  if (!report) {
    ShowInfo(QStringLiteral("Nie znaleziono raportu o id - 1"));
    return;
  }
  TReportManager::PrintReport(report, manager);
}

void TPredefinedPrograms::RequestService() {
  ISupportMail* mail = InstalledService<ISupportMail>();
  if (!mail) return;
  TSupportReport report;
  {
    // The dialog lives in this block alone: its answers are copied into the report before it is
    // hidden and freed.
    std::unique_ptr<TSendReportDialog> dialog(PNew<TSendReportDialog>(nullptr));
    dialog->Prepare();
    dialog->SetTitle(QStringLiteral("Zapytanie serwisowe"));
    dialog->SetHintText(QStringLiteral(
        "Proszę jak najdokładniej określić treść zapytania, stan programu oraz warunki w jakich "
        "pojawia się dane zdarzenie.Zostanie ono wysłane na adres wsparcia IT."));
    if (dialog->Execute() != TModalResult::Ok) return;
    report.userText = dialog->GetReportText();
    report.screenshot = dialog->GetMakeScreenshot();
    report.returnEmail = dialog->GetReturnEmail();
    dialog->hide();
  }
  // The closed dialog leaves the screen before the screenshot and the wait.
  QCoreApplication::processEvents();
  report.log = QStringLiteral("brak");
  report.errorText = QStringLiteral("brak");
  report.titlePrefix = QStringLiteral("Zapytanie serwisowe firmy nr ");
  if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
    report.baseAddress = descriptor->GetForwardDocBaseUrl();
  QString reply;
  QString failure;
  // Kept apart from the failure text, since an exception may carry an empty message and must still
  // count as a failure.
  bool raised = false;
  BeginWait();
  QCoreApplication::processEvents();
  // Both kinds of exception are turned into text here, so that EndWait is reached and the wait is
  // over before the error shows.
  try {
    reply = mail->SendSupportReport(report);
  } catch (const Exception& error) {
    raised = true;
    failure = error.Message();
  } catch (const std::exception& error) {
    raised = true;
    failure = QString::fromUtf8(error.what());
  }
  EndWait();
  // Only "OK" means the request arrived: any other reply is the service's own error.
  if (raised || reply != QLatin1String("OK")) {
    ShowError(FailureText + (raised ? failure : reply));
    return;
  }
  ShowInfo(
      QStringLiteral("Dziękujemy za wysłanie zgłoszenia, dołożymy wszelkich starań by jak "
                     "najszybciej udzielić odpowiedzi."));
}

void TPredefinedPrograms::OpenSqlExplorer() {
  // The leading :: calls the shell's free function; without it the name lookup would stop at this
  // method.
  if (TMainFormMDI* window = TMainFormMDI::Current()) ::OpenSqlExplorer(window->BrowseManager());
}

void TPredefinedPrograms::OpenGroupBrowse(TOptionManager* manager) {
  // The view owns the panel until the host accepts it; release then keeps the view from freeing a
  // panel that a tab shows.
  TGroupBrowseView view = TPGroupBrowse::Show(manager);
  if (!view.Panel) return;
  // Without a tab strip the group view has nowhere to go: the panel is freed.
  if (Service<IBrowseHost>().AddBrowsePanel(view.Panel.get(), true)) view.Panel.release();
}

// An id that OpenFlowEditor does not know opens nothing, as its false result is dropped here.
void TPredefinedPrograms::OpenSpecialEditor(qint64 actionId, qint64 actRowId) {
  // The user's grant never means read-only use (see TActionPerformAbs::IsReadOnlyRight).
  // The calendar's today, which the GUI tests pin.
  OpenFlowEditor(actionId, false, actRowId, TSchedulerDst::Today());
}
