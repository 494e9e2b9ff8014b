#include "shell/LinkQuestions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtWidgets/QFileDialog>

#include "foundation/libMessages.h"
#include "platform/PModal.h"
#include "shell/FormDialogs.h"

QString TShellLinkUserInterface::DocumentsFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!documents.isEmpty() && QDir(documents).exists()) return documents;
  return QDir::homePath();
}

bool TShellLinkUserInterface::AskToRetry(const QString& question) { return AskQuestion(question); }

QString TShellLinkUserInterface::ChooseSaveFileName(const QString& proposedName) {
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A bare name goes where the user saved last (a clerk saves invoice after invoice into one
  // folder), at first to the user's documents, never to wherever the program was started.
  const QFileInfo proposed(proposedName);
  if (proposed.isRelative() && proposedName == proposed.fileName()) {
    const bool lastExists = !FLastSaveFolder.isEmpty() && QDir(FLastSaveFolder).exists();
    dialog.setDirectory(lastExists ? FLastSaveFolder : DocumentsFolder());
  }
  const QString suffix = proposed.suffix();
  if (!suffix.isEmpty()) {
    dialog.setNameFilters({QStringLiteral("Pliki %1 (*.%1)").arg(suffix.toLower()),
                           QStringLiteral("Wszystkie pliki (*)")});
    dialog.setDefaultSuffix(suffix);
  }
  dialog.selectFile(proposedName);
  // An accepted file dialog answers 1, which is Ok.
  if (TModal::Execute(&dialog, QStringLiteral("QFileDialog"), QString(), proposedName) !=
      TModalResult::Ok)
    return QString();
  const QString chosen = dialog.selectedFiles().value(0);
  if (!chosen.isEmpty()) FLastSaveFolder = QFileInfo(chosen).absolutePath();
  return chosen;
}

void TShellLinkUserInterface::ShowAnswerDialog(const TAnswerDialogData& data) {
  std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetTitle(data.title);
  dialog->SetMessageCode(data.code);
  dialog->SetMessageHtml(data.message);
  if (data.summariseDetails)
    dialog->SetDetailsSummary(data.details);
  else
    dialog->SetDetailsText(data.details);
  dialog->Execute();
}

namespace {
bool GTerminated = false;

// Every running loop ends, the modal windows' too, and no window is asked whether it may close:
// quit() would ask them, and an edit window's question would keep the program running on a link
// that is gone. With no loop running the mark alone stays for the main block.
void EndRunningLoops() {
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}
}  // namespace

void TShellLinkUserInterface::TerminateApplication() {
  GTerminated = true;
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return;
  if (QThread::currentThread() != application->thread()) {
    QMetaObject::invokeMethod(
        application, [] { EndRunningLoops(); }, Qt::QueuedConnection);
    return;
  }
  EndRunningLoops();
}

bool TShellLinkUserInterface::IsTerminated() { return GTerminated; }

void TShellLinkUserInterface::ResetTerminated() { GTerminated = false; }
