#include "foundation/libMessages.h"

#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "platform/PModal.h"

namespace {
const QString CRLF = QStringLiteral("\r\n");

TMessageDialogFactory& messageDialogFactory() {
  static TMessageDialogFactory factory;
  return factory;
}

TAnswerHandleDialogFactory& answerHandleDialogFactory() {
  static TAnswerHandleDialogFactory factory;
  return factory;
}

struct THooks {
  std::function<void()> hideFloatingBrowses;
  std::function<QString()> lastExchangeText;
  std::function<QString()> buildText;
  std::function<QString(const QString&)> expandTextVariables;
};

THooks& hooks() {
  static THooks instance;
  return instance;
}

void HideFloatingBrowses() {
  if (hooks().hideFloatingBrowses) hooks().hideFloatingBrowses();
}

QString HookText(const std::function<QString()>& hook) { return hook ? hook() : QString(); }

// The screen cursor exists only in a GUI application, and only its main thread may touch it.
bool CanTouchCursor() {
  auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  return application && QThread::currentThread() == application->thread();
}

int waitDepth = 0;
bool hourglassShown = false;

void ShowHourglass(bool aShow) {
  if (aShow == hourglassShown) return;
  hourglassShown = aShow;
  if (aShow)
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QGuiApplication::restoreOverrideCursor();
}
}  // namespace

void SetMessageDialogFactory(TMessageDialogFactory aFactory) {
  messageDialogFactory() = std::move(aFactory);
}

void SetAnswerHandleDialogFactory(TAnswerHandleDialogFactory aFactory) {
  answerHandleDialogFactory() = std::move(aFactory);
}

QString AnswerHandleModalText(const QString& aMessageHtml, const QString& aDetails) {
  if (aDetails.trimmed().isEmpty()) return aMessageHtml;
  return aMessageHtml + CRLF + CRLF + aDetails;
}

void SetHideFloatingBrowsesHook(std::function<void()> aHook) {
  hooks().hideFloatingBrowses = std::move(aHook);
}
void SetLastExchangeTextHook(std::function<QString()> aHook) {
  hooks().lastExchangeText = std::move(aHook);
}
void SetBuildTextHook(std::function<QString()> aHook) { hooks().buildText = std::move(aHook); }
void SetExpandTextVariablesHook(std::function<QString(const QString&)> aHook) {
  hooks().expandTextVariables = std::move(aHook);
}

QString ExpandDialogText(const QString& aText) {
  return hooks().expandTextVariables ? hooks().expandTextVariables(aText) : aText;
}

int ShowMessageDialog(const QString& aCaption, const QString& aText, quint8 aKind,
                      bool aDefaultNo) {
  TModal::CheckMainThread(aCaption);
  HideFloatingBrowses();
  if (!messageDialogFactory())
    return TModal::Execute(nullptr, QStringLiteral("message"), aCaption, aText);
  std::unique_ptr<IMessageDialog> dialog = messageDialogFactory()(aKind);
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
  return ShowMessageDialog(QStringLiteral("Pytanie"), aText, mdkQuestion, false) == mrYes;
}

bool AskQuestionDefaultNo(const QString& aText) {
  return ShowMessageDialog(QStringLiteral("Pytanie"), aText, mdkQuestion, true) == mrYes;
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
  const QString details = aMessage + gap + aDetails + gap + aExtra + gap +
                          QStringLiteral("Ostatnia komunikacja z bazą danych:") + gap +
                          HookText(hooks().lastExchangeText) + gap + HookText(hooks().buildText);
  if (!answerHandleDialogFactory()) {
    TModal::Execute(nullptr, QStringLiteral("TDBAnwerHandleDialog"), title,
                    AnswerHandleModalText(message, details));
    return;
  }
  std::unique_ptr<IAnswerHandleDialog> dialog = answerHandleDialogFactory()(false);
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
  if (waitDepth > 0) --waitDepth;
  if (waitDepth == 0) ShowHourglass(false);
}

int SuspendWait() {
  if (!CanTouchCursor()) return 0;
  const int depth = waitDepth;
  waitDepth = 0;
  ShowHourglass(false);
  return depth;
}

void ResumeWait(int aDepth) {
  if (!CanTouchCursor()) return;
  waitDepth = std::max(0, aDepth);
  ShowHourglass(waitDepth > 0);
}
