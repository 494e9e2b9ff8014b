/*
 * Default implementations of the editor factories: each returns nullptr until an installed library
 * overrides it.
 */
#include "editing/EditComponents.h"

IDataEditComponent* IEditComponents::CreateEditor(const TEditorRequest&, TPComponent*) {
  return nullptr;
}

IDataEditComponent* IEditComponents::PutEditor(const TEditorRequest&, TPObject*) { return nullptr; }

TPComponent* IColumnFilterEditors::CreateFilterEditor(TColumnFilterKind) { return nullptr; }
