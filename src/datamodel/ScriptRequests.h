#pragma once
// Server scripts run on request: condition scripts, scripts whose text result is used,
// definition scripts that deliver table data and edit scripts that change an edited row. Every
// request goes on the main link under the wait cursor, on the main thread.
//
// Results of scripts that do not depend on a row (every run context but "ROW") stay cached for
// the process, Boolean and text results alike under the script id, so that a condition is asked
// of the server once. A failed condition answer is shown once per script and counts as false.

#include <QtCore/QString>
#include <memory>

class TJsonValue;
class TTableRowDstAbs;
class IGridRow;
class TDefinitionScriptAnswer;
class TEditScriptAnswer;

class TScriptRequests {
public:
  // Script id 0 holds, and so does every condition of the databases 2 and 900009.
  static bool EvaluateCondition(bool negate, const QString& paramMembers, qint64 scriptId);
  // With user data nothing is read from or put in the cache; a failure is shown every time and
  // gives the empty text.
  static void GetScriptResult(const QString& dataMembers, const QString& userData, QString& result,
                              qint64 scriptId);
  // A condition value without rows holds; else its first row names the script and negation.
  static bool CheckValueCondition(TJsonValue* condition, const QString& paramMembers);
  // As above with the row's context members appended to the parameters.
  static bool CheckRowCondition(TJsonValue* condition, TTableRowDstAbs* row,
                                const QString& paramMembers);
  // The answer's "result" fills the table data; the caller reports failures.
  static std::unique_ptr<TDefinitionScriptAnswer> RunDefinitionScript(const QString& first,
                                                                      const QString& second,
                                                                      const QString& third,
                                                                      TJsonValue* tableData,
                                                                      qint64 scriptId);
  // A failure is shown; the answer is returned anyway.
  static std::unique_ptr<TEditScriptAnswer> RunEditScript(const QString& dataMembers,
                                                          const QString& furtherMembers,
                                                          qint64 scriptId);
  // "_sys_row" with the row's JSON; empty without a row.
  static QString GetRowJson(IGridRow* gridRow);
  // "_sys_id_option", "_sys_id_row" and "_sys_row" (with the before values); empty without a
  // row.
  static QString GetRowContextJson(TTableRowDstAbs* row);

  // Forgets every cached result (after the system parameters were edited).
  static void ClearResultCache();
  static int CachedResultCount();
};
