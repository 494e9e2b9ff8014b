#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>

#include "foundation/GlobalState.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "platform/PTcpClient.h"
#include "platformwidgets/PStdControls.h"
#include "serverlink/LinkServices.h"
#include "shell/ExceptionHandler.h"
#include "shell/FormDialogs.h"
#include "shell/LinkQuestions.h"
#include "shell/SupportMail.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// A support-mail client that answers a scripted reply, or raises.
class TStandInMail : public ISupportMail {
public:
  // Stores the report before the hook runs, so an attempt that raises is counted in sent just like
  // one that gets a reply.
  QString SendSupportReport(const TSupportReport& report) override {
    sent.append(report);
    if (failure) failure();
    return reply;
  }
  QString reply = "OK";
  // Empty by default, and then skipped. It may throw to imitate a failing client, or just look at
  // the state of things in the middle of a send.
  std::function<void()> failure;
  QList<TSupportReport> sent;
};

// Gives a fixed last exchange whose password is already masked; the handler test looks for exactly
// this text in the dialog's details.
class TLastExchange : public IMainLinkState {
public:
  QString LastExchangeText() override { return R"({"action":"login","password":"***"})"; }
};

// Returns a prepared dialog that has no parent and is not shown, owned by the caller. Tests
// install the services they need before calling this.
std::unique_ptr<TDBAnwerHandleDialog> MakeAnswerDialog() {
  std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  return dialog;
}

// Fills the report window as a user would and confirms it.
std::function<void(const TModalRequest&)> FillReport(const QString& text, const QString& email,
                                                     bool screenshot) {
  // Captures by value, because the returned function runs long after the caller's strings, here
  // often temporaries, are gone.
  return [=](const TModalRequest& request) {
    auto* report = dynamic_cast<TSendReportDialog*>(request.window);
    // A failed ASSERT leaves only this callback, not the test around it, so the dynamic_cast
    // result is never dereferenced when it is null.
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->windowTitle(), "Raport błędu");
    report->SetReportText(text);
    report->SetReturnEmail(email);
    report->SetMakeScreenshot(screenshot);
  };
}

class ErrorDialog : public ::testing::Test {
protected:
  void TearDown() override { standIns.Restore(); }
  StandIns standIns;
};

// Caption and label appear together once a code is set, and an empty code hides them again. The
// checks use isHidden() because the dialog itself is never shown, and isVisible() would be false
// for every child.
TEST_F(ErrorDialog, CodeAndMessageShowOnlyWhenGiven) {
  std::unique_ptr<TDBAnwerHandleDialog> dialog = MakeAnswerDialog();
  EXPECT_TRUE(dialog->CodeCaption()->isHidden());
  dialog->SetMessageCode("E7");
  EXPECT_FALSE(dialog->CodeCaption()->isHidden());
  EXPECT_EQ(dialog->CodeCaption()->text(), "Kod wiadomości: ");
  EXPECT_EQ(dialog->CodeLabel()->text(), "E7");
  dialog->SetMessageCode("");
  EXPECT_TRUE(dialog->CodeCaption()->isHidden());
  EXPECT_TRUE(dialog->CodeLabel()->isHidden());
}

// An administrator gets the details on a second tab and an unchanged message. Others get one tab
// and a short extract in the message, or just the message when there are no details.
TEST_F(ErrorDialog, DetailsWholeForAdministratorsSummarisedForOthers) {
  struct Case {
    const char* name;
    bool summarise;
    QString details;
    QString message;  // what the view ends up showing as HTML
    int tabs;
  };
  const QString details = "SQL error <42>: duplicate key value";
  // The extract is the first 20 characters plus three dots, cut before the HTML escaping: "SQL
  // error <42>: dupl" is 20 characters, and only then do the angle brackets become &lt; and &gt;.
  // Cutting after the escaping would have stopped at "&gt;" and could split an entity in other
  // texts.
  const Case cases[] = {
      {"administrator", false, details, "Nie zapisano", 2},
      {"other user", true, details,
       "Nie zapisano<br><br><b>Szczegóły</b>: SQL error &lt;42&gt;: dupl...", 1},
      {"other user without details", true, "", "Nie zapisano", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAnswerDialogData data;
    data.title = "Zapis";
    data.code = "E7";
    data.message = "Nie zapisano";
    data.details = c.details;
    data.summariseDetails = c.summarise;
    // A fresh script for each case, so that an unanswered expectation shows up under the case that
    // left it.
    ScriptedDialogs dialogs;
    dialogs.Expect("TDBAnwerHandleDialog", TModalResult::Ok, [&](const TModalRequest& request) {
      auto* dialog = dynamic_cast<TDBAnwerHandleDialog*>(request.window);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->MessageHtml(), c.message);
      EXPECT_EQ(dialog->Tabs()->count(), c.tabs);
      EXPECT_EQ(dialog->CodeLabel()->text(), "E7");
      // The report carries the details whole either way.
      EXPECT_EQ(dialog->Details(), c.details);
      EXPECT_EQ(request.text.contains(details), !c.summarise && !c.details.isEmpty())
          << "what the user may not see stays out of the request";
    });
    // Returns after the scripted answer, so the checks above have run by now; AllAnswered()
    // catches the case where no dialog opened and they were skipped.
    TShellLinkUserInterface().ShowAnswerDialog(data);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
}

// Short text leaves the dialog at its base size of 550 by 300. Eighty lines make it grow, with the
// screen as the limit for the height.
TEST_F(ErrorDialog, ATallMessageMakesTheDialogHigherAndWiderUpToSixTenths) {
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  std::unique_ptr<TDBAnwerHandleDialog> dialog = MakeAnswerDialog();
  dialog->SetMessageHtml("krótko");
  dialog->FitToContent();
  EXPECT_EQ(dialog->size(), QSize(550, 300));
  QStringList lines;
  for (int i = 0; i < 80; ++i) lines.append(QString("wiersz %1").arg(i));
  dialog->SetMessageHtml(lines.join("\r\n"));
  dialog->FitToContent();
  EXPECT_GT(dialog->height(), 300);
  // The base size wins on a small screen, hence the max. For the width below, a screen of 800 px
  // allows 480 + 100 = 580, while one of 700 px gives 520 and so leaves the limit at 550.
  EXPECT_LE(dialog->height(), std::max(300, screen.height()));
  // Wider only up to 0.6 of the screen (with the picture's column and a margin beside it).
  EXPECT_LE(dialog->width(), std::max(550, int(0.6 * screen.width()) + 100));
}

// Setting the same summary again leaves the message as it was. The text has only 15 characters, so
// nothing is cut off, yet the dots are still added.
TEST_F(ErrorDialog, SummaryOfTheSameDetailsIsNotAddedTwice) {
  std::unique_ptr<TDBAnwerHandleDialog> dialog = MakeAnswerDialog();
  dialog->SetMessageHtml("Błąd");
  dialog->SetDetailsSummary("szczegóły błędu");
  dialog->SetDetailsSummary("szczegóły błędu");
  EXPECT_EQ(dialog->MessageHtml(), "Błąd<br><br><b>Szczegóły</b>: szczegóły błędu...");
}

// The report button needs both a mail client and something to report. The first dialog has details
// but no client, the second has a client but at first no details.
TEST_F(ErrorDialog, ButtonsFollowTheDetailsTheClientAndTheRights) {
  std::unique_ptr<TDBAnwerHandleDialog> dialog = MakeAnswerDialog();
  dialog->SetDetailsText("stos");
  EXPECT_TRUE(dialog->SendReportButton()->isHidden()) << "no support-mail client yet";
  EXPECT_TRUE(dialog->CopyDetailsButton()->isHidden()) << "no rights loaded";
  TStandInMail mail;
  standIns.Install<ISupportMail>(&mail);
  // Built after the client is installed, so that its preparation can already find it.
  std::unique_ptr<TDBAnwerHandleDialog> withClient = MakeAnswerDialog();
  EXPECT_TRUE(withClient->SendReportButton()->isHidden()) << "nothing to report yet";
  withClient->SetDetailsSummary("stos wywołań");
  EXPECT_FALSE(withClient->SendReportButton()->isHidden());
  EXPECT_EQ(withClient->SendReportButton()->text(), "Wyślij zgłoszenie");
  EXPECT_EQ(withClient->CopyDetailsButton()->text(), "Kopiuj szczegóły");
  // Called directly, since the copy button depends on rights that this test does not load. The
  // clipboard gets the plain details, without the heading and dots that the message view adds.
  withClient->CopyDetails();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "stos wywołań");
}

// One dialog goes through five attempts, and their order matters: the text kept by a failed
// attempt is offered in the next, and the sent flag set by the successful one blocks the last.
TEST_F(ErrorDialog, ReportIsSentOnceAndAFailureKeepsTheText) {
  TStandInMail mail;
  standIns.Install<ISupportMail>(&mail);
  std::unique_ptr<TDBAnwerHandleDialog> dialog = MakeAnswerDialog();
  dialog->SetMessageHtml("Wystąpił błąd");
  dialog->SetDetailsSummary("pełne szczegóły błędu, dłuższe niż dwadzieścia znaków");
  {
    // Cancelled: nothing is sent.
    ScriptedDialogs dialogs;
    dialogs.Expect("TSendReportDialog", TModalResult::Discard);
    dialog->SendReport();
    EXPECT_TRUE(mail.sent.isEmpty());
  }
  {
    // Another reply than "OK" fails: an error box, no sent flag, the text kept for next time.
    mail.reply = "ERR";
    ScriptedDialogs dialogs;
    dialogs.Expect("TSendReportDialog", TModalResult::Ok,
                   FillReport("Kliknąłem Zapisz", "jan@firma.pl", false));
    // The error box follows the report window within the same SendReport() call, so both are
    // scripted beforehand, in the order they open.
    dialogs.Expect("Nie udało się wysłać zgłoszenia o błędzie", TModalResult::Ok);
    dialog->SendReport();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_FALSE(dialog->ReportSent());
    EXPECT_EQ(dialog->LastReportText(), "Kliknąłem Zapisz");
  }
  {
    // A client that cannot load TLS says so.
    mail.reply = "OK";
    mail.failure = [] { throw ETlsUnavailable("libssl"); };
    ScriptedDialogs dialogs;
    dialogs.Expect("TSendReportDialog", TModalResult::Ok, [](const TModalRequest& request) {
      auto* report = dynamic_cast<TSendReportDialog*>(request.window);
      ASSERT_NE(report, nullptr);
      EXPECT_EQ(report->GetReportText(), "Kliknąłem Zapisz") << "the earlier text is offered";
      // Only the address is filled in, so this attempt goes out with the text kept from the one
      // before.
      report->SetReturnEmail("jan@firma.pl");
    });
    dialogs.Expect("niezbędnej biblioteki", TModalResult::Ok);
    dialog->SendReport();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_FALSE(dialog->ReportSent());
  }
  {
    mail.failure = nullptr;
    ScriptedDialogs dialogs;
    dialogs.Expect("TSendReportDialog", TModalResult::Ok,
                   FillReport("Kliknąłem Zapisz", "jan@firma.pl", true));
    dialogs.Expect("Dziękujemy za wysłanie zgłoszenia", TModalResult::Ok);
    dialog->SendReport();
    EXPECT_TRUE(dialogs.AllAnswered());
    EXPECT_TRUE(dialog->ReportSent());
  }
  // The refused, the raising and the successful attempt are counted; the cancelled one never
  // reached the client.
  ASSERT_EQ(mail.sent.size(), 3);
  const TSupportReport& report = mail.sent.last();
  EXPECT_EQ(report.log, "pełne szczegóły błędu, dłuższe niż dwadzieścia znaków")
      << "the report carries the details whole";
  EXPECT_EQ(report.userText, "Kliknąłem Zapisz");
  EXPECT_EQ(report.returnEmail, "jan@firma.pl");
  EXPECT_TRUE(report.screenshot);
  EXPECT_EQ(report.titlePrefix, "Raport błędu z bazy nr ");
  EXPECT_TRUE(report.errorText.startsWith("Wystąpił błąd"));
  // After a success only a notice appears. No report window opens, and the count stays at three.
  ScriptedDialogs dialogs;
  dialogs.Expect("Zgłoszenie zostało juz wysłane.", TModalResult::Ok);
  dialog->SendReport();
  EXPECT_EQ(mail.sent.size(), 3);
}

// In the program the dialog runs its own modal loop: leaving the screen for the grab must not end
// it, or the dialog would close under the user.
TEST_F(ErrorDialog, TheDialogLeavesTheScreenForTheGrabAndComesBackStillOpen) {
  TStandInMail mail;
  standIns.Install<ISupportMail>(&mail);
  std::unique_ptr<TDBAnwerHandleDialog> dialog = MakeAnswerDialog();
  dialog->SetDetailsSummary("pełne szczegóły błędu, dłuższe niż dwadzieścia znaków");
  // Starts as true, so the test also fails if the client is never called and the hook never writes
  // it.
  bool shownDuringGrab = true;
  // The hook serves as a probe here: it does not throw, but records whether the dialog is on
  // screen at the moment the report is sent.
  mail.failure = [&] { shownDuringGrab = dialog->isVisible(); };
  ScriptedDialogs dialogs;
  dialogs.Expect("TSendReportDialog", TModalResult::Ok,
                 FillReport("Kliknąłem Zapisz", "jan@firma.pl", true));
  dialogs.Expect("Dziękujemy za wysłanie zgłoszenia", TModalResult::Ok);
  bool openAfter = false;
  // Queued before exec(), so it fires inside the dialog's own loop. The click returns only after
  // the whole report has been handled, and the inner timer is queued after that.
  QTimer::singleShot(0, dialog.get(), [&] {
    dialog->SendReportButton()->click();
    // Runs only while the dialog's loop still runs.
    QTimer::singleShot(0, dialog.get(), [&] {
      openAfter = dialog->isVisible();
      dialog->accept();
    });
  });
  // Accepted can come only from the accept() in the inner timer. Hiding a QDialog normally ends
  // its exec() with Rejected, which is what this would then return.
  EXPECT_EQ(dialog->exec(), QDialog::Accepted);
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_FALSE(shownDuringGrab);
  EXPECT_TRUE(openAfter);
  EXPECT_TRUE(dialog->ReportSent());
}

// Confirming checks the text first and the address second. Each refusal shows a message and leaves
// the window open, with its result still 0.
TEST_F(ErrorDialog, ReportWindowRefusesAnEmptyTextOrEMail) {
  std::unique_ptr<TSendReportDialog> report(PNew<TSendReportDialog>(nullptr));
  report->Prepare();
  EXPECT_EQ(report->ConfirmButton()->text(), "Wyślij");
  // The memo does contain the hint as real text, as the next check shows, so GetReportText() has
  // to tell the hint from what the user typed.
  EXPECT_EQ(report->GetReportText(), "") << "the hint is no text";
  EXPECT_TRUE(report->Memo()->toPlainText().startsWith("Proszę opisać"));
  EXPECT_TRUE(report->GetMakeScreenshot());
  ScriptedDialogs dialogs;
  dialogs.Expect("Należy wypełnić treść zgłoszenia przed wysyłką.", TModalResult::Ok);
  report->ConfirmButton()->click();
  report->SetReportText("Opis");
  // A single space counts as an empty address.
  report->SetReturnEmail(" ");
  dialogs.Expect("Należy wypełnić e-mail kontaktowy", TModalResult::Ok);
  report->ConfirmButton()->click();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_EQ(report->result(), 0) << "the window stays open";
  report->SetReturnEmail("jan@firma.pl");
  report->ConfirmButton()->click();
  EXPECT_EQ(ModalResultOf(report->result()), TModalResult::Ok);
}

// --- the application's exception handler ---

std::exception_ptr Nested(const QString& outer, std::exception_ptr inner) {
  // throw_with_nested() attaches the exception being handled at that moment, so the inner one is
  // first rethrown and the outer one thrown from within its catch block. The inner pointer must
  // not be null.
  try {
    std::rethrow_exception(inner);
  } catch (...) {
    try {
      std::throw_with_nested(PException(outer));
    } catch (...) {
      return std::current_exception();
    }
  }
  // Not reached, as rethrow_exception() does not return.
  return nullptr;
}

// Builds the error without throwing it. The type is named by the caller, because
// make_exception_ptr() stores a copy of the static type and would slice a derived error passed as
// its base.
template <class TError, class... Args>
std::exception_ptr Raised(Args&&... args) {
  return std::make_exception_ptr(TError(std::forward<Args>(args)...));
}

TEST_F(ErrorDialog, ExceptionChainEndsEveryMessageOnce) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    QString chain;
  };
  // A message ending in a full stop or a closing bracket stays as it is, while one ending in a
  // letter or a colon gets a full stop, so "Plik:" becomes "Plik:.". Nested messages are each
  // finished this way and then joined by a line break.
  const Case cases[] = {
      {"letter gets a full stop", Raised<PException>("Brak pliku"), "Brak pliku."},
      {"full stop kept", Raised<PException>("Brak pliku."), "Brak pliku."},
      {"bracket kept", Raised<PException>("Brak pliku (x)"), "Brak pliku (x)"},
      {"colon gets one", Raised<PException>("Plik:"), "Plik:."},
      {"nested, outermost first", Nested("Zapis nieudany", Raised<PException>("dysk pełny")),
       "Zapis nieudany.\r\ndysk pełny."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GetExceptionChainText(c.error), c.chain);
  }
}

TEST_F(ErrorDialog, ExceptionTitleTellsALostConnection) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool lost;
  };
  // A socket error counts as a lost connection even when another error wraps it, so the whole
  // chain has to be searched. A connection closed gracefully gets the ordinary title.
  const Case cases[] = {
      {"plain error", Raised<PException>("x"), false},
      {"socket error", Raised<ESocketError>(104, "Connection reset"), true},
      {"wrapped socket error", Nested("Odczyt", Raised<ESocketError>(104, "reset")), true},
      {"closed gracefully", Raised<EConnClosedGracefully>(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsConnectionLost(c.error), c.lost);
    EXPECT_EQ(GetExceptionTitle(c.error),
              c.lost ? "Utracono połączenie" : "Nastąpił nieoczekiwany błąd aplikacji");
    EXPECT_EQ(GetExceptionUserText(c.error).startsWith("Utracono połączenie z usługą."), c.lost);
  }
}

TEST_F(ErrorDialog, HandlerShowsTheChainAndTheLastExchangeAndIgnoresAborts) {
  TLastExchange exchange;
  standIns.Install<IMainLinkState>(&exchange);
  TApplicationExceptionHandler handler;
  {
    // Nothing is scripted, because neither error may open a window: an abort is silent, and so is
    // an access violation whose message names NTDLL.DLL.
    ScriptedDialogs dialogs;
    handler.HandleException(Raised<EAbort>());
    handler.HandleException(Raised<PException>("Access violation in NTDLL.DLL"));
    EXPECT_TRUE(dialogs.Seen().isEmpty());
  }
  ScriptedDialogs dialogs;
  dialogs.Expect("Nastąpił nieoczekiwany błąd aplikacji", TModalResult::Ok,
                 [&](const TModalRequest& request) {
                   auto* dialog = dynamic_cast<TDBAnwerHandleDialog*>(request.window);
                   ASSERT_NE(dialog, nullptr);
                   EXPECT_EQ(dialog->PictureFlag(), mdfErrorPicture);
                   EXPECT_TRUE(dialog->MessageHtml().startsWith("Wystąpił nieoczekiwany błąd<br>"));
                   // The details begin with the chain text, which has gained its full stop, then a
                   // blank line and the last exchange.
                   EXPECT_TRUE(
                       dialog->Details().startsWith("Indeks poza zakresem.\r\n\r\n"
                                                    "Ostatnia komunikacja z bazą danych:"));
                   EXPECT_TRUE(dialog->Details().contains(R"("password":"***")"));
                   EXPECT_EQ(dialog->Tabs()->count(), 2);
                   // An error raised while the dialog is open opens no second one.
                   EXPECT_TRUE(handler.IsShowing());
                   // Calls the handler again from inside its own dialog. The call returns without
                   // opening a window, which is why only one is seen in the end.
                   handler.HandleException(Raised<PException>("drugi"));
                 });
  handler.HandleException(Raised<PException>("Indeks poza zakresem"));
  EXPECT_EQ(dialogs.Seen().size(), 1);
  // The mark is cleared once the dialog has closed, so a later error can be shown again.
  EXPECT_FALSE(handler.IsShowing());
}

}  // namespace
