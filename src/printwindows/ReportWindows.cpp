/*
 * Joins report printing to the windows. TPrintAction works out which report to print and prints it
 * either for the rows of its own window or for one row of another option, loaded into a temporary
 * option manager. TReportWindows opens the modal windows that printing needs and passes the user's
 * choices on through the maker or through a parameters object. Both work on an option manager
 * whose model supplies the act row, so that row has to be set before the report is printed.
 */
#include "printwindows/ReportWindows.h"

#include <QtWidgets/QApplication>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableDst.h"
#include "datamodel/TableFactory.h"
#include "editing/DataModel.h"
#include "editing/ModelSelection.h"
#include "editing/ParserTextVariable.h"
#include "filters/FilterResolver.h"
#include "forms/FormEdit.h"
#include "foundation/Json.h"
#include "foundation/libMessages.h"
#include "options/OptionManager.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "printwindows/Preview.h"
#include "printwindows/PrintReportForm.h"
#include "ui/IVelmora.h"

namespace {

// The class registry creates components from a QObject owner, while the action's constructor takes
// a TPComponent. The cast bridges the two and passes null when the owner is of another kind.
template <class T>
class TRegisteredPrintAction : public T {
public:
  explicit TRegisteredPrintAction(QObject* owner) : T(dynamic_cast<TPComponent*>(owner)) {}
};

// Gives null both for a null argument and for an object of another class, so callers have to check
// the result.
TOptionManager* ManagerOf(TPObject* optionManager) {
  return dynamic_cast<TOptionManager*>(optionManager);
}

}  // namespace

// One class name is added here and all others go to the option library. The name must match the
// className text that is asked for.
TComponentClass TPrintActionClasses::FindActionClass(const QString& className) {
  if (className == QLatin1String("TPrintAction"))
    return TComponentClass::Of<TRegisteredPrintAction<TPrintAction>>(className);
  return TOptionActionClasses::FindActionClass(className);
}

qint64 TPrintAction::GetReportId() {
  qint64 id = 0;
  const QString definition = FAction ? FAction->GetReportDefinition().trimmed() : QString();
  if (!definition.isEmpty()) {
    // A definition that cannot be expanded must not stop the action, so an exception counts as no
    // id and the action's fixed report id is used.
    try {
      TTextVariableContext context;
      context.OptionManager = FManager;
      TDataBaseModelDst* model = FManager ? FManager->GetModel() : nullptr;
      context.ActRow = model ? model->GetActRow() : nullptr;
      context.GridRow = model ? model->GetActGridRow() : nullptr;
      bool ok = false;
      // Only the part before the first dot is parsed, so an expanded text of "125.00" gives 125. A
      // text such as "abc" fails to parse and gives 0, which leads to the fixed id below.
      id = TParserTextVariable::ExpandTextVariables(definition, context)
               .trimmed()
               .section(u'.', 0, 0)
               .toLongLong(&ok);
      if (!ok) id = 0;
    } catch (const std::exception&) {
      id = 0;
    }
  }
  return id != 0 ? id : (FAction ? FAction->GetReportId() : 0);
}

// The result is true on every path, also when nothing was printed, so it does not tell whether the
// report ran.
bool TPrintAction::Execute() {
  TActionPerformAbs::Execute();
  const qint64 reportId = GetReportId();
  TSysReportDst* report = TReportManager::FindReport(reportId);
  if (!report) {
    ShowInfo(QStringLiteral("Nie znaleziono raportu o id - ") + QString::number(reportId));
    return true;
  }
  const QString rowDefinition = FAction->GetRowDefinition().trimmed();
  // An empty row definition or "0" means that no other row is named, and the window's own manager
  // is printed as it stands.
  if (rowDefinition.isEmpty() || rowDefinition == QLatin1String("0")) {
    TReportManager::PrintReport(report, FManager);
    return true;
  }
  const qint64 rowId = GetRowId();
  if (rowId == 0) return true;
  const qint64 optionId = GetOptionId();
  if (optionId == 0) {
    // A missing option is a matter of the action's definition, so only an administrator is told,
    // with the action's name and id to find it by. For others the action ends without a message.
    if (TAccessRight* rights = TAccessRight::Installed(); rights && rights->IsAdmin())
      ShowInfo(QStringLiteral("Nie określono opcji do wydruku dla akcji: ") + FAction->GetName() +
               QStringLiteral(" id akcji: ") + QString::number(FAction->GetRowId()));
    return true;
  }
  // This manager lives only until the end of the method, so the printing below has to be finished
  // with it when PrintReport returns.
  auto manager = std::make_unique<TOptionManager>();
  manager->CreateInEditLayout(FManager ? FManager->GetLayoutCache() : nullptr, nullptr, QString(),
                              nullptr, nullptr, QString(), 0, 0, optionId);
  TDataBaseModelDst* model = manager->GetModel();
  TTableDst* table = model ? model->GetTable() : nullptr;
  TTableRowDstAbs* row = table ? table->FindRowById(rowId) : nullptr;
  // The model's table need not hold the wanted row. It is then read by its id alone, and the table
  // with that row replaces the model's table.
  if (!row && table) {
    std::unique_ptr<TTableDst> fetched = TTableFactory::CreateTableWhere(
        QStringLiteral("id = ") + QString::number(rowId), false, optionId);
    if (fetched && fetched->Count() > 0) {
      // The model takes the table over, hence the release. The row is looked up again through the
      // model because fetched is empty from here on.
      model->SetTable(fetched.release(), true, false);
      row = model->GetTable()->FindRowById(rowId);
    }
  }
  if (model) model->SetActRow(row);
  TReportManager::PrintReport(report, manager.get());
  return true;
}

// Without an option manager there is no refresh to wait for. With one, a pending refresh refuses
// the start, as the rows could still change under the report.
bool TReportWindows::BeginReport(TPObject* optionManager) {
  TOptionManager* manager = ManagerOf(optionManager);
  if (!manager) return true;
  return !manager->IsRefreshPending();
}

// BeginReport only asks and holds nothing, so there is nothing to release here.
void TReportWindows::EndReport(TPObject*) {}

QString TReportWindows::Caption(TPObject* optionManager) {
  TOptionManager* manager = ManagerOf(optionManager);
  return manager ? manager->GetCaption() : QString();
}

// The order of steps matters: the report's defaults and the languages are set first,
// BuildOptionsForm then builds the form, and saved settings are loaded into the built form before
// it is shown.
void TReportWindows::ShowPrintOptions(TReportMaker* maker) {
  if (!maker) return;
  TSysReportDst* report = maker->Report();
  TDataBaseModelDst* model = maker->Model();
  std::unique_ptr<TPrintReportForm> form =
      TPrintReportForm::CreateForMaker(QApplication::activeWindow(), maker);
  if (report) {
    form->MarkingMode = report->GetOriginalCopyMarking();
    form->DefaultCopyCount = report->GetCopyCount();
    form->RowMode = report->GetReportType();
    if (TJsonValue* languages = report->FindChild(QStringLiteral("language"))) {
      // Entries beyond kMaxLanguages are left out, and an entry without an id still counts towards
      // that limit. Ids and titles are appended together, so the same index in both lists means
      // the same language.
      for (int i = 0; i < languages->Count() && i < TPrintReportForm::kMaxLanguages; ++i) {
        TJsonValue* item = languages->GetItem(i);
        TJsonValue* id =
            item ? item->FindChild(QStringLiteral("id_sys_const_list-language")) : nullptr;
        TJsonValue* title = item ? item->FindChild(QStringLiteral("title")) : nullptr;
        if (!id) continue;
        form->LanguageIds.append(id->GetInt64());
        // A language without a title is shown by its id, for example "5".
        form->LanguageTitles.append(title ? title->GetString() : QString::number(id->GetInt64()));
      }
    }
    form->setWindowTitle(report->GetName());
    form->SetTitle(report->GetName());
  }
  // Printing the checked rows is offered only when the model has a selection. The maker starts
  // from the same value, so form and maker agree before the user changes anything.
  form->RowsOffered = model && model->Selection().HasSelection();
  maker->SelectionMode = form->RowsOffered;
  form->BuildOptionsForm();
  // Settings are stored under the report's id, so without a report there is nothing to load or
  // save.
  const bool keep = report && report->SavesSettings();
  if (keep) form->LoadPrintSettings(report->GetRowId());
  form->ShowEditModal();
  // The way the form was closed is not looked at before saving.
  if (keep) form->SavePrintSettings(report->GetRowId());
}

// The preview is a local object that borrows the canvas and the maker, so it has to run modally
// and both must last until it closes.
void TReportWindows::ShowPreview(TReportMaker* maker, TPreviewCanvasGraph* canvas) {
  if (!maker) return;
  TPreview preview;
  preview.SetPreviewCanvas(canvas);
  preview.SetMaker(maker);
  TModal::Execute(&preview, QStringLiteral("TPreview"), preview.windowTitle());
}

// False means that the questions were not confirmed. True with null parameters means that there
// was nothing to ask. Otherwise the object is a TDataResolver when the report's conditions were
// asked, or a TDataEditManager when a parameter form was shown, and the caller owns it.
bool TReportWindows::AskParameters(TSysReportDst* report, std::unique_ptr<TPObject>& parameters) {
  // Cleared first, so that values from an earlier run cannot be taken for the answers of this one.
  parameters.reset();
  if (!report) return true;
  if (report->GetParamsEditFormId() <= 0) {
    // Without a parameter form the report's "params" conditions ask through a filter form.
    TJsonValue* params = report->GetParams();
    if (!params || params->Count() == 0) return true;
    std::unique_ptr<TDataResolver> form = TDataResolver::CreateFromJson(params, nullptr);
    if (!form) return true;
    if (!form->ShowFilterForm()) return false;
    parameters = std::move(form);
    return true;
  }
  TFormEditThemeOverride theme;
  theme.Caption = report->GetName();
  theme.Title = report->GetName();
  theme.ConfirmCaption = QStringLiteral("Dalej");
  std::unique_ptr<TDataDefinitionList> definitions;
  std::unique_ptr<TDataEditManager> buffer =
      TStandardFormEdit::ShowFormEditModal(&theme, report->GetParamsEditFormId(), definitions);
  if (!buffer) return false;
  parameters = std::move(buffer);
  return true;
}
