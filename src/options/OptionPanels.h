#pragma once
// The option panel: what an option manager puts into its window. It stacks a title, the action
// panel of the manager's actions and the grid of its rows, hands the manager's actions to the
// panel's buttons and the grid's menus, and for a choice window adds the bar with "Wybierz".

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <functional>
#include <memory>

#include "forms/ActionButtons.h"
#include "forms/FormEdit.h"
#include "options/ActionPanels.h"
#include "ui/Panels.h"
#include "ui/Separator.h"
#include "ui/TabStrip.h"
#include "views/GridPanel.h"

class TJsonValue;
class TOptionAction;
class TOptionManager;
class TRowListDst;

class TOptionPanelAbs : public TPanelDst {
public:
  explicit TOptionPanelAbs(TPComponent* owner = nullptr);
  ~TOptionPanelAbs() override;

  // A thin separator over the data (2 pixels under an action panel, else 14).
  virtual void CreateTitle();
  virtual void CreateBottomSeparator();
  virtual void SetTitle(const QString& text);
  virtual QString GetTitle() const;
  virtual void SetOptionManager(TOptionManager* manager);
  virtual void ArrangeActions();
  virtual void AddActionMenuItem(TOptionAction* entry);
  virtual void AddCategoryAction(const QString& category, TOptionAction* entry, quint8 flags);
  virtual void AddCategoryCallback(const QString& category, const QString& caption, bool enabled,
                                   TNotifyEvent handler);
  virtual void AddCategorySeparator(const QString& category);
  virtual int GetCategoryCount(const QString& category);
  virtual void SetDescription(const QString& text);
  virtual void RefreshView() = 0;
  virtual IOptionComponent* GetOptionComponent() = 0;
  virtual QWidget* GetDataControl() = 0;

  TOptionManager* GetOptionManager() const { return FManager; }
  TActionPanelAbs* GetActionPanel() const { return FActionPanel; }
  QWidget* TitleControl() const { return FTitle; }
  TSeparatorDst* BottomSeparator() const { return FBottomSeparator; }
  const QString& GetDescription() const { return FDescription; }
  int TitleHeight() const;
  int ActionPanelHeight() const;
  int BottomSeparatorHeight() const;

protected:
  TOptionManager* FManager = nullptr;
  QPointer<TActionPanelAbs> FActionPanel;
  QPointer<QWidget> FTitle;
  QPointer<TSeparatorDst> FBottomSeparator;
  QString FDescription;
};

// Over a grid. Choice modes: 0 normal, 1 and 2 a drop-down list (no action panel; 2 always with
// the selection column), 4 a choice window with "Wybierz" and a cancel button under the grid.
class TOptionPanel : public TOptionPanelAbs {
public:
  static TOptionPanel* CreateForManager(TOptionManager* manager, quint8 kind, bool readOnly,
                                        quint8 choiceMode, TJsonValue* gridSettings);
  TOptionPanel(TOptionManager* manager, quint8 kind, bool readOnly, quint8 choiceMode);
  ~TOptionPanel() override;
  void AfterConstruction() override;

  void CreateTitle() override;
  void SetTitle(const QString& text) override;
  QString GetTitle() const override;
  void SetOptionManager(TOptionManager* manager) override;
  void AddActionMenuItem(TOptionAction* entry) override;
  void AddCategoryAction(const QString& category, TOptionAction* entry, quint8 flags) override;
  void AddCategoryCallback(const QString& category, const QString& caption, bool enabled,
                           TNotifyEvent handler) override;
  void AddCategorySeparator(const QString& category) override;
  void SetDescription(const QString& text) override;
  void RefreshView() override;
  IOptionComponent* GetOptionComponent() override;
  QWidget* GetDataControl() override { return FGrid; }

  TGridDst* Grid() const { return FGrid; }
  TPPanel* ButtonBar() const { return FButtonBar; }
  TPConfirmButton* ChooseButton() const { return FChooseButton; }
  TPCancelButton* CancelButton() const { return FCancelButton; }
  int Spacing() const { return FSpacing; }
  quint8 ChoiceMode() const { return FChoiceMode; }
  // The window closes with the result: 1 chosen, 2 cancelled.
  void CloseWindow(int result);
  // The bar under the grid with "Wybierz", which runs `choose`, and the cancel button: a field's
  // window to choose one row shows it too.
  void ShowChooseBar(std::function<void()> choose);

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  int FSpacing = 4;
  QPointer<TGridDst> FGrid;
  QPointer<TPPanel> FButtonBar;
  QPointer<TPConfirmButton> FChooseButton;
  QPointer<TPCancelButton> FCancelButton;
  std::unique_ptr<TControlsLayout> FButtonLayout;
  quint8 FKind = 1;
  bool FReadOnly = false;
  quint8 FChoiceMode = 0;
};

// Over a row list: a sub-table or sub-option shown row by row as stacked forms. Detail kinds (4
// and 5) have no action panel; kind 5 has neither title nor separators either.
class TOptionRowPanel : public TOptionPanelAbs {
public:
  static TOptionRowPanel* CreateForManager(TOptionManager* manager, quint8 rowCountKind);
  TOptionRowPanel(TOptionManager* manager, quint8 rowCountKind);
  void AfterConstruction() override;

  void SetTitle(const QString& text) override;
  QString GetTitle() const override;
  void RefreshView() override {}
  IOptionComponent* GetOptionComponent() override;
  QWidget* GetDataControl() override;

  TRowListDst* RowList() const;
  TRowActionPanel* RowActionPanel() const;
  // The forms' height and what stands above and below them, so that no form is cut.
  int GetContentHeight() const;
  // Title, actions, forms and bottom separator at the panel's size (also before it shows).
  void Arrange();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  quint8 FRowCountKind = 0;
  QPointer<TRowListDst> FRowList;
};

// A panel whose manager's model put a refresh off while its grid was hidden reads it now.
void LoadDeferredOptionPanel(QWidget* control);

// The option panels of a page shown for the first time; installed at start-up.
class TDeferredOptionPanels : public IDeferredPanels {
public:
  void LoadDeferredPanels(QWidget* page) override;
};
