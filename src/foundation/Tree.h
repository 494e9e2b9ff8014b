#pragma once
// The program's generic tree over a node class: it owns its root (and so every node), and makes
// the filtered, searched and copied trees that tree views show. Copies share what the nodes show
// (rows, models) but never the nodes themselves.

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <utility>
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
    // Walked from a list of its own: a parent chain from the server may be very deep.
    std::vector<std::pair<TNode*, TNode*>> pending{{aNode, copy.get()}};
    while (!pending.empty()) {
      auto [source, target] = pending.back();
      pending.pop_back();
      for (int i = 0; i < source->ChildCount(); ++i) {
        std::unique_ptr<TNode> child = BareCopy(ChildOf(source, i));
        pending.emplace_back(ChildOf(source, i), child.get());
        target->AddChild(child.release());
      }
    }
    return copy;
  }

  // The nodes the predicate accepts with the path down to them; a kept node keeps only those of
  // its descendants that lead to accepted nodes. Nil when nothing is accepted.
  std::unique_ptr<TNode> FilterKeepPaths(TNode* aNode) const { return Walk(aNode, false); }

  // As FilterKeepPaths, but an accepted node keeps its whole subtree, matching or not.
  std::unique_ptr<TNode> FilterKeepSubtrees(TNode* aNode) const { return Walk(aNode, true); }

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

  // Both filters in one depth-first walk with a stack of its own, children in order. Keeping
  // paths tests a node only when none of its descendants was kept; keeping subtrees tests it
  // before its children and copies an accepted node whole.
  std::unique_ptr<TNode> Walk(TNode* aNode, bool aKeepSubtrees) const {
    struct TFrame {
      TNode* node;
      int next;
      std::unique_ptr<TNode> copy;
    };
    std::vector<TFrame> stack;
    std::unique_ptr<TNode> result;
    // Hands a finished node's copy (or nil) to its parent's copy; true once the start is done.
    auto finish = [&](std::unique_ptr<TNode> done) {
      if (stack.empty()) {
        result = std::move(done);
        return true;
      }
      if (done) {
        TFrame& parent = stack.back();
        if (!parent.copy) parent.copy = BareCopy(parent.node);
        parent.copy->AddChild(done.release());
      }
      return false;
    };
    auto enter = [&](TNode* node) {
      if (aKeepSubtrees && Accepts(node))
        return finish(node->IsLeaf() ? BareCopy(node) : CopySubtree(node));
      stack.push_back({node, 0, nullptr});
      return false;
    };
    if (enter(aNode)) return result;
    while (!stack.empty()) {
      TFrame& top = stack.back();
      if (top.next < top.node->ChildCount()) {
        if (enter(ChildOf(top.node, top.next++))) break;
        continue;
      }
      std::unique_ptr<TNode> done = std::move(top.copy);
      if (!done && !aKeepSubtrees && Accepts(top.node)) done = BareCopy(top.node);
      stack.pop_back();
      if (finish(std::move(done))) break;
    }
    return result;
  }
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
