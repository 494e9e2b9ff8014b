// The service request of the built-in action 95: asked in "Zapytanie serwisowe", sent through
// the support-mail client, thanked for only when the service answers "OK"; any other reply or a
// failure shows the error box with what the service or the failure said.

#include <gtest/gtest.h>

#include <functional>

#include "app/PredefinedPrograms.h"
#include "shell/FormDialogs.h"
#include "shell/SupportMail.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// A mail client that sends nothing: it keeps the report, then throws if a failure is set, else
// gives the prepared reply.
class TStandInMail : public ISupportMail {
public:
  QString SendSupportReport(const TSupportReport& report) override {
    // Kept before the failure can throw, so the test finds exactly one report in the failing case
    // too.
    sent.append(report);
    // An empty std::function counts as false, so without a failure set the call goes straight to
    // the reply.
    if (failure) failure();
    return reply;
  }
  QString reply = "OK";
  std::function<void()> failure;
  QList<TSupportReport> sent;
};

// Makes the handler that fills in the form when it opens. The text is captured by value, since the
// handler runs after this call has returned.
std::function<void(const TModalRequest&)> AskFor(const QString& text) {
  return [text](const TModalRequest& request) {
    auto* dialog = dynamic_cast<TSendReportDialog*>(request.window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Zapytanie serwisowe");
    dialog->SetReportText(text);
    dialog->SetReturnEmail("jan@firma.pl");
  };
}

TEST(ServiceRequest, OnlyOkIsThankedForAndEveryFailureShowsWhatWentWrong) {
  // Each case pairs the service's reply, or a thrown failure, with the text of the box that must
  // follow. The last case keeps the reply "OK", so its error box can come from the exception
  // alone.
  const struct {
    const char* name;
    QString reply;
    bool raises;
    QString message;
  } cases[] = {
      {"accepted", "OK", false, "Dziękujemy za wysłanie zgłoszenia, dołożymy wszelkich starań"},
      {"the service refuses", "Brak miejsca na serwerze", false,
       "Nie udało się wysłać zgłoszenia.<br>Prosze sprawdzić stan połączenia z siecią / "
       "internetem i spróbować ponownie.\r\rTreść błędu: \rBrak miejsca na serwerze"},
      {"sending fails", "OK", true, "Treść błędu: \rconnection refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StandIns standIns;
    TStandInMail mail;
    mail.reply = c.reply;
    if (c.raises) mail.failure = [] { throw PException("connection refused"); };
    standIns.Install<ISupportMail>(&mail);
    ScriptedDialogs dialogs;
    // The expectations stand in the order the dialogs open: the form first, then the box with the
    // outcome.
    dialogs.Expect("TSendReportDialog", TModalResult::Ok, AskFor("Nie drukuje się faktura"));
    dialogs.Expect(c.message, TModalResult::Ok);
    TPredefinedPrograms().RequestService();
    EXPECT_TRUE(dialogs.AllAnswered());
    // Fatal on purpose: the lines below read entry 0, which must exist.
    ASSERT_EQ(mail.sent.size(), 1);
    EXPECT_EQ(mail.sent[0].userText, "Nie drukuje się faktura");
    EXPECT_EQ(mail.sent[0].returnEmail, "jan@firma.pl");
    EXPECT_EQ(mail.sent[0].titlePrefix, "Zapytanie serwisowe firmy nr ");
    // A service request has no error behind it, so the log and the error text both carry the
    // filler "brak".
    EXPECT_EQ(mail.sent[0].log, "brak");
    EXPECT_EQ(mail.sent[0].errorText, "brak");
  }
}

TEST(ServiceRequest, NothingIsAskedWithoutAClientOrWhenCancelled) {
  StandIns standIns;
  standIns.Install<ISupportMail>(nullptr);
  {
    // The inner scope ends this script before the next one is made. Without a client not even the
    // form may open.
    ScriptedDialogs dialogs;
    TPredefinedPrograms().RequestService();
    EXPECT_TRUE(dialogs.Seen().isEmpty());
  }
  TStandInMail mail;
  standIns.Install<ISupportMail>(&mail);
  ScriptedDialogs dialogs;
  // Cancelled with no handler, so the form stays unfilled; neither a box nor a report may follow.
  dialogs.Expect("TSendReportDialog", TModalResult::Cancel);
  TPredefinedPrograms().RequestService();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_TRUE(mail.sent.isEmpty());
}

}  // namespace
