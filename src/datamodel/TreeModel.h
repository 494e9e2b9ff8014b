#pragma once
// The tree model of an option whose rows name a parent row of the same option: one node per
// row, linked by an id field and a parent-id field, with a filtered copy (the rows passing the
// window's filter) and a search copy (the rows matching the typed search text) beside the full
// tree. Tree views read only the tree in effect; rows are never owned by the model.

#include <QtCore/QList>
#include <QtCore/QString>
#include <memory>
#include <vector>

#include "foundation/Tree.h"
#include "foundation/TreeNode.h"

class TFieldDstAbs;
class TGridDataAbs;
class TRowConditionAbs;
class TTableRowDstAbs;

// One node of the model: the row it shows (nil for the root) and the row's id.
class TRowNode : public TPNode {
public:
  explicit TRowNode(TTableRowDstAbs* aRow = nullptr) : TPNode(true) { SetRow(aRow); }
  // The row with its id read already.
  TRowNode(TTableRowDstAbs* aRow, qint64 aRowId) : TPNode(true), FRow(aRow), FRowId(aRowId) {}

  // Copies the row's id too (0 without a row).
  void SetRow(TTableRowDstAbs* aRow);
  TTableRowDstAbs* GetRow() const { return FRow; }
  qint64 GetRowId() const { return FRowId; }
  TRowNode* GetRowChild(int aIndex) const { return static_cast<TRowNode*>(GetChild(aIndex)); }

  // The row's own search test; a node without a row never matches.
  bool MatchesText(const QString& aText) const override;
  // A node showing the same row, without children.
  TPNodeAbs* CreateNode() const override { return PNew<TRowNode>(FRow); }
  qint64 GetId() const override { return FRowId; }
  // Where a node of a model's full tree stands among the nodes its build made; -1 for others.
  int GetPlace() const { return FPlace; }
  void SetPlace(int aPlace) { FPlace = aPlace; }

private:
  TTableRowDstAbs* FRow = nullptr;
  qint64 FRowId = 0;
  int FPlace = -1;
};

using TRowTree = TPTree<TRowNode>;

// The nodes from the root of a tree down to one node, root first; empty for "not found". The
// nodes stay their tree's.
using TTreePath = QList<TRowNode*>;

// What a tree controller reads of a model.
class TTreeModelAbs : public TPObject {
public:
  virtual TRowNode* GetChild(TRowNode* aNode, int aIndex) = 0;
  virtual int GetChildCount(TRowNode* aNode) = 0;
  // -1 when the child is not the parent's.
  virtual int IndexOfChild(TRowNode* aParent, TRowNode* aChild) = 0;
  // The root of the tree in effect; nil when it has none.
  virtual TRowNode* GetRoot() = 0;
  virtual bool IsLeaf(TRowNode* aNode) = 0;
  virtual void SetSearchText(const QString& aText) = 0;
  // The condition is not owned; nil for none.
  virtual void SetFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes) = 0;
};

class TTreeModelDst : public TTreeModelAbs {
public:
  // A full tree over the root (which may be nil), no copies.
  explicit TTreeModelDst(std::unique_ptr<TRowNode> aRoot = nullptr);
  ~TTreeModelDst() override;

  // Rebuilds the full tree from the grid data's rows (nothing for nil grid data), and the copies
  // for the filter and search text in effect. Only the fields' names are used. A second row with
  // an id already seen raises, leaving the trees empty. A row whose parent chain does not reach
  // the top (its parent is not loaded, or the chain runs in a circle) is left out with its
  // descendants.
  void Build(TGridDataAbs* aGridData, TFieldDstAbs* aIdField, TFieldDstAbs* aParentField);
  // Frees both copies and every node of the full tree, its root too.
  void ClearTrees();
  // The node made for the row in the tree in effect; nil when the row is not shown there. A
  // row with parent id 0 goes under the root.
  TRowNode* AddRow(TTableRowDstAbs* aRow, TFieldDstAbs* aParentField);
  // Removes the row's node with its subtree from every tree.
  void RemoveRow(TTableRowDstAbs* aRow);

  TTreePath GetPathOfRow(TTableRowDstAbs* aRow);
  TTreePath GetPath(qint64 aRowId);
  static TTreePath GetPathInTree(TRowTree* aTree, qint64 aRowId);
  // Depth first, children in order; the root (having no row) is never the target.
  static TTreePath FindPath(TRowNode* aRoot, qint64 aRowId);

  // The row's search test (the text anywhere in a shown value, case ignored); false for nil.
  static bool MatchesPath(TTableRowDstAbs* aRow, const QString& aText);
  // The condition's test on a grid row made for the row and freed afterwards; false for nil.
  static bool MatchesRow(TRowConditionAbs* aCondition, TTableRowDstAbs* aRow);

  bool IsRowVisible(TTableRowDstAbs* aRow);
  bool RowPassesFilter(TTableRowDstAbs* aRow);
  bool NodePassesFilter(TRowNode* aNode);
  bool HasFilter() const { return FFilter != nullptr; }
  bool HasSearchText() const { return !FSearchText.isEmpty(); }
  // The comparer that orders siblings after a build; empty for the linking order.
  void SetComparer(const TPNodeAbs::TNodeComparer& aComparer) { FComparer = aComparer; }

  // The search copy while a search text is set, else the filtered copy while a filter is,
  // else the full tree.
  TRowTree* GetActiveTree() const;
  TRowTree* GetFullTree() const { return FFullTree.get(); }
  TRowTree* GetFilteredTree() const { return FFilteredTree.get(); }
  TRowTree* GetSearchTree() const { return FSearchTree.get(); }

  TRowNode* GetChild(TRowNode* aNode, int aIndex) override;
  int GetChildCount(TRowNode* aNode) override;
  int IndexOfChild(TRowNode* aParent, TRowNode* aChild) override;
  TRowNode* GetRoot() override;
  bool IsLeaf(TRowNode* aNode) override;
  void SetSearchText(const QString& aText) override;
  void SetFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes) override;

protected:
  // A new root and a node for every row that reaches it.
  std::unique_ptr<TRowNode> BuildNodes(TGridDataAbs* aGridData, const QString& aIdField,
                                       const QString& aParentField);
  // Appends a node for the row to the path's last node; nil for an empty path.
  static TRowNode* AddNodeAtPathEnd(const TTreePath& aPath, TTableRowDstAbs* aRow);
  // Frees the path's last node (and its subtree) through its parent.
  static void RemovePathEnd(const TTreePath& aPath);

private:
  using TPredicate = TRowTree::TPredicate;
  // What a filter decided for a node of the full tree, by its place.
  enum TMark : quint8 { kAccepted = 1, kCovered = 2, kHasKept = 4, kKept = 8 };
  using TMarks = std::vector<quint8>;

  void RebuildFilteredTree();
  void RebuildSearchTree();
  // Frees every node of the full tree, its root last and the nodes a build made in the reverse
  // of their places: the node pool hands out first what was freed last, so that the next build
  // finds its nodes one after another in memory in the order it makes and walks them.
  void FreeFullTree();
  // The full tree changed other than by a build: its nodes' places no longer hold.
  void ForgetPlaces();
  // Whether the places and their levels are ready; made on first use after a build.
  bool PlacesReady();
  // The nodes kept by a filter as marks by place: those the predicate accepts with their paths,
  // or with their whole subtrees, among the nodes marked kept in aWithin (every node for nil).
  // Each node is tested exactly when the tree walk of TRowTree::Filter would test it, so
  // that the same nodes are kept; the nodes of a level are tested in place order, which is the
  // order the rows were read in, one after another in memory rather than scattered as the
  // tree's order would take them.
  TMarks MarkPlaces(bool aKeepSubtrees, const TPredicate& aAccepts, const TMarks* aWithin) const;
  // A copy of the full tree's nodes marked kept, children in the full tree's order; nil when
  // the root is not kept. False when a node is found out of its place.
  bool CopyMarked(const TMarks& aMarks, std::unique_ptr<TRowNode>& aCopy) const;
  // The kept copy of the full tree as a tree, or nil when its nodes are not where their places
  // say (then the places are forgotten).
  std::unique_ptr<TRowTree> TreeOfMarks(const TMarks& aMarks);
  // The path to the node a row with that parent id goes under: the root for 0 (made when the
  // tree has none), else the parent's node; empty when the parent is not in the tree.
  static TTreePath ParentPathIn(TRowTree* aTree, qint64 aParentId);

  QString FSearchText;
  TRowConditionAbs* FFilter = nullptr;
  bool FIncludeChildNodes = false;
  TPNodeAbs::TNodeComparer FComparer;
  std::unique_ptr<TRowTree> FFullTree;
  std::unique_ptr<TRowTree> FFilteredTree;
  std::unique_ptr<TRowTree> FSearchTree;
  // The nodes the last build made, by place: the root, then the rows in the grid data's order;
  // empty once the full tree changed otherwise. Beside them each one's parent place (-1 for the
  // root), and made on first use the places level by level, the root's first (level d from
  // FLevelStarts[d] up to FLevelStarts[d + 1]).
  std::vector<TRowNode*> FPlaceNodes;
  std::vector<int> FParentPlaces;
  std::vector<int> FByLevel;
  std::vector<int> FLevelStarts;
  // The filtered copy as marks, while it was made from them and left unchanged since.
  TMarks FFilteredMarks;
};
