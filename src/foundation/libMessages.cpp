/*
 * Shows the message boxes and the server-error dialog, and drives the nested wait cursor. The
 * short box functions fix a caption, a kind and a default button and pass them to
 * ShowMessageDialog, which fills a dialog from the installed IMessageDialogs or, when it gets
 * none, sends a bare request to TModal. ShowServerError takes the same two ways with its own
 * dialog. The wait functions share a depth and a shown flag, which change only on the
 * application's main thread and so need no lock.
 */
#include "foundation/libMessages.h"

#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/Services.h"
#include "foundation/TextVariables.h"
#include "platform/PModal.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");

// The screen cursor exists only in a GUI application, and only its main thread may touch it.
bool CanTouchCursor() {
  // The cast gives null both without an application and with one that has no GUI.
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return application && QThread::currentThread() == application->thread();
}

int waitDepth = 0;
bool hourglassShown = false;

void ShowHourglass(bool aShow) {
  // Qt stacks override cursors. This test keeps at most one pushed from here, so the restore takes
  // off just that one, however deep the waits nest.
  if (aShow == hourglassShown) return;
  hourglassShown = aShow;
  if (aShow)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}
}  // namespace

// The null result is what sends ShowMessageDialog to the bare modal request.
std::unique_ptr<IMessageDialog> IMessageDialogs::CreateMessageDialog(quint8) { return nullptr; }

std::unique_ptr<IAnswerHandleDialog> IMessageDialogs::CreateAnswerHandleDialog(bool) {
  return nullptr;
}

void IMessageDialogs::HideFloatingBrowses() {}

QString AnswerHandleModalText(const QString& aMessageHtml, const QString& aDetails) {
  if (aDetails.trimmed().isEmpty()) return aMessageHtml;
  return aMessageHtml + CRLF + CRLF + aDetails;
}

QString ExpandDialogText(const QString& aText) {
  ITextVariables* variables = InstalledService<ITextVariables>();
  return variables ? variables->Expand(aText) : aText;
}

TModalResult ShowMessageDialog(const QString& aCaption, const QString& aText, quint8 aKind,
                               bool aDefaultNo) {
  TModal::CheckMainThread(aCaption);
  IMessageDialogs& dialogs = Service<IMessageDialogs>();
  dialogs.HideFloatingBrowses();
  std::unique_ptr<IMessageDialog> dialog = dialogs.CreateMessageDialog(aKind);
  // On this way the kind and the default button are not passed on.
  if (!dialog) return TModal::Execute(nullptr, QStringLiteral("message"), aCaption, aText);
  // The default must be set before Prepare, which builds the buttons, and the title after it,
  // since Prepare also builds the title bar.
  dialog->SetDefaultNo(aDefaultNo);
  dialog->Prepare();
  dialog->SetTitle(aCaption);
  dialog->SetMessageHtml(aText);
  return dialog->Execute();
}

void ShowInfo(const QString& aText) {
  ShowMessageDialog(QStringLiteral("Informacja"), aText, mdkInformation, false);
}

bool AskQuestion(const QString& aText) {
  return ShowMessageDialog(QStringLiteral("Pytanie"), aText, mdkQuestion, false) ==
         TModalResult::Yes;
}

bool AskQuestionDefaultNo(const QString& aText) {
  return ShowMessageDialog(QStringLiteral("Pytanie"), aText, mdkQuestion, true) ==
         TModalResult::Yes;
}

void ShowError(const QString& aText) {
  ShowMessageDialog(QStringLiteral("Błąd"), aText, mdkError, false);
}

void ShowWarning(const QString& aText) {
  ShowMessageDialog(QStringLiteral("Uwaga"), aText, mdkWarning, false);
}

void ShowServerError(const QString& aMessage, const QString& aDetails, const QString& aExtra) {
  const QString title = QStringLiteral("Błąd");
  TModal::CheckMainThread(title);
  const QString message =
      QStringLiteral(
          "Wystąpił błąd, który może mieć wpływ na poprawne działanie programu. Prosimy o wysłanie "
          "go do działu wsparcia.") +
      CRLF + CRLF + QStringLiteral("Treść błędu:<br><b>") + aMessage + QStringLiteral("</b>");
  const QString gap = CRLF + CRLF;
  // The gaps stay even around empty parts, and the fixed heading means the details are never
  // blank. The build text is asked for only when there is a configuration.
  const QString details = aMessage + gap + aDetails + gap + aExtra + gap +
                          QStringLiteral("Ostatnia komunikacja z bazą danych:") + gap +
                          Service<IMainLinkState>().LastExchangeText() + gap +
                          (GetConfigJSON() ? GetBuildText() : QString());
  std::unique_ptr<IAnswerHandleDialog> dialog =
      Service<IMessageDialogs>().CreateAnswerHandleDialog(false);
  if (!dialog) {
    TModal::Execute(nullptr, QStringLiteral("TDBAnwerHandleDialog"), title,
                    AnswerHandleModalText(message, details));
    return;
  }
  dialog->Prepare();
  dialog->SetTitle(title);
  dialog->SetMessageHtml(message);
  dialog->SetDetailsText(details);
  dialog->Execute();
}

void BeginWait() {
  if (!CanTouchCursor()) return;
  ShowHourglass(true);
  ++waitDepth;
}

void EndWait() {
  if (!CanTouchCursor()) return;
  // A surplus EndWait stops at 0; a negative depth would make later waits end too early.
  if (waitDepth > 0) --waitDepth;
  if (waitDepth == 0) ShowHourglass(false);
}

int SuspendWait() {
  if (!CanTouchCursor()) return 0;
  const int depth = waitDepth;
  // Waits begun while suspended count from 0. The caller must hand the returned depth to
  // ResumeWait, which sets it rather than adding to it: 2 is returned, and ResumeWait(2) brings
  // back the hourglass with two waits open.
  waitDepth = 0;
  ShowHourglass(false);
  return depth;
}

void ResumeWait(int aDepth) {
  if (!CanTouchCursor()) return;
  waitDepth = std::max(0, aDepth);
  ShowHourglass(waitDepth > 0);
}
