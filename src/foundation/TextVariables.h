#pragma once
// The text variables ("<?...?>" expressions) of the script part, asked for by the dialogs and the
// data model. The script part's parser implements it and the start-up installs it; until then
// Service<ITextVariables>() answers the interface itself, which keeps a text without an
// expression and raises for a text with one (an unexpanded expression never becomes a value).
// Callers whose fallback differs ask InstalledService (foundation/Services.h).

#include <QtCore/QString>

class TPObject;

class ITextVariables {
public:
  virtual ~ITextVariables() = default;
  // A text with no row, window or grid row.
  virtual QString Expand(const QString& text);
  // A text for a layout's parameter source and option manager (either may be nullptr);
  // unresolved expressions are kept.
  virtual QString ExpandForSource(const QString& text, TPObject* source, TPObject* optionManager);
  // A text for a table row, with a layout's parameter source and an edit buffer's context
  // (each may be nullptr).
  virtual QString ExpandForRow(const QString& text, TPObject* source, TPObject* row,
                               TPObject* editContext);
};
