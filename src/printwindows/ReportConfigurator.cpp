/*
 * Connects the component configuration dialog to a report maker's report and to the saved print
 * settings of that report. Configure puts a store over the maker on the stack, hands it to the
 * dialog and, when the dialog closes, passes the chosen setting id back to the caller. Through the
 * store the dialog can list, load and save settings, or build the report again from JSON that was
 * not saved. Both rebuild paths act on the maker's own print manager and report, so their effect
 * outlasts the dialog.
 */
#include "printwindows/ReportConfigurator.h"

#include <QtWidgets/QApplication>

#include "datamodel/AccessRight.h"
#include "datamodel/DataBaseDst.h"
#include "datamodel/DefinitionTables.h"
#include "datamodel/TableRow.h"
#include "datamodel/UserConfig.h"
#include "editing/EditBuffer.h"
#include "forms/FormEdit.h"
#include "foundation/JsonParser.h"
#include "foundation/libMessages.h"
#include "print/PrintManager.h"
#include "print/ReportMaker.h"
#include "print/ReportManager.h"
#include "ui/IVelmora.h"

namespace {

constexpr qint64 kSaveFormId = 46;

// The saved settings of one report, as the selector lists them.
class TReportSettingRows : public TPrintReportConditionConfig {
public:
  using TReportConditionConfig::Select;
};

// Gives an empty string both for a null row and for a row without a "value" child, so a caller
// cannot tell the two apart.
QString StoredJson(TTableRowDstAbs* row) {
  TJsonValue* value = row ? row->FindChild(QStringLiteral("value")) : nullptr;
  if (!value) return QString();
  // Kept either as an object or as its JSON text.
  if (value->FindObject()) return value->GetJson();
  return value->GetString();
}

// A null buffer or a form without the named field is skipped silently, so the save form may lack
// some of these fields.
void SetField(TDataEditManager* buffer, const QString& name, const QString& text) {
  if (TDataDstAbs* value = buffer ? buffer->GetValueByName(name) : nullptr) value->SetText(text);
}

// False is written as empty text, not as "0".
void SetFlagField(TDataEditManager* buffer, const QString& name, bool flag) {
  if (TDataDstAbs* value = buffer ? buffer->GetValueByName(name) : nullptr)
    value->SetText(flag ? QStringLiteral("1") : QString());
}

}  // namespace

TMakerConfigStore::TMakerConfigStore(TReportMaker* maker) : FMaker(maker) {}

// Yields 0 without a maker or report; the queries below then run with report id 0 instead of
// failing.
qint64 TMakerConfigStore::ReportId() const {
  TSysReportDst* report = FMaker ? FMaker->Report() : nullptr;
  return report ? report->GetRowId() : 0;
}

// Ids and names are copied out because the row source is local to this call. For report 12 the
// condition reads "( id_sys_report = 12 )".
std::vector<IReportConfigStore::TSavedSetting> TMakerConfigStore::SavedSettings() {
  std::vector<TSavedSetting> settings;
  TReportSettingRows rows;
  for (TTableRowDstAbs* row : rows.Select(QStringLiteral("( id_sys_report = ") +
                                          QString::number(ReportId()) + QStringLiteral(" )")))
    settings.push_back({row->GetRowId(), row->GetChildString(QStringLiteral("name"))});
  return settings;
}

// When no row is found the result is empty and the three output arguments keep the caller's
// values.
QString TMakerConfigStore::LoadSetting(qint64 id, QString& name, bool& isDefault,
                                       QString& description) {
  TPrintReportConditionConfig config;
  TTableRowDstAbs* row = config.FindPrintCondition(QString(), false, id, ReportId());
  if (!row) return QString();
  name = row->GetChildString(QStringLiteral("name"));
  isDefault = row->GetChildBoolean(QStringLiteral("default_settings"));
  description = row->GetChildString(QStringLiteral("description"));
  return StoredJson(row);
}

// The three arguments both prefill the form and receive its result. They change only after a
// confirmed edit; on every false return they are as the caller passed them.
bool TMakerConfigStore::AskSaveDetails(QString& name, QString& description, bool& isDefault) {
  std::unique_ptr<TStandardFormEdit> window = TStandardFormEdit::CreateForFormEdit(0, kSaveFormId);
  if (!window) {
    ShowInfo(
        QStringLiteral("Zapisanie ustawień nie jest możliwe!<br>Należy zaktualizować "
                       "program do najnowszej wersji"));
    return false;
  }
  TSysReportDst* report = FMaker ? FMaker->Report() : nullptr;
  // A blank name is prefilled with the report's name, while a name with visible text goes in
  // unchanged.
  SetField(window->EditBuffer, QStringLiteral("name"),
           name.trimmed().isEmpty() && report ? report->GetName() : name);
  SetField(window->EditBuffer, QStringLiteral("description"), description);
  SetFlagField(window->EditBuffer, QStringLiteral("default_settings"), isDefault);
  TFormEditThemeOverride theme;
  theme.Title = QStringLiteral("Zapisanie ustawień wydruku");
  // The window is moved away here, so neither it nor its EditBuffer may be used afterwards.
  std::unique_ptr<TJsonValue> data =
      TStandardFormEdit::TakeConfirmedData(std::move(window), &theme);
  // Both pointers point into the tree owned by data, so the texts must be read before data goes
  // out of scope.
  TJsonValue* form = data ? data->FindChild(QStringLiteral("form_edit_data")) : nullptr;
  TJsonValue* edited = form ? form->FindChild(QStringLiteral("edited_data")) : nullptr;
  if (!edited) return false;
  name = edited->GetChildString(QStringLiteral("name"));
  description = edited->GetChildString(QStringLiteral("description"));
  isDefault = edited->GetChildBoolean(QStringLiteral("default_settings"));
  return true;
}

qint64 TMakerConfigStore::StoreSetting(const QString& name, bool isDefault, qint64 id,
                                       const QString& description, const QString& json,
                                       bool& created) {
  TAccessRight* rights = TAccessRight::Installed();
  // Without installed access rights the row is stored under user 0.
  const QString user = QString::number(rights ? rights->GetUserId() : 0);
  // The row keeps the configuration's members and puts its own braces round them.
  QString members = json.trimmed();
  // For example {"report":{}} becomes "report":{} here; text lacking either outer brace is stored
  // just trimmed.
  if (members.startsWith(u'{') && members.endsWith(u'}'))
    members = members.mid(1, members.size() - 2);
  TPrintReportConditionConfig config;
  qint64 settingId = id;
  config.FillPrintRow(name, isDefault, settingId, created, description, members, user, ReportId());
  return settingId;
}

void TMakerConfigStore::ApplyInMemory(const QString& json) {
  TPrintManager* manager = FMaker ? FMaker->PrintManager() : nullptr;
  TSysReportDst* report = FMaker ? FMaker->Report() : nullptr;
  if (!manager || !report) return;
  // Stays null for blank JSON, JSON that does not parse or JSON without a "report" member; the
  // report is then still rebuilt, with null overrides. The member is cloned because the parsed
  // tree ends with this function.
  std::unique_ptr<TJsonValue> overrides;
  TJsonValue parsed;
  if (!json.trimmed().isEmpty() && TJsonParser::Parse(json, &parsed))
    if (TJsonValue* object = parsed.FindChild(QStringLiteral("report")))
      overrides = object->Clone();
  manager->SetOverrides(std::move(overrides));
  // The flag is raised just around this build, which gets setting id 0 because the configuration
  // comes from the overrides set above. Lowering it afterwards keeps it from carrying over into
  // later builds.
  manager->KeepOverrides = true;
  manager->ClearObjectLists();
  TReportManager::BuildReport(report, manager, 0, QString());
  manager->KeepOverrides = false;
}

// Unlike ApplyInMemory, this names the setting by id and leaves the keep flag down. The object
// lists are cleared before building here as well.
void TMakerConfigStore::Rebuild(qint64 settingId) {
  TPrintManager* manager = FMaker ? FMaker->PrintManager() : nullptr;
  TSysReportDst* report = FMaker ? FMaker->Report() : nullptr;
  if (!manager || !report) return;
  manager->KeepOverrides = false;
  manager->ClearObjectLists();
  TReportManager::BuildReport(report, manager, settingId, QString());
}

void TMakerConfigStore::Preview() {
  if (FMaker) FMaker->Preview();
}

// templateId goes in as the setting to open and may come back changed even when the result is
// false, so callers should read it in both cases. Without a maker or report it stays untouched.
bool TReportConfigurator::Configure(TReportMaker* maker, qint64& templateId) {
  TSysReportDst* report = maker ? maker->Report() : nullptr;
  if (!report) return false;
  // Declared before the dialog, which is given a reference to it, so that the store is destroyed
  // after the dialog.
  TMakerConfigStore store(maker);
  std::unique_ptr<TTreeReportComponentManager> dialog =
      TTreeReportComponentManager::CreateForReport(store, QStringLiteral("Ustawienia"),
                                                   QStringLiteral("Dostępne komponenty"),
                                                   QApplication::activeWindow());
  // Without installed rights the viewer keeps its default flags.
  TReportConfigTree::TViewer viewer;
  if (TAccessRight* rights = TAccessRight::Installed()) {
    viewer.isAdmin = rights->IsAdmin();
    viewer.inGroupOne = rights->IsInGroup1();
  }
  TJsonValue* components = report->GetComponentList();
  dialog->LoadComponentList(report->GetName(), components ? components->GetJson() : QString(),
                            viewer);
  const bool saved = dialog->ShowConfiguration(templateId);
  // Cancelling keeps whatever was last saved or previewed; a save names the setting in use.
  if (saved || dialog->SettingsListChanged()) templateId = dialog->SettingId();
  return saved;
}
