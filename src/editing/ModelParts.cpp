#include "editing/ModelParts.h"

#include "datamodel/GridRow.h"
#include "platform/PException.h"

namespace {

[[noreturn]] void NotInstalled() {
  throw PException(QStringLiteral("Filter parts are not available."));
}

}  // namespace

std::unique_ptr<TValueSetConditionAbs> IModelParts::CreateValueInSetCondition(TFieldDstAbs*) {
  NotInstalled();
}

std::unique_ptr<TCompoundConditionAbs> IModelParts::CreateCompoundCondition(bool) {
  NotInstalled();
}

std::unique_ptr<TRowSelectionAbs> IModelParts::CreateRowSelection() { NotInstalled(); }

std::unique_ptr<TColumnFilterEditAbs> IModelParts::CreateSimpleFilterEdit() { return nullptr; }

std::unique_ptr<TColumnFilterEditAbs> IModelParts::CreateColumnFilterEdit(IGridColumn*) {
  return nullptr;
}

QString IModelParts::GetColumnFilterKey(IGridColumn* column) {
  return column ? column->Name : QString();
}

bool IModelParts::FiltersByPeriod(IGridColumn*) { return false; }
