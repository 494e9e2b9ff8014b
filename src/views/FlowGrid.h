#pragma once
// The planning editors' grids: the editing grid over a flow model (heading columns of the lines'
// resources, one column per kind of work), and the two sum grids that follow it, one sum per
// line at the right and one per column below.

#include <QtCore/QList>
#include <functional>
#include <memory>
#include <vector>

#include "datamodel/ValueListeners.h"
#include "editing/FlowCommands.h"
#include "ui/Grids.h"
#include "ui/IVelmora.h"

class IPlaceable;
class TDataDefinition;
class TDataDstAbs;
class TDomainDstAbs;
class TFlowGridEditorDst;
class TFlowModelAbs;
class TPEditComponent;
class TValueCanvas;

// What the editing grid tells the grids and windows that follow it.
class TChildGridListener {
public:
  virtual ~TChildGridListener() = default;
  virtual void ColumnWidthsChanged(TFlowGridEditorDst* grid) = 0;
  virtual void TopLeftChanged(int topRow, int leftCol) = 0;
  virtual void ValueChanged(TDataDstAbs* value) = 0;
  virtual void CurrentCellChanged(TFlowGridEditorDst* grid, int col, int row) = 0;
};

class TChildGridListenerAdapter : public TChildGridListener {
public:
  void ColumnWidthsChanged(TFlowGridEditorDst*) override {}
  void TopLeftChanged(int, int) override {}
  void ValueChanged(TDataDstAbs*) override {}
  void CurrentCellChanged(TFlowGridEditorDst*, int, int) override {}
};

// The editing grid's field editors by the class of their value's domain and their place in the
// cell: one component per class and place, made on first need and moved from cell to cell (a
// cell whose value and extension share a class gets two). It owns them and the key listener each
// gets (a listener hears one control at a time).
class TEditComponenetSet : public TPObject {
public:
  explicit TEditComponenetSet(std::function<std::unique_ptr<TKeyListener>()> makeKeyListener)
      : FMakeKeyListener(std::move(makeKeyListener)) {}
  ~TEditComponenetSet() override;
  // The component of the definition's domain class at that place of the cell (0: the value's
  // own); nullptr when the domain makes none.
  TPEditComponent* GetComponent(TDataDefinition* definition, int slot = 0);
  // Every component taken off its parent and freed.
  void Clear();
  int Count() const { return static_cast<int>(FEntries.size()); }

private:
  TPEditComponent* CreateComponent(TDataDefinition* definition, TKeyListener* keyListener);
  struct TEntry {
    QString DomainClass;
    int Slot = 0;
    TPEditComponent* Component = nullptr;
    std::unique_ptr<TKeyListener> KeyListener;
    // Freeing the placement frees the component.
    std::unique_ptr<IPlaceable> Owner;
  };
  std::function<std::unique_ptr<TKeyListener>()> FMakeKeyListener;
  std::vector<TEntry> FEntries;
};

// The editors placed over the current cell, not owned: the editor of the cell's value first,
// then in wide mode one per extension value.
class TFlowEditComponentList : public QList<TPEditComponent*> {
public:
  using QList<TPEditComponent*>::QList;
};

// Tells the grid when a value whose editor it placed changes.
class TFlowGridDataListener : public TDataValueChangeListenerAbs {
public:
  explicit TFlowGridDataListener(TFlowGridEditorDst* grid) : FGrid(grid) {}
  ~TFlowGridDataListener() override;
  void Listen(TDataDstAbs* value);
  // Unregistered and free for another value.
  void Release();
  TDataDstAbs* GetValue() const { return FValue; }
  void ValueChanged() override;
  void ValueDestroyed() override;

private:
  TFlowGridEditorDst* FGrid;
  TDataDstAbs* FValue = nullptr;
};

// The pool of the grid's value listeners: a free one is handed out before a new one is made.
class TDataListenerProvider : public TPObject {
public:
  explicit TDataListenerProvider(TFlowGridEditorDst* grid) : FGrid(grid) {}
  ~TDataListenerProvider() override;
  TFlowGridDataListener* Listen(TDataDstAbs* value);
  void UnregisterAll();
  bool IsListening(const TDataDstAbs* value) const;
  int Count() const { return static_cast<int>(FListeners.size()); }

private:
  TFlowGridEditorDst* FGrid;
  std::vector<std::unique_ptr<TFlowGridDataListener>> FListeners;
};

// The arrows typed into a cell editor move the grid's cursor.
class TFlowGridEditKeyListener : public TKeyListenerAdapter {
public:
  explicit TFlowGridEditKeyListener(TFlowGridEditorDst* grid) : FGrid(grid) {}
  void KeyDown(Word& key, TShiftState shift) override;

private:
  TFlowGridEditorDst* FGrid;
};

class TFlowGridAbs : public TPCustomDrawGrid {
public:
  explicit TFlowGridAbs(TPComponent* owner = nullptr);
  ~TFlowGridAbs() override;

  virtual void DrawFixedCell(int col, int row, TDataDefinition* definition, TGridDrawState state,
                             const TRect& rect);
  virtual void DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                            const TRect& rect);
  virtual void DrawCellValue(int col, int row, TDataDstAbs* value, TGridDrawState state,
                             const TRect& rect);
  virtual void AdjustCellColor(int col, int row, TColor& color, TDataDstAbs* value,
                               TGridDrawState state, const TRect& rect);
  virtual void AdjustFixedCellColors(int col, int row, TColor& bottom, TColor& top,
                                     TDataDefinition* definition, TGridDrawState state,
                                     const TRect& rect);
  virtual TDataDstAbs* GetCellValue(int col, int row) = 0;
  virtual TDataDefinition* GetHeaderDefinition(int col, int row) = 0;
  virtual TColor GetCellFontColor(int col, int row, TDataDstAbs* value);
  virtual bool IsSumGrid() { return false; }
  virtual bool IsCellReadOnly(int col, int row) = 0;
  virtual void EndCellEdit() = 0;
  virtual int GetContentWidth();
  virtual int GetContentHeight();
  // What the cell shows: a column's title, a value's display text.
  QString AccessibleCellText(int aCol, int aRow) override;

  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  bool SelectCell(int aCol, int aRow) override;

protected:
  void DrawGridLine(int row, const TRect& rect);
  TValueCanvas* ValueCanvas() const { return FValueCanvas.get(); }

private:
  std::unique_ptr<TValueCanvas> FValueCanvas;
};

class TSumFlowGrid : public TFlowGridAbs {
public:
  explicit TSumFlowGrid(TPComponent* owner = nullptr);
  ~TSumFlowGrid() override;

  virtual void SetModel(TFlowModelAbs* model) = 0;
  virtual void RecomputeSums() = 0;
  virtual void BuildSumValues() = 0;
  virtual void FitToContent() = 0;
  virtual TChildGridListener* GetChildGridListener() = 0;

  void SetEditingGrid(TFlowGridEditorDst* grid) { FEditingGrid = grid; }
  TFlowGridEditorDst* GetEditingGrid() const { return FEditingGrid; }
  // Moves to the editing grid's first row and column without telling it back.
  void FollowTo(int topRow, int leftCol);

  bool IsSumGrid() override { return true; }
  bool IsCellReadOnly(int, int) override { return false; }
  void EndCellEdit() override {}
  bool SelectCell(int, int) override { return false; }

protected:
  void resizeEvent(QResizeEvent* event) override;
  std::unique_ptr<TDataDefinition> FHeader;
  TFlowModelAbs* FModel = nullptr;
  TFlowGridEditorDst* FEditingGrid = nullptr;
  bool FSynchronising = false;
};

// One sum per line, compared with the sum the line must reach.
class TRowSumflowGrid : public TSumFlowGrid {
public:
  explicit TRowSumflowGrid(TPComponent* owner = nullptr);
  ~TRowSumflowGrid() override;

  void SetModel(TFlowModelAbs* model) override;
  void RecomputeSums() override;
  void BuildSumValues() override;
  void FitToContent() override;
  TChildGridListener* GetChildGridListener() override;
  TDataDstAbs* GetCellValue(int col, int row) override;
  TDataDefinition* GetHeaderDefinition(int col, int row) override;
  void DrawCellValue(int col, int row, TDataDstAbs* value, TGridDrawState state,
                     const TRect& rect) override;
  void TopLeftChanged() override;

  void SetRowSumDomain(TDomainDstAbs* domain) { FDomain = domain; }
  void SetHidden(bool hidden) { FHidden = hidden; }
  bool IsHidden() const { return FHidden; }
  // False paints the sum red.
  bool IsRowSumValid(int row);
  // The text a sum cell shows: an empty invalid sum shows "00:00".
  QString SumText(int row);

private:
  // A line's sum and its definition, made when the line's sum is first shown or read.
  std::vector<std::unique_ptr<TDataDefinition>> FDefinitions;
  std::vector<std::unique_ptr<TDataDstAbs>> FSums;
  // Whether the line's sum was made since the lines last changed.
  std::vector<char> FSummed;
  TDomainDstAbs* FDomain = nullptr;
  // The domain of the sums since they were last built.
  TDomainDstAbs* FSumDomain = nullptr;
  std::unique_ptr<TChildGridListener> FListener;
  bool FHidden = false;
};

// One sum per column, with a second sum of each column's extension values in wide mode.
class TColSumflowGrid : public TSumFlowGrid {
public:
  explicit TColSumflowGrid(TPComponent* owner = nullptr);
  ~TColSumflowGrid() override;

  void SetModel(TFlowModelAbs* model) override;
  void RecomputeSums() override;
  void BuildSumValues() override;
  void FitToContent() override;
  TChildGridListener* GetChildGridListener() override;
  virtual void SetWideMode(bool wide);
  bool IsWideMode() const { return FWide; }
  TDataDstAbs* GetCellValue(int col, int row) override;
  TDataDefinition* GetHeaderDefinition(int col, int row) override;
  void DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                    const TRect& rect) override;
  void TopLeftChanged() override;
  // The extension sum of a data column; nil when the column has none.
  TDataDstAbs* GetExtensionSum(int dataColumn) const;

private:
  std::vector<std::unique_ptr<TDataDefinition>> FDefinitions;
  std::vector<std::unique_ptr<TDataDstAbs>> FSums;
  // Per data column: the extension sum or nil.
  std::vector<std::unique_ptr<TDataDstAbs>> FExtensionSums;
  std::unique_ptr<TChildGridListener> FListener;
  bool FWide = false;
};

// The editing grid: values typed into the current cell, arrows that skip read-only cells, and
// the set of values the user changed.
class TFlowGridEditorDst : public TFlowGridAbs {
public:
  explicit TFlowGridEditorDst(TPComponent* owner = nullptr);
  ~TFlowGridEditorDst() override;

  virtual void DrawHeadingColumnCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                                     const TRect& rect);
  virtual void AdjustHeadingColumnColor(int col, int row, TColor& color, TDataDstAbs* value,
                                        TGridDrawState state, const TRect& rect);
  // Given to every cell editor as its owner event (told when the editor is left); nothing here.
  virtual void CellEditorEvent(TPObject* sender);
  virtual void ApplyColumnWidths();
  virtual void Rebuild();
  virtual bool MoveCursor(int colStep, int rowStep);

  void SetModel(TFlowModelAbs* model) { FModel = model; }
  TFlowModelAbs* GetModel() const { return FModel; }
  // Followers are not owned.
  void AddChildGridListener(TChildGridListener* listener);
  void RemoveChildGridListener(TChildGridListener* listener);
  int GetHeaderColCount() const { return FixedCols(); }
  int GetHeaderRowCount() const { return FixedRows(); }
  void SetWideColumns(bool wide);
  bool IsWide() const { return FWide; }
  // A read-only grid is moved about and read but takes no text: its cell editors are read-only
  // and nothing is typed or pasted into its cells.
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const { return FReadOnly; }
  TDataDstSet& GetChangedValues() { return FChanged; }
  // A value of a cell took new text: the followers hear of it and the set keeps it.
  void CellValueChanged(TDataDstAbs* value);
  // A TAB table (lines cut at CR or LF, empty cells kept, a last empty line ignored) written
  // from the current cell on; heading columns, closed cells and cells past the grid are passed
  // over. The number of cells written.
  int PasteText(const QString& text);
  // The cached editor of the value's domain class bound to it; nullptr when the domain makes
  // none.
  TPEditComponent* GetEditComponent(TDataDstAbs* value, int slot = 0);
  // Places the editors over the current cell when they stand elsewhere or on another value.
  void ShowCellEditors();
  // Gives the keys back to the current cell's editor, its text selected (the grid itself when
  // the cell has none).
  void FocusCurrentCell();
  // The arrows of a cell editor; true when they were taken.
  bool EditorKeyDown(Word key, TShiftState shift);
  const TFlowEditComponentList& CellEditors() const { return FEditors; }
  TEditComponenetSet& ComponentCache() { return *FComponents; }
  TDataListenerProvider& ListenerProvider() { return *FDataListeners; }
  // The control has the focus inside one of the cell editors.
  bool IsCellEditorControl(const QWidget* widget) const;

  TDataDstAbs* GetCellValue(int col, int row) override;
  TDataDefinition* GetHeaderDefinition(int col, int row) override;
  bool IsCellReadOnly(int col, int row) override;
  void EndCellEdit() override;
  void AdjustCellColor(int col, int row, TColor& color, TDataDstAbs* value, TGridDrawState state,
                       const TRect& rect) override;
  void DrawDataCell(int col, int row, TDataDstAbs* value, TGridDrawState state,
                    const TRect& rect) override;
  void DrawCell(int aCol, int aRow, const TRect& aRect, TGridDrawState aState) override;
  bool SelectCell(int aCol, int aRow) override;
  void ColumnWidthsChanged() override;
  void TopLeftChanged() override;
  void KeyDown(Word& aKey, TShiftState aShift) override;
  void KeyPress(QChar& aKey) override;
  QString GetEditText(int aCol, int aRow) override;
  void SetEditText(int aCol, int aRow, const QString& aValue) override;

protected:
  TFlowModelAbs* FModel = nullptr;

private:
  void BuildCellEditors(TDataDstAbs* value, int col, int row);
  void PlaceCellEditors();
  void HideCellEditors();
  int FocusedEditorIndex() const;
  void FocusEditor(int index);

  QList<TChildGridListener*> FListeners;
  std::unique_ptr<TEditComponenetSet> FComponents;
  TFlowEditComponentList FEditors;
  std::unique_ptr<TDataListenerProvider> FDataListeners;
  TDataDstSet FChanged;
  bool FWide = false;
  bool FReadOnly = false;
  bool FPlacing = false;
  int FEditCol = -1;
  int FEditRow = -1;
};

// Attendance symbols by day: narrow day columns, weekends and holidays shaded.
class TMonthGridEditorDst : public TFlowGridEditorDst {
public:
  explicit TMonthGridEditorDst(TPComponent* owner = nullptr);
  void Rebuild() override;
  void AdjustCellColor(int col, int row, TColor& color, TDataDstAbs* value, TGridDrawState state,
                       const TRect& rect) override;
  void AdjustFixedCellColors(int col, int row, TColor& bottom, TColor& top,
                             TDataDefinition* definition, TGridDrawState state,
                             const TRect& rect) override;
};

// One worker's month: the days' heading cells shaded on weekends and holidays.
class TMonthWorkerGridEditorDst : public TFlowGridEditorDst {
public:
  using TFlowGridEditorDst::TFlowGridEditorDst;
  void AdjustHeadingColumnColor(int col, int row, TColor& color, TDataDstAbs* value,
                                TGridDrawState state, const TRect& rect) override;
};

// An edit sheet's grid: wider data columns, and room for the row's name in the first column.
class TEditSheetGridEditorDst : public TFlowGridEditorDst {
public:
  explicit TEditSheetGridEditorDst(TPComponent* owner = nullptr);
  void ApplyColumnWidths() override;
};
