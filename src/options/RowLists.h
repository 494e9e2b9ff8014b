#pragma once
// A row list: the rows of a sub-table or sub-option shown as a stack of small edit forms, one
// per row, each with its own edit buffer. The user types straight into the forms; the rows are
// saved together when the enclosing record is saved. Main thread only.

#include <QtCore/QPointer>
#include <memory>

#include "platform/PLists.h"
#include "platformwidgets/PControls.h"
#include "views/GridPanel.h"

class TDataEditManager;
class TGridDataAbs;
class TLayoutEdit;
class TOptionManager;
class TRowListDst;
class TTableRowDstAbs;

// One form of the list: the row it edits (nil for a new row), its buffer and layout.
class TOneRowEdit : public TPObject {
public:
  TOneRowEdit();
  // The layout goes before the buffer whose values its components show.
  ~TOneRowEdit() override;

  // A buffer of kind 2 for a sub-table's manager, else 1, marked as a row form's.
  void CreateEditBuffer();
  // A new row's values and defaults, unless the manager is read-only.
  void NewRow();
  // The row's values through the manager's model; the buffer takes the manager's read-only.
  void LoadRow(TTableRowDstAbs* row);
  // The form's fields in the row panel, the panel as high as the layout needs.
  void BuildLayout();
  // Inserts a new row (and keeps it, so that a second save updates it) or updates the row;
  // a failure is shown and answers false, leaving a new row new.
  virtual bool Save();

  TTableRowDstAbs* GetRow() const { return FRow; }
  TDataEditManager* GetBuffer() const { return FBuffer.get(); }
  TLayoutEdit* GetLayout() const { return FLayout.get(); }
  bool IsNewRow() const { return FNewRow; }
  QWidget* GetPanel() const { return FPanel; }
  int GetLayoutHeight() const;

  TOptionManager* Manager = nullptr;

private:
  friend class TRowListDst;
  TTableRowDstAbs* FRow = nullptr;
  std::unique_ptr<TDataEditManager> FBuffer;
  std::unique_ptr<TLayoutEdit> FLayout;
  bool FNewRow = false;
  QPointer<TPPanel> FPanel;
};

// The owning list of a row list's forms.
class TEditRowList : public TPObjectListOf<TOneRowEdit> {
public:
  TEditRowList() : TPObjectListOf<TOneRowEdit>(true) {}
};

// The option component of a row list: a row list has no menus, no selection and no current row.
class TRowListOptionComponent : public IOptionComponent {
public:
  explicit TRowListOptionComponent(TRowListDst* list) : FList(list) {}
  void SetOnRowsDblClick(TNotifyEvent) override {}
  TNotifyEvent GetOnRowsDblClick() override { return {}; }
  void SetActive(bool active) override;
  bool IsActive() override;
  void SetPopupItemState(const QString&, int, TSysActionDst*) override {}
  void AddPopupEntry(const QString&) override {}
  void AddPopupSeparator(const QString&) override {}
  void AddActionMenuItem(TSysActionDst*) override {}
  void SetFocus() override;
  bool CanUseCurrentRow() override { return true; }
  bool CanDeleteCurrentRow(QString& message) override {
    message.clear();
    return true;
  }
  void ClearRows() override {}
  void SetGridData(TGridData*) override {}
  QWidget* GetControl() override;
  void LockRedraw() override {}
  void UnlockRedraw() override {}
  void Rebuild() override {}
  TTableRowDstAbs* GetCurrentRow() override { return nullptr; }
  void SelectRow(TTableRowDstAbs*, bool&) override {}
  void RevealRow(TTableRowDstAbs*, bool&) override {}
  void RemoveRow(TTableRowDstAbs*) override {}
  void ApplyResolvedFilter(const TResolvedFilter&) override {}
  void BeginUpdate() override {}
  void EndUpdate() override {}
  // Only grids are asked.
  bool IsDrawingSuspended() override { return false; }

private:
  TRowListDst* FList;
};

class TRowListDst : public TPScrollBox {
public:
  explicit TRowListDst(TPComponent* owner = nullptr);
  // The forms go before the panels they sit on.
  ~TRowListDst() override;

  IOptionComponent* GetOptionComponent();
  bool IsListActive() const { return FActive; }
  void SetListActive(bool active) { FActive = active; }

  // One form per grid line, in grid order; one new-row form for a grid without lines.
  static void LoadRows(TRowListDst* list, TGridDataAbs* gridData, TOptionManager* manager);
  // A form for the row (a new row for nil), appended below the others.
  static TOneRowEdit* AddRowEdit(TRowListDst* list, TTableRowDstAbs* row, TOptionManager* manager);
  // A form made by the caller (a test's) joins the list as AddRowEdit's would.
  TOneRowEdit* AddRowEdit(std::unique_ptr<TOneRowEdit> edit, TTableRowDstAbs* row,
                          TOptionManager* manager);
  // The layouts' heights, 5 pixels added to each.
  int GetContentHeight() const;
  // Every form in order; false at the first that fails (the later ones are not saved).
  bool SaveAll();
  // The field's value in every form's buffer gets the text (the link field of the master).
  void SetValueInAllRows(const QString& fieldName, const QString& text);
  // The row's values into the form's buffer as script changes named by the text.
  static void ApplyRowToEdit(TOneRowEdit* edit, TTableRowDstAbs* row, const QString& text);
  TOneRowEdit* GetRowEdit(int index) const;
  int GetRowEditCount() const { return FRowEdits.Count(); }
  QWidget* GetContent() const { return FContent; }
  // The lines between the forms.
  int GetSeparatorCount() const { return FSeparators.size(); }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  // The panels and separators one below the other, each layout at the list's client width.
  void Arrange();

  std::unique_ptr<TRowListOptionComponent> FOptionComponent;
  bool FActive = false;
  TEditRowList FRowEdits;
  QWidget* FContent = nullptr;
  QList<QPointer<QWidget>> FSeparators;
};
