#include "datamodel/TreeModel.h"

#include <QtCore/QHash>
#include <algorithm>
#include <vector>

#include "datamodel/DataModelServices.h"
#include "datamodel/FieldDst.h"
#include "datamodel/GridData.h"
#include "datamodel/TableRow.h"
#include "platform/PException.h"

void TRowNode::SetRow(TTableRowDstAbs* aRow) {
  FRow = aRow;
  FRowId = aRow ? aRow->GetRowId() : 0;
}

bool TRowNode::MatchesText(const QString& aText) const {
  return TTreeModelDst::MatchesPath(FRow, aText);
}

TTreeModelDst::TTreeModelDst(std::unique_ptr<TRowNode> aRoot)
    : FFullTree(PMake<TRowTree>(std::move(aRoot))) {}

TTreeModelDst::~TTreeModelDst() = default;

void TTreeModelDst::Build(TGridDataAbs* aGridData, TFieldDstAbs* aIdField,
                          TFieldDstAbs* aParentField) {
  if (!aGridData) return;
  ClearTrees();
  FFullTree->SetRoot(BuildNodes(aGridData, aIdField ? aIdField->GetName() : QString(),
                                aParentField ? aParentField->GetName() : QString()));
  if (FComparer) FFullTree->GetRoot()->SortChildren(FComparer);
  // A reload keeps the filter and the search in effect.
  if (FFilter) RebuildFilteredTree();
  if (HasSearchText()) RebuildSearchTree();
}

std::unique_ptr<TRowNode> TTreeModelDst::BuildNodes(TGridDataAbs* aGridData,
                                                    const QString& aIdField,
                                                    const QString& aParentField) {
  auto root = PMake<TRowNode>();
  // Where a parent id leads: the root, a row's entry, or nowhere loaded.
  constexpr int kRoot = -1;
  constexpr int kMissing = -2;
  struct TEntry {
    TTableRowDstAbs* row;
    qint64 id;
    qint64 parentId;
    int parent;
    // 0 not known yet, 1 on the walk now, 2 reaches the root, 3 does not.
    int reach;
  };
  std::vector<TEntry> entries;
  entries.reserve(size_t(aGridData->GetRowCount()));
  qint64 lowest = 0, highest = 0;
  for (int i = 0; i < aGridData->GetRowCount(); ++i) {
    TTableRowDstAbs* row = aGridData->GetRow(i)->GetRow();
    if (!row) continue;
    const qint64 id = row->GetChildInteger(aIdField);
    entries.push_back({row, id, row->GetChildInteger(aParentField), kMissing, 0});
    lowest = std::min(lowest, id);
    highest = std::max(highest, id);
  }
  // Ids are looked up by a table indexed by the id itself when they lie close together (the
  // usual case: a cache miss a look-up and no hashing), else by a hash. The root stands under
  // id 0, so a row with id 0 is a duplicate of it; the first duplicate in row order raises.
  const auto duplicate = [](qint64 id) {
    return EListError(QStringLiteral("Duplicates not allowed (id %1)").arg(id));
  };
  const quint64 span = quint64(highest) - quint64(lowest) + 1;
  const bool dense = span != 0 && span <= 4 * quint64(entries.size()) + 64;
  std::vector<int> byOffset;
  QHash<qint64, int> byId;
  if (dense)
    byOffset.assign(size_t(span), kMissing);
  else
    byId.reserve(qsizetype(entries.size()));
  for (int e = 0; e < int(entries.size()); ++e) {
    const qint64 id = entries[size_t(e)].id;
    if (id == 0) throw duplicate(id);
    if (dense) {
      int& slot = byOffset[size_t(quint64(id) - quint64(lowest))];
      if (slot != kMissing) throw duplicate(id);
      slot = e;
    } else {
      if (byId.contains(id)) throw duplicate(id);
      byId.insert(id, e);
    }
  }
  for (TEntry& entry : entries) {
    const qint64 parentId = entry.parentId;
    if (parentId == 0) {
      entry.parent = kRoot;
    } else if (dense) {
      const quint64 offset = quint64(parentId) - quint64(lowest);
      if (offset < span) entry.parent = byOffset[size_t(offset)];
    } else {
      entry.parent = byId.value(parentId, kMissing);
    }
  }
  // Which rows reach the root through their parents: each chain is walked once, so that a
  // missing parent or a circle is found without following it again.
  std::vector<int> walk;
  for (int start = 0; start < int(entries.size()); ++start) {
    int at = start;
    int reach = 0;
    while (true) {
      TEntry& entry = entries[size_t(at)];
      if (entry.reach == 1) {  // back on this walk: a circle
        reach = 3;
        break;
      }
      if (entry.reach >= 2) {
        reach = entry.reach;
        break;
      }
      entry.reach = 1;
      walk.push_back(at);
      if (entry.parent == kMissing) {
        reach = 3;
        break;
      }
      if (entry.parent == kRoot) {
        reach = 2;
        break;
      }
      at = entry.parent;
    }
    for (int walked : walk) entries[size_t(walked)].reach = reach;
    walk.clear();
  }
  // A node for every row that reaches the root, then linked in row order: a parent may come
  // after its children. Nodes not linked yet are freed if linking fails.
  std::vector<std::unique_ptr<TRowNode>> nodes(entries.size());
  std::vector<TRowNode*> shown(entries.size(), nullptr);
  for (size_t e = 0; e < entries.size(); ++e)
    if (entries[e].reach == 2) {
      nodes[e] = PMake<TRowNode>(entries[e].row);
      shown[e] = nodes[e].get();
    }
  for (size_t e = 0; e < entries.size(); ++e) {
    if (!nodes[e]) continue;
    const int parent = entries[e].parent;
    TRowNode* parentNode = parent == kRoot ? root.get() : shown[size_t(parent)];
    parentNode->AddChild(nodes[e].release());
  }
  return root;
}

void TTreeModelDst::ClearTrees() {
  FSearchTree.reset();
  FFilteredTree.reset();
  FFullTree->ClearAll();
}

TTreePath TTreeModelDst::ParentPathIn(TRowTree* aTree, qint64 aParentId) {
  if (aParentId != 0) return FindPath(aTree->GetRoot(), aParentId);
  if (!aTree->GetRoot()) aTree->SetRoot(PMake<TRowNode>());
  return TTreePath{aTree->GetRoot()};
}

TRowNode* TTreeModelDst::AddRow(TTableRowDstAbs* aRow, TFieldDstAbs* aParentField) {
  if (!aRow) return nullptr;
  const qint64 parentId = aRow->GetChildInteger(aParentField ? aParentField->GetName() : QString());
  const TTreePath fullPath = ParentPathIn(FFullTree.get(), parentId);
  TRowNode* result = AddNodeAtPathEnd(fullPath, aRow);
  // Under a parent kept with its whole subtree the row belongs to the filtered rows as the
  // next build would make them, whether it passes the filter itself or not.
  bool filtered = !FFilter || RowPassesFilter(aRow);
  for (int i = 1; !filtered && FIncludeChildNodes && i < fullPath.size(); ++i)
    filtered = NodePassesFilter(fullPath[i]);
  if (FFilteredTree && FFilter)
    result =
        filtered ? AddNodeAtPathEnd(ParentPathIn(FFilteredTree.get(), parentId), aRow) : nullptr;
  // The search copy holds filtered rows only.
  if (FSearchTree && HasSearchText())
    result = filtered && MatchesPath(aRow, FSearchText)
                 ? AddNodeAtPathEnd(ParentPathIn(FSearchTree.get(), parentId), aRow)
                 : nullptr;
  return result;
}

TRowNode* TTreeModelDst::AddNodeAtPathEnd(const TTreePath& aPath, TTableRowDstAbs* aRow) {
  if (aPath.isEmpty()) return nullptr;
  auto* node = PNew<TRowNode>(aRow);
  aPath.last()->AddChild(node);
  return node;
}

void TTreeModelDst::RemovePathEnd(const TTreePath& aPath) {
  if (aPath.size() < 2) return;
  aPath[aPath.size() - 2]->RemoveChild(aPath.last());
}

void TTreeModelDst::RemoveRow(TTableRowDstAbs* aRow) {
  if (!aRow) return;
  for (TRowTree* tree : {FFullTree.get(), FFilteredTree.get(), FSearchTree.get()})
    if (tree) RemovePathEnd(FindPath(tree->GetRoot(), aRow->GetRowId()));
}

TTreePath TTreeModelDst::FindPath(TRowNode* aRoot, qint64 aRowId) {
  TTreePath path;
  if (!aRoot) return path;
  TRowTree::TPredicate isTarget = [aRowId](TRowNode* node) {
    return node->GetRow() && node->GetRowId() == aRowId;
  };
  // Pre-order from the root, as the tree's Find walks, without owning the root.
  std::vector<TRowNode*> pending{aRoot};
  TRowNode* target = nullptr;
  while (!pending.empty() && !target) {
    TRowNode* node = pending.back();
    pending.pop_back();
    if (isTarget(node)) target = node;
    for (int i = node->ChildCount() - 1; i >= 0 && !target; --i)
      pending.push_back(node->GetRowChild(i));
  }
  for (TRowNode* node = target; node; node = static_cast<TRowNode*>(node->GetParent())) {
    path.prepend(node);
    if (node == aRoot) break;
  }
  return path;
}

TTreePath TTreeModelDst::GetPathInTree(TRowTree* aTree, qint64 aRowId) {
  return aTree ? FindPath(aTree->GetRoot(), aRowId) : TTreePath();
}

TTreePath TTreeModelDst::GetPath(qint64 aRowId) { return GetPathInTree(GetActiveTree(), aRowId); }

TTreePath TTreeModelDst::GetPathOfRow(TTableRowDstAbs* aRow) {
  return aRow ? GetPath(aRow->GetRowId()) : TTreePath();
}

bool TTreeModelDst::MatchesPath(TTableRowDstAbs* aRow, const QString& aText) {
  return aRow && aRow->MatchesSearchText(aText, nullptr, nullptr);
}

bool TTreeModelDst::MatchesRow(TRowConditionAbs* aCondition, TTableRowDstAbs* aRow) {
  if (!aCondition || !aRow) return false;
  TGridRow gridRow;
  gridRow.SetRow(aRow);
  return aCondition->Evaluate(&gridRow);
}

bool TTreeModelDst::RowPassesFilter(TTableRowDstAbs* aRow) { return MatchesRow(FFilter, aRow); }

bool TTreeModelDst::NodePassesFilter(TRowNode* aNode) {
  return aNode && RowPassesFilter(aNode->GetRow());
}

bool TTreeModelDst::IsRowVisible(TTableRowDstAbs* aRow) {
  return (!FFilter || RowPassesFilter(aRow)) &&
         (!HasSearchText() || MatchesPath(aRow, FSearchText));
}

TRowTree* TTreeModelDst::GetActiveTree() const {
  if (HasSearchText() && FSearchTree) return FSearchTree.get();
  if (FFilter && FFilteredTree) return FFilteredTree.get();
  return FFullTree.get();
}

TRowNode* TTreeModelDst::GetChild(TRowNode* aNode, int aIndex) {
  return aNode && aIndex >= 0 && aIndex < aNode->ChildCount() ? aNode->GetRowChild(aIndex)
                                                              : nullptr;
}

int TTreeModelDst::GetChildCount(TRowNode* aNode) { return aNode ? aNode->ChildCount() : 0; }

int TTreeModelDst::IndexOfChild(TRowNode* aParent, TRowNode* aChild) {
  if (!aParent || !aChild || aChild->GetParent() != aParent) return -1;
  for (int i = 0; i < aParent->ChildCount(); ++i)
    if (aParent->GetChild(i) == aChild) return i;
  return -1;
}

TRowNode* TTreeModelDst::GetRoot() { return GetActiveTree()->GetRoot(); }

bool TTreeModelDst::IsLeaf(TRowNode* aNode) { return !aNode || aNode->IsLeaf(); }

void TTreeModelDst::SetSearchText(const QString& aText) {
  if (aText == FSearchText) return;
  FSearchText = aText;
  // An empty text leaves the old copy as it is: it is only no longer in effect.
  if (!FSearchText.isEmpty()) RebuildSearchTree();
}

void TTreeModelDst::SetFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes) {
  const bool flagChanged = aIncludeChildNodes != FIncludeChildNodes;
  FIncludeChildNodes = aIncludeChildNodes;
  // The same condition with another flag keeps or drops subtrees otherwise: made again.
  if (aCondition == FFilter && !(flagChanged && aCondition)) return;
  FFilter = aCondition;
  if (FFilter) RebuildFilteredTree();
  if (HasSearchText()) RebuildSearchTree();
}

void TTreeModelDst::RebuildFilteredTree() {
  FFilteredTree.reset();
  FFilteredTree = FFullTree->Filter(FIncludeChildNodes,
                                    [this](TRowNode* node) { return NodePassesFilter(node); });
}

void TTreeModelDst::RebuildSearchTree() {
  FSearchTree.reset();
  TRowTree* source = FFilter && FFilteredTree ? FFilteredTree.get() : FFullTree.get();
  FSearchTree = source->FilterBySearchText(FSearchText);
}
