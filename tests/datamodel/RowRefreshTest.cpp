// Rows brought up to date in place from returned rows, re-read before they are shown, and
// changes the server reports applied to tables and row caches.

#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/RowCache.h"
#include "datamodel/TableDst.h"
#include "datamodel/WorkContext.h"
#include "foundation/JsonParser.h"

namespace {

std::unique_ptr<TJsonValue> Json(const QString& text) {
  auto json = PMake<TJsonValue>();
  TJsonParser::Parse(text, json.get());
  return json;
}

QString Text(TTableRowDstAbs* row, const char* name) {
  TDataDstAbs* value = row ? row->FindValue(QLatin1String(name)) : nullptr;
  return value ? value->GetString() : QStringLiteral("<none>");
}

class RowRefreshTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(1001, QStringLiteral("faktury"));
    AddField(100101, 1001, QStringLiteral("nazwa"));
    AddField(100102, 1001, QStringLiteral("kod"));
    AddField(100103, 1001, QStringLiteral("ilosc"), 8);
    AddField(100104, 1001, QStringLiteral("pozycje"), 20,
             QStringLiteral(R"("id_sys_table_domain-fk":1002)"));
    AddField(100105, 1001, QStringLiteral("uwagi"));
    AddOption(1002, QStringLiteral("pozycje"));
    AddField(100201, 1002, QStringLiteral("towar"));
    AddOption(3600, QStringLiteral("na_zywo"), 45);
    Load();
    Answer(QStringLiteral(R"({"1":{"id":1,"nazwa":"F1","kod":"K1","pozycje":[{"towar":"Śruba"}],)"
                          R"("_row_info":{"locked":"1"}},"2":{"id":2,"nazwa":"F2"}})"));
    table = descriptor->GetTable(1001).get();
    ASSERT_NE(table, nullptr);
    table->RegisterRowListener(&listener);
  }
  void TearDown() override {
    if (table) table->UnregisterRowListener(&listener);
    DescriptorTest::TearDown();
  }

  TTableDst* table = nullptr;
  TRecordingRowListener listener;
};

TEST_F(RowRefreshTest, AReturnedRowUpdatesTheRowObjectInPlace) {
  TTableRowDstAbs* row = table->FindRowById(1);
  ASSERT_NE(row, nullptr);
  ASSERT_TRUE(row->IsLocked());
  std::unique_ptr<TJsonValue> json =
      Json(QStringLiteral(R"({"id":1,"nazwa":"F1b","ilosc":"3","pozycje":[{"towar":"Młotek"},)"
                          R"({"towar":"Gwóźdź"}],"_before":{"nazwa":"F1"},)"
                          R"("_f_kod":{"comment":"uwaga"},"nieznane":"x"})"));
  TDataBaseDst::RowRefreshFromJsonCopy(row, json.get(), true, 1);

  EXPECT_EQ(table->FindRowById(1), row);
  EXPECT_EQ(Text(row, "nazwa"), QStringLiteral("F1b"));
  // Only the before-image comes from "_before".
  EXPECT_EQ(row->FindValue(QStringLiteral("nazwa"))->GetBeforeValue()->GetString(),
            QStringLiteral("F1"));
  // A field the answer lacks is cleared, not removed; its extension still arrives.
  TDataDstAbs* code = row->FindValue(QStringLiteral("kod"));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->GetString(), QString());
  ASSERT_NE(code->GetExtension(), nullptr);
  EXPECT_EQ(code->GetExtension()->GetHintText(), QStringLiteral("uwaga"));
  // A value the row did not have is made through its field; unknown keys are ignored.
  EXPECT_EQ(Text(row, "ilosc"), QStringLiteral("3"));
  EXPECT_EQ(row->FindValue(QStringLiteral("nieznane")), nullptr);
  // Nested rows are replaced by the returned ones.
  auto* items = dynamic_cast<TTableDst*>(row->FindValue(QStringLiteral("pozycje")));
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->GetRowCount(), 2);
  EXPECT_EQ(Text(items->GetRow(0), "towar"), QStringLiteral("Młotek"));
  EXPECT_EQ(Text(items->GetRow(1), "towar"), QStringLiteral("Gwóźdź"));
  // No "_row_info" came: the lock mark is gone.
  EXPECT_FALSE(row->IsLocked());
  EXPECT_EQ(listener.Log, QStringList({"begin", "updated 1", "end"}));
  // The caller's JSON stays whole.
  EXPECT_NE(json->FindChild(QStringLiteral("nazwa")), nullptr);
}

TEST_F(RowRefreshTest, IdsTableMembershipAndTheKeepTableFlag) {
  struct TCase {
    const char* name;
    qint64 rowId;  // 0: a new row not yet in the table
    const char* json;
    bool keepTable;
    qint64 expectedId;
    QStringList log;
    bool locked;
  } cases[] = {
      {"a new row takes the returned id and is added",
       0,
       R"({"id":9,"nazwa":"N"})",
       false,
       9,
       {"begin", "added 9", "end"},
       false},
      {"a row keeps its id",
       2,
       R"({"id":77,"nazwa":"X"})",
       false,
       2,
       {"begin", "updated 2", "end"},
       false},
      {"kept as it is: nobody told, a lock mark the server no longer sends is gone",
       1,
       R"({"id":1,"nazwa":"Y"})",
       true,
       1,
       {"begin", "end"},
       false},
      {"returned row information replaces the old",
       1,
       R"({"id":1,"nazwa":"Z","_row_info":{"locked":"1"}})",
       false,
       1,
       {"begin", "updated 1", "end"},
       true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    listener.Log.clear();
    std::unique_ptr<TTableRowDstAbs> made;
    TTableRowDstAbs* row = c.rowId ? table->FindRowById(c.rowId) : nullptr;
    if (!row) {
      made = table->CreateNewRow();
      row = made.get();
    }
    if (c.keepTable) table->FindRowById(1)->GetRowInfo()->SetLocked(true);
    std::unique_ptr<TJsonValue> json = Json(QLatin1String(c.json));
    TDataBaseDst::RowRefreshFromSelect(row, json.get(), c.keepTable, false, 0, 1);
    if (made && table->FindRowById(made->GetRowId()) == made.get()) made.release();
    EXPECT_EQ(row->GetRowId(), c.expectedId);
    EXPECT_EQ(table->FindRowById(c.expectedId), row);
    EXPECT_EQ(listener.Log, c.log);
    EXPECT_EQ(row->IsLocked(), c.locked);
  }
}

TEST_F(RowRefreshTest, AnArrayForAFieldThatHoldsNoRowsIsReportedAndSkipped) {
  TTableRowDstAbs* row = table->FindRowById(2);
  ASSERT_EQ(row->FindValue(QStringLiteral("uwagi")), nullptr);
  dialogs.Expect(QStringLiteral("Nieprzewidziana kopia wiersza - tablicy"), TModalResult::Ok);
  std::unique_ptr<TJsonValue> json =
      Json(QStringLiteral(R"({"id":2,"nazwa":"F2","uwagi":[{"a":"1"}]})"));
  TDataBaseDst::RowRefreshFromSelect(row, json.get(), false, false, 0, 1);
  EXPECT_EQ(Text(row, "uwagi"), QString());
  EXPECT_TRUE(dialogs.AllAnswered());
}

// The editing core's parameter values, told apart here by their key.
class TParameterParts : public TTestValueParts {
public:
  bool IsParameterValue(TDataDstAbs* value) override { return value->GetKey() == u"uwagi"; }
};

TEST_F(RowRefreshTest, AParameterValueTakesItsMemberWholeWhateverItsKind) {
  TParameterParts parts;
  standIns.Install<IValueParts>(&parts);
  TTableRowDstAbs* row = table->FindRowById(2);
  // An array is no unexpected copy for a parameter value: no message.
  TDataBaseDst::RowRefreshFromSelect(
      row, Json(QStringLiteral(R"({"id":2,"nazwa":"F2","uwagi":[{"a":"1"}]})")).get(), false, false,
      0, 1);
  ASSERT_NE(row->FindValue(QStringLiteral("uwagi")), nullptr);
  TDataBaseDst::RowRefreshFromSelect(
      row, Json(QStringLiteral(R"({"id":2,"nazwa":"F2","uwagi":"x"})")).get(), false, false, 0, 1);
  EXPECT_EQ(Text(row, "uwagi"), QStringLiteral("x"));
  // An object is the value's own content, not a special key that would leave it as it was.
  TDataBaseDst::RowRefreshFromSelect(
      row, Json(QStringLiteral(R"({"id":2,"nazwa":"F2","uwagi":{"a":"2"}})")).get(), false, false,
      0, 1);
  EXPECT_EQ(Text(row, "uwagi"), QString());
  EXPECT_TRUE(dialogs.AllAnswered());
}

TEST_F(RowRefreshTest, ARowIsReReadAndLockedBeforeItIsShown) {
  struct TCase {
    const char* name;
    const char* answer;  // nullptr: nothing is sent
    bool showMessage;
    const char* dialog;   // nullptr: none
    const char* caption;  // the dialog's: an information or the error dialog
    bool result;
    const char* nameAfter;
  } cases[] = {
      {"read again", R"({"success":1,"rows":{"2":{"id":2,"nazwa":"Nowa"}}})", true, nullptr,
       nullptr, true, "Nowa"},
      {"gone, told", R"({"success":1,"rows":{}})", true,
       "Pozycja została skasowana przez innego użytkownika.", "Informacja", false, "Nowa"},
      {"gone, not told", R"({"success":1})", false, nullptr, nullptr, false, "Nowa"},
      {"the read failed", R"({"success":0,"msg":"Wiersz zablokowany"})", true,
       "Nie udało się odświeżyć wiersza przed pokazaniem", "Błąd", false, "Nowa"},
      // Another user's lock is no fault of the program: the user reads who holds the row.
      {"another user holds it",
       R"({"success":0,"user_error":1,"msg":"Pozycja jest zablokowana przez użytkownika demo."})",
       true, "Pozycja jest zablokowana przez użytkownika demo.", "Informacja", false, "Nowa"},
      // A silent read (the one after a print) tells it no second time.
      {"another user holds it, not told",
       R"({"success":0,"user_error":1,"msg":"Pozycja jest zablokowana przez użytkownika demo."})",
       false, nullptr, nullptr, false, "Nowa"},
      // A fault is reported even by a silent read.
      {"the read failed, not told", R"({"success":0,"msg":"Błąd serwera"})", false,
       "Nie udało się odświeżyć wiersza przed pokazaniem", "Błąd", false, "Nowa"},
  };
  TTableRowDstAbs* row = table->FindRowById(2);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Requests();
    Answer(QString::fromUtf8(c.answer));
    if (c.dialog) dialogs.Expect(QString::fromUtf8(c.dialog), TModalResult::Ok);
    EXPECT_EQ(TDataBaseDst::RefreshRowBeforeShow(row, c.showMessage, nullptr, 1001), c.result);
    EXPECT_EQ(Requests(), before + 1);
    EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id=2\""))) << Order().toStdString();
    EXPECT_TRUE(dialogs.AllAnswered());
    if (c.caption) {
      ASSERT_FALSE(dialogs.Seen().isEmpty());
      EXPECT_EQ(dialogs.Seen().last().caption, QString::fromUtf8(c.caption));
    }
    // A row the server no longer returns stays where it is: whoever holds it may go on.
    EXPECT_EQ(table->FindRowById(2), row);
    EXPECT_EQ(Text(row, "nazwa"), QLatin1String(c.nameAfter));
  }
  // The window's work context is narrowed to the row.
  TWorkContext context(nullptr);
  TJsonParser::Parse(QStringLiteral(R"({"act_option":{"name":"faktury"}})"),
                     context.GetContextJson());
  Answer(QStringLiteral(R"({"success":1,"rows":{"2":{"id":2,"nazwa":"Nowa"}}})"));
  EXPECT_TRUE(TDataBaseDst::RefreshRowBeforeShow(row, true, &context, 1001));
  EXPECT_TRUE(Order().contains(QStringLiteral(
      R"("type":"no_view_where_sql","fieldname":"id","comparison":"=","value":"2")")))
      << Order().toStdString();

  const int before = Requests();
  std::unique_ptr<TTableRowDstAbs> unsaved = table->CreateNewRow();
  EXPECT_TRUE(TDataBaseDst::RefreshRowBeforeShow(unsaved.get(), true, nullptr, 1001));
  EXPECT_TRUE(TDataBaseDst::RefreshRowBeforeShow(row, true, nullptr, 3600));
  EXPECT_TRUE(TDataBaseDst::RefreshRowBeforeShow(nullptr, true, nullptr, 1001));
  EXPECT_EQ(Requests(), before);
}

TEST_F(RowRefreshTest, ReportedChangesReachTheTableByRowOrByIds) {
  // Ids only, zeros among them: one select of the non-zero ids.
  Answer(QStringLiteral(R"({"2":{"id":2,"nazwa":"F2b"},"8":{"id":8,"nazwa":"F8"}})"));
  TTableRowDstAbs* second = table->FindRowById(2);
  table->ApplyRowChange({2, 0, 8, 9}, 1, nullptr, true);
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id in (2,8,9)\"")))
      << Order().toStdString();
  EXPECT_EQ(table->FindRowById(2), second);
  EXPECT_EQ(Text(second, "nazwa"), QStringLiteral("F2b"));
  EXPECT_EQ(Text(table->FindRowById(8), "nazwa"), QStringLiteral("F8"));
  EXPECT_EQ(table->FindRowById(9), nullptr);

  const int before = Requests();
  table->ApplyRowChange({0, 0}, 1, nullptr, true);
  table->ApplyRowChange({}, 1, nullptr, true);
  EXPECT_EQ(Requests(), before);

  // A returned row: applied from a copy, a row the table lacks is made and added.
  std::unique_ptr<TJsonValue> json = Json(QStringLiteral(R"({"id":12,"nazwa":"F12"})"));
  table->ApplyRowChange({}, 1, json.get(), true);
  EXPECT_EQ(Text(table->FindRowById(12), "nazwa"), QStringLiteral("F12"));
  EXPECT_EQ(Requests(), before);

  // One row read again by its id.
  Answer(QStringLiteral(R"({"success":1,"14":{"id":14,"nazwa":"F14"}})"));
  EXPECT_TRUE(table->RefreshRow(14));
  EXPECT_TRUE(Order().contains(QStringLiteral("\"where\":\"id=14\""))) << Order().toStdString();
  EXPECT_EQ(Text(table->FindRowById(14), "nazwa"), QStringLiteral("F14"));
  // A row the server does not return is not added.
  Answer(QStringLiteral(R"({"success":1})"));
  EXPECT_TRUE(table->RefreshRow(15));
  EXPECT_EQ(table->FindRowById(15), nullptr);
}

TEST_F(RowRefreshTest, ARowCacheAppliesChangesOnlyToOptionsItHolds) {
  TCacheRowTable cache;
  Answer(QStringLiteral(R"({"3":{"id":3,"nazwa":"F3"}})"));
  cache.SelectIds(QStringLiteral("3"), 1001);
  ASSERT_NE(cache.FindRow(3, 1001), nullptr);
  std::unique_ptr<TJsonValue> json = Json(QStringLiteral(R"({"id":3,"nazwa":"F3b"})"));
  cache.ApplyChange({}, json.get(), 1, 1001);
  EXPECT_EQ(Text(cache.FindRow(3, 1001), "nazwa"), QStringLiteral("F3b"));
  cache.ApplyChange({}, json.get(), 1, 1002);
  EXPECT_EQ(cache.GetOptionTable(1002)->GetRowCount(), 0);
}

}  // namespace
