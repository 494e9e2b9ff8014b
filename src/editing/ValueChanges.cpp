/*
 * Sets going what follows when a value in an edit buffer changes. TDataEditMap::HandleValueChange
 * drives it: first the definition's change script, whose assignments set other values of the same
 * edit map, then the option's edit scripts for the field and the row, then the parent record's
 * scripts when the buffer edits a sub-table. IsChangedByScript is asked between these steps, and
 * once it is set the remaining edit scripts are passed over.
 */
#include "editing/ValueChanges.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/DataValue.h"
#include "datamodel/RowCache.h"
#include "datamodel/TableRow.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "editing/EditScript.h"
#include "editing/ParserTextVariable.h"
#include "foundation/libMessages.h"

void TValueChanges::RunChangeScript(TDataDstAbs* value) {
  TDataDefinition* definition = value->GetDefinition();
  // A value without a definition yields an empty script, so the return below also covers the later
  // uses of definition.
  const QString script = definition ? definition->ChangeScript.trimmed() : QString();
  if (script.isEmpty()) return;
  // A reference just emptied has nothing to copy from.
  if (definition->Domain && definition->Domain->HasKind(dkForeignKey) && value->IsEmpty()) return;
  TRubyParser parser;
  parser.SetText(script);
  // The callback holds the bare value pointer; it goes away with the local parser when this method
  // ends.
  parser.SetCallback([value](TStatementData::TKind kind, const QList<TParameterData>& parameters) {
    RunChangeStatement(value, kind, parameters);
  });
  parser.Run();
}

// The first parameter gives the target by its first segment alone, the second the source. A source
// rooted in "actrow", in any letter case, is read from the same edit map; another root is expanded
// as a text variable.
void TValueChanges::RunChangeStatement(TDataDstAbs* value, TStatementData::TKind kind,
                                       const QList<TParameterData>& parameters) {
  TDataEditValuesAbs* map = value->GetEditMap();
  if (kind != TStatementData::skAssignment || !map || parameters.size() < 2) return;
  // value(0) gives an empty name for a parameter without segments, where plain indexing would be
  // out of range.
  TDataDstAbs* target = map->FindByName(parameters[0].Segments.value(0));
  if (!target) return;
  const TParameterData& source = parameters[1];
  if (source.Root.compare(QLatin1String("actrow"), Qt::CaseInsensitive) == 0) {
    TDataDstAbs* from = map->FindByName(source.Segments.value(0));
    if (!from) return;
    // With the segments Customer, City the walk starts at the Customer value and looks up City, at
    // level 1, in the row it refers to; Customer alone copies that value's own text.
    target->SetText(source.Segments.size() == 1 ? from->GetText()
                                                : ResolvePathText(from, source.Segments, 1));
    return;
  }
  TTextVariableContext context;
  auto* editMap = dynamic_cast<TDataEditMap*>(map);
  // Under another kind of map, or without a buffer, ScriptData stays as constructed and the
  // expansion still runs.
  if (TDataEditManager* buffer = editMap ? editMap->GetBuffer() : nullptr)
    buffer->BuildScriptParams(false, nullptr, context.ScriptData);
  context.ActRow = value->GetOwnerRow();
  target->SetText(TParserTextVariable::ExpandTextVariables(BuildTextVariable(source), context));
}

QString TValueChanges::ResolvePathText(TDataDstAbs* value, const QStringList& path, int level) {
  // The walk ends at the first value that is no reference, even with path parts left over, and
  // gives that value's text.
  if (!value->IsReference() || level >= path.size()) return value->GetText();
  TDataDefinition* definition = value->GetDefinition();
  TCacheRowTable cache;
  TTableRowDstAbs* row =
      cache.GetRow(value->GetInt64(), definition ? definition->LookupOptionId : 0);
  // A row not found, or one without the named value, ends in an empty text, which
  // RunChangeStatement then writes to the target.
  TDataDstAbs* next = row ? row->FindValue(path[level]) : nullptr;
  // The fetched row lives as long as the cache: the walk goes on inside.
  return next ? ResolvePathText(next, path, level + 1) : QString();
}

QString TValueChanges::BuildTextVariable(const TParameterData& parameter) {
  // Root "a" with the segments "b" and "c" gives "<?$a.b.c?>".
  QString text = QStringLiteral("<?$") + parameter.Root;
  for (const QString& part : parameter.Segments) text += u'.' + part;
  return text + QStringLiteral("?>");
}

namespace {

// The table domain whose records keep their one row in step with the edit buffer.
constexpr qint64 kSingleRowTableDomainId = 2 * (qint64(1) << 32) + 66;

}  // namespace

void TValueChanges::RunFieldEditScripts(TDataDstAbs* value, TSysOptionDstAbs* option,
                                        TDataEditManager* editManager, const QString& fieldName) {
  TOptionScriptResult result;
  TEditScript::RunEditScripts(option, estFieldChange, result, false, fieldName, editManager);
  // Once the value counts as changed by script, neither the row scripts nor the parent's are run
  // for this change.
  if (value->IsChangedByScript()) return;
  TEditScript::RunEditScripts(option, estRowChange, result, false, fieldName, editManager);
  // A column of a sub-table edited in its own buffer: the parent record's scripts hear of it.
  IEditBufferOwner* owner = editManager ? editManager->GetOptionManager() : nullptr;
  TDataDefinition* tableField = owner ? owner->GetTableFieldDefinition() : nullptr;
  TDataEditManager* parent = owner ? owner->GetParentEditBuffer() : nullptr;
  // A tableField can only come from an owner, so passing this test also means that owner is not
  // null below.
  if (!tableField || !tableField->IsDetailKind() || !parent || !parent->GetSysOption()) return;
  // The parent's scripts know the column by a dotted name: column Price of table field Items is
  // "Items.Price".
  const QString name = tableField->Name + u'.' + fieldName;
  if (tableField->TableDomainId == kSingleRowTableDomainId) {
    // The parent's scripts read the sub-table, so its only row takes the buffer's values first.
    if (TDataBaseModelDst* model = owner->GetTableDataModel())
      WriteBackFirstRow(model, editManager->GetValues());
    // Asked again because the write-back above lies between this and the last check.
    if (value->IsChangedByScript()) return;
  }
  TEditScript::RunEditScripts(parent->GetSysOption(), estFieldChange, result, true, name, parent);
  if (value->IsChangedByScript()) return;
  TEditScript::RunEditScripts(parent->GetSysOption(), estRowChange, result, true, name, parent);
}

void TValueChanges::WriteBackFirstRow(TDataBaseModelDst* model, TDataEditMap* values) {
  TTableDst* table = model->GetTable();
  if (!table || !values) return;
  // An empty table gets a fresh row first, so that index 0 below has something to find.
  if (table->Count() == 0) table->AddRow(table->CreateNewRow(), 0);
  if (TTableRowDstAbs* first = table->GetRowByIndex(0))
    model->UpdateEditedRowAndFree(values, first);
}

// --- the edit map's side of a value's change ---------------------------------------------------

namespace {

// The name that scripts are run under: the definition's, or the value's key when it has no
// definition.
QString FieldNameOf(TDataDstAbs* value) {
  return value->GetDefinition() ? value->GetDefinition()->Name : value->GetKey();
}

}  // namespace

// Without both an option and a buffer no script runs and the answer is false.
bool TDataEditMap::RunFieldChangeScripts(TDataDstAbs* value) {
  if (!FOption || !FBuffer) return false;
  return TEditScript::RunFieldChangeScripts(FOption, FBuffer, FieldNameOf(value));
}

void TDataEditMap::HandleValueChange(TDataDstAbs* value) {
  // BeginWait and EndWait must stay paired: the catch block calls EndWait before rethrowing, so a
  // failing script does not leave the wait open.
  BeginWait();
  try {
    // Runs before the edit scripts, so they find the fields it copied or computed already set.
    TValueChanges::RunChangeScript(value);
    if (FOption) TValueChanges::RunFieldEditScripts(value, FOption, FBuffer, FieldNameOf(value));
    if (!value->IsChangedByScript() && FBuffer && FBuffer->ChangeScriptId != 0)
      TEditScript::RunScriptById(FBuffer, FieldNameOf(value), FBuffer->ChangeScriptId);
    // Called even when a script changed the value, but not when one of the steps above threw.
    ValueChanged(value);
  } catch (...) {
    EndWait();
    throw;
  }
  EndWait();
}
