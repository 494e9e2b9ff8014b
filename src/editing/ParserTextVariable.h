#pragma once
// Text variables: every text the program shows, prints or mails may hold expressions between
// "<?" and "?>" (a field of the current or a related row, a global variable, a system
// parameter, a translated caption, today, a filter value, a server script's result, a number
// spelled out or formatted). Expansion runs on the main thread and may ask the server.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <memory>

#include "datamodel/DataBaseDstAbs.h"
#include "editing/ScriptParser.h"
#include "foundation/TextVariables.h"
#include "foundation/libGlobalType.h"

class TPObject;
class TDataDstAbs;
class TTableRowDstAbs;
class IGridRow;
class TCacheLayoutTableAbs;

// What an expansion may use; every item optional.
struct TTextVariableContext {
  // The window layout whose option managers and layout-row cache the expressions may use.
  TPObject* Source = nullptr;
  // 0: none given.
  qint64 LanguageId = 0;
  // An expression that cannot be resolved yields its own text instead of the empty text.
  bool KeepUnresolved = true;
  TPObject* PrintManager = nullptr;
  IGridRow* GridRow = nullptr;
  // JSON members sent with server scripts.
  QString ScriptData;
  TDataTextType TextKind = TDataTextType::dttString;
  TTableRowDstAbs* ActRow = nullptr;
  TPObject* OptionManager = nullptr;
};

// A simple condition of a window's current filter on one field.
struct TFilterCondition {
  enum TKind { fkOther, fkPeriod, fkSingle, fkMulti };
  TKind Kind = fkOther;
  // A period; its end is the first day after it.
  double Start = 0;
  double End = 0;
  TDataDstAbs* Value = nullptr;
  QList<TDataDstAbs*> Values;
};

// The numbering "$counter(" advances: each code counts from 1, one more at every call. A print
// manager holds one and restarts it for each pass over its pages.
class TDocumentNumbering {
public:
  virtual ~TDocumentNumbering() = default;
  qint64 NextDocumentNumber(const QString& code) { return ++FCounters[code]; }
  void Restart() { FCounters.clear(); }

private:
  QHash<QString, qint64> FCounters;
};

// What the expressions need of windows, filters and the print manager, which the layers above
// implement. Nothing known: no window, no filter, no print manager.
class ITextVariableWindows {
public:
  virtual ~ITextVariableWindows() = default;
  // The act row of the option manager's data model.
  virtual TTableRowDstAbs* ActRowOf(TPObject* optionManager);
  virtual TPObject* MasterOf(TPObject* optionManager);
  virtual QString TitleOf(TPObject* optionManager);
  virtual qint64 OptionIdOf(TPObject* optionManager);
  // The layout an option manager belongs to.
  virtual TPObject* LayoutOf(TPObject* optionManager);
  // The manager of the option in a layout's option-manager list.
  virtual TPObject* FindOptionManager(TPObject* layout, const QString& optionName);
  // The layout-row cache of an option manager or a layout.
  virtual TCacheLayoutTableAbs* RowCacheOf(TPObject* managerOrLayout);
  // The first simple condition on the field in the manager's current filter (depth first).
  virtual bool FindFilterCondition(TPObject* optionManager, const QString& fieldName,
                                   TFilterCondition& condition);
  virtual qint64 PrintLanguageId(TPObject* printManager);
  // Advances the counter of the print manager's own numbering; 0 when it keeps none.
  virtual qint64 NextDocumentNumber(TPObject* printManager, const QString& counter);
  // The value of a report parameter; nullptr when the report has none of that name.
  virtual TDataDstAbs* PrintParameter(TPObject* printManager, const QString& name);
};

// What the expressions read of the descriptor and the server: this class answers from the
// installed descriptor and the script requests; tests put their own answers in its place.
class ITextVariableData {
public:
  virtual ~ITextVariableData() = default;
  // A system parameter row, and its value (a table for table-valued parameters).
  virtual TTableRowDstAbs* FindSysParam(const QString& name);
  virtual TDataDstAbs* SysParamValue(TTableRowDstAbs* param);
  // The caption of that name in the language; empty when there is none.
  virtual QString TranslatedCaption(const QString& name, qint64 languageId);
  // 0 when no script has the name.
  virtual qint64 FindScriptId(const QString& scriptName);
  virtual QString ScriptResult(const QString& dataMembers, const QString& userData,
                               qint64 scriptId);
  // 0 when no option has the name.
  virtual qint64 FindOptionId(const QString& optionName);
  virtual TTableRowDstAbs* GetRow(qint64 rowId, qint64 optionId);
  virtual TTableRef SelectTable(qint64 optionId, const QString& where);
};

// Resolves one expression at a time within the context it was made with.
class TScriptTextVariable {
public:
  explicit TScriptTextVariable(const TTextVariableContext& context);
  // A resolver with keep unresolved on and no other context.
  TScriptTextVariable(TDataTextType textKind, qint64 languageId);

  TTextVariableContext& Context() { return FContext; }
  // Kept in lower case.
  void SetExpression(const QString& text) { FExpression = text.toLower(); }
  QString Evaluate();
  // The value the last path reached (owned by its row); nullptr when none.
  TDataDstAbs* GetResolvedValue() const { return FResolvedValue; }

private:
  void Fallback();
  void EvaluateActRow(const QString& remainder);
  void EvaluateParentRow(const QString& remainder);
  void EvaluateActWindow(QString remainder);
  void EvaluateActOption(QString remainder);
  void EvaluateActFilter(const QString& remainder);
  void EvaluateConfig(QString remainder);
  void EvaluateNamedScript(const QString& root);
  void EvaluateScript(const QString& remainder);
  void EvaluateGetRow(const QString& root, const QString& remainder);
  void EvaluateCounter(const QString& root);
  void EvaluateParam(QString remainder);
  void EvaluateRegister(QString remainder);
  void EvaluateWorkContext(QString remainder);
  void EvaluateFunction(const QString& remainder);
  void EvaluateFilterValue(TPObject* optionManager, QString remainder);
  void RunScript(qint64 scriptId, const QString& userData);
  // The path (beginning with "$") against the row.
  void EvaluatePath(TTableRowDstAbs* row, const QString& path);
  void OnStatement(TStatementData::TKind kind, const QList<TParameterData>& parameters);
  void Walk(TDataDstAbs* value, const QStringList& segments, int index);
  QString DisplayText(TDataDstAbs* value);
  TTableRowDstAbs* LookUpRow(qint64 rowId, qint64 optionId);

  TTextVariableContext FContext;
  QString FExpression;
  QString FResult;
  TDataDstAbs* FResolvedValue = nullptr;
  TTableRowDstAbs* FContextRow = nullptr;
  TRubyParser FParser;
};

class TParserTextVariable {
public:
  // Each outermost expression replaced by its value. Parse errors of a path and statements the
  // expressions cannot run raise; the text is then not expanded.
  static QString ExpandTextVariables(const QString& text, const TTextVariableContext& context);
  // Unresolved expressions kept, no other context.
  static QString ExpandText(const QString& text, TDataTextType textKind, qint64 languageId);
  static QString ExpandTextOrDefault(const QString& text, const QString& defaultText,
                                     const TTextVariableContext& context);
};

// The text variables as the dialogs, the data model and the layout tables ask for them.
class TTextVariables : public ITextVariables {
public:
  QString Expand(const QString& text) override;
  QString ExpandForSource(const QString& text, TPObject* source, TPObject* optionManager) override;
  QString ExpandForRow(const QString& text, TPObject* source, TPObject* row,
                       TPObject* editContext) override;
};
