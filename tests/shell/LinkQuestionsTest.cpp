// What the links ask of the user, as the shell asks it: through its dialogs and the modal seam.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QFileDialog>

#include "foundation/libMessages.h"
#include "shell/FormDialogs.h"
#include "shell/LinkQuestions.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// Puts the shell's own message boxes behind the dialog service, so the questions pass through the
// real windows and only the answer is scripted.
class LinkQuestions : public ::testing::Test {
protected:
  void SetUp() override { standIns.Install<IMessageDialogs>(&shellDialogs); }

  TShellMessageDialogs shellDialogs;
  TShellLinkUserInterface user;
  // Declared last and so destroyed first, while the dialogs it points to still exist.
  StandIns standIns;
};

// Only Yes means another try. No and Cancel both come back as false, so dismissing the box never
// starts a retry.
TEST_F(LinkQuestions, RetryQuestionsAreQuestionBoxesAnsweredYesOrNo) {
  const QString question =
      QStringLiteral("Utracono połączenie z serwerem. Czy chcesz odnowić to połączenie?");
  struct TCase {
    TModalResult answer;
    bool retries;
  } cases[] = {{TModalResult::Yes, true}, {TModalResult::No, false}, {TModalResult::Cancel, false}};
  for (const TCase& c : cases) {
    ScriptedDialogs dialogs;
    dialogs.Expect(question, c.answer, [](const TModalRequest& request) {
      auto* box = dynamic_cast<TMessageDialog*>(request.window);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->Kind(), mdkQuestion);
      // No is not the preselected button, so pressing Enter agrees to the retry.
      EXPECT_FALSE(box->DefaultNo());
    });
    EXPECT_EQ(user.AskToRetry(question), c.retries) << c.answer;
    ASSERT_EQ(dialogs.Seen().size(), 1);
    EXPECT_EQ(dialogs.Seen()[0].kind, QStringLiteral("message"));
    EXPECT_EQ(dialogs.Seen()[0].caption, QStringLiteral("Pytanie"));
  }
}

TEST_F(LinkQuestions, TheSaveFileChoiceProposesTheServersNameAndAnswersThePickedPath) {
  {
    // The bare name is proposed in the user's documents, among the PDF files.
    QTemporaryDir home;
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Documents")));
    const QByteArray savedHome = qgetenv("HOME");
    // Qt derives the documents folder from HOME on Unix, so pointing it at a temporary folder
    // keeps the test away from the real one.
    qputenv("HOME", home.path().toUtf8());
    // Runs also when an ASSERT leaves the test early. Being declared after the temporary folder,
    // it puts HOME back before that folder is deleted.
    auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
    ScriptedDialogs dialogs;
    dialogs.Expect(
        QStringLiteral("raport.pdf"), TModalResult::Ok, [&home](const TModalRequest& request) {
          auto* dialog = qobject_cast<QFileDialog*>(request.window);
          ASSERT_NE(dialog, nullptr);
          EXPECT_EQ(request.kind, QStringLiteral("QFileDialog"));
          EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
          // Canonical paths are compared because the temporary folder may itself be reached
          // through a symbolic link.
          EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                    QDir(home.path() + QStringLiteral("/Documents")).canonicalPath());
          EXPECT_EQ(dialog->nameFilters(), QStringList({QStringLiteral("Pliki pdf (*.pdf)"),
                                                        QStringLiteral("Wszystkie pliki (*)")}));
          EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("pdf"));
          // Picks a file in a folder other than the proposed one; the Ok that follows must return
          // this path and not the proposal.
          dialog->selectFile(QStringLiteral("/tmp/wybrany.pdf"));
        });
    EXPECT_EQ(user.ChooseSaveFileName(QStringLiteral("raport.pdf")),
              QStringLiteral("/tmp/wybrany.pdf"));
  }
  ScriptedDialogs dialogs;
  // A window closed without a choice gives an empty string, which callers have to take as a
  // cancel.
  dialogs.Expect(QStringLiteral("raport.pdf"), TModalResult::None);
  EXPECT_TRUE(user.ChooseSaveFileName(QStringLiteral("raport.pdf")).isEmpty());
}

TEST_F(LinkQuestions, ASaveFileChoiceOpensInTheFolderTheLastChosenFileWentTo) {
  QTemporaryDir home;
  const QString documents = home.path() + QStringLiteral("/Documents");
  const QString invoices = home.path() + QStringLiteral("/Faktury");
  const QString other = home.path() + QStringLiteral("/Inne");
  for (const QString& folder : {documents, invoices, other}) ASSERT_TRUE(QDir().mkpath(folder));
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", home.path().toUtf8());
  auto restore = qScopeGuard([&] { qputenv("HOME", savedHome); });
  // The rows build on each other and must stay in this order. The first save goes to Faktury, so
  // the second opens there and goes to Inne. The third opens in Inne and is cancelled, which
  // changes nothing, so the fourth opens in Inne too and goes back to Faktury. The last finds
  // Faktury deleted and falls back to the documents.
  struct TCase {
    const char* name;
    QString proposed;
    QString offered;  // the folder the window opens in
    QString picked;   // empty: cancelled
    bool removeOffered;
  } cases[] = {
      {"the first save: documents", QStringLiteral("a.pdf"), documents,
       invoices + QStringLiteral("/a.pdf"), false},
      {"a second save: where the first went", QStringLiteral("b.pdf"), invoices,
       other + QStringLiteral("/b.pdf"), false},
      {"a third save: where the second went", QStringLiteral("c.pdf"), other, QString(), false},
      {"after a cancel: still where the second went", QStringLiteral("c.pdf"), other,
       invoices + QStringLiteral("/c.pdf"), false},
      {"that folder gone: documents", QStringLiteral("d.pdf"), documents, QString(), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.removeOffered) {
      // Deleted before the window is asked for, since the remembered folder has to be missing when
      // the choice opens.
      ASSERT_TRUE(QDir(invoices).removeRecursively());
    }
    ScriptedDialogs dialogs;
    dialogs.Expect(c.proposed, c.picked.isEmpty() ? TModalResult::None : TModalResult::Ok,
                   [&c](const TModalRequest& request) {
                     auto* dialog = qobject_cast<QFileDialog*>(request.window);
                     ASSERT_NE(dialog, nullptr);
                     EXPECT_EQ(QDir(dialog->directory()).canonicalPath(),
                               QDir(c.offered).canonicalPath());
                     if (!c.picked.isEmpty()) dialog->selectFile(c.picked);
                   });
    // Also covers the cancelled rows, where both the picked path and the answer are empty.
    EXPECT_EQ(user.ChooseSaveFileName(c.proposed), c.picked);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

// The code is placed before the message with a line break between them, so "E7" and "Nie zapisano"
// are shown as "E7<br>Nie zapisano".
TEST_F(LinkQuestions, AnAnswersErrorShowsInTheServerErrorDialogWithItsCodeFirst) {
  TAnswerDialogData data;
  data.title = QStringLiteral("Zapis");
  data.code = QStringLiteral("E7");
  data.message = QStringLiteral("Nie zapisano");
  data.details = QStringLiteral("SQL error 42");
  ScriptedDialogs dialogs;
  dialogs.Expect(QStringLiteral("TDBAnwerHandleDialog"), TModalResult::Close,
                 [](const TModalRequest& request) {
                   auto* dialog = dynamic_cast<TDBAnwerHandleDialog*>(request.window);
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(dialog->PictureFlag(), mdfErrorPicture);
                   EXPECT_EQ(dialog->Details(), QStringLiteral("SQL error 42"));
                 });
  user.ShowAnswerDialog(data);
  ASSERT_EQ(dialogs.Seen().size(), 1);
  EXPECT_EQ(dialogs.Seen()[0].caption, QStringLiteral("Zapis"));
  // Compares with the shell's own helper for the request text, so the test does not repeat how
  // message and details are put together.
  EXPECT_EQ(dialogs.Seen()[0].text, AnswerHandleModalText(QStringLiteral("E7<br>Nie zapisano"),
                                                          QStringLiteral("SQL error 42")));
}

TEST_F(LinkQuestions, TheLinksEndingIsKeptForTheMainBlockAndQuitsARunningLoop) {
  // The mark is static and shared by the whole test program, so it is cleared here, between the
  // two halves and at the end.
  TShellLinkUserInterface::ResetTerminated();
  // Before the loop runs a quit would be lost: the mark stays for the main block to see.
  user.TerminateApplication();
  EXPECT_TRUE(TShellLinkUserInterface::IsTerminated());
  TShellLinkUserInterface::ResetTerminated();
  bool ended = false;
  // A timer of 0 ms fires only once exec() below is running, which makes this the case with a live
  // loop.
  QTimer::singleShot(0, [this] { user.TerminateApplication(); });
  // A loop the ending does not reach ends by itself (and the timer goes with the test).
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&ended] {
    ended = true;
    // Exit code 1 sets the emergency stop apart from the link's ending, which has to give 0.
    QCoreApplication::exit(1);
  });
  guard.start(5000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(ended) << "the link's ending quit the running loop";
  EXPECT_TRUE(TShellLinkUserInterface::IsTerminated());
  TShellLinkUserInterface::ResetTerminated();
}

// A window that refuses to close, as an edit window whose question is answered No.
class TRefusingWindow : public QDialog {
public:
  // Counts the close requests, so a test can tell a window that was never asked from one that was
  // asked and refused.
  int asked = 0;

protected:
  void closeEvent(QCloseEvent* event) override {
    ++asked;
    // Ignoring the event keeps the window open, so an ending that waits for the windows to close
    // would get stuck here.
    event->ignore();
  }
};

// The ending has to get out of two loops at once, the application's and the window's own, although
// the window would refuse to close.
TEST_F(LinkQuestions, TheEndingLeavesAModalWindowWithoutAskingItToClose) {
  TShellLinkUserInterface::ResetTerminated();
  // Clears the mark even if an assertion ends the test early, so the next test does not start as
  // already terminated.
  auto reset = qScopeGuard([] { TShellLinkUserInterface::ResetTerminated(); });
  TRefusingWindow window;
  bool stuck = false;
  // The outer timer runs in the application's loop and opens the window in a nested one. The inner
  // timer is queued before window.exec() blocks, so it fires inside that nested loop, with the
  // window open.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [this] { user.TerminateApplication(); });
    window.exec();
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] {
    stuck = true;
    // The nested loop has to end first, because the application's exec() cannot return while
    // window.exec() is still on the stack.
    window.done(0);
    QCoreApplication::exit(1);
  });
  guard.start(5000);
  // Returns 0 only if the ending unwound both loops; the guard would leave with 1 after five
  // seconds.
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_FALSE(stuck) << "the program kept running under the modal window";
  EXPECT_EQ(window.asked, 0) << "the ending asked the window whether it may close";
}

}  // namespace
