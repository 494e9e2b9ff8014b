/*
 * Pins down the behaviour of the object lists and the string list: ownership, index checks,
 * sorting, duplicates and look-up. Tracked items write their names to a log as they die, so a test
 * can compare which objects a list freed, in what order, and which it left alone. Items given to
 * an owning list are made with new, while those for a list that does not release stand on the
 * stack.
 */
#include <gtest/gtest.h>

#include "platform/PException.h"
#include "platform/PLists.h"

namespace {
// Records its own destruction and whether the list still held it at that moment.
class Tracked : public TPObject {
public:
  Tracked(QStringList& log, QString name, const TPObjectList* list = nullptr)
      : FLog(log), FName(std::move(name)), FList(list) {}
  ~Tracked() override {
    // An item has to be out of the list before it is freed; otherwise the suffix lands in the log
    // and the comparison fails.
    FLog.append(FName + (FList && FList->Contains(this) ? "!still-listed" : ""));
  }
  const QString& Name() const { return FName; }

private:
  QStringList& FLog;
  QString FName;
  const TPObjectList* FList;
};
}  // namespace

TEST(ObjectList, OwningListFreesWhatLeavesItAfterItLeft) {
  QStringList freed;
  auto* list = PNew<TPObjectList>();
  auto* a = new Tracked(freed, "a", list);
  auto* b = new Tracked(freed, "b", list);
  auto* c = new Tracked(freed, "c", list);
  auto* d = new Tracked(freed, "d", list);
  auto* e = new Tracked(freed, "e", list);
  for (TPObject* item : {static_cast<TPObject*>(a), static_cast<TPObject*>(b),
                         static_cast<TPObject*>(c), static_cast<TPObject*>(d)})
    list->Add(item);

  EXPECT_EQ(list->Extract(b), b);  // taken out, not freed
  EXPECT_EQ(list->Extract(b), nullptr);
  EXPECT_EQ(list->Remove(c), 1);
  EXPECT_EQ(list->Remove(c), -1);
  list->Delete(0);
  list->SetIndex(0, e);  // replaces d
  // From a, b, c, d: b is extracted unfreed, c is removed, a is deleted at 0, and e takes the
  // place of d.
  EXPECT_EQ(freed, QStringList({"c", "a", "d"}));
  EXPECT_EQ(list->Count(), 1);
  EXPECT_EQ(list->GetIndex(0), e);

  list->Insert(0, b);
  // The items ask the list about themselves from their destructors, so it must still answer while
  // it is being destroyed.
  delete list;  // the last first
  EXPECT_EQ(freed, QStringList({"c", "a", "d", "e", "b"}));
}

TEST(ObjectList, NotReleasingListLeavesItemsAlive) {
  QStringList freed;
  Tracked a(freed, "a"), b(freed, "b");
  {
    // Uses each way out of a list: deletion, removal, replacement and, with items still inside,
    // the end of the list itself.
    TPObjectListNotRelease list;
    list.Add(&a);
    list.Add(&b);
    list.Delete(0);
    list.Remove(&b);
    list.Add(&a);
    list.SetIndex(0, &b);
    list.Add(&a);
  }
  EXPECT_TRUE(freed.isEmpty());
}

TEST(ObjectList, IndexesAreZeroBasedAndChecked) {
  TPObjectListNotRelease list;
  TPObject a, b, c;
  list.Add(&a);
  list.Add(&b);
  list.Add(&c);
  EXPECT_EQ(list.GetIndex(0), &a);
  EXPECT_EQ(list.Last(), &c);
  // Moving turns a, b, c into b, c, a; the exchange of the ends then gives a, c, b.
  list.Move(0, 2);
  EXPECT_EQ(list.IndexOf(&a), 2);
  list.Exchange(0, 2);
  EXPECT_EQ(list.First(), &a);
  for (int bad : {-1, 3}) EXPECT_THROW(list.GetIndex(bad), EListError) << bad;
  // Insert is tried with 4 because 3 is the place just after the last of three items.
  EXPECT_THROW(list.Insert(4, &a), EListError);
  EXPECT_THROW(list.Delete(3), EListError);
  TPObjectListNotRelease empty;
  EXPECT_THROW(empty.First(), EListError);
}

TEST(ObjectList, TypedListSortsAndIterates) {
  QStringList freed;
  TPObjectListOf<Tracked> list;
  for (const char* name : {"c", "a", "b", "a2"}) list.Add(new Tracked(freed, name));
  // Compares first letters only, so "a" and "a2" count as equal and their order rests on the sort
  // being stable.
  list.Sort([](TPObject* x, TPObject* y) {
    return static_cast<Tracked*>(x)->Name().left(1).compare(
        static_cast<Tracked*>(y)->Name().left(1));
  });
  QStringList order;
  for (Tracked* item : list) order.append(item->Name());
  EXPECT_EQ(order, QStringList({"a", "a2", "b", "c"}));  // equal keys keep their order
  EXPECT_EQ(list.Items(3)->Name(), "c");
}

TEST(StringList, UnsortedLookUpIgnoresCaseAndFindsTheFirst) {
  TPStringList list;
  list.Add("Kontrahent");
  list.Add("ŻÓŁW");
  list.Add("kontrahent");
  EXPECT_EQ(list.IndexOf("KONTRAHENT"), 0);
  EXPECT_EQ(list.IndexOf("żółw"), 1);
  EXPECT_EQ(list.IndexOf("brak"), -1);
  // From here "kontrahent" no longer matches "Kontrahent" at 0, so the exact text at 2 is found.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf("kontrahent"), 2);
  EXPECT_EQ(list.IndexOf("KONTRAHENT"), -1);
}

TEST(StringList, SortedListHandlesDuplicatesByMode) {
  struct Case {
    TDuplicates mode;
    QStringList expected;
    bool throws;
  };
  // Case is ignored, so "b" duplicates "B". Ignoring keeps "B" and drops the new object, accepting
  // puts "b" in front of it, and the error mode throws and leaves the list as it was.
  const QList<Case> cases = {
      {TDuplicates::dupIgnore, {"a", "B", "c"}, false},
      {TDuplicates::dupAccept, {"a", "b", "B", "c"}, false},
      {TDuplicates::dupError, {"a", "B", "c"}, true},
  };
  for (const Case& test : cases) {
    TPStringList list;
    list.SetSorted(true);
    list.SetDuplicates(test.mode);
    list.Add("c");
    list.Add("B");
    list.Add("a");
    TPObject object;
    if (test.throws) {
      EXPECT_THROW(list.AddObject("b", &object), EListError);
    } else {
      int index = list.AddObject("b", &object);
      // Both modes return 1: the place of the existing "B" or that of the new "b". Only the object
      // tells them apart.
      EXPECT_EQ(index, 1) << static_cast<int>(test.mode);
      EXPECT_EQ(list.Objects(1) == &object, test.mode == TDuplicates::dupAccept)
          << static_cast<int>(test.mode);
    }
    QStringList texts;
    for (int i = 0; i < list.Count(); ++i) texts.append(list.Strings(i));
    EXPECT_EQ(texts, test.expected) << static_cast<int>(test.mode);
    EXPECT_EQ(list.IndexOf("C"), test.expected.size() - 1);
    // A sorted list chooses the places itself, so writing at a given index is refused in each
    // mode.
    EXPECT_THROW(list.Insert(0, "x"), EListError);
    EXPECT_THROW(list.SetString(0, "x"), EListError);
  }
}

TEST(StringList, FindGivesTheInsertionPlaceWhenAbsent) {
  TPStringList list;
  // Splits at all three kinds of line break. The final break adds no fifth, empty line, and Text
  // ends each line with "\r\n".
  list.SetText("1\r\n3\n5\r7\r\n");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Text(), "1\r\n3\r\n5\r\n7\r\n");
  list.SetSorted(true);
  int index = -1;
  EXPECT_FALSE(list.Find("4", index));
  // Among 1, 3, 5, 7 the text "4" belongs at 2, before "5"; "9" below gives 4, the count, which is
  // the end.
  EXPECT_EQ(index, 2);
  EXPECT_TRUE(list.Find("7", index));
  EXPECT_EQ(index, 3);
  EXPECT_FALSE(list.Find("9", index));
  EXPECT_EQ(index, 4);
}

TEST(StringList, OwningListFreesObjectsItDropsButNotOnesReplaced) {
  QStringList freed;
  Tracked kept(freed, "kept");
  {
    TPStringList list(true);
    list.AddObject("a", new Tracked(freed, "a"));
    list.AddObject("b", new Tracked(freed, "b"));
    auto* replaced = new Tracked(freed, "replaced");
    list.AddObject("c", replaced);
    list.SetObject(2, &kept);  // the caller keeps the replaced object
    delete replaced;
    list.Delete(0);
    // Detaches the object on the stack before the list ends, as the list would otherwise free it;
    // "b" is the one left to free.
    list.SetObject(1, nullptr);
  }
  EXPECT_EQ(freed, QStringList({"replaced", "a", "b"}));
}

TEST(StringList, CaseSensitivityChangeResortsSortedList) {
  TPStringList list;
  list.SetSorted(true);
  list.SetDuplicates(TDuplicates::dupAccept);
  for (const char* text : {"b", "A", "a", "B"}) list.Add(text);
  // Upper-case letters now sort before lower-case ones. Without sorting again, a look-up that
  // relies on the order could miss "a".
  list.SetCaseSensitive(true);
  QStringList texts;
  for (int i = 0; i < list.Count(); ++i) texts.append(list.Strings(i));
  EXPECT_EQ(texts, QStringList({"A", "B", "a", "b"}));
  EXPECT_EQ(list.IndexOf("a"), 2);
}
