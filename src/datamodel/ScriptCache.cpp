/*
 * Decides whether a condition holds: from a map of earlier results when its script is static and a
 * key can be formed, otherwise by handing the question to TScriptRequests. Each public evaluation
 * turns its input into a TRScriptInfo, which travels by reference through key expansion,
 * MakeCacheKey and Lookup. The notCacheable flag links these steps: once it is set, the returned
 * Boolean carries no meaning and the caller falls back to the server. Edit buffers and parameter
 * sources reach the key expansion through two fields that are filled for one evaluation.
 */
#include "datamodel/ScriptCache.h"

#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SysTables.h"
#include "datamodel/SystemConstMappers.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "datamodel/TableRow.h"
#include "foundation/JsonParser.h"
#include "foundation/Services.h"
#include "foundation/TextVariables.h"
#include "foundation/libMessages.h"
#include "platform/PException.h"
#include "serverlink/Answers.h"
#include "serverlink/Links.h"
#include "serverlink/Orders.h"
#include "serverlink/PortSender.h"

namespace {

// Holds a context object in a cache field for one evaluation; an exception clears it too.
class TContextScope {
public:
  TContextScope(TPObject*& field, TPObject* value) : FField(field) { FField = value; }
  // Resets the field to null, not to its former value, so evaluations that use the same field must
  // not be nested.
  ~TContextScope() { FField = nullptr; }
  TContextScope(const TContextScope&) = delete;
  TContextScope& operator=(const TContextScope&) = delete;

private:
  TPObject*& FField;
};

QString ScriptParamsOf(TPObject* context) {
  // A null context, or one that does not implement the interface, yields a null source and
  // therefore empty parameters.
  auto* source = dynamic_cast<IScriptParamsSource*>(context);
  return source ? source->BuildScriptParams() : QString();
}

}  // namespace

// An unknown script counts as not static, so callers may ask before they have checked the pointer.
bool TScriptCache::TRScriptInfo::IsStatic() const { return script && script->IsStatic(); }

TScriptCache::TRScriptInfo TScriptCache::ForScript(bool negate, qint64 scriptId) {
  TRScriptInfo info;
  info.negate = negate;
  info.scriptId = scriptId;
  // Id 0 is not looked up; it leaves script null, just like an id the dictionary does not know.
  if (scriptId != 0) {
    if (TDataBaseDst* descriptor = TDataBaseDst::Instance())
      info.script = descriptor->GetSysScript(scriptId);
  }
  return info;
}

TScriptCache::TRScriptInfo TScriptCache::ReadCondition(TJsonValue* condition) {
  // The default info has a null script, which the condition methods take as "holds".
  if (!condition || condition->Count() == 0) return TRScriptInfo();
  // Only the first row counts; further rows of the condition are ignored. The value 164 in its
  // logical condition sets negate.
  TJsonValue* first = condition->GetItem(0);
  return ForScript(
      first->GetChildInteger(QStringLiteral("id_sys_const_list-logical_condition")) == 164,
      first->GetChildInteger(QStringLiteral("id_sys_script")));
}

// Needs info.script to be set. With script name "abc", id 12 and expanded key " 7 ", the cache key
// becomes "abc_12_7".
bool TScriptCache::MakeCacheKey(TRScriptInfo& info) {
  info.expandedKey = info.expandedKey.trimmed();
  info.answerFailed = false;
  const QString& key = info.expandedKey;
  // A leftover '<', '>' or '$' makes the key unusable. The emptiness test looks at the key as
  // declared, before expansion, so a declared key that expands to nothing is still accepted and
  // gives "abc_12_".
  const bool usable = !key.contains(u'<') && !key.contains(u'>') && !key.contains(u'$') &&
                      !info.script->GetStaticKeyValue().trimmed().isEmpty();
  if (!usable) {
    TellUnusableKey(info);
    return false;
  }
  info.cacheKey = info.script->GetScriptName() + u'_' + QString::number(info.scriptId) + u'_' + key;
  return true;
}

void TScriptCache::TellUnusableKey(const TRScriptInfo& info) {
  // Other users get no message; their evaluation simply continues with the server request.
  if (!IsAdminUser()) return;
  ShowInfo(QStringLiteral("Niepoprawny klucz wartości dla skryptu statycznego: <br><br>Skrypt: "
                          "<b>") +
           info.script->GetScriptName() + QStringLiteral("</b>, id: ") +
           QString::number(info.scriptId) + QStringLiteral("<br>Klurz po przetworzeniu: <b>") +
           info.expandedKey + QStringLiteral("</b>."));
}

// Expects cacheKey from a successful MakeCacheKey. The data members only go into the request and
// are not part of the key, so the first answer for a key serves later calls whatever members they
// bring.
bool TScriptCache::Lookup(TRScriptInfo& info, const QString& dataMembers) {
  bool result = false;
  auto cached = FResults.constFind(info.cacheKey);
  if (cached != FResults.constEnd()) {
    result = cached.value();
  } else {
    TPortSender* link = GetMainPortSender();
    if (!link) throw PException(QStringLiteral("Brak połączenia z serwerem."));
    TAnswer answer;
    link->SendOrderAndWait(TScriptOrder::CreateFor(dataMembers, QString(), info.scriptId), &answer,
                           true);
    if (answer.success) {
      result = answer.GetChildBoolean(QStringLiteral("result"));
      // Only successful answers are stored, so after a failure the next evaluation asks the server
      // again.
      FResults.insert(info.cacheKey, result);
    } else {
      answer.ReportFailure();
      info.answerFailed = true;
    }
  }
  // The map holds the result before negation, which lets a condition and its negated twin share
  // one entry: a stored true gives true for the one and false for the other.
  return info.negate ? !result : result;
}

bool TScriptCache::EvaluateStatic(TRScriptInfo& info) {
  bool usable = false;
  try {
    info.expandedKey = ExpandPlainTextVariables(info.script->GetStaticKeyValue());
    usable = MakeCacheKey(info);
  } catch (const Exception&) {
    // If the expansion itself threw, expandedKey is still empty and the message shows no key.
    TellUnusableKey(info);
  }
  if (!usable) {
    // The false returned here is only a placeholder; callers must test notCacheable before they
    // use it.
    info.notCacheable = true;
    return false;
  }
  // Called outside the try block, so an exception from the request reaches the caller instead of
  // being taken for a bad key.
  return Lookup(info, QString());
}

bool TScriptCache::EvaluateStaticForRow(TRScriptInfo& info, TTableRowDstAbs* row) {
  bool usable = false;
  try {
    // Both context fields are null unless EvaluateWithContext has filled one of them, so a plain
    // row evaluation expands the key from the row alone.
    info.expandedKey = Service<ITextVariables>().ExpandForRow(info.script->GetStaticKeyValue(),
                                                              FParamSource, row, FEditContext);
    usable = MakeCacheKey(info);
  } catch (const Exception&) {
    TellUnusableKey(info);
  }
  if (!usable) {
    info.notCacheable = true;
    return false;
  }
  return Lookup(info, TScriptRequests::GetRowContextJson(row));
}

// Rebuilds a row from the parameter text so that a key can refer to its values. Parameters with
// "_sys_id_option" 15 and a "_sys_row" lead to a new row of the table for option 15, filled from
// that JSON, and on to EvaluateStaticForRow.
bool TScriptCache::EvaluateStaticForParams(TRScriptInfo& info, const QString& params) {
  if (TPortSender* link = GetMainPortSender())
    link->LogCommunication(QStringLiteral("Parsowanie do cacha skrytpów"), true);
  TJsonValue parsed;
  // The parameters are bare members, so the braces are needed to make them a JSON object.
  TJsonParser::Parse(u'{' + params + u'}', &parsed);
  const qint64 optionId = parsed.GetChildInteger(QStringLiteral("_sys_id_option"));
  TJsonValue* rowJson = parsed.FindChild(QStringLiteral("_sys_row"));
  if (!parsed.IsEmpty() && optionId != 0 &&
      !parsed.GetChildBoolean(QStringLiteral("_is_table_domain"))) {
    std::unique_ptr<TTableDst> table = TTableFactory::CreateBoundTable(optionId);
    if (!table) {
      info.notCacheable = true;
      return false;
    }
    // Declared after the table and therefore destroyed before it. The row is temporary and serves
    // only this evaluation.
    std::unique_ptr<TTableRowDstAbs> row = table->CreateNewRow();
    if (rowJson) TJsonParser::Parse(rowJson->GetJson(), row.get());
    return EvaluateStaticForRow(info, row.get());
  }
  // There is row data but no table to load it into. EvaluateStatic would expand the key without
  // that row, so the result must not be cached.
  if (rowJson && !rowJson->IsEmpty()) {
    info.notCacheable = true;
    return false;
  }
  return EvaluateStatic(info);
}

bool TScriptCache::EvaluateScriptById(bool negate, qint64 scriptId) {
  TRScriptInfo info = ForScript(negate, scriptId);
  // An unknown script counts as true before negation, so negate turns it into false here.
  if (!info.script) return !negate;
  if (info.IsStatic()) {
    const bool result = EvaluateStatic(info);
    // Lookup has already applied the negation, so the result is returned as it is.
    if (!info.notCacheable) return result;
  }
  return TScriptRequests::EvaluateCondition(negate, QString(), scriptId);
}

bool TScriptCache::EvaluateCondition(TJsonValue* condition) {
  TRScriptInfo info = ReadCondition(condition);
  if (!info.script) return true;
  if (info.IsStatic()) {
    const bool result = EvaluateStatic(info);
    if (!info.notCacheable) return result;
  }
  return TScriptRequests::CheckValueCondition(condition, QString());
}

bool TScriptCache::EvaluateConditionForRow(TJsonValue* condition, TTableRowDstAbs* row) {
  TRScriptInfo info = ReadCondition(condition);
  if (!info.script) return true;
  if (info.IsStatic()) {
    // Without a row the key is expanded from the plain text variables only.
    const bool result = row ? EvaluateStaticForRow(info, row) : EvaluateStatic(info);
    if (!info.notCacheable) return result;
  }
  return TScriptRequests::CheckRowCondition(condition, row, QString());
}

bool TScriptCache::EvaluateConditionForEdit(TJsonValue* condition, TPObject* editManager) {
  return EvaluateWithContext(condition, FEditContext, editManager);
}

bool TScriptCache::EvaluateConditionForSource(TJsonValue* condition, TPObject* source) {
  return EvaluateWithContext(condition, FParamSource, source);
}

// The slot is a reference to one of the two context fields, so one body serves both the edit and
// the source evaluation.
bool TScriptCache::EvaluateWithContext(TJsonValue* condition, TPObject*& slot, TPObject* context) {
  TRScriptInfo info = ReadCondition(condition);
  if (!info.script) return true;
  // Must stay in scope until the key has been expanded, because EvaluateStaticForRow reads the
  // fields.
  TContextScope scope(slot, context);
  const QString params = ScriptParamsOf(context);
  if (info.IsStatic()) {
    const bool result = EvaluateStaticForParams(info, params);
    if (!info.notCacheable) return result;
  }
  // The fallback sends the original parameters, and CheckValueCondition reads script id and
  // negation from the condition again.
  return TScriptRequests::CheckValueCondition(condition, params);
}

// A script named "abc" with id 12 gives its run context name followed by " - abc(id:12)". Without
// a dictionary or a matching script the label is empty.
QString TScriptLabels::ScriptUseLabel(qint64 scriptId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysScriptDstRow* script = descriptor ? descriptor->GetSysScript(scriptId) : nullptr;
  if (!script) return QString();
  return GetScriptRunContextName(script->GetScriptType()) + QStringLiteral(" - ") +
         script->GetScriptName() + QStringLiteral("(id:") + QString::number(scriptId) + u')';
}
