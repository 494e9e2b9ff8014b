#pragma once
// Text values: plain, one-line, multi-line and colour texts, and the texts that check their
// content when validated (tax, register, personal and bank-account numbers, e-mail addresses,
// passwords). A failed check is an error (level 5, blocks saving) or a warning (level 1, the
// user may accept it); an empty text passes every check.

#include <QtCore/QString>

#include "datamodel/DataValue.h"

// A text written as a JSON string, kept as typed.
class TDefaultData : public TDataDstAbs {
public:
  TDefaultData() { FKind = TJsonKind::jkString; }
  TJsonValue* CreateLike() const override;
  bool ShowsOwnTextAlone() const override { return true; }
  TKeptTextSearch GetKeptTextSearch() override { return TKeptTextSearch::ktAsShown; }
  // Texts keep the base's order by display text.
  bool GetSortText(QString& text) override {
    text = GetDisplayTextPlain();
    return true;
  }

  // The base frame, then (for a non-empty text) the class's check.
  bool Validate(IErrorReason*& reason) override;

protected:
  // The class's check of a non-empty text; a failure answers its kept reason.
  virtual bool CheckContent(IErrorReason*& reason) { return true; }
};

// A one-line text: line breaks show as blanks, and a row's text may be shown translated.
class TStringData : public TDefaultData {
public:
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  // Between single quotes, inner single quotes doubled, as where texts take a literal.
  QString GetRawText() override;
  TJsonValue* CreateLike() const override;

protected:
  virtual bool KeepsLineBreaks() const { return false; }
};

class TMemoData : public TStringData {
public:
  TJsonValue* CreateLike() const override;

protected:
  bool KeepsLineBreaks() const override { return true; }
};

// A colour text; its domain gives it a colour picker.
class TColorData : public TStringData {
public:
  TJsonValue* CreateLike() const override;
};

// Personal number: a wrong one is an error.
class TPESELData : public TDefaultData {
public:
  TJsonValue* CreateLike() const override;

protected:
  bool CheckContent(IErrorReason*& reason) override;
};

// Business register number: a wrong one is only a warning.
class TREGONData : public TDefaultData {
public:
  TJsonValue* CreateLike() const override;

protected:
  bool CheckContent(IErrorReason*& reason) override;
};

// Bank account number; a number typed with a two-letter country prefix is kept without it.
class TBankAccountData : public TDefaultData {
public:
  TJsonValue* CreateLike() const override;

protected:
  bool CheckContent(IErrorReason*& reason) override;
};

// Tax number, checked by the owner row's country: the home country's checksum (an error), or a
// foreign country's pattern from the country table (a warning); a country without a pattern
// takes any number.
class TNIPData : public TDefaultData {
public:
  // The display text and the search text compared without "-".
  bool MatchesSearchText(const QString& search) override;
  TKeptTextSearch GetKeptTextSearch() override { return TKeptTextSearch::ktRead; }
  TJsonValue* CreateLike() const override;

  static constexpr qint64 HomeCountryId = 8589934611;
  static constexpr qint64 CountryOptionId = 8589934695;

protected:
  bool CheckContent(IErrorReason*& reason) override;
};

// One or (by default) several e-mail addresses separated by ","; an address must also equal
// its confirmation when the edit buffer holds both "email" and "email2".
class TEmailData : public TDefaultData {
public:
  TJsonValue* CreateLike() const override;
  bool AllowsSeveral() const { return FSeveral; }
  void SetAllowsSeveral(bool several) { FSeveral = several; }

protected:
  bool CheckContent(IErrorReason*& reason) override;

private:
  bool FSeveral = true;
};

// A password: any text passes; the buffer's "password" must equal its "confirm_password" and
// "password2". A password read from a stored row is never shown nor sent back.
class TPasswordData : public TDefaultData {
public:
  QString GetDisplayText(const TFormatArgs& args = TFormatArgs()) override;
  TKeptTextSearch GetKeptTextSearch() override { return TKeptTextSearch::ktRead; }
  bool IsRequiredSatisfied() override;
  // The stored password stays on the server: the text is emptied and "required" is satisfied.
  void MarkStoredPassword();
  bool IsStoredPassword() const { return FStored; }
  TJsonValue* CreateLike() const override;

protected:
  bool CheckContent(IErrorReason*& reason) override;

private:
  bool FStored = false;
};
