#pragma once
// The program's clipboard: one process-wide wrapper of the system clipboard, reached through
// GetClipboardDst (foundation/GlobalState.h). The copy and paste of rows, which keeps them
// from other programs for users who are not administrators, comes with the grids' copying.

#include <QtCore/QString>

#include "platform/PObject.h"

class TClipboardDst : public TPObject {
public:
  TClipboardDst() = default;

  // Puts the text on the clipboard as ordinary text.
  void SetText(const QString& aText);
  // The clipboard's ordinary text; empty when it holds none.
  QString GetText() const;
};
