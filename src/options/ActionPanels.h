#pragma once
// The strip of category buttons over an option's grid: one drop-down button per action
// category in three sections (modify, presentation, advanced); when the strip is too narrow the
// presentation and advanced sections fold into the "Pozostałe opcje" menu. A row panel's small
// header has only its caption and an add button. Panel actions (the search field) sit on the
// right of the buttons.

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <map>
#include <memory>
#include <vector>

#include "forms/ActionButtons.h"
#include "ui/Panels.h"
#include "ui/Separator.h"

class QMenu;
class TOptionAction;
class TPLabel;
class TSysActionPopupMenu;

enum class TButtonSection : quint8 { bsModify, bsPresentation, bsAdvanced };

// Something a panel shows right of its buttons; it makes its controls when placed.
class TPanelActionAbs : public TPObject {
public:
  virtual QString GetCaption() = 0;
  virtual int GetWidth() = 0;
  virtual int GetHeight() = 0;
  virtual void PlaceInto(QWidget* control) { FControl = control; }
  virtual void SetLeft(int left) { (void)left; }
  QWidget* Control() const { return FControl; }

protected:
  QPointer<QWidget> FControl;
};

class TPanelActionList : public std::vector<std::unique_ptr<TPanelActionAbs>> {};

// Category buttons, not owned.
class TButtonList : public std::vector<TButtonComponentDst*> {};

class TActionPanelAbs : public TGradientPanel {
public:
  explicit TActionPanelAbs(TPComponent* owner = nullptr);
  ~TActionPanelAbs() override;

  virtual void AddPanelAction(std::unique_ptr<TPanelActionAbs> action);
  virtual void Arrange() = 0;
  // Bit 0 of the flags: the entry belongs on the bar; bit 1: shown disabled.
  virtual void AddAction(const QString& category, TOptionAction* entry, quint8 flags) = 0;
  virtual void AddCallback(const QString& category, const QString& caption, bool enabled,
                           TNotifyEvent handler) = 0;
  virtual void AddSeparator(const QString& category) = 0;
  virtual int GetItemCount(const QString& category) = 0;
  virtual void SetOptionManager(TPObject* manager) = 0;
  // Drops the category's menu down; true.
  virtual bool ShowCategoryMenu(const QString& category) = 0;
  virtual void RunCategoryAction(const QString& category) = 0;

  const TPanelActionList& PanelActions() const { return FPanelActions; }
  int PanelActionsWidth() const { return FPanelActionsWidth; }

protected:
  TPanelActionList FPanelActions;
  int FPanelActionsWidth = 0;
};

class TActionPanel : public TActionPanelAbs {
public:
  // Kinds: 1 (grid) and 6 (tree) large buttons, 2 small ones, both with every section; 3 the
  // modify section with the category menu always behind the overflow button; others the modify
  // section only.
  static TActionPanel* CreateForManager(TPComponent* owner, quint8 kind, bool readOnly);
  TActionPanel(TPComponent* owner, quint8 kind, bool readOnly);
  ~TActionPanel() override;
  void AfterConstruction() override;

  void Arrange() override;
  void AddAction(const QString& category, TOptionAction* entry, quint8 flags) override;
  void AddCallback(const QString& category, const QString& caption, bool enabled,
                   TNotifyEvent handler) override;
  void AddSeparator(const QString& category) override;
  int GetItemCount(const QString& category) override;
  void SetOptionManager(TPObject* manager) override;
  bool ShowCategoryMenu(const QString& category) override;
  void RunCategoryAction(const QString& category) override;

  quint8 Kind() const { return FKind; }
  bool IsReadOnly() const { return FReadOnly; }
  int ButtonSize() const { return height() - 4; }
  // The category's button; nullptr when the panel has none for it.
  TButtonComponentDst* FindButton(const QString& category) const;
  const TButtonList& Section(TButtonSection section) const;
  TSeparatorDst* ModifySeparator() const { return FModifySeparator; }
  TSeparatorDst* PresentationSeparator() const { return FPresentationSeparator; }
  TPActionSpeedButton* OverflowButton() const { return FOverflowButton; }
  // 0 not decided yet, 1 everything shown, 2 advanced folded, 3 presentation and advanced.
  quint8 CollapseState() const { return FCollapseState; }
  int FullWidth() const { return FFullWidth; }
  int PresentationEnd() const { return FPresentationEnd; }
  int ModifyEnd() const { return FModifyEnd; }
  QMenu* OverflowMenu() const { return FOverflowMenu.get(); }
  TSysActionPopupMenu* CategoryMenu() const { return FCategoryMenu.get(); }
  TPLabel* CaptionLabel() const { return FCaptionLabel; }
  // Shows the caption in the panel's own label.
  void ShowCaption(const QString& text);
  // What the overflow button opens: the overflow menu, or the category menu for kind 3.
  QMenu* OverflowTarget() const;
  void ClickOverflow();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  bool LargeButtons() const { return FKind == 1 || FKind == 6; }
  bool HasAllSections() const { return FKind == 1 || FKind == 2 || FKind == 6; }
  void BuildSection(TButtonSection section, const QList<QString>& categories);
  TSeparatorDst* MakeSeparator();
  void MakeOverflowButton();
  TSysActionPopupMenu* EnsureCategoryMenu();
  void SetCollapseState(quint8 state);
  void MakeOverflowMenu();
  void PlaceOverflowButton(int left);

  int FArrangedWidth = -1;
  std::vector<std::unique_ptr<TButtonComponentDst>> FAllButtons;
  std::map<TButtonSection, TButtonList> FSections;
  QPointer<TSeparatorDst> FModifySeparator;
  QPointer<TSeparatorDst> FPresentationSeparator;
  QPointer<TPActionSpeedButton> FOverflowButton;
  quint8 FCollapseState = 0;
  int FFullWidth = 0, FPresentationEnd = 0, FModifyEnd = 0;
  std::unique_ptr<QMenu> FOverflowMenu;
  quint8 FKind = 1;
  std::unique_ptr<TSysActionPopupMenu> FCategoryMenu;
  QPointer<TPLabel> FCaptionLabel;
  bool FReadOnly = false;
  TPObject* FManager = nullptr;
};

// The header of a row panel: its caption and one add button at the right edge.
class TRowActionPanel : public TActionPanelAbs {
public:
  explicit TRowActionPanel(TPComponent* owner = nullptr);
  ~TRowActionPanel() override;
  void AfterConstruction() override;

  void Arrange() override;
  void AddAction(const QString& category, TOptionAction* entry, quint8 flags) override;
  void AddCallback(const QString& category, const QString& caption, bool enabled,
                   TNotifyEvent handler) override;
  void AddSeparator(const QString& category) override;
  int GetItemCount(const QString& category) override;
  void SetOptionManager(TPObject* manager) override;
  bool ShowCategoryMenu(const QString& category) override;
  void RunCategoryAction(const QString& category) override;

  void SetCaption(const QString& text);
  QString GetCaption() const;
  TButtonComponentDst* AddButton() const { return FAddButton.get(); }
  TPLabel* CaptionLabel() const { return FCaptionLabel; }

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  static bool IsAddCategory(const QString& category);
  QPointer<TPLabel> FCaptionLabel;
  std::unique_ptr<TButtonComponentDst> FAddButton;
  int FLabelWidth = 0;
};
