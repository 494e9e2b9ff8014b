/*
 * Runs links against a scripted peer and checks the bytes sent, the windows shown and the result
 * the caller gets. A test opens peer and link, scripts the peer's steps, sends orders with
 * SendOrderAndWait and then reads the frames the peer recorded. A lost connection leads to a new
 * one, a sign-in and a second sending if the order allows it, otherwise to a failure. The main
 * link reports failures in windows and EAbort, a background link through the answer object or
 * PException. Settings, session and main link are process-wide, so teardown and loops must drop a
 * link before its peer goes.
 */
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QtEndian>
#include <chrono>
#include <memory>
#include <thread>

#include <sys/stat.h>

#include "LinkFixture.h"
#include "foundation/PTimer.h"
#include "platform/PException.h"
#include "platform/PModal.h"
#include "platform/PTcpClient.h"
#include "serverlink/Answers.h"
#include "serverlink/LinkServices.h"
#include "serverlink/Links.h"
#include "serverlink/PortSender.h"
#include "support/FramePeer.h"
#include "support/ScriptedDialogs.h"

namespace {

using TFraming = TFramePeer::TFraming;

// The peer overwrites the id with that of the request it answers, unless the step says KeepId, so
// the 1 written in these texts does not matter.
const QString kRows =
    QStringLiteral(R"({"id":1,"isresponse":1,"data":{"5":{"id":5,"nazwa":"a"}}})");
const QString kOk = QStringLiteral(R"({"id":1,"isresponse":1,"data":{"success":1}})");
// The session id comes as the string "99" and is kept as the number 99, which the tests read back
// with GetSessionId.
const QString kLoginOk = QStringLiteral(
    R"({"id":2,"isresponse":1,"data":{"success":1,"session_id":"99","msg":"Witaj"}})");
// This and the next two are fragments: a scripted window matches if its text contains them, so the
// error details around them may vary.
const QString kFatal = QStringLiteral("Nastąpi zamknięcie programu.");
const QString kExchangeFailed = QStringLiteral("Wystąpił błąd w komunikacji. Na pytanie");
const QString kFirstQuestion =
    QStringLiteral("Utracono połączenie z serwerem. Czy chcesz odnowić to połączenie?");

using Peer::Words;

// A file that cannot be opened reads as empty, the same as an empty one. Comparisons against
// non-empty content therefore also prove that the file exists.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Holds one peer and one link at a time. Tests that go through several cases call Open for each
// and reset the link at the end of the case.
class PortSenderTest : public LinkTest {
protected:
  // The link goes before the base fixture is torn down, so no link is left alive while the
  // surroundings it worked with are taken apart.
  void TearDown() override {
    link.reset();
    LinkTest::TearDown();
  }

  // A scripted peer and the main link connected to it: a local installation for the plain
  // framing, a remote one for the extended framing.
  void Open(TFraming framing) {
    // The peer has to exist first: its port goes into the settings, and creating the link already
    // connects to it.
    peer = std::make_unique<TFramePeer>(framing);
    UseSettings(peer->Port(), framing == TFraming::Plain);
    link = TPortSender::Create();
    // Reconnection tries follow each other at once, which keeps the tests with several failed
    // tries short.
    link->SetReconnectPause(0);
    // Hands over a plain pointer; the fixture remains the owner and must outlive any use through
    // the global.
    SetMainPortSender(link.get());
  }

  // The order is a read and may be sent again, so tests use it where the link is expected to
  // recover from a lost connection.
  std::unique_ptr<TOrder> Select(const QString& where = QStringLiteral("id>0")) {
    return TSelectFromOrder::CreateForOptionId(100, false, nullptr, where, QString(), 0);
  }
  // An order that must not be repeated, used where a lost connection has to end in a failure.
  std::unique_ptr<TOrder> Update() {
    return TUpdateRowOrder::CreateFor(QStringLiteral(R"({"row":{"id":5}})"), 100);
  }

  // Declared before the link, so that the link is destroyed first even if teardown did not reset
  // it.
  std::unique_ptr<TFramePeer> peer;
  std::unique_ptr<TPortSender> link;
  QTemporaryDir files;
};

TEST_F(PortSenderTest, PlainFraming) {
  Open(TFraming::Plain);
  EXPECT_FALSE(link->IsExtendedFraming());
  // Three zero words come ahead of the answer; the link has to skip them and still find the real
  // length.
  peer->Script({Peer::Answer(kRows).AfterZeroWords(3)});
  std::unique_ptr<TOrder> order = Select();
  // Text and id are read now because the order is moved into the link by the call below.
  const QString request = order->GetMessageText();
  const int id = order->GetSequenceId();
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(std::move(order), rows.get(), true);

  EXPECT_EQ(rows->FindChild(QStringLiteral("5"))->GetChildString(QStringLiteral("nazwa")),
            QStringLiteral("a"));
  const QList<TPeerFrame> frames = peer->Frames();
  ASSERT_EQ(frames.size(), 1);
  // The plain header is a single 32-bit word with the number of UTF-8 bytes of the JSON, which
  // differs from the number of characters as soon as a letter lies outside ASCII.
  EXPECT_EQ(frames[0].header, QList<quint32>{quint32(request.toUtf8().size())});
  EXPECT_EQ(frames[0].json, request);
  // The peer answers with the request's own id.
  const QString answer =
      QString(kRows).replace(QStringLiteral("{\"id\":1,"), QStringLiteral("{\"id\":%1,").arg(id));
  // The kept exchange holds the answer as it came from the peer, with the request's own id in it.
  EXPECT_EQ(link->GetLastExchangeText(),
            QStringLiteral("Q: ") + request + QStringLiteral("\r\n\r\nA: ") + answer);
  EXPECT_TRUE(link->IsConnected());
  EXPECT_FALSE(link->IsBusy());
}

// The answer is kept and parsed as the UTF-8 it came in: letters beyond ASCII and escapes reach
// the rows and the last exchange's text alike.
TEST_F(PortSenderTest, AnswerReadAsUtf8) {
  Open(TFraming::Plain);
  // In this raw string \" and \n are JSON escapes, while the Polish letters and quotation marks
  // are plain UTF-8 of two or three bytes each.
  const QString answer = QStringLiteral(
      R"({"id":1,"isresponse":1,"data":{"7":{"id":7,"nazwa":"Zażółć \"gęślą\" jaźń","uwagi":"„Ź”\n"}}})");
  peer->Script({Peer::Answer(answer)});
  std::unique_ptr<TOrder> order = Select();
  const QString request = order->GetMessageText();
  const int id = order->GetSequenceId();
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(std::move(order), rows.get(), true);

  TJsonValue* row = rows->FindChild(QStringLiteral("7"));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->GetChildString(QStringLiteral("nazwa")), QStringLiteral("Zażółć \"gęślą\" jaźń"));
  // The parser turns the escaped \n into \r\n in the row's value. The kept answer below is the
  // unparsed text and still has the escape.
  EXPECT_EQ(row->GetChildString(QStringLiteral("uwagi")), QStringLiteral("„Ź”\r\n"));
  // The peer answers with the request's own id.
  const QString sent =
      QString(answer).replace(QStringLiteral("{\"id\":1,"), QStringLiteral("{\"id\":%1,").arg(id));
  EXPECT_EQ(link->GetLastAnswer(), sent);
  EXPECT_EQ(link->GetLastExchangeText(),
            QStringLiteral("Q: ") + request + QStringLiteral("\r\n\r\nA: ") + sent);
}

// Sends three orders over one connection, an insert with a file, a download and a plain select, so
// that a file left unread or a wrong length in one would upset the next.
TEST_F(PortSenderTest, ExtendedFramingCarriesFilesBothWays) {
  Open(TFraming::Extended);
  EXPECT_TRUE(link->IsExtendedFraming());
  // The length is given explicitly because the data contains a zero byte, at which the plain
  // literal would end: 4 letters and the bytes 0, 1 and 255 make 7.
  const QByteArray upload("skan\0\x01\xff", 7);
  const QString uploadPath = files.filePath(QStringLiteral("skan.pdf"));
  {
    // The block closes the file, so its bytes are on disk before the link opens it.
    QFile file(uploadPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(upload);
  }
  int writesBegun = 0;
  int readsBegun = 0;
  // The first handler is called as each write or read begins. It refers to local counters, so it
  // has to be removed again before they go out of scope.
  link->SetWorkEvents(
      [&](TWorkMode mode, qint64) { ++(mode == TWorkMode::Write ? writesBegun : readsBegun); },
      nullptr, nullptr);
  // 100006 bytes, ending in a word of its own so that a lost tail shows.
  const QByteArray download = QByteArray(100000, 'x') + "koniec";
  // The folders nowy/folder do not exist in the fresh temporary directory, so saving has to create
  // them.
  const QString savePath = files.filePath(QStringLiteral("nowy/folder/pobrany.pdf"));
  peer->Script(
      {Peer::Answer(kOk).AfterZeroWords(2), Peer::Answer(kOk, download), Peer::Answer(kRows)});

  std::unique_ptr<TOrder> insert =
      TInsertRowOrder::CreateWithFile(QStringLiteral(R"({"row":{"a":"1"}})"), uploadPath, 100);
  const QString insertText = insert->GetMessageText();
  std::unique_ptr<TDBAnswer> inserted = PMake<TDBAnswer>();
  link->SendOrderAndWait(std::move(insert), inserted.get(), false);
  EXPECT_TRUE(inserted->success);

  std::unique_ptr<TAnswer> got = PMake<TAnswer>();
  link->SendOrderAndWait(TGetFileOrder::CreateFor(100, QStringLiteral(R"({"id":7})"), savePath),
                         got.get(), false);
  EXPECT_TRUE(got->success);
  EXPECT_EQ(ReadAll(savePath), download);

  std::unique_ptr<TOrder> select = Select();
  const QString selectText = select->GetMessageText();
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(std::move(select), rows.get(), false);

  // Header, JSON and file of the insert; header and JSON of the others; the file is read too.
  link->SetWorkEvents(nullptr, nullptr, nullptr);
  // Three writes for the insert and two for each of the other orders make 3 + 2 + 2 = 7. For the
  // reads only a lower bound is checked.
  EXPECT_EQ(writesBegun, 7);
  EXPECT_GE(readsBegun, 4);
  const QList<TPeerFrame> frames = peer->Frames();
  ASSERT_EQ(frames.size(), 3);
  const quint32 insertLength = quint32(insertText.toUtf8().size());
  // The extended header has four words: the bytes that follow the first word, a 0, the JSON length
  // and the file length. The 12 stands for the three remaining words, so 100 bytes of JSON with
  // this file give 119, 0, 100, 7.
  EXPECT_EQ(frames[0].header, (QList<quint32>{insertLength + 7 + 12, 0, insertLength, 7}));
  EXPECT_EQ(frames[0].file, upload);
  EXPECT_EQ(frames[0].json, insertText);
  const quint32 selectLength = quint32(selectText.toUtf8().size());
  // Without a file the last word is 0, and the first one counts only the JSON and the 12 header
  // bytes.
  EXPECT_EQ(frames[2].header, (QList<quint32>{selectLength + 12, 0, selectLength, 0}));
  EXPECT_TRUE(frames[2].file.isEmpty());
  EXPECT_TRUE(peer->Errors().isEmpty()) << peer->Errors().join(QLatin1Char('\n')).toStdString();
}

// Four exchanges with a file in each answer: the order's own path, no path at all, a name offered
// and accepted, and a name offered and cancelled. Only the first and third may write to disk.
TEST_F(PortSenderTest, AnAnswerFileGoesOnlyWhereItsOwnOrderSaid) {
  Open(TFraming::Extended);
  const QString first = files.filePath(QStringLiteral("pierwszy.pdf"));
  const QString chosen = files.filePath(QStringLiteral("wybrany.pdf"));
  // With _save_filename the server asks for the user to be offered a save under that name; without
  // it, an answer file that no one requested is dropped.
  const QString offered =
      QStringLiteral(R"({"id":1,"data":{"success":1,"_save_filename":"raport.pdf"}})");
  peer->Script({Peer::Answer(kOk, "one"), Peer::Answer(kOk, "two"), Peer::Answer(offered, "three"),
                Peer::Answer(offered, "four")});

  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link->SendOrderAndWait(TGetFileOrder::CreateFor(100, QStringLiteral(R"({"id":7})"), first),
                         answer.get(), false);
  ASSERT_EQ(ReadAll(first), QByteArray("one"));

  // A later order that names no file must not overwrite the earlier download.
  link->SendOrderAndWait(TCommandOrder::CreateFor(QStringLiteral("raport"), {}, {}, {}, 3),
                         answer.get(), false);
  EXPECT_EQ(ReadAll(first), QByteArray("one"));

  // What the fixture's save dialog returns as the user's choice; an empty text means the user
  // cancelled.
  linkUi.saveAs = chosen;
  link->SendOrderAndWait(TCommandOrder::CreateFor(QStringLiteral("raport"), {}, {}, {}, 3),
                         answer.get(), false);
  EXPECT_EQ(ReadAll(chosen), QByteArray("three"));
  EXPECT_EQ(ReadAll(first), QByteArray("one"));

  // The user cancels the choice.
  linkUi.saveAs.clear();
  link->SendOrderAndWait(TCommandOrder::CreateFor(QStringLiteral("raport"), {}, {}, {}, 3),
                         answer.get(), false);
  // Both offers reached the user, also the cancelled one, while the unrequested file "two" caused
  // no question.
  EXPECT_EQ(linkUi.proposed, QStringList({"raport.pdf", "raport.pdf"}));
  EXPECT_EQ(ReadAll(chosen), QByteArray("three"));
  // All four exchanges ran to their end: dropping a file still means reading its bytes, or the
  // next answer could not be found in the stream.
  EXPECT_EQ(peer->Frames().size(), 4);
}

// The server's name for a file is proposed as a base name only: no folder of its own, no way
// out of the folder the user saves in, no control characters.
TEST_F(PortSenderTest, AServersFileNameIsProposedWithoutItsFolders) {
  // The sent texts are pasted into JSON, so R"(..\\..\\start.bat)" reaches the link as
  // ..\..\start.bat. Both kinds of slash separate folders, and a name ending in one, or made only
  // of dots after it, leaves nothing to propose.
  const struct {
    QString sent, proposed;
  } cases[] = {
      {"raport.pdf", "raport.pdf"},
      {"../../x.xml", "x.xml"},
      {"/etc/cron.d/x", "x"},
      {R"(..\\..\\start.bat)", "start.bat"},
      {R"(C:\\Users\\jan\\faktura FV-1.pdf)", "faktura FV-1.pdf"},
      {"a/..", ""},
      {"..", ""},
      {"folder/", ""},
      {R"(raport\n.pdf)", ""},
      {R"(raport\u0000.pdf)", ""},
  };
  Open(TFraming::Extended);
  // One step per row is queued in advance, in the same order in which the second loop sends its
  // commands.
  for (const auto& c : cases)
    peer->Then(Peer::Answer(R"({"id":1,"data":{"success":1,"_save_filename":")" + c.sent + R"("}})",
                            "plik"));
  const QString chosen = files.filePath(QStringLiteral("wybrany.xml"));
  linkUi.saveAs = chosen;
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  for (const auto& c : cases) {
    // Without this the file of the row before would satisfy the content check at the end.
    QFile::remove(chosen);
    link->SendOrderAndWait(TCommandOrder::CreateFor(QStringLiteral("eksport"), {}, {}, {}, 3),
                           answer.get(), false);
    // Asserted rather than expected, since takeLast below may not be called on an empty list.
    ASSERT_FALSE(linkUi.proposed.isEmpty()) << c.sent.toStdString();
    // Taking the entry out leaves the list empty, so the check above proves for each row that a
    // new proposal was made.
    EXPECT_EQ(linkUi.proposed.takeLast(), c.proposed) << c.sent.toStdString();
    // A refused name still lets the user keep the file under a name of their own.
    EXPECT_EQ(ReadAll(chosen), QByteArray("plik")) << c.sent.toStdString();
  }
}

TEST_F(PortSenderTest, ASelectLostWhileReadingIsSentAgainAfterSigningInAgain) {
  Open(TFraming::Plain);
  // One step for each request the peer will see: the select that gets no answer, the sign-in on
  // the new connection and the select again. No window is scripted, because the first reconnection
  // succeeds by itself.
  peer->Script({Peer::CloseBeforeAnswer(), Peer::Answer(kLoginOk), Peer::Answer(kRows)});
  std::unique_ptr<TOrder> order = Select();
  const QString request = order->GetMessageText();
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(std::move(order), rows.get(), true);

  EXPECT_NE(rows->FindChild(QStringLiteral("5")), nullptr);
  const QList<TPeerFrame> frames = peer->Frames();
  ASSERT_EQ(frames.size(), 3);
  EXPECT_EQ(frames[0].json, request);
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("systemmessagetype":"LOGIN")")));
  // The sign-in is built from the stored credentials, and the quote inside the password is escaped
  // in it.
  EXPECT_TRUE(frames[1].json.contains(
      QStringLiteral(R"("login":"jan","pass":"tajne\"hasło","company_id":"1234")")));
  // The interrupted order itself goes again, on the new connection.
  EXPECT_EQ(frames[2].json, request);
  // The peer numbers its connections from 1, so 2 means that the select did not go out on the lost
  // one.
  EXPECT_EQ(frames[2].connection, 2);
  EXPECT_EQ(GetSessionId(), 99);
  EXPECT_EQ(terminated, 0);
  EXPECT_TRUE(link->IsConnected());
}

// An answer arriving in pieces of any size reads as sent, letters beyond ASCII and escapes split
// anywhere; one cut off in the middle (inside a header word, a letter, an escape or the file) is
// a lost answer: the select goes again after signing in again and gets its own rows whole.
TEST_F(PortSenderTest, AnswersInPiecesOrCutOffMidFrame) {
  const QString answer = QStringLiteral(
      R"({"id":1,"isresponse":1,"data":{"7":{"id":7,"nazwa":"Zażółć \"gęślą\" jaźń",)"
      R"("uwagi":"„Ź”\n\u0105"},"8":{"id":8,"nazwa":"Łódź"}}})");
  const QByteArray file("pdf\0\xc5\x81", 6);
  // One past the first byte of the two-byte letter ż, so a cut there leaves half a letter.
  const qsizetype letter = answer.toUtf8().indexOf("ż") + 1;
  const qsizetype escape = answer.toUtf8().indexOf("\\u0105") + 2;
  // The cut positions count from the start of the frame. The header takes 4 bytes in the plain
  // framing and 16 in the extended one, which is why these are added to the offsets within the
  // answer; + 3 after the whole JSON is the middle of the 6-byte file.
  struct Case {
    const char* name;
    TFraming framing;
    TPeerStep first;  // the first answer's step; cut off steps are followed by a new sign-in
    bool cut;
  } cases[] = {
      {"plain, byte by byte", TFraming::Plain, Peer::Answer(answer).InPieces(1, 0), false},
      {"extended, in pieces of 7", TFraming::Extended, Peer::Answer(answer, file).InPieces(7, 0),
       false},
      {"plain, cut inside the header", TFraming::Plain, Peer::CloseMidAnswer(answer, 2), true},
      {"plain, cut inside a letter", TFraming::Plain, Peer::CloseMidAnswer(answer, 4 + letter),
       true},
      {"extended, cut inside an escape", TFraming::Extended,
       Peer::CloseMidAnswer(answer, 16 + escape, file).InPieces(5, 0), true},
      {"extended, cut inside the file", TFraming::Extended,
       Peer::CloseMidAnswer(answer, 16 + answer.toUtf8().size() + 3, file), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.framing);
    peer->Then(c.first);
    // A cut answer costs a sign-in and a second sending, so these rows need two more steps. The
    // others must manage with the first alone.
    if (c.cut) peer->Then(Peer::Answer(kLoginOk)).Then(Peer::Answer(answer));
    std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
    link->SendOrderAndWait(Select(), rows.get(), true);
    // Both rows are there once: nothing read before the cut is left over or added twice.
    EXPECT_EQ(rows->Count(), 2);
    TJsonValue* row = rows->FindChild(QStringLiteral("7"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetChildString(QStringLiteral("nazwa")),
              QStringLiteral("Zażółć \"gęślą\" jaźń"));
    EXPECT_EQ(row->GetChildString(QStringLiteral("uwagi")), QStringLiteral("„Ź”\r\ną"));
    EXPECT_EQ(rows->FindChild(QStringLiteral("8"))->GetChildString(QStringLiteral("nazwa")),
              QStringLiteral("Łódź"));
    EXPECT_EQ(peer->Connections(), c.cut ? 2 : 1);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(link->IsConnected());
    EXPECT_TRUE(peer->Errors().isEmpty()) << peer->Errors().join(QLatin1Char('\n')).toStdString();
    // The link has to go before Open replaces the peer it is connected to.
    link.reset();
  }
}

// An unreadable answer to the sign-in after a reconnection is shown before the program ends.
TEST_F(PortSenderTest, AnUnreadableAnswerToSigningInAgainIsShownBeforeTheEnd) {
  Open(TFraming::Plain);
  peer->Script({Peer::CloseBeforeAnswer(), Peer::Answer(QStringLiteral("<html>502</html>"))});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  // Starts at -1, so the check for 0 below fails both if the window never appeared and if the
  // program had already been ended by then.
  int terminatedWhenShown = -1;
  {
    ScriptedDialogs dialogs;
    // The callback runs while the window is shown and notes whether the end of the program had
    // been requested by that moment.
    dialogs.Expect(QStringLiteral("Odpowiedź serwera jest nieczytelna"), TModalResult::Ok,
                   [&](const TModalRequest&) { terminatedWhenShown = terminated; });
    dialogs.Expect(kExchangeFailed, TModalResult::Ok);
    EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), true), EAbort);
    EXPECT_TRUE(dialogs.AllAnswered());
  }
  EXPECT_EQ(terminatedWhenShown, 0);
  EXPECT_EQ(terminated, 1);
  // The select and the sign-in. After an unreadable sign-in the select must not go out again.
  EXPECT_EQ(peer->Frames().size(), 2);
}

TEST_F(PortSenderTest, ASelectLostWhileWritingIsSentAgainAfterSigningInAgain) {
  Open(TFraming::Plain);
  // The peer reads 1000 bytes and resets the connection, so the first select never becomes a
  // complete frame.
  peer->Script({Peer::ResetWhileReading(1000), Peer::Answer(kLoginOk), Peer::Answer(kRows)});
  // Far more than the socket buffers hold, so that the write itself fails.
  std::unique_ptr<TOrder> order = TSelectFromOrder::CreateForOptionId(
      100, false, nullptr, QString(),
      QStringLiteral(R"({"blob":")") + QString(8 * 1024 * 1024, QLatin1Char('x')) +
          QStringLiteral("\"}"),
      0);
  const QString request = order->GetMessageText();
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(std::move(order), rows.get(), false);

  EXPECT_NE(rows->FindChild(QStringLiteral("5")), nullptr);
  const QList<TPeerFrame> frames = peer->Frames();
  // Only the sign-in and the second sending were received whole; the broken first one is not among
  // the frames.
  ASSERT_EQ(frames.size(), 2);
  EXPECT_TRUE(frames[0].json.contains(QLatin1String("LOGIN")));
  // Compared as a bool so that a failure does not print two texts of 8 MiB.
  EXPECT_TRUE(frames[1].json == request);
  EXPECT_EQ(terminated, 0);
}

// An update may have taken effect on the server before the connection was lost, so the link does
// not try again, whether the loss came while reading or while writing.
TEST_F(PortSenderTest, AnUpdateLostOnTheWayEndsTheProgram) {
  struct Case {
    const char* name;
    TPeerStep step;
    // The number of letters put into the row's opis value. Ten go out at once, whereas 8 MiB
    // exceed the socket buffers and make the write itself fail.
    int whereSize;
    const char* errorText;
  } cases[] = {
      {"while reading", Peer::CloseBeforeAnswer(), 10, "Połączenie z usługą zostało zamknięte."},
      {"while writing", Peer::ResetWhileReading(1000), 8 * 1024 * 1024,
       "Utracono połączenie z usługą(kod "},
  };
  for (const Case& c : cases) {
    Open(TFraming::Plain);
    // The counter belongs to the fixture and runs on through the cases, so each one starts it from
    // 0.
    terminated = 0;
    peer->Script({c.step});
    std::unique_ptr<TOrder> order = TUpdateRowOrder::CreateFor(
        QStringLiteral(R"({"row":{"opis":")") + QString(c.whereSize, QLatin1Char('y')) +
            QStringLiteral("\"}}"),
        100);
    std::unique_ptr<TDBAnswer> answer = PMake<TDBAnswer>();
    {
      ScriptedDialogs dialogs;
      dialogs.Expect(kFatal, TModalResult::Close);
      dialogs.Expect(kExchangeFailed, TModalResult::Ok);
      EXPECT_THROW(link->SendOrderAndWait(std::move(order), answer.get(), true), EAbort);
      // Asserted, because the windows are read by index below: first the failure itself, then the
      // text that quotes the request and the answer.
      ASSERT_EQ(dialogs.Seen().size(), 2) << c.name;
      EXPECT_EQ(dialogs.Seen()[0].kind, QStringLiteral("TDBAnwerHandleDialog")) << c.name;
      EXPECT_TRUE(dialogs.Seen()[0].text.contains(QString::fromUtf8(c.errorText))) << c.name;
      EXPECT_TRUE(dialogs.Seen()[1].text.contains(QStringLiteral("\"action\":\"update\"")))
          << c.name;
      EXPECT_TRUE(dialogs.Seen()[1].text.contains(QStringLiteral("\r\nodpowiedź:\r\n"))) << c.name;
    }
    EXPECT_FALSE(answer->success) << c.name;
    EXPECT_EQ(terminated, 1) << c.name;
    EXPECT_FALSE(link->IsConnected()) << c.name;
    // Still the first connection: the link did not even try to reconnect.
    EXPECT_EQ(peer->Connections(), 1) << c.name;
    link.reset();
  }
}

TEST_F(PortSenderTest, NoToTheReconnectionQuestionEndsTheProgram) {
  Open(TFraming::Plain);
  // The open connection is not affected; the port is read again only when the link reconnects, and
  // then nobody listens there.
  config->port = quint16(DeadPort());
  peer->Script({Peer::CloseBeforeAnswer()});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(kFirstQuestion, TModalResult::No);
    dialogs.Expect(kFatal, TModalResult::Close);
    dialogs.Expect(kExchangeFailed, TModalResult::Ok);
    EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), true), EAbort);
  }
  EXPECT_EQ(terminated, 1);
  // The caller's object must not hold anything that could pass for an empty result of a successful
  // select.
  EXPECT_EQ(rows->Count(), 0);
}

TEST_F(PortSenderTest, WithoutTheShellTheLinkAsksNobodyAndEndsNothing) {
  // Without the interface the link has no one to put the reconnection question to, and it behaves
  // as if the answer were no.
  standIns.Install<ILinkUserInterface>(nullptr);
  Open(TFraming::Plain);
  config->port = quint16(DeadPort());
  peer->Script({Peer::CloseBeforeAnswer()});
  std::unique_ptr<TJsonValue> rows(PNew<TJsonValue>());
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(kFatal, TModalResult::Close);
    dialogs.Expect(kExchangeFailed, TModalResult::Ok);
    EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), true), EAbort);
    for (const TModalRequest& request : dialogs.Seen())
      EXPECT_FALSE(request.text.contains(kFirstQuestion));
  }
  // Ending the program also goes through the interface, so without one the failure reaches the
  // caller only as EAbort.
  EXPECT_EQ(terminated, 0);
  EXPECT_FALSE(link->IsConnected());
}

TEST_F(PortSenderTest, YesToTheReconnectionQuestionSignsInAgain) {
  Open(TFraming::Plain);
  // Kept so that the callback below can point the settings back at the peer.
  const quint16 peerPort = peer->Port();
  config->port = quint16(DeadPort());
  peer->Script({Peer::CloseBeforeAnswer(), Peer::Answer(kLoginOk), Peer::Answer(kRows)});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  {
    ScriptedDialogs dialogs;
    // The callback runs while the question is open, in the middle of the outer exchange and on the
    // same thread.
    dialogs.Expect(kFirstQuestion, TModalResult::Yes, [&](const TModalRequest&) {
      // While the link asks, it refuses a second exchange of the same thread.
      std::unique_ptr<TJsonValue> other = PMake<TJsonValue>();
      // The inner catch checks the message and throws on, so that the macro around it can check
      // the type as well.
      EXPECT_THROW(
          {
            try {
              link->SendOrderAndWait(Select(), other.get(), false);
            } catch (const PException& e) {
              EXPECT_EQ(
                  e.Message(),
                  QStringLiteral("Podwójne użycie tego samego portu do komunikacji z serwerem."));
              throw;
            }
          },
          PException);
      // Restored before the question returns Yes, so that the try that follows finds the peer
      // again.
      config->port = peerPort;
    });
    link->SendOrderAndWait(Select(), rows.get(), true);
  }
  EXPECT_NE(rows->FindChild(QStringLiteral("5")), nullptr);
  EXPECT_EQ(terminated, 0);
  // The lost select, the sign-in and the select once more. The order refused during the question
  // left no frame.
  ASSERT_EQ(peer->Frames().size(), 3);
  EXPECT_EQ(peer->Frames()[2].connection, 2);
}

// The first failed connect brings the plain question, and the next four bring the question with
// their number, 2 to 5. Each Yes leads to another try, and when the sixth fails the link gives up
// without asking.
TEST_F(PortSenderTest, TheUserIsAskedAgainAfterEachFailedTryUntilTheSixthConnectFails) {
  Open(TFraming::Plain);
  config->port = quint16(DeadPort());
  peer->Script({Peer::CloseBeforeAnswer()});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(kFirstQuestion, TModalResult::Yes);
    for (int attempt = 2; attempt <= 5; ++attempt)
      dialogs.Expect(
          QStringLiteral(
              "Próba (%1) odzyskania połączenia się nie powiodła. Czy chcesz spróbować ponownie?")
              .arg(attempt),
          TModalResult::Yes);
    // The window after the last try names the connection error and offers no further choice; the
    // one after it quotes the exchange that failed.
    dialogs.Expect(QStringLiteral("Utracono połączenie z usługą(kod "), TModalResult::Close);
    dialogs.Expect(kExchangeFailed, TModalResult::Ok);
    EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), true), EAbort);
  }
  EXPECT_EQ(terminated, 1);
}

// Success 0 in the answer to the renewed sign-in is final: there is no second attempt with the
// same credentials.
TEST_F(PortSenderTest, ARefusedSignInEndsTheProgram) {
  Open(TFraming::Plain);
  peer->Script(
      {Peer::CloseBeforeAnswer(),
       Peer::Answer(QStringLiteral(R"({"id":2,"data":{"success":0,"msg":"Błędne hasło"}})"))});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(kFatal, TModalResult::Close);
    dialogs.Expect(kExchangeFailed, TModalResult::Ok);
    EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), true), EAbort);
  }
  EXPECT_EQ(terminated, 1);
  // The select and the refused sign-in; without a session the select is not repeated.
  EXPECT_EQ(peer->Frames().size(), 2);
}

// A length beyond the limit is refused as soon as the header is read, before memory is taken or
// bytes are awaited. The stream can no longer be followed after that, so the program ends.
TEST_F(PortSenderTest, AnAbsurdAnswerLengthEndsTheExchangeWithoutReadingIt) {
  struct Case {
    TFraming framing;
    // The lengths are 2147483632 for the plain JSON, 1342177280 for the extended JSON and
    // 4026531840 for the file. The last one would be negative if taken as a signed 32-bit number.
    QByteArray bytes;
  } cases[] = {
      {TFraming::Plain, Words({0x7FFFFFF0u}) + "{\"data\":{}}"},
      {TFraming::Extended, Words({12, 0, 0x50000000u, 0}) + "{\"data\":{}}"},
      {TFraming::Extended, Words({12, 0, 2, 0xF0000000u}) + "{}"},
  };
  for (const Case& c : cases) {
    Open(c.framing);
    terminated = 0;
    // Garbage sends the bytes just as they are, without a header or a corrected id.
    peer->Script({Peer::Garbage(c.bytes)});
    std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
    {
      ScriptedDialogs dialogs;
      dialogs.Expect(
          QStringLiteral("Niespodziewanie utracono połączenie z usługą - Nieprawidłowa długość"),
          TModalResult::Close);
      dialogs.Expect(kExchangeFailed, TModalResult::Ok);
      EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), false), EAbort);
    }
    EXPECT_EQ(terminated, 1);
    link.reset();
  }
}

// Servers that take the request and then fall silent, in the middle of a frame or before it:
// after a while the user is asked whether to break the link; waiting on asks again later, and
// breaking it signs in again and sends the select once more. The test's patience is short, so a
// slow machine may be asked again while signing in anew: waiting on then changes nothing.
TEST_F(PortSenderTest, AServerThatFallsSilentIsLeftWhenTheUserSays) {
  const QString silent = QStringLiteral(
      "Serwer nie odpowiada. Czy chcesz zerwać połączenie i zalogować się ponownie?");
  const QByteArray rows = kRows.toUtf8();
  const quint32 length = quint32(rows.size());
  // Each held step sends its bytes and then leaves the connection open without another byte, so
  // only the link's patience can end the wait. The bytes stop before a header, within a word,
  // within a header and within a body.
  struct Case {
    const char* name;
    TFraming framing;
    TPeerStep held;
  } cases[] = {
      {"nothing at all", TFraming::Plain, Peer::Garbage({}).Held()},
      {"a length cut short", TFraming::Plain, Peer::Garbage(Words({length}).left(2)).Held()},
      {"zero words, then nothing", TFraming::Plain, Peer::Garbage(Words({0, 0, 0})).Held()},
      {"a frame cut inside its JSON", TFraming::Plain, Peer::CloseMidAnswer(kRows, 20).Held()},
      {"a short length's garbage, then nothing", TFraming::Plain,
       Peer::Garbage(Words({100}) + "<html>").Held()},
      {"an extended header cut after its lengths", TFraming::Extended,
       Peer::Garbage(Words({length + 12, 0, length})).Held()},
      {"zero words and a whole header, then nothing", TFraming::Extended,
       Peer::Garbage(Words({0, 0, length + 12, 0, length, 0})).Held()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.framing);
    // Set after Open, since each case has a new link with the usual, longer patience.
    link->SetAnswerPatience(100);
    terminated = 0;
    peer->Then(c.held).Then(Peer::Answer(kLoginOk)).Then(Peer::Answer(kRows));
    std::unique_ptr<TJsonValue> answer = PMake<TJsonValue>();
    {
      ScriptedDialogs dialogs;
      // The first answer keeps waiting on the same connection, the second breaks it. Further
      // questions are allowed but not required, and they are answered with waiting.
      dialogs.Expect(silent, TModalResult::No);
      dialogs.Expect(silent, TModalResult::Yes);
      dialogs.Allow(silent, TModalResult::No);
      link->SendOrderAndWait(Select(), answer.get(), true);
      EXPECT_TRUE(dialogs.AllAnswered());
    }
    EXPECT_NE(answer->FindChild(QStringLiteral("5")), nullptr);
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(link->IsConnected());
    // Waiting on opened nothing new; only the Yes led to a second connection.
    EXPECT_EQ(peer->Connections(), 2);
    EXPECT_TRUE(peer->Errors().isEmpty()) << peer->Errors().join(u'\n').toStdString();
    link.reset();
  }
}

// A select against servers whose bytes go wrong: it gets its own answer or a failure it sees,
// never an empty or someone else's answer as success; and a link still in step serves on.
TEST_F(PortSenderTest, FrameScenarios) {
  // A row lists what the peer sends, the windows expected in order and the two outcomes. Fatal
  // means that the stream can no longer be followed; a frame that was complete but unreadable
  // fails the select alone.
  struct Case {
    const char* name;
    TFraming framing;
    // The peer's steps for the select, given the peer and the select's id.
    std::function<QList<TPeerStep>(const TFramePeer&, int)> steps;
    QList<QPair<QString, TModalResult>> dialogs;  // a fragment of each window shown, and its answer
    bool fatal;                                   // the program ends
    bool answered;                                // the select returns its rows
  };
  // 600 nested arrays, well-formed JSON that the parser still refuses for its depth.
  const QString deep = QString(600, QLatin1Char('[')) + QString(600, QLatin1Char(']'));
  const Case cases[] = {
      {"an HTTP text for a header",
       TFraming::Extended,
       [](const TFramePeer&, int) {
         // The first 16 bytes, "HTTP/1.1 400 Bad", are taken for the four header words. The second
         // of them is not 0, which is enough to refuse the header.
         return QList<TPeerStep>{
             Peer::Garbage("HTTP/1.1 400 Bad Request\r\nContent-Type: "
                           "text/html\r\n\r\n<html></html>")};
       },
       {{QStringLiteral("Nieprawidłowy nagłówek odpowiedzi serwera"), TModalResult::Close},
        {kExchangeFailed, TModalResult::Ok}},
       true,
       false},
      {"a second header word that is not 0",
       TFraming::Extended,
       [](const TFramePeer&, int) {
         // Both lengths are right and only the second word is wrong, so this row shows that the 0
         // is really checked.
         const QByteArray json = kRows.toUtf8();
         const quint32 j = quint32(json.size());
         return QList<TPeerStep>{Peer::Garbage(Words({j + 12, 5, j, 0}) + json)};
       },
       {{QStringLiteral("Nieprawidłowy nagłówek odpowiedzi serwera"), TModalResult::Close},
        {kExchangeFailed, TModalResult::Ok}},
       true,
       false},
      {"an answer to an order never sent",
       TFraming::Plain,
       [](const TFramePeer&, int) {
         // KeepId stops the peer from putting in the right id. An answer to an order that was
         // never sent means the two sides are out of step, hence fatal.
         return QList<TPeerStep>{
             Peer::Answer(QStringLiteral(R"({"id":999999,"data":{"7":{"id":7}}})")).KeepId()};
       },
       {{QStringLiteral("nie należy do zlecenia"), TModalResult::Close},
        {kExchangeFailed, TModalResult::Ok}},
       true,
       false},
      {"a second answer to the order before",
       TFraming::Extended,
       [](const TFramePeer& peer, int id) {
         // The frame sent ahead carries the id just below the order's own, so it is taken for a
         // late answer and skipped. Its row 9 must not turn up in the result.
         return QList<TPeerStep>{Peer::Answer(kRows).Before(
             peer.Encode(QStringLiteral(R"({"id":%1,"data":{"9":{"id":9}}})").arg(id - 1)))};
       },
       {},
       false,
       true},
      {"an answer that names no order",
       TFraming::Plain,
       [](const TFramePeer&, int) {
         // Id 0 names no order, and the answer is accepted for the exchange that is waiting.
         return QList<TPeerStep>{
             Peer::Answer(QStringLiteral(R"({"id":0,"data":{"5":{"id":5}}})")).KeepId()};
       },
       {},
       false,
       true},
      {"a body that is not JSON",
       TFraming::Plain,
       [](const TFramePeer&, int) {
         // The frame's length is right and its content is read to the end, so the link stays in
         // step although the text cannot be parsed.
         return QList<TPeerStep>{Peer::Answer(QStringLiteral("<html>Błąd 502</html>"))};
       },
       {{QStringLiteral("Odpowiedź serwera jest nieczytelna"), TModalResult::Close}},
       false,
       false},
      {"an answer cut inside a value",
       TFraming::Extended,
       [](const TFramePeer&, int) {
         // The header gives the length of the shortened text, so this is a whole frame with broken
         // JSON and not a lost connection.
         return QList<TPeerStep>{
             Peer::Answer(QStringLiteral(R"({"id":1,"data":{"5":{"id":5,"nazwa":"a)"))};
       },
       {{QStringLiteral("Odpowiedź serwera jest nieczytelna"), TModalResult::Close}},
       false,
       false},
      {"nesting deeper than the parser goes",
       TFraming::Plain,
       [deep](const TFramePeer&, int) {
         // The braces and brackets all match, so only the depth can be the reason for refusing it.
         return QList<TPeerStep>{
             Peer::Answer(QStringLiteral(R"({"id":1,"data":{"5":)") + deep + QStringLiteral("}}"))};
       },
       {{QStringLiteral("Odpowiedź serwera jest nieczytelna"), TModalResult::Close}},
       false,
       false},
      {"an empty answer",
       TFraming::Extended,
       [](const TFramePeer&, int) { return QList<TPeerStep>{Peer::Answer(QString())}; },
       {{QStringLiteral("Serwer przysłał pustą odpowiedź."), TModalResult::Close}},
       false,
       false},
      {"1 GiB promised, a little sent, then closed",
       TFraming::Plain,
       [](const TFramePeer&, int) {
         // The largest length still allowed passes the header check, unlike the absurd ones in the
         // earlier test. Only 3 MiB follow, in pieces of 256 KiB, before the close, which then
         // counts as a lost answer: the link signs in and sends the select again.
         return QList<TPeerStep>{
             Peer::Garbage(Words({TPortSender::MaxFramePart}) + QByteArray(3 << 20, 'x'))
                 .InPieces(256 * 1024, 0),
             Peer::Answer(kLoginOk), Peer::Answer(kRows)};
       },
       {},
       false,
       true},
      {"the connection lost twice",
       TFraming::Plain,
       [](const TFramePeer&, int) {
         // The first loss is mended without a question. After the second the user is asked and the
         // link signs in once more, but the select is not sent a third time: it fails, and the
         // link stays connected.
         return QList<TPeerStep>{Peer::CloseBeforeAnswer(), Peer::Answer(kLoginOk),
                                 Peer::CloseBeforeAnswer(), Peer::Answer(kLoginOk)};
       },
       {{kFirstQuestion, TModalResult::Yes},
        {QStringLiteral("Nie otrzymano odpowiedzi serwera"), TModalResult::Close}},
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.framing);
    terminated = 0;
    // The order is made before the steps, because they may need its id.
    std::unique_ptr<TOrder> order = Select();
    for (const TPeerStep& step : c.steps(*peer, order->GetSequenceId())) peer->Then(step);
    std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
    bool aborted = false;
    {
      ScriptedDialogs dialogs;
      for (const auto& [fragment, result] : c.dialogs) dialogs.Expect(fragment, result);
      // Caught by hand, since whether the select aborts differs from row to row.
      try {
        link->SendOrderAndWait(std::move(order), rows.get(), false);
      } catch (const EAbort&) {
        aborted = true;
      }
      EXPECT_TRUE(dialogs.AllAnswered());
    }
    EXPECT_EQ(aborted, !c.answered);
    EXPECT_EQ(terminated, c.fatal ? 1 : 0);
    // After a failure that is not fatal the link must still be connected, if need be over a new
    // connection.
    EXPECT_EQ(link->IsConnected(), !c.fatal);
    if (c.answered) {
      EXPECT_NE(rows->FindChild(QStringLiteral("5")), nullptr);
      EXPECT_EQ(rows->FindChild(QStringLiteral("9")), nullptr);
    }
    if (!c.fatal) {
      // In step: the next select gets its own answer.
      peer->Then(Peer::Answer(QStringLiteral(R"({"id":1,"data":{"6":{"id":6}}})")));
      std::unique_ptr<TJsonValue> next = PMake<TJsonValue>();
      link->SendOrderAndWait(Select(), next.get(), false);
      EXPECT_NE(next->FindChild(QStringLiteral("6")), nullptr);
      // Exactly one row: nothing of the answers before was left in the stream or in the link.
      EXPECT_EQ(next->Count(), 1);
    }
    EXPECT_TRUE(peer->Errors().isEmpty()) << peer->Errors().join(QLatin1Char('\n')).toStdString();
    link.reset();
  }
}

TEST_F(PortSenderTest, KeepAliveProbesEndTheWaitForADeadServer) {
  Open(TFraming::Plain);
  // The time after which probes give up on a server that no longer replies; it must be set, and be
  // at most two minutes.
  const int seconds = link->GetDeadPeerSeconds();
  EXPECT_GT(seconds, 0);
  EXPECT_LE(seconds, 120);
  // A reconnected link probes as well.
  peer->Script({Peer::CloseBeforeAnswer(), Peer::Answer(kLoginOk), Peer::Answer(kRows)});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(Select(), rows.get(), false);
  ASSERT_EQ(peer->Connections(), 2);
  // Socket options belong to one socket and do not pass to the next, so the link has to set them
  // again on every new connection.
  EXPECT_EQ(link->GetDeadPeerSeconds(), seconds);
}

TEST_F(PortSenderTest, AKeepAliveTickWithoutTheUserTableGoesTheFailurePath) {
  Open(TFraming::Plain);
  // The tick selects from an option of the fixture; without option 8 that order cannot be built,
  // so the failure arises before anything is written.
  options.remove(8);
  auto owned = std::make_unique<TPTimer>();
  // The link takes over ownership, so a plain pointer is kept to switch the timer on.
  TPTimer* timer = owned.get();
  link->SetKeepAliveTimer(std::move(owned));
  timer->SetEnabled(true);
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(kFatal, TModalResult::Close);
    // A tick comes from a timer and has no caller that could handle an exception, so it must
    // report the failure and return.
    EXPECT_NO_THROW(link->KeepAliveTick());
  }
  EXPECT_EQ(terminated, 1);
  EXPECT_FALSE(link->IsConnected());
  EXPECT_TRUE(peer->Frames().isEmpty());
  // Taken off before the fixture is dismantled, so that no later tick can reach the link.
  link->SetKeepAliveTimer(nullptr);
}

TEST_F(PortSenderTest, AnUploadWhoseFileIsMissingSendsNothing) {
  Open(TFraming::Extended);
  // A single answer is enough, because neither upload may get as far as the peer.
  peer->Script({Peer::Answer(kRows)});
  std::unique_ptr<TDBAnswer> answer = PMake<TDBAnswer>();
  const QString missing = files.filePath(QStringLiteral("brak.pdf"));
  // Written out instead of EXPECT_THROW to compare the message, which has to name the missing
  // path.
  try {
    link->SendOrderAndWait(TInsertRowOrder::CreateWithFile(QStringLiteral("{}"), missing, 100),
                           answer.get(), true);
    ADD_FAILURE() << "the insert went out without its file";
  } catch (const PException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Nie znaleziono pliku do wysłania: ") + missing);
  }
  // The same check must hold when the path is named inside the data of command 22.
  EXPECT_THROW(link->SendOrderAndWait(
                   TCommandOrder::CreateFor(
                       QStringLiteral("wczytaj"), {}, {},
                       QStringLiteral(R"({"file_path":")") + missing + QStringLiteral("\"}"), 22),
                   answer.get(), true),
               PException);
  // The link stays usable.
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(Select(), rows.get(), false);
  // Only the select was received. The file is looked for before the first byte is written, so a
  // refusal leaves no half-sent frame behind.
  EXPECT_EQ(peer->Frames().size(), 1);
  EXPECT_TRUE(link->IsConnected());
}

// A huge answer that is no JSON is shown and kept only in part, so that its error path costs
// no more memory than the answer itself, whatever the peer sends.
TEST_F(PortSenderTest, AHugeUnreadableAnswerReachesNoTextWhole) {
  Open(TFraming::Plain);
  // 67108864 characters, the number the shortened texts must quote as the full length.
  const qsizetype size = qsizetype(64) * 1024 * 1024;
  peer->Script({Peer::Answer(QString(size, QLatin1Char('x')))});
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("nieczytelna"), TModalResult::Ok);
    std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
    EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), true), EAbort);
    ASSERT_EQ(dialogs.Seen().size(), 1);
    // The window quotes both the request and the answer, so its limit is higher than that of the
    // kept exchange.
    EXPECT_LT(dialogs.Seen()[0].text.size(), 8000);
    EXPECT_TRUE(dialogs.Seen()[0].text.contains(QStringLiteral("(długość: 67108864)")));
  }
  const QString exchange = link->GetLastExchangeText();
  EXPECT_LT(exchange.size(), 3000);
  // The first 1000 characters are kept, followed by an ellipsis and the full length.
  EXPECT_TRUE(
      exchange.endsWith(QString(1000, QLatin1Char('x')) + QStringLiteral("… (długość: 67108864)")));
  EXPECT_TRUE(link->IsConnected());
}

TEST_F(PortSenderTest, NoTextShownOrKeptCarriesThePassword) {
  Open(TFraming::Plain);
  SetLoginCredentials(QString(), QString());  // nothing to sign in again with
  peer->Script({Peer::CloseBeforeAnswer()});
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(kFatal, TModalResult::Close);
    dialogs.Expect(kExchangeFailed, TModalResult::Ok);
    // The failing order is itself a sign-in, so the window that quotes the request would show the
    // password if it were not masked.
    EXPECT_THROW(link->SendOrderAndWait(
                     TLoginOrder::CreateFor(QStringLiteral("1234"), QStringLiteral("sekret\\\"x"),
                                            QStringLiteral("jan")),
                     answer.get(), true),
                 EAbort);
    ASSERT_EQ(dialogs.Seen().size(), 2);
    for (const TModalRequest& request : dialogs.Seen()) {
      EXPECT_FALSE(request.text.contains(QLatin1String("sekret"))) << request.text.toStdString();
      EXPECT_TRUE(request.text.contains(QLatin1String(R"("pass":"*****")")))
          << request.text.toStdString();
    }
  }
  EXPECT_FALSE(link->GetLastExchangeText().contains(QLatin1String("sekret")));
  // Masking applies only to texts shown or kept; the peer still gets the real password, with its
  // backslash and quote escaped.
  EXPECT_TRUE(peer->Frames().value(0).json.contains(QLatin1String(R"("pass":"sekret\\\"x")")));
  // The mask has to skip the escaped quote in x\"y to find the end of the value, and it must leave
  // "pass" alone where it is a value and not a name.
  EXPECT_EQ(TPortSender::MaskPassword(QStringLiteral(R"({"a":1,"pass":"x\"y","b":"pass"})")),
            QStringLiteral(R"({"a":1,"pass":"*****","b":"pass"})"));
}

// Five requests get only four answers, as signing out waits for none. The message argument is
// filled from the answer's msg each time.
TEST_F(PortSenderTest, SignInEchoAndSignOut) {
  Open(TFraming::Plain);
  peer->Script(
      {Peer::Answer(kLoginOk),
       Peer::Answer(QStringLiteral(R"({"id":3,"data":{"success":0,"msg":"Błędne hasło"}})")),
       Peer::Answer(QStringLiteral(R"({"id":4,"data":{"msg":"pong"}})")),
       Peer::Answer(QStringLiteral("{}"))});
  QString message;
  EXPECT_TRUE(
      link->Login(QStringLiteral("1234"), QStringLiteral("jan"), message, QStringLiteral("x")));
  EXPECT_EQ(message, QStringLiteral("Witaj"));
  EXPECT_EQ(GetSessionId(), 99);
  // A refused sign-in returns false with the server's text in message; here it shows no window,
  // unlike a refusal during a reconnection.
  EXPECT_FALSE(
      link->Login(QStringLiteral("1234"), QStringLiteral("jan"), message, QStringLiteral("y")));
  EXPECT_EQ(message, QStringLiteral("Błędne hasło"));
  EXPECT_FALSE(link->IsLoginStale());
  EXPECT_TRUE(link->Echo(message, true));
  EXPECT_EQ(message, QStringLiteral("pong"));
  // The peer's last answer is an empty object, and Echo returns false for it.
  EXPECT_FALSE(link->Echo(message, false));
  link->Logout();
  // Logout returns without an answer, so the test waits until the peer has read the fifth frame
  // before looking at it.
  ASSERT_TRUE(peer->WaitForFrames(5));
  EXPECT_TRUE(peer->Frames()[4].json.endsWith(QLatin1String(R"("systemmessagetype":"LOGOUT"})")));
  EXPECT_TRUE(peer->Frames()[2].json.contains(QLatin1String(R"("systemmessagetype":"ECHO")")));
}

TEST_F(PortSenderTest, AFailedConnect) {
  UseSettings(DeadPort(), true);
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(
        QStringLiteral("Nie można podłączyć się do bazy danych. Wystąpił błąd o treści: "),
        TModalResult::Ok);
    // The main link has already shown the reason in its window, so what it throws is the silent
    // EAbort.
    EXPECT_THROW(TPortSender::Create(), EAbort);
  }
  // A worker's link shows nothing: the failure comes back to the caller.
  try {
    TPortSender::CreateSecondary(true);
    ADD_FAILURE() << "connected to nothing";
  } catch (const PException& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Nie można podłączyć się do bazy danych.")));
  }
  // The local-service link fails silently too; its caller tries again.
  LocalServiceSettings().port = DeadPort();
  // The local link throws EAbort as well, but outside the block with the scripted windows, so it
  // must show nothing.
  EXPECT_THROW(TPortSender::CreateLocal(), EAbort);
  // These settings are shared by the whole process and would otherwise send later tests to the
  // dead port.
  LocalServiceSettings() = TLocalServiceSettings();
}

TEST_F(PortSenderTest, KeepAliveAfterAnIdleInterval) {
  Open(TFraming::Plain);
  auto owned = std::make_unique<TPTimer>();
  TPTimer* timer = owned.get();
  timer->SetEnabled(false);
  link->SetKeepAliveTimer(std::move(owned));
  // Attaching the timer sets its interval, so the short one for this test has to be set
  // afterwards.
  EXPECT_EQ(timer->Interval(), KEEP_ALIVE_INTERVAL_MS);
  timer->SetInterval(30);
  // Attaching does not start it; only a finished exchange does.
  EXPECT_FALSE(timer->Enabled());
  peer->Script({Peer::Answer(kOk), Peer::Answer(kRows)});

  // The first exchange starts the timer; the select goes out once the link stays idle.
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link->SendOrderAndWait(TCommandOrder::CreateFor(QStringLiteral("c"), {}, {}, {}, 1), answer.get(),
                         false);
  EXPECT_TRUE(timer->Enabled());
  QElapsedTimer waited;
  waited.start();
  // The tick comes through the event loop, so it has to be run here. The 5 seconds only bound the
  // wait if no tick comes.
  while (peer->Frames().size() < 2 && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Removed at once, so that another tick cannot send a request for which the peer has no step.
  link->SetKeepAliveTimer(nullptr);
  const QList<TPeerFrame> frames = peer->Frames();
  ASSERT_EQ(frames.size(), 2);
  // The keep-alive is an ordinary select with a condition that reads next to nothing: sys_user
  // with id=0.
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(
      R"("order":{"id":"option","action":"select","data":{"name":"sys_user","where":"id=0"}},"checksum":"")")));
}

// The same tests' peer with a link that works for background threads: it is not registered as the
// main one, asks nothing and shows nothing.
class BackgroundLinkTest : public PortSenderTest {
protected:
  void OpenBackground() {
    peer = std::make_unique<TFramePeer>(TFraming::Extended);
    UseSettings(peer->Port(), false);
    // Used in place of Open. Background links are tested against the extended framing, so the
    // settings name a remote installation.
    link = TPortSender::CreateSecondary(true);
  }
};

TEST_F(BackgroundLinkTest, FailuresReachTheCallerWithoutADialog) {
  OpenBackground();
  peer->Script({Peer::Answer(kOk), Peer::CloseBeforeAnswer()});
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link->SendOrderAndWait(Update(), answer.get(), false);
  ASSERT_TRUE(answer->success);

  std::unique_ptr<TAnswer> lost = PMake<TAnswer>();
  // An update is not repeated, and a TAnswer can carry the failure itself, so the call returns
  // with success false and a text instead of throwing.
  link->SendOrderAndWait(Update(), lost.get(), false);  // any dialog would fail the test
  EXPECT_FALSE(lost->success);
  EXPECT_FALSE(lost->msg.isEmpty());
  EXPECT_FALSE(link->IsConnected());
  EXPECT_EQ(terminated, 0);

  // The next exchange pings first, finds the link down and refuses.
  link->SetIdlePingAfter(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::unique_ptr<TAnswer> refused = PMake<TAnswer>();
  // Here the refusal does throw, since the exchange was never begun.
  try {
    link->SendOrderAndWait(Select(), refused.get(), false);
    ADD_FAILURE() << "a down link took an exchange";
  } catch (const PException& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Utracono połączenie z serwerem. Operacja niemożliwa do wykonania."));
  }
  // Just the two updates. Neither a ping nor the select was sent on the link that was known to be
  // down.
  EXPECT_EQ(peer->Frames().size(), 2);
}

TEST_F(BackgroundLinkTest, AnUnreadableAnswerIsAFailureOfItsOwnAndTheLinkServesOn) {
  OpenBackground();
  // The first text is cut inside a value, the second is no JSON at all. The third is a good
  // answer, used only after the loop.
  peer->Script({Peer::Answer(QStringLiteral(R"({"id":1,"data":{"success":1,"msg":"ok)")),
                Peer::Answer(QStringLiteral("<html>nie JSON</html>")), Peer::Answer(kOk)});
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
    // The first text already holds "success":1 before it breaks off; the failure must win over
    // what was read up to there.
    link->SendOrderAndWait(Update(), answer.get(), false);  // any dialog would fail the test
    EXPECT_FALSE(answer->success) << i;
    EXPECT_TRUE(answer->msg.startsWith(QStringLiteral("Odpowiedź serwera jest nieczytelna")))
        << answer->msg.toStdString();
  }
  // Another answer object learns of it too: the exchange raises.
  peer->Then(Peer::Answer(QStringLiteral("{\"id\":1,\"data\":{")));
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  // Takes the good answer left from the script above, which shows that the link stayed in step
  // through two unreadable ones.
  link->SendOrderAndWait(Update(), answer.get(), false);
  EXPECT_TRUE(answer->success);
  // A TJsonValue has no place for a failure, so the exchange throws instead of returning empty
  // rows.
  EXPECT_THROW(link->SendOrderAndWait(Select(), rows.get(), false), PException);
  EXPECT_TRUE(link->IsConnected());
  EXPECT_EQ(terminated, 0);
}

// The background link mends the first loss just as the main one does, with a sign-in and the
// select sent again, and without any window.
TEST_F(BackgroundLinkTest, ASelectIsSentAgainAfterOneSilentReconnection) {
  OpenBackground();
  peer->Script({Peer::CloseBeforeAnswer(), Peer::Answer(kLoginOk), Peer::Answer(kRows)});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(Select(), rows.get(), false);
  EXPECT_NE(rows->FindChild(QStringLiteral("5")), nullptr);
  EXPECT_EQ(peer->Frames().size(), 3);
}

TEST_F(BackgroundLinkTest, IdlePingBeforeAnExchange) {
  // The link's idle time goes by a clock of its own: only the advance below makes it idle.
  TManualTimerClock clock;
  OpenBackground();
  link->SetIdlePingAfter(40);
  // The third answer has rows because the third request is the ping and not an update.
  peer->Script({Peer::Answer(kOk), Peer::Answer(kOk), Peer::Answer(kRows), Peer::Answer(kOk)});
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link->SendOrderAndWait(Update(), answer.get(), false);
  // Exactly the limit of 40 does not count as idle; 41 further on does.
  clock.Advance(40);
  link->SendOrderAndWait(Update(), answer.get(), false);  // not idle: no ping
  clock.Advance(41);
  link->SendOrderAndWait(Update(), answer.get(), false);
  const QList<TPeerFrame> frames = peer->Frames();
  // Three updates and one ping. The ping stands directly before the third update.
  ASSERT_EQ(frames.size(), 4);
  EXPECT_TRUE(frames[1].json.contains(QLatin1String(R"("action":"update")")));
  EXPECT_TRUE(
      frames[2].json.contains(QLatin1String(R"("data":{"name":"sys_user","where":"id=0"})")));
  EXPECT_TRUE(frames[3].json.contains(QLatin1String(R"("action":"update")")));
  EXPECT_TRUE(link->IsConnected());
}

// Here the link still believes it is connected, so the failed ping leads to a new sign-in. A link
// whose loss was already noticed refuses the exchange instead.
TEST_F(BackgroundLinkTest, APingThatFindsTheConnectionResetSignsInAgainAndGoesOn) {
  OpenBackground();
  peer->Script({Peer::Answer(kOk).ThenReset(), Peer::Answer(kLoginOk), Peer::Answer(kRows)});
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  link->SendOrderAndWait(Update(), answer.get(), false);
  // The reset must have happened before the ping, or the ping might still find the connection
  // open.
  ASSERT_TRUE(peer->WaitForClosedConnections(1));
  link->SetIdlePingAfter(0);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(Select(), rows.get(), false);
  EXPECT_NE(rows->FindChild(QStringLiteral("5")), nullptr);
  EXPECT_TRUE(link->IsConnected());
  const QList<TPeerFrame> frames = peer->Frames();
  // The update, the sign-in and the select. The ping went to a closed connection and is not sent
  // again on the new one.
  ASSERT_EQ(frames.size(), 3);
  EXPECT_TRUE(frames[1].json.contains(QLatin1String("LOGIN")));
}

TEST_F(BackgroundLinkTest, SigningOutFromAnotherThreadEndsAWaitingExchange) {
  OpenBackground();
  // Far longer than the exchange may take here; the time limit below would not hold if the worker
  // had to wait for this answer.
  peer->Script({Peer::Answer(kOk).Delayed(4000)});
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  QElapsedTimer waited;
  waited.start();
  std::thread worker([&] { link->SendOrderAndWait(Update(), answer.get(), false); });
  // The sign-out must meet an exchange in progress, so the test waits until the request has
  // arrived and the link reports itself busy.
  ASSERT_TRUE(peer->WaitForFrames(1));
  while (!link->IsBusy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // With another thread's exchange under way it breaks the connection instead of writing a
  // sign-out request.
  link->Logout();
  worker.join();
  // Well below the 4000 of the delayed answer, so the worker was woken by the sign-out and not by
  // the peer.
  EXPECT_LT(waited.elapsed(), 3000);
  EXPECT_FALSE(answer->success);
  EXPECT_EQ(answer->msg,
            QStringLiteral("Utracono połączenie z serwerem. Operacja niemożliwa do wykonania."));
  // Nothing was written into the middle of the worker's exchange.
  EXPECT_EQ(peer->Frames().size(), 1);
}

TEST_F(BackgroundLinkTest, MadeOnceAndSharedByWorkers) {
  peer = std::make_unique<TFramePeer>(TFraming::Extended);
  UseSettings(peer->Port(), false);
  // A single sign-in for two workers: whichever asks first has the link made, and the other gets
  // the same one.
  peer->Script({Peer::Answer(kLoginOk), Peer::Answer(kRows), Peer::Answer(kRows)});
  // Each worker writes only to its own index, and the arrays are read after both have been joined,
  // so they need no lock.
  TPortSender* seen[2] = {nullptr, nullptr};
  bool filled[2] = {false, false};
  int sequence[2] = {0, 0};
  auto work = [&](int index) {
    TPortSender* background = GetBackgroundPortSender();
    seen[index] = background;
    std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
    std::unique_ptr<TOrder> order = Select();
    sequence[index] = order->GetSequenceId();
    // Both threads use the one link at the same time; it has to run the exchanges one after the
    // other and give each its own answer.
    background->SendOrderAndWait(std::move(order), rows.get(), false);
    filled[index] = rows->FindChild(QStringLiteral("5")) != nullptr;
  };
  std::thread first(work, 0);
  std::thread second(work, 1);
  first.join();
  second.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_TRUE(seen[0]->IsBackground());
  EXPECT_TRUE(filled[0]);
  EXPECT_TRUE(filled[1]);
  EXPECT_NE(sequence[0], sequence[1]);
  EXPECT_EQ(peer->Connections(), 1);
  const QList<TPeerFrame> frames = peer->Frames();
  // The sign-in and the two selects, all on one connection. Which select came first is left open.
  ASSERT_EQ(frames.size(), 3);
  EXPECT_TRUE(frames[0].json.contains(QLatin1String("LOGIN")));
  // The shared link is global and not owned by the fixture, so it is released here, while its peer
  // still exists.
  FreeBackgroundPortSender();
}

// Turns the communication log on and moves it into a temporary folder, so that the tests read only
// lines of their own and leave nothing in the user's data folder.
class CommunicationLogTest : public PortSenderTest {
protected:
  void SetUp() override {
    PortSenderTest::SetUp();
    savedDataHome = qgetenv("XDG_DATA_HOME");
    // The log folder is derived from this variable, so it has to be set before a link is asked for
    // it.
    qputenv("XDG_DATA_HOME", dataHome.path().toUtf8());
    SetProgramArguments({QStringLiteral("Velmora"), QStringLiteral("-log")});
  }
  void TearDown() override {
    // The link is dropped first and the variable put back afterwards, so the log folder does not
    // move while the link lives.
    PortSenderTest::TearDown();
    qputenv("XDG_DATA_HOME", savedDataHome);
  }
  // Finds the file by kind and company: port_comm looks for log_port_comm_1234_*.txt. Empty lines
  // are dropped, but a line with a single space stays.
  QStringList LogLines(const QString& kind) {
    QDir folder(link->GetLogFolder());
    QStringList names =
        folder.entryList({QStringLiteral("log_") + kind + QStringLiteral("_1234_*.txt")});
    // No file, or more than one, gives an empty list, on which the callers' checks then fail.
    if (names.size() != 1) return {};
    return QString::fromUtf8(ReadAll(folder.filePath(names.first())))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  QTemporaryDir dataHome;
  QByteArray savedDataHome;
};

TEST_F(CommunicationLogTest, EveryExchangeButTheSignIn) {
  Open(TFraming::Plain);
  EXPECT_TRUE(TPortSender::IsCommunicationLogOn());
  EXPECT_TRUE(link->GetLogFolder().startsWith(dataHome.path()));
  EXPECT_TRUE(link->GetLogFolder().endsWith(QLatin1String("/logs/ViewerComunication/")));
  peer->Script({Peer::Answer(kRows), Peer::Answer(kLoginOk)});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(Select(), rows.get(), false);
  QString message;
  link->Login(QStringLiteral("1234"), QStringLiteral("jan"), message, QStringLiteral("sekret"));
  // The flag decides whether the line is written, so the second call below leaves no trace.
  link->LogCommunication(QStringLiteral("Showmodal"), true);
  link->LogCommunication(QStringLiteral("pominięte"), false);

  const QStringList lines = LogLines(QStringLiteral("port_comm"));
  ASSERT_FALSE(lines.isEmpty());
  QStringList texts;
  // Cuts off the 25 characters of time stamp that start a line; the separator line has none and is
  // taken whole.
  for (const QString& line : lines) texts.append(line == QLatin1String(" ") ? line : line.mid(25));
  // Five lines for the select (separator, request, answer, start and stop of parsing), three for
  // the sign-in, which lacks its request, and Showmodal at the end.
  ASSERT_EQ(texts.size(), 9) << lines.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(texts[0], QStringLiteral(" "));
  EXPECT_TRUE(texts[1].startsWith(QLatin1String("Q: (length: "))) << texts[1].toStdString();
  EXPECT_TRUE(texts[2].startsWith(QLatin1String("A: (length: ")));
  EXPECT_EQ(texts[3], QStringLiteral("Start parse"));
  EXPECT_EQ(texts[4], QStringLiteral("Stop parse"));
  // The sign-in request is left out; its answer is logged.
  EXPECT_TRUE(texts[5].startsWith(QLatin1String("A: (length: ")));
  EXPECT_EQ(texts[8], QStringLiteral("Showmodal"));
  for (const QString& line : lines) EXPECT_FALSE(line.contains(QLatin1String("sekret")));
  EXPECT_TRUE(lines[1].startsWith(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd "))));
}

// A refused update that carried passwords (named like one, spaced, or of a field registered as
// a password) leaves them in no log line, kept text or dialog.
TEST_F(CommunicationLogTest, AFailedUpdateKeepsItsPasswordsOutOfEveryText) {
  Open(TFraming::Plain);
  // Adds a name the mask could not recognise by itself, as is needed for password fields that are
  // called something else.
  TPortSender::AddSecretMemberName(QStringLiteral("pin_kod"));
  peer->Script({Peer::Answer(QStringLiteral("to nie jest JSON"))});
  // Four members are named like a password, with odd spacing or capitals, and one is registered
  // above. In the last member the word is a value, and that has to survive.
  const QString row = QStringLiteral(
      R"({"row":{"id":5,"password":"tajne1","confirm_password" : "tajne2","password2":)"
      R"("tajne3","Pass": "tajne4","pin_kod":"tajne5","nazwa":"password"}})");
  std::unique_ptr<TAnswer> answer = PMake<TAnswer>();
  {
    ScriptedDialogs dialogs;
    dialogs.Expect(QStringLiteral("nieczytelna"), TModalResult::Ok);
    EXPECT_THROW(link->SendOrderAndWait(TUpdateRowOrder::CreateFor(row, 100), answer.get(), true),
                 EAbort);
    ASSERT_EQ(dialogs.Seen().size(), 1);
    EXPECT_FALSE(dialogs.Seen()[0].text.contains(QLatin1String("tajne")))
        << dialogs.Seen()[0].text.toStdString();
    // Only the value is replaced; the name and the spaces around the colon stay as they were.
    EXPECT_TRUE(dialogs.Seen()[0].text.contains(QLatin1String(R"("confirm_password" : "*****")")));
  }
  ASSERT_EQ(peer->Frames().size(), 1);
  // The peer gets the real values: masking touches only what is shown, kept or logged.
  EXPECT_TRUE(peer->Frames()[0].json.contains(QLatin1String("tajne5")));
  const QStringList lines = LogLines(QStringLiteral("port_comm"));
  ASSERT_FALSE(lines.isEmpty());
  const QString texts[] = {link->GetLastRequest(), link->GetLastExchangeText(),
                           TMainLinkState().LastExchangeText(), lines.join(QLatin1Char('\n'))};
  for (const QString& text : texts) {
    EXPECT_FALSE(text.contains(QLatin1String("tajne"))) << text.toStdString();
    // Proves that the request is really in each of the texts, so the check above does not pass
    // merely because a text is empty.
    EXPECT_TRUE(text.contains(QLatin1String(R"("nazwa":"password")"))) << text.toStdString();
  }
}

TEST_F(CommunicationLogTest, TheLogIsItsOwnersAloneUnderAnOrdinaryUmask) {
  // With this mask a file created in the ordinary way would get mode 644 and be readable by
  // others, so the log has to ask for 600 itself.
  const mode_t savedMask = ::umask(022);
  // The mask belongs to the whole process; the guard restores it even if an assertion leaves the
  // test early.
  auto restore = qScopeGuard([savedMask] { ::umask(savedMask); });
  Open(TFraming::Plain);
  peer->Script({Peer::Answer(kRows)});
  std::unique_ptr<TJsonValue> rows = PMake<TJsonValue>();
  link->SendOrderAndWait(Select(), rows.get(), false);
  const QStringList names = QDir(link->GetLogFolder()).entryList(QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  // The mask 0x7077 keeps the owner, group and other bits and leaves out those Qt reports for the
  // current user, which would repeat the owner's.
  for (const QString& name : names)
    EXPECT_EQ(QFileInfo(QDir(link->GetLogFolder()).filePath(name)).permissions() & 0x7077,
              QFile::ReadOwner | QFile::WriteOwner)
        << name.toStdString();
}

TEST_F(CommunicationLogTest, ScriptUse) {
  Open(TFraming::Plain);
  // Gives names to script ids. Id 404 has none, which lets the test see what happens to a script
  // that cannot be named.
  class TLabels : public IScriptLabels {
  public:
    QString ScriptUseLabel(qint64 id) override {
      return id == 404 ? QString() : QStringLiteral("Formularz - skrypt(id:%1)").arg(id);
    }
  } labels;
  // Declared after labels, so that it is destroyed first and the registered pointer does not
  // outlive the object.
  StandIns installed;
  installed.Install<IScriptLabels>(&labels);
  // Making the order already counts as a use; nothing is sent. Script 7 is counted twice, 8 and
  // 404 once each.
  for (qint64 id : {7, 7, 8, 404}) TScriptOrder::CreateFor({}, {}, id);
  link->SaveScriptUseLog();
  // Sorted by rising count, written with five digits: 8 with 1 comes before 7 with 2. The script
  // without a label is left out.
  EXPECT_EQ(LogLines(QStringLiteral("script")),
            (QStringList{QStringLiteral("00001 - \tFormularz - skrypt(id:8)"),
                         QStringLiteral("00002 - \tFormularz - skrypt(id:7)")}));
}

// Tests the choice between the main link and one to a service on this machine, which depends on
// the framing, on the connector file and on whether the service answers.
class LocalServiceTest : public PortSenderTest {
protected:
  // Extra links go first, then the shared settings and the connector file are put back, and only
  // then does the base class drop the main link.
  void TearDown() override {
    FreeExtraPortSenders();
    LocalServiceSettings() = TLocalServiceSettings();
    if (!connector.isEmpty()) QFile::remove(connector);
    // Succeeds only if the folder is empty, so a folder with other content stays.
    QDir(GetExeFolder()).rmdir(QStringLiteral("LocalBin"));
    PortSenderTest::TearDown();
  }
  void InstallConnector() {
    QDir(GetExeFolder()).mkpath(QStringLiteral("LocalBin"));
    connector = GetExeFolder() + QStringLiteral("LocalBin/VelmoraConnector");
    // Opening for writing creates an empty file. Its presence is enough for the link to look for
    // the local service.
    QFile file(connector);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  QString connector;
};

// The plain framing means a local installation, where the main link already talks to this machine
// and no second one is made.
TEST_F(LocalServiceTest, ALocalInstallationUsesTheMainLink) {
  Open(TFraming::Plain);
  EXPECT_EQ(GetLocalServicePortSender(), link.get());
}

// The remote installation would need the local service; without it the user is warned and the
// caller still gets a usable link, never a null pointer.
TEST_F(LocalServiceTest, WithoutTheConnectorTheMainLinkServes) {
  Open(TFraming::Extended);
  ScriptedDialogs dialogs;
  dialogs.Expect(
      QStringLiteral("Próba uruchomienia polecenia lokalnego na serwerze. Brak usługi LocalBin. "
                     "Polecenie nie zostanie wykonane."),
      TModalResult::Ok);
  EXPECT_EQ(GetLocalServicePortSender(), link.get());
}

TEST_F(LocalServiceTest, SignsInOnceToTheRunningService) {
  Open(TFraming::Extended);
  InstallConnector();
  // A second peer beside the main one, so that frames for the service and for the server are
  // recorded apart.
  TFramePeer service(TFraming::Extended);
  LocalServiceSettings().port = service.Port();
  service.Script({Peer::Answer(kLoginOk)});
  TPortSender* local = GetLocalServicePortSender();
  ASSERT_NE(local, link.get());
  EXPECT_TRUE(local->IsLocalService());
  // The second request returns the same link without another sign-in, which the frame count below
  // confirms.
  EXPECT_EQ(GetLocalServicePortSender(), local);
  EXPECT_EQ(service.Frames().size(), 1);
  // Freed here and not just in TearDown, because the peer it is connected to is a local variable
  // and is gone by then.
  FreeExtraPortSenders();
}

TEST_F(LocalServiceTest, GivesUpWhenTheServiceNeverAnswers) {
  Open(TFraming::Extended);
  InstallConnector();
  // Nobody listens on the port, and the zeros keep the tries short, so the questions come at once.
  LocalServiceSettings() = TLocalServiceSettings{DeadPort(), 0, 0};
  ScriptedDialogs dialogs;
  dialogs.Expect(
      QStringLiteral(
          "Trwa uruchamianie lokalnej usługi LocalBin. Uruchomienie trwa dłużej niż zazwyczaj. "
          "Czy próbować ponownie?"),
      TModalResult::Yes);
  // The beginning of the same question, now answered with no: the user is told that the sign-in
  // failed, and the main link is returned instead.
  dialogs.Expect(QStringLiteral("Trwa uruchamianie lokalnej usługi LocalBin."), TModalResult::No);
  dialogs.Expect(
      QStringLiteral(
          "Nie można się zalogować do lokalnej usługi LocalBin. Polecenie nie zostanie wykonane."),
      TModalResult::Ok);
  EXPECT_EQ(GetLocalServicePortSender(), link.get());
  // True even though no connection came about: it tells of the start that was made, not of a
  // service that answers.
  EXPECT_TRUE(LocalServiceStarted());
}

}  // namespace
