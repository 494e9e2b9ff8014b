#pragma once
// Numbers and amounts in words, as printed documents write them. Every word is followed by
// one blank: 21 gives "dwadzieścia jeden ".

#include <QtCore/QString>

QString NumberToWordsPl(qint64 aValue);
QString NumberToWordsEn(qint64 aValue);
// The whole part in words, then "i " and the hundredths as "5/100".
QString AmountInWordsPl(qint64 aWhole, int aHundredths);
// The whole part in words, then "and " and the hundredths as "5/100".
QString AmountInWordsEn(qint64 aWhole, int aHundredths);
