#include <gtest/gtest.h>

#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "support/ScriptedDialogs.h"

namespace {
const QString CRLF = "\r\n";

const QString kServerErrorMessage =
    "Wystąpił błąd, który może mieć wpływ na poprawne działanie programu. Prosimy o wysłanie go do "
    "działu "
    "wsparcia.\r\n\r\nTreść błędu:<br><b>Brak tabeli</b>";

// Stands in for the shell's dialogs: writes down what it is told, and asks the modal seam
// (so that the script answers) as the real one does.
class RecordingDialog : public IMessageDialog, public IAnswerHandleDialog {
public:
  explicit RecordingDialog(QStringList& log) : FLog(log) {}
  ~RecordingDialog() override { FLog.append("freed"); }
  void SetDefaultNo(bool aDefaultNo) override {
    FLog.append(QString("defaultNo %1").arg(aDefaultNo));
  }
  void Prepare() override { FLog.append("prepare"); }
  void SetTitle(const QString& aTitle) override {
    FTitle = aTitle;
    FLog.append("title " + aTitle);
  }
  void SetMessageHtml(const QString& aText) override {
    FText = aText;
    FLog.append("message " + aText);
  }
  void SetDetailsText(const QString& aText) override {
    FDetails = aText;
    FLog.append("details " + aText);
  }
  int Execute() override {
    FLog.append("execute");
    return TModal::Execute(nullptr, "recorded", FTitle, AnswerHandleModalText(FText, FDetails));
  }

private:
  QStringList& FLog;
  QString FTitle, FText, FDetails;
};

class Messages : public ::testing::Test {
protected:
  void TearDown() override {
    SetMessageDialogFactory(nullptr);
    SetAnswerHandleDialogFactory(nullptr);
    SetHideFloatingBrowsesHook(nullptr);
    SetLastExchangeTextHook(nullptr);
    SetBuildTextHook(nullptr);
    SetExpandTextVariablesHook(nullptr);
  }

  void RecordDialogs() {
    SetHideFloatingBrowsesHook([this] { log.append("hide browses"); });
    SetMessageDialogFactory([this](quint8 kind) {
      log.append(QString("create %1").arg(kind));
      return std::make_unique<RecordingDialog>(log);
    });
    SetAnswerHandleDialogFactory([this](bool information) {
      log.append(QString("create information %1").arg(information));
      return std::make_unique<RecordingDialog>(log);
    });
  }

  QStringList log;
};

struct BoxCase {
  const char* name;
  std::function<bool()> show;  // answers what the function returns (true for the plain boxes)
  QString caption;
  int kind;
  bool defaultNo;
  int answer;
  bool returns;
};

const QString kBoxText = "Pierwsza linia\r\n<b>druga</b>";

std::function<bool()> Plain(void (*show)(const QString&)) {
  return [show] {
    show(kBoxText);
    return true;
  };
}

std::function<bool()> Asking(bool (*ask)(const QString&)) {
  return [ask] { return ask(kBoxText); };
}

QList<BoxCase> BoxCases() {
  return {
      {"ShowInfo", Plain(ShowInfo), "Informacja", 19, false, mrOk, true},
      {"ShowError", Plain(ShowError), "Błąd", 67, false, mrOk, true},
      {"ShowWarning", Plain(ShowWarning), "Uwaga", 35, false, mrOk, true},
      {"AskQuestion Yes", Asking(AskQuestion), "Pytanie", 137, false, mrYes, true},
      {"AskQuestion No", Asking(AskQuestion), "Pytanie", 137, false, mrNo, false},
      {"AskQuestion closed", Asking(AskQuestion), "Pytanie", 137, false, mrCancel, false},
      {"AskQuestionDefaultNo Yes", Asking(AskQuestionDefaultNo), "Pytanie", 137, true, mrYes, true},
      {"AskQuestionDefaultNo No", Asking(AskQuestionDefaultNo), "Pytanie", 137, true, mrNo, false},
  };
}
}  // namespace

TEST_F(Messages, BoxesWithoutShellReachTheSeamAsMessages) {
  for (const BoxCase& box : BoxCases()) {
    SCOPED_TRACE(box.name);
    ScriptedDialogs dialogs;
    dialogs.Expect(box.caption, box.answer);
    EXPECT_EQ(box.show(), box.returns);
    ASSERT_EQ(dialogs.Seen().size(), 1);
    const TModalRequest& request = dialogs.Seen().first();
    EXPECT_EQ(request.kind, "message");
    EXPECT_EQ(request.caption, box.caption);
    EXPECT_EQ(request.text, kBoxText);
    EXPECT_EQ(request.window, nullptr);
  }
}

TEST_F(Messages, BoxesMakePrepareShowAndFreeTheShellDialog) {
  RecordDialogs();
  for (const BoxCase& box : BoxCases()) {
    SCOPED_TRACE(box.name);
    log.clear();
    ScriptedDialogs dialogs;
    dialogs.Expect(box.caption, box.answer);
    EXPECT_EQ(box.show(), box.returns);
    EXPECT_EQ(log,
              QStringList({"hide browses", QString("create %1").arg(box.kind),
                           QString("defaultNo %1").arg(box.defaultNo), "prepare",
                           "title " + box.caption, "message " + kBoxText, "execute", "freed"}));
  }
}

TEST_F(Messages, ServerErrorCarriesMessageDetailsLastExchangeAndBuild) {
  SetLastExchangeTextHook([] { return QString("{\"action\":\"select\"}\r\n{\"success\":0}"); });
  SetBuildTextHook([] { return QString("Wersja 3.2 (build 118)"); });
  const QString details = "Brak tabeli" + CRLF + CRLF + "Tabela: kontrahenci" + CRLF + CRLF +
                          "select" + CRLF + CRLF + "Ostatnia komunikacja z bazą danych:" + CRLF +
                          CRLF + "{\"action\":\"select\"}\r\n{\"success\":0}" + CRLF + CRLF +
                          "Wersja 3.2 (build 118)";

  {  // without the shell: one request carries message and details
    ScriptedDialogs dialogs;
    dialogs.Expect("Ostatnia komunikacja z bazą danych:", mrOk);
    ShowServerError("Brak tabeli", "Tabela: kontrahenci", "select");
    ASSERT_EQ(dialogs.Seen().size(), 1);
    EXPECT_EQ(dialogs.Seen()[0].kind, "TDBAnwerHandleDialog");
    EXPECT_EQ(dialogs.Seen()[0].caption, "Błąd");
    EXPECT_EQ(dialogs.Seen()[0].text, kServerErrorMessage + CRLF + CRLF + details);
  }
  {  // with the shell: its dialog is told the same in the right order
    RecordDialogs();
    ScriptedDialogs dialogs;
    dialogs.Expect("Brak tabeli", mrOk);
    ShowServerError("Brak tabeli", "Tabela: kontrahenci", "select");
    EXPECT_EQ(log, QStringList({"create information 0", "prepare", "title Błąd",
                                "message " + kServerErrorMessage, "details " + details, "execute",
                                "freed"}));
  }
}

TEST_F(Messages, ServerErrorWithoutHooksLeavesTheirPartsEmpty) {
  ScriptedDialogs dialogs;
  dialogs.Expect("Błąd", mrOk);
  ShowServerError("x", "", "");
  ASSERT_EQ(dialogs.Seen().size(), 1);
  EXPECT_TRUE(dialogs.Seen()[0].text.endsWith(
      "x\r\n\r\n\r\n\r\n\r\n\r\nOstatnia komunikacja z bazą danych:\r\n\r\n\r\n\r\n"));
  EXPECT_EQ(ExpandDialogText("<?$text.close?>"), "<?$text.close?>");
}

TEST_F(Messages, BoxesAreRefusedOffTheMainThreadBeforeAnyDialogIsMade) {
  RecordDialogs();
  int refused = 0;
  QThread* worker = QThread::create([&] {
    for (const std::function<void()>& show : std::initializer_list<std::function<void()>>{
             [] { ShowInfo("x"); }, [] { AskQuestion("x"); },
             [] { ShowServerError("x", "y", "z"); }}) {
      try {
        show();
      } catch (const PException&) {
        ++refused;
      }
    }
  });
  worker->start();
  worker->wait();
  delete worker;
  EXPECT_EQ(refused, 3);
  EXPECT_TRUE(log.isEmpty());
}

namespace {
bool HourglassShown() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}
}  // namespace

TEST(WaitCursor, NestsAndSuspends) {
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  BeginWait();
  BeginWait();
  EndWait();
  EXPECT_TRUE(HourglassShown());
  EndWait();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EndWait();  // one too many changes nothing
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  BeginWait();
  EXPECT_TRUE(HourglassShown());
  EndWait();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  BeginWait();
  BeginWait();
  EXPECT_EQ(SuspendWait(), 2);
  // One hourglass for all levels: suspending removes it entirely.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(SuspendWait(), 0);
  ResumeWait(2);
  EXPECT_TRUE(HourglassShown());
  EndWait();
  EXPECT_TRUE(HourglassShown());
  EndWait();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  ResumeWait(0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  ResumeWait(-3);  // a broken depth counts as none
  BeginWait();
  EndWait();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(WaitCursor, WorkerThreadsLeaveItAlone) {
  QThread* worker = QThread::create([] {
    BeginWait();
    BeginWait();
  });
  worker->start();
  worker->wait();
  delete worker;
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(SuspendWait(), 0);
}
