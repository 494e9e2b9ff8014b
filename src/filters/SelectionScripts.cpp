/*
 * Passes a row selection on to the edit scripts, with the parent edit buffer the owner gives.
 */
#include "filters/SelectionScripts.h"

#include "datamodel/SysTables.h"
#include "editing/EditBuffer.h"
#include "editing/EditScript.h"

void TEditSelectionScripts::RunSelectionScripts(TSysOptionDst* option, TTableRowDstAbs* row,
                                                TPObject* owner, int mode) {
  // The cast to TSelectionKind below checks nothing, so the range is tested first.
  if (mode < 0 || mode > 3) return;
  auto* bufferOwner = dynamic_cast<IEditBufferOwner*>(owner);
  TDataEditManager* parent = bufferOwner ? bufferOwner->GetParentEditBuffer() : nullptr;
  TOptionScriptResult result;
  TEditScript::RunSelectionScripts(option, row, result, parent, static_cast<TSelectionKind>(mode));
}
