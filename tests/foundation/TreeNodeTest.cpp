/*
 * Builds small trees and checks linking, ownership, sorting, filtering and copying. Ownership is
 * chosen per node at construction: an owning node frees its children, while a non-owning one just
 * clears their parent link and leaves them to the caller. TIdNode counts its live instances, which
 * is how the tests prove what was freed. The two deep tests build chains of 100000 levels, on
 * which work done by recursion would run out of stack.
 */
#include <gtest/gtest.h>

#include "foundation/Tree.h"
#include "foundation/TreeNode.h"

namespace {

// A node with an id that counts how many of its kind are alive.
class TIdNode : public TPNode {
public:
  explicit TIdNode(qint64 aId, bool aOwnsChildren = true) : TPNode(aOwnsChildren), FId(aId) {
    ++alive;
  }
  ~TIdNode() override { --alive; }
  qint64 GetId() const override { return FId; }
  // One count for all tests and for derived classes too. A test that compares it either sets it to
  // 0 first or relies on earlier tests having freed their nodes.
  static inline int alive = 0;

private:
  qint64 FId;
};

QList<qint64> ChildIds(const TPNodeAbs* aNode) {
  QList<qint64> ids;
  for (int index = 0; index < aNode->ChildCount(); ++index)
    ids.append(aNode->GetChild(index)->GetId());
  return ids;
}

TEST(TreeNodeTest, NewNodeIsALeafWithoutParentStandingForNoRow) {
  TPNode* node = PNew<TPNode>();
  EXPECT_EQ(node->ChildCount(), 0);
  EXPECT_TRUE(node->IsLeaf());
  EXPECT_FALSE(node->HasParent());
  EXPECT_EQ(node->GetParent(), nullptr);
  // The id a plain node answers, as it stands for no row.
  EXPECT_EQ(node->GetId(), -2);
  EXPECT_TRUE(node->MatchesText(QStringLiteral("anything")));
  node->ClearChildren();
  // A node that is not a child gives -1 and nothing is freed: node is still deleted below.
  EXPECT_EQ(node->RemoveChild(node), -1);
  delete node;
}

TEST(TreeNodeTest, AddChildMakesTheNodeItsParent) {
  TPNode* root = PNew<TPNode>();
  TPNode* first = PNew<TPNode>();
  TPNode* second = PNew<TPNode>();
  EXPECT_EQ(root->AddChild(first), 0);
  EXPECT_EQ(root->AddChild(second), 1);
  EXPECT_EQ(first->GetParent(), root);
  EXPECT_TRUE(second->HasParent());
  EXPECT_FALSE(root->IsLeaf());
  EXPECT_EQ(root->GetChild(1), second);
  delete root;
}

TEST(TreeNodeTest, OwningNodeFreesChildrenAndNonOwningNodeLeavesThemWithoutParent) {
  TIdNode::alive = 0;
  TIdNode* owning = PNew<TIdNode>(1, true);
  owning->AddChild(PNew<TIdNode>(2));
  owning->AddChild(PNew<TIdNode>(3));
  delete owning;
  EXPECT_EQ(TIdNode::alive, 0);

  TIdNode* referring = PNew<TIdNode>(1, false);
  TIdNode* child = PNew<TIdNode>(2);
  referring->AddChild(child);
  delete referring;
  EXPECT_EQ(TIdNode::alive, 1);
  // The parent link is cleared, so the surviving child does not point at freed memory.
  EXPECT_FALSE(child->HasParent());
  delete child;
}

TEST(TreeNodeTest, RemovingAndDeletingChildrenFreesOnlyOwnedOnes) {
  TIdNode::alive = 0;
  TIdNode* owning = PNew<TIdNode>(1, true);
  TIdNode* a = PNew<TIdNode>(2);
  TIdNode* b = PNew<TIdNode>(3);
  owning->AddChild(a);
  owning->AddChild(b);
  // Returns the index the child had. Removal from an owning node also frees the child, so b must
  // not be used after this; the owner and a remain.
  EXPECT_EQ(owning->RemoveChild(b), 1);
  EXPECT_EQ(TIdNode::alive, 2);
  owning->DeleteChild(0);
  EXPECT_EQ(TIdNode::alive, 1);
  EXPECT_TRUE(owning->IsLeaf());
  delete owning;

  TIdNode* referring = PNew<TIdNode>(1, false);
  TIdNode* kept = PNew<TIdNode>(2);
  referring->AddChild(kept);
  EXPECT_EQ(referring->RemoveChild(kept), 0);
  // Adding it again is possible because a non-owning node did not free it on removal.
  referring->AddChild(kept);
  referring->ClearChildren();
  EXPECT_EQ(referring->ChildCount(), 0);
  EXPECT_EQ(TIdNode::alive, 2);
  delete kept;
  delete referring;
}

TEST(TreeNodeTest, ClearingFreesOwnedSubtreesAndLeavesTheChildrenOfNonOwningNodes) {
  TIdNode::alive = 0;
  TIdNode* root = PNew<TIdNode>(1, true);
  root->AddChild(PNew<TIdNode>(2));
  TIdNode* emptied = PNew<TIdNode>(3);
  root->AddChild(emptied);
  emptied->AddChild(PNew<TIdNode>(31));
  // Leaves a node that once had a child and is empty again, a state that clearing the tree must
  // cope with.
  emptied->DeleteChild(0);
  TIdNode* owning = PNew<TIdNode>(4);
  root->AddChild(owning);
  owning->AddChild(PNew<TIdNode>(41));
  owning->GetChild(0)->AddChild(PNew<TIdNode>(411));
  TIdNode* referring = PNew<TIdNode>(5, false);
  root->AddChild(referring);
  TIdNode* survivor = PNew<TIdNode>(51);
  referring->AddChild(survivor);
  // Nodes 1, 2, 3, 4, 41, 411, 5 and 51; node 31 is already gone.
  EXPECT_EQ(TIdNode::alive, 8);

  // Node 5 belongs to the root and is freed, but it does not own node 51, which therefore survives
  // with its parent link cleared.
  root->ClearChildren();
  EXPECT_TRUE(root->IsLeaf());
  EXPECT_EQ(TIdNode::alive, 2) << "the root and the child of the node that did not own it";
  EXPECT_FALSE(survivor->HasParent());
  delete survivor;
  delete root;
  EXPECT_EQ(TIdNode::alive, 0);
}

TEST(TreeNodeTest, RoomForChildrenIsNoChild) {
  TIdNode::alive = 0;
  TIdNode* node = PNew<TIdNode>(1);
  node->ReserveChildren(100);
  EXPECT_TRUE(node->IsLeaf());
  EXPECT_EQ(node->ChildCount(), 0);
  node->AddChild(PNew<TIdNode>(2));
  EXPECT_EQ(ChildIds(node), QList<qint64>{2});
  delete node;
  EXPECT_EQ(TIdNode::alive, 0);
}

TEST(TreeNodeTest, SortChildrenOrdersTheWholeSubtree) {
  TIdNode* root = PNew<TIdNode>(0);
  TIdNode* late = PNew<TIdNode>(20);
  TIdNode* early = PNew<TIdNode>(10);
  root->AddChild(late);
  root->AddChild(early);
  // Children are added out of order on both levels, so sorting only the root's own children would
  // not pass.
  for (qint64 id : {23, 21, 22}) late->AddChild(PNew<TIdNode>(id));
  for (qint64 id : {12, 11}) early->AddChild(PNew<TIdNode>(id));

  root->SortChildren([](TPNodeAbs* left, TPNodeAbs* right) {
    return left->GetId() < right->GetId() ? -1 : (left->GetId() > right->GetId() ? 1 : 0);
  });
  EXPECT_EQ(ChildIds(root), (QList<qint64>{10, 20}));
  EXPECT_EQ(ChildIds(early), (QList<qint64>{11, 12}));
  EXPECT_EQ(ChildIds(late), (QList<qint64>{21, 22, 23}));
  delete root;
}

// The base CreateNode takes over neither the class, the id nor the ownership setting of the node
// it is called on. A class whose copies need more must override it, as TCopiedIdNode does.
TEST(TreeNodeTest, CreateNodeGivesAPlainOwningNode) {
  TIdNode* node = PNew<TIdNode>(5, false);
  TPNodeAbs* made = node->CreateNode();
  auto* plain = dynamic_cast<TPNode*>(made);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<TIdNode*>(made), nullptr);
  EXPECT_TRUE(plain->OwnsChildren());
  EXPECT_EQ(made->GetId(), -2);
  delete made;
  delete node;
}

TEST(TreeNodeTest, ADeepParentChainSortsAndFreesWithoutExhaustingTheStack) {
  // A chain as deep as a long run of documents each pointing at the one before: freeing or
  // sorting it by recursion overflows the stack.
  constexpr int depth = 100000;
  TIdNode* root = PNew<TIdNode>(0);
  TIdNode* last = root;
  for (int level = 1; level < depth; ++level) {
    auto* child = PNew<TIdNode>(level);
    last->AddChild(child);
    // Every thousandth level hangs a leaf with a negative id beside the chain, added after the
    // chain's node so that sorting has to swap the two.
    if (level % 1000 == 0) last->AddChild(PNew<TIdNode>(-level));
    last = child;
  }
  // The chain has 100000 nodes including the root, and the levels 1000 to 99000 add 99 leaves:
  // 100099 in all.
  ASSERT_EQ(TIdNode::alive, depth + depth / 1000 - 1);
  root->SortChildren([](TPNodeAbs* left, TPNodeAbs* right) {
    return left->GetId() < right->GetId() ? -1 : (left->GetId() > right->GetId() ? 1 : 0);
  });
  // The chain goes on through each node's last child once the side leaves sort before it.
  TPNodeAbs* node = root;
  // The root has id 0, so 999 steps lead to node 999, the parent of both 1000 and -1000.
  for (int level = 0; level < 999; ++level) node = node->GetChild(node->ChildCount() - 1);
  EXPECT_EQ(ChildIds(node), (QList<qint64>{-1000, 1000}));
  delete root;
  EXPECT_EQ(TIdNode::alive, 0);
}

// Its copies keep the id, so that filtered trees can be read.
class TCopiedIdNode : public TIdNode {
public:
  using TIdNode::TIdNode;
  // The copy starts without children and owns those it is given, so freeing a filtered tree frees
  // its nodes.
  TPNodeAbs* CreateNode() const override { return PNew<TCopiedIdNode>(GetId()); }
};

TEST(TreeNodeTest, ADeepParentChainIsFilteredAndCopiedWithoutExhaustingTheStack) {
  constexpr int depth = 100000;
  auto tree = PMake<TPTree<TCopiedIdNode>>(PMake<TCopiedIdNode>(0));
  TCopiedIdNode* last = tree->GetRoot();
  for (int level = 1; level < depth; ++level) {
    auto* child = PNew<TCopiedIdNode>(level);
    last->AddChild(child);
    last = child;
  }
  // Depth of a copy along its first children, and the id at its end.
  auto reach = [](TCopiedIdNode* node) {
    int levels = 0;
    while (node && node->ChildCount() > 0) {
      node = static_cast<TCopiedIdNode*>(node->GetChild(0));
      ++levels;
    }
    return std::make_pair(levels, node ? node->GetId() : qint64(-1));
  };
  // With false, a match keeps the path down to it but not what lies below: node 99998 matches and
  // its child 99999 is left out.
  std::unique_ptr<TPTree<TCopiedIdNode>> paths =
      tree->Filter(false, [](TCopiedIdNode* node) { return node->GetId() == depth - 2; });
  EXPECT_EQ(reach(paths->GetRoot()), std::make_pair(depth - 2, qint64(depth - 2)));
  // With true, a match brings its whole subtree along: node 5 keeps its ancestors and everything
  // down to 99999.
  std::unique_ptr<TPTree<TCopiedIdNode>> subtrees =
      tree->Filter(true, [](TCopiedIdNode* node) { return node->GetId() == 5; });
  EXPECT_EQ(reach(subtrees->GetRoot()), std::make_pair(depth - 1, qint64(depth - 1)));
  std::unique_ptr<TCopiedIdNode> copy = TPTree<TCopiedIdNode>::CopySubtree(tree->GetRoot());
  EXPECT_EQ(reach(copy.get()), std::make_pair(depth - 1, qint64(depth - 1)));
  // When nothing matches, the result is a tree whose root is null, not a null tree.
  EXPECT_EQ(tree->Filter(false, [](TCopiedIdNode*) { return false; })->GetRoot(), nullptr);
}

}  // namespace
