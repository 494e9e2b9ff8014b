#pragma once
// What a changed value of an edit buffer sets going: its field's change script (statements that
// copy or compute other fields of the record) and the option's edit scripts of the field and of
// the row, and for a sub-table's buffer the parent record's scripts of the changed column.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include "editing/ScriptParser.h"

class TDataDstAbs;
class TDataBaseModelDst;
class TDataEditManager;
class TDataEditMap;
class TSysOptionDstAbs;

class TValueChanges {
public:
  // The definition's change script, statement by statement.
  static void RunChangeScript(TDataDstAbs* value);
  // One statement: only assignments of a value with an edit map do something.
  static void RunChangeStatement(TDataDstAbs* value, TStatementData::TKind kind,
                                 const QList<TParameterData>& parameters);
  // The text reached from a reference value along the path, from the part at level on.
  static QString ResolvePathText(TDataDstAbs* value, const QStringList& path, int level);
  // "<?$" + root + ("." + part)... + "?>".
  static QString BuildTextVariable(const TParameterData& parameter);
  // The field's scripts and the row's, then those of the parent record for a sub-table's
  // column.
  static void RunFieldEditScripts(TDataDstAbs* value, TSysOptionDstAbs* option,
                                  TDataEditManager* editManager, const QString& fieldName);
  // The values into the first row of the embedded table (made when it has none).
  static void WriteBackFirstRow(TDataBaseModelDst* model, TDataEditMap* values);
};
