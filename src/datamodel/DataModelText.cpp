#include "datamodel/DataModelText.h"

#include <unicode/ucol.h>

#include <QtCore/QCollator>
#include <QtCore/QLocale>
#include <memory>

namespace {

// One collator per locale; making one is far dearer than a comparison, and sorting compares
// a great many times. Main thread only, like every caller.
QCollator& Collator() {
  static std::unique_ptr<QCollator> collator;
  static QString localeName;
  const QLocale locale;
  if (!collator || localeName != locale.name()) {
    collator = std::make_unique<QCollator>(locale);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    localeName = locale.name();
  }
  return *collator;
}

// The collation of Collator() itself, for keys written side by side: the same locale and
// settings as QCollator gives its own collator (normalisation on, case ignored at the second
// strength, no numeric order, punctuation counted), so that keys order exactly as it compares.
class TKeyCollator {
public:
  ~TKeyCollator() { Close(); }
  // Nil in the C locale, whose keys are the texts' UTF-8 bytes, and when the locale has none.
  UCollator* Get() {
    const QLocale locale;
    if (FKnown && FLocaleName == locale.name()) return FCollator;
    Close();
    FKnown = true;
    FLocaleName = locale.name();
    FUtf8 = locale.language() == QLocale::C;
    if (FUtf8) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().replace('-', '_').toLatin1();
    FCollator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
      FCollator = nullptr;
      return nullptr;
    }
    ucol_setAttribute(FCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(FCollator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(FCollator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(FCollator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    return FCollator;
  }
  bool Utf8() const { return FUtf8; }

private:
  void Close() {
    if (FCollator) ucol_close(FCollator);
    FCollator = nullptr;
  }
  UCollator* FCollator = nullptr;
  QString FLocaleName;
  bool FKnown = false;
  bool FUtf8 = false;
};

}  // namespace

int CompareTextLocale(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
  const int result = Collator().compare(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

TTextSortKeys::TTextSortKeys() {
  // One a thread: a collator serves one thread at a time.
  thread_local TKeyCollator collator;
  FCollator = collator.Get();
  FUtf8 = collator.Utf8();
}

size_t TTextSortKeys::Append(QStringView text, std::string& keys) const {
  auto* ucollator = static_cast<UCollator*>(FCollator);
  const size_t start = keys.size();
  if (!ucollator) {
    // The C locale orders by the UTF-8 bytes; a locale without a collation leaves every text
    // equal (one byte, so that they still follow the empty text).
    if (FUtf8) {
      const QByteArray bytes = text.toUtf8();
      keys.append(bytes.constData(), size_t(bytes.size()));
    }
    if (keys.size() == start) keys.push_back('\x01');
    return keys.size() - start;
  }
  const auto* units = reinterpret_cast<const UChar*>(text.utf16());
  const auto length = int32_t(text.size());
  // Room for most keys at once; a longer one is written again into the room it asked for.
  size_t room = 16 + size_t(text.size()) * 2;
  keys.resize(start + room);
  auto* out = reinterpret_cast<uint8_t*>(keys.data() + start);
  int32_t size = ucol_getSortKey(ucollator, units, length, out, int32_t(room));
  if (size > int32_t(room)) {
    room = size_t(size);
    keys.resize(start + room);
    out = reinterpret_cast<uint8_t*>(keys.data() + start);
    size = ucol_getSortKey(ucollator, units, length, out, int32_t(room));
  }
  keys.resize(start + size_t(std::max(size, int32_t(0))));
  if (keys.size() == start) keys.push_back('\x01');
  return keys.size() - start;
}

bool SameTextIgnoreCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString StripBlanksAndDashes(const QString& text) {
  QString result;
  result.reserve(text.size());
  for (const QChar c : text) {
    if (c != QLatin1Char(' ') && c != QLatin1Char('-')) result.append(c);
  }
  return result;
}
