#pragma once
// A layout's option managers: the owning list with its look-ups and find-or-create operations,
// the factory that makes the right manager for a component, the master–detail trees in which
// a layout refreshes its managers (details before their masters), and the component builder
// the layout engine calls for option components.

#include <QtCore/QList>
#include <QtCore/QString>
#include <map>
#include <memory>
#include <vector>

#include "forms/LayoutForm.h"
#include "options/ManagerAdapters.h"
#include "options/OptionManager.h"

class TCacheLayoutTable;
class TComponentLayoutData;
class TLayoutBrowse;
class TPOptionManagerInitData;
class TSysActionDst;

// The option managers of a layout, owned by the list; a component is found by its name and its
// option's id, both exact.
class TOptionComponentsList {
public:
  TOptionComponentsList() = default;
  ~TOptionComponentsList();
  TOptionComponentsList(const TOptionComponentsList&) = delete;
  TOptionComponentsList& operator=(const TOptionComponentsList&) = delete;

  TOptionManagerAbs* FindComponent(const QString& name, qint64 optionId) const;
  TOptionManagerAbs* GetOrCreate(const QString& name, TSysActionDst* action,
                                 TPOptionManagerInitData* initData, const QString& captionText,
                                 TComponentLayoutData* row, qint64 viewId, qint64 optionId);
  TOptionManagerAbs* GetOrCreateForLayoutRow(TComponentLayoutData* row, TLayoutForm* layout);
  void Add(std::unique_ptr<TOptionManagerAbs> manager);
  int Count() const { return static_cast<int>(FItems.size()); }
  TOptionManagerAbs* GetItem(int index) const { return FItems.at(index).get(); }

  TOptionManagerAbs* ParentManager = nullptr;
  TCacheLayoutTable* LayoutCache = nullptr;

private:
  std::vector<std::unique_ptr<TOptionManagerAbs>> FItems;
};

// The filter resolvers of views; the filtering library installs its own. Nothing known: a view
// has no resolver.
class IFilterResolvers {
public:
  virtual ~IFilterResolvers() = default;
  // The view's resolver holding a component's saved "filters", "pivot" and "order_of_grouping"
  // (each nil for none), resolved with the user asked where the view's conditions say so; nil
  // for a view without conditions, and nil with cancelled set when the user cancelled.
  virtual std::unique_ptr<TFilterResolverAbs> CreateForView(qint64 viewId, TJsonValue* filters,
                                                            TJsonValue* pivot, TJsonValue* grouping,
                                                            bool& cancelled);
};

class TOptionManagerFactory {
public:
  // Kind 1 a grid's manager; any other kind nil.
  static std::unique_ptr<TOptionManagerAbs> CreateForComponent(
      TCacheLayoutTable* cache, TSysActionDst* action, TPOptionManagerInitData* initData,
      const QString& captionText, TComponentLayoutData* row, int kind, const QString& name,
      qint64 viewId, qint64 optionId);
  // Nil also when the user cancels the filter of the component's view.
  static std::unique_ptr<TOptionManagerAbs> CreateForBrowse(TCacheLayoutTable* cache,
                                                            TComponentLayoutData* row,
                                                            TLayoutForm* layout);
  // The member named key of the component's entry in the browse layout's saved "grids" (the
  // last entry of the row's option, view and name); nil when there is none.
  static TJsonValue* FindBrowseGridSetting(TComponentLayoutData* row, TLayoutForm* layout,
                                           const QString& key);
};

// One manager with the managers that follow it.
struct TManagerNode {
  TOptionManagerAbs* Manager = nullptr;
  std::vector<std::unique_ptr<TManagerNode>> Children;
};

// The managers of a list in master–detail trees, one tree per manager without master.
class TManagerTrees {
public:
  void Build(const QList<TOptionManagerAbs*>& managers);
  // Every tree from its root: a node's children first, in order, then its own manager.
  void Refresh();
  const std::vector<std::unique_ptr<TManagerNode>>& Roots() const { return FRoots; }

private:
  TManagerNode* Find(TOptionManagerAbs* manager) const;
  TManagerNode* Add(TOptionManagerAbs* manager);
  std::vector<std::unique_ptr<TManagerNode>> FRoots;
};

// Builds the option components of layouts and keeps their managers, per layout.
class TOptionLayoutComponents : public ILayoutComponents {
public:
  ~TOptionLayoutComponents() override;
  TBuiltComponent BuildComponent(TLayoutForm* layout, TComponentLayoutData* row,
                                 QWidget* parent) override;
  void WireRelations(TLayoutForm* layout) override;
  void ReleaseLayout(TLayoutForm* layout) override;
  TPObject* FindManager(TLayoutForm* layout, const QString& name, qint64 optionId) override;
  qint64 ManagerOption(TPObject* manager) override;
  TDataBaseModelDst* ManagerModel(TPObject* manager) override;
  // The layout's managers; made on first request.
  TOptionComponentsList* ManagersOf(TLayoutForm* layout);

private:
  // A grid of another component's rows grouped and summed as the row's grouping view says.
  TBuiltComponent BuildGroupOption(TLayoutForm* layout, TComponentLayoutData* row, QWidget* parent);

  std::map<TLayoutForm*, std::unique_ptr<TOptionComponentsList>> FLists;
  // The keys of a browse's managers other than its main one, which the browse asks itself.
  std::map<TLayoutForm*, std::vector<std::unique_ptr<TOptionLayoutListener>>> FKeyListeners;
};
