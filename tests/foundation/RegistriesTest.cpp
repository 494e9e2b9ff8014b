/*
 * Registers small local classes in the foundation's registries and checks which class comes back
 * for a key or an id. A registry holds entries of key text and class, and an id is looked up as
 * its decimal text. A miss gives nothing until DefaultClass is set, and from then on gives the
 * default. Ownership differs by kind: component and object registries hand a new instance to the
 * caller, while the singleton registry keeps its instances and frees them itself.
 */
#include <gtest/gtest.h>

#include <QtCore/QObject>

#include "foundation/Registries.h"

namespace {

class TComponentA : public TPObject {
public:
  explicit TComponentA(TComponentOwner* aOwner) : owner(aOwner) {}
  // Kept so that a test can see whether the owner passed to the registry reached the constructor.
  TComponentOwner* owner;
};
class TComponentB : public TComponentA {
public:
  using TComponentA::TComponentA;
};
class TComponentDefault : public TComponentA {
public:
  using TComponentA::TComponentA;
};

class TObjectA : public TPObject {
public:
  // Set-up that a registry's creation must reach.
  void AfterConstruction() override { ready = true; }
  // Stays false when an instance is built without the AfterConstruction call.
  bool ready = false;
};
// Inherits the set-up of TObjectA, and counts as a TObjectA for the typed registry.
class TObjectB : public TObjectA {};
// Shares only TPObject with TObjectA, so a registry typed to TObjectA has to refuse it.
class TUnrelated : public TPObject {};

TEST(RegistriesTest, ComponentRegistryFindsKeysAndIdsOrFallsBackToTheDefault) {
  std::unique_ptr<TRTTIComponentList> registry = PMake<TRTTIComponentList>();
  // Registered under text but asked for below by the number 16, which must lead to the same entry.
  registry->RegisterClass(QStringLiteral("16"),
                          TComponentClass::Of<TComponentA>(QStringLiteral("TComponentA")));
  registry->RegisterClass(QStringLiteral("name"),
                          TComponentClass::Of<TComponentB>(QStringLiteral("TComponentB")));
  QObject owner;

  struct TCase {
    const char* name;
    std::function<TPObject*()> create;
    const char* expectedClass;  // nullptr: none
  };
  const TCase cases[] = {
      {"by id", [&] { return registry->CreateById(&owner, 16); }, "A"},
      {"by key in other case",
       [&] { return registry->CreateByName(QStringLiteral("NAME"), &owner); }, "B"},
      {"unknown key without default",
       [&] { return registry->CreateByName(QStringLiteral("x"), &owner); }, nullptr},
  };
  for (const TCase& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    // The caller owns what this registry creates, so the raw pointer goes straight into a
    // unique_ptr.
    std::unique_ptr<TPObject> made(testCase.create());
    if (!testCase.expectedClass) {
      EXPECT_EQ(made, nullptr);
      continue;
    }
    ASSERT_NE(made, nullptr);
    // The static cast holds for both registered classes because TComponentB derives from
    // TComponentA.
    EXPECT_EQ(static_cast<TComponentA*>(made.get())->owner, &owner);
    // Checks both directions: the cast must succeed for "B" and fail for "A".
    EXPECT_EQ(dynamic_cast<TComponentB*>(made.get()) != nullptr,
              QByteArray(testCase.expectedClass) == "B");
  }

  // Set only after the table has run, since its last case needs a registry without a default.
  registry->DefaultClass =
      TComponentClass::Of<TComponentDefault>(QStringLiteral("TComponentDefault"));
  std::unique_ptr<TPObject> fallback(registry->CreateByName(QStringLiteral("x"), nullptr));
  EXPECT_NE(dynamic_cast<TComponentDefault*>(fallback.get()), nullptr);
}

TEST(RegistriesTest, KeyRegisteredTwiceKeepsItsFirstClass) {
  std::unique_ptr<TRTTIComponentList> components = PMake<TRTTIComponentList>();
  components->RegisterClass(QStringLiteral("k"),
                            TComponentClass::Of<TComponentA>(QStringLiteral("A")));
  // "K" matches "k" when case is ignored. The second entry is still stored, which is why the count
  // is 2, but a look-up stops at the first.
  components->RegisterClass(QStringLiteral("K"),
                            TComponentClass::Of<TComponentB>(QStringLiteral("B")));
  std::unique_ptr<TPObject> component(components->CreateByName(QStringLiteral("k"), nullptr));
  EXPECT_EQ(dynamic_cast<TComponentB*>(component.get()), nullptr);
  EXPECT_EQ(components->Count(), 2);

  std::unique_ptr<TRTTIObjectList> objects = PMake<TRTTIObjectList>();
  objects->RegisterClassById(TPClass::Of<TObjectA>(QStringLiteral("A")), 7);
  // Key "7" and id 7 are the same key, so the class registered first by id wins here too.
  objects->RegisterClass(QStringLiteral("7"), TPClass::Of<TObjectB>(QStringLiteral("B")));
  EXPECT_EQ(objects->FindClassById(7).ClassName(), QStringLiteral("A"));
}

TEST(RegistriesTest, SingletonRegistryKeepsOneInstancePerKeyText) {
  std::unique_ptr<TRTTISingletonComponentList> registry = PMake<TRTTISingletonComponentList>();
  registry->RegisterClass(QStringLiteral("1"),
                          TComponentClass::Of<TComponentA>(QStringLiteral("A")));
  registry->RegisterClass(QStringLiteral("2"),
                          TComponentClass::Of<TComponentA>(QStringLiteral("A")));
  QObject otherOwner;

  TPObject* first = registry->CreateById(nullptr, 1);
  // The instance already made for "1" is returned, whether asked by id or by text, and a different
  // owner does not lead to a new one.
  EXPECT_EQ(registry->CreateByName(QStringLiteral("1"), &otherOwner), first);
  TPObject* second = registry->CreateById(nullptr, 2);
  EXPECT_NE(second, first);
  // The entry look-up ignores case, the instances do not.
  registry->RegisterClass(QStringLiteral("abc"),
                          TComponentClass::Of<TComponentB>(QStringLiteral("B")));
  EXPECT_NE(registry->CreateByName(QStringLiteral("ABC"), nullptr),
            registry->CreateByName(QStringLiteral("abc"), nullptr));
  // No entry and no default: nothing, and nothing remembered.
  EXPECT_EQ(registry->CreateByName(QStringLiteral("none"), nullptr), nullptr);
  // Asks for "none" again with a default in place. Had the earlier miss been stored under that
  // key, the answer would still be null.
  registry->DefaultClass = TComponentClass::Of<TComponentDefault>(QStringLiteral("D"));
  EXPECT_NE(
      dynamic_cast<TComponentDefault*>(registry->CreateByName(QStringLiteral("none"), nullptr)),
      nullptr);
  registry.reset();  // frees every instance
}

TEST(RegistriesTest, ObjectRegistryMakesFullyConstructedInstancesOrNone) {
  std::unique_ptr<TRTTIObjectList> registry = PMake<TRTTIObjectList>();
  registry->RegisterClassById(TPClass::Of<TObjectB>(QStringLiteral("TObjectB")), 3);

  std::unique_ptr<TPObject> byId = registry->CreateById(3);
  auto* made = dynamic_cast<TObjectB*>(byId.get());
  ASSERT_NE(made, nullptr);
  // TObjectB has no AfterConstruction of its own, so this shows that the inherited one ran.
  EXPECT_TRUE(made->ready);
  EXPECT_EQ(registry->CreateByName(QStringLiteral("4")), nullptr);
  // A class look-up that misses gives an unassigned class value, which callers test with
  // IsAssigned.
  EXPECT_FALSE(registry->FindClass(QStringLiteral("4")).IsAssigned());

  registry->DefaultClass = TPClass::Of<TObjectA>(QStringLiteral("TObjectA"));
  EXPECT_EQ(registry->FindClassById(4).ClassName(), QStringLiteral("TObjectA"));
  std::unique_ptr<TPObject> fallback = registry->CreateByName(QStringLiteral("4"));
  EXPECT_NE(dynamic_cast<TObjectA*>(fallback.get()), nullptr);
}

TEST(RegistriesTest, TypedRegistryAnswersItsTypeAndRefusesOtherClasses) {
  auto registry = PMake<TRTTITypedObjectList<TObjectA>>();
  registry->RegisterClassById(TPClass::Of<TObjectB>(QStringLiteral("TObjectB")), 10);
  // Registering an unrelated class is accepted; the refusal comes when an instance is asked for.
  // An unknown id such as 12 gives null instead, so the two failures can be told apart.
  registry->RegisterClassById(TPClass::Of<TUnrelated>(QStringLiteral("TUnrelated")), 11);

  std::unique_ptr<TObjectA> typed = registry->CreateTypedById(10);
  EXPECT_NE(dynamic_cast<TObjectB*>(typed.get()), nullptr);
  EXPECT_EQ(registry->CreateTypedById(12), nullptr);
  EXPECT_THROW(registry->CreateTypedById(11), PException);
}

}  // namespace
