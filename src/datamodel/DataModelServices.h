#pragma once
// What the data model asks of the layers above it (rights, scripts, text variables, widgets,
// filters, grids, actions). The data model owns only these contracts; each layer fills its
// part at start-up. An entry left empty answers as noted beside it, and where no sound answer
// exists without the layer, the operation raises PException instead of pretending.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <functional>

#include "platform/PObject.h"

class TJsonValue;
class TDataDstAbs;
class TDataDefinition;
class TFieldDstAbs;
class TTableRowDstAbs;
class TTableDstAbs;
class TFieldExtensionAbs;
class TDomainDstAbs;
class TSysActionDst;
class IGridRow;
class TActionPerformAbs;

// A rectangle in 1/10000 mm, as print objects lay out pages.
struct TUnitRect {
  qint64 Left = 0;
  qint64 Top = 0;
  qint64 Right = 0;
  qint64 Bottom = 0;
};

// The drawing surface as values use it to paint and measure themselves; the program's canvases
// (screen, measuring, printer, preview, PDF) implement it.
class IValueCanvas {
public:
  virtual ~IValueCanvas() = default;
  // Draws a text with its top left corner at (x, y), clipped to the rectangle, clear brush.
  virtual void TextRect(const QRect& rect, int x, int y, const QString& text) = 0;
  // Width in device pixels of a text as one line.
  virtual int GetTextWidth(const QString& text) = 0;
  // Width of the widest line of a text split at line breaks.
  virtual int GetMaxLineWidth(const QString& text) = 0;
  // Width of the widest word (CR, LF and TAB count as blanks).
  virtual int GetMaxWordWidth(const QString& text) = 0;
  // Rich text (inline style tags, word wrap) into a rectangle in 1/10000 mm; alignments as
  // numbered by GetHorizontalAlign; the measuring canvas may be nullptr.
  virtual void DrawRichTextUnits(const TUnitRect& rect, const QString& text,
                                 IValueCanvas* measuring, int horizontalAlign,
                                 int verticalAlign) = 0;
};

// The part of a field editor that a value sets when it makes its own editor.
class IDataEditComponent {
public:
  virtual ~IDataEditComponent() = default;
  // 0 none, 1 previous value, 2 previous value and correction.
  virtual void SetShowPreviousValue(quint8 mode) = 0;
};

// A data model as a row sees it: the model may hold the row as its act row.
class IActRowHolder {
public:
  virtual ~IActRowHolder() = default;
  virtual TTableRowDstAbs* GetActRow() = 0;
  virtual void SetActRow(TTableRowDstAbs* row) = 0;
};

// The abstract filter condition node: whether the condition holds for one grid line.
class TRowConditionAbs : public TPObject {
public:
  virtual bool Evaluate(IGridRow* gridRow) = 0;
};

struct TDataModelHooks {
  // Access rights of the logged-in user. Empty before the login: nobody is an administrator,
  // every row and menu item may be seen.
  std::function<bool()> isAdmin;
  std::function<bool(TTableRowDstAbs* row, TPObject* context)> getAccess;
  std::function<bool(TTableRowDstAbs* menuRow)> canShowMenuItem;

  // Condition scripts: a "visible"-style condition value, and a script by id with negation.
  // Empty: no script is known, so the value's condition holds (and a script id gives "not negate").
  std::function<bool(TJsonValue* condition)> evaluateCondition;
  std::function<bool(bool negate, qint64 scriptId)> evaluateScriptById;

  // Text variables of a text with no row, window or grid row. Empty: a text without an
  // expression is kept as it is; a text with one raises.
  std::function<QString(const QString& text)> expandTextVariables;

  // The translated display text of a field row's "title" in the login's language. Empty: the
  // field row's own title text.
  std::function<QString(TFieldDstAbs* field)> translatedFieldTitle;

  // Pixels between a grid cell's left edge and its text in the current theme. Empty: 2.
  std::function<int()> cellTextMargin;

  // The simple (comment) extension of a value. Empty: raises.
  std::function<TFieldExtensionAbs*(TDataDstAbs* value)> createSimpleExtension;

  // An equality condition on the field (or, without one, the definition) holding the value.
  // Empty: raises.
  std::function<TRowConditionAbs*(TFieldDstAbs* field, TDataDefinition* definition,
                                  TDataDstAbs* value, int comparison)>
      createEqualCondition;

  // A new concrete grid line (not bound to anything yet). Empty: raises.
  std::function<IGridRow*()> createGridRow;

  // The row in the universal-rows form. Empty: raises.
  std::function<QString(TTableRowDstAbs* row)> universalRowJson;

  // Domains by registry key: the field-domain registry's instance for a key text, and the
  // table-domain registry's instance for a table-domain id text. Empty: nullptr.
  std::function<TDomainDstAbs*(const QString& key)> fieldDomain;
  std::function<TDomainDstAbs*(const QString& key)> tableDomain;

  // Actions: a new action object bound to the definition (owned by the main window), and the
  // whole run of an action definition (made, bound, run with its right check and freed).
  // Empty: raises.
  std::function<TActionPerformAbs*(TSysActionDst* action)> createActionPerformer;
  std::function<void(TSysActionDst* action, TPObject* optionManager, bool refresh)> executeAction;

  // The main window rebuilds its main menu. Empty: nothing to rebuild yet.
  std::function<void()> rebuildMainMenu;
};

// The process-wide hooks; main thread only.
TDataModelHooks& DataModelHooks();

// Convenience forms of the hooks with their answers when empty.
bool IsAdminUser();
bool GetRowAccess(TTableRowDstAbs* row, TPObject* context);
bool CanShowMenuItem(TTableRowDstAbs* menuRow);
bool EvaluateConditionValue(TJsonValue* condition);
bool EvaluateScriptById(bool negate, qint64 scriptId);
QString ExpandPlainTextVariables(const QString& text);
int GetCellTextMargin();
TDomainDstAbs* FindFieldDomain(const QString& key);
TDomainDstAbs* FindTableDomain(const QString& key);
