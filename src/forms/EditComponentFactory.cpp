/*
 * Keeps one table from editor kind to maker function and builds field components from it. Register
 * fills the table, Make looks a kind up and runs its maker, and both creation calls go through
 * Make; PutEditor also records the result in a component list that the find methods search in
 * insertion order.
 */
#include "forms/EditComponentFactory.h"

#include <QtCore/QHash>

#include "datamodel/DataDefinition.h"
#include "forms/EditComponentAbs.h"

namespace {

// A function-local static is built on first use, so a maker can register during static
// initialisation of another source file.
QHash<int, TEditComponentFactory::TMaker>& Makers() {
  static QHash<int, TEditComponentFactory::TMaker> makers;
  return makers;
}

}  // namespace

// Null and repeated components are ignored, so PutEditor can pass on a failed Make unchecked.
void TEditComponentList::Add(TEditComponentAbs* component) {
  if (component && !FItems.contains(component)) FItems.append(component);
}

TEditComponentAbs* TEditComponentList::FindByFieldName(const QString& name) const {
  for (TEditComponentAbs* component : FItems)
    if (component->GetDefinition() && component->GetDefinition()->Name == name) return component;
  return nullptr;
}

TEditComponentAbs* TEditComponentList::FindByComponentName(const QString& name) const {
  for (TEditComponentAbs* component : FItems)
    if (component->Name == name) return component;
  return nullptr;
}

// A second maker for the same kind replaces the first.
void TEditComponentFactory::Register(TEditorKind kind, TMaker maker) {
  if (maker)
    Makers().insert(static_cast<int>(kind), std::move(maker));
  else
    Makers().remove(static_cast<int>(kind));
}

TEditComponentAbs* TEditComponentFactory::Make(const TEditorRequest& request) {
  auto maker = Makers().constFind(static_cast<int>(request.Kind));
  if (maker == Makers().constEnd()) return nullptr;
  TEditComponentAbs* component = (*maker)(request);
  // Only a true flag is applied; false leaves whatever state the maker chose.
  if (component && request.ReadOnly) component->SetReadOnly(true);
  return component;
}

IDataEditComponent* TEditComponentFactory::CreateEditor(const TEditorRequest& request,
                                                        TPComponent*) {
  return Make(request);
}

IDataEditComponent* TEditComponentFactory::PutEditor(const TEditorRequest& request,
                                                     TPObject* list) {
  TEditComponentAbs* component = Make(request);
  // With a null list or one of another type the cast yields null, and the component is still
  // returned, just unlisted.
  if (auto* components = dynamic_cast<TEditComponentList*>(list)) components->Add(component);
  return component;
}
