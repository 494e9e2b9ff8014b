/*
 * Fallback answers of the text variables interface: its three methods share one check and ignore
 * the objects passed along.
 */
#include "foundation/TextVariables.h"

#include "platform/PException.h"

namespace {

QString WithoutParser(const QString& text) {
  // The opening mark alone decides: "a <? b" raises even without a closing mark.
  if (!text.contains(QLatin1String("<?"))) return text;
  throw PException(QStringLiteral("Brak parsera zmiennych tekstowych: ") + text);
}

}  // namespace

QString ITextVariables::Expand(const QString& text) { return WithoutParser(text); }

QString ITextVariables::ExpandForSource(const QString& text, TPObject*, TPObject*) {
  return WithoutParser(text);
}

QString ITextVariables::ExpandForRow(const QString& text, TPObject*, TPObject*, TPObject*) {
  return WithoutParser(text);
}
