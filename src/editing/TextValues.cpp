/*
 * Shows, quotes, checks and copies text values. Validate lets the base class decide first and
 * passes a non-empty text on to the virtual CheckContent, where the number, e-mail and password
 * classes put their own rule. Some rules look beyond the value itself: the tax number reads its
 * owner row and the country table, and the e-mail and password checks compare sibling values
 * through the edit map, a step skipped when there is no map.
 */
#include "editing/TextValues.h"

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/EditValues.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "datamodel/Translation.h"
#include "datamodel/ValueListeners.h"
#include "editing/ValueSupport.h"
#include "foundation/Validators.h"

QString QuoteSqlLiteral(const QString& text) {
  QString doubled = text;
  // The doubling comes before the outer quotes are added, so those stay single: it's becomes
  // 'it''s', and an empty text becomes ''.
  doubled.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

// --- plain texts -------------------------------------------------------------------------------

TJsonValue* TDefaultData::CreateLike() const { return MakeLikeValue<TDefaultData>(*this); }

bool TDefaultData::Validate(IErrorReason*& reason) {
  if (!TDataDstAbs::Validate(reason)) return false;
  reason = nullptr;
  if (GetString().isEmpty()) return true;
  return CheckContent(reason);
}

QString TStringData::GetDisplayText(const TFormatArgs& args) {
  QString text = TDataDstAbs::GetDisplayText(args);
  // The look for a CR alone costs far less than the replace's search for the pair.
  if (!KeepsLineBreaks() && text.contains(QLatin1Char('\r')))
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
  TDataDefinition* definition = GetDefinition();
  TTableRowDstAbs* row = GetOwnerRow();
  // A translation needs an option id on the definition and an owner row, because it is looked up
  // by row, field key, option and language. A blank translation falls back to the untranslated
  // text.
  if (!definition || definition->OptionId == 0 || !row) return text;
  const qint64 language = args.isEmpty() ? 0 : args.first();
  if (!TTranslation::IsTranslationOn(language)) return text;
  const QString translated =
      GetTranslation()->GetRowFieldText(row, GetKey(), definition->OptionId, language);
  return translated.trimmed().isEmpty() ? text : translated;
}

QString TStringData::GetRawText() { return QuoteSqlLiteral(GetText()); }

TJsonValue* TStringData::CreateLike() const { return MakeLikeValue<TStringData>(*this); }
TJsonValue* TMemoData::CreateLike() const { return MakeLikeValue<TMemoData>(*this); }
TJsonValue* TColorData::CreateLike() const { return MakeLikeValue<TColorData>(*this); }

// --- identification numbers --------------------------------------------------------------------

bool TPESELData::CheckContent(IErrorReason*& reason) {
  if (IsValidPesel(GetString())) return true;
  reason = KeepCheckReason(QStringLiteral("Niepoprawny numer PESEL"), 5);
  return false;
}

TJsonValue* TPESELData::CreateLike() const { return MakeLikeValue<TPESELData>(*this); }

bool TREGONData::CheckContent(IErrorReason*& reason) {
  if (IsValidRegon(GetString())) return true;
  reason = KeepCheckReason(QStringLiteral("Niepoprawny numer REGON"), 1);
  return false;
}

TJsonValue* TREGONData::CreateLike() const { return MakeLikeValue<TREGONData>(*this); }

bool TBankAccountData::CheckContent(IErrorReason*& reason) {
  const QString text = GetString();
  bool prefixIsNumber = false;
  text.left(2).toInt(&prefixIsNumber);
  // Validation changes the value: "PL12 3456" is stored as "12 3456" and stays so even if the
  // check then fails. On the next validation "12" reads as a number and nothing more is cut.
  if (!prefixIsNumber) SetText(text.mid(2));
  if (IsValidBankAccount(GetString())) return true;
  reason = KeepCheckReason(QStringLiteral("Niepoprawny numer konta bankowego"), 5);
  return false;
}

TJsonValue* TBankAccountData::CreateLike() const { return MakeLikeValue<TBankAccountData>(*this); }

bool TNIPData::CheckContent(IErrorReason*& reason) {
  TTableRowDstAbs* row = GetOwnerRow();
  // Without an owner row the country counts as 0, which is treated like the home country.
  const qint64 country = row ? ::GetInteger(row->FindChild(QStringLiteral("id_country"))) : 0;
  if (country == 0 || country == HomeCountryId) {
    if (IsValidNip(GetString())) return true;
    reason = KeepCheckReason(QStringLiteral("Numer NIP jest niepoprawny."), 5);
    return false;
  }
  QString pattern;
  if (TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance()) {
    TTableRef countries = descriptor->GetTable(CountryOptionId);
    TTableRowDstAbs* countryRow = countries ? countries->FindRowById(country) : nullptr;
    if (countryRow) pattern = ::GetString(countryRow->FindChild(QStringLiteral("tin_mask")));
  }
  // The pattern stays empty when the descriptor, the table or the country's row is missing, and
  // the number is then accepted unchecked.
  if (pattern.isEmpty() || IsValidNip(GetString(), pattern)) return true;
  reason =
      KeepCheckReason(QStringLiteral("Numer NIP prawdopodobnie jest niepoprawnie wprowadzony."), 1);
  return false;
}

bool TNIPData::MatchesSearchText(const QString& search) {
  // The search is a prefix match without regard to case. For the display text "12-34", reduced to
  // "1234", the search "12-3" fails as typed but matches as "123". An empty search matches any
  // number.
  QString display = GetDisplayTextPlain();
  display.remove(QLatin1Char('-'));
  if (QString::localeAwareCompare(display.left(search.size()).toLower(), search.toLower()) == 0)
    return true;
  QString packed = search;
  packed.remove(QLatin1Char('-'));
  return QString::localeAwareCompare(display.left(packed.size()).toLower(), packed.toLower()) == 0;
}

TJsonValue* TNIPData::CreateLike() const { return MakeLikeValue<TNIPData>(*this); }

// --- e-mail and password -----------------------------------------------------------------------

bool TEmailData::CheckContent(IErrorReason*& reason) {
  const QString text = GetString();
  bool valid = true;
  if (FSeveral) {
    // One wrong part fails the whole list. Parts are trimmed, so a blank after a comma is allowed;
    // a single address is checked with its blanks.
    for (const QString& part : text.split(QLatin1Char(',')))
      valid = valid && IsValidEmail(part.trimmed());
  } else {
    valid = IsValidEmail(text);
  }
  if (!valid) {
    reason =
        KeepCheckReason(QStringLiteral("Wprowadzony adres e-mail Niepoprawny adres e-mail"), 1);
    return false;
  }
  TDataEditValuesAbs* map = GetEditMap();
  if (!map) return true;
  const QString first = QStringLiteral("email");
  const QString second = QStringLiteral("email2");
  // The pair rule concerns just the two values found under these names; another e-mail value in
  // the same map passes once its own format is right.
  if (map->FindByName(first) != this && map->FindByName(second) != this) return true;
  if (!map->FindByName(first) || !map->FindByName(second)) return true;
  if (map->GetTextByName(first) == map->GetTextByName(second)) return true;
  reason = KeepCheckReason(
      QStringLiteral("Adres e-mail oraz potwierdzenie e-mail nie są takie same"), 5);
  return false;
}

TJsonValue* TEmailData::CreateLike() const { return MakeLikeValue<TEmailData>(*this); }

bool TPasswordData::CheckContent(IErrorReason*& reason) {
  TDataEditValuesAbs* map = GetEditMap();
  if (!map) return true;
  const QString password = QStringLiteral("password");
  const QString confirmations[] = {QStringLiteral("confirm_password"), QStringLiteral("password2")};
  if (map->FindByName(password) != this && map->FindByName(confirmations[0]) != this &&
      map->FindByName(confirmations[1]) != this)
    return true;
  bool valid = true;
  // A confirmation the map does not hold is skipped. An empty one is not checked from its own
  // side, as Validate stops at empty texts, but validating a filled password still reports the
  // difference.
  for (const QString& confirmation : confirmations) {
    if (!map->FindByName(password) || !map->FindByName(confirmation)) continue;
    if (map->GetTextByName(password) == map->GetTextByName(confirmation)) continue;
    reason = KeepCheckReason(QStringLiteral("Hasło oraz potwierdzenie hasła nie są takie same"), 5);
    valid = false;
  }
  return valid;
}

// The fixed length hides both how long the password is and whether there is one.
QString TPasswordData::GetDisplayText(const TFormatArgs&) { return QString(15, QLatin1Char('*')); }

bool TPasswordData::IsRequiredSatisfied() { return FStored || TDataDstAbs::IsRequiredSatisfied(); }

void TPasswordData::MarkStoredPassword() {
  // Nothing in this class clears the flag again, so the required check stays satisfied whatever
  // text is set later.
  FStored = true;
  SetText(QString());
}

TJsonValue* TPasswordData::CreateLike() const { return MakeLikeValue<TPasswordData>(*this); }
