/*
 * Puts text into values for personal, register, tax and account numbers, e-mail addresses and
 * passwords, and checks what validation, search and display make of it. A test makes a row, adds a
 * value to it under a key, sets whatever surrounds the value (a definition, a country in the row,
 * an edit buffer) and then calls Validate, which returns false and hands back a reason with a
 * message and a level. That surrounding state has to be in place before Validate runs, since the
 * outcome depends on it. Most tests walk a table of cases and make a new row for each, so no case
 * sees another's values.
 */
#include <functional>

#include "EditingTestSupport.h"
#include "datamodel/ValueListeners.h"
#include "editing/TextValues.h"

namespace {

class IdentifierValuesTest : public DataModelTest {};

// One row of the table below: a value is made, given the text and validated, then compared with
// the outcome listed here.
struct CheckCase {
  const char* name;
  // Adds the value to the row it is given and returns it. Being a function, it lets a case set up
  // its value further before the text arrives.
  std::function<TDataDstAbs*(TTableRowDst*)> make;
  const char* text;
  // Empty: valid.
  const char* message;
  // Validation returns false for a warning (1) as well as for an error (5), so only the level
  // tells them apart. It is not compared for valid cases.
  int level;
  // The text after validation.
  const char* stored;
};

// T appears only in the result, so it cannot be deduced and each case has to name its class.
template <class T>
std::function<TDataDstAbs*(TTableRowDst*)> Of() {
  return [](TTableRowDst* row) { return AddValue<T>(row, QStringLiteral("number")); };
}

TEST_F(IdentifierValuesTest, EachNumberIsCheckedWithItsLevel) {
  const char* badNip = "Numer NIP jest niepoprawny.";
  // The bad numbers differ from the good ones in the last digit alone, so only the checksum can
  // reject them. For 44051401359 the weights 1, 3, 7, 9 repeated over the first ten digits give
  // 101, and 10 - 1 = 9 is the check digit; 8 fails. Country letters are dropped from an account
  // number but kept in a tax number, which fails with them when the row names no country.
  const CheckCase cases[] = {
      {"personal ok", Of<TPESELData>(), "44051401359", "", 0, "44051401359"},
      {"personal bad digit", Of<TPESELData>(), "44051401358", "Niepoprawny numer PESEL", 5,
       "44051401358"},
      {"personal empty", Of<TPESELData>(), "", "", 0, ""},
      {"register ok", Of<TREGONData>(), "123456785", "", 0, "123456785"},
      {"register bad is a warning", Of<TREGONData>(), "123456786", "Niepoprawny numer REGON", 1,
       "123456786"},
      {"account ok", Of<TBankAccountData>(), "61 1090 1014 0000 0712 1981 2874", "", 0,
       "61 1090 1014 0000 0712 1981 2874"},
      {"account with country letters", Of<TBankAccountData>(), "PL61109010140000071219812874", "",
       0, "61109010140000071219812874"},
      {"account bad", Of<TBankAccountData>(), "PL61109010140000071219812875",
       "Niepoprawny numer konta bankowego", 5, "61109010140000071219812875"},
      {"tax ok", Of<TNIPData>(), "5260250274", "", 0, "5260250274"},
      {"tax bad", Of<TNIPData>(), "5260250275", badNip, 5, "5260250275"},
      {"tax letters", Of<TNIPData>(), "PL5260250274", badNip, 5, "PL5260250274"},
      {"one address", Of<TEmailData>(), "jan@firma.pl", "", 0, "jan@firma.pl"},
      {"two addresses", Of<TEmailData>(), "jan@firma.pl, ewa@firma.pl", "", 0,
       "jan@firma.pl, ewa@firma.pl"},
      {"trailing comma", Of<TEmailData>(), "jan@firma.pl,",
       "Wprowadzony adres e-mail Niepoprawny adres e-mail", 1, "jan@firma.pl,"},
      {"no at sign", Of<TEmailData>(), "jan.firma.pl",
       "Wprowadzony adres e-mail Niepoprawny adres e-mail", 1, "jan.firma.pl"},
      {"single address wanted",
       [](TTableRowDst* row) {
         auto* value = AddValue<TEmailData>(row, QStringLiteral("email"));
         // The same two addresses pass in the case "two addresses"; this switch alone turns them
         // into a warning.
         value->SetAllowsSeveral(false);
         return value;
       },
       "jan@firma.pl, ewa@firma.pl", "Wprowadzony adres e-mail Niepoprawny adres e-mail", 1,
       "jan@firma.pl, ewa@firma.pl"},
      {"short password", Of<TPasswordData>(), "abc", "", 0, "abc"},
  };
  for (const CheckCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = MakeRow();
    TDataDstAbs* value = c.make(row.get());
    value->SetText(QString::fromUtf8(c.text));
    IErrorReason* reason = nullptr;
    const bool valid = value->Validate(reason);
    // Compared after Validate and for failing cases too: the bad account loses its "PL" although
    // it is rejected.
    EXPECT_EQ(value->GetText(), QString::fromUtf8(c.stored));
    if (*c.message == '\0') {
      EXPECT_TRUE(valid);
      // The pointer was null before the call, so this shows that a valid value leaves no reason
      // behind.
      EXPECT_EQ(reason, nullptr);
      continue;
    }
    EXPECT_FALSE(valid);
    // The lines below dereference the reason, so a null one has to stop the test here.
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->GetMessage(), QString::fromUtf8(c.message));
    EXPECT_EQ(reason->GetLevel(), c.level);
    EXPECT_EQ(reason->GetValue(), value);
  }
}

// Takes one value through three reasons in turn: the missing required text, an error set from
// outside, and the class's own checksum.
TEST_F(IdentifierValuesTest, AnEmptyRequiredNumberReportsTheMissingValueFirst) {
  // Declared before the row, so it is destroyed after it; the value holds a pointer to it
  // meanwhile.
  TDataDefinition definition;
  definition.Required = true;
  auto row = MakeRow();
  auto* value = AddValue<TPESELData>(row.get(), QStringLiteral("pesel"));
  value->SetDefinition(&definition);
  IErrorReason* reason = nullptr;
  EXPECT_FALSE(value->Validate(reason));
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(reason->GetMessage(), QStringLiteral("brak wymaganej wartości"));
  // A stored reason set from outside stands before the class's own check.
  value->SetText(QStringLiteral("44051401358"));
  // The text already has a wrong check digit, so two reasons compete and the message shows which
  // one wins.
  value->SetError(QStringLiteral("z zewnątrz"), 1);
  EXPECT_FALSE(value->Validate(reason));
  EXPECT_EQ(reason->GetMessage(), QStringLiteral("z zewnątrz"));
  // With the outside error gone, the unchanged text fails by its own checksum again.
  value->ClearErrors();
  EXPECT_FALSE(value->Validate(reason));
  EXPECT_EQ(reason->GetMessage(), QStringLiteral("Niepoprawny numer PESEL"));
  value->SetDefinition(nullptr);
}

// The country decides: the home country's checksum (an error), a foreign pattern (a warning), or
// nothing for a foreign country without a pattern.
TEST_F(IdentifierValuesTest, TheTaxNumberFollowsTheRowsCountry) {
  TTestDataBase* descriptor = MakeDataBase();
  const QString countries = QString::number(TNIPData::CountryOptionId);
  descriptor->LoadDictionary(
      QStringLiteral(R"({"%1":{"id":%1}})").arg(countries),
      JsonObjectOf({FieldRowJson(1, TNIPData::CountryOptionId, QStringLiteral("tin_mask"),
                                 QStringLiteral("1"))}));
  // Country 5 has a pattern and country 6 has none. The ids 0, 7 and 8589934611 used below have no
  // row here at all.
  descriptor->AddTable(TNIPData::CountryOptionId,
                       QStringLiteral(R"({"5":{"id":5,"tin_mask":"DE[0-9]{9}"},"6":{"id":6}})"));
  // 8589934611 gets the checksum without a row in the table, while 7, equally absent, accepts any
  // text. "DE-123456789" fits DE[0-9]{9} despite its dash; "DE12345678" is one digit short and
  // only warns.
  struct {
    const char* country;
    const char* text;
    bool valid;
    int level;
  } cases[] = {
      {"0", "5260250274", true, 0},           {"8589934611", "5260250274", true, 0},
      {"8589934611", "5260250275", false, 5}, {"5", "DE-123456789", true, 0},
      {"5", "DE12345678", false, 1},          {"6", "whatever it is", true, 0},
      {"7", "no country row", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.country) + " " + c.text);
    // The country is joined in without quotes, giving for example {"id_country":5}, a JSON number.
    auto row = MakeRow(QStringLiteral(R"({"id_country":)") + QLatin1String(c.country) + u'}');
    auto* value = AddValue<TNIPData>(row.get(), QStringLiteral("nip"), QLatin1String(c.text));
    IErrorReason* reason = nullptr;
    EXPECT_EQ(value->Validate(reason), c.valid);
    if (!c.valid) {
      ASSERT_NE(reason, nullptr);
      EXPECT_EQ(reason->GetLevel(), c.level);
      EXPECT_EQ(reason->GetMessage(),
                c.level == 5
                    ? QStringLiteral("Numer NIP jest niepoprawny.")
                    : QStringLiteral("Numer NIP prawdopodobnie jest niepoprawnie wprowadzony."));
    }
  }
}

TEST_F(IdentifierValuesTest, TheTaxNumberIsFoundWithOrWithoutDashes) {
  auto row = MakeRow();
  auto* value =
      AddValue<TNIPData>(row.get(), QStringLiteral("nip"), QStringLiteral("526-025-02-74"));
  // The search matches from the start of the number: "5260" is found across the dash in
  // "526-025-02-74", but "025" is not, although the number contains it.
  const struct {
    const char* search;
    bool found;
  } cases[] = {{"526", true},      {"5260", true}, {"526-02", true},
               {"52602502", true}, {"025", false}, {"5261", false}};
  for (const auto& c : cases)
    EXPECT_EQ(value->MatchesSearchText(QLatin1String(c.search)), c.found) << c.search;
}

// Confirmations are compared only inside an edit buffer, and only for the fields named so.
TEST_F(IdentifierValuesTest, ConfirmationFieldsMustMatch) {
  // Keys and texts are paired by position. When a pair differs both of its fields fail, not just
  // the confirmation; "old_password" and "email3" have no counterpart and so pass with differing
  // texts.
  struct Case {
    const char* name;
    QStringList keys;
    QStringList texts;
    // The values that fail with the mismatch message.
    QStringList failing;
  } cases[] = {
      {"passwords differ",
       {"password", "confirm_password"},
       {"tajne", "inne"},
       {"password", "confirm_password"}},
      {"passwords agree", {"password", "confirm_password"}, {"tajne", "tajne"}, {}},
      {"second form differs",
       {"password", "password2"},
       {"tajne", "inne"},
       {"password", "password2"}},
      {"other password fields are free", {"old_password", "confirm_password"}, {"a", "b"}, {}},
      {"e-mails differ",
       {"email", "email2"},
       {"jan@firma.pl", "ewa@firma.pl"},
       {"email", "email2"}},
      {"e-mails agree", {"email", "email2"}, {"jan@firma.pl", "jan@firma.pl"}, {}},
      {"e-mail without confirmation", {"email", "email3"}, {"jan@firma.pl", "ewa@firma.pl"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto row = MakeRow();
    TTestEditMap map;
    QList<TDataDstAbs*> values;
    for (int i = 0; i < c.keys.size(); ++i) {
      // The key picks the class. The cast gives both branches of the conditional one pointer type,
      // which two unrelated derived pointers would not have.
      TDataDstAbs* value =
          c.keys[i].contains(QLatin1String("mail"))
              ? static_cast<TDataDstAbs*>(AddValue<TEmailData>(row.get(), c.keys[i], c.texts[i]))
              : AddValue<TPasswordData>(row.get(), c.keys[i], c.texts[i]);
      map.Add(value);
      values.append(value);
    }
    // A separate loop, because each value is compared with its counterpart, which must already be
    // in the buffer; validating while adding would check the first field alone.
    for (TDataDstAbs* value : values) {
      IErrorReason* reason = nullptr;
      const bool fails = c.failing.contains(value->GetKey());
      EXPECT_EQ(value->Validate(reason), !fails) << value->GetKey().toStdString();
      if (!fails) continue;
      ASSERT_NE(reason, nullptr);
      EXPECT_EQ(reason->GetLevel(), 5);
      EXPECT_EQ(reason->GetMessage(),
                value->GetKey().contains(QLatin1String("mail"))
                    ? QStringLiteral("Adres e-mail oraz potwierdzenie e-mail nie są "
                                     "takie same")
                    : QStringLiteral("Hasło oraz potwierdzenie hasła nie są takie same"));
    }
  }
}

// Contrasts an empty password, which fails as required, with one marked as stored, which looks
// just as empty but passes.
TEST_F(IdentifierValuesTest, AStoredPasswordIsNeitherShownNorSentButSatisfiesRequired) {
  TDataDefinition definition;
  definition.Required = true;
  auto row = MakeRow();
  auto* value =
      AddValue<TPasswordData>(row.get(), QStringLiteral("password"), QStringLiteral("hash"));
  value->SetDefinition(&definition);
  // The mask is longer than the four letters of "hash", so it does not give away the length.
  EXPECT_EQ(value->GetDisplayTextPlain(), QStringLiteral("***************"));
  IErrorReason* reason = nullptr;
  value->SetText(QString());
  EXPECT_FALSE(value->Validate(reason));
  value->SetText(QStringLiteral("hash"));
  // From here the text set just above is no longer handed out.
  value->MarkStoredPassword();
  EXPECT_EQ(value->GetText(), QString());
  EXPECT_TRUE(value->IsNullOrEmpty());
  // IsNullOrEmpty is true here and yet the required check passes, so emptiness alone does not mean
  // that a password is missing.
  EXPECT_TRUE(value->Validate(reason));
  // Takes back the pointer to the local definition before the function ends.
  value->SetDefinition(nullptr);
}

}  // namespace
