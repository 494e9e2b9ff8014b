#pragma once
// The program's clipboard: one process-wide wrapper of the system clipboard, reached through
// GetClipboardDst (foundation/GlobalState.h). Administrators copy and paste plain text; every
// other user's copied rows go under a private format of the program, which other programs do
// not read, so rows do not leave the program.

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include "platform/PObject.h"

class TClipboardDst : public TPObject {
public:
  TClipboardDst() = default;

  // The private format's MIME type.
  static const QString& PrivateFormat();

  // Administrators: SetText; everybody else: SetTextAsHandle.
  void CopyText(const QString& aText);
  // Administrators: GetText; everybody else: GetTextFromHandle.
  QString PasteText() const;
  // Puts the text on the clipboard as ordinary text.
  void SetText(const QString& aText);
  // The clipboard's ordinary text; empty when it holds none.
  QString GetText() const;
  // Puts the text on the clipboard under the private format only.
  void SetTextAsHandle(const QString& aText);
  // The text of the private format; empty when there is none or the block is not one of ours.
  QString GetTextFromHandle() const;
  bool HasText() const { return true; }

  // The private block of a text, and back (empty for a block that does not check out).
  static QByteArray EncodePrivate(const QString& aText);
  static QString DecodePrivate(const QByteArray& aBlock);
};
