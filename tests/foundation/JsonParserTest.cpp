#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <QtCore/QThread>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/Json.h"
#include "foundation/JsonKeptChanges.h"
#include "foundation/JsonKeptSteps.h"
#include "foundation/JsonKeptText.h"
#include "foundation/JsonParser.h"
#include "platform/PException.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"

namespace {

// The tree as text: objects {key=..,..}, arrays [..], strings 'text', literals bare, kind none
// ~text.
QString Shape(const TJsonValue* node) {
  QString text;
  switch (node->GetKind()) {
    case TJsonKind::jkObject:
      text = "{";
      for (int i = 0; i < node->Count(); ++i)
        text += (i ? "," : "") + node->GetItem(i)->GetKey() + "=" + Shape(node->GetItem(i));
      return text + "}";
    case TJsonKind::jkArray:
      text = "[";
      for (int i = 0; i < node->Count(); ++i) text += (i ? "," : "") + Shape(node->GetItem(i));
      return text + "]";
    case TJsonKind::jkString:
      return "'" + node->GetText() + "'";
    case TJsonKind::jkLiteral:
      return node->GetText();
    default:
      return "~" + node->GetText();
  }
}

struct TParsed {
  bool complete = false;
  QString shape;
};

TParsed ParseText(const QString& text) {
  TJsonValue root;
  TParsed parsed;
  parsed.complete = TJsonParser::Parse(text, &root);
  parsed.shape = Shape(&root);
  return parsed;
}

TParsed ParseBytes(const QByteArray& bytes) {
  TJsonValue root;
  TParsed parsed;
  parsed.complete = TJsonParser::ParseUtf8(bytes, &root);
  parsed.shape = Shape(&root);
  return parsed;
}

struct TTokenCase {
  const char* name;
  QString text;
  QString shape;
  bool complete;
};

std::vector<TTokenCase> TokenCases() {
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  return {
      {"empty text", "", "~", false},
      {"no brace", "abc", "~", false},
      {"brace as the last character", "  {", "~", false},
      {"blanks before", " \t\r\n{\"a\":1}", "{a=1}", true},
      {"byte-order mark before", QChar(0xFEFF) + QString("{\"a\":1}"), "{a=1}", true},
      {"other characters before", "xyz[{\"a\":1}", "{a=1}", true},
      {"literals are kept raw", R"({"zero":0,"t":true,"n":null,"f":-1.5e3})",
       "{zero=0,t=true,n=null,f=-1.5e3}", true},
      {"escaped quote and backslash end at the right quote", R"({"q":"a\"b","b":"c\\","x":1})",
       R"({q='a"b',b='c\',x=1})", true},
      {"n escape is CR LF, unknown escapes vanish",
       R"({"nl":"a\nb","unk":"a\qb","all":"\b\f\r\t\/\'"})",
       QString("{nl='a\r\nb',unk='ab',all='") + QChar(8) + QChar(12) + "\r\t/''}", true},
      {"u escapes, a surrogate pair is one character", R"({"u":"\u0105\uD83D\uDE00"})",
       QString("{u='") + QChar(0x105) + emoji + "'}", true},
      {"keys are lower-cased", R"({"Name":"x","MiXeD":{"InNer":1}})", "{name='x',mixed={inner=1}}",
       true},
      {"blanks after a colon", R"({"a": "x","b":  1,"c":	{"d":2}})", "{a='x',b=1,c={d=2}}",
       true},
      {"blanks around a colon and a comma", "{\"a\" : \"x\" , \"b\"\r\n:\n1 }", "{a='x',b=1}",
       true},
      {"blanks inside arrays", R"({"l":[ 1, 2 ,"s" , {"k" : "v"} ]})", "{l=[1,2,'s',{k='v'}]}",
       true},
      {"blanks in an empty object and array", R"({ "o" : { } , "l" : [ ] , "x" : 1 })",
       "{o=~,l=~,x=1}", true},
      {"a hand-written settings file",
       "{\n  \"login\": [\n    {\"user\": \"jan\", \"pass\": \"0A1B\"}\n  ],\n"
       "  \"last_login\": []\n}\n",
       "{login=[{user='jan',pass='0A1B'}],last_login=~}", true},
      {"blanks between members are passed over", "{\"a\":\"x\"  ,\n \"b\":1}", "{a='x',b=1}", true},
      {"a top-level array is not read as one", R"([{"a":1},{"b":2}])", "{a=1}", true},
      {"text after the object is ignored", R"({"a":1}}garbage)", "{a=1}", true},
      {"empty object and array leave the kind", R"({"o":{},"l":[],"x":1})", "{o=~,l=~,x=1}", true},
      {"nested arrays and objects", R"({"l":[[1,2],{"k":"v"}]})", "{l=[[1,2],{k='v'}]}", true},
      {"repeated key keeps the first member", R"({"a":1,"a":2,"b":3})", "{a=1,b=3}", true},
      {"the character after a key is not checked", QString("{\"a\"") + QChar(0x105) + "1}", "{a=1}",
       true},
      {"outside the basic plane only the first unit is skipped", "{\"a\"" + emoji + "1}",
       "{a=" + emoji.right(1) + "1}", true},
      {"missing closing quote ends the parse", R"({"a":"ok","b":"never)", "{a='ok',b=~}", false},
      {"escaped closing quote ends the parse", R"({"a":"ok","b":"x\"})", "{a='ok',b=~}", false},
      {"missing closing brace", R"({"a":1,"b":{"c":2})", "{a=1,b={c=2}}", false},
      {"key without closing quote", R"({"a":1,"b)", "{a=1}", false},
      {"text ends after a key", R"({"a")", "{a=}", false},
      {"text ends after a colon", R"({"a":)", "{a=}", false},
      {"array closed by a brace ends the parse", R"({"a":[1},"b":2})", "{a=[1,]}", false},
      {"array without end", R"({"a":[1,2)", "{a=[1,2]}", false},
      {"bad u escape ends the parse", R"({"a":1,"b":"\u12G4","c":3})", "{a=1,b=~}", false},
      {"u escape cut short ends the parse", R"({"b":"\u12"})", "{b=~}", false},
      {"an escaped backslash before u is no u escape", R"({"b":"\\u12","c":1})",
       R"({b='\u12',c=1})", true},
      {"a blank before the closing brace", R"({"a":"x" },"b":1})", "{a='x'}", true},
      {"a bracket ends a literal and is passed over", R"({"a":1],"b":2})", "{a=1,b=2}", true},
      {"names are decoded as strings are", R"({"a\\b":1,"q\"uote":"x","\u0105\u0104":2,"X\/Y":3})",
       QString(R"({a\b=1,q"uote='x',)") + QChar(0x105) + QChar(0x105) + "=2,x/y=3}", true},
      {"an escaped quote does not end a name", R"({"a\"b":1,"c":2})", R"({a"b=1,c=2})", true},
      {"bad u escape in a name ends the parse", R"({"a":1,"\u12G4":2})", "{a=1}", false},
      {"text ends after a backslash in a name", R"({"a":1,"b\)", "{a=1}", false},
  };
}

// Lets the parser keep its members as text; they are plain nodes.
class TDeferringNode : public TJsonValue {
public:
  bool CanDeferMembers() const override { return true; }
  TJsonValue* CreateChild(const QString& key) override {
    ++Made;
    return TJsonValue::CreateChild(key);
  }
  static inline int Made = 0;
};

// Its members are deferring nodes.
class TDeferringHolder : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString&) override { return PNew<TDeferringNode>(); }
};

// A member made on demand, "first", due from the node's making.
class TDueNode : public TDeferringNode {
public:
  TDueNode() { SetMembersDue(); }
  void MakeDueMembers() override {
    ++DueMade;
    TJsonValue* first = PNew<TJsonValue>();
    first->SetKey(QStringLiteral("first"));
    first->SetKind(TJsonKind::jkLiteral);
    AddChild(first);
    first->SetText(QStringLiteral("1"));
  }
  static inline int DueMade = 0;
};

class TDueHolder : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString&) override { return PNew<TDueNode>(); }
};

// Holds its key and the record of its kept members in rooms of its own, as a row of an answer.
class TRoomyNode : public TDeferringNode {
public:
  void SetRoomKey(const QString& key) { SetKeyInRoom(FKeyRoom, key); }

protected:
  TJsonKeptRoom* KeptRoom() override { return &FKeptRoom; }

private:
  TJsonKeyRoom FKeyRoom;
  TJsonKeptRoom FKeptRoom;
};

// Its members are roomy nodes keyed in their rooms, or deferring nodes keyed as usual.
class TRoomyHolder : public TJsonValue {
public:
  explicit TRoomyHolder(bool roomy) : FRoomy(roomy) {}
  TJsonValue* CreateChild(const QString& key) override {
    if (!FRoomy) return PNew<TDeferringNode>();
    auto* node = PNew<TRoomyNode>();
    node->SetRoomKey(key);
    return node;
  }

private:
  bool FRoomy;
};

}  // namespace

TEST(JsonParser, TokenRulesOnTextAndOnUtf8Bytes) {
  for (const TTokenCase& c : TokenCases()) {
    TParsed fromText = ParseText(c.text);
    EXPECT_EQ(fromText.shape, c.shape) << c.name;
    EXPECT_EQ(fromText.complete, c.complete) << c.name;
    TParsed fromBytes = ParseBytes(c.text.toUtf8());
    EXPECT_EQ(fromBytes.shape, c.shape) << c.name << " (UTF-8)";
    EXPECT_EQ(fromBytes.complete, c.complete) << c.name << " (UTF-8)";
  }
}

// An object kept as text reads, when asked, exactly as it would have been read at once; the
// parse goes on after it as it would have.
TEST(JsonParser, AnObjectKeptAsTextReadsAsItWouldHaveAtOnce) {
  int kept = 0;
  for (const TTokenCase& c : TokenCases()) {
    const QByteArray bytes = "{\"r\":" + c.text.toUtf8() + ",\"z\":1}";
    TJsonValue plain;
    const bool plainComplete = TJsonParser::ParseUtf8(bytes, &plain);
    TDeferringHolder holder;
    TDeferringNode::Made = 0;
    const bool complete = TJsonParser::ParseUtf8(bytes, &holder);
    const TJsonValue* row = holder.GetItem(0);
    if (row && row->HasDeferredMembers()) {
      ++kept;
      EXPECT_EQ(TDeferringNode::Made, 0) << c.name;
      ASSERT_NE(plain.GetItem(0), nullptr) << c.name;
      EXPECT_EQ(row->GetKind(), plain.GetItem(0)->GetKind()) << c.name;
      // Stepped through without reading, each member's key and text are what the parse reads.
      const TJsonValue* plainRow = plain.GetItem(0);
      TJsonParser::TKeptMembers members(row);
      TJsonParser::TKeptMember member;
      std::vector<TJsonParser::TKeptMember> all;
      while (members.Next(member)) all.push_back(member);
      EXPECT_EQ(TDeferringNode::Made, 0) << c.name;
      // A repeated key is listed once.
      EXPECT_GE(int(all.size()), plainRow->Count()) << c.name;
      QString text;
      for (size_t i = 0; i < all.size(); ++i) {
        TJsonValue single;
        TJsonParser::ReadKeptValue(all[i].value, &single);
        // An array or an object has no text of its own: its nodes are compared.
        const bool nested =
            !all[i].value.isEmpty() && (all[i].value.front() == '[' || all[i].value.front() == '{');
        TJsonParser::ReadKeptText(all[i].value, text);
        if (!nested) {
          EXPECT_EQ(text, single.GetString()) << c.name;
        }
        if (int(all.size()) != plainRow->Count()) continue;
        const TJsonValue* read = plainRow->GetItem(int(i));
        EXPECT_EQ(JsonLowerKey(QString::fromUtf8(all[i].key)), read->GetKey()) << c.name;
        if (nested) {
          EXPECT_EQ(Shape(&single), Shape(read)) << c.name;
          continue;
        }
        EXPECT_EQ(single.GetKind(), read->GetKind()) << c.name;
        EXPECT_EQ(text, read->GetString()) << c.name;
      }
    }
    EXPECT_EQ(complete, plainComplete) << c.name;
    EXPECT_EQ(Shape(&holder), Shape(&plain)) << c.name;
    EXPECT_FALSE(row && row->HasDeferredMembers()) << c.name;
  }
  EXPECT_GE(kept, 10) << "flat objects are kept as text";

  // Kept members that nobody asks for are never read.
  TDeferringNode::Made = 0;
  {
    TDeferringHolder holder;
    ASSERT_TRUE(TJsonParser::ParseUtf8(R"({"r":{"a":"ą","b":2}})", &holder));
    EXPECT_EQ(holder.Count(), 1);
  }
  EXPECT_EQ(TDeferringNode::Made, 0);
}

// Rows kept as text share a key layout exactly when they keep the same keys, byte for byte, in
// the same order, whatever rows of other layouts come between; whether each key is there once
// goes with the layout.
TEST(JsonParser, RowsOfTheSameKeysShareTheirLayoutWhateverRowsComeBetween) {
  struct TRow {
    const char* members;
    char layout;
    bool once;
  };
  const TRow rows[] = {
      {R"("id":1,"nazwa":"x","uwagi":"u")", 'A', true},
      {R"("id":2,"uwagi":"u")", 'B', true},
      {R"("id":3,"uwagi":"u","nazwa":"x")", 'C', true},
      {R"("id":4,"NAZWA":"x","uwagi":"u")", 'D', true},
      {R"("id":5,"nazwa":"x","opisy":"u")", 'E', true},
      {R"("id":6,"nazwa":"x","uwagi":"u","NAZWA":"y")", 'F', false},
      {R"("id":7,"nazwa":"x","uwagi":"u","data":"d")", 'G', true},
      {R"("id":8,"nazwa":[1,{"a":"]"}],"uwagi":{"b":2})", 'A', true},
      {R"("ib":9,"nazwa":"x","uwagi":"u")", 'H', true},
      {R"("id":10,"nazwa":"x","uwagi":"u","data":"d")", 'G', true},
      {R"("id":11,"uwagi":"u")", 'B', true},
      {R"("id":12,"nazwa":"x","uwagi":"u","NAZWA":"y")", 'F', false},
      {R"("id":13,"NAZWA":"x","uwagi":"u")", 'D', true},
      {R"("id":14,"nazwa":"x","uwagi":"u")", 'A', true},
      {R"("id":15,"nazwa":"x","opisy":"u")", 'E', true},
      {R"("id":16,"uwagi":"u","nazwa":"x")", 'C', true},
      // Keys of sixteen bytes and more, and keys differing in their last byte alone.
      {R"("id":17,"nazwa_pelna_towaru":"x","uwagi":"u")", 'I', true},
      {R"("id":18,"nazwa_pelna_towarx":"x","uwagi":"u")", 'J', true},
      {R"("id":19,"nazwa_pelna_towa":"x","uwagi":"u")", 'K', true},
      {R"("id":20,"nazwa_pelna_towb":"x","uwagi":"u")", 'L', true},
      {R"("id":21,"nazwa_pelna_towaru":"x","uwagi":"u")", 'I', true},
      {R"("id":22,"nazwa_pelna_towa":"x","uwagi":"u")", 'K', true},
      {R"("id":23,"nazwa":"x","uwagd":"u")", 'M', true},
      // The keys of the last row end near the end of the text.
      {R"("id":24,"nazwa":"x","uwagi":"u")", 'A', true},
  };
  QByteArray answer = "{";
  for (size_t i = 0; i < std::size(rows); ++i)
    answer +=
        (i ? ",\"" : "\"") + QByteArray::number(qsizetype(i)) + "\":{" + rows[i].members + '}';
  answer += '}';
  TDeferringHolder holder;
  ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &holder));
  ASSERT_EQ(holder.Count(), int(std::size(rows)));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].members);
    const TJsonValue* row = holder.GetItem(int(i));
    ASSERT_TRUE(row->HasDeferredMembers());
    EXPECT_NE(TJsonParser::KeptLayout(row), 0u);
    EXPECT_EQ(TJsonParser::KeptKeysOnce(row), rows[i].once);
    for (size_t j = 0; j < i; ++j)
      EXPECT_EQ(TJsonParser::KeptLayout(holder.GetItem(int(j))) == TJsonParser::KeptLayout(row),
                rows[j].layout == rows[i].layout)
          << "beside " << rows[j].members;
  }
}

// What is worked out from a node's kept text holds while the count of changes stands still: it
// moves whenever a node stops keeping its text, and looks that leave the text kept move nothing.
TEST(JsonParser, KeptTextChangesAreCountedWhenANodeStopsKeepingItsText) {
  using THolder = std::unique_ptr<TDeferringHolder>;
  const struct {
    const char* name;
    std::function<void(THolder&)> act;
    bool moves;
  } cases[] = {
      {"nothing", [](THolder&) {}, false},
      {"its members stepped through unread",
       [](THolder& holder) {
         TJsonParser::TKeptMembers members(holder->GetItem(0));
         TJsonParser::TKeptMember member;
         int count = 0;
         while (members.Next(member)) ++count;
         EXPECT_EQ(count, 2);
       },
       false},
      {"its members read into another node",
       [](THolder& holder) {
         TJsonValue other;
         EXPECT_TRUE(TJsonParser::ReadKeptMembersInto(holder->GetItem(0), &other));
         EXPECT_EQ(other.Count(), 2);
       },
       false},
      {"its listed members looked at",
       [](THolder& holder) { TJsonParser::ListedMembers(holder->GetItem(0)); }, false},
      {"a node that keeps nothing read and freed",
       [](THolder&) {
         TJsonValue plain;
         ASSERT_TRUE(TJsonParser::ParseUtf8(R"({"p":{"a":1}})", &plain));
         EXPECT_EQ(plain.GetItem(0)->Count(), 1);
       },
       false},
      {"its members counted", [](THolder& holder) { holder->GetItem(0)->Count(); }, true},
      {"a member asked for by its key",
       [](THolder& holder) { holder->GetItem(1)->FindChild(QStringLiteral("a")); }, true},
      {"freed with its holder", [](THolder& holder) { holder.reset(); }, true},
  };
  for (const auto& c : cases) {
    auto holder = std::make_unique<TDeferringHolder>();
    ASSERT_TRUE(
        TJsonParser::ParseUtf8(R"({"r":{"a":"2018-05-01","b":2},"s":{"a":"x"}})", holder.get()));
    ASSERT_TRUE(holder->GetItem(0)->HasDeferredMembers());
    ASSERT_TRUE(holder->GetItem(1)->HasDeferredMembers());
    const quint64 before = KeptMembersChanges();
    c.act(holder);
    EXPECT_EQ(KeptMembersChanges() != before, c.moves) << c.name;
  }
}

// What is found in a made object's members by their keys holds while the count of changes of
// made values stands still: it moves whenever the member a key finds may be another, and adding
// members under new keys, or making and keying new nodes, moves nothing.
TEST(JsonParser, MadeMembersChangesAreCountedWhereAKeyMayFindAnotherMember) {
  using TRow = std::unique_ptr<TJsonValue>;
  const struct {
    const char* name;
    std::function<void(TRow&)> act;
    bool moves;
  } cases[] = {
      {"nothing", [](TRow&) {}, false},
      {"a member asked for by its key",
       [](TRow& row) { EXPECT_NE(row->FindChild(QStringLiteral("a")), nullptr); }, false},
      {"a member added under a new key",
       [](TRow& row) {
         TJsonValue* child = row->NewChild(QStringLiteral("c"));
         EXPECT_TRUE(row->AddChild(child));
       },
       false},
      {"a plain member's text set",
       [](TRow& row) { row->FindChild(QStringLiteral("b"))->SetString(QStringLiteral("z")); },
       false},
      {"a new node keyed",
       [](TRow&) {
         TJsonValue node;
         node.SetKey(QStringLiteral("a"));
       },
       false},
      {"a member removed", [](TRow& row) { row->Remove(row->FindChild(QStringLiteral("a"))); },
       true},
      {"members moved", [](TRow& row) { row->MoveItem(0, 1); }, true},
      {"members cleared", [](TRow& row) { row->Clear(); }, true},
      {"a member keyed again as it was",
       [](TRow& row) { row->FindChild(QStringLiteral("a"))->SetKey(QStringLiteral("a")); }, false},
      {"a member keyed anew",
       [](TRow& row) { row->FindChild(QStringLiteral("a"))->SetKey(QStringLiteral("c")); }, true},
      {"the object given an item", [](TRow& row) { row->AddItem(new TJsonValue); }, true},
      {"the object given a text", [](TRow& row) { row->SetString(QStringLiteral("x")); }, true},
      {"freed", [](TRow& row) { row.reset(); }, true},
  };
  for (const auto& c : cases) {
    auto row = std::make_unique<TJsonValue>();
    ASSERT_TRUE(TJsonParser::ParseUtf8(R"({"a":"2018-05-01","b":"y"})", row.get()));
    ASSERT_EQ(row->Count(), 2);
    const quint64 before = MadeValuesChanges();
    c.act(row);
    EXPECT_EQ(MadeValuesChanges() != before, c.moves) << c.name;
  }
}

namespace {

// The row `text` as the holder's member "r" before a member "z": kept as text exactly when `kept`;
// kept, every way it is read gives what the parse reads at once, and the parse goes on after
// it, or ends, as it would have.
void ExpectKeptAsReadAtOnce(const char* name, const QByteArray& text, bool kept) {
  const QByteArray bytes = "{\"r\":" + text + ",\"z\":1}";
  TJsonValue plain;
  const bool plainComplete = TJsonParser::ParseUtf8(bytes, &plain);
  TDeferringHolder holder;
  TDeferringNode::Made = 0;
  const bool complete = TJsonParser::ParseUtf8(bytes, &holder);
  EXPECT_EQ(complete, plainComplete) << name;
  const TJsonValue* row = holder.GetItem(0);
  const TJsonValue* plainRow = plain.GetItem(0);
  // Only rows that could never end the parse later are kept.
  EXPECT_EQ(row && row->HasDeferredMembers(), kept) << name;
  if (row && row->HasDeferredMembers()) {
    EXPECT_EQ(TDeferringNode::Made, 0) << name;
    ASSERT_NE(plainRow, nullptr) << name;
    // Member by member, each token read into a node of its own (a name given twice is listed
    // once).
    TJsonParser::TKeptMembers members(row);
    TJsonParser::TKeptMember member;
    int i = 0;
    for (; TJsonParser::KeptKeysOnce(row) && members.Next(member); ++i) {
      ASSERT_LT(i, plainRow->Count()) << name;
      const TJsonValue* read = plainRow->GetItem(i);
      EXPECT_EQ(JsonLowerKey(QString::fromUtf8(member.key)), read->GetKey()) << name;
      TJsonValue single;
      TJsonParser::ReadKeptValue(member.value, &single);
      EXPECT_EQ(Shape(&single), Shape(read)) << name << " " << i;
    }
    if (TJsonParser::KeptKeysOnce(row)) {
      EXPECT_EQ(i, plainRow->Count()) << name;
    }
    // All of them into another node, the row staying kept.
    TJsonValue copy;
    EXPECT_TRUE(TJsonParser::ReadKeptMembersInto(row, &copy)) << name;
    EXPECT_EQ(Shape(&copy), Shape(plainRow)) << name;
    EXPECT_TRUE(row->HasDeferredMembers()) << name;
  }
  // Then into the row itself, when its members are asked for.
  EXPECT_EQ(Shape(&holder), Shape(&plain)) << name;
  EXPECT_FALSE(row && row->HasDeferredMembers()) << name;
}

}  // namespace

// A row whose members hold arrays and objects reads, every way it can be asked, what the parse
// reads at once; the parse goes on after it, or ends, as it would have.
TEST(JsonParser, ARowWithNestedMembersReadsEveryWayAsItWouldHaveAtOnce) {
  // Nested to the deepest the parse takes when the row is the holder's member: the holder is
  // one level, the row another.
  const int deepest = TJsonParser::MaxDepth - 2;
  const QByteArray deep = QByteArray(deepest, '[') + "1" + QByteArray(deepest, ']');
  const QByteArray tooDeep = "[" + deep + "]";
  const struct {
    const char* name;
    QByteArray row;
    bool kept;
  } cases[] = {
      {"members in order around an array of objects",
       R"({"name":"Montaż","resources":[{"id_resource_definition":7,"resource":12,"note":"a\"b\\c\nd"},{"id_resource_definition":8,"resource":"13"}],"date_from":"'2026-11-19 08:00:00'","done":true})",
       true},
      {"Polish text and u escapes inside",
       R"({"a":[{"opis":"Zażółć gęślą jaźń \u0105\u0104"}],"b":1})", true},
      {"an empty array and an empty object", R"({"l":[],"o":{},"x":"y"})", true},
      {"arrays in arrays, objects in objects", R"({"l":[[1,2],[],[{"k":{"m":[null]}}]],"z":0})",
       true},
      {"nested at the deepest the parse takes", "{\"d\":" + deep + ",\"e\":2}", true},
      {"nested one level too deep", "{\"d\":" + tooDeep + ",\"e\":2}", false},
      {"an upper-case name inside", R"({"l":[{"Resource":1}],"x":2})", true},
      {"blanks inside are read at once", R"({"l":[1, 2],"x":2})", false},
      {"a name starting with an underscore inside", R"({"l":[{"_f_x":1}],"x":2})", false},
      {"an escaped name inside", R"({"l":[{"a\"b":1}],"x":2})", false},
      {"a literal holding a quote", R"({"l":[a"b],"x":2})", false},
      {"an array closed by a brace", R"({"l":[1},"x":2})", false},
      {"an object closed by a bracket", R"({"o":{"a":1],"x":2})", false},
      {"a bad u escape inside", R"({"l":["\u12G4"],"x":2})", false},
      {"a string never closed inside", R"({"l":["abc],"x":2})", false},
      {"an array never closed", R"({"l":[1,2)", false},
      {"a trailing comma inside", R"({"l":[1,],"x":2})", false},
      // Literals longer than the sixteen bytes looked at together, each ended another way.
      {"long literals ended by a comma, a bracket and a brace",
       R"({"l":[{"resource":8589936692100042,"d":-1.2345678901234567e300},12345678901234567890123],"x":2})",
       true},
      {"a control character inside a long literal",
       "{\"l\":[12345678901234567\x01"
       "89],\"x\":2}",
       true},
      {"a blank after a long literal", R"({"l":[12345678901234567890 ],"x":2})", false},
      {"a tab inside a long literal", "{\"l\":[1234567890123456789\t0],\"x\":2}", false},
      {"a quote after a long literal", R"({"l":[12345678901234567890"a"],"x":2})", false},
      {"a bracket after a long literal", R"({"l":[12345678901234567890[1]],"x":2})", false},
      {"a brace after a long literal", R"({"l":[{"a":12345678901234567890{}}],"x":2})", false},
  };
  for (const auto& c : cases) ExpectKeptAsReadAtOnce(c.name, c.row, c.kept);
}

// A row of strings and literals alone, as most rows of an answer are, is kept exactly where the
// whole check keeps it, whichever odd byte stands where, and reads as the parse reads it.
TEST(JsonParser, ARowOfFlatMembersIsKeptExactlyWhereTheWholeCheckKeepsIt) {
  const struct {
    const char* name;
    QByteArray row;
    bool kept;
    bool keysOnce;
  } cases[] = {
      {"strings and literals", R"({"id":1,"nazwa":"Grupa 1","id_grupa":0})", true, true},
      {"texts and literals longer than sixteen bytes",
       R"({"nazwa_towaru_pelna":"Herbata zielona liściasta 100 g","kwota":-12345678901234.5678})",
       true, true},
      {"true, null and a number with an exponent", R"({"a":true,"b":null,"c":-1.5e3})", true, true},
      {"one member", R"({"a":"x"})", true, true},
      {"an empty name", R"({"":1,"b":2})", true, true},
      {"a name twice once lower-cased", R"({"Nazwa":1,"nazwa":2})", true, false},
      {"an escaped quote in a text", R"({"a":"x\"y","b":2})", true, true},
      {"a u escape in a text", R"({"a":"\u0105","b":2})", true, true},
      {"a blank before a name", R"({"a":1, "b":2})", true, true},
      {"an empty literal", R"({"a":,"b":2})", true, true},
      {"a trailing comma", R"({"a":1,})", true, true},
      {"a control character inside a literal",
       "{\"a\":1\x01"
       "2,\"b\":2}",
       true, true},
      {"a literal ended by a bracket takes the holder's next member", R"({"a":1],"b":2})", true,
       true},
      {"a bad u escape in a text", R"({"a":"\u12G4","b":2})", false, false},
      {"an escaped name", R"({"a\"b":1,"c":2})", false, false},
      {"a name starting with an underscore", R"({"a":1,"_f_a":"x"})", false, false},
      {"blanks inside a text", R"({"a":"x y ","b":2})", true, true},
      {"a blank after a colon", R"({"a": 1,"b":2})", false, false},
      {"a blank after a literal", R"({"a":1 ,"b":2})", false, false},
      {"a blank after a text", R"({"a":"x" ,"b":2})", false, false},
      {"no object", "{}", false, false},
      {"a text never closed", R"({"a":"xyz)", false, false},
      {"a row left open, closed by the holder's brace", R"({"a":12)", true, true},
      {"a name never closed", R"({"a)", false, false},
      // Checked in one pass up to the nested member, then on by the whole check.
      {"an array after plain members", R"({"a":"x","b":[1,2],"c":3})", true, true},
      {"an object after plain members", R"({"a":1,"b":{"c":"y"},"a":2})", true, false},
      {"an escape after plain members", R"({"a":1,"b":"x\ny","c":2})", true, true},
      // A nested member stepped over in the same pass, then what follows it.
      {"an array last", R"({"a":"x","b":[{"c":1}]})", true, true},
      {"an array, then an escape", R"({"a":1,"b":[1],"c":"x\ny"})", true, true},
      {"an array, then a blank before a name", R"({"a":1,"b":[1], "c":2})", true, true},
      {"an array, then a blank", R"({"a":1,"b":[1] ,"c":2})", false, false},
      {"an array with a blank inside", R"({"a":1,"b":[1, 2],"c":2})", false, false},
      {"an object first, then a name twice", R"({"b":{"c":"}"},"a":1,"B":2})", true, false},
      {"an array, then a name starting with an underscore", R"({"b":[],"_f_a":1})", false, false},
  };
  for (const auto& c : cases) {
    ExpectKeptAsReadAtOnce(c.name, c.row, c.kept);
    // Whether a name is there twice is told from the kept text alone.
    TDeferringHolder holder;
    TJsonParser::ParseUtf8("{\"r\":" + c.row + ",\"z\":1}", &holder);
    EXPECT_EQ(TJsonParser::KeptKeysOnce(holder.GetItem(0)), c.keysOnce) << c.name;
  }
}

namespace {

// One writable page with a page after it that no read may reach.
struct TGuardedPage {
  TGuardedPage() {
    void* const mapped =
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    bytes = static_cast<char*>(mapped);
    if (mprotect(bytes + page, page, PROT_NONE) != 0) {
      munmap(mapped, 2 * page);
      bytes = nullptr;
    }
  }
  ~TGuardedPage() {
    if (bytes) munmap(bytes, 2 * page);
  }
  TGuardedPage(const TGuardedPage&) = delete;
  TGuardedPage& operator=(const TGuardedPage&) = delete;
  const size_t page = size_t(sysconf(_SC_PAGESIZE));
  char* bytes = nullptr;
};

}  // namespace

TEST(JsonParser, KeptStepsEndAtTheirTokensEvenWhereTheTextEndsAPage) {
  // The steps look at many bytes at once: a token at the very end of the last mapped page
  // must be stepped over without a read of the page after it.
  const TGuardedPage guarded;
  ASSERT_TRUE(guarded.bytes);
  const size_t page = guarded.page;
  char* const bytes = guarded.bytes;
  const QByteArray tokens[] = {
      R"("abc")",
      R"("")",
      R"("a\"b")",
      R"("ends with a backslash\\")",
      R"("a text longer than sixteen bytes, \"quoted\" and \\ more")",
      "12.5",
      "true",
      "-1234567890123456789",
      R"({"a":["}",{"b":"]"}],"c":1})",
      R"([1,"]",[2,{"d":"\"}"}],3])",
      R"([{"resource":8589934592123,"id_resource_definition":1},{"x":"ż]}\"[{","y":[[],{}]}])",
      "[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]",
  };
  for (const QByteArray& token : tokens) {
    // The row's closing brace on the page's last byte, then earlier by up to 40 bytes with the
    // end of the row after it.
    for (int before = 0; before <= 40; ++before) {
      const QByteArray text = token + "}" + QByteArray(before, '}');
      char* const start = bytes + page - size_t(text.size());
      std::memcpy(start, text.constData(), size_t(text.size()));
      EXPECT_EQ(json_kept::PastValue(start) - start, token.size())
          << token.constData() << " " << before;
    }
  }
}

// A bounded look for the first of three bytes answers the first one before the bound, else the
// bound, wherever the text lies about a page's end: bytes past the bound never count, and the
// page after the text's last byte is never read.
TEST(JsonParser, TheFirstOfThreeBytesIsFoundOnlyBeforeTheBound) {
  const TGuardedPage guarded;
  ASSERT_TRUE(guarded.bytes);
  const size_t page = guarded.page;
  char* const bytes = guarded.bytes;
  constexpr int kSize = 40;
  // Where the text starts: its last byte on the page's last one, or lying across the middle of
  // the page (then bytes past its end are there to be misread).
  for (const size_t start : {page - kSize, page / 2 - 7}) {
    char* const text = bytes + start;
    for (int hit = -1; hit < kSize; ++hit)
      for (const char found : {'\n', '\r', '\\'})
        for (int bound = 0; bound <= kSize; ++bound) {
          std::memset(bytes, 'x', page);
          // Beyond the bound, where there is room, one of the bytes looked for.
          if (start + size_t(bound) < page) text[bound] = '\r';
          if (hit >= 0 && hit < bound) text[hit] = found;
          const char* const end = text + bound;
          const char* expected = hit >= 0 && hit < bound ? text + hit : end;
          EXPECT_EQ(json_kept::FindFirstOf(text, end, '\n', '\r', '\\'), expected)
              << "start " << start << " hit " << hit << " bound " << bound;
        }
  }
}

TEST(JsonParser, DeepNestingEndsLikeMalformedText) {
  const struct {
    int depth;
    bool complete;
  } cases[] = {
      {TJsonParser::MaxDepth - 1, true}, {TJsonParser::MaxDepth + 1, false}, {200000, false}};
  for (const auto& c : cases) {
    QByteArray arrays =
        "{\"a\":" + QByteArray(c.depth - 1, '[') + "1" + QByteArray(c.depth - 1, ']') + "}";
    QByteArray objects = "{" + QByteArray("\"a\":{").repeated(c.depth - 1) + "\"b\":1" +
                         QByteArray(c.depth - 1, '}') + "}";
    for (const QByteArray& text : {arrays, objects}) {
      TJsonValue root;
      EXPECT_EQ(TJsonParser::ParseUtf8(text, &root), c.complete) << c.depth;
      EXPECT_EQ(TJsonParser::Parse(QString::fromUtf8(text), &root), c.complete) << c.depth;
    }
  }
}

TEST(JsonParser, UnescapeTable) {
  const struct {
    QString raw, text;
  } cases[] = {
      {"plain", "plain"},
      {R"(a\"b)", "a\"b"},
      {R"(\\\/\')", "\\/'"},
      {R"(x\n)", "x\r\n"},
      {R"(\zq)", "q"},
      {R"(end\)", "end"},
      {R"(\u00e9\u00C9)", QString(QChar(0xE9)) + QChar(0xC9)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TJsonParser::Unescape(c.raw), c.text) << c.raw.toStdString();
  EXPECT_THROW(TJsonParser::Unescape(R"(\uZZZZ)"), EConvertError);
}

// --- Typed targets -----------------------------------------------------------------------------

namespace {

// An answer-like node: typed children for known keys, a refused key, an inner parse target,
// a child it keeps itself, and a log of what the binding rule told it.
class TTypedTarget : public TJsonValue {
public:
  QStringList log;
  TJsonValue* kept = nullptr;  // "kept": read, but kept in this field, not among the members
  TJsonValue* last = nullptr;  // the last "row" made
  ~TTypedTarget() override { delete kept; }

  TJsonValue* CreateChild(const QString& key) override;
  void ChildChanged(TJsonValue* child) override {
    TJsonValue::ChildChanged(child);
    log << child->GetKey() + ":" + child->GetText() + ":" + QString::number(child->Count());
  }
};

// Reads its content into an inner node.
class TWrapped : public TJsonValue {
public:
  TJsonValue inner;
  TJsonValue* GetParseTarget() override { return &inner; }
};

class TObjectRow : public TTypedTarget {
public:
  TObjectRow() { FKind = TJsonKind::jkObject; }
};

class TFailingValue : public TJsonValue {
public:
  void Changed() override {
    if (FText == u"boom") throw PException("boom");
  }
};

class TNoItems : public TJsonValue {
public:
  TJsonValue* CreateChild(const QString& key) override {
    return key == u"newrow" ? nullptr : TJsonValue::CreateChild(key);
  }
};

TJsonValue* TTypedTarget::CreateChild(const QString& key) {
  if (key == u"unknown") return nullptr;
  if (key == u"row") return last = PNew<TObjectRow>();
  if (key == u"wrapped") return PNew<TWrapped>();
  if (key == u"fails") return PNew<TFailingValue>();
  if (key == u"noitems") return PNew<TNoItems>();
  if (key == u"kept") {
    delete kept;
    kept = PNew<TJsonValue>();
    kept->SetDontAddToParent(true);
    return kept;
  }
  return TJsonValue::CreateChild(key);
}

}  // namespace

TEST(JsonParser, TypedNodesReceiveTheirMembersWhileTheTextIsRead) {
  TTypedTarget target;
  const QString text =
      R"({"Row":{"Name":"x","n":2},"wrapped":{"w":1},"kept":{"k":"v"},"plain":"p"})";
  EXPECT_TRUE(TJsonParser::Parse(text, &target));
  // The row announced itself (kind set at construction) before its content arrived.
  EXPECT_EQ(target.log, QStringList({"row::0", "plain:p:0"}));
  auto* row = static_cast<TObjectRow*>(target.last);
  EXPECT_EQ(row->log, QStringList({"name:x:0", "n:2:0"}));
  auto* wrapped = static_cast<TWrapped*>(target.FindChild("wrapped"));
  ASSERT_NE(wrapped, nullptr);
  EXPECT_EQ(wrapped->Count(), 0);
  EXPECT_EQ(wrapped->inner.GetChildInteger("w"), 1);
  EXPECT_EQ(target.FindChild("kept"), nullptr);
  EXPECT_EQ(target.kept->GetChildString("k"), "v");
  EXPECT_EQ(target.GetObject()->GetKeys(), QStringList({"row", "wrapped", "plain"}));
}

TEST(JsonParser, RepeatedKeyIsReadAndToldButNotListed) {
  TTypedTarget target;
  EXPECT_TRUE(TJsonParser::ParseUtf8(R"({"row":{"a":1},"row":{"a":2},"s":"x","s":"y"})", &target));
  EXPECT_EQ(target.Count(), 2);
  EXPECT_EQ(target.FindChild("row")->GetChildInteger("a"), 1);
  EXPECT_EQ(target.FindChild("s")->GetText(), "x");
  // The maker saw both and may still hold the second: it stays valid while the target lives.
  EXPECT_EQ(target.log, QStringList({"row::0", "row::0", "s:x:0", "s:y:0"}));
  EXPECT_EQ(target.last->GetChildInteger("a"), 2);
}

TEST(JsonParser, RefusedKeyShowsTheDialogOnceAndKeepsWhatWasRead) {
  ScriptedDialogs dialogs;
  dialogs.Expect("TDBAnwerHandleDialog", TModalResult::Ok);
  TTypedTarget target;
  EXPECT_FALSE(TJsonParser::Parse(R"({"a":1,"unknown":{"x":1},"b":2,"unknown":3})", &target));
  EXPECT_TRUE(dialogs.AllAnswered());
  ASSERT_EQ(dialogs.Seen().size(), 1);
  EXPECT_EQ(dialogs.Seen().first().caption, "Błąd");
  EXPECT_TRUE(dialogs.Seen().first().text.contains("Wystąpił błąd podczas pobierania danych."));
  EXPECT_EQ(target.GetObject()->GetKeys(), QStringList({"a"}));
}

TEST(JsonParser, RefusedKeyOnAWorkerThreadShowsNothing) {
  TTypedTarget target;
  bool complete = true;
  std::unique_ptr<QThread> worker(QThread::create(
      [&] { complete = TJsonParser::ParseUtf8(R"({"a":1,"unknown":2,"b":3})", &target); }));
  worker->start();
  worker->wait();
  EXPECT_FALSE(complete);
  EXPECT_EQ(target.GetObject()->GetKeys(), QStringList({"a"}));
}

TEST(JsonParser, ErrorsOfTypedNodesEndTheParseQuietly) {
  const struct {
    const char* name;
    QString text;
    QStringList keys;
  } cases[] = {
      {"a typed node raises while its text is set",
       R"({"a":1,"fails":"boom","b":2})",
       {"a", "fails"}},
      {"a node refuses to make array items", R"({"a":1,"noitems":[1,2],"b":2})", {"a", "noitems"}},
  };
  for (const auto& c : cases) {
    TTypedTarget target;
    EXPECT_FALSE(TJsonParser::Parse(c.text, &target)) << c.name;
    EXPECT_EQ(target.GetObject()->GetKeys(), c.keys) << c.name;
  }
}

TEST(JsonParser, TargetIsNotClearedFirst) {
  TJsonValue target;
  target.SetChildString("old", "kept");
  EXPECT_TRUE(TJsonParser::Parse(R"({"new":"1","old":"ignored"})", &target));
  EXPECT_EQ(Shape(&target), "{old='kept',new='1'}");
}

TEST(JsonParser, KeysOfManyRowsStayRightAndOutliveTheText) {
  // More distinct keys than the parser remembers at once, in every row, some with capitals;
  // rows enough for the answer's index.
  constexpr int kRows = 12;
  TJsonValue root;
  {
    QByteArray text = "{";
    for (int row = 0; row < kRows; ++row) {
      text += (row ? ",\"" : "\"") + QByteArray::number(1000 + row) + "\":{";
      for (int k = 0; k < 300; ++k)
        text += (k ? ",\"" : "\"") + QByteArray(k % 2 ? "Key" : "key") + QByteArray::number(k) +
                "\":" + QByteArray::number(k);
      text += "}";
    }
    text += "}";
    ASSERT_TRUE(TJsonParser::ParseUtf8(text, &root));
  }
  ASSERT_EQ(root.Count(), kRows);
  for (int row = 0; row < kRows; ++row) {
    const TJsonValue* values = root.GetItem(row);
    EXPECT_EQ(values->GetKey(), QString::number(1000 + row));
    // Each is found by its key, as it was indexed while read.
    EXPECT_EQ(root.FindChild(QString::number(1000 + row)), values);
    ASSERT_EQ(values->Count(), 300);
    for (int k = 0; k < 300; ++k) {
      EXPECT_EQ(values->GetItem(k)->GetKey(), "key" + QString::number(k));
      EXPECT_EQ(values->GetItem(k)->GetInteger(), k);
      EXPECT_EQ(values->FindChild("key" + QString::number(k)), values->GetItem(k));
    }
  }
  EXPECT_EQ(root.FindChild("1001")->FindChild("key299")->GetInteger(), 299);
}

// An answer's object of many members takes room for them from its first members' pace: every
// member stays listed once, in order and found by its key, however far the room is off.
TEST(JsonParser, ManyMembersOfAnyPaceStayListedInOrder) {
  // Member i of a case: its key and value text.
  using TMember = std::function<std::pair<QByteArray, QByteArray>(int)>;
  // Rows keyed by their ids, as an answer holds them (names would fill the process's kept keys),
  // their text `small` bytes long up to row `from`, `large` from there on.
  const auto sized = [](int small, int large, int from) -> TMember {
    return [=](int i) {
      return std::pair{QByteArray::number(100000 + i),
                       R"({"v":")" + QByteArray(i < from ? small : large, 'v') + "\"}"};
    };
  };
  // An answer's envelope around the object of the case, read into its "data" member.
  const QByteArray envelope = R"({"id":17,"isresponse":1,"data":)";
  QByteArray earlierRows = R"({"id":17,"first":{)";
  for (int i = 0; i < 70; ++i)
    earlierRows += QByteArray(i ? "," : "") + R"(")" + QByteArray::number(i + 1) + R"(":{"a":1})";
  earlierRows += R"(},"data":)";
  const struct {
    const char* name;
    int count;
    TMember member;
    // The text ends inside this member's value (none: the text is whole).
    int cutAt;
    // Text before the object (none: the object is the text's own).
    QByteArray before;
  } cases[] = {
      {"rows alike", 3000, sized(8, 8, 0), -1, {}},
      {"short first rows, then long ones", 2000, sized(1, 200, 64), -1, {}},
      {"long first rows, then short ones", 2000, sized(200, 1, 64), -1, {}},
      {"the pace told just before the last row", 65, sized(3, 3000, 64), -1, {}},
      {"rows of the answer's data", 1000,
       [](int i) {
         if (i == 0) return std::pair{QByteArray("success"), QByteArray("1")};
         return std::pair{QByteArray::number(i),
                          R"({"id":)" + QByteArray::number(i) + R"(,"nazwa":"x","id_grupa":7})"};
       },
       -1, envelope},
      {"rows after another object of rows", 1000, sized(8, 8, 0), -1, earlierRows},
      {"members not objects",
       2000,
       [](int i) {
         return std::pair{QByteArray::number(100000 + i), QByteArray::number(i + 1)};
       },
       -1,
       {}},
      {"keys repeated among the first rows",
       500,
       [](int i) {
         return std::pair{QByteArray::number(100 + i % 40),
                          R"({"n":)" + QByteArray::number(i + 1) + "}"};
       },
       -1,
       {}},
      {"text cut after many rows", 2000, sized(8, 8, 0), 1500, {}},
  };
  for (const auto& c : cases) {
    QByteArray text = c.before + "{";
    QStringList keys;
    QList<QByteArray> values;
    for (int i = 0; i < c.count; ++i) {
      const auto [key, value] = c.member(i);
      if (i == c.cutAt) {
        text += (i ? ",\"" : "\"") + key + "\":" + value.left(value.size() / 2);
        // Its key is listed before its value is read, which ends the parse.
        keys += QString::fromUtf8(key);
        values += QByteArray();
        break;
      }
      text += (i ? ",\"" : "\"") + key + "\":" + value;
      if (keys.contains(QString::fromUtf8(key))) continue;
      keys += QString::fromUtf8(key);
      values += value;
    }
    if (c.cutAt < 0) text += c.before.isEmpty() ? "}" : "}}";
    for (const bool utf8 : {true, false}) {
      TJsonValue root;
      // Members present before the text are kept ahead of it.
      root.SetChildString("before", "1");
      const bool complete = utf8 ? TJsonParser::ParseUtf8(text, &root)
                                 : TJsonParser::Parse(QString::fromUtf8(text), &root);
      EXPECT_EQ(complete, c.cutAt < 0) << c.name;
      const TJsonValue* object = c.before.isEmpty() ? &root : root.FindChild("data");
      ASSERT_NE(object, nullptr) << c.name;
      const int first = c.before.isEmpty() ? 1 : 0;
      ASSERT_EQ(object->Count(), keys.size() + first) << c.name;
      if (first) {
        EXPECT_EQ(object->GetItem(0)->GetKey(), "before") << c.name;
      }
      for (int i = 0; i < keys.size(); ++i) {
        const TJsonValue* member = object->GetItem(i + first);
        ASSERT_EQ(member->GetKey(), keys[i]) << c.name << " at " << i;
        EXPECT_EQ(object->FindChild(keys[i]), member) << c.name << " at " << i;
        if (!values[i].isNull()) {
          EXPECT_EQ(member->GetJson(), QString::fromUtf8(values[i])) << c.name << " at " << i;
        }
      }
      if (c.cutAt < 0 && keys.size() == c.count) {
        EXPECT_EQ(root.GetJson(), R"({"before":"1",)" + QString::fromUtf8(text.mid(1))) << c.name;
      }
    }
  }
}

// An answer's rows keyed by ids in ascending order, as a select by id sends them, and then an
// id that breaks the order: a repeated id is read but not listed (the first row stays), every
// other row is listed in order and found by its id.
TEST(JsonParser, RowsInTheOrderOfTheirIdsAndOutOfItAreListedOnce) {
  const struct {
    const char* name;
    // The id of row i.
    qint64 (*id)(int);
  } cases[] = {
      {"in order", [](int i) { return qint64(100000 + i); }},
      {"ids of growing length", [](int i) { return qint64(i) * 7; }},
      {"an early id again", [](int i) { return qint64(100000 + (i == 1400 ? 7 : i)); }},
      {"the last id again", [](int i) { return qint64(100000 + (i == 1400 ? 1399 : i)); }},
      {"a lower id, then higher ones", [](int i) { return qint64(i == 1400 ? 99 : 100000 + i); }},
      {"a higher id, then lower ones",
       [](int i) { return qint64(i == 1400 ? 999999 : 100000 + i); }},
  };
  constexpr int kRows = 1500;
  for (const auto& c : cases) {
    QByteArray text = "{";
    QStringList keys;
    QList<int> rows;
    for (int i = 0; i < kRows; ++i) {
      const QByteArray key = QByteArray::number(c.id(i));
      text += (i ? ",\"" : "\"") + key + R"(":{"n":)" + QByteArray::number(i + 1) + "}";
      if (keys.contains(QString::fromUtf8(key))) continue;
      keys += QString::fromUtf8(key);
      rows += i + 1;
    }
    text += "}";
    for (const bool utf8 : {true, false}) {
      TJsonValue root;
      ASSERT_TRUE(utf8 ? TJsonParser::ParseUtf8(text, &root)
                       : TJsonParser::Parse(QString::fromUtf8(text), &root))
          << c.name;
      ASSERT_EQ(root.Count(), keys.size()) << c.name;
      for (int i = 0; i < keys.size(); ++i) {
        const TJsonValue* row = root.GetItem(i);
        ASSERT_EQ(row->GetKey(), keys[i]) << c.name << " at " << i;
        EXPECT_EQ(row->GetChildInteger("n"), rows[i]) << c.name << " at " << i;
        EXPECT_EQ(root.FindChild(keys[i]), row) << c.name << " at " << i;
      }
      for (const char* absent : {"-1", "97", "100", "1000000", "99999", "n"})
        EXPECT_EQ(root.FindChild(absent), nullptr) << c.name << " " << absent;
    }
  }
}

TEST(JsonParser, CompactAnswerReadsAndWritesBackUnchanged) {
  // What the server sends, less the empty members the writer leaves out.
  const QString sent = QString::fromUtf8(
      R"({"id":17,"checksum":"","isresponse":1,"data":{"success":1,)"
      R"("8589934593":{"id":8589934593,"nazwa":"Zażółć \"gęślą\" jaźń","kwota":"1234.50",)"
      R"("data":"2018-05-01","zmiana":"2018-05-01 13:45:00","aktywny":1,"ilosc":12.5,)"
      R"("uwagi":"linia 1\nlinia 2 \/ \\ koniec","pusty":"","zero":0,"lista":[1,"a",{"k":"v"}]},)"
      R"("8589934594":{"id":8589934594,"nazwa":"\u0141\u00f3d\u017a","opis":"tab\tkoniec"}}})");
  const QString written = QString::fromUtf8(
      R"({"id":17,"isresponse":1,"data":{"success":1,)"
      R"("8589934593":{"id":8589934593,"nazwa":"Zażółć \"gęślą\" jaźń","kwota":"1234.50",)"
      R"("data":"2018-05-01","zmiana":"2018-05-01 13:45:00","aktywny":1,"ilosc":12.5,)"
      R"("uwagi":"linia 1\nlinia 2 \/ \\ koniec","lista":[1,"a",{"k":"v"}]},)"
      R"("8589934594":{"id":8589934594,"nazwa":"Łódź","opis":"tab\tkoniec"}}})");
  TJsonValue fromText, fromBytes;
  ASSERT_TRUE(TJsonParser::Parse(sent, &fromText));
  ASSERT_TRUE(TJsonParser::ParseUtf8(sent.toUtf8(), &fromBytes));
  EXPECT_EQ(fromText.GetJson(), written);
  EXPECT_EQ(fromBytes.GetJson(), written);
  EXPECT_EQ(fromText.FindChild("data")->FindChild("8589934593")->GetChildString("uwagi"),
            "linia 1\r\nlinia 2 / \\ koniec");
  TJsonValue again;
  ASSERT_TRUE(TJsonParser::Parse(written, &again));
  EXPECT_EQ(again.GetJson(), written);
}

// Bytes that are not all good UTF-8 read as the text Qt decodes from them: one U+FFFD for each
// byte that cannot be decoded, a byte-order mark inside the text a character like any other.
TEST(JsonParser, MalformedUtf8ReadsAsItsDecodedText) {
  const QByteArray longText(200, 'x');
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"bad sequence after a key",
       "{\"a\"\xE0\x80\x80"
       "1}"},
      {"code point above the last plane after a key",
       "{\"a\"\xF4\x90\x80\x80"
       "1}"},
      {"truncated sequence after a key", "{\"a\"\xF0\x9F\x98}"},
      {"lead byte followed by a good character after a key",
       "{\"a\"\xF0\xE2\x82\xAC"
       "1}"},
      {"surrogate encoded in UTF-8 after a key",
       "{\"a\"\xED\xA0\x80"
       "1,\"b\":2}"},
      {"encoded replacement character after a key",
       "{\"a\"\xEF\xBF\xBD"
       "1}"},
      {"byte-order mark after a key",
       "{\"a\"\xEF\xBB\xBF"
       "1}"},
      {"byte-order mark opening a string", "{\"a\":\"\xEF\xBB\xBFx\"}"},
      {"byte-order mark opening a key", "{\"\xEF\xBB\xBFk\":1}"},
      {"byte-order mark opening a long string", "{\"a\":\"\xEF\xBB\xBF" + longText + "\"}"},
      {"byte-order mark opening a literal",
       "{\"a\":\xEF\xBB\xBF"
       "1}"},
      {"truncated sequence before a closing quote", "{\"a\":\"\xE2\x82\",\"b\":1}"},
      {"lone continuation bytes in a literal", "{\"a\":\x80\x80,\"b\":[\xC0\xAF]}"},
      {"escape of a bad byte", "{\"a\":\"\\\xE0\x80\",\"b\":1}"},
      {"text ends inside a sequence after a key", "{\"a\"\xE2\x82"},
  };
  for (const auto& c : cases) {
    const TParsed fromBytes = ParseBytes(c.bytes);
    const TParsed fromText = ParseText(QString::fromUtf8(c.bytes));
    EXPECT_EQ(fromBytes.shape, fromText.shape) << c.name;
    EXPECT_EQ(fromBytes.complete, fromText.complete) << c.name;
  }
}

// Every writer escapes names: read back, they are the names that were written, found by their
// decoded text, and a second write gives the same text.
TEST(JsonParser, NamesWithEscapesSurviveWritesAndReads) {
  const struct {
    QString sent, name, written;
  } cases[] = {
      {R"({"a\\b":1})", R"(a\b)", R"({"a\\b":1})"},
      {R"({"\u0105":1})", QString(QChar(0x105)), QString("{\"") + QChar(0x105) + "\":1}"},
      {R"({"\u0104x":1})", QString(QChar(0x105)) + "x", QString("{\"") + QChar(0x105) + "x\":1}"},
      {R"({"a\"b":1})", R"(a"b)", R"({"a\"b":1})"},
      {R"({"a\/b":{"c\\":"d"}})", "a/b", R"({"a/b":{"c\\":"d"}})"},
      {R"({"t\tn\n":1})", "t\tn\r\n", R"({"t\tn\n":1})"},
      {R"({"\u0001":1})", QString(QChar(1)), R"({"\u0001":1})"},
      // A lone LF is not the CR LF that \n reads as.
      {"{\"x\n\":1}", "x\n", R"({"x\u000a":1})"},
      {R"({"\u000a\r\u000a\r":1})", "\n\r\n\r", R"({"\u000a\n\r":1})"},
  };
  for (const auto& c : cases) {
    for (bool utf8 : {false, true}) {
      TJsonValue read;
      ASSERT_TRUE(utf8 ? TJsonParser::ParseUtf8(c.sent.toUtf8(), &read)
                       : TJsonParser::Parse(c.sent, &read))
          << c.sent.toStdString();
      ASSERT_EQ(read.Count(), 1) << c.sent.toStdString();
      EXPECT_EQ(read.GetItem(0)->GetKey(), c.name) << c.sent.toStdString();
      EXPECT_EQ(read.FindChild(c.name), read.GetItem(0)) << c.sent.toStdString();
      const QString written = read.GetJson();
      EXPECT_EQ(written, c.written) << c.sent.toStdString();
      TJsonValue again;
      ASSERT_TRUE(TJsonParser::Parse(written, &again));
      EXPECT_EQ(again.GetJson(), written) << c.sent.toStdString();
    }
  }
  // Many rows with the same escaped name, and names that differ in their escapes only: each
  // keeps its own name.
  QByteArray rows = "{";
  for (int i = 0; i < 50; ++i) rows += "\"r" + QByteArray::number(i) + "\":{\"a\\\\b\":1},";
  rows += "\"x\":{\"a\\\\\\\\b\":2,\"a\\\\b\":3}}";
  TJsonValue read;
  ASSERT_TRUE(TJsonParser::ParseUtf8(rows, &read));
  EXPECT_EQ(read.FindChild("r49")->GetItem(0)->GetKey(), R"(a\b)");
  EXPECT_EQ(read.FindChild("x")->GetItem(0)->GetKey(), R"(a\\b)");
  EXPECT_EQ(read.FindChild("x")->GetItem(1)->GetKey(), R"(a\b)");
  // Names that differ in a CR before a LF stay two through a write and a read.
  const struct {
    QString sent, holder;
  } twins[] = {
      {QStringLiteral("{\"\n\":1,\"\\n\":2}"), QString()},
      {QStringLiteral("{\"a\":{\"x\\n\":1,\"x\n\":2}}"), QStringLiteral("a")},
  };
  for (const auto& c : twins) {
    TJsonValue first;
    ASSERT_TRUE(TJsonParser::Parse(c.sent, &first)) << c.sent.toStdString();
    TJsonValue again;
    ASSERT_TRUE(TJsonParser::Parse(first.GetJson(), &again)) << c.sent.toStdString();
    EXPECT_EQ(again.GetJson(), first.GetJson()) << c.sent.toStdString();
    const TJsonValue* members = c.holder.isEmpty() ? &again : again.FindChild(c.holder);
    ASSERT_NE(members, nullptr) << c.sent.toStdString();
    EXPECT_EQ(members->Count(), 2) << again.GetJson().toStdString();
  }
}

// A lone CR, which a text pasted from elsewhere may hold, is written as an escape and read back;
// CR LF goes out as "\n" and comes back as CR LF.
TEST(JsonParser, LineBreaksSurviveAWriteAndARead) {
  const struct {
    QString text, json, read;
  } cases[] = {
      {"\r", R"({"m":"\r"})", "\r"},
      {"a\rb\r\nc\nd\r", R"({"m":"a\rb\nc\nd\r"})", "a\rb\r\nc\r\nd\r"},
      {"\r\r\n", R"({"m":"\r\n"})", "\r\r\n"},
  };
  for (const auto& c : cases) {
    TJsonValue written;
    written.SetChildString("m", c.text);
    EXPECT_EQ(written.GetJson(), c.json);
    TJsonValue read;
    ASSERT_TRUE(TJsonParser::Parse(c.json, &read));
    EXPECT_EQ(read.GetChildString("m"), c.read) << c.json.toStdString();
    EXPECT_EQ(read.GetJson(), c.json);
  }
}

// Members due are made once, by whatever looks at the node's members first, and stand before
// every member read, kept as text or not. A node freed meanwhile makes none.
TEST(JsonParser, MembersDueStandFirstWhateverLooksAtThemFirst) {
  struct TLook {
    const char* name;
    std::function<QString(TJsonValue*)> look;
  };
  const TLook looks[] = {
      {"the count", [](TJsonValue* row) { return QString::number(row->Count()); }},
      {"a member by key", [](TJsonValue* row) { return row->FindChild("first")->GetText(); }},
      {"the text", [](TJsonValue* row) { return row->GetJson(); }},
      {"a copy", [](TJsonValue* row) { return row->Clone()->GetJson(); }},
      {"emptiness", [](TJsonValue* row) { return QString::number(row->IsEmpty()); }},
      {"a member added",
       [](TJsonValue* row) {
         row->SetChildString("z", "9");
         return Shape(row);
       }},
      {"the members listed beside the text",
       [](TJsonValue* row) {
         const bool kept = row->HasDeferredMembers();
         const TJsonObject* listed = TJsonParser::ListedMembers(row);
         return kept ? QString::number(row->HasDeferredMembers())
                     : QString::number(listed->Count());
       }},
  };
  const struct {
    const char* text;
    // The row as read with its members due made first.
    const char* read;
    bool kept;
  } rows[] = {
      {R"({"r":{"a":"x","b":2}})", R"({"r":{"first":1,"a":"x","b":2}})", true},
      {R"({"r":{"b":2,"first":3}})", R"({"r":{"first":1,"b":2}})", true},
      {R"({"r":{"_a":1}})", R"({"r":{"first":1,"_a":1}})", false},
      {R"({"r":{}})", R"({"r":{"first":1}})", false},
  };
  for (const auto& row : rows)
    for (const TLook& look : looks) {
      SCOPED_TRACE(std::string(row.text) + ": " + look.name);
      TDueHolder due;
      TDueNode::DueMade = 0;
      ASSERT_TRUE(TJsonParser::ParseUtf8(row.text, &due));
      TJsonValue* node = due.GetItem(0);
      ASSERT_NE(node, nullptr);
      ASSERT_EQ(node->HasDeferredMembers(), row.kept);
      EXPECT_EQ(TDueNode::DueMade, row.kept ? 0 : 1);
      TJsonValue plain;
      ASSERT_TRUE(TJsonParser::Parse(QString::fromUtf8(row.read), &plain));
      TJsonValue* expected = plain.GetItem(0);
      if (row.kept && QByteArrayView(look.name) == "the members listed beside the text") {
        // Kept text is not read for them, nor are the members due made.
        EXPECT_EQ(look.look(node), "1");
      } else {
        EXPECT_EQ(look.look(node), look.look(expected));
      }
      EXPECT_EQ(Shape(node), Shape(expected));
      EXPECT_EQ(TDueNode::DueMade, 1);
    }
  TDueNode::DueMade = 0;
  {
    TDueHolder due;
    ASSERT_TRUE(TJsonParser::ParseUtf8(R"({"r":{"a":"x"}})", &due));
    ASSERT_TRUE(due.GetItem(0)->HasDeferredMembers());
  }
  EXPECT_EQ(TDueNode::DueMade, 0);
}

// A node that keeps its key and its kept members in rooms of its own reads, changes and frees
// as one that keeps them in blocks: whatever is done to it after the read, the room is used
// again or given up exactly once (a sanitized build sees a record freed as a block).
TEST(JsonParser, ANodeKeepingItsKeyAndKeptMembersInRoomsReadsAsAnyOther) {
  // The fourth row's text is too long to share a block with others: it has a block of its own.
  // The last two hold more than the room's record tells (64 KB of text, 2048 members): theirs
  // takes a block of its own.
  QByteArray many;
  for (int i = 0; i < 2100; ++i) many += (i ? ",\"m" : "\"m") + QByteArray::number(i) + "\":1";
  const QByteArray answer = R"({"12":{"a":"ą \"x\"","b":2},"id":{"c":[1,{"d":"e"}]},"7":{"f":1},)" +
                            QByteArray(R"("5":{"l":")") + QByteArray(9000, 'l') + R"("},)" +
                            QByteArray(R"("6":{"l":")") + QByteArray(70000, 'l') + R"("},)" +
                            R"("8":{)" + many + "}}";
  struct TAction {
    const char* name;
    std::function<QString(TJsonValue* holder)> act;
  };
  const TAction actions[] = {
      {"freed unread", [](TJsonValue*) { return QString(); }},
      {"read when asked", [](TJsonValue* holder) { return Shape(holder); }},
      {"read, then kept again by a second answer",
       [](TJsonValue* holder) {
         const QString before = Shape(holder);
         TJsonParser::ParseUtf8(R"({"12":{"g":"h"},"7":{"f":2}})", holder);
         const bool kept = holder->GetItem(0)->HasDeferredMembers();
         return before + QString::number(kept) + Shape(holder);
       }},
      {"a second answer while still kept",
       [](TJsonValue* holder) {
         TJsonParser::ParseUtf8(R"({"12":{"b":3,"g":"h"}})", holder);
         return Shape(holder);
       }},
      {"re-keyed: another text, a name, none, a text again",
       [](TJsonValue* holder) {
         TJsonValue* node = holder->GetItem(2);
         QString keys;
         for (const char* key : {"8", "nazwa", "", "9 x"}) {
           node->SetKey(QString::fromUtf8(key));
           keys += node->GetKey() + "|";
         }
         return keys + Shape(node);
       }},
      {"removed from its holder while kept",
       [](TJsonValue* holder) {
         holder->Remove(holder->GetItem(0));
         return Shape(holder);
       }},
      {"copied, then the holder cleared",
       [](TJsonValue* holder) {
         const QString copy = holder->Clone()->GetJson();
         holder->Clear();
         return copy + Shape(holder);
       }},
  };
  // The kept texts are copied, or share the answer's bytes, which they must give back.
  for (const bool sharing : {false, true})
    for (const TAction& action : actions) {
      SCOPED_TRACE(std::string(action.name) + (sharing ? ", sharing the answer" : ""));
      {
        TRoomyHolder roomy(true), blocks(false);
        ASSERT_TRUE(sharing ? ParseUtf8Keeping(answer, &roomy)
                            : TJsonParser::ParseUtf8(answer, &roomy));
        ASSERT_TRUE(TJsonParser::ParseUtf8(answer, &blocks));
        ASSERT_EQ(roomy.Count(), 6);
        for (const int row : {0, 3, 4, 5}) {
          EXPECT_TRUE(roomy.GetItem(row)->HasDeferredMembers()) << row;
          EXPECT_EQ(TJsonParser::KeptLayout(roomy.GetItem(row)) != 0,
                    TJsonParser::KeptLayout(blocks.GetItem(row)) != 0)
              << row;
          EXPECT_EQ(TJsonParser::KeptKeysOnce(roomy.GetItem(row)),
                    TJsonParser::KeptKeysOnce(blocks.GetItem(row)))
              << row;
        }
        EXPECT_EQ(roomy.GetItem(0)->GetKey(), QStringLiteral("12"));
        EXPECT_EQ(roomy.FindChild(QStringLiteral("7")), roomy.GetItem(2));
        EXPECT_EQ(action.act(&roomy), action.act(&blocks));
        EXPECT_EQ(roomy.GetJson(), blocks.GetJson());
      }
      EXPECT_TRUE(answer.isDetached()) << "every reference given back";
    }
}
