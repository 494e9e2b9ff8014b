/*
 * Sends scripts to the server, waits for each answer and hands back a Boolean, a text or the
 * answer object. Row conditions pass through CheckRowCondition and CheckValueCondition to
 * EvaluateCondition, each step reducing the input until a script id, a negation and parameter
 * members remain. Conditions and text results share one process-wide list searched by script id
 * alone; definition and edit scripts bypass it and cause a request on every call. All requests
 * leave through SendScript, which throws when there is no connection.
 */
#include "datamodel/ScriptRequests.h"

#include <QtCore/QSet>
#include <vector>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "foundation/GlobalState.h"
#include "platform/PException.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// Run context "ROW": the result depends on the row and is never cached.
constexpr quint8 RowRunContext = 1;

// One remembered result. It records no parameters, so an entry answers later calls for the same
// script even if their parameters differ.
struct TScrVal {
  qint64 scriptId = 0;
  bool result = false;
  QString text;
};

// The list is created on first use and lives until the process ends.
std::vector<TScrVal>& ResultCache() {
  static std::vector<TScrVal> cache;
  return cache;
}

// Scripts whose failed condition answer was already shown.
QSet<qint64>& ReportedScripts() {
  static QSet<qint64> reported;
  return reported;
}

// The pointer refers into the vector, and a later push_back or clear can invalidate it, so callers
// copy the value out at once.
const TScrVal* FindCached(qint64 scriptId) {
  for (const TScrVal& entry : ResultCache())
    if (entry.scriptId == scriptId) return &entry;
  return nullptr;
}

// Results of a script the dictionary does not know, or of a row script, are not kept; nor the
// conditions of a static script, which depend on its key and come here only when the key could
// not be formed.
bool MayCache(qint64 scriptId, bool condition) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysScriptDstRow* script = descriptor ? descriptor->GetSysScript(scriptId) : nullptr;
  // For a static script outside the row context, a condition is refused while a text result is
  // allowed. A missing dictionary leaves script null and refuses both.
  return script && script->GetScriptType() != RowRunContext && !(condition && script->IsStatic());
}

// Takes over the order, while the answer stays with the caller and must outlive the call, since it
// is filled during the wait.
void SendScript(std::unique_ptr<TOrder> order, TJsonValue* answer) {
  TPortSender* link = GetMainPortSender();
  if (!link) throw PException(QStringLiteral("Brak połączenia z serwerem."));
  link->SendOrderAndWait(std::move(order), answer, true);
}

}  // namespace

bool TScriptRequests::EvaluateCondition(bool negate, const QString& paramMembers, qint64 scriptId) {
  // Returns before negation is applied, so these cases hold even for a negated condition.
  if (scriptId == 0 || IsDatabase2Or900009()) return true;
  bool result = false;
  if (const TScrVal* cached = FindCached(scriptId)) {
    result = cached->result;
  } else {
    TAnswer answer;
    SendScript(TScriptOrder::CreateFor(paramMembers, QString(), scriptId), &answer);
    if (answer.success) {
      result = answer.GetChildBoolean(QStringLiteral("result"));
    } else if (!ReportedScripts().contains(scriptId)) {
      // Marked before the message is shown, so the script counts as reported even if showing it
      // throws.
      ReportedScripts().insert(scriptId);
      answer.ReportFailure();
    }
    // A failed answer is stored as false too, so a cacheable script is not asked again until the
    // list is cleared. The value is kept before negation, so calls with either setting of negate
    // can use it.
    if (MayCache(scriptId, true)) ResultCache().push_back({scriptId, result, QString()});
  }
  return negate ? !result : result;
}

void TScriptRequests::GetScriptResult(const QString& dataMembers, const QString& userData,
                                      QString& result, qint64 scriptId) {
  // Cleared first, so the caller never sees an old text when the id is 0, the request fails or an
  // exception is thrown.
  result.clear();
  if (scriptId == 0) return;
  const bool cacheable = userData.isEmpty();
  if (cacheable) {
    if (const TScrVal* cached = FindCached(scriptId)) {
      result = cached->text;
      return;
    }
  }
  TAnswer answer;
  SendScript(TScriptOrder::CreateFor(dataMembers, userData, scriptId), &answer);
  if (!answer.success) {
    answer.ReportFailure();
    // Leaves before the push_back, so unlike a failed condition a failed text is requested again
    // on the next call.
    return;
  }
  result = answer.GetChildString(QStringLiteral("result"));
  if (cacheable && MayCache(scriptId, false)) ResultCache().push_back({scriptId, false, result});
}

// With 164 as the logical condition and script id 12, a true result of script 12 makes the
// condition false.
bool TScriptRequests::CheckValueCondition(TJsonValue* condition, const QString& paramMembers) {
  if (!condition || condition->Count() == 0) return true;
  TJsonValue* first = condition->GetItem(0);
  const bool negate =
      first->GetChildInteger(QStringLiteral("id_sys_const_list-logical_condition")) == 164;
  return EvaluateCondition(negate, paramMembers,
                           first->GetChildInteger(QStringLiteral("id_sys_script")));
}

bool TScriptRequests::CheckRowCondition(TJsonValue* condition, TTableRowDstAbs* row,
                                        const QString& paramMembers) {
  QString params = paramMembers;
  // The row members are built before the cache is consulted, so their cost arises even when the
  // result is already known. A null row leaves the parameters unchanged.
  if (row) TJsonValue::AppendCommaItem(params, GetRowContextJson(row));
  return CheckValueCondition(condition, params);
}

// The three member texts are joined into one list for the order. The caller owns the returned
// answer and keeps ownership of tableData, which must stay alive during the call.
std::unique_ptr<TDefinitionScriptAnswer> TScriptRequests::RunDefinitionScript(const QString& first,
                                                                              const QString& second,
                                                                              const QString& third,
                                                                              TJsonValue* tableData,
                                                                              qint64 scriptId) {
  QString members = first;
  TJsonValue::AppendCommaItem(members, second);
  TJsonValue::AppendCommaItem(members, third);
  auto answer = std::make_unique<TDefinitionScriptAnswer>();
  // The target has to be set before sending, because the answer arrives while SendScript waits.
  answer->SetTarget(tableData);
  SendScript(TScriptOrder::CreateFor(members, QString(), scriptId), answer.get());
  return answer;
}

std::unique_ptr<TEditScriptAnswer> TScriptRequests::RunEditScript(const QString& dataMembers,
                                                                  const QString& furtherMembers,
                                                                  qint64 scriptId) {
  QString members = dataMembers;
  TJsonValue::AppendCommaItem(members, furtherMembers);
  auto answer = std::make_unique<TEditScriptAnswer>();
  SendScript(TScriptOrder::CreateFor(members, QString(), scriptId), answer.get());
  // The message is shown here, so callers need not report the failure again, but they must still
  // check success before using the answer.
  if (!answer->success) answer->ReportFailure();
  return answer;
}

QString TScriptRequests::GetRowJson(IGridRow* gridRow) {
  // A missing grid row and a grid row without a table row are treated alike.
  TTableRowDstAbs* row = gridRow ? gridRow->GetRow() : nullptr;
  if (!row) return QString();
  QString members;
  TOrder::AddRaw(members, QStringLiteral("_sys_row"), row->GetJson());
  return members;
}

// Writes bare members without braces, ready to be joined to other parameters. For option 15 and
// row id 7 the option goes out as the string "15" and the row id as an integer. TScriptCache also
// sends these members when a static key for a row is not yet cached.
QString TScriptRequests::GetRowContextJson(TTableRowDstAbs* row) {
  if (!row) return QString();
  QString members;
  TOrder::AddString(members, QStringLiteral("_sys_id_option"), QString::number(RowOptionId(row)));
  TOrder::AddInt64(members, QStringLiteral("_sys_id_row"), row->GetRowId());
  TOrder::AddRaw(members, QStringLiteral("_sys_row"), row->GetJsonWithBefore(true, false));
  return members;
}

// The set of reported scripts is kept, so a condition failure that was already shown stays silent
// after clearing.
void TScriptRequests::ClearResultCache() { ResultCache().clear(); }

int TScriptRequests::CachedResultCount() { return static_cast<int>(ResultCache().size()); }
