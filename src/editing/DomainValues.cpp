#include "editing/DomainValues.h"

#include <QtCore/QLocale>
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/DataDefinition.h"
#include "datamodel/DataModelText.h"
#include "datamodel/EditValues.h"
#include "datamodel/FieldDst.h"
#include "datamodel/FieldExtensions.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesFilters.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableRow.h"
#include "editing/ValueSupport.h"
#include "foundation/JsonKeptChanges.h"
#include "foundation/JsonParser.h"
#include "foundation/libDate.h"
#include "foundation/libGlobalType.h"
#include "foundation/libNumber.h"
#include "platform/PException.h"
#include "serverlink/LinkServices.h"

namespace {

int Sign(qint64 a, qint64 b) { return a < b ? -1 : (a > b ? 1 : 0); }
int SignOf(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The digits at [from, from + count) as a number; -1 when any is not a digit.
int DigitsAt(const QChar* text, int from, int count) {
  int value = 0;
  for (int i = from; i < from + count; ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return -1;
    value = value * 10 + (c - u'0');
  }
  return value;
}

// A date the protocol writes as "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" (a time other than
// midnight) and that reads back to that very text: the day count, else 0 for any other text,
// which then takes the general reading. Most dates of an answer are such, and keeping their
// text spares formatting each of them anew.
double CanonicalDateOf(const QString& text) {
  const qsizetype size = text.size();
  if (size != 10 && size != 19) return 0;
  const QChar* c = text.constData();
  if (c[4] != u'-' || c[7] != u'-') return 0;
  const int year = DigitsAt(c, 0, 4), month = DigitsAt(c, 5, 2), day = DigitsAt(c, 8, 2);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonthOf(year, month)) return 0;
  int seconds = 0;
  if (size == 19) {
    if (c[10] != u' ' || c[13] != u':' || c[16] != u':') return 0;
    const int hour = DigitsAt(c, 11, 2), minute = DigitsAt(c, 14, 2), second = DigitsAt(c, 17, 2);
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return 0;
    seconds = hour * 3600 + minute * 60 + second;
    if (seconds == 0) return 0;
  }
  const double date = SafeEncodeDate(year, month, day) + double(seconds) / 86400.0;
  // Day 0 is no date, and a time before it is written from its magnitude.
  return date > 0 ? date : 0;
}

// Draws a text right-aligned in the cell, 2 pixels from its right edge.
void PaintRight(const QRect& rect, IValueCanvas* canvas, int top, const QString& text) {
  canvas->TextRect(rect, rect.right() - 2 - canvas->GetTextWidth(text), top, text);
}

bool gFreeRowUnresolved = false;

// std::llround for a number below 2^63 in magnitude, without the library's call: the fraction,
// taken off exactly, rounds halves away from zero.
qint64 RoundToWhole(double number) {
  const qint64 whole = qint64(number);
  const double fraction = number - double(whole);
  return fraction >= 0.5 ? whole + 1 : (fraction <= -0.5 ? whole - 1 : whole);
}

// Reads a text that FormatNumber writes as it stands: [-]digits[.digits] without leading or
// trailing zeros, at least 0.0001, within the significant digits of its magnitude (10 below
// 10,000, 12 below 1,000,000, else 15) and not as long as the exponent form. Any other text
// (typed, grouped, rounded, tiny, huge) answers false.
// The same over UTF-16 units or bytes.
template <class TUnit>
bool ReadCanonicalAmountOf(const TUnit* text, qsizetype size, double& amount) {
  if (size == 0 || size > 40) return false;
  char plain[48];
  qsizetype point = -1;
  int significant = 0, integerDigits = 0;
  bool leading = true;
  // The digits as one whole number, while it has at most 15 significant digits.
  quint64 digits = 0;
  for (qsizetype i = 0; i < size; ++i) {
    const TUnit c = text[i];
    plain[i] = char(c);
    if (c == TUnit('-') && i == 0) continue;
    if (c == TUnit('.') && point < 0) {
      point = i;
      continue;
    }
    if (c < TUnit('0') || c > TUnit('9')) return false;
    if (point < 0) ++integerDigits;
    // Zeros before the first other digit ("0.005") are not significant.
    if (c != TUnit('0')) leading = false;
    if (!leading) ++significant;
    if (significant <= 15) digits = digits * 10 + quint64(c - TUnit('0'));
  }
  const qsizetype first = text[0] == TUnit('-') ? 1 : 0;
  if (integerDigits == 0 || point == size - 1 || significant == 0) return false;
  // "0.5" but neither "00.5" nor "05"; no zero closing the decimals.
  if (integerDigits > 1 && text[first] == TUnit('0')) return false;
  if (point >= 0 && text[size - 1] == TUnit('0')) return false;
  // Digits below 2^53 over a power of ten up to 10^22 are both exact, and one division rounds
  // their quotient as reading the text does: the same number without the text's parse.
  static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const qsizetype decimals = point < 0 ? 0 : size - point - 1;
  if (significant <= 15 && decimals < qsizetype(std::size(kPowersOfTen))) {
    amount = double(digits) / kPowersOfTen[decimals];
    if (first) amount = -amount;
  } else if (auto [end, error] = std::from_chars(plain, plain + size, amount);
             error != std::errc() || end != plain + size) {
    return false;
  }
  const double magnitude = std::fabs(amount);
  if (!(magnitude >= 0.0001)) return false;
  const int precision = magnitude < 10000 ? 10 : (magnitude < 1000000 ? 12 : 15);
  return significant <= precision && integerDigits <= precision;
}

bool ReadCanonicalAmount(const QString& text, double& amount) {
  return ReadCanonicalAmountOf(reinterpret_cast<const char16_t*>(text.constData()), text.size(),
                               amount);
}

// An amount's running sum as AddValue leaves it, kept as a number. Each step stores the new
// amount as its JSON text (FormatNumber) and, when that text changed, reads the amount back
// from it; here the text is only a key of the same digits, made without a QString. While the
// sum and the amount added are whole ten-thousandths (cents, and amounts of up to 4 decimals)
// below 10^11, the text is those digits exactly: the sum is kept as a count of them, and the
// key is made only when a step leaves that ground.
class TAmountSum {
public:
  explicit TAmountSum(double amount) : FAmount(amount) { Track(); }
  double Amount() const { return FAmount; }
  // False for a sum beyond the finite numbers, which is then left as it was.
  bool Add(double amount) {
    const double sum = FAmount + amount;
    if (!std::isfinite(sum)) return false;
    if (FExact && AddExactly(amount, sum)) return true;
    if (!FKeyMade) {
      double ignored = 0;
      MakeKey(FAmount, FKey, ignored);
    }
    TKey key;
    double readBack = 0;
    MakeKey(sum, key, readBack);
    if (key == FKey) {
      FAmount = sum;
    } else {
      FAmount = readBack;
      // The text read back is written again in its own form (a fixed text of a tiny amount may
      // lose its zeros or its whole text).
      MakeKey(readBack, FKey, readBack);
    }
    FKeyMade = true;
    Track();
    return true;
  }

private:
  static constexpr double kUnits = 10000;

  // The amount as a count of ten-thousandths when it is the double nearest to one.
  static bool ToUnits(double amount, qint64& units) {
    if (!(std::fabs(amount) < 1e11)) return false;
    units = RoundToWhole(amount * kUnits);
    return double(units) / kUnits == amount;
  }

  static int Precision(double magnitude) {
    return magnitude < 10000 ? 10 : (magnitude < 1000000 ? 12 : 15);
  }

  // Whether the amount's key is the digits of FUnits exactly (below 10^11 a count of
  // ten-thousandths never has more digits than the precision of its magnitude).
  void Track() {
    FExact = ToUnits(FAmount, FUnits) && (FUnits == 0 || std::fabs(FAmount) >= 0.0001);
  }

  // A step whose text is the exact sum of the counts: the sum's text rounds to the precision
  // of its magnitude, and the sum lies nearer to the exact one than half the last digit kept
  // (both amounts and the addition each off by at most half a unit in their last place).
  // That text reads back as the double nearest to it, and differs from the last one unless
  // nothing was added. False leaves the step to the text.
  bool AddExactly(double amount, double sum) {
    qint64 added = 0;
    if (!ToUnits(amount, added)) return false;
    if (added == 0) {
      FAmount = sum;
      return true;
    }
    const qint64 units = FUnits + added;
    const qint64 magnitude = units < 0 ? -units : units;
    if (units == 0 || magnitude >= qint64(1e15)) return false;
    // Amounts of one sign cancel nothing: the sum is at least the amount added (0.0001), and
    // its error stays below half its last digit kept at every precision (10^15 < 2^50), so the
    // checks below would pass. Most sums add amounts of one sign.
    if (FUnits == 0 || (FUnits > 0) == (added > 0)) {
      FUnits = units;
      FAmount = double(units) / kUnits;
      FKeyMade = false;
      return true;
    }
    if (!(std::fabs(sum) >= 0.0001)) return false;
    static constexpr double kPowers[] = {1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14,
                                         1e-13, 1e-12, 1e-11, 1e-10, 1e-9,  1e-8,  1e-7,
                                         1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1};
    int digits = 1;
    qint64 power = 1;
    while (power * 10 <= magnitude) {
      power *= 10;
      ++digits;
    }
    // The last digit kept at the exact sum's order; a sum that may fall below a power of ten
    // is written with one more decimal.
    int last = digits - 5 - Precision(std::fabs(sum)) + 1;
    if (magnitude == power) --last;
    if (last < -20 || last > 0) return false;
    const double error = 0x1p-52 * (std::fabs(FAmount) + std::fabs(amount) + std::fabs(sum));
    if (!(error < 0.5 * kPowers[last + 20])) return false;
    FUnits = units;
    FAmount = double(units) / kUnits;
    FKeyMade = false;
    return true;
  }

  struct TKey {
    std::array<char, 48> text{};
    int size = 0;
    bool operator==(const TKey& other) const {
      return size == other.size && std::memcmp(text.data(), other.text.data(), size) == 0;
    }
  };

  // The key of FormatNumber's text of the amount and the number that text reads back as. Below
  // 0.0001 the text is fixed with 10 decimals (no sign when they are all 0); above, the
  // digits of 10, 12 or 15 significant places as the magnitude grows, trailing zeros dropped
  // (the fixed or exponent form follows from the digits and the exponent alone).
  static void MakeKey(double amount, TKey& key, double& readBack) {
    readBack = 0;
    key.size = 0;
    if (amount == 0) return;
    char* const begin = key.text.data() + 1;
    char* const end = key.text.data() + key.text.size();
    const double magnitude = std::fabs(amount);
    if (magnitude < 0.0001) {
      key.text[0] = 'F';
      const char* last = std::to_chars(begin, end, amount, std::chars_format::fixed, 10).ptr;
      const char* digits = begin[0] == '-' ? begin + 1 : begin;
      if (std::none_of(digits, last, [](char c) { return c >= '1' && c <= '9'; })) {
        key.size = int(last - digits) + 1;
        std::memmove(begin, digits, size_t(last - digits));
        return;
      }
      key.size = int(last - key.text.data());
      std::from_chars(begin, last, readBack);
      return;
    }
    const int precision = magnitude < 10000 ? 10 : (magnitude < 1000000 ? 12 : 15);
    key.text[0] = 'G';
    char* last =
        std::to_chars(begin, end, amount, std::chars_format::scientific, precision - 1).ptr;
    std::from_chars(begin, last, readBack);
    char* exponent = std::find(begin, last, 'e');
    char* kept = exponent;
    while (kept[-1] == '0') --kept;
    if (kept[-1] == '.') --kept;
    std::memmove(kept, exponent, size_t(last - exponent));
    key.size = int(kept + (last - exponent) - key.text.data());
  }

  double FAmount;
  // FAmount as a count of ten-thousandths, when FExact.
  qint64 FUnits = 0;
  bool FExact = false;
  // FKey is the key of FAmount; made only when a step needs it.
  bool FKeyMade = false;
  TKey FKey;
};

}  // namespace

bool IsFreeRowUnresolved() { return gFreeRowUnresolved; }
void SetFreeRowUnresolved(bool unresolved) { gFreeRowUnresolved = unresolved; }

// --- forcable values ---------------------------------------------------------------------------

TFieldExtensionAbs* TForcableData::CreateExtension() { return PNew<TNumericFieldExtension>(this); }

bool TForcableData::IsForcedNow() const {
  const auto* extension = dynamic_cast<const TNumericFieldExtension*>(GetExtension());
  return extension && extension->IsForced();
}

bool TForcableData::IsForced() { return IsForcedNow(); }

bool TForcableData::IsEmpty() const { return GetText().isEmpty() && !IsForcedNow(); }

void TForcableData::AssignExtension(TDataEditValuesAbs* map) {
  TDataDstAbs::AssignExtension(map);
  TDataDefinition* own = GetDefinition();
  if (own && own->EnforcementMode == 2) return;
  auto definition = PMake<TDataDefinition>();
  definition->Name = QStringLiteral("source");
  definition->SetTitle(QStringLiteral("Nowa wartość"));
  definition->Domain = own ? own->Domain : nullptr;
  TDataDstAbs* copy = definition->CreateValue();
  copy->SetDefinition(definition.release());
  copy->SetOwnsDefinition(true);
  copy->SetKey(QStringLiteral("source"));
  copy->SetText(IsForced() ? GetText() : QString());
  map->Add(copy);
}

TFieldExtensionAbs* TForcableData::ApplyToExtension(TDataEditValuesAbs* map) {
  TFieldExtensionAbs* extension = TDataDstAbs::ApplyToExtension(map);
  if (TDataDstAbs* source = map->FindByName(QStringLiteral("source")))
    source->SetText(IsForced() ? GetText() : QString());
  return extension;
}

// --- yes / no ----------------------------------------------------------------------------------

void TBooleanData::Changed() { FFlag = TJsonValue::GetBoolean(); }

QString TBooleanData::GetJson() const { return FFlag ? QStringLiteral("1") : QStringLiteral("0"); }

bool TBooleanData::IsEmpty() const { return !FFlag; }

QString TBooleanData::GetDisplayText(const TFormatArgs&) {
  return FFlag ? GlobalCaptions().bt_yes : GlobalCaptions().bt_no;
}

QString TBooleanData::GetRawText() { return FFlag ? QStringLiteral("1") : QStringLiteral("0"); }

int TBooleanData::CompareWith(TDataDstAbs* other, int) {
  const bool theirs = other && other->TJsonValue::GetBoolean();
  if (FFlag == theirs) return 0;
  return FFlag ? 1 : -1;
}

void TBooleanData::PaintCell(const QRect& rect, IValueCanvas* canvas) {
  if (canvas && FFlag)
    canvas->TextRect(rect, rect.left() + 2, rect.top() + 2, GlobalCaptions().bt_yes);
}

TJsonValue* TBooleanData::CreateLike() const { return MakeLikeValue<TBooleanData>(*this); }

// --- whole numbers -----------------------------------------------------------------------------

void TIntegerData::Changed() {
  FValue = TJsonValue::GetInteger();
  // An empty text stays empty: it is "no number", not 0.
  if (FText.isEmpty()) return;
  // Most texts a select answer brings are the number as written.
  if (!IsDecimalTextOf(FText, FValue)) FText = QString::number(FValue);
}

int TIntegerData::CompareWith(TDataDstAbs* other, int) {
  return Sign(FValue, other ? other->TJsonValue::GetInteger() : 0);
}

bool TIntegerData::GetSortNumber(double& number) {
  const qint64 value = TJsonValue::GetInteger();
  constexpr qint64 exact = qint64(1) << 53;
  if (value > exact || value < -exact) return false;
  number = double(value);
  return true;
}

void TIntegerData::AddValue(TDataDstAbs* other, bool subtract, bool) {
  if (!other) return;
  const qint64 theirs = other->TJsonValue::GetInteger();
  SetValue(subtract ? FValue - theirs : FValue + theirs);
}

bool TIntegerData::Validate(IErrorReason*& reason) {
  if (!TDataDstAbs::Validate(reason)) return false;
  reason = nullptr;
  TDataDefinition* definition = GetDefinition();
  if (!definition) return true;
  if (definition->HasMinimum && FValue < definition->Minimum) {
    reason = KeepCheckReason(QStringLiteral("Wprowadzona wartość jest niższa od minimalnej: ") +
                                 QString::number(definition->Minimum),
                             5);
    return false;
  }
  if (definition->HasMaximum && FValue > definition->Maximum) {
    reason = KeepCheckReason(QStringLiteral("Wprowadzona wartość jest wyższa od maksymalnej: ") +
                                 QString::number(definition->Maximum),
                             5);
    return false;
  }
  return true;
}

void TIntegerData::SetValue(qint64 value) {
  FValue = value;
  SetInt64(value);
}

TJsonValue* TIntegerData::CreateLike() const { return MakeLikeValue<TIntegerData>(*this); }
TJsonValue* TIDData::CreateLike() const { return MakeLikeValue<TIDData>(*this); }
TJsonValue* TOrderNumberData::CreateLike() const { return MakeLikeValue<TOrderNumberData>(*this); }

// --- references --------------------------------------------------------------------------------

TIDFKData::~TIDFKData() {
  if (FRelatedRow) FRelatedRow->RemoveForeignKeyValue(this);
}

void TIDFKData::ForgetRelatedRow() {
  if (FRelatedRow) FRelatedRow->RemoveForeignKeyValue(this);
  FRelatedRow = nullptr;
  FUnavailable = false;
}

void TIDFKData::Changed() {
  TIntegerData::Changed();
  ForgetRelatedRow();
}

void TIDFKData::RefreshReference() {
  TDataDstAbs::RefreshReference();
  FValue = TJsonValue::GetInteger();
  ForgetRelatedRow();
}

bool TIDFKData::ShowsSameForSameText() const {
  return GetKey() != QLatin1String("id_document_type");
}

TTableRowDstAbs* TIDFKData::GetRelatedRow() {
  TDataDefinition* definition = GetDefinition();
  if (!definition || definition->LookupOptionId == 0) {
    FUnavailable = true;
    return nullptr;
  }
  try {
    return FindRelatedRow(FValue, definition->LookupOptionId);
  } catch (const std::exception&) {
    FUnavailable = true;
    return nullptr;
  }
}

TTableRowDstAbs* TIDFKData::FindRelatedRow(qint64 id, qint64 optionId) {
  if (id == 0 || optionId == UnresolvedOptionId) return nullptr;
  TCacheLayoutTableAbs* cache = nullptr;
  if (TTableRowDstAbs* owner = GetOwnerRow()) {
    if (auto* table = dynamic_cast<TTableDst*>(owner->GetTable()))
      cache = table->GetTableLayoutCache();
  }
  if (!cache) cache = GetLayoutCache();
  TTableRowDstAbs* row = cache ? cache->GetRow(id, optionId) : nullptr;
  // While related rows are collected for one batch fetch the cache's answer is final.
  if (cache && IsCollectingRowIds()) return row;
  if (!row) {
    if (TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance())
      row = descriptor->GetRow(id, optionId);
  }
  if (!row && !IsCollectingRowIds()) FUnavailable = true;
  return row;
}

TTableRowDstAbs* TIDFKData::GetRelatedRowCached() {
  if (FRelatedRow) return FRelatedRow;
  if (FValue == 0 || FValue == -1 || FUnavailable) return nullptr;
  TTableRowDstAbs* row = GetRelatedRow();
  SetRelatedRow(row);
  if (row) {
    row->RefreshReferences();
    row->AddForeignKeyValue(this);
  }
  return FRelatedRow;
}

void TIDFKData::SetRelatedRow(TTableRowDstAbs* row) {
  if (row == FRelatedRow) {
    FUnavailable = row == nullptr && FUnavailable;
    return;
  }
  if (FRelatedRow) FRelatedRow->RemoveForeignKeyValue(this);
  FRelatedRow = row;
  FUnavailable = row == nullptr;
  // The row tells the value when it goes: a lookup's rows may go before the value they fill.
  if (row) row->AddForeignKeyValue(this);
}

QString TIDFKData::GetDisplayText(const TFormatArgs&) {
  TTableRowDstAbs* row = GetRelatedRowCached();
  QString text;
  if (FUnavailable) {
    text = QStringLiteral("(oczekiwanie na dane)");
    if (IsAdminUser()) text += QLatin1Char('(') + GetText() + QLatin1Char(')');
  } else if (row) {
    TDataDefinition* definition = GetDefinition();
    text = row->GetCaption(definition ? definition->FieldRelationToShow : QString());
  }
  TTableRowDstAbs* owner = GetOwnerRow();
  if (GetKey() == QLatin1String("id_document_type") && owner && owner->HasRowInfo() &&
      owner->GetRowInfo()->GetAdjust() == 2)
    text = QStringLiteral("Kor") + text;
  return text;
}

int TIDFKData::CompareWith(TDataDstAbs* other, int mode) {
  switch (mode) {
    case 0:
      return Sign(FValue, other ? other->TJsonValue::GetInteger() : 0);
    case 1:
      return CompareTextLocale(GetDisplayTextPlain(),
                               other ? other->GetDisplayTextPlain() : QString());
    default:
      return 0;
  }
}

void TIDFKData::PaintCell(const QRect& rect, IValueCanvas* canvas) {
  if (!canvas) return;
  TTableRowDstAbs* row = GetRelatedRowCached();
  if (FUnavailable || !row || !IsTwoCurrency()) return TDataDstAbs::PaintCell(rect, canvas);
  const int left = rect.left() + GetCellTextMargin();
  const QString currency = QStringLiteral("PLN");
  switch (GetCurrencyDisplayMode()) {
    case 0:
      canvas->TextRect(rect, left, rect.top() + 2, currency);
      canvas->TextRect(rect, left, rect.top() + 2 + rect.height() / 2, GetDisplayTextPlain());
      break;
    case 1:
      canvas->TextRect(rect, left, rect.top() + 2, currency);
      break;
    default:
      canvas->TextRect(rect, left, rect.top() + 2, GetDisplayTextPlain());
      break;
  }
}

TJsonValue* TIDFKData::CreateLike() const { return MakeLikeValue<TIDFKData>(*this); }
TJsonValue* TIDFKActionData::CreateLike() const { return MakeLikeValue<TIDFKActionData>(*this); }

QString TIDFKSysConstData::GetPrintText(const TFormatArgs& args) {
  if (TTableRowDstAbs* row = GetRelatedRowCached()) {
    const QString shortName = ::GetString(row->FindChild(QStringLiteral("short_name")));
    if (!shortName.isEmpty()) return shortName;
  }
  return GetDisplayText(args);
}

TJsonValue* TIDFKSysConstData::CreateLike() const {
  return MakeLikeValue<TIDFKSysConstData>(*this);
}

qint64 TFreeRowData::GetTargetOptionId() {
  TDataDefinition* definition = GetDefinition();
  QString name = definition ? definition->FreeRowOption : QString();
  if (name.isEmpty()) name = QStringLiteral("id_sys_option");
  if (TTableRowDstAbs* owner = GetOwnerRow()) return ::GetInteger(owner->FindChild(name));
  if (TDataEditValuesAbs* map = GetEditMap()) return map->GetInt64ByName(name);
  return 0;
}

TTableRowDstAbs* TFreeRowData::GetRelatedRow() {
  const qint64 target = GetTargetOptionId();
  if (target == 0) {
    FUnavailable = true;
    SetFreeRowUnresolved(true);
    return nullptr;
  }
  try {
    return FindRelatedRow(FValue, target);
  } catch (const std::exception&) {
    FUnavailable = true;
    return nullptr;
  }
}

TJsonValue* TFreeRowData::CreateLike() const { return MakeLikeValue<TFreeRowData>(*this); }

// --- amounts -----------------------------------------------------------------------------------

void TCurrencyData::Changed() {
  if (FText.isEmpty()) {
    FAmount = 0;
    return;
  }
  // The server's texts are mostly the canonical form already: read without the locale.
  if (ReadCanonicalAmount(FText, FAmount)) return;
  // Or that form with zeros closing its decimals ("12.50", "7.00"), which FormatNumber drops.
  const qsizetype point = FText.indexOf(u'.');
  if (point > 0 && FText.endsWith(u'0')) {
    qsizetype end = FText.size();
    while (end > point + 1 && FText.at(end - 1) == u'0') --end;
    if (end == point + 1) --end;
    const QString shorter = FText.left(end);
    if (ReadCanonicalAmount(shorter, FAmount)) {
      FText = shorter;
      return;
    }
  }
  FAmount = TextToNumber(FText);
  FText = FormatNumber(FAmount);
}

QString TCurrencyData::GetJson() const {
  return QLatin1Char('"') + FormatNumber(FAmount) + QLatin1Char('"');
}

bool TCurrencyData::IsEmpty() const {
  if (GetAdjustState() == 2 && HasBeforeValue())
    return const_cast<TCurrencyData*>(this)->GetBeforeValue()->IsEmpty();
  return FAmount == 0 && !IsForcedNow();
}

void TCurrencyData::SetAsFloat(double value) {
  if (!IsForced()) {
    TForcableData::SetAsFloat(value);
    return;
  }
  // The user's forced value stays; the computed one is remembered beside it.
  auto* extension = dynamic_cast<TNumericFieldExtension*>(GetExtension());
  if (extension) extension->EnsurePriorValue()->SetText(FormatNumber(value));
}

bool TCurrencyData::AmountToAdd(TDataDstAbs* other, bool plainAmounts, double& amount) {
  if (!other || other->IsEmpty()) return false;
  // Sums add many amounts of this very class: its test spares the cast's walk.
  auto* theirs = typeid(*other) == typeid(TCurrencyData) ? static_cast<TCurrencyData*>(other)
                                                         : dynamic_cast<TCurrencyData*>(other);
  if (theirs)
    amount = theirs->IsTwoCurrency() && !plainAmounts ? theirs->FPairedAmount : theirs->FAmount;
  else
    amount = other->TJsonValue::GetNumber();
  return true;
}

void TCurrencyData::AddValue(TDataDstAbs* other, bool subtract, bool plainAmounts) {
  double theirs = 0;
  if (!AmountToAdd(other, plainAmounts, theirs)) return;
  SetAmount(subtract ? FAmount - theirs : FAmount + theirs);
}

template <class TAmountAt, class TAddOne>
void TCurrencyData::AddEach(qsizetype count, bool subtract, TAmountAt amountAt, TAddOne addOne) {
  // Listeners, an edit map or a correction hear of every step; an odd start text is kept.
  if (!IsUnobserved() || FText != FormatNumber(FAmount)) {
    for (qsizetype i = 0; i < count; ++i) addOne(i);
    return;
  }
  TAmountSum sum(FAmount);
  for (qsizetype i = 0; i < count; ++i) {
    double theirs = 0;
    if (!amountAt(i, theirs)) continue;
    if (sum.Add(subtract ? -theirs : theirs)) continue;
    // Beyond the finite numbers the text reads back as nothing: that step the plain way.
    Settle(sum.Amount());
    addOne(i);
    sum = TAmountSum(FAmount);
  }
  Settle(sum.Amount());
}

void TCurrencyData::AddValues(const QList<TDataDstAbs*>& others, bool subtract, bool plainAmounts) {
  AddEach(
      others.size(), subtract,
      [&](qsizetype i, double& amount) { return AmountToAdd(others.at(i), plainAmounts, amount); },
      [&](qsizetype i) { AddValue(others.at(i), subtract, plainAmounts); });
}

bool TCurrencyData::AddsKeptAmounts() const {
  // A class made from this one may add otherwise.
  return typeid(*this) == typeid(TCurrencyData);
}

void TCurrencyData::AddKeptAmounts(const double* amounts, qsizetype count) {
  // Each is the amount of a value that is not empty and shows one currency, which AddValue adds
  // as its amount.
  AddEach(
      count, false,
      [amounts](qsizetype i, double& amount) {
        amount = amounts[i];
        return true;
      },
      [this, amounts](qsizetype i) { SetAmount(FAmount + amounts[i]); });
}

bool TCurrencyData::GetSummandState(TSummandState& state) {
  // A class made from this one may add more of its own.
  if (typeid(*this) != typeid(TCurrencyData)) return false;
  state.text = FText;
  state.amount = std::bit_cast<quint64>(FAmount);
  state.paired = std::bit_cast<quint64>(FPairedAmount);
  state.flags = quint32(IsEmpty()) | quint32(IsTwoCurrency()) << 1 | quint32(IsForcedNow()) << 2 |
                quint32(GetAdjustState()) << 3;
  return true;
}

bool TCurrencyData::OwnDecimals(int& decimals) const {
  // Kind 0 shows the amount's own decimals (2 to 4): those of its text, which is the same
  // digits in the plain fixed form, found there instead of formatting the amount twice.
  if (FText.contains(QLatin1Char('E')) || (FAmount != 0 && std::fabs(FAmount) < 0.0001))
    return false;
  const qsizetype point = FText.indexOf(QLatin1Char('.'));
  const qsizetype own = point < 0 ? 0 : FText.size() - point - 1;
  decimals = own < 2 ? 2 : (own <= 4 ? int(own) : 4);
  return true;
}

// FormatFixed's own steps for up to 4 decimals below 9e14 (a fixed-point amount of 4 decimals
// rounded to those asked for, grouped), with the locale's signs read once: the number as its
// sign, its whole part's digits and its decimals' digits.
namespace {
struct TFixedDigits {
  TFixedDigits(double amount, int decimals) {
    // Below 9e14 (as every caller checks) the count stays below 2^63.
    const qint64 tenThousandths = RoundToWhole(amount * 10000.0);
    qint64 scale = 1;
    for (int i = decimals; i < 4; ++i) scale *= 10;
    qint64 magnitude =
        ((tenThousandths < 0 ? -tenThousandths : tenThousandths) + scale / 2) / scale;
    negative = tenThousandths < 0 && magnitude != 0;
    for (int i = decimals - 1; i >= 0; --i, magnitude /= 10)
      fraction[i] = char('0' + magnitude % 10);
    count = int(std::to_chars(whole, whole + sizeof whole, magnitude).ptr - whole);
  }
  bool negative = false;
  char whole[24];
  int count = 0;
  // Every decimal, zeros before the others too.
  char fraction[4];
};

// The locale's signs as UTF-8 (characters of the basic plane); a size of -1 for a sign that
// cannot be written so.
struct TSignBytes {
  void Encode(const TNumberSigns& signs) {
    const QChar decimal = signs.decimalPoint.isEmpty() ? QChar(u',') : signs.decimalPoint.at(0);
    pointSize = Put(decimal.unicode(), point, point + sizeof point);
    char* out = group;
    for (const QChar c : signs.group) {
      const int bytes = Put(c.unicode(), out, group + sizeof group);
      if (bytes < 0) {
        groupSize = -1;
        return;
      }
      out += bytes;
    }
    groupSize = int(out - group);
  }
  static int Put(char16_t u, char* out, const char* end) {
    const int bytes = u < 0x80 ? 1 : (u < 0x800 ? 2 : 3);
    if (end - out < bytes || QChar::isSurrogate(u)) return -1;
    if (bytes == 1) {
      out[0] = char(u);
    } else if (bytes == 2) {
      out[0] = char(0xC0 | (u >> 6));
      out[1] = char(0x80 | (u & 0x3F));
    } else {
      out[0] = char(0xE0 | (u >> 12));
      out[1] = char(0x80 | ((u >> 6) & 0x3F));
      out[2] = char(0x80 | (u & 0x3F));
    }
    return bytes;
  }
  char point[3];
  int pointSize = 0;
  char group[IDisplayTextBytes::kRoom];
  int groupSize = 0;
};

// The signs in force (the point and a group of up to 4 characters, else groupChars -1) and
// their bytes, encoded again only when they differ from the last ones (a column writes every
// line's amount with the same signs).
struct TCurrentSigns {
  // The scope whose signs these are (0 for none).
  quint64 scope = 0;
  char16_t point = 0;
  char16_t group[4] = {};
  qsizetype groupChars = -1;
  TSignBytes bytes;
};

const TCurrentSigns& CurrentSigns() {
  thread_local TCurrentSigns last;
  const TNumberSigns& signs = LocaleNumberSigns();
  // A scope's signs stay as they were read: compared once a scope, not once an amount.
  if (signs.scope != 0 && signs.scope == last.scope) return last;
  last.scope = signs.scope;
  const char16_t point = signs.decimalPoint.isEmpty() ? u',' : signs.decimalPoint.at(0).unicode();
  const qsizetype groupChars = signs.group.size();
  bool same = point == last.point && groupChars == last.groupChars;
  for (qsizetype i = 0; same && i < groupChars; ++i)
    same = signs.group.at(i).unicode() == last.group[i];
  if (same) return last;
  last.bytes.Encode(signs);
  last.point = point;
  // A longer group is encoded at each call.
  last.groupChars = groupChars <= qsizetype(std::size(last.group)) ? groupChars : -1;
  for (qsizetype i = 0; i < last.groupChars; ++i) last.group[i] = signs.group.at(i).unicode();
  return last;
}

// A few bytes, copied without a call.
char* PutBytes(char* out, const char* from, int count) {
  for (int i = 0; i < count; ++i) *out++ = from[i];
  return out;
}

// The bytes WriteFixedText writes of such a number; -1 where it writes none.
qsizetype FixedTextSize(bool negative, int count, int decimals, const TSignBytes& signs) {
  const int groups = (count - 1) / 3;
  if (signs.pointSize < 0 || (groups > 0 && signs.groupSize < 0)) return -1;
  const qsizetype total =
      qsizetype(negative) + count + groups * signs.groupSize + signs.pointSize + decimals;
  return total <= IDisplayTextBytes::kRoom ? total : -1;
}

// [-]whole, grouped by threes, the point and the decimals as UTF-8 into `text` (room for
// IDisplayTextBytes::kRoom); false, with nothing written, where that does not fit or a sign
// written has no UTF-8 of the basic plane.
bool WriteFixedText(bool negative, const char* whole, int count, const char* fraction, int decimals,
                    char* text, qsizetype& size) {
  const TSignBytes& signs = CurrentSigns().bytes;
  const qsizetype total = FixedTextSize(negative, count, decimals, signs);
  if (total < 0) return false;
  const int groups = (count - 1) / 3;
  char* out = text;
  if (negative) *out++ = '-';
  const int first = count - groups * 3;
  out = PutBytes(out, whole, first);
  for (int i = first; i < count; i += 3) {
    out = PutBytes(out, signs.group, signs.groupSize);
    out = PutBytes(out, whole + i, 3);
  }
  out = PutBytes(out, signs.point, signs.pointSize);
  PutBytes(out, fraction, decimals);
  size = total;
  return true;
}

// A token's text of the plain form: [-]digits[.digits] of at most 11 whole digits and no zero
// before others, no zero as a whole, at most 4 decimals once the zeros closing them are dropped.
// Such a text is canonical (or so once those zeros go) and reads to digits over a power of ten
// exactly as the general reading does; its own digits are those TFixedDigits would write.
struct TPlainAmount {
  bool Read(QByteArrayView raw) {
    const char* c = raw.data();
    const char* const end = c + raw.size();
    negative = c != end && *c == '-';
    if (negative) ++c;
    whole = c;
    quint64 digits = 0;
    for (; c != end && *c >= '0' && *c <= '9'; ++c) digits = digits * 10 + quint64(*c - '0');
    const qsizetype wholeDigits = c - whole;
    if (wholeDigits == 0 || wholeDigits > 11 || (wholeDigits > 1 && whole[0] == '0')) return false;
    count = int(wholeDigits);
    own = 0;
    if (c != end) {
      if (*c++ != '.' || c == end) return false;
      fraction = c;
      const char* kept = c;
      for (; c != end; ++c) {
        if (*c < '0' || *c > '9') return false;
        if (*c != '0') kept = c + 1;
      }
      if (kept - fraction > 4) return false;
      own = int(kept - fraction);
      for (int i = 0; i < own; ++i) digits = digits * 10 + quint64(fraction[i] - '0');
    }
    if (digits == 0) return false;
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4};
    amount = double(digits) / kPowers[own];
    if (negative) amount = -amount;
    return true;
  }
  bool negative = false;
  const char* whole = nullptr;
  int count = 0;
  const char* fraction = nullptr;
  int own = 0;
  double amount = 0;
};
}  // namespace

bool TCurrencyData::WriteDisplayText(char* text, qsizetype& size) {
  // A class made from this one may show more of its own.
  if (typeid(*this) != typeid(TCurrencyData) || IsCorrectedQuantity()) return false;
  int decimals = 0;
  if ((GetDefinition() && GetDefinition()->Precision != 0) || !OwnDecimals(decimals)) return false;
  return WriteFixedAmount(FAmount, decimals, text, size);
}

bool TCurrencyData::ReadsKeptAmounts() const {
  // A fresh value bound as this one shows one currency and is no correction.
  return typeid(*this) == typeid(TCurrencyData) && GetAdjustState() == 0 && !IsTwoCurrency() &&
         !(GetDefinition() && GetDefinition()->Precision != 0);
}

bool TCurrencyData::ReadKeptNumber(QByteArrayView token, double& amount, TFixedNumberText& text) {
  if (!ReadsKeptAmounts()) return false;
  TPlainAmount plain;
  if (!plain.Read(TJsonParser::KeptTokenBytes(token))) return false;
  // Only a text ReadKeptAmount writes, with signs the parts hold.
  const int decimals = std::max(plain.own, 2);
  const TCurrentSigns& signs = CurrentSigns();
  if (signs.groupChars < 0 || FixedTextSize(plain.negative, plain.count, decimals, signs.bytes) < 0)
    return false;
  static_assert(sizeof(TCurrentSigns::group) == sizeof(TFixedNumberText::group));
  text.negative = plain.negative;
  text.whole = QByteArrayView(plain.whole, plain.count);
  text.fraction = QByteArrayView(plain.fraction, plain.own);
  text.decimals = decimals;
  text.groupSize = int(signs.groupChars);
  // A few bytes, copied without a call.
  std::memcpy(text.group, signs.group, sizeof text.group);
  text.point = signs.point;
  amount = plain.amount;
  return true;
}

bool TCurrencyData::ReadKeptAmount(QByteArrayView token, double& amount, char* text,
                                   qsizetype& size) {
  if (!ReadsKeptAmounts()) return false;
  QByteArrayView raw = TJsonParser::KeptTokenBytes(token);
  // Most amounts are written with their own digits, as they stand.
  TPlainAmount plain;
  if (plain.Read(raw)) {
    char fraction[4] = {'0', '0', '0', '0'};
    PutBytes(fraction, plain.fraction, plain.own);
    if (!WriteFixedText(plain.negative, plain.whole, plain.count, fraction, std::max(plain.own, 2),
                        text, size))
      return false;
    amount = plain.amount;
    return true;
  }
  const auto* digits = reinterpret_cast<const unsigned char*>(raw.data());
  // As Changed reads the text, which it keeps without the zeros closing its decimals; escapes
  // and letters beyond ASCII are no part of either form.
  if (!ReadCanonicalAmountOf(digits, raw.size(), amount)) {
    const qsizetype point = raw.indexOf('.');
    if (point <= 0 || !raw.endsWith('0')) return false;
    qsizetype end = raw.size();
    while (end > point + 1 && raw.at(end - 1) == '0') --end;
    if (end == point + 1) --end;
    if (!ReadCanonicalAmountOf(digits, end, amount)) return false;
    raw.truncate(end);
  }
  // Neither form holds an exponent nor an amount below 0.0001: OwnDecimals of the text kept.
  const qsizetype point = raw.indexOf('.');
  const qsizetype own = point < 0 ? 0 : raw.size() - point - 1;
  return WriteFixedAmount(amount, own < 2 ? 2 : (own <= 4 ? int(own) : 4), text, size);
}

bool TCurrencyData::WriteFixedAmount(double amount, int decimals, char* text, qsizetype& size) {
  if (!(std::fabs(amount) < 9e14)) return false;
  const TFixedDigits digits(amount, decimals);
  return WriteFixedText(digits.negative, digits.whole, digits.count, digits.fraction, decimals,
                        text, size);
}

QString TCurrencyData::FormatAmountByKind(int kind) const {
  int decimals = 0;
  if (kind != 0 || !OwnDecimals(decimals)) return FormatNumberByKind(kind, FAmount);
  if (!(std::fabs(FAmount) < 9e14)) return FormatFixed(decimals, FAmount);
  const TNumberSigns& signs = LocaleNumberSigns();
  const QString& group = signs.group;
  const TFixedDigits digits(FAmount, decimals);
  QString result;
  result.reserve(digits.count + digits.count / 3 * group.size() + decimals + 2);
  if (digits.negative) result += QLatin1Char('-');
  for (int i = 0; i < digits.count; ++i) {
    if (i > 0 && (digits.count - i) % 3 == 0) result += group;
    result += QLatin1Char(digits.whole[i]);
  }
  result += signs.decimalPoint.isEmpty() ? QChar(u',') : signs.decimalPoint.at(0);
  result += QLatin1String(digits.fraction, decimals);
  return result;
}

void TCurrencyData::Settle(double amount) {
  SetAmount(amount);
  // An amount whose text did not change at its last step stays as it was added.
  FAmount = amount;
}

bool TCurrencyData::IsCorrectedQuantity() {
  return GetAdjustState() == 2 && GetKey() == QLatin1String("quantity") && HasBeforeValue();
}

QString TCurrencyData::GetDisplayText(const TFormatArgs&) {
  const int kind = GetDefinition() ? GetDefinition()->Precision : 0;
  const QString text = FormatAmountByKind(kind);
  if (!IsCorrectedQuantity()) return text;
  const double before = GetBeforeValue()->TJsonValue::GetNumber();
  return QStringLiteral("Przed: ") + FormatNumberByKind(kind, before) + QStringLiteral(", kor.: ") +
         text;
}

QString TCurrencyData::GetPrintText(const TFormatArgs& args) {
  if (IsCorrectedQuantity())
    return FormatAmountByKind(GetDefinition() ? GetDefinition()->Precision : 0);
  return TForcableData::GetPrintText(args);
}

QString TCurrencyData::GetRawText() {
  const QString text = FormatNumber(RoundDecimals(4, FAmount));
  return text.isEmpty() ? QStringLiteral("0") : text;
}

bool TCurrencyData::SameValueText(const QString& a, const QString& b) {
  return TDataDstAbs::SameValueText(a, b) || TextToNumberLoose(a) == TextToNumberLoose(b);
}

bool TCurrencyData::MayShowLetters() {
  // An infinite or undefined amount is written in letters.
  return !std::isfinite(FAmount) || HoldsLetter(GetText()) || IsCorrectedQuantity();
}

bool TCurrencyData::MatchesSearchText(const QString& search) {
  if (HoldsLetter(search) && !MayShowLetters()) return false;
  const QString display = GetDisplayTextPlain();
  if (display.contains(search, Qt::CaseInsensitive)) return true;
  const QString decimal = QLocale().decimalPoint();
  QString dotted = search;
  dotted.replace(decimal, QStringLiteral("."));
  if (GetText().contains(dotted, Qt::CaseInsensitive)) return true;
  QString displayDotted = display;
  displayDotted.replace(decimal, QStringLiteral("."));
  return displayDotted.contains(dotted, Qt::CaseInsensitive);
}

bool TCurrencyData::GetSortNumber(double& number) {
  // Most texts are [-]digits[.digits], which GetNumber reads to the same number by way of a
  // copy in the locale's form; a sort reads every line's.
  const qsizetype size = FText.size();
  char plain[48];
  bool digits = false, point = false, plainText = size > 0 && size <= 40;
  for (qsizetype i = 0; plainText && i < size; ++i) {
    const char16_t c = FText.at(i).unicode();
    plain[i] = char(c);
    if (c >= u'0' && c <= u'9')
      digits = true;
    else if (c == u'.' && digits && !point && i + 1 < size)
      point = true;
    else
      plainText = c == u'-' && i == 0;
  }
  if (plainText && digits) {
    auto [end, error] = std::from_chars(plain, plain + size, number);
    if (error == std::errc() && end == plain + size && std::isfinite(number)) return true;
  }
  number = TJsonValue::GetNumber();
  return true;
}

bool TCurrencyData::GetKeptSortNumber(QByteArrayView token, double& number) {
  // A class of its own may read its text otherwise.
  if (typeid(*this) != typeid(TCurrencyData)) return false;
  const QByteArrayView raw = TJsonParser::KeptTokenBytes(token);
  const auto* text = reinterpret_cast<const unsigned char*>(raw.data());
  // As Changed reads the text (canonical, or canonical once the zeros closing its decimals are
  // dropped); GetSortNumber then reads the same digits to the same number.
  if (ReadCanonicalAmountOf(text, raw.size(), number)) return true;
  const qsizetype point = raw.indexOf('.');
  if (point <= 0 || !raw.endsWith('0')) return false;
  qsizetype end = raw.size();
  while (end > point + 1 && raw.at(end - 1) == '0') --end;
  if (end == point + 1) --end;
  return ReadCanonicalAmountOf(text, end, number);
}

int TCurrencyData::CompareWith(TDataDstAbs* other, int) {
  return SignOf(TJsonValue::GetNumber(), other ? other->TJsonValue::GetNumber() : 0);
}

void TCurrencyData::PaintCell(const QRect& rect, IValueCanvas* canvas) {
  if (!canvas) return;
  const int top = rect.top() + 2;
  if (!IsTwoCurrency()) return PaintRight(rect, canvas, top, GetDisplayTextPlain());
  switch (GetCurrencyDisplayMode()) {
    case 0:
      PaintRight(rect, canvas, top, FormatPairedAmount());
      PaintRight(rect, canvas, top + rect.height() / 2, GetDisplayTextPlain());
      break;
    case 1:
      PaintRight(rect, canvas, top, FormatPairedAmount());
      break;
    default:
      PaintRight(rect, canvas, top, GetDisplayTextPlain());
      break;
  }
}

TJsonValue* TCurrencyData::CreateLike() const { return MakeLikeValue<TCurrencyData>(*this); }

void TCurrencyData::SetAmount(double amount) {
  FAmount = amount;
  SetText(FormatNumber(amount));
}

qint64 TCurrencyData::GetWholePart() const {
  const qsizetype point = FText.indexOf(QLatin1Char('.'));
  return (point < 0 ? FText : FText.left(point)).toLongLong();
}

qint64 TCurrencyData::GetFractionPart(int digits) const {
  QString text = GetFractionDigitsText(FAmount).left(digits);
  while (text.size() < digits) text += QLatin1Char('0');
  return text.toLongLong();
}

QString TCurrencyData::FormatPairedAmount() const { return FormatFixed(2, FPairedAmount); }

// --- dates -------------------------------------------------------------------------------------

void TDateTimeData::Changed() {
  // Whatever road the date takes, what was found in it is told that it may no longer hold.
  struct TTellChange {
    const double& date;
    const double before;
    ~TTellChange() {
      if (date != before) NoteMadeValuesChange();
    }
  } tell{FDate, FDate};
  FDate = 0;
  FTextIsJson = true;
  if (FText.isEmpty() || FText == QLatin1String("0")) {
    FText.clear();
    return;
  }
  // A time-only field writes its time alone; it stands for that time on day 0.
  if (IsTimeOnly() && TimeTextToDate(FText, FDate)) {
    FText = FormatDateByKind(FFormatKind, FDate);
    FTextIsJson = false;
    return;
  }
  FDate = CanonicalDateOf(FText);
  if (FDate != 0) return;
  try {
    FDate = JsonTextToDate(FText);
    FText = DateToJsonText(FDate);
  } catch (const EConvertError&) {
    FDate = 0;
    FText.clear();
  }
}

QString TDateTimeData::GetString() const {
  if (IsTimeOnly() && FDate < 1) return FormatDateByKind(FFormatKind, FDate);
  return FTextIsJson ? FText : DateToJsonText(FDate);
}

QString TDateTimeData::GetJson() const {
  if (FDate == 0) return QString();
  return QLatin1Char('"') + GetString() + QLatin1Char('"');
}

QString TDateTimeData::GetDisplayText(const TFormatArgs& args) {
  if (FFormatKind != 0) return FormatDateByKind(FFormatKind, FDate);
  return TDataDstAbs::GetDisplayText(args);
}

QString TDateTimeData::GetRawText() { return DateToSqlText(FDate); }

int TDateTimeData::CompareWith(TDataDstAbs* other, int) {
  return SignOf(FDate, other ? other->GetDateTime() : 0);
}

void TDateTimeData::PaintCell(const QRect& rect, IValueCanvas* canvas) {
  if (canvas) PaintRight(rect, canvas, rect.top() + 2, GetDisplayTextPlain());
}

TJsonValue* TDateTimeData::CreateLike() const {
  auto* value = static_cast<TDateTimeData*>(MakeLikeValue<TDateTimeData>(*this));
  if (auto* date = dynamic_cast<TDateTimeData*>(static_cast<TJsonValue*>(value)))
    date->SetFormatKind(FFormatKind);
  return value;
}

// --- durations ---------------------------------------------------------------------------------

void TTimeDurationData::Changed() {
  bool ok = false;
  FMilliseconds = FText.toLongLong(&ok);
  if (!ok) {
    FMilliseconds = 0;
    FText.clear();
  }
}

QString TTimeDurationData::GetJson() const { return IntToTextOrEmpty(FMilliseconds); }

QString TTimeDurationData::GetDisplayText(const TFormatArgs&) {
  if (FMilliseconds == 0) return QString();
  switch (FDisplayKind) {
    case 0:
    case 2:
      return MsToHHMM(FMilliseconds);
    case 1:
      return MsToDecimalHoursText(FMilliseconds);
    case 3:
      return MsToHoursText(FMilliseconds);
    default:
      return QString();
  }
}

void TTimeDurationData::AddValue(TDataDstAbs* other, bool subtract, bool) {
  if (!other) return;
  const qint64 theirs = other->GetInt64();
  SetMilliseconds(subtract ? FMilliseconds - theirs : FMilliseconds + theirs);
}

void TTimeDurationData::AddValues(const QList<TDataDstAbs*>& others, bool subtract, bool asText) {
  // Listeners, an edit map or a correction hear of every step; an odd start text is kept.
  if (!IsUnobserved() || FText != IntToTextOrEmpty(FMilliseconds))
    return TDataDstAbs::AddValues(others, subtract, asText);
  // Wrapping as the steps would.
  quint64 total = static_cast<quint64>(FMilliseconds);
  for (TDataDstAbs* other : others) {
    if (!other) continue;
    const quint64 theirs = static_cast<quint64>(other->GetInt64());
    total = subtract ? total - theirs : total + theirs;
  }
  SetMilliseconds(static_cast<qint64>(total));
}

int TTimeDurationData::CompareWith(TDataDstAbs* other, int) {
  return Sign(FMilliseconds, other ? other->GetInt64() : 0);
}

void TTimeDurationData::SetMilliseconds(qint64 milliseconds) {
  FMilliseconds = milliseconds;
  SetText(IntToTextOrEmpty(milliseconds));
}

TJsonValue* TTimeDurationData::CreateLike() const {
  return MakeLikeValue<TTimeDurationData>(*this);
}

// --- month and year ----------------------------------------------------------------------------

void TMonthYearData::Changed() {
  FCombined = TJsonValue::GetInteger();
  FMonth = static_cast<int>(FCombined % 100);
  FYear = static_cast<int>(FCombined / 100);
}

QString TMonthYearData::GetDisplayText(const TFormatArgs&) {
  if (IsEmpty() || FMonth < 1 || FMonth > 12) return QString();
  return MonthNames[FMonth - 1].toString() + QLatin1Char(' ') + QString::number(FYear);
}

double TMonthYearData::GetDateTime() const {
  if (FMonth < 1 || FMonth > 12 || FYear < 1) return 0;
  return SafeEncodeDate(FYear, FMonth, 1);
}

int TMonthYearData::CompareWith(TDataDstAbs* other, int) {
  if (auto* date = dynamic_cast<TDateTimeData*>(other)) {
    const double first = GetDateTime();
    if (first == 0) return date->GetDateTime() == 0 ? 0 : -1;
    const double theirs = date->GetDateTime();
    if (theirs < first) return 1;
    if (theirs < AddMonths(1, first)) return 0;
    return -1;
  }
  return Sign(FCombined, other ? other->TJsonValue::GetInteger() : 0);
}

TJsonValue* TMonthYearData::CreateLike() const { return MakeLikeValue<TMonthYearData>(*this); }

// --- choices -----------------------------------------------------------------------------------

TChoiceData::~TChoiceData() = default;

namespace {

// The text of a member: its first member's text when it has members, else its own.
QString FirstText(const TJsonValue* node) {
  if (!node) return QString();
  if (node->Count() > 0) return node->GetItem(0)->GetString();
  return node->GetString();
}

}  // namespace

QList<TChoiceItem> TChoiceData::GetItems() {
  QList<TChoiceItem> result;
  if (!FItems) return result;
  for (int i = 0; i < FItems->Count(); ++i) {
    const TJsonValue* item = FItems->GetItem(i);
    TChoiceItem entry;
    entry.Index = i;
    const int members = item->Count();
    if (members > 0) {
      entry.Text = FirstText(item->GetItem(0));
      for (int m = 1; m < members; ++m)
        entry.Text += QLatin1Char('(') + FirstText(item->GetItem(m)) + QLatin1Char(')');
      if (members > 1) entry.LastMemberText = FirstText(item->GetItem(members - 1));
    } else {
      entry.Text = item->GetString();
    }
    result.append(entry);
  }
  return result;
}

int TChoiceData::GetChosenIndex() const {
  return FItemIndex == -2 ? const_cast<TChoiceData*>(this)->GetDefaultIndex() : FItemIndex;
}

QString TChoiceData::GetItemText(int index) {
  const QList<TChoiceItem> items = GetItems();
  return index >= 0 && index < items.size() ? items[index].Text : QString();
}

TJsonValue* TChoiceData::CreateLike() const {
  TJsonValue* value = MakeLikeValue<TChoiceData>(*this);
  auto* choice = dynamic_cast<TChoiceData*>(value);
  if (choice && FItems && !choice->FItems) choice->SetItemsJson(FItems->Clone());
  return value;
}

void TMultiValueData::Changed() {
  const QString text = FText;
  bool number = false;
  const int index = text.toInt(&number);
  if (text.isEmpty()) {
    FItemIndex = GetDefaultIndex();
  } else if (number) {
    FItemIndex = index;
  } else {
    FItemIndex = GetDefaultIndex();
    const QList<TChoiceItem> items = GetItems();
    for (const TChoiceItem& item : items) {
      if (item.Text.compare(text, Qt::CaseInsensitive) == 0) {
        FItemIndex = item.Index;
        break;
      }
    }
  }
  FText = QString::number(FItemIndex);
}

QString TMultiValueData::GetJson() const { return QString::number(GetChosenIndex()); }

QString TMultiValueData::GetDisplayText(const TFormatArgs&) {
  return GetItemText(GetChosenIndex());
}

TJsonValue* TMultiValueData::CreateLike() const {
  TJsonValue* value = MakeLikeValue<TMultiValueData>(*this);
  auto* choice = dynamic_cast<TChoiceData*>(value);
  if (choice && GetItemsJson() && !choice->GetItemsJson())
    choice->SetItemsJson(GetItemsJson()->Clone());
  return value;
}

void TTriValueData::FillItems(const QString& triStateValues) {
  QStringList texts = triStateValues.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (texts.isEmpty())
    texts = {QStringLiteral("Wszyscy"), GlobalCaptions().bt_yes, GlobalCaptions().bt_no};
  auto items = PMake<TJsonValue>();
  items->SetKind(TJsonKind::jkArray);
  for (int i = 0; i < texts.size(); ++i) {
    auto* item = PNew<TJsonValue>();
    TJsonValue* text = item->NewChild(QString::number(i + 1));
    text->SetKind(TJsonKind::jkString);
    text->SetText(texts[i]);
    item->AddChild(text);
    items->AddItem(item);
  }
  SetItemsJson(std::move(items));
  SetReadOnly(true);
}

TJsonValue* TTriValueData::CreateLike() const {
  TJsonValue* value = MakeLikeValue<TTriValueData>(*this);
  auto* choice = dynamic_cast<TChoiceData*>(value);
  if (choice && GetItemsJson() && !choice->GetItemsJson())
    choice->SetItemsJson(GetItemsJson()->Clone());
  return value;
}

// --- JSON --------------------------------------------------------------------------------------

QString TJsonData::GetJson() const {
  if (!GetText().isEmpty()) return GetText();
  return TDataDstAbs::GetJson();
}

bool TJsonData::IsEmpty() const { return GetText().isEmpty() && Count() == 0; }

QString TJsonData::GetDisplayText(const TFormatArgs&) { return GetJson(); }

void TJsonData::AssignValue(TJsonValue* source, TDataDefinition* definition) {
  TDataDstAbs::AssignValue(source, definition);
  if (source) SetText(source->GetJson());
}

TJsonValue* TJsonData::CreateLike() const { return MakeLikeValue<TJsonData>(*this); }

// --- parameters --------------------------------------------------------------------------------

TParamData::TParamData() : FHolder(PMake<TJsonValue>()) {}

TParamData::~TParamData() { FreeInner(); }

void TParamData::FreeInner() {
  if (!FInner) return;
  FInner.reset();
  FInnerField.reset();
  FInnerMade = false;
}

namespace {

// Reads a "rows" member into the table it is given.
class TRowsReader : public TJsonValue {
public:
  explicit TRowsReader(TTableDstAbs* table) : FTable(table) {}
  TJsonValue* CreateChild(const QString& key) override {
    if (key != QLatin1String("rows")) return TJsonValue::CreateChild(key);
    FTable->SetDontAddToParent(true);
    return FTable;
  }

private:
  TTableDstAbs* FTable;
};

}  // namespace

TParamDomainData* TParamData::ParamRowOfOwner() {
  TDataDefinition* definition = GetDefinition();
  TTableRowDstAbs* owner = GetOwnerRow();
  if (!definition || !owner || definition->ParamDomain.isEmpty()) return nullptr;
  TJsonValue* member = owner->FindChild(definition->ParamDomain);
  auto* table = dynamic_cast<TTableDstAbs*>(member);
  if (!table && member && member->Count() > 0) {
    // Parameter rows that arrived as plain JSON are read into parameter rows of our own.
    if (!FParamTable) {
      FParamTable = CreateLayoutTable(ParamDomainTableId);
      auto reader = PMake<TRowsReader>(FParamTable.get());
      TJsonParser::Parse(QStringLiteral("{\"rows\":") + member->GetJson() + QLatin1Char('}'),
                         reader.get());
    }
    table = FParamTable.get();
  }
  if (!table || table->GetRowCount() == 0) return nullptr;
  return dynamic_cast<TParamDomainData*>(table->GetRow(0));
}

void TParamData::MakeInner() {
  TParamFieldValue made = FParamRow->CreateValue();
  FInner = std::move(made.value);
  FInnerField = std::move(made.field);
  FInnerMade = true;
}

bool TParamData::EnsureInner() {
  if (FInnerMade) return true;
  if (!GetDefinition() || IsComputed() || !GetField()) return false;
  TParamDomainData* row = ParamRowOfOwner();
  if (!row) return false;
  FParamRow = row;
  MakeInner();
  FHolder->CopyTo(FInner.get());
  if (!FHolder->GetText().isEmpty()) FInner->SetText(FHolder->GetText());
  return true;
}

TDataDstAbs* TParamData::GetInnerValue() { return EnsureInner() ? FInner.get() : nullptr; }

QString TParamData::GetDisplayText(const TFormatArgs& args) {
  return EnsureInner() ? FInner->GetDisplayText(args) : QString();
}

IDataEditComponent* TParamData::CreateEditComponent(TPComponent* owner, int mode) {
  return EnsureInner() ? FInner->CreateEditComponent(owner, mode) : nullptr;
}

TDataDstAbs* TParamData::GetContentValue() { return EnsureInner() ? FInner.get() : nullptr; }

QString TParamData::GetJson() const { return FInnerMade ? FInner->GetJson() : QString(); }

bool TParamData::IsEmpty() const { return FInnerMade ? FInner->IsEmpty() : true; }

QString TParamData::GetRawText() { return FInnerMade ? FInner->GetDisplayTextPlain() : QString(); }

void TParamData::AssignValue(TJsonValue* source, TDataDefinition* definition) {
  TDataDstAbs::AssignValue(source, definition);
  auto* sourceParam = dynamic_cast<TParamData*>(source);
  if (TParamDomainData* row = ParamRowOfOwner())
    FParamRow = row;
  else if (sourceParam && sourceParam->FParamRow)
    FParamRow = sourceParam->FParamRow;
  if (!FInner && FParamRow) MakeInner();
  if (!FInner) return;
  FInner->Clear();
  TDataDstAbs* from = sourceParam ? sourceParam->FInner.get() : nullptr;
  if (from)
    FInner->AssignValue(from, FInner->GetDefinition());
  else if (!sourceParam && source)
    FInner->AssignValue(source, FInner->GetDefinition());
  FInnerMade = true;
}

TJsonValue* TParamData::CreateLike() const {
  TJsonValue* value = MakeLikeValue<TParamData>(*this);
  if (auto* param = dynamic_cast<TParamData*>(value)) param->FParamRow = FParamRow;
  return value;
}

void TParamData::BindToDomainValue(TDataDstAbs* domainValue) {
  auto* table = dynamic_cast<TTableDstAbs*>(domainValue);
  if (!table || table->GetRowCount() == 0) return;
  auto* row = dynamic_cast<TParamDomainData*>(table->GetRow(0));
  if (!row) return;
  FreeInner();
  FParamRow = row;
  MakeInner();
  FInner->AfterAssign();
}

// --- reference lists ---------------------------------------------------------------------------

void TIdFkListData::AppendReference(qint64 id) {
  auto* reference = PNew<TIDFKData>();
  reference->SetDefinition(GetDefinition());
  reference->SetValue(id);
  AddItem(reference);
}

void TIdFkListData::SyncText() {
  // The text is the array's JSON; set without running Changed again.
  FText = TDataDstAbs::GetJson();
}

void TIdFkListData::Changed() {
  TJsonValue::Clear();
  FKind = TJsonKind::jkArray;
  if (!FText.isEmpty()) {
    auto holder = PMake<TJsonValue>();
    TJsonParser::Parse(QStringLiteral("{\"name\":") + FText + QLatin1Char('}'), holder.get());
    const TJsonValue* list = holder->FindChild(QStringLiteral("name"));
    for (int i = 0; list && i < list->Count(); ++i) AppendReference(list->GetItem(i)->GetInteger());
  }
  SyncText();
}

void TIdFkListData::AddId(qint64 id) {
  AppendReference(id);
  SetText(TDataDstAbs::GetJson());
}

TIDFKData* TIdFkListData::GetItemValue(int index) const {
  return dynamic_cast<TIDFKData*>(GetItem(index));
}

void TIdFkListData::ClearIds() { SetText(QString()); }

QString TIdFkListData::GetDisplayText(const TFormatArgs&) {
  QStringList texts;
  for (int i = 0; i < Count(); ++i)
    if (TIDFKData* item = GetItemValue(i)) texts.append(item->GetDisplayTextPlain());
  return texts.join(QStringLiteral(", "));
}

void TIdFkListData::AssignValue(TJsonValue* source, TDataDefinition* definition) {
  TDataDstAbs::AssignValue(source, definition);
  TJsonValue::Clear();
  FKind = TJsonKind::jkArray;
  if (source && source->GetKind() == TJsonKind::jkArray) {
    for (int i = 0; i < source->Count(); ++i) {
      TJsonValue* item = source->GetItem(i);
      auto* reference = PNew<TIDFKData>();
      auto* itemValue = dynamic_cast<TDataDstAbs*>(item);
      TDataDefinition* itemDefinition = itemValue ? itemValue->GetDefinition() : GetDefinition();
      reference->SetDefinition(itemDefinition);
      reference->AssignValue(item, itemDefinition);
      AddItem(reference);
    }
  }
  SyncText();
}

TJsonValue* TIdFkListData::CreateLike() const { return MakeLikeValue<TIdFkListData>(*this); }

// --- value lists -------------------------------------------------------------------------------

QString TListData::GetDisplayText(const TFormatArgs&) {
  QStringList texts;
  for (int i = 0; i < FValues.Count(); ++i) {
    const QString text = FValues.GetItem(i)->GetDisplayTextPlain();
    if (!text.isEmpty()) texts.append(text);
  }
  return texts.join(QStringLiteral(", "));
}
