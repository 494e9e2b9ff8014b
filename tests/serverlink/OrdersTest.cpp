/*
 * Builds server orders through their factory functions and checks the JSON text each one would
 * send; no test here opens a link or sends anything. Sequence ids come from one counter shared by
 * the order kinds, so expected texts are written with a # that is replaced by the id of the order
 * under test. The options come from the fixture, where id 100 is written as towary, 200 as
 * dziennik and 300 as widok, and the results also depend on its config and admin members. Besides
 * the text, the tests fix which orders may be sent again, which file paths they carry and when
 * building one warns or throws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "LinkFixture.h"
#include "foundation/libGlobalType.h"
#include "foundation/libString.h"
#include "platform/PException.h"
#include "platform/PModal.h"
#include "serverlink/Orders.h"
#include "support/ScriptedDialogs.h"

namespace {

class OrdersTest : public LinkTest {
protected:
  // The envelope with the order's own sequence id put in place of "#".
  static QString Expected(const TOrder* order, QString text) {
    // The search text includes the member name, so a # elsewhere in an envelope stays as it is.
    // With sequence id 42, {"id":#,"checksum":""} becomes {"id":42,"checksum":""}.
    return text.replace(QStringLiteral("\"id\":#"),
                        QStringLiteral("\"id\":") + QString::number(order->GetSequenceId()));
  }
};

// One row of the table below. The order is made only when the loop reaches its row, so it takes
// its sequence id then, and the envelope has to stay a template until that id is known.
struct EnvelopeCase {
  const char* name;
  std::function<std::unique_ptr<TOrder>()> make;
  // UTF-8 text compared character by character, so the order of members and the absence of empty
  // ones matter as much as the values.
  const char* envelope;
};

// Whole texts are compared rather than parsed JSON: a member that moves, an empty member that
// appears or a lost escape fails its row, and c.name tells which row it was.
TEST_F(OrdersTest, EveryOrderKindWritesItsEnvelope) {
  // Written as "work_context":{"a":"x"} in the rows that pass it. The empty one below adds no such
  // member at all.
  TTestWorkContext context(QStringLiteral("a"));
  TTestWorkContext emptyContext{QString()};
  // Many of the lambdas capture by reference, so both contexts must be declared before the table
  // and live until the loop has run.
  const EnvelopeCase cases[] = {
      {"select with every member",
       [&] {
         // User data is given as JSON text and is embedded as an object, not as a quoted string.
         // The view is written as the number 5; the rows that pass 0 for it show that 0 leaves the
         // member out.
         return TSelectFromOrder::CreateForOption(*options[100], false, &context,
                                                  QStringLiteral("nazwa='x'"),
                                                  QStringLiteral(R"({"comp_data":1})"), 5);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"towary","where":"nazwa='x'","view":5,"user_data":{"comp_data":1},"work_context":{"a":"x"}}},"checksum":""})"},
      {"select of a never-cached table reads nothing whole",
       [&] {
         // With no condition, context or request for deleted rows, the order adds "id=0" by
         // itself, so that a table that is never cached is not fetched in full by accident.
         return TSelectFromOrder::CreateForOptionId(200, false, nullptr, QString(), QString(), 0);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"dziennik","where":"id=0"}},"checksum":""})"},
      {"the same with an empty work context",
       [&] {
         // Neither a view nor a context without content counts as narrowing: "id=0" is still
         // added, and view 7 stands beside it.
         return TSelectFromOrder::CreateForOptionId(200, false, &emptyContext, QString(), QString(),
                                                    7);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"dziennik","where":"id=0","view":7}},"checksum":""})"},
      {"the same with deleted rows asked for",
       [&] {
         // Asking for deleted rows lifts the "id=0" condition; show_only_deleted is written
         // instead of a where.
         return TSelectFromOrder::CreateForOptionId(200, true, nullptr, QString(), QString(), 0);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"dziennik","show_only_deleted":1}},"checksum":""})"},
      {"the same with a work context",
       [&] {
         // A context with content lifts the "id=0" condition too, although the where argument is
         // just as empty as before.
         return TSelectFromOrder::CreateForOptionId(200, false, &context, QString(), QString(), 0);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"dziennik","work_context":{"a":"x"}}},"checksum":""})"},
      {"a never-cached live option is no table",
       [&] {
         // The "id=0" condition is for tables only, so this option is selected by its name alone
         // even with every other argument empty.
         return TSelectFromOrder::CreateForOptionId(300, false, nullptr, QString(), QString(), 0);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"widok"}},"checksum":""})"},
      {"a where text is escaped",
       [&] {
         // The where text is a="b\c" and d='e/f' once C++ has read the literal. In the envelope
         // the quotes and the backslash get a backslash in front, and the slash becomes \/, while
         // the single quotes stay bare.
         return TSelectFromOrder::CreateForOptionId(
             100, false, nullptr, QStringLiteral("a=\"b\\c\" and d='e/f'"), QString(), 0);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"towary","where":"a=\"b\\c\" and d='e\/f'"}},"checksum":""})"},
      {"field table", [] { return TSelectFromOrder::CreateForFieldTable(); },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"sys_field"}},"checksum":""})"},
      {"option table", [] { return TSelectFromOrder::CreateForOptionTable(); },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"sys_option"}},"checksum":""})"},
      {"table-domain table", [] { return TSelectFromOrder::CreateForTableDomainTable(); },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"sys_table_domain"}},"checksum":""})"},
      {"paged count select",
       [&] {
         // The flags after the id are, in turn, paging, count only and deleted rows. Paging brings
         // limit_rows and limit_offset, both 30 here, and select_count is written as the string
         // "0" because count only is off.
         return TSelectFromOrderCount::CreateForOptionId(100, true, false, false, nullptr,
                                                         QStringLiteral("id>1"), QString(), 3);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"towary","select_count":"0","limit_rows":30,"limit_offset":30,"where":"id>1","view":3}},"checksum":""})"},
      {"count only, never-cached table without id=0",
       [&] {
         // Without paging there are no limit members. The count flag turns select_count into "1"
         // and the last flag adds show_only_deleted, with no where written for table 200.
         return TSelectFromOrderCount::CreateForOptionId(200, false, true, true, nullptr, QString(),
                                                         QString(), 0);
       },
       R"({"id":#,"order":{"id":"option","action":"select","data":{"name":"dziennik","select_count":"1","show_only_deleted":1}},"checksum":""})"},
      {"select and lock",
       [&] {
         // The members follow the same order as in a plain select: name, where, view, user_data,
         // work_context. Only the action differs.
         return TSelectAndLockOrder::CreateFor(*options[100], &context, QStringLiteral("id=5"),
                                               QStringLiteral(R"({"u":1})"), 2);
       },
       R"({"id":#,"order":{"id":"option","action":"select_and_lock","data":{"name":"towary","where":"id=5","view":2,"user_data":{"u":1},"work_context":{"a":"x"}}},"checksum":""})"},
      {"unlock", [] { return TUnlockOrder::CreateFor(QStringLiteral("5,6"), 100); },
       R"({"id":#,"order":{"id":"option","action":"unlock","data":{"name":"towary","id":100}},"checksum":"","data":{"rows":[5,6]}})"},
      {"insert",
       [] { return TInsertRowOrder::CreateFor(QStringLiteral(R"({"row":{"a":"1"}})"), 100); },
       R"({"id":#,"order":{"id":"option","action":"insert","data":{"name":"towary"}},"checksum":"","data":{"row":{"a":"1"}}})"},
      {"update",
       [] { return TUpdateRowOrder::CreateFor(QStringLiteral(R"({"row":{"id":5}})"), 100); },
       R"({"id":#,"order":{"id":"option","action":"update","data":{"name":"towary","id":100}},"checksum":"","data":{"row":{"id":5}}})"},
      {"delete", [] { return TDeleteRowOrder::CreateFor(QStringLiteral(R"({"id":5})"), 100); },
       R"({"id":#,"order":{"id":"option","action":"delete","data":{"name":"towary","id":100}},"checksum":"","data":{"id":5}})"},
      {"commit", [] { return TCommitRowOrder::CreateFor(QStringLiteral(R"({"id":5})"), 100); },
       R"({"id":#,"order":{"id":"option","action":"commit","data":{"name":"towary","id":100}},"checksum":"","data":{"id":5}})"},
      {"print",
       [] {
         // The single object passed in is wrapped into a one-element rows array, and print_way
         // goes beside it in the outer data member.
         return TPrintRowkOrder::CreateFor(QStringLiteral(R"({"id":5})"), QStringLiteral("pdf"),
                                           100);
       },
       R"({"id":#,"order":{"id":"option","action":"print","data":{"name":"towary","id":100}},"checksum":"","data":{"rows":[{"id":5}],"print_way":"pdf"}})"},
      {"get file",
       [] {
         // The save path does not appear in the envelope. It is local to this machine and stays
         // with the order, where GetAnswerFilePath gives it back.
         return TGetFileOrder::CreateFor(100, QStringLiteral(R"({"id":7})"),
                                         QStringLiteral("/tmp/a.pdf"));
       },
       R"({"id":#,"order":{"id":"file","action":"get","data":{"name":"towary","id":100}},"checksum":"","data":{"id":7}})"},
      {"command with a file",
       [] {
         // Only the base name of the file is sent: /tmp/dir/plik "a".csv becomes file_name plik
         // "a".csv, with its quotes escaped. The third argument becomes work_context inside the
         // order, the fourth the data member outside it.
         return TCommandOrder::CreateFor(
             QStringLiteral("import \"v2\""), QStringLiteral("/tmp/dir/plik \"a\".csv"),
             QStringLiteral(R"({"c":1})"), QStringLiteral(R"({"d":2})"), 5);
       },
       R"({"id":#,"order":{"id":"command","action":"execute","data":{"name":"import \"v2\"","id":5,"file_name":"plik \"a\".csv","work_context":{"c":1}}},"checksum":"","data":{"d":2}})"},
      {"command without file or context",
       [] {
         // Empty arguments leave their members out altogether, the outer data included, rather
         // than writing empty strings or objects.
         return TCommandOrder::CreateFor(QStringLiteral("oblicz"), QString(), QString(), QString(),
                                         9);
       },
       R"({"id":#,"order":{"id":"command","action":"execute","data":{"name":"oblicz","id":9}},"checksum":""})"},
      {"script",
       [] {
         // Script data comes as bare members without braces, and the order adds them: "a":1 is
         // sent as {"a":1}. The script id is written as the string "77", unlike the option ids,
         // which are numbers.
         return TScriptOrder::CreateFor(QStringLiteral(R"("a":1)"), QStringLiteral(R"({"u":1})"),
                                        77);
       },
       R"({"id":#,"order":{"id":"script","action":"execute","data":{"id":"77","user_data":{"u":1}}},"checksum":"","data":{"a":1}})"},
      {"script without data", [] { return TScriptOrder::CreateFor(QString(), QString(), 78); },
       R"({"id":#,"order":{"id":"script","action":"execute","data":{"id":"78"}},"checksum":""})"},
      {"logout", [] { return PMake<TLogoutOrder>(); },
       R"({"id":#,"checksum":"","systemmessagetype":"LOGOUT"})"},
      {"database list", [] { return PMake<TDbListOrder>(); },
       R"({"id":#,"checksum":"","systemmessagetype":"GET_DB_LIST"})"},
  };
  for (const EnvelopeCase& c : cases) {
    // Kept in a variable because Expected needs the id of this very order, not of another one made
    // the same way.
    std::unique_ptr<TOrder> order = c.make();
    EXPECT_EQ(order->GetMessageText().toStdString(),
              Expected(order.get(), QString::fromUtf8(c.envelope)).toStdString())
        << c.name;
  }
}

// The name of the machine differs from run to run, so the expected text is built here, with the
// same escaping the order has to apply. An echo has no order member, only a message type and data.
TEST_F(OrdersTest, EchoCarriesTheComputerName) {
  std::unique_ptr<TOrder> order(TEchoOrder::CreateFor());
  EXPECT_EQ(
      order->GetMessageText(),
      Expected(order.get(),
               QStringLiteral(
                   R"({"id":#,"checksum":"","systemmessagetype":"ECHO","data":{"hostname":")") +
                   EscapeJsonString(GetComputerNameText()) + QStringLiteral("\"}}")));
  EXPECT_FALSE(order->IsResendable());
}

// The sign-in text depends on process-wide state: the program arguments, the session id, the
// protocol level, the config version and the device identity. The rows set the first three anew
// each time.
TEST_F(OrdersTest, LoginData) {
  UseSettings(1617, true);
  // Comes last in the version text, after a possible log mark: "2018-10-15 -log beta".
  config->ver = QStringLiteral("beta");
  const QString host = EscapeJsonString(GetComputerNameText());
  const QString ident = GetDeviceIdentity().trimmed();
  // auth_info is expected only if both the device identity and the computer name are non-empty
  // after trimming. Note that device_name is trimmed, whereas hostname above it in the text is
  // not.
  const QString auth = ident.isEmpty() || GetComputerNameText().trimmed().isEmpty()
                           ? QString()
                           : QStringLiteral(R"(,"auth_info":{"device_ident":")") +
                                 EscapeJsonString(ident) + QStringLiteral(R"(","device_name":")") +
                                 EscapeJsonString(GetComputerNameText().trimmed()) +
                                 QStringLiteral("\"}");
  // The space after the comma belongs to the text. The two closing braces end required_version and
  // data, so auth_info, appended after them, stands beside data in the envelope and not inside it.
  const QString required = QStringLiteral(
      R"(, "required_version":{"viewer":"2018-10-15","server_required":"2018-05-01","database_required":"2018-05-01","server_recommend":"2018-05-01","database_recommend":"2018-05-01"}})");
  // Session 0 writes no session_id, while 55 is written as the string "55". Both -log and -lg.x
  // put " -log" into the version, and -new_protocol leaves the version alone but adds
  // "protocol":"2".
  struct Case {
    QStringList params;
    qint64 session;
    const char* tail;  // the members between "version" and "required_version"
    const char* version;
    int protocol;
  } cases[] = {
      {{}, 0, "", "2018-10-15 beta", 1},
      {{"-log"}, 0, "", "2018-10-15 -log beta", 1},
      {{"-lg.x"}, 55, R"(,"session_id":"55")", "2018-10-15 -log beta", 1},
      {{"-new_protocol"}, 55, R"(,"protocol":"2","session_id":"55")", "2018-10-15 beta", 2},
  };
  for (const Case& c : cases) {
    SetProgramArguments(QStringList{QStringLiteral("Velmora")} + c.params);
    SetSessionId(c.session);
    // Building a sign-in order can raise the level, as the last row does to 2, so each row has to
    // start from 1 for its own result to show.
    SetProtocolLevel(1);
    // The arguments are company, password and login, in that order, though the text writes login,
    // pass and company_id.
    std::unique_ptr<TOrder> order(TLoginOrder::CreateFor(
        QStringLiteral("1234"), QStringLiteral("ta\"j\\ne"), QStringLiteral("jan \"k\"")));
    QString expected =
        QStringLiteral(
            R"({"id":#,"checksum":"","systemmessagetype":"LOGIN","data":{"login":"jan \"k\"","pass":"ta\"j\\ne","company_id":"1234","hostname":")") +
        host + QStringLiteral(R"(","version":")") + QString::fromUtf8(c.version) +
        QStringLiteral("\"") + QString::fromUtf8(c.tail) + required + auth + QStringLiteral("}");
    EXPECT_EQ(order->GetMessageText(), Expected(order.get(), expected))
        << c.params.join(' ').toStdString();
    // Making the order changes the process-wide level as a side effect, before anything has been
    // sent.
    EXPECT_EQ(GetProtocolLevel(), c.protocol);
    EXPECT_TRUE(order->IsResendable());
  }
}

// The exact steps of one hold only while no other order is built between these lines.
// LastOrderSequenceId reports the latest id handed out, whether or not that order was ever sent.
TEST_F(OrdersTest, SequenceIdsGrowByOneWhateverTheKind) {
  std::unique_ptr<TOrder> first = PMake<TLogoutOrder>();
  std::unique_ptr<TOrder> second(TSelectFromOrder::CreateForFieldTable());
  std::unique_ptr<TOrder> third(TEchoOrder::CreateFor());
  EXPECT_GE(first->GetSequenceId(), 1);
  EXPECT_EQ(second->GetSequenceId(), first->GetSequenceId() + 1);
  EXPECT_EQ(third->GetSequenceId(), second->GetSequenceId() + 1);
  EXPECT_EQ(LastOrderSequenceId(), third->GetSequenceId());
}

// A link that loses its connection during an exchange sends a resendable order once more after
// signing in again. Reading twice is harmless, but repeating an update, a command or a script
// could apply it twice.
TEST_F(OrdersTest, WhichOrdersMayBeSentAgain) {
  std::unique_ptr<TOrder> select(TSelectFromOrder::CreateForFieldTable());
  std::unique_ptr<TOrder> count(
      TSelectFromOrderCount::CreateForOptionId(100, false, true, false, nullptr, {}, {}, 0));
  // Counts as resendable like the plain selects, although its action also locks the rows.
  std::unique_ptr<TOrder> lock(
      TSelectAndLockOrder::CreateFor(*options[100], nullptr, QStringLiteral("id=1"), {}, 0));
  std::unique_ptr<TOrder> update(TUpdateRowOrder::CreateFor(QStringLiteral("{}"), 100));
  std::unique_ptr<TOrder> command(TCommandOrder::CreateFor(QStringLiteral("c"), {}, {}, {}, 1));
  std::unique_ptr<TOrder> script(TScriptOrder::CreateFor({}, {}, 1));
  EXPECT_TRUE(select->IsResendable());
  EXPECT_TRUE(count->IsResendable());
  EXPECT_TRUE(lock->IsResendable());
  EXPECT_FALSE(update->IsResendable());
  EXPECT_FALSE(command->IsResendable());
  EXPECT_FALSE(script->IsResendable());
}

TEST_F(OrdersTest, FilesThatTravelWithOrders) {
  // The path holds a space and brackets and must come back unchanged, because it is used as a file
  // path and not as JSON.
  std::unique_ptr<TOrder> insert(TInsertRowOrder::CreateWithFile(
      QStringLiteral("{}"), QStringLiteral("/tmp/skan [1].pdf"), 100));
  EXPECT_EQ(insert->GetUploadPath(), QStringLiteral("/tmp/skan [1].pdf"));
  // A download has a place to save the answer but nothing to send, so the upload path has to stay
  // empty.
  std::unique_ptr<TOrder> get(
      TGetFileOrder::CreateFor(100, QStringLiteral("{}"), QStringLiteral("/tmp/b.pdf")));
  EXPECT_EQ(get->GetAnswerFilePath(), QStringLiteral("/tmp/b.pdf"));
  EXPECT_TRUE(get->GetUploadPath().isEmpty());

  // Command 22 may name its file inside its data; the path is read as JSON, brackets and all.
  std::unique_ptr<TOrder> named(TCommandOrder::CreateFor(
      QStringLiteral("wczytaj"), QString(), QString(),
      QStringLiteral(R"({"rows":[1,2],"file_path":"\/tmp\/wyciąg [2024].csv "})"), 22));
  // Reading the value turns \/ into / and trims the space at the end; the brackets of [2024] are
  // part of the name and not an array.
  EXPECT_EQ(named->GetUploadPath(), QStringLiteral("/tmp/wyciąg [2024].csv"));
  // The path may also come as an array of one string; anything else names no file.
  const struct {
    const char* data;
    const char* path;
  } shapes[] = {
      {R"({"file_path":["\/tmp\/x.csv"]})", "/tmp/x.csv"},
      {R"({"file_path":[" /tmp/y [1].csv "],"rows":[3]})", "/tmp/y [1].csv"},
      {R"({"file_path":["/tmp/a.csv","/tmp/b.csv"]})", ""},
      {R"({"file_path":[]})", ""},
      {R"({"file_path":{"a":"/tmp/c.csv"}})", ""},
  };
  // Of the five shapes the first two give a path, trimmed in the second. Two paths, an empty array
  // or an object give an empty one, so nothing is uploaded when the choice is unclear.
  for (const auto& shape : shapes) {
    std::unique_ptr<TOrder> order(TCommandOrder::CreateFor(
        QStringLiteral("wczytaj"), QString(), QString(), QString::fromUtf8(shape.data), 22));
    EXPECT_EQ(order->GetUploadPath(), QString::fromUtf8(shape.path)) << shape.data;
  }
  // The same member under command 21 is plain data: only id 22 looks in its data for a file.
  std::unique_ptr<TOrder> other(
      TCommandOrder::CreateFor(QStringLiteral("wczytaj"), QString(), QString(),
                               QStringLiteral(R"({"file_path":"\/tmp\/a.csv"})"), 21));
  EXPECT_TRUE(other->GetUploadPath().isEmpty());
}

TEST_F(OrdersTest, CountOfANeverCachedTableWarnsAdministrators) {
  // The warning depends on the user's rights as well as on the select, so the fixture's user is
  // made an administrator first.
  admin = true;
  {
    // The script covers just the one order built in this block, so the window must come from that
    // creation and not from the orders below, which have to stay silent.
    ScriptedDialogs dialogs;
    dialogs.Expect(
        QStringLiteral(
            "Odczyt tabeli bez cache Dziennik, bez żadnych warunków - przy przyroście danych "
            "będzie wolno"),
        TModalResult::Ok);
    std::unique_ptr<TOrder> order(
        TSelectFromOrderCount::CreateForOptionId(200, false, true, false, nullptr, {}, {}, 0));
  }
  // Anything that narrows the select, or a user who is no administrator, goes without the warning.
  std::unique_ptr<TOrder> narrowed(TSelectFromOrderCount::CreateForOptionId(
      200, false, true, false, nullptr, QStringLiteral("id=1"), {}, 0));
  admin = false;
  std::unique_ptr<TOrder> plainUser(
      TSelectFromOrderCount::CreateForOptionId(200, false, true, false, nullptr, {}, {}, 0));
}

// The option is looked up while the order is being built, so an unknown id throws there and no
// half-made order can reach a link.
TEST_F(OrdersTest, AnUnknownOptionIdFails) {
  EXPECT_THROW(TSelectFromOrder::CreateForOptionId(999, false, nullptr, {}, {}, 0), PException);
  EXPECT_THROW(TUpdateRowOrder::CreateFor(QStringLiteral("{}"), 999), PException);
}

}  // namespace
