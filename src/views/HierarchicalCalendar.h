#pragma once
// The calendar component of a window: on the left the resources grouped under their superior
// rows (the hierarchical grid), on the right the calendar grid with one row per resource row;
// both over one hierarchical model, scrolled and selected together.

#include <QtCore/QPointer>
#include <memory>

#include "platformwidgets/PControls.h"
#include "platformwidgets/PStdControls.h"
#include "ui/IVelmora.h"

class TDataBaseModelDst;
class TDrawHierarchicalGridDst;
class TFieldDstAbs;
class TRelatedRowList;
class THierarchicalSchedulerDst;
class THierarchicalSchedulerPlaceable;
class TSchedulerDst;
class ICalendarTaskManager;

class THierarchicalSchedulerDst : public TPPanel {
public:
  explicit THierarchicalSchedulerDst(TPComponent* owner = nullptr);
  ~THierarchicalSchedulerDst() override;

  // The task manager's model feeds the calendar; the resource managers' models the grid.
  void SetTaskManager(ICalendarTaskManager* manager);
  void SetResourceManager(TDataBaseModelDst* model);
  void SetResourceMasterManager(TDataBaseModelDst* model);
  void SetResourceId(qint64 id);
  void SetKeyField(TFieldDstAbs* field);
  TFieldDstAbs* GetKeyField() const;
  void RefreshViews();
  // The adapter that places the panel; it frees the panel with itself.
  std::unique_ptr<THierarchicalSchedulerPlaceable> GetPlaceable();
  void SetFocus();

  // The visible fields marked "ident" of the model's table, in order.
  static void CollectShownFields(TDataBaseModelDst* model, TRelatedRowList& list);

  TDrawHierarchicalGridDst* ResourceGrid() const { return FResourceGrid; }
  TSchedulerDst* Calendar() const { return FCalendar; }

protected:
  void focusInEvent(QFocusEvent* event) override;

private:
  TDrawHierarchicalGridDst* FResourceGrid;
  TPSplitter* FSplitter;
  TSchedulerDst* FCalendar;
  TDataBaseModelDst* FResourceMasterModel = nullptr;
  TDataBaseModelDst* FResourceModel = nullptr;
};

class THierarchicalSchedulerPlaceable : public IPlaceable {
public:
  explicit THierarchicalSchedulerPlaceable(THierarchicalSchedulerDst* panel) : FPanel(panel) {}
  // Frees the panel.
  ~THierarchicalSchedulerPlaceable() override;
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override {}
  bool CanFocus() override;

private:
  QPointer<THierarchicalSchedulerDst> FPanel;
};
