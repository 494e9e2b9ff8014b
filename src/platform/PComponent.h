#pragma once
// Components: objects with an owner. The owner frees what it owns when it is destroyed; a
// component destroyed first leaves its owner. This is a relation of its own, apart from the
// parent of a control (which shows it): the window toolkit has only the parent, so every
// control wrapper is a TPComponent as well and keeps both relations (see PControls.h).

#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>

#include "platform/PObject.h"

// An ordinary event: the handler learns only who raised it.
using TNotifyEvent = std::function<void(TPObject* aSender)>;

class TPComponent : public TPObject {
public:
  explicit TPComponent(TPComponent* aOwner = nullptr);
  // Frees the owned components, the last first, then leaves the owner.
  ~TPComponent() override;

  TPComponent* Owner() const { return FOwner; }
  const QString& Name() const { return FName; }
  void SetName(const QString& aName) { FName = aName; }

  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  // The owned component at a zero-based index, in the order they were taken.
  TPComponent* Components(int aIndex) const;
  // The owned component of that name (letter case ignored), or nullptr.
  TPComponent* FindComponent(const QString& aName) const;

  // Takes the component over from its previous owner, if any.
  void InsertComponent(TPComponent* aComponent);
  // Gives the component up; it then has no owner.
  void RemoveComponent(TPComponent* aComponent);
  // Frees every owned component, the last first; each leaves the list before it is freed.
  void DestroyComponents();

private:
  TPComponent* FOwner = nullptr;
  QList<TPComponent*> FComponents;
  QString FName;
};

// The root of the program's actions; the action layer implements both operations.
class TPActionAbs : public TPComponent {
public:
  using TPComponent::TPComponent;
  virtual bool Execute() = 0;
  // Runs the action after the user's right to it was checked.
  virtual bool ExecuteWithCheckRight() = 0;
};
