#pragma once
// The node of the program's trees: a parent, children made on first use and an id. Row nodes,
// controller nodes and the nodes that hold option managers derive from TPNode.

#include <QtCore/QList>
#include <QtCore/QString>
#include <cstddef>
#include <functional>
#include <memory>

#include "foundation/NodePool.h"
#include "platform/PObject.h"

class TPNodeAbs : public TPObject {
public:
  // Negative when the first node goes before the second.
  using TNodeComparer = std::function<int(TPNodeAbs* aLeft, TPNodeAbs* aRight)>;

  virtual TPNodeAbs* GetChild(int aIndex) const = 0;
  virtual int AddChild(TPNodeAbs* aNode) = 0;
  virtual void DeleteChild(int aIndex) = 0;
  virtual int RemoveChild(TPNodeAbs* aNode) = 0;
  virtual void ClearChildren() = 0;
  virtual TPNodeAbs* GetParent() const = 0;
  virtual void SetParent(TPNodeAbs* aNode) = 0;
  virtual int ChildCount() const = 0;
  virtual bool HasParent() const = 0;
  virtual bool IsLeaf() const = 0;
  virtual bool MatchesText(const QString& aText) const = 0;
  virtual TPNodeAbs* CreateNode() const = 0;
  virtual void SortChildren(const TNodeComparer& aComparer) = 0;
  virtual qint64 GetId() const = 0;
};

class TPNode : public TPNodeAbs {
public:
  // From the node pool: a tree is built, opened and closed by the ten thousand nodes.
  static void* operator new(std::size_t aSize) { return TNodePool::Allocate(aSize); }
  static void operator delete(void* aMemory, std::size_t aSize) { TNodePool::Free(aMemory, aSize); }

  explicit TPNode(bool aOwnsChildren = true) : FOwnsChildren(aOwnsChildren) {}
  // Frees the children it owns. Children it does not own live on without a parent.
  ~TPNode() override;

  TPNodeAbs* GetChild(int aIndex) const override { return FChildren->at(aIndex); }
  // Makes the child list when missing, becomes the child's parent and appends it.
  int AddChild(TPNodeAbs* aNode) override;
  // Freed when the node owns its children.
  void DeleteChild(int aIndex) override;
  // The index the child had (-1 when it is no child); freed when the node owns its children.
  int RemoveChild(TPNodeAbs* aNode) override;
  void ClearChildren() override;
  TPNodeAbs* GetParent() const override { return FParent; }
  void SetParent(TPNodeAbs* aNode) override { FParent = aNode; }
  int ChildCount() const override { return FChildren ? static_cast<int>(FChildren->size()) : 0; }
  bool HasParent() const override { return FParent != nullptr; }
  bool IsLeaf() const override { return ChildCount() == 0; }
  // Every node matches; descendants test their row's display text.
  bool MatchesText(const QString& aText) const override { return true; }
  // A plain node that owns its children.
  TPNodeAbs* CreateNode() const override { return PNew<TPNode>(true); }
  // Orders the children, then every child's subtree, with the same comparer.
  void SortChildren(const TNodeComparer& aComparer) override;
  // -2: the node stands for no row.
  qint64 GetId() const override { return -2; }

  bool OwnsChildren() const { return FOwnsChildren; }
  // Room for this many children, so that adding them grows the list once.
  void ReserveChildren(int aCount);
  // Forgets the children without freeing them, whether it owns them or not; they still name
  // this node as their parent. For an owner that frees a whole tree's nodes in an order of its
  // own.
  void ForgetChildren() { FChildren.reset(); }

private:
  void Release(TPNodeAbs* aChild);

  bool FOwnsChildren;
  TPNodeAbs* FParent = nullptr;
  std::unique_ptr<QList<TPNodeAbs*>> FChildren;
};
