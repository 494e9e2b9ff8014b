/*
 * Builds JSON trees by hand and compares their written text, lookups, notifications, copies and
 * ownership with expected values. Node makes a root that frees itself, Add hangs a keyed member
 * under a parent, and small subclasses play typed nodes by overriding how children are made, how
 * changes are told or what is written. Tables of cases run on a fresh node per row, so no row sees
 * what an earlier one left. A child is a raw pointer that its parent frees once AddChild or
 * AddItem has taken it, unless the parent was made a non-owner; a child that AddChild refuses
 * stays with the caller.
 */
#include <gtest/gtest.h>

#include <QtCore/QRandomGenerator>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

#include "foundation/Json.h"
#include "foundation/libDate.h"
#include "support/QtPrinters.h"

namespace {

using TNode = std::unique_ptr<TJsonValue>;

TNode Node() { return TNode(PNew<TJsonValue>()); }

// A member under key, made by the parent as the parser would make it.
TJsonValue* Add(TJsonValue* parent, const QString& key) {
  TJsonValue* child = parent->NewChild(key);
  // The answer is not looked at, so the key must be new to the parent: a refused child would
  // belong to nobody and leak.
  parent->AddChild(child);
  return child;
}

// A typed node that records what the binding rule tells it.
class TRecordingNode : public TJsonValue {
public:
  // One log for both overrides, so a test can check the order of events as well as their number.
  QStringList events;
  // FText already holds the new text here: SetString("a") logs "changed:a".
  void Changed() override { events << "changed:" + FText; }
  void ChildChanged(TJsonValue* child) override {
    // The base class handles the change first, so the override adds a log entry without replacing
    // the usual behaviour.
    TJsonValue::ChildChanged(child);
    events << child->GetKey() + "=" + child->GetText();
  }
  TJsonValue* CreateChild(const QString& key) override {
    if (key == u"refused") return nullptr;
    // The node is returned without its key; NewChild sets it, which is why the root later logs
    // "typed=a".
    if (key == u"typed") return PNew<TRecordingNode>();
    return TJsonValue::CreateChild(key);
  }
};

// A typed object child that announces itself (kind set by its constructor).
class TTypedObject : public TJsonValue {
public:
  // The kind is set before the node can reach a parent. AddChild announces a child only if it
  // already has a kind at that moment.
  TTypedObject() { FKind = TJsonKind::jkObject; }
};

}  // namespace

// --- Writing ---------------------------------------------------------------------------------

struct TWriteCase {
  const char* name;
  // Fills a new root that has no kind yet; a case that adds nothing therefore writes an empty
  // text, not "{}".
  std::function<void(TJsonValue* root)> build;
  QString json;
};

TEST(JsonModel, WritesMembersLeavingEmptyOnesOut) {
  const TWriteCase cases[] = {
      {"empty object writes nothing", [](TJsonValue*) {}, ""},
      {"object of empty members writes nothing and is left out",
       [](TJsonValue* r) {
         // Both members of inner are empty, which makes inner empty too: its key disappears with
         // it and only "x" is written.
         TJsonValue* inner = Add(r, "inner");
         Add(inner, "a")->SetString("");
         Add(inner, "b")->SetInt64(0);
         Add(r, "x")->SetString("1");
       },
       R"({"x":"1"})"},
      {"literal 0 and false are left out",
       [](TJsonValue* r) {
         Add(r, "zero")->SetInt64(0);
         TJsonValue* f = Add(r, "off");
         // SetText leaves the kind alone, so the kind has to be set as well for "false" to be a
         // literal and not a node of kind none.
         f->SetKind(TJsonKind::jkLiteral);
         f->SetText("false");
         Add(r, "n")->SetInt64(7);
       },
       R"({"n":7})"},
      {"a zero that must be sent",
       [](TJsonValue* r) {
         // This type writes its 0 or false where a plain node would be left out. It is made
         // directly, not by NewChild, so it needs its key before AddChild lists it.
         auto* zero = PNew<TJsonNoEmptyNumberZero>();
         zero->SetKey("count");
         r->AddChild(zero);
         zero->SetText("0");
         auto* no = PNew<TJsonNoEmptyNumberZero>();
         no->SetKey("flag");
         r->AddChild(no);
         no->SetText("false");
       },
       R"({"count":0,"flag":false})"},
      {"a blank string is written, an empty one is not",
       [](TJsonValue* r) {
         Add(r, "blank")->SetString(" ");
         Add(r, "empty")->SetString("");
       },
       R"({"blank":" "})"},
      {"an array of only empty items is left out",
       [](TJsonValue* r) {
         TJsonValue* list = Add(r, "list");
         // Items carry the key "newrow", and the first AddItem turns the list, which has no kind
         // yet, into an array.
         TJsonValue* item = list->CreateChild("newrow");
         list->AddItem(item);
         item->SetString("");
       },
       ""},
      {"a member of kind none is left out even with a text",
       [](TJsonValue* r) {
         // SetText gives a text but no kind, while SetString also makes the node a string; that
         // difference is why "none" is missing from the result.
         Add(r, "none")->SetText("x");
         Add(r, "s")->SetString("y");
       },
       R"({"s":"y"})"},
      {"a key that needs escapes is escaped as a value is",
       [](TJsonValue* r) { Add(r, "a/b\"c")->SetString("v"); }, R"({"a\/b\"c":"v"})"},
      {"strings are escaped",
       [](TJsonValue* r) {
         Add(r, "s")->SetString(QString("a\tb\r\nc\"d/e\\f") + QChar(14) + QChar(0));
       },
       R"({"s":"a\tb\nc\"d\/e\\f\u000e\u0000"})"},
      {"false Boolean is left out, true is 1",
       [](TJsonValue* r) {
         Add(r, "off")->SetBoolean(false);
         // True is written as the number 1, not as the word true.
         Add(r, "on")->SetBoolean(true);
       },
       R"({"on":1})"},
      {"numbers use a full stop, 0 is left out",
       [](TJsonValue* r) {
         Add(r, "zero")->SetNumber(0);
         Add(r, "half")->SetNumber(2.5);
       },
       R"({"half":2.5})"},
      {"dates: whole day, with time, none",
       [](TJsonValue* r) {
         Add(r, "day")->SetDateTime(SafeEncodeDate(2018, 5, 1));
         // Dates count in days, so 13:45 is (13 * 60 + 45) / 1440 = 825 / 1440 of a day. With a
         // fraction the time is written to the second; a whole day is written without one.
         Add(r, "at")->SetDateTime(SafeEncodeDate(2018, 5, 1) + (13 * 60 + 45) / 1440.0);
         // 0 means no date and is left out like any empty member.
         Add(r, "none")->SetDateTime(0);
       },
       R"({"day":"2018-05-01","at":"2018-05-01 13:45:00"})"},
  };
  for (const TWriteCase& c : cases) {
    TNode root = Node();
    c.build(root.get());
    EXPECT_EQ(root->GetJson(), c.json) << c.name;
  }
}

TEST(JsonModel, ArrayItemsAreNotTestedForEmptiness) {
  TNode list = Node();
  // "" becomes an empty string and "0" a literal 0. Both would be left out as members of an
  // object, but in an array they are written, since dropping one would shift the items after it.
  for (const char* text : {"", "0"}) {
    TJsonValue* item = list->CreateChild("newrow");
    list->AddItem(item);
    if (QString(text).isEmpty())
      item->SetString(text);
    else
      item->SetInt64(0);
  }
  TJsonValue* emptyObject = list->CreateChild("newrow");
  list->AddItem(emptyObject);
  // An object without members writes no text at all, so it adds neither an item nor a comma.
  emptyObject->SetKind(TJsonKind::jkObject);
  TJsonValue* noKind = list->CreateChild("newrow");
  list->AddItem(noKind);
  // Without a kind the text is written bare: raw, not "raw".
  noKind->SetText("raw");
  // Four items were added, but three are seen: "" and 0 and raw, with the empty object between the
  // last two leaving no trace.
  EXPECT_EQ(list->GetJson(), R"(["",0,raw])");
  // Every item is empty, so as a member the array is left out.
  EXPECT_TRUE(list->IsEmpty());
}

// A typed value whose own JSON and extra members come from overrides.
class TExtraNode : public TJsonValue {
public:
  QString json, extra;
  // Set apart from json so that the two can disagree: one case has the text "1" and still writes
  // nothing, because the node says it is empty.
  bool empty = false;
  QString GetJson() const override { return json; }
  QString GetExtraJson() const override { return extra; }
  bool IsEmpty() const override { return empty; }
};

TEST(JsonModel, PairsOfTypedNodesUseTheirOverrides) {
  struct TCase {
    const char* name;
    QString json, extra;
    bool empty;
    QString pair, object;
  };
  const TCase cases[] = {
      {"own pair and extra pair", "1", R"("_f_a":{"c":"x"})", false, R"("a":1,"_f_a":{"c":"x"})",
       R"({"first":1,"a":1,"_f_a":{"c":"x"}})"},
      {"only the extra pair", "", R"("_f_a":2)", false, R"("_f_a":2)", R"({"first":1,"_f_a":2})"},
      {"empty node writes nothing", "1", "", true, "", R"({"first":1})"},
      {"not empty but nothing to write leaves no comma", "", "", false, "", R"({"first":1})"},
  };
  for (const TCase& c : cases) {
    TNode root = Node();
    // A member ahead of the tested one makes a stray comma visible: a node with nothing to write
    // must give {"first":1}, not {"first":1,}.
    Add(root.get(), "first")->SetInt64(1);
    auto* node = PNew<TExtraNode>();
    node->SetKey("a");
    node->json = c.json;
    node->extra = c.extra;
    node->empty = c.empty;
    root->AddChild(node);
    // The pair joins the node's own part and the extra part, with a comma only if both are there:
    // "a":1 and "_f_a":{"c":"x"} in the first case, "_f_a":2 alone in the second.
    EXPECT_EQ(node->GetPairJson(), c.pair) << c.name;
    EXPECT_EQ(root->GetJson(), c.object) << c.name;
  }
}

// --- Binding rule ------------------------------------------------------------------------------

TEST(JsonModel, SetTextNotifiesOnlyOnChange) {
  TRecordingNode root;
  // The cast holds because CreateChild answers "typed" with a TRecordingNode.
  auto* child = static_cast<TRecordingNode*>(root.NewChild("typed"));
  root.AddChild(child);
  child->SetString("a");
  // The same text again is no change, so neither the child nor the root logs it: three calls give
  // two events on each side.
  child->SetString("a");
  child->SetText("b");
  EXPECT_EQ(child->events, QStringList({"changed:a", "changed:b"}));
  EXPECT_EQ(root.events, QStringList({"typed=a", "typed=b"}));
}

TEST(JsonModel, ObjectChildIsAnnouncedWhenAddedOnlyIfItsKindIsSet) {
  TRecordingNode root;
  // Already an object when added, so the root hears of it at once, with an empty text: "obj=". The
  // plain child below has no kind yet and is added in silence.
  auto* typed = PNew<TTypedObject>();
  typed->SetKey("obj");
  root.AddChild(typed);
  TJsonValue* plain = root.NewChild("plain");
  root.AddChild(plain);
  EXPECT_EQ(root.events, QStringList({"obj="}));
}

TEST(JsonModel, FindChildLowerCasesTheKeyAndFirstMemberStays) {
  TNode root = Node();
  TJsonValue* lower = Add(root.get(), "name");
  lower->SetString("first");
  // Listing compares keys exactly, so "Name" is accepted beside "name".
  TJsonValue* capital = root->NewChild("Name");
  EXPECT_TRUE(root->AddChild(capital));
  capital->SetString("capital");
  TJsonValue* second = root->NewChild("name");
  EXPECT_FALSE(root->AddChild(second));
  // The refused node is handed to the object, which takes over freeing it without listing it;
  // Count stays 2 below.
  root->GetObject()->KeepUnlisted(second);

  EXPECT_EQ(root->FindChild("NAME"), lower);
  EXPECT_EQ(root->FindChild("Name"), lower);
  // FindChild lower-cases what it is asked for and so can never reach a key with capitals;
  // FindExact takes the key as it stands.
  EXPECT_EQ(root->GetObject()->FindExact(u"Name"), capital);
  EXPECT_EQ(root->Count(), 2);
  EXPECT_EQ(root->GetItem(0), lower);
  EXPECT_EQ(root->GetChildString("name"), "first");
  // GetOrAddChild with capitals never finds its own member: no leak either way.
  root->SetChildString("Other", "1");
  root->SetChildString("Other", "2");
  // The three are "name", "Name" and a single "Other": the second call looks for "other", finds
  // nothing, and its new node is not listed beside the first.
  EXPECT_EQ(root->Count(), 3);
}

// The accessors differ on the same text. For "12.7" GetInteger cuts at the point and gives 12,
// while GetInt64 wants the whole text to be an integer and gives 0. GetBoolean accepts "1" and
// "true" but not "True". An integer too large for 64 bits gives 0, not the nearest limit, though
// GetNumber still reads it as 1e20.
TEST(JsonModel, AccessorsReadTextsWithoutRaising) {
  struct TCase {
    QString text;
    qint64 integer, int64;
    bool boolean;
    double number;
  };
  const TCase cases[] = {
      {"12.7", 12, 0, false, 12.7},
      {"-3", -3, -3, false, -3},
      {"", 0, 0, false, 0},
      {"abc", 0, 0, false, 0},
      {"1", 1, 1, true, 1},
      {"true", 0, 0, true, 0},
      {"True", 0, 0, false, 0},
      {"9223372036854775807", INT64_MAX, INT64_MAX, false, 9223372036854775807.0},
      {"99999999999999999999", 0, 0, false, 1e20},
  };
  for (const TCase& c : cases) {
    TNode node = Node();
    node->SetString(c.text);
    EXPECT_EQ(node->GetInteger(), c.integer) << c.text.toStdString();
    EXPECT_EQ(node->GetInt64(), c.int64) << c.text.toStdString();
    EXPECT_EQ(node->GetBoolean(), c.boolean) << c.text.toStdString();
    EXPECT_DOUBLE_EQ(node->GetNumber(), c.number) << c.text.toStdString();
  }
  // The free functions take a null node and answer as for an empty one, so callers can pass on a
  // failed lookup unchecked.
  EXPECT_FALSE(GetBoolean(nullptr));
  EXPECT_EQ(GetInteger(nullptr), 0);
  EXPECT_TRUE(IsNullOrEmpty(nullptr));
  EXPECT_EQ(GetArray(nullptr), nullptr);
}

// A sign, leading zeros and leading white space are accepted; a blank after or between the digits,
// or a letter, makes the whole result 0. What follows the first point is not looked at, so "5.5.5"
// gives 5. The limits are exact: -9223372036854775808 is read, 9223372036854775808 is one too
// large and gives 0.
TEST(JsonModel, GetIntegerReadsTheSignedWholePartBeforeTheFirstPoint) {
  const struct {
    QString text;
    qint64 integer;
  } cases[] = {
      {"0", 0},
      {"007", 7},
      {"-0", 0},
      {"+5", 5},
      {" 5", 5},
      {"\t5", 5},
      {"5 ", 0},
      {"1 2", 0},
      {"12.", 12},
      {".5", 0},
      {"-12.9", -12},
      {"5.5.5", 5},
      {"-", 0},
      {"+", 0},
      {"0x10", 0},
      {"1e3", 0},
      {"123456789012345678", 123456789012345678},
      {"999999999999999999", 999999999999999999},
      {"1234567890123456789", 1234567890123456789},
      {"9223372036854775808", 0},
      {"-9223372036854775808", INT64_MIN},
      {"00000000000000000000000042", 42},
      // Digits of other scripts are not read as numbers.
      {QString(QChar(0x0663)), 0},
      {QString(QChar(0xFF11)), 0},
  };
  for (const auto& c : cases) {
    TNode node = Node();
    // The node is a literal here, while the test above reads strings: the kind makes no difference
    // to the number.
    node->SetKind(TJsonKind::jkLiteral);
    node->SetText(c.text);
    EXPECT_EQ(node->GetInteger(), c.integer) << c.text.toStdString();
  }
}

TEST(JsonModel, DateTimeOfTexts) {
  // The date as a count of days; the expected times below are added to it as fractions of a day. A
  // text that is no date, such as one with month 13, gives 0, the same as no date.
  const double day = SafeEncodeDate(2018, 5, 1);
  const struct {
    QString text;
    double date;
  } cases[] = {
      {"2018-05-01 13:45", day + (13 * 60 + 45) / 1440.0},
      {"'2018-05-01'", day},
      {"2018-05-01 13:45:30", day + (13 * 3600 + 45 * 60 + 30) / 86400.0},
      {"2018-13-01", 0},
      {"", 0},
      {"rubbish", 0},
  };
  for (const auto& c : cases) {
    TNode node = Node();
    node->SetString(c.text);
    // The tolerance is in days: 1e-9 is under a tenth of a millisecond, enough for rounding and
    // far less than a wrong second.
    EXPECT_NEAR(node->GetDateTime(), c.date, 1e-9) << c.text.toStdString();
  }
}

// --- Copies ------------------------------------------------------------------------------------

namespace {
// Kind, key and text of every node, depth first.
QString Describe(const TJsonValue* node) {
  // The kind is printed as its enum number, so the expected texts depend on the order of
  // TJsonKind: 1 string, 2 literal, 3 object, 4 array.
  QString text =
      QString::number(int(node->GetKind())) + ":" + node->GetKey() + "=" + node->GetText();
  if (node->GetKind() == TJsonKind::jkObject || node->GetKind() == TJsonKind::jkArray) {
    text += "(";
    // A semicolon follows each child, the last one too.
    for (int i = 0; i < node->Count(); ++i) text += Describe(node->GetItem(i)) + ";";
    text += ")";
  }
  return text;
}
}  // namespace

TEST(JsonModel, CloneOfTypedTreeIsPlainWithItemsKeyedNewrow) {
  TRecordingNode root;
  root.SetKey("root");
  auto* typed = static_cast<TRecordingNode*>(root.NewChild("typed"));
  root.AddChild(typed);
  typed->SetInt64(5);
  TJsonValue* list = root.NewChild("list");
  root.AddChild(list);
  for (int i = 0; i < 2; ++i) {
    TJsonValue* item = list->CreateChild("newrow");
    list->AddItem(item);
    item->SetString(QString::number(i));
  }
  std::unique_ptr<TJsonValue> clone = root.Clone();
  // typeid of the dereferenced pointer gives the type the node really has, so a clone that kept
  // TRecordingNode would fail here.
  EXPECT_EQ(typeid(*clone), typeid(TJsonValue));
  EXPECT_EQ(typeid(*clone->FindChild("typed")), typeid(TJsonValue));
  EXPECT_EQ(Describe(clone.get()), "3:root=(2:typed=5;4:list=(1:newrow=0;1:newrow=1;);)");
  EXPECT_EQ(clone->GetJson(), root.GetJson());
}

// A field value of the data model: its extension goes along into plain copies.
class TFieldValue : public TJsonValue {
public:
  // Owned by this node but not listed among its members; the destructor frees it.
  TJsonValue* extension = nullptr;
  ~TFieldValue() override { delete extension; }
  bool IsFieldValue() const override { return true; }
  TJsonValue* GetFieldExtension() const override { return extension; }
};

class TFieldRow : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override {
    // A null answer refuses the key; CopyTo then passes over that member and goes on with the
    // next.
    if (key == u"refused") return nullptr;
    return PNew<TFieldValue>();
  }
};

TEST(JsonModel, CopyToSkipsRefusedKeysAndCopiesFieldExtensions) {
  TNode source = Node();
  Add(source.get(), "refused")->SetString("lost");
  auto* value = PNew<TFieldValue>();
  value->SetKey("amount");
  source->AddChild(value);
  value->SetString("12");
  // Assigned straight to the field, so source still has two members and the extension can reach a
  // copy only through GetFieldExtension.
  value->extension = PNew<TJsonValue>();
  value->extension->SetKey("_f_amount");
  value->extension->SetChildString("comment", "why");

  TNode plain = Node();
  source->CopyTo(plain.get());
  // A plain target has no place for an extension, so it arrives as a third member right after its
  // value.
  EXPECT_EQ(plain->GetJson(), R"({"refused":"lost","amount":"12","_f_amount":{"comment":"why"}})");

  // Into field values the extension does not travel as a member.
  TFieldRow row;
  source->CopyTo(&row);
  EXPECT_EQ(row.GetJson(), R"({"amount":"12"})");

  // Copying into a node that already holds the keys keeps the first members (and leaks nothing).
  source->CopyTo(plain.get());
  // Still "refused", "amount" and "_f_amount": the second copy adds no member under a key that is
  // there.
  EXPECT_EQ(plain->Count(), 3);
}

// --- Containers --------------------------------------------------------------------------------

TEST(JsonModel, MemberDictionaryStaysConsistentThroughAddRemoveMoveAndClear) {
  TNode root = Node();
  // With order below, a simple model of what the node should hold: this one answers lookups by
  // key, order gives the positions. Each action is done to both.
  std::map<QString, TJsonValue*> expected;
  QList<TJsonValue*> order;
  // A fixed seed, so a failure comes back at the same step.
  QRandomGenerator random(20240601);
  for (int step = 0; step < 20000; ++step) {
    // 0 to 5 add, 6 to 8 remove and 9 moves. With nothing to remove, 6 to 8 fall through to the
    // move, whose size check then skips the step.
    int action = random.bounded(10);
    // With 400 possible keys many adds meet a key already listed, so refusals are tried as well.
    QString key = "k" + QString::number(random.bounded(400));
    if (action < 6) {
      TJsonValue* child = root->NewChild(key);
      bool added = root->AddChild(child);
      // Also catches a stale dictionary: a key left behind by an earlier removal would refuse this
      // child.
      EXPECT_EQ(added, expected.count(key) == 0) << key.toStdString();
      if (added) {
        expected[key] = child;
        order.append(child);
      } else {
        // A refused child was not taken by the root, so it is freed here.
        delete child;
      }
    } else if (action < 9 && !order.isEmpty()) {
      TJsonValue* victim = order.at(random.bounded(int(order.size())));
      // The model is updated before Remove, which frees the victim: its key could not be read
      // afterwards.
      expected.erase(victim->GetKey());
      order.removeOne(victim);
      root->Remove(victim);
    } else if (order.size() > 1) {
      int from = random.bounded(int(order.size())), to = random.bounded(int(order.size()));
      order.move(from, to);
      root->MoveItem(from, to);
    }
    if (step % 5000 == 4999) {
      root->Clear();
      expected.clear();
      order.clear();
    }
  }
  ASSERT_EQ(root->Count(), order.size());
  for (int i = 0; i < order.size(); ++i) EXPECT_EQ(root->GetItem(i), order.at(i));
  for (int k = 0; k < 400; ++k) {
    QString key = "k" + QString::number(k);
    auto found = expected.find(key);
    EXPECT_EQ(root->FindChild(key), found == expected.end() ? nullptr : found->second) << k;
  }
  EXPECT_EQ(root->GetObject()->GetKeys().size(), order.size());
}

TEST(JsonModel, NotOwnerNodeLeavesChildrenAliveAndDetached) {
  TNode owner = Node();
  TJsonValue* a = Add(owner.get(), "a");
  TJsonValue* b = Add(owner.get(), "b");
  {
    TNode view = Node();
    // Must come before the items are added and the view is freed; otherwise the view would free a
    // and b, which owner frees too.
    view->SetNotOwner(true);
    TJsonValue* list = view.get();
    list->AddItem(a);
    list->AddItem(b);
    // Adding to the view redirects the child's parent pointer, although owner goes on listing and
    // owning it.
    EXPECT_EQ(a->GetParent(), view.get());
    list->Remove(a);
    // Removal from a non-owner detaches the child instead of freeing it, so a can still be asked.
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(list->Count(), 1);
  }
  // The view is gone; b still lives and tells nobody stale.
  EXPECT_EQ(b->GetParent(), nullptr);
  // Setting a text tells the parent; with a pointer left to the freed view this call would reach
  // freed memory.
  b->SetString("still here");
  EXPECT_EQ(owner->GetChildString("b"), "still here");
  owner->SetNotOwner(false);
  EXPECT_TRUE(owner->GetObject()->OwnsObjects());
}

TEST(JsonModel, CountItemAndIndexDependOnKind) {
  TNode node = Node();
  EXPECT_EQ(node->Count(), 0);
  EXPECT_EQ(node->GetItem(0), nullptr);
  TJsonValue* item = node->CreateChild("newrow");
  // The first item turns a node without a kind into an array; AddItem answers the item's index.
  EXPECT_EQ(node->AddItem(item), 0);
  EXPECT_EQ(node->IndexOf(item), 0);
  EXPECT_EQ(node->GetItem(1), nullptr);
  EXPECT_EQ(node->GetItem(-1), nullptr);
  item->SetString("x");
  EXPECT_TRUE(node->GetArray()->ContainsText("x"));
  EXPECT_FALSE(node->GetArray()->ContainsText("X"));
  // The node changes from array to string, and from here on it answers as one: no count, no index,
  // no members.
  node->SetString("now a string");
  EXPECT_EQ(node->Count(), 0);
  EXPECT_EQ(node->IndexOf(item), -1);
  EXPECT_EQ(node->FindChild("x"), nullptr);
}

// A comma goes in only when both sides have text: the text stays "" after the first call, then
// becomes "a", stays "a", and ends as "a,b".
TEST(JsonModel, AppendCommaItem) {
  QString text;
  TJsonValue::AppendCommaItem(text, "");
  TJsonValue::AppendCommaItem(text, "a");
  TJsonValue::AppendCommaItem(text, "");
  TJsonValue::AppendCommaItem(text, "b");
  EXPECT_EQ(text, "a,b");
}

namespace {
// A typed node in the manner of rows: it answers a key it already lists with that member, and
// keeps its "info" child in a field of its own (don't-add-to-parent), freeing it itself.
class TKeepingNode : public TJsonValue {
public:
  ~TKeepingNode() override { delete FInfo; }
  TJsonValue* CreateChild(const QString& key) override {
    if (key == QLatin1String("info")) {
      // Made at the first request; later ones get the same node, so there is one to free.
      if (!FInfo) {
        FInfo = PNew<TJsonValue>();
        // Tells whoever asked for the child not to list it. Without the mark it would be owned by
        // the member list and by FInfo, and freed twice.
        FInfo->SetDontAddToParent(true);
      }
      return FInfo;
    }
    // Answers with a child that is already listed, so the caller must not take the result for a
    // new node and add or free it.
    if (TJsonValue* existing = FindChild(key)) return existing;
    return TJsonValue::CreateChild(key);
  }
  TJsonValue* FInfo = nullptr;
};
}  // namespace

// Whatever road a child takes into a node that answers with children it already owns, each is
// freed exactly once (the sanitizers watch the frees).
TEST(JsonModel, ChildrenTheNodeAlreadyOwnsAreNotOwnedTwice) {
  std::unique_ptr<TJsonValue> source(PNew<TJsonValue>());
  source->SetChildString("name", "nowa");
  source->GetOrAddChild("info")->SetChildString("k", "v");

  std::unique_ptr<TKeepingNode> target(PNew<TKeepingNode>());
  target->SetChildString("name", "stara");
  TJsonValue* name = target->FindChild("name");
  source->CopyTo(target.get());
  // The copy wrote into the existing node: same pointer, new text "nowa" in place of "stara".
  EXPECT_EQ(target->FindChild("name"), name);
  EXPECT_EQ(target->GetChildString("name"), QStringLiteral("nowa"));
  ASSERT_NE(target->FInfo, nullptr);
  EXPECT_EQ(target->FInfo->GetChildString("k"), QStringLiteral("v"));
  // The info child was filled in its field and never listed, so it is not found by key and the
  // count stays at "name" alone.
  EXPECT_EQ(target->FindChild("info"), nullptr);
  EXPECT_EQ(target->Count(), 1);

  // The same member asked for again, with capitals in its key.
  EXPECT_EQ(target->GetOrAddChild("NAME"), name);
  EXPECT_EQ(target->Count(), 1);
}
