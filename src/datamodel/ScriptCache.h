#pragma once
// Condition scripts as the program evaluates them. Scripts that the server marks "static"
// declare in "static_key_value" what their result depends on; the key is expanded in the
// current context and the Boolean result kept under the script and the expanded key for the
// rest of the process, so that grids and layouts that evaluate a condition per row or component
// cost one request per distinct key. Every other script goes to the server through
// TScriptRequests. Main thread only.

#include <QtCore/QHash>
#include <QtCore/QString>

#include "datamodel/DataModelServices.h"
#include "platform/PObject.h"

class TSysScriptDstRow;

// What an edit buffer or a layout's parameter source writes as the parameters of a script (JSON
// members without braces); the context objects handed to the cache implement it.
class IScriptParamsSource {
public:
  virtual ~IScriptParamsSource() = default;
  virtual QString BuildScriptParams() = 0;
};

class TScriptCache : public TPObject, public IConditionScripts {
public:
  bool EvaluateScriptById(bool negate, qint64 scriptId) override;
  bool EvaluateCondition(TJsonValue* condition) override;
  bool EvaluateConditionForRow(TJsonValue* condition, TTableRowDstAbs* row) override;
  bool EvaluateConditionForEdit(TJsonValue* condition, TPObject* editManager) override;
  bool EvaluateConditionForSource(TJsonValue* condition, TPObject* source) override;

  int Count() const { return static_cast<int>(FResults.size()); }
  bool Contains(const QString& key) const { return FResults.contains(key); }

private:
  struct TRScriptInfo {
    qint64 scriptId = 0;
    bool negate = false;
    TSysScriptDstRow* script = nullptr;
    bool notCacheable = false;
    QString expandedKey;
    QString cacheKey;
    bool answerFailed = false;
    bool IsStatic() const;
  };

  static TRScriptInfo ReadCondition(TJsonValue* condition);
  static TRScriptInfo ForScript(bool negate, qint64 scriptId);
  // Forms the cache key from the expanded key; false (after telling an administrator) when the
  // key cannot serve.
  static bool MakeCacheKey(TRScriptInfo& info);
  static void TellUnusableKey(const TRScriptInfo& info);
  bool EvaluateStatic(TRScriptInfo& info);
  bool EvaluateStaticForRow(TRScriptInfo& info, TTableRowDstAbs* row);
  bool EvaluateStaticForParams(TRScriptInfo& info, const QString& params);
  // Evaluates with the edit manager or parameter source in its slot while the keys expand.
  bool EvaluateWithContext(TJsonValue* condition, TPObject*& slot, TPObject* context);
  bool Lookup(TRScriptInfo& info, const QString& dataMembers);

  QHash<QString, bool> FResults;
  // Set only for the duration of one evaluation for an edit buffer or a parameter source.
  TPObject* FEditContext = nullptr;
  TPObject* FParamSource = nullptr;
};

// The label of a script for the script-use statistics.
class TScriptLabels : public IScriptLabels {
public:
  QString ScriptUseLabel(qint64 scriptId) override;
};
