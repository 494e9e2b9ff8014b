/*
 * Checks the mail sender in two ways. The first tests call its text functions directly and compare
 * exact results, with no server involved. The last two send through a local SMTP helper and then
 * read the files it recorded: the mechanism used, the envelope and the parsed message. Each of
 * these starts its own helper, so the recorded files begin empty.
 */
#include <gtest/gtest.h>

#include <QtCore/QJsonArray>
#include <QtCore/QTemporaryDir>

#include "LocalServers.h"
#include "serverlink/MailSender.h"

namespace {

TEST(MailSender, TheCommandDataIsEscapedJsonInTheServersOrder) {
  TEmailSender account;
  account.address = QStringLiteral("biuro@hurtownia-zdroj.pl");
  TLibSendEmail mail(account);
  mail.recipients = QStringLiteral("jan@przyklad.pl");
  // The text holds a quote, a tab, a CR LF pair and a final backslash; the expected JSON escapes
  // each, with CR LF reduced to a single \n.
  mail.body = QStringLiteral("Dzień \"dobry\"\tPanie\r\nJanie\\");
  mail.subject = QStringLiteral("FV/1/2026");
  // This is 2^32 + 7, so an id cut to 32 bits would show up as 7.
  mail.reportId = 4294967303;
  mail.channels.emailTemplateId = 15501;
  // Only the name after the last slash goes into the JSON, and the file itself need not exist for
  // that.
  mail.AddAttachment(QStringLiteral("/tmp/raport \"Q1\".pdf"));
  EXPECT_EQ(mail.BuildCommandJson(),
            QStringLiteral("{\"return_address\":\"biuro@hurtownia-zdroj.pl\",\"address\":"
                           "\"jan@przyklad.pl\",\"content\":\"Dzień \\\"dobry\\\"\\tPanie\\nJanie"
                           "\\\\\",\"subject\":\"FV\\/1\\/2026\",\"filename\":\"raport "
                           "\\\"Q1\\\".pdf\",\"id_sys_report\":4294967303,"
                           "\"id_sys_message_template-email\":15501,"
                           "\"id_sys_message_template-edi\":0,\"id_sys_message_template-sms\":0}"));
  // Two files: no single file name; the row the message concerns follows it.
  mail.AddAttachment(QStringLiteral("/tmp/b.pdf"));
  // The option id is 2^32 + 2, again beyond 32 bits. The row id is sent as a one-element array,
  // and both keys stand between the file name and the report id.
  mail.row = TMailRowRef{4294967298, 15520};
  const QString json = mail.BuildCommandJson();
  EXPECT_TRUE(json.contains(QLatin1String(
      "\"filename\":\"\",\"_sys_id_option\":4294967298,\"_sys_id_row\":[15520],\"id_sys_report\"")))
      << json.toStdString();
}

// The number is matched as a whole after trimming: " 900015 " is recognised, but "20000" is not,
// though it begins like "2000" and "2000000". An empty number means direct SMTP.
TEST(MailSender, CompaniesWhoseMailTheServerSendsAreKnownByNumber) {
  struct Case {
    const char* number;
    bool direct;
  } cases[] = {{"2000", false}, {"2000000", false}, {" 900015 ", false}, {"1011368", false},
               {"1001", true},  {"20000", true},    {"", true}};
  for (const Case& c : cases)
    EXPECT_EQ(TLibSendEmail::UseDirectSmtp(QString::fromUtf8(c.number)), c.direct) << c.number;
}

// The order of the offer does not matter: LOGIN wins over PLAIN even when listed second, and both
// CRAM-MD5 and EXTERNAL win over LOGIN. Names match in any letter case and come back in capitals;
// with nothing in common the result is empty.
TEST(MailSender, TheFirstMechanismInOurOrderThatTheServerOffersIsChosen) {
  struct Case {
    QStringList offered;
    const char* chosen;
  } cases[] = {
      {{"PLAIN", "LOGIN"}, "LOGIN"},
      {{"PLAIN", "LOGIN", "CRAM-MD5"}, "CRAM-MD5"},
      {{"EXTERNAL", "PLAIN", "LOGIN"}, "EXTERNAL"},
      {{"plain"}, "PLAIN"},
      {{"XOAUTH2", "GSSAPI"}, ""},
      {{}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TLibSendEmail::ChooseSaslMechanism(c.offered), QString::fromUtf8(c.chosen))
        << c.offered.join(' ').toStdString();
}

// Both commas and semicolons separate addresses, a display name is dropped in favour of the part
// in angle brackets, and empty pieces vanish, so ";;" adds no entry.
TEST(MailSender, AddressListsGiveTheBareAddresses) {
  EXPECT_EQ(TLibSendEmail::SplitAddresses(QStringLiteral("a@b.pl, Jan Nowak <jan@c.pl>;; d@e.pl ")),
            QStringList({"a@b.pl", "jan@c.pl", "d@e.pl"}));
  EXPECT_TRUE(TLibSendEmail::SplitAddresses(QStringLiteral(" , ")).isEmpty());
}

TEST(MailSender, HeadersCarryNoLineBreaksAndPolishTextIsEncoded) {
  // The line break becomes one space, so the text after it stays part of the subject instead of
  // starting a Bcc header of its own.
  EXPECT_EQ(EncodeMailHeader(QStringLiteral("Faktura\r\nBcc: x@y.pl")),
            QByteArray("Faktura Bcc: x@y.pl"));
  // The four letters take seven bytes in UTF-8, which Base64 turns into twelve characters inside
  // the encoded word.
  EXPECT_EQ(EncodeMailHeader(QStringLiteral("Żółw")), QByteArray("=?UTF-8?B?xbvDs8WCdw==?="));
}

// An account on the loopback address. The default password is the one the helper accepts; a test
// passes another to make the login fail.
struct TAccount {
  TEmailSender sender;
  explicit TAccount(int port, const QString& password = QStringLiteral("Tajne!haslo1")) {
    sender.host = QStringLiteral("127.0.0.1");
    sender.port = static_cast<quint16>(port);
    sender.user = QStringLiteral("biuro");
    sender.password = password;
    sender.address = QStringLiteral("biuro@hurtownia-zdroj.pl");
    sender.name = QStringLiteral("Hurtownia Zdrój");
  }
};

// The path is returned even if writing fails, and it is valid only while the folder object lives,
// since the folder is removed with it.
QString WriteFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder.filePath(name);
  QFile file(path);
  if (file.open(QIODevice::WriteOnly)) file.write(bytes);
  return path;
}

TEST(MailSender, AnHtmlMessageWithTwoPdfsReachesTheServerOverStartTls) {
  TLocalServer server(QStringLiteral("smtp"));
  ASSERT_GT(server.Port(), 0);
  QTemporaryDir files;
  // 3009 bytes, mostly control characters, so the attachment compares equal only if its transfer
  // encoding keeps binary data intact. The second file has no final newline, so an added one would
  // show.
  const QByteArray original = QByteArray("%PDF-1.4\n") + QByteArray(3000, '\x01');
  const QByteArray copy = QByteArray("%PDF-1.4\nkopia");
  TAccount account(server.Port());
  TLibSendEmail mail(account.sender);
  // The helper's certificate comes from the test's own authority, so without this file the
  // connection is refused, as the untrusted case below shows.
  mail.SetCaFile(server.CaFile());
  mail.html = true;
  mail.recipients = QStringLiteral("jan.kowalski@przyklad.pl");
  mail.blindCopy = QStringLiteral("archiwum@hurtownia-zdroj.pl");
  mail.subject = QStringLiteral("Faktura FV/12/2026 – zażółć");
  mail.body = QStringLiteral("Dzień dobry!<br><br>-- <br>Stopka");
  mail.AddAttachment(WriteFile(files, QStringLiteral("faktura_oryginal.pdf"), original));
  mail.AddAttachment(WriteFile(files, QStringLiteral("faktura_kopia.pdf"), copy));
  // An assertion rather than an expectation, because without a sent message the recorded files
  // read below would not exist.
  ASSERT_NO_THROW(mail.SendBySmtp());
  EXPECT_FALSE(mail.failed);
  // LOGIN comes before PLAIN, which is all the server offers.
  EXPECT_EQ(server.Read(QStringLiteral("mechanisms.txt")), QByteArray("LOGIN\n"));
  EXPECT_EQ(server.Read(QStringLiteral("envelope-0.txt")),
            QByteArray("from biuro@hurtownia-zdroj.pl\nto jan.kowalski@przyklad.pl\n"
                       "to archiwum@hurtownia-zdroj.pl\n"));
  const QJsonObject summary = server.Json(QStringLiteral("mail-0.eml.json"));
  EXPECT_EQ(summary[QStringLiteral("subject")].toString(),
            QStringLiteral("Faktura FV/12/2026 – zażółć"));
  EXPECT_EQ(summary[QStringLiteral("from")].toString(),
            QStringLiteral("Hurtownia Zdrój <biuro@hurtownia-zdroj.pl>"));
  EXPECT_EQ(summary[QStringLiteral("to")].toString(), QStringLiteral("jan.kowalski@przyklad.pl"));
  // The blind copy is in the envelope only.
  EXPECT_EQ(summary[QStringLiteral("bcc")].toString(), QString());
  EXPECT_EQ(summary[QStringLiteral("type")].toString(), QStringLiteral("multipart/mixed"));
  const QJsonArray parts = summary[QStringLiteral("parts")].toArray();
  // The body and two attachments; stopping here on another count keeps the indexes below valid.
  ASSERT_EQ(parts.size(), 3);
  const QJsonObject body = parts[0].toObject();
  EXPECT_EQ(body[QStringLiteral("type")].toString(), QStringLiteral("text/html"));
  EXPECT_EQ(body[QStringLiteral("charset")].toString(), QStringLiteral("utf-8"));
  EXPECT_EQ(body[QStringLiteral("encoding")].toString(), QStringLiteral("8bit"));
  // The summary names a file holding each part's content, so the bytes are compared from there and
  // not from the JSON.
  QFile bodyFile(body[QStringLiteral("file")].toString());
  ASSERT_TRUE(bodyFile.open(QIODevice::ReadOnly));
  // For an HTML message the sender puts a head element in front of the given body, which itself
  // arrives unchanged.
  EXPECT_EQ(QString::fromUtf8(bodyFile.readAll()),
            QStringLiteral("<head><meta http-equiv=\"Content-Type\" content=\"text/html\"; "
                           "charset=\"utf-8\"></head>Dzień dobry!<br><br>-- <br>Stopka"));
  const QByteArray expected[] = {original, copy};
  const char* names[] = {"faktura_oryginal.pdf", "faktura_kopia.pdf"};
  // Part 0 is the body, so attachment i is part i + 1, in the order the files were added.
  for (int i = 0; i < 2; ++i) {
    const QJsonObject part = parts[i + 1].toObject();
    EXPECT_EQ(part[QStringLiteral("type")].toString(), QStringLiteral("application/pdf"));
    EXPECT_EQ(part[QStringLiteral("filename")].toString(), QString::fromUtf8(names[i]));
    QFile content(part[QStringLiteral("file")].toString());
    ASSERT_TRUE(content.open(QIODevice::ReadOnly));
    EXPECT_EQ(content.readAll(), expected[i]) << names[i];
  }
}

TEST(MailSender, FailuresRaiseWithoutThePasswordAndSendNothing) {
  TLocalServer server(QStringLiteral("smtp"));
  ASSERT_GT(server.Port(), 0);
  // The cases share one server, so their order matters: the wrong password comes first and leaves
  // LOGIN in the record, and the two later cases expect to find that text unchanged.
  struct Case {
    const char* what;
    QString password;
    bool trusted;
    const char* recipients;
    const char* mechanisms;
  } cases[] = {
      {"wrong password", QStringLiteral("Zle!haslo9"), true, "a@b.pl", "LOGIN\n"},
      // The password never goes to a server whose certificate the system does not trust.
      {"untrusted server", QStringLiteral("Tajne!haslo1"), false, "a@b.pl", "LOGIN\n"},
      {"no recipient", QStringLiteral("Tajne!haslo1"), true, " ; ", "LOGIN\n"},
  };
  for (const Case& c : cases) {
    TAccount account(server.Port(), c.password);
    TLibSendEmail mail(account.sender);
    if (c.trusted) mail.SetCaFile(server.CaFile());
    mail.recipients = QString::fromUtf8(c.recipients);
    mail.body = QStringLiteral("x");
    try {
      mail.SendBySmtp();
      // Reached only if sending did not throw. It records a failure without ending the loop, so
      // the remaining cases still run.
      ADD_FAILURE() << c.what << ": no exception";
    } catch (const EMailSendError& error) {
      // The message may be shown or logged, so it must not contain the password the case used.
      EXPECT_FALSE(error.Message().contains(c.password)) << c.what;
    }
    // Only the first case reaches the authentication.
    EXPECT_EQ(server.Read(QStringLiteral("mechanisms.txt")), QByteArray(c.mechanisms)) << c.what;
  }
  // The first message accepted would be numbered 0, so the absence of this file shows that none of
  // the three cases delivered anything.
  EXPECT_FALSE(server.Has(QStringLiteral("mail-0.eml")));
}

}  // namespace
