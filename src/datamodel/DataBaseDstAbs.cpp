/*
 * Holds the process-wide descriptor pointer and the row-id collecting flag, both plain globals
 * without locking, and builds and moves table references. A reference made here carries either a
 * kept pointer or an owned table, and moving it leaves the source empty.
 */
#include "datamodel/DataBaseDstAbs.h"

#include <utility>

#include "datamodel/TableDst.h"

namespace {
TDataBaseDstAbs* GDescriptor = nullptr;
bool GCollectingRowIds = false;
}  // namespace

TDataBaseDstAbs* TDataBaseDstAbs::Instance() { return GDescriptor; }

void TDataBaseDstAbs::SetInstance(TDataBaseDstAbs* descriptor) { GDescriptor = descriptor; }

bool IsCollectingRowIds() { return GCollectingRowIds; }

void SetCollectingRowIds(bool collecting) { GCollectingRowIds = collecting; }

// --- TTableRef ---------------------------------------------------------------------------------

TTableRef::TTableRef(TTableRef&& other) noexcept
    : FKept(std::exchange(other.FKept, nullptr)), FFetched(std::move(other.FFetched)) {}

TTableRef& TTableRef::operator=(TTableRef&& other) noexcept {
  FKept = std::exchange(other.FKept, nullptr);
  FFetched = std::move(other.FFetched);
  return *this;
}

// Defined here, where TTableDst is complete, because destroying FFetched deletes the table and the
// header only forward-declares the type.
TTableRef::~TTableRef() = default;

TTableRef TTableRef::Kept(TTableDst* table) {
  TTableRef ref;
  ref.FKept = table;
  return ref;
}

TTableRef TTableRef::Fetched(std::unique_ptr<TTableDst> table) {
  TTableRef ref;
  ref.FFetched = std::move(table);
  return ref;
}

std::unique_ptr<TTableDst> TTableRef::TakeFetched() { return std::move(FFetched); }
