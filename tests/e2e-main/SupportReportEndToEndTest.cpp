// The error dialog's report through the program's own support-mail client to a local HTTPS
// stand-in of the maker's service: the fields as the service decodes them, the screenshot a
// real picture of the main window without the dialog, and only "OK" counting as sent.

#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>

#include "app/SupportMailClient.h"
#include "foundation/GlobalState.h"
#include "serverlink/LocalServers.h"
#include "shell/FormDialogs.h"
#include "support/ScriptedDialogs.h"
#include "support/StandIns.h"

namespace {

// Makes the handler that fills in the report form. It copies its arguments, because it runs later,
// inside SendReport.
std::function<void(const TModalRequest&)> FillReport(const QString& text, bool screenshot) {
  return [=](const TModalRequest& request) {
    auto* report = dynamic_cast<TSendReportDialog*>(request.window);
    ASSERT_NE(report, nullptr);
    report->SetReportText(text);
    report->SetReturnEmail(QStringLiteral("anna.wisniewska@hurtownia-zdroj.pl"));
    report->SetMakeScreenshot(screenshot);
  };
}

// Joins the real client to a local HTTPS server and shows a main window of one flat colour for the
// screenshot. The fixture is built anew for each test, so the numbering of received posts starts
// again at 0.
class SupportReport : public ::testing::Test {
protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so no report is tried without a
    // listening server.
    ASSERT_GT(service.Port(), 0);
    // The variable belongs to the whole process, so its value is kept for TearDown to put back for
    // later tests.
    previousUrl = qgetenv("VIEWER_SERVICE_URL");
    qputenv("VIEWER_SERVICE_URL", service.BaseUrl().toUtf8());
    client.SetCaFile(service.CaFile());
    standIns.Install<ISupportMail>(&client);
    main.setCentralWidget(new QLabel(QStringLiteral("Kontrahenci")));
    // The screenshot check looks for this colour near the picture's lower right corner.
    main.setStyleSheet(QStringLiteral("background: #2a6bb0"));
    main.resize(800, 600);
    main.show();
  }
  void TearDown() override {
    standIns.Restore();
    qputenv("VIEWER_SERVICE_URL", previousUrl);
  }
  // Reads back a post that the server saved to a file, counted from 0: the second report of a test
  // is "post-1.txt".
  TReceivedPost Post(int number) const {
    return ParsePost(service.Read(QStringLiteral("post-%1.txt").arg(number)));
  }

  TLocalServer service{QStringLiteral("https")};
  TSupportMailClient client;
  StandIns standIns;
  QMainWindow main;
  QByteArray previousUrl;
};

TEST_F(SupportReport, TheErrorDialogsReportArrivesWithAScreenshotAndOnlyOKMarksItSent) {
  // This number must come back twice in each post: in the mail title and as "dbnum" in the user
  // data.
  SetCompanyDatabaseNumber(QStringLiteral("1001"));
  std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetMessageHtml(QStringLiteral("Nie można zapisać faktury"));
  dialog->SetDetailsText(QStringLiteral("EDatabaseError: \"faktury\".\"numer\" już istnieje"));
  dialog->show();
  // The lower-case "ok" shows that the reply is compared exactly. It goes first, so the same
  // dialog is seen unsent after a refusal and sent after the second try.
  struct Case {
    QByteArray reply;
    const char* box;
    bool sent;
  } cases[] = {{"ok", "Nie udało się wysłać zgłoszenia o błędzie", false},
               {"OK", "Dziękujemy za wysłanie zgłoszenia", true}};
  // Runs on across both cases, since they share one server: "ok" is post 0 and "OK" is post 1.
  int number = 0;
  for (const Case& c : cases) {
    service.SetReply(c.reply);
    ScriptedDialogs dialogs;
    dialogs.Expect("TSendReportDialog", TModalResult::Ok,
                   FillReport(QStringLiteral("Kliknęłam \"Zapisz\" dwa razy"), true));
    dialogs.Expect(QString::fromUtf8(c.box), TModalResult::Ok);
    dialog->SendReport();
    EXPECT_TRUE(dialogs.AllAnswered()) << c.reply.constData();
    EXPECT_EQ(dialog->ReportSent(), c.sent) << c.reply.constData();
    // Hidden for the grab, shown again after.
    EXPECT_TRUE(dialog->isVisible());
    const TReceivedPost post = Post(number++);
    EXPECT_EQ(post.path, QStringLiteral("/supportmail"));
    // Compares the order of the fields as well as their names.
    EXPECT_EQ(post.Names(),
              QStringList({"log", "usermsg", "errmsg", "mail_title", "screenshot", "userdata"}));
    EXPECT_EQ(QString::fromUtf8(post.Decoded(QStringLiteral("usermsg"))),
              QStringLiteral("Kliknęłam \"Zapisz\" dwa razy"));
    EXPECT_EQ(QString::fromUtf8(post.Decoded(QStringLiteral("log"))),
              QStringLiteral("EDatabaseError: \"faktury\".\"numer\" już istnieje"));
    // Only the start is compared here, as for the title and the user data below, so text may
    // follow it.
    EXPECT_TRUE(QString::fromUtf8(post.Decoded(QStringLiteral("errmsg")))
                    .startsWith(QStringLiteral("Nie można zapisać faktury")));
    EXPECT_TRUE(QString::fromUtf8(post.Decoded(QStringLiteral("mail_title")))
                    .startsWith(QStringLiteral("Raport błędu z bazy nr 1001 - ")));
    const QString userData = QString::fromUtf8(post.Decoded(QStringLiteral("userdata")));
    EXPECT_TRUE(userData.startsWith(QStringLiteral("{\"dbnum\":\"1001\"")))
        << userData.toStdString();
    EXPECT_TRUE(
        userData.contains(QStringLiteral("\"user_email\":\"anna.wisniewska@hurtownia-zdroj.pl\"")));
    // A real JPEG of the main window: its size and its colour, no dialog in it.
    const QByteArray jpeg = post.Decoded(QStringLiteral("screenshot"));
    // The marker bytes that a JPEG stream starts with.
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8\xff"));
    const QImage picture = QImage::fromData(jpeg, "JPEG");
    // Compared with a fresh grab and not with 800 by 600, because a grab is measured in device
    // pixels and grows with the screen's scale.
    EXPECT_EQ(picture.size(), main.grab().size());
    const QColor corner = picture.pixelColor(picture.width() - 5, picture.height() - 5);
    // JPEG is lossy, so each channel may be off by 12: red 0x2a is 42, and 30 to 54 passes.
    EXPECT_NEAR(corner.red(), 0x2a, 12);
    EXPECT_NEAR(corner.green(), 0x6b, 12);
    EXPECT_NEAR(corner.blue(), 0xb0, 12);
  }
}

TEST_F(SupportReport, WithoutTheScreenshotTickedNoPictureIsSent) {
  std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetMessageHtml(QStringLiteral("Błąd"));
  dialog->SetDetailsText(QStringLiteral("szczegóły"));
  ScriptedDialogs dialogs;
  dialogs.Expect("TSendReportDialog", TModalResult::Ok, FillReport(QStringLiteral("opis"), false));
  // No reply is set in this test; it counts on the server answering "OK" unless told otherwise.
  dialogs.Expect("Dziękujemy za wysłanie zgłoszenia", TModalResult::Ok);
  dialog->SendReport();
  EXPECT_TRUE(dialogs.AllAnswered());
  // With the box unticked the field is left out altogether, not sent empty.
  EXPECT_FALSE(Post(0).Names().contains(QStringLiteral("screenshot")));
}

TEST_F(SupportReport, AServiceWithAnUntrustedCertificateFailsTheReport) {
  // Differs from the fixture's client in one thing, that it is given no CA file. The address stays
  // the same, so the certificate alone decides the outcome.
  TSupportMailClient untrusting;
  standIns.Install<ISupportMail>(&untrusting);
  std::unique_ptr<TDBAnwerHandleDialog> dialog(PNew<TDBAnwerHandleDialog>(nullptr, false));
  dialog->Prepare();
  dialog->SetMessageHtml(QStringLiteral("Błąd"));
  dialog->SetDetailsText(QStringLiteral("szczegóły"));
  ScriptedDialogs dialogs;
  dialogs.Expect("TSendReportDialog", TModalResult::Ok, FillReport(QStringLiteral("opis"), false));
  dialogs.Expect("Nie udało się wysłać zgłoszenia o błędzie", TModalResult::Ok);
  dialog->SendReport();
  EXPECT_TRUE(dialogs.AllAnswered());
  EXPECT_FALSE(dialog->ReportSent());
  // The TLS handshake comes before the request, so a refused certificate means that nothing of the
  // report reached the server.
  EXPECT_FALSE(service.Has(QStringLiteral("post-0.txt")));
}

}  // namespace
