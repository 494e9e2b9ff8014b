#pragma once
// Root of the program's own non-visual classes and the way every one of them is made.
//
// The original's constructors already reach the most derived overrides; C++ ones do not.
// So construction has two steps, always taken together by PNew (or a class reference):
//   1. the C++ constructor sets plain fields only (kind, key, flags);
//   2. AfterConstruction() runs with full virtual dispatch: set-up that calls overridable
//      operations (CreateChild, SetText, ...) belongs there, and an override calls the
//      inherited one first.
// Objects of these classes are therefore made with PMake<T>(...) or PNew<T>(...), never with a
// bare new. PMake hands the new object to a std::unique_ptr; PNew gives a plain pointer and is
// only for an object handed at once to its owner (a component's owner, an owning list, a parent).

#include <QtCore/QString>
#include <functional>
#include <memory>
#include <utility>

class TPObject {
public:
  TPObject() = default;
  virtual ~TPObject() = default;
  TPObject(const TPObject&) = delete;
  TPObject& operator=(const TPObject&) = delete;

  // Second construction step; see above.
  virtual void AfterConstruction() {}
};

template <class T, class... Args>
std::unique_ptr<T> PMake(Args&&... args) {
  auto object = std::make_unique<T>(std::forward<Args>(args)...);
  object->AfterConstruction();
  return object;
}

template <class T, class... Args>
T* PNew(Args&&... args) {
  return PMake<T>(std::forward<Args>(args)...).release();
}

// Frees an object and clears the reference to it (FreeAndNil).
template <class T>
void FreeAndNil(T*& object) {
  T* doomed = object;
  object = nullptr;
  delete doomed;
}

// A class reference: makes an instance of one TPObject descendant through its
// parameterless construction, without the caller knowing the class.
class TPClass {
public:
  TPClass() = default;

  template <class T>
  static TPClass Of(const QString& className) {
    TPClass reference;
    reference.FClassName = className;
    reference.FMake = []() -> std::unique_ptr<TPObject> { return PMake<T>(); };
    return reference;
  }

  bool IsAssigned() const { return static_cast<bool>(FMake); }
  const QString& ClassName() const { return FClassName; }
  // Nullptr for an unassigned reference.
  std::unique_ptr<TPObject> Create() const { return FMake ? FMake() : nullptr; }

private:
  QString FClassName;
  std::function<std::unique_ptr<TPObject>()> FMake;
};
