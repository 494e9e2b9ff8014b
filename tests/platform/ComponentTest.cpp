/*
 * Exercises ownership between components: who frees whom, in which order, and what happens when
 * one leaves early or changes owner. Destructors append names to a log shared by the test, so the
 * log shows the order and a component freed twice would appear twice. The last test runs an action
 * through its abstract base.
 */
#include <gtest/gtest.h>

#include "platform/PComponent.h"

namespace {
class Logged : public TPComponent {
public:
  Logged(TPComponent* owner, QStringList& log, QString name) : TPComponent(owner), FLog(log) {
    SetName(name);
  }
  // Runs before the base destructor, which frees the owned components, so an owner's name precedes
  // theirs.
  ~Logged() override { FLog.append(Name()); }
  // A component that frees another one of the same owner on its way out.
  Logged* alsoFree = nullptr;

private:
  QStringList& FLog;
};

class Logging : public Logged {
public:
  using Logged::Logged;
  // Runs before ~Logged, so the other component is logged ahead of this one.
  ~Logging() override { delete alsoFree; }
};
}  // namespace

TEST(Component, OwnerFreesWhatItOwnsTheLastFirst) {
  QStringList freed;
  auto* owner = PNew<Logged>(nullptr, freed, "owner");
  PNew<Logged>(owner, freed, "a");
  auto* b = PNew<Logged>(owner, freed, "b");
  PNew<Logged>(b, freed, "b.child");
  PNew<Logged>(owner, freed, "c");
  EXPECT_EQ(owner->ComponentCount(), 3);
  EXPECT_EQ(owner->Components(1), b);
  EXPECT_EQ(owner->FindComponent("B"), b);
  EXPECT_EQ(owner->FindComponent("b.child"), nullptr);  // owned by b, not by owner
  delete owner;
  // "c" was added last and goes first; "b" logs itself and then frees its child, before "a" gets
  // its turn.
  EXPECT_EQ(freed, QStringList({"owner", "c", "b", "b.child", "a"}));
}

TEST(Component, ComponentFreedFirstLeavesItsOwner) {
  QStringList freed;
  Logged owner(nullptr, freed, "owner");
  auto* a = PNew<Logged>(&owner, freed, "a");
  auto* b = PNew<Logged>(&owner, freed, "b");
  delete a;
  EXPECT_EQ(owner.ComponentCount(), 1);
  EXPECT_EQ(owner.Components(0), b);
  EXPECT_EQ(b->Owner(), &owner);
}

TEST(Component, OwnershipMovesAndCanBeGivenUp) {
  QStringList freed;
  Logged first(nullptr, freed, "first");
  Logged second(nullptr, freed, "second");
  auto* moved = PNew<Logged>(&first, freed, "moved");
  second.InsertComponent(moved);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(moved->Owner(), &second);
  second.RemoveComponent(moved);
  EXPECT_EQ(moved->Owner(), nullptr);
  first.RemoveComponent(moved);  // not its owner: nothing happens
  // The moved component has no owner by now, so emptying both frees nothing and the test deletes
  // it itself.
  first.DestroyComponents();
  second.DestroyComponents();
  EXPECT_TRUE(freed.isEmpty());
  delete moved;
}

TEST(Component, OwnedComponentFreeingASiblingIsNotFreedTwice) {
  QStringList freed;
  auto* owner = PNew<Logged>(nullptr, freed, "owner");
  auto* sibling = PNew<Logged>(owner, freed, "sibling");
  auto* freer = PNew<Logging>(owner, freed, "freer");
  // The freer was added last and is freed first, so the sibling disappears while the owner is
  // still emptying its list.
  freer->alsoFree = sibling;
  delete owner;
  EXPECT_EQ(freed, QStringList({"owner", "sibling", "freer"}));
}

TEST(Component, ActionsAreComponentsWithTwoOperations) {
  class Action : public TPActionAbs {
  public:
    using TPActionAbs::TPActionAbs;
    bool Execute() override { return ++runs > 0; }
    bool ExecuteWithCheckRight() override { return allowed && Execute(); }
    int runs = 0;
    bool allowed = false;
  };
  TPComponent owner;
  auto* action = PNew<Action>(&owner);
  TPActionAbs* abstract = action;
  EXPECT_FALSE(abstract->ExecuteWithCheckRight());
  EXPECT_TRUE(abstract->Execute());
  // The refused call stopped at allowed and never reached Execute, so only the second call counts.
  EXPECT_EQ(action->runs, 1);
  EXPECT_EQ(owner.ComponentCount(), 1);
}
