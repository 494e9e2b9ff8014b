#pragma once
// The text variables ("<?...?>" expressions) of the script part, asked for by the dialogs and the
// data model. Nothing implements it until the script part is installed; each caller then says
// what stands in (foundation/Services.h: InstalledService).

#include <QtCore/QString>

class TPObject;

class ITextVariables {
public:
  virtual ~ITextVariables() = default;
  // A text with no row, window or grid row.
  virtual QString Expand(const QString& text) = 0;
  // A text for a layout's parameter source and option manager (either may be nullptr);
  // unresolved expressions are kept.
  virtual QString ExpandForSource(const QString& text, TPObject* source,
                                  TPObject* optionManager) = 0;
  // A text for a table row, with a layout's parameter source and an edit buffer's context
  // (each may be nullptr).
  virtual QString ExpandForRow(const QString& text, TPObject* source, TPObject* row,
                               TPObject* editContext) = 0;
};
