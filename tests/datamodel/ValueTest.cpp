// Field values: validation, listeners, states, copies, corrections, comparison and search.
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string_view>

#include "DataModelTestSupport.h"
#include "datamodel/EditValues.h"
#include "datamodel/FieldDst.h"
#include "datamodel/SharedValues.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/ValueListeners.h"
#include "platform/PException.h"
#include "support/ScriptedDialogs.h"

namespace {

// Records what a value tells it, into a shared log.
class TRecordingListener : public TDataValueChangeListenerAbs {
public:
  // The log is borrowed and has to outlive the listener. Several listeners may share one log,
  // which is what makes the order between them visible.
  TRecordingListener(QStringList* log, const QString& name) : FLog(log), FName(name) {}
  void ValueChanged() override { FLog->append(FName + QStringLiteral(":changed")); }
  void ValidityChanged(bool invalid) override {
    FLog->append(FName + (invalid ? ":invalid" : ":valid"));
  }
  void ReadOnlyChanged(bool readOnly) override {
    FLog->append(FName + (readOnly ? ":readonly" : ":editable"));
  }
  void AdjustStateChanged(quint8 state) override {
    FLog->append(FName + ":adjust" + QString::number(state));
  }
  // Unregistering here takes the listener off the dying value's list, so that ListenerList() is
  // null afterwards and the listener keeps no link to it.
  void ValueDestroyed() override {
    FLog->append(FName + QStringLiteral(":destroyed"));
    UnRegister();
  }

private:
  QStringList* FLog;
  QString FName;
};

// An edit map that only counts what its values tell it.
class TCountingEditMap : public TDataEditValuesAbs {
public:
  void Add(TDataDstAbs*) override {}
  TDataDstAbs* GetValue(int) override { return nullptr; }
  TDataDstAbs* FindByName(const QString&) override { return nullptr; }
  QString GetMembersText(bool, bool) override { return QString(); }
  bool HasNonEmptyValue() override { return false; }
  void ValueChanged(TDataDstAbs*) override { ++Changes; }
  int Count() override { return 0; }
  void Clear() override {}
  void Remove(TDataDstAbs*) override {}
  bool Contains(TDataDstAbs*) override { return false; }
  // The answer tells an invalid value whether to drop its errors; the count shows that the scripts
  // were asked at all.
  bool RunFieldChangeScripts(TDataDstAbs*) override {
    ++ScriptRuns;
    return ScriptsClearErrors;
  }
  // Switches the change handling counted in Changes. The scripts counted in ScriptRuns are asked
  // for an invalid value even while this is false.
  bool IsChangeHandlingOn() override { return HandlingOn; }

  int Changes = 0;
  int ScriptRuns = 0;
  bool ScriptsClearErrors = false;
  bool HandlingOn = true;
};

// One definition serves the values of a test, and they read it when they need it: a test may
// switch Required or DefaultText after the value was made and the value follows. The definition
// belongs to the fixture, the values to the test.
class ValueTest : public DataModelTest {
protected:
  void SetUp() override {
    // The base set-up comes first, as Domain() below relies on what it prepares.
    DataModelTest::SetUp();
    FDefinition = PNew<TDataDefinition>();
    FDefinition->Name = QStringLiteral("nazwa");
    FDefinition->Title = QStringLiteral("Nazwa");
    FDefinition->Domain = Domain(QStringLiteral("1"));
  }
  void TearDown() override {
    // The values held by a test body are gone by now, since its locals are destroyed before
    // TearDown runs; a value that outlived the test would be left with a deleted definition.
    delete FDefinition;
    DataModelTest::TearDown();
  }
  // The caller owns the new value.
  TDataDstAbs* NewValue() { return FDefinition->CreateBoundValue(); }

  TDataDefinition* FDefinition = nullptr;
};

TEST_F(ValueTest, RequiredValueIsInvalidUnlessFilledOrCorrected) {
  // Adjust state 2 lifts the requirement and state 1 does not, so the last two cases differ in
  // nothing but the state.
  struct {
    const char* name;
    bool required;
    const char* text;
    quint8 adjustState;
    bool valid;
  } cases[] = {
      {"not required, empty", false, "", 0, true},
      {"required, empty", true, "", 0, false},
      {"required, filled", true, "x", 0, true},
      {"required, empty, adjust state 1", true, "", 1, false},
      {"required, empty, adjust state 2", true, "", 2, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FDefinition->Required = c.required;
    std::unique_ptr<TDataDstAbs> value(NewValue());
    value->SetString(QString::fromUtf8(c.text));
    // Set after the text and without telling listeners, so that Validate() alone decides the
    // outcome.
    value->SetAdjustStateSilently(c.adjustState);
    IErrorReason* reason = nullptr;
    EXPECT_EQ(value->Validate(reason), c.valid);
    if (!c.valid) {
      ASSERT_NE(reason, nullptr);
      EXPECT_EQ(reason->GetMessage(), "brak wymaganej wartości");
      EXPECT_EQ(reason->GetLevel(), 5);
      // The text for the user starts with the definition's title, Nazwa, not with its name, nazwa.
      EXPECT_EQ(reason->GetMessageText(), "<b>Nazwa</b> - brak wymaganej wartości<br>");
    }
  }
}

TEST_F(ValueTest, StoredErrorKeepsTheValueInvalidUntilItIsCleared) {
  std::unique_ptr<TDataDstAbs> value(NewValue());
  value->SetError(QStringLiteral("zły numer"), 1);
  EXPECT_FALSE(value->CheckValid());
  EXPECT_EQ(value->GetStoredError()->GetOrigin(), 2);
  value->SetString(QStringLiteral("inny"));
  EXPECT_TRUE(value->IsInvalid()) << "a new text does not clear a reason set from outside";
  // Removes the stored reason together with the invalid state; otherwise the CheckValid() below
  // would find the reason again.
  value->SetInvalid(false);
  EXPECT_EQ(value->GetStoredError(), nullptr);
  EXPECT_TRUE(value->CheckValid());
}

TEST_F(ValueTest, InvalidEditedValueClearsItsErrorsWhenTheChangeScriptsSaySo) {
  std::unique_ptr<TDataDstAbs> value(NewValue());
  TCountingEditMap map;
  // With handling switched off the scripts still run, because clearing the errors of an invalid
  // value does not depend on that switch.
  map.HandlingOn = false;
  value->SetEditMap(&map);
  value->SetError(QStringLiteral("skrypt"), 5);
  // SetError() stores the reason and this check turns it into the invalid state, which the value
  // must have before its text changes for the scripts to be asked.
  value->CheckValid();
  value->SetString(QStringLiteral("a"));
  EXPECT_EQ(map.ScriptRuns, 1);
  EXPECT_TRUE(value->IsInvalid());
  map.ScriptsClearErrors = true;
  value->SetString(QStringLiteral("b"));
  EXPECT_EQ(map.ScriptRuns, 2);
  EXPECT_FALSE(value->IsInvalid());
  // The map is declared after the value and so is destroyed before it; the value has to let go of
  // it first. The other tests with a map on the stack do the same.
  value->SetEditMap(nullptr);
}

TEST_F(ValueTest, ListenersHearChangesOnceInOrderAndTheLastFirstOnDestruction) {
  QStringList log;
  TRecordingListener first(&log, "a");
  TRecordingListener second(&log, "b");
  // A raw pointer, because the deletion itself is part of what the log must show.
  TDataDstAbs* value = NewValue();
  value->RegisterListener(&first);
  value->RegisterListener(&second);
  // Registering a second time neither doubles the listener nor moves it behind the other one: a is
  // still told once and before b.
  value->RegisterListener(&first);
  value->SetString(QStringLiteral("x"));
  value->SetString(QStringLiteral("x"));
  value->SetReadOnly(true);
  value->SetReadOnly(true);
  FDefinition->Required = true;
  // Read-only does not stop a text set from code. The change is reported here, the lost validity
  // only by the CheckValid() that follows, and the second check is silent because nothing changed.
  value->SetString(QString());
  value->CheckValid();
  value->CheckValid();
  delete value;
  EXPECT_EQ(log,
            QStringList({"a:changed", "b:changed", "a:readonly", "b:readonly", "a:changed",
                         "b:changed", "a:invalid", "b:invalid", "b:destroyed", "a:destroyed"}));
  // Null because the listener unregistered itself while the value was being destroyed.
  EXPECT_EQ(first.ListenerList(), nullptr);
}

TEST_F(ValueTest, ValueWithoutEditMapStoresRevalidatesAndNotifies) {
  QStringList log;
  TRecordingListener listener(&log, "l");
  // Declared last, so destroyed first: at the end of the test the value still tells the listener,
  // which still writes to the log.
  std::unique_ptr<TDataDstAbs> value(NewValue());
  value->RegisterListener(&listener);
  FDefinition->Required = true;
  value->CheckValid();
  value->SetString(QStringLiteral("jest"));
  EXPECT_FALSE(value->IsInvalid()) << "an invalid value is checked again when its text changes";
  // Validity is reported before the change, so a listener that reacts to the new text already sees
  // the value's new state.
  EXPECT_EQ(log, QStringList({"l:invalid", "l:valid", "l:changed"}));
}

TEST_F(ValueTest, EditedValueLetsItsMapHandleTheChangeOnlyWhileValidAndSwitchedOn) {
  std::unique_ptr<TDataDstAbs> value(NewValue());
  TCountingEditMap map;
  value->SetEditMap(&map);
  value->SetString(QStringLiteral("a"));
  EXPECT_EQ(map.Changes, 1);
  // Switched off, the map is not told about b and the count stays at 1; it is switched on again so
  // that the next step is held back by the error alone.
  map.HandlingOn = false;
  value->SetString(QStringLiteral("b"));
  EXPECT_EQ(map.Changes, 1);
  map.HandlingOn = true;
  value->SetError(QStringLiteral("z zewnątrz"), 5);
  value->CheckValid();
  value->SetString(QStringLiteral("c"));
  EXPECT_EQ(map.Changes, 1) << "an invalid value runs no change handling";
  value->SetEditMap(nullptr);
}

TEST_F(ValueTest, TheSharedEmptyValueTakesNoTextAndIsComputed) {
  TDataDstAbs* empty = TDataDstAbs::GetEmptyValue();
  // Ignored without an exception: the object is shared, so a text kept here would show up wherever
  // an empty value is handed out.
  empty->SetString(QStringLiteral("x"));
  EXPECT_EQ(empty->GetText(), "");
  EXPECT_TRUE(empty->IsComputed());
  EXPECT_FALSE(empty->CanEdit());
  EXPECT_EQ(TDataDstAbs::GetEmptyValue(), empty);
}

TEST_F(ValueTest, FreeingTheSharedEmptyValueOutsideTheEndIsReported) {
  ScriptedDialogs dialogs;
  // Scripted before the deletion, as the message comes up while the object is being destroyed.
  dialogs.Expect(QStringLiteral("Próba zwoleniania globalnego obiektu DataEmpty."),
                 TModalResult::Ok);
  TDataDstAbs* empty = TDataDstAbs::GetEmptyValue();
  delete empty;
  // Asks for an object, not for the same address: callers must still get a shared empty value
  // after the report.
  EXPECT_NE(TDataDstAbs::GetEmptyValue(), nullptr);
}

TEST_F(ValueTest, CompareWithFollowsTheContractInEveryMode) {
  // Modes 0 and 1 both order by alphabet and ignore case. By character codes abc would come after
  // ABD and ą after b, yet both are expected before. Mode 2 treats any pair here as equal, as zz
  // and aa show.
  struct {
    const char* a;
    const char* b;
    int mode;
    int sign;
  } cases[] = {
      {"abc", "abd", 0, -1},  {"Abc", "abc", 0, 0},  {"b", "a", 0, 1},   {"", "a", 0, -1},
      {"łódź", "lody", 0, 1}, {"abc", "ABD", 1, -1}, {"zz", "aa", 2, 0}, {"ą", "b", 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " ? " + c.b + " mode " + std::to_string(c.mode));
    std::unique_ptr<TDataDstAbs> a(NewValue());
    std::unique_ptr<TDataDstAbs> b(NewValue());
    a->SetString(QString::fromUtf8(c.a));
    b->SetString(QString::fromUtf8(c.b));
    const int result = a->CompareWith(b.get(), c.mode);
    // Reduces the result to -1, 0 or 1, since the size of the number is not part of the contract.
    EXPECT_EQ((result > 0) - (result < 0), c.sign);
    // DiffersFrom() follows mode 0 whatever mode was compared: zz and aa are equal in mode 2 and
    // still differ.
    EXPECT_EQ(a->DiffersFrom(b.get()), c.mode == 0 ? c.sign != 0 : a->CompareWith(b.get(), 0) != 0);
  }
}

TEST_F(ValueTest, QuickSearchFollowsTheSearchMode) {
  // Mode 0 finds the text anywhere and mode 1 at the start. Modes 2 and 3 do the same after
  // dropping separators on both sides: PL 123-456 becomes PL123456, which holds l123 but does not
  // begin with 123.
  struct {
    quint8 mode;
    const char* text;
    const char* search;
    bool matches;
  } cases[] = {
      {0, "Jan Kowalski", "kowal", true}, {0, "Jan Kowalski", "nowak", false},
      {1, "Jan Kowalski", "jan", true},   {1, "Jan Kowalski", "kowal", false},
      {2, "PL 123-456", "l123", true},    {2, "PL 123-456", "l 1 2 3", true},
      {3, "PL 123-456", "pl12345", true}, {3, "PL 123-456", "123", false},
      {9, "Łódź", "ŁÓD", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.search);
    FDefinition->SearchMode = static_cast<TSearchMode>(c.mode);
    std::unique_ptr<TDataDstAbs> value(NewValue());
    value->SetString(QString::fromUtf8(c.text));
    EXPECT_EQ(value->MatchesSearchText(QString::fromUtf8(c.search)), c.matches);
  }
}

// The search ignores case exactly as Qt's comparison does: Polish letters in either case, letters
// whose folding leaves their script (Kelvin sign, long s, micro sign), final sigma, German sharp
// s, the Turkish dotted capital I, texts beyond the basic plane and wanted texts longer than
// the value's; a text of ASCII alone, found by letters from beyond it that fold into it.
TEST_F(ValueTest, QuickSearchIgnoresCaseAsQtDoes) {
  // The literal is broken after the third escaped byte because the e that follows would be read as
  // one more hex digit of the escape. The searches break theirs before a capital E for the same
  // reason.
  const char* const texts[] = {"Zażółć gęślą jaźń",
                               "ŁÓDŹ Śródmieście",
                               "Kraków, ul. Długa 5",
                               "\xe2\x84\xaa"
                               "elvin \xc5\xbfs \xc2\xb5m",
                               "ΟΔΟΣ σοφίας",
                               "Straße STRASSE",
                               "İstanbul ıi",
                               "Emoji \xf0\x9f\x98\x80 ok",
                               "a",
                               "",
                               "\"cytat\" \\ ukośnik\ttab",
                               "Kelvin LONG S, Krakow ul. Dluga 5"};
  // One search is cut in the middle of a four-byte character. QString::fromUtf8 puts a replacement
  // character there, so it does not match the whole character in the text.
  const char* const searches[] = {"ŻÓŁĆ",
                                  "zażółć",
                                  "łódź",
                                  "śRÓD",
                                  "KRAKÓW",
                                  "ków, u",
                                  "kelvin",
                                  "\xe2\x84\xaa"
                                  "ELVIN",
                                  "long \xc5\xbf",
                                  "KRAKOW UL",
                                  "dluga 5",
                                  "ss",
                                  "µM",
                                  "μm",
                                  "οδος",
                                  "ΣΟΦ",
                                  "ς",
                                  "straße",
                                  "STRASSE",
                                  "istanbul",
                                  "İ",
                                  "I",
                                  "\xf0\x9f\x98\x80 OK",
                                  "moji \xf0\x9f",
                                  "A",
                                  "aa",
                                  "\"CYTAT\"",
                                  "\\ UK",
                                  "\tTAB",
                                  "x"};
  for (const char* text : texts)
    for (const char* search : searches) {
      SCOPED_TRACE(std::string(text) + " / " + search);
      std::unique_ptr<TDataDstAbs> value(NewValue());
      value->SetString(QString::fromUtf8(text));
      // Qt's own answer is the measure, so a new text or search can be added without working out
      // its result by hand.
      const bool expected =
          QString::fromUtf8(text).contains(QString::fromUtf8(search), Qt::CaseInsensitive);
      EXPECT_EQ(value->MatchesSearchText(QString::fromUtf8(search)), expected);
      // The same search straight from the bytes, which leaves texts beyond the basic plane to
      // the caller.
      TFoldedSearch folded;
      // Set() returns false for a search it cannot take, such as the empty one or one beyond the
      // basic plane; then the value's own search above is the only one checked.
      if (folded.Set(QString::fromUtf8(search))) {
        const bool beyond = std::string_view(text).find('\xf0') != std::string_view::npos;
        // The answer has three values: 1 for found, 0 for not found and -1 for a text left to the
        // caller. A four-byte character anywhere in the text gives -1, even if the match lies
        // elsewhere.
        EXPECT_EQ(folded.FindInUtf8(text), beyond ? -1 : int(expected));
        EXPECT_EQ(folded.FindInUtf16(QString::fromUtf8(text)), beyond ? -1 : int(expected));
        // Bytes the search cannot occur in hold no text that holds it.
        EXPECT_TRUE(folded.MayOccurInUtf8(text) || !expected);
      }
    }
}

TEST_F(ValueTest, TheSearchInBytesLeavesWhatIsNotWellFormedToTheCaller) {
  TFoldedSearch folded;
  EXPECT_FALSE(folded.Set(QString()));
  // The longest search is 32 characters, so 33 are refused while the 32 below are accepted. Those
  // match 32 letters in the other case and not 31.
  EXPECT_FALSE(folded.Set(QString(33, QLatin1Char('a'))));
  EXPECT_FALSE(folded.Set(QString::fromUtf8("\xf0\x9f\x98\x80")));
  ASSERT_TRUE(folded.Set(QString(32, QLatin1Char('A'))));
  EXPECT_EQ(folded.FindInUtf8(QByteArray(32, 'a')), 1);
  EXPECT_EQ(folded.FindInUtf8(QByteArray(31, 'a')), 0);
  ASSERT_TRUE(folded.Set(QStringLiteral("ó")));
  // The search is ó, two bytes in UTF-8, so 254 bytes before it make 256, the longest text that is
  // read, and 255 make 257, which is left to the caller. Malformed bytes give -1 even where a
  // proper ó follows them.
  const struct {
    const char* name;
    QByteArray bytes;
    int found;
  } cases[] = {
      {"plain", "Kraków", 1},
      {"capital", "KRAKÓW", 1},
      {"none", "Krakow", 0},
      {"cut after its lead byte", "Krak\xc3", -1},
      {"a lone continuation byte", "Krak\xb3w", -1},
      {"an overlong form", "Krak\xc1\xb3w", -1},
      {"an overlong three-byte form", "\xe0\x83\xb3", -1},
      {"an encoded surrogate", "\xed\xa0\x80 ó", -1},
      {"beyond the basic plane", "\xf0\x9f\x98\x80 ó", -1},
      {"not UTF-8", "\xff ó", -1},
      {"256 bytes", QByteArray(254, 'x') + "ó", 1},
      {"257 bytes", QByteArray(255, 'x') + "ó", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folded.FindInUtf8(c.bytes), c.found);
  }
}

// A carriage return or a surrogate anywhere leaves the text to the caller, wherever the match
// lies; units beside the surrogates' range are searched as any other.
TEST_F(ValueTest, TheSearchInUnitsLeavesLineBreaksAndSurrogatesToTheCaller) {
  TFoldedSearch folded;
  ASSERT_TRUE(folded.Set(QStringLiteral("kraków")));
  // Builds the text from raw 16-bit units, as a lone surrogate cannot be written in a literal.
  // QString copies the units, so the list may end with the call.
  const auto units = [](std::initializer_list<char16_t> list) {
    return QString(reinterpret_cast<const QChar*>(std::data(list)), qsizetype(list.size()));
  };
  // A carriage return counts even after a complete match, while a line feed alone is ordinary
  // text. The units 0xD7FF and 0xE000 lie directly beside the surrogates, 0xD800 to 0xDFFF, and
  // must not be taken for them. The longer texts put the match at unit 17 and the return at unit
  // 40, so a scan that looked just at the beginning would fail.
  const struct {
    const char* name;
    QString text;
    int found;
  } cases[] = {
      {"plain", QStringLiteral("ul. Kraków 5"), 1},
      {"at the end", QStringLiteral("xKRAKÓW"), 1},
      {"the whole text", QStringLiteral("kraków"), 1},
      {"one unit short", QStringLiteral("krakó"), 0},
      {"empty", QString(), 0},
      {"a return after the match", QStringLiteral("Kraków\r\nul."), -1},
      {"a return before the match", QStringLiteral("ul.\rKraków"), -1},
      {"a return, no match", QStringLiteral("\r"), -1},
      {"a line feed alone", QStringLiteral("Kraków\nul."), 1},
      {"a lone high surrogate", units({u'k', 0xD83D, u'r'}) + QStringLiteral("kraków"), -1},
      {"a lone low surrogate at the end", QStringLiteral("kraków") + units({0xDFFF}), -1},
      {"a pair", QStringLiteral("kraków ") + units({0xD83D, 0xDE00}), -1},
      {"beside the range", units({0xD7FF, 0xE000, 0xF800, 0xFFFF}) + QStringLiteral("KRAKÓW"), 1},
      {"seventeen units and more", QString(17, QLatin1Char('x')) + QStringLiteral("Kraków"), 1},
      {"a return far in", QString(40, QLatin1Char('x')) + QStringLiteral("\r"), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(folded.FindInUtf16(c.text), c.found);
  }
}

TEST_F(ValueTest, TheLookAtARowsBytesPassesOnlyBytesWhereTheSearchCannotRead) {
  const struct {
    const char* search;
    QByteArray bytes;
    bool may;
  } cases[] = {
      {"kraków", R"("aktywny":1,"nazwa":"Łódzka Kraj")", false},
      {"kraków", R"("nazwa":"KRAKÓW")", true},
      {"kraków", "\xe2\x84\xaaRAKÓW", true},
      {"kraków", R"("nazwa":"Krak\u00f3w")", false},
      {"KRAK", "\xe2\x84\xaarak", true},
      {"sp", "\xc5\xbfP", true},
      {"sp", "\xc5\xbbp", false},
      {"łódź", R"("a":"ŁÓDŹ")", true},
      {"łódź", R"("a":"Łodz")", false},
      {"nazwa", R"("nazwa":"x")", true},
      {"ó", "", false},
      // Bytes that are not well-formed where the search begins are left to the text's search.
      {"kó", "k\xc3", true},
      {"kó", "k\xf0\x9f\x98\x80", true},
      {"kó", "\xff k ó", false},
      // A search a JSON text writes otherwise is not looked for in bytes.
      {"a\"b", "xyz", true},
      {"a\\b", "xyz", true},
      {"a\tb", "xyz", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.search) + " in " + c.bytes.toStdString());
    TFoldedSearch folded;
    // Searches with a quote, a backslash or a tab are accepted too; it is MayOccurInUtf8() that
    // answers true for them without regard to the bytes.
    ASSERT_TRUE(folded.Set(QString::fromUtf8(c.search)));
    EXPECT_EQ(folded.MayOccurInUtf8(c.bytes), c.may);
  }
}

TEST_F(ValueTest, OnlyTextsWithALetterOrBeyondAsciiMayHoldALetter) {
  // The signs @ [ ` { are the direct neighbours of A, Z, a and z in ASCII and catch a range that
  // is one too wide. Anything beyond ASCII counts as possible, even a no-break space, so true is
  // no proof of a letter.
  const struct {
    const char* text;
    bool may;
  } cases[] = {
      {"", false},      {"0123456789", false}, {"-1.5", false}, {"2018-04-01 12:30:00", false},
      {"@[`{~", false}, {"1e5", true},         {"Z", true},     {"a", true},
      {"ą", true},      {"\xc2\xa0", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TDataDstAbs::MayHoldLetter(QString::fromUtf8(c.text)), c.may);
  }
}

TEST_F(ValueTest, DefaultIsExpandedAndSetUnlessComputed) {
  QStringList expanded;
  TTestTextVariables variables;
  // Stands in for the expansion of text variables: it records each text it is asked for and knows
  // this one expression, so the log also shows how often it was asked.
  variables.plain = [&expanded](const QString& text) {
    expanded.append(text);
    return text == QStringLiteral("<?$today?>") ? QStringLiteral("2024-05-01") : QString();
  };
  StandIns installed;
  installed.Install<ITextVariables>(&variables);
  FDefinition->DefaultText = QStringLiteral("<?$today?>");
  std::unique_ptr<TDataDstAbs> value(NewValue());
  value->ApplyDefault();
  EXPECT_EQ(value->GetText(), "2024-05-01");
  // The shared empty value is computed, so its default is not expanded and the count stays at 1.
  TDataDstAbs::GetEmptyValue()->ApplyDefault();
  EXPECT_EQ(expanded.size(), 1);
}

// No text variables are installed here. An expression then raises instead of leaving its raw text
// in the field, while a plain default such as PLN needs no expansion and works.
TEST_F(ValueTest, DefaultWithAnExpressionFailsLoudlyWithoutTextVariables) {
  FDefinition->DefaultText = QStringLiteral("<?$today?>");
  std::unique_ptr<TDataDstAbs> value(NewValue());
  EXPECT_THROW(value->ApplyDefault(), PException);
  // The value made earlier picks up the new default, since the definition's text is read when
  // ApplyDefault() runs.
  FDefinition->DefaultText = QStringLiteral("PLN");
  value->ApplyDefault();
  EXPECT_EQ(value->GetText(), "PLN");
}

TEST_F(ValueTest, ValueWithCommentIsWrittenWithItsExtension) {
  std::unique_ptr<TDataDstAbs> value(NewValue());
  value->SetString(QStringLiteral("a\"b"));
  EXPECT_EQ(value->GetPairJson(), "\"nazwa\":\"a\\\"b\"");
  value->SetString(QString());
  EXPECT_TRUE(value->IsNullOrEmpty());
  // The extension is written as a member of its own beside the field, under the name given here,
  // so the field's pair becomes two members.
  value->GetOrCreateExtension(QStringLiteral("_f_nazwa"))
      ->SetChildString(QStringLiteral("comment"), "uwaga");
  // If the empty text decided alone, the comment would be lost when empty values are left out on
  // writing.
  EXPECT_FALSE(value->IsNullOrEmpty()) << "a value with a comment is written although empty";
  EXPECT_EQ(value->GetPairJson(), "\"nazwa\":\"\",\"_f_nazwa\":{\"comment\":\"uwaga\"}");
  // A new text leaves the extension in place; the comment belongs to the value, not to one
  // particular text.
  value->SetString(QStringLiteral("x"));
  EXPECT_EQ(value->GetPairJson(), "\"nazwa\":\"x\",\"_f_nazwa\":{\"comment\":\"uwaga\"}");
  EXPECT_EQ(value->GetExtensionDisplayText(), "uwaga");
}

// The owner row and the edit map stay the value's through whatever rarely used state the value
// takes on later, whichever of them came first, and a row or map set after that state is the one
// answered.
TEST_F(ValueTest, TheOwnerRowOutlastsTheStateMadeLater) {
  std::unique_ptr<TTableRowDst> owner(PNew<TTableRowDst>()), another(PNew<TTableRowDst>());
  TTableRowDst& row = *owner;
  TTableRowDst& other = *another;
  // It has no log, so any message reaching it would write through a null pointer; the steps below
  // must not notify it.
  TRecordingListener listener(nullptr, QString());
  TCountingEditMap map;
  // Five ways to give a value its rarely used state: a listener, an edit map, an extension, an
  // error and a before value. Both loops go through all of them, with the row set first and then
  // with map and row set first.
  const std::function<void(TDataDstAbs*)> makers[] = {
      [&](TDataDstAbs* value) { value->RegisterListener(&listener); },
      [&](TDataDstAbs* value) { value->SetEditMap(&map); },
      [](TDataDstAbs* value) { value->GetOrCreateExtension(QStringLiteral("_f_nazwa")); },
      [](TDataDstAbs* value) { value->SetError(QStringLiteral("zła"), 3); },
      [](TDataDstAbs* value) { value->GetBeforeValue()->SetString(QStringLiteral("stara")); },
  };
  for (size_t i = 0; i < std::size(makers); ++i) {
    SCOPED_TRACE(i);
    std::unique_ptr<TDataDstAbs> value(NewValue());
    EXPECT_EQ(value->GetOwnerRow(), nullptr);
    value->SetOwnerRow(&row);
    makers[i](value.get());
    EXPECT_EQ(value->GetOwnerRow(), &row);
    // CanEdit() follows the owner row: true while there is one and false once it is taken away,
    // whatever other state the value has gained.
    EXPECT_TRUE(value->CanEdit());
    value->SetOwnerRow(&other);
    EXPECT_EQ(value->GetOwnerRow(), &other);
    value->SetOwnerRow(nullptr);
    EXPECT_EQ(value->GetOwnerRow(), nullptr);
    EXPECT_FALSE(value->CanEdit());
    value->SetOwnerRow(&row);
    // Both calls run in each turn although at most one of them has something to undo. Without them
    // the value, destroyed at the end of the turn, would report to the listener without a log or
    // keep a map it does not own.
    value->UnregisterListener(&listener);
    value->SetEditMap(nullptr);
  }
  TCountingEditMap otherMap;
  for (size_t i = 0; i < std::size(makers); ++i) {
    SCOPED_TRACE(i);
    std::unique_ptr<TDataDstAbs> value(NewValue());
    EXPECT_EQ(value->GetEditMap(), nullptr);
    value->SetEditMap(&otherMap);
    EXPECT_EQ(value->GetEditMap(), &otherMap);
    EXPECT_EQ(value->GetOwnerRow(), nullptr);
    // An edit map alone does not make the value editable; an owner row is needed.
    EXPECT_FALSE(value->CanEdit());
    value->SetOwnerRow(&row);
    EXPECT_EQ(value->GetOwnerRow(), &row);
    EXPECT_EQ(value->GetEditMap(), &otherMap);
    makers[i](value.get());
    EXPECT_EQ(value->GetOwnerRow(), &row);
    EXPECT_TRUE(value->CanEdit());
    // The maker may have set the map itself.
    value->SetEditMap(&otherMap);
    // Row and map are taken away one at a time, and each time the other must keep its answer; they
    // are then set again in the opposite order to catch one overwriting the other.
    value->SetOwnerRow(nullptr);
    EXPECT_EQ(value->GetOwnerRow(), nullptr);
    EXPECT_EQ(value->GetEditMap(), &otherMap);
    value->SetEditMap(nullptr);
    EXPECT_EQ(value->GetEditMap(), nullptr);
    EXPECT_EQ(value->GetOwnerRow(), nullptr);
    value->SetEditMap(&map);
    value->SetOwnerRow(&other);
    EXPECT_EQ(value->GetEditMap(), &map);
    EXPECT_EQ(value->GetOwnerRow(), &other);
    value->UnregisterListener(&listener);
    value->SetEditMap(nullptr);
    EXPECT_EQ(value->GetOwnerRow(), &other);
  }
  // A map alone, taken back, leaves nothing behind.
  std::unique_ptr<TDataDstAbs> value(NewValue());
  value->SetEditMap(&map);
  value->SetEditMap(nullptr);
  EXPECT_EQ(value->GetEditMap(), nullptr);
  EXPECT_EQ(value->GetOwnerRow(), nullptr);
}

TEST_F(ValueTest, AssignmentCopiesTextExtensionAndBeforeValue) {
  std::unique_ptr<TDataDstAbs> source(NewValue());
  source->SetString(QStringLiteral("nowa"));
  source->GetOrCreateExtension(QStringLiteral("_f_nazwa"))
      ->SetChildString(QStringLiteral("comment"), "c");
  source->GetBeforeValue()->SetString(QStringLiteral("stara"));
  std::unique_ptr<TDataDstAbs> target(NewValue());
  // Text, extension and before value are taken over in one call. The before value must also be
  // marked as a before copy in the target, which the check on IsBeforeCopy() below covers.
  target->AssignValue(source.get(), FDefinition);
  EXPECT_EQ(target->GetText(), "nowa");
  ASSERT_NE(target->GetExtension(), nullptr);
  EXPECT_EQ(target->GetExtension()->GetChildString(QStringLiteral("comment")), "c");
  EXPECT_EQ(target->GetBeforeValue()->GetText(), "stara");
  EXPECT_TRUE(target->GetBeforeValue()->IsBeforeCopy());
  std::unique_ptr<TDataDstAbs> plain(NewValue());
  // The target still has its extension from the first assignment, so this shows that assigning
  // replaces it and does not merge.
  target->AssignValue(plain.get(), FDefinition);
  EXPECT_EQ(target->GetExtension(), nullptr) << "a source without extension drops the own one";
}

TEST_F(ValueTest, CorrectionKeepsResultEqualToBeforePlusCorrection) {
  FDefinition->Domain = Domain(QStringLiteral("11"));
  std::unique_ptr<TDataDstAbs> value(NewValue());
  value->GetBeforeValue()->SetString(QStringLiteral("100"));
  QStringList log;
  TRecordingListener onResult(&log, "result");
  value->GetAlternateValue()->RegisterListener(&onResult);
  // Turning the mode on works out the result at once: 100 before and no correction yet give 100,
  // the first of the three logged changes.
  value->SetAdjustMode(2);
  EXPECT_EQ(value->GetAdjustState(), 2);
  EXPECT_EQ(value->GetAlternateValue()->GetText(), "100");
  // Works in both directions. A result of 120 gives a correction of 120 - 100 = 20, and a
  // correction of 30 then gives a result of 100 + 30 = 130. Neither may set off the other again,
  // or the log would hold more than three entries.
  value->GetAlternateValue()->SetString(QStringLiteral("120"));
  EXPECT_EQ(value->GetText(), "20");
  value->SetString(QStringLiteral("30"));
  EXPECT_EQ(value->GetAlternateValue()->GetText(), "130");
  EXPECT_EQ(log, QStringList({"result:changed", "result:changed", "result:changed"}))
      << "each recalculation is one change for the result's listeners";
  // The listener and its log are declared after the value and are destroyed before it, so it has
  // to be taken off here.
  value->GetAlternateValue()->UnregisterListener(&onResult);
}

TEST_F(ValueTest, AdjustModesSetStatesAndReadOnly) {
  // Kind 1 gets state 1 in modes 1 and 2 and stays editable. Kinds 0 and 2 become read-only in
  // mode 1 instead. Mode 7 is none of the handled ones and leaves state 0 and an editable value.
  struct {
    quint8 kind;
    int mode;
    quint8 state;
    bool readOnly;
  } cases[] = {
      {0, 1, 0, true},  {1, 1, 1, false}, {2, 1, 0, true},  {1, 2, 1, false},
      {0, 2, 0, false}, {2, 0, 0, false}, {1, 7, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " mode " + std::to_string(c.mode));
    Domain(QStringLiteral("1"))->AdjustKind = c.kind;
    std::unique_ptr<TDataDstAbs> value(NewValue());
    value->SetAdjustMode(c.mode);
    EXPECT_EQ(value->GetAdjustState(), c.state);
    EXPECT_EQ(value->IsReadOnly(), c.readOnly);
  }
  // The loop ends with kind 1, for which mode 1 does not set read-only, so the kind goes back to 0
  // before the last check.
  Domain(QStringLiteral("1"))->AdjustKind = 0;
  std::unique_ptr<TDataDstAbs> value(NewValue());
  value->SetAdjustMode(1);
  value->SetAdjustMode(0);
  EXPECT_TRUE(value->IsReadOnly()) << "a later mode 0 leaves the value read-only";
}

TEST_F(ValueTest, RowCountKindsFromConstantIds) {
  // The order of the ids is not that of the kinds: 125 gives 3 and 126 gives 2. A decimal tail as
  // in 204.0 is accepted. An unknown id or a text that is no number falls back to kind 1, the same
  // as 124, and shows a message with the text in it.
  struct {
    const char* text;
    quint8 kind;
    bool told;
  } cases[] = {{"124", 1, false},   {"125", 3, false}, {"126", 2, false}, {"127", 4, false},
               {"204.0", 5, false}, {"128", 1, true},  {"x", 1, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Made anew for each case, so that a message expected in one turn cannot serve another.
    ScriptedDialogs dialogs;
    if (c.told)
      dialogs.Expect(QStringLiteral("Nie ustalono DataBaseAbstract -> ToRowCount ") + c.text,
                     TModalResult::Ok);
    EXPECT_EQ(ToRowCount(QString::fromUtf8(c.text)), c.kind);
  }
}

TEST_F(ValueTest, TextToInt64NeverRaises) {
  EXPECT_EQ(TDataDstAbs::TextToInt64(QStringLiteral("")), 0);
  // A text that is only partly a number gives 0, not the 12 it begins with, so 0 can mean an
  // empty, a bad or a real zero text.
  EXPECT_EQ(TDataDstAbs::TextToInt64(QStringLiteral("12a")), 0);
  EXPECT_EQ(TDataDstAbs::TextToInt64(QStringLiteral("-42")), -42);
  // Larger than 32 bits can hold, so a conversion through int on the way would show here.
  EXPECT_EQ(TDataDstAbs::TextToInt64(QStringLiteral("8589934658")), 8589934658LL);
}

TEST_F(ValueTest, WithoutAHigherExtensionClassAValueKeepsItsComment) {
  // Switches off the higher class, so GetOrCreateExtension() has to fall back to a plain one that
  // still carries a comment.
  valueParts.extensions = false;
  std::unique_ptr<TDataDstAbs> value(NewValue());
  TFieldExtensionAbs* extension = value->GetOrCreateExtension(QStringLiteral("_f_nazwa"));
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(extension->GetMenuCaption(), QStringLiteral("Komentarz"));
  EXPECT_EQ(extension->GetHintText(), QString());
  // Called before the search, so that the comment member is there to be found although nothing has
  // been written to it yet.
  extension->EnsureMembers();
  auto* comment = dynamic_cast<TDataDstAbs*>(extension->FindChild(QStringLiteral("comment")));
  ASSERT_NE(comment, nullptr);
  comment->SetText(QStringLiteral("Dostawa po 15:00"));
  // The hint is built from the comment at the time of the call: empty while there is none, as
  // checked above, and the text behind a fixed prefix afterwards.
  EXPECT_EQ(extension->GetHintText(), QStringLiteral("Notatka: Dostawa po 15:00"));
}

}  // namespace
