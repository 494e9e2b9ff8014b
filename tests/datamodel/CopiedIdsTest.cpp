// Definition rows copied from one database and pasted into another: ids become names on the
// copy and the target's ids on the paste, unknown references are kept readable and told once.
#include "DataModelTestSupport.h"
#include "datamodel/SysTables.h"
#include "foundation/JsonParser.h"

namespace {

// Options "faktury" (fields "numer", "id_kontrahent"), "kontrahenci, firmy" (a comma in the
// name) and pozycje "A" (quotes in the name); scripts 7 "przelicz_sume" and 8 "sprawdz".
class CopiedIdsTest : public DescriptorTest {
protected:
  // The base set-up comes first, then the option and field rows, then Load, and last the scripts,
  // which the descriptor gets from a separate answer.
  void SetUp() override {
    DescriptorTest::SetUp();
    AddOption(14, QStringLiteral("sys_script"), 31, 376);
    AddField(1401, 14, QStringLiteral("script_name"));
    AddOption(1001, QStringLiteral("faktury"));
    AddField(100101, 1001, QStringLiteral("numer"));
    AddField(100102, 1001, QStringLiteral("id_kontrahent"));
    // The comma shows that a name is taken whole: neither direction may split it, even though the
    // message about unresolved names separates them with commas.
    AddOption(1002, QStringLiteral("kontrahenci, firmy"));
    AddField(100201, 1002, QStringLiteral("nazwa"));
    // A raw literal keeps the backslashes, so AddOption receives the quotes already escaped. The
    // tests expect the same escaped form inside the JSON they compare.
    AddOption(1003, QStringLiteral(R"(pozycje \"A\")"));
    Load();
    // The scripts come as one object keyed by id, each with its own id and name.
    Answer(QStringLiteral(R"({"7":{"id":7,"script_name":"przelicz_sume"},)"
                          R"("8":{"id":8,"script_name":"sprawdz"}})"));
    // Asks for a script right after the answer is given, so the tests start with the scripts at
    // hand. A fatal failure here skips the test body instead of letting each script case fail.
    ASSERT_NE(descriptor->GetSysScript(7), nullptr);
  }

  // Only tells whether the text parses; the parsed value is dropped. It catches names written
  // without proper quoting, and says nothing about the content.
  static bool Reads(const QString& json) {
    TJsonValue holder;
    return TJsonParser::Parse(json, &holder);
  }
};

struct TCase {
  const char* name;
  const char* input;
  const char* expected;
};

}  // namespace

TEST_F(CopiedIdsTest, CopiedIdsBecomeNamesAndUnknownIdsStay) {
  // A field gets the name of its option in front: 100102 belongs to option 1001, so it becomes
  // "faktury.id_kontrahent". Keys with a suffix such as "-rel" are translated too, and the ids may
  // be written as "1001" or 8.0. An unknown id keeps its form, 999 as a number and "77" in quotes.
  const TCase cases[] = {
      {"no keys", R"({"name":"x","id":5,"rows":[1,2]})", R"({"name":"x","id":5,"rows":[1,2]})"},
      {"option keys", R"({"id_sys_option":1001,"id_sys_option-rel":1002,"id_sys_option-pos":1003})",
       R"({"id_sys_option":"faktury","id_sys_option-rel":"kontrahenci, firmy",)"
       R"("id_sys_option-pos":"pozycje \"A\""})"},
      {"field keys", R"({"id_sys_field":100102,"id_sys_field-rel_local":100201})",
       R"({"id_sys_field":"faktury.id_kontrahent","id_sys_field-rel_local":"kontrahenci, firmy.nazwa"})"},
      {"script key", R"({"id_sys_script":7})", R"({"id_sys_script":"przelicz_sume"})"},
      {"quoted and fractional ids", R"([{"id_sys_option":"1001"},{"id_sys_script":8.0}])",
       R"([{"id_sys_option":"faktury"},{"id_sys_script":"sprawdz"}])"},
      {"unknown ids", R"({"id_sys_option":999,"id_sys_field":5,"id_sys_script":"77"})",
       R"({"id_sys_option":999,"id_sys_field":5,"id_sys_script":"77"})"},
      {"key name as a value", R"({"name":"id_sys_option","id_sys_option" : 1001})",
       R"({"name":"id_sys_option","id_sys_option" : "faktury"})"},
      {"empty and null values", R"({"id_sys_option":"","id_sys_field":null})",
       R"({"id_sys_option":"","id_sys_field":null})"},
  };
  for (const TCase& c : cases) {
    QString copied = descriptor->TranslateCopiedIds(QString::fromUtf8(c.input));
    // Compares the whole text, so spacing and key order must survive as well, as in the case with
    // spaces around the colon.
    EXPECT_EQ(copied, QString::fromUtf8(c.expected)) << c.name;
    EXPECT_TRUE(Reads(copied)) << c.name;
  }
  // Unknown ids are silent on the copy; only the paste tells of them.
  EXPECT_TRUE(dialogs.Seen().isEmpty());
}

TEST_F(CopiedIdsTest, PastedNamesBecomeIdsAndUnresolvedOnesAreToldOnce) {
  // Separate from TCase because the paste may also show a message, whose list of names has to be
  // checked.
  struct TPasteCase {
    const char* name;
    const char* input;
    const char* expected;
    const char* unresolved;  // the list the message ends with; empty: no message
  };
  // "faktury.numer" resolves to 100101, but a bare "numer" names no option, so it stays as it is
  // and is not reported. A name that is looked up and not found keeps its quotes and joins the
  // list in the order of the input.
  const TPasteCase cases[] = {
      {"names resolved",
       R"({"id_sys_option":"faktury","id_sys_option-rel":"kontrahenci, firmy",)"
       R"("id_sys_option-pos":"pozycje \"A\"","id_sys_field":"faktury.numer","id_sys_script":"sprawdz"})",
       R"({"id_sys_option":1001,"id_sys_option-rel":1002,"id_sys_option-pos":1003,)"
       R"("id_sys_field":100101,"id_sys_script":8})",
       ""},
      {"a field without its option is kept", R"({"id_sys_field_key":"numer"})",
       R"({"id_sys_field_key":"numer"})", ""},
      {"unknown option, field and script stay quoted",
       R"({"id_sys_option":"magazyn","id_sys_field":"faktury.brak","id_sys_field-second":)"
       R"("magazyn.kod","id_sys_script":"nie ma"})",
       R"({"id_sys_option":"magazyn","id_sys_field":"faktury.brak","id_sys_field-second":)"
       R"("magazyn.kod","id_sys_script":"nie ma"})",
       "magazyn, faktury.brak, magazyn.kod, nie ma"},
      {"ids left by the copy", R"({"id_sys_option":999})", R"({"id_sys_option":999})", "999"},
  };
  for (const TPasteCase& c : cases) {
    QString unresolved = QString::fromUtf8(c.unresolved);
    // Filled by the callback while the paste runs, so it must outlive that call; the callback
    // holds it by reference.
    QString message;
    // Only cases with unresolved names script an answer; for the others a dialog would raise the
    // final count.
    if (!unresolved.isEmpty())
      dialogs.Expect(QStringLiteral("Nie wszystkie opcje lub pola"), TModalResult::Ok,
                     [&message](const TModalRequest& request) { message = request.text; });
    QString pasted = descriptor->TranslatePastedIds(QString::fromUtf8(c.input));
    EXPECT_EQ(pasted, QString::fromUtf8(c.expected)) << c.name;
    EXPECT_TRUE(Reads(pasted)) << c.name;
    EXPECT_TRUE(dialogs.AllAnswered()) << c.name;
    if (!unresolved.isEmpty()) {
      // Checks the list together with the end of the sentence before it, so a name missing from
      // the front of the list is noticed.
      EXPECT_TRUE(message.contains(QStringLiteral("wklejenie może być niepełne. ") + unresolved))
          << c.name << ": " << message.toStdString();
    }
  }
  // The dialogs are shared by all the cases, and two of the four have unresolved names. The one
  // with four such names must therefore show a single message, not four.
  EXPECT_EQ(dialogs.Seen().size(), 2);
}

TEST_F(CopiedIdsTest, ACopyPastedIntoTheSameDatabaseGivesBackItsIds) {
  // The ids under the translated keys must come back, while the plain "id":5 and the caption with
  // a comma must pass through untouched.
  const QString definition =
      QStringLiteral(R"({"rows":[{"id":5,"id_sys_option":1002,"id_sys_field-master":100101,)"
                     R"("id_sys_field-detail":100201,"id_sys_script":7,"caption":"a, b"}]})");
  QString copied = descriptor->TranslateCopiedIds(definition);
  // Without this check the test would also pass if both translations returned their input
  // unchanged.
  EXPECT_FALSE(copied.contains(QStringLiteral("100101")));
  EXPECT_EQ(descriptor->TranslatePastedIds(copied), definition);
}
