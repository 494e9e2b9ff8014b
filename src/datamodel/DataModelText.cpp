#include "datamodel/DataModelText.h"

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

}  // namespace

int CompareTextLocale(const QString& a, const QString& b) {
  if (a.isEmpty() || b.isEmpty()) return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
  const int result = Collator().compare(a, b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

QCollatorSortKey TextSortKey(const QString& text) { return Collator().sortKey(text); }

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
