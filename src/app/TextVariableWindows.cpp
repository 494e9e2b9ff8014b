/*
 * Answers the text variables' questions about windows by first resolving the object they pass to
 * an option manager or a data model. ManagerOf and ModelOf do that resolving, and the other
 * methods read one property from the result. An object that cannot be resolved, null included,
 * gives null, zero, false or an empty string instead of an error. The pointers handed out belong
 * to the managers, models and layouts they come from.
 */
#include "app/TextVariableWindows.h"

#include "datamodel/DataBaseDst.h"
#include "datamodel/SysTables.h"
#include "editing/DataModel.h"
#include "filters/CompoundConditions.h"
#include "filters/ConditionFilters.h"
#include "filters/Conditions.h"
#include "forms/LayoutForm.h"
#include "options/OptionManager.h"

namespace {

// Tries the object as a model first, so a model that no option manager owns still gives its act
// row, though ManagerOf finds nothing for it.
TDataBaseModelDst* ModelOf(TPObject* object) {
  if (auto* model = dynamic_cast<TDataBaseModelDst*>(object)) return model;
  TOptionManagerAbs* manager = TOptionTextVariableWindows::ManagerOf(object);
  return manager ? manager->GetModel() : nullptr;
}

}  // namespace

// Casting a null pointer gives null, so callers may pass null. A model leads to its owner, and the
// owner may itself answer that it is no option manager.
TOptionManagerAbs* TOptionTextVariableWindows::ManagerOf(TPObject* object) {
  if (auto* manager = dynamic_cast<TOptionManagerAbs*>(object)) return manager;
  auto* model = dynamic_cast<TDataBaseModelDst*>(object);
  IDataModelOwner* owner = model ? model->GetOwner() : nullptr;
  return owner ? dynamic_cast<TOptionManagerAbs*>(owner->AsOptionManager()) : nullptr;
}

TTableRowDstAbs* TOptionTextVariableWindows::ActRowOf(TPObject* optionManager) {
  TDataBaseModelDst* model = ModelOf(optionManager);
  return model ? model->GetActRow() : nullptr;
}

TPObject* TOptionTextVariableWindows::MasterOf(TPObject* optionManager) {
  TOptionManagerAbs* manager = ManagerOf(optionManager);
  return manager ? manager->GetMasterManager() : nullptr;
}

QString TOptionTextVariableWindows::TitleOf(TPObject* optionManager) {
  TOptionManagerAbs* manager = ManagerOf(optionManager);
  return manager ? manager->GetCaption() : QString();
}

// Zero means that no manager was found.
qint64 TOptionTextVariableWindows::OptionIdOf(TPObject* optionManager) {
  TOptionManagerAbs* manager = ManagerOf(optionManager);
  return manager ? manager->GetOptionId() : 0;
}

TPObject* TOptionTextVariableWindows::LayoutOf(TPObject* optionManager) {
  TOptionManagerAbs* manager = ManagerOf(optionManager);
  return manager ? manager->GetLayout() : nullptr;
}

// The name is translated to an option row through the descriptor, and managers are then compared
// by id. When several managers of the layout show the same option, the first in the layout's order
// wins.
TPObject* TOptionTextVariableWindows::FindOptionManager(TPObject* layout,
                                                        const QString& optionName) {
  auto* managers = dynamic_cast<TLayoutAbs*>(layout);
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  TSysOptionDst* option = descriptor ? descriptor->FindSysOptionByName(optionName) : nullptr;
  if (!managers || !option) return nullptr;
  for (TPObject* object : managers->OptionManagers) {
    TOptionManagerAbs* manager = ManagerOf(object);
    if (manager && manager->GetOptionId() == option->GetRowId()) return manager;
  }
  return nullptr;
}

TCacheLayoutTableAbs* TOptionTextVariableWindows::RowCacheOf(TPObject* managerOrLayout) {
  // Once a manager is found its answer is final, even a null cache; the layout search below is
  // only for objects that lead to no manager.
  if (TOptionManagerAbs* manager = ManagerOf(managerOrLayout)) return manager->GetLayoutCache();
  // A layout reads its related rows through the cache of the manager that owns the window, or
  // of its leading manager.
  auto* layout = dynamic_cast<TLayoutAbs*>(managerOrLayout);
  if (!layout) return nullptr;
  // The order sets the preference: the parent manager is asked first, and the main manager only
  // when the parent is missing or has no cache.
  for (TPObject* object : {layout->ParentManager, layout->MainManager})
    if (TOptionManagerAbs* manager = ManagerOf(object))
      if (TCacheLayoutTableAbs* cache = manager->GetLayoutCache()) return cache;
  return nullptr;
}

bool TOptionTextVariableWindows::FindFilterCondition(TPObject* optionManager,
                                                     const QString& fieldName,
                                                     TFilterCondition& condition) {
  // The window's filter is the one its resolver shows (and every select sends); a window
  // without one reads what its data model tests.
  auto* manager = dynamic_cast<TOptionManager*>(ManagerOf(optionManager));
  TModelConditionAbs* conditions = manager ? manager->GetShownConditions() : nullptr;
  // The fallback depends on there being no shown conditions at all. If they exist but none is for
  // the field, the model's filter is not consulted and the answer is false.
  if (!conditions) {
    TDataBaseModelDst* model = ModelOf(optionManager);
    auto* filter =
        model ? dynamic_cast<TConditionFilter*>(model->GetFilter(TModelFilterKind::fkCondition))
              : nullptr;
    conditions = filter ? filter->GetCondition() : nullptr;
  }
  ICondition* found = conditions ? ICondition::FindByFieldName(conditions, fieldName) : nullptr;
  // Leaves the caller's condition untouched, so it may be read only after a true result.
  if (!found) return false;
  // Clears what the caller's structure held before; otherwise values from an earlier call would
  // remain, and the multi-value branch would append to them.
  condition = TFilterCondition();
  if (auto* period = dynamic_cast<TFieldDateTimeCondition*>(found)) {
    condition.Kind = TFilterCondition::fkPeriod;
    condition.Start = period->GetStartDate();
    condition.End = period->GetEndDate();
  } else if (auto* single = dynamic_cast<TSingleValueCondition*>(found)) {
    condition.Kind = TFilterCondition::fkSingle;
    condition.Value = single->GetValue();
  } else if (auto* multi = dynamic_cast<TMultiValueCondition*>(found)) {
    // Values keep the condition's order: one holding 3 and 5 gives a list of 3, then 5.
    condition.Kind = TFilterCondition::fkMulti;
    for (int i = 0; i < multi->GetValueCount(); ++i) condition.Values.append(multi->GetValue(i));
  }
  // Also reached when the condition is of none of the three types; the result is then true with a
  // default-constructed structure.
  return true;
}
