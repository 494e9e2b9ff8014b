#include "platform/PComponent.h"

#include "platform/PException.h"

TPComponent::TPComponent(TPComponent* aOwner) {
  if (aOwner) aOwner->InsertComponent(this);
}

TPComponent::~TPComponent() {
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TPComponent* TPComponent::Components(int aIndex) const {
  if (aIndex < 0 || aIndex >= ComponentCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(aIndex));
  return FComponents.at(aIndex);
}

TPComponent* TPComponent::FindComponent(const QString& aName) const {
  if (aName.isEmpty()) return nullptr;
  for (TPComponent* component : FComponents)
    if (component->FName.compare(aName, Qt::CaseInsensitive) == 0) return component;
  return nullptr;
}

void TPComponent::InsertComponent(TPComponent* aComponent) {
  if (!aComponent || aComponent->FOwner == this) return;
  if (aComponent->FOwner) aComponent->FOwner->RemoveComponent(aComponent);
  FComponents.append(aComponent);
  aComponent->FOwner = this;
}

void TPComponent::RemoveComponent(TPComponent* aComponent) {
  if (!aComponent || aComponent->FOwner != this) return;
  FComponents.removeOne(aComponent);
  aComponent->FOwner = nullptr;
}

void TPComponent::DestroyComponents() {
  // A component freed here may free further components of this owner on its way out;
  // taking one at a time from the live list keeps that safe.
  while (!FComponents.isEmpty()) {
    TPComponent* component = FComponents.takeLast();
    component->FOwner = nullptr;
    delete component;
  }
}
