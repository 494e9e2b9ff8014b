#pragma once
// The browse windows of lookup fields and of the edit buffer's questions: the lookup's contract
// answered by the browse action and the browse window, and the modal choose window the buffer
// asks empty fields with before a form shows. Installed once at start-up.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <memory>

#include "editing/EditBuffer.h"
#include "forms/SelectEdits.h"

class TBasicBrowseForm;
class TBrowseAction;
class TOptionManager;
class TSysActionDst;

// A browse window opened for a lookup field.
class TBrowseLookupWindow : public ILookupWindow {
public:
  // `panel` is the form of the field that opens a drop-down; the window stays the caller's.
  TBrowseLookupWindow(std::unique_ptr<TBasicBrowseForm> form, QWidget* panel);
  ~TBrowseLookupWindow() override;

  void SetAnchorRect(const QRect& screenRect) override;
  void SetHideSelectionColumn(bool hide) override;
  void SetAutoChoose(bool autoChoose) override;
  void SetSearchText(const QString& text) override;
  void MoveToRowId(qint64 id) override;
  void SetOrdinaryForm() override;
  TTableRowDstAbs* ChooseRow() override;
  TTableRowDstAbs* ChooseRowAuto() override;
  bool ChooseRows(const QList<TTableRowDstAbs*>& marked, QList<TTableRowDstAbs*>& chosen) override;
  void Hide() override;
  bool IsShown() override;
  TSysActionDst* GetSysAction() override;
  TTableRowDstAbs* FindRow(qint64 id) override;
  TTableRowDstAbs* FirstRow() override;
  void Reload() override;
  void FilterConstList(qint64 listId, const QString& caption) override;

  TBasicBrowseForm* Form() const { return FForm.get(); }
  // The lookup whose field the drop-down serves: the one under the anchor on the field's form.
  TSelectEditDst* Target() const;

private:
  TOptionManager* Manager() const;
  // A confirmed drop-down row goes to its field, and in one company the focus moves on.
  void RowChosen(TTableRowDstAbs* row);
  bool IsDropDown() const;
  // The focus goes back to the field (a drop-down never keeps it), whose Escape now closes the
  // drop-down.
  void RefocusField();
  void ReleaseFieldKeys();

  std::unique_ptr<TBasicBrowseForm> FForm;
  std::unique_ptr<QObject> FFieldKeys;
  QPointer<QWidget> FKeysField;
  QPointer<QWidget> FPanel;
  QRect FAnchor{-1, -1, -1, -1};
  qint64 FConstListId = 0;
};

// A browse action made for a lookup: of an action row, or of a row made for an option.
class TBrowseLookupAction : public ILookupAction {
public:
  // The action row is the descriptor's, or `ownedRow` when the row was made for the lookup.
  TBrowseLookupAction(TSysActionDst* row, std::unique_ptr<TSysActionDst> ownedRow,
                      TPObject* context);
  ~TBrowseLookupAction() override;

  std::unique_ptr<ILookupWindow> CreateLookupForm(int choiceMode, QWidget* panel) override;
  bool HasRight() override;
  bool HasSpecialLayout() override;

  TBrowseAction* Action() const { return FAction.get(); }

private:
  std::unique_ptr<TSysActionDst> FOwnedRow;
  std::unique_ptr<TBrowseAction> FAction;
};

class TBrowseLookupActions : public ILookupActions {
public:
  std::unique_ptr<ILookupAction> CreateAction(TSysActionDst* row, bool dropDown,
                                              TPObject* context) override;
  std::unique_ptr<ILookupAction> CreateOptionBrowseAction(qint64 optionId, bool dropDown,
                                                          TPObject* context) override;
  std::unique_ptr<ILookupAction> CreateConstListAction(bool editable, TPObject* context) override;
};

// A row made for a lookup: kind "22" over the option, named by the option's title.
std::unique_ptr<TSysActionDst> MakeOptionBrowseActionRow(qint64 optionId);

// The edit buffer's choose windows over the browse action, shown modally.
class TBrowseChooseWindows : public IChooseWindows {
public:
  bool ChooseRow(qint64 actionId, qint64 constListId, qint64& rowId) override;
  qint64 ConstItemActionId() override;
};
