#pragma once
// The program's generic tree over a node class: it owns its root (and so every node), and makes
// the filtered, searched and copied trees that tree views show. Copies share what the nodes show
// (rows, models) but never the nodes themselves.

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/TreeNode.h"

template <class TNode>
class TPTree : public TPObject {
public:
  using TPredicate = std::function<bool(TNode* aNode)>;

  TPTree() = default;
  explicit TPTree(std::unique_ptr<TNode> aRoot) : FRoot(std::move(aRoot)) {}

  TNode* GetRoot() const { return FRoot.get(); }
  // Frees the old root and every node under it.
  void SetRoot(std::unique_ptr<TNode> aRoot) { FRoot = std::move(aRoot); }
  const QString& GetSearchText() const { return FSearchText; }

  // Frees every node under the root and forgets the search text; the root stays.
  void Clear() {
    if (FRoot) FRoot->ClearChildren();
    FSearchText.clear();
  }
  void ClearAll() {
    Clear();
    FRoot.reset();
  }

  // A bare copy of the node (CreateNode) with copies of all its descendants, in order.
  static std::unique_ptr<TNode> CopySubtree(TNode* aNode) {
    std::unique_ptr<TNode> copy = BareCopy(aNode);
    for (int i = 0; i < aNode->ChildCount(); ++i)
      copy->AddChild(CopySubtree(ChildOf(aNode, i)).release());
    return copy;
  }

  // The nodes the predicate accepts with the path down to them; a kept node keeps only those of
  // its descendants that lead to accepted nodes. Nil when nothing is accepted.
  std::unique_ptr<TNode> FilterKeepPaths(TNode* aNode) const {
    std::unique_ptr<TNode> copy;
    for (int i = 0; i < aNode->ChildCount(); ++i)
      if (std::unique_ptr<TNode> kept = FilterKeepPaths(ChildOf(aNode, i))) {
        if (!copy) copy = BareCopy(aNode);
        copy->AddChild(kept.release());
      }
    if (!copy && Accepts(aNode)) copy = BareCopy(aNode);
    return copy;
  }

  // As FilterKeepPaths, but an accepted node keeps its whole subtree, matching or not.
  std::unique_ptr<TNode> FilterKeepSubtrees(TNode* aNode) const {
    if (Accepts(aNode)) return aNode->IsLeaf() ? BareCopy(aNode) : CopySubtree(aNode);
    std::unique_ptr<TNode> copy;
    for (int i = 0; i < aNode->ChildCount(); ++i)
      if (std::unique_ptr<TNode> kept = FilterKeepSubtrees(ChildOf(aNode, i))) {
        if (!copy) copy = BareCopy(aNode);
        copy->AddChild(kept.release());
      }
    return copy;
  }

  bool MatchesSearchText(TNode* aNode) const { return aNode->MatchesText(FSearchText); }

  // A new tree of the nodes matching the text, with their paths.
  std::unique_ptr<TPTree> FilterBySearchText(const QString& aText) {
    FSearchText = aText;
    FPredicate = [this](TNode* node) { return MatchesSearchText(node); };
    return MakeFiltered(false);
  }

  // A new tree of the accepted nodes with their paths, or with their subtrees.
  std::unique_ptr<TPTree> Filter(bool aKeepSubtrees, TPredicate aPredicate) {
    FPredicate = std::move(aPredicate);
    return MakeFiltered(aKeepSubtrees);
  }

  // The first accepted node in pre-order (a node before its children), root included.
  TNode* Find(const TPredicate& aPredicate) const {
    if (!FRoot) return nullptr;
    // An explicit stack: a deep chain of nodes must not exhaust the call stack.
    std::vector<TNode*> pending{FRoot.get()};
    while (!pending.empty()) {
      TNode* node = pending.back();
      pending.pop_back();
      if (aPredicate(node)) return node;
      for (int i = node->ChildCount() - 1; i >= 0; --i) pending.push_back(ChildOf(node, i));
    }
    return nullptr;
  }

  // Every node, the root included; 0 without a root.
  int NodeCount() const {
    int count = 0;
    Find([&count](TNode*) {
      ++count;
      return false;
    });
    return count;
  }

protected:
  static TNode* ChildOf(TNode* aNode, int aIndex) {
    return static_cast<TNode*>(aNode->GetChild(aIndex));
  }
  static std::unique_ptr<TNode> BareCopy(TNode* aNode) {
    return std::unique_ptr<TNode>(static_cast<TNode*>(aNode->CreateNode()));
  }

private:
  bool Accepts(TNode* aNode) const { return FPredicate && FPredicate(aNode); }
  std::unique_ptr<TPTree> MakeFiltered(bool aKeepSubtrees) const {
    auto tree = PMake<TPTree>();
    if (FRoot)
      tree->SetRoot(aKeepSubtrees ? FilterKeepSubtrees(FRoot.get()) : FilterKeepPaths(FRoot.get()));
    return tree;
  }

  QString FSearchText;
  TPredicate FPredicate;
  std::unique_ptr<TNode> FRoot;
};
