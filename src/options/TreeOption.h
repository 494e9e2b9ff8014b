#pragma once
// An option whose rows name a parent row of the same option, shown as a tree: its manager (the
// rows come as for any option; the tree takes them from the model's grid data, keeps its
// expansion across reloads and follows rows added and removed in place) and its panel (title,
// action panel and the tree).

#include <QtCore/QPointer>
#include <memory>

#include "options/OptionManager.h"
#include "options/OptionPanels.h"
#include "views/TreeControl.h"

class TTreeOptionPanel;

class TTreeOptionManager : public TOptionManager {
public:
  TTreeOptionManager();
  ~TTreeOptionManager() override;

  void CreateManager(TCacheLayoutTable* cache, TPOptionManagerInitData* initData,
                     const QString& captionText, TComponentLayoutData* row,
                     TSysActionDst* sourceAction, const QString& componentName, qint64 viewId,
                     qint64 editFormId, qint64 optionId) override;
  // The field "id" and the self-reference "id_" + the option's name; nil when missing.
  TFieldDstAbs* GetIdField();
  TFieldDstAbs* GetParentField();
  // 0 any node may be chosen, 1 leaves only, 2 rows whose "_can_choose" is true.
  void SetTreeSelectionMode(quint8 mode) { FTreeSelectionMode = mode; }
  quint8 GetTreeSelectionMode() const { return FTreeSelectionMode; }
  // The tree panel's action-panel kind: as the grid panel's, with 6 where the grid has 1.
  quint8 GetTreePanelKind();

  // A tree does not narrow its rows by the search text: the tree searches them itself.
  void ApplySearch() override {}
  // A resolve narrows the tree, not the model: its matches stay with their path. The record is
  // kept for the tree made later.
  void ApplyResolver(TFilterResolverAbs* resolver, const TFilterResolveResult& result,
                     bool silent) override;
  const TResolvedFilter& GetLastResolved() const { return FLastResolved; }
  // The model reads the option's rows without the resolve's client conditions.
  void OpenModel() override;
  QWidget* CreateComponent(QWidget* parent, quint8 choiceKind, TJsonValue* settings) override;
  IOptionComponent* GetOptionComponent() override;
  void RefreshComponent() override;
  // A row added or removed changes the tree in place.
  void RebuildGridPanel() override;
  // Grid data the model built by itself: the tree shows it, keeping its expansion.
  void GridDataBuilt(TGridDataAbs* gridData) override;
  TTreeOptionPanel* GetTreePanel() const;

private:
  void FindTreeFields();
  TFieldDstAbs* FIdField = nullptr;
  TFieldDstAbs* FParentField = nullptr;
  quint8 FTreeSelectionMode = 0;
  TResolvedFilter FLastResolved;
};

class TTreeOptionPanel : public TOptionPanelAbs {
public:
  static TTreeOptionPanel* CreateForManager(TTreeOptionManager* manager, quint8 kind, bool readOnly,
                                            quint8 selectionMode);
  TTreeOptionPanel(TTreeOptionManager* manager, quint8 kind, bool readOnly, quint8 selectionMode);
  ~TTreeOptionPanel() override;
  void AfterConstruction() override;

  void SetOptionManager(TOptionManager* manager) override;
  void AddActionMenuItem(TOptionAction* entry) override;
  void AddCategoryAction(const QString& category, TOptionAction* entry, quint8 flags) override;
  void AddCategoryCallback(const QString& category, const QString& caption, bool enabled,
                           TNotifyEvent handler) override;
  void AddCategorySeparator(const QString& category) override;
  void RefreshView() override;
  IOptionComponent* GetOptionComponent() override;
  QWidget* GetDataControl() override { return FTree; }

  TOptionTreeDst* Tree() const { return FTree; }
  // By the tree selection mode.
  bool CanChooseCurrentNode() const;
  // Choose (edit) the current row when it may be chosen, else preview it.
  void TreeDblClick();

protected:
  void resizeEvent(QResizeEvent* event) override;

private:
  int FSpacing = 4;
  QPointer<TOptionTreeDst> FTree;
  TTreeOptionManager* FTreeManager;
  quint8 FKind;
  bool FReadOnly;
  quint8 FSelectionMode;
};
