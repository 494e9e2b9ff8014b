#pragma once
// The option's server scripts that take part in editing. The client never runs them: each goes
// to the server as a script order with the edited record as parameters, and its answer sets
// values, read-only flags, warnings, errors and information texts of the edit buffer or row.
// Main thread only; each script is one blocking request under the wait cursor.

#include <QtCore/QList>
#include <QtCore/QString>

#include "foundation/libGlobalType.h"

class TDataEditManager;
class TEditScriptAnswer;
class TSysOptionDstAbs;
class TTableRowDstAbs;

// The script types of the option-script table, as the client numbers them.
enum TEditScriptType : int {
  estValidation = 0,
  estFieldChange = 1,
  estRowChange = 2,
  estDelete = 3,
  estEdit = 4,
  estAdd = 5,
  estOpen = 6,
  estConfirm = 7,
  estSelection = 8,
};

enum class TSelectionKind : quint8 { skSelectRow, skUnselectRow, skSelectAll, skUnselectAll };

class TEditScript {
public:
  // Permission scripts: with onlyResult the decision alone; otherwise their texts are shown
  // (an error refuses, a warning asks, an information text informs) once all have answered.
  static bool CanDeleteRow(TSysOptionDstAbs* option, TTableRowDstAbs* row, bool onlyResult);
  static bool CanEditRow(TSysOptionDstAbs* option, TTableRowDstAbs* row, bool onlyResult);
  static bool CanAddRow(TSysOptionDstAbs* option, TDataEditManager* editManager, bool onlyResult);

  // The option's scripts of the type (of the field, for field-change scripts), in order; each
  // answer is applied to the buffer and its result texts taken into the result. A failed run
  // clears the result's success.
  static void RunEditScripts(TSysOptionDstAbs* option, int type, TOptionScriptResult& result,
                             bool changedChild, const QString& fieldName,
                             TDataEditManager* editManager);
  static bool RunScriptById(TDataEditManager* editManager, const QString& fieldName,
                            qint64 scriptId);
  // Tells the server that an invalid value changed; the answer is not applied. Always true.
  static bool RunFieldChangeScripts(TSysOptionDstAbs* option, TDataEditManager* editManager,
                                    const QString& fieldName);
  // An action's permission script; without a buffer it runs with no parameters.
  static void CanExecuteAction(TDataEditManager* editManager, TOptionScriptResult& result,
                               qint64 scriptId);
  // The selection scripts of a sub-table's complex domain, with the parent's edit buffer; a
  // domain found to have none is not asked again.
  static void RunSelectionScripts(TSysOptionDstAbs* definition, TTableRowDstAbs* row,
                                  TOptionScriptResult& result, TDataEditManager* parentBuffer,
                                  TSelectionKind kind);

  // The scripts of the option for the type, ordered by "order"; field-change scripts only of
  // the option's field of that name.
  static QList<qint64> ScriptIdsOf(TSysOptionDstAbs* option, int type,
                                   const QString& fieldName = QString());
  // Sets what the answer's "edit_row" says on the buffer's values (or the row's, without a
  // buffer), then shows the gathered information text.
  static void ApplyAnswer(TEditScriptAnswer* answer, TDataEditManager* editManager,
                          TTableRowDstAbs* row, qint64 scriptId);
  // "info", then "warning", then "error" of the answer's "_result": the worst present wins.
  static void TakeResultTexts(TEditScriptAnswer* answer, TOptionScriptResult& result);
};
