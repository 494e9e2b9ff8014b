/*
 * Implements a field value that holds no data but owns an option manager, through which it reports
 * its row count and row-count kind. The manager works with a layout cache that is either given
 * from outside or made and kept here.
 */
#include "editing/OptionValues.h"

#include "datamodel/DataDefinition.h"
#include "datamodel/GridData.h"
#include "datamodel/LayoutRowCache.h"
#include "editing/DataModel.h"
#include "editing/EditBuffer.h"
#include "platform/PObject.h"

TOptionData::TOptionData() { FKind = TJsonKind::jkArray; }

TOptionData::~TOptionData() {
  // Raised before the manager goes, so that code reaching the value during the teardown sees
  // IsClosing and makes no new manager.
  FClosing = true;
  FManager.reset();
  FOwnCache.reset();
}

QString TOptionData::GetDisplayText(const TFormatArgs&) { return QStringLiteral("(...)"); }

void TOptionData::PaintCell(const QRect& rect, IValueCanvas* canvas) {
  if (canvas) canvas->TextRect(rect, rect.left() + 2, rect.top() + 2, GetText());
}

void TOptionData::MeasureWidth(IValueCanvas*, int& width, TDataTextType) { width = 50; }

bool TOptionData::Validate(IErrorReason*& reason) {
  reason = nullptr;
  return true;
}

quint8 TOptionData::GetRowCountKind() {
  if (const quint8 own = TDataDstAbs::GetRowCountKind()) return own;
  TDataDefinition* definition = GetDefinition();
  // With a definition kind of 3 the manager is asked with 3 as its fallback, and without a manager
  // 3 is the answer. A missing definition or a kind of 0 gives 1.
  const quint8 fallback = definition && definition->RowCountKind ? definition->RowCountKind : 1;
  IValueManager* manager = GetValueManager();
  return manager ? manager->GetComponentRowCountKind(fallback) : fallback;
}

int TOptionData::GetShownRowCount() {
  IValueManager* manager = GetValueManager();
  TDataBaseModelDst* model = manager ? manager->GetModel() : nullptr;
  TGridDataAbs* grid = model ? model->GetGridData() : nullptr;
  return grid ? grid->GetRowCount() : 0;
}

void TOptionData::SetManager(std::unique_ptr<TPObject> manager) { FManager = std::move(manager); }

IValueManager* TOptionData::GetValueManager() const {
  return dynamic_cast<IValueManager*>(FManager.get());
}

TCacheLayoutTable* TOptionData::LayoutCacheForManager() {
  if (auto* given = dynamic_cast<TCacheLayoutTable*>(GetLayoutCache())) return given;
  // Made once and then reused, so later calls get the same cache as long as none is given.
  if (!FOwnCache) FOwnCache = std::make_unique<TCacheLayoutTable>();
  return FOwnCache.get();
}
