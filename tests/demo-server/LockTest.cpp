// Row locks between sessions: select_and_lock takes them, another session is refused,
// unlock, logout and a dropped connection give them back.

#include "DemoServerTestSupport.h"

#include <gtest/gtest.h>

namespace demotest {
namespace {

// Plays several logged-in clients against each other over single rows and watches the answers
// together with the dispatcher's count of session locks. A client takes a lock by a where text,
// then updates, unlocks, logs out or disconnects, and a second client shows whether the row is
// free. The last tests turn to locks that sit on the row itself: they show in "_row_info", refuse
// every session tried and never enter that count. The helpers work on contractors, whose option id
// is 1001.
class Locks : public ServerTest {
protected:
  static Json LockRow(RawClient& c, int64_t id) {
    return c.Order("option", "select_and_lock",
                   {{"name", "contractor"}, {"where", "id=" + std::to_string(id)}});
  }
  // Sends the rows as objects with an "id"; the form with plain ids has its own test below.
  static Json Unlock(RawClient& c, int64_t id) {
    return c.Order("option", "unlock", {{"name", "contractor"}, {"id", 1001}},
                   {{"rows", Json::array({{{"id", id}}})}});
  }
  // The row is really changed: its code becomes "C" as well. A successful call also ends the
  // session's own lock on the row, so a test that still needs the lock must take it again.
  static Json Update(RawClient& c, int64_t id, const std::string& name) {
    return c.Order("option", "update", {{"name", "contractor"}, {"id", 1001}},
                   {{"id", id}, {"row", {{"code", "C"}, {"name", name}}}});
  }
  // The server notices a closed connection on its own thread; wait for it.
  void WaitForLocks(size_t count) {
    // Polls up to 500 times with 10 ms between, so it gives up after about five seconds. The check
    // after the loop turns a timeout into a failure that shows the count reached.
    for (int i = 0; i < 500 && server().dispatcher().LockCount() != count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server().dispatcher().LockCount(), count);
  }
};

TEST_P(Locks, AnotherSessionIsRefusedUntilTheLockIsGone) {
  auto anna = ConnectAs("demo", "plumvixa");
  auto jan = ConnectAs("jkowalski", "jkowalski");
  const int64_t row = CompanyRow(2);

  Json locked = LockRow(*anna, row);
  ASSERT_TRUE(Succeeded(locked)) << locked.dump();
  EXPECT_EQ(locked["rows"][std::to_string(row)]["code"], "KOWAL");
  // Locking again in the same session is fine.
  EXPECT_TRUE(Succeeded(LockRow(*anna, row)));

  // The list is built before the loop starts, so all five orders have been answered when the first
  // answer is checked. None of them, the unlock included, may loosen Anna's lock, or a later one
  // would succeed.
  for (Json refused :
       {LockRow(*jan, row), Update(*jan, row, "Jan"), Unlock(*jan, row),
        jan->Order("option", "delete", {{"name", "contractor"}, {"id", 1001}}, {{"id", row}}),
        jan->Order("option", "commit", {{"name", "contractor"}, {"id", 1001}}, {{"id", row}})}) {
    EXPECT_FALSE(Succeeded(refused));
    EXPECT_EQ(refused["msg_code"], "ROW_LOCKED");
    EXPECT_EQ(refused["user_error"], 1);
    EXPECT_NE(refused["msg"].get<std::string>().find("demo"), std::string::npos)
        << "the message names who holds the lock";
    EXPECT_EQ(refused["lock_info"]["login"], "demo");
  }
  // Reading is not refused, and other rows are free.
  EXPECT_EQ(jan->Select("contractor", "id=" + std::to_string(row)).size(), 1u);
  EXPECT_TRUE(Succeeded(LockRow(*jan, CompanyRow(3))));

  ASSERT_TRUE(Succeeded(Update(*anna, row, "Anna")));
  // The update before has already freed the lock, so this also shows that unlocking a row nobody
  // holds is no error.
  ASSERT_TRUE(Succeeded(Unlock(*anna, row)));
  // Jan updates without locking first: a lock keeps others out but is not a condition for writing.
  // Then he takes the lock, and the roles are reversed for Anna.
  EXPECT_TRUE(Succeeded(Update(*jan, row, "Jan")));
  EXPECT_TRUE(Succeeded(LockRow(*jan, row)));
  EXPECT_FALSE(Succeeded(LockRow(*anna, row)));
}

TEST_P(Locks, AGoneRowLocksNothing) {
  auto anna = ConnectAs("demo", "plumvixa");
  // No contractor has this id. The answer is a success with no rows, and no lock may be left
  // behind for a row that does not exist.
  Json answer = LockRow(*anna, 424242);
  ASSERT_TRUE(Succeeded(answer));
  EXPECT_TRUE(answer["rows"].empty());
  EXPECT_EQ(server().dispatcher().LockCount(), 0u);
}

TEST_P(Locks, LogoutAndADroppedConnectionReleaseTheirLocks) {
  auto anna = ConnectAs("demo", "plumvixa");
  auto jan = ConnectAs("jkowalski", "jkowalski");
  ASSERT_TRUE(Succeeded(LockRow(*anna, CompanyRow(1))));
  ASSERT_TRUE(Succeeded(LockRow(*anna, CompanyRow(2))));
  anna->SendText(R"({"id":50,"checksum":"","systemmessagetype":"LOGOUT"})");
  // The logout is sent as raw text and its answer is not read, so the release has to be awaited
  // before Jan tries the row.
  WaitForLocks(0);
  EXPECT_TRUE(Succeeded(LockRow(*jan, CompanyRow(1))));

  auto piotr = ConnectAs("admin", "admin");
  ASSERT_TRUE(Succeeded(LockRow(*piotr, CompanyRow(4))));
  // Two locks are Jan's on row 1, taken above, and the new one on row 4. Closing the connection
  // without a logout must take away only the latter, which leaves one.
  WaitForLocks(2);
  piotr->Close();
  WaitForLocks(1);
  EXPECT_TRUE(Succeeded(LockRow(*jan, CompanyRow(4))));
}

TEST_P(Locks, TheSecondLinkOfASessionSharesItsLocks) {
  auto main = Connect();
  Json login = main->Login("demo", "plumvixa");
  ASSERT_TRUE(Succeeded(login));
  ASSERT_TRUE(Succeeded(LockRow(*main, CompanyRow(5))));
  ASSERT_TRUE(Succeeded(LockRow(*main, CompanyRow(6))));
  // The second login passes the first one's session id, which makes it another link of the same
  // session. Without it the update of row 5 would meet a foreign lock.
  auto background = Connect();
  ASSERT_TRUE(Succeeded(
      background->Login("demo", "plumvixa", "1001", {{"session_id", login["session_id"]}})));
  EXPECT_TRUE(Succeeded(Update(*background, CompanyRow(5), "Z drugiego łącza")));
  // Closing the second link keeps the locks that the first one took.
  background->Close();
  // A fixed wait, because nothing is expected to change: the count is already 1 before the close,
  // so polling for 1 would return at once and miss a late release.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(server().dispatcher().LockCount(), 1u) << "the updated row's lock went with it";
  auto jan = ConnectAs("jkowalski", "jkowalski");
  EXPECT_EQ(Update(*jan, CompanyRow(6), "Jan")["msg_code"], "ROW_LOCKED");
  EXPECT_TRUE(Succeeded(Update(*jan, CompanyRow(5), "Jan")));
}

TEST_P(Locks, ASuccessfulUpdateReleasesTheSessionsLockAndAFailedOneKeepsIt) {
  auto anna = ConnectAs("demo", "plumvixa");
  auto jan = ConnectAs("jkowalski", "jkowalski");
  const int64_t row = CompanyRow(3);
  ASSERT_TRUE(Succeeded(LockRow(*anna, row)));
  // The order lacks its "row" member, so the update fails. The lock must outlive that failure, so
  // that the user can correct the data and save again.
  Json broken =
      anna->Order("option", "update", {{"name", "contractor"}, {"id", 1001}}, {{"id", row}});
  EXPECT_FALSE(Succeeded(broken));
  EXPECT_EQ(server().dispatcher().LockCount(), 1u);
  EXPECT_EQ(LockRow(*jan, row)["msg_code"], "ROW_LOCKED");

  ASSERT_TRUE(Succeeded(Update(*anna, row, "Anna")));
  EXPECT_EQ(server().dispatcher().LockCount(), 0u);
  EXPECT_TRUE(Succeeded(LockRow(*jan, row)));
}

TEST_P(Locks, AcceptsUnlockRowsAsPlainIds) {
  auto anna = ConnectAs("demo", "plumvixa");
  ASSERT_TRUE(Succeeded(LockRow(*anna, CompanyRow(6))));
  Json answer = anna->Order("option", "unlock", {{"name", "contractor"}, {"id", 1001}},
                            {{"rows", Json::array({CompanyRow(6)})}});
  EXPECT_TRUE(Succeeded(answer));
  EXPECT_EQ(server().dispatcher().LockCount(), 0u);
}

// The "lock_row" command's lock belongs to the row, not to a session: the row reads as locked,
// every session's update and delete are refused, and the command without "lock" frees it.
TEST_P(Locks, TheLockCommandLocksTheRowForEverySessionUntilUnlocked) {
  auto anna = ConnectAs("demo", "plumvixa");
  auto jan = ConnectAs("jkowalski", "jkowalski");
  const int64_t row = CompanyRow(4);
  // Only the presence of "lock" separates locking from freeing; the rows are given as a list of
  // ids together with their option.
  auto command = [&](RawClient& c, bool lock) {
    Json payload = {{"_sys_id_option", 1001}, {"_sys_id_row", Json::array({row})}};
    if (lock) payload["lock"] = 1;
    return c.Order("command", "execute", {{"name", "lock_row"}, {"id", 38}}, payload);
  };
  // A row without "_row_info" yields an empty object, so callers can test for emptiness. The row
  // itself must exist, since value() throws on the null that a missing row would give.
  auto rowInfo = [&](RawClient& c) {
    Json rows = c.Select("contractor", "id=" + std::to_string(row));
    return rows[std::to_string(row)].value("_row_info", Json::object());
  };
  EXPECT_TRUE(rowInfo(*jan).empty());
  ASSERT_TRUE(Succeeded(command(*anna, true)));
  // The extra parentheses keep the macro from splitting its arguments at commas within the braces.
  EXPECT_EQ(rowInfo(*jan), (Json{{"locked", 1}}));
  EXPECT_TRUE(rowInfo(*anna).contains("locked"));
  EXPECT_EQ(server().dispatcher().LockCount(), 0u) << "no session holds it";

  // Anna gave the command, yet she is refused just like Jan, unlike with a session lock, whose
  // holder may write.
  for (RawClient* c : {anna.get(), jan.get()}) {
    for (Json refused :
         {Update(*c, row, "Zmiana"),
          c->Order("option", "delete", {{"name", "contractor"}, {"id", 1001}}, {{"id", row}})}) {
      EXPECT_FALSE(Succeeded(refused));
      EXPECT_EQ(refused["msg_code"], "ROW_LOCKED");
      EXPECT_EQ(refused["user_error"], 1);
    }
  }
  // Other rows stay free.
  EXPECT_TRUE(Succeeded(Update(*jan, CompanyRow(5), "Jan")));

  // Jan frees what Anna locked: the command does not ask who set the lock.
  ASSERT_TRUE(Succeeded(command(*jan, false)));
  EXPECT_TRUE(rowInfo(*anna).empty());
  EXPECT_TRUE(Succeeded(Update(*anna, row, "Anna")));
}

// A lock that a register's change made reads with the register among its lock sources; writes
// are refused as for any lock, and the command frees it.
TEST_P(Locks, ARowLockedByARegisterNamesItsOption) {
  auto admin = ConnectAs("admin", "admin");
  // This unit is already locked when the test starts; no order here locks it.
  const int64_t pallet = CompanyRow(27500);
  Json rows = admin->Select("unit", "id=" + std::to_string(pallet));
  EXPECT_EQ(rows[std::to_string(pallet)]["_row_info"],
            (Json{{"locked", 1}, {"_lock_source", Json::array({35})}}))
      << rows.dump();
  Json refused = admin->Order("option", "update", {{"name", "unit"}, {"id", 25500}},
                              {{"id", pallet}, {"row", {{"name", "paleta EUR"}}}});
  EXPECT_EQ(refused["msg_code"], "ROW_LOCKED") << refused.dump();
  ASSERT_TRUE(
      Succeeded(admin->Order("command", "execute", {{"name", "lock_row"}, {"id", 38}},
                             {{"_sys_id_option", 25500}, {"_sys_id_row", Json::array({pallet})}})));
  // Freeing must remove the lock source along with the mark, so no row information is left at all.
  rows = admin->Select("unit", "id=" + std::to_string(pallet));
  EXPECT_FALSE(rows[std::to_string(pallet)].contains("_row_info")) << rows.dump();
}

// Each test runs once per framing, as the locks must not depend on how messages are wrapped.
INSTANTIATE_TEST_SUITE_P(Framings, Locks, ::testing::Values(Framing::Plain, Framing::Extended),
                         FramingParamName);

}  // namespace
}  // namespace demotest
