#pragma once
// The tree control: an option whose rows name a parent row of the same option shown in a
// one-column grid, a line per visible node, indented by level with an expander picture. The
// controller keeps only the expanded branches of the tree model, so that a line index is a
// pre-order index into the controller's tree; it remembers the expanded rows, the filter and the
// search text across reloads. The option tree binds the control to an option's data model (the
// act row follows the current line and back) and its actions menu; its adapter is the component
// through which the option manager drives it.

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <memory>
#include <vector>

#include "datamodel/TreeModel.h"
#include "editing/DataModel.h"
#include "foundation/PSet.h"
#include "foundation/Tree.h"
#include "ui/Grids.h"
#include "ui/IVelmora.h"
#include "views/GridPanel.h"

class TCustomTreeDst;
class TJsonValue;
class TOptionTreeDst;

// A visible node: the model node it shows (not owned; the root shows the model's root), its
// level (-1 for the root) and whether it is expanded. Only expanded nodes have children.
class TControllerNode : public TPNode {
public:
  TControllerNode(TRowNode* aModelNode, int aLevel, bool aExpanded)
      : TPNode(true), FModelNode(aModelNode), FLevel(aLevel), FExpanded(aExpanded) {}

  TRowNode* GetModelNode() const { return FModelNode; }
  void SetModelNode(TRowNode* aNode) { FModelNode = aNode; }
  int GetLevel() const { return FLevel; }
  bool IsExpanded() const { return FExpanded; }
  void SetExpandedFlag(bool aExpanded) { FExpanded = aExpanded; }
  TControllerNode* GetNode(int aIndex) const {
    return static_cast<TControllerNode*>(GetChild(aIndex));
  }

  // The model node has children of its own.
  virtual bool HasChildren() const;
  // Appends a new owned child.
  TControllerNode* AddNode(TRowNode* aModelNode, int aLevel, bool aExpanded);

  bool MatchesText(const QString& aText) const override;
  TPNodeAbs* CreateNode() const override;
  qint64 GetId() const override;

private:
  TRowNode* FModelNode;
  int FLevel;
  bool FExpanded;
};

// Its root shows no model node, has level -1 and is expanded.
class TControllerTree : public TPTree<TControllerNode> {
public:
  TControllerTree() : TPTree(std::make_unique<TControllerNode>(nullptr, -1, true)) {}
};

// What one line shows.
struct TTreeRowData {
  QString Caption;
  int Level = 0;
  bool Leaf = true;
  bool Expanded = false;
};

// The lines of a tree in order, kept in pieces of a bounded length: replacing one branch's lines
// moves the lines of the pieces it touches, not every line after it, and a line is found by
// its number through the pieces' first line numbers.
class TTreeLines {
public:
  size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  TControllerNode* operator[](size_t aLine) const;
  void clear();
  void push_back(TControllerNode* aNode);
  // The lines from aFirst on, aRemoved of them, give way to the nodes given.
  void Replace(size_t aFirst, size_t aRemoved, const std::vector<TControllerNode*>& aNodes);
  // The first line whose node passes the test; size() when none does.
  template <class TTest>
  size_t FindFirst(TTest aTest) const {
    for (size_t p = 0; p < FPieces.size(); ++p)
      for (size_t i = 0; i < FPieces[p].size(); ++i)
        if (aTest(FPieces[p][i])) return FStarts[p] + i;
    return FCount;
  }

private:
  static constexpr size_t kPiece = 2048;
  std::vector<std::vector<TControllerNode*>> FPieces;
  // The line number of each piece's first line.
  std::vector<size_t> FStarts;
  size_t FCount = 0;
};

class TTreeController : public TPObject {
public:
  TTreeController();
  ~TTreeController() override;

  // Takes the model (nil for none) and shows its top level collapsed.
  void SetModel(std::unique_ptr<TTreeModelDst> aModel);
  TTreeModelDst* GetModel() const { return FModel.get(); }

  // --- lines ------------------------------------------------------------------------------------
  bool GetRowInfo(int aIndex, TTreeRowData& aData);
  // Nil when there is no such line.
  TControllerNode* GetNodeAtIndex(int aIndex) const;
  // -1 when the model node is not visible, and for the model's root.
  int IndexOfRowNode(TRowNode* aNode) const;
  // The first line showing the row of that id; -1 when none does (and for id 0).
  int LineOfRowId(qint64 aRowId) const;
  // The node's line, looked for outwards from the hint; -1 when it is on none.
  int LineOfNode(const TControllerNode* aNode, int aLineHint) const;
  int VisibleCount() const;
  QString GetCaption(TRowNode* aNode) const;
  // Empty: the row's own caption.
  QStringList& GetCaptionFields() { return FCaptionFields; }

  // --- expanding --------------------------------------------------------------------------------
  void BuildVisibleTree();
  // The line hint tells where the node's line is likely (the screen's first line, say).
  void SetExpanded(TControllerNode* aNode, bool aExpanded, int aLineHint = 0);
  // Mode 1 collapses; 0 and 2 expand the whole subtree.
  void SetExpandedDeep(TControllerNode* aNode, int aMode);
  // Expands the nodes down the model path (root first), the last one too.
  void ExpandPath(const TTreePath& aPath);
  // Every node of the full tree expanded, its new children too.
  void ExpandAll();

  // --- filter and search ------------------------------------------------------------------------
  void SetFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes);
  void SetSearchText(const QString& aText);
  const QString& GetSearchText() const { return FSearchText; }
  TRowConditionAbs* GetFilter() const { return FFilter; }
  bool IsFiltered() const { return !FSearchText.isEmpty() || FFilter; }

  // --- reloads ----------------------------------------------------------------------------------
  // Remembers the state, empties both trees and drops the filter and search text.
  void Clear();
  // Shows the rebuilt model with the remembered filter, search text and expanded rows.
  void Reload();
  void SaveState();
  void RestoreFilter();
  void RestoreExpanded();

  // --- rows appearing and disappearing ----------------------------------------------------------
  // True when the tree in effect shows one line more.
  bool AddRowNode(TRowNode* aNode);
  // True when the tree in effect shows the node's lines no more.
  bool RemoveRowNode(TRowNode* aNode);
  bool IsRowNodeVisible(TRowNode* aNode) const;
  TTreePath GetPathOfRow(TTableRowDstAbs* aRow) const;

  TControllerTree* GetActiveTree() const;
  TControllerTree* GetFullTree() const { return FFullTree.get(); }

private:
  void ExpandTopLevelDeeply();
  void ShowFilteredTree();
  // The lines of the tree in effect, in order; made on first use after a change.
  const TTreeLines& Lines() const;
  void Changed();
  // The node's line among the lines made; their count when it is none of them.
  size_t FindLine(const TControllerNode* aNode, int aLineHint) const;
  // The node's children made again from the model (none when closed); the lines are not kept.
  void ReplaceChildren(TControllerNode* aNode, bool aExpanded);
  // The first node (pre-order, root excluded) that shows the model node.
  static TControllerNode* FindShowing(TControllerTree* aTree, TRowNode* aNode);

  QString FSavedSearchText;
  TRowConditionAbs* FSavedFilter = nullptr;
  bool FSavedIncludeChildNodes = false;
  QString FSearchText;
  TRowConditionAbs* FFilter = nullptr;
  bool FIncludeChildNodes = false;
  std::unique_ptr<TPSet<qint64>> FExpandedIds;
  QStringList FCaptionFields;
  std::unique_ptr<TTreeModelDst> FModel;
  std::unique_ptr<TControllerTree> FFullTree;
  std::unique_ptr<TControllerTree> FFilteredTree;
  mutable TTreeLines FLines;
  mutable bool FLinesValid = false;
};

// Holds the tree control for a layout. Freeing it frees the control; a control freed first
// detaches it.
class TTreePlaceable : public IPlaceable {
public:
  explicit TTreePlaceable(TCustomTreeDst* aTree) : FTree(aTree) {}
  ~TTreePlaceable() override;
  void SetParent(QWidget* aParent) override;
  void SetBounds(int aLeft, int aTop, int aWidth, int aHeight) override;
  void SetFocus() override;
  bool CanFocus() override;
  void Detach() { FTree = nullptr; }

private:
  TCustomTreeDst* FTree;
};

// Right opens a collapsed parent, Left closes an expanded one; other keys pass.
class TCustomTreeShortcutListener : public TShortcutListener {
public:
  explicit TCustomTreeShortcutListener(TCustomTreeDst* aTree) : FTree(aTree) {}
  void HandleShortcut(Word& aKey, TShiftState aShift, bool& aHandled) override;
  bool IsShortcutActive() override;

private:
  TCustomTreeDst* FTree;
};

class TCustomTreeDst : public TPCustomDrawGrid {
public:
  explicit TCustomTreeDst(TPComponent* aOwner = nullptr);
  ~TCustomTreeDst() override;

  static constexpr int RowHeight = 25;
  // Pixels a level indents the picture.
  static constexpr int LevelIndent = 20;

  virtual void ConfigureGrid();
  virtual void SetCurrentNode(TControllerNode* aNode);
  TControllerNode* GetCurrentNode() const { return FCurrentNode; }

  void UpdateRowCount();
  void SetModel(std::unique_ptr<TTreeModelDst> aModel);
  TTreeModelDst* GetModel() const { return FController->GetModel(); }
  TTreeController* GetController() const { return FController.get(); }
  QStringList& GetCaptionFields() { return FController->GetCaptionFields(); }

  // 0 any node, 1 leaves only, 2 rows whose "_can_choose" is true.
  void SetChooseMode(int aMode) { FChooseMode = aMode; }
  int GetChooseMode() const { return FChooseMode; }
  bool CanChoose(TControllerNode* aNode) const;
  bool CanChooseCurrent() const { return CanChoose(FCurrentNode); }
  // A node holding nodes is not deleted: false with the message; true (message empty) for a
  // leaf or no current node.
  bool CanDeleteCurrent(QString& aMessage) const;
  void ToggleNode(TControllerNode* aNode);
  void SetSearchText(const QString& aText);
  void DoRowsDblClick();
  TNotifyEvent OnRowsDblClick;

  // The expander's hit rectangle in the cell of the line.
  TRect GetExpanderRect(const TRect& aCell, int aLevel) const;
  TCustomTreeShortcutListener* GetShortcutListener();
  TTreePlaceable* GetPlaceable() const { return FPlaceable.get(); }
  // The adapter is going first: the control no longer frees it.
  void ForgetPlaceable() { FPlaceable.release(); }
  // The text of each visible line, two blanks a level.
  QString LinesText();
  QString AccessibleCellText(int aCol, int aRow) override;

  bool SelectCell(int aCol, int aRow) override;
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void KeyDown(Word& aKey, TShiftState aShift) override;
  void MouseDown(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;
  void DblClick() override;

protected:
  void resizeEvent(QResizeEvent* aEvent) override;
  void showEvent(QShowEvent* aEvent) override;

  TControllerNode* FCurrentNode = nullptr;

private:
  std::unique_ptr<TTreePlaceable> FPlaceable;
  int FChooseMode = 0;
  std::unique_ptr<TCustomTreeShortcutListener> FShortcutListener;
  std::unique_ptr<TTreeController> FController;
  QPoint FPressPoint;
  // The row current when the search text was first typed; 0 for none.
  qint64 FSearchStartId = 0;
};

// The field names a definition lists (plain names, or entries naming their field by
// "fieldname", "field" or "name"), in order.
QStringList ListedFieldNames(TJsonValue* aList);

// Siblings ordered by the option's "fields_to_sort": the first unequal value decides.
class TOptionTreeComparer {
public:
  explicit TOptionTreeComparer(const QStringList& aFields) : FFields(aFields) {}
  // Reads the names listed in the option's definition.
  static std::unique_ptr<TOptionTreeComparer> CreateForOption(qint64 aOptionId);
  int Compare(TPNodeAbs* aLeft, TPNodeAbs* aRight) const;
  const QStringList& Fields() const { return FFields; }

private:
  QStringList FFields;
};

class TOptionTreeActRowChangeListener : public TChangeActRowAbs {
public:
  explicit TOptionTreeActRowChangeListener(TOptionTreeDst* aTree) : FTree(aTree) {}
  void ActRowChanged(TDataBaseModelDst* aModel) override;
  void ModelDestroyed(TDataBaseModelDst* aModel) override;

private:
  TOptionTreeDst* FTree;
};

class TTreeSearchStringChangeListener : public TSearchStringChangeListener {
public:
  explicit TTreeSearchStringChangeListener(TOptionTreeDst* aTree) : FTree(aTree) {}
  void SearchStringChanged(QObject* aSender, const QString& aText) override;

private:
  TOptionTreeDst* FTree;
};

// The option tree as its manager's component. The sort slot takes the resolved filter.
class TTreeOptionComponent : public IOptionComponent {
public:
  explicit TTreeOptionComponent(TOptionTreeDst* aTree) : FTree(aTree) {}
  void SetOnRowsDblClick(TNotifyEvent aHandler) override;
  TNotifyEvent GetOnRowsDblClick() override;
  void SetActive(bool aActive) override;
  bool IsActive() override;
  void SetPopupItemState(const QString& aName, int aFlags, TSysActionDst* aAction) override;
  void AddPopupEntry(const QString& aName) override;
  void AddPopupSeparator(const QString& aName) override;
  void AddActionMenuItem(TSysActionDst* aAction) override;
  void SetFocus() override;
  bool CanUseCurrentRow() override;
  bool CanDeleteCurrentRow(QString& aMessage) override;
  void ClearRows() override;
  void SetGridData(TGridData* aGridData) override;
  QWidget* GetControl() override;
  void LockRedraw() override;
  void UnlockRedraw() override;
  void Rebuild() override;
  TTableRowDstAbs* GetCurrentRow() override;
  void SelectRow(TTableRowDstAbs* aRow, bool& aChanged) override;
  void RevealRow(TTableRowDstAbs* aRow, bool& aShown) override;
  void RemoveRow(TTableRowDstAbs* aRow) override;
  void BeginUpdate() override;
  void EndUpdate() override;
  bool IsDrawingSuspended() override { return false; }

  // Under 50 rows or 7 top-level nodes the whole tree opens.
  void ExpandAllIfSmall();
  // The resolved filter's condition, matches kept with their path (and their child nodes when
  // the record says so); nothing for a cancelled resolve or one without a condition.
  void ApplyResolvedFilter(const TResolvedFilter& aRecord) override;

private:
  TOptionTreeDst* FTree;
};

class TOptionTreeDst : public TCustomTreeDst {
public:
  explicit TOptionTreeDst(TPComponent* aOwner = nullptr);
  ~TOptionTreeDst() override;

  static constexpr char CannotDeleteParent[] =
      "Nie można usunąć aktualnego wiersza gdyż posiada on wiersze podrzędne";

  // The manager's menu and its model's act row; the search text comes through the listener,
  // which the caller registers with the manager.
  void LoadTree(IGridOptionManager* aManager, TDataBaseModelDst* aModel, TFieldDstAbs* aIdField,
                TFieldDstAbs* aParentField);
  virtual void SetOptionManager(IGridOptionManager* aManager);
  virtual void SetDataModel(TDataBaseModelDst* aModel);
  IGridOptionManager* GetOptionManager() const { return FManager; }
  TDataBaseModelDst* GetDataModel() const { return FDataModel; }
  void ForgetDataModel() { FDataModel = nullptr; }

  void SetGridData(TGridDataAbs* aGridData);
  TGridDataAbs* GetGridData() const { return FGridData; }
  // Every parameter value of the rows is asked its display text once, so that the first paint
  // does not read their definitions (the texts are not kept).
  void WarmParamTexts();
  void GoToRow(TTableRowDstAbs* aRow);
  void ClearRows();
  bool AddRowNode(TTableRowDstAbs* aRow);
  bool RemoveRowNode(TTableRowDstAbs* aRow);
  bool IsRowShown(TTableRowDstAbs* aRow);
  void ApplyResolvedFilter(TRowConditionAbs* aCondition, bool aIncludeChildNodes);
  TTableRowDstAbs* GetCurrentRow() const;

  void SetPopupItemState(const QString& aName, int aFlags, TSysActionDst* aAction);
  void AddSeparatorToMenuItem(const QString& aName);
  void AddActionMenuItem(TSysActionDst* aAction);
  void AddMenuEntry(const QString& aName);
  IGridActionsMenu* GetActionsMenu() const { return FMenu.get(); }

  TOptionTreeActRowChangeListener* GetActRowListener();
  TTreeSearchStringChangeListener* GetSearchListener();
  TTreeOptionComponent* GetOptionComponent();
  TOptionTreeComparer* GetComparer() const { return FComparer.get(); }
  void SetComparer(std::unique_ptr<TOptionTreeComparer> aComparer);
  bool IsSettingActRow() const { return FSettingActRow; }

  void SetCurrentNode(TControllerNode* aNode) override;
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  void MouseUp(TMouseButton aButton, TShiftState aShift, int aX, int aY) override;

private:
  IGridOptionManager* FManager = nullptr;
  TDataBaseModelDst* FDataModel = nullptr;
  TGridDataAbs* FGridData = nullptr;
  std::unique_ptr<TOptionTreeActRowChangeListener> FActRowListener;
  bool FSettingActRow = false;
  std::unique_ptr<TTreeSearchStringChangeListener> FSearchListener;
  std::unique_ptr<IGridActionsMenu> FMenu;
  std::unique_ptr<TTreeOptionComponent> FComponent;
  std::unique_ptr<TOptionTreeComparer> FComparer;
  TFieldDstAbs* FIdField = nullptr;
  TFieldDstAbs* FParentField = nullptr;
};
