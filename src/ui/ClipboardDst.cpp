#include "ui/ClipboardDst.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "platform/PException.h"

namespace {
// The clipboard exists only with the application object.
QClipboard* SystemClipboard() {
  QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::clipboard()
                              : nullptr;
  if (!clipboard) throw PException(QStringLiteral("Schowek systemowy jest niedostępny."));
  return clipboard;
}
}  // namespace

void TClipboardDst::SetText(const QString& aText) { SystemClipboard()->setText(aText); }

QString TClipboardDst::GetText() const { return SystemClipboard()->text(); }
