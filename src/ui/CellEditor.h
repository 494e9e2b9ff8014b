#pragma once
// A field editor as a grid sees it when it moves one editor from cell to cell: bound to the
// current cell's value, told to write its control's text into it when the cell is left, and
// asked where its caret stands so that the arrows leave the cell only at the text's ends.

class TDataDstAbs;

class ICellEditor {
public:
  virtual ~ICellEditor() = default;
  // nullptr lets the value go.
  virtual void BindCellValue(TDataDstAbs* value) = 0;
  virtual TDataDstAbs* BoundCellValue() const = 0;
  virtual void TakeControlText() = 0;
  // An editor whose caret does not matter answers true to both.
  virtual bool IsCaretAtStart() const { return true; }
  virtual bool IsCaretAtEnd() const { return true; }
};
