/*
 * Turns the rows of a report definition into print objects held by a print manager, and carries a
 * report started from a window through its parameters and building to the options window.
 * PrintReport sets up the maker and calls BuildReport, which fills the paper margins, loads the
 * user's configuration and then walks the body, positioned and footer rows. A group or script row
 * is replaced, recursively, by the rows it stands for; a plain row goes to MakeObject. The print
 * manager is the shared state: it owns the row tables whose rows the objects receive, and it needs
 * its report and configuration before the walk starts.
 */
#include "print/ReportManager.h"

#include <functional>
#include <memory>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataModelServices.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutTablesPrint.h"
#include "datamodel/ScriptRequests.h"
#include "datamodel/SystemConstMappers.h"
#include "editing/DataModel.h"
#include "editing/DefinitionScript.h"
#include "editing/EditBuffer.h"
#include "editing/ModelSelection.h"
#include "filters/FilterResolver.h"
#include "foundation/Json.h"
#include "foundation/Services.h"
#include "foundation/libMessages.h"
#include "print/PrintManager.h"
#include "print/PrintObjectClasses.h"
#include "print/PrintTableSource.h"
#include "print/Printer.h"
#include "print/ReportMaker.h"
#include "print/ReportOutputs.h"

namespace {

enum class TTargetList { tlBody, tlPositioned, tlFooter };

// Reads a JSON array of component rows into a table the manager keeps.
TTableData* KeptRows(TPrintManager* manager, TJsonValue* list) {
  // A missing or empty list gives nullptr, which ForEachRow takes as nothing to visit.
  if (!list || list->Count() == 0) return nullptr;
  std::unique_ptr<TTableData> rows = ReadReportComponents(list->GetJson());
  // The raw pointer is taken before the move; the table stays at the same address under its new
  // owner, so the rows stay valid for the objects made from them.
  TTableData* kept = rows.get();
  manager->KeepRows(std::move(rows));
  return kept;
}

// Visits the component rows in table order. A null table is accepted so that callers can pass a
// failed lookup straight on, and rows of another type are skipped.
template <class TVisit>
void ForEachRow(TTableData* rows, TVisit visit) {
  if (!rows) return;
  for (int i = 0; i < rows->GetRowCount(); ++i)
    if (auto* row = dynamic_cast<TReportComponentData*>(rows->GetRow(i))) visit(row);
}

bool ConditionHolds(TReportComponentData* component, TPrintManager* manager) {
  TJsonValue* condition = component->GetVisible();
  // No condition means the component prints.
  if (!condition) return true;
  return Service<IConditionScripts>().EvaluateConditionForRow(condition, manager->GetDataRow());
}

// The components a script component stands for; nullptr after a message or a failed script.
TTableData* ScriptRows(TReportComponentData* component, TPrintManager* manager,
                       const char* stepName) {
  // Without a script id there is nothing to run. The message constant ends inside an open
  // parenthesis, so the step name and ")" complete it: for positioned rows it ends
  // "(TReportManager.BuildReport wPrepareComponentsXY)".
  if (component->IdSysScript == 0) {
    ShowInfo(QString::fromUtf8(TReportManager::kScriptMissing) + QString::fromUtf8(stepName) +
             u')');
    return nullptr;
  }
  const QString context = TScriptRequests::GetRowContextJson(manager->GetDataRow());
  // The script gets the printed row as context, the entered parameters and the rows chosen in the
  // window; what it returns is a component table treated like a group's.
  std::unique_ptr<TTableData> rows = TDefinitionScript::GetPlacedReportComponentTable(
      component, context, TReportManager::ParameterValues(manager->EditBuffer),
      TReportManager::ScriptComponentRows(manager, manager->Report()));
  TTableData* kept = rows.get();
  manager->KeepRows(std::move(rows));
  return kept;
}

// Looks up the object class by the key of the component's type. The result is nullptr when no
// object could be created, so each caller tests it before adding.
std::unique_ptr<TPrintObjectAbs> MakeObject(TReportComponentData* component,
                                            TPrintManager* manager) {
  QString key;
  GetPrintComponentTypeId(component->PrintComponentType, key);
  std::unique_ptr<TPrintObjectAbs> made = CreatePrintObject(manager->PrintObjects(), key);
  if (!made) return nullptr;
  made->SetManager(manager);
  made->SetReport(manager->Report());
  made->SetDefinition(component);
  return made;
}

// The positioned and footer steps: the condition alone decides, every made object is added.
void PrepareFixed(TReportComponentData* component, TPrintManager* manager, TTargetList target) {
  // Checked before expansion, so a condition that fails on a group or script drops everything
  // below it. The rows it expands to come back through this function and are tested on their own
  // conditions.
  if (!ConditionHolds(component, manager)) return;
  auto again = [&](TReportComponentData* row) { PrepareFixed(row, manager, target); };
  switch (component->PrintComponentType) {
    case TPrintComponentKind::pcGroup:
      // A group whose report is not found prints nothing and raises no message.
      if (TSysReportDst* group = TReportManager::FindReport(component->IdSysReport))
        ForEachRow(KeptRows(manager, group->GetComponentList()), again);
      return;
    case TPrintComponentKind::pcScript:
      ForEachRow(ScriptRows(component, manager,
                            target == TTargetList::tlPositioned ? " wPrepareComponentsXY"
                                                                : " wPrepareBootomComponents"),
                 again);
      return;
    default:
      break;
  }
  std::unique_ptr<TPrintObjectAbs> made = MakeObject(component, manager);
  if (!made) return;
  if (target == TTargetList::tlPositioned)
    manager->AddPositionedObject(std::move(made));
  else
    manager->AddFooterObject(std::move(made));
}

}  // namespace

TSysReportDst* TReportManager::FindReport(qint64 reportId) {
  // Ids start at 1: zero or a negative id is answered without asking for the database description.
  TDataBaseDst* descriptor = reportId > 0 ? TDataBaseDst::Instance() : nullptr;
  return descriptor ? dynamic_cast<TSysReportDst*>(descriptor->GetSysReport(reportId)) : nullptr;
}

bool TReportManager::IsConfigurable(TReportComponentData* component) {
  // The user's choices need a name to refer to, so a row with a blank name does not count even if
  // it carries one of the two keys.
  if (!component || component->Name.trimmed().isEmpty()) return false;
  const QString json = component->GetJson();
  return json.contains(QLatin1String("allow_change_visible")) ||
         json.contains(QLatin1String("allow_change_text"));
}

bool TReportManager::IsComponentVisible(TReportComponentData* component, TPrintManager* manager,
                                        const QString& parentPath, QString& text) {
  // Cleared first, so the caller never sees a text left from an earlier component.
  text.clear();
  const bool holds = ConditionHolds(component, manager);
  bool shown = true;
  // The two answers are combined with "and": the user can hide a component its condition allows,
  // but cannot bring back one the condition hides.
  if (manager->ApplyUserOverride(component, parentPath, shown, text)) return holds && shown;
  return holds;
}

// Expands or creates one body row. The user's configuration and replacement text are consulted
// here, which PrepareFixed does not do for positioned and footer rows.
void TReportManager::PrepareComponents(TReportComponentData* component, TPrintManager* manager,
                                       const QString& parentPath) {
  if (!component) return;
  QString text;
  // Kept apart from the condition test below, because the user's hiding must act on the finished
  // object only and not stop a group or script from expanding.
  const bool visible = IsComponentVisible(component, manager, parentPath, text);
  // Recorded before the return for a failed condition, so a configurable component counts even
  // when it does not print for this row.
  if (!manager->HasConfigurableComponents && IsConfigurable(component))
    manager->HasConfigurableComponents = true;
  // Hidden by its own condition: nothing it would expand to prints either. The user's
  // configuration hides only what a group or script expands to, never the group itself.
  if (!ConditionHolds(component, manager)) return;
  auto again = [&](TReportComponentData* row) { PrepareComponents(row, manager, parentPath); };
  switch (component->PrintComponentType) {
    case TPrintComponentKind::pcGroup:
      if (TSysReportDst* group = FindReport(component->IdSysReport))
        ForEachRow(KeptRows(manager, group->GetComponentList()), again);
      return;
    case TPrintComponentKind::pcScript:
      ForEachRow(ScriptRows(component, manager, ""), again);
      return;
    default:
      break;
  }
  TReportComponentData* definition = component;
  if (!text.isEmpty()) {
    // The user's text prints in a copy: the definition row stays as the server sent it.
    std::unique_ptr<TTableData> copy =
        ReadReportComponents(QLatin1Char('[') + component->GetJson() + QLatin1Char(']'));
    // The row's JSON is wrapped in brackets because the reader takes an array, so the copy is row
    // 0. The manager must keep the copy's table, since the object is built on that row.
    if (auto* row = dynamic_cast<TReportComponentData*>(copy->GetRow(0))) {
      row->SetChildString(QStringLiteral("text_value"), text);
      definition = row;
      manager->KeepRows(std::move(copy));
    }
  }
  std::unique_ptr<TPrintObjectAbs> made = MakeObject(definition, manager);
  // The condition already held above, so at this point visible is false only through the user's
  // configuration; the object is then dropped.
  if (made && visible) manager->AddBodyObject(std::move(made));
}

void TReportManager::AddDefaultFooter(TPrintManager* manager) {
  std::unique_ptr<TTableData> rows = ReadReportComponents(QStringLiteral(
      R"([{"id_sys_const_list-print_component_type":"57","print_on_every_page":true},)"
      R"({"id_sys_const_list-print_component_type":"56","print_on_every_page":true,)"
      R"("grid_columns":[{"id_sys_const_list-column_type":"64","percent":40},)"
      R"({"id_sys_const_list-column_type":"64","percent":20},)"
      R"({"id_sys_const_list-column_type":"64","percent":40}],)"
      R"("components":[)"
      R"({"x":1,"y":1,"font_size":6,"text_value":"<?$config.program_name?>"},)"
      R"({"x":2,"y":1,"font_size":6,"text_value":"<?$text.page?> $page_no",)"
      R"("id_sys_const_list-horizontal_align":60},)"
      R"({"x":3,"y":1,"font_size":6,"text_value":"<?$config.license_owner?>",)"
      R"("id_sys_const_list-horizontal_align":61}]}])"));
  // The objects are made while the table is still local; moving it to the manager afterwards keeps
  // the same rows alive. They go to a list of their own, apart from the report's footer objects.
  ForEachRow(rows.get(), [&](TReportComponentData* row) {
    if (std::unique_ptr<TPrintObjectAbs> made = MakeObject(row, manager))
      manager->AddDefaultFooterObject(std::move(made));
  });
  manager->KeepRows(std::move(rows));
}

void TReportManager::BuildReport(TSysReportDst* report, TPrintManager* manager, qint64 settingId,
                                 const QString& settingName) {
  if (!report || !manager || !report->GetComponentList()) return;
  // Set before any row is handled: MakeObject and ScriptRows both read the report back from the
  // manager.
  manager->SetReport(report);
  TPaperDim& paper = manager->Paper();
  // Margins become units of 1/10000 mm: 15 gives 150000. A zero leaves the paper's own margin in
  // place, and the change to qint64 comes before the multiplication so that the product is
  // computed in 64 bits.
  if (report->GetLeftMargin() != 0) paper.LeftMargin = qint64(report->GetLeftMargin()) * 10000;
  if (report->GetRightMargin() != 0) paper.RightMargin = qint64(report->GetRightMargin()) * 10000;
  if (report->GetTopMargin() != 0) paper.TopMargin = qint64(report->GetTopMargin()) * 10000;
  if (report->GetBottomMargin() != 0)
    paper.BottomMargin = qint64(report->GetBottomMargin()) * 10000;
  if (TJsonValue* background = report->GetBackground()) {
    for (int i = 0; i < background->Count(); ++i) {
      TJsonValue* item = background->GetItem(i);
      TJsonValue* page = item ? item->FindChild(QStringLiteral("page_no")) : nullptr;
      TJsonValue* name = item ? item->FindChild(QStringLiteral("name")) : nullptr;
      // One entry is added for each item, with empty strings where a key is missing.
      manager->PageBackgrounds.append(
          {page ? page->GetString() : QString(), name ? name->GetString() : QString()});
    }
  }
  // Loaded before the body walk, which asks the manager for the user's override of each component.
  manager->LoadReportConfig(settingName, settingId);
  ForEachRow(KeptRows(manager, report->GetComponentList()),
             [&](TReportComponentData* row) { PrepareComponents(row, manager, QString()); });
  ForEachRow(KeptRows(manager, report->GetComponentXYList()), [&](TReportComponentData* row) {
    PrepareFixed(row, manager, TTargetList::tlPositioned);
  });
  ForEachRow(KeptRows(manager, report->GetFooterComponentList()),
             [&](TReportComponentData* row) { PrepareFixed(row, manager, TTargetList::tlFooter); });
  manager->FileName = report->GetFileName();
  // Footer mode 2 is the one that leaves the default footer out.
  if (report->GetFooterMode() != 2) AddDefaultFooter(manager);
}

void TReportManager::PrintReport(TSysReportDst* report, TPObject* optionManager) {
  if (!report || !optionManager) return;
  IReportWindows& windows = Service<IReportWindows>();
  TDataBaseModelDst* model = Service<IPrintTableSource>().ManagerModel(optionManager);
  // A report of type 2 prints one row, so it needs a current row. Tested before BeginReport, so
  // that leaving here needs no matching EndReport.
  if (report->GetReportType() == 2 && (!model || (!model->GetActRow() && !model->GetActGridRow())))
    return;
  if (!windows.BeginReport(optionManager)) return;
  // Calls EndReport on each way out after a successful BeginReport, including a cancelled
  // parameter form or an exception. It is declared before the maker, so the maker is destroyed
  // first.
  struct TResume {
    IReportWindows& windows;
    TPObject* manager;
    ~TResume() { windows.EndReport(manager); }
  } resume{windows, optionManager};
  auto maker = std::make_unique<TReportMaker>(optionManager);
  {
    TWaitScope wait;
    maker->ReportType = report->GetReportType();
    maker->PrintManager()->SetReport(report);
    if (maker->ReportType == 2 && model) maker->SetPrintRow(model->GetActGridRow());
    if (IPrinter* printer = maker->Printer()) {
      try {
        printer->SetLandscape(report->IsLandscape());
      } catch (...) {
        // The orientation is only a default; the report prints without it.
      }
    }
    if (model) {
      // Parameters come before the build because script components take their values while the
      // rows are expanded. Cancelling ends the run with no options window.
      if (!maker->AskParameters(report)) return;
      BuildReport(report, maker->PrintManager(), 0, QString());
    }
  }
  // Called outside the block above, so the wait scope has ended before the window opens.
  windows.ShowPrintOptions(maker.get());
}

const TGridRowList* TReportManager::ScriptComponentRows(TPrintManagerAbs* manager,
                                                        TSysReportDst* report) {
  TDataBaseModelDst* model =
      manager && manager->OptionManager()
          ? Service<IPrintTableSource>().ManagerModel(manager->OptionManager())
          : nullptr;
  // A selection wins for every report type; only without one does a type 1 report fall back to all
  // the grid's rows. The pointer refers to the model's own list and must not outlive it.
  if (model && model->Selection().HasSelection()) return model->Selection().GetSelectedRows();
  if (model && report && report->GetReportType() == 1 && model->GetGridData())
    return &model->GetGridData()->GetRows();
  return nullptr;
}

TDataEditMap* TReportManager::ParameterValues(TPObject* parameters) {
  // Tries the bare map first, then the two holders. A null argument fails all three casts and
  // gives nullptr.
  if (auto* map = dynamic_cast<TDataEditMap*>(parameters)) return map;
  if (auto* buffer = dynamic_cast<TDataEditManager*>(parameters)) return buffer->GetValues();
  if (auto* form = dynamic_cast<TDataResolver*>(parameters)) return form->GetValues();
  return nullptr;
}
