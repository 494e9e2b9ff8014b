#pragma once
// The field components of references: the lookup shows the chosen row's text, searches while
// the user types (a browse dropped down under the field, filtered by the typed text) or lets
// the user choose in a modal browse (select button, Enter, arrows), and stores the chosen row's
// id. Its variants choose a constant of one constant list, a row of the option another field of
// the record names, and several rows at once (stored as "[4,9,12]").
//
// The browse windows and actions live in a higher library; the lookup reaches them through the
// small contract below, which that library installs at start-up.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <functional>
#include <memory>

#include "forms/EditComponentAbs.h"
#include "forms/FieldControls.h"
#include "ui/SimpleEdits.h"

class TSysActionDst;
class TTableRowDstAbs;

// A browse window opened for a lookup.
class ILookupWindow {
public:
  virtual ~ILookupWindow() = default;
  // The field's place on the screen; the window opens at it.
  virtual void SetAnchorRect(const QRect& screenRect) = 0;
  virtual void SetHideSelectionColumn(bool hide) = 0;
  // With it a search that leaves one row takes that row without showing the window; a
  // drop-down searched so, as its field is left, takes that row or none and never shows.
  virtual void SetAutoChoose(bool autoChoose) = 0;
  // The search text of its browse, set as a search started from a lookup.
  virtual void SetSearchText(const QString& text) = 0;
  // The current row moves to the row of the id; without such a row it stays where it was.
  virtual void MoveToRowId(qint64 id) = 0;
  // An ordinary window, not staying on top.
  virtual void SetOrdinaryForm() = 0;
  // The confirmed row, nullptr when cancelled.
  virtual TTableRowDstAbs* ChooseRow() = 0;
  virtual TTableRowDstAbs* ChooseRowAuto() = 0;
  // The confirmed rows (those marked come marked); false when cancelled.
  virtual bool ChooseRows(const QList<TTableRowDstAbs*>& marked,
                          QList<TTableRowDstAbs*>& chosen) = 0;
  // The drop-down closes; whether it shows.
  virtual void Hide() = 0;
  virtual bool IsShown() = 0;
  // The action row that opened the window (its name and result field).
  virtual TSysActionDst* GetSysAction() = 0;
  // The rows of its browse.
  virtual TTableRowDstAbs* FindRow(qint64 id) = 0;
  virtual TTableRowDstAbs* FirstRow() = 0;
  virtual void Reload() = 0;
  // Only the constants of the list; the window remembers it and wears the caption.
  virtual void FilterConstList(qint64 listId, const QString& caption) = 0;
};

// A browse action made for a lookup.
class ILookupAction {
public:
  virtual ~ILookupAction() = default;
  // The window in the choice mode (0 modal, 1 and 2 drop-down, 4 modal choosing several rows).
  virtual std::unique_ptr<ILookupWindow> CreateLookupForm(int choiceMode, QWidget* panel) = 0;
  virtual bool HasRight() { return true; }
  // Whether its browse holds a component of layout kind 6 (then no drop-down is used).
  virtual bool HasSpecialLayout() { return false; }
};

// Makes the actions of lookups; until the browse library installs itself none is made.
class ILookupActions {
public:
  virtual ~ILookupActions() = default;
  // The action of an action row; for a drop-down a copy of the row marked as lookup row.
  // `context` is the edit buffer's context reference of the field.
  virtual std::unique_ptr<ILookupAction> CreateAction(TSysActionDst*, bool dropDown, TPObject*) {
    return nullptr;
  }
  // A browse action (kind "22", the option's title as name) for the option.
  virtual std::unique_ptr<ILookupAction> CreateOptionBrowseAction(qint64, bool dropDown,
                                                                  TPObject*) {
    return nullptr;
  }
  // The standard action of constant lists (its editable variant).
  virtual std::unique_ptr<ILookupAction> CreateConstListAction(bool editable, TPObject*) {
    return nullptr;
  }
};

// False only for the built-in option 2·2^32 + 36 while it is not kept whole.
bool AllowsTypeAheadSearch(qint64 optionId);

class TSelectEditDst : public TEditComponentAbs {
public:
  static constexpr qint64 SavedSettingsActionId = 133;
  static constexpr qint64 ReportSelectActionId = 155;

  explicit TSelectEditDst(TDataDefinition* definition = nullptr);
  ~TSelectEditDst() override;

  // --- what others call -------------------------------------------------------------------------
  TTableRowDstAbs* GetSelectedRow() const { return FSelectedRow; }
  // Takes the row of the choice window's browse with that id, when there is one.
  void SelectRowById(qint64 id);
  void SelectFirstRow();
  void RefreshChoiceData();
  // The browse window's user confirmed the row in the drop-down.
  void TakeChosenRow(TTableRowDstAbs* row);
  bool IsCaretAtStart() const override;
  bool IsCaretAtEnd() const override;
  void SetControlHeight(int height);
  void SetButtonStyle(quint8 style);
  quint8 GetButtonStyle() const;
  qint64 ConditionId = 0;
  qint64 ViewId = 0;
  bool NoSelectionColumn = false;
  bool ReportWithDefault = false;
  bool KeepSearchText = false;
  // False: the focus moves on after a row was taken from the drop-down.
  bool Stay = true;
  // The edit buffer's context reference, handed to the actions.
  TPObject* Context = nullptr;
  std::function<void(TSelectEditDst*)> OnTextChange;

  // --- the component's own steps -----------------------------------------------------------------
  virtual void EditKeyUp(Word key, TShiftState shift);
  virtual void EditChange();
  virtual ILookupWindow* GetChoiceWindow();
  virtual ILookupWindow* GetDropDownWindow(QWidget* panel);
  virtual void SetSelectedRow(TTableRowDstAbs* row);
  virtual QString GetDisplayText();
  virtual bool OpenSearch();
  virtual bool OpenChoice();
  // 0 modal window, 1 and 2 drop-down, 4 modal window choosing several rows.
  virtual int GetChoiceMode();
  virtual bool RunChoice(ILookupWindow* window, bool bySearch);
  virtual void AfterRowSelected() {}
  void SelectClick();
  // The user changed the edit's text (typed, deleted, cut, pasted).
  void EditEdited();
  // A shown drop-down follows the edit's text as typing does: searched from two characters on,
  // whole below that.
  void RefilterShownList();

  // --- the edit component -----------------------------------------------------------------------
  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  IKeyEventSource* GetKeyEventSource() override;
  IPopupEventSource* GetPopupEventSource() override;
  bool ControlsFollowHeight() override { return false; }
  bool CanFocus() override;
  void SetReadOnly(bool value) override;
  void DoEnter() override;
  void DoExit() override;
  void ValueChanged() override;
  void ControlFreed(QWidget* control, int kind) override;
  void AttachConditionValue(TPObject* value) override;
  void SetShowPreviousValue(TShowPreviousValue mode) override;

  TSimpleSelectEdit* Edit() const { return FEdit; }
  TSimpleSelectEdit* PreviousEdit() const { return FPreviousEdit; }
  TGradientDecorator* Decorator() const { return FDecorator; }
  QString ShownText() const { return FShownText; }
  bool Typed() const { return FTyped; }
  // The option whose rows the field refers to.
  qint64 ReferencedOptionId() const;
  // The condition the system lookups of saved settings and report templates fetch with.
  QString ConditionText() const;

protected:
  // The window of the choice mode, or nullptr.
  ILookupWindow* WindowOfMode(int mode);
  bool IsOutside() const { return FOutside; }
  bool IsSpecialBrowse();
  void ShowText(const QString& text);
  // The row the confirmed row stands for: itself, or the row its result field points to.
  bool TakeResultRow(ILookupWindow* window, TTableRowDstAbs* row);
  // Sets the pending condition of the system lookups.
  void SetPendingCondition();

  bool FMultiRow = false;
  bool FOutside = false;
  bool FTyped = false;
  bool FArrowsOpen = true;
  bool FSearchOnExit = false;
  // Set while the component writes the value itself, so that it does not read it back.
  bool FSettingRow = false;
  // The value's id while its row is not at hand: shown and kept as it is.
  QString FUnresolvedId;
  QString FShownText;
  TTableRowDstAbs* FSelectedRow = nullptr;
  std::unique_ptr<ILookupAction> FChoiceAction, FDropDownAction;
  std::unique_ptr<ILookupWindow> FChoiceWindow, FDropDownWindow;

private:
  QPointer<TSimpleSelectEdit> FEdit, FPreviousEdit;
  QPointer<TGradientDecorator> FDecorator, FPreviousDecorator;
  TTableRowDstAbs* FPreviousRow = nullptr;
  bool FPreviousLooked = false;
  Word FKeyDownCode = 0;
  bool FEditedSinceKeyUp = false;
  bool FSpecial = false;
  bool FSpecialKnown = false;
  bool FSkipNextClick = false;
  std::unique_ptr<TKeyListener> FKeys;
  TEditComponentAbs* FConditionComponent = nullptr;
};

// A constant of one constant list: the modal window for standard dictionaries, else the
// drop-down.
class TSelectConstList : public TSelectEditDst {
public:
  using TSelectEditDst::TSelectEditDst;
  ILookupWindow* GetChoiceWindow() override;
  ILookupWindow* GetDropDownWindow(QWidget* panel) override;
  int GetChoiceMode() override;

private:
  TTableRowDstAbs* ListRow() const;
};

// A row of the option the record's option field names at the moment of opening.
class TFreeRowEdit : public TSelectEditDst {
public:
  using TSelectEditDst::TSelectEditDst;
  ILookupWindow* GetChoiceWindow() override;
  int GetChoiceMode() override { return 0; }
};

// Several rows; the value is the JSON array of their ids.
class TRowListEdit : public TSelectEditDst {
public:
  explicit TRowListEdit(TDataDefinition* definition = nullptr);

  void ValueChanged() override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  void SetValue(TDataDstAbs* value) override;
  int GetChoiceMode() override { return FTyped ? 1 : 4; }
  bool RunChoice(ILookupWindow* window, bool bySearch) override;
  QString GetDisplayText() override;
  void AfterRowSelected() override;

  const QList<TTableRowDstAbs*>& ChosenRows() const { return FChosen; }

private:
  void ShowChosen();
  // The value's ids become those of the chosen rows.
  void StoreChosen();
  QList<TTableRowDstAbs*> FChosen;
};
