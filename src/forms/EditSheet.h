#pragma once
// Edit sheets: many rows of an option edited at once in a grid whose columns a server command
// chose; a TAB table pastes in with Ctrl+V and the changed cells go back in one commit.

#include <QtCore/QPointer>
#include <memory>

#include "forms/FormEdit.h"
#include "views/FlowPanels.h"

class TPLabel;

class TFormEditSheetAbs : public TStandardFormEdit {
public:
  TFormEditSheetAbs(TPComponent* owner, bool readOnly);
  ~TFormEditSheetAbs() override;
  void AfterConstruction() override;
  virtual TFlowGridDataEditorAbs* GetDataEditor() = 0;
  virtual void PasteFromClipboard();
  void AlignTitleLabels() override;
  bool DispatchKey(Word& key, TShiftState shift) override;
  // The panel saves; only a success closes the window.
  void ConfirmSheet();
  bool IsSheetReadOnly() const { return FReadOnly; }
  TPLabel* SelectedLabel() const { return FSelectedLabel; }
  QString ModalKind() const override { return QStringLiteral("TFormEditSheet"); }

protected:
  void showEvent(QShowEvent* event) override;
  void SizeToPanel();

  bool FReadOnly;

private:
  bool FFirstActivation = true;
  QPointer<TPLabel> FSelectedLabel, FSmallLabel;
};

class TFormEditSheet : public TFormEditSheetAbs {
public:
  TFormEditSheet(TPComponent* owner, bool readOnly);
  ~TFormEditSheet() override;
  // The sheet of the source's rows (the source is not kept); nil when its definition failed,
  // which was reported.
  static std::unique_ptr<TFormEditSheet> CreateForAction(TPComponent* owner, bool readOnly,
                                                         IEditSheetSource* source);
  TFlowGridDataEditorAbs* GetDataEditor() override { return FPanel.get(); }
  TEditSheetDataEditor* Panel() const { return FPanel.get(); }

private:
  bool Build(IEditSheetSource* source);
  std::unique_ptr<TEditSheetDataEditor> FPanel;
};
