// Mailing a made report: the company's settings, who gets each row, what is said afterwards,
// and both transports against local servers with certificates of a test authority.

#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

#include "foundation/GlobalState.h"
#include "print/Mailing.h"
#include "serverlink/LocalServers.h"

namespace {

// An array with one object, whose mail_config is again an array with one object. The address in
// sender_email differs from sender_address, so the tests can tell which of the two was used.
const char* SettingsJson =
    R"([{"mail_config":[{"out_host":"poczta.hurtownia-zdroj.pl",)"
    R"("out_port":587,"user":"biuro","password":"Tajne!haslo1",)"
    R"("sender_address":"biuro@hurtownia-zdroj.pl","sender_name":"Hurtownia Zdrój"}],)"
    R"("sender_email":"faktury@hurtownia-zdroj.pl","title":"","text":"",)"
    R"("bcc":"archiwum@hurtownia-zdroj.pl"}])";

// Starts from settings that count as configured and spoils one thing at a time, so each refusal
// has a single cause.
TEST(MailSettings, ConfiguredOnlyWithHostPortUserPasswordAndSender) {
  const TMailSettings full = TMailSettings::FromJson(QString::fromUtf8(SettingsJson));
  EXPECT_TRUE(full.IsMailConfigured());
  EXPECT_EQ(full.outPort, 587);
  EXPECT_EQ(full.senderName, QStringLiteral("Hurtownia Zdrój"));
  EXPECT_EQ(full.bcc, QStringLiteral("archiwum@hurtownia-zdroj.pl"));
  const char* missing[] = {"out_host", "out_port", "user", "password", "sender_address"};
  for (const char* key : missing) {
    QString json = QString::fromUtf8(SettingsJson);
    // Renaming the key hides its value from the reader while the JSON stays well formed, so the
    // test meets a missing setting and not a parse error.
    json.replace(QStringLiteral("\"%1\":").arg(QLatin1String(key)),
                 QStringLiteral("\"x_%1\":").arg(QLatin1String(key)));
    EXPECT_FALSE(TMailSettings::FromJson(json).IsMailConfigured()) << key;
  }
  // A port no connection can use, also one beyond any integer, leaves the mail unconfigured.
  for (const char* port : {"1e300", "-1e300", "70000", "-25", "0"}) {
    QString json = QString::fromUtf8(SettingsJson);
    json.replace(QStringLiteral("\"out_port\":587"),
                 QStringLiteral("\"out_port\":") + QLatin1String(port));
    const TMailSettings settings = TMailSettings::FromJson(json);
    // The port must read as 0 and not as a wrapped number: 70000 cut to 16 bits would be 4464, a
    // port that looks usable.
    EXPECT_EQ(settings.outPort, 0) << port;
    EXPECT_FALSE(settings.IsMailConfigured()) << port;
  }
  // No settings at all, as an empty text or an empty array, is an ordinary unconfigured state and
  // not an error.
  EXPECT_FALSE(TMailSettings::FromJson(QString()).IsMailConfigured());
  EXPECT_FALSE(TMailSettings::FromJson(QStringLiteral("[]")).IsMailConfigured());
}

// Until the settings bring a title and a text, the subject and body are built from the company
// name; once set, they replace the built ones whole. The hidden copy address comes from the
// settings.
TEST(MailSettings, DefaultsAndTheSenderFollowTheCompanysSettings) {
  TMailSettings settings = TMailSettings::FromJson(QString::fromUtf8(SettingsJson));
  QString subject, body, bcc;
  TReportMailing::GetMailDefaults(settings, QStringLiteral("Hurtownia Zdrój"), subject, body, bcc);
  EXPECT_EQ(subject, QStringLiteral("Wiadomość od firmy : Hurtownia Zdrój"));
  EXPECT_TRUE(body.startsWith(QStringLiteral("Dzień dobry!<br> Firma Hurtownia Zdrój ")));
  EXPECT_EQ(bcc, QStringLiteral("archiwum@hurtownia-zdroj.pl"));
  settings.title = QStringLiteral("Dokumenty");
  settings.text = QStringLiteral("W załączeniu.");
  TReportMailing::GetMailDefaults(settings, QStringLiteral("X"), subject, body, bcc);
  EXPECT_EQ(subject, QStringLiteral("Dokumenty"));
  EXPECT_EQ(body, QStringLiteral("W załączeniu."));

  // The sender is the user's own address, unless the sending is direct or that address is blank (a
  // lone space counts as blank). Then sender_email is used, and when that is empty too, the
  // sender_address of the mail server's settings.
  struct Case {
    const char* user;
    bool direct;
    const char* senderEmail;
    const char* sender;
  } cases[] = {
      {"anna@hurtownia-zdroj.pl", false, "faktury@hurtownia-zdroj.pl", "anna@hurtownia-zdroj.pl"},
      {"anna@hurtownia-zdroj.pl", true, "faktury@hurtownia-zdroj.pl", "faktury@hurtownia-zdroj.pl"},
      {" ", false, "faktury@hurtownia-zdroj.pl", "faktury@hurtownia-zdroj.pl"},
      {"", false, "", "biuro@hurtownia-zdroj.pl"},
  };
  for (const Case& c : cases) {
    settings.senderEmail = QString::fromUtf8(c.senderEmail);
    EXPECT_EQ(TReportMailing::GetSenderAddress(QString::fromUtf8(c.user), c.direct, settings),
              QString::fromUtf8(c.sender))
        << c.user << " " << c.direct;
  }
}

// Prefill works out the dialog's first state from the template, the settings and the row, and
// Confirm turns that state, here untouched by the user, into the choice used for sending. Without
// a configured mail server the service is chosen and both server switches are locked. The address
// fields are locked only when sending per row and the row has an address; without one the dialog
// falls back to the single customer and stays editable.
TEST(MailDialogRules, TheDialogIsFilledFromTheTemplateTheSettingsAndTheRow) {
  const TEmailTemplateToPrint invoiceTemplate{15500, QStringLiteral("Faktura od Velmora Demo"),
                                              QStringLiteral("W załączeniu faktura."), QString()};
  struct Case {
    const char* name;
    bool withTemplate, configured, perRow;
    const char* receiver;
    const char* customer;
    const char* topic;
    bool useEmail, clientServer, clientReadOnly, velmora, velmoraReadOnly;
    const char* idCustomer;
    const char* email;
    bool addressesReadOnly;
  } cases[] = {
      {"a template, mail configured", true, true, false, "", "", "Faktura od Velmora Demo", true,
       true, false, false, false, "15520", "", false},
      {"no template, no mail server", false, false, false, "", "", "Wiadomość", false, false, true,
       true, true, "15520", "", false},
      {"the template's receiver goes into the address", true, true, false, "ksiegowosc@abc.pl", "",
       "Faktura od Velmora Demo", true, true, false, false, false, "15520", "ksiegowosc@abc.pl",
       false},
      {"each row brings its address", true, true, true, "", "jan@przyklad.pl",
       "Faktura od Velmora Demo", true, true, false, false, false, "", "", true},
      {"per row without any address", false, true, true, "", "", "Wiadomość", false, true, false,
       false, false, "15520", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMailDialogRules::TPrefill prefill;
    // The prefill only points at the template, so the template has to outlive it; a null pointer
    // means none was chosen, and the values then carry the template id 0.
    prefill.messageTemplate = c.withTemplate ? &invoiceTemplate : nullptr;
    prefill.customerId = QStringLiteral("15520");
    prefill.subject = QStringLiteral("Wiadomość");
    prefill.body = QStringLiteral("Treść");
    prefill.mailConfigured = c.configured;
    prefill.perRow = c.perRow;
    prefill.templateReceiver = QString::fromUtf8(c.receiver);
    prefill.customerEmail = QString::fromUtf8(c.customer);
    const TMailDialogValues values = TMailDialogRules::Prefill(prefill);
    EXPECT_EQ(values.topic, QString::fromUtf8(c.topic));
    EXPECT_EQ(values.useEmail, c.useEmail);
    EXPECT_EQ(values.emailTemplateId, c.withTemplate ? 15500 : 0);
    EXPECT_EQ(values.useClientServer, c.clientServer);
    EXPECT_EQ(values.clientServerReadOnly, c.clientReadOnly);
    EXPECT_EQ(values.useVelmoraServer, c.velmora);
    EXPECT_EQ(values.velmoraServerReadOnly, c.velmoraReadOnly);
    EXPECT_EQ(values.idCustomer, QString::fromUtf8(c.idCustomer));
    EXPECT_EQ(values.email, QString::fromUtf8(c.email));
    EXPECT_EQ(values.customerReadOnly, c.addressesReadOnly);
    EXPECT_EQ(values.emailReadOnly, c.addressesReadOnly);
    // The same prefill goes in again beside the values the dialog ended with.
    const TMailChoice choice = TMailDialogRules::Confirm(values, prefill, QString());
    EXPECT_EQ(choice.recipient, QString::fromUtf8(c.email));
    EXPECT_EQ(choice.useService, c.velmora);
    // Two of the cases leave the e-mail switch off, and the choice must still have a channel to
    // send by.
    EXPECT_TRUE(choice.channels.useEmail) << "with no channel chosen, e-mail";
  }
}

// The flag tells which switch the user moved: true for the client's server, false for the other.
// The moved switch keeps its value and its partner takes the opposite one, so exactly one stays
// on, also when the user turns one off.
TEST(MailDialogRules, TheServerSwitchesFollowEachOtherAndAddressesAreChecked) {
  TMailDialogValues values;
  values.useClientServer = true;
  TMailDialogRules::ServerSwitchChanged(values, true);
  EXPECT_FALSE(values.useVelmoraServer);
  values.useClientServer = false;
  TMailDialogRules::ServerSwitchChanged(values, true);
  EXPECT_TRUE(values.useVelmoraServer);
  values.useVelmoraServer = false;
  TMailDialogRules::ServerSwitchChanged(values, false);
  EXPECT_TRUE(values.useClientServer);
  // The list is separated by commas only. An empty list passes, but a comma with nothing after it,
  // a semicolon, a missing @ or a domain without a dot makes the whole list invalid.
  struct Case {
    const char* list;
    bool valid;
  } cases[] = {{"", true},
               {"jan@przyklad.pl", true},
               {"jan@przyklad.pl, ewa.nowak@firma.com.pl", true},
               {"jan@przyklad.pl,", false},
               {"jan przyklad.pl", false},
               {"jan@przyklad", false},
               {"jan@przyklad.pl; ewa@firma.pl", false}};
  for (const Case& c : cases)
    EXPECT_EQ(TMailDialogRules::AddressesValid(QString::fromUtf8(c.list)), c.valid) << c.list;
}

// Stands in for both ways of sending and notes each call as "way label recipient", so a test can
// compare the order and the addressees as plain text. Nothing leaves the process.
class TRecordingTransport : public IMailTransport {
public:
  void ForwardByService(const QString& recipient, const TMailChoice&,
                        const TMailRow& row) override {
    Record(QStringLiteral("service"), recipient, row);
  }
  void SendByMailServer(const QString& recipient, const TMailChoice&,
                        const TMailRow& row) override {
    Record(QStringLiteral("smtp"), recipient, row);
  }
  void Record(const QString& way, const QString& recipient, const TMailRow& row) {
    // Throws before the call is noted, so calls holds successful sendings only. An unset failOn
    // equals an empty label, so rows used with this transport need a label.
    if (failOn == row.label) throw EMailSendError(QStringLiteral("550 skrzynka nie istnieje"));
    calls.append(way + u' ' + row.label + u' ' + recipient);
  }
  QStringList calls;
  QString failOn;
};

// Takes the label, the customer's address and the template's receiver, in that order. The two
// addresses are easily swapped, and which one wins is part of what the tests check.
TMailRow Row(const char* label, const char* customer, const char* receiver) {
  TMailRow row;
  row.label = QString::fromUtf8(label);
  row.customerEmail = QString::fromUtf8(customer);
  row.templateReceiver = QString::fromUtf8(receiver);
  return row;
}

TEST(ReportMailing, EachRowGoesToItsAddresseeRowsWithoutOneAreNamedAndNothingSentIsNoSuccess) {
  const std::vector<TMailRow> rows = {Row("FV/1/2026", "jan@przyklad.pl", ""),
                                      Row("FV/2/2026", "jan@przyklad.pl", "ksiegowosc@abc.pl"),
                                      Row("FV/3/2026", " ", ""),
                                      Row("FV/4/2026", "ewa@przyklad.pl", "")};
  // Per row, the template's receiver goes before the customer's address, as FV/2/2026 shows, and a
  // blank address skips the row and names it in the message. Otherwise the dialog's address alone
  // counts: the "no address at all" case sends nothing although its row has a customer address.
  // EDI adds a sending through the mail server to the one by the service.
  struct Case {
    const char* name;
    bool perRow;
    const char* recipient;
    bool service;
    bool edi;
    std::vector<TMailRow> rows;
    QStringList calls;
    int sent;
    const char* message;
  } cases[] = {
      {"per row",
       true,
       "",
       false,
       false,
       rows,
       {"smtp FV/1/2026 jan@przyklad.pl", "smtp FV/2/2026 ksiegowosc@abc.pl",
        "smtp FV/4/2026 ewa@przyklad.pl"},
       3,
       "Wysyłanie wiadomości zostało zakończone sukcesem<br>Pominięto wiersze bez adresu e-mail: "
       "FV/3/2026"},
      {"one message to the dialog's address",
       false,
       "biuro@abc.pl",
       true,
       false,
       {Row("FV/9/2026", "", "")},
       {"service FV/9/2026 biuro@abc.pl"},
       1,
       "Wysyłanie wiadomości zostało zakończone sukcesem"},
      {"the service and EDI through the server",
       false,
       "biuro@abc.pl",
       true,
       true,
       {Row("FV/9/2026", "", "")},
       {"service FV/9/2026 biuro@abc.pl", "smtp FV/9/2026 biuro@abc.pl"},
       1,
       "Wysyłanie wiadomości zostało zakończone sukcesem"},
      {"no address at all",
       false,
       "  ",
       false,
       false,
       {Row("FV/9/2026", "x@y.pl", "")},
       {},
       0,
       "Nie wysłano żadnej wiadomości.<br>Pominięto wiersze bez adresu e-mail: FV/9/2026"},
      {"no row", true, "", false, false, {}, {}, 0, "Nie wysłano żadnej wiadomości."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMailChoice choice;
    choice.recipient = QString::fromUtf8(c.recipient);
    choice.useService = c.service;
    choice.channels.useEdi = c.edi;
    TRecordingTransport transport;
    const TMailOutcome outcome = TReportMailing::Send(choice, c.rows, c.perRow, transport);
    EXPECT_EQ(transport.calls, c.calls);
    // Rows are counted, not calls: the service together with EDI makes two calls for one row and
    // still gives 1.
    EXPECT_EQ(outcome.sent, c.sent);
    EXPECT_EQ(outcome.Message(), QString::fromUtf8(c.message));
  }
}

// The error reaches the caller instead of an outcome, so the callback is the only way to learn
// which rows had already gone out. FV/3/2026 has a good address and is missing from the calls,
// which shows that the loop ended at the failure.
TEST(ReportMailing, AFailureStopsTheRemainingRows) {
  TRecordingTransport transport;
  transport.failOn = QStringLiteral("FV/2/2026");
  const std::vector<TMailRow> rows = {Row("FV/1/2026", "a@b.pl", ""),
                                      Row("FV/2/2026", "c@d.pl", ""),
                                      Row("FV/3/2026", "e@f.pl", "")};
  // The row sent before the failure is told as sent, the failed one and the rest are not.
  QStringList told;
  EXPECT_THROW(TReportMailing::Send(TMailChoice(), rows, true, transport,
                                    [&told](const TMailRow& row) { told.append(row.label); }),
               EMailSendError);
  EXPECT_EQ(transport.calls, QStringList({"smtp FV/1/2026 a@b.pl"}));
  EXPECT_EQ(told, QStringList({"FV/1/2026"}));
}

// Two real PDFs of one page each, named as the maker names its copy rounds.
std::vector<TMailDocument> MakePdfs(const QTemporaryDir& folder) {
  std::vector<TMailDocument> documents;
  for (const char* round : {"oryginal", "kopia"}) {
    const QString name = QStringLiteral("faktura_%1.pdf").arg(QLatin1String(round));
    const QString path = folder.filePath(name);
    {
      // The block matters: at its end the painter goes first and then the writer, which completes
      // the file before anyone reads it.
      QPdfWriter writer(path);
      writer.setPageSize(QPageSize(QPageSize::A4));
      QPainter painter(&writer);
      painter.drawText(200, 200, QStringLiteral("Faktura FV/12/2026 %1").arg(QLatin1String(round)));
    }
    // Only the path is kept, so the temporary folder must live until the sending and the
    // comparisons are over; its destructor deletes the files.
    documents.push_back({name, path});
  }
  return documents;
}

// Gives an empty array when the file cannot be opened, so a caller comparing two results should
// also check that there is content.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends through the real transport to a local mail server, then reads back what that server
// stored: the envelope, a summary of the message's parts and the files holding each part.
TEST(ReportMailing, TheMailServerReceivesTheHtmlBodyWithItsFooterAndBothPdfs) {
  TLocalServer server(QStringLiteral("smtp"));
  ASSERT_GT(server.Port(), 0);
  SetCompanyDatabaseNumber(QStringLiteral("1001"));
  TMailSettings settings = TMailSettings::FromJson(QString::fromUtf8(SettingsJson));
  // Only the host and port point to the local server; the sender still comes from the shared
  // settings.
  settings.outHost = QStringLiteral("127.0.0.1");
  settings.outPort = server.Port();
  QTemporaryDir folder;
  TMailRow row = Row("FV/12/2026", "", "ksiegowosc@sklep-kwiatek.pl");
  row.documents = MakePdfs(folder);
  TMailChoice choice;
  choice.subject = QStringLiteral("Faktura FV/12/2026");
  choice.body = QStringLiteral("Dzień dobry,<br>przesyłamy fakturę.");
  TMailTransports transports(settings);
  // The local server's certificate comes from a test authority, which the transport has to be told
  // to accept.
  transports.caFile = server.CaFile();
  const TMailOutcome outcome = TReportMailing::Send(choice, {row}, true, transports);
  EXPECT_EQ(outcome.sent, 1);
  // The envelope carries sender_address, as the choice names no sender, and the recipient comes
  // from the row, since the sending is per row.
  EXPECT_EQ(server.Read(QStringLiteral("envelope-0.txt")),
            QByteArray("from biuro@hurtownia-zdroj.pl\nto ksiegowosc@sklep-kwiatek.pl\n"));
  const QJsonObject summary = server.Json(QStringLiteral("mail-0.eml.json"));
  const QJsonArray parts = summary[QStringLiteral("parts")].toArray();
  // The body and two PDFs. A different count must stop the test here, because the parts are taken
  // by index below.
  ASSERT_EQ(parts.size(), 3);
  const QString html =
      QString::fromUtf8(ReadAll(parts[0].toObject()[QStringLiteral("file")].toString()));
  // Only the end is compared, so the transport may put markup of its own before the body; the
  // footer has to follow the text directly.
  EXPECT_TRUE(html.endsWith(QStringLiteral(
      "Dzień dobry,<br>przesyłamy fakturę.<br><br>-- <br>Wiadomość wysłana z programu Velmora "
      "ERP - Orvane")))
      << html.toStdString();
  for (int i = 0; i < 2; ++i) {
    // Part 0 is the body, so document i is found in part i + 1.
    const QJsonObject part = parts[i + 1].toObject();
    EXPECT_EQ(part[QStringLiteral("filename")].toString(), row.documents[size_t(i)].fileName);
    const QByteArray received = ReadAll(part[QStringLiteral("file")].toString());
    // Rules out two unreadable files, which would both read as empty and pass as equal below.
    EXPECT_TRUE(received.startsWith("%PDF"));
    EXPECT_EQ(received, ReadAll(row.documents[size_t(i)].path));
  }
}

// The form numbers its documents from 0, so docname1 is the second one, the copy, and doccount
// holds their number. The choice's sender travels in the field "return".
TEST(ReportMailing, TheForwardServiceGetsBothPdfsAndAnythingButOKFailsTheSending) {
  TLocalServer service(QStringLiteral("https"));
  ASSERT_GT(service.Port(), 0);
  QTemporaryDir folder;
  TMailRow row = Row("FV/12/2026", "", "");
  row.documents = MakePdfs(folder);
  TMailChoice choice;
  choice.recipient = QStringLiteral("jan.kowalski@przyklad.pl");
  choice.useService = true;
  choice.subject = QStringLiteral("Faktura");
  choice.sender = QStringLiteral("faktury@hurtownia-zdroj.pl");
  // Blank settings are enough here, because the service is reached at its own base address and not
  // through the company's mail server.
  TMailTransports transports(TMailSettings{});
  transports.caFile = service.CaFile();
  transports.serviceBaseAddress = service.BaseUrl();
  EXPECT_EQ(TReportMailing::Send(choice, {row}, false, transports).sent, 1);
  const TReceivedPost post = ParsePost(service.Read(QStringLiteral("post-0.txt")));
  EXPECT_EQ(post.Decoded(QStringLiteral("doccount")), QByteArray("2"));
  EXPECT_EQ(post.Decoded(QStringLiteral("docname1")), QByteArray("faktura_kopia.pdf"));
  EXPECT_EQ(post.Decoded(QStringLiteral("document0")), ReadAll(row.documents[0].path));
  EXPECT_EQ(post.Decoded(QStringLiteral("return")), QByteArray("faktury@hurtownia-zdroj.pl"));
  // Any other answer is taken as a refusal, and its text becomes the error's message unchanged, so
  // the user reads the service's own reason.
  service.SetReply("Przekroczono limit dokumentów");
  try {
    TReportMailing::Send(choice, {row}, false, transports);
    // Reached only when Send returns normally, which would mean the refusal was taken for success.
    ADD_FAILURE() << "a refusal must not count as sent";
  } catch (const EMailSendError& error) {
    EXPECT_EQ(error.Message(), QStringLiteral("Przekroczono limit dokumentów"));
  }
}

}  // namespace
