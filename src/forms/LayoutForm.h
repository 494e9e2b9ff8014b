#pragma once
// The layout engine of server-defined windows. Layout rows name window components with a
// column, a row, spans and sizing hints, grouped in tab sheets and column rows; the engine
// turns them into nested areas (each a grid of columns and rows on its own panel), places
// every component into its cells and reports the least client size the window needs. A
// component may itself be a page control whose tabs are areas, or a nested area.
//
// Field, label, page-control and nested-panel components are built here; option components,
// schedulers, charts and attached-file views belong to the libraries above and are built
// through ILayoutComponents, which src/app installs.

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "datamodel/DataDefinition.h"
#include "forms/EditComponentFactory.h"
#include "forms/LayoutGrid.h"
#include "foundation/libGlobalType.h"
#include "ui/IVelmora.h"
#include "ui/Panels.h"
#include "ui/TabStrip.h"

class QWidget;
class TComponentLayoutData;
class TComponentLayoutList;
class TDataBaseModelDst;
class TDataEditManager;
class TDomainTabelTitlePanel;
class TEditComponentAbs;
class TJsonValue;
class TLayoutForm;
class TPageControlLayout;

// Building a window cannot go on (an option component got no option manager).
class LayoutAbortedException : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a component of another library gives the layout that placed it.
struct TBuiltComponent {
  // How the layout positions it; owned by the component layout when OwnsPlaceable.
  IPlaceable* Placeable = nullptr;
  bool OwnsPlaceable = false;
  int PreferredWidth = 0;
  int PreferredHeight = 0;
};

// Option components (kinds 1, 6, 7), schedulers (2), charts (10) and attached-file views (13),
// and the relations between option components. Nothing known: nothing is built or wired.
class ILayoutComponents {
public:
  virtual ~ILayoutComponents() = default;
  virtual TBuiltComponent BuildComponent(TLayoutForm* layout, TComponentLayoutData* row,
                                         QWidget* parent);
  // Ties detail components to their masters after an area or a window was loaded.
  virtual void WireRelations(TLayoutForm* layout);
  // Frees what it made for the layout (its option managers).
  virtual void ReleaseLayout(TLayoutForm* layout);
  // The layout's option manager of that component name and option; its option and its data
  // model. Nothing known: none, 0, none.
  virtual TPObject* FindManager(TLayoutForm* layout, const QString& name, qint64 optionId);
  virtual qint64 ManagerOption(TPObject* manager);
  virtual TDataBaseModelDst* ManagerModel(TPObject* manager);
};

// The base of window layouts as the text variables and the windows see it.
class TLayoutAbs : public TPObject {
public:
  // Field components of the layout; not owned.
  TEditComponentList EditComponents;
  // The layout listeners of its components; not owned.
  QList<ILayoutListener*> LayoutListeners;
  // Minimum size 0 × 0 instead of 300 × 140.
  bool Compact = false;
  bool ReadOnly = false;
  qint32 ContextValue = 0;
  QPointer<QWidget> HostPanel;
  // The manager that owns the window, and the layout's main manager (option managers of the
  // library above, held as objects).
  TPObject* ParentManager = nullptr;
  TPObject* MainManager = nullptr;
  // The option managers of the layout, in the order they were made; not owned here.
  QList<TPObject*> OptionManagers;

  virtual void Relayout() {}
  virtual void SetAvailableSize(int width, int height) = 0;
  virtual void RegisterListeners(IComponentEventSource* source);
  virtual void UnregisterListeners();
  // Every manager's model drops its master relations.
  virtual void ClearRelations() {}
};

// One placed component of an area.
class TComponentLayout : public IPreferredWidthSource {
public:
  explicit TComponentLayout(TLayoutForm* layout) : FLayout(layout) {}
  ~TComponentLayout() override;

  int GetMinHeight() const { return std::max(StableHeight, PreferredHeight); }
  int GetPreferredWidth() override { return PreferredWidth; }
  // The component factory: builds what the row names on the parent.
  virtual void Build(TComponentLayoutData* row, QWidget* parent);
  void SetPlaceable(IPlaceable* placeable, bool owns);

  TLayoutForm* Layout() const { return FLayout; }
  TComponentLayoutData* Row = nullptr;
  std::unique_ptr<TComponentLayoutList> NestedArea;
  TPageControlLayout* PageControl = nullptr;
  // The field or label component (kinds 0, 11), when one was built.
  TEditComponentAbs* FieldComponent = nullptr;
  IPlaceable* Placeable = nullptr;
  int Stretch = 0;
  int StableHeight = 0;
  int X = 0, Y = 0, SpanX = 0, SpanY = 0;
  int PreferredWidth = 0, PreferredHeight = 0;
  // The field's definition, for a component added without a layout row.
  std::unique_ptr<TDataDefinition> DefinitionCopy;

private:
  void BuildField(TComponentLayoutData* row, QWidget* parent);
  void BuildLabel(TComponentLayoutData* row, QWidget* parent);
  void BuildPages(TComponentLayoutData* row, QWidget* parent);
  void BuildArea(TComponentLayoutData* row, QWidget* parent);

  TLayoutForm* FLayout;
  std::unique_ptr<IPlaceable> FOwnedPlaceable;
};

class TComponentListPlaceable : public IPlaceable {
public:
  explicit TComponentListPlaceable(TComponentLayoutList* area) : FArea(area) {}
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override {}
  bool CanFocus() override;

private:
  TComponentLayoutList* FArea;
};

// One area: a grid on its own panel.
class TComponentLayoutList : public TPObject {
public:
  TComponentLayoutList(QWidget* parent, TLayoutForm* layout);
  ~TComponentLayoutList() override;

  void LoadRows(TJsonValue* componentRows, TJsonValue* columnRows);
  void AddComponentFromRow(TComponentLayoutData* row);
  void AddScriptComponents(TComponentLayoutData* row);
  // A component without layout row (an unplaced field), placed by auto-flow.
  TComponentLayout* AddComponent(TEditComponentAbs* component);
  // A component built elsewhere, placed by auto-flow.
  TComponentLayout* AddPlaceable(IPlaceable* placeable, int preferredWidth, int preferredHeight);
  void AddDefaultColumn() { Grid.AddWeightColumn(1, 0); }
  void Arrange();
  void ArrangeWithDefaultColumn();
  void ApplyDecoration(TComponentLayoutData* row);
  void Resize(int width, int height);
  int GetPreferredHeight() const;
  IPlaceable* GetPlaceable();
  TAreaPanel* GetPanel() const { return FAreaPanel; }
  TPanelDst* InnerPanel() const { return FInner; }
  TComponentLayout* FindComponent(const std::function<bool(TComponentLayout*)>& test);
  TComponentLayout* FindFirstEmptyComponent();

  int Count() const { return static_cast<int>(FItems.size()); }
  TComponentLayout* GetItem(int index) const { return FItems.at(index).get(); }

  TGridLayout Grid;
  int Inset = 0;
  int TitleHeight = 0;
  quint8 Decorator = 0;
  quint8 BackgroundStyle = 0;

private:
  friend class TComponentListPlaceable;
  void PlaceComponent(TComponentLayout* component);

  std::vector<std::unique_ptr<TComponentLayout>> FItems;
  QPointer<TAreaPanel> FAreaPanel;
  QPointer<TPanelDst> FInner;
  TLayoutForm* FLayout;
  std::unique_ptr<TComponentListPlaceable> FPlaceable;
  TDomainTabelTitlePanel* FTitle = nullptr;
};

struct TTabData {
  // The sheet's name, or "left" for tabs of unplaced fields.
  QString Name;
  QPointer<TTabPanelDst> Page;
  std::unique_ptr<TComponentLayoutList> Area;
  QString Caption;
  void SetCaption(const QString& text);
};

class TPageControlPlaceable : public IPlaceable {
public:
  explicit TPageControlPlaceable(TPageControlLayout* pages) : FPages(pages) {}
  ~TPageControlPlaceable() override;
  void SetParent(QWidget* parent) override;
  void SetBounds(int left, int top, int width, int height) override;
  void SetFocus() override;
  bool CanFocus() override;

private:
  TPageControlLayout* FPages;
};

// A page control whose tabs are areas. Freed by its placeable.
class TPageControlLayout : public TPObject {
public:
  TPageControlLayout(QWidget* parent, TLayoutForm* layout);
  ~TPageControlLayout() override;

  TTabData* AddTab();
  void EndTab();
  // The tab's number, ". " and the expanded title.
  QString MakeTabCaption(const QString& title) const;
  // "1" … "9" for the first nine tabs, none afterwards.
  QChar GetNextHotkey() const;
  void LoadTabSheets(TJsonValue* sheets, int inset);
  int GetPreferredHeight() const;
  // Made on first request; freeing it frees the page control.
  IPlaceable* GetPlaceable();
  // Owned by the caller that took it over (a component layout).
  IPlaceable* ReleasePlaceable() { return FPlaceable.release(); }
  TComponentLayout* FindComponent(const std::function<bool(TComponentLayout*)>& test);
  TComponentLayout* FindFirstEmptyComponent();
  void ResizeTabs();

  int TabCount() const { return static_cast<int>(FTabs.size()); }
  TTabData* GetTab(int index) const { return FTabs.at(index).get(); }
  TTabbedComponentDst* Container() const { return FContainer; }
  QWidget* Parent() const { return FParent; }

private:
  QPointer<QWidget> FParent;
  std::vector<std::unique_ptr<TTabData>> FTabs;
  TLayoutForm* FLayout;
  QPointer<TTabbedComponentDst> FContainer;
  std::unique_ptr<TPageControlPlaceable> FPlaceable;
};

// The base of the edit and browse layouts.
class TLayoutForm : public TLayoutAbs {
public:
  TLayoutForm();
  ~TLayoutForm() override;

  void Relayout() override;
  void SetAvailableSize(int width, int height) override;
  virtual void Resize(int width, int height) = 0;
  virtual int GetTabInset() { return 0; }
  virtual void AddDefaultComponent(TComponentLayoutList*) {}
  virtual void Rebuild() {}
  virtual void PlaceUnplacedFields() {}
  virtual bool IsRebuilt() { return false; }
  virtual QString GetScriptParams() { return QString(); }
  // The edit buffer, in layouts that edit a record.
  virtual TDataEditManager* EditBuffer() { return nullptr; }
  // A field was placed from a layout row; the edit layout takes it off its unplaced values.
  virtual void FieldPlaced(TEditComponentAbs*) {}

  void EnsureWidth(int width);
  void EnsureHeight(int height);
  void EnsureSizeFor(TEditComponentAbs* component);
  // Memo, table and option fields; it also ensures their size.
  bool IsLargeComponent(TEditComponentAbs* component);
  TTabPanelDst* GetTopTabPage() const;
  TComponentLayout* FindComponentByName(const QString& name) const;
  void WireRelations();
  // The model a relation of kind 1 follows, or none after its message: the parent manager's for
  // option 0 or the parent's own option, else the manager the relation names.
  TDataBaseModelDst* RelationMaster(qint64 optionId, const QString& name);
  void SetMainManager(TPObject* manager) { MainManager = manager; }
  // Joins an option component's manager to the layout and answers its panel style: 2 (a
  // sub-panel with its own caption) beside other managers outside a page control of two or
  // more tabs, or under a titled area; else 0, and the manager leads when none does yet.
  int PlaceOptionManager(TPObject* manager, TComponentLayoutData* row);

  int AvailableContentHeight = std::numeric_limits<int>::max();
  int TabFrameWidth = 0, TabFrameHeight = 0;
  int RequiredWidth = 0, RequiredHeight = 0;
  bool Building = true;
  bool Wizard = false;
  int Inset = 0;
  QList<TTabPanelDst*> TabPageStack;
  TPageControlLayout* CurrentPageControl = nullptr;
  bool CaptionsAbove = true;
  int AvailableWidth = 0, AvailableHeight = 0;
  // Every placed component in creation order, across areas, tabs and nesting; not owned.
  QList<TComponentLayout*> AllComponents;
  int Margin = 0;
  int Gap = 5;
  // The edit layout's width reserved for captions of first columns; 0 elsewhere.
  virtual int CommonCaptionWidth() const { return 0; }
};
