#include "foundation/TreeNode.h"

#include <algorithm>

TPNode::~TPNode() {
  if (!FChildren) return;
  // Children that live on must not point back at a freed node.
  if (!FOwnsChildren)
    for (TPNodeAbs* child : *FChildren)
      if (child->GetParent() == this) child->SetParent(nullptr);
  ClearChildren();
}

int TPNode::AddChild(TPNodeAbs* aNode) {
  if (!FChildren) FChildren = std::make_unique<QList<TPNodeAbs*>>();
  aNode->SetParent(this);
  FChildren->append(aNode);
  return static_cast<int>(FChildren->size()) - 1;
}

void TPNode::DeleteChild(int aIndex) {
  TPNodeAbs* child = FChildren->takeAt(aIndex);
  Release(child);
}

int TPNode::RemoveChild(TPNodeAbs* aNode) {
  if (!FChildren) return -1;
  int index = static_cast<int>(FChildren->indexOf(aNode));
  if (index >= 0) DeleteChild(index);
  return index;
}

void TPNode::ClearChildren() {
  if (!FChildren) return;
  while (!FChildren->isEmpty()) Release(FChildren->takeLast());
}

void TPNode::SortChildren(const TNodeComparer& aComparer) {
  if (!FChildren) return;
  std::stable_sort(
      FChildren->begin(), FChildren->end(),
      [&aComparer](TPNodeAbs* left, TPNodeAbs* right) { return aComparer(left, right) < 0; });
  for (TPNodeAbs* child : *FChildren) child->SortChildren(aComparer);
}

void TPNode::Release(TPNodeAbs* aChild) {
  if (FOwnsChildren) delete aChild;
}
