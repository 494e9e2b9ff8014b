/*
 * Builds definition tables by running a server script. Each public getter picks a layout kind, has
 * an empty table made for it and hands that table to one shared routine, which sends the request
 * and lets the answer fill the table in place. Ownership moves along with the table, so a failed
 * run destroys it and the caller gets null. Report components can also be moved to the position of
 * the component that requested them.
 */
#include "editing/DefinitionScript.h"

#include "datamodel/DataBaseDstAbs.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTables.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/ScriptRequests.h"
#include "editing/EditBuffer.h"
#include "serverlink/Answers.h"
#include "serverlink/Orders.h"

namespace {

// The same number selects the table class in CreateLayoutTable and its definition in
// GetComplexDomain, so it must be valid for both.
constexpr qint64 kComponentLayout = 3;
constexpr qint64 kReportComponents = 8;
constexpr qint64 kGridColumnComponents = 12;
constexpr qint64 kPrintTableColumns = 13;

}  // namespace

std::unique_ptr<TTableData> TDefinitionScript::NewTable(qint64 layoutKind) {
  std::unique_ptr<TTableData> table = CreateLayoutTable(layoutKind);
  // Without a descriptor or a matching definition the table is still returned, just not bound to
  // one.
  if (TDataBaseDstAbs* descriptor = TDataBaseDstAbs::Instance())
    if (TSysComplexDomainDstData* definition = descriptor->GetComplexDomain(layoutKind))
      table->SetSysOption(definition);
  // The answer's parser must not adopt it: it outlives the answer.
  table->SetDontAddToParent(true);
  return table;
}

std::unique_ptr<TTableData> TDefinitionScript::RunDefinitionScript(
    const QString& rowContext, std::unique_ptr<TTableData> table, qint64 scriptId,
    TDataEditMap* params, const TGridRowList* rows) {
  // A null params or rows leaves its text empty, so that member is missing from the request.
  QString paramMembers;
  if (params)
    TOrder::AddRaw(paramMembers, QStringLiteral("_params"),
                   u'{' + params->GetMembersText(false, false) + u'}');
  QString rowMembers;
  if (rows) TOrder::AddRaw(rowMembers, QStringLiteral("_rows"), u'[' + rows->GetIdsText() + u']');
  std::unique_ptr<TDefinitionScriptAnswer> answer = TScriptRequests::RunDefinitionScript(
      rowContext, paramMembers, rowMembers, table.get(), scriptId);
  // Only a failed answer is reported; a missing one gives null silently. The table, perhaps partly
  // filled, is destroyed on return.
  if (!answer || !answer->success) {
    if (answer) answer->ReportFailure();
    return nullptr;
  }
  return table;
}

std::unique_ptr<TTableData> TDefinitionScript::GetGridColumnTable(const QString& rowContext,
                                                                  qint64 scriptId) {
  return RunDefinitionScript(rowContext, NewTable(kGridColumnComponents), scriptId, nullptr,
                             nullptr);
}

std::unique_ptr<TTableData> TDefinitionScript::GetComponentLayoutTable(const QString& rowContext,
                                                                       qint64 scriptId) {
  return RunDefinitionScript(rowContext, NewTable(kComponentLayout), scriptId, nullptr, nullptr);
}

std::unique_ptr<TTableData> TDefinitionScript::GetPrintTableColumnTable(const QString& rowContext,
                                                                        qint64 scriptId) {
  return RunDefinitionScript(rowContext, NewTable(kPrintTableColumns), scriptId, nullptr, nullptr);
}

std::unique_ptr<TTableData> TDefinitionScript::GetReportComponentTable(const QString& rowContext,
                                                                       qint64 scriptId,
                                                                       TDataEditMap* params,
                                                                       const TGridRowList* rows) {
  return RunDefinitionScript(rowContext, NewTable(kReportComponents), scriptId, params, rows);
}

// Only the first row is moved; the others keep the script's coordinates.
void TDefinitionScript::SetComponentPosition(TReportComponentData* component, TTableData* table) {
  if (!component || !table || table->GetRowCount() == 0) return;
  auto* first = dynamic_cast<TReportComponentData*>(table->GetRow(0));
  if (!first) return;
  // Zero or less means not set. With X 40 and Y 0, the first component moves to X 40 and keeps its
  // own Y.
  if (component->X > 0) first->X = component->X;
  if (component->Y > 0) first->Y = component->Y;
}

std::unique_ptr<TTableData> TDefinitionScript::GetPlacedReportComponentTable(
    TReportComponentData* component, const QString& rowContext, TDataEditMap* params,
    const TGridRowList* rows) {
  if (!component) return nullptr;
  std::unique_ptr<TTableData> table =
      GetReportComponentTable(rowContext, component->IdSysScript, params, rows);
  // The table may be null after a failed script, which SetComponentPosition accepts, so null
  // simply passes through.
  SetComponentPosition(component, table.get());
  return table;
}
