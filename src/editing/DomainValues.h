#pragma once
// The typed value classes the field domains make: yes/no, whole numbers and ids, references to
// rows of other options, amounts, dates, durations, month-years, choices, JSON, parameters and
// lists of references. Each keeps its typed field in step with its text (Changed), so that the
// text is always the canonical form; unreadable texts never raise, they clear the value.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataValue.h"
#include "datamodel/KeptAmounts.h"
#include "datamodel/Utf8Widths.h"
#include "editing/TextValues.h"

class TFieldDst;
class TParamDomainData;
class TTableData;

// A numeric value whose computed content the user may force (its extension holds "is_forced",
// the computed "prior_value" and a comment).
class TForcableData : public TDataDstAbs {
public:
  TFieldExtensionAbs* CreateExtension() override;
  bool IsForced() override;
  // Only without text and not forced.
  bool IsEmpty() const override;
  // The extension's members, then (unless forcing is off) a copy of the value as "source".
  void AssignExtension(TDataEditValuesAbs* map) override;
  // The map's "source" takes the text of a forced value, else ''.
  TFieldExtensionAbs* ApplyToExtension(TDataEditValuesAbs* map) override;

protected:
  bool IsForcedNow() const;
};

// Yes or no: "1" and "true" read as yes; written as the literal 1 or 0; no counts as empty.
class TBooleanData : public TDataDstAbs {
public:
  TBooleanData() { FKind = TJsonKind::jkLiteral; }
  void Changed() override;
  bool ShowsOwnTextAlone() const override { return true; }
  QString GetJson() const override;
  bool IsEmpty() const override;
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  QString GetRawText() override;
  int CompareWith(TDataDstAbs* other, int mode) override;
  // Only a yes draws its caption.
  void PaintCell(const QRect& rect, IValueCanvas* canvas) override;
  TJsonValue* CreateLike() const override;
  bool GetFlag() const { return FFlag; }

private:
  bool FFlag = false;
};

// A whole number: the text is cut at its first "." and kept in canonical decimal form; the
// definition's minimum and maximum are checked when validated.
class TIntegerData : public TForcableData {
public:
  TIntegerData() { FKind = TJsonKind::jkLiteral; }
  void Changed() override;
  bool ShowsOwnTextAlone() const override { return true; }
  // Shows its canonical number: digits and a sign.
  TKeptTextSearch GetKeptTextSearch() override { return TKeptTextSearch::ktLettersFromText; }
  bool MayShowLetters() override { return MayHoldLetter(GetText()); }
  int CompareWith(TDataDstAbs* other, int mode) override;
  // The number CompareWith reads from the other value's text, while a double holds it exactly.
  bool GetSortNumber(double& number) override;
  void AddValue(TDataDstAbs* other, bool subtract, bool asText) override;
  bool Validate(IErrorReason*& reason) override;
  TJsonValue* CreateLike() const override;
  void SetValue(qint64 value);
  qint64 GetValue() const { return FValue; }

protected:
  qint64 FValue = 0;
};

// The row id: never written by member lists (rows and maps write the id themselves).
class TIDData : public TIntegerData {
public:
  bool IsEmpty() const override { return FValue == 0; }
  bool IsNullOrEmpty() const override { return true; }
  bool CanEdit() override { return false; }
  TJsonValue* CreateLike() const override;
};

class TOrderNumberData : public TIntegerData {
public:
  TJsonValue* CreateLike() const override;
};

// A reference to a row of another option: the text is the row id, the display text the row's
// caption. The row is found through the layout-row cache or the descriptor and kept until the
// text changes; while it cannot be found the value is unavailable.
class TIDFKData : public TIntegerData {
public:
  ~TIDFKData() override;
  void Changed() override;
  bool IsEmpty() const override { return FValue == 0; }
  bool IsReference() override { return true; }
  // Shows its related row, which it finds and registers with.
  bool ShowsOwnTextAlone() const override { return false; }
  // The row its id finds; but a document type, which shows its owner row's correction too.
  bool ShowsSameForSameText() const override;
  bool MayShowLetters() override { return true; }
  TKeptTextSearch GetKeptTextSearch() override { return TKeptTextSearch::ktRead; }
  bool CanEdit() override { return false; }
  void RefreshReference() override;
  TTableRowDstAbs* GetRelatedRow() override;
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  // Mode 0 the ids, mode 1 the display texts.
  int CompareWith(TDataDstAbs* other, int mode) override;
  // A sort orders it by its related row's text, not by its number.
  bool GetSortNumber(double&) override { return false; }
  void PaintCell(const QRect& rect, IValueCanvas* canvas) override;
  TJsonValue* CreateLike() const override;

  // The related row when known, else looked up once; nil for id 0 or -1 and while unavailable.
  TTableRowDstAbs* GetRelatedRowCached();
  TTableRowDstAbs* FindRelatedRow(qint64 id, qint64 optionId);
  void SetRelatedRow(TTableRowDstAbs* row);
  bool PointsTo(TTableRowDstAbs* row) const { return row && row == FRelatedRow; }
  bool IsUnavailable() const { return FUnavailable; }

  static constexpr qint64 UnresolvedOptionId = 29;

protected:
  void ForgetRelatedRow();
  bool FUnavailable = false;

private:
  TTableRowDstAbs* FRelatedRow = nullptr;
};

// A reference field with a look-up action.
class TIDFKActionData : public TIDFKData {
public:
  TJsonValue* CreateLike() const override;
};

// A reference to a constant item; printed by its short name.
class TIDFKSysConstData : public TIDFKData {
public:
  QString GetPrintText(const TFormatArgs& args = TFormatArgs()) override;
  TJsonValue* CreateLike() const override;
};

// A reference into the option another member names ("free_row_option", by default
// "id_sys_option").
class TFreeRowData : public TIDFKData {
public:
  TTableRowDstAbs* GetRelatedRow() override;
  // Its option is another member's.
  bool ShowsSameForSameText() const override { return false; }
  bool CanEdit() override { return false; }
  TJsonValue* CreateLike() const override;
  qint64 GetTargetOptionId();
};

// Set when a free-row reference could not tell its option.
bool IsFreeRowUnresolved();
void SetFreeRowUnresolved(bool unresolved);

// An amount: written as a JSON string with "." (0 as the empty string), shown with the
// precision of its definition. A two-currency grid may pair it with a second amount.
class TCurrencyData : public TForcableData, public IDisplayTextBytes, public IKeptAmounts {
public:
  TCurrencyData() { FKind = TJsonKind::jkString; }
  void Changed() override;
  bool ShowsOwnTextAlone() const override { return true; }
  QString GetJson() const override;
  bool IsEmpty() const override;
  void SetAsFloat(double value) override;
  void AddValue(TDataDstAbs* other, bool subtract, bool plainAmounts) override;
  // Unobserved, the running sum stays a number rounded as its text would read back, and the
  // text is written once: the amount and text AddValue one by one would leave.
  void AddValues(const QList<TDataDstAbs*>& others, bool subtract, bool plainAmounts) override;
  bool GetSummandState(TSummandState& state) override;
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  QString GetPrintText(const TFormatArgs& args = TFormatArgs()) override;
  // Rounded to 4 decimals, "." as separator whatever the locale, "0" for nothing.
  QString GetRawText() override;
  bool MatchesSearchText(const QString& search) override;
  // Digits, signs and separators, but for a corrected quantity ("Przed: …") or a text with an
  // exponent.
  bool MayShowLetters() override;
  // A fresh value is no corrected quantity.
  TKeptTextSearch GetKeptTextSearch() override { return TKeptTextSearch::ktLettersFromText; }
  // Texts of equal amounts are the same value.
  bool SameValueText(const QString& a, const QString& b) override;
  int CompareWith(TDataDstAbs* other, int mode) override;
  // GetNumber's number.
  bool GetSortNumber(double& number) override;
  // A token of the canonical form, or that form with zeros closing its decimals.
  bool GetKeptSortNumber(QByteArrayView token, double& number) override;
  // Amounts shown with their own decimals.
  bool WriteDisplayText(char* text, qsizetype& size) override;
  // A token that Changed reads without the locale (the canonical form, or that form with zeros
  // closing its decimals) read as a fresh value of a kept row reads it.
  bool ReadKeptAmount(QByteArrayView token, double& amount, char* text, qsizetype& size) override;
  // ReadKeptAmount's amount and text for a token of the plain form: [-]digits[.digits] of at
  // most 11 whole digits and 4 decimals once the zeros closing them are dropped.
  bool ReadKeptNumber(QByteArrayView token, double& amount, TFixedNumberText& text) override;
  bool AddsKeptAmounts() const override;
  void AddKeptAmounts(const double* amounts, qsizetype count) override;
  // Whether a fresh value bound as this one reads kept amounts as ReadKeptAmount tells.
  bool ReadsKeptAmounts() const override;
  void PaintCell(const QRect& rect, IValueCanvas* canvas) override;
  TJsonValue* CreateLike() const override;

  void SetAmount(double amount);
  double GetAmount() const { return FAmount; }
  double GetPairedAmount() const { return FPairedAmount; }
  void SetPairedAmount(double amount) { FPairedAmount = amount; }
  // The stored text before its first ".".
  qint64 GetWholePart() const;
  // The fraction digits padded with "0" to the count.
  qint64 GetFractionPart(int digits) const;
  QString FormatPairedAmount() const;

private:
  bool IsCorrectedQuantity();
  // The amount AddValue takes from the other value; false for an empty one.
  static bool AmountToAdd(TDataDstAbs* other, bool plainAmounts, double& amount);
  // AddValues over `count` summands, the amount of each told by amountAt(index, amount) (false
  // for one that adds nothing) and added one by one by addOne(index).
  template <class TAmountAt, class TAddOne>
  void AddEach(qsizetype count, bool subtract, TAmountAt amountAt, TAddOne addOne);
  // FormatNumberByKind of the amount.
  QString FormatAmountByKind(int kind) const;
  // WriteDisplayText's bytes of an amount below 9e14 shown with that many decimals (2 to 4).
  static bool WriteFixedAmount(double amount, int decimals, char* text, qsizetype& size);
  // Kind 0 of an amount of at most 4 decimals below 9e14: how many decimals show.
  bool OwnDecimals(int& decimals) const;
  // The end of a sum of several values: the text of the amount, which stays as given.
  void Settle(double amount);
  double FAmount = 0;
  double FPairedAmount = 0;
};

// A date or date-time (day number with fraction), shown by the definition's date-time format.
class TDateTimeData : public TDataDstAbs {
public:
  TDateTimeData() { FKind = TJsonKind::jkString; }
  void Changed() override;
  bool ShowsOwnTextAlone() const override { return true; }
  QString GetString() const override;
  QString GetJson() const override;
  bool IsEmpty() const override { return FDate == 0; }
  double GetDateTime() const override { return FDate; }
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  QString GetRawText() override;
  int CompareWith(TDataDstAbs* other, int mode) override;
  void PaintCell(const QRect& rect, IValueCanvas* canvas) override;
  TJsonValue* CreateLike() const override;
  // A formatted date or time is digits and separators; the protocol's own text is searched as
  // it came (GetString), which Changed leaves in digits.
  bool MayShowLetters() override {
    return FFormatKind == 0 && (!FTextIsJson || MayHoldLetter(GetText()));
  }
  // A fresh value keeps the protocol's text only where it is a date in digits, else writes its
  // date again in digits: no letter shows that its member's text lacks.
  TKeptTextSearch GetKeptTextSearch() override { return TKeptTextSearch::ktLettersFromText; }
  // 0 date, 1..4 as FormatDateByKind.
  quint8 GetFormatKind() const { return FFormatKind; }
  // Format kinds 3 and 4 show a time of day alone.
  bool IsTimeOnly() const { return FFormatKind == 3 || FFormatKind == 4; }
  void SetFormatKind(quint8 kind) { FFormatKind = kind; }

private:
  double FDate = 0;
  quint8 FFormatKind = 0;
  // The text is the date as the protocol writes it (not a time alone in its display form).
  bool FTextIsJson = true;
};

// A duration in milliseconds, shown as hh:mm, decimal hours or hours by its display kind.
class TTimeDurationData : public TForcableData {
public:
  TTimeDurationData() { FKind = TJsonKind::jkLiteral; }
  void Changed() override;
  bool ShowsOwnTextAlone() const override { return true; }
  qint64 GetInt64() const override { return FMilliseconds; }
  QString GetJson() const override;
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  void AddValue(TDataDstAbs* other, bool subtract, bool asText) override;
  // Unobserved, the lengths are added up and the text written once.
  void AddValues(const QList<TDataDstAbs*>& others, bool subtract, bool asText) override;
  // By the lengths, not by the digits of the texts.
  int CompareWith(TDataDstAbs* other, int mode) override;
  TJsonValue* CreateLike() const override;
  void SetMilliseconds(qint64 milliseconds);
  quint8 GetDisplayKind() const { return FDisplayKind; }
  void SetDisplayKind(quint8 kind) { FDisplayKind = kind; }

private:
  qint64 FMilliseconds = 0;
  quint8 FDisplayKind = 0;
};

// A month of a year, stored as year * 100 + month.
class TMonthYearData : public TDataDstAbs {
public:
  TMonthYearData() { FKind = TJsonKind::jkLiteral; }
  void Changed() override;
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  // The first day of the month.
  double GetDateTime() const override;
  // Against a date: after (1) when the date is before the month, 0 within it, before (-1) when
  // it is later; against anything else by the numbers.
  int CompareWith(TDataDstAbs* other, int mode) override;
  TJsonValue* CreateLike() const override;
  int GetMonth() const { return FMonth; }
  int GetYear() const { return FYear; }

private:
  qint64 FCombined = 0;
  int FMonth = 0;
  int FYear = 0;
};

// One entry of a choice list: its text, its index, and the text of its last member when it has
// more than one.
struct TChoiceItem {
  QString Text;
  int Index = 0;
  QString LastMemberText;
};

// A choice among items (a JSON list of objects or arrays); the combo editor stores the chosen
// index and entry.
class TChoiceData : public TDataDstAbs {
public:
  TChoiceData() { FKind = TJsonKind::jkString; }
  ~TChoiceData() override;
  virtual QList<TChoiceItem> GetItems();
  virtual int GetDefaultIndex() { return -1; }
  QString GetItemText(int index);
  void SetItemIndex(int index) { FItemIndex = index; }
  int GetItemIndex() const { return FItemIndex; }
  // The chosen index; the default one until a text was read.
  int GetChosenIndex() const;
  void SetItemObject(TPObject* object) { FItemObject = object; }
  TPObject* GetItemObject() const { return FItemObject; }
  void SetItemsJson(std::unique_ptr<TJsonValue> items) { FItems = std::move(items); }
  TJsonValue* GetItemsJson() const { return FItems.get(); }
  TJsonValue* CreateLike() const override;

protected:
  // -2 after creation, -1 for a free text.
  int FItemIndex = -2;

private:
  TPObject* FItemObject = nullptr;
  std::unique_ptr<TJsonValue> FItems;
};

// A choice stored as the chosen index; a text that is no number picks the item of that text.
class TMultiValueData : public TChoiceData {
public:
  void Changed() override;
  QString GetJson() const override;
  bool IsEmpty() const override { return false; }
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  int GetDefaultIndex() override { return 0; }
  TJsonValue* CreateLike() const override;
};

// Three states of a filter ("Wszyscy", yes, no, or the definition's "tri_state_values").
class TTriValueData : public TMultiValueData {
public:
  TJsonValue* CreateLike() const override;
  // The items of the ";"-separated texts, or the three standard ones.
  void FillItems(const QString& triStateValues);
};

// A JSON text or object held as it came.
class TJsonData : public TDataDstAbs {
public:
  QString GetJson() const override;
  bool IsEmpty() const override;
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  void AssignValue(TJsonValue* source, TDataDefinition* definition) override;
  TJsonValue* CreateLike() const override;
};

// A value whose type a parameter row of the owner row gives (the member named by the
// definition's "param_domain"); the typed inner value is made on first need, and JSON read
// before it exists waits in a holder.
class TParamData : public TDataDstAbs {
public:
  TParamData();
  ~TParamData() override;
  TJsonValue* GetParseTarget() override { return FHolder.get(); }
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  IDataEditComponent* CreateEditComponent(TPComponent* owner, int mode) override;
  TDataDstAbs* GetContentValue() override;
  QString GetJson() const override;
  bool IsEmpty() const override;
  QString GetRawText() override;
  void AssignValue(TJsonValue* source, TDataDefinition* definition) override;
  TJsonValue* CreateLike() const override;

  TDataDstAbs* GetInnerValue();
  // The first row of a parameter table value becomes the parameter row.
  void BindToDomainValue(TDataDstAbs* domainValue);
  TParamDomainData* GetParamRow() const { return FParamRow; }
  // The complex domain of parameter rows.
  static constexpr qint64 ParamDomainTableId = 20;
  void SetParamRow(TParamDomainData* row) { FParamRow = row; }

private:
  bool EnsureInner();
  TParamDomainData* ParamRowOfOwner();
  void MakeInner();
  void FreeInner();

  // The inner value and the field made for it alone; the value goes first.
  std::unique_ptr<TFieldDst> FInnerField;
  std::unique_ptr<TDataDstAbs> FInner;
  TParamDomainData* FParamRow = nullptr;
  std::unique_ptr<TJsonValue> FHolder;
  // The parameter rows read from the owner's member when it came as plain JSON.
  std::unique_ptr<TTableData> FParamTable;
  bool FInnerMade = false;
};

// A JSON array of references sharing the list's definition.
class TIdFkListData : public TDataDstAbs {
public:
  TIdFkListData() { FKind = TJsonKind::jkArray; }
  void Changed() override;
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  void AssignValue(TJsonValue* source, TDataDefinition* definition) override;
  TJsonValue* CreateLike() const override;
  void AddId(qint64 id);
  TIDFKData* GetItemValue(int index) const;
  int GetCount() const { return Count(); }
  void ClearIds();

private:
  void AppendReference(qint64 id);
  void SyncText();
};

// Values shown together: the non-empty display texts joined by ", ".
class TListData : public TDataDstAbs {
public:
  TListData() : FValues(true) {}
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  TDataList* GetValues() { return &FValues; }

private:
  TDataList FValues;
};
