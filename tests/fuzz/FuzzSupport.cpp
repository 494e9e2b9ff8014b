/*
 * Renders a parsed JSON tree as text, so that two trees can be compared as strings, and ends the
 * process with both texts printed when a comparison fails. The recursion appends to one output
 * string in item order, so the same members in another order give another shape.
 */
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "foundation/Json.h"

namespace {

void AppendShape(QString& out, const TJsonValue* node) {
  switch (node->GetKind()) {
    case TJsonKind::jkObject:
      out += u'{';
      for (int i = 0; i < node->Count(); ++i) {
        if (i) out += u',';
        out += node->GetItem(i)->GetKey() + u'=';
        AppendShape(out, node->GetItem(i));
      }
      out += u'}';
      return;
    case TJsonKind::jkArray:
      out += u'[';
      for (int i = 0; i < node->Count(); ++i) {
        if (i) out += u',';
        AppendShape(out, node->GetItem(i));
      }
      out += u']';
      return;
    case TJsonKind::jkString:
      // Quotes keep the string 'true' apart from the literal true.
      out += u'\'' + node->GetText() + u'\'';
      return;
    case TJsonKind::jkLiteral:
      out += node->GetText();
      return;
    default:
      out += u'~' + node->GetText();
      return;
  }
}

// Every unit of the text, so that lone surrogates and control characters show.
QByteArray Units(const QString& text) {
  QByteArray out;
  for (QChar c : text) {
    const char16_t u = c.unicode();
    // The letter ą, for one, prints as <105>, so the output stays plain ASCII whatever the input.
    if (u >= 0x20 && u < 0x7F)
      out += char(u);
    else
      out += "<" + QByteArray::number(u, 16) + ">";
  }
  return out;
}

}  // namespace

QString FuzzShape(const TJsonValue* node) {
  QString out;
  AppendShape(out, node);
  return out;
}

void FuzzFail(const char* what, const QString& first, const QString& second) {
  std::fprintf(stderr, "%s\n  first:  %s\n  second: %s\n", what, Units(first).constData(),
               Units(second).constData());
  std::abort();
}
