#pragma once
// The field components of text fields: one line (text, password, name) or many (memo). Each
// frames its editor in a gradient decorator; the previous-value editors appear with the
// value's adjust state.

#include <QtCore/QPointer>
#include <memory>

#include "forms/EditComponentAbs.h"
#include "forms/FieldControls.h"

class TPCanvas;
class TPScrollBar;
class TSimpleMemoDst;

class TEditComponentText : public TEditComponentAbs {
public:
  // A password component shows "*" for every character and lets nothing be copied out.
  explicit TEditComponentText(TDataDefinition* definition = nullptr, bool password = false);
  static TEditComponentText* CreatePassword(TDataDefinition* definition);
  ~TEditComponentText() override;

  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  // The editor is transparent over its decorator, whose look stands for the colour.
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  IKeyEventSource* GetKeyEventSource() override;
  IPopupEventSource* GetPopupEventSource() override;
  bool ControlsFollowHeight() override { return false; }
  void SetCharCase(int charCase) override;
  bool CanFocus() override;
  void SetReadOnly(bool value) override;
  void DoEnter() override;
  void DoExit() override;

  TFieldEdit* Edit() const { return FEdit; }
  TFieldEdit* PreviousEdit() const { return FPreviousEdit; }
  TFieldEdit* AfterEdit() const { return FAfterEdit; }
  // The longest text the field takes: from an external text field's type such as VARCHAR(40);
  // 0 (no limit) for any other field or a type that does not give a number.
  static int MaxLengthOf(TDataDefinition* definition);

private:
  bool FPassword;
  QPointer<TGradientDecorator> FMainDecorator, FPreviousDecorator, FAfterDecorator;
  QPointer<TFieldEdit> FEdit, FPreviousEdit, FAfterEdit;
};

class TMemoComponentText : public TEditComponentAbs {
public:
  explicit TMemoComponentText(TDataDefinition* definition = nullptr);
  ~TMemoComponentText() override;

  QWidget* CreateControl(int kind) override;
  QString GetControlText() override;
  void SetControlText(const QString& text) override;
  // The editor is transparent over its decorator, whose look stands for the colour.
  void SetControlColor(TColor) override {}
  void HookControlEvents() override;
  IKeyEventSource* GetKeyEventSource() override;
  IPopupEventSource* GetPopupEventSource() override;
  bool CanFocus() override;
  void SetReadOnly(bool value) override;
  void DoEnter() override;
  void DoExit() override;
  void SetLeft(int x) override;
  void SetTop(int y) override;
  void SetHeight(int h) override;
  void SetWidth(int w) override;
  void SetParent(QWidget* parent) override;
  void SetDisplayMode(quint8 mode) override;

  TSimpleMemoDst* Memo() const { return FMemo; }
  TGradientDecorator* MainDecorator() const { return FMainDecorator; }
  TPScrollBar* ScrollBar() const { return FScrollBar; }

private:
  // Read-only, the decorator draws the value as rich text that the scroll bar moves.
  void PaintReadOnly(TGradientDecorator* decorator);
  void PlaceScrollBar();

  std::unique_ptr<TPCanvas> FCanvas;
  int FFullWidth = 0;
  int FMarginX = 9;
  int FMarginY = 6;
  QPointer<TSimpleMemoDst> FMemo, FPreviousMemo;
  QPointer<TPScrollBar> FScrollBar;
  QPointer<TGradientDecorator> FMainDecorator, FPreviousDecorator;
};
