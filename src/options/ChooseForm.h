#pragma once
// The one-field dialog in which the user chooses the document a correcting document corrects:
// built in code from a field and an edit form made in memory, shown as a standard edit window.

#include <QtCore/QtGlobal>

#include "forms/FormEdit.h"

class TChooseForm : public TStandardFormEdit {
public:
  using TStandardFormEdit::TStandardFormEdit;
  QString ModalKind() const override { return QStringLiteral("TChooseForm"); }
};

// The chosen row of the document option; 0 when the user cancelled (also with an initial row).
qint64 ChooseCorrectedDocument(qint64 initialRowId, qint64 documentOptionId);
