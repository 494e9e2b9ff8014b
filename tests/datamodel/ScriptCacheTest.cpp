// Condition and text scripts asked of the server: what is cached for the process, under which
// key, and what goes to the server every time.
#include <functional>
#include <memory>

#include "DataModelTestSupport.h"
#include "datamodel/ScriptCache.h"
#include "datamodel/ScriptRequests.h"
#include "foundation/GlobalState.h"
#include "foundation/TextVariables.h"
#include "serverlink/Links.h"

namespace {

// Parameters a context object writes for its scripts.
class TTestParams : public TPObject, public IScriptParamsSource {
public:
  // The text is written as bare JSON members without enclosing braces, such as "kwota":"10",
  // because it becomes part of a larger parameter object.
  explicit TTestParams(const QString& params) : FParams(params) {}
  QString BuildScriptParams() override { return FParams; }

private:
  QString FParams;
};

// The script table (option 14): 1 a plain condition, 2 a row condition, 3 static on a plain key,
// 4 static on an expression, 5 static on a text that expands to a row value, 6 static without
// a key.
class ScriptCacheTest : public DescriptorTest {
protected:
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(14, QStringLiteral("sys_script"), 31, 376);
    // Pre-increment in the loop gives the four fields the ids 1401 to 1404.
    qint64 id = 1400;
    for (const char* name :
         {"script_name", "id_sys_const_list-script_type", "static", "static_key_value"})
      AddField(++id, 14, QLatin1String(name));
    AddOption(500, QStringLiteral("dokument"));
    AddField(5001, 500, QStringLiteral("name"));
    Load();
    // Queued before the look-up below, which uses it up. Answers are taken in order, so one left
    // over here would be given to a test's first script request.
    Answer(QStringLiteral(
        R"({"1":{"id":1,"script_name":"czy_wolno","id_sys_const_list-script_type":33},)"
        R"("2":{"id":2,"script_name":"dla_wiersza","id_sys_const_list-script_type":32},)"
        R"("3":{"id":3,"script_name":"stala","static":1,"static_key_value":"firma"},)"
        R"("4":{"id":4,"script_name":"wyrazenie","static":1,"static_key_value":"<?$x?>"},)"
        R"("5":{"id":5,"script_name":"wg_wiersza","static":1,"static_key_value":"[name]"},)"
        R"("6":{"id":6,"script_name":"bez_klucza","static":1,"static_key_value":" "}})"));
    // The first look-up reads the script table.
    ASSERT_NE(descriptor->GetSysScript(1), nullptr);
    // Taken after the script table has been read, so that read is not counted by Sent().
    FBase = Requests();
    // Results outlive a test because they are kept for the process. Without this, script 1
    // answered "1" in one test would never reach the queued failure in the next.
    TScriptRequests::ClearResultCache();
  }
  void TearDown() override {
    TScriptRequests::ClearResultCache();
    // One test sets a number under which conditions are not asked at all; left in place, it would
    // change the request counts of later tests.
    SetCompanyDatabaseNumber(QString());
    DescriptorTest::TearDown();
  }

  // The text goes in unquoted, so "1" arrives as the JSON number 1. Tests of text results queue
  // their own answer with quotes.
  void Result(const char* result) {
    Answer(QStringLiteral(R"({"success":1,"result":%1})").arg(QLatin1String(result)));
  }
  void Failure() {
    Answer(QStringLiteral(R"({"success":0,"user_error":1,"msg":"Skrypt nie działa"})"));
  }
  // Script requests sent since the set-up.
  int Sent() const { return Requests() - FBase; }
  // The top-level "data" of the last request.
  QString SentData() const {
    // Gives an empty string when the request has no "data" member, which is how a test proves that
    // no row was sent.
    std::unique_ptr<TJsonValue> request(PNew<TJsonValue>());
    TJsonParser::Parse(peer.Frames().last().json, request.get());
    TJsonValue* data = request->FindChild(QStringLiteral("data"));
    return data ? data->GetJson() : QString();
  }
  // Builds a condition of one row. Condition(99, true) gives
  // [{"id_sys_script":99,"id_sys_const_list-logical_condition":164}]; without negation the second
  // member is left out altogether.
  static QString Condition(qint64 scriptId, bool negate = false) {
    return QStringLiteral(R"([{"id_sys_script":%1%2}])")
        .arg(scriptId)
        .arg(negate ? QStringLiteral(R"(,"id_sys_const_list-logical_condition":164)") : QString());
  }
  // A condition value as a row holds it: its "visible" member.
  TJsonValue* Held(const QString& condition) {
    // The returned pointer points into the parsed root, so the fixture keeps every root until the
    // test ends. Each root has its own allocation, so growth of the vector leaves earlier pointers
    // valid.
    FHolders.push_back(std::make_unique<TJsonValue>());
    TJsonParser::Parse(QStringLiteral("{\"visible\":%1}").arg(condition), FHolders.back().get());
    return FHolders.back()->FindChild(QStringLiteral("visible"));
  }
  // Parses a fresh value on each call, so a repeat answered without a request shows that the cache
  // goes by the script and its key, not by the JSON object.
  bool Evaluate(const QString& condition) { return cache.EvaluateCondition(Held(condition)); }

  TScriptCache cache;

private:
  int FBase = 0;
  std::vector<std::unique_ptr<TJsonValue>> FHolders;
};

TEST_F(ScriptCacheTest, ConditionsAreAskedOncePerProcessButRowScriptsEveryTime) {
  // One answer for three calls: the second and third must come from the cache.
  Result("1");
  EXPECT_TRUE(cache.EvaluateScriptById(false, 1));
  EXPECT_TRUE(cache.EvaluateScriptById(false, 1));
  EXPECT_FALSE(cache.EvaluateScriptById(true, 1)) << "the cached result negated";
  EXPECT_EQ(Sent(), 1);

  // The two answers differ on purpose: had the first been kept, the second call would return true.
  // With the one request above this makes three.
  Result("1");
  Result("0");
  EXPECT_TRUE(cache.EvaluateScriptById(false, 2));
  EXPECT_FALSE(cache.EvaluateScriptById(false, 2));
  EXPECT_EQ(Sent(), 3);
}

TEST_F(ScriptCacheTest, AFailedConditionIsShownOnceAndCountsAsFalse) {
  Failure();
  dialogs.Expect(QStringLiteral("Skrypt nie działa"), TModalResult::Ok);
  EXPECT_FALSE(cache.EvaluateScriptById(false, 1));
  // The failure was kept as false, so negating it gives true with no second request. A caller that
  // negates therefore sees a failed condition as met.
  EXPECT_TRUE(cache.EvaluateScriptById(true, 1));
  EXPECT_EQ(Sent(), 1);

  // A row script asks again, but its failure is not shown again.
  Failure();
  Failure();
  // One dialog for two failures, although both calls reach the server.
  dialogs.Expect(QStringLiteral("Skrypt nie działa"), TModalResult::Ok);
  EXPECT_FALSE(cache.EvaluateScriptById(false, 2));
  EXPECT_FALSE(cache.EvaluateScriptById(false, 2));
  EXPECT_EQ(Sent(), 3);
}

TEST_F(ScriptCacheTest, ConditionsThatNeedNoRequest) {
  struct {
    const char* name;
    QString condition;
    bool expected;
  } cases[] = {
      {"no rows", QStringLiteral("[]"), true},
      {"script id 0", Condition(0), true},
      {"unknown script", Condition(99), true},
      {"unknown script negated", Condition(99, true), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Evaluate(c.condition), c.expected);
  }
  // Here negation is applied to the default of true, so unknown script 99 gives false. In the
  // condition rows above, a row with an unknown script is passed over and its negation has no
  // effect.
  EXPECT_TRUE(cache.EvaluateScriptById(false, 0));
  EXPECT_FALSE(cache.EvaluateScriptById(true, 99));

  // With this number set both calls give true unasked, even for script 2, which otherwise goes to
  // the server every time.
  SetCompanyDatabaseNumber(QStringLiteral("900009"));
  EXPECT_TRUE(TScriptRequests::EvaluateCondition(true, QString(), 1));
  EXPECT_TRUE(TScriptRequests::CheckValueCondition(Held(Condition(2)), QString()));
  EXPECT_EQ(Sent(), 0);
}

TEST_F(ScriptCacheTest, AStaticScriptIsAskedOncePerKey) {
  Result("0");
  EXPECT_FALSE(Evaluate(Condition(3)));
  // The cache holds the plain answer, 0, and negation is applied on reading, so both forms of the
  // condition share one entry.
  EXPECT_TRUE(Evaluate(Condition(3, true))) << "negated from the cache";
  EXPECT_FALSE(cache.EvaluateScriptById(false, 3));
  EXPECT_EQ(Sent(), 1);
  // The key joins script name, script id and expanded key value: stala, 3 and firma.
  EXPECT_TRUE(cache.Contains(QStringLiteral("stala_3_firma")));
  EXPECT_EQ(SentData(), QString()) << "no row travels with a key of its own";

  // The key expands per row: two rows of different names, two entries.
  TTestTextVariables variables;
  // Expands exactly "[name]", and just when a table row is given; other text comes back unchanged,
  // so a plain key such as "firma" is unaffected.
  variables.forRow = [](const QString& text, TPObject*, TPObject* row, TPObject*) {
    auto* tableRow = dynamic_cast<TTableRowDstAbs*>(row);
    return text == "[name]" && tableRow ? tableRow->GetChildString(QStringLiteral("name")) : text;
  };
  standIns.Install<ITextVariables>(&variables);
  std::unique_ptr<TTableDst> table = TTableFactory::CreateBoundTable(500);
  TJsonParser::Parse(QStringLiteral(R"({"1":{"id":1,"name":"a"},"2":{"id":2,"name":"b"},)"
                                    R"("3":{"id":3,"name":"a"}})"),
                     table.get());
  TJsonValue* condition = Held(Condition(5));
  // Two answers for three rows: row 3 has the name "a" like row 1 and must reuse its entry,
  // although its id differs.
  Result("1");
  Result("0");
  EXPECT_TRUE(cache.EvaluateConditionForRow(condition, table->FindRowById(1)));
  EXPECT_TRUE(SentData().contains(QStringLiteral(R"("_sys_id_row":1)")))
      << SentData().toStdString();
  EXPECT_FALSE(cache.EvaluateConditionForRow(condition, table->FindRowById(2)));
  EXPECT_TRUE(cache.EvaluateConditionForRow(condition, table->FindRowById(3)));
  EXPECT_EQ(Sent(), 3);
  // One entry for "firma" and one each for the names "a" and "b".
  EXPECT_EQ(cache.Count(), 3);
}

TEST_F(ScriptCacheTest, AStaticKeyThatCannotServeGoesToTheServerEveryTime) {
  // Without text variables the expression cannot be expanded; a key of blanks is no key.
  for (qint64 script : {4, 6}) {
    SCOPED_TRACE(script);
    SetAdmin(true);
    // Differing answers again show that nothing is kept. An administrator gets the key message on
    // each evaluation, hence two dialogs; the third request of the round is made as an ordinary
    // user. Two scripts with three requests each make the six counted below.
    Result("1");
    Result("0");
    dialogs.Expect(QStringLiteral("Niepoprawny klucz"), TModalResult::Ok);
    dialogs.Expect(QStringLiteral("Niepoprawny klucz"), TModalResult::Ok);
    EXPECT_TRUE(cache.EvaluateScriptById(false, script));
    EXPECT_FALSE(cache.EvaluateScriptById(false, script));
    SetAdmin(false);
    Result("1");
    EXPECT_TRUE(cache.EvaluateScriptById(false, script)) << "others are not told";
  }
  EXPECT_EQ(Sent(), 6);
  EXPECT_EQ(cache.Count(), 0);
  EXPECT_EQ(TScriptRequests::CachedResultCount(), 0);
}

TEST_F(ScriptCacheTest, AFailedStaticAnswerIsNotKept) {
  // The first call uses up the failure, the second asks again and stores 1, the third reads it. A
  // plain condition differs: its failure is kept as false.
  Failure();
  Result("1");
  dialogs.Expect(QStringLiteral("Skrypt nie działa"), TModalResult::Ok);
  EXPECT_FALSE(Evaluate(Condition(3)));
  EXPECT_TRUE(Evaluate(Condition(3)));
  EXPECT_TRUE(Evaluate(Condition(3)));
  EXPECT_EQ(Sent(), 2);
}

TEST_F(ScriptCacheTest, EditParametersWithARowButNoOptionAreNeverCached) {
  TJsonValue* condition = Held(Condition(3));
  TTestParams rowWithoutOption(QStringLiteral(R"("_sys_row":{"name":"a"})"));
  // Script 3 has the plain key "firma", yet a row without its option rules out caching, so both
  // answers are used.
  Result("1");
  Result("0");
  EXPECT_TRUE(cache.EvaluateConditionForEdit(condition, &rowWithoutOption));
  EXPECT_TRUE(SentData().contains(QStringLiteral("_sys_row"))) << SentData().toStdString();
  EXPECT_FALSE(cache.EvaluateConditionForEdit(condition, &rowWithoutOption));
  EXPECT_EQ(cache.Count(), 0);

  // Parameters without a row use the plain key; a row of a known option is made to expand it.
  TTestParams noRow(QStringLiteral(R"("kwota":"10")"));
  // One answer serves all three calls below: parameters without a row and those with a row of
  // option 500 all end at the key "firma", whichever method asks.
  Result("1");
  EXPECT_TRUE(cache.EvaluateConditionForSource(condition, &noRow));
  EXPECT_TRUE(cache.EvaluateConditionForEdit(condition, &noRow));
  TTestParams withOption(
      QStringLiteral(R"("_sys_id_option":"500","_sys_id_row":7,"_sys_row":{"id":7,"name":"a"})"));
  EXPECT_TRUE(cache.EvaluateConditionForEdit(condition, &withOption));
  EXPECT_EQ(Sent(), 3);
}

TEST_F(ScriptCacheTest, TextResultsShareTheCacheUnlessUserDataTravels) {
  Answer(QStringLiteral(R"({"success":1,"result":"Tekst"})"));
  QString text;
  TScriptRequests::GetScriptResult(QString(), QString(), text, 1);
  EXPECT_EQ(text, "Tekst");
  TScriptRequests::GetScriptResult(QString(), QString(), text, 1);
  EXPECT_EQ(text, "Tekst");
  EXPECT_EQ(Sent(), 1);

  // Script 1 already has a cached text, but a call with user data neither reads it nor stores its
  // own answer, so both of these are fetched.
  Answer(QStringLiteral(R"({"success":1,"result":"Inny"})"));
  Answer(QStringLiteral(R"({"success":1,"result":"Jeszcze"})"));
  TScriptRequests::GetScriptResult(QString(), QStringLiteral(R"({"a":1})"), text, 1);
  EXPECT_EQ(text, "Inny");
  TScriptRequests::GetScriptResult(QString(), QStringLiteral(R"({"a":1})"), text, 1);
  EXPECT_EQ(text, "Jeszcze");

  // A failure is shown every time and gives the empty text.
  Failure();
  Failure();
  dialogs.Expect(QStringLiteral("Skrypt nie działa"), TModalResult::Ok);
  dialogs.Expect(QStringLiteral("Skrypt nie działa"), TModalResult::Ok);
  // The variable still holds "Jeszcze" from before, so the check below proves that a failure
  // empties it rather than leaving it untouched.
  TScriptRequests::GetScriptResult(QString(), QString(), text, 2);
  EXPECT_EQ(text, QString());
  TScriptRequests::GetScriptResult(QString(), QString(), text, 2);
  EXPECT_EQ(Sent(), 5);
}

TEST_F(ScriptCacheTest, WithoutALinkAScriptRequestSaysSoInPolish) {
  TPortSender* link = GetMainPortSender();
  // The script table was read during set-up, so looking a script up needs no link and the error
  // comes from the request itself.
  SetMainPortSender(nullptr);
  const struct {
    const char* name;
    std::function<void()> request;
  } cases[] = {
      {"condition", [&] { cache.EvaluateScriptById(false, 1); }},
      {"static condition", [&] { Evaluate(Condition(3)); }},
      {"condition request", [] { TScriptRequests::EvaluateCondition(false, QString(), 2); }},
      {"text",
       [] {
         QString text;
         TScriptRequests::GetScriptResult(QString(), QString(), text, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.request();
      // Reached just when the request returned normally, that is, when the missing link went
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Brak połączenia z serwerem."));
    }
  }
  // The link is global, so it has to be put back for whatever runs after this test.
  SetMainPortSender(link);
  EXPECT_EQ(Sent(), 0);
}

TEST_F(ScriptCacheTest, TheScriptUseLabelNamesRunContextAndScript) {
  TScriptLabels labels;
  // The label is made of the run context, script name and id; an unknown script gives an empty
  // label, not a partial one.
  EXPECT_EQ(labels.ScriptUseLabel(2), "ROW - dla_wiersza(id:2)");
  EXPECT_EQ(labels.ScriptUseLabel(99), QString());
}

}  // namespace
