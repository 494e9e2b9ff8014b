/*
 * Moves text between the program and the system clipboard, as plain text for administrators and as
 * a private binary block for other users. CopyText and PasteText choose the path by IsAdminUser at
 * the moment of the call, so text copied on one path is not found on the other. The block carries
 * a mark and a length, which DecodePrivate checks before it reads a character.
 */
#include "ui/ClipboardDst.h"

#include <QtCore/QMimeData>
#include <QtCore/QtEndian>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include "platform/PException.h"
#include "serverlink/LinkServices.h"

namespace {
// The clipboard exists only with the application object.
QClipboard* SystemClipboard() {
  QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                              ? QGuiApplication::clipboard()
                              : nullptr;
  if (!clipboard) throw PException(QStringLiteral("Schowek systemowy jest niedostępny."));
  return clipboard;
}

// A block: this mark, the count of UTF-16 units (32 bits, little-endian), the units.
const QByteArray kMark = QByteArrayLiteral("VLMCLIP1");
}  // namespace

const QString& TClipboardDst::PrivateFormat() {
  static const QString format = QStringLiteral("application/x-velmora-rows");
  return format;
}

void TClipboardDst::CopyText(const QString& aText) {
  if (IsAdminUser())
    SetText(aText);
  else
    SetTextAsHandle(aText);
}

QString TClipboardDst::PasteText() const { return IsAdminUser() ? GetText() : GetTextFromHandle(); }

void TClipboardDst::SetText(const QString& aText) { SystemClipboard()->setText(aText); }

QString TClipboardDst::GetText() const { return SystemClipboard()->text(); }

void TClipboardDst::SetTextAsHandle(const QString& aText) {
  auto* data = new QMimeData;
  data->setData(PrivateFormat(), EncodePrivate(aText));
  // The clipboard takes ownership of data, so it is not deleted here. The new content replaces the
  // old, ordinary text included.
  SystemClipboard()->setMimeData(data);
}

QString TClipboardDst::GetTextFromHandle() const {
  const QMimeData* data = SystemClipboard()->mimeData();
  if (!data || !data->hasFormat(PrivateFormat())) return QString();
  return DecodePrivate(data->data(PrivateFormat()));
}

// Writes the units one by one in little-endian order: a text of two characters gives 8 + 4 + 2 * 2
// = 16 bytes.
QByteArray TClipboardDst::EncodePrivate(const QString& aText) {
  QByteArray block = kMark;
  char count[4];
  qToLittleEndian<quint32>(static_cast<quint32>(aText.size()), count);
  block.append(count, 4);
  for (QChar c : aText) {
    char unit[2];
    qToLittleEndian<quint16>(c.unicode(), unit);
    block.append(unit, 2);
  }
  return block;
}

QString TClipboardDst::DecodePrivate(const QByteArray& aBlock) {
  const qsizetype header = kMark.size() + 4;
  if (aBlock.size() < header || !aBlock.startsWith(kMark)) return QString();
  // The check below doubles the count in 64 bits; in 32 bits a count of 2147483648 would wrap to 0
  // and match a block without units.
  const quint32 count = qFromLittleEndian<quint32>(aBlock.constData() + kMark.size());
  // The block must be exactly as long as it says.
  if (static_cast<quint64>(aBlock.size() - header) != quint64(count) * 2) return QString();
  QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
  for (quint32 i = 0; i < count; ++i)
    text[i] = QChar(qFromLittleEndian<quint16>(aBlock.constData() + header + 2 * i));
  return text;
}
