#pragma once
// What the data model asks of the layers above it (rights, scripts, text variables, widgets,
// filters, grids, actions). The data model owns only these interfaces; the start-up installs
// each layer's implementation (foundation/Services.h). Until then each answers as noted beside
// it: the plain form of the object where the data model has one, else an answer that claims
// nothing.

#include <QtCore/QList>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <memory>

#include "foundation/libGlobalType.h"
#include "platform/PObject.h"
#include "serverlink/LinkServices.h"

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
class IGridColumn;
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
  // Whether texts are drawn and measured in bold.
  virtual bool IsBold() = 0;
  virtual void SetBold(bool bold) = 0;
  // Rich text (inline style tags, word wrap) into a rectangle in 1/10000 mm; the measuring
  // canvas may be nullptr.
  virtual void DrawRichTextUnits(const TUnitRect& rect, const QString& text,
                                 IValueCanvas* measuring, THorizontalAlign horizontalAlign,
                                 TVerticalAlign verticalAlign) = 0;
};

// What a field editor shows beside the value: numbered as a value's adjust state.
enum class TShowPreviousValue : quint8 { spNone = 0, spPrevious = 1, spCorrection = 2 };

// The part of a field editor that a value sets when it makes its own editor.
class IDataEditComponent {
public:
  virtual ~IDataEditComponent() = default;
  virtual void SetShowPreviousValue(TShowPreviousValue mode) = 0;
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

// The access rights of the logged-in user; the rights part implements them. Nothing known
// (before the login): every row and menu item may be seen, the server keeping its own checks.
// Whether the user is an administrator is asked of the link's IAdminRole (IsAdminUser).
class IAccessRights {
public:
  virtual ~IAccessRights() = default;
  virtual bool GetAccess(TTableRowDstAbs* row, TPObject* context);
  virtual bool CanShowMenuItem(TTableRowDstAbs* menuRow);
};

// The condition scripts; the script cache implements them. A condition value is a table of
// logical-condition rows whose first row names the script ("id_sys_script") and the negate flag.
// Nothing known: a value without rows or without a script holds, and script id 0 gives "not
// negate", as they do for the cache; a condition that names a script does not hold, since
// nothing can run it and a guess would apply overrides, menu items and columns meant only for
// some.
class IConditionScripts {
public:
  virtual ~IConditionScripts() = default;
  virtual bool EvaluateCondition(TJsonValue* condition);
  virtual bool EvaluateScriptById(bool negate, qint64 scriptId);
  // The same for a layout's parameter source, an edit manager and a table row as context.
  virtual bool EvaluateConditionForSource(TJsonValue* condition, TPObject* source);
  virtual bool EvaluateConditionForEdit(TJsonValue* condition, TPObject* editManager);
  virtual bool EvaluateConditionForRow(TJsonValue* condition, TTableRowDstAbs* row);
};

// Whether a condition value names a script (its first row has a non-zero "id_sys_script").
bool ConditionNamesScript(TJsonValue* condition);

// The translated display text of a field row's "title" in the login's language. Nothing known:
// the field row's own title text.
class IFieldTitles {
public:
  virtual ~IFieldTitles() = default;
  virtual QString TranslatedFieldTitle(TFieldDstAbs* field);
};

// Pixels between a grid cell's left edge and its text in the current theme. Nothing known: 2.
class ICellMetrics {
public:
  virtual ~ICellMetrics() = default;
  virtual int CellTextMargin();
};

// The parts of values and rows that higher libraries make or refine. Nothing known: as noted.
class IValueParts {
public:
  virtual ~IValueParts() = default;
  // The simple (comment) extension of a value. Nothing known: that extension.
  virtual TFieldExtensionAbs* CreateSimpleExtension(TDataDstAbs* value);
  // An equality condition on the field (or, without one, the definition) holding the value.
  // Nothing known: nullptr, since only the filtering library's conditions can judge a value.
  virtual TRowConditionAbs* CreateEqualCondition(TFieldDstAbs* field, TDataDefinition* definition,
                                                 TDataDstAbs* value, int comparison);
  // A new concrete grid line (not bound to anything yet). Nothing known: a plain line.
  virtual IGridRow* CreateGridRow();
  // The row in the universal-rows form. Nothing known: an empty text, as for a row of no
  // option: nothing to copy.
  virtual QString UniversalRowJson(TTableRowDstAbs* row);

  // What grid lines derive from nested tables in classes made above the data model.
  // A list column's value: copies of the values in one list value named after the column.
  // Nothing known: nullptr (no value).
  virtual std::unique_ptr<TDataDstAbs> CreateListValue(const QString& name,
                                                       const QList<TDataDstAbs*>& values);
  // A many-row column's value: entries "1", "2", … that are the values themselves (not owned),
  // named after the column. Nothing known: nullptr (no value).
  virtual std::unique_ptr<TDataDstAbs> CreateManyRowValue(const QString& name,
                                                          const QList<TDataDstAbs*>& values);
  // A nested-table column: the data views fill the line's values from the table value.
  // Nothing known: nothing is filled.
  virtual void FillNestedTableValues(IGridColumn* column, TDataDstAbs* table, IGridRow* gridRow);
  // A parameter value, which a refresh hands its member whole, with its definition. Nothing
  // known: false.
  virtual bool IsParameterValue(TDataDstAbs* value);
};

// Domains by registry key: the field-domain registry's instance for a key text, and the
// table-domain registry's instance for a table-domain id text. Nothing known: nullptr.
class IDomainRegistries {
public:
  virtual ~IDomainRegistries() = default;
  virtual TDomainDstAbs* FieldDomain(const QString& key);
  virtual TDomainDstAbs* TableDomain(const QString& key);
};

// Actions and the main menu, which the main window holds.
class IActionRunner {
public:
  virtual ~IActionRunner() = default;
  // A new action object bound to the definition (owned by the main window). Nothing known:
  // nullptr, as for a type with no class.
  virtual TActionPerformAbs* CreateActionPerformer(TSysActionDst* action);
  // The whole run of an action definition (made, bound, run with its right check and freed).
  // Nothing known: raises PException "Brak akcji o ID: " + the action's id, since nothing runs.
  virtual void ExecuteAction(TSysActionDst* action, TPObject* optionManager, bool refresh);
  // The main window rebuilds its main menu. Nothing known: nothing to rebuild yet.
  virtual void RebuildMainMenu();
};

// Convenience forms of the services (IsAdminUser is the link's).
bool GetRowAccess(TTableRowDstAbs* row, TPObject* context);
bool CanShowMenuItem(TTableRowDstAbs* menuRow);
bool EvaluateConditionValue(TJsonValue* condition);
bool EvaluateScriptById(bool negate, qint64 scriptId);
// Text variables of a text with no row, window or grid row (ITextVariables). Nothing known: a
// text without an expression is kept as it is; a text with one raises.
QString ExpandPlainTextVariables(const QString& text);
int GetCellTextMargin();
TDomainDstAbs* FindFieldDomain(const QString& key);
TDomainDstAbs* FindTableDomain(const QString& key);
