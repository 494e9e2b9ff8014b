/*
 * Lets printed tables reach option managers through plain object pointers: each is cast back to
 * its real type, and a null or foreign object yields null or an empty string. LayoutManager looks
 * in the print's window layout first, then among the managers already made for that print, and
 * makes one last. FMade owns the made ones, one list per print.
 */
#include "options/PrintTables.h"

#include "filters/CompoundConditions.h"
#include "filters/FilterResolver.h"
#include "forms/LayoutForm.h"
#include "options/OptionManager.h"
#include "options/OptionManagerList.h"
#include "print/PrintObjects.h"

namespace {

// The name is compared without regard to case; entries that are no option managers are skipped,
// and the first match wins.
TOptionManagerAbs* FindIn(const QList<TPObject*>& managers, const QString& name, qint64 optionId) {
  for (TPObject* item : managers) {
    auto* manager = dynamic_cast<TOptionManagerAbs*>(item);
    if (manager && manager->GetOptionId() == optionId &&
        manager->GetComponentName().compare(name, Qt::CaseInsensitive) == 0)
      return manager;
  }
  return nullptr;
}

}  // namespace

TPrintTableManagers::TPrintTableManagers() = default;
TPrintTableManagers::~TPrintTableManagers() = default;

TDataBaseModelDst* TPrintTableManagers::ManagerModel(TPObject* optionManager) {
  auto* manager = dynamic_cast<TOptionManagerAbs*>(optionManager);
  return manager ? manager->GetModel() : nullptr;
}

QString TPrintTableManagers::FilterDescription(TPObject* optionManager) {
  auto* manager = dynamic_cast<TOptionManagerAbs*>(optionManager);
  TFilterResolverAbs* resolver = manager ? manager->GetFilterResolver() : nullptr;
  TFilterResolver* conditionResolver = resolver ? resolver->GetConditionResolver() : nullptr;
  TAndCondition* conditions =
      conditionResolver ? conditionResolver->GetClientConditions() : nullptr;
  return conditions && !conditions->IsEmpty() ? conditions->GetDescription() : QString();
}

// The view id serves only the making: a manager found by name and option is returned whatever its
// view. The caller must not delete the result.
TPObject* TPrintTableManagers::LayoutManager(TPrintManagerAbs* print, const QString& name,
                                             qint64 viewId, qint64 optionId, bool create,
                                             bool linkUnnamed, TReportComponentData*) {
  auto* layout = print ? dynamic_cast<TLayoutForm*>(print->Layout()) : nullptr;
  if (!layout) return nullptr;
  if (TOptionManagerAbs* found = FindIn(layout->OptionManagers, name, optionId)) return found;
  // A first lookup for a print adds its list even when create is false; such an empty list adds 0
  // to MadeCount.
  std::unique_ptr<TOptionComponentsList>& made = FMade[print];
  if (!made) made = std::make_unique<TOptionComponentsList>();
  if (TOptionManagerAbs* found = made->FindComponent(name, optionId)) return found;
  if (!create) return nullptr;
  auto* owner = dynamic_cast<TOptionManagerAbs*>(print->OptionManager());
  std::unique_ptr<TOptionManagerAbs> manager = TOptionManagerFactory::CreateForComponent(
      owner ? owner->GetLayoutCache() : nullptr, nullptr, nullptr, QString(), nullptr, 1, name,
      viewId, optionId);
  if (!manager) return nullptr;
  manager->SetLayout(layout);
  // Rows in the print's order without touching the window's grid: the unnamed manager of the
  // option keeps its own sort.
  static_cast<void>(linkUnnamed);
  TOptionManagerAbs* result = manager.get();
  made->Add(std::move(manager));
  return result;
}

// Destroys the managers made for this print, so pointers to them that LayoutManager returned end
// here.
void TPrintTableManagers::ReleaseManagers(TPrintManagerAbs* print) { FMade.erase(print); }

int TPrintTableManagers::MadeCount() const {
  int count = 0;
  for (const auto& [print, list] : FMade) count += list ? list->Count() : 0;
  return count;
}
