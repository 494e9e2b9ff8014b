/*
 * Checks what the service clients put on the wire, and the texts they build. In the posting tests
 * a client sends to a local HTTPS server, which answers with a set reply and stores each request
 * as post-N.txt, counted from 0 for that server. ParsePost then gives back the path, the field
 * names in order and the decoded values. The client must be given the server's CA file before it
 * sends, or the connection is refused. The text builders are called directly, without a server.
 */
#include <gtest/gtest.h>

#include "LocalServers.h"
#include "serverlink/ServiceClients.h"

namespace {

// Each 'a' is one byte in UTF-8, so the argument is also the number of bytes that go into Base64.
QString Ascii(int bytes) { return QString(bytes, QLatin1Char('a')); }

// "Łódź" has four letters but seven UTF-8 bytes, which gives 12 Base64 characters ending in "==",
// and each "=" becomes %3D. "\xfb\xff" stands for two characters of two bytes each, not for two
// raw bytes. An empty text stays empty.
TEST(ServiceClients, FieldValuesAreBase64OfUtf8InLinesOf76ThenPercentEncoded) {
  struct Case {
    QString text;
    QString encoded;
  } cases[] = {
      {QStringLiteral("abc"), QStringLiteral("YWJj")},
      {QStringLiteral("Łódź"), QStringLiteral("xYHDs2TFug%3D%3D")},
      // "+" and "/" of the Base64 alphabet are escaped for the form.
      {QStringLiteral("\xfb\xff"), QStringLiteral("w7vDvw%3D%3D")},
      {QStringLiteral("?>?"), QStringLiteral("Pz4%2F")},
      {QStringLiteral(">>>"), QStringLiteral("Pj4%2B")},
      {QString(), QString()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(THttpClient::EncodeFieldValue(c.text), c.encoded) << c.text.toStdString();
  // 57 bytes fill one line of 76 characters exactly; a 58th starts a second line.
  EXPECT_FALSE(THttpClient::EncodeFieldValue(Ascii(57)).contains(QLatin1String("%0D%0A")));
  const QString two = THttpClient::EncodeFieldValue(Ascii(58));
  // Base64 turns 3 bytes into 4 characters, so 57 bytes give 76. The letters of this text need no
  // percent escape, so the position in the encoded text is still the position in the line.
  EXPECT_EQ(two.indexOf(QLatin1String("%0D%0A")), 76);
  EXPECT_EQ(two.count(QLatin1String("%0D%0A")), 1);
  // 171 bytes fill three lines exactly. Two breaks mean that they stand between lines and none
  // follows the last.
  EXPECT_EQ(THttpClient::EncodeFieldValue(Ascii(57 * 3)).count(QLatin1String("%0D%0A")), 2);
}

TEST(ServiceClients, ForwardedDocumentsArriveNumberedWithTheirCountAndOnlyOKIsSuccess) {
  TLocalServer service(QStringLiteral("https"));
  ASSERT_GT(service.Port(), 0);
  // The length is given because the document is binary: 21 takes in the 20 characters of the
  // literal and its closing zero byte, so a zero byte must survive the trip as well.
  const QByteArray first("%PDF-1.4 pierwszy\n\x01\xff", 21);
  // These 5009 bytes need 88 lines of Base64, so the value must also decode correctly across many
  // line breaks.
  const QByteArray second = QByteArray("%PDF-1.4 ") + QByteArray(5000, 'x');
  struct Case {
    QByteArray reply;
    bool sent;
  } cases[] = {{"OK", true}, {"ok", false}, {"Błąd: brak adresu", false}};
  int number = 0;
  // Each case takes a new client, since added documents belong to the client, but the server is
  // shared, so number runs on from post-0 to post-2. An unwelcome reply makes Send return false
  // without throwing; the request has arrived by then, and the reply stays readable in LastReply.
  for (const Case& c : cases) {
    service.SetReply(c.reply);
    THttpDocumentForwardClient client;
    client.Http().SetCaFile(service.CaFile());
    client.AddDocument(QStringLiteral("faktura_oryginal.pdf"), first);
    client.AddDocument(QStringLiteral("faktura_kopia.pdf"), second);
    EXPECT_EQ(client.Send(QStringLiteral("jan.kowalski@przyklad.pl"),
                          QStringLiteral("Dzień dobry,<br>w załączeniu \"faktura\"."),
                          service.BaseUrl(), QStringLiteral("biuro@orvane-test.pl"), QString(),
                          QStringLiteral("Faktura FV/12/2026")),
              c.sent)
        << c.reply.constData();
    EXPECT_EQ(client.LastReply(), QString::fromUtf8(c.reply));
    const TReceivedPost post = ParsePost(service.Read(QStringLiteral("post-%1.txt").arg(number++)));
    EXPECT_EQ(post.path, QStringLiteral("/forwarddoc"));
    // The blind copy address is empty in this call, so there is no "bcc" field.
    EXPECT_EQ(post.Names(), QStringList({"docname0", "document0", "docname1", "document1",
                                         "recipient", "msg", "title", "doccount", "return"}));
    EXPECT_EQ(post.Decoded(QStringLiteral("docname0")), QByteArray("faktura_oryginal.pdf"));
    EXPECT_EQ(post.Decoded(QStringLiteral("document0")), first);
    EXPECT_EQ(post.Decoded(QStringLiteral("document1")), second);
    EXPECT_EQ(post.Decoded(QStringLiteral("doccount")), QByteArray("2"));
    EXPECT_EQ(QString::fromUtf8(post.Decoded(QStringLiteral("msg"))),
              QStringLiteral("Dzień dobry,<br>w załączeniu \"faktura\"."));
    EXPECT_EQ(post.Decoded(QStringLiteral("return")), QByteArray("biuro@orvane-test.pl"));
  }
}

// The reverse of the test above: without a return address "return" is missing, and "bcc" comes
// last. The empty message is still sent as "msg".
TEST(ServiceClients, OneDocumentIsNumberedZeroAndABlindCopyIsAdded) {
  TLocalServer service(QStringLiteral("https"));
  THttpDocumentForwardClient client;
  client.Http().SetCaFile(service.CaFile());
  client.AddDocument(QStringLiteral("faktura.pdf"), QByteArray("%PDF"));
  EXPECT_TRUE(client.Send(QStringLiteral("a@b.pl"), QString(), service.BaseUrl(), QString(),
                          QStringLiteral("archiwum@orvane-test.pl"), QStringLiteral("T")));
  const TReceivedPost post = ParsePost(service.Read(QStringLiteral("post-0.txt")));
  EXPECT_EQ(post.Names(),
            QStringList({"docname0", "document0", "recipient", "msg", "title", "doccount", "bcc"}));
  EXPECT_EQ(post.Decoded(QStringLiteral("doccount")), QByteArray("1"));
}

// Each case has one thing wrong: the CA file, the scheme or the host name. Send must throw, unlike
// after an unwelcome reply, where it returns false.
TEST(ServiceClients, AServiceThatCannotProveItselfGetsNothing) {
  TLocalServer service(QStringLiteral("https"));
  struct Case {
    const char* what;
    QString caFile;
    QString url;
  } cases[] = {
      // The system's store does not know the test's authority.
      {"untrusted certificate", QString(), service.BaseUrl()},
      {"plain HTTP", service.CaFile(), QStringLiteral("http://127.0.0.1:%1/").arg(service.Port())},
      {"name not in the certificate", service.CaFile(),
       QStringLiteral("https://127.0.0.2:%1/").arg(service.Port())},
  };
  for (const Case& c : cases) {
    THttpDocumentForwardClient client;
    client.Http().SetCaFile(c.caFile);
    client.AddDocument(QStringLiteral("faktura.pdf"), QByteArray("%PDF"));
    EXPECT_THROW(client.Send(QStringLiteral("a@b.pl"), QString(), c.url, QString(), QString(),
                             QStringLiteral("T")),
                 EServicePostError)
        << c.what;
  }
  // One server serves all the cases, so the absence of its first file shows that no request at all
  // was stored.
  EXPECT_FALSE(service.Has(QStringLiteral("post-0.txt")));
}

TEST(ServiceClients, ASupportReportSendsItsFieldsInOrderAndTheScreenshotOnlyWhenAsked) {
  TLocalServer service(QStringLiteral("https"));
  TSupportMailFacts facts;
  facts.companyNumber = QStringLiteral("1001");
  facts.companyName = QStringLiteral("Hurtownia \"Zdrój\" Sp. z o.o.");
  facts.firstName = QStringLiteral("Anna");
  facts.lastName = QStringLiteral("Wiśniewska");
  facts.screenshot = QByteArray("\xff\xd8\xff\xe0 JPEG", 9);
  facts.userDataJson = QStringLiteral("{\"dbnum\":\"1001\"}");
  // The facts carry the screenshot in both rounds, so SetScreenshot alone decides. The round with
  // it comes first and becomes post-0, the one without it post-1.
  for (bool screenshot : {true, false}) {
    THttpMailProxyClient client;
    client.Http().SetCaFile(service.CaFile());
    client.SetScreenshot(screenshot);
    // The result is the text of the server's reply, not a bool. The error text is the first
    // argument and the user's message the second, while "usermsg" goes out before "errmsg".
    EXPECT_EQ(
        client.SendSupportMail(QStringLiteral("Błąd zapisu"), QStringLiteral("Kliknęłam Zapisz"),
                               service.BaseUrl(), QStringLiteral("Raport błędu z bazy nr "),
                               QString(), QStringLiteral("log"), facts),
        QStringLiteral("OK"));
  }
  const TReceivedPost with = ParsePost(service.Read(QStringLiteral("post-0.txt")));
  EXPECT_EQ(with.path, QStringLiteral("/supportmail"));
  EXPECT_EQ(with.Names(),
            QStringList({"log", "usermsg", "errmsg", "mail_title", "screenshot", "userdata"}));
  // The title is the given prefix, the number, " - ", the company name, " od " and the person's
  // name. The prefix brings its own blank at the end.
  EXPECT_EQ(QString::fromUtf8(with.Decoded(QStringLiteral("mail_title"))),
            QStringLiteral("Raport błędu z bazy nr 1001 - Hurtownia \"Zdrój\" Sp. z o.o. od Anna "
                           "Wiśniewska"));
  EXPECT_EQ(with.Decoded(QStringLiteral("screenshot")), facts.screenshot);
  const TReceivedPost without = ParsePost(service.Read(QStringLiteral("post-1.txt")));
  EXPECT_FALSE(without.Names().contains(QStringLiteral("screenshot")));
  // Empty texts are left out.
  THttpMailProxyClient quiet;
  quiet.Http().SetCaFile(service.CaFile());
  // The title is the exception: it is sent even with an empty prefix and empty facts.
  quiet.SendSupportMail(QString(), QStringLiteral("x"), service.BaseUrl(), QString(), QString(),
                        QString(), TSupportMailFacts());
  EXPECT_EQ(ParsePost(service.Read(QStringLiteral("post-2.txt"))).Names(),
            QStringList({"usermsg", "mail_title"}));
}

TEST(ServiceClients, UserDataLeavesOutEmptyMembersAndEscapesTexts) {
  TSupportUserData data;
  data.dbnum = QStringLiteral("1001");
  data.userlogin = QStringLiteral("demo");
  data.editOptionFilter = QStringLiteral("SearchString = \"a\\b\"");
  // A single row goes under "edit_actrow" as an escaped string, not as a nested object.
  data.rows = {QStringLiteral("{\"id\":1}")};
  EXPECT_EQ(
      BuildSupportUserDataJson(data),
      QStringLiteral("{\"dbnum\":\"1001\",\"userlogin\":\"demo\",\"edit_option_filter\":"
                     "\"SearchString = \\\"a\\\\b\\\"\",\"edit_actrow\":\"{\\\"id\\\":1}\"}"));
  // The same data is used again with changes. With rowsSelected set, each row gets its own member,
  // numbered from 0, and the cleared filter disappears from the text.
  data.rowsSelected = true;
  data.rows = {QStringLiteral("1"), QStringLiteral("2")};
  data.editOptionFilter.clear();
  EXPECT_EQ(BuildSupportUserDataJson(data),
            QStringLiteral("{\"dbnum\":\"1001\",\"userlogin\":\"demo\",\"edit_actrow0\":\"1\","
                           "\"edit_actrow1\":\"2\"}"));
  EXPECT_EQ(BuildSupportUserDataJson(TSupportUserData()), QStringLiteral("{}"));
}

// The parts keep a fixed order and are joined by ", ", with no separator left over when one is
// missing. Only the search text is put in quotes.
TEST(ServiceClients, TheFilterDescriptionNamesOnlyTheFiltersSet) {
  struct Case {
    const char* view;
    const char* master;
    const char* search;
    const char* text;
  } cases[] = {
      {"", "", "", ""},
      {"a = 1", "", "", "ViewFilter = a = 1"},
      {"", "id_x = 5", "kow", "MasterDetailFilter = id_x = 5, SearchString = \"kow\""},
      {"a", "b", "c", "ViewFilter = a, MasterDetailFilter = b, SearchString = \"c\""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DescribeOptionFilter(QString::fromUtf8(c.view), QString::fromUtf8(c.master),
                                   QString::fromUtf8(c.search)),
              QString::fromUtf8(c.text));
}

}  // namespace
