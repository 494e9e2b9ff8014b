#pragma once
// Class registries: a key text (a server id as its decimal text) names a class, and the
// registry makes instances of it. Keys are looked up in registration order without regard to
// case; the first entry wins. A key with no entry gives the registry's default class, when set.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/PException.h"
#include "platform/PObject.h"

class QObject;

// The owner that a component registry hands to what it makes; the owner frees what it owns.
using TComponentOwner = QObject;

// A class reference of a component: makes an instance of one TPObject descendant with its owner
// (the class's constructor taking the owner), without the caller knowing the class.
class TComponentClass {
public:
  TComponentClass() = default;

  template <class T>
  static TComponentClass Of(const QString& aClassName) {
    static_assert(std::is_base_of_v<TPObject, T>, "registered components are TPObject descendants");
    TComponentClass reference;
    reference.FClassName = aClassName;
    reference.FMake = [](TComponentOwner* aOwner) {
      return static_cast<TPObject*>(PNew<T>(aOwner));
    };
    return reference;
  }

  bool IsAssigned() const { return static_cast<bool>(FMake); }
  const QString& ClassName() const { return FClassName; }
  // Nullptr for an unassigned reference.
  TPObject* Create(TComponentOwner* aOwner) const { return FMake ? FMake(aOwner) : nullptr; }

private:
  QString FClassName;
  std::function<TPObject*(TComponentOwner*)> FMake;
};

// One entry of a component registry.
class TRTTIComponent : public TPObject {
public:
  explicit TRTTIComponent(TComponentClass aClass) : FClass(std::move(aClass)) {}
  const TComponentClass& ComponentClass() const { return FClass; }
  virtual TPObject* CreateInstance(TComponentOwner* aOwner) const { return FClass.Create(aOwner); }

private:
  TComponentClass FClass;
};

class TRTTIComponentList : public TPObject {
public:
  TRTTIComponentList() = default;

  // Made for keys that have no entry; unassigned means none.
  TComponentClass DefaultClass;

  // Appends an entry; a key registered before keeps its first class.
  void RegisterClass(const QString& aKey, const TComponentClass& aClass);
  // The instance of the key's class with the owner, else of the default class, else nullptr.
  virtual TPObject* CreateByName(const QString& aKey, TComponentOwner* aOwner);
  virtual TPObject* CreateById(TComponentOwner* aOwner, qint64 aId);
  TPObject* CreateDefault(TComponentOwner* aOwner) const { return DefaultClass.Create(aOwner); }

  int Count() const { return static_cast<int>(FEntries.size()); }
  const QString& Key(int aIndex) const { return FEntries.at(aIndex).first; }
  // The first entry of the key; nullptr without one.
  TRTTIComponent* FindEntry(const QString& aKey) const;

private:
  std::vector<std::pair<QString, std::unique_ptr<TRTTIComponent>>> FEntries;
};

// Keeps one instance per key text (compared exactly) and frees them with itself. Every request
// for a key answers the same instance, whatever owner it passes; the instances belong to the
// registry, so callers pass no owner that would free them too.
class TRTTISingletonComponentList : public TRTTIComponentList {
public:
  TRTTISingletonComponentList() = default;
  ~TRTTISingletonComponentList() override;

  // A key that yields no instance is not remembered: nullptr now and on later requests.
  TPObject* CreateByName(const QString& aKey, TComponentOwner* aOwner) override;

private:
  QHash<QString, TPObject*> FInstances;
};

// One entry of an object registry.
class TRTTIObject : public TPObject {
public:
  explicit TRTTIObject(TPClass aClass) : FClass(std::move(aClass)) {}
  const TPClass& ObjectClass() const { return FClass; }

private:
  TPClass FClass;
};

class TRTTIObjectList : public TPObject {
public:
  TRTTIObjectList() = default;

  // Made for keys that have no entry; unassigned means none.
  TPClass DefaultClass;

  void RegisterClass(const QString& aKey, const TPClass& aClass);
  void RegisterClassById(const TPClass& aClass, qint64 aId);
  // The class of the first entry of the key, else the default class (possibly unassigned).
  TPClass FindClass(const QString& aKey) const;
  TPClass FindClassById(qint64 aId) const;
  static std::unique_ptr<TPObject> CreateInstance(const TPClass& aClass) { return aClass.Create(); }
  // Nullptr when neither an entry nor a default class gives a class.
  virtual std::unique_ptr<TPObject> CreateByName(const QString& aKey);
  std::unique_ptr<TPObject> CreateById(qint64 aId);

  int Count() const { return static_cast<int>(FEntries.size()); }
  const QString& Key(int aIndex) const { return FEntries.at(aIndex).first; }

private:
  std::vector<std::pair<QString, std::unique_ptr<TRTTIObject>>> FEntries;
};

// An object registry whose classes all derive from T (the table registries use it with their
// table class): the same look-up, the instance typed as T.
template <class T>
class TRTTITypedObjectList : public TRTTIObjectList {
public:
  std::unique_ptr<T> CreateTypedByName(const QString& aKey) {
    return AsTyped(CreateByName(aKey), aKey);
  }
  std::unique_ptr<T> CreateTypedById(qint64 aId) { return CreateTypedByName(QString::number(aId)); }

private:
  static std::unique_ptr<T> AsTyped(std::unique_ptr<TPObject> aObject, const QString& aKey) {
    if (!aObject) return nullptr;
    if (T* typed = dynamic_cast<T*>(aObject.get())) {
      static_cast<void>(aObject.release());
      return std::unique_ptr<T>(typed);
    }
    throw PException(QStringLiteral("Niewłaściwa klasa zarejestrowana pod kluczem: ") + aKey);
  }
};
