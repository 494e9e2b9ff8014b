#pragma once
// The field components the domains ask for, made by kind. Each field-component class registers
// the maker of its kind once at start-up; a kind without a maker gets no component. Installed
// as the edit buffer's IEditComponents in src/app.

#include <QtCore/QList>
#include <functional>

#include "editing/EditComponents.h"

class TEditComponentAbs;

// The field components of a layout, in the order they were made; not owned.
class TEditComponentList : public TPObject {
public:
  void Add(TEditComponentAbs* component);
  void Remove(TEditComponentAbs* component) { FItems.removeAll(component); }
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  TEditComponentAbs* GetItem(int index) const { return FItems.at(index); }
  const QList<TEditComponentAbs*>& Items() const { return FItems; }
  // By the name of the definition the component shows; nullptr when none.
  TEditComponentAbs* FindByFieldName(const QString& name) const;
  // By the component's name in its window (a relation's target); nullptr when none.
  TEditComponentAbs* FindByComponentName(const QString& name) const;

private:
  QList<TEditComponentAbs*> FItems;
};

class TEditComponentFactory : public IEditComponents {
public:
  using TMaker = std::function<TEditComponentAbs*(const TEditorRequest& request)>;
  // The maker of a kind; an empty one takes it back.
  static void Register(TEditorKind kind, TMaker maker);

  // The component, not yet bound to a value; the caller frees it through its placeable.
  IDataEditComponent* CreateEditor(const TEditorRequest& request, TPComponent* owner) override;
  // The same, added to the list when it is a component list.
  IDataEditComponent* PutEditor(const TEditorRequest& request, TPObject* list) override;

  static TEditComponentAbs* Make(const TEditorRequest& request);
};
