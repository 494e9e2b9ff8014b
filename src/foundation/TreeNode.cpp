#include "foundation/TreeNode.h"

#include <algorithm>
#include <vector>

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

void TPNode::ReserveChildren(int aCount) {
  if (aCount <= 0) return;
  if (!FChildren) FChildren = std::make_unique<QList<TPNodeAbs*>>();
  FChildren->reserve(aCount);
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
  if (!FOwnsChildren) {
    FChildren->clear();
    return;
  }
  // A parent chain from the server may be hundreds of thousands deep: the owned subtree is
  // freed from a list of its own, each node emptied of its children before it goes, so that
  // no destructor frees another.
  std::vector<TPNodeAbs*> pending(FChildren->rbegin(), FChildren->rend());
  FChildren->clear();
  while (!pending.empty()) {
    TPNodeAbs* node = pending.back();
    pending.pop_back();
    // A leaf goes at once: most nodes are leaves, and the cast is dearer than the rest.
    if (node->ChildCount() == 0) {
      delete node;
      continue;
    }
    if (auto* plain = dynamic_cast<TPNode*>(node);
        plain && plain->FOwnsChildren && plain->FChildren) {
      pending.insert(pending.end(), plain->FChildren->rbegin(), plain->FChildren->rend());
      plain->FChildren->clear();
    }
    delete node;
  }
}

void TPNode::SortChildren(const TNodeComparer& aComparer) {
  // Walks the subtree from a list of its own rather than by recursion (deep parent chains).
  std::vector<TPNodeAbs*> pending{this};
  while (!pending.empty()) {
    TPNodeAbs* node = pending.back();
    pending.pop_back();
    auto* plain = dynamic_cast<TPNode*>(node);
    if (!plain) {
      node->SortChildren(aComparer);
      continue;
    }
    if (!plain->FChildren) continue;
    std::stable_sort(
        plain->FChildren->begin(), plain->FChildren->end(),
        [&aComparer](TPNodeAbs* left, TPNodeAbs* right) { return aComparer(left, right) < 0; });
    pending.insert(pending.end(), plain->FChildren->begin(), plain->FChildren->end());
  }
}

void TPNode::Release(TPNodeAbs* aChild) {
  if (FOwnsChildren) delete aChild;
}
