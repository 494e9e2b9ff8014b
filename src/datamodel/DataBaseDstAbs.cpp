#include "datamodel/DataBaseDstAbs.h"

namespace {
TDataBaseDstAbs* GDescriptor = nullptr;
bool GCollectingRowIds = false;
}  // namespace

TDataBaseDstAbs* TDataBaseDstAbs::Instance() { return GDescriptor; }

void TDataBaseDstAbs::SetInstance(TDataBaseDstAbs* descriptor) { GDescriptor = descriptor; }

bool IsCollectingRowIds() { return GCollectingRowIds; }

void SetCollectingRowIds(bool collecting) { GCollectingRowIds = collecting; }
