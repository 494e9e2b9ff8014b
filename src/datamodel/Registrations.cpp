/*
 * Ties the server's numeric kinds to classes: two fixed tables pair a kind's id with a class name,
 * and the register functions carry them into a registry. Each walks its table in order, asks the
 * matching service for the class of that name and enters it under the row's key when one is
 * offered. CreateActionObject then makes objects by the action's type key, so the registry has to
 * be filled first; a type that is not in it ends in a log line and nullptr.
 */
#include "datamodel/Registrations.h"

#include "datamodel/SysTables.h"
#include "foundation/Log.h"
#include "foundation/Services.h"

const std::vector<TRegistration>& ActionTypeRegistrations() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold it.
  static const std::vector<TRegistration> rows = {
      {QStringLiteral("22"), QStringLiteral("TBrowseAction")},
      {QStringLiteral("23"), QStringLiteral("TCommandAction")},
      {QStringLiteral("51"), QStringLiteral("TPredefinedAction")},
      {QStringLiteral("92"), QStringLiteral("TPrintAction")},
      {QStringLiteral("207"), QStringLiteral("TFileExportAction")},
      {QStringLiteral("218"), QStringLiteral("TInsertToOptionAction")},
      {QStringLiteral("221"), QStringLiteral("TChildRowEditAction")},
      {QStringLiteral("264"), QStringLiteral("TCalculateEditFormAction")},
      {QStringLiteral("304"), QStringLiteral("TFileImportAction")},
      {QStringLiteral("355"), QStringLiteral("TExternalQueryAction")},
      {QStringLiteral("439"), QStringLiteral("TShowRowAction")},
      {QStringLiteral("440"), QStringLiteral("TEditRowAction")},
      {QStringLiteral("516"), QStringLiteral("TEditSheetAction")},
  };
  return rows;
}

const std::vector<TRegistration>& PrintObjectRegistrations() {
  // Look-up goes by key, so one class may stand under several: 55 and 274 each get their own entry
  // for TPrintSpaceObject.
  static const std::vector<TRegistration> rows = {
      {QStringLiteral("54"), QStringLiteral("TPrintTextObject")},
      {QStringLiteral("55"), QStringLiteral("TPrintSpaceObject")},
      {QStringLiteral("56"), QStringLiteral("TPrintGridObject")},
      {QStringLiteral("57"), QStringLiteral("TPrintLineObject")},
      {QStringLiteral("58"), QStringLiteral("TPrintTableObject")},
      {QStringLiteral("70"), QStringLiteral("TPrintNewPageObject")},
      {QStringLiteral("91"), QStringLiteral("TPrintFrameObject")},
      {QStringLiteral("143"), QStringLiteral("TPrintGroupGridObject")},
      {QStringLiteral("167"), QStringLiteral("TPrintPitAreaObject")},
      {QStringLiteral("168"), QStringLiteral("TPrintPitEditObject")},
      {QStringLiteral("173"), QStringLiteral("TPrintPitTextObject")},
      {QStringLiteral("174"), QStringLiteral("TPrintPitCheckObject")},
      {QStringLiteral("271"), QStringLiteral("TPrintImageObject")},
      {QStringLiteral("274"), QStringLiteral("TPrintSpaceObject")},
  };
  return rows;
}

// An unassigned class is the answer for an unknown name; RegisterActionClasses tests for it and
// passes the row over.
TComponentClass IActionClasses::FindActionClass(const QString&) { return TComponentClass(); }

TPClass IPrintObjectClasses::FindPrintObjectClass(const QString&) { return TPClass(); }

QStringList RegisterActionClasses(TRTTIComponentList* registry) {
  QStringList registered;
  if (!registry) return registered;
  for (const TRegistration& row : ActionTypeRegistrations()) {
    TComponentClass actionClass = Service<IActionClasses>().FindActionClass(row.className);
    // The key stays out of the answer as well, so comparing the answer with the table shows which
    // kinds have no class.
    if (!actionClass.IsAssigned()) continue;
    registry->RegisterClass(row.key, actionClass);
    registered.append(row.key);
  }
  return registered;
}

QStringList RegisterPrintObjectClasses(TRTTIObjectList* registry) {
  QStringList registered;
  if (!registry) return registered;
  for (const TRegistration& row : PrintObjectRegistrations()) {
    TPClass printClass = Service<IPrintObjectClasses>().FindPrintObjectClass(row.className);
    if (!printClass.IsAssigned()) continue;
    registry->RegisterClass(row.key, printClass);
    registered.append(row.key);
  }
  return registered;
}

TPObject* CreateActionObject(TRTTIComponentList* registry, TSysActionDst* action,
                             TComponentOwner* owner) {
  if (!registry || !action) return nullptr;
  // The registry is asked with the same decimal text the table uses: an action of type "22" gets
  // the class registered for TBrowseAction.
  TPObject* made = registry->CreateByName(action->GetActionTypeKey(), owner);
  if (!made)
    TGlobalLogger::LogInfo(QStringLiteral("Brak klasy akcji typu ") + action->GetActionTypeKey() +
                           QStringLiteral(" (akcja ") + QString::number(action->GetRowId()) + u')');
  return made;
}
