/*
 * Checks that an object made through a class reference is complete when its set-up hook runs.
 */
#include <gtest/gtest.h>

#include "platform/PObject.h"

namespace {
class Counted : public TPObject {
public:
  int setUpCalls = 0;
  QString seenBySetUp;
  void AfterConstruction() override {
    ++setUpCalls;
    // Gives "derived" only once the whole object exists; called from the base constructor it would
    // give "base".
    seenBySetUp = Name();
  }
  virtual QString Name() const { return QStringLiteral("base"); }
};
class Derived : public Counted {
public:
  QString Name() const override { return QStringLiteral("derived"); }
};
}  // namespace

TEST(ClassReference, MakesFullySetUpInstanceReachingOverrides) {
  TPClass reference = TPClass::Of<Derived>(QStringLiteral("Derived"));
  ASSERT_TRUE(reference.IsAssigned());
  std::unique_ptr<TPObject> made = reference.Create();
  auto* derived = dynamic_cast<Derived*>(made.get());
  ASSERT_NE(derived, nullptr);
  EXPECT_EQ(derived->setUpCalls, 1);
  EXPECT_EQ(derived->seenBySetUp, QStringLiteral("derived"));
  // A reference to no class creates nothing and returns null.
  EXPECT_EQ(TPClass().Create(), nullptr);
}
