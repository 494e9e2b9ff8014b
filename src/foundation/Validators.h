#pragma once
// Checks of Polish identification numbers and of e-mail addresses.

#include <QtCore/QString>

// Tax number. With an expression (the country's mask) the text without "-" and blanks must
// match it as a whole; without one it must be ten digits with the weighted check digit.
bool IsValidNip(const QString& aText, const QString& aExpression = QString());
// Personal number: empty, or eleven digits with a valid check digit, month and day.
bool IsValidPesel(const QString& aText);
// Business register number: empty, or nine or fourteen digits with valid check digits.
bool IsValidRegon(const QString& aText);
// Polish account number in the IBAN scheme, without country letters; blanks are ignored.
bool IsValidBankAccount(const QString& aText);
// One address, optionally with a display name and the address between "<" and ">".
bool IsValidEmail(const QString& aText);
// Whether the regular expression matches the whole text; false for an invalid expression.
bool MatchesWhole(const QString& aExpression, const QString& aText);
