#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/SmallList.h"

namespace {

// Owned items added, removed and cleared across the step from one item held in place to many:
// each keeps its place and order, none is lost or freed twice (the sanitizers tell).
TEST(SmallListTest, ItemsKeepTheirOrderAcrossTheStepFromOneToMany) {
  struct TCase {
    const char* name;
    // Room asked for first (0: none).
    size_t reserved;
    // A non-negative step adds the next item; -1 - i removes the item at index i; 99 clears.
    std::vector<int> steps;
    std::vector<int> expected;
  } const cases[] = {
      {"none", 0, {}, {}},
      {"one", 0, {0}, {0}},
      {"one removed", 0, {0, -1}, {}},
      {"one removed, another added", 0, {0, -1, 0}, {1}},
      {"two", 0, {0, 0}, {0, 1}},
      {"three, the first removed", 0, {0, 0, 0, -1}, {1, 2}},
      {"three, the middle removed", 0, {0, 0, 0, -2}, {0, 2}},
      {"two, both removed, one added", 0, {0, 0, -2, -1, 0}, {2}},
      {"two cleared, two added", 0, {0, 0, 99, 0, 0}, {2, 3}},
      {"room for three, three added", 3, {0, 0, 0}, {0, 1, 2}},
      {"room for three, one added and removed", 3, {0, -1}, {}},
      {"room for one", 1, {0, 0}, {0, 1}},
      {"five, past the room of two and four", 0, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
      {"five, the last removed, one added", 0, {0, 0, 0, 0, 0, -5, 0}, {0, 1, 2, 3, 5}},
      {"three cleared, one added", 0, {0, 0, 0, 99, 0}, {3}},
      {"room for two, five added", 2, {0, 0, 0, 0, 0}, {0, 1, 2, 3, 4}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TSmallList<std::unique_ptr<int>> list;
    list.reserve(c.reserved);
    int next = 0;
    for (int step : c.steps) {
      if (step == 99) {
        list.clear();
      } else if (step >= 0) {
        list.push_back(std::make_unique<int>(next++));
      } else {
        ASSERT_LT(size_t(-1 - step), list.size());
        list.erase(list.begin() + (-1 - step));
      }
    }
    ASSERT_EQ(list.size(), c.expected.size());
    EXPECT_EQ(list.empty(), c.expected.empty());
    std::vector<int> seen;
    for (const auto& item : list) seen.push_back(*item);
    EXPECT_EQ(seen, c.expected);
    for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(*list.at(i), c.expected[i]);
    EXPECT_THROW(list.at(c.expected.size()), std::out_of_range);
  }
}

// A period makes three lists a task: a list of pointers stays at three words.
static_assert(sizeof(TSmallList<int*>) <= 3 * sizeof(void*));

}  // namespace
