#pragma once
// The search box at the right end of a grid's action panel: a flat edit with a magnifier button
// in a gradient frame, and left of it the row count ("1250 (3)"). What is typed filters the
// manager's rows; Enter, Escape, Up and Down go on to the grid, so the caret stays in the box
// while the grid moves or confirms.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>

#include "options/ActionPanels.h"
#include "platformwidgets/PStdControls.h"
#include "views/GridContracts.h"

class TGradientDecorator;
class TImageList;
class TOptionManager;

// An edit that hands Enter, Escape, Up and Down to its key target (not owned) unchanged; without
// a target it keeps them.
class TPButtonedSendKeyEdit : public TPButtonedEdit {
public:
  using TPButtonedEdit::TPButtonedEdit;
  void SetKeyTarget(QWidget* target) { FKeyTarget = target; }
  QWidget* GetKeyTarget() const { return FKeyTarget; }
  // Whether the key goes on to the target.
  static bool IsForwardedKey(int key);
  // Entering and leaving the edit.
  std::function<void(bool entered)> OnFocusChanged;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  QPointer<QWidget> FKeyTarget;
};

// A panel action bound to an option manager (not owned).
class TOptionActionAbs : public TPanelActionAbs {
public:
  void CreateForManager(TOptionManager* manager) { FManager = manager; }
  TOptionManager* GetManager() const { return FManager; }
  // The manager went first: nothing is sent to it any more.
  void ForgetManager() { FManager = nullptr; }

protected:
  TOptionManager* FManager = nullptr;
};

// A panel action showing an edit in a gradient frame; its controls are children of the panel.
class TButtonedEditOptionAction : public TOptionActionAbs {
public:
  // The edit may outlive the action inside its panel: it no longer reaches it.
  ~TButtonedEditOptionAction() override;
  virtual void SetupButton() = 0;
  virtual int GetEditWidth() { return 120; }
  virtual int GetEditHeight() { return 18; }
  // The edit's whole text after each change.
  virtual void TextChanged(const QString& text) { (void)text; }

  int GetWidth() override { return GetEditWidth() + 10; }
  int GetHeight() override { return GetEditHeight(); }
  void PlaceInto(QWidget* control) override;
  void SetLeft(int left) override;

  TPButtonedSendKeyEdit* Edit() const { return FEdit; }
  TGradientDecorator* Frame() const { return FFrame; }

protected:
  QPointer<TPButtonedSendKeyEdit> FEdit;
  QPointer<TGradientDecorator> FFrame;
  QMetaObject::Connection FTextChanged;
};

class TSearchOptionAction : public TButtonedEditOptionAction, public IGridModelListener {
public:
  ~TSearchOptionAction() override;

  // Marks made in the grid change the count: the link tells the action (not owned; nil stops).
  void ListenTo(TGridModelLink* link);
  void SelectionChanged() override;

  QString GetCaption() override { return QStringLiteral("Szukaj"); }
  void PlaceInto(QWidget* control) override;
  void SetLeft(int left) override;
  void SetupButton() override;
  void TextChanged(const QString& text) override;

  // The label's right edge stays 6 pixels left of the frame.
  void SetCountText(const QString& text);
  void SetKeyTarget(QWidget* target);
  // The user's new text: through the edit when there is one, else straight to the manager.
  void SetSearchText(const QString& text);
  // The manager's own text, shown without being sent back.
  void ShowSearchText(const QString& text);
  // The label's text: the count (empty for none) and the marked count in brackets.
  static QString CountText(int count, int markedCount);

  TPLabel* CountLabel() const { return FCountLabel; }

private:
  const TImageList* FButtonImages = nullptr;
  bool FEchoGuard = false;
  QPointer<TPLabel> FCountLabel;
  TGridModelLink* FLink = nullptr;
};
