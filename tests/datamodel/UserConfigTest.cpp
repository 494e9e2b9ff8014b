// The user's settings kept on the server: what is selected, what is sent, and what happens when
// the server refuses a save.
#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/UserConfig.h"

namespace {

// Checks the settings classes by scripting the server's side of the talk. The fixture describes
// tables 26 and 74, loads the descriptors and then notes how many requests have gone out. A test
// queues its replies with Answer in the order the code will ask for them, calls a config object,
// and reads back what was sent. Sent() and Data() count from that noted position, so index 0 is
// the first request after the set-up, and the number of requests matters as much as their content.
class UserConfigTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(26, QStringLiteral("sys_workstation"), 31, 378);
    // Incremented before each use, so the fields get ids 2601 to 2607; table 74 below gets 7401 to
    // 7409 in the same way and the two ranges stay apart.
    qint64 id = 2600;
    for (const char* name :
         {"id_sys_user", "id_sys_const_list-set_workstation_type", "id_sys_browse", "id_sys_option",
          "id_sys_report", "id_sys_command", "value"})
      AddField(++id, 26, QLatin1String(name));
    AddOption(74, QStringLiteral("sys_filter_cond_settings"), 31, 378);
    id = 7400;
    for (const char* name :
         {"id_sys_filtrer_cond", "id_sys_view", "id_sys_report", "name", "description",
          "one_user_only", "id_sys_user", "default_settings", "value"})
      AddField(++id, 74, QLatin1String(name));
    Load();
    // Taken after Load(), so that requests made while the descriptors are read do not shift the
    // indexes the tests use.
    FBase = Requests();
  }

  // Id 0 leaves the member out, as in the replies to updates and deletions here; Ok(41) gives
  // {"success":1,"id":41}, the reply to an insert.
  static QString Ok(qint64 id = 0) {
    return id ? QStringLiteral(R"({"success":1,"id":%1})").arg(id)
              : QStringLiteral(R"({"success":1})");
  }
  // The "order" members of the requests since the set-up.
  QStringList Sent() const {
    QStringList orders;
    for (int i = FBase; i < Requests(); ++i) orders.append(Order(i));
    return orders;
  }
  // The whole text of a request since the set-up.
  QString Data(int index) const { return peer.Frames().at(FBase + index).json; }
  // A plain substring test: the place of a member in the request does not matter, but its spacing
  // and escaping must match exactly.
  static bool Has(const QString& text, const char* part) {
    return text.contains(QString::fromUtf8(part));
  }

private:
  int FBase = 0;
};

// Four saves give four requests: the first save selects and inserts, the second only selects, the
// third updates, and the fourth sends nothing because its text equals the cached one.
TEST_F(UserConfigTest, TheSameBrowseSettingsAreSentOnce) {
  TUserConfig config;
  // Nothing stored: the row is inserted.
  Answer(QStringLiteral("{}"));
  Answer(Ok(41));
  // The setter takes the members without the outer braces; the braces are added on the way, which
  // is why the request below holds {"cols":[1,2]}.
  config.SetBrowseSettings(QStringLiteral(R"("cols":[1,2])"), 5);
  // A new row is not cached: the next save selects the stored one, which holds the same text.
  Answer(QStringLiteral(R"({"41":{"id":41,"id_sys_browse":5,"value":"{\"cols\":[1,2]}"}})"));
  config.SetBrowseSettings(QStringLiteral(R"("cols":[1,2])"), 5);
  // Now cached: a change is an update without a select.
  Answer(Ok());
  config.SetBrowseSettings(QStringLiteral(R"("cols":[2])"), 5);
  config.SetBrowseSettings(QStringLiteral(R"("cols":[2])"), 5);

  const QStringList sent = Sent();
  ASSERT_EQ(sent.size(), 4);
  EXPECT_TRUE(Has(sent[0], R"("action":"select")"));
  EXPECT_TRUE(Has(
      sent[0],
      R"~("where":"( id_sys_user = 0 ) and ( id_set_workstation_type = 185 ) and ( id_sys_browse = 5 )")~"))
      << sent[0].toStdString();
  EXPECT_TRUE(Has(sent[1], R"("action":"insert")"));
  EXPECT_TRUE(Has(Data(1), R"("value":"{\"cols\":[1,2]}")")) << Data(1).toStdString();
  // The same column has two spellings: the row's member carries the full field name, while the
  // select condition above uses id_set_workstation_type.
  EXPECT_TRUE(Has(Data(1), R"("id_sys_const_list-set_workstation_type":185)"))
      << Data(1).toStdString();
  EXPECT_TRUE(Has(sent[2], R"("action":"select")"));
  EXPECT_TRUE(Has(sent[3], R"("action":"update")"));
  EXPECT_TRUE(Has(Data(3), R"("value":"{\"cols\":[2]}")")) << Data(3).toStdString();
}

TEST_F(UserConfigTest, EachKindKeepsItsOwnRows) {
  TUserConfig config;
  // Key 7 is used wherever a key is taken, so the rows differ just by type and column. Browse and
  // option share type 185 and are told apart by the column alone. The menu's condition ends with
  // the closing quote of the JSON text, which proves that nothing follows the type.
  struct {
    const char* name;
    std::function<TTableRowDstAbs*()> get;
    const char* where;
  } cases[] = {
      {"browse", [&] { return config.GetBrowseSettings(7); },
       "( id_set_workstation_type = 185 ) and ( id_sys_browse = 7 )"},
      {"report", [&] { return config.GetReportSettings(7); },
       "( id_set_workstation_type = 189 ) and ( id_sys_report = 7 )"},
      {"option", [&] { return config.GetOptionSettings(7); },
       "( id_set_workstation_type = 185 ) and ( id_sys_option = 7 )"},
      {"by key", [&] { return config.GetSettingsByKey(QStringLiteral("id_sys_edit_form"), 7); },
       "( id_set_workstation_type = 187 ) and ( id_sys_edit_form = 7 )"},
      {"menu", [&] { return config.GetMenuSettings(); }, "( id_set_workstation_type = 188 )\""},
  };
  qint64 id = 50;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both %1 are replaced by the same number, so the row's key and its id agree. The ids run from
    // 51 in table order, hence 51 for browse and 52 for report after the loop.
    Answer(QStringLiteral(R"({"%1":{"id":%1}})").arg(++id));
    TTableRowDstAbs* row = c.get();
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->GetRowId(), id);
    EXPECT_TRUE(Has(Sent().last(), c.where)) << Sent().last().toStdString();
  }
  // Cached kinds answer again without a request; the menu choice is always selected.
  const int sent = Sent().size();
  EXPECT_EQ(config.GetBrowseSettings(7)->GetRowId(), 51);
  EXPECT_EQ(config.GetReportSettings(7)->GetRowId(), 52);
  EXPECT_EQ(Sent().size(), sent);
}

TEST_F(UserConfigTest, ARefusedSaveIsReportedAndSentAgainNextTime) {
  TUserConfig config;
  Answer(QStringLiteral(R"({"9":{"id":9,"id_sys_report":3,"value":"{\"a\":1}"}})"));
  Answer(QStringLiteral(R"({"success":0,"user_error":1,"msg":"Brak miejsca"})"));
  // The message is scripted before the save because it is shown while SetReportSettings runs.
  dialogs.Expect(QStringLiteral("Brak miejsca"), TModalResult::Ok);
  config.SetReportSettings(QStringLiteral(R"("a":2)"), 3);
  // The refused text must not stay in the cached row. If it did, the next save of the same text
  // would look unchanged and would never be sent.
  EXPECT_EQ(config.GetReportSettings(3)->GetValueByName(QStringLiteral("value"))->GetText(),
            QStringLiteral(R"({"a":1})"));
  Answer(Ok());
  config.SetReportSettings(QStringLiteral(R"("a":2)"), 3);
  const QStringList sent = Sent();
  // The select, the refused update and the repeated update; reading the settings in between used
  // the cached row and added no request.
  ASSERT_EQ(sent.size(), 3);
  EXPECT_TRUE(Has(sent[2], R"("action":"update")"));

  // Command settings are sent every time.
  Answer(QStringLiteral("{}"));
  Answer(Ok(60));
  config.SetCommandSettings(QStringLiteral(R"("p":1)"), 190, 4);
  EXPECT_TRUE(Has(Sent()[3], "( id_set_workstation_type = 190 ) and ( id_sys_command = 4 )"));
  EXPECT_TRUE(Has(Data(4), R"("id_sys_command":4)")) << Data(4).toStdString();
}

TEST_F(UserConfigTest, APrintConditionSavedAsDefaultClearsTheOthers) {
  TPrintReportConditionConfig conditions;
  qint64 id = 0;
  bool created = false;
  // Only row 1 carries the default flag. The four replies serve, in order, the select, the insert
  // that yields id 3, a second select, and the update of row 1.
  Answer(QStringLiteral(R"({"1":{"id":1,"name":"Stary","id_sys_report":8,"default_settings":1},)"
                        R"("2":{"id":2,"name":"Inny","id_sys_report":8}})"));
  Answer(Ok(3));
  // After the insert two rows are flagged, 1 and 3. Row 3 is the one just saved and row 2 has no
  // flag, so a single update is left to do.
  Answer(QStringLiteral(R"({"1":{"id":1,"name":"Stary","id_sys_report":8,"default_settings":1},)"
                        R"("2":{"id":2,"name":"Inny","id_sys_report":8},)"
                        R"("3":{"id":3,"name":"Nowy","id_sys_report":8,"default_settings":1}})"));
  Answer(Ok());
  conditions.FillPrintRow(QStringLiteral("Nowy"), true, id, created, QStringLiteral("opis"),
                          QStringLiteral(R"("k":1)"), QStringLiteral("5"), 8);
  EXPECT_TRUE(created);
  EXPECT_EQ(id, 3);
  QStringList sent = Sent();
  ASSERT_EQ(sent.size(), 4);
  EXPECT_TRUE(Has(sent[0], R"~("where":"( id_sys_report = 8 )")~"));
  EXPECT_TRUE(Has(sent[1], R"("action":"insert")"));
  EXPECT_TRUE(Has(Data(1), R"("default_settings")"));
  EXPECT_TRUE(Has(sent[3], R"("action":"update")"));
  EXPECT_TRUE(Has(Data(3), R"("id":1)")) << Data(3).toStdString();
  // The flag is cleared by leaving its member out of the update, not by sending a zero.
  EXPECT_FALSE(Has(Data(3), R"("default_settings")")) << Data(3).toStdString();

  // Saved again with nothing to keep: the stored condition goes and the id with it.
  Answer(QStringLiteral(R"({"3":{"id":3,"name":"Nowy","id_sys_report":8}})"));
  Answer(Ok());
  // The id now goes in as 3, so the select asks for that row instead of the whole report, and the
  // deletion follows as request 5.
  conditions.FillPrintRow(QStringLiteral("Nowy"), false, id, created, QString(), QString(),
                          QStringLiteral("5"), 8);
  EXPECT_FALSE(created);
  EXPECT_EQ(id, 0);
  sent = Sent();
  EXPECT_TRUE(Has(sent[4], R"~("where":"( id = 3 )")~"));
  EXPECT_TRUE(Has(sent[5], R"("action":"delete")"));

  // A refused deletion keeps the caller's id.
  id = 3;
  // The previous deletion set the id to 0, so it is put back to 3 first; the select then finds the
  // row and the second reply refuses to delete it.
  Answer(QStringLiteral(R"({"3":{"id":3,"name":"Nowy","id_sys_report":8}})"));
  Answer(QStringLiteral(R"({"success":0,"user_error":1,"msg":"Pozycja zablokowana"})"));
  dialogs.Expect(QStringLiteral("Pozycja zablokowana"), TModalResult::Ok);
  conditions.FillPrintRow(QStringLiteral("Nowy"), false, id, created, QString(), QString(),
                          QStringLiteral("5"), 8);
  EXPECT_EQ(id, 3);
}

TEST_F(UserConfigTest, TheDefaultConditionIsFoundByIdNameOrFlag) {
  TPrintReportConditionConfig conditions;
  const QString rows = QStringLiteral(R"({"4":{"id":4,"name":"A"},"5":{"id":5,"name":"B",)"
                                      R"("default_settings":1}})");
  const QString one = QStringLiteral(R"({"4":{"id":4,"name":"A"}})");
  // With the flag wanted, row 5 wins although the name given is that of row 4. Id 4 finds its row
  // despite the wrong name X, while id 1 is not used as an id, and X then matches nothing.
  struct {
    const char* name;
    QString answer;
    qint64 id;
    const char* wanted;
    bool wantDefault;
    qint64 expected;
  } cases[] = {
      {"by name", rows, 0, "B", false, 5},      {"the default", rows, 0, "A", true, 5},
      {"one row by id", one, 4, "X", false, 4}, {"id 1 is no id", one, 1, "X", false, 0},
      {"no such name", rows, 0, "C", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Answer(c.answer);
    TTableRowDstAbs* row = conditions.GetDefault(QStringLiteral("id>0"),
                                                 QString::fromUtf8(c.wanted), c.id, c.wantDefault);
    // A null row counts as 0, so an expected 0 means that nothing was found.
    EXPECT_EQ(row ? row->GetRowId() : 0, c.expected);
  }
}

TEST_F(UserConfigTest, AFilterConditionIsSavedUnderItsName) {
  TReportConditionConfig conditions;
  Answer(QStringLiteral(R"({"6":{"id":6,"name":"Mój","id_sys_filtrer_cond":2,"value":"{}"}})"));
  Answer(Ok());
  // The reply already holds a row of this name, so row 6 is updated; the second call gets an empty
  // reply and inserts.
  conditions.FillRow(QStringLiteral("Mój"), QStringLiteral(R"("x":"a\"b")"), false, QString(),
                     QStringLiteral("5"), 0, 2);
  Answer(QStringLiteral("{}"));
  Answer(Ok(7));
  conditions.FillRow(QStringLiteral("Wspólny"), QString(), true, QStringLiteral("d"),
                     QStringLiteral("5"), 3, 2);
  const QStringList sent = Sent();
  ASSERT_EQ(sent.size(), 4);
  EXPECT_TRUE(Has(sent[0], R"~("where":"( id_sys_filtrer_cond = 2 )")~"));
  EXPECT_TRUE(Has(sent[1], R"("action":"update")"));
  // Escaped twice: the quote inside the value is already written as \" in the settings text, and
  // putting that text into a JSON string escapes both the backslash and the quote again.
  EXPECT_TRUE(Has(Data(1), R"("value":"{\"x\":\"a\\\"b\"}")")) << Data(1).toStdString();
  EXPECT_TRUE(Has(sent[3], R"("action":"insert")"));
  // The call with true as its third argument writes the one_user_only member and leaves the user's
  // id out, although user 5 was passed.
  EXPECT_TRUE(Has(Data(3), R"("one_user_only")")) << Data(3).toStdString();
  EXPECT_FALSE(Has(Data(3), R"("id_sys_user")")) << Data(3).toStdString();
}

}  // namespace
