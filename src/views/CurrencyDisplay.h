#pragma once
// Amounts in a foreign currency shown with their value in the home currency: the grid data's
// lines are given the converted amounts, and made taller for a second line unless the grid
// settings show only one of the two.

#include <QtCore/QtGlobal>
#include <functional>

class TGridData;

// The "multiply" of a currency row; by default read from the currency table.
using TCurrencyMultiplier = std::function<double(qint64 currencyId)>;

// amount × rate / multiplier (a multiplier of 0 counts as 1), on values rounded to 4 decimals,
// rounded to 2.
double ConvertCurrencyAmount(double amount, double rate, double multiplier);

// Converts every foreign-currency amount of the currency columns; extra is the height of the
// second line, displayType the settings' currency display type (0 shows both lines). True when
// the grid data has currency columns.
bool ApplyCurrencyDisplay(TGridData& gridData, int extra, quint8 displayType,
                          const TCurrencyMultiplier& multiplier = TCurrencyMultiplier());

// The home currency's row in the currency table.
constexpr qint64 kHomeCurrencyId = 0x200000001LL;
