/*
 * Checks the message boxes, the server error dialog and the nested wait cursor. A box goes one of
 * two ways: through the dialogs installed as IMessageDialogs, or, when none are installed,
 * straight to the modal seam. ScriptedDialogs answers at that seam in both cases, because the
 * recording dialog calls TModal::Execute as well. The recording classes write each call into one
 * shared log, so a test can compare the exact order of calls, including the dialog's destruction.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>

#include "foundation/ConfigJson.h"
#include "foundation/GlobalState.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {
// Given a name so that the expected texts can be joined with +, since two string literals cannot
// be added.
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
  // Logged from the destructor, so the log shows when the dialog was released and not just that it
  // ran.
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
  TModalResult Execute() override {
    FLog.append("execute");
    // Title, message and details were kept by the setters because the seam takes them all at once,
    // as one request.
    return TModal::Execute(nullptr, "recorded", FTitle, AnswerHandleModalText(FText, FDetails));
  }

private:
  QStringList& FLog;
  QString FTitle, FText, FDetails;
};

// Stands in for the shell's dialogs and windows.
class RecordingDialogs : public IMessageDialogs {
public:
  explicit RecordingDialogs(QStringList& log) : FLog(log) {}
  std::unique_ptr<IMessageDialog> CreateMessageDialog(quint8 kind) override {
    FLog.append(QString("create %1").arg(kind));
    return std::make_unique<RecordingDialog>(FLog);
  }
  std::unique_ptr<IAnswerHandleDialog> CreateAnswerHandleDialog(bool information) override {
    FLog.append(QString("create information %1").arg(information));
    return std::make_unique<RecordingDialog>(FLog);
  }
  void HideFloatingBrowses() override { FLog.append("hide browses"); }

private:
  QStringList& FLog;
};

// Supplies a fixed last exchange with a line break inside, to show that it is carried over
// unchanged.
class FixedLastExchange : public IMainLinkState {
public:
  QString LastExchangeText() override { return "{\"action\":\"select\"}\r\n{\"success\":0}"; }
};

class Messages : public ::testing::Test {
protected:
  // The installed objects and the settings belong to a single test, so the global pointers to them
  // must be cleared before the next one.
  void TearDown() override {
    standIns.Restore();
    SetConfigJSON(nullptr);
  }

  void RecordDialogs() { standIns.Install<IMessageDialogs>(&recording); }

  QStringList log;
  // Must follow log, whose reference it takes. Members are destroyed in reverse order, so standIns
  // goes before the dialogs it was given, and log goes last.
  RecordingDialogs recording{log};
  StandIns standIns;
};

// One call of a box function with what it should pass on and return. The kind is the number
// CreateMessageDialog receives, and is checked only when recording dialogs are installed.
struct BoxCase {
  const char* name;
  std::function<bool()> show;  // answers what the function returns (true for the plain boxes)
  QString caption;
  int kind;
  bool defaultNo;
  TModalResult answer;
  bool returns;
};

// Holds a line break and markup, so a box that escaped or trimmed its text would fail the
// comparison.
const QString kBoxText = "Pierwsza linia\r\n<b>druga</b>";

// Gives a box without an answer the same shape as a question, so that one loop can run every case.
std::function<bool()> Plain(void (*show)(const QString&)) {
  return [show] {
    show(kBoxText);
    return true;
  };
}

std::function<bool()> Asking(bool (*ask)(const QString&)) {
  return [ask] { return ask(kBoxText); };
}

// A question returns true for Yes alone. Closing the box answers Cancel, which counts as No.
QList<BoxCase> BoxCases() {
  return {
      {"ShowInfo", Plain(ShowInfo), "Informacja", 19, false, TModalResult::Ok, true},
      {"ShowError", Plain(ShowError), "Błąd", 67, false, TModalResult::Ok, true},
      {"ShowWarning", Plain(ShowWarning), "Uwaga", 35, false, TModalResult::Ok, true},
      {"AskQuestion Yes", Asking(AskQuestion), "Pytanie", 137, false, TModalResult::Yes, true},
      {"AskQuestion No", Asking(AskQuestion), "Pytanie", 137, false, TModalResult::No, false},
      {"AskQuestion closed", Asking(AskQuestion), "Pytanie", 137, false, TModalResult::Cancel,
       false},
      {"AskQuestionDefaultNo Yes", Asking(AskQuestionDefaultNo), "Pytanie", 137, true,
       TModalResult::Yes, true},
      {"AskQuestionDefaultNo No", Asking(AskQuestionDefaultNo), "Pytanie", 137, true,
       TModalResult::No, false},
  };
}
}  // namespace

TEST_F(Messages, BoxesWithoutShellReachTheSeamAsMessages) {
  for (const BoxCase& box : BoxCases()) {
    SCOPED_TRACE(box.name);
    // Made anew in each round, so Seen() holds just the request of the current box.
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
    // The order matters: floating windows are hidden before the dialog is made, the default button
    // is chosen before Prepare(), the texts are set after it, and "freed" comes last, before the
    // box function returned.
    EXPECT_EQ(log,
              QStringList({"hide browses", QString("create %1").arg(box.kind),
                           QString("defaultNo %1").arg(box.defaultNo), "prepare",
                           "title " + box.caption, "message " + kBoxText, "execute", "freed"}));
  }
}

TEST_F(Messages, ServerErrorCarriesMessageDetailsLastExchangeAndBuild) {
  FixedLastExchange lastExchange;
  standIns.Install<IMainLinkState>(&lastExchange);
  QTemporaryDir folder;
  QFile settings(folder.filePath("config.dst"));
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write(R"json({"ver":"3.2 (build 118)"})json");
  // Closed before the settings object is made, so the buffered content is on disk when it is read.
  settings.close();
  std::unique_ptr<TConfigJSON> config(PNew<TConfigJSON>(folder.path() + "/", QStringList()));
  SetConfigJSON(config.get());
  // Makes sure the build text really comes from these settings; otherwise the comparison below
  // could pass without the version in it.
  ASSERT_TRUE(GetBuildText().contains("3.2 (build 118)"));
  // The parts in their fixed order, each separated by an empty line: message, table details,
  // query, last exchange under its heading, and build.
  const QString details = "Brak tabeli" + CRLF + CRLF + "Tabela: kontrahenci" + CRLF + CRLF +
                          "select" + CRLF + CRLF + "Ostatnia komunikacja z bazą danych:" + CRLF +
                          CRLF + "{\"action\":\"select\"}\r\n{\"success\":0}" + CRLF + CRLF +
                          GetBuildText();

  {  // without the shell: one request carries message and details
    ScriptedDialogs dialogs;
    // This text occurs in the body and not in the caption, so the details must be part of the one
    // request.
    dialogs.Expect("Ostatnia komunikacja z bazą danych:", TModalResult::Ok);
    ShowServerError("Brak tabeli", "Tabela: kontrahenci", "select");
    ASSERT_EQ(dialogs.Seen().size(), 1);
    EXPECT_EQ(dialogs.Seen()[0].kind, "TDBAnwerHandleDialog");
    EXPECT_EQ(dialogs.Seen()[0].caption, "Błąd");
    EXPECT_EQ(dialogs.Seen()[0].text, kServerErrorMessage + CRLF + CRLF + details);
  }
  {  // with the shell: its dialog is told the same in the right order
    // Installed only now, because the block above needs the path without shell dialogs.
    RecordDialogs();
    ScriptedDialogs dialogs;
    dialogs.Expect("Brak tabeli", TModalResult::Ok);
    ShowServerError("Brak tabeli", "Tabela: kontrahenci", "select");
    // Unlike the plain boxes, this path hides no floating windows and sets no default button.
    EXPECT_EQ(log, QStringList({"create information 0", "prepare", "title Błąd",
                                "message " + kServerErrorMessage, "details " + details, "execute",
                                "freed"}));
  }
}

TEST_F(Messages, ServerErrorWithoutTheLinkOrSettingsLeavesTheirPartsEmpty) {
  ScriptedDialogs dialogs;
  dialogs.Expect("Błąd", TModalResult::Ok);
  ShowServerError("x", "", "");
  ASSERT_EQ(dialogs.Seen().size(), 1);
  // The separators stay when a part is empty: three pairs of line breaks follow "x" for the empty
  // details, query and heading gap, and two pairs follow the heading around the empty exchange and
  // build text.
  EXPECT_TRUE(dialogs.Seen()[0].text.endsWith(
      "x\r\n\r\n\r\n\r\n\r\n\r\nOstatnia komunikacja z bazą danych:\r\n\r\n\r\n\r\n"));
  // Without settings to look it up in, a placeholder is returned as it stands.
  EXPECT_EQ(ExpandDialogText("<?$text.close?>"), "<?$text.close?>");
}

TEST_F(Messages, BoxesAreRefusedOffTheMainThreadBeforeAnyDialogIsMade) {
  RecordDialogs();
  int refused = 0;
  QThread* worker = QThread::create([&] {
    for (const std::function<void()>& show : std::initializer_list<std::function<void()>>{
             [] { ShowInfo("x"); }, [] { AskQuestion("x"); },
             [] { ShowServerError("x", "y", "z"); }}) {
      // Caught inside the worker, because an exception that escaped the thread function would end
      // the program.
      try {
        show();
      } catch (const PException&) {
        ++refused;
      }
    }
  });
  worker->start();
  // Waiting for the thread to end also makes it safe to read refused and log here.
  worker->wait();
  delete worker;
  EXPECT_EQ(refused, 3);
  EXPECT_TRUE(log.isEmpty());
}

namespace {
// The override cursor is null when none is set, so that is tested before its shape.
bool HourglassShown() {
  const QCursor* cursor = QGuiApplication::overrideCursor();
  return cursor && cursor->shape() == Qt::WaitCursor;
}
}  // namespace

// Waits are counted: the hourglass appears with the first BeginWait and goes with the EndWait that
// brings the depth back to zero. SuspendWait returns the depth and clears it, and ResumeWait
// restores a depth, so after ResumeWait(2) it takes two EndWait calls to remove the cursor.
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
  // Had the worker's two unmatched BeginWait calls been counted, this would return 2.
  EXPECT_EQ(SuspendWait(), 0);
}
