#pragma once
// Text helpers shared by the whole program. Texts are UTF-16; positions are one-based.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

// --- Splitting and joining --------------------------------------------------------------

// 0 for an empty text, else 1 + the number of separators.
int CountTokens(const QString& text, QChar separator);
// The part with the one-based index; '' when absent.
QString GetToken(const QString& text, int index, QChar separator);
// The text without that part and one separator next to it.
QString DeleteToken(const QString& text, int index, QChar separator);
QString AppendWithSeparator(const QString& base, const QString& item, const QString& separator);
QString QualifyName(const QString& prefix, const QString& name, const QString& separator);
// Decimal texts of the non-zero values, joined.
QString JoinInt64List(const QList<qint64>& list, const QString& separator);

// --- Cutting (each removes from the text what it returns) --------------------------------

QString TakeLine(QString& text);
// Up to the first character 14 (the wrapped-line mark); endsParagraph tells a trailing CR.
QString TakeSegment(QString& text, bool& endsParagraph);
QString TakeSegmentPlain(QString& text);
QString TakeFirstWord(QString& text);
QString TakeLeadingSpaces(QString& text);

// --- Counting, padding, comparing ---------------------------------------------------------

int CountWords(const QString& text);
QString PadRight(const QString& text, QChar character, int length);
QString PadLeft(const QString& text, QChar character, int length);
// One-based position of part in text, both upper-cased by the user's locale; 0 when absent.
int PosIgnoreCase(const QString& part, const QString& text);
// Comparison without regard to case under the user's locale (collation order).
bool SameTextAnsi(const QString& a, const QString& b);
int CompareTextAnsi(const QString& a, const QString& b);
bool IsEmptyText(const QString& text);
// A valid 32-bit decimal integer text.
bool IsIntegerText(const QString& text);
// Blanks before, an optional sign and decimal digits; false on anything else or overflow.
bool TryTextToInt64(QStringView text, qint64& value);
// 0 for an empty text; EConvertError for a text that is not a whole number.
qint64 TextToInt64(const QString& text);

// --- Replacing and removing ----------------------------------------------------------------

QString ReplaceAll(const QString& pattern, const QString& replacement, const QString& text);
// Removes every character below 256 that occurs in set.
QString RemoveChars(const QString& text, const QString& set);
QString RemoveQuotes(const QString& text);
// Between double quotes, not escaped.
QString QuoteText(const QString& text);
// Between double quotes, escaped for JSON.
QString QuoteJsonString(const QString& text);
QString StripDoubleQuotes(const QString& text);
QString StripSingleQuotes(const QString& text);
QString StripBraces(const QString& text);
QString StripBrackets(const QString& text);
// Characters that file systems refuse (and the full stop) become "_", line breaks and tabs blanks.
QString SanitizeFileName(const QString& text);
void ShowMessageIf(bool flag, const QString& text);

// --- JSON text helpers ------------------------------------------------------------------------

// TAB -> \t, LF -> \n, CR before LF dropped (a lone CR -> \r), '"' '/' '\' preceded by a
// backslash, other characters below U+0020 as \u00xx; everything else unchanged.
QString EscapeJsonString(const QString& text);
// Appends the escaped text to out (no quotes). With exactLineFeeds a lone LF goes as \u000a, so
// that it reads back as itself rather than as the CR LF of \n.
void AppendEscapedJson(QString& out, QStringView text, bool exactLineFeeds = false);
// Appends "key": with the key escaped where JSON needs it (a quote, a backslash, a control
// character); a plain key goes as it is. A name reads back exactly: two names that differ in a CR
// before a LF stay two.
void AppendJsonKey(QString& out, QStringView key);
QByteArray CodePointToUtf8(quint32 code);
// One-based position of the first ",", "}" or "]"; 0 when there is none.
int FindJsonValueEnd(const QString& text);
// Reads the flat scalar member key from text; see libString.cpp.
QString ExtractJsonField(const QString& key, QString& text, QString& consumed);

// --- Scrambling of stored passwords and log lines ----------------------------------------------

QString XorEncodeHex(const QString& text, const QString& key);
QString XorDecodeHex(const QString& hex, const QString& key);
QString XorText(const QString& text, const QString& key);

// The inline style tags of rich text: bold, italic, underline and strike-out, open and close.
inline constexpr QStringView StyleTags[8] = {u"<b>", u"</b>", u"<i>", u"</i>",
                                             u"<u>", u"</u>", u"<s>", u"</s>"};
