/*
 * Shows a hierarchy of table rows as an indented, expandable one-column grid. Controller nodes
 * mirror the model's nodes, but only below parents that are open; a pre-order walk over them gives
 * the flat list of lines, and a line's index plus the fixed rows is its grid row. There is a full
 * and a filtered tree of such nodes, and painting, clicks and lookups by line go to the one in
 * effect. Opening, closing, filtering and reloading free and remake controller nodes, so the
 * cached lines are dropped or patched with them. After such a change UpdateRowCount has to run, as
 * it sizes the grid and renews the current node. The option tree also ties the current line to the
 * data model's act row, with a flag that keeps the two from answering each other.
 */
#include "views/TreeControl.h"

#include <QtGui/QPainter>
#include <QtGui/QResizeEvent>
#include <algorithm>
#include <vector>

#include "datamodel/DataBaseDst.h"
#include "datamodel/DataValue.h"
#include "datamodel/GridData.h"
#include "datamodel/GridRow.h"
#include "datamodel/SysTables.h"
#include "datamodel/TableRow.h"
#include "drawing/PCanvas.h"
#include "editing/DomainValues.h"
#include "foundation/Json.h"
#include "ui/IconSet.h"

namespace {

constexpr TColor SelectedBackground = 0xEDF8FE;
constexpr TColor PlainBackground = 0xFFFFFF;
constexpr TColor SelectedText = 0x008DE5;
constexpr TColor PlainText = 0x73216D;
// Small trees open fully.
constexpr int SmallTreeRows = 50;
// Either limit alone is enough for ExpandAllIfSmall: 1000 rows under 6 top nodes open fully, while
// 50 rows under 7 top nodes stay as they are.
constexpr int SmallTreeRoots = 7;

// Pre-order over the nodes under the root (the root itself excluded), children in order; the
// visitor answers true to stop. An explicit stack: deep trees must not exhaust the call stack.
template <class TVisit>
TControllerNode* Walk(TControllerNode* aRoot, TVisit aVisit) {
  if (!aRoot) return nullptr;
  std::vector<TControllerNode*> pending;
  // Pushed last child first, so that the first child is popped first and the visit follows the
  // order of the lines.
  for (int i = aRoot->ChildCount() - 1; i >= 0; --i) pending.push_back(aRoot->GetNode(i));
  while (!pending.empty()) {
    TControllerNode* node = pending.back();
    pending.pop_back();
    if (aVisit(node)) return node;
    // Children are read only after the visit, so a visitor may give the node new children and the
    // walk goes on into them; RestoreExpanded relies on this. A visitor must not free nodes and
    // then answer false, as nodes still to come wait on the stack as bare pointers.
    for (int i = node->ChildCount() - 1; i >= 0; --i) pending.push_back(node->GetNode(i));
  }
  return nullptr;
}

}  // namespace

// --- TControllerNode -----------------------------------------------------------------------------

bool TControllerNode::HasChildren() const { return FModelNode && !FModelNode->IsLeaf(); }

TControllerNode* TControllerNode::AddNode(TRowNode* aModelNode, int aLevel, bool aExpanded) {
  auto* node = new TControllerNode(aModelNode, aLevel, aExpanded);
  AddChild(node);
  return node;
}

bool TControllerNode::MatchesText(const QString& aText) const {
  return FModelNode && FModelNode->MatchesText(aText);
}

// The copy shows the same model node at the same level, but is marked expanded whatever this
// node's state is, and takes no children along.
TPNodeAbs* TControllerNode::CreateNode() const {
  return new TControllerNode(FModelNode, FLevel, true);
}

// Zero stands for a node without a model node. LineOfRowId refuses zero, so such a node is not
// found by id.
qint64 TControllerNode::GetId() const { return FModelNode ? FModelNode->GetRowId() : 0; }

// --- TTreeLines ---------------------------------------------------------------------------------

TControllerNode* TTreeLines::operator[](size_t aLine) const {
  const size_t piece =
      size_t(std::upper_bound(FStarts.begin(), FStarts.end(), aLine) - FStarts.begin()) - 1;
  return FPieces[piece][aLine - FStarts[piece]];
}

void TTreeLines::clear() {
  FPieces.clear();
  FStarts.clear();
  FCount = 0;
}

void TTreeLines::push_back(TControllerNode* aNode) {
  // Only the last piece is filled further. A new piece's start is the count before the node is
  // added, which is the number that node's line will have.
  if (FPieces.empty() || FPieces.back().size() >= kPiece) {
    FStarts.push_back(FCount);
    FPieces.emplace_back();
    FPieces.back().reserve(kPiece);
  }
  FPieces.back().push_back(aNode);
  ++FCount;
}

// Rebuilds only the pieces the change touches and renumbers the starts after them. Were kPiece 4,
// with pieces ABCD and EFGH, Replace(2, 3, {X}) would join AB, X and FGH, cut them into ABXF and
// GH, and leave a count of 6 with starts 0 and 4.
void TTreeLines::Replace(size_t aFirst, size_t aRemoved,
                         const std::vector<TControllerNode*>& aNodes) {
  // Compared by subtraction, as a sum of the two could wrap around. The first test keeps the
  // subtraction itself from wrapping. An aFirst equal to the count passes and means an append; a
  // bad range changes nothing.
  if (aFirst > FCount || aRemoved > FCount - aFirst) return;
  // Without pieces there is none to rebuild around, so the nodes are simply appended.
  if (FPieces.empty()) {
    for (TControllerNode* node : aNodes) push_back(node);
    return;
  }
  // The pieces holding the first line and the last one removed (the first line's alone when
  // none is), made again from their lines before, the new ones and their lines after.
  auto pieceOf = [this](size_t aLine) {
    // A position just past the last line has no piece of its own; the last piece takes the append.
    if (aLine >= FCount) return FPieces.size() - 1;
    return size_t(std::upper_bound(FStarts.begin(), FStarts.end(), aLine) - FStarts.begin()) - 1;
  };
  const size_t first = pieceOf(aFirst);
  size_t last = pieceOf(aRemoved ? aFirst + aRemoved - 1 : aFirst);
  std::vector<TControllerNode*> lines;
  const std::vector<TControllerNode*>& head = FPieces[first];
  lines.reserve(kPiece * 2 + aNodes.size());
  lines.insert(lines.end(), head.begin(), head.begin() + qsizetype(aFirst - FStarts[first]));
  lines.insert(lines.end(), aNodes.begin(), aNodes.end());
  // Offset, within the last piece touched, of the first line that stays. With nothing removed it
  // equals the length of the head copied above, so the new lines land between the two halves of
  // one piece.
  const size_t tailFrom = aFirst + aRemoved - FStarts[last];
  lines.insert(lines.end(), FPieces[last].begin() + qsizetype(tailFrom), FPieces[last].end());
  // A short remainder takes the next piece in, so that pieces do not dwindle with every change.
  if (lines.size() % kPiece != 0 && lines.size() % kPiece < kPiece / 2 &&
      last + 1 < FPieces.size()) {
    // Taken in once only, so the final piece may still come out short; lookups go by FStarts and
    // do not depend on full pieces.
    ++last;
    lines.insert(lines.end(), FPieces[last].begin(), FPieces[last].end());
  }
  std::vector<std::vector<TControllerNode*>> pieces;
  // With no lines left this makes no piece at all. An empty piece must not enter the list, as it
  // would share its start with the next one.
  for (size_t at = 0; at < lines.size(); at += kPiece)
    pieces.emplace_back(lines.begin() + qsizetype(at),
                        lines.begin() + qsizetype(std::min(lines.size(), at + kPiece)));
  FPieces.erase(FPieces.begin() + qsizetype(first), FPieces.begin() + qsizetype(last + 1));
  FPieces.insert(FPieces.begin() + qsizetype(first), std::make_move_iterator(pieces.begin()),
                 std::make_move_iterator(pieces.end()));
  FCount = FCount - aRemoved + aNodes.size();
  FStarts.resize(FPieces.size());
  // Pieces before the first one touched keep their starts. The rest are counted upwards, each from
  // the start and size of the piece before it, so the loop has to run in ascending order.
  for (size_t p = first; p < FPieces.size(); ++p)
    FStarts[p] = p == 0 ? 0 : FStarts[p - 1] + FPieces[p - 1].size();
  if (FCount == 0) clear();
}

// --- TTreeController -----------------------------------------------------------------------------

TTreeController::TTreeController()
    : FExpandedIds(std::make_unique<TPSet<qint64>>()),
      FFullTree(std::make_unique<TControllerTree>()),
      FFilteredTree(std::make_unique<TControllerTree>()) {}

// The trees go before the model whose nodes they show.
TTreeController::~TTreeController() {
  FFilteredTree.reset();
  FFullTree.reset();
}

void TTreeController::SetModel(std::unique_ptr<TTreeModelDst> aModel) {
  // The lines and both trees are emptied while the old model still lives, since their nodes hold
  // plain pointers into it and the assignment below frees it.
  Changed();
  FFilteredTree->Clear();
  FFullTree->Clear();
  FModel = std::move(aModel);
  BuildVisibleTree();
}

// The answer switches when a filter or search text comes or goes, so it should be asked for again
// after such a change.
TControllerTree* TTreeController::GetActiveTree() const {
  return IsFiltered() ? FFilteredTree.get() : FFullTree.get();
}

// Answers false for an index without a line and leaves aData as it was. LinesText uses that answer
// to end its loop.
bool TTreeController::GetRowInfo(int aIndex, TTreeRowData& aData) {
  TControllerNode* node = GetNodeAtIndex(aIndex);
  if (!node) return false;
  aData.Caption = GetCaption(node->GetModelNode());
  aData.Level = node->GetLevel();
  aData.Leaf = !node->HasChildren();
  aData.Expanded = node->IsExpanded();
  return true;
}

// Callers get the cache itself. Changed empties it and SetExpanded patches it, so the reference
// should not be kept across a change of the tree.
const TTreeLines& TTreeController::Lines() const {
  // Made again after every change of the tree in effect: a line is then found at once, not by
  // a walk from the first line.
  if (!FLinesValid) {
    FLines.clear();
    Walk(GetActiveTree()->GetRoot(), [this](TControllerNode* node) {
      FLines.push_back(node);
      return false;
    });
    FLinesValid = true;
  }
  return FLines;
}

// Has to run for a change of nodes that is not patched into FLines by Replace. The list is emptied
// along with the flag, so that it does not go on holding pointers to freed nodes.
void TTreeController::Changed() {
  FLinesValid = false;
  FLines.clear();
}

// Null for a negative index or one past the end, which callers meet regularly: an empty tree still
// has one grid row.
TControllerNode* TTreeController::GetNodeAtIndex(int aIndex) const {
  const TTreeLines& lines = Lines();
  return aIndex >= 0 && aIndex < int(lines.size()) ? lines[size_t(aIndex)] : nullptr;
}

// Compares node pointers, so the node must come from the tree in effect; a filtered copy of a row
// is not found among the full tree's lines, nor the other way round.
int TTreeController::IndexOfRowNode(TRowNode* aNode) const {
  if (!aNode) return -1;
  const TTreeLines& lines = Lines();
  const size_t line =
      lines.FindFirst([aNode](TControllerNode* node) { return node->GetModelNode() == aNode; });
  return line < lines.size() ? int(line) : -1;
}

// Goes by id, not by node, so a row is found again after its nodes were remade or the tree in
// effect changed. A row hidden under a closed parent has no line and gives -1.
int TTreeController::LineOfRowId(qint64 aRowId) const {
  if (aRowId == 0) return -1;
  const TTreeLines& lines = Lines();
  const size_t line =
      lines.FindFirst([aRowId](TControllerNode* node) { return node->GetId() == aRowId; });
  return line < lines.size() ? int(line) : -1;
}

int TTreeController::LineOfNode(const TControllerNode* aNode, int aLineHint) const {
  // Asking for Lines() first also remakes a dropped cache, which FindLine reads directly without
  // checking that it is valid.
  const size_t line = Lines().size() ? FindLine(aNode, aLineHint) : 0;
  return line < Lines().size() ? int(line) : -1;
}

int TTreeController::VisibleCount() const { return int(Lines().size()); }

// With caption fields set, each adds its text and then a space, even where the value is missing.
// Texts 12 and Bolt give "12 Bolt " with a trailing space, which LinesText and AccessibleCellText
// trim off.
QString TTreeController::GetCaption(TRowNode* aNode) const {
  TTableRowDstAbs* row = aNode ? aNode->GetRow() : nullptr;
  if (!row) return QString();
  if (FCaptionFields.isEmpty()) return row->GetCaption();
  QString caption;
  for (const QString& name : FCaptionFields) {
    TDataDstAbs* value = row->GetValueByPath(name);
    if (value) caption += value->GetDisplayText();
    caption += QLatin1Char(' ');
  }
  return caption;
}

void TTreeController::BuildVisibleTree() {
  Changed();
  TControllerTree* tree = GetActiveTree();
  tree->Clear();
  TControllerNode* root = tree->GetRoot();
  // A root without a model node marks an empty tree. TOptionTreeDst::SetGridData tests for this to
  // tell whether there is still something to clear.
  root->SetModelNode(nullptr);
  TRowNode* modelRoot = FModel ? FModel->GetRoot() : nullptr;
  if (!modelRoot) return;
  root->SetModelNode(modelRoot);
  // Only the top level is made here, closed and at level 0; deeper nodes come from ReplaceChildren
  // when their parent opens.
  for (int i = 0; i < FModel->GetChildCount(modelRoot); ++i)
    root->AddNode(FModel->GetChild(modelRoot, i), 0, false);
}

void TTreeController::SetExpanded(TControllerNode* aNode, bool aExpanded, int aLineHint) {
  if (!aNode) return Changed();
  // One node opened or closed changes only the lines of its subtree: they are taken out and its
  // new children put in their place, so that the cost follows the node, not the whole tree.
  const size_t line = FLinesValid ? FindLine(aNode, aLineHint) : FLines.size();
  // Reached when the lines were already dropped or the node has no line of its own. There is
  // nothing to patch then, so the lines are remade when next asked for.
  if (line >= FLines.size()) {
    Changed();
    ReplaceChildren(aNode, aExpanded);
    return;
  }
  // Counted before ReplaceChildren frees the subtree. Walk leaves aNode itself out, so this is the
  // number of lines that stand directly below its own; it is 0 for a closed node.
  size_t shown = 0;
  Walk(aNode, [&shown](TControllerNode*) {
    ++shown;
    return false;
  });
  ReplaceChildren(aNode, aExpanded);
  std::vector<TControllerNode*> children(size_t(aNode->ChildCount()));
  for (size_t i = 0; i < children.size(); ++i) children[i] = aNode->GetNode(int(i));
  FLines.Replace(line + 1, shown, children);
}

// Answers the number of lines when the node is not among them, so callers compare the result with
// the size. The lines must be valid before the call.
size_t TTreeController::FindLine(const TControllerNode* aNode, int aLineHint) const {
  // Outwards from the hint: a line toggled on the screen is found near the screen's first.
  const size_t count = FLines.size();
  // A hint outside the lines falls back to a search from the first line.
  const size_t start = aLineHint >= 0 && size_t(aLineHint) < count ? size_t(aLineHint) : 0;
  // Runs on until both directions are used up. With 10 lines and a hint of 3 the order is 3, 4, 2,
  // 5, 1, 6, 0, 7, 8, 9.
  for (size_t distance = 0; distance <= start || start + distance < count; ++distance) {
    if (start + distance < count && FLines[start + distance] == aNode) return start + distance;
    if (distance > 0 && distance <= start && FLines[start - distance] == aNode)
      return start - distance;
  }
  return count;
}

// Changes nodes only, never the lines: the caller has to call Changed or patch FLines. The old
// children go in either case, so closing a node forgets what was open below it, and reopening
// shows its children closed.
void TTreeController::ReplaceChildren(TControllerNode* aNode, bool aExpanded) {
  aNode->SetExpandedFlag(aExpanded);
  aNode->ClearChildren();
  if (!aExpanded || !FModel || !aNode->GetModelNode()) return;
  TRowNode* model = aNode->GetModelNode();
  const int count = FModel->GetChildCount(model);
  aNode->ReserveChildren(count);
  for (int i = 0; i < count; ++i)
    aNode->AddNode(FModel->GetChild(model, i), aNode->GetLevel() + 1, false);
}

void TTreeController::SetExpandedDeep(TControllerNode* aNode, int aMode) {
  if (!aNode) return;
  // Mode 1 closes the node; any other value opens it with all its descendants.
  if (aMode == 1) return SetExpanded(aNode, false);
  // Many nodes at once: the lines are made again once, when next asked for.
  Changed();
  std::vector<TControllerNode*> pending{aNode};
  while (!pending.empty()) {
    TControllerNode* node = pending.back();
    pending.pop_back();
    // The children pushed next are the ones just made, so the whole subtree ends up open whatever
    // its state was. Leaves get the expanded flag too, which is why DrawCell checks Leaf beside
    // Expanded.
    ReplaceChildren(node, true);
    for (int i = 0; i < node->ChildCount(); ++i) pending.push_back(node->GetNode(i));
  }
}

void TTreeController::ExpandPath(const TTreePath& aPath) {
  TControllerNode* at = GetActiveTree()->GetRoot();
  // A path begins at the model's root and its steps are matched by pointer, so it must have been
  // taken from the tree now in effect.
  if (aPath.isEmpty() || !at || at->GetModelNode() != aPath.first()) return;
  for (int p = 1; p < aPath.size(); ++p) {
    TControllerNode* next = nullptr;
    for (int i = 0; i < at->ChildCount() && !next; ++i)
      if (at->GetNode(i)->GetModelNode() == aPath[p]) next = at->GetNode(i);
    // A step without a matching child ends the descent; what was opened up to there stays open.
    if (!next) return;
    // An open node is left alone, as opening it again would remake its children and close
    // everything below. The loop runs to the path's end, so the last node is opened as well as its
    // parents.
    if (!next->IsExpanded()) SetExpanded(next, true);
    at = next;
  }
}

void TTreeController::ExpandAll() {
  // Works on the full tree even while a filter is in effect. The top nodes themselves are not
  // remade, only what is below them, so counting over them by index holds.
  TControllerNode* root = FFullTree->GetRoot();
  for (int i = 0; i < root->ChildCount(); ++i) SetExpandedDeep(root->GetNode(i), 2);
}

void TTreeController::ExpandTopLevelDeeply() {
  // Opens all levels, not only the top one, so that matches deep in the filtered tree have lines
  // of their own.
  TControllerNode* root = FFilteredTree->GetRoot();
  for (int i = 0; i < root->ChildCount(); ++i) SetExpandedDeep(root->GetNode(i), 2);
}

void TTreeController::SetFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes) {
  if (aCondition == FFilter) return;
  FFilter = aCondition;
  FIncludeChildNodes = aIncludeChildNodes;
  // The model is told first, because ShowFilteredTree then builds its nodes from the model's
  // filtered copies.
  if (FModel) FModel->SetFilter(aCondition, aIncludeChildNodes);
  ShowFilteredTree();
}

void TTreeController::ShowFilteredTree() {
  Changed();
  // The model's copies were made again (or are no longer in effect): the filtered tree's nodes
  // may show freed copies, so it is built again or emptied.
  if (!IsFiltered()) {
    FFilteredTree->Clear();
    FFilteredTree->GetRoot()->SetModelNode(nullptr);
    return;
  }
  // BuildVisibleTree fills the tree in effect, which is the filtered one here, and the expansion
  // works on what it made. The full tree is not touched and keeps its open branches through a
  // search.
  BuildVisibleTree();
  ExpandTopLevelDeeply();
}

void TTreeController::SetSearchText(const QString& aText) {
  // An unchanged text must not go on: the rebuild would reopen branches closed by hand in the
  // filtered tree.
  if (aText == FSearchText) return;
  FSearchText = aText;
  if (FModel) FModel->SetSearchText(aText);
  // Cleared, the full tree shows again as it was left.
  ShowFilteredTree();
}

void TTreeController::SaveState() {
  FSavedFilter = FFilter;
  FSavedIncludeChildNodes = FIncludeChildNodes;
  FSavedSearchText = FSearchText;
  // Row ids are kept instead of nodes, since the nodes do not outlive a reload while the same rows
  // come back under their ids.
  FExpandedIds->Clear();
  // The full tree's expansion is the one a reload brings back: a filtered tree opens fully.
  Walk(FFullTree->GetRoot(), [this](TControllerNode* node) {
    if (node->IsExpanded() && node->GetModelNode()) FExpandedIds->Add(node->GetId());
    return false;
  });
}

void TTreeController::Clear() {
  Changed();
  // Saved before anything is reset, as this is the state Reload brings back. A second Clear in a
  // row would save the already emptied state over it.
  SaveState();
  for (TControllerTree* tree : {FFullTree.get(), FFilteredTree.get()}) {
    tree->Clear();
    tree->GetRoot()->SetModelNode(nullptr);
  }
  FFilter = nullptr;
  FSearchText.clear();
  if (FModel) {
    FModel->SetFilter(nullptr, false);
    FModel->SetSearchText(QString());
  }
}

// Expects a Clear before it, which saved the state and took the filter and text away. The build
// then fills the full tree, its open branches are restored there, and only afterwards do the
// filter and text return and build the filtered tree.
void TTreeController::Reload() {
  BuildVisibleTree();
  RestoreExpanded();
  RestoreFilter();
}

// After a Clear, a saved null condition or empty text equals the present one, so that call returns
// at once without a rebuild.
void TTreeController::RestoreFilter() {
  SetFilter(FSavedFilter, FSavedIncludeChildNodes);
  SetSearchText(FSavedSearchText);
}

void TTreeController::RestoreExpanded() {
  if (FExpandedIds->IsEmpty()) return;
  // The lines are dropped once up front, so the walk can call ReplaceChildren directly instead of
  // patching them for each node. Saved ids whose rows are gone are simply never met.
  Changed();
  // The walk meets the children each expansion makes, so nested expansions come back.
  Walk(FFullTree->GetRoot(), [this](TControllerNode* node) {
    if (node->GetModelNode() && !node->IsExpanded() && node->HasChildren() &&
        FExpandedIds->Contains(node->GetId()))
      ReplaceChildren(node, true);
    return false;
  });
}

// Leaves the root out, as Walk does; AddRowNode therefore compares the root by itself first.
TControllerNode* TTreeController::FindShowing(TControllerTree* aTree, TRowNode* aNode) {
  return Walk(aTree->GetRoot(),
              [aNode](TControllerNode* node) { return node->GetModelNode() == aNode; });
}

bool TTreeController::AddRowNode(TRowNode* aNode) {
  if (!aNode) return false;
  Changed();
  auto addTo = [aNode](TControllerTree* tree) {
    auto* parent = static_cast<TRowNode*>(aNode->GetParent());
    TControllerNode* shown =
        tree->GetRoot()->GetModelNode() == parent ? tree->GetRoot() : FindShowing(tree, parent);
    // A closed parent, or one without a line, gets no new node: its children are read from the
    // model when it next opens, and the row turns up then. The false only says that no line was
    // added.
    if (!shown || !shown->IsExpanded()) return false;
    shown->AddNode(aNode, shown->GetLevel() + 1, false);
    return true;
  };
  // The model made the node in the tree in effect: a filtered one's node belongs there only.
  if (IsFiltered()) return addTo(FFilteredTree.get());
  return addTo(FFullTree.get());
}

bool TTreeController::RemoveRowNode(TRowNode* aNode) {
  if (!aNode) return false;
  Changed();
  // The trees show the full model's nodes and the copies' nodes of the same rows: every line of
  // the row goes from each before the model frees its nodes.
  const qint64 id = aNode->GetRowId();
  auto removeFrom = [id](TControllerTree* tree) {
    bool removed = false;
    while (TControllerNode* shown = Walk(tree->GetRoot(), [id](TControllerNode* node) {
             return node->GetModelNode() && node->GetModelNode()->GetRowId() == id;
           })) {
      // The search starts afresh after each removal, since a walk carried on could still hold
      // nodes freed with this one. It ends when no node of the row is left.
      shown->GetParent()->RemoveChild(shown);
      removed = true;
    }
    return removed;
  };
  const bool full = removeFrom(FFullTree.get());
  // Kept apart from the call above: joined with ||, a hit in the full tree would skip the filtered
  // one and leave it showing a freed model node.
  const bool filtered = removeFrom(FFilteredTree.get());
  return IsFiltered() ? filtered : full;
}

// True when the row has a line, which needs all its parents open; the line may still be scrolled
// out of view.
bool TTreeController::IsRowNodeVisible(TRowNode* aNode) const {
  return aNode && FindShowing(GetActiveTree(), aNode) != nullptr;
}

TTreePath TTreeController::GetPathOfRow(TTableRowDstAbs* aRow) const {
  return FModel ? FModel->GetPathOfRow(aRow) : TTreePath();
}

// --- TTreePlaceable ------------------------------------------------------------------------------

TTreePlaceable::~TTreePlaceable() {
  // The tree's destructor deletes the placeable it still holds, so the tree is made to forget this
  // one before it is deleted. Otherwise the two destructors would run into each other.
  if (TCustomTreeDst* tree = FTree) {
    FTree = nullptr;
    tree->ForgetPlaceable();
    delete tree;
  }
}

void TTreePlaceable::SetParent(QWidget* aParent) {
  if (FTree) FTree->setParent(aParent);
}

void TTreePlaceable::SetBounds(int aLeft, int aTop, int aWidth, int aHeight) {
  if (FTree) FTree->setGeometry(aLeft, aTop, aWidth, aHeight);
}

void TTreePlaceable::SetFocus() {
  if (FTree) FTree->setFocus();
}

bool TTreePlaceable::CanFocus() { return FTree && FTree->isVisible() && FTree->isEnabled(); }

// --- TCustomTreeShortcutListener -----------------------------------------------------------------

void TCustomTreeShortcutListener::HandleShortcut(Word& aKey, TShiftState aShift, bool& aHandled) {
  (void)aShift;
  TControllerNode* node = FTree->GetCurrentNode();
  if (!node || !node->HasChildren()) return;
  const bool open = aKey == VK_RIGHT && !node->IsExpanded();
  const bool close = aKey == VK_LEFT && node->IsExpanded();
  // Right on an open node and Left on a closed one are not taken, so KeyDown passes them on to the
  // grid.
  if (!open && !close) return;
  FTree->ToggleNode(node);
  aHandled = true;
  // The key is passed by reference; zero tells later handlers that it is used up.
  aKey = 0;
}

bool TCustomTreeShortcutListener::IsShortcutActive() { return FTree->hasFocus(); }

// --- TCustomTreeDst ------------------------------------------------------------------------------

TCustomTreeDst::TCustomTreeDst(TPComponent* aOwner)
    : TPCustomDrawGrid(aOwner), FController(std::make_unique<TTreeController>()) {
  FPlaceable = std::make_unique<TTreePlaceable>(this);
  ConfigureGrid();
}

TCustomTreeDst::~TCustomTreeDst() {
  // Detached first, because the placeable's destructor deletes the tree it still points to, and
  // this tree is already going.
  if (FPlaceable) FPlaceable->Detach();
  FPlaceable.reset();
}

void TCustomTreeDst::ConfigureGrid() {
  SetFixedRows(0);
  SetFixedCols(0);
  SetColCount(1);
  SetDefaultRowHeight(RowHeight);
  SetRowHeights(0, RowHeight);
  PaintDefaults = false;
  SetOptions(goFixedVertLines | goVertLines | goColSizing | goColMoving | goTabs | goRowSelect |
             goThumbTracking | goFixedRowClick | goFixedHotTrack);
  SetBorderStyle(TGridBorderStyle::bsNone);
  SetRowCount(1);
}

void TCustomTreeDst::resizeEvent(QResizeEvent* aEvent) {
  TPCustomDrawGrid::resizeEvent(aEvent);
  // A single column follows the width of the view; with more columns their widths are left as set.
  if (ColCount() == 1) SetColWidths(0, ClientWidth());
}

void TCustomTreeDst::showEvent(QShowEvent* aEvent) {
  TPCustomDrawGrid::showEvent(aEvent);
  if (Row() > 0) SetCurrentCell(0, Row(), true, true);
}

void TCustomTreeDst::SetCurrentNode(TControllerNode* aNode) { FCurrentNode = aNode; }

void TCustomTreeDst::UpdateRowCount() {
  const int count = FController->VisibleCount() + FixedRows();
  // The grid keeps one row even when the tree has no lines. That row has no node behind it, so it
  // is painted empty and the current node becomes null.
  SetRowCount(std::max(1, count));
  // The current node is the one on the current line: a node freed with its branch never
  // stays current.
  FCurrentNode = FController->GetNodeAtIndex(Row() - FixedRows());
}

// The current node goes first, since the controller frees it with the old tree. UpdateRowCount is
// left to the caller, as LoadTree does it.
void TCustomTreeDst::SetModel(std::unique_ptr<TTreeModelDst> aModel) {
  FCurrentNode = nullptr;
  FController->SetModel(std::move(aModel));
}

bool TCustomTreeDst::CanChoose(TControllerNode* aNode) const {
  if (!aNode) return false;
  // Mode 0 takes any node, mode 1 only one without children, mode 2 only one whose row says so
  // itself. An unknown mode takes none.
  switch (FChooseMode) {
    case 0:
      return true;
    case 1:
      return !aNode->HasChildren();
    case 2: {
      TTableRowDstAbs* row = aNode->GetModelNode() ? aNode->GetModelNode()->GetRow() : nullptr;
      return row && row->GetChildBoolean(QStringLiteral("_can_choose"));
    }
    default:
      return false;
  }
}

// Objects only to a row with children; no current node counts as no objection. The message is
// emptied first, so a true answer does not leave an older text in it.
bool TCustomTreeDst::CanDeleteCurrent(QString& aMessage) const {
  aMessage.clear();
  if (!FCurrentNode || !FCurrentNode->HasChildren()) return true;
  aMessage = QString::fromUtf8(TOptionTreeDst::CannotDeleteParent);
  return false;
}

void TCustomTreeDst::ToggleNode(TControllerNode* aNode) {
  if (!aNode) return;
  bool holdsCurrent = false;
  if (aNode->IsExpanded())
    for (TPNodeAbs* node = FCurrentNode; node && !holdsCurrent; node = node->GetParent())
      holdsCurrent = node != FCurrentNode && node == aNode;
  FController->SetExpanded(aNode, !aNode->IsExpanded(), TopRow() - FixedRows());
  // A line closed under the current one: the closed parent becomes current.
  if (holdsCurrent) {
    // Points to a freed node by now and must not be followed by what the next calls set off.
    FCurrentNode = nullptr;
    // Found near the screen's first line, not by a walk from the top.
    const int line = FController->LineOfNode(aNode, TopRow() - FixedRows());
    UpdateRowCount();
    if (line >= 0) SetCurrentCell(0, line + FixedRows(), true, true);
  }
  UpdateRowCount();
  viewport()->update();
}

void TCustomTreeDst::SetSearchText(const QString& aText) {
  // The lines change under the current one: it follows its row, not its line number.
  const qint64 current = FCurrentNode ? FCurrentNode->GetId() : 0;
  // Remembered only when a search begins, so further typing keeps the first line. Starting on row
  // 7 and typing "a", then "ab", leaves 7 stored even if the current row has become 12 meanwhile.
  // The old search text has to be read before it is replaced below.
  if (FController->GetSearchText().isEmpty() && !aText.isEmpty()) FSearchStartId = current;
  // The change of text may free the node, so only its row id is carried across.
  FCurrentNode = nullptr;
  FController->SetSearchText(aText);
  UpdateRowCount();
  int line = FController->LineOfRowId(current);
  // A search left from a line the tree no longer shows returns to where it began.
  if (line < 0 && aText.isEmpty()) line = FController->LineOfRowId(FSearchStartId);
  if (aText.isEmpty()) FSearchStartId = 0;
  // If the row has no line, the grid's row number stays but another node may stand there;
  // SelectCell then takes up that node as the current one.
  if (line >= 0)
    SetCurrentCell(0, line + FixedRows(), true, true);
  else
    SelectCell(0, Row());
  viewport()->update();
}

void TCustomTreeDst::DoRowsDblClick() {
  if (OnRowsDblClick) OnRowsDblClick(this);
}

// Wider than the picture, to make it easier to hit. With an 11 wide picture at level 0 it runs
// from 2 to 23 while DrawCell paints from 7 to 18, which leaves 5 on each side. The right edge is
// not part of it. Each level moves it by LevelIndent, as in DrawCell.
TRect TCustomTreeDst::GetExpanderRect(const TRect& aCell, int aLevel) const {
  const TImageList* pictures = TFIconsForm::Instance().ImageList(QStringLiteral("ImageListTree11"));
  const int width = pictures ? pictures->Width : 11;
  const int left = aCell.Left + LevelIndent * aLevel + 2;
  return TRect{left, aCell.Top, left + width + 10, aCell.Bottom};
}

TCustomTreeShortcutListener* TCustomTreeDst::GetShortcutListener() {
  if (!FShortcutListener) FShortcutListener = std::make_unique<TCustomTreeShortcutListener>(this);
  return FShortcutListener.get();
}

// One line of text for each line of the tree, indented by two spaces a level: a level 1 caption
// "Bolt " becomes two spaces, Bolt and a line break.
QString TCustomTreeDst::LinesText() {
  QString text;
  TTreeRowData data;
  for (int i = 0; FController->GetRowInfo(i, data); ++i)
    text += QString(data.Level * 2, QLatin1Char(' ')) + data.Caption.trimmed() + QLatin1Char('\n');
  return text;
}

QString TCustomTreeDst::AccessibleCellText(int aCol, int aRow) {
  (void)aCol;
  TTreeRowData data;
  return FController->GetRowInfo(aRow - FixedRows(), data) ? data.Caption.trimmed() : QString();
}

bool TCustomTreeDst::SelectCell(int aCol, int aRow) {
  const bool answer = TPCustomDrawGrid::SelectCell(aCol, aRow);
  // A chosen cell becomes the current node here. In the option tree SetCurrentNode also hands the
  // row on to the data model.
  if (aRow >= FixedRows()) SetCurrentNode(FController->GetNodeAtIndex(aRow - FixedRows()));
  return answer;
}

void TCustomTreeDst::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  TPCustomDrawGrid::DrawCell(aCol, aRow, aRect, aState);
}

void TCustomTreeDst::KeyDown(Word& aKey, TShiftState aShift) {
  bool handled = false;
  GetShortcutListener()->HandleShortcut(aKey, aShift, handled);
  if (handled) return;
  TPCustomDrawGrid::KeyDown(aKey, aShift);
}

void TCustomTreeDst::MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  // Kept for DblClick, which is given no position of its own.
  FPressPoint = QPoint(aX, aY);
  TPCustomDrawGrid::MouseDown(aButton, aShift, aX, aY);
  if (aButton != TMouseButton::mbLeft) return;
  const TCellCoord cell = CellAtPoint(aX, aY);
  if (cell.Row < FixedRows()) return;
  TControllerNode* node = FController->GetNodeAtIndex(cell.Row - FixedRows());
  if (!node || !node->HasChildren()) return;
  const TRect expander = GetExpanderRect(GetCellBounds(cell.Col, cell.Row), node->GetLevel());
  if (aX >= expander.Left && aX < expander.Right && aY >= expander.Top && aY < expander.Bottom)
    ToggleNode(node);
}

void TCustomTreeDst::DblClick() {
  TPCustomDrawGrid::DblClick();
  const TCellCoord cell = CellAtPoint(FPressPoint.x(), FPressPoint.y());
  if (cell.Row < FixedRows()) return;
  TControllerNode* node = FController->GetNodeAtIndex(cell.Row - FixedRows());
  if (!node) return;
  // A node with children toggles wherever its line is double-clicked; only one without children
  // can reach OnRowsDblClick.
  if (node->HasChildren()) return ToggleNode(node);
  const TRect expander = GetExpanderRect(GetCellBounds(cell.Col, cell.Row), node->GetLevel());
  // Only the horizontal position is tested, as the cell found above already settles the row.
  const bool inExpander = FPressPoint.x() >= expander.Left && FPressPoint.x() < expander.Right;
  if (!inExpander) DoRowsDblClick();
}

// --- TOptionTreeComparer -------------------------------------------------------------------------

QStringList ListedFieldNames(TJsonValue* aList) {
  QStringList names;
  for (int i = 0; aList && i < aList->Count(); ++i) {
    TJsonValue* item = aList->GetItem(i);
    QString name = item->Count() > 0 ? QString() : item->GetString();
    // An item is either a plain text or an object naming its field under one of these keys. The
    // first key with a text wins: an object with field b and name c gives b. Items without a name
    // are skipped.
    for (const char* key : {"fieldname", "field", "name"})
      if (name.isEmpty() && item->Count() > 0) name = item->GetChildString(QLatin1String(key));
    if (!name.isEmpty()) names << name;
  }
  return names;
}

std::unique_ptr<TOptionTreeComparer> TOptionTreeComparer::CreateForOption(qint64 aOptionId) {
  TDataBaseDst* descriptor = TDataBaseDst::Instance();
  // With no database, a zero id or an unknown option the comparer is still made, but without
  // fields; LoadTree then does not install it.
  TSysOptionDst* option = descriptor && aOptionId ? descriptor->GetSysOption(aOptionId) : nullptr;
  return std::make_unique<TOptionTreeComparer>(
      ListedFieldNames(option ? option->GetFieldsToSort() : nullptr));
}

int TOptionTreeComparer::Compare(TPNodeAbs* aLeft, TPNodeAbs* aRight) const {
  TTableRowDstAbs* left = static_cast<TRowNode*>(aLeft)->GetRow();
  TTableRowDstAbs* right = static_cast<TRowNode*>(aRight)->GetRow();
  if (!left || !right) return 0;
  // The fields decide in their listed order, and a later one counts only where all before it tie.
  // A field absent on both sides is a tie too, so the next one is tried.
  for (const QString& name : FFields) {
    TDataDstAbs* a = left->GetValueByPath(name);
    TDataDstAbs* b = right->GetValueByPath(name);
    if (!a || !b) {
      // An absent value sorts as the empty one: before every present value.
      if (a != b) return a ? 1 : -1;
      continue;
    }
    if (const int result = a->CompareWith(b, 1)) return result;
  }
  return 0;
}

// --- listeners -----------------------------------------------------------------------------------

void TOptionTreeActRowChangeListener::ActRowChanged(TDataBaseModelDst* aModel) {
  // While the tree itself sets the act row, the model's notice comes back here; following it would
  // move the tree in answer to its own change.
  if (FTree->IsSettingActRow() || !aModel) return;
  FTree->GoToRow(aModel->GetActRow());
}

void TOptionTreeActRowChangeListener::ModelDestroyed(TDataBaseModelDst* aModel) {
  // Checked because the tree may have been given another data model meanwhile, which must not be
  // dropped.
  if (FTree->GetDataModel() == aModel) FTree->ForgetDataModel();
}

void TTreeSearchStringChangeListener::SearchStringChanged(QObject* aSender, const QString& aText) {
  (void)aSender;
  FTree->SetSearchText(aText);
}

// --- TTreeOptionComponent ------------------------------------------------------------------------

void TTreeOptionComponent::SetOnRowsDblClick(TNotifyEvent aHandler) {
  FTree->OnRowsDblClick = std::move(aHandler);
}
TNotifyEvent TTreeOptionComponent::GetOnRowsDblClick() { return FTree->OnRowsDblClick; }
void TTreeOptionComponent::SetActive(bool aActive) { FTree->SetActive(aActive); }
bool TTreeOptionComponent::IsActive() { return FTree->Active(); }
void TTreeOptionComponent::SetPopupItemState(const QString& aName, int aFlags,
                                             TSysActionDst* aAction) {
  FTree->SetPopupItemState(aName, aFlags, aAction);
}
void TTreeOptionComponent::AddPopupEntry(const QString& aName) { FTree->AddMenuEntry(aName); }
void TTreeOptionComponent::AddPopupSeparator(const QString& aName) {
  FTree->AddSeparatorToMenuItem(aName);
}
void TTreeOptionComponent::AddActionMenuItem(TSysActionDst* aAction) {
  FTree->AddActionMenuItem(aAction);
}
void TTreeOptionComponent::SetFocus() { FTree->setFocus(); }
bool TTreeOptionComponent::CanUseCurrentRow() { return FTree->CanChooseCurrent(); }

bool TTreeOptionComponent::CanDeleteCurrentRow(QString& aMessage) {
  return FTree->CanDeleteCurrent(aMessage);
}

void TTreeOptionComponent::ClearRows() { FTree->ClearRows(); }
void TTreeOptionComponent::SetGridData(TGridData* aGridData) { FTree->SetGridData(aGridData); }
QWidget* TTreeOptionComponent::GetControl() { return FTree; }
void TTreeOptionComponent::LockRedraw() { FTree->LockRedraw(); }
void TTreeOptionComponent::UnlockRedraw() {
  FTree->UnlockRedraw();
  // Asked for after the unlock, so that what changed under the lock gets drawn.
  FTree->viewport()->update();
}

void TTreeOptionComponent::Rebuild() {
  // The expansion changes the number of lines, so the grid's row count has to be taken after it.
  ExpandAllIfSmall();
  FTree->UpdateRowCount();
}

TTableRowDstAbs* TTreeOptionComponent::GetCurrentRow() { return FTree->GetCurrentRow(); }

void TTreeOptionComponent::SelectRow(TTableRowDstAbs* aRow, bool& aChanged) {
  // Adds the row to the tree. aChanged is both question and answer: coming in false it stops the
  // call, otherwise it tells whether the row got a line.
  if (aChanged) aChanged = FTree->AddRowNode(aRow);
}

void TTreeOptionComponent::RevealRow(TTableRowDstAbs* aRow, bool& aShown) {
  // Only asks whether the row has a line and moves nothing. As above, a false coming in is left as
  // it is.
  if (aShown) aShown = FTree->IsRowShown(aRow);
}

void TTreeOptionComponent::RemoveRow(TTableRowDstAbs* aRow) { FTree->RemoveRowNode(aRow); }
void TTreeOptionComponent::BeginUpdate() { FTree->BeginUpdate(); }
void TTreeOptionComponent::EndUpdate() { FTree->EndUpdate(); }

void TTreeOptionComponent::ExpandAllIfSmall() {
  TTreeController* controller = FTree->GetController();
  // The rows the data model holds count, not the ones the tree was last loaded with.
  TDataBaseModelDst* model = FTree->GetDataModel();
  TGridDataAbs* gridData =
      model && model->GetGridData() ? model->GetGridData() : FTree->GetGridData();
  // Without any grid data this is 0, which counts as a small tree.
  const int rows = gridData ? gridData->GetRowCount() : 0;
  if (rows < SmallTreeRows || controller->GetFullTree()->GetRoot()->ChildCount() < SmallTreeRoots)
    controller->ExpandAll();
}

void TTreeOptionComponent::ApplyResolvedFilter(const TResolvedFilter& aRecord) {
  // A cancelled choice or one without a condition leaves the present filter in effect; it does not
  // clear it.
  if (aRecord.Cancelled || !aRecord.Condition) return;
  FTree->ApplyResolvedFilter(aRecord.Condition, aRecord.IncludeChildNodes);
}

// --- TOptionTreeDst ------------------------------------------------------------------------------

TOptionTreeDst::TOptionTreeDst(TPComponent* aOwner) : TCustomTreeDst(aOwner) {}

TOptionTreeDst::~TOptionTreeDst() {
  // The model holds a plain pointer to the listener, so it is unregistered before the listener is
  // freed below.
  if (FDataModel && FActRowListener) FDataModel->UnregisterActRowListener(FActRowListener.get());
  FComponent.reset();
  FComparer.reset();
  FSearchListener.reset();
  FActRowListener.reset();
  FMenu.reset();
}

void TOptionTreeDst::LoadTree(IGridOptionManager* aManager, TDataBaseModelDst* aModel,
                              TFieldDstAbs* aIdField, TFieldDstAbs* aParentField) {
  // The new model is built completely before SetModel hands it over, because the controller reads
  // the top nodes from it at once.
  auto model = std::make_unique<TTreeModelDst>();
  FIdField = aIdField;
  FParentField = aParentField;
  SetOptionManager(aManager);
  SetDataModel(aModel);
  FGridData = aModel ? aModel->GetGrid() : nullptr;
  // A comparer given earlier through SetComparer is kept; only without one are the option's own
  // sort fields used.
  if (!FComparer)
    FComparer = TOptionTreeComparer::CreateForOption(aManager ? aManager->GetOptionId() : 0);
  if (!FComparer->Fields().isEmpty()) {
    TOptionTreeComparer* comparer = FComparer.get();
    // The model's function holds a bare pointer to the comparer, which must therefore live for as
    // long as the model sorts with it.
    model->SetComparer([comparer](TPNodeAbs* a, TPNodeAbs* b) { return comparer->Compare(a, b); });
  }
  model->Build(FGridData, FIdField, FParentField);
  SetModel(std::move(model));
  WarmParamTexts();
  UpdateRowCount();
  // Choosing the first cell also makes its row the data model's act row, by way of SetCurrentNode.
  SelectCell(0, 0);
}

void TOptionTreeDst::SetComparer(std::unique_ptr<TOptionTreeComparer> aComparer) {
  FComparer = std::move(aComparer);
}

void TOptionTreeDst::SetOptionManager(IGridOptionManager* aManager) {
  FManager = aManager;
  // Without a manager there is no menu, and the popup methods further down then do nothing.
  FMenu = aManager ? aManager->CreateActionsMenu() : nullptr;
  if (FMenu) FMenu->SetOptionManager(aManager);
}

void TOptionTreeDst::SetDataModel(TDataBaseModelDst* aModel) {
  // Taken off the old model before the pointer is overwritten; otherwise that model would go on
  // reporting its act row to this tree.
  if (FDataModel && FActRowListener) FDataModel->UnregisterActRowListener(FActRowListener.get());
  FDataModel = aModel;
  if (FDataModel) FDataModel->RegisterActRowListener(GetActRowListener());
}

// A tree already cleared has no model node at its root and is not cleared again, as a second Clear
// would overwrite the saved filter, text and open branches that Reload restores. The id and parent
// fields are those given to LoadTree.
void TOptionTreeDst::SetGridData(TGridDataAbs* aGridData) {
  FGridData = aGridData;
  // New rows without a clear first: the lines still show the nodes the build frees.
  if (GetController()->GetFullTree()->GetRoot()->GetModelNode()) ClearRows();
  if (TTreeModelDst* model = GetModel()) model->Build(aGridData, FIdField, FParentField);
  GetController()->Reload();
  UpdateRowCount();
}

void TOptionTreeDst::WarmParamTexts() {
  for (int i = 0; FGridData && i < FGridData->GetRowCount(); ++i) {
    TTableRowDstAbs* row = FGridData->GetRow(i)->GetRow();
    // The texts are asked for and dropped: the calls are made for their effect alone, once for
    // each parameter of each row.
    for (int m = 0; row && m < row->Count(); ++m)
      if (auto* param = dynamic_cast<TParamData*>(row->GetItem(m))) (void)param->GetDisplayText();
  }
}

void TOptionTreeDst::ClearRows() {
  // The order follows who points to whom: the current node goes first, then the controller's
  // trees, and last the model nodes those trees show.
  FCurrentNode = nullptr;
  GetController()->Clear();
  if (TTreeModelDst* model = GetModel()) model->ClearTrees();
}

void TOptionTreeDst::GoToRow(TTableRowDstAbs* aRow) {
  TTreeModelDst* model = GetModel();
  if (!aRow || !model) return;
  const TTreePath path = model->GetPathOfRow(aRow);
  // An empty path means the tree does not hold the row; the current line then stays where it is.
  if (path.isEmpty()) return;
  // The tree follows the model's act row: no line it passes sets the act row back.
  const bool setting = FSettingActRow;
  FSettingActRow = true;
  try {
    GetController()->ExpandPath(path);
    // Looked up after the expansion, since the row may have had no line before it and the lines
    // opened above it move its number.
    const int index = GetController()->IndexOfRowNode(path.last());
    UpdateRowCount();
    if (index >= 0) {
      if (Row() != index + FixedRows()) SetCurrentCell(0, index + FixedRows(), true, true);
      // Set even when the row number is the same, as another node may stand on that line now.
      FCurrentNode = GetController()->GetNodeAtIndex(index);
    }
  } catch (...) {
    FSettingActRow = setting;
    throw;
  }
  FSettingActRow = setting;
  viewport()->update();
}

void TOptionTreeDst::SetCurrentNode(TControllerNode* aNode) {
  TCustomTreeDst::SetCurrentNode(aNode);
  if (!FManager || !FDataModel || FSettingActRow) return;
  TTableRowDstAbs* row = aNode && aNode->GetModelNode() ? aNode->GetModelNode()->GetRow() : nullptr;
  // Nothing is sent for a row that is already the act row. With no node the row is null, which
  // clears the act row if there was one.
  if (row == FDataModel->GetActRow()) return;
  // Stops ActRowChanged from following the tree's own change. A plain false can end it, because
  // the test above has returned already if the flag was set.
  FSettingActRow = true;
  try {
    FDataModel->SetActRow(row);
  } catch (...) {
    FSettingActRow = false;
    throw;
  }
  FSettingActRow = false;
}

// The model makes the node first and the controller then shows it. False also comes back for a row
// that is in the model but under a closed parent. The grid's row count is not touched here, so
// UpdateRowCount has to follow.
bool TOptionTreeDst::AddRowNode(TTableRowDstAbs* aRow) {
  TTreeModelDst* model = GetModel();
  TRowNode* node = model ? model->AddRow(aRow, FParentField) : nullptr;
  return node && GetController()->AddRowNode(node);
}

bool TOptionTreeDst::RemoveRowNode(TTableRowDstAbs* aRow) {
  TTreeModelDst* model = GetModel();
  if (!model) return false;
  // The path is taken while the model still knows the row. The lines then go before the model
  // frees its node, and the row count comes last, which makes the node now on the current line the
  // current one.
  const TTreePath path = model->GetPathOfRow(aRow);
  if (path.isEmpty()) return false;
  FCurrentNode = nullptr;
  const bool result = GetController()->RemoveRowNode(path.last());
  model->RemoveRow(aRow);
  UpdateRowCount();
  return result;
}

bool TOptionTreeDst::IsRowShown(TTableRowDstAbs* aRow) {
  TTreeModelDst* model = GetModel();
  if (!model || !model->IsRowVisible(aRow)) return false;
  const TTreePath path = model->GetPathOfRow(aRow);
  // A row the model calls visible but gives no path for counts as shown.
  return path.isEmpty() || GetController()->IsRowNodeVisible(path.last());
}

void TOptionTreeDst::ApplyResolvedFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes) {
  GetController()->SetFilter(aCondition, aIncludeChildNodes);
  UpdateRowCount();
}

TTableRowDstAbs* TOptionTreeDst::GetCurrentRow() const {
  // Read from the grid's line instead of FCurrentNode, so it does not depend on that pointer
  // having been renewed. Null when the line has no node.
  TControllerNode* node = GetController()->GetNodeAtIndex(Row() - FixedRows());
  return node && node->GetModelNode() ? node->GetModelNode()->GetRow() : nullptr;
}

void TOptionTreeDst::SetPopupItemState(const QString& aName, int aFlags, TSysActionDst* aAction) {
  if (FMenu) FMenu->SetItemState(aName, aFlags, aAction);
}

void TOptionTreeDst::AddSeparatorToMenuItem(const QString& aName) {
  if (FMenu) FMenu->AddSeparatorToItem(aName);
}

void TOptionTreeDst::AddActionMenuItem(TSysActionDst* aAction) {
  if (FMenu) FMenu->AddAction(aAction);
}

void TOptionTreeDst::AddMenuEntry(const QString& aName) {
  if (FMenu) FMenu->AddMenuEntry(aName);
}

// This listener, the search listener and the option component are made at the first request and
// owned by the tree, so the pointers handed out end with it.
TOptionTreeActRowChangeListener* TOptionTreeDst::GetActRowListener() {
  if (!FActRowListener) FActRowListener = std::make_unique<TOptionTreeActRowChangeListener>(this);
  return FActRowListener.get();
}

TTreeSearchStringChangeListener* TOptionTreeDst::GetSearchListener() {
  if (!FSearchListener) FSearchListener = std::make_unique<TTreeSearchStringChangeListener>(this);
  return FSearchListener.get();
}

TTreeOptionComponent* TOptionTreeDst::GetOptionComponent() {
  if (!FComponent) FComponent = std::make_unique<TTreeOptionComponent>(this);
  return FComponent.get();
}

void TOptionTreeDst::DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) {
  TCustomTreeDst::DrawCell(aCol, aRow, aRect, aState);
  const TRect inner{aRect.Left + 2, aRect.Top + 2, aRect.Right - 2, aRect.Bottom - 2};
  TTreeRowData data;
  const bool shown = GetController()->GetRowInfo(aRow - FixedRows(), data);
  const bool selected = (aState & gdSelected) != 0;
  TPCanvas& canvas = Canvas();
  canvas.GetPen() = TPPen{PlainText, 1};
  canvas.GetBrush() =
      TPBrush{selected ? SelectedBackground : PlainBackground, TBrushStyle::bsSolid};
  // Filled before the test for a node, so that an empty line is wiped as well.
  canvas.FillRect(aRect);
  // With no visible node the one line stays empty.
  if (!shown) return;
  const TImageList* pictures = TFIconsForm::Instance().ImageList(QStringLiteral("ImageListTree11"));
  const int pictureHeight = pictures ? pictures->Height : 11;
  // Picture and text hang on this one position, and the picture is centred by height: in a row 25
  // high an 11 high picture starts 7 below the top.
  const int x = aRect.Left + 7 + LevelIndent * data.Level;
  const int y = aRect.Top + (aRect.Height() - pictureHeight) / 2;
  // An open parent is bold. A leaf can carry the expanded flag after a deep expansion, hence the
  // second test.
  canvas.GetFont().Style = data.Expanded && !data.Leaf ? fsBold : 0;
  canvas.GetFont().Color = selected ? SelectedText : PlainText;
  // Picture 0 is for an open node, 1 for a closed one and 2 for a leaf. With fewer than three
  // pictures only the caption is drawn.
  if (pictures && pictures->Count() >= 3)
    if (QPainter* painter = canvas.Painter()) {
      if (data.Leaf)
        painter->drawImage(x + 3, y, pictures->Images[2]);
      else
        painter->drawImage(x, y, pictures->Images[data.Expanded ? 0 : 1]);
    }
  canvas.GetBrush().Style = TBrushStyle::bsClear;
  // Starts 17 to the right of the picture's position whatever the picture is, so captions of one
  // level line up for leaves and parents alike.
  canvas.TextRect(inner, x + 15 + 2, inner.Top + 4, data.Caption);
}

void TOptionTreeDst::MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) {
  TCustomTreeDst::MouseUp(aButton, aShift, aX, aY);
  if (aButton != TMouseButton::mbRight) return;
  // The line under the pointer becomes current before the menu opens, so the menu meets the row
  // that was clicked. A click where there is no line keeps the present one.
  const TCellCoord cell = CellAtPoint(aX, aY);
  if (cell.Row >= FixedRows() && cell.Row < RowCount() && GetController()->GetNodeAtIndex(cell.Row))
    SetCurrentCell(0, cell.Row, true, true);
  if (!FMenu) return;
  FMenu->SetOptionManager(FManager);
  FMenu->PopupAt(viewport()->mapToGlobal(QPoint(aX, aY)));
}
